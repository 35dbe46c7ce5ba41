// Every file the program writes meets a disk that is full: the old file stays byte for byte, no
// empty or cut-off file is left, and the message names the file and why; once there is room the
// same save writes. A folder that cannot be written is named with the reason.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "tests/common/DiskLimits.h"
#include "tests/tarvix/windowkeys/Fixture.h"
#include "workspace/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

class FullDisk : public AllFormsFixture
{
protected:
    static QByteArray ReadFile(const QString &Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // A matrix of Species rows and Sites columns of counts, with a guild column when Guilds: large
    // enough that its files take several pages of the disk.
    static void BigMatrix(int Species, int Sites, bool Guilds = false)
    {
        TProStringGrid *g = Tarvix->MainGrid;
        const int first = Guilds ? 2 : 1;
        g->SetColCount(Sites + first);
        g->SetRowCount(Species + 1);
        g->SetCells(0, 0, QStringLiteral("species"));
        if (Guilds)
            g->SetCells(1, 0, QStringLiteral("guild"));
        for (int c = 1; c <= Sites; ++c) g->SetCells(first + c - 1, 0, QStringLiteral("site%1").arg(c));
        for (int r = 1; r <= Species; ++r) {
            g->SetCells(0, r, QStringLiteral("species%1").arg(r));
            if (Guilds)
                g->SetCells(1, r, r % 2 ? QStringLiteral("a") : QStringLiteral("b"));
            for (int c = 1; c <= Sites; ++c) g->SetCells(first + c - 1, r, QString::number((r * 7 + c * 13) % 10));
        }
    }

    // A run of the analysis through its menu item: Iterations iterations, seed 3, saving its
    // simulated matrices. Whether it showed its results.
    static bool RunSaving(TMenuItem *Item, TOptionsForm *Opts, TForm *Results, int Iterations)
    {
        bool shown = false;
        WhileShown(Results, [&] {
            WhileShown(Opts, [&] { Item->Click(); }, [&] {
                Opts->IterationsEdit->SetText(QString::number(Iterations));
                Opts->RandomSeedEdit->SetText("3");
                Opts->SaveMatrixCheckBox->SetChecked(true);
                Opts->Run1->Click();
            });
        }, [&] { shown = true; });
        return shown;
    }
};

}  // namespace

TEST_F(FullDisk, EveryWriterKeepsTheOldFileAndNamesTheFileAndTheReason)
{
    TFullDisk disk;
    const QByteArray old = "the user's old file\r\n";
    struct Writer
    {
        const char *Name;
        QString Fixed;
        // Answers the save's questions with File and runs it.
        std::function<void(TUiScript &, const QString &File)> Save;
    };
    const auto dialog = [](TMenuItem *Item) {
        return [Item](TUiScript &S, const QString &File) {
            S.FileNameNext(File);
            Item->Click();
        };
    };
    const QString writing = QStringLiteral("Error writing file."), saving = QStringLiteral("Error saving file.");
    const std::vector<Writer> writers{
        // File > Save over the file the matrix came from: no dialog.
        {"File > Save > Space", writing,
         [](TUiScript &, const QString &File) {
             Tarvix->FileName = File;
             Tarvix->Spacedelimitedtxt1->Click();
         }},
        {"File > Save As > Comma", writing, dialog(Tarvix->Commadelimitedtxt3)},
        {"File > Save As > Excel", saving,
         [](TUiScript &S, const QString &File) {
             S.FileNameNext(File).AnswerNext(mrYes);
             Tarvix->Excelxls3->Click();
         }},
        {"results summary", saving,
         [&](TUiScript &S, const QString &File) {
             CoOccurrence->Memo1->Lines()->SetText("C-score 33.52633\r\n");
             dialog(CoOccurrence->Summary1)(S, File);
         }},
        {"pairwise table", writing, dialog(CoOccurrence->PairwiseSpace1)},
        {"group averages", writing, dialog(SpeciesOverlap->Comma1)},
        {"diversity curve", saving, dialog(SpeciesDiversity->Spacedelimitedtxt1)},
        {"co-occurrence weights", writing, dialog(CoOccurrenceUserDefined->SaveWeights1)},
        {"niche overlap weights", writing, dialog(NicheOverlapUserDefined->SaveWeights1)},
        {"size histogram", writing, dialog(SizeOverLapUD3->Save1)},
        {"expected matrix", writing, dialog(ChiSquareOpts->SaveAs1)},
    };
    BigMatrix(60, 60);
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.Name);
        const QString file = disk.FilePath("saved.out");
        if (QString(w.Name).contains("Excel")) {
            // Over a workbook the user has: a small one, written while there was room.
            TUiScript script;
            TProStringGrid *g = Tarvix->MainGrid;
            const int cols = g->ColCount(), rows = g->RowCount();
            g->SetColCount(2);
            g->SetRowCount(2);
            w.Save(script, file);
            g->SetColCount(cols);
            g->SetRowCount(rows);
            ASSERT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        } else {
            ASSERT_EQ(WriteFileWhole(file, old), QString());
        }
        // Room for all of the new file but its last page: the end of the write fails.
        qint64 room = 0;
        {
            TUiScript script;
            const QString measure = disk.FilePath("measure.out");
            w.Save(script, measure);
            room = (QFileInfo(measure).size() - 1) / 4096 * 4096;
            ASSERT_TRUE(QFile::remove(measure));
        }
        const QByteArray before = ReadFile(file);
        const QStringList entries = disk.Entries();
        const QString fileName = Tarvix->FileName;
        disk.Fill(room);
        {
            TUiScript script;
            w.Save(script, file);
            QStringList shown = script.Messages();
            shown.removeAll(QString("File %1 already exists\rOk to overwrite ?").arg(file));
            EXPECT_EQ(shown, QStringList{WriteFailureMessage(w.Fixed, file, disk.Reason())});
        }
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(disk.Entries(), entries);
        // The matrix keeps the name of the file that holds it.
        if (QString(w.Name).startsWith("File > Save As")) EXPECT_EQ(Tarvix->FileName, fileName);

        disk.Free();
        {
            TUiScript script;
            w.Save(script, file);
            QStringList shown = script.Messages();
            shown.removeAll(QString("File %1 already exists\rOk to overwrite ?").arg(file));
            EXPECT_EQ(shown, QStringList{});
        }
        EXPECT_NE(ReadFile(file), before);
        EXPECT_GT(ReadFile(file).size(), 2);
        EXPECT_EQ(disk.Entries(), QStringList{"saved.out"});
        QFile::remove(file);
    }
}

// A diversity run in a batch writes "DiversityCurve <file>" beside the data: a full disk keeps
// the old one, and the message names the curve file, not the data file the batch was on.
TEST_F(FullDisk, TheBatchCurveKeepsTheOldOneAndNamesItself)
{
    TFullDisk disk;
    ASSERT_TRUE(QDir::setCurrent(disk.Path()));
    Tarvix->FileName = disk.FilePath("b6.txt");
    const QString curve = disk.FilePath("DiversityCurve b6.txt");
    ASSERT_EQ(WriteFileWhole(curve, "old curve\r\n"), QString());
    disk.Fill(0);
    {
        const TMessageSubject subject(Tarvix->FileName);
        TUiScript script;
        SpeciesDiversity->SaveDiversityCurveBatch();
        EXPECT_EQ(script.Messages(), QStringList{WriteFailureMessage("Error writing file.", curve, disk.Reason())});
    }
    EXPECT_EQ(ReadFile(curve), "old curve\r\n");
    EXPECT_EQ(disk.Entries(), QStringList{"DiversityCurve b6.txt"});
    disk.Free();
    TUiScript script;
    SpeciesDiversity->SaveDiversityCurveBatch();
    EXPECT_TRUE(script.Messages().isEmpty());
    EXPECT_NE(ReadFile(curve), "old curve\r\n");
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

// A run saving its simulated matrices on a full disk stops at the first file it cannot write,
// names it, leaves no empty or cut-off file and shows no result; with room the same run is whole.
TEST_F(FullDisk, ARunWhoseSimulatedMatricesCannotBeWrittenStops)
{
    TFullDisk disk;
    ASSERT_TRUE(QDir::setCurrent(disk.Path()));
    struct Analysis
    {
        const char *Name;
        bool Guilds;
        TMenuItem *Item;
        TOptionsForm *Opts;
        TForm *Results;
    };
    const std::vector<Analysis> analyses{
        {"co-occurrence", false, Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence},
        {"niche overlap", false, Tarvix->NicheOverlap1, NicheOverlapOpts, NicheOverlap},
        {"guild structure", true, Tarvix->N7GuildStructure1, GuildStructureOpts, GuildStructure},
    };
    for (const Analysis &a : analyses) {
        SCOPED_TRACE(a.Name);
        // Room for the mark that holds the folder for the run (one page, or a file that small),
        // none for a simulated matrix.
        BigMatrix(60, 60, a.Guilds);
        disk.Fill(4096);
        {
            TUiScript script;
            // The box left open holds no folder: the run writes nothing more there.
            script.OnRecord = [&](const TUiRecord &R) {
                if (R.Kind == TUiKind::MessageDlg)
                    EXPECT_FALSE(QFile::exists(disk.FilePath(kRunLockName))) << R.Text.toStdString();
            };
            EXPECT_FALSE(RunSaving(a.Item, a.Opts, a.Results, 5));
            EXPECT_EQ(script.Messages(), QStringList{WriteFailureMessage("Error saving simulation...Aborting.",
                                                                         disk.FilePath("Sim1.txt"), disk.Reason())});
        }
        EXPECT_EQ(disk.Entries(), QStringList{});

        disk.Free();
        {
            TUiScript script;
            EXPECT_TRUE(RunSaving(a.Item, a.Opts, a.Results, 5));
            EXPECT_EQ(script.Messages(), QStringList{});
        }
        EXPECT_EQ(disk.Entries(), (QStringList{"Sim1.txt", "Sim2.txt", "Sim3.txt", "Sim4.txt", "Sim5.txt"}));
        for (const QString &f : disk.Entries()) QFile::remove(disk.FilePath(f));
    }
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

// Save As into a folder the user may not write names the folder and why and writes nothing; Save
// As into a folder that can be written then writes the matrix.
TEST_F(FullDisk, SaveAsIntoAFolderThatCannotBeWritten)
{
    SetMatrix(false);
    QTemporaryDir top;
    OpenToOthers(top.path());
    const QString locked = top.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    struct SaveAs
    {
        const char *Name;
        TMenuItem *Item;
        const char *File;
        QString Fixed;
    };
    const std::vector<SaveAs> commands{
        {"space", Tarvix->Space1, "data.txt", "Error writing file."},
        {"comma", Tarvix->Commadelimitedtxt3, "data.txt", "Error writing file."},
        {"workbook", Tarvix->Excelxls3, "data.xls", "Error saving file."},
    };
    // The save dialog moves the working directory to the folder chosen.
    const QString untitled = ExpandFileName("Untitled.txt");
    for (const SaveAs &c : commands) {
        SCOPED_TRACE(c.Name);
        Tarvix->FileName = untitled;
        const QString file = locked + "/" + c.File;
        {
            TReadOnlyFolder readOnly(locked);
            TUiScript script;
            script.FileNameNext(file);
            c.Item->Click();
            EXPECT_EQ(script.Messages(),
                      QStringList{WriteFailureMessage(
                          c.Fixed, file, QString("there is no permission to write in the folder \"%1\"").arg(locked))});
        }
        EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
        EXPECT_EQ(Tarvix->FileName, untitled);

        const QString other = top.filePath(c.File);
        TUiScript script;
        script.FileNameNext(other);
        c.Item->Click();
        EXPECT_EQ(script.Messages(), QStringList{});
        EXPECT_GT(ReadFile(other).size(), 20);
        EXPECT_EQ(Tarvix->FileName, other);
        QFile::remove(other);
    }
}
