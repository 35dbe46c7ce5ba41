// Batch mode on and off, the file list, the directory dialog and the summary files.
#include "tests/tarvix/batch/BatchFixture.h"
#include "framework/rtl/FileWrite.h"

#include <gtest/gtest.h>

namespace {

// Drives the main window through its own menu items and reads back the controls, the batch grid
// and the files on disk to check batch mode. Batch1 is a toggle: the first click in a test enters
// batch mode and the next one leaves it, so the number of clicks before a check matters. The tests
// share the global Tarvix window, which the fixture's SetUp prepares, and work with files in the
// fixture's folder, which is also where the batch list is read from.
class BatchMode : public BatchFixture
{
};

}  // namespace

TEST_F(BatchMode, OnShowsTheListAndLocksTheMatrixCommands)
{
    // The files must exist before the click, because the click fills the list. The upper-case
    // extension has to be accepted, while the csv file and the subfolder have to be left out.
    WriteMatrix("a.txt");
    WriteMatrix("B.TXT");
    Write("notes.csv", "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    TTarvix *t = Tarvix;
    // Leaves a row in the grid, so that the row count of 1 checked below shows that entering batch
    // mode cleared it down to the headings.
    t->BuildBatchSummaryFile("old.txt", "1", "2", "3");
    t->Batch1->Click();

    EXPECT_TRUE(t->BatchSwitch);
    EXPECT_TRUE(t->Batch1->Checked());
    EXPECT_EQ(t->Caption(), "Tarvix Professional Batch file processing..." + QDir::currentPath());
    QStringList listed = t->Memo1->Lines()->ToStringList();
    // Sorted so the check does not depend on listing order; capitals sort before small letters,
    // which puts B.TXT first.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"B.TXT", "a.txt"}));
    EXPECT_EQ(t->BatchGrid->RowCount(), 1);
    EXPECT_EQ(t->BatchGrid->Cells(0, 0), "FileName");
    for (TControl *shown : std::initializer_list<TControl *>{t->BatchGroupBox, t->BatchSummaryBox, t->BatchGrid})
        EXPECT_TRUE(shown->Visible()) << shown->Name().toStdString();
    EXPECT_FALSE(t->MainGrid->Visible());
    EXPECT_TRUE(t->Changedirectory1->Visible());
    for (TMenuItem *off : {t->New1, t->Open1, t->Close1, t->Save1, t->About2, t->Edit1})
        EXPECT_FALSE(off->Enabled()) << off->Name().toStdString();
    for (TMenuItem *on : {t->S1, t->E1, t->Analyze1, t->Help1, t->Batch1})
        EXPECT_TRUE(on->Enabled()) << on->Name().toStdString();
    // The Edit menu's shortcuts go with it; Ctrl+D now reaches the directory command only.
    EXPECT_FALSE(t->IsShortCut('R', TShiftState{ssCtrl}));
    EXPECT_TRUE(t->LockRowTitles->Checked());
}

TEST_F(BatchMode, OffBringsBackANewMatrix)
{
    TTarvix *t = Tarvix;
    WriteMatrix("a.txt");
    t->Batch1->Click();
    // Leaves as much behind as a batch would: an open file, a summary row, a file count and menu
    // items in the wrong state. Without this, the checks after the second click could pass on
    // values that had never changed.
    t->FileName = Path("a.txt");
    t->OpenBatchFile();
    t->BuildBatchSummaryFile(t->FileName, "1", "2", "3");
    t->BatchFileCount = 3;
    t->Edit1->SetEnabled(true);
    t->RestructMatrix->SetEnabled(false);

    t->Batch1->Click();
    EXPECT_FALSE(t->BatchSwitch);
    EXPECT_FALSE(t->Batch1->Checked());
    EXPECT_EQ(t->BatchFileCount, 0);
    EXPECT_EQ(t->FileName, Path("Untitled.txt"));
    EXPECT_EQ(t->Caption(), "Tarvix Professional " + Path("Untitled.txt"));
    // Row 0 holds the column titles, so six rows mean five species, the first titled in row 1.
    // Cells takes the column first, then the row.
    EXPECT_EQ(t->MainGrid->RowCount(), 6);
    EXPECT_EQ(t->MainGrid->Cells(0, 1), "species1");
    EXPECT_EQ(t->BatchGrid->RowCount(), 1);
    EXPECT_TRUE(t->MainGrid->Visible());
    for (TControl *hidden : std::initializer_list<TControl *>{t->BatchGroupBox, t->BatchSummaryBox, t->BatchGrid})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name().toStdString();
    EXPECT_FALSE(t->Changedirectory1->Visible());
    for (TMenuItem *on : {t->New1, t->Open1, t->Close1, t->Save1, t->About2, t->Edit1, t->RestructMatrix})
        EXPECT_TRUE(on->Enabled()) << on->Name().toStdString();
}

TEST_F(BatchMode, ClearedRowsDoNotComeBack)
{
    TTarvix *t = Tarvix;
    // The folder part is given on purpose: the row must show a.txt alone.
    t->BuildBatchSummaryFile("/x/a.txt", "1", "2", "3");
    t->BuildBatchSummaryFile("b.txt", "4", "5", "6");
    EXPECT_EQ(t->BatchGrid->Rows(1)->ToStringList(), (QStringList{"a.txt", "1", "2", "3"}));
    t->ClearBatchGrid();
    // The b.txt row stood at index 2, so growing the grid back to three rows exposes that row
    // again. Text that clearing had merely hidden would reappear here.
    t->BatchGrid->SetRowCount(3);
    EXPECT_EQ(t->BatchGrid->Cells(0, 2), "");
    EXPECT_EQ(t->BatchGrid->Cells(0, 0), "FileName");
}

TEST_F(BatchMode, DirectoryDialogChangesTheWorkingFolderAndTheList)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    Write("sub/x.txt", "x\r\n");
    Write("sub/y.dat", "y\r\n");
    Write("top.txt", "t\r\n");
    Tarvix->Batch1->Click();
    const QString sub = QDir(Path("sub")).canonicalPath();
    QStringList fromDialog;
    // Queued before the shortcut is sent, because that call returns only once the dialog has
    // closed. The step runs inside the dialog's event loop, while the locals it captures by
    // reference are still alive.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(ChangeDirectory->DirectoryListBox1->Directory(), QDir(dir.path()).canonicalPath());
        EXPECT_EQ(ChangeDirectory->FileListBox1->Items()->ToStringList(), QStringList{"top.txt"});
        ChangeDirectory->DirectoryListBox1->SetDirectory(sub);
        // The working folder moves as soon as the directory is picked, before the button is
        // clicked.
        EXPECT_EQ(QDir::currentPath(), sub);
        ChangeDirectory->Button1->Click();
        fromDialog = Tarvix->Memo1->Lines()->ToStringList();
    });
    // Ctrl+D belongs to the directory command in batch mode (Randomize is out of reach).
    EXPECT_TRUE(Tarvix->IsShortCut(Word('D'), TShiftState{ssCtrl}));
    // Also proves that the queued step ran, since fromDialog would otherwise still be empty.
    EXPECT_EQ(fromDialog, QStringList{"x.txt"});
    EXPECT_EQ(Tarvix->Memo1->Lines()->ToStringList(), QStringList{"x.txt"});
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Batch processing..." + sub);
}

// Weekly folders holding files of the same names: after a file of one week was opened and
// Change Directory chose the next week's folder, every open dialog starts in that folder, and a
// name typed there opens that week's file.
TEST_F(BatchMode, OpenDialogsStartInTheFolderChangeDirectoryChose)
{
    for (const char *week : {"week1", "week2"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(week));
    // Same name, different numbers: the first cell is 1 in week1 and 5 in week2, which tells which
    // file was opened.
    Write("week1/plot2.txt", "species s1 s2\r\nsp1 1 2\r\nsp2 3 4\r\n");
    Write("week2/plot2.txt", "species s1 s2\r\nsp1 5 6\r\nsp2 7 8\r\n");
    const QString week2 = QDir(Path("week2")).canonicalPath();
    {
        TUiScript ui;
        ui.FileNameNext(Path("week1/plot2.txt"));
        Tarvix->Spacedelimitedtext1->Click();
    }
    ASSERT_EQ(Tarvix->MainGrid->Cells(1, 1), "1");
    // The directory command is visible only in batch mode, so the mode is switched on for it and
    // off again afterwards.
    Tarvix->Batch1->Click();
    WhileShown(ChangeDirectory, [] { Tarvix->Changedirectory1->Click(); }, [&] {
        ChangeDirectory->DirectoryListBox1->SetDirectory(week2);
        ChangeDirectory->Button1->Click();
    });
    Tarvix->Batch1->Click();

    TUiScript ui;
    // Answers are used up in order, one for each open command: the first two dialogs are cancelled
    // and the third gets a bare name, which can only resolve through the dialog's folder.
    ui.CancelNext().CancelNext().FileNameNext(QStringLiteral("plot2.txt"));
    for (TMenuItem *open : {Tarvix->eXcelxls1, Tarvix->Commadelimitedtxt1, Tarvix->Spacedelimitedtext1})
        open->Click();
    const std::vector<TUiRecord> dialogs = ui.RecordsOf(TUiKind::OpenFile);
    ASSERT_EQ(dialogs.size(), 3u);
    for (const TUiRecord &d : dialogs)
        EXPECT_EQ(QFileInfo(d.Folder).canonicalFilePath(), week2) << d.Text.toStdString();
    EXPECT_EQ(Tarvix->FileName, week2 + "/plot2.txt");
    EXPECT_EQ(Tarvix->MainGrid->Cells(1, 1), "5");
}

TEST_F(BatchMode, SaveBatchSummaryWritesBothFilesOrSaysItCouldNot)
{
    TTarvix *t = Tarvix;
    TestResults->Summary->Lines()->SetText("line 1\r\nline 2");
    t->BuildBatchSummaryFile("a.txt", "1.00000", "0.10000", "0.90000");
    t->FileName = Path("a.txt");
    {
        TUiScript script;
        EXPECT_TRUE(t->SaveBatchSummary(TestResults->Summary));
        EXPECT_TRUE(script.Messages().isEmpty());
    }
    EXPECT_EQ(Read("Summarya.txt"), "line 1\r\nline 2\r\n");
    EXPECT_EQ(Read("BatchSummary.txt"),
              "FileName Standard-Effect LowerTailP UpperTailP\r\na.txt 1.00000 0.10000 0.90000\r\n");

    struct Case
    {
        const char *Blocked;
        QStringList Messages;
    };
    // Each message names the file it could not write, and why.
    const auto failed = [this](const QString &Name) {
        return "Error saving batch summary...Aborting.\n\"" + Path(Name) + "\" was not written: it is a folder.";
    };
    // A folder standing under the file's name makes the write fail.
    const Case cases[] = {
        {"Summaryb.txt", {failed("Summaryb.txt")}},
        {"BatchSummary.txt", {failed("BatchSummary.txt")}},
    };
    t->FileName = Path("b.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Blocked);
        // The successful save above left a BatchSummary.txt, which would make mkdir fail. For
        // Summaryb.txt there is nothing to remove, so the result is ignored.
        QFile::remove(Path(c.Blocked));
        ASSERT_TRUE(QDir(dir.path()).mkdir(c.Blocked));
        TUiScript script;
        EXPECT_FALSE(t->SaveBatchSummary(TestResults->Summary));
        EXPECT_EQ(script.Messages(), c.Messages);
        // Frees the name for the next case; with Summaryb.txt still blocked, the second case could
        // not get as far as failing on BatchSummary.txt alone.
        ASSERT_TRUE(QDir(dir.path()).rmdir(c.Blocked));
    }
}
