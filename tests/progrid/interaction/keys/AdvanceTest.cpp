// Enter in an editor moving on to the next cell, the walk past cells that may not be edited and
// its end when it finds none, the incremental go-to search, Esc, and a special editor's end key.
#include "tests/progrid/interaction/keys/KeysFixture.h"

#include <utility>
#include <vector>

namespace {

// The grid here has five columns and six rows with column 0 and row 0 fixed, so the cells Enter
// walks through run from (1, 1) to (4, 5), column first.
class AdvanceTest : public KeysTest
{
protected:
    void SetUp() override
    {
        // The base SetUp makes the grid, so it has to run before the two settings below.
        KeysTest::SetUp();
        editing(true);
        grid->Navigation()->SetAdvanceOnEnter(true);
    }
    // Enter typed into an editor opened with F2 on the cell.
    void enterFrom(int ACol, int ARow)
    {
        // An earlier advance may have left an editor open with the focus, so the grid takes it
        // back before the F2.
        grid->SetFocus();
        grid->FocusCell(ACol, ARow);
        press(Qt::Key_F2);
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(grid->EditorMode());
        press(Qt::Key_Return);
    }
    // Column first, as in FocusCell; the OnAutoAdvance handler gets its row before its column.
    std::pair<int, int> cell() const { return {grid->Col(), grid->Row()}; }
};

} // namespace

TEST_F(AdvanceTest, EnterGoesToTheFirstEditableColumnOfTheNextRowAndEditsThere)
{
    grid->SetFocus();
    grid->FocusCell(4, 2);
    press(Qt::Key_F2);
    type("x");
    press(Qt::Key_Return);
    EXPECT_EQ(cell(), std::make_pair(1, 3));
    // Enter stores the typed text before it moves on, so the cell that was left holds it.
    EXPECT_EQ(grid->Cells(4, 2), "x");
    EXPECT_TRUE(grid->EditorMode());

    // Column 0 holds the node buttons when there are no fixed columns.
    grid->HideInplaceEdit();
    // Without fixed columns a plain return to the first column would land on 0; the expected 1
    // shows the node column is passed over.
    grid->SetFixedCols(0);
    grid->AddNode(1, 3);
    enterFrom(4, 2);
    EXPECT_EQ(cell(), std::make_pair(1, 3));
}

TEST_F(AdvanceTest, TheLastCellAppendsLoopsOrStaysInItsRow)
{
    // The first three fields are the settings and the handler's answer; rows and to are the row
    // count and the cell expected after Enter on (4, 5).
    struct Case
    {
        bool insert;
        bool canAdd;
        bool loop;
        int rows;
        std::pair<int, int> to;
    };
    // In order: a row is added and entered at (1, 6); the addition is refused, so the walk returns
    // to column 1 of row 5; with no insertion asked for, looping leads to (1, 1); with neither, it
    // is (1, 5) again.
    for (const Case &c : {Case{true, true, false, 7, {1, 6}}, Case{true, false, false, 6, {1, 5}},
                         Case{false, true, true, 6, {1, 1}}, Case{false, true, false, 6, {1, 5}}}) {
        // The flags become decimal digits, so the four cases trace as 110, 100, 11 and 10.
        SCOPED_TRACE(c.insert * 100 + c.canAdd * 10 + c.loop);
        grid->HideInplaceEdit();
        // The first case leaves seven rows, so each pass goes back to six to make row 5 the last
        // one again.
        grid->SetRowCount(6);
        grid->Navigation()->SetAdvanceInsert(c.insert);
        grid->Navigation()->SetAdvanceOnEnterLoop(c.loop);
        grid->OnCanAddRow = [&](TObject *, bool &CanAdd) { CanAdd = c.canAdd; };
        std::vector<int> added;
        grid->OnAutoAddRow = [&](TObject *, int ARow) { added.push_back(ARow); };
        enterFrom(4, 5);
        EXPECT_EQ(grid->RowCount(), c.rows);
        EXPECT_EQ(cell(), c.to);
        // The handler is given the index of the new row, which is 6 because the count was 6
        // before.
        EXPECT_EQ(added, c.rows == 7 ? std::vector<int>{6} : std::vector<int>{});
    }
}

TEST_F(AdvanceTest, AReadOnlyCellIsSkippedAndTheHandlerSeesWhereTheAdvanceStarted)
{
    grid->SetReadOnly(3, 2, true);
    std::vector<int> seen;
    grid->OnAutoAdvance = [&](TObject *, int FromRow, int FromCol, int &NewRow, int &NewCol, bool &) {
        // The handler's row comes before its column; they are stored the other way round, as
        // cell() gives them.
        seen = {FromCol, FromRow, NewCol, NewRow};
    };
    enterFrom(2, 2);
    EXPECT_EQ(cell(), std::make_pair(4, 2));
    // NewCol is already 4 when the handler runs, so the read-only column 3 was skipped before the
    // call.
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 4, 2}));

    // The handler may redirect the move or cancel it.
    grid->OnAutoAdvance = [](TObject *, int, int, int &NewRow, int &NewCol, bool &) {
        // The new position is passed by reference, and the advance uses what the handler leaves
        // there.
        NewRow = 4;
        NewCol = 2;
    };
    enterFrom(1, 1);
    EXPECT_EQ(cell(), std::make_pair(2, 4));
    grid->OnAutoAdvance = [](TObject *, int, int, int &, int &, bool &Allow) { Allow = false; };
    enterFrom(1, 1);
    // A refused advance leaves the current cell at its start, where an allowed one would have gone
    // to (2, 1).
    EXPECT_EQ(cell(), std::make_pair(1, 1));
}

TEST_F(AdvanceTest, AWalkThatFindsNoEditableCellEndsWhereItStarted)
{
    // Counted over all four AdvanceCell calls below; a walk that finds no cell must not report an
    // advance.
    int advances = 0;
    grid->OnAutoAdvance = [&](TObject *, int, int, int &, int &, bool &) { ++advances; };
    grid->Navigation()->SetAdvanceInsert(false);
    grid->Navigation()->SetAdvanceOnEnterLoop(false);

    // A read-only last row: the walk goes round it and back to the start.
    for (int c = 1; c < 5; ++c)
        grid->SetReadOnly(c, 5, true);
    grid->FocusCell(3, 5);
    // The fifth argument is the direction, as the loop below shows by passing forward there.
    grid->AdvanceCell(3, 5, false, false, true, false, false);
    EXPECT_EQ(cell(), std::make_pair(3, 5));

    // No cell at all may be edited, in either direction.
    grid->OnCanEditCell = [](TObject *, int, int, bool &CanEdit) { CanEdit = false; };
    // With looping on, the walk may leave its row and pass through the whole grid, so coming back
    // to the start is what has to end it.
    grid->Navigation()->SetAdvanceOnEnterLoop(true);
    grid->FocusCell(2, 2);
    for (bool forward : {true, false}) {
        grid->AdvanceCell(2, 2, true, false, forward, true, false);
        EXPECT_EQ(cell(), std::make_pair(2, 2));
    }
    // The same end is needed when the walk goes down the columns.
    grid->Navigation()->SetAdvanceDirection(adTopBottom);
    grid->AdvanceCell(2, 2, false, false, true, false, false);
    EXPECT_EQ(cell(), std::make_pair(2, 2));
    EXPECT_EQ(advances, 0);
}

TEST_F(AdvanceTest, TopToBottomGoesDownThenToTheNextColumnAndMayAddOne)
{
    grid->Navigation()->SetAdvanceDirection(adTopBottom);
    enterFrom(2, 2);
    EXPECT_EQ(cell(), std::make_pair(2, 3));
    enterFrom(2, 5);
    // Row 5 is the last, so the walk goes on at the top of column 3.
    EXPECT_EQ(cell(), std::make_pair(3, 1));

    grid->Navigation()->SetAdvanceInsert(true);
    std::vector<int> cols;
    grid->OnAutoInsertCol = [&](TObject *, int ACol) { cols.push_back(ACol); };
    // From the last row of the last column the insertion adds a column, not a row: index 5,
    // entered at row 1.
    enterFrom(4, 5);
    EXPECT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(cols, std::vector<int>{5});
    EXPECT_EQ(cell(), std::make_pair(5, 1));
}

TEST_F(AdvanceTest, TypedLettersGoToTheFirstRowOfTheSortColumnStartingWithThem)
{
    // With editing off, typed letters go to the search instead of opening an editor.
    editing(false);
    grid->Navigation()->SetAutoGotoWhenSorted(true);
    grid->Navigation()->SetAutoGotoIncremental(true);
    const QStringList texts{"zeta", "alpha", "ABle", "abc", "beta"};
    for (int r = 0; r < texts.size(); ++r)
        grid->SetCells(1, r + 1, texts[r]);
    // The current cell is in column 2 while the texts are in column 1, so the search does not
    // depend on the current column.
    grid->FocusCell(2, 5);
    type("a");
    // The search starts from the top: "alpha" in row 2 is the first text with an "a", though the
    // current row was 5.
    EXPECT_EQ(grid->Row(), 2);
    type("b");
    // Case is ignored, so "ABle" in row 3 comes before "abc" in row 4.
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->SearchInc(), "ab");
    press(Qt::Key_Backspace);
    EXPECT_EQ(grid->SearchInc(), "a");
    type("q");
    // No text starts with "aq", so the search text is emptied, and the row stays the one found for
    // "a".
    EXPECT_EQ(grid->SearchInc(), "");
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(AdvanceTest, EscWhileEditingPutsBackTheTextOfBeforeTheEdit)
{
    grid->Navigation()->SetAdvanceOnEnter(false);
    grid->SetCells(2, 2, "old");
    grid->FocusCell(2, 2);
    press(Qt::Key_F2);
    type("xyz");
    // The typed text is in the cell while the editor is still open, so Esc has to write the old
    // text back and not just close the editor.
    ASSERT_EQ(grid->Cells(2, 2), "xyz");
    int presses = 0;
    // 27 is the character code of Esc; the comparison adds 1 for it and 0 for other characters.
    grid->OnKeyPress = [&](TObject *, QChar &Key) { presses += Key.unicode() == 27; };
    // The grid's own window gets the key.
    sendKey(grid->ClientWidget(), Qt::Key_Escape);
    EXPECT_EQ(grid->Cells(2, 2), "old");
    EXPECT_EQ(presses, 1);
}

TEST_F(AdvanceTest, ASpecialEditorsEndKeyIsReplayedOnTheGrid)
{
    grid->Navigation()->SetAppendOnArrowDown(true);
    grid->FocusCell(2, 5);
    grid->ShowInplaceEdit();
    ASSERT_TRUE(grid->EditMode());
    // Down ends the edit and then acts as if pressed on the grid: on row 5, the last, it appends
    // row 6 and goes there.
    grid->DoneInplaceEdit(VK_DOWN, TShiftState());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(cell(), std::make_pair(2, 6));

    grid->FocusCell(2, 2);
    grid->ShowInplaceEdit();
    grid->DoneInplaceEdit(VK_RETURN, TShiftState());
    // Enter replayed on the grid advances by one column, since the fixture turned that on.
    EXPECT_EQ(cell(), std::make_pair(3, 2));
}
