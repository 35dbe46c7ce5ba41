// Niche overlap on 40 species x 30 resource states, 10,000 randomized matrices per algorithm:
// the engine's loop beside a straightforward loop that builds and re-reads texts the way the
// analysis was first written (keys and values of the permutations as text lists, "x" looked up
// in the grid for every cell, pair values appended as texts and re-read for their mean and
// variance, simulated statistics kept as texts). After timing, the text version's statistics must
// give the same summary as the whole run. A third measure is the whole run with its window. The
// plain limit of algorithms 3 and 4 is the same run written plainly here, sharing none of the
// engine's routines (the same draws, keys sorted, pair indices as dot products of standardized
// rows, the summary statistics), and must give the engine's simulated statistics to the last bit;
// the engine's loop and the whole run over the plain limit are printed at the end.
//
// Large matrices beside R: counts matrices of 500 x 100 and 2,000 x 300 (species x resource
// states), Pianka's index under algorithm 3 (Retained niche breadth, Reshuffled zero states). The
// engine's time per simulated matrix (randomization, standardization, every pair's index to 7
// digits, their mean and variance) is set against
// - R's time, when Rscript is on the PATH, for the index alone over the same simulated matrices
//   (written to a file by the engine, read by R before timing), in the vectorized form an R user
//   writes:
//       P <- M / rowSums(M); S <- rowSums(P^2)
//       O <- tcrossprod(P) / sqrt(outer(S, S)); o <- O[upper.tri(O)]; c(mean(o), var(o))
//   R's time is the elapsed time over the matrices, after one untimed matrix; the engine's is
//   the elapsed time too, as it may share the pairs among threads. Goals: R / engine >= 4 at
//   500 x 100, >= 3 at 2,000 x 300 (on two cores: run under taskset -c 0,1);
// - a plain blocked kernel written here (tiles of 4 x 8 species pairs in local arrays, the same
//   draws, standardization, rounding and summary, none of the engine's code), which must give the
//   engine's means and variances to the last bit. Goal: engine / plain <= 1.5.
//
// The end of a 2,000 x 300 run (after its last iteration: statistics, memos, the pair table of
// 2 million values, the pair column table of 6 million cells, the simulation and input tables)
// beside the same texts put plainly into plain containers (snprintf, vectors of strings), warm
// (tables and containers holding a previous fill) and cold (a fresh process each, the first
// fill); the plain texts must equal the window's cells.
#include "bench/BenchCold.h"
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/NicheOverlapMain.h"
#include "models/overlap_diversity/NicheOverlapOpts.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSpecies = 40, kStates = 30, kIterations = 10000;

// The plain blocked kernel may use the vectors the engine may use.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NICHE_BENCH_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NICHE_BENCH_CLONES
#endif


// The breadth and zero-state options of algorithms 1 to 4.
void ChooseAlgorithm(int Algorithm)
{
    NicheOverlapOpts->NicheBreadthGroup->SetItemIndex(Algorithm <= 2 ? nbRelaxed : nbRetained);
    NicheOverlapOpts->ZeroStatesGroup->SetItemIndex(Algorithm % 2 == 0 ? zsRetained : zsReshuffled);
}

// Algorithm with Pianka's index, seed 11 and Iterations, as the options dialog leaves them.
void ChooseRun(int Algorithm, int Iterations)
{
    ChooseAlgorithm(Algorithm);
    NicheOverlapOpts->IndexGroup->SetItemIndex(niPianka);
    NicheOverlapOpts->RandomSeedEdit->SetText(QStringLiteral("11"));
    Tarvix->Iterations = Iterations;
}

// The run as the Analyze menu runs it, its window closed as soon as it shows.
void RunAndClose()
{
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (NicheOverlap->Visible()) NicheOverlap->Close();
    });
    closer.start(1);
    NicheOverlap->Run();
    closer.stop();
}

// ---- The straightforward version -------------------------------------------------------------

class TTextVersion
{
public:
    explicit TTextVersion(TNicheOverlapSims &S) : s_(S) {}

    void Randomize(int Algorithm)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        Real_Matrix &sim = s_.SimulatedMatrix;
        const Real_Matrix &obs = s_.ObservedMatrix;
        if (Algorithm == 4)
            for (int c = 1; c <= kStates; ++c)
                for (int r = 1; r <= kSpecies; ++r) sim[c][r] = 0;
        for (int r = 1; r <= kSpecies; ++r) {
            if (Algorithm <= 2) {
                for (int c = 1; c <= kStates; ++c) {
                    const bool x = g->Cells(c, r) == QLatin1String("x");
                    sim[c][r] = !x && (Algorithm == 1 || obs[c][r] != 0) ? Random() : 0.0;
                }
                continue;
            }
            TStringList keys, sorted, values, columns;
            for (int c = 1; c <= kStates; ++c) {
                const bool eligible = Algorithm == 3 ? g->Cells(c, r) != QLatin1String("x") : obs[c][r] != 0;
                if (!eligible) {
                    if (Algorithm == 3) sim[c][r] = 0;
                    continue;
                }
                const QString key = FloatToStrF(Random(), ffFixed, 7, 5);
                keys.Add(key);
                sorted.Add(key);
                values.Add(QString::number(obs[c][r], 'g', 17));
                columns.Add(IntToStr(c));
            }
            sorted.Sort();
            std::vector<bool> used(static_cast<size_t>(sorted.Count()));
            for (int p = 0; p < keys.Count(); ++p) {
                int q = 0;
                while (sorted.Strings(q) != keys.Strings(p) || used[static_cast<size_t>(q)]) ++q;
                used[static_cast<size_t>(q)] = true;
                sim[StrToInt(columns.Strings(q))][r] = StrToFloat(values.Strings(p));
            }
        }
    }

    void PairTexts(TStrings &List, int Index)
    {
        const Real_Matrix &p = s_.StandardizedMatrix;
        for (int i = 1; i < kSpecies; ++i)
            for (int j = i + 1; j <= kSpecies; ++j) {
                double a = 0, b = 0, ab = 0, d = 0;
                for (int c = 1; c <= kStates; ++c) {
                    ab += p[c][i] * p[c][j];
                    a += p[c][i] * p[c][i];
                    b += p[c][j] * p[c][j];
                    d += std::fabs(p[c][i] - p[c][j]);
                }
                const double root = std::sqrt(a * b);
                const double v = Index == niPianka ? (root == 0 ? 0.0 : ab / root) : 1 - 0.5 * d;
                List.Add(FloatToStrF(v, ffGeneral, 7, 5));
            }
    }

    // One simulated matrix: its mean and variance appended as texts.
    void Iteration(int Algorithm, int Index)
    {
        Randomize(Algorithm);
        s_.StandardizeSimMatrix();
        TStringList pairs;
        PairTexts(pairs, Index);
        std::vector<double> values;
        for (int k = 0; k < pairs.Count(); ++k) values.push_back(StrToFloat(pairs.Strings(k)));
        double m = 0, v = 0;
        MeanVarianceValues(values, m, v);
        Means.Add(QString::number(m, 'g', 17));
        Variances.Add(QString::number(v, 'g', 17));
    }

    TStringList Means, Variances;

private:
    TNicheOverlapSims &s_;
};

// The engine's loop over one simulated matrix.
void FastIteration(TNicheOverlapSims &S, int Algorithm, std::vector<double> &Pairs, double &M, double &V)
{
    S.RandomizeMatrix(Algorithm <= 2 ? nbRelaxed : nbRetained, Algorithm % 2 == 0 ? zsRetained : zsReshuffled);
    S.StandardizeSimMatrix();
    S.PairStatistics(niPianka, Pairs, M, V);
}

// The engine set up on the main grid as a run sets it up.
void Prepare(TNicheOverlapSims &S)
{
    S.SetUpMatrices(*Tarvix->MainGrid);
    S.Calculate_Row_Pairs();
    S.StandardizeMatrix();
}

// The whole run of Algorithm with seed 11 as the Analyze menu runs it, and its summary with the
// simulated statistics of the text version in place of its own; false when they differ.
bool SameSummary(int Algorithm, const TTextVersion &Text)
{
    ChooseRun(Algorithm, kIterations);
    RunAndClose();
    const QStringList fast = NicheOverlap->Memo1->Lines()->ToStringList();

    NicheOverlap->SimMeans.clear();
    NicheOverlap->SimVariances.clear();
    for (int i = 0; i < Text.Means.Count(); ++i) {
        NicheOverlap->SimMeans.push_back(StrToFloat(Text.Means.Strings(i)));
        NicheOverlap->SimVariances.push_back(StrToFloat(Text.Variances.Strings(i)));
    }
    NicheOverlap->ShowResults();
    const QStringList slow = NicheOverlap->Memo1->Lines()->ToStringList();
    return fast == slow && !fast.isEmpty();
}

// The main grid of kSpecies x kStates.
void FillSmallGrid()
{
    TProStringGrid *g = Tarvix->MainGrid;
    g->SetRowCount(kSpecies + 1);
    g->SetColCount(kStates + 1);
    RandSeed = 4321;
    for (int r = 1; r <= kSpecies; ++r) {
        g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
        for (int c = 1; c <= kStates; ++c) {
            const int k = Random(10);
            // Some states used, some not, a few forbidden; every species uses state 1.
            g->SetCells(c, r, c == 1 ? QStringLiteral("1") : k < 3 ? QStringLiteral("0")
                                                          : k == 3 ? QStringLiteral("x")
                                                                   : QString::number(Random(50) + 1));
        }
    }
    for (int c = 1; c <= kStates; ++c) g->SetCells(c, 0, QStringLiteral("s%1").arg(c));
}

void SetUp()
{
    StartMainWindow();
    NicheOverlapUserDefined = CreateForm<TNicheOverlapUserDefined>();
    NicheOverlapOpts = CreateForm<TNicheOverlapOpts>();
    NicheOverlap = CreateForm<TNicheOverlap>();
    FillSmallGrid();
}

void BM_NicheEngine(benchmark::State &state)
{
    const int algorithm = static_cast<int>(state.range(0));
    TNicheOverlapSims s;
    Prepare(s);
    std::vector<double> pairs(static_cast<size_t>(s.Row_Pairs));
    double sum = 0;
    for (auto _ : state) {
        RandSeed = 11;
        for (int i = 0; i < kIterations; ++i) {
            double m = 0, v = 0;
            FastIteration(s, algorithm, pairs, m, v);
            sum += m;
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NicheEngine)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// ---- The plain limit: the same draws and the same numbers, written here apart from the engine --

// The grid's data read once: values and the states a species cannot use.
struct TPlainData
{
    std::vector<double> Observed;  // [species][state]
    std::vector<uint8_t> Forbidden;
};

TPlainData ReadPlainData()
{
    TPlainData d;
    TProStringGrid *g = Tarvix->MainGrid;
    for (int r = 1; r <= kSpecies; ++r)
        for (int c = 1; c <= kStates; ++c) {
            const QString t = g->Cells(c, r);
            d.Forbidden.push_back(t == QLatin1String("x"));
            bool ok = false;
            const double v = t.toDouble(&ok);
            d.Observed.push_back(ok ? v : 0.0);
        }
    return d;
}

// v to 7 significant digits, as its general text reads back: scaled by a power of ten into
// [1e6, 1e7), rounded to the nearest integer and scaled back by one division.
double PlainRound7(double v)
{
    static const double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double a = std::fabs(v);
    if (a == 0 || a >= 1e7 || a < 1e-15) return v;
    int k = 6;
    while (a * p10[k] < 1e6) ++k;
    while (k > 0 && a * p10[k] >= 1e7) --k;
    const double r = std::nearbyint(a * p10[k]) / p10[k];
    return v < 0 ? -r : r;
}

// Mean and variance (divisor n - 1), summed about the first value.
void PlainMeanVariance(const std::vector<double> &x, double &Mean, double &Variance)
{
    double sum = 0;
    for (double v : x) sum += v - x[0];
    Mean = x[0] + sum / double(x.size());
    double ss = 0;
    for (double v : x) ss += (v - Mean) * (v - Mean);
    Variance = ss == 0 || x.size() < 2 ? 0 : ss / double(x.size() - 1);
}

struct TPlainRun
{
    std::vector<double> Means, Variances;
    double Summary = 0;  // a sum over the summary statistics, to compare runs
};

// The whole run of algorithm 3 or 4 with Pianka's index from seed 11: each row's eligible values
// permuted by ranked 5-decimal keys (ties in list order), the rows standardized, every pair's
// index to 7 digits, its mean and variance; then each statistic's mean, variance, tail counts
// against the observed one and its sorted list for the histogram.
TPlainRun PlainRun(const TPlainData &d, int Algorithm)
{
    const auto pairStatistics = [](const std::vector<double> &m, std::vector<double> &pairs, double &Mean,
                                   double &Variance) {
        // Standardized rows, each species' sum of squares, then one dot product per pair.
        std::vector<double> p(m.size()), squares(kSpecies, 0.0);
        for (int r = 0; r < kSpecies; ++r) {
            double s = 0;
            for (int c = 0; c < kStates; ++c) s += m[r * kStates + c];
            for (int c = 0; c < kStates; ++c) {
                const double v = s > 0 ? m[r * kStates + c] / s : 0.0;
                p[r * kStates + c] = v;
                squares[r] += v * v;
            }
        }
        pairs.clear();
        for (int i = 0; i < kSpecies; ++i)
            for (int j = i + 1; j < kSpecies; ++j) {
                const double *a = &p[i * kStates], *b = &p[j * kStates];
                double ab = 0;
                for (int c = 0; c < kStates; ++c) ab += a[c] * b[c];
                const double root = std::sqrt(squares[i] * squares[j]);
                pairs.push_back(PlainRound7(root == 0 ? 0.0 : ab / root));
            }
        PlainMeanVariance(pairs, Mean, Variance);
    };
    TPlainRun run;
    std::vector<double> pairs;
    double observedMean = 0, observedVariance = 0;
    pairStatistics(d.Observed, pairs, observedMean, observedVariance);

    RandSeed = 11;
    std::vector<double> sim(d.Observed.size(), 0.0);
    std::vector<uint64_t> keys;
    std::vector<int> columns;
    std::vector<double> values;
    for (int i = 0; i < kIterations; ++i) {
        if (Algorithm == 4) std::fill(sim.begin(), sim.end(), 0.0);
        for (int r = 0; r < kSpecies; ++r) {
            keys.clear();
            columns.clear();
            values.clear();
            for (int c = 0; c < kStates; ++c) {
                const size_t at = size_t(r * kStates + c);
                if (Algorithm == 3 ? !d.Forbidden[at] : d.Observed[at] != 0) {
                    // The draw's fixed 5-decimal text as an integer; ties rank in list order.
                    const uint64_t key = uint64_t(std::floor(Random() * 1e5 + 0.5));
                    keys.push_back(key << 32 | keys.size());
                    columns.push_back(c);
                    values.push_back(d.Observed[at]);
                } else if (Algorithm == 3) {
                    sim[at] = 0;
                }
            }
            std::sort(keys.begin(), keys.end());
            for (size_t q = 0; q < keys.size(); ++q) sim[size_t(r * kStates + columns[q])] = values[keys[q] & 0xffffffffu];
        }
        double m = 0, v = 0;
        pairStatistics(sim, pairs, m, v);
        run.Means.push_back(m);
        run.Variances.push_back(v);
    }
    for (auto [list, observed] : {std::pair{run.Means, observedMean}, std::pair{run.Variances, observedVariance}}) {
        double m = 0, v = 0;
        PlainMeanVariance(list, m, v);
        int less = 0, greater = 0;
        for (double x : list) {
            less += observed < x - 1e-15;
            greater += observed > x + 1e-15;
        }
        std::sort(list.begin(), list.end());
        run.Summary += m + v + less + 2.0 * greater + list[list.size() / 2];
    }
    return run;
}

void BM_NichePlainLimit(benchmark::State &state)
{
    const int algorithm = static_cast<int>(state.range(0));
    const TPlainData d = ReadPlainData();
    TPlainRun run;
    for (auto _ : state) {
        run = PlainRun(d, algorithm);
        benchmark::DoNotOptimize(run.Summary);
    }
    // The same simulated statistics as the engine's, to the last bit.
    TNicheOverlapSims s;
    Prepare(s);
    std::vector<double> pairs(static_cast<size_t>(s.Row_Pairs));
    RandSeed = 11;
    for (int i = 0; i < kIterations; ++i) {
        double m = 0, v = 0;
        FastIteration(s, algorithm, pairs, m, v);
        if (m != run.Means[size_t(i)] || v != run.Variances[size_t(i)]) {
            state.SkipWithError("the plain run differs from the engine");
            return;
        }
    }
}
BENCHMARK(BM_NichePlainLimit)->DenseRange(3, 4)->Unit(benchmark::kMillisecond);

void BM_NicheTextVersion(benchmark::State &state)
{
    const int algorithm = static_cast<int>(state.range(0));
    TNicheOverlapSims s;
    Prepare(s);
    std::unique_ptr<TTextVersion> text;
    for (auto _ : state) {
        RandSeed = 11;
        text = std::make_unique<TTextVersion>(s);
        for (int i = 0; i < kIterations; ++i) text->Iteration(algorithm, niPianka);
        benchmark::DoNotOptimize(text->Means.Count());
    }
    if (!SameSummary(algorithm, *text)) state.SkipWithError("the summaries differ");
}
BENCHMARK(BM_NicheTextVersion)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole run with its progress window and results window, as the Analyze menu runs it.
void BM_NicheRun(benchmark::State &state)
{
    ChooseAlgorithm(static_cast<int>(state.range(0)));
    NicheOverlapOpts->RandomSeedEdit->SetText(QStringLiteral("11"));
    Tarvix->Iterations = kIterations;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (NicheOverlap->Visible()) NicheOverlap->Close();
    });
    closer.start(1);
    for (auto _ : state) NicheOverlap->Run();
    closer.stop();
}
BENCHMARK(BM_NicheRun)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);


// ---- Large matrices beside R ---------------------------------------------------------------

struct TBigSize
{
    int Species, States;
};
constexpr TBigSize kBig[] = {{500, 100}, {2000, 300}};

// A counts matrix: about one state in four unused, counts 1 to 30, every species uses state 1.
void FillCounts(TStringGrid &g, TBigSize Size)
{
    g.SetColCount(Size.States + 1);
    g.SetRowCount(Size.Species + 1);
    RandSeed = 2718;
    for (int r = 1; r <= Size.Species; ++r) {
        g.SetCells(0, r, QStringLiteral("sp%1").arg(r));
        for (int c = 1; c <= Size.States; ++c)
            g.SetCells(c, r, QString::number(c == 1 || Random(4) > 0 ? Random(30) + 1 : 0));
    }
}

std::unique_ptr<TStringGrid> CountsGrid(TBigSize Size)
{
    auto g = std::make_unique<TStringGrid>(nullptr);
    FillCounts(*g, Size);
    return g;
}

// The engine on the counts matrix of size Which, set up as a run sets it up.
TNicheOverlapSims &BigEngine(int Which)
{
    static std::unique_ptr<TNicheOverlapSims> engines[std::size(kBig)];
    auto &e = engines[Which];
    if (!e) {
        e = std::make_unique<TNicheOverlapSims>();
        e->SetUpMatrices(*CountsGrid(kBig[Which]));
        e->Calculate_Row_Pairs();
        e->StandardizeMatrix();
    }
    return *e;
}

// One simulated matrix of algorithm 3 with Pianka's index: its mean and variance.
void EngineIteration(TNicheOverlapSims &S, std::vector<double> &Pairs, double &M, double &V)
{
    S.RandomizeMatrix(nbRetained, zsReshuffled);
    S.StandardizeSimMatrix();
    S.PairStatistics(niPianka, Pairs, M, V);
}

// Elapsed time per step: the engine may use more than one thread.
template <class F> void TimeElapsed(benchmark::State &state, F &&Step)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Step();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Size, then the pair threads: 0 as a run has them (one per processor at hand), or 1.
void BM_NicheBigEngine(benchmark::State &state)
{
    TNicheOverlapSims &s = BigEngine(static_cast<int>(state.range(0)));
    std::vector<double> pairs(static_cast<size_t>(s.Row_Pairs));
    RandSeed = 11;
    double m = 0, v = 0;
    TNicheOverlapSims::PairThreads = static_cast<int32_t>(state.range(1));
    TimeElapsed(state, [&] { EngineIteration(s, pairs, m, v); });
    TNicheOverlapSims::PairThreads = 0;
    benchmark::DoNotOptimize(m + v);
}
BENCHMARK(BM_NicheBigEngine)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseManualTime();

// The plain blocked version of the same iteration, apart from the engine: observed counts as
// [species][state], the standardized matrix as [state][species] with each state's species padded
// by zeros to a multiple of 8.
class TPlainBlocked
{
public:
    explicit TPlainBlocked(TNicheOverlapSims &S) : n_(S.Species()), stride_((n_ + 7) / 8 * 8), states_(S.States())
    {
        for (int r = 1; r <= n_; ++r)
            for (int c = 1; c <= states_; ++c) observed_.push_back(S.ObservedMatrix[c][r]);
        sim_.resize(observed_.size());
        p_.assign(size_t(stride_) * states_, 0.0);
        squares_.resize(size_t(n_));
        pairs_.resize(size_t(n_) * (n_ - 1) / 2);
    }

    void Iteration(double &M, double &V)
    {
        std::vector<uint64_t> keys;
        for (int r = 0; r < n_; ++r) {
            keys.clear();
            for (int c = 0; c < states_; ++c) keys.push_back(uint64_t(std::floor(Random() * 1e5 + 0.5)) << 32 | unsigned(c));
            std::sort(keys.begin(), keys.end());
            for (int q = 0; q < states_; ++q) sim_[size_t(r * states_ + q)] = observed_[size_t(r * states_) + (keys[size_t(q)] & 0xffffffffu)];
        }
        for (int r = 0; r < n_; ++r) {
            const double *row = &sim_[size_t(r * states_)];
            double s = 0;
            for (int c = 0; c < states_; ++c) s += row[c];
            for (int c = 0; c < states_; ++c) p_[size_t(c) * stride_ + r] = s > 0 ? row[c] / s : 0.0;
        }
        std::fill(squares_.begin(), squares_.end(), 0.0);
        for (int c = 0; c < states_; ++c)
            for (int r = 0; r < n_; ++r) squares_[size_t(r)] += p_[size_t(c) * stride_ + r] * p_[size_t(c) * stride_ + r];
        Kernel(p_.data(), squares_.data(), n_, stride_, states_, pairs_.data());
        for (double &v : pairs_) v = PlainRound7(v);
        PlainMeanVariance(pairs_, M, V);
    }

private:
    // Pairs of species i < j in pair order, tile by tile of 4 x 8.
    NICHE_BENCH_CLONES static void Kernel(const double *P, const double *Squares, int n, int Stride, int States,
                                          double *Out)
    {
        for (int i0 = 0; i0 < n - 1; i0 += 4)
            for (int j0 = (i0 + 1) / 8 * 8; j0 < n; j0 += 8) {
                double acc[4][8] = {};
                for (int c = 0; c < States; ++c) {
                    const double *col = P + size_t(c) * Stride;
                    for (int i = 0; i < 4; ++i) {
                        const double a = col[i0 + i];
                        for (int j = 0; j < 8; ++j) acc[i][j] += a * col[j0 + j];
                    }
                }
                for (int i = i0; i < i0 + 4 && i < n - 1; ++i)
                    for (int j = std::max(j0, i + 1); j < j0 + 8 && j < n; ++j) {
                        const double root = std::sqrt(Squares[i] * Squares[j]);
                        Out[size_t(i) * (2 * n - i - 1) / 2 + (j - i - 1)] = root == 0 ? 0.0 : acc[i - i0][j - j0] / root;
                    }
            }
    }

    int n_, stride_, states_;
    std::vector<double> observed_, sim_, p_, squares_, pairs_;
};

void BM_NicheBigPlainBlocked(benchmark::State &state)
{
    const int which = static_cast<int>(state.range(0));
    TNicheOverlapSims &s = BigEngine(which);
    TPlainBlocked plain(s);
    RandSeed = 11;
    double m = 0, v = 0;
    TimeElapsed(state, [&] { plain.Iteration(m, v); });
    benchmark::DoNotOptimize(m + v);
    // The same means and variances as the engine's, to the last bit.
    std::vector<double> pairs(static_cast<size_t>(s.Row_Pairs));
    for (int i = 0; i < 3; ++i) {
        RandSeed = 100 + i;
        double em = 0, ev = 0, pm = 0, pv = 0;
        EngineIteration(s, pairs, em, ev);
        RandSeed = 100 + i;
        plain.Iteration(pm, pv);
        if (em != pm || ev != pv) {
            state.SkipWithError("the plain blocked kernel differs from the engine");
            return;
        }
    }
}
BENCHMARK(BM_NicheBigPlainBlocked)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime();

// The wait from the run's start to its progress window (the window with the only way to stop
// the run) on the 2,000 x 300 matrix in the main grid, as the Analyze menu runs it.
void BM_NicheBigFirstWait(benchmark::State &state)
{
    FillCounts(*Tarvix->MainGrid, kBig[1]);
    ChooseRun(3, 1);
    for (auto _ : state) {
        QElapsedTimer clock;
        double wait = -1;
        // Fires whenever the run lets events through.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (wait < 0 && Progress->Visible()) wait = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
            if (NicheOverlap->Visible()) NicheOverlap->Close();
        });
        watch.start(0);
        clock.start();
        NicheOverlap->Run();
        if (wait < 0) {
            state.SkipWithError("no progress window");
            break;
        }
        state.SetIterationTime(wait);
    }
    FillSmallGrid();
}
BENCHMARK(BM_NicheBigFirstWait)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// ---- The end of a run: the results into the window's tables --------------------------------

// The 2,000 x 300 run of one iteration done once in the main grid: what the window shows then.
void BigRunDone()
{
    static bool done = false;
    if (done) return;
    done = true;
    FillCounts(*Tarvix->MainGrid, kBig[1]);
    ChooseRun(3, 1);
    RunAndClose();
}

// What the run does after its last iteration at 2,000 x 300 (statistics, every table and memo),
// warm: into tables that hold the previous run's results, as a second run finds them.
void BM_NicheBigEnd(benchmark::State &state)
{
    BigRunDone();
    for (auto _ : state) NicheOverlap->ShowResults();
}
BENCHMARK(BM_NicheBigEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts into plain containers: the pair table row by row, the pair column table of the
// same strings, the last simulated matrix as general text with the main grid's titles, the input
// matrix and its summary lines. Checked against the window's tables once timed.
struct TPlainTables
{
    int R = 0, C = 0;
    std::vector<QString> Main, Pairs, Column, Simulation, Input;
    QStringList Summary;

    // The main grid's texts, once, before any timing.
    void ReadMain()
    {
        TProStringGrid *main = Tarvix->MainGrid;
        R = main->RowCount();
        C = main->ColCount();
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) Main.push_back(main->Cells(c, r));
    }

    static QString Text(const char *Format, double v)
    {
        char b[40];
        return QString::fromLatin1(b, std::snprintf(b, sizeof b, Format, v));
    }

    void Fill(const std::vector<double> &Values, const Real_Matrix &Sim)
    {
        const auto at = [this](int c, int r) -> const QString & { return Main[size_t(r) * size_t(C) + size_t(c)]; };
        Pairs.assign(size_t(R) * size_t(R - 1), QString());
        Column.assign(Values.size() * 3, QString());
        for (int c = 0; c < R; ++c) Pairs[size_t(c)] = at(0, c);
        size_t k = 0;
        for (int a = 1; a < R - 1; ++a) {
            QString *row = &Pairs[size_t(a) * size_t(R)];
            row[0] = at(0, a);
            for (int b = a + 1; b < R; ++b, ++k) {
                row[b] = Text("%.7g", Values[k]);
                Column[3 * k] = row[0];
                Column[3 * k + 1] = at(0, b);
                Column[3 * k + 2] = row[b];
            }
        }
        Simulation.assign(Main.size(), QString());
        Input.assign(Main.size(), QString());
        Summary.clear();
        for (int r = 0; r < R; ++r) {
            QString line;
            for (int c = 0; c < C; ++c) {
                const size_t i = size_t(r) * size_t(C) + size_t(c);
                Simulation[i] = r == 0 || c == 0 ? Main[i] : Text("%.15g", Sim[c][r]);
                Input[i] = Main[i];
                line += Main[i] + QLatin1Char(' ');
            }
            Summary << line;
        }
    }

    // Cells of the window's tables that differ from these.
    int64_t Differences() const
    {
        int64_t d = 0;
        for (int r = 0; r < R - 1; ++r)
            for (int c = 0; c < R; ++c)
                d += NicheOverlap->ResponseGrid->Cells(c, r) != Pairs[size_t(r) * size_t(R) + size_t(c)];
        for (size_t k = 0; k < Column.size(); ++k)
            d += NicheOverlap->ProStringGrid1->Cells(int(k % 3), int(k / 3)) != Column[k];
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                const size_t i = size_t(r) * size_t(C) + size_t(c);
                d += NicheOverlap->SimulationGrid->Cells(c, r) != Simulation[i];
                d += NicheOverlap->InputGrid->Cells(c, r) != Input[i];
            }
        return d;
    }
};

void BM_NicheBigEndPlain(benchmark::State &state)
{
    BigRunDone();
    TPlainTables t;
    t.ReadMain();
    // Warm as the window's tables are: the containers hold a previous fill.
    t.Fill(NicheOverlap->ObservedValues, NicheOverlap->Sims.SimulatedMatrix);
    for (auto _ : state) t.Fill(NicheOverlap->ObservedValues, NicheOverlap->Sims.SimulatedMatrix);
    if (const int64_t d = t.Differences(); d != 0) {
        std::printf("%lld cells of the window's tables differ from the plain texts\n", static_cast<long long>(d));
        state.SkipWithError("the tables differ");
    }
}
BENCHMARK(BM_NicheBigEndPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cold: the first run's end in a fresh process, into empty tables and fresh memory, beside the
// plain containers' first fill in a process of their own.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// "--child end" or "--child plain": the run up to its last iteration as Run does it, then the
// end or the plain fill alone timed; prints the process's CPU seconds for it.
int EndChild(const char *What)
{
    SetUp();
    FillCounts(*Tarvix->MainGrid, kBig[1]);
    ChooseRun(3, 1);
    TNicheOverlap &n = *NicheOverlap;
    if (!n.Init()) return 1;
    n.StandardizeMatrix();
    n.ImplementResourceState();
    std::vector<double> pairs(static_cast<size_t>(n.Sims.Row_Pairs));
    n.Sims.PairStatistics(niPianka, pairs, n.Mean, n.Variance);
    n.ObservedValues = pairs;
    double m = 0, v = 0;
    n.Sims.RandomizeMatrix(nbRetained, zsReshuffled);
    n.Sims.StandardizeSimMatrix();
    n.Sims.PairStatistics(niPianka, pairs, m, v);
    n.SimMeans = {m};
    n.SimVariances = {v};
    double seconds = 0;
    if (std::strcmp(What, "end") == 0) {
        const double start = ProcessSeconds();
        n.ShowResults();
        seconds = ProcessSeconds() - start;
    } else {
        TPlainTables t;
        t.ReadMain();
        const double start = ProcessSeconds();
        t.Fill(n.ObservedValues, n.Sims.SimulatedMatrix);
        seconds = ProcessSeconds() - start;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

void BM_NicheBigEndCold(benchmark::State &state) { RunColdChildren(state, "end"); }
BENCHMARK(BM_NicheBigEndCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_NicheBigEndPlainCold(benchmark::State &state) { RunColdChildren(state, "plain"); }
BENCHMARK(BM_NicheBigEndPlainCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

const char *const kRScript = R"(args <- commandArgs(TRUE)
con <- file(args[1], "rb")
d <- readBin(con, "integer", 3)
mats <- lapply(seq_len(d[3]), function(i) matrix(readBin(con, "double", d[1] * d[2]), d[1], d[2]))
close(con)
pianka <- function(M) {
  P <- M / rowSums(M)
  S <- rowSums(P^2)
  O <- tcrossprod(P) / sqrt(outer(S, S))
  o <- O[upper.tri(O)]
  c(mean(o), var(o))
}
invisible(pianka(mats[[1]]))
t <- system.time(r <- sapply(mats, pianka))
cat(format(t[[3]] / length(mats), digits = 10), format(mean(r[1, ]), digits = 17),
    extSoftVersion()[["BLAS"]], "\n")
)";

// R's elapsed time per matrix for the index over Matrices simulated matrices of the engine.
void BM_NicheBigR(benchmark::State &state)
{
    const int which = static_cast<int>(state.range(0));
    const QString rscript = QStandardPaths::findExecutable(QStringLiteral("Rscript"));
    if (rscript.isEmpty()) {
        std::printf("R is absent (no Rscript on the PATH): no R times.\n");
        state.SkipWithError("R is absent");
        return;
    }
    TNicheOverlapSims &s = BigEngine(which);
    const int matrices = which == 0 ? 40 : 8;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("sims.bin")), script = dir.filePath(QStringLiteral("pianka.R"));
    QFile f(data);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the matrices");
        return;
    }
    const int32_t head[3] = {s.Species(), s.States(), matrices};
    f.write(reinterpret_cast<const char *>(head), sizeof head);
    std::vector<double> pairs(static_cast<size_t>(s.Row_Pairs));
    double engineMeans = 0;
    RandSeed = 11;
    for (int i = 0; i < matrices; ++i) {
        double m = 0, v = 0;
        EngineIteration(s, pairs, m, v);
        engineMeans += m;
        for (int c = 1; c <= s.States(); ++c)
            f.write(reinterpret_cast<const char *>(s.SimulatedMatrix[c] + 1), s.Species() * qint64(sizeof(double)));
    }
    f.close();
    QFile r(script);
    if (!r.open(QIODevice::WriteOnly) || r.write(kRScript) < 0) {
        state.SkipWithError("cannot write the R script");
        return;
    }
    r.close();
    for (auto _ : state) {
        QProcess p;
        p.start(rscript, {script, data});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("Rscript failed");
            return;
        }
        const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).simplified().split(' ');
        const double seconds = out.value(0).toDouble(), rMeans = out.value(1).toDouble();
        // The same matrices: R's unrounded pair values agree with the 7-digit ones closely.
        if (!(seconds > 0) || std::fabs(rMeans - engineMeans / matrices) > 1e-7) {
            state.SkipWithError("R's means differ from the engine's");
            return;
        }
        state.SetLabel("R's BLAS: " + out.mid(2).join(' ').toStdString());
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_NicheBigR)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (const char *a : {"3", "4"}) {
        const double plain = Times[std::string("BM_NichePlainLimit/") + a];
        if (!(plain > 0)) continue;
        for (const char *what : {"Engine", "Run"}) {
            const double t = Times[std::string("BM_Niche") + what + "/" + a];
            if (t > 0)
                std::printf("algorithm %s: %s / plain limit = %.2f (goal <= 1.2)\n", a,
                            what == std::string("Run") ? "whole run" : "engine loop", t / plain);
        }
    }
    for (size_t k = 0; k < std::size(kBig); ++k) {
        const std::string size = std::to_string(k);
        const double engine = Times["BM_NicheBigEngine/" + size + "/0/manual_time"];
        const double oneThread = Times["BM_NicheBigEngine/" + size + "/1/manual_time"];
        const double plain = Times["BM_NicheBigPlainBlocked/" + size + "/manual_time"];
        const double r = Times["BM_NicheBigR/" + size];
        if (!(engine > 0)) continue;
        std::printf("%d x %d, per matrix: engine %.3f ms (one thread %.3f ms)", kBig[k].Species, kBig[k].States,
                    engine, oneThread);
        if (plain > 0) std::printf(", engine / plain blocked = %.2f (goal <= 1.5)", engine / plain);
        if (r > 0) std::printf(", R %.3f ms, R / engine = %.2f (goal >= %d)", r, r / engine, k == 0 ? 4 : 3);
        else std::printf(", R absent or failed");
        std::printf("\n");
    }
    if (const double wait = Times["BM_NicheBigFirstWait"]; wait > 0)
        std::printf("2000 x 300: the progress window shows %.0f ms after the run starts\n", wait);
    for (const char *kind : {"", "Cold"}) {
        // Manual times are kept without the iterations tail.
        const std::string tail = *kind ? "" : "/iterations:3";
        const double end = Times[std::string("BM_NicheBigEnd") + kind + tail];
        const double plain = Times[std::string("BM_NicheBigEndPlain") + kind + tail];
        if (end > 0 && plain > 0)
            std::printf("2000 x 300, after the last iteration (%s): %.0f ms, plain containers %.0f ms, ratio %.2f\n",
                        *kind ? "cold" : "warm", end, plain, end / plain);
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QDir::setCurrent(QDir::tempPath());
        return EndChild(argv[2]);
    }
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(argc, argv, SetUp, [] { QDir::setCurrent(QDir::tempPath()); }, &reporter);
}
