// The analyses that choose columns, batched over files whose titles differ from the matrix the
// dialog listed: a column is chosen by its position, each file's summary names it by the file's
// own title, and a file without that position stops the batch with a message naming the file,
// the column and the columns the file has.
#include "models/macroecology/MacroecologyMain.h"
#include "models/macroecology/MacroecologyOpts.h"
#include "models/macroecology/MacroecologyUserDefined.h"
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "models/overlap_diversity/SpeciesDiversityMain.h"
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "models/standard/AnovaMain.h"
#include "models/standard/AnovaOpts.h"
#include "models/standard/RegressionMain.h"
#include "models/standard/RegressionOpts.h"
#include "models/standard/RunsTestMain.h"
#include "models/standard/RunsTestOpts.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class ChosenColumns : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        MacroEcologyUD1 = create<TMacroEcologyUD1>();
        MacroEcologyUD2 = create<TMacroEcologyUD2>();
        MacroecologyOpts = create<TMacroecologyOpts>();
        MacroEcology = create<TMacroEcology>();
        RegressionOpts = create<TRegressionOpts>();
        RegressionShell = create<TRegressionShell>();
        AnovaOpts = create<TAnovaOpts>();
        AnovaShell = create<TAnovaShell>();
        RunsTestOpts = create<TRunsTestOpts>();
        RunsTestShell = create<TRunsTestShell>();
        AbundanceLevelsOpts = create<TAbundanceLevelsOpts>();
        SpeciesDiversityOpts = create<TSpeciesDiversityOpts>();
        SpeciesDiversity = create<TSpeciesDiversity>();
        Tarvix->Analyses[akMacroecology] = LinkAnalysis(MacroecologyOpts, MacroEcology);
        Tarvix->Analyses[akRegression] = LinkAnalysis(RegressionOpts, RegressionShell);
        Tarvix->Analyses[akAnova] = LinkAnalysis(AnovaOpts, AnovaShell);
        Tarvix->Analyses[akRunsTest] = LinkAnalysis(RunsTestOpts, RunsTestShell);
        Tarvix->Analyses[akSpeciesDiversity] = LinkAnalysis(SpeciesDiversityOpts, SpeciesDiversity);
    }

    void TearDown() override
    {
        destroy(SpeciesDiversity);
        destroy(SpeciesDiversityOpts);
        destroy(AbundanceLevelsOpts);
        destroy(RunsTestShell);
        destroy(RunsTestOpts);
        destroy(AnovaShell);
        destroy(AnovaOpts);
        destroy(RegressionShell);
        destroy(RegressionOpts);
        destroy(MacroEcology);
        destroy(MacroecologyOpts);
        destroy(MacroEcologyUD2);
        destroy(MacroEcologyUD1);
        BatchFixture::TearDown();
    }

    // The matrix on screen when the dialog lists its columns: "site1" to "site3".
    static void ScreenMatrix()
    {
        TProStringGrid *g = Tarvix->MainGrid;
        g->SetColCount(4);
        g->SetRowCount(4);
        const QStringList rows[] = {{"species", "site1", "site2", "site3"},
                                    {"sp1", "5", "6", "7"},
                                    {"sp2", "8", "9", "1"},
                                    {"sp3", "2", "3", "4"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) g->SetCells(c, r, rows[r][c]);
    }

    // A file with the given title row over six rows whose columns suit every analysis: column 2
    // labels two groups (and reads as numbers), column 3 holds counts and runs of ones.
    void WriteFile(const QString &Name, const QByteArray &Titles, int Columns = 3) const
    {
        const char *cells[][3] = {{"1", "1", "1"}, {"2", "2", "0"}, {"3", "1", "3"},
                                  {"4", "2", "1"}, {"5", "1", "0"}, {"6", "2", "2"}};
        QByteArray text = Titles + "\r\n";
        for (int r = 0; r < 6; ++r) {
            text += "r" + QByteArray::number(r + 1);
            for (int c = 0; c < Columns; ++c) text += QByteArray(" ") + cells[r][c];
            text += "\r\n";
        }
        Write(Name, text);
    }

    // The command with 5 iterations and seed 1; Choose picks the columns.
    static void Command(TMenuItem *Item, TOptionsForm *Opts, const std::function<void()> &Choose)
    {
        WhileShown(Opts, [Item] { Item->Click(); }, [Opts, Choose] {
            Opts->IterationsEdit->SetText("5");
            Opts->RandomSeedEdit->SetText("1");
            Choose();
            Opts->Run1->Click();
        });
    }

    QStringList SummaryLines(const QString &File) const
    {
        return QString::fromUtf8(Read("Summary" + File)).split(QStringLiteral("\r\n"));
    }
};

}  // namespace

TEST_F(ChosenColumns, EachFileNamesItsOwnColumnsAndANarrowerFileStopsTheBatch)
{
    struct Case
    {
        const char *Name;
        TMenuItem *Item;
        TOptionsForm *Opts;
        std::function<void()> Choose;
        // The summary's lines naming the chosen columns, given the titles of columns 2 and 3.
        std::function<QStringList(const QString &, const QString &)> Named;
        // What the dialog calls the column a narrower file lacks.
        const char *Role;
    };
    const auto xy = [](const QString &X, const QString &Y) {
        return QStringList{"XVariable = " + X, "YVariable = " + Y};
    };
    const auto secondAndThird = [](TComboBox *First, TComboBox *Second) {
        return [First, Second] {
            First->SetItemIndex(1);
            Second->SetItemIndex(2);
        };
    };
    const Case cases[] = {
        {"macroecology", Tarvix->Macroecology1, MacroecologyOpts,
         secondAndThird(MacroecologyOpts->XvariableList, MacroecologyOpts->YvariableList), xy, "Y variable"},
        {"regression", Tarvix->regression1, RegressionOpts,
         secondAndThird(RegressionOpts->XvariableCList, RegressionOpts->YvariableCList), xy, "Y variable"},
        {"runs test", Tarvix->RunsTest1, RunsTestOpts,
         secondAndThird(RunsTestOpts->XvariableList, RunsTestOpts->YvariableList), xy, "Y variable (discrete)"},
        {"ANOVA", Tarvix->Anova1, AnovaOpts, secondAndThird(AnovaOpts->LabelsList, AnovaOpts->YvariableList),
         [](const QString &Labels, const QString &Values) {
             return QStringList{"Analyzed labels column = " + Labels, "Analyzed variables column = " + Values};
         },
         "Y variable"},
        {"species diversity", Tarvix->SpeciesDiversity1, SpeciesDiversityOpts,
         [] {
             SpeciesDiversityOpts->SpeciesGroup->SetItemIndex(suIndividuals);
             SpeciesDiversityOpts->ColumnList->SetItemIndex(2);
         },
         [](const QString &, const QString &Counts) { return QStringList{"Analyzed column = " + Counts}; },
         "Column to analyze"},
    };
    WriteFile("a.txt", "species \"A1 depth\" \"A2 cover\" \"A3 count\"");
    WriteFile("b.txt", "plot elevation slope richness");
    WriteFile("narrow.txt", "species depth cover", 2);
    WriteFile("after.txt", "species d1 d2 d3");
    Tarvix->Batch1->Click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char *old : {"Summarya.txt", "Summaryb.txt", "Summarynarrow.txt", "Summaryafter.txt"})
            QFile::remove(Path(old));
        // The matrix the dialog lists: a batch leaves its last file in the grid.
        ScreenMatrix();
        SetBatchList({"a.txt", "b.txt", "narrow.txt", "after.txt"});
        TUiScript script;
        Command(c.Item, c.Opts, c.Choose);

        EXPECT_EQ(script.Messages(), QStringList{Path("narrow.txt") + ": \"" + c.Role +
                                                 "\" is column 3 (\"site3\"), but the file has 2 data columns."});
        const QStringList a = SummaryLines("a.txt"), b = SummaryLines("b.txt");
        for (const QString &line : c.Named("A2 cover", "A3 count")) EXPECT_TRUE(a.contains(line)) << line.toStdString();
        for (const QString &line : c.Named("slope", "richness")) EXPECT_TRUE(b.contains(line)) << line.toStdString();
        const QStringList rows = SummaryRows();
        EXPECT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
        EXPECT_TRUE(rows.value(1).startsWith("a.txt ")) << rows.value(1).toStdString();
        EXPECT_TRUE(rows.value(2).startsWith("b.txt ")) << rows.value(2).toStdString();
        EXPECT_EQ(Read("Summarynarrow.txt"), "<missing>");
        EXPECT_EQ(Read("Summaryafter.txt"), "<missing>");
    }
}

TEST_F(ChosenColumns, AFileLackingBothColumnsNamesEach)
{
    WriteFile("one.txt", "species depth", 1);
    ScreenMatrix();
    Tarvix->Batch1->Click();
    SetBatchList({"one.txt"});
    TUiScript script;
    Command(Tarvix->regression1, RegressionOpts, [] {
        RegressionOpts->XvariableCList->SetItemIndex(1);
        RegressionOpts->YvariableCList->SetItemIndex(2);
    });
    EXPECT_EQ(script.Messages(),
              QStringList{Path("one.txt") + ": \"X variable\" is column 2 (\"site2\") and \"Y variable\" is column 3 "
                                            "(\"site3\"), but the file has 1 data column."});
    EXPECT_EQ(SummaryRows().size(), 1);
}

// A batch that stopped at a file of one column leaves that file in the grid; the next batch's
// dialog lists the matrix the first one listed, so a new list of two-column files runs whole.
TEST_F(ChosenColumns, ABatchStoppedAtAOneColumnFileLeavesTheNextOneFree)
{
    WriteFile("a.txt", "species x y z");
    WriteFile("one.txt", "species depth", 1);
    WriteFile("c.txt", "plot elevation count", 2);
    WriteFile("d.txt", "plot slope count", 2);
    ScreenMatrix();
    Tarvix->Batch1->Click();
    SetBatchList({"a.txt", "one.txt"});
    {
        TUiScript script;
        Command(Tarvix->regression1, RegressionOpts, [] {});
        ASSERT_EQ(script.Messages().size(), 1);
        EXPECT_TRUE(script.Messages()[0].startsWith(Path("one.txt") + ": ")) << script.Messages()[0].toStdString();
    }
    SetBatchList({"c.txt", "d.txt"});
    for (TMenuItem *item : {Tarvix->RunsTest1, Tarvix->regression1}) {
        TOptionsForm *opts = item == Tarvix->RunsTest1 ? static_cast<TOptionsForm *>(RunsTestOpts)
                                                       : static_cast<TOptionsForm *>(RegressionOpts);
        SCOPED_TRACE(opts->Name().toStdString());
        TUiScript script;
        Command(item, opts, [] {});
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        const QStringList rows = SummaryRows();
        ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
        EXPECT_TRUE(rows[1].startsWith("c.txt ")) << rows[1].toStdString();
        EXPECT_TRUE(rows[2].startsWith("d.txt ")) << rows[2].toStdString();
        EXPECT_TRUE(SummaryLines("d.txt").contains("XVariable = slope"));
    }
}

// Per file as in a single run: a negative count in the runs test's Y stops the batch at its file,
// naming the cell; a regression over an x that does not vary gives its file a row without
// statistics and the summary says why.
TEST_F(ChosenColumns, EachFileIsCheckedAndReportedAsASingleRun)
{
    WriteFile("a.txt", "species x y z");
    Write("neg.txt", "species x y\r\nr1 1 1\r\nr2 2 -1\r\nr3 3 1\r\n");
    Write("flat.txt", "species x y\r\nr1 0 1\r\nr2 0 3\r\nr3 0 2\r\n");
    WriteFile("after.txt", "species x y z");
    ScreenMatrix();
    Tarvix->Batch1->Click();
    SetBatchList({"a.txt", "neg.txt", "after.txt"});
    {
        TUiScript script;
        Command(Tarvix->RunsTest1, RunsTestOpts, [] {});
        EXPECT_EQ(script.Messages(), QStringList{Path("neg.txt") + ": Data cell is a negative count: row \"r2\", "
                                                                   "column \"y\", text \"-1\". Aborting simulation."});
        const QStringList rows = SummaryRows();
        ASSERT_EQ(rows.size(), 2) << rows.join('\n').toStdString();
        EXPECT_TRUE(rows[1].startsWith("a.txt ")) << rows[1].toStdString();
        EXPECT_EQ(Read("Summaryafter.txt"), "<missing>");
    }
    SetBatchList({"flat.txt", "a.txt"});
    TUiScript script;
    Command(Tarvix->regression1, RegressionOpts, [] {});
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    const QStringList rows = SummaryRows();
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    EXPECT_EQ(rows[1], "flat.txt n/a n/a n/a");
    EXPECT_TRUE(rows[2].startsWith("a.txt ") && !rows[2].contains("n/a")) << rows[2].toStdString();
    const QStringList flat = SummaryLines("flat.txt");
    EXPECT_TRUE(flat.contains("Observed slope = none"));
    EXPECT_TRUE(flat.contains("X does not vary: y has no slope on x and no correlation with it, so neither is tested."));
}
