// Workbook import with the cells' looks and locks, beside the same import without them: a sheet
// of one 256-column title row and 65,535 rows of one name each (a species list whose sites are
// all still empty). The looks should cost what the sheet holds, not its rows times its widest
// row. Goal: the heap the grid keeps with looks within 2 times the heap without them; the ratios
// of memory and time are printed at the end.
// The workbook is built with the file object; TARVIX_WIDE_SPARSE_XLS names another to import
// instead (the one LibreOffice writes from such a CSV, say).
#include "bench/BenchMain.h"
#include "bench/BenchMemory.h"
#include "bench/BenchRatio.h"
#include "framework/rtl/Variants.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int Rows = 65536, Columns = 256;
QTemporaryDir *g_dir = nullptr;
QString g_file;

void MakeFile()
{
    g_file = qEnvironmentVariable("TARVIX_WIDE_SPARSE_XLS");
    if (!g_file.isEmpty())
        return;
    g_file = g_dir->filePath("wide_sparse.xls");
    TXLSFile f(nullptr, true);
    f.Connect();
    f.NewFile(1);
    f.SetActiveSheet(1);
    f.SetCellValue(1, 1, Variant(QStringLiteral("species")));
    for (int c = 2; c <= Columns; ++c)
        f.SetCellValue(1, c, Variant(QStringLiteral("site%1").arg(c - 1)));
    for (int r = 2; r <= Rows; ++r)
        f.SetCellValue(r, 1, Variant(QStringLiteral("Species %1").arg(r)));
    f.Save(true, g_file, {}, {});
    f.Disconnect();
}

// Arg 1: looks and locks imported; 0: neither. The counter is what the grid holds afterwards.
void BM_Import(benchmark::State &state)
{
    const bool Looks = state.range(0) != 0;
    double Kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<TProStringGrid>(nullptr);
        TProGridExcelIO io;
        io.SetProStringGrid(g.get());
        io.Options()->SetImportCellProperties(Looks);
        io.Options()->SetImportLockedCellsAsReadonly(Looks);
        const double before = HeapInUse();
        state.ResumeTiming();
        io.XLSImport(g_file);
        state.PauseTiming();
        Kept = HeapInUse() - before;
        benchmark::DoNotOptimize(g->Cells(1, Rows - 1));
        g.reset();
        state.ResumeTiming();
    }
    state.counters[Looks ? "looks_bytes" : "plain_bytes"] = Kept;
}

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &Counters)
{
    const double on = Counters["looks_bytes"], off = Counters["plain_bytes"];
    const double ton = Times["BM_Import/1"], toff = Times["BM_Import/0"];
    if (on > 0 && off > 0)
        std::printf("grid memory with looks %.1f MB, without %.1f MB: looks / without = %.2f\n", on / 1048576.0,
                    off / 1048576.0, on / off);
    if (ton > 0 && toff > 0)
        std::printf("import time with looks %.0f ms, without %.0f ms: looks / without = %.2f\n", ton, toff, ton / toff);
}

} // namespace

BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            MakeFile();
        },
        [] { delete g_dir; }, &reporter);
}
