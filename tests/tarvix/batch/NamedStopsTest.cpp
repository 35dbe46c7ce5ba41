// A batch that stops at a file says which: every message shown for a file begins with its full
// path, whoever shows it (the reader, a per-file check, the analysis, its engine, an exception),
// and the rows of the files before it stay in the summary file.
#include "models/standard/RunsTestMain.h"
#include "models/standard/RunsTestOpts.h"
#include "models/standard/RunsTestSims.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class NamedStops : public CoOccurrenceBatchFixture
{
protected:
    void SetUp() override
    {
        CoOccurrenceBatchFixture::SetUp();
        RunsTestOpts = create<TRunsTestOpts>();
        RunsTestShell = create<TRunsTestShell>();
        Tarvix->Analyses[akRunsTest] = LinkAnalysis(RunsTestOpts, RunsTestShell);
        Tarvix->Analyses[akSpeciesDiversity] = LinkAnalysis(TestOpts, TestResults);
    }

    void TearDown() override
    {
        destroy(RunsTestShell);
        destroy(RunsTestOpts);
        CoOccurrenceBatchFixture::TearDown();
    }

    static void CoOccurrenceCommand()
    {
        WhileShown(CoOccurrenceOpts, [] { Tarvix->CoOccurrence1->Click(); }, [] {
            CoOccurrenceOpts->IterationsEdit->SetText("5");
            CoOccurrenceOpts->RandomSeedEdit->SetText("1");
            CoOccurrenceOpts->Run1->Click();
        });
    }

    static void RunsTestCommand()
    {
        WhileShown(RunsTestOpts, [] { Tarvix->RunsTest1->Click(); }, [] {
            RunsTestOpts->ResetDefaults();
            RunsTestOpts->IterationsEdit->SetText("10");
            RunsTestOpts->SimulationGroup->SetItemIndex(rcProportional);
            RunsTestOpts->Run1->Click();
        });
    }
};

}  // namespace

TEST_F(NamedStops, EveryMessageOfTheFileNamesItAndTheRowsBeforeItStay)
{
    const QByteArray presences = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";
    const QByteArray counts = "species s1 s2\r\nsp1 1 2\r\nsp2 3 4\r\n";
    const QByteArray titleRowAlone = "species a b\r\n";
    const QByteArray wide = WideMatrix(101);
    const QString bad = Path("bad.txt");
    const auto named = [&bad](const QString &Text) { return bad + ": " + Text; };
    const auto analysis = [] { Tarvix->N7GuildStructure1->Click(); };
    const auto chiSquare = [] { Tarvix->ChiSquare1->Click(); };
    const auto diversity = [] { Tarvix->SpeciesDiversity1->Click(); };
    const QStringList goodFirst{"good.txt", "bad.txt", "after.txt"};
    const QByteArray header = "FileName Standard-Effect LowerTailP UpperTailP";
    struct Case
    {
        const char *Name;
        std::function<void()> Command;
        QByteArray Good, Bad;
        QStringList Messages;
        QStringList List;
        // What the summary file holds afterwards: the header and the good file's row, unless the
        // command stopped before its dialog and so never began the file.
        bool Summary = true;
    };
    const Case cases[] = {
        {"the analysis refuses a text cell", CoOccurrenceCommand, presences,
         "species s1 s2\r\nspA 1 0\r\nspB 0 tr\r\nspC 1 1\r\n",
         {named("Data cell is not a number: row \"spB\", column \"s2\", text \"tr\". Aborting simulation.")}, goodFirst},
        {"the reader refuses a title row alone", CoOccurrenceCommand, presences, titleRowAlone,
         {named("Row and Column counts incorrect.")}, goodFirst},
        {"the analysis's engine cannot place", RunsTestCommand, "species x y\r\na 1 0\r\nb 2 1\r\nc 3 0\r\nd 4 1\r\n",
         "species x y\r\na 0 1\r\nb 0 1\r\n", {named("Unable to satisfy restraints. Aborting simulation.")}, goodFirst},
        // A message that names the file already is left as it is.
        {"the per-file check of species diversity", diversity, presences, wide,
         {named("Species Diversity Column Count Maximum = 100"), "File error: " + bad}, goodFirst},
        {"chi-square's expected matrix of the file", chiSquare, counts, counts, {named("Expected Grid 0 error: ")},
         goodFirst},
        {"chi-square's read before its dialog", chiSquare, counts, titleRowAlone,
         {named("Row and Column counts incorrect.")}, {"bad.txt", "good.txt"}, false},
        // An exception escaping the analysis is shown while the file is named, and ends the batch.
        {"an exception", analysis, presences, presences, {named("Simulated matrix too large.")}, goodFirst},
    };
    Tarvix->Batch1->Click();
    TestResults->OnRun = [] {
        if (ExtractFileName(Tarvix->FileName) == "bad.txt")
            throw Exception("Simulated matrix too large");
    };
    TestChiOpts->OnCalculate = [] { return ExtractFileName(Tarvix->FileName) != "bad.txt"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Write("good.txt", c.Good);
        Write("bad.txt", c.Bad);
        Write("after.txt", c.Good);
        QFile::remove(Path("BatchSummary.txt"));
        SetBatchList(c.List);
        TestResults->Files.clear();
        TUiScript script;
        c.Command();
        EXPECT_EQ(script.Messages(), c.Messages);
        EXPECT_FALSE(TestResults->Files.contains("after.txt"));
        const QList<QByteArray> lines = Read("BatchSummary.txt").split('\n');
        if (!c.Summary) {
            EXPECT_EQ(lines, QList<QByteArray>{"<missing>"});
            continue;
        }
        ASSERT_EQ(lines.size(), 3);  // two lines and the end
        EXPECT_EQ(lines[0], header + "\r");
        EXPECT_TRUE(lines[1].startsWith("good.txt ")) << lines[1].toStdString();
    }
    // The messages after the batch name nothing.
    TUiScript script;
    ShowMessage("Done.");
    EXPECT_EQ(script.Messages(), QStringList{"Done."});
}
