// The run from the main grid to the results window, its limits, its tables and its files.
#include "tests/tarvix/cooccurrence/Fixture.h"
#include "tests/common/AccessibleGrid.h"

#include "framework/rtl/System.h"
#include "workspace/TarvixHelpers.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

// Runs the co-occurrence analysis from a matrix in the main grid to the results window and checks
// the messages, texts, tables and files it leaves. A test fills the grid, sets iterations and
// seed, runs, and then reads the results, mostly as summary lines found by their prefix. Grid,
// options, results window and random generator are global, so a second run in a test starts from
// what the first one left. Expected figures are worked out by hand, recomputed from the seed, or
// compared between two runs that must agree.
class Run : public CoOccurrenceFixture
{
protected:
    static TCoOccurrence *w() { return CoOccurrence; }
    static QStringList Summary() { return Lines(w()->Memo1); }
    // Matches a whole line, and gives -1 when there is none.
    static int LineOf(const QStringList &S, const QString &Text) { return static_cast<int>(S.indexOf(Text)); }
    // Takes the first line with the prefix. The main and the degenerate block of the summary use
    // the same labels, so a caller after the second block must cut the list first. An absent line
    // gives a text that no expected value equals, and that toInt turns into 0.
    static QString Value(const QStringList &S, const QString &Prefix)
    {
        for (const QString &l : S)
            if (l.startsWith(Prefix)) return l.mid(Prefix.size());
        return QStringLiteral("<missing>");
    }
};

TEST_F(Run, LimitsAreReportedAtTheirBoundariesOnly)
{
    struct Case
    {
        int rows, cols;  // grid counts, titles included
        const char *iterations;
        const char *message;  // nullptr: accepted
    };
    // The limits apply to data cells, one row and one column fewer than the counts here. 3 x 3 is
    // 2 x 2 = 4 cells and passes, while 4 x 2 is 3 and fails. 401 x 1101 is 400 x 1100 = 440,000
    // and passes, while 10 x 48890 is 9 x 48,889 = 440,001 and fails. The row limit shows at 1401
    // and 1402, which hold 1400 and 1401 species in one column.
    const Case cases[] = {
        {3, 3, "10", nullptr},
        {2, 5, "10", "At least 2 rows of data required for co-occurrence."},
        {3, 2, "10", "4 < Cell limit < 440,001, e.g. 200x2200."},
        {4, 2, "10", "4 < Cell limit < 440,001, e.g. 200x2200."},
        {5, 2, "10", nullptr},
        {401, 1101, "10", nullptr},
        {10, 48890, "10", "4 < Cell limit < 440,001, e.g. 200x2200."},
        {402, 1101, "10", "4 < Cell limit < 440,001, e.g. 200x2200."},
        {1401, 2, "10", nullptr},
        {1402, 2, "10", "Row limit = 1400 for this analysis. "},
        {3, 3, "1", nullptr},
        {3, 3, "0", "Iterations must be > 0."},
        {3, 3, "100000", nullptr},
        {3, 3, "100001", "Iterations must be <= 100,000."},
    };
    for (const Case &c : cases) {
        Tarvix->MainGrid->SetRowCount(c.rows);
        Tarvix->MainGrid->SetColCount(c.cols);
        CoOccurrenceOpts->IterationsEdit->SetText(QString::fromLatin1(c.iterations));
        // A refused case leaves the flag set, so it is cleared for the next one.
        Tarvix->InterruptFlag = false;
        TUiScript ui;
        // Init checks the limits without simulating, which lets the largest grid and 100,000
        // iterations be tried cheaply.
        const bool ok = w()->Init();
        const QString where = QStringLiteral("%1 x %2, %3").arg(c.rows).arg(c.cols).arg(c.iterations);
        if (c.message) {
            EXPECT_FALSE(ok) << where.toStdString();
            EXPECT_EQ(ui.Messages(), QStringList(QString::fromLatin1(c.message))) << where.toStdString();
            EXPECT_TRUE(Tarvix->InterruptFlag) << where.toStdString();
        } else {
            EXPECT_TRUE(ok) << where.toStdString();
            EXPECT_TRUE(ui.Messages().isEmpty()) << where.toStdString();
        }
    }
}

TEST_F(Run, EmptyMatrixStopsBeforeTheSimulation)
{
    SetMatrix({{0, 0}, {0, 0}});
    SetOptions("10", "1");
    TUiScript ui;
    RunAnalysis();
    EXPECT_EQ(ui.Messages(), QStringList("Row and Column Totals = 0."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    // The run stops before any summary line is written.
    EXPECT_TRUE(Lines(w()->Memo1).isEmpty());
}

// Nested rows have no checkerboard: every fixed-margin matrix is the observed one, the
// simulated indices never vary, and the effect size is 0 rather than a division by zero.
// A data cell whose text is no number stops the run before any simulation with one message
// that names its species, its site and its text; the last run's results, the generator and the
// grid stay as they were. An empty or blank cell is an absence.
TEST_F(Run, DataCellThatIsNoNumberStopsTheRunAndChangesNothing)
{
    SetMatrix({{1, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 1}});
    SetOptions("50", "3");
    // A complete run first, so there are results, an observed matrix and a generator state that
    // the refused runs could spoil.
    RunAnalysis();
    const QStringList results = Summary();
    const Matrix observed = w()->O_Mat;
    for (const char *text : {"x", "1a", "0.5.1", "--1", "1,5"}) {
        // Cells takes the column first: column 2, row 3 is site s2 of species sp3, the names the
        // message must give.
        Tarvix->MainGrid->SetCells(2, 3, QString::fromLatin1(text));
        Tarvix->InterruptFlag = false;
        // A marker: seeding from the options would make it 3, and a draw would move it on, so 77
        // afterwards proves that neither happened.
        RandSeed = 77;
        TUiScript ui;
        int shown = 0;
        // The step counts the times the results window comes up; a refused run must leave it at 0.
        WhileShown(CoOccurrence, [] { CoOccurrence->Run(); }, [&shown] { ++shown; });
        EXPECT_EQ(ui.Messages(), QStringList(QStringLiteral("Data cell is not a number: row \"sp3\", column \"s2\", "
                                                            "text \"%1\". Aborting simulation.")
                                                 .arg(QLatin1String(text))))
            << text;
        EXPECT_TRUE(Tarvix->InterruptFlag) << text;
        EXPECT_EQ(shown, 0) << text;
        EXPECT_FALSE(Progress->Visible()) << text;
        EXPECT_EQ(RandSeed, 77u) << text;
        EXPECT_EQ(Summary(), results) << text;
        EXPECT_TRUE(w()->O_Mat == observed) << text;
        EXPECT_EQ(Tarvix->MainGrid->Cells(2, 3), QLatin1String(text));
    }
    // "0", "" and " " give the same run; only the input matrix lines of the summary differ.
    QList<QStringList> runs;
    for (const char *text : {"0", "", " "}) {
        Tarvix->MainGrid->SetCells(2, 3, QString::fromLatin1(text));
        TUiScript ui;
        RunAnalysis();
        EXPECT_TRUE(ui.Messages().isEmpty()) << '"' << text << '"';
        const QStringList s = Summary();
        // Cut before the input matrix, which repeats the cell text and so differs between the
        // three runs. All the figures lie above it.
        runs << s.mid(0, LineOf(s, "INPUT MATRIX:"));
    }
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
    // O_Mat is read column first and from 1, like the grid: this is s2 of sp3, the blank cell of
    // the last run.
    EXPECT_EQ(w()->O_Mat[2][3], 0);
}

// A seed taken from the clock is reported as a positive number, and typed back into the seed
// box it gives the same run again, whatever the clock reads then.
TEST_F(Run, ReportedClockSeedReproducesItsRun)
{
    // Puts the real clock back on every way out of the test, so the fixed readings do not reach
    // later tests.
    struct ClockGuard
    {
        ~ClockGuard() { SetRandomizeClock({}); }
    } guard;
    SetMatrix({{1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {1, 0, 1, 1, 0}, {0, 0, 0, 1, 1}});
    SetOptions("100", "0");
    // This reading needs more than 32 bits, and the top bit of its low 32 is set. Cut straight to
    // a signed 32-bit number it would be negative, the case the check for a positive seed is for.
    SetRandomizeClock([] { return uint64_t{0x12'9E3779B9}; });
    RunAnalysis();
    const QStringList clocked = Summary();
    const QString seed = Value(clocked, "Random seed = ");
    bool number = false;
    // The conversion fills the flag, so this check has to come before the one that reads it.
    EXPECT_GT(seed.toInt(&number), 0);
    EXPECT_TRUE(number) << seed.toStdString();
    // Another reading, so a second run that still used the clock would give a different summary.
    SetRandomizeClock([] { return uint64_t{12345}; });
    SetOptions("100", seed);
    RunAnalysis();
    EXPECT_EQ(Summary(), clocked);
}

TEST_F(Run, ZeroVarianceGivesAZeroEffectSize)
{
    // Row sums 3, 2, 1 with column sums 3, 2, 1 allow one matrix only: the full row and the full
    // column are forced, and the one presence left has a single place. All 20 simulated indices
    // therefore equal the observed one.
    SetMatrix({{1, 1, 1}, {1, 1, 0}, {1, 0, 0}});
    SetOptions("20", "3");
    TUiScript ui;
    RunAnalysis();
    const QStringList s = Summary();
    EXPECT_EQ(Value(s, QStringLiteral("Variance of simulated indices = ")), QStringLiteral("0.00000"));
    EXPECT_EQ(Value(s, QStringLiteral("Standardized Effect Size = ")), QStringLiteral("0.00000"));
}

// Where every species occupies every site or none the species variances sum to 0 and the V-ratio
// is shown as 0; a random matrix of that kind counts 0 among the simulated values as well.
TEST_F(Run, VRatioWithoutSpeciesVarianceIsZeroInTheDataAndTheRandomMatrices)
{
    // Two presences over 2 x 2 cells: a row of presences (or a diagonal) gives 0, a column of
    // presences gives the site totals' variance 2 over the species variances' sum 1.
    SetMatrix({{1, 1}, {0, 0}});
    SetOptions("400", "9");
    // Two presences have six placements in four cells: two rows and two diagonals give 0, two
    // columns give 2. About a third of the 400 values should be 2, so both kinds are sure to turn
    // up in practice.
    CoOccurrenceOpts->IndexList->SetItemIndex(3);
    CoOccurrenceOpts->RowGroup->SetItemIndex(cnEquiprobable);
    CoOccurrenceOpts->ColumnGroup->SetItemIndex(cnEquiprobable);
    CoOccurrenceOpts->PatternGroup->SetItemIndex(0); // Include
    // Rows and columns of presences leave a site or a species empty, so these matrices must be
    // kept for both values to be counted.
    CoOccurrenceOpts->DegenerateGroup->SetItemIndex(dgRetain);
    TUiScript ui;
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty());
    const QStringList s = Summary();
    EXPECT_EQ(Value(s, "Index = "), QStringLiteral("Variance ratio"));
    EXPECT_EQ(Value(s, "Observed index = "), QStringLiteral("0.00000"));
    const int above = Value(s, "Number of times observed index < simulated indices = ").toInt();
    const int zero = Value(s, "Number of times observed index = simulated indices = ").toInt();
    // The observed 0 is the lowest value possible, so no simulated index can lie below it.
    EXPECT_EQ(Value(s, "Number of times observed index > simulated indices = "), QStringLiteral("0"));
    EXPECT_EQ(above + zero, 400);
    EXPECT_GT(above, 0);
    EXPECT_GT(zero, 0);
    // Every simulated value is 0 or 2: no other value, nor a failed division, enters the figures.
    const double mean = 2.0 * above / 400;
    // The sample variance of that many twos and zeros, divided by 400 - 1. With 133 twos the mean
    // is 0.665 and the variance 0.89.
    const double variance = (above * (2 - mean) * (2 - mean) + zero * mean * mean) / 399;
    EXPECT_EQ(Value(s, "Mean of simulated indices = "), FloatToStr75(mean));
    EXPECT_EQ(Value(s, "Variance of simulated indices = "), FloatToStr75(variance));
    const int frequencies = LineOf(s, "Simulation frequencies:");
    ASSERT_GE(frequencies, 0);
    // The range 0 to 2 is split into 12 bins of 0.16667, which start three lines below the
    // heading. The zeros must all be in the first bin and the twos in the last, the upper end
    // included.
    EXPECT_EQ(s[frequencies + 3], QStringLiteral("0.00000 0.16667  %1").arg(zero));
    EXPECT_EQ(s[frequencies + 14], QStringLiteral("1.83333 2.00000  %1").arg(above));
}

TEST_F(Run, SameSeedGivesTheSameSummaryLaidOutLineByLine)
{
    SetMatrix({{1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {1, 0, 1, 1, 0}, {0, 0, 0, 1, 1}});
    SetOptions("200", "5");
    RunAnalysis();
    const QStringList first = Summary();
    // The second run follows in the same window without resetting anything, so the equality also
    // shows that no generator state or text of the first run leaks into it.
    RunAnalysis();
    const QStringList s = Summary();
    ASSERT_EQ(first, s);

    EXPECT_EQ(s.mid(0, 10), QStringList({"Input file = " + Tarvix->FileName, "Rows = 4; Columns = 5", "Iterations = 200",
                                         "Random seed = 5", "Row sums fixed. (Sequential Swap algorithm)",
                                         "Column sums fixed.", "Index = C-score", "Degenerate matrix check = Retain",
                                         "Pattern = Include", QString(46, '_')}));
    EXPECT_EQ(s[10], "");
    EXPECT_EQ(s[11], "INDEX");
    // Units 2, 4, 2, 2, 4, 2 over six pairs.
    EXPECT_EQ(s[12], "Observed index = 2.66667");
    const int less = Value(s, "Number of times observed index < simulated indices = ").toInt();
    const int equal = Value(s, "Number of times observed index = simulated indices = ").toInt();
    const int greater = Value(s, "Number of times observed index > simulated indices = ").toInt();
    // Each simulated index falls in exactly one of the three counts. Ties enter both tails below,
    // so the two probabilities together can exceed 1.
    EXPECT_EQ(less + equal + greater, 200);
    // The lower tail counts the simulated indices at or below the observed one.
    EXPECT_EQ(Value(s, "p(observed <= expected) = "), FloatToStr75((greater + equal) / 200.0));
    EXPECT_EQ(Value(s, "p(observed >= expected) = "), FloatToStr75((less + equal) / 200.0));
    // With equal counts, swapped tails would pass the two checks above unseen.
    EXPECT_NE(less, greater);
    const int freq = LineOf(s, "Simulation frequencies:");
    ASSERT_GT(freq, 0);
    EXPECT_EQ(s[freq + 1], "Histogram          # Simulations");
    EXPECT_EQ(s[freq + 2], "  ");
    EXPECT_EQ(s[freq + 15], "  ");
    // Lower bound, one blank, upper bound, two blanks, count. The loop takes the count as the text
    // after the last blank.
    const QRegularExpression bin("^-?\\d+\\.\\d{5} -?\\d+\\.\\d{5}  \\d+$");
    int binned = 0;
    for (int k = freq + 3; k <= freq + 14; ++k) {
        EXPECT_TRUE(bin.match(s[k]).hasMatch()) << s[k].toStdString();
        binned += s[k].section(' ', -1).toInt();
    }
    // No simulated index may fall outside the bins or be counted twice, the extremes included.
    EXPECT_EQ(binned, 200);
    EXPECT_EQ(s[freq + 16], QString(46, '_'));
    EXPECT_EQ(s[freq + 18], "DEGENERATE INDEX");
    const int input = LineOf(s, "INPUT MATRIX:");
    ASSERT_GT(input, freq);
    EXPECT_EQ(s[input + 2], "species s1 s2 s3 s4 s5 ");
    EXPECT_EQ(s[input + 3], "sp1 1 1 0 0 1 ");
    // The heading, the line after it, and five grid rows (titles and four species): nothing may
    // follow the matrix.
    EXPECT_EQ(s.size(), input + 2 + 5);
    EXPECT_EQ(Lines(w()->MeanMemo)[0], "Observed index = 2.66667");
    EXPECT_TRUE(w()->ObservedMeanMemo->Text().endsWith("2.66667.................>"));
    EXPECT_TRUE(Lines(w()->TimeMemo)[0].startsWith("Stop time = "));
    EXPECT_TRUE(Lines(w()->TimeMemo)[1].startsWith("Start time = "));
    EXPECT_EQ(w()->Caption(), "Tarvix Professional: Co-occurrence Results");
    EXPECT_FALSE(w()->DegenerateSheet->TabVisible());
}

TEST_F(Run, PairTablesKeepEachValueUnderItsSpecies)
{
    // sp3 has no presence: its pairs are 0 and the other values stay in place.
    SetMatrix({{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 0, 1, 0}});
    SetOptions("5", "3");
    RunAnalysis();
    TStringGrid *g = w()->ResponseGrid;
    // The table is an upper triangle. Columns hold the titles and all four species; rows hold the
    // titles and the first three, since the last species has no later partner.
    ASSERT_EQ(g->ColCount(), 5);
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(0, 0), "species");
    EXPECT_EQ(g->Cells(4, 0), "sp4");
    EXPECT_EQ(g->Cells(0, 3), "sp3");
    // Listed in the order of the column table, first species by first species, so entry k is also
    // its row k, which counts from 0 because that table has no title row.
    const struct { int col, row; const char *value; } pairs[] = {
        {2, 1, "4.00000"}, {3, 1, "0.00000"}, {4, 1, "1.00000"}, {3, 2, "0.00000"}, {4, 2, "1.00000"}, {4, 3, "0.00000"}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(g->Cells(pairs[k].col, pairs[k].row), pairs[k].value) << k;
        EXPECT_EQ(w()->ProStringGrid1->Cells(0, k), g->Cells(0, pairs[k].row)) << k;
        EXPECT_EQ(w()->ProStringGrid1->Cells(1, k), g->Cells(pairs[k].col, 0)) << k;
        EXPECT_EQ(w()->ProStringGrid1->Cells(2, k), pairs[k].value) << k;
    }
    // Column 1, row 2 would repeat the pair of sp1 and sp2, so it stays blank.
    EXPECT_EQ(g->Cells(1, 2), "");
    EXPECT_EQ(w()->ProStringGrid1->RowCount(), 6);
    // The pairs with the empty species count in the mean: (4 + 0 + 1 + 0 + 1 + 0) / 6 = 1.
    EXPECT_EQ(Lines(w()->MeanMemo)[0], "Observed index = 1.00000");
    EXPECT_TRUE(w()->PairwiseSheet->TabVisible());
}

TEST_F(Run, RangeOverlapTablesShowTheObservedValues)
{
    // Shared sites 0, 1, 1; unions 3, 3, 2.
    SetMatrix({{1, 1, 0}, {0, 0, 1}, {1, 0, 1}});
    Tarvix->RangeCoOccurrence = 1;
    CoOccurrenceOpts->RowGroup->SetItemIndex(0);
    SetOptions("20", "4");
    RunAnalysis();
    EXPECT_EQ(w()->ResponseGrid->Cells(2, 1), "0.00000");
    EXPECT_EQ(w()->ResponseGrid->Cells(3, 1), "0.33333");
    EXPECT_EQ(w()->ResponseGrid->Cells(3, 2), "0.50000");
    // Shared sites over the union: (0/3 + 1/3 + 1/2) / 3 = 0.27778. The Union index below averages
    // the unions themselves: (3 + 3 + 2) / 3 = 2.66667.
    EXPECT_EQ(Lines(w()->MeanMemo)[0], "Observed index = 0.27778");
    EXPECT_EQ(w()->Caption(), "Tarvix Professional: Range Overlap Results");

    CoOccurrenceOpts->RangeList->SetItemIndex(1);
    RunAnalysis();
    EXPECT_EQ(Lines(w()->MeanMemo)[0], "Observed index = 2.66667");
    EXPECT_EQ(Value(Summary(), "Index = "), "Union");

    Tarvix->RangeCoOccurrence = 0;
    CoOccurrenceOpts->IndexList->SetItemIndex(2);
    RunAnalysis();
    // Index 2 has no pair values, so the pages must go even though earlier runs in this window
    // filled their tables.
    EXPECT_FALSE(w()->PairwiseSheet->TabVisible());
    EXPECT_FALSE(w()->PairwiseColumnSheet->TabVisible());
}

TEST_F(Run, SplitCountsAddUpAndShowTheDegeneratePage)
{
    // Five presences in 16 cells, placed freely: some matrices leave a species or site empty and
    // some do not, which the split needs for both of its counts to be above 0.
    SetMatrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}});
    CoOccurrenceOpts->RowGroup->SetItemIndex(0);
    CoOccurrenceOpts->ColumnGroup->SetItemIndex(0);
    CoOccurrenceOpts->DegenerateGroup->SetItemIndex(2);
    SetOptions("300", "11");
    RunAnalysis();
    EXPECT_EQ(w()->SimCount + w()->SplitCount, 300);
    EXPECT_GT(w()->SplitCount, 0);
    EXPECT_GT(w()->SimCount, 0);
    EXPECT_TRUE(w()->DegenerateSheet->TabVisible());
    const QStringList s = Summary();
    const int degenerate = LineOf(s, "DEGENERATE INDEX");
    ASSERT_GT(degenerate, 0);
    // Value stops at the first match, which in the whole summary is the main block, so the list is
    // cut at the degenerate heading.
    const QStringList block = s.mid(degenerate);
    const int total = Value(block, "Number of times observed index < simulated indices = ").toInt() +
                      Value(block, "Number of times observed index = simulated indices = ").toInt() +
                      Value(block, "Number of times observed index > simulated indices = ").toInt();
    EXPECT_EQ(total, w()->SplitCount);
    // The lower tail of the split part is divided by its own count, not by the 300 iterations.
    // Multiplying back must give the two tallies, within rounding.
    EXPECT_NEAR(w()->split_meanP1 * w()->SplitCount,
                w()->split_gmean + w()->split_emean, 1e-9);
    EXPECT_EQ(Lines(w()->Split_MeanMemo)[5], "p(observed <= expected) = " + FloatToStr75(w()->split_meanP1));
}

TEST_F(Run, SavedMatricesOnePerIteration)
{
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    CoOccurrenceOpts->SaveMatrixCheckBox->SetChecked(true);
    SetOptions("3", "2");
    RunAnalysis();
    for (int i = 1; i <= 3; ++i) {
        const QByteArray bytes = FileBytes(QStringLiteral("Sim%1.txt").arg(i));
        EXPECT_TRUE(bytes.startsWith("species s1 s2 s3\r\nsp1 ")) << i;
    }
    // Numbering starts at 1, so with three iterations a fourth file would be one too many.
    EXPECT_FALSE(QFile::exists("Sim4.txt"));
}

TEST_F(Run, SummaryIsSavedAsEdited)
{
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    SetOptions("4", "2");
    RunAnalysis();
    // Overwrites the first line in the window. The saved file must carry this text, which shows
    // that it is written from the memo and not built anew from the run.
    w()->Memo1->Lines()->SetStrings(0, "annotated");
    TUiScript ui;
    // The answer is queued before the click, because the save dialog is asked for during it.
    ui.FileNameNext(dir.filePath("summary.txt"));
    w()->Summary1->Click();
    const QByteArray bytes = FileBytes("summary.txt");
    EXPECT_TRUE(bytes.startsWith("annotated\r\nRows = 3; Columns = 3\r\n"));
    EXPECT_TRUE(bytes.endsWith("sp3 1 1 0 \r\n"));
    EXPECT_EQ(ui.RecordsOf(TUiKind::SaveFile).at(0).Text, "Select a file name.");
}

TEST_F(Run, BatchModeAddsTheRowAndTheSummaryFile)
{
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    Tarvix->FileName = dir.filePath("a.txt");
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    SetOptions("10", "2");
    // Called directly, since in batch mode the run must end without showing the results window.
    CoOccurrence->Run();
    EXPECT_FALSE(CoOccurrence->Visible());
    EXPECT_FALSE(Progress->Visible());
    TStringGrid *b = Tarvix->BatchGrid;
    EXPECT_EQ(b->Cells(0, 0), "FileName");
    // The row carries the bare file name although FileName holds the full path; the summary file's
    // name is built from the same short form.
    EXPECT_EQ(b->Cells(0, 1), "a.txt");
    EXPECT_EQ(b->Cells(1, 1), Value(Summary(), "Standardized Effect Size = "));
    EXPECT_EQ(b->Cells(2, 1), Value(Summary(), "p(observed <= expected) = "));
    EXPECT_EQ(b->Cells(3, 1), Value(Summary(), "p(observed >= expected) = "));
    EXPECT_TRUE(FileBytes("Summarya.txt").startsWith("Input file = "));
    EXPECT_TRUE(FileBytes("BatchSummary.txt").startsWith("FileName Standard-Effect LowerTailP UpperTailP\r\na.txt "));
}

TEST_F(Run, AbortStopsTheRunWithoutResults)
{
    SetMatrix({{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 1}});
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    // The most iterations allowed, so the loop is still going when the abort arrives.
    SetOptions("100000", "2");
    // Has to be arranged before Run, which does not return until the run has ended.
    AbortOnceTheLoopRuns();
    CoOccurrence->Run();
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "");
    EXPECT_TRUE(Lines(w()->Memo1).isEmpty());
    EXPECT_FALSE(QFile::exists("BatchSummary.txt"));
}

// The end after the last iteration (the pair tables built row by row, then every table fitted to
// its texts) says so in the progress window, and Abort clicked there at its start, midway or at its
// last moment ends the run without results: no window, no batch row.
TEST_F(Run, AbortAnywhereInTheEndEndsTheRunWithoutResults)
{
    std::vector<std::vector<int>> rows;
    // Twelve species over four sites give 66 pairs in 11 table rows, so building the tables has a
    // beginning, a middle and an end to abort in. Row 0 is 0 1 0 1 and row 3 is 1 1 1 1.
    for (int r = 0; r < 12; ++r) rows.push_back({r % 2, 1, (r / 2) % 2, r % 3 == 0});
    SetMatrix(rows);
    // Two iterations keep the simulation short, as the part under test comes after it.
    SetOptions("2", "5");
    ExpectAbortAnywhereInTheEndToStop(CoOccurrence, [] { CoOccurrence->Run(); });
}

TEST_F(Run, UserWeightsMustMatchTheGrid)
{
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    // Choosing user-defined opens the weights editor, so both choices are made where its showing
    // is handled. The weights tables get their size from the 3 x 3 matrix set just before.
    WhileShown(CoOccurrenceUserDefined, [] {
        CoOccurrenceOpts->RowGroup->SetItemIndex(3);
        CoOccurrenceOpts->ColumnGroup->SetItemIndex(3);
    });
    SetOptions("5", "1");
    TUiScript ui;
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
    EXPECT_EQ(w()->SimCount, 5);
    EXPECT_EQ(Value(Summary(), "Row sums "), "user-defined.");

    // Four species and four sites now, while the weights still cover three of each. One run must
    // report both mismatches, columns first, and then stop.
    SetMatrix({{1, 0, 1, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}});
    RunAnalysis();
    EXPECT_EQ(ui.Messages(), QStringList({"Column Count <> SitesWeightsGrid Row Count. Aborting simulation.",
                                          "Row Count <> SpeciesWeightsGrid Row Count. Aborting simulation."}));
    EXPECT_TRUE(Tarvix->InterruptFlag);
}

TEST_F(Run, PairTableOfManySpeciesIsTitledInFull)
{
    // More species than a fresh table has columns; sp3 has no presence.
    SetMatrix({{1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}});
    SetOptions("5", "3");
    RunAnalysis();
    TStringGrid *g = w()->ResponseGrid;
    ASSERT_EQ(g->ColCount(), 7);
    ASSERT_EQ(g->RowCount(), 6);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(g->Cells(k, 0), QStringLiteral("sp%1").arg(k)) << k;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(g->Cells(0, k), QStringLiteral("sp%1").arg(k)) << k;
    // The last species occupies every site, so it shares all the sites of any partner and its
    // pairs are 0: with sp1, (2 - 2) x (4 - 2) = 0.
    const struct { int col, row; const char *value; } cells[] = {
        {2, 1, "4.00000"}, {3, 1, "0.00000"}, {4, 1, "1.00000"}, {6, 1, "0.00000"}, {5, 2, "1.00000"},
        {4, 3, "0.00000"}, {5, 4, "4.00000"}, {6, 5, "0.00000"}};
    for (const auto &c : cells) EXPECT_EQ(g->Cells(c.col, c.row), c.value) << c.col << "," << c.row;
    TProStringGrid *p = w()->ProStringGrid1;
    // 6 x 5 / 2 pairs. The first three species take 5 + 4 + 3 = 12 rows, 0 to 11, so sp4 with sp5
    // is row 12 and sp5 with sp6 is row 14.
    ASSERT_EQ(p->RowCount(), 15);
    EXPECT_EQ(QStringList({p->Cells(0, 12), p->Cells(1, 12), p->Cells(2, 12)}), QStringList({"sp4", "sp5", "4.00000"}));
    EXPECT_EQ(QStringList({p->Cells(0, 14), p->Cells(1, 14), p->Cells(2, 14)}), QStringList({"sp5", "sp6", "0.00000"}));
    // The values sum to 12 over 15 pairs, those of the empty species included.
    EXPECT_EQ(Lines(w()->MeanMemo)[0], "Observed index = 0.80000");
}

TEST_F(Run, SeedStartsTheGeneratorsWithNoOtherDrawsBetween)
{
    // Equiprobable rows and columns: every matrix is a fresh shuffle of the observed cells,
    // numbered site by site; from the last down to the second, cell k trades places with cell
    // Random(k).
    const std::vector<std::vector<int>> rows{{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}};
    SetMatrix(rows);
    CoOccurrenceOpts->RowGroup->SetItemIndex(0);
    CoOccurrenceOpts->ColumnGroup->SetItemIndex(0);
    SetOptions("3", "5");
    RunAnalysis();
    // The same seed as in the options, so the loop below replays the run's draws. One extra draw
    // anywhere in the run would shift all that follow and change the last matrix.
    RandSeed = 5;
    std::vector<std::vector<int>> q;
    for (int i = 0; i < 3; ++i) {
        // Every matrix starts again from the observed cells, not from the matrix before it.
        q = rows;
        for (int k = 11; k >= 1; --k) {
            const int j = ::Random(k + 1);
            // Cell k lies in row k % 3 and column k / 3: cell 7 is row 1, column 2, which is sp2
            // at s3. A cell that draws itself stays in place but still uses up a draw.
            std::swap(q[k % 3][k / 3], q[j % 3][j / 3]);
        }
    }
    // The grid shows the last simulated matrix, which is what q holds after the third round. The
    // offset of 1 skips the titles.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(w()->SimulationGrid->Cells(c, r), QString::number(q[r - 1][c - 1])) << c << "," << r;
}

namespace {

// Flattens a grid with its titles, one string a row. The separators keep empty cells apart, so a
// change in the number of rows or columns shows as well as a changed text.
QStringList GridText(TStringGrid *G)
{
    QStringList t;
    for (int r = 0; r < G->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < G->ColCount(); ++c) row << G->Cells(c, r);
        t << row.join(QLatin1Char('|'));
    }
    return t;
}

} // namespace

// Under the sequential swap the run follows the index along the chain; every output must be
// what a full count of each matrix gives, byte for byte.
TEST_F(Run, FollowingTheSwapChainChangesNoOutput)
{
    // sp2 and site s5 are empty; the full matrix has no empty line.
    const std::vector<std::vector<int>> withEmpty{
        {1, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1, 1},
        {1, 0, 1, 1, 0, 0, 1}, {0, 0, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 0, 0, 0}};
    const std::vector<std::vector<int>> noEmpty{
        {1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {1, 0, 1, 1, 0}, {0, 0, 0, 1, 1}, {1, 1, 1, 0, 0}};
    // Fixed sums keep an empty species or site empty in every swapped matrix, so discarding (1)
    // and fixing (3) are tried only on the matrix without empty lines. Retain (0) and split (2)
    // take the one with them.
    struct
    {
        int range, index, degenerate, pattern;
        bool empties;
    } cases[] = {
        {0, 0, 0, 1, true}, {0, 1, 0, 1, true}, {0, 2, 0, 1, true}, {0, 2, 0, 0, true}, {0, 3, 0, 1, true},
        {1, 0, 0, 1, true}, {1, 1, 0, 0, true}, {1, 2, 0, 1, true}, {0, 0, 2, 1, true}, {1, 0, 2, 0, true},
        {0, 0, 1, 1, false}, {0, 0, 3, 1, false}, {0, 2, 3, 0, false},
    };
    // The saved matrices are part of the comparison. Row and column choices stay at their fixed
    // defaults, which is what puts the sequential swap in use.
    CoOccurrenceOpts->SaveMatrixCheckBox->SetChecked(true);
    SetOptions("40", "17");
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "range " << k.range << " index " << k.index << " degenerate "
                                        << k.degenerate << " pattern " << k.pattern << (k.empties ? " empties" : ""));
        SetMatrix(k.empties ? withEmpty : noEmpty);
        Tarvix->RangeCoOccurrence = k.range;
        (k.range ? CoOccurrenceOpts->RangeList : CoOccurrenceOpts->IndexList)->SetItemIndex(k.index);
        CoOccurrenceOpts->DegenerateGroup->SetItemIndex(k.degenerate);
        CoOccurrenceOpts->PatternGroup->SetItemIndex(k.pattern);
        QStringList outputs[2];
        for (int follow = 0; follow < 2; ++follow) {
            // Pass 0 counts each matrix in full and gives the reference; pass 1 follows the index
            // along the chain.
            w()->FollowSwapChain = follow == 1;
            TUiScript ui;
            RunAnalysis();
            ASSERT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
            QStringList &o = outputs[follow];
            o << Summary() << Lines(w()->MeanMemo) << Lines(w()->Split_MeanMemo) << w()->ObservedMeanMemo->Text()
              << Lines(w()->MeanHistogramMemo2) << GridText(w()->ResponseGrid) << GridText(w()->ProStringGrid1)
              << GridText(w()->SimulationGrid) << QString::number(w()->SimCount) << QString::number(w()->SplitCount);
            for (int32_t v : Tarvix->info_Mat) o << QString::number(v);
            // Read within the pass, because the next one writes files of the same names. The bound
            // is the 40 iterations set above.
            for (int i = 1; i <= 40; ++i) o << QString::fromLatin1(FileBytes(QStringLiteral("Sim%1.txt").arg(i)));
        }
        EXPECT_EQ(outputs[1], outputs[0]);
    }
    w()->FollowSwapChain = true;
}

// The pair tables are read as tables named by their pages, each cell with its titles; the pages
// a screen reader meets are those on view (Retain shows no degenerate page).
TEST_F(Run, PairTablesAreReadAsNamedTables)
{
    SetMatrix({{1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 1, 0}});
    SetOptions("5", "3");
    CoOccurrenceOpts->DegenerateGroup->SetItemIndex(0);
    QStringList tabs;
    // The tabs are read while the window is up, since their state on view is what is being
    // checked.
    WhileShown(CoOccurrence, [] { CoOccurrence->Run(); }, [&tabs] {
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(w()->PageControl1->Tabs()->tabBar());
        // Without an accessible tab bar the list stays empty and the comparison below fails,
        // instead of a null pointer being used.
        for (int i = 0; bar && i < bar->childCount(); ++i)
            if (const QAccessible::State s = bar->child(i)->state(); !s.invisible && s.focusable)
                tabs << bar->child(i)->text(QAccessible::Name);
    });
    EXPECT_EQ(tabs, QStringList({"Input Matrix", "Simulation", "Pairwise", "Pairwise Column", "Index", "Summary",
                                 "Time"}));
    // The cast gives both entries one pointer type, which the braced list needs.
    for (TStringGrid *g : {w()->ResponseGrid, static_cast<TStringGrid *>(w()->ProStringGrid1)}) {
        ASSERT_GT(g->RowCount(), 1);
        EXPECT_EQ(AccessibleTableShape(g->Widget()), Shape(g)) << g->Name().toStdString();
    }
    EXPECT_EQ(AccessibleTableName(w()->ResponseGrid->Widget()), "Pairwise");
    EXPECT_EQ(AccessibleTableName(w()->ProStringGrid1->Widget()), "Pairwise Column");
    // Species 1 with species 3; in the column table, which shows no titles, the second pair's value
    // is heard with its two species in one header (a reader hears a cell's first) and its index.
    EXPECT_EQ(AccessibleCellTitles(w()->ResponseGrid->Widget(), 1, 3), "sp1 / sp3");
    EXPECT_EQ(AccessibleCellTitles(w()->ProStringGrid1->Widget(), 1, 2), "sp1, sp3 / C-score");
    EXPECT_EQ(AccessibleCellTitles(w()->ProStringGrid1->Widget(), 1, 1), "sp1, sp3 / Species B");
    // Over the accessibility bus, a species answers in its own row, with that row's header.
    EXPECT_EQ(BusCellPlace(w()->ProStringGrid1->Widget(), 1, 1), "row 1, column 1: sp1, sp3");
    // The column table has no title row, so row 2 is already the third pair, sp2 with sp3. In the
    // pair table row 0 holds titles and row 2 is sp2.
    EXPECT_EQ(BusCellPlace(w()->ProStringGrid1->Widget(), 2, 0), "row 2, column 0: sp2, sp3");
    EXPECT_EQ(BusCellPlace(w()->ResponseGrid->Widget(), 2, 0), "row 2, column 0: sp2");
    EXPECT_EQ(BusCellPlace(w()->ResponseGrid->Widget(), 0, 2), "row 0, column 2: " + w()->ResponseGrid->Cells(0, 0));
    EXPECT_EQ(w()->ProStringGrid1->FixedRows(), 0);
    // These helpers take the row first, unlike Cells: row 2, column 4 is sp2 at s4.
    EXPECT_EQ(AccessibleCellTitles(w()->InputGrid->Widget(), 2, 4), "sp2 / s4");
    EXPECT_EQ(AccessibleCellTitles(w()->SimulationGrid->Widget(), 3, 1), "sp3 / s1");
}
