// The operations of the file object that map directly onto the workbook model: 1-based rows,
// columns and palette entries in, 0-based ones to the model; on a sheet that is no worksheet the
// sheet-level reads give fixed defaults and the writes do nothing.
#include "xlsAdapter/file/duzUXlsFile.h"

#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/formulas/duzUXlsFormula.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"
#include "xlsAdapter/workbook/duzUXlsSheet.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"
#include "xlsAdapter/records/duzUXlsXF.h"
#include "xlsAdapter/duzXlsMessages.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// A 1-based column runs to 256 and a 1-based row to 65536, which become 255 and 65535 in the
// model. The hidden-column calls ignore a column outside the range, while FreezePanes raises an
// error for it.
constexpr int32_t MaxColumns = 256;
constexpr int32_t MaxRows = 65536;
constexpr int32_t PaletteEntries = 56;

// The worksheet's value, or Default without one.
template <class C, class T, class D> T ReadOr(TWorkSheet *ws, T (C::*Get)() const, D Default)
{
    // C is deduced from the getter rather than fixed as TWorkSheet, so a getter inherited from a
    // base class fits as well. The default is converted to the getter's return type, which lets a
    // plain literal such as 1 serve a uint16_t getter.
    return ws ? (ws->*Get)() : T(Default);
}

// Sets the value on a worksheet; nothing without one.
template <class C, class T, class V> void WriteIf(TWorkSheet *ws, void (C::*Set)(T), const V &Value)
{
    // T comes from the setter and V from the caller, so the value is converted to the setter's
    // parameter type only at this call.
    if (ws)
        (ws->*Set)(Value);
}

// The index-th (1-based) defined name.
TNameRecord *NameAt(const TWorkbook &W, int32_t index) { return W.Globals()->Names().Items(index - 1); }

// Each bound of a model range + 1.
TXlsCellRange OneBased(const TXlsCellRange &R) { return {R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1}; }

} // namespace

// Works for a sheet of any kind. Header, footer, zoom, margins and the deletion of page breaks go
// through here, so they also reach sheets that have no cells.
TSheet *TXLSFile::ActiveSheetObject() const { return Book()->Sheets()->Items(FActiveSheet - 1); }

// The result is null when the active sheet is no worksheet, so each caller tests it before use or
// hands it to ReadOr or WriteIf, which do.
TWorkSheet *TXLSFile::ActiveWorkSheet() const
{
    // Every cell written or read asks for its sheet: no cast here.
    return TSheet::AsWorkSheet(Book()->Sheets()->Items(FActiveSheet - 1));
}

// Runs a change of row or column sizes on the active worksheet and then has the workbook restore
// the coordinates of that sheet's objects. The order matters, as the restore has to see the new
// sizes. A new method that alters sizes or hidden state should go through here too.
void TXLSFile::ChangeLayout(const std::function<void(TWorkSheet *)> &Change)
{
    if (TWorkSheet *ws = ActiveWorkSheet()) {
        Change(ws);
        Book()->RestoreObjectCoords(FActiveSheet - 1);
    }
}

// The file format has no font 4: interface index 4 stands for font 0, the ones above it for the
// font before; an index outside the list stands for font 0 too.
int32_t TXLSFile::FontModelIndex(int32_t index) const
{
    // Index 3 stays 3, 4 gives 0, 5 gives 4 and 6 gives 5. The range check follows the shift: with
    // four stored fonts index 5 becomes 4, which is outside 0 to 3, and so ends as 0. An empty
    // list also yields 0, although no item 0 exists then.
    const int32_t i = index == 4 ? 0 : index > 4 ? index - 1 : index;
    return i >= 0 && i < Book()->Globals()->Fonts().Count() ? i : 0;
}

int32_t TXLSFile::XFModelIndex(int32_t index) const
{
    // An index outside the list falls back to XF 0 instead of raising an error. As with fonts, 0
    // is returned for an empty list too.
    return index >= 0 && index < Book()->Globals()->XF().Count() ? index : 0;
}

// Named ranges.

int32_t TXLSFile::GetExcelNameCount() { return Book()->Globals()->Names().Count(); }
// The index is not checked here; it has to lie between 1 and GetExcelNameCount().
QString TXLSFile::GetRangeName(int32_t index) { return NameAt(*Book(), index)->Name(); }
int32_t TXLSFile::GetRangeR1(int32_t index) { return NameAt(*Book(), index)->GetR1() + 1; }
int32_t TXLSFile::GetRangeR2(int32_t index) { return NameAt(*Book(), index)->GetR2() + 1; }
int32_t TXLSFile::GetRangeC1(int32_t index) { return NameAt(*Book(), index)->GetC1() + 1; }
int32_t TXLSFile::GetRangeC2(int32_t index) { return NameAt(*Book(), index)->GetC2() + 1; }
// The four setters move one bound at a time and do not compare it with its opposite, so a range
// being moved can be upside down between two calls.
void TXLSFile::SetRangeR1(int32_t index, int32_t value) { NameAt(*Book(), index)->SetR1(value - 1); }
void TXLSFile::SetRangeR2(int32_t index, int32_t value) { NameAt(*Book(), index)->SetR2(value - 1); }
void TXLSFile::SetRangeC1(int32_t index, int32_t value) { NameAt(*Book(), index)->SetC1(value - 1); }
void TXLSFile::SetRangeC2(int32_t index, int32_t value) { NameAt(*Book(), index)->SetC2(value - 1); }

int32_t TXLSFile::GetRangeSheet(int32_t index)
{
    // The name holds a reference number, not a sheet position. The lambda lets it be resolved
    // through the workbook's reference table, and the 0-based sheet found becomes 1-based; a model
    // answer of -1 would be read as 0.
    TReferences &Refs = Book()->Globals()->References();
    return NameAt(*Book(), index)->RefersToSheet([&Refs](int32_t SheetRef) { return Refs.GetSheet(SheetRef); }) + 1;
}

void TXLSFile::AddRange(TXlsNamedRange &NamedRange)
{
    // Names belong to the workbook, yet adding one needs the cell list of the active worksheet.
    // With another kind of sheet active no name is added and no error is raised.
    if (TWorkSheet *ws = ActiveWorkSheet())
        Book()->Globals()->AddName(NamedRange, ws->Cells()->CellList());
}

// Sizes and hidden state.

int32_t TXLSFile::GetColumnWidth(int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->GetColWidth(aCol - 1) : 0;
}

int32_t TXLSFile::GetColumnWidthHiddenIsZero(int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // The extra argument is the only difference from GetColumnWidth: it lets the hidden state of
    // the column count in the result. GetRowHeightHiddenIsZero does the same for rows.
    return ws ? ws->GetColWidth(aCol - 1, true) : 0;
}

int32_t TXLSFile::GetRowHeight(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->GetRowHeight(aRow - 1) : 0;
}

int32_t TXLSFile::GetRowHeightHiddenIsZero(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->GetRowHeight(aRow - 1, true) : 0;
}

void TXLSFile::SetColumnWidth(int32_t aCol, int32_t Value)
{
    // The lambda captures by reference, which is fine because ChangeLayout calls it before
    // returning and does not keep it.
    ChangeLayout([&](TWorkSheet *ws) { ws->SetColWidth(aCol - 1, Value); });
}

void TXLSFile::SetRowHeight(int32_t aRow, int32_t Value)
{
    ChangeLayout([&](TWorkSheet *ws) { ws->SetRowHeight(aRow - 1, Value); });
}

bool TXLSFile::GetRowHidden(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // The row number is passed on without a range check, unlike the column in GetColumnHidden.
    return ws && ws->GetRowHidden(aRow - 1);
}

bool TXLSFile::GetColumnHidden(int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // The range is tested before the model is asked, so column 0 or 257 simply reads as not
    // hidden.
    return ws && aCol >= 1 && aCol <= MaxColumns && ws->GetColHidden(aCol - 1);
}

void TXLSFile::SetRowHidden(int32_t aRow, bool Value)
{
    ChangeLayout([&](TWorkSheet *ws) { ws->SetRowHidden(aRow - 1, Value); });
}

void TXLSFile::SetColumnHidden(int32_t aCol, bool Value)
{
    // A column outside 1 to 256 is skipped silently, and the object coordinates are left alone as
    // well.
    if (aCol >= 1 && aCol <= MaxColumns)
        ChangeLayout([&](TWorkSheet *ws) { ws->SetColHidden(aCol - 1, Value); });
}

// Without a worksheet the default sizes are still positive numbers, whereas the width or height of
// a single column or row then reads as 0.
int32_t TXLSFile::DefaultColWidth() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::DefColWidth, 10); }
int32_t TXLSFile::DefaultRowHeight() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::DefRowHeight, 255); }

bool TXLSFile::GetAutoRowHeight(int32_t Row)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // Without a worksheet a row counts as having automatic height, so the answer is true and not
    // false as for the hidden state.
    return !ws || ws->Cells()->RowList()->IsAutoRowHeight(Row - 1);
}

void TXLSFile::SetAutoRowHeight(int32_t Row, bool Value)
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->Cells()->RowList()->AutoRowHeight(Row - 1, Value);
}

// Formats, palette and fonts.

int32_t TXLSFile::GetColumnFormat(int32_t aColumn)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // -1 cannot be mistaken for an XF index, so a caller can tell that there was no worksheet.
    // GetCellFormat does the same, but GetRowFormat answers 0, which is also a valid index.
    return ws ? ws->GetColFormat(aColumn - 1) : -1;
}

int32_t TXLSFile::GetRowFormat(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->GetRowFormat(aRow - 1) : 0;
}

void TXLSFile::SetColumnFormat(int32_t aColumn, int32_t Value)
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->SetColFormat(aColumn - 1, Value);
}

void TXLSFile::SetRowFormat(int32_t aRow, int32_t Value)
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->SetRowFormat(aRow - 1, Value);
}

int32_t TXLSFile::GetCellFormat(int32_t aRow, int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->Cells()->CellList()->GetXF(aRow - 1, aCol - 1) : -1;
}

void TXLSFile::SetCellFormat(int32_t aRow, int32_t aCol, int32_t Value)
{
    // The index is stored as given, without the fallback of XFModelIndex; a fitting value is one
    // that AddFormat returned.
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->Cells()->CellList()->SetFormat(aRow - 1, aCol - 1, Value);
}

uint32_t TXLSFile::GetColorPalette(TColorPaletteRange Index)
{
    return Book()->Globals()->GetColorPalette(Index - 1);
}

void TXLSFile::SetColorPalette(TColorPaletteRange Index, uint32_t Value)
{
    Book()->Globals()->SetColorPalette(Index - 1, Value);
}

TWbFont TXLSFile::GetFontList(int32_t index)
{
    return Book()->Globals()->Fonts().Items(FontModelIndex(index))->WbFont();
}

void TXLSFile::SetFontList(int32_t index, const TWbFont &Value)
{
    // Interface index 4 reads as font 0, so writing through it would replace font 0 under an index
    // that has no record of its own.
    if (index == 4)
        return;
    // The list takes the record only when the index is in it (a workbook without fonts has none).
    std::unique_ptr<TFontRecord> Font(TFontRecord::CreateFromWbFont(Value));
    Book()->Globals()->Fonts().SetItems(FontModelIndex(index), Font.get());
    // Ownership is given up only after SetItems has returned. If it throws, Font still frees the
    // record; if Font kept the pointer after success, the record would be deleted twice.
    Font.release();
}

TWbFormat TXLSFile::GetFormatList(int32_t index)
{
    TWorkbookGlobals *g = Book()->Globals();
    // An XF record refers to its font and number format by index, so both lists are needed to turn
    // it into a TWbFormat that stands on its own.
    return g->XF().Items(XFModelIndex(index))->WbFormat(&g->Fonts(), &g->Formats());
}

void TXLSFile::SetFormatList(int32_t index, const TWbFormat &Value)
{
    TWorkbookGlobals *g = Book()->Globals();
    const int32_t i = XFModelIndex(index);
    // The font and number format lists are passed so that the new record can refer to them by
    // index. The handover to the XF list below follows the same order as in SetFontList: set
    // first, then release.
    std::unique_ptr<TXFRecord> XF(TXFRecord::CreateFromFormat(Value, &g->Fonts(), &g->Formats()));
    g->XF().SetItems(i, XF.get());
    XF.release();
}

BooleanArray TXLSFile::GetUsedPaletteColors()
{
    TWorkbookGlobals *g = Book()->Globals();
    // The size passed is 56 + 1 = 57, one more than the palette has entries.
    return g->XF().GetUsedColors(PaletteEntries + 1, &g->Fonts());
}

// One more than the stored fonts, because interface index 4 has no record. With five stored fonts
// the count is 6, and the last index 5 maps to stored font 4.
int32_t TXLSFile::FontListCount() { return Book()->Globals()->Fonts().Count() + 1; }
int32_t TXLSFile::FormatListCount() { return Book()->Globals()->XF().Count(); }

int32_t TXLSFile::AddFormat(const TWbFormat &Fmt)
{
    // Returns the index of an equal XF when there is one and adds a record only otherwise, so
    // repeated calls with the same format do not grow the list. On a hit the candidate record is
    // freed on return by its unique_ptr.
    TWorkbookGlobals *g = Book()->Globals();
    std::unique_ptr<TXFRecord> XF(TXFRecord::CreateFromFormat(Fmt, &g->Fonts(), &g->Formats()));
    int32_t Index = -1;
    if (g->XF().FindFormat(XF.get(), Index))
        return Index;
    // The list becomes the owner of the record here, and its new index is the result.
    return g->XF().Add(XF.release());
}

int32_t TXLSFile::AddFont(const TWbFont &Fmt) { return Book()->Globals()->Fonts().AddFont(Fmt); }

// Page, view and print settings.

QString TXLSFile::PageFooter() { return ActiveSheetObject()->PageFooter(); }
// Header and footer are asked of the sheet object whatever its kind, so no default is needed here
// as with the worksheet-only settings below.
QString TXLSFile::PageHeader() { return ActiveSheetObject()->PageHeader(); }
void TXLSFile::SetPageFooter(const QString &Value) { ActiveSheetObject()->SetPageFooter(Value); }
void TXLSFile::SetPageHeader(const QString &Value) { ActiveSheetObject()->SetPageHeader(Value); }

bool TXLSFile::ShowGridLines() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::ShowGridLines, true); }
void TXLSFile::SetShowGridLines(bool Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetShowGridLines, Value); }
bool TXLSFile::ShowGridHeaders() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::ShowGridHeaders, true); }
void TXLSFile::SetShowGridHeaders(bool Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetShowGridHeaders, Value); }
bool TXLSFile::PrintGridLines() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintGridLines, true); }
void TXLSFile::SetPrintGridLines(bool Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintGridLines, Value); }

int32_t TXLSFile::SheetZoom() { return ActiveSheetObject()->SheetZoom(); }
void TXLSFile::SetSheetZoom(int32_t Value) { ActiveSheetObject()->SetSheetZoom(Value); }
TXlsMargins TXLSFile::Margins() { return ActiveSheetObject()->Margins(); }
void TXLSFile::SetMargins(const TXlsMargins &Value) { ActiveSheetObject()->SetMargins(Value); }

uint16_t TXLSFile::PrintNumberOfHorizontalPages()
{
    // The int literal becomes a uint16_t inside ReadOr, so a sheet without this setting counts as
    // one page wide.
    return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintNumberOfHorizontalPages, 1);
}
uint16_t TXLSFile::PrintNumberOfVerticalPages()
{
    return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintNumberOfVerticalPages, 1);
}
int32_t TXLSFile::PrintScale() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintScale, 100); }
uint8_t TXLSFile::PrintOptions() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintOptions, 0); }
bool TXLSFile::PrintToFit() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintToFit, false); }
void TXLSFile::SetPrintNumberOfHorizontalPages(uint16_t Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintNumberOfHorizontalPages, Value);
}
void TXLSFile::SetPrintNumberOfVerticalPages(uint16_t Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintNumberOfVerticalPages, Value);
}
void TXLSFile::SetPrintScale(int32_t Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintScale, Value); }
void TXLSFile::SetPrintOptions(uint8_t Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintOptions, Value); }
void TXLSFile::SetPrintToFit(bool Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintToFit, Value); }
bool TXLSFile::PrintHCentered() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintHCentered, false); }
bool TXLSFile::PrintVCentered() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintVCentered, false); }
void TXLSFile::SetPrintHCentered(bool Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintHCentered, Value); }
void TXLSFile::SetPrintVCentered(bool Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintVCentered, Value); }
int32_t TXLSFile::PrintCopies() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintCopies, 1); }
TPrinterDriverSettings TXLSFile::PrinterDriverSettings()
{
    // The default object is built on each call, also when a worksheet supplies the value.
    return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrinterDriverSettings, TPrinterDriverSettings());
}
int32_t TXLSFile::PrintPaperSize() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintPaperSize, 0); }
int32_t TXLSFile::PrintXResolution() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintXResolution, 600); }
int32_t TXLSFile::PrintYResolution() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::PrintYResolution, 600); }
void TXLSFile::SetPrintCopies(int32_t Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintCopies, Value); }

void TXLSFile::SetPrinterDriverSettings(const TPrinterDriverSettings &Value)
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->SetPrinterDriverSettings(Value);
}

void TXLSFile::SetPrintPaperSize(int32_t Value) { WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintPaperSize, Value); }
void TXLSFile::SetPrintXResolution(int32_t Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintXResolution, Value);
}
void TXLSFile::SetPrintYResolution(int32_t Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetPrintYResolution, Value);
}

bool TXLSFile::IsXltTemplate() { return Book()->IsXltTemplate(); }
void TXLSFile::SetIsXltTemplate(bool Value) { Book()->SetIsXltTemplate(Value); }

// Insertion goes through the workbook with the sheet's position, while deletion goes straight to
// the sheet object. Row 65536 becomes 65535, the largest value a uint16_t holds; the number passed
// must be at least 1, as 0 would wrap around.
void TXLSFile::InsertHPageBreak(int32_t aRow) { Book()->InsertHPageBreak(FActiveSheet - 1, uint16_t(aRow - 1)); }
void TXLSFile::InsertVPageBreak(int32_t aCol) { Book()->InsertVPageBreak(FActiveSheet - 1, uint16_t(aCol - 1)); }
void TXLSFile::DeleteHPageBreak(int32_t aRow) { ActiveSheetObject()->DeleteHPageBreak(uint16_t(aRow - 1)); }
void TXLSFile::DeleteVPageBreak(int32_t aCol) { ActiveSheetObject()->DeleteVPageBreak(uint16_t(aCol - 1)); }

bool TXLSFile::HasHPageBreak(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // Only worksheets are asked here, although a break can be deleted on a sheet of another kind
    // too.
    return ws && ws->HasHPageBreak(aRow - 1);
}

bool TXLSFile::HasVPageBreak(int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws && ws->HasVPageBreak(aCol - 1);
}

// Merged cells and workbook options.

TXlsCellRange TXLSFile::GetCellMergedBounds(int32_t aRow, int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // The model's 0-based bounds come back with each side raised by one, so a merge of model rows
    // 0 to 2 reads as rows 1 to 3. Without a worksheet the result is a default-constructed range.
    return ws ? OneBased(ws->CellMergedBounds(aRow - 1, aCol - 1)) : TXlsCellRange();
}

TXlsCellRange TXLSFile::GetCellMergedList(int32_t index)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // The list index is handed on unchanged and is not 1-based like the cell positions; only the
    // bounds of the range found are shifted.
    return ws ? OneBased(ws->CellMergedList(index)) : TXlsCellRange();
}

int32_t TXLSFile::CellMergedListCount() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::CellMergedListCount, 0); }

void TXLSFile::MergeCells(int32_t FirstRow, int32_t FirstCol, int32_t LastRow, int32_t LastCol)
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->MergeCells(FirstRow - 1, FirstCol - 1, LastRow - 1, LastCol - 1);
}

void TXLSFile::UnMergeCells(int32_t FirstRow, int32_t FirstCol, int32_t LastRow, int32_t LastCol)
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->UnMergeCells(FirstRow - 1, FirstCol - 1, LastRow - 1, LastCol - 1);
}

bool TXLSFile::Options1904Dates() { return Book()->Globals()->Is1904(); }

bool TXLSFile::OptionsR1C1()
{
    // The setting is held by each worksheet, not by the workbook. The first worksheet answers for
    // all, which holds as long as changes go through SetOptionsR1C1. The active sheet plays no
    // part, and a workbook without worksheets answers false.
    for (int i = 0; i < Book()->Sheets()->Count(); ++i)
        if (Book()->IsWorksheet(i))
            return Book()->WorkSheets(i)->IsR1C1();
    return false;
}

bool TXLSFile::OptionsSaveExternalLinkValues() { return Book()->Globals()->SaveExternalLinkValues(); }
void TXLSFile::SetOptions1904Dates(bool Value) { Book()->Globals()->SetIs1904(Value); }

void TXLSFile::SetOptionsR1C1(bool Value)
{
    // Every worksheet is written, not just the first, so that reference style stays the same
    // whichever sheet is asked later.
    for (int i = 0; i < Book()->Sheets()->Count(); ++i)
        if (Book()->IsWorksheet(i))
            Book()->WorkSheets(i)->SetIsR1C1(Value);
}

void TXLSFile::SetOptionsSaveExternalLinkValues(bool Value) { Book()->Globals()->SetSaveExternalLinkValues(Value); }
bool TXLSFile::OptionsPrecisionAsDisplayed() { return Book()->Globals()->PrecisionAsDisplayed(); }
void TXLSFile::SetOptionsPrecisionAsDisplayed(bool Value) { Book()->Globals()->SetPrecisionAsDisplayed(Value); }

// Outline.

bool TXLSFile::OutlineSummaryColsRightOfDetail()
{
    return ReadOr(ActiveWorkSheet(), &TWorkSheet::OutlineSummaryColsRightOfDetail, true);
}
bool TXLSFile::OutlineSummaryRowsBelowDetail()
{
    return ReadOr(ActiveWorkSheet(), &TWorkSheet::OutlineSummaryRowsBelowDetail, true);
}
bool TXLSFile::OutlineAutomaticStyles()
{
    return ReadOr(ActiveWorkSheet(), &TWorkSheet::OutlineAutomaticStyles, false);
}
void TXLSFile::SetOutlineSummaryColsRightOfDetail(bool Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetOutlineSummaryColsRightOfDetail, Value);
}
void TXLSFile::SetOutlineSummaryRowsBelowDetail(bool Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetOutlineSummaryRowsBelowDetail, Value);
}
void TXLSFile::SetOutlineAutomaticStyles(bool Value)
{
    WriteIf(ActiveWorkSheet(), &TWorkSheet::SetOutlineAutomaticStyles, Value);
}

int32_t TXLSFile::GetRowOutlineLevel(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->GetRowOutlineLevel(aRow - 1) : 0;
}

void TXLSFile::SetRowOutlineLevel(int32_t FirstRow, int32_t LastRow, int32_t Level)
{
    // Both ends are included: rows 3 to 5 set model rows 2, 3 and 4. When LastRow is less than
    // FirstRow nothing is set.
    if (TWorkSheet *ws = ActiveWorkSheet())
        for (int32_t r = FirstRow; r <= LastRow; ++r)
            ws->SetRowOulineLevel(r - 1, Level);
}

int32_t TXLSFile::GetColOutlineLevel(int32_t aCol)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws ? ws->GetColOutlineLevel(aCol - 1) : 0;
}

void TXLSFile::SetColOutlineLevel(int32_t FirstCol, int32_t LastCol, int32_t Level)
{
    // Works like SetRowOutlineLevel, with both end columns included.
    if (TWorkSheet *ws = ActiveWorkSheet())
        for (int32_t c = FirstCol; c <= LastCol; ++c)
            ws->SetColOulineLevel(c - 1, Level);
}

// Panes.

void TXLSFile::FreezePanes(int32_t Row, int32_t Col)
{
    // (1, 1) is the top left cell and unfreezes; a split before it has no place in the PANE record.
    if (Row < 1 || Row > MaxRows)
        XlsIndexError(Row, QStringLiteral("Row"), 1, MaxRows);
    // Both checks come before the sheet is looked up, so a bad position is reported even when the
    // active sheet is no worksheet and nothing would be frozen.
    if (Col < 1 || Col > MaxColumns)
        XlsIndexError(Col, QStringLiteral("Col"), 1, MaxColumns);
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->FreezePanes(Row - 1, Col - 1);
}

void TXLSFile::GetFrozenPanes(int32_t &Row, int32_t &Col)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // Row and Col keep what the caller put in them, so the caller should set them beforehand if
    // the sheet may not be a worksheet.
    if (!ws)
        return;
    ws->GetFrozenPanes(Row, Col);
    // The model's (0, 0) becomes (1, 1), the same position that FreezePanes takes as unfrozen, so
    // a value read here can be passed back unchanged.
    ++Row;
    ++Col;
}

void TXLSFile::SplitWindow(int32_t xOffset, int32_t yOffset)
{
    // The offsets are not cell positions and therefore go to the model without the shift by one.
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->SplitWindow(xOffset, yOffset);
}

void TXLSFile::GetSplitWindow(int32_t &xOffset, int32_t &yOffset)
{
    // Without a worksheet both output values stay as the caller left them.
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->GetSplitWindow(xOffset, yOffset);
}

// Autofit.

void TXLSFile::AutofitRow(int32_t row1, int32_t row2, bool AutofitNotAutofittingRows, bool keepHeightAutomatic,
                          double adjustment)
{
    // Recalculated heights move whatever lies below, so this runs inside ChangeLayout. Rows 1 to
    // 10 reach the model as 0 to 9.
    ChangeLayout([&](TWorkSheet *ws) {
        ws->RecalcRowHeights(this, row1 - 1, row2 - 1, AutofitNotAutofittingRows, keepHeightAutomatic, adjustment);
    });
}

void TXLSFile::AutofitCol(int32_t Col1, int32_t Col2, bool IgnoreStrings, double Adjustment)
{
    ChangeLayout([&](TWorkSheet *ws) { ws->RecalcColWidths(this, Col1 - 1, Col2 - 1, IgnoreStrings, Adjustment); });
}

void TXLSFile::AutofitRowsOnWorkbook(bool AutofitNotAutofittingRows, bool KeepSizesAutomatic, double Adjustment)
{
    // ChangeLayout serves only the active sheet, so its two steps are repeated here for each
    // worksheet by position. FActiveSheet is neither used nor changed.
    for (int i = 0; i < Book()->Sheets()->Count(); ++i) {
        if (!Book()->IsWorksheet(i))
            continue;
        // The range covers the whole sheet, model rows 0 to 65535.
        Book()->WorkSheets(i)->RecalcRowHeights(this, 0, MaxRows - 1, AutofitNotAutofittingRows,
                                                   KeepSizesAutomatic, Adjustment);
        // Has to follow the recalculation for the same sheet, as in ChangeLayout.
        Book()->RestoreObjectCoords(i);
    }
}

// Stored rows and cells.

TCellRecordList *TXLSFile::StoredRow(int32_t Row) const
{
    // Null means no worksheet, a row beyond the stored ones, or a row inside the list that has no
    // cells. ColByIndex, ColIndexCount and ColIndex all start here, so they see the same column
    // order.
    TWorkSheet *ws = ActiveWorkSheet();
    if (!ws || Row < 1 || Row > ws->Cells()->CellList()->Count())
        return nullptr;
    // The index is column order from the first look on: a read searches the row and would put a
    // row stored out of order in order under a caller walking its indices.
    TCellRecordList *Cells = ws->Cells()->CellList()->Items(Row - 1);
    if (Cells && !Cells->Sorted)
        Cells->Sort();
    return Cells;
}

int32_t TXLSFile::MaxRow()
{
    TWorkSheet *ws = ActiveWorkSheet();
    // This counts the row list and not the cells, so a row that has an entry but no cell still
    // counts.
    return ws ? ws->Cells()->RowList()->Count() : 0;
}

int32_t TXLSFile::MaxCol()
{
    TWorkSheet *ws = ActiveWorkSheet();
    if (!ws)
        return 0;
    // The last column with a cell, not the span a ROW record claims: some writers claim every
    // column of the sheet in each row.
    const TCellList *Rows = ws->Cells()->CellList();
    int32_t Result = 0;
    // NextAssigned jumps over row slots without a list, so a sheet with few rows far apart is
    // walked quickly. The loop ends when it returns a position at or past the count.
    for (int32_t r = Rows->NextAssigned(0); r < Rows->Count(); r = Rows->NextAssigned(r + 1)) {
        const TCellRecordList *Cells = Rows->RowOrNull(r);
        const int32_t n = Cells ? Cells->Count() : 0;
        // In a sorted row the last cell has the highest column: with model columns 0, 3 and 7 the
        // result is 8. An unsorted row is scanned in full instead of being sorted, so this read
        // leaves its order as it was.
        if (n > 0 && Cells->Sorted)
            Result = std::max<int32_t>(Result, Cells->Items(n - 1)->Column() + 1);
        else
            for (int32_t i = 0; i < n; ++i)
                Result = std::max<int32_t>(Result, Cells->Items(i)->Column() + 1);
    }
    return Result;
}

bool TXLSFile::IsEmptyRow(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // The test looks for an entry in the row list, not for cells.
    return !ws || !ws->Cells()->RowList()->HasRow(aRow - 1);
}

int32_t TXLSFile::NextHeldRow(int32_t aRow)
{
    TWorkSheet *ws = ActiveWorkSheet();
    // Without a worksheet the caller gets its own row back, not a row past the end.
    if (!ws)
        return aRow;
    // Rows below 1 are treated as row 1, so the search never starts at a negative position.
    const int32_t from = std::max(aRow, 1) - 1;
    // One less than the largest int32_t, so that the + 1 at the end cannot overflow.
    int32_t next = std::numeric_limits<int32_t>::max() - 1;
    for (const TList *rows : {static_cast<const TList *>(ws->Cells()->RowList()),
                              static_cast<const TList *>(ws->Cells()->CellList()), static_cast<const TList *>(ws->Notes())}) {
        // A row counts as held when it has a row entry, a cell list or notes. Each search is
        // limited by the best row found so far. From row 5 the start is 4; if the lists give 9, 6
        // and nothing, next ends as 6 and the result is row 7.
        const int32_t i = rows->NextAssigned(from, next);
        if (i < rows->Count())
            next = std::min(next, i);
    }
    // When no list holds a further row the result is 2147483647, past the end of any sheet, so a
    // caller's loop with a row limit stops.
    return std::max(next + 1, aRow);
}

int32_t TXLSFile::ColByIndex(int32_t Row, int32_t ColIndex)
{
    TCellRecordList *Cells = StoredRow(Row);
    // 0 serves as the mark for no such cell, since real columns start at 1. With cells in columns
    // 2 and 5, index 2 gives 5 and index 3 gives 0.
    if (!Cells || ColIndex < 1 || ColIndex > Cells->Count())
        return 0;
    return Cells->Items(ColIndex - 1)->Column() + 1;
}

int32_t TXLSFile::ColIndexCount(int32_t Row)
{
    TCellRecordList *Cells = StoredRow(Row);
    return Cells ? Cells->Count() : 0;
}

int32_t TXLSFile::ColIndex(int32_t Row, int32_t Col)
{
    TCellRecordList *Cells = StoredRow(Row);
    // 0 is returned only for a row without cells; otherwise the result is a position derived from
    // Find.
    if (!Cells || Cells->Count() == 0)
        return 0;
    int32_t Index = 0;
    // The found flag is not used, so a column without a cell yields the position that Find leaves
    // in Index. A caller that needs an exact hit must compare ColByIndex of the result with Col.
    Cells->Find(Col - 1, Index);
    return Index + 1;
}

// Auto filter.

void TXLSFile::SetAutoFilter(int32_t row, int32_t col1, int32_t col2)
{
    // The sheet's own position goes along with the cells, as it does in the other filter calls
    // that deal with a range.
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->SetAutoFilter(FActiveSheet - 1, row - 1, col1 - 1, col2 - 1);
}

void TXLSFile::RemoveAutoFilter()
{
    if (TWorkSheet *ws = ActiveWorkSheet())
        ws->RemoveAutoFilter();
}

// The worksheet has overloads of this name; the parameter type of ReadOr picks the one without
// arguments.
bool TXLSFile::HasAutoFilter() { return ReadOr(ActiveWorkSheet(), &TWorkSheet::HasAutoFilter, false); }

bool TXLSFile::HasAutoFilter(int32_t row, int32_t col)
{
    TWorkSheet *ws = ActiveWorkSheet();
    return ws && ws->HasAutoFilter(FActiveSheet - 1, row - 1, col - 1);
}

TXlsCellRange TXLSFile::GetAutoFilterRange()
{
    TWorkSheet *ws = ActiveWorkSheet();
    // Without a worksheet each bound is -1, unlike the merged-cell reads, which give a
    // default-constructed range.
    return ws ? OneBased(ws->GetAutoFilterRange(FActiveSheet - 1)) : TXlsCellRange{-1, -1, -1, -1};
}
