// The grid's timer (the typed search text's pause, hover selection, blinking text), painting and
// background erasing, and the size message (search panel, column widths that follow the grid's
// width, the stretched column, scroll bars).
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridCompanions.h"
#include "grid/core/base/ProGridSearchPanel.h"
#include "grid/core/base/ProGridSettings.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Messages.h"
#include "framework/controls/NativeControls.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr UINT kGridTimer = 111;
constexpr int SB_HORZ = 0, SB_VERT = 1;

bool HasVert(TScrollStyle s) { return s == ssVertical || s == ssBoth; }
bool HasHorz(TScrollStyle s) { return s == ssHorizontal || s == ssBoth; }

} // namespace

TCanvas *TProStringGrid::FooterCanvas() const
{
    return FFooterPanel ? FFooterPanel->Canvas() : nullptr;
}

bool TProStringGrid::HasCellBorderEvent()
{
    return bool(OnGetCellBorder);
}

// ---- Timer -------------------------------------------------------------------------------------

void TProStringGrid::WMTimer(TMessage &Message)
{
    if (Message.TimerID() != kGridTimer) {
        TBaseGrid::WMTimer(Message);
        return;
    }
    ++FTimerTicks;
    if (FNavigation->AutoGotoIncremental()) {
        // The typed search text is forgotten on the fourth tick after the last typed character.
        const int before = FSearchTics++;
        if (before == 3) {
            FSearchInc.clear();
            FSearchTics = 0;
        }
    }
    if (FHovering && !ComponentState().Contains(csDesigning)) {
        const TPoint screen = GetCursorPos();
        const TPoint p = ScreenToClient(screen);
        if (FindControlAtPos(screen) == this && ClientRect().Contains(p)) {
            int c = -1, r = -1;
            MouseToCell(p.X, p.Y, c, r);
            if (c >= FixedCols() && r >= FixedRows() && c < ColCount() && r < RowCount()) {
                if (CanFocus() && !Focused())
                    SetFocus();
                if (r != Row())
                    SetRow(r);
                if (c != Col())
                    SetCol(c);
            }
        }
    }
    if (FEnableBlink) {
        FGridBlink = !FGridBlink;
        BlinkCells();
    }
}

void TProStringGrid::BlinkCells()
{
    auto blinks = [this](int c, int r) {
        return c >= 0 && r >= 0 && c < ColCount() && r < RowCount() &&
               GetGridCell(c, r).contains(QStringLiteral("<BLI"), Qt::CaseInsensitive);
    };
    // Cells are read by real column and repainted where they show.
    auto repaint = [this](int c, int r) {
        const int d = DisplColIndex(c);
        if (d >= 0 && d < ColCount())
            RepaintCell(d, r);
    };
    const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount() + NumHiddenColumns());
    const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
    for (int r = TopRow(); r <= lastRow; ++r)
        for (int c = LeftCol(); c <= lastCol; ++c)
            if (blinks(c, r))
                repaint(c, r);
    for (int r = 0; r < FixedRows(); ++r)
        for (int c = LeftCol(); c <= lastCol; ++c)
            if (blinks(c, r))
                repaint(c, r);
    for (int r = TopRow(); r <= lastRow; ++r)
        for (int c = 0; c < FixedCols(); ++c)
            if (blinks(c, r))
                repaint(c, r);
}

// ---- Painting ----------------------------------------------------------------------------------

// The window system's back buffer is the off-screen image: the background is erased into it,
// the grid paints into it, and it reaches the screen in one copy when the paint ends.
void TProStringGrid::WMPaint(TMessage &Message)
{
    if (FUpdateCount >= 1) {
        Message.Result = 0;
        return;
    }
    Perform(WM_ERASEBKGND, Message.WParam, 0);
    TBaseGrid::WMPaint(Message);
    if (FPaintCount == 0 && !TabStop()) {
        FPaintCount = 1;
        UpdateVScrollProportional();
    }
}

void TProStringGrid::WMEraseBkgnd(TMessage &Message)
{
    // The cells cover the background.
    Message.Result = 0;
}

// ---- Size --------------------------------------------------------------------------------------

bool TProStringGrid::StretchColumnInRange()
{
    const int idx = FColumnSize->StretchColumn();
    return idx == -1 ? ColCount() > 0 : idx >= 0 && idx < ColCount();
}

void TProStringGrid::WMSize(TMessage &Message)
{
    if (FSearchPanel && FSearchPanel->Visible()) {
        // A height change makes the panel's alignment be worked out again.
        FSearchPanel->SetHeight(33);
        FSearchPanel->SetHeight(32);
        FSearchPanel->SetAlign(alBottom);
    }
    TColumnSize *cs = FColumnSize.get();
    if (!cs)
        return;
    if (cs->SynchWithGrid() && FOldSize > 0) {
        HideInplaceEdit();
        int w = Message.LParamLo();
        if (FBorderStyle == bsSingle)
            w += 2;
        const double factor = double(w) / double(FOldSize);
        const int first = cs->SynchNormalCellsOnly() ? FixedCols() : 0;
        const int last = cs->SynchNormalCellsOnly() ? ColCount() - FixedRightCols() - 1 : ColCount() - 1;
        for (int c = first; c <= last; ++c)
            if (c < FOrigColSizes->Count())
                SetColWidths(c, int(std::trunc(FOrigColSizes->GetInteger(c) * factor)));
    }
    bool stretched = false;
    // A stretch column that names no column is left alone here: raising on every resize would
    // make the grid unusable.
    if (cs->Stretch() && FScrollBarAlways != saHorz && FScrollBarAlways != saBoth && StretchColumnInRange()) {
        const int real = cs->StretchColumn() == -1 ? ColCount() - 1 : cs->StretchColumn();
        int S = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != real)
                S += ColWidths(c);
        if (S < Width()) {
            StretchColumnWidth(cs->StretchColumn());
            stretched = true;
        }
        if (HasHorz(FScrollBars) && FScrollBarAlways == saNone)
            ForceScrollBar(false, ClientWidth() < S + ColWidths(real), true);
        if (stretched && FScrollBarAlways == saNone) {
            if (OnGridResize)
                OnGridResize(this);
            return;
        }
    }
    TBaseGrid::WMSize(Message);
    if (stretched || FDisableSize)
        return;
    FDisableSize = true;
    SyncFlatVScrollBar();
    SyncFlatHScrollBar();
    FlatShowScrollBar(SB_HORZ, VisibleColCount() + FixedCols() < ColCount());
    FlatShowScrollBar(SB_VERT, VisibleRowCount() + FixedRows() < RowCount());
    if (!HasHorz(FScrollBars))
        ForceScrollBar(false, false, true);
    if (!HasVert(FScrollBars))
        ForceScrollBar(true, false, true);
    FDisableSize = false;
}
