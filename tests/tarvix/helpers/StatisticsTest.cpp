/*
 * Checks the numeric helpers for means and variances, tail probabilities, histograms, sorting,
 * order statistics, regression, matrix margins and shuffling. Small inputs are compared with
 * results worked out by hand, larger ones with the standard library, a second helper or a plain
 * loop written in the test. Results come back through reference parameters, which some tests
 * preset to see whether a helper writes them. The histogram helpers instead leave edges and counts
 * in the globals HistogramEdges and HistogramCounts, so a check must follow its own build call
 * before the next one overwrites them. The shuffle likewise reads and advances the global
 * RandSeed.
 */
#include "workspace/TarvixHelpers.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The count is kept apart from the values so that a case can ask for fewer or more elements than
// the array holds.
struct MeanCase
{
    std::vector<double> values;
    int32_t count;
    double mean;
    double variance;
};

TEST(MeanVariance, MeanAndSampleVariance)
{
    const double d = std::sqrt(1e-17); // two values whose sample variance is 5e-18
    // The sample variance divides by count - 1. For the eight values the mean is 40 / 8 = 5 and
    // the squared deviations add up to 9+1+1+1+0+0+4+16 = 32, giving 32/7. A single value gives 0
    // instead of a division by zero.
    const std::vector<MeanCase> cases = {
        {{1, 1, 1}, 3, 1, 0},
        {{7.5}, 1, 7.5, 0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 8, 5, 32.0 / 7},
        {{2, 4, 100}, 2, 3, 2},       // only the leading count values
        {{2, 4}, 5, 3, 2},            // a count past the end reads no further than the array
        {{3, 4}, 0, 0, 0},
        {{}, 0, 0, 0},
        {{0, d}, 2, d / 2, 0},        // within 1e-17 of 0
    };
    for (const auto &c : cases) {
        // The presets are no expected result, so a helper that returned early without writing its
        // outputs would fail the empty cases.
        double mean = -99, variance = -99;
        MeanVariance(c.count, c.values, mean, variance);
        EXPECT_DOUBLE_EQ(mean, c.mean) << "count " << c.count;
        EXPECT_DOUBLE_EQ(variance, c.variance) << "count " << c.count;
    }
}

TEST(MeanVariance, IntegerValues)
{
    const std::vector<int32_t> v = {1, 2, 3, 4};
    double mean, variance;
    MeanVarianceInt(4, v, mean, variance);
    EXPECT_DOUBLE_EQ(mean, 2.5);
    // The squared deviations from 2.5 are 2.25, 0.25, 0.25 and 2.25, together 5, divided by 4 - 1.
    EXPECT_DOUBLE_EQ(variance, 5.0 / 3);
    MeanVarianceInt(1, v, mean, variance);
    EXPECT_DOUBLE_EQ(mean, 1);
    EXPECT_DOUBLE_EQ(variance, 0);
    MeanVarianceInt(0, v, mean, variance);
    EXPECT_DOUBLE_EQ(mean, 0);
    EXPECT_DOUBLE_EQ(variance, 0);
    // A tiny but real spread is not rounded away for integers (no tolerance there).
    const std::vector<int32_t> big = {2000000000, 2000000001};
    // The sum, 4000000001, does not fit in 32 bits, so the values must be added in a wider type.
    // Both lie 0.5 from the mean: 2 * 0.25 / 1 = 0.5.
    MeanVarianceInt(2, big, mean, variance);
    EXPECT_DOUBLE_EQ(variance, 0.5);
}

TEST(CircularMeanVariance, UsesTheWholeCircle)
{
    struct Case { std::vector<double> angles; double mean; double variance; };
    // Angles are in degrees, and the variance is 1 minus the length of the mean direction vector.
    // 10 and 350 both lie 10 degrees from 0, so that length is cos 10; a plain average would point
    // the opposite way, to 180. 350 and 20 lie 15 degrees either side of 5.
    const std::vector<Case> cases = {
        {{10, 350}, 0, 1 - std::cos(10 * M_PI / 180)},
        {{260, 280}, 270, 1 - std::cos(10 * M_PI / 180)},
        {{90}, 90, 0},
        {{200, 200, 200}, 200, 0},
        {{350, 20}, 5, 1 - std::cos(15 * M_PI / 180)},
    };
    for (const auto &c : cases) {
        double mean = -1, variance = -1;
        CircularMeanVariance(static_cast<int32_t>(c.angles.size()), c.angles, mean, variance);
        EXPECT_NEAR(mean, c.mean, 1e-9) << c.angles[0];
        // The mean must be brought into the range from 0 up to but not including 360, so a
        // direction around 0 may not come back as a negative angle or as 360.
        EXPECT_GE(mean, 0);
        EXPECT_LT(mean, 360);
        EXPECT_NEAR(variance, c.variance, 1e-12) << c.angles[0];
    }
    double mean, variance;
    const std::vector<double> a = {10, 350};
    CircularMeanVariance(2, a, mean, variance);
    EXPECT_EQ(QString::number(variance, 'f', 7), "0.0151922");
    CircularMeanVariance(0, a, mean, variance);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(variance, 0);
}

TEST(TailProbabilities, CountsAndShares)
{
    double p1 = -1, p2 = -1;
    int32_t greater = 9, equal = 9, less = 9;
    const std::vector<double> sim = {1, 3, 3, 2, 0}; // the fifth is past the iterations
    // The names tell how the observed value stands to the simulated ones: greater counts
    // simulations below it. Among 1, 3, 3, 2 against 2 that is 1, with 1 equal and 2 above. p1 is
    // the share at or below the observed value, (1+1)/4, and p2 the share at or above it, (2+1)/4.
    // Ties count in both, so the shares can add up to more than 1.
    TailProbabilities(sim, 2.0, 4, p1, p2, greater, equal, less);
    EXPECT_EQ(greater, 1); // simulated values below the observed one
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(less, 2);
    EXPECT_DOUBLE_EQ(p1, 0.5);
    EXPECT_DOUBLE_EQ(p2, 0.75);
}

TEST(TailProbabilities, EqualityRule)
{
    double p1, p2;
    int32_t greater, equal, less;
    // Reals within 1e-15 are equal; integers compare exactly.
    const std::vector<double> sim = {1e-15, -9e-16, 3e-15, -3e-15};
    // The bound itself still counts as equal, so 1e-15 and -9e-16 tie with 0. 3e-15 lies above and
    // goes to less; -3e-15 lies below and goes to greater.
    TailProbabilities(sim, 0.0, 4, p1, p2, greater, equal, less);
    EXPECT_EQ(equal, 2);
    EXPECT_EQ(less, 1);
    EXPECT_EQ(greater, 1);
    EXPECT_DOUBLE_EQ(p1, 0.75);
    EXPECT_DOUBLE_EQ(p2, 0.75);

    const std::vector<int32_t> ints = {2, 2, 3, 1};
    TailProbabilitiesInt(ints, 2.0, 4, p1, p2, greater, equal, less);
    EXPECT_EQ(equal, 2);
    // Even a shift of 1e-12 breaks the ties with 2 here: 2, 2 and 1 now lie below the observed
    // value and 3 above it. Without ties the shares add up to 1.
    TailProbabilitiesInt(ints, 2.0 + 1e-12, 4, p1, p2, greater, equal, less);
    EXPECT_EQ(equal, 0);
    EXPECT_EQ(greater, 3);
    EXPECT_EQ(less, 1);
    EXPECT_DOUBLE_EQ(p1, 0.75);
    EXPECT_DOUBLE_EQ(p2, 0.25);
}

// Equal means equal in exact arithmetic: a value that rounding moved by a unit in its last place
// (which grows with the value) counts as equal, a value that truly differs never does.
TEST(TailProbabilities, ValuesEqualUpToRoundingCountAsEqual)
{
    // Three guild C-scores whose checkerboard units add up to 1671 over 45 pairs each: the mean
    // is 1671/135 whatever the split, but the double sum rounds differently.
    const auto guildMean = [](std::vector<double> Units) {
        // Dividing each sum by 45 before averaging is what makes the rounding depend on the split;
        // adding the whole numbers first would give identical results.
        for (double &u : Units) u /= 45;
        double mean, variance;
        MeanVariance(3, Units, mean, variance);
        return mean;
    };
    const double observed = guildMean({543, 711, 417});
    const double other = guildMean({400, 417, 854});
    // If the two means came out as the same double, the equality check below would prove nothing.
    ASSERT_NE(observed, other);
    ASSERT_LE(std::fabs(observed - other), 2e-15);
    EXPECT_TRUE(SameStatistic(observed, other));

    const double x = 12.377777777777778;
    // The cases fence in the tolerance from both sides. Near 12.38 a relative difference of 16
    // epsilons, about 3.6e-15, must pass and one of 1e-12 must not. The neighbouring fractions
    // differ by about 1e-12 and the large sums by about 4e-11 relative to their size, so both
    // pairs stay distinct. At 0 a relative tolerance would allow nothing, so an absolute one
    // applies: 1e-15 passes, 3e-15 does not.
    const struct
    {
        double a, b;
        bool same;
    } cases[] = {
        {x, std::nextafter(x, 100.0), true},
        {x, x * (1 + 16 * DBL_EPSILON), true},
        {1e9 / 3, std::nextafter(1e9 / 3, 0.0), true},
        {x, x * (1 + 1e-12), false},
        {1e9 / 3, 1e9 / 3 * (1 - 1e-12), false},
        // Neighbouring fractions with denominators near a million.
        {999999.0 / 1000000, 1000000.0 / 1000001, false},
        // A largest C-score sum over a million pairs, one unit apart.
        {24000000000.0 / 979300, 24000000001.0 / 979300, false},
        {0.0, 1e-15, true},
        {0.0, 3e-15, false},
        {-x, std::nextafter(-x, 0.0), true},
        {-x, x, false},
    };
    // Both argument orders are tried because the comparison has to be symmetric, even if its
    // tolerance is scaled by one of the values.
    for (const auto &c : cases) {
        EXPECT_EQ(SameStatistic(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(SameStatistic(c.b, c.a), c.same) << c.b << " " << c.a;
    }

    // The counts: the rounded twin is equal, the next distinct values are above and below.
    const std::vector<double> sims = {other, observed, 1672.0 / 135, 1670.0 / 135};
    double p1, p2;
    int32_t greater, equal, less;
    TailProbabilities(sims, observed, 4, p1, p2, greater, equal, less);
    EXPECT_EQ(equal, 2);
    EXPECT_EQ(less, 1);
    EXPECT_EQ(greater, 1);
    // Two ties plus one value on each side give (1+2)/4 for both shares. Without the tolerance the
    // rounded twin would drop out of one of them.
    EXPECT_DOUBLE_EQ(p1, 0.75);
    EXPECT_DOUBLE_EQ(p2, 0.75);
}

TEST(TailProbabilities, NoIterationsLeavesSharesUntouched)
{
    double p1 = 0.3, p2 = 0.4;
    int32_t greater = 5, equal = 5, less = 5;
    // With zero iterations there is nothing to divide by: the counts are reset to 0, but the
    // shares keep what the caller put there. A caller that reads them afterwards must have set
    // them first.
    TailProbabilities({}, 1.0, 0, p1, p2, greater, equal, less);
    EXPECT_EQ(p1, 0.3);
    EXPECT_EQ(p2, 0.4);
    EXPECT_EQ(greater + equal + less, 0);
}

// Copying the global bins into a vector lets a test compare all of them at once, and gtest prints
// them on failure.
std::vector<int32_t> Counts() { return {HistogramCounts.begin(), HistogramCounts.end()}; }

TEST(Histogram, EdgesBinsAndMarker)
{
    const std::vector<double> v = {0, 12};
    QString marker;
    // The first argument is the index of the last value, not a count: 1 covers both elements. The
    // range 0 to 12 is cut into 12 bins of width 1, which have 13 edges.
    BuildHistogram(1, v, 5.0, marker);
    for (int i = 0; i <= 12; ++i) EXPECT_DOUBLE_EQ(HistogramEdges[i], i);
    EXPECT_EQ(Counts(), std::vector<int32_t>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    struct Mark { double observed; int position; };
    // The marker is a run of line breaks whose length gives the position of the observed value: 0
    // below the range, 13 above it. Inside, an edge belongs to the interval beneath it, so 1 gives
    // 1 and 1.5 gives 2; the minimum itself gives 1. This differs from the bins, where a value on
    // an inner edge goes into the bin above.
    for (const Mark m : {Mark{-1, 0}, {0, 1}, {1, 1}, {1.5, 2}, {5, 5}, {11.5, 12}, {12, 12}, {12.5, 13}}) {
        BuildHistogram(1, v, m.observed, marker);
        EXPECT_EQ(marker, QString("\r\n").repeated(m.position)) << m.observed;
    }
}

TEST(Histogram, BinsAreHalfOpenAndTheLastHoldsTheMaximum)
{
    std::vector<double> v;
    for (int i = 0; i <= 12; ++i) v.push_back(i);
    QString marker;
    BuildHistogram(12, v, 0, marker);
    EXPECT_EQ(Counts(), std::vector<int32_t>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    // Only elements 0..Last are binned, and the range comes from them.
    BuildHistogram(6, v, 0, marker);
    // The range 0 to 6 makes the bins 0.5 wide, so each whole number k below 6 starts bin 2k and
    // the odd bins stay empty, except the last, which takes the maximum 6.
    EXPECT_DOUBLE_EQ(HistogramEdges[12], 6);
    EXPECT_DOUBLE_EQ(HistogramEdges[2], 1);
    EXPECT_EQ(Counts(), std::vector<int32_t>({1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1}));

    const std::vector<int32_t> ints = {0, 3, 12};
    BuildHistogramInt(2, ints, 3, marker);
    EXPECT_EQ(Counts(), std::vector<int32_t>({1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(marker, QString("\r\n").repeated(3));
}

TEST(Histogram, EqualValuesFallInTheLastBin)
{
    const std::vector<double> v(1000, 4.25);
    QString marker;
    // With no spread the bin width is 0 and all edges coincide, a case in which dividing by the
    // width must be avoided. The values go to the last bin as the maximum, while the marker stands
    // at position 1 as for the minimum.
    BuildHistogram(999, v, 4.25, marker);
    EXPECT_EQ(HistogramCounts[11], 1000);
    for (double e : HistogramEdges) EXPECT_EQ(e, 4.25);
    EXPECT_EQ(marker, "\r\n");
    // This variant takes the values first and then their number, 1000, where BuildHistogram takes
    // the last index, 999.
    BuildHistogramIterations(v, 1000, 4.25, marker);
    EXPECT_EQ(HistogramCounts[11], 1000);
    EXPECT_EQ(marker, "\r\n");
}

TEST(Histogram, IterationsVariantNeedsTheLowestEdgeForBinZero)
{
    // Range from the first and the last value (5 and 0); -1 lies below the lowest edge.
    const std::vector<double> v = {5, -1, 0, 99};
    QString marker;
    // Here -1 joins 0 in the first bin, although it lies below the lowest edge, and 5 is alone in
    // the last.
    BuildHistogram(2, v, 0, marker);
    EXPECT_EQ(HistogramCounts[0], 2);
    EXPECT_EQ(HistogramCounts[11], 1);
    // This variant accepts a value for bin 0 only from the lowest edge upwards, so -1 ends up in
    // the last bin beside 5. The 99 lies outside the three values both calls use.
    BuildHistogramIterations(v, 3, 0, marker);
    EXPECT_EQ(HistogramCounts[0], 1);
    EXPECT_EQ(HistogramCounts[11], 2);
}

TEST(Histogram, NoValuesDoesNotReadPastTheArray)
{
    QString marker = "x";
    // A last index of -1 means no values. The counts are still cleared, and the marker is rebuilt
    // at position 13, replacing the old "x".
    BuildHistogram(-1, std::vector<double>{}, 1.0, marker);
    EXPECT_EQ(Counts(), std::vector<int32_t>(12, 0));
    EXPECT_EQ(marker, QString("\r\n").repeated(13));
    BuildHistogram(5, std::vector<double>{2, 4}, 3.0, marker); // last index past the end
    EXPECT_DOUBLE_EQ(HistogramEdges[12], 4);
    EXPECT_EQ(HistogramCounts[0] + HistogramCounts[11], 2);
}

// Equal, sorted and reversed inputs are the ones on which a simple quicksort takes quadratic time
// or recurses very deeply. At 200000 elements either would show up as a stalled or crashed test.
TEST(Sorting, LargeDegenerateInputs)
{
    const int n = 200000;
    std::vector<double> equal(n, 3.5);
    QuickSortReal(equal, 0, n - 1);
    EXPECT_TRUE(std::all_of(equal.begin(), equal.end(), [](double v) { return v == 3.5; }));

    std::vector<double> sorted(n), reversed(n);
    for (int i = 0; i < n; ++i) sorted[i] = i, reversed[i] = n - 1 - i;
    const auto expected = sorted;
    QuickSortReal(sorted, 0, n - 1);
    QuickSortReal(reversed, 0, n - 1);
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(reversed, expected);

    std::vector<int32_t> ints(n);
    // Half of the array is the value 7 and the rest are distinct odd numbers, which mixes heavy
    // duplication with ordinary values.
    for (int i = 0; i < n; ++i) ints[i] = i % 2 ? i : 7;
    auto intsExpected = ints;
    std::sort(intsExpected.begin(), intsExpected.end());
    QuickSortInt(ints, 0, n - 1);
    EXPECT_EQ(ints, intsExpected);
}

TEST(Sorting, SortsOnlyTheGivenRange)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-5, 5);
    std::vector<double> v(500);
    for (double &x : v) x = dist(gen);
    auto expected = v;
    // The end of std::sort is exclusive while QuickSortReal takes an inclusive upper index, so 401
    // here matches 400 below.
    std::sort(expected.begin() + 100, expected.begin() + 401);
    QuickSortReal(v, 100, 400);
    EXPECT_EQ(v, expected);

    std::vector<int32_t> ints = {5, 4, 3, 2, 1};
    QuickSortInt(ints, 2, 99); // high past the end stops at the last element
    EXPECT_EQ(ints, std::vector<int32_t>({5, 4, 1, 2, 3}));
    // A low index above the high one is an empty range and changes nothing.
    QuickSortInt(ints, 3, 1);
    EXPECT_EQ(ints, std::vector<int32_t>({5, 4, 1, 2, 3}));
}

TEST(Sorting, NotANumberStaysInsideTheArray)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i) v.push_back(i % 3 ? 1000.0 - i : nan);
    // Each comparison with a NaN is false, so a partition loop that relies on values alone to stop
    // can run out of the array or leave the numbers unsorted. The sort has to gather the NaNs
    // behind the ordered numbers.
    QuickSortReal(v, 0, 999);
    const auto firstNan = std::find_if(v.begin(), v.end(), [](double x) { return std::isnan(x); });
    EXPECT_TRUE(std::is_sorted(v.begin(), firstNan));
    EXPECT_TRUE(std::all_of(firstNan, v.end(), [](double x) { return std::isnan(x); }));
    // The indices 0, 3, ..., 999 are multiples of three, 334 in all, so no NaN was lost or
    // duplicated.
    EXPECT_EQ(v.end() - firstNan, 334);
}

TEST(OrderStatistics, MedianMinMax)
{
    double median = -1;
    std::vector<double> odd = {5, 1, 3};
    MedianReal(odd, median);
    EXPECT_EQ(median, 3);
    // The median is found by sorting the caller's array in place, so its original order is lost.
    EXPECT_EQ(odd, std::vector<double>({1, 3, 5}));
    std::vector<double> even = {4, 1, 3, 10};
    MedianReal(even, median);
    EXPECT_EQ(median, 3.5);
    median = -1;
    std::vector<double> none;
    // An empty array leaves the output as it was; the caller has to supply a default.
    MedianReal(none, median);
    EXPECT_EQ(median, -1);

    const std::vector<double> v = {3, -2, 8, -9};
    double lo = 0, hi = 0;
    // Here the first argument is a count, unlike in BuildHistogram: 3 leaves out the -9 at index
    // 3.
    MinReal(3, v, lo);
    MaxReal(3, v, hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 8);
    MinReal(1, v, lo);
    // A count of 0 still yields the first element, replacing the earlier 8, so the array must not
    // be empty.
    MaxReal(0, v, hi);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 3);
}

TEST(Regression, SlopeInterceptAndCorrelation)
{
    double slope, intercept, r;
    // Around the means 3 and 4 the products add up to 6, the squares of x to 10 and those of y to
    // 6. The slope is 6/10, the intercept 4 - 0.6 * 3 = 2.2, and r is 6 / sqrt(60), which equals
    // sqrt(0.6).
    LinearRegression(std::vector<double>{1, 2, 3, 4, 5}, std::vector<double>{2, 4, 5, 4, 5}, 5, slope, intercept, r);
    EXPECT_NEAR(slope, 0.6, 1e-12);
    EXPECT_NEAR(intercept, 2.2, 1e-12);
    EXPECT_NEAR(r, std::sqrt(0.6), 1e-12);

    LinearRegression(std::vector<double>{1, 2, 3}, std::vector<double>{7, 5, 3}, 3, slope, intercept, r);
    EXPECT_NEAR(slope, -2, 1e-12);
    EXPECT_NEAR(intercept, 9, 1e-12);
    EXPECT_NEAR(r, -1, 1e-12);
    double only = 0;
    RegressionSlope(std::vector<double>{1, 2, 3}, std::vector<double>{7, 5, 3}, 3, only);
    EXPECT_EQ(only, slope);
    // Bit for bit the full regression's slope, also over fewer points than the arrays hold.
    std::vector<double> x, y;
    // The remainder terms scatter the points so that the sums round at many steps. Two routines
    // that added or multiplied in a different order would then be likely to differ in the last
    // bits, which the exact comparison catches.
    for (int k = 0; k < 997; ++k) {
        x.push_back(0.1 * k + 1e-3 * ((k * 7919) % 113) - 3.3);
        y.push_back(0.7 * x.back() + 0.01 * ((k * 104729) % 97));
    }
    for (int32_t count : {997, 500}) {
        LinearRegression(x, y, count, slope, intercept, r);
        RegressionSlope(x, y, count, only);
        EXPECT_EQ(only, slope) << count;
    }
    // With y one element shorter than x, a count of 996 is the most both arrays can supply.
    y.pop_back();
    LinearRegression(x, y, 996, slope, intercept, r);
    RegressionSlope(x, y, 996, only);
    EXPECT_EQ(only, slope);

    // No spread in x or y: no slope and no correlation, never a division by zero.
    LinearRegression(std::vector<double>{2, 2, 2}, std::vector<double>{1, 5, 6}, 3, slope, intercept, r);
    // With a slope of 0 the intercept falls back to the mean of y, (1+5+6)/3 = 4.
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 4);
    EXPECT_EQ(r, 0);
    LinearRegression({}, {}, 0, slope, intercept, r);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 0);
    EXPECT_EQ(r, 0);
}

// Sites are columns, species rows; index 0 holds the margins.
Matrix Fill(const std::vector<std::vector<int32_t>> &speciesRows)
{
    const int32_t rows = static_cast<int32_t>(speciesRows.size());
    // The first row sets the width for all, so there must be at least one row and none may be
    // shorter than it.
    const int32_t cols = static_cast<int32_t>(speciesRows[0].size());
    // The constructor takes columns before rows, and cells are addressed as m[site][species]. Both
    // sizes are one larger than the data to leave room for the margins.
    Matrix m(cols + 1, rows + 1);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) m[c + 1][r + 1] = speciesRows[r][c];
    return m;
}

TEST(MatrixPreparation, MarginalTotals)
{
    Matrix m = Fill({{1, 0, 2}, {0, 0, 3}, {4, 0, 0}});
    // The first two entries are the matrix sizes including the margins, columns then rows; the
    // last two are the numbers of sites and species.
    const TInfoMat info = {4, 4, 3, 3};
    MarginalTotals(m, info);
    // Column 0 holds the total of each species, row 0 the total of each site, and m[0][0] the
    // grand total.
    EXPECT_EQ(m[0][1], 3);
    EXPECT_EQ(m[0][2], 3);
    EXPECT_EQ(m[0][3], 4);
    EXPECT_EQ(m[1][0], 5);
    EXPECT_EQ(m[2][0], 0);
    EXPECT_EQ(m[3][0], 5);
    EXPECT_EQ(m[0][0], 10);

    Matrix part = Fill({{1, 0, 2}, {0, 0, 3}, {4, 0, 0}});
    MarginalTotalsSized(part, 1, 2); // only site 1, species 1 and 2
    EXPECT_EQ(part[0][1], 1);
    EXPECT_EQ(part[0][2], 0);
    EXPECT_EQ(part[0][3], 0);
    EXPECT_EQ(part[1][0], 1);
    EXPECT_EQ(part[0][0], 1);
    MarginalTotalsSized(part, 0, 3);
    EXPECT_EQ(part[3][0], 0);
    MarginalTotalsSized(part, 9, 9); // counts past the matrix stop at its edge
    EXPECT_EQ(part[0][0], 10);

    Real_Matrix real(3, 2);
    real[1][1] = 0.25;
    real[2][1] = 0.5;
    RealMarginalTotals(real, 2, 1);
    EXPECT_DOUBLE_EQ(real[0][1], 0.75);
    EXPECT_DOUBLE_EQ(real[2][0], 0.5);
    EXPECT_DOUBLE_EQ(real[0][0], 0.75);
}

TEST(MatrixPreparation, CopyNonEmptyRowsAndCount)
{
    Matrix src = Fill({{1, 2}, {0, 0}, {0, 3}, {0, 0}});
    TInfoMat info = {3, 5, 2, 4};
    MarginalTotals(src, info);
    EXPECT_EQ(CountNonZeroRows(src, 4), 2);
    EXPECT_EQ(CountNonZeroRows(src, 1), 1);

    Matrix dst(3, 5);
    dst[1][3] = 77; // past the copied rows: kept
    CopyNonEmptyRows(src, dst, info);
    // The entry is updated from 4 to the 2 rows kept: species 1 and 3 of the source become rows 1
    // and 2, in their old order.
    EXPECT_EQ(info[3], 2);
    EXPECT_EQ(dst[1][1], 1);
    EXPECT_EQ(dst[2][1], 2);
    EXPECT_EQ(dst[1][2], 0);
    EXPECT_EQ(dst[2][2], 3);
    EXPECT_EQ(dst[1][3], 77);
    EXPECT_EQ(dst[0][1], 0); // margins are not computed

    Matrix small(3, 2); // room for one species row only
    // The call above has lowered this entry to 2, so the full species count must be restored
    // before copying again.
    info[3] = 4;
    CopyNonEmptyRows(src, small, info);
    // The count reports what was actually copied, not how many non-empty rows the source has.
    EXPECT_EQ(info[3], 1);
    EXPECT_EQ(small[2][1], 2);
}

TEST(MatrixPreparation, DropEmptyColumns)
{
    Matrix m = Fill({{1, 0, 2}, {0, 0, 3}});
    TInfoMat info = {4, 3, 3, 2};
    MarginalTotals(m, info);
    DropEmptyColumns(m, info);
    // Only the site count shrinks; the matrix keeps its shape. Site 3 moves into column 2, and the
    // column freed at the end is cleared so that no stale copy remains.
    EXPECT_EQ(info[2], 2);
    EXPECT_EQ(m.Cols(), 4);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m[1][1], 1);
    EXPECT_EQ(m[2][1], 2);
    EXPECT_EQ(m[2][2], 3);
    EXPECT_EQ(m[3][1], 0);
    EXPECT_EQ(m[3][2], 0);
    // The margins filled in before the call are zero now, so a caller that needs them has to run
    // MarginalTotals again.
    EXPECT_EQ(m[0][0], 0);
    EXPECT_EQ(m[1][0], 0);
}

TEST(MatrixPreparation, CopyIntArray)
{
    const std::vector<int32_t> src = {4, 5, 6};
    std::vector<int32_t> dst = {0, 0, 0, 9};
    // Copying stops at the shorter of the two arrays and never resizes the target, so the 9
    // survives here and the 6 is dropped below.
    CopyIntArray(src, dst);
    EXPECT_EQ(dst, std::vector<int32_t>({4, 5, 6, 9}));
    std::vector<int32_t> shorter(2);
    CopyIntArray(src, shorter);
    EXPECT_EQ(shorter, std::vector<int32_t>({4, 5}));
}

TEST(MatrixType, ResizeKeepsOverlap)
{
    Matrix m(2, 3);
    m[1][2] = 6;
    m[0][1] = 2;
    m.SetLength(3, 2);
    EXPECT_EQ(m[0][1], 2);
    EXPECT_EQ(m[2][1], 0);
    SetLength(m, 4, 4);
    EXPECT_EQ(m[0][1], 2);
    EXPECT_EQ(m[1][2], 0); // dropped by the smaller shape, comes back as zero
    EXPECT_EQ(m[3][3], 0);
    // One size of 0 is enough to make the matrix empty, whatever the other is.
    SetLength(m, 0, 4);
    EXPECT_TRUE(m.Empty());
}

} // namespace

// The shuffle draws several positions at once; each swap must still take the generator's next
// draw (state * 134775813 + 1, index = n * state >> 32) and leave the seed where single draws
// would, for every length around the groups of four.
TEST(RandomSwapShuffle, SwapsWithEachDrawInTurn)
{
    for (int32_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 1001}) {
        std::vector<int32_t> a(static_cast<size_t>(n)), expected;
        for (int32_t k = 0; k < n; ++k) a[k] = k;
        expected = a;
        uint32_t state = 977;
        for (int32_t i = 0; i < n; ++i) {
            state = state * 134775813u + 1u;
            // The 64-bit product keeps the high bits, and as the state is below 2^32 the index
            // stays below n. From 977 the first state is 2826950422; for n = 4 the index is
            // 11307801688 >> 32 = 2, so positions 0 and 2 are swapped.
            std::swap(expected[i], expected[(uint64_t(uint32_t(n)) * state) >> 32]);
        }
        RandSeed = 977;
        RandomSwapShuffle(std::span<int32_t>(a));
        EXPECT_EQ(a, expected) << n;
        // Later draws depend on the seed, so it must have advanced exactly n times; for n = 0 it
        // stays at 977.
        EXPECT_EQ(RandSeed, state) << n;
    }
}
