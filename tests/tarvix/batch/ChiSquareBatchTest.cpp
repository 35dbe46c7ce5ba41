// The chi-square command over tables read from files, alone and in a batch: both take the same
// tables, a zero being a count, and refuse the same ones with the same messages, a batch's
// beginning with the file's path.
#include "models/standard/ChiSquareMain.h"
#include "models/standard/ChiSquareOpts.h"
#include "models/standard/ChiSquareSims.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class ChiSquareBatch : public BatchFixture
{
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        ChiSquareShell = create<TChiSquareShell>();
        ChiSquareOpts = create<TChiSquareOpts>();
        Tarvix->Analyses[akChiSquare] = LinkAnalysis(ChiSquareOpts, ChiSquareShell);
    }

    void TearDown() override
    {
        destroy(ChiSquareOpts);
        destroy(ChiSquareShell);
        BatchFixture::TearDown();
    }

    // Chi-square from the Analyze menu: 20 iterations, seed 5, the given null model; the results
    // window, when a single run shows it, is closed. Tells whether the dialog showed.
    static bool Command(int Model)
    {
        bool shown = false;
        WhileShown(ChiSquareShell, [&] {
            WhileShown(ChiSquareOpts, [] { Tarvix->ChiSquare1->Click(); }, [&] {
                shown = true;
                ChiSquareOpts->IterationsEdit->SetText("20");
                ChiSquareOpts->RandomSeedEdit->SetText("5");
                ChiSquareOpts->RandomizationGroup->SetItemIndex(Model);
                ChiSquareOpts->Run1->Click();
            });
        });
        return shown;
    }

    // File > Open > Space delimited.
    void Open(const QString &Name)
    {
        TUiScript script;
        script.FileNameNext(Path(Name));
        Tarvix->Spacedelimitedtext1->Click();
        ASSERT_TRUE(script.Messages().isEmpty()) << script.Messages().join('|').toStdString();
    }
};

}  // namespace

TEST_F(ChiSquareBatch, ATableWithZeroCountsGivesTheSameRowAloneAndInABatch)
{
    const QStringList files{"zeros.txt", "corner.txt", "none.txt"};
    Write("zeros.txt", "species s1 s2 s3\r\nsp1 0 5 3\r\nsp2 4 0 6\r\nsp3 2 7 0\r\n");
    Write("corner.txt", "species a b\r\nsp1 12 0\r\nsp2 3 9\r\n");
    Write("none.txt", "species a b\r\nsp1 10 20\r\nsp2 30 40\r\n");
    for (int model : {cmRandomizeMatrix, cmRandomizeColumns, cmRandomizeRows}) {
        SCOPED_TRACE(model);
        QStringList alone;
        for (const QString &file : files) {
            Open(file);
            TUiScript script;
            ASSERT_TRUE(Command(model));
            EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('|').toStdString();
            ASSERT_EQ(Tarvix->BatchGrid->RowCount(), 2) << file.toStdString();
            alone << SummaryRows()[1];
        }
        Tarvix->Batch1->Click();
        SetBatchList(files);
        TUiScript script;
        ASSERT_TRUE(Command(model));
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('|').toStdString();
        EXPECT_EQ(SummaryRows().mid(1), alone);
        Tarvix->Batch1->Click();
    }
}

TEST_F(ChiSquareBatch, ANegativeCountIsRefusedAloneAndInABatchByItsCell)
{
    Write("good.txt", "species s1 s2\r\nsp1 10 20\r\nsp2 30 40\r\n");
    // Its totals are positive, and so is every expected value they give.
    Write("negative.txt", "species s1 s2\r\nsp1 10 20\r\nsp2 -3 40\r\n");
    const QStringList refusal{"Negative count @ Row 2 Col 1", "Expected Grid 0 error: "};

    Open("negative.txt");
    {
        TUiScript script;
        EXPECT_FALSE(Command(cmRandomizeMatrix));
        EXPECT_EQ(script.Messages(), refusal);
        EXPECT_EQ(Tarvix->BatchGrid->RowCount(), 1);
        EXPECT_FALSE(ChiSquareShell->Visible());
    }

    const QString named = Path("negative.txt") + ": ";
    Tarvix->Batch1->Click();
    struct Case
    {
        const char *Name;
        QStringList List;
        bool Dialog;
        QStringList Rows;
    };
    const Case cases[] = {
        {"after a good file", {"good.txt", "negative.txt", "good.txt"}, true, {"good.txt"}},
        // The first file is read before the dialog, to show its expected matrix.
        {"first", {"negative.txt", "good.txt"}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetBatchList(c.List);
        TUiScript script;
        EXPECT_EQ(Command(cmRandomizeMatrix), c.Dialog);
        EXPECT_EQ(script.Messages(), QStringList({named + refusal[0], named + refusal[1]}));
        QStringList rows;
        for (const QString &row : SummaryRows().mid(1)) rows << row.section(' ', 0, 0);
        EXPECT_EQ(rows, c.Rows);
    }
}
