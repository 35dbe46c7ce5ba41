// The grid's own steps of its window procedure: theme and proportional scroll-bar upkeep,
// commands passed on to the child that sent them, middle-button panning with its direction
// cursors and origin glyph, and the wheel (moving the current row, scrolling, zooming).
#include "framework/os/DragDrop.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridCompanions.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/NativeControls.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Id of the timer that drives panning. StartPan sets it and EndPan kills it, so both must use the
// same number on the same window handle.
constexpr UINT kPanTimer = 999;
// Cursor for a pointer near the origin. It is also the middle entry of the table in PanCursor, and
// RegisterPanCursors takes its presence as the sign that the whole set is registered.
constexpr TCursor crPanOrigin = 8000;

// The pan cursor for the pointer's side of the origin: V and H are -1, 0 or +1.
TCursor PanCursor(int V, int H)
{
    // Rows go by V and columns by H, each shifted by one: V = -1, H = 1 reads table[0][2], which
    // is 8005. The centre has to stay equal to crPanOrigin, because PanTick compares against it.
    static const TCursor table[3][3] = {{8006, 8004, 8005}, {8002, 8000, 8003}, {8008, 8001, 8007}};
    return table[V + 1][H + 1];
}

// A filled arrow head of size 5 at (X, Y) pointing along (DX, DY).
std::vector<TPoint> ArrowHead(int X, int Y, int DX, int DY)
{
    // The side vector is the direction turned by a right angle.
    const int sx = -DY, sy = DX;
    // The tip lies 5 ahead of (X, Y) and the two base corners 4 to either side. For (16, 8)
    // pointing up, (0, -1), the side vector is (1, 0), giving (16, 3), (20, 8) and (12, 8).
    return {{X + DX * 5, Y + DY * 5}, {X + sx * 4, Y + sy * 4}, {X - sx * 4, Y - sy * 4}};
}

void DrawPanCursor(TCursor Id, int V, int H)
{
    TBitmap bmp;
    bmp.SetSize(32, 32);
    TCanvas *c = bmp.Canvas();
    // Fuchsia is the key colour that becomes transparent at the end, so nothing that should show
    // may be drawn in it.
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect(0, 0, 32, 32));
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetColor(clBlack);
    // The centre dot, and an arrow towards the side the view moves to.
    c->Ellipse(TRect(13, 13, 19, 19));
    if (V == 0 && H == 0) {
        for (const auto &d : {TPoint(0, -1), TPoint(0, 1), TPoint(-1, 0), TPoint(1, 0)})
            c->Polygon(ArrowHead(16 + d.X * 8, 16 + d.Y * 8, d.X, d.Y));
    } else {
        // Dividing by the length and rounding leaves -1, 0 or 1 for each axis. A diagonal V = H =
        // 1 gives 0.707, which rounds to 1, so its head sits at (24, 24) with the tip at (29, 29),
        // still inside the 32 x 32 bitmap.
        const double len = std::sqrt(double(V * V + H * H));
        const int dx = int(std::lround(H * 1.0 / len)), dy = int(std::lround(V * 1.0 / len));
        const int ex = 16 + H * 8, ey = 16 + V * 8;
        c->Polygon(ArrowHead(ex, ey, dx == 0 && dy == 0 ? H : dx, dx == 0 && dy == 0 ? V : dy));
    }
    bmp.SetTransparentColor(clFuchsia);
    bmp.SetTransparent(true);
    Screen->SetCursors(Id, &bmp, 16, 16);
}

// Rounds a half to the even neighbour.
int RoundHalfEven(double v)
{
    // nearbyint follows the current floating-point rounding mode and relies on the default one
    // here: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
    return int(std::nearbyint(v));
}

} // namespace

// Draws the nine cursors once. Later calls find crPanOrigin on the screen object and return, so
// StartPan can call this each time.
void TProStringGrid::RegisterPanCursors()
{
    if (!Screen || Screen->HasCursor(crPanOrigin))
        return;
    for (int V = -1; V <= 1; ++V)
        for (int H = -1; H <= 1; ++H)
            DrawPanCursor(PanCursor(V, H), V, H);
}

// Returns true when the message is finished with and the caller must not process it further, false
// when normal processing goes on. Most steps here only act alongside the message and let it
// continue.
bool TProStringGrid::WndProcSteps(TMessage &Message)
{
    const bool designing = ComponentState().Contains(csDesigning);
    // The timers and the drop target are tied to the window handle, so they are released while it
    // still exists. This has to come before the IsDestroying branch, which returns early.
    if (Message.Msg == WM_DESTROY) {
        if (!designing && FAutoThemeAdapt)
            FollowThemeNotifier(false);
        KillTimer(Handle(), 111);
        if (wheelpan)
            EndPan();
        if (FOleDropTargetAssigned) {
            RevokeDragDrop(Handle());
            FOleDropTargetAssigned = false;
        }
    }
    // During destruction the message goes straight to the base class, so none of the steps below
    // touch selection, scroll bars or companion objects.
    if (IsDestroying()) {
        TBaseGrid::WndProc(Message);
        return true;
    }
    // The selection before the message is acted on; WheelTurn compares against it to decide
    // whether to report a change.
    const TGridRect S0 = Selection();

    // The system cancels a column or row drag this way. No button release can be counted on to
    // finish it, so the cursor, the move button, the timer and the grid state are all reset here.
    if (Message.Msg == WM_CANCELMODE && Screen && Screen->Cursor() == crDrag &&
        (GridState() == gsColMoving || GridState() == gsRowMoving) && EnhRowColMove()) {
        Screen->SetCursor(crDefault);
        if (MoveButton) {
            MoveButton->SetEnabled(false);
            MoveButton->SetVisible(false);
        }
        KillTimer(Handle(), 1);
        FGridState = gsNormal;
    }

    // FPaintCount of 0 limits the upkeep to the outermost paint; a paint message arriving inside
    // another one skips it.
    const bool paintUpkeep = Message.Msg == WM_PAINT && FPaintCount == 0 && FScrollProportional;
    if (!designing && (paintUpkeep || Message.Msg == WM_SIZE || Message.Msg == WM_LBUTTONUP)) {
        UpdateVScrollProportional();
        UpdateHScrollProportional();
    }

    if (Message.Msg == WM_THEMECHANGED && FAutoThemeAdapt)
        ApplyOfficeTheme();

    // Commands from child windows go back to them (the text change went there already).
    if (Message.Msg == WM_COMMAND && Message.LParam != 0 && HWND(Message.LParam) != Handle() &&
        Message.WParamHi() != EN_CHANGE)
        SendMessage(HWND(Message.LParam), WM_COMMAND, Message.WParam, Message.LParam);
    // The combo editor's (and other combos') notifications become the grid's combo events.
    if (Message.Msg == WM_COMMAND) {
        EditLinkComboNotification(Message);
        ComboNotification(Message);
    }

    const bool wheelKnown = wheelmsg != 0;
    // The order of the tests matters. While panning, a middle press fails the !wheelpan test and
    // falls through to EndPan, so the same button that starts a pan also ends it without starting
    // a new one.
    if (Message.Msg == WM_TIMER && wheelKnown && wheelpan && FIntelliPan != ipNone)
        PanTick();
    else if (Message.Msg == WM_MBUTTONDOWN && wheelKnown && !wheelpan && FIntelliPan != ipNone &&
             RowCount() > FixedRows())
        StartPan(Message.Pos());
    else if ((Message.Msg == WM_MBUTTONDOWN || Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN ||
              Message.Msg == WM_KEYDOWN) &&
             wheelpan)
        EndPan();

    if (wheelKnown && Message.Msg == wheelmsg && !wheelpan) {
        WheelTurn(Message, S0);
        // Swallowed, or handled here so that the framework's wheel steps do not run.
        return Message.Result != 0 || (FixedRowAlways() && RowCount() == 1);
    }
    return false;
}

// ---- Panning -------------------------------------------------------------------------------------

void TProStringGrid::StartPan(const TPoint &Origin)
{
    // The cursors must be registered before one of them is set. The caller has checked that no pan
    // is running; a second start would save the pan cursor as prevcurs, and EndPan would then
    // restore the wrong one.
    RegisterPanCursors();
    FICursor = crPanOrigin;
    prevcurs = Screen ? Screen->Cursor() : crDefault;
    if (Screen)
        Screen->SetCursor(FICursor);
    wheelpan = true;
    // Each tick moves at most one column and one row, so the speed follows the timer and not the
    // pointer's distance from the origin.
    wheeltimer = SetTimer(Handle(), kPanTimer, 10);
    wheelpanpos = Origin;
    SetMouseCapture(true);
    SetShowHint(false);
    DrawWheelPanGlyph();
}

void TProStringGrid::EndPan()
{
    SetMouseCapture(false);
    KillTimer(Handle(), kPanTimer);
    wheeltimer = 0;
    if (Screen)
        Screen->SetCursor(prevcurs);
    SetShowHint(true);
    // The flag is cleared before the square is invalidated: the repaint then finds no pan in
    // PaintWheelPanGlyph and leaves the glyph out. wheelpanpos keeps its value, so the right
    // square is repainted.
    wheelpan = false;
    InvalidateWheelPanGlyph();
}

void TProStringGrid::PanTick()
{
    const TGridRect S0 = Selection();
    const TPoint P = ScreenToClient(GetCursorPos());
    const TPoint O = wheelpanpos;
    // Within 5 pixels of the origin nothing moves. With the origin at Y = 100, positions 95 to 105
    // give 0, 94 gives -1 and 106 gives 1.
    int V = P.Y < O.Y - 5 ? -1 : P.Y > O.Y + 5 ? 1 : 0;
    if (FIntelliPan == ipHorizontal)
        V = 0;
    int H = 0;
    if (FIntelliPan != ipVertical)
        H = P.X > O.X + 5 ? 1 : P.X < O.X - 5 ? -1 : 0;

    const int lastRow = RowCount() - FixedFooters() - 1, lastCol = ColCount() - FixedRightCols() - 1;
    // Brings the current cell back among the normal cells, outside footers and fixed right
    // columns. The inner max keeps the upper bound from falling below the lower one, for which
    // std::clamp is undefined, when no normal row or column is left.
    if (Row() < FixedRows() || Row() > lastRow)
        SetRow(std::clamp(Row(), FixedRows(), std::max(FixedRows(), lastRow)));
    if (Col() < FixedCols() || Col() > lastCol)
        SetCol(std::clamp(Col(), FixedCols(), std::max(FixedCols(), lastCol)));

    if (FMouseActions->WheelAction() == waScroll) {
        if (H == -1 && LeftCol() > FixedCols()) {
            InvalidateWheelPanGlyph();
            SetLeftCol(std::max(LeftCol() - 1, FixedCols()));
        }
        // The last left column that still fills the view: with 20 columns and 6 visible, scrolling
        // right stops at 14.
        if (H == 1 && LeftCol() < ColCount() - VisibleColCount()) {
            InvalidateWheelPanGlyph();
            SetLeftCol(std::min(LeftCol() + 1, ColCount() - VisibleColCount()));
        }
        if (V == -1 && TopRow() > FixedRows()) {
            InvalidateWheelPanGlyph();
            SetTopRow(std::max(TopRow() - 1, FixedRows()));
        }
        if (V == 1 && TopRow() < RowCount() - VisibleRowCount()) {
            InvalidateWheelPanGlyph();
            SetTopRow(TopRow() + 1);
        }
    } else {
        // A move that takes the current cell out of view scrolls, and the glyph with it.
        auto leavesView = [this](int c, int r) {
            // Fixed columns and rows count as in view. Otherwise, with LeftCol 3 and 5 visible
            // columns, 3 to 7 are in view and a move to 8 leaves it.
            return (c >= FixedCols() && (c < LeftCol() || c >= LeftCol() + VisibleColCount())) ||
                   (r >= FixedRows() && (r < TopRow() || r >= TopRow() + VisibleRowCount()));
        };
        auto move = [&](int c, int r) {
            if (leavesView(c, r))
                InvalidateWheelPanGlyph();
            if (c != Col())
                SetCol(c);
            if (r != Row())
                SetRow(r);
        };
        // The horizontal move comes first and the vertical ones read Col() again afterwards, so a
        // diagonal pan makes both moves in one tick.
        if (H == -1 && Col() > FixedCols())
            move(Col() - 1, Row());
        if (H == 1 && Col() < lastCol)
            move(Col() + 1, Row());
        if (V == -1 && Row() > FixedRows())
            move(Col(), Row() - 1);
        if (V == 1 && Row() < lastRow)
            move(Col(), Row() + 1);
    }

    const TCursor cur = PanCursor(V, H);
    if (Screen)
        Screen->SetCursor(cur == crPanOrigin ? FICursor : cur);
    DrawWheelPanGlyph();
    const TGridRect S = Selection();
    if (!(S == S0))
        SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
}

void TProStringGrid::DrawWheelPanGlyph()
{
    if (FIntelliPan == ipNone)
        return;
    TCanvas *C = Canvas();
    // With a painter active the glyph is drawn at once; otherwise it is left to the next paint of
    // its square.
    if (C && C->Painter()) {
        PaintWheelPanGlyph(C);
        return;
    }
    // Outside a paint the canvas cannot draw: the glyph's square paints it next time.
    FGlyphPending = true;
    InvalidateWheelPanGlyph();
}

void TProStringGrid::InvalidateWheelPanGlyph()
{
    // The square starts at the corner where the glyph is drawn and, at 32 x 32, covers its 26 x 26
    // pixels.
    InvalidateClientRect(this, TRect(wheelpanpos.X, wheelpanpos.Y, wheelpanpos.X + 32, wheelpanpos.Y + 32));
}

void TProStringGrid::PaintWheelPanGlyph(TCanvas *C)
{
    // Cleared before the early return, so a request left over from a pan that has ended is dropped
    // too.
    FGlyphPending = false;
    if (!wheelpan || FIntelliPan == ipNone || !C || !C->Painter())
        return;
    // The 26 x 26 glyph: a white disc with a dark rim, a centre dot and arrows for the directions
    // panning may take (up and down, left and right, or all four).
    TBitmap bmp;
    bmp.SetSize(26, 26);
    TCanvas *b = bmp.Canvas();
    b->Brush()->SetColor(clWhite);
    b->FillRect(TRect(0, 0, 26, 26));
    b->Pen()->SetColor(clGray);
    b->Ellipse(TRect(0, 0, 26, 26));
    b->Brush()->SetColor(clBlack);
    b->Pen()->SetColor(clBlack);
    b->Ellipse(TRect(11, 11, 15, 15));
    const bool vert = FIntelliPan == ipVertical || FIntelliPan == ipBoth;
    const bool horz = FIntelliPan == ipHorizontal || FIntelliPan == ipBoth;
    if (vert) {
        b->Polygon({{13, 3}, {9, 8}, {17, 8}});
        b->Polygon({{13, 22}, {9, 17}, {17, 17}});
    }
    if (horz) {
        b->Polygon({{3, 13}, {8, 9}, {8, 17}});
        b->Polygon({{22, 13}, {17, 9}, {17, 17}});
    }
    C->Draw(wheelpanpos.X, wheelpanpos.Y, &bmp);
}

// ---- Wheel -------------------------------------------------------------------------------------

void TProStringGrid::WheelTurn(TMessage &Message, const TGridRect &S0)
{
    // Handles one wheel message by zooming, scrolling the view or moving the current row. The
    // early returns leave Message.Result as it was; WndProcSteps reads it to decide whether the
    // message is finished.
    bool Handled = true;
    const int delta = Message.WheelDelta();
    // The platform's parent notification has no counterpart here: no parent claims the turn.
    if ((Message.Keys() & MK_CONTROL) && IntelliZoom()) {
        Zoom(delta < 0 ? wheelscrl : -wheelscrl);
        AutoSizeCells(true, 4, 4);
        return;
    }
    if (!EnableWheel())
        return;
    if (FixedRowAlways() && RowCount() == 1)
        return;
    TMouseActions *ma = FMouseActions.get();
    const bool moveSel = ma->WheelAction() == waMoveSelection;
    int N = Row();
    int I = ma->WheelIncrement() < 1 ? wheelscrl : ma->WheelIncrement();
    if (!moveSel) {
        if (delta < 0) {
            if (TopRow() < RowCount() - VisibleRowCount() && TopRow() + I >= FixedRows())
                SetTopRow(TopRow() + I);
        } else {
            if (TopRow() - I < FixedRows())
                I = TopRow() - FixedRows();
            if (TopRow() > FixedRows() && TopRow() - I >= FixedRows())
                SetTopRow(TopRow() - I);
        }
    } else {
        N = delta < 0 ? Row() + I : Row() - I;
    }
    // Keeps the target among the normal rows: 20 rows with one fixed row and one footer allow 1 to
    // 18. The outer max wins when there is no normal row.
    N = std::max(FixedRows(), std::min(N, RowCount() - FixedFooters() - 1));
    if (Col() >= ColCount() || Row() >= RowCount())
        FocusCell(ColCount() - 1, RowCount() - 1);
    if (Col() < FixedCols())
        SetCol(FixedCols());
    else if (Col() > ColCount() - 1)
        SetCol(ColCount() - 1);
    // Remembered because a row change can also scroll sideways; with row selection and
    // KeepHorizScroll it is put back below.
    const int L = LeftCol();

    int D = 0;
    if (N >= 0 && N < RowCount()) {
        StartUpdate();
        if (ma->DisjunctRowSelect() && moveSel)
            ClearRowSelect();
        const int R0 = Row();
        if (moveSel)
            SetRow(N);
        // If the row did not reach the target, half the remaining distance is tried. From row 4
        // towards 7, 1.5 rounds to 2 and gives row 6; from 4 towards 5, 0.5 rounds to 0 and the
        // row stays.
        if (Row() != N) {
            SetRow(Row() + RoundHalfEven((N - Row()) / 2.0));
            if (delta != 0 && TopRow() > FixedRows())
                SetTopRow(TopRow() - 1);
        }
        if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll())
            SetLeftCol(L);
        ResetUpdate();
        // The distance to the target row, not the distance actually covered when the row stopped
        // short.
        D = N - R0;
    }

    WheelScrolled(D, Handled);
    if ((ma->WheelIncrement() != 0 || ma->DisjunctRowSelect()) && Handled) {
        // A nonzero result makes WndProcSteps report the message as finished. The framework's
        // wheel steps are then skipped, which is why the disjunct-selection case raises the wheel
        // events itself.
        Message.Result = 1;
        if (ma->DisjunctRowSelect()) {
            bool h = false;
            const TPoint pos = Message.Pos();
            if (delta < 0) {
                if (OnMouseWheelDown)
                    OnMouseWheelDown(this, GetShiftState(), pos, h);
            } else if (OnMouseWheelUp) {
                OnMouseWheelUp(this, GetShiftState(), pos, h);
            }
        }
    }
    const TGridRect S = Selection();
    if (!(S == S0))
        SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
    if (FSearchFooter->Visible() && TopRow() == RowCount() - VisibleRowCount())
        ScrollLastRowAboveSearchFooter();
}

// Runs the base class's wheel step with direct editing switched off, then restores the setting.
// The result is the base class's own.
bool TProStringGrid::BaseWheelStep(TShiftState Shift, TPoint MousePos, bool Down)
{
    const auto step = [&] {
        return Down ? TBaseGrid::DoMouseWheelDown(Shift, MousePos) : TBaseGrid::DoMouseWheelUp(Shift, MousePos);
    };
    const bool direct = FMouseActions->DirectEdit();
    FMouseActions->SetDirectEdit(false);
    bool result;
    if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) {
        // With row selection and KeepHorizScroll the left column is saved before the step and set
        // again after it, so the row change does not leave the view shifted sideways.
        const int L = LeftCol();
        StartUpdate();
        result = step();
        ResetUpdate();
        SetLeftCol(L);
    } else {
        // Read before the step, which may itself end editing. If the editor was open, the focus is
        // then given to the grid, provided it can take it.
        const bool editing = EditorMode();
        result = step();
        if (editing && CanFocus())
            SetFocus();
    }
    FMouseActions->SetDirectEdit(direct);
    return result;
}

bool TProStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    // In scroll mode, or with the wheel disabled, the base class's step must not move the current
    // row. Only the event runs, and its answer is the result: false without a handler.
    if (FMouseActions->WheelAction() == waScroll || !EnableWheel()) {
        bool h = false;
        if (OnMouseWheelDown)
            OnMouseWheelDown(this, Shift, MousePos, h);
        return h;
    }
    return BaseWheelStep(Shift, MousePos, true);
}

bool TProStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    if (FMouseActions->WheelAction() == waScroll || !EnableWheel()) {
        bool h = false;
        if (OnMouseWheelUp)
            OnMouseWheelUp(this, Shift, MousePos, h);
        return h;
    }
    // A current cell outside the table, as after rows or columns were removed, has no row to step
    // from; the turn is reported as handled.
    if (Row() >= RowCount() || Col() >= ColCount())
        return true;
    return BaseWheelStep(Shift, MousePos, false);
}
