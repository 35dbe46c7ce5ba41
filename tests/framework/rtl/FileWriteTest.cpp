// A file is written whole or not at all: the old one stays, nothing is left beside it, and a
// failure says why.
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/SambaShare.h"
#include "tests/common/SlowFolder.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TwoUsers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace FileWriteTest {

QByteArray Read(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(FileWrite, ReplacesAFileWholeKeepingItsPermissionsAndFollowingALink)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteFileWhole(file, "old").isEmpty());
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("link.txt"))));
    EXPECT_EQ(WriteFileWhole(dir.filePath(QStringLiteral("link.txt")), "new"), QString());
    EXPECT_EQ(Read(file), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("link.txt")}));
}

// The hook hears of each file put in place, by the file the bytes went to, and of no failed
// write; the hook it replaced is handed back.
TEST(FileWrite, TheWrittenHookHearsOfEveryFilePutInPlace)
{
    QTemporaryDir dir;
    QStringList heard;
    const TFileWrittenHook before = SetFileWrittenHook(
        [&heard](const QString &Path, const QByteArray &Bytes) { heard << QFileInfo(Path).fileName() + "=" + Bytes; });
    ASSERT_TRUE(WriteFileWhole(dir.filePath(QStringLiteral("a.txt")), "one").isEmpty());
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("link.txt"))));
    ASSERT_TRUE(WriteFileWhole(dir.filePath(QStringLiteral("link.txt")), "two").isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b.txt")));
    EXPECT_FALSE(WriteFileWhole(dir.filePath(QStringLiteral("b.txt")), "three").isEmpty());
    EXPECT_TRUE(SetFileWrittenHook(before) != nullptr);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("a.txt=one"), QStringLiteral("a.txt=two")}));
}

TEST(FileWrite, AFailedWriteKeepsTheOldFileLeavesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    OpenToOthers(dir.path());
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteFileWhole(file, "old contents").isEmpty());
    const QByteArray big(64 * 1024, 'x');
    {
        TFileSizeLimit limit(16 * 1024);
        EXPECT_EQ(WriteFileWhole(file, big), QStringLiteral("the file is larger than the system lets this program write"));
    }
    EXPECT_EQ(Read(file), QByteArray("old contents"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.txt")});
    {
        TReadOnlyFolder readOnly(dir.path());
        EXPECT_EQ(WriteFileWhole(dir.filePath(QStringLiteral("b.txt")), "b"),
                  QStringLiteral("there is no permission to write in the folder \"%1\"").arg(dir.path()));
        EXPECT_EQ(FolderWriteProblem(dir.path()),
                  QStringLiteral("there is no permission to write in the folder \"%1\"").arg(dir.path()));
    }
    EXPECT_EQ(FolderWriteProblem(dir.path()), QString());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_EQ(WriteFileWhole(dir.filePath(QStringLiteral("sub")), "x"), QStringLiteral("it is a folder"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.txt")});
}

TEST(FileWrite, AFullDiskKeepsTheOldFile)
{
    TSmallDisk disk(64);
    if (!disk.Mounted())
        GTEST_SKIP() << "no disk of its own can be mounted here (not root)";
    const QString file = disk.FilePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteFileWhole(file, QByteArray(24 * 1024, 'o')).isEmpty());
    EXPECT_EQ(WriteFileWhole(file, QByteArray(48 * 1024, 'n')), QStringLiteral("there is not enough room on the disk"));
    EXPECT_EQ(Read(file), QByteArray(24 * 1024, 'o'));
    EXPECT_EQ(Entries(disk.Path()), QStringList{QStringLiteral("a.txt")});
    try {
        WriteFileWholeOrThrow(file, QByteArray(48 * 1024, 'n'));
        ADD_FAILURE() << "no exception";
    } catch (const EFileWriteError &e) {
        EXPECT_EQ(WriteFailureMessage(QStringLiteral("Error writing file."), e),
                  QStringLiteral("Error writing file.\n\"%1\" was not written: there is not enough room on the disk.").arg(file));
    }
}

// Any name the system takes saves: the temporary beside it is short whatever the name.
TEST(FileWrite, ANameAsLongAsTheSystemTakesSaves)
{
    QTemporaryDir dir;
    QStringList names;
    for (const int length : {248, 250, 255}) {
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".txt");
        ASSERT_EQ(QFile::encodeName(name).size(), length);
        EXPECT_EQ(WriteFileWhole(dir.filePath(name), "old"), QString()) << length;
        EXPECT_EQ(WriteFileWhole(dir.filePath(name), "new"), QString()) << length;
        EXPECT_EQ(Read(dir.filePath(name)), QByteArray("new"));
        names << name;
    }
    // Nor does a name of several bytes a character cut the temporary's.
    const QString wide = QString(127, QChar(0x00e9)) + QStringLiteral("x");
    ASSERT_EQ(QFile::encodeName(wide).size(), 255);
    EXPECT_EQ(WriteFileWhole(dir.filePath(wide), "wide"), QString());
    names << wide;
    EXPECT_EQ(WriteFileWhole(dir.filePath(QString(256, QLatin1Char('n'))), "x"), QStringLiteral("the name is too long"));
    names.sort();
    EXPECT_EQ(Entries(dir.path()), names);
}

// ---- Temporaries left by a killed save ----

// Not a test of its own: the program another test starts, which saves the same file over and
// over until it is stopped or killed.
TEST(FileWriteProgram, SavesTheSameFileUntilKilled)
{
    const QString file = qEnvironmentVariable("TARVIX_SAVE_LOOP");
    if (file.isEmpty())
        GTEST_SKIP() << "run only as the program of a test that kills a save";
    const QByteArray bytes(8 << 20, 'k');
    for (;;)
        ASSERT_EQ(WriteFileWhole(file, bytes), QString());
}

class TSaveLoop
{
public:
    explicit TSaveLoop(const QString &File)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIX_SAVE_LOOP"), File);
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=FileWriteProgram.SavesTheSameFileUntilKilled")});
        process_.waitForStarted();
    }
    ~TSaveLoop() { Kill(); }
    TSaveLoop(const TSaveLoop &) = delete;
    TSaveLoop &operator=(const TSaveLoop &) = delete;

    // Stops the program while its temporary is in Folder, and names that temporary.
    QString StopMidway(const QString &Folder)
    {
        const pid_t pid = static_cast<pid_t>(process_.processId());
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QString temp = Temporary(Folder);
            if (!temp.isEmpty()) {
                ::kill(pid, SIGSTOP);
                WaitStopped(pid);
                // It may have been put in place between the look and the stop.
                temp = Temporary(Folder);
                if (!temp.isEmpty())
                    return temp;
                ::kill(pid, SIGCONT);
            }
            QThread::usleep(200);
        }
        return {};
    }

    void Kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }

    static QString Temporary(const QString &Folder)
    {
        for (const QString &name : Entries(Folder))
            if (IsWriteTemporaryName(name))
                return name;
        return {};
    }

private:
    static void WaitStopped(pid_t Pid)
    {
        for (int i = 0; i < 2000; ++i) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                if (line.mid(line.lastIndexOf(')') + 2, 1) == "T")
                    return;
            }
            QThread::usleep(500);
        }
    }

    QProcess process_;
};

// A save killed midway leaves its temporary; the next save of the file (here by another
// process, as after a new start) removes it, but never one whose writer still lives, nor one
// of another computer, of which nothing tells whether it lives.
TEST(FileWrite, ASaveRemovesTheTemporaryOfAKilledSaveButNotOfALiveOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.txt"));
    TSaveLoop writer(file);
    const QString temp = writer.StopMidway(dir.path());
    ASSERT_FALSE(temp.isEmpty()) << "the writer never stopped midway";
    EXPECT_LE(temp.size(), 64);

    ASSERT_EQ(WriteFileWhole(file, "mine"), QString());
    EXPECT_TRUE(QFile::exists(dir.filePath(temp))) << "a live save's temporary went";

    writer.Kill();
    // The same temporary as another computer's writer would name it.
    QStringList parts = temp.split(QLatin1Char('-'));
    parts[1] = QStringLiteral("00000000");
    const QString distant = parts.join(QLatin1Char('-'));
    ASSERT_TRUE(IsWriteTemporaryName(distant));
    ASSERT_TRUE(QFile::copy(dir.filePath(temp), dir.filePath(distant)));
    ASSERT_EQ(WriteFileWhole(file, "mine again"), QString());
    EXPECT_EQ(Entries(dir.path()), (QStringList{distant, QStringLiteral("big.txt")}));
    EXPECT_EQ(Read(file), QByteArray("mine again"));
}

// A save lists its folder for left temporaries only where a killed writer of this user noted it
// made some: a crowded folder on a share costs a save no listing, while a killed save's
// temporary still goes at the next save in its folder, which then lists it no more.
TEST(FileWrite, ASaveListsItsFolderOnlyWhereAKilledWriterLeftTemporaries)
{
    TSlowFolder share(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true);
    if (!share.Mounted())
        GTEST_SKIP() << share.WhyNot().toStdString();
    for (const char *folder : {"crowded", "killed"})
        ASSERT_TRUE(QDir(share.SourcePath()).mkdir(QString::fromLatin1(folder)));
    for (int i = 1; i <= 300; ++i) {
        QFile f(share.SourcePath() + QStringLiteral("/crowded/Sim%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString crowded = share.FilePath(QStringLiteral("crowded/plot.txt"));
    share.ResetCalls();
    for (const char *bytes : {"1", "2"})
        ASSERT_EQ(WriteFileWhole(crowded, bytes), QString());
    EXPECT_EQ(share.Calls("readdir"), 0);
    EXPECT_EQ(Read(crowded), QByteArray("2"));

    const QString killed = share.FilePath(QStringLiteral("killed"));
    QString temp;
    {
        TSaveLoop writer(killed + QStringLiteral("/big.txt"));
        temp = writer.StopMidway(killed);
    }
    ASSERT_FALSE(temp.isEmpty()) << "the writer never stopped midway";
    share.ResetCalls();
    ASSERT_EQ(WriteFileWhole(killed + QStringLiteral("/plot.txt"), "3"), QString());
    EXPECT_GE(share.Calls("readdir"), 1);
    EXPECT_FALSE(QFile::exists(killed + QLatin1Char('/') + temp));
    share.ResetCalls();
    ASSERT_EQ(WriteFileWhole(killed + QStringLiteral("/plot.txt"), "4"), QString());
    ASSERT_EQ(WriteFileWhole(crowded, "5"), QString());
    EXPECT_EQ(share.Calls("readdir"), 0);
}

// ---- A class's shared folders, as two users ----

// A student (mask 077) and a classmate who plants things, in a group folder every member
// replaces files in and a sticky one where only a file's owner may; the student's own files
// (a thesis) lie in a folder of the student's alone, the classmate's in one open to all.
class ClassFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CanActAsOthers())
            GTEST_SKIP() << "two users need the test to run as root";
        OpenToOthers(root.path());
        ASSERT_TRUE(MakeUsersFolder(Home(), kStudent));
        ASSERT_TRUE(MakeUsersFolder(Theirs(), kClassmate, 0777));
        ASSERT_TRUE(MakeClassFolder(Folder(TClassFolder::Group), TClassFolder::Group));
        ASSERT_TRUE(MakeClassFolder(Folder(TClassFolder::Sticky), TClassFolder::Sticky));
        ASSERT_TRUE(MakeUsersFile(Thesis(), kStudent, kThesis, 0600));
    }

    QString Home() const { return root.filePath(QStringLiteral("student")); }
    QString Theirs() const { return root.filePath(QStringLiteral("classmate")); }
    QString Thesis() const { return Home() + QStringLiteral("/thesis.txt"); }
    QString Folder(TClassFolder Kind) const
    {
        return root.filePath(Kind == TClassFolder::Group    ? QStringLiteral("group")
                             : Kind == TClassFolder::Sticky ? QStringLiteral("sticky")
                                                            : QStringLiteral("listed"));
    }
    // The thesis as the student left it: bytes, owner and mode.
    void ExpectThesisUntouched() const
    {
        EXPECT_EQ(Read(Thesis()), kThesis);
        const TEntry e = EntryOf(Thesis());
        EXPECT_EQ(e.Owner, kStudent.Uid);
        EXPECT_EQ(e.Mode, mode_t(0600));
    }
    // Path is the student's own plain file holding Bytes, for the student alone.
    static void ExpectStudentsOwn(const QString &Path, const QByteArray &Bytes)
    {
        const TEntry e = EntryOf(Path);
        EXPECT_TRUE(e.Plain) << Path.toStdString();
        EXPECT_EQ(e.Owner, kStudent.Uid) << Path.toStdString();
        EXPECT_EQ(e.Mode, mode_t(0600)) << Path.toStdString();
        EXPECT_EQ(Read(Path), Bytes);
    }
    static QString Sticky(const QString &What, const QString &Path)
    {
        return QStringLiteral("%1 \"%2\" belongs to the user \"%3\", and the folder \"%4\" lets only a file's owner replace it")
            .arg(What, Path, ClassUserName(kClassmate), QFileInfo(Path).absolutePath());
    }

    static inline const QByteArray kThesis = "chapter 1\n";
    QTemporaryDir root;
};

// A link the classmate put at the name, to the student's thesis or to a file of the
// classmate's, is never written through, for a file the user names nor for the program's own:
// in the group folder the student's file takes the link's place, in the sticky folder the save
// is refused naming the link and why.
TEST_F(ClassFolders, AnotherUsersLinkIsNeverWrittenThrough)
{
    const QString bait = Theirs() + QStringLiteral("/bait.txt");
    ASSERT_TRUE(MakeUsersFile(bait, kClassmate, "bait", 0666));
    for (const TClassFolder kind : {TClassFolder::Group, TClassFolder::Sticky})
        for (const TWriteTarget target : {TWriteTarget::UserFile, TWriteTarget::OwnOutput})
            for (const QString &to : {Thesis(), bait}) {
                SCOPED_TRACE(testing::Message() << "sticky " << (kind == TClassFolder::Sticky) << ", own output "
                                                << (target == TWriteTarget::OwnOutput) << ", to " << to.toStdString());
                const QString file = Folder(kind) + QStringLiteral("/plot.txt");
                QFile::remove(file);
                {
                    const TActAs classmate(kClassmate);
                    ASSERT_TRUE(QFile::link(to, file));
                }
                QString reason;
                {
                    const TActAs student(kStudent);
                    reason = WriteFileWhole(file, "matrix", target);
                }
                ExpectThesisUntouched();
                EXPECT_EQ(Read(bait), "bait");
                EXPECT_EQ(EntryOf(bait).Owner, kClassmate.Uid);
                if (kind == TClassFolder::Group) {
                    EXPECT_EQ(reason, QString());
                    ExpectStudentsOwn(file, "matrix");
                } else {
                    EXPECT_EQ(reason, Sticky(QStringLiteral("the link"), file));
                    EXPECT_TRUE(EntryOf(file).Link);
                }
            }
}

// The student's own link in the student's own folder is followed as ever, and the student's file
// keeps its mode; the program's own output replaces even such a link.
TEST_F(ClassFolders, TheStudentsOwnLinkIsFollowedAndTheirFileKeepsItsMode)
{
    const QString file = Home() + QStringLiteral("/a.txt"), link = Home() + QStringLiteral("/link.txt");
    ASSERT_TRUE(MakeUsersFile(file, kStudent, "old", 0640));
    const TActAs student(kStudent);
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(WriteFileWhole(link, "new"), QString());
    EXPECT_EQ(Read(file), "new");
    EXPECT_TRUE(EntryOf(link).Link);
    EXPECT_EQ(EntryOf(file).Mode, mode_t(0640));
    EXPECT_EQ(WriteFileWhole(link, "output", TWriteTarget::OwnOutput), QString());
    EXPECT_EQ(Read(file), "new");
    ExpectStudentsOwn(link, "output");
}

// What the classmate left at the name (a pipe, a file linked there from the classmate's folder)
// gives the student's new file nothing: it is the student's alone, as the mask says. The
// classmate's file stays as it was.
TEST_F(ClassFolders, ANewFileTakesTheMaskNotTheModeOfWhatItReplaces)
{
    const QString folder = Folder(TClassFolder::Group), theirs = Theirs() + QStringLiteral("/data.txt");
    ASSERT_TRUE(MakeUsersFile(theirs, kClassmate, "theirs", 0666));
    {
        const TActAs classmate(kClassmate, 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/Sim4.txt")).constData(), 0666), 0);
        ASSERT_EQ(::link(QFile::encodeName(theirs).constData(), QFile::encodeName(folder + QStringLiteral("/Sim5.txt")).constData()), 0);
    }
    const TActAs student(kStudent);
    for (const char *name : {"Sim4.txt", "Sim5.txt"})
        for (const TWriteTarget target : {TWriteTarget::UserFile, TWriteTarget::OwnOutput}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(WriteFileWhole(folder + '/' + name, name, target), QString());
            ExpectStudentsOwn(folder + '/' + name, name);
        }
    EXPECT_EQ(Read(theirs), "theirs");
    EXPECT_EQ(EntryOf(theirs).Mode, mode_t(0666));
}

// A classmate's file the student may write and names (in the group folder and in the sticky
// one, where it could not be replaced) is written into: it stays the classmate's, with its
// group, mode and list, and nothing is left beside it. A write that fails midway (a file-size
// limit) puts the old bytes back.
TEST_F(ClassFolders, AClassmatesFileTheStudentMayWriteStaysTheirs)
{
    const TWriteTarget target = TWriteTarget::UserFile;
    for (const TClassFolder kind : {TClassFolder::Group, TClassFolder::Sticky}) {
        {
            SCOPED_TRACE(testing::Message() << "sticky " << (kind == TClassFolder::Sticky));
            const QString file = Folder(kind) + QStringLiteral("/shared.txt");
            QFile::remove(file);
            ASSERT_TRUE(MakeUsersFile(file, kClassmate, "theirs", 0664));
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kClassmate.Uid, kClassGroup), 0);
            ASSERT_TRUE(SetAccessList(file, QStringLiteral("u::rw-,u:%1:r--,g::rw-,m::rw-,o::r--").arg(kThirdClassmate.Uid)));
            const QString list = AccessListOf(file);
            const TActAs student(kStudent);
            EXPECT_EQ(WriteFileWhole(file, "the student's", target), QString());
            EXPECT_EQ(Read(file), "the student's");
            {
                TFileSizeLimit limit(16 * 1024);
                EXPECT_EQ(WriteFileWhole(file, QByteArray(64 * 1024, 'x'), target),
                          QStringLiteral("the file is larger than the system lets this program write"));
            }
            EXPECT_EQ(Read(file), "the student's");
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, kClassmate.Uid);
            EXPECT_EQ(st.st_gid, kClassGroup);
            EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
            EXPECT_EQ(AccessListOf(file), list);
            EXPECT_EQ(Entries(Folder(kind)), QStringList{QStringLiteral("shared.txt")});
        }
    }
    // One the student may write but not read: its old bytes could not be kept meanwhile, so it
    // is not written, and the message says so.
    const QString blind = Folder(TClassFolder::Group) + QStringLiteral("/blind.txt");
    ASSERT_TRUE(MakeUsersFile(blind, kClassmate, "theirs", 0622));
    const TActAs student(kStudent);
    EXPECT_EQ(WriteFileWhole(blind, "the student's"),
              QStringLiteral("the file \"%1\" belongs to the user \"%2\", who has let you write it but not read it, "
                             "and Tarvix keeps a file's old content until the new one is whole: it did not write the "
                             "file")
                  .arg(blind, ClassUserName(kClassmate)));
}

// A run's own output never goes into a file that is not the student's: a classmate's Sim1.txt
// open to all (666) is replaced by the student's own file under the student's mask in the group
// folder, and refused naming its owner in the sticky one, where only its owner may replace it.
TEST_F(ClassFolders, ARunsOwnOutputNeverGoesIntoAClassmatesFile)
{
    for (const TClassFolder kind : {TClassFolder::Group, TClassFolder::Sticky}) {
        SCOPED_TRACE(testing::Message() << "sticky " << (kind == TClassFolder::Sticky));
        const QString file = Folder(kind) + QStringLiteral("/Sim1.txt");
        ASSERT_TRUE(MakeUsersFile(file, kClassmate, "theirs", 0666));
        const TActAs student(kStudent);
        if (kind == TClassFolder::Group) {
            EXPECT_EQ(WriteFileWhole(file, "the student's", TWriteTarget::OwnOutput), QString());
            ExpectStudentsOwn(file, "the student's");
        } else {
            EXPECT_EQ(WriteFileWhole(file, "the student's", TWriteTarget::OwnOutput),
                      Sticky(QStringLiteral("the file"), file));
            EXPECT_EQ(Read(file), "theirs");
            EXPECT_EQ(EntryOf(file).Owner, kClassmate.Uid);
        }
        EXPECT_EQ(Entries(Folder(kind)), QStringList{QStringLiteral("Sim1.txt")});
    }
}

// A classmate's file whose old content cannot be written back after a failed write keeps it in
// "<name>~" beside it, and so does one whose writer is killed midway through the new content
// (SIGKILL as the write passes a file-size limit): no later save, of another file or of that
// one, removes the copy, and the file takes the next save whole.
TEST_F(ClassFolders, AClassmatesFileWrittenHalfKeepsItsOldContentBesideIt)
{
    const QString folder = Folder(TClassFolder::Group);
    const QString file = folder + QStringLiteral("/shared.txt");
    const QString kept = file + QLatin1Char('~');
    const QByteArray before(32 * 1024, 'o'), after(64 * 1024, 'n');
    const auto plant = [&] {
        QFile::remove(file);
        QFile::remove(kept);
        ASSERT_TRUE(MakeUsersFile(file, kClassmate, before, 0660));
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kClassmate.Uid, kClassGroup), 0);
    };
    // The copy holds the classmate's bytes, for those who may read the file: the classmate, the
    // class (the file's group), and no one outside it.
    const auto expectKept = [&](const QByteArray &Held) {
        EXPECT_TRUE(Read(kept) == Held) << "the old content is not kept whole in " << kept.toStdString();
        const TEntry e = EntryOf(kept);
        EXPECT_TRUE(e.Plain);
        EXPECT_EQ(e.Owner, kStudent.Uid);
        EXPECT_EQ(EntryOf(file).Owner, kClassmate.Uid);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, kClassGroup);
        EXPECT_EQ(st.st_mode & 0007, mode_t(0)) << "others may read the copy of a file they may not";
        for (const TClassUser *reader : {&kClassmate, &kThirdClassmate}) {
            const TActAs as(*reader);
            EXPECT_TRUE(Read(kept) == Held) << ClassUserName(*reader).toStdString() << " may not read the copy";
        }
    };
    // The program's writers ignore the size signal from their first write on.
    ASSERT_EQ(FolderWriteProblem(folder), QString());

    // The write stops at 48 KiB, and the disk then takes no more than 16 KiB of any file.
    plant();
    {
        const TActAs student(kStudent);
        const TFileSizeLimitThen limit(48 * 1024, [] { TFileSizeLimitThen::LowerTo(16 * 1024); });
        EXPECT_EQ(WriteFileWhole(file, after),
                  QStringLiteral("the file is larger than the system lets this program write, and its old content "
                                 "could not be written back: it is kept in \"%1\"")
                      .arg(kept));
    }
    expectKept(before);

    // Killed as the write passes 48 KiB, the file then half the new content.
    const auto killMidway = [&] {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const TActAs student(kStudent);
            const TFileSizeLimitThen limit(48 * 1024, [] { ::kill(::getpid(), SIGKILL); });
            WriteFileWhole(file, after);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed midway";
        EXPECT_TRUE(Read(file) == QByteArray(48 * 1024, 'n')) << "the writer was not killed midway";
    };
    plant();
    killMidway();
    expectKept(before);
    {
        const TActAs student(kStudent);
        ASSERT_EQ(WriteFileWhole(folder + QStringLiteral("/other.txt"), "other"), QString());
    }
    expectKept(before);
    // A second save cut off replaces the student's copy for the file: one copy, of what the file
    // held as that save began.
    killMidway();
    expectKept(QByteArray(48 * 1024, 'n'));
    EXPECT_EQ(Entries(folder), (QStringList{QStringLiteral("other.txt"), QStringLiteral("shared.txt"),
                                            QStringLiteral("shared.txt~")}));
    {
        const TActAs student(kStudent);
        ASSERT_EQ(WriteFileWhole(file, after), QString());
    }
    EXPECT_TRUE(Read(file) == after);
    EXPECT_EQ(Entries(folder), (QStringList{QStringLiteral("other.txt"), QStringLiteral("shared.txt")}));
}

// The student's own file keeps what it carries besides its bytes: its group where the student
// is in it (the student's own group in the setgid folder, the class's in the sticky one), its
// access list and the student's attributes, and a file without a list gets none from the
// folder's default one. A group the student is not in gives way to the folder's, as on any new
// file. A file the student may write but not read keeps its list too (not the attributes,
// which the student may not read).
TEST_F(ClassFolders, TheStudentsOwnFileKeepsItsGroupListAndAttributes)
{
    ASSERT_TRUE(MakeClassFolder(Folder(TClassFolder::GroupListed), TClassFolder::GroupListed));
    struct TCase
    {
        TClassFolder Kind;
        gid_t Group, Expected;
        QString List;
    };
    const QString onlyB = QStringLiteral("u::rw-,u:%1:rw-,g::---,m::rw-,o::---+").arg(kClassmate.Uid);
    for (const TCase &c : {TCase{TClassFolder::Group, kStudent.Gid, kStudent.Gid, QStringLiteral("u::rw-,g::r--,o::---")},
                           TCase{TClassFolder::Sticky, kClassGroup, kClassGroup, QStringLiteral("u::rw-,g::rw-,o::---")},
                           TCase{TClassFolder::Group, kClassGroup, kClassGroup, onlyB},
                           TCase{TClassFolder::GroupListed, kStudent.Gid, kStudent.Gid, QStringLiteral("u::rw-,g::r--,o::---")},
                           TCase{TClassFolder::GroupListed, kClassGroup, kClassGroup, onlyB},
                           TCase{TClassFolder::Sticky, kThirdClassmate.Gid, kStudent.Gid, QStringLiteral("u::rw-,g::r--,o::---")},
                           // A file the student may write but not read: its list is read all the same.
                           TCase{TClassFolder::Group, kClassGroup, kClassGroup,
                                 QStringLiteral("u::-w-,u:%1:rw-,g::---,m::rw-,o::---+").arg(kClassmate.Uid)}}) {
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " " << c.Group << " " << c.List.toStdString());
        const QString file = Folder(c.Kind) + QStringLiteral("/mine.txt");
        QFile::remove(file);
        const QByteArray name = QFile::encodeName(file);
        ASSERT_TRUE(MakeUsersFile(file, kStudent, "old", 0640));
        ASSERT_EQ(::chown(name.constData(), kStudent.Uid, c.Group), 0);
        if (c.List.endsWith('+'))
            ASSERT_TRUE(SetAccessList(file, c.List.chopped(1)));
        else
            ASSERT_TRUE(SetAccessList(file, c.List));
        ASSERT_EQ(::setxattr(name.constData(), "user.note", "plot 3", 6, 0), 0);
        {
            const TActAs student(kStudent);
            EXPECT_EQ(WriteFileWhole(file, "new"), QString());
        }
        EXPECT_EQ(Read(file), "new");
        struct stat st {};
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kStudent.Uid);
        EXPECT_EQ(st.st_gid, c.Expected);
        EXPECT_EQ(AccessListOf(file), c.List);
        // The attributes of a file the student may not read are not the student's to read.
        char note[16] = {};
        const bool readable = c.List.startsWith("u::r");
        EXPECT_EQ(::getxattr(name.constData(), "user.note", note, sizeof note), readable ? 6 : -1);
        EXPECT_STREQ(note, readable ? "plot 3" : "");
    }
}

// A save removes no file but the program's own temporaries whose writers are gone, and only the
// student's: the student's hidden files named after the file stay however old, and so does a
// classmate's temporary.
TEST_F(ClassFolders, ASaveRemovesNothingButTheStudentsOwnLeftTemporaries)
{
    const QString folder = Folder(TClassFolder::Group);
    QString left;
    {
        TSaveLoop writer(folder + QStringLiteral("/big.txt"));
        left = writer.StopMidway(folder);
    }
    ASSERT_FALSE(left.isEmpty());
    QStringList parts = left.split(QLatin1Char('-'));
    parts[4] = QStringLiteral("zz.tmp");
    const QString classmates = parts.join(QLatin1Char('-'));
    ASSERT_TRUE(IsWriteTemporaryName(classmates));
    ASSERT_TRUE(QFile::rename(folder + '/' + left, folder + '/' + classmates));
    ASSERT_TRUE(MakeUsersFile(folder + '/' + classmates, kClassmate, "theirs", 0644));
    ASSERT_TRUE(MakeUsersFile(folder + '/' + left, kStudent, "half", 0600));
    const time_t twoHoursAgo = ::time(nullptr) - 2 * 3600;
    const utimbuf times{twoHoursAgo, twoHoursAgo};
    for (const QString name : {".dune.txt.backup", ".dune.txt.notes1"}) {
        ASSERT_TRUE(MakeUsersFile(folder + '/' + name, name.endsWith('1') ? kClassmate : kStudent, "keep", 0600));
        ASSERT_EQ(::utime(QFile::encodeName(folder + '/' + name).constData(), &times), 0);
    }
    {
        const TActAs student(kStudent);
        ASSERT_EQ(WriteFileWhole(folder + QStringLiteral("/dune.txt"), "dune"), QString());
    }
    QStringList kept{QStringLiteral(".dune.txt.backup"), QStringLiteral(".dune.txt.notes1"), classmates,
                     QStringLiteral("dune.txt")};
    if (QFile::exists(folder + QStringLiteral("/big.txt")))
        kept << QStringLiteral("big.txt");
    kept.sort();
    EXPECT_EQ(Entries(folder), kept);
}

// Each refusal names the file and the true cause: another user's file or dangling link in the
// sticky folder, not a folder without permission; links planted at the student's next
// temporaries' names are passed by.
TEST_F(ClassFolders, ARefusalNamesTheTrueCause)
{
    const QString folder = Folder(TClassFolder::Sticky);
    {
        const TActAs classmate(kClassmate);
        ASSERT_TRUE(MakeUsersFile(folder + QStringLiteral("/Sim1.txt"), kClassmate, "theirs", 0644));
        ASSERT_TRUE(MakeUsersFile(Folder(TClassFolder::Group) + QStringLiteral("/Sim1.txt"), kClassmate, "theirs", 0644));
        ASSERT_TRUE(QFile::link(folder + QStringLiteral("/nowhere.txt"), folder + QStringLiteral("/Sim2.txt")));
    }
    const TActAs student(kStudent);
    EXPECT_EQ(WriteFileWhole(folder + QStringLiteral("/Sim1.txt"), "1", TWriteTarget::OwnOutput),
              Sticky(QStringLiteral("the file"), folder + QStringLiteral("/Sim1.txt")));
    EXPECT_EQ(WriteFileWhole(folder + QStringLiteral("/Sim2.txt"), "2", TWriteTarget::OwnOutput),
              Sticky(QStringLiteral("the link"), folder + QStringLiteral("/Sim2.txt")));
    EXPECT_EQ(Read(folder + QStringLiteral("/Sim1.txt")), "theirs");
    // In the group folder the classmate's file could be replaced, but would then be taken from
    // its owner, who has not let the student write it.
    const QString group = Folder(TClassFolder::Group) + QStringLiteral("/Sim1.txt");
    EXPECT_EQ(WriteFileWhole(group, "1", TWriteTarget::OwnOutput),
              QStringLiteral("the file \"%1\" belongs to the user \"%2\", who has not let you write it, and Tarvix did "
                             "not replace it")
                  .arg(group, ClassUserName(kClassmate)));
    EXPECT_EQ(Read(group), "theirs");

    // The name of the temporary a write makes, seen as it is made; the classmate then takes the
    // next 400 names.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);
    ASSERT_EQ(WriteFileWhole(folder + QStringLiteral("/Sim3.txt"), "3"), QString());
    char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    ::close(watch);
    ASSERT_GT(n, ssize_t(sizeof(inotify_event)));
    const QString seen = QString::fromLocal8Bit(reinterpret_cast<const inotify_event *>(events)->name);
    ASSERT_TRUE(IsWriteTemporaryName(seen)) << seen.toStdString();
    QStringList parts = seen.split(QLatin1Char('-'));
    const qulonglong next = parts[4].chopped(4).toULongLong(nullptr, 36) + 1;
    {
        const TActAs classmate(kClassmate);
        for (qulonglong k = next; k < next + 400; ++k) {
            parts[4] = QString::number(k, 36) + QStringLiteral(".tmp");
            ASSERT_TRUE(QFile::link(Thesis(), folder + '/' + parts.join(QLatin1Char('-'))));
        }
    }
    EXPECT_EQ(WriteFileWhole(folder + QStringLiteral("/Sim4.txt"), "4"), QString());
    ExpectStudentsOwn(folder + QStringLiteral("/Sim4.txt"), "4");
    ExpectThesisUntouched();
}

// A run's files are put in place whole as it goes and reach the disk at its end; the run first
// clears its folder of temporaries that killed writers left.
TEST(FileWrite, ARunClearsItsFolderAndFinishesItsFilesAtOnce)
{
    QTemporaryDir dir;
    QString temp;
    {
        TSaveLoop writer(dir.filePath(QStringLiteral("big.txt")));
        temp = writer.StopMidway(dir.path());
    }
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_TRUE(QFile::exists(dir.filePath(temp)));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TFileWriteRun run(dir.path());
    EXPECT_FALSE(QFile::exists(dir.filePath(temp)));
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        names << QStringLiteral("Sim%1.txt").arg(i);
        // As the run names them: in the working directory, which is its folder.
        ASSERT_EQ(WriteFileWhole(names.back(), QByteArray::number(i)), QString());
    }
    QDir::setCurrent(before);
    EXPECT_EQ(run.Finish(), QString());
    EXPECT_EQ(run.FailedFolder(), QString());
    names.prepend(QStringLiteral("big.txt"));
    if (!QFile::exists(dir.filePath(names[0])))
        names.removeFirst();
    EXPECT_EQ(Entries(dir.path()), names);
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("Sim3.txt"))), QByteArray("3"));
}

// A file a share holds for another program (a rename over it refused as the share refuses it:
// EEXIST, EBUSY or EACCES, whoever owns the file) keeps its bytes, and the reason names the file as
// one another program may have open, never its owner. A rename that fails with EIO after a
// timeout leaves no temporary: a removal the drive fails a moment is tried again within the
// write, and one it fails on is named and done once the drive lets it.
TEST(FileWrite, AFileHeldOnAShareKeepsItsBytesAndLeavesNoTemporary)
{
    TSlowFolder share(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true);
    if (!share.Mounted())
        GTEST_SKIP() << share.WhyNot().toStdString();
    const QString file = share.FilePath(QStringLiteral("plot1.txt"));
    ASSERT_EQ(WriteFileWhole(file, "theirs"), QString());
    const QString held = QStringLiteral("the file could not be replaced, as another program may have it open (on a network "
                                        "drive, a file open elsewhere cannot be replaced until it is closed there)");
    const QString failed = QStringLiteral("the disk reported an error");
    const struct
    {
        const char *Error;
        int FailedRemovals;
        QString Reason;
    } cases[] = {{"EEXIST", 0, held}, {"EBUSY", 0, held}, {"EACCES", 0, held}, {"EIO", 3, failed}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Error);
        share.Hold(QStringLiteral("plot1.txt"), c.Error);
        share.FailUnlinks(c.FailedRemovals);
        EXPECT_EQ(WriteFileWhole(file, "mine"), c.Reason);
        EXPECT_EQ(Read(file), QByteArray("theirs"));
        EXPECT_EQ(Entries(share.Path()), QStringList{QStringLiteral("plot1.txt")});
    }

    // The drive fails every removal: the reason names the temporary it keeps.
    share.FailUnlinks(-1);
    const QString reason = WriteFileWhole(file, "mine");
    const QStringList kept = Entries(share.Path()).filter(QStringLiteral(".tarvix-"));
    ASSERT_EQ(kept.size(), 1) << reason.toStdString();
    EXPECT_EQ(reason, failed + QStringLiteral("; the temporary file \"%1\" could not be removed (%2), and Tarvix "
                                              "removes it as soon as the drive lets it")
                                   .arg(share.FilePath(kept[0]), failed));
    // Back: the program removes it while it runs, with no other write.
    share.FailUnlinks(0);
    share.Unhold();
    QDeadlineTimer deadline(10000);
    while (Entries(share.Path()).size() > 1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Entries(share.Path()), QStringList{QStringLiteral("plot1.txt")});
    EXPECT_EQ(WriteFileWhole(file, "mine"), QString());
    EXPECT_EQ(Read(file), QByteArray("mine"));

    // In a run, the temporary is tried again as it ends, before it reports.
    share.Hold(QStringLiteral("plot1.txt"), "EIO");
    share.FailUnlinks(-1);
    TFileWriteRun run(share.Path());
    EXPECT_TRUE(WriteFileWhole(file, "run", TWriteTarget::OwnOutput).startsWith(failed + QStringLiteral("; the temporary")));
    share.FailUnlinks(0);
    EXPECT_EQ(run.Finish(), QString());
    EXPECT_EQ(Entries(share.Path()), QStringList{QStringLiteral("plot1.txt")});
    EXPECT_EQ(Read(file), QByteArray("mine"));
}

// The one flush at a run's end tells of a drive that went away: it never passes for success.
TEST(FileWrite, ARunsFlushTellsOfADriveThatWentAway)
{
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    TFileWriteRun run(drive.Path());
    ASSERT_EQ(WriteFileWhole(drive.Path() + QStringLiteral("/Sim1.txt"), "1"), QString());
    drive.Drop();
    EXPECT_EQ(run.Finish(), QStringLiteral("the disk reported an error"));
    EXPECT_EQ(run.FailedFolder(), drive.Path());
    drive.Restore();
    EXPECT_EQ(Read(drive.Path() + QStringLiteral("/Sim1.txt")), QByteArray("1"));
}

// A drive that renames only by replacing (the test drive, as many shares) keeps the old content
// of another user's file written into under its own name by a link, and one without links as
// well by a new file made by exclusive creation: gone once the file is whole, there when it could
// not be written back, and after a save of another file there; the next save of the file replaces
// it, and once whole leaves none.
TEST(FileWrite, ADriveWithoutASafeRenameKeepsTheOldContentByALinkOrANewFile)
{
    if (!CanActAsOthers())
        GTEST_SKIP() << "another user's file needs the test to run as root";
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "links" : "no links");
        drive.Links(links);
        const QString file = drive.FilePath(QStringLiteral("shared.txt"));
        const QByteArray before(32 * 1024, 'o');
        QFile::remove(file);
        QFile::remove(drive.FilePath(QStringLiteral("other.txt")));
        ASSERT_TRUE(MakeUsersFile(file, kClassmate, before, 0664));
        ASSERT_EQ(WriteFileWhole(file, before), QString());
        EXPECT_EQ(EntryOf(file).Owner, kClassmate.Uid);
        EXPECT_EQ(Entries(drive.Path()), QStringList{QStringLiteral("shared.txt")});
        {
            const TFileSizeLimitThen limit(48 * 1024, [] { TFileSizeLimitThen::LowerTo(16 * 1024); });
            EXPECT_EQ(WriteFileWhole(file, QByteArray(64 * 1024, 'n')),
                      QStringLiteral("the file is larger than the system lets this program write, and its old "
                                     "content could not be written back: it is kept in \"%1~\"")
                          .arg(file));
        }
        ASSERT_EQ(WriteFileWhole(drive.FilePath(QStringLiteral("other.txt")), "other"), QString());
        EXPECT_TRUE(Read(file + QLatin1Char('~')) == before);
        EXPECT_EQ(Entries(drive.Path()), (QStringList{QStringLiteral("other.txt"), QStringLiteral("shared.txt"),
                                                      QStringLiteral("shared.txt~")}));
        ASSERT_EQ(WriteFileWhole(file, "whole"), QString());
        EXPECT_EQ(Read(file), "whole");
        EXPECT_EQ(Entries(drive.Path()), (QStringList{QStringLiteral("other.txt"), QStringLiteral("shared.txt")}));
    }
}

}  // namespace FileWriteTest

namespace FileWriteTest {

// A share mounted once for every user of a lab computer shows every file as root's (0744), has no
// links and no rename flags, and lets any user write any file. The student's saves there go as
// on their own disk: a new file, a save over it (no copy of its old content left beside it), two
// saving runs in one folder; a file another client holds is told as held, its bytes kept.
TEST(FileWrite, AShareMountedForEveryUserSavesAsOnTheUsersOwnDisk)
{
    if (!CanActAsOthers())
        GTEST_SKIP() << "an ordinary user's save needs the test to run as root";
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true, true);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    const QString file = drive.FilePath(QStringLiteral("B.TXT"));
    const TActAs student(kStudent, 022);
    ASSERT_EQ(WriteFileWhole(file, "first"), QString());
    EXPECT_EQ(WriteFileWhole(file, "second"), QString());
    EXPECT_EQ(Read(file), "second");
    for (int run = 0; run < 2; ++run) {
        TFileWriteRun writes(drive.Path());
        for (const char *sim : {"Sim1.txt", "Sim2.txt"})
            EXPECT_EQ(WriteFileWhole(QString::fromLatin1(sim), QByteArray::number(run), TWriteTarget::OwnOutput), QString())
                << "run " << run << ", " << sim;
        EXPECT_EQ(writes.Finish(), QString());
    }
    EXPECT_EQ(Read(drive.FilePath(QStringLiteral("Sim2.txt"))), "1");
    EXPECT_EQ(Entries(drive.Path()),
              (QStringList{QStringLiteral("B.TXT"), QStringLiteral("Sim1.txt"), QStringLiteral("Sim2.txt")}));
    const TEntry e = EntryOf(file);
    EXPECT_EQ(e.Owner, uid_t(0));
    EXPECT_EQ(e.Mode, mode_t(0744));

    drive.Hold(QStringLiteral("B.TXT"), "EACCES");
    EXPECT_EQ(WriteFileWhole(file, "third"),
              QStringLiteral("the file could not be replaced, as another program may have it open (on a network "
                             "drive, a file open elsewhere cannot be replaced until it is closed there)"));
    drive.Unhold();
    EXPECT_EQ(Read(file), "second");
    EXPECT_EQ(Entries(drive.Path()),
              (QStringList{QStringLiteral("B.TXT"), QStringLiteral("Sim1.txt"), QStringLiteral("Sim2.txt")}));
}

// A classmate's file on a share (whose owners it shows) that another client holds: opening it
// for writing fails as the share's client answers (EIO), told as a file another program may have
// open, not as a disk's error; its bytes stay and nothing is left beside it.
TEST(FileWrite, AHeldFileWrittenInPlaceIsToldAsHeld)
{
    if (!CanActAsOthers())
        GTEST_SKIP() << "another user's file needs the test to run as root";
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    const QString file = drive.FilePath(QStringLiteral("shared.txt"));
    ASSERT_TRUE(MakeUsersFile(file, kClassmate, "theirs", 0666));
    drive.HoldOpen(QStringLiteral("shared.txt"), "EIO");
    EXPECT_EQ(WriteFileWhole(file, "the student's"),
              QStringLiteral("the file could not be opened for writing, as another program may have it open (on a "
                             "network drive, a file open elsewhere cannot be written until it is closed there)"));
    drive.Unhold();
    EXPECT_EQ(Read(file), "theirs");
    EXPECT_EQ(Entries(drive.Path()), QStringList{QStringLiteral("shared.txt")});
}

}  // namespace FileWriteTest

namespace FileWriteTest {

// The same on a real share (Samba) mounted by root for every user, the student saving as an
// ordinary user: a new file, a save over it, two saving runs in one folder, and a file a second
// client holds (a spreadsheet's share mode, letting others only read it) told as held.
TEST(FileWrite, ARealShareMountedForEveryUserSavesAsTheUsersOwnDisk)
{
    if (!CanActAsOthers())
        GTEST_SKIP() << "an ordinary user's save needs the test to run as root";
    TSambaShare share(QStringLiteral(TARVIX_TEST_DATA "/../common/smbhold.py"), true);
    if (!share.Started())
        GTEST_SKIP() << share.WhyNot().toStdString();
    const QString file = share.FilePath(QStringLiteral("B.TXT"));
    const QString onServer = share.SourcePath();
    {
        const TActAs student(kStudent, 022);
        ASSERT_EQ(WriteFileWhole(file, "first"), QString());
        EXPECT_EQ(WriteFileWhole(file, "second"), QString());
        for (int run = 0; run < 2; ++run) {
            TFileWriteRun writes(share.Path());
            for (const char *sim : {"Sim1.txt", "Sim2.txt"})
                EXPECT_EQ(WriteFileWhole(QString::fromLatin1(sim), QByteArray::number(run), TWriteTarget::OwnOutput),
                          QString())
                    << "run " << run << ", " << sim;
            EXPECT_EQ(writes.Finish(), QString());
        }
    }
    EXPECT_EQ(Read(onServer + QStringLiteral("/B.TXT")), "second");
    EXPECT_EQ(Read(onServer + QStringLiteral("/Sim2.txt")), "1");
    ASSERT_TRUE(share.Hold(QStringLiteral("B.TXT")));
    {
        const TActAs student(kStudent, 022);
        EXPECT_EQ(WriteFileWhole(file, "third"),
                  QStringLiteral("the file could not be replaced, as another program may have it open (on a network "
                                 "drive, a file open elsewhere cannot be replaced until it is closed there)"));
    }
    share.Release();
    EXPECT_EQ(Read(onServer + QStringLiteral("/B.TXT")), "second");
    EXPECT_EQ(Entries(onServer),
              (QStringList{QStringLiteral("B.TXT"), QStringLiteral("Sim1.txt"), QStringLiteral("Sim2.txt")}));
}

}  // namespace FileWriteTest
