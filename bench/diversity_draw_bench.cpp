// One accumulation pass over all 100,000 individuals of 1,000 species: the cumulative search of
// the species diversity draws beside the linear walk it replaces. Both take the same random
// numbers; the first run checks that they give the same sample.
// Then the rarefaction draws of the results window's Run (50 default levels, each draw from the
// whole pool) on pools of 400 to 4,000,000 individuals, by the way the draws choose for the pool
// and by every way this processor runs, each beside a plain partial Fisher-Yates shuffle of the
// individuals written here that makes as many draws; each way is first checked to draw what the
// plain loops draw. Printed at the end per pool: the chosen way, each way / the chosen one (the
// choice is right when none is below 1, give or take the noise), and way / Fisher-Yates (goal:
// at most 3 on every processor).
#include "bench/BenchRatio.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/SpeciesDiversitySims.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <optional>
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

// The way the draws choose for each pool, then every way.
struct TWay
{
    std::optional<TDraws> Way;
    const char *Name;
};
const TWay Ways[] = {{std::nullopt, "Chosen"},
                     {TDraws::Plain, "Plain"},
                     {TDraws::Avx2NoPdep, "Avx2NoPdep"},
                     {TDraws::Avx2, "Avx2"},
                     {TDraws::Avx512, "Avx512"}};

// Pools from a few hundred individuals to nearly the most a pool of bits takes: Species species
// of 1 to Most individuals each, drawn at Levels default levels (the Run's 50, fewer for the
// largest pool) PerLevel times each, some 10^7 individuals a run.
struct TShape
{
    const char *Name;
    int32_t Species, Most, PerLevel, Levels = 50;
};
constexpr TShape Shapes[] = {{"400", 200, 3, 1000},    {"2000", 1000, 3, 200},      {"3400", 3400, 1, 40},
                             {"12000", 3400, 6, 40},   {"36000", 3400, 20, 40},     {"65000", 3400, 37, 20},
                             {"100000", 3400, 58, 8},  {"200000", 3400, 117, 4},    {"1000000", 20000, 99, 1},
                             {"4000000", 40000, 199, 1, 10}};

std::vector<int32_t> RarefactionPool(const TShape &Shape)
{
    RandSeed = 31;
    std::vector<int32_t> c(static_cast<size_t>(Shape.Species));
    for (int32_t &x : c) x = 1 + Random(Shape.Most);
    return c;
}

int64_t PoolSize(const std::vector<int32_t> &Pool) { return std::accumulate(Pool.begin(), Pool.end(), int64_t(0)); }

std::vector<int32_t> RarefactionLevels(const std::vector<int32_t> &Pool, int32_t Levels)
{
    TSpeciesDiversitySims sims;
    sims.NumLevels = Levels;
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
    const std::vector<int32_t> pool = RarefactionPool(Shape);
    const std::vector<int32_t> levels = RarefactionLevels(pool, Shape.Levels);
    const auto before = TIndividualBits::Draws;
    TSpeciesDiversitySims sims;
    std::vector<int64_t> plain(pool.size()), way(pool.size());
    TIndividualBits::Draws = TDraws::Plain;
    DrawLevels(sims, pool, levels, 1, &plain);
    TIndividualBits::Draws = Way.Way;
    DrawLevels(sims, pool, levels, 1, &way);
    if (way != plain) state.SkipWithError("this way drew other individuals than the plain loops");
    for (auto _ : state) DrawLevels(sims, pool, levels, Shape.PerLevel, nullptr);
    TIndividualBits::Draws = before;
}

// The plain draw: one entry per individual, the first k entries of a partial Fisher-Yates
// shuffle (one random number and one swap per individual), counted by species.
void BM_RarefactionFisherYates(benchmark::State &state, TShape Shape)
{
    const std::vector<int32_t> pool = RarefactionPool(Shape);
    const std::vector<int32_t> levels = RarefactionLevels(pool, Shape.Levels);
    std::vector<int32_t> individuals;
    for (size_t s = 0; s < pool.size(); ++s) individuals.insert(individuals.end(), size_t(pool[s]), int32_t(s));
    const int32_t n = int32_t(individuals.size());
    std::vector<int32_t> sample(pool.size());
    for (auto _ : state) {
        // The same linear congruential generator as the program's, written out here.
        uint32_t seed = 11;
        for (const int32_t k : levels)
            for (int32_t it = 0; it < Shape.PerLevel; ++it) {
                std::fill(sample.begin(), sample.end(), 0);
                for (int32_t i = 0; i < k; ++i) {
                    seed = seed * 0x08088405u + 1u;
                    const int32_t j = i + int32_t((uint64_t(seed) * uint64_t(n - i)) >> 32);
                    std::swap(individuals[size_t(i)], individuals[size_t(j)]);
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

// A benchmark's time, the least of its repetitions when it was repeated (what other work on the
// machine adds is never negative); 0 when it did not run.
double TimeOf(const TTimesReporter::TValues &Times, const std::string &Name)
{
    for (const std::string &n : {Name + "_min", Name}) {
        const auto t = Times.find(n);
        if (t != Times.end()) return t->second;
    }
    return 0;
}

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (const TShape &shape : Shapes) {
        const double plain = TimeOf(Times, PlainName(shape)), chosen = TimeOf(Times, WayName(Ways[0], shape));
        if (chosen <= 0) continue;
        const TDraws way = TIndividualBits::Fastest(PoolSize(RarefactionPool(shape)));
        std::printf("%s individuals: the draws choose %s\n", shape.Name, Ways[1 + int(way)].Name);
        for (const TWay &w : Ways)
            if (const double t = TimeOf(Times, WayName(w, shape)); w.Way && t > 0)
                std::printf("  %s / chosen = %.2f\n", w.Name, t / chosen);
        if (plain > 0) std::printf("  chosen / Fisher-Yates = %.2f (goal <= 3)\n", chosen / plain);
    }
}

} // namespace

double Least(const std::vector<double> &Times) { return *std::min_element(Times.begin(), Times.end()); }

// On a busy machine: --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
int main(int argc, char **argv)
{
    for (const TShape &shape : Shapes) {
        benchmark::RegisterBenchmark(PlainName(shape).c_str(), BM_RarefactionFisherYates, shape)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", Least);
        for (const TWay &way : Ways)
            if (!way.Way || TIndividualBits::Runs(*way.Way))
                benchmark::RegisterBenchmark(WayName(way, shape).c_str(), BM_RarefactionDraws, way, shape)
                    ->Unit(benchmark::kMillisecond)
                    ->ComputeStatistics("min", Least);
    }
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
