// A class's shared folders, as two users: a student (mask 077) runs Tarvix there while a
// classmate plants links, files and marks before and during the student's work. The student's
// files outside the folder stay as they were, every file the run makes is the student's alone,
// and what the classmate planted never stops a run with a false message.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/TwoUsers.h"
#include "tests/tarvix/batch/BatchFixture.h"
#include "tests/tarvix/batch/ProgramSignals.h"
#include "workspace/RunFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Not a test of its own: another Tarvix, started by a test, that does nothing until killed.
TEST(TarvixProgram, IdlesUntilKilled)
{
    if (!qEnvironmentVariableIsSet(kIdleProgram))
        GTEST_SKIP() << "run only as another Tarvix of a test";
    for (;;)
        QThread::sleep(1);
}

namespace {

const QByteArray kClassPlot = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";
const QByteArray kClassThesis = "chapter 1\n";

class ClassFolder : public CoOccurrenceBatchFixture
{
protected:
    void SetUp() override
    {
        CoOccurrenceBatchFixture::SetUp();
        if (!CanActAsOthers())
            GTEST_SKIP() << "two users need the test to run as root";
        OpenToOthers(dir.path());
        ASSERT_TRUE(MakeUsersFolder(Home(), kStudent));
        ASSERT_TRUE(MakeUsersFolder(Theirs(), kClassmate, 0777));
        for (const char *name : {"thesis.txt", "thesis2.txt", "notes.txt"})
            ASSERT_TRUE(MakeUsersFile(Home() + '/' + name, kStudent, kClassThesis, 0600));
        ASSERT_TRUE(MakeUsersFile(Bait(), kClassmate, "bait", 0666));
    }

    void TearDown() override
    {
        QDir::setCurrent(dir.path());
        CoOccurrenceBatchFixture::TearDown();
    }

    QString Home() const { return Path("student"); }
    QString Theirs() const { return Path("classmate"); }
    QString Bait() const { return Theirs() + "/bait.txt"; }
    QString Folder(TClassFolder Kind) const { return Path(Kind == TClassFolder::Group ? "group" : "sticky"); }

    // A class folder of Kind holding the student's matrix plot.txt, made the working directory.
    QString ClassWork(TClassFolder Kind, const QString &Matrix = "plot.txt") const
    {
        const QString folder = Folder(Kind);
        EXPECT_TRUE(MakeClassFolder(folder, Kind));
        EXPECT_TRUE(MakeUsersFile(folder + '/' + Matrix, kStudent, kClassPlot, 0600));
        EXPECT_TRUE(QDir::setCurrent(folder));
        return folder;
    }

    // The student's files outside the class folder, and the classmate's, as they were.
    void ExpectOthersUntouched() const
    {
        for (const char *name : {"thesis.txt", "thesis2.txt", "notes.txt"}) {
            EXPECT_EQ(ReadFile(Home() + '/' + name), kClassThesis) << name;
            EXPECT_EQ(EntryOf(Home() + '/' + name).Mode, mode_t(0600)) << name;
        }
        EXPECT_EQ(ReadFile(Bait()), "bait");
        EXPECT_EQ(EntryOf(Bait()).Owner, kClassmate.Uid);
        EXPECT_EQ(EntryOf(Bait()).Mode, mode_t(0666));
    }

    // Path is a plain file of the student's that no one else may read.
    static void ExpectStudentsOwn(const QString &Path)
    {
        const TEntry e = EntryOf(Path);
        EXPECT_TRUE(e.Plain) << Path.toStdString();
        EXPECT_EQ(e.Owner, kStudent.Uid) << Path.toStdString();
        EXPECT_EQ(e.Mode, mode_t(0600)) << Path.toStdString();
    }

    static QByteArray ReadFile(const QString &Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // As the classmate: a link at Name in Folder to Target.
    static void Plant(const QString &Folder, const QString &Name, const QString &Target)
    {
        const TActAs classmate(kClassmate);
        QFile::remove(Folder + '/' + Name);
        ASSERT_TRUE(QFile::link(Target, Folder + '/' + Name)) << Name.toStdString();
    }

    static QString NotReplaced(const QString &Path)
    {
        return "the link \"" + Path + "\" belongs to the user \"" + ClassUserName(kClassmate) + "\", and the folder \"" +
               QFileInfo(Path).absolutePath() + "\" lets only a file's owner replace it";
    }

    // As the student: a batch over a.txt of the working directory, batch mode on for it alone;
    // the messages.
    QStringList StudentRunsBatch()
    {
        Tarvix->Batch1->Click();
        SetBatchList({"a.txt"});
        QStringList messages;
        {
            const TActAs student(kStudent);
            TUiScript script;
            Tarvix->N7GuildStructure1->Click();
            messages = script.Messages();
        }
        Tarvix->Batch1->Click();
        return messages;
    }

    // As the student: co-occurrence on the matrix File saving Iterations matrices; the messages.
    static QStringList StudentSavesSims(const QString &File, int Iterations)
    {
        const TActAs student(kStudent);
        TUiScript script;
        Tarvix->FileName = File;
        Tarvix->OpenBatchFile();
        RunCoOccurrence(Iterations, "5", true);
        return script.Messages();
    }
};

}  // namespace

// The classmate's links at the run's names, to the student's thesis and to a file of the
// classmate's, and the classmate's file open to all: the run writes through none of them. In the
// group folder its matrices take their places, the student's alone; in the sticky folder the run
// stops at the first, naming the link and why.
TEST_F(ClassFolder, ASavingRunWritesThroughNoLinkOfAClassmate)
{
    for (const TClassFolder kind : {TClassFolder::Group, TClassFolder::Sticky}) {
        SCOPED_TRACE(kind == TClassFolder::Group ? "group folder" : "sticky folder");
        const QString folder = ClassWork(kind);
        Plant(folder, "Sim1.txt", Home() + "/thesis.txt");
        Plant(folder, "Sim2.txt", Bait());
        ASSERT_TRUE(MakeUsersFile(folder + "/Sim3.txt", kClassmate, "theirs", 0666));
        const QStringList messages = StudentSavesSims(folder + "/plot.txt", 5);
        ExpectOthersUntouched();
        if (kind == TClassFolder::Group) {
            EXPECT_EQ(messages, QStringList{});
            for (int i = 1; i <= 5; ++i)
                ExpectStudentsOwn(folder + QStringLiteral("/Sim%1.txt").arg(i));
        } else {
            const QString sim1 = folder + "/Sim1.txt";
            EXPECT_EQ(messages, QStringList{"Error saving simulation...Aborting.\n\"" + sim1 + "\" was not written: " +
                                            NotReplaced(sim1) + "."});
            EXPECT_TRUE(EntryOf(sim1).Link);
        }
    }
}

// A link made at a later matrix's name while the run goes on, to the open matrix: the open
// matrix stays as it was; in the group folder the run's matrix takes the link's place, in the
// sticky folder the run stops there, naming the link.
TEST_F(ClassFolder, ALinkMadeDuringTheRunToTheOpenMatrixIsNotWrittenThrough)
{
    for (const TClassFolder kind : {TClassFolder::Group, TClassFolder::Sticky}) {
        SCOPED_TRACE(kind == TClassFolder::Group ? "group folder" : "sticky folder");
        const QString folder = ClassWork(kind, "dune.txt"), sim15 = folder + "/Sim15.txt";
        const TFileWrittenHook before = SetFileWrittenHook([&](const QString &Path, const QByteArray &) {
            if (QFileInfo(Path).fileName() == "Sim3.txt")
                Plant(folder, "Sim15.txt", folder + "/dune.txt");
        });
        const QStringList messages = StudentSavesSims(folder + "/dune.txt", 20);
        SetFileWrittenHook(before);
        EXPECT_EQ(ReadFile(folder + "/dune.txt"), kClassPlot);
        if (kind == TClassFolder::Group) {
            EXPECT_EQ(messages, QStringList{});
            ExpectStudentsOwn(sim15);
        } else {
            EXPECT_EQ(messages, QStringList{"Error saving simulation...Aborting.\n\"" + sim15 + "\" was not written: " +
                                            NotReplaced(sim15) + "."});
        }
    }
}

// A batch's summaries never go through a link: the classmate's links at BatchSummary.txt and at
// the summary of a file point to the student's notes, which stay as they were; the sticky folder
// refuses naming the link.
TEST_F(ClassFolder, ABatchWritesItsSummariesThroughNoLink)
{
    for (const TClassFolder kind : {TClassFolder::Group, TClassFolder::Sticky}) {
        SCOPED_TRACE(kind == TClassFolder::Group ? "group folder" : "sticky folder");
        const QString folder = ClassWork(kind, "a.txt");
        Plant(folder, "BatchSummary.txt", Home() + "/notes.txt");
        Plant(folder, "Summarya.txt", Home() + "/notes.txt");
        QStringList messages = StudentRunsBatch();
        ExpectOthersUntouched();
        if (kind == TClassFolder::Group) {
            EXPECT_EQ(messages, QStringList{});
            ExpectStudentsOwn(folder + "/BatchSummary.txt");
            ExpectStudentsOwn(folder + "/Summarya.txt");
        } else {
            const QString table = folder + "/BatchSummary.txt";
            EXPECT_EQ(messages, QStringList{"Error saving batch summary...Aborting.\n\"" + table +
                                            "\" was not written: " + NotReplaced(table) + "."});
            // That link gone, the batch starts and stops at the file's summary.
            {
                const TActAs classmate(kClassmate);
                ASSERT_TRUE(QFile::remove(table));
            }
            messages = StudentRunsBatch();
            ExpectOthersUntouched();
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_TRUE(messages[0].contains(NotReplaced(folder + "/Summarya.txt"))) << messages.join('\n').toStdString();
        }
    }
}

// File > Save of a matrix the classmate replaced, after it was opened, by a link to the
// student's other file, or by a file open to all: the student's matrix takes the name, the
// student's alone, and the other file stays as it was.
TEST_F(ClassFolder, FileSaveOfAMatrixSwappedMeanwhileWritesOnlyTheStudentsFile)
{
    const QString folder = ClassWork(TClassFolder::Group), plot = folder + "/plot.txt";
    const TActAs student(kStudent);
    Tarvix->FileName = plot;
    Tarvix->OpenBatchFile();
    Plant(folder, "plot.txt", Home() + "/thesis2.txt");
    TUiScript script;
    Tarvix->Spacedelimitedtxt1->Click();
    ExpectStudentsOwn(plot);
    EXPECT_EQ(ReadFile(plot), kClassPlot);
    {
        const TActAs classmate(kClassmate);
        QFile::remove(plot);
        ASSERT_TRUE(MakeUsersFile(plot, kClassmate, "theirs", 0666));
    }
    Tarvix->Spacedelimitedtxt1->Click();
    ExpectStudentsOwn(plot);
    EXPECT_EQ(ReadFile(plot), kClassPlot);
    EXPECT_EQ(script.Messages(), QStringList{});
    ExpectOthersUntouched();
}

// A mark the classmate made at the run mark's name holds nothing: one naming a process of the
// classmate's that is not Tarvix, a pipe, a link. The run goes ahead beside it and leaves it
// there; where every place for a mark is taken so, the message names the file and its owner and
// says no run is writing.
TEST_F(ClassFolder, AMarkPlantedByAClassmateBlocksNoRun)
{
    const QString folder = ClassWork(TClassFolder::Sticky), mark = folder + '/' + kRunLockName;
    QProcess sleeper;
    sleeper.setChildProcessModifier([] {
        if (::setgid(kClassmate.Gid) != 0 || ::setuid(kClassmate.Uid) != 0)
            ::_exit(1);
    });
    sleeper.start("sleep", {"60"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 pid = sleeper.processId();
    const QByteArray planted = QByteArray::number(pid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                               QSysInfo::machineHostName().toUtf8() + "\n" + QSysInfo::machineUniqueId() + "\n" +
                               QSysInfo::bootUniqueId() + "\n" + ProcessStart(pid) + "\n";
    const auto plantAll = [&](const std::function<void(const QString &)> &Make, int Slots) {
        const TActAs classmate(kClassmate, 022);
        for (int i = 0; i < kRunLockSlots; ++i)
            QFile::remove(folder + '/' + RunLockName(i));
        for (int i = 0; i < Slots; ++i)
            Make(folder + '/' + RunLockName(i));
    };
    const auto write = [&](const QString &Path) { ASSERT_TRUE(MakeUsersFile(Path, kClassmate, planted, 0644)); };
    const auto fifo = [](const QString &Path) { ASSERT_EQ(::mkfifo(QFile::encodeName(Path).constData(), 0644), 0); };
    const auto link = [&](const QString &Path) { ASSERT_TRUE(QFile::link(Bait(), Path)); };
    for (const auto &[what, make] : {std::pair<const char *, std::function<void(const QString &)>>{"a sleep's mark", write},
                                     {"a pipe", fifo},
                                     {"a link", link}}) {
        SCOPED_TRACE(what);
        plantAll(make, 1);
        QFile::remove(folder + "/Sim3.txt");
        EXPECT_EQ(StudentSavesSims(folder + "/plot.txt", 3), QStringList{});
        ExpectStudentsOwn(folder + "/Sim3.txt");
        EXPECT_EQ(EntryOf(mark).Owner, kClassmate.Uid);
        EXPECT_FALSE(QFile::exists(folder + '/' + RunLockName(1)));
    }
    plantAll(write, kRunLockSlots);
    QFile::remove(folder + "/Sim3.txt");
    EXPECT_EQ(StudentSavesSims(folder + "/plot.txt", 3),
              QStringList{"Tarvix cannot write in the folder \"" + folder + "\": the file \"" + mark + "\" and the " +
                          QString::number(kRunLockSlots - 1) +
                          " files beside it named like it, where a run marks the folder as in use, are not marks of a "
                          "Tarvix run, and the first belongs to the user \"" + ClassUserName(kClassmate) +
                          "\". Ask that user or the folder's owner to delete them. Nothing was run: untick \"Save "
                          "simulated matrices\", or save them from a folder you may write in (File > Change Directory, "
                          "in batch mode)."});
    EXPECT_FALSE(QFile::exists(folder + "/Sim3.txt"));
    // A mark the classmate made naming another user's running Tarvix: nothing here tells whether
    // that run writes in this folder, so the run is refused naming the file and its owner (it went
    // ahead beside it, where two runs would mix their files).
    QProcess other;
    StartIdleTarvix(other);
    ASSERT_TRUE(other.waitForStarted());
    QThread::msleep(200);
    const QByteArray othersMark = QByteArray::number(other.processId()) + "\n" +
                                  QCoreApplication::applicationName().toUtf8() + "\n" +
                                  QSysInfo::machineHostName().toUtf8() + "\n" + QSysInfo::machineUniqueId() + "\n" +
                                  QSysInfo::bootUniqueId() + "\n" + ProcessStart(other.processId()) + "\n";
    plantAll([&](const QString &Path) { ASSERT_TRUE(MakeUsersFile(Path, kClassmate, othersMark, 0644)); }, 1);
    QFile::remove(folder + "/Sim3.txt");
    const QStringList refused = StudentSavesSims(folder + "/plot.txt", 3);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Another Tarvix run (process " + QString::number(other.processId()) +
                                      " on this computer) may be writing its files in the folder \"" + folder +
                                      "\": the file \"" + mark + "\" of the user \"" + ClassUserName(kClassmate) +
                                      "\" marks the folder as in use"))
        << refused[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/Sim3.txt"));
    other.kill();
    other.waitForFinished();
    sleeper.kill();
    sleeper.waitForFinished();
    ExpectOthersUntouched();
}
