// Two programs saving one file at once take turns: every round ends with one whole writer's bytes,
// the other writer is told its file changed, and a reader meanwhile sees one whole content.
#include "framework/rtl/FileRead.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/common/TwoUsers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace SaveTurnsTest {

// What writer Tag saves in Round: the writers' lengths differ, so that one's bytes over the
// other's, or one cut at the other's length, show.
QByteArray Content(char Tag, int Round)
{
    return QByteArray(Tag == 'a' ? 24 * 1024 : 3 * 1024, Tag) + QByteArray::number(Round) + '\n';
}

QByteArray Sha(const QByteArray &Bytes) { return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256); }

// Not a test of its own: the program the tests below start twice. It acts as the class user
// numbered TARVIX_TURNS_UID (when given), and on "look" reads the file as a window opens it, on
// "save N" saves its round's bytes over it as a window does, its save slowed where saves meet.
TEST(SaveTurnsProgram, SavesWhenTold)
{
    const QString file = qEnvironmentVariable("TARVIX_TURNS_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "run only as the program of a test of saves that meet";
    const char tag = qEnvironmentVariable("TARVIX_TURNS_TAG").toLatin1().at(0);
    std::optional<TActAs> as;
    const uint uid = qEnvironmentVariable("TARVIX_TURNS_UID").toUInt();
    for (const TClassUser *user : {&kStudent, &kClassmate, &kThirdClassmate})
        if (uid != 0 && user->Uid == uid)
            as.emplace(*user, 002);
    SetSaveStepHook([](const char *) { QThread::msleep(15); });
    QByteArray seen;
    for (std::string line; std::getline(std::cin, line);) {
        QByteArray reply;
        if (line == "look") {
            QByteArray bytes;
            const QString why = ReadRegularFile(file, std::numeric_limits<int64_t>::max(), bytes);
            seen = Sha(bytes);
            reply = why.isEmpty() ? "ok" : "failed " + why.toUtf8();
        } else if (line.rfind("save ", 0) == 0) {
            const TSaveCheck check(file, &seen);
            const QString why = WriteFileWhole(file, Content(tag, std::stoi(line.substr(5))));
            reply = check.Changed() ? "changed" : why.isEmpty() ? "written" : "failed " + why.toUtf8();
        } else {
            break;
        }
        std::printf("REPLY %s\n", reply.constData());
        std::fflush(stdout);
    }
}

class TSaver
{
public:
    TSaver(const QString &File, char Tag, uid_t Uid)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIX_TURNS_FILE"), File);
        env.insert(QStringLiteral("TARVIX_TURNS_TAG"), QString(QLatin1Char(Tag)));
        env.insert(QStringLiteral("TARVIX_TURNS_UID"), QString::number(Uid));
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=SaveTurnsProgram.SavesWhenTold")});
        process_.waitForStarted();
    }
    ~TSaver()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    TSaver(const TSaver &) = delete;
    TSaver &operator=(const TSaver &) = delete;

    // Sent at once, not when this side next waits for the program.
    void Send(const QByteArray &Line)
    {
        process_.write(Line + '\n');
        process_.waitForBytesWritten(5000);
    }
    QByteArray Reply()
    {
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("REPLY "))
                    return line.mid(6);
            }
            if (!process_.waitForReadyRead(20000))
                return "no reply";
        }
    }

private:
    QProcess process_;
};

// Rounds of two saves at once, each of a file both writers looked at as it was; a reader reads
// the file all the while. The file ends each round as one writer's whole bytes, that writer told
// "written" and the other "changed" (its window then asks); the reader never sees anything but
// a whole content.
void SaveAtOnce(const QString &File, uid_t A, uid_t B)
{
    TSaver a(File, 'a', A), b(File, 'b', B);
    QByteArray before = "species s1\r\n";
    std::atomic<bool> reading{true};
    std::atomic<int> torn{0}, reads{0};
    QList<QByteArray> whole;
    for (int round = 0; round < 10; ++round)
        whole << Content('a', round) << Content('b', round);
    whole << before;
    std::thread reader([&] {
        while (reading) {
            QByteArray bytes;
            if (ReadRegularFile(File, std::numeric_limits<int64_t>::max(), bytes).isEmpty()) {
                ++reads;
                if (!whole.contains(bytes))
                    ++torn;
            }
        }
    });
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        a.Send("look");
        b.Send("look");
        ASSERT_EQ(a.Reply(), "ok");
        ASSERT_EQ(b.Reply(), "ok");
        a.Send("save " + QByteArray::number(round));
        b.Send("save " + QByteArray::number(round));
        const QByteArray saidA = a.Reply(), saidB = b.Reply();
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (saidA == "written" && saidB == "changed") {
            EXPECT_TRUE(now == Content('a', round)) << "the file is not the first writer's whole bytes";
        } else if (saidB == "written" && saidA == "changed") {
            EXPECT_TRUE(now == Content('b', round)) << "the file is not the second writer's whole bytes";
        } else {
            ADD_FAILURE() << "the writers said " << saidA.toStdString() << " and " << saidB.toStdString()
                          << ": one save is gone without a word";
        }
    }
    reading = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "a read saw a save half done";
}

// Two copies of the program, one user: each replaces the file by a rename.
TEST(SaveTurns, TwoSavesOfTheUsersFileTakeTurnsAndTheLaterIsAsked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dune01.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("species s1\r\n");
    f.close();
    SaveAtOnce(file, 0, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Two classmates, one group: each writes into the third's file in place.
TEST(SaveTurns, TwoClassmatesSavesIntoAFileInPlaceTakeTurnsAndTheLaterIsAsked)
{
    if (!CanActAsOthers())
        GTEST_SKIP() << "two users need the test to run as root";
    QTemporaryDir root;
    OpenToOthers(root.path());
    const QString folder = root.filePath(QStringLiteral("group"));
    ASSERT_TRUE(MakeClassFolder(folder, TClassFolder::Group));
    const QString file = folder + QStringLiteral("/dune01.txt");
    ASSERT_TRUE(MakeUsersFile(file, kClassmate, "species s1\r\n", 0664));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kClassmate.Uid, kClassGroup), 0);
    SaveAtOnce(file, kStudent.Uid, kThirdClassmate.Uid);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kClassmate.Uid);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dune01.txt")});
}

}  // namespace SaveTurnsTest
