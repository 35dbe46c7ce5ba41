/*
 * Keeps a sheet's manual page breaks in one list per axis, fills the lists from page break records
 * and writes them back. Loaded records, single breaks and copies go through Find, whose miss
 * yields the index where InsertNew puts the new item, so the order and the one break per place
 * hold without another sort. Add instead appends and clears Sorted, and the next Find or
 * SaveToStream sorts again. The list code is one template that takes what differs between rows and
 * columns from TBreakKind.
 */
#include "xlsAdapter/records/duzUXlsPageBreaks.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <memory>
#include <vector>

namespace {

const char *const STooManyPageBreaks = "Too many manual Page breaks for this sheet";
// The most breaks one record of a sheet may hold.
constexpr int32_t MaxPageBreaks = 1026;

// What tells the twins apart.
template <class TBreak> struct TBreakKind;

// Place returns a reference, so DeletePlaces and InsertPlaces can move a break by writing through
// it. A new break spans columns 0 to 255, the full width of the sheet.
template <> struct TBreakKind<THPageBreak>
{
    static constexpr uint16_t Id = xlr_HORIZONTALPAGEBREAKS;
    static constexpr int32_t Max = 65535;
    static uint16_t &Place(THBreakData &b) { return b.Row; }
    static THBreakData New(uint16_t aRow) { return {aRow, 0, 255}; }
    static int32_t Low(const TXlsCellRange &R) { return R.Top; }
    static int32_t High(const TXlsCellRange &R) { return R.Bottom; }
    // Fills 6 bytes from Pos, in the word order THPageBreakRecord::BreakData reads.
    static void Put(uint8_t *d, int32_t Pos, const THBreakData &b)
    {
        SetWord(d, Pos, b.Row);
        SetWord(d, Pos + 2, b.Col1);
        SetWord(d, Pos + 4, b.Col2);
    }
};

// The same for columns: a place is at most 255 and a new break spans rows 0 to 65535.
template <> struct TBreakKind<TVPageBreak>
{
    static constexpr uint16_t Id = xlr_VERTICALPAGEBREAKS;
    static constexpr int32_t Max = 255;
    static uint16_t &Place(TVBreakData &b) { return b.Col; }
    static TVBreakData New(uint16_t aCol) { return {aCol, 0, 65535}; }
    static int32_t Low(const TXlsCellRange &R) { return R.Left; }
    static int32_t High(const TXlsCellRange &R) { return R.Right; }
    static void Put(uint8_t *d, int32_t Pos, const TVBreakData &b)
    {
        SetWord(d, Pos, b.Col);
        SetWord(d, Pos + 2, b.Row1);
        SetWord(d, Pos + 4, b.Row2);
    }
};

[[noreturn]] void TooManyPageBreaks() { throw Exception(QString::fromLatin1(STooManyPageBreaks)); }

template <class TBreak> uint16_t PlaceOf(TBreak *b) { return TBreakKind<TBreak>::Place(b->BreakData); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Records

TPageBreakRecord::TPageBreakRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TBaseRecord(aId, aData, aDataSize)
{
    // The count word must be there before Count() can be read for the second check. That one
    // covers all breaks: 3 of them need 2 + 6 * 3 = 20 bytes.
    CheckSize(2);
    CheckSize(2 + 6 * int32_t(Count()));
}

void TPageBreakRecord::Words(int32_t i, uint16_t &w0, uint16_t &w1, uint16_t &w2) const
{
    // The constructor has matched the data size to the count, so an index below Count() stays
    // inside the data.
    if (i < 0 || i >= Count())
        TList::Error(QStringLiteral("List index out of bounds (%d)"), i);
    w0 = GetWord(Data, 2 + 6 * i);
    w1 = GetWord(Data, 4 + 6 * i);
    w2 = GetWord(Data, 6 + 6 * i);
}

THBreakData THPageBreakRecord::BreakData(int32_t i) const
{
    THBreakData b;
    Words(i, b.Row, b.Col1, b.Col2);
    return b;
}

TVBreakData TVPageBreakRecord::BreakData(int32_t i) const
{
    TVBreakData b;
    Words(i, b.Col, b.Row1, b.Row2);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Lists

template <class TBreak, class TRecord> void TPageBreakList<TBreak, TRecord>::Sort()
{
    // The list hands over untyped pointers, so each is taken as a TObject first and then cast down
    // to TBreak. Places are 16 bits wide, so their difference cannot overflow an int.
    TList::Sort([](void *a, void *b) {
        return int(PlaceOf(static_cast<TBreak *>(static_cast<TObject *>(a))))
               - int(PlaceOf(static_cast<TBreak *>(static_cast<TObject *>(b))));
    });
    Sorted = true;
}

// A binary search. With breaks at 5, 9 and 20, a search for 10 looks at 9, then at 20, and ends
// with lo = 2, the index where 10 belongs.
template <class TBreak, class TRecord> bool TPageBreakList<TBreak, TRecord>::Find(int32_t aPlace, int32_t &Index)
{
    if (!Sorted)
        Sort();
    int32_t lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t p = PlaceOf(Items(mid));
        if (p == aPlace) {
            Index = mid;
            return true;
        }
        if (p < aPlace)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    Index = lo;
    return false;
}

template <class TBreak, class TRecord> int TPageBreakList<TBreak, TRecord>::Add(TBreak *aBreak)
{
    // Holds the break until the base list has taken it, so an exception on the way frees it.
    std::unique_ptr<TBreak> owned(aBreak);
    // More than a record may hold would be written as a record no reader takes.
    if (Count() >= MaxPageBreaks)
        TooManyPageBreaks();
    Sorted = false;
    const int i = TBaseList::Add(aBreak);
    owned.release();
    return i;
}

template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::InsertNew(int32_t Index, const TData &aBreakData)
{
    // Sorted is left alone, so Index has to come from a Find for this same place, with no change
    // to the list in between.
    if (Count() >= MaxPageBreaks)
        TooManyPageBreaks();
    std::unique_ptr<TBreak> b(new TBreak(aBreakData));
    Insert(Index, b.get());
    b.release();
}

template <class TBreak, class TRecord> void TPageBreakList<TBreak, TRecord>::AddRecord(TRecord *aRecord)
{
    std::unique_ptr<TRecord> owned(aRecord);
    for (int32_t i = 0; i < aRecord->Count(); ++i) {
        auto data = aRecord->BreakData(i);
        int32_t index = 0;
        // When a place comes up again, the break already held stays, with its own span.
        if (!Find(TBreakKind<TBreak>::Place(data), index))
            InsertNew(index, data);
    }
}

template <class TBreak, class TRecord> void TPageBreakList<TBreak, TRecord>::AddAt(int32_t aPlace)
{
    // The limit is checked first, also for a place that already has a break.
    if (Count() > MaxPageBreaks - 1)
        TooManyPageBreaks();
    uint16_t place = 0;
    // Adding to zero turns this into a range check: a place outside the sheet raises here instead
    // of being cut down to 16 bits.
    IncWordChecked(place, aPlace, TBreakKind<TBreak>::Max);
    int32_t index = 0;
    if (!Find(place, index))
        InsertNew(index, TBreakKind<TBreak>::New(place));
}

template <class TBreak, class TRecord> void TPageBreakList<TBreak, TRecord>::DeleteBreak(int32_t aPlace)
{
    int32_t index = 0;
    if (Find(aPlace, index))
        Delete(index);
}

template <class TBreak, class TRecord> bool TPageBreakList<TBreak, TRecord>::HasPageBreak(int32_t aPlace)
{
    int32_t index = 0;
    return Find(aPlace, index);
}

template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::CheckRoomFor(const std::vector<int32_t> &Places)
{
    // As AddAt counts: the limit is checked first, also for a place that already has a break.
    int64_t n = Count();
    // n is the count the list would have reached. With 1025 breaks held and two new places, the
    // first brings n to 1026 and the second raises.
    for (const int32_t place : Places) {
        if (n > MaxPageBreaks - 1)
            TooManyPageBreaks();
        int32_t index = 0;
        if (!Find(place, index))
            ++n;
    }
}

template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::CopyFrom(const TPageBreakList *aBreakList)
{
    if (!aBreakList)
        return;
    // Through the sorted insertion, so the copy keeps one break per place and the record's limit.
    for (int i = 0; i < aBreakList->Count(); ++i) {
        auto data = aBreakList->Items(i)->BreakData;
        int32_t index = 0;
        if (!Find(TBreakKind<TBreak>::Place(data), index))
            InsertNew(index, data);
    }
}

// Breaks inside the deleted stretch go and later ones move up. With breaks at 3, 6 and 12,
// deleting 4 places from 5 removes 6, turns 12 into 8 and leaves 3. The order survives, so no new
// sort is needed.
template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::DeletePlaces(int32_t aPlace, int32_t aCount)
{
    if (aCount <= 0)
        return;
    int32_t first = 0;
    Find(aPlace, first);
    // Runs backwards, so a Delete does not shift the items still to be visited.
    for (int32_t i = Count() - 1; i >= first; --i) {
        uint16_t &p = TBreakKind<TBreak>::Place(Items(i)->BreakData);
        if (int64_t(p) < int64_t(aPlace) + aCount)
            Delete(i);
        else
            p = uint16_t(p - aCount);
    }
}

// A break standing exactly at aPlace moves too. All moved breaks shift by the same amount, so the
// list stays sorted.
template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::InsertPlaces(int32_t aPlace, int32_t aCount)
{
    int32_t first = 0;
    Find(aPlace, first);
    // Every move is checked before any is made, so a refused one leaves the list as it was.
    std::vector<uint16_t> moved;
    for (int32_t i = first; i < Count(); ++i) {
        uint16_t p = PlaceOf(Items(i));
        IncWordChecked(p, aCount, TBreakKind<TBreak>::Max);
        moved.push_back(p);
    }
    for (int32_t i = first; i < Count(); ++i)
        TBreakKind<TBreak>::Place(Items(i)->BreakData) = moved[size_t(i - first)];
}

// Both ends count as inside. With breaks at 3, 8 and 12, the range 4 to 10 gives First = 1; the
// search for 10 misses at index 2, so Last steps back to 1 and just the break at 8 is taken.
template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::RangeBounds(const TXlsCellRange &CellRange, int32_t &First, int32_t &Last)
{
    Find(TBreakKind<TBreak>::Low(CellRange), First);
    if (!Find(TBreakKind<TBreak>::High(CellRange), Last))
        --Last;
}

template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::Write(TOle2File *DataStream, int32_t First, int32_t Last)
{
    const int32_t n = Last - First + 1;
    // An empty selection writes no record at all; TotalSize and TotalRangeSize return 0 for it to
    // match.
    if (n <= 0)
        return;
    const int32_t size = 2 + 6 * n;
    std::unique_ptr<uint8_t[]> d(new uint8_t[size_t(size)]);
    SetWord(d.get(), 0, n);
    for (int32_t i = 0; i < n; ++i)
        TBreakKind<TBreak>::Put(d.get(), 2 + 6 * i, Items(First + i)->BreakData);
    DataStream->WriteHeader(TBreakKind<TBreak>::Id, uint16_t(size));
    DataStream->WriteRawMem(d.get(), size);
}

template <class TBreak, class TRecord> void TPageBreakList<TBreak, TRecord>::SaveToStream(TOle2File *DataStream)
{
    // Write takes the items by index, so they must be in order first. SaveRangeToStream gets this
    // from the Find calls in RangeBounds.
    if (!Sorted)
        Sort();
    Write(DataStream, 0, Count() - 1);
}

template <class TBreak, class TRecord>
void TPageBreakList<TBreak, TRecord>::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    int32_t first = 0, last = 0;
    RangeBounds(CellRange, first, last);
    Write(DataStream, first, last);
}

template <class TBreak, class TRecord> int64_t TPageBreakList<TBreak, TRecord>::TotalSize()
{
    // 4 bytes of record header, 2 of count and 6 per break; this has to agree with what Write puts
    // out.
    return Count() > 0 ? 6 + 6 * int64_t(Count()) : 0;
}

template <class TBreak, class TRecord>
int64_t TPageBreakList<TBreak, TRecord>::TotalRangeSize(const TXlsCellRange &CellRange)
{
    int32_t first = 0, last = 0;
    RangeBounds(CellRange, first, last);
    return last >= first ? 6 + 6 * int64_t(last - first + 1) : 0;
}

// The member bodies are visible only here and the header declares both instances extern, so
// without these two lines their users would not link.
template class TPageBreakList<THPageBreak, THPageBreakRecord>;
template class TPageBreakList<TVPageBreak, TVPageBreakRecord>;
