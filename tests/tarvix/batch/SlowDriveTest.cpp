// A save, and a run saving its simulated matrices, on a drive that takes long to answer: the
// windows keep painting and answering meanwhile (no turn of the event loop waits a second), the
// busy cursor shows while the drive works, and the files are written as ever.
#include "framework/controls/Controls.h"
#include "framework/controls/UiSeam.h"
#include "tests/common/SlowFolder.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace SlowDriveTest {

const QByteArray kPlot = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";

// The longest the event loop went without a turn while Action ran, and whether the busy cursor
// showed meanwhile; a timer's gaps tell it.
struct TStalls
{
    qint64 LongestMs = 0;
    bool BusyShown = false;
};

TStalls Watch(const std::function<void()> &Action)
{
    TStalls seen;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        seen.LongestMs = std::max(seen.LongestMs, now - last);
        last = now;
        if (const QCursor *c = QGuiApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
            seen.BusyShown = true;
    });
    timer.start();
    Action();
    seen.LongestMs = std::max(seen.LongestMs, clock.elapsed() - last);
    return seen;
}

QByteArray Read(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SlowDrive : public CoOccurrenceBatchFixture
{
};

// 120 ms a call: the write of one file alone made the window wait well over a second. The
// save reads the file first, to ask before replacing one changed since it was opened.
TEST_F(SlowDrive, TheWindowAnswersWhileASaveWaitsOnTheDrive)
{
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    struct TBack
    {
        QString Folder;
        ~TBack() { QDir::setCurrent(Folder); }
    } back{dir.path()};
    const QString plot = drive.FilePath(QStringLiteral("plot.txt"));
    {
        QFile f(plot);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPlot);
    }
    ASSERT_TRUE(QDir::setCurrent(drive.Path()));
    Tarvix->FileName = plot;
    Tarvix->OpenBatchFile();
    Tarvix->MainGrid->SetCells(1, 1, QStringLiteral("0"));
    drive.SetDelay(120);

    TUiScript script;
    const TStalls save = Watch([] { Tarvix->Spacedelimitedtxt1->Click(); });
    EXPECT_LT(save.LongestMs, 1000);
    EXPECT_TRUE(save.BusyShown);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Read(drive.SourcePath() + QStringLiteral("/plot.txt")),
              QByteArray("species s1 s2 s3\r\nsp1 0 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n"));

    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join("\n---\n").toStdString();
}

// Co-occurrence saving its simulated matrices there, from the Analyze menu to its results: the
// folder held as it begins, each matrix written, the files looked at as it ends.
TEST_F(SlowDrive, TheWindowAnswersWhileARunSavingItsMatricesWaitsOnTheDrive)
{
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0, true);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    ASSERT_TRUE(QDir::setCurrent(drive.Path()));
    struct TBack
    {
        QString Folder;
        ~TBack() { QDir::setCurrent(Folder); }
    } back{dir.path()};
    drive.SetDelay(120);
    TUiScript script;
    const TStalls run = Watch([] { RunCoOccurrence(2, "7", true); });
    drive.SetDelay(0);
    EXPECT_LT(run.LongestMs, 1000);
    EXPECT_TRUE(run.BusyShown);
    for (const char *name : {"Sim1.txt", "Sim2.txt"})
        EXPECT_TRUE(Read(drive.SourcePath() + QLatin1Char('/') + QLatin1String(name)).startsWith("species")) << name;
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join("\n---\n").toStdString();
}

}  // namespace SlowDriveTest
