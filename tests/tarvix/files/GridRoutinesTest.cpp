// Checks and copies over grids, and the statistics routines that read the main window's state.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/Exceptions.h"
#include "workspace/TarvixHelpers.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Rows of cells, row 0 and column 0 being the titles.
template <typename Grid>
void Fill(Grid &g, const std::vector<std::vector<QString>> &rows)
{
    // Needs at least one row, since the column count comes from the title row. SetCells takes the
    // column before the row, the reverse of the nesting in rows.
    g.SetRowCount(static_cast<int>(rows.size()));
    g.SetColCount(static_cast<int>(rows[0].size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            g.SetCells(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
}

}  // namespace

TEST(GridChecks, PositiveRealsReportOrRaise)
{
    TStringGrid g(nullptr);
    // The value 2e-3 must parse as a real, so exponent notation passes. The 0.0 in the last cell
    // fails because zero does not count as positive.
    Fill(g, {{"species", "s1", "s2"}, {"a", "0.5", "2e-3"}, {"b", "3", "0.0"}});
    TUiScript script;
    EXPECT_FALSE(CheckPositiveReals(&g));
    EXPECT_EQ(script.Messages(), QStringList{"Non-positive real @ Row 2 Col 2"});
    g.SetCells(2, 2, "7.25");
    EXPECT_TRUE(CheckPositiveReals(&g));
    // Text that is not a number leaves by exception instead of returning false, so a caller has to
    // handle both outcomes.
    g.SetCells(1, 1, "n/a");
    EXPECT_THROW(CheckPositiveReals(&g), EConvertError);
}

TEST(GridChecks, DiversityLimitsCountDataRowsAndColumns)
{
    struct Case
    {
        int rows, cols;
        QString message;
    };
    // The counts include the title row and column: 3401 rows hold 3400 data rows and pass, 3402
    // fail. When both limits are exceeded only the row message is expected.
    const std::vector<Case> cases = {
        {3401, 101, ""},
        {3402, 101, "Species Diversity Row Count Maximum = 3400"},
        {3401, 102, "Species Diversity Column Count Maximum = 100"},
        {3402, 102, "Species Diversity Row Count Maximum = 3400"},
    };
    for (const auto &c : cases) {
        TStringGrid g(nullptr);
        g.SetRowCount(c.rows);
        g.SetColCount(c.cols);
        TUiScript script;
        EXPECT_EQ(CheckDiversityLimits(&g), c.message.isEmpty()) << c.rows << " x " << c.cols;
        EXPECT_EQ(script.Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST(GridChecks, NonZeroRowsStopAtTheFirstEmptyRow)
{
    // The first index is the column and the second the row. Column 0 holds the values tested, here
    // 0.5, 1, 0 and 2 for rows 1 to 4, so row 3 is the empty one.
    Real_Matrix m(3, 5);
    for (int r : {1, 2, 4})
        m[0][r] = 0.5 * r;
    // Starting at 99 shows that the check sets both outputs itself, on success as well as on
    // failure.
    int32_t nonZero = 99, rowError = 99;
    {
        TUiScript script;
        CheckNonZeroRows(m, 4, nonZero, rowError);
        EXPECT_EQ(nonZero, -1);
        EXPECT_EQ(rowError, 3);
        // The caller names the row: the check itself says nothing.
        EXPECT_TRUE(script.Messages().isEmpty());
    }
    TUiScript script;
    // Only rows 1 and 2 are examined, so the empty row 3 is not reached and the error row is 0.
    CheckNonZeroRows(m, 2, nonZero, rowError);
    EXPECT_EQ(nonZero, 2);
    EXPECT_EQ(rowError, 0);
    // More grid rows than the matrix has: the walk ends with the matrix.
    m[0][3] = 1;
    CheckNonZeroRows(m, 50, nonZero, rowError);
    EXPECT_EQ(nonZero, 4);
    EXPECT_TRUE(script.Messages().isEmpty());
}

TEST(GridCopies, ColumnsTitlesAndIntegers)
{
    TStringGrid src(nullptr), a(nullptr), b(nullptr);
    Fill(src, {{"species", "s1", "s2", "s3"}, {"x", "1", "2", "3"}, {"y", "4", "5", "6"}});
    a.SetRowCount(9);
    CopyColumnsToGrids(&src, &a, &b, 3, 1);
    for (TStringGrid *g : {&a, &b}) {
        EXPECT_EQ(g->RowCount(), 3);
        // The title column comes first, then source columns 3 and 1 in argument order. The two
        // trailing blanks are columns the copy left empty.
        EXPECT_EQ(g->Rows(0)->CommaText(), "species,s3,s1,,");
        EXPECT_EQ(g->Rows(2)->CommaText(), "y,6,4,,");
    }

    TStringGrid titles(nullptr);
    titles.SetRowCount(2);
    CopyRowTitles(&src, &titles);
    EXPECT_EQ(titles.RowCount(), 2);
    EXPECT_EQ(titles.Cells(0, 1), "x");
    EXPECT_EQ(titles.Cells(0, 2), "y");  // kept in the store beyond the count

    const std::vector<int32_t> ints = {7, -3, 0};
    // Element 0 lands in row 1, below the title row, and a zero is written as "0", not left blank.
    IntsToGridColumn(ints, &titles);
    EXPECT_EQ(titles.Cells(1, 0), "");
    EXPECT_EQ(titles.Cells(1, 1), "7");
    EXPECT_EQ(titles.Cells(1, 2), "-3");
    EXPECT_EQ(titles.Cells(1, 3), "0");
}

TEST_F(MainWindowFixture, RoutinesReadTheMainWindowsRunState)
{
    // Tail probabilities over the main window's iteration count.
    Tarvix->Iterations = 4;
    const std::vector<double> sims = {1, 3, 3, 2, 99};
    double p1 = -1, p2 = -1;
    int32_t greater, equal, less;
    // Only the first 4 values count, so 99 is ignored. The counts are taken from the observed 2.0:
    // it is greater than 1, equal to 2 and less than both 3s. Hence p1 = (1 + 1) / 4 and p2 = (1 +
    // 2) / 4.
    TailProbabilities(sims, 2.0, p1, p2, greater, equal, less);
    EXPECT_EQ(greater, 1);
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(less, 2);
    EXPECT_DOUBLE_EQ(p1, 0.5);
    EXPECT_DOUBLE_EQ(p2, 0.75);

    // Site 2 of 3 is empty: site 3 moves into column 2.
    Tarvix->info_Mat = {4, 3, 3, 2};
    Matrix m(4, 3);
    m[1][1] = 1, m[3][1] = 1, m[3][2] = 1;
    MarginalTotals(m);
    // Row 0 of a column holds its total, here 1 + 1 for site 3.
    EXPECT_EQ(m[3][0], 2);
    DropEmptyColumns(m);
    EXPECT_EQ(Tarvix->info_Mat[2], 2);
    EXPECT_EQ(m[2][1], 1);
    EXPECT_EQ(m[2][2], 1);
    EXPECT_EQ(m[3][1], 0);

    // Species rows counted over the main grid's data rows (5 by default).
    Matrix rows(6, 6);
    for (int r : {1, 3, 5})
        rows[0][r] = r;
    // Empty rows 2 and 4 are skipped here, whereas CheckNonZeroRows below stops at the first one
    // and replaces the count with -1.
    CountNonZeroRows(rows);
    EXPECT_EQ(Tarvix->NonZeroRows, 3);
    Real_Matrix real(6, 6);
    for (int r = 1; r < 6; ++r)
        real[0][r] = 1;
    real[0][4] = 0;
    TUiScript script;
    CheckNonZeroRows(real);
    EXPECT_EQ(Tarvix->RowError, 4);
    EXPECT_EQ(Tarvix->NonZeroRows, -1);
}
