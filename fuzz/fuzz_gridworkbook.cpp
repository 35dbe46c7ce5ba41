// Workbook-mode import and export through a tabbed grid workbook control. First byte bit 1 clear:
// the rest is a file (bit 0 set: the "Workbook" stream of a compound file made around it) imported
// into a control holding two sheets. Either the import raises an Exception, and a file that does
// not even open leaves both sheets as they were, or the control holds one grid sheet per sheet of
// the file, named like it. Bit 1 set: the rest gives cell texts, spread over one to three grid
// sheets (bits 2-3), named so that they clash with the new file's own names (bit 4) or not; the
// workbook-mode export imports back into grid sheets of the same names holding the same texts.
#include "fuzz/FuzzCommon.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "gridio/ProGridExcelIO.h"
#include "tests/progrid/xls/compound/OleFixture.h"

#include <QFile>
#include <algorithm>

namespace {

QStringList SheetNames(TProGridWorkbook *Book)
{
    QStringList n;
    for (int i = 0; i < Book->Sheets()->Count(); ++i)
        n << Book->Sheets()->Items(i)->Name();
    return n;
}

QString SheetText(TProGridWorkbook *Book, int Sheet, int Col, int Row)
{
    Book->SetActiveSheet(Sheet);
    TProStringGrid *g = Book->Grid();
    return Col < g->ColCount() && Row < g->RowCount() ? g->GetGridCell(Col, Row) : QString();
}

// The controls are made once, on one form, as the program makes its forms once; every run
// starts by clearing their sheets.
TForm &Form()
{
    static TForm *form = new TForm(nullptr);
    return *form;
}

TProGridWorkbook *books[2] = {};

TProGridWorkbook *Book(int Which)
{
    TProGridWorkbook *&b = books[Which];
    if (!b) {
        b = new TProGridWorkbook(&Form());
        b->SetParent(&Form());
    }
    b->Sheets()->Clear();
    return b;
}

// At the end of a run the sheets go again, with their tabs and the cells the grid keeps of the
// last one, so that the run frees what it allocated in them (the fuzzer's leak check compares one
// run's allocations and frees, and runs an input once more whenever they differ). A hidden tab
// bar lets its tabs go only when it next catches up: it is made to now.
struct TRun
{
    ~TRun()
    {
        for (TProGridWorkbook *b : books)
            if (b) {
                b->Sheets()->Clear();
                b->Grid()->Clear();
                b->TabSet()->Bar();
            }
    }
};

void CheckConsistent(TProGridWorkbook *Book)
{
    FUZZ_CHECK(!Book->Grid()->LockUpdate(), QStringLiteral("update lock left"));
    FUZZ_CHECK(Book->TabSet()->Tabs()->Count() == Book->Sheets()->Count(), SheetNames(Book).join(QLatin1Char('|')));
    FUZZ_CHECK(Book->ActiveSheet() >= -1 && Book->ActiveSheet() < Book->Sheets()->Count(),
               QString::number(Book->ActiveSheet()));
}

void ImportAnyBytes(const uint8_t *Data, size_t Size)
{
    const uint8_t Flags = Data[0];
    QByteArray input(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));
    if (Flags & 1)
        input = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), input)}).Bytes;
    const QString file = QStringLiteral("fuzz_gridworkbook.xls");
    const QString name = FuzzPath(file);
    FuzzWriteFile(file, reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));

    TProGridWorkbook *book = Book(0);
    book->AddSheet(QStringLiteral("x"));
    book->Grid()->SetCells(1, 1, QStringLiteral("in x"));
    book->AddSheet(QStringLiteral("y"));
    book->Grid()->SetCells(1, 1, QStringLiteral("in y"));
    // Sheet x was saved when y came: its image is what a refused file must leave of it.
    const QByteArray xImage = book->Sheets()->Items(0)->Data()->Bytes();

    TProGridExcelIO io;
    io.SetProGridWorkbook(book);
    io.Options()->SetImportCellProperties(Flags & 4);
    io.Options()->SetImportActiveSheet(Flags & 8);
    io.Options()->SetImportClearCells(!(Flags & 16));
    bool imported = true;
    // The program refuses a file on any exception, the library's own (a refused allocation) too.
    try {
        io.XLSImport(name);
    } catch (const std::exception &) {
        imported = false;
    }
    CheckConsistent(book);
    // A file that does not open is refused and leaves both sheets as they were. A refused file
    // that left them is right whether it opens or not; only one that went in or changed the
    // sheets must open, which a component of its own is asked. Sheets left as they were show it
    // without a switch: y still shown with its text, x's saved image the same bytes. Otherwise
    // each sheet is switched to and its text read.
    const bool sameNames = SheetNames(book) == QStringList({QStringLiteral("x"), QStringLiteral("y")});
    if (!imported && sameNames && book->ActiveSheet() == 1 && SheetText(book, 1, 1, 1) == QStringLiteral("in y") &&
        book->Sheets()->Items(0)->Data()->Bytes() == xImage)
        return;
    if (!imported && sameNames && SheetText(book, 0, 1, 1) == QStringLiteral("in x") &&
        SheetText(book, 1, 1, 1) == QStringLiteral("in y"))
        return;
    bool opens = true;
    {
        TProGridExcelIO names;
        names.SetProStringGrid(&FuzzGrid(0));
        try {
            names.LoadSheetNames(name);
        } catch (const std::exception &) {
            opens = false;
        }
    }
    FUZZ_CHECK(opens, imported ? QStringLiteral("a file that does not open imported")
                               : QStringLiteral("a refused file changed the sheets: ") +
                                     SheetNames(book).join(QLatin1Char('|')));
    if (!imported)
        return;
    // The first sheets are the file's; without clearing, the sheets the control had stay behind them.
    QStringList want;
    for (int i = 0; i < io.SheetNamesCount(); ++i)
        want << io.GetSheetNames(i);
    const QStringList got = SheetNames(book);
    FUZZ_CHECK(got.mid(0, want.size()) == want && (Flags & 16 || got.size() == want.size()),
               got.join(QLatin1Char('|')) + QStringLiteral(" / ") + want.join(QLatin1Char('|')));
}

void RoundTrip(const uint8_t *Data, size_t Size)
{
    const uint8_t Flags = Data[0];
    const int sheets = 1 + (Flags >> 2) % 3;
    const QStringList names = Flags & 16 ? QStringList{QStringLiteral("Sheet2"), QStringLiteral("Sheet1"),
                                                       QStringLiteral("Sheet3")}
                                         : QStringList{QStringLiteral("North"), QStringLiteral("South"),
                                                       QStringLiteral("East")};
    std::vector<QStringList> cells = FuzzCells(Data + 1, Size - 1, 12, 8);
    // Line breaks travel as line feeds; a lone carriage return is not kept apart from them.
    for (QStringList &row : cells)
        for (QString &t : row) {
            t.remove(QLatin1Char('\r'));
            if (t.startsWith(QLatin1String("{\\rtf")))
                t.prepend(QLatin1Char(' '));
        }

    TProGridWorkbook *book = Book(0);
    // Row r of the cells goes to sheet r mod sheets, as its row r / sheets + 1.
    for (int s = 0; s < sheets; ++s) {
        book->AddSheet(names[s]);
        TProStringGrid *g = book->Grid();
        g->SetRowCount(int(cells.size()) / sheets + 2);
        g->SetColCount(cells.empty() ? 2 : int(cells[0].size()) + 1);
        for (int r = s; r < int(cells.size()); r += sheets)
            for (int c = 0; c < cells[size_t(r)].size(); ++c)
                g->SetCells(c + 1, r / sheets + 1, cells[size_t(r)][c]);
    }
    book->SetActiveSheet(Flags & 32 ? 0 : sheets - 1);
    const int shown = book->ActiveSheet();

    TProGridExcelIO io;
    io.SetProGridWorkbook(book);
    io.Options()->SetExportCellFormats(false);
    io.Options()->SetExportFormulas(false);
    const QString name = FuzzPath(QStringLiteral("fuzz_gridworkbook_trip.xls"));
    try {
        io.XLSExport(name, QString(), -1, 1, InsertInSheet_Clear);
    } catch (const std::exception &e) {
        FuzzFail("a workbook-mode export raised", QString::fromUtf8(e.what()) + QLatin1Char('\n') + FuzzShow(cells));
    }
    FUZZ_CHECK(book->ActiveSheet() == shown, QString::number(book->ActiveSheet()));

    TProGridWorkbook *back = Book(1);
    TProGridExcelIO in;
    in.SetProGridWorkbook(back);
    try {
        in.XLSImport(name);
    } catch (const std::exception &e) {
        FuzzFail("a workbook-mode export does not import", QString::fromUtf8(e.what()) + QLatin1Char('\n') + FuzzShow(cells));
    }
    CheckConsistent(back);
    FUZZ_CHECK(SheetNames(back) == names.mid(0, sheets), SheetNames(back).join(QLatin1Char('|')));
    // Sheet by sheet: each switch of the shown sheet stores one grid and loads another.
    for (int s = 0; s < sheets; ++s)
        for (int r = s; r < int(cells.size()); r += sheets)
            for (int c = 0; c < cells[size_t(r)].size(); ++c) {
                const QString want = CrLfLineBreaks(cells[size_t(r)][c]);
                const QString got = SheetText(back, s, c + 1, r / sheets + 1);
                FUZZ_CHECK(got == want, QStringLiteral("sheet %1 (%2, %3): %4 / %5\n%6")
                                            .arg(s)
                                            .arg(c + 1)
                                            .arg(r / sheets + 1)
                                            .arg(got, want, FuzzShow(cells)));
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    // The grids' events are handled after the sheets go, the events of their going too.
    const FuzzRun grids;
    const TRun run;
    if (Size < 1)
        return 0;
    if (Data[0] & 2)
        RoundTrip(Data, Size);
    else
        ImportAnyBytes(Data, Size);
    return 0;
}
