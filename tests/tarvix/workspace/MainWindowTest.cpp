// The main window driven offscreen: start-up, menus, close query, help and the about box.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

// Drives the window through its own menu items, or through key events sent to its widgets, and
// reads the outcome back from the forms' members. The fixture builds new forms in an empty
// directory for each test and puts them in the global pointers used here, so a grid or lock
// changed in one test doesn't reach the next. Where a message, question or shell call is expected,
// a TUiScript must be alive before the action: it holds the queued answers and records what was
// asked. The last two tests do without the fixture: one checks a plain text conversion, the other
// runs the whole application in a child process.
TEST_F(MainWindowFixture, StartsWithTheDefaultMatrixAndRunState)
{
    TProStringGrid *g = Tarvix->MainGrid;
    ASSERT_EQ(g->RowCount(), 6);
    ASSERT_EQ(g->ColCount(), 6);
    EXPECT_EQ(g->Cells(0, 0), "species");
    EXPECT_EQ(g->Cells(0, 3), "species3");
    EXPECT_EQ(g->Cells(4, 0), "site4");
    // Row 0 and column 0 hold the titles, so the data cells start at 1. The start matrix is
    // random, so only the range of its values can be checked here.
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 6; ++c)
            EXPECT_TRUE(g->Cells(c, r) == "0" || g->Cells(c, r) == "1") << c << "," << r;
    EXPECT_EQ(g->FixedRows(), 1);
    EXPECT_EQ(g->FixedCols(), 1);
    EXPECT_TRUE(Tarvix->LockRowTitles->Checked());
    EXPECT_TRUE(Tarvix->LockColumnTitles->Checked());
    const QString untitled = QDir(dir.path()).absoluteFilePath("Untitled.txt");
    EXPECT_EQ(Tarvix->FileName, untitled);
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + untitled);
    // The help file's directory is the program's own, not the one it was started in.
    EXPECT_EQ(Tarvix->HomeDir, QCoreApplication::applicationDirPath());
    EXPECT_EQ(Tarvix->Iterations, 1000);
    EXPECT_EQ(Tarvix->RandomSeed, 0);
    EXPECT_FALSE(Tarvix->BatchSwitch);

    TStringGrid *b = Tarvix->BatchGrid;
    EXPECT_EQ(b->ColCount(), 4);
    EXPECT_EQ(b->RowCount(), 1);
    EXPECT_EQ(b->FixedRows(), 0);
    EXPECT_EQ(b->FixedCols(), 0);
    // Row 0 holds the headings but is an ordinary row, since no row of this grid is fixed.
    EXPECT_EQ(QStringList({b->Cells(0, 0), b->Cells(1, 0), b->Cells(2, 0), b->Cells(3, 0)}),
              QStringList({"FileName", "Standard-Effect", "LowerTailP", "UpperTailP"}));
    EXPECT_FALSE(Tarvix->Changedirectory1->Visible());
    EXPECT_FALSE(Tarvix->BatchGroupBox->Visible());
    EXPECT_FALSE(Tarvix->BatchSummaryBox->Visible());
}

TEST_F(MainWindowFixture, NewDrawsOneRandomValuePerDataCellRowByRow)
{
    // Seeding comes before Close, so the test also requires that Close draws no random number: one
    // extra draw would shift the values that New puts in the grid.
    RandSeed = 4242;
    Tarvix->Close1->Click();
    Tarvix->New1->Click();
    // The same seed replays the same sequence. The row is the outer loop, so draw 1 belongs to
    // Cells(1, 1), draw 5 to Cells(5, 1) and draw 6 to Cells(1, 2); filling column by column, or
    // drawing anything else first, would break the match.
    RandSeed = 4242;
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 6; ++c)
            ASSERT_EQ(Tarvix->MainGrid->Cells(c, r), IntToStr(Random(2))) << c << "," << r;
    // New puts the full path back in the caption, after Close has left the bare file name there.
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional " + QDir(dir.path()).absoluteFilePath("Untitled.txt"));
}

TEST_F(MainWindowFixture, CloseGivesAZeroMatrixWithoutPath)
{
    TProStringGrid *g = Tarvix->MainGrid;
    // Moves the grid away from its defaults first, so that Close has something to restore.
    // RestructureGrid takes old columns, old rows, new columns, new rows: 9 by 8 gives ColCount 10
    // and RowCount 9 with the titles.
    g->SetFixedRows(0);
    Tarvix->LockColumnTitles->SetChecked(false);
    Tarvix->RestructureGrid(5, 5, 9, 8);
    Tarvix->Close1->Click();
    ASSERT_EQ(g->RowCount(), 6);
    ASSERT_EQ(g->ColCount(), 6);
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 6; ++c)
            EXPECT_EQ(g->Cells(c, r), "0");
    EXPECT_EQ(g->Cells(0, 5), "species5");
    EXPECT_EQ(g->Cells(5, 0), "site5");
    EXPECT_EQ(Tarvix->FileName, "Untitled.txt");
    EXPECT_EQ(Tarvix->Caption(), "Tarvix Professional Untitled.txt");
    EXPECT_EQ(g->FixedRows(), 1);
    EXPECT_TRUE(Tarvix->LockColumnTitles->Checked());
}

TEST_F(MainWindowFixture, MenuItemsCarryTheirCaptionsAndShortcuts)
{
    struct Row
    {
        TMenuItem *Item;
        const char *Caption;
        const char *Keys;
    };
    TTarvix *t = Tarvix;
    // Ctrl+D stands on two items, Changedirectory1 and Randomizematrix1; the first is hidden at
    // start-up. Ctrl+C, Ctrl+V and Ctrl+X are commands of this window, so they are not free for
    // the clipboard.
    const Row rows[] = {
        {t->New1, "&New", "Ctrl+N"},
        {t->Open1, "&Open", "Ctrl+O"},
        {t->Save1, "&Save", "Ctrl+S"},
        {t->Spacedelimitedtxt1, "Space delimited (txt)", ""},
        {t->S1, "Save &As", ""},
        {t->E1, "Excel open on sa&ve (.xls) ... on/off", "Ctrl+V"},
        {t->About2, "Abou&t file", ""},
        {t->Batch1, "&Batch ... on/off", "Ctrl+B"},
        {t->Changedirectory1, "Change &Directory", "Ctrl+D"},
        {t->Exit1, "E&xit TVX", "Ctrl+X"},
        {t->LockRowTitles, "lock &Row titles", "Ctrl+R"},
        {t->LockColumnTitles, "lock &Column titles", "Ctrl+C"},
        {t->RestructMatrix, "Resize &matrix", "Ctrl+M"},
        {t->Transformmatrix1, "&Transpose matrix", "Ctrl+T"},
        {t->Randomizematrix1, "Ran&domize matrix", "Ctrl+D"},
        {t->N01, "0 <= X < 1", ""},
        {t->CoOccurrence1, "&1 Co-occurrence", ""},
        {t->RunsTest1, "Runs &Test", ""},
        {t->Helptopics1, "&Help Topics", "F1"},
        {t->About1, "&About", ""},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.Item->Caption(), QString::fromLatin1(row.Caption));
        // Both sides are compared as shortcut values, so the key text is converted in the same way
        // as the rest of the program would do with TextToShortCut.
        EXPECT_EQ(row.Item->ShortCut(), TextToShortCut(QString::fromLatin1(row.Keys))) << row.Caption;
    }
    EXPECT_EQ(t->LockRowTitles->Hint(), "Fixed titles do not scroll when the grid scrolls.");
    EXPECT_EQ(t->RunsTest1->Parent(), t->N6Standardtests1);
    EXPECT_EQ(t->MainMenu1->Items()->Count(), 4);
}

TEST_F(MainWindowFixture, CtrlCTogglesTheTitleRowLock)
{
    Tarvix->Show();
    // sendEvent delivers straight to the grid's widget and returns when the key has been handled,
    // so the checks can follow at once and the window needn't be active.
    auto ctrl = [&](int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(Tarvix->MainGrid->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(Tarvix->MainGrid->Widget(), &release);
    };
    ctrl(Qt::Key_C);
    EXPECT_FALSE(Tarvix->LockColumnTitles->Checked());
    // The names cross over: column titles sit in row 0, so LockColumnTitles governs FixedRows,
    // while LockRowTitles governs FixedCols.
    EXPECT_EQ(Tarvix->MainGrid->FixedRows(), 0);
    ctrl(Qt::Key_C);
    EXPECT_TRUE(Tarvix->LockColumnTitles->Checked());
    EXPECT_EQ(Tarvix->MainGrid->FixedRows(), 1);
    ctrl(Qt::Key_R);
    EXPECT_FALSE(Tarvix->LockRowTitles->Checked());
    EXPECT_EQ(Tarvix->MainGrid->FixedCols(), 0);
}

// Ctrl+O, Ctrl+S and Ctrl+D stand beside items that hold submenus: each key opens its item's
// submenu in its menu, as a click on the item does, the first entry picked, and changes nothing.
TEST_F(MainWindowFixture, ShortcutsOfSubmenuItemsOpenTheirSubmenus)
{
    Tarvix->Show();
    // focusWidget() below gives null unless a window of the program is active, so the activation
    // has to be processed before the first key.
    Tarvix->Widget()->activateWindow();
    QCoreApplication::processEvents();
    const QString matrix = Shape(Tarvix->MainGrid);
    const QString caption = Tarvix->Caption();
    const struct
    {
        Qt::Key Key;
        TMenuItem *Menu, *Item;
    } cases[] = {
        {Qt::Key_O, Tarvix->File1, Tarvix->Open1},
        {Qt::Key_S, Tarvix->File1, Tarvix->Save1},
        {Qt::Key_D, Tarvix->Edit1, Tarvix->Randomizematrix1},
    };
    for (const auto &c : cases) {
        const std::string key = "Ctrl+" + QString(QChar(c.Key)).toStdString();
        TUiScript script;
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << key;
        QTest::keyClick(focus, c.Key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QMenu *menu = c.Menu->Action()->menu(), *sub = c.Item->Action()->menu();
        EXPECT_TRUE(menu->isVisible()) << key;
        EXPECT_EQ(menu->activeAction(), c.Item->Action()) << key;
        // The active popup is the topmost one, so this holds only if the submenu opened over its
        // menu, not if the menu alone came up.
        EXPECT_EQ(QApplication::activePopupWidget(), sub) << key;
        EXPECT_EQ(sub->activeAction(), c.Item->Items(0)->Action()) << key;
        // The submenu lies on top of its menu, so the popups are closed one at a time until none
        // is left. One still open would take the next case's key.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(script.Messages().isEmpty()) << key;
        EXPECT_EQ(Shape(Tarvix->MainGrid), matrix) << key;
        EXPECT_EQ(Tarvix->Caption(), caption) << key;
    }
}

TEST_F(MainWindowFixture, LocksOnAOneRowGridAreRefused)
{
    TUiScript script;
    TProStringGrid *g = Tarvix->MainGrid;
    // With a single row there is none to spare for a fixed title row, while the columns are still
    // enough for a fixed title column. That makes one of the two locks fail and the other succeed.
    g->SetRowCount(1);
    Tarvix->LockColumnTitles->SetChecked(false);
    Tarvix->LockRowColumn();
    EXPECT_EQ(script.Messages(), QStringList{"Unable to lock row and column titles!"});
    // The column lock took, the row lock did not; the check marks must say so.
    EXPECT_TRUE(Tarvix->LockRowTitles->Checked());
    EXPECT_EQ(g->FixedCols(), 1);
    EXPECT_FALSE(Tarvix->LockColumnTitles->Checked());

    // A click on the item lets the error out as an exception, where LockRowColumn turned it into a
    // message. Either way the check mark and FixedRows must stay as they were.
    EXPECT_ANY_THROW(Tarvix->LockColumnTitles->Click());
    EXPECT_FALSE(Tarvix->LockColumnTitles->Checked());
    EXPECT_EQ(g->FixedRows(), 0);
}

TEST_F(MainWindowFixture, CloseQueryAsksAndCancelKeepsTheProgramRunning)
{
    Tarvix->Show();
    const QString before = Tarvix->MainGrid->Cells(2, 2);
    {
        TUiScript script;
        // The answer is queued before the click because the question is asked and answered inside
        // Click.
        script.AnswerNext(mrCancel);
        Tarvix->Exit1->Click();
        EXPECT_EQ(script.Messages(), QStringList{"Close Tarvix Professional?"});
        EXPECT_TRUE(Tarvix->Visible());
        EXPECT_EQ(Tarvix->MainGrid->Cells(2, 2), before);
    }
    {
        TUiScript script;
        script.AnswerNext(mrCancel);
        // Closing the window directly has to ask the same question as the Exit command.
        Tarvix->Close();
        EXPECT_EQ(script.Messages(), QStringList{"Close Tarvix Professional?"});
        EXPECT_TRUE(Tarvix->Visible());
    }
    {
        // Ctrl+X is the Exit command, not a clipboard cut.
        TUiScript script;
        script.AnswerNext(mrCancel);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier);
        QCoreApplication::sendEvent(Tarvix->MainGrid->Widget(), &press);
        EXPECT_EQ(script.Messages(), QStringList{"Close Tarvix Professional?"});
        EXPECT_TRUE(Tarvix->Visible());
        // A cut would have changed the cell's text.
        EXPECT_EQ(Tarvix->MainGrid->Cells(2, 2), before);
    }
    TUiScript script;
    script.AnswerNext(mrOk);
    Tarvix->Exit1->Click();
    EXPECT_FALSE(Tarvix->Visible());
}

TEST_F(MainWindowFixture, ShowMovesToTheEmptyRowClosesProgressAndEnablesTheFileCommands)
{
    // RowError is set before Show, which reads it to place the grid's current row.
    Tarvix->RowError = 4;
    Tarvix->Open1->SetEnabled(false);
    Tarvix->Batch1->SetEnabled(false);
    Progress->Show();
    Tarvix->Show();
    EXPECT_FALSE(Progress->Visible());
    EXPECT_EQ(Tarvix->MainGrid->Row(), 4);
    EXPECT_TRUE(Tarvix->Open1->Enabled());
    EXPECT_TRUE(Tarvix->Batch1->Enabled());
    EXPECT_TRUE(Tarvix->RestructMatrix->Enabled());
}

TEST_F(MainWindowFixture, HelpOpensTheFileInHomeDirAndReturnsToTheWorkingDirectory)
{
    // Two directories keep the roles apart: the help file belongs in home, while other is the
    // working directory that must be current again after each call.
    QTemporaryDir home, other;
    Tarvix->HomeDir = home.path();
    ASSERT_TRUE(QDir::setCurrent(other.path()));
    // Read back from QDir instead of taken from other.path(), as the two can spell the same
    // directory differently where the temporary path runs through a symbolic link.
    const QString workDir = QDir::currentPath();
    {
        TUiScript script;
        // The help file doesn't exist yet, so the launch fails with a message; the working
        // directory has to be restored on this path too.
        Tarvix->Helptopics1->Click();
        EXPECT_EQ(script.Messages(), QStringList{"Could not execute tvxhelp.chm"});
        EXPECT_EQ(QDir::currentPath(), workDir);
        EXPECT_EQ(Tarvix->CurrentDir, workDir);
    }
    // An empty file is enough, since the shell call is only recorded by the script.
    QFile help(QDir(home.path()).filePath("tvxhelp.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    {
        TUiScript script;
        Tarvix->RunHelp();
        EXPECT_TRUE(script.Messages().isEmpty());
        const auto calls = script.RecordsOf(TUiKind::Shell);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Text, QFileInfo(help).absoluteFilePath());
        EXPECT_EQ(QDir::currentPath(), workDir);
    }
    {
        TUiScript script;
        // This directory is never created, so RunHelp has to stop before it reaches the shell.
        Tarvix->HomeDir = QDir(home.path()).filePath("gone");
        Tarvix->RunHelp();
        EXPECT_EQ(script.Messages(), QStringList{"Unable to load Help. Directory error."});
        EXPECT_TRUE(script.RecordsOf(TUiKind::Shell).empty());
        EXPECT_EQ(QDir::currentPath(), workDir);
    }
}

TEST_F(MainWindowFixture, AboutBoxIsModalAndItsLinkGoesThroughTheShell)
{
    TUiScript script;
    bool shown = false;
    // About1's click doesn't return until the box is closed, so the steps are queued beforehand
    // and run in the box's own event loop. Without the OK click the test would hang there.
    QTimer::singleShot(0, [&] {
        shown = TarvixAbout->Visible();
        TarvixAbout->WebButton->Click();
        TarvixAbout->OKButton->Click();
    });
    Tarvix->About1->Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(TarvixAbout->Visible());
    EXPECT_EQ(TarvixAbout->ModalResult(), mrOk);
    EXPECT_EQ(TarvixAbout->Caption(), "Version 1.0");
    EXPECT_EQ(TarvixAbout->ProductName->Caption(), "Tarvix Professional  ");
    const auto calls = script.RecordsOf(TUiKind::Shell);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, TarvixWebAddress);
}

TEST(LeadingInt, ReadsTheIntegerAtTheStartOfTheText)
{
    // Leading blanks are skipped, one sign may stand directly before the digits, and reading stops
    // at the first other character: "  12abc" gives 12. Text with no number at its start gives 0,
    // as does " - 4", where a blank parts the sign from the digit.
    const std::pair<const char *, int32_t> cases[] = {
        {"1000 ", 1000},       {"  12abc", 12},      {"-3", -3},           {"+7", 7},
        {"abc", 0},            {"", 0},              {" - 4", 0},          {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"0042", 42},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(LeadingInt(QString::fromLatin1(text)), value) << text;
    // One above INT32_MAX must throw, not wrap to a negative number. The next value exceeds 64
    // bits as well, so a wider intermediate type alone wouldn't catch it.
    EXPECT_THROW(LeadingInt("2147483648"), EConvertError);
    EXPECT_THROW(LeadingInt("99999999999999999999"), EConvertError);
}

TEST(ProgramBlock, MainWindowComesFirstAndExitEndsTheRunCleanly)
{
    // Run and Terminate change the application for good: checked in a child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports only through its exit code, so its checks are gathered in ok instead of
    // being made with EXPECT macros. The form created first is expected to become MainForm, so
    // Tarvix must stay at the head of the CreateForm calls.
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            QDir::setCurrent(dir.path());
            Application->SetTitle("Tarvix");
            Application->CreateForm(Tarvix);
            Application->CreateForm(Progress);
            Application->CreateForm(TarvixAbout);
            Application->CreateForm(TarvixRedoMatrix);
            TUiScript script;
            script.AnswerNext(mrCancel).AnswerNext(mrOk);
            QTimer::singleShot(0, [] {
                // Takes the queued mrCancel, so the program keeps running; the second click takes
                // mrOk and ends Run. Two equal messages in the script prove that both clicks
                // asked.
                Tarvix->Exit1->Click();  // refused
                Tarvix->Exit1->Click();
            });
            Application->Run();
            bool ok = Application->MainForm() == Tarvix && Application->Terminated() &&
                      script.Messages() == QStringList({"Close Tarvix Professional?", "Close Tarvix Professional?"}) &&
                      Tarvix->MainGrid->RowCount() == 6;
            // A use after free while the forms go shows up here under AddressSanitizer; leaks
            // of the forms are checked in the main process, since the exit skips the checker.
            Application->DestroyForms();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
