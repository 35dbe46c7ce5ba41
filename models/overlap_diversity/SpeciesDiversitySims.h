#pragma once
// Species diversity: the four diversity indices, the default and user-defined levels, the four
// random sampling schemes behind the accumulation and rarefaction curves, and the statistics of
// one curve row. Everything works on plain abundance vectors (one count per species row) and a
// sample matrix M[sample][species] without margins, and runs without a window: messages and the
// stop flag go through TSimContext.
#include "framework/rtl/Classes.h"
#include "workspace/SimContext.h"
#include "workspace/TarvixTypes.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

// Items of the options dialog, in their order.
enum TDiversityIndex : int32_t { diRichness = 0, diHurlbertsPIE = 1, diDominance = 2, diShannon = 3 };
enum TDiversityAlgorithm : int32_t { daAccumulation = 0, daRarefaction = 1 };

extern const QString MsgAbundanceLevelBelowOne;
extern const QString MsgUnableToIndependentSample;

// The individuals of every species with a cumulative index over them, so that the species of
// the r-th individual (counting species by species from the first) is found in O(log species).
// It finds the same species as a walk that adds the counts from the first species until the sum
// reaches r. The index is a tree of nodes of Width entries, each node holding the running sums
// of its children: one node is searched with a count of the sums below r, which the compiler
// turns into a few vector compares, so a draw costs a handful of them per level.
class TIndividualPool
{
public:
    static constexpr int32_t Width = 32;

    // Counts must not be negative and their sum must fit 32 bits.
    void Assign(std::span<const int32_t> Counts);
    int32_t Size() const { return static_cast<int32_t>(counts_.size()); }
    int32_t Total() const { return total_; }
    const std::vector<int32_t> &Counts() const { return counts_; }
    // Takes individual r (1 <= r <= Total()) out of the pool and gives the index of its species.
    int32_t Draw(int32_t r);

private:
    std::vector<int32_t> counts_;
    // Every level in one array, the root node first and the leaves (one entry per species,
    // padded with zeros to whole nodes) last; levelStart_[k] is where level k begins.
    std::vector<int32_t> sums_;
    std::vector<size_t> levelStart_;
    int32_t total_ = 0;
};

// Storage on whole cache lines: a vector of counts across two lines costs every search of it
// both lines, and its stores reach the next search late.
template <typename T>
struct TCacheLineAllocator
{
    using value_type = T;
    static constexpr std::align_val_t Line{64};
    TCacheLineAllocator() = default;
    template <typename U>
    TCacheLineAllocator(const TCacheLineAllocator<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(::operator new(n * sizeof(T), Line)); }
    void deallocate(T *p, size_t) { ::operator delete(p, Line); }
    friend bool operator==(const TCacheLineAllocator &, const TCacheLineAllocator &) { return true; }
};

// The same draws for a pool taken whole many times over (a rarefaction draws every level anew
// from the observed vector): one bit per individual, species after species, and counts of the
// bits over them, so that the r-th individual left is found by a vector compare or two (or,
// without vectors, a descent of a tree of four-way nodes) and a bit select, and a fresh pool is a
// copy of the first one. It finds the species the walk finds.
class TIndividualBits
{
public:
    // Takes Counts as the pool unless they are the pool already; false when the pool has negative
    // counts or too many individuals for a bit each (then the species pool serves).
    bool Take(std::span<const int32_t> Counts);
    // Every individual back.
    void Refill();
    int32_t Total() const { return total_; }
    // Draws k individuals (at most those left) as the species pool's draws would, r = 1 +
    // Random(individuals left) each, adding each one's species to Sample.
    void DrawSample(int32_t k, std::span<int32_t> Sample);

    // How the draws search: plain code, or the processor's vector compares and bit select
    // (256-bit, or 512-bit with mask registers). The vector ways select the bit in its word by
    // pdep, except Avx2NoPdep, which finds it by the word's running byte counts and a table, as
    // the plain code does: AMD before Zen 3 runs pdep in microcode, up to hundreds of cycles.
    // Every way draws the same.
    enum class TDraws { Plain, Avx2NoPdep, Avx2, Avx512 };
    // The way a pool of Individuals draws fastest on this processor.
    static TDraws Fastest(int64_t Individuals);
    // One way for every pool, as tests and benchmarks set it; unset, each pool takes the fastest
    // for its size. A way this processor lacks draws as the plain code.
    static std::optional<TDraws> Draws;
    // Whether this processor has the instructions of a way.
    static bool Runs(TDraws Way);
    // The choice of Fastest from what a processor has (bit instructions: bmi2 and popcnt;
    // 256-bit and 512-bit vectors; whether its pdep is slow) and the pool's size.
    static TDraws Choose(bool BitInstructions, bool Avx2, bool Avx512, bool PdepSlow, int64_t Individuals);
    // Whether pdep runs in microcode on a processor of this vendor ("AuthenticAMD") and family
    // (base plus extended, as CPUID leaf 1 gives them).
    static bool PdepSlow(const char *Vendor, int Family);

    static constexpr int32_t Width = 64;
    static constexpr int64_t MaxIndividuals = int64_t(1) << 22;

private:
    // Levels of the plain way's tree whose lanes have 16 bits.
    static constexpr int NarrowLevels = 4;
    using TWords = std::vector<uint64_t, TCacheLineAllocator<uint64_t>>;
    using TSums = std::vector<int32_t, TCacheLineAllocator<int32_t>>;
    using TWordSums = std::vector<int16_t, TCacheLineAllocator<int16_t>>;

    TDraws way() const { return Draws.value_or(chosen_); }
    bool plainWay() const;
    // A vector way that selects the bit by pdep, and so needs no byte counts.
    bool pdepWay() const;
    void drawPlain(int32_t k, std::span<int32_t> Sample);
    template <bool Pdep>
    void drawAvx2(int32_t k, std::span<int32_t> Sample);
    void drawAvx512(int32_t k, std::span<int32_t> Sample);
    // The counts of the set bits of Bits: as nodes of running counts for the vector ways, or as
    // the plain way's tree.
    void countNodes(const TWords &Bits, TSums &Sums, TWordSums &WordSums);
    void countTree(const TWords &Bits, TWords &Narrow, TWords &Wide);
    template <int Height>
    void drawLow(int32_t k, std::span<int32_t> Sample);

    std::vector<int32_t> counts_;
    std::vector<int32_t> speciesOf_;
    TWords bits_, fullBits_;
    // Per word, byte i of the running counts of its bits: how many lie in bytes 0..i, so that
    // the ways without pdep find the byte of a bit without counting the word again. The pdep
    // ways leave them behind (upToCurrent_).
    TWords upTo_, fullUpTo_;
    // As in TIndividualPool: the levels of running counts above the words in one array, root
    // first; levelStart_[k] is where level k begins. Below them the running counts of the words,
    // each node of Width words counted from its first (4096 at most).
    TSums sums_, fullSums_;
    TWordSums wordSums_, fullWordSums_;
    std::vector<size_t> levelStart_;
    // Counts the root needs.
    int rootEntries_ = Width;
    // The plain way's tree over the words: each node holds the running counts of its 4 children
    // (nodes or words) in the lanes of 64-bit words, so that one compare of the four lanes at
    // once takes a level, where the nodes' 64 counts would take 64 compares. Up to 4 levels
    // above the words a node counts at most 16,384 individuals, and its lanes have 16 bits (one
    // word a node); above them 32 (two words). Level 1 is the lowest; level h begins at
    // narrowStart_[h - 1] or, from level 5 on, wideStart_[h - 5].
    TWords narrow_, fullNarrow_, wide_, fullWide_;
    std::vector<size_t> narrowStart_, wideStart_;
    int height_ = 0;
    // Which counts follow the bits drawn: a draw keeps only its own way's counts, and a way
    // whose counts fell behind counts the words again (only when tests switch ways mid-draw).
    bool nodesCurrent_ = false, treeCurrent_ = false, upToCurrent_ = false;
    int32_t total_ = 0, fullTotal_ = 0;
    // The fastest way for this pool.
    TDraws chosen_ = TDraws::Plain;
};

// Mean, median, variance and 95% limits of one level's simulated values.
struct TCurveStatistics
{
    double Mean = 0, Median = 0, Variance = 0, Low = 0, High = 0;
};
// Works on a copy: the column keeps its order. Low is the value at sorted index
// Trunc(0.025 (n - 1)), High at Round(0.975 (n - 1)).
TCurveStatistics CurveStatistics(std::span<const double> Column);

class TSpeciesDiversitySims
{
public:
    TSpeciesDiversitySims() { Context.InterruptFlag = &ownInterrupt_; }
    TSpeciesDiversitySims(const TSpeciesDiversitySims &) = delete;
    TSpeciesDiversitySims &operator=(const TSpeciesDiversitySims &) = delete;

    TSimContext Context;
    // The index DetermineIndex computes (TDiversityIndex).
    int32_t Index = diRichness;
    // The main grid's column count, title column included: the samples are 1..ColCount-1.
    int32_t ColCount = 0;

    // The value of the last index computed.
    double indexResult = 0;
    // Non-zero entries of the last vector counted.
    int32_t NonZeroRows = 0;
    // Individuals of the vector being evaluated; during an accumulation draw, those still in
    // the pool.
    int32_t individualsCount = 0;
    int32_t NumLevels = 0;

    // NonZeroRows and indexResult := the number of non-zero entries.
    void getNonZeroRows(std::span<const int32_t> V);
    void getIndividualsCount(std::span<const int32_t> V, int32_t &Total) const;
    // The chosen index of V drawn at level b into indexResult; a level below 1 is reported and
    // gives false.
    bool DetermineIndex(std::span<const int32_t> V, int32_t b);
    void HurlbertsPIE(std::span<const int32_t> V, int32_t b);
    void Dominance(std::span<const int32_t> V, int32_t b);
    void ShannonIndex(std::span<const int32_t> V, int32_t b);

    // Levels 1, then steps of N / NumLevels, rounded on odd steps and truncated on even ones,
    // as long as they stay below N. The list ends at the last level written, and NumLevels
    // follows it.
    void setDefaultAbundanceLevels(int32_t N, std::vector<int32_t> &Levels);
    // The same with steps of ColCount / L below individualsCount; L = 0 sets the stop flag and
    // writes nothing.
    void SetDefaultSampleLevels(int32_t L, std::vector<int32_t> &Levels);
    // One level per line by the integer parse; values below 1 become 1.
    static void getAbundanceLevels(const TStrings &Lines, std::vector<int32_t> &Levels);

    // Draws k individuals without replacement, taking them out of the pool: successive calls on
    // one pool continue one draw. Never draws more than the pool holds.
    void Accumulation_DoRandomDraw(int32_t k, TIndividualPool &Pool, std::span<int32_t> Sample);
    // Draws k individuals without replacement from a private copy of the pool.
    void DoRandomDraw(int32_t k, std::span<const int32_t> Pool, std::span<int32_t> Sample);
    // The same draws in two steps for a pool drawn from many times over: UsePool copies the pool
    // once, and each DrawFromPool draws from a fresh copy of it, as DoRandomDraw would.
    void UsePool(std::span<const int32_t> Pool);
    void DrawFromPool(int32_t k, std::span<int32_t> Sample);
    // Pools k samples drawn with replacement.
    void DoSampleDrawAccumulation(int32_t k, const Matrix &M, std::span<int32_t> Sample);
    // Pools k distinct samples, every k-subset equally likely; more than there are is reported,
    // sets the stop flag and adds nothing.
    void DoSampleDrawIndependent(int32_t k, const Matrix &M, std::span<int32_t> Sample);
    static void AddColumnToList(int32_t s, const Matrix &M, std::span<int32_t> Sample);

private:
    // The default-level rule over Bound with step d, L slots.
    void defaultLevels(int32_t L, double d, int32_t Bound, std::vector<int32_t> &Levels);
    void fail(const QString &Message);

    bool ownInterrupt_ = false;
    TIndividualPool scratch_;
    TIndividualBits bits_;
    // The pool of UsePool: in bits_, or else here for the species pool.
    bool poolInBits_ = false;
    std::vector<int32_t> pool_;
    std::vector<char> used_;
};

// The integer parse of the seed and the level lines (the counts are read by ReadDataCount):
// leading blanks, an optional sign, the digits before the first character that does not belong;
// 0 without digits or beyond 32 bits.
int32_t DiversityInt(const QString &S);
