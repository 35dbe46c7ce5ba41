// The left mouse button press: what a press on each part of the grid does before (or instead of)
// the framework grid's own selection, sizing and moving, and the grid's mouse-down step.
#include "grid/core/base/ProGrid.h"
#include "grid/core/cells/ProGridFixedEdit.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/OnExit.h"
#include <algorithm>
#include <cmath>

namespace {

// The left and top edges count as inside, the right and bottom ones do not, so of two rectangles
// that share an edge just one claims a point on it. With Left 10 and Right 20, X = 19 is inside
// and X = 20 is not.
bool Inside(const TRect &R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

TGridRect Normalized(int C1, int R1, int C2, int R2)
{
    // The two corners may come in either order, as when a Shift press lies above or left of the
    // old selection. Corners (5, 7) and (2, 9) give columns 2 to 5 and rows 7 to 9.
    return GridRect(std::min(C1, C2), std::min(R1, R2), std::max(C1, C2), std::max(R1, R2));
}

// Only web and mail addresses go to the desktop: an anchor in a loaded file must not start a
// program or open a local document.
bool SafeToOpen(const QString &Anchor)
{
    // Trimmed and lowered so that leading spaces or a scheme in capitals still match. The text
    // must begin with one of the three schemes: an empty anchor, a bare host name or a file path
    // is refused.
    const QString a = Anchor.trimmed().toLower();
    return a.startsWith(QLatin1String("http://")) || a.startsWith(QLatin1String("https://")) ||
           a.startsWith(QLatin1String("mailto:"));
}

} // namespace

// Called on paths that end before the framework grid's own press, so that the application still
// gets its mouse-down event there. The button is reported as the left one.
void TProStringGrid::FireMouseDown(TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, mbLeft, Shift, X, Y);
}

// The handler takes the row before the column, the reverse of RepaintCell, IsFixed and the other
// cell calls here. Both are int, so a swapped pair would still compile.
void TProStringGrid::FireClickCell(int ARow, int ACol)
{
    if (OnClickCell)
        OnClickCell(this, ARow, ACol);
}

// Calls TBaseGrid's window procedure by its qualified name, without virtual dispatch at this step.
// The message goes by reference, so a position rewritten in LParam, as step 24 does for merged
// cells, reaches the framework grid.
void TProStringGrid::BasePress(TMessage &Message) { TBaseGrid::WndProc(Message); }

// Repaints the fixed cells above the old and new column and beside the old and new row. An index
// of -1, or one past the end, is skipped. With one fixed row, a move from column 2 to 5 repaints
// (2, 0) and (5, 0).
void TProStringGrid::RepaintHeaderCells(int OldCol, int NewCol, int OldRow, int NewRow)
{
    for (int r = 0; r < FixedRows(); ++r) {
        if (OldCol >= 0 && OldCol < ColCount())
            RepaintCell(OldCol, r);
        if (NewCol >= 0 && NewCol < ColCount())
            RepaintCell(NewCol, r);
    }
    for (int c = 0; c < FixedCols(); ++c) {
        if (OldRow >= 0 && OldRow < RowCount())
            RepaintCell(c, OldRow);
        if (NewRow >= 0 && NewRow < RowCount())
            RepaintCell(c, NewRow);
    }
}

// The handle is a 6 by 6 pixel square in the outer bottom corner of the selection's last cell: at
// the right, or at the left when the grid does not run left to right.
bool TProStringGrid::PressInResizeHandle(int X, int Y)
{
    const TGridRect s = Selection();
    TRect R = CellRect(s.Right, s.Bottom);
    // Without this test the lines below would build a 6 pixel square out of a rectangle that has
    // no area, and a press there would count as a hit.
    if (R.IsEmpty())
        return false;
    // A cell ending at Right 100 and Bottom 40 has its handle at X 94 to 99 and Y 34 to 39.
    R.Top = R.Bottom - 6;
    if (BiDiMode() != bdLeftToRight)
        R.Right = R.Left + 6;
    else
        R.Left = R.Right - 6;
    return Inside(R, X, Y);
}

void TProStringGrid::PressResizeHandle(TMessage &Message, bool RunBase)
{
    FGridState = gsSelecting;
    // Copied before the base press, which can replace the selection with the pressed cell. The
    // saved block and the corners placed further down both come from this copy.
    const TGridRect s = Selection();
    FDropSelection = s;
    // The block travels in the grid's own memory: what the user has on the clipboard stays there.
    TMemoryStream ms;
    SaveRectToBinStream(TRect(s.Left, s.Top, s.Right, s.Bottom), &ms);
    FResizeBlock = ms.Bytes();
    FMouseResize = true;
    if (RunBase)
        BasePress(Message);
    // The selection stays; its bottom-right corner is the end the drag moves.
    PlaceCurrent(TGridCoord{s.Right, s.Bottom}, TGridCoord{s.Left, s.Top});
    // Set a second time, after the base press and PlaceCurrent, so that the drag starts in the
    // selecting state whatever those two left behind.
    FGridState = gsSelecting;
    // With the capture, mouse moves and the release still reach the grid when the pointer leaves
    // it during the drag.
    SetMouseCapture(true);
    Invalidate();
    MouseMove(TShiftState(), Message.XPos(), Message.YPos());
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::WMLButtonDown(TMessage &Message)
{
    // The press runs down a chain of numbered steps. A step that owns the press acts and returns;
    // what is left reaches the framework grid in step 36, and the steps after it rely on the
    // current cell and selection that press has set. The order is therefore part of the behaviour:
    // moving a step up lets it take presses from those it passes.
    int X = Message.XPos(), Y = Message.YPos();
    const Word keys = Message.Keys();
    // The message's key flags cover Shift and Ctrl but not Alt, so Alt is read from the keyboard
    // state, where a negative value means the key is down.
    const bool shiftDown = keys & MK_SHIFT, ctrlDown = keys & MK_CONTROL, altDown = GetKeyState(VK_MENU) < 0;
    TMouseActions *ma = FMouseActions.get();
    TControlLook *cl = FControlLook.get();
    const bool designing = ComponentState().Contains(csDesigning);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);

    // 1
    FDoOnClick = FMouseDownMove = FMouseKeepDown = true;
    FSpinUpClick = FSpinDnClick = false;
    // The selection as it was before the press. Shift presses in steps 27 and 30 extend from it,
    // and in step 27 the base press has already run by then.
    const TGridRect S0 = Selection();

    // 2: the selection's resize handle
    if (FSelectionResizer && FSelectionRectangle && PressInResizeHandle(X, Y)) {
        PressResizeHandle(Message, !(Options().Contains(goEditing) || ma->RangeSelectAndEdit()));
        Message.Result = 1;
        return;
    }
    // 3
    if (Options().Contains(goEditing) && ma->RangeSelectAndEdit() &&
        !(S0.Left <= ACol && ACol < S0.Right && S0.Top <= ARow && ARow < S0.Bottom)) {
        // With editing off, a drag from here can select a range. The test's right and bottom
        // bounds are exclusive, so a one-cell selection comes here wherever the press lands.
        // MouseDown turns editing on again when the press is on the current cell and that cell can
        // be edited.
        TGridOptions o = Options();
        o.Exclude(goEditing);
        SetOptions(o);
    }
    // 4
    bool allow = true;
    // The handler can refuse the press before selection, events or the framework grid see it. It
    // may be given -1 for a press outside the cells, which is not sorted out until step 12.
    if (OnCanClickCell)
        OnCanClickCell(this, ARow, ACol, allow);
    if (!allow)
        return;
    // 5
    if (FCellSelectorMode) {
        CellSelectorClick(ACol, ARow);
        return;
    }
    // 6
    if (FMouseSelectMode == msResize) {
        PressResizeHandle(Message, !Options().Contains(goEditing));
        return;
    }
    // 7: one modifier at most for the events below
    TShiftState mod;
    // Alt wins over Shift, and Shift over Ctrl, so Ctrl+Shift is reported as Shift alone. The
    // separate shiftDown and ctrlDown values stay as they were for the steps below.
    if (altDown)
        mod.Include(ssAlt);
    else if (shiftDown)
        mod.Include(ssShift);
    else if (ctrlDown)
        mod.Include(ssCtrl);
    // 8
    if (ma->DisjunctCellSelect() && !ctrlDown && ACol >= 0 && ARow >= 0 && !IsFixed(ACol, ARow)) {
        // A press on a fixed cell, outside the cells or with Ctrl held keeps the collected cells.
        FSelectedCells->Clear();
        Invalidate();
    }
    // 9
    SetSearchInc(QString());
    FMoveColInd = FMoveRowInd = -1;
    FSelectionClick = false;
    FPushedCellButton = TPoint(-1, -1);
    const int L = LeftCol(), T = TopRow();
    FOldTopRow = T;
    FOldKeepLeftCol = L;
    // 10: the cell a sizing press stands for lies a few pixels up and left
    const TGridCoord cc = ARow == 0 ? MouseCoord(X - 5, Y) : ACol == 0 ? MouseCoord(X, Y - 4) : MouseCoord(X - 5, Y - 4);
    // A press at X = 102, just right of a column border at 100, is looked up at 97 and so stands
    // for the column that ends at that border.
    Colclicked = cc.X;
    Rowclicked = cc.Y;
    if (Colclicked >= 0 && Rowclicked >= 0) {
        Colclickedsize = ColWidths(Colclicked);
        Rowclickedsize = RowHeights(Rowclicked);
    }
    if (FLook == glListView && FHotFixedCell.X != -1 &&
        (FHotFixedCell.X < FixedCols() || FHotFixedCell.Y < FixedRows()))
        RepaintCell(FHotFixedCell.X, FHotFixedCell.Y);
    Clickposx = X;
    Clickposy = Y;
    // 11
    const bool fixedPos = ACol >= 0 && ARow >= 0 && (ACol < FixedCols() || ARow < FixedRows());
    // 12
    if (ACol < 0 || ARow < 0) {
        // The editor is closed even when FFixedRowAlways keeps the press from the framework grid.
        HideInplaceEdit();
        if (!FFixedRowAlways)
            BasePress(Message);
        return;
    }
    // 13
    const int pressedCol = ACol;
    {
        // From here on ACol and ARow name the base cell of a merged block, not the cell under the
        // mouse. pressedCol keeps the original column for step 24, and fixedPos was decided from
        // the original cell.
        const TPoint b = BaseCell(ACol, ARow);
        ACol = b.X;
        ARow = b.Y;
    }
    const TRect R = CellRect(ACol, ARow);
    // Questions about a cell's content or controls, such as HasButton and HasCheckBox, take
    // RealCol, while calls about its place on the screen, such as CellRect and RepaintCell, take
    // ACol. Mixing them up hits the wrong column wherever the two differ.
    const int RealCol = RealColIndex(ACol);
    if (ma->CaretPositioning())
        LButFlg = true;
    // 14: sizing a fixed column or row by its border
    if (FSizeFixed || FSizeFixedR) {
        // Adds up the sizes, plus 1 pixel of grid line each, and returns the first index whose
        // border is less than 3 pixels from Pos, or -1. Widths 20 and 30 put the borders at 21 and
        // 52, so Pos 50 gives 1 and Pos 49 gives -1.
        auto nearBorder = [&](int Count, bool Cols, int Pos) {
            int edge = 0;
            for (int i = 0; i < Count; ++i) {
                edge += (Cols ? ColWidths(i) : RowHeights(i)) + 1;
                if (std::abs(edge - Pos) < 3)
                    return i;
            }
            return -1;
        };
        if (FSizeFixed) {
            FSizingFixed = true;
            FSizeFixedX = X;
            DrawColSizingLine(X);
            if (!designing)
                FSizingFixedCol = nearBorder(FixedCols(), true, X);
        } else {
            FSizingFixedR = true;
            FSizeFixedY = Y;
            DrawRowSizingLine(Y);
            if (!designing)
                FSizingFixedRow = nearBorder(FixedRows(), false, Y);
        }
        return;
    }
    // 15
    const bool cellFixed = IsFixed(ACol, ARow);
    if (fixedPos || cellFixed)
        HideInplaceEdit();
    // A cell that IsFixed reports although the press was outside the top and left fixed area. Step
    // 16 lets it be pushed like a header, and step 35 ends its press before the framework grid
    // could select it.
    const bool innerFixed = cellFixed && !fixedPos;
    const bool isNodeRow = IsNode(ARow);
    // 16: fixed cells shown as buttons
    if ((fixedPos || innerFixed) && FixedAsButtons() && Options().Contains(goFixedVertLine) &&
        Options().Contains(goFixedHorzLine) && Ctl3D() && !(isNodeRow && IsInNodeGlyph(ARow, X))) {
        FPushedFixedCell = R;
        FPushedCellButton = TPoint(ACol, ARow);
        FFixedCellPushed = true;
        RepaintCell(ACol, ARow);
    }
    // 17: halves of an always-visible spin button
    if (!designing && cl->SpinButtonsAlwaysVisible() && HasSpinEdit(RealCol, ARow) && X >= R.Right - 18) {
        // The strip is the cell's last 18 pixels. In a cell from Top 40 to Bottom 60 the middle is
        // 50: Y = 50 still counts as up, Y = 51 as down. Just the flag is set here, and the press
        // goes on.
        if (Y > R.Top + (R.Bottom - R.Top) / 2)
            FSpinDnClick = true;
        else
            FSpinUpClick = true;
    }
    // 18: node glyph
    if (ARow >= FixedRows() && ACol == 0 && isNodeRow && IsInNodeGlyph(ARow, X)) {
        // Read before the all-nodes action, which would otherwise turn the press back.
        const bool contracted = GetNodeState(ARow);
        if (ma->NodeAllExpandContract()) {
            if (contracted)
                ExpandAll();
            else
                ContractAll();
        }
        FireMouseDown(mod, X, Y);
        FireClickCell(ARow, ACol);
        bool ok = true;
        // Taken after the all-nodes action and before the pressed node changes, so that the
        // question, the node call and the event that follows name the same real row.
        const int realRow = RealRowIndex(ARow);
        if (contracted) {
            if (OnBeforeExpandNode)
                OnBeforeExpandNode(this, ARow, realRow, ok);
            if (ok) {
                ExpandNode(realRow);
                if (OnExpandNode)
                    OnExpandNode(this, ARow, realRow);
            }
        } else {
            if (OnBeforeContractNode)
                OnBeforeContractNode(this, ARow, realRow, ok);
            if (ok) {
                ContractNode(realRow);
                if (OnContractNode)
                    OnContractNode(this, ARow, realRow);
            }
        }
        // The press ends here without the framework grid's own, so the current row has to be moved
        // by hand. The count is checked because the node change may have left fewer rows than
        // there were at the press.
        if (ma->MoveRowOnNodeClick() && ARow < RowCount())
            SetRow(ARow);
        return;
    }
    // 19: radio group
    if (IsRadio(RealCol, ARow) && (IsEditable(ACol, ARow) || cl->RadioAlwaysActive())) {
        // The editor is closed first. RadioClickAt wants the position relative to the cell: X =
        // 130 in a cell that starts at 100 is passed as 30.
        HideInplaceEdit();
        RadioClickAt(RealCol, ARow, X - R.Left, Y - R.Top);
        if (CanFocus())
            SetFocus();
        return;
    }
    // 20: the node column of a grid with nodes
    if (ACol == 0 && ARow >= FixedRows() && HasNodes() && !ma->RowSelect() && !Options().Contains(goRowSizing)) {
        // The press ends with the two events. Neither the selection steps below nor the framework
        // grid see it, so a press in the node column does not select the cell.
        FireMouseDown(mod, X, Y);
        FireClickCell(ARow, ACol);
        return;
    }
    // 21: a press that may start dragging the selection out
    const bool inFixedRow = ARow < FixedRows(), inFixedCol = ACol < FixedCols();
    // True within 4 pixels of the left or right border, where a header press may be meant for
    // column sizing. In a cell from 100 to 180 that is X 100 to 103 and 177 to 179.
    const bool nearSide = X - R.Left < 4 || R.Right - X < 4;
    // A drag can start just where nothing else needs the press: cells with a button or check box
    // go on to steps 23 and 32, a header that selects its column goes on to step 30, and a sizing
    // border goes on to the framework grid.
    if ((IsSelected(ACol, ARow) || (inFixedRow && !EnhRowColMove())) && !Options().Contains(goEditing) &&
        !HasButton(RealCol, ARow) && !HasCheckBox(RealCol, ARow) && FDragDropSettings->OleDropSource() &&
        !(inFixedRow && (ma->ColSelect() || ma->AllSelect())) && !inFixedCol &&
        !(Options().Contains(goColSizing) && nearSide)) {
        if (CanFocus())
            SetFocus();
        FireMouseDown(mod, X, Y);
        // The return below comes before the framework grid's press, which would reduce the
        // selection to one cell and leave nothing to drag. This flag records that the press was
        // held back.
        FSelectionClick = true;
        FireClickCell(ARow, ACol);
        return;
    }
    // 22: rating in half steps of 9 pixels
    if (HasRating(RealCol, ARow) && IsEditable(ACol, ARow)) {
        HideInplaceEdit();
        // An offset of 31 pixels gives 31 / 9 = 3.4, cut to 3 and halved to 1.5. The first 9
        // pixels give 0, so a rating can be cleared. RatingChange then decides whether the value
        // is stored.
        double rate = std::trunc(double(X - R.Left) / 9.0) / 2.0;
        if (RatingChange(RealCol, ARow, rate))
            SetFloats(RealCol, ARow, rate);
        return;
    }
    // 23: cell and expand buttons
    for (int kind = 0; kind < 2; ++kind) {
        // The first pass handles the cell button, the second the expand button. A press in such a
        // cell but beside its button still closes the editor and selects the cell, then carries on
        // with the steps below.
        if (kind == 0 ? !HasButton(RealCol, ARow) : !HasExpand(RealCol, ARow))
            continue;
        HideInplaceEdit();
        if (!IsFixed(ACol, ARow)) {
            FForceSel = true;
            SelectCell(ACol, ARow);
            FForceSel = false;
        }
        const TRect br = kind == 0 ? GetCellButtonRect(ACol, ARow) : GetExpandButtonRect(ACol, ARow);
        if (Inside(br, X, Y)) {
            PushButton(ACol, ARow, true);
            FPushedCellButton = TPoint(ACol, ARow);
            SetMouseCapture(true);
            FireClickCell(ARow, ACol);
            return;
        }
    }
    // 24: a merged cell takes the press at its base cell
    if (IsMergedCell(ACol, ARow) && !IsFixed(ACol, ARow) && !OnMouseDown) {
        // The press is moved into the base cell, so that the framework grid picks that one. Right
        // to left the base column lies further right, so the widths in between are added: base
        // column 2, pressed column 4 and widths of 50 move X by 100. Otherwise X goes 2 pixels
        // inside the cell.
        if (BiDiMode() == bdRightToLeft) {
            for (int c = ACol; c < pressedCol; ++c)
                X += ColWidths(c);
        } else {
            X = R.Left + 2;
        }
        Y = R.Top + 2;
        // X and Y stay changed for the steps below. Left to right, X is now 2 pixels from the
        // cell's edge, so step 40 ends the press, and a merged cell's editor has to be opened
        // before that, in step 39.
        Message.LParam = MakeLParam(X, Y);
    }
    // 25
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount()) {
        BasePress(Message);
        return;
    }
    // 26
    {
        TRect E;
        if (Colclicked >= 0 && Rowclicked >= 0)
            E = CellRect(Colclicked, Rowclicked);
        // The distance from the press to the borders of the cell found in step 10, positive beyond
        // them. A press at 102 with the border at 100 gives 2.
        Clickposdx = Clickposx - E.Right;
        Clickposdy = Clickposy - E.Bottom;
    }
    // Ten rows with one fixed row and one footer leave rows 1 to 8 as normal; columns are cut the
    // same way by the fixed columns on both sides.
    const bool normalRow = ARow >= FixedRows() && ARow < RowCount() - FixedFooters();
    const bool normalCol = ACol >= FixedCols() && ACol < ColCount() - FixedRightCols();
    // 27: disjunct rows
    if (ma->DisjunctRowSelect() && normalRow && !(ACol == 0 && ma->HotmailRowSelect())) {
        if (shiftDown) {
            BasePress(Message);
            // Set after the base press, which would otherwise overwrite it. With the old selection
            // starting at column 1, row 3, a Shift press on column 4, row 8 selects columns 1 to 4
            // and rows 3 to 8.
            SetSelection(Normalized(ACol, ARow, S0.Left, S0.Top));
            return;
        }
        if (ctrlDown || ma->DisjunctRowSelectNoCtrl()) {
            // The row is not marked here; the step just notes whether it was marked already. The
            // mark is looked up by real row when RowSelectPersistent is on and by displayed row
            // otherwise, the same rule PressCheckBox follows.
            if (RowSelect(ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow))
                FDeselectState = true;
        } else {
            FMouseDown = true;
            if (!altDown)
                ClearRowSelect();
        }
    }
    // 28: disjunct columns
    if (ma->DisjunctColSelect() && normalCol) {
        if (ctrlDown) {
            // Columns follow the row logic of step 27 without its Shift and Alt cases: any press
            // without Ctrl clears the marked columns.
            if (ColSelect(ACol))
                FDeselectState = true;
        } else {
            FMouseDown = true;
            ClearColSelect();
        }
    }
    // 29: links and form controls
    if (PressHTML(ACol, ARow, RealCol, R, X, Y))
        return;
    // 30: header selections
    FMovecell = -1;
    // mod holds one modifier with Alt first, so Shift is added back. Without it, Alt+Shift on a
    // header would start a new selection instead of extending the old one.
    PressHeaderSelection(ACol, ARow, mod + (shiftDown ? TShiftState{ssShift} : TShiftState()), S0);
    // 31
    if (inFixedRow && normalCol) {
        // FMovecell holds a column here and a row in the branch below. FMoveColInd and FMoveRowInd
        // tell which one it is, as the other keeps the -1 from step 9.
        FMovecell = ACol;
        FMoveColInd = ACol;
    } else if (inFixedCol && normalRow) {
        FMovecell = ARow;
        FMoveRowInd = ARow;
    }
    MoveOfsX = X - R.Left;
    MoveOfsY = Y - R.Top;
    // 32: check boxes and radio buttons
    bool canEdit = Options().Contains(goEditing) || ma->RangeSelectAndEdit();
    GetCellCanEdit(RealCol, ARow, canEdit);
    // The press must hit the box itself; beside it, the cell takes a normal press.
    // CheckAlwaysActive, or column 0 with HotmailRowSelect, lets the box answer even where the
    // cell cannot be edited.
    if ((HasCheckBox(RealCol, ARow) || HasRadioButton(RealCol, ARow)) && IsInCheckBox(RealCol, ARow, X, Y) &&
        Inside(ClientRect(), X, Y) &&
        (canEdit || cl->CheckAlwaysActive() || (ACol == 0 && ma->HotmailRowSelect()))) {
        PressCheckBox(ACol, ARow, RealCol, X, Y, canEdit);
        return;
    }
    // 33
    const bool normal = normalRow && normalCol;
    const bool hasDrop = normal && cl->DropDownAlwaysVisible() && HasComboBox(RealCol, ARow);
    const bool dblOnlyDrop = ma->EditOnDblClickOnly() && hasDrop;
    const bool directEdit = ma->DirectEdit() || (cl->DropDownAlwaysVisible() && hasDrop);
    // Just the old editor is closed here. The new one opens in step 41, after the framework grid
    // has moved the current cell.
    if (normal && (canEdit || dblOnlyDrop) && directEdit) {
        if (dblOnlyDrop)
            FEditActive = false;
        HideInplaceEdit();
        if (CanFocus())
            SetFocus();
    }
    // 34
    const TGridRect sel = Selection();
    // Read before the framework grid's press, so it means that the pressed cell was already the
    // whole selection. Afterwards this would hold for almost any plain press, and step 39 could no
    // longer tell a second press from a first.
    const bool inCell = Inside(R, X, Y) && sel == GridRect(ACol, ARow, ACol, ARow);
    bool editRemoved = false;
    if (!inCell && ma->RangeSelectAndEdit() && !IsFixed(ACol, ARow) && !canEdit) {
        TGridOptions o = Options();
        o.Exclude(goEditing);
        SetOptions(o);
        editRemoved = true;
    }
    // 35
    if (innerFixed) {
        if (!(ARow == RowCount() - 1 && FFloatingFooter->Visible() &&
              FFloatingFooter->FooterStyle() == fsFixedLastRow))
            FireClickCell(ARow, ACol);
        return;
    }
    // 36: the framework grid's own press
    const bool edge = ARow == TopRow() + VisibleRowCount() || ACol == LeftCol() + VisibleColCount() ||
                      (ACol == LeftCol() && LeftCol() > FixedCols());
    // Selecting a whole row can scroll the grid sideways. The left column from step 9 is put back
    // between BeginUpdate and EndUpdate, so that the jump is not painted.
    const bool keepHoriz = Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll();
    if (keepHoriz)
        BeginUpdate();
    if (!FSelHidden) {
        const bool alwaysEdit = FNavigation->AlwaysEdit();
        // AlwaysEdit is off just for the base press. The guard puts the old value back when this
        // block is left, also by an exception, so the steps below see the real setting.
        FNavigation->SetAlwaysEdit(false);
        TOnExit restore{[&] { FNavigation->SetAlwaysEdit(alwaysEdit); }};
        BasePress(Message);
    }
    // A press on a partly visible row or column could start a range drag that scrolls the grid.
    // With TopRow 5 and 10 visible rows, row 15 is such an edge. Leaving the selecting state stops
    // the drag.
    if (FGridState == gsSelecting && edge && ma->NoAutoRangeScroll())
        FGridState = gsNormal;
    if (keepHoriz) {
        SetLeftCol(L);
        EndUpdate();
    }
    // Pressing a partly visible row scrolls it into view. The old top row is restored, and a
    // button-up message ends the press at once, since the cells would otherwise move under a mouse
    // button still held down.
    if (TopRow() != T && ma->NoScrollOnPartialRow()) {
        SetTopRow(T);
        Perform(WM_LBUTTONUP, 0, MakeLParam(X, Y));
    }
    // 37
    if (!(inFixedRow && Options().Contains(goColSizing) && nearSide))
        FireClickCell(ARow, ACol);
    // 38
    if (OnCellValidate) {
        FEntered = false;
        if (!EditPending())
            SaveOldCell(Col(), Row());
    }
    // 39
    if (IsMergedCell(ACol, ARow) && !IsFixed(ACol, ARow) && canEdit && (inCell || ma->DirectEdit()))
        ShowInplaceEdit();
    // 40
    if (X - R.Left < 4 || R.Right - X < 4)
        return;
    // 41: direct edit
    if (normal && !HasCellControl(RealCol, ARow) && (canEdit || dblOnlyDrop) && directEdit) {
        if (dblOnlyDrop) {
            TGridOptions o = Options();
            o.Include(goEditing);
            SetOptions(o);
            if (CanFocus())
                SetFocus();
        }
        bool ok = true;
        // The base press may have moved the current cell already, so the events below are raised
        // for what still differs. The three handlers share ok, so a later one gets the earlier
        // answer and can change it.
        const bool rowChanges = Row() != ARow, colChanges = Col() != ACol;
        if (rowChanges && OnRowChanging)
            OnRowChanging(this, Row(), ARow, ok);
        if (colChanges && OnColChanging)
            OnColChanging(this, Col(), ACol, ok);
        if ((rowChanges || colChanges) && OnCellChanging)
            OnCellChanging(this, Row(), Col(), ARow, ACol, ok);
        if (ok) {
            const TPoint b = BaseCell(ACol, ARow);
            SetSelection(GridRect(b.X, b.Y, b.X, b.Y));
            SaveOldCell(b.X, b.Y);
            ShowEditor();
        }
    }
    // 42
    if (editRemoved)
        FGridState = gsSelecting;
}

// ---------------------------------------------------------------------------------------------

bool TProStringGrid::PressHTML(int ACol, int ARow, int RealCol, const TRect &R, int X, int Y)
{
    // Returns true when a link or form control has used up the press, and WMLButtonDown then stops
    // before the framework grid's own. Plain text is looked at just when FURLShow is on, and
    // counts as a link if IsURL accepts the whole text.
    const QString text = GetCellEx(RealCol, ARow);
    const bool html = CellTextKind(text, EnableHTML()) == ctkHTML;
    if (!FURLShow && !html)
        return false;
    QString anchor, ctrlID, ctrlValue, ctrlType;
    TRect controlRect;
    if (!html) {
        if (IsURL(text))
            anchor = text;
    } else {
        TRect TR = R;
        int scrollPos = 0;
        if (HasScrollBar(RealCol, ARow)) {
            // Moves the hit test into unscrolled text. With the cell scrolled by 40, the area
            // grows by 40 at the bottom and the mouse is looked up at Y + 40.
            scrollPos = GetScrollPosition(RealCol, ARow);
            TR.Right -= GetSystemMetrics(SM_CXVSCROLL);
            TR.Bottom += scrollPos;
        }
        TR.Left += FXYOffset.X + 1;
        TR.Right -= FXYOffset.X;
        TR.Top += 1;
        if (HasCheckBox(RealCol, ARow))
            TR.Left += FControlLook->CheckSize();
        // The text layout depends on the font, so the canvas must have the grid's font before the
        // call that looks for the link or control under the mouse.
        Canvas()->Font()->Assign(Font());
        QString strip, focusAnchor, title;
        int xs = 0, ys = 0, links = 0, mouseLink = -1;
        TRect hoverRect;
        DrawHTMLText(Canvas(), text, TR, FGridImages, X, Y + scrollPos, -1, -1, 1, true, false, false, false, false,
                     false, !EnhTextSize(), false, 1.0, FURLColor, clNone, clNone, clGray, anchor, strip,
                     focusAnchor, title, xs, ys, links, mouseLink, hoverRect, controlRect, ctrlID, ctrlValue,
                     ctrlType, FImageCache.get(), PictureContainer(), 0, BiDiMode());
    }

    if (!anchor.isEmpty()) {
        bool handled = true;
        bool canEdit = (Options().Contains(goEditing) || FEditDisable) ? !GetReadOnly(RealCol, ARow) : false;
        if (!ctrlID.isEmpty())
            CanEditCell(RealCol, ARow, canEdit);
        // A control in a cell that cannot be edited is treated as a plain link and goes on to
        // OnAnchorClick.
        if (!ctrlID.isEmpty() && canEdit) {
            // A control still being edited is written back before this one acts.
            ControlEditDone();
            // Read again because writing back the earlier edit can change the cell; working on the
            // text read at the top would undo it.
            QString t = GetCellEx(RealCol, ARow);
            const QString type = ctrlType.toUpper();
            if (type == QLatin1String("BUTTON")) {
                FCtrlXY = TPoint(RealCol, ARow);
                FCtrlDown = true;
                RepaintCell(ACol, ARow);
            } else if (type == QLatin1String("CHECK")) {
                // Any value other than TRUE, an empty one included, turns into TRUE.
                ctrlValue = ctrlValue.toUpper() == QLatin1String("TRUE") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
                SetHTMLControlValue(t, ctrlID, ctrlValue);
                SetCellEx(RealCol, ARow, t);
            } else if (type == QLatin1String("RADIO")) {
                // The group is cleared before the pressed button is set, so that no second one
                // stays on.
                t = ClearHTMLRadioGroup(t);
                ctrlValue = QStringLiteral("TRUE");
                SetHTMLControlValue(t, ctrlID, ctrlValue);
                SetCellEx(RealCol, ARow, t);
            }
            if (OnControlClick)
                OnControlClick(this, ARow, ACol, ctrlID, ctrlType, ctrlValue);
            ShowCellControlEditor(t, ctrlType, ARow, RealCol, ACol, controlRect, ctrlValue, ctrlID);
            handled = false;
        } else if (OnAnchorClick) {
            OnAnchorClick(this, ARow, ACol, anchor, handled);
        }
        if (handled) {
            if (anchor.contains(QLatin1String("CELL://"), Qt::CaseInsensitive)) {
                TPoint p;
                if (ParseRCReference(anchor.mid(7), p) && p.X >= 0 && p.X < ColCount() && p.Y >= 0 &&
                    p.Y < RowCount()) {
                    SetRow(p.Y);
                    SetCol(p.X);
                    ScrollInView(p.X, p.Y);
                }
            } else {
                OpenAnchor(anchor);
            }
        }
        return true;
    }
    if (html && text.contains(QLatin1String("<CONTROL"), Qt::CaseInsensitive)) {
        // The cell holds form controls but the press was beside them. It is selected here by hand,
        // as the return value keeps the framework grid's press from running.
        FireClickCell(ARow, ACol);
        HideInplaceEdit();
        SetSelection(GridRect(ACol, ARow, ACol, ARow));
        return true;
    }
    return false;
}

void TProStringGrid::OpenAnchor(const QString &Anchor)
{
    // An anchor that is refused is dropped without a message or an error.
    if (SafeToOpen(Anchor))
        UiShellOpen(Anchor.trimmed());
}

void TProStringGrid::PressHeaderSelection(int ACol, int ARow, TShiftState Shift, const TGridRect &S0)
{
    // Picks one of three cases by where the press was: the corner selects all normal cells, a row
    // header its row, a column header its column. Each needs its own option in TMouseActions and
    // the matching FMouseSelectMode; otherwise the selection is left alone.
    TMouseActions *ma = FMouseActions.get();
    if (!Options().Contains(goRangeSelect))
        return;
    const int oldCol = Col(), oldRow = Row();
    const bool fixedCol = ACol < FixedCols(), fixedRow = ARow < FixedRows();
    bool done = false;
    if (fixedCol && fixedRow && ma->AllSelect() && FMouseSelectMode == msAll) {
        if (CanFocus())
            SetFocus();
        ExportNotification(esExportStart, -1);
        ExportNotification(esExportNewRow, RowCount() - 1);
        ExportNotification(esExportFail, -1);
        HideSelection();
        TGridRect r = GridRect(FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1);
        BeforeCornerSelectAll(r);
        SetSelection(r);
        done = true;
    } else if (fixedCol && !fixedRow && ma->RowSelect() && FMouseSelectMode == msRow) {
        if (EditMode() && CanFocus())
            SetFocus();
        HideSelection();
        if (ma->DisjunctCellSelect())
            FSelectedCells->Clear();
        // Shift extends from the top row of the selection before the press: with that at row 3, a
        // press on row 8 selects rows 3 to 8 across the normal columns.
        if (Shift.Contains(ssShift))
            SetSelection(Normalized(FixedCols(), ARow, ColCount() - 1, S0.Top));
        else
            SetSelection(GridRect(FixedCols(), ARow, ColCount() - 1, ARow));
        FMouseSelectStart = ARow;
        if (FRowIndicator && !FRowIndicator->Empty())
            RepaintCol(0);
        done = true;
    } else if (fixedRow && !fixedCol && ma->ColSelect() && FMouseSelectMode == msColumn) {
        if (CanFocus())
            SetFocus();
        HideSelection();
        const int bottom = RowCount() - 1;
        if (Shift.Contains(ssShift)) {
            // With columns 3 to 5 selected, a press on 2 gives 2 to 5 and a press on 8 gives 3 to
            // 8. A press inside moves the left end: 4 gives 4 to 5.
            if (ACol < S0.Right)
                SetSelection(GridRect(ACol, FixedRows(), S0.Right, bottom));
            else
                SetSelection(GridRect(S0.Left, FixedRows(), ACol, bottom));
        } else {
            SetSelection(GridRect(ACol, FixedRows(), ACol, bottom));
        }
        FMouseSelectStart = ACol;
        done = true;
    }
    if (!done)
        return;
    // Must be false again by step 36 of WMLButtonDown, which leaves out the framework grid's press
    // while it is set.
    FSelHidden = false;
    DoExit();
    if (FActiveCellShow)
        RepaintHeaderCells(oldCol, Col(), oldRow, Row());
}

bool TProStringGrid::PressCheckBox(int ACol, int ARow, int RealCol, int X, int Y, bool CanEdit)
{
    TMouseActions *ma = FMouseActions.get();
    HideInplaceEdit();
    if (CanFocus())
        SetFocus();
    if (HasRadioButton(RealCol, ARow)) {
        DoClickRadioButton(RealCol, ARow, true);
        if (OnRadioButtonClick)
            OnRadioButtonClick(this, RealCol, ARow);
    } else {
        DoToggleCheckBox(RealCol, ARow, true);
    }
    if (FShowModified->Enabled()) {
        SetRowModified(ARow, true);
        RepaintCell(0, ARow);
    }
    if (ACol == 0 && ma->HotmailRowSelect() && ARow >= FixedRows()) {
        SetSelection(GridRect(FixedCols(), ARow, ColCount() - 1, ARow));
        const int flag = ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
        // In column 0 with HotmailRowSelect the box also flips the row's mark. When that takes the
        // mark off the current row, the selection is hidden, so the row does not go on looking
        // selected.
        const bool now = !RowSelect(flag);
        SetRowSelect(flag, now);
        if (!now && ARow == Row())
            HideSelection();
    }
    bool state = false;
    // Read back after the toggle, so that the click event and the check-all loop below work with
    // the new state.
    GetCheckBoxState(RealCol, ARow, state);
    if (!FNavigation->AlwaysEdit() && ACol >= FixedCols() && ARow >= FixedRows())
        FocusCell(ACol, ARow, true);
    CheckBoxClick(ACol, ARow, state);
    if (HideFocusRect())
        RepaintCell(ACol, ARow);
    if (ARow < FixedRows() && ma->CheckAllCheck()) {
        // A box in a header row passes its state to the rows below: as row marks with
        // HotmailRowSelect, as check boxes in the same column otherwise.
        for (int r = FixedRows(); r < RowCount(); ++r) {
            if (ma->HotmailRowSelect())
                SetRowSelect(r, state);
            else
                SetCheckBoxState(RealCol, r, state);
        }
        Invalidate();
    }
    TShiftState held;
    // The key states are read from the keyboard because no message is passed in. FireMouseDown and
    // Click then give the application the events that the framework grid would have raised, since
    // its own press does not run for a check box.
    if (GetKeyState(VK_SHIFT) < 0)
        held.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        held.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        held.Include(ssAlt);
    held.Include(ssLeft);
    FireMouseDown(held, X, Y);
    Click();
    return true;
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Other buttons come through here too, so the left-button cases test Button themselves.
    TMouseActions *ma = FMouseActions.get();
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    auto baseDown = [&] {
        // What the press does to the editor's text is not typing: it is not pushed into the cell.
        FEditStart = true;
        TOnExit done{[&] { FEditStart = false; }};
        TBaseGrid::MouseDown(Button, Shift, X, Y);
    };

    // 2
    if (ma->RangeSelectAndEdit() && Button == mbLeft && !ma->EditOnDblClickOnly()) {
        // Compared before baseDown runs, as that can make the pressed cell current and every press
        // would then look like a second one.
        const bool current = ACol == Col() && ARow == Row();
        if (current && !Options().Contains(goEditing) && IsEditable(ACol, ARow)) {
            TGridOptions o = Options();
            o.Include(goEditing);
            SetOptions(o);
            baseDown();
            ShowInplaceEdit();
            return;
        }
        // A Shift press on another cell extends the selection, which needs editing off before the
        // framework grid handles it.
        if (!current && Shift.Contains(ssShift) && Options().Contains(goEditing)) {
            TGridOptions o = Options();
            o.Exclude(goEditing);
            SetOptions(o);
            baseDown();
            return;
        }
    }
    const bool valid = ACol >= 0 && ARow >= 0;
    // 3: the drop-down button of a hovered header cell
    if (valid && Button == mbLeft && IsHoverFixedCell(ACol, ARow) && FControlLook->FixedDropDownButton()) {
        const TRect R = CellRect(ACol, ARow);
        // The button is the last 16 pixels of the header, less 2 at the border when columns can be
        // sized. With Right at 200 it answers at X 185 to 197 while sizing is on, and 185 to 199
        // otherwise.
        const int right = Options().Contains(goColSizing) ? R.Right - 2 : R.Right;
        if (X > R.Right - 16 && X < right) {
            FDropDownDown = true;
            if (FFixedDropDownMenu || OnFixedDropDownClick) {
                // On while the handler and the menu run; afterwards it stays on just if the
                // handler has set keep.
                FNoMouseLeave = true;
                TPopupMenu *menu = FFixedDropDownMenu;
                if (menu)
                    menu->SetTag(ACol);
                bool keep = false;
                if (OnFixedDropDownClick)
                    OnFixedDropDownClick(this, ACol, ARow, menu, keep);
                if (menu) {
                    FMouseDownMove = false;
                    FHoverFixedX = ACol;
                    FHoverFixedY = ARow;
                    RepaintCell(ACol, ARow);
                    const TPoint p = ClientToScreen(TPoint(R.Right - 16, R.Bottom));
                    menu->Popup(p.X, p.Y);
                    FHoverFixedX = FHoverFixedY = -1;
                    RepaintCell(ACol, ARow);
                }
                FNoMouseLeave = keep;
            }
            // The press ends without baseDown, even if there is neither a menu nor a handler, so
            // the button does not act as a press on the header.
            return;
        }
    }
    // 4: the pressed look of a hovered header
    if (valid && ARow == FixedRows() - 1 && IsHoverFixedCell(ACol, ARow) &&
        FControlLook->FixedGradientDownFrom() != clNone)
        RepaintCell(ACol, ARow);
    // 5
    baseDown();
    if (Shift.Contains(ssShift) && FSelectionRectangle)
        Invalidate();
    // 6: editors of fixed cells
    if (valid && (ARow < FixedRows() || ACol < FixedCols())) {
        // The corner cell belongs to both areas and follows the setting for rows.
        const bool inRow = ARow < FixedRows();
        const TGridFixedCellEdit how = inRow ? ma->FixedRowsEdit() : ma->FixedColsEdit();
        if (Button == mbLeft && how == fceLeftClick) {
            TRect inner = CellRect(ACol, ARow);
            // Leaves 4 pixels along the borders for sizing: a header from 100 to 180 opens its
            // editor at X 104 to 175. When sizing is off the whole cell opens it.
            InflateRect(inner, -4, -4);
            const bool sizing = Options().Contains(inRow ? goColSizing : goRowSizing);
            if (!sizing || Inside(inner, X, Y))
                StartFixedCellEdit(ACol, ARow);
        } else if (Button == mbRight && how == fceRightClick) {
            StartFixedCellEdit(ACol, ARow);
        }
        return;
    }
    // 7
    if (TStringGrid *sync = FSyncGrid->Grid()) {
        // Runs after baseDown, so the linked grid gets the column and row this press has just set.
        // Fixed cells returned above and do not move it.
        if (FSyncGrid->SelectionColumn())
            sync->SetCol(Col());
        if (FSyncGrid->SelectionRow())
            sync->SetRow(Row());
    }
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::RadioClickAt(int ACol, int ARow, int X, int Y)
{
    // Takes a real column, with X and Y relative to the cell. The measuring canvas gets the cell's
    // own font first, because the options are found by their text sizes.
    TCanvas *C = MeasureCanvas();
    C->Font()->Assign(Font());
    const TPoint B = BaseCell(ACol, ARow);
    const int dc = DisplColIndex(B.X);
    GetCellColor(dc, B.Y, TGridDrawState(), C->Brush(), C->Font());
    TCellGraphic *g = GetCellGraphic(B.X, B.Y);
    if (!g || g->CellType() != ctRadio)
        return;
    // A fixed cell cannot be the current one, so the choice changes there without moving it.
    if (!IsFixed(dc, B.Y)) {
        SetCol(dc);
        SetRow(B.Y);
    }
    // GetRadioStrings comes first and the graphic's own list is the fallback. With no options at
    // all the press ends here, though the current cell has already moved.
    TStrings *options = GetRadioStrings(B.X, B.Y);
    if (!options)
        options = g->CellStrings();
    if (!options || options->Count() == 0)
        return;
    const int gap = FControlLook->ControlStyle() >= csWinXP ? 16 : FControlLook->RadioSize();
    int chosen = -1;
    if (g->CellBoolean()) {
        int x = 0;
        for (int i = 0; i < options->Count(); ++i) {
            // Side by side, each option is as wide as its text plus the gap. Text widths of 30 and
            // 40 with a gap of 16 give 0 to 45 and 46 to 101, so X = 60 picks option 1.
            const int w = C->TextWidth(options->Strings(i)) + gap;
            if (X >= x && X < x + w) {
                chosen = i;
                break;
            }
            x += w;
        }
    } else {
        const int h = std::max(gap, C->TextHeight(QStringLiteral("gh")));
        // One below the other, with a line height of 16, Y = 35 picks option 2. Y is tested first
        // because -5 / 16 is 0 in C++ and would pick the first option.
        if (Y >= 0 && h > 0 && Y / h < options->Count())
            chosen = Y / h;
    }
    if (chosen < 0)
        return;
    // An index of -1 means that the choice is kept as the cell's text, so the option's string is
    // stored instead of its number.
    if (g->CellIndex() != -1)
        g->SetCellIndex(chosen);
    else
        SetCellEx(B.X, B.Y, options->Strings(chosen));
    // Written again so that the change handling runs.
    SetCellEx(B.X, B.Y, GetCellEx(B.X, B.Y));
    SetRadioIdx(B.X, B.Y, chosen);
    if (OnRadioClick)
        OnRadioClick(this, dc, B.Y, chosen);
}
