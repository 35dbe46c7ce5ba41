// Workbooks made by LibreOffice and gnumeric, opened into the grid and saved again: every value
// comes back as it went in, dates as the same day with a date format.
#include "IOFixture.h"

#include "framework/controls/Forms.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "xlsAdapter/numformat/duzUWbNumberFormat.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace gio;

namespace {

const char *const OtherProgramsBooks[] = {"libreoffice-three-sheets.xls", "gnumeric-three-sheets.xls"};

struct OpenedBook
{
    explicit OpenedBook(const QString &Path) : F(nullptr)
    {
        F.Connect();
        F.OpenFile(Path);
    }
    ~OpenedBook() { F.Disconnect(); }
    TXLSFile F;
};

bool ShowsADate(TXLSFile &F, int r, int c)
{
    bool date = false, time = false;
    HasXlsDateTime(F.GetFormatList(F.GetCellFormat(r, c)).Format, date, time);
    return date;
}

// Sheet Sheet of the two files, cell by cell: the same value of the same kind; a number shown as
// a date is the same number shown as a date again.
void ExpectSameValues(const QString &Original, int OriginalSheet, const QString &Written, int WrittenSheet)
{
    OpenedBook O(Original), W(Written);
    O.F.SetActiveSheet(OriginalSheet);
    W.F.SetActiveSheet(WrittenSheet);
    for (int r = 1; r <= O.F.MaxRow(); ++r)
        for (int c = 1; c <= O.F.MaxCol(); ++c) {
            SCOPED_TRACE(QStringLiteral("sheet %1 row %2 column %3").arg(OriginalSheet).arg(r).arg(c).toStdString());
            const Variant o = O.F.GetCellValue(r, c);
            const Variant w = W.F.GetCellValue(r, c);
            switch (o.VType()) {
            case varEmpty: EXPECT_EQ(w.VType(), varEmpty); break;
            case varDouble:
                if (w.VType() != varDouble) {
                    ADD_FAILURE() << "not a number: " << w.AsString().toStdString();
                    break;
                }
                EXPECT_EQ(w.AsDouble(), o.AsDouble());
                EXPECT_EQ(ShowsADate(W.F, r, c), ShowsADate(O.F, r, c));
                break;
            default:
                EXPECT_EQ(w.VType(), o.VType());
                EXPECT_EQ(w.AsString(), o.AsString());
            }
        }
}

// A CSV file as rows of fields: fields split at commas outside double quotes, "" inside them one
// quote.
std::vector<QStringList> ReadCsv(const QString &Path)
{
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
    const QString Text = QString::fromUtf8(f.readAll());
    std::vector<QStringList> Rows;
    QStringList Row;
    QString Field;
    bool Quoted = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text[i];
        if (Quoted) {
            if (ch == QLatin1Char('"') && i + 1 < Text.size() && Text[i + 1] == QLatin1Char('"'))
                Field += Text[++i];
            else if (ch == QLatin1Char('"'))
                Quoted = false;
            else
                Field += ch;
        } else if (ch == QLatin1Char('"')) {
            Quoted = true;
        } else if (ch == QLatin1Char(',')) {
            Row << Field;
            Field.clear();
        } else if (ch == QLatin1Char('\n')) {
            Rows.push_back(Row << Field);
            Row.clear();
            Field.clear();
        } else if (ch != QLatin1Char('\r')) {
            Field += ch;
        }
    }
    return Rows;
}

// A cell whose shown text LibreOffice computes as it opens the file: the file caches another.
struct TComputedOnOpen
{
    int Row, Col;
    const char *Cached;
};

// Sheet Sheet of the written file shows, cell for cell, what the CSV LibreOffice wrote of the
// original shows ("save cell contents as shown"): each value rendered with its cell's format.
void ExpectShownAs(const QString &Written, int Sheet, const QString &Csv, const std::vector<TComputedOnOpen> &Computed)
{
    std::vector<QStringList> Want = ReadCsv(Csv);
    for (const TComputedOnOpen &x : Computed)
        Want[size_t(x.Row - 1)][x.Col - 1] = QString::fromLatin1(x.Cached);
    ASSERT_FALSE(Want.empty());
    OpenedBook W(Written);
    W.F.SetActiveSheet(Sheet);
    const int Rows = std::max<int>(W.F.MaxRow(), int(Want.size()));
    const int Cols = std::max<int>(W.F.MaxCol(), int(Want[0].size()));
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Cols; ++c) {
            const QStringList *Line = size_t(r) <= Want.size() ? &Want[size_t(r - 1)] : nullptr;
            const QString Expected = Line && c <= Line->size() ? (*Line)[c - 1] : QString();
            int32_t Color = 0;
            const QString Shown = XlsFormatValue(W.F.GetCellValue(r, c), W.F.GetFormatList(W.F.GetCellFormat(r, c)).Format,
                                                 W.F.Options1904Dates(), Color);
            EXPECT_EQ(Shown, Expected) << "sheet " << Sheet << " row " << r << " column " << c;
        }
}

class OtherProgramsRoundTrip : public IO
{
protected:
    OtherProgramsRoundTrip()
    {
        // As the main window sets the component up.
        Comp.SetGridStartRow(0);
        Comp.SetGridStartCol(0);
        Comp.SetUseUnicode(false);
        Comp.Options()->SetExportOverwrite(omAlways);
    }

    // A workbook control on a form, made on first use.
    TProGridWorkbook *WorkbookControl()
    {
        if (!Form) {
            Form = std::make_unique<TForm>(nullptr);
            Form->SetBounds(0, 0, 640, 480);
            Control = new TProGridWorkbook(Form.get());
            Control->SetBounds(0, 0, 600, 400);
            Control->SetParent(Form.get());
        }
        return Control;
    }

    std::unique_ptr<TForm> Form;
    TProGridWorkbook *Control = nullptr;
};

} // namespace

TEST_F(OtherProgramsRoundTrip, TheFirstSheetThroughTheGridKeepsEveryValueAndEveryDate)
{
    for (const char *name : OtherProgramsBooks) {
        SCOPED_TRACE(name);
        const QString In = TestDataPath(QStringLiteral("xls-roundtrip/") + QLatin1String(name));
        const QString Out = Dir.filePath(QStringLiteral("again.xls"));
        Comp.XLSImport(In);
        Comp.XLSExport(Out, QString(), -1, 1, InsertInSheet_Clear);
        ExpectSameValues(In, 1, Out, 1);

        OpenedBook W(Out);
        W.F.SetActiveSheet(1);
        EXPECT_EQ(W.F.GetCellValue(5, 2).AsDouble(), 40606.0);
        EXPECT_EQ(W.F.GetCellValue(5, 3).AsDouble(), 36525.0);
    }
}

TEST_F(OtherProgramsRoundTrip, EverySheetThroughTheWorkbookControlKeepsItsValues)
{
    Comp.SetProGridWorkbook(WorkbookControl());
    for (const char *name : OtherProgramsBooks) {
        SCOPED_TRACE(name);
        const QString In = TestDataPath(QStringLiteral("xls-roundtrip/") + QLatin1String(name));
        const QString Out = Dir.filePath(QStringLiteral("again.xls"));
        Comp.XLSImport(In);
        Comp.XLSExport(Out, QString(), -1, 1, InsertInSheet_Clear);
        OpenedBook W(Out);
        ASSERT_EQ(W.F.SheetCount(), 3);
        for (int s = 1; s <= 3; ++s)
            ExpectSameValues(In, s, Out, s);
    }
}

// A date or time comes in as its format shows it, whether or not typed entry reads that text back,
// and goes out as the same moment in the same format.
TEST_F(OtherProgramsRoundTrip, DatesComeInAsTheirFormatShowsThemAndGoOutAsTheSameMoment)
{
    // The locale reads dates month first (M/d/yyyy).
    struct DateCase
    {
        double Value;
        const char *Format;
        const char *Shown;
    };
    const std::vector<DateCase> cases = {
        {40606, "dd/mm/yyyy", "04/03/2011"},  // would read back as 3 April
        {36525, "dd/mm/yyyy", "31/12/1999"},  // would not read back at all
        {40606, "m/d/yyyy", "3/4/2011"},
        {40606, "yyyy\\-mm\\-dd", "2011-03-04"},
        {40606.75, "yyyy-mm-dd", "2011-03-04"},  // the format leaves the time out
        {40606.75, "m/d/yyyy h:mm", "3/4/2011 18:00"},
        {0.5, "h:mm", "12:00"},
        {40606, "d mmmm yyyy", "4 March 2011"},
        {45429, "dd.mm.yyyy", "17.05.2024"},
        {45429, "d-mmm-yy", "17-May-24"},
        {45429, "mmm-yy", "May-24"},
        {45429 + 14.5 / 24, "dd/mm/yy hh:mm", "17/05/24 14:30"},
        // One binary step below 02:30, as LibreOffice keeps it; and 23:59 one step above.
        {std::nextafter(2.5 / 24, 0.0), "hh:mm", "02:30"},
        {std::nextafter(23.0 / 24 + 59.0 / 1440, 1.0), "hh:mm", "23:59"},
    };
    const QString In = Book([&](TXLSFile &F) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const int r = int(i) + 1;
            F.SetCellValue(r, 1, Variant(cases[i].Value));
            F.SetCellFormat(r, 1, NumberFormat(F, QString::fromLatin1(cases[i].Format)));
        }
    });
    const QString Out = Dir.filePath(QStringLiteral("again.xls"));
    Comp.XLSImport(In);
    Comp.XLSExport(Out, QString(), -1, 1, InsertInSheet_Clear);
    OpenedBook W(Out);
    W.F.SetActiveSheet(1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Format);
        const int r = int(i) + 1;
        EXPECT_EQ(Grid.Cells(0, r - 1), QString::fromLatin1(cases[i].Shown));
        EXPECT_EQ(W.F.GetCellValue(r, 1).AsDouble(), cases[i].Value);
        // The written file shows the date in its own format again.
        int32_t Color = 0;
        EXPECT_EQ(XlsFormatValue(W.F.GetCellValue(r, 1), W.F.GetFormatList(W.F.GetCellFormat(r, 1)).Format, false, Color),
                  XlsFormatValue(Variant(cases[i].Value), QString::fromLatin1(cases[i].Format), false, Color));
    }
}

// A date typed into the grid, or an imported one changed there, is written to show as the grid
// shows it; typed entry alone gives every date the locale's short date format.
TEST_F(OtherProgramsRoundTrip, ADateTypedIntoTheGridIsWrittenToShowAsTheGridShowsIt)
{
    const QString In = Book([&](TXLSFile &F) {
        for (int r = 1; r <= 2; ++r)
            F.SetCellValueX(r, 1, TXlsCellValue{Variant(40606.0), NumberFormat(F, QStringLiteral("dd/mm/yyyy")), false});
    });
    Comp.XLSImport(In);
    ASSERT_EQ(Grid.Cells(0, 1), QStringLiteral("04/03/2011"));
    Grid.SetCells(0, 1, QStringLiteral("2012-01-02"));
    const char *const Typed[] = {"2011-03-04", "3/4/11", "03/04/2011", "3/4/2011", "2011-03-04 18:00:00",
                                 "3/4/2011 18:00", "12:00", "6:05 PM"};
    Grid.SetRowCount(2 + int(std::size(Typed)));
    for (size_t i = 0; i < std::size(Typed); ++i)
        Grid.SetCells(0, 2 + int(i), QString::fromLatin1(Typed[i]));
    const QString Out = Dir.filePath(QStringLiteral("again.xls"));
    Comp.XLSExport(Out, QString(), -1, 1, InsertInSheet_Clear);

    OpenedBook W(Out);
    W.F.SetActiveSheet(1);
    const auto Shown = [&](int r) {
        int32_t Color = 0;
        return XlsFormatValue(W.F.GetCellValue(r, 1), W.F.GetFormatList(W.F.GetCellFormat(r, 1)).Format, false, Color);
    };
    EXPECT_EQ(Shown(1), QStringLiteral("04/03/2011"));
    EXPECT_EQ(Shown(2), QStringLiteral("2012-01-02"));
    for (size_t i = 0; i < std::size(Typed); ++i)
        EXPECT_EQ(Shown(3 + int(i)), QString::fromLatin1(Typed[i]));
}

TEST_F(OtherProgramsRoundTrip, TheWrittenFileShowsEveryCellAsTheOriginalDoesFromTheGridAndTheWorkbookControl)
{
    for (const bool Workbook : {false, true}) {
        if (Workbook)
            Comp.SetProGridWorkbook(WorkbookControl());
        for (const char *name : OtherProgramsBooks) {
            SCOPED_TRACE(std::string(name) + (Workbook ? " through the workbook control" : " through the grid"));
            const QString Base = QStringLiteral("xls-roundtrip/") + QString::fromLatin1(name).chopped(4);
            const QString Out = Dir.filePath(QStringLiteral("again.xls"));
            Comp.XLSImport(TestDataPath(Base + QStringLiteral(".xls")));
            Comp.XLSExport(Out, QString(), -1, 1, InsertInSheet_Clear);
            // LibreOffice caches 0 as the result of its text formula ="a"&"b" and shows "ab", which
            // it computes on opening its own file.
            std::vector<TComputedOnOpen> Computed;
            if (Base.contains(QLatin1String("libreoffice")))
                Computed.push_back({6, 4, "0"});
            for (int s = 1; s <= (Workbook ? 3 : 1); ++s)
                ExpectShownAs(Out, s, TestDataPath(Base + QStringLiteral(".sheet%1.csv").arg(s)),
                              s == 1 ? Computed : std::vector<TComputedOnOpen>{});
        }
    }
}
