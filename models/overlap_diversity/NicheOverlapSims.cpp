// The niche overlap engine.
#include "models/overlap_diversity/NicheOverlapSims.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/WeightsTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#if defined(__linux__)
#include <sched.h>
#endif
#include <system_error>
#include <thread>
#include <type_traits>

namespace {

QString GeneralText(double Value) { return FloatToStrF(Value, ffGeneral, 7, 5); }

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

namespace {

// The value of the general text, the slow and sure way.
[[gnu::noinline]] double ViaText(double Value) { return StrToFloat(GeneralText(Value)); }

// A (> 0) scaled so that its 7 kept digits are the integer part: S = A * 10^k in [1e6, 1e7).
// False for infinities, NaN, subnormals and magnitudes beyond the table.
inline bool ScaleToSevenDigits(double A, int &k, double &S)
{
    const int binary = static_cast<int>((std::bit_cast<uint64_t>(A) >> 52) & 0x7ff) - 1023;
    if (binary == 1024 || binary == -1023) return false;
    // The binary exponent times log10(2), floored, is the decimal exponent or one below it.
    k = 6 - ((binary * 78913) >> 18);
    if (k < 1 || k > 22) return false;
    S = A * kPow10[k];
    if (S >= 1e7) S = A * kPow10[--k];
    return S >= 1e6 && S < 1e7;
}

// The nearest integer, without a branch: adding 1.5 * 2^52 leaves no bits for a fraction.
inline double NearestInteger(double S) { return (S + 6755399441055744.0) - 6755399441055744.0; }

inline double Round7(double Value)
{
    if (Value == 0) return 0;
    int k = 0;
    double s = 0;
    if (!ScaleToSevenDigits(std::fabs(Value), k, s)) return ViaText(Value);
    const double nearest = NearestInteger(s);
    // The product carries an error of about 1e-9; a fraction that close to a half is decided by
    // the text's own rounding.
    if (std::fabs(std::fabs(s - nearest) - 0.5) < 1e-6) return ViaText(Value);
    // An integer below 1e7 over an exact power of ten: one correctly rounded division, the same
    // double as the decimal text read back.
    const double r = nearest / kPow10[k];
    return Value < 0 ? -r : r;
}

} // namespace

double RoundToGeneral7(double Value) { return Round7(Value); }

QString RoundedGeneralText(double Rounded)
{
    if (Rounded == 0) return QStringLiteral("0");
    // The seven digits as an integer, found as Round7 finds them; a value that is no such
    // rounding, or that the text writes with an exponent, takes the general way.
    const double a = std::fabs(Rounded);
    int k = 0;
    double s = 0;
    if (!ScaleToSevenDigits(a, k, s)) return GeneralText(Rounded);
    const double n = NearestInteger(s);
    // a = 0.d1..d7 x 10^e; the text has no exponent for e in -3..7.
    const int e = 7 - k;
    if (n >= 1e7 || n / kPow10[k] != a || e < -3) return GeneralText(Rounded);
    char digits[7];
    uint32_t v = static_cast<uint32_t>(n);
    for (int i = 6; i >= 0; --i, v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    int len = 7;
    while (digits[len - 1] == '0') --len;
    char16_t text[16];
    int t = 0;
    if (Rounded < 0) text[t++] = u'-';
    const char16_t separator = ActiveFormatSettings().DecimalSeparator.unicode();
    if (e <= 0) {
        text[t++] = u'0';
        text[t++] = separator;
        for (int i = 0; i < -e; ++i) text[t++] = u'0';
        for (int i = 0; i < len; ++i) text[t++] = static_cast<char16_t>(digits[i]);
    } else {
        for (int i = 0; i < e; ++i) text[t++] = i < len ? static_cast<char16_t>(digits[i]) : u'0';
        if (len > e) text[t++] = separator;
        for (int i = e; i < len; ++i) text[t++] = static_cast<char16_t>(digits[i]);
    }
    return QString(reinterpret_cast<const QChar *>(text), t);
}

uint32_t PermutationKey(uint32_t State)
{
    // The draw is State / 2^32; its fixed text keeps 5 decimals, rounded half up. The draw has at
    // most 32 binary decimals, so the text's rounding of its decimal digits is the exact one.
    return static_cast<uint32_t>((static_cast<uint64_t>(State) * 100000u + 0x80000000u) >> 32);
}

void MeanVarianceValues(std::span<const double> Values, double &Mean, double &Variance)
{
    // Summed about the first value: equal values give exactly their value and variance 0, where
    // a plain sum / n can miss by a bit and turn the spread of identical simulations into a
    // standardized effect of about 1.
    const double first = Values.empty() ? 0 : Values[0];
    double sum = 0;
    for (double v : Values) sum += v - first;
    Mean = Values.empty() ? 0 : first + sum / static_cast<double>(Values.size());
    double ss = 0;
    for (double v : Values) ss += (v - Mean) * (v - Mean);
    Variance = ss == 0 || Values.size() < 2 ? 0 : ss / static_cast<double>(Values.size() - 1);
}

QString TNicheOverlapSims::SetUpMatrices(const TStringGrid &Grid)
{
    const int32_t C = Grid.ColCount(), R = Grid.RowCount();
    states_ = std::max(C - 1, 0);
    species_ = std::max(R - 1, 0);
    for (Real_Matrix *m : {&ObservedMatrix, &StandardizedMatrix, &SimulatedMatrix, &DataDefinedMatrix}) {
        m->SetLength(C, R);
        m->Fill(0);
    }
    excluded_.SetLength(C, R);
    excluded_.Fill(0);
    TDataCellReader cells{&Grid};
    for (int32_t r = 1; r < R; ++r)
        for (int32_t c = 1; c < C; ++c) {
            excluded_[c][r] = Grid.Cells(c, r) == QLatin1String("x");
            ObservedMatrix[c][r] = excluded_[c][r] ? 0 : cells.Real(c, r);
        }
    return cells.Refusal;
}

void TNicheOverlapSims::Calculate_Row_Pairs()
{
    const int64_t R = species_ + 1;
    Row_Pairs = static_cast<int32_t>((R - 1) * (R - 2) / 2);
    NumPairs = Row_Pairs;
}

QString TNicheOverlapSims::ZeroRows_Test(const TStringGrid &Grid, int32_t &NonZeroRows, int32_t &RowError)
{
    RealMarginalTotals(ObservedMatrix, states_, species_);
    CheckNonZeroRows(ObservedMatrix, species_, NonZeroRows, RowError);
    if (NonZeroRows >= 0) return QString();
    // Its proportions, and so every overlap with it, would divide by a total of 0.
    const QString title = RowError < Grid.RowCount() ? Grid.Cells(0, RowError) : QString();
    const QString species = Trim(title).isEmpty() ? QStringLiteral("The species of row %1").arg(RowError)
                                                  : QStringLiteral("Species \"%1\"").arg(title);
    return species + QStringLiteral(" uses no resource state (its row total is not above 0). Aborting simulation.");
}

void TNicheOverlapSims::standardize(const Real_Matrix &Source)
{
    // Column after column, so that the species' totals add up side by side, each over its states
    // in order.
    const size_t n = static_cast<size_t>(species_);
    rowTotals_.assign(n, 0.0);
    double *totals = rowTotals_.data();
    for (int32_t c = 1; c <= states_; ++c) {
        const double *v = Source[c] + 1;
        for (size_t r = 0; r < n; ++r) totals[r] += v[r];
    }
    for (int32_t c = 1; c <= states_; ++c) {
        const double *v = Source[c] + 1;
        double *p = StandardizedMatrix[c] + 1;
        for (size_t r = 0; r < n; ++r) p[r] = totals[r] > 0 ? v[r] / totals[r] : 0.0;
    }
}

QString TNicheOverlapSims::InfiniteUse_Test(const TStringGrid &Grid) const
{
    // Its row's proportions would be NaN, and so would every overlap with the species.
    for (int32_t r = 1; r <= species_; ++r)
        for (int32_t c = 1; c <= states_; ++c)
            if (!std::isfinite(ObservedMatrix[c][r]))
                return QStringLiteral("Species \"%1\", resource state \"%2\": the use divided by the state's weight is "
                                      "too large to compute. Aborting simulation.")
                    .arg(r < Grid.RowCount() ? Grid.Cells(0, r) : QString(),
                         c < Grid.ColCount() ? Grid.Cells(c, 0) : QString());
    return QString();
}

void TNicheOverlapSims::UserDefined(std::span<const double> Weights)
{
    for (int32_t c = 1; c <= states_; ++c) {
        const double w = static_cast<size_t>(c - 1) < Weights.size() ? Weights[static_cast<size_t>(c - 1)] : 0.0;
        double *column = ObservedMatrix[c];
        for (int32_t r = 1; r <= species_; ++r) column[r] = w > 0 ? column[r] / w : 0.0;
    }
}

namespace {

using TVector2 = double __attribute__((vector_size(16)));
using TVector4 = double __attribute__((vector_size(32)));
using TBits2 = long long __attribute__((vector_size(16)));
using TBits4 = long long __attribute__((vector_size(32)));

// Index of pair (s, t), s < t < n, counted from 0 in pair order.
inline size_t PairIndex(size_t s, size_t t, size_t n) { return s * (2 * n - s - 1) / 2 + (t - s - 1); }

// Species of a tile; a thread's share of the pairs starts at a multiple of it.
constexpr size_t kTileRows = 4;

// The pairs to compute: the standardized rows in groups (see PairTiles), each species' sum of
// squares, and where the values go (rounded to 7 digits or not).
struct TPairJob
{
    bool Pianka, Round;
    const double *Panels;
    size_t States, Species;
    const double *SumSquares;
    double *Out;
    size_t OutSize;
};

// All pairs, a tile of Rows species against Vectors vectors of later species at a time: the
// tile's sums stay in registers while the states go by in order, so each pair's sum is added up
// exactly as a plain loop over its two rows adds it. Panels holds the species in groups of
// Width = Vectors lanes of V, state after state (zeros past the last species).
template <class V, int Rows, int Vectors, bool Pianka>
[[gnu::always_inline]] inline void PairTiles(const TPairJob &Job, size_t First, size_t Last)
{
    const double *Panels = Job.Panels, *SumSquares = Job.SumSquares;
    const size_t States = Job.States, n = Job.Species, OutSize = Job.OutSize;
    double *Out = Job.Out;
    using TBits = std::conditional_t<sizeof(V) == 16, TBits2, TBits4>;
    constexpr size_t L = sizeof(V) / sizeof(double), W = L * Vectors;
    const size_t panel = States * W;
    TBits noSign;
    for (size_t l = 0; l < L; ++l) noSign[l] = 0x7fffffffffffffffLL;
    for (size_t i0 = First; i0 < Last && i0 + 1 < n; i0 += Rows) {
        // Rows past the last species repeat it; their sums are dropped.
        const double *a[Rows];
        for (int r = 0; r < Rows; ++r) {
            const size_t s = std::min(i0 + static_cast<size_t>(r), n - 1);
            a[r] = Panels + s / W * panel + s % W;
        }
        for (size_t q = (i0 + 1) / W; q * W < n; ++q) {
            const double *b = Panels + q * panel;
            V acc[Rows][Vectors] = {};
            for (size_t c = 0; c < States; ++c, b += W) {
                V bv[Vectors];
#pragma GCC unroll 4
                for (int v = 0; v < Vectors; ++v) std::memcpy(&bv[v], b + v * L, sizeof(V));
#pragma GCC unroll 4
                for (int r = 0; r < Rows; ++r) {
                    V av;
#pragma GCC unroll 4
                    for (size_t l = 0; l < L; ++l) av[l] = a[r][c * W];
#pragma GCC unroll 4
                    for (int v = 0; v < Vectors; ++v) {
                        if constexpr (Pianka) acc[r][v] += av * bv[v];
                        else acc[r][v] += reinterpret_cast<V>(reinterpret_cast<TBits>(av - bv[v]) & noSign);
                    }
                }
            }
            for (int r = 0; r < Rows; ++r) {
                const size_t s = i0 + static_cast<size_t>(r);
                if (s + 1 >= n) break;
                double sums[W];
                std::memcpy(sums, acc[r], sizeof sums);
                const size_t first = std::max(q * W, s + 1), last = std::min(q * W + W, n);
                size_t k = PairIndex(s, first, n);
                for (size_t t = first; t < last && k < OutSize; ++t, ++k) {
                    const double sum = sums[t - q * W];
                    if constexpr (Pianka) {
                        const double root = std::sqrt(SumSquares[s] * SumSquares[t]);
                        Out[k] = root == 0 ? 0.0 : sum / root;
                    } else {
                        Out[k] = 1 - 0.5 * sum;
                    }
                }
            }
        }
    }
}

template <class V, int Rows, int Vectors>
[[gnu::always_inline]] inline void AllPairs(const TPairJob &Job, size_t First, size_t Last)
{
    if (Job.Pianka) PairTiles<V, Rows, Vectors, true>(Job, First, Last);
    else PairTiles<V, Rows, Vectors, false>(Job, First, Last);
}

// Two-lane vectors: 4 x 4 pairs per tile in the 16 registers every x86-64 processor has.
constexpr size_t kBaseWidth = 4;
void AllPairsBase(const TPairJob &Job, size_t First, size_t Last) { AllPairs<TVector2, kTileRows, 2>(Job, First, Last); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Four lanes: 4 x 12 pairs per tile. No fused multiply-add, which would round each pair's sum
// differently from one processor to the next.
constexpr size_t kWideWidth = 12;
__attribute__((target("avx2"))) void AllPairsWide(const TPairJob &Job, size_t First, size_t Last)
{
    AllPairs<TVector4, kTileRows, 3>(Job, First, Last);
}
bool WideVectors() { return __builtin_cpu_supports("avx2"); }
#else
constexpr size_t kWideWidth = kBaseWidth;
void AllPairsWide(const TPairJob &Job, size_t First, size_t Last) { AllPairsBase(Job, First, Last); }
bool WideVectors() { return false; }
#endif

const bool kWideVectors = WideVectors();

// The pairs of species First .. Last - 1 with every later species, then, when the job asks, their
// rounding, which so is shared out too (in a loop of its own, so that the tiles keep their
// registers).
void PairShare(bool Wide, const TPairJob &Job, size_t First, size_t Last)
{
    (Wide ? AllPairsWide : AllPairsBase)(Job, First, Last);
    if (!Job.Round) return;
    const size_t n = Job.Species, end = std::min(Last, n);
    const size_t from = First < n ? PairIndex(First, First + 1, n) : Job.OutSize;
    const size_t to = end < n ? PairIndex(end, end + 1, n) : n * (n - 1) / 2;
    for (size_t k = from; k < std::min(to, Job.OutSize); ++k) Job.Out[k] = Round7(Job.Out[k]);
}

// Pairs times states below which one thread does all: about a tenth of a millisecond of work.
constexpr size_t kThreadedWork = size_t{1} << 20;

// Processors this process may run on (fewer than the machine has under taskset or a container's
// limit): more threads than these would only wait for one another.
size_t ProcessorsAtHand()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

} // namespace

bool TNicheOverlapSims::BaseKernelOnly = false;
int32_t TNicheOverlapSims::PairThreads = 0;

void TNicheOverlapSims::RawPairValues(int32_t Index, std::span<double> Pairs) { pairValues(Index, Pairs, false); }

void TNicheOverlapSims::pairValues(int32_t Index, std::span<double> Out, bool Round)
{
    const size_t n = static_cast<size_t>(species_), states = static_cast<size_t>(states_);
    const bool pianka = Index == niPianka;
    // Each species' sum of squares over the states in order.
    sumSquares_.assign(n, 0.0);
    if (pianka)
        for (int32_t c = 1; c <= states_; ++c) {
            const double *p = StandardizedMatrix[c] + 1;
            for (size_t r = 0; r < n; ++r) sumSquares_[r] += p[r] * p[r];
        }
    const bool wide = kWideVectors && !BaseKernelOnly;
    const size_t w = wide ? kWideWidth : kBaseWidth;
    const size_t groups = (n + w - 1) / w;
    rows_.assign(groups * w * states, 0.0);
    for (size_t g = 0; g < groups; ++g) {
        const size_t first = g * w, m = std::min(w, n - first);
        double *group = rows_.data() + first * states;
        for (size_t c = 0; c < states; ++c)
            std::memcpy(group + c * w, StandardizedMatrix[static_cast<int32_t>(c + 1)] + 1 + first, m * sizeof(double));
    }
    const TPairJob job{pianka, Round, rows_.data(), states, n, sumSquares_.data(), Out.data(), Out.size()};

    // Large matrices share the species out among threads, each a run of tiles with about as many
    // pairs as the others; every pair is worked out as alone, so the count changes no value.
    const size_t pairs = n * (n - 1) / 2;
    static const size_t processors = std::clamp<size_t>(ProcessorsAtHand(), 1, 4);
    size_t threads = PairThreads > 0 ? static_cast<size_t>(PairThreads) : processors;
    if (pairs * states < kThreadedWork) threads = 1;
    std::vector<size_t> bounds{0};
    for (size_t t = 1, s = 0; t < threads; ++t) {
        while (s < n && s * (2 * n - s - 1) / 2 < pairs * t / threads) s += kTileRows;
        bounds.push_back(std::min(s, n));
    }
    bounds.push_back(n);
    // A share that fails (a value whose text does not read back, such as NaN's) fails the call as
    // it would without threads, once every thread has ended.
    std::vector<std::exception_ptr> failures(bounds.size() - 1);
    const auto share = [&](size_t t) {
        try {
            PairShare(wide, job, bounds[t], bounds[t + 1]);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (size_t t = 1; t + 1 < bounds.size(); ++t) {
        try {
            workers.emplace_back(share, t);
        } catch (const std::system_error &) {
            // No thread to be had: this one does the share.
            share(t);
        }
    }
    share(0);
    for (std::thread &w : workers) w.join();
    for (const std::exception_ptr &failure : failures)
        if (failure) std::rethrow_exception(failure);
}

void TNicheOverlapSims::PairValues(int32_t Index, std::span<double> Pairs) { pairValues(Index, Pairs, true); }

void TNicheOverlapSims::PairStatistics(int32_t Index, std::span<double> Pairs, double &Mean, double &Variance)
{
    pairValues(Index, Pairs, true);
    MeanVarianceValues(Pairs, Mean, Variance);
}

void TNicheOverlapSims::PiankaIndexArray(TStrings &List)
{
    std::vector<double> v(static_cast<size_t>(std::max(Row_Pairs, 0)));
    PairValues(niPianka, v);
    for (double x : v) List.Add(RoundedGeneralText(x));
}

void TNicheOverlapSims::CzekanowskiIndexArray(TStrings &List)
{
    std::vector<double> v(static_cast<size_t>(std::max(Row_Pairs, 0)));
    PairValues(niCzekanowski, v);
    for (double x : v) List.Add(RoundedGeneralText(x));
}

int32_t TNicheOverlapSims::AlgorithmOf(int32_t NicheBreadth, int32_t ZeroStates)
{
    return (NicheBreadth == nbRelaxed ? 1 : 3) + (ZeroStates == zsRetained ? 1 : 0);
}

// Wider vectors halve the compares where the processor has them; the choice is made once, at
// load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NICHE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NICHE_VECTOR_CLONES
#endif

namespace {

constexpr size_t kRankBlock = 32;
using TKeyLanes = int32_t __attribute__((vector_size(32)));
constexpr size_t kKeyVectors = kRankBlock / 8;

// Ranks[j] += the number of the m Keys below Block[j], for the kRankBlock entries of Block: the
// counts stay in registers while the keys go by, compared a block at a time. Keys are below 2^31.
NICHE_VECTOR_CLONES void CountSmallerKeys(const uint32_t *__restrict Block, const uint32_t *__restrict Keys,
                                          uint32_t *__restrict Ranks, size_t m)
{
    TKeyLanes block[kKeyVectors], counts[kKeyVectors] = {};
    std::memcpy(block, Block, sizeof block);
    for (size_t q = 0; q < m; ++q) {
        TKeyLanes k;
        for (size_t l = 0; l < 8; ++l) k[l] = static_cast<int32_t>(Keys[q]);
        // A true comparison is -1 in its lane.
#pragma GCC unroll 4
        for (size_t j = 0; j < kKeyVectors; ++j) counts[j] -= block[j] > k;
    }
    TKeyLanes ranks[kKeyVectors];
    std::memcpy(ranks, Ranks, sizeof ranks);
    for (size_t j = 0; j < kKeyVectors; ++j) ranks[j] += counts[j];
    std::memcpy(Ranks, ranks, sizeof ranks);
}

} // namespace

void TNicheOverlapSims::permuteRow(int32_t r)
{
    const size_t m = cols_.size();
    // The key above, the list position below: tied keys rank in list order, so every value
    // lands in exactly one column.
    if (m <= kRankByCount) {
        // A row of a few dozen entries: each entry's rank is the number of smaller keys, counted
        // without a branch, which costs less than sorting them.
        const size_t padded = (m + kRankBlock - 1) / kRankBlock * kRankBlock;
        shortKeys_.assign(padded, 0);
        ranks_.assign(padded, 0);
        for (size_t p = 0; p < m; ++p) {
            Random();
            shortKeys_[p] = (PermutationKey(RandSeed) << kPositionBits) | static_cast<uint32_t>(p);
        }
        for (size_t b = 0; b < padded; b += kRankBlock)
            CountSmallerKeys(shortKeys_.data() + b, shortKeys_.data(), ranks_.data() + b, m);
        for (size_t p = 0; p < m; ++p) SimulatedMatrix[cols_[ranks_[p]]][r] = values_[p];
        return;
    }
    // A longer row: the list positions sorted by key in two stable counting passes (the key's low
    // 9 bits, then the rest), which keep tied keys in list order.
    keys_.resize(m);
    order_.resize(m);
    byLowBits_.resize(m);
    for (size_t p = 0; p < m; ++p) {
        Random();
        keys_[p] = PermutationKey(RandSeed);
    }
    constexpr uint32_t kLowBits = 9, kLow = 1u << kLowBits, kHigh = (100000u >> kLowBits) + 1;
    uint32_t low[kLow + 1] = {}, high[kHigh + 1] = {};
    for (size_t p = 0; p < m; ++p) {
        ++low[(keys_[p] & (kLow - 1)) + 1];
        ++high[(keys_[p] >> kLowBits) + 1];
    }
    for (uint32_t b = 1; b < kLow; ++b) low[b] += low[b - 1];
    for (uint32_t b = 1; b < kHigh; ++b) high[b] += high[b - 1];
    for (size_t p = 0; p < m; ++p) byLowBits_[low[keys_[p] & (kLow - 1)]++] = static_cast<uint32_t>(p);
    for (size_t i = 0; i < m; ++i) {
        const uint32_t p = byLowBits_[i];
        order_[high[keys_[p] >> kLowBits]++] = p;
    }
    for (size_t q = 0; q < m; ++q) SimulatedMatrix[cols_[q]][r] = values_[order_[q]];
}

void TNicheOverlapSims::RandomizeMatrix(int32_t NicheBreadth, int32_t ZeroStates)
{
    Algorithm = AlgorithmOf(NicheBreadth, ZeroStates);
    if (Algorithm == 4) SimulatedMatrix.Fill(0);
    for (int32_t r = 1; r <= species_; ++r) {
        switch (Algorithm) {
        case 1:
            for (int32_t c = 1; c <= states_; ++c) SimulatedMatrix[c][r] = excluded_[c][r] ? 0.0 : Random();
            break;
        case 2:
            for (int32_t c = 1; c <= states_; ++c)
                SimulatedMatrix[c][r] = ObservedMatrix[c][r] != 0 && !excluded_[c][r] ? Random() : 0.0;
            break;
        default:
            cols_.clear();
            values_.clear();
            for (int32_t c = 1; c <= states_; ++c) {
                const bool eligible = Algorithm == 3 ? !excluded_[c][r] : ObservedMatrix[c][r] != 0;
                if (eligible) {
                    cols_.push_back(c);
                    values_.push_back(ObservedMatrix[c][r]);
                } else if (Algorithm == 3) {
                    SimulatedMatrix[c][r] = 0;
                }
            }
            permuteRow(r);
            break;
        }
    }
}
