// Scrolling, scroll bars and geometry: the scroll messages with their hints, proportional thumbs,
// the column stretch, scaling all columns or rows after the user sizes one, the search-footer
// checks, drag auto-scrolling, the in-cell scroll bar and the slim scroll controls.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/NativeControls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/System.h"
#include <algorithm>
#include <cmath>

namespace {

// Drives grid scrolling: routes window messages, sizes the scroll bar thumbs, keeps stretched and
// mouse-sized columns or rows in step, and scrolls during a drag. Scroll messages pass from
// WndProc through ScrollMessage to the base grid, and TopLeftChanged then refreshes whatever
// depends on the first visible cell: background picture, editor, footer, synchronised grid, thumbs
// and slim controls. Size changes arrive in ColWidthsChanged, RowHeightsChanged and SizeChanged,
// which end in the proportional thumb updates. These handlers re-enter themselves through the size
// setters, so flags such as ColchgFlg, FIsColChanging, ColSized and Rowsized must be switched in
// the order shown. TScrollControl keeps no scroll position of its own and reads and sets the
// grid's top row or left column.
constexpr int SB_HORZ = 0, SB_VERT = 1;

bool HasVert(TScrollStyle s) { return s == ssVertical || s == ssBoth; }
bool HasHorz(TScrollStyle s) { return s == ssHorizontal || s == ssBoth; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

void TProStringGrid::ScreenToCell(const TPoint &pt, int &ACol, int &ARow)
{
    const TPoint p = ScreenToClient(pt);
    MouseToCell(p.X, p.Y, ACol, ARow);
}

// Tests the point against both edges of the cell under it, so a border is found from either
// neighbour. With a right edge at 120, X from 117 to 123 counts.
bool TProStringGrid::IsOnSizingBorder(int X, int Y)
{
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    if (c < 0 || r < 0)
        return false;
    const TRect R = CellRect(c, r);
    bool result = false;
    // The comparison includes the index equal to FixedRows, so the first scrolling row also offers
    // column borders; with no fixed rows that is row 0. The row test below treats the first
    // scrolling column the same way.
    if (r <= FixedRows() && Options().Contains(goColSizing))
        result = std::abs(X - R.Left) < 4 || std::abs(X - R.Right) < 4;
    if (c <= FixedCols() && Options().Contains(goRowSizing))
        result = result || std::abs(Y - R.Top) < 4 || std::abs(Y - R.Bottom) < 4;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Scroll bar settings. The flat scroll bars of the platform's common controls do not exist
// here: FIsFlat stays false, so every flat call is skipped and the normal bars keep working.

void TProStringGrid::SetScrollType(TScrollType Value)
{
    if (Value != FScrollType) {
        FScrollType = Value;
        if (Value == ssFlat || Value == ssEncarta) {
            FIsFlat = false;
            UpdateFlatScrollBars();
        } else {
            FIsFlat = false;
        }
        // The slim controls are built only once the window exists; before that the type is merely
        // stored.
        if (Value == ssMetro && FWndCreated) {
            CreateMetroScrollControls();
            // This also overwrites FScrollBars, so HasVert and HasHorz answer false for the grid
            // until SetScrollBars is called with another style.
            SetScrollBars(ssNone);
        }
    }
    ApplyFlatStyle();
}

void TProStringGrid::ApplyFlatStyle()
{
    // Style, colours and widths go to the flat bars only while they are initialised.
    if (!FIsFlat)
        return;
}

void TProStringGrid::SetScrollColor(TColor Value)
{
    FScrollColor = Value;
    ApplyFlatStyle();
}

void TProStringGrid::SetScrollWidth(int Value)
{
    FScrollWidth = Value;
    ApplyFlatStyle();
}

void TProStringGrid::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    TBaseGrid::SetScrollBars(Value);
}

void TProStringGrid::SetScrollBarAlways(TScrollBarAlways Value)
{
    FScrollBarAlways = Value;
    UpdateScrollBarAlways(true);
}

void TProStringGrid::SetScrollProportional(bool Value)
{
    // Stored before the updates, because ProportionalAllowed reads this field and would otherwise
    // turn them away.
    FScrollProportional = Value;
    if (Value) {
        UpdateVScrollProportional();
        UpdateHScrollProportional();
    } else {
        if (FIsFlat && FScrollType == ssNormal)
            FIsFlat = false;
        // Page size 0: the bars map rows and columns one to one again.
        SetCustomScrollRange(true, false);
        SetCustomScrollRange(false, false);
    }
}

void TProStringGrid::UpdateFlatScrollBars()
{
    ApplyFlatStyle();
    const bool rowsOver = VisibleRowCount() + FixedRows() < RowCount();
    const bool colsOver = VisibleColCount() + FixedCols() < ColCount();
    FlatShowScrollBar(SB_VERT, rowsOver);
    if (rowsOver)
        SyncFlatVScrollBar();
    FlatShowScrollBar(SB_HORZ, colsOver);
    if (colsOver)
        SyncFlatHScrollBar();
}

void TProStringGrid::FlatShowScrollBar(int Bar, bool Show)
{
    if (!FIsFlat)
        return;
    if (Bar == SB_HORZ && !HasHorz(FScrollBars))
        return;
    if (Bar == SB_VERT && !HasVert(FScrollBars))
        return;
}

void TProStringGrid::SyncFlatVScrollBar()
{
    if (!HasVert(FScrollBars) || !FIsFlat)
        return;
}

void TProStringGrid::SyncFlatHScrollBar()
{
    if (!HasHorz(FScrollBars) || !FIsFlat)
        return;
}

// ---------------------------------------------------------------------------------------------
// Proportional thumbs: the bar keeps 127 positions (the grid's own thumb mapping) while its page
// grows so that the thumb covers the visible part of the track.

bool TProStringGrid::ProportionalAllowed() const
{
    const TComponentState st = ComponentState();
    // The thumbs are computed from the client size, so a client widget must exist. FScrollLock
    // suspends the updates while it is set.
    return !st.Contains(csLoading) && !st.Contains(csDesigning) && FScrollProportional && !FScrollLock &&
           ClientWidget() != nullptr;
}

namespace {

// A proportional bar over positions 0 .. 127: F the fixed extent, T the scrolling extent, A the
// extent scrolled past and View the client's. The page grows with the share in view; the position
// is set while part of the scrolling extent is out of view. False when there is nothing to set.
bool proportionalThumb(long long F, long long T, long long A, int View, TGridScrollInfo &si)
{
    // T is a divisor in the next step. The callers start it at the grid line width, so it is zero
    // only with zero-width lines and no scrolling extent.
    if (T == 0)
        return false;
    // The share of the scrolling extent that fits beside the fixed part. With View 300, F 20 and T
    // 560 it is 280 / 560 = 0.5. A share near 1 must leave here, since 1 - e divides below.
    const float e = float(View - F) / float(T);
    if (double(e) >= 0.9999)
        return false;
    // Page is tied to Max so that Max - Page + 1 stays 127, the last position a thumb can reach.
    // For a share of 0.5, Max is 127.5 / 0.5 = 255 and Page is 129, so the thumb covers about half
    // of the track while the positions still run from 0 to 127.
    const int nMax = int(std::trunc((double(e) + 127.0) / (1.0 - double(e))));
    si.Min = 0;
    si.Max = nMax;
    si.Page = nMax - 126;
    // Scrolled distance over the distance that can be scrolled. With T 560, View 300 and A 130
    // this gives 130 / 260 * 128 = 64. When View reaches T the divisor would be zero or negative,
    // so Pos keeps the value the caller passed in.
    if (View < T)
        si.Pos = int(std::trunc(double(A) / double(T - View) * 128.0));
    return true;
}

}  // namespace

void TProStringGrid::UpdateVScrollProportional()
{
    if (!ProportionalAllowed())
        return;
    // Everything in view: the bar maps rows one to one again.
    if (VisibleRowCount() + FixedRows() >= RowCount()) {
        SetCustomScrollRange(true, false);
        return;
    }
    // Starts from the current settings, because proportionalThumb may leave Pos untouched and the
    // result is written back whole.
    TGridScrollInfo si = GetScrollInfo(true);
    const int lw = GridLineWidth();
    // Each extent starts with one line width and adds one more per row, so it counts the line
    // before the first row as well as those after the rows. A sums the scrolling rows above
    // TopRow.
    long long F = lw, T = lw, A = lw;
    for (int r = 0; r < FixedRows(); ++r)
        F += lw + RowHeights(r);
    for (int r = FixedRows(); r < RowCount(); ++r) {
        T += lw + RowHeights(r);
        if (r < TopRow())
            A += lw + RowHeights(r);
    }
    const int h = ClientHeight();
    if (!proportionalThumb(F, T, A, h, si))
        return;
    // The scrolling rows alone would fit the client but not together with the fixed ones, as the
    // row count test above has shown. proportionalThumb sets no position in that case, so the
    // thumb goes to the end.
    if (h >= T)
        si.Pos = 127;
    SetScrollInfo(true, si);
    SyncFlatVScrollBar();
}

void TProStringGrid::UpdateHScrollProportional()
{
    if (!ProportionalAllowed())
        return;
    TGridScrollInfo si = GetScrollInfo(false);
    const int lw = GridLineWidth();
    long long F = lw, T = lw, A = lw, all = 0;
    for (int c = 0; c < FixedCols(); ++c)
        F += lw + ColWidths(c);
    // Sums the plain widths of all columns, fixed ones included and lines left out. It serves only
    // the visibility test below, not the thumb.
    for (int c = 0; c < ColCount(); ++c)
        all += ColWidths(c);
    for (int c = FixedCols(); c < ColCount(); ++c) {
        T += lw + ColWidths(c);
        if (c < LeftCol())
            A += lw + ColWidths(c);
    }
    const int w = ClientWidth();
    if (!proportionalThumb(F, T, A, w, si))
        return;
    SetScrollInfo(false, si);
    // With the horizontal bar set to show always, its visibility is left alone here. Otherwise it
    // depends on whether the columns fill the client and whether the style has a horizontal bar.
    if (FScrollBarAlways != saHorz && FScrollBarAlways != saBoth) {
        if (all < w || !HasHorz(FScrollBars))
            ForceScrollBar(false, false, true);
        else
            ReleaseScrollBar(false);
    }
    SyncFlatHScrollBar();
}

// ---------------------------------------------------------------------------------------------
// Scroll messages

void TProStringGrid::WndProc(TMessage &Message)
{
    // The three handlers are asked in this order, and the first to return true ends the message. A
    // message they take therefore reaches neither the mouse cases below nor the base grid from
    // here.
    if (WndProcSteps(Message))
        return;
    if (EditingMessage(Message))
        return;
    if (CursorMessage(Message))
        return;
    if (Message.Msg == WM_LBUTTONDOWN) {
        WMLButtonDown(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_LBUTTONUP:
        WMLButtonUp(Message);
        return;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(Message);
        return;
    case WM_RBUTTONDOWN:
        WMRButtonDown(Message);
        return;
    case WM_RBUTTONUP:
        WMRButtonUp(Message);
        return;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        return;
    default:
        break;
    }
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
        // The in-cell bar sends the same message as the grid's own vertical bar and is told apart
        // by LParam. Without this test its movement would scroll the whole grid.
        if (Message.Msg == WM_VSCROLL && FScrollBar && Message.LParam == LPARAM(FScrollBar)) {
            CellScrollMessage(Message);
            return;
        }
        ScrollMessage(Message, Message.Msg == WM_VSCROLL);
        return;
    }
    // There is no return here: the message goes on to the base grid after the theme is applied.
    if (Message.Msg == WM_OFFICETHEMECHANGED && FAutoThemeAdapt)
        ApplyOfficeTheme();
    if (Message.Msg == WM_NCPAINT) {
        WMNCPaint(Message);
        return;
    }
    if (Message.Msg == WM_NOTIFY) {
        WMNotify(Message);
        return;
    }
    if (Message.Msg == CM_HINTSHOW) {
        CMHintShow(Message);
        return;
    }
    if (Message.Msg == CM_DIALOGCHAR) {
        // The search panel's accelerators act only while the footer shows.
        CMDialogChar(Message);
        if (Message.Result != 0 || !FSearchFooter->Visible())
            return;
    }
    TBaseGrid::WndProc(Message);
}

void TProStringGrid::ShowScrollHint(bool Vertical, int Target)
{
    // The default text is built before the event, so the handler receives it ready made. The
    // window is created once and reused, and it is placed 10 pixels to the right of the pointer.
    QString text = (Vertical ? QStringLiteral("Row : ") : QStringLiteral("Col : ")) + QString::number(Target);
    if (OnScrollHint)
        OnScrollHint(this, Target, text);
    if (!FScrollHintWnd)
        FScrollHintWnd = new THTMLHintWindow(this);
    FScrollHintWnd->SetColor(HintColor());
    TRect R = FScrollHintWnd->CalcHintRect(100, text, nullptr);
    const TPoint pt = GetCursorPos();
    OffsetRect(R, pt.X + 10, pt.Y);
    FScrollHintWnd->ActivateHint(R, text);
    FScrollHintShow = true;
}

void TProStringGrid::HideScrollHint()
{
    // Gives up the window handle but keeps the object, so the next ShowScrollHint can reuse it.
    // Calling this with no hint showing does nothing beyond clearing the flag.
    if (FScrollHintWnd && FScrollHintShow)
        FScrollHintWnd->ReleaseHandle();
    FScrollHintShow = false;
}

TGridRect TProStringGrid::FixedBackgroundCells()
{
    // Finds the block of cells under the fixed background picture. Without a picture the result is
    // all -1, which ScrollMessage recognises by Left being negative.
    TBitmap *bmp = FBackGround->Bitmap();
    if (!bmp || bmp->Empty())
        return GridRect(-1, -1, -1, -1);
    const TGridCoord a = MouseCoord(FBackGround->Left(), FBackGround->Top());
    const TGridCoord b = MouseCoord(FBackGround->Left() + bmp->Width(), FBackGround->Top() + bmp->Height());
    // A negative coordinate means the picture's lower right corner lies beyond the cells, so the
    // block is extended to the last column or row.
    return GridRect(a.X, a.Y, b.X < 0 ? ColCount() - 1 : b.X, b.Y < 0 ? RowCount() - 1 : b.Y);
}

void TProStringGrid::ScrollMessage(TMessage &Message, bool Vertical)
{
    // Work that needs the state before scrolling comes first: hints, live tracking, the picture's
    // cells and the footer test. The base grid then scrolls, and the repaints and footer
    // corrections follow because they depend on the new top row or left column.
    const int code = Message.WParamLo();
    if (Vertical && ComponentState().Contains(csDesigning)) {
        TBaseGrid::WndProc(Message);
        return;
    }
    const bool hints = Vertical ? (ScrollHints() == shVertical || ScrollHints() == shBoth)
                                : (ScrollHints() == shHorizontal || ScrollHints() == shBoth);
    const int count = Vertical ? RowCount() : ColCount();
    const int visible = Vertical ? VisibleRowCount() : VisibleColCount();
    const int fixed = Vertical ? FixedRows() : FixedCols();
    // The thumb positions of the grid's own mapping (0 .. 127) or, without it, the index itself.
    const int pos = code == SB_THUMBTRACK || code == SB_THUMBPOSITION
                        ? (CustomScrollRange(Vertical) ? int(Message.WParamHi()) : GetScrollInfo(Vertical).TrackPos)
                        : 0;
    // Maps a thumb position to the first row or column to show. With 100 rows, 1 fixed and 20
    // visible, position 0 gives row 1 and position 127 gives 79 + 1 = 80, so rows 80 to 99 fill
    // the view. For codes other than the two thumb codes pos is 0, so the result has no meaning
    // there.
    const int target = CustomScrollRange(Vertical) ? MulDiv(pos, count - visible - fixed, 127) + fixed
                                                   : ScrollPosToIndex(Vertical, pos);
    if (hints) {
        if (code == SB_ENDSCROLL)
            HideScrollHint();
        else if (code == SB_THUMBTRACK)
            ShowScrollHint(Vertical, target);
    }
    // With ScrollSynch on, the cells follow the thumb while it is still being dragged.
    if (code == SB_THUMBTRACK && ScrollSynch()) {
        if (Vertical)
            SetTopRow(target);
        else
            SetLeftCol(target);
    }
    const bool fixedBack = FBackGround->Display() == bdFixed;
    // Must be taken before the base grid scrolls, since the cells under the picture change with
    // the scroll.
    const TGridRect before = fixedBack ? FixedBackgroundCells() : TGridRect{};

    if (!Vertical && fixed == 0 && target >= Col() && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION))
        HideInplaceEdit();

    const bool footer = FSearchFooter->Visible();
    // Once the last row stands clear of the search panel, a further line down is swallowed by
    // returning before the base call. The hint was handled earlier, so it is still hidden when the
    // scroll ends here.
    if (Vertical && footer && (code == SB_ENDSCROLL || code == SB_LINEDOWN) && LastRowAboveSearchFooter()) {
        Message.Result = 1;
        return;
    }

    TBaseGrid::WndProc(Message);

    if (fixedBack && code != SB_THUMBTRACK) {
        const TGridRect after = FixedBackgroundCells();
        if (!(after == before)) {
            if (before.Left >= 0)
                InvalidateRect(before);
            if (after.Left >= 0)
                InvalidateRect(after);
        }
    }
    if (Vertical) {
        if (footer) {
            // Rows scrolled up to clear the search panel put TopRow past RowCount -
            // VisibleRowCount. A line up that lands exactly on that value, such as 80 for 100 rows
            // with 20 visible, goes one row further; a line down or scroll end there lifts the
            // last row above the panel instead.
            if (code == SB_LINEUP && RowCount() - VisibleRowCount() == TopRow())
                SetTopRow(TopRow() - 1);
            else if ((code == SB_ENDSCROLL || code == SB_LINEDOWN) && RowCount() - VisibleRowCount() == TopRow())
                ScrollLastRowAboveSearchFooter();
        }
        SyncFlatVScrollBar();
        SyncFlatHScrollBar();
    } else {
        if (code == SB_ENDSCROLL) {
            if ((BiDiMode() != bdLeftToRight && FMergeCount > 0) || ColCount() == 1)
                Invalidate();
        }
        SyncFlatHScrollBar();
        SyncFlatVScrollBar();
        if (FFooterPanel)
            FFooterPanel->Invalidate();
    }
    // A check box cell has no text to edit, so an editor the scroll may have left on the current
    // cell is closed.
    if (GetCellType(RealCol(), Row()) == ctCheckBox)
        HideEditor();
}

void TProStringGrid::CellScrollMessage(TMessage &Message)
{
    // Turns a message from the in-cell bar into a new position, in steps of 10 for a line and 100
    // for a page, clamped to the bar's range. From position 95 with a maximum of 100, a line down
    // gives 100. Codes not listed, the final thumb position among them, change nothing.
    const int code = Message.WParamLo();
    const int oldPos = FScrollBar->Position();
    const int mn = FScrollBar->Min(), mx = FScrollBar->Max();
    int p = oldPos;
    switch (code) {
    case SB_LINEUP: p = std::max(oldPos - 10, mn); break;
    case SB_LINEDOWN: p = std::min(oldPos + 10, mx); break;
    case SB_PAGEUP: p = std::max(oldPos - 100, mn); break;
    case SB_PAGEDOWN: p = std::min(oldPos + 100, mx); break;
    case SB_THUMBTRACK: p = Message.WParamHi(); break;
    default: break;
    }
    if (p == oldPos)
        return;
    // The bar moves first, then the position is stored in the cell and the cell is repainted, and
    // last the event runs. A handler therefore finds bar and cell already agreeing.
    FScrollBar->SetPosition(p);
    Message.Result = 1;
    SetScrollPosition(FScrollCol, FScrollRow, p);
    ScrollCell(FScrollCol, FScrollRow, p, mn, mx);
}

void TProStringGrid::CellScrollBarScroll(TScrollCode Code, int &Pos)
{
    // Indexed by TScrollCode, so the entries must keep the order of that enumeration.
    static const int codes[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION,
                                SB_THUMBTRACK, SB_TOP, SB_BOTTOM, SB_ENDSCROLL};
    // Sent to the grid itself with the bar as LParam, which is how WndProc picks
    // CellScrollMessage. The position is read back afterwards so that the control continues from
    // the clamped value.
    Perform(WM_VSCROLL, MakeWParam(codes[int(Code)], Pos), LPARAM(FScrollBar));
    Pos = FScrollBar->Position();
}

void TProStringGrid::SetScrollPosition(int ACol, int ARow, int Pos)
{
    // The position is kept in the graphic's cell index. Cells without a scroll bar graphic are
    // left alone.
    if (TCellGraphic *g = GetCellGraphic(ACol, ARow); g && g->CellType() == ctScrollbar) {
        g->SetCellIndex(Pos);
        RepaintCell(ACol, ARow);
    }
}

void TProStringGrid::ScrollCell(int ACol, int ARow, int ScrollPosition, int ScrollMin, int ScrollMax)
{
    if (OnScrollCell)
        OnScrollCell(this, ACol, ARow, ScrollPosition, ScrollMin, ScrollMax);
}

LRESULT TProStringGrid::GetDlgCode() const
{
    LRESULT r = TBaseGrid::GetDlgCode();
    // DLGC_WANTCHARS asks for character messages, which the grid wants even without editing and
    // also when AutoGotoWhenSorted is on.
    if (FNavigation->AutoGotoWhenSorted() || !Options().Contains(goEditing))
        r |= DLGC_WANTCHARS;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Column stretching and sizing notifications

void TProStringGrid::StretchColumnWidth(int Index)
{
    if (IsLoading() || IsDestroying() || (Application && Application->Terminated()))
        return;
    // The index matters only when a column is stretched: with stretching off, every width
    // change passes through here and must not fail over a stretch column that is not used.
    if (ColCount() == 0 || !FColumnSize->Stretch() || FIsColChanging)
        return;
    // An index of -1 stands for the last column. Other negative indexes are ignored, while one
    // past the last column raises an exception, before any flag has been changed.
    if (Index == -1)
        Index = ColCount() - 1;
    if (Index >= ColCount())
        throw Exception(QStringLiteral("Stretch column index out of range"));
    if (Index < 0)
        return;
    // SetColWidths leads back into ColWidthsChanged, which would stretch again. ColchgFlg stops
    // that there and FIsColChanging stops it here, so both stay switched until the width is set.
    FIsColChanging = true;
    ColchgFlg = false;
    const int cw = ClientWidth();
    if (ColCount() == 1) {
        SetColWidths(Index, cw);
    } else {
        int S = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != Index)
                S += ColWidths(c);
        // The column takes what the others leave, less one pixel: with a client of 500 and others
        // totalling 380 it becomes 119. If the others already fill the client, it falls back to
        // the default width, but only while the grid is not scrolled sideways.
        if (S < cw)
            SetColWidths(Index, cw - S - 1);
        else if (LeftCol() == FixedCols())
            SetColWidths(Index, DefaultColWidth());
    }
    ColchgFlg = true;
    FIsColChanging = false;
    if (FFooterPanel && FFloatingFooter->Visible())
        FFooterPanel->SetAlign(alBottom);
}

void TProStringGrid::ColWidthsChanged()
{
    // Runs first so that the base grid and the steps below see the stretched widths.
    if (ColchgFlg && FColumnSize)
        StretchColumnWidth(FColumnSize->StretchColumn());
    if (ComponentState().Contains(csDesigning))
        HideScrollHint();
    TBaseGrid::ColWidthsChanged();
    ColSizeFlg = true;
    if (ColSized && FMouseActions->AllColumnSize() && Colclickedsize > 0 && Colclicked >= 0 && Colclicked < ColCount()) {
        // The factor by which the user resized the clicked column. From 100 to 150 it is 1.5, so a
        // neighbour of 64 becomes 96. The test above keeps Colclickedsize, the divisor, greater
        // than zero.
        const double f = double(ColWidths(Colclicked)) / double(Colclickedsize);
        // Each SetColWidths below re-enters this method. With the flag down, the nested calls
        // neither scale the columns again nor report the end of sizing; it goes up again
        // afterwards so that the outer call reports once.
        ColSized = false;
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (c != Colclicked)
                SetColWidths(c, int(std::lround(ColWidths(c) * f)));
        ColSized = true;
    }
    if (ColSized) {
        if (OnEndColumnSize)
            OnEndColumnSize(this, Colclicked);
        if (Colclicked >= 0 && Colclicked < ColCount()) {
            int w = ColWidths(Colclicked);
            const int old = w;
            // UpdateColumnSize may alter the width through its argument. The flag is lowered
            // before the altered width is applied, or the nested call would raise OnEndColumnSize
            // a second time.
            UpdateColumnSize(Colclicked, w);
            if (w != old) {
                ColSized = false;
                SetColWidths(Colclicked, w);
            }
        }
        // Both indexes are cleared after the report, so later changes made in code are not taken
        // for the user's sizing.
        Colclicked = -1;
        Rowclicked = -1;
    }
    ColSized = false;
    if (GetCellType(RealCol(), Row()) == ctCheckBox)
        HideEditor();
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    if (FControlList)
        CellControlsUpdate(false);
    if (FColumnSize && FColumnSize->Stretch() && FScrollProportional)
        UpdateVScrollProportional();
    UpdateHScrollProportional();
}

// A stretched column is sized from the client width the previous change left, and a column or
// row the mouse sized is answered for at the first change: all follow each change.
bool TProStringGrid::SizesSettleOnce() const
{
    return TBaseGrid::SizesSettleOnce() && !ColSized && !Rowsized && !(FColumnSize && FColumnSize->Stretch());
}

// Proportional thumbs, bars shown always and cell controls follow the client size at each change.
bool TProStringGrid::LayoutSettlesOnce() const
{
    return SizesSettleOnce() && !FScrollProportional && FScrollBarAlways == saNone && FNumCellControls <= 0;
}

void TProStringGrid::RowHeightsChanged()
{
    if (ComponentState().Contains(csDesigning))
        HideScrollHint();
    TBaseGrid::RowHeightsChanged();
    if (Rowsized && FMouseActions->AllRowSize() && Rowclickedsize > 0 && Rowclicked >= 0 && Rowclicked < RowCount()) {
        // Works as for columns: a row dragged from 20 to 30 gives 1.5 and turns a height of 24
        // into 36. Rowsized is down during the loop because each SetRowHeights comes back here.
        const double f = double(RowHeights(Rowclicked)) / double(Rowclickedsize);
        Rowsized = false;
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (r != Rowclicked)
                SetRowHeights(r, int(std::lround(RowHeights(r) * f)));
        Rowsized = true;
    }
    if (Rowsized) {
        if (OnEndRowSize)
            OnEndRowSize(this, Rowclicked);
        Colclicked = -1;
        Rowclicked = -1;
    }
    Rowsized = false;
    if (GetCellType(RealCol(), Row()) == ctCheckBox)
        HideEditor();
    if (FControlList)
        CellControlsUpdate(false);
    UpdateVScrollProportional();
}

void TProStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    // While loading, reading, without a parent or during shutdown only the base grid is told of
    // the change. Stretching and bar updates would work from sizes that are not settled.
    const bool skip = !Parent() || IsLoading() || ComponentState().Contains(csReading) ||
                      (Application && Application->Terminated());
    if (!skip && FColumnSize && FColumnSize->Stretch())
        StretchColumnWidth(FColumnSize->StretchColumn());
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    if (skip)
        return;
    FlatShowScrollBar(SB_VERT, VisibleRowCount() + FixedRows() < RowCount());
    SyncFlatVScrollBar();
    FlatShowScrollBar(SB_HORZ, VisibleColCount() + FixedCols() < ColCount());
    SyncFlatHScrollBar();
    UpdateVScrollProportional();
    UpdateHScrollProportional();
}

void TProStringGrid::TopLeftChanged()
{
    // FOldLeftCol and FOldTopRow still hold the cell shown first before this scroll. They are
    // needed for the picture's former place and must not be updated until that has been worked
    // out.
    TBitmap *bmp = FBackGround->Bitmap();
    const bool picture = bmp && !bmp->Empty();
    const TBackGroundDisplay disp = FBackGround->Display();
    TRect oldPic, newPic;
    if (disp == bdFixed && picture) {
        // Where the picture stood before the scroll, moved by the scrolled distance.
        auto span = [](int from, int to, auto size) {
            int d = 0;
            for (int i = std::min(from, to); i < std::max(from, to); ++i)
                d += size(i);
            return to > from ? d : -d;
        };
        const int dx = span(FOldLeftCol, LeftCol(), [this](int c) { return ColWidths(c); });
        const int dy = span(FOldTopRow, TopRow(), [this](int r) { return RowHeights(r); });
        newPic = TRect(FBackGround->Left(), FBackGround->Top(), FBackGround->Left() + bmp->Width(),
                       FBackGround->Top() + bmp->Height());
        oldPic = newPic;
        OffsetRect(oldPic, dx, dy);
    }
    TBaseGrid::TopLeftChanged();
    const TGridRect sel = Selection();
    // A selection spanning several rows and drawn as one rectangle is repainted whole, since its
    // outline crosses cells.
    if (SelectionRectangle() && sel.Bottom > sel.Top)
        Invalidate();
    if (picture && disp == bdFixed) {
        InvalidateClientRect(this, oldPic);
        InvalidateClientRect(this, newPic);
    } else if (picture && disp == bdTile) {
        Invalidate();
    } else if ((disp == bdGradientHorz || disp == bdGradientVert) && FBackGround->ColorTo() != clNone) {
        Invalidate();
    }
    // A drop-down or date editor does not follow the scroll; the text editor does, and takes the
    // keys again once its cell is back in view.
    if (EditMode() && FEditControl != edNormal)
        HideInplaceEdit();
    else if (EditMode() && EditorMode() && Focused() && InplaceEditor() && InplaceEditor()->Visible())
        InplaceEditor()->SetFocus();
    SyncFlatVScrollBar();
    SyncFlatHScrollBar();
    if (FFooterPanel)
        FFooterPanel->Invalidate();
    CellControlsUpdate(false);
    // Recorded before the other grid is moved, so that a scroll coming back from it starts from
    // the current position.
    FOldLeftCol = LeftCol();
    FOldTopRow = TopRow();
    if (ComponentState().Contains(csDesigning))
        Invalidate();
    // The other grid is set only when it differs. If two grids are synchronised with each other,
    // the second finds them equal and the exchange ends.
    if (TStringGrid *sync = FSyncGrid->Grid()) {
        if (FSyncGrid->ScrollVertical() && sync->TopRow() != TopRow())
            sync->SetTopRow(TopRow());
        if (FSyncGrid->ScrollHorizontal() && sync->LeftCol() != LeftCol())
            sync->SetLeftCol(LeftCol());
    }
    UpdateVScrollProportional();
    UpdateHScrollProportional();
    if (FVScrollControl)
        FVScrollControl->Invalidate();
    if (FHScrollControl)
        FHScrollControl->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Search footer

bool TProStringGrid::LastRowAboveSearchFooter()
{
    if (!FSearchFooter->Visible() || !FSearchPanel)
        return false;
    // A cheap test first: if the last row is out of reach of the view, its rectangle need not be
    // computed.
    if (TopRow() + VisibleRowCount() < RowCount() - 1)
        return false;
    const TRect R = CellRect(0, RowCount() - 1);
    // The bottom edge may pass the panel's top by less than 2 pixels. With a client height of 400
    // and a panel of 30, a bottom of 371 still counts as above.
    return !R.IsEmpty() && R.Bottom < ClientHeight() - FSearchPanel->Height() + 2;
}

void TProStringGrid::ScrollLastRowAboveSearchFooter()
{
    if (!FSearchFooter->Visible() || !FSearchPanel)
        return;
    const int sp = FSearchPanel->Height();
    // If one row of default height and the panel do not fit together, no amount of scrolling could
    // clear the last row.
    if (DefaultRowHeight() + sp >= ClientHeight())
        return;
    // A last row out of view (empty rectangle) lies below the footer as well.
    auto below = [&] {
        const TRect R = CellRect(0, RowCount() - 1);
        return R.IsEmpty() || R.Bottom > ClientHeight() - sp + 2;
    };
    // Moves one row at a time and measures again, because row heights may differ. The loop ends
    // when the row is clear, when the last row is on top, or when SetTopRow no longer moves the
    // grid.
    while (below() && Row() <= RowCount() - 1 && TopRow() < RowCount() - 1) {
        const int before = TopRow();
        SetTopRow(TopRow() + 1);
        if (TopRow() == before)
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drag auto-scrolling

void TProStringGrid::StopDragTimer()
{
    // During a tick the timer's own handler is still running, so deleting the timer would destroy
    // the code being executed. It is then only switched off and the pointer stays set; a later
    // call outside a tick deletes it.
    if (!FDragTmr)
        return;
    FDragTmr->SetEnabled(false);
    // A timer stopped from its own tick is freed when the tick returns.
    if (FInDragTick)
        return;
    delete FDragTmr;
    FDragTmr = nullptr;
}

void TProStringGrid::DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept)
{
    // Works out the directions afresh at each move and starts or stops the timer to match; the
    // scrolling itself happens in DragScrollTimerTick. Vertical and horizontal margins are tested
    // separately, so a corner gives two directions and the grid scrolls diagonally.
    TDragScrollOptions *o = FDragScrollOptions.get();
    if (!o->Active()) {
        StopDragTimer();
        return;
    }
    const bool wasEmpty = FDragScrollDirection.Empty();
    FDragScrollDirection = TDragScrollDirection();
    if (State == dsDragLeave) {
        StopDragTimer();
        return;
    }
    const TDragScrollMargins *m = o->Margins();
    if (Y < m->TopMargin())
        FDragScrollDirection.Include(dsdUp);
    else if (Y > ClientHeight() - m->BottomMargin())
        FDragScrollDirection.Include(dsdDown);
    if (X < m->LeftMargin())
        FDragScrollDirection.Include(dsdLeft);
    else if (X > ClientWidth() - m->RightMargin())
        FDragScrollDirection.Include(dsdRight);
    if (FDragScrollDirection.Empty()) {
        StopDragTimer();
        return;
    }
    if (!FDragTmr) {
        FDragTmr = new TTimer(Parent() ? static_cast<TComponent *>(Parent()) : this);
        FDragTmr->SetInterval(o->Delays()->InitialDelay());
        FDragTmr->OnTimer = [this](TObject *Sender) {
            // The flag tells StopDragTimer that it is being called from within this handler.
            FInDragTick = true;
            DragScrollTimerTick(Sender);
            FInDragTick = false;
        };
        FDragTmr->SetEnabled(true);
    } else if (!wasEmpty || !FDragTmr->Enabled()) {
        // A timer stopped from its own tick is still there, switched off.
        FDragTmr->SetInterval(o->Delays()->InitialDelay());
        FDragTmr->SetEnabled(true);
    }
}

void TProStringGrid::DragScrollTimerTick(TObject *)
{
    TDragScrollOptions *o = FDragScrollOptions.get();
    if (!o->Active()) {
        StopDragTimer();
        return;
    }
    // The first tick came after the initial delay; from here on the shorter or longer repeat delay
    // applies.
    FDragTmr->SetInterval(o->Delays()->RepeatDelay());
    // The handler works with a copy, so the direction stored by DragOver stays as it was. A
    // refusal skips this tick alone, and the timer keeps running.
    TDragScrollDirection D = FDragScrollDirection;
    if (OnDragScroll) {
        bool can = true;
        OnDragScroll(this, TopRow(), LeftCol(), D, can);
        if (!can)
            return;
    }
    if (D.Contains(dsdUp) && TopRow() > FixedRows())
        SetTopRow(TopRow() - 1);
    // Stops when the last row is in view: with 100 rows and 20 visible, the top row goes no
    // further than 80.
    if (D.Contains(dsdDown) && TopRow() + VisibleRowCount() < RowCount())
        SetTopRow(TopRow() + 1);
    if (D.Contains(dsdLeft) && LeftCol() > FixedCols())
        SetLeftCol(LeftCol() - 1);
    if (D.Contains(dsdRight) && VisibleColCount() + LeftCol() < ColCount())
        SetLeftCol(LeftCol() + 1);
}

// ---------------------------------------------------------------------------------------------
// Slim scroll controls

void TProStringGrid::CreateMetroScrollControls()
{
    // Each control is created once, so repeated calls are harmless. The grid must be its parent,
    // not just its owner, because TScrollControl::Grid finds the grid through Parent.
    if (!FVScrollControl) {
        FVScrollControl = new TScrollControl(this);
        FVScrollControl->SetDirection(sdVertical);
        FVScrollControl->SetParent(this);
        FVScrollControl->SetWidth(6);
        FVScrollControl->SetAlign(alRight);
        FVScrollControl->SetVisible(true);
    }
    if (!FHScrollControl) {
        FHScrollControl = new TScrollControl(this);
        FHScrollControl->SetDirection(sdHorizontal);
        FHScrollControl->SetParent(this);
        FHScrollControl->SetHeight(6);
        FHScrollControl->SetAlign(alBottom);
        FHScrollControl->SetVisible(true);
    }
}

TScrollControl::TScrollControl(TComponent *AOwner) : TCustomControl(AOwner) {}

void TScrollControl::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Invalidate();
}

// Gives null when the parent is missing or is another kind of control; the drawing and mouse
// methods test for that.
TProStringGrid *TScrollControl::Grid() const { return dynamic_cast<TProStringGrid *>(Parent()); }

namespace {
// Nearest integer, halves to the even neighbour.
int RoundEven(double v) { return int(std::nearbyint(v)); }
} // namespace

void TScrollControl::ThumbGeometry(int &Start, int &Length) const
{
    // Places the thumb on the track between fixed rows and footers. For a height of 400, one fixed
    // row of 20, no footers, 101 rows, top row 51 and 19 visible, the track is 380, Start is 20 +
    // 380 * 50 / 100 = 210 and Length is 380 * 19 / 101, rounded to 71. Both stay 0 when there is
    // nothing to scroll.
    Start = 0;
    Length = 0;
    TProStringGrid *g = Grid();
    if (!g)
        return;
    const bool vert = FDirection == sdVertical;
    const int size = vert ? Height() : Width();
    const int count = vert ? g->RowCount() : g->ColCount();
    const int fixed = vert ? g->FixedRows() : g->FixedCols();
    const int first = vert ? g->TopRow() : g->LeftCol();
    const int visible = vert ? g->VisibleRowCount() : g->VisibleColCount();
    int fixedSize = 0, footSize = 0;
    for (int i = 0; i < fixed; ++i)
        fixedSize += vert ? g->RowHeights(i) : g->ColWidths(i);
    if (vert)
        for (int i = std::max(0, count - g->FixedFooters()); i < count; ++i)
            footSize += g->RowHeights(i);
    const int L = size - fixedSize - footSize;
    if (count - fixed <= 0 || count <= 0)
        return;
    Start = fixedSize + RoundEven(double(L) * (first - fixed) / double(count - fixed));
    // At least 20 pixels long, so that the thumb can still be grabbed in a grid with very many
    // rows.
    Length = std::max(20, RoundEven(double(L) * visible / double(count)));
    // The minimum length can push the thumb past the end of the control, so it is moved back to
    // end there.
    if (Start + Length > size)
        Start = size - Length;
}

void TScrollControl::Paint()
{
    TProStringGrid *g = Grid();
    if (!g)
        return;
    const bool vert = FDirection == sdVertical;
    const int visible = vert ? g->VisibleRowCount() : g->VisibleColCount();
    const int normal = vert ? g->RowCount() - g->FixedRows() : g->ColCount() - g->FixedCols();
    // With all scrolling rows or columns in view no thumb is drawn.
    if (visible >= normal)
        return;
    int start = 0, len = 0;
    ThumbGeometry(start, len);
    TCanvas *C = Canvas();
    C->Brush()->SetColor(FColor);
    C->Pen()->SetColor(FColor);
    if (vert)
        C->Rectangle(0, start, FScrollWidth, start + len);
    else
        C->Rectangle(start, 0, start + len, FScrollWidth);
}

void TScrollControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    TProStringGrid *g = Grid();
    if (!g)
        return;
    const bool vert = FDirection == sdVertical;
    const int p = vert ? Y : X;
    int start = 0, len = 0;
    // Uses the same geometry as Paint, so a press is judged against the thumb as drawn. Before or
    // after it the grid moves by one page; on it a drag begins.
    ThumbGeometry(start, len);
    const int first = vert ? g->TopRow() : g->LeftCol();
    const int visible = vert ? g->VisibleRowCount() : g->VisibleColCount();
    const int fixed = vert ? g->FixedRows() : g->FixedCols();
    const int count = vert ? g->RowCount() : g->ColCount();
    int to = first;
    if (p < start)
        to = std::max(fixed, first - visible);
    else if (p > start + len)
        to = std::min(first + visible, count - visible);
    else {
        // The place of the press and the first row at that moment are kept as the fixed reference
        // for MouseMove.
        FDownOnScroller = true;
        FDownPos = p;
        FDownRow = first;
        return;
    }
    vert ? g->SetTopRow(to) : g->SetLeftCol(to);
    Invalidate();
}

void TScrollControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    TProStringGrid *g = Grid();
    if (!g || !FDownOnScroller)
        return;
    const bool vert = FDirection == sdVertical;
    const int p = vert ? Y : X;
    const int size = (vert ? Height() : Width()) - (vert ? g->RowHeights(0) : g->ColWidths(0));
    if (size <= 0)
        return;
    const int count = vert ? g->RowCount() : g->ColCount();
    const int visible = vert ? g->VisibleRowCount() : g->VisibleColCount();
    const int fixed = vert ? g->FixedRows() : g->FixedCols();
    // Measured from the press rather than from the last move, so rounding does not add up over a
    // long drag. With a track of 400 and 100 rows, 40 pixels make 10 rows, and a drag begun at row
    // 30 shows row 40.
    int to = RoundEven(double(p - FDownPos) / double(size) * count) + FDownRow;
    // The lower limit is applied last, so the fixed rows win when count - visible falls below
    // them.
    to = std::max(std::min(to, count - visible), fixed);
    vert ? g->SetTopRow(to) : g->SetLeftCol(to);
    Invalidate();
}

void TScrollControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Ends the drag before the inherited handling runs, so a move raised from there no longer
    // scrolls the grid.
    FDownOnScroller = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
