// A file is written whole or not at all: the old one stays, nothing is left beside it, and a
// failure says why.
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace FileWriteTest
