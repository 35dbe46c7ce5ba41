// Find and Replace over 1,000 x 1,000 normal cells, each beside its plain limit:
// - Find of a text that no cell holds, against a loop that asks each cell's text, as read from
//   the grid, whether it holds the text regardless of case;
// - Replace of a text that about one cell in seventeen holds, regardless of case, against a loop
//   that does the same over a plain string grid of the same texts, writing back each cell it changed.
// Both sides start from the filled grids. The ratios should stay within 2.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kSize = 1000;

QString CellText(int c, int r) { return QStringLiteral("Sp%1 site%2").arg(r * 31 + c).arg(c % 17); }

// A kSize x kSize grid of the given class, filled once.
template <class TGrid> TGrid *Filled()
{
    static TGrid *g = [] {
        auto *grid = new TGrid(nullptr);
        grid->SetColCount(kSize + 1);
        grid->SetRowCount(kSize + 1);
        for (int r = 1; r <= kSize; ++r)
            for (int c = 1; c <= kSize; ++c)
                grid->SetCells(c, r, CellText(c, r));
        return grid;
    }();
    return g;
}

TProStringGrid *Grid() { return Filled<TProStringGrid>(); }
TStringGrid *PlainGrid() { return Filled<TStringGrid>(); }

const QString kAbsent = QStringLiteral("no such text");
const QString kPresent = QStringLiteral("SITE16"), kPresentBack = QStringLiteral("site16");
const QString kReplacement = QStringLiteral("place16");

void BM_PlainCaseInsensitiveSearch(benchmark::State &state)
{
    TProStringGrid *g = Grid();
    for (auto _ : state) {
        int hits = 0;
        for (int c = 1; c <= kSize; ++c)
            for (int r = 1; r <= kSize; ++r)
                hits += g->GetGridCell(c, r).contains(kAbsent, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_PlainCaseInsensitiveSearch)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State &state)
{
    TProStringGrid *g = Grid();
    for (auto _ : state) {
        const TPoint p = g->Find(TPoint(-1, -1), kAbsent, TFindParams());
        if (p.X != -1)
            state.SkipWithError("found a text no cell holds");
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

int PlainReplace(TStringGrid *g, const QString &From, const QString &To)
{
    int n = 0;
    for (int c = 1; c <= kSize; ++c)
        for (int r = 1; r <= kSize; ++r) {
            QString t = g->Cells(c, r);
            if (!t.contains(From, Qt::CaseInsensitive))
                continue;
            t.replace(From, To, Qt::CaseInsensitive);
            g->SetCells(c, r, t);
            ++n;
        }
    return n;
}

void BM_PlainCaseInsensitiveReplace(benchmark::State &state)
{
    TStringGrid *g = PlainGrid();
    int n = 0;
    for (auto _ : state) {
        n = PlainReplace(g, kPresent, kReplacement);
        state.PauseTiming();
        PlainReplace(g, kReplacement, kPresentBack);
        state.ResumeTiming();
    }
    state.counters["replaced"] = n;
}
BENCHMARK(BM_PlainCaseInsensitiveReplace)->Unit(benchmark::kMillisecond);

void BM_Replace(benchmark::State &state)
{
    TProStringGrid *g = Grid();
    int n = 0;
    for (auto _ : state) {
        n = g->Replace(kPresent, kReplacement, TFindParams());
        state.PauseTiming();
        g->Replace(kReplacement, kPresentBack, TFindParams());
        state.ResumeTiming();
    }
    state.counters["replaced"] = n;
    if (g->Cells(16, 1) != CellText(16, 1))
        state.SkipWithError("the texts did not come back");
}
BENCHMARK(BM_Replace)->Unit(benchmark::kMillisecond);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    if (Times["BM_PlainCaseInsensitiveSearch"] > 0)
        std::printf("Find 1000 x 1000 / case-insensitive loop = %.2f (goal 2)\n",
                    Times["BM_Find"] / Times["BM_PlainCaseInsensitiveSearch"]);
    if (Times["BM_PlainCaseInsensitiveReplace"] > 0)
        std::printf("Replace 1000 x 1000 / case-insensitive loop = %.2f (goal 2)\n",
                    Times["BM_Replace"] / Times["BM_PlainCaseInsensitiveReplace"]);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(argc, argv, {}, {}, &reporter);
}
