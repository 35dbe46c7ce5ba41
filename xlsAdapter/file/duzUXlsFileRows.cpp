// Row and column structure of the active sheet: inserting copies, deleting, and the marked-row
// scans. The interface counts from 1, the workbook from 0.
#include "xlsAdapter/file/duzUXlsFile.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Variants.h"
#include "xlsAdapter/records/duzUXlsTypes.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int32_t MaxRowCount = 65536;
constexpr int32_t MaxColCount = 256;

// The 0-based start and count of a deletion, or false when it deletes nothing: a start outside
// the sheet or a count below 1 would otherwise wrap in the workbook's 16-bit arguments.
bool DeletionBand(int32_t First, int32_t aCount, int32_t Max, uint16_t &Start, uint16_t &Count)
{
    if (First < 1 || First > Max || aCount < 1)
        return false;
    Start = uint16_t(First - 1);
    Count = uint16_t(std::min<int64_t>(std::min<int64_t>(aCount, Max - First + 1), 0xFFFF));
    return true;
}

// Calls Action with every 0-based stored row of Ws, last to first, whose cell in column A reads
// Mark. A row that cannot be read or changed is passed over.
void ScanMarkedRows(TWorkSheet *Ws, const QString &Mark, const std::function<void(int32_t)> &Action)
{
    TCellList *Cells = Ws->Cells()->CellList();
    for (int32_t r = Cells->Count() - 1; r >= 0; --r) {
        try {
            if (r >= Cells->Count())
                continue;
            const TXlsCellValue v = Cells->GetValue(r, 0);
            if (v.XF >= 0 && VarToStr(v.Value) == Mark)
                Action(r);
        } catch (const Exception &) {
        }
    }
}

} // namespace

void TXLSFile::InsertAndCopyRows(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                 bool OnlyFormulas)
{
    EditWholeOrNotAtAll([&] {
        Book()->InsertAndCopyRowsAndCols(FActiveSheet - 1, FirstRow - 1, LastRow - 1, DestRow - 1, aCount, 0, 0, 0, 0,
                                         OnlyFormulas);
    });
    IsFileModified = true;
}

void TXLSFile::InsertAndCopyCols(int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aCount,
                                 bool OnlyFormulas)
{
    EditWholeOrNotAtAll([&] {
        Book()->InsertAndCopyRowsAndCols(FActiveSheet - 1, 0, 0, 0, 0, FirstCol - 1, LastCol - 1, DestCol - 1, aCount,
                                         OnlyFormulas);
    });
    IsFileModified = true;
}

void TXLSFile::DeleteRows(int32_t aRow, int32_t aCount)
{
    uint16_t Start = 0, Count = 0;
    if (!DeletionBand(aRow, aCount, MaxRowCount, Start, Count))
        return;
    EditWholeOrNotAtAll([&] { Book()->DeleteRowsAndCols(FActiveSheet - 1, Start, Count, 0, 0); });
    IsFileModified = true;
}

void TXLSFile::DeleteCols(int32_t aCol, int32_t aCount)
{
    uint16_t Start = 0, Count = 0;
    if (!DeletionBand(aCol, aCount, MaxColCount, Start, Count))
        return;
    EditWholeOrNotAtAll([&] { Book()->DeleteRowsAndCols(FActiveSheet - 1, 0, 0, Start, Count); });
    IsFileModified = true;
}

void TXLSFile::DeleteMarkedRows(const QString &Mark)
{
    TWorkSheet *ws = ActiveWorkSheet();
    if (!ws)
        return;
    // Row by row, without a copy each: a row that cannot go is passed over.
    ScanMarkedRows(ws, Mark, [this](int32_t r) { Book()->DeleteRowsAndCols(FActiveSheet - 1, uint16_t(r), 1, 0, 0); });
    IsFileModified = true;
}

void TXLSFile::MakePageBreaks(const QString &Mark)
{
    TWorkSheet *ws = ActiveWorkSheet();
    if (!ws)
        return;
    TCellList *Cells = ws->Cells()->CellList();
    const bool Is1904 = Book()->Globals()->Is1904();
    // The marked rows are found and their breaks counted first: a sheet without room for them
    // all is refused with every mark still in place.
    std::vector<int32_t> Marked;
    ScanMarkedRows(ws, Mark, [&](int32_t r) { Marked.push_back(r); });
    ws->CheckHPageBreaksFit(Marked);
    for (const int32_t r : Marked) {
        try {
            // The break first, so that a row whose break is refused keeps its mark.
            ws->InsertHPageBreak(uint16_t(r));
            TXlsCellValue Empty;
            Cells->SetValueX2(r, 0, Empty, nullptr, Is1904);
        } catch (const Exception &) {
        }
    }
    IsFileModified = true;
}
