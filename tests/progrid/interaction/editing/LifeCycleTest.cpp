// Opening and closing editors with keys and the mouse, the live push of typed text into the cell,
// validation of the edited value, and the deferred edit-done notification.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "framework/controls/EditBalloon.h"
#include "framework/controls/StdCtrls.h"
#include "uikit/ProUtil.h"

#include <string>
#include <vector>

// Drives the grid's in-place editor with keys, clicks and direct calls, then compares the cell
// text, the edit state and the events raised. Two states run through the tests: EditorMode tells
// whether the plain editor is open, while EditMode covers the edit as a whole, even one that has
// no control. A typical test sets up cells and handlers, opens a cell, types or validates, and
// ends the edit. The end comes in two steps, so tests that check the deferred part let the event
// loop run before they look again.
TEST_F(EditingTest, EachChangeOfAPlainEditorIsInTheCellAtOnceButValidCharsWaitForTheEnd)
{
    struct Case
    {
        TEditorType type;
        // True when typed characters reach the cell while the editor is still open.
        bool live;
    };
    for (const Case c : {Case{edNormal, true}, Case{edValidChars, false}, Case{edLowerCase, true}}) {
        SCOPED_TRACE(int(c.type));
        int asked = 0;
        grid->OnGetEditorType = [&](TObject *, int, int, TEditorType &e) {
            ++asked;
            e = c.type;
        };
        // Set before opening, so the editor loads "old" and the text left by the previous round is
        // gone.
        grid->SetCells(2, 2, "old");
        openAt(2, 2);
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_TRUE(grid->EditMode());
        EXPECT_EQ(grid->EditControl(), c.type);
        EXPECT_EQ(asked, 1);
        // The editor opens with its text selected: typing replaces it.
        type("ab");
        // For edValidChars the cell stays "old" through "ab" and "abc"; only Return then writes
        // "abc". The other two types show each step in the cell.
        EXPECT_EQ(grid->Cells(2, 2), c.live ? "ab" : "old");
        type("c");
        EXPECT_EQ(grid->Cells(2, 2), c.live ? "abc" : "old");
        press(Qt::Key_Return);
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_EQ(grid->Cells(2, 2), "abc");
        // Return closes the editor; this call ends the edit as a whole, so the next round opens
        // the same cell afresh and asks for its type again.
        grid->HideInplaceEdit();
        EXPECT_FALSE(grid->EditMode());
    }
}

TEST_F(EditingTest, TheEditorKeepsToTheGridsLengthLimit)
{
    grid->SetMaxEditLength(3);
    grid->SetCells(1, 1, "");
    openAt(1, 1);
    ASSERT_TRUE(grid->EditorMode());
    // Six characters meet a limit of three: "abc" is kept and "def" is dropped. The cell gets the
    // same cut text, because this editor writes through as it is typed in.
    type("abcdef");
    EXPECT_EQ(grid->InplaceEditor()->Text(), "abc");
    EXPECT_EQ(grid->Cells(1, 1), "abc");
}

TEST_F(EditingTest, ShowCellEditActsAsF2)
{
    grid->FocusCell(3, 2);
    // Works on the current cell and leaves it current, so the column is still 3 afterwards.
    grid->ShowCellEdit();
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(EditingTest, CellsThatMayNotBeEditedOpenNothing)
{
    // Counting the calls tells a cell refused by the handler from one turned away before the
    // handler is reached.
    int asked = 0;
    grid->OnGetEditorType = [&](TObject *, int ACol, int, TEditorType &e) {
        ++asked;
        // Only column 1 is refused. Other columns keep the type passed in, so the check box in
        // column 2 is not blocked by this handler.
        if (ACol == 1)
            e = edNone;
    };
    grid->SetCells(1, 1, "kept");
    openAt(1, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(grid->EditMode());
    // Typing is another try, refused the same way.
    type("x");
    // The refused key asked once more, 1 to 2, and was not stored in the cell either.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 1), "kept");

    // A check box acts on a click; neither a key nor ShowInplaceEdit opens an editor on it.
    grid->AddCheckBox(2, 1, false, false);
    grid->FocusCell(2, 1);
    grid->ShowInplaceEdit();
    press(Qt::Key_F2);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(grid->EditMode());
    // Still 2 after both attempts: the check box rules out an editor before the type is even asked
    // for.
    EXPECT_EQ(asked, 2);
}

TEST_F(EditingTest, HidingWithoutAnOpenEditorDoesNothing)
{
    std::vector<std::string> log;
    grid->OnEditingDone = [&](TObject *) { log.push_back("done"); };
    grid->OnCellChanging = [&](TObject *, int, int, int, int, bool &) { log.push_back("changing"); };
    grid->OnCellsChanged = [&](TObject *, const TRect &) { log.push_back("changed"); };
    grid->SetCells(1, 1, "same");
    grid->FocusCell(1, 1);
    // Drops whatever filling and focusing the cell logged, so the log holds only what the hide
    // itself causes.
    log.clear();
    grid->HideInplaceEdit();
    // Runs posted work too; a deferred notification would otherwise slip past the check.
    settle();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 1), "same");
}

TEST_F(EditingTest, EditDoneFiresAtOnceAndTheCellDoneFromTheEventLoop)
{
    std::vector<std::string> log;
    grid->OnEditingDone = [&](TObject *Sender) {
        EXPECT_EQ(Sender, grid);
        log.push_back("editing done");
    };
    grid->OnEditCellDone = [&](TObject *, int ACol, int ARow) {
        log.push_back("cell done " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
    openAt(2, 3);
    // Ends the edit in two steps: OnEditingDone runs inside this call, while OnEditCellDone is
    // queued with its column and row.
    grid->PostEditDone(2, 3);
    EXPECT_EQ(log, std::vector<std::string>{"editing done"});
    // The edit is already over before the queued notification arrives, so an OnEditCellDone
    // handler finds the grid out of edit mode.
    EXPECT_FALSE(grid->EditMode());
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"editing done", "cell done 2,3"}));
}

TEST_F(EditingTest, ASpecialEditorOpensInsteadOfThePlainOneAndReportsItsEndLater)
{
    // A data check box has no control: the edit opens and closes without one.
    grid->OnGetEditorType = [](TObject *, int, int, TEditorType &e) { e = edDataCheckBox; };
    std::vector<std::string> log;
    grid->OnEditingDone = [&](TObject *) { log.push_back("editing done"); };
    grid->OnEditCellDone = [&](TObject *, int ACol, int ARow) {
        log.push_back("cell done " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
    openAt(3, 4);
    EXPECT_TRUE(grid->EditMode());
    // Code that looks only at EditorMode would miss this edit; EditMode is the one that covers
    // editors without a control.
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->EditCtrl(), nullptr);
    grid->HideInplaceEdit();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(log, std::vector<std::string>{"editing done"});
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"editing done", "cell done 3,4"}));
}

TEST_F(EditingTest, WithEditOnDoubleClickOnlyEditingIsOffAfterEachEdit)
{
    grid->MouseActions()->SetEditOnDblClickOnly(true);
    // Editing has to be on for the first ShowInplaceEdit, and this option is what the end of the
    // edit takes away again.
    grid->SetOptions(grid->Options() + goEditing);
    int done = 0;
    grid->OnEditCellDone = [&](TObject *, int, int) { ++done; };
    grid->ShowInplaceEdit();
    ASSERT_TRUE(grid->EditorMode());
    // The editor's loss of the focus ends the edit.
    press(Qt::Key_Return);
    // Return alone does not switch editing off. The option goes in the deferred step, together
    // with the cell-done event, so it is still set until the event loop has run.
    EXPECT_TRUE(grid->Options().Contains(goEditing));
    settle();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(grid->Options().Contains(goEditing));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(grid->EditMode());
    // F2 asks for an edit by itself: it switches editing on again for the cell.
    press(Qt::Key_F2);
    EXPECT_TRUE(grid->EditorMode());
}

TEST_F(EditingTest, EscapeRestoresTheTextTheCellHadWhenItsEditorOpened)
{
    grid->SetCells(1, 2, "before");
    openAt(1, 2);
    type("typed");
    // The typed text has already replaced "before" in the cell, so restoring depends on a copy
    // kept from when the editor opened.
    ASSERT_EQ(grid->Cells(1, 2), "typed");
    grid->RestoreCellText();
    EXPECT_EQ(grid->Cells(1, 2), "before");
}

TEST_F(EditingTest, TabsAreWantedForTabNavigationOrAValidationHandler)
{
    EXPECT_FALSE(grid->WantsTab());
    // An empty handler is enough: its presence makes the grid want tabs, whatever it does.
    grid->OnCellValidate = [](TObject *, int, int, QString &, bool &) {};
    EXPECT_TRUE(grid->WantsTab());
    // Cleared so that goTabs alone has to give the second true.
    grid->OnCellValidate = nullptr;
    grid->SetOptions(grid->Options() + goTabs);
    EXPECT_TRUE(grid->WantsTab());
}

// ---- Validation ------------------------------------------------------------------------------------

TEST_F(EditingTest, AnUnchangedValueSkipsTheHandlerUnlessAlwaysValidateAndOnlyTheFirstCallCounts)
{
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        grid->SetAlwaysValidate(always);
        int validations = 0, changes = 0;
        grid->OnCellValidate = [&](TObject *, int, int, QString &, bool &) { ++validations; };
        // Attached before SetCells, and still expected to count nothing: filling a cell from code
        // does not raise this event.
        grid->OnCellsChanged = [&](TObject *, const TRect &) { ++changes; };
        grid->SetCells(2, 1, "same");
        openAt(2, 1);
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_TRUE(grid->ValidateCell("same"));
        // With the value unchanged the handler runs 0 times normally and once under
        // AlwaysValidate; in neither case is anything stored or reported.
        EXPECT_EQ(validations, always ? 1 : 0);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(grid->Cells(2, 1), "same");
        EXPECT_FALSE(grid->Modified());
        // The edit is validated once: a second call answers at once.
        EXPECT_TRUE(grid->ValidateCell("other"));
        EXPECT_EQ(validations, always ? 1 : 0);
        EXPECT_EQ(grid->Cells(2, 1), "same");
        // Ends the edit, so that the next round gets its own first validation.
        grid->HideInplaceEdit();
    }
}

// The editor shows a mini-HTML cell without its tags; leaving it unchanged must not store the
// plain text over the mark-up.
TEST_F(EditingTest, AnUnchangedMiniHtmlCellKeepsItsMarkUpThroughValidation)
{
    const QString html = "a<b>bold</b> text";
    int changes = 0;
    grid->OnCellsChanged = [&](TObject *, const TRect &) { ++changes; };
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        grid->SetAlwaysValidate(always);
        // The counter lives outside the loop, so each round has to start it from zero.
        changes = 0;
        grid->SetCells(2, 1, html);
        openAt(2, 1);
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->InplaceEditor()->Text(), "abold text");
        // Return validates "abold text". Compared with the raw mark-up it would look like a
        // change, so the old value has to be taken without its tags as well.
        press(Qt::Key_Return);
        EXPECT_EQ(grid->Cells(2, 1), html);
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(grid->Modified());
        grid->HideInplaceEdit();
    }
    grid->SetAlwaysValidate(false);
    // A real change is stored as typed and replaces the whole cell, mark-up included.
    openAt(2, 1);
    type("plain");
    press(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), "plain");
}

TEST_F(EditingTest, AWideValueIsStoredAndComparedThroughTheWideCells)
{
    // Spelled as UTF-8 bytes, so the text does not depend on the encoding of the source file.
    const QString greek = QString::fromUtf8("\xce\xb1\xce\xb2\xce\xb3");
    int validations = 0;
    grid->OnCellValidateWide = [&](TObject *, int, int, QString &, bool &) { ++validations; };
    grid->SetWideCells(2, 2, greek);
    openAt(2, 2);
    // The old wide text is the decoded one: the same value is no change.
    EXPECT_TRUE(grid->ValidateCellWide(greek));
    EXPECT_EQ(validations, 0);
    // An edit is validated only once; without closing and reopening, the next call would answer
    // true without running the handler.
    grid->HideInplaceEdit();
    openAt(2, 2);
    EXPECT_TRUE(grid->ValidateCellWide(greek + "x"));
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(grid->GetWideCells(2, 2), greek + "x");
    // The plain cell holds the encoded form of the text, and GetWideCells decodes it. Code that
    // reads Cells directly sees the encoding.
    EXPECT_EQ(grid->Cells(2, 2), EncodeWideCellText(greek + "x"));
    grid->HideInplaceEdit();
}

TEST_F(EditingTest, AValidatedChangeIsStoredReportedAndMarksTheRow)
{
    std::vector<TRect> changed;
    int validations = 0;
    grid->OnCellValidate = [&](TObject *Sender, int ACol, int ARow, QString &Value, bool &Valid) {
        EXPECT_EQ(Sender, grid);
        EXPECT_EQ(ACol, 3);
        EXPECT_EQ(ARow, 2);
        EXPECT_EQ(Value, "new");
        // Valid comes in as true, so a handler that leaves it alone accepts the value.
        EXPECT_TRUE(Valid);
        ++validations;
        // The value is passed by reference and what the handler leaves there is stored: "new" goes
        // in, "NEW" ends up in the cell.
        Value = "NEW";
    };
    grid->OnCellsChanged = [&](TObject *, const TRect &R) { changed.push_back(R); };
    grid->SetCells(3, 2, "old");
    openAt(3, 2);
    EXPECT_TRUE(grid->ValidateCell("new"));
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(grid->Cells(3, 2), "NEW");
    ASSERT_EQ(changed.size(), 1u);
    // Both corners are inclusive, so a single cell has equal edges: column 3 to 3 and row 2 to 2.
    EXPECT_EQ(changed[0], Rect(3, 2, 3, 2));
    EXPECT_TRUE(grid->Modified());
    EXPECT_TRUE(grid->RowModified(2));
}

TEST_F(EditingTest, ARefusedValueReopensTheEditorAtTheCellWithTheOldOrTheCorrectedText)
{
    struct Case
    {
        const char *correction;  // nullptr: the handler only refuses
        const char *shown;
    };
    for (const Case c : {Case{nullptr, "old"}, Case{"fixed", "fixed"}}) {
        SCOPED_TRACE(c.shown);
        // The previous round ends with an accepted value, which can mark the grid as modified; the
        // check below needs a cleared flag.
        grid->SetModified(false);
        int changes = 0;
        grid->OnCellsChanged = [&](TObject *, const TRect &) { ++changes; };
        grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &Valid) {
            // Refused in both rounds: a correction replaces the text but does not turn the refusal
            // into an acceptance.
            Valid = false;
            if (c.correction)
                Value = c.correction;
        };
        grid->SetCells(2, 3, "old");
        openAt(2, 3);
        type("new");
        // The live push has already overwritten "old", so a refusal has to undo it in the cell and
        // not merely skip storing.
        ASSERT_EQ(grid->Cells(2, 3), "new");
        EXPECT_FALSE(grid->ValidateCell("new"));
        // Without a correction the cell goes back to "old"; with one it takes "fixed". The
        // reopened editor shows the same text.
        EXPECT_EQ(grid->Cells(2, 3), c.shown);
        EXPECT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->Col(), 2);
        EXPECT_EQ(grid->Row(), 3);
        EXPECT_EQ(grid->InplaceEditor()->Text(), c.shown);
        EXPECT_TRUE(grid->InplaceEditor()->Visible());
        EXPECT_FALSE(grid->Modified());
        // Even the corrected text raises no change event, since the value was refused.
        EXPECT_EQ(changes, 0);
        // The edit goes on: the next value is validated again.
        grid->OnCellValidate = nullptr;
        // After an accepted value a second call would be ignored. A refusal leaves the edit
        // unvalidated, so "later" is really processed and stored.
        EXPECT_TRUE(grid->ValidateCell("later"));
        EXPECT_EQ(grid->Cells(2, 3), "later");
        grid->HideInplaceEdit();
    }
}

TEST_F(EditingTest, ARefusedValueShowsTheInvalidEntryBalloonOnTheEditor)
{
    grid->OnCellValidate = [](TObject *, int, int, QString &, bool &Valid) { Valid = false; };
    grid->SetCells(1, 1, "old");
    openAt(1, 1);
    EXPECT_FALSE(grid->ValidateCell("new"));
    EXPECT_EQ(ShownEditBalloon().Edit, HWND(0));  // nothing to say

    grid->SetInvalidEntryTitle("Not a count");
    grid->SetInvalidEntryText("Type a whole number of individuals.");
    grid->SetInvalidEntryIcon(ieError);
    type("x");
    EXPECT_FALSE(grid->ValidateCell("x"));
    // Read before the next keystroke, which removes the balloon.
    const TEditBalloonInfo b = ShownEditBalloon();
    // The balloon is tied to the window handle of the editor, not to that of the grid.
    EXPECT_EQ(b.Edit, grid->InplaceEditor()->Handle());
    EXPECT_EQ(b.Title, "Not a count");
    EXPECT_EQ(b.Text, "Type a whole number of individuals.");
    EXPECT_EQ(b.Icon, TTI_ERROR);
    // Typing again takes it away.
    type("5");
    EXPECT_EQ(ShownEditBalloon().Edit, HWND(0));
}

// ---- Moving the current cell -----------------------------------------------------------------------

TEST_F(EditingTest, AClickOnACoveredCellOfAMergedBlockMakesItsBaseCellCurrent)
{
    grid->SetOptions(grid->Options() - goRangeSelect);
    // The block starts at column 2, row 2 and spans two by two, so it covers columns 2 to 3 and
    // rows 2 to 3. Cell 3,3 is its far corner.
    grid->MergeCells(2, 2, 2, 2);
    grid->FocusCell(1, 1);
    mouseClick(grid->ClientWidget(), centreOf(3, 3));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    // A cell outside the block becomes current itself, with no redirection.
    mouseClick(grid->ClientWidget(), centreOf(4, 1));
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(EditingTest, ChangingEventsReportAMoveAndMayRefuseIt)
{
    grid->FocusCell(1, 1);
    std::vector<std::string> log;
    bool allow = true;
    // The row and column handlers leave their flag alone, so only the cell handler below decides
    // whether the move happens.
    grid->OnRowChanging = [&](TObject *, int OldRow, int NewRow, bool &) {
        log.push_back("row " + std::to_string(OldRow) + ">" + std::to_string(NewRow));
    };
    grid->OnColChanging = [&](TObject *, int OldCol, int NewCol, bool &) {
        log.push_back("col " + std::to_string(OldCol) + ">" + std::to_string(NewCol));
    };
    // The arguments give row before column, while the log writes column first: a move down from
    // 1,1 arrives as 1, 1, 2, 1 and is logged as "1,1>1,2".
    grid->OnCellChanging = [&](TObject *, int OldRow, int OldCol, int NewRow, int NewCol, bool &Allow) {
        log.push_back("cell " + std::to_string(OldCol) + "," + std::to_string(OldRow) + ">" + std::to_string(NewCol) +
                      "," + std::to_string(NewRow));
        Allow = allow;
    };
    press(Qt::Key_Down);
    // Only the coordinate that changes gets its own event, and that event comes before the one for
    // the cell.
    EXPECT_EQ(log, (std::vector<std::string>{"row 1>2", "cell 1,1>1,2"}));
    EXPECT_EQ(grid->Row(), 2);
    log.clear();
    allow = false;
    press(Qt::Key_Right);
    // The events describe the intended move. They are logged even though the move is refused and
    // the column stays 1.
    EXPECT_EQ(log, (std::vector<std::string>{"col 1>2", "cell 1,2>2,2"}));
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(EditingTest, ADisabledRowIsSkipped)
{
    grid->FocusCell(1, 1);
    grid->SetRowEnabled(2, false);
    press(Qt::Key_Down);
    // Down from row 1 passes over row 2 to row 3, and Up passes over it again on the way back.
    EXPECT_EQ(grid->Row(), 3);
    press(Qt::Key_Up);
    EXPECT_EQ(grid->Row(), 1);
    // With skipping off, a key can land on the disabled row.
    grid->Navigation()->SetSkipDisabledRows(false);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(EditingTest, MovingOffAnOpenEditorCommitsItAndTheNextCellAsksAfresh)
{
    std::vector<int> asked;
    grid->OnGetEditorType = [&](TObject *, int, int ARow, TEditorType &e) {
        asked.push_back(ARow);
        // The two rows use different types, so a type carried over from row 1 would show at the
        // end.
        e = ARow == 2 ? edValidChars : edNormal;
    };
    grid->SetCells(1, 1, "a");
    openAt(1, 1);
    type("b");
    press(Qt::Key_Down);
    // The editor opened with "a" selected, so "b" replaced it; moving down keeps that text and
    // ends the edit.
    EXPECT_EQ(grid->Cells(1, 1), "b");
    EXPECT_FALSE(grid->EditMode());
    press(Qt::Key_F2);
    // One question per opened editor: the move to row 2 asks nothing, and F2 there asks again.
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_EQ(grid->EditControl(), edValidChars);
}

TEST_F(EditingTest, AForcedMoveIsNotRefused)
{
    grid->SetRowEnabled(3, false);
    grid->Navigation()->SetSkipDisabledRows(true);
    grid->FocusCell(1, 2);
    mouseClick(grid->ClientWidget(), centreOf(1, 3));
    EXPECT_EQ(grid->Row(), 2);  // a disabled row refuses the move

    // Set only around the click: the same click on the same disabled row now goes through.
    grid->SetForceSel(true);
    mouseClick(grid->ClientWidget(), centreOf(1, 3));
    grid->SetForceSel(false);
    EXPECT_EQ(grid->Row(), 3);
}

// ---- Focus -------------------------------------------------------------------------------------------

TEST_F(EditingTest, WithAlwaysEditTheGridOpensItsEditorWhenItGetsTheFocusBack)
{
    auto *other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 302, 100, 16);
    settle();
    grid->Navigation()->SetAlwaysEdit(true);
    openAt(2, 2);
    // Closes the editor first, so that if it is open later, the returning focus must have opened
    // it.
    press(Qt::Key_Return);
    ASSERT_FALSE(grid->EditorMode());
    other->SetFocus();
    settle();
    // If the focus had not really left the grid, giving it back would change nothing and the check
    // below would prove nothing.
    ASSERT_TRUE(other->Focused());
    grid->SetFocus();
    settle();
    EXPECT_TRUE(grid->EditorMode());

    // Without AlwaysEdit the focus alone opens nothing.
    press(Qt::Key_Return);
    // Switched off while the editor is closed and before the focus moves, so the same round trip
    // now tests focus alone.
    grid->Navigation()->SetAlwaysEdit(false);
    other->SetFocus();
    settle();
    grid->SetFocus();
    settle();
    EXPECT_FALSE(grid->EditorMode());
}
