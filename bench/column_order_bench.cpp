// ResetColumnOrder of a 200 x 2000 grid whose columns stand in a shuffled order, beside the plain
// limit: one permutation of each row's texts in a vector of rows. Both work on data already in
// place; the reset should stay within 3 times the plain permutation and grow with the cells.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "grid/core/base/ProGrid.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 2000;

std::vector<int> Shuffled(int Cols)
{
    std::vector<int> p(size_t(Cols), 0);
    for (int i = 0; i < Cols; ++i)
        p[size_t(i)] = i;
    std::mt19937 rnd(7);
    std::shuffle(p.begin(), p.end(), rnd);
    return p;
}

void BM_PlainPermute(benchmark::State &state)
{
    const int cols = int(state.range(0));
    std::vector<std::vector<QString>> rows(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < cols; ++c)
            rows[size_t(r)].push_back(QStringLiteral("r%1c%2").arg(r).arg(c));
    const std::vector<int> p = Shuffled(cols);
    std::vector<QString> tmp(static_cast<size_t>(cols));
    for (auto _ : state) {
        for (auto &row : rows) {
            for (int i = 0; i < cols; ++i)
                tmp[size_t(i)] = std::move(row[size_t(p[size_t(i)])]);
            row.swap(tmp);
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PlainPermute)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ResetColumnOrder(benchmark::State &state)
{
    const int cols = int(state.range(0));
    TProStringGrid g(nullptr);
    g.SetColCount(cols);
    g.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < cols; ++c)
            g.SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    const std::vector<int> p = Shuffled(cols);
    for (auto _ : state) {
        state.PauseTiming();
        // The columns now standing at k are said to come from p[k].
        g.SetColumnOrder();
        for (int k = 0; k < cols; ++k)
            g.ColumnOrder()->SetInteger(k, p[size_t(k)]);
        state.ResumeTiming();
        g.ResetColumnOrder();
    }
    for (int k = 0; k < cols; ++k)
        if (g.ColumnOrder()->GetInteger(k) != k)
            state.SkipWithError("the order did not come home");
}
BENCHMARK(BM_ResetColumnOrder)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (const char *cols : {"100", "200"}) {
        const std::string grid = std::string("BM_ResetColumnOrder/") + cols, plain = std::string("BM_PlainPermute/") + cols;
        if (Times.count(grid) && Times[plain] > 0)
            std::printf("ResetColumnOrder %s columns x 2000 rows / one permutation per row = %.2f (goal 3)\n", cols,
                        Times[grid] / Times[plain]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(argc, argv, {}, {}, &reporter);
}
