// Row, column and copy edits of a worksheet: every part that is addressed by rows and columns
// follows, and the drawing's anchors move with the cells.
#include "xlsAdapter/workbook/duzUXlsSheet.h"

#include "framework/rtl/Exceptions.h"
#include "xlsAdapter/drawing/duzUEscherRecords.h"
#include "xlsAdapter/drawing/duzUXlsClientData.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/records/duzUXlsHyperLink.h"
#include "xlsAdapter/records/duzUXlsPageBreaks.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"

#include <memory>

namespace {

const char *const SCantCopyPictFmla = "Can't copy OLE objects embedded on a sheet";

constexpr int32_t LastRow = 65535;
constexpr int32_t LastCol = 255;

TXlsCellRange Range(int32_t First, int32_t Last, int32_t Left, int32_t Right)
{
    TXlsCellRange r;
    r.Top = First;
    r.Bottom = Last;
    r.Left = Left;
    r.Right = Right;
    return r;
}

// Refused before anything is made: a copy that failed half-way would already have registered
// its drawing with the workbook's drawing group.
void CheckCopyable(TDrawing *Drawing)
{
    const TEscherObjCache *Objs = Drawing->RecordCache()->Obj;
    for (int i = 0; Objs && i < Objs->Count(); ++i) {
        const auto *Obj = dynamic_cast<const DUzObj *>(Objs->Items(i)->ClientData());
        if (Obj && Obj->HasPictFmla)
            throw Exception(QString::fromLatin1(SCantCopyPictFmla));
    }
}

// Row slots an edit left empty at the end go: the saved dimensions reach the last slot, and a
// file read back has no slots past its last row, so it would save other dimensions.
void TrimEmptyRows(TCells *Cells)
{
    TRowRecordList *Rows = Cells->RowList();
    while (Rows->Count() > 0 && !Rows->HasRow(Rows->Count() - 1))
        Rows->Delete(Rows->Count() - 1);
    TCellList *List = Cells->CellList();
    while (List->Count() > 0 && (!List->Items(List->Count() - 1) || List->Items(List->Count() - 1)->Count() == 0))
        List->Delete(List->Count() - 1);
}

} // namespace

TSheet *TWorkSheet::DoCopyTo()
{
    CheckCopyable(FDrawing);
    std::unique_ptr<TWorkSheet> c(new TWorkSheet(FWorkbookGlobals));
    CopySectionTo(c.get());
    c->FMiscRecords1->CopyFrom(FMiscRecords1);
    c->FMiscRecords2->CopyFrom(FMiscRecords2);
    c->FHPageBreaks->CopyFrom(FHPageBreaks);
    c->FVPageBreaks->CopyFrom(FVPageBreaks);
    // Sizes first: the copied anchors are laid out again on the copy's rows and columns.
    c->FColumns->CopyFrom(FColumns);
    c->FCells->CopyFrom(FCells);
    c->FDefColWidth = FDefColWidth;
    c->FDefRowHeight = FDefRowHeight;
    c->FDrawing->CopyFrom(FDrawing, c.get());
    c->FRanges->CopyFrom(FRanges);
    c->FNotes->CopyFrom(FNotes);
    c->FHLinks->CopyFrom(FHLinks);
    // The copied notes still name the source's shapes until they find the copied ones.
    c->FNotes->FixDwgIds(c->FDrawing);
    c->FixCachePointers();
    return c.release();
}

void TWorkSheet::InsertAndCopyRowsAndCols(int32_t FirstRow, int32_t LastRow_, int32_t DestRow, int32_t aRowCount,
                                          int32_t FirstCol, int32_t LastCol_, int32_t DestCol, int32_t aColCount,
                                          const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    if (aRowCount > 0) {
        FCells->InsertAndCopyRows(FirstRow, LastRow_, DestRow, aRowCount, SheetInfo, OnlyFormulas);
        FRanges->InsertAndCopyRowsOrCols(FirstRow, LastRow_, DestRow, aRowCount, SheetInfo, false);
        FNotes->InsertAndCopyRows(FirstRow, LastRow_, DestRow, aRowCount, SheetInfo, false);
        // The breaks move by the rows inserted, every copy of the block counted.
        FHPageBreaks->InsertRows(DestRow, (LastRow_ - FirstRow + 1) * aRowCount);
        FHLinks->InsertAndCopyRange(Range(FirstRow, LastRow_, 0, LastCol), DestRow, 0, aRowCount, 0, SheetInfo);
    }
    if (aColCount > 0) {
        FCells->InsertAndCopyCols(FirstCol, LastCol_, DestCol, aColCount, SheetInfo, OnlyFormulas);
        FRanges->InsertAndCopyRowsOrCols(FirstCol, LastCol_, DestCol, aColCount, SheetInfo, true);
        FNotes->InsertAndCopyCols(FirstCol, LastCol_, DestCol, aColCount, SheetInfo, false);
        FVPageBreaks->InsertCols(DestCol, (LastCol_ - FirstCol + 1) * aColCount);
        FHLinks->InsertAndCopyRange(Range(0, LastRow, FirstCol, LastCol_), 0, DestCol, 0, aColCount, SheetInfo);
    }
    FDrawing->InsertAndCopyRowsAndCols(FirstRow, LastRow_, FirstCol, LastCol_, DestRow, DestCol, aRowCount,
                                      aColCount, this, SheetInfo);
    TrimEmptyRows(FCells);
}

void TWorkSheet::DeleteRowsAndCols(uint16_t aRow, uint16_t aRowCount, uint16_t aCol, uint16_t aColCount,
                                   const TSheetInfo &SheetInfo)
{
    if (aRowCount > 0) {
        FCells->DeleteRows(aRow, aRowCount, SheetInfo);
        FDrawing->DeleteRows(aRow, aRowCount, this, SheetInfo);
        FRanges->DeleteRowsOrCols(aRow, aRowCount, SheetInfo, false);
        FNotes->DeleteRows(aRow, aRowCount, SheetInfo);
        FHPageBreaks->DeleteRows(aRow, aRowCount);
        FHLinks->DeleteRange(Range(aRow, aRow + aRowCount - 1, 0, LastCol), 1, 0, SheetInfo);
    }
    if (aColCount > 0) {
        FCells->DeleteCols(aCol, aColCount, SheetInfo);
        FDrawing->DeleteCols(aCol, aColCount, this, SheetInfo);
        FRanges->DeleteRowsOrCols(aCol, aColCount, SheetInfo, true);
        FNotes->DeleteCols(aCol, aColCount, SheetInfo);
        FVPageBreaks->DeleteCols(aCol, aColCount);
        FHLinks->DeleteRange(Range(0, LastRow, aCol, aCol + aColCount - 1), 0, 1, SheetInfo);
    }
    TrimEmptyRows(FCells);
}

void TWorkSheet::ArrangeInsertRowsAndCols(int32_t InsRowPos, int32_t InsRowCount, int32_t InsColPos,
                                          int32_t InsColCount, const TSheetInfo &SheetInfo)
{
    FCells->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    FDrawing->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, this, SheetInfo, InsColCount, InsColPos);
}

void TWorkSheet::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    FCells->ArrangeInsertSheet(SheetInfo);
    FDrawing->ArrangeCopySheet(SheetInfo);
}
