/*
 * Keeps Escher drawing data as a tree of records that can be loaded, copied, edited and written
 * back. CreateEscherRecord picks a class from each header; containers hold child records, the
 * others raw body bytes. Many records enter a cache shared by their sheet or by the drawing group
 * when they are made, and their destructors take them out again. Loading can stop for client data
 * and be resumed later. Saving takes two passes: SplitRecords fills a TBreakList, then
 * SaveToStream writes the same bytes in the same order through it.
 */
#include "xlsAdapter/drawing/duzUEscherRecords.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/drawing/duzUEscherOtherRecords.h"
#include "xlsAdapter/drawing/duzUXlsClientData.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char *const SErrLoadingEscher = "Error loading Escher record";
const char *const SLogicalError = "Tarvix: Logical Error";
const char *const SEscherNotLoaded = "Escher record is not fully loaded";
const char *const SDuplicatedDg = "Error loading Escher record. Duplicated Dg";
const char *const SDuplicatedDgg = "Error loading Escher record. Duplicated Dgg";
const char *const SDuplicatedBStore = "Error loading Escher record. Duplicated BStore";
const char *const SDuplicatedSolver = "Error loading Escher record. Duplicated Solver container";

[[noreturn]] void Fail(const char *Msg) { throw Exception(QString::fromLatin1(Msg)); }

// Makes R the one record of its kind that an index points to.
template <class T> void RegisterUnique(T *&Slot, T *R, const char *Duplicated)
{
    // The throw happens inside the second record's constructor, so that record's own destructor
    // does not run and the slot goes on pointing to the first one.
    if (Slot)
        Fail(Duplicated);
    Slot = R;
}

// Records of the group tree share an index without caches; one of a sheet's drawing (which has
// caches) is held as read but is not the workbook's, or a sheet could replace the group's store.
bool InGroupTree(const TEscherDwgCache *aDwgCache) { return !aDwgCache || !aDwgCache->Shape; }

// Clears the slot only for the record it points to. A store held in a sheet's drawing was not
// registered, so its destructor must leave the group's slot alone.
template <class T> void Unregister(T *&Slot, const T *R)
{
    if (Slot == R)
        Slot = nullptr;
}

// Callers subtract in 64 bits before asking for the sign, so the difference of two 32-bit sizes
// cannot overflow.
int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Compares as unsigned bytes, the first difference deciding. A count of zero or less gives 0.
int CompareBytes(const uint8_t *a, const uint8_t *b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Takes the first entry of every object of Gone (sorted) out of the slots in one pass, keeping
// the others (nil ones too) in order; taken is room for marks.
void DropSorted(TListSlots &Slots, const std::vector<const TObject *> &Gone, std::vector<bool> &taken)
{
    if (Gone.empty())
        return;
    // One mark for each entry of Gone lets a pointer listed twice take out two slots and no more.
    // With Gone {A, A, B} and slots {A, C, A, A}, the first two A's go and {C, A} stays.
    taken.assign(Gone.size(), false);
    size_t kept = 0;
    for (size_t i = 0; i < Slots.size(); ++i) {
        void *p = Slots[i];
        if (p) {
            // Compared as addresses only: the records of Gone are freed.
            const auto *r = static_cast<const TObject *>(p);
            auto at = std::lower_bound(Gone.begin(), Gone.end(), r);
            while (at != Gone.end() && *at == r && taken[size_t(at - Gone.begin())])
                ++at;
            if (at != Gone.end() && *at == r) {
                taken[size_t(at - Gone.begin())] = true;
                continue;
            }
        }
        // kept is never ahead of i, so this writes only over slots that were already read.
        Slots.set(kept++, p);
    }
    Slots.resize(kept);
}

} // namespace

QString ErrLoadingEscherText() { return QString::fromLatin1(SErrLoadingEscher); }
void ErrLoadingEscher() { Fail(SErrLoadingEscher); }
void LogicalError() { Fail(SLogicalError); }

// ---------------------------------------------------------------------------------------------
// TBreakList

void TBreakList::Add(int32_t aId, int32_t aSize)
{
    // Acum counts the data bytes up to and including this entry, without the 4-byte record
    // headers, which AcumSize adds by itself.
    const int64_t acum = (FEntries.empty() ? 0 : FEntries.back().Acum) + aSize;
    FEntries.push_back({aId, aSize, acum});
}

const TBreakList::TBreakEntry &TBreakList::Entry(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        LogicalError();
    return FEntries[size_t(Index)];
}

// The stream position where the next record header belongs: the start offset, the data before the
// break and 4 bytes for each header already written. With entries of sizes 0, 100 and 40 and
// ZeroPos 0, the headers go to 0, 104 and 148.
int64_t TBreakList::AcumSize() const { return Entry(CurrentPos).Acum + ZeroPos + 4 * int64_t(CurrentPos); }

int32_t TBreakList::CurrentId() const { return Entry(CurrentPos).Id; }

// An entry holds the id of the record that starts at its break but the size of the data that ends
// there. The length for a new header is therefore in the entry after it, so the list needs one
// more entry behind the last header written, or Entry throws.
int32_t TBreakList::CurrentSize() const { return Entry(CurrentPos + 1).Size; }

void TBreakList::CheckBreak(TOle2File *DataStream)
{
    // Writes a header if the stream stands exactly on a break. Being past it means that the bytes
    // written differ from what SplitRecords counted, and the file would be corrupt, so this
    // throws.
    const int64_t pos = DataStream->Position();
    const int64_t at = AcumSize();
    if (pos > at)
        LogicalError();
    if (pos == at) {
        DataStream->WriteHeader(uint16_t(CurrentId()), uint16_t(CurrentSize()));
        IncCurrent();
    }
}

void TBreakList::WriteSplit(TOle2File *DataStream, const uint8_t *p, int64_t n)
{
    // Cuts a block wherever a break falls: 50 bytes with room for 30 are written as 30, a header,
    // then 20. A break reached by the last byte is left for the next write, as AddSize also counts
    // it.
    while (n > 0) {
        CheckBreak(DataStream);
        const int64_t room = AcumSize() - DataStream->Position();
        const int64_t k = std::min(n, room);
        // A segment of size zero would give no room and loop forever, so it is an error.
        if (k <= 0)
            LogicalError();
        DataStream->WriteRawMem(p, k);
        p += k;
        n -= k;
    }
}

// ---------------------------------------------------------------------------------------------
// Caches

int TEscherRecordCache::Add(TEscherRecord *aRecord) { return TBaseList::Add(aRecord); }

TEscherRecord *TEscherRecordCache::Items(int Index) const
{
    return static_cast<TEscherRecord *>(TBaseList::Items(Index));
}

void TEscherRecordCache::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, TSheetSizes *dSheet, bool Forced,
                                                  const TSheetInfo &SheetInfo, int32_t aColCount, int32_t aColPos)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->ArrangeInsertRowsAndCols(aRowPos, aRowCount, dSheet, Forced, SheetInfo, aColCount, aColPos);
}

void TEscherRecordCache::RemoveAll(const std::vector<const TObject *> &Gone, std::vector<bool> &Marks)
{
    // The slots are rewritten directly through Storage(), so the change is counted here, even if
    // no entry turns out to go.
    ++FChanges;
    DropSorted(Storage(), Gone, Marks);
}

// While FreeRoots is deleting, Leaving is set and the record only notes its address; the lists are
// then cleaned in one pass. At other times it is searched for and removed at once. The list itself
// is not noted, since FreeRoots runs the same addresses over all the lists that use this.
void TEscherDwgCache::Leave(TEscherRecordCache *List, TEscherRecord *R)
{
    if (Leaving)
        Leaving->push_back(R);
    else
        List->Remove(R);
}

TEscherClientAnchorRecord *TEscherAnchorCache::Items(int Index) const
{
    return static_cast<TEscherClientAnchorRecord *>(TEscherRecordCache::Items(Index));
}

TEscherClientDataRecord *TEscherObjCache::Items(int Index) const
{
    return static_cast<TEscherClientDataRecord *>(TEscherRecordCache::Items(Index));
}

void TEscherObjCache::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    for (int i = 0; i < Count(); ++i)
        if (TBaseClientData *c = Items(i)->ClientData())
            c->ArrangeCopySheet(SheetInfo);
}

int TEscherShapeCache::Add(TEscherSPRecord *aRecord)
{
    // A shape is added by its constructor, before its body is filled and its id known, so no order
    // can be kept here. Sorting waits for the next Find.
    Sorted = false;
    return TEscherRecordCache::Add(aRecord);
}

TEscherSPRecord *TEscherShapeCache::Items(int Index) const
{
    return static_cast<TEscherSPRecord *>(TEscherRecordCache::Items(Index));
}

void TEscherShapeCache::Sort()
{
    TList::Sort([](void *a, void *b) {
        // The slots hold TObject addresses as void pointers, so the cast goes back through TObject
        // first. The ids are compared, not subtracted, because the difference of two unsigned
        // 32-bit ids may not fit an int.
        const uint32_t x = static_cast<TEscherSPRecord *>(static_cast<TObject *>(a))->ShapeId();
        const uint32_t y = static_cast<TEscherSPRecord *>(static_cast<TObject *>(b))->ShapeId();
        return x < y ? -1 : x > y ? 1 : 0;
    });
    Sorted = true;
}

// Finds the first shape with the id, or the place where it would go. A match does not end the
// search but moves hi below it, so equal ids give the leftmost. In 1025, 1026, 1026, 1030, looking
// for 1026 gives index 1 and true; 1028 gives index 3 and false.
bool TEscherShapeCache::Find(uint32_t aShapeId, int &Index)
{
    if (!Sorted)
        Sort();
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const uint32_t v = Items(mid)->ShapeId();
        if (v < aShapeId) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (v == aShapeId)
                found = true;
        }
    }
    Index = lo;
    return found;
}

void TEscherShapeCache::RemoveShape(TEscherSPRecord *aRecord)
{
    // Find leads to the first shape with this id, and the loop then walks the run of equal ids
    // comparing addresses, so that a different shape with the same id is not taken out instead.
    int i = 0;
    if (Find(aRecord->ShapeId(), i))
        for (; i < Count() && Items(i)->ShapeId() == aRecord->ShapeId(); ++i)
            if (Items(i) == aRecord) {
                Delete(i);
                return;
            }
    // A broken file may give two shapes one id, or a shape may have changed its id.
    Remove(aRecord);
}

TEscherOPTRecord *TEscherOPTCache::Items(int Index) const
{
    return static_cast<TEscherOPTRecord *>(TEscherRecordCache::Items(Index));
}

// ---------------------------------------------------------------------------------------------
// TEscherRecordList

int TEscherRecordList::Add(TEscherRecord *aRecord)
{
    Sorted = false;
    return TBaseList::Add(aRecord);
}

// Leaves Sorted as it is. In a sorted list the index must be the one Find returned, or later
// binary searches will miss records.
void TEscherRecordList::Insert(int Index, TEscherRecord *aRecord) { TBaseList::Insert(Index, aRecord); }

TEscherRecord *TEscherRecordList::Items(int Index) const
{
    return static_cast<TEscherRecord *>(TBaseList::Items(Index));
}

// Sorting and Find call CompareRec on the entries without testing for nil, so they suit only lists
// without nil slots, although saving, measuring and copying skip or keep such slots.
void TEscherRecordList::Sort()
{
    TList::Sort([](void *a, void *b) {
        return static_cast<TEscherRecord *>(static_cast<TObject *>(a))
            ->CompareRec(static_cast<TEscherRecord *>(static_cast<TObject *>(b)));
    });
    Sorted = true;
}

// The same leftmost search as for shapes, with CompareRec as the order. If nothing matches, Index
// is where the record can be inserted without breaking the order.
bool TEscherRecordList::Find(const TEscherRecord *aRecord, int &Index)
{
    if (!Sorted)
        Sort();
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Items(mid)->CompareRec(aRecord);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    Index = lo;
    return found;
}

void TEscherRecordList::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    for (int i = 0; i < Count(); ++i)
        if (TEscherRecord *r = Items(i))
            r->SaveToStream(DataStream, BreakList);
}

int64_t TEscherRecordList::TotalSizeNoSplit() const
{
    int64_t n = 0;
    for (int i = 0; i < Count(); ++i)
        if (const TEscherRecord *r = Items(i))
            n += r->TotalSizeNoSplit();
    return n;
}

// Takes the records out of the list without freeing them; FreeRoots deletes them itself
// afterwards.
void TEscherRecordList::ExtractAll(const std::vector<const TObject *> &Gone, std::vector<bool> &Marks)
{
    DropSorted(Storage(), Gone, Marks);
}

void TEscherRecordList::CopyFrom(const TEscherRecordList *aList, TEscherDwgCache *NewDwgCache, int32_t RowOfs,
                                 TSheetSizes *dSheet, int32_t ColOfs)
{
    for (int i = 0; i < aList->Count(); ++i) {
        TEscherRecord *r = aList->Items(i);
        // A nil slot is copied as nil, so the copies keep the order and spacing of the source
        // list.
        Add(r ? r->CopyTo(NewDwgCache, RowOfs, dSheet, ColOfs) : nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// TEscherRecord

TEscherRecord::TEscherRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                             TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : FParent(aParent), DwgCache(aDwgCache), DwgGroupCache(aDwgGroupCache), Pre(aHeader.Pre), Id(aHeader.Id),
      TotalDataSize(int32_t(aHeader.Size))
{
    // The size field is unsigned in the file but kept in a signed integer. Larger values would
    // turn negative there, so they are refused before a derived constructor can allocate a body.
    if (aHeader.Size > uint32_t(INT32_MAX))
        ErrLoadingEscher();
}

TEscherRecord *TEscherRecord::CopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet, int32_t ColOfs)
{
    return DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs);
}

TEscherRecord *TEscherRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t, TSheetSizes *, int32_t)
{
    // The record is made without a parent, so constructors that link themselves to a shape
    // container find none. Overrides such as those of the SP, OPT and anchor records make that
    // link once the parent has been set below.
    TEscherRecord *copy = NewOfClass(TEscherRecordHeader{Pre, Id, uint32_t(TotalDataSize)}, nullptr, NewDwgCache,
                                     DwgGroupCache);
    // Must be set before children are copied: they find their new parent through
    // FParent->CopiedTo. For the same reason a value left over from an earlier copy would attach a
    // record to the wrong parent; ClearCopiedTo resets a whole subtree.
    CopiedTo = copy;
    copy->LoadedDataSize = LoadedDataSize;
    if (!FParent)
        copy->FParent = nullptr;
    else if (FParent->CopiedTo)
        copy->FParent = static_cast<TEscherContainerRecord *>(FParent->CopiedTo);
    else
        copy->FParent = FParent;
    return copy;
}

// Copies the whole top-level drawing this record belongs to within the same sheet. The result is
// the copy of this very record, which may lie deep in the new tree; DoCopyTo left it in CopiedTo
// on the way.
TEscherRecord *TEscherRecord::CopyDwg(int32_t RowOfs, int32_t ColOfs, TSheetSizes *dSheet)
{
    TEscherSpgrContainerRecord *patriarch = Patriarch();
    TEscherRecord *root = FindRoot();
    if (!patriarch || !root)
        ErrLoadingEscher();
    TEscherRecord *copy = root->CopyTo(DwgCache, RowOfs, dSheet, ColOfs);
    patriarch->AddChild(copy);
    return CopiedTo;
}

// Climbs to the ancestor directly below the patriarch. The result is nil if there is no patriarch,
// if the record is not under it, or if the record is the patriarch itself. Without a sheet cache
// the record counts as its own root.
TEscherRecord *TEscherRecord::FindRoot()
{
    if (!DwgCache)
        return this;
    TEscherContainerRecord *patriarch = Patriarch();
    if (!patriarch)
        return nullptr;
    TEscherRecord *r = this;
    while (r && r->FParent != patriarch)
        r = r->FParent;
    return r;
}

void TEscherRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    SaveHeaderToStream(DataStream, BreakList);
}

void TEscherRecord::SaveHeaderToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    if (!Loaded())
        Fail(SEscherNotLoaded);
    uint8_t h[8];
    SetWord(h, 0, Pre);
    SetWord(h, 2, Id);
    // The length field leaves out the 8 header bytes. It is computed from the present contents and
    // not from TotalDataSize, so a container that gained or lost children is still written with a
    // correct length.
    SetLongWord(h, 4, uint32_t(TotalSizeNoSplit() - 8));
    BreakList->WriteSplit(DataStream, h, 8);
}

bool TEscherRecord::Loaded() const
{
    // More bytes loaded than the header announced means that the counting itself went wrong, so it
    // is an error and not just "not loaded".
    if (LoadedDataSize > TotalDataSize)
        LogicalError();
    return LoadedDataSize == TotalDataSize;
}

bool TEscherRecord::WaitingClientData(TClientDataClass &ClientType)
{
    ClientType = nullptr;
    return false;
}

// Plain records cannot hold client data, so getting some means that the file's records are out of
// order. Client data records and containers override this.
void TEscherRecord::AssignClientData(TBaseClientData *) { ErrLoadingEscher(); }

// Counts n bytes of drawing data and notes a break each time the current record overflows. With M
// as the maximum, NextPos at M - 10 and n = 30, one CONTINUE entry of size M is added, RealSize
// grows by 34 and NextPos becomes 20. A record filled exactly to M gets no break until another
// byte follows. BreakList may be null when only the size is wanted.
void TEscherRecord::AddSize(int32_t &NextPos, int64_t &RealSize, TBreakList *BreakList, int64_t n)
{
    if (NextPos > MaxDrawingRecordSize)
        LogicalError();
    int64_t pos = NextPos + n;
    RealSize += n;
    while (pos > MaxDrawingRecordSize) {
        pos -= MaxDrawingRecordSize;
        RealSize += 4;
        if (BreakList)
            BreakList->Add(xlr_CONTINUE, MaxDrawingRecordSize);
    }
    NextPos = int32_t(pos);
}

void TEscherRecord::SplitHeader(int32_t &NextPos, int64_t &RealSize, TBreakList *BreakList, int32_t &NextDwg)
{
    // A positive NextDwg asks for a new Excel record to start here. The entry closes the running
    // record with the NextPos bytes it has so far, the 4 bytes are the new record's header, and -1
    // keeps the following Escher records in it.
    if (NextDwg > 0) {
        if (BreakList)
            BreakList->Add(NextDwg, NextPos);
        RealSize += 4;
        NextPos = 0;
        NextDwg = -1;
    }
    AddSize(NextPos, RealSize, BreakList, 8);
}

void TEscherRecord::SplitRecords(int32_t &NextPos, int64_t &RealSize, TBreakList *BreakList, int32_t &NextDwg)
{
    SplitHeader(NextPos, RealSize, BreakList, NextDwg);
}

void TEscherRecord::ArrangeInsertRowsAndCols(int32_t, int32_t, TSheetSizes *, bool, const TSheetInfo &, int32_t,
                                             int32_t)
{
}

TEscherRecord *TEscherRecord::FindRec(TEscherRecordClass) { return nullptr; }

// Orders by id, then by Pre, then by size. For the base class a result of 0 does not mean equal
// contents; data records go on to compare their bytes.
int TEscherRecord::CompareRec(const TEscherRecord *aRecord) const
{
    if (int c = Sign(int64_t(Id) - aRecord->Id))
        return c;
    if (int c = Sign(int64_t(Pre) - aRecord->Pre))
        return c;
    return Sign(int64_t(TotalDataSize) - aRecord->TotalDataSize);
}

// ---------------------------------------------------------------------------------------------
// Making records

TEscherRecordHeader ReadEscherHeader(TBaseRecord *&aRecord, int32_t &aPos)
{
    uint8_t h[8];
    ReadRecordMem(aRecord, aPos, 8, h);
    return TEscherRecordHeader{GetWord(h, 0), GetWord(h, 2), GetLongWord(h, 4)};
}

// Low four bits of Pre all set mean a container, otherwise the record is a leaf. Unknown ids get
// the general container or data class, so their contents are kept and written back. A child's 8
// header bytes count against its container's space: with 100 bytes announced and 60 loaded, a body
// of 32 fits and one of 33 is refused.
TEscherRecord *CreateEscherRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                  TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
{
    // A size from the file must fit in what its container still holds.
    if (aParent && 8 + int64_t(aHeader.Size) > int64_t(aParent->TotalDataSize) - aParent->LoadedDataSize)
        ErrLoadingEscher();
    if ((aHeader.Pre & 0x000F) == 0x000F) {
        // Loading, saving, copying and freeing go down one call level or more for each nested
        // container, so a file with endless nesting would use up the stack.
        if (aParent && aParent->Depth() + 1 >= MaxEscherDepth)
            ErrLoadingEscher();
        switch (aHeader.Id) {
        case MsofbtBstoreContainer:
            return new TEscherBStoreRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
        case MsofbtSpgrContainer:
            return new TEscherSpgrContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
        case MsofbtSpContainer:
            return new TEscherSpContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
        case MsofbtSolverContainer:
            return new TEscherSolverContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
        default:
            return new TEscherContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
        }
    }
    switch (aHeader.Id) {
    case MsofbtDgg:
        return new TEscherDggRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtBSE:
        return new TEscherBSERecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtDg:
        return new TEscherDgRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtSp:
        return new TEscherSPRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtOPT:
        return new TEscherOPTRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtClientTextbox:
        return new TEscherClientTextBoxRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtClientAnchor:
        return new TEscherClientAnchorRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtClientData:
        return new TEscherClientDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtConnectorRule:
        return new TEscherConnectorRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtAlignRule:
        return new TEscherAlignRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtArcRule:
        return new TEscherArcRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtCalloutRule:
        return new TEscherCalloutRuleRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    case MsofbtSplitMenuColors:
        return new TEscherSplitMenuRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    default:
        return new TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache);
    }
}

// ---------------------------------------------------------------------------------------------
// TEscherDataRecord

TEscherDataRecord::TEscherDataRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                     TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    // Small bodies live inside the object and save an allocation; larger ones go to the heap. Both
    // start zeroed, so a field read before loading gives 0.
    if (TotalDataSize > InlineSize) {
        Data = new uint8_t[size_t(TotalDataSize)]();
    } else if (TotalDataSize > 0) {
        std::memset(FInline, 0, size_t(TotalDataSize));
        Data = FInline;
    }
}

TEscherDataRecord::~TEscherDataRecord()
{
    if (Data != FInline)
        delete[] Data;
}

// Constructors call this before they enter a cache or read fields at fixed offsets. A body that is
// too short throws at that point, with no slot or list pointing to the record yet.
void TEscherDataRecord::CheckBodySize(int32_t MinSize) const
{
    if (TotalDataSize < MinSize)
        ErrLoadingEscher();
}

// Fills a record built in memory in one go. The size must match the one given to the constructor,
// and AfterCreate runs as it would after loading from a file.
void TEscherDataRecord::SetBody(const uint8_t *aData, int32_t aSize)
{
    if (aSize != TotalDataSize)
        LogicalError();
    if (aSize > 0)
        std::memcpy(Data, aData, size_t(aSize));
    LoadedDataSize = aSize;
    AfterCreate();
}

void TEscherDataRecord::ClearData()
{
    if (TotalDataSize > 0)
        std::memset(Data, 0, size_t(TotalDataSize));
}

// Appends n zero bytes. Both sizes grow together, so the record stays loaded. The body always
// moves to a new heap block, so pointers into the old one are invalid afterwards.
void TEscherDataRecord::GrowData(int32_t n)
{
    auto *d = new uint8_t[size_t(TotalDataSize) + size_t(n)]();
    if (TotalDataSize > 0)
        std::memcpy(d, Data, size_t(TotalDataSize));
    if (Data != FInline)
        delete[] Data;
    Data = d;
    TotalDataSize += n;
    LoadedDataSize += n;
}

void TEscherDataRecord::Load(TBaseRecord *&aRecord, int32_t &aPos)
{
    // An empty body is complete already. Without this test it would fail below when its header
    // ends exactly at the end of the record.
    if (TotalDataSize == 0)
        return;
    const int64_t available = RemainingRecordBytes(aRecord, aPos);
    if (available <= 0)
        ErrLoadingEscher();
    // Takes what the record still offers and leaves the rest for another call: of a 100-byte body
    // with 60 available, 60 are read now and 40 next time. LoadedDataSize is the place to go on
    // from.
    const int32_t n = int32_t(std::min<int64_t>(available, TotalDataSize - LoadedDataSize));
    ReadRecordMem(aRecord, aPos, n, Data + LoadedDataSize);
    LoadedDataSize += n;
}

void TEscherDataRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    SaveHeaderToStream(DataStream, BreakList);
    BreakList->WriteSplit(DataStream, Data, TotalDataSize);
}

void TEscherDataRecord::SplitRecords(int32_t &NextPos, int64_t &RealSize, TBreakList *BreakList, int32_t &NextDwg)
{
    // Must count just what SaveToStream writes, the header and then the body, or the breaks end up
    // in the wrong places.
    SplitHeader(NextPos, RealSize, BreakList, NextDwg);
    AddSize(NextPos, RealSize, BreakList, TotalDataSize);
}

int TEscherDataRecord::CompareRec(const TEscherRecord *aRecord) const
{
    if (int c = TEscherRecord::CompareRec(aRecord))
        return c;
    const auto *d = dynamic_cast<const TEscherDataRecord *>(aRecord);
    if (!d)
        return 1;
    // The base comparison returned 0, so both bodies have TotalDataSize bytes and neither is read
    // past its end.
    return CompareBytes(Data, d->Data, TotalDataSize);
}

TEscherRecord *TEscherDataRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                           int32_t ColOfs)
{
    auto *copy = static_cast<TEscherDataRecord *>(TEscherRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs));
    // The constructor has given the copy a body of the same size, since its header was made from
    // TotalDataSize.
    if (TotalDataSize > 0)
        std::memcpy(copy->Data, Data, size_t(TotalDataSize));
    return copy;
}

// ---------------------------------------------------------------------------------------------
// TEscherContainerRecord

TEscherContainerRecord::TEscherContainerRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                               TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
}

TEscherContainerRecord::~TEscherContainerRecord()
{
    // The children are told first that their container is going, so none of them reaches into it.
    for (int i = 0; i < FContainedRecords->Count(); ++i)
        if (TEscherRecord *r = FContainedRecords->Items(i))
            r->FParent = nullptr;
}

// Counts the containers above this one, so a container without a parent has depth 0.
int32_t TEscherContainerRecord::Depth() const
{
    int32_t d = 0;
    for (const TEscherContainerRecord *p = FParent; p; p = p->FParent)
        ++d;
    return d;
}

TEscherRecord *TEscherContainerRecord::LastRecord() const
{
    if (FContainedRecords->Count() == 0)
        ErrLoadingEscher();
    return FContainedRecords->Items(FContainedRecords->Count() - 1);
}

// Can be called again with the next record to go on where it stopped. A new child is started only
// when the last one is complete; otherwise the last one takes the bytes. The loop ends when the
// announced size is reached, the record is used up or a child waits for client data.
void TEscherContainerRecord::Load(TBaseRecord *&aRecord, int32_t &aPos)
{
    if (aPos < 0 || aRecord->TotalSizeNoHeaders() < aPos)
        ErrExcelInvalid();
    TClientDataClass waiting = nullptr;
    // A complete ClientData stops the Escher stream: its OBJ or TXO comes first.
    while (!Loaded() && !WaitingClientData(waiting) && RemainingRecordBytes(aRecord, aPos) > 0) {
        if (FContainedRecords->Count() == 0 || LastRecord()->Loaded()) {
            const TEscherRecordHeader h = ReadEscherHeader(aRecord, aPos);
            AddChild(CreateEscherRecord(h, this, DwgCache, DwgGroupCache));
        }
        TEscherRecord *last = LastRecord();
        last->Load(aRecord, aPos);
        if (last->Loaded()) {
            // A child counts only once it is complete, and with its header: a 32-byte body adds
            // 40. Until then the room that CreateEscherRecord checks is unchanged, which does no
            // harm because no sibling is started before that.
            LoadedDataSize += int32_t(last->TotalSizeNoSplit());
            last->AfterCreate();
        }
    }
}

void TEscherContainerRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    SaveHeaderToStream(DataStream, BreakList);
    FContainedRecords->SaveToStream(DataStream, BreakList);
}

int64_t TEscherContainerRecord::TotalSizeNoSplit() const { return 8 + FContainedRecords->TotalSizeNoSplit(); }

// Only the last child can be waiting, because loading stops there, so the question goes down the
// chain of last children. AssignClientData follows the same chain and must be called while this
// returns true.
bool TEscherContainerRecord::WaitingClientData(TClientDataClass &ClientType)
{
    ClientType = nullptr;
    if (FContainedRecords->Count() == 0)
        return false;
    TEscherRecord *last = FContainedRecords->Items(FContainedRecords->Count() - 1);
    return last && last->WaitingClientData(ClientType);
}

void TEscherContainerRecord::AssignClientData(TBaseClientData *aClientData)
{
    LastRecord()->AssignClientData(aClientData);
}

void TEscherContainerRecord::SplitRecords(int32_t &NextPos, int64_t &RealSize, TBreakList *BreakList,
                                          int32_t &NextDwg)
{
    SplitHeader(NextPos, RealSize, BreakList, NextDwg);
    for (int i = 0; i < FContainedRecords->Count(); ++i)
        if (TEscherRecord *r = FContainedRecords->Items(i))
            r->SplitRecords(NextPos, RealSize, BreakList, NextDwg);
}

void TEscherContainerRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, TSheetSizes *dSheet,
                                                      bool Forced, const TSheetInfo &SheetInfo, int32_t aColCount,
                                                      int32_t aColPos)
{
    for (int i = 0; i < FContainedRecords->Count(); ++i)
        if (TEscherRecord *r = FContainedRecords->Items(i))
            r->ArrangeInsertRowsAndCols(aRowPos, aRowCount, dSheet, Forced, SheetInfo, aColCount, aColPos);
}

void TEscherContainerRecord::ClearCopiedTo()
{
    TEscherRecord::ClearCopiedTo();
    for (int i = 0; i < FContainedRecords->Count(); ++i)
        if (TEscherRecord *r = FContainedRecords->Items(i))
            r->ClearCopiedTo();
}

// Looks at the direct children only and returns the first one the test accepts.
TEscherRecord *TEscherContainerRecord::FindRec(TEscherRecordClass RecClass)
{
    for (int i = 0; i < FContainedRecords->Count(); ++i) {
        TEscherRecord *r = FContainedRecords->Items(i);
        if (r && RecClass(r))
            return r;
    }
    return nullptr;
}

TEscherRecord *TEscherContainerRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                                int32_t ColOfs)
{
    // Holds the half-made copy, so that it is freed if copying a child throws.
    std::unique_ptr<TEscherContainerRecord> copy(
        static_cast<TEscherContainerRecord *>(TEscherRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs)));
    try {
        copy->FContainedRecords->CopyFrom(FContainedRecords, NewDwgCache, RowOfs, dSheet, ColOfs);
    } catch (...) {
        // The copy is about to be freed, so this record must not go on pointing to it.
        CopiedTo = nullptr;
        throw;
    }
    return copy.release();
}

// ---------------------------------------------------------------------------------------------
// Container kinds

TEscherSpContainerRecord::~TEscherSpContainerRecord()
{
    SP = nullptr;
    Opt = nullptr;
    ClientAnchor = nullptr;
}

// Gives 0 both for the first row and for a shape without an anchor; a caller that must tell them
// apart has to look at ClientAnchor.
int32_t TEscherSpContainerRecord::Row() const { return ClientAnchor ? ClientAnchor->Row() : 0; }

int32_t TEscherSpContainerRecord::Col() const { return ClientAnchor ? ClientAnchor->Col() : 0; }

TEscherSpgrContainerRecord::TEscherSpgrContainerRecord(const TEscherRecordHeader &aHeader,
                                                       TEscherContainerRecord *aParent, TEscherDwgCache *aDwgCache,
                                                       TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    // Containers are made before their children, both in loading and in copying, so the outermost
    // group comes first and becomes the patriarch. Groups nested in it find the slot taken.
    if (DwgCache && !DwgCache->Patriarch)
        DwgCache->Patriarch = this;
}

TEscherSpgrContainerRecord::~TEscherSpgrContainerRecord()
{
    if (DwgCache && DwgCache->Patriarch == this)
        DwgCache->Patriarch = nullptr;
}

TEscherBStoreRecord::TEscherBStoreRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                         TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    if (DwgGroupCache && InGroupTree(DwgCache))
        RegisterUnique(DwgGroupCache->BStore, this, SDuplicatedBStore);
}

TEscherBStoreRecord::~TEscherBStoreRecord()
{
    if (DwgGroupCache)
        Unregister(DwgGroupCache->BStore, this);
}

TEscherSolverContainerRecord::TEscherSolverContainerRecord(const TEscherRecordHeader &aHeader,
                                                           TEscherContainerRecord *aParent,
                                                           TEscherDwgCache *aDwgCache,
                                                           TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherContainerRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    if (DwgCache)
        RegisterUnique(DwgCache->Solver, this, SDuplicatedSolver);
}

TEscherSolverContainerRecord::~TEscherSolverContainerRecord()
{
    if (DwgCache)
        Unregister(DwgCache->Solver, this);
}

// Deletes many top-level drawings of one sheet without searching the lists once for each record.
// The roots must be children of Patriarch, and each may be listed only once because it is deleted
// here.
void FreeRoots(TEscherSpgrContainerRecord *Patriarch, const std::vector<TEscherRecord *> &Roots)
{
    if (Roots.empty())
        return;
    std::vector<const TObject *> roots(Roots.begin(), Roots.end());
    // DropSorted finds its entries by binary search, so the addresses must be in order.
    std::sort(roots.begin(), roots.end());
    std::vector<bool> marks;
    Patriarch->ContainedRecords()->ExtractAll(roots, marks);
    TEscherDwgCache *cache = Patriarch->DwgCache;
    // A comment box has its shape, properties, anchor and client data listed.
    std::vector<const TObject *> gone;
    // A guess at the usual size only; a root with more listed records just makes the vector grow.
    gone.reserve(4 * Roots.size());
    // From here until the lists are cleaned, the caches still hold the addresses of freed records,
    // so nothing run by the destructors may walk them. The pointer is reset after the loop because
    // gone is local to this function.
    cache->Leaving = &gone;
    for (TEscherRecord *r : Roots)
        delete r;
    cache->Leaving = nullptr;
    std::sort(gone.begin(), gone.end());
    for (TEscherRecordCache *list : {static_cast<TEscherRecordCache *>(cache->Anchor),
                                     static_cast<TEscherRecordCache *>(cache->Obj),
                                     static_cast<TEscherRecordCache *>(cache->Shape),
                                     static_cast<TEscherRecordCache *>(cache->Blip)})
        if (list)
            list->RemoveAll(gone, marks);
}

// ---------------------------------------------------------------------------------------------
// Dgg

TEscherDggRecord::TEscherDggRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                   TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    CheckBodySize(DggHeadSize);
    if (DwgGroupCache && InGroupTree(DwgCache))
        RegisterUnique(DwgGroupCache->Dgg, this, SDuplicatedDgg);
}

TEscherDggRecord::~TEscherDggRecord()
{
    if (DwgGroupCache)
        Unregister(DwgGroupCache->Dgg, this);
}

TEscherDggRecord *TEscherDggRecord::CreateFromData(TEscherContainerRecord *aParent, TEscherDwgCache *aDwgCache,
                                                   TEscherDwgGroupCache *aDwgGroupCache)
{
    // A fresh table has a head and no clusters; FindOrAddCluster appends the first when a drawing
    // asks for one.
    uint8_t d[DggHeadSize] = {};
    SetLongWord(d, 0, 2);
    SetLongWord(d, 4, 1);
    return CreateEscherFromData<TEscherDggRecord>(0x0000, MsofbtDgg, d, DggHeadSize, aParent, aDwgCache,
                                                  aDwgGroupCache);
}

// Reserves a block of 1024 shape ids for a drawing and reports its first id. A new drawing gets
// the highest id in use plus one and the first free cluster: with drawing ids 1, 0, 3 it becomes
// 4, takes index 1 and starts at shape id 2048.
void TEscherDggRecord::FindOrAddCluster(uint32_t &DgId, bool IsNew, uint32_t ShapeCount, uint32_t &FirstShapeId)
{
    int32_t free = -1;
    const int32_t n = ClusterCount();
    if (IsNew) {
        DgId = 1;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t id = ClusterDgId(i);
            if (id == 0 && free < 0)
                free = i;
            if (id >= DgId)
                DgId = id + 1;
        }
    } else {
        // For a known drawing the search runs from the end and stops at the drawing's last
        // cluster, so a free cluster is taken only if it lies behind that one. Ids in the new
        // block are then higher than those the drawing had before.
        for (int32_t i = n - 1; i >= 0; --i) {
            const uint32_t id = ClusterDgId(i);
            if (id == DgId)
                break;
            if (id == 0 && free < 0)
                free = i;
        }
    }
    if (free < 0) {
        // Bytes of a cluster cut short by the file are overwritten, so every cluster stays aligned.
        free = n;
        // Grows to exactly n + 1 whole clusters: by 8 bytes as a rule, by 5 if 3 stray bytes
        // follow the last whole cluster.
        GrowData(DggHeadSize + 8 * (n + 1) - TotalDataSize);
        FDgg().SetFIDclCount(FDgg().FIDclCount() + 1);
    }
    const int32_t ofs = DggHeadSize + 8 * free;
    Assert(ofs >= DggHeadSize && ofs + 8 <= TotalDataSize, SLogicalError);
    SetLongWord(Data, ofs, DgId);
    SetLongWord(Data, ofs + 4, ShapeCount);
    // A cluster's place decides its ids: index 0 covers 1024 to 2047, index 1 covers 2048 to 3071.
    // AddImage turns this round to find the cluster of an id.
    FirstShapeId = uint32_t(free + 1) * 1024;
}

void TEscherDggRecord::GetNewDgIdAndCluster(uint32_t &DgId, uint32_t &FirstShapeId)
{
    FindOrAddCluster(DgId, true, 0, FirstShapeId);
    FDgg().SetDwgSaved(FDgg().DwgSaved() + 1);
}

void TEscherDggRecord::AddNewCluster(uint32_t DgId, uint32_t &FirstShapeId, uint32_t ShapeCount)
{
    FindOrAddCluster(DgId, false, ShapeCount, FirstShapeId);
}

// Zeroing the drawing id marks a cluster as free for FindOrAddCluster. The entries are not
// removed, since that would move the later clusters and with them the shape ids they stand for.
void TEscherDggRecord::DestroyClusters(uint32_t DgId)
{
    for (int32_t i = 0; i < ClusterCount(); ++i)
        if (ClusterDgId(i) == DgId)
            SetLongWord(Data, DggHeadSize + 8 * i, 0);
    if (FDgg().DwgSaved() > 0)
        FDgg().SetDwgSaved(FDgg().DwgSaved() - 1);
}

// Hands out the next shape id of a drawing, starting from the last one it used. For 2053 the index
// is 2053 / 1024 - 1 = 1; with 6 ids used there the result is 2048 + 6 = 2054. If that cluster is
// full, belongs to another drawing or does not exist, a new one is reserved and its first id is
// returned.
int64_t TEscherDggRecord::AddImage(uint32_t DgId, uint32_t LastImageId)
{
    const int64_t index = int64_t(LastImageId / 1024) - 1;
    const int64_t ofs = DggHeadSize + 8 * index;
    int64_t newId = 0;
    // The range tests come first so that the cluster is read only if it lies inside the body.
    if (index >= 0 && ofs + 8 <= TotalDataSize && ClusterDgId(int32_t(index)) == DgId
        && ClusterUsed(int32_t(index)) < 1024) {
        const uint32_t used = ClusterUsed(int32_t(index));
        newId = (index + 1) * 1024 + used;
        SetLongWord(Data, int32_t(ofs) + 4, used + 1);
    } else {
        uint32_t first = 0;
        AddNewCluster(DgId, first, 1);
        newId = first;
    }
    FDgg().SetShapesSaved(FDgg().ShapesSaved() + 1);
    // MaxShapeId is kept one above the highest id given out, so 2054 raises it to at least 2055.
    if (newId + 1 > int64_t(FDgg().MaxShapeId()))
        FDgg().SetMaxShapeId(uint32_t(newId + 1));
    return newId;
}

// Lowers only the total number of shapes. The id is not given back to its cluster, so it is not
// handed out a second time from there.
void TEscherDggRecord::RemoveImage()
{
    if (FDgg().ShapesSaved() > 0)
        FDgg().SetShapesSaved(FDgg().ShapesSaved() - 1);
}

// ---------------------------------------------------------------------------------------------
// Dg

TEscherDgRecord::TEscherDgRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                 TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    CheckBodySize(8);
    if (DwgCache)
        RegisterUnique(DwgCache->Dg, this, SDuplicatedDg);
}

TEscherDgRecord::~TEscherDgRecord()
{
    // Frees the drawing's id blocks for use by other drawings. If the group's Dgg record was
    // destroyed first, its slot is nil and there is nothing to free.
    if (DwgGroupCache && DwgGroupCache->Dgg)
        DwgGroupCache->Dgg->DestroyClusters(DgId());
    if (DwgCache)
        Unregister(DwgCache->Dg, this);
}

TEscherDgRecord *TEscherDgRecord::CreateFromData(uint32_t ShapeCount, TEscherContainerRecord *aParent,
                                                 TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache,
                                                 uint32_t FirstShapeId, uint32_t DgId)
{
    // The drawing id is not in the body but in the upper bits of Pre: id 5 is stored as 0x0050.
    uint8_t d[8];
    SetLongWord(d, 0, ShapeCount);
    SetLongWord(d, 4, FirstShapeId + 1);
    return CreateEscherFromData<TEscherDgRecord>(uint16_t(DgId << 4), MsofbtDg, d, 8, aParent, aDwgCache,
                                                 aDwgGroupCache);
}

// Gives a new shape its id and counts it, both here and in the group's Dgg record. The id is
// stored as MaxSpId because the next call uses it to find the cluster to go on with. Without a Dgg
// record there is nowhere to get an id from, so this throws.
int32_t TEscherDgRecord::IncMaxShapeId()
{
    if (!DwgGroupCache || !DwgGroupCache->Dgg)
        LogicalError();
    const int64_t id = DwgGroupCache->Dgg->AddImage(DgId(), Dg().MaxSpId());
    Dg().SetShapeCount(Dg().ShapeCount() + 1);
    Dg().SetMaxSpId(uint32_t(id));
    return int32_t(id);
}

// Keeps the sheet's count and the group's total in step when a shape goes. MaxSpId stays, so later
// shapes still get ids from the same cluster.
void TEscherDgRecord::DecShapeCount()
{
    if (Dg().ShapeCount() > 0)
        Dg().SetShapeCount(Dg().ShapeCount() - 1);
    if (DwgGroupCache && DwgGroupCache->Dgg)
        DwgGroupCache->Dgg->RemoveImage();
}

TEscherRecord *TEscherDgRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                         int32_t ColOfs)
{
    auto *copy = static_cast<TEscherDgRecord *>(TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs));
    // A copied drawing needs its own id and cluster. Its shape count starts at 0 because each
    // shape copied after it calls IncMaxShapeId and counts itself; with a cluster starting at
    // 2048, the first of them gets id 2048. Without a Dgg record the copy keeps the source's id.
    if (DwgGroupCache && DwgGroupCache->Dgg) {
        uint32_t dgId = 0, first = 0;
        DwgGroupCache->Dgg->GetNewDgIdAndCluster(dgId, first);
        copy->Pre = uint16_t(dgId << 4);
        copy->Dg().SetMaxSpId(first + 1);
        copy->Dg().SetShapeCount(0);
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Sp

TEscherSPRecord::TEscherSPRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                 TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    CheckBodySize(4);
    if (DwgCache && DwgCache->Shape)
        DwgCache->Shape->Add(this);
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(FParent))
        sp->SP = this;
}

TEscherSPRecord::~TEscherSPRecord()
{
    // When the whole cache is being destroyed, its lists and records may already be half gone, so
    // nothing in them is updated.
    if (DwgCache && !DwgCache->Destroying) {
        if (DwgCache->Dg)
            DwgCache->Dg->DecShapeCount();
        // Not done through Leave, because outside a batch RemoveShape can use the binary search by
        // id. It needs the shape's id, so the body must still be there.
        if (DwgCache->Leaving && DwgCache->Shape)
            DwgCache->Leaving->push_back(this);
        else if (DwgCache->Shape)
            DwgCache->Shape->RemoveShape(this);
        // No rule may keep pointing to a freed shape.
        if (DwgCache->Solver)
            DwgCache->Solver->DeleteRef(this);
    }
    // A later record may have taken this place in the container, and its link must stay.
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(FParent); sp && sp->SP == this)
        sp->SP = nullptr;
}

TEscherSPRecord *TEscherSPRecord::CreateFromData(uint16_t aPre, TEscherContainerRecord *aParent,
                                                 TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache,
                                                 uint32_t Flags, uint32_t aShapeId)
{
    uint8_t d[8];
    SetLongWord(d, 0, aShapeId);
    SetLongWord(d, 4, Flags);
    return CreateEscherFromData<TEscherSPRecord>(aPre, MsofbtSp, d, 8, aParent, aDwgCache, aDwgGroupCache);
}

TEscherRecord *TEscherSPRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                         int32_t ColOfs)
{
    auto *copy = static_cast<TEscherSPRecord *>(TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs));
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(copy->FParent))
        sp->SP = copy;
    // A copy that kept the source's id would clash with it, so it gets a new one from the
    // destination drawing. IncMaxShapeId throws without a Dgg record, which is why this is tested
    // first; the id is then left as copied.
    if (NewDwgCache && NewDwgCache->Dg && copy->DwgGroupCache && copy->DwgGroupCache->Dgg)
        copy->SetShapeId(uint32_t(NewDwgCache->Dg->IncMaxShapeId()));
    return copy;
}

// ---------------------------------------------------------------------------------------------
// OPT

TEscherOPTRecord::TEscherOPTRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                   TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    // Unlike shapes and anchors, property records do not enter their cache list here: the Blip
    // list is for those with images, and the constructor has none yet. DoCopyTo adds a copy once
    // it has taken over the images.
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(FParent))
        sp->Opt = this;
}

TEscherOPTRecord::~TEscherOPTRecord()
{
    if (DwgCache && !DwgCache->Destroying && !BlipPtr.empty()) {
        // The image records belong to the group's store. If the store has gone first, the pointers
        // in BlipPtr may no longer be valid and must not be followed.
        if (DwgGroupCache && DwgGroupCache->BStore)
            for (TEscherBSERecord *bse : BlipPtr) {
                --bse->Users;
                bse->Release(DwgCache->Unused);
            }
        if (DwgCache->Blip)
            DwgCache->Leave(DwgCache->Blip, this);
    }
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(FParent); sp && sp->Opt == this)
        sp->Opt = nullptr;
}

// Finds the cell anchor of the top-level shape these properties belong to. For a shape inside a
// group the root is a group container and not a shape container, so the result is nil and Row and
// Col give 0. The patriarch is tested first because FindRoot returns the record itself when there
// is no sheet cache.
TEscherClientAnchorRecord *TEscherOPTRecord::RootAnchor() const
{
    if (!Patriarch())
        return nullptr;
    auto *root = dynamic_cast<TEscherSpContainerRecord *>(const_cast<TEscherOPTRecord *>(this)->FindRoot());
    return root ? root->ClientAnchor : nullptr;
}

int32_t TEscherOPTRecord::Row() const
{
    const TEscherClientAnchorRecord *a = RootAnchor();
    return a ? a->Row() : 0;
}

int32_t TEscherOPTRecord::Col() const
{
    const TEscherClientAnchorRecord *a = RootAnchor();
    return a ? a->Col() : 0;
}

TClientAnchor TEscherOPTRecord::GetAnchor() const
{
    const TEscherClientAnchorRecord *a = RootAnchor();
    return a ? a->Anchor() : TClientAnchor();
}

TEscherRecord *TEscherOPTRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                          int32_t ColOfs)
{
    auto *copy = static_cast<TEscherOPTRecord *>(TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs));
    copy->FShapeName = FShapeName;
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(copy->FParent))
        sp->Opt = copy;
    copy->BlipPtr = BlipPtr;
    copy->BlipPos = BlipPos;
    // The copy shares the images with its source, so each entry is counted once more. The
    // destructor gives back one use for each entry, and skipping this would release images still
    // shown by the source.
    for (TEscherBSERecord *bse : BlipPtr) {
        bse->AddRef();
        ++bse->Users;
    }
    if (DwgCache && DwgCache->Blip && !BlipPtr.empty() && NewDwgCache && NewDwgCache->Blip)
        NewDwgCache->Blip->Add(copy);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// ClientAnchor

TEscherClientAnchorRecord::TEscherClientAnchorRecord(const TEscherRecordHeader &aHeader,
                                                     TEscherContainerRecord *aParent, TEscherDwgCache *aDwgCache,
                                                     TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    // The anchor is nine 16-bit words, and Anchor and SetAnchor reach all of them without further
    // checks.
    CheckBodySize(18);
    if (DwgCache && DwgCache->Anchor)
        DwgCache->Anchor->Add(this);
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(FParent))
        sp->ClientAnchor = this;
}

TEscherClientAnchorRecord::~TEscherClientAnchorRecord()
{
    if (DwgCache && !DwgCache->Destroying && DwgCache->Anchor)
        DwgCache->Leave(DwgCache->Anchor, this);
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(FParent); sp && sp->ClientAnchor == this)
        sp->ClientAnchor = nullptr;
}

TClientAnchor TEscherClientAnchorRecord::Anchor() const
{
    TClientAnchor a;
    a.Flag = GetWord(Data, 0);
    a.Col1 = GetWord(Data, 2);
    a.Dx1 = GetWord(Data, 4);
    a.Row1 = GetWord(Data, 6);
    a.Dy1 = GetWord(Data, 8);
    a.Col2 = GetWord(Data, 10);
    a.Dx2 = GetWord(Data, 12);
    a.Row2 = GetWord(Data, 14);
    a.Dy2 = GetWord(Data, 16);
    return a;
}

void TEscherClientAnchorRecord::SetAnchor(const TClientAnchor &aAnchor)
{
    // Must follow the order Anchor reads in, because word i goes to offset 2 * i: Row1, at place
    // 3, to offset 6.
    const uint16_t v[9] = {aAnchor.Flag, aAnchor.Col1, aAnchor.Dx1,  aAnchor.Row1, aAnchor.Dy1,
                           aAnchor.Col2, aAnchor.Dx2,  aAnchor.Row2, aAnchor.Dy2};
    for (int i = 0; i < 9; ++i)
        SetWord(Data, 2 * i, v[i]);
}

TEscherRecord *TEscherClientAnchorRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                                   int32_t ColOfs)
{
    auto *copy =
        static_cast<TEscherClientAnchorRecord *>(TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs));
    if (auto *sp = dynamic_cast<TEscherSpContainerRecord *>(copy->FParent))
        sp->ClientAnchor = copy;
    copy->SaveRect = SaveRect;
    // Clamped: a shift past the sheet's edge must not wrap around to its start.
    const auto shift = [&](int32_t ofs, int32_t by, int32_t max) {
        SetWord(copy->Data, ofs, uint16_t(std::clamp(GetWord(copy->Data, ofs) + by, 0, max)));
    };
    // Offsets 6 and 14 are the two rows, 2 and 10 the two columns. Each is limited on its own: row
    // 5 moved by -10 becomes 0, while a second row of 12 becomes 2, so a shape pushed over the
    // edge gets smaller.
    shift(6, RowOfs, MaxAnchorRow);
    shift(14, RowOfs, MaxAnchorRow);
    shift(2, ColOfs, MaxAnchorCol);
    shift(10, ColOfs, MaxAnchorCol);
    // Without a sheet to fit it to, the copy's cells are what count until a sheet measures them.
    copy->CellsMoved = CellsMoved || (!dSheet && (RowOfs != 0 || ColOfs != 0));
    // The copy lives in the destination sheet, so it is the one fitted to that sheet's sizes.
    copy->RestoreObjectCoords(dSheet);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// ClientData and ClientTextbox

TEscherClientDataRecord::TEscherClientDataRecord(const TEscherRecordHeader &aHeader, TEscherContainerRecord *aParent,
                                                 TEscherDwgCache *aDwgCache, TEscherDwgGroupCache *aDwgGroupCache)
    : TEscherDataRecord(aHeader, aParent, aDwgCache, aDwgGroupCache)
{
    if (DwgCache && DwgCache->Obj)
        DwgCache->Obj->Add(this);
}

TEscherClientDataRecord::~TEscherClientDataRecord()
{
    if (DwgCache && !DwgCache->Destroying && DwgCache->Obj)
        DwgCache->Leave(DwgCache->Obj, this);
    // The client data belongs to this record and is freed even when the whole cache is going,
    // unlike the list entry above.
    delete FClientData;
}

// Returns a function that makes an empty object of the kind this record waits for. The loader gets
// it through WaitingClientData; text boxes override it to ask for a TTXO.
TClientDataClass TEscherClientDataRecord::ClientClass() const
{
    return [] { return static_cast<TBaseClientData *>(new DUzObj); };
}

bool TEscherClientDataRecord::WaitingClientData(TClientDataClass &ClientType)
{
    ClientType = ClientClass();
    // True from the moment the body is complete until AssignClientData is called, which is what
    // lets the containers above resume loading.
    return Loaded() && !FClientData;
}

// Takes ownership and frees the data held before, so the same object must not be passed twice.
// MaxObjId follows the highest id seen, so that numbers given out later lie above it.
void TEscherClientDataRecord::AssignClientData(TBaseClientData *aClientData)
{
    delete FClientData;
    FClientData = aClientData;
    if (aClientData && DwgCache && aClientData->Id() > DwgCache->MaxObjId)
        DwgCache->MaxObjId = aClientData->Id();
}

void TEscherClientDataRecord::SaveToStream(TOle2File *DataStream, TBreakList *BreakList)
{
    TEscherDataRecord::SaveToStream(DataStream, BreakList);
    if (!FClientData)
        return;
    const int64_t before = DataStream->Position();
    FClientData->SaveToStream(DataStream);
    // Client data is written between two drawing records and is not in the break list. Moving the
    // base position by the bytes it took, say 70, shifts all later breaks by 70.
    BreakList->AddToZeroPos(DataStream->Position() - before);
}

void TEscherClientDataRecord::SplitRecords(int32_t &NextPos, int64_t &RealSize, TBreakList *BreakList,
                                           int32_t &NextDwg)
{
    TEscherDataRecord::SplitRecords(NextPos, RealSize, BreakList, NextDwg);
    // Without client data (as in a drawing group) the Escher stream simply goes on.
    if (!FClientData)
        return;
    RealSize += FClientData->TotalSize();
    // The client data has ended the running drawing record, so the next Escher header must open a
    // new one. SplitHeader does this, which means that nothing is opened if no record follows.
    NextDwg = xlr_MSODRAWING;
}

void TEscherClientDataRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, TSheetSizes *, bool,
                                                       const TSheetInfo &SheetInfo, int32_t aColCount,
                                                       int32_t aColPos)
{
    if (FClientData)
        FClientData->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

TEscherRecord *TEscherClientDataRecord::DoCopyTo(TEscherDwgCache *NewDwgCache, int32_t RowOfs, TSheetSizes *dSheet,
                                                 int32_t ColOfs)
{
    std::unique_ptr<TEscherClientDataRecord> copy(static_cast<TEscherClientDataRecord *>(
        TEscherDataRecord::DoCopyTo(NewDwgCache, RowOfs, dSheet, ColOfs)));
    if (FClientData) {
        try {
            TBaseClientData *c = FClientData->CopyTo();
            // Stored in the copy before the calls that may throw, so that it is freed together
            // with it.
            copy->FClientData = c;
            if (NewDwgCache && NewDwgCache == DwgCache) {
                // Source and copy are now in the same drawing, where they must not share an object
                // id.
                c->ArrangeId(NewDwgCache->MaxObjId);
            } else if (NewDwgCache && c->Id() > NewDwgCache->MaxObjId) {
                // A copy keeps its id in another drawing; new objects there must not take it again.
                NewDwgCache->MaxObjId = c->Id();
            }
            c->ArrangeCopyRowsAndCols(RowOfs, ColOfs);
        } catch (...) {
            // As for containers: the copy is freed during the throw, and CopiedTo must not keep
            // its address.
            CopiedTo = nullptr;
            throw;
        }
    }
    return copy.release();
}

TClientDataClass TEscherClientTextBoxRecord::ClientClass() const
{
    return [] { return static_cast<TBaseClientData *>(new TTXO); };
}

// Gives an empty string if the text has not been assigned or the client data is of another kind;
// SetValue does nothing in those cases.
QString TEscherClientTextBoxRecord::Value() const
{
    const auto *txo = dynamic_cast<const TTXO *>(FClientData);
    return txo ? txo->Value() : QString();
}

void TEscherClientTextBoxRecord::SetValue(const QString &aValue)
{
    if (auto *txo = dynamic_cast<TTXO *>(FClientData))
        txo->SetValue(aValue);
}

// ---------------------------------------------------------------------------------------------
// BSE

int TEscherBSERecord::CompareRec(const TEscherRecord *aRecord) const
{
    if (int c = Sign(int64_t(TotalDataSize) - aRecord->TotalDataSize))
        return c;
    const auto *b = dynamic_cast<const TEscherBSERecord *>(aRecord);
    if (!b)
        return TEscherDataRecord::CompareRec(aRecord);
    // A body of 10 bytes leaves 8 to compare, and one of 2 or fewer leaves none, so such records
    // are equal by size alone.
    const int32_t n = std::min(TotalDataSize, 18) - 2;
    return n > 0 ? CompareBytes(Data + 2, b->Data + 2, n) : 0;
}
