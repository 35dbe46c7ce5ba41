// Tab and Shift+Tab walking from tab stop to tab stop: along rows and down columns, over read-only
// columns and merged cells, appending a row or handing on to the parent at the end, the hooks that
// may stop a step, and grids without any tab stop.
#include "tests/progrid/interaction/tabnav/TabFixture.h"
#include "framework/controls/StdCtrls.h"

#include <vector>

using Walk = std::vector<TGridCoord>;

namespace {

Walk WalkOf(TabTest &, TTabGrid *g, int steps, bool backward)
{
    Walk w;
    for (int i = 0; i < steps; ++i) {
        pressTab(backward);
        w.push_back({g->Col(), g->Row()});
    }
    return w;
}

// The steps a Tab in an open editor hands to the grid.
Walk EditorWalkOf(TTabGrid *g, int steps, bool backward)
{
    Walk w;
    for (int i = 0; i < steps; ++i) {
        g->TabNavigate(backward);
        w.push_back({g->Col(), g->Row()});
    }
    return w;
}

} // namespace

TEST_F(TabTest, WithoutEditingTabWalksTheNormalCellsRowByRowAndShiftTabWalksBack)
{
    grid->FocusCell(4, 1);
    EXPECT_EQ(WalkOf(*this, grid, 4, false), (Walk{{5, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(WalkOf(*this, grid, 4, true), (Walk{{2, 2}, {1, 2}, {5, 1}, {4, 1}}));
    // Backward from the first normal cell wraps to the last normal row.
    grid->FocusCell(1, 1);
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{5, 4}));
    // Forward from the last cell without AdvanceInsert wraps to the first normal row.
    tab();
    EXPECT_EQ(at(), (TGridCoord{1, 1}));
    EXPECT_EQ(grid->RowCount(), 5);
}

TEST_F(TabTest, WithEditingReadOnlyColumnsAreSkippedAndTheEditorOpensAtTheStop)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->OnCanEditCell = [](TObject *, int, int ACol, bool &CanEdit) {
        if (ACol == 3 || ACol == 5)
            CanEdit = false;
    };
    grid->FocusCell(2, 1);
    // The first Tab comes from the grid; the editor it opens hands on the next ones.
    EXPECT_EQ(WalkOf(*this, grid, 1, false), (Walk{{4, 1}}));
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(EditorWalkOf(grid, 2, false), (Walk{{1, 2}, {2, 2}}));
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(EditorWalkOf(grid, 3, true), (Walk{{1, 2}, {4, 1}, {2, 1}}));
    // Without AdvanceAutoEdit the step only moves.
    grid->HideInplaceEdit();
    grid->Navigation()->SetAdvanceAutoEdit(false);
    tab();
    EXPECT_EQ(at(), (TGridCoord{4, 1}));
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(TabTest, AMergedCellIsOneStop)
{
    grid->MergeCells(1, 1, 3, 1);
    grid->FocusCell(1, 1);
    tab();
    EXPECT_EQ(at(), (TGridCoord{4, 1}));
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{1, 1}));
    // Backward over a row end lands on the merged block's base cell, whether it comes from the
    // right or wraps from a row whose left part has no stop.
    grid->MergeCells(4, 2, 2, 1);
    grid->FocusCell(1, 3);
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{4, 2}));
    grid->SetOptions(grid->Options() + goEditing);
    grid->Navigation()->SetAdvanceAutoEdit(false);
    grid->OnCanEditCell = [](TObject *, int, int ACol, bool &CanEdit) { CanEdit = ACol != 1; };
    grid->FocusCell(2, 3);
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{4, 2}));
}

TEST_F(TabTest, TabInTheLastCellAppendsARowWithAdvanceInsertUnlessRefused)
{
    struct Case
    {
        const char *name;
        bool refuse;
        int rows, row;
    };
    for (const Case c : {Case{"no handler", false, 6, 5}, Case{"refused", true, 5, 1}}) {
        SCOPED_TRACE(c.name);
        grid->SetRowCount(5);
        grid->Navigation()->SetAdvanceInsert(true);
        grid->OnCanAddRow = nullptr;
        if (c.refuse)
            grid->OnCanAddRow = [](TObject *, bool &CanAdd) { CanAdd = false; };
        QList<int> added;
        grid->OnAutoAddRow = [&](TObject *, int ARow) { added << ARow; };
        grid->FocusCell(5, 4);
        tab();
        EXPECT_EQ(grid->RowCount(), c.rows);
        EXPECT_EQ(at(), (TGridCoord{1, c.row}));
        EXPECT_EQ(added, c.refuse ? QList<int>{} : QList<int>{5});
        settle();
        EXPECT_TRUE(grid->Focused()); // nothing handed on
    }
}

TEST_F(TabTest, AtTheEndTabToNextAtEndWrapsAndHandsTheFocusOnThroughTheParent)
{
    auto *next = new TEdit(&form);
    next->SetParent(&form);
    next->SetBounds(0, 300, 100, 20);
    grid->Navigation()->SetAdvanceInsert(true);
    grid->Navigation()->SetTabToNextAtEnd(true);
    for (TAdvanceDirection d : {adLeftRight, adTopBottom}) {
        SCOPED_TRACE(int(d));
        grid->Navigation()->SetTabAdvanceDirection(d);
        grid->SetFocus();
        settle();
        grid->FocusCell(5, 4);
        tab();
        EXPECT_EQ(at(), (TGridCoord{1, 1}));
        EXPECT_EQ(grid->RowCount(), 5);
        // A Tab key-down posted to the parent, not sent: the focus moves once the loop runs.
        EXPECT_TRUE(grid->Focused());
        settle();
        EXPECT_TRUE(next->Focused());
    }
}

TEST_F(TabTest, KeyDownHandlerSeesTheTabAndMayTakeIt)
{
    QList<TShiftState> seen;
    bool take = false;
    grid->OnKeyDown = [&](TObject *, Word &Key, TShiftState Shift) {
        EXPECT_EQ(Key, VK_TAB);
        seen << Shift;
        if (take)
            Key = 0;
    };
    grid->FocusCell(2, 2);
    tab();
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{2, 2}));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(seen[0].Contains(ssShift));
    EXPECT_TRUE(seen[1].Contains(ssShift));
    take = true;
    tab();
    EXPECT_EQ(at(), (TGridCoord{2, 2}));
}

TEST_F(TabTest, ARefusedRowChangeKeepsTheCellWhereTabWouldEnterTheNextRow)
{
    // From the last column, and from a column with no stop right of it (columns 4 and 5 of row 1
    // made fixed).
    struct Case
    {
        const char *name;
        int col;
        bool fixedEnd;
    };
    for (const Case c : {Case{"row end", 5, false}, Case{"no stop to the right", 3, true}}) {
        SCOPED_TRACE(c.name);
        grid->OnIsFixedCell = nullptr;
        if (c.fixedEnd)
            grid->OnIsFixedCell = [](TObject *, int ARow, int ACol, bool &IsFixed) { IsFixed = ARow == 1 && ACol >= 4; };
        QList<QList<int>> asked;
        grid->OnRowChanging = [&](TObject *, int OldRow, int NewRow, bool &Allow) {
            asked << QList<int>{OldRow, NewRow};
            Allow = false;
        };
        grid->FocusCell(c.col - 1, 1);
        tab();
        EXPECT_EQ(at(), (TGridCoord{c.col, 1})); // inside the row nothing is asked
        EXPECT_TRUE(asked.isEmpty());
        tab();
        EXPECT_EQ(at(), (TGridCoord{c.col, 1}));
        EXPECT_EQ(asked.value(0), (QList<int>{1, 2}));
        // The cell hook hears of the same move, with the next row's first stop.
        grid->OnRowChanging = nullptr;
        QList<int> cell;
        grid->OnCellChanging = [&](TObject *, int OldRow, int OldCol, int NewRow, int NewCol, bool &) {
            if (cell.isEmpty())
                cell = {OldRow, OldCol, NewRow, NewCol};
        };
        tab();
        EXPECT_EQ(cell, (QList<int>{1, c.col, 2, 1}));
        EXPECT_EQ(at(), (TGridCoord{1, 2}));
        grid->OnCellChanging = nullptr;
    }
}

TEST_F(TabTest, TopBottomWalksDownTheColumnAndOnToTheNextColumn)
{
    grid->Navigation()->SetTabAdvanceDirection(adTopBottom);
    grid->FocusCell(2, 3);
    EXPECT_EQ(WalkOf(*this, grid, 3, false), (Walk{{2, 4}, {3, 1}, {3, 2}}));
    EXPECT_EQ(WalkOf(*this, grid, 3, true), (Walk{{3, 1}, {2, 4}, {2, 3}}));
}

TEST_F(TabTest, RowsWithoutAStopArePassedOver)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->Navigation()->SetAdvanceAutoEdit(false);
    // Only rows 1 and 4 may be edited, and row 4 only from column 3 on.
    grid->OnCanEditCell = [](TObject *, int ARow, int ACol, bool &CanEdit) {
        CanEdit = ARow == 1 || (ARow == 4 && ACol >= 3);
    };
    grid->FocusCell(5, 1);
    tab();
    EXPECT_EQ(at(), (TGridCoord{3, 4}));
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{5, 1}));
    // From the first stop backward: around the top to the last stop of row 4.
    grid->FocusCell(1, 1);
    tab(true);
    EXPECT_EQ(at(), (TGridCoord{5, 4}));
}

TEST_F(TabTest, WithoutAnyTabStopTheStepEndsWhereItStarted)
{
    struct Case
    {
        const char *name;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"nothing editable",
         [&] {
             grid->SetOptions(grid->Options() + goEditing);
             grid->OnCanEditCell = [](TObject *, int, int, bool &CanEdit) { CanEdit = false; };
         }},
        {"every cell fixed", [&] { grid->OnIsFixedCell = [](TObject *, int, int, bool &IsFixed) { IsFixed = true; }; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->HideInplaceEdit();
        grid->OnCanEditCell = nullptr;
        grid->OnIsFixedCell = nullptr;
        grid->SetOptions(grid->Options() - goEditing);
        grid->Navigation()->SetAdvanceInsert(true);
        grid->FocusCell(3, 2);
        c.setUp();
        for (bool backward : {false, true}) {
            tab(backward);
            EXPECT_EQ(at(), (TGridCoord{3, 2}));
        }
        EXPECT_EQ(grid->RowCount(), 5);
        // The guard is clear again: once there are stops, Tab moves.
        grid->OnCanEditCell = nullptr;
        grid->OnIsFixedCell = nullptr;
        tab();
        EXPECT_EQ(at(), (TGridCoord{4, 2}));
    }
}

TEST_F(TabTest, HiddenFixedRightColumnsAreNotCounted)
{
    grid->SetFixedRightCols(2);
    EXPECT_EQ(grid->VisibleFixedRightCols(), 2);
    // Tab stops before the fixed right columns.
    grid->FocusCell(3, 1);
    tab();
    EXPECT_EQ(at(), (TGridCoord{1, 2}));
    grid->HideColumn(5);
    EXPECT_EQ(grid->VisibleFixedRightCols(), 1);
    grid->HideColumn(1);
    EXPECT_EQ(grid->VisibleFixedRightCols(), 1);
}
