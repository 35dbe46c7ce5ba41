// Workbooks saved by other spreadsheet programs, opened as the data matrix through File > Open >
// Excel: the matrix holds the cells the sheet holds, each number as its cell holds it.
#include "framework/controls/UiSeam.h"
#include "tests/progrid/gridio/IOFixture.h"
#include "tests/tarvix/cooccurrence/Fixture.h"
#include "workspace/ExcelExport.h"
#include "workspace/progressexcel.h"
#include "framework/rtl/Variants.h"
#include "xlsAdapter/file/duzUXlsFile.h"
#include "xlsAdapter/numformat/duzUWbNumberFormat.h"

#include <QFile>
#include <QStringList>
#include <functional>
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

// A workbook written here, by the engine's own file object: sheets of Fill's cells, the one
// Selected the file opens on.
QString Written(const QString &Path, int Sheets, int Selected, const std::function<void(TXLSFile &)> &Fill)
{
    return gio::WriteBook(
        Path,
        [&](TXLSFile &F) {
            Fill(F);
            F.SelectSheet(Selected);
        },
        Sheets);
}

// Writes Rows (cells joined by "|") from row 1 and column 1 of the file's active sheet, numbers
// as numbers.
void PutRows(TXLSFile &F, const QStringList &Rows)
{
    for (int r = 0; r < Rows.size(); ++r) {
        const QStringList cells = Rows[r].split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c) {
            bool number = false;
            const double v = cells[c].toDouble(&number);
            F.SetCellValue(r + 1, c + 1, number ? Variant(v) : Variant(cells[c]));
        }
    }
}

const QStringList kBanded = {QStringLiteral("species|s1|s2|s3|s4"), QStringLiteral("sp1|0|0|1|1"),
                             QStringLiteral("sp2|0|0|1|1"),         QStringLiteral("sp3|0|0|1|1"),
                             QStringLiteral("sp4|1|0|0|0"),         QStringLiteral("sp5|1|0|0|0")};

// Rows below the data that hold no value (filled blank cells, a row with a height of its own)
// make no species: the matrix is the data's, as other spreadsheet programs show it, and the
// C-score is that of the data.
TEST_F(WorkbookImport, RowsBelowTheDataThatHoldNoValueMakeNoSpecies)
{
    QString text = kBanded.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    text.replace(QLatin1Char('|'), QLatin1Char(' '));
    Open(Tarvix->Spacedelimitedtext1, Write(QStringLiteral("banded.txt"), text.toLatin1()));
    const QString data = Shape(Tarvix->MainGrid);
    ASSERT_EQ(data, kBanded.join(QLatin1Char('/')));
    const QString cScore = ObservedCScore();
    // (2 x 1) for each of the 6 pairs of a species of s3 and s4 with one of s1, over 10 pairs.
    EXPECT_EQ(cScore, "Observed index = 1.20000");

    const QString own = Written(Path(QStringLiteral("banded_own.xls")), 1, 1, [](TXLSFile &F) {
        PutRows(F, kBanded);
        TWbFormat f = F.GetFormatList(15);
        f.FillPattern.Pattern = 2;
        f.FillPattern.FgColorIndex = 13;
        const int32_t filled = F.AddFormat(f);
        for (int r = 8; r <= 11; ++r)
            for (int c = 1; c <= 5; ++c)
                F.SetCellFormat(r, c, filled);
        F.SetRowHeight(41, 680);
        F.SetColumnFormat(9, filled);
    });
    for (const QString &file : {Fixture(QStringLiteral("banded_lo.xls")), Fixture(QStringLiteral("banded_gn.xls")), own}) {
        SCOPED_TRACE(file.toStdString());
        Tarvix->New1Click(nullptr);
        OpenWorkbook(file);
        EXPECT_EQ(Shape(Tarvix->MainGrid), data);
        EXPECT_EQ(ObservedCScore(), cScore);
    }
}

// A picture, a chart or a drawing beside or below the data (saved by LibreOffice Calc) is no part
// of the matrix: it makes no species and no sites, and the C-score is that of the data.
TEST_F(WorkbookImport, PicturesAndDrawingsBesideTheDataMakeNoSpeciesOrSites)
{
    Open(Tarvix->Commadelimitedtxt1,
         Write(QStringLiteral("pictured.txt"), ",s1,s2,s3,s4\r\nsp1,1,0,1,1\r\nsp2,0,1,1,0\r\nsp3,1,1,0,0\r\n"
                                               "sp4,0,0,1,1\r\nsp5,1,0,0,1\r\n"));
    const QString data = Shape(Tarvix->MainGrid);
    ASSERT_EQ(Tarvix->MainGrid->RowCount(), 6);
    ASSERT_EQ(Tarvix->MainGrid->ColCount(), 5);
    const QString cScore = ObservedCScore();
    // By hand: the ten pairs of species score (r1 - S)(r2 - S) = 2, 2, 0, 0, 1, 1, 4, 4, 1, 1.
    EXPECT_EQ(cScore, "Observed index = 1.60000");
    // A picture at rows 13 and 14 below the data; one at column J beside it; a chart at columns G
    // to I and two boxes from rows 10 and 15.
    for (const char *file : {"picbelow_lo.xls", "picright_lo.xls", "drawings_lo.xls"}) {
        SCOPED_TRACE(file);
        Tarvix->New1Click(nullptr);
        OpenWorkbook(Fixture(QString::fromLatin1(file)));
        EXPECT_EQ(Shape(Tarvix->MainGrid), data);
        EXPECT_EQ(ObservedCScore(), cScore);
    }
}

// A picture laid over the data (a PNG over a block of counts, the same picture as a JPEG, JPEGs
// over the corner title and over counts; saved by LibreOffice Calc) changes no value and moves none:
// the matrix is the sheet as LibreOffice gives it as comma text, and so is the C-score.
TEST_F(WorkbookImport, APictureOverTheDataChangesNoValue)
{
    const struct
    {
        const char *Workbook, *Text, *CScore;
    } cases[] = {
        // Every count a presence: no species pair has a site apart.
        {"picover_lo.xls", "picover_lo.csv", "Observed index = 0.00000"},
        {"picover_jpg_lo.xls", "picover_lo.csv", "Observed index = 0.00000"},
        // Worked out apart from the program from LibreOffice's text: 25 over 28 pairs.
        {"picorner_lo.xls", "picorner_lo.csv", "Observed index = 0.89286"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Workbook);
        Open(Tarvix->Commadelimitedtxt1, Fixture(QString::fromLatin1(c.Text)));
        const QString data = Shape(Tarvix->MainGrid);
        EXPECT_EQ(ObservedCScore(), c.CScore);
        Tarvix->New1Click(nullptr);
        OpenWorkbook(Fixture(QString::fromLatin1(c.Workbook)));
        TProStringGrid *g = Tarvix->MainGrid;
        EXPECT_EQ(Shape(g), data);
        for (int r = 0; r < g->RowCount(); ++r)
            for (int col = 0; col < g->ColCount(); ++col)
                EXPECT_FALSE(g->IsMergedCell(col, r)) << col << "," << r;
        EXPECT_EQ(ObservedCScore(), c.CScore);
    }
}

// The sheet a workbook was saved on comes in, as it opens in a spreadsheet program; one that holds
// no value (an empty sheet, a chart sheet) cannot be the matrix, and sheet 1 comes in.
TEST_F(WorkbookImport, TheSheetTheWorkbookOpensOnComesIn)
{
    OpenWorkbook(Fixture(QStringLiteral("active2_gn.xls")));
    TProStringGrid *g = Tarvix->MainGrid;
    EXPECT_EQ(g->RowCount(), 25);
    EXPECT_EQ(g->ColCount(), 17);
    EXPECT_EQ(Tarvix->Caption(), QStringLiteral("Tarvix Professional: active2_gn.xls"));
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("N"));
    EXPECT_EQ(g->Cells(14, 0), QStringLiteral("pH"));
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("18"));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("19.8"));

    const auto twoSheets = [this](const QString &Name, int Selected, bool SecondHoldsData) {
        return Written(Path(Name), 3, Selected, [SecondHoldsData](TXLSFile &F) {
            PutRows(F, {QStringLiteral("species|a"), QStringLiteral("first|1")});
            F.SetActiveSheet(2);
            if (SecondHoldsData)
                PutRows(F, {QStringLiteral("species|b"), QStringLiteral("second|1")});
        });
    };
    const QString chart = twoSheets(QStringLiteral("chart.xls"), 3, true);
    gio::MakeChartSheet(chart, 3);
    const struct
    {
        QString File;
        const char *Matrix;
    } cases[] = {
        {twoSheets(QStringLiteral("first.xls"), 1, true), "species|a/first|1"},
        {twoSheets(QStringLiteral("second.xls"), 2, true), "species|b/second|1"},
        {twoSheets(QStringLiteral("empty.xls"), 2, false), "species|a/first|1"},
        {chart, "species|a/first|1"},
        {Fixture(QStringLiteral("vare_lo.xls")), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        Tarvix->New1Click(nullptr);
        OpenWorkbook(c.File);
        if (c.Matrix)
            EXPECT_EQ(Shape(g), QString::fromUtf8(c.Matrix));
        else
            EXPECT_EQ(g->Cells(0, 44), QStringLiteral("Cladphyl"));
    }
}

// A workbook without a value on the sheet it opens on or on sheet 1 holds no matrix: the open says
// so and the matrix, with its name, stays.
TEST_F(WorkbookImport, AWorkbookWithoutValuesToTakeKeepsTheMatrix)
{
    const QString blank = Written(Path(QStringLiteral("blank.xls")), 2, 2, [](TXLSFile &F) {
        F.SetRowHeight(3, 600);
        F.SetActiveSheet(2);
        F.SetCellFormat(2, 2, F.AddFormat(F.GetFormatList(15)));
    });
    const QString chart = Written(Path(QStringLiteral("chartonly.xls")), 2, 2, [](TXLSFile &) {});
    gio::MakeChartSheet(chart, 2);
    for (const QString &file : {blank, chart}) {
        SCOPED_TRACE(file.toStdString());
        SetMatrix({{1, 0}, {0, 1}});
        const QString before = Shape(Tarvix->MainGrid);
        const QString name = Tarvix->FileName;
        TUiScript script;
        script.FileNameNext(file);
        Tarvix->eXcelxls1->Click();
        EXPECT_EQ(script.Messages(), QStringList{QStringLiteral("Error opening file: no values on the active sheet or on sheet 1.")});
        EXPECT_EQ(Shape(Tarvix->MainGrid), before);
        EXPECT_EQ(Tarvix->FileName, name);
    }
}

// A sheet of titles alone holds no matrix: opened after a larger one it is refused, as a text file of
// one line or of one cell per line is, and the matrix, its name and the caption stay. A sheet of
// one species at one site opens as it is, with nothing of the matrix before left over.
TEST_F(WorkbookImport, ASheetOfTitlesAloneIsRefusedAndTheMatrixStays)
{
    const auto sheet = [this](const QString &Name, const QStringList &Rows) {
        return Written(Path(Name), 1, 1, [&Rows](TXLSFile &F) { PutRows(F, Rows); });
    };
    const QString titleRow = sheet(QStringLiteral("titlerow.xls"), {QStringLiteral("species|s1|s2|s3")});
    const QString titleColumn = sheet(QStringLiteral("titlecolumn.xls"), {QStringLiteral("species"), QStringLiteral("sp1"),
                                                                          QStringLiteral("sp2"), QStringLiteral("sp3")});
    const struct
    {
        QString File;
        const char *Message;
    } refused[] = {
        {titleRow, "Row and Column counts incorrect: the sheet's values fill 1 row and 4 columns; a matrix needs a "
                   "title row and at least one species below it, a title column and at least one site beside it."},
        {titleColumn, "Row and Column counts incorrect: the sheet's values fill 4 rows and 1 column; a matrix needs "
                      "a title row and at least one species below it, a title column and at least one site beside it."},
    };
    // After a text matrix (44 x 24) and after a workbook one (its caption without the directory).
    for (const QString &first : {Fixture(QStringLiteral("vare.txt")), Fixture(QStringLiteral("vare_lo.xls"))})
        for (const auto &c : refused) {
            SCOPED_TRACE((first + QStringLiteral(" then ") + c.File).toStdString());
            if (first.endsWith(QStringLiteral(".txt")))
                Open(Tarvix->Commadelimitedtxt1, first);
            else
                OpenWorkbook(first);
            const QString before = Shape(Tarvix->MainGrid);
            const QString name = Tarvix->FileName, caption = Tarvix->Caption();
            TUiScript script;
            script.FileNameNext(c.File);
            Tarvix->eXcelxls1->Click();
            EXPECT_EQ(script.Messages(), QStringList{QString::fromUtf8(c.Message)});
            EXPECT_EQ(Shape(Tarvix->MainGrid), before);
            EXPECT_EQ(Tarvix->MainGrid->RowCount(), 45);
            EXPECT_EQ(Tarvix->MainGrid->ColCount(), 25);
            EXPECT_EQ(Tarvix->FileName, name);
            EXPECT_EQ(Tarvix->Caption(), caption);
        }

    OpenWorkbook(sheet(QStringLiteral("one.xls"), {QStringLiteral("species|s1"), QStringLiteral("sp1|1")}));
    EXPECT_EQ(Shape(Tarvix->MainGrid), QStringLiteral("species|s1/sp1|1"));
    EXPECT_EQ(Tarvix->Caption(), QStringLiteral("Tarvix Professional: one.xls"));
    // The titles stay locked as they were.
    EXPECT_EQ(Tarvix->MainGrid->FixedRows(), 1);
    EXPECT_EQ(Tarvix->MainGrid->FixedCols(), 1);
}

// Sampling dates as site titles in six formats, and an hh:mm column whose 02:30 LibreOffice keeps
// one binary step below it: every cell comes in as LibreOffice shows it (its comma text; gnumeric
// shows the same), and a save writes each date and time back as the same moment in its own format.
TEST_F(WorkbookImport, DatesComeInAsTheSheetShowsThemAndGoOutAsTheSameMoment)
{
    QFile csv(Fixture(QStringLiteral("dates_lo.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList shown = QString::fromUtf8(csv.readAll()).trimmed().split(QLatin1Char('\n'));
    for (const char *file : {"dates_lo.xls", "dates_gn.xls"}) {
        SCOPED_TRACE(file);
        OpenWorkbook(Fixture(QString::fromLatin1(file)));
        TProStringGrid *g = Tarvix->MainGrid;
        ASSERT_EQ(g->RowCount(), shown.size());
        for (int r = 0; r < shown.size(); ++r) {
            const QStringList cells = shown[r].split(QLatin1Char(','));
            ASSERT_EQ(g->ColCount(), cells.size());
            for (int c = 0; c < cells.size(); ++c)
                EXPECT_EQ(g->Cells(c, r), cells[c]) << c << ", " << r;
        }
        const QString saved = QStringLiteral("again_") + QString::fromLatin1(file);
        SaveWorkbookAs(saved);
        const auto values = [](const QString &Path) {
            TXLSFile F(nullptr);
            F.Connect();
            F.OpenFile(Path);
            F.SetActiveSheet(1);
            QStringList cells;
            for (int r = 1; r <= 4; ++r)
                for (int c = 1; c <= 8; ++c) {
                    const Variant v = F.GetCellValue(r, c);
                    int32_t color = 0;
                    const QString text = XlsFormatValue(v, F.GetFormatList(F.GetCellFormat(r, c)).Format, false, color);
                    // Every bit of a number, and the text its format shows.
                    cells << (VarIsStr(v) ? v.AsString()
                                          : QString::number(v.AsDouble(), 'g', 17) + QLatin1Char(' ') + text);
                }
            F.Disconnect();
            return cells;
        };
        EXPECT_EQ(values(Path(saved)), values(Fixture(QString::fromLatin1(file))));
        const QString opened = Shape(g);
        OpenWorkbook(Path(saved));
        EXPECT_EQ(Shape(g), opened);
    }
}

// Open, Save As Excel and open again: the same values.
TEST_F(WorkbookImport, EveryWorkbookComesBackTheSameAfterASave)
{
    for (const char *file : {"vare_lo.xls", "vare_gn.xls", "probe_lo.xls", "probe_gn.xls", "dates_lo.xls", "dates_gn.xls", "banded_lo.xls",
                             "banded_gn.xls", "active2_gn.xls", "picbelow_lo.xls", "picright_lo.xls", "drawings_lo.xls",
                             "picover_lo.xls", "picover_jpg_lo.xls", "picorner_lo.xls"}) {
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
