// A file is written whole or not at all: the old one stays, nothing is left beside it, and a
// failure says why.
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/SlowFolder.h"
#include "tests/common/TestSupport.h"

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
#include <sys/stat.h>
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

// The writer before this one named its temporary after the file ("." + name + "." + six
// letters); a save of that file removes such a one once it has lain untouched an hour, and
// leaves those of other files and fresh ones.
TEST(FileWrite, ASaveRemovesTheOldWritersLongLeftTemporaryOfItsFile)
{
    QTemporaryDir dir;
    const auto make = [&](const QString &Name, int HoursAgo) {
        QFile f(dir.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a file");
        f.close();
        const time_t when = ::time(nullptr) - HoursAgo * 3600;
        const utimbuf times{when, when};
        ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(Name)).constData(), &times), 0);
    };
    make(QStringLiteral(".big.txt.TWpgJX"), 2);
    make(QStringLiteral(".big.txt.Qa7bZ1"), 0);
    make(QStringLiteral(".other.txt.TWpgJX"), 2);
    make(QStringLiteral(".big.txt.TWpgJ"), 2);
    ASSERT_EQ(WriteFileWhole(dir.filePath(QStringLiteral("big.txt")), "whole"), QString());
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral(".big.txt.Qa7bZ1"), QStringLiteral(".big.txt.TWpgJ"),
                                                QStringLiteral(".other.txt.TWpgJX"), QStringLiteral("big.txt")}));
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

}  // namespace FileWriteTest
