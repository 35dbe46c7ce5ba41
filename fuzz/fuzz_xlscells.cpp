// The cell store, column information and merged cells of a sheet: ROW, cell, MULBLANK, MULRK,
// COLINFO and MERGEDCELLS records from any bytes load into them as a sheet loads them, or are
// refused with an Exception. What the store then writes measures what it writes, loads back to
// equal cells, columns and ranges, and writes the same bytes again; rows inserted, copied and
// deleted with counts from the input keep sizes and writing in step, and what they leave (the
// sheet as loaded when the edit is refused, as the file object restores it) loads back to equal
// cells.
#include "fuzz/FuzzCommon.h"
#include "fuzz/FuzzRecords.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Variants.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"
#include "xlsAdapter/records/duzUXlsSST.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"

#include <cmath>
#include <memory>

namespace {

// A compound file Save made, and the size of what the store wrote into its stream (which the
// file pads).
struct TWritten
{
    QByteArray File;
    int64_t Size = 0;
    bool operator==(const TWritten &o) const { return File == o.File && Size == o.Size; }
};

struct Sheet
{
    TWorkbookGlobals globals;
    TSST &sst = globals.SST();
    TColInfoList cols;
    TCells cells{&globals, &cols};
    TRangeList ranges;

    // The input is read as the other harnesses read theirs (inside a compound file made around
    // it); what the store wrote is the compound file Save made, read to its stream's end.
    void Load(const QByteArray &Input) { Load(ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), Input)}).Bytes, -1); }
    void Load(const TWritten &W) { Load(W.File, W.Size); }

    // Written: the size of what the store wrote, or -1 for any records.
    void Load(const QByteArray &File, int64_t Written)
    {
        auto src = ole::MemStream(File);
        TOle2File f(src.get());
        f.SelectStream(QStringLiteral("Workbook"));
        std::vector<std::unique_ptr<TBaseRecord>> records;
        if (Written < 0) {
            records = FuzzLoadRecords(f);
        } else if (Written >= 4) {
            TRecordHeader h;
            FuzzReadFirstHeader(f, h);
            for (int64_t left = Written; left > 0; left -= 4 + records.back()->DataSize)
                records.emplace_back(LoadRecord(&f, h));
        }
        TRecordHeader none;
        for (auto &r : records) {
            try {
                if (auto *mul = dynamic_cast<TMultipleValueRecord *>(r.get())) {
                    cells.AddMultipleCells(mul);
                } else if (dynamic_cast<TLabelSSTRecord *>(r.get())) {
                    // Text cells need the workbook's string table, which this harness does not read.
                } else if (auto *c = dynamic_cast<TCellRecord *>(r.get())) {
                    cells.AddCell(static_cast<TCellRecord *>(r.release()), c->Row());
                } else if (auto *row = dynamic_cast<TRowRecord *>(r.get())) {
                    r.release();
                    cells.AddRow(row);
                } else if (auto *ci = dynamic_cast<TColInfoRecord *>(r.get())) {
                    r.release();
                    cols.AddRecord(ci);
                } else if (auto *m = dynamic_cast<TCellMergingRecord *>(r.get())) {
                    auto entry = std::make_unique<TMergedCells>();
                    r.release();
                    entry->LoadFromStream(&f, none, m);
                    ranges.Add(entry.release());
                }
            } catch (const Exception &) {
            }
        }
        cells.FixRows();
    }

    // Cells, columns and ranges written into a copy of one compound file, with their announced
    // size checked: the compound file made.
    TWritten Save()
    {
        static const QByteArray source =
            ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), QByteArray(64, 0))}).Bytes;
        const int64_t size = cells.TotalSize() + cols.TotalSize() + ranges.TotalSize();
        auto src = ole::MemStream(source);
        TMemoryStream out;
        int64_t n = 0;
        {
            TOle2File w(src.get());
            w.PrepareForWrite(&out, QStringLiteral("Workbook"), {});
            cols.SaveToStream(&w);
            cells.SaveToStream(&w);
            ranges.SaveToStream(&w);
            n = w.Position();
            w.Close();
        }
        FUZZ_CHECK(n == size, QStringLiteral("%1 written, %2 announced").arg(n).arg(size));
        return {out.Bytes(), n};
    }
};

// A stored NaN reads back as NaN, which equals nothing.
bool SameValue(const Variant &A, const Variant &B)
{
    if (A.VType() == varDouble && B.VType() == varDouble && std::isnan(A.AsDouble()) && std::isnan(B.AsDouble()))
        return true;
    return A == B;
}

// Every cell of A reads the same in B.
void SameCells(Sheet &A, Sheet &B)
{
    const TCellList *cells = A.cells.CellList();
    for (int r = cells->NextAssigned(0); r < cells->Count(); r = cells->NextAssigned(r + 1)) {
        const TCellRecordList *row = cells->RowOrNull(r);
        for (int i = 0; i < row->Count(); ++i) {
            const int col = row->Items(i)->Column();
            if (col > 255)
                continue;
            const TXlsCellValue va = A.cells.CellList()->GetValue(r, col), vb = B.cells.CellList()->GetValue(r, col);
            FUZZ_CHECK(va.XF == vb.XF && SameValue(va.Value, vb.Value), QStringLiteral("cell %1, %2").arg(r).arg(col));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    if (Size < 6)
        return 0;
    // Six bytes choose a row operation, the rest is the sheet's records.
    const QByteArray input(reinterpret_cast<const char *>(Data) + 6, qsizetype(Size - 6));
    Sheet a;
    a.Load(input);
    const TWritten first = a.Save();

    auto b = std::make_unique<Sheet>();
    b->Load(first);
    FUZZ_CHECK(b->Save() == first, QStringLiteral("a second round trip writes other bytes"));
    SameCells(a, *b);

    TSheetInfo same;
    same.InsSheet = same.FormulaSheet = 0;
    const int first1 = Data[0] | (Data[1] & 0x0F) << 8, last1 = first1 + (Data[2] & 7), dest = Data[3] | (Data[4] & 0x0F) << 8;
    const int count = 1 + (Data[5] & 3);
    try {
        if (Data[5] & 0x80) {
            b->cells.DeleteRows(uint16_t(first1), uint16_t(count), same);
            b->ranges.DeleteRowsOrCols(first1, count, same, false);
        } else if (Data[5] & 0x40) {
            b->cells.InsertAndCopyCols(first1 & 0xFF, last1 & 0xFF, dest & 0xFF, count, same, false);
        } else {
            b->cells.InsertAndCopyRows(first1, last1, dest, count, same, false);
            b->ranges.InsertAndCopyRowsOrCols(first1, last1, dest, count, same, false);
        }
    } catch (const Exception &) {
        // The file object puts back the sheet an edit refused half-way had (it edits a copy), so a
        // refused edit leaves the sheet as it was loaded.
        b = std::make_unique<Sheet>();
        b->Load(first);
    }
    // What the edit did, or the sheet a refused edit left, saves and loads back to equal cells.
    Sheet c;
    c.Load(b->Save());
    SameCells(*b, c);
    return 0;
}
