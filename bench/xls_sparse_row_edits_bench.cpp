// Rows inserted near the top of a sheet whose few rows lie far apart (down to row 60,000, as a
// damaged file or a note far below makes them) and deleted again, beside the same cells on
// adjacent rows: the empty rows below should cost nothing. The ratio spread / adjacent is printed
// at the end for each count of rows inserted.
#include "bench/BenchWorkbookStream.h"
#include "framework/rtl/Variants.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Cells = 16;

void InsertAndDelete(benchmark::State &state, int Spacing)
{
    const int rows = int(state.range(0));
    TXLSFile f(nullptr, true);
    f.Connect();
    f.NewFile(1);
    f.SetActiveSheet(1);
    for (int k = 0; k < Cells; ++k)
        f.SetCellValue(1 + k * Spacing, 1 + k % 4, Variant(double(k)));
    for (auto _ : state) {
        f.InsertAndCopyRows(1, 1, 2, rows, false);
        f.DeleteRows(2, rows);
    }
    benchmark::DoNotOptimize(f.MaxRow());
    f.Disconnect();
}

void BM_RowEdits_SpreadRows(benchmark::State &state) { InsertAndDelete(state, 60000 / Cells); }
void BM_RowEdits_AdjacentRows(benchmark::State &state) { InsertAndDelete(state, 1); }

} // namespace

BENCHMARK(BM_RowEdits_SpreadRows)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowEdits_AdjacentRows)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) { return RunWithRatio(argc, argv, "BM_RowEdits_SpreadRows", "spread / adjacent rows, rows inserted"); }
