#pragma once
// One BIFF8 "Workbook" stream in memory: the globals section and the sheet sections in stream
// order, read and written as a whole, with the operations that touch more than one section.
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/workbook/duzUXlsSheet.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"

#include <cstdint>

class TOle2File;

// Item i is the sheet that BOUNDSHEET i describes; the sheets are owned.
class TSheetList : public TBaseList
{
public:
    ~TSheetList() override { Clear(); }

    TSheet *GetItems(int Index) const { return static_cast<TSheet *>(TObjectList::Items(Index)); }
    TSheet *Items(int Index) const { return GetItems(Index); }
    void SetItems(int Index, TSheet *aSheet) { TObjectList::SetItems(Index, aSheet); }
    int Add(TSheet *aSheet) { return TObjectList::Add(aSheet); }
    void Insert(int Index, TSheet *aSheet) { TObjectList::Insert(Index, aSheet); }

    // Sheet SheetInfo.InsSheet gets the rows and columns; every other sheet's references to it
    // follow.
    void InsertAndCopyRowsAndCols(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aRowCount,
                                  int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aColCount,
                                  const TSheetInfo &SheetInfo, bool OnlyFormulas);
    void DeleteRowsAndCols(uint16_t aRow, uint16_t aRowCount, uint16_t aCol, uint16_t aColCount,
                           const TSheetInfo &SheetInfo);
    // Up to SheetCount sheets from SheetPos; a worksheet first lets go of its shared pictures.
    void DeleteSheets(int32_t SheetPos, int32_t SheetCount);
    void SaveToStream(TOle2File *DataStream);
};

class TWorkbook : public TObject
{
public:
    TWorkbook();
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;
    ~TWorkbook() override;

    // Replaces the whole content with the stream's: the globals and every sheet they list, each
    // ending with its EOF. Anything less is refused and leaves the workbook empty.
    void LoadFromStream(TOle2File *DataStream);
    // The built-in empty workbook, read once for the process and never changed.
    static const TWorkbook &EmptyTemplate();
    // Replaces the whole content with a copy of EmptyTemplate() that shares no record with it.
    void LoadEmptyTemplate();
    // NeedsRecalc: the file changed since it was opened, so formulas drop their stored results.
    void SaveToStream(TOle2File *DataStream, bool NeedsRecalc);
    // The globals and one sheet, restricted to CellRange.
    void SaveRangeToStream(TOle2File *DataStream, int32_t SheetIndex, const TXlsCellRange &CellRange,
                           bool NeedsRecalc);

    // aRowCount copies of rows FirstRow..LastRow before DestRow and aColCount copies of columns
    // FirstCol..LastCol before DestCol in sheet SheetNo; the formulas of every sheet and the
    // defined names follow. Arguments out of range are refused before anything changes.
    void InsertAndCopyRowsAndCols(int32_t SheetNo, int32_t FirstRow, int32_t LastRow, int32_t DestRow,
                                  int32_t aRowCount, int32_t FirstCol, int32_t LastCol, int32_t DestCol,
                                  int32_t aColCount, bool OnlyFormulas);
    void DeleteRowsAndCols(int32_t SheetNo, uint16_t aRow, uint16_t aRowCount, uint16_t aCol, uint16_t aColCount);
    // SheetCount sheets before InsertBefore: copies of sheet CopyFrom, or empty worksheets when
    // CopyFrom < 0. A copy that fails leaves the workbook as it was.
    void InsertSheets(int32_t CopyFrom, int32_t InsertBefore, int32_t SheetCount);
    void DeleteSheets(int32_t SheetPos, int32_t SheetCount);

    void InsertHPageBreak(int32_t SheetNo, uint16_t aRow);
    void InsertVPageBreak(int32_t SheetNo, uint16_t aCol);
    bool IsWorksheet(int32_t Index) const;
    void RestoreObjectCoords(int32_t dSheet);

    int32_t ActiveSheet() const { return FGlobals->ActiveSheet(); }
    // Only that sheet's tab stays selected.
    void SetActiveSheet(int32_t Value);
    bool IsXltTemplate() const { return FGlobals->IsXltTemplate(); }
    void SetIsXltTemplate(bool Value) { FGlobals->SetIsXltTemplate(Value); }
    // EInvalidCast for a chart or a sheet the engine does not interpret.
    TWorkSheet *WorkSheets(int32_t Index) const;

    TWorkbookGlobals *Globals() const { return FGlobals; }
    TSheetList *Sheets() const { return FSheets; }

private:
    // "Sheet number ... invalid" unless 0 <= SheetNo < the sheet count.
    void CheckSheetNo(int32_t SheetNo) const;
    // Moving rows and columns of sheet SheetNo, through the reference table.
    TSheetInfo RowColSheetInfo(int32_t SheetNo) const;
    void LoadSections(TOle2File *DataStream);
    // With a macro project every sheet needs a code name; new ones are made from the sheet names.
    void FixCodeNames();
    void FixSheetRows();
    void FixBoundSheetOffsets(bool NeedsRecalc);
    void FixRangeBoundSheetOffset(int32_t SheetIndex, const TXlsCellRange &CellRange, bool NeedsRecalc);
    // "Error reading Excel records. File invalid" unless every BOUNDSHEET has its sheet.
    void CheckSheetCount() const;
    // The lowest visible sheet, refusing a hidden sheet that is selected.
    int32_t FirstVisibleSheet() const;

    TWorkbookGlobals *FGlobals;
    TSheetList *FSheets;
};
