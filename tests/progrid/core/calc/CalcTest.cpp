// Column and row calculations.
#include "../grid/GridFixture.h"
#include <gtest/gtest.h>

namespace {
// Records the export notifications the calculations send.
class TNotedGrid : public TTestGrid
{
public:
    // Pairs of state and row in the order of the calls, with the state as an int so that whole
    // lists can be compared.
    std::vector<std::pair<int, int>> Notes;

protected:
    void ExportNotification(TGridExportState AState, int ARow) override { Notes.emplace_back(int(AState), ARow); }
};

// Writes the texts from row 1 down and leaves row 0 as the header. The row count is set to fit
// exactly, so a second call with a shorter list also cuts the rows of columns filled before.
void FillRows(TProStringGrid &g, int col, const QStringList &texts)
{
    g.SetRowCount(texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i)
        g.SetCells(col, i + 1, texts[i]);
}
} // namespace

TEST(ColumnCalc, BlankCountsZeroAndTextIsSkipped)
{
    TTestGrid g;
    FillRows(g, 1, {"1", "2", "", "x"});
    // -1 for both bounds takes all data rows. "x" adds nothing to the sum, 1 + 2 + 0 = 3, but its
    // row still counts in the average, 3 / 4 = 0.75.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, -1, -1), 3.0);
    EXPECT_DOUBLE_EQ(g.ColumnAvg(1, -1, -1), 0.75);
    EXPECT_DOUBLE_EQ(g.ColumnMin(1, -1, -1), 0.0);
    EXPECT_DOUBLE_EQ(g.ColumnMax(1, -1, -1), 2.0);
    EXPECT_DOUBLE_EQ(g.ColumnDistinct(1, -1, -1), 4.0);
    // The deviation doesn't skip text as the sum does: the "x" makes it raise.
    EXPECT_EQ(GridErrorOf([&] { g.ColumnStdDev(1, -1, -1); }), "Cell does not contain a float value");
    // A first cell that is no number is the start value of minimum and maximum: it raises.
    EXPECT_EQ(GridErrorOf([&] { g.ColumnMax(1, 4, 4); }), "Cell does not contain a float value");
}

TEST(ColumnCalc, StdDevDistinctAndEmptyRanges)
{
    TTestGrid g;
    FillRows(g, 1, {"2", "4", "4", "4", "5", "5", "7", "9"});
    // Mean 5, squared deviations 9+1+1+1+0+0+4+16 = 32, 32 / 8 = 4.
    EXPECT_DOUBLE_EQ(g.ColumnStdDev(1, -1, -1), 2.0);
    // Rows 1 to 4 hold 2, 4, 4 and 4, so 14 / 4 = 3.5.
    EXPECT_DOUBLE_EQ(g.ColumnAvg(1, 1, 4), 3.5);
    // This cuts the grid from nine rows to four, so row 4 in the second range below is past the
    // end and reads as empty. "a" and "A" count as one value.
    FillRows(g, 2, {"a", "A", "b"});
    EXPECT_DOUBLE_EQ(g.ColumnDistinct(2, 1, 3), 2.0);
    EXPECT_DOUBLE_EQ(g.ColumnDistinct(2, 1, 4), 3.0) << "an empty text is one more value";

    // A range whose start lies after its end is empty and gives 0 without an error. The minimum is
    // the exception, because it reads row 3 before looking at the range.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 3, 2), 0.0);
    EXPECT_DOUBLE_EQ(g.ColumnAvg(1, 3, 2), 0.0);
    EXPECT_DOUBLE_EQ(g.ColumnStdDev(1, 3, 2), 0.0);
    EXPECT_DOUBLE_EQ(g.ColumnDistinct(1, 3, 2), 0.0);
    EXPECT_DOUBLE_EQ(g.ColumnMin(1, 3, 2), 4.0) << "the start value";
}

TEST(ColumnCalc, FooterRowsAndMergedCellsStayOut)
{
    TTestGrid g;
    FillRows(g, 1, {"5", "7", "1", "100"});
    // Row 4 with its 100 becomes the footer, and the default range then ends at row 3: 5 + 7 + 1 =
    // 13.
    g.SetFixedFooters(1);
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, -1, -1), 13.0);
    g.MergeCells(1, 1, 1, 2);
    // Row 2 lies under the block of row 1: only the base cell counts.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, -1, -1), 6.0);
    EXPECT_DOUBLE_EQ(g.ColumnMax(1, -1, -1), 5.0);
    EXPECT_DOUBLE_EQ(g.ColumnAvg(1, -1, -1), 2.0) << "6 over the 3 rows of the range";
}

TEST(ColumnCalc, RangesBeyondTheShownRowsCountRealRows)
{
    TTestGrid g;
    FillRows(g, 1, {"1", "2", "3", "4", "5"});
    // RowCount drops from 6 to 5, and from here on shown and real row numbers differ below the
    // hidden row.
    g.HideRow(2);
    ASSERT_EQ(g.RowCount(), 5);
    // Shown rows 1..4 are real rows 1, 3, 4, 5; row 5 is past the end and empty.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, 5), 13.0);
    // A range past RowCount counts real rows, the hidden row 2 among them.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, 1, 6), 15.0);
    // Row 6 is past the real rows as well, and its blank cell counts as 0.
    EXPECT_DOUBLE_EQ(g.ColumnMin(1, 1, 6), 0.0);
}

TEST(ColumnCalc, NotificationsAndCustomCalculations)
{
    TNotedGrid g;
    FillRows(g, 1, {"1", "x", "3"});
    // Row 2 holds "x" and sends no next-row note. The start note carries the first row and the
    // closing one carries -1.
    g.ColumnSum(1, -1, -1);
    const std::vector<std::pair<int, int>> expected = {
        {esExportStart, 1}, {esExportNextRow, 1}, {esExportNextRow, 3}, {esExportDone, -1}};
    EXPECT_EQ(g.Notes, expected);

    EXPECT_DOUBLE_EQ(g.ColumnCustomCalc(1, -1, -1), 0.0);
    // The event gets the bounds as the caller passed them: -1 isn't turned into a row first, so
    // the result is 200 - 10 + 4 = 194.
    g.OnColumnCalc = [](TObject *, int c, int f, int t, double &res) { res = c * 100 + f * 10 + t; };
    EXPECT_DOUBLE_EQ(g.ColumnCustomCalc(2, -1, 4), 2 * 100 - 10 + 4);
    // The result starts at 0 before the event, so adding 0.5 gives exactly 0.5.
    g.OnGroupCalc = [](TObject *, int, int, int, double &res) { res += 0.5; };
    EXPECT_DOUBLE_EQ(g.GroupCustomCalc(1, 1, 2), 0.5);
}

TEST(RowCalc, SumAverageMinimumMaximum)
{
    TTestGrid g;
    const QStringList row = {"1", "x", "2.5", "", "-3"};
    for (int c = 0; c < row.size(); ++c)
        g.SetCells(c, 1, row[c]);
    // 1 + 2.5 + 0 - 3 = 0.5. The average divides by all five columns, text and blank included,
    // which gives 0.1.
    EXPECT_DOUBLE_EQ(g.RowSum(1, 0, 4), 0.5);
    EXPECT_DOUBLE_EQ(g.RowAvg(1, 0, 4), 0.1);
    EXPECT_DOUBLE_EQ(g.RowMin(1, 0, 4), -3.0);
    EXPECT_DOUBLE_EQ(g.RowMax(1, 0, 4), 2.5);
    EXPECT_DOUBLE_EQ(g.RowSum(1, 3, 2), 0.0);
    EXPECT_DOUBLE_EQ(g.RowAvg(1, 3, 2), 0.0);
    // The range is empty, so what comes back is the start value from column 2.
    EXPECT_DOUBLE_EQ(g.RowMax(1, 2, 1), 2.5);
    // Column 1 holds "x", and as the start value it has to be a number.
    EXPECT_EQ(GridErrorOf([&] { g.RowMin(1, 1, 4); }), "Cell does not contain a float value");
    g.MergeCells(2, 1, 2, 1);
    EXPECT_DOUBLE_EQ(g.RowSum(1, 0, 4), 0.5) << "the covered column 3 is empty anyway";
    // The value is put under the merged block on purpose: if covered cells counted, the sum would
    // be 100.5.
    g.SetGridCell(3, 1, "100");
    EXPECT_DOUBLE_EQ(g.RowSum(1, 0, 4), 0.5) << "a covered cell never counts";
}

namespace {
// Opens the grouping column and the cell graphics, so that group rows can be made by hand.
class TNodeGrid : public TTestGrid
{
public:
    using TProStringGrid::CreateCellGraphic;
    using TProStringGrid::FGroupColumn;
};
} // namespace

TEST(ColumnCalc, GroupRowsStayOutOnlyWhileGrouped)
{
    TNodeGrid g;
    FillRows(g, 1, {"1", "2", "4", "8"});
    // Rows 1 and 4 are marked as node and summary in column 0. The marks alone change nothing: all
    // four values still add up to 15.
    g.CreateCellGraphic(0, 1)->SetCellType(ctNode);
    g.CreateCellGraphic(0, 4)->SetCellType(ctSummary);
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, -1, -1), 15.0);
    // Marked grouped without regrouping the rows.
    g.FGroupColumn = 2;
    // Now rows 1 and 4 drop out, and 2 + 4 = 6 remains.
    EXPECT_DOUBLE_EQ(g.ColumnSum(1, -1, -1), 6.0);
    // The start value is read without the row test.
    EXPECT_DOUBLE_EQ(g.ColumnMax(1, -1, -1), 4.0);
    // The 1 stands in the node row and comes in only as the start value; the rows that pass the
    // test would give 2.
    EXPECT_DOUBLE_EQ(g.ColumnMin(1, -1, -1), 1.0);
}
