// Workbook import into a grid: XLSImport of a 2200-row, 200-column sheet of numbers and repeated
// texts, beside a plain loop that reads the same file's cell records (numbers, RK numbers and
// shared-string texts) and writes their texts into a grid of the same size. Goal: within 10 times
// the plain loop; the ratio is printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "bench/BenchWorkbookStream.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/file/duzUXlsFile.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Rows = 2200, Columns = 200;
QTemporaryDir *g_dir = nullptr;
QString g_file;

void MakeFile()
{
    g_file = g_dir->filePath("book.xls");
    WriteSpeciesWorkbook(g_file, Rows, Columns);
}

std::unique_ptr<TProStringGrid> NewGrid()
{
    auto g = std::make_unique<TProStringGrid>(nullptr);
    g->SetColCount(Columns + 1);
    g->SetRowCount(Rows + 1);
    return g;
}

void BM_XLSImport(benchmark::State &state)
{
    for (auto _ : state) {
        auto g = NewGrid();
        TProGridExcelIO io;
        io.SetProStringGrid(g.get());
        io.XLSImport(g_file);
        benchmark::DoNotOptimize(g->Cells(Columns, Rows));
    }
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

double RkValue(uint32_t rk)
{
    double d;
    if (rk & 2) {
        d = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, 8);
    }
    return rk & 1 ? d / 100 : d;
}

// Record by record: the shared strings, then every number and text cell into the grid.
void BM_PlainLoop(benchmark::State &state)
{
    std::vector<uint8_t> body(65536);
    for (auto _ : state) {
        auto g = NewGrid();
        TFileStream in(g_file, fmOpenRead);
        TOle2File src(&in);
        src.SelectStream("Workbook");
        std::vector<QString> sst;
        uint8_t h[4];
        while (!src.Eof()) {
            src.ReadMem(h, 4);
            const int id = h[0] | (h[1] << 8), len = h[2] | (h[3] << 8);
            src.ReadMem(body.data(), len);
            const uint8_t *d = body.data();
            const auto w = [d](int p) { return int(d[p] | (d[p + 1] << 8)); };
            const auto Put = [&](int row, int col, const QString &t) { g->SetCells(col + 1, row + 1, t); };
            if (id == 0x00FC) { // SST: compressed or 16-bit characters, no runs in this file
                const uint32_t n = uint32_t(w(4) | (w(6) << 16));
                int p = 8;
                for (uint32_t i = 0; i < n && p + 3 <= len; ++i) {
                    const int cch = w(p), flags = d[p + 2];
                    p += 3;
                    QString s;
                    if (flags & 1) {
                        s = QString(reinterpret_cast<const QChar *>(d + p), cch);
                        p += 2 * cch;
                    } else {
                        s = QString::fromLatin1(reinterpret_cast<const char *>(d + p), cch);
                        p += cch;
                    }
                    sst.push_back(s);
                }
            } else if (id == 0x00FD) {
                const uint32_t k = uint32_t(w(6) | (w(8) << 16));
                Put(w(0), w(2), k < sst.size() ? sst[k] : QString());
            } else if (id == 0x0203) {
                double v;
                std::memcpy(&v, d + 6, 8);
                Put(w(0), w(2), FloatToStr(v));
            } else if (id == 0x027E) {
                Put(w(0), w(2), FloatToStr(RkValue(uint32_t(w(6) | (w(8) << 16)))));
            } else if (id == 0x00BD) { // MULRK: row, first column, (xf, rk) pairs, last column
                const int row = w(0), first = w(2), last = w(len - 2);
                for (int c = first; c <= last; ++c) {
                    const int p = 4 + (c - first) * 6;
                    Put(row, c, FloatToStr(RkValue(uint32_t(w(p + 2) | (w(p + 4) << 16)))));
                }
            }
        }
        // The loop must have met every kind of cell record the file holds.
        if (g->Cells(1, 1).isEmpty() || g->Cells(2, Rows).isEmpty() || g->Cells(Columns, Rows).isEmpty()) {
            state.SkipWithError("the plain loop missed cells");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double plain = Times["BM_PlainLoop"];
    if (plain > 0)
        std::printf("XLSImport of %d x %d / plain record loop = %.2f (goal 10)\n", Columns, Rows,
                    Times["BM_XLSImport"] / plain);
}

} // namespace

BENCHMARK(BM_XLSImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            MakeFile();
        },
        [] { delete g_dir; }, &reporter);
}
