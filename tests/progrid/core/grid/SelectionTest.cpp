// Disjunct row and column selection, modified and disabled rows, the hidden selection.
#include "GridFixture.h"
#include "framework/controls/Forms.h"
#include <gtest/gtest.h>

namespace
{
// An exception of a type other than EProGridError is not caught here, so it leaves the helper and
// fails the calling test.
void ExpectGridError(const std::function<void()> &f, const QString &message)
{
    try {
        f();
        // Reached only when f() returns normally. The failure is non-fatal, so the caller goes on
        // with its next check.
        ADD_FAILURE() << "no error";
    } catch (const EProGridError &e) {
        EXPECT_EQ(e.Message(), message);
    }
}
} // namespace

TEST(RowSelection, RangeChecksAndTheRectangleSelection)
{
    TTestGrid g;
    g.SetRowCount(10);
    // With ten rows the valid indexes are 0 to 9, so 10 is the first one refused. This message
    // names the index; the other three do not.
    ExpectGridError([&] { g.RowSelect(10); }, "Invalid row 10 accessed");
    ExpectGridError([&] { g.SetRowSelect(-1, true); }, "Invalid row accessed");
    // The column count is left at its default of five, which makes 5 the first index past the end.
    ExpectGridError([&] { g.ColSelect(5); }, "Invalid column accessed");
    ExpectGridError([&] { g.SetColSelect(-1, true); }, "Invalid column accessed");
    // A selection from row 5 up to row 3.
    g.SetSelection(GridRect(1, 5, 2, 3));
    EXPECT_TRUE(g.RowSelect(4));
    EXPECT_FALSE(g.RowSelect(6));
    // The corners are put in order first: 5 up to 3 counts as rows 3, 4 and 5.
    EXPECT_EQ(g.RowSelectCount(), 3);
    // The arguments are a first row and a count. Rows 8 to 12 are asked for and cut to the last
    // row, 9; the fixed column 0 stays out.
    g.SelectRows(8, 5);
    EXPECT_EQ(g.Selection(), GridRect(1, 8, 4, 9));
    g.SelectCols(2, 2);
    EXPECT_EQ(g.Selection(), GridRect(2, 1, 3, 9));
    EXPECT_EQ(g.ColSelectCount(), 2);
}

TEST(RowSelection, DisjunctRowsKeepTheirOrderAndAskFirst)
{
    TTestGrid g;
    g.SetRowCount(10);
    g.MouseActions()->SetDisjunctRowSelect(true);
    // The same call as for the rectangle now flags rows one by one, again cut at the last row: 8
    // and 9, not 10 to 12.
    g.SelectRows(8, 5);
    EXPECT_TRUE(g.RowSelect(8));
    EXPECT_TRUE(g.RowSelect(9));
    EXPECT_FALSE(g.RowSelect(7));
    EXPECT_EQ(g.RowSelectCount(), 2);
    g.SetRowSelect(7, true);
    g.SetRowSelect(7, true);
    // The list keeps the order of flagging, unsorted, and the repeated call for row 7 adds no
    // second entry.
    EXPECT_EQ(g.SelectedRows()->StrValue(), "8,9,7");
    g.SetRowSelect(8, false);
    EXPECT_EQ(g.SelectedRows()->StrValue(), "9,7");

    // asked counts the event raised before a change, which can refuse it; told counts the one
    // raised afterwards.
    int asked = 0, told = 0;
    g.OnRowDisjunctSelect = [&](TObject *, int, bool, bool &Allow) {
        ++asked;
        Allow = false;
    };
    g.OnRowDisjunctSelected = [&](TObject *, int) { ++told; };
    g.SetRowSelect(9, false);
    // The refusal leaves row 9 flagged and suppresses the later event, so told is still 0.
    EXPECT_TRUE(g.RowSelect(9));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(told, 0);
    // No change asks nothing.
    g.SetRowSelect(9, true);
    EXPECT_EQ(asked, 1);
    // The later event is raised even though row 9 was flagged already, so told goes from 0 to 1.
    EXPECT_EQ(told, 1);

    g.OnRowDisjunctSelect = nullptr;
    g.UnSelectRows(9, 1);
    EXPECT_FALSE(g.RowSelect(9));
    // Row 7 is still flagged at this point, so there is something left to clear.
    g.ClearRowSelect();
    EXPECT_EQ(g.RowSelectCount(), 0);
    EXPECT_EQ(g.SelectedRows()->Count(), 0);
}

TEST(RowSelection, SelectionToRowSelectAndRemovals)
{
    TTestGrid g;
    FillColumn(g, 0, {"h", "a", "b", "c", "d", "e"});
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetSelection(GridRect(1, 2, 1, 3));
    g.SelectionToRowSelect(false);
    EXPECT_EQ(g.SelectedRows()->StrValue(), "2,3");
    g.SetRowSelect(5, true);
    g.ClearSelection();
    // The texts go from the flagged rows 2, 3 and 5, not just from the rectangle's rows 2 and 3.
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"h", "a", "", "", "d", ""}));
    g.RemoveSelectedRows();
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"h", "a", "d"}));
    EXPECT_EQ(g.RowSelectCount(), 0);

    FillColumn(g, 0, {"h", "a", "b", "c"});
    g.SetRowSelect(2, true);
    // Row 0 is fixed and survives without a flag; rows 1 and 3 go, which leaves "h" and "b".
    g.RemoveUnSelectedRows();
    EXPECT_EQ(ReadColumn(g, 0), QStringList({"h", "b"}));
}

TEST(RowSelection, RowRemovalAndInsertionMoveTheFlags)
{
    TTestGrid g;
    g.SetRowCount(10);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelect(6, true);
    // Two rows go from above the flag, so it moves from 6 to 4. The insertion of three rows below
    // then takes it to 7.
    g.RemoveRows(2, 2);
    EXPECT_TRUE(g.RowSelect(4));
    EXPECT_EQ(g.SelectedRows()->StrValue(), "4");
    g.InsertRows(1, 3, true);
    EXPECT_TRUE(g.RowSelect(7));
    EXPECT_FALSE(g.RowSelect(4));
    EXPECT_EQ(g.SelectedRows()->StrValue(), "7");
}

TEST(ColSelection, DisjunctColumnsAndTheirRemoval)
{
    TTestGrid g;
    g.SetColCount(6);
    for (int c = 0; c < 6; ++c)
        g.SetCells(c, 1, QString::number(c));
    g.MouseActions()->SetDisjunctColSelect(true);
    g.SelectCols(2, 2);
    EXPECT_TRUE(g.ColSelect(3));
    EXPECT_EQ(g.ColSelectCount(), 2);
    g.RemoveSelectedCols();
    EXPECT_EQ(g.ColCount(), 4);
    // Columns 2 and 3 are gone, so the text of column 4 now stands in column 2.
    EXPECT_EQ(g.Cells(2, 1), "4");
    g.SetColSelect(2, true);
    g.RemoveUnSelectedCols();
    EXPECT_EQ(g.ColCount(), 2);
    // Fixed column 0 and the flagged column stay; with column 1 removed, the flagged one moves
    // from 2 to 1.
    EXPECT_EQ(g.Cells(1, 1), "4");
    EXPECT_EQ(g.ColSelectCount(), 0);
}

TEST(RowState, ModifiedRowsGrowOnDemand)
{
    TTestGrid g;
    g.SetRowCount(12);
    g.SetRowModified(10, true);
    EXPECT_EQ(g.ModifiedRowCount(), 1);
    EXPECT_TRUE(g.RowModified(10));
    EXPECT_FALSE(g.RowModified(9));
    // Row 11 lies past the highest row ever marked; reading it gives false rather than an error.
    EXPECT_FALSE(g.RowModified(11));
    g.SetRowModified(10, false);
    EXPECT_EQ(g.ModifiedRowCount(), 0);

    g.ShowModified()->SetEnabled(true);
    g.SetRowModified(5, true);
    g.InsertRows(2, 3, true);
    // The mark follows its row: 5 + 3 = 8, and after the removal of rows 1 and 2, 8 - 2 = 6.
    EXPECT_TRUE(g.RowModified(8));
    g.RemoveRows(1, 2);
    EXPECT_TRUE(g.RowModified(6));
    EXPECT_EQ(g.ModifiedRowCount(), 1);
}

TEST(RowState, DisablingTheCurrentRowMovesIt)
{
    TTestGrid g;
    g.SetRowCount(8);
    g.SetRowEnabled(1, false);
    g.SetRow(3);
    g.SetRowEnabled(3, false);
    // The current row may not rest on a disabled one, so it steps from 3 to the enabled row 2.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_FALSE(g.RowEnabled(3));
    EXPECT_TRUE(g.RowEnabled(7));
    g.RemoveRows(2, 1);
    // Row 3's disabled state moves up to 2 with the removal, while row 1, above it, keeps its own.
    EXPECT_FALSE(g.RowEnabled(2));
    EXPECT_FALSE(g.RowEnabled(1));
}

TEST(Selection, HideAndUnhide)
{
    TTestGrid g;
    g.SetRowCount(10);
    g.SetSelection(GridRect(2, 3, 3, 5));
    g.HideSelection();
    EXPECT_TRUE(g.SelHidden());
    // Hiding parks the selection at the row count, one past the last row, and remembers the old
    // rectangle.
    EXPECT_EQ(g.Selection().Top, 10);
    g.UnHideSelection();
    EXPECT_EQ(g.Selection(), GridRect(2, 3, 3, 5));
    g.HideSelection();
    g.SetRowCount(3);
    g.UnHideSelection();
    // The remembered rows 3 to 5 no longer fit into three rows, so the first normal cell is
    // selected instead.
    EXPECT_EQ(g.Selection(), GridRect(1, 1, 1, 1));

    g.SetRowCount(10);
    // The arguments are both columns, then both rows, unlike GridRect, which takes column and row
    // of each corner.
    g.SelectRange(1, 2, 4, 6);
    EXPECT_EQ(g.Row(), 6);
    EXPECT_EQ(g.Selection(), GridRect(1, 4, 2, 6));
    g.GotoCell(3, 2);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.Row(), 2);
}

TEST(Selection, SwapCellsExchangesTextsAndProperties)
{
    TTestGrid g;
    g.SetCells(1, 1, "a");
    g.SetColors(1, 1, clRed);
    g.SetCells(2, 3, "b");
    g.SwapCells({1, 1}, {2, 3});
    EXPECT_EQ(g.Cells(1, 1), "b");
    EXPECT_EQ(g.Cells(2, 3), "a");
    EXPECT_EQ(g.GetColors(2, 3), clRed);
    // Cell 2,3 had no properties object, and that absence is swapped too: the red one must not
    // stay behind in 1,1.
    EXPECT_EQ(g.GetGridObject(1, 1), nullptr);
}

TEST(Selection, EditCellOpensTheEditorOnTheCell)
{
    TForm form(nullptr);
    auto *g = new TTestGrid(&form);
    g->SetParent(&form);
    // goEditing is added to the options already set, so the grid's other defaults stay in force.
    g->SetOptions(g->Options() + goEditing);
    g->SetCells(2, 3, "x");
    form.Show();
    g->EditCell(2, 3);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_TRUE(g->EditorMode());
}

TEST(Repaint, RectanglesOutOfViewRepaintTheWholeGrid)
{
    TForm form(nullptr);
    auto *g = new TTestGrid(&form);
    g->SetParent(&form);
    g->SetRowCount(200);
    form.Show();
    // Read after Show(), so that repaints caused by showing the form are not counted.
    const int before = g->Invalidates;
    g->RepaintRect(TRect(-1, 1, 2, 2));
    EXPECT_EQ(g->Invalidates, before);
    g->RepaintRect(TRect(1, 1, 2, 2));
    EXPECT_EQ(g->Invalidates, before);
    g->RepaintRect(TRect(1, 150, 2, 151));
    // Row 150 is scrolled out of view, so its rectangle costs one repaint of the whole grid. The
    // negative column and the visible cells before it cost none.
    EXPECT_EQ(g->Invalidates, before + 1);
}

TEST(Selection, GrowingAGridOfOnlyAFixedRowShowsTheSelectionAgain)
{
    TTestGrid g;
    g.SetFixedRowAlways(true);
    g.SetRowCount(1);
    // The single row is itself fixed, so there is no normal row for a selection to stand on.
    ASSERT_EQ(g.FixedRows(), 1);
    g.HideSelection();
    g.SetRowCount(5);
    EXPECT_FALSE(g.SelHidden());
    // A top below 5 means the selection is on a real row again, not parked past the end.
    EXPECT_LT(g.Selection().Top, 5);
}
