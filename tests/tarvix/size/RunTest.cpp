// The run from the main grid to the results window, its limits, its pages and its files.
#include "tests/tarvix/size/Fixture.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/TestSupport.h"

#include "workspace/TarvixHelpers.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <set>

class Run : public SizeFixture
{
protected:
    static TSizeOverlap *w() { return SizeOverlap; }
    static QStringList Summary() { return Lines(w()->Memo1); }
    // Options as the dialog leaves them after Step, closed with "&Run".
    static void Choose(const std::function<void()> &Step)
    {
        ShowOptions([&] {
            Step();
            SizeOverlapOpts->Run1->Click();
        });
    }
    // Minimum segment on the raw scale from a data-defined uniform source.
    static void MinimumDataUniform(const QString &Iterations, const QString &Seed)
    {
        Choose([&] {
            SizeOverlapOpts->MetricGroup->SetItemIndex(smMinimumSegment);
            SizeOverlapOpts->TransformationGroup->SetItemIndex(stSizeDifferences);
            SetOptions(Iterations, Seed);
        });
    }
};

TEST_F(Run, LimitsAreReportedAtTheirBoundaries)
{
    struct Case
    {
        int rows, cols;  // grid counts, titles included
        const char *iterations;
        const char *message;  // nullptr: accepted
    };
    const Case cases[] = {
        {4, 2, "29999", nullptr},
        {4, 2, "30000", "Iterations must be < 30000."},
        {4, 2, "0", "Iterations must be > 0."},
        {4, 2, "abc", "Iterations must be > 0."},
        {3, 2, "10", nullptr},
        {2, 5, "10", "At least 3 rows of data required for size overlap."},
        {491, 491, "10", nullptr},
        {491, 492, "10", "4 < Cell limit < 241101, e.g. 301x801."},
    };
    for (const Case &c : cases) {
        Tarvix->MainGrid->SetRowCount(c.rows);
        Tarvix->MainGrid->SetColCount(c.cols);
        SizeOverlapOpts->IterationsEdit->SetText(QString::fromLatin1(c.iterations));
        Tarvix->InterruptFlag = false;
        TUiScript ui;
        const bool ok = w()->Init();
        const QString where = QStringLiteral("%1 x %2, %3").arg(c.rows).arg(c.cols).arg(c.iterations);
        EXPECT_EQ(ok, !c.message) << where.toStdString();
        EXPECT_EQ(ui.Messages(), c.message ? QStringList(QString::fromLatin1(c.message)) : QStringList())
            << where.toStdString();
        EXPECT_EQ(Tarvix->InterruptFlag, c.message != nullptr) << where.toStdString();
    }
    // The run adds no message of its own (one box for one refusal) and shows nothing.
    SetColumn({"2", "5", "9"});
    SetOptions("30000", "1");
    TUiScript ui;
    RunAnalysis();
    EXPECT_EQ(ui.Messages(), QStringList("Iterations must be < 30000."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_TRUE(Summary().isEmpty());
}

TEST_F(Run, TheLargestIterationCountRuns)
{
    SetColumn({"2", "5", "9", "4"});
    MinimumDataUniform("29999", "3");
    TUiScript ui;
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty());
    EXPECT_FALSE(Tarvix->InterruptFlag);
    EXPECT_EQ(Value(Summary(), "Iterations = "), "29999");
    EXPECT_FALSE(Progress->Visible());
}

TEST_F(Run, OnlySizesAboveZeroMakeTheNumberLine)
{
    TUiScript ui;
    SetColumn({"", "0", "7", "-2", " "});
    MinimumDataUniform("10", "1");
    RunAnalysis();
    EXPECT_EQ(ui.Messages(), QStringList("Segments must be > 0"));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());

    SetColumn({"", "0", "-2", ""});
    TUiScript ui2;
    RunAnalysis();
    EXPECT_EQ(ui2.Messages(), QStringList("Non-Zero Rows Must be > 0"));

    SetColumn({"9", "", "0", "2", "-3", "5"});
    TUiScript ui3;
    RunAnalysis();
    EXPECT_TRUE(ui3.Messages().isEmpty());
    EXPECT_EQ(w()->DataNumberLine, (std::vector<double>{2, 5, 9}));
    EXPECT_EQ(w()->NonZeroRows, 3);
    EXPECT_EQ(Column(w()->InputColumnGrid, 0), QStringList({"species", "sp1", "sp2", "sp3", "sp4", "sp5", "sp6"}));
    EXPECT_EQ(Column(w()->InputColumnGrid, 1), QStringList({"c1", "9", "", "0", "2", "-3", "5"}));
    EXPECT_EQ(Value(Summary(), "Observed index = "), "3.00000");
}

// The run's draws against the generator stepped by hand (Python): after seed 5, iteration i draws
// the inner size x = 7 U + 2 between the kept sizes 2 and 9, and its metric is min(x - 2, 9 - x).
TEST_F(Run, SeededSummaryMatchesAnIndependentRun)
{
    SetColumn({"2", "9", "5"});
    MinimumDataUniform("20", "5");
    RunAnalysis();
    const QStringList s = Summary();
    RunAnalysis();
    ASSERT_EQ(Summary(), s);

    const QStringList head{"Input file = " + Tarvix->FileName,
                           "Iterations = 20",
                           "Random seed = 5",
                           "Column analyzed:  c1",
                           "Metric = Minimum segment length.",
                           "None (size differences)",
                           "Parametric distributions",
                           "Uniform",
                           "Minimum = 2.00000  Maximum = 9.00000",
                           "Data-defined",
                           "",
                           QString(46, '_'),
                           "",
                           "Observed index = 3.00000",
                           "Mean of simulated index = 1.88909",
                           "Variance of simulated index = 1.07347",
                           "p(observed >= expected) = 0.25000",
                           "p(observed <= expected) = 0.75000",
                           "",
                           "Number of times Observed index < simulated indices = 5",
                           "Number of times Observed index = simulated indices = 0",
                           "Number of times Observed index > simulated indices = 15",
                           "Standardized Effect Size = 1.07222",
                           "",
                           "Simulation frequencies:",
                           "Histogram          # Simulations"};
    ASSERT_GE(s.size(), head.size() + 14 + 4 + 4);
    EXPECT_EQ(s.mid(0, head.size()), head);
    const int h = static_cast<int>(head.size());
    EXPECT_EQ(s[h], "  ");
    EXPECT_EQ(s[h + 13], "  ");
    int total = 0;
    for (int k = 1; k <= 12; ++k) {
        const QStringList parts = s[h + k].split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 3) << s[h + k].toStdString();
        total += parts[2].toInt();
    }
    EXPECT_EQ(total, 20);
    EXPECT_EQ(s.mid(h + 14), QStringList({QString(46, '_'), "", "INPUT MATRIX", "", "species c1 ", "sp1 2 ", "sp2 9 ",
                                          "sp3 5 "}));

    EXPECT_EQ(Lines(w()->MeanMemo), QStringList({"Observed index = 3.00000", "", "Mean of simulated index = 1.88909",
                                                 "Variance of simulated index = 1.07347", "",
                                                 "p(observed <= expected) = 0.75000",
                                                 "p(observed >= expected) = 0.25000", ""}));
    // The size histogram holds the inner size of every set.
    EXPECT_EQ(Lines(w()->SizeHistogramNotesMemo),
              QStringList({"Mean of simulated sizes = 5.15539", "Variance of simulated sizes = 3.68006"}));
    // Every simulated set keeps 2 and 9: no minimum segment exceeds half the range.
    EXPECT_LE(*std::max_element(w()->MetricList.begin(), w()->MetricList.end()), 3.5);
    EXPECT_EQ(Column(w()->SimulationGrid, 1).first(2), QStringList({"c1", "2.00000"}));
    EXPECT_EQ(w()->SimulationGrid->Cells(1, 3), "9.00000");
    EXPECT_EQ(w()->SimulationGrid->RowCount(), 4);
    EXPECT_EQ(w()->SegmentsGrid->RowCount(), 3);
    EXPECT_TRUE(Lines(w()->ObservedMeanMemo).last().startsWith("3.00000...............>"));
    EXPECT_EQ(w()->Caption(), "Tarvix -- Size Overlap Results");
    EXPECT_EQ(w()->PageControl1->ActivePage(), w()->InputSheet);
    EXPECT_TRUE(Lines(w()->TimeMemo)[0].startsWith("Stop time = "));
    EXPECT_TRUE(Lines(w()->TimeMemo)[1].startsWith("Start time = "));
    // The batch row of the run.
    EXPECT_EQ(Tarvix->BatchGrid->Cells(1, 1), "1.07222");
    EXPECT_EQ(Tarvix->BatchGrid->Cells(2, 1), "0.75000");
    EXPECT_EQ(Tarvix->BatchGrid->Cells(3, 1), "0.25000");
}

// The sizes above a million times smaller: every figure below 1e-4 keeps its 7 significant
// digits (mean, variance and histogram edges worked out here from the simulated indices), and
// the standardized effect size and the tail probabilities read as for the sizes above.
TEST_F(Run, FiguresOfSmallSizesKeepTheirDigits)
{
    SetColumn({"0.000002", "0.000009", "0.000005"});
    MinimumDataUniform("20", "5");
    RunAnalysis();
    const QStringList s = Summary();
    std::vector<double> sims = w()->MetricList;
    ASSERT_EQ(sims.size(), 20u);
    double mean = 0, ss = 0;
    for (double v : sims) mean += v;
    mean /= 20;
    for (double v : sims) ss += (v - mean) * (v - mean);
    EXPECT_EQ(Value(s, "Observed index = "), "3E-6");
    EXPECT_EQ(Value(s, "Mean of simulated index = "), SevenDigitExponentForm(mean));
    EXPECT_EQ(Value(s, "Variance of simulated index = "), SevenDigitExponentForm(ss / 19));
    EXPECT_EQ(Value(s, "Standardized Effect Size = "), "1.07222");
    EXPECT_EQ(Value(s, "p(observed <= expected) = "), "0.75000");
    EXPECT_EQ(Lines(w()->MeanMemo).first(3), QStringList({"Observed index = 3E-6", "",
                                                          "Mean of simulated index = " + SevenDigitExponentForm(mean)}));

    std::sort(sims.begin(), sims.end());
    const double width = (sims.back() - sims.front()) / 12;
    double edge = sims.front();
    const int h = static_cast<int>(s.indexOf("Histogram          # Simulations")) + 2;
    ASSERT_GE(h, 2);
    for (int k = 0; k < 12; ++k, edge += width) {
        const QStringList parts = s[h + k].split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 3) << s[h + k].toStdString();
        EXPECT_EQ(parts[0], SevenDigitExponentForm(edge)) << k;
        EXPECT_EQ(parts[1], SevenDigitExponentForm(edge + width)) << k;
    }
    EXPECT_EQ(Tarvix->BatchGrid->Cells(1, 1), "1.07222");
}

TEST_F(Run, APoolOfTheObservedSizesGivesTheObservedIndexEveryTime)
{
    SetColumn({"2", "5", "9", "4"});
    Choose([] {
        WhileShown(SizeOverLapUD3, [] { SizeOverlapOpts->BodySizeDistributionGroup->SetItemIndex(ssHistogram); });
        SetOptions("50", "7");
    });
    TUiScript ui;
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty());
    const QStringList s = Summary();
    EXPECT_EQ(s.mid(6, 5), QStringList({"User-defined histogram", "", "", "", ""}));
    EXPECT_EQ(Value(s, "Number of times Observed index = simulated indices = "), "50");
    EXPECT_EQ(Value(s, "Variance of simulated index = "), "0.00000");
    EXPECT_EQ(Value(s, "Standardized Effect Size = "), "0.00000");
    EXPECT_EQ(Value(s, "p(observed >= expected) = "), "1.00000");
    // One size picked at random from every set: always one of the pool's.
    const std::set<double> picked(w()->SizeHistogramList.begin(), w()->SizeHistogramList.end());
    EXPECT_GT(picked.size(), 1u);
    for (double v : picked) EXPECT_TRUE(v == 2 || v == 4 || v == 5 || v == 9) << v;
}

TEST_F(Run, AHistogramTooSmallStopsTheRunWithoutResults)
{
    SetColumn({"2", "5", "9", "4"});
    Choose([] {
        WhileShown(SizeOverLapUD3, [] { SizeOverlapOpts->BodySizeDistributionGroup->SetItemIndex(ssHistogram); },
                   [] { SizeOverLapUD3->SpeciesHistogramGrid->SetCells(2, 2, "0"); });
        SetOptions("5", "7");
    });
    TUiScript ui;
    RunAnalysis();
    EXPECT_EQ(ui.Messages(), QStringList("Unable to satisfy restraints. Aborting simulation."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_TRUE(Summary().isEmpty());
    EXPECT_FALSE(Progress->Visible());
}

TEST_F(Run, SavedSetsAreTheSimulatedOnesOnTheSizeScale)
{
    SetColumn({"2", "9", "5"});
    MinimumDataUniform("3", "5");
    SizeOverlapOpts->SaveMatrixCheckBox->SetChecked(true);
    RunAnalysis();
    // First inner size by Python: 3.09830.
    EXPECT_EQ(Read("Sim1.txt"), QByteArray("species size\r\nspecies1 2.00000\r\nspecies2 3.09830\r\nspecies3 9.00000\r\n"));
    EXPECT_TRUE(Read("Sim2.txt").contains("species2 3.25806\r\n"));
    EXPECT_TRUE(QFile::exists("Sim3.txt"));

    // A file that cannot be written stops the run after one message.
    QFile::remove("Sim2.txt");
    ASSERT_TRUE(QDir().mkdir("Sim2.txt"));
    TUiScript ui;
    w()->Memo1->Lines()->Clear();
    RunAnalysis();
    EXPECT_EQ(ui.Messages(), QStringList(WriteFailureMessage("Error saving simulation...Aborting.", Path("Sim2.txt"),
                                                          "it is a folder")));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_TRUE(Summary().isEmpty());
    EXPECT_FALSE(Progress->Visible());
}

// Body masses in kg: the saved sets keep 7 significant digits of every size, the kept end points
// and the drawn inner size alike. By Python, after seed 5 draw i gives the inner size
// a + (b - a) U_i between a = 2.345678e-09 and b = 0.2987654.
TEST_F(Run, SavedSetsOfSmallSizesKeepTheirDigits)
{
    SetColumn({"2.345678e-09", "0.2987654", "0.001"});
    MinimumDataUniform("2", "5");
    SizeOverlapOpts->SaveMatrixCheckBox->SetChecked(true);
    TUiScript ui;
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty());
    EXPECT_EQ(Read("Sim1.txt"), QByteArray("species size\r\nspecies1 0.000000002345678\r\nspecies2 0.04687620\r\n"
                                           "species3 0.2987654\r\n"));
    EXPECT_EQ(Read("Sim2.txt"), QByteArray("species size\r\nspecies1 0.000000002345678\r\nspecies2 0.05369489\r\n"
                                           "species3 0.2987654\r\n"));
}

// One seeded run of every source on sizes 12.5, 20, 31, 47, 150 (a 0 and a text left out), against
// an independent re-implementation in Python of what the help page says one iteration draws: the
// kept end points of the data-defined uniform laws, the whole steps of Integer, the normal redraws,
// the log10 scale of the log sources and of "Log (size ratios)", the weighted pool drawn without
// replacement and its extra draw for the size histogram. The Simulation page shows the last set on
// the analysis scale, beside an empty species column.
TEST_F(Run, ASeededRunOfEverySourceMatchesAnIndependentRun)
{
    struct Case
    {
        int32_t Source, Distribution, Parameters, Rounding, Metric, Transformation;
        const char *First, *Second;  // the parameter dialog's two edits
        double Mean, Variance, SizeMean;
        QStringList Simulation;
    };
    const int32_t P = ssParametric, D = spDataDefined, U = spUserDefined, I = srInteger, N = srNone;
    const int32_t Min = smMinimumSegment, Var = smSegmentVariance, Raw = stSizeDifferences, Log = stSizeRatios;
    const Case cases[] = {
        {P, sdUniform, D, N, Var, Log, "", "", 0.065885660157064888, 0.0022441927699904849, 76.544427483342588,
         {"1.09691", "1.97944", "2.09744", "2.12839", "2.17609"}},
        {P, sdUniform, D, I, Min, Raw, "", "", 8.4399999999999995, 24.569166666666664, 76.540000000000006,
         {"12.50000", "95.50000", "125.50000", "134.50000", "150.00000"}},
        {P, sdUniform, U, N, Var, Log, "10", "160", 0.043202655858800808, 0.0018338614906547581, 78.26405715290457,
         {"1.18070", "1.80541", "1.96938", "2.01762", "2.03994"}},
        {P, sdUniform, U, I, Var, Raw, "9.6", "160.3", 689.93333333333328, 219637.86921296301, 78.680000000000007,
         {"15.00000", "64.00000", "94.00000", "105.00000", "110.00000"}},
        {P, sdNormal, D, N, Var, Log, "", "", 0.12645724514238935, 0.070069273013135522, 66.354510199916589,
         {"1.83215", "1.98091", "2.03715", "2.10913", "2.12439"}},
        {P, sdNormal, D, I, Min, Raw, "", "", 8.2400000000000002, 50.023333333333341, 69.719999999999999,
         {"61.00000", "96.00000", "109.00000", "129.00000", "133.00000"}},
        {P, sdNormal, U, N, Var, Log, "50", "40", 0.075200930181784864, 0.012184656963458647, 46.712004030585376,
         {"0.33341", "1.74218", "1.89298", "1.93100", "2.05362"}},
        {P, sdNormal, U, I, Min, Log, "50", "40", 0.047106496790962966, 0.0014758268441237129, 56.560000000000002,
         {"0.30103", "1.47712", "1.89209", "1.92942", "2.05308"}},
        {P, sdLogUniform, D, N, Var, Log, "", "", 0.053895513019517879, 0.00080284688305778831, 1.5995685224908229,
         {"1.09691", "1.74737", "1.98107", "2.05362", "2.17609"}},
        {P, sdLogUniform, U, N, Min, Raw, "0.9", "2.3", 5.573392486276223, 67.477438211703813, 1.5371312000937758,
         {"8.87481", "25.28984", "47.47373", "60.06975", "67.59269"}},
        {P, sdLogNormal, D, N, Var, Log, "", "", 0.06457879822115975, 0.0064333152628506208, 1.5595391995087566,
         {"0.90939", "1.30948", "1.34755", "1.37506", "1.40446"}},
        {P, sdLogNormal, U, N, Var, Log, "1.5", "0.4", 0.06099695180280288, 0.0057394619631613358, 1.5117023458121457,
         {"0.87984", "1.26868", "1.30568", "1.33241", "1.36099"}},
        // Pool rows (size, weight): the 0 size never comes, so 5 of the 6 others make each set.
        {ssHistogram, 0, D, N, Var, Log, "", "", 0.011027065042573883, 2.5266705786215009e-05, 54.539999999999999,
         {"1.09691", "1.30103", "1.49136", "1.80618", "2.17609"}},
    };
    SetColumn({"12.5", "20", "0", "31", "", "47", "150"});
    for (const Case &c : cases) {
        const std::string where = std::to_string(c.Source) + " " + std::to_string(c.Distribution) + " " +
                                  std::to_string(c.Parameters) + " " + std::to_string(c.Rounding);
        Choose([&] {
            SizeOverlapOpts->MetricGroup->SetItemIndex(c.Metric);
            SizeOverlapOpts->TransformationGroup->SetItemIndex(c.Transformation);
            SizeOverlapOpts->RoundingGroup->SetItemIndex(c.Rounding);
            SetOptions("25", "7");
            if (c.Source == ssHistogram) {
                WhileShown(SizeOverLapUD3, [] { SizeOverlapOpts->BodySizeDistributionGroup->SetItemIndex(ssHistogram); },
                           [] {
                               const char *rows[][2] = {{"12.5", "1"}, {"20", "2"},  {"0", "5"},    {"31", "0.5"},
                                                        {"64", "3"},   {"47", "1"}, {"150", "1.5"}};
                               for (int r = 1; r <= 7; ++r)
                                   for (int k = 0; k < 2; ++k)
                                       SizeOverLapUD3->SpeciesHistogramGrid->SetCells(k + 1, r, rows[r - 1][k]);
                           });
                return;
            }
            SizeOverlapOpts->BodySizeDistributionGroupC->SetItemIndex(spDataDefined);
            SizeOverlapOpts->BodySizeDistributionGroupMain->SetItemIndex(c.Distribution);
            if (c.Parameters == spDataDefined) return;
            TSizeOverLapParameters *const dialogs[] = {SizeOverLapUD1, SizeOverLapUD2, SizeOverLapUD5, SizeOverLapUD6};
            TSizeOverLapParameters *d = dialogs[c.Distribution];
            WhileShown(d, [] { SizeOverlapOpts->BodySizeDistributionGroupC->SetItemIndex(spUserDefined); }, [&] {
                if (auto *ends = dynamic_cast<TSizeEndPoints *>(d)) {
                    ends->MinimumEdit->SetText(c.First);
                    ends->MaximumEdit->SetText(c.Second);
                } else if (auto *law = dynamic_cast<TSizeNormalLaw *>(d)) {
                    law->MeanEdit->SetText(c.First);
                    law->SDEdit->SetText(c.Second);
                }
                d->OkButton->Click();
            });
        });
        TUiScript ui;
        RunAnalysis();
        EXPECT_TRUE(ui.Messages().isEmpty()) << where;
        EXPECT_DOUBLE_EQ(w()->Mean, c.Mean) << where;
        EXPECT_DOUBLE_EQ(w()->Variance, c.Variance) << where;
        EXPECT_DOUBLE_EQ(w()->SH_Mean, c.SizeMean) << where;
        EXPECT_EQ(Column(w()->SimulationGrid, 1).mid(1), c.Simulation) << where;
        EXPECT_EQ(Column(w()->SimulationGrid, 0), QStringList({"species", "", "", "", "", ""})) << where;
    }
}

// Sizes 2, 5, 10 under "None (size differences)" with the Log uniform source, user defined: the
// dialog, reached by clicks in the options window, proposes log10 end points and "&Use new end
// points" takes them, so every simulated size lies between 10^0.270927 = 1.86607 and
// 10^1.1 = 12.58925 (Python), near the data. Each iteration's set is read back from its saved file.
TEST_F(Run, TakingTheProposedLogUniformEndPointsDrawsSizesNearTheData)
{
    const double low = 0.270927, high = 1.1;
    const int iterations = 25;
    SetColumn({"2", "5", "10"});
    TUiScript ui;
    QStringList proposed;
    Choose([&] {
        ClickItem(SizeOverlapOpts->TransformationGroup, stSizeDifferences);
        ClickItem(SizeOverlapOpts->MetricGroup, smMinimumSegment);
        ClickItem(SizeOverlapOpts->BodySizeDistributionGroupMain, sdLogUniform);
        proposed = Opened(SizeOverLapUD5, [] { ClickItem(SizeOverlapOpts->BodySizeDistributionGroupC, spUserDefined); },
                          [] { ClickControl(SizeOverLapUD5->OkButton); });
        SetOptions(QString::number(iterations), "7");
        SizeOverlapOpts->SaveMatrixCheckBox->SetChecked(true);
    });
    ASSERT_EQ(proposed, QStringList({"0.2709270", "1.10000"}));
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty());
    const QStringList s = Summary();
    EXPECT_EQ(s.mid(5, 5), QStringList({"None (size differences)", "Parametric distributions", "Log Uniform",
                                        "Minimum = 0.27093  Maximum = 1.10000", "User-defined"}));
    // The saved sets are sizes with 5 decimals: half a unit of the last one either side.
    const double least = std::pow(10.0, low) - 0.000005, most = std::pow(10.0, high) + 0.000005;
    for (int i = 1; i <= iterations; ++i) {
        const QString name = QStringLiteral("Sim%1.txt").arg(i);
        const QList<QByteArray> lines = Read(name).split('\n');
        ASSERT_EQ(lines.size(), 5) << name.toStdString();  // the title, three sizes, an empty end
        for (int r = 1; r <= 3; ++r) {
            const double size = lines[r].trimmed().split(' ').last().toDouble();
            EXPECT_GE(size, least) << name.toStdString() << " line " << r;
            EXPECT_LE(size, most) << name.toStdString() << " line " << r;
        }
    }
    // One value of every set on the source's scale: between the end points themselves.
    ASSERT_EQ(w()->SizeHistogramList.size(), size_t(iterations));
    for (double v : w()->SizeHistogramList) {
        EXPECT_GE(v, low);
        EXPECT_LT(v, high);
    }
    // The last set, on the analysis scale (the sizes themselves under "None").
    for (int r = 1; r <= 3; ++r) {
        EXPECT_GE(LeadingReal(w()->SimulationGrid->Cells(1, r)), least) << r;
        EXPECT_LE(LeadingReal(w()->SimulationGrid->Cells(1, r)), most) << r;
    }
}

// A size is the number its cell holds in full ("1e+01" is 10); a text that is no number stops the
// run before its results, with a message naming the cell.
TEST_F(Run, SizesAreReadInFullOrRefusedByTheirCell)
{
    const struct
    {
        const char *text;
        std::vector<double> line; // empty: refused
    } cases[] = {
        {"1e+01", {3, 5, 9, 10}}, {"2.5", {2.5, 3, 5, 9}}, {"", {3, 5, 9}},
        {"12a", {}},              {"O", {}},               {"0x10", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SetColumn({"3", "5", c.text, "9"});
        TUiScript ui;
        MinimumDataUniform("10", "1");
        RunAnalysis();
        if (c.line.empty()) {
            EXPECT_EQ(ui.Messages(), QStringList(QStringLiteral("Data cell is not a number: row \"sp3\", column "
                                                                "\"c1\", text \"%1\". Aborting simulation.")
                                                     .arg(QLatin1String(c.text))));
            EXPECT_TRUE(Tarvix->InterruptFlag);
            EXPECT_FALSE(Progress->Visible());
            continue;
        }
        EXPECT_TRUE(ui.Messages().isEmpty());
        EXPECT_EQ(w()->DataNumberLine, c.line);
    }
}
