/*
 * Holds the sheet's records in lists that track their own byte size, so the size of a block can be
 * asked for before it is written. The base list adds and subtracts record sizes as items come and
 * go. A row's cell list is ordered by column and merges neighbouring cells into runs when
 * measuring or saving, so a cell's size depends on its neighbours. It caches the size of a whole
 * row and corrects it on single inserts and deletes. The row list uses the row number as slot
 * index, so inserting, deleting or copying rows must move slots and renumber records together.
 */
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsSST.h"

#include <algorithm>
#include <memory>

namespace {

const char *const SDuplicatedRow = "Duplicated ROW record";
const char *const SMissingRow = "Missing ROW Record for row %d";

// The largest area a sheet can have here: columns 0 to 255 and rows 0 to 65535. Its right bound
// also serves as the last column that is measured or written.
const TXlsCellRange FullRange{0, 0, 255, 65535};

// Cells of these ids keep their size while they sit in a row.
bool FixedSizeCell(const TBaseRecord *r)
{
    // An id outside this list counts as variable, and a single such cell in a row turns the cached
    // row size off.
    switch (r->Id) {
    case xlr_BLANK:
    case xlr_RK:
    case xlr_NUMBER:
    case xlr_BOOLERR:
    case xlr_LABELSST: return true;
    default: return false;
    }
}

// All four bounds are inclusive. The record is dereferenced unchecked, so callers step over empty
// slots first.
bool InRange(const TBaseRowColRecord *r, const TXlsCellRange &Range)
{
    return r->Row() >= Range.Top && r->Row() <= Range.Bottom && r->Column() >= Range.Left
           && r->Column() <= Range.Right;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBaseRecordList

void TBaseRecordList::Notify(void *Ptr, TListNotification Action)
{
    // Any action other than an add takes the size off again, so a record must report the same size
    // when it leaves as when it was added, or the total drifts.
    const auto *r = static_cast<TBaseRecord *>(static_cast<TObject *>(Ptr));
    if (Action == lnAdded)
        FTotalSize += r->TotalSize();
    else
        FTotalSize -= r->TotalSize();
    TObjectList::Notify(Ptr, Action);
}

// Empties the list from its end without a Notify per record. The total is therefore zeroed
// directly, and Cleared() lets a derived list reset its own counters.
void TBaseRecordList::Clear()
{
    TListSlots &Slots = Storage();
    // Already empty, as every list is again while its owner goes.
    if (Slots.empty() && Slots.capacity() <= TListSlots::Block) {
        FTotalSize = 0;
        return;
    }
    bool Any = false;
    while (!Slots.empty()) {
        // Trailing empty slots are cut in one step back to the last assigned item, so a sparse row
        // list is not walked slot by slot.
        if (!Slots.back()) {
            Slots.resize(size_t(PrevAssigned(Count() - 1) + 1));
            continue;
        }
        // The last block's slots leave at once (a row of a sheet holds hundreds of cells), then
        // their records go, last first.
        constexpr size_t Block = TListSlots::Block;
        void *gone[Block];
        size_t k = 0;
        // Rounding n - 1 down finds the start of the last block that holds anything: with n = 2 *
        // Block + 3, from is 2 * Block and three slots go; with n = 2 * Block, from is Block and a
        // full block goes.
        const size_t n = Slots.size(), from = (n - 1) / Block * Block;
        for (size_t i = n; i-- > from;)
            if (void *p = Slots[i])
                gone[k++] = p;
        // The slots shrink before the records are deleted, so the list holds no pointer to a freed
        // record while destructors run.
        Slots.resize(from);
        Any = true;
        if (OwnsObjects())
            for (size_t i = 0; i < k; ++i)
                delete static_cast<TObject *>(gone[i]);
    }
    Slots.shrink_to_fit();
    FTotalSize = 0;
    if (Any)
        Cleared();
}

void TBaseRecordList::SaveToStream(TOle2File *DataStream)
{
    for (int i = 0; i < Count(); ++i)
        if (TBaseRecord *r = Items(i))
            r->SaveToStream(DataStream);
}

// Appends copies after the items already here. Each source slot i maps to base + i, so gaps keep
// their relative places.
void TBaseRecordList::CopyFrom(const TBaseRecordList *aBaseRecordList)
{
    if (!aBaseRecordList || aBaseRecordList->Count() == 0)
        return;
    // The slots are made at once (the empty ones between the items, as a row list's rows
    // without a ROW record, stay empty) and each copy is put in its own.
    const int base = Count(), n = aBaseRecordList->Count();
    TListSlots &Slots = Storage();
    Slots.resize(size_t(base + n));
    int i = 0;
    try {
        for (; i < n; ++i) {
            const TBaseRecord *src = aBaseRecordList->Items(i);
            if (!src) {
                // Stops one short of the next assigned item because the loop's own increment adds
                // the last step.
                i = aBaseRecordList->NextAssigned(i) - 1;
                continue;
            }
            TBaseRecord *r = src->CopyTo();
            Slots.set(size_t(base + i), r);
            // Setting the slot directly bypasses the list's usual notification, so it is sent by
            // hand to keep the size total and derived counters right.
            Notify(r, lnAdded);
        }
    } catch (...) {
        // As far as the copy came: the items before the one that failed (and that one, when
        // only its notification failed).
        Slots.resize(size_t(Slots[size_t(base + i)] ? base + i + 1 : base + i));
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// TBaseRowColRecordList

void TBaseRowColRecordList::Sort()
{
    // A list already in order stays as it is (the sort is stable), and so does its measured size.
    bool ordered = true;
    // An empty slot ranks as column -1, below any real column, and equal columns count as ordered.
    for (int i = 1; i < Count() && ordered; ++i) {
        const TBaseRowColRecord *a = Items(i - 1), *b = Items(i);
        ordered = (a ? a->Column() : -1) <= (b ? b->Column() : -1);
    }
    if (ordered) {
        Sorted = true;
        return;
    }
    // Nil items (none in a cell list) go first, so the search below can skip them.
    TList::Sort([](void *a, void *b) {
        const int ca = a ? static_cast<TBaseRowColRecord *>(static_cast<TObject *>(a))->Column() : -1;
        const int cb = b ? static_cast<TBaseRowColRecord *>(static_cast<TObject *>(b))->Column() : -1;
        return ca - cb;
    });
    Sorted = true;
    // Reports that positions have changed, because a row size measured in the old order may no
    // longer hold: different cells are now neighbours.
    Moved();
}

// Looks up a column and returns its index, or on a miss the place where it would be inserted. It
// may sort the list first, so indexes obtained earlier can be out of date afterwards.
bool TBaseRowColRecordList::Find(int32_t aItem, int32_t &Index)
{
    if (!Sorted)
        Sort();
    const auto key = [this](int32_t i) -> int64_t {
        const TBaseRowColRecord *r = Items(i);
        return r ? r->Column() : -1;
    };
    // Rows are mostly filled left to right: a column past the last one needs no search, and in a
    // row filled from its first column the column is its own index (the first one holding it
    // when the one before holds a smaller column).
    if (const int n = Count(); n > 0) {
        // With columns 0, 1, 2, 3 a search for 2 ends here at index 2. With columns 0, 2, 2 slot 2
        // also holds 2, but slot 1 is not smaller, so the full search decides between the
        // duplicates.
        if (aItem >= 0 && aItem < n && key(aItem) == aItem && (aItem == 0 || key(aItem - 1) < aItem)) {
            Index = aItem;
            return true;
        }
        if (key(n - 1) < aItem) {
            Index = n;
            return false;
        }
    }
    return FindSortedKey(Count(), aItem, key, Index);
}

void TBaseRowColRecordList::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    // Records are about to change their coordinates in place, which no add or remove notification
    // would reveal, so a cached size has to be invalidated here.
    Moved();
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        Items(i)->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TBaseRowColRecordList::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos,
                                                     int32_t aColCount, const TSheetInfo &SheetInfo)
{
    Moved();
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        Items(i)->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TBaseRowColRecordList::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        if (TBaseRowColRecord *r = Items(i); InRange(r, CellRange))
            r->SaveToStream(DataStream);
}

int64_t TBaseRowColRecordList::TotalRangeSize(const TXlsCellRange &CellRange, bool NeedsRecalc)
{
    int64_t n = 0;
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        if (TBaseRowColRecord *r = Items(i); InRange(r, CellRange))
            n += r->FixTotalSize(NeedsRecalc);
    return n;
}

// ---------------------------------------------------------------------------------------------
// TCellRecordList

void TCellRecordList::Notify(void *Ptr, TListNotification Action)
{
    // Counts cells whose size may change while they sit in the row. Outside InsertCell and
    // DeleteCell, which set FEditing and correct FSize themselves, any change to the list makes
    // the cached size unknown.
    if (Ptr) {
        const int32_t variable = FixedSizeCell(static_cast<TBaseRecord *>(static_cast<TObject *>(Ptr))) ? 0 : 1;
        FVariableCells += Action == lnAdded ? variable : -variable;
    }
    if (!FEditing)
        FSizeKnown = false;
    TBaseRowColRecordList::Notify(Ptr, Action);
}

void TCellRecordList::Cleared()
{
    FVariableCells = 0;
    if (!FEditing)
        FSizeKnown = false;
}

// The bytes one cell contributes given its neighbours: a whole record when it stands alone,
// otherwise the first, middle or last part of a run. Three joinable cells thus cost first + middle
// + last. Cells beyond column 255 cost nothing because they are not written.
int64_t TCellRecordList::CellSize(int Index) const
{
    const TCellRecord *c = Items(Index);
    if (!c || c->Column() > FullRange.Right)
        return 0;
    const bool joinsPrevious = Index > 0 && Items(Index - 1) && Items(Index - 1)->Column() <= FullRange.Right
                               && Items(Index - 1)->CanJoinNext(const_cast<TCellRecord *>(c), FullRange.Right);
    const bool joinsNext = Index + 1 < Count() && c->CanJoinNext(Items(Index + 1), FullRange.Right);
    if (joinsPrevious)
        return joinsNext ? c->TotalSizeMid() : c->TotalSizeLast();
    return joinsNext ? c->TotalSizeFirst() : c->TotalSize();
}

// Out-of-range ends are clipped, so callers can pass Index - 1 at the start of the list or Index +
// 1 at its end.
int64_t TCellRecordList::CellsSize(int First, int Last) const
{
    int64_t n = 0;
    for (int i = std::max(First, 0); i <= Last && i < Count(); ++i)
        n += CellSize(i);
    return n;
}

// Inserts a cell and, when the row's size is known, adjusts it from the neighbours alone instead
// of measuring the row again. If the size was unknown or a variable-size cell is involved, it is
// left unknown for the next full measurement.
void TCellRecordList::InsertCell(int Index, TCellRecord *aRecord)
{
    const bool known = FSizeKnown && FSizeMoves == FMoves && FVariableCells == 0 && FixedSizeCell(aRecord);
    if (known && Index == Count() && Index > 0 && Items(Index - 1) && aRecord->Column() <= FullRange.Right) {
        // Appending, as a sheet is mostly filled: only the last cell's part in a run can change.
        const TCellRecord *last = Items(Index - 1);
        const TCellRecord *beforeLast = Index > 1 ? Items(Index - 2) : nullptr;
        const bool lastJoinsPrevious = beforeLast && beforeLast->Column() <= FullRange.Right
                                       && beforeLast->CanJoinNext(const_cast<TCellRecord *>(last), FullRange.Right);
        // Starts from a cell standing alone. If it joins the last one, it costs a last part, and
        // the old last cell changes role: after a run A, B, adding C gives last(C) + middle(B) -
        // last(B); after a lone B it gives last(C) + first(B) - whole(B).
        int64_t delta = aRecord->TotalSize();
        if (last->Column() <= FullRange.Right && last->CanJoinNext(aRecord, FullRange.Right)) {
            delta = aRecord->TotalSizeLast();
            delta += lastJoinsPrevious ? last->TotalSizeMid() - last->TotalSizeLast()
                                       : last->TotalSizeFirst() - last->TotalSize();
        }
        FEditing = true;
        TBaseRowColRecordList::Insert(Index, aRecord);
        FEditing = false;
        FSize += delta;
        FSizeKnown = true;
        return;
    }
    // Only the two cells around the gap can change their part in a run. Inserting at 3 compares
    // old cells 2 and 3 with new cells 2, 3 and 4, where the old cell 3 is now 4.
    const int64_t before = known ? CellsSize(Index - 1, Index) : 0;
    FEditing = true;
    TBaseRowColRecordList::Insert(Index, aRecord);
    FEditing = false;
    if (known)
        FSize += CellsSize(Index - 1, Index + 1) - before;
    FSizeKnown = known;
}

// Adds n cells in one go and takes them over: each one ends up in the list or, after a failure, is
// deleted here, so the caller must not free them.
void TCellRecordList::AppendCells(TCellRecord *const *Cells, int n)
{
    TListSlots &Slots = Storage();
    const size_t base = Slots.size();
    int i = 0;
    const TCellRecord *last = base > 0 ? Items(int(base) - 1) : nullptr;
    try {
        // The slots are made at once, not doubled cell by cell.
        Slots.resize(base + size_t(n));
        for (; i < n; ++i) {
            TCellRecord *c = Cells[i];
            // The flag survives only while columns rise strictly. A duplicate column clears it
            // too, which costs no more than a check of the order at the next Find.
            Sorted = base + size_t(i) == 0 || (Sorted && last && c && last->Column() < c->Column());
            Slots.set(base + size_t(i), c);
            last = c;
            if (!c)
                continue;
            // What Notify counts of an added record.
            FVariableCells += FixedSizeCell(c) ? 0 : 1;
            if (!FEditing)
                FSizeKnown = false;
            AdaptSize(c->TotalSize());
        }
    } catch (...) {
        // Cuts the list back to the cells finished so far; the failing cell and those after it are
        // then deleted.
        Slots.resize(base + size_t(i));
        for (; i < n; ++i)
            delete Cells[i];
        throw;
    }
}

void TCellRecordList::DeleteCell(int Index)
{
    // The mirror image of InsertCell: the deleted cell and both neighbours are measured before,
    // the two cells that have become adjacent after. These may now join into one run, so their
    // sizes can change as well.
    const bool known = FSizeKnown && FSizeMoves == FMoves && FVariableCells == 0;
    const int64_t before = known ? CellsSize(Index - 1, Index + 1) : 0;
    FEditing = true;
    Delete(Index);
    FEditing = false;
    if (known)
        FSize += CellsSize(Index - 1, Index) - before;
    FSizeKnown = known;
}

// Tells whether a range takes in all that would be written of this row, so that the whole-row size
// applies. The first cell's row stands for all, since a list holds one row. With a last column of
// 12, a range of columns 0 to 20 covers the row and 0 to 10 does not; with a last column of 300, a
// right bound of 255 is enough.
bool TCellRecordList::CoversRow(const TXlsCellRange &CellRange) const
{
    if (Count() == 0)
        return true;
    // Sorted, the last cell has the highest column; cells past the sheet's last column are never
    // written, whatever the range.
    const TCellRecord *first = Items(0), *last = Items(Count() - 1);
    return Sorted && first && last && first->Row() >= CellRange.Top && first->Row() <= CellRange.Bottom
           && CellRange.Left <= 0 && CellRange.Right >= std::min<int32_t>(last->Column(), FullRange.Right);
}

// Returns -1 for an unknown size, because 0 is a valid answer for an empty row. A cached size
// counts only if nothing has moved since it was measured and no cell is of variable size.
int64_t TCellRecordList::KnownSize(const TXlsCellRange &CellRange) const
{
    if (!FSizeKnown || FSizeMoves != FMoves || FVariableCells != 0)
        return -1;
    if (Count() == 0)
        return 0;
    return CoversRow(CellRange) ? FSize : -1;
}

int64_t TCellRecordList::FixTotalSize(bool NeedsRecalc) { return TotalRangeSize(FullRange, NeedsRecalc); }

void TCellRecordList::SaveToStream(TOle2File *DataStream) { SaveRangeToStream(DataStream, FullRange); }

void TCellRecordList::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    SaveOrMeasure(DataStream, CellRange, false);
}

// Answers from the cache when it can, otherwise measures with the same walk that saving uses. A
// partial range is never cached, as FSize stands for the whole row.
int64_t TCellRecordList::TotalRangeSize(const TXlsCellRange &CellRange, bool NeedsRecalc)
{
    const int64_t known = KnownSize(CellRange);
    if (known >= 0)
        return known;
    const int64_t n = SaveOrMeasure(nullptr, CellRange, NeedsRecalc);
    // A row measured whole keeps its size while only InsertCell and DeleteCell change it.
    if (FVariableCells == 0 && Count() > 0 && CoversRow(CellRange)) {
        FSize = n;
        FSizeKnown = true;
        FSizeMoves = FMoves;
    }
    return n;
}

// Walks the cells once, merging joinable neighbours into runs, and returns the bytes. With a null
// DataStream it only measures; sharing the walk keeps run boundaries the same for measuring and
// writing.
int64_t TCellRecordList::SaveOrMeasure(TOle2File *DataStream, const TXlsCellRange &CellRange, bool NeedsRecalc)
{
    int first = 0;
    while (first < Count() && !Items(first))
        ++first;
    // The first assigned cell decides for the whole list, which is taken to hold a single row.
    if (first >= Count() || Items(first)->Row() < CellRange.Top || Items(first)->Row() > CellRange.Bottom)
        return 0;
    // Gives null past the end. CanJoinNext has to refuse a null neighbour, since otherwise the run
    // loop would step beyond the last cell.
    const auto at = [this](int i) { return i < Count() ? Items(i) : nullptr; };
    int64_t total = 0;
    int i = first;
    while (i < Count()) {
        TCellRecord *cur = Items(i);
        if (!cur || cur->Column() < CellRange.Left || cur->Column() > CellRange.Right) {
            ++i;
            continue;
        }
        if (!cur->CanJoinNext(at(i + 1), CellRange.Right)) {
            if (DataStream)
                cur->SaveToStream(DataStream);
            total += cur->FixTotalSize(NeedsRecalc);
            ++i;
            continue;
        }
        // The run is measured to its end before anything is written, because its first part is
        // saved with the size of the whole run. Four joined cells give first + 2 * middle + last,
        // and a pair has no middle part.
        int64_t joined = cur->TotalSizeFirst();
        int last = i + 1;
        while (Items(last)->CanJoinNext(at(last + 1), CellRange.Right)) {
            joined += Items(last)->TotalSizeMid();
            ++last;
        }
        joined += Items(last)->TotalSizeLast();
        total += joined;
        if (DataStream) {
            // The run's size is passed as 16 bits, so a run has to stay below 65536 bytes.
            cur->SaveFirstMul(DataStream, uint16_t(joined));
            for (int k = i + 1; k < last; ++k)
                Items(k)->SaveMidMul(DataStream);
            Items(last)->SaveLastMul(DataStream);
        }
        i = last + 1;
    }
    return total;
}

// ---------------------------------------------------------------------------------------------
// TRowRecordList

int TRowRecordList::AddRecord(TRowRecord *aRecord)
{
    // Puts the record in the slot of its row number and takes ownership, deleting it before
    // throwing if the row already exists. With three slots, adding row 7 grows the list to eight
    // and leaves slots 3 to 6 empty.
    const int r = aRecord->Row();
    if (r < Count()) {
        if (TBaseRowColRecordList::Items(r)) {
            delete aRecord;
            throw Exception(QString::fromLatin1(SDuplicatedRow));
        }
        TBaseRowColRecordList::SetItems(r, aRecord);
    } else {
        // Sized once: an Add after the empty rows would copy them into a list twice as long.
        SetCount(r + 1);
        TBaseRowColRecordList::SetItems(r, aRecord);
    }
    return r;
}

// Unlike the base accessor, which gives null for an empty slot, this one throws for a missing row.
// Code that accepts gaps calls the base version or checks HasRow first.
TRowRecord *TRowRecordList::Items(int Index) const
{
    TBaseRowColRecord *r = Index >= 0 && Index < Count() ? TBaseRowColRecordList::Items(Index) : nullptr;
    if (!r)
        throw Exception(Format(QString::fromLatin1(SMissingRow), {Index}));
    return static_cast<TRowRecord *>(r);
}

bool TRowRecordList::HasRow(int32_t Index) const
{
    return Index >= 0 && Index < Count() && TBaseRowColRecordList::Items(Index);
}

void TRowRecordList::AddRow(uint16_t Index)
{
    if (!HasRow(Index))
        AddRecord(TRowRecord::CreateStandard(Index));
}

uint16_t TRowRecordList::RowHeight(int32_t aRow) const { return HasRow(aRow) ? Items(aRow)->Height() : 0; }

void TRowRecordList::SetRowHeight(int32_t aRow, uint16_t Height)
{
    // Creates a standard row if there is none, so the accesses below cannot hit an empty slot.
    AddRow(uint16_t(aRow));
    Items(aRow)->SetHeight(Height);
    Items(aRow)->ManualHeight();
}

void TRowRecordList::AutoRowHeight(int32_t aRow, bool Value)
{
    // A missing row is not created here, unlike in SetRowHeight; IsAutoRowHeight reports such a
    // row as automatic.
    if (!HasRow(aRow))
        return;
    if (Value)
        Items(aRow)->AutoHeight();
    else
        Items(aRow)->ManualHeight();
}

bool TRowRecordList::IsAutoRowHeight(int32_t aRow) const { return HasRow(aRow) ? Items(aRow)->IsAutoHeight() : true; }

int64_t TRowRecordList::TotalRangeSize(const TXlsCellRange &CellRange, bool NeedsRecalc)
{
    // Only the range's rows matter, not its columns. Each row from Top to Bottom must have a
    // record, or Items throws.
    int64_t n = 0;
    for (int32_t r = CellRange.Top; r <= CellRange.Bottom; ++r)
        n += Items(r)->FixTotalSize(NeedsRecalc);
    return n;
}

void TRowRecordList::CalcGuts(TGutsRecord *Guts) const
{
    int32_t level = 0;
    // The low three bits of a row's options hold its outline level, 0 to 7: options of 0x143 give
    // level 3. The deepest level goes to the guts record, or 0 when there are no rows.
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        level = std::max<int32_t>(level, Items(i)->Options() & 7);
    Guts->SetRowLevel(level);
}

void TRowRecordList::DeleteRows(uint16_t aRow, uint16_t aRowCount, const TSheetInfo &SheetInfo)
{
    // The sum is computed as int, so it does not wrap at 65536, and it is limited to the rows
    // present. With ten slots, deleting 3 rows at 5 removes slots 5 to 7.
    const int end = std::min<int>(aRow + aRowCount, Count());
    if (end > aRow)
        DeleteRange(aRow, end - aRow);
    // The remaining slots have already closed the gap, so the records now found from aRow on get
    // the same shift in their own row numbers. In the example above, old rows 8 and 9 sit in slots
    // 5 and 6.
    for (int i = NextAssigned(aRow); i < Count(); i = NextAssigned(i + 1))
        TBaseRowColRecordList::Items(i)->ArrangeInsertRowsAndCols(aRow, -aRowCount, 0, 0, SheetInfo);
}

// Opens all the empty slots for the copies at once and returns how far the source rows moved.
// Copying rows 5 to 6 twice to row 3 opens 4 slots and returns 4; copying rows 2 to 3 to row 8
// returns 0. A destination inside the source block would split it, so -1 is returned and the list
// stays untouched.
int32_t MakeRoomForRowCopies(TList &Rows, int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount)
{
    if (FirstRow < DestRow && LastRow >= DestRow)
        return -1;
    const int32_t n = (LastRow - FirstRow + 1) * aCount;
    // A destination beyond the end needs the list padded first, so that the insert position
    // exists.
    if (Rows.Count() < DestRow)
        Rows.SetCount(DestRow);
    Rows.InsertEmpty(DestRow, n);
    return FirstRow >= DestRow ? n : 0;
}

void TRowRecordList::InsertAndCopyRows(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                       const TSheetInfo &SheetInfo)
{
    const int32_t n = LastRow - FirstRow + 1;
    // Records from the destination on are renumbered while they still sit in their old slots; the
    // slots themselves move afterwards.
    for (int i = NextAssigned(DestRow); i < Count(); i = NextAssigned(i + 1))
        TBaseRowColRecordList::Items(i)->ArrangeInsertRowsAndCols(DestRow, n * aCount, 0, 0, SheetInfo);
    if (const int32_t moved = MakeRoomForRowCopies(*this, FirstRow, LastRow, DestRow, aCount); moved >= 0) {
        int32_t index = DestRow;
        for (int32_t k = 0; k < aCount; ++k)
            for (int32_t r = FirstRow; r <= LastRow; ++r, ++index) {
                const int32_t source = r + moved;
                // A source row without a record leaves its target slot empty, while index still
                // advances, so later copies land on their own rows.
                if (source < 0 || source >= Count() || !TBaseRowColRecordList::Items(source))
                    continue;
                std::unique_ptr<TBaseRowColRecord> copy(CopyOf(TBaseRowColRecordList::Items(source)));
                // The offset is taken from the copy's current row number, which already includes
                // the renumbering above. Copying rows 5 to 6 twice to row 3, the first source is
                // in slot 9 with row 9, so its copy moves by 3 - 9 = -6.
                copy->ArrangeCopyRowsAndCols(index - copy->Row(), 0);
                TBaseRowColRecordList::SetItems(index, copy.release());
            }
        return;
    }
    int32_t index = DestRow, shift = 0;
    for (int32_t k = 0; k < aCount; ++k) {
        for (int32_t r = FirstRow; r <= LastRow; ++r) {
            const int32_t source = r + shift;
            std::unique_ptr<TBaseRowColRecord> copy;
            if (source >= 0 && source < Count() && TBaseRowColRecordList::Items(source)) {
                copy.reset(CopyOf(TBaseRowColRecordList::Items(source)));
                copy->ArrangeCopyRowsAndCols(index - copy->Row(), 0);
            }
            // Insert needs an existing position, so the list is filled with empty slots up to
            // index.
            while (Count() < index)
                TObjectList::Add(nullptr);
            TBaseRowColRecordList::Insert(index, copy.get());
            copy.release();
            ++index;
            if (FirstRow >= DestRow)
                ++shift;
        }
    }
}
