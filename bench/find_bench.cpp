// Find and Replace over 1,000 x 1,000 normal cells, each beside a plain version that keeps the
// same texts in its own row-major vector of strings and shares nothing with the grid:
// - Find of a text that no cell holds, regardless of case, against a loop over the vector that
//   asks each text whether it holds the search text (one QStringMatcher, case-insensitive, made
//   before the loop);
// - Replace of a text that about one cell in seventeen holds, regardless of case, against a loop
//   over the vector that finds it the same way and replaces it (QString::replace,
//   case-insensitive) in each text holding it.
// Both sides start from the filled texts and are put back outside the timing. The ratios are
// printed at the end (goal 1.5).
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "grid/core/base/ProGrid.h"
#include <QStringMatcher>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 1000;

QString CellText(int c, int r) { return QStringLiteral("Sp%1 site%2").arg(r * 31 + c).arg(c % 17); }

TProStringGrid *Grid()
{
    static TProStringGrid *g = [] {
        auto *grid = new TProStringGrid(nullptr);
        grid->SetColCount(kSize + 1);
        grid->SetRowCount(kSize + 1);
        for (int r = 1; r <= kSize; ++r)
            for (int c = 1; c <= kSize; ++c)
                grid->SetCells(c, r, CellText(c, r));
        return grid;
    }();
    return g;
}

// The same texts, row after row.
std::vector<QString> &PlainCells()
{
    static std::vector<QString> cells = [] {
        std::vector<QString> v;
        v.reserve(size_t(kSize) * kSize);
        for (int r = 1; r <= kSize; ++r)
            for (int c = 1; c <= kSize; ++c)
                v.push_back(CellText(c, r));
        return v;
    }();
    return cells;
}

const QString kAbsent = QStringLiteral("no such text");
const QString kPresent = QStringLiteral("SITE16"), kPresentBack = QStringLiteral("site16");
const QString kReplacement = QStringLiteral("place16");

void BM_PlainCaseInsensitiveSearch(benchmark::State &state)
{
    const std::vector<QString> &cells = PlainCells();
    for (auto _ : state) {
        const QStringMatcher matcher(kAbsent, Qt::CaseInsensitive);
        qsizetype found = -1;
        for (size_t i = 0; i < cells.size(); ++i)
            if (matcher.indexIn(cells[i]) >= 0) {
                found = qsizetype(i);
                break;
            }
        if (found != -1)
            state.SkipWithError("found a text no cell holds");
        benchmark::DoNotOptimize(found);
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

int PlainReplace(std::vector<QString> &Cells, const QString &From, const QString &To)
{
    int n = 0;
    const QStringMatcher matcher(From, Qt::CaseInsensitive);
    for (QString &t : Cells)
        if (matcher.indexIn(t) >= 0) {
            t.replace(From, To, Qt::CaseInsensitive);
            ++n;
        }
    return n;
}

void BM_PlainCaseInsensitiveReplace(benchmark::State &state)
{
    std::vector<QString> &cells = PlainCells();
    int n = 0;
    for (auto _ : state) {
        n = PlainReplace(cells, kPresent, kReplacement);
        state.PauseTiming();
        PlainReplace(cells, kReplacement, kPresentBack);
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
        std::printf("Find 1000 x 1000 / plain case-insensitive search = %.2f (goal 1.5)\n",
                    Times["BM_Find"] / Times["BM_PlainCaseInsensitiveSearch"]);
    if (Times["BM_PlainCaseInsensitiveReplace"] > 0)
        std::printf("Replace 1000 x 1000 / plain case-insensitive replace = %.2f (goal 1.5)\n",
                    Times["BM_Replace"] / Times["BM_PlainCaseInsensitiveReplace"]);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(argc, argv, {}, {}, &reporter);
}
