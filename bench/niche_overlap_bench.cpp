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
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/NicheOverlapMain.h"
#include "models/overlap_diversity/NicheOverlapOpts.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QDir>
#include <algorithm>
#include <cstdint>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr int kSpecies = 40, kStates = 30, kIterations = 10000;


// The breadth and zero-state options of algorithms 1 to 4.
void ChooseAlgorithm(int Algorithm)
{
    NicheOverlapOpts->NicheBreadthGroup->SetItemIndex(Algorithm <= 2 ? nbRelaxed : nbRetained);
    NicheOverlapOpts->ZeroStatesGroup->SetItemIndex(Algorithm % 2 == 0 ? zsRetained : zsReshuffled);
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
    S.PairValues(niPianka, Pairs);
    MeanVarianceValues(Pairs, M, V);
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
    ChooseAlgorithm(Algorithm);
    NicheOverlapOpts->IndexGroup->SetItemIndex(niPianka);
    NicheOverlapOpts->RandomSeedEdit->SetText(QStringLiteral("11"));
    Tarvix->Iterations = kIterations;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (NicheOverlap->Visible()) NicheOverlap->Close();
    });
    closer.start(1);
    NicheOverlap->Run();
    closer.stop();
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

void SetUp()
{
    StartMainWindow();
    NicheOverlapUserDefined = CreateForm<TNicheOverlapUserDefined>();
    NicheOverlapOpts = CreateForm<TNicheOverlapOpts>();
    NicheOverlap = CreateForm<TNicheOverlap>();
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
}

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(argc, argv, SetUp, [] { QDir::setCurrent(QDir::tempPath()); }, &reporter);
}
