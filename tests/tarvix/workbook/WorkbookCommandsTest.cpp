// The File menu's workbook commands and the results windows' "Excel (.xls)" items, driven through
// the dialog seam.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "gridio/ProGridExcelIO.h"
#include "models/overlap_diversity/NicheOverlapMain.h"
#include "models/overlap_diversity/SpeciesDiversityMain.h"
#include "models/presence_absence/CoOccurrenceMain.h"
#include "models/presence_absence/SpeciesOverlapMain.h"
#include "tests/common/GermanLocale.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include "workspace/ExcelExport.h"
#include "workspace/progressexcel.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Adds the progress window and the export form to the main window fixture, because the workbook
// commands report through the one and the results tables are written through the other. The tests
// queue answers in a TUiScript before clicking a menu item, then compare its records, the files in
// the fixture's folder and the state of the main window.
class WorkbookCommands : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base sets up first and tears down last, so both forms live entirely within its
        // lifetime.
        MainWindowFixture::SetUp();
        Excelstatus = create<TExcelstatus>();
        ExportExcel = create<TExportExcel>();
    }

    void TearDown() override
    {
        // Destroyed in the reverse order of their creation.
        destroy(ExportExcel);
        destroy(Excelstatus);
        MainWindowFixture::TearDown();
    }

    // The same with every number as its value: a workbook keeps "0.50000" as the number 0.5.
    static QString Values(TStringGrid *g)
    {
        // Column and row separators are part of the result, so two grids of different size or
        // layout do not compare equal merely because their cells run together alike.
        QStringList rows;
        for (int r = 0; r < g->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->ColCount(); ++c) {
                bool number = false;
                const double v = g->Cells(c, r).toDouble(&number);
                // Seventeen significant digits keep different doubles apart, while "0.50000" and
                // "0.5" both give "0.5". An empty cell or a name fails the conversion and stays as
                // it is.
                cells << (number ? QString::number(v, 'g', 17) : g->Cells(c, r));
            }
            rows << cells.join('|');
        }
        return rows.join('/');
    }

    // Rows must not be empty, and its first row sets the column count for the whole grid. The
    // fixed rows and columns are left as they were.
    static void Fill(TStringGrid *g, const std::vector<QStringList> &Rows)
    {
        g->SetColCount(static_cast<int>(Rows[0].size()));
        g->SetRowCount(static_cast<int>(Rows.size()));
        for (size_t r = 0; r < Rows.size(); ++r)
            for (int c = 0; c < Rows[r].size(); ++c)
                g->SetCells(c, static_cast<int>(r), Rows[r][c]);
    }

    // The workbook at Path(Name) read back through the export form's own component.
    QString Imported(const QString &Name) const
    {
        // The import fills the same grid an export goes through, so whatever a test wants to know
        // about that grid after an export has to be checked before this call.
        ExportExcel->ProGridExcelIO1->XLSImport(Path(Name));
        return Values(ExportExcel->ExcelExportGrid);
    }

    static void PressCtrlV()
    {
        // Press and release go straight to the grid's widget and are handled before sendEvent
        // returns, so neither the keyboard focus nor a turn of the event loop is needed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(Tarvix->MainGrid->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(Tarvix->MainGrid->Widget(), &release);
    }

    static QStringList ShellTargets(const TUiScript &Script)
    {
        // A Shell record stands for a request to open something outside the program. The script
        // keeps it, so a test can tell that a file would have been opened and which one.
        QStringList targets;
        for (const TUiRecord &r : Script.RecordsOf(TUiKind::Shell))
            targets << r.Text;
        return targets;
    }
};

}  // namespace

TEST_F(WorkbookCommands, SaveWritesTheMatrixAndOpenGivesItBack)
{
    Fill(Tarvix->MainGrid, {{"species", "site1", "site2"}, {"Quercus robur", "1", "0"}, {"Fagus", "0", "1"}});
    // Taken before the save, this is what the reopened matrix has to equal after the round trip.
    const QString matrix = Shape(Tarvix->MainGrid);
    {
        // The script lives in its own block so that its records cover the save alone; the open
        // below gets a fresh one.
        TUiScript script;
        script.FileNameNext(Path("m.xls"));
        Tarvix->Excelxls2->Click();
        const auto dialogs = script.RecordsOf(TUiKind::SaveFile);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].Text, "Specify a file name.");
        EXPECT_EQ(Tarvix->SaveDialog1->Filter(), "Excel files(*.xls)|*.xls");
        EXPECT_EQ(Tarvix->SaveDialog1->DefaultExt(), "xls");
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        // The caption stays on the window after it is hidden, which shows that this export
        // reported through it although it is no longer visible.
        EXPECT_EQ(Excelstatus->Caption(), "Exporting to Excel file: m.xls");
        EXPECT_FALSE(Excelstatus->Visible());
        EXPECT_EQ(Tarvix->FileName, Path("m.xls"));
        // The caption follows the file the matrix was saved as, as after a text save.
        EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + Path("m.xls"));
        // The switch is off: nothing opens what was written.
        EXPECT_TRUE(ShellTargets(script).isEmpty());
    }

    // The New command comes between save and open, so that the comparison below depends on the
    // import and not on the cells still standing from Fill.
    Tarvix->New1Click(nullptr);
    TUiScript script;
    script.FileNameNext(Path("m.xls"));
    Tarvix->eXcelxls1->Click();
    const auto dialogs = script.RecordsOf(TUiKind::OpenFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Text, "Select an Excel file to open.");
    EXPECT_EQ(Tarvix->OpenDialog1->Filter(), "Excel files(*.xls)|*.xls|All files(*.*)|*.*");
    EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    EXPECT_EQ(Shape(Tarvix->MainGrid), matrix);
    // Opening captions the window with a colon and the bare file name, while saving uses the full
    // path without a colon. FileName holds the full path in both cases.
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional: m.xls");
    EXPECT_EQ(Tarvix->FileName, Path("m.xls"));
    EXPECT_EQ(Tarvix->MainGrid->DefaultColWidth(), 64);
    EXPECT_EQ(Tarvix->MainGrid->DefaultRowHeight(), 22);
    // The import, too, widens the title column to its longest name.
    Tarvix->MainGrid->Canvas()->Font()->Assign(Tarvix->MainGrid->FixedFont());
    // The measurement relies on the canvas having just been given the fixed cells' font; with
    // another font the width would not be that of the title as drawn. The column must be strictly
    // wider than the name.
    EXPECT_GT(Tarvix->MainGrid->ColWidths(0), Tarvix->MainGrid->Canvas()->TextWidth("Quercus robur"));
    EXPECT_EQ(Excelstatus->Caption(), "Importing Excel file: m.xls");
    EXPECT_FALSE(Excelstatus->Visible());
}

TEST_F(WorkbookCommands, CancelledSaveWritesNothing)
{
    const QString before = Tarvix->FileName;
    // Both menu items lead to the same save dialog, and each gets its own script, so the single
    // SaveFile record is counted per item.
    for (TMenuItem *item : {Tarvix->Excelxls2, Tarvix->Excelxls3}) {
        TUiScript script;
        script.CancelNext();
        item->Click();
        EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u);
        // The dialog still holds the proposed name "data" after the cancel.
        EXPECT_EQ(Tarvix->SaveDialog1->FileName(), "data");
        EXPECT_TRUE(script.RecordsOf(TUiKind::Shell).empty());
        EXPECT_TRUE(script.Messages().isEmpty());
    }
    EXPECT_EQ(Tarvix->FileName, before);
    // The folder is checked for files of any name, so a temporary file left behind would fail the
    // test too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A refused file says why in the user's words, and leaves the matrix, its sizes, its name and the
// caption as they were.
TEST_F(WorkbookCommands, RefusedOpenSaysWhyAndLeavesMatrixAndNameAlone)
{
    Write("text.xls", "species site1\r\nsp1 1\r\n");
    Write("empty.xls", "");
    // A compound file's eight signature bytes followed by 504 zeros: the file looks like a
    // workbook container at its start but has no usable content, which leads to the "invalid"
    // message and not to the one for text.
    QByteArray compound(512, '\0');
    compound.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    Write("damaged.xls", compound);
    // The samples are copied into the test's folder, where Path finds them. A failed copy stops
    // the test here, since it would otherwise show up as a misleading "does not exist" message.
    for (const char *made : {"password_lo.xls", "structure_lo.xls", "excel95_gn.xls", "cutoff_lo.xls", "xlsx_lo.xls",
                             "ods_lo.xls"})
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("xls-refused/") + QLatin1String(made)), Path(made)));
    // An unusual width serves as a marker: an open that resets the columns before it fails would
    // lose the 91.
    Tarvix->MainGrid->SetColWidths(2, 91);
    const QString matrix = Shape(Tarvix->MainGrid), name = Tarvix->FileName, caption = Tarvix->Caption();
    const QString saveAsXls = " Tarvix reads Excel 97-2003 workbooks (.xls): save it as one in your spreadsheet "
                              "program and open that copy.";
    // Each case pairs a file with the whole message expected for it. The missing and the damaged
    // file are named with their full path in it, the others by file name alone.
    const struct
    {
        const char *File;
        QString Message;
    } cases[] = {
        {"missing.xls", Path("missing.xls") + ": Error opening file.\nIt does not exist."},
        {"text.xls", "Error opening file: text.xls holds text, not a workbook. A matrix in a text file opens through "
                     "File > Open > Space delimited or Comma delimited."},
        {"empty.xls", "Error opening file: empty.xls is empty."},
        {"damaged.xls", QString("Error opening file: damaged.xls could not be read as a workbook (The file \"%1\" is "
                                "invalid).").arg(Path("damaged.xls"))},
        {"password_lo.xls", "Error opening file: password_lo.xls is encrypted: it opens only with its password, and "
                            "Tarvix does not read encrypted workbooks. Open it in your spreadsheet program, save a "
                            "copy without the password and open that copy."},
        {"structure_lo.xls", "Error opening file: structure_lo.xls is encrypted because its structure is protected "
                             "(spreadsheet programs open it without asking for a password), and Tarvix does not "
                             "read encrypted workbooks. Open it in your spreadsheet program, remove the protection "
                             "of its structure, save a copy and open that copy."},
        {"excel95_gn.xls", "Error opening file: excel95_gn.xls is an Excel 95 or older workbook, which Tarvix does "
                           "not read." + saveAsXls},
        {"cutoff_lo.xls", "Error opening file: cutoff_lo.xls is cut off: the file ends before the workbook does, as "
                          "when a copy or a download stopped halfway. Open the whole file again from where it came."},
        {"xlsx_lo.xls", "Error opening file: xlsx_lo.xls is an Excel 2007 or later workbook (.xlsx), not an .xls "
                        "one." + saveAsXls},
        {"ods_lo.xls", "Error opening file: ods_lo.xls is an OpenDocument spreadsheet (.ods), not an Excel workbook."
                       + saveAsXls},
    };
    // The cases run one after another on the same matrix, and the expected state was taken before
    // the first, so a change left behind by one refusal is also caught in the cases after it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        TUiScript script;
        script.FileNameNext(Path(c.File));
        Tarvix->eXcelxls1->Click();
        // The comparison with a list of one also rules out a second message after the first.
        EXPECT_EQ(script.Messages(), QStringList{c.Message});
        EXPECT_EQ(Shape(Tarvix->MainGrid), matrix);
        EXPECT_EQ(Tarvix->MainGrid->ColWidths(2), 91);
        EXPECT_EQ(Tarvix->MainGrid->FixedRows(), 1);
        EXPECT_EQ(Tarvix->MainGrid->FixedCols(), 1);
        EXPECT_EQ(Tarvix->FileName, name);
        EXPECT_EQ(Tarvix->Caption(), caption);
        EXPECT_FALSE(Excelstatus->Visible());
    }
}

// An import that fails once it has begun to fill the grid gives the old matrix back.
TEST_F(WorkbookCommands, ImportFailingHalfwayRestoresTheMatrix)
{
    {
        TUiScript script;
        script.FileNameNext(Path("big.xls"));
        // Forty rows take the import past row 20, where the hook below stops it, and the cell
        // "far" in row 30 lies beyond that point.
        Tarvix->MainGrid->SetRowCount(40);
        Tarvix->MainGrid->SetCells(3, 30, "far");
        Tarvix->Excelxls2->Click();
        ASSERT_TRUE(script.Messages().isEmpty());
    }
    Tarvix->New1Click(nullptr);
    // The width of 77 is a marker for the restore: the cells alone would not show whether the
    // column sizes came back.
    Tarvix->MainGrid->SetColWidths(1, 77);
    const QString matrix = Shape(Tarvix->MainGrid), name = Tarvix->FileName;
    // The progress callback runs while rows are being imported, so an exception thrown from it
    // ends the import with part of the grid already filled. Its text, "stopped", comes back in the
    // brackets of the message.
    Tarvix->ProGridExcelIO1->OnProgress = [](TObject *, int, int, int Row, int) {
        if (Row == 20)
            throw Exception("stopped");
    };
    TUiScript script;
    script.FileNameNext(Path("big.xls"));
    Tarvix->eXcelxls1->Click();
    EXPECT_EQ(script.Messages(), QStringList{"Error opening file: big.xls could not be read as a workbook (stopped)."});
    EXPECT_EQ(Shape(Tarvix->MainGrid), matrix);
    EXPECT_EQ(Tarvix->MainGrid->ColWidths(1), 77);
    EXPECT_EQ(Tarvix->FileName, name);
}

// Text never goes over a workbook the matrix came from or went to: Save asks for a name first.
TEST_F(WorkbookCommands, TextSaveAfterAWorkbookAsksForAName)
{
    {
        TUiScript script;
        script.FileNameNext(Path("w.xls"));
        Tarvix->Excelxls3->Click();
    }
    // The exact bytes are kept, because every later step must leave the workbook as it is. The
    // check on its first bytes makes sure that it really is a compound file and not text.
    const QByteArray workbook = Read("w.xls");
    ASSERT_TRUE(workbook.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    // The first pass has the matrix saved as the workbook, the second has it opened from there;
    // the text commands must ask in both.
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened);
        if (reopened) {
            TUiScript script;
            script.FileNameNext(Path("w.xls"));
            Tarvix->eXcelxls1->Click();
            ASSERT_TRUE(script.Messages().isEmpty());
        }
        for (TMenuItem *item : {Tarvix->Spacedelimitedtxt1, Tarvix->Space1}) {
            TUiScript script;
            // The cancel ends the save after the question, so FileName still names the workbook
            // for the next item and the next pass.
            script.CancelNext();
            item->Click();
            const auto dialogs = script.RecordsOf(TUiKind::SaveFile);
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].Text, "Select a file name.");
            // Asked with a word about why, before the dialog.
            EXPECT_EQ(script.Messages(),
                      QStringList{"The matrix was last opened from or saved as the workbook " + Path("w.xls") +
                                  ". Save > Space delimited writes text, and never over a workbook: choose a name "
                                  "for the text file."});
            // The first record being the message proves the order: the reason is given before the
            // file dialog appears.
            EXPECT_EQ(script.Records().front().Kind, TUiKind::MessageDlg);
            EXPECT_EQ(Read("w.xls"), workbook);
        }
    }
    // One script covers both saves that follow. That is why a count of one SaveFile record after
    // the second save means that the second did not ask.
    TUiScript script;
    script.FileNameNext(Path("w.txt"));
    Tarvix->Spacedelimitedtxt1->Click();
    EXPECT_EQ(Tarvix->FileName, Path("w.txt"));
    EXPECT_TRUE(Read("w.txt").startsWith("species "));
    // Now named as text, the matrix saves in place.
    Tarvix->MainGrid->SetCells(1, 1, "7");
    Tarvix->Spacedelimitedtxt1->Click();
    EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u);
    // The new cell value can only be in the file if the second save wrote it; the spaces around it
    // keep a longer number from matching.
    EXPECT_TRUE(Read("w.txt").contains(" 7 "));
    EXPECT_EQ(Read("w.xls"), workbook);
}

TEST_F(WorkbookCommands, CtrlVSwitchesOpeningOnBothComponents)
{
    Tarvix->Show();
    // The switch and both components start off: the first save opens nothing.
    EXPECT_FALSE(Tarvix->E1->Checked());
    EXPECT_FALSE(Tarvix->ProGridExcelIO1->Options()->ExportShowInExcel());
    EXPECT_FALSE(ExportExcel->ProGridExcelIO1->Options()->ExportShowInExcel());
    {
        // The first save runs before the switch is touched, so it tests the starting state and not
        // the state after switching on and off.
        TUiScript script;
        script.FileNameNext(Path("first.xls"));
        Tarvix->Excelxls2->Click();
        EXPECT_TRUE(QFile::exists(Path("first.xls")));
        EXPECT_TRUE(ShellTargets(script).isEmpty());
    }
    // One key press has to change three things together: the menu check and the option on the main
    // window's component and on the export form's.
    PressCtrlV();
    EXPECT_TRUE(Tarvix->E1->Checked());
    EXPECT_TRUE(Tarvix->ProGridExcelIO1->Options()->ExportShowInExcel());
    EXPECT_TRUE(ExportExcel->ProGridExcelIO1->Options()->ExportShowInExcel());
    {
        TUiScript script;
        script.FileNameNext(Path("on.xls"));
        // Run goes through the export form's own component, so this shows that the switch takes
        // effect there and not only in the option's value.
        ExportExcel->Run(1, 1);
        EXPECT_EQ(ShellTargets(script), QStringList{Path("on.xls")});
    }
    PressCtrlV();
    EXPECT_FALSE(Tarvix->E1->Checked());
    EXPECT_FALSE(Tarvix->ProGridExcelIO1->Options()->ExportShowInExcel());
    EXPECT_FALSE(ExportExcel->ProGridExcelIO1->Options()->ExportShowInExcel());
    // Both saves share this script, so the empty list at the end speaks for the main window's
    // component and the export form's alike. Each file name is queued just before the save that
    // uses it.
    TUiScript script;
    script.FileNameNext(Path("off.xls"));
    Tarvix->Excelxls2->Click();
    script.FileNameNext(Path("off2.xls"));
    ExportExcel->Run(1, 1);
    EXPECT_TRUE(QFile::exists(Path("off.xls")));
    EXPECT_TRUE(QFile::exists(Path("off2.xls")));
    EXPECT_TRUE(ShellTargets(script).isEmpty());
}

// An existing file is replaced only when the user agrees and the new one is complete.
TEST_F(WorkbookCommands, OverwriteRefusedOrFailedLeavesTheOldFile)
{
    const QByteArray old = "old contents";
    Write("old.xls", old);
    // Two clicks bring the opening switch back to off, so the test runs with a switch that has
    // been used and not merely with its starting value.
    Tarvix->E1Click(nullptr);  // checked, opening on
    Tarvix->E1Click(nullptr);  // off
    {
        TUiScript script;
        // The answers are queued in the order they are needed: the file name for the dialog, then
        // No to the overwrite question.
        script.FileNameNext(Path("old.xls")).AnswerNext(mrNo);
        Tarvix->Excelxls2->Click();
        ASSERT_EQ(script.Messages().size(), 1);
        EXPECT_EQ(script.Messages()[0], QString("File %1 already exists\rOk to overwrite ?").arg(Path("old.xls")));
        EXPECT_EQ(Read("old.xls"), old);
    }
}

// A sheet holds 256 columns and 65,536 rows: a larger matrix or table is refused naming the limit,
// before the overwrite question, and nothing is written.
TEST_F(WorkbookCommands, ExportLargerThanASheetNamesTheLimitAndWritesNothing)
{
    const QByteArray old = "old contents";
    Write("old.xls", old);
    // Each case breaks one limit only: 301 columns with 5 rows, then 70,001 rows with 4 columns.
    // The message therefore has to name the right one.
    const struct
    {
        int Cols, Rows;
        const char *Message;
    } cases[] = {
        {301, 5, "Error saving file: the table has 301 columns, and an Excel (.xls) sheet holds at most 256."},
        {4, 70001, "Error saving file: the table has 70,001 rows, and an Excel (.xls) sheet holds at most 65,536."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        Tarvix->MainGrid->SetColCount(c.Cols);
        Tarvix->MainGrid->SetRowCount(c.Rows);
        // One target exists and the other does not. With old.xls, a single message that names the
        // limit shows that the overwrite question was not asked.
        for (const char *file : {"old.xls", "new.xls"}) {
            TUiScript script;
            script.FileNameNext(Path(file));
            Tarvix->Excelxls2->Click();
            EXPECT_EQ(script.Messages(), QStringList{c.Message});
            EXPECT_EQ(Read("old.xls"), old);
            EXPECT_FALSE(QFile::exists(Path("new.xls")));
            EXPECT_FALSE(Excelstatus->Visible());
        }
        // A results table goes through the export form the same way.
        TUiScript script;
        script.FileNameNext(Path("new.xls"));
        // The same oversized grid is handed to the export form, so the limit is checked on that
        // path as well, with the same message.
        ExportExcel->ExportTable(Tarvix->MainGrid, 1);
        EXPECT_EQ(script.Messages(), QStringList{c.Message});
        EXPECT_FALSE(QFile::exists(Path("new.xls")));
    }
    // 256 columns, and 65,536 rows, fit.
    for (const auto &[cols, rows] : {std::pair{256, 3}, std::pair{2, 65536}}) {
        Tarvix->MainGrid->SetColCount(cols);
        Tarvix->MainGrid->SetRowCount(rows);
        TUiScript script;
        script.FileNameNext(Path(QString("fits%1.xls").arg(cols)));
        Tarvix->Excelxls2->Click();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(Path(QString("fits%1.xls").arg(cols))));
    }
}

// An export that writes nothing, failed or refused, leaves the matrix under its text file's name:
// About file and the caption name it, and the direct save still writes that file without asking.
TEST_F(WorkbookCommands, ExportThatWritesNothingKeepsTheMatrixName)
{
    Write("plain.txt", "x");
    Write("old.xls", "old contents");
    const QString mine = Path("mine.txt");
    {
        TUiScript script;
        // Saving as text first gives the matrix a name of its own, which the failed exports below
        // must not replace.
        script.FileNameNext(mine);
        Tarvix->Space1->Click();
    }
    ASSERT_EQ(Tarvix->FileName, mine);
    const QString caption = Tarvix->Caption();
    // Refuse tells whether a No is queued for the overwrite question. Cell is the value typed
    // after the export, different in each case so that the text file shows which save wrote it.
    struct Case
    {
        const char *Name;
        QString Target;
        bool Refuse;
        QString Message;
        QString Cell;
    };
    const Case cases[] = {
        // A folder that is a plain file: nobody, root included, can write under it.
        {"unwritable", Path("plain.txt") + "/data.xls", false, WriteFailureMessage("Error saving file.", Path("plain.txt") + "/data.xls", "a part of the path \"" + Path("plain.txt") + "\" is not a folder"), "71"},
        {"refused", Path("old.xls"), true, QString("File %1 already exists\rOk to overwrite ?").arg(Path("old.xls")),
         "72"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TUiScript script;
        script.FileNameNext(c.Target);
        if (c.Refuse) script.AnswerNext(mrNo);
        Tarvix->Excelxls2->Click();
        EXPECT_EQ(script.Messages(), QStringList{c.Message});
        EXPECT_EQ(Tarvix->FileName, mine);
        EXPECT_EQ(Tarvix->Caption(), caption);
        // The click that closes the About window is queued before the window opens, because a
        // modal window keeps control until it is closed; the timer fires from its event loop.
        QTimer::singleShot(0, [] { TarvixRedoMatrix->Button1->Click(); });
        Tarvix->About2->Click();
        EXPECT_EQ(TarvixRedoMatrix->Caption(), "About " + mine);

        Tarvix->MainGrid->SetCells(1, 1, c.Cell);
        Tarvix->Spacedelimitedtxt1->Click();
        // The one SaveFile record belongs to the export above, so the direct save asked for no
        // name.
        EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).size(), 1u);
        // The first case looks for 71 and the second for 72, so the file left by the first cannot
        // satisfy the second.
        EXPECT_TRUE(Read("mine.txt").contains(" " + c.Cell.toUtf8() + " "));
    }
    EXPECT_EQ(Read("old.xls"), "old contents");
    EXPECT_EQ(Read("plain.txt"), "x");
}

// Each results window's "Excel (.xls)" item writes its table as it stands, title row and column
// fixed for the square tables; a one-row table keeps its one row scrolling.
TEST_F(WorkbookCommands, ResultsWindowsWriteTheirTables)
{
    auto *co = create<TCoOccurrence>();
    auto *niche = create<TNicheOverlap>();
    auto *overlap = create<TSpeciesOverlap>();
    auto *diversity = create<TSpeciesDiversity>();
    // A square table has names in its first row and column and leaves the lower half blank, so
    // empty cells have to survive the round trip too.
    const std::vector<QStringList> pairs{{"species", "sp1", "sp2", "sp3"},
                                         {"sp1", "", "0.50000", "0.25000"},
                                         {"sp2", "", "", "1.00000"}};
    // The column layout has no title row or title column, which is why its cases expect nothing
    // fixed.
    const std::vector<QStringList> column{{"sp1", "sp2", "0.50000"}, {"sp1", "sp3", "0.25000"}, {"sp2", "sp3", "1.00000"}};
    const std::vector<QStringList> curve{{"Abundance", "AverageDiversity", "MedianDiversity"},
                                         {"12(Obs.)", "3.00000", "3.00000"},
                                         {"5", "2.40000", "2.00000"}};
    // A single row cannot also be a fixed title row: here one column stays fixed and no row does.
    const std::vector<QStringList> onePair{{"species", "sp1"}};
    struct Case
    {
        const char *Name;
        TStringGrid *Table;
        TMenuItem *Item;
        std::vector<QStringList> Rows;
        int Fixed;
    };
    // niche_one.xls uses the grid that niche_pairs.xls filled before it, so the table shrinks from
    // three rows to one and rows left over from the larger table would show up in the comparison.
    const std::vector<Case> cases{
        {"co_pairs.xls", co->ResponseGrid, co->PairwiseExcel1, pairs, 1},
        {"co_column.xls", co->ProStringGrid1, co->PairwiseColumnExcel1, column, 0},
        {"niche_pairs.xls", niche->ResponseGrid, niche->PairwiseExcel1, pairs, 1},
        {"niche_column.xls", niche->ProStringGrid1, niche->PairwiseColumnExcel1, column, 0},
        {"niche_one.xls", niche->ResponseGrid, niche->PairwiseExcel1, onePair, 1},
        {"groups.xls", overlap->GuildsRegionsGrid, overlap->Excelxls1, curve, 1},
        {"diversity.xls", diversity->DiversityCurveStringGrid, diversity->Excelxls1, curve, 1},
        {"abundance.xls", diversity->DiversityCurveStringGrid2, diversity->Excelxls2, pairs, 1},
    };
    // Exporting a results table must not rename the matrix, whose name is compared after all the
    // cases.
    const QString name = Tarvix->FileName;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Fill(c.Table, c.Rows);
        TUiScript script;
        script.FileNameNext(Path(c.Name));
        c.Item->Click();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        EXPECT_EQ(script.RecordsOf(TUiKind::SaveFile).at(0).Text, "Specify a file name.");
        EXPECT_EQ(Excelstatus->Caption(), QString("Exporting to Excel file: ") + c.Name);
        TProStringGrid *g = ExportExcel->ExcelExportGrid;
        // The fixed counts are read while the grid still holds the export; Imported below fills
        // the same grid again.
        EXPECT_EQ(g->FixedCols(), c.Fixed);
        EXPECT_EQ(g->FixedRows(), c.Rows.size() > 1 ? c.Fixed : 0);
        // Both sides pass through Values, since the workbook stores "0.50000" as a number and
        // gives it back as "0.5".
        EXPECT_EQ(Imported(c.Name), Values(c.Table));
        EXPECT_TRUE(script.RecordsOf(TUiKind::Shell).empty());
    }
    EXPECT_EQ(Tarvix->FileName, name);
    destroy(diversity);
    destroy(overlap);
    destroy(niche);
    destroy(co);
}

// Cells typed into the matrix as a user in a German-speaking class types them, saved as a workbook
// and read back cell by cell: a cell is a number only where Tarvix reads its whole text as that
// number (the value every analysis takes), any other text goes out as it stands. Typed entry alone
// wrote "2,5" as 25 and "1,000" as 1000, under German and under C alike. Read back by File > Open,
// a number comes in as its value's text ("1.000" as 1, "0.50000" as 0.5), a text as it went out.
TEST_F(WorkbookCommands, ATypedCellIsANumberOnlyWhereTarvixReadsOne)
{
    // Typed is what the user enters, Number whether it has to be stored as a number, Value that
    // number, and Back the text after reopening. For example "1.000" is stored as 1 and comes back
    // as "1", while "2,5" is stored and returned as text.
    const struct
    {
        const char *Typed;
        bool Number;
        double Value;
        const char *Back;
    } cells[] = {
        {"2,5", false, 0, "2,5"},       {"1,000", false, 0, "1,000"}, {"1.000", true, 1, "1"},
        {"0.50000", true, 0.5, "0.5"},  {"1e3", true, 1000, "1000"},  {"-0.25", true, -0.25, "-0.25"},
        {"TRUE", false, 0, "TRUE"},     {"12.5%", false, 0, "12.5%"}, {"$5", false, 0, "$5"},
        {"3/4/2011", false, 0, "3/4/2011"},
    };
    const int count = static_cast<int>(std::size(cells));
    Tarvix->Show();
    // Both locales use the same expectations. In German "1.000" would read as a thousand and "2,5"
    // as two and a half, so a conversion that follows the locale fails the German pass.
    for (const bool german : {true, false}) {
        SCOPED_TRACE(german ? "de_DE" : "C");
        if (german)
            EXPECT_TRUE(UseGermanLocale());
        else
            UseCLocale();
        // Filling with two rows first drops what the previous pass typed; the grid then grows to
        // eleven rows, one title and ten for the cells.
        Fill(Tarvix->MainGrid, {{"species", "s1"}, {"sp1", "1"}});
        Tarvix->MainGrid->SetRowCount(count + 1);
        for (int r = 2; r <= count; ++r)
            Tarvix->MainGrid->SetCells(0, r, QStringLiteral("sp%1").arg(r));
        // Typed down the first site, each value ended by Down, which moves on to the next row.
        activateWindowOf(Tarvix->Widget());
        // Five pixels in from the corner of cell (1, 1) lies inside the cell, so the click selects
        // the first data row of the first site.
        const TRect first = Tarvix->MainGrid->CellRect(1, 1);
        windowClick(Tarvix->MainGrid->ClientWidget(), QPoint(first.Left + 5, first.Top + 5));
        for (const auto &c : cells) {
            userTypes(QString::fromLatin1(c.Typed));
            userKey(Qt::Key_Down);
        }
        // The typed text has to stand in the grid unchanged before it is saved; otherwise a later
        // mismatch could come from the typing and not from the export.
        for (int r = 1; r <= count; ++r)
            ASSERT_EQ(Tarvix->MainGrid->Cells(1, r), QString::fromLatin1(cells[r - 1].Typed));

        const QString file = Path(german ? "de.xls" : "c.xls");
        TUiScript script;
        script.FileNameNext(file);
        Tarvix->Excelxls2->Click();
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        {
            // The file is read without the grid, because the grid holds only text and could not
            // show whether a cell was stored as a number or as a string.
            TXLSFile F(nullptr);
            F.Connect();
            F.OpenFile(file);
            EXPECT_EQ(F.GetCellValue(1, 2).AsString(), "s1");
            for (int r = 1; r <= count; ++r) {
                const auto &c = cells[r - 1];
                SCOPED_TRACE(c.Typed);
                // The workbook counts from 1 and takes the row first, while the grid counts from 0
                // and takes the column first: grid cell (1, 1), holding "2,5", is row 2, column 2
                // here.
                const Variant v = F.GetCellValue(r + 1, 2);
                if (c.Number) {
                    // The type is checked as well as the value, since a number stored as text
                    // would look the same once it is shown.
                    EXPECT_EQ(v.VType(), varDouble);
                    EXPECT_EQ(v.AsDouble(), c.Value);
                } else {
                    EXPECT_EQ(v.VType(), varUString);
                    EXPECT_EQ(v.AsString(), QString::fromLatin1(c.Typed));
                }
            }
            F.Disconnect();
        }
        // The file just written is opened through the menu, which replaces the typed texts with
        // what the import makes of them.
        script.FileNameNext(file);
        Tarvix->eXcelxls1->Click();
        for (int r = 1; r <= count; ++r)
            EXPECT_EQ(Tarvix->MainGrid->Cells(1, r), QString::fromLatin1(cells[r - 1].Back)) << cells[r - 1].Typed;
    }
    UseCLocale();
}
