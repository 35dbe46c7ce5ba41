// What a screen reader hears, read through Qt's accessible interfaces (no bus needed): windows and
// dialogs by their roles, menus by their names, and every control that takes the focus named by its
// label or its text.
#include "framework/controls/FileCtrl.h"
#include "tests/tarvix/windowkeys/Fixture.h"
#include "workspace/OptionsForms.h"

#include <QAccessible>
#include <QMenuBar>

namespace accessiblenamestest {

QAccessibleInterface *Of(QWidget *W) { return QAccessible::queryAccessibleInterface(W); }
QAccessibleInterface *Of(TControl *C) { return Of(C->Widget()); }
QString NameOf(TControl *C) { return Of(C)->text(QAccessible::Name); }

class AccessibleNames : public AllFormsFixture
{
protected:
    // Shown as the user sees it, for the time of Check.
    static void WhileOnView(TForm *Form, const std::function<void()> &Check)
    {
        Form->Show();
        Activate(Form);
        Check();
        Form->Hide();
    }

    // Each control of the window that can take the focus, shown on its page, has a name.
    static void ExpectEveryFocusableNamed(TForm *Form, const std::string &Where)
    {
        std::vector<TWinControl *> list;
        Form->GetTabOrderList(list);
        for (TWinControl *c : list) {
            // The widget that takes the focus for the control (a page control's tab bar).
            QWidget *w = c->Widget()->focusProxy() ? c->Widget()->focusProxy() : c->Widget();
            if (!c->TabStop() || w->focusPolicy() == Qt::NoFocus || !c->Showing())
                continue;
            EXPECT_FALSE(Of(w)->text(QAccessible::Name).isEmpty()) << Where << ": " << c->Name().toStdString() << " ("
                                              << w->metaObject()->className() << ") has no name";
        }
    }
};

}  // namespace accessiblenamestest

using namespace accessiblenamestest;

// Each options window is a dialog (or a frame where it can be sized); its General page's fields are named by their labels, the menu
// bar is named, and each control that takes the focus on either page has a name.
TEST_F(AccessibleNames, OptionsWindowsAreNamedDialogs)
{
    for (const auto &[name, form] : OptionsWindows()) {
        WhileOnView(form, [&, name = name, form = form] {
            // A dialog, or a frame where the user can size it (chi-square's, with its table).
            EXPECT_EQ(Of(form)->role(), form->BorderStyle() == bsSizeable ? QAccessible::Window : QAccessible::Dialog)
                << name;
            EXPECT_EQ(NameOf(form), form->Caption()) << name;
            EXPECT_EQ(NameOf(form->FileEdit), QStringLiteral("Data file:")) << name;
            EXPECT_EQ(NameOf(form->IterationsEdit), form->IterationsLabel->Caption()) << name;
            EXPECT_EQ(NameOf(form->RandomSeedEdit), QStringLiteral("Random number seed:")) << name;
            EXPECT_EQ(Of(form->MainMenu1->MenuBar())->role(), QAccessible::MenuBar) << name;
            EXPECT_FALSE(Of(form->MainMenu1->MenuBar())->text(QAccessible::Name).isEmpty()) << name;
            for (TTabSheet *page : {form->PreferencesSheet, form->GeneralSheet}) {
                form->PageControl1->SetActivePage(page);
                ExpectEveryFocusableNamed(form, std::string(name) + ", " + page->Caption().toStdString());
            }
            form->PageControl1->SetActivePage(form->PreferencesSheet);
        });
    }
    EXPECT_EQ(NameOf(CoOccurrenceOpts->IterationsEdit), QStringLiteral("Number of iterations:"));
}

// Size overlap's groups without a caption are named by what they choose among.
TEST_F(AccessibleNames, GroupsWithoutACaptionAreNamedByTheirChoices)
{
    WhileOnView(SizeOverlapOpts, [] {
        EXPECT_EQ(NameOf(SizeOverlapOpts->BodySizeDistributionGroupMain),
                  QStringLiteral("Uniform, Normal, Log uniform, Log normal"));
        EXPECT_EQ(NameOf(SizeOverlapOpts->BodySizeDistributionGroupC), QStringLiteral("Data defined, User defined"));
        EXPECT_EQ(Of(SizeOverlapOpts->BodySizeDistributionGroupC)->role(), QAccessible::Grouping);
        EXPECT_EQ(NameOf(SizeOverlapOpts->MetricGroup), QStringLiteral("Metric"));
    });
}

// The main window is a window (a frame to the reader) with a named menu bar whose menus are named
// by their items.
TEST_F(AccessibleNames, MainWindowAndMenusAreNamed)
{
    WhileOnView(Tarvix, [] {
        EXPECT_EQ(Of(Tarvix)->role(), QAccessible::Window);
        EXPECT_EQ(NameOf(Tarvix), Tarvix->Caption());
        QAccessibleInterface *bar = Of(Tarvix->MainMenu1->MenuBar());
        EXPECT_EQ(bar->role(), QAccessible::MenuBar);
        EXPECT_FALSE(bar->text(QAccessible::Name).isEmpty());
        QStringList menus;
        for (QAction *a : Tarvix->MainMenu1->MenuBar()->actions())
            if (a->menu())
                menus << Of(a->menu())->text(QAccessible::Name);
        EXPECT_EQ(menus, (QStringList{"File", "Edit", "Analyze", "Help"}));
    });
}

// The progress window is a dialog whose bar is named by its label; the directory dialog's lists
// and OK are named; a results window's summary is named by its page.
TEST_F(AccessibleNames, ProgressDirectoryAndResultsControlsAreNamed)
{
    WhileOnView(Progress, [] {
        EXPECT_EQ(Of(Progress)->role(), QAccessible::Dialog);
        EXPECT_EQ(Of(Progress->ProgressBar1)->role(), QAccessible::ProgressBar);
        EXPECT_EQ(NameOf(Progress->ProgressBar1), QStringLiteral("Progress"));
        ExpectEveryFocusableNamed(Progress, "progress");
    });
    WhileOnView(ChangeDirectory, [] {
        EXPECT_EQ(Of(ChangeDirectory)->role(), QAccessible::Dialog);
        EXPECT_EQ(NameOf(ChangeDirectory->Button1), QStringLiteral("OK"));
        EXPECT_FALSE(NameOf(ChangeDirectory->DirectoryListBox1).isEmpty());
        ExpectEveryFocusableNamed(ChangeDirectory, "change directory");
    });
    WhileOnView(GuildStructure, [] {
        EXPECT_FALSE(NameOf(GuildStructure->Memo1).isEmpty());
        EXPECT_EQ(Of(GuildStructure->Memo1)->role(), QAccessible::EditableText);
    });
}
