/*
 * Gives placement, autofit and other client code one type to call, whatever file object stands
 * behind it. Nearly all the virtual methods end in AbstractError, so a derived class that leaves
 * one out still compiles and fails only when that method is called. Many calls name no sheet and
 * act on the active one, so the sheet has to be chosen before sizes, cells or page settings are
 * read or written. An object starts with the adapter, which hands it out unconnected and leaves it
 * to the caller to free.
 */
#pragma once
// The interface through which the grid and other clients read and write one workbook. Rows,
// columns, sheets and palette indices are 1-based; format (XF) indices are 0-based, -1 for a cell
// that does not exist. Every operation here raises EAbstractError: TXLSFile supplies them.
#include "framework/rtl/Classes.h"
#include "xlsAdapter/records/duzUXlsTypes.h"

#include <QString>
#include <cstdint>

// TStream appears here only through pointers, so a declaration is enough.
class TStream;

// A type of its own, so that a call to an unsupplied operation can be told from other failures,
// such as the plain Exception that PlaceBox throws without a file.
TARVIX_DECLARE_EXCEPTION(EAbstractError, Exception)

// A method that a derived class was meant to supply was called.
[[noreturn]] inline void AbstractError() { throw EAbstractError(QStringLiteral("Abstract Error")); }

// The methods are not pure virtual, so a derived class may supply just a part of them and still be
// created. AbstractError never returns, which is why the methods with a result need no return
// statement after it. A new method added here should keep that pattern.
class TExcelFile : public TObject
{
public:
    TExcelFile() = default;
    // Virtual through the base, so that a caller who owns an object from GetWorkbook can delete it
    // as a TExcelFile and still run the derived destructor.
    ~TExcelFile() override = default;

    // Cells, comments, pictures and named ranges.
    virtual Variant GetCellValue(int32_t aRow, int32_t aCol) { AbstractError(); }
    virtual void SetCellValue(int32_t aRow, int32_t aCol, const Variant &Value) { AbstractError(); }
    // The result carries the cell's XF index (v.XF) beside its value (v.Value); the autofit code
    // needs both to build the text a cell shows.
    virtual TXlsCellValue GetCellValueX(int32_t aRow, int32_t aCol) { AbstractError(); }
    // Value brings its own XF along, unlike SetCellValue, which takes a bare Variant. To change
    // the value alone, read the cell first and keep its XF.
    virtual void SetCellValueX(int32_t aRow, int32_t aCol, const TXlsCellValue &Value) { AbstractError(); }
    virtual QString GetCellFormula(int32_t aRow, int32_t aCol) { AbstractError(); }
    virtual void SetCellFormula(int32_t aRow, int32_t aCol, const QString &Value) { AbstractError(); }
    // Comments are addressed by row and by position within that row, not by column.
    // GetCommentColumn turns such a position into the column.
    virtual int32_t GetCommentsCount(int32_t Row) { AbstractError(); }
    virtual QString GetCommentText(int32_t Row, int32_t aPos) { AbstractError(); }
    virtual int32_t GetCommentColumn(int32_t Row, int32_t aPos) { AbstractError(); }
    // aPos is a position among the row's pictures, as with comments, and not a column number.
    virtual QString GetPictureName(int32_t Row, int32_t aPos) { AbstractError(); }
    virtual int32_t GetPicturesCount(int32_t Row) { AbstractError(); }
    // RangeCount returns this number; the index in the range calls below picks one of the names it
    // counts.
    virtual int32_t GetExcelNameCount() { AbstractError(); }
    virtual QString GetRangeName(int32_t index) { AbstractError(); }
    virtual int32_t GetRangeR1(int32_t index) { AbstractError(); }
    virtual int32_t GetRangeR2(int32_t index) { AbstractError(); }
    virtual int32_t GetRangeC1(int32_t index) { AbstractError(); }
    virtual int32_t GetRangeC2(int32_t index) { AbstractError(); }
    // The four bounds are written one at a time, so a range passes through mixed states while it
    // moves. Taking rows 2 to 5 down to 10 to 13 by setting R1 first gives 10 to 5 for a moment;
    // setting R2 first gives 2 to 13, which stays in order.
    virtual void SetRangeR1(int32_t index, int32_t value) { AbstractError(); }
    virtual void SetRangeR2(int32_t index, int32_t value) { AbstractError(); }
    virtual void SetRangeC1(int32_t index, int32_t value) { AbstractError(); }
    virtual void SetRangeC2(int32_t index, int32_t value) { AbstractError(); }
    // The setters above cover the bounds but not the sheet, so this class offers no call that
    // moves an existing name to another sheet.
    virtual int32_t GetRangeSheet(int32_t index) { AbstractError(); }

    // Active sheet and sizes.
    virtual int32_t ActiveSheet() { AbstractError(); }
    // Redirects the later calls that name no sheet. Code that visits another sheet for a moment
    // should keep the old ActiveSheet() and put it back.
    virtual void SetActiveSheet(int32_t Value) { AbstractError(); }
    virtual QString ActiveSheetName() { AbstractError(); }
    virtual void SetActiveSheetName(const QString &Value) { AbstractError(); }
    virtual QString ActiveSheetCodeName() { AbstractError(); }
    virtual void SetActiveSheetCodeName(const QString &Value) { AbstractError(); }
    virtual TXlsSheetVisible ActiveSheetVisible() { AbstractError(); }
    virtual void SetActiveSheetVisible(TXlsSheetVisible Value) { AbstractError(); }
    // Widths are in units of which 256/7 make one pixel: 2560 is 2560 * 7 / 256 = 70 pixels.
    virtual int32_t GetColumnWidth(int32_t aCol) { AbstractError(); }
    // PlaceBox and AnchorToPixels measure columns with this call, so a hidden column adds no
    // pixels to a box. An override that returned the stored width instead would misplace pictures
    // that cross hidden columns.
    virtual int32_t GetColumnWidthHiddenIsZero(int32_t aCol) { AbstractError(); }
    // In twips, 15 to a pixel, so 255 is 17 pixels. The placement code asks IsEmptyRow first and
    // calls this only for rows that are not empty.
    virtual int32_t GetRowHeight(int32_t aRow) { AbstractError(); }
    virtual int32_t GetRowHeightHiddenIsZero(int32_t aRow) { AbstractError(); }
    // aCol counts from 1. RecalcColWidths walks columns from 0 and so passes c + 1.
    virtual void SetColumnWidth(int32_t aCol, int32_t Value) { AbstractError(); }
    virtual void SetRowHeight(int32_t aRow, int32_t Value) { AbstractError(); }
    virtual bool GetRowHidden(int32_t aRow) { AbstractError(); }
    virtual bool GetColumnHidden(int32_t aCol) { AbstractError(); }
    virtual void SetRowHidden(int32_t aRow, bool Value) { AbstractError(); }
    virtual void SetColumnHidden(int32_t aCol, bool Value) { AbstractError(); }
    virtual int32_t DefaultColWidth() { AbstractError(); }
    // Stands in for the height of each row that IsEmptyRow reports as empty when boxes are placed,
    // so it has to be in the same twips as GetRowHeight.
    virtual int32_t DefaultRowHeight() { AbstractError(); }
    virtual bool GetAutoRowHeight(int32_t Row) { AbstractError(); }
    virtual void SetAutoRowHeight(int32_t Row, bool Value) { AbstractError(); }

    // Formats, palette and fonts.
    virtual int32_t GetColumnFormat(int32_t aColumn) { AbstractError(); }
    virtual int32_t GetRowFormat(int32_t aRow) { AbstractError(); }
    virtual void SetColumnFormat(int32_t aColumn, int32_t Value) { AbstractError(); }
    virtual void SetRowFormat(int32_t aRow, int32_t Value) { AbstractError(); }
    // Test for -1 before using the result as an index into the format list.
    virtual int32_t GetCellFormat(int32_t aRow, int32_t aCol) { AbstractError(); }
    virtual void SetCellFormat(int32_t aRow, int32_t aCol, int32_t Value) { AbstractError(); }
    virtual uint32_t GetColorPalette(TColorPaletteRange Index) { AbstractError(); }
    virtual void SetColorPalette(TColorPaletteRange Index, uint32_t Value) { AbstractError(); }
    // Returned by value: to change a font, edit the copy and hand it back to SetFontList.
    virtual TWbFont GetFontList(int32_t index) { AbstractError(); }
    virtual void SetFontList(int32_t index, const TWbFont &Value) { AbstractError(); }
    // The index is a cell's XF. CellText looks up v.XF here and formats the value with the entry's
    // Format.
    virtual TWbFormat GetFormatList(int32_t index) { AbstractError(); }
    // Cells refer to a format by its index, so rewriting an entry restyles each cell that carries
    // that index. To restyle one cell, give it another index with SetCellFormat.
    virtual void SetFormatList(int32_t index, const TWbFormat &Value) { AbstractError(); }

    // Page, view and print settings of the active sheet.
    virtual QString PageFooter() { AbstractError(); }
    virtual QString PageHeader() { AbstractError(); }
    virtual void SetPageFooter(const QString &Value) { AbstractError(); }
    virtual void SetPageHeader(const QString &Value) { AbstractError(); }
    virtual bool ShowGridLines() { AbstractError(); }
    virtual void SetShowGridLines(bool Value) { AbstractError(); }
    virtual bool ShowGridHeaders() { AbstractError(); }
    virtual void SetShowGridHeaders(bool Value) { AbstractError(); }
    virtual bool PrintGridLines() { AbstractError(); }
    virtual void SetPrintGridLines(bool Value) { AbstractError(); }
    virtual int32_t SheetZoom() { AbstractError(); }
    virtual void SetSheetZoom(int32_t Value) { AbstractError(); }
    virtual TXlsMargins Margins() { AbstractError(); }
    // Replaces the margins as a whole; to change one, start from the value Margins() returns.
    virtual void SetMargins(const TXlsMargins &Value) { AbstractError(); }
    virtual uint16_t PrintNumberOfHorizontalPages() { AbstractError(); }
    virtual uint16_t PrintNumberOfVerticalPages() { AbstractError(); }
    virtual int32_t PrintScale() { AbstractError(); }
    virtual uint8_t PrintOptions() { AbstractError(); }
    // Excel fits the sheet to the two page counts when this is set and uses the print scale when
    // it is not, so set the flag together with the values it brings into play.
    virtual bool PrintToFit() { AbstractError(); }
    virtual void SetPrintNumberOfHorizontalPages(uint16_t Value) { AbstractError(); }
    virtual void SetPrintNumberOfVerticalPages(uint16_t Value) { AbstractError(); }
    virtual void SetPrintScale(int32_t Value) { AbstractError(); }
    virtual void SetPrintOptions(uint8_t Value) { AbstractError(); }
    virtual void SetPrintToFit(bool Value) { AbstractError(); }
    virtual bool PrintHCentered() { AbstractError(); }
    virtual bool PrintVCentered() { AbstractError(); }
    virtual void SetPrintHCentered(bool Value) { AbstractError(); }
    virtual void SetPrintVCentered(bool Value) { AbstractError(); }
    virtual int32_t PrintCopies() { AbstractError(); }
    virtual TPrinterDriverSettings PrinterDriverSettings() { AbstractError(); }
    virtual int32_t PrintPaperSize() { AbstractError(); }
    virtual int32_t PrintXResolution() { AbstractError(); }
    virtual int32_t PrintYResolution() { AbstractError(); }
    virtual void SetPrintCopies(int32_t Value) { AbstractError(); }
    virtual void SetPrinterDriverSettings(const TPrinterDriverSettings &Value) { AbstractError(); }
    virtual void SetPrintPaperSize(int32_t Value) { AbstractError(); }
    virtual void SetPrintXResolution(int32_t Value) { AbstractError(); }
    virtual void SetPrintYResolution(int32_t Value) { AbstractError(); }
    virtual bool InvalidateFormulas() { AbstractError(); }
    virtual void SetInvalidateFormulas(bool Value) { AbstractError(); }
    virtual bool IsXltTemplate() { AbstractError(); }
    virtual void SetIsXltTemplate(bool Value) { AbstractError(); }

    // Merged cells and workbook options.
    virtual TXlsCellRange GetCellMergedBounds(int32_t aRow, int32_t aCol) { AbstractError(); }
    // Goes through the merged ranges by index, with CellMergedListCount as their number, where
    // GetCellMergedBounds starts from a cell.
    virtual TXlsCellRange GetCellMergedList(int32_t index) { AbstractError(); }
    // Needed to turn a stored number into a date: the same number means a day 1462 days later in
    // the 1904 system. Serial 1 is 1 January 1900 in one and 2 January 1904 in the other.
    virtual bool Options1904Dates() { AbstractError(); }
    virtual bool OptionsR1C1() { AbstractError(); }
    virtual bool OptionsSaveExternalLinkValues() { AbstractError(); }
    virtual void SetOptions1904Dates(bool Value) { AbstractError(); }
    virtual void SetOptionsR1C1(bool Value) { AbstractError(); }
    virtual void SetOptionsSaveExternalLinkValues(bool Value) { AbstractError(); }
    // In Excel this makes calculations use values rounded as they are shown: two cells of 1.4
    // shown without decimals add up to 2, not 2.8.
    virtual bool OptionsPrecisionAsDisplayed() { AbstractError(); }
    virtual void SetOptionsPrecisionAsDisplayed(bool Value) { AbstractError(); }
    virtual bool OutlineSummaryColsRightOfDetail() { AbstractError(); }
    virtual bool OutlineSummaryRowsBelowDetail() { AbstractError(); }
    virtual bool OutlineAutomaticStyles() { AbstractError(); }
    virtual void SetOutlineSummaryColsRightOfDetail(bool Value) { AbstractError(); }
    virtual void SetOutlineSummaryRowsBelowDetail(bool Value) { AbstractError(); }
    virtual void SetOutlineAutomaticStyles(bool Value) { AbstractError(); }

    // Lifecycle, files and sheets.
    virtual void Connect() { AbstractError(); }
    virtual void Disconnect() { AbstractError(); }
    virtual void OpenFile(const QString &FileName) { AbstractError(); }
    // Unlike OpenFile, this one depends on the adapter's BasePathToOpen, so set that folder first.
    virtual void OpenFileAndSearch(const QString &FileName) { AbstractError(); }
    virtual void NewFile(const int32_t SheetCount) { AbstractError(); }
    virtual void LoadFromStream(TStream *Stream) { AbstractError(); }
    virtual void CloseFile() { AbstractError(); }
    // Sheets at or after InsertBefore move up by SheetCount, so sheet numbers kept by the caller
    // go stale: two sheets put before sheet 1 turn the old sheet 1 into sheet 3.
    virtual void InsertAndCopySheets(int32_t CopyFrom, int32_t InsertBefore, int32_t SheetCount) { AbstractError(); }
    virtual void ClearSheet() { AbstractError(); }
    virtual void DeleteSheet(int32_t aSheetCount) { AbstractError(); }
    virtual int32_t SheetCount() { AbstractError(); }
    virtual void SelectSheet(const int32_t SheetNo) { AbstractError(); }
    virtual void DeleteMarkedRows(const QString &Mark) { AbstractError(); }
    virtual void MakePageBreaks(const QString &Mark) { AbstractError(); }
    virtual void InsertHPageBreak(int32_t aRow) { AbstractError(); }
    virtual void InsertVPageBreak(int32_t aCol) { AbstractError(); }
    virtual void DeleteHPageBreak(int32_t aRow) { AbstractError(); }
    virtual void DeleteVPageBreak(int32_t aCol) { AbstractError(); }
    virtual bool HasHPageBreak(int32_t aRow) { AbstractError(); }
    virtual bool HasVPageBreak(int32_t aCol) { AbstractError(); }
    virtual void RefreshPivotTables() { AbstractError(); }
    virtual void RefreshChartRanges(const QString &VarStr) { AbstractError(); }
    // DataStream given: the workbook goes there instead of to a file.
    virtual void Save(bool AutoClose, const QString &FileName, const TOnGetFileNameEvent &OnGetFileName,
                      const TOnGetOutStreamEvent &OnGetOutStream, TStream *DataStream = nullptr)
    {
        // The default for DataStream is taken from the static type of the call. An override should
        // repeat nullptr, or the same call would mean different things through the base and
        // through the derived class.
        AbstractError();
    }
    // The source is given by its first and last row and repeated aCount times: rows 3 to 5 with an
    // aCount of 2 need 3 * 2 = 6 new rows.
    virtual void InsertAndCopyRows(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                   bool OnlyFormulas)
    {
        AbstractError();
    }
    virtual void InsertAndCopyCols(int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aCount,
                                   bool OnlyFormulas)
    {
        AbstractError();
    }
    // Takes a start and a count, where the insert calls take a first and a last row: rows 4 to 6
    // are DeleteRows(4, 3).
    virtual void DeleteRows(int32_t aRow, int32_t aCount) { AbstractError(); }
    virtual void DeleteCols(int32_t aCol, int32_t aCount) { AbstractError(); }
    virtual void BeginSheet() { AbstractError(); }
    virtual void EndSheet(int32_t RowOffset) { AbstractError(); }
    virtual bool CanOptimizeRead() { AbstractError(); }
    // NamedRange is a non-const reference, so an override may write to it and a temporary cannot
    // be passed.
    virtual void AddRange(TXlsNamedRange &NamedRange) { AbstractError(); }

    // Pictures, comments and cell data.
    virtual void AssignPicture(int32_t Row, int32_t aPos, const ByteArray &Pic, TXlsImgTypes PicType)
    {
        AbstractError();
    }
    // A derived class that overrides just one of the two AssignPicture forms hides the other for
    // calls made through its own type; calls through TExcelFile still see both.
    virtual void AssignPicture(int32_t Row, int32_t aPos, const ByteArray &Pic, TXlsImgTypes PicType,
                               const TImageProperties &Props, TWbAnchorType Anchor)
    {
        AbstractError();
    }
    // Moves or resizes a picture without its bytes being passed again.
    virtual void AssignPictureProperties(int32_t Row, int32_t aPos, const TImageProperties &Props,
                                         TWbAnchorType Anchor)
    {
        AbstractError();
    }
    // The caller supplies the stream, while PicType and Anchor are results. AnchorToPixels turns
    // an anchor with 1-based rows and columns into a pixel size.
    virtual void GetPicture(int32_t Row, int32_t aPos, TStream *Pic, TXlsImgTypes &PicType, TClientAnchor &Anchor)
    {
        AbstractError();
    }
    // Takes a single index rather than the row and position of AssignPicture, so the two kinds of
    // number must not be mixed.
    virtual void DeleteImage(int32_t Index) { AbstractError(); }
    virtual void ClearImage(int32_t Index) { AbstractError(); }
    // PlaceBox builds a Properties value from a cell, a pixel offset and a pixel size.
    virtual void AddImage(const ByteArray &Data, TXlsImgTypes DataType, const TImageProperties &Properties,
                          TWbAnchorType Anchor)
    {
        AbstractError();
    }
    virtual void AssignComment(int32_t Row, int32_t aPos, const QString &Comment) { AbstractError(); }
    // Addresses the comment by its cell, whereas AssignComment takes a position among the row's
    // comments.
    virtual void SetCellComment(int32_t Row, int32_t Col, const QString &Value, const TImageProperties &Properties)
    {
        AbstractError();
    }
    virtual QString GetCellComment(int32_t Row, int32_t Col) { AbstractError(); }
    virtual int32_t CellCount(int32_t aRow) { AbstractError(); }
    // Takes a column offset, not the column number that GetCellValue expects; the same holds for
    // the other CellData calls.
    virtual Variant GetCellData(int32_t aRow, int32_t aColOffset) { AbstractError(); }
    virtual TXlsCellValue GetCellDataX(int32_t aRow, int32_t aColOffset) { AbstractError(); }
    // The value and its rich text runs come back separately through the references; CellText shows
    // how the two are joined into one TRichString.
    virtual void GetCellDataX2(int32_t aRow, int32_t aColOffset, TXlsCellValue &v, TRTFRunList &RTFRuns)
    {
        AbstractError();
    }
    virtual void AssignCellData(int32_t aRow, int32_t aColOffset, const Variant &Value) { AbstractError(); }
    virtual void AssignCellDataX(int32_t aRow, int32_t aColOffset, const TXlsCellValue &Value) { AbstractError(); }
    virtual void AssignCellDataX2(int32_t aRow, int32_t aColOffset, const TXlsCellValue &Value,
                                  const TRTFRunList &RTFRuns)
    {
        AbstractError();
    }
    virtual void GetCellValueX2(int32_t aRow, int32_t aCol, TXlsCellValue &v, TRTFRunList &RTFRuns)
    {
        AbstractError();
    }
    // The runs' positions are shifted in place.
    virtual void AssignCellValueX2(int32_t aRow, int32_t aCol, const TXlsCellValue &Value, TRTFRunList &RTFRuns)
    {
        // A caller that needs the original runs afterwards has to pass a copy, since a second call
        // with the same list would start from positions already shifted.
        AbstractError();
    }
    virtual void SetCellString(int32_t aRow, int32_t aCol, const QString &Text, const QString &DateFormat,
                               const QString &TimeFormat)
    {
        AbstractError();
    }
    virtual void SetCellString(int32_t aRow, int32_t aCol, const QString &Text, const TWbFormat &Fm,
                               const QString &DateFormat, const QString &TimeFormat)
    {
        AbstractError();
    }

    // Sheet structure, formats, merging, clipboard, hyperlinks, outline, panes, autofit, autofilter.
    virtual int32_t MaxRow() { AbstractError(); }
    // The placement code and the column autofit both stop at 256 columns.
    virtual int32_t MaxCol() { AbstractError(); }
    // True makes the placement code use DefaultRowHeight for the row in place of GetRowHeight.
    virtual bool IsEmptyRow(int32_t aRow) { AbstractError(); }
    // The first row at or after aRow that the sheet holds anything of (a row record, cells,
    // comments); the rows before it read as rows of the sheet's defaults. A file that cannot tell
    // answers aRow: every row is asked for.
    virtual int32_t NextHeldRow(int32_t aRow) { return aRow; }
    // The caller gives the formula's result along with its text, where SetCellFormula takes the
    // text alone.
    virtual void SetCellFormulaX(int32_t aRow, int32_t aCol, const QString &Formula, const Variant &Value)
    {
        AbstractError();
    }
    // Walks the cells a row really has: ColIndexCount gives their number, this call turns an index
    // into a column, and ColIndex goes from a column back to an index.
    virtual int32_t ColByIndex(int32_t Row, int32_t ColIndex) { AbstractError(); }
    virtual int32_t ColIndexCount(int32_t Row) { AbstractError(); }
    virtual int32_t ColIndex(int32_t Row, int32_t Col) { AbstractError(); }
    virtual void SetBounds(int32_t aRangePos) { AbstractError(); }
    virtual int32_t GetFirstColumn() { AbstractError(); }
    // First step of a block write: prepare the bounds, hand over the cells with AssignBlockData,
    // then finish with PasteBlockData.
    virtual void PrepareBlockData(int32_t R1, int32_t C1, int32_t R2, int32_t C2) { AbstractError(); }
    virtual void AssignBlockData(int32_t Row, int32_t Col, const Variant &v) { AbstractError(); }
    virtual void PasteBlockData() { AbstractError(); }
    virtual bool IsWorksheet(int32_t index) { AbstractError(); }
    virtual BooleanArray GetUsedPaletteColors() { AbstractError(); }
    virtual int32_t FontListCount() { AbstractError(); }
    virtual int32_t FormatListCount() { AbstractError(); }
    virtual int32_t AddFormat(const TWbFormat &Fmt) { AbstractError(); }
    virtual int32_t AddFont(const TWbFont &Fmt) { AbstractError(); }
    // The corners go row, column, row, column: B2:D5 is MergeCells(2, 2, 5, 4).
    virtual void MergeCells(int32_t FirstRow, int32_t FirstCol, int32_t LastRow, int32_t LastCol) { AbstractError(); }
    virtual void UnMergeCells(int32_t FirstRow, int32_t FirstCol, int32_t LastRow, int32_t LastCol)
    {
        AbstractError();
    }
    virtual int32_t CellMergedListCount() { AbstractError(); }
    virtual void CopyToClipboard() { AbstractError(); }
    virtual void CopyToClipboard(const TXlsCellRange &Range) { AbstractError(); }
    virtual void PasteFromClipboard(int32_t Row, int32_t Col) { AbstractError(); }
    virtual void ParseComments() { AbstractError(); }
    virtual int32_t HyperLinkCount() { AbstractError(); }
    virtual THyperLink GetHyperLink(int32_t HyperLinkIndex) { AbstractError(); }
    virtual void SetHyperLink(int32_t HyperLinkIndex, const THyperLink &Value) { AbstractError(); }
    virtual TXlsCellRange GetHyperLinkCellRange(int32_t HyperLinkIndex) { AbstractError(); }
    // Changes which cells the link covers and leaves its target to SetHyperLink.
    virtual void SetHyperLinkCellRange(int32_t HyperLinkIndex, const TXlsCellRange &CellRange) { AbstractError(); }
    virtual void AddHyperLink(const TXlsCellRange &CellRange, const THyperLink &Value) { AbstractError(); }
    virtual void DeleteHyperLink(int32_t HyperLinkIndex) { AbstractError(); }
    virtual int32_t GetRowOutlineLevel(int32_t aRow) { AbstractError(); }
    // Sets a run of rows, though the getter reads one; for a single row pass it as both FirstRow
    // and LastRow. Excel knows levels 0 to 7.
    virtual void SetRowOutlineLevel(int32_t FirstRow, int32_t LastRow, int32_t Level) { AbstractError(); }
    virtual int32_t GetColOutlineLevel(int32_t aCol) { AbstractError(); }
    virtual void SetColOutlineLevel(int32_t FirstCol, int32_t LastCol, int32_t Level) { AbstractError(); }
    virtual void FreezePanes(int32_t Row, int32_t Col) { AbstractError(); }
    virtual void GetFrozenPanes(int32_t &Row, int32_t &Col) { AbstractError(); }
    // The horizontal offset comes first, the reverse of the Row, Col order in FreezePanes.
    virtual void SplitWindow(int32_t xOffset, int32_t yOffset) { AbstractError(); }
    virtual void GetSplitWindow(int32_t &xOffset, int32_t &yOffset) { AbstractError(); }
    // Rows count from 1 here but from 0 in TCellList::RecalcRowHeights, so an override that passes
    // them on has to subtract 1.
    virtual void AutofitRow(int32_t row1, int32_t row2, bool AutofitNotAutofittingRows, bool keepHeightAutomatic,
                            double adjustment)
    {
        AbstractError();
    }
    // IgnoreStrings is for columns whose long texts, such as titles, should not widen them.
    virtual void AutofitCol(int32_t Col1, int32_t Col2, bool IgnoreStrings, double Adjustment) { AbstractError(); }
    virtual void AutofitRowsOnWorkbook(bool AutofitNotAutofittingRows, bool KeepSizesAutomatic, double Adjustment)
    {
        AbstractError();
    }
    virtual void SetAutoFilter(int32_t row, int32_t col1, int32_t col2) { AbstractError(); }
    virtual void RemoveAutoFilter() { AbstractError(); }
    virtual bool HasAutoFilter() { AbstractError(); }
    // Asks about one cell, where the form without arguments asks about the sheet as a whole.
    virtual bool HasAutoFilter(int32_t row, int32_t col) { AbstractError(); }
    virtual TXlsCellRange GetAutoFilterRange() { AbstractError(); }

    // The property over GetExcelNameCount.
    int32_t RangeCount() { return GetExcelNameCount(); }
};

// Hands out file objects; BasePathToOpen is the folder OpenFileAndSearch looks in.
class TExcelAdapter : public TComponent
{
public:
    explicit TExcelAdapter(TComponent *AOwner = nullptr) : TComponent(AOwner) {}

    // A new, unconnected file object that the caller owns.
    virtual TExcelFile *GetWorkbook() { AbstractError(); }

    // A reference into the adapter: copy it if it has to outlive the adapter or a later
    // SetBasePathToOpen.
    const QString &BasePathToOpen() const { return FBasePathToOpen; }
    // Just stores the text; whether the folder exists is not checked here.
    void SetBasePathToOpen(const QString &Value) { FBasePathToOpen = Value; }

protected:
    // Protected, so that a derived adapter can read it directly when it builds a workbook.
    QString FBasePathToOpen;
};
