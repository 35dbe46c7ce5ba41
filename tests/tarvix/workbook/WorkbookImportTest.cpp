// Workbooks saved by other spreadsheet programs, opened as the data matrix through File > Open >
// Excel: the matrix holds the cells the sheet holds, each number as its cell holds it.
#include "framework/controls/UiSeam.h"
#include "tests/tarvix/cooccurrence/Fixture.h"
#include "workspace/ExcelExport.h"
#include "workspace/progressexcel.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>

namespace WorkbookImportTest {

QString Fixture(const QString &Name) { return TestDataPath(QStringLiteral("xls-import/") + Name); }

// The co-occurrence forms and the workbook commands' status and export forms.
class WorkbookImport : public CoOccurrenceFixture
{
protected:
    void SetUp() override
    {
        CoOccurrenceFixture::SetUp();
        Excelstatus = create<TExcelstatus>();
        ExportExcel = create<TExportExcel>();
    }

    void TearDown() override
    {
        destroy(ExportExcel);
        destroy(Excelstatus);
        CoOccurrenceFixture::TearDown();
    }

    static void Open(TMenuItem *Item, const QString &File)
    {
        TUiScript script;
        script.FileNameNext(File);
        Item->Click();
        EXPECT_TRUE(script.Messages().isEmpty()) << File.toStdString() << ": " << script.Messages().join('\n').toStdString();
    }

    static void OpenWorkbook(const QString &File) { Open(Tarvix->eXcelxls1, File); }

    void SaveWorkbookAs(const QString &Name) const
    {
        TUiScript script;
        script.FileNameNext(Path(Name));
        Tarvix->Excelxls3->Click();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }

    // The number a cell's text reads as, or nothing.
    static std::optional<double> Number(const QString &Text)
    {
        bool ok = false;
        const double v = Text.toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }

    // The observed C-score of the matrix.
    static QString ObservedCScore()
    {
        SetOptions(QStringLiteral("10"), QStringLiteral("1"));
        TUiScript script;
        RunAnalysis();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        for (const QString &line : Lines(CoOccurrence->Memo1))
            if (line.startsWith(QStringLiteral("Observed index = ")))
                return line;
        return QStringLiteral("<none>");
    }
};

// gnumeric's ROW records claim every column of the sheet; the matrix is the sheet's 24 sites.
TEST_F(WorkbookImport, GnumericWorkbookOpensAsTheLibreOfficeOne)
{
    OpenWorkbook(Fixture(QStringLiteral("vare_lo.xls")));
    const QString libreOffice = Shape(Tarvix->MainGrid);
    OpenWorkbook(Fixture(QStringLiteral("vare_gn.xls")));
    EXPECT_EQ(Tarvix->MainGrid->RowCount(), 45);
    EXPECT_EQ(Tarvix->MainGrid->ColCount(), 25);
    EXPECT_EQ(Shape(Tarvix->MainGrid), libreOffice);

    // Both give the cells the sheet holds: the text and the empty cell, and covers under "0.0".
    struct Cell
    {
        int Col, Row;
        const char *Text;
    };
    for (const Cell &c : {Cell{0, 0, "species"}, Cell{24, 0, "21"}, Cell{0, 44, "Cladphyl"}, Cell{8, 5, "tr"},
                          Cell{6, 2, ""}, Cell{2, 13, "0.02"}, Cell{2, 19, "0.03"}, Cell{12, 1, "0.02"}})
        EXPECT_EQ(Tarvix->MainGrid->Cells(c.Col, c.Row), c.Text) << c.Col << ", " << c.Row;
}

// Each column shows the row's value under another number format; the matrix takes the value.
TEST_F(WorkbookImport, NumbersArriveAsTheirCellsHoldThem)
{
    const double values[] = {1234.5678, 0.5, -3, 1e-7, 42, 0.125, 123456789.123, M_PI, 0.3};
    for (const char *file : {"probe_lo.xls", "probe_gn.xls"}) {
        SCOPED_TRACE(file);
        OpenWorkbook(Fixture(QString::fromLatin1(file)));
        TProStringGrid *g = Tarvix->MainGrid;
        ASSERT_EQ(g->RowCount(), 11);
        ASSERT_EQ(g->ColCount(), 11);
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= 10; ++c) {
                const QString text = g->Cells(c, r);
                // Fifteen significant digits, as the General format writes a number.
                const double want = QString::number(values[r - 1], 'g', 15).toDouble();
                EXPECT_EQ(Number(text), want) << g->Cells(c, 0).toStdString() << " " << text.toStdString();
            }
        EXPECT_EQ(g->Cells(0, 10), "date");
        EXPECT_EQ(g->Cells(1, 10), "2024-05-17");
    }
}

// Five covers of site "15" are 0.02 or 0.03 under "0.0": they stay presences.
TEST_F(WorkbookImport, CoOccurrenceOfTheWorkbookIsThatOfItsText)
{
    // The one text cell, a trace cover, is entered as a number in both.
    const auto traceAsCover = [] {
        ASSERT_EQ(Tarvix->MainGrid->Cells(8, 5), "tr");
        Tarvix->MainGrid->SetCells(8, 5, QStringLiteral("0.01"));
    };
    Open(Tarvix->Commadelimitedtxt1, Fixture(QStringLiteral("vare.txt")));
    traceAsCover();
    const QString text = ObservedCScore();
    OpenWorkbook(Fixture(QStringLiteral("vare_lo.xls")));
    traceAsCover();
    EXPECT_EQ(ObservedCScore(), text);
    // As worked out apart from the program from the sheet's values (rounded covers give 11.47252).
    EXPECT_EQ(text, "Observed index = 11.50951");
}

// Open, Save As Excel and open again: the same values.
TEST_F(WorkbookImport, EveryWorkbookComesBackTheSameAfterASave)
{
    for (const char *file : {"vare_lo.xls", "vare_gn.xls", "probe_lo.xls", "probe_gn.xls"}) {
        SCOPED_TRACE(file);
        OpenWorkbook(Fixture(QString::fromLatin1(file)));
        const QString opened = Shape(Tarvix->MainGrid);
        SaveWorkbookAs(QStringLiteral("again_") + QString::fromLatin1(file));
        Tarvix->New1Click(nullptr);
        OpenWorkbook(Path(QStringLiteral("again_") + QString::fromLatin1(file)));
        EXPECT_EQ(Shape(Tarvix->MainGrid), opened);
    }
}

} // namespace WorkbookImportTest
