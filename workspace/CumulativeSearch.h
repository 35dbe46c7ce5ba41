#pragma once
// The position of a uniform draw on a line of proportions: the first entry whose running sum
// reaches (or passes) the draw. The running sums are the same additions, in the same order, as a
// scan that adds the entries one by one, so the answer is the scan's to the last bit. A short
// line is searched by a bisection whose steps depend only on its length (no unpredictable
// branch); on a long one a guide table of buckets over [0, 1) points each draw at or just before
// its answer, from where a step or two finds it: a draw costs about the same on 20 entries as on
// a million. The searches are inline: a placement calls them once or twice per draw.
#include <cstdint>
#include <span>
#include <vector>

// What a search reads, held by value: a placement loop keeps one in a local, whose fields stay in
// registers, where a search object's members would be read again after every count it stores.
// Valid while its search is neither assigned nor destroyed.
class TCumulativeView
{
public:
    // The first entry whose running sum is >= U; the last one when none is (rounding can leave
    // the total below a draw). -1 on an empty line.
    int32_t FirstReaching(double U) const { return find<false>(U); }
    // The first entry whose running sum is > R; the last one when none is.
    int32_t FirstPassing(double R) const { return find<true>(R); }

private:
    friend class TCumulativeSearch;
    enum TWay : int32_t { wBisect, wGuide, wScan };

    // Whether the running sum S lies before the answer for the draw U.
    template <bool Passing> static bool before(double S, double U) { return Passing ? S <= U : S < U; }
    template <bool Passing> int32_t find(double U) const;

    const double *sums_ = nullptr;
    const int32_t *guide_ = nullptr;
    double buckets_ = 0;
    int32_t n_ = 0;
    TWay way_ = wScan;
};

class TCumulativeSearch
{
public:
    void Assign(std::span<const double> Line);
    int32_t Size() const { return n_; }
    bool Empty() const { return n_ == 0; }

    TCumulativeView View() const
    {
        TCumulativeView v;
        v.sums_ = sums_.data();
        v.guide_ = guide_.data();
        v.buckets_ = static_cast<double>(guide_.size());
        v.n_ = n_;
        v.way_ = way_;
        return v;
    }
    int32_t FirstReaching(double U) const { return View().FirstReaching(U); }
    int32_t FirstPassing(double R) const { return View().FirstPassing(R); }

private:
    // The running sums, and after them a NaN that ends every walk (it compares false).
    std::vector<double> sums_;
    // guide_[b]: the first entry whose sum is >= b / buckets, for the draws of bucket b. The
    // buckets are a power of two, so a draw's bucket is exact and never starts after the draw.
    std::vector<int32_t> guide_;
    int32_t n_ = 0;
    // False when an entry is negative or not a number: the sums do not rise and only a scan
    // finds the first one that reaches a draw.
    TCumulativeView::TWay way_ = TCumulativeView::wScan;
};

template <bool Passing> inline int32_t TCumulativeView::find(double U) const
{
    const int32_t n = n_;
    if (n == 0) return -1;
    const double *s = sums_;
    int32_t i = 0;
    if (way_ == wBisect) {
        // The sums rise, so the entries before the answer are a leading block; each halving
        // moves the start by a select, not a jump.
        const double *base = s;
        for (int32_t len = n; len > 1;) {
            const int32_t half = len >> 1;
            base = before<Passing>(base[half], U) ? base + half : base;
            len -= half;
        }
        i = static_cast<int32_t>(base - s) + before<Passing>(*base, U);
    } else if (way_ == wGuide) {
        // The sums rise and the bucket's first sum is not after the answer: a walk forward from
        // it finds the one boundary between the sums before the answer and the others.
        // A draw in [0, 1) has its bucket; one below 0 (or no number) takes the first, one at
        // or past 1 the last.
        const double x = U * buckets_;
        i = guide_[x >= 0 && x < buckets_ ? static_cast<int64_t>(x) : U > 0 ? static_cast<int64_t>(buckets_) - 1 : 0];
        while (before<Passing>(s[i], U)) ++i;
    } else {
        // The scan itself: it stops only where a sum reaches the draw, never at a NaN.
        while (i < n && !(Passing ? s[i] > U : s[i] >= U)) ++i;
    }
    return i < n ? i : n - 1;
}
