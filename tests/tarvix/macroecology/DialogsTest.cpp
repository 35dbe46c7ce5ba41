// The options dialog and the two parameter dialogs of the user-defined null
// models.
#include "tests/tarvix/macroecology/Fixture.h"

namespace {

// The fixture gives each test the same small x and y columns, so the expected proposals can be
// worked out by hand. Its helpers return a parameter dialog's four fields as a list, X pair before
// Y pair, and the tests depend on that order when they index the list or compare it whole.
class Dialogs : public MacroFixture
{
protected:
    void SetUp() override
    {
        MacroFixture::SetUp();
        // x: 2, 6, 4, 10; y: 1, 3, 8, "abc" (reads 0).
        SetCells({{"2", "1"}, {"6", "3"}, {"4", "8"}, {"10", "abc"}}, 1);
    }
    // Only the end points dialog is tested for, and any other form is read as MacroEcologyUD2, so
    // pass one of those two. The order is minimum X, maximum X, minimum Y, maximum Y, or mean X,
    // SD X, mean Y, SD Y.
    static QStringList Edits(TForm *d)
    {
        if (d == MacroEcologyUD1)
            return {MacroEcologyUD1->MinimumXEdit->Text(), MacroEcologyUD1->MaximumXEdit->Text(),
                    MacroEcologyUD1->MinimumYEdit->Text(), MacroEcologyUD1->MaximumYEdit->Text()};
        return {MacroEcologyUD2->MeanXEdit->Text(), MacroEcologyUD2->SDXEdit->Text(),
                MacroEcologyUD2->MeanYEdit->Text(), MacroEcologyUD2->SDYEdit->Text()};
    }
    // Reads the fields inside the step, while the dialog is open, so the result is what opening it
    // filled in. If a dialog closed before its step ran, the list would come back empty.
    static QStringList Shown(TForm *d)
    {
        QStringList e;
        Show(d, [&] { e = Edits(d); });
        return e;
    }
};

TEST_F(Dialogs, OptionsLayoutAndColumnLists)
{
    TMacroecologyOpts *o = MacroecologyOpts;
    EXPECT_EQ(o->Caption(), "Tarvix Professional: Macroecology Options");
    EXPECT_EQ(o->SymmetryGroup->Caption(), "Da&ta distribution");
    EXPECT_EQ(o->ConstraintsGroup->Items()->ToStringList(),
              QStringList({"data-defined", "user-defined (uniform)", "user-defined (normal)"}));
    EXPECT_EQ(o->PatternGroup->Items()->ToStringList(),
              QStringList({"left triangle", "right triangle", "pyramid", "inverted pyramid"}));
    EXPECT_EQ(o->BoundaryGroup->Items()->ToStringList(),
              QStringList({"upper right", "upper left", "lower right", "lower left"}));
    EXPECT_FALSE(o->EditButton->Visible());
    // The trailing space is part of the expected text, so trimming it here would make the
    // comparison fail.
    EXPECT_EQ(o->IterationsEdit->Text(), "1000 ");
    QStringList items;
    Show(o, [&] {
        items = o->XvariableList->Items()->ToStringList();
        // X starts on the first data column and Y on the second, so the default pair is two
        // different columns.
        EXPECT_EQ(o->XvariableList->ItemIndex(), 0);
        EXPECT_EQ(o->YvariableList->ItemIndex(), 1);
        EXPECT_EQ(o->FileEdit->Text(), Tarvix->FileName);
    });
    EXPECT_EQ(items, QStringList({"x", "y", "z1"}));

    // One data column: the message, and the dialog closes at once without a run.
    Tarvix->MainGrid->SetColCount(2);
    TUiScript ui;
    // Set to true first, so that the false expected below shows that the refused dialog really
    // cleared it.
    Tarvix->RunSim = true;
    bool stepped = false;
    Show(o, [&] { stepped = true; });
    EXPECT_EQ(ui.Messages(), QStringList("At least two columns required."));
    EXPECT_FALSE(Tarvix->RunSim);
    EXPECT_FALSE(stepped);
}

// The dialog keeps its choices in the Current_ fields. The test closes it by Cancel, checks those
// fields, then reopens it to see them applied to the controls.
TEST_F(Dialogs, ChoicesSurviveEveryCloseAndANarrowerFileFallsBack)
{
    TMacroecologyOpts *o = MacroecologyOpts;
    Show(o, [&] {
        o->XvariableList->SetItemIndex(2);
        o->YvariableList->SetItemIndex(0);
        o->PatternGroup->SetItemIndex(mpPyramid);
        o->BoundaryGroup->SetItemIndex(mbLowerLeft);
        o->SymmetryGroup->SetItemIndex(msAsymmetric);
        o->Cancel1->Click();
    });
    EXPECT_FALSE(Tarvix->RunSim);
    EXPECT_EQ(o->CurrentX_Column, 2);
    EXPECT_EQ(o->CurrentY_Column, 0);
    EXPECT_EQ(o->Current_Pattern, mpPyramid);
    EXPECT_EQ(o->Current_Boundary, mbLowerLeft);
    EXPECT_EQ(o->Current_Symmetry, msAsymmetric);
    // Put back at the next showing over rebuilt lists.
    o->PatternGroup->SetItemIndex(0);
    // The pattern group was moved to item 0 while the dialog was closed, so finding mpPyramid here
    // shows that opening restores the remembered value and does not just leave the control alone.
    Show(o, [&] {
        EXPECT_EQ(o->XvariableList->ItemIndex(), 2);
        EXPECT_EQ(o->YvariableList->ItemIndex(), 0);
        EXPECT_EQ(o->PatternGroup->ItemIndex(), mpPyramid);
    });
    // A file with two data columns: the remembered X item is past its lists.
    Tarvix->MainGrid->SetColCount(3);
    // With two data columns the valid items are 0 and 1. The remembered pair is X 2 and Y 0. Y
    // alone would still fit, yet it is expected to go to 1: when X falls back, both return to the
    // default pair, which keeps them from both landing on item 0.
    Show(o, [&] {
        EXPECT_EQ(o->XvariableList->ItemIndex(), 0);
        EXPECT_EQ(o->YvariableList->ItemIndex(), 1);
    });
}

TEST_F(Dialogs, ConstraintsOpenTheirDialogAndEditShowsForThem)
{
    TMacroecologyOpts *o = MacroecologyOpts;
    // Records the names of these two dialogs in the order they open, so the final comparison
    // catches a missing dialog as well as an extra one.
    DialogWatch watch({MacroEcologyUD1, MacroEcologyUD2});
    Show(o, [&] {
        o->ConstraintsGroup->SetItemIndex(mcNormal);
        EXPECT_TRUE(o->EditButton->Visible());
        o->ConstraintsGroup->SetItemIndex(mcDataDefined);
        EXPECT_FALSE(o->EditButton->Visible());
        o->ConstraintsGroup->SetItemIndex(mcUniform);
        EXPECT_TRUE(o->EditButton->Visible());
        o->EditButton->Click();
        // "Reset &Defaults" puts every choice back and hides "&Edit" without a
        // dialog.
        o->SymmetryGroup->SetItemIndex(msAsymmetric);
        o->RandomSeedEdit->SetText("9");
        o->ResetDefaults1->Click();
        EXPECT_EQ(o->ConstraintsGroup->ItemIndex(), mcDataDefined);
        EXPECT_EQ(o->SymmetryGroup->ItemIndex(), msSymmetric);
        EXPECT_EQ(o->RandomSeedEdit->Text(), "0");
        EXPECT_FALSE(o->EditButton->Visible());
    });
    // The normal choice opens MacroEcologyUD2, the uniform choice opens MacroEcologyUD1, and the
    // Edit click opens MacroEcologyUD1 again. Going to data-defined adds no entry, whether by hand
    // or through the reset.
    EXPECT_EQ(watch.Shown, QStringList({"MacroEcologyUD2", "MacroEcologyUD1", "MacroEcologyUD1"}));
}

TEST_F(Dialogs, ProposalsComeFromTheChosenColumns)
{
    EXPECT_EQ(MacroEcologyUD1->Caption(), "Tarvix Professional:  User-defined end points");
    EXPECT_EQ(MacroEcologyUD2->Caption(), "Tarvix Professional: User-defined normal destribution");
    EXPECT_EQ(MacroEcologyUD1->OkButton->Caption(), "&Use new end points");
    EXPECT_EQ(MacroEcologyUD1->ResetButton->Caption(), "Reset &Defaults");
    EXPECT_EQ(MacroEcologyUD2->OKButton->Caption(), "&Use new weights");
    EXPECT_EQ(MacroEcologyUD2->ResetButton->Caption(), "reset &Defaults");
    // Opening the options dialog fills its column lists and selects x and y. The proposals depend
    // on that selection, so this must come before either parameter dialog is shown.
    Show(MacroecologyOpts);
    // x 2, 6, 4, 10: mean 5.5, sample variance 35/3; y 1, 3, 8, 0: mean 3,
    // variance 38/3.
    EXPECT_EQ(Shown(MacroEcologyUD1), QStringList({"2.00000", "10.00000", "0.00000", "8.00000"}));
    // The deviations are square roots of the sample variances: sqrt(35/3) = 3.41565 and sqrt(38/3)
    // = 3.55903.
    EXPECT_EQ(Shown(MacroEcologyUD2), QStringList({"5.50000", "3.41565", "3.00000", "3.55903"}));

    // The user's values stay while the file and the columns do; the reset buttons
    // bring the data's values back.
    Show(MacroEcologyUD1, [] { MacroEcologyUD1->MinimumXEdit->SetText("1.5"); });
    Show(MacroEcologyUD2, [] { MacroEcologyUD2->SDYEdit->SetText("2"); });
    EXPECT_EQ(Shown(MacroEcologyUD1)[0], "1.5");
    EXPECT_EQ(Shown(MacroEcologyUD2)[3], "2");
    Show(MacroEcologyUD1, [] { MacroEcologyUD1->ResetButton->Click(); });
    // The fields can still be read after the dialog has closed, so this sees the text that the
    // reset left behind.
    EXPECT_EQ(Edits(MacroEcologyUD1)[0], "2.00000");

    // Only the Y column changes: both dialogs refill. z1 holds 2, 4, 6, 8.
    MacroecologyOpts->YvariableList->SetItemIndex(2);
    EXPECT_EQ(Shown(MacroEcologyUD1), QStringList({"2.00000", "10.00000", "2.00000", "8.00000"}));
    // The mean of 2, 4, 6, 8 is 5 and the squared deviations add up to 20, so the deviation is
    // sqrt(20/3) = 2.58199. It replaces the "2" typed earlier, which belonged to the former Y
    // column.
    EXPECT_EQ(Shown(MacroEcologyUD2), QStringList({"5.50000", "3.41565", "5.00000", "2.58199"}));
    // Another data file refills as well.
    Show(MacroEcologyUD1, [] { MacroEcologyUD1->MinimumXEdit->SetText("1.5"); });
    // Only the file name changes and the cells stay as they are, so the typed 1.5 gives way
    // because of the name alone.
    Tarvix->FileName = Path("other.txt");
    EXPECT_EQ(Shown(MacroEcologyUD1)[0], "2.00000");
}

// A cell is read whole, as the run reads it: "12abc" proposes nothing, not 12.
TEST_F(Dialogs, ProposalsReadEachCellWhole)
{
    SetCells({{"2", "1"}, {"6", "3"}, {"4", "8"}, {"10", "12abc"}}, 1);
    Show(MacroecologyOpts);
    // The refused cell counts as 0, so y is 1, 3, 8, 0 with the range 0 to 8. Reading 12 from it
    // would have given 1 to 12.
    EXPECT_EQ(Shown(MacroEcologyUD1), QStringList({"2.00000", "10.00000", "0.00000", "8.00000"}));
}

TEST_F(Dialogs, OkButtonsCheckTheEditsInOrder)
{
    struct Case
    {
        TForm *dialog;
        QStringList edits;
        const char *message;  // nullptr: taken
    };
    // Rows that break several rules at once fix the order of the checks. In the second row both
    // maximum X and minimum Y are -1 and the message names minimum Y, so the minimums are checked
    // before the maximums. Other rows fix the limits: equal end points such as 2 and 2 are
    // refused, and a mean of 0 is taken while a deviation of 0 is not.
    const Case cases[] = {
        {MacroEcologyUD1, {"-1", "-1", "-1", "-1"}, "Minimum X must be >= 0."},
        {MacroEcologyUD1, {"0", "-1", "-1", "0"}, "Minimum Y must be >= 0."},
        {MacroEcologyUD1, {"0", "0", "0", "0"}, "Maximum X must be > 0 "},
        {MacroEcologyUD1, {"0", "1", "0", "abc"}, "Maximum Y is not a number: \"abc\""},
        {MacroEcologyUD2, {"1", "1", "1", " "}, "Std. Deviation Y is not a number: \" \""},
        {MacroEcologyUD1, {"2", "2", "0", "1"}, "Maximum X must be > Minimum X"},
        {MacroEcologyUD1, {"0", "1", "3", "3"}, "Maximum Y must be > Minimum Y"},
        {MacroEcologyUD1, {"0", "1", "0", "1"}, nullptr},
        {MacroEcologyUD2, {"-1", "0", "-1", "0"}, "Mean X must be >= 0 "},
        {MacroEcologyUD2, {"1", "0", "1", "1"}, "Standard deviation X must be > 0 "},
        {MacroEcologyUD2, {"1", "1", "-2", "1"}, "Mean Y must be >= 0 "},
        {MacroEcologyUD2, {"1", "1", "0", "-1"}, "Standard deviation Y must be > 0 "},
        {MacroEcologyUD2, {"0", "2", "3", "0.5"}, nullptr},
    };
    const char *ud1[] = {"MinimumXEdit", "MaximumXEdit", "MinimumYEdit", "MaximumYEdit"};
    const char *ud2[] = {"MeanXEdit", "SDXEdit", "MeanYEdit", "SDYEdit"};
    for (const Case &c : cases) {
        TUiScript ui;
        // Cleared for every case, so that a true value left by an end points row cannot pass for
        // the result of the next row.
        Tarvix->UserDefined = false;
        bool open = false;
        QStringList opened;
        Show(c.dialog, [&] {
            opened = Edits(c.dialog);
            // All four fields are replaced before the click, so the check never sees a mix of
            // typed values and proposals.
            for (int i = 0; i < 4; ++i)
                static_cast<TEdit *>(c.dialog->FindComponent(c.dialog == MacroEcologyUD1 ? ud1[i] : ud2[i]))
                    ->SetText(c.edits[i]);
            // The two dialogs spell the button's component name with different case, so the name
            // is chosen along with the dialog.
            static_cast<TButton *>(c.dialog->FindComponent(c.dialog == MacroEcologyUD1 ? "OkButton" : "OKButton"))
                ->Click();
            // Taken inside the step, straight after the click, because Show closes the dialog once
            // the step ends. Still visible with no modal result means the values were refused.
            open = c.dialog->Visible() && c.dialog->ModalResult() == mrNone;
        });
        const std::string where = (c.dialog->Name() + " " + c.edits.join(' ')).toStdString();
        EXPECT_EQ(open, c.message != nullptr) << where;
        // The close box after a refusal checks again and puts back the values the dialog opened
        // with: nothing refused stays for the run.
        const QString message = QString::fromLatin1(c.message);
        // The message appears twice, once for the click and once for the check on closing. For a
        // row that is taken, the null text becomes an empty string and this list is not used.
        const QStringList refused{message, message, "Restoring previous values!"};
        EXPECT_EQ(ui.Messages(), c.message ? refused : QStringList()) << where;
        // The end points dialog tells the main window in either case.
        EXPECT_EQ(Tarvix->UserDefined, c.dialog == MacroEcologyUD1) << where;
        EXPECT_EQ(Edits(c.dialog), c.message ? opened : c.edits) << where;
    }
}

// Body masses in kg: both dialogs propose the data's values to 7 significant digits, and their use
// buttons take them. Expected by Python (standard deviations with divisor n - 1).
TEST_F(Dialogs, SmallValuesGetProposalsTheDialogTakes)
{
    SetPoints({{6.4e-7, 2e-9}, {1.2e-6, 4.5e-8}, {3.5e-3, 1.1e-5}, {0.3, 0.02}});
    Show(MacroecologyOpts);
    const struct
    {
        TForm *Dialog;
        TButton *Use;
        // A value that fits in five decimals keeps that form, as 0.3 does in "0.30000". Others get
        // as many decimals as seven significant digits need, so the last zero of "0.009998160" is
        // the seventh digit.
        QStringList Proposed;
    } cases[] = {
        {MacroEcologyUD1, MacroEcologyUD1->OkButton, {"0.0000006400000", "0.30000", "0.000000002000000", "0.02000"}},
        {MacroEcologyUD2, MacroEcologyUD2->OKButton, {"0.07587546", "0.1494255", "0.005002762", "0.009998160"}},
    };
    for (const auto &c : cases) {
        const std::string where = c.Dialog->Name().toStdString();
        TUiScript ui;
        bool open = true;
        Show(c.Dialog, [&] {
            EXPECT_EQ(Edits(c.Dialog), c.Proposed) << where;
            ClickControl(c.Use);
            open = c.Dialog->ModalResult() == mrNone;
        });
        EXPECT_FALSE(open) << where;
        EXPECT_TRUE(ui.Messages().isEmpty()) << where;
    }
    // The run gets what the fields hold. Minimum Y comes back as 2e-9, which five decimals would
    // have turned into 0, and SDX is the rounded text 0.1494255, not the unrounded deviation.
    const TMacroCloudParameters p = MacroCloudParameters();
    EXPECT_EQ(p.MinimumY, 2e-9);
    EXPECT_EQ(p.SDX, 0.1494255);
}

// What a field holds is read whole: a text that only begins with a number is refused with the
// field's name, and the dialog stays open; "2.5" is taken and reaches the run's parameters.
TEST_F(Dialogs, ATypedFieldIsReadWholeOrRefused)
{
    Show(MacroecologyOpts);
    const struct
    {
        TForm *Dialog;
        TButton *Use;
        TEdit *Edits[4];
        const char *Names[4];
        // Edits, Names, Fields and Base run in parallel, so one index picks a control, the name in
        // its message, the parameter it feeds and its starting value. Keep the four in the same
        // order when changing a row.
        double TMacroCloudParameters::*Fields[4];
        // A minimum of 2.5 stays below 30 and a maximum of 2.5 stays above 0. In the other dialog
        // 2.5 is valid both as a mean and as a deviation.
        const char *Base[4];  // values that 2.5 in any field passes with
    } dialogs[] = {
        {MacroEcologyUD1,
         MacroEcologyUD1->OkButton,
         {MacroEcologyUD1->MinimumXEdit, MacroEcologyUD1->MaximumXEdit, MacroEcologyUD1->MinimumYEdit,
          MacroEcologyUD1->MaximumYEdit},
         {"Minimum X", "Maximum X", "Minimum Y", "Maximum Y"},
         {&TMacroCloudParameters::MinimumX, &TMacroCloudParameters::MaximumX, &TMacroCloudParameters::MinimumY,
          &TMacroCloudParameters::MaximumY},
         {"0", "30", "0", "30"}},
        {MacroEcologyUD2,
         MacroEcologyUD2->OKButton,
         {MacroEcologyUD2->MeanXEdit, MacroEcologyUD2->SDXEdit, MacroEcologyUD2->MeanYEdit, MacroEcologyUD2->SDYEdit},
         {"Mean X", "Std. Deviation X", "Mean Y", "Std. Deviation Y"},
         {&TMacroCloudParameters::MeanX, &TMacroCloudParameters::SDX, &TMacroCloudParameters::MeanY,
          &TMacroCloudParameters::SDY},
         {"1", "1", "1", "1"}},
    };
    for (const auto &d : dialogs)
        for (int field = 0; field < 4; ++field) {
            const std::string where = d.Dialog->Name().toStdString() + " " + d.Names[field];
            TUiScript ui;
            bool taken = false;
            Show(d.Dialog, [&] {
                // Typed afresh on every pass, because the dialogs keep earlier entries while the
                // file and columns stay the same, and the field tested before would otherwise
                // still hold 2.5.
                for (int i = 0; i < 4; ++i) TypeInto(d.Edits[i], QString::fromLatin1(d.Base[i]));
                // Both texts begin with a valid number, 2 and 1e5, so a reader that stopped at the
                // first odd character would take them.
                for (const char *text : {"2,5", "1e5x"}) {
                    TypeInto(d.Edits[field], QString::fromLatin1(text));
                    ClickControl(d.Use);
                    EXPECT_EQ(d.Dialog->ModalResult(), mrNone) << where << " " << text;
                }
                TypeInto(d.Edits[field], "2.5");
                ClickControl(d.Use);
                taken = d.Dialog->ModalResult() != mrNone;
            });
            EXPECT_TRUE(taken) << where;
            const QString name = QString::fromLatin1(d.Names[field]);
            // Exactly two messages are expected, one for each refused text. Taking 2.5 and closing
            // afterwards must add none.
            EXPECT_EQ(ui.Messages(),
                      QStringList({name + " is not a number: \"2,5\"", name + " is not a number: \"1e5x\""}))
                << where;
            const TMacroCloudParameters p = MacroCloudParameters();
            // All four parameters are compared, not just the edited one, so a value that reached
            // the wrong parameter would show up as well.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p.*d.Fields[i], i == field ? 2.5 : QString::fromLatin1(d.Base[i]).toDouble()) << where << i;
        }
}

}  // namespace
