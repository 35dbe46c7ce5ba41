#pragma once
// A workbook control's sheets written to an .xls file in workbook mode, their texts only (no
// formats, no formulas), over whatever file is at Path.
#include "grid/core/files/ProGridWorkbook.h"
#include "gridio/ProGridExcelIO.h"

#include <QString>

inline void ExportTextsInWorkbookMode(TProGridWorkbook *Book, const QString &Path)
{
    TProGridExcelIO io;
    io.SetProGridWorkbook(Book);
    io.Options()->SetExportOverwrite(omAlways);
    io.Options()->SetExportCellFormats(false);
    io.Options()->SetExportFormulas(false);
    io.XLSExport(Path, QString(), -1, 1, InsertInSheet_Clear);
}
