// Opening a matrix file of one long line in the grid (LoadFromCSV on a fresh grid after Clear, as
// the main window opens a matrix) beside a plain split of the same file into a vector of strings
// (read, decode with Qt's Latin-1 decoder, cut at the blanks; no code of the program's own). Both start cold every time: the file is read again and the
// grid or the vector is new. Lines of 1.25 and 2.5 million cells: the grid should stay within
// 3 times the plain split, and its time per cell flat. The ratios are printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchPlainSplit.h"
#include "grid/core/base/ProGrid.h"
#include <QTemporaryDir>
#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QTemporaryDir *g_dir = nullptr;
std::map<int, QString> g_files;

// Thousands of cells on the line.
constexpr int kSizes[] = {1250, 2500};

QString WriteLine(int Cells)
{
    const QString path = g_dir->filePath(QStringLiteral("line%1.txt").arg(Cells));
    WriteZeroOneLines(path, 1, Cells);
    return path;
}

void BM_PlainSplit(benchmark::State &state)
{
    const int cells = int(state.range(0)) * 1000;
    for (auto _ : state) {
        std::vector<QString> v = PlainSplit(g_files[int(state.range(0))]);
        state.PauseTiming();
        if (int(v.size()) != cells)
            state.SkipWithError("wrong cell count");
        v = {};
        state.ResumeTiming();
    }
}

void BM_GridOpen(benchmark::State &state)
{
    const int cells = int(state.range(0)) * 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TProStringGrid>(nullptr);
        grid->SetDelimiter(' ');
        grid->Clear();
        state.ResumeTiming();
        grid->LoadFromCSV(g_files[int(state.range(0))], -1);
        state.PauseTiming();
        if (grid->ColCount() != cells || grid->RowCount() != 1 || grid->Cells(cells - 1, 0).isEmpty())
            state.SkipWithError("wrong dimensions");
        grid.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PlainSplit)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridOpen)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (int k : kSizes) {
        const std::string suffix = "/" + std::to_string(k) + "/iterations:3";
        const double grid = Times["BM_GridOpen" + suffix], plain = Times["BM_PlainSplit" + suffix];
        if (grid > 0 && plain > 0)
            std::printf("one line of %.2f million cells: grid %.0f ms (%.0f ms per million), plain split %.0f ms; "
                        "grid / plain = %.2f (goal: 3 or less)\n",
                        k / 1000.0, grid, grid * 1000.0 / k, plain, grid / plain);
    }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            for (int k : kSizes)
                g_files[k] = WriteLine(k * 1000);
        },
        [] { delete g_dir; }, &reporter);
}
