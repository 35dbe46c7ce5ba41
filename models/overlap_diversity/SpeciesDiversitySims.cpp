#include "models/overlap_diversity/SpeciesDiversitySims.h"
#include "framework/rtl/System.h"
#include "workspace/TarvixHelpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

const QString MsgAbundanceLevelBelowOne = QStringLiteral("Abundance level < 1. Aborting simulation.");
const QString MsgUnableToIndependentSample = QStringLiteral("Unable to independent sample.");

int32_t DiversityInt(const QString &S)
{
    int i = 0;
    while (i < S.size() && S[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < S.size() && (S[i] == QLatin1Char('+') || S[i] == QLatin1Char('-'))) negative = S[i++] == QLatin1Char('-');
    int64_t value = 0;
    for (; i < S.size() && S[i] >= QLatin1Char('0') && S[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (S[i].unicode() - '0');
        if (value > int64_t(INT32_MAX) + 1) return 0;
    }
    value = negative ? -value : value;
    return value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

// ---- Pool ------------------------------------------------------------------------------------

namespace {

// The levels of a tree of running sums over Leaves entries, nodes of W entries each: their sizes
// (whole nodes, leaves first) and where each begins in one array, root first. Returns the size
// of that array.
size_t LayOutLevels(size_t Leaves, size_t W, size_t (&Sizes)[8], int &Levels, std::vector<size_t> &LevelStart)
{
    Levels = 0;
    size_t n = std::max<size_t>(Leaves, 1);
    for (;;) {
        const size_t nodes = (n + W - 1) / W;
        Sizes[Levels++] = nodes * W;
        if (nodes == 1) break;
        n = nodes;
    }
    LevelStart.resize(static_cast<size_t>(Levels));
    size_t at = 0;
    for (int k = 0; k < Levels; ++k) {
        LevelStart[static_cast<size_t>(k)] = at;
        at += Sizes[Levels - 1 - k];
    }
    return at;
}

// Turns the filled leaves into running sums within each node, and each level above into the
// node totals of the one below, running likewise.
void SumLevels(int32_t *Sums, size_t W, const size_t (&Sizes)[8], int Levels, const std::vector<size_t> &LevelStart)
{
    for (int k = Levels - 1; k >= 0; --k) {
        int32_t *level = Sums + LevelStart[static_cast<size_t>(k)];
        const size_t size = Sizes[Levels - 1 - k];
        int32_t *parent = k > 0 ? Sums + LevelStart[static_cast<size_t>(k - 1)] : nullptr;
        for (size_t node = 0; node * W < size; ++node) {
            int32_t run = 0;
            for (size_t j = 0; j < W; ++j) level[node * W + j] = run += level[node * W + j];
            if (parent) parent[node] = run;
        }
    }
}

} // namespace

void TIndividualPool::Assign(std::span<const int32_t> Counts)
{
    constexpr size_t W = Width;
    counts_.assign(Counts.begin(), Counts.end());
    // Entry counts per level, from the leaves up, each a whole number of nodes; the root is
    // the first level that fits one node.
    size_t sizes[8];
    int levels = 0;
    sums_.assign(LayOutLevels(counts_.size(), W, sizes, levels, levelStart_), 0);
    // The leaves, then each level above from the node totals of the one below it.
    int32_t *leaves = sums_.data() + levelStart_.back();
    std::copy(counts_.begin(), counts_.end(), leaves);
    int64_t total = 0;
    for (int32_t x : counts_) total += x;
    total_ = static_cast<int32_t>(total);
    SumLevels(sums_.data(), W, sizes, levels, levelStart_);
}

// Wider vectors halve the compares where the processor has them; the choice is made once, at
// load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define DIVERSITY_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DIVERSITY_VECTOR_CLONES
#endif

DIVERSITY_VECTOR_CLONES int32_t TIndividualPool::Draw(int32_t r)
{
    constexpr int32_t W = Width;
    int32_t rest = r;
    size_t node = 0;
    for (size_t start : levelStart_) {
        // The running sums only grow, so the entries below rest are the children before the one
        // that holds individual r, and the entries from it on cover it and lose one.
        int32_t *sums = sums_.data() + start + node * W;
        int32_t before = 0;
        for (int32_t j = 0; j < W; ++j) {
            const int32_t below = sums[j] < rest;
            before += below;
            sums[j] -= 1 - below;
        }
        rest -= before > 0 ? sums[before - 1] : 0;
        node = node * W + static_cast<size_t>(before);
    }
    --counts_[node];
    --total_;
    return static_cast<int32_t>(node);
}

// ---- Pool of individual bits -----------------------------------------------------------------

namespace {

// For each byte value, the place of its set bit n (from 0), 8 past its last one.
constexpr std::array<std::array<uint8_t, 256>, 8> SelectInByteTable()
{
    std::array<std::array<uint8_t, 256>, 8> t{};
    for (int b = 0; b < 256; ++b) {
        int n = 0;
        for (int place = 0; place < 8; ++place)
            if (b >> place & 1) t[static_cast<size_t>(n++)][static_cast<size_t>(b)] = static_cast<uint8_t>(place);
        for (; n < 8; ++n) t[static_cast<size_t>(n)][static_cast<size_t>(b)] = 8;
    }
    return t;
}
constexpr std::array<std::array<uint8_t, 256>, 8> SelectInByte = SelectInByteTable();

constexpr uint64_t ByteOnes = 0x0101010101010101;

// Byte i: the set bits of bytes 0..i of the word (at most 64, so the high bit of each byte is free).
uint64_t ByteCountsUpTo(uint64_t Word)
{
    uint64_t s = Word - (Word >> 1 & 0x5555555555555555);
    s = (s & 0x3333333333333333) + (s >> 2 & 0x3333333333333333);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return s * ByteOnes;
}

// Takes individual Rest (from 1) out of word Word without pdep and gives its place among the
// individuals: the bytes wholly before it by one compare of all eight running counts at once,
// and a table for the bit in its byte. Popcnt counts the bytes where the processor has it;
// without it one multiply sums the bytes' flags into the top byte. Ones is ByteOnes.
template <bool Popcnt>
__attribute__((always_inline)) inline size_t TakeBitSelect(uint64_t *Bits, uint64_t *UpTo, size_t Word, int32_t Rest,
                                                          uint64_t Ones = ByteOnes)
{
    constexpr uint64_t Highs = 0x8080808080808080;
    const int n = Rest - 1;
    const uint64_t upTo = UpTo[Word];
    // The high bit stays in the bytes whose running count is at most n.
    const uint64_t before = ((uint64_t(n) * Ones | Highs) - upTo) & Highs;
    const int place = (Popcnt ? std::popcount(before) : static_cast<int>(((before >> 7) * Ones) >> 56)) * 8;
    const int inByte = n - static_cast<int>((upTo << 8) >> place & 0xFF);
    const uint64_t word = Bits[Word];
    const int bit = place + SelectInByte[static_cast<size_t>(inByte)][word >> place & 0xFF];
    Bits[Word] = word ^ uint64_t(1) << bit;
    // The counts from its byte on (the bytes not before it) lose it.
    UpTo[Word] = upTo - ((before ^ Highs) >> 7);
    return Word * 64 + static_cast<size_t>(bit);
}

} // namespace

bool TIndividualBits::Take(std::span<const int32_t> Counts)
{
    if (!counts_.empty() && std::equal(Counts.begin(), Counts.end(), counts_.begin(), counts_.end())) return true;
    counts_.clear();
    int64_t total = 0;
    for (int32_t x : Counts) {
        if (x < 0) return false;
        total += x;
    }
    // Refilling costs a word per 64 individuals where a fresh species pool costs an entry per
    // species: many individuals of few species are left to the species pool.
    if (total > MaxIndividuals || total / 64 > 2 * int64_t(Counts.size()) + 64) return false;
    counts_.assign(Counts.begin(), Counts.end());
    fullTotal_ = static_cast<int32_t>(total);
    speciesOf_.resize(static_cast<size_t>(total));
    size_t at = 0;
    for (size_t s = 0; s < counts_.size(); ++s)
        for (int32_t i = 0; i < counts_[s]; ++i) speciesOf_[at++] = static_cast<int32_t>(s);
    const size_t words = std::max<size_t>((static_cast<size_t>(total) + 63) / 64, 1);
    fullBits_.assign(words, ~uint64_t(0));
    if (total % 64 != 0) fullBits_.back() = (uint64_t(1) << (total % 64)) - 1;
    if (total == 0) fullBits_.back() = 0;
    fullUpTo_.resize(words);
    for (size_t w = 0; w < words; ++w) fullUpTo_[w] = ByteCountsUpTo(fullBits_[w]);
    countNodes(fullBits_, fullSums_, fullWordSums_);
    countTree(fullBits_, fullNarrow_, fullWide_);
    nodesCurrent_ = treeCurrent_ = upToCurrent_ = false;
    chosen_ = Fastest(total);
    return true;
}

void TIndividualBits::countNodes(const TWords &Bits, TSums &Sums, TWordSums &WordSums)
{
    // Levels of running counts over the words, as TIndividualPool builds them over species.
    constexpr size_t W = Width;
    const size_t words = Bits.size();
    size_t sizes[8];
    int levels = 0;
    std::vector<int32_t> all(LayOutLevels(words, W, sizes, levels, levelStart_), 0);
    int32_t *leaves = all.data() + levelStart_.back();
    for (size_t w = 0; w < words; ++w) leaves[w] = std::popcount(Bits[w]);
    SumLevels(all.data(), W, sizes, levels, levelStart_);
    // The counts of the words run within a node of 64 words, so 16 bits hold them: half the
    // compares of the level every draw searches.
    Sums.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(levelStart_.back()));
    WordSums.assign(all.begin() + static_cast<std::ptrdiff_t>(levelStart_.back()), all.end());
    levelStart_.pop_back();
    // The root holds one count per node (or word) of the level below; past them it holds the
    // total, which no draw looks for.
    rootEntries_ = static_cast<int>(std::min(levels > 1 ? sizes[levels - 2] / W : words, W));
}

void TIndividualBits::countTree(const TWords &Bits, TWords &Narrow, TWords &Wide)
{
    std::vector<int64_t> counts(Bits.size()), above;
    for (size_t w = 0; w < Bits.size(); ++w) counts[w] = std::popcount(Bits[w]);
    Narrow.clear();
    Wide.clear();
    narrowStart_.clear();
    wideStart_.clear();
    height_ = 0;
    while (counts.size() > 1) {
        const bool wide = ++height_ > NarrowLevels;
        (wide ? wideStart_ : narrowStart_).push_back((wide ? Wide : Narrow).size());
        above.assign((counts.size() + 3) / 4, 0);
        for (size_t node = 0; node < above.size(); ++node) {
            uint64_t lanes[2] = {0, 0};
            int64_t run = 0;
            for (size_t j = 0; j < 4; ++j) {
                const size_t child = node * 4 + j;
                run += child < counts.size() ? counts[child] : 0;
                if (wide)
                    lanes[j / 2] |= static_cast<uint64_t>(run) << (32 * (j % 2));
                else
                    lanes[0] |= static_cast<uint64_t>(run) << (16 * j);
            }
            above[node] = run;
            if (wide) {
                Wide.push_back(lanes[0]);
                Wide.push_back(lanes[1]);
            } else {
                Narrow.push_back(lanes[0]);
            }
        }
        counts.swap(above);
    }
}

bool TIndividualBits::plainWay() const { return way() == TDraws::Plain || !Runs(way()); }

bool TIndividualBits::pdepWay() const { return !plainWay() && way() != TDraws::Avx2NoPdep; }

void TIndividualBits::Refill()
{
    bits_ = fullBits_;
    total_ = fullTotal_;
    // The byte counts only for a way that selects without pdep.
    upToCurrent_ = !pdepWay();
    if (upToCurrent_) upTo_ = fullUpTo_;
    // Only the counts of the way that draws next: a copy of the others would be wasted.
    treeCurrent_ = plainWay();
    nodesCurrent_ = !treeCurrent_;
    if (treeCurrent_) {
        narrow_ = fullNarrow_;
        wide_ = fullWide_;
    } else {
        sums_ = fullSums_;
        wordSums_ = fullWordSums_;
    }
}

namespace {

constexpr uint64_t Lanes16 = 0x0001000100010001, Highs16 = 0x8000800080008000;
constexpr uint64_t Lanes32 = 0x0000000100000001, Highs32 = 0x8000000080000000;

// One level of the plain way's tree: the children of the node wholly before individual Rest
// (their running counts at most Rest - 1: the lanes whose high bit survives the subtraction),
// which Rest leaves behind, and the decrement of the counts from its child on. Index becomes
// that child's.
inline void StepNarrow(uint64_t &Node, int32_t &Rest, size_t &Index, uint64_t Lanes)
{
    const uint64_t before = ((static_cast<uint64_t>(Rest - 1) * Lanes | Highs16) - Node) & Highs16;
    const unsigned children = static_cast<unsigned>(((before >> 15) * Lanes) >> 48);
    Rest -= static_cast<int32_t>((Node << 16) >> (16 * children) & 0xFFFF);
    Node -= (before ^ Highs16) >> 15;
    Index = Index * 4 + children;
}

inline void StepWide(uint64_t *Node, int32_t &Rest, size_t &Index, uint64_t Lanes)
{
    const uint64_t limit = static_cast<uint64_t>(Rest - 1) * Lanes | Highs32;
    const uint64_t before0 = (limit - Node[0]) & Highs32, before1 = (limit - Node[1]) & Highs32;
    const unsigned children = static_cast<unsigned>((((before0 >> 31) + (before1 >> 31)) * Lanes) >> 32);
    // The lanes moved up by one, so that lane c holds the running count of child c - 1.
    const uint64_t up = children < 2 ? Node[0] << 32 : (Node[1] << 32 | Node[0] >> 32);
    Rest -= static_cast<int32_t>(up >> (32 * (children & 1)) & 0xFFFFFFFF);
    Node[0] -= (before0 ^ Highs32) >> 31;
    Node[1] -= (before1 ^ Highs32) >> 31;
    Index = Index * 4 + children;
}

// The multipliers that copy a count into every lane and sum the lanes, read where the compiler
// cannot see their values: seen, it spells each multiply out in shifts and adds, more
// instructions than the one multiply, and the draws are bound by their number.
volatile const uint64_t OpaqueLanes16 = Lanes16, OpaqueLanes32 = Lanes32, OpaqueByteOnes = ByteOnes;

} // namespace

// As the vector ways, the generator's state and the count left stay in registers through the
// loop, and the draws are Random's, step for step. A tree of up to 5 levels is searched level by
// level unrolled, its root kept in registers from draw to draw: stored each time, it would be
// loaded by the next draw before the store is through.
template <int Height>
void TIndividualBits::drawLow(int32_t k, std::span<int32_t> Sample)
{
    static_assert(Height <= NarrowLevels + 1);
    uint32_t seed = RandSeed;
    int32_t left = total_;
    int32_t *sample = Sample.data();
    const int32_t *speciesOf = speciesOf_.data();
    uint64_t *bits = bits_.data(), *upTo = upTo_.data();
    // The levels of 16-bit lanes under the root, from 1 at level[0].
    constexpr int below = Height > NarrowLevels ? NarrowLevels : std::max(Height - 1, 0);
    uint64_t *level[NarrowLevels] = {};
    for (int h = 0; h < below; ++h) level[h] = narrow_.data() + narrowStart_[static_cast<size_t>(h)];
    uint64_t *rootAt = Height > NarrowLevels ? wide_.data() + wideStart_[0]
                       : Height > 0         ? narrow_.data() + narrowStart_[static_cast<size_t>(Height - 1)]
                                            : nullptr;
    uint64_t root[2] = {Height > 0 ? rootAt[0] : 0, Height > NarrowLevels ? rootAt[1] : 0};
    const uint64_t lanes16 = OpaqueLanes16, lanes32 = OpaqueLanes32, ones = OpaqueByteOnes;
    for (int32_t i = 0; i < k; ++i) {
        seed = seed * RandomMultiplier + RandomIncrement;
        int32_t rest = 1 + RandomBelow(seed, left);
        size_t index = 0;
        if constexpr (Height > NarrowLevels)
            StepWide(root, rest, index, lanes32);
        else if constexpr (Height > 0)
            StepNarrow(root[0], rest, index, lanes16);
        if constexpr (below > 3) StepNarrow(level[3][index], rest, index, lanes16);
        if constexpr (below > 2) StepNarrow(level[2][index], rest, index, lanes16);
        if constexpr (below > 1) StepNarrow(level[1][index], rest, index, lanes16);
        if constexpr (below > 0) StepNarrow(level[0][index], rest, index, lanes16);
        --left;
        ++sample[speciesOf[TakeBitSelect<false>(bits, upTo, index, rest, ones)]];
    }
    if constexpr (Height > 0) rootAt[0] = root[0];
    if constexpr (Height > NarrowLevels) rootAt[1] = root[1];
    RandSeed = seed;
    total_ = left;
}

void TIndividualBits::drawPlain(int32_t k, std::span<int32_t> Sample)
{
    switch (height_) {
    case 0: return drawLow<0>(k, Sample);
    case 1: return drawLow<1>(k, Sample);
    case 2: return drawLow<2>(k, Sample);
    case 3: return drawLow<3>(k, Sample);
    case 4: return drawLow<4>(k, Sample);
    case 5: return drawLow<5>(k, Sample);
    default: break;
    }
    uint32_t seed = RandSeed;
    int32_t left = total_;
    int32_t *sample = Sample.data();
    const int32_t *speciesOf = speciesOf_.data();
    uint64_t *bits = bits_.data(), *upTo = upTo_.data();
    uint64_t *narrow = narrow_.data(), *wide = wide_.data();
    const size_t *narrowStart = narrowStart_.data(), *wideStart = wideStart_.data();
    const int wideLevels = height_ - NarrowLevels;
    const uint64_t lanes16 = OpaqueLanes16, lanes32 = OpaqueLanes32, ones = OpaqueByteOnes;
    for (int32_t i = 0; i < k; ++i) {
        seed = seed * RandomMultiplier + RandomIncrement;
        int32_t rest = 1 + RandomBelow(seed, left);
        size_t index = 0;
        for (int h = wideLevels - 1; h >= 0; --h) StepWide(wide + wideStart[h] + 2 * index, rest, index, lanes32);
        for (int h = NarrowLevels - 1; h >= 0; --h) StepNarrow(narrow[narrowStart[h] + index], rest, index, lanes16);
        --left;
        ++sample[speciesOf[TakeBitSelect<false>(bits, upTo, index, rest, ones)]];
    }
    RandSeed = seed;
    total_ = left;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// Takes individual Rest (from 1) out of word Word and gives its place among the individuals.
__attribute__((target("bmi,bmi2"), always_inline)) inline size_t TakeBitPdep(uint64_t *Bits, size_t Word, int32_t Rest)
{
    uint64_t &word = Bits[Word];
    const int bit = int(_tzcnt_u64(_pdep_u64(uint64_t(1) << (Rest - 1), word)));
    word &= ~(uint64_t(1) << bit);
    return Word * 64 + static_cast<size_t>(bit);
}

template <bool Pdep>
__attribute__((target("bmi,bmi2"), always_inline)) inline size_t TakeBit(uint64_t *Bits, uint64_t *UpTo, size_t Word,
                                                                         int32_t Rest)
{
    if constexpr (Pdep)
        return TakeBitPdep(Bits, Word, Rest);
    else
        return TakeBitSelect<true>(Bits, UpTo, Word, Rest);
}

// One vector of 16 word counts against rest: the counts below it (two mask bits each), and the
// decrement of the others, kept in X. Last keeps the largest count below rest, which is the last
// one below it, as the counts rise: what rest leaves behind. Taken from the registers rather than
// read back from the counts just stored, it spares each draw the wait for that store.
__attribute__((target("avx2,popcnt"), always_inline)) inline int32_t StepWords256(__m256i &X, __m256i Limit, __m256i &Last)
{
    const __m256i lt = _mm256_cmpgt_epi16(Limit, X);
    Last = _mm256_max_epu16(Last, _mm256_and_si256(lt, X));
    X = _mm256_add_epi16(X, _mm256_xor_si256(lt, _mm256_set1_epi32(-1)));
    return int32_t(_mm_popcnt_u32(uint32_t(_mm256_movemask_epi8(lt))));
}

// The largest of the 16 counts of Last (counts are never negative).
__attribute__((target("avx2,popcnt"), always_inline)) inline int32_t Largest16(__m256i Last)
{
    const __m128i m = _mm_max_epu16(_mm256_castsi256_si128(Last), _mm256_extracti128_si256(Last, 1));
    // The smallest of the complements is the complement of the largest.
    return 0xFFFF - (_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(m, _mm_set1_epi32(-1)))) & 0xFFFF);
}

// The same over 8 counts of 32 bits.
__attribute__((target("avx2,popcnt"), always_inline)) inline int32_t Largest32(__m256i Last)
{
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(Last), _mm256_extracti128_si256(Last, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

// The words of node Node that holds individual Rest: two mask bits per count below it, and the
// decrement of the others. Gives the word; Rest becomes the individual's number in it.
__attribute__((target("avx2,popcnt"), always_inline)) inline size_t SearchWords256(int16_t *WordSums, size_t Node,
                                                                                  int32_t &Rest)
{
    __m256i *at = reinterpret_cast<__m256i *>(WordSums + Node * 64);
    const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(Rest));
    __m256i last = _mm256_setzero_si256();
    int32_t below = 0;
    for (int v = 0; v < 4; ++v) {
        __m256i x = _mm256_loadu_si256(at + v);
        below += StepWords256(x, limit, last);
        _mm256_storeu_si256(at + v, x);
    }
    Rest -= Largest16(last);
    return Node * 64 + static_cast<size_t>(below / 2);
}

} // namespace

// Both vector draws keep the generator's state and the count left in registers through the loop
// (stores into the sample could otherwise be the generator's for all the compiler knows); the
// draws are Random's, step for step.
template <bool Pdep>
__attribute__((target("avx2,bmi,bmi2,popcnt"))) void TIndividualBits::drawAvx2(int32_t k, std::span<int32_t> Sample)
{
    static_assert(Width == 64);
    uint32_t seed = RandSeed;
    int32_t left = total_;
    int32_t *sample = Sample.data();
    const int32_t *speciesOf = speciesOf_.data();
    uint64_t *bits = bits_.data(), *upTo = upTo_.data();
    int32_t *allSums = sums_.data();
    int16_t *wordSums = wordSums_.data();
    const size_t *levelStart = levelStart_.data();
    const size_t levels = levelStart_.size();
    if (levels == 0) {
        // One node: its counts stay in registers, as in drawAvx512, and are stored once at the end.
        __m256i *at = reinterpret_cast<__m256i *>(wordSums);
        __m256i x0 = _mm256_loadu_si256(at), x1 = _mm256_loadu_si256(at + 1);
        __m256i x2 = _mm256_loadu_si256(at + 2), x3 = _mm256_loadu_si256(at + 3);
        for (int32_t i = 0; i < k; ++i) {
            seed = seed * RandomMultiplier + RandomIncrement;
            int32_t rest = 1 + RandomBelow(seed, left);
            const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(rest));
            __m256i last = _mm256_setzero_si256();
            const int32_t before = (StepWords256(x0, limit, last) + StepWords256(x1, limit, last) +
                                    StepWords256(x2, limit, last) + StepWords256(x3, limit, last)) /
                                   2;
            rest -= Largest16(last);
            --left;
            ++sample[speciesOf[TakeBit<Pdep>(bits, upTo, static_cast<size_t>(before), rest)]];
        }
        _mm256_storeu_si256(at, x0);
        _mm256_storeu_si256(at + 1, x1);
        _mm256_storeu_si256(at + 2, x2);
        _mm256_storeu_si256(at + 3, x3);
        RandSeed = seed;
        total_ = left;
        return;
    }
    const int rootVectors = (rootEntries_ + 7) / 8;
    const __m256i none = _mm256_set1_epi32(-1);
    if (levels == 1 && rootVectors <= 2) {
        // Up to 16 nodes of words: the root's counts stay in registers too, stored at the end.
        __m256i *rootAt = reinterpret_cast<__m256i *>(allSums + levelStart[0]);
        __m256i r0 = _mm256_loadu_si256(rootAt), r1 = _mm256_loadu_si256(rootAt + 1);
        for (int32_t i = 0; i < k; ++i) {
            seed = seed * RandomMultiplier + RandomIncrement;
            int32_t rest = 1 + RandomBelow(seed, left);
            const __m256i limit = _mm256_set1_epi32(rest);
            const __m256i lt0 = _mm256_cmpgt_epi32(limit, r0), lt1 = _mm256_cmpgt_epi32(limit, r1);
            const uint32_t below = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(lt0))) |
                                   uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(lt1))) << 8;
            rest -= Largest32(_mm256_max_epi32(_mm256_and_si256(lt0, r0), _mm256_and_si256(lt1, r1)));
            r0 = _mm256_add_epi32(r0, _mm256_xor_si256(lt0, none));
            r1 = _mm256_add_epi32(r1, _mm256_xor_si256(lt1, none));
            const size_t node = SearchWords256(wordSums, static_cast<size_t>(_mm_popcnt_u32(below)), rest);
            --left;
            ++sample[speciesOf[TakeBit<Pdep>(bits, upTo, node, rest)]];
        }
        _mm256_storeu_si256(rootAt, r0);
        _mm256_storeu_si256(rootAt + 1, r1);
        RandSeed = seed;
        total_ = left;
        return;
    }
    for (int32_t i = 0; i < k; ++i) {
        seed = seed * RandomMultiplier + RandomIncrement;
        int32_t rest = 1 + RandomBelow(seed, left);
        size_t node = 0;
        int vectors = rootVectors;
        for (size_t level = 0; level < levels; ++level) {
            int32_t *sums = allSums + levelStart[level] + node * Width;
            // One mask bit per count below rest; the counts rise, so the bits are the lowest ones.
            const __m256i limit = _mm256_set1_epi32(rest);
            uint64_t below = 0;
            __m256i last = _mm256_setzero_si256();
            for (int v = 0; v < vectors; ++v) {
                __m256i *at = reinterpret_cast<__m256i *>(sums + 8 * v);
                const __m256i x = _mm256_loadu_si256(at);
                const __m256i lt = _mm256_cmpgt_epi32(limit, x);
                below |= uint64_t(uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(lt)))) << (8 * v);
                last = _mm256_max_epi32(last, _mm256_and_si256(lt, x));
                // The counts from the one that holds individual r on lose it.
                _mm256_storeu_si256(at, _mm256_add_epi32(x, _mm256_xor_si256(lt, none)));
            }
            rest -= Largest32(last);
            node = node * Width + static_cast<size_t>(_mm_popcnt_u64(below));
            vectors = 8;
        }
        node = SearchWords256(wordSums, node, rest);
        --left;
        ++sample[speciesOf[TakeBit<Pdep>(bits, upTo, node, rest)]];
    }
    RandSeed = seed;
    total_ = left;
}

// Mask registers take the compares straight to a count and a masked decrement: a vector of 32
// word counts or 16 node counts each.
#define DIVERSITY_AVX512 __attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt"), always_inline))

namespace {

// The node of 64 word counts that holds individual rest: the words before its word, which rest
// leaves behind, and the decrement of the counts from its word on.
DIVERSITY_AVX512 inline int32_t SearchWords512(int16_t *Sums, int32_t &Rest)
{
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i limit = _mm512_set1_epi16(static_cast<int16_t>(Rest));
    const __m512i x0 = _mm512_loadu_si512(Sums), x1 = _mm512_loadu_si512(Sums + 32);
    const __mmask32 lt0 = _mm512_cmplt_epi16_mask(x0, limit), lt1 = _mm512_cmplt_epi16_mask(x1, limit);
    _mm512_storeu_si512(Sums, _mm512_mask_sub_epi16(x0, static_cast<__mmask32>(~lt0), x0, one));
    _mm512_storeu_si512(Sums + 32, _mm512_mask_sub_epi16(x1, static_cast<__mmask32>(~lt1), x1, one));
    const int32_t before = int32_t(_mm_popcnt_u64(uint64_t(lt0) | uint64_t(lt1) << 32));
    Rest -= before > 0 ? Sums[before - 1] : 0;
    return before;
}

} // namespace

__attribute__((target("avx512f,avx512bw,bmi,bmi2,popcnt"))) void TIndividualBits::drawAvx512(int32_t k,
                                                                                          std::span<int32_t> Sample)
{
    static_assert(Width == 64);
    uint32_t seed = RandSeed;
    int32_t left = total_;
    int32_t *sample = Sample.data();
    const int32_t *speciesOf = speciesOf_.data();
    uint64_t *bits = bits_.data();
    int16_t *wordSums = wordSums_.data();
    const size_t levels = levelStart_.size();
    if (levels == 0) {
        // Up to 64 words: one node, whose counts stay in registers from draw to draw (a reload
        // would wait for the store before it); the stores serve the count before the word.
        const __m512i one = _mm512_set1_epi16(1);
        __m512i x0 = _mm512_loadu_si512(wordSums), x1 = _mm512_loadu_si512(wordSums + 32);
        for (int32_t i = 0; i < k; ++i) {
            seed = seed * RandomMultiplier + RandomIncrement;
            int32_t rest = 1 + RandomBelow(seed, left);
            const __m512i limit = _mm512_set1_epi16(static_cast<int16_t>(rest));
            const __mmask32 lt0 = _mm512_cmplt_epi16_mask(x0, limit), lt1 = _mm512_cmplt_epi16_mask(x1, limit);
            x0 = _mm512_mask_sub_epi16(x0, static_cast<__mmask32>(~lt0), x0, one);
            x1 = _mm512_mask_sub_epi16(x1, static_cast<__mmask32>(~lt1), x1, one);
            _mm512_storeu_si512(wordSums, x0);
            _mm512_storeu_si512(wordSums + 32, x1);
            const int32_t before = int32_t(_mm_popcnt_u64(uint64_t(lt0) | uint64_t(lt1) << 32));
            rest -= before > 0 ? wordSums[before - 1] : 0;
            --left;
            ++sample[speciesOf[TakeBitPdep(bits, static_cast<size_t>(before), rest)]];
        }
    } else {
        int32_t *allSums = sums_.data();
        const size_t *levelStart = levelStart_.data();
        const int rootVectors = (rootEntries_ + 15) / 16;
        const __m512i one = _mm512_set1_epi32(1);
        for (int32_t i = 0; i < k; ++i) {
            seed = seed * RandomMultiplier + RandomIncrement;
            int32_t rest = 1 + RandomBelow(seed, left);
            size_t node = 0;
            int vectors = rootVectors;
            for (size_t level = 0; level < levels; ++level) {
                int32_t *sums = allSums + levelStart[level] + node * Width;
                const __m512i limit = _mm512_set1_epi32(rest);
                uint64_t below = 0;
                for (int v = 0; v < vectors; ++v) {
                    const __m512i x = _mm512_loadu_si512(sums + 16 * v);
                    const __mmask16 lt = _mm512_cmplt_epi32_mask(x, limit);
                    below |= uint64_t(lt) << (16 * v);
                    _mm512_storeu_si512(sums + 16 * v, _mm512_mask_sub_epi32(x, static_cast<__mmask16>(~lt), x, one));
                }
                const int32_t before = int32_t(_mm_popcnt_u64(below));
                rest -= before > 0 ? sums[before - 1] : 0;
                node = node * Width + static_cast<size_t>(before);
                vectors = 4;
            }
            node = node * Width + static_cast<size_t>(SearchWords512(wordSums + node * Width, rest));
            --left;
            ++sample[speciesOf[TakeBitPdep(bits, node, rest)]];
        }
    }
    RandSeed = seed;
    total_ = left;
}

#undef DIVERSITY_AVX512

namespace {

bool HasBitInstructions() { return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"); }
bool HasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

// Vendor and family from CPUID leaf 0 and leaf 1.
bool ThisPdepSlow()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return false;
    char vendor[13] = {};
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const int base = static_cast<int>(a >> 8 & 0xF);
    const int family = base == 0xF ? base + static_cast<int>(a >> 20 & 0xFF) : base;
    return TIndividualBits::PdepSlow(vendor, family);
}

} // namespace

bool TIndividualBits::Runs(TDraws Way)
{
    switch (Way) {
    case TDraws::Plain: return true;
    case TDraws::Avx2NoPdep:
    case TDraws::Avx2: return HasBitInstructions() && __builtin_cpu_supports("avx2");
    case TDraws::Avx512: return HasBitInstructions() && HasAvx512();
    }
    return false;
}

TIndividualBits::TDraws TIndividualBits::Fastest(int64_t Individuals)
{
    // CPUID traps to the host in a virtual machine: asked once.
    static const bool bits = HasBitInstructions(), avx2 = __builtin_cpu_supports("avx2"), avx512 = HasAvx512(),
                      pdepSlow = ThisPdepSlow();
    return Choose(bits, avx2, avx512, pdepSlow, Individuals);
}
#else
template <bool Pdep>
void TIndividualBits::drawAvx2(int32_t k, std::span<int32_t> Sample)
{
    drawPlain(k, Sample);
}
void TIndividualBits::drawAvx512(int32_t k, std::span<int32_t> Sample) { drawPlain(k, Sample); }
bool TIndividualBits::Runs(TDraws Way) { return Way == TDraws::Plain; }
TIndividualBits::TDraws TIndividualBits::Fastest(int64_t) { return TDraws::Plain; }
#endif

TIndividualBits::TDraws TIndividualBits::Choose(bool BitInstructions, bool Avx2, bool Avx512, bool PdepSlow,
                                                int64_t Individuals)
{
    if (!BitInstructions) return TDraws::Plain;
    if (PdepSlow) return Avx2 ? TDraws::Avx2NoPdep : TDraws::Plain;
    // From one node of words up to 16 (4,097 to 65,536 individuals) the 256-bit way keeps the
    // nodes' counts in registers from draw to draw, where the 512-bit way loads and stores them
    // at every draw: there the 256-bit way is the faster (by a tenth to a third, measured on AMD
    // Zen 5). So it is on pools of 16 words or fewer (by a sixth on 400 individuals), where the
    // draws are few and what each call costs besides them counts.
    constexpr int64_t node = int64_t(Width) * 64;
    const bool avx2Faster = Individuals <= 16 * 64 || (Individuals > node && Individuals <= 16 * node);
    if (Avx512 && !(Avx2 && avx2Faster)) return TDraws::Avx512;
    return Avx2 ? TDraws::Avx2 : TDraws::Plain;
}

bool TIndividualBits::PdepSlow(const char *Vendor, int Family)
{
    // AMD's pdep takes one cycle from Zen 3 (family 19h) on; every family before it with BMI2
    // (Excavator 15h, Zen and Zen 2 17h, and Hygon's Dhyana 18h built on Zen) runs it in microcode.
    const std::string_view v(Vendor);
    return (v == "AuthenticAMD" && Family < 0x19) || v == "HygonGenuine";
}

std::optional<TIndividualBits::TDraws> TIndividualBits::Draws;

void TIndividualBits::DrawSample(int32_t k, std::span<int32_t> Sample)
{
    k = std::min(k, total_);
    // The byte counts follow the bits only through the ways that use them.
    if (pdepWay()) {
        upToCurrent_ = false;
    } else if (!upToCurrent_) {
        upTo_.resize(bits_.size());
        for (size_t w = 0; w < bits_.size(); ++w) upTo_[w] = ByteCountsUpTo(bits_[w]);
        upToCurrent_ = true;
    }
    if (plainWay()) {
        if (!treeCurrent_) countTree(bits_, narrow_, wide_);
        treeCurrent_ = true;
        nodesCurrent_ = false;
        drawPlain(k, Sample);
        return;
    }
    if (!nodesCurrent_) countNodes(bits_, sums_, wordSums_);
    nodesCurrent_ = true;
    treeCurrent_ = false;
    switch (way()) {
    case TDraws::Avx512: drawAvx512(k, Sample); break;
    case TDraws::Avx2: drawAvx2<true>(k, Sample); break;
    case TDraws::Avx2NoPdep: drawAvx2<false>(k, Sample); break;
    default: drawPlain(k, Sample); break;
    }
}

// ---- Curve statistics ------------------------------------------------------------------------

TCurveStatistics CurveStatistics(std::span<const double> Column)
{
    TCurveStatistics s;
    const int32_t n = static_cast<int32_t>(Column.size());
    if (n < 1) return s;
    MeanVariance(n, Column, s.Mean, s.Variance);
    // Diversity values repeat a lot (richness takes few values, a level of N only one), which
    // the first-element pivot of the shared quicksort turns quadratic; any sort gives the same
    // order statistics.
    std::vector<double> sorted(Column.begin(), Column.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t mid = static_cast<size_t>(n / 2);
    s.Median = n % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    const int32_t h = n - 1;
    s.Low = sorted[static_cast<size_t>(Trunc(0.025 * h))];
    s.High = sorted[static_cast<size_t>(std::min<int64_t>(Round(0.975 * h), h))];
    return s;
}

// ---- Indices ---------------------------------------------------------------------------------

void TSpeciesDiversitySims::fail(const QString &Message)
{
    if (Context.ShowMessage) Context.ShowMessage(Message);
    if (Context.InterruptFlag) *Context.InterruptFlag = true;
}

void TSpeciesDiversitySims::getNonZeroRows(std::span<const int32_t> V)
{
    NonZeroRows = static_cast<int32_t>(std::count_if(V.begin(), V.end(), [](int32_t x) { return x != 0; }));
    indexResult = NonZeroRows;
}

void TSpeciesDiversitySims::getIndividualsCount(std::span<const int32_t> V, int32_t &Total) const
{
    int64_t sum = 0;
    for (int32_t x : V) sum += x;
    Total = static_cast<int32_t>(sum);
}

bool TSpeciesDiversitySims::DetermineIndex(std::span<const int32_t> V, int32_t b)
{
    if (b < 1) {
        if (Context.ShowMessage) Context.ShowMessage(MsgAbundanceLevelBelowOne);
        return false;
    }
    switch (Index) {
    case diRichness: getNonZeroRows(V); break;
    case diHurlbertsPIE: HurlbertsPIE(V, b); break;
    case diDominance: Dominance(V, b); break;
    default: ShannonIndex(V, b); break;
    }
    return true;
}

void TSpeciesDiversitySims::HurlbertsPIE(std::span<const int32_t> V, int32_t b)
{
    const double n = b;
    double sum = 0;
    for (int32_t x : V) {
        const double p = x / n;
        sum += p * p;
    }
    // One individual has no second one to meet: the factor stays finite and the index is 0.
    const double factor = b == 1 ? 2.0 / 1.0 : n / (n - 1);
    indexResult = factor * (1 - sum);
}

void TSpeciesDiversitySims::Dominance(std::span<const int32_t> V, int32_t b)
{
    int32_t most = 0;
    for (int32_t x : V) most = std::max(most, x);
    indexResult = most / static_cast<double>(b);
}

void TSpeciesDiversitySims::ShannonIndex(std::span<const int32_t> V, int32_t b)
{
    const double n = b;
    double sum = 0;
    for (int32_t x : V)
        if (x != 0) {
            const double p = x / n;
            sum += p * std::log(p);
        }
    indexResult = -sum;
}

// ---- Levels ----------------------------------------------------------------------------------

void TSpeciesDiversitySims::defaultLevels(int32_t L, double d, int32_t Bound, std::vector<int32_t> &Levels)
{
    Levels.assign(1, 1);
    int64_t b = 1;
    for (int32_t s = 1; s < L; ++s) {
        b = s % 2 == 1 ? Round(static_cast<double>(b) + d) : Trunc(static_cast<double>(b) + d);
        // The levels only grow: once one reaches the bound, none after it is written.
        if (b >= Bound) break;
        Levels.push_back(static_cast<int32_t>(b));
    }
    NumLevels = static_cast<int32_t>(Levels.size());
}

void TSpeciesDiversitySims::setDefaultAbundanceLevels(int32_t N, std::vector<int32_t> &Levels)
{
    const int32_t L = NumLevels;
    if (L < 1) {
        Levels.clear();
        NumLevels = 0;
        return;
    }
    defaultLevels(L, static_cast<double>(N) / L, N, Levels);
}

void TSpeciesDiversitySims::SetDefaultSampleLevels(int32_t L, std::vector<int32_t> &Levels)
{
    if (L <= 0) {
        if (Context.InterruptFlag) *Context.InterruptFlag = true;
        Levels.clear();
        NumLevels = 0;
        return;
    }
    defaultLevels(L, static_cast<double>(ColCount) / L, individualsCount, Levels);
}

void TSpeciesDiversitySims::getAbundanceLevels(const TStrings &Lines, std::vector<int32_t> &Levels)
{
    Levels.resize(static_cast<size_t>(Lines.Count()));
    for (int j = 0; j < Lines.Count(); ++j) Levels[static_cast<size_t>(j)] = std::max(DiversityInt(Lines.Get(j)), 1);
}

// ---- Draws -----------------------------------------------------------------------------------

void TSpeciesDiversitySims::Accumulation_DoRandomDraw(int32_t k, TIndividualPool &Pool, std::span<int32_t> Sample)
{
    k = std::min(k, Pool.Total());
    for (int32_t i = 0; i < k; ++i) {
        ++Sample[static_cast<size_t>(Pool.Draw(1 + Random(Pool.Total())))];
    }
    individualsCount = Pool.Total();
}

void TSpeciesDiversitySims::UsePool(std::span<const int32_t> Pool)
{
    // A pool of a few million individuals or fewer: a bit each, filled again by a copy.
    poolInBits_ = bits_.Take(Pool);
    if (poolInBits_)
        pool_.clear();
    else
        pool_.assign(Pool.begin(), Pool.end());
}

void TSpeciesDiversitySims::DrawFromPool(int32_t k, std::span<int32_t> Sample)
{
    if (poolInBits_) {
        bits_.Refill();
        bits_.DrawSample(k, Sample);
        return;
    }
    scratch_.Assign(pool_);
    k = std::min(k, scratch_.Total());
    for (int32_t i = 0; i < k; ++i) {
        ++Sample[static_cast<size_t>(scratch_.Draw(1 + Random(scratch_.Total())))];
    }
}

void TSpeciesDiversitySims::DoRandomDraw(int32_t k, std::span<const int32_t> Pool, std::span<int32_t> Sample)
{
    UsePool(Pool);
    DrawFromPool(k, Sample);
}

void TSpeciesDiversitySims::AddColumnToList(int32_t s, const Matrix &M, std::span<int32_t> Sample)
{
    const int32_t *column = M[s];
    const size_t n = std::min(Sample.size(), static_cast<size_t>(M.Rows()));
    for (size_t i = 0; i < n; ++i) Sample[i] += column[i];
}

void TSpeciesDiversitySims::DoSampleDrawAccumulation(int32_t k, const Matrix &M, std::span<int32_t> Sample)
{
    const int32_t samples = M.Cols();
    if (samples < 1) return;
    for (int32_t i = 0; i < k; ++i) AddColumnToList(Random(samples), M, Sample);
}

void TSpeciesDiversitySims::DoSampleDrawIndependent(int32_t k, const Matrix &M, std::span<int32_t> Sample)
{
    const int32_t samples = M.Cols();
    if (k > samples) {
        fail(MsgUnableToIndependentSample);
        return;
    }
    used_.assign(static_cast<size_t>(samples), 0);
    // The generator runs through every state, so a free sample always comes.
    for (int32_t i = 0; i < k; ++i) {
        int32_t s;
        do s = Random(samples);
        while (used_[static_cast<size_t>(s)]);
        used_[static_cast<size_t>(s)] = 1;
    }
    for (int32_t s = 0; s < samples; ++s)
        if (used_[static_cast<size_t>(s)]) AddColumnToList(s, M, Sample);
}
