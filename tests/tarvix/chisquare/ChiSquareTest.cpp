// The chi-square test: its expected matrix, statistic and null models, and the run from the
// main grid to the results window with its refusals and files.
#include "app/AnalysisLinks.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/System.h"
#include "models/standard/ChiSquareMain.h"
#include "models/standard/ChiSquareOpts.h"
#include "models/standard/ChiSquareSims.h"
#include "tests/common/GridTextFit.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <QTimer>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// ---- Statistic and null models, window-free -----------------------------------------------------

TEST(ChiSquareStatistic, SumsSquaredDeviationsOverExpected)
{
    Matrix m(2, 2);
    Real_Matrix e(2, 2);
    // Each count is 2 away from its expected value, so each term is 4 divided by that value. The
    // expected values come from the table's own totals: column 0 sums to 40, row 0 to 30, and 40 *
    // 30 / 100 = 12.
    const int obs[2][2] = {{10, 30}, {20, 40}};  // [column][row]
    const double exp[2][2] = {{12, 28}, {18, 42}};
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) {
            m[c][r] = obs[c][r];
            e[c][r] = exp[c][r];
        }
    // 4/12 + 4/18 + 4/28 + 4/42
    EXPECT_NEAR(ChiSquareStatistic(m, e, 2, 2), 0.7936507936507936, 1e-15);
}

TEST(ChiSquareNullModels, EachModelKeepsItsMarginsAndDrawsItsLaw)
{
    const std::vector<int32_t> rowTotals{30, 70}, colTotals{40, 60};
    std::vector<double> rowLine, colLine;
    // The totals become shares of their sum: 30 and 70 give 0.3 and 0.7.
    ProportionLine(rowTotals, rowLine);
    ProportionLine(colTotals, colLine);
    TCumulativeLine rows, cols;
    rows.Assign(rowLine);
    cols.Assign(colLine);
    bool stop = false;
    TSimContext ctx;
    // The context holds a pointer to the caller's flag, which the placement sets when it has to
    // give up; the flag must outlive the context.
    ctx.InterruptFlag = &stop;
    TEventSlice slice(ctx);
    Matrix s(2, 2);
    // A fixed seed makes the draws the same on every run, so the statistical bound at the end
    // either always holds or never does.
    RandSeed = 17;
    const int tables = 2000;
    std::array<double, 4> cell{};
    for (int k = 0; k < tables; ++k) {
        // The three models fill the same matrix in turn without a reset between them. The exact
        // sums after each call therefore also show that nothing of the previous table is left in
        // it.
        RandomizeColumnTotals(s, colTotals, 2);
        ASSERT_EQ(s[0][0] + s[0][1], 40);
        ASSERT_EQ(s[1][0] + s[1][1], 60);
        RandomizeRowTotals(s, rowTotals, 2);
        ASSERT_EQ(s[0][0] + s[1][0], 30);
        ASSERT_EQ(s[0][1] + s[1][1], 70);
        // This model keeps only the grand total of 100; row and column sums vary from table to
        // table. Its tables alone are added up in cell, in the order column 0 row 0, column 0 row
        // 1, column 1 row 0, column 1 row 1, which is the order of p below.
        RandomizeMatrixUnits(s, rows, cols, rowLine, colLine, 100, ctx, slice);
        ASSERT_EQ(s[0][0] + s[0][1] + s[1][0] + s[1][1], 100);
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r) cell[2 * c + r] += s[c][r];
    }
    EXPECT_FALSE(stop);
    // A unit falls in a cell with its row's times its column's proportion.
    const double p[4] = {0.4 * 0.3, 0.4 * 0.7, 0.6 * 0.3, 0.6 * 0.7};
    const double units = 100.0 * tables;
    // The bound is four standard errors of a share over 200000 units. For p = 0.12 that is 4 *
    // sqrt(0.12 * 0.88 / 200000), about 0.0029.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cell[i] / units, p[i], 4 * std::sqrt(p[i] * (1 - p[i]) / units)) << i;
}

TEST(ChiSquareNullModels, CumulativeSearchAgreesWithTheLinearScan)
{
    RandSeed = 2;
    for (int trial = 0; trial < 200; ++trial) {
        // Random(12) gives 0 to 11, so lines have 1 to 12 entries, the single-entry line included.
        const int n = 1 + Random(12);
        std::vector<int32_t> totals(static_cast<size_t>(n));
        for (int32_t &t : totals) t = Random(5);
        // Other totals may be zero, which gives flat stretches in the running sum; the first is
        // raised so that it is at least 1.
        totals[0] += 1;
        // A negative last total can make the running sum fall at its end, and a search by halves
        // needs a sum that never falls. This is set on trials 0, 7, 14 and so on.
        if (trial % 7 == 0) totals[static_cast<size_t>(n - 1)] = -1;  // falls back to the scan
        std::vector<double> line;
        ProportionLine(totals, line);
        TCumulativeLine cum;
        cum.Assign(line);
        for (int d = 0; d < 50; ++d) {
            // Random() stays below 1, so the upper end is tried by hand. There rounding may leave
            // the running sum just short of u, and the position must then be the last one.
            const double u = d == 0 ? 1.0 : Random();
            int scan = n - 1;
            double running = 0;
            for (int i = 0; i < n; ++i) {
                running += line[static_cast<size_t>(i)];
                // The first position whose running sum reaches u wins, and equality counts. With
                // shares 0.25 and 0.75, u = 0.25 gives position 0 and u = 0.26 gives position 1.
                if (running >= u) {
                    scan = i;
                    break;
                }
            }
            ASSERT_EQ(cum.PositionOf(u), scan) << trial << " " << u;
        }
    }
}

// The placement as first written: two draws per unit, each position by a scan of the running
// proportions. The engine must give the same cells and leave the generator where it did, on
// short lines and on long ones (searched in different ways), with empty rows and columns.
TEST(ChiSquareNullModels, MatrixPlacementIsTheScansDrawForDraw)
{
    // Adds up in the same order as the proportions stand and falls back to the last position, the
    // rule the test above checks for PositionOf.
    const auto scan = [](const std::vector<double> &Line, double U) {
        double running = 0;
        for (size_t i = 0; i < Line.size(); ++i) {
            running += Line[i];
            if (running >= U) return static_cast<int32_t>(i);
        }
        return static_cast<int32_t>(Line.size()) - 1;
    };
    struct Case
    {
        int cols, rows, total;
        uint32_t seed;
    };
    // The 1 x 1 table has one possible result, yet its units must still use up their draws, which
    // the check of the generator shows.
    for (const Case &c : {Case{20, 20, 100000, 1}, Case{1, 1, 50, 2}, Case{3, 33, 20000, 3}, Case{70, 5, 20000, 4},
                          Case{300, 2, 20000, 5}}) {
        std::vector<int32_t> rowTotals(static_cast<size_t>(c.rows)), colTotals(static_cast<size_t>(c.cols));
        RandSeed = c.seed;
        // About a quarter of the totals are zero and the others run from 1 to 500.
        for (int32_t &t : rowTotals) t = Random(4) == 0 ? 0 : 1 + Random(500);
        for (int32_t &t : colTotals) t = Random(4) == 0 ? 0 : 1 + Random(500);
        // The first row and column must not be empty: the engine gives up on a line that starts
        // with a zero share, as the next test shows.
        rowTotals[0] = colTotals[0] = 1;
        std::vector<double> rowLine, colLine;
        ProportionLine(rowTotals, rowLine);
        ProportionLine(colTotals, colLine);

        Matrix expected(c.cols, c.rows);
        // Making the totals used up draws, so the seed is set again here and once more before the
        // engine runs; both placements must start from the same state.
        RandSeed = c.seed;
        for (int k = 0; k < c.total; ++k) {
            // The two draws are separate statements to fix their order, the column's first and the
            // row's second. Swapped, the same seed would give another table.
            const double u1 = Random();
            const double u2 = Random();
            ++expected[scan(colLine, u1)][scan(rowLine, u2)];
        }
        const uint32_t after = RandSeed;

        TCumulativeLine rows, cols;
        rows.Assign(rowLine);
        cols.Assign(colLine);
        bool stop = false;
        TSimContext ctx;
        ctx.InterruptFlag = &stop;
        TEventSlice slice(ctx);
        Matrix s(c.cols, c.rows);
        RandSeed = c.seed;
        RandomizeMatrixUnits(s, rows, cols, rowLine, colLine, c.total, ctx, slice);
        EXPECT_TRUE(s == expected) << c.cols << " x " << c.rows;
        // Equal cells alone would not show a draw too many or too few. An analysis goes on drawing
        // after this call, so a shifted generator would change what follows.
        EXPECT_EQ(RandSeed, after) << c.cols << " x " << c.rows;
    }
}

TEST(ChiSquareNullModels, ZeroFirstRowCannotBePlaced)
{
    // The row shares are 0 and 1, so the first row has nothing to take units with.
    const std::vector<int32_t> rowTotals{0, 5}, colTotals{2, 3};
    std::vector<double> rowLine, colLine;
    ProportionLine(rowTotals, rowLine);
    ProportionLine(colTotals, colLine);
    TCumulativeLine rows, cols;
    rows.Assign(rowLine);
    cols.Assign(colLine);
    bool stop = false;
    QStringList shown;
    TSimContext ctx;
    ctx.InterruptFlag = &stop;
    // Collects the text the engine would otherwise have no window to show in.
    ctx.ShowMessage = [&](const QString &m) { shown << m; };
    TEventSlice slice(ctx);
    Matrix s(2, 2);
    RandomizeMatrixUnits(s, rows, cols, rowLine, colLine, 5, ctx, slice);
    EXPECT_TRUE(stop);
    EXPECT_EQ(shown, QStringList("Unable to satisfy restraints. Aborting simulation."));

    // A later zero row just never receives a unit.
    stop = false;
    // The flag and the list still hold the outcome of the refused placement, and the checks below
    // need them clear.
    shown.clear();
    const std::vector<int32_t> laterZero{5, 0};
    ProportionLine(laterZero, rowLine);
    // The engine is given both the plain line and its cumulative form, so both have to be made
    // again from the new totals.
    rows.Assign(rowLine);
    for (int k = 0; k < 100; ++k) {
        RandomizeMatrixUnits(s, rows, cols, rowLine, colLine, 5, ctx, slice);
        // The running sum is 1 from the first row on, so a draw is settled there before the empty
        // row is reached.
        ASSERT_EQ(s[0][1] + s[1][1], 0);
    }
    EXPECT_TRUE(shown.isEmpty());
}

// ---- The dialog and the run ------------------------------------------------------------------------

class ChiSquare : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and LinkAnalyses last, once both forms exist. TearDown goes
        // the other way round.
        MainWindowFixture::SetUp();
        ChiSquareShell = create<TChiSquareShell>();
        ChiSquareOpts = create<TChiSquareOpts>();
        LinkAnalyses();
    }

    void TearDown() override
    {
        destroy(ChiSquareOpts);
        destroy(ChiSquareShell);
        MainWindowFixture::TearDown();
    }

    static void SetTable(const std::vector<std::vector<const char *>> &Rows)
    {
        // Rows is given as one reads a table, while the grid is addressed column first and keeps
        // row 0 and column 0 for titles: in {{"10", "20"}, {"30", "40"}} the "20" goes to Cells(2,
        // 1) of a 3 x 3 grid. Rows must not be empty and its lines must be as long as the first.
        // Cell texts are put in unchecked, so tests can pass bad ones.
        TProStringGrid *g = Tarvix->MainGrid;
        const int cols = static_cast<int>(Rows[0].size());
        g->SetRowCount(static_cast<int>(Rows.size()) + 1);
        g->SetColCount(cols + 1);
        g->SetCells(0, 0, QStringLiteral("species"));
        for (int c = 1; c <= cols; ++c) g->SetCells(c, 0, QStringLiteral("s%1").arg(c));
        for (int r = 1; r <= static_cast<int>(Rows.size()); ++r) {
            g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
            for (int c = 1; c <= cols; ++c) g->SetCells(c, r, QString::fromLatin1(Rows[r - 1][c - 1]));
        }
    }

    // The Chi-square command with the dialog set up by Step; Shown tells whether results showed.
    static void Start(const char *Iterations, const std::function<void()> &Step = {}, bool *Shown = nullptr)
    {
        WhileShown(
            ChiSquareShell,
            [&] {
                // The dialog has its expected matrix by the time the inner steps run. Step comes
                // after the iterations and seed are typed and before Run1, so it can change any of
                // them or the expected cells.
                WhileShown(ChiSquareOpts, [] { Tarvix->ChiSquare1->Click(); }, [&] {
                    ChiSquareOpts->IterationsEdit->SetText(QString::fromLatin1(Iterations));
                    ChiSquareOpts->RandomSeedEdit->SetText(QStringLiteral("5"));
                    if (Step) Step();
                    ChiSquareOpts->Run1->Click();
                });
            },
            [&] {
                // Set when the results window shows and not touched otherwise, so the caller has
                // to start it at false.
                if (Shown) *Shown = true;
            });
    }

    static QStringList Summary() { return ChiSquareShell->Memo1->Lines()->ToStringList(); }
};

TEST_F(ChiSquare, ExpectedMatrixFromTheTotals)
{
    SetTable({{"10", "20"}, {"30", "40"}});
    ASSERT_TRUE(ChiSquareOpts->CalculateExpectedMatrix());
    EXPECT_EQ(ChiSquareOpts->RowTotal, (std::vector<double>{30, 70}));
    EXPECT_EQ(ChiSquareOpts->ColTotal, (std::vector<double>{40, 60}));
    EXPECT_EQ(ChiSquareOpts->IntegerRowTotal, (std::vector<int32_t>{30, 70}));
    EXPECT_EQ(ChiSquareOpts->IntegerColTotal, (std::vector<int32_t>{40, 60}));
    EXPECT_EQ(ChiSquareOpts->MatrixTotal, 100);
    EXPECT_EQ(ChiSquareOpts->IntegerMatrixTotal, 100);
    // Each value is row total times column total over the grand total: 30 * 40 / 100 = 12 for the
    // first cell and 70 * 60 / 100 = 42 for the last, written with seven decimals.
    TStringGrid *e = ChiSquareOpts->ExpectedGrid;
    EXPECT_EQ(e->Cells(1, 1), "12.0000000");
    EXPECT_EQ(e->Cells(2, 1), "18.0000000");
    EXPECT_EQ(e->Cells(1, 2), "28.0000000");
    EXPECT_EQ(e->Cells(2, 2), "42.0000000");
    EXPECT_EQ(e->Cells(0, 2), "sp2");
    EXPECT_EQ(e->Cells(2, 0), "s2");
}

TEST_F(ChiSquare, RunReportsTheIndexBlockAndBothMatrices)
{
    SetTable({{"10", "20"}, {"30", "40"}});
    Start("50", [] { ChiSquareOpts->SaveMatrixCheckBox->SetChecked(true); });
    const QStringList s = Summary();
    ASSERT_GT(s.size(), 30);
    EXPECT_EQ(s[1], "Rows = 2; Columns = 2");
    EXPECT_EQ(s[2], "Iterations = 50");
    EXPECT_EQ(s[3], "Random seed = 5");
    EXPECT_EQ(s[6], "INDEX");
    // The same counts as in the statistic's own test, 0.79365079..., here rounded to five
    // decimals.
    EXPECT_EQ(s[7], "Observed index = 0.79365");
    const int h = static_cast<int>(s.indexOf("Histogram          # Simulations"));
    ASSERT_GT(h, 0);
    EXPECT_EQ(s[h + 1], "  ");
    // The blank lines at h + 1 and h + 14 enclose twelve lines of histogram, and the rule follows
    // directly.
    EXPECT_EQ(s[h + 14], "  ");
    EXPECT_EQ(s[h + 15], QString(46, QLatin1Char('_')));
    const int in = static_cast<int>(s.indexOf("INPUT MATRIX:"));
    // The titles start two lines below the heading. Rows in the summary end with a blank after
    // their last cell.
    EXPECT_EQ(s.mid(in + 2, 3), QStringList({"species s1 s2 ", "sp1 10 20 ", "sp2 30 40 "}));
    const int ex = static_cast<int>(s.indexOf("EXPECTED MATRIX:"));
    EXPECT_EQ(s[ex + 3], "sp1 12.0000000 18.0000000 ");
    // The dialog and the results window show the expected values whole.
    EXPECT_EQ(CellsCutInTheirColumns(ChiSquareOpts->ExpectedGrid), QStringList());
    EXPECT_EQ(CellsCutInTheirColumns(ChiSquareShell->ExpectedGrid), QStringList());
    // The lead "Standardized Effect Size = " is 27 characters long, so mid(27) leaves the value. A
    // single run enters it in the batch grid too, in the first row below the headings.
    QString ses;
    for (const QString &l : s)
        if (l.startsWith("Standardized Effect Size = ")) ses = l.mid(27);
    EXPECT_EQ(Tarvix->BatchGrid->Cells(1, 1), ses);
    EXPECT_EQ(ChiSquareShell->ChiSquareMemo->Lines()->Strings(0), "Observed index = 0.79365");
    // The chi-square's page names the value it shows as its lines do.
    EXPECT_EQ(ChiSquareShell->ChiSquareMemo->Lines()->Strings(0), ChiSquareShell->ObservedGroup->Caption() + " = 0.79365");
    EXPECT_FALSE(Progress->Visible());
    // The last simulated table went to Sim50.txt with the titles; randomize matrix keeps 100.
    const QList<QByteArray> lines = Read("Sim50.txt").split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("species s1 s2"));
    int total = 0;
    // Splitting at LF leaves a CR at the end of each line; trimmed() takes it off, and mid(1)
    // drops the species title. The sum must be that of the input, 10 + 20 + 30 + 40.
    for (int r = 1; r <= 2; ++r)
        for (const QByteArray &v : lines[r].trimmed().split(' ').mid(1)) total += v.toInt();
    EXPECT_EQ(total, 100);
}

TEST_F(ChiSquare, RefusalsBeforeAnySimulation)
{
    struct Case
    {
        std::vector<std::vector<const char *>> table;
        std::function<void()> step;
        const char *iterations;
        // The messages in the order they appear. Counts that cannot be read or expected values
        // that fail while the matrix is being made give a second message from the grid; a fault
        // found by the dialog's own Run gives one.
        QStringList messages;
    };
    const Case cases[] = {
        {{{"2.5", "1"}, {"3", "4"}}, {}, "10",
         {"Data cell is not a whole number: row \"sp1\", column \"s1\", text \"2.5\". Aborting simulation.",
          "Expected Grid 0 error: "}},
        {{{"", "1"}, {"3", "4"}}, {}, "10", {"Cell value is not a valid integer.", "Expected Grid 0 error: "}},
        // Its totals and expected values are all positive; the count itself is no count.
        {{{"10", "-3"}, {"30", "40"}}, {}, "10", {"Negative count @ Row 1 Col 2", "Expected Grid 0 error: "}},
        // A table with no counts gives zeros, which are no expected values.
        {{{"0", "0"}, {"0", "0"}}, {}, "10", {"Non-positive real @ Row 1 Col 1", "Expected Grid 0 error: "}},
        // An expected value the dialog shows is checked by its Run, which then keeps it open.
        {{{"10", "20"}, {"30", "40"}}, [] { ChiSquareOpts->ExpectedGrid->SetCells(2, 1, "0"); }, "10",
         {"Non-positive real @ Row 1 Col 2"}},
        {{{"10", "20"}, {"30", "40"}}, [] { ChiSquareOpts->ExpectedGrid->SetCells(2, 1, "abc"); }, "10",
         {"Expected matrix cell is not a number: row 1 \"sp1\", column \"s2\", text \"abc\"."}},
        {{{"10", "20"}, {"30", "40"}}, {}, "0", {"Iterations must be > 0."}},
    };
    for (const Case &c : cases) {
        SetTable(c.table);
        // The memo is emptied first so that the check for an empty summary speaks about this case
        // alone.
        ChiSquareShell->Memo1->Lines()->Clear();
        TUiScript ui;
        bool shown = false;
        Start(c.iterations, c.step, &shown);
        EXPECT_EQ(ui.Messages(), c.messages) << c.messages.join('|').toStdString();
        EXPECT_FALSE(shown);
        EXPECT_FALSE(Progress->Visible());
        EXPECT_TRUE(Summary().isEmpty());
    }
}

TEST_F(ChiSquare, RunChecksTheExpectedGridItself)
{
    // Run is called directly here, without the dialog and its checks, so what it refuses it has
    // found itself. The expected matrix and the iterations have to be supplied by hand.
    SetTable({{"10", "20"}, {"30", "40"}});
    ASSERT_TRUE(ChiSquareOpts->CalculateExpectedMatrix());
    Tarvix->Iterations = 10;
    {
        // Cells takes the column first, so this is row 1, column 2, as the message says.
        ChiSquareOpts->ExpectedGrid->SetCells(2, 1, "0");
        TUiScript ui;
        ChiSquareShell->Run();
        EXPECT_EQ(ui.Messages(), QStringList({"Non-positive real @ Row 1 Col 2", "Expected Grid 0 error: "}));
        EXPECT_TRUE(Tarvix->InterruptFlag);
    }
    {
        // A first row without counts cannot take units; expected cells set by hand let it run.
        SetTable({{"0", "0"}, {"30", "40"}});
        // The calculation succeeds although the first row's total is 0 and its expected values
        // come out as zeros.
        ASSERT_TRUE(ChiSquareOpts->CalculateExpectedMatrix());
        // Ones pass the check for positive values, but the placement goes by the row totals 0 and
        // 70, not by these cells, and so still gives up.
        for (int c = 1; c <= 2; ++c) ChiSquareOpts->ExpectedGrid->SetCells(c, 1, "1");
        ChiSquareShell->Memo1->Lines()->Clear();
        TUiScript ui;
        ChiSquareShell->Run();
        EXPECT_EQ(ui.Messages(), QStringList("Unable to satisfy restraints. Aborting simulation."));
        EXPECT_FALSE(Progress->Visible());
        EXPECT_TRUE(Summary().isEmpty());
        SetTable({{"10", "20"}, {"30", "40"}});
    }
    {
        ASSERT_TRUE(ChiSquareOpts->CalculateExpectedMatrix());
        // Two rows with the titles against three in the input grid: the sizes are compared before
        // any cell is used.
        ChiSquareOpts->ExpectedGrid->SetRowCount(2);
        TUiScript ui;
        ChiSquareShell->Run();
        EXPECT_EQ(ui.Messages(), QStringList("Expected Row/Col counts <> Input Row/Col counts."));
    }
}

TEST_F(ChiSquare, ExpectedMatrixFileRoundTripAndReading)
{
    SetTable({{"10", "20"}, {"30", "40"}});
    ASSERT_TRUE(ChiSquareOpts->CalculateExpectedMatrix());
    TStringGrid *e = ChiSquareOpts->ExpectedGrid;
    // A value the totals would not give, so finding it in the file shows that the grid's text is
    // saved as it stands, without being computed or formatted again.
    e->SetCells(1, 1, "3.5");
    {
        TUiScript ui;
        ui.FileNameNext(Path("expected.txt"));
        ChiSquareOpts->SaveAs1->Click();
        EXPECT_TRUE(ui.Messages().isEmpty() || ui.Messages() == QStringList("Select a file name."));
    }
    EXPECT_EQ(Read("expected.txt"),
              "species s1 s2\r\nsp1 3.5 18.0000000\r\nsp2 28.0000000 42.0000000\r\n");
    // Blanked so that the values found after opening can only have come from the file.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) e->SetCells(c, r, QString());
    {
        TUiScript ui;
        ui.FileNameNext(Path("expected.txt"));
        ChiSquareOpts->Open1->Click();
    }
    EXPECT_EQ(e->RowCount(), 3);
    EXPECT_EQ(e->Cells(1, 1), "3.5");
    EXPECT_EQ(e->Cells(2, 2), "42.0000000");

    // Commas separate too; LF and CR end rows; a last cell without a line end is kept; cells
    // beyond the grid are not shown.
    ChiSquareOpts->ReadExpectedMatrix("sp1,5,7\r\nsp2 8\n9 1 2 3\rlast");
    // The rows read are "sp1 5 7", "sp2 8", "9 1 2 3" and "last". CR followed by LF ends one row,
    // not two, or the 8 would stand a row lower. The 3 would need a fourth column and "last" a
    // fourth row, and the grid stays 3 x 3.
    EXPECT_EQ(e->Cells(0, 0), "sp1");
    EXPECT_EQ(e->Cells(1, 0), "5");
    EXPECT_EQ(e->Cells(2, 0), "7");
    EXPECT_EQ(e->Cells(1, 1), "8");
    EXPECT_EQ(e->Cells(0, 2), "9");
    EXPECT_EQ(e->Cells(2, 2), "2");
    EXPECT_EQ(e->ColCount(), 3);
    EXPECT_EQ(e->RowCount(), 3);

    TUiScript ui;
    ui.FileNameNext(Path("missing.txt"));
    ChiSquareOpts->Open1->Click();
    EXPECT_EQ(ui.Messages(), QStringList{Path("missing.txt") + ": Error opening file.\nIt does not exist."});
}

TEST_F(ChiSquare, ResetRecomputesTheExpectedMatrix)
{
    SetTable({{"10", "20"}, {"30", "40"}});
    ASSERT_TRUE(ChiSquareOpts->CalculateExpectedMatrix());
    // Each setting is moved off its default first, so that the reset has something to undo; 99 has
    // to give way to 30 * 40 / 100.
    ChiSquareOpts->ExpectedGrid->SetCells(1, 1, "99");
    ChiSquareOpts->RandomizationGroup->SetItemIndex(2);
    ChiSquareOpts->RandomSeedEdit->SetText("4");
    ChiSquareOpts->resetDefaults1->Click();
    EXPECT_EQ(ChiSquareOpts->ExpectedGrid->Cells(1, 1), "12.0000000");
    EXPECT_EQ(ChiSquareOpts->RandomizationGroup->ItemIndex(), 0);
    EXPECT_EQ(ChiSquareOpts->RandomSeedEdit->Text(), "0");
    // The default text ends in a blank, and the comparison includes it.
    EXPECT_EQ(ChiSquareOpts->IterationsEdit->Text(), "1000 ");
}


// A count is the number its cell holds in full ("1e+01" is 10); a text that is no whole number is
// refused with a message naming the cell, before the expected matrix is made.
TEST_F(ChiSquare, CountsAreReadInFullOrRefusedByTheirCell)
{
    const struct
    {
        const char *text;
        // The start of the refusal, up to its colon; the row, column and cell text are added where
        // the message is compared.
        const char *lead; // nullptr: read as 10
    } cases[] = {
        {"1e+01", nullptr},
        {"10.0", nullptr},
        {" 10 ", nullptr},
        {"12a", "Data cell is not a number"},
        {"O", "Data cell is not a number"},
        {"0x10", "Data cell is not a number"},
        {"$10", "Data cell is not a number"},
        {"2.5", "Data cell is not a whole number"},
        {"2147483648", "Data cell > 2147483647"},
    };
    SetTable({{"10", "20"}, {"30", "40"}});
    bool shown = false;
    Start("50", {}, &shown);
    ASSERT_TRUE(shown);
    // The summary of a run with a plain "10" is the reference. Start types the same seed each
    // time, so a text read as 10 must give the same lines.
    const QStringList plain = Summary();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SetTable({{c.text, "20"}, {"30", "40"}});
        ChiSquareShell->Memo1->Lines()->Clear();
        TUiScript ui;
        shown = false;
        Start("50", {}, &shown);
        if (c.lead) {
            EXPECT_EQ(ui.Messages(),
                      QStringList({QStringLiteral("%1: row \"sp1\", column \"s1\", text \"%2\". Aborting simulation.")
                                       .arg(QLatin1String(c.lead), QLatin1String(c.text)),
                                   QStringLiteral("Expected Grid 0 error: ")}));
            EXPECT_FALSE(shown);
            EXPECT_FALSE(Progress->Visible());
            EXPECT_TRUE(Summary().isEmpty());
            continue;
        }
        EXPECT_TRUE(ui.Messages().isEmpty());
        ASSERT_TRUE(shown);
        // O_Mat holds the counts column first, and the value read is the number 10 whatever way it
        // was typed.
        EXPECT_EQ(ChiSquareShell->O_Mat[0][0], 10);
        // The same run as with "10", but for the input matrix the summary shows as typed.
        const QStringList s = Summary();
        ASSERT_EQ(s.size(), plain.size());
        for (int i = 0; i < s.size(); ++i) {
            // Lines containing the typed text are passed over, since the input matrix repeats it.
            // For " 10 " the trimmed text is "10", which passes over any other line with those
            // digits as well.
            if (!s[i].contains(QLatin1String(c.text).trimmed())) {
                EXPECT_EQ(s[i], plain[i]) << i;
            }
        }
    }
}

}  // namespace
