// The wheel over the grid: moving the current row, scrolling the view, zooming, and the hooks.
#include "WheelFixture.h"

TEST_F(WheelTest, ANotchTowardsTheUserMovesByTheLinesPerNotchAndTheBaseStepOrByTheIncrementAlone)
{
    grid->SetFixedFooters(2);
    // Rows count from 0 and the footers are the last ones: with 40 rows and 2 footers this is 40 -
    // 2 - 1 = 37.
    const int lastNormal = grid->RowCount() - grid->FixedFooters() - 1;
    struct Case
    {
        // With increment 0, row 1 goes to 1 + 3 + 1 = 5; with increment 3 it goes to 1 + 3 = 4.
        // From row 36 both would pass the last normal row and stop at 37.
        int increment, from, to;
    };
    // Without an increment the grid's own step moves three rows and the base step one more;
    // neither goes into the footer rows.
    for (const Case c : {Case{0, 1, 5}, Case{0, lastNormal - 1, lastNormal}, Case{3, 1, 4},
                         Case{3, lastNormal - 1, lastNormal}}) {
        SCOPED_TRACE(testing::Message() << c.increment << " from " << c.from);
        grid->MouseActions()->SetWheelIncrement(c.increment);
        grid->FocusCell(2, c.from);
        wheel(-1);
        EXPECT_EQ(grid->Row(), c.to);
        EXPECT_EQ(grid->Col(), 2);
    }
    // Away from the user the same way back.
    grid->MouseActions()->SetWheelIncrement(0);
    // Row 10 leaves space for the whole turn: 10 - 3 - 1 = 6.
    grid->FocusCell(2, 10);
    wheel(1);
    EXPECT_EQ(grid->Row(), 6);
}

TEST_F(WheelTest, TheHookSeesTheRowChangeAimedAtAndTheDisjunctSelectionFiresTheWheelEvent)
{
    grid->MouseActions()->SetDisjunctRowSelect(true);
    std::vector<std::pair<char, TPoint>> events;
    grid->OnMouseWheelDown = [&](TObject *, TShiftState, TPoint p, bool &) { events.push_back({'d', p}); };
    grid->OnMouseWheelUp = [&](TObject *, TShiftState, TPoint p, bool &) { events.push_back({'u', p}); };
    grid->FocusCell(1, 5);
    // Row 7 is selected apart from the current row 5, so that the turn has a selection to clear.
    grid->SetRowSelect(7, true);
    wheel(-1);
    // The grid's step handled the turn: no base step follows.
    EXPECT_EQ(grid->Row(), 8);
    EXPECT_FALSE(grid->RowSelect(7));
    // The hook receives the signed row change, 3 towards the user and -3 away, and not the row
    // arrived at.
    ASSERT_EQ(grid->Scrolled, std::vector<int>{3});
    wheel(1);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Scrolled.back(), -3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, 'd');
    EXPECT_EQ(events[1].first, 'u');
    // The handlers get screen coordinates, so the client point that wheel() uses is mapped before
    // comparing.
    const QPoint screen = grid->ClientWidget()->mapToGlobal(QPoint(100, 100));
    EXPECT_EQ(events[0].second, TPoint(screen.x(), screen.y()));
}

TEST_F(WheelTest, ScrollingMovesTheViewButNeverIntoTheFixedRows)
{
    grid->MouseActions()->SetWheelAction(waScroll);
    grid->FocusCell(2, 3);
    // A full turn up from 3 would reach row 0, which is fixed, so the view stops at 1 and the
    // second turn changes nothing. The turn down then gives 1 + 3 = 4.
    grid->SetTopRow(3);
    wheel(1);
    EXPECT_EQ(grid->TopRow(), 1);
    wheel(1);
    EXPECT_EQ(grid->TopRow(), 1);
    wheel(-1);
    EXPECT_EQ(grid->TopRow(), 4);
    // The current cell stays where it was.
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(WheelTest, WithoutTheWheelOnlyTheEventsFire)
{
    grid->SetEnableWheel(false);
    int downs = 0;
    grid->OnMouseWheelDown = [&](TObject *, TShiftState, TPoint, bool &) { ++downs; };
    grid->FocusCell(2, 3);
    wheel(-1);
    EXPECT_EQ(grid->Row(), 3);
    // The event still arrives once although the row has not moved, so a handler can act on the
    // wheel while the grid itself does not.
    EXPECT_EQ(downs, 1);
}

TEST_F(WheelTest, CtrlWheelZoomsByTheLinesPerNotchAndSizesTheCellsWithPadding)
{
    // The long header makes column 1 need more than its present width, so sizing the cells is
    // bound to widen it.
    grid->SetCells(1, 0, "a rather long header text");
    grid->FocusCell(1, 3);
    const int before = grid->ColWidths(1);
    wheel(-1, Qt::ControlModifier);
    // A turn towards the user raises the zoom, by the three lines of one notch.
    EXPECT_EQ(grid->ZoomFactor(), 3);
    const int zoomed = grid->ColWidths(1);
    EXPECT_GT(zoomed, before);
    // The same sizing by hand gives the same widths and heights.
    TWheelGrid twin(&form);
    twin.SetParent(&form);
    twin.SetColCount(grid->ColCount());
    twin.SetRowCount(grid->RowCount());
    twin.SetCells(1, 0, "a rather long header text");
    // Text and zoom are set before the sizing because the measured widths depend on both.
    twin.SetZoomFactor(3);
    twin.AutoSizeCells(true, 4, 4);
    EXPECT_EQ(zoomed, twin.ColWidths(1));
    EXPECT_EQ(grid->RowHeights(0), twin.RowHeights(0));
    wheel(1, Qt::ControlModifier);
    EXPECT_EQ(grid->ZoomFactor(), 0);
    // Zooming back sizes the cells again, so the column does not keep its zoomed width.
    EXPECT_LT(grid->ColWidths(1), zoomed);
}

TEST_F(WheelTest, AGridOfOnlyAFixedRowThatStaysSwallowsTheTurn)
{
    grid->SetFixedRowAlways(true);
    // The one remaining row is the fixed one, which leaves no row for the wheel to move to.
    grid->SetRowCount(1);
    int downs = 0;
    grid->OnMouseWheelDown = [&](TObject *, TShiftState, TPoint, bool &) { ++downs; };
    wheel(-1);
    EXPECT_EQ(downs, 0);
    EXPECT_TRUE(grid->Scrolled.empty());
}

TEST_F(WheelTest, ScrollingClosesASpecialEditorButKeepsTheTextEditorOpen)
{
    grid->SetOptions(grid->Options() + goEditing);
    // The handler holds this variable by reference, so each round of the loop changes the editor
    // the grid is given.
    TEditorType type = edNormal;
    grid->OnGetEditorType = [&](TObject *, int, int, TEditorType &e) { e = type; };
    for (const TEditorType t : {edNormal, edComboList}) {
        SCOPED_TRACE(int(t));
        type = t;
        // The previous round left the view at row 2. Without going back to 1, the later
        // SetTopRow(2) would scroll nothing.
        grid->SetTopRow(1);
        grid->FocusCell(2, 3);
        sendKey(keys(), Qt::Key_F2);
        ASSERT_TRUE(grid->EditMode());
        // Row 3 is still below the new top row, so it is the scrolling itself that closes the
        // editor, not the cell leaving the view.
        grid->SetTopRow(2);
        EXPECT_EQ(grid->EditMode(), t == edNormal);
        if (grid->EditMode())
            grid->HideInplaceEdit();
    }
}

namespace {

// Counts the commands that reach it.
class TCommandSink : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    std::vector<WPARAM> Commands;
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_COMMAND)
            Commands.push_back(Message.WParam);
        // The command is recorded first and then passed on, so the base class still handles every
        // message.
        TCustomControl::WndProc(Message);
    }
};

} // namespace

TEST_F(WheelTest, ACommandFromAChildGoesBackToThatChild)
{
    auto *child = new TCommandSink(grid);
    child->SetParent(grid);
    // The last argument carries the sender's handle, by which the grid finds the child; the
    // command word must reach it unchanged.
    grid->Perform(WM_COMMAND, MakeWParam(4, 9), LPARAM(child->Handle()));
    EXPECT_EQ(child->Commands, std::vector<WPARAM>{MakeWParam(4, 9)});
    // The grid's own commands stay with it.
    grid->Perform(WM_COMMAND, MakeWParam(4, 9), LPARAM(grid->Handle()));
    // The count stays at one: a command bearing the grid's own handle is not handed to the child.
    EXPECT_EQ(child->Commands.size(), 1u);
}

TEST_F(WheelTest, ASynchronisedGridFollowsTheScrolledView)
{
    TWheelGrid *other = new TWheelGrid(&form);
    other->SetParent(&form);
    other->SetBounds(0, 310, 400, 200);
    other->SetRowCount(40);
    other->SetColCount(30);
    // Both grids get 30 columns so that either can scroll sideways to columns 5 and 6.
    grid->SetColCount(30);
    grid->SyncGrid()->SetGrid(other);
    grid->SyncGrid()->SetScrollVertical(true);
    grid->MouseActions()->SetWheelAction(waScroll);
    wheel(-1);
    EXPECT_EQ(grid->TopRow(), 4);
    EXPECT_EQ(other->TopRow(), 4);
    // Only the directions asked for follow.
    grid->SetLeftCol(5);
    EXPECT_EQ(other->LeftCol(), 1);
    grid->SyncGrid()->SetScrollHorizontal(true);
    // A further scroll is made after the direction is switched on. The other grid goes from 1
    // straight to 6, so it takes over the position and not the step.
    grid->SetLeftCol(6);
    EXPECT_EQ(other->LeftCol(), 6);
}
// The text editor whose cell is scrolled out of view stays open, and the grid says so; when the
// cell comes back the typing goes on in the editor and Enter writes it.
TEST_F(WheelTest, ScrollingTheEditedCellOutOfViewKeepsTheEditOpen)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->MouseActions()->SetWheelAction(waScroll);
    grid->FocusCell(2, 3);
    sendKey(keys(), Qt::Key_F2);
    typeText(keys(), "ab");
    ASSERT_TRUE(grid->EditMode());
    // Three turns of three rows move the top row from 1 to 10, well past the edited row 3.
    for (int i = 0; i < 3; ++i)
        wheel(-1);
    settle();
    ASSERT_GT(grid->TopRow(), 3) << "the edited row is out of view";
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_TRUE(grid->EditMode()) << "the grid agrees that the edit is open";
    for (int i = 0; i < 3; ++i)
        wheel(1);
    settle();
    ASSERT_EQ(grid->TopRow(), 1);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(QApplication::focusWidget(), grid->InplaceEditor()->Widget()) << "the editor has the keys again";
    // This key must continue the open text. A restarted edit would leave "c" in the cell instead
    // of "abc".
    typeText(keys(), "c");
    sendKey(keys(), Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->Cells(2, 3), QString("abc"));
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(WheelTest, TypingWhileTheEditedCellIsOutOfViewBringsItBackAndTypes)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->MouseActions()->SetWheelAction(waScroll);
    grid->FocusCell(2, 3);
    sendKey(keys(), Qt::Key_F2);
    typeText(keys(), "ab");
    for (int i = 0; i < 3; ++i)
        wheel(-1);
    settle();
    ASSERT_GT(grid->TopRow(), 3) << "the edited row is out of view";
    // The first key typed while the cell is hidden has two effects: it brings the view back and it
    // is added to the text.
    typeText(keys(), "c");
    settle();
    EXPECT_LE(grid->TopRow(), 3) << "the view is back on the edited cell";
    EXPECT_TRUE(grid->InplaceEditor()->Visible());
    EXPECT_EQ(QApplication::focusWidget(), grid->InplaceEditor()->Widget());
    typeText(keys(), "d");
    sendKey(keys(), Qt::Key_Return);
    settle();
    // The full "abcd" shows that the key typed out of view was neither lost nor allowed to replace
    // the earlier text.
    EXPECT_EQ(grid->Cells(2, 3), QString("abcd"));
}
