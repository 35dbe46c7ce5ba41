#pragma once
// The component that moves cells between a grid and an .xls workbook: its options, its events and
// the file handling that import and export share. Each call opens its own file object and
// releases it before it returns; no workbook stays open between calls.
#include "framework/rtl/Classes.h"
#include "framework/rtl/Exceptions.h"
#include "xlsAdapter/records/duzUXlsTypes.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TExcelAdapter;
class TExcelFile;
class TProGridWorkbook;
class TProStringGrid;

enum TOverwriteMode { omNever, omAlways, omWarn };

// An export refused because the grid does not fit a sheet (256 columns, 65,536 rows); the
// message names the grid's count and the limit, in words for the user.
TARVIX_DECLARE_EXCEPTION(EXlsSheetLimit, Exception)

// What the export does to a sheet of an existing file that it writes into.
enum TInsertInSheet {
    InsertInSheet_Clear,
    InsertInSheet_OverwriteCells,
    InsertInSheet_InsertRows,
    InsertInSheet_InsertCols,
    InsertInSheet_InsertRowsExceptFirstAndSecond,
    InsertInSheet_InsertColsExceptFirstAndSecond
};

// Sender is the component; the sheet and row being worked on, 1-based sheet, 0-based row.
using TPSGIOProgressEvent = std::function<void(TObject *Sender, int SheetNum, int SheetTot, int RowNum, int RowTot)>;
using TWbFormatCellGenericEvent = std::function<void(TProStringGrid *Sender, int GridCol, int GridRow, int XlsCol,
                                                     int XlsRow, const QString &Value, TWbFormat &Format)>;
using TWbFormatCellEvent = std::function<void(TProStringGrid *Sender, int GridCol, int GridRow, int XlsCol, int XlsRow,
                                              const QString &Value, QString &DateFormat, QString &TimeFormat)>;
using TExportColumnFormatEvent = std::function<void(TObject *Sender, int GridCol, int GridRow, int XlsCol, int XlsRow,
                                                    const QString &Value, bool &ExportCellAsString)>;
using TGetCommentBoxSizeEvent =
    std::function<void(TObject *Sender, const QString &Comment, int &Height, int &Width)>;
using TWbGetCellFormulaEvent = std::function<void(TProStringGrid *Sender, int GridCol, int GridRow,
                                                  const QString &Value, QString &Formula)>;

#define TARVIX_IO_OPTION(Type, Name, Default)                                                      \
public:                                                                                            \
    Type Name() const { return F##Name; }                                                          \
    void Set##Name(Type v) { F##Name = v; }                                                        \
                                                                                                   \
private:                                                                                           \
    Type F##Name = Default;

class TPSGIOOptions : public TPersistent
{
public:
    // Another option object gives its import flags (not ImportFormulas, ImportLockedCellsAsReadonly
    // nor any export option); any other source is ignored.
    void Assign(TPersistent *Source) override;

    TARVIX_IO_OPTION(bool, ImportCellProperties, false)
    TARVIX_IO_OPTION(bool, ImportCellSizes, true)
    TARVIX_IO_OPTION(bool, ImportCellFormats, true)
    // With ImportCellFormats: when False, a number that the format shows as no date or time goes
    // in whole, as general text (15 significant digits), not rounded to what the format shows.
    TARVIX_IO_OPTION(bool, ImportNumberFormats, true)
    TARVIX_IO_OPTION(bool, ImportClearCells, true)
    TARVIX_IO_OPTION(bool, ImportFormulas, true)
    TARVIX_IO_OPTION(bool, ImportImages, true)
    TARVIX_IO_OPTION(bool, ImportPrintOptions, true)
    TARVIX_IO_OPTION(bool, ImportActiveSheet, false)
    TARVIX_IO_OPTION(bool, ImportLockedCellsAsReadonly, false)
    TARVIX_IO_OPTION(bool, ExportCellSizes, true)
    TARVIX_IO_OPTION(bool, ExportCellFormats, true)
    TARVIX_IO_OPTION(bool, ExportFormulas, true)
    TARVIX_IO_OPTION(bool, ExportCellProperties, true)
    TARVIX_IO_OPTION(bool, ExportWordWrapped, false)
    TARVIX_IO_OPTION(bool, ExportHTMLTags, true)
    TARVIX_IO_OPTION(bool, ExportImages, true)
    TARVIX_IO_OPTION(bool, ExportRawRTF, false)
    TARVIX_IO_OPTION(bool, ExportHiddenColumns, false)
    TARVIX_IO_OPTION(bool, ExportHiddenRows, false)
    TARVIX_IO_OPTION(bool, ExportShowInExcel, false)
    TARVIX_IO_OPTION(bool, ExportHardBorders, false)
    TARVIX_IO_OPTION(bool, UseExcelStandardColorPalette, true)
    TARVIX_IO_OPTION(bool, ExportShowGridLines, true)
    TARVIX_IO_OPTION(bool, ExportReadonlyCellsAsLocked, false)
    TARVIX_IO_OPTION(bool, ExportPrintOptions, true)
    TARVIX_IO_OPTION(bool, ExportSummaryRowsBelowDetail, false)
    TARVIX_IO_OPTION(bool, ExportCellMargins, false)
    TARVIX_IO_OPTION(TOverwriteMode, ExportOverwrite, omNever)
    TARVIX_IO_OPTION(QString, ExportOverwriteMessage, QStringLiteral("File %s already exists\rOk to overwrite ?"))
};

#undef TARVIX_IO_OPTION

class TProGridExcelIO : public TComponent
{
public:
    explicit TProGridExcelIO(TComponent *AOwner = nullptr);
    ~TProGridExcelIO() override;

    // Sheet 1 of the file, or with ImportActiveSheet the sheet the file opens on, unless that one
    // holds no value (an empty or a chart sheet); with a workbook control attached every sheet,
    // each into a grid sheet of its name, and then (without ImportActiveSheet) the control's first
    // sheet shows.
    void XLSImport(const QString &FileName);
    // The sheet of that 1-based number; a negative number means what XLSImport(FileName) takes.
    void XLSImport(const QString &FileName, int SheetNumber);
    // The sheet of that name, compared without regard to case; an empty name is refused.
    void XLSImport(const QString &FileName, const QString &SheetName);
    // The sheet names of the file, nothing imported.
    void LoadSheetNames(const QString &FileName);
    // 0-based; an index outside the names raises EListError.
    QString GetSheetNames(int Index) const;
    int SheetNamesCount() const { return int(FSheetNames.size()); }

    // Writes the grid into FileName: with a workbook control attached, an empty SheetName and
    // SheetPos -1, a new workbook of one sheet per grid sheet, each named like it; otherwise a new workbook, or with omNever an existing one, into the
    // sheet named SheetName (cleared or overwritten) or else into a new sheet at SheetPos (1-based;
    // outside the sheets, after the last). SelectSheet is the tab the file opens on. The file on
    // disk is replaced only by a complete new one; any failure leaves it as it was. False when the
    // overwrite question was answered No and nothing was written. A grid that does not fit a sheet
    // raises EXlsSheetLimit before anything is asked or written.
    bool XLSExport(const QString &FileName, const QString &SheetName, int SheetPos, int SelectSheet,
                   TInsertInSheet InsertInSheet);

    // The grid and the workbook control exclude each other: setting one clears the other.
    TProStringGrid *ProStringGrid() const { return FProStringGrid; }
    void SetProStringGrid(TProStringGrid *Value);
    TProGridWorkbook *ProGridWorkbook() const { return FProGridWorkbook; }
    void SetProGridWorkbook(TProGridWorkbook *Value);
    bool AutoResizeGrid() const { return FAutoResizeGrid; }
    void SetAutoResizeGrid(bool Value) { FAutoResizeGrid = Value; }
    bool UseUnicode() const { return FUseUnicode; }
    void SetUseUnicode(bool Value) { FUseUnicode = Value; }
    // A negative start is stored as 1.
    int GridStartCol() const { return FGridStartCol; }
    void SetGridStartCol(int Value) { FGridStartCol = Value < 0 ? 1 : Value; }
    int GridStartRow() const { return FGridStartRow; }
    void SetGridStartRow(int Value) { FGridStartRow = Value < 0 ? 1 : Value; }
    // 1-based; 0 or less is stored as 1.
    int XlsStartCol() const { return FXlsStartCol; }
    void SetXlsStartCol(int Value) { FXlsStartCol = Value <= 0 ? 1 : Value; }
    int XlsStartRow() const { return FXlsStartRow; }
    void SetXlsStartRow(int Value) { FXlsStartRow = Value <= 0 ? 1 : Value; }
    bool ZoomSaved() const { return FZoomSaved; }
    void SetZoomSaved(bool Value) { FZoomSaved = Value; }
    // 10 .. 400 percent.
    int Zoom() const { return FZoom; }
    void SetZoom(int Value);
    const QString &DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString &Value) { FDateFormat = Value; }
    const QString &TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString &Value) { FTimeFormat = Value; }
    // The owned option object; writing copies the given object's import flags into it.
    TPSGIOOptions *Options() const { return FOptions.get(); }
    void SetOptions(TPSGIOOptions *Value);
    QString Version() const;
    void SetVersion(const QString &) {}

    TPSGIOProgressEvent OnProgress;
    TWbFormatCellGenericEvent OnCellFormat;
    TWbFormatCellEvent OnDateTimeFormat;
    TExportColumnFormatEvent OnExportColumnFormat;
    TGetCommentBoxSizeEvent OnGetCommentBoxSize;
    TWbGetCellFormulaEvent OnGetCellFormula;

    // The date and time cells an import showed, by grid cell, with the text each went in with (as
    // the sheet showed it), the number format the workbook gave it and its value (days since
    // 30 December 1899): a shown text may leave out parts of the moment or not read back as a
    // date at all, so the export writes the value in its own format again while the text stands.
    struct TKeptDate
    {
        QString Text;
        QString Format;
        double Value = 0;
    };
    using TKeptDates = std::unordered_map<uint64_t, TKeptDate>;
    static uint64_t CellKey(int Col, int Row) { return uint64_t(uint32_t(Row)) << 32 | uint32_t(Col); }
    // Whether cell (Col, Row) of the current grid is a date or time an import showed whose text
    // is still Text, which the export writes as that moment again.
    bool KeptDateStands(int Col, int Row, const QString &Text);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

    // The grid to fill or read (the workbook control's when one is attached); raises "There is no
    // ProStringGrid assigned to this component".
    TProStringGrid *CurrentGrid() const;

    // One file object for one call: the adapter's when one is set, else a TXLSFile; connected on
    // creation, closed, disconnected and freed on every way out. A session that only reads opens
    // the file's "Workbook" stream alone.
    class TFileSession
    {
    public:
        TFileSession(TProGridExcelIO *Owner, bool OnlyReads);
        ~TFileSession();
        TFileSession(const TFileSession &) = delete;
        TFileSession &operator=(const TFileSession &) = delete;
        TExcelFile *File() const { return FFile.get(); }

    private:
        std::unique_ptr<TExcelFile> FFile;
    };

    // Reads FileName into File: ".CSV" and ".TXT" go to ImportTextFile, anything else to OpenXls.
    void ReadWorkbook(TExcelFile *File, const QString &FileName);
    // File->OpenFile(FileName), with the same results and messages; a file of our own file object
    // is read in one go first (see ProGridExcelIO.cpp).
    void OpenXls(TExcelFile *File, const QString &FileName);
    // The text files' reader; reads nothing, which leaves the file object without sheets.
    virtual void ImportTextFile(TExcelFile *File, const QString &FileName, QChar Separator);

    // Whether the file's active sheet has a cell that holds a value (a chart sheet has none).
    static bool SheetHoldsValue(TExcelFile *File);
    // One sheet, the file's active one, into Grid inside one update lock.
    void ImportSheet(TExcelFile *File, TProStringGrid *Grid);
    // The sheet's pictures, Z the zoom factor; Grow lets the grid grow to hold each. One that does
    // not place or load is left out.
    void ImportPictures(TExcelFile *File, TProStringGrid *Grid, double Z, bool Grow);
    // The grid keeps an object for every cell of a merged area, while a file names an area of a
    // whole sheet (16 million cells) in eight bytes: the areas and picture spans of one import, all
    // its sheets together, merge at most as many grid cells as 256 full rows of a sheet hold.
    static constexpr int64_t MaxMergedCells = 65536;
    // Merges w x h grid cells from (c, r) as far as the import's budget of merged cells goes.
    void MergeImported(TProStringGrid *Grid, int c, int r, int w, int h);

    // The current grid into the file's active sheet.
    void ExportSheet(TExcelFile *File, TProStringGrid *Grid);
    // Raises EXlsSheetLimit when the rows or columns the export writes of Grid end past the sheet's.
    void CheckFitsSheet(TProStringGrid *Grid) const;
    // Asked before an existing file is replaced under omWarn; true goes on.
    virtual bool ConfirmOverwrite(const QString &FileName);

    // No property sets the adapter; code built on the component may.
    void SetAdapter(TExcelAdapter *Value);

    TExcelAdapter *FAdapter = nullptr;
    std::vector<QString> FSheetNames;
    int FWorkSheet = 0;
    int FWorkSheetNum = 0;
    // Grid cells the import may still merge; set as each import starts.
    int64_t FMergeBudget = MaxMergedCells;
    // The kept dates of the sheet Grid shows: one set per grid, or per sheet of the workbook control.
    TKeptDates &KeptDates(TProStringGrid *Grid);

private:
    void Import(const QString &FileName, int SheetNumber, const QString *SheetName);
    // Workbook mode (ProGridExcelWorkbook.cpp): every sheet of the opened file into a grid sheet of
    // the control; and a new file of one sheet per grid sheet, written and named after them.
    void ImportWorkbook(TExcelFile *File);
    void NewWorkbookFile(TExcelFile *File);
    void ExportWorkbook(TExcelFile *File);

    TProStringGrid *FProStringGrid = nullptr;
    TProGridWorkbook *FProGridWorkbook = nullptr;
    bool FAutoResizeGrid = true;
    bool FUseUnicode = false;
    int FGridStartCol = 1;
    int FGridStartRow = 1;
    int FXlsStartRow = 1;
    int FXlsStartCol = 1;
    bool FZoomSaved = true;
    int FZoom = 100;
    QString FDateFormat;
    QString FTimeFormat;
    std::unique_ptr<TPSGIOOptions> FOptions;
    std::unordered_map<const void *, TKeptDates> FKeptDates;
};

// Every line break (CR, LF, LF CR, CR LF) as CR LF, as the import stores texts without wide cells.
QString CrLfLineBreaks(const QString &S);
