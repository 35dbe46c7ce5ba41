// Grid export into an existing file. The input after the first byte is that file (first byte bit 0
// set: the "Workbook" stream of a compound file made around it); a small grid is exported over it
// without overwriting, into a sheet named "Sheet1" (bit 1) or a new unnamed sheet. Either the
// export raises an Exception and the file keeps its bytes, or the sheet written imports back with
// the grid's texts, or with the texts the file's own formats make of them while its cells hold the
// grid's values. No temporary file stays behind.
#include "fuzz/FuzzCommon.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGrid.h"
#include "gridio/ProGridExcelIO.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "framework/rtl/Variants.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Texts[3][4] = {
    {QStringLiteral("species"), QStringLiteral("site 1"), QStringLiteral("site 2"), QStringLiteral("Ökologie")},
    {QStringLiteral("Aus"), QStringLiteral("3"), QStringLiteral("0.25"), QStringLiteral("abc")},
    {QStringLiteral("Bro"), QStringLiteral("-7"), QString(), QStringLiteral("x y")},
};

// The file's own number formats show the values written: a default format "0" shows 0.25 as 0, and
// a text section such as _(@_) pads a text with spaces. A cell that imports as another text must
// still hold the grid's text as its value, as a number when it reads as one.
bool HoldsValue(const QString &Path, const QString &Sheet, int Row, int Col, const QString &Text)
{
    TXLSFile F(nullptr);
    F.Connect();
    try {
        F.OpenFile(Path);
        int index = F.SheetCount();
        for (int i = 1; !Sheet.isEmpty() && i <= F.SheetCount(); ++i) {
            F.SetActiveSheet(i);
            if (F.ActiveSheetName() == Sheet)
                index = i;
        }
        F.SetActiveSheet(index);
        const Variant v = F.GetCellValue(Row + 1, Col + 1);
        F.Disconnect();
        bool isNumber = false;
        const double want = Text.toDouble(&isNumber);
        if (isNumber)
            return VarIsNumeric(v) && v.AsDouble() == want;
        return VarIsStr(v) && v.AsString() == Text;
    } catch (const std::exception &) {
        F.Disconnect();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    const FuzzRun run;
    if (Size < 1)
        return 0;
    const uint8_t Flags = Data[0];
    QByteArray input(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    if (Flags & 1)
        input = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), input)}).Bytes;
    const QString file = QStringLiteral("fuzz_gridexport.xls");
    const QString name = FuzzPath(file);
    FuzzWriteFile(file, reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));

    TProStringGrid &grid = FuzzGrid(0);
    grid.SetColCount(4);
    grid.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.SetCells(c, r, Texts[r][c]);
    TProGridExcelIO io;
    io.SetProStringGrid(&grid);
    io.SetGridStartRow(0);
    io.SetGridStartCol(0);
    io.Options()->SetExportOverwrite(omNever);
    const QString sheet = Flags & 2 ? QStringLiteral("Sheet1") : QString();

    bool written = true;
    // The program takes any exception, the library's own (a refused allocation) too, as a refused save.
    try {
        io.XLSExport(name, sheet, -1, 1, InsertInSheet_Clear);
    } catch (const std::exception &) {
        written = false;
    }
    // Listed whole and tested by prefix: a name filter would compile a pattern on every run.
    QStringList left = QDir(QFileInfo(name).path()).entryList(QDir::Files);
    left.removeIf([&file](const QString &n) { return !n.startsWith(file + QLatin1Char('.')); });
    FUZZ_CHECK(left.isEmpty(), left.join(QLatin1Char(' ')));
    if (!written) {
        FUZZ_CHECK(FuzzReadFile(file) == input, QStringLiteral("a failed export changed the file"));
        return 0;
    }

    TProStringGrid &back = FuzzGrid(1);
    TProGridExcelIO in;
    in.SetProStringGrid(&back);
    in.SetGridStartRow(0);
    in.SetGridStartCol(0);
    try {
        if (sheet.isEmpty()) {
            in.LoadSheetNames(name);
            in.XLSImport(name, in.SheetNamesCount());
        } else {
            in.XLSImport(name, sheet);
        }
    } catch (const std::exception &e) {
        FuzzFail("an exported workbook does not import", QString::fromUtf8(e.what()));
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            FUZZ_CHECK(back.Cells(c, r) == Texts[r][c] || HoldsValue(name, sheet, r, c, Texts[r][c]),
                       QStringLiteral("(%1, %2): %3").arg(c).arg(r).arg(back.Cells(c, r)));
    return 0;
}
