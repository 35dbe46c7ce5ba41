// The File menu's workbook commands: open, save and save as .xls, and the switch that opens what
// is saved.
#include "framework/grids/Grids.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "workspace/ExcelExport.h"
#include "workspace/MatrixSnapshot.h"
#include "workspace/TarvixMain.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <optional>

namespace {

bool HoldsText(TStringGrid *Grid)
{
    for (int r = 0; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c)
            if (!Grid->Cells(c, r).isEmpty())
                return true;
    return false;
}

// A matrix needs a title row and a species, a title column and a site, as a text file does.
QString CountsIncorrect(int Rows, int Cols)
{
    const auto count = [](int n, const char *what) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? QString() : QStringLiteral("s"));
    };
    return QStringLiteral("Row and Column counts incorrect: the sheet's values fill %1 and %2; a matrix needs a "
                          "title row and at least one species below it, a title column and at least one site "
                          "beside it.")
        .arg(count(Rows, "row"), count(Cols, "column"));
}

} // namespace

void TTarvix::eXcelxls1Click(TObject *)
{
    OpenDialog1->SetFilter(QStringLiteral("Excel files(*.xls)|*.xls|All files(*.*)|*.*"));
    OpenDialog1->SetTitle(QStringLiteral("Select an Excel file to open."));
    OpenDialog1->SetFileName(QString());
    if (!OpenDialog1->Execute())
        return;
    const QString chosen = OpenDialog1->FileName();
    // A refused file leaves the matrix and the name it is saved under as they were, so that a
    // later Save cannot write this matrix under the refused name.
    if (!FileExists(chosen)) {
        ShowMessage(QStringLiteral("Error opening file."));
        return;
    }
    ShowExcelStatus(QStringLiteral("Importing Excel file: ") + ExtractFileName(chosen));
    // The import may fail after it has begun to fill the grid; the texts are shared, so keeping
    // them costs one pass over the cells.
    const TMatrixSnapshot before(MainGrid);
    const int fixedCols = MainGrid->FixedCols(), fixedRows = MainGrid->FixedRows();
    QString refused;
    try {
        // The import only ever widens the grid past its fixed rows and columns; from a 1 x 1 grid
        // it takes the sheet's own size, and nothing of the matrix before is left over.
        {
            TGridUpdateLock update(MainGrid);
            EmptyCellStore(MainGrid);
        }
        ProGridExcelIO1->XLSImport(chosen);
        MainGrid->SetDefaultColWidth(64);
        MainGrid->SetDefaultRowHeight(22);
        // The active sheet, or sheet 1 when that holds nothing; an empty grid is no matrix.
        const int rows = MainGrid->RowCount(), cols = MainGrid->ColCount();
        if (!HoldsText(MainGrid))
            refused = QStringLiteral("Error opening file: no values on the active sheet or on sheet 1.");
        else if (rows < 2 || cols < 2)
            refused = CountsIncorrect(rows, cols);
        else {
            MainGrid->SetFixedCols(std::min(fixedCols, cols - 1));
            MainGrid->SetFixedRows(std::min(fixedRows, rows - 1));
        }
    } catch (const std::exception &) {
        refused = QStringLiteral("Error opening file.");
    }
    const bool imported = refused.isEmpty();
    if (!imported) {
        before.Restore();
        ShowMessage(refused);
    }
    CloseExcelStatus();
    if (!imported)
        return;
    FileName = chosen;
    workbookFileName_ = chosen;
    SetCaption(QStringLiteral("Tarvix Professional: ") + ExtractFileName(FileName));
    FitTitles();
}

void TTarvix::Excelxls2Click(TObject *)
{
    const std::optional<QString> name = AskWorkbookName(SaveDialog1);
    if (!name)
        return;
    // The matrix is named after the workbook only once the workbook holds it.
    if (!WriteWorkbook(ProGridExcelIO1, *name))
        return;
    FileName = *name;
    workbookFileName_ = *name;
}

void TTarvix::Excelxls3Click(TObject *Sender) { Excelxls2Click(Sender); }

void TTarvix::E1Click(TObject *)
{
    const bool on = !E1->Checked();
    E1->SetChecked(on);
    ProGridExcelIO1->Options()->SetExportShowInExcel(on);
    if (ExportExcel)
        ExportExcel->ProGridExcelIO1->Options()->SetExportShowInExcel(on);
}
