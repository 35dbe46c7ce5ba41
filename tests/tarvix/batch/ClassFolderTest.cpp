// A class's shared folders, as two users: a student (mask 077) runs Tarvix there while a
// classmate plants links, files and marks before and during the student's work. The student's
// files outside the folder stay as they were, every file the run makes is the student's alone,
// and what the classmate planted never stops a run with a false message.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/AccessLists.h"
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
#include <fcntl.h>
#include <optional>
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
// classmate's: the run writes through none of them. In the group folder its matrices take their
// places, the student's alone, and so does the run's matrix in place of the classmate's file
// open to all (the run's output never goes into another user's file); in the sticky folder the
// run stops at the first, naming the link and why.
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
            for (int i : {1, 2, 3, 4, 5})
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
// student's other file: the student's matrix takes the name, the student's alone, and the other
// file stays as it was. Replaced by a file of the classmate's open to all, it is written into
// and stays the classmate's.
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
    // The student saved the file last: its change is asked about first.
    script.AnswerNext(mrYes);
    Tarvix->Spacedelimitedtxt1->Click();
    EXPECT_EQ(EntryOf(plot).Owner, kClassmate.Uid);
    EXPECT_EQ(EntryOf(plot).Mode, mode_t(0666));
    EXPECT_EQ(ReadFile(plot), kClassPlot);
    ASSERT_EQ(script.Messages().size(), 1);
    EXPECT_TRUE(script.Messages()[0].contains("has changed since it was opened")) << script.Messages()[0].toStdString();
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

// A classmate's Sim files (mask 022) in the group folder, which the student may not write: the
// run stops at the first, naming its owner and saying it did not replace it, and the file stays
// the classmate's.
TEST_F(ClassFolder, AClassmatesSimFileTheStudentMayNotWriteIsNamedWithItsOwner)
{
    const QString folder = ClassWork(TClassFolder::Group), sim1 = folder + "/Sim1.txt";
    ASSERT_TRUE(MakeUsersFile(sim1, kClassmate, "theirs", 0644));
    EXPECT_EQ(StudentSavesSims(folder + "/plot.txt", 3),
              QStringList{"Error saving simulation...Aborting.\n\"" + sim1 + "\" was not written: the file \"" + sim1 +
                          "\" belongs to the user \"" + ClassUserName(kClassmate) +
                          "\", who has not let you write it, and Tarvix did not replace it."});
    EXPECT_EQ(ReadFile(sim1), "theirs");
    EXPECT_EQ(EntryOf(sim1).Owner, kClassmate.Uid);
}

namespace {

// What a file is to the class: its owner, group and list, and which of the three may open it.
struct TFileFace
{
    uid_t Owner = 0;
    gid_t Group = 0;
    QString List;
    QString Readers;
    bool operator==(const TFileFace &) const = default;
};

std::ostream &operator<<(std::ostream &Out, const TFileFace &F)
{
    return Out << F.Owner << ":" << F.Group << " " << F.List.toStdString() << " read by " << F.Readers.toStdString();
}

TFileFace FaceOf(const QString &Path)
{
    const QByteArray name = QFile::encodeName(Path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return {};
    TFileFace face{st.st_uid, st.st_gid, AccessListOf(Path), {}};
    for (const auto &[who, user] : {std::pair{"student", kStudent}, {"classmate", kClassmate}, {"third", kThirdClassmate}}) {
        const TActAs as(user);
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            face.Readers += QString(face.Readers.isEmpty() ? "" : " ") + who;
        }
    }
    return face;
}

// What a new file the student makes with any program's plain open(O_CREAT, 0666) is there.
TFileFace PlainNewFileIn(const QString &Folder, mode_t Mask)
{
    const QString path = Folder + "/plain-new.txt";
    {
        const TActAs student(kStudent, Mask);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        EXPECT_GE(fd, 0);
        ::close(fd);
    }
    const TFileFace face = FaceOf(path);
    QFile::remove(path);
    return face;
}

enum class TSaveBy { Save, SaveAsText, SaveAsExcel, SimFile };

}  // namespace

// The student (mask 077, or 022) saves in the class's folders: each file already there keeps its
// owner, group, list and so its readers, whether it is the student's own (their group's, the
// class's, or shared with one classmate alone) or a classmate's the student may write; a new
// one is what any program's new file is there, the folder's default list included. By File >
// Save, Save As > Comma delimited, Save As > Excel and a saving run's Sim file.
TEST_F(ClassFolder, ASaveKeepsWhoMayReadTheFileAndANewFileIsWhatTheFolderGivesAnyProgram)
{
    struct TBefore
    {
        TClassUser Owner;
        gid_t Group;
        QString List;  // an access list, or a mode as its list ("u::rw-,g::r--,o::---")
    };
    struct TRow
    {
        const char *What;
        TClassFolder Kind;
        TSaveBy By;
        const char *Name;
        std::optional<TBefore> Before;
        mode_t Mask = 077;
    };
    const QString onlyB = QStringLiteral("u::rw-,u:%1:rw-,g::---,m::rw-,o::---").arg(kClassmate.Uid);
    const std::optional<TBefore> none;
    const TRow rows[] = {
        {"own group's file in the setgid folder", TClassFolder::Group, TSaveBy::Save, "private.txt",
         TBefore{kStudent, kStudent.Gid, "u::rw-,g::r--,o::---"}},
        {"class's file in the sticky folder", TClassFolder::Sticky, TSaveBy::Save, "class.txt",
         TBefore{kStudent, kClassGroup, "u::rw-,g::rw-,o::---"}},
        {"file shared with one classmate", TClassFolder::Group, TSaveBy::Save, "onlyb.txt",
         TBefore{kStudent, kClassGroup, onlyB}},
        {"classmate's file", TClassFolder::Group, TSaveBy::Save, "shared.txt",
         TBefore{kClassmate, kClassGroup, "u::rw-,g::rw-,o::r--"}},
        {"classmate's file, mask 002", TClassFolder::Group, TSaveBy::Save, "shared2.txt",
         TBefore{kClassmate, kClassGroup, "u::rw-,g::rw-,o::r--"}, 002},
        {"own group's workbook", TClassFolder::Group, TSaveBy::SaveAsExcel, "private.xls",
         TBefore{kStudent, kStudent.Gid, "u::rw-,g::r--,o::---"}},
        {"class's Sim file in the sticky folder", TClassFolder::Sticky, TSaveBy::SimFile, "Sim1.txt",
         TBefore{kStudent, kClassGroup, "u::rw-,g::rw-,o::---"}},
        {"new text, default list", TClassFolder::GroupListed, TSaveBy::SaveAsText, "new.txt", none},
        {"new text, default list, mask 022", TClassFolder::GroupListed, TSaveBy::SaveAsText, "new22.txt", none, 022},
        {"new workbook, default list", TClassFolder::GroupListed, TSaveBy::SaveAsExcel, "new.xls", none},
        {"new Sim file, default list", TClassFolder::GroupListed, TSaveBy::SimFile, "Sim1.txt", none},
        {"new text, setgid folder", TClassFolder::Group, TSaveBy::SaveAsText, "new.txt", none},
        {"new Sim file, sticky folder", TClassFolder::Sticky, TSaveBy::SimFile, "Sim1.txt", none, 022},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.What);
        const QString folder = Folder(row.Kind == TClassFolder::Sticky ? TClassFolder::Sticky : TClassFolder::Group) +
                               (row.Kind == TClassFolder::GroupListed ? "-listed" : "");
        ASSERT_TRUE(MakeClassFolder(folder, row.Kind));
        ASSERT_TRUE(MakeUsersFile(folder + "/plot.txt", kStudent, kClassPlot, 0600));
        ASSERT_TRUE(QDir::setCurrent(folder));
        const QString file = folder + '/' + row.Name;
        QFile::remove(file);
        TFileFace expected = PlainNewFileIn(folder, row.Mask);
        if (row.Before) {
            ASSERT_TRUE(MakeUsersFile(file, row.Before->Owner, row.By == TSaveBy::SaveAsExcel ? "old" : kClassPlot, 0600));
            const QByteArray name = QFile::encodeName(file);
            ASSERT_EQ(::chown(name.constData(), row.Before->Owner.Uid, row.Before->Group), 0);
            ::removexattr(name.constData(), "system.posix_acl_access");
            ASSERT_TRUE(SetAccessList(file, row.Before->List));
            expected = FaceOf(file);
        }
        // Who may read a file shared with one classmate: that classmate, not the third.
        if (QString(row.Name) == "onlyb.txt")
            EXPECT_EQ(expected.Readers, "student classmate");
        QStringList messages;
        {
            const TActAs student(kStudent, row.Mask);
            TUiScript script;
            switch (row.By) {
            case TSaveBy::Save:
                script.FileNameNext(file);
                Tarvix->Spacedelimitedtext1->Click();
                Tarvix->Spacedelimitedtxt1->Click();
                break;
            case TSaveBy::SaveAsText:
                script.FileNameNext(file);
                Tarvix->Commadelimitedtxt3->Click();
                break;
            case TSaveBy::SaveAsExcel:
                script.FileNameNext(file);
                if (row.Before)
                    script.AnswerNext(mrYes);
                Tarvix->Excelxls3->Click();
                break;
            case TSaveBy::SimFile:
                Tarvix->FileName = folder + "/plot.txt";
                Tarvix->OpenBatchFile();
                RunCoOccurrence(1, "5", true);
                break;
            }
            messages = script.Messages();
        }
        if (row.By == TSaveBy::SaveAsExcel && row.Before)
            ASSERT_EQ(messages.size(), 1);
        else
            EXPECT_EQ(messages, QStringList{});
        EXPECT_NE(ReadFile(file), row.By == TSaveBy::SaveAsExcel && row.Before ? "old" : "<missing>");
        EXPECT_EQ(FaceOf(file), expected);
        QDir::setCurrent(dir.path());
    }
}
