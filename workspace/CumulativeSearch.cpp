#include "workspace/CumulativeSearch.h"

#include <limits>

namespace {
// Up to this many entries a bisection, beyond it the guide table.
constexpr size_t kBisectUpTo = 32;
// Buckets per entry at least: with two, a draw lands in a bucket whose guide is its answer most
// of the time.
constexpr size_t kBucketsPerEntry = 2;
} // namespace

void TCumulativeSearch::Assign(std::span<const double> Line)
{
    const size_t n = Line.size();
    sums_.resize(n + 1);
    bool monotone = true;
    double running = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!(Line[i] >= 0)) monotone = false;
        running += Line[i];
        sums_[i] = running;
    }
    sums_[n] = std::numeric_limits<double>::quiet_NaN();
    guide_.clear();
    if (monotone && n > kBisectUpTo) {
        // A power of two: a draw times it is exact, so its bucket starts at or before it.
        size_t buckets = 1;
        while (buckets < n * kBucketsPerEntry) buckets *= 2;
        guide_.resize(buckets);
        size_t i = 0;
        for (size_t b = 0; b < buckets; ++b) {
            const double start = static_cast<double>(b) / static_cast<double>(buckets);
            while (i < n && sums_[i] < start) ++i;
            guide_[b] = static_cast<int32_t>(i);
        }
    }
    n_ = static_cast<int32_t>(n);
    way_ = !monotone ? TCumulativeView::wScan : n > kBisectUpTo ? TCumulativeView::wGuide : TCumulativeView::wBisect;
}
