// Masked edits, page controls, progress and track bars, tab sets and the file lists.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/FileCtrl.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Tabs.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowClicks.h"
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <gtest/gtest.h>
#include <vector>

TEST(MaskEdit, DelphiMasksBecomeQtInputMasks)
{
    const struct
    {
        const char *delphi;
        const char *qt;
        bool save;
    } cases[] = {
        {"!90:00:00;1; ", "09:99:99; ", true},
        {"00/00/0000;0;_", "99/99/9999;_", false},
        {">LL<ll;1;*", ">AA<aa;*", true},
        {"\\A\\9Cc;1;_", "\\A\\9Xx;_", true},
        {"(999)_000-0000", "(000) 999-9999;_", true},
        {"Aa#<>9", "Nn#!0;_", true},
    };
    for (const auto &c : cases) {
        const TEditMaskInfo info = TranslateEditMask(c.delphi);
        EXPECT_EQ(info.QtMask, QString::fromLatin1(c.qt)) << c.delphi;
        EXPECT_EQ(info.SaveLiterals, c.save) << c.delphi;
    }

    TForm form(nullptr);
    auto *edit = new TMaskEdit(&form);
    edit->SetParent(&form);
    edit->SetEditMask("00/00/0000;0;_");
    edit->SetEditText("12/03/2024");
    EXPECT_EQ(edit->EditText(), QStringLiteral("12/03/2024"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12032024"));  // literals not saved
    EXPECT_NO_THROW(edit->ValidateEdit());
    edit->SetEditText("12/0");
    EXPECT_THROW(edit->ValidateEdit(), EDBEditError);

    // Saved literals: the text keeps its blank places, so "5000 " in six digit places stays
    // "5000" followed by blanks rather than losing them.
    edit->SetEditMask("999999;1; ");
    edit->SetText("5000 ");
    EXPECT_EQ(edit->Text(), QStringLiteral("5000  "));
}

TEST(PageControl, SheetsAreTabsAndOnlyTheUserFiresOnChange)
{
    TForm form(nullptr);
    auto *pc = new TPageControl(&form);
    pc->SetParent(&form);
    int changes = 0;
    pc->OnChange = [&](TObject *) { ++changes; };
    TTabSheet *sheets[3];
    const char *captions[] = {"General", "Preferences", "Output"};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(&form);
        sheets[i]->SetPageControl(pc);
        sheets[i]->SetCaption(captions[i]);
    }
    ASSERT_EQ(pc->PageCount(), 3);
    EXPECT_EQ(pc->Tabs()->tabText(1), QStringLiteral("Preferences"));
    pc->SetActivePage(sheets[2]);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_EQ(changes, 0);
    pc->Tabs()->tabBar()->setCurrentIndex(0);  // as a click on the tab
    EXPECT_EQ(pc->ActivePage(), sheets[0]);
    EXPECT_EQ(changes, 1);

    sheets[1]->SetTabVisible(false);
    EXPECT_EQ(sheets[2]->TabIndex(), 1);
    EXPECT_EQ(pc->FindNextPage(sheets[0], true, true), sheets[2]);
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), sheets[2]);
    EXPECT_EQ(pc->Tabs()->tabText(0), QStringLiteral("Output"));

    // A sheet freed on its own leaves the page control consistent.
    delete sheets[2];
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->Tabs()->count(), 2);
    EXPECT_EQ(pc->Pages(0), sheets[0]);
}

namespace comctrlstest {

// An edit that takes Alt+Q as the letter of its caption.
class LetterEdit : public TEdit
{
public:
    using TEdit::TEdit;
    int Taken = 0;
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == CM_DIALOGCHAR && Message.CharCode() == 'Q') {
            ++Taken;
            Message.Result = 1;
            return;
        }
        TEdit::Dispatch(Message);
    }
};

// The names of the controls Tab (or Shift+Tab) stops at, one per press.
QStringList TabStops(TForm &Form, bool Back, int Presses)
{
    QStringList stops;
    for (int i = 0; i < Presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Back ? Qt::Key_Backtab : Qt::Key_Tab,
                        Back ? Qt::ShiftModifier : Qt::NoModifier);
        QString name = QStringLiteral("?");
        for (int k = 0; k < Form.ComponentCount(); ++k)
            if (auto *c = dynamic_cast<TWinControl *>(Form.Components(k)); c && c->Widget() &&
                (c->Widget() == QApplication::focusWidget() || c->Widget()->isAncestorOf(QApplication::focusWidget())))
                name = c->Name();
        stops << name;
    }
    return stops;
}

// A form filled by a page control with a page for each caption.
struct TPagesForm
{
    TForm form{nullptr};
    TPageControl *pages = new TPageControl(&form);
    std::vector<TTabSheet *> sheets;
    explicit TPagesForm(std::initializer_list<const char *> Captions)
    {
        form.SetBounds(0, 0, 720, 200);
        pages->SetParent(&form);
        pages->SetAlign(alClient);
        for (const char *caption : Captions) {
            sheets.push_back(new TTabSheet(&form));
            sheets.back()->SetPageControl(pages);
            sheets.back()->SetCaption(caption);
        }
    }
};

}  // namespace comctrlstest

// A page control shows one page at a time: what lies on another is not Showing and cannot take
// the focus, Tab and Shift+Tab go round what shows, and an Alt letter does not reach it.
TEST(PageControl, ControlsOfAPageNotOnViewTakeNoFocusAndNoKey)
{
    using namespace comctrlstest;
    TForm form(nullptr);
    form.SetBounds(0, 0, 320, 200);
    auto *pages = new TPageControl(&form);
    pages->SetName("pages");
    pages->SetParent(&form);
    pages->SetAlign(alClient);
    TTabSheet *sheets[2];
    for (int i = 0; i < 2; ++i) {
        sheets[i] = new TTabSheet(&form);
        sheets[i]->SetPageControl(pages);
        sheets[i]->SetCaption(i == 0 ? "One" : "Two");
    }
    const auto edit = [&](auto *e, const char *Name, TTabSheet *Sheet, int Top) {
        e->SetName(Name);
        e->SetParent(Sheet);
        e->SetTop(Top);
        return e;
    };
    TEdit *a1 = edit(new TEdit(&form), "a1", sheets[0], 10);
    edit(new TEdit(&form), "a2", sheets[0], 40);
    LetterEdit *b1 = edit(new LetterEdit(&form), "b1", sheets[1], 10);
    TEdit *b2 = edit(new TEdit(&form), "b2", sheets[1], 40);
    form.Show();
    form.Widget()->activateWindow();
    QCoreApplication::processEvents();

    EXPECT_TRUE(a1->Showing());
    EXPECT_TRUE(a1->CanFocus());
    EXPECT_FALSE(b1->Showing());
    EXPECT_FALSE(b1->CanFocus());
    a1->SetFocus();
    EXPECT_EQ(TabStops(form, false, 6), QStringList({"a2", "pages", "a1", "a2", "pages", "a1"}));
    EXPECT_EQ(TabStops(form, true, 6), QStringList({"pages", "a2", "a1", "pages", "a2", "a1"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(b1->Taken, 0);

    pages->Tabs()->tabBar()->setCurrentIndex(1);  // as a click on the tab
    EXPECT_TRUE(b1->CanFocus());
    EXPECT_FALSE(a1->CanFocus());
    b2->SetFocus();
    EXPECT_EQ(TabStops(form, false, 3), QStringList({"pages", "b1", "b2"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(b1->Taken, 1);
}

// A results window shows and hides pages while it is hidden, then shows itself: its tab bar must
// look exactly like that of a page control built in the final state, whatever order the sheets
// were set in (a sheet set to the visibility it already had included).
TEST(PageControl, TabsChangedWhileTheWindowIsHiddenShowWhenItShows)
{
    struct Window
    {
        TForm form{nullptr};
        TPageControl *pages = new TPageControl(&form);
        std::vector<TTabSheet *> sheets;
        Window()
        {
            form.SetBounds(0, 0, 720, 200);
            pages->SetParent(&form);
            pages->SetAlign(alClient);
            for (const char *caption : {"Input Matrix", "Pairwise", "Index", "Degenerate Index", "Summary", "Time"}) {
                sheets.push_back(new TTabSheet(&form));
                sheets.back()->SetPageControl(pages);
                sheets.back()->SetCaption(caption);
            }
        }
        QImage Tabs() { return pages->Tabs()->tabBar()->grab().toImage(); }
    };
    for (const bool degenerate : {true, false}) {
        Window used;
        used.sheets[3]->SetTabVisible(!degenerate);
        used.form.Show();
        used.form.Hide();
        used.sheets[3]->SetTabVisible(degenerate);
        used.sheets[1]->SetTabVisible(true);
        used.form.Show();
        Window fresh;
        fresh.sheets[3]->SetTabVisible(degenerate);
        fresh.form.Show();
        EXPECT_EQ(used.Tabs(), fresh.Tabs()) << "degenerate page shown: " << degenerate;
        EXPECT_EQ(used.sheets[4]->TabIndex(), degenerate ? 4 : 3);
    }
}

// A screen reader meets the tabs the user sees: a hidden page's tab keeps its place among them
// (Qt tells of the tabs by place) but is neither visible nor focusable, and shows again with its
// page; the current tab is the selected one.
TEST(PageControl, AHiddenPagesTabIsNotOnViewToAScreenReader)
{
    comctrlstest::TPagesForm f({"Input Matrix", "&Index", "Degenerate Index", "Summary"});
    TPageControl *pages = f.pages;
    const std::vector<TTabSheet *> &sheets = f.sheets;
    sheets[2]->SetTabVisible(false);
    f.form.Show();
    QCoreApplication::processEvents();
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(pages->Tabs()->tabBar());
    ASSERT_NE(bar, nullptr);
    const auto heard = [bar] {
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            const QAccessible::State s = bar->child(i)->state();
            if (!s.invisible && !s.offscreen)
                names << bar->child(i)->text(QAccessible::Name) + (s.focusable ? "" : " (not focusable)");
        }
        return names.join('|');
    };
    EXPECT_EQ(heard(), "Input Matrix|Index|Summary");
    QAccessibleInterface *hidden = bar->child(2);
    EXPECT_EQ(hidden->role(), QAccessible::PageTab);
    EXPECT_FALSE(hidden->state().focusable);
    EXPECT_TRUE(hidden->rect().isEmpty());
    EXPECT_EQ(bar->child(3)->text(QAccessible::Name), "Summary");
    EXPECT_EQ(bar->indexOfChild(bar->child(3)), 3);

    pages->SetActivePage(sheets[3]);
    EXPECT_TRUE(bar->child(3)->state().selected);
    EXPECT_FALSE(bar->child(0)->state().selected);
    sheets[2]->SetTabVisible(true);
    EXPECT_EQ(heard(), "Input Matrix|Index|Degenerate Index|Summary");
}

// The page keys on the tabs move among the pages on view, as the tabs show them: Left and Right to
// the tab beside (stopping at the ends), Home and End to the first and last, Ctrl+Tab and
// Ctrl+Shift+Tab round them. A hidden page is never reached, nor told to a reader, which hears
// each page reached as the tab list's new name.
TEST(PageControl, ThePageKeysReachOnlyTheTabsOnViewAndEachPageIsTold)
{
    comctrlstest::TPagesForm f({"Input Matrix", "Index", "Degenerate Index", "Summary", "Time"});
    TPageControl *pages = f.pages;
    int changes = 0;
    pages->OnChange = [&](TObject *) { ++changes; };
    f.sheets[2]->SetTabVisible(false);
    f.form.Show();
    activateWindowOf(f.form.Widget());
    pages->SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), pages->Tabs()->tabBar());
    TScreenReader reader;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(pages->Tabs()->tabBar());
    ASSERT_EQ(reader.Say(bar), "Input Matrix");
    const struct
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        int Times;
        const char *Reached;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 4, "Index|Summary|Time|Time"},
        {Qt::Key_Left, Qt::NoModifier, 4, "Summary|Index|Input Matrix|Input Matrix"},
        {Qt::Key_End, Qt::NoModifier, 1, "Time"},
        {Qt::Key_Home, Qt::NoModifier, 1, "Input Matrix"},
        {Qt::Key_Tab, Qt::ControlModifier, 4, "Index|Summary|Time|Input Matrix"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3, "Time|Summary|Index"},
    };
    for (const auto &step : steps) {
        QStringList reached, heard;
        for (int i = 0; i < step.Times; ++i) {
            userKey(step.Key, step.Mods);
            reached << pages->ActivePage()->Caption();
            heard << reader.Say(bar);
        }
        EXPECT_EQ(reached.join('|').toStdString(), step.Reached) << QKeySequence(step.Key).toString().toStdString();
        EXPECT_EQ(heard, reached) << "a page change the reader was not told";
        EXPECT_EQ(QApplication::focusWidget(), pages->Tabs()->tabBar());
    }
    for (const TScreenReader::TEvent &e : reader.Events())
        EXPECT_NE(e.Name, "Degenerate Index") << "the hidden page was told";
    // Each change of page, and no key that stays, is the user's change.
    EXPECT_EQ(changes, 15);
}

// A notch of the wheel over the tabs moves to the tab on view beside, past a hidden one.
TEST(PageControl, TheWheelOverTheTabsReachesOnlyTheTabsOnView)
{
    comctrlstest::TPagesForm f({"Input Matrix", "Index", "Degenerate Index", "Summary"});
    f.sheets[2]->SetTabVisible(false);
    f.form.Show();
    activateWindowOf(f.form.Widget());
    f.pages->SetActivePage(f.sheets[1]);
    QTabBar *tabs = f.pages->Tabs()->tabBar();
    const auto notch = [tabs](int Delta) {
        const QPoint at = tabs->tabRect(tabs->currentIndex()).center();
        const QPoint global = tabs->mapToGlobal(at);
        QWidget *under = QApplication::widgetAt(global);
        ASSERT_EQ(under, tabs);
        QWheelEvent wheel(at, global, QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
    };
    QStringList reached;
    for (const int delta : {-120, -120, 120, 120, 120}) {
        notch(delta);
        reached << f.pages->ActivePage()->Caption();
    }
    EXPECT_EQ(reached, QStringList({"Summary", "Summary", "Index", "Input Matrix", "Input Matrix"}));
}

// A tab set changed out of sight comes into view as one changed in view: the same texts, the
// same selection, the tabs scrolled alike (more tabs than fit), also with none selected.
TEST(TabSet, ChangedOutOfSightItShowsAsOneChangedInView)
{
    using Steps = std::function<void(TTabSet &)>;
    const std::vector<Steps> cases = {
        [](TTabSet &t) {
            for (const char *name : {"Input Matrix", "Pairwise", "Index", "Degenerate", "Summary", "Time", "Sites"})
                t.Tabs()->Add(name);
            t.SetTabIndex(5);
            t.Tabs()->Delete(2);
            t.Tabs()->Put(0, "Renamed Matrix");
            t.SetTabIndex(4);
            t.Tabs()->Insert(1, "Inserted");
        },
        [](TTabSet &t) {
            t.Tabs()->Add("North");
            t.Tabs()->Add("South");
            t.SetTabIndex(1);
            t.Tabs()->Clear();
            t.Tabs()->Add("East");
            t.Tabs()->Add("West");
            t.Tabs()->Insert(0, "Up");
            t.Tabs()->Delete(1);
        },
        [](TTabSet &t) {
            for (const char *name : {"a", "b", "c", "d"})
                t.Tabs()->Add(name);
            t.SetTabIndex(3);
            t.SetTabIndex(-1);
            t.Tabs()->Delete(3);
            t.Tabs()->Delete(2);
            t.Tabs()->Add("c");
            t.Tabs()->Add("e");
        },
        [](TTabSet &t) {
            t.Tabs()->Add("only");
            t.SetTabIndex(0);
            t.Tabs()->Put(0, "renamed");
            t.Tabs()->Clear();
        },
    };
    struct Window
    {
        TForm form{nullptr};
        TTabSet *tabs = new TTabSet(&form);
        QTabBar *bar = nullptr;
        Window()
        {
            form.SetBounds(0, 0, 180, 60);
            tabs->SetParent(&form);
            tabs->SetAlign(alBottom);
            tabs->Tabs()->Add("before");
            bar = tabs->Bar();
        }
        QStringList Texts() const
        {
            QStringList t;
            for (int i = 0; i < bar->count(); ++i)
                t << bar->tabText(i);
            return t;
        }
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        for (const bool shownBefore : {false, true}) {
            Window inView, outOfSight;
            inView.form.Show();
            if (shownBefore) {
                outOfSight.form.Show();
                outOfSight.form.Hide();
            }
            cases[c](*inView.tabs);
            cases[c](*outOfSight.tabs);
            outOfSight.form.Show();
            // Read through the bar kept from before, which does not catch up on its own.
            EXPECT_EQ(outOfSight.Texts(), inView.Texts()) << c;
            EXPECT_EQ(outOfSight.bar->currentIndex(), inView.bar->currentIndex()) << c;
            EXPECT_EQ(outOfSight.tabs->TabIndex(), inView.tabs->TabIndex()) << c;
            EXPECT_EQ(outOfSight.bar->grab().toImage(), inView.bar->grab().toImage()) << c << " " << shownBefore;
        }
    }
}

TEST(ProgressBar, PositionClampsAndStepItStartsOver)
{
    TProgressBar bar(nullptr);
    bar.SetMax(25);
    bar.SetPosition(40);
    EXPECT_EQ(bar.Position(), 25);
    bar.SetPosition(0);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 20);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 5);
    bar.StepBy(100);
    EXPECT_EQ(bar.Position(), 25);
    bar.StepBy(-100);
    EXPECT_EQ(bar.Position(), 0);
}

TEST(TabSet, OnChangeMayRefuseAndTheBarFollows)
{
    TTabSet tabs(nullptr);
    tabs.Tabs()->Add("Sheet1");
    tabs.Tabs()->Add("Sheet2");
    int clicks = 0;
    bool allow = true;
    tabs.OnClick = [&](TObject *) { ++clicks; };
    tabs.OnChange = [&](TObject *, int, bool &AllowChange) { AllowChange = allow; };
    tabs.SetTabIndex(1);
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_EQ(clicks, 1);
    allow = false;
    tabs.Bar()->setCurrentIndex(0);  // the user tries another tab
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_EQ(tabs.Bar()->currentIndex(), 1);
    EXPECT_THROW(tabs.SetTabIndex(5), EListError);
    tabs.Tabs()->Delete(1);
    EXPECT_EQ(tabs.TabIndex(), 0);
}

// Every change of the tab list reaches the bar: texts shift with an insertion or a deletion,
// and a tab renamed or moved shows its new text.
TEST(TabSet, TheBarShowsTheTabsAfterEveryChange)
{
    TTabSet tabs(nullptr);
    const auto barTexts = [&tabs] {
        QStringList t;
        for (int i = 0; i < tabs.Bar()->count(); ++i)
            t << tabs.Bar()->tabText(i);
        return t;
    };
    tabs.Tabs()->Add("North");
    tabs.Tabs()->Add("South");
    EXPECT_EQ(barTexts(), QStringList({"North", "South"}));
    tabs.Tabs()->Insert(0, "East");
    EXPECT_EQ(barTexts(), QStringList({"East", "North", "South"}));
    tabs.Tabs()->Put(2, "West");
    EXPECT_EQ(barTexts(), QStringList({"East", "North", "West"}));
    tabs.Tabs()->Move(0, 2);
    EXPECT_EQ(barTexts(), QStringList({"North", "West", "East"}));
    tabs.Tabs()->Put(1, "West");
    EXPECT_EQ(barTexts(), QStringList({"North", "West", "East"}));
    tabs.Tabs()->Delete(0);
    EXPECT_EQ(barTexts(), QStringList({"West", "East"}));
    tabs.Tabs()->Clear();
    EXPECT_EQ(barTexts(), QStringList());
    tabs.Tabs()->Add("North");
    EXPECT_EQ(barTexts(), QStringList({"North"}));
}

TEST(FileLists, MasksMatchWithoutCaseAndFoldersOpen)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (const char *name : {"b.txt", "A.TXT", "c.dat", "noext"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(dir.mkdir("sub"));
    TForm form(nullptr);
    auto *files = new TFileListBox(&form);
    auto *dirs = new TDirectoryListBox(&form);
    auto *drives = new TDriveComboBox(&form);
    for (TWinControl *c : std::initializer_list<TWinControl *>{files, dirs, drives})
        c->SetParent(&form);
    drives->SetDirList(dirs);
    dirs->SetFileList(files);
    files->SetMask("*.txt");
    dirs->SetDirectory(tmp.path());
    EXPECT_EQ(files->Directory(), QDir::cleanPath(tmp.path()));
    EXPECT_EQ(files->Items()->ToStringList(), QStringList({"A.TXT", "b.txt"}));
    files->SetMask("*.*");
    EXPECT_EQ(files->Items()->Count(), 4);

    // The folder is listed after its ancestors; its sub-folders follow.
    const int current = dirs->ItemIndex();
    EXPECT_EQ(dirs->GetItemPath(current), QDir::cleanPath(tmp.path()));
    ASSERT_EQ(dirs->Items()->Count(), current + 2);
    EXPECT_EQ(dirs->Items()->Get(current + 1), QStringLiteral("sub"));
    dirs->SetItemIndex(current + 1);
    dirs->OpenCurrent();
    EXPECT_EQ(files->Directory(), QDir::cleanPath(dir.filePath("sub")));
    EXPECT_EQ(files->Items()->Count(), 0);
    EXPECT_THROW(dirs->SetDirectory(dir.filePath("missing")), EInOutError);
    EXPECT_EQ(drives->Items()->ToStringList(), QStringList({"/"}));
}
