// A workbook save whose few rows lie far apart (spread over the whole sheet, as a damaged file or
// a note far below makes them), beside the same cells on adjacent rows: the empty rows between
// should cost nothing. The ratio spread / adjacent is printed at the end for each cell count.
#include "bench/BenchWorkbookStream.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Variants.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <benchmark/benchmark.h>

namespace {

void Save(benchmark::State &state, int Spacing)
{
    const int n = int(state.range(0));
    TXLSFile f(nullptr, true);
    f.Connect();
    f.NewFile(1);
    for (int k = 0; k < n; ++k)
        f.SetCellValue(1 + k * Spacing, 1 + k % 4, Variant(double(k)));
    for (auto _ : state) {
        TMemoryStream out;
        f.Save(true, QString(), {}, {}, &out);
        benchmark::DoNotOptimize(out.Size());
    }
    f.Disconnect();
}

void BM_Save_SpreadRows(benchmark::State &state) { Save(state, 65535 / int(state.range(0))); }
void BM_Save_AdjacentRows(benchmark::State &state) { Save(state, 1); }

} // namespace

BENCHMARK(BM_Save_SpreadRows)->Arg(2)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save_AdjacentRows)->Arg(2)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) { return RunWithRatio(argc, argv, "BM_Save_SpreadRows", "spread / adjacent rows, cells"); }
