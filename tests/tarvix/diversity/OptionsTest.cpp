// The options dialog's layout rules and defaults, and the levels dialog, driven as the user
// drives them.
#include "tests/tarvix/diversity/Fixture.h"

// The forms are created anew for every test, so levels or options edited in one test do not reach
// the next. The accessors read the global form pointers at each call.
class Options : public DiversityFixture
{
protected:
    static TSpeciesDiversityOpts *o() { return SpeciesDiversityOpts; }
    static TAbundanceLevelsOpts *levels() { return AbundanceLevelsOpts; }
    // Shows the levels dialog, runs Step inside it, and gives what the seam showed.
    static QStringList InLevels(const std::function<void()> &Step)
    {
        // The script has to exist before the dialog opens, so that it collects what the dialog
        // shows. It lives for one call, so the messages returned belong to this opening alone.
        TUiScript ui;
        WhileShown(levels(), [] { levels()->ShowModal(); }, Step);
        return ui.Messages();
    }
};

// OK warns about the first level below 1 and closes; a line that is no whole number is refused by
// its number and text, and the dialog stays open. The lines stay as typed either way.
TEST_F(Options, LevelsDialogWarnsAboutTheFirstBadLineAndRefusesNoNumber)
{
    const struct
    {
        QStringList lines;
        const char *message;  // nullptr: no warning
        bool staysOpen;
    } cases[] = {
        {{"10", "0", "20"}, "Abundance levels must be > 0 \r\nerror line: 2", false},
        {{"-5", "0"}, "Abundance levels must be > 0 \r\nerror line: 1", false},
        {{" 12", "3 "}, nullptr, false},
        {{"12abc", " 3"}, "Level on line 1 is not a whole number: \"12abc\"", true},
        {{"5", "abc"}, "Level on line 2 is not a whole number: \"abc\"", true},
    };
    for (const auto &c : cases) {
        SetLevels(c.lines);
        bool open = false;
        const QStringList shown = InLevels([&] {
            levels()->OKButton->Click();
            // Read while the dialog is still up: mrNone right after the click means that OK did
            // not close it.
            open = levels()->ModalResult() == mrNone;
        });
        // A case without a message expects an empty list, so an unexpected warning fails too.
        EXPECT_EQ(shown, c.message ? QStringList(QString::fromLatin1(c.message)) : QStringList()) << c.lines.join(',').toStdString();
        EXPECT_EQ(open, c.staysOpen) << c.lines.join(',').toStdString();
        EXPECT_EQ(Lines(levels()->Memo1), c.lines) << "the lines stay as typed";
    }
}

TEST_F(Options, LevelsDialogCancelPutsBackTheTextShownAtOpening)
{
    EXPECT_EQ(Lines(levels()->Memo1), QStringList({"10", "20"}));
    InLevels([] {
        // Both kinds of edit are made, an added line and a replaced first one. The memo reads 7,
        // 20, 30 before Cancel has to bring back 10, 20.
        levels()->Memo1->Lines()->Add("30");
        levels()->Memo1->Lines()->SetStrings(0, "7");
        levels()->CancelButton->Click();
    });
    EXPECT_EQ(Lines(levels()->Memo1), QStringList({"10", "20"}));
    // An OK keeps the edit, and the next Cancel goes back to it.
    InLevels([] {
        levels()->Memo1->Lines()->Add("30");
        levels()->OKButton->Click();
    });
    // This opening starts from 10, 20, 30, so Cancel must restore those three lines after the
    // Clear, not the form's first two.
    InLevels([] {
        levels()->Memo1->Lines()->Clear();
        levels()->CancelButton->Click();
    });
    EXPECT_EQ(Lines(levels()->Memo1), QStringList({"10", "20", "30"}));
}

TEST_F(Options, DefaultsAndResetDefaults)
{
    // Three samples in the grid give the column list its three entries when the dialog is shown.
    SetMatrix({{1, 2, 3}});
    EXPECT_EQ(o()->IndexList->Items()->ToStringList(),
              QStringList({"Species Richness", "Hurlbert's PIE", "Dominance", "Shannon Diversity Index"}));
    EXPECT_EQ(o()->IndexList->Text(), "Species Richness");
    EXPECT_EQ(o()->RandomizationGroup->Items()->ToStringList(), QStringList({"Accumulation curve", "Rarefaction curve"}));
    EXPECT_EQ(o()->RandomizationGroup->ItemIndex(), 1);
    EXPECT_EQ(o()->SpeciesGroup->ItemIndex(), 0);
    EXPECT_EQ(o()->IterationsEdit->Text().trimmed(), "1000");
    // Hidden because the unit is individuals (item 0). Both edit buttons are hidden as well, since
    // the levels are still the default ones.
    EXPECT_FALSE(o()->SampleLevelsGroup->Visible());
    EXPECT_FALSE(o()->DefineButton2->Visible());
    EXPECT_FALSE(o()->DefineButton->Visible());

    WhileShown(o(), [] { o()->ShowModal(); }, [] {
        EXPECT_EQ(o()->ColumnList->Items()->ToStringList(), QStringList({"s1", "s2", "s3"}));
        // Choices are moved off their defaults first, so that the checks after the reset can tell
        // a restored value from an untouched one.
        o()->SpeciesGroup->SetItemIndex(1);
        o()->RandomizationGroup->SetItemIndex(0);
        o()->IndexList->SetItemIndex(3);
        o()->ColumnList->SetItemIndex(2);
        o()->RandomSeedEdit->SetText("17");
        o()->IterationsEdit->SetText("55");
        o()->SaveMatrixCheckBox->SetChecked(true);
        o()->resetDefaults1->Click();
        EXPECT_EQ(o()->RandomizationGroup->ItemIndex(), 1);
        EXPECT_EQ(o()->IndexList->ItemIndex(), 0);
        EXPECT_EQ(o()->ColumnList->ItemIndex(), 0);
        EXPECT_EQ(o()->AbundanceLevelsGroup->ItemIndex(), 0);
        EXPECT_EQ(o()->RandomSeedEdit->Text(), "0");
        EXPECT_EQ(o()->IterationsEdit->Text().trimmed(), "1000");
        EXPECT_FALSE(o()->SaveMatrixCheckBox->Checked());
        EXPECT_EQ(o()->SpeciesGroup->ItemIndex(), 1) << "the sample unit stays";
        o()->Run1->Click();
    });
    EXPECT_TRUE(Tarvix->RunSim);
}

TEST_F(Options, ChoicesSurviveByItemIndexAndCancelClearsRunSim)
{
    SetMatrix({{1, 2, 3}});
    WhileShown(o(), [] { o()->ShowModal(); }, [] {
        o()->ColumnList->SetItemIndex(2);
        o()->IndexList->SetItemIndex(1);
        o()->Run1->Click();
    });
    // The choices are kept as zero-based item indices: 2 is "s3" and 1 is "Hurlbert's PIE".
    EXPECT_EQ(o()->CurrentColumn, 2);
    EXPECT_EQ(o()->CurrentIndex, 1);
    // A narrower file: the third column is gone, the first one is chosen.
    SetMatrix({{1, 2}});
    Tarvix->FileName = "other.txt";
    WhileShown(o(), [] { o()->ShowModal(); }, [] {
        // The kept index 2 lies past the end of the two-item list s1, s2, so the choice falls back
        // to 0. The index list has not changed and keeps its 1.
        EXPECT_EQ(o()->ColumnList->ItemIndex(), 0);
        EXPECT_EQ(o()->IndexList->ItemIndex(), 1);
        EXPECT_EQ(o()->FileEdit->Text(), "other.txt");
        o()->Cancel1->Click();
    });
    // The earlier Run1 click had set the flag, so false here comes from Cancel.
    EXPECT_FALSE(Tarvix->RunSim);
}

TEST_F(Options, SampleUnitAndLevelChoicesShowTheirControls)
{
    QStringList opened;
    // Choosing user-defined levels opens the levels dialog modally from inside the action, so the
    // action has to run under WhileShown, which answers it with OK. The list grows over the whole
    // test, which is why the expected sizes go 1, 2, 3.
    const auto watchLevels = [&](const std::function<void()> &Action) {
        WhileShown(levels(), Action, [&] {
            opened << "levels";
            levels()->OKButton->Click();
        });
    };
    watchLevels([] { o()->AbundanceLevelsGroup->SetItemIndex(1); });
    EXPECT_EQ(opened, QStringList("levels"));
    EXPECT_TRUE(o()->DefineButton->Visible());
    EXPECT_EQ(o()->DefineButton->Caption(), "&Edit");
    watchLevels([] { o()->DefineButton->Click(); });
    EXPECT_EQ(opened.size(), 2);

    o()->SpeciesGroup->SetItemIndex(1);
    EXPECT_FALSE(o()->ColumnToAnalyzeBox->Visible());
    EXPECT_FALSE(o()->AbundanceLevelsGroup->Visible());
    // The button follows the unit as well as the level choice: user-defined abundance levels are
    // still selected here, yet it is hidden with its group.
    EXPECT_FALSE(o()->DefineButton->Visible());
    EXPECT_TRUE(o()->SampleLevelsGroup->Visible());
    // The sample levels keep a selection of their own, still the default, so choosing user-defined
    // abundance levels does not bring up this button.
    EXPECT_FALSE(o()->DefineButton2->Visible());
    watchLevels([] { o()->SampleLevelsGroup->SetItemIndex(1); });
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(o()->DefineButton2->Visible());
    // Going back to the default levels opens no dialog, so this needs no watchLevels around it.
    o()->SampleLevelsGroup->SetItemIndex(0);
    EXPECT_FALSE(o()->DefineButton2->Visible());

    // Back to individuals: the user-defined abundance levels bring their button back.
    o()->SpeciesGroup->SetItemIndex(0);
    EXPECT_TRUE(o()->ColumnToAnalyzeBox->Visible());
    EXPECT_TRUE(o()->AbundanceLevelsGroup->Visible());
    EXPECT_TRUE(o()->DefineButton->Visible());
    EXPECT_FALSE(o()->SampleLevelsGroup->Visible());
    EXPECT_FALSE(o()->DefineButton2->Visible());
}
