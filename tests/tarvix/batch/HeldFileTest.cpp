// A file another program holds open on a share (a workbook in a spreadsheet, a batch oplock
// never given back): File > Save, a run saving its simulated matrices and a batch as it starts
// say the file could not be replaced as another program may have it open, never that its owner
// is the cause; the held file keeps its bytes, and no temporary of the failed replace stays.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/OnExit.h"
#include "tests/common/SambaShare.h"
#include "tests/common/SlowFolder.h"
#include "tests/tarvix/batch/BatchFixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace HeldFileTest {

const QByteArray kPlot = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";

const QString kHeld = QStringLiteral("the file could not be replaced, as another program may have it open (on a network "
                                     "drive, a file open elsewhere cannot be replaced until it is closed there)");

QByteArray Read(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The temporaries of the program's writes in Folder.
QStringList Temporaries(const QString &Folder)
{
    QStringList found;
    for (const QString &name : QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsWriteTemporaryName(name))
            found << name;
    return found;
}

class HeldFile : public CoOccurrenceBatchFixture
{
protected:

    // The matrix file Plot (a full path) written and open in the main window.
    static void OpenPlot(const QString &Plot)
    {
        QFile f(Plot);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPlot);
        f.close();
        ASSERT_TRUE(QDir::setCurrent(QFileInfo(Plot).absolutePath()));
        Tarvix->FileName = Plot;
        Tarvix->OpenBatchFile();
    }

    // File > Save > Space delimited of the open matrix, or co-occurrence saving 3 simulated
    // matrices (seed Seed), or a batch over the open matrix's file; the messages shown.
    static QStringList Save()
    {
        TUiScript script;
        Tarvix->Spacedelimitedtxt1->Click();
        return script.Messages();
    }
    static QStringList SaveSims(const char *Seed)
    {
        TUiScript script;
        RunCoOccurrence(3, Seed, true);
        return script.Messages();
    }
    static QStringList Batch(const QString &Plot)
    {
        TUiScript script;
        Tarvix->Batch1->Click();
        Tarvix->Memo1->Lines()->SetText(QFileInfo(Plot).fileName());
        Tarvix->N7GuildStructure1->Click();
        Tarvix->Batch1->Click();
        return script.Messages();
    }
};

// A share's answers to a rename over a held file (the test drive's, as Samba's reach its
// client): each is told as a file another program may have open, the file keeps its bytes, and
// nothing is left beside it, also where the drive fails the temporary's removal a moment.
TEST_F(HeldFile, TheShareAnswersForAHeldFileAreToldAsHeld)
{
    qputenv("SLOWFS_FOLD_CASE", "1");
    TSlowFolder share(kSlowFs, 0, true);
    qunsetenv("SLOWFS_FOLD_CASE");
    if (!share.Mounted())
        GTEST_SKIP() << share.WhyNot().toStdString();
    // Out of the share before it goes: a working directory there keeps it mounted.
    const TOnExit left([this] { QDir::setCurrent(dir.path()); });
    const QString plot = share.FilePath("plot1.txt");
    OpenPlot(plot);
    ASSERT_EQ(SaveSims("5"), QStringList{});
    ASSERT_EQ(Batch(plot), QStringList{});
    const QMap<QString, QByteArray> before{{"plot1.txt", Read(plot)},
                                           {"Sim2.txt", Read(share.FilePath("Sim2.txt"))},
                                           {"BatchSummary.txt", Read(share.FilePath("BatchSummary.txt"))}};
    const QString failed = QStringLiteral("the disk reported an error");
    struct Case
    {
        const char *Error;
        QString Name;
        std::function<QStringList()> Command;
        QString Fixed;
        QString Reason;
    };
    const Case cases[] = {
        {"EEXIST", "plot1.txt", [] { return Save(); }, "Error writing file.", kHeld},
        {"EACCES", "plot1.txt", [] { return Save(); }, "Error writing file.", kHeld},
        {"EIO", "plot1.txt", [] { return Save(); }, "Error writing file.", failed},
        {"EEXIST", "Sim2.txt", [] { return SaveSims("6"); }, "Error saving simulation...Aborting.", kHeld},
        {"EBUSY", "Sim2.txt", [] { return SaveSims("6"); }, "Error saving simulation...Aborting.", kHeld},
        {"EIO", "Sim2.txt", [] { return SaveSims("6"); }, "Error saving simulation...Aborting.", failed},
        {"EEXIST", "BatchSummary.txt", [&] { return Batch(plot); }, "Error saving batch summary...Aborting.",
         kHeld},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString() + " " + c.Error);
        // Batch mode, switched off, leaves a new matrix.
        Tarvix->FileName = plot;
        Tarvix->OpenBatchFile();
        // Held under its name in capitals: the share compares names without case.
        share.Hold(c.Name.toUpper(), c.Error);
        // A rename that timed out broke the connection a moment: the temporary's removal fails too.
        if (QByteArray(c.Error) == "EIO")
            share.FailUnlinks(2);
        const QStringList messages = c.Command();
        share.Unhold();
        share.FailUnlinks(0);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages[0], WriteFailureMessage(c.Fixed, share.FilePath(c.Name), c.Reason));
        for (const QString &m : messages)
            EXPECT_FALSE(m.contains("belongs to")) << m.toStdString();
        EXPECT_EQ(Read(share.FilePath(c.Name)), before.value(c.Name));
        EXPECT_EQ(Temporaries(share.Path()), QStringList{});
    }
}

// A real Samba share, the file held by a second SMB client with a share mode that denies
// writing, as a spreadsheet holds a workbook (the server's own answer reaching the program
// through the SMB client): File > Save and a run saving simulated matrices tell the file as held,
// keep its bytes and leave no temporary; let go, the same save replaces it (what the user's file
// carries is read without listing its attributes, which the client answers with an I/O error).
TEST_F(HeldFile, AFileASecondClientHoldsOnASambaShareIsToldAsHeld)
{
    TSambaShare share(QStringLiteral(TARVIX_TEST_DATA "/../common/smbhold.py"));
    if (!share.Started())
        GTEST_SKIP() << share.WhyNot().toStdString();
    // Out of the share before it goes: a working directory there keeps it mounted.
    const TOnExit left([this] { QDir::setCurrent(dir.path()); });
    const QString plot = share.FilePath("plot1.txt");
    OpenPlot(plot);
    ASSERT_EQ(SaveSims("5"), QStringList{});
    // Read on the server: the client is not let read a file held from all.
    const QString onServer = share.SourcePath();
    const QByteArray sim2 = Read(onServer + "/Sim2.txt");
    ASSERT_TRUE(share.Hold("plot1.txt"));
    ASSERT_TRUE(share.Hold("Sim2.txt", true));
    EXPECT_EQ(Save(), QStringList{WriteFailureMessage("Error writing file.", plot, kHeld)});
    const QStringList messages = SaveSims("6");
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages[0], WriteFailureMessage("Error saving simulation...Aborting.", share.FilePath("Sim2.txt"),
                                               kHeld));
    EXPECT_EQ(Read(onServer + "/plot1.txt"), kPlot);
    EXPECT_EQ(Read(onServer + "/Sim2.txt"), sim2);
    EXPECT_EQ(Temporaries(onServer), QStringList{});
    share.Release();
    Tarvix->MainGrid->SetCells(1, 1, "0");
    EXPECT_EQ(Save(), QStringList{});
    EXPECT_TRUE(Read(plot).startsWith("species s1 s2 s3\r\nsp1 0 0 1\r\n")) << Read(plot).toStdString();
}

}  // namespace HeldFileTest
