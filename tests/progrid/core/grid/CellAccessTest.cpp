// Cell access by real column and row, and the current cell.
#include "GridFixture.h"
#include <gtest/gtest.h>

// Writes cells through one accessor and reads them back through another: first with nothing
// hidden, so that real and display indices agree, then for user objects, then for the current cell
// inside a merged block. Each test builds its own grid.
TEST(CellAccess, CellsExMatchesCellsWithoutHiddenRowsOrColumns)
{
    TTestGrid g;
    g.SetCells(1, 1, "base");
    g.MergeCells(1, 1, 2, 2);
    g.SetCells(4, 9, "z");
    for (int c = 0; c < g.ColCount(); ++c)
        for (int r = 0; r < g.RowCount(); ++r)
            EXPECT_EQ(g.GetCellsEx(c, r), g.GetCellEx(c, r));
    // Cell (2, 2) is covered by the block that starts at (1, 1), so this write lands in the base
    // cell.
    g.SetCellsEx(2, 2, "w");
    EXPECT_EQ(g.GetGridCellsEx(1, 1), "w");
    EXPECT_EQ(g.AllColCount(), 5);
    EXPECT_EQ(g.AllRowCount(), 10);
}

TEST(CellAccess, ObjectsExGiveTheUserObject)
{
    TTestGrid g;
    TObject user;
    g.SetObjectsEx(2, 3, &user);
    EXPECT_EQ(g.GetObjectsEx(2, 3), &user);
    EXPECT_EQ(g.GetGridObjectsEx(2, 3), g.GetCellProperties(2, 3));
    EXPECT_EQ(g.Cells(2, 3), "");
    EXPECT_EQ(g.GetObjectsEx(3, 3), nullptr);
}

TEST(CellAccess, CurrentCellResolvesMergedBlocks)
{
    TTestGrid g;
    g.SetCells(2, 3, "block");
    g.MergeCells(2, 3, 2, 2);
    g.FocusCell(3, 4, true);
    EXPECT_EQ(g.CurrentCell(), "block");
    g.OnGetDisplText = [](TObject *, int, int, QString &v) { v = v.toUpper(); };
    EXPECT_EQ(g.CurrentCellDisplayText(), "BLOCK");
    g.SetCurrentCell("new");
    EXPECT_EQ(g.GetGridCell(2, 3), "new");
    EXPECT_EQ(g.GetEditText(3, 4), "new");
    g.SetEditText(3, 4, "edited");
    EXPECT_EQ(g.GetGridCell(2, 3), "edited");
    // Both writes went to the base cell, so the covered cell's own text stays empty.
    EXPECT_EQ(g.GetGridCell(3, 4), "");
}
