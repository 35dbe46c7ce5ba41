// Row, column and copy edits of a worksheet: every part that is addressed by rows and columns
// follows, and the drawing's anchors move with the cells.
#include "xlsAdapter/workbook/duzUXlsSheet.h"

#include "framework/rtl/Exceptions.h"
#include "xlsAdapter/duzXlsMessages.h"
#include "xlsAdapter/drawing/duzUEscherRecords.h"
#include "xlsAdapter/drawing/duzUXlsClientData.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsBaseRecords.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/records/duzUXlsHyperLink.h"
#include "xlsAdapter/records/duzUXlsPageBreaks.h"
#include "xlsAdapter/records/duzUXlsRangeRecords.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"

#include <algorithm>
#include <cstdint>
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
    while (List->Count() > 0 && (!List->RowOrNull(List->Count() - 1) || List->RowOrNull(List->Count() - 1)->Count() == 0))
        List->Delete(List->Count() - 1);
}

// The farthest row and column at or after From that a list of row-indexed records holds; -1 for
// none.
void FarthestOf(const TBaseRowColRecordList *List, int32_t FromRow, int32_t FromCol, int64_t &Row, int64_t &Col)
{
    if (!List)
        return;
    // A sheet's ROW records are indexed by row: the empty stretches are passed over.
    for (int j = List->NextAssigned(0); j < List->Count(); j = List->NextAssigned(j + 1)) {
        const TBaseRowColRecord *r = List->Items(j);
        if (r->Row() >= FromRow)
            Row = std::max<int64_t>(Row, r->Row());
        if (r->Column() >= FromCol)
            Col = std::max<int64_t>(Col, r->Column());
    }
}

void FarthestOf(const TBaseRowColList *List, int32_t FromRow, int32_t FromCol, int64_t &Row, int64_t &Col)
{
    for (int i = List ? List->NextAssigned(0) : 0; List && i < List->Count(); i = List->NextAssigned(i + 1))
        FarthestOf(List->RowOrNull(i), FromRow, FromCol, Row, Col);
}

// "Too many entries ..." when the farthest place that moves would leave the sheet.
void CheckFits(int64_t Farthest, int64_t Moved, int32_t Max)
{
    if (Farthest < 0 || Moved <= 0 || Farthest + Moved <= Max)
        return;
    uint16_t w = uint16_t(Farthest);
    IncWordChecked(w, int32_t(std::min<int64_t>(Moved, INT32_MAX)), Max);
}

} // namespace

void TWorkSheet::CheckInsertFits(int32_t DestRow, int64_t RowsIn, int32_t DestCol, int64_t ColsIn) const
{
    // Everything of this sheet at or after the insertion point moves; whatever would be pushed
    // off the sheet refuses the edit before anything has moved (conditional formats are cut at
    // the edge instead).
    int64_t Row = -1, Col = -1;
    FarthestOf(FCells->CellList(), DestRow, DestCol, Row, Col);
    // ROW records move with rows only; a column edit sets their spans from the cells afterwards.
    int64_t Unmoved = -1;
    FarthestOf(FCells->RowList(), DestRow, DestCol, Row, Unmoved);
    FarthestOf(FNotes, DestRow, DestCol, Row, Col);
    for (int i = 0; i < FHPageBreaks->Count(); ++i)
        if (const int32_t r = FHPageBreaks->Items(i)->BreakData.Row; r >= DestRow)
            Row = std::max<int64_t>(Row, r);
    for (int i = 0; i < FVPageBreaks->Count(); ++i)
        if (const int32_t c = FVPageBreaks->Items(i)->BreakData.Col; c >= DestCol)
            Col = std::max<int64_t>(Col, c);
    for (int i = 0; i < FHLinks->Count(); ++i) {
        const THLinkRecord *l = FHLinks->Items(i);
        for (const int32_t r : {l->FirstRow(), l->LastRow()})
            if (r >= DestRow)
                Row = std::max<int64_t>(Row, r);
        for (const int32_t c : {l->FirstCol(), l->LastCol()})
            if (c >= DestCol)
                Col = std::max<int64_t>(Col, c);
    }
    for (int i = 0; i < FRanges->Count(); ++i) {
        const auto *m = dynamic_cast<const TMergedCells *>(FRanges->Items(i));
        for (int k = 0; m && k < m->MergedCount(); ++k) {
            const TXlsCellRange r = m->MergedCell(k);
            // A merged area moves each side at or after the insertion point, as cells do.
            for (const int32_t v : {r.Top, r.Bottom})
                if (v >= DestRow)
                    Row = std::max<int64_t>(Row, v);
            for (const int32_t v : {r.Left, r.Right})
                if (v >= DestCol)
                    Col = std::max<int64_t>(Col, v);
        }
    }
    FDrawing->FarthestMoved(DestRow, DestCol, Row, Col);
    // Column settings move with columns only.
    if (ColsIn > 0)
        Col = std::max<int64_t>(Col, FColumns->FarthestMoved(DestCol));
    CheckFits(Row, RowsIn, LastRow);
    CheckFits(Col, ColsIn, LastCol);
}

TSheet *TWorkSheet::DoCopyTo()
{
    CheckCopyable(FDrawing);
    std::unique_ptr<TWorkSheet> c(new TWorkSheet(FWorkbookGlobals));
    c->CopyContentFrom(*this);
    return c.release();
}

void TWorkSheet::CopyContentFrom(const TWorkSheet &Src)
{
    Src.CopySectionTo(this);
    FMiscRecords1->CopyFrom(Src.FMiscRecords1);
    FMiscRecords2->CopyFrom(Src.FMiscRecords2);
    FHPageBreaks->CopyFrom(Src.FHPageBreaks);
    FVPageBreaks->CopyFrom(Src.FVPageBreaks);
    // Sizes first: the copied anchors are laid out again on the copy's rows and columns.
    FColumns->CopyFrom(Src.FColumns);
    FCells->CopyFrom(Src.FCells);
    FDefColWidth = Src.FDefColWidth;
    FDefRowHeight = Src.FDefRowHeight;
    FDrawing->CopyFrom(Src.FDrawing, this);
    FRanges->CopyFrom(Src.FRanges);
    FNotes->CopyFrom(Src.FNotes);
    FHLinks->CopyFrom(Src.FHLinks);
    // The copied notes still name the source's shapes until they find the copied ones.
    FNotes->FixDwgIds(FDrawing);
    FixCachePointers();
}

void TWorkSheet::InsertAndCopyRowsAndCols(int32_t FirstRow, int32_t LastRow_, int32_t DestRow, int32_t aRowCount,
                                          int32_t FirstCol, int32_t LastCol_, int32_t DestCol, int32_t aColCount,
                                          const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    CheckInsertFits(DestRow, aRowCount > 0 ? int64_t(LastRow_ - FirstRow + 1) * aRowCount : 0, DestCol,
                    aColCount > 0 ? int64_t(LastCol_ - FirstCol + 1) * aColCount : 0);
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
