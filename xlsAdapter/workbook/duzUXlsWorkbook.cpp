/*
 * Holds a workbook as one globals section plus a list of sheets, where sheet i belongs to the
 * BOUNDSHEET record i of the globals. Loading reads records in stream order, hands each BOF to the
 * section it opens and refuses a file whose sheets and BOUNDSHEETs differ in number. Saving first
 * settles everything that can change a size, then computes the sheet offsets, and writes only
 * after that. Edits that reach across sections are checked here and passed to both the globals and
 * the sheet list, which must stay in step. Sheets keep a pointer to the globals, so the globals
 * must outlive them.
 */
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"

#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/drawing/duzUEscherRecords.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/workbook/duzUXlsChartSheet.h"
#include "xlsAdapter/workbook/duzUXlsEmptyWorkbook.h"
#include "xlsAdapter/duzXlsMessages.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const char *const SInvalidSheetNumber = "Sheet number \"%d\" invalid. Must be between %d and %d";
const char *const SInvalidInsertArguments = "Ivalid arguments to call InsertAndCopyRows";
const char *const SNoVisibleSheetSelected = "To save this file, you must select a visible sheet";

// The sheet references and defined names keep a sheet's number in fields that hold at most this
// last number.
constexpr int32_t LastSheetNumber = 65000;

// Values of a BOF record's type that decide which kind of section follows it.
constexpr uint16_t BOFGlobals = 0x0005;
constexpr uint16_t BOFWorksheet = 0x0010;
constexpr uint16_t BOFChart = 0x0020;


[[noreturn]] void InvalidSheetNumber(int32_t Sheet, int32_t Min, int32_t Max)
{
    throw Exception(Format(QString::fromLatin1(SInvalidSheetNumber), {Sheet, Min, Max}));
}

// The caller owns the result. A type that is neither worksheet nor chart still gets a sheet
// object, so the list keeps one entry for each BOUNDSHEET.
TSheet *NewSheet(uint16_t BOFType, TWorkbookGlobals *Globals)
{
    switch (BOFType) {
    case BOFWorksheet:
        return new TWorkSheet(Globals);
    case BOFChart:
        return new TWbChart(Globals);
    default:
        return new TWbUnsupportedSheet(Globals);
    }
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A decimal number of any length, plus one, without leading zeros.
QString Incremented(const QString &Number)
{
    QString n = Number;
    // Leading zeros go first, but a lone "0" stays: "0099" becomes "99" and then "100".
    while (n.size() > 1 && n[0] == u'0')
        n.remove(0, 1);
    int i = int(n.size()) - 1;
    // Adds with a carry, digit by digit from the right, so no integer type limits the length. In
    // "199" both nines turn to 0 and the 1 becomes 2, giving "200".
    for (; i >= 0; --i) {
        if (n[i] != u'9') {
            n[i] = QChar(n[i].unicode() + 1);
            return n;
        }
        n[i] = u'0';
    }
    // Reached only when every digit was a nine: "99" has become "00" and needs a leading 1.
    return QStringLiteral("1") + n;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSheetList

void TSheetList::InsertAndCopyRowsAndCols(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aRowCount,
                                          int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aColCount,
                                          const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    const int32_t SheetNo = SheetInfo.InsSheet;
    Items(SheetNo)->InsertAndCopyRowsAndCols(FirstRow, LastRow, DestRow, aRowCount, FirstCol, LastCol, DestCol,
                                             aColCount, SheetInfo, OnlyFormulas);
    // The total shift, not the height of one copy: rows 2 to 4 copied twice push the rest down by
    // 3 * 2 = 6.
    const int32_t Rows = (LastRow - FirstRow + 1) * aRowCount;
    const int32_t Cols = (LastCol - FirstCol + 1) * aColCount;
    for (int32_t i = 0; i < Count(); ++i) {
        if (i == SheetNo)
            continue;
        // InsSheet still names the sheet that changed, while FormulaSheet names the sheet whose
        // formulas are being adjusted. The caller's SheetInfo is left alone.
        TSheetInfo Other = SheetInfo;
        Other.FormulaSheet = i;
        Items(i)->ArrangeInsertRowsAndCols(DestRow, Rows, DestCol, Cols, Other);
    }
}

void TSheetList::DeleteRowsAndCols(uint16_t aRow, uint16_t aRowCount, uint16_t aCol, uint16_t aColCount,
                                   const TSheetInfo &SheetInfo)
{
    const int32_t SheetNo = SheetInfo.InsSheet;
    Items(SheetNo)->DeleteRowsAndCols(aRow, aRowCount, aCol, aColCount, SheetInfo);
    for (int32_t i = 0; i < Count(); ++i) {
        if (i == SheetNo)
            continue;
        TSheetInfo Other = SheetInfo;
        Other.FormulaSheet = i;
        // A deletion is passed on as an insertion of a negative number of rows and columns,
        // starting at the first deleted one.
        Items(i)->ArrangeInsertRowsAndCols(aRow, -int32_t(aRowCount), aCol, -int32_t(aColCount), Other);
    }
}

void TSheetList::DeleteSheets(int32_t SheetPos, int32_t SheetCount)
{
    // The position stays the same because the following sheets slide down into it. A count that
    // reaches past the end stops at the last sheet.
    for (int32_t k = 0; k < SheetCount && SheetPos < Count(); ++k) {
        if (TWorkSheet *w = TSheet::AsWorkSheet(Items(SheetPos)))
            w->Clear();
        Delete(SheetPos);
    }
}

// Writes in list order, the same order in which FixBoundSheetOffsets added up the sizes. Another
// order would make the stored offsets point at the wrong sheets.
void TSheetList::SaveToStream(TOle2File *DataStream)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->SaveToStream(DataStream);
}

// ---------------------------------------------------------------------------------------------
// TWorkbook

TWorkbook::TWorkbook() : FGlobals(new TWorkbookGlobals()), FSheets(new TSheetList()) {}

TWorkbook::~TWorkbook()
{
    // The sheets refer to the globals' strings and pictures.
    delete FSheets;
    delete FGlobals;
}

void TWorkbook::LoadFromStream(TOle2File *DataStream)
{
    try {
        LoadSections(DataStream);
    } catch (...) {
        // A refused file leaves an empty workbook, not the part of it that was read.
        FSheets->Clear();
        FGlobals->Clear();
        throw;
    }
}

const TWorkbook &TWorkbook::EmptyTemplate()
{
    // Kept for the process: freed at exit, it could outlive what its records were made from.
    static const TWorkbook *const Template = [] {
        // The built-in bytes are a whole compound file, so they go through the same loader as any
        // other workbook. If anything here throws, the static stays unset and the next call tries
        // again.
        const ByteArray &Bytes = EmptyWorkbookTemplate();
        TMemoryStream Mem;
        Mem.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
        Mem.SetPosition(0);
        TOle2File DataStream(&Mem);
        DataStream.SelectStream(QStringLiteral("Workbook"));
        auto W = std::make_unique<TWorkbook>();
        W->LoadFromStream(&DataStream);
        // Called only for its check: WorkSheets throws for anything but a worksheet.
        // LoadEmptyTemplate relies on this when it copies every sheet as a TWorkSheet.
        for (int i = 0; i < W->FSheets->Count(); ++i)
            W->WorkSheets(i);
        return W.release();
    }();
    return *Template;
}

void TWorkbook::LoadEmptyTemplate()
{
    // Fetched before anything is cleared, so a template that fails to load leaves the present
    // content in place.
    const TWorkbook &Template = EmptyTemplate();
    FSheets->Clear();
    FGlobals->Clear();
    try {
        // The globals come first because each new sheet is built on them.
        FGlobals->CopyFrom(*Template.FGlobals);
        for (int i = 0; i < Template.FSheets->Count(); ++i) {
            std::unique_ptr<TWorkSheet> Sheet(new TWorkSheet(FGlobals));
            Sheet->CopyContentFrom(*Template.WorkSheets(i));
            // A copied window comes unselected.
            Sheet->SetSelected(Template.FSheets->Items(i)->Selected());
            // The list takes the sheet before the unique_ptr lets go, so the sheet has an owner if
            // Add throws.
            FSheets->Add(Sheet.get());
            Sheet.release();
        }
    } catch (...) {
        FSheets->Clear();
        FGlobals->Clear();
        throw;
    }
}

void TWorkbook::LoadSections(TOle2File *DataStream)
{
    FSheets->Clear();
    FGlobals->Clear();

    bool GlobalsRead = false;
    TRecordHeader RecordHeader;
    RecordHeader.Id = 0;
    RecordHeader.Size = 0;
    // The header is read one record ahead. A stream too short to hold one leaves Id at 0, the loop
    // is skipped, and the test on GlobalsRead below refuses the file.
    if (!DataStream->NextEof(3)) {
        uint8_t h[4];
        DataStream->ReadMem(h, 4);
        RecordHeader.Id = GetWord(h, 0);
        RecordHeader.Size = GetWord(h, 2);
    }

    while (!DataStream->NextEof(3) && RecordHeader.Id != 0) {
        // Kept aside because RecordHeader is the look-ahead shared with the section loaders: the
        // next pass of the loop takes the following record from it.
        const uint16_t Id = RecordHeader.Id;
        std::unique_ptr<TBaseRecord> R(LoadRecord(DataStream, RecordHeader));
        if (Id == xlr_BOF) {
            auto *Bof = static_cast<TBOFRecord *>(R.get());
            if (Bof->BOFType() == BOFGlobals) {
                // Sheets already read point into the globals' strings and pictures, which a
                // second load of the globals would free under them.
                if (FSheets->Count() > 0)
                    ErrExcelInvalid();
                // Released before the call, since the globals put the BOF under their own
                // unique_ptr as their first step.
                R.release();
                FGlobals->LoadFromStream(DataStream, RecordHeader, Bof, &FGlobals->SST());
                GlobalsRead = true;
            } else {
                TSheet *Sheet = NewSheet(Bof->BOFType(), FGlobals);
                // The sheet joins the list before it is read, so a failure half-way finds it there
                // and the Clear in LoadFromStream frees it.
                FSheets->Add(Sheet);
                R.release();
                Sheet->LoadFromStream(DataStream, RecordHeader, Bof, &FGlobals->SST());
            }
        } else if (Id != xlr_EOF) {
            // Between two sections only a BOF or a spare EOF may stand.
            ErrExcelInvalid();
        }
        // Whatever follows the last sheet is not part of the workbook.
        if (FGlobals->SheetCount() > 0 && FSheets->Count() >= FGlobals->SheetCount())
            break;
    }
    // Without its globals, or with a sheet of the globals' list missing, the workbook would
    // open as less than the file holds.
    if (!GlobalsRead || FGlobals->SheetCount() == 0)
        ErrExcelInvalid();
    CheckSheetCount();

    // Sorting waits for the last sheet: cells in the file name their shared string by its index,
    // so the order of the file must hold while sheets are being read.
    FGlobals->SST().Sort();
    if (TEscherBStoreRecord *BStore = FGlobals->DrawingGroup().RecordCache()->BStore)
        BStore->ContainedRecords()->Sort();
}

// The order matters. Code names and rows can change the size of sections, so they are settled
// before the offsets are computed, and the offsets before the globals that store them are written.
// FirstVisibleSheet can still refuse the workbook, which therefore happens before the first byte
// goes out.
void TWorkbook::SaveToStream(TOle2File *DataStream, bool NeedsRecalc)
{
    FixCodeNames();
    FixSheetRows();
    FixBoundSheetOffsets(NeedsRecalc);
    FGlobals->SetFirstSheetVisible(FirstVisibleSheet());
    FGlobals->SaveToStream(DataStream);
    FSheets->SaveToStream(DataStream);
}

// The same sequence for a single sheet, without the test for visible sheets. A SheetIndex out of
// range is refused while the offset is computed, before anything is written.
void TWorkbook::SaveRangeToStream(TOle2File *DataStream, int32_t SheetIndex, const TXlsCellRange &CellRange,
                                  bool NeedsRecalc)
{
    FixCodeNames();
    FixSheetRows();
    FixRangeBoundSheetOffset(SheetIndex, CellRange, NeedsRecalc);
    FGlobals->SaveRangeToStream(DataStream, SheetIndex, CellRange);
    FSheets->Items(SheetIndex)->SaveRangeToStream(DataStream, SheetIndex, CellRange);
}

void TWorkbook::FixCodeNames()
{
    if (!FGlobals->HasMacro())
        return;
    // Names are compared in upper case, and the workbook's own code name is taken too. All
    // existing names are gathered before any new one is made, so a new name cannot collide with
    // that of a later sheet.
    QSet<QString> Used;
    Used.insert(FGlobals->CodeName().toUpper());
    for (int i = 0; i < FSheets->Count(); ++i)
        if (!FSheets->Items(i)->CodeName().isEmpty())
            Used.insert(FSheets->Items(i)->CodeName().toUpper());

    for (int i = 0; i < FSheets->Count(); ++i) {
        TSheet *Sheet = FSheets->Items(i);
        if (!Sheet->CodeName().isEmpty())
            continue;
        const QString Name = FGlobals->GetSheetName(i);
        // Splits the name before its trailing digits: "Sheet9" gives the base "Sheet" and the
        // digits "9", while "2024" gives an empty base.
        int k = int(Name.size());
        while (k > 0 && IsAsciiDigit(Name[k - 1]))
            --k;
        const QString Base = Name.left(k);
        QString Digits = Name.mid(k);
        QString Num = Digits.isEmpty() ? QStringLiteral("0") : Digits;
        // The sheet's own name is tried first and then counted up: "Sheet9" is followed by
        // "Sheet10". A name without digits starts from 0, so "Data" is followed by "Data1", and
        // "Sheet01" by "Sheet2" because the zeros are dropped.
        while (Used.contains(Base.toUpper() + Digits)) {
            Num = Incremented(Num);
            Digits = Num;
        }
        Sheet->SetCodeName(Base + Digits);
        // Entered at once, so that the next sheets in this loop avoid it as well.
        Used.insert(Base.toUpper() + Digits);
    }
}

void TWorkbook::FixSheetRows()
{
    for (int32_t i = 0; i < FGlobals->SheetCount(); ++i)
        FSheets->Items(i)->FixRows();
}

void TWorkbook::CheckSheetCount() const
{
    if (FGlobals->SheetCount() != FSheets->Count())
        ErrExcelInvalid();
}

// Each BOUNDSHEET stores where its sheet begins, counted from the start of the stream. Sheet 0
// begins right after the globals and each next one where the previous ends: with globals of 1000
// bytes and sheets of 200 and 300, the offsets are 1000 and 1200.
void TWorkbook::FixBoundSheetOffsets(bool NeedsRecalc)
{
    FGlobals->SST().FixRefs();
    int64_t Offset = FGlobals->TotalSize();
    CheckSheetCount();
    for (int i = 0; i < FSheets->Count(); ++i) {
        FGlobals->SheetSetOffset(i, uint32_t(Offset));
        Offset += FSheets->Items(i)->FixTotalSize(NeedsRecalc);
    }
}

void TWorkbook::FixRangeBoundSheetOffset(int32_t SheetIndex, const TXlsCellRange &CellRange, bool NeedsRecalc)
{
    FGlobals->SST().FixRefs();
    // The globals written for a range hold a single BOUNDSHEET and no drawing group, so the full
    // TotalSize would place the sheet too far on.
    const int64_t Offset = FGlobals->TotalRangeSize(SheetIndex, CellRange);
    CheckSheetCount();
    // The returned size is not needed, as no second sheet follows whose offset would depend on it.
    FSheets->Items(SheetIndex)->FixTotalSize(NeedsRecalc);
    FGlobals->SheetSetOffset(SheetIndex, uint32_t(Offset));
}

int32_t TWorkbook::FirstVisibleSheet() const
{
    int32_t First = -1;
    // Runs from the last sheet to the first, so First ends at the lowest visible one and every
    // hidden sheet is tested on the way. With sheets 0 and 2 visible, First is 2 and then 0.
    for (int i = FSheets->Count() - 1; i >= 0; --i) {
        if (FGlobals->GetSheetVisible(i) == sv_Visible)
            First = i;
        else if (FSheets->Items(i)->Selected())
            throw Exception(QString::fromLatin1(SNoVisibleSheetSelected));
    }
    if (First < 0)
        ErrNoVisibleSheets();
    return First;
}

void TWorkbook::InsertSheets(int32_t CopyFrom, int32_t InsertBefore, int32_t SheetCount)
{
    // There is no lower test, because any negative CopyFrom asks for empty worksheets.
    if (CopyFrom >= FSheets->Count())
        InvalidSheetNumber(CopyFrom, -1, FSheets->Count() - 1);
    // A negative position would reach the globals' sheet list unchecked.
    if (InsertBefore < 0 || InsertBefore > FSheets->Count())
        InvalidSheetNumber(InsertBefore, 0, FSheets->Count());
    if (SheetCount <= 0)
        return;
    // Refused before any sheet is made: the renumbering would stop half-way.
    if (int64_t(FSheets->Count()) - 1 + SheetCount > LastSheetNumber) {
        // The call is made for its refusal, and the number it works on is thrown away. The max
        // keeps an empty workbook from turning -1 into 65535.
        uint16_t last = uint16_t(std::max(FSheets->Count() - 1, 0));
        IncWordChecked(last, SheetCount, LastSheetNumber);
    }

    TSheet *Source = CopyFrom >= 0 ? FSheets->Items(CopyFrom) : nullptr;
    // Every new sheet is made before the globals change, so a copy that fails (a sheet holding an
    // embedded OLE object) leaves the workbook as it was.
    std::vector<std::unique_ptr<TSheet>> NewSheets;
    // Reserved up front, so emplace_back need not grow the vector while the raw pointer it was
    // given has no owner yet.
    NewSheets.reserve(size_t(SheetCount));
    for (int32_t k = 0; k < SheetCount; ++k)
        NewSheets.emplace_back(Source ? TSheet::CopyTo(Source)
                                      : TWorkSheet::CreateFromData(FGlobals, &FGlobals->SST()));

    // Read before the globals insert anything, while CopyFrom is still the source's number. A copy
    // takes over the source's flags, including whether it is hidden; an empty sheet gets 0, which
    // means visible.
    const uint16_t OptionFlags = Source ? FGlobals->GetSheetOptionFlags(CopyFrom) : 0;
    FGlobals->InsertSheets(CopyFrom, InsertBefore, OptionFlags, QStringLiteral("Sheet"), SheetCount);

    TSheetInfo SheetInfo;
    SheetInfo.GetSheet = [this](int32_t SheetRef) { return FGlobals->References().SheetOrNone(SheetRef); };
    SheetInfo.SetSheet = [this](int32_t Sheet) { return FGlobals->References().SetSheet(Sheet); };
    SheetInfo.Names = &FGlobals->Names();
    // The references were renumbered for the new sheets: a source at or after the insertion point
    // now answers to its new number.
    SheetInfo.FormulaSheet = CopyFrom < InsertBefore ? CopyFrom : CopyFrom + SheetCount;
    for (int32_t k = 0; k < SheetCount; ++k) {
        // Each sheet goes in at InsertBefore and pushes the earlier ones on, so this is its final
        // number, the one the globals already use. With InsertBefore 1 and three sheets, k = 0, 1,
        // 2 end at 3, 2, 1.
        SheetInfo.InsSheet = InsertBefore + SheetCount - k - 1;
        TSheet *Sheet = NewSheets[size_t(k)].release();
        FSheets->Insert(InsertBefore, Sheet);
        // Only a copy brings along references that were written for the source sheet.
        if (Source)
            Sheet->ArrangeCopySheet(SheetInfo);
    }
}

void TWorkbook::CheckSheetNo(int32_t SheetNo) const
{
    if (SheetNo < 0 || SheetNo >= FSheets->Count())
        InvalidSheetNumber(SheetNo, 0, FSheets->Count() - 1);
}

// Both sheet numbers start as SheetNo; TSheetList replaces FormulaSheet when it turns to the other
// sheets. The two functions hold the globals' pointer, so the result must not be used after the
// globals are gone.
TSheetInfo TWorkbook::RowColSheetInfo(int32_t SheetNo) const
{
    TSheetInfo SheetInfo;
    SheetInfo.InsSheet = SheetNo;
    SheetInfo.FormulaSheet = SheetNo;
    TWorkbookGlobals *G = FGlobals;
    SheetInfo.GetSheet = [G](int32_t SheetRef) { return G->References().SheetOrNone(SheetRef); };
    SheetInfo.SetSheet = [G](int32_t Sheet) { return G->References().SetSheet(Sheet); };
    return SheetInfo;
}

void TWorkbook::InsertAndCopyRowsAndCols(int32_t SheetNo, int32_t FirstRow, int32_t LastRow, int32_t DestRow,
                                         int32_t aRowCount, int32_t FirstCol, int32_t LastCol, int32_t DestCol,
                                         int32_t aColCount, bool OnlyFormulas)
{
    // Counts in int64: a huge count must not wrap into range.
    const auto Invalid = [](int64_t First, int64_t Last, int64_t Dest, int64_t Count, int64_t Max) {
        // A destination inside the source block is refused, but both its edges are allowed: for
        // rows 2 to 4, 3 and 4 fail while 2 and 5 pass. The copies must also fit: three rows
        // copied twice to 65530 give 65536, which is past 65535.
        return Last < First || First < 0 || Last > Max || (First < Dest && Dest <= Last)
               || Dest + Count * (Last - First + 1) > Max || Dest < 0 || Count < 0;
    };
    // The limits are the last row and column of a BIFF8 sheet, counted from 0.
    if (Invalid(FirstRow, LastRow, DestRow, aRowCount, 65535) || Invalid(FirstCol, LastCol, DestCol, aColCount, 255))
        throw Exception(QString::fromLatin1(SInvalidInsertArguments));
    CheckSheetNo(SheetNo);

    const TSheetInfo SheetInfo = RowColSheetInfo(SheetNo);
    FSheets->InsertAndCopyRowsAndCols(FirstRow, LastRow, DestRow, aRowCount, FirstCol, LastCol, DestCol, aColCount,
                                      SheetInfo, OnlyFormulas);
    // The defined names live in the globals and follow the same shift, with the same SheetInfo as
    // the sheets.
    FGlobals->InsertAndCopyRowsAndCols(FirstRow, LastRow, DestRow, aRowCount, FirstCol, LastCol, DestCol, aColCount,
                                       SheetInfo);
}

void TWorkbook::DeleteRowsAndCols(int32_t SheetNo, uint16_t aRow, uint16_t aRowCount, uint16_t aCol,
                                  uint16_t aColCount)
{
    CheckSheetNo(SheetNo);
    const TSheetInfo SheetInfo = RowColSheetInfo(SheetNo);
    FSheets->DeleteRowsAndCols(aRow, aRowCount, aCol, aColCount, SheetInfo);
    FGlobals->DeleteRowsAndCols(aRow, aRowCount, aCol, aColCount, SheetInfo);
}

void TWorkbook::DeleteSheets(int32_t SheetPos, int32_t SheetCount)
{
    if (SheetPos < 0 || SheetPos > FSheets->Count())
        InvalidSheetNumber(SheetPos, 0, FSheets->Count());
    // The globals go first because they hold the refusals: a macro project, or a range of sheets
    // that does not exist. When they throw, no sheet has been removed yet.
    FGlobals->DeleteSheets(SheetPos, SheetCount);
    FSheets->DeleteSheets(SheetPos, SheetCount);
}

void TWorkbook::InsertHPageBreak(int32_t SheetNo, uint16_t aRow) { FSheets->Items(SheetNo)->InsertHPageBreak(aRow); }

void TWorkbook::InsertVPageBreak(int32_t SheetNo, uint16_t aCol) { FSheets->Items(SheetNo)->InsertVPageBreak(aCol); }

bool TWorkbook::IsWorksheet(int32_t Index) const { return TSheet::AsWorkSheet(FSheets->Items(Index)) != nullptr; }

void TWorkbook::RestoreObjectCoords(int32_t dSheet) { FSheets->Items(dSheet)->RestoreObjectCoords(); }

void TWorkbook::SetActiveSheet(int32_t Value)
{
    // Fetched before any tab loses its selection, so an index the list refuses changes nothing.
    TSheet *Active = FSheets->Items(Value);
    for (int i = 0; i < FSheets->Count(); ++i)
        FSheets->Items(i)->SetSelected(false);
    FGlobals->SetActiveSheet(Value);
    Active->SetSelected(true);
}

TWorkSheet *TWorkbook::WorkSheets(int32_t Index) const
{
    TWorkSheet *w = TSheet::AsWorkSheet(FSheets->Items(Index));
    if (!w)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return w;
}
