// A logout sends SIGTERM: a run stops as Abort stops it, the program ends as its close ends it
// without waiting for an answer no one gives, and neither the folder's lock nor a temporary is
// left behind.
#include "framework/controls/UiSeam.h"
#include "framework/os/TermSignal.h"
#include "framework/rtl/FileWrite.h"
#include "tests/tarvix/batch/BatchFixture.h"
#include "tests/tarvix/batch/ProgramSignals.h"
#include "workspace/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace LogoutTest {

class Logout : public CoOccurrenceBatchFixture
{
};

// Not a test of its own: the program the tests below end as a logout would. It runs
// co-occurrence saving its simulated matrices for as long as it is let ("run"), or waits in the
// options dialog for an answer ("dialog"), as the program block watches for the signal.
TEST_F(Logout, ProgramWorksUntilTheSessionEnds)
{
    const QString signals_ = qEnvironmentVariable("TARVIX_LOGOUT_SIGNALS");
    if (signals_.isEmpty())
        GTEST_SKIP() << "run only as the program of the logout tests";
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("TARVIX_LOGOUT_FOLDER")));
    WatchTerminateSignal([] { Tarvix->EndSession(); });
    const QString ready = signals_ + QStringLiteral("/ready");
    if (qEnvironmentVariable("TARVIX_LOGOUT_AT") == QLatin1String("run")) {
        OnceTheLoopRuns([ready] { Signal(ready, ""); });
        RunCoOccurrence(1000000, "3", true);
    } else {
        QTimer shown;
        QObject::connect(&shown, &QTimer::timeout, [&] {
            if (CoOccurrenceOpts->Visible()) {
                Signal(ready, "");
                shown.stop();
            }
        });
        shown.start(2);
        Tarvix->CoOccurrence1->Click();
    }
    Signal(signals_ + QStringLiteral("/ended"), Application->Terminated() ? "ended" : "still running");
}

// Starts the program in Folder, ended at At ("run" or "dialog") by SIGTERM once it is there;
// gives what it said of its end.
QString EndedBySignal(const QString &Folder, const QString &At, const std::function<bool()> &Ready = {})
{
    QTemporaryDir signalDir;
    QProcess program;
    StartProgram(program, QStringLiteral("Logout.ProgramWorksUntilTheSessionEnds"),
                 {{QStringLiteral("TARVIX_LOGOUT_SIGNALS"), signalDir.path()},
                  {QStringLiteral("TARVIX_LOGOUT_FOLDER"), Folder},
                  {QStringLiteral("TARVIX_LOGOUT_AT"), At}});
    if (!program.waitForStarted())
        return QStringLiteral("not started");
    const QString ready = signalDir.filePath(QStringLiteral("ready"));
    if (!WaitFor([&] { return QFile::exists(ready) && (!Ready || Ready()); })) {
        program.kill();
        program.waitForFinished();
        return QStringLiteral("never ready");
    }
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
        return QStringLiteral("hung");
    }
    if (program.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("killed by the signal");
    QFile ended(signalDir.filePath(QStringLiteral("ended")));
    return ended.open(QIODevice::ReadOnly) ? QString::fromUtf8(ended.readAll()) + QStringLiteral(", exit code ") +
                                                 QString::number(program.exitCode())
                                           : QStringLiteral("no word of its end");
}

TEST_F(Logout, ARunEndsAsAbortEndsItLeavingNoLockAndNoTemporary)
{
    const QString sim = Path(QStringLiteral("Sim20.txt"));
    EXPECT_EQ(EndedBySignal(dir.path(), QStringLiteral("run"), [&] { return QFile::exists(sim); }),
              QStringLiteral("ended, exit code 0"));
    const int sims = ExpectFolderLetGoWithWholeSimFiles(dir.path());
    EXPECT_GE(sims, 20);
    EXPECT_LT(sims, 1000000);
}

// The options dialog waits for an answer: the program ends all the same, running nothing.
TEST_F(Logout, AnOpenDialogDoesNotHoldTheProgram)
{
    EXPECT_EQ(EndedBySignal(dir.path(), QStringLiteral("dialog")), QStringLiteral("ended, exit code 0"));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    EXPECT_EQ(files, QStringList{});
}

}  // namespace LogoutTest
