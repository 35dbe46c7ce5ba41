// One cell edit with a paste, as the user does it: the grid's in-place editor shown on a cell,
// the clipboard's text pasted into it, the editor hidden (its text going into the cell) and the
// screen brought up to date; against a plain Qt text edit doing the same on the same form (take
// the cell's text, show, select all, paste, read the text, hide; the focus stays with the grid). Cells: plain, numeric, float, multi-line and
// right-aligned; pastes: a short one and a long line. The ratios are printed at the end.
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/os/Clipbrd.h"
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/editing/ProInplaceEdit.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

struct TCase
{
    const char *Name;
    TEditorType Type;
    const char *Cell;
    bool Right;
};

const TCase kCases[] = {
    {"plain", edNormal, "some text", false},
    {"numeric", edNumeric, "1234", false},
    {"float", edFloat, "12.5", false},
    {"multiline", edNormal, "first line\r\nsecond line\r\nthird", false},
    {"right", edNormal, "right aligned", true},
};

QString Pasted(bool Long)
{
    // Digits, so that every editor type takes them.
    return Long ? QString(2000, QChar('7')) : QStringLiteral("42");
}

struct TBench
{
    TForm form{nullptr};
    TProStringGrid *grid = nullptr;
    QPlainTextEdit *plain = nullptr;
    TBench()
    {
        form.SetBounds(0, 0, 600, 400);
        grid = new TProStringGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 580, 300);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        grid->SetColWidths(1, 160);
        grid->SetRowHeights(1, 60);
        grid->SetOptions(grid->Options() + goEditing);
        plain = new QPlainTextEdit(form.Widget());
        plain->setGeometry(0, 310, 160, 60);
        plain->hide();
        form.Show();
        grid->SetFocus();
        QCoreApplication::processEvents();
    }
};

TBench *g_bench = nullptr;

void BM_GridEditor(benchmark::State &state)
{
    const TCase &c = kCases[state.range(0)];
    TProStringGrid *grid = g_bench->grid;
    const TEditorType type = c.Type;
    grid->OnGetEditorType = [type](TObject *, int, int, TEditorType &e) { e = type; };
    grid->OnGetAlignment = [&c](TObject *, int, int, TAlignment &HA, TVAlignment &) {
        if (c.Right)
            HA = taRightJustify;
    };
    Clipboard()->SetAsText(Pasted(state.range(1) != 0));
    for (auto _ : state) {
        grid->SetCells(1, 1, QString::fromUtf8(c.Cell));
        grid->FocusCell(1, 1);
        grid->ShowInplaceEdit();
        TProInplaceEdit *e = grid->NormalEdit();
        e->SelectAll();
        e->Perform(WM_PASTE);
        grid->HideInplaceEdit();
        QCoreApplication::processEvents();
    }
    if (grid->Cells(1, 1) != Pasted(state.range(1) != 0))
        state.SkipWithError("the paste did not reach the cell");
    grid->OnGetEditorType = nullptr;
    grid->OnGetAlignment = nullptr;
}

void BM_PlainEditor(benchmark::State &state)
{
    const TCase &c = kCases[state.range(0)];
    QPlainTextEdit *plain = g_bench->plain;
    plain->setLineWrapMode(QPlainTextEdit::NoWrap);
    QTextOption o = plain->document()->defaultTextOption();
    o.setAlignment(c.Right ? Qt::AlignRight : Qt::AlignLeft);
    plain->document()->setDefaultTextOption(o);
    Clipboard()->SetAsText(Pasted(state.range(1) != 0));
    QString cell;
    for (auto _ : state) {
        plain->setPlainText(QString::fromUtf8(c.Cell).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        plain->show();
        plain->selectAll();
        plain->paste();
        cell = plain->toPlainText();
        plain->hide();
        QCoreApplication::processEvents();
    }
    if (cell != Pasted(state.range(1) != 0))
        state.SkipWithError("the paste did not reach the text");
}

void Cases(benchmark::internal::Benchmark *b)
{
    for (int i = 0; i < int(std::size(kCases)); ++i)
        for (int longPaste = 0; longPaste < 2; ++longPaste)
            b->Args({i, longPaste});
}

BENCHMARK(BM_GridEditor)->Apply(Cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEditor)->Apply(Cases)->Unit(benchmark::kMicrosecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    for (int i = 0; i < int(std::size(kCases)); ++i)
        for (int longPaste = 0; longPaste < 2; ++longPaste) {
            const std::string args = "/" + std::to_string(i) + "/" + std::to_string(longPaste);
            const double own = Times["BM_GridEditor" + args], plain = Times["BM_PlainEditor" + args];
            if (own > 0 && plain > 0)
                std::printf("%s cell, %s paste: grid editor / plain edit = %.2f\n", kCases[i].Name,
                            longPaste ? "long" : "short", own / plain);
        }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv, [] { g_bench = new TBench; },
        [] {
            delete g_bench;
            g_bench = nullptr;
        },
        &reporter);
}
