// Numbers as a user in a German-speaking class types them ("2,5" for two and a half): every field
// and table takes the number its whole text says, or refuses it with a message that names the
// field or cell and the text, and keeps the window and what was typed. The program reads the same
// whatever the locale: each case runs under German and under C.
#include "framework/controls/EditBalloon.h"
#include "framework/controls/UiSeam.h"
#include "tests/common/GermanLocale.h"
#include "tests/tarvix/windowkeys/Fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace typednumberstest {

class TypedNumbers : public AllFormsFixture
{
protected:
    void TearDown() override
    {
        UseCLocale();
        AllFormsFixture::TearDown();
    }

    // The body once under German and once under C, Qt's and the C library's alike.
    static void InEachLocale(const std::function<void(const char *)> &Body)
    {
        for (const bool german : {true, false}) {
            if (german)
                EXPECT_TRUE(UseGermanLocale()) << "no de_DE.UTF-8 for the C library";
            else
                UseCLocale();
            const char *name = german ? "de_DE" : "C";
            SCOPED_TRACE(name);
            Body(name);
        }
    }

    static void ClickCell(TStringGrid *Grid, int Col, int Row)
    {
        const TRect cell = Grid->CellRect(Col, Row);
        UserClick(Grid->ClientWidget(), QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    }

    // A command of a menu bar chosen by clicking it; within a drop-down menu when Sub is given.
    static void ChooseMenu(TMainMenu *Menu, TMenuItem *Item)
    {
        QMenuBar *bar = Menu->MenuBar();
        windowClick(bar, bar->actionGeometry(Item->Action()).center());
    }

    // The Analyze command run with a choice of Group made beforehand (without the dialog its
    // click opens), its window's Run chosen on the menu bar.
    static void RunWithChoice(TOptionsForm *Opts, TMenuItem *Command, TRadioGroup *Group, int Index)
    {
        const TNotifyEvent click = Group->OnClick;
        Group->OnClick = nullptr;
        Group->SetItemIndex(Index);
        Group->OnClick = click;
        WhileShown(Opts, [Command] { Command->Click(); }, [Opts] {
            Activate(Opts);
            ChooseMenu(Opts->MainMenu1, Opts->Run1);
        });
    }

    // An options window's General page shown, and Text typed over Field there.
    static void TypeOnGeneralPage(TOptionsForm *Opts, TWinControl *Field, const QString &Text)
    {
        Activate(Opts);
        PagesOf(Opts)->SetActivePage(Opts->GeneralSheet);
        QCoreApplication::processEvents();
        userTypeOver(Field->Widget(), Text);
    }
};

}  // namespace typednumberstest

using namespace typednumberstest;

// The seed: "2,5" was taken as 2 ("Random seed = 2"). Refused by name with the dialog open and
// nothing run; a whole number is taken as it stands.
TEST_F(TypedNumbers, TheSeedIsAWholeNumberOrRefused)
{
    SetMatrix(false);
    InEachLocale([&](const char *) {
        for (const auto &w : OptionsWindows()) {
            SCOPED_TRACE(w.Window);
            TUiScript ui;
            Tarvix->RunSim = false;
            bool open = false;
            WhileShown(w.Opts, [&] { w.Opts->ShowModal(); }, [&] {
                for (const char *typed : {"2,5", "1.000", "7x"}) {
                    TypeOnGeneralPage(w.Opts, w.Opts->RandomSeedEdit, QString::fromLatin1(typed));
                    ChooseMenu(w.Opts->MainMenu1, w.Opts->Run1);
                }
                open = w.Opts->Visible() && w.Opts->ModalResult() == mrNone;
                TypeOnGeneralPage(w.Opts, w.Opts->RandomSeedEdit, QStringLiteral(" 42 "));
                ChooseMenu(w.Opts->MainMenu1, w.Opts->Run1);
            });
            EXPECT_TRUE(open);
            EXPECT_EQ(ui.Messages(), QStringList({"Random number seed is not a whole number: \"2,5\"",
                                                  "Random number seed takes digits only: \"1.000\"",
                                                  "Random number seed is not a whole number: \"7x\""}));
            EXPECT_TRUE(Tarvix->RunSim);
            EXPECT_EQ(w.Opts->RandomSeedEdit->Text(), " 42 ");
        }
    });
}

// The iterations field takes digits only: a comma typed in it is left out, and the field says so
// at once, so that the count it shows is the one that runs. A blank the user typed between digits
// ("2 5") is no count: the run refuses it rather than run 2.
TEST_F(TypedNumbers, TheIterationsFieldSaysWhatItLeavesOut)
{
    SetMatrix(false);
    InEachLocale([&](const char *) {
        TOptionsForm *opts = AnovaOpts;
        TUiScript ui;
        QString shown, balloonTitle, balloonText, pasted, pastedTitle;
        bool saidAtTheField = false, open = false;
        WhileShown(opts, [&] { opts->ShowModal(); }, [&] {
            TypeOnGeneralPage(opts, opts->IterationsEdit, QStringLiteral("2,5"));
            const TEditBalloonInfo balloon = ShownEditBalloon();
            saidAtTheField = balloon.Edit == opts->IterationsEdit->Handle();
            balloonTitle = balloon.Title;
            balloonText = balloon.Text;
            shown = opts->IterationsEdit->Text();
            // Pasted, as typed.
            QGuiApplication::clipboard()->setText(QStringLiteral("3,5"));
            TypeOnGeneralPage(opts, opts->IterationsEdit, QString());
            UserKey(Qt::Key_V, Qt::ControlModifier);
            pastedTitle = ShownEditBalloon().Title;
            pasted = opts->IterationsEdit->Text();
            TypeOnGeneralPage(opts, opts->IterationsEdit, QStringLiteral("2 5"));
            ChooseMenu(opts->MainMenu1, opts->Run1);
            open = opts->Visible() && opts->ModalResult() == mrNone;
            TypeOnGeneralPage(opts, opts->IterationsEdit, QStringLiteral("25"));
            ChooseMenu(opts->MainMenu1, opts->Run1);
        });
        EXPECT_TRUE(saidAtTheField);
        EXPECT_EQ(balloonTitle, "\",\" was left out");
        EXPECT_EQ(balloonText, "This field takes digits only.");
        EXPECT_EQ(shown.trimmed(), "25");
        EXPECT_EQ(pasted.trimmed(), "35");
        EXPECT_EQ(pastedTitle, "\",\" was left out");
        EXPECT_TRUE(open);
        // The field's five places, as it shows them.
        EXPECT_EQ(ui.Messages(), QStringList({"Number of iterations is not a whole number: \"2 5  \""}));
        EXPECT_TRUE(Tarvix->RunSim);
    });
}

// A run's seed and count are what the fields showed: the Analyze command reads them whole.
TEST_F(TypedNumbers, ARunTakesTheCountAndSeedTheFieldsShowed)
{
    SetMatrix(false);
    Tarvix->Show();
    WhileShown(AnovaShell, [] {
        WhileShown(AnovaOpts, [] { Tarvix->Anova1->Click(); }, [] {
            TypeOnGeneralPage(AnovaOpts, AnovaOpts->IterationsEdit, QStringLiteral("2,5"));
            // On to the seed by Tab: the balloon that says what was left out lies over it.
            userKey(Qt::Key_Tab);
            UserKey(Qt::Key_A, Qt::ControlModifier);
            userTypes(QStringLiteral("31"));
            ChooseMenu(AnovaOpts->MainMenu1, AnovaOpts->Run1);
        });
    });
    EXPECT_EQ(Tarvix->Iterations, 25);
    EXPECT_EQ(Tarvix->RandomSeed, 31);
}

// The levels of Species Diversity: "2,5" was level 2. A line that is no whole number is refused
// by its number and text and the dialog stays; one left there by the close box stops the run.
TEST_F(TypedNumbers, ALevelIsAWholeNumberOrRefused)
{
    SetMatrix(false);
    InEachLocale([&](const char *) {
        TUiScript ui;
        AbundanceLevelsOpts->Memo1->SetText(QStringLiteral("10\r\n20"));
        bool open = false;
        WhileShown(AbundanceLevelsOpts, [&] { AbundanceLevelsOpts->ShowModal(); }, [&] {
            Activate(AbundanceLevelsOpts);
            UserClick(AbundanceLevelsOpts->Memo1->Widget(), QPoint(5, 5));
            UserKey(Qt::Key_A, Qt::ControlModifier);
            userTypes(QStringLiteral("10"));
            UserKey(Qt::Key_Return);
            userTypes(QStringLiteral("2,5"));
            UserClick(AbundanceLevelsOpts->OKButton->Widget(), QPoint(10, 10));
            open = AbundanceLevelsOpts->Visible() && AbundanceLevelsOpts->ModalResult() == mrNone;
            AbundanceLevelsOpts->Widget()->close();  // the close box keeps the text
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(ui.Messages(), QStringList({"Level on line 2 is not a whole number: \"2,5\""}));
        EXPECT_EQ(AbundanceLevelsOpts->Memo1->Lines()->Get(1), "2,5");

        TUiScript run;
        RunWithChoice(SpeciesDiversityOpts, Tarvix->SpeciesDiversity1, SpeciesDiversityOpts->AbundanceLevelsGroup, 1);
        EXPECT_EQ(run.Messages(), QStringList({"Level on line 2 is not a whole number: \"2,5\""}));
        EXPECT_TRUE(Tarvix->InterruptFlag);
    });
}

// A size typed "12,5" into the histogram: "Use histogram" names the cell and stays; a table left
// so by the close box stops the run with the same words, where the run said "Unable to satisfy
// restraints" or drew without the species.
TEST_F(TypedNumbers, AHistogramSizeIsANumberOrRefused)
{
    SetMatrix(false);
    InEachLocale([&](const char *) {
        TSizeOverLapUD3 *h = SizeOverLapUD3;
        TStringGrid *g = h->SpeciesHistogramGrid;
        TUiScript ui;
        bool open = false;
        WhileShown(h, [&] { h->ShowModal(); }, [&] {
            Activate(h);
            ClickCell(g, 1, 2);
            userTypes(QStringLiteral("12,5"));
            ChooseMenu(h->MainMenu1, h->Usehistogram1);
            open = h->Visible() && h->ModalResult() == mrNone;
            h->Widget()->close();
        });
        EXPECT_TRUE(open);
        const QString refusal = "Histogram cell is not a number: row 2 \"sp2\", column \"Size\", text \"12,5\".";
        EXPECT_EQ(ui.Messages(), QStringList({refusal}));
        EXPECT_EQ(g->Cells(1, 2), "12,5");

        TUiScript run;
        RunWithChoice(SizeOverlapOpts, Tarvix->SizeOverlap1, SizeOverlapOpts->BodySizeDistributionGroup, ssHistogram);
        EXPECT_EQ(run.Messages(), QStringList({refusal + " Aborting simulation."}));
        EXPECT_TRUE(Tarvix->InterruptFlag);
        g->SetCells(1, 2, QStringLiteral("12.5"));
    });
}

// Chi-square's expected table: "11,21" or "12a" gave "Expected Grid 0 error: " with nothing after
// the colon and closed the window, and the values typed were gone. Now the cell and its text are
// named, the window stays with what was typed, and the run takes the corrected table.
TEST_F(TypedNumbers, AnExpectedValueIsANumberOrRefusedWithTheWindowKept)
{
    SetTwoByTwo();
    InEachLocale([&](const char *) {
        TStringGrid *e = ChiSquareOpts->ExpectedGrid;
        TUiScript ui;
        QStringList keptAfterRefusal;
        bool open = true;
        WhileShown(ChiSquareShell, [&] {
            WhileShown(ChiSquareOpts, [] { Tarvix->ChiSquare1->Click(); }, [&] {
                Activate(ChiSquareOpts);
                PagesOf(ChiSquareOpts)->SetActivePage(ChiSquareOpts->PreferencesSheet);
                QCoreApplication::processEvents();
                ClickCell(e, 2, 1);
                userTypes(QStringLiteral("19"));
                for (const char *typed : {"11,21", "12a"}) {
                    ClickCell(e, 1, 1);
                    userTypes(QString::fromLatin1(typed));
                    ChooseMenu(ChiSquareOpts->MainMenu1, ChiSquareOpts->Run1);
                    open = open && ChiSquareOpts->Visible() && ChiSquareOpts->ModalResult() == mrNone;
                }
                keptAfterRefusal << e->Cells(1, 1) << e->Cells(2, 1);
                ClickCell(e, 1, 1);
                userTypes(QStringLiteral("11"));
                ChooseMenu(ChiSquareOpts->MainMenu1, ChiSquareOpts->Run1);
            });
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(ui.Messages(),
                  QStringList({"Expected matrix cell is not a number: row 1 \"sp1\", column \"s1\", text \"11,21\".",
                               "Expected matrix cell is not a number: row 1 \"sp1\", column \"s1\", text \"12a\"."}));
        EXPECT_EQ(keptAfterRefusal, QStringList({"12a", "19"}));
        // (10 - 11)^2/11 + (20 - 19)^2/19 + (30 - 28)^2/28 + (40 - 42)^2/42 = 0.3816359...
        EXPECT_EQ(ChiSquareShell->ChiSquareMemo->Lines()->Strings(0), "Observed index = 0.38164");
    });
}
