// The release of the left button, the double-click and the right button on a shown grid, sent
// as a user's mouse events.
#include "framework/controls/Menus.h"
#include "framework/os/Clipbrd.h"
#include "grid/core/base/ProGridSortFilter.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <map>

namespace {

// Sends full clicks, drags, double-clicks and right clicks to a shown grid and checks what is
// settled once the button goes up: sort order, column widths, pasted blocks, filter lists and
// disjunct selections. TReleaseGrid opens up the two filter lists, and MouseReleaseTest adds
// helpers that fill and read a column below the fixed rows. Most tests switch on a feature, fill
// cells, click and then compare cells with the events that were logged. Drags are sent as separate
// press, move and release events, because the grid acts on the steps in between.
class TReleaseGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::FilterDropList;
    using TProStringGrid::FilterCheckList;
};

class MouseReleaseTest : public ShownGridTest<TReleaseGrid>
{
protected:
    // Six rows with one of them fixed leave rows 1 to 5, so five values fill a column completely.
    void SetUp() override
    {
        MakeGrid(600, 400, 6, 6);
        ShowAndFocus();
    }
    QWidget *client() const { return grid->ClientWidget(); }
    TRect rectOf(int ACol, int ARow) const { return grid->TCustomGrid::CellRect(ACol, ARow); }
    void clickAt(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouseClick(client(), p, Qt::LeftButton, m);
        settle();
    }
    // Writes downwards from the first normal row. Rows beyond the last value keep what they held,
    // and the list must not be longer than the normal rows.
    void fillColumn(int ACol, const QStringList &Values)
    {
        for (int i = 0; i < Values.size(); ++i)
            grid->SetCells(ACol, grid->FixedRows() + i, Values[i]);
    }
    // Returns all the normal rows, also the empty ones, so tests that fill only three compare just
    // the first three entries.
    QStringList column(int ACol) const
    {
        QStringList out;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
            out << grid->Cells(ACol, r);
        return out;
    }
};

TEST_F(MouseReleaseTest, HeaderClicksSortUpDownThenUndo)
{
    grid->SortSettings()->SetShow(true);
    grid->SortSettings()->SetUndoSort(true);
    fillColumn(2, {"c", "a", "e", "b", "d"});
    // Each digit belongs to the letter beside it, a with 1 up to e with 5. Column 3 therefore
    // comes out in order only if whole rows move with column 2.
    fillColumn(3, {"3", "1", "5", "2", "4"});
    // -2 is neither a column nor the -1 that an undone sort reports, so an event that never came
    // cannot pass for one.
    int sorts = 0, lastSortCol = -2;
    grid->OnClickSort = [&](TObject *, int ACol) {
        ++sorts;
        lastSortCol = ACol;
    };
    clickAt(centreOf(2, 0));
    EXPECT_EQ(column(2), QStringList({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(column(3), QStringList({"1", "2", "3", "4", "5"})) << "rows move whole";
    EXPECT_EQ(grid->SortSettings()->Column(), 2);
    clickAt(centreOf(2, 0));
    EXPECT_EQ(column(2), QStringList({"e", "d", "c", "b", "a"}));
    EXPECT_EQ(grid->SortSettings()->Direction(), sdDescending);
    // The third click on the same header brings back the order in which the rows were filled and
    // leaves no sort column. OnClickSort fires for it too, with -1.
    clickAt(centreOf(2, 0));
    EXPECT_EQ(column(2), QStringList({"c", "a", "e", "b", "d"}));
    EXPECT_EQ(grid->SortSettings()->Column(), -1);
    EXPECT_EQ(sorts, 3);
    EXPECT_EQ(lastSortCol, -1);
}

TEST_F(MouseReleaseTest, HeaderClickDoesNotSortWhenRefusedOrTooFewRows)
{
    grid->SortSettings()->SetShow(true);
    fillColumn(2, {"c", "a", "b"});
    grid->OnCanSort = [](TObject *, int ACol, bool &DoSort) { DoSort = ACol != 2; };
    clickAt(centreOf(2, 0));
    EXPECT_EQ(column(2).mid(0, 3), QStringList({"c", "a", "b"})) << "refused by OnCanSort";

    grid->OnCanSort = nullptr;
    // With the handler gone, only the row count can stop the sort: two rows, one of them fixed.
    grid->SetRowCount(2);
    grid->SetCells(2, 1, QStringLiteral("z"));
    clickAt(centreOf(2, 0));
    EXPECT_EQ(grid->SortSettings()->Column(), -1) << "one fixed and one normal row never sort";
}

TEST_F(MouseReleaseTest, IndexKeyAddsSecondSortKeyAndPlainClickResets)
{
    TSortSettings *ss = grid->SortSettings();
    ss->SetShow(true);
    ss->SetIndexShow(true);
    // Shift held during a header click adds that column as a further key instead of starting a new
    // sort.
    ss->SetIndexSortKey(ikShift);
    // The rows are b2, a9, b1, a3 and c0. Sorted by column 1 and then by column 2 they become a3,
    // a9, b1, b2, c0, which are the two lists expected after the Shift click.
    fillColumn(1, {"b", "a", "b", "a", "c"});
    fillColumn(2, {"2", "9", "1", "3", "0"});
    clickAt(centreOf(1, 0));
    ASSERT_EQ(grid->SortIndexes()->Count(), 1);
    clickAt(centreOf(2, 0), Qt::ShiftModifier);
    ASSERT_EQ(grid->SortIndexes()->Count(), 2);
    EXPECT_EQ(grid->SortIndexes()->GetSortColumns(1), 2);
    // The added key does not take over: the main sort column is still the one clicked first.
    EXPECT_EQ(ss->Column(), 1);
    EXPECT_EQ(column(1), QStringList({"a", "a", "b", "b", "c"}));
    EXPECT_EQ(column(2), QStringList({"3", "9", "1", "2", "0"}));

    // Without Shift the click drops both keys and starts again with column 2 alone.
    clickAt(centreOf(2, 0));
    ASSERT_EQ(grid->SortIndexes()->Count(), 1);
    EXPECT_EQ(grid->SortIndexes()->GetSortColumns(0), 2);
    EXPECT_EQ(ss->Column(), 2);
    EXPECT_EQ(column(2), QStringList({"0", "1", "2", "3", "9"}));
}

TEST_F(MouseReleaseTest, DoubleClickOnHeaderBorderSizesColumnWithoutSorting)
{
    grid->SortSettings()->SetShow(true);
    TGridOptions o = grid->Options();
    o.Include(goColSizing);
    grid->SetOptions(o);
    grid->MouseActions()->SetAutoSizeColOnDblClick(true);
    fillColumn(2, {"b", "a very long text that needs a wide column", "a"});
    const int before = grid->ColWidths(2);
    int ended = -1;
    grid->OnEndColumnSize = [&](TObject *, int ACol) { ended = ACol; };
    const TRect r = rectOf(2, 0);
    // One pixel inside the right edge of the header cell, near enough for the border to take the
    // click instead of the header.
    const QPoint border(r.Right - 1, (r.Top + r.Bottom) / 2);
    mousePress(client(), border);
    mouseRelease(client(), border);
    // A user's double-click arrives as press, release, double-click, release, with the
    // double-click event in place of a second press. Sorting is switched on, so either release
    // would reorder the rows if it were taken for a header click.
    mouseEvent(client(), QEvent::MouseButtonDblClick, border, Qt::LeftButton, Qt::LeftButton);
    mouseRelease(client(), border);
    settle();
    // The margin of 40 pixels asks for a real fit to the long text, without tying the test to the
    // width of a font.
    EXPECT_GT(grid->ColWidths(2), before + 40);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(column(2).mid(0, 3), QStringList({"b", "a very long text that needs a wide column", "a"}));
    EXPECT_EQ(grid->SortSettings()->Column(), -1);
}

TEST_F(MouseReleaseTest, CellButtonFiresOnlyWhenReleasedOnIt)
{
    TGridOptions o = grid->Options();
    o.Include(goEditing);
    grid->SetOptions(o);
    grid->AddButton(2, 3, 30, 16, QStringLiteral("go"), haRight, vaCenter);
    int clicks = 0;
    grid->OnButtonClick = [&](TObject *, int ACol, int ARow) {
        ++clicks;
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 3);
    };
    const TRect b = grid->GetCellButtonRect(2, 3);
    const QPoint on((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    clickAt(on);
    EXPECT_EQ(clicks, 1);
    // The press is on the button but the release is over another cell, so the count must stay at
    // the one full click made before.
    mousePress(client(), on);
    mouseRelease(client(), centreOf(4, 4));
    settle();
    EXPECT_EQ(clicks, 1) << "released beside the button";
}

TEST_F(MouseReleaseTest, ResizeHandleDragPastesPressedBlockNotClipboard)
{
    grid->SetSelectionResizer(true);
    grid->SetSelectionRectangle(true);
    grid->Navigation()->SetAllowSmartClipboard(true);
    TGridOptions o = grid->Options();
    o.Include(goEditing);
    o.Include(goRangeSelect);
    grid->SetOptions(o);
    grid->SetCells(1, 1, QStringLiteral("x"));
    grid->SetSelection(GridRect(1, 1, 1, 1));
    Clipboard()->SetAsText(QStringLiteral("the user's text"));
    std::vector<std::pair<TGridRect, TGridRect>> events;
    // Both events write to the same log, which is checked below for two entries that carry the
    // same old and new block.
    grid->OnSelectionResize = [&](TObject *, const TGridRect &A, const TGridRect &B) { events.push_back({A, B}); };
    grid->OnSelectionResized = [&](TObject *, const TGridRect &A, const TGridRect &B) { events.push_back({A, B}); };
    const TRect h = rectOf(1, 1);
    mousePress(client(), QPoint(h.Right - 2, h.Bottom - 2));
    // The moves carry the left button as held, so that the grid takes them as a drag of the
    // handle.
    mouseMove(client(), centreOf(2, 2), Qt::LeftButton);
    mouseMove(client(), centreOf(3, 3), Qt::LeftButton);
    mouseRelease(client(), centreOf(3, 3));
    settle();
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 3, 3));
    // The pressed block is the single cell "x", and it is repeated over all nine cells of the new
    // block. The clipboard text appears in none of them.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(grid->Cells(c, r), QStringLiteral("x")) << c << "," << r;
    EXPECT_EQ(grid->Cells(4, 4), QString());
    ASSERT_EQ(events.size(), 2u);
    for (const auto &e : events) {
        EXPECT_EQ(e.first, GridRect(1, 1, 1, 1));
        EXPECT_EQ(e.second, GridRect(1, 1, 3, 3));
    }
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("the user's text"));
}

TEST_F(MouseReleaseTest, FilterButtonOpensListOfDistinctValuesAndClickElsewhereCloses)
{
    grid->SetFilterDropDownAuto(true);
    grid->SetFilterDropDownRow(0);
    fillColumn(2, {"pine", "oak", "pine", "ash"});
    const TRect r = rectOf(2, 0);
    // The filter button is a square of 16 pixels in the top right corner of the header, so 8
    // pixels in from both edges is its middle. The list opens right below it, at Top plus 16 and
    // Right minus 16.
    clickAt(QPoint(r.Right - 8, r.Top + 8));
    TDropList *list = grid->FilterDropList();
    ASSERT_TRUE(list->Visible());
    EXPECT_EQ(list->Top(), r.Top + 16);
    EXPECT_EQ(list->Left(), r.Right - 16);
    QStringList shown;
    for (int i = 0; i < list->Items()->Count(); ++i)
        shown << list->Items()->Strings(i);
    // Checked one by one instead of as a whole list, so the test does not depend on other entries
    // or on the order.
    EXPECT_TRUE(shown.contains(QStringLiteral("pine")));
    EXPECT_TRUE(shown.contains(QStringLiteral("oak")));
    EXPECT_TRUE(shown.contains(QStringLiteral("ash")));
    // "pine" stands in two rows but must be offered once.
    EXPECT_EQ(shown.count(QStringLiteral("pine")), 1);
    clickAt(centreOf(4, 3));
    EXPECT_FALSE(list->Visible());
}

TEST_F(MouseReleaseTest, RightClickOnSelectedRowKeepsRowsOnlyWithPopupMenu)
{
    struct Case {
        bool Popup;
        int Row;
        std::vector<int> Selected;
    };
    // Rows 2, 3 and 4 are selected before each click. With a menu, a right click on row 3 keeps
    // all of them, so the menu can act on the whole set, while row 1 lies outside and replaces
    // them. Without a menu even a selected row is reduced to itself.
    const Case cases[] = {
        {true, 3, {2, 3, 4}},
        {true, 1, {1}},
        {false, 3, {3}},
    };
    TPopupMenu menu(&form);
    for (const Case &c : cases) {
        grid->MouseActions()->SetDisjunctRowSelect(true);
        grid->MouseActions()->SetSelectOnRightClick(true);
        grid->SetPopupMenu(c.Popup ? &menu : nullptr);
        // Each case starts from the same three rows, whatever the click before left selected.
        grid->ClearRowSelect();
        for (int r : {2, 3, 4})
            grid->SetRowSelect(r, true);
        int rcRow = -1, rcCol = -1;
        grid->OnRightClickCell = [&](TObject *, int ARow, int ACol) {
            rcRow = ARow;
            rcCol = ACol;
        };
        mousePress(client(), centreOf(2, c.Row), Qt::RightButton);
        mouseRelease(client(), centreOf(2, c.Row), Qt::RightButton);
        settle();
        std::vector<int> got;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->RowSelect(r))
                got.push_back(r);
        EXPECT_EQ(got, c.Selected) << "popup " << c.Popup << " row " << c.Row;
        EXPECT_EQ(rcRow, c.Row);
        EXPECT_EQ(rcCol, 2);
    }
    // The menu is a local that goes away at the end of this test, before the fixture's grid does,
    // so the grid must let go of it here.
    grid->SetPopupMenu(nullptr);
}

TEST_F(MouseReleaseTest, FixedColumnBorderDragTakesWidthFromUpdateEvent)
{
    struct Case {
        int Offered;
        int Expected;
    };
    grid->MouseActions()->SetSizeFixedCol(true);
    // The release at x 100 gives a width of 100, as the fixed column starts at the left edge. An
    // offer of -1 leaves that width alone; an offer of 80 replaces it through the event's
    // reference parameter.
    for (const Case c : {Case{-1, 100}, Case{80, 80}}) {
        // Sets the starting width again, since the first case leaves the column at 100.
        grid->SetColWidths(0, 40);
        std::vector<int> log;
        grid->OnEndColumnSize = [&](TObject *, int ACol) { log.push_back(ACol); };
        grid->OnUpdateColumnSize = [&](TObject *, int ACol, int &AWidth) {
            EXPECT_EQ(AWidth, 100);
            if (c.Offered >= 0)
                AWidth = c.Offered;
        };
        // The pointer resting on the fixed column's border arms the sizing.
        const int y = centreOf(0, 3).y();
        mouseMove(client(), QPoint(grid->ColWidths(0) + 1, y));
        mousePress(client(), QPoint(grid->ColWidths(0) + 1, y));
        mouseRelease(client(), QPoint(100, y));
        settle();
        EXPECT_EQ(grid->ColWidths(0), c.Expected);
        EXPECT_EQ(log, std::vector<int>{0});
    }
}

TEST_F(MouseReleaseTest, DisjunctCellsFollowCtrlClicks)
{
    grid->MouseActions()->SetDisjunctCellSelect(true);
    clickAt(centreOf(1, 1));
    clickAt(centreOf(3, 3), Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedCells(1, 1));
    EXPECT_TRUE(grid->SelectedCells(3, 3));
    // The cell between the two clicked ones stays out, so Ctrl adds a single cell and does not
    // stretch a range.
    EXPECT_FALSE(grid->SelectedCells(2, 2));
    clickAt(centreOf(3, 3), Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedCells(1, 1));
    EXPECT_FALSE(grid->SelectedCells(3, 3)) << "a second Ctrl-click removes the cell";
    clickAt(centreOf(4, 2));
    EXPECT_FALSE(grid->SelectedCells(1, 1)) << "a plain click starts over";
    EXPECT_TRUE(grid->SelectedCells(4, 2));
}

TEST_F(MouseReleaseTest, DisjunctCellsFarDownAreTheirOwnCells)
{
    grid->SetRowCount(70000);
    grid->MouseActions()->SetDisjunctCellSelect(true);
    // Brings the rows into view, since only a visible cell can be clicked. The scroll has to
    // settle before centreOf is asked for a point.
    grid->SetTopRow(65539);
    settle();
    clickAt(centreOf(2, 65541));
    clickAt(centreOf(3, 65542), Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedCells(2, 65541));
    EXPECT_TRUE(grid->SelectedCells(3, 65542));
    // The clicked rows lie past 65536: 65541 is 5 more and 65542 is 6 more. If a row were kept in
    // 16 bits, the cells in rows 5 and 6 would show as selected instead.
    EXPECT_FALSE(grid->SelectedCells(2, 5));
    EXPECT_FALSE(grid->SelectedCells(3, 6));
    EXPECT_EQ(grid->SelectedCellsCount(), 2);
    // Selected cells are kept in the order they were clicked, so index 0 is the first one.
    EXPECT_EQ(grid->GetSelectedCell(0), (TGridCoord{2, 65541}));
    clickAt(centreOf(2, 65541), Qt::ControlModifier);
    EXPECT_FALSE(grid->SelectedCells(2, 65541)) << "a second Ctrl-click removes the cell";
    EXPECT_EQ(grid->SelectedCellsCount(), 1);
}

TEST_F(MouseReleaseTest, DoubleClickWithEditOnDoubleClickOnlyOpensTheEditor)
{
    grid->MouseActions()->SetEditOnDblClickOnly(true);
    int row = -1, col = -1;
    grid->OnDblClickCell = [&](TObject *, int ARow, int ACol) {
        row = ARow;
        col = ACol;
    };
    const QPoint p = centreOf(2, 3);
    clickAt(p);
    // The single click only selects the cell; with this option the editor waits for the
    // double-click that follows.
    EXPECT_FALSE(grid->EditorMode());
    mouseEvent(client(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    mouseRelease(client(), p);
    settle();
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 2);
}

TEST_F(MouseReleaseTest, CheckBoxReleaseReportsTheNewState)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->AddCheckBox(2, 3, false, false);
    std::vector<std::pair<int, bool>> log;
    grid->OnCheckBoxMouseUp = [&](TObject *, int ACol, int ARow, bool State) {
        EXPECT_EQ(ACol, 2);
        log.push_back({ARow, State});
    };
    const TRect r = rectOf(2, 3);
    QPoint box;
    // Both loops stop as soon as a point is found. A null QPoint can mean "not found" because 0,0
    // lies in the corner cell and can never be a point of cell 2,3.
    for (int y = r.Top; y < r.Bottom && box.isNull(); ++y)
        for (int x = r.Left; x < r.Right && box.isNull(); ++x)
            if (grid->IsInCheckBox(2, 3, x, y))
                box = QPoint(x, y);
    ASSERT_FALSE(box.isNull());
    clickAt(box);
    clickAt(box);
    // The event carries the state after the click: the box starts unchecked, so the first click
    // reports true and the second false.
    EXPECT_EQ(log, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
}

TEST_F(MouseReleaseTest, FilterCheckListTicksTheColumnsConditions)
{
    grid->SetFilterDropDownAuto(true);
    grid->SetFilterDropDownRow(0);
    grid->SetFilterDropDownCheck(true);
    grid->FilterDropDown()->SetAutoSize(true);
    fillColumn(2, {"red oak", "ash", "pine"});
    TFilterData *f = grid->Filter()->Add();
    f->SetColumn(2);
    // The inner quotes are part of the condition, because its text contains a blank. The list must
    // match it with the plain cell text when it sets the ticks.
    f->SetCondition(QStringLiteral("\"red oak\""));
    TFilterData *g = grid->Filter()->Add();
    g->SetColumn(3);
    // This condition names a value that also occurs in column 2 but belongs to column 3, so it
    // must not tick "ash" in the list of column 2.
    g->SetCondition(QStringLiteral("ash"));
    const TRect r = rectOf(2, 0);
    clickAt(QPoint(r.Right - 8, r.Top + 8));
    TDropCheckList *list = grid->FilterCheckList();
    ASSERT_TRUE(list->Visible());
    EXPECT_FALSE(grid->FilterDropList()->Visible());
    std::map<QString, bool> ticked;
    for (int i = 0; i < list->Items()->Count(); ++i)
        ticked[list->Items()->Strings(i)] = list->Checked(i);
    EXPECT_TRUE(ticked[QStringLiteral("red oak")]) << "a blank in the text is quoted in the condition";
    EXPECT_FALSE(ticked[QStringLiteral("ash")]) << "another column's condition";
    EXPECT_FALSE(ticked[QStringLiteral("pine")]);
    // With auto-size on, the list is exactly as high as its items, plus 4 pixels.
    EXPECT_EQ(list->Height(), list->ItemHeight() * list->Items()->Count() + 4);
}

TEST_F(MouseReleaseTest, RightClickOnLinkOpensEditorWithUrlEdit)
{
    grid->SetURLShow(true);
    grid->SetURLEdit(true);
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetCells(3, 2, QStringLiteral("http://example.org"));
    grid->SetCells(4, 2, QStringLiteral("plain"));
    // A right click on plain text comes first, to show that the editor opens because of the link
    // and not because of the button.
    mouseClick(client(), centreOf(4, 2), Qt::RightButton);
    settle();
    EXPECT_FALSE(grid->EditorMode());
    mouseClick(client(), centreOf(3, 2), Qt::RightButton);
    settle();
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(grid->EditorMode());
}

TEST_F(MouseReleaseTest, ReleaseInsideDragSourceSelectionWithoutDragSelectsTheCell)
{
    grid->DragDropSettings()->SetOleDropSource(true);
    grid->SetSelection(GridRect(1, 1, 3, 3));
    // The press keeps the block in case a drag follows. When the button goes up without one, the
    // release makes the selection that the press held back.
    clickAt(centreOf(2, 2));
    EXPECT_EQ(grid->Selection(), GridRect(2, 2, 2, 2));

    // With disjunct rows a Ctrl release flips the row and reports the cell, not the pointer.
    grid->MouseActions()->SetDisjunctRowSelect(true);
    grid->SetSelection(GridRect(1, 1, 3, 3));
    grid->SetRowSelect(2, true);
    int upCol = -1, upRow = -1;
    // Only releases with Ctrl are recorded. For them X and Y hold the column and row, here 2 and
    // 2, where a pointer position in the middle of that cell would be far larger.
    grid->OnMouseUp = [&](TObject *, TMouseButton, TShiftState Shift, int X, int Y) {
        if (Shift.Contains(ssCtrl)) {
            upCol = X;
            upRow = Y;
        }
    };
    clickAt(centreOf(2, 2), Qt::ControlModifier);
    EXPECT_EQ(upCol, 2);
    EXPECT_EQ(upRow, 2);
}

TEST_F(MouseReleaseTest, EnhancedMoveDropsOnDragCursorOnlyAndDoesNotSort)
{
    grid->SortSettings()->SetShow(true);
    grid->SetOptions(grid->Options() + goColMoving);
    grid->SetCells(2, 0, QStringLiteral("moved"));
    fillColumn(2, {"b", "a", "c"});
    struct Case {
        TCursor Cursor;
        int Expected;
    };
    // The refused drop runs first because it leaves the column at 2, so the second case can start
    // from the same header without a reset.
    for (const Case c : {Case{crNoDrop, 2}, Case{crDrag, 4}}) {
        // The move shows the drag cursor where OnColumnMoving allows the drop.
        grid->OnColumnMoving = [&](TObject *, int, bool &Allow) { Allow = c.Cursor == crDrag; };
        mousePress(client(), centreOf(2, 0));
        mouseMove(client(), centreOf(4, 0), Qt::LeftButton);
        EXPECT_EQ(Screen->Cursor(), c.Cursor);
        // The right button does not end the move while it shows.
        mouseClick(client(), centreOf(4, 0), Qt::RightButton);
        // The move belongs to the left button, so a complete right click in the middle of it must
        // leave the state as it was.
        EXPECT_EQ(grid->GridState(), gsColMoving);
        mouseRelease(client(), centreOf(4, 0));
        settle();
        EXPECT_EQ(grid->Cells(c.Expected, 0), QStringLiteral("moved"));
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(grid->GridState(), gsNormal);
        // Sorting is on and the release lands on a header, yet it ends a move and must not count
        // as a header click.
        EXPECT_EQ(grid->SortSettings()->Column(), -1);
    }
}

TEST_F(MouseReleaseTest, AutoColumnMergeMergesEqualCellsAgainAfterTheSort)
{
    grid->SortSettings()->SetShow(true);
    grid->SortSettings()->SetAutoColumnMerge(true);
    grid->MergedColumns()->Add(1);
    fillColumn(1, {"b", "a", "b", "a", "c"});
    fillColumn(2, {"1", "2", "3", "4", "5"});
    // At this point no two neighbours are equal, b, a, b, a, c, so there is nothing to join. The
    // merged cells checked below can only have come from the pass after the sort.
    grid->MergeColumnCells(1, true);
    clickAt(centreOf(1, 0));
    EXPECT_EQ(column(1), QStringList({"a", "a", "b", "b", "c"}));
    // The span counts the rows beyond the first: 1 means that rows 1 and 2 form one cell. The two
    // b entries do the same in rows 3 and 4, and the single c in row 5 stays unmerged.
    EXPECT_EQ(grid->CellSpan(1, 1).Y, 1) << "a and a make one cell two rows high";
    EXPECT_EQ(grid->CellSpan(1, 3).Y, 1);
    EXPECT_FALSE(grid->IsMergedCell(1, 5));
}

} // namespace
