// Switching the sheets of a grid workbook and the grid's binary stream under it, on a sheet of
// 2,000 rows x 12 columns of species names and numbers (a field survey), against the plain work
// of copying the same texts out of the grid into a QVector<QString> and back:
// - the binary stream saved and loaded once / the copy out and back once;
// - a switch to the other sheet and back, neither sheet changed (two loads) / the copy out and
//   back twice;
// - the same switch with one cell typed on each sheet before it is left (two saves, two loads) /
//   the copy out and back twice, and the unchanged switch against it;
// - clearing a workbook of three such sheets / the copy out and back three times;
// - the workbook of two such sheets exported in workbook mode and imported back into the control,
//   every sheet switched to on the way / the copy out and back four times;
// - a small workbook of three sheets of 8 rows x 12 columns (a few plots) exported in workbook
//   mode, imported into a second control and every sheet of it shown / the same texts copied out
//   of three grids and back twice: what a workbook costs beyond its cells.
// - a switch between two such small sheets and back, a cell typed on each before it is left (two
//   saves, two loads) / the texts of the two sheets copied out and back once.
// The switches and exports end each round with the events it posted handled, as the program's
// event loop handles them between two commands. The ratios are printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "bench/BenchWorkbookExport.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/Streams.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "gridio/ProGridExcelIO.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 2000;
constexpr int kCols = 12;

QString Text(int c, int r)
{
    if (r == 0)
        return c == 0 ? QStringLiteral("Species") : QStringLiteral("Plot %1").arg(c);
    if (c == 0)
        return QStringLiteral("Species %1").arg((r * 7) % 500);
    return QString::number(r % 5 == 0 ? 0 : r * 0.37 + c, 'g', 6);
}

void Fill(TProStringGrid *g)
{
    g->SetColCount(kCols);
    g->SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            g->SetCells(c, r, Text(c, r));
}

// Made after the application object and freed before it.
TForm *g_form = nullptr;
TProGridWorkbook *g_book = nullptr;
// What the small workbook is imported into.
TProGridWorkbook *g_back = nullptr;
QTemporaryDir *g_dir = nullptr;

TProGridWorkbook *Book(int Sheets)
{
    g_book->Sheets()->Clear();
    for (int s = 0; s < Sheets; ++s) {
        g_book->AddSheet(QStringLiteral("Sheet %1").arg(s + 1));
        Fill(g_book->Grid());
    }
    g_book->SetActiveSheet(0);
    return g_book;
}

void BM_PlainCopy(benchmark::State &state)
{
    TProStringGrid *g = Book(1)->Grid();
    QVector<QString> texts;
    for (auto _ : state) {
        texts.clear();
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                texts.push_back(g->Cells(c, r));
        qsizetype i = 0;
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                g->SetCells(c, r, texts[i++]);
        benchmark::DoNotOptimize(texts.data());
    }
}

void BM_BinSaveLoad(benchmark::State &state)
{
    TProStringGrid *g = Book(1)->Grid();
    TMemoryStream ms;
    for (auto _ : state) {
        ms.Clear();
        g->SaveToBinStream(&ms);
        ms.SetPosition(0);
        g->LoadFromBinStream(&ms);
    }
    if (g->Cells(kCols - 1, kRows - 1) != Text(kCols - 1, kRows - 1))
        state.SkipWithError("the grid lost its texts");
}

void BM_SwitchThereAndBack(benchmark::State &state)
{
    TProGridWorkbook *b = Book(2);
    for (auto _ : state) {
        b->SetActiveSheet(1);
        b->SetActiveSheet(0);
        QCoreApplication::sendPostedEvents();
    }
    if (b->Grid()->Cells(kCols - 1, kRows - 1) != Text(kCols - 1, kRows - 1))
        state.SkipWithError("the sheet lost its texts");
}

void BM_SwitchEditedThereAndBack(benchmark::State &state)
{
    TProGridWorkbook *b = Book(2);
    TProStringGrid *g = b->Grid();
    int n = 0;
    for (auto _ : state) {
        g->SetCells(1, 1, QString::number(++n));
        b->SetActiveSheet(1);
        g->SetCells(1, 1, QString::number(++n));
        b->SetActiveSheet(0);
        QCoreApplication::sendPostedEvents();
    }
    if (g->Cells(1, 1) != QString::number(n - 1))
        state.SkipWithError("the sheet lost its typed text");
}

void BM_ClearThreeSheets(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TProGridWorkbook *b = Book(3);
        b->SetActiveSheet(2);
        state.ResumeTiming();
        b->Sheets()->Clear();
    }
}

void BM_WorkbookExportImport(benchmark::State &state)
{
    TProGridWorkbook *b = Book(2);
    const QString path = g_dir->filePath(QStringLiteral("survey.xls"));
    for (auto _ : state) {
        TProGridExcelIO io;
        io.SetProGridWorkbook(b);
        io.Options()->SetExportOverwrite(omAlways);
        io.XLSExport(path, QString(), -1, 1, InsertInSheet_Clear);
        io.XLSImport(path);
        QCoreApplication::sendPostedEvents();
    }
    b->SetActiveSheet(1);
    if (b->Sheets()->Count() != 2 || b->Grid()->Cells(1, kRows - 2).isEmpty())
        state.SkipWithError("the workbook did not come back");
}

constexpr int kSmallSheets = 3;
constexpr int kSmallRows = 8;
constexpr int kSmallCols = 12;

// Sheet s of the small workbook, filled, with its fixed row and column.
void FillSmall(TProStringGrid *g, int s)
{
    g->SetColCount(kSmallCols + 1);
    g->SetRowCount(kSmallRows + 1);
    for (int r = 1; r <= kSmallRows; ++r)
        for (int c = 1; c <= kSmallCols; ++c)
            g->SetCells(c, r, Text(c, r + s * kSmallRows));
}

void BM_SmallPlainCopy(benchmark::State &state)
{
    std::vector<std::unique_ptr<TProStringGrid>> grids;
    for (int s = 0; s < kSmallSheets; ++s) {
        grids.push_back(std::make_unique<TProStringGrid>(nullptr));
        FillSmall(grids.back().get(), s);
    }
    QVector<QString> texts;
    for (auto _ : state)
        for (int pass = 0; pass < 2; ++pass)
            for (const auto &p : grids) {
                TProStringGrid &g = *p;
                texts.clear();
                for (int r = 1; r <= kSmallRows; ++r)
                    for (int c = 1; c <= kSmallCols; ++c)
                        texts.push_back(g.Cells(c, r));
                qsizetype i = 0;
                for (int r = 1; r <= kSmallRows; ++r)
                    for (int c = 1; c <= kSmallCols; ++c)
                        g.SetCells(c, r, texts[i++]);
                benchmark::DoNotOptimize(texts.data());
            }
}

void BM_SmallWorkbookExportImport(benchmark::State &state)
{
    g_book->Sheets()->Clear();
    for (int s = 0; s < kSmallSheets; ++s) {
        g_book->AddSheet(QStringLiteral("Plot %1").arg(s + 1));
        FillSmall(g_book->Grid(), s);
    }
    TProGridWorkbook &back = *g_back;
    const QString path = g_dir->filePath(QStringLiteral("plots.xls"));
    for (auto _ : state) {
        ExportTextsInWorkbookMode(g_book, path);
        back.Sheets()->Clear();
        TProGridExcelIO in;
        in.SetProGridWorkbook(&back);
        in.XLSImport(path);
        for (int s = 0; s < kSmallSheets; ++s)
            back.SetActiveSheet(s);
        QCoreApplication::sendPostedEvents();
    }
    if (back.Sheets()->Count() != kSmallSheets ||
        back.Grid()->Cells(kSmallCols, kSmallRows) != Text(kSmallCols, kSmallRows * kSmallSheets))
        state.SkipWithError("the small workbook did not come back");
}

// Two small sheets, a cell typed on each before it is left: what a switch costs beyond its cells.
void BM_SmallSwitchEditedThereAndBack(benchmark::State &state)
{
    g_book->Sheets()->Clear();
    for (int s = 0; s < 2; ++s) {
        g_book->AddSheet(QStringLiteral("Plot %1").arg(s + 1));
        FillSmall(g_book->Grid(), s);
    }
    g_book->SetActiveSheet(0);
    TProStringGrid *g = g_book->Grid();
    int n = 0;
    for (auto _ : state) {
        g->SetCells(1, 1, QString::number(++n));
        g_book->SetActiveSheet(1);
        g->SetCells(1, 1, QString::number(++n));
        g_book->SetActiveSheet(0);
        QCoreApplication::sendPostedEvents();
    }
    if (g->Cells(1, 1) != QString::number(n - 1) || g->Cells(kSmallCols, kSmallRows) != Text(kSmallCols, kSmallRows))
        state.SkipWithError("the small sheet lost its texts");
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinSaveLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchThereAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchEditedThereAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearThreeSheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookExportImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPlainCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallWorkbookExportImport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallSwitchEditedThereAndBack)->Unit(benchmark::kMicrosecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double plain = Times["BM_PlainCopy"];
    if (plain <= 0)
        return;
    std::printf("bin stream save + load / plain copy = %.2f\n", Times["BM_BinSaveLoad"] / plain);
    std::printf("switch there and back / 2 plain copies = %.2f\n", Times["BM_SwitchThereAndBack"] / (2 * plain));
    std::printf("switch there and back with a typed cell / 2 plain copies = %.2f\n",
                Times["BM_SwitchEditedThereAndBack"] / (2 * plain));
    if (Times["BM_SwitchEditedThereAndBack"] > 0)
        std::printf("switch there and back unchanged / with a typed cell = %.2f\n",
                    Times["BM_SwitchThereAndBack"] / Times["BM_SwitchEditedThereAndBack"]);
    std::printf("clearing 3 sheets / 3 plain copies = %.2f\n", Times["BM_ClearThreeSheets"] / (3 * plain));
    std::printf("workbook export + import of 2 sheets / 4 plain copies = %.2f\n",
                Times["BM_WorkbookExportImport"] / (4 * plain));
    if (Times["BM_SmallPlainCopy"] > 0)
        std::printf("small workbook (3 sheets of 8 x 12) export + import + each sheet shown / its texts copied "
                    "out and back twice = %.1f\n",
                    Times["BM_SmallWorkbookExportImport"] / Times["BM_SmallPlainCopy"]);
    // The small plain copy moves three sheets out and back twice: a third of it is two sheets once.
    if (Times["BM_SmallPlainCopy"] > 0)
        std::printf("small sheets (8 x 12) switched there and back with a typed cell / the two sheets' texts copied "
                    "out and back = %.1f\n",
                    Times["BM_SmallSwitchEditedThereAndBack"] / (Times["BM_SmallPlainCopy"] / 3));
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            g_form = new TForm(nullptr);
            g_form->SetBounds(0, 0, 1024, 768);
            g_book = new TProGridWorkbook(g_form);
            g_book->SetBounds(0, 0, 1000, 700);
            g_book->SetParent(g_form);
            g_back = new TProGridWorkbook(g_form);
            g_back->SetBounds(0, 0, 1000, 700);
            g_back->SetParent(g_form);
        },
        [] {
            delete g_form;
            delete g_dir;
        },
        &reporter);
}
