// At a logout no one answers: a box open then closes as cancelled, and every later one takes
// its Cancel at once instead of waiting.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/UiSeam.h"
#include "tests/common/RerunSelf.h"

#include <QMessageBox>
#include <QProcessEnvironment>
#include <QTimer>
#include <gtest/gtest.h>

namespace SessionEndTest {

TEST(SessionEnd, ABoxOpenAtTheEndClosesAndLaterOnesAnswerCancel)
{
    // The end lasts for the process: it runs in one of its own.
    if (!qEnvironmentVariableIsSet("TARVIX_SESSION_END")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVIX_SESSION_END"), QStringLiteral("1"));
        ExpectRerunPasses(env, QStringLiteral("SessionEnd.*"), 20000);
        return;
    }
    // The seam shows no box on this platform, so one is shown here as the seam shows it.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tarvix"), QStringLiteral("Close Tarvix Professional?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QTimer::singleShot(50, [] { UiEndAttendance(); });
    box.exec();
    EXPECT_EQ(box.clickedButton(), nullptr);
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(UiUnattended());
    EXPECT_EQ(MessageDlg(QStringLiteral("Close Tarvix Professional?"), mtConfirmation, mbOKCancel), mrCancel);
    EXPECT_EQ(Application->MessageBox(QStringLiteral("Replace the file?"), QStringLiteral("Tarvix"), MB_YESNOCANCEL),
              IDCANCEL);
    EXPECT_FALSE(UiFileDialog({.Save = true, .Title = QStringLiteral("Select a file name.")}).has_value());
}

}  // namespace SessionEndTest
