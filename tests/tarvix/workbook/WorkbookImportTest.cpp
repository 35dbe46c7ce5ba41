// Workbooks saved by other spreadsheet programs, opened as the data matrix through File > Open >
// Excel: the matrix holds the cells the sheet holds, each number as its cell holds it.
#include "app/AnalysisLinks.h"
#include "framework/controls/UiSeam.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include "workspace/ExcelExport.h"
#include "workspace/progressexcel.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>

namespace WorkbookImportTest {

QString Fixture(const QString &Name) { return TestDataPath(QStringLiteral("xls-import/") + Name); }

class WorkbookImport : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Excelstatus = create<TExcelstatus>();
        ExportExcel = create<TExportExcel>();
        CoOccurrenceUserDefined = create<TCoOccurrenceUserDefined>();
        CoOccurrenceOpts = create<TCoOccurrenceOpts>();
        CoOccurrence = create<TCoOccurrence>();
        LinkAnalyses();
    }

    void TearDown() override
    {
        destroy(CoOccurrence);
        destroy(CoOccurrenceOpts);
        destroy(CoOccurrenceUserDefined);
        destroy(ExportExcel);
        destroy(Excelstatus);
        MainWindowFixture::TearDown();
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
        CoOccurrenceOpts->IterationsEdit->SetText(QStringLiteral("10"));
        CoOccurrenceOpts->RandomSeedEdit->SetText(QStringLiteral("1"));
        TUiScript script;
        WhileShown(CoOccurrence, [] { CoOccurrence->Run(); });
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        for (const QString &line : CoOccurrence->Memo1->Lines()->ToStringList())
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

    // Both give the cells the sheet holds: the text and the empty cell among the numbers.
    struct Cell
    {
        int Col, Row;
        const char *Text;
    };
    for (const Cell &c : {Cell{0, 0, "species"}, Cell{24, 0, "21"}, Cell{0, 44, "Cladphyl"}, Cell{8, 5, "tr"},
                          Cell{6, 2, ""}, Cell{12, 1, "0.02"}})
        EXPECT_EQ(Tarvix->MainGrid->Cells(c.Col, c.Row), c.Text) << c.Col << ", " << c.Row;
}

} // namespace WorkbookImportTest
