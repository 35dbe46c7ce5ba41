// Grouping rows by a column, the group calculations, moves with cell controls and the column order.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// One fixed row; column 1 names, column 2 the groups, column 3 numbers.
void Fill(TProStringGrid &g)
{
    g.SetColCount(4);
    g.SetRowCount(5);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    const char *names[] = {"n1", "n2", "n3", "n4"};
    const char *groups[] = {"A", "A", "B", "B"};
    // Powers of two give a different sum for every choice of rows, so a wrong total also tells
    // which rows went into it.
    const char *values[] = {"1", "2", "4", "8"};
    g.SetCells(2, 0, "group");
    for (int r = 1; r <= 4; ++r) {
        g.SetCells(1, r, names[r - 1]);
        g.SetCells(2, r, groups[r - 1]);
        g.SetCells(3, r, values[r - 1]);
    }
    // A width that differs from the other columns, to show later that ungrouping restores the
    // width along with the column.
    g.SetColWidths(2, 77);
}

QStringList Column(TProStringGrid &g, int c) { return ReadColumn(g, c); }

} // namespace

TEST(Group, HeadersBecomeNodesAndTheColumnGoes)
{
    TTestGrid g;
    Fill(g);
    // The five rows gain a header for A and one for B, which makes seven, and column 2 is taken
    // out. The numbers move from column 3 to 2, and the group values now stand in column 1 of the
    // header rows.
    g.Group(2);
    EXPECT_EQ(g.GroupColumn(), 2);
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(Column(g, 1), (QStringList{"", "A", "n1", "n2", "B", "n3", "n4"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"", "", "1", "2", "", "4", "8"}));
    EXPECT_TRUE(g.IsNode(1));
    // The span counts the header itself: row 1 plus the rows of n1 and n2 make 3.
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    EXPECT_TRUE(g.IsNode(4));
    EXPECT_EQ(g.GetNodeSpan(4), 3);
    EXPECT_FALSE(g.IsNode(2));
    EXPECT_EQ(g.Row(), 1);

    // The removed column has to come back with its heading, values and width, and the header rows
    // and their nodes have to go.
    g.UnGroup();
    EXPECT_EQ(g.GroupColumn(), -1);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(Column(g, 1), (QStringList{"", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"group", "A", "A", "B", "B"}));
    EXPECT_EQ(Column(g, 3), (QStringList{"", "1", "2", "4", "8"}));
    EXPECT_EQ(g.ColWidths(2), 77);
    EXPECT_EQ(g.NumNodes(), 0);
}

TEST(Group, SummaryRowsTakeTheGroupCalculations)
{
    TTestGrid g;
    Fill(g);
    // Switched on before grouping, which then closes each group with an empty row: 5 rows, 2
    // headers and 2 summaries make 9, with the summaries at 4 and 8.
    g.Grouping()->SetSummary(true);
    g.Group(2);
    ASSERT_EQ(g.RowCount(), 9);
    EXPECT_EQ(Column(g, 1), (QStringList{"", "A", "n1", "n2", "", "B", "n3", "n4", ""}));
    EXPECT_TRUE(g.IsSummary(4));
    EXPECT_TRUE(g.IsSummary(8));
    g.GroupSum(2);
    EXPECT_DOUBLE_EQ(g.Floats(2, 4), 3.0);
    EXPECT_DOUBLE_EQ(g.Floats(2, 8), 12.0);
    // With summary rows present the result goes there and the header stays empty.
    EXPECT_EQ(g.Cells(2, 1), "");
    g.GroupCount(2);
    EXPECT_EQ(g.Cells(2, 4), "2");
    g.GroupMax(2);
    EXPECT_DOUBLE_EQ(g.Floats(2, 8), 8.0);
    g.GroupAvg(2);
    // Row 4 still holds the maximum 2 from the call before. The average is (1 + 2) / 2 = 1.5, so
    // an earlier result in the summary row is not counted as a value of the group.
    EXPECT_DOUBLE_EQ(g.Floats(2, 4), 1.5);

    g.UnGroup();
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(Column(g, 2), (QStringList{"group", "A", "A", "B", "B"}));
}

TEST(Group, CalculationsWithoutSummaryGoToTheHeaderAndSkipContractedNodes)
{
    TTestGrid g;
    Fill(g);
    g.Group(2);
    // Row 4 is the header of B. Contracted, it is left out by the calculations, which is why its
    // cell is still empty after the sum.
    g.ContractNode(4);
    g.GroupSum(2);
    EXPECT_DOUBLE_EQ(g.Floats(2, 1), 3.0);
    EXPECT_EQ(g.Cells(2, 4), "");
    double seen = -1;
    g.OnGroupCalc = [&](TObject *, int, int FromRow, int ToRow, double &Res) {
        // Packs both bounds into one number: rows 2 to 3 give 23. The variable keeps the last
        // call, so a later call for the contracted group B would show up as a different value.
        seen = FromRow * 10 + ToRow;
        Res = 42;
    };
    g.GroupCustomCalc(2);
    EXPECT_DOUBLE_EQ(seen, 23);
    EXPECT_DOUBLE_EQ(g.Floats(2, 1), 42.0);
}

TEST(Group, ColumnPropertyAndEdgesThatChangeNothing)
{
    TTestGrid g;
    Fill(g);
    // Column 0 is the fixed column; neither the property nor Group accepts it, and the grid stays
    // as it was.
    g.SetGroupColumn(0);
    EXPECT_EQ(g.GroupColumn(), -1);
    g.Group(0);
    EXPECT_EQ(g.RowCount(), 5);
    g.SetGroupColumn(2);
    EXPECT_EQ(g.RowCount(), 7);
    // Grouping again ungroups first.
    g.SetGroupColumn(3);
    EXPECT_EQ(g.GroupColumn(), 3);
    EXPECT_EQ(g.Cells(1, 1), "1");
    g.SetGroupColumn(-1);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(Column(g, 2), (QStringList{"group", "A", "A", "B", "B"}));
}

TEST(Group, GroupingByColumnOneWritesTheHeaderNextToIt)
{
    TTestGrid g;
    Fill(g);
    // The four names differ, so every row becomes a group of its own.
    g.Group(1);
    // The names were the group values; the header text ends in the column that moved into 1.
    EXPECT_EQ(g.Cells(1, 1), "n1");
    EXPECT_TRUE(g.IsNode(1));
    g.UnGroup();
    EXPECT_EQ(Column(g, 1), (QStringList{"", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"group", "A", "A", "B", "B"}));
}

TEST(Moves, CellControlsFollowTheirColumns)
{
    TForm form(nullptr);
    // The grid and the boxes are given the form as their owner, which is why the test deletes none
    // of them.
    TTestGrid *g = new TTestGrid(&form);
    g->SetParent(&form);
    g->SetColCount(5);
    g->SetRowCount(3);
    // One place more than there are boxes, so that the index equals the column; place 0 is not
    // used.
    TCheckBox *boxes[4];
    for (int c = 1; c <= 3; ++c) {
        boxes[c] = new TCheckBox(&form);
        boxes[c]->SetParent(g);
        g->ControlList()->AddControl(c, 1, boxes[c]);
    }
    g->SetCells(1, 1, "one");
    // Taking column 1 to 3 shifts the two columns between one to the left: 1 becomes 3, 2 becomes
    // 1 and 3 becomes 2. The controls must be renumbered in the same way or they would sit over
    // foreign cells.
    g->MoveColumn(1, 3);
    EXPECT_EQ(g->Cells(3, 1), "one");
    // Searches by the control and not by list index, so the test does not depend on the order of
    // the list. A box that has dropped out of it gives -1.
    auto columnOf = [&](TCheckBox *b) {
        for (int i = 0; i < g->ControlList()->Count(); ++i)
            if (g->ControlList()->GetControl(i)->FObject == b)
                return g->ControlList()->GetControl(i)->FX;
        return -1;
    };
    EXPECT_EQ(columnOf(boxes[1]), 3);
    EXPECT_EQ(columnOf(boxes[2]), 1);
    EXPECT_EQ(columnOf(boxes[3]), 2);

    g->SetCells(1, 2, "row2");
    g->MoveRow(2, 1);
    EXPECT_EQ(g->Cells(1, 1), "row2");
}

TEST(ColumnOrder, ResetBringsMovedAndHiddenColumnsBack)
{
    TTestGrid g;
    g.SetColCount(5);
    for (int c = 0; c < 5; ++c)
        g.SetCells(c, 0, QString("h%1").arg(c));
    // Records the present order as the one to return to, so it has to be called before the first
    // move.
    g.SetColumnOrder();
    g.MoveColumn(1, 3);
    EXPECT_EQ(g.Cells(3, 0), "h1");
    // The list holds the original column number for each present position: position 3 now shows
    // what was column 1.
    EXPECT_EQ(g.ColumnOrder()->GetInteger(3), 1);
    g.HideColumn(4);
    EXPECT_EQ(g.ColCount(), 4);
    g.ResetColumnOrder();
    EXPECT_EQ(g.ColCount(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g.Cells(c, 0), QString("h%1").arg(c));
}

TEST(ColumnOrder, ColumnsAddedLaterJoinTheList)
{
    TTestGrid g;
    g.SetColCount(3);
    g.SetColumnOrder();
    // The order was recorded with three columns, so columns 3 and 4 have no entry from that call.
    // The move and the reset below need them in the list.
    g.SetColCount(5);
    for (int c = 0; c < 5; ++c)
        g.SetCells(c, 0, QString("h%1").arg(c));
    g.MoveColumn(4, 1);
    EXPECT_EQ(g.Cells(1, 0), "h4");
    EXPECT_NO_THROW(g.ResetColumnOrder());
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g.Cells(c, 0), QString("h%1").arg(c));
}

// A grid shuffled by moves; one of them told of every move, so it goes home by the passes.
TEST(ColumnOrder, ResetEndsAsThePassesDoWithCellsLooksAndCurrentCell)
{
    TTestGrid fast, passes;
    std::vector<std::pair<int, int>> seen;
    // Having this handler is what separates the two grids: the reset of this one has to report its
    // moves, while the other has nobody to tell.
    passes.OnColumnMoved = [&seen](TObject *, int From, int To) { seen.emplace_back(From, To); };
    uint32_t state = 2024;
    auto next = [&state](int n) {
        // The sequence comes from a fixed start value and wraps at 32 bits, so each run makes the
        // same moves and a failure can be repeated.
        state = state * 134775813u + 1u;
        // Scales the 32-bit state to 0 to n - 1 by its high bits. The product needs 64 bits: half
        // of the range times 9, shifted down by 32, gives 4.
        return int((uint64_t(state) * uint32_t(n)) >> 32);
    };
    for (TTestGrid *g : {&fast, &passes}) {
        g->SetColCount(9);
        g->SetRowCount(6);
        g->SetEnhRowColMove(true);
        for (int c = 0; c < 9; ++c) {
            g->SetColWidths(c, 30 + 3 * c);
            for (int r = 0; r < 6; ++r)
                g->SetCells(c, r, QString("c%1r%2").arg(c).arg(r));
            // Colours one cell per column, in rows 1 to 5: column 7 has it in row 3 with 0x17. A
            // look left behind or moved to the wrong column is then visible.
            g->SetColors(c, 1 + c % 5, TColor(0x10 + c));
        }
        g->SetColumnOrder();
        g->FocusCell(6, 3);
    }
    for (int i = 0; i < 20; ++i) {
        const int from = next(9), to = next(9);
        fast.MoveColumn(from, to);
        passes.MoveColumn(from, to);
    }
    // Forgets the reports of the shuffle, so that what is found afterwards comes from the reset.
    seen.clear();
    fast.ResetColumnOrder();
    passes.ResetColumnOrder();
    // Without reported moves the comparison below would prove little, as both grids might have
    // gone home the same way.
    EXPECT_FALSE(seen.empty());
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(fast.ColumnOrder()->GetInteger(c), c);
        EXPECT_EQ(fast.ColWidths(c), passes.ColWidths(c));
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(fast.Cells(c, r), QString("c%1r%2").arg(c).arg(r));
            EXPECT_EQ(fast.GetColors(c, r), passes.GetColors(c, r)) << c << "," << r;
            EXPECT_EQ(passes.Cells(c, r), fast.Cells(c, r));
        }
        EXPECT_EQ(fast.GetColors(c, 1 + c % 5), TColor(0x10 + c));
    }
    // The focus was set to column 6 before the shuffle. It travels with its column and so returns
    // to 6 in both grids.
    EXPECT_EQ(fast.Col(), 6);
    EXPECT_EQ(fast.Row(), 3);
    EXPECT_EQ(passes.Col(), 6);
}

TEST(ScrollInView, AVisibleCellMovesNothingAndAFarOneComesIntoView)
{
    TTestGrid g;
    g.SetBounds(0, 0, 300, 200);
    g.SetColCount(30);
    g.SetRowCount(100);
    g.FocusCell(2, 2);
    g.ScrollInView(1, 3);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.TopRow(), 1);
    EXPECT_EQ(g.LeftCol(), 1);
    g.ScrollInView(20, 60);
    EXPECT_EQ(g.Col(), 20);
    EXPECT_EQ(g.Row(), 60);
    // The exact scroll position is left open; the checks ask just that row 60 and column 20 lie
    // between the first visible one and the last.
    EXPECT_LE(g.TopRow(), 60);
    EXPECT_GT(g.TopRow() + g.VisibleRowCount(), 60);
    EXPECT_LE(g.LeftCol(), 20);
    EXPECT_GT(g.LeftCol() + g.VisibleColCount(), 20);
    // Column 40 does not exist among the 30, so the call leaves the current cell alone.
    g.ScrollInView(40, 1);
    EXPECT_EQ(g.Col(), 20);
}

TEST(SubGroup, SecondLevelInsideTheGroupsAndBack)
{
    TTestGrid g;
    g.SetColCount(5);
    g.SetRowCount(5);
    const char *outer[] = {"A", "A", "B", "B"};
    // "x" occurs under A and under B and must give two separate subgroups, while the two
    // neighbouring "x" rows under B share one.
    const char *inner[] = {"x", "y", "x", "x"};
    for (int r = 1; r <= 4; ++r) {
        g.SetCells(1, r, QString("n%1").arg(r));
        g.SetCells(2, r, outer[r - 1]);
        g.SetCells(3, r, inner[r - 1]);
        g.SetCells(4, r, QString("z%1").arg(r));
    }
    g.Group(2);
    ASSERT_EQ(Column(g, 2), (QStringList{"", "", "x", "y", "", "x", "x"}));
    // Three inner headers bring the 7 rows to 10. The inner values move into column 3 of their
    // header rows, and column 2 stays in place but is emptied.
    g.SubGroup(2);
    EXPECT_EQ(g.GroupColumn(), 2);
    EXPECT_EQ(Column(g, 1), (QStringList{"", "A", "", "n1", "", "n2", "B", "", "n3", "n4"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Column(g, 3), (QStringList{"", "", "x", "z1", "y", "z2", "", "x", "z3", "z4"}));
    const std::pair<int, int> spans[] = {{2, 2}, {4, 2}, {7, 3}};
    for (const auto &[row, span] : spans) {
        ASSERT_TRUE(g.IsNode(row)) << row;
        EXPECT_EQ(g.GetNodeSpan(row), span) << row;
    }
    // The outer node has to grow with the headers put inside it: its 3 rows become 5.
    EXPECT_EQ(g.GetNodeSpan(1), 5);

    // Takes away the inner headers and writes their values back into column 2, leaving the outer
    // grouping as it was.
    g.SubUnGroup(2);
    EXPECT_EQ(Column(g, 1), (QStringList{"", "A", "n1", "n2", "B", "n3", "n4"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"", "", "x", "y", "", "x", "x"}));
    EXPECT_EQ(Column(g, 3), (QStringList{"", "", "z1", "z2", "", "z3", "z4"}));
    EXPECT_TRUE(g.IsNode(1));
    EXPECT_FALSE(g.IsNode(2));

    // The last column has no neighbour for its headers: nothing happens.
    const int rows = g.RowCount();
    g.SubGroup(g.ColCount() - 1);
    EXPECT_EQ(g.RowCount(), rows);
}
