// Import and export with a tabbed workbook control attached: every sheet of a file into a grid
// sheet of its name, and every grid sheet into a sheet of a new file.
#include "IOFixture.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/files/ProGridWorkbook.h"

#include <QFile>
#include <vector>

using namespace gio;

namespace {

using NameList = std::vector<QString>;

class WorkbookMode : public IO
{
protected:
    WorkbookMode()
    {
        form.SetBounds(0, 0, 640, 480);
        wb = NewControl();
        Comp.SetProGridWorkbook(wb);
    }

    TProGridWorkbook *NewControl()
    {
        auto *w = new TProGridWorkbook(&form);
        w->SetBounds(0, 0, 600, 400);
        w->SetParent(&form);
        return w;
    }

    static NameList SheetNames(TProGridWorkbook *w)
    {
        NameList n;
        for (int i = 0; i < w->Sheets()->Count(); ++i)
            n.push_back(w->Sheets()->Items(i)->Name());
        return n;
    }

    // The text of grid cell (Col, Row) of sheet Sheet, shown for the asking.
    static QString SheetCell(TProGridWorkbook *w, int Sheet, int Col, int Row)
    {
        w->SetActiveSheet(Sheet);
        return w->Grid()->Cells(Col, Row);
    }

    // Three sheets North, South and East, each with its name in A1 and its number in B2; the file
    // opens on South.
    QString ThreeSheets()
    {
        return Book(
            [](TXLSFile &F) {
                const char *names[] = {"North", "South", "East"};
                for (int i = 1; i <= 3; ++i) {
                    F.SetActiveSheet(i);
                    F.SetActiveSheetName(QString::fromLatin1(names[i - 1]));
                    F.SetCellValue(1, 1, Variant(QString::fromLatin1(names[i - 1])));
                    F.SetCellValue(2, 2, Variant(double(i)));
                }
                F.SelectSheet(2);
            },
            QStringLiteral("three.xls"), 3);
    }

    TForm form{nullptr};
    TProGridWorkbook *wb = nullptr;
};

TEST_F(WorkbookMode, EverySheetArrivesInAGridSheetOfItsName)
{
    const QString path = ThreeSheets();
    int progressSheets = 0;
    Comp.OnProgress = [&](TObject *, int, int SheetTot, int, int) { progressSheets = SheetTot; };

    Comp.XLSImport(path);
    EXPECT_EQ(SheetNames(wb), (NameList{"North", "South", "East"}));
    EXPECT_EQ(wb->TabSet()->Tabs()->Count(), 3);
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(progressSheets, 3);
    ASSERT_EQ(Comp.SheetNamesCount(), 3);
    EXPECT_EQ(Comp.GetSheetNames(2), QStringLiteral("East"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SheetCell(wb, i, 1, 1), SheetNames(wb)[size_t(i)]) << i;
        EXPECT_EQ(SheetCell(wb, i, 2, 2), QString::number(i + 1)) << i;
    }

    // Again with the file's own active sheet selected at the end: the sheets are replaced, not added.
    Comp.Options()->SetImportActiveSheet(true);
    Comp.XLSImport(path);
    EXPECT_EQ(SheetNames(wb), (NameList{"North", "South", "East"}));
    EXPECT_EQ(wb->ActiveSheet(), 1);
    EXPECT_EQ(wb->Grid()->Cells(1, 1), QStringLiteral("South"));

    // A sheet asked for by number or name goes into the current grid sheet alone.
    wb->SetActiveSheet(0);
    Comp.XLSImport(path, QStringLiteral("east"));
    EXPECT_EQ(SheetNames(wb), (NameList{"North", "South", "East"}));
    EXPECT_EQ(wb->Grid()->Cells(1, 1), QStringLiteral("East"));
}

TEST_F(WorkbookMode, ARefusedFileLeavesTheSheetsAsTheyWere)
{
    wb->SetActiveSheet(0);
    wb->Grid()->SetCells(1, 1, QStringLiteral("kept"));
    const QString junk = Dir.filePath(QStringLiteral("junk.xls"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(700, 'x'));
    }
    // A text file yields a workbook without sheets, which would only take the sheets away.
    const QString text = Dir.filePath(QStringLiteral("table.csv"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\n1,2\n");
    }
    for (const QString &path : {junk, text, Dir.filePath(QStringLiteral("missing.xls"))}) {
        EXPECT_THROW(Comp.XLSImport(path), Exception) << path.toStdString();
        EXPECT_EQ(SheetNames(wb), (NameList{"Sheet 1", "Sheet 2", "Sheet 3"}));
        EXPECT_EQ(wb->ActiveSheet(), 0);
        EXPECT_EQ(wb->Grid()->Cells(1, 1), QStringLiteral("kept"));
    }

    Comp.SetProGridWorkbook(nullptr);
    EXPECT_THROW(Comp.XLSImport(ThreeSheets()), Exception);
}

TEST_F(WorkbookMode, ExportWritesOneSheetPerGridSheetThatImportsBackTheSame)
{
    wb->Sheets()->Clear();
    wb->AddSheet(QStringLiteral("a"));
    wb->Grid()->SetCells(1, 1, QStringLiteral("in a"));
    wb->Grid()->SetCells(2, 3, QStringLiteral("7"));
    wb->AddSheet(QStringLiteral("b"));
    wb->Grid()->SetCells(1, 1, QStringLiteral("in b"));
    wb->SetActiveSheet(0);
    std::vector<int> sheetsWritten;
    Comp.OnProgress = [&](TObject *, int SheetNum, int SheetTot, int, int) {
        if (sheetsWritten.empty() || sheetsWritten.back() != SheetNum)
            sheetsWritten.push_back(SheetNum);
        EXPECT_EQ(SheetTot, 2);
    };

    const QString path = Dir.filePath(QStringLiteral("out.xls"));
    Comp.XLSExport(path, QString(), -1, 1, InsertInSheet_Clear);
    EXPECT_EQ(sheetsWritten, (std::vector<int>{1, 2}));
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(wb->Grid()->Cells(1, 1), QStringLiteral("in a"));

    {
        TXLSFile F(nullptr);
        F.Connect();
        F.OpenFile(path);
        ASSERT_EQ(F.SheetCount(), 2);
        const char *names[] = {"a", "b"};
        const char *texts[] = {"in a", "in b"};
        for (int i = 1; i <= 2; ++i) {
            F.SetActiveSheet(i);
            EXPECT_EQ(F.ActiveSheetName(), QString::fromLatin1(names[i - 1]));
            EXPECT_FALSE(F.ActiveSheetName().startsWith(QLatin1String("_xx_@")));
            EXPECT_EQ(F.GetCellValue(1, 1).AsString(), QString::fromLatin1(texts[i - 1]));
        }
        F.SetActiveSheet(1);
        EXPECT_DOUBLE_EQ(F.GetCellValue(3, 2).AsDouble(), 7.0);
        F.Disconnect();
    }

    TProGridWorkbook *back = NewControl();
    Comp.SetProGridWorkbook(back);
    Comp.XLSImport(path);
    EXPECT_EQ(SheetNames(back), (NameList{"a", "b"}));
    EXPECT_EQ(SheetCell(back, 0, 1, 1), QStringLiteral("in a"));
    EXPECT_EQ(SheetCell(back, 0, 2, 3), QStringLiteral("7"));
    EXPECT_EQ(SheetCell(back, 1, 1, 1), QStringLiteral("in b"));

    // A name given, or a sheet position, writes the current grid sheet alone.
    Comp.OnProgress = nullptr;
    wb->SetActiveSheet(1);
    Comp.SetProGridWorkbook(wb);
    const QString single = Dir.filePath(QStringLiteral("single.xls"));
    Comp.XLSExport(single, QStringLiteral("only"), -1, 1, InsertInSheet_Clear);
    TXLSFile F(nullptr);
    F.Connect();
    F.OpenFile(single);
    EXPECT_EQ(F.SheetCount(), 1);
    F.SetActiveSheet(1);
    EXPECT_EQ(F.ActiveSheetName(), QStringLiteral("only"));
    EXPECT_EQ(F.GetCellValue(1, 1).AsString(), QStringLiteral("in b"));
    F.Disconnect();
}

TEST_F(WorkbookMode, GridSheetsWhoseNamesClashWithTheNewFilesOwnAreWritten)
{
    // The new file's sheets are first named Sheet1, Sheet2...: grid sheets named so, in another
    // order, are written under their own names all the same.
    wb->Sheets()->Clear();
    for (const char *n : {"Sheet2", "Sheet1", "Sheet3"}) {
        wb->AddSheet(QString::fromLatin1(n));
        wb->Grid()->SetCells(1, 1, QString::fromLatin1(n));
    }
    const QString path = Dir.filePath(QStringLiteral("clash.xls"));
    Comp.XLSExport(path, QString(), -1, 1, InsertInSheet_Clear);
    EXPECT_EQ(wb->ActiveSheet(), 2);
    TProGridWorkbook *back = NewControl();
    Comp.SetProGridWorkbook(back);
    Comp.XLSImport(path);
    EXPECT_EQ(SheetNames(back), (NameList{"Sheet2", "Sheet1", "Sheet3"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SheetCell(back, i, 1, 1), SheetNames(back)[size_t(i)]);
}

} // namespace

TEST_F(WorkbookMode, CellsUnderAMergedAreaStayEmptyAfterSwitchingSheets)
{
    // A7:B8 is merged with "merged" in A7; the other three cells are empty.
    Comp.XLSImport(TestDataPath(QStringLiteral("xls-roundtrip/libreoffice-three-sheets.xls")));
    TProStringGrid *g = wb->Grid();
    const auto Covered = [&] {
        std::vector<QString> t;
        for (const TPoint c : {TPoint(2, 7), TPoint(1, 8), TPoint(2, 8)})
            t.push_back(g->GetGridCell(c.X, c.Y));
        return t;
    };
    ASSERT_EQ(g->Cells(1, 7), QStringLiteral("merged"));
    const std::vector<QString> imported = Covered();
    EXPECT_EQ(imported, std::vector<QString>(3));
    wb->SetActiveSheet(1);
    wb->SetActiveSheet(0);
    EXPECT_EQ(Covered(), imported);
    EXPECT_EQ(g->GetGridCell(1, 7), QStringLiteral("merged"));
    g->SplitCells(1, 7);
    EXPECT_EQ(g->Cells(2, 8), QString());
}

// The sheets of one import share its budget of merged grid cells: the second sheet's area of
// 200 x 200 cells merges over the 127 rows of 200 that the first one's left.
TEST_F(WorkbookMode, TheSheetsOfAnImportShareItsMergedCells)
{
    const QString path = Book(
        [](TXLSFile &F) {
            for (int i = 1; i <= 2; ++i) {
                F.SetActiveSheet(i);
                F.MergeCells(1, 1, 200, 200);
                F.SetCellValue(200, 201, Variant(QStringLiteral("corner")));
            }
        },
        QStringLiteral("two.xls"), 2);
    Comp.XLSImport(path);
    ASSERT_EQ(wb->Sheets()->Count(), 2);
    wb->SetActiveSheet(0);
    EXPECT_EQ(wb->Grid()->CellSpan(1, 1), (TPoint{199, 199}));
    wb->SetActiveSheet(1);
    EXPECT_EQ(wb->Grid()->CellSpan(1, 1), (TPoint{199, 126}));
    EXPECT_EQ(wb->Grid()->Cells(201, 200), QStringLiteral("corner"));
    // A second import has the whole budget again.
    Comp.XLSImport(path);
    wb->SetActiveSheet(0);
    EXPECT_EQ(wb->Grid()->CellSpan(1, 1), (TPoint{199, 199}));
}
