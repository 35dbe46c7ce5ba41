// Workbook mode of the import/export component: every sheet of a file into a grid sheet of the
// attached workbook control, and every grid sheet into a sheet of a new file.
#include "gridio/ProGridExcelIO.h"

#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "xlsAdapter/duzXlsMessages.h"
#include "xlsAdapter/file/duzUExcelFile.h"

#include <QString>
#include <algorithm>

void TProGridExcelIO::ImportWorkbook(TExcelFile *File)
{
    TProGridWorkbook *Book = FProGridWorkbook;
    const int Count = File->SheetCount();
    // A file without sheets would only take the control's sheets away: refused while they stand.
    if (Count < 1)
        XlsIndexError(1, QStringLiteral("ActiveSheet"), 1, Count);
    Book->SetActiveSheet(0);
    if (FOptions->ImportClearCells())
        Book->Sheets()->Clear();

    const int FileActive = File->ActiveSheet();
    FSheetNames.assign(size_t(Count), QString());
    FWorkSheetNum = Count;
    for (int i = 1; i <= Count; ++i) {
        FWorkSheet = i;
        File->SetActiveSheet(i);
        const QString Name = File->ActiveSheetName();
        FSheetNames[size_t(i - 1)] = Name;
        Book->AddSheet(Name);
        Book->SetActiveSheet(i - 1);
        Book->Sheets()->Items(i - 1)->SetName(Name);
        File->ParseComments();
        TProStringGrid *Grid = Book->Grid();
        ImportSheet(File, Grid);
        Grid->SetVAlignment(vtaBottom);
    }
    if (FOptions->ImportActiveSheet())
        Book->SetActiveSheet(FileActive - 1);
}

void TProGridExcelIO::NewWorkbookFile(TExcelFile *File)
{
    const int n = FProGridWorkbook->Sheets()->Count();
    File->NewFile(std::max(n, 1));
    // Names no grid sheet is likely to have, so that naming the sheets one by one afterwards
    // never meets a name still held by another sheet.
    for (int i = 1; i <= n; ++i) {
        File->SetActiveSheet(i);
        File->SetActiveSheetName(QStringLiteral("_xx_@%1__%1").arg(i));
    }
}

void TProGridExcelIO::ExportWorkbook(TExcelFile *File)
{
    TProGridWorkbook *Book = FProGridWorkbook;
    const int n = Book->Sheets()->Count();
    FWorkSheetNum = n;
    const int Shown = Book->ActiveSheet();
    try {
        for (int i = 1; i <= n; ++i) {
            FWorkSheet = i;
            File->SetActiveSheet(i);
            Book->SetActiveSheet(i - 1);
            ExportSheet(File, Book->Grid());
            File->SetActiveSheetName(Book->Sheets()->Items(i - 1)->Name());
        }
    } catch (...) {
        // The control shows the sheet it showed before; the export's own error is the one that counts.
        try {
            Book->SetActiveSheet(Shown);
        } catch (...) {
        }
        throw;
    }
    Book->SetActiveSheet(Shown);
}

TProGridExcelIO::TKeptDates &TProGridExcelIO::KeptDates(TProStringGrid *Grid)
{
    // The control's sheets share one grid: the sheet showing is the key.
    const void *Key = Grid;
    if (TProGridWorkbook *Book = FProGridWorkbook)
        if (Book->Grid() == Grid && Book->ActiveSheet() >= 0 && Book->ActiveSheet() < Book->Sheets()->Count())
            Key = Book->Sheets()->Items(Book->ActiveSheet());
    return FKeptDates[Key];
}

bool TProGridExcelIO::KeptDateStands(int Col, int Row, const QString &Text)
{
    const TKeptDates &Kept = KeptDates(CurrentGrid());
    const auto k = Kept.find(CellKey(Col, Row));
    return k != Kept.end() && k->second.Text == Text;
}
