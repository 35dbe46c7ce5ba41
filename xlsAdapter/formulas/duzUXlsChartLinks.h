#pragma once
// The linked-data (AI) records of a chart, whose formulas tie a series' values, categories or
// title to cells, and the record list of a chart, which keeps its AI records at hand so that
// their references follow the cells.
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsBaseRecords.h"
#include "xlsAdapter/records/duzUXlsChart.h"

#include <cstdint>

constexpr uint16_t xlr_ChartAI = 0x1051;

class TChartAIRecord : public TChartRecord
{
    TARVIX_XLS_RECORD(TChartAIRecord)
    // "Record with ID 0x%x is invalid" below the 8 bytes before the formula; a formula longer
    // than the body is refused with "Error in Chart formula. Token Id: 0x%2x".
    TChartAIRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);

    void ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                  const TSheetInfo &SheetInfo);
    // A copied chart: absolute references move with the copy as well.
    void ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset);
    void ArrangeCopySheet(const TSheetInfo &SheetInfo);

    // Link id and reference type.
    uint16_t Flags;
    // Bytes of the formula, which starts at offset 8.
    uint16_t FLen;
};

// The AI records of one chart; the chart's record list owns them.
class TChartAIRecordCache : public TBaseList
{
public:
    TChartAIRecordCache() { SetOwnsObjects(false); }

    int Add(TChartAIRecord *aRecord) { return TBaseList::Add(aRecord); }
    void Insert(int Index, TChartAIRecord *aRecord) { TBaseList::Insert(Index, aRecord); }
    TChartAIRecord *Items(int Index) const { return static_cast<TChartAIRecord *>(TBaseList::Items(Index)); }

    void ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                  const TSheetInfo &SheetInfo);
    void ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset);
    void ArrangeCopySheet(const TSheetInfo &SheetInfo);
};

// All records of one chart substream, nested blocks included, in file order.
class TChartRecordList : public TBaseRecordList
{
public:
    TChartRecordList();
    ~TChartRecordList() override;

    TChartAIRecordCache *AICache() const { return FAICache; }

    void ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                  const TSheetInfo &SheetInfo);
    void ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset);
    void ArrangeCopySheet(const TSheetInfo &SheetInfo);

    // Record by record, so that the cache lets go of each AI record.
    void Clear() override { TObjectList::Clear(); }

protected:
    void Notify(void *Ptr, TListNotification Action) override;

private:
    TChartAIRecordCache *FAICache;
};
