// The four sampling schemes: what they take, that they follow the linear walk's draws exactly,
// and that they draw the law they name (seeded, compared within a few standard errors with
// expectations worked out in exact arithmetic outside the program).
#include "framework/controls/UiSeam.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/SpeciesDiversitySims.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <vector>

namespace {

using Vec = std::vector<int32_t>;

int32_t Sum(const Vec &v) { return std::accumulate(v.begin(), v.end(), 0); }

// The reference draw: a walk from the first species adding counts until the sum reaches r.
void LinearDraw(int32_t k, Vec &Pool, Vec &Sample)
{
    int32_t remaining = Sum(Pool);
    for (int32_t i = 0; i < k; ++i) {
        const int32_t r = 1 + Random(remaining);
        size_t s = 0;
        int32_t sum = Pool[0];
        while (sum < r) sum += Pool[++s];
        ++Sample[s];
        --Pool[s];
        --remaining;
    }
}

// Samples of 1..S with one marker species each: a pooled sample counts how often each was drawn.
Matrix MarkerSamples(int32_t S)
{
    Matrix M(S, S);
    for (int32_t s = 0; s < S; ++s) M[s][s] = 1;
    return M;
}

struct Moments
{
    double n = 0, sum = 0, sq = 0;
    void Add(double x)
    {
        ++n;
        sum += x;
        sq += x * x;
    }
    double Mean() const { return sum / n; }
    double Variance() const { return (sq - sum * sum / n) / (n - 1); }
    // Standard error of the mean, with the variance given or estimated.
    double Se(double Var) const { return std::sqrt(Var / n); }
};

} // namespace

TEST(DiversityDraws, IndividualDrawsTakeWhatThePoolHolds)
{
    TSpeciesDiversitySims s;
    const Vec observed{4, 0, 3, 1, 0, 2};
    RandSeed = 11;
    Vec sample(6, 0);
    s.individualsCount = 10;
    s.DoRandomDraw(10, observed, sample);
    EXPECT_EQ(sample, observed) << "k = N takes every individual";

    // Successive accumulation calls continue one draw without replacement.
    TIndividualPool pool;
    pool.Assign(observed);
    s.individualsCount = 10;
    Vec acc(6, 0);
    for (int32_t k : {3, 0, 4, 2, 5}) {
        s.Accumulation_DoRandomDraw(k, pool, acc);
        for (size_t i = 0; i < observed.size(); ++i) {
            EXPECT_GE(pool.Counts()[i], 0);
            EXPECT_EQ(acc[i] + pool.Counts()[i], observed[i]);
        }
        EXPECT_EQ(s.individualsCount, pool.Total());
    }
    EXPECT_EQ(acc, observed) << "the pool ran dry: a larger k takes only what is left";
    EXPECT_EQ(pool.Total(), 0);
}

TEST(DiversityDraws, CumulativeSearchFollowsTheLinearWalk)
{
    TSpeciesDiversitySims s;
    for (uint32_t seed : {1u, 2u, 77u, 4000000000u}) {
        RandSeed = seed;
        Vec observed(1 + Random(40));
        for (int32_t &x : observed) x = Random(3) == 0 ? 0 : Random(9);
        observed.back() += 1;
        const int32_t N = Sum(observed);
        const int32_t k = 1 + Random(N);

        RandSeed = seed;
        Vec expected(observed.size(), 0), walkPool = observed;
        LinearDraw(k, walkPool, expected);
        RandSeed = seed;
        Vec sample(observed.size(), 0);
        s.individualsCount = N;
        s.DoRandomDraw(k, observed, sample);
        EXPECT_EQ(sample, expected) << "seed " << seed;

        // The accumulation draw in two parts follows one walk too.
        RandSeed = seed;
        Vec expected2(observed.size(), 0);
        walkPool = observed;
        LinearDraw(k, walkPool, expected2);
        RandSeed = seed;
        TIndividualPool pool;
        pool.Assign(observed);
        Vec acc(observed.size(), 0);
        s.Accumulation_DoRandomDraw(k / 2, pool, acc);
        s.Accumulation_DoRandomDraw(k - k / 2, pool, acc);
        EXPECT_EQ(acc, expected2) << "seed " << seed;
        EXPECT_EQ(pool.Counts(), walkPool) << "seed " << seed;
    }
}

// Rarefaction pools of thousands of individuals take the individual-bit draws, by plain loops and
// by every vector search this processor has, with and without pdep; one pool object serves one
// pool after another. Pools of one, two and three levels of counts (up to 64, 4096 and more words).
TEST(DiversityDraws, BitDrawsFollowTheLinearWalk)
{
    using TDraws = TIndividualBits::TDraws;
    const auto chosen = TIndividualBits::Draws;
    for (const TDraws way : {TDraws::Plain, TDraws::Avx2NoPdep, TDraws::Avx2, TDraws::Avx512}) {
        if (!TIndividualBits::Runs(way)) {
            std::printf("[ SKIPPED  ] draw way %d: not on this processor\n", int(way));
            continue;
        }
        TIndividualBits::Draws = way;
        TSpeciesDiversitySims s;
        for (uint32_t seed : {3u, 8u, 123456u}) {
            for (const int32_t most : {1, 9, 250}) {
                RandSeed = seed;
                Vec observed(1 + Random(3000));
                for (int32_t &x : observed) x = Random(4) == 0 ? 0 : Random(most + 1);
                observed.back() += 1;
                const int32_t N = Sum(observed);
                for (const int32_t k : {1, 1 + Random(N), N}) {
                    RandSeed = seed + 1;
                    Vec expected(observed.size(), 0), walkPool = observed;
                    LinearDraw(k, walkPool, expected);
                    RandSeed = seed + 1;
                    Vec sample(observed.size(), 0);
                    s.individualsCount = N;
                    s.DoRandomDraw(k, observed, sample);
                    ASSERT_EQ(sample, expected) << int(way) << " " << seed << " " << most << " " << k;
                    // The draw leaves the generator where the walk leaves it.
                    const uint32_t after = RandSeed;
                    RandSeed = seed + 1;
                    for (int32_t i = 0; i < k; ++i) Random(N - i);
                    ASSERT_EQ(RandSeed, after);
                }
            }
        }
    }
    TIndividualBits::Draws = chosen;
}

// Pools on both sides of every size where the plain way's tree gains a level (4, 16, 64, 256 words
// and on; 32-bit counts from 16,385 individuals) up to nearly the most a pool of bits takes, each
// drawn twice from one take by every way.
TEST(DiversityDraws, BitDrawsFollowTheLinearWalkAtEveryPoolSize)
{
    using TDraws = TIndividualBits::TDraws;
    const auto chosen = TIndividualBits::Draws;
    for (const int32_t N : {40, 64, 65, 256, 257, 1024, 1025, 4096, 4097, 16384, 16385, 65536, 65537, 262145, 4000000}) {
        RandSeed = static_cast<uint32_t>(N);
        Vec observed;
        for (int32_t left = N; left > 0;) {
            const int32_t x = std::min(left, Random(100));
            observed.push_back(x);
            left -= x;
        }
        const Vec ks{std::min(N, 1500), N <= 20000 ? N : 700};
        RandSeed = 5;
        std::vector<Vec> expected;
        for (const int32_t k : ks) {
            Vec walkPool = observed;
            expected.emplace_back(observed.size(), 0);
            LinearDraw(k, walkPool, expected.back());
        }
        const uint32_t after = RandSeed;
        for (const TDraws way : {TDraws::Plain, TDraws::Avx2NoPdep, TDraws::Avx2, TDraws::Avx512}) {
            if (!TIndividualBits::Runs(way)) continue;
            TIndividualBits::Draws = way;
            TSpeciesDiversitySims s;
            RandSeed = 5;
            s.UsePool(observed);
            for (size_t i = 0; i < ks.size(); ++i) {
                Vec sample(observed.size(), 0);
                s.DrawFromPool(ks[i], sample);
                ASSERT_EQ(sample, expected[i]) << int(way) << " " << N << " " << ks[i];
            }
            EXPECT_EQ(RandSeed, after) << int(way) << " " << N;
        }
    }
    TIndividualBits::Draws = chosen;
}

// One draw from one pool continued by every way in turn (each keeps what the others need) is the
// walk's draw.
TEST(DiversityDraws, WaysTakeOverOneDrawFromEachOther)
{
    using TDraws = TIndividualBits::TDraws;
    const auto chosen = TIndividualBits::Draws;
    RandSeed = 17;
    Vec observed(900);
    for (int32_t &x : observed) x = Random(5);
    const int32_t N = Sum(observed);
    RandSeed = 18;
    Vec expected(observed.size(), 0), walkPool = observed;
    LinearDraw(N - 3, walkPool, expected);
    RandSeed = 18;
    TIndividualBits bits;
    ASSERT_TRUE(bits.Take(observed));
    bits.Refill();
    Vec sample(observed.size(), 0);
    int32_t drawn = 0;
    for (int round = 0; drawn < N - 3; ++round)
        for (const TDraws way : {TDraws::Avx2, TDraws::Avx2NoPdep, TDraws::Plain, TDraws::Avx512}) {
            if (!TIndividualBits::Runs(way)) continue;
            TIndividualBits::Draws = way;
            const int32_t k = std::min(1 + round * 7, N - 3 - drawn);
            bits.DrawSample(k, sample);
            drawn += k;
        }
    TIndividualBits::Draws = chosen;
    EXPECT_EQ(sample, expected);
}

// Every way is chosen where it is fastest: a processor that runs pdep in microcode (AMD before Zen 3,
// Hygon) selects the bit without it, whatever vectors it has; one with both vector widths draws
// by 256 bits on pools of 16 words or fewer and where that way keeps its counts in registers
// (more than one node of words, at most 16), and by 512 bits elsewhere.
TEST(DiversityDraws, DrawWayFollowsTheProcessorAndThePoolSize)
{
    using TDraws = TIndividualBits::TDraws;
    struct Case
    {
        const char *Vendor;
        int Family;
        bool Slow;
    };
    for (const Case &c : {Case{"AuthenticAMD", 0x15, true}, Case{"AuthenticAMD", 0x17, true},
                          Case{"HygonGenuine", 0x18, true}, Case{"AuthenticAMD", 0x19, false},
                          Case{"AuthenticAMD", 0x1A, false}, Case{"GenuineIntel", 6, false}})
        EXPECT_EQ(TIndividualBits::PdepSlow(c.Vendor, c.Family), c.Slow) << c.Vendor << " " << c.Family;

    struct Host
    {
        bool Bits, Avx2, Avx512, Slow;
        int64_t Individuals;
        TDraws Way;
    };
    for (const Host &h : {Host{true, true, false, true, 400, TDraws::Avx2NoPdep},
                          Host{true, true, true, true, 36000, TDraws::Avx2NoPdep},
                          Host{true, true, true, true, 4000000, TDraws::Avx2NoPdep},
                          Host{true, false, false, true, 36000, TDraws::Plain},
                          Host{true, true, false, false, 400, TDraws::Avx2},
                          Host{true, true, false, false, 4000000, TDraws::Avx2},
                          Host{true, true, true, false, 400, TDraws::Avx2},
                          Host{true, true, true, false, 1024, TDraws::Avx2},
                          Host{true, true, true, false, 1025, TDraws::Avx512},
                          Host{true, true, true, false, 4096, TDraws::Avx512},
                          Host{true, true, true, false, 4097, TDraws::Avx2},
                          Host{true, true, true, false, 36000, TDraws::Avx2},
                          Host{true, true, true, false, 65536, TDraws::Avx2},
                          Host{true, true, true, false, 65537, TDraws::Avx512},
                          Host{true, true, true, false, 4000000, TDraws::Avx512},
                          Host{true, false, true, false, 36000, TDraws::Avx512},
                          Host{false, true, true, false, 36000, TDraws::Plain}})
        EXPECT_EQ(TIndividualBits::Choose(h.Bits, h.Avx2, h.Avx512, h.Slow, h.Individuals), h.Way)
            << h.Bits << h.Avx2 << h.Avx512 << h.Slow << " " << h.Individuals;
    for (const int64_t n : {400, 36000, 4000000}) EXPECT_TRUE(TIndividualBits::Runs(TIndividualBits::Fastest(n))) << n;
}

// A pool taken once and drawn from sample after sample gives each sample the walk's draws from
// the whole pool, the generator running on from one sample to the next; also for a pool of so
// many individuals of few species that the species pool serves, and after a pool that did not.
TEST(DiversityDraws, SamplesFromOnePoolFollowTheLinearWalk)
{
    TSpeciesDiversitySims s;
    const Vec pools[] = {{4, 0, 3, 1, 0, 2}, Vec(700, 3), {200000, 0, 7, 1}, {1, 1, 2}};
    for (const Vec &observed : pools) {
        const int32_t N = Sum(observed);
        RandSeed = 99;
        std::vector<Vec> expected;
        for (const int32_t k : {1, N / 2, N, 3}) {
            Vec walkPool = observed;
            expected.emplace_back(observed.size(), 0);
            LinearDraw(k, walkPool, expected.back());
        }
        const uint32_t after = RandSeed;
        RandSeed = 99;
        s.UsePool(observed);
        size_t at = 0;
        for (const int32_t k : {1, N / 2, N, 3}) {
            Vec sample(observed.size(), 0);
            s.DrawFromPool(k, sample);
            EXPECT_EQ(sample, expected[at++]) << N << " " << k;
        }
        EXPECT_EQ(RandSeed, after) << N;
    }
}

// A draw of k from (5, 3, 2, 1, 1) is hypergeometric: E[richness] = sum 1 - C(N-n_i, k)/C(N, k)
// (1444/495 at k = 4, 59/33 at 2, 485/132 at 6, variances 0.46385, 0.16713, 0.52700), and
// Hurlbert's PIE of the sample is unbiased for the pool's, 26/33, at every k >= 2.
TEST(DiversityDraws, RarefactionAndAccumulationDrawTheHypergeometricLaw)
{
    const Vec observed{5, 3, 2, 1, 1};
    const int reps = 20000;
    TSpeciesDiversitySims s;
    RandSeed = 20261210;
    Moments rich4, pie4, first4;
    Vec sample(5);
    for (int i = 0; i < reps; ++i) {
        std::fill(sample.begin(), sample.end(), 0);
        s.individualsCount = 12;
        s.DoRandomDraw(4, observed, sample);
        s.Index = diRichness;
        s.DetermineIndex(sample, 4);
        rich4.Add(s.indexResult);
        s.Index = diHurlbertsPIE;
        s.DetermineIndex(sample, 4);
        pie4.Add(s.indexResult);
        first4.Add(sample[0]);
    }
    EXPECT_NEAR(rich4.Mean(), 1444.0 / 495, 4 * rich4.Se(0.4638465462707887));
    EXPECT_NEAR(rich4.Variance(), 0.4638465462707887, 0.03);
    EXPECT_NEAR(pie4.Mean(), 26.0 / 33, 4 * pie4.Se(pie4.Variance()));
    // Species 1: mean 4 * 5/12, variance 4 (5/12)(7/12)(8/11).
    const double var1 = 4 * (5.0 / 12) * (7.0 / 12) * (8.0 / 11);
    EXPECT_NEAR(first4.Mean(), 4 * 5.0 / 12, 4 * first4.Se(var1));
    EXPECT_NEAR(first4.Variance(), var1, 0.04);

    // Nested: 2 individuals, then 4 more.
    Moments rich2, rich6;
    TIndividualPool pool;
    for (int i = 0; i < reps; ++i) {
        std::fill(sample.begin(), sample.end(), 0);
        pool.Assign(observed);
        s.Index = diRichness;
        s.Accumulation_DoRandomDraw(2, pool, sample);
        s.DetermineIndex(sample, 2);
        rich2.Add(s.indexResult);
        s.Accumulation_DoRandomDraw(4, pool, sample);
        s.DetermineIndex(sample, 6);
        rich6.Add(s.indexResult);
    }
    EXPECT_NEAR(rich2.Mean(), 59.0 / 33, 4 * rich2.Se(0.16712580348943984));
    EXPECT_NEAR(rich6.Mean(), 485.0 / 132, 4 * rich6.Se(0.5269988849534304));
}

TEST(DiversityDraws, SampleAccumulationDrawsSamplesWithReplacement)
{
    // Three draws from four samples: each sample is drawn Binomial(3, 1/4) times, and all three
    // differ with probability 4 * 3 * 2 / 64 = 0.375.
    const Matrix M = MarkerSamples(4);
    TSpeciesDiversitySims s;
    RandSeed = 5;
    const int reps = 20000;
    Moments first;
    int distinct = 0;
    Vec sample(4);
    for (int i = 0; i < reps; ++i) {
        std::fill(sample.begin(), sample.end(), 0);
        s.DoSampleDrawAccumulation(3, M, sample);
        ASSERT_EQ(Sum(sample), 3);
        first.Add(sample[0]);
        distinct += *std::max_element(sample.begin(), sample.end()) == 1;
    }
    EXPECT_NEAR(first.Mean(), 0.75, 4 * first.Se(0.5625));
    EXPECT_NEAR(first.Variance(), 0.5625, 0.03);
    EXPECT_NEAR(distinct / double(reps), 0.375, 4 * std::sqrt(0.375 * 0.625 / reps));
}

TEST(DiversityDraws, IndependentSamplesAreDistinctAndEveryPairEquallyLikely)
{
    const Matrix M = MarkerSamples(4);
    TSpeciesDiversitySims s;
    RandSeed = 9;
    const int reps = 12000;
    std::map<Vec, int> pairs;
    Vec sample(4);
    for (int i = 0; i < reps; ++i) {
        std::fill(sample.begin(), sample.end(), 0);
        s.DoSampleDrawIndependent(2, M, sample);
        ++pairs[sample];
    }
    ASSERT_EQ(pairs.size(), 6u) << "only the six pairs of distinct samples";
    const double se = std::sqrt(reps * (1.0 / 6) * (5.0 / 6));
    for (const auto &[pair, n] : pairs) {
        EXPECT_EQ(Sum(pair), 2);
        EXPECT_NEAR(n, reps / 6.0, 4 * se);
    }

    // All samples pool everything.
    Matrix data(3, 2);
    data[0][0] = 2;
    data[1][1] = 5;
    data[2][0] = 1;
    data[2][1] = 1;
    Vec all(2, 0);
    s.DoSampleDrawIndependent(3, data, all);
    EXPECT_EQ(all, (Vec{3, 6}));
}

TEST(DiversityDraws, IndependentDrawReachesEverySampleAndRefusesTooMany)
{
    // Ten thousand of ten thousand samples: the last free one always comes.
    const int32_t S = 10000;
    Matrix M(S, 1);
    for (int32_t c = 0; c < S; ++c) M[c][0] = 1;
    TSpeciesDiversitySims s;
    bool stop = false;
    s.Context.InterruptFlag = &stop;
    QStringList shown;
    s.Context.ShowMessage = [&](const QString &m) { shown << m; };
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandSeed = seed;
        Vec sample(1, 0);
        s.DoSampleDrawIndependent(S, M, sample);
        EXPECT_EQ(sample[0], S);
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(stop);

    Vec sample(1, 0);
    const uint32_t before = RandSeed;
    s.DoSampleDrawIndependent(S + 1, M, sample);
    EXPECT_EQ(shown, QStringList("Unable to independent sample."));
    EXPECT_TRUE(stop);
    EXPECT_EQ(sample[0], 0);
    EXPECT_EQ(RandSeed, before) << "refused before any draw";
}
