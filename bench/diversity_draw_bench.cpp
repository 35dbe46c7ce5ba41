// One accumulation pass over all 100,000 individuals of 1,000 species: the cumulative search of
// the species diversity draws beside the linear walk it replaces. Both take the same random
// numbers; the first run checks that they give the same sample.
// Then the rarefaction draws of the results window's Run (50 default levels, each draw from the
// whole pool of 3,400 species) by every way of drawing this processor runs, each beside a plain
// partial Fisher-Yates shuffle of the individuals written here that makes as many draws; each
// way is first checked to draw what the plain loops draw. Way / Fisher-Yates is printed at the
// end (goal: at most 3 on every processor).
#include "bench/BenchRatio.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/SpeciesDiversitySims.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t Species = 1000;
constexpr int32_t Individuals = 100000;

std::vector<int32_t> Counts()
{
    RandSeed = 4242;
    std::vector<int32_t> c(Species);
    for (int32_t &x : c) x = 1 + Random(199);
    const int32_t sum = std::accumulate(c.begin(), c.end(), 0);
    // Brings the total to exactly 100,000 through the largest species.
    auto most = std::max_element(c.begin(), c.end());
    *most += Individuals - sum;
    return c;
}

void LinearWalk(std::vector<int32_t> Pool, std::vector<int32_t> &Sample)
{
    int32_t remaining = Individuals;
    for (int32_t i = 0; i < Individuals; ++i) {
        const int32_t r = 1 + Random(remaining);
        size_t s = 0;
        int32_t sum = Pool[0];
        while (sum < r) sum += Pool[++s];
        ++Sample[s];
        --Pool[s];
        --remaining;
    }
}

void CumulativeSearch(TSpeciesDiversitySims &Sims, const std::vector<int32_t> &Pool, std::vector<int32_t> &Sample)
{
    TIndividualPool pool;
    pool.Assign(Pool);
    Sims.individualsCount = Individuals;
    Sims.Accumulation_DoRandomDraw(Individuals, pool, Sample);
}

// The sample after the first 50,000 draws (the full pass returns the pool itself).
bool SameSample(const std::vector<int32_t> &Pool)
{
    TSpeciesDiversitySims sims;
    std::vector<int32_t> a(Species), b(Species);
    RandSeed = 99;
    TIndividualPool pool;
    pool.Assign(Pool);
    sims.Accumulation_DoRandomDraw(Individuals / 2, pool, a);
    RandSeed = 99;
    std::vector<int32_t> walk = Pool;
    int32_t remaining = Individuals;
    for (int32_t i = 0; i < Individuals / 2; ++i) {
        const int32_t r = 1 + Random(remaining--);
        size_t s = 0;
        int32_t sum = walk[0];
        while (sum < r) sum += walk[++s];
        ++b[s];
        --walk[s];
    }
    return a == b;
}

void BM_AccumulationPassLinearWalk(benchmark::State &state)
{
    const std::vector<int32_t> pool = Counts();
    std::vector<int32_t> sample(Species);
    for (auto _ : state) {
        RandSeed = 7;
        std::fill(sample.begin(), sample.end(), 0);
        LinearWalk(pool, sample);
        benchmark::DoNotOptimize(sample.data());
    }
}
BENCHMARK(BM_AccumulationPassLinearWalk)->Unit(benchmark::kMillisecond);

void BM_AccumulationPassCumulativeSearch(benchmark::State &state)
{
    const std::vector<int32_t> pool = Counts();
    if (!SameSample(pool)) state.SkipWithError("the cumulative search drew another sample than the walk");
    TSpeciesDiversitySims sims;
    std::vector<int32_t> sample(Species);
    for (auto _ : state) {
        RandSeed = 7;
        std::fill(sample.begin(), sample.end(), 0);
        CumulativeSearch(sims, pool, sample);
        benchmark::DoNotOptimize(sample.data());
    }
}
BENCHMARK(BM_AccumulationPassCumulativeSearch)->Unit(benchmark::kMillisecond);

// ---- Rarefaction draws by every way ----

using TDraws = TIndividualBits::TDraws;
constexpr int32_t RarefactionSpecies = 3400;
constexpr int32_t DrawsPerLevel = 40;

struct TWay
{
    TDraws Way;
    const char *Name;
};
constexpr TWay Ways[] = {{TDraws::Plain, "Plain"},
                         {TDraws::Avx2NoPdep, "Avx2NoPdep"},
                         {TDraws::Avx2, "Avx2"},
                         {TDraws::Avx512, "Avx512"}};

// One individual of each species (the pool's words fit one node), or 1 to 20 of each (about
// 36,000 individuals, a level of running counts above the words).
struct TShape
{
    const char *Name;
    int32_t Most;
};
constexpr TShape Shapes[] = {{"3400x1", 1}, {"3400x1-20", 20}};

std::vector<int32_t> RarefactionPool(int32_t Most)
{
    RandSeed = 31;
    std::vector<int32_t> c(RarefactionSpecies);
    for (int32_t &x : c) x = 1 + Random(Most);
    return c;
}

std::vector<int32_t> RarefactionLevels(const std::vector<int32_t> &Pool)
{
    TSpeciesDiversitySims sims;
    sims.NumLevels = 50;
    std::vector<int32_t> levels;
    sims.setDefaultAbundanceLevels(std::accumulate(Pool.begin(), Pool.end(), 0), levels);
    return levels;
}

// Every level's draws by one way. With Weighted, the samples are summed into it, weighted by
// level and iteration, so that two ways can be compared.
void DrawLevels(TSpeciesDiversitySims &Sims, const std::vector<int32_t> &Pool, const std::vector<int32_t> &Levels,
                int32_t PerLevel, std::vector<int64_t> *Weighted)
{
    std::vector<int32_t> sample(Pool.size());
    RandSeed = 11;
    Sims.UsePool(Pool);
    for (const int32_t k : Levels)
        for (int32_t it = 0; it < PerLevel; ++it) {
            std::fill(sample.begin(), sample.end(), 0);
            Sims.DrawFromPool(k, sample);
            benchmark::DoNotOptimize(sample.data());
            if (Weighted)
                for (size_t s = 0; s < sample.size(); ++s) (*Weighted)[s] += int64_t(sample[s]) * (it + 1) * k;
        }
}

void BM_RarefactionDraws(benchmark::State &state, TWay Way, TShape Shape)
{
    const std::vector<int32_t> pool = RarefactionPool(Shape.Most);
    const std::vector<int32_t> levels = RarefactionLevels(pool);
    const TDraws before = TIndividualBits::Draws;
    TSpeciesDiversitySims sims;
    std::vector<int64_t> plain(pool.size()), way(pool.size());
    TIndividualBits::Draws = TDraws::Plain;
    DrawLevels(sims, pool, levels, 2, &plain);
    TIndividualBits::Draws = Way.Way;
    DrawLevels(sims, pool, levels, 2, &way);
    if (way != plain) state.SkipWithError("this way drew other individuals than the plain loops");
    for (auto _ : state) DrawLevels(sims, pool, levels, DrawsPerLevel, nullptr);
    TIndividualBits::Draws = before;
}

// The plain draw: one entry per individual, the first k entries of a partial Fisher-Yates
// shuffle (one random number and one swap per individual), counted by species.
void BM_RarefactionFisherYates(benchmark::State &state, TShape Shape)
{
    const std::vector<int32_t> pool = RarefactionPool(Shape.Most);
    const std::vector<int32_t> levels = RarefactionLevels(pool);
    std::vector<int32_t> individuals;
    for (size_t s = 0; s < pool.size(); ++s) individuals.insert(individuals.end(), size_t(pool[s]), int32_t(s));
    const int32_t n = int32_t(individuals.size());
    std::vector<int32_t> sample(pool.size());
    for (auto _ : state) {
        RandSeed = 11;
        for (const int32_t k : levels)
            for (int32_t it = 0; it < DrawsPerLevel; ++it) {
                std::fill(sample.begin(), sample.end(), 0);
                for (int32_t i = 0; i < k; ++i) {
                    std::swap(individuals[size_t(i)], individuals[size_t(i + Random(n - i))]);
                    ++sample[size_t(individuals[size_t(i)])];
                }
                benchmark::DoNotOptimize(sample.data());
            }
    }
}

std::string WayName(const TWay &Way, const TShape &Shape)
{
    return std::string("RarefactionDraws/") + Way.Name + "/" + Shape.Name;
}
std::string PlainName(const TShape &Shape) { return std::string("RarefactionFisherYates/") + Shape.Name; }

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    std::printf("Fastest way here: %d (0 Plain, 1 Avx2NoPdep, 2 Avx2, 3 Avx512)\n", int(TIndividualBits::Fastest()));
    for (const TShape &shape : Shapes) {
        const auto plain = Times.find(PlainName(shape));
        if (plain == Times.end() || plain->second <= 0) continue;
        for (const TWay &way : Ways) {
            const auto t = Times.find(WayName(way, shape));
            if (t != Times.end())
                std::printf("%s / Fisher-Yates = %.2f (goal <= 3)\n", WayName(way, shape).c_str(), t->second / plain->second);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const TShape &shape : Shapes) {
        benchmark::RegisterBenchmark(PlainName(shape).c_str(), BM_RarefactionFisherYates, shape)->Unit(benchmark::kMillisecond);
        for (const TWay &way : Ways)
            if (TIndividualBits::Runs(way.Way))
                benchmark::RegisterBenchmark(WayName(way, shape).c_str(), BM_RarefactionDraws, way, shape)
                    ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
