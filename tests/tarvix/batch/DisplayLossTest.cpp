// The display goes away under a run saving its simulated matrices (the X server ends: a session's
// end, a remote desktop dropped): the program ends, and neither the folder's lock nor a temporary
// is left behind, every file it wrote whole.
#include "app/ProgramForms.h"
#include "tests/tarvix/batch/BatchFixture.h"
#include "tests/tarvix/batch/ProgramSignals.h"
#include "workspace/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace displaylosstest {

class DisplayLoss : public CoOccurrenceBatchFixture
{
};

// An X server of its own on a free display, for as long as the object lives.
class TXServer
{
public:
    ~TXServer() { Kill(); }

    // Empty when started; otherwise why not.
    QString Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed (scripts/deps.sh installs it)");
        for (int n = 240; n < 340; ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(socket))
                continue;
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            display_ = QStringLiteral(":%1").arg(n);
            if (server_.waitForStarted() && WaitFor([&] { return QFile::exists(socket) || server_.state() == QProcess::NotRunning; }) &&
                server_.state() == QProcess::Running)
                return QString();
            Kill();
            display_.clear();
        }
        return QStringLiteral("Xvfb did not start on any free display");
    }
    QString Display() const { return display_; }
    // The server dies at once, as when its session ends; what it leaves (its lock and socket) goes.
    void Kill()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.kill();
        server_.waitForFinished(5000);
        const QString n = display_.mid(1);
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(n));
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
    }

private:
    QProcess server_;
    QString display_;
};

}  // namespace displaylosstest

using namespace displaylosstest;

// Not a test of its own: the program of the test below, on the display the test started. It watches
// for the session's end as the program block does and runs co-occurrence saving its simulated
// matrices for as long as it is let.
TEST_F(DisplayLoss, ProgramRunsOnItsDisplay)
{
    const QString signals_ = qEnvironmentVariable("TARVIX_DISPLAY_SIGNALS");
    if (signals_.isEmpty())
        GTEST_SKIP() << "run only as the program of the lost display test";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("TARVIX_DISPLAY_FOLDER")));
    WatchSessionEnd();
    const QString ready = signals_ + QStringLiteral("/ready");
    OnceTheLoopRuns([ready] { Signal(ready, ""); });
    RunCoOccurrence(1000000, "3", true);
    Signal(signals_ + QStringLiteral("/ended"), "the run ended with its display gone");
}

TEST_F(DisplayLoss, ARunWhoseDisplayDiesLeavesNoLockAndNoTemporary)
{
    TXServer x;
    if (const QString why = x.Start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir signalDir;
    QProcess program;
    StartProgram(program, QStringLiteral("DisplayLoss.ProgramRunsOnItsDisplay"),
                 {{QStringLiteral("TARVIX_DISPLAY_SIGNALS"), signalDir.path()},
                  {QStringLiteral("TARVIX_DISPLAY_FOLDER"), dir.path()},
                  {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                  {QStringLiteral("DISPLAY"), x.Display()}});
    ASSERT_TRUE(program.waitForStarted());
    const QString sim = Path(QStringLiteral("Sim20.txt"));
    const bool running = WaitFor([&] {
        return (QFile::exists(signalDir.filePath(QStringLiteral("ready"))) && QFile::exists(sim)) ||
               program.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(running && program.state() == QProcess::Running) << "the run did not begin";
    ASSERT_TRUE(QFile::exists(Path(QString::fromLatin1(kRunLockName)))) << "the run holds its folder";
    x.Kill();
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program went on without its display";
    }
    // Ended as Qt ends a program whose display went (exit code 1), not by a crash, and before the
    // run could finish as if nothing happened.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(signalDir.filePath(QStringLiteral("ended"))));
    const int sims = ExpectFolderLetGoWithWholeSimFiles(dir.path());
    EXPECT_GE(sims, 20);
}
