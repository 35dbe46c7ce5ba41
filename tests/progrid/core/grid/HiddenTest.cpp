// Hidden columns and rows, filter levels and the cell access by real row.
#include "GridFixture.h"
#include "tests/common/AccessibleGrid.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include <gtest/gtest.h>

namespace
{
// A grid of cols x rows whose cell (c, r) reads "c.r".
void FillGrid(TTestGrid &g, int cols, int rows)
{
    // Both counts are set before the loop, so each write lands on an existing cell. The grids
    // filled here have nothing hidden yet, so a text also records the cell's real column and row,
    // and later checks can tell which row they are looking at.
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.SetCells(c, r, QString("%1.%2").arg(c).arg(r));
}

// Column c of every display row.
QStringList Column(TTestGrid &g, int c)
{
    // GetGridCell takes a display row but a real column. With column 2 hidden, Column(g, 3) still
    // reads the texts "3.0", "3.1" and so on.
    QStringList out;
    for (int r = 0; r < g.RowCount(); ++r)
        out << g.GetGridCell(c, r);
    return out;
}

// The expected counterpart of Column: Rows({0, 2}, 1) gives "1.0", "1.2", the texts FillGrid wrote
// for those real rows. A row that is missing, doubled or out of order makes the two lists differ.
QStringList Rows(std::initializer_list<int> rows, int c = 0)
{
    QStringList out;
    for (int r : rows)
        out << QString("%1.%2").arg(c).arg(r);
    return out;
}

// The caller owns the returned list; the tests hold it in a unique_ptr and hand HideRowList the
// raw pointer.
TIntList *MakeList(std::initializer_list<int> values)
{
    auto *l = new TIntList(0, 0);
    for (int v : values)
        l->Add(v);
    return l;
}
} // namespace

TEST(HiddenColumns, HideMapsIndicesAndUnhideGivesBackTextsAndWidth)
{
    TTestGrid g;
    FillGrid(g, 5, 4);
    g.SetColWidths(2, 91);
    g.SetColWidths(3, 33);
    g.HideColumn(2);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.DisplColIndex(3), 2);
    EXPECT_EQ(g.RealColIndex(2), 3);
    EXPECT_TRUE(g.IsHiddenColumn(2));
    // ColWidths goes by display column, so index 2 now means real column 3 with its 33.
    // GetAllColWidths goes by real column and still finds the 91 of the hidden one.
    EXPECT_EQ(g.ColWidths(2), 33);
    EXPECT_EQ(g.GetAllColWidths(2), 91);
    EXPECT_EQ(g.AllColCount(), 5);
    // Cells stay addressed by real column while hidden.
    g.SetCells(2, 1, "kept");
    g.UnHideColumn(2);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_FALSE(g.IsHiddenColumn(2));
    EXPECT_EQ(g.Cells(2, 1), "kept");
    EXPECT_EQ(g.Cells(2, 3), "2.3");
    EXPECT_EQ(g.ColWidths(2), 91);
    EXPECT_EQ(g.ColWidths(3), 33);
}

TEST(HiddenColumns, TheLastShownColumnStays)
{
    TTestGrid g;
    FillGrid(g, 5, 2);
    // The range covers all five columns, yet four are hidden: the last one is kept, so display
    // column 0 is real column 4.
    g.HideColumns(0, 4);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.NumHiddenColumns(), 4);
    EXPECT_FALSE(g.IsHiddenColumn(4));
    EXPECT_EQ(g.RealColIndex(0), 4);
    g.UnHideColumnsAll();
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.NumHiddenColumns(), 0);
}

TEST(HiddenColumns, AnyColumnOfAWideGridCanBeHidden)
{
    TTestGrid g;
    g.SetColCount(600);
    g.HideColumn(5);
    EXPECT_EQ(g.ColCount(), 599);
    // One hidden column lies below these, so display and real index differ by one: 511 is 512, and
    // the last real column, 599, is shown at 598.
    EXPECT_EQ(g.RealColIndex(511), 512);
    EXPECT_EQ(g.DisplColIndex(599), 598);
    EXPECT_EQ(g.RealColIndex(598), 599);
    g.HideColumn(550);
    EXPECT_TRUE(g.IsHiddenColumn(550));
    // With 5 and 550 hidden, display 548 skips one column and is real 549; display 549 skips both
    // and is real 551.
    EXPECT_EQ(g.RealColIndex(548), 549);
    EXPECT_EQ(g.RealColIndex(549), 551);
    // The width is set by real column while the column is hidden, and it shows once the column is
    // back.
    g.SetAllColWidths(550, 17);
    EXPECT_EQ(g.GetAllColWidths(550), 17);
    g.UnHideColumn(550);
    EXPECT_EQ(g.ColWidths(g.DisplColIndex(550)), 17);
    // Index 600 lies one past the last real column and is answered with false.
    EXPECT_FALSE(g.IsHiddenColumn(600));
}

TEST(HiddenColumns, InsertAndRemoveColumnsCarryTheFlags)
{
    TTestGrid g;
    FillGrid(g, 6, 2);
    g.HideColumn(4);
    // The new column pushes real column 4 to 5, and its hidden flag and texts move along: "4.1" is
    // now found in column 5.
    g.InsertCols(1, 1);
    EXPECT_TRUE(g.IsHiddenColumn(5));
    EXPECT_FALSE(g.IsHiddenColumn(4));
    EXPECT_EQ(g.GetGridCell(5, 1), "4.1");
    // Removing a block that holds the hidden column takes it out of the hidden count too.
    g.RemoveCols(4, 2);
    // The seven real columns held the old 0, a new one, then 1, 2, 3, 4, 5. Taking out indices 4
    // and 5 drops the old 3 and the hidden 4, so the old 5 ends at index 4.
    EXPECT_EQ(g.NumHiddenColumns(), 0);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.GetGridCell(4, 1), "5.1");
}

TEST(HiddenRows, HideRowsSkipsRowsHiddenAlready)
{
    TTestGrid g;
    FillGrid(g, 3, 10);
    g.HideRow(6);
    EXPECT_EQ(g.RowCount(), 9);
    // The range is in real rows. Row 6 is hidden already, so just 5 and 7 go and the count falls
    // from 9 to 7, not to 6.
    g.HideRows(5, 7);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.NumHiddenRows(), 3);
    EXPECT_EQ(g.GetCellsEx(1, 5), "1.5");
    EXPECT_EQ(g.GetCellsEx(1, 7), "1.7");
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 2, 3, 4, 8, 9}));
    g.HideRows(5, 7);
    EXPECT_EQ(g.RowCount(), 7);
}

TEST(HiddenRows, HideRowMapsIndicesAndUnhideRestoresTheRow)
{
    TTestGrid g;
    FillGrid(g, 4, 8);
    // The column is hidden first, so the row is put away and brought back while one of its cells
    // is in a hidden column. That cell's text and colour have to survive too.
    g.HideColumn(2);
    g.SetColors(1, 3, clRed);
    g.SetColors(2, 3, clBlue);
    g.SetRowHeights(3, 40);
    g.HideRow(3);
    // Without row 3 the display order is 0, 1, 2, 4, 5, 6, 7, so real row 4 stands at display row
    // 3 and the mapping works both ways.
    EXPECT_EQ(g.DisplRowIndex(4), 3);
    EXPECT_EQ(g.RealRowIndex(3), 4);
    EXPECT_TRUE(g.IsHiddenRow(3));
    EXPECT_EQ(g.AllRowCount(), 8);
    EXPECT_EQ(g.GetCellsEx(2, 3), "2.3");
    g.UnHideRow(3);
    EXPECT_FALSE(g.IsHiddenRow(3));
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.GetGridCell(0, 3), "0.3");
    EXPECT_EQ(g.GetGridCell(2, 3), "2.3");
    EXPECT_EQ(g.GetColors(1, 3), clRed);
    EXPECT_EQ(g.GetColors(2, 3), clBlue);
    EXPECT_EQ(g.RowHeights(3), 40);
    EXPECT_EQ(Column(g, 3), Rows({0, 1, 2, 3, 4, 5, 6, 7}, 3));
}

TEST(HiddenRows, UnHideRowsAllRestoresEveryRun)
{
    TTestGrid g;
    FillGrid(g, 2, 10);
    g.HideRow(2);
    // HideRow takes a real row: with 2 hidden, display row 3 would be real row 4, but real row 3
    // is the one that goes. The shown rows end as 0, 1, 4, 5, 6, 8, 9, which puts 4 at index 2 and
    // 8 at index 5.
    g.HideRow(3);
    g.HideRow(7);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.RealRowIndex(2), 4);
    EXPECT_EQ(g.RealRowIndex(5), 8);
    g.UnHideRowsAll();
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_EQ(Column(g, 1), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1));
}

TEST(HiddenRows, UnHideRowsOfAMixedRangePutsEachRowInItsPlace)
{
    TTestGrid g;
    FillGrid(g, 2, 10);
    g.HideRow(2);
    g.HideRow(5);
    // Rows 3, 4 and 6 of the range are shown already and must not be inserted a second time.
    g.UnHideRows(2, 6);
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HiddenRows, RowEditsKeepHiddenRowsInStep)
{
    TTestGrid g;
    FillGrid(g, 2, 10);
    g.HideRow(6);
    // Two rows above the hidden one go, so its index drops from 6 to 4; the row inserted next
    // raises it to 5.
    g.RemoveRows(1, 2);
    EXPECT_TRUE(g.IsHiddenRow(4));
    EXPECT_EQ(g.GetCellsEx(0, 4), "0.6");
    g.InsertRows(1, 1, true);
    EXPECT_TRUE(g.IsHiddenRow(5));
    // A hidden row above the edit keeps its index.
    g.RemoveRows(6, 1);
    // RemoveRows counts display rows. With real row 5 hidden, display row 6 is real row 7, the one
    // reading "0.8", which is why that text is absent from the final list.
    EXPECT_TRUE(g.IsHiddenRow(5));
    g.UnHideRowsAll();
    EXPECT_EQ(Column(g, 0), QStringList({"0.0", "", "0.3", "0.4", "0.5", "0.6", "0.7", "0.9"}));
}

TEST(HiddenRows, HideRowsExKeepsOtherHiddenRows)
{
    TTestGrid g;
    FillGrid(g, 2, 10);
    g.HideRow(1);
    g.HideRow(8);
    // The rows are real ones even with row 1 hidden above them: 4 and 5 go, not display rows 4 and
    // 5, which would be 5 and 6.
    g.HideRowsEx(4, 5);
    EXPECT_EQ(g.RowCount(), 6);
    for (int r : {1, 4, 5, 8})
        EXPECT_TRUE(g.IsHiddenRow(r)) << r;
    EXPECT_EQ(g.GetCellsEx(1, 8), "1.8");
    EXPECT_EQ(g.GetCellsEx(1, 5), "1.5");
    g.UnHideRowsAll();
    EXPECT_EQ(Column(g, 1), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1));
}

TEST(HiddenRows, TwoFilterLevelsComeBackInOrder)
{
    TTestGrid g;
    FillGrid(g, 3, 10);
    g.SetRowHeights(4, 31);
    // The column stays hidden through both levels, so its cells must travel with the filtered
    // rows; column 1 is read back at the end to show it.
    g.HideColumn(1);
    std::unique_ptr<TIntList> first(MakeList({1, 4, 5, 9}));
    g.HideRowList(first.get());
    EXPECT_EQ(g.FilterLevel(), 1);
    EXPECT_EQ(Column(g, 0), Rows({0, 2, 3, 6, 7, 8}));
    // Display rows of the first level's result.
    std::unique_ptr<TIntList> second(MakeList({0, 3}));
    // The first level shows 0, 2, 3, 6, 7, 8. Entries 0 and 3 of that are real rows 0 and 6, which
    // leaves 2, 3, 7, 8.
    g.HideRowList(second.get());
    EXPECT_EQ(Column(g, 0), Rows({2, 3, 7, 8}));
    // UnHideRowList gives back the rows of the current level, here 0 and 6. Lowering the level is
    // a separate call that comes after it, so that the next UnHideRowList finds the rows of the
    // first list.
    g.UnHideRowList();
    g.SetFilterLevel(g.FilterLevel() - 1);
    EXPECT_EQ(Column(g, 0), Rows({0, 2, 3, 6, 7, 8}));
    g.UnHideRowList();
    g.SetFilterLevel(g.FilterLevel() - 1);
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Column(g, 1), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1));
    EXPECT_EQ(g.RowHeights(4), 31);
    EXPECT_EQ(g.NumHiddenRows(), 0);
}

TEST(HiddenRows, FilterLevelsLeaveRowsHiddenOneByOneAlone)
{
    TTestGrid g;
    FillGrid(g, 2, 10);
    // A filter that rejects no row still opens its level.
    std::unique_ptr<TIntList> none(MakeList({}));
    g.HideRowList(none.get());
    EXPECT_EQ(g.FilterLevel(), 1);
    g.UnHideRowList();
    g.SetFilterLevel(g.FilterLevel() - 1);
    EXPECT_EQ(g.FilterLevel(), 0);
    EXPECT_EQ(g.RowCount(), 10);

    g.HideRow(2);
    std::unique_ptr<TIntList> level(MakeList({4})); // display row 4 is real row 5
    g.HideRowList(level.get());
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 3, 4, 6, 7, 8, 9}));
    // Just row 5 comes back, because row 2 was hidden by HideRow and belongs to no level. It waits
    // for UnHideRowsAll.
    g.UnHideRowList();
    g.SetFilterLevel(g.FilterLevel() - 1);
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(g.IsHiddenRow(2));
    EXPECT_EQ(g.GetCellsEx(1, 2), "1.2");
    g.UnHideRowsAll();
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HiddenRows, CellAccessReachesHiddenRows)
{
    TTestGrid g;
    FillGrid(g, 2, 6);
    g.HideRow(3);
    // The grid is widened while row 3 is hidden, so column 5 is valid for the grid although the
    // row was filled with two cells.
    g.SetColCount(7);
    EXPECT_EQ(g.GetGridCellsEx(1, 3), "1.3");
    EXPECT_EQ(g.GetCellsEx(-1, 3), "");
    g.SetCellsEx(5, 3, "far");
    // Writing column 5 through SetCellsEx leaves the hidden row with six cells, 0 to 5, and the
    // gap reads as empty. SetGridCellsEx does not grow the row, so column 6 raises an error
    // although the grid has seven columns.
    EXPECT_EQ(g.GridItems()->Find(3)->Items()->Count(), 6);
    EXPECT_EQ(g.GetCellsEx(4, 3), "");
    g.SetGridCellsEx(0, 3, "raw");
    EXPECT_THROW(g.SetGridCellsEx(6, 3, "x"), EListError);
    // A visible row is reached through its display row.
    g.SetCellsEx(1, 4, "shown");
    EXPECT_EQ(g.GetGridCell(1, 3), "shown");
    g.UnHideRow(3);
    EXPECT_EQ(g.Cells(5, 3), "far");
    EXPECT_EQ(g.Cells(0, 3), "raw");
    EXPECT_EQ(g.Cells(1, 4), "shown");
}

TEST(HiddenRows, UserObjectsOfHiddenRowsLiveInTheirProperties)
{
    TTestGrid g;
    FillGrid(g, 3, 5);
    // A stack object: the grid may keep a pointer to it but must not free it.
    TObject user;
    g.HideRow(2);
    g.SetObjectsEx(1, 2, &user);
    EXPECT_EQ(g.GetObjectsEx(1, 2), &user);
    // The cell's raw object slot holds its TCellProperties, and the user's object hangs on that.
    // GetObjectsEx looks through to the user's object, GetGridObjectsEx does not.
    EXPECT_NE(dynamic_cast<TCellProperties *>(g.GetGridObjectsEx(1, 2)), nullptr);
    g.UnHideRow(2);
    EXPECT_EQ(g.GetObjectEx(1, 2), &user);
    EXPECT_EQ(g.GetObjectsEx(1, 2), &user);
}

TEST(HiddenRows, ClearAllAndDestructionFreeTheHiddenRowsProperties)
{
    // Declared outside the block because the properties objects write to it from their destructors
    // when the grid goes.
    int freed = 0;
    {
        TTestGrid g;
        FillGrid(g, 3, 8);
        g.SetCellProperties(1, 2, new TCountedProps(&g, 1, 2, freed));
        g.SetCellProperties(1, 5, new TCountedProps(&g, 1, 5, freed));
        g.SetCellProperties(2, 6, new TCountedProps(&g, 2, 6, freed));
        g.HideRow(2);
        // Display row 4 is real row 5 after the HideRow. At the next level display row 4 is real
        // row 6. So each of the three hidden rows holds one counted object, one hidden singly and
        // two by levels.
        std::unique_ptr<TIntList> level(MakeList({4}));
        g.HideRowList(level.get());
        std::unique_ptr<TIntList> level2(MakeList({4}));
        g.HideRowList(level2.get());
        EXPECT_EQ(g.NumHiddenRows(), 3);
        EXPECT_EQ(freed, 0);
    }
    EXPECT_EQ(freed, 3);

    freed = 0;
    TTestGrid g;
    FillGrid(g, 2, 5);
    g.SetCellProperties(0, 1, new TCountedProps(&g, 0, 1, freed));
    g.HideRow(1);
    // The hidden row's properties are freed at once, not when the row returns; it then comes back
    // empty and without an object.
    g.ClearAll();
    EXPECT_EQ(freed, 1);
    g.UnHideRow(1);
    EXPECT_EQ(g.GetGridCell(0, 1), "");
    EXPECT_EQ(g.GetGridObject(0, 1), nullptr);
}

TEST(HiddenRows, HideSelectedAndUnselectedRows)
{
    TTestGrid g;
    FillGrid(g, 2, 8);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelect(2, true);
    g.SetRowSelect(5, true);
    g.HideSelectedRows();
    EXPECT_EQ(Column(g, 0), Rows({0, 1, 3, 4, 6, 7}));
    EXPECT_TRUE(g.IsHiddenRow(2));
    EXPECT_TRUE(g.IsHiddenRow(5));
    g.UnHideRowsAll();
    // Drops the selection left from before, so that row 3 alone is selected. Row 0 is kept by
    // HideUnSelectedRows although it is not selected.
    g.ClearRowSelect();
    g.SetRowSelect(3, true);
    g.HideUnSelectedRows();
    EXPECT_EQ(Column(g, 0), Rows({0, 3}));
}

TEST(HiddenRows, CellControlsFollowTheirRows)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto *g = new TTestGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 500, 300);
    auto *panel = new TPanel(&form);
    panel->SetParent(g);
    FillGrid(*g, 4, 8);
    g->GetCellProperties(2, 3)->SetControl(panel);
    form.Show();
    g->CellControlsUpdate(true);
    ASSERT_EQ(g->ControlList()->Count(), 1);
    // The qualified call takes the base class's cell rectangle. The control starts one pixel up
    // and left of it: a cell from 70 to 134 gives a left edge of 69 and a width of 65.
    const TRect cell = g->TCustomGrid::CellRect(2, 3);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Left(), cell.Left - 1);
    EXPECT_EQ(panel->Top(), cell.Top - 1);
    EXPECT_EQ(panel->Width(), cell.Right - cell.Left + 1);
    g->HideRow(3);
    EXPECT_FALSE(panel->Visible());
    g->UnHideRow(3);
    EXPECT_TRUE(panel->Visible());
    g->HideColumn(2);
    // After hiding a column the update is asked for here, while hiding and showing the row above
    // moved the control without it.
    g->CellControlsUpdate(false);
    EXPECT_FALSE(panel->Visible());
}

// A screen reader reads the grid as the user sees it: hidden columns and rows are not in its
// table, and a mini-HTML cell gives its text without the markup.
TEST(HiddenColumns, ScreenReaderReadsTheShownCells)
{
    TTestGrid g;
    FillGrid(g, 4, 4);
    g.SetCells(3, 2, "<b>bold</b> text");
    g.HideColumn(1);
    g.HideRow(1);
    // Rows are parted by "/" and cells by "|": real rows 0, 2, 3 and real columns 0, 2, 3 are
    // left.
    EXPECT_EQ(AccessibleTableShape(g.Widget()), "0.0|2.0|3.0/0.2|2.2|bold text/0.3|2.3|3.3");
    // The current cell is set in display indices: column 2 is real column 3 and row 1 is real row
    // 2, the cell with the markup.
    g.SetCol(2);
    g.SetRow(1);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(g.Widget());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->focusChild(), nullptr);
    EXPECT_EQ(table->focusChild()->text(QAccessible::Name), "bold text");
    // Row 0 and column 0 are the titles the editor is named by.
    EXPECT_EQ(g.AccessibleCellName(2, 1), "0.2, 3.0");
}
