// Grid export to a workbook: XLSExport of a 2200-row, 200-column grid of numbers and repeated
// texts (a title row and column besides), beside a plain loop that writes the same texts as
// LABEL records into the "Workbook" stream of a compound file. Goal: within 20 times the plain
// loop. Also a small workbook control of three sheets of 8 rows x 12 columns (a few plots)
// exported in workbook mode as texts, every sheet shown on the way, beside the same plain loop
// over its texts: what a small workbook costs beyond its cells. The ratios are printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "bench/BenchWorkbookExport.h"
#include "bench/BenchWorkbookStream.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "gridio/ProGridExcelIO.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 2200, Columns = 200;
QTemporaryDir *g_dir = nullptr;
TProStringGrid *g_grid = nullptr;

void MakeGrid()
{
    g_grid = new TProStringGrid(nullptr);
    g_grid->SetColCount(Columns + 1);
    g_grid->SetRowCount(Rows + 1);
    g_grid->SetCells(0, 0, QStringLiteral("species"));
    for (int c = 1; c <= Columns; ++c)
        g_grid->SetCells(c, 0, QStringLiteral("site%1").arg(c));
    for (int r = 1; r <= Rows; ++r) {
        g_grid->SetCells(0, r, QStringLiteral("Species %1").arg(r));
        for (int c = 1; c <= Columns; ++c)
            g_grid->SetCells(c, r, c % 4 == 0 ? QStringLiteral("Species %1").arg((r * 7 + c) % 500)
                                              : FloatToStr(c % 2 ? r * 0.37 + c : double(r + c)));
    }
}

void BM_XLSExport(benchmark::State &state)
{
    const QString path = g_dir->filePath(QStringLiteral("export.xls"));
    TProGridExcelIO io;
    io.SetProStringGrid(g_grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.Options()->SetExportOverwrite(omAlways);
    for (auto _ : state)
        io.XLSExport(path, QString(), -1, 1, InsertInSheet_Clear);
    state.SetItemsProcessed(state.iterations() * (Rows + 1) * (Columns + 1));
}

void Le16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// A cell's text as a LABEL record (16-bit characters), rec its buffer.
void WriteLabel(TOle2File &f, QByteArray &rec, int r, int c, const QString &t)
{
    rec.clear();
    Le16(rec, 0x0204);
    Le16(rec, 9 + 2 * int(t.size()));
    Le16(rec, r);
    Le16(rec, c);
    Le16(rec, 15);
    Le16(rec, int(t.size()));
    rec.append(char(1));
    rec.append(reinterpret_cast<const char *>(t.utf16()), 2 * t.size());
    f.WriteMem(rec.constData(), int(rec.size()));
}

// Every cell's text read from the grid and written as a LABEL record.
void BM_PlainLoop(benchmark::State &state)
{
    QByteArray rec;
    for (auto _ : state) {
        WithStream([&](TOle2File &f) {
            for (int r = 0; r <= Rows; ++r)
                for (int c = 0; c <= Columns; ++c)
                    WriteLabel(f, rec, r, c, g_grid->Cells(c, r));
        });
    }
    state.SetItemsProcessed(state.iterations() * (Rows + 1) * (Columns + 1));
}

constexpr int SmallSheets = 3, SmallRows = 8, SmallColumns = 12;
// Made after the application object and freed before it.
TForm *g_form = nullptr;
TProGridWorkbook *g_book = nullptr;

QString SmallText(int s, int c, int r)
{
    if (c == 1)
        return QStringLiteral("Species %1").arg((r * 7 + s) % 50);
    return c % 3 ? FloatToStr(r * 0.37 + c + s) : QString();
}

// Sheet s of the small workbook: texts below a fixed row and right of a fixed column.
void FillSmall(TProStringGrid *g, int s)
{
    g->SetColCount(SmallColumns + 1);
    g->SetRowCount(SmallRows + 1);
    for (int r = 1; r <= SmallRows; ++r)
        for (int c = 1; c <= SmallColumns; ++c)
            g->SetCells(c, r, SmallText(s, c, r));
}

void BM_SmallWorkbookExport(benchmark::State &state)
{
    g_book->Sheets()->Clear();
    for (int s = 0; s < SmallSheets; ++s) {
        g_book->AddSheet(QStringLiteral("Plot %1").arg(s + 1));
        FillSmall(g_book->Grid(), s);
    }
    g_book->SetActiveSheet(0);
    const QString path = g_dir->filePath(QStringLiteral("plots.xls"));
    for (auto _ : state)
        ExportTextsInWorkbookMode(g_book, path);
    g_book->Sheets()->Clear();
}

// The small workbook's texts, read from three grids, as LABEL records.
void BM_SmallPlainLoop(benchmark::State &state)
{
    std::vector<std::unique_ptr<TProStringGrid>> grids;
    for (int s = 0; s < SmallSheets; ++s) {
        grids.push_back(std::make_unique<TProStringGrid>(nullptr));
        FillSmall(grids.back().get(), s);
    }
    QByteArray rec;
    for (auto _ : state) {
        WithStream([&](TOle2File &f) {
            for (const auto &g : grids)
                for (int r = 0; r <= SmallRows; ++r)
                    for (int c = 0; c <= SmallColumns; ++c)
                        WriteLabel(f, rec, r, c, g->Cells(c, r));
        });
    }
}

// A benchmark's time by the start of its name (a minimum time adds to the name).
double TimeOf(TTimesReporter::TValues &Times, const std::string &Name)
{
    for (const auto &[name, t] : Times)
        if (name.rfind(Name, 0) == 0)
            return t;
    return 0;
}

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double plain = TimeOf(Times, "BM_PlainLoop");
    if (plain > 0)
        std::printf("XLSExport of %d x %d / plain record loop = %.2f (goal 20)\n", Columns, Rows,
                    TimeOf(Times, "BM_XLSExport") / plain);
    const double small = TimeOf(Times, "BM_SmallPlainLoop");
    if (small > 0)
        std::printf("workbook-mode export of %d sheets of %d x %d / plain record loop = %.1f\n", SmallSheets,
                    SmallColumns, SmallRows, TimeOf(Times, "BM_SmallWorkbookExport") / small);
}

} // namespace

// Several runs each: the first export of a process also makes the engine's cell record pools.
BENCHMARK(BM_XLSExport)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SmallWorkbookExport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallPlainLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            MakeGrid();
            g_form = new TForm(nullptr);
            g_form->SetBounds(0, 0, 1024, 768);
            g_book = new TProGridWorkbook(g_form);
            g_book->SetBounds(0, 0, 1000, 700);
            g_book->SetParent(g_form);
        },
        [] {
            delete g_form;
            delete g_grid;
            delete g_dir;
        },
        &reporter);
}
