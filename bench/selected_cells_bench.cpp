// Listing the selected cells of a whole 200 x 2200 matrix (SelectedCellsCount) beside a plain loop
// that packs the same cells into a vector; the ratio is printed at the end.
#include "bench/BenchMain.h"
#include "grid/core/base/ProGrid.h"

#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Data cells only: the grid is made one column and one row larger, and index 0 stays out of the
// selection, which holds 200 x 2200 = 440,000 cells.
constexpr int kCols = 200;
constexpr int kRows = 2200;

// Made by the set-up callback in main and deleted by the tear-down one, so it is valid only
// between the two.
TProStringGrid *g_grid = nullptr;

void BM_SelectedCellsCount(benchmark::State &state)
{
    TProStringGrid &g = *g_grid;
    g.SetSelection(GridRect(1, 1, kCols, kRows));
    int n = 0;
    for (auto _ : state) {
        n = g.SelectedCellsCount();
        benchmark::DoNotOptimize(n);
    }
    // Checked outside the timed loop. The count comes first, so that index 439,999 is asked for
    // only when it exists; it must be column 200, row 2200.
    if (n != kCols * kRows || g.GetSelectedCell(n - 1).X != kCols || g.GetSelectedCell(n - 1).Y != kRows)
        state.SkipWithError("wrong cells listed");
}
BENCHMARK(BM_SelectedCellsCount)->Unit(benchmark::kMillisecond);

void BM_PlainPackedCells(benchmark::State &state)
{
    std::vector<uint64_t> cells;
    for (auto _ : state) {
        // Keeps the capacity, so later passes time the packing without regrowing the vector.
        cells.clear();
        // Row in the high 32 bits, column in the low: column 1, row 2 packs to 0x200000001.
        for (int c = 1; c <= kCols; ++c)
            for (int r = 1; r <= kRows; ++r)
                cells.push_back((uint64_t(uint32_t(r)) << 32) | uint32_t(c));
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_PlainPackedCells)->Unit(benchmark::kMillisecond);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double grid = Times["BM_SelectedCellsCount"], plain = Times["BM_PlainPackedCells"];
    // Without both times there is no ratio, and nothing is printed.
    if (grid > 0 && plain > 0)
        std::printf("SelectedCellsCount / plain packing loop: %.1f (goal: 3 or less)\n", grid / plain);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_grid = new TProStringGrid(nullptr);
            g_grid->SetColCount(kCols + 1);
            g_grid->SetRowCount(kRows + 1);
        },
        [] {
            delete g_grid;
            g_grid = nullptr;
        },
        &reporter);
}
