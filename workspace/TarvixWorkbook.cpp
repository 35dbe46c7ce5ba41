// The File menu's workbook commands: open, save and save as .xls, and the switch that opens what
// is saved.
#include "framework/grids/Grids.h"
#include "framework/rtl/FileRead.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "workspace/ExcelExport.h"
#include "workspace/MatrixSnapshot.h"
#include "workspace/TarvixMain.h"
#include "xlsAdapter/file/duzUXlsRefusal.h"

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

// Why File is no workbook Tarvix reads, and what the user can do about it; Failure is what the
// reader said, shown when the file's bytes tell nothing more.
QString RefusalText(const QString &File, const QString &Failure)
{
    TXlsRefusal why = TXlsRefusal::Damaged;
    try {
        TFileStream stream(File, fmOpenRead | fmShareDenyNone);
        why = XlsRefusalOf(&stream);
    } catch (const std::exception &) {
    }
    const QString name = ExtractFileName(File);
    const QString saveAsXls = QStringLiteral(" Tarvix reads Excel 97-2003 workbooks (.xls): save it as one in your "
                                             "spreadsheet program and open that copy.");
    QString reason;
    switch (why) {
    case TXlsRefusal::Empty: reason = QStringLiteral("%1 is empty."); break;
    case TXlsRefusal::Text:
        reason = QStringLiteral("%1 holds text, not a workbook. A matrix in a text file opens through File > Open "
                                "> Space delimited or Comma delimited.");
        break;
    case TXlsRefusal::Xlsx: reason = QStringLiteral("%1 is an Excel 2007 or later workbook (.xlsx), not an .xls one.") + saveAsXls; break;
    case TXlsRefusal::Ods: reason = QStringLiteral("%1 is an OpenDocument spreadsheet (.ods), not an Excel workbook.") + saveAsXls; break;
    case TXlsRefusal::OtherFormat: reason = QStringLiteral("%1 is not an Excel workbook.") + saveAsXls; break;
    case TXlsRefusal::OtherCompound:
        reason = QStringLiteral("%1 is an Office document that holds no workbook.") + saveAsXls;
        break;
    case TXlsRefusal::OldExcel:
        reason = QStringLiteral("%1 is an Excel 95 or older workbook, which Tarvix does not read.") + saveAsXls;
        break;
    case TXlsRefusal::EncryptedPassword:
        reason = QStringLiteral("%1 is encrypted: it opens only with its password, and Tarvix does not read "
                                "encrypted workbooks. Open it in your spreadsheet program, save a copy without "
                                "the password and open that copy.");
        break;
    case TXlsRefusal::EncryptedStructure:
        reason = QStringLiteral("%1 is encrypted because its structure is protected (spreadsheet programs open it "
                                "without asking for a password), and Tarvix does not read encrypted workbooks. "
                                "Open it in your spreadsheet program, remove the protection of its structure, "
                                "save a copy and open that copy.");
        break;
    case TXlsRefusal::Encrypted:
        reason = QStringLiteral("%1 is encrypted (it has a password to open, or its structure is protected), and "
                                "Tarvix does not read encrypted workbooks. Open it in your spreadsheet program, "
                                "remove the password or the protection, save a copy and open that copy.");
        break;
    case TXlsRefusal::CutOff:
        reason = QStringLiteral("%1 is cut off: the file ends before the workbook does, as when a copy or a "
                                "download stopped halfway. Open the whole file again from where it came.");
        break;
    case TXlsRefusal::Damaged:
        return QStringLiteral("Error opening file: %1 could not be read as a workbook (%2).").arg(name, Failure);
    }
    return QStringLiteral("Error opening file: ") + reason.arg(name);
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
    // Only a regular file is opened: a pipe named .xls would hold the import until another
    // program wrote into it.
    if (const QString why = RegularFileProblem(chosen); !why.isEmpty()) {
        ShowMessage(ReadFailureMessage(QStringLiteral("Error opening file."), chosen, why));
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
    } catch (const Exception &e) {
        refused = RefusalText(chosen, e.Message());
    } catch (const std::exception &e) {
        refused = RefusalText(chosen, QString::fromUtf8(e.what()));
    }
    const bool imported = refused.isEmpty();
    if (!imported) {
        before.Restore();
        ShowMessage(refused);
    }
    if (!imported) {
        CloseExcelStatus();
        return;
    }
    FileName = chosen;
    workbookFileName_ = chosen;
    noteMatrixFile(chosen);
    SetCaption(QStringLiteral("Tarvix Professional: ") + ExtractFileName(FileName));
    FitTitles();
    // Named before the status window goes, as the keys may come back to the window as it goes.
    CloseExcelStatus();
}

void TTarvix::Excelxls2Click(TObject *)
{
    const std::optional<QString> name = AskWorkbookName(SaveDialog1);
    // The matrix is named after the workbook only once the workbook holds it.
    if (!name || !saveMatrixFile(*name, [this, &name] { return WriteWorkbook(ProGridExcelIO1, *name); },
                                      true))
        return;
    FileName = *name;
    workbookFileName_ = *name;
    // The caption names the file the matrix was last saved as, as after a text save.
    showFileCaption();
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
