// Keys on the grid: scrolling only, Enter on cells that may not be edited, Space and Enter on cell
// controls, Home and End, row insertion and deletion, Ctrl+A, wrapping at the edges, the clipboard
// keys and typing that opens the editor.
#include "tests/progrid/interaction/keys/KeysFixture.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>
#include <vector>

TEST_F(KeysTest, ScrollOnlyModeMovesTheViewNotTheCurrentCellExceptSideways)
{
    // Forty rows are more than the window shows, so there is something to scroll.
    grid->SetRowCount(40);
    grid->Navigation()->SetMoveScrollOnly(true);
    // This top row puts the last row at the bottom of the view, the furthest it can scroll down.
    grid->SetTopRow(grid->RowCount() - grid->VisibleRowCount());
    const int end = grid->TopRow();
    ASSERT_GT(end, grid->FixedRows());
    // One row below the top one, so the current cell can be told apart from the top row in the
    // checks.
    grid->FocusCell(2, end + 1);

    press(Qt::Key_Down);
    // The view is already at its end, and Down does not fall back to moving the current cell.
    EXPECT_EQ(grid->TopRow(), end);
    EXPECT_EQ(grid->Row(), end + 1);
    press(Qt::Key_Up);
    EXPECT_EQ(grid->TopRow(), end - 1);
    EXPECT_EQ(grid->Row(), end + 1);
    press(Qt::Key_Home);
    // Home brings the view to the first normal row, while the current cell stays behind out of
    // reach of the scrolling.
    EXPECT_EQ(grid->TopRow(), grid->FixedRows());
    EXPECT_EQ(grid->Row(), end + 1);

    press(Qt::Key_Right);
    // Sideways keys still move the cell: from 2 to 3, then two steps back to 1.
    EXPECT_EQ(grid->Col(), 3);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(KeysTest, EnterOnACellThatMayNotBeEditedOnlyReportsTheKey)
{
    // With editing on the grid keeps the key; without it the form's key preview still gets it.
    struct Case
    {
        // The first two fields set up the grid and the form; formKeys is the number of Enter
        // presses the form should then see.
        bool editing;
        bool preview;
        int formKeys;
    };
    for (const Case &c : {Case{true, false, 0}, Case{false, false, 0}, Case{false, true, 1}}) {
        SCOPED_TRACE(std::to_string(c.editing) + std::to_string(c.preview));
        editing(c.editing);
        form.SetKeyPreview(c.preview);
        int formKeys = 0;
        form.OnKeyDown = [&](TObject *, Word &Key, TShiftState) {
            // Only Enter counts, so another key reaching the form would not disturb the result.
            if (Key == VK_RETURN)
                ++formKeys;
        };
        grid->SetReadOnly(2, 2, true);
        grid->FocusCell(2, 2);
        // keyDowns belongs to the fixture and would otherwise carry over from the previous case.
        keyDowns = 0;
        countKeyDowns();
        press(Qt::Key_Return);
        // In all three cases the grid's own handler gets Enter exactly once, whether or not the
        // form sees it too.
        EXPECT_EQ(keyDowns, 1);
        EXPECT_EQ(lastKey, VK_RETURN);
        EXPECT_EQ(formKeys, c.formKeys);
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_FALSE(grid->EditMode());
    }
}

TEST_F(KeysTest, SpaceTogglesACheckBoxOnlyWhenEditingOrAlwaysActive)
{
    // The box starts unchecked, and this test never turns editing on, so the first Space must
    // leave it alone.
    grid->AddCheckBox(2, 2, false, false);
    std::vector<bool> clicks;
    grid->OnCheckBoxClick = [&](TObject *, int ACol, int ARow, bool State) {
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 2);
        clicks.push_back(State);
    };
    grid->FocusCell(2, 2);
    // The key event carries the character as well, as a real Space does.
    press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(grid->IsChecked(2, 2));
    EXPECT_TRUE(clicks.empty());

    // From here on Space works although the grid is still not being edited.
    grid->ControlLook()->SetCheckAlwaysActive(true);
    press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(grid->IsChecked(2, 2));
    press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(grid->IsChecked(2, 2));
    // The handler is given the state after the toggle, so the log reads true and then false; the
    // ignored first press added nothing.
    EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
}

TEST_F(KeysTest, EnterAndSpaceOnAButtonCellClickIt)
{
    editing(true);
    grid->AddButton(3, 2, 20, 12, "b", haLeft, vaTop);
    int clicks = 0;
    // Column comes before row in this handler; the checks inside run on every click.
    grid->OnButtonClick = [&](TObject *, int ACol, int ARow) {
        EXPECT_EQ(ACol, 3);
        EXPECT_EQ(ARow, 2);
        ++clicks;
    };
    grid->FocusCell(3, 2);
    press(Qt::Key_Return);
    // Enter clicks the button once; Space below adds the second click.
    EXPECT_EQ(clicks, 1);
    press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(clicks, 2);
    // A button acts; it opens no editor.
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(KeysTest, HomeAndEndFollowTheChosenAction)
{
    countKeyDowns();
    // In this mode Home moves in both directions: from (3, 4) to the first normal cell, column 1
    // of row 1.
    grid->Navigation()->SetHomeEndKey(heFirstLastCell);
    grid->FocusCell(3, 4);
    press(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), grid->FixedCols());
    EXPECT_EQ(grid->Row(), grid->FixedRows());
    // Reported once, by the grid itself, with the key and the modifiers held.
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(lastKey, VK_HOME);
    EXPECT_EQ(lastShift, TShiftState{ssShift});

    grid->Navigation()->SetHomeEndKey(heFirstLastColumn);
    // A fixed column on the right takes column 4 out of the normal cells, so End can reach only
    // ColCount() - 2, which is 3.
    grid->SetFixedRightCols(1);
    grid->FocusCell(2, 3);
    press(Qt::Key_End, Qt::ShiftModifier);
    // With Shift held the selection grows from the start cell, here columns 2 to 3 of row 3.
    EXPECT_EQ(grid->Selection(), GridRect(2, 3, grid->ColCount() - 2, 3));

    // Without the fixed right column, End reaches the last column, 4.
    grid->SetFixedRightCols(0);
    grid->FocusCell(2, 3);
    press(Qt::Key_End);
    EXPECT_EQ(grid->Col(), grid->ColCount() - 1);
    press(Qt::Key_Home);
    // Home in column mode goes to the first column that can be edited, not simply to column 0.
    EXPECT_EQ(grid->Col(), grid->FirstEditCol());
}

TEST_F(KeysTest, InsertAddsARowAfterOrBeforeTheCurrentOne)
{
    grid->Navigation()->SetAllowInsertRow(true);
    std::vector<int> inserted;
    grid->OnAutoInsertRow = [&](TObject *, int ARow) { inserted.push_back(ARow); };
    // The row labels show which rows an insertion has shifted.
    for (int r = 1; r < 6; ++r)
        grid->SetCells(1, r, "r" + QString::number(r));

    grid->Navigation()->SetInsertPosition(pInsertAfter);
    grid->FocusCell(1, 5);
    press(Qt::Key_Insert);
    EXPECT_EQ(grid->RowCount(), 7);
    // The new row becomes the current one: after row 5 it is row 6, empty, with "r5" unmoved above
    // it.
    EXPECT_EQ(grid->Row(), 6);
    EXPECT_EQ(grid->Cells(1, 5), "r5");
    EXPECT_EQ(grid->Cells(1, 6), "");
    EXPECT_TRUE(grid->Modified());

    grid->Navigation()->SetInsertPosition(pInsertBefore);
    grid->FocusCell(1, 3);
    press(Qt::Key_Insert);
    EXPECT_EQ(grid->RowCount(), 8);
    // Inserting before row 3 gives the new row that same index, so the current row number stays 3
    // and "r3" moves down to 4.
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Cells(1, 3), "");
    EXPECT_EQ(grid->Cells(1, 4), "r3");
    // The handler gets the index of the new row, not that of the row the key was pressed on: 6
    // after row 5, then 3.
    EXPECT_EQ(inserted, (std::vector<int>{6, 3}));

    // A refusal leaves the grid as it is.
    grid->OnCanInsertRow = [](TObject *, int, bool &CanInsert) { CanInsert = false; };
    press(Qt::Key_Insert);
    EXPECT_EQ(grid->RowCount(), 8);
    // Still two entries, as a refused insertion is not reported.
    EXPECT_EQ(inserted.size(), 2u);
}

TEST_F(KeysTest, DeleteRemovesTheRowOrEmptiesTheOnlyOne)
{
    grid->Navigation()->SetAllowDeleteRow(true);
    std::vector<int> deleted;
    grid->OnAutoDeleteRow = [&](TObject *, int ARow) { deleted.push_back(ARow); };
    for (int r = 1; r < 6; ++r)
        grid->SetCells(1, r, "r" + QString::number(r));

    // Captured by reference below, so changing it later switches the same handler from refusing to
    // allowing.
    bool allow = false;
    grid->OnCanDeleteRow = [&](TObject *, int ARow, bool &CanDelete) {
        EXPECT_EQ(ARow, 2);
        CanDelete = allow;
    };
    grid->FocusCell(1, 2);
    press(Qt::Key_Delete);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_TRUE(deleted.empty());
    allow = true;
    press(Qt::Key_Delete);
    EXPECT_EQ(grid->RowCount(), 5);
    // The rows below move up, so "r3" is now in row 2.
    EXPECT_EQ(grid->Cells(1, 2), "r3");
    EXPECT_EQ(deleted, std::vector<int>{2});

    // The handler expects row 2, but the next deletion is on row 1, so it has to go first.
    grid->OnCanDeleteRow = nullptr;
    // Two rows mean the header and a single normal row.
    grid->SetRowCount(2);
    grid->SetCells(1, 1, "only");
    grid->FocusCell(1, 1);
    press(Qt::Key_Delete);
    // The last normal row is never taken away; its text is cleared and the count stays at 2.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(1, 1), "");
}

TEST_F(KeysTest, CtrlASelectsAllNormalCellsOnlyWithRangeOrRowSelection)
{
    int changes = 0;
    grid->OnSelectionChanged = [&](TObject *, int, int, int, int) { ++changes; };
    // With both options gone Ctrl+A has nothing to extend and must leave the single cell selected.
    grid->SetOptions(grid->Options() - goRangeSelect - goRowSelect);
    grid->FocusCell(2, 2);
    // Moving the focus may have reported a change of its own, so the count starts again.
    changes = 0;
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->Selection(), GridRect(2, 2, 2, 2));
    EXPECT_EQ(changes, 0);

    grid->SetOptions(grid->Options() + goRangeSelect);
    grid->SetFixedRightCols(1);
    press(Qt::Key_A, Qt::ControlModifier);
    // The fixed right column is left out: the selection covers columns 1 to 3 and rows 1 to 5.
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, grid->ColCount() - 2, grid->RowCount() - 1));
    // As in a spreadsheet, the current cell stays where it was, no edit opens, and typing goes to
    // it; the next move ends the selection of all.
    editing(true);
    grid->FocusCell(2, 3);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, grid->ColCount() - 2, grid->RowCount() - 1));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_FALSE(grid->EditorMode());
    type("7");
    press(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 3), "7");
    // The far corner of the selection, (3, 5), must not be taken for the current cell.
    EXPECT_NE(grid->Cells(grid->ColCount() - 2, grid->RowCount() - 1), "7");
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Down);
    // Down starts from the current cell (2, 3), so the selection shrinks to (2, 4) and does not
    // start from a corner.
    EXPECT_EQ(grid->Selection(), GridRect(2, 4, 2, 4));
}

TEST_F(KeysTest, ArrowsWrapAtTheEdgesByCursorAdvance)
{
    // Each case presses Right in column 4, the last, of the given row; col and expectRow tell
    // where that ends.
    struct Case
    {
        TCursorAdvance advance;
        int row;
        int col;
        int expectRow;
    };
    // From row 2 the default stays at (4, 2), the loop returns to column 1 of the same row, and
    // the snake goes to column 1 of row 3. On row 5 the snake has no next row and stays in it.
    for (const Case &c : {Case{caDefault, 2, 4, 2}, Case{caLoop, 2, 1, 2}, Case{caSnake, 2, 1, 3},
                         Case{caSnake, 5, 1, 5}}) {
        // The row is part of the number to tell the two snake cases apart.
        SCOPED_TRACE(int(c.advance) * 10 + c.row);
        grid->Navigation()->SetCursorAdvance(c.advance);
        grid->FocusCell(4, c.row);
        press(Qt::Key_Right);
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), c.expectRow);
    }
    grid->Navigation()->SetCursorAdvance(caLoop);
    grid->FocusCell(3, 5);
    press(Qt::Key_Down);
    // The loop works downwards too: from row 5 to the first normal row, with the column kept.
    EXPECT_EQ(grid->Row(), grid->FixedRows());
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(KeysTest, ArrowsJumpOverCellsReportedFixed)
{
    // The incoming value is kept with an OR, so cells that are fixed anyway stay fixed. The row
    // comes before the column here.
    grid->OnIsFixedCell = [](TObject *, int, int ACol, bool &IsFixed) { IsFixed = IsFixed || ACol == 2 || ACol == 3; };
    grid->FocusCell(1, 2);
    press(Qt::Key_Right);
    // Columns 2 and 3 are passed in one key press, and again on the way back.
    EXPECT_EQ(grid->Col(), 4);
    press(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(KeysTest, DownOnTheLastRowAppendsWhenAskedAndAllowed)
{
    grid->Navigation()->SetAppendOnArrowDown(true);
    std::vector<int> added;
    grid->OnAutoAddRow = [&](TObject *, int ARow) { added.push_back(ARow); };
    bool allow = false;
    // Reads allow at each call, so the first Down is refused and the second adds a row.
    grid->OnCanAddRow = [&](TObject *, bool &CanAdd) { CanAdd = allow; };
    grid->FocusCell(2, 5);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Row(), 5);
    allow = true;
    press(Qt::Key_Down);
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Row(), 6);
    // Only the addition that took place is reported, with the new row's index.
    EXPECT_EQ(added, std::vector<int>{6});
}

TEST_F(KeysTest, ClipboardKeysActButNeverTypeIntoAnEditor)
{
    editing(true);
    grid->Navigation()->SetAllowClipboardShortCuts(true);
    // One log for all handlers, so that the order of events and any unwanted key press show up.
    std::vector<std::string> log;
    grid->OnKeyPress = [&](TObject *, QChar &Key) { log.push_back("press " + QString(Key).toStdString()); };
    grid->OnClipboardCopy = [&](TObject *, bool &) { log.push_back("copy"); };
    grid->OnClipboardPaste = [&](TObject *, bool &) { log.push_back("paste"); };
    grid->OnClipboardCut = [&](TObject *, bool &Allow) {
        log.push_back("cut");
        // The refusal is what keeps the text in the cell when Ctrl+X is pressed below.
        Allow = false;
    };
    grid->SetCells(2, 2, "orig");
    grid->FocusCell(2, 2);
    press(Qt::Key_C, Qt::ControlModifier);
    // Trimmed, so that white space around the copied text, such as a line end, does not matter.
    EXPECT_EQ(Clipboard()->AsText().trimmed(), "orig");
    Clipboard()->SetAsText("pasted");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(2, 2), "pasted");
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(2, 2), "pasted");
    EXPECT_FALSE(grid->EditorMode());
    // No "press" entry: the three shortcuts act without reaching OnKeyPress as characters.
    EXPECT_EQ(log, (std::vector<std::string>{"copy", "paste", "cut"}));

    // A typed character opens the editor with itself as the first character.
    type("a");
    // An ASSERT, because the next line uses the editor.
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "a");
    EXPECT_EQ(log.back(), "press a");
}

// Text another program put on the clipboard arrives as its bytes; Ctrl+V pastes it as it was
// given, a leading zero-width no-break space too.
TEST_F(KeysTest, CtrlVPastesAnotherProgramsTextAsItWasGiven)
{
    editing(true);
    grid->Navigation()->SetAllowClipboardShortCuts(true);
    // U+FEFF at the start of UTF-8 text can be taken for a byte order mark and dropped in
    // decoding; here it is part of the cell's text.
    const QString cell = QChar(0xFEFF) + QStringLiteral("ab");
    auto *foreign = new QMimeData;
    // Set as raw bytes, not with setText, so that the paste has to decode them. The tab separates
    // the two cells checked below.
    foreign->setData(QStringLiteral("text/plain"), (cell + QStringLiteral("\tc")).toUtf8());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(foreign);
    grid->FocusCell(2, 2);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->Cells(2, 2), cell);
    EXPECT_EQ(grid->Cells(3, 2), QStringLiteral("c"));
}

TEST_F(KeysTest, TheKeypadDecimalKeyTypesTheLocalesSeparator)
{
    editing(true);
    grid->SetExcelStyleDecimalSeparator(true);
    // FormatSettings is shared by the whole program, so the separator is put back after the loop.
    const QChar saved = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = QChar(',');
    struct Case
    {
        Qt::KeyboardModifiers mods;
        // The text expected in the editor; the key event itself carries "." in both cases.
        const char *typed;
    };
    int col = 1;
    // Only the keypad modifier turns the key into the locale's comma; the same key without it
    // stays a point.
    for (const Case &c : {Case{Qt::KeypadModifier, ","}, Case{Qt::NoModifier, "."}}) {
        SCOPED_TRACE(c.typed);
        grid->SetFocus();
        // Each case gets a cell of its own, column 1 and then 2, so both results can be checked at
        // the end.
        grid->FocusCell(col++, 2);
        press(Qt::Key_Period, c.mods, ".");
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->InplaceEditor()->Text(), c.typed);
        grid->HideInplaceEdit();
    }
    FormatSettings.DecimalSeparator = saved;
    // Closing the editor stored its text, so the cells hold what was typed.
    EXPECT_EQ(grid->Cells(1, 2), ",");
    EXPECT_EQ(grid->Cells(2, 2), ".");
}

TEST_F(KeysTest, AKeyThatMovesTheSelectionReportsItOnce)
{
    std::vector<TGridRect> reported;
    grid->OnSelectionChanged = [&](TObject *, int L, int T, int R, int B) { reported.push_back(GridRect(L, T, R, B)); };
    // At the grid's edge nothing moves and nothing is reported.
    grid->FocusCell(1, 5);
    // Drops what the focus change itself reported, leaving only the keys' reports.
    reported.clear();
    press(Qt::Key_Down);
    EXPECT_TRUE(reported.empty());
    grid->FocusCell(2, 2);
    reported.clear();
    press(Qt::Key_Down);
    press(Qt::Key_Down, Qt::ShiftModifier);
    // One report for each key: Down selects (2, 3) alone, then Shift+Down extends it to row 4.
    EXPECT_EQ(reported, (std::vector<TGridRect>{GridRect(2, 3, 2, 3), GridRect(2, 3, 2, 4)}));
}
