// Tab, Shift+Tab and Alt letters in the options windows: the keys reach only what the page on view
// shows, and a letter that nothing takes types nothing.
#include "tests/tarvix/windowkeys/Fixture.h"
#include "workspace/OptionsForms.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <map>

namespace optionsfocustest {

struct OptionsWindow
{
    const char *Name;
    TOptionsForm *Form;
    int RangeCoOccurrence;
};

// Every options window, once the forms are made; co-occurrence shows as range overlap too.
std::vector<OptionsWindow> EveryOptionsWindow()
{
    return {
        {"co-occurrence", CoOccurrenceOpts, 0},
        {"range overlap", CoOccurrenceOpts, 1},
        {"guild structure", GuildStructureOpts, 0},
        {"species overlap", SpeciesOverlapOpts, 0},
        {"niche overlap", NicheOverlapOpts, 0},
        {"size overlap", SizeOverlapOpts, 0},
        {"species diversity", SpeciesDiversityOpts, 0},
        {"chi-square", ChiSquareOpts, 0},
        {"anova", AnovaOpts, 0},
        {"regression", RegressionOpts, 0},
        {"runs test", RunsTestOpts, 0},
        {"macroecology", MacroecologyOpts, 0},
    };
}

bool Within(const TControl *Control, const TControl *Ancestor)
{
    for (const TControl *c = Control; c; c = c->Parent())
        if (c == Ancestor)
            return true;
    return false;
}

// The texts of the edits of a page, by name.
std::map<QString, QString> EditTexts(TForm *Form, TTabSheet *Page)
{
    std::map<QString, QString> texts;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TCustomEdit *>(Form->Components(i)); e && Within(e, Page))
            texts[e->Name()] = e->Text();
    return texts;
}

// The letter a caption marks with "&", or a null character.
QChar MarkedLetter(const QString &Caption)
{
    for (qsizetype k = 0; k + 1 < Caption.size(); ++k)
        if (Caption[k] == QLatin1Char('&')) {
            if (Caption[k + 1] != QLatin1Char('&'))
                return Caption[k + 1].toUpper();
            ++k;
        }
    return QChar();
}

// The letters and digits that a shown control of the page or an entry of the menu bar marks:
// those act, and the others must not.
QString TakenLetters(TOptionsForm *Form, TTabSheet *Page)
{
    QString taken;
    for (int i = 0; i < Form->MainMenu1->Items()->Count(); ++i)
        taken += MarkedLetter(Form->MainMenu1->Items()->Items(i)->Caption());
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        auto *c = dynamic_cast<TControl *>(Form->Components(i));
        if (!c || dynamic_cast<TCustomEdit *>(c) || !Within(c, Page))
            continue;
        bool shown = true;
        for (const TControl *p = c; p != Page; p = p->Parent())
            shown = shown && p->Visible();
        if (shown)
            taken += MarkedLetter(c->Caption());
    }
    return taken;
}

class OptionsKeys : public AllFormsFixture
{
protected:
    static TTabSheet *OtherPage(TOptionsForm *Form, TTabSheet *Page)
    {
        return Page == Form->GeneralSheet ? Form->PreferencesSheet : Form->GeneralSheet;
    }

    static void ShowPage(TOptionsForm *Form, TTabSheet *Page)
    {
        QTabBar *bar = Form->PageControl1->Tabs()->tabBar();
        UserClick(bar, bar->tabRect(Page->PageIndex()).center());
        ASSERT_EQ(Form->PageControl1->ActivePage(), Page);
    }

    // What holds the focus, for a message.
    static std::string FocusName()
    {
        QWidget *f = QApplication::focusWidget();
        if (!f)
            return "nothing";
        for (QWidget *w = f; w; w = w->parentWidget())
            if (!w->objectName().isEmpty())
                return (w->objectName() + QLatin1Char(' ') + QLatin1String(f->metaObject()->className())).toStdString();
        return f->metaObject()->className();
    }
};

}  // namespace optionsfocustest

using namespace optionsfocustest;

// Round each page of each options window with Tab and with Shift+Tab, a digit typed at every
// stop: the focus always rests on a control that can be seen, the page stays, and no field of the
// other page changes.
TEST_F(OptionsKeys, TabAndShiftTabVisitOnlyTheControlsOfThePageOnView)
{
    for (const OptionsWindow &w : EveryOptionsWindow()) {
        TOptionsForm *form = w.Form;
        for (TTabSheet *page : {form->PreferencesSheet, form->GeneralSheet})
            for (const bool back : {false, true}) {
                Tarvix->RangeCoOccurrence = w.RangeCoOccurrence;
                const std::string where = std::string(w.Name) + ", " + page->Caption().toStdString() +
                                          (back ? ", Shift+Tab" : ", Tab");
                std::map<QString, QString> before, after;
                WhileShown(form, [&] { form->ShowModal(); }, [&] {
                    Activate(form);
                    ShowPage(form, page);
                    TTabSheet *other = OtherPage(form, page);
                    before = EditTexts(form, other);
                    // Twice round the page at least.
                    const int presses = 2 * form->ComponentCount() + 4;
                    for (int i = 0; i < presses; ++i) {
                        if (back)
                            UserKey(Qt::Key_Backtab, Qt::ShiftModifier);
                        else
                            UserKey(Qt::Key_Tab);
                        QWidget *focus = QApplication::focusWidget();
                        ASSERT_TRUE(focus && focus->isVisible() && focus->window() == form->Widget())
                            << where << ", press " << i + 1 << ": the focus is on " << FocusName();
                        UserKey(Qt::Key_7);
                        ASSERT_EQ(form->PageControl1->ActivePage(), page) << where << ", press " << i + 1;
                    }
                    after = EditTexts(form, other);
                });
                EXPECT_EQ(after, before) << where;
            }
    }
}

// Alt with a letter or digit that neither the menu bar nor a control of the General page marks,
// typed in the iteration count and in the seed: the field keeps its text and the focus, and the
// other page does not come up. Preferences letters are among them: what the page not on view
// holds takes no key.
TEST_F(OptionsKeys, AltLettersThatNothingOnViewTakesTypeNothing)
{
    bool otherPageLetters = false;
    for (const OptionsWindow &w : EveryOptionsWindow()) {
        TOptionsForm *form = w.Form;
        Tarvix->RangeCoOccurrence = w.RangeCoOccurrence;
        WhileShown(form, [&] { form->ShowModal(); }, [&] {
            Activate(form);
            ShowPage(form, form->GeneralSheet);
            const QString taken = TakenLetters(form, form->GeneralSheet);
            const QString preferences = TakenLetters(form, form->PreferencesSheet);
            for (TCustomEdit *edit : {static_cast<TCustomEdit *>(form->IterationsEdit),
                                      static_cast<TCustomEdit *>(form->RandomSeedEdit)}) {
                UserClick(edit->Widget(), QPoint(edit->Width() - 4, edit->Height() / 2));
                ASSERT_EQ(QApplication::focusWidget(), edit->Widget()) << w.Name;
                const QString text = edit->Text();
                for (char key = '0'; key <= 'Z'; ++key) {
                    if (!QChar(key).isLetterOrNumber() || taken.contains(QLatin1Char(key)))
                        continue;
                    otherPageLetters = otherPageLetters || preferences.contains(QLatin1Char(key));
                    UserKey(Qt::Key(key), Qt::AltModifier);
                    const std::string where = std::string(w.Name) + ", " + edit->Name().toStdString() + ", Alt+" + key;
                    ASSERT_TRUE(form->Visible()) << where;
                    EXPECT_EQ(edit->Text(), text) << where;
                    EXPECT_EQ(QApplication::focusWidget(), edit->Widget()) << where << ": the focus is on " << FocusName();
                    EXPECT_EQ(form->PageControl1->ActivePage(), form->GeneralSheet) << where;
                }
            }
        });
    }
    EXPECT_TRUE(otherPageLetters) << "no letter of a Preferences page was tried";
}

// As a user met it: the General page set, then on Preferences a group reached by its letter and
// Tab pressed past the page's last control, a digit typed, and Run. The run takes the General page
// as it was set.
TEST_F(OptionsKeys, TabPastThePreferencesPageLeavesTheRunsIterationsAndSeed)
{
    const struct
    {
        const char *Window;
        TMenuItem *Command;
        TOptionsForm *Opts;
        TForm *Results;
        Qt::Key Letter;
        int Tabs;
        const char *Iterations, *Seed;
    } cases[] = {
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, Qt::Key_M, 3, "100", "12345"},
        {"macroecology", Tarvix->Macroecology1, MacroecologyOpts, MacroEcology, Qt::Key_N, 4, "9", "8"},
    };
    for (const auto &c : cases) {
        bool set = false;
        QTimer timer;
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (c.Opts->Visible() && !set) {
                set = true;
                Activate(c.Opts);
                ShowPage(c.Opts, c.Opts->GeneralSheet);
                c.Opts->IterationsEdit->SetText(QString::fromLatin1(c.Iterations));
                c.Opts->RandomSeedEdit->SetText(QString::fromLatin1(c.Seed));
                ShowPage(c.Opts, c.Opts->PreferencesSheet);
                UserKey(c.Letter, Qt::AltModifier);
                for (int i = 0; i < c.Tabs; ++i)
                    UserKey(Qt::Key_Tab);
                UserKey(Qt::Key_7);
                UserKey(Qt::Key_R, Qt::AltModifier);
            } else if (c.Opts->Visible()) {
                c.Opts->Close();
            } else if (c.Results->Visible()) {
                c.Results->Close();
            }
        });
        timer.start();
        c.Command->Click();
        timer.stop();
        ASSERT_TRUE(set) << c.Window;
        EXPECT_EQ(Tarvix->Iterations, QString::fromLatin1(c.Iterations).toInt()) << c.Window;
        EXPECT_EQ(Tarvix->RandomSeed, QString::fromLatin1(c.Seed).toInt()) << c.Window;
    }
}
