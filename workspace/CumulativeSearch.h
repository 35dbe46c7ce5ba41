#pragma once
// The position of a uniform draw on a line of proportions: the first entry whose running sum
// reaches (or passes) the draw. The running sums are the same additions, in the same order, as a
// scan that adds the entries one by one, so the answer is the scan's to the last bit. A guide
// table of buckets over [0, 1) points each draw next to its answer, from where a step or two
// finds it: a draw costs about the same on 20 entries as on a million, with no unpredictable
// branches of a bisection.
#include <cstdint>
#include <span>
#include <vector>

class TCumulativeSearch
{
public:
    void Assign(std::span<const double> Line);
    int32_t Size() const { return static_cast<int32_t>(sums_.size()); }
    bool Empty() const { return sums_.empty(); }
    // False when an entry is negative or not a number: the sums do not rise and only a scan
    // finds the first one that reaches a draw.
    bool Monotone() const { return monotone_; }

    // The first entry whose running sum is >= U; the last one when none is (rounding can leave
    // the total below a draw). -1 on an empty line.
    int32_t FirstReaching(double U) const;
    // The first entry whose running sum is > R; the last one when none is.
    int32_t FirstPassing(double R) const;

private:
    int32_t bucketOf(double U) const;

    std::vector<double> sums_;
    // guide_[b]: the first entry whose sum is >= b / buckets, for the draws of bucket b.
    std::vector<int32_t> guide_;
    bool monotone_ = true;
};
