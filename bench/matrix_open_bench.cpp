// File > Open > "Space delimited (.txt)" of a matrix file of two lines of 1.25 million cells each
// ("0" and "1" cut by single blanks, each line ended by CR LF), through the main window with the
// file dialog answered, beside a plain split of the same file: read it, decode the bytes with
// Qt's Latin-1 decoder, cut at blanks and line ends into a new vector of strings. Both sides start
// cold every round: the main window holds its small default matrix (the matrix the open replaces
// is freed outside the timing), the vector is new and freed outside the timing. The open includes
// what the main window does after reading (locking the titles, sizing the columns to their
// titles). The ratio open / plain split is printed at the end (goal: 3 or less).
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchPlainSplit.h"
#include "bench/BenchRatio.h"
#include "framework/controls/UiSeam.h"
#include "workspace/TarvixMain.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCells = 1250000;

QTemporaryDir *g_dir = nullptr;
QString g_file;

QString WriteMatrix()
{
    const QString path = g_dir->filePath(QStringLiteral("matrix.txt"));
    WriteZeroOneLines(path, 2, kCells);
    return path;
}

void BM_PlainSplit(benchmark::State &state)
{
    bool split = true;
    for (auto _ : state) {
        std::vector<QString> v = PlainSplit(g_file);
        state.PauseTiming();
        split = split && v.size() == size_t(2) * kCells;
        v = {};
        state.ResumeTiming();
    }
    if (!split)
        state.SkipWithError("wrong cell count");
}
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileOpen(benchmark::State &state)
{
    TProStringGrid *g = Tarvix->MainGrid;
    bool opened = true;
    for (auto _ : state) {
        state.PauseTiming();
        Tarvix->Close1Click(nullptr);
        TUiScript script;
        script.FileNameNext(g_file);
        state.ResumeTiming();
        Tarvix->Spacedelimitedtext1Click(nullptr);
        state.PauseTiming();
        opened = opened && g->ColCount() == kCells && g->RowCount() == 2 && !g->Cells(kCells - 1, 1).isEmpty() &&
                 script.Messages().isEmpty();
        state.ResumeTiming();
    }
    Tarvix->Close1Click(nullptr);
    if (!opened)
        state.SkipWithError("the matrix did not open");
}
BENCHMARK(BM_FileOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double open = Times["BM_FileOpen/iterations:5"], plain = Times["BM_PlainSplit/iterations:5"];
    if (open > 0 && plain > 0)
        std::printf("File > Open of two lines of 1.25 million cells: %.0f ms, plain split %.0f ms; "
                    "open / plain split = %.2f (goal: 3 or less)\n",
                    open, plain, open / plain);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            g_file = WriteMatrix();
            StartMainWindow();
        },
        [] { delete g_dir; }, &reporter);
}
