// A results table's columns widened to their texts (FitColumnsToText) on 6,000 and 100,000 rows
// of a species table (names, then four 0/1 columns), against a plain QFontMetrics loop that
// measures every text of a copy of the same table. The ratio should stay below 1.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/AnalysisSupport.h"
#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kCols = 5;

// Titles in row 0, names in column 0 (one long name near the end, as in a real list), 0 and 1
// elsewhere.
QString CellText(int c, int r, int Rows)
{
    if (r == 0)
        return c == 0 ? QStringLiteral("species") : QStringLiteral("site%1").arg(c);
    if (c > 0)
        return (r + c) % 3 ? QStringLiteral("1") : QStringLiteral("0");
    return r == Rows - 9 ? QStringLiteral("Camarhynchus_pallidus_productus_x_heliobates") : QStringLiteral("Species_%1").arg(r);
}

struct TTable
{
    std::unique_ptr<TProStringGrid> Grid;
    std::vector<QStringList> Columns;
};

// The grid of a size, and the same texts apart, column by column.
TTable &Table(int Rows)
{
    static std::map<int, TTable> tables;
    TTable &t = tables[Rows];
    if (!t.Grid) {
        t.Grid = std::make_unique<TProStringGrid>(nullptr);
        t.Grid->SetColCount(kCols);
        t.Grid->SetRowCount(Rows + 1);
        t.Columns.resize(kCols);
        for (int c = 0; c < kCols; ++c)
            for (int r = 0; r <= Rows; ++r) {
                t.Grid->SetCells(c, r, CellText(c, r, Rows));
                t.Columns[c] << CellText(c, r, Rows);
            }
    }
    return t;
}

void BM_FitColumnsToText(benchmark::State &state)
{
    TTable &t = Table(int(state.range(0)));
    for (auto _ : state) {
        for (int c = 0; c < kCols; ++c)
            t.Grid->SetColWidths(c, 10);
        FitColumnsToText(t.Grid.get());
        benchmark::DoNotOptimize(t.Grid->ColWidths(0));
    }
}
BENCHMARK(BM_FitColumnsToText)->Arg(6000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PlainWidestTexts(benchmark::State &state)
{
    TTable &t = Table(int(state.range(0)));
    const QFont body = t.Grid->Font()->ToQFont(), fixed = t.Grid->FixedFont()->ToQFont();
    for (auto _ : state) {
        const QFontMetrics bodyMetrics(body), fixedMetrics(fixed);
        for (int c = 0; c < kCols; ++c) {
            int widest = 0;
            for (int r = 0; r < t.Columns[c].size(); ++r)
                widest = std::max(widest, (r == 0 || c == 0 ? fixedMetrics : bodyMetrics).horizontalAdvance(t.Columns[c][r]));
            benchmark::DoNotOptimize(widest);
        }
    }
}
BENCHMARK(BM_PlainWidestTexts)->Arg(6000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (const char *rows : {"6000", "100000"}) {
        const double fit = Times[std::string("BM_FitColumnsToText/") + rows];
        const double plain = Times[std::string("BM_PlainWidestTexts/") + rows];
        if (plain > 0)
            std::printf("FitColumnsToText %s rows / plain loop over every text = %.3f (goal below 1)\n", rows, fit / plain);
    }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(argc, argv, {}, {}, &reporter);
}
