// The track-bar cell editor and the rules every drop-down cell editor shares: loading and writing
// back, Esc, the end keys, refused values, Tab, key presses and special keys.
#include "tests/progrid/interaction/dropdowneditors/DropDownEditorsFixture.h"

using TrackbarEditorTest = DropDownEditorTest;

TEST_F(TrackbarEditorTest, TheEditorLiesOnTheCellWithItsNumberAndWritesItsTextBack)
{
    grid->SetCells(2, 3, "7");
    TGridTrackbarDropDown *tb = openTrackbar(2, 3);
    ASSERT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), tb);
    EXPECT_TRUE(tb->Visible());
    EXPECT_TRUE(tb->Enabled());
    EXPECT_TRUE(tb->Focused());
    EXPECT_TRUE(tb->EditorEnabled());
    // The editor starts at the cell's top left corner and is one pixel smaller in both directions.
    const TRect r = grid->CellRect(2, 3);
    EXPECT_EQ(tb->Left(), r.Left);
    EXPECT_EQ(tb->Top(), r.Top);
    EXPECT_EQ(tb->Width(), r.Width() - 1);
    EXPECT_EQ(tb->Height(), r.Height() - 1);
    EXPECT_EQ(tb->Position(), 7);
    EXPECT_EQ(tb->Text(), "7");

    // Selecting first makes the typed 9 replace the 7 instead of being added to it.
    tb->SelectAll();
    type("9");
    EXPECT_EQ(tb->Position(), 9);
    press(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(tb->Visible());
    EXPECT_FALSE(tb->Enabled());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(2, 3), "9");

    // The next cell stands where the track bar stands already: the edit shows the number anyway.
    grid->SetCells(3, 3, "9");
    openTrackbar(3, 3);
    EXPECT_EQ(tb->Text(), "9");
    press(Qt::Key_Escape);
    // A text that is no number opens at the start of the range.
    grid->SetCells(1, 1, "many");
    openTrackbar(1, 1);
    EXPECT_EQ(tb->Position(), 0);
    EXPECT_EQ(tb->Text(), "0");
}

TEST_F(TrackbarEditorTest, EscPutsTheCellsTextBackAndGivesTheGridTheFocus)
{
    grid->SetCells(1, 2, "4");
    TGridTrackbarDropDown *tb = openTrackbar(1, 2);
    tb->SelectAll();
    type("8");
    // Makes sure there is a change for Esc to undo; otherwise the checks below would prove
    // nothing.
    ASSERT_EQ(tb->Position(), 8);
    press(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Cells(1, 2), "4");
    // The track bar itself goes back to 4 too, not just the cell.
    EXPECT_EQ(tb->Position(), 4);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(TrackbarEditorTest, EndKeysOfAClosedEditorValidateCloseAndMoveTheCursor)
{
    struct Case
    {
        int key;
        int col, row;     // the cursor afterwards
        bool validated;   // OnCellValidate saw the typed value
    };
    // The cursor starts at (2, 2), so Down ends on row 3 and Up on row 1. Return stays, since
    // AdvanceOnEnter is not switched on in this test.
    const Case cases[] = {
        {Qt::Key_Down, 2, 3, true},   {Qt::Key_Up, 2, 1, true},      {Qt::Key_Return, 2, 2, true},
        // The paging keys close the edit where it is.
        {Qt::Key_PageDown, 2, 2, true}, {Qt::Key_PageUp, 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The previous case may have moved the cursor and has left "5" in the cell, so both are
        // set back before the next key.
        grid->FocusCell(2, 2);
        grid->SetCells(2, 2, "1");
        QStringList seen;
        grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &) { seen << Value; };
        TGridTrackbarDropDown *tb = openTrackbar(2, 2);
        tb->SelectAll();
        type("5");
        press(c.key);
        settle();
        EXPECT_FALSE(grid->EditMode());
        EXPECT_FALSE(tb->Visible());
        EXPECT_TRUE(grid->Focused());
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), c.row);
        // The list must hold exactly one entry: the value is validated once for each closing, not
        // once by the key and again by the hiding.
        EXPECT_EQ(seen, c.validated ? QStringList{"5"} : QStringList{});
        EXPECT_EQ(grid->Cells(2, 2), "5");
    }
}

TEST_F(TrackbarEditorTest, ARefusedValueKeepsTheEditorOpenWithTheValidatedTextAndEatsTheKey)
{
    // Advancing is on, so a cursor that stays in place after Return shows that the refusal
    // swallowed the key.
    grid->Navigation()->SetAdvanceOnEnter(true);
    grid->SetCells(1, 1, "2");
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) {
        // Values up to 5 pass. The 9 typed below fails and is replaced, so the editor has to show
        // the handler's "5" and not what was typed.
        Valid = Value.toInt() <= 5;
        if (!Valid)
            Value = "5";
    };
    TGridTrackbarDropDown *tb = openTrackbar(1, 1);
    // Accepted, Return and Down would each leave the cell; the loop shows that neither does after
    // a refusal.
    for (int key : {Qt::Key_Return, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        tb->SelectAll();
        type("9");
        keyDown(tb->Widget(), key);
        settle();
        EXPECT_TRUE(grid->EditMode());
        EXPECT_TRUE(tb->Visible());
        EXPECT_TRUE(tb->Focused());
        EXPECT_EQ(tb->Text(), "5");
        EXPECT_EQ(tb->Position(), 5);
        // The one character of "5" is selected, so the next typing replaces the corrected value.
        EXPECT_EQ(tb->SelLength(), 1);
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_TRUE(grid->NoAutoAdvance());
    }
    // Accepted: the value goes in, Enter moves on and the next cell's editor opens at once.
    grid->Navigation()->SetAdvanceAutoEdit(true);
    // The handler is still in place, but 3 is within its limit and goes through.
    tb->SelectAll();
    type("3");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->Cells(1, 1), "3");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_TRUE(tb->Visible());
    // The same track bar serves the next cell: it has moved to (2, 1) rather than a second one
    // being made.
    EXPECT_EQ(tb->Left(), grid->CellRect(2, 1).Left);
}

TEST_F(TrackbarEditorTest, TabEndsTheEditOnlyWhenTheGridTakesTabs)
{
    grid->SetCells(1, 1, "1");
    TGridTrackbarDropDown *tb = openTrackbar(1, 1);
    // CM_WANTSPECIALKEY asks a control whether it wants a key for itself. A result of 0 declines,
    // which leaves Tab to the form's focus handling; any other result claims it.
    TMessage m{CM_WANTSPECIALKEY, VK_TAB, 0};
    tb->Dispatch(m);
    EXPECT_EQ(m.Result, 0);
    TMessage enter{CM_WANTSPECIALKEY, VK_RETURN, 0};
    tb->Dispatch(enter);
    EXPECT_NE(enter.Result, 0);
    // The edit is ended before goTabs is added, so the second part starts with a newly opened
    // editor.
    grid->HideInplaceEdit();

    grid->SetOptions(grid->Options() + goTabs);
    tb = openTrackbar(1, 1);
    TMessage t{CM_WANTSPECIALKEY, VK_TAB, 0};
    tb->Dispatch(t);
    EXPECT_NE(t.Result, 0);
    tb->SelectAll();
    type("6");
    press(Qt::Key_Tab);
    settle();
    EXPECT_EQ(grid->Cells(1, 1), "6");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    // Column 2 was reached by Tab, and Shift+Tab goes back to column 1.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(TrackbarEditorTest, KeyPressesReachTheGridFirstAndKeysSetWorkModeAndForced)
{
    grid->SetCells(1, 1, "1");
    QString pressed;
    TObject *sender = nullptr;
    grid->OnKeyPress = [&](TObject *Sender, QChar &Key) {
        // Key is passed by reference, so the handler can change what the editor receives: a typed
        // 7 arrives as 4.
        sender = Sender;
        pressed += Key;
        if (Key == QLatin1Char('7'))
            Key = QLatin1Char('4');
    };
    TGridTrackbarDropDown *tb = openTrackbar(1, 1);
    tb->SelectAll();
    // A key the numeric edit refuses never gets this far.
    type("x7");
    // The grid's event names the editor as its sender, not the grid.
    EXPECT_EQ(sender, tb);
    EXPECT_EQ(pressed, "7");
    EXPECT_EQ(tb->Text(), "4");
    // Forced is raised by hand so that its clearing by Backspace can be seen.
    tb->Forced = true;
    press(Qt::Key_Backspace);
    EXPECT_FALSE(tb->WorkMode);
    EXPECT_FALSE(tb->Forced);
    // Left moves within the text: it turns WorkMode back on and does not end the edit.
    press(Qt::Key_Left);
    EXPECT_TRUE(tb->WorkMode);
    EXPECT_TRUE(grid->EditMode());
}
