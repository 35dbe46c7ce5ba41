// Clearing, inserting, removing, trimming and merging runs.
#include "GridFixture.h"
#include <QSet>
#include <gtest/gtest.h>

namespace
{
// Each letter's place is its row when filled in: "a" is row 0 and "e" row 4. The expected lists
// below can be read against that.
const QStringList AtoE = {"a", "b", "c", "d", "e"};

// Every properties object in the store (counts and the rows and columns beyond them) must sit
// in exactly one cell.
void ExpectNoSharedProperties(TTestGrid &g, int cols, int rows)
{
    // Objects are compared by address, so two cells with equal but separate properties pass.
    QSet<TObject *> seen;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            TObject *o = g.GetGridObject(c, r);
            if (!o)
                continue;
            // A shared object would be freed once for each cell that holds it. The check is
            // non-fatal, so every further sharing cell is reported as well.
            EXPECT_FALSE(seen.contains(o)) << "shared at " << c << "," << r;
            seen.insert(o);
        }
}
} // namespace

TEST(Structure, ClearEmptiesTextsAndPropertiesAndKeepsCounts)
{
    TTestGrid g;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 10; ++r)
            g.SetCells(c, r, QString("%1.%2").arg(c).arg(r));
    // The arguments are column, row, width and height, so this block covers columns 1 to 2 and
    // rows 1 to 2.
    g.MergeCells(1, 1, 2, 2);
    g.SetColors(4, 8, clRed);
    g.Clear();
    EXPECT_EQ(g.UsedCells(), TRect(0, 0, 0, 0));
    EXPECT_FALSE(g.IsMergedCell(1, 1));
    EXPECT_EQ(g.GetGridObject(4, 8), nullptr);
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.ColCount(), 5);
    // The flag says that some cell holds properties; it may drop only once none is left.
    EXPECT_FALSE(g.FHasCellProps);
}

// A grid sized by one far cell: the clear walks the held cells (or, with a display hook, every
// cell) and must leave the same grid either way.
TEST(Structure, ClearOfFarApartCellsEmptiesEachWithOrWithoutADisplayHook)
{
    for (const bool hook : {false, true}) {
        SCOPED_TRACE(hook ? "display hook" : "no hook");
        // Declared before the grid so that it outlives it: the counted objects write to it when
        // they are freed.
        int freed = 0;
        TTestGrid g;
        g.SetColCount(249);
        // With a hook every cell is visited, 249 x 2000 = 498,000. Without one the grid has over
        // 16 million cells, but only the few held ones need a visit.
        g.SetRowCount(hook ? 2000 : 65533);
        const int farRow = g.RowCount() - 1;
        // The hook changes no text; its mere presence selects the walk over every cell.
        if (hook)
            g.OnGetDisplText = [](TObject *, int, int, QString &) {};
        g.SetCells(0, 0, "corner");
        g.SetCells(1, 1, "a");
        g.SetCells(3, 3, "merged");
        g.MergeCells(3, 3, 2, 2);
        g.SetCellProperties(7, 500, new TCountedProps(&g, 7, 500, freed));
        g.SetCells(7, 500, "props and text");
        g.SetCells(248, farRow, "far");
        g.Clear();
        // Blanked texts are not enough: no cell may remain in the store.
        EXPECT_EQ(g.StoredCellCount(), 0u);
        EXPECT_EQ(freed, 1);
        // 4,4 is the far corner of the block that starts at 3,3, so the merge must be undone in
        // its covered cells too.
        EXPECT_FALSE(g.IsMergedCell(4, 4));
        EXPECT_FALSE(g.FHasCellProps);
        EXPECT_EQ(g.RowCount(), farRow + 1);
        EXPECT_EQ(g.ColCount(), 249);
    }
}

TEST(Structure, ClearTextOnlyKeepsColoursAndMerges)
{
    TTestGrid g;
    g.SetCells(2, 2, "x");
    g.SetColors(2, 2, clRed);
    g.MergeCells(3, 3, 2, 1);
    g.SetClearTextOnly(true);
    g.Clear();
    EXPECT_EQ(g.Cells(2, 2), "");
    EXPECT_EQ(g.GetColors(2, 2), clRed);
    // The block covers columns 3 and 4 of row 3; the covered cell must still belong to it.
    EXPECT_TRUE(g.IsMergedCell(4, 3));
}

TEST(Structure, ClearKeepsPropertiesFlagWhileCellsBeyondTheCountHoldSome)
{
    TTestGrid g;
    g.SetColors(2, 8, clRed);
    g.SetRowCount(5);
    g.Clear();
    // Clear reaches rows 0 to 4 only, so the red cell in row 8 still holds its object and the flag
    // has to stay set.
    EXPECT_TRUE(g.FHasCellProps);
    // The kept cell's properties can still be freed by a later removal.
    g.SetRowCount(10);
    g.RemoveRows(8, 1);
    EXPECT_EQ(g.GetGridObject(2, 8), nullptr);
}

TEST(Structure, ClearNormalCellsKeepsFixedAndFooterCells)
{
    TTestGrid g;
    g.SetFixedFooters(1);
    g.SetFixedRightCols(1);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 10; ++r)
            g.SetCells(c, r, "t");
    // With one fixed row and column, one footer row (9) and one right column (4), the normal cells
    // are columns 1 to 3 of rows 1 to 8. The last two checks look at opposite corners of that
    // area.
    g.ClearNormalCells();
    EXPECT_EQ(g.Cells(0, 5), "t");
    EXPECT_EQ(g.Cells(2, 0), "t");
    EXPECT_EQ(g.Cells(2, 9), "t");
    EXPECT_EQ(g.Cells(4, 5), "t");
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.Cells(3, 8), "");
}

TEST(Structure, InsertRowsShiftsTextsHeightsAndProperties)
{
    TTestGrid g;
    FillColumn(g, 0, AtoE);
    g.SetColors(1, 2, clRed);
    g.SetRowHeights(3, 40);
    // Three rows go in at row 2, so everything from there on moves down by three: "c" and the red
    // cell from 2 to 5, the height from 3 to 6.
    g.InsertRows(2, 3, true);
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"a", "b", "", "", "", "c", "d", "e"}));
    EXPECT_EQ(g.GetColors(1, 5), clRed);
    // The red object must have moved, not been copied; otherwise cells in rows 2 and 5 would both
    // own it.
    EXPECT_EQ(g.GetGridObject(1, 2), nullptr);
    EXPECT_EQ(g.RowHeights(6), 40);
    EXPECT_EQ(g.RowHeights(2), g.DefaultRowHeight());
    ExpectNoSharedProperties(g, 5, 20);
}

TEST(Structure, InsertRowsFreesPropertiesOfRowsKeptBeyondTheCount)
{
    int freed = 0;
    TTestGrid g;
    FillColumn(g, 0, AtoE);
    g.SetRowCount(8);
    g.SetCellProperties(1, 6, new TCountedProps(&g, 1, 6, freed));
    // Lowering the count hides row 6 but does not free its object.
    g.SetRowCount(5);
    // Old rows 1 to 4 move to 3 to 6 and land on the hidden object, which has to be freed before
    // its place is taken.
    g.InsertRows(1, 2, true);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"a", "", "", "b", "c", "d", "e"}));
    ExpectNoSharedProperties(g, 5, 20);
}

TEST(Structure, RemoveRowsMovesCellsUpWithoutSharingProperties)
{
    int freed = 0;
    TTestGrid g;
    FillColumn(g, 0, AtoE);
    g.SetCellProperties(1, 1, new TCountedProps(&g, 1, 1, freed));
    g.SetColors(1, 3, clRed);
    g.SetColors(1, 4, clBlue);
    const int maxRows = g.FMaxRowCount;
    // Rows 1 and 2 go, and with them the counted object in row 1. Red moves from row 3 to 1 and
    // blue from 4 to 2.
    g.RemoveRows(1, 2);
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"a", "d", "e"}));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(g.GetColors(1, 1), clRed);
    EXPECT_EQ(g.GetColors(1, 2), clBlue);
    // The recorded maximum drops along with the rows removed.
    EXPECT_EQ(g.FMaxRowCount, maxRows - 2);
    ExpectNoSharedProperties(g, 5, 20);
    // Raising the count shows empty rows, not stale copies.
    g.SetRowCount(5);
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"a", "d", "e", "", ""}));
    EXPECT_EQ(g.GetGridObject(1, 4), nullptr);
}

TEST(Structure, RemoveRowsExLeavesNoSharedProperties)
{
    int freed = 0;
    TTestGrid g;
    FillColumn(g, 0, AtoE);
    g.SetCellProperties(2, 2, new TCountedProps(&g, 2, 2, freed));
    g.SetColors(2, 4, clRed);
    g.SetRowHeights(1, 35);
    g.RemoveRowsEx(1, 2);
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"a", "d", "e"}));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(g.GetColors(2, 2), clRed);
    // Contents move up, but heights stay with their index: row 1 keeps 35 although it now shows
    // the old row 3.
    EXPECT_EQ(g.RowHeights(1), 35);
    ExpectNoSharedProperties(g, 5, 20);
}

TEST(Structure, RemoveDuplicates)
{
    struct Case {
        bool doCase;
        QStringList expected;
    };
    // The first of equal texts is kept. The second "x" goes in both cases, "X" only when case is
    // ignored.
    const Case cases[] = {
        {false, {"h", "x", "y"}},
        {true, {"h", "x", "X", "y"}},
    };
    for (const Case &k : cases) {
        TTestGrid g;
        FillColumn(g, 1, {"h", "x", "X", "y", "x"});
        // The coloured row 4 is one of those removed, so its object must not remain in a second
        // cell.
        g.SetColors(1, 4, clRed);
        g.RemoveDuplicates(1, k.doCase);
        EXPECT_EQ(ReadColumn(g, 1), k.expected);
        ExpectNoSharedProperties(g, 5, 10);
    }
}

TEST(Structure, RemoveSelectedRowsRemovesTheSelectionRectangle)
{
    TTestGrid g;
    FillColumn(g, 0, AtoE);
    // Given from row 3 up to row 2, without disjunct selection: "c" and "d" are removed, whichever
    // corner comes first.
    g.SetSelection(GridRect(1, 3, 2, 2));
    g.RemoveSelectedRows();
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"a", "b", "e"}));
}

TEST(Structure, InsertAndRemoveColumns)
{
    TTestGrid g;
    for (int c = 0; c < 5; ++c)
        g.SetCells(c, 1, QString(QChar('a' + c)));
    g.SetColors(3, 1, clRed);
    g.SetColWidths(3, 90);
    // Two columns go in at 1, so "d" moves from 3 to 5 with its colour and width, and the new
    // columns get the default width.
    g.InsertCols(1, 2);
    EXPECT_EQ(g.ColCount(), 7);
    EXPECT_EQ(g.Cells(5, 1), "d");
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.GetColors(5, 1), clRed);
    EXPECT_EQ(g.ColWidths(5), 90);
    EXPECT_EQ(g.ColWidths(1), g.DefaultColWidth());

    // Removes the two empty columns and "b", leaving "a", "c", "d" and "e".
    g.RemoveCols(1, 3);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Cells(1, 1), "c");
    EXPECT_EQ(g.Cells(2, 1), "d");
    EXPECT_EQ(g.GetColors(2, 1), clRed);
    ExpectNoSharedProperties(g, 10, 10);
    // A block reaching past the last column is shortened.
    g.RemoveCols(2, 10);
    EXPECT_EQ(g.ColCount(), 2);
}

TEST(Structure, MergeColsJoinsAndTrims)
{
    TTestGrid g;
    g.SetCells(1, 1, "a");
    g.SetCells(1, 2, "b");
    g.SetCells(2, 2, "c");
    g.SetCells(3, 1, "z");
    g.MergeCols(1, 2, " ");
    // Column 2 is empty in this row, so joining gives "a" and a separator; the trim takes the
    // trailing space off.
    EXPECT_EQ(g.Cells(1, 1), "a");
    EXPECT_EQ(g.Cells(1, 2), "b c");
    // The second column is removed after the join, so "z" moves from 3 to 2 and five columns
    // become four.
    EXPECT_EQ(g.Cells(2, 1), "z");
    EXPECT_EQ(g.ColCount(), 4);
}

TEST(Structure, MergeAndSplitRunsOfEqualCells)
{
    TTestGrid g;
    // Without fixed rows the run can start at row 0.
    g.SetFixedRows(0);
    FillColumn(g, 0, {"a", "a", "b", "b", "b", "c"});
    g.MergeColumnCells(0, true);
    // FullCell gives the whole block for a cell inside it, as left, top, right, bottom: here rows
    // 0 to 1, then 2 to 4 for "b".
    EXPECT_EQ(g.FullCell(0, 1), TRect(0, 0, 0, 1));
    EXPECT_EQ(g.FullCell(0, 3), TRect(0, 2, 0, 4));
    EXPECT_FALSE(g.IsMergedCell(0, 5));

    // Column 1 merges only inside the groups column 0 formed.
    for (int r = 0; r < 6; ++r)
        g.SetCells(1, r, "same");
    // All six texts are equal, so they could form one run; passing false breaks it where column
    // 0's blocks end, after rows 1 and 4.
    g.MergeColumnCells(1, false);
    EXPECT_EQ(g.FullCell(1, 1), TRect(1, 0, 1, 1));
    EXPECT_EQ(g.FullCell(1, 2), TRect(1, 2, 1, 4));

    g.SplitColumnCells(0);
    EXPECT_FALSE(g.IsMergedCell(0, 0));
    EXPECT_FALSE(g.IsMergedCell(0, 3));
    // Splitting column 0 left the blocks of column 1 alone; this call undoes those as well.
    g.SplitAllCells();
    EXPECT_FALSE(g.IsMergedCell(1, 3));
}

TEST(Structure, MergeRowCells)
{
    TTestGrid g;
    g.SetCells(1, 2, "p");
    g.SetCells(2, 2, "p");
    g.SetCells(3, 2, "q");
    g.MergeRowCells(2, true);
    // The equal neighbours in columns 1 and 2 merge; "q" differs and stays on its own.
    EXPECT_EQ(g.FullCell(2, 2), TRect(1, 2, 2, 2));
    EXPECT_FALSE(g.IsMergedCell(3, 2));
    g.SplitRowCells(2);
    EXPECT_FALSE(g.IsMergedCell(1, 2));
}

TEST(Structure, TrimAndFind)
{
    TTestGrid g;
    g.SetCells(1, 1, "  ab\t");
    g.SetCells(2, 2, "b");
    g.SetCells(3, 1, "B");
    g.TrimAll();
    EXPECT_EQ(g.Cells(1, 1), "ab");
    int c = -1, r = -1;
    // The whole text must match, in the same case: "ab" in 1,1 and "B" in 3,1 are passed over, and
    // c and r receive 2,2.
    EXPECT_TRUE(g.IsCell("b", c, r));
    EXPECT_EQ(TPoint(c, r), TPoint(2, 2));
    EXPECT_FALSE(g.IsCell("x", c, r));
}

TEST(Structure, ChangesAreReportedToEventAndNotifiersInOrder)
{
    TTestGrid g;
    QStringList log;
    struct TRecorder : TGridChangeNotifier {
        QStringList *log;
        QString name;
        void CellsChanged(const TRect &R) override
        {
            *log << QString("%1 %2,%3-%4,%5").arg(name).arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
        }
    };
    auto *a = new TRecorder;
    a->log = &log;
    a->name = "a";
    g.OnCellsChanged = [&](TObject *, const TRect &R) { log << QString("event %1").arg(R.Top); };
    g.RegisterNotifier(a);
    // Registering the same notifier twice must not report a change twice; the log below holds one
    // "a" entry.
    g.RegisterNotifier(a);
    g.ClearRows(2, 2);
    // The event comes before the notifier. Two rows from row 2 give the rectangle 0,2-4,3, across
    // all five columns.
    EXPECT_EQ(log, QStringList({"event 2", "a 0,2-4,3"}));
    // A freed notifier leaves the list by itself.
    delete a;
    log.clear();
    g.ClearRows(1, 1);
    EXPECT_EQ(log, QStringList({"event 1"}));
}

TEST(Structure, MixedEditsNeverShareOrLeakProperties)
{
    // Seeded walk through the structure edits with coloured cells everywhere, counts lowered
    // and raised between them; run under AddressSanitizer this also shows double frees.
    int freed = 0, made = 0;
    {
        TTestGrid g;
        uint32_t seed = 2024;
        // Gives a number from 0 to n - 1. The product's upper half scales the seed: a seed of 2^31
        // with n = 9 gives 4. The fixed start makes a failing step repeatable.
        auto next = [&seed](int n) {
            seed = seed * 134775813u + 1u;
            return int((uint64_t(seed) * uint32_t(n)) >> 32);
        };
        for (int step = 0; step < 300; ++step) {
            // Read afresh in each step, because the last edit may have changed the counts and the
            // positions drawn must lie inside the grid.
            const int rows = g.RowCount(), cols = g.ColCount();
            switch (next(9)) {
            case 0:
                // The cell drawn may already hold an object; the old one must then be freed, or
                // the final counts would differ.
                g.SetCellProperties(next(cols), next(rows), new TCountedProps(&g, 0, 0, freed));
                ++made;
                // Only three different texts are used, so that RemoveDuplicates finds repeats to
                // remove.
                g.SetCells(next(cols), next(rows), QString::number(next(3)));
                break;
            case 1: g.SetRowCount(2 + next(12)); break;
            case 2: g.SetColCount(2 + next(6)); break;
            case 3: g.InsertRows(next(rows), 1 + next(3), true); break;
            case 4: g.RemoveRows(next(rows), 1 + next(3)); break;
            case 5: g.RemoveRowsEx(next(rows), 1 + next(3)); break;
            case 6: g.InsertCols(next(cols), 1 + next(2)); break;
            case 7: g.RemoveCols(next(cols), 1 + next(2)); break;
            case 8: g.RemoveDuplicates(next(cols), false); break;
            }
            // The extent takes in rows and columns hidden by a lowered count, where a stale object
            // could otherwise go unnoticed.
            const TGridCoord extent = g.StoredCellExtent();
            ExpectNoSharedProperties(g, extent.X, extent.Y);
            // Stops the walk at the first bad step, since later edits would only blur which one
            // caused it.
            if (::testing::Test::HasFailure())
                FAIL() << "after step " << step;
        }
        // Guards against a walk that placed hardly any objects, for which the final comparison
        // would prove little.
        EXPECT_GT(made, 20);
    }
    // The grid is gone by now, so objects it still held at the end are counted too. More or fewer
    // than made means a double free or a leak.
    EXPECT_EQ(freed, made);
}

TEST(Structure, AnErrorInABulkEditReleasesTheUpdateLock)
{
    TTestGrid g;
    FillColumn(g, 1, {"h", "x", "y", "x"});
    // A negative column is refused with an error, and the update lock must not survive it.
    EXPECT_THROW(g.RemoveDuplicates(-1, true), EProGridError);
    EXPECT_FALSE(g.LockUpdate());
    // Fails at row 2, in the middle of the scan, so the exception passes through the bulk edit
    // while its lock is held.
    g.OnGetDisplText = [](TObject *, int, int r, QString &) {
        if (r == 2)
            throw Exception("hook failed");
    };
    EXPECT_THROW(g.RemoveDuplicates(1, true), Exception);
    EXPECT_FALSE(g.LockUpdate());
    // The widget's own updates must be on again too, or the grid would stop painting after the
    // error.
    EXPECT_TRUE(g.ClientWidget()->updatesEnabled());
}
