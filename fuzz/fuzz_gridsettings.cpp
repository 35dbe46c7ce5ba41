// The grid's stored settings: any visual properties file, print settings file, column state
// string or column store loads or is refused with a conversion, list or INI error. What loads
// saves and loads again to the same text, and no column's cells are lost.
#include "fuzz/FuzzCommon.h"
#include "framework/os/IniFiles.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGrid.h"

#include <QFile>
#include <algorithm>

namespace {

// Each column carries its own letter in row 0, so it can still be recognised after being moved or
// hidden; four columns read "abcd".
void Lettered(TProStringGrid &g, int Cols)
{
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.SetColCount(Cols);
    g.SetRowCount(2);
    for (int c = 0; c < Cols; ++c)
        g.SetCells(c, 0, QString(QChar('a' + c)));
}

// The letters of every column, hidden ones included, in sorted order.
QString Letters(TProStringGrid &g)
{
    // This changes the grid for good, so callers read the column state they want to compare before
    // asking for the letters.
    g.UnHideColumnsAll();
    QString s;
    for (int c = 0; c < g.ColCount(); ++c)
        s += g.Cells(c, 0);
    // Sorting makes the result independent of column order: only a lost, doubled or altered cell
    // shows.
    std::sort(s.begin(), s.end());
    return s;
}

// The input itself is not compared, since a loaded file may be saved in another form; the first
// saved text is the reference for the second.
void VisualProps(const uint8_t *Data, size_t Size)
{
    FuzzWriteFile(QStringLiteral("look.txt"), Data, Size);
    TProStringGrid &g = FuzzGrid(0);
    try {
        g.LoadVisualProps(FuzzPath(QStringLiteral("look.txt")));
    } catch (const EConvertError &) {
        return;
    }
    g.SaveVisualProps(FuzzPath(QStringLiteral("look1.txt")));
    TProStringGrid &h = FuzzGrid(1);
    // This load stands outside the try block, so a conversion error on the grid's own output ends
    // the run as a failure.
    h.LoadVisualProps(FuzzPath(QStringLiteral("look1.txt")));
    h.SaveVisualProps(FuzzPath(QStringLiteral("look2.txt")));
    const QByteArray one = FuzzReadFile(QStringLiteral("look1.txt")), two = FuzzReadFile(QStringLiteral("look2.txt"));
    FUZZ_CHECK(one == two, QString::fromLatin1(one.toHex()) + QLatin1Char('/') + QString::fromLatin1(two.toHex()));
}

void PrintSettings(const uint8_t *Data, size_t Size)
{
    FuzzWriteFile(QStringLiteral("print.ini"), Data, Size);
    TProStringGrid &g = FuzzGrid(0);
    try {
        g.LoadPrintSettings(FuzzPath(QStringLiteral("print.ini")), QStringLiteral("P"));
    } catch (const EIniFileException &) {
        return;
    }
    // A file left by an earlier run is removed first, so that the comparison sees only what this
    // save writes.
    QFile::remove(FuzzPath(QStringLiteral("print1.ini")));
    try {
        g.SavePrintSettings(FuzzPath(QStringLiteral("print1.ini")), QStringLiteral("P"));
    } catch (const EIniFileException &) {
        // A value the file cannot hold (a NUL, surrounding blanks) is refused.
        return;
    }
    TProStringGrid &h = FuzzGrid(1);
    // What was just saved has to load, so no refusal is caught here or in the second save.
    h.LoadPrintSettings(FuzzPath(QStringLiteral("print1.ini")), QStringLiteral("P"));
    QFile::remove(FuzzPath(QStringLiteral("print2.ini")));
    h.SavePrintSettings(FuzzPath(QStringLiteral("print2.ini")), QStringLiteral("P"));
    const QByteArray one = FuzzReadFile(QStringLiteral("print1.ini")), two = FuzzReadFile(QStringLiteral("print2.ini"));
    FUZZ_CHECK(one == two, QString::fromLatin1(one.toHex()) + QLatin1Char('/') + QString::fromLatin1(two.toHex()));
}

void ColumnStates(const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TProStringGrid &g = FuzzGrid(0);
    Lettered(g, 4);
    // The move and the hidden column give a starting state unlike a fresh grid's, so a refused
    // string that was applied halfway shows up in the comparison.
    g.MoveColumn(3, 1);
    g.HideColumn(0);
    const QString before = g.ColumnStatesToString();
    try {
        g.StringToColumnStates(text);
    } catch (const EConvertError &) {
        // A refusal must be all or nothing: the state reads the same as before the call, whichever
        // of the two errors came.
        FUZZ_CHECK(g.ColumnStatesToString() == before, text);
        return;
    } catch (const EListError &) {
        FUZZ_CHECK(g.ColumnStatesToString() == before, text);
        return;
    }
    const QString state = g.ColumnStatesToString();
    // The second grid starts with its columns in order and none hidden, so an equal state can only
    // come from the string.
    TProStringGrid &h = FuzzGrid(1);
    Lettered(h, 4);
    h.StringToColumnStates(state);
    FUZZ_CHECK(h.ColumnStatesToString() == state, text + QLatin1String(" -> ") + state + QLatin1String(" -> ") +
                                                    h.ColumnStatesToString());
    // An accepted string may leave fewer than four columns, and then letters may be gone. Three
    // shown and one hidden make 4 and are checked; columns beyond the four must be empty to pass.
    if (g.ColCount() + g.NumHiddenColumns() >= 4) {
        const QString letters = Letters(g);
        FUZZ_CHECK(letters == QLatin1String("abcd"), text + QLatin1String(": ") + letters);
    }
}

void ColumnStore(const uint8_t *Data, size_t Size)
{
    FuzzWriteFile(QStringLiteral("cols.ini"), Data, Size);
    TProStringGrid &g = FuzzGrid(0);
    Lettered(g, 4);
    g.HideColumn(2);
    // Location, key and section have to be set before the two loads, which take no arguments and
    // find the store through them.
    g.ColumnSize()->SetLocation(clIniFile);
    g.ColumnSize()->SetKey(FuzzPath(QStringLiteral("cols.ini")));
    g.ColumnSize()->SetSection(QStringLiteral("S"));
    try {
        g.LoadColPositions();
        g.LoadColSizes();
    } catch (const EIniFileException &) {
        return;
    }
    for (int c = 0; c < g.ColCount(); ++c)
        FUZZ_CHECK(g.ColWidths(c) >= 0, QString::number(c));
    // Unlike with a state string, the column count is no excuse here: whatever the store says, all
    // four letters must remain, the hidden "c" included.
    const QString letters = Letters(g);
    FUZZ_CHECK(letters == QLatin1String("abcd"), letters);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    const FuzzRun run;
    InitializeGridUnit();
    if (Size < 1)
        return 0;
    // The low two bits pick the target and the other six are ignored, so 6 goes to the column
    // states as 2 does. A lone first byte hands the target an empty input.
    switch (Data[0] & 3) {
    case 0: VisualProps(Data + 1, Size - 1); break;
    case 1: PrintSettings(Data + 1, Size - 1); break;
    case 2: ColumnStates(Data + 1, Size - 1); break;
    default: ColumnStore(Data + 1, Size - 1); break;
    }
    return 0;
}
