// The pointer moving over the grid: hover feedback, the select mode the next press uses, header
// selections dragged with the button down, fixed borders armed and sized, the enhanced row and
// column move with its floating header and arrows, links under the pointer, the sizing events
// and hint; and the pointer leaving the grid.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/controls/ToolTips.h"
#include <algorithm>
#include <cstdlib>

namespace {

// Takes each pointer move through a fixed order of steps that share their results through fields
// and two flags. MouseMove finds the cell once and passes it to the Move helpers. The flag
// scrolledUp goes from MoveHeaderSelection to MoveSelectMode. The flag special goes through
// MoveSelectMode and MoveLinks, and decides whether the old cursor comes back. The header drag has
// to run before MoveSelectMode, which works out afresh the mode that the drag reads. CMMouseLeave
// resets the hover marks that no further move would clear.
bool Inside(const TRect &R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Puts the corners in order, so a range dragged backwards compares equal to the same range dragged
// forwards: Left 5, Right 2 becomes Left 2, Right 5.
TGridRect Normalized(const TGridRect &R)
{
    return GridRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                    std::max(R.Top, R.Bottom));
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TProStringGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    const bool designing = ComponentState().Contains(csDesigning);
    TMouseActions *ma = FMouseActions.get();
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0;
    // Kept for the comparison at the end, because several steps below can change the selection.
    const TGridRect before = Selection();

    // 1: with the button down the drag selects a range instead of editing
    if (FMouseDownMove && ma->RangeSelectAndEdit() && Options().Contains(goEditing) && !EditorMode()) {
        // The set is copied, changed and assigned back, so the change passes through SetOptions.
        // Once goEditing is out, the condition above fails and later moves of the drag skip this.
        TGridOptions o = Options();
        o.Exclude(goEditing);
        SetOptions(o);
    }
    // 2
    if (GridState() == gsSelecting && FSelectionRectangle && !(Selection() == FSizeSelection))
        FSizeSelection = Selection();
    // 3 - 6
    MoveHover(ACol, ARow, X);
    if (onCell) {
        // 6: hover buttons
        const TPoint b = BaseCell(ACol, ARow);
        // The Has... queries take the column from RealColIndex, while the rectangles and
        // RepaintCell take the column from BaseCell. The two must not be swapped.
        const int rc = RealColIndex(b.X);
        const bool onButton = (HasButton(rc, b.Y) && Inside(GetCellButtonRect(b.X, b.Y), X, Y)) ||
                              (HasExpand(rc, b.Y) && Inside(GetExpandButtonRect(b.X, b.Y), X, Y));
        if (onButton) {
            // Acts when the button under the pointer changes, so moving about within one button
            // repaints nothing. FHoverButton is set before the repaints, so the painting finds the
            // new value in both cells.
            if (FHoverButton.X != b.X || FHoverButton.Y != b.Y) {
                const TPoint old = FHoverButton;
                FHoverButton = b;
                if (old.X >= 0 && old.Y >= 0)
                    RepaintCell(old.X, old.Y);
                RepaintCell(b.X, b.Y);
            }
        } else if (FHoverButton.X != -1) {
            // The old cell is copied first, since the field must already be cleared when that cell
            // is repainted.
            const TPoint old = FHoverButton;
            FHoverButton = TPoint(-1, -1);
            RepaintCell(old.X, old.Y);
        }
    } else if (FHoverButton.X != -1) {
        const TPoint old = FHoverButton;
        FHoverButton = TPoint(-1, -1);
        RepaintCell(old.X, old.Y);
    }
    // 7, 8
    bool scrolledUp = false;
    // Runs while FMouseSelectMode still holds the mode left by the press or the previous move;
    // MoveSelectMode below sets it again.
    MoveHeaderSelection(ACol, ARow, Y, scrolledUp);
    // 9
    MoveFixedBorders(ACol, ARow, X, Y);
    // 10
    const bool onHandle = FSelectionResizer && FSelectionRectangle && PressInResizeHandle(X, Y);
    // 11: a press inside the selection starts a drag once the pointer is more than 3 pixels
    // away; where no drag can start, it turns into a range selection
    if (FSelectionClick && GridState() == gsNormal) {
        // From a press at X 100, a pointer at 103 has not moved far enough, but one at 104 has.
        const bool moved = std::abs(X - Clickposx) > 3 || std::abs(Y - Clickposy) > 3;
        const bool canDrag = onCell && Shift.Contains(ssLeft) && FDragDropSettings->OleDropSource() && !onHandle;
        // When a drag is possible but the pointer is still within the 3 pixels, neither branch
        // runs and the click stays pending for the next move.
        if (canDrag && moved) {
            OleDragStart(ACol, ARow);
        } else if (!canDrag) {
            // The capture keeps moves coming when the pointer leaves the grid during the
            // selection.
            FGridState = gsSelecting;
            SetMouseCapture(true);
        }
    }
    // 12
    bool special = false;
    if (!designing) {
        if (GridState() == gsColSizing)
            ColSized = true;
        else if (GridState() == gsRowSizing)
            Rowsized = true;
        if (GridState() == gsColMoving || GridState() == gsRowMoving) {
            // Starts as true, so a move without a handler goes on. The handler is asked again on
            // each pointer move, and can therefore refuse a move already under way.
            bool allow = true;
            if (GridState() == gsColMoving) {
                if (OnColumnMove)
                    OnColumnMove(this, FMovecell, allow);
            } else if (OnRowMove) {
                OnRowMove(this, FMovecell, allow);
            }
            if (!allow) {
                // Going back to gsNormal here also makes MoveEnhanced below return at its state
                // test, so the floating header is not shown again in the same move.
                FGridState = gsNormal;
                SetMouseCapture(false);
                // A move refused after it began leaves no picture and no drag cursor behind.
                EndEnhancedMoveImage();
                if (Screen->Cursor() == crDrag || Screen->Cursor() == crNoDrop)
                    Screen->SetCursor(crDefault);
            }
        }
        MoveEnhanced(ACol, ARow, X, Y);
        MoveSelectMode(ACol, ARow, X, Y, onHandle, scrolledUp, special);
    }
    // 13
    MoveLinks(ACol, ARow, X, Y, special);
    // 14
    if (!special && Cursor() != FOldCursor) {
        // The flag goes up before the cursor changes, as in MoveLinks. The qualified call reaches
        // the base class setter directly, whatever this class does in its own.
        Invokedchange = true;
        TBaseGrid::SetCursor(FOldCursor);
    }
    // 15: hints and balloons belong to the cell they were shown for
    if (FLastHintPos.X != -1 && (FLastHintPos.X != ACol || FLastHintPos.Y != ARow)) {
        // An X of -1 means that no hint position is held, so further moves skip this block until
        // one is stored.
        FLastHintPos = TPoint(-1, -1);
        if (Application)
            Application->HideHint();
    }
    if (FBalloonSettings->Enable() && FLastBalloonPos.X != -1 &&
        (FLastBalloonPos.X != ACol || FLastBalloonPos.Y != ARow)) {
        // Works like the hint position above: clearing it makes TTM_POP go out once, not on each
        // later move.
        FLastBalloonPos = TPoint(-1, -1);
        if (FHToolTip)
            SendMessage(FHToolTip, TTM_POP, 0, 0);
    }
    // 16
    if (GridState() == gsSelecting && FSelectionRectangle && !(Selection() == FMoveSelection)) {
        // Both the old and the new range are invalidated, so the rectangle disappears from the one
        // and is drawn round the other.
        InvalidateGridRect(FMoveSelection);
        FMoveSelection = Selection();
        InvalidateGridRect(FMoveSelection);
    }
    // 17
    TBaseGrid::MouseMove(Shift, X, Y);
    // Has to follow the inherited MouseMove, which may scroll sideways during a selection. The
    // kept left column is then put back inside an update block. A column move is exempt because it
    // scrolls on purpose.
    if (FNavigation->KeepHorizScroll() && FMouseKeepDown && GridState() != gsColMoving &&
        LeftCol() != FOldKeepLeftCol) {
        StartUpdate();
        SetLeftCol(FOldKeepLeftCol);
        ResetUpdate();
    }
    // 18, 19
    MoveSizing(X, Y);
    // 20
    if (FEnhRowColMove)
        Update();
    // One comparison at the end gives at most one SelectionChanged from here for a move, however
    // many steps touched the selection, and none if it ends where it began.
    const TGridRect now = Selection();
    if (!(now == before))
        SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::MoveHover(int ACol, int ARow, int X)
{
    const bool onCell = ACol >= 0 && ARow >= 0;
    // 3
    if (onCell && !ComponentState().Contains(csDesigning)) {
        // Off the cells the last row stays marked, and CMMouseLeave clears it. The old index is
        // checked against RowCount before the repaint because the number of rows may have dropped
        // since it was stored.
        if (FHoverRow && ARow != FHoverRowIdx) {
            const int old = FHoverRowIdx;
            FHoverRowIdx = ARow;
            if (old >= 0 && old < RowCount())
                RepaintRow(old);
            RepaintRow(ARow);
        }
        if (FScrollBar) {
            const TPoint b = BaseCell(ACol, ARow);
            const int rc = RealColIndex(b.X);
            if (HasScrollBar(rc, b.Y)) {
                // Must be worked out before FScrollCol and FScrollRow are overwritten; afterwards
                // the cell would match every time and the bar would not be moved to a new cell.
                const bool placed = FScrollBar->Visible() && FScrollCol == rc && FScrollRow == b.Y;
                FScrollCol = rc;
                FScrollRow = b.Y;
                const TScrollProp sp = GetScrollProp(rc, b.Y);
                // The bar is set up for text longer than one page. If it already stands in this
                // cell it is left alone, which keeps its position while the pointer moves over it.
                if (sp.PageSize < sp.Range && !placed) {
                    const TRect R = CellRect(b.X, b.Y);
                    const int lw = GridLineWidth();
                    if (FScrollBar->Parent() != this)
                        FScrollBar->SetParent(this);
                    FScrollBar->SetKind(sbVertical);
                    // The page size drops to 0 first and gets its real value after SetMax, so an
                    // old page of 80 is not in force when a new range of 50 is set.
                    FScrollBar->SetPageSize(0);
                    FScrollBar->SetMin(0);
                    FScrollBar->SetMax(sp.Range);
                    FScrollBar->SetPageSize(sp.PageSize);
                    // Keeps the bar clear of the grid lines: with a right edge of 200 and a line
                    // of 1, it starts at 182 and ends at 199.
                    FScrollBar->SetBounds(R.Right - 17 - lw, R.Top + lw, 17, R.Height() - 2 * lw);
                    // A negative stored position is shown as 0.
                    FScrollBar->SetPosition(std::max(0, GetScrollPosition(rc, b.Y)));
                    FScrollBar->SetVisible(true);
                }
            } else if (FScrollBar->Visible()) {
                FScrollBar->SetVisible(false);
            }
        }
    }
    // 4
    if (HoverFixedCells() != hfNone && !FNoMouseLeave && (FHoverFixedX != ACol || FHoverFixedY != ARow)) {
        // The old cell is saved and the new one stored before any repaint, so both cells are
        // painted from the new state.
        const int ox = FHoverFixedX, oy = FHoverFixedY;
        FHoverFixedX = ACol;
        FHoverFixedY = ARow;
        auto inBand = [this](int c, int r) {
            // The band reaches one row and one column past the fixed ones: with one fixed row,
            // rows 0 and 1 qualify. The range tests also drop -1 and indexes left over from a
            // larger grid.
            return c >= 0 && r >= 0 && c < ColCount() && r < RowCount() && (r < FixedRows() + 1 || c < FixedCols() + 1);
        };
        if (inBand(ox, oy))
            RepaintCell(ox, oy);
        if (inBand(ACol, ARow))
            RepaintCell(ACol, ARow);
    }
    // 5
    if (FLook == glListView && (FHotFixedCell.X != ACol || FHotFixedCell.Y != ARow)) {
        // Off the cells the field takes -1 values, which inFixed rejects, so just the cell that
        // was left is repainted.
        const TPoint old = FHotFixedCell;
        FHotFixedCell = TPoint(ACol, ARow);
        auto inFixed = [this](const TPoint &p) {
            return p.X >= 0 && p.Y >= 0 && p.X < ColCount() && p.Y < RowCount() &&
                   (p.X < FixedCols() || p.Y < FixedRows());
        };
        if (inFixed(old))
            RepaintCell(old.X, old.Y);
        if (inFixed(FHotFixedCell))
            RepaintCell(FHotFixedCell.X, FHotFixedCell.Y);
    }
}

// Stretches the selection from FMouseSelectStart, the header where the drag began, to the header
// under the pointer; a start of -1 means no such drag is running. ScrolledUp is set here but not
// cleared, so the caller must pass it in as false.
void TProStringGrid::MoveHeaderSelection(int ACol, int ARow, int Y, bool &ScrolledUp)
{
    TMouseActions *ma = FMouseActions.get();
    if (FMouseSelectStart == -1)
        return;
    auto apply = [this](const TGridRect &R) {
        const TGridRect old = Selection();
        // Dragging from row 6 up to row 3 gives Top 6 and Bottom 3. Without putting the corners in
        // order this would differ from a selection of 3 to 6, and each small move would set it
        // again.
        if (Normalized(R) == old)
            return;
        // The range goes in as dragged, not reordered, so the start of the drag remains its first
        // corner.
        SetSelection(R);
        if (FSelectionRectangle) {
            InvalidateGridRect(old);
            InvalidateGridRect(R);
            FSizeSelection = Selection();
        }
    };
    // 7: rows, scrolling one row at the top and bottom edges. Above or below the grid no row
    // lies under the pointer; the row at that edge stands for it.
    if (ARow < 0 && ma->RowSelect() && FMouseSelectMode == msRow && (Y < 0 || Y >= ClientHeight()))
        ARow = MouseCoord(0, std::clamp(Y, 0, std::max(0, ClientHeight() - 1))).Y;
    // Footer rows do not extend the drag. A pointer on a fixed row counts as the first row below
    // them: with one fixed row, row 0 becomes 1.
    if (ma->RowSelect() && FMouseSelectMode == msRow && ARow >= 0 && ARow < RowCount() - FixedFooters()) {
        apply(GridRect(FixedCols(), FMouseSelectStart, ColCount() - 1, std::max(ARow, FixedRows())));
        // Each pointer move scrolls by at most one row. In a grid 300 high, scrolling down begins
        // at Y 297 and stops once TopRow reaches its maximum.
        if (Y > Height() - 4) {
            if (TopRow() < MaxTopLeft().Y)
                SetTopRow(TopRow() + 1);
        } else if (Y < RowHeights(0) && TopRow() > FixedRows()) {
            // The pointer is now level with the header row, where MoveSelectMode would drop the
            // row mode; ScrolledUp tells it to keep msRow so the drag can go on.
            SetTopRow(TopRow() - 1);
            ScrolledUp = true;
        }
    }
    // 8: columns
    if (ma->ColSelect() && FMouseSelectMode == msColumn && ACol >= 0)
        apply(GridRect(FMouseSelectStart, FixedRows(), std::max(ACol, FixedCols()), RowCount() - 1));
}

// Arms FSizeFixed and FSizeFixedR for a press near a fixed border, and moves the sizing line while
// such a border is dragged. It must run before MoveSizing, which reads the FSizeFixedX and
// FSizeFixedY stored here.
void TProStringGrid::MoveFixedBorders(int ACol, int ARow, int X, int Y)
{
    TMouseActions *ma = FMouseActions.get();
    const bool designing = ComponentState().Contains(csDesigning);
    const bool onCell = ACol >= 0 && ARow >= 0;
    // The right border of fixed column i lies at the widths up to it, one pixel of line each.
    auto nearBorder = [&](bool Cols, int Pos) {
        // Widths of 20 and 64 put the edges at 21 and 86, and a pointer from 84 to 88 counts as
        // near the second.
        int edge = 0;
        const int n = Cols ? FixedCols() : FixedRows();
        for (int i = 0; i < n; ++i) {
            edge += (Cols ? ColWidths(i) : RowHeights(i)) + 1;
            if (std::abs(edge - Pos) < 3)
                return true;
        }
        return false;
    };
    // Cleared on each move, so a flag armed near a border does not outlast the pointer's stay
    // there.
    FSizeFixed = false;
    if (onCell && !designing && nearBorder(true, X))
        FSizeFixed = ma->SizeFixedCol();
    if (FSizingFixed) {
        // The line is drawn at the old place before the field changes, since that place is lost
        // once X is stored.
        DrawColSizingLine(FSizeFixedX);
        FSizeFixedX = X;
        DrawColSizingLine(X);
    }
    FSizeFixedR = false;
    if (onCell && !designing && nearBorder(false, Y))
        FSizeFixedR = ma->SizeFixedRow();
    if (FSizingFixedR) {
        DrawRowSizingLine(FSizeFixedY);
        FSizeFixedY = Y;
        DrawRowSizingLine(Y);
    }
}

// Shows a column or row move in progress: the floating header or picture follows the pointer, the
// arrows mark the target, and the grid scrolls when the pointer passes its edge. The arrows use
// the target stored by the previous call; the new one is stored after they are placed.
void TProStringGrid::MoveEnhanced(int ACol, int ARow, int X, int Y)
{
    const TGridState st = GridState();
    // A pointer still at the press position is ignored, so a plain click on a header shows
    // nothing. The test for MoveButton covers its unchecked uses below.
    if (!(st == gsColMoving || st == gsRowMoving) || RowCount() <= 1 || (X == Clickposx && Y == Clickposy) ||
        !FEnhRowColMove || FSizingFixed || FSizingFixedR || FMovecell < 0 || !MoveButton)
        return;
    const bool colMove = st == gsColMoving;
    const bool showCells = FDragDropSettings->ShowCells();
    bool allowed = true;
    StartBlockFocus();
    // The picture is built on the first move and reused until EndEnhancedMoveImage deletes it.
    if (colMove && showCells && !MoveForm && FMovecell >= FixedCols() && FMovecell < ColCount()) {
        // Limits the picture to the rows in view: TopRow 10 with 20 visible rows gives 30, which a
        // grid of 25 rows cuts to 24.
        const int last = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
        MoveForm = SelectionToForm(GridRect(FMovecell, 0, FMovecell, last));
        MoveForm->SetVisible(true);
    }
    int w = 0, h = 0;
    if (colMove) {
        MoveButton->SetCaption(GetCellEx(RealColIndex(FMovecell), 0));
        w = ColWidths(FMovecell);
        // With the pointer off the rows, ARow is -1 and the height of row 0 is used instead.
        h = RowHeights(ARow >= 0 ? ARow : 0);
    } else {
        MoveButton->SetCaption(GetCellEx(0, FMovecell));
        h = RowHeights(FMovecell);
        w = ColWidths(ACol >= 0 ? ACol : 0);
    }
    // The floating windows are placed in screen coordinates, so they can follow the pointer beyond
    // the grid.
    const TPoint at = ClientToScreen(TPoint(X - MoveOfsX, Y - MoveOfsY));
    if (showCells && MoveForm)
        MoveForm->SetBounds(at.X, at.Y, MoveForm->Width(), MoveForm->Height());
    else
        MoveButton->SetBounds(at.X, at.Y, w, h);

    // Takes a point in grid coordinates and accepts a missing arrow.
    auto place = [this](TArrowWindow *A, int CX, int CY) {
        if (!A)
            return;
        const TPoint p = ClientToScreen(TPoint(CX, CY));
        A->SetLeft(p.X);
        A->SetTop(p.Y);
        A->SetVisible(true);
    };
    auto hide = [](TArrowWindow *A) {
        if (A)
            A->SetVisible(false);
    };
    if (colMove) {
        // The arrows stand at the target the pointer last gave.
        const int t = FMoveColInd;
        // The target must be a movable column that is also in view; otherwise the arrows are
        // hidden, not left at an old border.
        const bool visible = t >= FixedCols() && t < ColCount() - FixedRightCols() && t >= LeftCol() &&
                             t <= LeftCol() + VisibleColCount();
        if (visible) {
            const TRect r = TCustomGrid::CellRect(t, 0);
            // The arrows mark the side where the column would land: when column 5 moves, target 2
            // gives the left edge of 2 and target 8 the right edge of 8.
            const int border = t < FMovecell ? r.Left : r.Right;
            int headerBottom = 0;
            // The height of the fixed rows puts the lower arrow under the header, while -8 puts
            // the upper one above the top of the grid.
            for (int i = 0; i < FixedRows(); ++i)
                headerBottom += RowHeights(i);
            place(ArwU, border - 5, headerBottom);
            place(ArwD, border - 5, -8);
        } else {
            hide(ArwU);
            hide(ArwD);
        }
        // Stored even when the pointer is off the cells, so the value can be -1; the range test on
        // the next call then hides the arrows.
        FMoveColInd = ACol;
        FMoveRowInd = 0;
        if (OnColumnMoving)
            OnColumnMoving(this, ACol, allowed);
    } else if (!(ARow == RowCount() - 1 && FFloatingFooter->Visible() &&
                 FFloatingFooter->FooterStyle() == fsFixedLastRow)) {
        // Rows mirror the columns: a target below the moved row gives its bottom edge, any other
        // its top. This branch is skipped over a fixed last row footer, so the last target stays.
        const int t = FMoveRowInd;
        const bool visible = t >= FixedRows() && t < RowCount() - FixedFooters() && t >= TopRow() &&
                             t <= TopRow() + VisibleRowCount();
        if (visible) {
            const TRect r = TCustomGrid::CellRect(0, t);
            const int border = t > FMovecell ? r.Bottom : r.Top;
            place(ArwL, -10, border - 5);
            place(ArwR, r.Right, border - 5);
        } else {
            hide(ArwL);
            hide(ArwR);
        }
        FMoveColInd = 0;
        FMoveRowInd = ARow;
        if (OnRowMoving)
            OnRowMoving(this, ARow, allowed);
    }
    // Scrolling while the pointer is beyond the cells in the direction of the move.
    if (colMove && VisibleColCount() < ColCount() - FixedCols()) {
        // Scrolling applies when the columns do not all fit. Each pointer move shifts by one
        // column, and stops at the first movable column or at the largest left column.
        int fixedWidth = 0;
        for (int i = 0; i < FixedCols(); ++i)
            fixedWidth += ColWidths(i);
        if (X < fixedWidth && LeftCol() > FixedCols()) {
            SetLeftCol(LeftCol() - 1);
            Repaint();
        } else if (X > Width() && LeftCol() < MaxTopLeft().X) {
            SetLeftCol(LeftCol() + 1);
            Repaint();
        }
    }
    if (!colMove && VisibleRowCount() < RowCount() - FixedRows()) {
        // The same for rows, measured against the height of the fixed rows and the height of the
        // grid.
        int fixedHeight = 0;
        for (int i = 0; i < FixedRows(); ++i)
            fixedHeight += RowHeights(i);
        if (Y < fixedHeight && TopRow() > FixedRows()) {
            SetTopRow(TopRow() - 1);
            Repaint();
        } else if (Y > Height() && TopRow() < MaxTopLeft().Y) {
            SetTopRow(TopRow() + 1);
            Repaint();
        }
    }
    if (!showCells)
        MoveButton->SetVisible(true);
    MoveButton->SetEnabled(true);
    if (Parent() && Parent()->CanFocus())
        Parent()->SetFocus();
    // The handler's answer shows as the cursor. MouseMove looks for these two cursors when it
    // clears up after a refused move.
    Screen->SetCursor(allowed ? crDrag : crNoDrop);
}

// Hides the button but keeps it for the next move, while the picture is deleted. Setting MoveForm
// to null makes the next column move build a new picture and lets this be called repeatedly.
void TProStringGrid::EndEnhancedMoveImage()
{
    if (MoveButton) {
        MoveButton->SetEnabled(false);
        MoveButton->SetVisible(false);
    }
    delete MoveForm;
    MoveForm = nullptr;
}

// Works out from the pointer's place which selection a press would start. The header tests run in
// order and the last match stands: after a scroll up, msRow can replace msAll in the corner cell.
// Special is raised for header modes and otherwise left as it came.
void TProStringGrid::MoveSelectMode(int ACol, int ARow, int X, int Y, bool OnHandle, bool ScrolledUp, bool &Special)
{
    TMouseActions *ma = FMouseActions.get();
    // A row header drag that has left the grid above or below goes on as one.
    if (FMouseSelectMode == msRow && FMouseSelectStart != -1 && ARow < 0 && (Y < 0 || Y >= ClientHeight())) {
        // Returns before the reset below, so the row mode survives, and Special keeps the cursor
        // from being put back.
        Special = true;
        return;
    }
    FMouseSelectMode = msNormal;
    // The resize handle wins over any header beneath it.
    if (OnHandle) {
        FMouseSelectMode = msResize;
        return;
    }
    if (ACol < 0 || ARow < 0)
        return;
    const bool fixedCol = ACol < FixedCols(), fixedRow = ARow < FixedRows();
    // A footer fixed to the last row cannot start a row selection: with 10 rows the limit is 8,
    // otherwise 9.
    const int lastRow = FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow
                            ? RowCount() - 2
                            : RowCount() - 1;
    if (fixedCol && fixedRow && ma->AllSelect())
        FMouseSelectMode = msAll;
    // Sizing borders are left out here and in the row test, so a press there can resize instead of
    // select.
    if (fixedRow && !fixedCol && ACol < ColCount() - FixedRightCols() && ma->ColSelect() && !IsOnSizingBorder(X, Y))
        FMouseSelectMode = msColumn;
    // A row header drag that scrolled up keeps its mode over the header row.
    if (fixedCol && ARow <= lastRow && (!fixedRow || ScrolledUp) && ma->RowSelect() && !IsOnSizingBorder(X, Y) &&
        !(IsNode(ARow) && IsInNodeGlyph(ARow, X)))
        FMouseSelectMode = msRow;
    if (FMouseSelectMode != msNormal) {
        Special = true;
        Invokedchange = true;
    }
}

// Looks for a link under the pointer, either a plain cell whose whole text is a URL or an anchor
// within HTML text. Both give the hand cursor, but the hint and the anchor events need an anchor,
// which a plain URL leaves empty.
void TProStringGrid::MoveLinks(int ACol, int ARow, int X, int Y, bool &Special)
{
    QString anchor, title;
    bool url = false;
    int mouseLink = -1;
    bool html = false;
    if (ACol >= 0 && ARow >= 0) {
        const TPoint b = BaseCell(ACol, ARow);
        const int rc = RealColIndex(b.X);
        const QString text = GetCellEx(rc, b.Y);
        html = CellTextKind(text, EnableHTML()) == ctkHTML;
        if (!html) {
            url = FURLShow && IsURL(text);
        } else {
            // The text's rectangle as the press measures it.
            TRect TR = CellRect(b.X, b.Y);
            // In a scrolled cell the pointer is shifted into the text's own coordinates: with a
            // scroll position of 40, a pointer at Y 110 is tested at 150. The rectangle's bottom
            // grows by the same amount.
            int scrollPos = 0;
            if (HasScrollBar(rc, b.Y)) {
                scrollPos = GetScrollPosition(rc, b.Y);
                TR.Right -= GetSystemMetrics(SM_CXVSCROLL);
                TR.Bottom += scrollPos;
            }
            TR.Left += FXYOffset.X + 1;
            TR.Right -= FXYOffset.X;
            TR.Top += 1;
            if (HasCheckBox(rc, b.Y))
                TR.Left += FControlLook->CheckSize();
            // The font has to match the one the cell is painted with, because it decides where
            // each link lies.
            Canvas()->Font()->Assign(IsFixed(b.X, b.Y) ? FixedFont() : Font());
            QString strip, focusAnchor, ctrlID, ctrlValue, ctrlType;
            int xs = 0, ys = 0, links = 0;
            TRect hoverRect, controlRect;
            // Called here for what it reports about the pointer's position: the anchor, its title
            // and the number of the link.
            DrawHTMLText(Canvas(), text, TR, FGridImages, X, Y + scrollPos, -1, -1, 1, true, false, false, false,
                         false, false, !EnhTextSize(), false, 1.0, FURLColor, clNone, clNone, clGray, anchor, strip,
                         focusAnchor, title, xs, ys, links, mouseLink, hoverRect, controlRect, ctrlID, ctrlValue,
                         ctrlType, FImageCache.get(), PictureContainer(), 0, BiDiMode());
            if (URLUnderlineOnHover() &&
                (FHoverHTMLCol != b.X || FHoverHTMLRow != b.Y || FHoverHTMLLink != mouseLink)) {
                const int oc = FHoverHTMLCol, orow = FHoverHTMLRow;
                FHoverHTMLCol = b.X;
                FHoverHTMLRow = b.Y;
                FHoverHTMLLink = mouseLink;
                // The previous cell is repainted when it differs from the new one, so moving
                // between two links in one cell repaints it once.
                if (oc >= 0 && orow >= 0 && (oc != b.X || orow != b.Y))
                    RepaintCell(oc, orow);
                RepaintCell(b.X, b.Y);
            }
        }
    }
    // Over plain text or off the cells, the underline left in the last HTML cell is removed.
    if (!html && URLUnderlineOnHover() && FHoverHTMLLink != -1) {
        const int oc = FHoverHTMLCol, orow = FHoverHTMLRow;
        FHoverHTMLCol = FHoverHTMLRow = FHoverHTMLLink = -1;
        if (oc >= 0 && orow >= 0)
            RepaintCell(oc, orow);
    }
    if (url || !anchor.isEmpty()) {
        Special = true;
        if (Cursor() != crHandPoint) {
            Invokedchange = true;
            TBaseGrid::SetCursor(crHandPoint);
        }
    }
    if (!anchor.isEmpty()) {
        // The anchor's title serves as the hint. Without one, OnAnchorHint receives the anchor as
        // a starting text that it can replace.
        QString hint = title;
        if (hint.isEmpty() && OnAnchorHint) {
            hint = anchor;
            OnAnchorHint(this, ARow, ACol, hint);
        }
        // A hint on display is hidden when its text no longer fits the anchor under the pointer.
        if (hint != FLastAnchorHint && !FLastAnchorHint.isEmpty()) {
            FLastAnchorHint.clear();
            if (Application)
                Application->HideHint();
        }
        // Compared with the stored anchor, so moving within one link does not raise the event
        // again.
        if (anchor != FHoverAnchor) {
            if (OnAnchorEnter)
                OnAnchorEnter(this, ARow, ACol, anchor);
            FHoverAnchor = anchor;
        }
    } else if (!FHoverAnchor.isEmpty()) {
        // Copied because the field is cleared before the handler runs. The row and column passed
        // on are those now under the pointer, and can be -1.
        const QString left = FHoverAnchor;
        FHoverAnchor.clear();
        if (OnAnchorExit)
            OnAnchorExit(this, ARow, ACol, left);
    }
}

// Reports the size a column or row would have if released now, first to the sizing event and then
// in a hint by the cell. One of four cases applies, tested in this order: column, fixed column,
// row, fixed row.
void TProStringGrid::MoveSizing(int X, int Y)
{
    const TGridState st = GridState();
    const bool colSizing = st == gsColSizing, rowSizing = st == gsRowSizing;
    if (!colSizing && !rowSizing && !FSizingFixed && !FSizingFixedR)
        return;
    // 18: the size the release would give
    int size = 0, hintCol = 0, hintRow = 0;
    bool columns = true;
    auto before = [this](bool Cols, int Index) {
        int s = 0;
        for (int i = 0; i < Index; ++i)
            s += Cols ? ColWidths(i) : RowHeights(i);
        return s;
    };
    const bool clicked = Colclicked >= 0 && Rowclicked >= 0;
    if (colSizing) {
        const int left = clicked ? CellRect(Colclicked, Rowclicked).Left : 0;
        // The distance from the cell's left edge, less the offset kept at the press: X 250, left
        // 100 and offset 3 give 147. Without a clicked cell it is measured from 0.
        size = X - left - Clickposdx;
        if (OnColumnSizing)
            OnColumnSizing(this, Colclicked, size);
        hintCol = clicked ? Colclicked : ColCount() - 1;
        hintRow = clicked ? Rowclicked : 0;
    } else if (FSizingFixed) {
        // The fixed column being sized and the width its release gives.
        const int c = std::max(0, FSizingFixedCol);
        // The line's position less the widths before the column: for column 1 after a width of 20,
        // a line at 90 gives 70.
        size = FSizeFixedX - before(true, c);
        if (OnColumnSizing)
            OnColumnSizing(this, c, size);
    } else if (rowSizing) {
        columns = false;
        const int top = clicked ? CellRect(Colclicked, Rowclicked).Top : 0;
        size = Y - top - Clickposdy;
        if (OnRowSizing)
            OnRowSizing(this, Rowclicked, size);
        hintCol = clicked ? Colclicked : 0;
        hintRow = clicked ? Rowclicked : RowCount() - 1;
    } else {
        columns = false;
        const int r = std::max(0, FSizingFixedRow);
        size = FSizeFixedY - before(false, r);
        if (OnRowSizing)
            OnRowSizing(this, r, size);
    }
    // 19
    if (!(ComponentState().Contains(csDesigning) || FHintShowSizing))
        return;
    // A column width of 147 reads cw=<b>147</b>.
    const QString text = (columns ? QStringLiteral("cw=<b>") : QStringLiteral("rh=<b>")) + QString::number(size) +
                         QStringLiteral("</b>");
    // Made on first use with the grid as owner, then kept for later moves.
    if (!FScrollHintWnd)
        FScrollHintWnd = new THTMLHintWindow(this);
    FScrollHintWnd->SetColor(HintColor());
    // The rectangle is measured for a width of up to 200, then moved to the screen position of the
    // cell's top left corner.
    TRect R = FScrollHintWnd->CalcHintRect(200, text, nullptr);
    const TRect cell = CellRect(hintCol, hintRow);
    const TPoint at = ClientToScreen(TPoint(cell.Left, cell.Top));
    OffsetRect(R, at.X, at.Y);
    FScrollHintWnd->ActivateHint(R, text);
    FScrollHintShow = true;
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::CMMouseLeave(TMessage &Message)
{
    TBaseGrid::WndProc(Message);
    // Mode and border flags describe the place under the pointer, so they lapse once it has left.
    FMouseSelectMode = msNormal;
    FSizeFixed = false;
    FSizeFixedR = false;
    if (!FNoMouseLeave && (FHoverFixedX != -1 || FHoverFixedY != -1)) {
        const int c = FHoverFixedX, r = FHoverFixedY;
        FHoverFixedX = FHoverFixedY = -1;
        // The stored cell may lie outside a grid that has shrunk since, so it is checked before
        // the repaint.
        if (c >= 0 && r >= 0 && c < ColCount() && r < RowCount())
            RepaintCell(c, r);
    }
    if (FLook == glListView && FHotFixedCell.X >= 0 && FHotFixedCell.Y >= 0) {
        const TPoint old = FHotFixedCell;
        FHotFixedCell = TPoint(-1, -1);
        if (old.X < ColCount() && old.Y < RowCount())
            RepaintCell(old.X, old.Y);
    }
    if (FHoverRow && FHoverRowIdx != -1) {
        // Cleared before the repaint, so the row is painted without its hover look.
        const int old = FHoverRowIdx;
        FHoverRowIdx = -1;
        if (old < RowCount())
            RepaintRow(old);
    }
}
