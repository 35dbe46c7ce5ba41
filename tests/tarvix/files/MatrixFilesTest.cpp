// Matrix text files through the main window: the writers, the batch reader and the File menu.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/CodePage.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/cooccurrence/Fixture.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QThread>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QApplication>
#include <QProcess>
#include <QtTest/QTest>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <tuple>

namespace {

class MatrixFiles : public MainWindowFixture
{
protected:
    void SetMatrix(const std::vector<QStringList> &Rows)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        g->SetRowCount(static_cast<int>(Rows.size()));
        g->SetColCount(static_cast<int>(Rows[0].size()));
        for (size_t r = 0; r < Rows.size(); ++r)
            for (int c = 0; c < Rows[r].size(); ++c)
                g->SetCells(c, static_cast<int>(r), Rows[r][c]);
    }
};

}  // namespace

TEST_F(MatrixFiles, WritersPutOneSeparatorBetweenCellsAndEndEveryLine)
{
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    grid.SetRowCount(2);
    grid.Rows(0)->SetCommaText("species,s1,s2");
    grid.SetCells(0, 1, "a");
    grid.SetCells(1, 1, "1");
    TUiScript script;
    Tarvix->SaveGridToFile(&grid, "space.txt");
    Tarvix->SaveGridToFileComma(&grid, Path("comma.txt"));
    // An empty last cell is written as "" so that the line keeps its width for every reader.
    EXPECT_EQ(Read("space.txt"), "species s1 s2\r\na 1 \"\"\r\n");
    EXPECT_EQ(Read("comma.txt"), "species,s1,s2\r\na,1,\"\"\r\n");

    TStringGrid one(nullptr);
    one.SetColCount(1);
    one.SetRowCount(1);
    one.SetCells(0, 0, QString::fromUtf8("caf\u00e9"));
    Tarvix->SaveGridToFile(&one, "one.txt");
    EXPECT_EQ(Read("one.txt"), "caf\xe9\r\n");
    EXPECT_TRUE(script.Messages().isEmpty());

    // A name holding a tab or a semicolon is quoted: one outside quotes on every line marks a
    // file separated by them, which the readers refuse, and these names are on every line.
    for (const QChar mark : {QChar('\t'), QChar(';')}) {
        SCOPED_TRACE(mark == QChar(';') ? "semicolon" : "tab");
        TStringGrid marked(nullptr);
        marked.SetColCount(2);
        marked.SetRowCount(2);
        marked.SetCells(0, 0, QStringLiteral("sp%1x").arg(mark));
        marked.SetCells(1, 0, "s1");
        marked.SetCells(0, 1, QStringLiteral("a%1b").arg(mark));
        marked.SetCells(1, 1, "1");
        Tarvix->SaveGridToFile(&marked, "marked.txt");
        EXPECT_EQ(QString::fromLatin1(Read("marked.txt")), QStringLiteral("\"sp%1x\" s1\r\n\"a%1b\" 1\r\n").arg(mark));
        script.FileNameNext(Path("marked.txt"));
        Tarvix->Spacedelimitedtext1->Click();
        const QString shape = QStringLiteral("sp%1x|s1/a%1b|1").arg(mark);
        EXPECT_EQ(Shape(Tarvix->MainGrid), shape);
        Tarvix->OpenBatchFile();
        EXPECT_EQ(Shape(Tarvix->MainGrid), shape);
        EXPECT_TRUE(script.Messages().isEmpty());
    }
}

// A file that is valid UTF-8 is read as UTF-8, any other as Windows-1252, by File > Open, the
// batch reader and the weights reader; the writers keep every name.
TEST_F(MatrixFiles, Utf8AndWindows1252NamesReadAndWriteBack)
{
    const QString espanola = QString::fromUtf8("Espa\u00f1ola"), cristobal = QString::fromUtf8("San_Crist\u00f3bal");
    const QString lodz = QString::fromUtf8("\u0141\u00f3d\u017a");
    const QByteArray utf8 = QString("species " + espanola + " " + cristobal + "\r\nx 1 0\r\n").toUtf8();
    const QByteArray ansi = StringToAnsi("species " + espanola + " " + cristobal + "\r\nx 1 0\r\n");
    const QStringList titles{"species", espanola, cristobal};
    for (const QByteArray &bytes : {utf8, ansi}) {
        Write("in.txt", bytes);
        TUiScript script;
        script.FileNameNext(Path("in.txt"));
        Tarvix->Spacedelimitedtext1Click(nullptr);
        EXPECT_EQ(Shape(Tarvix->MainGrid), titles.join('|') + "/x|1|0");
        Tarvix->FileName = Path("in.txt");
        Tarvix->OpenBatchFile();
        EXPECT_EQ(Shape(Tarvix->MainGrid), titles.join('|') + "/x|1|0");
        TStringGrid weights(nullptr);
        ReadWeightsTable(bytes, &weights);
        EXPECT_EQ(weights.Cells(1, 0), espanola);
    }
    // Names that fit Windows-1252 are written in it; one that does not makes the file UTF-8.
    TStringGrid g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(2);
    g.Rows(0)->SetCommaText("species," + espanola);
    g.SetCells(0, 1, "x");
    g.SetCells(1, 1, "1");
    Tarvix->SaveGridToFile(&g, "ansi.txt");
    EXPECT_EQ(Read("ansi.txt"), "species Espa\xf1ola\r\nx 1\r\n");
    g.SetCells(0, 1, lodz);
    Tarvix->SaveGridToFile(&g, "utf8.txt");
    EXPECT_EQ(Read("utf8.txt"), QByteArray("\xEF\xBB\xBF") + QString("species " + espanola + "\r\n" + lodz + " 1\r\n").toUtf8());
    Tarvix->FileName = Path("utf8.txt");
    Tarvix->OpenBatchFile();
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|" + espanola + "/" + lodz + "|1");
}

TEST_F(MatrixFiles, FailedWriteShowsOneMessageAndKeepsTheOldFile)
{
    TUiScript script;
    Tarvix->SaveGridToFile(Tarvix->MainGrid, Path("no/such/folder/x.txt"));
    const QString missing = WriteFailureMessage("Error writing file.", Path("no/such/folder/x.txt"),
                                                "the folder \"" + Path("no/such/folder") + "\" does not exist");
    EXPECT_EQ(script.Messages(), QStringList{missing});

    // A file size limit makes the write fail part way.
    Write("old.txt", "old\r\n");
    TStringGrid big(nullptr);
    big.SetColCount(50);
    big.SetRowCount(50);
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 50; ++c)
            big.SetCells(c, r, "12345");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Tarvix->SaveGridToFileComma(&big, "old.txt");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(script.Messages(),
              QStringList({missing, WriteFailureMessage("Error writing file.", Path("old.txt"),
                                                        "the file is larger than the system lets this program write")}));
    EXPECT_EQ(Read("old.txt"), "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
}

TEST_F(MatrixFiles, BatchReaderBuildsTheGridFromTheFile)
{
    struct Case
    {
        QByteArray text;
        QString shape;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"a b\nc d\n", "a|b/c|d", {}},          // LF line ends
        {"a b\rc d\r", "a|b/c|d", {}},          // CR line ends
        {"a b\r\nc d", "a|b/c|d", {}},          // the last line without a line end
        // A separator that ends a line makes no cell, as in File > Open.
        {"a b \r\nc d\r\n", "a|b/c|d", {}},
        {"a,b,\r\nc,d,\r\n", "a|b/c|d", {}},
        // A title line without a comma outside quotes makes space text: a comma is then text.
        {"a b c\r\nd,e f\r\n", "a|b|c/d,e|f|", {"Row d,e has 1 of 2 values."}},
        {"\"a,b\" c\r\nd,e f\r\n", "a,b|c/d,e|f", {}},
        {"a b\r\nc d e f\r\n", "a|b||/c|d|e|f",
         {"<path>: the first line has 2 fields and the others 4: the titles fill the first 2 columns and the last 2 sites "
          "open without a title; the title row needs a corner cell and a title for each site."}},
        {"x\ty \xe9\r\n1 2\r\n", QString::fromUtf8("x\ty|\u00e9/1|2"), {}},
    };
    for (const auto &c : cases) {
        Tarvix->FileName = Write("batch.txt", c.text);
        Tarvix->Flag = false;
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(Shape(Tarvix->MainGrid), c.shape) << c.text.toStdString();
        EXPECT_TRUE(Tarvix->Flag);
        EXPECT_EQ(script.Messages(), c.messages.join('\n').replace("<path>", Tarvix->FileName).split('\n', Qt::SkipEmptyParts))
            << c.text.toStdString();
        EXPECT_EQ(Tarvix->MainGrid->FixedRows(), 1);
        EXPECT_EQ(Tarvix->MainGrid->FixedCols(), 1);
        EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + Tarvix->FileName);
    }
}

// A row shorter than the title row still loads (its missing cells empty), but the open names it:
// the first such row with its count of values, and how many rows are short when there are more.
TEST_F(MatrixFiles, ShortRowsAreNamedOnOpen)
{
    struct Case
    {
        bool comma;
        QByteArray text;
        QString shape;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {false, "species s1 s2 s3\r\nA 1 0 1\r\nB 1 1\r\n", "species|s1|s2|s3/A|1|0|1/B|1|1|",
         {"Row B has 2 of 3 values."}},
        {false, "species s1 s2 s3\r\nA 1 0 1\r\nB 1 0 1\r\n", "species|s1|s2|s3/A|1|0|1/B|1|0|1", {}},
        // The smallest matrix either reader takes: one species at one site.
        {false, "species a\r\nsp1 1\r\n", "species|a/sp1|1", {}},
        {true, "species,s1,s2\r\nA,1\r\nB\r\nC,1,0\r\n", "species|s1|s2/A|1|/B||/C|1|0",
         {"Row A has 1 of 2 values. 2 rows have fewer values than the title row."}},
        // A longer row is named apart; an empty line is a row of no values.
        {true, "species,s1\r\nA,1,0\r\n\r\nB,1\r\n", "species|s1|/A|1|0/||/B|1|",
         {"Row 2 has 0 of 1 values. Row A has 2 of 1 values: the values beyond the title row open as sites without "
          "a title."}},
        // An untitled row goes by its number, a long title is cut.
        {true, "species,s1,s2\r\nA,1,0\r\n,1\r\n", "species|s1|s2/A|1|0/|1|", {"Row 2 has 1 of 2 values."}},
        {false, "species s1 s2\r\n" + QByteArray(100000, 'x') + " 1\r\n",
         "species|s1|s2/" + QString(100000, 'x') + "|1|",
         {"Row " + QString(40, 'x') + QChar(0x2026) + " has 1 of 2 values."}},
    };
    for (const auto &c : cases) {
        const QString file = Write("short.txt", c.text);
        {
            TUiScript script;
            script.FileNameNext(file);
            if (c.comma)
                Tarvix->Commadelimitedtxt1Click(nullptr);
            else
                Tarvix->Spacedelimitedtext1Click(nullptr);
            EXPECT_EQ(Shape(Tarvix->MainGrid), c.shape) << c.text.toStdString();
            EXPECT_EQ(script.Messages(), c.messages) << c.text.toStdString();
            EXPECT_EQ(Tarvix->FileName, file);
        }
        // The batch reader takes spaces and commas alike (the batch names the file).
        Tarvix->FileName = file;
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(Shape(Tarvix->MainGrid), c.shape) << c.text.toStdString();
        EXPECT_EQ(script.Messages(), c.messages) << c.text.toStdString();
    }
    // The space open counts cells as the grid's reader cuts them: a quoted name is one cell.
    TUiScript script;
    script.FileNameNext(Write("quoted.txt", "species s1 s2\r\n\"Quercus robur\" 1 0\r\nB 1\r\n"));
    Tarvix->Spacedelimitedtext1Click(nullptr);
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1|s2/Quercus robur|1|0/B|1|");
    EXPECT_EQ(script.Messages(), QStringList{"Row B has 1 of 2 values."});
}

// The message shows a row title and a file name as they are, whatever "%" they hold, and its
// counts where they belong.
// The caption names the file opened as it is named: "[*]" in its name is no mark of Qt's.
TEST_F(MatrixFiles, TheCaptionNamesAFileWithBracketsAndAStarAsItIs)
{
    const QString file = Write("a[*]b.txt", "species s1\r\nsp1 1\r\n");
    TUiScript script;
    script.FileNameNext(file);
    Tarvix->Spacedelimitedtext1->Click();
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional: " + file);
    // What a reader reads, as the window system shows it.
    const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(Tarvix->Widget());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), "Tarvix Professional: " + file);
}

TEST_F(MatrixFiles, ShortRowMessageShowsTitlesAndFileNamesAsText)
{
    for (const QString name : {"batch.txt", "%1.txt"})
        for (const QString title : {"%1", "%2", "%3", "%10", "100%"}) {
            const QString file = Write(name, "a b\r\n" + title.toUtf8() + "\r\n");
            const QString message = "Row " + title + " has 0 of 1 values.";
            {
                TUiScript script;
                script.FileNameNext(file);
                Tarvix->Spacedelimitedtext1->Click();
                EXPECT_EQ(Shape(Tarvix->MainGrid), "a|b/" + title + "|");
                EXPECT_EQ(script.Messages(), QStringList{message}) << name.toStdString();
            }
            Tarvix->FileName = file;
            TUiScript script;
            Tarvix->OpenBatchFile();
            EXPECT_EQ(Shape(Tarvix->MainGrid), "a|b/" + title + "|");
            EXPECT_EQ(script.Messages(), QStringList{message});
        }
}

// A title row one cell short of every other row (R's write.table writes it so) has no corner cell:
// the file still opens as it is, but the open says so, naming the file. With its corner the same file opens silently.
TEST_F(MatrixFiles, TitleRowWithoutItsCornerIsNamed)
{
    const QString needs = ": the title row needs a corner cell before its titles.";
    const struct
    {
        const char *Name;
        bool Comma;
        QByteArray Text;
        QString Shape, Message;
    } cases[] = {
        {"x.txt", false, "s1 s2 s3\nA 1 0 1\nB 0 1 1\n", "s1|s2|s3|/A|1|0|1/B|0|1|1",
         "the first line has 3 fields and the others 4" + needs},
        {"y.txt", true, "s1,s2\r\nA,1,0\r\nB,0,1\r\n", "s1|s2|/A|1|0/B|0|1", "the first line has 2 fields and the others 3" + needs},
        {"%1 z.txt", false, "s1\r\nA 1\r\n", "s1|/A|1", "the first line has 1 field and the others 2" + needs},
        {"x.txt", false, "species s1 s2 s3\nA 1 0 1\nB 0 1 1\n", "species|s1|s2|s3/A|1|0|1/B|0|1|1", {}},
        {"y.txt", true, "species,s1,s2\r\nA,1,0\r\nB,0,1\r\n", "species|s1|s2/A|1|0/B|0|1", {}},
    };
    for (const auto &c : cases) {
        const QString file = Write(c.Name, c.Text);
        {
            TUiScript script;
            script.FileNameNext(file);
            (c.Comma ? Tarvix->Commadelimitedtxt1 : Tarvix->Spacedelimitedtext1)->Click();
            EXPECT_EQ(Shape(Tarvix->MainGrid), c.Shape) << c.Text.toStdString();
            EXPECT_EQ(script.Messages(),
                      c.Message.isEmpty() ? QStringList() : QStringList{QString(c.Name) + ": " + c.Message})
                << c.Text.toStdString();
            EXPECT_EQ(Tarvix->FileName, file);
        }
        Tarvix->FileName = file;
        Tarvix->Flag = false;
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(Shape(Tarvix->MainGrid), c.Shape) << c.Text.toStdString();
        EXPECT_EQ(script.Messages(), c.Message.isEmpty() ? QStringList() : QStringList{file + ": " + c.Message})
            << c.Text.toStdString();
        EXPECT_TRUE(Tarvix->Flag);
    }
}

// Files the readers take for another matrix than the one meant: a row longer than the title row
// (its extra values become untitled sites), a title row two cells short (every title shifts),
// blanks that line up columns (each blank after the first makes an empty cell, and whole empty
// sites count in the analyses). Each opens as read and says what the reader did. A tab-separated
// file (a spreadsheet's "Unicode text") is refused, and the message says it holds tabs. Blanks in a
// row that leave the rows equal, as the writers put them for an empty cell, and tabs inside quoted
// cells, pass without a word.
TEST_F(MatrixFiles, FilesReadAsAnotherMatrixSaySo)
{
    enum Reader { Space, Comma, Batch };
    const QString tabs = "Row and Column counts incorrect. The file holds tabs between its cells: Tarvix reads cells "
                         "separated by one space or one comma.";
    // A spreadsheet's CSV where the comma is the decimal sign: semicolons between cells.
    const QString semicolons = "Row and Column counts incorrect. The file holds semicolons between its cells, as a "
                               "spreadsheet writes a CSV file where the comma is the decimal sign: Tarvix reads cells "
                               "separated by one space or one comma, with a point as the decimal sign.";
    const QByteArray german = "species;site 1;site 2\r\nAchillea millefolium;2,5;0\r\nB;0;1,25\r\n";
    const QString longer = ": the values beyond the title row open as sites without a title.";
    const QString twoShort = "the first line has 2 fields and the others 4: the titles fill the first 2 columns and the "
                             "last 2 sites open without a title; the title row needs a corner cell and a title for each site.";
    const QByteArray aligned = "species   s1   s2\r\nA   1   0\r\nB   0   1\r\n";
    const QString alignedShape = "species|||s1|||s2/A|||1|||0/B|||0|||1";
    const QString alignedSaid = " in a row, which made 4 empty cells (two %1s in a row enclose an empty cell). 3 rows "
                                "have such runs, 12 empty cells in all. 4 sites have no title and no value.";
    QByteArray unicodeText("\xff\xfe");
    for (const QChar ch : QStringLiteral("species\tsite 1\tsite 2\r\nAchillea millefolium\t1\t0\r\nB\t0\t1\r\n"))
        unicodeText += QByteArray(1, char(ch.unicode() & 0xff)) + QByteArray(1, char(ch.unicode() >> 8));
    const struct
    {
        Reader By;
        const char *Name;
        QByteArray Text;
        QString Shape;  // empty: refused, the matrix kept
        QString Said;
    } cases[] = {
        {Space, "long.txt", "species s1 s2\r\nA 1 0\r\nB 1 0 1 1\r\nC 0 1\r\n", "species|s1|s2||/A|1|0||/B|1|0|1|1/C|0|1||",
         "Row B has 4 of 2 values" + longer},
        {Batch, "long.txt", "species s1 s2\r\nA 1 0\r\nB 1 0 1 1\r\nC 0 1\r\n", "species|s1|s2||/A|1|0||/B|1|0|1|1/C|0|1||",
         "Row B has 4 of 2 values" + longer},
        {Comma, "long.txt", "species,s1\r\nA,1,0\r\nB,0,1,1\r\n", "species|s1||/A|1|0|/B|0|1|1",
         "Row A has 2 of 1 values" + longer + " 2 rows have more values than the title row."},
        {Space, "two.txt", "s1 s2\r\nA 1 0 1\r\nB 0 1 1\r\n", "s1|s2||/A|1|0|1/B|0|1|1", "two.txt: " + twoShort},
        {Comma, "two.txt", "s1,s2\r\nA,1,0,1\r\n", "s1|s2||/A|1|0|1", "two.txt: " + twoShort},
        {Batch, "two.txt", "s1 s2\r\nA 1 0 1\r\nB 0 1 1\r\n", "s1|s2||/A|1|0|1/B|0|1|1", "<path>: " + twoShort},
        {Space, "aligned.txt", aligned, alignedShape, "The title row has blanks" + alignedSaid.arg("blank")},
        {Batch, "aligned.txt", aligned, alignedShape, "The title row has blanks" + alignedSaid.arg("blank")},
        {Space, "typo.txt", "species s1 s2\r\nA 1  0\r\nB 0 1\r\n", "species|s1|s2|/A|1||0/B|0|1|",
         "Row A has 3 of 2 values" + longer +
             " Row A has blanks in a row, which made 1 empty cell (two blanks in a row enclose an empty cell)."},
        // A comma and a blank after it: comma text, as File > Open > Comma delimited reads it.
        {Comma, "commablank.txt", "species, s1, s2\r\nA, 1, 0\r\n", "species| s1| s2/A| 1| 0", ""},
        {Batch, "commablank.txt", "species, s1, s2\r\nA, 1, 0\r\n", "species| s1| s2/A| 1| 0", ""},
        {Space, "tabs.txt", "species\ts1\ts2\r\nA\t1\t0\r\nB\t0\t1\r\n", "", tabs},
        {Comma, "tabs.txt", "species\ts1\ts2\r\nA\t1\t0\r\nB\t0\t1\r\n", "", tabs},
        {Batch, "tabs.txt", "species\ts1\ts2\r\nA\t1\t0\r\nB\t0\t1\r\n", "", tabs},
        // Names with blanks cut such a file into cells at the blanks: still refused.
        {Space, "unicode.txt", unicodeText, "", tabs},
        {Comma, "unicode.txt", unicodeText, "", tabs},
        {Batch, "unicode.txt", unicodeText, "", tabs},
        {Space, "german.csv", german, "", semicolons},
        {Comma, "german.csv", german, "", semicolons},
        {Batch, "german.csv", german, "", semicolons},
        // Plain files: an empty cell written inside a line, tabs inside quoted names, semicolons in
        // names as the writers quote them.
        {Space, "semi.txt", "species \"s;1\"\r\n\"a;b\" 1\r\n", "species|s;1/a;b|1", ""},
        {Comma, "semi.txt", "species,\"s;1\"\r\n\"a;b\",1\r\n", "species|s;1/a;b|1", ""},
        {Space, "plain.txt", "species s1 s2 s3\r\n\"Quercus robur\" 1  0\r\nB 0 1 1\r\n",
         "species|s1|s2|s3/Quercus robur|1||0/B|0|1|1", ""},
        {Batch, "plain.txt", "species s1 s2 s3\r\n\"Quercus robur\" 1  0\r\nB 0 1 1\r\n",
         "species|s1|s2|s3/Quercus robur|1||0/B|0|1|1", ""},
        {Space, "quoted.txt", "\"sp\tx\" s1\r\n\"a\tb\" 1\r\n", "sp\tx|s1/a\tb|1", ""},
        {Comma, "quoted.txt", "\"sp\tx\",s1\r\n\"a\tb\",1\r\n", "sp\tx|s1/a\tb|1", ""},
        {Batch, "quoted.txt", "\"sp\tx\" s1\r\n\"a\tb\" 1\r\n", "sp\tx|s1/a\tb|1", ""},
    };
    const QString kept = "species|s1/a|1";
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.By == Space ? "space " : c.By == Comma ? "comma " : "batch ") + c.Name);
        SetMatrix({{"species", "s1"}, {"a", "1"}});
        Tarvix->FileName = Path("before.txt");
        const QString file = Write(c.Name, c.Text);
        TUiScript script;
        if (c.By == Batch) {
            Tarvix->FileName = file;
            Tarvix->Flag = false;
            Tarvix->OpenBatchFile();
            EXPECT_EQ(Tarvix->Flag, !c.Shape.isEmpty());
        } else {
            script.FileNameNext(file);
            (c.By == Comma ? Tarvix->Commadelimitedtxt1 : Tarvix->Spacedelimitedtext1)->Click();
            EXPECT_EQ(Tarvix->FileName, c.Shape.isEmpty() ? Path("before.txt") : file);
        }
        EXPECT_EQ(Shape(Tarvix->MainGrid), c.Shape.isEmpty() ? kept : c.Shape);
        // The batch names the file by its path.
        EXPECT_EQ(script.Messages(), c.Said.isEmpty() ? QStringList() : QStringList{QString(c.Said).replace("<path>", file)});
    }
}

// A UTF-32 file opens as its text, not as cells full of NULs.
TEST_F(MatrixFiles, Utf32FileOpensAsItsText)
{
    const QString file = QStringLiteral(TARVIX_TEST_DATA "/matrix/utf32le-bom.txt");
    const QString shape = "sp|site1|site2|site3/A|1|0|1/B|0|1|1/C|1|1|0";
    {
        TUiScript script;
        script.FileNameNext(file);
        Tarvix->Spacedelimitedtext1Click(nullptr);
        EXPECT_EQ(Shape(Tarvix->MainGrid), shape);
        EXPECT_TRUE(script.Messages().isEmpty());
    }
    Tarvix->FileName = file;
    TUiScript script;
    Tarvix->OpenBatchFile();
    EXPECT_EQ(Shape(Tarvix->MainGrid), shape);
    EXPECT_TRUE(script.Messages().isEmpty());
}

// Many editors and scripts end a file with empty lines: after the last row they add no species
// and no message, whatever their line ends and the blanks on them, and a save writes the matrix
// without them. An empty line between two rows still opens as a row of no values, and is named.
TEST_F(MatrixFiles, BlankLinesAfterTheLastRowAddNoSpecies)
{
    const QByteArray ends[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\n\n", "\r\r", "\r\n \r\n\t \r\n", "\n   "};
    const QString shape = "species|s1|s2|s3/A|1|1|0/B|0|1|1/C|1|0|1/D|1|0|0";
    for (const bool comma : {false, true}) {
        const QByteArray matrix = QByteArray("species s1 s2 s3\r\nA 1 1 0\r\nB 0 1 1\r\nC 1 0 1\r\nD 1 0 0")
                                      .replace(' ', comma ? ',' : ' ');
        for (const QByteArray &end : ends)
            for (const bool batch : {false, true}) {
                SCOPED_TRACE(testing::Message() << (comma ? "comma " : "space ") << (batch ? "batch " : "open ")
                                                << QByteArray(end).toHex().toStdString());
                const QString file = Write("blank.txt", matrix + end);
                TUiScript script;
                if (batch) {
                    Tarvix->FileName = file;
                    Tarvix->Flag = false;
                    Tarvix->OpenBatchFile();
                    EXPECT_TRUE(Tarvix->Flag);
                } else {
                    script.FileNameNext(file);
                    (comma ? Tarvix->Commadelimitedtxt1 : Tarvix->Spacedelimitedtext1)->Click();
                }
                EXPECT_EQ(Shape(Tarvix->MainGrid), shape);
                EXPECT_EQ(script.Messages(), QStringList());
                if (batch)
                    continue;
                // Saved as the user saves it: the file without the blank lines.
                script.FileNameNext(file);
                (comma ? Tarvix->Commadelimitedtxt2 : Tarvix->Spacedelimitedtxt1)->Click();
                EXPECT_EQ(Read("blank.txt"), matrix + "\r\n");
            }
    }
    // Inside the data an empty line is a row; after the last row it is none. Blank lines alone
    // hold no matrix, and the one on screen stays.
    const struct
    {
        QByteArray Text;
        QString Shape, Message;
    } others[] = {
        {"species s1\r\nA 1\r\n\r\nB 0\r\n\r\n", "species|s1/A|1/|/B|0", "Row 2 has 0 of 1 values."},
        {" \r\n\r\n", "species|s1/a|1", "File is empty"},
    };
    for (const auto &o : others)
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(testing::Message() << o.Text.toStdString() << batch);
            SetMatrix({{"species", "s1"}, {"a", "1"}});
            const QString file = Write("others.txt", o.Text);
            TUiScript script;
            Tarvix->FileName = file;
            script.FileNameNext(file);
            batch ? Tarvix->OpenBatchFile() : Tarvix->Spacedelimitedtext1->Click();
            EXPECT_EQ(Shape(Tarvix->MainGrid), o.Shape);
            EXPECT_EQ(script.Messages(), QStringList{o.Message});
        }
}

// A batch reads a file as File > Open reads it: a file whose title line holds a comma outside
// quotes as comma text, any other as space text; the same cells and the same messages.
TEST_F(MatrixFiles, BatchReadsEachFileAsFileOpenDoes)
{
    const struct
    {
        const char *Name;
        QByteArray Text;
        bool Comma;  // how the file is meant, and opened
        QString Shape;
    } cases[] = {
        // A decimal comma is one cell of a space file, which the analyses refuse by name.
        {"decimal.txt", "species s1 s2\r\nA 2,5 1\r\nB 1 0\r\n", false, "species|s1|s2/A|2,5|1/B|1|0"},
        // A blank after each comma is part of the next cell.
        {"commablank.txt", "species, s1, s2\r\nA, 1, 0\r\nB, 0, 1\r\n", true, "species| s1| s2/A| 1| 0/B| 0| 1"},
        // A comma at each line's end makes no cell.
        {"endcomma.txt", "species,s1,s2,\r\nA,1,0,\r\nB,0,1,\r\n", true, "species|s1|s2/A|1|0/B|0|1"},
        // A comma inside a quoted title makes no comma text; a comma in the title line does.
        {"quotedcomma.txt", "species \"Kew, north\" s2\r\nA 1 0\r\n", false, "species|Kew, north|s2/A|1|0"},
        {"quotedfirst.txt", "\"sp x\",s1\r\n\"A b\",1\r\n", true, "sp x|s1/A b|1"},
        {"mixed.txt", "species,s1 s2\r\nA,1 0\r\n", true, "species|s1 s2/A|1 0"},
        {"shortrow.txt", "species s1 s2\r\nA 1\r\nB 1,0\r\n", false, "species|s1|s2/A|1|/B|1,0|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Write(c.Name, c.Text);
        QStringList opened;
        {
            TUiScript script;
            script.FileNameNext(file);
            (c.Comma ? Tarvix->Commadelimitedtxt1 : Tarvix->Spacedelimitedtext1)->Click();
            EXPECT_EQ(Shape(Tarvix->MainGrid), c.Shape);
            opened = script.Messages();
        }
        SetMatrix({{"species", "s1"}, {"a", "1"}});
        Tarvix->FileName = file;
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(Shape(Tarvix->MainGrid), c.Shape);
        EXPECT_EQ(script.Messages(), opened);
    }
}

// A file that is not text (a workbook or a picture named .txt) is refused in words that name it,
// and the matrix on screen stays; text in UTF-8, UTF-16 and UTF-32 with their byte-order marks
// opens.
TEST_F(MatrixFiles, AFileThatIsNotTextIsRefusedByName)
{
    QFile xls(QStringLiteral(TARVIX_TEST_DATA "/xls-roundtrip/libreoffice-three-sheets.xls"));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const QByteArray workbook = xls.readAll();
    QByteArray png;
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    const QString matrix = "species s1 s2\r\nA 1 0\r\nB 0 1\r\n";
    const auto utf16 = [&matrix](bool Big) {
        QByteArray bytes(Big ? "\xfe\xff" : "\xff\xfe");
        for (const QChar ch : matrix) {
            const QByteArray lo(1, char(ch.unicode() & 0xff)), hi(1, char(ch.unicode() >> 8));
            bytes += Big ? hi + lo : lo + hi;
        }
        return bytes;
    };
    const QString workbookSays = " is not a text matrix: it is a workbook (or another Office document). File > Open > "
                                 "Excel (.xls) reads a workbook.";
    const QString bytesSay = " is not a text matrix: it holds bytes that are not text, as a picture or a program does. "
                             "A matrix file is plain text, its cells separated by one space or one comma.";
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        QString Said;  // empty: opens as the matrix
    } cases[] = {
        {"workbook.txt", workbook, workbookSays},
        {"picture.txt", png, bytesSay},
        {"nul.txt", "species s1\r\nA 1" + QByteArray(1, '\0') + "\r\n", bytesSay},
        // A byte-order mark that the bytes after it do not follow.
        {"badutf8.txt", "\xef\xbb\xbfspecies s1\r\nA \xff\xfe\r\n", bytesSay},
        {"badutf16.txt", QByteArray("\xff\xfe", 2) + QByteArray("s\0 \0\x00\xdc" "1\0", 8), bytesSay},
        {"utf16le.txt", utf16(false), ""},
        {"utf16be.txt", utf16(true), ""},
        {"utf8bom.txt", "\xef\xbb\xbf" + matrix.toUtf8(), ""},
        // Beyond the first block a NUL is a character of a cell, as the readers always took it.
        {"latenul.txt", matrix.toUtf8() + "C 1 " + QByteArray(5000, 'x') + QByteArray(1, '\0') + "\r\n", "late"},
    };
    for (const auto &c : cases)
        for (const int by : {0, 1, 2}) {  // space, comma, batch
            SCOPED_TRACE(testing::Message() << c.Name << " " << by);
            const bool opens = c.Said.isEmpty() || c.Said == "late";
            // A space file read as comma text has one cell a line: no matter here.
            if (opens && by == 1)
                continue;
            SetMatrix({{"species", "s1"}, {"a", "1"}});
            Tarvix->FileName = Path("before.txt");
            const QString file = Write(c.Name, c.Bytes);
            TUiScript script;
            if (by == 2) {
                Tarvix->FileName = file;
                Tarvix->OpenBatchFile();
                EXPECT_EQ(Tarvix->Flag, opens);
            } else {
                script.FileNameNext(file);
                (by == 1 ? Tarvix->Commadelimitedtxt1 : Tarvix->Spacedelimitedtext1)->Click();
                EXPECT_EQ(Tarvix->FileName, opens ? file : Path("before.txt"));
            }
            if (c.Said == "late") {
                EXPECT_EQ(Tarvix->MainGrid->RowCount(), 4);
                continue;
            }
            if (c.Said.isEmpty()) {
                EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1|s2/A|1|0/B|0|1");
                EXPECT_EQ(script.Messages(), QStringList());
                continue;
            }
            EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1/a|1");
            EXPECT_EQ(script.Messages(), QStringList{(by == 2 ? file : QString(c.Name)) + c.Said});
        }
    // A NUL that a cell holds goes out behind a byte-order mark, and the file opens again.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    SetMatrix({{"species", "s1"}, {nul, "1"}});
    TUiScript script;
    script.FileNameNext(Path("saved.txt")).FileNameNext(Path("saved.txt"));
    Tarvix->Commadelimitedtxt2->Click();
    EXPECT_TRUE(Read("saved.txt").startsWith("\xEF\xBB\xBF"));
    SetMatrix({{"species", "s1"}, {"a", "1"}});
    Tarvix->Commadelimitedtxt1->Click();
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1/" + nul + "|1");
    EXPECT_EQ(script.Messages(), QStringList());
}

TEST_F(MatrixFiles, BatchReaderLeavesNothingOfThePreviousMatrix)
{
    // Lowered counts keep the cells beyond them; none of them may come back.
    SetMatrix({{"species", "s1", "s2", "s3"}, {"a", "1", "2", "3"}, {"b", "4", "5", "6"}});
    Tarvix->MainGrid->SetColCount(2);
    Tarvix->MainGrid->SetRowCount(2);
    Tarvix->FileName = Write("small.txt", "p q\r\nr s\r\n");
    Tarvix->OpenBatchFile();
    EXPECT_EQ(Shape(Tarvix->MainGrid), "p|q/r|s");
    EXPECT_EQ(Tarvix->MainGrid->StoredCellCount(), 4u);
    Tarvix->MainGrid->SetColCount(4);
    Tarvix->MainGrid->SetRowCount(3);
    EXPECT_EQ(Shape(Tarvix->MainGrid), "p|q||/r|s||/|||");
}

TEST_F(MatrixFiles, BatchReaderFailures)
{
    const QString before = Shape(Tarvix->MainGrid);
    Tarvix->FileName = Path("missing.txt");
    Tarvix->Flag = true;
    {
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(script.Messages(), QStringList{Path("missing.txt") + ": Error opening file.\nIt does not exist."});
        EXPECT_FALSE(Tarvix->Flag);
        EXPECT_EQ(Shape(Tarvix->MainGrid), before);
    }
    // A file refused for its counts leaves the matrix as it was, and nothing to analyse.
    SetMatrix({{"species", "s1"}, {"a", "1"}});
    const QString matrix = Shape(Tarvix->MainGrid);
    const QString counts = "Row and Column counts incorrect.";
    const struct
    {
        const char *Name;
        QByteArray Text;
        QString Message;
    } refused[] = {
        {"one.txt", "a b c\r\n", counts},
        {"empty.txt", "", "File is empty"},
        {"column.txt", "a\r\nb\r\nc\r\n", counts},
        {"wide.txt", QByteArray(2500000, '1').replace('1', "1 ").left(5000000) + "\r\n", counts},
    };
    for (const auto &k : refused) {
        Tarvix->FileName = Write(k.Name, k.Text);
        Tarvix->Flag = true;
        TUiScript script;
        Tarvix->OpenBatchFile();
        EXPECT_EQ(script.Messages(), QStringList{k.Message}) << k.Name;
        EXPECT_FALSE(Tarvix->Flag) << k.Name;
        EXPECT_EQ(Shape(Tarvix->MainGrid), matrix) << k.Name;
        EXPECT_EQ(Tarvix->MainGrid->ColCount(), 2) << k.Name;
    }
}

TEST_F(MatrixFiles, OpenCommandsLoadTheFileAsItIs)
{
    const QString spaced = Write("narrow.txt", "species s1\r\na 1\r\nb 0\r\n");
    const QString commas = Write("commas.txt", "species,s1,s2\r\na,1,0\r\n");
    {
        TUiScript script;
        script.FileNameNext(spaced);
        Tarvix->Spacedelimitedtext1->Click();
        ASSERT_EQ(script.RecordsOf(TUiKind::OpenFile).size(), 1u);
        EXPECT_EQ(script.RecordsOf(TUiKind::OpenFile)[0].Text, "Select an ASCII file to open.");
        EXPECT_TRUE(script.Messages().isEmpty());
    }
    // The default matrix was wider: none of its columns stay behind.
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1/a|1/b|0");
    EXPECT_EQ(Tarvix->FileName, spaced);
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional: " + spaced);
    EXPECT_EQ(Tarvix->MainGrid->FixedRows(), 1);
    EXPECT_EQ(Tarvix->MainGrid->FixedCols(), 1);

    {
        TUiScript script;
        script.FileNameNext(commas);
        Tarvix->Commadelimitedtxt1->Click();
    }
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1|s2/a|1|0");

    // Cancel changes nothing.
    {
        TUiScript script;
        script.CancelNext();
        Tarvix->Spacedelimitedtext1->Click();
    }
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1|s2/a|1|0");
    EXPECT_EQ(Tarvix->FileName, commas);

    // A file refused for its counts or by the reader leaves the matrix that was there: cells
    // (an unsaved edit and a cell kept beyond the counts included), counts, locks, file name and
    // caption.
    const struct
    {
        const char *Name;
        QByteArray Text;
        const char *Message;
    } refused[] = {
        {"single.txt", "a\r\nb\r\nc\r\n", "Row and Column counts incorrect."},
        {"oneline.txt", "a b c\r\n", "Row and Column counts incorrect."},
        {"empty.txt", "", "File is empty"},
    };
    for (const auto &k : refused) {
        {
            TUiScript script;
            script.FileNameNext(commas);
            Tarvix->Commadelimitedtxt1->Click();
        }
        TProStringGrid *g = Tarvix->MainGrid;
        g->SetColCount(4);
        g->SetCells(3, 1, "kept");
        g->SetColCount(3);
        g->SetCells(2, 1, "edited");
        g->SetFixedCols(0);
        g->SetColWidths(1, 99);
        const QString caption = Tarvix->Caption();
        TUiScript script;
        script.FileNameNext(Write(k.Name, k.Text));
        Tarvix->Spacedelimitedtext1->Click();
        EXPECT_EQ(script.Messages(), QStringList{k.Message}) << k.Name;
        EXPECT_EQ(Shape(g), "species|s1|s2/a|1|edited") << k.Name;
        EXPECT_EQ(g->FixedCols(), 0) << k.Name;
        EXPECT_EQ(g->FixedRows(), 1) << k.Name;
        EXPECT_EQ(g->ColWidths(1), 99) << k.Name;
        EXPECT_EQ(Tarvix->FileName, commas) << k.Name;
        EXPECT_EQ(Tarvix->Caption(), caption) << k.Name;
        g->SetColCount(4);
        EXPECT_EQ(g->Cells(3, 1), "kept") << k.Name;
    }

    // A separator that ends a line makes no cell.
    TUiScript script;
    script.FileNameNext(Write("trailing.txt", "species s1 \r\na 1 \r\n"));
    Tarvix->Spacedelimitedtext1->Click();
    EXPECT_EQ(Shape(Tarvix->MainGrid), "species|s1/a|1");
}

TEST_F(MatrixFiles, SaveCommandsAskForANameOnlyWhenNeeded)
{
    SetMatrix({{"species", "s1"}, {"a", "1"}});
    // A new matrix: the direct save asks, proposing "data".
    {
        TUiScript script;
        script.CancelNext();
        Tarvix->Spacedelimitedtxt1->Click();
        ASSERT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u);
        EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile)[0].Text, "Select a file name.");
        EXPECT_EQ(Tarvix->SaveDialog1->FileName(), "data");
        EXPECT_EQ(Tarvix->SaveDialog1->DefaultExt(), "txt");
        EXPECT_EQ(Tarvix->SaveDialog1->Filter(), "Text files(*.txt)|*.txt|All files(*.*)|*.*");
        EXPECT_EQ(Tarvix->FileName, Path("Untitled.txt"));
        EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + Path("Untitled.txt"));
    }
    {
        TUiScript script;
        script.FileNameNext(Path("mine"));
        Tarvix->Space1->Click();
    }
    EXPECT_EQ(Tarvix->FileName, Path("mine.txt"));
    EXPECT_EQ(Read("mine.txt"), "species s1\r\na 1\r\n");
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + Path("mine.txt"));

    // Named now: saved again without a dialog.
    Tarvix->MainGrid->SetCells(1, 1, "0");
    {
        TUiScript script;
        Tarvix->Spacedelimitedtxt1->Click();
        EXPECT_TRUE(script.RecordsOf(TUiKind::SaveFile).empty());
    }
    EXPECT_EQ(Read("mine.txt"), "species s1\r\na 0\r\n");

    // The comma save always asks.
    TUiScript script;
    script.FileNameNext(Path("c.txt"));
    Tarvix->Commadelimitedtxt3->Click();
    EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u);
    EXPECT_EQ(Read("c.txt"), "species,s1\r\na,0\r\n");
    EXPECT_EQ(Tarvix->FileName, Path("c.txt"));
}

namespace {

// The main window with the co-occurrence forms, whose summary names the data file.
class FailedTextSaves : public CoOccurrenceFixture
{
protected:
    // A save through Item to a place that cannot be written: one message, and the matrix keeps
    // Name in its field and its caption.
    void SaveNowhere(TMenuItem *Item, const QString &Name)
    {
        TUiScript script;
        // A folder that is a plain file: nobody, root included, can write under it.
        script.FileNameNext(Path("plain.txt") + "/data.txt");
        Item->Click();
        EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u) << Item->Name().toStdString();
        EXPECT_EQ(script.Messages(), QStringList{WriteFailureMessage("Error writing file.", Path("plain.txt") + "/data.txt", "a part of the path \"" + Path("plain.txt") + "\" is not a folder")})
            << Item->Name().toStdString();
        EXPECT_EQ(Tarvix->FileName, Name) << Item->Name().toStdString();
        EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + Name) << Item->Name().toStdString();
    }
};

}  // namespace

TEST_F(FailedTextSaves, KeepTheMatrixNameForCaptionSummaryAndTheNextSave)
{
    Write("plain.txt", "x");
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    const QString untitled = Tarvix->FileName;
    // A new matrix: the direct save and its Save As twin ask for a name, as the comma save does.
    for (TMenuItem *item : {Tarvix->Spacedelimitedtxt1, Tarvix->Space1, Tarvix->Commadelimitedtxt2})
        SaveNowhere(item, untitled);

    const QString sipoo = Write("sipoo.txt", "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    {
        TUiScript script;
        script.FileNameNext(sipoo);
        Tarvix->Spacedelimitedtext1->Click();
    }
    for (TMenuItem *item : {Tarvix->Commadelimitedtxt2, Tarvix->Commadelimitedtxt3})
        SaveNowhere(item, sipoo);

    // The direct save writes the file the matrix came from, without asking.
    Tarvix->MainGrid->SetCells(1, 1, "0");
    {
        TUiScript script;
        Tarvix->Spacedelimitedtxt1->Click();
        EXPECT_TRUE(script.Records().empty()) << script.Messages().join('|').toStdString();
    }
    EXPECT_EQ(Read("sipoo.txt"), "species s1 s2 s3\r\nsp1 0 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    EXPECT_EQ(Read("plain.txt"), "x");

    WhileShown(CoOccurrence, [] {
        WhileShown(CoOccurrenceOpts, [] { Tarvix->CoOccurrence1->Click(); }, [] {
            SetOptions("3", "1");
            CoOccurrenceOpts->Run1->Click();
        });
    });
    EXPECT_EQ(Lines(CoOccurrence->Memo1).value(0), "Input file = " + sipoo);
}

// Another copy of the program saves the matrix's file just as the window's own save has looked
// at it: the other waits its turn, finds the file changed since it read it and is told so (its
// window would ask); the file holds the window's save whole, and the window's next save asks
// nothing, its stamp being the bytes it wrote.
TEST_F(MatrixFiles, ASaveThatMeetsAnotherTakesItsTurnAndTheLaterIsAsked)
{
    const QByteArray opened = "species s1 s2\r\nsp1 1 0\r\nsp2 0 1\r\n";
    const QString file = Write("dune01.txt", opened);
    {
        TUiScript script;
        script.FileNameNext(file);
        Tarvix->Spacedelimitedtext1->Click();
    }
    Tarvix->MainGrid->SetCells(1, 1, "0");
    pid_t other = -1;
    const TSaveStepHook before = SetSaveStepHook([&](const char *Step) {
        if (other >= 0 || std::strcmp(Step, "checked") != 0)
            return;
        other = ::fork();
        if (other == 0) {
            // Another program: none of this one's open files, its lock's among them.
            for (int fd = 3; fd < 4096; ++fd)
                ::close(fd);
            const QByteArray hash = QCryptographicHash::hash(opened, QCryptographicHash::Sha256);
            const TSaveCheck check(file, &hash);
            const QString why = WriteFileWhole(file, "the other copy's\r\n");
            ::_exit(check.Changed() ? 2 : why.isEmpty() ? 0 : 1);
        }
        // The other copy reaches the file meanwhile.
        QThread::msleep(150);
    });
    QStringList said;
    {
        TUiScript script;
        Tarvix->Spacedelimitedtxt1->Click();
        said = script.Messages();
    }
    SetSaveStepHook(before);
    EXPECT_EQ(said, QStringList{});
    ASSERT_GT(other, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "the other copy's save was not told the file changed";
    EXPECT_EQ(Read("dune01.txt"), "species s1 s2\r\nsp1 0 0\r\nsp2 0 1\r\n");
    TUiScript again;
    Tarvix->Spacedelimitedtxt1->Click();
    EXPECT_EQ(again.Messages(), QStringList{});
}

// Another program rewrites the open matrix's file (other cells; then the same length with its
// time put back, which only its bytes tell): the direct save and a Save As over that file ask
// first, naming it. No keeps both the file and the matrix; Yes replaces the file; a file Tarvix
// wrote last is saved again without a question.
TEST_F(MatrixFiles, ASaveOverAFileChangedSinceItWasOpenedAsksFirst)
{
    const QString file = Write("both.txt", "species s1 s2\r\nsp1 1 0\r\nsp2 0 1\r\n");
    {
        TUiScript script;
        script.FileNameNext(file);
        Tarvix->Spacedelimitedtext1->Click();
    }
    Tarvix->MainGrid->SetCells(1, 1, "0");
    const QString question = "The file \"" + file + "\" has changed since it was opened or last saved in Tarvix. Do you "
                                                     "want to replace it?";
    const QByteArray mine = "species s1 s2\r\nsp1 0 0\r\nsp2 0 1\r\n";
    struct stat opened {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &opened), 0);
    const QByteArray sameLength = "species s1 s2\r\nsp1 1 1\r\nsp2 1 1\r\n";
    for (const auto &[what, theirs, keepTime] :
         {std::tuple{"other cells", QByteArray("species s1 s2 s3\r\nsp1 1 1 1\r\nsp2 1 0 1\r\n"), false},
          std::tuple{"same length, time put back", sameLength, true}})
        for (TMenuItem *item : {Tarvix->Spacedelimitedtxt1, Tarvix->Commadelimitedtxt3}) {
            SCOPED_TRACE(testing::Message() << what << ", " << item->Name().toStdString());
            QProcess other;
            other.start("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", QString::fromLatin1(theirs), file});
            ASSERT_TRUE(other.waitForFinished());
            if (keepTime) {
                const timespec times[2] = {opened.st_atim, opened.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            }
            const QByteArray comma = QByteArray(mine).replace(' ', ',');
            const QByteArray written = item == Tarvix->Spacedelimitedtxt1 ? mine : comma;
            // The save through item, the question answered by Answer where it comes; what it said.
            const auto save = [&](std::optional<int> Answer) {
                TUiScript script;
                if (item == Tarvix->Commadelimitedtxt3)
                    script.FileNameNext(file);
                if (Answer)
                    script.AnswerNext(*Answer);
                if (item == Tarvix->Spacedelimitedtxt1) {
                    // File > Save > Space delimited, by keys: Ctrl+S opens the Save menu at its
                    // first command, which then has the keys.
                    Tarvix->Show();
                    activateWindowOf(Tarvix->MainGrid->Widget());
                    userKey(Qt::Key_S, Qt::ControlModifier);
                    QWidget *menu = QApplication::activePopupWidget();
                    EXPECT_NE(menu, nullptr);
                    if (menu)
                        QTest::keyClick(menu, Qt::Key_Return);
                    QCoreApplication::processEvents();
                } else {
                    item->Click();
                }
                return script.Messages();
            };
            EXPECT_EQ(save(mrNo), QStringList{question});
            EXPECT_EQ(Read("both.txt"), theirs);
            EXPECT_EQ(Tarvix->MainGrid->Cells(1, 1), "0");
            EXPECT_EQ(Tarvix->MainGrid->ColCount(), 3);
            EXPECT_EQ(Tarvix->FileName, file);
            EXPECT_EQ(save(mrYes), QStringList{question});
            EXPECT_EQ(Read("both.txt"), written);
            EXPECT_EQ(save(std::nullopt), QStringList{});
            EXPECT_EQ(Read("both.txt"), written);
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &opened), 0);
        }
    // Save As > Excel over the workbook it wrote, which another program then rewrote: No keeps it.
    const QString book = Path("both.xls");
    {
        TUiScript script;
        script.FileNameNext(book);
        Tarvix->Excelxls3->Click();
        ASSERT_EQ(script.Messages(), QStringList{});
    }
    Write("both.xls", "another program's");
    TUiScript script;
    script.FileNameNext(book).AnswerNext(mrNo);
    Tarvix->Excelxls3->Click();
    EXPECT_EQ(script.Messages(), QStringList{QString(question).replace(file, book)});
    EXPECT_EQ(Read("both.xls"), "another program's");
}
