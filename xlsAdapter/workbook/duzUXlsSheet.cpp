/*
 * Loads, measures and writes one worksheet. Loading sorts the records by id into cells, columns,
 * notes, drawing, ranges, hyperlinks and page breaks, and keeps the others in two lists split at
 * WINDOW2; saving writes these parts back in a fixed order between BOF and EOF. The common sheet
 * class keeps plain pointers to view and page-setup records that the two lists own, so code that
 * empties or changes the lists must also clear or rebuild those pointers. The full size adds up
 * the same parts that a full save writes, so a new part has to go into both.
 */
#include "xlsAdapter/workbook/duzUXlsSheet.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"
#include "xlsAdapter/formulas/duzUXlsFormula.h"
#include "xlsAdapter/records/duzUXlsHyperLink.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"
#include "xlsAdapter/records/duzUXlsPageBreaks.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"
#include "xlsAdapter/records/duzUXlsSST.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"

#include <algorithm>
#include <memory>

namespace {


// Ids of the records CacheRecord keeps a pointer to. WINDOW2 also marks where loading switches to
// the second list, and PANE is the id EnsurePane gives a new record.
constexpr uint16_t xlr_WINDOW2 = 0x023E;
constexpr uint16_t xlr_SCL = 0x00A0;
constexpr uint16_t xlr_HEADER = 0x0014;
constexpr uint16_t xlr_FOOTER = 0x0015;
constexpr uint16_t xlr_PRINTGRIDLINES = 0x002B;
constexpr uint16_t xlr_LEFTMARGIN = 0x0026;
constexpr uint16_t xlr_RIGHTMARGIN = 0x0027;
constexpr uint16_t xlr_TOPMARGIN = 0x0028;
constexpr uint16_t xlr_BOTTOMMARGIN = 0x0029;
constexpr uint16_t xlr_SETUP = 0x00A1;
constexpr uint16_t xlr_PLS = 0x004D;
constexpr uint16_t xlr_WSBOOL = 0x0081;
constexpr uint16_t xlr_HCENTER = 0x0083;
constexpr uint16_t xlr_VCENTER = 0x0084;
constexpr uint16_t xlr_PANE = 0x0041;
constexpr uint16_t xlr_GUTS = 0x0080;
constexpr uint16_t xlr_REFMODE = 0x000F;
constexpr uint16_t xlr_AUTOFILTERINFO = 0x009D;

// A factor of 293 turns a width in characters into 1/256 of a character of the default font.
constexpr int32_t CharWidth = 293;


// Ref takes R when it is of class T; a record of another class leaves it as it was.
template <class T> void Cache(T *&Ref, TBaseRecord *R)
{
    if (auto *t = dynamic_cast<T *>(R))
        Ref = t;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSheet

TSheet::TSheet(TWorkbookGlobals *aWorkbookGlobals) : FWorkbookGlobals(aWorkbookGlobals) {}

// The code name is the one record this class frees itself. Clear leaves it alone, so it survives a
// Clear.
TSheet::~TSheet() { delete FCodeName; }

void TSheet::Clear()
{
    TBaseSection::Clear();
    ClearCache();
}

// Forgets the references without freeing the records. A field added to CacheRecord must be reset
// here too, or it would point to a freed record after Clear. FPrintRecords stays, because its list
// lives as long as the sheet.
void TSheet::ClearCache()
{
    FWindow2 = nullptr;
    FPageHeader = nullptr;
    FPageFooter = nullptr;
    FPrintGridLines = nullptr;
    FLeftMargin = nullptr;
    FRightMargin = nullptr;
    FTopMargin = nullptr;
    FBottomMargin = nullptr;
    FSetup = nullptr;
    FPrinterDriverSettings = nullptr;
    FWSBool = nullptr;
    FHCenter = nullptr;
    FVCenter = nullptr;
    FZoom = nullptr;
    FGuts = nullptr;
    FPane = nullptr;
    FAutoFilterInfo = nullptr;
    FRefMode = nullptr;
}

void TSheet::CopySectionTo(TSheet *Copy) const
{
    // The pointers of Copy are overwritten without a delete, so Copy must not own a BOF or EOF
    // yet.
    Copy->FBOF = CopyOf(FBOF);
    Copy->FEOF = CopyOf(FEOF);
    Copy->OriginalDimensions = OriginalDimensions;
}

void TSheet::CacheRecords(const TBaseRecordList *List)
{
    // Empty slots are skipped, because CacheRecord reads the id without a check.
    for (int i = 0; i < List->Count(); ++i)
        if (TBaseRecord *r = List->Items(i))
            CacheRecord(r);
}

void TSheet::CacheRecord(TBaseRecord *R)
{
    // The id picks the field and the cast in Cache then confirms the class, so a record with a
    // known id but another class changes nothing.
    switch (R->Id) {
    case xlr_WINDOW2:
        Cache(FWindow2, R);
        break;
    case xlr_SCL:
        Cache(FZoom, R);
        break;
    case xlr_HEADER:
        Cache(FPageHeader, R);
        break;
    case xlr_FOOTER:
        Cache(FPageFooter, R);
        break;
    case xlr_PRINTGRIDLINES:
        Cache(FPrintGridLines, R);
        break;
    case xlr_LEFTMARGIN:
        Cache(FLeftMargin, R);
        break;
    case xlr_RIGHTMARGIN:
        Cache(FRightMargin, R);
        break;
    case xlr_TOPMARGIN:
        Cache(FTopMargin, R);
        break;
    case xlr_BOTTOMMARGIN:
        Cache(FBottomMargin, R);
        break;
    case xlr_SETUP:
        Cache(FSetup, R);
        break;
    case xlr_PLS:
        Cache(FPrinterDriverSettings, R);
        break;
    case xlr_WSBOOL:
        Cache(FWSBool, R);
        break;
    case xlr_HCENTER:
        Cache(FHCenter, R);
        break;
    case xlr_VCENTER:
        Cache(FVCenter, R);
        break;
    case xlr_PANE:
        Cache(FPane, R);
        break;
    case xlr_GUTS:
        Cache(FGuts, R);
        break;
    case xlr_REFMODE:
        Cache(FRefMode, R);
        break;
    case xlr_AUTOFILTERINFO:
        Cache(FAutoFilterInfo, R);
        break;
    default:
        break;
    }
}

int64_t TSheet::TotalSize() { return TBaseSection::TotalSize() + (FCodeName ? FCodeName->TotalSize() : 0); }

int64_t TSheet::TotalRangeSize(int32_t SheetIndex, const TXlsCellRange &CellRange)
{
    return TBaseSection::TotalRangeSize(SheetIndex, CellRange) + (FCodeName ? FCodeName->TotalSize() : 0);
}

// Calls the virtual TotalSize. TWorkSheet overrides both methods and turns the direction round:
// there TotalSize calls FixTotalSize.
int64_t TSheet::FixTotalSize(bool) { return TotalSize(); }

QString TSheet::CodeName() const { return FCodeName ? FCodeName->SheetName() : QString(); }

void TSheet::SetCodeName(const QString &Value)
{
    delete FCodeName;
    // Set to null before the new record is made, so that if CreateNew raises, the destructor does
    // not free the old one twice.
    FCodeName = nullptr;
    FCodeName = TCodeNameRecord::CreateNew(Value);
}

// ---------------------------------------------------------------------------------------------
// TWorkSheet

TWorkSheet::TWorkSheet(TWorkbookGlobals *aWorkbookGlobals)
    : TSheet(aWorkbookGlobals), FMiscRecords1(new TBaseRecordList()), FMiscRecords2(new TBaseRecordList()),
      FHPageBreaks(new THPageBreakList()), FVPageBreaks(new TVPageBreakList()),
      FDrawing(new TDrawing(aWorkbookGlobals ? &aWorkbookGlobals->DrawingGroup() : nullptr)),
      FCells(nullptr), FRanges(new TRangeList()), FNotes(new TNoteList()), FColumns(new TColInfoList()),
      FHLinks(new THLinkList())
{
    // Made here and not in the initializer list: FCells is declared before FColumns, so in the
    // list it would be given a column list pointer that is not yet set.
    FCells = new TCells(aWorkbookGlobals, FColumns);
    FPrintRecords = FMiscRecords1;
}

TWorkSheet *TWorkSheet::CreateFromData(TWorkbookGlobals *aWorkbookGlobals, TSST *SST)
{
    // The guard frees the half-built sheet when copying the template raises.
    std::unique_ptr<TWorkSheet> r(new TWorkSheet(aWorkbookGlobals));
    r->DoCreateFromData(SST);
    return r.release();
}

TWorkSheet::~TWorkSheet()
{
    // Empties the parts while all of them still exist. The base destructors run later and find BOF
    // and EOF already null.
    TWorkSheet::Clear();
    // The cells refer to the columns; the notes point into the drawing.
    delete FHLinks;
    delete FNotes;
    delete FRanges;
    delete FCells;
    delete FColumns;
    delete FDrawing;
    delete FVPageBreaks;
    delete FHPageBreaks;
    delete FMiscRecords2;
    delete FMiscRecords1;
}

void TWorkSheet::Clear()
{
    // The cached references go first, before the lists holding their records are emptied. The
    // default row height and column width, the original dimensions and the code name are not reset
    // here.
    TSheet::Clear();
    FRanges->Clear();
    FCells->Clear();
    FNotes->Clear();
    FColumns->Clear();
    FHLinks->Clear();
    FDrawing->Clear();
    FHPageBreaks->Clear();
    FVPageBreaks->Clear();
    FMiscRecords1->Clear();
    FMiscRecords2->Clear();
}

void TWorkSheet::ClearValues()
{
    // CopyContentFrom expects a sheet that holds nothing yet, so the old content has to go first.
    Clear();
    DoCreateFromData(FWorkbookGlobals ? &FWorkbookGlobals->SST() : nullptr);
}

void TWorkSheet::DoCreateFromData(TSST *)
{
    // The template's sheet holds nothing that points into its own globals (no strings, drawing
    // or notes), so its copy may live on any.
    const TWorkSheet &Template = *TWorkbook::EmptyTemplate().WorkSheets(0);
    CopyContentFrom(Template);
    // A copied window comes unselected.
    SetSelected(Template.Selected());
}

void TWorkSheet::LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TBOFRecord *First, TSST *SST)
{
    // The guard frees First when anything below raises. It moves to FBOF only as the last step, so
    // CheckLoaded refuses to save a sheet whose loading broke off.
    std::unique_ptr<TBOFRecord> Bof(First);
    Clear();
    // A sheet loaded again must not keep the defaults of what it held before.
    FDefRowHeight = 255;
    FDefColWidth = 10 * CharWidth;
    // Records without a part of their own go to Target: the first list up to WINDOW2, the second
    // from WINDOW2 on.
    TBaseRecordList *Target = FMiscRecords1;
    TShrFmlaRecordList ShrFmlas;
    // The formula read last, owned by FCells. SHRFMLA, STRING and ARRAY records carry data for it
    // and are refused when no formula came before them. Other cells in between do not reset it.
    TFormulaRecord *LastFormula = nullptr;
    bool StandardWidthSeen = false;
    int32_t LastDefColWidth = 8;

    uint16_t LastId = 0;
    // A continue in the switch jumps to the test at the bottom, so the EOF case ends the loop as
    // well.
    do {
        // Saved before the read, because LoadSectionRecord moves RecordHeader on to the following
        // record.
        LastId = RecordHeader.Id;
        // Owned frees the record at the end of the pass unless a case releases it, so cases that
        // only copy values out, or drop the record, need no delete.
        std::unique_ptr<TBaseRecord> Owned(LoadSectionRecord(DataStream, RecordHeader));
        TBaseRecord *R = Owned.get();

        // Tested before the record is stored, so WINDOW2 itself becomes the first record of the
        // second list. AddZoomRecord and EnsurePane rely on that when they insert at index 1.
        if (LastId == xlr_WINDOW2)
            Target = FMiscRecords2;
        // None of the ids cached here is among those the switch drops or hands to another part, so
        // the pointers refer to records that end up in one of the two lists.
        CacheRecord(R);

        // The factory makes one class for each id (of the classes below, only TCellRecord and
        // TMultipleValueRecord have subclasses), so the id tells the class without a cast that
        // fails for most records. The parts that take a record take it also when they fail.
        switch (LastId) {
        case 0x0006: // FORMULA
        case 0x00D6: // RSTRING
        case 0x00FD: // LABELSST
        case 0x0201: // BLANK
        case 0x0203: // NUMBER
        case 0x0204: // LABEL
        case 0x0205: // BOOLERR
        case 0x027E: { // RK
            auto *cell = static_cast<TCellRecord *>(R);
            if (LastId == 0x0006)
                LastFormula = static_cast<TFormulaRecord *>(R);
            // The cell refers to a shared string, so it is tied to the table before FCells gets
            // it; without a table the sheet is refused.
            if (LastId == 0x00FD) {
                if (!SST)
                    ErrExcelInvalid();
                static_cast<TLabelSSTRecord *>(R)->AttachToSST(SST);
            }
            Owned.release();
            FCells->AddCell(cell, cell->Row());
            continue;
        }
        case 0x0055: { // DEFCOLWIDTH
            auto *d = static_cast<TDefColWidthRecord *>(R);
            // DEFCOLWIDTH counts characters: 10 gives 10 * 293 = 2930. A width of 8 gives way to
            // STANDARDWIDTH: after 8 (2344) a STANDARDWIDTH replaces the value, and another 8 then
            // leaves it alone, but a 12 takes over with 3516. After a 10, STANDARDWIDTH is
            // ignored. Since LastDefColWidth starts at 8, a STANDARDWIDTH without any DEFCOLWIDTH
            // counts too.
            if (!StandardWidthSeen || d->Width() != 8) {
                LastDefColWidth = d->Width();
                FDefColWidth = d->Width() * CharWidth;
            }
            break;
        }
        case 0x0099: // STANDARDWIDTH
            if (LastDefColWidth == 8) {
                StandardWidthSeen = true;
                FDefColWidth = static_cast<TStandardWidthRecord *>(R)->Width();
            }
            break;
        case 0x0225: // DEFAULTROWHEIGHT
            // Only the value is copied out; the break leads to Target, so the record itself is
            // kept and saved again. The two width records above work the same way.
            FDefRowHeight = static_cast<TDefRowHeightRecord *>(R)->Height();
            break;
        case 0x0809: // BOF
            // There is no break: ErrExcelInvalid raises, so control does not run on into the next
            // case.
            ErrExcelInvalid();
        case 0x00EC: // MSODRAWING
            Owned.release();
            // The drawing gets the stream and the header so that it can read on from here; the
            // loop resumes with whatever RecordHeader then holds.
            FDrawing->LoadFromStream(DataStream, RecordHeader, SST, static_cast<TDrawingRecord *>(R));
            continue;
        case 0x0059: // the records read and dropped
        case 0x005A:
        case 0x00D7:
        case 0x00ED:
        case 0x00FF:
        case 0x013D:
        case 0x01C1:
        case 0x020B:
        case 0x1060:
            // Owned frees the record here, so a save does not write it back.
            continue;
        case 0x0200: // DIMENSIONS
            // Just the bounds are kept. The record goes into neither list.
            OriginalDimensions = static_cast<TDimensionsRecord *>(R)->Dim();
            continue;
        case 0x001C: { // NOTE
            auto *note = static_cast<TNoteRecord *>(R);
            Owned.release();
            FNotes->AddRecord(note, note->Row());
            continue;
        }
        case 0x007D: // COLINFO
            Owned.release();
            FColumns->AddRecord(static_cast<TColInfoRecord *>(R));
            continue;
        case 0x00BD: // MULRK
        case 0x00BE: // MULBLANK
            // Not released, unlike the single-cell records: the cells are made from its values,
            // and Owned then frees it.
            FCells->AddMultipleCells(static_cast<TMultipleValueRecord *>(R));
            continue;
        case 0x0208: // ROW
            Owned.release();
            FCells->AddRow(static_cast<TRowRecord *>(R));
            continue;
        case 0x00E5: { // MERGEDCELLS
            auto *entry = new TMergedCells();
            // The entry joins FRanges before it loads, so the list owns it if loading raises. The
            // record is released only after that, so it is not lost if making or adding the entry
            // fails. CONDFMT below follows the same order.
            FRanges->Add(entry);
            Owned.release();
            entry->LoadFromStream(DataStream, RecordHeader, static_cast<TCellMergingRecord *>(R));
            continue;
        }
        case 0x01B0: { // CONDFMT
            auto *entry = new TCondFmt();
            FRanges->Add(entry);
            Owned.release();
            entry->LoadFromStream(DataStream, RecordHeader, static_cast<TCondFmtRecord *>(R));
            continue;
        }
        case 0x01B8: // HLINK
            Owned.release();
            FHLinks->Add(static_cast<THLinkRecord *>(R));
            continue;
        case 0x04BC: { // SHRFMLA
            auto *shr = static_cast<TShrFmlaRecord *>(R);
            if (!LastFormula)
                ErrExcelInvalid();
            // The key names the cell of the last formula, column in the high 16 bits and row in
            // the low ones: row 4, column 2 gives 0x00020004. The cast keeps the shift unsigned
            // for large columns.
            shr->Key = (uint32_t(LastFormula->Column()) << 16) | LastFormula->Row();
            Owned.release();
            ShrFmlas.Add(shr);
            continue;
        }
        case 0x001B: // HORIZONTALPAGEBREAKS
            Owned.release();
            FHPageBreaks->AddRecord(static_cast<THPageBreakRecord *>(R));
            continue;
        case 0x001A: // VERTICALPAGEBREAKS
            Owned.release();
            FVPageBreaks->AddRecord(static_cast<TVPageBreakRecord *>(R));
            continue;
        case 0x0207: // STRING
            if (!LastFormula)
                ErrExcelInvalid();
            // The text result of the formula follows it in a record of its own; the value is
            // handed to the formula and the record is freed.
            LastFormula->SetFormulaValue(Variant(static_cast<TStringRecord *>(R)->Value()));
            continue;
        case 0x0221: // ARRAY
            if (!LastFormula)
                ErrExcelInvalid();
            Owned.release();
            LastFormula->SetArrayRecord(static_cast<TArrayRecord *>(R));
            continue;
        case xlr_EOF:
            Owned.release();
            FEOF = static_cast<TEOFRecord *>(R);
            continue;
        case 0x01BA: // CODENAME
            Owned.release();
            // Clear does not free the code name, so one from an earlier load, or from a second
            // CODENAME record, has to go here.
            delete FCodeName;
            FCodeName = static_cast<TCodeNameRecord *>(R);
            continue;
        default:
            break;
        }
        // Records without a part of their own are kept in the order read, so that a save can write
        // them again.
        Owned.release();
        Target->Add(R);
    } while (LastId != xlr_EOF);

    // These steps wait for EOF because they join parts that are complete only now: notes with the
    // drawing, formulas with the shared formulas collected above, and the drawing's objects with
    // the row and column sizes this sheet supplies.
    FCells->CheckLoadedCells();
    FNotes->FixDwgIds(FDrawing);
    FCells->CellList()->FixFormulas(&ShrFmlas);
    FDrawing->SaveObjectCoords(this);
    FCells->FixRows();
    FBOF = Bof.release();
}

void TWorkSheet::SaveToStream(TOle2File *DataStream)
{
    CheckLoaded();
    FBOF->SaveToStream(DataStream);
    // The outline gutters are worked out only when flagged as stale, and before the kept lists are
    // written, because the GUTS record is one of their records. Rows and columns both contribute.
    if (FGuts && FGuts->RecalcNeeded) {
        FCells->RowList()->CalcGuts(FGuts);
        FColumns->CalcGuts(FGuts);
        FGuts->RecalcNeeded = false;
    }
    // The order is part of the file format. Cells, drawing and notes go out between the two lists,
    // so that WINDOW2, the first record of the second list, follows them.
    FMiscRecords1->SaveToStream(DataStream);
    FHPageBreaks->SaveToStream(DataStream);
    FVPageBreaks->SaveToStream(DataStream);
    FColumns->SaveToStream(DataStream);
    FCells->SaveToStream(DataStream);
    FDrawing->SaveToStream(DataStream);
    FNotes->SaveToStream(DataStream);
    FMiscRecords2->SaveToStream(DataStream);
    FRanges->SaveToStream(DataStream);
    FHLinks->SaveToStream(DataStream);
    if (FCodeName)
        FCodeName->SaveToStream(DataStream);
    FEOF->SaveToStream(DataStream);
}

void TWorkSheet::SaveRangeToStream(TOle2File *DataStream, int32_t, const TXlsCellRange &CellRange)
{
    // BOF, EOF, the code name and the two kept lists have no cell position and go out whole; the
    // parts written with CellRange are narrowed to it. The sheet index is not used.
    CheckLoaded();
    FBOF->SaveToStream(DataStream);
    FMiscRecords1->SaveToStream(DataStream);
    FHPageBreaks->SaveRangeToStream(DataStream, CellRange);
    FVPageBreaks->SaveRangeToStream(DataStream, CellRange);
    FColumns->SaveRangeToStream(DataStream, CellRange);
    FCells->SaveRangeToStream(DataStream, CellRange);
    FNotes->SaveRangeToStream(DataStream, CellRange);
    FMiscRecords2->SaveToStream(DataStream);
    FRanges->SaveRangeToStream(DataStream, CellRange);
    FHLinks->SaveRangeToStream(DataStream, CellRange);
    if (FCodeName)
        FCodeName->SaveToStream(DataStream);
    FEOF->SaveToStream(DataStream);
}

int64_t TWorkSheet::FixTotalSize(bool NeedsRecalc)
{
    // The call is qualified because the virtual TotalSize leads back to this method and would
    // recurse without end. Only the cells are told of NeedsRecalc.
    return TSheet::TotalSize() + FMiscRecords1->GetTotalSize() + FHPageBreaks->TotalSize()
           + FVPageBreaks->TotalSize() + FCells->FixTotalSize(NeedsRecalc) + FRanges->TotalSize()
           + FDrawing->TotalSize() + FMiscRecords2->GetTotalSize() + FNotes->TotalSize() + FColumns->TotalSize()
           + FHLinks->TotalSize();
}

int64_t TWorkSheet::TotalSize() { return FixTotalSize(false); }

int64_t TWorkSheet::TotalRangeSize(int32_t SheetIndex, const TXlsCellRange &CellRange)
{
    return TSheet::TotalRangeSize(SheetIndex, CellRange) + FMiscRecords1->GetTotalSize()
           + FHPageBreaks->TotalRangeSize(CellRange) + FVPageBreaks->TotalRangeSize(CellRange)
           + FCells->TotalRangeSize(CellRange) + FRanges->TotalRangeSize(CellRange) + FDrawing->TotalSize()
           + FMiscRecords2->GetTotalSize() + FNotes->TotalRangeSize(CellRange) + FColumns->TotalRangeSize(CellRange) + FHLinks->TotalRangeSize(CellRange);
}

void TWorkSheet::FixCachePointers()
{
    // Cleared first, because caching does not reset the field of a record that is gone. The second
    // list comes last, so for an id found in both its record wins, as it does when loading.
    ClearCache();
    CacheRecords(FMiscRecords1);
    CacheRecords(FMiscRecords2);
}

TBaseRecordList *TWorkSheet::ListOf(const TBaseRecord *R) const
{
    // The const_cast only satisfies the parameter type of IndexOf; the record is not changed.
    if (FMiscRecords1->IndexOf(const_cast<TBaseRecord *>(R)) >= 0)
        return FMiscRecords1;
    if (FMiscRecords2->IndexOf(const_cast<TBaseRecord *>(R)) >= 0)
        return FMiscRecords2;
    return nullptr;
}

void TWorkSheet::SetPageHeaderFooter(TPageHeaderFooterRecord *Record, const QString &Text)
{
    if (!Record)
        return;
    // The list keeps a running size, so it needs the difference: a record growing from 10 to 25
    // bytes adds 15, and a shorter text gives a negative number. The old size must be read before
    // SetText changes it.
    const int32_t Before = Record->DataSize;
    Record->SetText(Text);
    // A HEADER found after WINDOW2 lives in the second list; its size must follow it there.
    TBaseRecordList *List = ListOf(Record);
    (List ? List : FMiscRecords1)->AdaptSize(int64_t(Record->DataSize) - Before);
}

void TWorkSheet::AddZoomRecord()
{
    // Index 1 is the place right after WINDOW2. With fewer than two records in the list nothing is
    // inserted and FZoom stays as it was, so a caller must check it before use.
    if (FMiscRecords2->Count() < 2)
        return;
    TSCLRecord *r = TSCLRecord::CreateFromData(100);
    FMiscRecords2->Insert(1, r);
    FZoom = r;
}

void TWorkSheet::EnsurePane(bool Needed)
{
    if (Needed) {
        // An existing pane is left as it is, with its contents. FPane can still be null after this
        // call when the second list is too short.
        if (FPane || FMiscRecords2->Count() < 2)
            return;
        // The new pane starts with all ten data bytes zero; the caller fills in the positions.
        auto *r = new TPaneRecord(xlr_PANE, new uint8_t[10](), 10);
        FMiscRecords2->Insert(1, r);
        FPane = r;
    } else if (FPane) {
        // A PANE read before WINDOW2 sits in the first list.
        if (TBaseRecordList *List = ListOf(FPane))
            List->Remove(FPane);
        // The reference has to go with the record, or later reads of the pane would use one that
        // no list holds.
        FPane = nullptr;
    }
}

void TWorkSheet::DeleteHPageBreak(uint16_t aRow) { FHPageBreaks->DeleteBreak(aRow); }
void TWorkSheet::DeleteVPageBreak(uint16_t aCol) { FVPageBreaks->DeleteBreak(aCol); }
void TWorkSheet::InsertHPageBreak(uint16_t aRow) { FHPageBreaks->AddBreak(aRow); }

void TWorkSheet::CheckHPageBreaksFit(const std::vector<int32_t> &Rows) const { FHPageBreaks->CheckRoomFor(Rows); }
void TWorkSheet::InsertVPageBreak(uint16_t aCol) { FVPageBreaks->AddBreak(aCol); }
bool TWorkSheet::HasHPageBreak(int32_t Row) { return FHPageBreaks->HasPageBreak(Row); }
bool TWorkSheet::HasVPageBreak(int32_t Col) { return FVPageBreaks->HasPageBreak(Col); }

void TWorkSheet::FixRows() { FCells->FixRows(); }

// Counterpart of the SaveObjectCoords call at the end of loading; the drawing again gets this
// sheet as its source of sizes.
void TWorkSheet::RestoreObjectCoords() { FDrawing->RestoreObjectCoords(this); }

int32_t TWorkSheet::GetColWidth(int32_t aCol, bool HiddenIsZero) const
{
    int32_t Index = 0;
    if (!FColumns->Find(aCol, Index))
        return FDefColWidth;
    const TColInfo *c = FColumns->Items(Index);
    // Bit 0 of Options marks a hidden column. A hidden column of width 2930 gives 0 with
    // HiddenIsZero and 2930 without it, so the stored width is not lost.
    if (HiddenIsZero && (c->Options & 1))
        return 0;
    return c->Width;
}

int32_t TWorkSheet::NextOwnRow(int32_t From, int32_t Before) const
{
    // Only a row with a ROW record has a height of its own.
    const TRowRecordList *Rows = FCells->RowList();
    const int32_t r = Rows->NextAssigned(From, Before);
    // Before stands for no such row. The result of NextAssigned must lie below both limits: with
    // 20 rows in the list, Before 10 and the next assigned row 12, the answer is 10.
    return r < std::min(Rows->Count(), Before) ? r : Before;
}

int32_t TWorkSheet::NextOwnCol(int32_t From, int32_t Before) const
{
    // Only a column with a COLINFO has a width of its own.
    if (From >= Before)
        return Before;
    int32_t Index = 0;
    if (FColumns->Find(From, Index))
        return From;
    // When Find fails, Index is where From would be inserted, which is the next column with a
    // COLINFO. With entries for columns 2 and 7, From 3 gives 7 when Before is 20 and 5 when
    // Before is 5. An Index at the end of the list means no further entry.
    return Index < FColumns->Count() ? std::min<int32_t>(FColumns->Items(Index)->Column, Before) : Before;
}

int32_t TWorkSheet::GetRowHeight(int32_t aRow, bool HiddenIsZero) const
{
    TRowRecordList *Rows = FCells->RowList();
    // Checked before Items, whose result is used without a null test. A row without a record has
    // the default height, 255 twips or 12.75 points unless the sheet sets another.
    if (!Rows->HasRow(aRow))
        return FDefRowHeight;
    const TRowRecord *r = Rows->Items(aRow);
    if (HiddenIsZero && r->IsHidden())
        return 0;
    return r->Height();
}
