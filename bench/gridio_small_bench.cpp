// Workbook import and export of a small (8 x 12) and a mid-size (40 x 300) sheet with a grid, as
// File > Import and Export do them: XLSImport and XLSExport beside plain loops that do the same
// work through the file object cell by cell (open, read each value, put its text into the grid;
// set each value, save). Cold: a new grid for each run; warm: one grid used again, put back to a
// new grid's 5 x 5 with ResetGridTo between runs, by both sides. ExportInto writes into the sheet
// of an existing file (cleared first, as File > Export into a workbook does) beside a plain loop
// that opens the file, clears the sheet, sets each value and saves. The ratios are printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "bench/BenchWorkbookStream.h"
#include "framework/rtl/Variants.h"
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/input/GridReset.h"
#include "gridio/ProGridExcelIO.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct TSize
{
    int Rows, Cols;
    const char *Name;
};
constexpr TSize Sizes[2] = {{12, 8, "small"}, {300, 40, "mid"}};

QTemporaryDir *g_dir = nullptr;
QString g_books[2];
TProStringGrid *g_warm = nullptr;

QString Text(int r, int c) { return c % 4 == 0 ? QStringLiteral("Species %1").arg((r * 7 + c) % 500) : QString::number(r + c); }

std::unique_ptr<TProStringGrid> NewGrid()
{
    auto g = std::make_unique<TProStringGrid>(nullptr);
    ResetGridTo(*g, 5, 5, 1, 1);
    return g;
}

// The grid a run works in: a new one (cold) or the one kept, put back to a new grid's state.
TProStringGrid &GridFor(bool Warm, std::unique_ptr<TProStringGrid> &Cold)
{
    if (!Warm) {
        Cold = NewGrid();
        return *Cold;
    }
    ResetGridTo(*g_warm, 5, 5, 1, 1);
    return *g_warm;
}

void Fill(TProStringGrid &G, const TSize &S)
{
    G.SetColCount(S.Cols + 1);
    G.SetRowCount(S.Rows + 1);
    for (int r = 0; r < S.Rows; ++r)
        for (int c = 0; c < S.Cols; ++c)
            G.SetCells(c + 1, r + 1, Text(r, c));
}

void BM_Import(benchmark::State &state)
{
    const int size = int(state.range(0));
    const bool warm = state.range(1);
    for (auto _ : state) {
        std::unique_ptr<TProStringGrid> cold;
        TProStringGrid &g = GridFor(warm, cold);
        TProGridExcelIO io;
        io.SetProStringGrid(&g);
        io.XLSImport(g_books[size]);
        benchmark::DoNotOptimize(g.Cells(1, 1));
    }
}

// The file opened, every cell's value read and its text put into a grid sized to the sheet.
void BM_PlainImport(benchmark::State &state)
{
    const int size = int(state.range(0));
    const bool warm = state.range(1);
    const TSize &S = Sizes[size];
    for (auto _ : state) {
        std::unique_ptr<TProStringGrid> cold;
        TProStringGrid &g = GridFor(warm, cold);
        TXLSFile F(nullptr);
        F.Connect();
        F.OpenFile(g_books[size]);
        F.SetActiveSheet(1);
        g.SetColCount(F.MaxCol() + 1);
        g.SetRowCount(F.MaxRow() + 1);
        for (int r = 1; r <= F.MaxRow(); ++r)
            for (int c = 1; c <= F.MaxCol(); ++c)
                g.SetCells(c, r, VarToStr(F.GetCellValue(r, c)));
        F.Disconnect();
        if (g.Cells(S.Cols, S.Rows).isEmpty()) {
            state.SkipWithError("the plain import missed cells");
            break;
        }
    }
}

// Runs Export on a filled grid: one filled once when warm, a new one each run when cold. With
// Into, the existing workbook is written there again before every run, outside the timing, so that
// each run opens the same file.
template <class Fn> void ExportRuns(benchmark::State &state, Fn &&Export, const QString &Into = QString())
{
    const int size = int(state.range(0));
    const bool warm = state.range(1);
    std::unique_ptr<TProStringGrid> kept;
    if (warm) {
        kept = NewGrid();
        Fill(*kept, Sizes[size]);
    }
    for (auto _ : state) {
        if (!Into.isEmpty()) {
            state.PauseTiming();
            QFile::remove(Into);
            QFile::copy(g_books[size], Into);
            state.ResumeTiming();
        }
        std::unique_ptr<TProStringGrid> cold;
        if (!warm) {
            cold = NewGrid();
            Fill(*cold, Sizes[size]);
        }
        Export(warm ? *kept : *cold);
    }
}

void BM_Export(benchmark::State &state)
{
    const QString path = g_dir->filePath(QStringLiteral("export.xls"));
    ExportRuns(state, [&path](TProStringGrid &g) {
        TProGridExcelIO io;
        io.SetProStringGrid(&g);
        io.Options()->SetExportOverwrite(omAlways);
        io.XLSExport(path, QString(), -1, 1, InsertInSheet_Clear);
    });
}

// A new file, every grid text set as the cell's value, saved.
void BM_PlainExport(benchmark::State &state)
{
    const QString path = g_dir->filePath(QStringLiteral("plain.xls"));
    ExportRuns(state, [&path](TProStringGrid &g) {
        TXLSFile F(nullptr, true);
        F.Connect();
        F.NewFile(1);
        F.SetActiveSheet(1);
        for (int r = 1; r < g.RowCount(); ++r)
            for (int c = 1; c < g.ColCount(); ++c)
                F.SetCellValue(r, c, Variant(g.Cells(c, r)));
        F.Save(true, path, {}, {});
        F.Disconnect();
    });
}

void BM_ExportInto(benchmark::State &state)
{
    const QString path = g_dir->filePath(QStringLiteral("into.xls"));
    ExportRuns(
        state,
        [&path](TProStringGrid &g) {
            TProGridExcelIO io;
            io.SetProStringGrid(&g);
            io.Options()->SetExportOverwrite(omNever);
            io.XLSExport(path, QStringLiteral("Sheet1"), -1, 1, InsertInSheet_Clear);
        },
        path);
}

// The file opened, its first sheet cleared, every grid text set as the cell's value, saved.
void BM_PlainExportInto(benchmark::State &state)
{
    const QString path = g_dir->filePath(QStringLiteral("plain_into.xls"));
    ExportRuns(
        state,
        [&path](TProStringGrid &g) {
            TXLSFile F(nullptr);
            F.Connect();
            F.OpenFile(path);
            F.SetActiveSheet(1);
            F.ClearSheet();
            for (int r = 1; r < g.RowCount(); ++r)
                for (int c = 1; c < g.ColCount(); ++c)
                    F.SetCellValue(r, c, Variant(g.Cells(c, r)));
            F.AllowOverwritingFiles = true;
            F.Save(true, path, {}, {});
            F.Disconnect();
        },
        path);
}

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (const char *what : {"Import", "Export", "ExportInto"})
        for (int size = 0; size < 2; ++size)
            for (const char *warm : {"0", "1"}) {
                const std::string args = "/" + std::to_string(size) + "/" + warm;
                const double own = Times[std::string("BM_") + what + args];
                const double plain = Times[std::string("BM_Plain") + what + args];
                if (plain > 0)
                    std::printf("%s %s %s / plain = %.2f\n", what, Sizes[size].Name, *warm == '1' ? "warm" : "cold",
                                own / plain);
            }
}

} // namespace

BENCHMARK(BM_Import)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainImport)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Export)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainExport)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportInto)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainExportInto)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            for (int i = 0; i < 2; ++i) {
                g_books[i] = g_dir->filePath(QStringLiteral("book%1.xls").arg(i));
                WriteSpeciesWorkbook(g_books[i], Sizes[i].Rows, Sizes[i].Cols);
            }
            g_warm = NewGrid().release();
        },
        [] {
            delete g_warm;
            delete g_dir;
        },
        &reporter);
}
