/*
 * Loads, saves and shifts conditional formats, each made of a list of cell ranges, a bounding
 * rectangle AllRange and CF records with up to two formulas. Loading reads one CONDFMT record and
 * then as many CF records as it announces. Saving can spread the ranges over several CONDFMT
 * records, each followed by the full CF list; the size methods count the same chunks, so the two
 * must change together. Row and column edits have to carry the ranges, AllRange and the formulas
 * along.
 */
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/formulas/duzUXlsTokenArray.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"

#include <algorithm>
#include <memory>

namespace {

const char *const SInvalidCondFmt = "Invalid conditional format record";
const char *const SBadCondFmt = "Bad Conditional format. Token Id: 0x%2x";

constexpr int32_t MaxRangesPerCondFmt = 513;
// CF count, flags and bounding range before the range count.
constexpr uint16_t CondFmtFixedData = 12;
constexpr int32_t MaxRow = 65535;
constexpr int32_t MaxCol = 255;

[[noreturn]] void BadCondFmt(int32_t Token) { throw Exception(Format(QString::fromLatin1(SBadCondFmt), {Token})); }

// The upper limit is applied last, so hi wins even when lo lies above it.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(hi, std::max(lo, v)); }

} // namespace

// ---------------------------------------------------------------------------------------------
// TCFRecord

TCFRecord::TCFRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    CheckSize(6);
    CfType = Data[0];
    Op = Data[1];
    Cce1 = GetWord(Data, 2);
    Cce2 = GetWord(Data, 4);
    // The formulas end the body, after the six bytes above.
    if (6 + int32_t(Cce1) + Cce2 > DataSize)
        BadCondFmt(DataSize > 6 ? Data[6] : 0);
}

void TCFRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                         const TSheetInfo &SheetInfo)
{
    // The formulas are located backwards from the end of the body. With 30 bytes, Cce1 of 5 and
    // Cce2 of 3, the first takes bytes 22 to 26 and the second 27 to 29. The constructor's length
    // check keeps start1 at 6 or more.
    const int32_t end2 = DataSize, start2 = end2 - Cce2, start1 = start2 - Cce1;
    try {
        if (Cce1 > 0)
            ArrangeInsertTokens(Data, start1, start2, aRowPos, aRowCount, 0, aColPos, aColCount, 0, SheetInfo, true);
        if (Cce2 > 0)
            ArrangeInsertTokens(Data, start2, end2, aRowPos, aRowCount, 0, aColPos, aColCount, 0, SheetInfo, true);
    } catch (const ETokenException &e) {
        BadCondFmt(e.Token);
    }
}

// ---------------------------------------------------------------------------------------------
// TCFRecordList

void TCFRecordList::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                             const TSheetInfo &SheetInfo)
{
    for (int i = 0; i < Count(); ++i)
        if (TCFRecord *r = Items(i))
            r->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

// ---------------------------------------------------------------------------------------------
// TCondFmt

TCondFmt::TCondFmt() : FCFs(new TCFRecordList())
{
    // The fixed size of 12 bytes matches the six words SaveChunks writes before the list writes
    // its part; adding a field there means changing the constant too.
    RangeValuesList = new TRangeValuesList(MaxRangesPerCondFmt, CondFmtFixedData);
}

TCondFmt::~TCondFmt() { delete FCFs; }

void TCondFmt::Clear()
{
    RangeValuesList->Clear();
    FCFs->Clear();
}

TRangeEntry *TCondFmt::DoCopyTo() const
{
    // The cast relies on the base copy creating an object of this same class. The smart pointer
    // frees the half-filled copy if copying the CF records raises.
    std::unique_ptr<TCondFmt> c(static_cast<TCondFmt *>(TRangeEntry::DoCopyTo()));
    c->Flag = Flag;
    c->AllRange = AllRange;
    c->FCFs->CopyFrom(FCFs);
    return c.release();
}

void TCondFmt::LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TRangeRecord *First)
{
    // Frees First on each way out, exceptions included, so r stays usable while the ranges load.
    std::unique_ptr<TRangeRecord> owned(First);
    Clear();
    TBaseRecord *r = First;
    int32_t pos = 0;
    uint8_t head[CondFmtFixedData];
    ReadRecordMem(r, pos, CondFmtFixedData, head);
    const int32_t k = GetWord(head, 0);
    Flag = GetWord(head, 2);
    AllRange = TExcelRange{GetWord(head, 4), GetWord(head, 6), GetWord(head, 8), GetWord(head, 10)};
    // The record holds at least the count, so it is still at hand in the first record.
    const int32_t n = GetWord(r->Data, pos);
    // The count takes 2 bytes and each range 8, so three ranges need 26 bytes. The count was read
    // without moving pos, so Load starts at the count itself.
    if (RemainingRecordBytes(r, pos) < 2 + 8 * int64_t(n))
        throw Exception(QString::fromLatin1(SInvalidCondFmt));
    RangeValuesList->Load(r, pos);

    // Each CF record is read from the stream, so a count beyond the records there ends at the
    // first record that is not one.
    for (int32_t i = 0; i < k; ++i) {
        // R owns the record until its type is known, so a record of another type is freed when the
        // exception leaves the loop.
        std::unique_ptr<TBaseRecord> R(LoadRecord(DataStream, RecordHeader));
        auto *cf = dynamic_cast<TCFRecord *>(R.get());
        if (!cf)
            throw Exception(QString::fromLatin1(SInvalidCondFmt));
        R.release();
        FCFs->Add(cf);
    }
}

void TCondFmt::SaveChunks(TOle2File *DataStream, int32_t Count, const TXlsCellRange *Range)
{
    if (Count == 0)
        return;
    // Each chunk repeats the header fields and the whole CF list, so that it can be loaded by
    // itself. Two chunks with three CF records write six CF records.
    for (int32_t line = 0; line < RangeValuesList->RepeatCountR(Count); ++line) {
        DataStream->WriteHeader(xlr_CONDFMT, uint16_t(RangeValuesList->RecordSizeR(line, Count)));
        DataStream->Write16(uint16_t(FCFs->Count()));
        DataStream->Write16(Flag);
        DataStream->Write16(AllRange.R1);
        DataStream->Write16(AllRange.R2);
        DataStream->Write16(AllRange.C1);
        DataStream->Write16(AllRange.C2);
        if (Range)
            RangeValuesList->SaveRangeToStreamR(DataStream, line, Count, *Range);
        else
            RangeValuesList->SaveToStreamR(DataStream, line);
        FCFs->SaveToStream(DataStream);
    }
}

int64_t TCondFmt::ChunksSize(int32_t Count)
{
    if (Count == 0)
        return 0;
    // Mirrors SaveChunks: the CF list is counted once per chunk, and a count of 0 gives size 0
    // because nothing is written.
    return RangeValuesList->TotalSizeR(Count) + RangeValuesList->RepeatCountR(Count) * FCFs->GetTotalSize();
}

void TCondFmt::SaveToStream(TOle2File *DataStream) { SaveChunks(DataStream, RangeValuesList->Count(), nullptr); }

void TCondFmt::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    SaveChunks(DataStream, RangeValuesList->CountRangeRecords(CellRange), &CellRange);
}

int64_t TCondFmt::TotalSize() { return ChunksSize(RangeValuesList->Count()); }

int64_t TCondFmt::TotalRangeSize(const TXlsCellRange &CellRange)
{
    return ChunksSize(RangeValuesList->CountRangeRecords(CellRange));
}

void TCondFmt::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                        const TSheetInfo &SheetInfo)
{
    if (AllRange.R2 >= aRowPos || AllRange.C2 >= aColPos)
        TRangeEntry::ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    // For rows 5 to 10, inserting 3 at row 7 leaves R1 and moves R2 to 13; inserting at row 2
    // gives 8 to 13. With a count of -4 at row 3, R1 would become 1 and is held at 3, and R2
    // becomes 6. R1 is settled first because it is the lower limit for R2.
    if (AllRange.R2 >= aRowPos) {
        if (AllRange.R1 >= aRowPos)
            AllRange.R1 = uint16_t(Clamp(AllRange.R1 + aRowCount, aRowPos, MaxRow));
        AllRange.R2 = uint16_t(Clamp(AllRange.R2 + aRowCount, AllRange.R1, MaxRow));
    }
    if (AllRange.C2 >= aColPos) {
        if (AllRange.C1 >= aColPos)
            AllRange.C1 = uint16_t(Clamp(AllRange.C1 + aColCount, aColPos, MaxCol));
        AllRange.C2 = uint16_t(Clamp(AllRange.C2 + aColCount, AllRange.C1, MaxCol));
    }
    // Runs even when AllRange lies wholly before the insertion, since the formulas may refer to
    // cells elsewhere.
    FCFs->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TCondFmt::InsertAndCopyRowsOrCols(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                       const TSheetInfo &SheetInfo, bool UseCols)
{
    uint16_t &MinR1 = UseCols ? AllRange.C1 : AllRange.R1;
    uint16_t &MaxR2 = UseCols ? AllRange.C2 : AllRange.R2;
    // Decided before the base call, because MinR1 and MaxR2 refer to AllRange itself and would
    // show any shift made there. With rows 5 to 10, a source of 8 to 12 meets the format and one
    // of 11 to 12 does not.
    const bool meets = FirstRow <= MaxR2 && LastRow >= MinR1;
    TRangeEntry::InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aCount, SheetInfo, UseCols);
    if (meets)
        RangeValuesList->CopyRowsInclusive(FirstRow, LastRow, DestRow, aCount, MinR1, MaxR2, UseCols);
}

void TCondFmt::DeleteRowsOrCols(int32_t aRow, int32_t aCount, const TSheetInfo &SheetInfo, bool UseCols)
{
    // A format may cover a single cell.
    RangeValuesList->DeleteRows(aRow, aCount, true, UseCols);
    // Comes after the range list has dropped the deleted cells, so that aRow and aCount are
    // applied there to positions this call has not yet touched.
    TRangeEntry::DeleteRowsOrCols(aRow, aCount, SheetInfo, UseCols);
}
