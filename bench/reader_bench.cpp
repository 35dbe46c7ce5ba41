// What a screen reader listening costs on a 2,000 x 300 matrix grid: an arrow key (the current
// cell moved and the grid painted) and a whole-grid change (every data cell written, as Randomize
// does), each beside the same step with no reader. The reader has been through 10,000 cells before,
// and asks about each cell it is told has the focus what a reader asks: its name, role, state,
// place and headers. Goal: within 1.2 times the step with no reader.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/controls/Accessibility.h"
#include "framework/controls/Forms.h"
#include "grid/core/base/ProGrid.h"
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kSpecies = 2000;
constexpr int kSites = 300;

struct TScene
{
    TForm *form = new TForm(nullptr);
    TProStringGrid *grid = new TProStringGrid(form);
    uint32_t state = 4711;

    TScene()
    {
        form->SetBounds(0, 0, 1280, 1024);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetColCount(kSites + 1);
        grid->SetRowCount(kSpecies + 1);
        for (int c = 1; c <= kSites; ++c)
            grid->SetCells(c, 0, QStringLiteral("s%1").arg(c));
        for (int r = 1; r <= kSpecies; ++r)
            grid->SetCells(0, r, QStringLiteral("sp%1").arg(r, 4, 10, QChar('0')));
        Fill();
        form->Show();
        grid->SetFocus();
        QApplication::processEvents();
    }
    ~TScene() { delete form; }

    void Fill()
    {
        grid->BeginUpdate();
        for (int r = 1; r <= kSpecies; ++r)
            for (int c = 1; c <= kSites; ++c) {
                state = state * 1664525u + 1013904223u;
                grid->SetCells(c, r, (state >> 31) ? QStringLiteral("1") : QStringLiteral("0"));
            }
        grid->EndUpdate();
    }
};

TScene *g_scene = nullptr;

// What a reader asks about a cell it meets.
void AskAbout(QAccessibleInterface *Cell)
{
    if (!Cell)
        return;
    benchmark::DoNotOptimize(Cell->text(QAccessible::Name));
    benchmark::DoNotOptimize(Cell->role());
    benchmark::DoNotOptimize(Cell->state());
    benchmark::DoNotOptimize(Cell->rect());
    if (QAccessibleInterface *table = Cell->parent())
        benchmark::DoNotOptimize(table->indexOfChild(Cell));
    if (QAccessibleTableCellInterface *c = Cell->tableCellInterface()) {
        benchmark::DoNotOptimize(c->rowIndex() + c->columnIndex());
        for (QAccessibleInterface *h : c->rowHeaderCells() + c->columnHeaderCells())
            benchmark::DoNotOptimize(h->text(QAccessible::Name));
    }
}

// A reader listening: it asks about each object it is told has the focus.
struct TReader
{
    int key = AddReaderListener([](QAccessibleEvent *E) {
        if (E->type() == QAccessible::Focus)
            AskAbout(E->accessibleInterface());
    });
    ~TReader() { RemoveReaderListener(key); }
};

// The reader has been through 10,000 cells of the table.
void Visit(int Cells)
{
    QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(g_scene->grid->Widget())->tableInterface();
    for (int k = 0; k < Cells; ++k)
        AskAbout(t->cellAt(1 + (k * 7) % kSpecies, 1 + (k * 13) % kSites));
    QApplication::processEvents();
}

void Key(int Key)
{
    QWidget *w = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// 300 rows down, then back up: each press moves the current cell and paints the grid.
void ArrowKeys(benchmark::State &state, bool Heard)
{
    std::unique_ptr<TReader> reader;
    if (Heard) {
        reader = std::make_unique<TReader>();
        Visit(10000);
    }
    g_scene->grid->SetRow(1);
    g_scene->grid->SetCol(1);
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        Key(step % 600 < 300 ? Qt::Key_Down : Qt::Key_Up);
        ++step;
    }
}

void BM_ArrowKey(benchmark::State &state) { ArrowKeys(state, false); }
BENCHMARK(BM_ArrowKey)->Unit(benchmark::kMicrosecond)->Iterations(2400);

void BM_ArrowKeyHeard(benchmark::State &state) { ArrowKeys(state, true); }
BENCHMARK(BM_ArrowKeyHeard)->Unit(benchmark::kMicrosecond)->Iterations(2400);

// Every data cell written under the update lock, and the window back to waiting for input.
void WholeChange(benchmark::State &state, bool Heard)
{
    std::unique_ptr<TReader> reader;
    if (Heard)
        reader = std::make_unique<TReader>();
    for (auto _ : state) {
        if (Heard) {
            state.PauseTiming();
            Visit(10000);
            state.ResumeTiming();
        }
        g_scene->Fill();
        QApplication::processEvents();
    }
}

void BM_WholeChange(benchmark::State &state) { WholeChange(state, false); }
BENCHMARK(BM_WholeChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WholeChangeHeard(benchmark::State &state) { WholeChange(state, true); }
BENCHMARK(BM_WholeChangeHeard)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const auto ratio = [&Times](const char *What, const std::string &Plain, const std::string &Heard) {
        if (Times[Plain] > 0)
            std::printf("%s 2000 x 300, reader listening / none = %.2f (goal 1.2)\n", What, Times[Heard] / Times[Plain]);
    };
    ratio("arrow key", "BM_ArrowKey/iterations:2400", "BM_ArrowKeyHeard/iterations:2400");
    ratio("whole-grid change", "BM_WholeChange/iterations:5", "BM_WholeChangeHeard/iterations:5");
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv, [] { g_scene = new TScene(); }, [] { delete g_scene; }, &reporter);
}
