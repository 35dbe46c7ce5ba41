// One folder for many runs (a lab's shared drive): a run that writes there on its own holds the
// folder, so another run's files never mix with its own; a file changed under a run is told; a
// folder that cannot be written, or a disk that fills, is named with the reason, and nothing
// half-done is left.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/SlowFolder.h"
#include "tests/tarvix/batch/BatchFixture.h"
#include "tests/tarvix/batch/ProgramSignals.h"
#include "workspace/RunFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <pwd.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray kHeader = "FileName Standard-Effect LowerTailP UpperTailP\r\n";

class SharedFolder : public CoOccurrenceBatchFixture
{
protected:
    void BatchOn(const QStringList &List)
    {
        Tarvix->Batch1->Click();
        SetBatchList(List);
    }

    static void RunBatch() { Tarvix->N7GuildStructure1->Click(); }

    // Co-occurrence outside batch mode, 3 iterations saving its simulated matrices; the results
    // window is closed once shown.
    static void RunSavingSims() { RunCoOccurrence(3, "5", true); }

    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // The matrix of File (a full path) in the main window, as a batch reads it.
    static void OpenMatrix(const QString &File)
    {
        Tarvix->FileName = File;
        Tarvix->OpenBatchFile();
    }

    // Co-occurrence on the matrix of the file Matrix, saving its simulated matrices: 20
    // iterations, seed 7; WhileResultsShow runs while its results window is open.
    static void SaveSimsOf(const QString &Matrix, const std::function<void()> &WhileResultsShow = {})
    {
        OpenMatrix(Matrix);
        RunCoOccurrence(20, "7", true, WhileResultsShow);
    }

    // The simulated matrices a run left in Folder, by name.
    static QMap<QString, QByteArray> SimFiles(const QString &Folder)
    {
        QMap<QString, QByteArray> files;
        const QDir here(Folder);
        for (const QString &name : here.entryList({"Sim*.txt"}, QDir::Files)) {
            QFile f(here.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                files.insert(name, f.readAll());
        }
        return files;
    }

    QString Folder() const { return QDir::toNativeSeparators(dir.path()); }
};

// A lock file as a running program holds a folder: its process, program, computer's name,
// computer, boot and the process's start (by default the start of the process Pid now).
QByteArray LockOf(qint64 Pid, const QByteArray &Program, const QByteArray &Start = {})
{
    return QByteArray::number(Pid) + "\n" + Program + "\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
           QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n" +
           (Start.isNull() ? ProcessStart(Pid) : Start) + "\n";
}


}  // namespace

// Another program holding the folder (here the test itself, as another Tarvix would): neither a
// batch nor a run saving simulated matrices starts, each says so naming the folder, and nothing
// is written; once it lets go, both run as they do alone.
TEST_F(SharedFolder, AFolderHeldByAnotherRunRefusesTheRunUntilItIsReleased)
{
    WriteMatrix("a.txt");
    WriteMatrix("b.txt");
    QProcess other;
    StartIdleTarvix(other);
    ASSERT_TRUE(other.waitForStarted());
    Write(kRunLockName, LockOf(other.processId(), QCoreApplication::applicationName().toUtf8()));
    const QStringList before = Files();
    const QString held = "Another Tarvix run (process " + QString::number(other.processId()) +
                         " on this computer) is writing its files in the folder \"" + Folder() + "\".";
    {
        TUiScript script;
        RunSavingSims();
        EXPECT_EQ(script.Messages(),
                  QStringList{held + " Nothing was run, so that the two runs' files do not mix: wait until the other run "
                                     "has ended and run again, or untick \"Save simulated matrices\"."});
    }
    BatchOn({"a.txt", "b.txt"});
    {
        TUiScript script;
        RunBatch();
        EXPECT_EQ(script.Messages(),
                  QStringList{held + " The batch did not start, so that the two runs' files do not mix: wait until the "
                                     "other run has ended and run again, or choose another folder (File > Change "
                                     "Directory)."});
    }
    EXPECT_TRUE(TestResults->Files.isEmpty());
    EXPECT_EQ(Files(), before);

    // Its owner gone, the lock holds nothing.
    other.kill();
    ASSERT_TRUE(other.waitForFinished());
    {
        TUiScript script;
        RunBatch();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }
    EXPECT_EQ(TestResults->Files, (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(Read("Summaryb.txt"), "summary of b.txt\r\n");
    EXPECT_EQ(Read("BatchSummary.txt"), kHeader + "a.txt 1.50000 0.25000 0.75000\r\nb.txt 1.50000 0.25000 0.75000\r\n");
    Tarvix->Batch1->Click();
    {
        TUiScript script;
        RunSavingSims();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }
    EXPECT_TRUE(QFile::exists(Path("Sim3.txt")));
    // Released at the run's end.
    EXPECT_FALSE(QFile::exists(Path(kRunLockName)));
}

// A run that ended without letting go (a crash) on this computer holds nothing: its lock is
// taken over. One of another computer cannot be judged from here: the message says which file to
// delete if no run is there any longer.
TEST_F(SharedFolder, ALockLeftByARunThatEndedIsTakenOver)
{
    WriteMatrix("a.txt");
    BatchOn({"a.txt"});
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QByteArray app = QCoreApplication::applicationName().toUtf8();
    Write(kRunLockName, LockOf(pid, app));
    {
        TUiScript script;
        RunBatch();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }
    EXPECT_EQ(TestResults->Files, QStringList{"a.txt"});
    EXPECT_FALSE(QFile::exists(Path(kRunLockName)));

    // Its process id given again to a process that started later: that one is not the writer.
    {
        QProcess later;
        later.start("sleep", {"60"});
        ASSERT_TRUE(later.waitForStarted());
        Write(kRunLockName, LockOf(later.processId(), app, "1"));
        TestResults->Files.clear();
        TUiScript script;
        RunBatch();
        later.kill();
        later.waitForFinished();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        EXPECT_EQ(TestResults->Files, QStringList{"a.txt"});
        EXPECT_FALSE(QFile::exists(Path(kRunLockName)));
    }

    Write(kRunLockName, "4242\n" + app + "\nlab-pc-7\n0f3c2a19e8d74b6c9a5e1d2b3c4f5a6b\n\n1\n");
    TUiScript script;
    RunBatch();
    EXPECT_EQ(script.Messages(),
              QStringList{"Another Tarvix run (process 4242 on the computer \"lab-pc-7\") may be writing its files in "
                          "the folder \"" + Folder() + "\": the file \"" + QDir::toNativeSeparators(Path(kRunLockName)) +
                          "\" of the user \"" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name) +
                          "\" marks the folder as in use, and nothing here tells whether that run "
                          "has ended. If no Tarvix runs there any longer, delete the file \"" +
                          QDir::toNativeSeparators(Path(kRunLockName)) +
                          "\". The batch did not start, so that the two runs' files do not mix: wait until the other run "
                          "has ended and run again, or choose another folder (File > Change Directory)."});
    EXPECT_EQ(TestResults->Files, QStringList{"a.txt"});
}

// A lock naming this very program while it runs nothing in the folder is its own, left there by
// a run of it whose drive would not let it be removed: its next run there, a batch or one saving
// simulated matrices, takes it and runs.
TEST_F(SharedFolder, ALockNamingThisProgramWhileItRunsNothingThereIsItsOwn)
{
    WriteMatrix("a.txt");
    const QByteArray own = LockOf(QCoreApplication::applicationPid(), QCoreApplication::applicationName().toUtf8());
    Write(kRunLockName, own);
    {
        TUiScript script;
        RunSavingSims();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }
    EXPECT_EQ(SimFiles(dir.path()).keys(), (QStringList{"Sim1.txt", "Sim2.txt", "Sim3.txt"}));
    EXPECT_FALSE(QFile::exists(Path(kRunLockName)));

    Write(kRunLockName, own);
    BatchOn({"a.txt"});
    TUiScript script;
    RunBatch();
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    EXPECT_EQ(TestResults->Files, QStringList{"a.txt"});
    EXPECT_FALSE(QFile::exists(Path(kRunLockName)));
}

// A file the run wrote and another program changed before the run ended is named, in a batch
// and before a single run's result is shown; files left alone are not.
TEST_F(SharedFolder, AFileChangedUnderTheRunIsNamed)
{
    WriteMatrix("a.txt");
    WriteMatrix("b.txt");
    WriteMatrix("c.txt");
    BatchOn({"a.txt", "b.txt", "c.txt"});
    TestResults->OnRun = [this] {
        if (ExtractFileName(Tarvix->FileName) == "c.txt")
            Write("Summarya.txt", "another run's summary\r\n");
    };
    {
        TUiScript script;
        RunBatch();
        EXPECT_EQ(script.Messages(),
                  QStringList{"Files this run wrote in the folder \"" + Folder() +
                              "\" no longer hold what it wrote: Summarya.txt. Another program changed or removed them "
                              "while the run went on, so they are not this run's results; the results Tarvix shows are."});
    }
    EXPECT_EQ(TestResults->Files, (QStringList{"a.txt", "b.txt", "c.txt"}));
    TestResults->OnRun = nullptr;
    Tarvix->Batch1->Click();

    // A simulated matrix removed and another rewritten while the loop runs.
    std::function<void(int)> change = [&](int Tries) {
        QMetaObject::invokeMethod(
            qApp,
            [&, Tries] {
                if (QFile::exists(Path("Sim2.txt"))) {
                    QFile::remove(Path("Sim1.txt"));
                    Write("Sim2.txt", "species\r\n");
                } else if (Tries > 0) {
                    change(Tries - 1);
                }
            },
            Qt::QueuedConnection);
    };
    change(100000);
    QStringList shownFirst;
    TUiScript script;
    RunCoOccurrence(200, nullptr, true, [&] { shownFirst = script.Messages(); });
    // Told before the result shows, and once.
    const QStringList told{"Files this run wrote in the folder \"" + Folder() +
                           "\" no longer hold what it wrote: Sim1.txt, Sim2.txt. Another program changed or removed them "
                           "while the run went on, so they are not this run's results; the results Tarvix shows are."};
    EXPECT_EQ(shownFirst, told);
    EXPECT_EQ(script.Messages(), told);
}

// A folder the user may not write in: the batch says so before any file, naming the folder and
// the reason, and writes nothing; a run saving simulated matrices the same.
TEST_F(SharedFolder, AFolderThatCannotBeWrittenIsNamedBeforeAnyFile)
{
    WriteMatrix("a.txt");
    OpenToOthers(dir.path());
    const QStringList before = Files();
    const QString cannot = "Tarvix cannot write in the folder \"" + Folder() +
                           "\": there is no permission to write in the folder \"" + Folder() + "\".";
    {
        const TReadOnlyFolder readOnly(dir.path());
        TUiScript script;
        RunSavingSims();
        EXPECT_EQ(script.Messages(),
                  QStringList{cannot + " Nothing was run: untick \"Save simulated matrices\", or save them from a folder "
                                       "you may write in (File > Change Directory, in batch mode)."});
    }
    BatchOn({"a.txt"});
    {
        const TReadOnlyFolder readOnly(dir.path());
        TUiScript script;
        RunBatch();
        EXPECT_EQ(script.Messages(),
                  QStringList{cannot + " The batch did not start: choose a folder you may write in (File > Change "
                                       "Directory)."});
    }
    EXPECT_TRUE(TestResults->Files.isEmpty());
    EXPECT_EQ(Files(), before);
}

// A disk that fills during the batch: the message names the Summary file and why, no empty or
// cut-off file is left, and once there is room the same batch runs whole.
TEST_F(SharedFolder, AFullDiskNamesTheSummaryFileAndLeavesNoEmptyOne)
{
    const QString summary(300, QLatin1Char('x'));
    TestResults->OnRun = [&] { TestResults->Summary->Lines()->SetText(summary); };
    struct Disk
    {
        const char *Name;
        QString Folder;
        QString Reason;
        std::function<void()> Fill, Free;
        std::function<std::unique_ptr<TFileSizeLimit>()> Limit;
    };
    TSmallDisk small(64);
    std::vector<Disk> disks;
    disks.push_back({"a file-size limit", dir.path(), "the file is larger than the system lets this program write", {}, {},
                     [] { return std::make_unique<TFileSizeLimit>(200); }});
    // A disk with room for the lock and the summary table's first writing, and no more.
    const QString filler = small.FilePath("filler");
    if (small.Mounted())
        disks.push_back({"a small disk", small.Path(), "there is not enough room on the disk",
                         [filler] {
                             QFile f(filler);
                             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                             const QByteArray page(4096, 'f');
                             while (f.write(page) == page.size() && f.flush()) {
                             }
                             f.close();
                             ASSERT_TRUE(f.resize(f.size() - 2 * 4096));
                         },
                         [filler] { QFile::remove(filler); }, {}});
    for (const Disk &d : disks) {
        SCOPED_TRACE(d.Name);
        ASSERT_TRUE(QDir::setCurrent(d.Folder));
        const QDir here(d.Folder);
        for (const char *name : {"a.txt", "b.txt"}) {
            QFile f(here.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("species site1 site2\r\nsp1 1 1\r\nsp2 1 1\r\n");
        }
        if (Tarvix->BatchSwitch)
            Tarvix->Batch1->Click();
        BatchOn({"a.txt", "b.txt"});
        TestResults->Files.clear();
        if (d.Fill)
            d.Fill();
        {
            const auto limit = d.Limit ? d.Limit() : nullptr;
            TUiScript script;
            // A box left open holds no folder: the run writes nothing more there.
            script.OnRecord = [&](const TUiRecord &R) {
                if (R.Kind == TUiKind::MessageDlg)
                    EXPECT_FALSE(here.exists(kRunLockName)) << R.Text.toStdString();
            };
            RunBatch();
            const QString a = here.filePath("a.txt") + ": ";
            EXPECT_EQ(script.Messages(),
                      (QStringList{"Error saving batch summary...Aborting.\n\"" + here.filePath("Summarya.txt") +
                                       "\" was not written: " + d.Reason + ".",
                                   a + "Batch processing error."}));
        }
        EXPECT_EQ(TestResults->Files, QStringList{"a.txt"});
        QStringList left = here.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        left.removeAll("filler");
        EXPECT_EQ(left, (QStringList{"BatchSummary.txt", "a.txt", "b.txt"}));
        QFile table(here.filePath("BatchSummary.txt"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        EXPECT_EQ(table.readAll(), kHeader);
        table.close();

        if (d.Free)
            d.Free();
        TestResults->Files.clear();
        TUiScript script;
        RunBatch();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        EXPECT_EQ(TestResults->Files, (QStringList{"a.txt", "b.txt"}));
        QFile b(here.filePath("Summaryb.txt"));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), summary.toLatin1() + "\r\n");
    }
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

// After a batch, Save As > Space delimited cancelled leaves the caption as it was.
TEST_F(SharedFolder, ACancelledSaveAsAfterABatchKeepsTheCaption)
{
    WriteMatrix("a.txt");
    BatchOn({"a.txt"});
    RunBatch();
    const QString caption = Tarvix->Caption();
    ASSERT_EQ(caption, "Tarvix Professional " + Path("a.txt"));
    for (TMenuItem *item : {Tarvix->Space1, Tarvix->Commadelimitedtxt3}) {
        TUiScript script;
        script.CancelNext();
        item->Click();
        EXPECT_EQ(Tarvix->Caption(), caption);
    }
}

namespace {

// One program of a lab's: started by ProgramsStartedAtOnceOverOneFolderNeverMixTheirFiles in a process of its own, it runs
// the batch over the plot files of the folder it is given, and writes the messages it showed
// beside its signals.
class SharedFolderProgram : public SharedFolder
{
};

const QStringList kPlots{"plot1.txt", "plot2.txt", "plot3.txt"};

}  // namespace

TEST_F(SharedFolderProgram, RunsTheBatchOverTheSharedFolder)
{
    const QString folder = qEnvironmentVariable("TARVIX_SHARED_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run only as a program of ProgramsStartedAtOnceOverOneFolderNeverMixTheirFiles";
    const QString tag = qEnvironmentVariable("TARVIX_RUN_TAG");
    const QString signals_ = qEnvironmentVariable("TARVIX_SIGNALS");
    const QString holdUntil = qEnvironmentVariable("TARVIX_HOLD_UNTIL");
    ASSERT_TRUE(QDir::setCurrent(folder));
    BatchOn(kPlots);
    TUiScript script;
    if (qEnvironmentVariableIsSet("TARVIX_SAVE_SIMS")) {
        RunCoOccurrence(4, "2", true);
    } else {
        TestResults->Stats = QStringList{tag + ".00000", "0.25000", "0.75000"};
        TestResults->OnRun = [&] {
            const QString file = ExtractFileName(Tarvix->FileName);
            TestResults->Summary->Lines()->SetText("run " + tag + " on " + file + ": " + TestResults->Stats.join(' '));
            if (holdUntil.isEmpty() || file != kPlots[0])
                return;
            Signal(signals_ + "/" + tag + ".running", "");
            WaitFor([&] { return QFile::exists(holdUntil); });
        };
        RunBatch();
    }
    Signal(signals_ + "/" + tag + ".messages", script.Messages().join("\n---\n").toUtf8());
}

// Programs started at once over one folder: while one runs its batch, the others (one saving
// simulated matrices) say the folder is in use and write nothing; afterwards every Summary file
// agrees with the BatchSummary.txt beside it, and a program alone then runs as always.
TEST_F(SharedFolder, ProgramsStartedAtOnceOverOneFolderNeverMixTheirFiles)
{
    for (const QString &plot : kPlots)
        Write(plot, "species s1 s2 s3 s4\r\nsp1 1 0 1 1\r\nsp2 0 1 1 0\r\nsp3 1 1 0 1\r\nsp4 0 1 0 1\r\n");
    QTemporaryDir signalDir;
    const QString signals_ = signalDir.path();
    const auto start = [&](QProcess &P, const QString &Tag, bool Hold, bool SaveSims) {
        QList<std::pair<QString, QString>> env{
            {"TARVIX_SHARED_FOLDER", dir.path()}, {"TARVIX_RUN_TAG", Tag}, {"TARVIX_SIGNALS", signals_}};
        if (Hold)
            env.append(std::pair<QString, QString>("TARVIX_HOLD_UNTIL", signals_ + "/go"));
        if (SaveSims)
            env.append(std::pair<QString, QString>("TARVIX_SAVE_SIMS", "1"));
        StartProgram(P, "SharedFolderProgram.RunsTheBatchOverTheSharedFolder", env);
        ASSERT_TRUE(P.waitForStarted());
    };
    const auto messages = [&](const QString &Tag) {
        QFile f(signals_ + "/" + Tag + ".messages");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    };
    const auto finished = [](QProcess &P) { return P.waitForFinished(20000) && P.exitCode() == 0; };
    // Each Summary file holds the figures of its row in BatchSummary.txt.
    const auto agree = [&] {
        const QList<QByteArray> rows = Read("BatchSummary.txt").split('\n');
        EXPECT_EQ(rows.size(), 5) << rows.join('\n').toStdString();
        for (int i = 1; i + 1 < rows.size(); ++i) {
            const QList<QByteArray> cells = rows[i].trimmed().split(' ');
            ASSERT_EQ(cells.size(), 4);
            const QByteArray summary = Read("Summary" + QString::fromUtf8(cells[0]));
            for (int c = 1; c < 4; ++c)
                EXPECT_TRUE(summary.contains(cells[c])) << cells[0].toStdString() << ": " << summary.toStdString();
        }
    };

    QProcess first, second, third;
    start(first, "1", true, false);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(signals_ + "/1.running"); }));
    start(second, "2", false, false);
    start(third, "3", false, true);
    ASSERT_TRUE(finished(second));
    ASSERT_TRUE(finished(third));
    const QString inUse = "Another Tarvix run (process " + QString::number(first.processId()) +
                          " on this computer) is writing its files in the folder \"" + Folder() + "\".";
    for (const QString &tag : {"2", "3"})
        EXPECT_TRUE(messages(tag).startsWith(inUse + " The batch did not start")) << messages(tag).toStdString();
    Signal(signals_ + "/go", "");
    ASSERT_TRUE(finished(first));
    EXPECT_EQ(messages("1"), "");
    EXPECT_TRUE(Read("Summaryplot3.txt").startsWith("run 1 on plot3.txt"));
    agree();
    EXPECT_TRUE(QDir(dir.path()).entryList({"Sim*.txt"}).isEmpty());

    // Alone, the program saving simulated matrices runs as always.
    QProcess again;
    start(again, "3", false, true);
    ASSERT_TRUE(finished(again));
    EXPECT_EQ(messages("3"), "");
    EXPECT_EQ(QDir(dir.path()).entryList({"Sim*.txt"}, QDir::Files, QDir::Name),
              (QStringList{"Sim1.txt", "Sim2.txt", "Sim3.txt", "Sim4.txt"}));
    agree();
    EXPECT_FALSE(QFile::exists(Path(kRunLockName)));
}

namespace {

// A matrix of the second program's.
const QByteArray kOtherMatrix = "species u1 u2 u3 u4 u5\r\nzz1 1 0 1 1 0\r\nzz2 0 1 1 0 1\r\nzz3 1 1 0 1 0\r\n";

}  // namespace

// The other program of WhileOneProgramsResultsShowAnotherProgramSavesItsMatricesThere, in a
// process of its own: saves the simulated matrices of TARVIX_MATRIX in its folder.
TEST_F(SharedFolderProgram, SavesSimulatedMatricesInTheSharedFolder)
{
    const QString matrix = qEnvironmentVariable("TARVIX_MATRIX");
    if (matrix.isEmpty())
        GTEST_SKIP() << "run only as the other program of WhileOneProgramsResultsShowAnotherProgramSavesItsMatricesThere";
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(matrix).absolutePath()));
    TUiScript script;
    SaveSimsOf(matrix);
    Signal(qEnvironmentVariable("TARVIX_MESSAGES"), script.Messages().join("\n---\n").toUtf8());
}

// A run holds its folder while it writes there, not while its results stay on view: with the
// first program's results window open, a second program saves its simulated matrices in the same
// folder, and they are its own and whole; the first says nothing of them afterwards.
TEST_F(SharedFolder, WhileOneProgramsResultsShowAnotherProgramSavesItsMatricesThere)
{
    // What the second program's run writes, made alone in a folder of its own.
    QTemporaryDir alone;
    {
        QFile f(QDir(alone.path()).filePath("other.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOtherMatrix);
    }
    ASSERT_TRUE(QDir::setCurrent(alone.path()));
    SaveSimsOf(QDir(alone.path()).filePath("other.txt"));
    const QMap<QString, QByteArray> its = SimFiles(alone.path());
    ASSERT_EQ(its.size(), 20);
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    Write("mine.txt", "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    Write("other.txt", kOtherMatrix);
    QTemporaryDir signalDir;
    const QString messagesFile = QDir(signalDir.path()).filePath("other.messages");
    bool shown = false, lockWhileShown = true;
    QString otherMessages = "<none>";
    TUiScript script;
    SaveSimsOf(Path("mine.txt"), [&] {
        shown = true;
        lockWhileShown = QFile::exists(Path(kRunLockName));
        QProcess other;
        StartProgram(other, "SharedFolderProgram.SavesSimulatedMatricesInTheSharedFolder",
                     {{"TARVIX_MATRIX", Path("other.txt")}, {"TARVIX_MESSAGES", messagesFile}});
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_EQ(other.exitCode(), 0);
        QFile f(messagesFile);
        if (f.open(QIODevice::ReadOnly))
            otherMessages = QString::fromUtf8(f.readAll());
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(lockWhileShown);
    EXPECT_EQ(otherMessages, "");
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    const QMap<QString, QByteArray> left = SimFiles(dir.path());
    ASSERT_EQ(left.keys(), its.keys());
    for (const QString &name : its.keys())
        EXPECT_TRUE(left.value(name) == its.value(name)) << name.toStdString() << " is not the second program's";
    EXPECT_FALSE(QFile::exists(Path(kRunLockName)));
}

namespace {

// What the messages must never say of a drive that went away: a folder without a name, or
// another program at work.
void ExpectNoBlameNorEmptyFolder(const QStringList &Messages)
{
    for (const QString &m : Messages) {
        EXPECT_FALSE(m.contains("\"\"")) << m.toStdString();
        EXPECT_FALSE(m.contains("Another program")) << m.toStdString();
        EXPECT_FALSE(m.contains("Another Tarvix")) << m.toStdString();
    }
}

// The working directory in a folder of the drive's, with a matrix file plot.txt: the system loses
// the path of a working directory below the drive's top when the drive goes.
QDir LabOn(const TSlowFolder &Net)
{
    const QDir lab(Net.FilePath("lab"));
    EXPECT_TRUE(QDir().mkdir(lab.path()));
    EXPECT_TRUE(QDir::setCurrent(lab.path()));
    QFile f(lab.filePath("plot.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    return lab;
}

}  // namespace

// A network folder whose drive drops in the middle of a run saving simulated matrices, and of a
// batch, and comes back: each run stops naming the file, the folder and the reason, blames no
// other program, and the same program's next run there runs. Change Directory names the folder
// it cannot find while the drive is away, and finds it once the drive is back.
TEST_F(SharedFolder, ADriveThatDropsDuringARunLeavesTheFolderToTheNextRun)
{
    TSlowFolder net(kSlowFs, 1);
    if (!net.Mounted())
        GTEST_SKIP() << net.WhyNot().toStdString();
    const QDir lab = LabOn(net);
    const QString folder = QDir::toNativeSeparators(lab.path());
    const auto saveSims = [&](int Iterations) {
        OpenMatrix(lab.filePath("plot.txt"));
        RunCoOccurrence(Iterations, nullptr, true);
    };
    {
        SCOPED_TRACE("a run saving simulated matrices");
        OnceIterationsDone(5, [&] { net.Drop(); });
        TUiScript script;
        saveSims(200);
        const QStringList messages = script.Messages();
        ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith("Error saving simulation...Aborting.\n\"" + folder + "/Sim")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith("\" was not written: the disk reported an error.")) << messages[0].toStdString();
        EXPECT_TRUE(messages[1].startsWith("The folder \"" + folder + "\" could not be reached at the run's end (the disk "
                                           "reported an error), so Tarvix could not look at the files it wrote there: "
                                           "Sim1.txt, "))
            << messages[1].toStdString();
        ExpectNoBlameNorEmptyFolder(messages);
    }
    {
        SCOPED_TRACE("Change Directory while the drive is away");
        TUiScript script;
        Tarvix->Batch1->Click();
        WhileShown(ChangeDirectory, [] { Tarvix->Changedirectory1->Click(); });
        EXPECT_EQ(script.Messages(), QStringList{"Directory not found: " + folder});
        Tarvix->Batch1->Click();
    }
    net.Restore();
    // The lock the drive kept goes as soon as the drive is back, so that no other program waits
    // for this one's next run there.
    EXPECT_TRUE(QFile::exists(lab.filePath(kRunLockName)));
    QDeadlineTimer deadline(10000);
    while (QFile::exists(lab.filePath(kRunLockName)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QFile::exists(lab.filePath(kRunLockName)));
    {
        SCOPED_TRACE("the next run, the drive back");
        TUiScript script;
        saveSims(3);
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        const QMap<QString, QByteArray> sims = SimFiles(lab.path());
        for (const QString &name : {"Sim1.txt", "Sim2.txt", "Sim3.txt"})
            EXPECT_TRUE(sims.value(name).startsWith("species s1 s2 s3\r\n")) << name.toStdString();
    }

    QStringList plots;
    for (const QString &name : {"p1.txt", "p2.txt", "p3.txt"}) {
        QFile f(lab.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("species s1 s2\r\nsp1 1 1\r\nsp2 1 1\r\n");
        plots << name;
    }
    BatchOn(plots);
    {
        SCOPED_TRACE("a batch");
        TestResults->OnRun = [&] {
            if (ExtractFileName(Tarvix->FileName) == "p2.txt")
                net.Drop();
        };
        TUiScript script;
        RunBatch();
        const QStringList messages = script.Messages();
        ASSERT_EQ(messages.size(), 3) << messages.join('\n').toStdString();
        EXPECT_EQ(messages[0], "Error saving batch summary...Aborting.\n\"" + folder +
                                   "/Summaryp2.txt\" was not written: the disk reported an error.");
        EXPECT_EQ(messages[1], lab.filePath("p2.txt") + ": Batch processing error.");
        EXPECT_EQ(messages[2], "The folder \"" + folder + "\" could not be reached at the run's end (the disk reported an "
                               "error), so Tarvix could not look at the files it wrote there: BatchSummary.txt, "
                               "Summaryp1.txt. Whether they still hold what it wrote is not known.");
        ExpectNoBlameNorEmptyFolder(messages);
    }
    net.Restore();
    TestResults->OnRun = nullptr;
    TestResults->Files.clear();
    {
        SCOPED_TRACE("the next batch, the drive back");
        TUiScript script;
        QString shownIn;
        WhileShown(ChangeDirectory, [] { Tarvix->Changedirectory1->Click(); },
                   [&] { shownIn = ChangeDirectory->DirectoryListBox1->Directory(); });
        EXPECT_EQ(shownIn, lab.path());
        SetBatchList(plots);
        RunBatch();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        EXPECT_EQ(TestResults->Files, plots);
    }
    EXPECT_FALSE(QFile::exists(lab.filePath(kRunLockName)));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

// The look at the files a run wrote, on a drive whose every call is far away, keeps the window
// answering, shows how far it has got once it takes more than a moment, and stops at the
// progress window's button; the results then show.
TEST_F(SharedFolder, TheLookAtARunsFilesOnASlowDriveShowsAndCanBeStopped)
{
    TSlowFolder net(kSlowFs, 0);
    if (!net.Mounted())
        GTEST_SKIP() << net.WhyNot().toStdString();
    const QDir lab = LabOn(net);
    OpenMatrix(lab.filePath("plot.txt"));
    // The drive turns slow for the last file and the look after the loop, and from then on every
    // reading of the clock is half a second later than the last: the look takes more than a
    // moment at once.
    uint32_t clock = 0;
    OnceIterationsDone(39, [&] {
        net.SetDelay(30);
        SetTickCountSource([&] { return clock += 500; });
    });
    const TOnExit realClock([] { SetTickCountSource({}); });
    QStringList seen;
    QTimer stopper;
    stopper.setInterval(5);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!Progress->Visible() || Progress->ModelLabel->Caption() != "Checking the files the run wrote")
            return;
        stopper.stop();
        seen << Progress->Label2->Caption() + " " + Progress->MatrixLabel->Caption()
             << Progress->Label3->Caption() + " " + Progress->IterationsLabel->Caption();
        Progress->InterruptButton->Click();
        net.SetDelay(0);
    });
    stopper.start();
    bool resultsShown = false;
    TUiScript script;
    RunCoOccurrence(40, nullptr, true, [&] { resultsShown = true; });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], "Folder: " + QDir::toNativeSeparators(lab.path()));
    EXPECT_TRUE(seen[1].startsWith("Files: ") && seen[1].endsWith(" of 40")) << seen[1].toStdString();
    // A run's titles again for the next run.
    EXPECT_EQ(Progress->Label2->Caption(), "Matrix:");
    EXPECT_EQ(Progress->Label3->Caption(), "Iterations:");
    EXPECT_TRUE(resultsShown);
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(lab.filePath(kRunLockName)));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

// ---- A school's shares: a server that lets no open file go, folders students may write but not
// list, and marks other users' ended programs left ----

namespace {

// The folder of KilledProgramsLockIsTakenOverOnAShareThatKeepsOpenFiles's program, and where
// it tells that its run is under way.
const char *kKillFolder = "TARVIX_KILL_FOLDER";
const char *kKillReady = "TARVIX_KILL_READY";

const QByteArray kPlot = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";

}  // namespace

// The program KilledProgramsLockIsTakenOverOnAShareThatKeepsOpenFiles kills: a long run saving
// simulated matrices in the folder it is given.
TEST_F(SharedFolderProgram, SavesSimulatedMatricesUntilKilled)
{
    const QString folder = qEnvironmentVariable(kKillFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run only as the program of KilledProgramsLockIsTakenOverOnAShareThatKeepsOpenFiles";
    ASSERT_TRUE(QDir::setCurrent(folder));
    OpenMatrix(QDir(folder).filePath("plot.txt"));
    OnceIterationsDone(5, [] { Signal(qEnvironmentVariable(kKillReady), ""); });
    RunCoOccurrence(1000000, "3", true);
}

// On a share that refuses to remove or rename over a file that is open (as an SMB server does),
// the lock of a program killed in the middle of its run is taken over by the next run there,
// which runs whole and lets the folder go.
TEST_F(SharedFolder, AKilledProgramsLockIsTakenOverOnAShareThatKeepsOpenFiles)
{
    TSlowFolder share(kSlowFs, 0, true);
    if (!share.Mounted())
        GTEST_SKIP() << share.WhyNot().toStdString();
    const QDir lab = LabOn(share);
    QTemporaryDir signalDir;
    const QString ready = signalDir.filePath("ready");
    QProcess program;
    StartProgram(program, "SharedFolderProgram.SavesSimulatedMatricesUntilKilled", {{kKillFolder, lab.path()}, {kKillReady, ready}});
    ASSERT_TRUE(program.waitForStarted());
    const bool running = WaitFor([&] { return QFile::exists(ready); });
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(running);
    ASSERT_TRUE(QFile::exists(lab.filePath(kRunLockName)));

    for (const char *run : {"the next run", "the one after"}) {
        SCOPED_TRACE(run);
        TUiScript script;
        OpenMatrix(lab.filePath("plot.txt"));
        RunCoOccurrence(3, "5", true);
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        EXPECT_EQ(SimFiles(lab.path()).value("Sim3.txt").left(18), "species s1 s2 s3\r\n");
        EXPECT_EQ(QDir(lab.path()).entryList({".tarvix-run*"}, QDir::Files | QDir::Hidden), QStringList{});
    }
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

// The share's client dies in the middle of a run and is mounted again (its folder meanwhile
// answering "not there", or failing): the lock the run could not remove is the program's own,
// its next run there runs, and the lock goes once the share is back.
TEST_F(SharedFolder, AShareWhoseClientDiedAndCameBackLetsTheSameProgramRunAgain)
{
    for (const bool vanished : {true, false}) {
        SCOPED_TRACE(vanished ? "the folder not there" : "every call failing");
        TSlowFolder share(kSlowFs, 1, true);
        if (!share.Mounted())
            GTEST_SKIP() << share.WhyNot().toStdString();
        const QDir lab = LabOn(share);
        OnceIterationsDone(5, [&] { vanished ? share.Vanish() : share.Drop(); });
        {
            TUiScript script;
            OpenMatrix(lab.filePath("plot.txt"));
            RunCoOccurrence(200, nullptr, true);
            EXPECT_FALSE(script.Messages().isEmpty());
            ExpectNoBlameNorEmptyFolder(script.Messages());
        }
        share.Restore();
        // Gone once the share is back, so that no other student's run waits for this program.
        QDeadlineTimer deadline(10000);
        while (QFile::exists(lab.filePath(kRunLockName)) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(QFile::exists(lab.filePath(kRunLockName)));
        // Left there by hand (a watch that missed it): still this program's own.
        Signal(lab.filePath(kRunLockName),
               LockOf(QCoreApplication::applicationPid(), QCoreApplication::applicationName().toUtf8()));
        {
            TUiScript script;
            OpenMatrix(lab.filePath("plot.txt"));
            RunCoOccurrence(3, "5", true);
            EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        }
        EXPECT_FALSE(QFile::exists(lab.filePath(kRunLockName)));
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
}

// A hand-in folder a student may write in but not list (another's folder of mode 1733, or the
// student's own of mode 300): a batch and a run saving simulated matrices end with their results.
TEST_F(SharedFolder, AFolderTheUserMayWriteButNotListTakesWholeRuns)
{
    OpenToOthers(dir.path());
    struct Folder
    {
        const char *Name;
        mode_t Mode;
        uid_t Owner;
    };
    for (const Folder &f : {Folder{"handin", 01733, 0}, Folder{"own", 0300, 65534}}) {
        SCOPED_TRACE(f.Name);
        const QString folder = Path(f.Name);
        const QByteArray native = QFile::encodeName(folder);
        ASSERT_TRUE(QDir().mkdir(folder));
        // Not as root, the folder is the user's own.
        if (::geteuid() == 0)
            ASSERT_EQ(::chown(native.constData(), f.Owner, f.Owner), 0);
        ASSERT_EQ(::chmod(native.constData(), f.Mode), 0);
        const QDir here(folder);
        {
            const TOrdinaryUser student;
            ASSERT_TRUE(QDir::setCurrent(folder));
            for (const char *name : {"a.txt", "b.txt"}) {
                QFile m(here.filePath(name));
                ASSERT_TRUE(m.open(QIODevice::WriteOnly));
                m.write("species site1 site2\r\nsp1 1 1\r\nsp2 1 1\r\n");
            }
            TestResults->Files.clear();
            BatchOn({"a.txt", "b.txt"});
            {
                TUiScript script;
                RunBatch();
                EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
            }
            EXPECT_EQ(TestResults->Files, (QStringList{"a.txt", "b.txt"}));
            Tarvix->Batch1->Click();
            {
                TUiScript script;
                OpenMatrix(here.filePath("a.txt"));
                RunCoOccurrence(3, "5", true);
                EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
            }
            for (const char *name : {"BatchSummary.txt", "Summaryb.txt", "Sim3.txt"})
                EXPECT_TRUE(here.exists(name)) << name;
            EXPECT_FALSE(here.exists(kRunLockName));
            ASSERT_TRUE(QDir::setCurrent(dir.path()));
        }
        QFile table(here.filePath("BatchSummary.txt"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        EXPECT_EQ(table.readAll(), kHeader + "a.txt 1.50000 0.25000 0.75000\r\nb.txt 1.50000 0.25000 0.75000\r\n");
    }
}

// In a folder every student writes in (the sticky bit on), the lock another user's ended
// program left cannot be removed by this user: it blocks no run. Where every place for a mark
// holds such a one, the message says so, naming the file and its owner; another user's running
// program still holds the folder.
TEST_F(SharedFolder, AnotherUsersEndedProgramsMarkInASharedFolderBlocksNoRun)
{
    OpenToOthers(dir.path());
    const QString folder = Path("class");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QDir here(folder);
    {
        QFile m(here.filePath("plot.txt"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(kPlot);
        m.setPermissions(m.permissions() | QFile::ReadOther);
    }
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QByteArray ended = LockOf(pid, QCoreApplication::applicationName().toUtf8());
    const auto mark = [&](int Slot, const QByteArray &Bytes) {
        QFile f(here.filePath(RunLockName(Slot)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    };
    // As the student: what the run says, and whether it wrote its matrices.
    const auto studentRuns = [&] {
        const TOrdinaryUser student;
        EXPECT_TRUE(QDir::setCurrent(folder));
        QFile::remove(here.filePath("Sim3.txt"));
        TUiScript script;
        OpenMatrix(here.filePath("plot.txt"));
        RunCoOccurrence(3, "5", true);
        const bool wrote = here.exists("Sim3.txt");
        EXPECT_TRUE(QDir::setCurrent(dir.path()));
        return std::pair(script.Messages(), wrote);
    };
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's mark needs the test to run as root";
    const QString shown = QDir::toNativeSeparators(folder);

    mark(0, ended);
    auto [messages, wrote] = studentRuns();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(wrote);
    // The other user's mark stays; this run's own went.
    EXPECT_EQ(here.entryList({".tarvix-run*"}, QDir::Files | QDir::Hidden), QStringList{kRunLockName});

    for (int slot = 1; slot < kRunLockSlots; ++slot)
        mark(slot, ended);
    std::tie(messages, wrote) = studentRuns();
    EXPECT_EQ(messages,
              QStringList{"Tarvix cannot write in the folder \"" + shown + "\": the file \"" +
                          QDir::toNativeSeparators(here.filePath(kRunLockName)) +
                          "\", which marks the folder as in use, was left there by a program of the user \"root\" that "
                          "has ended, and Tarvix may not delete it (nor the 7 files beside it named like it). Ask that "
                          "user or the folder's owner to delete them. Nothing was run: untick \"Save simulated "
                          "matrices\", or save them from a folder you may write in (File > Change Directory, in batch "
                          "mode)."});
    EXPECT_FALSE(wrote);

    // Another user's program that runs holds the folder.
    for (int slot = 1; slot < kRunLockSlots; ++slot)
        QFile::remove(here.filePath(RunLockName(slot)));
    QProcess other;
    StartIdleTarvix(other);
    ASSERT_TRUE(other.waitForStarted());
    const qint64 running = other.processId();
    mark(1, LockOf(running, QCoreApplication::applicationName().toUtf8()));
    std::tie(messages, wrote) = studentRuns();
    other.kill();
    other.waitForFinished();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Another Tarvix run (process " + QString::number(running) +
                                       " on this computer) is writing its files in the folder \"" + shown + "\"."))
        << messages[0].toStdString();
    EXPECT_FALSE(wrote);
}

// A share lets no open file be replaced: a matrix another program has open a moment (a viewer,
// a virus scan) is replaced once it lets go, and one it keeps open stops the run with the reason
// in plain words.
TEST_F(SharedFolder, AMatrixOpenElsewhereOnAShareIsReplacedOnceLetGo)
{
    TSlowFolder share(kSlowFs, 0, true);
    if (!share.Mounted())
        GTEST_SKIP() << share.WhyNot().toStdString();
    const QDir lab = LabOn(share);
    const auto saveSims = [&](const char *Seed) {
        TUiScript script;
        OpenMatrix(lab.filePath("plot.txt"));
        RunCoOccurrence(3, Seed, true);
        return script.Messages();
    };
    ASSERT_EQ(saveSims("5"), QStringList{});
    const QByteArray sim2 = QFile::encodeName(lab.filePath("Sim2.txt"));
    {
        SCOPED_TRACE("let go a moment later");
        share.ResetCalls();
        const int fd = ::open(sim2.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::atomic<bool> ended{false};
        std::thread viewer([&] {
            while (!ended && share.Calls("busy") < 1)
                QThread::msleep(2);
            ::close(fd);
        });
        const QStringList messages = saveSims("6");
        ended = true;
        viewer.join();
        EXPECT_EQ(messages, QStringList{});
        EXPECT_GE(share.Calls("busy"), 1);
    }
    {
        SCOPED_TRACE("kept open");
        const int fd = ::open(sim2.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const QStringList messages = saveSims("7");
        ::close(fd);
        const QString sim2Path = QDir::toNativeSeparators(lab.filePath("Sim2.txt"));
        EXPECT_EQ(messages, QStringList{"Error saving simulation...Aborting.\n\"" + sim2Path + "\" was not written: the file "
                                        "could not be replaced, as another program may have it open (on a network "
                                        "drive, a file open elsewhere cannot be replaced until it is closed there)."});
    }
    for (const QString &name : lab.entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(IsWriteTemporaryName(name)) << name.toStdString();
    EXPECT_FALSE(QFile::exists(lab.filePath(kRunLockName)));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}
