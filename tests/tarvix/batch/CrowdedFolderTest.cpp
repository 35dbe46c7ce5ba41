// A folder that long runs saving their simulated matrices filled (Sim1.txt ... Sim100000.txt): the
// program starts there and shows its main window, and batch mode and Change Directory list every
// file of it, in their order.
#include "app/ProgramForms.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/batch/ProgramSignals.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include "workspace/ChangeDirectory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace crowdedfoldertest {

constexpr int kSimFiles = 100000;

// The program itself: the forms are those of the program block, nothing of the fixture's.
class CrowdedFolder : public MainWindowFixture
{
protected:
    void SetUp() override {}
    void TearDown() override {}
};

}  // namespace crowdedfoldertest

using namespace crowdedfoldertest;

// Not a test of its own: the program the test below starts in the crowded folder. It starts as the
// program block starts it and, once its main window shows, turns batch mode on (Ctrl+B) and opens
// Change Directory (Ctrl+D), whose Return is OK; it writes what it saw.
TEST_F(CrowdedFolder, ProgramInTheFolder)
{
    const QString report = qEnvironmentVariable("TARVIX_CROWDED_REPORT");
    if (report.isEmpty())
        GTEST_SKIP() << "run only as the program of the crowded folder test";
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("TARVIX_CROWDED_FOLDER")));
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Tarvix"));
    CreateProgramForms();
    QStringList saw;
    QTimer::singleShot(0, [&] {
        saw << (Tarvix->Visible() && Tarvix->Widget()->isVisible() ? "main window shown" : "no main window");
        activateWindowOf(Tarvix->Widget());
        userKey(Qt::Key_B, Qt::ControlModifier);
        saw << "batch list " + QString::number(Tarvix->Memo1->Lines()->Count());
        WhileShown(ChangeDirectory, [] { userKey(Qt::Key_D, Qt::ControlModifier); }, [&] {
            activateWindowOf(ChangeDirectory->Widget());
            const QStringList files = ChangeDirectory->FileListBox1->Items()->ToStringList();
            saw << "dialog " + QString::number(files.size()) + ": " + files.mid(0, 3).join(' ') + " ... " + files.value(files.size() - 1);
            userKey(Qt::Key_Return);
            saw << (ChangeDirectory->ModalResult() != mrNone ? "OK" : "not closed");
        });
        saw << "batch list " + QString::number(Tarvix->Memo1->Lines()->Count());
        Application->Terminate();
    });
    Application->Run();
    Signal(report, saw.join('\n').toUtf8());
}

TEST_F(CrowdedFolder, TheProgramStartsInAFolderOfAHundredThousandSimFiles)
{
    QTemporaryDir folder, signalDir;
    for (int i = 1; i <= kSimFiles; ++i) {
        const QByteArray name = QFile::encodeName(folder.filePath(QStringLiteral("Sim%1.txt").arg(i)));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QString report = signalDir.filePath(QStringLiteral("report"));
    QProcess program;
    StartProgram(program, QStringLiteral("CrowdedFolder.ProgramInTheFolder"),
                 {{QStringLiteral("TARVIX_CROWDED_REPORT"), report}, {QStringLiteral("TARVIX_CROWDED_FOLDER"), folder.path()}});
    // A start that grows with the square of the files never gets there.
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program did not come up in a folder of " << kSimFiles << " files within two minutes";
    }
    QFile said(report);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly)) << "the program said nothing, exit code " << program.exitCode();
    EXPECT_EQ(QString::fromUtf8(said.readAll()),
              QStringLiteral("main window shown\nbatch list 100000\n"
                             "dialog 100000: Sim1.txt Sim10.txt Sim100.txt ... Sim99999.txt\nOK\nbatch list 100000"));
    EXPECT_EQ(program.exitCode(), 0);
}
