// The release of the left button, the double-click and the right button: what a press started
// ends here (cell buttons, fixed sizing, moves, the resize handle's paste, disjunct selections),
// and a click on the sort row of the header sorts the grid.
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSortFilter.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"
#include <algorithm>
#include <cstdlib>

namespace {

// Right and Bottom are exclusive: a rectangle from 10 to 26 holds X from 10 to 25, and one of zero
// width holds no point.
bool Inside(const TRect &R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Translates the key bits of a mouse message. Only Shift and Ctrl are carried over, so code that
// gets this set can't test it for Alt or for a mouse button.
TShiftState ShiftOf(Word Keys)
{
    TShiftState s;
    if (Keys & MK_SHIFT)
        s.Include(ssShift);
    if (Keys & MK_CONTROL)
        s.Include(ssCtrl);
    return s;
}

// The drop-down list's frame on each side.
constexpr int ListEdge = 2;

} // namespace

// ---------------------------------------------------------------------------------------------
// Left button release

bool TProStringGrid::ReleaseCellButton(int ACol, int ARow, int X, int Y)
{
    // Copied because the field is reset further down while the click still needs the cell. The
    // coordinates are display ones; the button lookups below take the real column, hence
    // RealColIndex.
    const TPoint p = FPushedCellButton;
    const bool onCell = ACol >= 0 && ARow >= 0;
    bool enabled = Options().Contains(goEditing);
    // The cell under the pointer is asked only when the answer matters: goEditing already enables
    // the button, and NoDisabledButtonLook passes the test below by itself. A release outside the
    // cells can't be looked up and leaves enabled as it was.
    if (!enabled && onCell && !FControlLook->NoDisabledButtonLook())
        enabled = IsCellEditable(RealColIndex(ACol), ARow);
    const bool pushedFixed = IsFixed(p.X, p.Y);
    if (enabled || FControlLook->NoDisabledButtonLook() || pushedFixed) {
        if (!IsNode(p.Y))
            PushButton(p.X, p.Y, false);
        if (onCell) {
            const TPoint b = BaseCell(ACol, ARow);
            const int realPushed = RealColIndex(p.X);
            // A pushed cell in a fixed row, or in a fixed column while FixedAsButtons is on,
            // clicks on release over any cell. Other cells need the pointer inside the button's
            // rectangle.
            const bool fixedRule = (FixedAsButtons() && p.X < FixedCols()) || p.Y < FixedRows();
            if (HasButton(realPushed, p.Y)) {
                if (Inside(GetCellButtonRect(b.X, b.Y), X, Y) || fixedRule)
                    ButtonClick(realPushed, p.Y);
            } else if (HasExpand(realPushed, p.Y)) {
                if (Inside(GetExpandButtonRect(b.X, b.Y), X, Y) || fixedRule) {
                    // The toggle comes first because its result is the state that ExpandClick
                    // reports.
                    const bool expanded = ToggleExpand(realPushed, p.Y);
                    ExpandClick(realPushed, p.Y, expanded);
                }
            }
        }
    }
    // The value (-1, -1) means that no button is pushed; WMLButtonUp tests X against -1 to decide
    // whether to call this method. The reset and the end of the capture happen even when the
    // button was disabled or the release fell outside the cells.
    FPushedCellButton = TPoint(-1, -1);
    SetMouseCapture(false);
    // A release on a cell or expand button is that button's alone.
    if (!onCell)
        return false;
    const int rc = RealColIndex(ACol);
    return (HasButton(rc, ARow) && Inside(GetCellButtonRect(ACol, ARow), X, Y)) ||
           (HasExpand(rc, ARow) && Inside(GetExpandButtonRect(ACol, ARow), X, Y));
}

// Finishes a click whose selection was put off until the release. It returns true only when it
// toggled a row flag, and WMLButtonUp then stops; on false the normal release steps go on. The
// flag is cleared first, so that every exit uses it up.
bool TProStringGrid::ReleaseSelectionClick(int ACol, int ARow)
{
    FSelectionClick = false;
    if (ACol < FixedCols() || ARow < FixedRows() || ACol < 0 || ARow < 0)
        return false;
    TMouseActions *ma = FMouseActions.get();
    if (ma->DisjunctRowSelect() && FDragDropSettings->OleDropSource()) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        if (ctrl || ma->DisjunctRowSelectNoCtrl()) {
            // With RowSelectPersistent the row flags are indexed by real row, otherwise by display
            // row. The index read and the index written must be the same one, or the toggle would
            // copy the state of another row.
            const int flag = ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
            SetRowSelect(flag, !RowSelect(flag));
            if (OnMouseUp)
                OnMouseUp(this, mbLeft, TShiftState{ssCtrl}, ACol, ARow);
            return true;
        }
        // A click without Ctrl drops the flagged rows and falls through to an ordinary selection
        // of the clicked cell or row.
        ClearRowSelect();
    }
    // The indicator is painted in column 0 of the current row. SetSelection can change Row(), so
    // one repaint before it covers the old row and one after it covers the new row.
    const bool indicator = FRowIndicator && !FRowIndicator->Empty() && FixedCols() > 0;
    if (indicator)
        RepaintCell(0, Row());
    if (Options().Contains(goRowSelect))
        SetSelection(GridRect(FixedCols(), ARow, ColCount() - 1, ARow));
    else
        SetSelection(GridRect(ACol, ARow, ACol, ARow));
    if (indicator)
        RepaintCell(0, Row());
    return false;
}

// Ends a column or row drag. The caller has checked that the state is gsColMoving or gsRowMoving,
// which is why the plain else branches here can stand for rows.
void TProStringGrid::ReleaseEnhancedMove(int ACol, int ARow)
{
    // The cursor tells a permitted drop (crDrag) from a refused one (crNoDrop), so it must be read
    // before it is set back to the default.
    const bool drop = Screen->Cursor() == crDrag;
    EndEnhancedMoveImage();
    EndBlockFocus();
    Screen->SetCursor(crDefault);
    const TGridState st = GridState();
    if (!drop) {
        if (st == gsColMoving)
            RepaintRow(0);
        else if (FixedCols() > 0)
            RepaintCol(0);
    } else if (st == gsColMoving) {
        // A drop on a fixed column or on the column's own place moves nothing. The lower bound
        // also rejects the -1 of a release outside the cells.
        if (FMovecell >= 0 && ACol >= FixedCols() && ACol != FMovecell)
            MoveColumn(FMovecell, ACol);
    } else if (FMovecell >= 0 && ARow >= FixedRows() && ARow != FMovecell) {
        MoveRow(FMovecell, ARow);
    }
    // Set before WMLButtonUp passes the message to the framework, which would otherwise still find
    // a move in progress.
    FGridState = gsNormal;
    SetMouseCapture(false);
}

// Pastes the block held in FResizeBlock after the resize handle is let go. FDropSelection is the
// range before the resize in both events; the second event reads Selection() again, after the
// paste.
void TProStringGrid::ReleaseResizeHandle()
{
    const TGridRect now = Selection();
    if (OnSelectionResize)
        OnSelectionResize(this, FDropSelection, now);
    {
        // The block the press took, never what the clipboard holds.
        const bool disabled = FEditDisable;
        FEditDisable = true;
        FPasteBlock = &FResizeBlock;
        // Runs at the end of this inner block, also when the paste throws. OnSelectionResized
        // therefore already sees the old FEditDisable and no paste block.
        TOnExit restore{[&] {
            FEditDisable = disabled;
            FPasteBlock = nullptr;
        }};
        if (!FResizeBlock.isEmpty())
            PasteSelectionFromClipboard();
    }
    FMouseResize = false;
    if (OnSelectionResized)
        OnSelectionResized(this, FDropSelection, Selection());
}

// Sorts by a real column index, not a display one. The order matters: close the editor, split
// merged columns, sort, restore the scroll position, merge again, then report. Sorting with merges
// in place would leave their spans on rows that have moved.
void TProStringGrid::SortOnHeaderClick(int ACol, TShiftState Shift)
{
    TSortSettings *ss = FSortSettings.get();
    HideInplaceEdit();
    // Only the number of entries is compared. A reference list of the right length is kept as it
    // is.
    if (FSortRowXRef->Count() != RowCount())
        InitSortXRef();
    TIntList *merged = FMergedColumns.get();
    if (ss->AutoColumnMerge())
        for (int i = 0; i < merged->Count(); ++i)
            SplitColumnCells(merged->GetInteger(i));

    const uint32_t start = GetTickCount();
    const bool keepHoriz = Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll();
    const int left = LeftCol();
    // Held only when the horizontal position must be kept. It is released after SetLeftCol, so
    // that the sort and the scroll back fall under one update lock.
    std::unique_ptr<TGridUpdateLock> lock;
    if (keepHoriz)
        lock = std::make_unique<TGridUpdateLock>(this);
    const bool ascInit = ss->InitSortDirection() == sdAscending;
    if (ss->IndexShow()) {
        TSortIndexList *idx = FSortIndexes.get();
        const bool key = ss->IndexSortKey() == ikCtrl ? Shift.Contains(ssCtrl) : Shift.Contains(ssShift);
        const int at = idx->FindIndex(ACol);
        // Suppose columns 2 and 5 are indexed. With the key, a click on 5 turns its direction and
        // a click on 7 adds it. Without the key, a click on 5 clears the list and starts again
        // with 5 alone. Only a sole index that is clicked again is toggled without the key.
        if (key) {
            if (at < 0)
                idx->AddIndex(ACol, ascInit);
            else
                idx->ToggleIndex(ACol);
        } else if (idx->Count() == 1 && at == 0) {
            idx->ToggleIndex(ACol);
        } else {
            idx->Clear();
            idx->AddIndex(ACol, ascInit);
        }
        if (HasNodes())
            QSortGroupIndexed();
        else
            QSortIndexed();
        // Column() follows the first index, and -1 stands for no sorted column. OnClickSort passes
        // this value on.
        ss->SetColumn(idx->Count() > 0 ? idx->GetSortColumns(0) : -1);
    } else {
        bool unsort = false;
        if (ss->Column() == ACol) {
            // The direction before the toggle decides. With an ascending start and UndoSort on,
            // the first click sorts ascending, the second finds ascending and sorts descending,
            // the third finds descending and unsorts. Column becomes -1 then, so a fourth click
            // begins anew. Grids with nodes keep toggling instead.
            const TSortDirection before = ss->Direction();
            ss->ToggleDirection();
            unsort = before != ss->InitSortDirection() && ss->UndoSort() && !HasNodes();
        } else {
            ss->SetDirection(ss->InitSortDirection());
            ss->SetColumn(ACol);
        }
        if (unsort) {
            QUnSort();
            ss->SetColumn(-1);
        } else if (HasNodes()) {
            QSortGroup();
        } else {
            QSort();
        }
    }
    if (keepHoriz) {
        SetLeftCol(left);
        lock.reset();
    }
    // Milliseconds for the sort and the scroll restore, without splitting and merging. The
    // unsigned subtraction stays right when the tick counter wraps between the two readings.
    FSortTime = GetTickCount() - start;
    if (ss->AutoColumnMerge())
        for (int i = 0; i < merged->Count(); ++i)
            MergeColumnCells(merged->GetInteger(i), i == 0);
    if (FNumCellControls > 0)
        CellControlsUpdate(true);
    if (OnClickSort)
        OnClickSort(this, ss->Column());
}

// Reports check boxes and radio buttons for a release in any row, then filters out whatever is not
// a sort click. The caller has made sure that the cell indexes are not negative. SortOnHeaderClick
// is reached only when every test below lets the release through.
void TProStringGrid::ReleaseHeader(int ACol, int ARow, int X, int Y, TShiftState Shift)
{
    TSortSettings *ss = FSortSettings.get();
    if (ACol < FixedCols() && !ss->FixedCols())
        return;
    const int RealCol = RealColIndex(ACol);
    if (HasCheckBox(RealCol, ARow)) {
        bool state = false;
        GetCheckBoxState(RealCol, ARow, state);
        if (OnCheckBoxMouseUp)
            OnCheckBoxMouseUp(this, RealCol, ARow, state);
    } else if (HasRadioButton(RealCol, ARow)) {
        int index = -1;
        GetRadioIdx(RealCol, ARow, index);
        if (OnRadioMouseUp)
            OnRadioMouseUp(this, RealCol, ARow, index);
    }
    bool doSort = true;
    // WMLButtonDblClk sets this flag for a double-click on a column border. The release that
    // follows uses it up here and must not sort.
    if (FDblClk) {
        FDblClk = false;
        return;
    }
    const TRect R = CellRect(ACol, ARow);
    // Near a header border the click sized the column.
    if (ARow == 0 && Options().Contains(goColSizing) && (std::abs(X - R.Left) < 4 || std::abs(R.Right - X) < 4))
        return;
    // The rightmost strip belongs to the drop-down button: with R.Right at 180, X from 165 on is
    // left to it and does not sort.
    if (X > R.Right - 16 &&
        ((FControlLook->FixedDropDownButton() && CanShowFixedDropDown(RealCol)) ||
         (ARow == FFilterRow && ColumnOffersFilter(RealCol))))
        return;
    // The place of the press is turned into a cell as well, because a sort needs both press and
    // release in the sort row. A drag from the body that ends on the header does not count.
    int pc = -1, pr = -1;
    MouseToCell(Clickposx, Clickposy, pc, pr);
    if (ARow != ss->Row() || pr != ss->Row() || FixedRows() == 0 || IsInCheckBox(RealCol, ARow, X, Y) ||
        !ss->Show() || FMoveDropped || RowCount() <= 2)
        return;
    // An ignored column only sets the starting answer. OnCanSort gets it by reference and has the
    // last word, so a handler can also allow such a column.
    if (IsIgnoredColumn(RealCol))
        doSort = false;
    if (OnCanSort)
        OnCanSort(this, RealCol, doSort);
    if (!doSort) {
        RepaintCell(ACol, ss->Row());
        return;
    }
    SortOnHeaderClick(RealCol, Shift);
}

// Runs numbered steps whose order matters, with early returns for cell buttons and row toggles.
// ColMoveFlg and ColSizeFlg are cleared at the start and tested after the framework's release, so
// a flag found set there was raised during this release, and the header click is then skipped.
void TProStringGrid::WMLButtonUp(TMessage &Message)
{
    const int X = Message.XPos(), Y = Message.YPos();
    const TShiftState shift = ShiftOf(Message.Keys());
    const bool designing = ComponentState().Contains(csDesigning);
    TMouseActions *ma = FMouseActions.get();
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0;
    // Step 13 sets this again when a column or row drag ends, and ReleaseHeader reads it, so that
    // one release can't both end a drag and sort.
    FMoveDropped = false;

    // 1
    ColMoveFlg = ColSizeFlg = FMouseDown = FMouseKeepDown = false;
    FMouseSelectMode = msNormal;
    if (FCtrlDown) {
        FCtrlDown = false;
        if (FCtrlXY.X >= 0 && FCtrlXY.Y >= 0)
            RepaintCell(FCtrlXY.X, FCtrlXY.Y);
    }
    FMouseDownMove = false;
    if (FLook == glListView) {
        RepaintRow(0);
        if (FixedCols() > 0)
            RepaintCol(0);
    }
    FMouseSelectStart = -1;
    if (!designing)
        for (TArrowWindow *a : {ArwU, ArwD, ArwL, ArwR})
            if (a)
                a->SetVisible(false);
    // 2
    if (FSizingFixed) {
        FSizeFixed = FSizingFixed = false;
        const int c = FSizingFixedCol;
        if (c >= 0 && c < ColCount()) {
            // The new width is the pointer's distance from the column's left edge. With columns of
            // 40 and 60 before it, X = 175 gives 75, and X = 90 gives -10, which is raised to 0.
            // LeftCol plays no part, so the sum holds for columns that do not scroll.
            int before = 0;
            for (int i = 0; i < c; ++i)
                before += ColWidths(i);
            int w = std::max(0, X - before);
            SetColWidths(c, w);
            if (OnEndColumnSize)
                OnEndColumnSize(this, c);
            // The handler gets the width by reference and may change it. The column is set a
            // second time only if it did, and again not below 0.
            int nw = w;
            if (OnUpdateColumnSize)
                OnUpdateColumnSize(this, c, nw);
            if (nw != w)
                SetColWidths(c, std::max(0, nw));
        }
        Invalidate();
    }
    if (FSizingFixedR) {
        FSizeFixedR = FSizingFixedR = false;
        const int r = FSizingFixedRow;
        if (r >= 0 && r < RowCount()) {
            int before = 0;
            for (int i = 0; i < r; ++i)
                before += RowHeights(i);
            SetRowHeights(r, std::max(0, Y - before));
            if (OnEndRowSize)
                OnEndRowSize(this, r);
        }
        Invalidate();
    }
    // 3
    if (FFixedCellPushed) {
        FFixedCellPushed = false;
        const TPoint p = FPushedCellButton;
        RepaintCell(p.X, p.Y);
        // A fixed cell pushed as a button has no cell button to release.
        if (p.X >= 0 && p.Y >= 0 && !HasButton(RealColIndex(p.X), p.Y) && !HasExpand(RealColIndex(p.X), p.Y))
            FPushedCellButton = TPoint(-1, -1);
    }
    // 4 - 6
    bool onButton = false;
    // ReleaseCellButton also does the clicking. Without a pushed button, the branch below only
    // finds out whether the pointer is over one.
    if (FPushedCellButton.X != -1)
        onButton = ReleaseCellButton(ACol, ARow, X, Y);
    else if (onCell) {
        const int rc = RealColIndex(ACol);
        onButton = (HasButton(rc, ARow) && Inside(GetCellButtonRect(ACol, ARow), X, Y)) ||
                   (HasExpand(rc, ARow) && Inside(GetExpandButtonRect(ACol, ARow), X, Y));
    }
    if (designing || FHintShowSizing)
        HideScrollHint();
    // A button's release ends here: the framework's release, the fixed cell event and the header
    // sort are all skipped. The press flags and any fixed sizing were settled above.
    if (onButton)
        return;
    // 7: the framework's own release fires OnClick for a click that began and ended here, so
    // these steps fire it only when that one will not.
    const bool baseClicks = ControlState().Contains(csClicked);
    const bool fixedPos = onCell && (ARow < FixedRows() || ACol < FixedCols());
    if (FDoOnClick && fixedPos && !baseClicks && Screen->Cursor() != crHSplit && GridState() != gsColSizing)
        Click();
    FDoOnClick = false;
    // 8
    if (GridState() == gsSelecting && !baseClicks)
        Click();
    // 9
    if (FSelectionClick && ReleaseSelectionClick(ACol, ARow))
        return;
    // 10
    if (ma->DisjunctRowSelect() && onCell && !(ACol == 0 && IsNode(ARow))) {
        if (!(ACol == 0 && ma->HotmailRowSelect()))
            SelectionToRowSelect(false);
        // Footer rows are left out: with 20 rows, 1 fixed row and 2 footers, rows 1 to 17 qualify.
        // This must follow SelectionToRowSelect, so that the cleared flag of the clicked row is
        // what remains.
        if (ARow >= FixedRows() && ARow < RowCount() - FFixedFooters && FDeselectState)
            SetRowSelect(ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow, false);
        if (ma->HotmailRowSelect())
            RepaintCell(0, 0);
        FDeselectState = false;
    }
    // 11
    if (onCell && IsNode(ARow) && FGrouping->AutoSelectGroup() && ACol > 0 && !GetNodeState(ARow)) {
        // The span counts the node row itself. For a node in row 5 with a span of 4, the flags go
        // to rows 6 to 8, while the plain selection takes rows 5 to 8. Both stop at the last row.
        const int span = GetNodeSpan(ARow);
        if (ma->DisjunctRowSelect()) {
            for (int r = ARow + 1; r < ARow + span && r < RowCount(); ++r)
                SetRowSelect(RealRowIndex(r), true);
        } else {
            SetSelection(GridRect(FixedCols(), ARow, ColCount() - 1, std::min(RowCount() - 1, ARow + span - 1)));
        }
    }
    // 12
    if (ma->DisjunctColSelect()) {
        // Runs even for a release outside the cells; the test of ACol below then fails on -1 and
        // only the deselect state is reset.
        SelectionToColSelect(false);
        if (ACol >= FixedCols() && ACol < ColCount() - FFixedRightCols && FDeselectState)
            SetColSelect(ACol, false);
        FDeselectState = false;
    }
    // 13
    const TGridState st = GridState();
    if ((Screen->Cursor() == crDrag || Screen->Cursor() == crNoDrop) && (st == gsRowMoving || st == gsColMoving) &&
        FEnhRowColMove) {
        ReleaseEnhancedMove(ACol, ARow);
        // Set for a refused drop too, since that drag must not turn into a sort either.
        FMoveDropped = true;
    }
    // 14
    TBaseGrid::WndProc(Message);
    // 15
    if (fixedPos && OnFixedCellClick)
        OnFixedCellClick(this, ACol, ARow);
    if (GridState() == gsSelecting)
        FGridState = gsNormal;
    // 16
    if (FMouseResize)
        ReleaseResizeHandle();
    // 17
    if (ColMoveFlg || ColSizeFlg || !onCell)
        return;
    // 18
    ReleaseHeader(ACol, ARow, X, Y, shift);
}

// ---------------------------------------------------------------------------------------------
// The release step the framework's release calls

bool TProStringGrid::OpenFilterDropDown(int ACol, int ARow, int X, int Y)
{
    // Refusing the column that is already open lets MouseUp reset FFilterCol to -1, after which a
    // further click there can open the list again.
    if (ACol < 0 || ARow != FFilterRow || RealColIndex(ACol) == FFilterCol)
        return false;
    const TRect R = CellRect(ACol, ARow);
    // The hot area is narrower than the cell: with R.Right at 180, X from 165 to 176, in the top
    // 19 pixels.
    if (!(R.Right - 16 < X && X < R.Right - 3 && Y < R.Top + 19))
        return false;
    const int realCol = RealColIndex(ACol);
    if (!GetColumnFilter(realCol))
        return false;
    // Stored only once GetColumnFilter has agreed, so a refused column is not taken for the open
    // one.
    FFilterCol = realCol;
    TFilterDropDown *fd = FFilterDropDown.get();
    TListBox *list = FFilterDropDownCheck ? static_cast<TListBox *>(FDropCheckList) : FDropList;
    TListBox *other = FFilterDropDownCheck ? static_cast<TListBox *>(FDropList) : FDropCheckList;
    other->SetVisible(false);
    list->SetColor(fd->Color());
    list->Font()->Assign(fd->Font());
    list->Items()->Clear();
    TBitmap measure;
    measure.Canvas()->Font()->Assign(fd->Font());
    int widest = 0;
    for (int i = 0; i < FFilterList->Count(); ++i) {
        const QString entry = FFilterList->Strings(i);
        // Only the part before the first equals sign is shown and measured: "Open=3" is listed as
        // "Open".
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString text = eq >= 0 ? entry.left(eq) : entry;
        widest = std::max(widest, measure.Canvas()->TextWidth(text));
        if (FFilterDropDownCheck) {
            const int at = FDropCheckList->Items()->Add(text);
            // Conditions are compared with text that contains a space put in quotes, so New York
            // matches a stored "New York" with its quotes, while Paris is compared bare. The
            // comparison is exact: a condition that combines several values ticks no entry.
            const QString quoted = text.contains(QLatin1Char(' ')) ? QLatin1Char('"') + text + QLatin1Char('"') : text;
            bool checked = false;
            for (int k = 0; k < FFilter->Count(); ++k) {
                const TFilterData *d = FFilter->Items(k);
                if (d->Column() == realCol && d->Condition() == quoted)
                    checked = true;
            }
            FDropCheckList->SetChecked(at, checked);
        } else {
            FDropList->Items()->Add(text);
        }
    }
    if (!FFilterDropDownCheck && FDropList->Items()->Count() > 0)
        FDropList->SetItemIndex(0);
    int w = fd->Width(), h = fd->Height();
    // For a widest text of 90 pixels the list becomes 90 + 8 + 4 = 102 wide. Five items of 16
    // pixels make it 84 high.
    if (fd->AutoSize()) {
        w = widest + 8 + 2 * ListEdge;
        h = list->ItemHeight() * list->Items()->Count() + 2 * ListEdge;
    }
    int top = R.Top + 16, left = R.Right - 16;
    // Overrides the width from AutoSize as well, but leaves the height alone.
    if (fd->ColumnWidth()) {
        left = R.Left;
        w = R.Right - R.Left;
    }
    // A list that would stick out on the right is aligned to the column's right edge instead. In a
    // grid 400 wide, with the column ending at 390 and a list of 150, left goes from 374 to 240.
    // It never drops below 0.
    if (left + w > Width())
        left = std::max(0, CellRect(ACol, 0).Right - w);
    list->SetParent(this);
    list->SetBounds(left, top, w, h);
    list->SetVisible(true);
    list->BringToFront();
    if (list->CanFocus())
        list->SetFocus();
    return true;
}

// Updates the list of separately selected cells: Shift adds, Ctrl toggles, a plain click replaces.
// Then the rest of a selected block is added. A veto from OnSelectCell leaves the list untouched.
void TProStringGrid::ReleaseDisjunctCell(int ACol, int ARow, TShiftState Shift)
{
    const TPoint P = BaseCell(ACol, ARow);
    auto repaintListed = [this] {
        for (int i = 0; i < FSelectedCells->Count(); ++i) {
            const TGridCoord c = FSelectedCells->Cell(i);
            RepaintCell(c.X, c.Y);
        }
    };
    const bool pFixed = IsFixed(P.X, P.Y);
    if (!pFixed) {
        bool canSelect = true;
        if (OnSelectCell)
            OnSelectCell(this, P.X, P.Y, canSelect);
        if (!canSelect)
            return;
        if (Shift.Contains(ssShift)) {
            if (!FSelectedCells->Has(ACol, ARow))
                FSelectedCells->Add(ACol, ARow);
        } else if (Shift.Contains(ssCtrl)) {
            const int at = FSelectedCells->IndexOf(P.X, P.Y);
            if (at >= 0)
                FSelectedCells->Delete(at);
            else
                FSelectedCells->Add(P.X, P.Y);
        } else {
            // The list is the only record of which cells need repainting, so this has to come
            // before Clear.
            repaintListed();
            FSelectedCells->Clear();
            FSelectedCells->Add(P.X, P.Y);
        }
    } else if (!Shift.Contains(ssCtrl) && !IsFixed(ACol, ARow)) {
        // Reached when the clicked cell is not fixed but its base cell is. A click on a cell that
        // is itself fixed leaves the list alone.
        FSelectedCells->Clear();
        Invalidate();
    }
    const TGridRect s = Selection();
    if (s.Left == s.Right && s.Top == s.Bottom) {
        RepaintCell(s.Left, s.Top);
        return;
    }
    // The base cell is left out because the Ctrl branch may just have removed it, and this loop
    // would put it back. For a 2 by 2 block, up to three cells are added.
    for (int r = s.Top; r <= s.Bottom; ++r)
        for (int c = s.Left; c <= s.Right; ++c)
            if (!(c == P.X && r == P.Y) && !FSelectedCells->Has(c, r))
                FSelectedCells->Add(c, r);
    repaintListed();
}

void TProStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // 1
    if (ComponentState().Contains(csDesigning)) {
        TBaseGrid::MouseUp(Button, Shift, X, Y);
        return;
    }
    // 2: the notification goes out only for a release that changed the selection (step 6)
    const TGridRect B = Selection();
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // 3
    if (!OpenFilterDropDown(ACol, ARow, X, Y)) {
        if (FDropList->Visible())
            FDropList->SetVisible(false);
        FFilterCol = -1;
    }
    FDropDownDown = false;
    // 4: a border dragged out of the grid sizes nothing
    const TGridState st = GridState();
    if ((st == gsColSizing && X > Width()) || (st == gsRowSizing && Y > Height())) {
        // The early return skips the framework's release, so the state and the capture have to be
        // ended by hand.
        FGridState = gsNormal;
        SetMouseCapture(false);
        Invalidate();
        return;
    }
    // 5
    if (FMouseActions->DisjunctCellSelect() && Button == mbLeft && ACol >= 0 && ARow >= 0)
        ReleaseDisjunctCell(ACol, ARow, Shift);
    // 6
    if (st == gsColMoving && Button == mbRight)
        return;
    // The state was read before the framework's release, which ends the sizing. These flags are up
    // only while that call runs.
    if (Button == mbLeft && st == gsColSizing)
        ColSized = true;
    else if (Button == mbLeft && st == gsRowSizing)
        Rowsized = true;
    TBaseGrid::MouseUp(Button, Shift, X, Y);
    // A sizing that changed nothing sends no notification.
    ColSized = false;
    Rowsized = false;
    // WMLButtonUp clears this flag before it calls the framework, so the branch serves a MouseUp
    // that arrived another way. The repaint needs the coordinates and must come before their
    // reset.
    if (Button == mbLeft && FFixedCellPushed) {
        FFixedCellPushed = false;
        RepaintCell(FPushedCellButton.X, FPushedCellButton.Y);
        FPushedCellButton = TPoint(-1, -1);
    }
    if (FControlLook->FixedGradientDownFrom() != clNone && FHotFixedCell.X >= 0 &&
        FHotFixedCell.Y == FixedRows() - 1)
        RepaintCell(FHotFixedCell.X, FHotFixedCell.Y);
    const TGridRect now = Selection();
    // B was read on entry, so changes made by the press or by earlier steps of WMLButtonUp don't
    // count. A right release counts only with SelectOnRightClick.
    if (!(now == B) && (Button == mbLeft || (Button == mbRight && FMouseActions->SelectOnRightClick())))
        SelectionChanged(now.Left, now.Top, now.Right, now.Bottom);
}

// ---------------------------------------------------------------------------------------------
// Double-click

void TProStringGrid::WMLButtonDblClk(TMessage &Message)
{
    const int X = Message.XPos(), Y = Message.YPos();
    TMouseActions *ma = FMouseActions.get();
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // 1
    auto clickable = [this](int c, int r) {
        const int rc = RealColIndex(c);
        return HasButton(rc, r) || HasExpand(rc, r) || HasCheckBox(rc, r) || HasRadioButton(rc, r) ||
               HasCellControl(rc, r);
    };
    if (ma->RangeSelectAndEdit() && ACol >= 0 && ARow >= 0 && !clickable(ACol, ARow))
        FForceSel = true;
    // Covers every return below, so a forced selection can't outlive this double-click.
    TOnExit unforce{[this] { FForceSel = false; }};
    // 2
    if (ACol < 0) {
        if (FFixedRowAlways) {
            TBaseGrid::WndProc(Message);
            return;
        }
        // A point outside the columns is treated as the header of the last column, so a
        // double-click just past its right border can still size it.
        ACol = ColCount() - 1;
        ARow = 0;
    }
    // 3
    if (ARow >= 0 && ARow < FixedRows() && Options().Contains(goColSizing) && ma->AutoSizeColOnDblClick()) {
        const TRect R = CellRect(ACol, ARow);
        int col = -1;
        bool border = false;
        // The left border belongs to the column before: near the left edge of column 4, column 3
        // is sized. If that neighbour is fixed, col stays -1 and nothing is sized, but the
        // double-click is still handled as one on a border.
        if (std::abs(X - R.Left) <= 3) {
            border = true;
            FDblClk = true;
            if (ACol - 1 >= FixedCols())
                col = ACol - 1;
        } else if (std::abs(R.Right - X) <= 3) {
            border = true;
            if (ACol >= FixedCols())
                col = ACol;
            FDblClk = true;
        }
        if (border) {
            if (col >= 0) {
                bool allow = true;
                if (OnColumnSize)
                    OnColumnSize(this, col, allow);
                if (allow) {
                    AutoSizeCol(col, 0);
                    if (OnEndColumnSize)
                        OnEndColumnSize(this, col);
                }
            }
            FForceSel = false;
            // Taken after the automatic sizing, to compare with the width the framework leaves
            // behind.
            const int w = col >= 0 ? ColWidths(col) : 0;
            TBaseGrid::WndProc(Message);
            // The framework takes the second press for the start of a sizing; the sized width stays.
            if (GridState() == gsColSizing) {
                FGridState = gsNormal;
                SetMouseCapture(false);
            }
            if (col >= 0 && ColWidths(col) != w)
                SetColWidths(col, w);
            return;
        }
    }
    // 4
    if (ARow >= 0) {
        const int rc = RealColIndex(ACol);
        if ((HasButton(rc, ARow) && Inside(GetCellButtonRect(ACol, ARow), X, Y)) ||
            (HasExpand(rc, ARow) && Inside(GetExpandButtonRect(ACol, ARow), X, Y)))
            return;
        // Check boxes, radio buttons and cell controls get only the framework's handling: no
        // OnDblClickCell and no editing.
        if (clickable(ACol, ARow)) {
            TBaseGrid::WndProc(Message);
            return;
        }
    }
    // 5
    TBaseGrid::WndProc(Message);
    // The row comes first here, unlike in OnFixedCellClick, which gets the column first.
    if (OnDblClickCell)
        OnDblClickCell(this, ARow, ACol);
    const bool normal = ARow >= FixedRows() && ACol >= FixedCols();
    // 6
    if (ma->EditOnDblClickOnly()) {
        // RangeSelectAndEdit is switched on only while the editor opens; the guard puts the old
        // value back at the end of this branch.
        const bool rse = ma->RangeSelectAndEdit();
        ma->SetRangeSelectAndEdit(true);
        TOnExit back{[&] { ma->SetRangeSelectAndEdit(rse); }};
        if (normal && IsEditable(ACol, ARow)) {
            TGridOptions o = Options();
            o.Include(goEditing);
            SetOptions(o);
            FOldCol = ACol;
            FOldRow = ARow;
            ShowInplaceEdit();
        }
    } else if (ma->RangeSelectAndEdit() && normal && IsEditable(ACol, ARow)) {
        // 7
        TGridOptions o = Options();
        o.Include(goEditing);
        SetOptions(o);
        const TPoint b = BaseCell(ACol, ARow);
        const TRect r = CellRect(b.X, b.Y);
        // Editing starts through a simulated press near the top left corner of the base cell, so
        // any cell of a merged block leads to the same one. FForceSel is still set during this
        // call and is cleared right after it.
        MouseDown(mbLeft, TShiftState(), r.Left + 4, r.Top + 4);
    }
    // 8
    FForceSel = false;
    if (ARow >= 0 && ((ARow < FixedRows() && ma->FixedRowsEdit() == fceDblClick) ||
                      (ACol < FixedCols() && ma->FixedColsEdit() == fceDblClick)))
        StartFixedCellEdit(ACol, ARow);
}

// ---------------------------------------------------------------------------------------------
// Right button

void TProStringGrid::WMRButtonDown(TMessage &Message)
{
    const int X = Message.XPos(), Y = Message.YPos();
    const Word keys = Message.Keys();
    TMouseActions *ma = FMouseActions.get();
    // 1
    TBaseGrid::WndProc(Message);
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const bool onCell = ACol >= 0 && ARow >= 0;
    // 2
    if (ma->SelectOnRightClick() && onCell && !IsFixed(ACol, ARow)) {
        // In disjunct mode the simulated click below carries no keys and would replace the whole
        // list with one cell. A cell that is already selected is therefore left as it is.
        if (!(ma->DisjunctCellSelect() && IsSelected(ACol, ARow))) {
            MouseDown(mbLeft, TShiftState(), X, Y);
            MouseUp(mbLeft, TShiftState(), X, Y);
        }
        if (IsSelected(ACol, ARow)) {
            bool canSelect = true;
            if (OnSelectCell)
                OnSelectCell(this, ACol, ARow, canSelect);
        } else {
            // FocusCell may scroll the grid sideways, so the left column is noted first and put
            // back if the position is to be kept.
            const int left = LeftCol();
            const TPoint b = BaseCell(ACol, ARow);
            FocusCell(b.X, b.Y);
            if (FNavigation->KeepHorizScroll())
                SetLeftCol(left);
        }
        if (ma->DisjunctRowSelect()) {
            const int flag = ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
            // With rows 4, 5 and 6 flagged and a popup menu present, a right click on 5 keeps all
            // three, and one on 9 leaves only 9. Without a menu, or with at most one flagged row,
            // the clicked row becomes the only one. Ctrl toggles instead.
            if ((keys & MK_CONTROL) || ma->DisjunctRowSelectNoCtrl()) {
                SetRowSelect(flag, !RowSelect(flag));
            } else if (RowSelectCount() > 1 && PopupMenu()) {
                // A selected row keeps the selection for the menu.
                if (!RowSelect(flag)) {
                    ClearRowSelect();
                    SetRowSelect(flag, true);
                }
            } else {
                ClearRowSelect();
                SetRowSelect(flag, true);
            }
        }
    }
    // 3
    if (OnRightClickCell)
        OnRightClickCell(this, ARow, ACol);
    // 4
    if (FURLShow && FURLEdit && onCell && IsURL(Cells(RealColIndex(ACol), ARow))) {
        // The focus moves first, so that the editor opens on the clicked cell.
        FocusCell(ACol, ARow);
        TBaseGrid::ShowEditor();
    }
}

// While a column or row is being dragged, the right button's release is swallowed. The framework
// never sees it, so the drag goes on until the left button is released.
void TProStringGrid::WMRButtonUp(TMessage &Message)
{
    const TGridState st = GridState();
    if ((st == gsRowMoving || st == gsColMoving) && (Screen->Cursor() == crDrag || Screen->Cursor() == crNoDrop)) {
        Message.Result = 0;
        return;
    }
    TBaseGrid::WndProc(Message);
}
