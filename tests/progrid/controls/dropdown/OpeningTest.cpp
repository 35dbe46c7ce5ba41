// Opening and closing the drop-down: clicks, keys, activation, and what refuses an opening.
#include "tests/progrid/controls/dropdown/DropDownSupport.h"

#include "framework/controls/StdCtrls.h"

#include <cstdlib>
#include <functional>

// Drives a drop-down edit by mouse, keys, window activation and direct calls, and checks whether
// the pop-up is open, which text remains and who has the focus. Losing the activation closes the
// pop-up and records the current value of ticks as its deactivation time, and a click on the
// button is ignored until more than 250 ms have passed since. Tests that open it again therefore
// move ticks on by 1000 first. Calls of settle let pending window events be handled before
// activation or focus is checked. OnDropUp handlers log whether the closing was cancelled and the
// text at that moment.
TEST_F(DropDownForm, ActivatingAnotherWindowCancelsAndLeavesThatWindowActive)
{
    edit->SetText(QStringLiteral("kept"));
    QStringList log;
    edit->OnDropUp = [&](TObject *, bool cancelled) { log << (cancelled ? "cancelled" : "accepted") << edit->Text(); };

    clickArrow();
    ASSERT_TRUE(edit->DroppedDown());
    ASSERT_TRUE(popup()->Visible());
    EXPECT_TRUE(popup()->Active());

    edit->SetEditText(QStringLiteral("typed"));
    // A distinctive time set before the other window opens, so the recorded deactivation time can
    // be recognised below.
    ticks = 123456;
    TForm other(nullptr);
    other.SetBounds(600, 100, 100, 100);
    other.Show();
    settle();
    EXPECT_FALSE(popup()->Visible());
    EXPECT_FALSE(edit->DroppedDown());
    // The text is already restored when OnDropUp runs: the handler reads "kept", not "typed".
    EXPECT_EQ(log, QStringList({"cancelled", "kept"}));
    EXPECT_TRUE(other.Active());
    EXPECT_EQ(popup()->DeActivateTime(), 123456u);
}

// One opening goes through three losses of activation: to a window of the pop-up, to another
// window while blocked, and to that window with cancelling off. Only the last may close it.
TEST_F(DropDownForm, WindowsOfThePopupKeepItOpenAndTheDeactivationSettingDecides)
{
    edit->SetText(QStringLiteral("kept"));
    QStringList log;
    edit->OnDropUp = [&](TObject *, bool cancelled) { log << (cancelled ? "cancelled" : "accepted") << edit->Text(); };
    clickArrow();
    ASSERT_TRUE(edit->DroppedDown());

    // A dialog that belongs to the pop-up.
    TForm dialog(nullptr);
    dialog.SetBounds(500, 300, 100, 80);
    // The link to the pop-up's window has to exist before the dialog is shown, because showing it
    // moves the activation at once.
    dialog.SetWndParent(popup()->Handle());
    EXPECT_EQ(GetParent(dialog.Handle()), popup()->Handle());
    dialog.Show();
    settle();
    ASSERT_TRUE(dialog.Active());
    EXPECT_TRUE(edit->DroppedDown());
    // The pop-up is active again before the dialog is hidden, so hiding it cannot pass the
    // activation to some other window.
    activate(popup());
    dialog.Hide();
    ASSERT_TRUE(edit->DroppedDown());

    // While blocked, activation changes pass unseen.
    TForm other(nullptr);
    other.SetBounds(600, 100, 100, 100);
    popup()->SetBlockActivate(true);
    other.Show();
    settle();
    EXPECT_TRUE(edit->DroppedDown());
    popup()->SetBlockActivate(false);
    // The other window is still active after the blocked step. Without this the activation below
    // would change nothing and the pop-up would have nothing to react to.
    activate(popup());

    // Losing the activation accepts when cancelling is off.
    popup()->SetCancelOnDeActivate(false);
    edit->SetEditText(QStringLiteral("typed"));
    activate(&other);
    EXPECT_FALSE(edit->DroppedDown());
    // A single pair in the log also shows that neither earlier step closed the drop-down.
    EXPECT_EQ(log, QStringList({"accepted", "typed"}));
}

// Each round opens by method, closes by activating the form, then clicks the button after the
// given delay. A delay of exactly 250 is still refused; 251 opens.
TEST_F(DropDownForm, TheButtonDoesNotReopenWithin250msOfTheDeactivation)
{
    // Pressing the button of an open drop-down activates the edit's window first, which closes
    // the pop-up; the click that follows must not open it again at once.
    uint32_t closed = 500000;
    for (const auto &[delay, opens] : {std::pair{100u, false}, {250u, false}, {251u, true}}) {
        SCOPED_TRACE(delay);
        // Rounds start at 510000, 520000 and 530000, far enough apart that one closing cannot
        // affect the next round.
        closed += 10000;
        ticks = closed;
        edit->ShowDropDown();
        ASSERT_TRUE(edit->DroppedDown());
        activate(form);
        ASSERT_FALSE(edit->DroppedDown());
        EXPECT_EQ(popup()->DeActivateTime(), closed);
        ticks = closed + delay;
        clickArrow();
        EXPECT_EQ(edit->DroppedDown(), opens);
        // Only the round with 251 leaves the drop-down open, so only that one has to be closed
        // again.
        if (opens)
            activate(form);
    }
}

TEST_F(DropDownForm, PressOnTheArrowReleasedElsewhereStillOpensButTheRightButtonDoesNot)
{
    mousePress(arrow(), QPoint(5, 5));
    // The release point lies well outside the button, which is 17 wide, so the press alone has to
    // count as the click.
    mouseRelease(arrow(), QPoint(60, 40));
    settle();
    EXPECT_TRUE(edit->DroppedDown());
    activate(form);
    // Moves past the 250 ms, so that the right button is refused for being the right button and
    // not for the time.
    ticks += 1000;
    mouseClick(arrow(), QPoint(5, 5), Qt::RightButton);
    settle();
    EXPECT_FALSE(edit->DroppedDown());
}

// Each case switches one refusal on, tries five ways of opening (the method, the arrow, the text,
// F4 and Alt+Down) and switches it off again. OnBeforeDropDown tells how far an attempt got: the
// edit's own state refuses before it, the OnDropDown handler after it.
TEST_F(DropDownForm, NothingOpensARefusedDropDown)
{
    int before = 0;
    edit->OnBeforeDropDown = [&](TObject *) { ++before; };
    struct Case
    {
        const char *name;
        // Called with true to set up the refusal and with false to undo it, so that the cases do
        // not add up.
        std::function<void(bool)> set;
        bool asksHandler;
    };
    const Case cases[] = {
        {"read-only", [this](bool on) { edit->SetReadOnly(on); }, false},
        {"disabled", [this](bool on) { edit->SetEnabled(!on); }, false},
        {"read-only display", [this](bool on) { edit->SetReadOnly(on); edit->SetEditorEnabled(!on); }, false},
        {"refused by the handler",
         [this](bool on) {
             // The handler refuses through its reference parameter; an empty handler takes the
             // refusal away.
             edit->OnDropDown = on ? TDropDown([](TObject *, bool &accept) { accept = false; }) : TDropDown();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        before = 0;
        c.set(true);
        edit->ShowDropDown();
        clickArrow();
        mouseClick(edit->Widget(), QPoint(10, 10));
        sendKey(edit->Widget(), Qt::Key_F4);
        sendKey(edit->Widget(), Qt::Key_Down, Qt::AltModifier);
        settle();
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_FALSE(popup()->Visible());
        // The handler is asked after the preparations.
        EXPECT_EQ(before > 0, c.asksHandler);
        c.set(false);
        ticks += 1000;
    }
    // With every refusal undone the same edit opens, which shows that the cases failed for their
    // own reason.
    edit->ShowDropDown();
    EXPECT_TRUE(edit->DroppedDown());
}

// Closes the drop-down four ways, by Esc, Enter, Alt+Up and F4, with the keys sent to the pop-up's
// window. After each closing the clock moves on before the next opening.
TEST_F(DropDownForm, EscapeRestoresTheAssignedTextAndEnterKeepsTheTypedOne)
{
    edit->SetText(QStringLiteral("first"));
    QStringList log;
    edit->OnDropUp = [&](TObject *, bool cancelled) { log << (cancelled ? "cancelled" : "accepted") << edit->Text(); };

    // Keys typed in the pop-up reach the edit.
    sendKey(edit->Widget(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->DroppedDown());
    typeText(popup()->Widget(), QStringLiteral("xy"));
    // Read back instead of assumed, because the caret and selection at opening decide whether the
    // typing replaces "first" or is added to it. Only the ending is certain.
    const QString typed = edit->Text();
    ASSERT_TRUE(typed.endsWith(QStringLiteral("xy"))) << typed.toStdString();
    sendKey(popup()->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), QStringLiteral("first"));

    settle();
    ticks += 1000;
    sendKey(edit->Widget(), Qt::Key_F4);
    ASSERT_TRUE(edit->DroppedDown());
    typeText(popup()->Widget(), QStringLiteral("z"));
    const QString second = edit->Text();
    sendKey(popup()->Widget(), Qt::Key_Return);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), second);
    EXPECT_EQ(log, QStringList({"cancelled", "first", "accepted", second}));

    // Alt+Up and F4 in the pop-up close it too; the edit has the focus back.
    settle();
    ticks += 1000;
    clickArrow();
    sendKey(popup()->Widget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(edit->DroppedDown());
    settle();
    EXPECT_TRUE(edit->Focused());
    ticks += 1000;
    clickArrow();
    sendKey(popup()->Widget(), Qt::Key_F4);
    EXPECT_FALSE(edit->DroppedDown());
    // Four closings with two entries each.
    EXPECT_EQ(log.size(), 8);
}

// Opening and closing follow each other without settle in between; adding one would let the
// activation arrive in time and the case would no longer be tested.
TEST_F(DropDownForm, APopupClosedBeforeItsActivationCameGivesTheFocusBackToTheEdit)
{
    // Opened and closed again before the window system's activation of the pop-up is handled,
    // as a quick choice does: the late activation must not leave the program without focus.
    sendKey(edit->Widget(), Qt::Key_F4);
    ASSERT_TRUE(edit->DroppedDown());
    sendKey(popup()->Widget(), Qt::Key_Return);
    ASSERT_FALSE(edit->DroppedDown());
    // Only here are the pending events handled, with the pop-up already closed.
    settle();
    EXPECT_FALSE(popup()->Visible());
    EXPECT_TRUE(form->Active());
    EXPECT_TRUE(edit->Focused());
    // Asks Qt as well as the framework, so that both must agree on where the focus is.
    EXPECT_EQ(QApplication::focusWidget(), edit->Widget());
}

// EditText is the whole content with prefix and suffix, Text the part between them. Cancelling has
// to bring back "$12 %" in full, not just "12".
TEST_F(DropDownForm, TheTextKeepsPrefixAndSuffixOutAndCancelRestoresItWithThem)
{
    edit->SetPrefix(QStringLiteral("$"));
    edit->SetSuffix(QStringLiteral(" %"));
    edit->SetText(QStringLiteral("12"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("$12 %"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    // Assigning the text from code does not count as a change by the user.
    EXPECT_FALSE(edit->Modified());
    int before = 0;
    edit->OnBeforeDropUp = [&](TObject *) { ++before; };
    edit->ShowDropDown();
    edit->SetEditText(QStringLiteral("$99 %"));
    // The prefix and suffix are taken off whatever the edit holds: "$99 %" gives "99".
    EXPECT_EQ(edit->Text(), QStringLiteral("99"));
    edit->HideDropDown(true);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(edit->EditText(), QStringLiteral("$12 %"));
    // Closing a closed drop-down does nothing.
    edit->HideDropDown(true);
    EXPECT_EQ(before, 1);

    // A rewrite the edit blocks raises no change; the next change does.
    int changes = 0;
    edit->OnChange = [&](TObject *) { ++changes; };
    // The block covers one change: "$1 %" leaves the count at 0, and "$2 %" raises it to 1.
    edit->blockNextChange();
    edit->SetEditText(QStringLiteral("$1 %"));
    EXPECT_EQ(changes, 0);
    edit->SetEditText(QStringLiteral("$2 %"));
    EXPECT_EQ(changes, 1);
}

// With the editor disabled, the edit is looked at without and with the focus: the highlight
// appears only with it. Typing is then tried as characters, Backspace, Delete and paste, and none
// may alter the text.
TEST_F(DropDownForm, ADisplayOnlyEditTakesNoTypingAndShowsItsTextHighlighted)
{
    auto *other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(20, 60, 100, 21);
    // Another control takes the focus first, so that the unfocused look can be checked.
    other->SetFocus();
    settle();
    edit->SetText(QStringLiteral("Wide"));
    edit->SetEditorEnabled(false);
    const int x = 6, y = edit->Height() / 2;
    ASSERT_FALSE(edit->Focused());
    EXPECT_NE(shownPixel(edit->Widget(), x, y), rgbOf(clHighlight));

    // A click on the text opens the pop-up; Enter in it closes and gives the edit the focus.
    mouseClick(edit->Widget(), QPoint(30, 10));
    settle();
    ASSERT_TRUE(edit->DroppedDown());
    sendKey(popup()->Widget(), Qt::Key_Return);
    settle();
    ASSERT_FALSE(edit->DroppedDown());
    ASSERT_TRUE(edit->Focused());

    typeText(edit->Widget(), QStringLiteral("abc"));
    sendKey(edit->Widget(), Qt::Key_Backspace);
    sendKey(edit->Widget(), Qt::Key_Delete);
    sendKey(edit->Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("Wide"));

    // White text on the highlight colour, in a black frame.
    const QImage shown = edit->Widget()->grab().toImage();
    auto at = [&](int px, int py) {
        const QRgb p = shown.pixel(px, py);
        return TColor(RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))));
    };
    // At half height, column 2 lies on the black frame and column 4 on the highlight to the left
    // of the letters.
    EXPECT_EQ(at(2, y), clBlack);
    EXPECT_EQ(at(x - 2, y), rgbOf(clHighlight));
    // The letters are smoothed: count the pixels close to the text colour.
    const TColorRef text = ColorToRGB(clHighlightText);
    // A pixel counts when red, green and blue are each less than 48 from the text colour; for a
    // channel of 255 that means 208 or more.
    int textPixels = 0;
    // The ranges begin inside the frame and leave out the outer rows, so that mostly the area of
    // the letters is searched.
    for (int px = 4; px < 60; ++px)
        for (int py = 3; py < edit->Height() - 3; ++py) {
            const TColorRef c = TColorRef(at(px, py));
            textPixels += std::abs(GetRValue(c) - GetRValue(text)) < 48 && std::abs(GetGValue(c) - GetGValue(text)) < 48 &&
                          std::abs(GetBValue(c) - GetBValue(text)) < 48;
        }
    EXPECT_GT(textPixels, 10);

    // F4 opens and closes; Esc closes cancelling.
    ticks += 1000;
    sendKey(edit->Widget(), Qt::Key_F4);
    EXPECT_TRUE(edit->DroppedDown());
    // This F4 goes to the edit and not to the pop-up, so the edit too has to close an open
    // drop-down.
    sendKey(edit->Widget(), Qt::Key_F4);
    EXPECT_FALSE(edit->DroppedDown());
}

// Esc selects the whole text and clears Modified in both rounds; DefaultHandling decides only
// whether the key also reaches the form's Cancel button.
TEST_F(DropDownForm, EscapeInAClosedEditSelectsItAndReachesTheDialog)
{
    auto *cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetBounds(20, 200, 75, 25);
    cancel->SetCancel(true);
    int cancelled = 0;
    cancel->OnClick = [&](TObject *) { ++cancelled; };
    edit->SetText(QStringLiteral("abcdef"));
    edit->SetFocus();
    settle();

    for (bool passOn : {true, false}) {
        SCOPED_TRACE(passOn);
        cancelled = 0;
        edit->SetDefaultHandling(passOn);
        // Starts from a caret without a selection and a modified edit, so that the selected length
        // of 6 and the cleared flag must come from the key.
        edit->SetSelStart(2);
        edit->SetModified(true);
        sendKey(edit->Widget(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(edit->SelLength(), 6);
        EXPECT_FALSE(edit->Modified());
        EXPECT_EQ(cancelled, passOn ? 1 : 0);
    }
}

TEST_F(DropDownForm, EnterMovesOnWhenItActsAsTab)
{
    auto *next = new TEdit(form);
    next->SetParent(form);
    next->SetBounds(20, 60, 100, 21);
    edit->SetFocus();
    settle();
    // Return with the setting still off comes first: the focus has to stay, so the later move is
    // due to ReturnIsTab alone.
    sendKey(edit->Widget(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(edit->Focused());
    edit->SetReturnIsTab(true);
    sendKey(edit->Widget(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(next->Focused());
}

TEST_F(DropDownForm, APressInsideTheSelectionIsHeldBackUntilTheRelease)
{
    edit->SetText(QStringLiteral("abcdefgh"));
    edit->SetFocus();
    settle();
    edit->SelectAll();
    // The point has to lie on the text, away from its start, for the checks on the caret below.
    const QPoint inside(20, 10);
    mousePress(edit->Widget(), inside);
    EXPECT_EQ(edit->SelLength(), 8);
    mouseRelease(edit->Widget(), inside);
    EXPECT_EQ(edit->SelLength(), 0);
    // EM_CHARFROMPOS returns the character index in the low word and the line in the high word. In
    // a single-line edit the line is 0, so the whole result is the index.
    EXPECT_EQ(edit->SelStart(), int(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(inside.x(), inside.y()))));
    // Excludes a caret at the start, which would not show that the click's position was used.
    EXPECT_GT(edit->SelStart(), 0);
}

TEST_F(DropDownForm, WheelTurnsReachThePickerFromTheEditAndThePopup)
{
    mouseWheel(edit->Widget(), QPoint(10, 10), -1);
    mouseWheel(edit->Widget(), QPoint(10, 10), 2);
    // Turns are counted by notch: one turn by -1 gives one step down, one turn by 2 gives two
    // steps up.
    EXPECT_EQ(edit->wheelDown, 1);
    EXPECT_EQ(edit->wheelUp, 2);
    clickArrow();
    mouseWheel(popup()->ClientWidget(), QPoint(5, 5), -1);
    EXPECT_EQ(edit->wheelDown, 2);
}

// Follows a picker that hosts a control of its own from creation through the first opening and
// closing to the loss of that control.
TEST(DropDownPicker, CreationRunsThePickersStepsInOrderAndItsControlTakesTheKeys)
{
    QStringList log;
    // Declared after the log and so destroyed before it: the picker, owned by the form, never
    // outlives the list it was given.
    TForm form(nullptr);
    form.SetBounds(100, 100, 400, 300);
    auto *picker = NewDropDown<TEditPicker>(&form, &log);
    picker->SetParent(&form);
    picker->SetBounds(20, 20, 200, 21);
    EXPECT_EQ(log, QStringList({"form", "button 17", "selection style 1", "component style 4", "own defaults"}));
    EXPECT_EQ(picker->DropDownColor(), clYellow);
    EXPECT_EQ(picker->inner->Color(), TColor(0xF3E5DA));
    EXPECT_EQ(picker->Control(), picker->inner);
    // The creation steps run once.
    picker->AfterConstruction();
    // The second call of AfterConstruction must not add another "form" entry.
    EXPECT_EQ(log.count(QStringLiteral("form")), 1);

    form.Show();
    QCoreApplication::processEvents();
    picker->SetText(QStringLiteral("start"));
    picker->ShowDropDown();
    QCoreApplication::processEvents();
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_TRUE(picker->inner->Focused());
    // The first opening takes the control's size and the border around it.
    EXPECT_EQ(picker->DropDownForm()->Width(), 150);
    // The height grows by the border, 120 + 2 x 1 = 122, but the width stays at the control's 150.
    // The control is therefore narrowed to 148 and keeps its height of 120.
    EXPECT_EQ(picker->DropDownForm()->Height(), 122);
    EXPECT_EQ(picker->inner->BoundsRect(), Rect(1, 1, 149, 121));
    // Keys typed in the hosted control come back to the edit: Enter closes accepting.
    bool cancelled = true;
    picker->OnDropUp = [&](TObject *, bool c) { cancelled = c; };
    sendKey(picker->inner->Widget(), Qt::Key_Return);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_FALSE(cancelled);

    // A freed control is forgotten; the pop-up opens without it.
    delete picker->inner;
    EXPECT_EQ(picker->Control(), nullptr);
    // A negative width asks for automatic sizing again. With no control left to measure, the
    // pop-up takes the edit's width of 200 instead of the earlier 150.
    picker->SetDropDownWidth(-1);
    picker->ShowDropDown();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->DropDownForm()->Width(), 200);
}

TEST_F(DropDownForm, FreeingTheFormWithThePopupOpenIsSafe)
{
    int closed = 0;
    edit->OnDropUp = [&](TObject *, bool) { ++closed; };
    clickArrow();
    ASSERT_TRUE(edit->DroppedDown());
    delete form;
    // The fixture's pointer must not keep the freed address; deleting a null pointer later does
    // nothing.
    form = nullptr;
    // Lets events still queued at the time of the deletion be handled, where a late use of the
    // freed windows would show.
    settle();
    // Freeing an open drop-down is not a closing: OnDropUp is not raised.
    EXPECT_EQ(closed, 0);
}
