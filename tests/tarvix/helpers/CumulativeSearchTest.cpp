#include "workspace/CumulativeSearch.h"
#include "framework/rtl/System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The scans the search stands for: running sums added one by one, the first that reaches
// (>=) or passes (>) the draw, else the last entry.
int32_t ScanReaching(const std::vector<double> &Line, double U)
{
    double running = 0;
    for (size_t i = 0; i < Line.size(); ++i) {
        running += Line[i];
        if (running >= U) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(Line.size()) - 1;
}

int32_t ScanPassing(const std::vector<double> &Line, double R)
{
    double running = 0;
    for (size_t i = 0; i < Line.size(); ++i) {
        running += Line[i];
        if (running > R) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(Line.size()) - 1;
}

} // namespace

// Lines of every length, with zero entries, runs of equal sums, a total a bit off 1, negative
// entries and entries that are no number; draws at random, on the running sums themselves, on the
// starts of the buckets a long line is cut into, at 0 and at or past 1.
TEST(CumulativeSearch, FindsWhatTheRunningSumScanFinds)
{
    RandSeed = 5;
    for (int trial = 0; trial < 300; ++trial) {
        const int n = trial < 100 ? 1 + trial % 25 : 1 + Random(3000);
        std::vector<double> weights(static_cast<size_t>(n));
        double total = 0;
        for (double &w : weights) {
            w = Random(4) == 0 ? 0.0 : Random() * (Random(10) == 0 ? 1e-9 : 1.0);
            total += w;
        }
        std::vector<double> line(weights.size());
        for (size_t i = 0; i < line.size(); ++i) line[i] = total > 0 ? weights[i] / total : 0.0;
        if (trial % 11 == 0) line[static_cast<size_t>(Random(n))] = -0.25;
        if (trial % 13 == 5) line[static_cast<size_t>(Random(n))] = std::numeric_limits<double>::quiet_NaN();
        TCumulativeSearch search;
        search.Assign(line);
        std::vector<double> draws{0.0, 1.0, 1.5, -0.5, std::nextafter(1.0, 0.0)};
        double running = 0;
        for (double x : line) {
            running += x;
            draws.push_back(running);
            draws.push_back(std::nextafter(running, 2.0));
            draws.push_back(std::nextafter(running, -1.0));
        }
        for (int d = 0; d < 200; ++d) draws.push_back(Random());
        for (int d = 0; d < 50; ++d) draws.push_back(std::ldexp(Random(1 << 14), -14));
        for (double u : draws) {
            ASSERT_EQ(search.FirstReaching(u), ScanReaching(line, u)) << trial << " " << n << " " << u;
            ASSERT_EQ(search.FirstPassing(u), ScanPassing(line, u)) << trial << " " << n << " " << u;
        }
    }
    TCumulativeSearch empty;
    empty.Assign({});
    EXPECT_EQ(empty.FirstReaching(0.5), -1);
    EXPECT_EQ(empty.FirstPassing(0.5), -1);
}
