// The whole co-occurrence analysis on a 100 x 100 matrix, as the Analyze menu runs it offscreen:
// options dialog, Run with 5,000 fixed-fixed sequential-swap iterations, results window. A second
// measure is how long the run takes to stop after the progress window's Abort button. A third is
// the end of a run of 1,400 species (the most it takes) by 300 sites, its pair tables of 979,300
// pairs, beside the same texts put plainly into containers.
#include "bench/BenchForms.h"
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/rtl/System.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixMain.h"

#include <QDir>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {


// A random presence-absence matrix of Species x Sites in the main grid.
void FillMatrix(int Species, int Sites)
{
    TProStringGrid *g = Tarvix->MainGrid;
    g->SetRowCount(Species + 1);
    g->SetColCount(Sites + 1);
    RandSeed = 12345;
    for (int r = 1; r <= Species; ++r) {
        g->SetCells(0, r, QStringLiteral("sp%1").arg(r));
        for (int c = 1; c <= Sites; ++c) g->SetCells(c, r, Random(2) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    for (int c = 1; c <= Sites; ++c) g->SetCells(c, 0, QStringLiteral("s%1").arg(c));
}

void SetUp()
{
    StartMainWindow();
    CoOccurrenceUserDefined = CreateForm<TCoOccurrenceUserDefined>();
    CoOccurrenceOpts = CreateForm<TCoOccurrenceOpts>();
    CoOccurrence = CreateForm<TCoOccurrence>();
    FillMatrix(100, 100);
}

// Calls Step each time Form is up, until Action returns.
void WhileShown(TForm *Form, const std::function<void()> &Action, const std::function<void()> &Step)
{
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (Form->Visible()) Step();
    });
    timer.start();
    Action();
}

// The options dialog closed with Run: 5,000 sequential-swap iterations on fixed sums.
void ChooseOptions(const QString &Iterations)
{
    Tarvix->RangeCoOccurrence = 0;
    WhileShown(CoOccurrenceOpts, [] { CoOccurrenceOpts->ShowModal(); }, [&] {
        CoOccurrenceOpts->RowGroup->SetItemIndex(1);
        CoOccurrenceOpts->ColumnGroup->SetItemIndex(1);
        CoOccurrenceOpts->FixedFixedGroup->SetItemIndex(0);
        CoOccurrenceOpts->IndexList->SetItemIndex(0);
        CoOccurrenceOpts->IterationsEdit->SetText(Iterations);
        CoOccurrenceOpts->RandomSeedEdit->SetText(QStringLiteral("7"));
        CoOccurrenceOpts->Run1->Click();
    });
}

void BM_CoOccurrenceRun100x100(benchmark::State &state)
{
    for (auto _ : state) {
        ChooseOptions(QStringLiteral("5000"));
        WhileShown(CoOccurrence, [] { CoOccurrence->Run(); }, [] { CoOccurrence->Close(); });
        if (CoOccurrence->SimCount != 5000) state.SkipWithError("the run did not finish");
    }
}
BENCHMARK(BM_CoOccurrenceRun100x100)->Unit(benchmark::kMillisecond);

// Time from the Abort click to the end of Run, with the click 200 ms into a long run.
void BM_CoOccurrenceAbortLatency(benchmark::State &state)
{
    for (auto _ : state) {
        ChooseOptions(QStringLiteral("100000"));
        std::chrono::steady_clock::time_point clicked;
        QTimer::singleShot(200, [&] {
            clicked = std::chrono::steady_clock::now();
            Progress->InterruptButton->Click();
        });
        CoOccurrence->Run();
        const auto stopped = std::chrono::steady_clock::now();
        if (!Tarvix->InterruptFlag) state.SkipWithError("the run was not stopped");
        state.SetIterationTime(std::chrono::duration<double>(stopped - clicked).count());
    }
}
BENCHMARK(BM_CoOccurrenceAbortLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The end of a large run ------------------------------------------------------------------

constexpr int kBigSpecies = 1400, kBigSites = 300;

// Calls At whenever the run lets events through, until Done is set.
struct TLetThrough
{
    std::function<void()> At;
    bool Done = false;
};
void WatchLetThrough(const std::shared_ptr<TLetThrough> &W)
{
    QMetaObject::invokeMethod(
        qApp,
        [W] {
            if (W->Done) return;
            W->At();
            WatchLetThrough(W);
        },
        Qt::QueuedConnection);
}

// The end of one iteration on 1,400 x 300: the time from the progress window's "Building the
// result tables..." to the results window, warm (the tables hold the previous run's).
void BM_CoOccurrenceBigEnd(benchmark::State &state)
{
    FillMatrix(kBigSpecies, kBigSites);
    ChooseOptions(QStringLiteral("1"));
    WhileShown(CoOccurrence, [] { CoOccurrence->Run(); }, [] { CoOccurrence->Close(); });
    for (auto _ : state) {
        std::chrono::steady_clock::time_point checked{}, shown{};
        auto watch = std::make_shared<TLetThrough>();
        watch->At = [&checked] {
            if (checked == std::chrono::steady_clock::time_point{} && Progress->Visible() &&
                !Progress->StageLabel->Caption().isEmpty())
                checked = std::chrono::steady_clock::now();
        };
        WatchLetThrough(watch);
        WhileShown(CoOccurrence, [] { CoOccurrence->Run(); }, [&shown] {
            if (shown == std::chrono::steady_clock::time_point{}) shown = std::chrono::steady_clock::now();
            CoOccurrence->Close();
        });
        watch->Done = true;
        if (shown == std::chrono::steady_clock::time_point{} || checked == std::chrono::steady_clock::time_point{}) {
            state.SkipWithError("the run did not finish");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - checked).count());
    }
    FillMatrix(100, 100);
}
BENCHMARK(BM_CoOccurrenceBigEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts into plain containers, warm: the pair table row by row with its titles, the pair
// column table sharing its texts, the last simulated matrix and the input matrix as texts.
void BM_CoOccurrenceBigEndPlain(benchmark::State &state)
{
    const int R = kBigSpecies + 1, C = kBigSites + 1;
    std::vector<QString> names(static_cast<size_t>(R)), input(static_cast<size_t>(R) * C);
    std::vector<int> cells(static_cast<size_t>(R) * C);
    std::vector<double> values;
    RandSeed = 12345;
    for (int r = 1; r < R; ++r) {
        names[static_cast<size_t>(r)] = QStringLiteral("sp%1").arg(r);
        for (int c = 1; c < C; ++c) cells[static_cast<size_t>(r) * C + c] = Random(2);
    }
    for (int a = 1; a < R - 1; ++a)
        for (int b = a + 1; b < R; ++b) values.push_back(double((a * 7 + b) % 41) * 0.25);
    std::vector<QString> pairs(static_cast<size_t>(R) * (R - 1)), column(values.size() * 3), simulation(input.size());
    const auto fill = [&] {
        char text[40];
        for (int c = 0; c < R; ++c) pairs[static_cast<size_t>(c)] = names[static_cast<size_t>(c)];
        size_t k = 0;
        for (int a = 1; a < R - 1; ++a) {
            QString *row = &pairs[static_cast<size_t>(a) * R];
            row[0] = names[static_cast<size_t>(a)];
            for (int b = a + 1; b < R; ++b, ++k) {
                row[b] = QString::fromLatin1(text, std::snprintf(text, sizeof text, "%.5f", values[k]));
                column[3 * k] = row[0];
                column[3 * k + 1] = names[static_cast<size_t>(b)];
                column[3 * k + 2] = row[b];
            }
        }
        for (size_t i = 0; i < input.size(); ++i) {
            input[i] = QString::number(cells[i]);
            simulation[i] = QString::fromLatin1(text, std::snprintf(text, sizeof text, "%d", cells[i]));
        }
    };
    fill();
    // Timed by the clock on the wall, as the end is.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fill();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(column.back());
}
BENCHMARK(BM_CoOccurrenceBigEndPlain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const double end = Times["BM_CoOccurrenceBigEnd"], plain = Times["BM_CoOccurrenceBigEndPlain"];
    if (end > 0 && plain > 0)
        std::printf("1400 x 300, the end: %.0f ms, plain containers %.0f ms, ratio %.2f\n", end,
                    plain, end / plain);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(argc, argv, SetUp, [] { QDir::setCurrent(QDir::tempPath()); }, &reporter);
}
