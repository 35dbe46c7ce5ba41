// The options dialog's click rules, shown and driven as the Analyze menu shows it.
#include "tests/tarvix/cooccurrence/Fixture.h"

#include <QComboBox>

// Checks how one choice in the options dialog shows, hides or resets another. Some tests set the
// controls with the dialog closed; others hand Show a step that runs while the dialog is up, in
// index mode 0 or range mode 1. Pick adds the signal of a user's choice to a plain change of
// index. The tests share the global forms, so a control is often moved off its default first, to
// prove that the next click is what puts it back.
class Options : public CoOccurrenceFixture
{
protected:
    static TCoOccurrenceOpts *o() { return CoOccurrenceOpts; }
    // The user picks an item of a list.
    static void Pick(TComboBox *List, int Index)
    {
        List->SetItemIndex(Index);
        // Qt sends activated for a user's choice and not for an index set in code, so it is
        // emitted by hand, after the index is in place for the handlers to read.
        emit List->Combo()->activated(Index);
    }
    static void Show(int Mode, const std::function<void()> &Step)
    {
        // The mode must be set before ShowModal, which chooses the visible list by it. ShowModal
        // returns once the dialog has closed, so checks on the open dialog belong in Step.
        Tarvix->RangeCoOccurrence = Mode;
        WhileShown(o(), [] { o()->ShowModal(); }, Step);
    }
};

TEST_F(Options, DefaultsAndTheListsInTheirOrder)
{
    // Order matters because choices are made by position: 3 is V-ratio. The blank that ends the
    // second text is part of it.
    EXPECT_EQ(o()->IndexList->Items()->ToStringList(),
              QStringList({"C-score", "Number of checkerboards ", "Number of species combinations", "V-ratio"}));
    EXPECT_EQ(o()->RangeList->Items()->ToStringList(), QStringList({"Relative Overlap", "Union", "Overlap"}));
    EXPECT_EQ(o()->RowGroup->ItemIndex(), 1);
    EXPECT_EQ(o()->ColumnGroup->ItemIndex(), 1);
    EXPECT_EQ(o()->DegenerateGroup->ItemIndex(), 0);
    // Include, as Reset Defaults leaves it.
    EXPECT_EQ(o()->PatternGroup->ItemIndex(), 0);
    EXPECT_FALSE(o()->PatternGroup->Visible());
    EXPECT_TRUE(o()->FixedFixedGroup->Visible());
    EXPECT_EQ(o()->IterationsEdit->Text().trimmed(), "5000");
    EXPECT_EQ(o()->RandomSeedEdit->Text(), "0");
}

TEST_F(Options, IndexChoiceDecidesTheEmptySitesChoice)
{
    Show(0, [] {
        // Starts from 2 so that the 0 read after the pick is a reset and not a leftover default.
        o()->DegenerateGroup->SetItemIndex(2);
        Pick(o()->IndexList, 3);
        EXPECT_TRUE(o()->PatternGroup->Visible());
        EXPECT_EQ(o()->DegenerateGroup->ItemIndex(), 0);
        // Moved to 1 for the same reason: picking index 0 must both hide the group and return it
        // to 0.
        o()->PatternGroup->SetItemIndex(1);
        Pick(o()->IndexList, 0);
        EXPECT_FALSE(o()->PatternGroup->Visible());
        EXPECT_EQ(o()->PatternGroup->ItemIndex(), 0);
        // Discard hides it also for an index that offers it.
        Pick(o()->IndexList, 2);
        o()->DegenerateGroup->SetItemIndex(1);
        EXPECT_FALSE(o()->PatternGroup->Visible());
        o()->DegenerateGroup->SetItemIndex(2);
        EXPECT_TRUE(o()->PatternGroup->Visible());
    });
}

TEST_F(Options, FixedFixedGroupOnlyForTwoFixedSums)
{
    // Item 1 is a fixed sum. The pair 2,2 shows that equal choices are not enough: both must be 1.
    const struct { int rows, cols; bool visible; } cases[] = {{1, 1, true}, {0, 1, false}, {1, 2, false}, {2, 2, false}};
    TUiScript ui;
    for (const auto &c : cases) {
        o()->RowGroup->SetItemIndex(c.rows);
        o()->ColumnGroup->SetItemIndex(c.cols);
        EXPECT_EQ(o()->FixedFixedGroup->Visible(), c.visible) << c.rows << "," << c.cols;
    }
    o()->RowGroup->SetItemIndex(1);
    o()->ColumnGroup->SetItemIndex(1);
    // Set to 0 first, so the 1 read at the end comes from choosing item 2 of the fixed-fixed
    // group.
    o()->PatternGroup->SetItemIndex(0);
    o()->FixedFixedGroup->SetItemIndex(2);
    EXPECT_EQ(o()->PatternGroup->ItemIndex(), 1);
}

TEST_F(Options, UserDefinedOpensTheWeightsEditorAndShowsItsButton)
{
    QStringList shown;
    const auto editorWatch = [&] {
        QTimer *t = new QTimer;
        // The test runs no event loop of its own, so this timer can fire only in the loop that the
        // open editor runs. It notes the caption and closes the editor, without which the choice
        // that opened it would not return.
        QObject::connect(t, &QTimer::timeout, [&shown, t] {
            if (!CoOccurrenceUserDefined->Visible()) return;
            shown << CoOccurrenceUserDefined->Caption();
            CoOccurrenceUserDefined->Close();
        });
        t->start(2);
        // The timer has no parent and its handler refers to the list of captions, so the caller
        // must delete it while that list is alive.
        return t;
    };
    QTimer *watch = editorWatch();
    o()->RowGroup->SetItemIndex(3);
    EXPECT_TRUE(o()->DefineButtonRows->Visible());
    EXPECT_FALSE(o()->FixedFixedGroup->Visible());
    o()->PatternGroup->SetItemIndex(1);
    // The pattern was just set to 1; a user-defined column choice must return it to 0 and hide its
    // group. This is the second opening of the editor, the row choice being the first and the
    // button click the third.
    o()->ColumnGroup->SetItemIndex(3);
    EXPECT_TRUE(o()->DefineButtonCols->Visible());
    EXPECT_EQ(o()->PatternGroup->ItemIndex(), 0);
    EXPECT_FALSE(o()->PatternGroup->Visible());
    o()->DefineButtonRows->Click();
    o()->RowGroup->SetItemIndex(0);
    o()->ColumnGroup->SetItemIndex(1);
    delete watch;
    EXPECT_EQ(shown, QStringList({"Edit species weights", "Edit sites weights", "Edit species weights"}));
    EXPECT_FALSE(o()->DefineButtonRows->Visible());
    EXPECT_FALSE(o()->DefineButtonCols->Visible());
}

TEST_F(Options, EachModeKeepsItsOwnIndexAndRunOrCancelSetRunSim)
{
    Show(0, [] {
        EXPECT_TRUE(o()->IndexGroup->Visible());
        EXPECT_FALSE(o()->RangeGroup->Visible());
        // 3 here and 2 in range mode differ on purpose: a single index shared by both modes would
        // fail the checks below.
        o()->IndexList->SetItemIndex(3);
        o()->Run1->Click();
    });
    EXPECT_TRUE(Tarvix->RunSim);
    Show(1, [] {
        EXPECT_TRUE(o()->RangeGroup->Visible());
        EXPECT_FALSE(o()->IndexGroup->Visible());
        EXPECT_EQ(o()->RangeList->ItemIndex(), 0);
        EXPECT_TRUE(o()->PatternGroup->Visible());
        o()->RangeList->SetItemIndex(2);
        o()->Cancel1->Click();
    });
    // Cancel clears RunSim but does not take back the choice: the range index stays 2, and
    // CurrentIndex holds the index of the mode shown last.
    EXPECT_FALSE(Tarvix->RunSim);
    EXPECT_EQ(o()->CoOccurrenceIndex, 3);
    EXPECT_EQ(o()->RangeIndex, 2);
    EXPECT_EQ(o()->CurrentIndex, 2);
    Show(0, [] { EXPECT_EQ(o()->IndexList->ItemIndex(), 3); });
    Show(1, [] { EXPECT_EQ(o()->RangeList->ItemIndex(), 2); });
}

TEST_F(Options, ResetDefaultsPutsEveryChoiceBack)
{
    Show(0, [] {
        o()->IterationsEdit->SetText("12");
        o()->RandomSeedEdit->SetText("9");
        o()->SaveMatrixCheckBox->SetChecked(true);
        Pick(o()->IndexList, 3);
        // Set after the V-ratio pick, which would put this group back to 0 by itself and leave the
        // reset nothing to prove.
        o()->DegenerateGroup->SetItemIndex(3);
        o()->FixedFixedGroup->SetItemIndex(2);
        o()->RowGroup->SetItemIndex(0);
        o()->ResetDefaults1->Click();
        // Six digit places: the blank after 5000 stays a blank place of the mask.
        EXPECT_TRUE(o()->IterationsEdit->EditText().startsWith("5000 ")) << o()->IterationsEdit->EditText().toStdString();
        EXPECT_EQ(LeadingInt(o()->IterationsEdit->Text()), 5000);
        EXPECT_EQ(o()->RandomSeedEdit->Text(), "0");
        EXPECT_FALSE(o()->SaveMatrixCheckBox->Checked());
        EXPECT_EQ(o()->IndexList->ItemIndex(), 0);
        EXPECT_EQ(o()->RowGroup->ItemIndex(), 1);
        EXPECT_EQ(o()->DegenerateGroup->ItemIndex(), 0);
        EXPECT_EQ(o()->FixedFixedGroup->ItemIndex(), 0);
        EXPECT_TRUE(o()->FixedFixedGroup->Visible());
        EXPECT_EQ(o()->PatternGroup->ItemIndex(), 0);
        EXPECT_FALSE(o()->PatternGroup->Visible());
        EXPECT_EQ(o()->FileEdit->Text(), Tarvix->FileName);
    });
}

// The options dialog's Help and the results window's Help open the same help file.
TEST_F(Options, HelpOfTheDialogAndOfTheResultsWindowOpensTheHelpFile)
{
    QTemporaryDir home;
    Tarvix->HomeDir = home.path();
    QFile help(QDir(home.path()).filePath("tvxhelp.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    for (TMenuItem *item : {o()->Help1, CoOccurrence->Help1}) {
        // A new script for each item keeps its Shell records apart, so exactly one call must come
        // from this click.
        TUiScript script;
        item->Click();
        const auto calls = script.RecordsOf(TUiKind::Shell);
        ASSERT_EQ(calls.size(), 1u) << item->Name().toStdString();
        EXPECT_EQ(calls[0].Text, QFileInfo(help).absoluteFilePath());
    }
}
