#include "workspace/CumulativeSearch.h"

#include <cmath>

namespace {
// Buckets per entry: with two, a draw lands in a bucket whose guide is its answer most of the time.
constexpr size_t kBucketsPerEntry = 2;
// Up to this many entries the sums below a draw are counted, without a branch, in place of the
// table's walk.
constexpr int32_t kCountUpTo = 32;
} // namespace

void TCumulativeSearch::Assign(std::span<const double> Line)
{
    sums_.resize(Line.size());
    monotone_ = true;
    double running = 0;
    for (size_t i = 0; i < Line.size(); ++i) {
        if (!(Line[i] >= 0)) monotone_ = false;
        running += Line[i];
        sums_[i] = running;
    }
    guide_.clear();
    if (!monotone_ || sums_.empty()) return;
    const size_t buckets = sums_.size() * kBucketsPerEntry;
    guide_.resize(buckets);
    size_t i = 0;
    for (size_t b = 0; b < buckets; ++b) {
        const double start = static_cast<double>(b) / static_cast<double>(buckets);
        while (i < sums_.size() && sums_[i] < start) ++i;
        guide_[b] = static_cast<int32_t>(i);
    }
}

int32_t TCumulativeSearch::bucketOf(double U) const
{
    const int64_t buckets = static_cast<int64_t>(guide_.size());
    if (!(U > 0)) return 0;
    if (U >= 1) return static_cast<int32_t>(buckets - 1);
    // Rounding may put the draw one bucket off; the walk from the guide corrects it.
    const int64_t b = static_cast<int64_t>(U * static_cast<double>(buckets));
    return static_cast<int32_t>(b < buckets ? b : buckets - 1);
}

int32_t TCumulativeSearch::FirstReaching(double U) const
{
    const int32_t n = Size();
    if (n == 0) return -1;
    int32_t i = 0;
    if (monotone_ && n <= kCountUpTo) {
        // The sums rise: the number of them below U is the answer's index.
        for (int32_t k = 0; k < n; ++k) i += sums_[static_cast<size_t>(k)] < U;
    } else if (monotone_) {
        // The sums rise, so the answer is the one boundary between the sums below U and the
        // others, which a walk from any start finds.
        i = guide_[static_cast<size_t>(bucketOf(U))];
        while (i > 0 && sums_[static_cast<size_t>(i - 1)] >= U) --i;
        while (i < n && sums_[static_cast<size_t>(i)] < U) ++i;
    } else {
        while (i < n && !(sums_[static_cast<size_t>(i)] >= U)) ++i;
    }
    return i < n ? i : n - 1;
}

int32_t TCumulativeSearch::FirstPassing(double R) const
{
    const int32_t n = Size();
    if (n == 0) return -1;
    int32_t i = 0;
    if (monotone_ && n <= kCountUpTo) {
        for (int32_t k = 0; k < n; ++k) i += sums_[static_cast<size_t>(k)] <= R;
    } else if (monotone_) {
        i = guide_[static_cast<size_t>(bucketOf(R))];
        while (i > 0 && sums_[static_cast<size_t>(i - 1)] > R) --i;
        while (i < n && sums_[static_cast<size_t>(i)] <= R) ++i;
    } else {
        while (i < n && !(sums_[static_cast<size_t>(i)] > R)) ++i;
    }
    return i < n ? i : n - 1;
}
