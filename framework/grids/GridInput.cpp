// TCustomGrid: painting, keyboard, mouse, wheel and the in-place editor's life cycle.
#include "framework/grids/Grids.h"
#include "framework/controls/ControlBridge.h"
#include "framework/controls/Messages.h"
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <vector>
#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------------------------
// Painting

void TCustomGrid::Paint()
{
    TCanvas *C = Canvas();
    const int cw = ClientWidth(), ch = ClientHeight();
    // Index is a column or row number and Pos its first pixel in the client area. Neighbours in
    // these lists need not have neighbouring numbers: with one fixed column, 20 wide with a 1
    // pixel line, and topLeft_.X at 5, cols starts {0, 0}, {5, 21}.
    struct Span { int Index, Pos; };
    std::vector<Span> cols, rows;
    int x = 0;
    for (int c = 0; c < fixedCols_ && x < cw; ++c) {
        cols.push_back({c, x});
        x += colWidths_[size_t(c)] + colLine(c);
    }
    for (int c = topLeft_.X; c < colCount_ && x < cw; ++c) {
        cols.push_back({c, x});
        x += colWidths_[size_t(c)] + colLine(c);
    }
    // x now stands just past the last listed column and its line, and y will do the same for the
    // rows. Either may lie beyond the client area or short of it; the line strips and the blank
    // area below depend on both.
    int y = 0;
    for (int r = 0; r < fixedRows_ && y < ch; ++r) {
        rows.push_back({r, y});
        y += rowHeights_[size_t(r)] + rowLine(r);
    }
    for (int r = topLeft_.Y; r < rowCount_ && y < ch; ++r) {
        rows.push_back({r, y});
        y += rowHeights_[size_t(r)] + rowLine(r);
    }
    const TRect clip = PaintedArea();
    // The cells the area touches, and those of their neighbours whose drawing reaches into it;
    // what is drawn beyond the area is discarded anyway.
    auto touched = [](const std::vector<Span> &spans, auto extent, int from, int to) {
        // 2 marks a span that touches the area, 1 a neighbour of such a span, 0 one to skip. A 2
        // to the left is kept by the test on in[i - 1]; a 1 set to the right turns into 2 on the
        // next turn if that span touches too.
        std::vector<char> in(spans.size(), 0);
        for (size_t i = 0; i < spans.size(); ++i)
            if (spans[i].Pos + extent(spans[i].Index) > from && spans[i].Pos < to) {
                in[i] = 2;
                if (i > 0 && !in[i - 1])
                    in[i - 1] = 1;
                if (i + 1 < spans.size())
                    in[i + 1] = 1;
            }
        return in;
    };
    const std::vector<char> rowIn =
        touched(rows, [this](int r) { return rowHeights_[size_t(r)] + rowLine(r); }, clip.Top, clip.Bottom);
    const std::vector<char> colIn =
        touched(cols, [this](int c) { return colWidths_[size_t(c)] + colLine(c); }, clip.Left, clip.Right);
    const TGridRect sel = Selection();
    const bool focused = Focused();
    const TColor textColor = Font()->Color();
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const Span &rs = rows[ri];
        const int r = rs.Index, h = rowHeights_[size_t(r)];
        if (!rowIn[ri])
            continue;
        for (size_t ci = 0; ci < cols.size(); ++ci) {
            const Span &cs = cols[ci];
            const int c = cs.Index, w = colWidths_[size_t(c)];
            if (!colIn[ci])
                continue;
            const TRect R(cs.Pos, rs.Pos, cs.Pos + w, rs.Pos + h);
            const bool fixed = c < fixedCols_ || r < fixedRows_;
            TGridDrawState state;
            if (fixed) {
                state += gdFixed;
            } else {
                const bool isCurrent = c == current_.X && r == current_.Y;
                if (isCurrent && focused)
                    state += gdFocused;
                // The current cell is left out of the highlight so that it stands out in a
                // selected range, unless goDrawFocusSelected or goRowSelect asks for it to be
                // highlighted as well.
                if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom &&
                    (!isCurrent || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect)))
                    state += gdSelected;
            }
            // A cell that is only a neighbour is drawn just when its reach, as CellPaintReach
            // gives it, meets the area. Cells marked 2 in both directions skip the question.
            if (rowIn[ri] != 2 || colIn[ci] != 2) {
                TRect reach;
                if (!IntersectRect(reach, CellPaintReach(c, r, R, state), clip))
                    continue;
            }
            // A column or row of size 0 gives an empty rectangle, and DrawCell is not called for
            // it.
            if (!R.IsEmpty()) {
                if (defaultDrawing_) {
                    // Both colours are set again for each cell, so whatever the previous DrawCell
                    // left in the brush or font does not carry over.
                    C->Brush()->SetColor(fixed ? fixedColor_ : state.Contains(gdSelected) ? clHighlight : Color());
                    C->Font()->SetColor(state.Contains(gdSelected) ? clHighlightText : textColor);
                    C->FillRect(R);
                }
                DrawCell(c, r, R, state);
                if (defaultDrawing_ && state.Contains(gdFocused) && !options_.Contains(goRowSelect))
                    C->DrawFocusRect(R);
            }
        }
    }
    // Grid lines as whole strips: the fixed part in the darker colour.
    const int fw = std::min(fixedWidth(), x), fh = std::min(fixedHeight(), y);
    // The lines come after the cells, so text that runs over a cell's edge does not cover them.
    // The line of a fixed column is gray down to y; that of a scrolled one is gray only beside the
    // fixed rows, down to fh, and silver from there to y.
    for (const Span &cs : cols) {
        const int c = cs.Index, cl = colLine(c);
        if (cl == 0)
            continue;
        const int lx = cs.Pos + colWidths_[size_t(c)];
        C->Brush()->SetColor(clGray);
        C->FillRect(TRect(lx, 0, lx + cl, c < fixedCols_ ? y : fh));
        if (c >= fixedCols_) {
            C->Brush()->SetColor(clSilver);
            C->FillRect(TRect(lx, fh, lx + cl, y));
        }
    }
    for (const Span &rs : rows) {
        const int r = rs.Index, rl = rowLine(r);
        if (rl == 0)
            continue;
        const int ly = rs.Pos + rowHeights_[size_t(r)];
        C->Brush()->SetColor(clGray);
        C->FillRect(TRect(0, ly, r < fixedRows_ ? x : fw, ly + rl));
        if (r >= fixedRows_) {
            C->Brush()->SetColor(clSilver);
            C->FillRect(TRect(fw, ly, x, ly + rl));
        }
    }
    // The area beyond the last column and row.
    C->Brush()->SetColor(Color());
    // The right strip takes the full height and the bottom one stops at x, so the two do not
    // overlap in the corner.
    if (x < cw)
        C->FillRect(TRect(x, 0, cw, ch));
    if (y < ch)
        C->FillRect(TRect(0, y, std::min(x, cw), ch));

    // What the original drew straight onto the screen while sizing or moving.
    C->Brush()->SetColor(clBlack);
    // The marks of a drag go on top of the finished picture. The mouse handlers call Invalidate
    // whenever a mark moves, and the repaint removes the old one.
    if (FGridState == gsColSizing)
        PaintSizingLine(true, sizingPos_);
    else if (FGridState == gsRowSizing)
        PaintSizingLine(false, sizingPos_);
    else if (FGridState == gsColMoving && movePos_ != moveIndex_) {
        // The mark stands on the side where the column will land: dragging column 2 onto 4 marks
        // the right edge of 4, dragging 4 onto 2 the left edge of 2. A target with an empty
        // rectangle gets no mark.
        const TRect R = CellRect(movePos_, 0);
        const int px = movePos_ > moveIndex_ ? R.Right : R.Left;
        if (!R.IsEmpty())
            C->FillRect(TRect(px - 1, 0, px + 1, ch));
    } else if (FGridState == gsRowMoving && movePos_ != moveIndex_) {
        const TRect R = CellRect(0, movePos_);
        const int py = movePos_ > moveIndex_ ? R.Bottom : R.Top;
        if (!R.IsEmpty())
            C->FillRect(TRect(0, py - 1, cw, py + 1));
    }
}

// Tells Paint how far the drawing of a cell may extend beyond its own rectangle. This answer means
// "anywhere", so neighbours of the painted area are drawn too. The halves keep the width within an
// int: 1073741823 - (-1073741824) is exactly INT_MAX.
TRect TCustomGrid::CellPaintReach(int, int, const TRect &, TGridDrawState)
{
    return TRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
}

// Gives Paint the part of the client area worth drawing: the canvas clipping, cut down to the
// rectangle of the current paint event. The event counts only if it is for the client widget and
// the painter draws on that widget untransformed; otherwise its coordinates would not be those of
// the canvas.
TRect TCustomGrid::PaintedArea()
{
    TCanvas *C = Canvas();
    TRect clip = C->ClipRect();
    // A paint event of the grid's window repaints its region only; the canvas knows no more
    // than its clipping.
    const TQtEventContext *ctx = CurrentQtEvent();
    QPainter *p = C->Painter();
    if (ctx && ctx->Event && ctx->Event->type() == QEvent::Paint && ctx->Target == ClientWidget() && p &&
        p->device() == ClientWidget() && p->transform().isIdentity()) {
        const QRect r = static_cast<const QPaintEvent *>(ctx->Event)->rect();
        // TRect ends one past its last pixel, while QRect::right() names the last pixel itself. So
        // the edge is built from the width: left 10 and width 5 give 15, where right() would give
        // 14.
        clip.Left = std::max(clip.Left, r.left());
        clip.Top = std::max(clip.Top, r.top());
        clip.Right = std::min(clip.Right, r.left() + r.width());
        clip.Bottom = std::min(clip.Bottom, r.top() + r.height());
    }
    return clip;
}

void TCustomGrid::PaintSizingLine(bool Vertical, int Pos)
{
    TCanvas *C = Canvas();
    C->Brush()->SetColor(clBlack);
    if (Vertical)
        C->FillRect(TRect(Pos, 0, Pos + 1, ClientHeight()));
    else
        C->FillRect(TRect(0, Pos, ClientWidth(), Pos + 1));
}

// ---------------------------------------------------------------------------------------------
// Keyboard

LRESULT TCustomGrid::GetDlgCode() const
{
    // Keys not claimed here stay with the dialog's navigation. Arrows are always claimed; Tab only
    // with goTabs, the same option that KeyDown tests before it moves on Tab.
    LRESULT code = DLGC_WANTARROWS;
    if (options_.Contains(goTabs))
        code |= DLGC_WANTTAB;
    if (options_.Contains(goEditing))
        code |= DLGC_WANTCHARS;
    return code;
}

// Works out a wanted cell t and a wanted view top without touching the grid, and applies both at
// the end. The inherited handler runs first and can swallow the key by setting it to 0.
void TCustomGrid::KeyDown(Word &Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool rowSelect = options_.Contains(goRowSelect);
    TGridCoord t = current_;
    TGridCoord top = topLeft_;
    // At least one row, so the page keys still move when not a single whole row fits.
    const int pageRows = std::max(1, VisibleRowCount());
    bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect);
    switch (Key) {
    case VK_UP: --t.Y; break;
    case VK_DOWN: ++t.Y; break;
    // With goRowSelect there is no current column to move, so left and right scroll the view by
    // one column and leave t alone.
    case VK_LEFT:
        if (rowSelect)
            top.X = std::max(fixedCols_, top.X - 1);
        else
            --t.X;
        break;
    case VK_RIGHT:
        if (rowSelect)
            top.X = std::min(MaxTopLeft().X, top.X + 1);
        else
            ++t.X;
        break;
    // View and cell move by the same number of rows, so the current cell keeps its place on the
    // screen: with 10 rows to a page, view 21 and row 25 become 11 and 15. Near the ends each is
    // limited by itself.
    case VK_PRIOR:
        t.Y -= pageRows;
        top.Y = std::max(fixedRows_, top.Y - pageRows);
        break;
    case VK_NEXT:
        t.Y += pageRows;
        top.Y = std::min(MaxTopLeft().Y, top.Y + pageRows);
        break;
    case VK_HOME:
        if (ctrl)
            t = {fixedCols_, fixedRows_};
        else if (!rowSelect)
            t.X = fixedCols_;
        break;
    case VK_END:
        if (ctrl)
            t = {colCount_ - 1, rowCount_ - 1};
        else if (!rowSelect)
            t.X = colCount_ - 1;
        break;
    // Tab runs through the scrolled cells row by row and wraps at both ends. With fixedCols_ 1 and
    // colCount_ 4, it goes from column 3 of row 2 to column 1 of row 3. Shift means backwards
    // here, hence extend is dropped.
    case VK_TAB:
        if (!options_.Contains(goTabs) || ctrl)
            return;
        extend = false;
        if (Shift.Contains(ssShift)) {
            if (--t.X < fixedCols_) {
                t.X = colCount_ - 1;
                if (--t.Y < fixedRows_)
                    t.Y = rowCount_ - 1;
            }
        } else if (++t.X >= colCount_) {
            t.X = fixedCols_;
            if (++t.Y >= rowCount_)
                t.Y = fixedRows_;
        }
        break;
    case VK_F2:
        if (options_.Contains(goEditing))
            SetEditorMode(true);
        return;
    default:
        return;
    }
    // The cases above may overshoot. In a grid of 10 rows, a page of 5 down from row 7 asks for
    // row 12 and ends on 9.
    t.X = std::clamp(t.X, fixedCols_, colCount_ - 1);
    t.Y = std::clamp(t.Y, fixedRows_, rowCount_ - 1);
    if (t.X < fixedCols_ || t.Y < fixedRows_)
        return;  // nothing but fixed cells
    if (!(top == topLeft_))
        moveTopLeft(top.X, top.Y);
    // Keys that leave the cell where it is, such as an arrow at the edge, cause no Click. When the
    // cell does change, UpdateEdit takes an open editor along to it.
    if (!(t == current_)) {
        moveCurrent(t.X, t.Y, !extend, true);
        UpdateEdit();
        Click();
    }
}

// A null Key means the key has been used up. The inherited handler may do that first, and each
// branch below does it for the keys it takes.
void TCustomGrid::KeyPress(QChar &Key)
{
    TCustomControl::KeyPress(Key);
    if (Key.isNull() || !options_.Contains(goEditing))
        return;
    if (Key == QChar('\r')) {
        if (!options_.Contains(goAlwaysShowEditor)) {
            if (editorMode_)
                HideEditor();
            else
                ShowEditor();
        }
        // Enter is used up even with goAlwaysShowEditor, where it does not toggle the editor.
        Key = QChar();
    } else if (!editorMode_ && Key.unicode() >= 32 && CanEditAcceptKey(Key)) {
        showEditorChar(Key);
        Key = QChar();
    } else if (TypeIntoHiddenEditor(Key)) {
        Key = QChar();
    }
}

// Returns true when the key is taken care of, including when the editor is still hidden after the
// scroll; the key is then dropped. Of the control characters only 8, the backspace, is let
// through, since it edits text.
bool TCustomGrid::TypeIntoHiddenEditor(QChar Key)
{
    if (!editorMode_ || !FInplaceEdit || FInplaceEdit->Visible() || (Key.unicode() < 32 && Key.unicode() != 8))
        return false;
    // The edited cell is scrolled out of view: the view goes back to it and the key goes on.
    ClampInView(editCell_.X, editCell_.Y);
    if (FInplaceEdit->Visible()) {
        FInplaceEdit->SetFocus();
        FInplaceEdit->Perform(WM_CHAR, WPARAM(Key.unicode()), 0);
    }
    return true;
}

// Opens the editor with the typed character in place of the cell's text. ShowEditor may refuse, so
// editorMode_ is checked afterwards. The caret goes behind the character, so that further typing
// follows it.
void TCustomGrid::showEditorChar(QChar Ch)
{
    ShowEditor();
    if (editorMode_ && FInplaceEdit) {
        FInplaceEdit->SetText(QString(Ch));
        FInplaceEdit->SetSelStart(1);
        FInplaceEdit->SetModified(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TCustomGrid::CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs)
{
    // State and Index are set on every call; SizingPos and SizingOfs only when a border is hit, so
    // callers give them a value beforehand.
    State = gsNormal;
    Index = -1;
    // A border counts from two pixels before the line to two after it.
    auto near = [](int v, int edge, int line) { return v >= edge - 2 && v <= edge + line + 1; };
    // Column borders can be grabbed only within the height of the fixed rows, and row borders only
    // within the width of the fixed columns. Where both would match, the column wins because it is
    // tested first.
    if (options_.Contains(goColSizing) && Y >= 0 && Y < fixedHeight()) {
        int x = 0;
        auto test = [&](int c) {
            const int e = x + colWidths_[size_t(c)];
            // The first match stays. With columns 50 and 0 wide and a 1 pixel line after the
            // first, the edges are 50 and 51; a press at 51 is near both and takes the first
            // column.
            if (State == gsNormal && near(X, e, colLine(c))) {
                State = gsColSizing;
                Index = c;
                SizingPos = e;
                // The distance from the pointer to the edge, added back on every move so the line
                // does not jump: an edge at 80 pressed at 78 gives 2, and with the pointer at 100
                // the line stands at 102.
                SizingOfs = e - X;
            }
            x = e + colLine(c);
        };
        for (int c = 0; c < fixedCols_; ++c)
            test(c);
        for (int c = topLeft_.X; c < colCount_ && x < ClientWidth(); ++c)
            test(c);
    }
    if (State == gsNormal && options_.Contains(goRowSizing) && X >= 0 && X < fixedWidth()) {
        int y = 0;
        auto test = [&](int r) {
            const int e = y + rowHeights_[size_t(r)];
            if (State == gsNormal && near(Y, e, rowLine(r))) {
                State = gsRowSizing;
                Index = r;
                SizingPos = e;
                SizingOfs = e - Y;
            }
            y = e + rowLine(r);
        };
        for (int r = 0; r < fixedRows_; ++r)
            test(r);
        for (int r = topLeft_.Y; r < rowCount_ && y < ClientHeight(); ++r)
            test(r);
    }
}

// A left press chooses at most one drag, in this order: sizing, moving a column, moving a row,
// selecting. FGridState holds the choice for MouseMove, Paint and MouseUp, and the capture keeps
// the moves coming when the pointer leaves the grid. A press in the corner where fixed rows and
// columns meet starts none, unless it hits a border.
void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused() && !(FInplaceEdit && FInplaceEdit->Focused()))
            SetFocus();
        TGridState st;
        int idx = -1, pos = 0, ofs = 0;
        CalcSizingState(X, Y, st, idx, pos, ofs);
        clickedCurrent_ = false;
        if (st != gsNormal) {
            FGridState = st;
            sizingIndex_ = idx;
            sizingPos_ = pos;
            sizingOfs_ = ofs;
            SetMouseCapture(true);
            Invalidate();
        } else {
            const TGridCoord g = MouseCoord(X, Y);
            if (g.X >= 0 && g.Y >= 0) {
                if (g.Y < fixedRows_ && g.X >= fixedCols_ && options_.Contains(goColMoving)) {
                    FGridState = gsColMoving;
                    moveIndex_ = movePos_ = g.X;
                    SetMouseCapture(true);
                } else if (g.X < fixedCols_ && g.Y >= fixedRows_ && options_.Contains(goRowMoving)) {
                    FGridState = gsRowMoving;
                    moveIndex_ = movePos_ = g.Y;
                    SetMouseCapture(true);
                } else if (g.X >= fixedCols_ && g.Y >= fixedRows_) {
                    // Must be taken before moveCurrent, after which the pressed cell would be the
                    // current one anyway. MouseUp opens the editor only when this is set, so the
                    // first click on a cell selects it and the next one edits it.
                    clickedCurrent_ = g == current_ && !editorMode_;
                    const bool extend = Shift.Contains(ssShift) && options_.Contains(goRangeSelect);
                    moveCurrent(g.X, g.Y, !extend, true);
                    UpdateEdit();
                    FGridState = gsSelecting;
                    SetMouseCapture(true);
                }
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    switch (FGridState) {
    // Once the drag reaches another cell the click no longer counts as one on the current cell, so
    // returning to the starting cell and letting go does not open the editor.
    case gsSelecting: {
        const TGridCoord g = MouseCoord(X, Y);
        if (g.X >= fixedCols_ && g.Y >= fixedRows_ && !(g == current_) && options_.Contains(goRangeSelect)) {
            moveCurrent(g.X, g.Y, false, true);
            clickedCurrent_ = false;
        }
        break;
    }
    case gsColSizing:
        sizingPos_ = X + sizingOfs_;
        Invalidate();
        break;
    case gsRowSizing:
        sizingPos_ = Y + sizingOfs_;
        Invalidate();
        break;
    case gsColMoving: {
        // Row 0 is asked for whatever the pointer's height, so the drag follows the pointer's
        // column even when it strays from the titles. Fixed columns are no target; over them the
        // mark stays where it was.
        const int c = MouseCoord(X, 0).X;
        if (c >= fixedCols_ && c != movePos_) {
            movePos_ = c;
            Invalidate();
        }
        break;
    }
    case gsRowMoving: {
        const int r = MouseCoord(0, Y).Y;
        if (r >= fixedRows_ && r != movePos_) {
            movePos_ = r;
            Invalidate();
        }
        break;
    }
    case gsNormal: {
        TGridState st;
        int idx = -1, pos = 0, ofs = 0;
        CalcSizingState(X, Y, st, idx, pos, ofs);
        const TCursor cur = st == gsColSizing ? crHSplit : st == gsRowSizing ? crVSplit : Cursor();
        ShowCursorNow(cur);
        break;
    }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

// Sets the cursor on the widget without assigning the grid's own, so Cursor() still tells
// MouseMove and MouseUp what to return to once the pointer is off a border.
void TCustomGrid::ShowCursorNow(TCursor v)
{
    shownCursor_ = v;
    ClientWidget()->setCursor(CursorToQCursor(v));
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The state is kept in st and reset before the action, so that a repaint or handler set off by
    // the action finds the grid no longer dragging.
    const TGridState st = FGridState;
    if (Button == mbLeft && st != gsNormal) {
        FGridState = gsNormal;
        SetMouseCapture(false);
        ShowCursorNow(Cursor());
        switch (st) {
        case gsColSizing: {
            // The new width is measured from the column's left edge: a line dropped at 102 over a
            // column that starts at 30 gives 72. A line dropped left of the column gives 0, not a
            // negative width.
            const int left = CellRect(sizingIndex_, 0).Left;
            SetColWidths(sizingIndex_, std::max(0, sizingPos_ - left));
            break;
        }
        case gsRowSizing: {
            const int top = CellRect(0, sizingIndex_).Top;
            SetRowHeights(sizingIndex_, std::max(0, sizingPos_ - top));
            break;
        }
        case gsColMoving:
            if (movePos_ != moveIndex_)
                MoveColumn(moveIndex_, movePos_);
            break;
        case gsRowMoving:
            if (movePos_ != moveIndex_)
                MoveRow(moveIndex_, movePos_);
            break;
        case gsSelecting:
            if (clickedCurrent_ && options_.Contains(goEditing) && MouseCoord(X, Y) == current_)
                ShowEditor();
            break;
        default:
            break;
        }
        clickedCurrent_ = false;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The wheel moves the current row by one rather than only the view. It reports the turn as handled
// even on the last row, where nothing moves.
bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos))
        return true;
    if (Row() < RowCount() - 1)
        SetRow(Row() + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos))
        return true;
    // The first row that is not fixed is the upper limit: with one fixed row the wheel stops at
    // row 1.
    if (Row() > FixedRows())
        SetRow(Row() - 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// In-place editing

bool TCustomGrid::CanEditShow()
{
    // Whole-row selection rules out editing. The range checks refuse a current cell that is fixed
    // or outside the grid, as when there are no scrolled cells at all.
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
           current_.Y >= fixedRows_ && current_.X < colCount_ && current_.Y < rowCount_;
}

// Called by UpdateEdit when there is no editor yet; the same one then serves cell after cell.
TInplaceEdit *TCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

void TCustomGrid::SetEditorMode(bool Value)
{
    if (Value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    // Set before the call, since UpdateEdit returns at once while editorMode_ is false.
    editorMode_ = true;
    UpdateEdit();
}

// Brings an open editor in line with current_: it saves the text of the cell being left, loads the
// new cell and places the editor over it. Code that changes the current cell calls this
// afterwards; with the editor closed it does nothing.
void TCustomGrid::UpdateEdit()
{
    if (!editorMode_)
        return;
    if (!CanEditShow()) {
        closeEditor(true);
        return;
    }
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->attachGrid(this);
        FInplaceEdit->SetParent(this);
    }
    // editCell_ is {-1, -1} while no cell is being edited, so an editor that was closed counts as
    // fresh even on the cell it had before, and its contents are loaded again.
    const bool fresh = !(editCell_ == current_);
    if (fresh) {
        // The old text must be written before editCell_ changes, because commitEdit writes to
        // whatever cell editCell_ names.
        if (editCell_.X >= 0)
            commitEdit();
        editCell_ = current_;
        FInplaceEdit->UpdateContents();
    }
    FInplaceEdit->UpdateLoc(CellRect(editCell_.X, editCell_.Y));
    // Focus is handed over only when the editor arrives at a cell and can be seen. A mere change
    // of position must not pull the focus to it.
    if (!fresh || !FInplaceEdit->Widget()->isVisible())
        return;
    if (Focused())
        FInplaceEdit->SetFocus();
    else if (awaitsFocus())
        // The editor takes the grid's place as the window's focus widget (activating nothing);
        // left to the grid, the focus would go to the grid and the keys typed would miss the editor.
        FInplaceEdit->Widget()->setFocus(Qt::OtherFocusReason);
}

// True when the window is inactive but remembers the grid as its focus widget. Qt gives the focus
// to that widget when the window becomes active again.
bool TCustomGrid::awaitsFocus() const
{
    QWidget *w = Widget();
    QWidget *top = w ? w->window() : nullptr;
    return top && !top->isActiveWindow() && top->focusWidget() == w;
}

void TCustomGrid::InvalidateEditor()
{
    // Works on editCell_, the cell the editor belongs to, and writes nothing back before loading.
    if (editorMode_ && FInplaceEdit && editCell_.X >= 0) {
        FInplaceEdit->UpdateContents();
        FInplaceEdit->UpdateLoc(CellRect(editCell_.X, editCell_.Y));
    }
}

// Writes to editCell_ and not to current_, which by the time UpdateEdit calls this already names
// the next cell. The editor stays open.
void TCustomGrid::commitEdit()
{
    if (FInplaceEdit && editCell_.X >= 0 && CanEditModify())
        SetEditText(editCell_.X, editCell_.Y, FInplaceEdit->Text());
}

void TCustomGrid::closeEditor(bool Write)
{
    if (!editorMode_)
        return;
    // Cleared before anything else, so that a call back into closeEditor or UpdateEdit during the
    // write or the change of focus returns at once.
    editorMode_ = false;
    if (!FInplaceEdit || editCell_.X < 0)
        return;
    const bool hadFocus = FInplaceEdit->Focused();
    // A copy, because editCell_ is reset before the write, and both the write and the final
    // repaint still need the cell.
    const TGridCoord cell = editCell_;
    editCell_ = {-1, -1};
    // The text goes into the cell first; then the grid takes the focus from the still visible
    // editor (so that the editor sees it go to the grid) and the editor hides. A write that
    // raises still closes the editor: it must not stay open over a stale cell.
    auto finish = [&] {
        if (hadFocus && CanFocus())
            SetFocus();
        // Tested again because the write and the change of focus have run other code since the
        // check above.
        if (FInplaceEdit) {
            FInplaceEdit->SetVisible(false);
            FInplaceEdit->releaseText();
        }
        InvalidateCell(cell.X, cell.Y);
    };
    // finish runs exactly once on either path; the exception then goes on to the caller.
    try {
        if (Write && CanEditModify())
            SetEditText(cell.X, cell.Y, FInplaceEdit->Text());
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Hiding keeps what was typed, provided CanEditModify allows the write; it is not a way to cancel.
void TCustomGrid::HideEditor()
{
    closeEditor(true);
}
