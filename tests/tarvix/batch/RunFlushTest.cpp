// A run's files reach the disk once, at its end, before it reports success: a folder lost
// before then stops the run with a message that names it, never a result that passes for the
// files' too.
#include "framework/controls/UiSeam.h"
#include "tests/common/SlowFolder.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace RunFlushTest {

class RunFlush : public BatchFixture
{
};

TEST_F(RunFlush, AFolderLostBeforeTheRunsFilesReachTheDiskStopsTheRun)
{
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    ASSERT_TRUE(QDir::setCurrent(drive.Path()));
    // Out of the drive before it goes, however the test ends.
    struct TBack
    {
        QString Folder;
        ~TBack() { QDir::setCurrent(Folder); }
    } back{dir.path()};
    TestOpts->SaveMatrixCheckBox->SetChecked(true);
    bool saved = false;
    TestResults->OnRun = [&] {
        saved = Tarvix->SaveSimulation(1, 0, Tarvix->MainGrid);
        drive.Drop();
    };
    TUiScript script;
    Tarvix->N7GuildStructure1->Click();
    drive.Restore();
    EXPECT_TRUE(saved);
    const QString lost = QStringLiteral("Error saving simulation...Aborting.\nThe files this run saved in the folder \"%1\" "
                                        "may not have reached the disk: the disk reported an error.")
                             .arg(drive.Path());
    EXPECT_TRUE(script.Messages().contains(lost)) << script.Messages().join("\n---\n").toStdString();
    EXPECT_TRUE(Tarvix->InterruptFlag);
}

}  // namespace RunFlushTest
