// Sorting and filtering a 100,000 x 10 grid. Sort by a numeric and by a text column is set beside
// a plain sort of the same keys, read from the cells of a string grid of the same size (the numbers
// parsed) in the timing, plus one pass that moves every row of that grid to its sorted place; the
// ratios are printed at the end (goal 2).
// ApplyFilter over all rows, and the worst wildcard pattern of many stars against 40 characters.
#include "bench/BenchMain.h"
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"

#include "bench/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;

// Column 1 numbers, column 2 words, the rest filler; row 0 is the fixed row.
QString CellText(int c, int r, std::mt19937 &rnd)
{
    if (c == 1)
        return QString::number(int(rnd() % 1000000)) + QStringLiteral(".5");
    if (c == 2) {
        QString w;
        for (int i = 0; i < 8; ++i)
            w += QChar('a' + int(rnd() % 26));
        return w;
    }
    return QString::number(r * kCols + c);
}

struct TScene
{
    std::unique_ptr<TProStringGrid> grid = std::make_unique<TProStringGrid>(nullptr);
    std::unique_ptr<TStringGrid> plain = std::make_unique<TStringGrid>(nullptr);

    TScene()
    {
        std::mt19937 rnd(42);
        grid->SetColCount(kCols);
        grid->SetRowCount(kRows + 1);
        plain->SetColCount(kCols);
        plain->SetRowCount(kRows + 1);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const QString t = CellText(c, r, rnd);
                grid->SetCells(c, r, t);
                plain->SetCells(c, r, t);
            }
    }
};

TScene *g_scene = nullptr;

void SortBy(benchmark::State &state, int Col)
{
    TProStringGrid &g = *g_scene->grid;
    const QString first = g.Cells(Col, 1);
    for (auto _ : state) {
        g.Sort(Col, sdAscending);
        state.PauseTiming();
        g.QUnSort();
        state.ResumeTiming();
    }
    if (g.Cells(Col, 1) != first)
        state.SkipWithError("the order was not restored");
}

void BM_QSortNumeric(benchmark::State &state) { SortBy(state, 1); }
BENCHMARK(BM_QSortNumeric)->Unit(benchmark::kMillisecond);

void BM_QSortText(benchmark::State &state) { SortBy(state, 2); }
BENCHMARK(BM_QSortText)->Unit(benchmark::kMillisecond);

// Every row of the plain grid to its sorted place, one move each along the cycles.
void MoveRows(TStringGrid &g, const std::vector<int> &order)
{
    const int spare = kRows + 1;
    std::vector<char> done(order.size(), 0);
    for (size_t s = 0; s < order.size(); ++s) {
        if (done[s] || order[s] == int(s))
            continue;
        g.MoveCellRow(int(s) + 1, spare);
        size_t cur = s;
        for (;;) {
            done[cur] = 1;
            const size_t src = size_t(order[cur]);
            if (src == s) {
                g.MoveCellRow(spare, int(cur) + 1);
                break;
            }
            g.MoveCellRow(int(src) + 1, int(cur) + 1);
            cur = src;
        }
    }
}

// The keys are read from the plain grid's cells inside the timing, as the grid's sort reads its
// own: numbers parsed, texts as they stand.
template <typename Key, typename Read>
void Baseline(benchmark::State &state, int Col, Read ReadKey)
{
    TStringGrid &g = *g_scene->plain;
    for (auto _ : state) {
        std::vector<std::pair<Key, int>> k;
        k.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            k.emplace_back(ReadKey(g.Cells(Col, i + 1)), i);
        std::sort(k.begin(), k.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<int> order(k.size());
        for (size_t i = 0; i < k.size(); ++i)
            order[i] = k[i].second;
        MoveRows(g, order);
        state.PauseTiming();
        // Back to the first order for the next round.
        std::vector<int> back(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            back[size_t(order[i])] = int(i);
        MoveRows(g, back);
        state.ResumeTiming();
    }
}

void BM_PlainSortNumeric(benchmark::State &state)
{
    Baseline<double>(state, 1, [](const QString &t) { return t.toDouble(); });
}
BENCHMARK(BM_PlainSortNumeric)->Unit(benchmark::kMillisecond);

void BM_PlainSortText(benchmark::State &state)
{
    Baseline<QString>(state, 2, [](const QString &t) { return t; });
}
BENCHMARK(BM_PlainSortText)->Unit(benchmark::kMillisecond);

void BM_ApplyFilter(benchmark::State &state)
{
    TProStringGrid &g = *g_scene->grid;
    g.Filter()->Clear();
    TFilterData *item = g.Filter()->Add();
    item->SetColumn(1);
    item->SetCondition(QStringLiteral(">500000"));
    int shown = 0;
    for (auto _ : state) {
        g.ApplyFilter();
        state.PauseTiming();
        shown = g.RowCount();
        g.RemoveLastFilter();
        state.ResumeTiming();
    }
    state.counters["shown"] = shown - 1;
    if (g.RowCount() != kRows + 1)
        state.SkipWithError("rows not restored");
}
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond);

void BM_WildcardManyStars(benchmark::State &state)
{
    const QString pattern = QStringLiteral("*a*a*a*a*a*a*a*a*b");
    const QString value(40, QChar('a'));
    bool m = true;
    for (auto _ : state) {
        m = MatchFilterExpression(pattern, value, true);
        benchmark::DoNotOptimize(m);
    }
    if (m)
        state.SkipWithError("matched");
}
BENCHMARK(BM_WildcardManyStars)->Unit(benchmark::kMicrosecond);

// Each sort's time over its plain counterpart.
void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (const char *kind : {"Numeric", "Text"}) {
        const std::string grid = std::string("BM_QSort") + kind, plain = std::string("BM_PlainSort") + kind;
        if (Times.count(grid) && Times.count(plain) && Times[plain] > 0)
            std::printf("Sort / plain sort of the keys read from the cells and row moves, %s: %.2f (goal 2)\n", kind, Times[grid] / Times[plain]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv, [] { g_scene = new TScene; }, [] { delete g_scene; }, &reporter);
}
