// A sheet drawing following its rows and columns as they are inserted, deleted and copied, and
// a drawing copied with its sheet.
#include "xlsAdapter/drawing/duzUXlsEscher.h"

#include "xlsAdapter/drawing/duzUEscherOtherRecords.h"
#include "xlsAdapter/drawing/duzUXlsClientData.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Rows and columns past the last, so that "up to the sheet's end" takes every shape.
constexpr int32_t AllRows = MaxAnchorRow + 1;
constexpr int32_t AllCols = MaxAnchorCol + 1;
constexpr int64_t InsertBound = 1 << 20;

// A comment's box belongs to its note, which moves, copies and frees it together with the note's
// cell; the drawing leaves it alone, or the box would move twice, be copied twice, or be freed
// under its note.
bool MovedByItsNote(const TEscherClientAnchorRecord *aAnchor) { return IsCommentShape(aAnchor->Parent()); }

} // namespace

bool IsCommentShape(TEscherContainerRecord *Shape)
{
    auto *data = Shape ? Shape->FindRec<TEscherClientDataRecord>() : nullptr;
    auto *obj = data ? dynamic_cast<DUzObj *>(data->ClientData()) : nullptr;
    return obj && obj->IsComment();
}

void TDrawing::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, TSheetSizes *dSheet,
                                        const TSheetInfo &SheetInfo, int32_t aColCount, int32_t aColPos)
{
    if (FRecordCache.Anchor && SheetInfo.FormulaSheet == SheetInfo.InsSheet)
        for (int i = 0; i < FRecordCache.Anchor->Count(); ++i) {
            TEscherClientAnchorRecord *a = FRecordCache.Anchor->Items(i);
            if (!MovedByItsNote(a))
                a->ArrangeInsertRowsAndCols(aRowPos, aRowCount, dSheet, false, SheetInfo, aColCount, aColPos);
            else if (a->CellsMoved)
                a->SaveObjectCoords(dSheet); // its note has moved it already
        }
    if (FRecordCache.Obj)
        FRecordCache.Obj->ArrangeInsertRowsAndCols(aRowPos, aRowCount, dSheet, false, SheetInfo, aColCount, aColPos);
}

void TDrawing::DeleteRowsOrCols(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol)
{
    // A shape to free outside the patriarch fails ("Error loading Escher record"); a sheet that
    // lost its patriarch still loses rows without shapes in them.
    for (int i = FRecordCache.Anchor->Count() - 1; i >= 0; --i) {
        // A deleted shape may take more than one anchor with it.
        if (i >= FRecordCache.Anchor->Count())
            continue;
        TEscherClientAnchorRecord *a = FRecordCache.Anchor->Items(i);
        if (a->AllowDelete(FirstRow, LastRow, FirstCol, LastCol) && !MovedByItsNote(a))
            DeleteRoot(a);
    }
}

void TDrawing::DeleteRows(int32_t aRow, int32_t aCount, TSheetSizes *dSheet, const TSheetInfo &SheetInfo)
{
    // An empty range must not take a shape whose anchor is upside down.
    if (!FRecordCache.Anchor || aCount <= 0)
        return;
    DeleteRowsOrCols(aRow, aRow + aCount - 1, 0, AllCols);
    ArrangeInsertRowsAndCols(aRow, -aCount, dSheet, SheetInfo, 0, 0);
}

void TDrawing::DeleteCols(int32_t aCol, int32_t aCount, TSheetSizes *dSheet, const TSheetInfo &SheetInfo)
{
    if (!FRecordCache.Anchor || aCount <= 0)
        return;
    DeleteRowsOrCols(0, AllRows, aCol, aCol + aCount - 1);
    ArrangeInsertRowsAndCols(0, 0, dSheet, SheetInfo, -aCount, aCol);
}

void TDrawing::CopyPass(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol, int32_t RowOfs,
                        int32_t ColOfs, TSheetSizes *dSheet)
{
    FDgContainer->ClearCopiedTo();
    // Copies join the cache as they are made; only the anchors there before the pass are copied.
    std::vector<TEscherClientAnchorRecord *> anchors;
    anchors.reserve(size_t(FRecordCache.Anchor->Count()));
    for (int i = 0; i < FRecordCache.Anchor->Count(); ++i)
        anchors.push_back(FRecordCache.Anchor->Items(i));
    for (TEscherClientAnchorRecord *a : anchors) {
        if (!a->AllowCopy(FirstRow, LastRow, FirstCol, LastCol) || MovedByItsNote(a))
            continue;
        // A shape holding two anchors is copied once.
        TEscherRecord *root = a->FindRoot();
        if (root && root->CopiedTo)
            continue;
        a->CopyDwg(RowOfs, ColOfs, dSheet);
    }
    if (FRecordCache.Solver)
        FRecordCache.Solver->ArrangeCopyRowsAndCols(dSheet);
}

void TDrawing::InsertAndCopyRowsAndCols(int32_t FirstRow, int32_t LastRow, int32_t FirstCol, int32_t LastCol,
                                        int32_t DestRow, int32_t DestCol, int32_t RowCount, int32_t ColCount,
                                        TSheetSizes *dSheet, const TSheetInfo &SheetInfo)
{
    if (!FDgContainer || !FRecordCache.Anchor)
        return;
    // A direction without copies (or without a source) inserts nothing.
    const int32_t rowSpan = LastRow - FirstRow + 1;
    const int32_t colSpan = LastCol - FirstCol + 1;
    if (rowSpan <= 0 || RowCount < 0)
        RowCount = 0;
    if (colSpan <= 0 || ColCount < 0)
        ColCount = 0;
    // Past the sheet's end every anchor is clamped anyway; the bound keeps the sums in range.
    const int32_t rowsIn = int32_t(std::min<int64_t>(int64_t(RowCount) * rowSpan, InsertBound));
    const int32_t colsIn = int32_t(std::min<int64_t>(int64_t(ColCount) * colSpan, InsertBound));
    ArrangeInsertRowsAndCols(DestRow, rowsIn, dSheet, SheetInfo, colsIn, DestCol);

    // Source cells at or after the insertion point have moved with it.
    const int32_t srcFirstRow = FirstRow >= DestRow ? FirstRow + rowsIn : FirstRow;
    const int32_t srcLastRow = FirstRow >= DestRow ? LastRow + rowsIn : LastRow;
    // Copies whose place is past the sheet's end are not made.
    for (int64_t k = 0, dest = DestRow; k < RowCount && dest <= MaxAnchorRow; ++k, dest += rowSpan)
        CopyPass(srcFirstRow, srcLastRow, 0, AllCols, int32_t(dest - srcFirstRow), 0, dSheet);

    const int32_t srcFirstCol = FirstCol >= DestCol ? FirstCol + colsIn : FirstCol;
    const int32_t srcLastCol = FirstCol >= DestCol ? LastCol + colsIn : LastCol;
    for (int64_t k = 0, dest = DestCol; k < ColCount && dest <= MaxAnchorCol; ++k, dest += colSpan)
        CopyPass(0, AllRows, srcFirstCol, srcLastCol, 0, int32_t(dest - srcFirstCol), dSheet);
}

void TDrawing::FarthestMoved(int32_t FromRow, int32_t FromCol, int64_t &Row, int64_t &Col) const
{
    if (!FDgContainer || !FRecordCache.Anchor)
        return;
    for (int i = 0; i < FRecordCache.Anchor->Count(); ++i) {
        const TEscherClientAnchorRecord *r = FRecordCache.Anchor->Items(i);
        const TClientAnchor a = r->Anchor();
        // A comment box moves whole with its note, as a shape that moves but keeps its size.
        const int behaviour = MovedByItsNote(r) ? 2 : r->Behaviour();
        if (behaviour == 3)
            continue;
        const auto farthest = [behaviour](int32_t First, int32_t Last, int32_t From, int64_t &Far) {
            if (behaviour == 0) {
                // Each side moves when it lies at or after the insertion.
                for (const int32_t v : {First, Last})
                    if (v >= From)
                        Far = std::max<int64_t>(Far, v);
            } else if (First >= From) {
                Far = std::max<int64_t>(Far, std::max(First, Last));
            }
        };
        farthest(a.Row1, a.Row2, FromRow, Row);
        farthest(a.Col1, a.Col2, FromCol, Col);
    }
}

void TDrawing::CopyFrom(TDrawing *aDrawing, TSheetSizes *dSheet)
{
    if (!aDrawing || aDrawing == this)
        return;
    Clear();
    FRecordCache.MaxObjId = 0;
    FRecordCache.Dg = nullptr;
    FRecordCache.Patriarch = nullptr;
    FRecordCache.Solver = nullptr;
    const TEscherDwgCache &src = aDrawing->FRecordCache;
    if (src.Anchor)
        CreateCaches();
    if (!aDrawing->FDgContainer)
        return;
    aDrawing->FDgContainer->ClearCopiedTo();
    try {
        FDgContainer = static_cast<TEscherContainerRecord *>(
            aDrawing->FDgContainer->CopyTo(&FRecordCache, 0, dSheet, 0));
    } catch (...) {
        // What the copy made has freed itself; this drawing stays empty.
        Clear();
        throw;
    }
    if (FRecordCache.Shape)
        FRecordCache.Shape->Sort();
    if (src.Solver) {
        // A rule copied before the shapes it names finds their copies now.
        TEscherRecordList *rules = src.Solver->ContainedRecords();
        for (int i = 0; i < rules->Count(); ++i) {
            auto *rule = dynamic_cast<TRuleRecord *>(rules->Items(i));
            auto *copy = rule ? dynamic_cast<TRuleRecord *>(rule->CopiedTo) : nullptr;
            if (copy)
                copy->TakeCopiedShapes(rule);
        }
    }
    if (FRecordCache.Solver && src.Solver)
        FRecordCache.Solver->CheckMax(src.Solver->MaxRuleId);
}

void TDrawing::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    if (FRecordCache.Obj)
        FRecordCache.Obj->ArrangeCopySheet(SheetInfo);
}
