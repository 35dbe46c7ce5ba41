// Undo of a paste of 100,000 cells (10 columns x 10,000 rows, on a shown grid with its undo
// history), beside the plain limit: setting the same cells back to the same texts with SetCells.
// Both start from the pasted grid; the undo should stay within 3 times the plain loop.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridUndo.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// Pastes a block of texts over a filled grid, untimed, then times either its undo or a SetCells
// loop that puts the old texts back. Both benchmarks share one scene, which main has created
// before they run and deleted afterwards. Each pass pastes again, because the pass before it
// restored the old texts.
constexpr int kCols = 10;
constexpr int kRows = 10000;

struct TScene
{
    TForm *form = new TForm(nullptr);
    TProStringGrid *grid = new TProStringGrid(form);
    TProGridUndoRedo *undo = new TProGridUndoRedo(form);
    QString pasted;
    // The texts before the paste, row by row.
    std::vector<QString> olds;

    TScene()
    {
        form->SetBounds(0, 0, 1280, 1024);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetOptions(grid->Options() + goEditing);
        grid->SetColCount(kCols + 1);
        grid->SetRowCount(kRows + 1);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) {
                // The numbers run from 11 in the first cell (1 * 10 + 1) to 100010 in the last.
                // BM_SetCells walks this list with one pointer, so its loops must keep this order.
                olds.push_back(QStringLiteral("old %1").arg(r * kCols + c));
                grid->SetCells(c, r, olds.back());
            }
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kCols; ++c) {
                if (c > 1)
                    pasted += QChar(9);
                pasted += QStringLiteral("new %1").arg(r * kCols + c);
            }
            pasted += QStringLiteral("\r\n");
        }
        // Attached after the fill, so that the setup's own SetCells calls come before the grid has
        // an undo object.
        grid->SetUndoRedo(undo);
        form->Show();
        QApplication::processEvents();
    }
    // The grid and the undo object were made with the form as owner, so only the form is deleted.
    ~TScene() { delete form; }

    void Paste()
    {
        undo->Reset();
        int lines = 0, fields = 0;
        grid->PasteTextAt(1, 1, lines, fields, pasted);
    }
};

// A pointer, since widgets can't be built during static initialization, before the QApplication
// exists.
TScene *g_scene = nullptr;

void BM_SetCells(benchmark::State &state)
{
    TScene &s = *g_scene;
    for (auto _ : state) {
        state.PauseTiming();
        s.Paste();
        state.ResumeTiming();
        const QString *old = s.olds.data();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                s.grid->SetCells(c, r, *old++);
    }
}
BENCHMARK(BM_SetCells)->Unit(benchmark::kMillisecond);

void BM_UndoPaste(benchmark::State &state)
{
    TScene &s = *g_scene;
    for (auto _ : state) {
        state.PauseTiming();
        s.Paste();
        state.ResumeTiming();
        s.undo->Undo();
    }
    // Looks at the last cell only, which must read "old 100010" again (10000 * 10 + 10).
    if (s.grid->Cells(kCols, kRows) != QStringLiteral("old %1").arg(kRows * kCols + kCols))
        state.SkipWithError("the paste was not undone");
}
BENCHMARK(BM_UndoPaste)->Unit(benchmark::kMillisecond);

void PrintRatio(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    // Without a time for BM_SetCells, as when a filter leaves it out, there is nothing to divide
    // by and no ratio is printed.
    if (Times["BM_SetCells"] > 0)
        std::printf("undo of a 100000-cell paste / setting the same cells = %.2f (goal 3)\n",
                    Times["BM_UndoPaste"] / Times["BM_SetCells"]);
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatio);
    return RunWidgetBenchmarks(
        argc, argv, [] { g_scene = new TScene; }, [] { delete g_scene; }, &reporter);
}
