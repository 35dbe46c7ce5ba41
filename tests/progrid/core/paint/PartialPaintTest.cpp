// A repaint of part of the grid (a cell or a block invalidated) gives exactly the pixels a
// repaint of the whole grid gives there, whatever the neighbours draw beyond their own cells.
#include "framework/controls/Forms.h"
#include "grid/core/base/ProGrid.h"
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace partial_paint_test {

namespace {

// One grid setup to be tested. Name labels failures through SCOPED_TRACE; SetUp runs after the
// grid has its default 6 by 6 cells and texts, but before the form is shown, so it can override
// any of them.
struct TCase
{
    const char *Name;
    std::function<void(TProStringGrid &)> SetUp;
};

// Fills only the cells that exist at the time of the call, so a setup that raises the counts has
// to call it again. Column 1, row 2 gets "c1r2 wide text".
void Texts(TProStringGrid &g)
{
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            g.SetCells(c, r, QStringLiteral("c%1r%2 wide text").arg(c).arg(r));
}

// A bordered cell draws its left border one pixel into the cell before it.
void Bordered(TProStringGrid &g, int ACol, int ARow)
{
    // The event passes the row before the column, the reverse of this function's own parameters.
    // The captures are by value because painting calls the handler after Bordered has returned.
    g.OnGetCellBorder = [ACol, ARow](TObject *, int r, int c, TPen *pen, TCellBorders &b) {
        if (c == ACol && r == ARow) {
            pen->SetColor(clRed);
            pen->SetWidth(2);
            b = TCellBorders{cbLeft, cbTop, cbRight, cbBottom};
        }
    };
}

const TCase kCases[] = {
    {"plain", [](TProStringGrid &) {}},
    {"focus and selection",
     [](TProStringGrid &g) {
         g.SetOptions(g.Options() + goRangeSelect);
         g.SetSelection(GridRect(1, 1, 2, 2));
     }},
    {"borders", [](TProStringGrid &g) { Bordered(g, 2, 2); }},
    {"borders on a fixed cell", [](TProStringGrid &g) { Bordered(g, 2, 0); }},
    {"merged", [](TProStringGrid &g) { g.MergeCells(1, 2, 2, 2); }},
    {"gradients",
     [](TProStringGrid &g) {
         g.SetColors(2, 2, clYellow);
         g.SetColorsTo(2, 2, clBlue);
         g.SetColors(1, 1, clLime);
         g.SetColorsTo(1, 1, clRed);
     }},
    {"overflowing markup", [](TProStringGrid &g) { g.SetCells(1, 2, QStringLiteral("<b>bold</b> and a long, long tail")); }},
    {"wide grid lines", [](TProStringGrid &g) { g.SetGridLineWidth(3); }},
    {"selection box",
     [](TProStringGrid &g) {
         g.SetSelectionStyle(ssVista);
         g.SetSelection(GridRect(1, 2, 3, 2));
     }},
    {"soft look", [](TProStringGrid &g) { g.SetLook(glSoft); }},
    {"classic look", [](TProStringGrid &g) { g.SetLook(glClassic); }},
    {"fixed right column", [](TProStringGrid &g) { g.SetFixedRightCols(1); }},
    {"scrolled",
     [](TProStringGrid &g) {
         // The counts grow first, so that Texts reaches the new cells and there are rows and
         // columns to scroll past.
         g.SetRowCount(30);
         g.SetColCount(12);
         Texts(g);
         g.SetTopRow(3);
         g.SetLeftCol(2);
     }},
    {"hidden row and column",
     [](TProStringGrid &g) {
         g.HideRow(2);
         g.HideColumn(2);
     }},
    {"tree",
     [](TProStringGrid &g) {
         g.SetRowCount(8);
         g.AddNode(1, 3);
     }},
};

// A null rectangle stands for the whole widget.
QImage Grab(QWidget *w, const QRect &r = QRect()) { return w->grab(r.isNull() ? w->rect() : r).toImage(); }

}  // namespace

TEST(PartialPaint, GivesTheWholePaintsPixels)
{
    for (const TCase &k : kCases) {
        SCOPED_TRACE(k.Name);
        TForm form(nullptr);
        form.SetBounds(0, 0, 520, 260);
        auto *g = new TProStringGrid(&form);
        g->SetParent(&form);
        g->SetBounds(0, 0, 500, 240);
        g->SetColCount(6);
        g->SetRowCount(6);
        g->SetDefaultColWidth(60);
        Texts(*g);
        k.SetUp(*g);
        form.Show();
        g->SetFocus();
        g->FocusCell(g->FixedCols() + 1, g->FixedRows() + 1);
        // Pending show, focus and paint events are handled before the reference image is taken, so
        // that the whole and the partial grabs see the same grid state.
        QApplication::processEvents();
        QWidget *w = g->ClientWidget();
        const QImage whole = Grab(w);
        // Every visible cell alone, and blocks of cells.
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c) {
                const TRect cr = g->CellRect(c, r);
                if (cr.IsEmpty())
                    continue;
                // A cell cut off by the widget's edge is compared only over its visible part;
                // beyond the edge the reference image has no pixels to compare with.
                const QRect q = QRect(cr.Left, cr.Top, cr.Width(), cr.Height()) & w->rect();
                EXPECT_EQ(Grab(w, q), whole.copy(q)) << "cell " << c << "," << r;
            }
        // The block spans the 2 by 2 cells from (2,2) to (3,3), so it also covers the borders
        // between neighbours. It is skipped when either corner cell has no area.
        const TRect b = g->CellRect(2, 2), e = g->CellRect(3, 3);
        if (!b.IsEmpty() && !e.IsEmpty()) {
            const QRect q(b.Left, b.Top, e.Right - b.Left, e.Bottom - b.Top);
            EXPECT_EQ(Grab(w, q), whole.copy(q)) << "block";
        }
    }
}

}  // namespace partial_paint_test
