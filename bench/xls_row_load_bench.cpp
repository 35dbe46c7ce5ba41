// A sheet's cell store filled as a sheet loads: a ROW record and a number in each of Rows rows in
// order (every row, or rows spread down to row 65,535), beside a plain loop that makes the same
// records and keeps them in a vector. The ratio store / plain is printed for each count of rows;
// a store that grows its row lists by the row each time grows with the count.
#include "bench/BenchWorkbookStream.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

int Spacing(int Rows) { return 65536 / Rows; }

void BM_Load_Store(benchmark::State &state)
{
    const int rows = int(state.range(0)), step = Spacing(rows);
    TWorkbookGlobals globals;
    TColInfoList cols;
    for (auto _ : state) {
        TCells cells(&globals, &cols);
        for (int r = 0; r < rows; ++r) {
            cells.AddRow(TRowRecord::CreateStandard(uint16_t(r * step)));
            cells.AddCell(TNumberRecord::CreateFromData(uint16_t(r * step), 1, 15), r * step);
        }
        cells.FixRows();
        benchmark::DoNotOptimize(cells.TotalSize());
    }
}

void BM_Load_Plain(benchmark::State &state)
{
    const int rows = int(state.range(0)), step = Spacing(rows);
    for (auto _ : state) {
        std::vector<std::unique_ptr<TBaseRecord>> records;
        int64_t size = 0;
        for (int r = 0; r < rows; ++r) {
            records.emplace_back(TRowRecord::CreateStandard(uint16_t(r * step)));
            records.emplace_back(TNumberRecord::CreateFromData(uint16_t(r * step), 1, 15));
            size += records[records.size() - 2]->TotalSize() + records.back()->TotalSize();
        }
        benchmark::DoNotOptimize(size);
    }
}

} // namespace

BENCHMARK(BM_Load_Store)->Arg(64)->Arg(1024)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load_Plain)->Arg(64)->Arg(1024)->Arg(16384)->Arg(65536)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) { return RunWithRatio(argc, argv, "BM_Load_Store", "store / plain, rows"); }
