#pragma once
// Conditional formats of a worksheet: a CONDFMT record with the cell ranges and the CF records of
// its conditions. The conditions are kept as read; their ranges and formula references follow
// rows and columns as they are inserted, deleted and copied.
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsBaseRecords.h"
#include "xlsAdapter/records/duzUXlsRangeRecords.h"

#include <cstdint>

class TRangeRecord;

constexpr uint16_t xlr_CONDFMT = 0x01B0;
constexpr uint16_t xlr_CF = 0x01B1;

// One condition: type, operator, the format block and up to two formulas at the end of the body.
class TCFRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TCFRecord)
    // "Record with ID 0x%x is invalid" without the four fields; formulas longer than the body are
    // refused with "Bad Conditional format. Token Id: 0x%2x".
    TCFRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);

    void ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                  const TSheetInfo &SheetInfo);
    // A copied format keeps its formulas as they are.
    void ArrangeCopyRowsAndCols(int32_t, int32_t) {}

    uint8_t CfType;
    uint8_t Op;
    uint16_t Cce1;
    uint16_t Cce2;
};

class TCFRecordList : public TBaseRecordList
{
public:
    TCFRecord *Items(int Index) const { return static_cast<TCFRecord *>(TBaseRecordList::Items(Index)); }
    void ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                  const TSheetInfo &SheetInfo);
};

class TCondFmt : public TRangeEntry
{
public:
    TCondFmt();
    ~TCondFmt() override;

    void Clear();
    // First is the CONDFMT record just read, taken in every case; its CF records follow in the
    // stream ("Invalid conditional format record" when another record stands among them).
    void LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TRangeRecord *First) override;
    // A CONDFMT per 513 ranges, each followed by all CF records; nothing without ranges.
    void SaveToStream(TOle2File *DataStream) override;
    void SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange) override;
    int64_t TotalSize() override;
    int64_t TotalRangeSize(const TXlsCellRange &CellRange) override;
    void ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                  const TSheetInfo &SheetInfo) override;
    void InsertAndCopyRowsOrCols(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                 const TSheetInfo &SheetInfo, bool UseCols) override;
    void DeleteRowsOrCols(int32_t aRow, int32_t aCount, const TSheetInfo &SheetInfo, bool UseCols) override;

    int32_t RangeCount() const { return RangeValuesList->Count(); }
    const TExcelRange &Range(int32_t i) const { return RangeValuesList->Items(i); }
    TCFRecordList *CFs() const { return FCFs; }

    // The CONDFMT flags, written back as read.
    uint16_t Flag = 0;
    // The bounding range of all the format's ranges.
    TExcelRange AllRange;

protected:
    TRangeEntry *NewOfClass() const override { return new TCondFmt(); }
    TRangeEntry *DoCopyTo() const override;

private:
    // Writes the CONDFMT records of Count ranges (those inside Range when Range is given).
    void SaveChunks(TOle2File *DataStream, int32_t Count, const TXlsCellRange *Range);
    int64_t ChunksSize(int32_t Count);

    TCFRecordList *FCFs;
};
