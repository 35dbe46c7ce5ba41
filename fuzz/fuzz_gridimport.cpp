// Workbook import into a grid. First byte bit 1 clear: the rest is a file to import (bit 0 set:
// the "Workbook" stream of a compound file made around it), which either raises an Exception or
// fills the grid, with no update lock left behind. Bit 1 set: the rest gives cell texts, written
// through the file object and saved; the import shows exactly those texts.
#include "fuzz/FuzzCommon.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Variants.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QFile>

namespace {

void Options(TProGridExcelIO &io, uint8_t Flags)
{
    io.Options()->SetImportCellProperties(Flags & 4);
    io.Options()->SetImportCellFormats(!(Flags & 8));
    io.Options()->SetImportLockedCellsAsReadonly(Flags & 16);
    io.SetUseUnicode(Flags & 32);
    io.SetZoomSaved(!(Flags & 64));
    // The main window's settings go together: numbers whole and no sizes, from the sheet the file
    // opens on into the grid's first row.
    io.Options()->SetImportNumberFormats(!(Flags & 64));
    io.Options()->SetImportCellSizes(!(Flags & 64));
    io.SetGridStartRow(Flags & 128 ? 0 : 1);
    io.Options()->SetImportActiveSheet(Flags & 128);
}

void ImportAnyBytes(const uint8_t *Data, size_t Size)
{
    const uint8_t Flags = Data[0];
    QByteArray input(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    if (Flags & 1)
        input = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), input)}).Bytes;
    const QString name = FuzzPath(QStringLiteral("fuzz_gridimport.xls"));
    FuzzWriteFile(QStringLiteral("fuzz_gridimport.xls"), reinterpret_cast<const uint8_t *>(input.constData()),
                  size_t(input.size()));
    TProStringGrid &grid = FuzzGrid(0);
    TProGridExcelIO io;
    io.SetProStringGrid(&grid);
    Options(io, Flags);
    // The program refuses a file on any exception, the library's own (a refused allocation) too.
    try {
        io.XLSImport(name);
    } catch (const std::exception &) {
    }
    FUZZ_CHECK(!grid.LockUpdate(), QStringLiteral("update lock left"));
}

void RoundTrip(const uint8_t *Data, size_t Size)
{
    const std::vector<QStringList> cells = FuzzCells(Data + 1, Size - 1, 12, 8);
    const QString name = FuzzPath(QStringLiteral("fuzz_gridimport_trip.xls"));
    {
        TXLSFile F(nullptr, true);
        F.Connect();
        F.NewFile(1);
        F.SetActiveSheet(1);
        for (int r = 0; r < int(cells.size()); ++r)
            for (int c = 0; c < cells[size_t(r)].size(); ++c)
                if (!cells[size_t(r)][c].isEmpty())
                    F.SetCellValue(r + 1, c + 1, Variant(cells[size_t(r)][c]));
        F.Save(true, name, {}, {});
        F.Disconnect();
    }
    TProStringGrid &grid = FuzzGrid(0);
    TProGridExcelIO io;
    io.SetProStringGrid(&grid);
    io.SetUseUnicode(Data[0] & 32);
    try {
        io.XLSImport(name);
    } catch (const std::exception &e) {
        FuzzFail("a written workbook does not import", QString::fromUtf8(e.what()) + QLatin1Char('\n') + FuzzShow(cells));
    }
    for (int r = 0; r < int(cells.size()); ++r)
        for (int c = 0; c < cells[size_t(r)].size(); ++c) {
            const QString &want = cells[size_t(r)][c];
            if (want.isEmpty() || r + 1 >= grid.RowCount() || c + 1 >= grid.ColCount())
                continue;
            QString expected = CrLfLineBreaks(want);
            if (Data[0] & 32) {
                expected = want;
                expected.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            }
            const QString got = (Data[0] & 32) ? grid.GetWideCells(c + 1, r + 1) : grid.GetGridCell(c + 1, r + 1);
            FUZZ_CHECK(got == expected, QStringLiteral("(%1, %2): %3 / %4\n%5")
                                            .arg(c + 1)
                                            .arg(r + 1)
                                            .arg(got, expected, FuzzShow(cells)));
        }
    // Every written row and column is in the grid.
    int wantRows = 0, wantCols = 0;
    for (int r = 0; r < int(cells.size()); ++r)
        for (int c = 0; c < cells[size_t(r)].size(); ++c)
            if (!cells[size_t(r)][c].isEmpty()) {
                wantRows = std::max(wantRows, r + 2);
                wantCols = std::max(wantCols, c + 2);
            }
    FUZZ_CHECK(grid.RowCount() >= wantRows && grid.ColCount() >= wantCols, FuzzShow(cells));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    const FuzzRun run;
    if (Size < 1)
        return 0;
    if (Data[0] & 2)
        RoundTrip(Data, Size);
    else
        ImportAnyBytes(Data, Size);
    return 0;
}
