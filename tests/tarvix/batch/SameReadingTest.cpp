// A batch reads every file as File > Open reads it, so that its row for a file is the row of a
// single run on that file: blank lines after the last row, a blank after each comma and a comma
// at each line's end change nothing; a decimal comma in a space file stops the batch with the
// single run's message, naming the file.
#include "tests/tarvix/batch/BatchFixture.h"

#include <gtest/gtest.h>

namespace {

class SameReading : public CoOccurrenceBatchFixture
{
protected:
    // Co-occurrence as the user runs it; a single run's results window is closed once shown.
    static void CoOccurrenceCommand() { RunCoOccurrence(20, "7", false); }

    // The statistics of the summary table's last row, without the file's name.
    QString LastRowStatistics() const
    {
        QStringList row = Tarvix->BatchGrid->Rows(Tarvix->BatchGrid->RowCount() - 1)->ToStringList();
        row.removeFirst();
        return row.join(' ');
    }
};

}  // namespace

TEST_F(SameReading, ABatchRowIsTheSingleRunsRow)
{
    // Four species on three sites: a C-score of 5/6; with an empty fifth species it would be 5/10.
    const QByteArray plain = "species s1 s2 s3\r\nsp1 1 1 0\r\nsp2 0 1 1\r\nsp3 1 0 1\r\nsp4 1 0 0\r\n";
    const struct
    {
        const char *Name;
        QByteArray Text;
    } files[] = {
        {"plain.txt", plain},
        {"blanklines.txt", plain + "\r\n  \r\n\r\n"},
        {"blanklf.txt", QByteArray(plain).replace("\r\n", "\n") + "\n"},
        {"commablank.txt", QByteArray(plain).replace(' ', ", ")},
        {"endcomma.txt", QByteArray(plain).replace(' ', ',').replace("\r\n", ",\r\n")},
    };
    QStringList list;
    for (const auto &f : files)
        list << ExtractFileName(Write(f.Name, f.Text));

    // The single run on the plain file.
    {
        TUiScript script;
        script.FileNameNext(Path("plain.txt"));
        Tarvix->Spacedelimitedtext1->Click();
        CoOccurrenceCommand();
        EXPECT_EQ(script.Messages(), QStringList());
    }
    const QString single = LastRowStatistics();
    EXPECT_TRUE(CoOccurrence->Memo1->Lines()->ToStringList().contains("Observed index = 0.83333"));

    Tarvix->Batch1->Click();
    SetBatchList(list);
    TUiScript script;
    CoOccurrenceCommand();
    EXPECT_EQ(script.Messages(), QStringList());
    ASSERT_EQ(Tarvix->BatchGrid->RowCount(), 1 + int(std::size(files)));
    for (int r = 1; r < Tarvix->BatchGrid->RowCount(); ++r) {
        QStringList row = Tarvix->BatchGrid->Rows(r)->ToStringList();
        EXPECT_EQ(row.takeFirst(), list[r - 1]);
        EXPECT_EQ(row.join(' '), single) << list[r - 1].toStdString();
        EXPECT_TRUE(Read("Summary" + list[r - 1].toUtf8()).contains("Observed index = 0.83333\r\n"))
            << list[r - 1].toStdString();
    }
}

TEST_F(SameReading, ADecimalCommaStopsTheBatchWithTheSingleRunsMessage)
{
    const QString decimal = Write("decimal.txt", "species s1 s2\r\nsp1 2,5 1\r\nsp2 1 0\r\n");
    Write("after.txt", "species s1 s2\r\nsp1 1 1\r\nsp2 1 0\r\n");
    const QString refusal = "Data cell is not a number: row \"sp1\", column \"s1\", text \"2,5\". Aborting simulation.";
    {
        TUiScript script;
        script.FileNameNext(decimal);
        Tarvix->Spacedelimitedtext1->Click();
        CoOccurrenceCommand();
        EXPECT_EQ(script.Messages(), QStringList{refusal});
    }
    Tarvix->Batch1->Click();
    SetBatchList({"decimal.txt", "after.txt"});
    TUiScript script;
    CoOccurrenceCommand();
    EXPECT_EQ(script.Messages(), QStringList{decimal + ": " + refusal});
    EXPECT_EQ(Tarvix->BatchGrid->RowCount(), 1);
    EXPECT_EQ(Read("BatchSummary.txt"), "FileName Standard-Effect LowerTailP UpperTailP\r\n");
}
