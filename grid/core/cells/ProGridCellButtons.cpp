// Buttons, expand buttons, rotated text and scroll bars in cells.
#include "grid/core/base/ProGrid.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Exceptions.h"
#include <cmath>

namespace {

// An expanded state that cannot be read as a Boolean counts as collapsed.
bool ExpandedState(const TCellGraphic *g)
{
    try {
        return g->CellVar().AsBoolean();
    } catch (const Exception &) {
        return false;
    }
}

} // namespace

// ---- Buttons -------------------------------------------------------------------------------------

void TProStringGrid::AddButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TCellHAlign hal,
                               TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetButton(bw, bh, Caption, hal, val);
}

void TProStringGrid::AddBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TBitmap *Glyph,
                                  TCellHAlign hal, TCellVAlign val)
{
    // The caller supplies the glyph, and the created flag is not set here, unlike in
    // CreateBitButton.
    CreateCellGraphic(ACol, ARow)->SetBitButton(bw, bh, Caption, Glyph, hal, val);
}

TBitmap *TProStringGrid::CreateBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption,
                                         TCellHAlign hal, TCellVAlign val)
{
    // The new bitmap is returned for the caller to draw on. The created flag records that it was
    // made here and not supplied, the same mark CreateRadio puts on its list.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    auto *glyph = new TBitmap();
    g->SetBitButton(bw, bh, Caption, glyph, hal, val);
    g->SetCellCreated(true);
    return glyph;
}

// Takes a displayed column, as do GetButtonText, PushButton and GetCellButtonRect: RealColIndex
// turns it into the column under which the graphic is stored, while RepaintCell gets the displayed
// one.
void TProStringGrid::SetButtonText(int ACol, int ARow, const QString &Caption)
{
    if (TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow)) {
        g->SetCellText(Caption);
        RepaintCell(ACol, ARow);
    }
}

QString TProStringGrid::GetButtonText(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow);
    return g ? g->CellText() : QString();
}

void TProStringGrid::PushButton(int ACol, int ARow, bool push)
{
    TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow);
    // Node graphics are left alone, so a push cannot alter the flag of a tree node.
    if (g && g->CellType() != ctNode) {
        g->SetCellBoolean(push);
        RepaintCell(ACol, ARow);
    }
}

bool TProStringGrid::HasButton(int ACol, int ARow)
{
    return BaseGraphicOfType(ACol, ARow, ctButton) || BaseGraphicOfType(ACol, ARow, ctBitButton);
}

void TProStringGrid::RemoveButton(int ACol, int ARow)
{
    // Both kinds are tried, matching what HasButton accepts. The column goes to the lookup
    // unconverted, so it must be a real one.
    RemoveCellGraphicOfType(ACol, ARow, ctButton);
    RemoveCellGraphicOfType(ACol, ARow, ctBitButton);
}

void TProStringGrid::RemoveAllButtons()
{
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            // HasButton and RemoveButton expect a real column, so the displayed index is converted
            // once for both. Hidden columns are outside this walk.
            const int rc = RealColIndex(c);
            if (HasButton(rc, r))
                RemoveButton(rc, r);
        }
}

TRect TProStringGrid::GetCellButtonRect(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(RealColIndex(ACol), ARow);
    if (!g)
        return TRect(0, 0, 0, 0);
    const TRect c = CellRect(ACol, ARow);
    // The painter leaves the button's offset in the value: x low, y high.
    const int v = int(std::lround(g->CellValue()));
    // The index packs the size the way the value packs the offset, width low and height high: 60
    // by 20 is 20 * 65536 + 60 = 1310780. The unsigned type keeps sign bits out of the shift for
    // the height.
    const uint32_t size = uint32_t(g->CellIndex());
    TRect r;
    // A value of 196613 is 3 * 65536 + 5, so the button starts 5 to the right of the cell's corner
    // and 3 below it.
    r.Left = c.Left + (v & 0xFFFF);
    r.Top = c.Top + v / 65536;
    r.Right = r.Left + int(size & 0xFFFF);
    r.Bottom = r.Top + int(size >> 16);
    // Full alignment overrides offset and size on its own axis; the other axis keeps the packed
    // numbers.
    if (g->CellVAlign() == vaFull) {
        r.Top = c.Top;
        r.Bottom = c.Bottom;
    }
    if (g->CellHAlign() == haFull) {
        r.Left = c.Left;
        r.Right = c.Right;
    }
    return r;
}

// ---- Expand buttons ------------------------------------------------------------------------------

void TProStringGrid::AddExpand(int ACol, int ARow, int ExpandedHeight)
{
    // The general fields get a special meaning here: the angle holds the expanded height, the
    // index the height the row has at this call, and the variant the state, which starts as
    // collapsed. The row should therefore have its normal height beforehand.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctExpand);
    g->SetCellAngle(ExpandedHeight);
    g->SetCellIndex(RowHeights(ARow));
    g->SetCellVar(Variant(false));
}

bool TProStringGrid::HasExpand(int ACol, int ARow) { return BaseGraphicOfType(ACol, ARow, ctExpand); }

bool TProStringGrid::ToggleExpand(int ACol, int ARow)
{
    // The state sits on the base cell of a merged range, so a covered cell flips the same flag.
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic *g = GetCellGraphic(b.X, b.Y);
    if (!g)
        return false;
    const bool expanded = !ExpandedState(g);
    g->SetCellVar(Variant(expanded));
    // This is the new state, while false also stands for a cell without a graphic. Resizing the
    // row is not done in this method.
    return expanded;
}

bool TProStringGrid::GetExpandState(int ACol, int ARow)
{
    const TPoint b = BaseCell(ACol, ARow);
    const TCellGraphic *g = GetCellGraphic(b.X, b.Y);
    return g && ExpandedState(g);
}

TRect TProStringGrid::GetExpandButtonRect(int ACol, int ARow)
{
    if (!HasExpand(ACol, ARow))
        return TRect(0, 0, 0, 0);
    const TRect c = CellRect(DisplColIndex(ACol), ARow);
    // An 11 by 11 square in the top right corner: with the cell's right edge at 100 and its top at
    // 20 it spans 87 to 98 and 22 to 33.
    return TRect(c.Right - 13, c.Top + 2, c.Right - 2, c.Top + 13);
}

void TProStringGrid::RemoveExpand(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctExpand); }

// ---- Rotated text --------------------------------------------------------------------------------

void TProStringGrid::AddRotated(int ACol, int ARow, int16_t AAngle, const QString &s)
{
    CreateCellGraphic(ACol, ARow)->SetAngle(AAngle);
    SetCellEx(ACol, ARow, s);
}

void TProStringGrid::SetRotated(int ACol, int ARow, int16_t AAngle)
{
    // An existing graphic is reused, but the objects it owns are released before it gets the
    // angle. The cell text is not touched, unlike in AddRotated.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        g = CreateCellGraphic(ACol, ARow);
    else
        g->FreeOwnedObjects();
    g->SetAngle(AAngle);
}

bool TProStringGrid::IsRotated(int ACol, int ARow, int &aAngle)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRotated)
        return false;
    // Written on success alone; otherwise the caller's variable stays as it was.
    aAngle = g->CellAngle();
    return true;
}

void TProStringGrid::RemoveRotated(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctRotated); }

// ---- Scroll bars ---------------------------------------------------------------------------------
// Position in the index, page size in the angle, range in the error start.

void TProStringGrid::AddScrollBar(int ACol, int ARow, bool AutoRange)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctScrollbar);
    g->SetCellIndex(0);
    g->SetCellAngle(0);
    g->SetCellErrFrom(100);
    g->SetCellBoolean(AutoRange);
    // Has to come last, because CellChanged acts only on a cell whose type and flag are already
    // set. It replaces the page size 0 and the range 100 given above.
    if (AutoRange)
        CellChanged(ACol, ARow);
}

bool TProStringGrid::HasScrollBar(int ACol, int ARow) { return BaseGraphicOfType(ACol, ARow, ctScrollbar); }

bool TProStringGrid::HasAutoRangeScrollBar(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(ACol, ARow, ctScrollbar);
    return g && g->CellBoolean();
}

int TProStringGrid::GetScrollPosition(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(ACol, ARow, ctScrollbar);
    // No bar reads as -1, whereas a fresh bar stands at 0.
    return g ? g->CellIndex() : -1;
}

void TProStringGrid::SetScrollProp(int ACol, int ARow, const TScrollProp &Prop)
{
    // On an auto range bar these numbers last until the next CellChanged, which measures both
    // again.
    if (TCellGraphic *g = BaseGraphicOfType(ACol, ARow, ctScrollbar)) {
        g->SetCellAngle(Prop.PageSize);
        g->SetCellErrFrom(Prop.Range);
    }
}

TScrollProp TProStringGrid::GetScrollProp(int ACol, int ARow)
{
    const TCellGraphic *g = BaseGraphicOfType(ACol, ARow, ctScrollbar);
    return g ? TScrollProp{g->CellAngle(), g->CellErrFrom()} : TScrollProp{-1, -1};
}

void TProStringGrid::RemoveScrollBar(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctScrollbar); }

void TProStringGrid::CellChanged(int ACol, int ARow)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctScrollbar || !g->CellBoolean())
        return;
    // Page size and range are both heights: a row 40 high with text 120 high gives page 40 and
    // range 120.
    g->SetCellAngle(RowHeights(ARow));
    // Measured as painted: wrapped within the cell beside the bar.
    g->SetCellErrFrom(GetCellTextSize(ACol, ARow, true, true).cy);
}
