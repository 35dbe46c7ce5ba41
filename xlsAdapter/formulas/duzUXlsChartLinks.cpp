/*
 * Keeps the cell references in a chart's linked formulas in step when rows or columns are inserted
 * and when the chart or its sheet is copied. The record list hands each such change to a cache
 * holding just its AI records, and each of those passes its own formula bytes to the token
 * routines. Notify fills and empties the cache as records enter and leave the list, so the cache
 * has to exist before the first record is added. A token error comes out as a chart formula error.
 */
#include "xlsAdapter/formulas/duzUXlsChartLinks.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/formulas/duzUXlsTokenArray.h"

namespace {

const char *const SChartFormulaError = "Error in Chart formula. Token Id: 0x%2x";

constexpr int32_t FormulaStart = 8;

[[noreturn]] void ChartFormulaError(int32_t Token)
{
    throw Exception(Format(QString::fromLatin1(SChartFormulaError), {Token}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TChartAIRecord

TChartAIRecord::TChartAIRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TChartRecord(aId, aData, aDataSize)
{
    CheckSize(FormulaStart);
    Flags = GetWord(Data, 0);
    FLen = GetWord(Data, 6);
    // FLen is read from the record, so it is checked once here and the Arrange methods rely on it.
    // With 20 bytes of data a length of 12 fits and 13 is refused. The error names the first
    // formula byte, or 0 when the body ends at offset 8.
    if (FormulaStart + int32_t(FLen) > DataSize)
        ChartFormulaError(DataSize > FormulaStart ? Data[FormulaStart] : 0);
}

void TChartAIRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos,
                                              int32_t aColCount, const TSheetInfo &SheetInfo)
{
    if (FLen == 0)
        return;
    try {
        ArrangeInsertTokens(Data, FormulaStart, FormulaStart + FLen, aRowPos, aRowCount, 0, aColPos, aColCount, 0,
                            SheetInfo, false);
    } catch (const ETokenException &e) {
        ChartFormulaError(e.Token);
    }
}

void TChartAIRecord::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    if (FLen == 0)
        return;
    try {
        // Positions and counts are zero on both axes, so nothing is inserted and just the two
        // offsets take effect.
        ArrangeInsertTokens(Data, FormulaStart, FormulaStart + FLen, 0, 0, RowOffset, 0, 0, ColOffset, TSheetInfo(),
                            false);
    } catch (const ETokenException &e) {
        ChartFormulaError(e.Token);
    }
}

void TChartAIRecord::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    if (FLen == 0)
        return;
    try {
        ArrangeSheetTokens(Data, FormulaStart, FormulaStart + FLen, SheetInfo);
    } catch (const ETokenException &e) {
        ChartFormulaError(e.Token);
    }
}

// ---------------------------------------------------------------------------------------------
// TChartAIRecordCache

void TChartAIRecordCache::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos,
                                                   int32_t aColCount, const TSheetInfo &SheetInfo)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TChartAIRecordCache::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TChartAIRecordCache::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->ArrangeCopySheet(SheetInfo);
}

// ---------------------------------------------------------------------------------------------
// TChartRecordList

TChartRecordList::TChartRecordList() : FAICache(new TChartAIRecordCache()) {}

TChartRecordList::~TChartRecordList()
{
    // The cache goes first and its pointer is nulled, so that Notify skips it while Clear empties
    // the list. A dangling pointer would be used again for each AI record removed.
    delete FAICache;
    FAICache = nullptr;
    Clear();
}

void TChartRecordList::Notify(void *Ptr, TListNotification Action)
{
    if (FAICache) {
        if (auto *ai = dynamic_cast<TChartAIRecord *>(static_cast<TObject *>(Ptr))) {
            if (Action == lnAdded)
                FAICache->Add(ai);
            else
                FAICache->Remove(ai);
        }
    }
    // The base call comes last because an owning list may free Ptr there, while the cast above
    // needs a live object.
    TBaseRecordList::Notify(Ptr, Action);
}

void TChartRecordList::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos,
                                                int32_t aColCount, const TSheetInfo &SheetInfo)
{
    FAICache->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void TChartRecordList::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    FAICache->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TChartRecordList::ArrangeCopySheet(const TSheetInfo &SheetInfo) { FAICache->ArrangeCopySheet(SheetInfo); }
