// A 100,000 x 10 grid with one fixed column exported to HTML and to XML, each beside a plain loop
// that writes the same table (the same tags around the same cell texts) to a file. Each export should stay within
// 4 times its plain loop: a cell's style is found by hash, not by a search of the styles so far.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "grid/core/base/ProGrid.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCols = 10;
constexpr int kRows = 100000;

QTemporaryDir *g_dir = nullptr;
TProStringGrid *g_grid = nullptr;

void MakeGrid()
{
    g_grid = new TProStringGrid(nullptr);
    g_grid->SetColCount(kCols);
    g_grid->SetRowCount(kRows);
    g_grid->SetFixedCols(1);
    g_grid->HTMLSettings()->ExportImages = false;
    uint32_t state = 4711;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            state = state * 134775813u + 1u;
            g_grid->SetCells(c, r, c % 3 == 0 ? QStringLiteral("species %1").arg(state % 5000) : QString::number(state % 100000));
        }
    // A few looks of their own, as a real table has.
    for (int r = 1; r < kRows; r += 7)
        g_grid->SetFontStyles(r % kCols, r, TFontStyles{fsBold});
}

void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile f(g_dir->filePath(Name));
    f.open(QIODevice::WriteOnly);
    f.write(Bytes);
}

// The same HTML rows and cells, without styles found per cell.
void BM_PlainHTML(benchmark::State &state)
{
    for (auto _ : state) {
        QString s = QStringLiteral("<style>\r\n.c0 {font-size:8pt}\r\n</style>\r\n<TABLE BORDER=\"1\">\r\n");
        for (int r = 0; r < kRows; ++r) {
            s += QStringLiteral("<TR>\r\n");
            for (int c = 0; c < kCols; ++c) {
                s += QStringLiteral("<TD class=\"c0\">");
                s += g_grid->Cells(c, r);
                s += QStringLiteral("</td>\r\n");
            }
            s += QStringLiteral("</TR>\r\n");
        }
        s += QStringLiteral("</TABLE>\r\n");
        WriteFile(QStringLiteral("plain.html"), s.toLatin1());
    }
}
BENCHMARK(BM_PlainHTML)->Unit(benchmark::kMillisecond);

void BM_SaveToHTML(benchmark::State &state)
{
    for (auto _ : state)
        g_grid->SaveToHTML(g_dir->filePath(QStringLiteral("grid.html")), false, false);
}
BENCHMARK(BM_SaveToHTML)->Unit(benchmark::kMillisecond);

// The same XML records and fields, the texts written as they are.
void BM_PlainXML(benchmark::State &state)
{
    for (auto _ : state) {
        QString open[kCols], close[kCols];
        for (int c = 0; c < kCols; ++c) {
            open[c] = QStringLiteral("<FIELD%1>").arg(c);
            close[c] = QStringLiteral("</FIELD%1>\r\n").arg(c);
        }
        QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list>\r\n");
        for (int r = 0; r < kRows; ++r) {
            s += QStringLiteral("<row>\r\n");
            for (int c = 0; c < kCols; ++c) {
                s += open[c];
                s += g_grid->Cells(c, r);
                s += close[c];
            }
            s += QStringLiteral("</row>\r\n");
        }
        s += QStringLiteral("</list>\r\n");
        WriteFile(QStringLiteral("plain.xml"), s.toLatin1());
    }
}
BENCHMARK(BM_PlainXML)->Unit(benchmark::kMillisecond);

void BM_SaveToXML(benchmark::State &state)
{
    for (auto _ : state)
        g_grid->SaveToXML(g_dir->filePath(QStringLiteral("grid.xml")), QStringLiteral("list"), QStringLiteral("row"),
                          nullptr, true);
}
BENCHMARK(BM_SaveToXML)->Unit(benchmark::kMillisecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    if (Times["BM_PlainHTML"] > 0)
        std::printf("SaveToHTML of 100000 x 10 / plain loop = %.2f (goal 4)\n", Times["BM_SaveToHTML"] / Times["BM_PlainHTML"]);
    if (Times["BM_PlainXML"] > 0)
        std::printf("SaveToXML of 100000 x 10 / plain loop = %.2f (goal 4)\n", Times["BM_SaveToXML"] / Times["BM_PlainXML"]);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            MakeGrid();
        },
        [] {
            delete g_grid;
            delete g_dir;
        },
        &reporter);
}
