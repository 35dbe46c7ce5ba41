/*
 * Keeps the globals section of a workbook: records that need handling go into lists of their own,
 * and the rest stay in FMiscRecords in the order of the file. Where the first XF, FONT or FORMAT
 * stood, a placeholder in FMiscRecords marks the spot at which the whole list is written back.
 * SaveSection writes the section in a fixed order and SectionSize adds up the same parts; the two
 * must agree, since the offsets of the sheets are built on that size. The cached option pointers,
 * such as FWindow1, point into FMiscRecords and own nothing. Inserting or deleting sheets changes
 * the references, the BOUNDSHEETs and the names together, after the checks that can refuse.
 */
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <algorithm>
#include <memory>

namespace {

const char *const SInvalidSheetNumber = "Sheet number \"%d\" invalid. Must be between %d and %d";
const char *const SNoDeleteWithMacros = "Can't delete a sheet on a file containing macros";
const char *const SInvalidName = "Invalid named range: \"%s\"";

// Counted in UTF-16 units, as QString::size does.
constexpr int32_t MaxNameLength = 254;

bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The first range takes in control characters, the space and punctuation up to "/", the second ":"
// to ">". Digits, "?", "\", "_" and everything above 0xBF pass, as does the micro sign 0xB5 inside
// the last range.
bool ForbiddenInName(char16_t c)
{
    return c <= 0x2F || (c >= 0x3A && c <= 0x3E) || c == u'@' || c == u'[' || c == u']' || c == u'{' || c == u'}'
           || c == u'~' || (c >= 0x7F && c <= 0xBF && c != 0xB5);
}

// Some character from From on is not a digit.
bool HasNonDigitFrom(const QString &s, qsizetype From)
{
    for (qsizetype i = From; i < s.size(); ++i)
        if (!IsDigit(s[i]))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBoundSheetRecordList

void TBoundSheetRecordList::SetSheetName(int Index, const QString &Value)
{
    TBoundSheetRecord *r = Items(Index);
    // The size is measured on both sides of the change, and only the difference is handed to the
    // list, because the record's length depends on its name.
    const int32_t Before = r->TotalSize();
    r->SetSheetName(Value);
    AdaptSize(r->TotalSize() - Before);
}

TXlsSheetVisible TBoundSheetRecordList::GetSheetVisible(int Index) const
{
    // Only the two lowest bits hold the visibility. The value 3 has no meaning of its own here and
    // counts as visible.
    switch (Items(Index)->OptionFlags() & 3) {
    case 1:
        return sv_Hidden;
    case 2:
        return sv_VeryHidden;
    default:
        return sv_Visible;
    }
}

void TBoundSheetRecordList::SetSheetVisible(int Index, TXlsSheetVisible Value)
{
    TBoundSheetRecord *r = Items(Index);
    const int32_t Bits = Value == sv_Hidden ? 1 : Value == sv_VeryHidden ? 2 : 0;
    // Both bits are cleared before the new ones are set, and the other flags stay: 0x0201 made
    // very hidden becomes 0x0200 and then 0x0202.
    r->SetOptionFlags((r->OptionFlags() & ~3) | Bits);
}

// ---------------------------------------------------------------------------------------------
// TBoundSheetList

void TBoundSheetList::Add(TBoundSheetRecord *aRecord)
{
    // The name list and the record list must hold the same sheets, so each change to one is paired
    // with a change to the other.
    FSheetNames.Add(aRecord->SheetName());
    FBoundSheets.Add(aRecord);
}

void TBoundSheetList::DeleteSheet(int32_t SheetIndex)
{
    // The name is looked up through the record, so it has to go first: once the record is deleted,
    // the index belongs to the next sheet.
    FSheetNames.DeleteSheet(FBoundSheets.GetSheetName(SheetIndex));
    FBoundSheets.Delete(SheetIndex);
}

void TBoundSheetList::InsertSheet(int32_t BeforeSheet, uint16_t OptionFlags, const QString &SheetName)
{
    // The name that comes back may differ from the one asked for, so the record is made with the
    // returned one.
    const QString Name = FSheetNames.AddUniqueName(SheetName);
    try {
        std::unique_ptr<TBoundSheetRecord> r(TBoundSheetRecord::CreateNew(OptionFlags, Name));
        // The unique_ptr lets go only after the list has taken the record, so a failing Insert
        // does not leak it.
        FBoundSheets.Insert(BeforeSheet, r.get());
        r.release();
    } catch (...) {
        // The name list must not keep a sheet that was not made.
        FSheetNames.DeleteSheet(Name);
        throw;
    }
}

void TBoundSheetList::Clear()
{
    FSheetNames.Clear();
    FBoundSheets.Clear();
}

// With no sheets at all, every index is refused.
void TBoundSheetList::CheckSheet(int32_t SheetIndex) const
{
    if (SheetIndex < 0 || SheetIndex >= FBoundSheets.Count())
        throw Exception(
            Format(QString::fromLatin1(SInvalidSheetNumber), {SheetIndex, 0, FBoundSheets.Count() - 1}));
}

void TBoundSheetList::SaveToStream(TOle2File *DataStream) { FBoundSheets.SaveToStream(DataStream); }

void TBoundSheetList::SaveRangeToStream(TOle2File *DataStream, int32_t SheetIndex)
{
    CheckSheet(SheetIndex);
    FBoundSheets.Items(SheetIndex)->SaveToStream(DataStream);
}

int64_t TBoundSheetList::TotalSize() { return FBoundSheets.GetTotalSize(); }

// Must match what SaveRangeToStream writes, which is the one record of that sheet.
int64_t TBoundSheetList::TotalRangeSize(int32_t SheetIndex)
{
    CheckSheet(SheetIndex);
    return FBoundSheets.Items(SheetIndex)->TotalSize();
}

// ---------------------------------------------------------------------------------------------
// TWorkbookGlobals

TWorkbookGlobals::TWorkbookGlobals() = default;

TWorkbookGlobals::~TWorkbookGlobals() { TWorkbookGlobals::Clear(); }

void TWorkbookGlobals::Clear()
{
    TBaseSection::Clear();
    // The placeholders go before the lists they stand for.
    FMiscRecords.Clear();
    FSST.Clear();
    FReferences.Clear();
    FBoundSheets.Clear();
    FNames.Clear();
    FDrawingGroup.Clear();
    FXF.Clear();
    FFonts.Clear();
    FFormats.Clear();
    // These pointed at records in FMiscRecords, which are freed by now, so they must not survive
    // the Clear.
    FPaletteCache = nullptr;
    FPaletteIndex = 0;
    FWindow1 = nullptr;
    F1904 = nullptr;
    FBookBool = nullptr;
    FPrecision = nullptr;
    FHasMacro = false;
    FIsXltTemplate = false;
    FCodeName.clear();
}

void TWorkbookGlobals::CopyFrom(const TWorkbookGlobals &Src)
{
    // Strings, names, references and drawings are not copied below, so a source that has any of
    // them is refused before the present content is cleared.
    Assert(Src.FSST.Count() == 0 && Src.FNames.Count() == 0 && Src.FReferences.SupBookCount() == 0
               && Src.FReferences.ExternRefCount() == 0 && !Src.FDrawingGroup.DggContainer(),
           QStringLiteral("Only plain globals are copied"));
    Clear();
    FBOF = CopyOf(Src.FBOF);
    FEOF = CopyOf(Src.FEOF);
    FXF.CopyFrom(&Src.FXF);
    FFonts.CopyFrom(&Src.FFonts);
    FFormats.CopyFrom(&Src.FFormats);
    FFormats.Sorted = Src.FFormats.Sorted;
    // The records are copied as a block; the copies still point where their originals do (a
    // placeholder at the source's list), and the options are looked up among them.
    try {
        FMiscRecords.CopyFrom(&Src.FMiscRecords);
    } catch (...) {
        Clear();
        throw;
    }
    // Both arrays must list the same kinds in the same order: the index at which a placeholder's
    // list is found in the first picks its counterpart in the second.
    const TBaseRecordList *const SrcLists[3] = {&Src.FXF, &Src.FFonts, &Src.FFormats};
    TBaseRecordList *const Lists[3] = {&FXF, &FFonts, &FFormats};
    for (int i = 0; i < FMiscRecords.Count(); ++i) {
        TBaseRecord *c = FMiscRecords.Items(i);
        // Only a placeholder has no id.
        if (auto *s = c->Id == 0 ? dynamic_cast<TSubListRecord *>(c) : nullptr) {
            TObjectList *List = nullptr;
            for (int k = 0; k < 3; ++k)
                if (s->FSubList == SrcLists[k])
                    List = Lists[k];
            // Set before the assertion, so a placeholder with no counterpart holds null and not a
            // pointer into the source.
            s->FSubList = List;
            Assert(List != nullptr, QStringLiteral("Only plain globals are copied"));
            continue;
        }
        // The block copy keeps positions, so item i of the source is the original of c. Comparing
        // addresses shows which copy takes the role of a cached option; one the source lacks stays
        // null from the Clear.
        const TBaseRecord *r = Src.FMiscRecords.Items(i);
        if (r == Src.FWindow1)
            FWindow1 = static_cast<TWindow1Record *>(c);
        else if (r == Src.F1904)
            F1904 = static_cast<T1904Record *>(c);
        else if (r == Src.FBookBool)
            FBookBool = static_cast<TBookBoolRecord *>(c);
        else if (r == Src.FPrecision)
            FPrecision = static_cast<TPrecisionRecord *>(c);
        else if (r == Src.FPaletteCache)
            FPaletteCache = static_cast<TPaletteRecord *>(c);
    }
    const TBoundSheetRecordList &Sheets = Src.FBoundSheets.BoundSheets();
    for (int i = 0; i < Sheets.Count(); ++i)
    {
        // Goes through Add so that the list of names is filled along with the records.
        std::unique_ptr<TBoundSheetRecord> Copy(CopyOf(Sheets.Items(i)));
        FBoundSheets.Add(Copy.get());
        Copy.release();
    }
    // Still valid as an index, because FMiscRecords was copied position for position.
    FPaletteIndex = Src.FPaletteIndex;
    FHasMacro = Src.FHasMacro;
    FIsXltTemplate = Src.FIsXltTemplate;
    FCodeName = Src.FCodeName;
}

void TWorkbookGlobals::LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TBOFRecord *First,
                                      TSST *)
{
    // Takes over the BOF that the caller has released, so it is freed if reading fails. It becomes
    // FBOF only after the EOF has been read.
    std::unique_ptr<TBOFRecord> Bof(First);
    Clear();
    bool HasXF = false, HasFont = false, HasFormat = false;
    uint16_t LastId = 0;
    do {
        std::unique_ptr<TBaseRecord> R(LoadSectionRecord(DataStream, RecordHeader));
        // Kept apart from the record, which may be freed by the time the loop condition tests it.
        // A continue in this loop jumps to that condition, which is how the EOF case ends the
        // loop.
        LastId = R->Id;
        TBaseRecord *r = R.get();

        // The factory makes one class for each id (none of those below has a subclass), so the
        // id tells the class without a cast that fails for most records.
        switch (LastId) {
        case 0x0809: // BOF
            // A second BOF before the EOF means that the section never ended properly.
            ErrExcelInvalid();
        case 0x00E0: // XF
            // Only the first XF leaves a placeholder; the later ones just join the list. FONT and
            // FORMAT work the same way.
            if (!HasXF)
                FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FXF));
            HasXF = true;
            // Remembers where SetColorPalette may insert a palette if the file has none.
            FPaletteIndex = FMiscRecords.Count();
            FXF.Add(static_cast<TXFRecord *>(r));
            // Ownership passes after Add has succeeded, and R would free the record if it threw.
            R.release();
            continue;
        case 0x0031: // FONT
            if (!HasFont)
                FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FFonts));
            HasFont = true;
            FFonts.Add(static_cast<TFontRecord *>(r));
            R.release();
            continue;
        case 0x041E: // FORMAT
            if (!HasFormat)
                FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FFormats));
            HasFormat = true;
            FFormats.Add(static_cast<TFormatRecord *>(r));
            R.release();
            continue;
        case 0x0293: // STYLE
            FPaletteIndex = FMiscRecords.Count();
            break;
        case 0x00D3: // OBPROJ
            // The record itself is kept as well. The flag makes DeleteSheets refuse and has the
            // workbook give every sheet a code name before saving.
            FHasMacro = true;
            break;
        case 0x01BA: // CODENAME
            // Only the text is copied out; the record stays in FMiscRecords and is written from
            // there.
            FCodeName = static_cast<TCodeNameRecord *>(r)->SheetName();
            break;
        case 0x0059: // the records read and dropped
        case 0x005A:
        case 0x00D7:
        case 0x00ED:
        case 0x00FF:
        case 0x013D:
        case 0x01C1:
        case 0x020B:
        case 0x1060:
            // R frees the record here, so these are missing when the workbook is saved.
            continue;
        case 0x0085: // BOUNDSHEET
            FBoundSheets.Add(static_cast<TBoundSheetRecord *>(r));
            R.release();
            continue;
        case 0x0018: // NAME
            FNames.Add(static_cast<TNameRecord *>(r));
            R.release();
            continue;
        case xlr_EOF:
            FEOF = static_cast<TEOFRecord *>(r);
            R.release();
            continue;
        case 0x00FC: // SST
            // R is not released, so the record is freed at the end of this pass and FSST may not
            // hold on to it. The same goes for EXTERNSHEET below.
            FSST.Load(static_cast<TSSTRecord *>(r));
            continue;
        case 0x01AE: // SUPBOOK
            FReferences.AddSupBook(static_cast<TSupBookRecord *>(r));
            R.release();
            continue;
        case 0x0023: // EXTERNNAME
            FReferences.AddExternName(static_cast<TExternNameRecord *>(r));
            R.release();
            continue;
        case 0x0017: // EXTERNSHEET
            FReferences.AddExternRef(r);
            continue;
        case 0x00EB: // MSODRAWINGGROUP
            // Released ahead of the call, unlike in the other cases, because the drawing group
            // takes the record over and reads on from the stream by itself.
            R.release();
            FDrawingGroup.LoadFromStream(DataStream, RecordHeader, static_cast<TDrawingGroupRecord *>(r));
            continue;
        case 0x0060: // TEMPLATE
            // The record is not kept: SaveSection writes a new one whenever the flag is set, so
            // SetIsXltTemplate can switch it on or off.
            FIsXltTemplate = true;
            continue;
        default:
            break;
        }

        FMiscRecords.Add(R.release());
        // Notes the options that have accessors of their own. FMiscRecords owns the records
        // already, and if one occurs twice, the later is the one in use.
        switch (LastId) {
        case 0x003D:
            FWindow1 = static_cast<TWindow1Record *>(r);
            break;
        case 0x0022:
            F1904 = static_cast<T1904Record *>(r);
            break;
        case 0x00DA:
            FBookBool = static_cast<TBookBoolRecord *>(r);
            break;
        case 0x000E:
            FPrecision = static_cast<TPrecisionRecord *>(r);
            break;
        case 0x0092:
            FPaletteCache = static_cast<TPaletteRecord *>(r);
            break;
        default:
            break;
        }
    } while (LastId != xlr_EOF);
    FBOF = Bof.release();
}

void TWorkbookGlobals::SaveMiscRecords(TOle2File *DataStream)
{
    // The order in which the lists must reach the stream: fonts, formats, then XF records, which
    // refer to the other two by index. The three arrays share the index k.
    TBaseRecordList *const Lists[3] = {&FFonts, &FFormats, &FXF};
    bool Placed[3] = {false, false, false}, Written[3] = {false, false, false};
    // A first pass finds which lists have a placeholder, as the decisions below depend on
    // placeholders still to come.
    for (int i = 0; i < FMiscRecords.Count(); ++i)
        if (auto *s = dynamic_cast<TSubListRecord *>(FMiscRecords.Items(i)))
            for (int k = 0; k < 3; ++k)
                Placed[k] = Placed[k] || s->FSubList == Lists[k];
    const bool AnyPlaced = Placed[0] || Placed[1] || Placed[2];
    // The lists without a placeholder in FromK .. ToK - 1 that are not written yet.
    const auto WriteMissing = [&](int FromK, int ToK) {
        for (int k = FromK; k < ToK; ++k)
            if (!Placed[k] && !Written[k]) {
                Lists[k]->SaveToStream(DataStream);
                Written[k] = true;
            }
    };
    for (int i = 0; i < FMiscRecords.Count(); ++i) {
        TBaseRecord *r = FMiscRecords.Items(i);
        auto *s = dynamic_cast<TSubListRecord *>(r);
        int k = 3;
        // Searches from the back and leaves k one above the index found, or 0 for a list that is
        // not among the three. For the formats k stops at 2, and the step down below makes it 1.
        while (s && k > 0 && s->FSubList != Lists[k - 1])
            --k;
        if (s && k > 0) {
            --k;
            // Lists that belong earlier but have no placeholder are written now. If only the XF
            // list has one, fonts and formats go out just before it.
            WriteMissing(0, k);
            r->SaveToStream(DataStream);
            Written[k] = true;
            // With no placeholder left for a later list, the remaining ones follow at once. If
            // only the fonts have one, formats and XF records come right after them.
            if (!std::any_of(Placed + k + 1, Placed + 3, [](bool b) { return b; }))
                WriteMissing(k + 1, 3);
            continue;
        }
        // Without any placeholder, the lists go in front of the first STYLE, which refers to XF
        // records. Written keeps the next STYLE from repeating them.
        if (!AnyPlaced && dynamic_cast<TStyleRecord *>(r))
            WriteMissing(0, 3);
        if (r)
            r->SaveToStream(DataStream);
    }
    // Catches the case of no placeholder and no STYLE; otherwise all three are written by now and
    // this does nothing.
    WriteMissing(0, 3);
}

// A negative SheetIndex stands for all sheets. Whatever is written here must be counted in
// SectionSize under the same conditions, or every sheet offset in the file will be off.
void TWorkbookGlobals::SaveSection(TOle2File *DataStream, int32_t SheetIndex, bool WithDrawing)
{
    CheckLoaded();
    FBOF->SaveToStream(DataStream);
    if (FIsXltTemplate)
        TTemplateRecord::SaveNewRecord(DataStream);
    SaveMiscRecords(DataStream);
    if (SheetIndex < 0)
        FBoundSheets.SaveToStream(DataStream);
    else
        FBoundSheets.SaveRangeToStream(DataStream, SheetIndex);
    FReferences.SaveToStream(DataStream);
    FNames.SaveToStream(DataStream);
    if (WithDrawing)
        FDrawingGroup.SaveToStream(DataStream);
    FSST.SaveToStream(DataStream);
    FEOF->SaveToStream(DataStream);
}

// The order of the terms does not matter, only that each part SaveSection writes is counted once.
// The XF, font and format lists are added by their own totals, whether or not they have a
// placeholder.
int64_t TWorkbookGlobals::SectionSize(int32_t SheetIndex, bool WithDrawing)
{
    return TTemplateRecord::GetSize(FIsXltTemplate) + TBaseSection::TotalSize() + FSST.TotalSize()
           + FReferences.TotalSize()
           + (SheetIndex < 0 ? FBoundSheets.TotalSize() : FBoundSheets.TotalRangeSize(SheetIndex))
           + FMiscRecords.GetTotalSize() + FNames.GetTotalSize() + (WithDrawing ? FDrawingGroup.TotalSize() : 0) + FXF.GetTotalSize()
           + FFonts.GetTotalSize() + FFormats.GetTotalSize();
}

void TWorkbookGlobals::SaveToStream(TOle2File *DataStream) { SaveSection(DataStream, -1, true); }

void TWorkbookGlobals::SaveRangeToStream(TOle2File *DataStream, int32_t SheetIndex, const TXlsCellRange &)
{
    // A negative index would mean every sheet.
    FBoundSheets.TotalRangeSize(SheetIndex);
    SaveSection(DataStream, SheetIndex, false);
}

int64_t TWorkbookGlobals::TotalSize() { return SectionSize(-1, true); }

int64_t TWorkbookGlobals::TotalRangeSize(int32_t SheetIndex, const TXlsCellRange &)
{
    // The result is dropped; the call is there for its index check, before SectionSize could take
    // a negative index for all sheets.
    FBoundSheets.TotalRangeSize(SheetIndex);
    return SectionSize(SheetIndex, false);
}

// ---------------------------------------------------------------------------------------------
// Options

void TWorkbookGlobals::SetActiveSheet(int32_t Value)
{
    // Without the record there is nowhere to keep the value and none is created, so the call has
    // no effect. The setters below behave the same way.
    if (FWindow1)
        FWindow1->SetActiveSheet(Value);
}

void TWorkbookGlobals::SetFirstSheetVisible(int32_t Index)
{
    if (FWindow1)
        FWindow1->SetFirstSheetVisible(Index);
}

void TWorkbookGlobals::SetIs1904(bool Value)
{
    if (F1904)
        F1904->SetIs1904(Value);
}

void TWorkbookGlobals::SetPrecisionAsDisplayed(bool Value)
{
    if (FPrecision)
        FPrecision->SetPrecisionAsDisplayed(Value);
}

void TWorkbookGlobals::SetSaveExternalLinkValues(bool Value)
{
    if (FBookBool)
        FBookBool->SetSaveExternalLinkValues(Value);
}

// ---------------------------------------------------------------------------------------------
// Sheets

void TWorkbookGlobals::SetSheetName(int32_t Index, const QString &Value)
{
    const QString Name = TSheetNameList::MakeValidSheetName(Value);
    TBoundSheetRecordList &Sheets = FBoundSheets.BoundSheets();
    // A copy of the old name, needed to find the entry in the name list. That list is changed
    // first, so if it refuses the new name, the record still has the old one.
    const QString Old = Sheets.GetSheetName(Index);
    FBoundSheets.SheetNames().Rename(Old, Name);
    Sheets.SetSheetName(Index, Name);
}

void TWorkbookGlobals::InsertSheets(int32_t CopyFrom, int32_t BeforeSheet, uint16_t OptionFlags,
                                    const QString &Name, int32_t SheetCount)
{
    // The names are checked and the references moved first: both refuse a shift past the last
    // sheet number before anything moves.
    FNames.CheckInsertSheets(BeforeSheet, SheetCount);
    FReferences.InsertSheets(BeforeSheet, SheetCount);
    // Each sheet goes in at the same position, ahead of the ones before it. All ask for the same
    // name, and the name list makes each one unique.
    for (int32_t i = 0; i < SheetCount; ++i)
        FBoundSheets.InsertSheet(BeforeSheet, OptionFlags, Name);
    TSheetInfo SheetInfo;
    SheetInfo.InsSheet = -1;
    // The references have been renumbered by now, so a source at or after the insertion point has
    // moved: sheet 2 with three sheets inserted before 1 is now 5.
    SheetInfo.FormulaSheet = CopyFrom < BeforeSheet ? CopyFrom : CopyFrom + SheetCount;
    SheetInfo.GetSheet = [this](int32_t SheetRef) { return FReferences.SheetOrNone(SheetRef); };
    SheetInfo.SetSheet = [this](int32_t Sheet) { return FReferences.SetSheet(Sheet); };
    SheetInfo.Names = &FNames;
    FNames.InsertSheets(CopyFrom, BeforeSheet, SheetCount, SheetInfo);
}

void TWorkbookGlobals::DeleteSheets(int32_t SheetIndex, int32_t SheetCount)
{
    // Tested before the count, so even a call that would delete nothing is refused when there is a
    // macro project.
    if (FHasMacro)
        throw Exception(QString::fromLatin1(SNoDeleteWithMacros));
    if (SheetCount <= 0)
        return;
    // Nothing is deleted unless all of them exist.
    if (SheetIndex < 0 || SheetIndex + SheetCount > FBoundSheets.BoundSheets().Count())
        ListIndexError(SheetIndex < 0 ? SheetIndex : SheetIndex + SheetCount - 1);
    // Names checked and references moved first, as with an insert: a refused shift leaves every
    // sheet in place.
    FNames.CheckDeleteSheets(SheetIndex, SheetCount);
    // A negative count removes that many sheets from the numbering.
    FReferences.InsertSheets(SheetIndex, -SheetCount);
    for (int32_t i = 0; i < SheetCount; ++i)
        FBoundSheets.DeleteSheet(SheetIndex);
    FNames.DeleteSheets(SheetIndex, SheetCount);
}

// ---------------------------------------------------------------------------------------------
// Rows and columns

void TWorkbookGlobals::DeleteRowsAndCols(uint16_t aRow, uint16_t aRowCount, uint16_t aCol, uint16_t aColCount,
                                         const TSheetInfo &SheetInfo)
{
    // Only the defined names need adjusting here; the cells and their formulas belong to the
    // sheets. Negative counts mean deletion.
    FNames.ArrangeInsertRowsAndCols(aRow, -int32_t(aRowCount), aCol, -int32_t(aColCount), SheetInfo);
}

void TWorkbookGlobals::InsertAndCopyRowsAndCols(int32_t FirstRow, int32_t LastRow, int32_t DestRow,
                                                int32_t aRowCount, int32_t FirstCol, int32_t LastCol,
                                                int32_t DestCol, int32_t aColCount, const TSheetInfo &SheetInfo)
{
    // Passes the whole shift: columns 0 to 1 copied three times move the rest by 2 * 3 = 6.
    // TWorkbook has already checked that the product stays within the sheet.
    FNames.ArrangeInsertRowsAndCols(DestRow, (LastRow - FirstRow + 1) * aRowCount, DestCol,
                                    (LastCol - FirstCol + 1) * aColCount, SheetInfo);
}

// ---------------------------------------------------------------------------------------------
// Palette

uint32_t TWorkbookGlobals::GetColorPalette(int32_t Index) const
{
    return FPaletteCache ? FPaletteCache->GetColor(Index) : StandardPaletteColor(Index);
}

void TWorkbookGlobals::SetColorPalette(int32_t Index, uint32_t Value)
{
    // The first change to a colour creates the record from the standard palette, so the other
    // colours look as before. The index is clamped because it was noted while loading and
    // DeleteCountry may have shortened the list since.
    if (!FPaletteCache) {
        std::unique_ptr<TPaletteRecord> p(TPaletteRecord::CreateStandard());
        FMiscRecords.Insert(std::clamp(FPaletteIndex, 0, FMiscRecords.Count()), p.get());
        FPaletteCache = p.release();
    }
    FPaletteCache->SetColor(Index, Value);
}

// ---------------------------------------------------------------------------------------------
// Names

bool TWorkbookGlobals::IsValidRangeName(const QString &Name, int32_t &OptionFlags)
{
    if (Name.isEmpty() || Name.size() > MaxNameLength || Name == QLatin1String("R") || Name == QLatin1String("r"))
        return false;
    // A single character below 14 is the code of a built-in name, marked by 0x20 in the flags.
    // This has to come before the test for forbidden characters, which would refuse it.
    if (Name.size() == 1 && Name[0].unicode() < 14) {
        OptionFlags |= 0x20;
        return true;
    }
    for (QChar c : Name)
        if (ForbiddenInName(c.unicode()))
            return false;
    const QChar First = Name[0];
    // After the test above, this still keeps out names that begin with a digit or "?".
    if (First < u'A')
        return false;
    // A name that starts with another character, such as "_", cannot read as a cell address, and
    // neither can a single letter.
    if (!IsAsciiLetter(First) || Name.size() == 1)
        return true;
    // Letters and digits that read as a cell address are not names.
    if (IsAsciiLetter(Name[1]))
        return Name.size() == 2 || HasNonDigitFrom(Name, 2);
    // One letter followed by digits alone is refused, like "A1"; "A1b" and "A_1" pass.
    return HasNonDigitFrom(Name, 1);
}

void TWorkbookGlobals::AddName(TXlsNamedRange Range, IFormulaCellList *CellList)
{
    // Called before the search because it may also set the built-in flag in Range, which the new
    // record is made from. The answer itself matters only for a name that does not exist yet.
    const bool Valid = IsValidRangeName(Range.Name, Range.OptionFlags);
    const TGetSheetName SheetName = [this](int32_t Sheet) { return GetSheetName(Sheet); };
    const QString Upper = AnsiUpperCase(Range.Name);
    for (int i = 0; i < FNames.Count(); ++i) {
        const TNameRecord *n = FNames.Items(i);
        // Names match without regard to case and within the same scope only, so one name can exist
        // for the workbook and again for a sheet.
        if (n->RangeSheet() == Range.NameSheetIndex && AnsiUpperCase(n->Name()) == Upper) {
            // Replaced in its place and not added at the end, because formulas refer to a name by
            // its position in the list.
            FNames.SetItems(i, TNameRecord::CreateFromData(Range, SheetName, CellList));
            return;
        }
    }
    if (!Valid)
        throw Exception(Format(QString::fromLatin1(SInvalidName), {Range.Name}));
    FNames.Add(TNameRecord::CreateFromData(Range, SheetName, CellList));
    CheckInternalNames(Range.OptionFlags);
}

TNameRecord *TWorkbookGlobals::GetName(int32_t Sheet, const QString &aName) const
{
    const QString Upper = AnsiUpperCase(aName);
    // Searches from the end, so the last of several matches wins. The list still owns the result,
    // and null means there is no such name.
    for (int i = FNames.Count() - 1; i >= 0; --i) {
        TNameRecord *n = FNames.Items(i);
        if (n->RangeSheet() == Sheet && AnsiUpperCase(n->Name()) == Upper)
            return n;
    }
    return nullptr;
}

void TWorkbookGlobals::CheckInternalNames(int32_t OptionFlags)
{
    // Adding a built-in name removes the COUNTRY record from the globals.
    if (OptionFlags & 0x20)
        DeleteCountry();
}

void TWorkbookGlobals::DeleteCountry()
{
    // Removes one record at most, the last one found. The entries behind it move down by one
    // place.
    for (int i = FMiscRecords.Count() - 1; i >= 0; --i)
        if (FMiscRecords.Items(i) && FMiscRecords.Items(i)->Id == xlr_COUNTRY) {
            FMiscRecords.Delete(i);
            return;
        }
}
