// The run from Analyze > "&3 Macroecology" to the results window, its memos,
// charts and summary, the batch rows and the saved clouds.
#include "tests/tarvix/macroecology/Fixture.h"
#include "framework/rtl/FileWrite.h"

#include "framework/rtl/System.h"
#include "workspace/AnalysisSupport.h"

#include <QDir>
#include <cmath>

namespace {

// Drives whole runs through the menu and the modal forms and checks what comes out: memos, charts
// and grids of the results window, rows of the batch grid, files on disk. A test fills the main
// grid or writes batch files, calls Start with a step that sets the options, and then reads the
// forms, which hold the last run's values after the window has closed. The forms are shared, so
// runs within one test see the same controls. Many expected numbers come from these five points,
// whose box is 1 to 5 on both axes and whose means are 3 and 3.
const std::vector<std::pair<double, double>> FivePoints{{1, 1}, {2, 4}, {3, 2}, {4, 5}, {5, 3}};

class Run : public MacroFixture
{
protected:
    // Gives the rest of the first line at or after From that starts with Prefix. The shape and
    // boundary blocks use the same labels, so a boundary value needs From set to that block's
    // header line; From must be 0 or more. A label that is not there gives "<missing>", which
    // makes the comparison fail with a readable text.
    static QString Value(const QStringList &S, const QString &Prefix, int From = 0)
    {
        for (int i = From; i < S.size(); ++i)
            if (S[i].startsWith(Prefix)) return S[i].mid(Prefix.size());
        return QStringLiteral("<missing>");
    }
    static void ExpectPoints(TChartSeries *S, const std::vector<std::pair<double, double>> &P, const char *What)
    {
        // The count is asserted first because the loop indexes P by the series' own count. A
        // mismatch leaves this helper only; the calling test goes on with its next check.
        ASSERT_EQ(S->Count(), static_cast<int>(P.size())) << What;
        for (int i = 0; i < S->Count(); ++i) {
            EXPECT_NEAR(S->XValue(i), P[size_t(i)].first, 1e-12) << What << " " << i;
            EXPECT_NEAR(S->YValue(i), P[size_t(i)].second, 1e-12) << What << " " << i;
        }
    }
};

// Each case spoils one setting of a run that could otherwise start. A refusal must leave five
// traces: no results window, exactly the expected messages, the interrupt flag set, the progress
// window hidden and no new batch row.
TEST_F(Run, EachRefusalShowsOneMessageAndRunsNothing)
{
    SetPoints(FivePoints);
    struct Case
    {
        const char *what;
        std::function<void()> step;
        QStringList messages;
    };
    const Case cases[] = {
        {"same columns",
         [] { MacroecologyOpts->YvariableList->SetItemIndex(0); },
         {"XVariable cannot equal YVariable."}},
        {"SD x 0",
         [] {
             // Quietly selects the normal law without its parameter dialog, which would otherwise
             // open modally in the middle of the step. The deviation is then written straight into
             // that dialog's edit.
             Quietly(MacroecologyOpts->ConstraintsGroup, mcNormal);
             MacroEcologyUD2->SDXEdit->SetText("0");
         },
         {"SD x = 0 is not allowed."}},
        {"SD y 0",
         [] {
             Quietly(MacroecologyOpts->ConstraintsGroup, mcNormal);
             MacroEcologyUD2->SDYEdit->SetText("0.0");
         },
         {"SD y = 0 is not allowed."}},
        // A blank count reads as 0.
        {"no iterations",
         [] { MacroecologyOpts->IterationsEdit->SetText("     "); },
         {"Iterations must be > 0."}},
    };
    for (const Case &c : cases) {
        // A new script for each case, so that Messages() holds the texts of this case alone.
        TUiScript ui;
        Tarvix->ClearBatchGrid();
        // Leaves the batch grid with its title row only, so the row count of 1 checked below means
        // that the refused run added nothing.
        Tarvix->BuildBatchSummaryFirstRow();
        const bool shown = Start([&] {
            MacroecologyOpts->ResetDefaults();
            SetOptions("10", "1");
            // Runs last, after the defaults and the valid "10" and "1", so that the case's bad
            // value is the one the run reads. The blank iterations count would be overwritten if
            // SetOptions came later.
            c.step();
        });
        EXPECT_FALSE(shown) << c.what;
        EXPECT_EQ(ui.Messages(), c.messages) << c.what;
        EXPECT_TRUE(Tarvix->InterruptFlag) << c.what;
        EXPECT_FALSE(Progress->Visible()) << c.what;
        EXPECT_EQ(Tarvix->BatchGrid->RowCount(), 1) << c.what;
        // Both deviations go back to 1 so that a 0 is not carried into the next case: with SD x
        // still 0, the SD y case could be refused for the wrong column.
        MacroEcologyUD2->SDXEdit->SetText("1");
        MacroEcologyUD2->SDYEdit->SetText("1");
    }
    // A negative deviation is drawn with: the law is the same.
    TUiScript ui;
    EXPECT_TRUE(Start([] {
        Quietly(MacroecologyOpts->ConstraintsGroup, mcNormal);
        MacroEcologyUD2->SDXEdit->SetText("-1");
        SetOptions("10", "1");
    }));
    EXPECT_TRUE(ui.Messages().isEmpty());
}

// With the default options the shape is the triangle below the diagonal from (1,5) to (5,1), the
// line y = 6 - x. (1,1) and (3,2) lie below it, (2,4) lies on it and is not counted, so the count
// is 2. Their vertical distances are 4 and 1, which gives 16 + 1 = 17 for the sum of squares.
TEST_F(Run, ObservedStatisticsMemosAndCharts)
{
    SetPoints(FivePoints);
    ASSERT_TRUE(Start([] { SetOptions("20", "3"); }));
    const QStringList s = Lines(MacroEcology->Memo1);
    EXPECT_EQ(Value(s, "Observed Points within space = "), "2.00000");
    EXPECT_EQ(Value(s, "Observed Sum of Squares = "), "17.00000");
    // Least squares about the means 3 and 3: the products of the deviations add up to 4 - 1 + 0 +
    // 2 + 0 = 5 and the squared x deviations to 10, so the slope is 0.5.
    EXPECT_EQ(Value(s, "Observed slope = "), "0.50000");
    EXPECT_EQ(Value(s, "Observed dispersion = "), "0.08333");
    // The boundary blocks: (4,5) above 8 - x.
    const int boundary = static_cast<int>(s.indexOf("BOUNDARY # OF POINTS"));
    EXPECT_EQ(Value(s, "Observed Points within space = ", boundary), "1.00000");
    // At x = 4 the boundary line is at 8 - 4 = 4 and the point at 5, a distance of 1, squared 1.
    EXPECT_EQ(Value(s, "Observed Sum of Squares = ", boundary), "1.00000");
    EXPECT_EQ(Lines(MacroEcology->MeanMemo),
              QStringList({"Observed number of points = 2.00000", "",
                           "Mean of simulated number of points = " + MacroEcology->mm,
                           "Variance of simulated number of points = " + MacroEcology->vm, "",
                           "p(observed <= expected) = " + MacroEcology->mp1,
                           "p(observed >= expected) = " + MacroEcology->mp2}));
    EXPECT_TRUE(Lines(MacroEcology->DispersionMemo)[3].startsWith("Variance of simulated disersions = "));
    ExpectPoints(MacroEcology->Series1, FivePoints, "Series1");
    ExpectPoints(MacroEcology->Series2, {{3, 5}, {5, 3}}, "Series2");
    ExpectPoints(MacroEcology->Series5, FivePoints, "Series5");
    // The fitted line at x = 0, at the mean and at the largest x: 3 - 0.5 * 3 = 1.5, then 3, then
    // 1.5 + 0.5 * 5 = 4.
    ExpectPoints(MacroEcology->Series6, {{0, 1.5}, {3, 3}, {5, 4}}, "Series6");
    // Blue points, red lines.
    EXPECT_EQ(MacroEcology->Series3->SeriesColor(), clBlue);
    EXPECT_EQ(MacroEcology->Series4->SeriesColor(), clRed);
    // The simulated charts: the last cloud (x kept, y shuffled) and the mean
    // simulated slope through the means of x and y.
    EXPECT_EQ(MacroEcology->Series3->Count(), 5);
    // Shuffling y moves no extreme, so the simulated cloud has the same box as the data and the
    // same corner segment as Series2.
    ExpectPoints(MacroEcology->Series4, {{3, 5}, {5, 3}}, "Series4");
    TChartSeries *sim = MacroEcology->Series8;
    ASSERT_EQ(sim->Count(), 3);
    EXPECT_NEAR(sim->YValue(1), 3.0, 1e-12);
    // The slope is taken between the second and third points, the second being the one at the
    // means, and must equal the mean of the simulated slopes.
    EXPECT_NEAR((sim->YValue(2) - sim->YValue(1)) / (sim->XValue(2) - sim->XValue(1)), MacroEcology->COmeans, 1e-12);

    // Each observed memo puts the value on the line of its bin, with its own
    // arrow.
    struct Memo
    {
        TMemo *memo;
        // References to the form's own strings, so the table compares the texts of the run just
        // made without copying them.
        const QString &position, &value;
        const char *arrow;
    };
    const Memo memos[] = {
        {MacroEcology->ObservedMeanMemo, MacroEcology->obsMean, MacroEcology->m, ".........>"},
        {MacroEcology->BoundaryObservedMeanMemo, MacroEcology->B_obsMean, MacroEcology->B_m, ".........>"},
        {MacroEcology->ObservedCOmeanMemo, MacroEcology->obsCOMean, MacroEcology->COm, ".........>"},
        {MacroEcology->SquaresObservedMemo, MacroEcology->SquaresObsMean, MacroEcology->Squaresm, "......>"},
        {MacroEcology->BoundarySquaresObservedMemo, MacroEcology->BoundarySquaresObsMean,
         MacroEcology->BoundarySquaresm, "......>"},
        {MacroEcology->ObservedDispersionVarianceMemo, MacroEcology->obsDispMean, MacroEcology->Dispm, "...........>"},
    };
    for (const Memo &m : memos) {
        const int line = static_cast<int>(m.position.count(QStringLiteral("\r\n")));
        EXPECT_EQ(MemoLine(m.memo, line), m.value + QLatin1String(m.arrow)) << m.memo->Name().toStdString();
    }
    EXPECT_EQ(Lines(MacroEcology->MeanHistogramMemoLow).size(), 13);
    EXPECT_EQ(MemoLine(MacroEcology->MeanHistogramMemo, 1),
              MemoLine(MacroEcology->MeanHistogramMemoLow, 1) + " " + MemoLine(MacroEcology->MeanHistogramMemoHigh, 1));

    // The input grid: titles, observed values.
    TStringGrid *in = MacroEcology->InputGrid;
    EXPECT_EQ(in->RowCount(), 6);
    EXPECT_EQ(in->Cells(1, 0), "x");
    EXPECT_EQ(in->Cells(2, 0), "y");
    EXPECT_EQ(in->Cells(0, 2), "sp2");
    EXPECT_EQ(in->Cells(2, 2), "4.00000");
    // Cells takes the column first: this is x in row 5. Under the data-defined constraint x stays
    // in row order, so it is the fifth point's own 5.
    EXPECT_EQ(MacroEcology->SimulationGrid->Cells(1, 5), "5.00000");
    EXPECT_EQ(MacroEcology->PageControl1->ActivePage(), MacroEcology->InputSheet);
}

TEST_F(Run, SummaryBlocksAndTimePage)
{
    SetPoints(FivePoints);
    ASSERT_TRUE(Start([] {
        SetOptions("30", "5");
        MacroecologyOpts->PatternGroup->SetItemIndex(mpInvertedPyramid);
        MacroecologyOpts->BoundaryGroup->SetItemIndex(mbLowerLeft);
    }));
    const QStringList s = Lines(MacroEcology->Memo1);
    const QStringList head{"Input file = " + Tarvix->FileName,
                           "XVariable = x",
                           "YVariable = y",
                           "Iterations = 30",
                           "Random seed = 5",
                           "Data distribution = Symmetric",
                           "Constraint = Data-defined",
                           "Shape = Inverted Pyramid",
                           "Boundary test = Lower Left",
                           QString(46, QLatin1Char('_')),
                           ""};
    EXPECT_EQ(s.mid(0, head.size()), head);
    int at = static_cast<int>(head.size());
    for (const char *header : {"DISPERSION", "REGRESSION SLOPE", "SHAPE # OF POINTS", "SHAPE SUM OF SQUARES",
                               "BOUNDARY # OF POINTS", "BOUNDARY SUM OF SQUARES"}) {
        ASSERT_EQ(s[at], header);
        EXPECT_EQ(s[at + 4], "");
        EXPECT_TRUE(s[at + 5].startsWith("Number of times observed ")) << header;
        EXPECT_TRUE(s[at + 8].startsWith("Standardized Effect Size = ")) << header;
        EXPECT_EQ(s[at + 12], "Simulation frequencies:");
        EXPECT_EQ(s[at + 13], "Histogram          # Simulations");
        EXPECT_EQ(s[at + 14], "  ");
        EXPECT_EQ(s[at + 15].count(' '), 3) << header;  // "low high  count"
        EXPECT_EQ(s[at + 27], QString(46, QLatin1Char('_'))) << header;
        EXPECT_EQ(s[at + 28], "");
        at += 29;
    }
    EXPECT_EQ(s[at], "INPUT MATRIX:");
    EXPECT_EQ(s[at + 2], "species x y ");
    EXPECT_EQ(s[at + 3], "sp1 1 1 ");
    // The input matrix ends the summary: its title, one line, the column titles and five species
    // rows make 8 lines.
    EXPECT_EQ(s.size(), at + 8);
    // Observed inverted pyramid and lower left corner of the same five points.
    EXPECT_EQ(Value(s, "Observed Sum of Squares = "), "62.00000");
    // The lower left corner is cut by the line from (1,3) to (3,1), y = 4 - x. Only (1,1) lies
    // below it, at a distance of 2, hence 1 point and a sum of squares of 4.
    EXPECT_EQ(Value(s, "Observed Points within space = ", s.indexOf("BOUNDARY # OF POINTS")), "1.00000");
    EXPECT_EQ(Value(s, "Observed Sum of Squares = ", s.indexOf("BOUNDARY # OF POINTS")), "4.00000");
    // The boundary line's slope has no line of its own: only the regression block
    // speaks of a slope.
    EXPECT_EQ(s.filter("slope", Qt::CaseInsensitive).size(), 7);
    const QStringList t = Lines(MacroEcology->TimeMemo);
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[0].startsWith("Stop time = "));
    EXPECT_TRUE(t[1].startsWith("Start time = "));
}

// Two runs with seed 5 must give the same summary line for line. Seed 0 takes the seed from the
// clock instead, and the summary must name the number really used, so that such a run can be
// repeated.
TEST_F(Run, SeedsReproduceAndTheClockSeedIsReported)
{
    SetPoints(FivePoints);
    ASSERT_TRUE(Start([] { SetOptions("25", "5"); }));
    const QStringList first = Lines(MacroEcology->Memo1);
    ASSERT_TRUE(Start([] { SetOptions("25", "5"); }));
    EXPECT_EQ(Lines(MacroEcology->Memo1), first);

    // A fixed clock makes the drawn seed predictable: 0x1234567890 masked to its low 31 bits is
    // 0x34567890.
    SetRandomizeClock([] { return uint64_t(0x1234567890ULL); });
    ASSERT_TRUE(Start([] { SetOptions("25", "0"); }));
    SetRandomizeClock({});
    // The low 31 bits of the clock's count.
    EXPECT_EQ(Value(Lines(MacroEcology->Memo1), "Random seed = "), QString::number(0x34567890));
}

// Shuffling equal y values gives the same cloud again, so every simulated statistic equals the
// observed one. The variance is then 0, and the effect size must come out as 0 rather than as the
// result of a division by zero. All 40 iterations count as equal, which makes both tail
// probabilities 1.
TEST_F(Run, EqualYValuesGiveEqualSimulations)
{
    SetPoints({{1, 2}, {3, 2}, {4, 2}, {7, 2}});
    ASSERT_TRUE(Start([] { SetOptions("40", "2"); }));
    const QStringList s = Lines(MacroEcology->Memo1);
    for (const char *header : {"DISPERSION", "REGRESSION SLOPE", "SHAPE # OF POINTS", "SHAPE SUM OF SQUARES",
                               "BOUNDARY # OF POINTS", "BOUNDARY SUM OF SQUARES"}) {
        const int at = static_cast<int>(s.indexOf(header));
        ASSERT_GE(at, 0) << header;
        EXPECT_EQ(s[at + 3].section(" = ", 1), "0.00000") << header;  // variance
        EXPECT_TRUE(s[at + 6].endsWith(" = 40")) << header;           // equal count
        EXPECT_EQ(s[at + 8], "Standardized Effect Size = 0.00000") << header;
        EXPECT_EQ(s[at + 9], "p(observed <= expected) = 1.00000") << header;
        EXPECT_EQ(s[at + 10], "p(observed >= expected) = 1.00000") << header;
    }
}

TEST_F(Run, UniformCloudsUseTheEndPointsOnlyForTheSimulations)
{
    // Far outside the unit square: the observed box is the data's.
    SetPoints({{101, 101}, {102, 104}, {103, 102}, {104, 105}, {105, 103}});
    ASSERT_TRUE(Start([] {
        Quietly(MacroecologyOpts->ConstraintsGroup, mcUniform);
        MacroEcologyUD1->MinimumXEdit->SetText("0");
        MacroEcologyUD1->MaximumXEdit->SetText("1");
        MacroEcologyUD1->MinimumYEdit->SetText("0");
        MacroEcologyUD1->MaximumYEdit->SetText("1");
        SetOptions("50", "4");
    }));
    const QStringList s = Lines(MacroEcology->Memo1);
    EXPECT_EQ(Value(s, "Observed Points within space = "), "2.00000");
    EXPECT_EQ(Value(s, "Observed Sum of Squares = "), "17.00000");
    EXPECT_EQ(Value(s, "Constraint = "), "User-defined (uniform)");
    // The simulated clouds lie in the unit square and are measured in it: the
    // last segment is that of the square's upper right corner.
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 2; ++c) {
            const double v = MacroEcology->SimulationGrid->Cells(c, r).toDouble();
            EXPECT_TRUE(v >= 0 && v <= 1) << r << " " << c;
        }
    // The middle of the unit square's top edge and the middle of its right edge.
    ExpectPoints(MacroEcology->Series4, {{0.5, 1}, {1, 0.5}}, "Series4");
    for (double v : MacroEcology->SimSpaces) EXPECT_LE(v, 5);
}

TEST_F(Run, NormalCloudsThatCannotBePositiveStopTheRun)
{
    SetPoints(FivePoints);
    // The first iteration of several, and the only one: no results either way.
    for (const char *iterations : {"5", "1"}) {
        TUiScript ui;
        Tarvix->ClearBatchGrid();
        Tarvix->BuildBatchSummaryFirstRow();
        EXPECT_FALSE(Start([&] {
            Quietly(MacroecologyOpts->ConstraintsGroup, mcNormal);
            // With a mean of -1000000 and a deviation of 1, a positive y is a million deviations
            // away, so the attempts to draw one run out and the run gives up.
            MacroEcologyUD2->MeanYEdit->SetText("-1000000");
            MacroEcologyUD2->SDYEdit->SetText("1");
            SetOptions(iterations, "1");
        })) << iterations;
        EXPECT_EQ(ui.Messages(), QStringList("Unable to satisfy restraints. Aborting simulation.")) << iterations;
        EXPECT_TRUE(Tarvix->InterruptFlag) << iterations;
        EXPECT_FALSE(Progress->Visible()) << iterations;
        EXPECT_EQ(Tarvix->BatchGrid->RowCount(), 1) << iterations;
    }
}

// Runs two files from the working directory in one batch and checks the grid, one summary file per
// input and the batch summary file.
TEST_F(Run, BatchRowsCarryTheShapePoints)
{
    Write("a.txt", "species x y\r\nsp1 1 1\r\nsp2 2 4\r\nsp3 3 2\r\nsp4 4 5\r\nsp5 5 3\r\n");
    Write("b.txt", "species x y\r\nsp1 0 3\r\nsp2 2 10\r\nsp3 7 0\r\nsp4 8 "
                   "9\r\nsp5 10 7\r\n");
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    TUiScript ui;
    Start([] { SetOptions("20", "6"); });
    EXPECT_TRUE(ui.Messages().isEmpty());
    EXPECT_FALSE(Tarvix->InterruptFlag);
    TStringGrid *b = Tarvix->BatchGrid;
    // The title row and one row for each file.
    ASSERT_EQ(b->RowCount(), 3);
    // The files come in directory order; the last row is the last run's shape-points block.
    QStringList names{b->Cells(0, 1), b->Cells(0, 2)};
    names.sort();
    EXPECT_EQ(names, QStringList({"a.txt", "b.txt"}));
    // The form keeps the values of the file run last, so they can be compared with row 2 whichever
    // file that was.
    EXPECT_EQ(b->Cells(1, 2), MacroEcology->ses_string);
    EXPECT_EQ(b->Cells(2, 2), MacroEcology->mp1);
    EXPECT_EQ(b->Cells(3, 2), MacroEcology->mp2);
    // Either file: two points below the symmetric left triangle's diagonal.
    EXPECT_EQ(MacroEcology->m, "2.00000");
    for (const char *name : {"Summarya.txt", "Summaryb.txt"})
        EXPECT_TRUE(Read(name).startsWith("Input file = ")) << name;
    const QByteArray batch = Read("BatchSummary.txt");
    EXPECT_TRUE(batch.startsWith("FileName Standard-Effect LowerTailP UpperTailP\r\n"));
    // The line break in front of the name ties each match to the start of a row, without assuming
    // an order of the files.
    EXPECT_TRUE(batch.contains("\r\na.txt ") && batch.contains("\r\nb.txt ")) << batch.constData();
    EXPECT_FALSE(Progress->Visible());
}

TEST_F(Run, SimulatedCloudsAreSavedAndAFailedSaveStopsTheRun)
{
    SetPoints({{1, 2}, {3, 4}});
    ASSERT_TRUE(Start([] {
        SetOptions("3", "8");
        MacroecologyOpts->SaveMatrixCheckBox->SetChecked(true);
    }));
    for (const char *name : {"Sim1.txt", "Sim2.txt", "Sim3.txt"})
        EXPECT_TRUE(Read(name).startsWith("species x y\r\nspecies1 1.00000 ")) << name;
    // The title line and two points, each with its line end.
    EXPECT_EQ(Read("Sim3.txt").count("\r\n"), 3);

    // "Sim2.txt" cannot be written: one message, and the run ends without
    // results.
    ASSERT_TRUE(QFile::remove(Path("Sim2.txt")));
    // A folder of that name cannot be opened as a file for writing. The file left by the first run
    // has to go first, since mkdir fails on a name already in use.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Sim2.txt"));
    TUiScript ui;
    EXPECT_FALSE(Start([] {
        SetOptions("5", "8");
        MacroecologyOpts->SaveMatrixCheckBox->SetChecked(true);
    }));
    EXPECT_EQ(ui.Messages(), QStringList(WriteFailureMessage("Error saving simulation...Aborting.", Path("Sim2.txt"),
                                                          "it is a folder")));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
}

// Body masses in kg under "data-defined": each saved cloud holds the data's x in row order and its
// y values shuffled, every one read back to its 7 significant digits. Texts by Python.
TEST_F(Run, SavedCloudsOfSmallValuesKeepTheirDigits)
{
    const std::vector<std::pair<double, double>> points{
        {6.412345e-07, 2.345678e-09}, {1.234567e-06, 4.5e-08}, {0.003456789, 1.123457e-05}, {0.2987654, 0.02345678}};
    const QStringList xTexts{"0.0000006412345", "0.000001234567", "0.003456789", "0.2987654"};
    const QStringList yTexts{"0.000000002345678", "0.00000004500000", "0.00001123457", "0.02345678"};
    SetPoints(points);
    ASSERT_TRUE(Start([] {
        SetOptions("5", "4");
        MacroecologyOpts->SaveMatrixCheckBox->SetChecked(true);
    }));
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("Sim%1.txt").arg(i);
        const QStringList lines = QString::fromLatin1(Read(name)).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6) << name.toStdString();  // the titles, four points, an empty end
        EXPECT_EQ(lines[0], "species x y");
        QStringList ys;
        for (int k = 1; k <= 4; ++k) {
            const QStringList f = lines[k].split(' ');
            ASSERT_EQ(f.size(), 3) << name.toStdString() << " " << k;
            EXPECT_EQ(f[0], QStringLiteral("species%1").arg(k));
            EXPECT_EQ(f[1], xTexts[k - 1]) << name.toStdString() << " " << k;
            // The masses have at most 7 significant digits, so a text with 7 digits reads back to
            // exactly the same double.
            EXPECT_EQ(f[1].toDouble(), points[size_t(k - 1)].first);
            ys << f[2];
        }
        // The order of y depends on the shuffle, so both lists are sorted as text and compared as
        // sets of values; this also shows that no value is lost or repeated.
        ys.sort();
        QStringList expected = yTexts;
        expected.sort();
        EXPECT_EQ(ys, expected) << name.toStdString();
    }
}

// End points with Maximum Y 0, refused, then the close box: the run's uniform clouds lie in the box
// the dialog opened with (y from 1 to 8), not between 1 and 0.
TEST_F(Run, ARefusedEndPointNeverReachesTheRun)
{
    SetPoints({{2, 1}, {6, 3}, {4, 8}, {10, 5}});
    TUiScript ui;
    ASSERT_TRUE(Start([] {
        SetOptions("20", "3");
        MacroecologyOpts->SaveMatrixCheckBox->SetChecked(true);
        // The index is set with its click rule here, unlike in Quietly, because that rule is what
        // opens the end points dialog this step works in.
        WhileShown(MacroEcologyUD1, [] { MacroecologyOpts->ConstraintsGroup->SetItemIndex(mcUniform); }, [] {
            TypeInto(MacroEcologyUD1->MaximumYEdit, "0");
            ClickControl(MacroEcologyUD1->OkButton);
            // A refused OK leaves the dialog open, so the close box still has something to close.
            EXPECT_EQ(MacroEcologyUD1->ModalResult(), mrNone);
            MacroEcologyUD1->Widget()->close();  // the window's close box
        });
    }));
    // The first message comes from the OK button. Closing checks the same 0 again, reports it a
    // second time and then restores the earlier values.
    EXPECT_EQ(ui.Messages(),
              QStringList({"Maximum Y must be > 0 ", "Maximum Y must be > 0 ", "Restoring previous values!"}));
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("Sim%1.txt").arg(i);
        const QStringList lines = QString::fromLatin1(Read(name)).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 6) << name.toStdString();
        for (int k = 1; k <= 4; ++k) {
            const QStringList f = lines[k].split(' ');
            ASSERT_EQ(f.size(), 3);
            EXPECT_GE(f[1].toDouble(), 2) << name.toStdString();
            EXPECT_LE(f[1].toDouble(), 10) << name.toStdString();
            EXPECT_GE(f[2].toDouble(), 1) << name.toStdString();
            EXPECT_LE(f[2].toDouble(), 8) << name.toStdString();
        }
    }
}

// Saves the summary from the results window's menu. The click goes into the Then step because it
// has to happen while that window is up, and the file name is queued beforehand as the answer to
// the save dialog.
TEST_F(Run, MenuRunSavesTheSummary)
{
    SetPoints(FivePoints);
    TUiScript ui;
    ui.FileNameNext(Path("summary.txt"));
    ASSERT_TRUE(Start([] { SetOptions("10", "3"); }, [] { MacroEcology->Summary1->Click(); }));
    const std::vector<TUiRecord> saves = ui.RecordsOf(TUiKind::SaveFile);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Text, "Select a file name.");
    EXPECT_TRUE(Read("summary.txt").startsWith("Input file = " + Tarvix->FileName.toUtf8() + "\r\nXVariable = x\r\n"));
    EXPECT_EQ(Tarvix->Iterations, 10);
    QStringList tabs;
    for (int i = 0; i < MacroEcology->PageControl1->PageCount(); ++i)
        tabs << MacroEcology->PageControl1->Pages(i)->Caption();
    EXPECT_EQ(tabs, QStringList({"Input Matrix", "Simulation", "Dispersion", "Regression Slope", "Regression Charts",
                                 "Shape # of Points", "Shape Sum of Squares", "Boundary # of Points",
                                 "Boundary Sum of Squares", "Boundary Charts", "Summary", "Time"}));
    EXPECT_EQ(MacroEcology->Caption(), "Tarvix -- Macroecology Results");
}


// A coordinate is the number its cell holds in full ("1e+01" is 10): the run is the one of the plain
// number. A text that is no number stops the run before its results, with a message naming the cell.
TEST_F(Run, CoordinatesAreReadInFullOrRefusedByTheirCell)
{
    const struct
    {
        const char *text;
        const char *plain; // nullptr: refused
    } cases[] = {{"1e+01", "10"}, {"-2.5E0", "-2.5"}, {" 4 ", "4"}, {"12a", nullptr}, {"O", nullptr}, {"0x10", nullptr}};
    const auto run = [](const char *Text, bool &Shown) {
        SetPoints(FivePoints);
        // Column 2, row 3 is the y of "sp3", which replaces the 2 of the third point.
        Tarvix->MainGrid->SetCells(2, 3, QString::fromLatin1(Text));
        // Clears the summary of the previous run, so that an empty memo after a refusal shows that
        // nothing was written this time.
        MacroEcology->Memo1->Lines()->Clear();
        Shown = Start([] { SetOptions("20", "3"); });
        QStringList s = Lines(MacroEcology->Memo1);
        // The input matrix shows the cell as typed.
        s.removeIf([](const QString &l) { return l.startsWith("sp3 "); });
        return s;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        bool shown = false;
        QStringList plain;
        if (c.plain) {
            // The plain number runs first and gives the reference summary. With the same seed, a
            // cell read as the same value must reproduce every remaining line.
            plain = run(c.plain, shown);
            ASSERT_TRUE(shown);
        }
        TUiScript ui;
        const QStringList s = run(c.text, shown);
        if (!c.plain) {
            EXPECT_FALSE(shown);
            EXPECT_EQ(ui.Messages(), QStringList(QStringLiteral("Data cell is not a number: row \"sp3\", column "
                                                                "\"y\", text \"%1\". Aborting simulation.")
                                                     .arg(QLatin1String(c.text))));
            EXPECT_TRUE(Tarvix->InterruptFlag);
            EXPECT_FALSE(Progress->Visible());
            EXPECT_TRUE(s.isEmpty());
            continue;
        }
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ui.Messages().isEmpty());
        EXPECT_EQ(s, plain);
    }
}

}  // namespace
