// File > Open > "Space delimited (.txt)" of a matrix file of two lines of 1.25 million cells each
// ("0" and "1" cut by single blanks, each line ended by CR LF), through the main window with the
// file dialog answered, beside a plain split of the same file: read it, decode the bytes with
// Qt's Latin-1 decoder, cut at blanks and line ends into a new vector of strings. Both sides start
// cold every round: the main window holds its small default matrix (the matrix the open replaces
// is freed outside the timing), the vector is new and freed outside the timing. The open includes
// what the main window does after reading (locking the titles, sizing the columns to their
// titles). The ratio open / plain split is printed at the end (goal: 3 or less).
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/controls/UiSeam.h"
#include "workspace/TarvixMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCells = 1250000;

QTemporaryDir *g_dir = nullptr;
QString g_file;

QString WriteMatrix()
{
    QByteArray text;
    text.reserve(qsizetype(kCells) * 4 + 4);
    uint32_t state = 4321;
    for (int line = 0; line < 2; ++line) {
        for (int c = 0; c < kCells; ++c) {
            if (c > 0)
                text += ' ';
            state = state * 134775813u + 1u;
            text += (state >> 31) ? '1' : '0';
        }
        text += "\r\n";
    }
    const QString path = g_dir->filePath(QStringLiteral("matrix.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

std::vector<QString> PlainSplit(const QString &FileName)
{
    QFile f(FileName);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromLatin1(f.readAll());
    std::vector<QString> cells;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t c = i < n ? p[i] : u'\n';
        if (c == u' ' || c == u'\r' || c == u'\n') {
            if (i > start)
                cells.emplace_back(reinterpret_cast<const QChar *>(p + start), i - start);
            start = i + 1;
        }
    }
    return cells;
}

void BM_PlainSplit(benchmark::State &state)
{
    bool split = true;
    for (auto _ : state) {
        std::vector<QString> v = PlainSplit(g_file);
        state.PauseTiming();
        split = split && v.size() == size_t(2) * kCells;
        v = {};
        state.ResumeTiming();
    }
    if (!split)
        state.SkipWithError("wrong cell count");
}
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileOpen(benchmark::State &state)
{
    TProStringGrid *g = Tarvix->MainGrid;
    bool opened = true;
    for (auto _ : state) {
        state.PauseTiming();
        Tarvix->Close1Click(nullptr);
        TUiScript script;
        script.FileNameNext(g_file);
        state.ResumeTiming();
        Tarvix->Spacedelimitedtext1Click(nullptr);
        state.PauseTiming();
        opened = opened && g->ColCount() == kCells && g->RowCount() == 2 && !g->Cells(kCells - 1, 1).isEmpty() &&
                 script.Messages().isEmpty();
        state.ResumeTiming();
    }
    Tarvix->Close1Click(nullptr);
    if (!opened)
        state.SkipWithError("the matrix did not open");
}
BENCHMARK(BM_FileOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double open = Times["BM_FileOpen/iterations:5"], plain = Times["BM_PlainSplit/iterations:5"];
    if (open > 0 && plain > 0)
        std::printf("File > Open of two lines of 1.25 million cells: %.0f ms, plain split %.0f ms; "
                    "open / plain split = %.2f (goal: 3 or less)\n",
                    open, plain, open / plain);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            g_file = WriteMatrix();
            StartMainWindow();
        },
        [] { delete g_dir; }, &reporter);
}
