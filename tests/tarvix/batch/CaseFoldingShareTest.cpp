// A share that takes names differing only in case for one file (as every SMB share, Windows and
// macOS disk does): a run never writes over the open matrix, a batch's inputs or its own files
// through such a name, and refuses before writing anything, naming both names. A share reached
// again after its server restarted reports the same files with other inode numbers and coarser
// times: the run does not take that for another program's change.
#include "framework/controls/UiSeam.h"
#include "tests/common/SlowFolder.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

const QByteArray kPlotMatrix = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";
const QByteArray kOtherPlot = "species s1 s2 s3\r\nsp1 1 1 1\r\nsp2 0 1 0\r\nsp3 1 0 0\r\n";

class CaseFoldingShare : public CoOccurrenceBatchFixture
{
protected:
    void SetUp() override
    {
        CoOccurrenceBatchFixture::SetUp();
        qputenv("SLOWFS_FOLD_CASE", "1");
        share_ = std::make_unique<TSlowFolder>(kSlowFs, 0, true);
        qunsetenv("SLOWFS_FOLD_CASE");
        if (!share_->Mounted())
            GTEST_SKIP() << share_->WhyNot().toStdString();
        ASSERT_TRUE(QDir::setCurrent(share_->Path()));
    }

    void TearDown() override
    {
        // Out of the share before it goes.
        QDir::setCurrent(dir.path());
        share_.reset();
        CoOccurrenceBatchFixture::TearDown();
    }

    const TSlowFolder &Share() const { return *share_; }
    QString OnShare(const QString &Name) const { return share_->FilePath(Name); }
    QString ShareShown() const { return QDir::toNativeSeparators(share_->Path()); }

    // Made on the server: two names differing only in case are two files there.
    void MakeOnServer(const QString &Name, const QByteArray &Bytes) const
    {
        QFile f(QDir(share_->SourcePath()).filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Name.toStdString();
        f.write(Bytes);
    }

    // Every file on the server, with its bytes.
    QMap<QString, QByteArray> ServerFiles() const
    {
        QMap<QString, QByteArray> files;
        const QDir d(share_->SourcePath());
        for (const QString &name : d.entryList(QDir::Files)) {
            QFile f(d.filePath(name));
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        return files;
    }

    void EmptyServer() const
    {
        QDir d(share_->SourcePath());
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(name);
    }

    static void OpenMatrix(const QString &File)
    {
        Tarvix->FileName = File;
        Tarvix->OpenBatchFile();
    }

    static QStringList RunBatch()
    {
        TUiScript script;
        Tarvix->N7GuildStructure1->Click();
        return script.Messages();
    }

    static QStringList RunSavingSims(int Iterations = 3)
    {
        TUiScript script;
        RunCoOccurrence(Iterations, "5", true);
        return script.Messages();
    }

private:
    std::unique_ptr<TSlowFolder> share_;
};

}  // namespace

// The open matrix's name is a simulated file's in other letters: the run refuses, naming both,
// and writes nothing; a name the run does not write runs.
TEST_F(CaseFoldingShare, ARunNeverWritesItsSimulatedMatricesOverTheOpenMatrix)
{
    struct Case
    {
        const char *File;
        // The simulated file that leads to it; none when the run goes ahead.
        const char *SimName;
    };
    for (const Case c : {Case{"SIM3.TXT", "Sim3.txt"}, Case{"sim2.txt", "Sim2.txt"}, Case{"Sim1.txt", "Sim1.txt"},
                         Case{"sIm4.txt", nullptr}, Case{"plot.txt", nullptr}}) {
        SCOPED_TRACE(c.File);
        EmptyServer();
        MakeOnServer(c.File, kPlotMatrix);
        OpenMatrix(OnShare(c.File));
        const QMap<QString, QByteArray> before = ServerFiles();
        const QStringList messages = RunSavingSims();
        if (c.SimName) {
            ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
            const QString why = c.File == QString(c.SimName) ? QString()
                                : QStringLiteral(" (the folder \"%1\" takes \"%2\" and \"%3\" for one name, as it does "
                                                 "not tell capital letters from small ones)")
                                      .arg(ShareShown(), c.SimName, c.File);
            EXPECT_TRUE(messages[0].startsWith(OnShare(c.File) + " holds the open matrix, and saving the simulated "
                                               "matrices would write " + c.SimName + " over it" + why + " (a run"))
                << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains("Nothing was run.")) << messages[0].toStdString();
            EXPECT_EQ(ServerFiles(), before) << "nothing written";
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
            EXPECT_EQ(ServerFiles().value(c.File), kPlotMatrix);
            EXPECT_EQ(ServerFiles().size(), 4);
        }
    }
}

// A folder holding sim2.txt, and Plot1.txt and plot1.txt made on the server: a batch saving
// simulated matrices over sim2.txt, and one whose summaries of Plot1.txt and plot1.txt would be
// one file, refuse before writing anything, naming both names; without them, the batch runs
// whole and every file is kept.
TEST_F(CaseFoldingShare, ABatchKeepsItsInputsAndEverySummary)
{
    MakeOnServer("sim2.txt", kPlotMatrix);
    MakeOnServer("Plot1.txt", kPlotMatrix);
    MakeOnServer("plot1.txt", kOtherPlot);
    const QMap<QString, QByteArray> before = ServerFiles();
    Tarvix->Batch1->Click();
    QStringList listed = Tarvix->Memo1->Lines()->Text().split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Plot1.txt", "plot1.txt", "sim2.txt"}));
    {
        SCOPED_TRACE("saving simulated matrices");
        SetBatchList({"Plot1.txt", "sim2.txt"});
        const QStringList messages = RunSavingSims();
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(OnShare("sim2.txt") + " is in the batch list, and saving the simulated "
                                           "matrices would write Sim2.txt over it (the folder \"" + ShareShown() +
                                           "\" takes \"Sim2.txt\" and \"sim2.txt\" for one name"))
            << messages[0].toStdString();
        EXPECT_EQ(ServerFiles(), before);
    }
    {
        SCOPED_TRACE("two summaries as one file");
        SetBatchList({"Plot1.txt", "sim2.txt", "plot1.txt"});
        EXPECT_EQ(RunBatch(),
                  QStringList{"The batch did not start: it would save the summary text of \"" + OnShare("Plot1.txt") +
                              "\" as \"SummaryPlot1.txt\" and the summary text of \"" + OnShare("plot1.txt") +
                              "\" as \"Summaryplot1.txt\" (the folder \"" + ShareShown() +
                              "\" takes \"SummaryPlot1.txt\" and \"Summaryplot1.txt\" for one name, as it does not "
                              "tell capital letters from small ones), so that the first would be lost. Take one of "
                              "the two files out of the list, or give it another name."});
        EXPECT_EQ(ServerFiles(), before);
        EXPECT_TRUE(TestResults->Files.isEmpty());
    }
    {
        SCOPED_TRACE("a file listed twice, in other letters");
        SetBatchList({"Plot1.txt", "sim2.txt", "PLOT1.TXT"});
        EXPECT_EQ(RunBatch(), QStringList());
        EXPECT_EQ(TestResults->Files, (QStringList{"Plot1.txt", "sim2.txt", "PLOT1.TXT"}));
        QMap<QString, QByteArray> after = ServerFiles();
        EXPECT_EQ(after.take("SummaryPlot1.txt"), "summary of PLOT1.TXT\r\n");
        EXPECT_EQ(after.take("Summarysim2.txt"), "summary of sim2.txt\r\n");
        EXPECT_TRUE(after.take("BatchSummary.txt").startsWith("FileName Standard-Effect LowerTailP UpperTailP\r\n"));
        EXPECT_EQ(after, before);
    }
}

// The batch's summary table under a name a file of the list has in other letters (a teacher's
// notes), or exactly; a file's summary text over another file of the list: refused before
// anything is written, naming both names. On a folder that tells case apart, a name in other
// letters is another file and the batch runs.
TEST_F(CaseFoldingShare, ABatchNeverWritesItsSummaryOverAFileOfItsList)
{
    const QByteArray notes = "Marks for the field course, week 3\r\n";
    struct Case
    {
        bool OnShare;
        const char *Kept;
        // What the batch would write over it, and as which name; empty when it runs.
        QString Written;
        QString Name;
    };
    const Case cases[] = {
        {true, "batchsummary.txt", "its summary table", "BatchSummary.txt"},
        {false, "BatchSummary.txt", "its summary table", "BatchSummary.txt"},
        {true, "SUMMARYA.TXT", "the summary text of \"%1\"", "Summarya.txt"},
        {false, "Summarya.txt", "the summary text of \"%1\"", "Summarya.txt"},
        {false, "batchsummary.txt", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Kept) + (c.OnShare ? " on the share" : " on a local disk"));
        QTemporaryDir local;
        const QDir folder(c.OnShare ? Share().Path() : local.path());
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
        EmptyServer();
        for (const auto &[name, bytes] : {std::pair<QString, QByteArray>{"a.txt", kPlotMatrix}, {c.Kept, notes}}) {
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const auto bytesOf = [&](const QString &Name) {
            QFile f(folder.filePath(Name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        if (!Tarvix->BatchSwitch)
            Tarvix->Batch1->Click();
        SetBatchList({"a.txt", c.Kept});
        TestResults->Files.clear();
        const QStringList messages = RunBatch();
        EXPECT_EQ(bytesOf(c.Kept), notes);
        if (c.Written.isEmpty()) {
            EXPECT_EQ(TestResults->Files.value(0), "a.txt");
            EXPECT_TRUE(bytesOf("BatchSummary.txt").startsWith("FileName ")) << bytesOf("BatchSummary.txt").toStdString();
            continue;
        }
        const QString kept = folder.filePath(c.Kept);
        const QString written = c.Written.contains("%1") ? c.Written.arg(folder.filePath("a.txt")) : c.Written;
        const QString why = c.Name == c.Kept ? QString()
                            : QStringLiteral(" (the folder \"%1\" takes \"%2\" and \"%3\" for one name, as it does not "
                                             "tell capital letters from small ones)")
                                  .arg(QDir::toNativeSeparators(folder.path()), c.Name, c.Kept);
        EXPECT_EQ(messages, QStringList{kept + " is in the batch list, and the batch would save " + written + " as \"" +
                                        c.Name + "\" over it" + why +
                                        ". The batch did not start. Take the file out of the list, or give it another "
                                        "name."});
        EXPECT_TRUE(TestResults->Files.isEmpty());
        EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"a.txt", c.Kept}));
    }
}

// The share's server stops and starts again, or the client reaches it again: the files the run
// wrote report other inode numbers, or their times to the second only, their bytes the same.
// The run says nothing of them; a file another program did rewrite, at the same size, is told.
TEST_F(CaseFoldingShare, FilesReachedAgainAfterAReconnectAreNotTakenForAnotherProgramsChange)
{
    MakeOnServer("plot.txt", kPlotMatrix);
    struct Case
    {
        const char *Reconnect;
        std::function<void()> Step;
    };
    const Case cases[] = {
        {"other inode numbers", [&] { Share().Renumber(); }},
        {"times to 2 s", [&] { Share().CoarseTimes(2); }},
        {"both", [&] {
             Share().Renumber();
             Share().CoarseTimes(1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Reconnect);
        OpenMatrix(OnShare("plot.txt"));
        OnceIterationsDone(5, c.Step);
        EXPECT_EQ(RunSavingSims(40), QStringList());
        EXPECT_EQ(ServerFiles().size(), 41);
        Share().CoarseTimes(0);
    }
    {
        SCOPED_TRACE("the server stopped in the middle of the run and started again");
        OpenMatrix(OnShare("plot.txt"));
        OnceIterationsDone(20, [&] { Share().Drop(); });
        TUiScript script;
        script.OnRecord = [&](const TUiRecord &) {
            Share().Restore();
            Share().Renumber();
            Share().CoarseTimes(2);
        };
        RunCoOccurrence(200, nullptr, true);
        const QStringList messages = script.Messages();
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith("Error saving simulation...Aborting.\n\"" + ShareShown() + "/Sim"))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith("\" was not written: the disk reported an error.")) << messages[0].toStdString();
        Share().CoarseTimes(0);
    }
    {
        SCOPED_TRACE("another program's change at the same size");
        OpenMatrix(OnShare("plot.txt"));
        OnceIterationsDone(5, [&] {
            Share().CoarseTimes(2);
            QFile f(OnShare("Sim2.txt"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray bytes = f.readAll();
            f.seek(0);
            f.write(QByteArray(bytes.size(), 'x'));
        });
        EXPECT_EQ(RunSavingSims(40),
                  QStringList{"Files this run wrote in the folder \"" + ShareShown() +
                              "\" no longer hold what it wrote: Sim2.txt. Another program changed or removed them "
                              "while the run went on, so they are not this run's results; the results Tarvix shows "
                              "are."});
        Share().CoarseTimes(0);
    }
}
