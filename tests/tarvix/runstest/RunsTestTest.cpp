// The runs test: its sequence, null models and statistics without a window, and the run from
// the main grid to the results window, its files and its refusals.
#include "app/AnalysisLinks.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/System.h"
#include "models/standard/RunsTestMain.h"
#include "models/standard/RunsTestOpts.h"
#include "models/standard/RunsTestSims.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include "workspace/TarvixHelpers.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// ---- Statistics and null models, window-free ---------------------------------------------------

struct StatCase
{
    const char *what;
    std::vector<double> x;  // already in X order
    std::vector<int32_t> y;
    TRunsSampling sampling;
    TRunsDataType type;
    int32_t longest;
    double mean, variance;  // worked by hand
};

TEST(RunsStatistics, LongestRunMeanAndVarianceOfXAtTheOnes)
{
    const StatCase cases[] = {
        // Ones at X 2, 3, 5, 6, 7: mean 23/5, squared deviations 17.2 over 4.
        {"presence", {1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 1, 0, 1, 1, 1, 0}, rsWithoutReplacement, rdLinear, 3, 4.6, 4.3},
        // A 2 is one one without replacement.
        {"count as one", {1, 2, 3, 4}, {0, 2, 1, 0}, rsWithoutReplacement, rdLinear, 2, 2.5, 0.5},
        // With replacement the 2 is two ones: X 2, 2, 3; mean 7/3, variance (1/9+1/9+4/9)/2.
        {"counts", {1, 2, 3, 4}, {0, 2, 1, 0}, rsWithReplacement, rdLinear, 3, 7.0 / 3.0, 1.0 / 3.0},
        // Angles 350 and 10 point north: mean direction 0, R = 2 cos 10 deg.
        {"angular", {10, 90, 350}, {1, 0, 1}, rsWithoutReplacement, rdAngular, 1, 0.0,
         1.0 - std::cos(10.0 * M_PI / 180.0)},
        {"no ones", {1, 2}, {0, 0}, rsWithReplacement, rdLinear, 0, 0.0, 0.0},
    };
    for (const StatCase &c : cases) {
        std::vector<double> ones;
        int32_t longest = -1;
        double mean = -1, variance = -1;
        if (c.sampling == rsWithReplacement) RunStatisticsCounts(c.x, c.y, c.type, ones, longest, mean, variance);
        else RunStatistics(c.x, c.y, c.type, ones, longest, mean, variance);
        EXPECT_EQ(longest, c.longest) << c.what;
        EXPECT_NEAR(mean, c.mean, 1e-12) << c.what;
        EXPECT_NEAR(variance, c.variance, 1e-12) << c.what;
    }
}

// Simulated mean directions against the observed one, by hand: each counts by its signed
// difference along the shorter arc. The histogram unrolls them around the observed direction.
TEST(RunsStatistics, AngularBlockTakesSignedDifferencesAlongTheShorterArc)
{
    struct Case
    {
        double observed;
        std::vector<double> sims;
        double mean, variance, ses;
        int32_t less, equal, greater;
        double p1, p2;
        std::vector<double> unrolled;
    };
    const Case cases[] = {
        // Differences 10, -10, 20, -5: mean 3.75, squared deviations 568.75 over 3. The mean
        // direction atan2(sum sin, sum cos) = 358.73370065769336 (python3).
        {355, {5, 345, 15, 350}, 358.73370065769336, 568.75 / 3, -3.75 / std::sqrt(568.75 / 3), 2, 0, 2, 0.5, 0.5,
         {345, 350, 365, 375}},
        // Differences -15, 0, 15, 180: the opposite direction lies at +180; mean 45, squared
        // deviations 3600 + 2025 + 900 + 18225 = 24750 over 3.
        {5, {350, 5, 20, 185}, 5.0, 8250, -45 / std::sqrt(8250.0), 2, 1, 1, 0.5, 0.75, {-10, 5, 20, 185}},
    };
    for (const Case &c : cases) {
        std::vector<double> sims = c.sims;
        const TResultBlock b = AngularResultBlock(sims, static_cast<int32_t>(sims.size()), c.observed);
        EXPECT_NEAR(b.Mean, c.mean, 1e-9) << c.observed;
        EXPECT_NEAR(b.Variance, c.variance, 1e-9) << c.observed;
        EXPECT_NEAR(b.Ses, c.ses, 1e-12) << c.observed;
        EXPECT_EQ(b.Less, c.less) << c.observed;
        EXPECT_EQ(b.Equal, c.equal) << c.observed;
        EXPECT_EQ(b.Greater, c.greater) << c.observed;
        EXPECT_EQ(b.P1, c.p1) << c.observed;
        EXPECT_EQ(b.P2, c.p2) << c.observed;
        EXPECT_EQ(sims, c.unrolled) << c.observed;
        // Edges run from the lowest to the highest unrolled direction.
        EXPECT_EQ(HistogramEdges[0], c.unrolled.front()) << c.observed;
        EXPECT_NEAR(HistogramEdges[12], c.unrolled.back(), 1e-9) << c.observed;
    }
}

// Directions that cancel leave a resultant of rounding alone; one a millionth of a degree off
// leaves a small but real one. Lengths from python3 (math.hypot of the sums over the count).
TEST(RunsStatistics, DirectionsThatCancelHaveNoMeanDirection)
{
    const struct
    {
        std::vector<double> angles;
        double length;  // within 1e-15; 0 stands for rounding alone
        bool hasMean;
    } cases[] = {
        {{350, 10}, 0.984807753012208, true},
        {{0, 120, 240.000001}, 5.817764237730564e-09, true},
        {{0, 120, 240}, 0, false},
        {{0.1, 120.1, 240.1}, 0, false},
        {{0, 90, 180, 270}, 0, false},
        {{45, 225}, 0, false},
        {{}, 0, false},
    };
    for (const auto &c : cases) {
        const double length = MeanResultantLength(c.angles);
        EXPECT_NEAR(length, c.length, 1e-15) << c.angles.size();
        EXPECT_EQ(length > NoMeanDirection, c.hasMean) << c.angles.size();
    }
}

TEST(RunsStatistics, SequenceOrderKeepsTheGridOrderOfEqualX)
{
    EXPECT_EQ(RunsSequenceOrder(std::vector<double>{3, 1, 3, 1, 2}), (std::vector<int32_t>{1, 3, 4, 0, 2}));
    EXPECT_EQ(CountOnes(std::vector<int32_t>{0, 2, -1, 1}, rsWithoutReplacement), 2);
    EXPECT_EQ(CountOnes(std::vector<int32_t>{0, 2, -1, 1}, rsWithReplacement), 3);
}

// Two positions: each swap partner is drawn over both, so a move happens half the time. A
// partner drawn below the last position only would swap every time.
TEST(RunsNullModels, ShuffleMovesEveryEntryWithEqualChance)
{
    RandSeed = 11;
    std::vector<int32_t> s{1, 0};
    const int n = 200000;
    int moved = 0, atFirst = 0;
    for (int k = 0; k < n; ++k) {
        const int before = s[0];
        ShuffleSequence(s);
        moved += s[0] != before;
        atFirst += s[0];
    }
    const double se = std::sqrt(0.25 / n);
    EXPECT_NEAR(moved / double(n), 0.5, 4 * se);
    EXPECT_NEAR(atFirst / double(n), 0.5, 4 * se);

    // Five positions holding 2, 1, 0, 0, 0: values move unchanged, each lands anywhere alike.
    std::vector<int32_t> t{2, 1, 0, 0, 0};
    std::array<int, 5> twoAt{};
    for (int k = 0; k < n; ++k) {
        ShuffleSequence(t);
        int twos = 0, ones = 0;
        for (int i = 0; i < 5; ++i) {
            twos += t[i] == 2;
            ones += t[i] == 1;
            if (t[i] == 2) ++twoAt[i];
        }
        ASSERT_EQ(twos, 1);
        ASSERT_EQ(ones, 1);
    }
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(twoAt[i] / double(n), 0.2, 4 * std::sqrt(0.16 / n)) << i;
}

TEST(RunsNullModels, ScatterOnesDrawsPositionsUniformly)
{
    RandSeed = 5;
    std::vector<int32_t> s(4, 0);
    std::array<int64_t, 4> hits{};
    const int n = 50000;
    for (int k = 0; k < n; ++k) {
        ScatterOnes(s, 3);
        int total = 0;
        for (int i = 0; i < 4; ++i) {
            hits[i] += s[i];
            total += s[i];
        }
        ASSERT_EQ(total, 3);
    }
    // Each of 3n ones lands on a position with chance 1/4.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(hits[i] / (3.0 * n), 0.25, 4 * std::sqrt(0.1875 / (3.0 * n))) << i;
}

TEST(RunsNullModels, WeightedDrawsFollowXAndNeverReachAZeroX)
{
    bool stop = false;
    TSimContext ctx;
    ctx.InterruptFlag = &stop;
    TWeightedPlacer placer(ctx);
    const std::vector<double> x{0, 1, 2, 3};
    std::vector<double> line;
    double sum = 0;
    BuildNumberLine(x, line, sum);
    EXPECT_EQ(sum, 6);
    placer.SetNumberLine(line, sum);

    RandSeed = 3;
    const int n = 60000;
    std::array<int64_t, 4> scattered{};
    std::array<int64_t, 4> placed{};
    std::vector<int32_t> s(4, 0);
    for (int k = 0; k < n; ++k) {
        placer.ScatterOnesByWeight(s, 1);
        for (int i = 0; i < 4; ++i) scattered[i] += s[i];
        placer.PlaceOnesByWeight(s, 2);
        for (int i = 0; i < 4; ++i) placed[i] += s[i];
    }
    EXPECT_FALSE(stop);
    EXPECT_EQ(scattered[0], 0);
    EXPECT_EQ(placed[0], 0);
    for (int i = 1; i < 4; ++i) {
        const double p = x[i] / 6.0;
        EXPECT_NEAR(scattered[i] / double(n), p, 4 * std::sqrt(p * (1 - p) / n)) << i;
    }
    // Two ones on distinct positions among weights 1, 2, 3: position 1 stays empty when the
    // pair is {2, 3}, with chance (2/6)(3/4) + (3/6)(2/3) = 7/12.
    EXPECT_NEAR(placed[1] / double(n), 5.0 / 12.0, 4 * std::sqrt(35.0 / 144.0 / n));
    EXPECT_EQ(placed[1] + placed[2] + placed[3], 2 * n);

    // A draw at or past the whole total, as rounding can leave it, takes the last position.
    EXPECT_EQ(placer.PositionOf(0.0), 1);
    EXPECT_EQ(placer.PositionOf(1.0), 3);
    EXPECT_EQ(placer.PositionOf(2.0), 3);
}

// The weighted null models as first written: a draw per position sought, the position by a scan
// of the running weights, the first that exceeds the draw. The engine must give the same sequence
// and leave the generator where they did, on short and long lines, with X of 0 among them.
TEST(RunsNullModels, WeightedModelsAreTheScansDrawForDraw)
{
    const auto scan = [](const std::vector<double> &Line, double R) {
        double running = 0;
        for (size_t i = 0; i < Line.size(); ++i) {
            running += Line[i];
            if (running > R) return i;
        }
        return Line.size() - 1;
    };
    struct Case
    {
        int n, ones;
        uint32_t seed;
    };
    for (const Case &c : {Case{10000, 1000, 1}, Case{30, 12, 2}, Case{1, 1, 3}, Case{33, 30, 4}, Case{500, 499, 5}}) {
        std::vector<double> x(static_cast<size_t>(c.n));
        RandSeed = c.seed;
        for (double &v : x) v = Random(5) == 0 ? 0.0 : 1.0 + Random(97);
        x.back() = 1;
        std::vector<double> line;
        double sum = 0;
        BuildNumberLine(x, line, sum);
        bool stop = false;
        TSimContext ctx;
        ctx.InterruptFlag = &stop;
        TWeightedPlacer placer(ctx);
        placer.SetNumberLine(line, sum);
        const int free = static_cast<int>(std::count_if(x.begin(), x.end(), [](double v) { return v > 0; }));
        const int ones = std::min(c.ones, free);
        for (bool scatter : {false, true}) {
            std::vector<int32_t> expected(x.size(), 0);
            RandSeed = c.seed;
            for (int k = 0; k < ones; ++k)
                for (;;) {
                    const size_t l = scan(line, Random());
                    if (scatter || expected[l] == 0) {
                        ++expected[l];
                        break;
                    }
                }
            const uint32_t after = RandSeed;
            std::vector<int32_t> s(x.size(), 5);
            RandSeed = c.seed;
            if (scatter) placer.ScatterOnesByWeight(s, ones);
            else placer.PlaceOnesByWeight(s, ones);
            EXPECT_EQ(s, expected) << c.n << " " << scatter;
            EXPECT_EQ(RandSeed, after) << c.n << " " << scatter;
        }
        EXPECT_FALSE(stop);
    }
}

TEST(RunsNullModels, ProportionalModelsRefuseWeightsThatAreNoProportions)
{
    const std::vector<std::vector<double>> bad{{0, 0, 0}, {-1, 0, 2}, {}};
    for (const auto &x : bad) {
        bool stop = false;
        QStringList shown;
        TSimContext ctx;
        ctx.InterruptFlag = &stop;
        ctx.ShowMessage = [&](const QString &m) { shown << m; };
        TWeightedPlacer placer(ctx);
        std::vector<double> line;
        double sum = 0;
        BuildNumberLine(x, line, sum);
        placer.SetNumberLine(line, sum);
        std::vector<int32_t> s(x.size(), 7);
        placer.PlaceOnesByWeight(s, 1);
        EXPECT_TRUE(stop);
        EXPECT_EQ(shown, QStringList("Unable to satisfy restraints. Aborting simulation."));
        EXPECT_EQ(s, std::vector<int32_t>(x.size(), 7));
    }
}

// One free position too few: the search gives up with the message instead of hanging.
TEST(RunsNullModels, PlacementThatCannotFindAFreePositionStops)
{
    bool stop = false;
    QStringList shown;
    TSimContext ctx;
    ctx.InterruptFlag = &stop;
    ctx.ShowMessage = [&](const QString &m) { shown << m; };
    TWeightedPlacer placer(ctx);
    const std::vector<double> x{0, 1, 1};
    std::vector<double> line;
    double sum = 0;
    BuildNumberLine(x, line, sum);
    placer.SetNumberLine(line, sum);
    std::vector<int32_t> s(3, 0);
    RandSeed = 1;
    placer.PlaceOnesByWeight(s, 3);
    EXPECT_TRUE(stop);
    EXPECT_EQ(shown, QStringList("Unable to satisfy restraints. Aborting simulation."));
}

// ---- The run through the forms ------------------------------------------------------------------

class RunsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RunsTestShell = create<TRunsTestShell>();
        RunsTestOpts = create<TRunsTestOpts>();
        LinkAnalyses();
    }

    void TearDown() override
    {
        destroy(RunsTestOpts);
        destroy(RunsTestShell);
        MainWindowFixture::TearDown();
    }

    // Rows of (title, X, Y) under the titles "site", "x", "y".
    static void SetData(const std::vector<std::tuple<const char *, const char *, const char *>> &Rows)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        g->SetColCount(3);
        g->SetRowCount(static_cast<int>(Rows.size()) + 1);
        g->SetCells(0, 0, QStringLiteral("species"));
        g->SetCells(1, 0, QStringLiteral("x"));
        g->SetCells(2, 0, QStringLiteral("y"));
        int r = 1;
        for (const auto &[t, x, y] : Rows) {
            g->SetCells(0, r, QString::fromUtf8(t));
            g->SetCells(1, r, QString::fromUtf8(x));
            g->SetCells(2, r, QString::fromUtf8(y));
            ++r;
        }
    }

    static void SetSequence(const std::vector<int> &Y)
    {
        std::vector<std::tuple<const char *, const char *, const char *>> rows;
        static std::vector<QByteArray> keep;
        keep.clear();
        for (size_t i = 0; i < Y.size(); ++i) {
            keep.push_back(QByteArray("r") + QByteArray::number(int(i + 1)));
            keep.push_back(QByteArray::number(int(i + 1)));
            keep.push_back(QByteArray::number(Y[i]));
        }
        for (size_t i = 0; i < Y.size(); ++i)
            rows.emplace_back(keep[3 * i].constData(), keep[3 * i + 1].constData(), keep[3 * i + 2].constData());
        SetData(rows);
    }

    // Shows the dialog (building its lists), sets it up and runs, as the Analyze command does.
    static void RunWith(const char *Iterations, const char *Seed, const std::function<void()> &Step = {})
    {
        WhileShown(RunsTestShell, [&] {
            WhileShown(RunsTestOpts, [] { Tarvix->RunsTest1->Click(); }, [&] {
                RunsTestOpts->IterationsEdit->SetText(QString::fromLatin1(Iterations));
                RunsTestOpts->RandomSeedEdit->SetText(QString::fromLatin1(Seed));
                if (Step) Step();
                RunsTestOpts->Run1->Click();
            });
        });
    }

    static QStringList Summary() { return RunsTestShell->Memo1->Lines()->ToStringList(); }
};

TEST_F(RunsTest, ObservedStatisticsAndTheSummaryLayout)
{
    SetSequence({0, 1, 1, 0, 1, 1, 1, 0});
    RunWith("200", "7");
    const QStringList s = Summary();
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s[1], "XVariable = x");
    EXPECT_EQ(s[2], "YVariable = y");
    EXPECT_EQ(s[3], "Iterations = 200");
    EXPECT_EQ(s[4], "Random seed = 7");
    EXPECT_EQ(s[5], "Simulation constraints = equiprobable.");
    EXPECT_EQ(s[6], "SamplingAlgorithm = without replacement.");
    EXPECT_EQ(s[7], "Data type = linear.");
    EXPECT_EQ(s[8], QString(46, QLatin1Char('_')));
    EXPECT_EQ(s[10], "LONGEST RUN");
    EXPECT_EQ(s[11], "Observed longest run = 3");
    EXPECT_TRUE(s.contains("Observed mean = 4.60000"));
    EXPECT_TRUE(s.contains("Observed variance = 4.30000"));
    // 13 histogram lines after each header, the first two blanks around the separator.
    const int h = static_cast<int>(s.indexOf("Histogram          # Simulations"));
    ASSERT_GT(h, 0);
    EXPECT_EQ(s[h + 1], "  ");
    EXPECT_EQ(s[h + 14], QString(46, QLatin1Char('_')));
    EXPECT_EQ(s.mid(s.indexOf("INPUT MATRIX:")).mid(2, 2), QStringList({"species x y ", "r1 1 0 "}));
    EXPECT_EQ(RunsTestShell->LongestRunMemo->Lines()->Strings(0), "Observed longest run = 3");
    EXPECT_EQ(RunsTestShell->MeanMemo->Lines()->Strings(2).left(27), "Mean of simulated means = 4");

    // Every simulated sequence keeps five ones among eight: counts add up to the iterations.
    int less = 0, equal = 0, greater = 0;
    for (const QString &l : s) {
        if (l.startsWith("Number of times observed mean < ")) less = l.section(" = ", 1).toInt();
        if (l.startsWith("Number of times observed mean = ")) equal = l.section(" = ", 2).toInt();
        if (l.startsWith("Number of times observed mean > ")) greater = l.section(" = ", 1).toInt();
    }
    EXPECT_EQ(less + equal + greater, 200);

    // The batch row carries the mean statistic.
    const int m = static_cast<int>(s.indexOf("MEAN"));
    ASSERT_GT(m, 0);
    QString ses;
    for (int i = m; i < s.size() && ses.isEmpty(); ++i)
        if (s[i].startsWith("Standardized Effect Size = ")) ses = s[i].mid(27);
    EXPECT_EQ(Tarvix->BatchGrid->Cells(1, 1), ses);

    // The same seed draws the same sequences.
    const QStringList first = s;
    RunWith("200", "7");
    EXPECT_EQ(Summary(), first);
}

TEST_F(RunsTest, WithReplacementCountsEveryOne)
{
    SetSequence({0, 2, 1, 0});
    RunWith("10", "3", [] { RunsTestOpts->SamplingAlgorithmGroup->SetItemIndex(rsWithReplacement); });
    EXPECT_EQ(RunsTestShell->OnesCount, 3);
    EXPECT_TRUE(Summary().contains("Observed longest run = 3"));
    EXPECT_TRUE(Summary().contains("Observed mean = 2.33333"));
    EXPECT_TRUE(Summary().contains("SamplingAlgorithm = with replacement."));
}

TEST_F(RunsTest, AngularMeanOfThreeHundredFiftyAndTenIsNorth)
{
    SetData({{"a", "350", "1"}, {"b", "180", "0"}, {"c", "10", "1"}});
    RunWith("10", "3", [] { RunsTestOpts->DataTypeGroup->SetItemIndex(rdAngular); });
    EXPECT_TRUE(Summary().contains("Observed mean = 0.00000"));
    EXPECT_TRUE(Summary().contains("Data type = angular."));
}

// Simulated mean directions of aspects: north-facing ones straddle 0/360, the others lie far from
// it. Expected blocks replayed independently (python3: the 32-bit generator, the swap shuffle over
// the X order, circular means, signed differences along the shorter arc, the 12-bin histogram,
// the 7,5 format). Equiprobable, without replacement, seed 7, 200 iterations.
TEST_F(RunsTest, AngularMeansCompareAlongTheShorterArc)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<const char *, const char *>> xy;
        int observedLine;  // the histogram line the observed mean stands on
        QStringList block;
    };
    const Case cases[] = {
        // Every simulated mean lies between 341.5 and 2.5 degrees: read as plain numbers they
        // averaged 333.94210 with variance 6508.70400, and a mean of 2 counted as below 355.
        {"north",
         {{"350", "1"}, {"10", "1"}, {"5", "1"}, {"355", "1"}, {"340", "1"}, {"330", "1"}, {"15", "1"},
          {"345", "1"}, {"1", "1"}, {"359", "1"}, {"320", "0"}, {"325", "0"}, {"335", "0"}, {"338", "0"},
          {"348", "0"}, {"352", "0"}, {"3", "0"}, {"8", "0"}, {"20", "0"}, {"25", "0"}},
         8,
         {"MEAN", "Observed mean = 355.03840", "Mean of simulated mean = 353.74290",
          "Variance of simulated mean = 14.28198", "", "Number of times observed mean < simulated mean = 77",
          "Number of times observed mean = simulated mean = 0", "Number of times observed mean > simulated mean = 123",
          "Standardized Effect Size = 0.34301", "p(observed <= expected) = 0.61500",
          "p(observed >= expected) = 0.38500", "", "Simulation frequencies:", "Histogram          # Simulations",
          "  ", "341.51040 343.25990  2", "343.25990 345.00930  0", "345.00930 346.75870  7",
          "346.75870 348.50810  11", "348.50810 350.25750  11", "350.25750 352.00690  34",
          "352.00690 353.75630  36", "353.75630 355.50570  33", "355.50570 357.25510  29",
          "357.25510 359.00450  20", "359.00450 360.75390  14", "360.75390 362.50330  3"}},
        // Far from 0/360 the block reads as the plain one (counts, P values, variance, SES and
        // histogram alike); only the mean is the circular one, 156.48300 against the plain 156.47500.
        {"south",
         {{"100", "1"}, {"120", "1"}, {"130", "1"}, {"150", "1"}, {"160", "1"}, {"170", "1"}, {"185", "1"},
          {"200", "1"}, {"210", "1"}, {"95", "1"}, {"90", "0"}, {"105", "0"}, {"115", "0"}, {"140", "0"},
          {"145", "0"}, {"175", "0"}, {"190", "0"}, {"205", "0"}, {"220", "0"}, {"230", "0"}},
         6,
         {"MEAN", "Observed mean = 152.12970", "Mean of simulated mean = 156.48300",
          "Variance of simulated mean = 92.92557", "", "Number of times observed mean < simulated mean = 132",
          "Number of times observed mean = simulated mean = 0", "Number of times observed mean > simulated mean = 68",
          "Standardized Effect Size = -0.45077", "p(observed <= expected) = 0.34000",
          "p(observed >= expected) = 0.66000", "", "Simulation frequencies:", "Histogram          # Simulations",
          "  ", "130.35400 134.41670  5", "134.41670 138.47940  2", "138.47940 142.54220  8",
          "142.54220 146.60490  11", "146.60490 150.66760  31", "150.66760 154.73040  27",
          "154.73040 158.79310  36", "158.79310 162.85590  26", "162.85590 166.91860  22",
          "166.91860 170.98130  20", "170.98130 175.04410  10", "175.04410 179.10680  2"}},
    };
    for (const Case &c : cases) {
        std::vector<std::tuple<const char *, const char *, const char *>> rows;
        for (const auto &[x, y] : c.xy) rows.emplace_back(x, x, y);
        SetData(rows);
        RunWith("200", "7", [] { RunsTestOpts->DataTypeGroup->SetItemIndex(rdAngular); });
        const QStringList s = Summary();
        const int m = static_cast<int>(s.indexOf("MEAN"));
        ASSERT_GT(m, 0) << c.what;
        EXPECT_EQ(s.mid(m, c.block.size()), c.block) << c.what;
        // The tab says the same, the observed mean stands on its bin's line, the batch row follows.
        const QStringList tab = RunsTestShell->MeanMemo->Lines()->ToStringList();
        ASSERT_GE(tab.size(), 3) << c.what;
        EXPECT_EQ(tab[2], "Mean of simulated means = " + c.block[2].section(" = ", 1)) << c.what;
        const QStringList observed = RunsTestShell->ObservedMeanMemo->Lines()->ToStringList();
        ASSERT_GT(observed.size(), c.observedLine) << c.what;
        EXPECT_TRUE(observed[c.observedLine].startsWith(c.block[1].mid(16))) << c.what;
        EXPECT_EQ(Tarvix->BatchGrid->Cells(1, 1), c.block[8].mid(27)) << c.what;
        EXPECT_EQ(Tarvix->BatchGrid->Cells(2, 1), c.block[9].mid(26)) << c.what;
        EXPECT_EQ(Tarvix->BatchGrid->Cells(3, 1), c.block[10].mid(26)) << c.what;
    }
}

// 36 aspects 0..350 by 10 with presences 1 1 0: the sines and cosines at the ones add up to 0 but
// for rounding, so they have no mean direction (the run once tested 270 degrees against the
// simulated means). The longest run and the circular variance (1 - 0 = 1) are tested as ever.
TEST_F(RunsTest, OnesWithoutAMeanDirectionReportNoMean)
{
    std::vector<QByteArray> texts;
    for (int k = 0; k < 36; ++k) texts.push_back(QByteArray::number(10 * k));
    std::vector<std::tuple<const char *, const char *, const char *>> rows;
    for (int k = 0; k < 36; ++k) rows.emplace_back(texts[k].constData(), texts[k].constData(), k % 3 == 2 ? "0" : "1");
    SetData(rows);
    const auto block = [](const QStringList &S, const char *Header) {
        const int at = static_cast<int>(S.indexOf(QLatin1String(Header)));
        const int end = static_cast<int>(S.indexOf(QString(46, QLatin1Char('_')), at));
        return at < 0 || end < 0 ? QStringList() : S.mid(at, end - at);
    };
    RunWith("200", "7", [] { RunsTestOpts->DataTypeGroup->SetItemIndex(rdLinear); });
    const QStringList linear = Summary();
    RunWith("200", "7", [] { RunsTestOpts->DataTypeGroup->SetItemIndex(rdAngular); });
    const QStringList s = Summary();
    const QString reason = "The directions at the ones cancel (their mean resultant length is 0): they have no mean "
                           "direction to test.";
    EXPECT_EQ(block(s, "MEAN"), QStringList({"MEAN", "Observed mean = none", reason, ""}));
    EXPECT_EQ(RunsTestShell->MeanMemo->Lines()->ToStringList(), QStringList({"Observed mean = none", "", reason}));
    EXPECT_EQ(RunsTestShell->ObservedMeanMemo->Text(), "none");
    EXPECT_TRUE(RunsTestShell->MeanHistogramMemo->Text().isEmpty());
    EXPECT_TRUE(RunsTestShell->MeanHistogramMemo2->Text().isEmpty());
    // The batch row carries the mean statistic: there is none.
    EXPECT_EQ(Tarvix->BatchGrid->Rows(1)->ToStringList().mid(1), QStringList({"n/a", "n/a", "n/a"}));
    // The longest run does not depend on the data type; the variance block is the circular one.
    const QStringList runs = block(s, "LONGEST RUN");
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs, block(linear, "LONGEST RUN"));
    EXPECT_EQ(runs[1], "Observed longest run = 2");
    const QStringList variance = block(s, "VARIANCE");
    ASSERT_GT(variance.size(), 10);
    EXPECT_EQ(variance[1], "Observed variance = 1.00000");
    EXPECT_TRUE(variance[9].startsWith("p(observed <= expected) = ")) << variance[9].toStdString();

    // One presence moved gives the ones a direction again, and the block is the ordinary one.
    Tarvix->MainGrid->SetCells(2, 3, QStringLiteral("1"));
    RunWith("200", "7", [] { RunsTestOpts->DataTypeGroup->SetItemIndex(rdAngular); });
    const QStringList moved = block(Summary(), "MEAN");
    ASSERT_GT(moved.size(), 10);
    EXPECT_EQ(moved[1], "Observed mean = 20.00000");
    EXPECT_TRUE(moved[9].startsWith("p(observed <= expected) = ")) << moved[9].toStdString();
    EXPECT_NE(Tarvix->BatchGrid->Cells(2, 1), "n/a");
}

TEST_F(RunsTest, EqualXKeepTheGridOrderAndTheSequenceKeepsItsValues)
{
    SetData({{"a", "2", "0"}, {"b", "1", "2"}, {"c", "2", "1"}, {"d", "1", "0"}});
    RunWith("5", "9", [] { RunsTestOpts->SaveMatrixCheckBox->SetChecked(true); });
    TStringGrid *g = RunsTestShell->SimulationGrid;
    ASSERT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Cells(0, 0), "species");
    QStringList titles, ys;
    for (int r = 1; r < 5; ++r) {
        titles << g->Cells(0, r);
        ys << g->Cells(2, r);
    }
    EXPECT_EQ(titles, QStringList({"b", "d", "a", "c"}));
    EXPECT_EQ(g->Cells(1, 1), "1.00000");
    ys.sort();
    EXPECT_EQ(ys, QStringList({"0", "0", "1", "2"}));
    // The last simulated sequence also went to Sim5.txt, in X order.
    const QByteArray sim = Read("Sim5.txt");
    EXPECT_TRUE(sim.startsWith("species x y\r\nspecies1 1.00000 ")) << sim.constData();
    EXPECT_EQ(sim.count("\r\n"), 5);
}

TEST_F(RunsTest, ProportionalNeverPlacesAOneAtXZero)
{
    SetData({{"a", "0", "1"}, {"b", "1", "0"}, {"c", "2", "1"}, {"d", "3", "0"}});
    RunWith("1000", "4", [] {
        RunsTestOpts->SimulationGroup->SetItemIndex(rcProportional);
        RunsTestOpts->SaveMatrixCheckBox->SetChecked(false);
    });
    // The mean of X at the ones never reaches 0.5, which a one at X 0 would allow.
    const QStringList s = Summary();
    EXPECT_TRUE(s.contains("Simulation constraints = proportional."));
    const int m = static_cast<int>(s.indexOf("MEAN"));
    ASSERT_GT(m, 0);
    const int h = static_cast<int>(s.indexOf("Histogram          # Simulations", m));
    EXPECT_GE(s[h + 2].section(' ', 0, 0).toDouble(), 1.5);
}

TEST_F(RunsTest, RefusalsStopBeforeAnyResult)
{
    struct Case
    {
        std::function<void()> data;
        std::function<void()> step;
        const char *iterations;
        QStringList messages;
    };
    const Case cases[] = {
        {[] { SetSequence({0, 0, 0}); }, {}, "10", {"OnesCount error!"}},
        {[] { SetSequence({0, 1, 0}); }, [] { RunsTestOpts->YvariableList->SetItemIndex(0); }, "10",
         {"XVariable cannot equal YVariable."}},
        {[] { SetSequence({0, 1, 0}); }, {}, "0", {"Iterations must be > 0."}},
        {[] { SetData({{"a", "0", "1"}, {"b", "0", "1"}}); },
         [] { RunsTestOpts->SimulationGroup->SetItemIndex(rcProportional); }, "10",
         {"Unable to satisfy restraints. Aborting simulation."}},
        {[] { SetData({{"a", "-1", "1"}, {"b", "3", "1"}}); },
         [] { RunsTestOpts->SimulationGroup->SetItemIndex(rcProportional); }, "10",
         {"Unable to satisfy restraints. Aborting simulation."}},
    };
    for (const Case &c : cases) {
        c.data();
        RunsTestShell->Memo1->Lines()->Clear();
        TUiScript ui;
        bool shown = false;
        WhileShown(RunsTestShell, [&] {
            WhileShown(RunsTestOpts, [] { Tarvix->RunsTest1->Click(); }, [&] {
                RunsTestOpts->ResetDefaults();
                RunsTestOpts->IterationsEdit->SetText(QString::fromLatin1(c.iterations));
                if (c.step) c.step();
                RunsTestOpts->Run1->Click();
            });
        }, [&] { shown = true; });
        EXPECT_EQ(ui.Messages(), c.messages);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(Tarvix->InterruptFlag);
        EXPECT_FALSE(Progress->Visible());
        EXPECT_TRUE(Summary().isEmpty());
    }
}

TEST_F(RunsTest, DialogListsFollowTheGridAndResetKeepsAlgorithmAndDataType)
{
    // One data column: the dialog closes at once and nothing runs.
    Tarvix->MainGrid->SetColCount(2);
    {
        TUiScript ui;
        Tarvix->RunSim = true;
        RunsTestOpts->ShowModal();
        EXPECT_EQ(ui.Messages(), QStringList("At least two columns required."));
        EXPECT_FALSE(Tarvix->RunSim);
    }
    // Remembered columns beyond a narrower file fall back to the first two.
    SetSequence({1, 0});
    RunsTestOpts->CurrentX_Column = 4;
    RunsTestOpts->CurrentY_Column = 3;
    WhileShown(RunsTestOpts, [] { RunsTestOpts->ShowModal(); }, [] {
        EXPECT_EQ(RunsTestOpts->XvariableList->Items()->Count(), 2);
        EXPECT_EQ(RunsTestOpts->XvariableList->ItemIndex(), 0);
        EXPECT_EQ(RunsTestOpts->YvariableList->ItemIndex(), 1);
        EXPECT_EQ(RunsTestOpts->FileEdit->Text(), Tarvix->FileName);
        RunsTestOpts->SamplingAlgorithmGroup->SetItemIndex(rsWithReplacement);
        RunsTestOpts->DataTypeGroup->SetItemIndex(rdAngular);
        RunsTestOpts->SimulationGroup->SetItemIndex(rcProportional);
        RunsTestOpts->RandomSeedEdit->SetText("5");
        RunsTestOpts->ResetDefaults1->Click();
        EXPECT_EQ(RunsTestOpts->SamplingAlgorithmGroup->ItemIndex(), rsWithReplacement);
        EXPECT_EQ(RunsTestOpts->DataTypeGroup->ItemIndex(), rdAngular);
        EXPECT_EQ(RunsTestOpts->SimulationGroup->ItemIndex(), rcEquiprobable);
        EXPECT_EQ(RunsTestOpts->RandomSeedEdit->Text(), "0");
        EXPECT_EQ(RunsTestOpts->IterationsEdit->Text(), "1000 ");
    });
}

TEST_F(RunsTest, ResultsMenuSavesTheSummary)
{
    SetSequence({1, 0, 1});
    RunWith("10", "2");
    TUiScript ui;
    ui.FileNameNext(Path("out.txt"));
    RunsTestShell->Summary1->Click();
    EXPECT_TRUE(Read("out.txt").startsWith("Input file = "));
    const auto dialogs = ui.RecordsOf(TUiKind::SaveFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Text, "Select a file name.");
}


// X is the number its cell holds in full, Y a whole number not below 0 ("1e+00" is 1): the run is
// the one of the plain number. A text that is neither stops the run before its results with a
// message naming the cell.
TEST_F(RunsTest, CellsAreReadInFullOrRefusedByTheirCell)
{
    const struct
    {
        int column; // 1 X, 2 Y
        const char *text;
        const char *plain; // nullptr: refused with lead
        const char *lead;
    } cases[] = {
        {1, "1e+01", "10", nullptr},
        {1, "2.5", "2.5", nullptr},
        {1, "12a", nullptr, "Data cell is not a number"},
        {1, "0x10", nullptr, "Data cell is not a number"},
        {2, "1e+00", "1", nullptr},
        {2, "1.0", "1", nullptr},
        {2, "", "0", nullptr},
        {2, "1a", nullptr, "Data cell is not a number"},
        {2, "O", nullptr, "Data cell is not a number"},
        {2, "0x1", nullptr, "Data cell is not a number"},
        {2, "0.5", nullptr, "Data cell is not a whole number"},
        {2, "2147483648", nullptr, "Data cell > 2147483647"},
        // A count of -1 is no absence.
        {2, "-1", nullptr, "Data cell is a negative count"},
        {2, "-0", "0", nullptr},
    };
    const auto run = [](int Column, const char *Text) {
        SetData({{"a", "1", "0"}, {"b", "2", "1"}, {"c", "3", "0"}, {"d", "4", "1"}, {"e", "5", "1"}});
        Tarvix->MainGrid->SetCells(Column, 3, QString::fromLatin1(Text));
        RunsTestShell->Memo1->Lines()->Clear();
        RunWith("20", "1");
        QStringList s = Summary();
        // The input matrix shows the cell as typed.
        s.removeIf([](const QString &l) { return l.startsWith("c "); });
        return s;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList plain = c.plain ? run(c.column, c.plain) : QStringList();
        TUiScript ui;
        const QStringList s = run(c.column, c.text);
        if (c.lead) {
            EXPECT_EQ(ui.Messages(), QStringList(QStringLiteral("%1: row \"c\", column \"%2\", text \"%3\". Aborting "
                                                                "simulation.")
                                                     .arg(QLatin1String(c.lead), QLatin1String(c.column == 1 ? "x" : "y"),
                                                          QLatin1String(c.text))));
            EXPECT_TRUE(Tarvix->InterruptFlag);
            EXPECT_FALSE(Progress->Visible());
            EXPECT_TRUE(s.isEmpty());
            continue;
        }
        EXPECT_TRUE(ui.Messages().isEmpty());
        ASSERT_FALSE(plain.isEmpty());
        EXPECT_EQ(s, plain);
    }
}

}  // namespace
