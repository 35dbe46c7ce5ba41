#include "workspace/ExcelExport.h"
#include "framework/controls/Dialogs.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/SysUtils.h"
#include "gridio/ProGridExcelIO.h"
#include "workspace/progressexcel.h"

#include <algorithm>
#include <exception>

TExportExcel *ExportExcel = nullptr;

void SetUpWorkbookComponent(TProGridExcelIO *IO, TProStringGrid *Grid, bool ShowInExcel)
{
    IO->SetProStringGrid(Grid);
    IO->Options()->SetExportOverwrite(omWarn);
    IO->Options()->SetExportOverwriteMessage(QStringLiteral("File %s already exists\rOk to overwrite ?"));
    IO->Options()->SetExportRawRTF(false);
    IO->Options()->SetExportShowInExcel(ShowInExcel);
    IO->SetUseUnicode(false);
    IO->SetGridStartRow(0);
    IO->SetGridStartCol(0);
    // A cell goes out as a number only when Tarvix reads its whole text as that number, the value
    // every analysis takes from it; any other text goes out as it stands. Typed entry alone would
    // read the thousands comma of "2,5" and write 25, or "TRUE" as a truth value. A date or time
    // an import showed, its text unchanged, goes back as that moment.
    IO->OnExportColumnFormat = [IO](TObject *, int GridCol, int GridRow, int, int, const QString &Value,
                                    bool &AsString) {
        double number = 0;
        AsString = !TryStrToFloat(Value, number) && !IO->KeptDateStands(GridCol, GridRow, Value);
    };
}

std::optional<QString> AskWorkbookName(TSaveDialog *Dialog)
{
    Dialog->SetTitle(QStringLiteral("Specify a file name."));
    Dialog->SetFilter(QStringLiteral("Excel files(*.xls)|*.xls"));
    Dialog->SetFilterIndex(1);
    Dialog->SetFileName(QStringLiteral("data"));
    Dialog->SetDefaultExt(QStringLiteral("xls"));
    if (!Dialog->Execute())
        return std::nullopt;
    return Dialog->FileName();
}

void ShowExcelStatus(const QString &Caption)
{
    if (!Excelstatus)
        return;
    Excelstatus->SetCaption(Caption);
    Excelstatus->ProgressBar1->SetPosition(0);
    Excelstatus->ProgressBar1->SetMax(0);
    Excelstatus->Show();
}

void CloseExcelStatus()
{
    if (Excelstatus)
        Excelstatus->Close();
}

bool WriteWorkbook(TProGridExcelIO *IO, const QString &FileName)
{
    ShowExcelStatus(QStringLiteral("Exporting to Excel file: ") + ExtractFileName(FileName));
    bool written = false;
    try {
        written = IO->XLSExport(FileName, QString(), -1, 1, InsertInSheet_Clear);
    } catch (const EXlsSheetLimit &e) {
        // Refused before anything was asked or written.
        ShowMessage(QStringLiteral("Error saving file: ") + e.Message() + QLatin1Char('.'));
    } catch (const EFileWriteError &e) {
        // The old file stays as it was; the message says which file and why (a file changed
        // since it was opened is asked about by the window).
        if (!SaveFoundChanged())
            ShowWriteFailure(QStringLiteral("Error saving file."), e);
    } catch (const std::exception &) {
        // Exception, and the library's own (a refused allocation) alike: the file stays as it was.
        ShowMessage(QStringLiteral("Error saving file."));
    }
    CloseExcelStatus();
    return written;
}

TExportExcel::TExportExcel(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("ExportExcel"));
    SetCaption(QStringLiteral("ExportExcel"));

    ExcelExportGrid = new TProStringGrid(this);
    ExcelExportGrid->SetName(QStringLiteral("ExcelExportGrid"));
    ExcelExportGrid->SetParent(this);
    ExcelExportGrid->SetAlign(alClient);
    ExcelExportGrid->SetOptions(
        TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goEditing});

    ProGridExcelIO1 = new TProGridExcelIO(this);
    ProGridExcelIO1->SetName(QStringLiteral("ProGridExcelIO1"));
    SetUpWorkbookComponent(ProGridExcelIO1, ExcelExportGrid, false);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
}

void TExportExcel::Run(int c, int r)
{
    // A grid keeps one scrolling column and row: a one-row table exports with no fixed row.
    ExcelExportGrid->SetFixedCols(std::clamp(c, 0, ExcelExportGrid->ColCount() - 1));
    ExcelExportGrid->SetFixedRows(std::clamp(r, 0, ExcelExportGrid->RowCount() - 1));
    if (const std::optional<QString> name = AskWorkbookName(SaveDialog1))
        WriteWorkbook(ProGridExcelIO1, *name);
}

void TExportExcel::ExportTable(TStringGrid *Table, int Fixed)
{
    {
        TGridUpdateLock update(ExcelExportGrid);
        // Fixed counts first, so that a table smaller than the last one can take its size.
        ExcelExportGrid->SetFixedCols(0);
        ExcelExportGrid->SetFixedRows(0);
        ExcelExportGrid->SetColCount(std::max(Table->ColCount(), 1));
        ExcelExportGrid->SetRowCount(std::max(Table->RowCount(), 1));
        for (int row = 0; row < Table->RowCount(); ++row)
            for (int col = 0; col < Table->ColCount(); ++col)
                ExcelExportGrid->SetCells(col, row, Table->Cells(col, row));
    }
    Run(Fixed, Fixed);
}
