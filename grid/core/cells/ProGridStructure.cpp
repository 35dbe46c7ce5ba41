/*
 * Clears, inserts, removes, hides, trims and merges cells, rows and columns. Most calls end in a
 * few block routines: ClearRect for contents, and InsertRowBlock, RemoveRows, DeleteRowBlock,
 * InsertCols and RemoveCols for structure. These copy cells slot by slot and then adjust the
 * counts. Cell objects travel as bare pointers, so a slot is freed before it is overwritten and
 * emptied after its object has moved. What is kept by row index, such as selection flags, modified
 * and disabled marks, hidden rows and cell controls, must be shifted along with the cells.
 */
#include "grid/core/base/ProGrid.h"
#include "framework/rtl/SysUtils.h"
#include <QSet>
#include <algorithm>
#include <climits>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Row and column copies

void TProStringGrid::WidenColCount()
{
    // Counts the hidden columns in, so that loops up to ColCount() reach them: 5 shown and 2
    // hidden give 7. It calls the base class directly, past any column handling of this class.
    // NarrowColCount must follow, and FNumHidden must not change in between.
    if (FNumHidden)
        TBaseGrid::SetColCount(ColCount() + FNumHidden);
}

void TProStringGrid::NarrowColCount()
{
    if (FNumHidden)
        TBaseGrid::SetColCount(ColCount() - FNumHidden);
}

// Copies the object pointer, not the object, so for a moment two cells hold the same one. The
// caller must overwrite or empty the source. Hidden columns are copied only between WidenColCount
// and NarrowColCount.
void TProStringGrid::CopyGridRow(int Dst, int Src)
{
    for (int c = 0; c < ColCount(); ++c) {
        SetGridCell(c, Dst, GetGridCell(c, Src));
        SetGridObject(c, Dst, GetGridObject(c, Src));
    }
}

// As with CopyGridRow, the source column keeps its pointers until the caller deals with it.
void TProStringGrid::CopyGridCol(int Dst, int Src)
{
    for (int r = 0; r < RowCount(); ++r) {
        SetGridCell(Dst, r, GetGridCell(Src, r));
        SetGridObject(Dst, r, GetGridObject(Src, r));
    }
}

// Empties a row of the store over the full width the store has, which can exceed the column count.
// Properties are freed first, and only texts that exist are overwritten.
void TProStringGrid::DiscardStoreRow(int ARow)
{
    const int cols = StoreColExtent();
    FreeCellPropsRect(0, ARow, cols - 1, ARow);
    for (int c = 0; c < cols; ++c)
        if (!GetGridCell(c, ARow).isEmpty())
            SetGridCell(c, ARow, QString());
}

// Returns to the old row and scroll position if that row is still a normal one, else to the last
// normal row. With 10 rows and 1 footer, last is 9, so an old row 9 becomes 8. Without normal rows
// nothing moves.
void TProStringGrid::RestoreCurrentRow(int OldRow, int OldTopRow)
{
    const int last = RowCount() - FFixedFooters;
    if (OldRow < last && OldRow >= FixedRows()) {
        SetRow(OldRow);
        SetTopRow(OldTopRow);
    } else if (FixedRows() < last) {
        SetRow(last - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TProStringGrid::ClearRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    if (RowCount() <= 0 || ColCount() <= 0)
        return;
    // Only the first corner is checked; the far corner is limited by the held extent where that
    // applies.
    CheckCellIndex(ACol1, ARow1);
    // A cell past those the store holds has no text or properties to clear: only a display hook
    // could show a text there. A large, mostly empty grid is cleared at the cost of its cells so.
    const bool OnlyHeld = !OnGetDisplText && !OnGetDisplWideText && !FGrouping->ShowGroupCount();
    // The extent is exclusive, hence the - 1 below. INT_MAX stands for no limit, when a display
    // hook or group counts could put text anywhere.
    const TGridCoord Held = OnlyHeld ? StoredCellExtent() : TGridCoord{INT_MAX, INT_MAX};
    const int LastRow = std::min(ARow2, Held.Y - 1);
    // With FSaveHiddenCells the loop runs over shown columns, so the extent can be tested only
    // after translation, at c < Held.X.
    const int LastCol = FSaveHiddenCells ? ACol2 : std::min(ACol2, Held.X - 1);
    // Grid cell i of row r shows stored column c.
    const auto clearCell = [this](int i, int c, int r) {
        // Properties go before the text and survive a text-only clear. HasCellProperties avoids
        // touching cells that have none.
        if (!FClearTextOnly && HasCellProperties(c, r)) {
            if (FNilObjects)
                ClearGridCell(c, r);
            else
                FreeCellPropsRect(c, r, c, r);
        }
        // Empty cells are not written, so clearing a sparse area causes no needless changes.
        // During destruction the texts are left alone.
        if (!IsDestroying() && !GetCellEx(c, r).isEmpty()) {
            SetCellEx(c, r, QString());
            // If the shown and the stored column differ, the shown one needs its own repaint.
            if (c != i)
                RepaintCell(i, r);
        }
    };
    if (OnlyHeld && !FSaveHiddenCells) {
        // Only the cells the store holds: one far cell makes the extent huge, not the work.
        for (const TGridCoord &p : StoredCellsIn(ACol1, ARow1, LastCol, LastRow))
            clearCell(p.X, p.X, p.Y);
    } else {
        for (int r = ARow1; r <= LastRow; ++r)
            for (int i = ACol1; i <= LastCol; ++i) {
                const int c = FSaveHiddenCells ? RealColIndex(i) : i;
                if (c < Held.X)
                    clearCell(i, c, r);
            }
    }
    // Cells kept beyond the counts may still hold properties; only a clear that reaches
    // them all may say that none are left.
    if (ACol1 == 0 && ARow1 == 0 && ACol2 >= StoreColExtent() - 1 && ARow2 >= StoreRowExtent() - 1 &&
        !FClearTextOnly)
        FHasCellProps = false;
    // Reported in stored columns, once for the whole area instead of cell by cell.
    if (!IsDestroying() && !FBlockCellChange)
        CellsChanged(TRect(RealColIndex(ACol1), ARow1, RealColIndex(ACol2), ARow2));
}

void TProStringGrid::Clear()
{
    // No node outlives its cleared row; the count follows, whatever it had drifted to.
    if (HasNodes() && !IsDestroying()) {
        RemoveAllNodes();
        FNumNodes = 0;
    }
    // The area includes the hidden columns, which the shown column count leaves out.
    if (RowCount() > 0 && ColCount() > 0)
        ClearRect(0, 0, ColCount() + FNumHidden - 1, RowCount() - 1);
    SetSearchInc(QString());
    if (FNumHidden > 0)
        Invalidate();
}

void TProStringGrid::ClearAll()
{
    // The shown cells go first, then the contents of the hidden rows. The items themselves stay in
    // the list, so those rows remain hidden but come back empty.
    Clear();
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TGridItem *item = FGridItems->Items(i);
        // The properties must be freed while the item still points to them; clearing the list
        // first would lose them.
        FreeItemProps(item);
        item->Items()->Clear();
    }
}

void TProStringGrid::ClearNormalCells()
{
    // Leaves headers, right fixed columns and footers alone. With 5 shown and 2 hidden columns and
    // 1 fixed on the right, the last column cleared is 5 + 2 - 1 - 1 = 5.
    ClearRect(FixedCols(), FixedRows(), ColCount() + FNumHidden - FFixedRightCols - 1,
              RowCount() - FFixedFooters - 1);
}

void TProStringGrid::ClearRows(int RowIndex, int RCount)
{
    // The test also avoids a change report for an area that ends before it starts.
    if (RCount > 0)
        ClearRect(0, RowIndex, ColCount() + FNumHidden - 1, RowIndex + RCount - 1);
}

void TProStringGrid::ClearNormalRows(int RowIndex, int RCount)
{
    // Unlike ClearRows, this spares the fixed columns on both sides.
    if (RCount > 0)
        ClearRect(FixedCols(), RowIndex, ColCount() + FNumHidden - FFixedRightCols - 1, RowIndex + RCount - 1);
}

void TProStringGrid::ClearCols(int ColIndex, int CCount)
{
    if (CCount > 0)
        ClearRect(ColIndex, 0, ColIndex + CCount - 1, RowCount() - 1);
}

void TProStringGrid::ClearNormalCols(int ColIndex, int CCount)
{
    if (CCount > 0)
        ClearRect(ColIndex, FixedRows(), ColIndex + CCount - 1, RowCount() - FFixedFooters - 1);
}

// Disjunct rows take precedence over disjunct columns, and the rectangle serves only if neither is
// on. Flagged rows and columns are cleared in full, their fixed cells included, and stay selected.
void TProStringGrid::ClearSelection()
{
    if (FMouseActions->DisjunctRowSelect()) {
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (RowSelect(RowSelectFlagIndex(r)))
                ClearRows(r, 1);
    } else if (FMouseActions->DisjunctColSelect()) {
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (ColSelect(c))
                ClearCols(c, 1);
    } else {
        const TGridRect s = Selection();
        ClearRect(s.Left, s.Top, s.Right, s.Bottom);
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

void TProStringGrid::InsertRows(int RowIndex, int RCount, bool UpdateCellControls)
{
    InsertRowBlock(RowIndex, RCount, UpdateCellControls);
}

// Opens a gap by growing the grid at the end, copying rows down from the bottom and blanking the
// rows at RowIndex. UpdateCellControls is false for a row that returns from hiding: real indexes,
// row flags and controls then stay as they are.
void TProStringGrid::InsertRowBlock(int RowIndex, int RCount, bool UpdateCellControls)
{
    if (RCount <= 0)
        return;
    CheckCellIndex(0, RowIndex);
    // Kept because the column count goes up and down below; it is put back once the count has
    // settled.
    const int lastWidth = ColWidths(ColCount() - 1);
    // A hidden selection is parked at RowCount(), which would become a valid row as soon as the
    // grid grows, so it is brought back first.
    if (FSelHidden || Col() >= ColCount() || Row() >= RowCount())
        UnHideSelection();
    // Real rows from the insertion point on move down, hidden ones included; a row shown
    // again from hiding (no cell controls) keeps every real index.
    if (UpdateCellControls && NumHiddenRows() > 0) {
        // Must be read before the rows move. For 2 rows inserted at real row 4, a hidden row 6
        // becomes 8, while a hidden row 3 stays.
        const int real = RealRowIndex(RowIndex);
        for (int i = 0; i < FGridItems->Count(); ++i)
            if (TGridItem *item = FGridItems->Items(i); item->Idx() >= real)
                item->SetIdx(item->Idx() + RCount);
    }
    // From here to NarrowColCount the row copies take the hidden columns along.
    WidenColCount();
    const int oldCount = RowCount();
    // The rows that take the shifted end of the grid may hold cells kept beyond the count;
    // their properties would otherwise be overwritten without being freed.
    for (int t = oldCount; t < oldCount + RCount; ++t)
        DiscardStoreRow(t);
    SetRowCount(oldCount + RCount);
    // The footer row has moved to the end already and is no move target.
    for (int t = RowCount() - (FooterRowShown() ? 2 : 1); t >= RowIndex + RCount; --t) {
        // Going upwards from the end reads a row before it is overwritten. With 5 rows and 2
        // inserted at row 1, the copies are 6 from 4, 5 from 3, 4 from 2 and 3 from 1.
        CopyGridRow(t, t - RCount);
        SetRowHeights(t, RowHeights(t - RCount));
    }
    for (int t = RowIndex; t < RowIndex + RCount; ++t) {
        if (t < RowCount())
            SetRowHeights(t, DefaultRowHeight());
        // These slots still hold the pointers that were just copied down. They are emptied, not
        // freed, because the objects live on in the moved rows.
        ClearGridRow(t);
    }
    NarrowColCount();
    // A list shorter than RowIndex needs no entry, since missing rows read as unmodified and
    // enabled.
    for (int k = 0; k < RCount; ++k) {
        if (FShowModified->Enabled() && RowIndex < FModifiedRows->Count())
            FModifiedRows->Insert(RowIndex, 0);
        if (FUseEnabledRows && RowIndex < FEnabledRows->Count())
            FEnabledRows->Insert(RowIndex, 0);
    }
    if (UpdateCellControls)
        InsertRowSelectFlags(RowIndex, RCount);
    SetColWidths(ColCount() - 1, lastWidth);
    if (UpdateCellControls && FControlList->Count() > 0) {
        const int real = RealRowIndex(RowIndex);
        for (int i = 0; i < FControlList->Count(); ++i)
            if (TControlItem *ci = FControlList->GetControl(i); ci->FY >= real)
                ci->FY += RCount;
        CellControlsUpdate(false);
    }
    if (!IsDestroying())
        CellsChanged(TRect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
}

// The disjunct row selection follows inserted rows.
void TProStringGrid::InsertRowSelectFlags(int RowIndex, int RCount)
{
    // The flags may be kept by real index, so the insertion point is translated. If it lies past
    // the list, the new rows already count as not selected.
    const int at = RowSelectFlagIndex(RowIndex);
    if (at < int(FRowSelect.size()))
        FRowSelect.insert(FRowSelect.begin() + at, size_t(RCount), 0);
    // This list holds row numbers, stored as pointers, so the numbers themselves are raised: for 1
    // row inserted at 3, the entries 2 and 5 become 2 and 6.
    for (int i = 0; i < FSelectedRows->Count(); ++i)
        if (FSelectedRows->GetInteger(i) >= at)
            FSelectedRows->TList::SetItems(i, reinterpret_cast<void *>(intptr_t(FSelectedRows->GetInteger(i) + RCount)));
}

// Removed rows leave the modified, disabled and disjunct-selection lists.
void TProStringGrid::DeleteRowState(int RowIndex, int RCount, bool RowFlags)
{
    // The same index is deleted RCount times, because the entries behind it move up after each
    // deletion. The tests end this where a list is shorter than the block.
    for (int k = 0; k < RCount; ++k) {
        if (FShowModified->Enabled() && RowIndex < FModifiedRows->Count())
            FModifiedRows->Delete(RowIndex);
        if (FUseEnabledRows && RowIndex < FEnabledRows->Count())
            FEnabledRows->Delete(RowIndex);
        if (RowFlags && RowIndex < int(FRowSelect.size()))
            FRowSelect.erase(FRowSelect.begin() + RowIndex);
    }
}

// Derives the list of selected rows from the flags, needed once flags have been erased and the old
// row numbers no longer fit. The result is in row order, so the order of selection is lost; flags
// beyond RowCount() are ignored.
void TProStringGrid::RebuildSelectedRows()
{
    FSelectedRows->Clear();
    for (size_t r = 0; r < FRowSelect.size() && int(r) < RowCount(); ++r)
        if (FRowSelect[r])
            FSelectedRows->Add(int(r));
}

// Above is a real index. Hidden rows after it lose RCount: with Above 4 and 1 row removed, a
// hidden row 7 becomes 6.
void TProStringGrid::ShiftHiddenRowsUp(int Above, int RCount)
{
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (TGridItem *item = FGridItems->Items(i); item->Idx() > Above)
            item->SetIdx(item->Idx() - RCount);
}

void TProStringGrid::AddRow()
{
    // With a footer the new row goes in front of the last one: 10 rows insert at 9, the count
    // becomes 11, and the new row is RowCount() - 2.
    if (FFloatingFooter->Visible()) {
        InsertRows(RowCount() - 1, 1, true);
        if (FFloatingFooter->FooterStyle() == fsFixedLastRow)
            ClearRows(RowCount() - 2, 1);
        return;
    }
    InsertRows(RowCount(), 1, true);
    ClearRows(RowCount() - 1, 1);
}

// Returns false if there is nothing to remove, and otherwise shortens RCount to what exists: row 8
// and count 5 in 10 rows give 2. Callers must not use RCount before this.
bool TProStringGrid::ClampRowBlock(int RowIndex, int &RCount) const
{
    if (RCount <= 0 || RowIndex >= RowCount())
        return false;
    CheckCellIndex(0, RowIndex);
    RCount = std::min(RCount, RowCount() - RowIndex);
    return true;
}

// Rows below the block move up; the rows they leave at the end are emptied so that no
// properties object is ever held by two cells.
void TProStringGrid::ShiftRowsUp(int RowIndex, int RCount, bool Heights)
{
    // Going down the grid reads a row before it is overwritten. With 6 rows and rows 1 and 2
    // removed, 1 takes 3, 2 takes 4, 3 takes 5, and 4 and 5 are emptied. RowCount() is still the
    // old count here.
    for (int t = RowIndex; t < RowCount(); ++t) {
        if (t + RCount < RowCount()) {
            CopyGridRow(t, t + RCount);
            if (Heights)
                SetRowHeights(t, RowHeights(t + RCount));
        } else {
            ClearGridRow(t);
        }
    }
}

void TProStringGrid::RemoveRows(int RowIndex, int RCount)
{
    if (!ClampRowBlock(RowIndex, RCount))
        return;
    if (FControlList->Count() > 0) {
        // Controls below the block move up with their rows. The index has to be read while the old
        // rows are still in place.
        const int below = RealRowIndex(RowIndex + RCount);
        for (int i = 0; i < FControlList->Count(); ++i)
            if (TControlItem *ci = FControlList->GetControl(i); ci->FY >= below)
                ci->FY -= RCount;
    }
    // Must come before ShiftRowsUp, which overwrites these pointers.
    FreeCellPropsRect(0, RowIndex, ColCount() + FNumHidden - 1, RowIndex + RCount - 1);
    const int lastWidth = ColWidths(ColCount() - 1);
    TGridUpdateLock update(this);
    WidenColCount();
    // Noted before the shift, because the count change may move both.
    const int oldTop = TopRow(), oldRow = Row();
    if (NumHiddenRows() > 0)
        ShiftHiddenRowsUp(RealRowIndex(RowIndex), RCount);
    // Putting the current row back is no selection by the user.
    const bool disjunct = FMouseActions->DisjunctRowSelect();
    // Switched off while SetRow runs and restored below. As the setting now reads false,
    // DeleteRowState gets the saved value instead.
    FMouseActions->SetDisjunctRowSelect(false);
    DeleteRowState(RowIndex, RCount, disjunct);
    ShiftRowsUp(RowIndex, RCount, true);
    for (int t = RowCount(); t < RowCount() + RCount; ++t)
        DiscardStoreRow(t);
    SetRowCountShifted(RowCount() - RCount);
    // The current row must be inside the smaller grid before the columns are narrowed.
    if (Row() >= RowCount() && RowCount() - 1 >= FixedRows())
        SetRow(RowCount() - 1);
    NarrowColCount();
    FMaxRowCount -= RCount;
    RestoreCurrentRow(oldRow, oldTop);
    SetColWidths(ColCount() - 1, lastWidth);
    FSelHidden = false;
    FMouseActions->SetDisjunctRowSelect(disjunct);
    update.Release();
    // FSelectedRows still names the old rows; the rebuild needs both the erased flags and the new
    // row count.
    if (disjunct)
        RebuildSelectedRows();
    CellsChanged(TRect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
    const int vis = VisibleRowCount();
    // Scrolls back if the view would run past the end: 20 rows, 1 fixed and 10 visible limit the
    // top row to 20 + 1 - 10 - 2 = 9.
    if (TopRow() >= RowCount() + FixedRows() - vis - 2 && RowCount() - vis - 1 > 0)
        SetTopRow(RowCount() + FixedRows() - vis - 2);
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

void TProStringGrid::RemoveRowsEx(int RowIndex, int RCount)
{
    if (!ClampRowBlock(RowIndex, RCount))
        return;
    // Unlike the plain row shift, the removed rows' properties are freed and the vacated rows
    // emptied: a store must never hold one properties object in two cells.
    FreeCellPropsRect(0, RowIndex, ColCount() + FNumHidden - 1, RowIndex + RCount - 1);
    const int lastWidth = ColWidths(ColCount() - 1);
    const int oldRow = Row(), oldTop = TopRow();
    TGridUpdateLock update(this);
    WidenColCount();
    // The heights are not carried along; each stays at its row position.
    ShiftRowsUp(RowIndex, RCount, false);
    if (FMouseActions->DisjunctRowSelect())
        for (int k = 0; k < RCount && RowIndex < int(FRowSelect.size()); ++k)
            FRowSelect.erase(FRowSelect.begin() + RowIndex);
    SetRowCountShifted(RowCount() - RCount);
    FMaxRowCount -= RCount;
    NarrowColCount();
    SetColWidths(ColCount() - 1, lastWidth);
    // If the old row is gone, this goes to the first normal row, whereas RestoreCurrentRow takes
    // the last.
    if (oldRow < RowCount() && oldRow >= FixedRows()) {
        SetRow(oldRow);
        SetTopRow(oldTop);
    } else if (FixedRows() < RowCount()) {
        SetRow(FixedRows());
        SetTopRow(FixedRows());
    }
    update.Release();
    if (NumHiddenRows() > 0)
        ShiftHiddenRowsUp(RowIndex + RCount - 1, RCount);
    CellsChanged(TRect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
}

// Removes rows without freeing their properties, which is the caller's part. FreeAndDeleteRows
// does both in the right order.
void TProStringGrid::DeleteRowBlock(int RowIndex, int RCount, bool UpdateCellControls)
{
    if (!ClampRowBlock(RowIndex, RCount))
        return;
    // Runs backwards, as removing an item shifts the ones after it. The control is hidden before
    // the list lets go of it.
    if (UpdateCellControls)
        for (int i = FControlList->Count() - 1; i >= 0; --i)
            if (TControlItem *ci = FControlList->GetControl(i); ci->FY >= RowIndex && ci->FY < RowIndex + RCount) {
                if (ci->FObject)
                    ci->FObject->SetVisible(false);
                FControlList->RemoveControl(i);
            }
    const int footers = FFixedFooters;
    // While this is 0, RestoreCurrentRow takes all rows up to RowCount() as normal ones. It is put
    // back at the very end, so an early return added in between would lose the footers.
    FFixedFooters = 0;
    // The current row moves below; that must not rewrite the disjunct selection.
    const bool disjunct = FMouseActions->DisjunctRowSelect();
    FMouseActions->SetDisjunctRowSelect(false);
    const int lastWidth = ColWidths(ColCount() - 1);
    TGridUpdateLock update(this);
    WidenColCount();
    const int oldTop = TopRow(), oldRow = Row();
    if (UpdateCellControls && NumHiddenRows() > 0)
        ShiftHiddenRowsUp(RealRowIndex(RowIndex), RCount);
    if (disjunct && !FMouseActions->RowSelectPersistent())
        for (int k = 0; k < RCount && RowIndex < int(FRowSelect.size()); ++k)
            FRowSelect.erase(FRowSelect.begin() + RowIndex);
    // The removed rows' objects were freed or handed elsewhere by the caller; the rows moved
    // up leave their old slots empty.
    ShiftRowsUp(RowIndex, RCount, true);
    // The count shrinks only after the shift, which relies on the old count to find the rows to
    // empty.
    SetRowCountShifted(RowCount() - RCount);
    RestoreCurrentRow(oldRow, oldTop);
    NarrowColCount();
    SetColWidths(ColCount() - 1, lastWidth);
    update.Release();
    CellsChanged(TRect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
    if (TopRow() >= RowCount() - 1 && RowCount() - 1 >= FixedRows())
        SetTopRow(RowCount() - 1);
    FSelHidden = false;
    FMouseActions->SetDisjunctRowSelect(disjunct);
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
    FFixedFooters = footers;
}

void TProStringGrid::FreeAndDeleteRows(int RowIndex, int RCount)
{
    // Has to come first: once the rows have moved up, the pointers of the removed rows are
    // overwritten.
    FreeCellPropsRect(0, RowIndex, TotalColCount() - 1, RowIndex + RCount - 1);
    DeleteRowBlock(RowIndex, RCount, true);
}

// Keeps the first row with a given text in the column and removes later ones. Without DoCase the
// texts a, b, A, b leave a and b. Empty texts count as equal too, so one row with an empty cell
// remains.
void TProStringGrid::RemoveDuplicates(int ACol, bool DoCase)
{
    CheckCellIndex(ACol, 0);
    const int c = RealColIndex(ACol);
    QSet<QString> seen;
    TGridUpdateLock update(this);
    int r = FixedRows();
    // The count is read again on each pass, since it drops with a removal. Footers are not
    // compared.
    while (r < RowCount() - FFixedFooters) {
        const QString text = GetCellEx(c, r);
        const QString key = DoCase ? text : AnsiUpperCase(text);
        if (seen.contains(key)) {
            // r stays where it is, because the next row has just moved into its place.
            FreeAndDeleteRows(r, 1);
        } else {
            seen.insert(key);
            ++r;
        }
    }
    update.Release();
}

void TProStringGrid::RemoveSelectedRows()
{
    TGridUpdateLock update(this);
    if (FMouseActions->DisjunctRowSelect()) {
        // The flags shift or change while rows are deleted, so the selected rows are collected
        // before the first one goes.
        QSet<int> selected;
        const int last = RowCount() - FFixedFooters - 1;
        for (int r = last; r >= FixedRows(); --r)
            if (RowSelect(RowSelectFlagIndex(r)))
                selected.insert(RowSelectFlagIndex(r));
        // From the bottom up a deletion moves only rows that were already handled, so the
        // collected indexes above it still hold.
        for (int r = last; r >= FixedRows(); --r)
            if (selected.contains(RowSelectFlagIndex(r)))
                FreeAndDeleteRows(r, 1);
        ClearRowSelect();
    } else {
        TGridRect s = Selection();
        if (s.Bottom < s.Top)
            std::swap(s.Top, s.Bottom);
        for (int r = s.Bottom; r >= s.Top; --r)
            FreeAndDeleteRows(r, 1);
    }
    update.Release();
}

void TProStringGrid::RemoveUnSelectedRows()
{
    TGridUpdateLock update(this);
    // Bottom up again, so that a removal does not shift the rows still to be tested.
    for (int r = RowCount() - FFixedFooters - 1; r >= FixedRows(); --r)
        if (!RowSelect(RowSelectFlagIndex(r)))
            FreeAndDeleteRows(r, 1);
    // The remaining rows are the selected ones: a persistent selection is set anew for them, any
    // other is dropped.
    if (FMouseActions->RowSelectPersistent())
        SelectRows(FixedRows(), RowCount() - FixedRows());
    else
        ClearRowSelect();
    update.Release();
}

void TProStringGrid::RemoveSelectedCols()
{
    if (FMouseActions->DisjunctColSelect()) {
        // From right to left, so the columns still to be tested keep their index. RemoveCols does
        // not touch FColSelect, so the flag is erased here; otherwise the flags to the right would
        // belong to the wrong columns.
        for (int c = ColCount() - 1; c >= FixedCols(); --c)
            if (ColSelect(c)) {
                RemoveCols(c, 1);
                if (c < int(FColSelect.size()))
                    FColSelect.erase(FColSelect.begin() + c);
            }
        return;
    }
    TGridRect s = Selection();
    if (s.Right < s.Left)
        std::swap(s.Left, s.Right);
    RemoveCols(s.Left, s.Right - s.Left + 1);
}

void TProStringGrid::RemoveUnSelectedCols()
{
    if (FMouseActions->DisjunctColSelect()) {
        for (int c = ColCount() - 1; c >= FixedCols(); --c)
            if (!ColSelect(c)) {
                RemoveCols(c, 1);
                if (c < int(FColSelect.size()))
                    FColSelect.erase(FColSelect.begin() + c);
            }
    } else {
        TGridRect s = Selection();
        if (s.Right < s.Left)
            std::swap(s.Left, s.Right);
        // The right side goes first; removing the left side first would shift s.Right. A left part
        // of zero columns is ignored by RemoveCols.
        RemoveCols(s.Right + 1, ColCount() - s.Right);
        RemoveCols(FixedCols(), s.Left - FixedCols());
    }
    ClearColSelect();
}

// Hides the rows whose selection state equals Selected, so true hides the selected rows and false
// leaves only them.
void TProStringGrid::HideRowsBySelection(bool Selected)
{
    TGridUpdateLock update(this);
    int r = FixedRows();
    while (r < RowCount()) {
        if (RowSelect(RowSelectFlagIndex(r)) == Selected) {
            const int real = RealRowIndex(r);
            const int before = RowCount();
            HideRows(real, real);
            // After a successful hide the next row sits at r. If the count did not change, the row
            // is still there and must be passed over, or the loop would never end.
            if (RowCount() == before)
                ++r;
        } else {
            ++r;
        }
    }
    update.Release();
}

// ---------------------------------------------------------------------------------------------
// Columns

void TProStringGrid::InsertCols(int ColIndex, int CCount)
{
    if (CCount <= 0)
        return;
    CheckCellIndex(ColIndex, 0);
    // Shown and hidden columns together, read before the count grows.
    const int oldTotal = ColCount() + FNumHidden;
    // Columns kept beyond the count that the shift overwrites give up their properties first.
    FreeCellPropsRect(oldTotal, 0, oldTotal + CCount - 1, RowCount() - 1);
    SetColCount(ColCount() + CCount);
    // From right to left, so a column is read before it is overwritten. With 4 shown and 1 hidden
    // column and 2 inserted at 1, ColCount() is already 6, and t runs from 6, which takes 4, down
    // to 3, which takes 1.
    for (int t = ColCount() + FNumHidden - 1; t >= ColIndex + CCount; --t) {
        CopyGridCol(t, t - CCount);
        // Only shown columns have a width here; visibility and the stored widths are carried for
        // the hidden ones as well.
        if (t < ColCount())
            SetColWidths(t, ColWidths(t - CCount));
        SetColVisible(t, ColVisible(t - CCount));
        if (size_t(t) < FAllColWidths.size() || size_t(t - CCount) < FAllColWidths.size())
            SetAllColWidthEntry(t, AllColWidthEntry(t - CCount));
    }
    for (int t = ColIndex; t < ColIndex + CCount; ++t) {
        // The new columns start visible, at default width and empty. Their old contents have moved
        // right, so the slots are emptied, not freed.
        if (t < ColCount())
            SetColWidths(t, DefaultColWidth());
        SetColVisible(t, true);
        ClearGridCol(t);
    }
}

void TProStringGrid::RemoveCols(int ColIndex, int CCount)
{
    if (CCount <= 0)
        return;
    CheckCellIndex(ColIndex, 0);
    const int total = ColCount() + FNumHidden;
    // The block may reach into the hidden columns, so it is cut at the total, not at ColCount().
    if (ColIndex + CCount > total)
        CCount = total - ColIndex;
    if (CCount <= 0)
        return;
    // Hidden columns inside the block leave the hidden count; only the shown ones leave ColCount.
    int hiddenGone = 0;
    // Counted before the shift, which overwrites the visibility flags.
    for (int c = ColIndex; c < ColIndex + CCount; ++c)
        if (!ColVisible(c))
            ++hiddenGone;
    // Freed even with ClearTextOnly: the shift below overwrites these slots.
    FreeCellPropsRect(ColIndex, 0, ColIndex + CCount - 1, RowCount() - 1);
    ClearCols(ColIndex, CCount);
    WidenColCount();
    // ColCount() now includes the hidden columns, so texts, widths and visibility all move left
    // over the full width.
    for (int t = ColIndex; t < ColCount(); ++t) {
        if (t + CCount < ColCount()) {
            CopyGridCol(t, t + CCount);
            SetColWidths(t, ColWidths(t + CCount));
            SetColVisible(t, ColVisible(t + CCount));
            if (size_t(t) < FAllColWidths.size() || size_t(t + CCount) < FAllColWidths.size())
                SetAllColWidthEntry(t, AllColWidthEntry(t + CCount));
        } else {
            ClearGridCol(t);
            // A vacated place at the end must not keep a hidden mark that no column stands behind.
            SetColVisible(t, true);
        }
    }
    // Narrowing needs the old FNumHidden, so that is reduced only afterwards. With 6 shown and 2
    // hidden columns, removing 3 of which 1 is hidden goes 8, 6, then 1 hidden and 6 - 2 = 4
    // shown, which is 5 in all.
    NarrowColCount();
    FNumHidden -= hiddenGone;
    SetColCount(ColCount() - (CCount - hiddenGone));
    CellsChanged(TRect(ColIndex, 0, ColIndex + CCount, RowCount() - 1));
}

// ---------------------------------------------------------------------------------------------
// Trimming, colours, merging runs

void TProStringGrid::TrimRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    for (int r = ARow1; r <= ARow2; ++r)
        for (int i = ACol1; i <= ACol2; ++i) {
            const int c = FSaveHiddenCells ? RealColIndex(i) : i;
            const QString text = GetCellEx(c, r);
            const QString trimmed = Trim(text);
            // Only a text that really changes is written back, so untouched cells cause no change.
            if (trimmed != text)
                SetCellEx(c, r, trimmed);
        }
}

void TProStringGrid::ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor)
{
    for (int r = ARow1; r <= ARow2; ++r)
        for (int c = ACol1; c <= ACol2; ++c)
            SetColors(c, r, AColor);
}

// Merges runs of equal neighbouring texts between the fixed rows and the footers. Without
// MainMerge, RowSpanIdentical must agree as well before two rows join. Texts A, A, B, B, B in rows
// 1 to 5 give one merge of 2 at row 1 and one of 3 at row 3.
void TProStringGrid::MergeColumnCells(int ColIndex, bool MainMerge)
{
    const int last = RowCount() - FFixedFooters - 1;
    int start = FixedRows(), len = 1;
    for (int r = FixedRows() + 1; r <= last; ++r) {
        if (GetCellEx(ColIndex, r) == GetCellEx(ColIndex, r - 1) && (MainMerge || RowSpanIdentical(r, r - 1))) {
            ++len;
            continue;
        }
        if (len > 1)
            MergeCells(ColIndex, start, 1, len);
        start = r;
        len = 1;
    }
    // The last run is not ended by a differing row, so it is merged after the loop.
    if (len > 1)
        MergeCells(ColIndex, start, 1, len);
}

// The same run search along a row, from the fixed columns to the fixed right ones, with
// ColSpanIdentical as the extra condition.
void TProStringGrid::MergeRowCells(int RowIndex, bool MainMerge)
{
    const int last = ColCount() - FFixedRightCols - 1;
    int start = FixedCols(), len = 1;
    for (int c = FixedCols() + 1; c <= last; ++c) {
        if (GetCellEx(c, RowIndex) == GetCellEx(c - 1, RowIndex) && (MainMerge || ColSpanIdentical(c, c - 1))) {
            ++len;
            continue;
        }
        if (len > 1)
            MergeCells(start, RowIndex, len, 1);
        start = c;
        len = 1;
    }
    if (len > 1)
        MergeCells(start, RowIndex, len, 1);
}

void TProStringGrid::SplitColumnCells(int ColIndex)
{
    int r = 0;
    // The last row before the footers is not visited: a merge needs at least two rows, so none can
    // start there.
    while (r < RowCount() - FFixedFooters - 1) {
        if (IsYMergedCell(ColIndex, r)) {
            // The span counts the rows beyond the first and has to be read before the split. A
            // span of 2 covers 3 rows, hence the step of span + 1.
            const int span = CellSpan(ColIndex, r).Y;
            SplitCells(ColIndex, r);
            r += span + 1;
        } else {
            ++r;
        }
    }
}

void TProStringGrid::SplitRowCells(int RowIndex)
{
    int c = 0;
    while (c < ColCount() - FFixedRightCols - 1) {
        const int span = CellSpan(c, RowIndex).X;
        // A cell with a negative span is not split from here; the loop moves on by one column.
        if (IsMergedCell(c, RowIndex) && span >= 0) {
            SplitCells(c, RowIndex);
            c += span + 1;
        } else {
            ++c;
        }
    }
}

void TProStringGrid::SplitAllCells()
{
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
            if (IsMergedCell(c, r))
                SplitCells(c, r);
}

// Joins the second column onto the first and then removes the second. Fixed rows are not joined,
// so the header of the first column stays. Trimming drops a blank separator next to an empty text:
// red, a blank and nothing give red.
void TProStringGrid::MergeCols(int ColIndex1, int ColIndex2, const QString &Separator)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetCellEx(ColIndex1, r, Trim(GetCellEx(ColIndex1, r) + Separator + GetCellEx(ColIndex2, r)));
    RemoveCols(ColIndex2, 1);
}

// Despite the parameter name the whole text must match, case included. The search goes row by row
// over shown columns, the first hit wins, and ACol and ARow keep their values if there is none.
bool TProStringGrid::IsCell(const QString &SubStr, int &ACol, int &ARow) const
{
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
            if (GetGridCell(c, r) == SubStr) {
                ACol = c;
                ARow = r;
                return true;
            }
    return false;
}

bool TProStringGrid::IsWideCell(int ACol, int ARow)
{
    // A text counts as wide if it begins with a vertical bar and a backslash.
    return GetCellEx(ACol, ARow).startsWith(QLatin1String("|\\"));
}
