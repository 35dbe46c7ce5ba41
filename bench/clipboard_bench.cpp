// The clipboard against loading a file: 100,000 rows of 5 tab-separated cells
// - pasted into an editable grid (the clipboard's text through PasteAt) should stay within 5 times
//   LoadFromCSV of the same text as a file;
// - copied back from the filled grid (CopyToClipBoard) within 3 times.
// The ratios are printed at the end.
#include "bench/BenchMain.h"
#include "framework/os/Clipbrd.h"
#include "grid/core/base/ProGrid.h"
#include <QFile>
#include <QTemporaryDir>
#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 5;
QTemporaryDir *g_dir = nullptr;
QString g_text, g_file;

void MakeData()
{
    // A fixed seed gives the same numbers in every run.
    uint32_t state = 777;
    QString t;
    // state >> 12 leaves 20 bits, at most 1048575, so seven digits and a separator make about 8
    // characters a cell, 4,000,000 in all.
    t.reserve(kRows * kCols * 8);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            state = state * 134775813u + 1u;
            // The tab goes before each cell but the first, so no row ends in one. BM_Copy compares
            // the whole text, separators included.
            if (c)
                t += QChar(9);
            t += QString::number(state >> 12);
        }
        t += QStringLiteral("\r\n");
    }
    g_text = t;
    g_file = g_dir->filePath("data.txt");
    QFile f(g_file);
    f.open(QIODevice::WriteOnly);
    // Digits, tabs and line ends are all ASCII, so the file holds the same characters as g_text.
    f.write(t.toLatin1());
}

std::unique_ptr<TProStringGrid> NewGrid()
{
    auto g = std::make_unique<TProStringGrid>(nullptr);
    g->SetOptions(g->Options() + goEditing);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    // Starting at 1 x 1 with nothing fixed, the grid gets its final size from the data that is
    // loaded or pasted.
    g->SetColCount(1);
    g->SetRowCount(1);
    return g;
}

void BM_LoadFromCSV(benchmark::State &state)
{
    for (auto _ : state) {
        auto g = NewGrid();
        g->SetDelimiter(QChar(9));
        g->LoadFromCSV(g_file, -1);
        benchmark::DoNotOptimize(g->RowCount());
        // Freeing the filled grid is kept out of the time; creating the empty one is in it.
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

void BM_Paste(benchmark::State &state)
{
    Clipboard()->SetAsText(g_text);
    for (auto _ : state) {
        auto g = NewGrid();
        int cols = 0, rows = 0;
        g->PasteAt(0, 0, cols, rows);
        // The grid began as 1 x 1, so this also shows that the paste made it grow.
        if (g->RowCount() != kRows || g->ColCount() != kCols)
            state.SkipWithError("paste lost rows");
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}

void BM_Copy(benchmark::State &state)
{
    // Filled once before the loop, so only the copying is timed.
    auto g = NewGrid();
    g->SetDelimiter(QChar(9));
    g->LoadFromCSV(g_file, -1);
    for (auto _ : state) {
        g->CopyToClipBoard();
        benchmark::DoNotOptimize(g->ClipTopLeft());
    }
    // Checked once, on the text that the last iteration left on the clipboard.
    if (Clipboard()->AsText() != g_text)
        state.SkipWithError("copy differs from the data");
}

BENCHMARK(BM_LoadFromCSV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

// Looks the times up by benchmark name, so renaming a benchmark means changing its key here. A
// load of 200 and a paste of 700 print 3.50.
void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double load = Times["BM_LoadFromCSV"];
    // A benchmark that did not run reads as 0; without a load time there is nothing to divide by.
    if (load <= 0)
        return;
    std::printf("paste of 100000 x 5 / LoadFromCSV = %.2f (goal 5)\n", Times["BM_Paste"] / load);
    std::printf("copy of 100000 x 5 / LoadFromCSV = %.2f (goal 3)\n", Times["BM_Copy"] / load);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            // The directory comes first because MakeData puts its file there.
            g_dir = new QTemporaryDir;
            MakeData();
        },
        [] { delete g_dir; }, &reporter);
}
