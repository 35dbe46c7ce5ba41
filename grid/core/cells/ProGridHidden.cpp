// Hidden columns and rows, and the cell access by real column and real row.
#include "grid/core/base/ProGrid.h"
#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Column mapping

void TProStringGrid::SetColVisible(int c, bool v)
{
    // Flags are kept by real column. Negative indices are ignored, and a column past the end of
    // the flags counts as shown.
    if (c < 0)
        return;
    if (size_t(c) >= FVisibleCol.size()) {
        // Showing a column without a flag needs no entry, so the flags grow only when a column is
        // hidden. The gap is filled with true: hiding column 4 with two flags stored makes 2 and 3
        // shown and 4 hidden.
        if (v)
            return;
        FVisibleCol.resize(size_t(c) + 1, true);
    }
    FVisibleCol[size_t(c)] = v;
}

// Gives the stored width of a real column, or the default width where none was stored, so the
// caller need not know how far the store reaches.
int TProStringGrid::AllColWidthEntry(int c) const
{
    return c >= 0 && size_t(c) < FAllColWidths.size() ? FAllColWidths[size_t(c)] : DefaultColWidth();
}

// Widths are held as int16_t, so a value has to fit that range. Growing the store gives the
// columns in between the default width of that moment.
void TProStringGrid::SetAllColWidthEntry(int c, int w)
{
    if (c < 0)
        return;
    if (size_t(c) >= FAllColWidths.size())
        FAllColWidths.resize(size_t(c) + 1, int16_t(DefaultColWidth()));
    FAllColWidths[size_t(c)] = int16_t(w);
}

// Turns a column on screen into a real column by counting shown flags until ACol of them have gone
// by. With flags shown, hidden, shown, display column 1 gives real column 2, and display column 2
// runs past the flags and gives 3 + 2 - 2 = 3.
int TProStringGrid::RealColIndex(int ACol) const
{
    if (FNumHidden == 0)
        return ACol;
    // A negative index becomes 0 only while columns are hidden; with none hidden it is returned
    // unchanged above.
    if (ACol < 0)
        return 0;
    int visible = 0;
    for (size_t j = 0; j < FVisibleCol.size(); ++j) {
        if (!FVisibleCol[j])
            continue;
        if (visible == ACol)
            return int(j);
        ++visible;
    }
    // Past the flags every column is shown.
    return int(FVisibleCol.size()) + ACol - visible;
}

// The reverse of RealColIndex: takes off the hidden columns in front of ACol. A hidden column
// gives the place where it would reappear, so with column 1 hidden both real 1 and real 2 give 1.
int TProStringGrid::DisplColIndex(int ACol) const
{
    if (FNumHidden == 0 || ACol <= 0)
        return ACol;
    // Only columns before ACol are counted, and those past the flags are shown, so the scan can
    // stop at the end of the flags.
    const size_t n = std::min(size_t(ACol), FVisibleCol.size());
    int hidden = 0;
    for (size_t j = 0; j < n; ++j)
        if (!FVisibleCol[j])
            ++hidden;
    return ACol - hidden;
}

bool TProStringGrid::IsHiddenColumn(int ACol) const
{
    return !ColVisible(ACol);
}

// ---------------------------------------------------------------------------------------------
// Hiding and showing columns

void TProStringGrid::HideColumns(int FromCol, int ToCol)
{
    // FromCol and ToCol are real columns. ColCount counts only the shown ones, so ColCount plus
    // FNumHidden is the number of real columns and stays the same as each column is hidden.
    HideInplaceEdit();
    for (int c = std::max(FromCol, 0); c <= ToCol; ++c) {
        // Skips columns already hidden or past the last real one, and keeps one column on screen
        // whatever range is asked for.
        if (!ColVisible(c) || c >= ColCount() + FNumHidden || ColCount() <= 1)
            continue;
        // The place on screen is taken before the flag and the hidden count change, because the
        // width is read and the shift starts there.
        const int d = DisplColIndex(c);
        if (size_t(c) >= FAllColWidths.size())
            FAllColWidths.resize(size_t(c) + 1, int16_t(DefaultColWidth()));
        // Saved by real index, so that UnHideColumns can give the column its width back whatever
        // else is hidden by then.
        FAllColWidths[size_t(c)] = int16_t(ColWidths(d));
        // The grid holds widths by display column, so those to the right move one place left to
        // stay with their columns.
        for (int k = d; k + 1 < ColCount(); ++k)
            SetColWidths(k, ColWidths(k + 1));
        ++FNumHidden;
        SetColVisible(c, false);
        // The current column steps left if it is the last one, since its index would be outside
        // the grid once the count drops.
        if (Col() == ColCount() - 1 && Col() - 1 >= 0)
            SetCol(Col() - 1);
        SetColCount(ColCount() - 1);
    }
    Invalidate();
}

void TProStringGrid::UnHideColumns(int FromCol, int ToCol)
{
    HideInplaceEdit();
    for (int c = std::max(FromCol, 0); c <= ToCol; ++c) {
        if (ColVisible(c))
            continue;
        // The count and the flag change together before any mapping, so that DisplColIndex already
        // sees column c as shown.
        --FNumHidden;
        SetColVisible(c, true);
        SetColCount(ColCount() + 1);
        // Widths move right from the end backwards, so that none is overwritten before it is
        // copied. Showing column 1 of four: the count goes from 3 to 4, width 2 goes to 3, width 1
        // goes to 2, and place 1 then takes the saved width.
        for (int k = ColCount() - 1; k >= DisplColIndex(c + 1) && k >= 1; --k)
            SetColWidths(k, ColWidths(k - 1));
        SetColWidths(DisplColIndex(c), AllColWidthEntry(c));
    }
    Invalidate();
}

// ACol is a real column: a hidden one answers from the saved widths, a shown one from the grid at
// its place on screen.
int TProStringGrid::GetAllColWidths(int ACol) const
{
    if (IsHiddenColumn(ACol))
        return AllColWidthEntry(ACol);
    return ColWidths(DisplColIndex(ACol));
}

// The width is stored for hidden and shown columns alike; the grid itself is changed only if the
// column is on screen. A hidden column thus takes its new width when it is shown again.
void TProStringGrid::SetAllColWidths(int ACol, int Value)
{
    if (ACol < 0)
        return;
    if (size_t(ACol) >= FAllColWidths.size())
        FAllColWidths.resize(size_t(ACol) + 1, int16_t(DefaultColWidth()));
    FAllColWidths[size_t(ACol)] = int16_t(Value);
    if (!IsHiddenColumn(ACol) && DisplColIndex(ACol) < ColCount())
        SetColWidths(DisplColIndex(ACol), Value);
}

// ---------------------------------------------------------------------------------------------
// Row mapping

int TProStringGrid::RealRowIndex(int ARow) const
{
    // Without hidden rows both numberings are the same, so the index passes through unchanged,
    // negative values included.
    if (FGridItems->Count() == 0)
        return ARow;
    if (ARow < 0)
        return 0;
    return FGridItems->NthShownRow(ARow);
}

// Takes off the hidden rows above ARow. With rows 2 and 3 hidden, real row 5 is at 3 on screen; a
// hidden row gives the place where it would be put back.
int TProStringGrid::DisplRowIndex(int ARow) const
{
    if (FGridItems->Count() == 0)
        return ARow;
    return ARow - FGridItems->CountBelow(ARow);
}

bool TProStringGrid::IsHiddenRow(int ARow) const
{
    return FGridItems->Count() > 0 && FGridItems->Find(ARow) != nullptr;
}

// Returns null for a shown row, which is how the access methods below choose between item and
// grid. For a hidden row it is the item's own list and not a copy, so writing to it changes what
// comes back when the row is shown.
TStringList *TProStringGrid::GetHiddenRowStrings(int ARow) const
{
    TGridItem *item = FGridItems->Count() ? FGridItems->Find(ARow) : nullptr;
    return item ? item->Items() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Row copies

TStringList *TProStringGrid::CopyRowStrings(int ARow) const
{
    // The list is new and passes to the caller. The objects in it are the same pointers the cells
    // hold, so afterwards either the item or the cell must give them up.
    auto *list = new TStringList;
    // Cells are stored by real column, so hidden columns are included and the list index is the
    // real column.
    const int n = ColCount() + FNumHidden;
    for (int c = 0; c < n; ++c)
        list->AddObject(GetGridCell(c, ARow), GetGridObject(c, ARow));
    return list;
}

void TProStringGrid::RestoreRowStrings(int ARow, const TStringList *Strings)
{
    // Runs to the longer of the list and the grid's real columns. Cells the list doesn't reach
    // become empty with a null object, so nothing from the row's previous content remains.
    const int n = std::max(Strings->Count(), ColCount() + FNumHidden);
    for (int c = 0; c < n; ++c) {
        const bool has = c < Strings->Count();
        SetGridCell(c, ARow, has ? Strings->Strings(c) : QString());
        SetGridObject(c, ARow, has ? Strings->Objects(c) : nullptr);
    }
}

// Frees only the objects that are cell properties; other objects in the list are left where they
// are.
void TProStringGrid::FreeItemProps(TGridItem *Item)
{
    TStringList *list = Item->Items();
    for (int c = 0; c < list->Count(); ++c)
        if (auto *props = dynamic_cast<TCellProperties *>(list->Objects(c))) {
            // The slot is emptied before the properties are disposed of, so the list doesn't keep
            // a pointer to a freed object.
            list->SetObjects(c, nullptr);
            DisposeCellProperties(props);
        }
}

// ---------------------------------------------------------------------------------------------
// Hiding rows

void TProStringGrid::HideRows(int FromRow, int ToRow)
{
    if (ToRow < FromRow)
        return;
    // FromRow and ToRow are real rows. The first count is the hidden rows above the range, the
    // second those inside it; if the whole range is hidden there is nothing to do.
    const int b = FGridItems->CountBelow(FromRow);
    const int n = FGridItems->CountBelow(ToRow + 1) - b;
    if (ToRow - FromRow + 1 == n)
        return;
    // The place on screen of the first row still shown in the range. No rows are removed until the
    // loop has ended, so it holds throughout.
    const int D = FromRow - b;
    // Noted before any item is added, as the new items would change the answer of IsHiddenRow.
    std::vector<char> already(size_t(ToRow - FromRow + 1), 0);
    for (int r = FromRow; r <= ToRow; ++r)
        already[size_t(r - FromRow)] = IsHiddenRow(r);
    int pos = b, k = 0;
    for (int r = FromRow; r <= ToRow; ++r) {
        if (already[size_t(r - FromRow)])
            continue;
        // The rows of the range still shown lie next to each other on screen. Hiding 3 to 6 with 4
        // already hidden reads rows 3, 4 and 5 on screen for real rows 3, 5 and 6, and then
        // removes three rows from 3 on.
        const int d = D + k;
        // A range reaching past the last row is cut off here, and only the k rows really taken are
        // removed.
        if (d >= RowCount())
            break;
        TGridItem *item = FGridItems->Insert(pos++);
        item->SetItems(CopyRowStrings(d));
        item->SetIdx(r);
        item->SetHeight(RowHeights(d));
        ++k;
    }
    for (int i = 0; i < FControlList->Count(); ++i)
        if (TControlItem *ci = FControlList->GetControl(i); ci->FX == 1 && ci->FY == D && ci->FObject)
            ci->FObject->SetVisible(false);
    // The rows' cells now belong to the items: the removal must not free them.
    DeleteRowBlock(D, k, false);
    CellControlsUpdate(false);
}

// Works like HideRows, but takes the objects out of the cells first and removes the rows through
// RemoveRowsEx. Nothing happens if the first row is already hidden.
void TProStringGrid::HideRowsEx(int FromRow, int ToRow)
{
    if (ToRow < FromRow || IsHiddenRow(FromRow))
        return;
    const int D = DisplRowIndex(FromRow);
    // Limits the range to the rows from D to the end of the grid.
    const int count = std::min(ToRow - FromRow + 1, RowCount() - D);
    if (count <= 0)
        return;
    std::vector<TGridItem *> added;
    for (int r = FromRow; r < FromRow + count; ++r) {
        const int d = D + (r - FromRow);
        TGridItem *item = FGridItems->Add();
        item->SetItems(CopyRowStrings(d));
        item->SetHeight(RowHeights(d));
        added.push_back(item);
        // The objects went to the item: the removal below must find empty slots.
        for (int c = 0; c < ColCount() + FNumHidden; ++c)
            SetGridObject(c, d, nullptr);
    }
    // Rows hidden before keep their real indices: hiding moves no real row.
    std::vector<std::pair<TGridItem *, int>> kept;
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (std::find(added.begin(), added.end(), FGridItems->Items(i)) == added.end())
            kept.emplace_back(FGridItems->Items(i), FGridItems->Items(i)->Idx());
    RemoveRowsEx(D, count);
    for (auto &[item, idx] : kept)
        item->SetIdx(idx);
    // The new items get their indices after the removal and after the older items have theirs
    // back, so the removal can't alter them.
    for (int r = FromRow; r < FromRow + count; ++r)
        added[size_t(r - FromRow)]->SetIdx(r);
    CellControlsUpdate(false);
}

// Hides the listed rows in one pass for a filter level. The list holds rows on screen, while the
// items keep the real rows. UnHideRowList undoes one level.
void TProStringGrid::HideRowList(TIntList *RowList)
{
    const int rows = RowCount();
    std::vector<int> heights(static_cast<size_t>(rows));
    // All heights are read before the rows close up, because the moves below overwrite the grid's
    // heights.
    for (int r = 0; r < rows; ++r)
        heights[size_t(r)] = RowHeights(r);
    // Rows outside the grid and repeated rows are left out: one row, one item.
    std::vector<int> list;
    for (int i = 0; i < RowList->Count(); ++i) {
        const int d = RowList->GetInteger(i);
        // The list has to be ascending: a row smaller than the last one kept is dropped like a
        // repeated one, so 2, 5, 3 hides only 2 and 5.
        if (d >= 0 && d < rows && (list.empty() || d > list.back()))
            list.push_back(d);
    }
    // An empty list still opens its level: the filter lowers the level again when it is undone.
    ++FFilterLevel;
    if (list.empty())
        return;
    // Items name real rows, like every other hidden row, so that rows hidden later (contracted
    // nodes) do not shift where a filtered row comes back.
    std::vector<int> real(list.size());
    // All rows are mapped before the first item is added, since each added item can change what
    // RealRowIndex returns.
    for (size_t k = 0; k < list.size(); ++k)
        real[k] = RealRowIndex(list[k]);
    for (size_t k = 0; k < list.size(); ++k) {
        const int d = list[k];
        TGridItem *item = FGridItems->Add();
        item->SetItems(CopyRowStrings(d));
        item->SetIdx(real[k]);
        item->SetHeight(heights[size_t(d)]);
        // Levels count from 0, so the first filter marks its items with 0 while FFilterLevel is 1.
        // UnHideRowList finds them by the same subtraction.
        item->Level = FFilterLevel - 1;
        item->Filtered = true;
    }
    TGridUpdateLock update(this);
    size_t li = 0;
    int next = 0;
    // Closes the gaps from the top down. With six rows and rows 1 and 3 listed, rows 2, 4 and 5
    // move to 1, 2 and 3, next ends at 4, and rows 4 and 5 are cleared before the count drops to
    // 4.
    for (int r = 0; r < rows; ++r) {
        if (li < list.size() && list[li] == r) {
            ++li;
            continue;
        }
        // Rows above the first hidden one are already in place and are not copied onto themselves.
        if (next != r) {
            MoveCellRow(r, next);
            SetRowHeights(next, heights[size_t(r)]);
        }
        ++next;
    }
    // The rows left behind at the end still hold cells the items took: emptied, nothing freed.
    for (int r = next; r < rows; ++r)
        ClearGridRow(r);
    SetRowCountShifted(rows - int(list.size()));
    update.Release();
    CellControlsUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// Showing rows

void TProStringGrid::UnHideRow(int ARow)
{
    TGridItem *item = FGridItems->Count() ? FGridItems->Find(ARow) : nullptr;
    if (!item)
        return;
    // Putting the cells back is not an edit, so the marking of modified cells is off meanwhile and
    // then returns to its earlier state.
    const bool modified = FShowModified->Enabled();
    FShowModified->SetEnabled(false);
    const int d = DisplRowIndex(ARow);
    InsertRowBlock(d, 1, false);
    // Text, objects and height are all read from the item, so it is deleted only after they are
    // back in the grid.
    RestoreRowStrings(d, item->Items());
    SetRowHeights(d, item->Height());
    delete item;
    for (int i = 0; i < FControlList->Count(); ++i)
        if (TControlItem *ci = FControlList->GetControl(i); ci->FY == ARow && ci->FObject)
            ci->FObject->SetVisible(true);
    FShowModified->SetEnabled(modified);
    CellControlsUpdate(false);
}

// Puts back a run of hidden rows as one block, which needs a single insertion. FromRow has to be
// hidden itself; otherwise nothing is shown, even if later rows in the range are hidden.
void TProStringGrid::UnHideRows(int FromRow, int ToRow)
{
    if (!IsHiddenRow(FromRow))
        return;
    std::vector<TGridItem *> items;
    for (int i = 0; i < FGridItems->Count(); ++i) {
        TGridItem *it = FGridItems->Items(i);
        if (it->Idx() >= FromRow && it->Idx() <= ToRow)
            items.push_back(it);
    }
    // The order of the items in the collection need not be the order of their rows, and the run
    // test below compares neighbours.
    std::stable_sort(items.begin(), items.end(), [](TGridItem *a, TGridItem *b) { return a->Idx() < b->Idx(); });
    bool run = true;
    for (size_t k = 0; k < items.size(); ++k)
        run = run && items[k]->Idx() == FromRow + int(k);
    if (!run) {
        // Hidden rows mixed with shown ones: each goes back to its own place.
        for (TGridItem *it : items)
            UnHideRow(it->Idx());
        return;
    }
    const bool modified = FShowModified->Enabled();
    FShowModified->SetEnabled(false);
    const int D = DisplRowIndex(FromRow);
    InsertRowBlock(D, int(items.size()), false);
    for (TGridItem *it : items) {
        // The items are consecutive, so an item's distance from FromRow is also its distance from
        // D in the inserted block.
        const int d = D + (it->Idx() - FromRow);
        RestoreRowStrings(d, it->Items());
        SetRowHeights(d, it->Height());
        delete it;
    }
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *ci = FControlList->GetControl(i);
        if (ci->FX == 1 && ci->FY == D && ci->FObject) {
            const TRect r = TCustomGrid::CellRect(1, D);
            ci->FObject->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top - 1);
            ci->FObject->SetVisible(true);
        }
    }
    FShowModified->SetEnabled(modified);
    CellControlsUpdate(false);
}

// Gathers neighbouring items with consecutive real rows and shows each run through UnHideRows.
// When a run has gone the next one slides to pos, so pos stays: items 2, 3, 7 are shown as 2 to 3
// and then as 7.
void TProStringGrid::UnHideRowsAll()
{
    int pos = 0;
    while (pos < FGridItems->Count()) {
        const int first = FGridItems->Items(pos)->Idx();
        int last = first, i = pos + 1;
        while (i < FGridItems->Count() && FGridItems->Items(i)->Idx() == last + 1) {
            ++last;
            ++i;
        }
        const int before = FGridItems->Count();
        UnHideRows(first, last);
        // An item that could not be restored is stepped over rather than tried forever.
        if (FGridItems->Count() == before)
            pos = i;
    }
}

// Brings back the rows of the topmost filter level by merging them with the shown rows from the
// end upwards. FFilterLevel is not lowered here.
void TProStringGrid::UnHideRowList()
{
    const int L = FFilterLevel - 1;
    if (L < 0)
        return;
    auto ofLevel = [L](const TGridItem *it) { return it->Filtered && it->Level == L; };
    int m = 0;
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (ofLevel(FGridItems->Items(i)))
            ++m;
    const int O = RowCount();
    // A current row outside the grid is moved to the first cell that isn't fixed before rows are
    // rearranged.
    if (Row() >= RowCount())
        FocusCell(FixedCols(), FixedRows());
    TGridUpdateLock update(this);
    // Rows kept beyond the count give up their properties before they are written over.
    for (int t = O; t < O + m; ++t)
        DiscardStoreRow(t);
    SetRowCountShifted(O + m);
    // Source s starts at the last row shown before and target t at the last row after. As s stays
    // below t, a move doesn't overwrite a row still to be read.
    int s = O - 1;
    int item = FGridItems->Count() - 1;
    auto skipOtherLevels = [&] {
        // The items of the level are taken from the last to the first, which relies on their being
        // in ascending row order, as HideRowList adds them.
        while (item >= 0 && !ofLevel(FGridItems->Items(item)))
            --item;
    };
    // A row of the level comes back at its real index less the rows that stay hidden above it.
    std::vector<int> staying;
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (!ofLevel(FGridItems->Items(i)))
            staying.push_back(FGridItems->Items(i)->Idx());
    // lower_bound needs a sorted list; its position is the number of staying rows above the item.
    // Item 7 with rows 2 and 9 staying comes back at 7 - 1 = 6.
    std::sort(staying.begin(), staying.end());
    auto target = [&](const TGridItem *it) {
        return it->Idx() - int(std::lower_bound(staying.begin(), staying.end(), it->Idx()) - staying.begin());
    };
    skipOtherLevels();
    // Ends when s reaches t, as the rows above are then in place. With four rows and items for 1
    // and 3: rows 3 and 2 move to 5 and 4, item 3 is restored, row 1 moves to 2, item 1 is
    // restored, and row 0 stays.
    for (int t = O + m - 1; t >= 0 && s < t; --t) {
        if (item >= 0 && target(FGridItems->Items(item)) == t) {
            TGridItem *it = FGridItems->Items(item);
            RestoreRowStrings(t, it->Items());
            SetRowHeights(t, it->Height());
            --item;
            skipOtherLevels();
        } else if (s >= 0) {
            MoveCellRow(s, t);
            SetRowHeights(t, RowHeights(s));
            --s;
        }
    }
    // Rows hidden one by one stay hidden with their cells; with the last filter level gone every
    // filter item goes.
    for (int i = FGridItems->Count() - 1; i >= 0; --i) {
        // Walked from the end, so that a deletion doesn't shift the items still to be checked.
        const TGridItem *it = FGridItems->Items(i);
        if (FFilterLevel < 2 ? it->Filtered : ofLevel(it))
            FGridItems->Delete(i);
    }
    update.Release();
    CellControlsUpdate(false);
}

// ---------------------------------------------------------------------------------------------
// Cell access by real row

QString TProStringGrid::GetCellsEx(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return QString();
    // A hidden row answers from its item, and a column the list doesn't reach reads as empty. The
    // text still goes through GetDisplText, unlike in GetGridCellsEx.
    if (TStringList *list = GetHiddenRowStrings(ARow)) {
        QString s = ACol < list->Count() ? list->Strings(ACol) : QString();
        GetDisplText(ACol, ARow, s);
        return s;
    }
    return GetCellEx(ACol, DisplRowIndex(ARow));
}

void TProStringGrid::SetCellsEx(int ACol, int ARow, const QString &Value)
{
    if (TStringList *list = GetHiddenRowStrings(ARow)) {
        // The list is padded with empty texts up to ACol, so a column added since the row was
        // hidden can be written.
        while (list->Count() <= ACol)
            list->Add(QString());
        list->SetStrings(ACol, Value);
        return;
    }
    const int r = DisplRowIndex(ARow);
    SetCellEx(ACol, r, Value);
    const int d = DisplColIndex(ACol);
    // With hidden columns in front, the cell is drawn at another column than its real one, so the
    // cell on screen is repainted separately.
    if (d != ACol)
        RepaintCell(d, r);
}

QString TProStringGrid::GetGridCellsEx(int ACol, int ARow) const
{
    // Gives the text as stored. ACol has to be within the saved list, which is not padded here as
    // it is in SetCellsEx.
    if (TStringList *list = GetHiddenRowStrings(ARow))
        return list->Strings(ACol);
    return GetGridCell(ACol, DisplRowIndex(ARow));
}

void TProStringGrid::SetGridCellsEx(int ACol, int ARow, const QString &Value)
{
    if (TStringList *list = GetHiddenRowStrings(ARow)) {
        list->SetStrings(ACol, Value);
        return;
    }
    SetGridCell(ACol, DisplRowIndex(ARow), Value);
}

TObject *TProStringGrid::GetObjectsEx(int ACol, int ARow)
{
    if (TStringList *list = GetHiddenRowStrings(ARow)) {
        TObject *obj = list->Objects(ACol);
        // Cell properties are unwrapped to the user object they carry; another kind of object is
        // returned as it is. GetGridObjectsEx returns the slot itself without unwrapping.
        if (auto *props = dynamic_cast<TCellProperties *>(obj))
            return props->CellObject();
        return obj;
    }
    return GetObjectEx(ACol, DisplRowIndex(ARow));
}

// A hidden row's object slots hold cell properties, as the grid's cells do; the user object
// goes into them so that the row comes back with properties where properties are expected.
void TProStringGrid::SetObjectsEx(int ACol, int ARow, TObject *Value)
{
    if (TStringList *list = GetHiddenRowStrings(ARow)) {
        while (list->Count() <= ACol)
            list->Add(QString());
        auto *props = dynamic_cast<TCellProperties *>(list->Objects(ACol));
        if (!props) {
            // New properties take the slot if it holds none, replacing whatever object was there,
            // and FHasCellProps is raised because they enter the grid's cells when the row is
            // shown.
            props = new TCellProperties(this, ACol, DisplRowIndex(ARow));
            list->SetObjects(ACol, props);
            FHasCellProps = true;
        }
        props->SetCellObject(Value);
        return;
    }
    SetObjectEx(ACol, DisplRowIndex(ARow), Value);
}

TObject *TProStringGrid::GetGridObjectsEx(int ACol, int ARow) const
{
    if (TStringList *list = GetHiddenRowStrings(ARow))
        return list->Objects(ACol);
    return GetGridObject(ACol, DisplRowIndex(ARow));
}

// ---------------------------------------------------------------------------------------------
// Cell controls

void TProStringGrid::CellControlsUpdate(bool RebuildList)
{
    if (!Widget())
        return;
    if (RebuildList) {
        while (FControlList->Count() > 0)
            FControlList->RemoveControl(FControlList->Count() - 1);
        // The list is filled by real column and real row, so that hiding doesn't make its entries
        // point elsewhere. The columns include the hidden ones, while the rows are those on screen
        // and are converted.
        const int cols = ColCount() + FNumHidden;
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < RowCount(); ++r)
                if (HasCellProperties(c, r))
                    if (TControl *ctl = GetCellProperties(c, r)->Control())
                        FControlList->AddControl(c, RealRowIndex(r), ctl);
        FNumCellControls = FControlList->Count();
    }
    // The number dates from the last rebuild, so a grid without cell controls leaves here cheaply
    // after each hide or show.
    if (FNumCellControls <= 0)
        return;
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *ci = FControlList->GetControl(i);
        TControl *ctl = ci->FObject;
        if (!ctl)
            continue;
        if (IsHiddenColumn(ci->FX) || IsHiddenRow(ci->FY)) {
            ctl->SetVisible(false);
            continue;
        }
        const int dc = DisplColIndex(ci->FX), dr = DisplRowIndex(ci->FY);
        // A place outside the grid gives an empty rectangle. Empty otherwise means the cell isn't
        // visible, and its control is hidden unless the cell is fixed.
        const TRect r = dc < ColCount() && dr < RowCount() ? TCustomGrid::CellRect(dc, dr) : TRect();
        const bool fixed = dc < FixedCols() || dr < FixedRows();
        if (r.IsEmpty() && !fixed) {
            ctl->SetVisible(false);
            continue;
        }
        // The control starts one pixel further left and up and is one pixel larger, so its right
        // and bottom edges stay put: a cell from 10 to 60 gives left 9 and width 51.
        ctl->SetBounds(r.Left - 1, r.Top - 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
        ctl->SetVisible(true);
    }
    // A width change and back makes each shown control repaint its frame.
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControl *ctl = FControlList->GetControl(i)->FObject;
        if (!ctl || !ctl->Visible())
            continue;
        ctl->Invalidate();
        ctl->SetWidth(ctl->Width() + 1);
        ctl->SetWidth(ctl->Width() - 1);
    }
}
