// The mouse cursor over the grid, the framework's component notifications, the key-up step (with
// the disjunct cell selection by Space) and small public operations: selecting the current cell,
// version information, the selection snapshot form, the simulated cell click.

#include "grid/core/base/ProGrid.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Layered.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/OnExit.h"
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The shapes of the grid's cursors, drawn black with a white rim on a 32 x 32 bitmap whose
// fuchsia background is clear.
void DrawCursor(TCursor Id, const std::vector<TPoint> &Shape, int HotX, int HotY)
{
    TBitmap bmp;
    bmp.SetSize(32, 32);
    TCanvas *c = bmp.Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect(0, 0, 32, 32));
    c->Brush()->SetColor(clBlack);
    c->Pen()->SetColor(clWhite);
    c->Polygon(Shape);
    bmp.SetTransparentColor(clFuchsia);
    bmp.SetTransparent(true);
    Screen->SetCursors(Id, &bmp, HotX, HotY);
}

} // namespace

// The cursors go into the global Screen, so the first grid that registers them serves the later
// ones too. The presence of crGridSelectRow stands for all four, which is why they have to be
// registered together in one pass. The last two arguments of each call are the hot spot: for the
// row arrow (14, 8) is its tip.
void TProStringGrid::RegisterGridCursors()
{
    if (!Screen || Screen->HasCursor(crGridSelectRow))
        return;
    // A short fat arrow pointing right at a row header.
    DrawCursor(crGridSelectRow, {{2, 5}, {8, 5}, {8, 1}, {14, 8}, {8, 15}, {8, 11}, {2, 11}}, 14, 8);
    // The same pointing down at a column header.
    DrawCursor(crGridSelectCol, {{5, 2}, {5, 8}, {1, 8}, {8, 14}, {15, 8}, {11, 8}, {11, 2}}, 8, 14);
    // A diagonal arrow at the corner cell.
    DrawCursor(crGridSelectAll, {{1, 1}, {11, 1}, {8, 4}, {15, 11}, {11, 15}, {4, 8}, {1, 11}}, 1, 1);
    // The cell selector's fat cross.
    DrawCursor(crGridCellSelector,
               {{6, 1}, {11, 1}, {11, 6}, {16, 6}, {16, 11}, {11, 11}, {11, 16}, {6, 16}, {6, 11}, {1, 11}, {1, 6}, {6, 6}},
               8, 8);
}

// ---------------------------------------------------------------------------------------------
// Cursor and component notifications

bool TProStringGrid::CursorMessage(TMessage &Message)
{
    // True means that the message is dealt with, including the inherited handling where it is
    // wanted; false leaves it to the caller.
    switch (Message.Msg) {
    case WM_SETCURSOR: {
        const TPoint p = ScreenToClient(GetCursorPos());
        const bool sizing = GridState() == gsColSizing || GridState() == gsRowSizing;
        // A mouse selection mode outranks the cell selector, but not while a column or row is
        // being sized: then control falls through to the branches below.
        if (FMouseSelectMode != msNormal && !sizing) {
            switch (FMouseSelectMode) {
            case msColumn: ShowCursorNow(crGridSelectCol); break;
            case msRow: ShowCursorNow(crGridSelectRow); break;
            case msAll:
            case msResize: ShowCursorNow(crGridSelectAll); break;
            default: break;  // a link keeps the cursor the mouse handling chose
            }
        } else if (FCellSelectorMode) {
            ShowCursorNow(crGridCellSelector);
        } else {
            // The framework's own handling comes first, so that GetCellCursor has the last word on
            // a cell. MouseCoord gives negative coordinates away from the cells, and then the
            // framework's cursor stays.
            TBaseGrid::WndProc(Message);
            const TGridCoord cell = MouseCoord(p.X, p.Y);
            if (cell.X >= 0 && cell.Y >= 0)
                GetCellCursor(RealColIndex(cell.X), cell.Y, p.X, p.Y);
        }
        // These two tests follow all the branches above, so a sizing cursor replaces whatever was
        // shown there. If both apply, the row one is shown last.
        if (FSizeFixed || FSizingFixed)
            ShowCursorNow(crHSplit);
        if (FSizeFixedR || FSizingFixedR)
            ShowCursorNow(crVSplit);
        // A non-zero result tells Windows that the cursor has been set and stops further
        // processing of the message.
        Message.Result = 1;
        return true;
    }
    case CM_ENABLEDCHANGED:
        TBaseGrid::WndProc(Message);
        Invalidate();
        return true;
    case CM_COLORCHANGED:
        TBaseGrid::WndProc(Message);
        // Not while the grid's companions are being made or freed.
        if (FFloatingFooter && FFloatingFooter->Visible() && FFooterPanel)
            FFooterPanel->Invalidate();
        return true;
    case CM_FONTCHANGED:
        // The framework grid's own handling, nothing of this grid's.
        TBaseGrid::WndProc(Message);
        return true;
    case CM_CURSORCHANGED:
        TBaseGrid::WndProc(Message);
        // Invokedchange works for one notification only: set, it lets the selection mode survive
        // this cursor change, and it is cleared below so that the next change resets the mode
        // again.
        if (!Invokedchange)
            FMouseSelectMode = msNormal;
        Invokedchange = false;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Key-up

void TProStringGrid::KeyUp(Word &Key, TShiftState Shift)
{
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: SetSearchInc(QString()); break;
    default: break;
    }
    TBaseGrid::KeyUp(Key, Shift);

    // The codes of the arrow keys are consecutive (left, up, right, down), so the range covers
    // exactly these four. Key went to the inherited handler by reference: if it was changed there,
    // the steps from here on see the new value.
    const bool arrow = Key >= VK_LEFT && Key <= VK_DOWN;
    const bool tab = Key == VK_TAB;
    // In always-edit mode the editor opens again in the cell just reached. Tab counts only when
    // goTabs lets it move between cells, and a cell with a control of its own gets no editor.
    if (FNavigation->AlwaysEdit() && (arrow || (tab && Options().Contains(goTabs))) &&
        !HasCellControl(RealColIndex(Col()), Row()))
        ShowInplaceEdit();

    const TGridRect sel = Selection();
    if ((arrow || tab) && !(sel == FMoveSelection))
        SelectionChanged(sel.Left, sel.Top, sel.Right, sel.Bottom);

    // With goEditing on, Space belongs to the text being typed, so it does not mark cells.
    if (Key != VK_SPACE || !FMouseActions->DisjunctCellSelect() || Options().Contains(goEditing))
        return;
    // BaseCell works with real columns, while the list of selected cells uses displayed ones,
    // hence the conversion there and back. Any cell of a merged block leads to the block's base
    // cell, so the block is marked once.
    const TPoint base = BaseCell(RealColIndex(Col()), Row());
    const int bc = DisplColIndex(base.X), br = base.Y;
    if (IsFixed(bc, br))
        return;
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, bc, br, canSelect);
    if (!canSelect)
        return;
    // Ctrl toggles the base cell and keeps the other marks; without Ctrl the base cell replaces
    // them.
    if (Shift.Contains(ssCtrl)) {
        SetSelectedCells(bc, br, !InSelectedCells(bc, br));
    } else {
        // The list is walked before it is cleared, because afterwards nothing tells which cells
        // had been marked and need repainting.
        for (int i = 0; i < FSelectedCells->Count(); ++i) {
            const TGridCoord c = GetSelectedCell(i);
            RepaintCell(c.X, c.Y);
        }
        FSelectedCells->Clear();
        SetSelectedCells(bc, br, true);
    }
    // The ends of the selection may stand in either order. When it spans more than one cell, its
    // cells are marked as well: columns 2 to 3 and rows 1 to 2 give four cells. The base cell is
    // left out, since marking it here would undo a Ctrl toggle that has just switched it off.
    const int left = std::min(sel.Left, sel.Right), right = std::max(sel.Left, sel.Right);
    const int top = std::min(sel.Top, sel.Bottom), bottom = std::max(sel.Top, sel.Bottom);
    if (right > left || bottom > top) {
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                if (c != bc || r != br)
                    SetSelectedCells(c, r, true);
        for (int i = 0; i < FSelectedCells->Count(); ++i) {
            const TGridCoord c = GetSelectedCell(i);
            RepaintCell(c.X, c.Y);
        }
    }
    RepaintCell(Col(), Row());
}

// ---------------------------------------------------------------------------------------------
// Small operations

void TProStringGrid::ResetFixedCellHighlight()
{
    FSizeFixed = false;
    FSizeFixedR = false;
    FNoMouseLeave = false;
    if (HoverFixedCells() != hfNone && (FHoverFixedX != -1 || FHoverFixedY != -1)) {
        // The position is copied and reset before the repaint, so that the cell is no longer the
        // hovered one when it is drawn. The range check covers a grid that has lost rows or
        // columns since the hover; -1 means no hovered cell.
        const int c = FHoverFixedX, r = FHoverFixedY;
        FHoverFixedX = -1;
        FHoverFixedY = -1;
        if (c >= 0 && r >= 0 && c < ColCount() && r < RowCount())
            RepaintCell(c, r);
    }
}

QString TProStringGrid::GetVersionString() const
{
    return Version() + QStringLiteral(" Dec, 2026");
}

void TProStringGrid::InitOrigColSizes()
{
    // Entry c is the width of displayed column c. The grid's width is taken in the same step, so
    // that the widths and the total they belong to stay a pair.
    FOrigColSizes->Clear();
    for (int c = 0; c < ColCount(); ++c)
        FOrigColSizes->Add(ColWidths(c));
    FOldSize = Width();
}

// Sends a press and a release to the framework grid, at a point 2 pixels inside the cell. The
// mouse events are moved out meanwhile, so the program's handlers do not see the simulated click.
// TOnExit puts them back and drops FForceSel even when the click raises an exception; a handler
// assigned during the click would be overwritten.
void TProStringGrid::SimulateCellClick(int ACol, int ARow)
{
    const TRect r = CellRect(ACol, ARow);
    const int x = r.Left + 2, y = r.Top + 2;
    TMouseEvent down = std::move(OnMouseDown), up = std::move(OnMouseUp);
    OnMouseDown = nullptr;
    OnMouseUp = nullptr;
    FForceSel = true;
    TOnExit restore{[&] {
        OnMouseDown = std::move(down);
        OnMouseUp = std::move(up);
        FForceSel = false;
    }};
    TShiftState held;
    held.Include(ssLeft);
    TBaseGrid::MouseDown(mbLeft, held, x, y);
    TBaseGrid::MouseUp(mbLeft, TShiftState(), x, y);
}

// The sender is replaced by the grid, and the button is reported together with the current cell.
void TProStringGrid::DropDownHeaderButtonClick(TObject *, int ButtonIndex)
{
    if (OnDropDownHeaderButtonClick)
        OnDropDownHeaderButtonClick(this, Col(), Row(), ButtonIndex);
}

void TProStringGrid::DropDownFooterButtonClick(TObject *, int ButtonIndex)
{
    if (OnDropDownFooterButtonClick)
        OnDropDownFooterButtonClick(this, Col(), Row(), ButtonIndex);
}

void TProStringGrid::ShowModifiedChanged()
{
    RepaintCol(0);
}

void TProStringGrid::BandsChanged()
{
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Selection snapshot

TForm *TProStringGrid::SelectionToForm(const TGridRect &ARect)
{
    // Where a cell lies in the client area, also when it is scrolled out of view (a width holds
    // the cell's grid line).
    auto colX = [&](int ACol) {
        // Fixed columns are summed from the left edge; the others start behind them at LeftCol.
        // With one fixed column of 20, LeftCol 3 and widths of 64, column 5 lies at 20 + 2 * 64 =
        // 148 and the scrolled-out column 2 at 20 - 64 = -44.
        int x = 0;
        const int fc = std::min(FixedCols(), ACol);
        for (int c = 0; c < fc; ++c)
            x += ColWidths(c);
        if (ACol < FixedCols())
            return x;
        for (int c = LeftCol(); c < ACol; ++c)
            x += ColWidths(c);
        for (int c = ACol; c < LeftCol(); ++c)
            x -= ColWidths(c);
        return x;
    };
    auto rowY = [&](int ARow) {
        int y = 0;
        const int fr = std::min(FixedRows(), ARow);
        for (int r = 0; r < fr; ++r)
            y += RowHeights(r);
        if (ARow < FixedRows())
            return y;
        for (int r = TopRow(); r < ARow; ++r)
            y += RowHeights(r);
        for (int r = ARow; r < TopRow(); ++r)
            y -= RowHeights(r);
        return y;
    };
    auto cellRect = [&](int ACol, int ARow) {
        const int x = colX(ACol), y = rowY(ARow);
        return TRect(x, y, x + ColWidths(ACol), y + RowHeights(ARow));
    };

    // The picture is cut from a painting of the grid as it stands, so cells scrolled out of view
    // have no image to give. OleDragStart limits its rectangle to the visible part for this
    // reason.
    TBitmap whole;
    whole.SetSize(Width(), Height());
    PaintTo(whole.Canvas(), 0, 0);

    TRect first = cellRect(ARect.Left, ARect.Top), last = cellRect(ARect.Right, ARect.Bottom);
    const int L = std::min(first.Left, last.Left), T = std::min(first.Top, last.Top);
    const int R = std::max(first.Right, last.Right), B = std::max(first.Bottom, last.Bottom);

    // Cells own the grid line at their right and bottom; the client area sits inside the frame.
    const TPoint origin = ClientOrigin();
    // Left and Top are in the parent's client coordinates. The distance from the window's corner
    // to its client origin is the frame: corner (100, 50) and origin (102, 52) shift the cut by 2
    // each way. Without a parent the shift is 0.
    const TPoint corner = Parent() ? Parent()->ClientToScreen(Point(Left(), Top())) : origin;
    const int ox = origin.X - corner.X, oy = origin.Y - corner.Y;
    TBitmap part;
    part.SetSize(R - L, B - T);
    part.Canvas()->CopyRect(TRect(0, 0, R - L, B - T), whole.Canvas(), TRect(L + ox, T + oy, R + ox, B + oy));
    TCanvas *pc = part.Canvas();
    pc->Pen()->SetColor(GridFixedLineColor());
    // As no cell owns a line at its left or top, a picture that begins at column 0 or row 0 gets
    // that edge drawn here.
    if (std::min(ARect.Left, ARect.Right) == 0 && FixedCols() > 0 && Options().Contains(goFixedHorzLine)) {
        pc->MoveTo(0, 0);
        pc->LineTo(0, B - T);
    }
    if (std::min(ARect.Top, ARect.Bottom) == 0 && FixedRows() > 0 && Options().Contains(goFixedVertLine)) {
        pc->MoveTo(0, 0);
        pc->LineTo(R - L, 0);
    }

    // The grid owns the form, so the form goes with the grid at the latest. Until then the caller
    // places it, shows it and may delete it earlier.
    auto *form = new TNoActiveForm(this);
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    // A picture only: it never takes the activation and the mouse passes through it.
    MakePopupWindow(form, WS_POPUP | WS_DISABLED, WS_EX_TOPMOST);
    form->SetClientWidth(part.Width());
    form->SetClientHeight(part.Height());
    auto *image = new TImage(form);
    image->SetParent(form);
    image->SetAlign(alClient);
    image->Picture()->Bitmap()->Assign(&part);
    // 192 of 255 is about three quarters opaque, so the cells under the picture remain visible.
    SetLayeredWindowAttributes(form->Handle(), 0, 192, LWA_ALPHA);
    return form;
}
