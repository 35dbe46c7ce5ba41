// Workbooks made by LibreOffice and gnumeric, opened into the grid and saved again: every value
// comes back as it went in, dates as the same day with a date format.
#include "IOFixture.h"

#include "framework/controls/Forms.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "xlsAdapter/numformat/duzUWbNumberFormat.h"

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
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    auto *wb = new TProGridWorkbook(&form);
    wb->SetBounds(0, 0, 600, 400);
    wb->SetParent(&form);
    Comp.SetProGridWorkbook(wb);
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

TEST_F(OtherProgramsRoundTrip, DatesShowInTheirFormatWhenTheyReadBackAndYearFirstOtherwise)
{
    // The locale reads dates month first (M/d/yyyy).
    struct DateCase
    {
        double Value;
        const char *Format;
        const char *Shown;
    };
    const std::vector<DateCase> cases = {
        {40606, "dd/mm/yyyy", "2011-03-04"},  // 04/03/2011 would read back as 3 April
        {36525, "dd/mm/yyyy", "1999-12-31"},  // 31/12/1999 would not read back at all
        {40606, "m/d/yyyy", "3/4/2011"},
        {40606, "yyyy\\-mm\\-dd", "2011-03-04"},
        {40606.75, "yyyy-mm-dd", "2011-03-04 18:00:00"},  // the format leaves the time out
        {40606.75, "m/d/yyyy h:mm", "3/4/2011 18:00"},
        {0.5, "h:mm", "12:00"},
        {40606, "d mmmm yyyy", "2011-03-04"},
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
        bool date = false, time = false;
        HasXlsDateTime(W.F.GetFormatList(W.F.GetCellFormat(r, 1)).Format, date, time);
        EXPECT_TRUE(date || time);
    }
}
