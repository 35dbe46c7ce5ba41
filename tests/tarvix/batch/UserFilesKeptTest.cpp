// The files a user analyses are never written over: a run saving simulated matrices refuses to
// start when one of its Sim files would replace the open matrix's file or a file of the batch
// list, and after a batch the space-delimited save writes only to a file the user names.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/SysUtils.h"
#include "tests/tarvix/windowkeys/Fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Rows end in CRLF and cells are parted by one blank, the same form GridText builds, so file bytes
// and grid text can be compared directly.
const QByteArray kPresences = "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n";
const QByteArray kCounts = "species s1 s2 s3\r\nsp1 10 20 15\r\nsp2 30 40 25\r\nsp3 12 18 22\r\n";
// One column of abundances for the species diversity run, whose simulated files carry a second
// number in their names.
const QByteArray kAbundances = "species s1\r\nsp1 5\r\nsp2 3\r\nsp3 2\r\nsp4 1\r\n";

// The tests put known bytes in a folder, open or list them, run an analysis through its menu item
// and compare the folder's files before and after.
class UserFilesKept : public AllFormsFixture
{
protected:
    // Every file of Folder with its bytes.
    static QMap<QString, QByteArray> Files(const QString &Folder)
    {
        // The map is keyed by name, so comparing two of them finds added, removed and changed
        // files at once. A link to a file is listed under its own name with its target's bytes. A
        // file that cannot be opened keeps an entry with a marker, so it is not taken for an
        // absent or empty one.
        QMap<QString, QByteArray> files;
        const QDir d(Folder);
        for (const QString &name : d.entryList(QDir::Files)) {
            QFile f(d.filePath(name));
            files[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        return files;
    }

    void EmptyFolder() const
    {
        // QDir::System brings in links whose target is gone, which QDir::Files alone leaves out.
        // The list is complete before the first removal, so a link is still removed when its
        // target went before it. Subfolders stay.
        QDir d(dir.path());
        for (const QString &name : d.entryList(QDir::Files | QDir::System)) d.remove(name);
    }

    // The analysis through its menu item: Iterations iterations, seed 1, simulated matrices saved
    // or not; the messages shown meanwhile.
    static QStringList RunCommand(TMenuItem *Item, TOptionsForm *Opts, TForm *Results, bool Save,
                                  const QString &Iterations = QStringLiteral("2"))
    {
        // The script has to exist before the click, since it collects the messages shown during
        // the run. The calls are nested because the options dialog comes up first and Results
        // follows from its Run1; a refused run never gets as far as Results.
        TUiScript script;
        WhileShown(Results, [&] {
            WhileShown(Opts, [&] { Item->Click(); }, [&] {
                Opts->IterationsEdit->SetText(Iterations);
                // A fixed seed makes two runs on the same data comparable, which the batch test
                // relies on when it matches summary rows.
                Opts->RandomSeedEdit->SetText("1");
                Opts->SaveMatrixCheckBox->SetChecked(Save);
                Opts->Run1->Click();
            });
        });
        return script.Messages();
    }

    static QStringList CoOccurrenceCommand(bool Save, const QString &Iterations = QStringLiteral("3"))
    {
        // The default of three iterations makes a saving run write Sim1.txt to Sim3.txt, one more
        // than RunCommand's own default.
        return RunCommand(Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, Save, Iterations);
    }

    void Open(const QString &Name) const
    {
        // The file name is queued before the click because the dialog asks for it during the
        // click. A failed ASSERT here leaves this helper but not the test that called it.
        TUiScript script;
        script.FileNameNext(Path(Name));
        Tarvix->Spacedelimitedtext1->Click();
        ASSERT_EQ(Tarvix->FileName, Path(Name));
        ASSERT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }

    static void BatchOn()
    {
        // Clicked only while batch mode is off, so a test can call this for each case of a loop.
        if (!Tarvix->BatchSwitch) Tarvix->Batch1->Click();
    }

    // The names go in without a folder, so the current folder decides which files they mean; a
    // test using another folder changes to it first.
    static void SetBatchList(const QStringList &Names) { Tarvix->Memo1->Lines()->SetText(Names.join("\r\n")); }

    static QStringList SummaryRows()
    {
        // Row 0 holds the headings and is skipped, so a batch that added nothing gives an empty
        // list. Cells are joined by blanks, which lets a caller drop the first one with section('
        // ', 1).
        QStringList rows;
        for (int r = 1; r < Tarvix->BatchGrid->RowCount(); ++r)
            rows << Tarvix->BatchGrid->Rows(r)->ToStringList().join(QLatin1Char(' '));
        return rows;
    }

    // The grid as the space-delimited save writes it (plain titles and values).
    static QByteArray GridText()
    {
        QByteArray text;
        TProStringGrid *g = Tarvix->MainGrid;
        for (int r = 0; r < g->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r);
            text += cells.join(' ').toUtf8() + "\r\n";
        }
        return text;
    }
};

}  // namespace

// Each case puts the data under one name, opens it and runs two iterations with saving on. The
// data must keep its bytes either way; a refusal must also leave the whole folder as it was.
TEST_F(UserFilesKept, ARunDoesNotWriteItsSimulatedMatricesOverTheOpenMatrix)
{
    struct Case
    {
        const char *Analysis;
        TMenuItem *Item;
        TOptionsForm *Opts;
        TForm *Results;
        QByteArray Data;
        QString File;
        // A link of this name to File, made before the run ("" for none).
        QString Link;
        bool Refused;
        // The simulated files the run writes when it goes ahead.
        QStringList Written;
        // Link is a second name of File, not a link to it.
        bool Hard = false;
    };
    // Two iterations give these names. The species diversity files add a level after the
    // iteration: Sim2_1.txt is iteration 2, level 1.
    const QStringList coFiles{"Sim1.txt", "Sim2.txt"};
    const QStringList levelFiles{"Sim1_1.txt", "Sim2_1.txt"};
    const Case cases[] = {
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "Sim1.txt", "", true, {}},
        {"chi-square", Tarvix->ChiSquare1, ChiSquareOpts, ChiSquareShell, kCounts, "Sim2.txt", "", true, {}},
        {"species diversity", Tarvix->SpeciesDiversity1, SpeciesDiversityOpts, SpeciesDiversity, kAbundances,
         "Sim2_1.txt", "", true, {}},
        // A link under a simulated file's name leads the run's write to the data.
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "mine.txt", "Sim2.txt",
         true, {}},
        // So does a second name of the data's file.
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "mine.txt", "Sim2.txt",
         true, {}, true},
        // Names the run does not write: past its iterations, a level file of an analysis without
        // levels, and other letters on a file system that tells them apart.
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "Sim3.txt", "", false, coFiles},
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "Sim2_1.txt", "", false, coFiles},
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "sim1.txt", "", false, coFiles},
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence, kPresences, "data.txt", "", false, coFiles},
        {"chi-square", Tarvix->ChiSquare1, ChiSquareOpts, ChiSquareShell, kCounts, "data.txt", "", false, coFiles},
        {"species diversity", Tarvix->SpeciesDiversity1, SpeciesDiversityOpts, SpeciesDiversity, kAbundances,
         "data.txt", "", false, levelFiles},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Analysis) + " on " + c.File.toStdString());
        // Sim files left by an earlier case would satisfy the checks for written files even if
        // this run wrote none.
        EmptyFolder();
        Write(c.File, c.Data);
        // The two kinds of link differ in what can be followed: a symbolic link resolves to the
        // data's path, while a hard link is an equal name of the same file and has no path to
        // resolve.
        if (!c.Link.isEmpty() && c.Hard)
            ASSERT_EQ(::link(QFile::encodeName(Path(c.File)).constData(), QFile::encodeName(Path(c.Link)).constData()), 0);
        else if (!c.Link.isEmpty())
            ASSERT_TRUE(QFile::link(Path(c.File), Path(c.Link)));
        Open(c.File);
        const QMap<QString, QByteArray> before = Files(dir.path());
        const QStringList messages = RunCommand(c.Item, c.Opts, c.Results, true);
        EXPECT_EQ(Read(c.File), c.Data);
        if (c.Refused) {
            ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
            // The message names the file that was opened, not the link that leads to it: with
            // mine.txt and the link Sim2.txt it starts with mine.txt.
            EXPECT_TRUE(messages[0].startsWith(Path(c.File) + " holds the open matrix")) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains("untick \"Save simulated matrices\"")) << messages[0].toStdString();
            EXPECT_EQ(Files(dir.path()), before) << "nothing written";
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
            for (const QString &sim : c.Written) EXPECT_TRUE(QFile::exists(Path(sim))) << sim.toStdString();
        }
    }
}

TEST_F(UserFilesKept, ABatchWithSavedMatricesDoesNotStartOverFilesItWouldWriteOver)
{
    const QByteArray data[] = {
        "species s1 s2 s3 s4\r\nsp1 1 0 1 0\r\nsp2 0 1 0 1\r\nsp3 1 1 0 0\r\nsp4 0 0 1 1\r\n",
        "species s1 s2 s3 s4\r\nsp1 1 1 1 0\r\nsp2 1 1 0 0\r\nsp3 1 0 0 0\r\nsp4 0 1 1 1\r\n",
        "species s1 s2 s3 s4\r\nsp1 1 0 0 1\r\nsp2 1 0 0 1\r\nsp3 0 1 1 0\r\nsp4 1 1 1 1\r\n",
        "species s1 s2 s3 s4\r\nsp1 0 1 1 1\r\nsp2 1 0 1 1\r\nsp3 1 1 0 1\r\nsp4 1 1 1 0\r\n",
    };
    // With three iterations the first three names collide with the run's output and Sim4.txt does
    // not, so the refusal's count can be checked as well as its first name.
    const QStringList simNames{"Sim1.txt", "Sim2.txt", "Sim3.txt", "Sim4.txt"};
    const QStringList otherNames{"a1.txt", "a2.txt", "a3.txt", "a4.txt"};
    for (int i = 0; i < 4; ++i) Write(simNames[i], data[i]);
    BatchOn();
    SetBatchList(simNames);
    const QMap<QString, QByteArray> before = Files(dir.path());

    // Of the four listed files three would be replaced: Sim1.txt is named in the message and
    // Sim2.txt and Sim3.txt make up the "2 more".
    const QStringList refused = CoOccurrenceCommand(true);
    ASSERT_EQ(refused.size(), 1) << refused.join('\n').toStdString();
    EXPECT_TRUE(refused[0].startsWith(Path("Sim1.txt") + " is in the batch list")) << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains("So would 2 more files of the list.")) << refused[0].toStdString();
    EXPECT_EQ(Files(dir.path()), before) << "no input file and no summary written";
    EXPECT_EQ(SummaryRows(), QStringList());

    // Unticked, the batch analyses them as the same data under other names, saving, gives.
    EXPECT_EQ(CoOccurrenceCommand(false), QStringList());
    const QStringList rows = SummaryRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(Files(dir.path()).value("Sim4.txt"), data[3]);

    ASSERT_TRUE(QDir(dir.path()).mkdir("renamed"));
    const QString renamed = Path("renamed");
    // The bare names in the list and the simulated files both follow the current folder, so this
    // batch works in the subfolder, where no listed name is a Sim name.
    ASSERT_TRUE(QDir::setCurrent(renamed));
    for (int i = 0; i < 4; ++i) Write("renamed/" + otherNames[i], data[i]);
    SetBatchList(otherNames);
    EXPECT_EQ(CoOccurrenceCommand(true), QStringList());
    const QStringList renamedRows = SummaryRows();
    // Four rows again, not eight: a batch begins its summary anew.
    ASSERT_EQ(renamedRows.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The first field is dropped because the file names differ. The rest must match although
        // only the second batch saved its matrices, so saving does not alter the results.
        EXPECT_EQ(renamedRows[i].section(' ', 1), rows[i].section(' ', 1)) << i;
        EXPECT_EQ(Read("renamed/" + otherNames[i]), data[i]);
    }
    // Without this the loop above would also pass if every file gave the same row.
    EXPECT_NE(rows[0].section(' ', 1), rows[3].section(' ', 1)) << "the files give rows of their own";
    EXPECT_TRUE(QFile::exists(QDir(renamed).filePath("Sim3.txt")));
}

TEST_F(UserFilesKept, AfterABatchTheSpaceDelimitedSaveWritesOnlyTheFileTheUserNames)
{
    struct Case
    {
        const char *Stop;
        // This file decides how the batch ends: a title line without data rows stops the reader, a
        // cell "x" is stopped by the run, and a good matrix lets the batch finish.
        QByteArray Second;
        // The message the batch ends with; empty when it runs to the end of its list.
        QString StopMessage;
    };
    const Case cases[] = {
        {"by the reader", "species s1 s2\r\n", "Row and Column counts incorrect."},
        {"by the run", "species s1 s2 s3\r\nsp1 1 x 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n", "sp1"},
        {"nowhere", "species s1 s2 s3\r\nsp1 1 1 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n", ""},
    };
    QTemporaryDir elsewhere;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stop);
        const QString folder = Path(QStringLiteral("batch%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir::setCurrent(folder));
        Write(folder + "/first.txt", kPresences);
        Write(folder + "/second.txt", c.Second);
        Write(folder + "/third.txt", kPresences);
        BatchOn();
        // A stopping case has a third file after the bad one, so the batch ends in mid-list. In
        // the good case second.txt is the last file.
        SetBatchList(c.StopMessage.isEmpty() ? QStringList{"first.txt", "second.txt"}
                                             : QStringList{"first.txt", "second.txt", "third.txt"});
        const QStringList messages = CoOccurrenceCommand(false);
        if (c.StopMessage.isEmpty()) {
            EXPECT_EQ(messages, QStringList());
        } else {
            ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
            EXPECT_TRUE(messages[0].startsWith(QDir(folder).filePath("second.txt") + ": ")) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(c.StopMessage)) << messages[0].toStdString();
        }
        EXPECT_FALSE(Tarvix->Save1->Enabled());
        // Taken after the batch, so files the batch itself wrote do not count as changes made by
        // the save.
        const QMap<QString, QByteArray> before = Files(folder);
        const QByteArray shown = GridText();

        TUiScript script;
        const QString named = QDir(elsewhere.path()).filePath(QStringLiteral("saved%1.txt").arg(n));
        script.FileNameNext(named);
        Tarvix->Space1->Click();
        // One file dialog shows that the save asked for a name instead of writing to a file it
        // already knew.
        EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u);
        EXPECT_EQ(script.Messages().filter("Error"), QStringList());
        QFile saved(named);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), shown);
        EXPECT_EQ(Files(folder), before);
        EXPECT_EQ(Tarvix->FileName, named);
    }
}
