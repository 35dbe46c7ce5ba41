// The combo cell editor: its end keys, refusals, the wheel, auto-completion, the lookup history,
// the list width and the grid's combo events.
#include "tests/progrid/interaction/celleditors/CellEditorsFixture.h"
#include "framework/controls/Messages.h"

#include <utility>
#include <vector>

using ComboEditorTest = CellEditorTest;

// Exercises the combo editor both as a pick list and as an editable box. Each test opens it
// through openCombo, which refills the items and sets the style from the editor type, so whatever
// is attached to an item has to be set after that call. Keys, wheel turns, typed text or list
// notifications follow, and handlers on the grid collect what is reported into vectors, so that
// the number and order of the reports count as much as their values. The tests that run several
// cases reuse one combo, and each case must end its edit before the next one starts.
TEST_F(ComboEditorTest, AListComboEndsTheEditOnLeftAndRightWhileAnEditableOneKeepsThemForTheCaret)
{
    struct Case
    {
        TEditorType type;
        int key;
        int col;  // where the cursor is afterwards
    };
    // From column 2 the list combo leaves to 3 or 1, while the editable one stays in column 2 for
    // both keys.
    for (const Case c : {Case{edComboList, Qt::Key_Right, 3}, Case{edComboList, Qt::Key_Left, 1},
                         Case{edComboEdit, Qt::Key_Right, 2}, Case{edComboEdit, Qt::Key_Left, 2}}) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.key);
        grid->SetCells(2, 2, "Beta");
        TGridCombo *combo = openCombo(c.type, 2, 2, {"Alpha", "Beta", "Gamma"});
        const bool list = c.type == edComboList;
        if (!list)
            combo->SetSelStart(2);
        press(c.key);
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), 2);
        EXPECT_EQ(grid->EditMode(), !list);
        EXPECT_EQ(combo->Focused(), !list);
        if (!list) {
            EXPECT_EQ(combo->SelStart(), c.key == Qt::Key_Right ? 3 : 1);
            // The editable combo is still in edit mode here and has to be closed before the next
            // case opens it again.
            grid->HideInplaceEdit();
        }
        EXPECT_EQ(grid->Cells(2, 2), "Beta");
    }
}

TEST_F(ComboEditorTest, WithoutComboGetUpDownUpAndDownLeaveAClosedComboAndTheNeighbourKeepsItsText)
{
    // With this off, Up and Down no longer step through the items but end the edit and move the
    // cursor.
    grid->Navigation()->SetComboGetUpDown(false);
    struct Case
    {
        TEditorType type;
        int key;
        int row;
    };
    for (const Case c : {Case{edComboList, Qt::Key_Down, 3}, Case{edComboList, Qt::Key_Up, 1},
                         Case{edComboEdit, Qt::Key_Down, 3}, Case{edComboEdit, Qt::Key_Up, 1}}) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.key);
        grid->SetCells(2, 1, "above");
        grid->SetCells(2, 2, "Alpha");
        grid->SetCells(2, 3, "below");
        int validations = 0;
        // Set anew in each round because it holds a reference to that round's counter. It changes
        // neither the value nor Valid, so everything is accepted.
        grid->OnCellValidate = [&](TObject *, int, int, QString &, bool &) { ++validations; };
        TGridCombo *combo = openCombo(c.type, 2, 2, {"Alpha", "Beta"});
        // Only the editable combo takes free text. Typing makes its value differ from the cell's,
        // which is what calls for a validation.
        if (c.type == edComboEdit) {
            combo->SelectAll();
            type("typed");
        }
        press(c.key);
        // One key does both steps: it ends the edit and moves the row from 2 to 3 or to 1.
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(grid->Row(), c.row);
        EXPECT_EQ(grid->Col(), 2);
        EXPECT_TRUE(grid->Focused());
        // The edit ended in its own cell: nothing of it reaches the cell the cursor went to.
        EXPECT_EQ(grid->Cells(2, 1), "above");
        EXPECT_EQ(grid->Cells(2, 3), "below");
        // A typed value is validated (once) before the edit ends; an unchanged one needs none.
        EXPECT_EQ(validations, c.type == edComboEdit ? 1 : 0);
        EXPECT_EQ(grid->Cells(2, 2), c.type == edComboEdit ? "typed" : "Alpha");
    }
}

TEST_F(ComboEditorTest, WithComboGetUpDownTheListComboStepsThroughItsItemsAndTellsTheGrid)
{
    grid->SetCells(1, 1, "Alpha");
    std::vector<std::pair<int, QString>> changes;
    std::vector<TObject *> objects;
    grid->OnComboChange = [&](TObject *, int ACol, int ARow, int I, const QString &S) {
        EXPECT_EQ(ACol, 1);
        EXPECT_EQ(ARow, 1);
        changes.emplace_back(I, S);
    };
    grid->OnComboObjectChange = [&](TObject *, int, int, int, const QString &, TObject *O) { objects.push_back(O); };
    TGridCombo *combo = openCombo(edComboList, 1, 1, {"Alpha", "Beta"});
    // Attached after opening, since openCombo clears and refills the items. The grid merely serves
    // as an object whose pointer can be recognised.
    combo->Items()->SetObjects(1, grid);
    // ComboGetUpDown is left at its default here, and Down goes from item 0 to item 1 while the
    // cursor stays in its row.
    press(Qt::Key_Down);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, (std::vector<std::pair<int, QString>>{{1, "Beta"}}));
    // The object event comes along with the plain change event and carries the object attached to
    // the new item.
    EXPECT_EQ(objects, std::vector<TObject *>{grid});
}

TEST_F(ComboEditorTest, ARefusedValueKeepsTheEditorOpenWithTheValidatedTextAndEnterDoesNotAdvance)
{
    grid->Navigation()->SetAdvanceOnEnter(true);
    grid->SetCells(2, 2, "old");
    // Refuses and rewrites in one go, to show that the rewritten text is used even when the value
    // is refused.
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) {
        Valid = false;
        Value = Value.toUpper();
    };
    TGridCombo *combo = openCombo(edComboEdit, 2, 2, {"Alpha"});
    combo->SelectAll();
    type("new");
    // Down only, because the release clears the mark that the next line reads.
    keyDown(Qt::Key_Return);
    EXPECT_TRUE(grid->NoAutoAdvance());
    // Where the spin editor falls back to the cell's text, the combo shows the validated "NEW" and
    // not the cell's "old", with all three characters selected.
    EXPECT_EQ(combo->Text(), "NEW");
    EXPECT_EQ(combo->SelLength(), 3);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    // The key going up clears the mark for the next key.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(keys(), &up);
    EXPECT_FALSE(grid->NoAutoAdvance());

    // Accepted: the value goes into the cell, the cursor moves on and the next cell's editor opens.
    grid->OnCellValidate = nullptr;
    press(Qt::Key_Return);
    // The text left by the refusal is stored as it stands; nothing was typed in between.
    EXPECT_EQ(grid->Cells(2, 2), "NEW");
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(grid->EditMode());
    // The handler set by openCombo answers for every cell, so the next cell opens with the same
    // editor type.
    EXPECT_EQ(grid->EditControl(), edComboEdit);
}

TEST_F(ComboEditorTest, EscPutsTheCellsTextBackAndGivesTheFocusToTheGrid)
{
    grid->SetCells(1, 1, "Beta");
    TGridCombo *combo = openCombo(edComboEdit, 1, 1, {"Alpha", "Beta"});
    combo->SelectAll();
    type("zz");
    press(Qt::Key_Escape);
    EXPECT_EQ(combo->Text(), "Beta");
    // The item index is restored along with the text: "Beta" is item 1, whereas the typed "zz"
    // matches no item.
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
}

TEST_F(ComboEditorTest, TheWheelStopsAtTheEndsOfTheListAndReportsTheItemItKeeps)
{
    grid->SetCells(1, 1, "B");
    TGridCombo *combo = openCombo(edComboList, 1, 1, {"A", "B", "C"});
    std::vector<std::pair<int, QString>> changes;
    std::vector<QString> edits;
    grid->OnComboChange = [&](TObject *, int, int, int I, const QString &S) { changes.emplace_back(I, S); };
    grid->OnEditChange = [&](TObject *, int ACol, int, const QString &S) {
        EXPECT_EQ(ACol, 1);
        edits.push_back(S);
    };
    const QPoint mid(combo->Width() / 2, combo->Height() / 2);
    // A turn of -1 goes down the list and 1 goes up. From "B" the five turns give C, C, B, A, A.
    for (int turn : {-1, -1, 1, 1, 1})
        mouseWheel(combo->Widget(), mid, turn);
    using P = std::pair<int, QString>;
    // A turn at either end keeps the item but is still reported, so five turns make five reports
    // and a handler must expect the same item twice.
    EXPECT_EQ(changes, (std::vector<P>{{2, "C"}, {2, "C"}, {1, "B"}, {0, "A"}, {0, "A"}}));
    EXPECT_EQ(edits, (std::vector<QString>{"C", "C", "B", "A", "A"}));
    EXPECT_EQ(combo->ItemIndex(), 0);
    // The grid under it did not move.
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(ComboEditorTest, TypedTextCompletesFromTheItemsFirstAndThenFromTheGridsLookupList)
{
    grid->SetLookup(true);
    grid->LookupItems()->Add("Gamma ray");
    grid->LookupItems()->Add("Beta blocker");
    grid->SetCells(1, 1, "");
    TGridCombo *combo = openCombo(edComboEdit, 1, 1, {"Alpha", "Beta"});
    // "b" would match "Beta" among the items and "Beta blocker" in the grid's list; the items are
    // searched first.
    type("b");
    // The item's own spelling replaces the typed letter, and the three characters after it are
    // selected so that further typing overwrites them.
    EXPECT_EQ(combo->Text(), "Beta");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->SelStart(), 1);
    EXPECT_EQ(combo->SelLength(), 3);
    EXPECT_EQ(combo->ItemIdx, 1);
    EXPECT_TRUE(combo->ItemChange);

    // The text and the flag are reset by hand so that the second completion is judged on its own.
    combo->SetText("");
    combo->ItemChange = false;
    type("ga");
    // A match from the lookup list keeps the typed "ga" in lower case and adds the remaining seven
    // characters, "mma ray", as the selection.
    EXPECT_EQ(combo->Text(), "gamma ray");
    EXPECT_EQ(combo->SelStart(), 2);
    EXPECT_EQ(combo->SelLength(), 7);
    // The match comes from the grid's list and not from the combo, so no item is selected and
    // ItemChange stays false.
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_FALSE(combo->ItemChange);

    // Backspace disarms the completion until the next other key.
    press(Qt::Key_Backspace);
    // Only the selected completion is deleted; the two typed letters stay.
    EXPECT_EQ(combo->Text(), "ga");
    EXPECT_FALSE(combo->WorkMode);
}

TEST_F(ComboEditorTest, LeavingWithLookupHistoryAddsANewTextToTheItemsOnce)
{
    grid->SetLookupHistory(true);
    grid->SetCells(1, 1, "");
    TGridCombo *combo = openCombo(edComboEdit, 1, 1, {"Alpha"});
    // This differs from the item "Alpha" only in case, so it does not count as new and the list
    // keeps its one entry.
    type("alpha");
    // Moving the focus away ends the edit with no end key, and this is the path on which the
    // history is extended.
    grid->SetFocus();
    settle();
    EXPECT_EQ(combo->Items()->Count(), 1);
    EXPECT_FALSE(grid->EditMode());

    // Opening again refills the list with one item, so the count of 2 below comes from this round
    // alone.
    combo = openCombo(edComboEdit, 1, 1, {"Alpha"});
    combo->SelectAll();
    type("Zeta");
    grid->SetFocus();
    settle();
    ASSERT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->Items()->Get(1), "Zeta");
    EXPECT_FALSE(grid->EditMode());
}

TEST_F(ComboEditorTest, TheListGrowsToItsLongestItemWithRoomForTheScrollBarWhenItScrolls)
{
    TGridCombo *combo = grid->Combobox();
    // Starts narrower than the long text, so the width read below has to come from the longest
    // item.
    combo->SetBounds(0, 0, 60, 22);
    const QString longItem = "A rather long item of the list";
    combo->Items()->Clear();
    combo->Items()->Add("short");
    combo->Items()->Add(longItem);
    const int T = grid->Canvas()->TextWidth(longItem);
    combo->SizeDropDownWidth();
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), T + 8);
    // Adds as many items as the list can show at once to the two already there, so it has to
    // scroll.
    for (int i = 0; i < combo->DropDownCount(); ++i)
        combo->Items()->Add("x");
    combo->SizeDropDownWidth();
    // The scroll bar accounts for 17 more pixels: T + 25 against T + 8 before.
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), T + 25);
}

TEST_F(ComboEditorTest, TheListOpeningAndClosingReachTheGridAndDirectComboCloseCommits)
{
    grid->SetCells(1, 2, "A");
    std::vector<std::pair<QString, TPoint>> events;
    // These events pass the row before the column, and the handler turns them round for TPoint.
    // Cell (1, 2) has unequal numbers, so a mix-up would show.
    grid->OnComboDropDown = [&](TObject *, int ARow, int ACol) { events.emplace_back("drop", TPoint(ACol, ARow)); };
    grid->OnComboCloseUp = [&](TObject *, int ARow, int ACol) { events.emplace_back("close", TPoint(ACol, ARow)); };
    std::vector<QString> changes;
    grid->OnComboChange = [&](TObject *, int, int, int, const QString &S) { changes.push_back(S); };
    TGridCombo *combo = openCombo(edComboList, 1, 2, {"A", "B"});
    // What the list sends as it opens and closes (the framework's tests open the list itself; a
    // list open here would take the focus on the test platform, which grabs no keyboard).
    combo->Notify(CBN_DROPDOWN);
    combo->Notify(CBN_CLOSEUP);
    using E = std::pair<QString, TPoint>;
    EXPECT_EQ(events, (std::vector<E>{{"drop", TPoint(1, 2)}, {"close", TPoint(1, 2)}}));
    EXPECT_TRUE(grid->EditMode());
    // Without DirectComboClose, closing the list reports no change and leaves the edit open.
    EXPECT_TRUE(changes.empty());

    grid->MouseActions()->SetDirectComboClose(true);
    // Stands for picking "B" in the list, which is not really open here.
    combo->SetItemIndex(1);
    combo->Notify(CBN_DROPDOWN);
    combo->Notify(CBN_CLOSEUP);
    EXPECT_EQ(changes, std::vector<QString>{"B"});
    EXPECT_EQ(combo->Text(), "B");
    // The editor type is edComboEdit after this commit, not the edComboList the edit was opened
    // with.
    EXPECT_EQ(grid->EditControl(), edComboEdit);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
    // The direct commit does not swallow the close event: two openings and two closings make four.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(ComboEditorTest, EachTypedChangeIsReportedForTheEditorsItemAndOnceMoreForTheDisplayedCell)
{
    grid->SetCells(2, 1, "");
    std::vector<std::pair<int, QString>> changes;
    grid->OnComboChange = [&](TObject *, int, int, int I, const QString &S) { changes.emplace_back(I, S); };
    std::vector<QString> edits;
    grid->OnEditChange = [&](TObject *, int, int, const QString &S) { edits.push_back(S); };
    openCombo(edComboEdit, 2, 1, {"Alpha"});
    type("q");
    using P = std::pair<int, QString>;
    // One typed character reaches OnComboChange twice but OnEditChange once. "q" matches no item,
    // so both reports carry the index -1.
    EXPECT_EQ(changes, (std::vector<P>{{-1, "q"}, {-1, "q"}}));
    EXPECT_EQ(edits, std::vector<QString>{"q"});
}
