// One scroll step (top row moved by one, then the client area painted) of a 100,000 x 10 grid
// with the filter drop-down offered on every column (FilterDropDownAuto), beside the same step of
// the same grid without it. The step with the drop-down should stay within 2 times the plain one.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/core/base/ProGrid.h"
#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kCols = 10;
constexpr int kRows = 100000;

struct TScene
{
    // Must stay declared before grid, whose initializer passes this form as owner; the destructor
    // deletes the form alone.
    TForm *form = new TForm(nullptr);
    TProStringGrid *grid = new TProStringGrid(form);
    QImage image;

    explicit TScene(bool Filter)
    {
        form->SetBounds(0, 0, 1280, 1024);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetColCount(kCols);
        // One row more than the data, as row 0 holds the column captions.
        grid->SetRowCount(kRows + 1);
        uint32_t state = 4711;
        for (int c = 0; c < kCols; ++c)
            grid->SetCells(c, 0, QStringLiteral("Column %1").arg(c));
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives both scenes the
                // same texts. From 4711 the first state is 3568662532, so cell (0, 1) holds
                // "2532". Values stay below 5000, so texts repeat down each column.
                state = state * 134775813u + 1u;
                grid->SetCells(c, r, QString::number(state % 5000));
            }
        // The one setting in which the two scenes differ.
        grid->SetFilterDropDownAuto(Filter);
        form->Show();
        QApplication::processEvents();
        grid->SetTopRow(kRows / 2);
        // Sized only after the form is shown and its events have run, when the client area has its
        // laid-out size.
        image = QImage(grid->ClientWidget()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~TScene() { delete form; }
};

TScene *g_plain = nullptr;
TScene *g_filter = nullptr;

void ScrollStep(benchmark::State &state, TScene &s)
{
    const int top = s.grid->TopRow();
    bool up = true;
    for (auto _ : state) {
        // Alternates between two neighbouring rows, 49999 and 50000 in the first run, so every
        // pass really moves the top row and the view never drifts towards an end of the grid.
        s.grid->SetTopRow(up ? top - 1 : top);
        // Paints into the same image each pass, which keeps its allocation out of the timing.
        s.grid->ClientWidget()->render(&s.image);
        up = !up;
    }
}

void BM_ScrollStep(benchmark::State &state) { ScrollStep(state, *g_plain); }
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_ScrollStepFilterDropDown(benchmark::State &state) { ScrollStep(state, *g_filter); }
BENCHMARK(BM_ScrollStepFilterDropDown)->Unit(benchmark::kMillisecond);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    // Guards the division when the plain step has no time.
    if (Times["BM_ScrollStep"] > 0)
        std::printf("scroll step 100000 x 10, FilterDropDownAuto / without = %.2f (goal 2)\n",
                    Times["BM_ScrollStepFilterDropDown"] / Times["BM_ScrollStep"]);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            // Built in a callback, not as static objects, because Qt widgets need an existing
            // QApplication.
            g_plain = new TScene(false);
            g_filter = new TScene(true);
        },
        [] {
            delete g_filter;
            delete g_plain;
        },
        &reporter);
}
