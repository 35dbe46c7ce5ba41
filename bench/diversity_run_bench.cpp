// An individual-based rarefaction of 50 default levels x 9,999 iterations over 3,400 species, as
// the results window runs it offscreen, beside the same draws and indices in a bare loop, and
// beside its plain limit: the same number of individuals drawn by a partial Fisher-Yates shuffle
// of the individuals, with the same index of every sample. Run / plain limit is printed at the end.
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "models/overlap_diversity/SpeciesDiversityMain.h"
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "models/overlap_diversity/SpeciesDiversitySims.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t Species = 3400;
constexpr int32_t Iterations = 9999;

std::vector<int32_t> Observed;

void SetUp()
{
    StartMainWindow();
    SpeciesDiversityOpts = CreateForm<TSpeciesDiversityOpts>();
    SpeciesDiversity = CreateForm<TSpeciesDiversity>();
    AbundanceLevelsOpts = CreateForm<TAbundanceLevelsOpts>();
    TProStringGrid *g = Tarvix->MainGrid;
    g->SetRowCount(Species + 1);
    g->SetColCount(2);
    g->SetCells(1, 0, QStringLiteral("site1"));
    for (int r = 1; r <= Species; ++r) {
        g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
        g->SetCells(1, r, QStringLiteral("1"));
        Observed.push_back(1);
    }
    Tarvix->Iterations = Iterations;
    SpeciesDiversityOpts->ColumnTitlesToList();
    SpeciesDiversityOpts->IndexList->SetItemIndex(diHurlbertsPIE);
    SpeciesDiversityOpts->RandomizationGroup->SetItemIndex(daRarefaction);
    SpeciesDiversityOpts->RandomSeedEdit->SetText(QStringLiteral("11"));
}

using TDraws = TIndividualBits::TDraws;
constexpr const char *kWayNames[] = {"plain", "avx2-no-pdep", "avx2", "avx512"};

// Draws the way the benchmark's argument names (that of TDraws) while it runs; false, and the
// benchmark skipped, when this processor lacks it.
bool UseWay(benchmark::State &state, std::optional<TDraws> &Before)
{
    const auto way = static_cast<TDraws>(state.range(0));
    state.SetLabel(kWayNames[state.range(0)]);
    if (!TIndividualBits::Runs(way)) {
        state.SkipWithError("this processor lacks the way");
        return false;
    }
    Before = std::exchange(TIndividualBits::Draws, way);
    return true;
}

void BM_RarefactionRun(benchmark::State &state)
{
    std::optional<TDraws> before;
    if (!UseWay(state, before))
        return;
    const TOnExit restore([&] { TIndividualBits::Draws = before; });
    for (auto _ : state) {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (SpeciesDiversity->Visible()) SpeciesDiversity->Close();
        });
        timer.start();
        SpeciesDiversity->Run();
        if (SpeciesDiversity->DiversityCurveStringGrid->RowCount() != 52) state.SkipWithError("the run did not finish");
    }
}
BENCHMARK(BM_RarefactionRun)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// The run's 50 default abundance levels, with Hurlbert's PIE as the index.
std::vector<int32_t> SetUpLevels(TSpeciesDiversitySims &sims)
{
    sims.Index = diHurlbertsPIE;
    sims.NumLevels = 50;
    std::vector<int32_t> levels;
    sims.setDefaultAbundanceLevels(Species, levels);
    return levels;
}

// The same draws and indices, stored and nothing else.
void BM_RarefactionBareDrawsAndIndices(benchmark::State &state)
{
    std::optional<TDraws> before;
    if (!UseWay(state, before))
        return;
    const TOnExit restore([&] { TIndividualBits::Draws = before; });
    TSpeciesDiversitySims sims;
    const std::vector<int32_t> levels = SetUpLevels(sims);
    std::vector<int32_t> sample(Species);
    std::vector<double> table(levels.size() * Iterations);
    for (auto _ : state) {
        RandSeed = 11;
        sims.UsePool(Observed);
        for (size_t v = 0; v < levels.size(); ++v)
            for (int32_t it = 0; it < Iterations; ++it) {
                std::fill(sample.begin(), sample.end(), 0);
                sims.DrawFromPool(levels[v], sample);
                sims.DetermineIndex(sample, levels[v]);
                table[v * Iterations + static_cast<size_t>(it)] = sims.indexResult;
            }
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_RarefactionBareDrawsAndIndices)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// The plain limit: one entry per individual; a level of k takes the first k entries of a partial
// Fisher-Yates shuffle (one draw and one swap per individual) and counts them by species.
void BM_RarefactionPlainLimit(benchmark::State &state)
{
    TSpeciesDiversitySims sims;
    const std::vector<int32_t> levels = SetUpLevels(sims);
    std::vector<int32_t> individuals;
    for (int32_t s = 0; s < Species; ++s) individuals.insert(individuals.end(), size_t(Observed[size_t(s)]), s);
    const int32_t n = int32_t(individuals.size());
    std::vector<int32_t> sample(Species);
    std::vector<double> table(levels.size() * Iterations);
    for (auto _ : state) {
        RandSeed = 11;
        for (size_t v = 0; v < levels.size(); ++v)
            for (int32_t it = 0; it < Iterations; ++it) {
                std::fill(sample.begin(), sample.end(), 0);
                for (int32_t i = 0; i < levels[v]; ++i) {
                    std::swap(individuals[size_t(i)], individuals[size_t(i + Random(n - i))]);
                    ++sample[size_t(individuals[size_t(i)])];
                }
                sims.DetermineIndex(sample, levels[v]);
                table[v * Iterations + static_cast<size_t>(it)] = sims.indexResult;
            }
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_RarefactionPlainLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const auto plain = Times.find("BM_RarefactionPlainLimit/iterations:1");
    if (plain == Times.end() || plain->second <= 0) return;
    std::printf("This processor draws by default the way: %s\n", kWayNames[int(TIndividualBits::Fastest(Species))]);
    for (const char *bench : {"BM_RarefactionRun", "BM_RarefactionBareDrawsAndIndices"})
        for (int way = 0; way < 4; ++way) {
            const auto t = Times.find(std::string(bench) + "/" + std::to_string(way) + "/iterations:1");
            if (t != Times.end() && t->second > 0)
                std::printf("%s, %s / plain limit = %.2f (goal <= 3)\n", bench, kWayNames[way], t->second / plain->second);
        }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(argc, argv, SetUp, [] { QDir::setCurrent(QDir::tempPath()); }, &reporter);
}
