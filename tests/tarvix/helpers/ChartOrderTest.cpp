// Points added to a chart in x order: ties keep their data order, and an order kept from the last
// call is taken again only for the very same x values.
#include "framework/charts/Chart.h"
#include "workspace/AnalysisSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

// The points one AddXY at a time, after a stable sort of the indices by x.
std::vector<std::pair<double, double>> InXOrder(const std::vector<double> &X, const std::vector<double> &Y)
{
    std::vector<size_t> order(std::min(X.size(), Y.size()));
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&X](size_t a, size_t b) { return X[a] < X[b]; });
    std::vector<std::pair<double, double>> p;
    for (size_t k : order) p.emplace_back(X[k], Y[k]);
    return p;
}

std::vector<std::pair<double, double>> PointsOf(const TChartSeries *S)
{
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < S->Count(); ++i) p.emplace_back(S->XValue(i), S->YValue(i));
    return p;
}

TEST(ChartPointOrder, EachCallMatchesAStableSortOfItsOwnValues)
{
    TChart chart(nullptr);
    TPointSeries *s = static_cast<TPointSeries *>(chart.AddSeries(std::make_unique<TPointSeries>()));
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> few(0, 6);
    const std::vector<double> ties{3, 1, 3, 2, 1, 3, -0.0, 0.0, 2};
    std::vector<double> many(500);
    for (double &v : many) v = few(gen) * 0.5 - 1;
    std::vector<double> many2 = many;
    // One value differs in its last bit only: the kept order must not be taken.
    many2[250] = std::nextafter(many2[250], 10.0);
    std::swap(many2[3], many2[400]);
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> calls{
        {ties, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {ties, {9, 8, 7, 6, 5, 4, 3, 2, 1}},  // same x, other y
        {{5, 4}, {1, 2}},                      // fewer points
        {many, std::vector<double>(many.rbegin(), many.rend())},
        {many, many},
        {{2, 1}, {0, 1}},                      // a line between two clouds
        {many, many},
        {many2, many},
        {many, std::vector<double>(500, 1.0)},
        {{}, {}},
        {{2, 1, 3}, {1, 2}},                   // unequal lengths: the shorter counts
    };
    for (size_t c = 0; c < calls.size(); ++c) {
        s->Clear();
        AddPointsInXOrder(s, calls[c].first, calls[c].second);
        EXPECT_EQ(PointsOf(s), InXOrder(calls[c].first, calls[c].second)) << "call " << c;
    }
    // The points follow those already there.
    s->Clear();
    s->AddXY(10, 10);
    AddPointsInXOrder(s, ties, ties);
    auto expected = InXOrder(ties, ties);
    expected.insert(expected.begin(), {10.0, 10.0});
    EXPECT_EQ(PointsOf(s), expected);
}

} // namespace
