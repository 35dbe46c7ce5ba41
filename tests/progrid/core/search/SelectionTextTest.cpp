// The selection as text, running numbers, swaps and the row hooks.
#include "tests/progrid/core/grid/GridFixture.h"
#include <gtest/gtest.h>

// Calls the grid's methods directly, with no form and no input events, and compares cell texts,
// sizes and event arguments afterwards. Each test builds its own grid, where row 0 and column 0
// are fixed unless set otherwise, so normal cells start at (1, 1). The cases cover reading a
// selection as text, numbering cells, swapping columns or rows, and the calls that delete or
// insert rows or raise events.
TEST(SelectedText, TabsBetweenCellsAndCrLfBetweenRows)
{
    TTestGrid g;
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetCells(1, 1, "a");
    g.SetCells(2, 1, "b");
    g.SetCells(1, 2, "c");
    g.SetCells(2, 2, "d");
    g.SelectCells(1, 1, 2, 2);
    EXPECT_EQ(g.SelectedText(), "a\tb\r\nc\td");

    // Rich cells give their plain text; multi-line cells are quoted for spreadsheets.
    g.SetCells(1, 1, "{\\rtf1\\ansi {\\b bold} text\\par}");
    g.SetCells(2, 2, "one\r\ntwo");
    g.SetExcelClipboardFormat(true);
    // The rich text loses its markup, and the line break inside the last cell becomes a vertical
    // tab within quotes, so that CR LF still separates rows.
    EXPECT_EQ(g.SelectedText(), "bold text\tb\r\nc\t\"one\vtwo\"");

    g.SetOptions(g.Options() + goRowSelect);
    g.DragDropSettings()->SetOleEntireRows(true);
    g.SetCells(0, 2, "row2");
    g.SetExcelClipboardFormat(false);
    g.SelectCells(1, 2, 2, 2);
    // Only columns 1 and 2 are selected, but the entire row comes out, fixed column included; the
    // empty column 3 leaves the trailing tab. Without the spreadsheet format the line break stays
    // unquoted.
    EXPECT_EQ(g.SelectedText(), "row2\tc\tone\r\ntwo\t");
}

TEST(SelectedText, FixedCellsAreNeverSelected)
{
    TTestGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SelectCells(0, 0, 2, 2);
    EXPECT_FALSE(g.IsSelected(0, 1));
    EXPECT_FALSE(g.IsSelected(1, 0));
    EXPECT_TRUE(g.IsSelected(1, 1));
}

TEST(AutoNumber, ColumnsAndRowsCountFromTheFirstNormalCell)
{
    struct TCase
    {
        TSortDirection Dir;
        int Start, Offset;
        QStringList Expect;
    };
    // A start of 1 skips one normal cell, so row 1 stays empty; with the offset of 10, row 2 gets
    // 2 + 10 = 12.
    const TCase cases[] = {
        {sdAscending, 0, 0, {"", "1", "2", "3", "4"}},
        {sdDescending, 0, 0, {"", "4", "3", "2", "1"}},
        {sdAscending, 1, 10, {"", "", "12", "13", "14"}},
    };
    for (const TCase &t : cases) {
        TTestGrid g;
        g.SetColCount(3);
        g.SetRowCount(5);
        g.SetAutoNumberDirection(t.Dir);
        g.SetAutoNumberStart(t.Start);
        g.SetAutoNumberOffset(t.Offset);
        g.AutoNumberCol(1);
        EXPECT_EQ(ReadColumn(g, 1), t.Expect);
    }
    TTestGrid g;
    g.SetColCount(5);
    g.SetRowCount(2);
    g.SetFixedRightCols(1);
    g.SetAutoNumberDirection(sdDescending);
    // Column 0 is fixed on the left and column 4 on the right, so three cells are numbered, 3 down
    // to 1.
    g.AutoNumberRow(1);
    EXPECT_EQ(g.Cells(1, 1), "3");
    EXPECT_EQ(g.Cells(3, 1), "1");
    EXPECT_EQ(g.Cells(4, 1), "");
}

TEST(Swap, ColumnsTakeTheirTextsWidthsAndSortIndicator)
{
    TTestGrid g;
    g.SetColCount(4);
    g.SetRowCount(3);
    g.SetCells(1, 1, "one");
    g.SetCells(3, 1, "three");
    g.GetCellProperties(3, 2)->SetBrushColor(clRed);
    g.SetColWidths(1, 40);
    g.SetColWidths(3, 90);
    g.SortSettings()->SetColumn(1);
    g.SwapColumns(1, 3);
    EXPECT_EQ(g.Cells(1, 1), "three");
    EXPECT_EQ(g.Cells(3, 1), "one");
    EXPECT_EQ(g.ColWidths(1), 90);
    EXPECT_EQ(g.ColWidths(3), 40);
    // The sort column follows its data from 1 to 3.
    EXPECT_EQ(g.SortSettings()->Column(), 3);
    EXPECT_EQ(g.GetCellProperties(1, 2)->BrushColor(), clRed);
    // The moved properties must also learn their new column, not just appear under it.
    EXPECT_EQ(g.GetCellProperties(1, 2)->OwnerCol(), 1);
}

TEST(Swap, RowsTakeTheirTextsAndHeights)
{
    TTestGrid g;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(1, 1, "first");
    g.SetCells(1, 3, "third");
    g.SetRowHeights(3, 40);
    g.SortSettings()->SetColumn(1);
    g.SwapRows(1, 3);
    EXPECT_EQ(g.Cells(1, 1), "third");
    EXPECT_EQ(g.Cells(1, 3), "first");
    EXPECT_EQ(g.RowHeights(1), 40);
    // The sort setting names a column, so swapping rows with the same numbers leaves it alone.
    EXPECT_EQ(g.SortSettings()->Column(), 1);
}

TEST(Hooks, DeletingTheOnlyNormalRowClearsIt)
{
    TTestGrid g;
    g.SetColCount(2);
    g.SetRowCount(3);
    g.SetCells(1, 1, "x");
    g.SetCells(1, 2, "y");
    std::vector<int> deleted;
    g.OnAutoDeleteRow = [&](TObject *, int ARow) { deleted.push_back(ARow); };
    g.AutoDeleteRow(1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), "y");
    // Only one normal row is left now, so it is emptied instead of removed, and the event still
    // reports it.
    g.AutoDeleteRow(1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(deleted, (std::vector<int>{1, 1}));

    g.AutoInsertRow(1);
    EXPECT_EQ(g.RowCount(), 3);
}

TEST(Hooks, EventsReportSelectionAndFixedEditor)
{
    TTestGrid g;
    std::vector<int> sel;
    g.OnSelectionChanged = [&](TObject *, int l, int t, int r, int b) { sel = {l, t, r, b}; };
    g.SelectionChanged(1, 2, 3, 4);
    EXPECT_EQ(sel, (std::vector<int>{1, 2, 3, 4}));
    // The handler answers through the editor reference and the list; row 0 asks for a combo list.
    g.OnFixedEdit = [](TObject *, int, int ARow, TGridFixedCellEditor &E, TStrings *Values) {
        E = ARow == 0 ? fceComboList : fceEdit;
        Values->Add("choice");
    };
    TGridFixedCellEditor e = fceEdit;
    TStringList values;
    g.FixedEdit(1, 0, e, &values);
    EXPECT_EQ(e, fceComboList);
    EXPECT_EQ(values.Count(), 1);
}
