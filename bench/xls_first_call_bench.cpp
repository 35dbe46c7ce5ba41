// The first workbook save and the first workbook open of a fresh program, beside the same call
// repeated in that program (its plain limit): XLSExport of a 2200-row, 200-column grid of numbers
// and repeated texts, and XLSImport of the file it wrote. Every measure starts a fresh process of
// this program, which times its first call and then the same call again by its CPU time (cold
// against cold: each first call pays what a user's first save or open pays). First / repeat is printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 2200, Columns = 200;
QTemporaryDir *g_dir = nullptr;
QString g_self;

std::unique_ptr<TProStringGrid> NewGrid(bool Filled)
{
    auto g = std::make_unique<TProStringGrid>(nullptr);
    g->SetColCount(Columns + 1);
    g->SetRowCount(Rows + 1);
    if (!Filled) return g;
    g->SetCells(0, 0, QStringLiteral("species"));
    for (int c = 1; c <= Columns; ++c) g->SetCells(c, 0, QStringLiteral("site%1").arg(c));
    for (int r = 1; r <= Rows; ++r) {
        g->SetCells(0, r, QStringLiteral("Species %1").arg(r));
        for (int c = 1; c <= Columns; ++c)
            g->SetCells(c, r, c % 4 == 0 ? QStringLiteral("Species %1").arg((r * 7 + c) % 500)
                                         : FloatToStr(c % 2 ? r * 0.37 + c : double(r + c)));
    }
    return g;
}

void Save(TProStringGrid *Grid, const QString &Path)
{
    TProGridExcelIO io;
    io.SetProStringGrid(Grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.Options()->SetExportOverwrite(omAlways);
    io.XLSExport(Path, QString(), -1, 1, InsertInSheet_Clear);
}

void Open(TProStringGrid *Grid, const QString &Path)
{
    TProGridExcelIO io;
    io.SetProStringGrid(Grid);
    io.XLSImport(Path);
}

// The process's CPU time of F, page faults included: on a shared machine the real time adds
// whatever else ran.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class Fn> double Seconds(Fn &&F)
{
    const double t0 = CpuSeconds();
    F();
    return CpuSeconds() - t0;
}

// In the child: the first call and the repeat, in seconds, on standard output.
int Child(const char *What, const QString &Path)
{
    double first = 0, repeat = 0;
    if (std::strcmp(What, "save") == 0) {
        auto g = NewGrid(true);
        first = Seconds([&] { Save(g.get(), Path + QStringLiteral(".1.xls")); });
        repeat = Seconds([&] { Save(g.get(), Path + QStringLiteral(".2.xls")); });
    } else {
        auto a = NewGrid(false), b = NewGrid(false);
        first = Seconds([&] { Open(a.get(), Path); });
        repeat = Seconds([&] { Open(b.get(), Path); });
        if (a->Cells(Columns, Rows).isEmpty() || b->Cells(Columns, Rows) != a->Cells(Columns, Rows)) return 1;
    }
    std::printf("%.9f %.9f\n", first, repeat);
    return 0;
}

// Runs the child for What and gives its two times; false when it failed.
bool RunChild(const char *What, const QString &Path, double &First, double &Repeat)
{
    QProcess p;
    p.start(g_self, {QStringLiteral("--child"), QString::fromLatin1(What), Path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() != 2) return false;
    First = parts[0].toDouble();
    Repeat = parts[1].toDouble();
    return true;
}

// Manual time: the first call (Which 0) or its repeat (Which 1) of a fresh process.
void Measure(benchmark::State &state, const char *What, int Which)
{
    const QString path = g_dir->filePath(std::strcmp(What, "save") == 0 ? QStringLiteral("saved") : QStringLiteral("book.xls"));
    for (auto _ : state) {
        double first = 0, repeat = 0;
        if (!RunChild(What, path, first, repeat)) {
            state.SkipWithError("the child run failed");
            return;
        }
        state.SetIterationTime(Which == 0 ? first : repeat);
    }
}

void BM_FirstSave(benchmark::State &state) { Measure(state, "save", 0); }
void BM_RepeatedSave(benchmark::State &state) { Measure(state, "save", 1); }
void BM_FirstOpen(benchmark::State &state) { Measure(state, "open", 0); }
void BM_RepeatedOpen(benchmark::State &state) { Measure(state, "open", 1); }
BENCHMARK(BM_FirstSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatedSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatedOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The children's CPU times, reported as the manual times.
class TManualTimes : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &Reports) override
    {
        ConsoleReporter::ReportRuns(Reports);
        for (const Run &r : Reports) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char *what : {"Save", "Open"}) {
            double first = 0, repeat = 0;
            for (const auto &[name, t] : times_) {
                if (name.rfind(std::string("BM_First") + what, 0) == 0) first = t;
                if (name.rfind(std::string("BM_Repeated") + what, 0) == 0) repeat = t;
            }
            if (first > 0 && repeat > 0)
                std::printf("%s: first call / repeat = %.2f (goal <= 2)\n", what, first / repeat);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return Child(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    TManualTimes reporter;
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_self = QCoreApplication::applicationFilePath();
            g_dir = new QTemporaryDir;
            // The file the opens read, written once.
            auto g = NewGrid(true);
            Save(g.get(), g_dir->filePath(QStringLiteral("book.xls")));
        },
        [] { delete g_dir; }, &reporter);
}
