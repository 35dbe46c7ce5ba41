// Simulated matrices and data sets written one file per iteration.
#include "tests/tarvix/batch/BatchFixture.h"
#include "framework/rtl/FileWrite.h"

#include <gtest/gtest.h>

namespace {

// Calls the writers of simulated data directly with small known values and compares the text of
// the files they leave. The matrix writers take their titles from the main grid, so the tests
// prepare that grid before calling them; the others use a grid, titles or labels passed in, or
// fixed titles. Files are also reopened through File > Open and the batch reader to show that
// titles survive. Failures take two routes: the matrix writers throw, while the grid and column
// writers report a file they cannot write, return false and set InterruptFlag, which blocks
// further saves until the next Analyze command.
class SimFiles : public BatchFixture
{
protected:
    // 3 species x 4 sites with titles of our own.
    void SetUp() override
    {
        BatchFixture::SetUp();
        TProStringGrid *g = Tarvix->MainGrid;
        // Sizes count the margins: 5 columns are the species names plus s1 to s4, and 4 rows are
        // the title line plus three species.
        g->SetColCount(5);
        g->SetRowCount(4);
        g->Rows(0)->SetCommaText("species,s1,s2,s3,s4");
        for (int r = 1; r <= 3; ++r)
            g->SetCells(0, r, "sp" + QString::number(r));
    }

    // Blocks a file name by putting a folder there.
    void Block(const QString &Name) { ASSERT_TRUE(QDir(dir.path()).mkdir(Name)); }
};

}  // namespace

TEST_F(SimFiles, MatrixFilesCarryTheGridTitlesAndTheSimulatedValues)
{
    // Matrices are indexed column first, and 10 * c + r makes each value name its own cell: 23 can
    // only be column 2, row 3. A swapped index or a shift by one shows at once in the text.
    Matrix m(5, 4);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r)
            m[c][r] = 10 * c + r;
    // Skips column 0 and row 0, so sp1 at s1 is m[1][1] = 11. The second argument is 0 here and
    // leaves no trace in the file name; the 3 passed below becomes the suffix _3.
    Tarvix->SaveSimulation_2(12, 0, m);
    EXPECT_EQ(Read("Sim12.txt"), "species s1 s2 s3 s4\r\n"
                                 "sp1 11 21 31 41\r\n"
                                 "sp2 12 22 32 42\r\n"
                                 "sp3 13 23 33 43\r\n");
    // Indexed from 0, without margins.
    Tarvix->SaveSimulation_4(12, 3, m);
    EXPECT_EQ(Read("Sim12_3.txt"), "species s1 s2 s3 s4\r\n"
                                   "sp1 0 10 20 30\r\n"
                                   "sp2 1 11 21 31\r\n"
                                   "sp3 2 12 22 32\r\n");
    // Cells not set here are expected as 0. Real values are written as short as they go, so 0.5
    // stays 0.5 and 1e-6 becomes 1E-6, unlike the fixed five decimals of the column files.
    Real_Matrix x(5, 4);
    x[1][1] = 0.5;
    x[4][3] = 1e-6;
    x[2][2] = -3;
    Tarvix->SaveSimulation_3(1, 0, x);
    EXPECT_EQ(Read("Sim1.txt"), "species s1 s2 s3 s4\r\n"
                                "sp1 0.5 0 0 0\r\n"
                                "sp2 0 -3 0 0\r\n"
                                "sp3 0 0 0 1E-6\r\n");
}

// An empty last title keeps its cell, as File > Save writes it: the title line stays as wide as the
// species lines.
TEST_F(SimFiles, MatrixFilesKeepAnEmptyLastTitle)
{
    // With two columns the empty title is both the only site and the last cell of its line, where
    // a bare blank would be easy to lose; the quotes keep the cell visible.
    Tarvix->MainGrid->SetColCount(2);
    Tarvix->MainGrid->SetCells(1, 0, "");
    Tarvix->SaveSimulation_2(2, 0, Matrix(2, 4));
    EXPECT_EQ(Read("Sim2.txt"), "species \"\"\r\nsp1 0\r\nsp2 0\r\nsp3 0\r\n");
}

TEST_F(SimFiles, MatrixFileFailuresReachTheAnalysis)
{
    // The grid is 5 by 4, so this matrix is one column short. The two below are short of rows: the
    // writer that counts from 0 needs rows 0 to 2 and gets two, and the real one needs rows 0 to 3
    // and gets three.
    EXPECT_THROW(Tarvix->SaveSimulation_2(1, 0, Matrix(4, 4)), ERangeError);
    EXPECT_THROW(Tarvix->SaveSimulation_4(1, 0, Matrix(4, 2)), ERangeError);
    EXPECT_THROW(Tarvix->SaveSimulation_3(1, 0, Real_Matrix(5, 3)), ERangeError);
    // All three calls aimed at this name, so its absence shows that the size is checked before a
    // file is created.
    EXPECT_EQ(Read("Sim1.txt"), "<missing>");
    // A folder of that name makes opening the file fail although the matrix fits, so the error
    // comes from writing and not from the range check.
    Block("Sim7.txt");
    EXPECT_THROW(Tarvix->SaveSimulation_2(7, 0, Matrix(5, 4)), Exception);
}

TEST_F(SimFiles, ColumnFilesNumberTheirEntries)
{
    // 1234.56789 is expected as 1234.56800: it is rounded to seven significant digits and then
    // filled up to five decimals.
    const std::vector<double> first{0.5, 1234.56789, -2};
    const std::vector<double> second{2, 0, 0.125};
    const std::vector<int32_t> runs{3, -4, 0};
    TStringList labels;
    labels.SetCommaText("g1,g2,g3");

    // A count of 0 is valid and gives a file with just the title line.
    EXPECT_TRUE(Tarvix->SaveNumberLineToFile(1, 0, first));
    EXPECT_EQ(Read("Sim1.txt"), "species size\r\n");
    // The count decides how many entries are written, so a longer vector is cut: two of the three
    // values appear.
    EXPECT_TRUE(Tarvix->SaveNumberLineToFile(2, 2, first));
    EXPECT_EQ(Read("Sim2.txt"), "species size\r\nspecies1 0.50000\r\nspecies2 1234.56800\r\n");
    EXPECT_TRUE(Tarvix->SaveTwoColumnsToFile(3, 1, first, second, "x", "y"));
    EXPECT_EQ(Read("Sim3.txt"), "species x y\r\nspecies1 0.50000 2.00000\r\n");
    // The integer column is written without decimals, next to reals that keep five.
    EXPECT_TRUE(Tarvix->SaveTwoColumnsToFile_Real_Integer(4, 3, first, runs, "value", "run"));
    EXPECT_EQ(Read("Sim4.txt"), "species value run\r\n"
                                "species1 0.50000 3\r\n"
                                "species2 1234.56800 -4\r\n"
                                "species3 -2.00000 0\r\n");
    // Values are passed before labels, but the label column comes first in the file, so the titles
    // are given in file order: "group", then "value".
    EXPECT_TRUE(Tarvix->SaveTwoColumnsToFile_Labels(5, 2, second, labels, "group", "value"));
    EXPECT_EQ(Read("Sim5.txt"), "species group value\r\nspecies1 g1 2.00000\r\nspecies2 g2 0.00000\r\n");

    // More entries than values is a caller's fault, not a file to write.
    EXPECT_THROW(Tarvix->SaveNumberLineToFile(6, 4, first), ERangeError);
    // The first vector holds enough values for 3 entries and the second does not, so each column
    // has to be checked against the count.
    EXPECT_THROW(Tarvix->SaveTwoColumnsToFile(6, 3, first, std::vector<double>{1}, "x", "y"), ERangeError);
    // Leaves g1 and g2, one label too few for the 3 entries asked for below.
    labels.Delete(2);
    EXPECT_THROW(Tarvix->SaveTwoColumnsToFile_Labels(6, 3, second, labels, "g", "v"), ERangeError);
    EXPECT_EQ(Read("Sim6.txt"), "<missing>");
}

TEST_F(SimFiles, GridSimulationIsTheSpaceDelimitedGrid)
{
    // Titles and values both come from this grid; the main grid from SetUp, with its four sites,
    // plays no part.
    TStringGrid grid(nullptr);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.Rows(0)->SetCommaText("species,s1");
    grid.Rows(1)->SetCommaText("a,1");
    EXPECT_TRUE(Tarvix->SaveSimulation(9, 2, &grid));
    EXPECT_EQ(Read("Sim9_2.txt"), "species s1\r\na 1\r\n");
}

// Titles and labels holding a blank, a comma or a quote, and names outside Windows-1252: every
// writer puts them down as File > Save writes the same cells (quoted, the file in Windows-1252 or
// else UTF-8 with its mark), so that File > Open and the batch reader give them back whole.
TEST_F(SimFiles, TitlesAndLabelsReadBackWholeAsFileSaveWritesThem)
{
    using Rows = std::vector<QStringList>;
    // In each list, entries 0 and 1 serve the matrix writers as species and entries 2 and 3 as
    // sites. The column writers pick titles and labels from the same four.
    const QStringList ansi{"Quercus robur", "Fagus, sylvatica", "Betula \"alba\"", "Bio farm"};
    const QStringList wide{QString::fromUtf8("\u0141\u0105ka"), QString::fromUtf8("Picea \u2179 abies"),
                           "\"Fagus\", sylvatica", "site one"};
    // Empty titles and labels, last on their lines too.
    const QStringList blank{"Abies", "", "s one", ""};
    const std::vector<double> first{0.5, 2, -1.25}, second{3, 0.125, 7};
    const std::vector<int32_t> runs{1, 0, 1};
    Matrix m(3, 3);
    Real_Matrix x(3, 3);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            m[c][r] = 10 * c + r;
            // Gives zero, positive and negative values: x[1][1] is 0, x[2][1] is 0.5 and x[1][2]
            // is -0.5.
            x[c][r] = 0.5 * (c - r);
        }
    // A writer under test together with its expected result, so that one loop can check them all
    // in the same way.
    struct Writer
    {
        const char *Name;
        // Writes Sim<Sim>.txt with titles T; gives the cells the file must read back as.
        std::function<Rows(int Sim, const QStringList &T)> Write;
    };
    const auto setCells = [](TStringGrid *g, const Rows &R) {
        g->SetColCount(static_cast<int>(R[0].size()));
        g->SetRowCount(static_cast<int>(R.size()));
        for (size_t r = 0; r < R.size(); ++r)
            for (int c = 0; c < R[r].size(); ++c) g->SetCells(c, static_cast<int>(r), R[r][c]);
    };
    // The main grid: species T0, T1 at sites T2, T3.
    const auto setTitles = [](const QStringList &T) {
        // Has to run before each matrix save, because the checking loop opens files into this same
        // grid and so replaces its titles. Only titles are set; the numbers in the file come from
        // the matrix.
        TProStringGrid *g = Tarvix->MainGrid;
        g->SetColCount(3);
        g->SetRowCount(3);
        for (int c = 0; c < 3; ++c) g->SetCells(c, 0, QStringList{"species", T[2], T[3]}[c]);
        g->SetCells(0, 1, T[0]);
        g->SetCells(0, 2, T[1]);
    };
    // The order matters: files are numbered through this list with three title sets per writer,
    // and the checks after the loop name files by number.
    const Writer writers[] = {
        {"grid",
         [&](int Sim, const QStringList &T) {
             const Rows rows{{"species", T[2], T[3]}, {T[0], "1", "0"}, {T[1], "0", "1"}};
             TStringGrid grid(nullptr);
             setCells(&grid, rows);
             EXPECT_TRUE(Tarvix->SaveSimulation(Sim, 0, &grid));
             return rows;
         }},
        {"integer matrix",
         [&](int Sim, const QStringList &T) {
             setTitles(T);
             Tarvix->SaveSimulation_2(Sim, 0, m);
             return Rows{{"species", T[2], T[3]}, {T[0], "11", "21"}, {T[1], "12", "22"}};
         }},
        {"integer matrix from 0",
         [&](int Sim, const QStringList &T) {
             setTitles(T);
             Tarvix->SaveSimulation_4(Sim, 0, m);
             return Rows{{"species", T[2], T[3]}, {T[0], "0", "10"}, {T[1], "1", "11"}};
         }},
        {"real matrix",
         [&](int Sim, const QStringList &T) {
             setTitles(T);
             Tarvix->SaveSimulation_3(Sim, 0, x);
             return Rows{{"species", T[2], T[3]}, {T[0], "0", "0.5"}, {T[1], "-0.5", "0"}};
         }},
        {"number line",
         [&](int Sim, const QStringList &) {
             // Takes no titles, so the same text is expected for all three title sets.
             EXPECT_TRUE(Tarvix->SaveNumberLineToFile(Sim, 2, first));
             return Rows{{"species", "size"}, {"species1", "0.50000"}, {"species2", "2.00000"}};
         }},
        {"two columns",
         [&](int Sim, const QStringList &T) {
             EXPECT_TRUE(Tarvix->SaveTwoColumnsToFile(Sim, 2, first, second, T[0], T[1]));
             return Rows{{"species", T[0], T[1]}, {"species1", "0.50000", "3.00000"}, {"species2", "2.00000", "0.12500"}};
         }},
        {"real and integer columns",
         [&](int Sim, const QStringList &T) {
             EXPECT_TRUE(Tarvix->SaveTwoColumnsToFile_Real_Integer(Sim, 2, first, runs, T[2], T[3]));
             return Rows{{"species", T[2], T[3]}, {"species1", "0.50000", "1"}, {"species2", "2.00000", "0"}};
         }},
        {"labels",
         [&](int Sim, const QStringList &T) {
             TStringList labels;
             // The order differs from T, so a label written on the wrong line shows. With the
             // blank set, T[3] puts an empty label in the middle of the first line.
             for (const QString &t : {T[3], T[0], T[2]}) labels.Add(t);
             EXPECT_TRUE(Tarvix->SaveTwoColumnsToFile_Labels(Sim, 3, first, labels, T[1], T[0]));
             return Rows{{"species", T[1], T[0]},
                         {"species1", T[3], "0.50000"},
                         {"species2", T[0], "2.00000"},
                         {"species3", T[2], "-1.25000"}};
         }},
    };
    // Joins cells with | and rows with /, the form in which Shape gives a grid, so expected rows
    // and a loaded grid compare as plain text.
    const auto shape = [](const Rows &R) {
        QStringList rows;
        for (const QStringList &r : R) rows << r.join('|');
        return rows.join('/');
    };
    // Counts up before each write. Writer w and title set t, both from 0, give file 3 * w + t + 1:
    // the integer matrix (w = 1) fills Sim4 to Sim6, and two columns with empty titles (w = 5, t =
    // 2) is Sim18.
    int sim = 0;
    for (const Writer &w : writers)
        for (const QStringList &titles : {ansi, wide, blank}) {
            SCOPED_TRACE(std::string(w.Name) +
                         (titles == ansi ? " in Windows-1252" : titles == wide ? " in UTF-8" : " with empty titles"));
            const Rows rows = w.Write(++sim, titles);
            const QString name = QStringLiteral("Sim%1.txt").arg(sim);
            // The bytes File > Save writes for the same cells.
            TStringGrid saved(nullptr);
            setCells(&saved, rows);
            // A fresh reference for each round, written over the previous one. Comparing bytes
            // also covers the quoting, the line ends and the encoding, which comparing cells would
            // not.
            ASSERT_TRUE(Tarvix->SaveGridToFile(&saved, Path("saved.txt")));
            EXPECT_EQ(Read(name).toStdString(), Read("saved.txt").toStdString());

            // Stays alive through both readers, so the check at the end covers messages from
            // either one.
            TUiScript script;
            script.FileNameNext(Path(name));
            Tarvix->Spacedelimitedtext1->Click();
            EXPECT_EQ(Shape(Tarvix->MainGrid), shape(rows));
            // The batch reader takes its file from this field instead of asking for a name, and
            // its result lands in the main grid as well.
            Tarvix->FileName = Path(name);
            Tarvix->OpenBatchFile();
            EXPECT_EQ(Shape(Tarvix->MainGrid), shape(rows));
            EXPECT_TRUE(Tarvix->Flag);
            EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        }
    // A title outside Windows-1252 makes the whole file UTF-8 with its mark; the others stay
    // 8-bit.
    EXPECT_EQ(Read("Sim4.txt").toStdString(), "species \"Betula \"\"alba\"\"\" \"Bio farm\"\r\n"
                                "\"Quercus robur\" 11 21\r\n"
                                "\"Fagus, sylvatica\" 12 22\r\n");
    EXPECT_TRUE(Read("Sim5.txt").startsWith("\xEF\xBB\xBF")) << Read("Sim5.txt").constData();
    // An empty title is an empty cell; last on its line, "" as File > Save writes it.
    EXPECT_EQ(Read("Sim6.txt").toStdString(), "species \"s one\" \"\"\r\nAbies 11 21\r\n 12 22\r\n");
    EXPECT_EQ(Read("Sim18.txt").toStdString(), "species Abies \"\"\r\n"
                                                "species1 0.50000 3.00000\r\n"
                                                "species2 2.00000 0.12500\r\n");
}

TEST_F(SimFiles, AFailedSaveIsReportedOnceAndStopsTheRun)
{
    TStringGrid grid(nullptr);
    const std::vector<double> v{1};
    // One writer of each kind that answers with a bool, wrapped so that only the iteration number
    // varies.
    struct Case
    {
        const char *Name;
        std::function<bool(int)> Save;
    };
    const Case cases[] = {
        {"grid", [&](int sim) { return Tarvix->SaveSimulation(sim, 0, &grid); }},
        {"columns", [&](int sim) { return Tarvix->SaveTwoColumnsToFile(sim, 1, v, v, "x", "y"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The saves run from inside an analysis, as this hook is called while the menu command is
        // at work; the click below sets it off.
        TestResults->OnRun = [&] {
            TUiScript script;
            // Only the first iteration's name is blocked. Sim2.txt could be written, so the second
            // refusal has to come from the InterruptFlag set by the first.
            Block("Sim1.txt");
            EXPECT_FALSE(c.Save(1));
            EXPECT_TRUE(Tarvix->InterruptFlag);
            EXPECT_FALSE(c.Save(2));
            // The whole list is compared, so a second message from the save of iteration 2 would
            // fail here.
            EXPECT_EQ(script.Messages(), QStringList{WriteFailureMessage("Error saving simulation...Aborting.", Path("Sim1.txt"),
                                                                         "it is a folder")});
            EXPECT_EQ(Read("Sim2.txt"), "<missing>");
            // The folder has to go, since the next case blocks the same name and mkdir fails on
            // one that exists.
            ASSERT_TRUE(QDir(dir.path()).rmdir("Sim1.txt"));
        };
        Tarvix->N7GuildStructure1->Click();
        // The next Analyze command starts with saving allowed again.
        TestResults->OnRun = [&] { EXPECT_TRUE(c.Save(3)); };
        Tarvix->N7GuildStructure1->Click();
        EXPECT_NE(Read("Sim3.txt"), "<missing>");
        // Otherwise the next case would find this file and pass its check without having saved
        // anything.
        QFile::remove(Path("Sim3.txt"));
    }
}
