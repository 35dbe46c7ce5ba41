#pragma once
// A test that starts the test program again as a program of its own (a second Tarvix, one ended
// by a signal) and the program tell each other where they are through files outside its folder.
#include "framework/rtl/FileWrite.h"
#include "workspace/RunFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

// Starts this test program again as a program of its own, running only the test Test ("Suite.Name")
// with Env added to its environment; its output is dropped, its errors go to ours.
inline void StartProgram(QProcess &P, const QString &Test, const QList<std::pair<QString, QString>> &Env)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[key, value] : Env)
        env.insert(key, value);
    P.setProcessEnvironment(env);
    P.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    P.setStandardOutputFile(QProcess::nullDevice());
    P.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Test});
}

// The environment that makes the test program another Tarvix idling until killed (a run of
// it holding a folder, to the program under test).
inline constexpr const char *kIdleProgram = "TARVIX_IDLE_PROGRAM";
inline void StartIdleTarvix(QProcess &P) { StartProgram(P, QStringLiteral("TarvixProgram.IdlesUntilKilled"), {{kIdleProgram, "1"}}); }

// Writes a file, for the other side to see.
inline void Signal(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Bytes);
}

// Waits up to 20 s for Done.
inline bool WaitFor(const std::function<bool()> &Done)
{
    QDeadlineTimer deadline(20000);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// A run that ended under the other program left Folder as a run lets it go: no lock, no
// temporary, every Sim file whole (all lines ended, the titles the same). Gives the Sim files'
// count.
inline int ExpectFolderLetGoWithWholeSimFiles(const QString &Folder)
{
    const QStringList files = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    EXPECT_FALSE(files.contains(QString::fromLatin1(kRunLockName)));
    QByteArray firstLine;
    qsizetype lines = 0;
    int sims = 0;
    for (const QString &name : files) {
        EXPECT_FALSE(IsWriteTemporaryName(name)) << name.toStdString();
        if (!name.startsWith(QStringLiteral("Sim")))
            continue;
        ++sims;
        QFile f(QDir(Folder).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name.toStdString();
        const QByteArray first = bytes.left(bytes.indexOf("\r\n"));
        if (firstLine.isEmpty()) {
            firstLine = first;
            lines = bytes.count("\r\n");
        }
        EXPECT_EQ(first, firstLine) << name.toStdString();
        EXPECT_EQ(bytes.count("\r\n"), lines) << name.toStdString();
    }
    return sims;
}
