#pragma once
// The export form the results windows write their tables through as workbooks, and the workbook
// save steps it shares with the main window's Excel commands. The form is never shown.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"

#include <QString>
#include <optional>

class TProGridExcelIO;

class TExportExcel : public TForm
{
public:
    explicit TExportExcel(TComponent *AOwner);

    TProStringGrid *ExcelExportGrid;
    TProGridExcelIO *ProGridExcelIO1;
    TSaveDialog *SaveDialog1;

    // Exports ExcelExportGrid, which the caller has filled, with c fixed columns and r fixed rows.
    void Run(int c, int r);
    // Copies Table's counts and every cell's text into ExcelExportGrid, then Run(Fixed, Fixed).
    void ExportTable(TStringGrid *Table, int Fixed);
};

extern TExportExcel *ExportExcel;

// The settings both workbook components share; ShowInExcel opens what they write.
void SetUpWorkbookComponent(TProGridExcelIO *IO, TProStringGrid *Grid, bool ShowInExcel);
// The save dialog of every workbook export: the chosen name, or nothing when cancelled.
std::optional<QString> AskWorkbookName(TSaveDialog *Dialog);
// Writes IO's grid to FileName under the status window; false when nothing was written: after
// "Error saving file." when the export failed, or when the user would not replace the file.
bool WriteWorkbook(TProGridExcelIO *IO, const QString &FileName);
// The status window with Caption and its bar at 0 of 0; Close hides it again. Either does nothing
// when the status window does not exist.
void ShowExcelStatus(const QString &Caption);
void CloseExcelStatus();
