// The spin, edit-button, unit, check-box and button cell editors, and how the grid makes them.
#include "tests/progrid/interaction/celleditors/CellEditorsFixture.h"
#include "framework/controls/Messages.h"
#include "framework/os/Clipbrd.h"
#include "grid/core/cells/ProGridFixedEdit.h"

#include <algorithm>
#include <tuple>
#include <vector>

using SpinEditorTest = CellEditorTest;
using EditBtnEditorTest = CellEditorTest;
using ButtonEditorTest = CellEditorTest;

// Drives the spin, edit-button, unit, check-box and button editors on a focused grid. A test sets
// the editor's properties and the cell's text first, because open copies that text into the
// control as it lays it over the cell. Keys, typed text, clicks and messages then go in, and the
// checks compare three things: what the editor shows, what the cell holds and whether the edit is
// still open. Grid handlers stay in place until replaced, so a test that goes from refusal to
// acceptance clears its handler in between.
TEST_F(CellEditorTest, TheGridMakesItsEditorsHiddenAndDisabledInOrderAndTheSpinEditorOnFirstUse)
{
    std::vector<TWinControl *> made = {grid->Combobox(), grid->CheckEditor(), grid->BtnEdit(),
                                       grid->BtnUnitEdit(), grid->Btn()};
    for (TWinControl *c : made) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Parent(), grid);
        EXPECT_EQ(c->Owner(), grid);
        EXPECT_FALSE(c->Visible());
        EXPECT_FALSE(c->Enabled());
    }
    // Gives the position in the grid's component list, or -1 for a component that is not in it.
    auto index = [&](TComponent *c) {
        for (int i = 0; i < grid->ComponentCount(); ++i)
            if (grid->Components(i) == c)
                return i;
        return -1;
    };
    // The two fixed-cell editors belong between the combo and the check box, although the list of
    // hidden editors above leaves them out.
    const std::vector<int> order = {index(grid->Combobox()),    index(grid->FixedCellEdit()),
                                    index(grid->FixedCellCombo()), index(grid->CheckEditor()),
                                    index(grid->BtnEdit()),     index(grid->BtnUnitEdit()), index(grid->Btn())};
    // Sorted means only that the positions rise, so other components may sit between the editors.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(grid->BtnEdit()->ButtonCaption(), "...");
    EXPECT_EQ(grid->BtnEdit()->BorderStyle(), bsNone);
    EXPECT_EQ(grid->Combobox()->ButtonWidth(), 16);

    // The count taken before the first SpinEdit call shows creation on demand: that call adds one
    // component, and the next call returns the same pointer.
    const int before = grid->ComponentCount();
    TGridSpin *spin = grid->SpinEdit();
    EXPECT_EQ(grid->ComponentCount(), before + 1);
    EXPECT_EQ(grid->SpinEdit(), spin);
    EXPECT_EQ(spin->Parent(), grid);
    EXPECT_FALSE(spin->Visible());
    EXPECT_FALSE(spin->Enabled());
    EXPECT_EQ(spin->MaxValue(), 100);
    EXPECT_EQ(spin->Increment(), 1);
}

TEST(CellEditors, AnEditorNeedsItsGridAsOwner)
{
    // A form is a valid component owner but no grid, so the constructor has to throw instead of
    // making an editor that belongs to no grid.
    TForm form(nullptr);
    EXPECT_THROW(TGridEditBtn{&form}, Exception);
}

TEST_F(SpinEditorTest, PageKeysStepOnlyWithinTheRangeAndEndAndHomeGoToItsBounds)
{
    std::vector<std::tuple<int, int, bool>> clicks;
    grid->OnSpinClick = [&](TObject *, int, int, int V, bool Up) { clicks.emplace_back(V, V, Up); };
    TGridSpin *spin = grid->SpinEdit();
    spin->SetIncrement(5);
    spin->SetMinValue(3);
    spin->SetMaxValue(100);
    grid->SetCells(1, 1, "99");
    open(edSpinEdit, spin, 1, 1);
    struct Step
    {
        int key;
        int value;
    };
    // Traced with a step of 5 and the range 3 to 100: Page Up from 99 would give 104, so the value
    // stays 99 and is not cut to 100. End goes to the minimum 3, Page Down would give -2 and is
    // dropped, Home goes to the maximum 100, and Page Down then gives 95.
    for (const Step s : {Step{Qt::Key_PageUp, 99}, Step{Qt::Key_End, 3}, Step{Qt::Key_PageDown, 3},
                         Step{Qt::Key_Home, 100}, Step{Qt::Key_PageDown, 95}}) {
        press(s.key);
        EXPECT_EQ(spin->Value(), s.value) << s.key;
    }
    // From 95 the step lands exactly on 100, which shows that the bound itself may be reached.
    spin->SetValue(95);
    press(Qt::Key_PageUp);
    EXPECT_EQ(spin->Value(), 100);
    // Six keys give six reports, including the two steps that would have left the range and
    // changed nothing.
    ASSERT_EQ(clicks.size(), 6u);
    EXPECT_EQ(std::get<0>(clicks.back()), 100);
    // The flag is false although this Page Up raised the value, so a handler cannot read the
    // direction of this key from it.
    EXPECT_FALSE(std::get<2>(clicks.back()));
    EXPECT_TRUE(grid->EditMode());
}

TEST_F(SpinEditorTest, TheArrowButtonsReportTheValueOfTheSpinsKind)
{
    std::vector<std::pair<double, bool>> clicks;
    grid->OnFloatSpinClick = [&](TObject *, int ACol, int ARow, double V, bool Up) {
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 3);
        clicks.emplace_back(V, Up);
    };
    TGridSpin *spin = grid->SpinEdit();
    // The kind decides which event reports a click: with sptFloat it is OnFloatSpinClick, and the
    // step comes from the float increment.
    spin->SetSpinType(sptFloat);
    spin->SetIncrementFloat(0.5);
    grid->SetCells(2, 3, "2");
    open(edFloatSpinEdit, spin, 2, 3);
    spin->Button()->UpButton()->Click();
    spin->Button()->DownButton()->Click();
    spin->Button()->DownButton()->Click();
    // From 2 the clicks give 2.5, 2.0 and 1.5. Halves are exact in binary, so comparing the
    // doubles with == is sound.
    EXPECT_EQ(clicks, (std::vector<std::pair<double, bool>>{{2.5, true}, {2.0, false}, {1.5, false}}));
}

TEST_F(SpinEditorTest, EndKeysValidateARefusalStopsTheKeyAndEscPutsTheCellsTextBack)
{
    // With advance on Enter switched on, a cursor that stays put after Return can only be the work
    // of the refusal.
    grid->Navigation()->SetAdvanceOnEnter(true);
    grid->SetCells(1, 1, "5");
    grid->OnCellValidate = [](TObject *, int, int, QString &, bool &Valid) { Valid = false; };
    TGridSpin *spin = grid->SpinEdit();
    spin->SetSpinType(sptNormal);
    open(edSpinEdit, spin, 1, 1);
    spin->SelectAll();
    type("42");
    // The key only goes down here, so that the mark set by the refusal can be read before a key
    // release comes.
    keyDown(Qt::Key_Return);
    EXPECT_TRUE(grid->NoAutoAdvance());
    // The refused 42 is dropped for the cell's own 5, and the caret stands behind that one
    // character.
    EXPECT_EQ(spin->Text(), "5");
    EXPECT_EQ(spin->SelStart(), 1);
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 1);

    // The refusal opened no other editor over the spin: an accepted value is the cell's.
    EXPECT_FALSE(grid->EditorMode());
    grid->OnCellValidate = nullptr;
    spin->SelectAll();
    type("6");
    // The Return pressed above is still down for the grid. Its release has to arrive before the
    // next key, so that Down starts without the earlier refusal.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(keys(), &up);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->Cells(1, 1), "6");
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 2);

    open(edSpinEdit, spin, 1, 1);
    spin->SelectAll();
    type("7");
    press(Qt::Key_Escape);
    // Esc resets the control's text as well as ending the edit; the typed 7 reaches neither the
    // editor nor the cell.
    EXPECT_EQ(spin->Text(), "6");
    EXPECT_EQ(grid->Cells(1, 1), "6");
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());

    // Accepted: the value stays and Enter moves on.
    open(edSpinEdit, spin, 1, 1);
    spin->SelectAll();
    type("8");
    press(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 1), "8");
    EXPECT_FALSE(grid->EditMode());
    // Enter moves one column to the right, from 1 to 2, and leaves the row alone.
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(EditBtnEditorTest, TheEllipsisButtonTakesTheEventsTextAndWithStopEditAfterClickEndsTheEdit)
{
    // Both rounds use the same editor object, so the first has to end its edit before the second
    // opens one.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        TGridEditBtn *edit = grid->BtnEdit();
        edit->SetStopEditAfterClick(stop);
        bool editing = false;
        grid->OnEllipsClick = [&](TObject *, int ACol, int ARow, QString &S) {
            EXPECT_EQ(ACol, 1);
            EXPECT_EQ(ARow, 2);
            // Records the edit state while the handler runs: even with StopEditAfterClick the edit
            // ends only after the event.
            editing = grid->EditMode();
            S += "!";
        };
        grid->SetCells(1, 2, "abc");
        open(edEditBtn, edit, 1, 2);
        QWidget *button = edit->Button()->ClientWidget();
        mouseClick(button, QPoint(button->width() / 2, button->height() / 2));
        settle();
        EXPECT_TRUE(editing);
        EXPECT_EQ(edit->Text(), "abc!");
        EXPECT_EQ(grid->EditMode(), !stop);
        EXPECT_EQ(grid->Focused(), stop);
        if (!stop) {
            // All four characters of "abc!" are selected, ready to be typed over.
            EXPECT_EQ(edit->SelLength(), 4);
            grid->HideInplaceEdit();
        }
    }
}

TEST_F(EditBtnEditorTest, NumberTypesFilterTypedCharactersAndEnterStoresTheValidatedText)
{
    grid->SetCells(1, 1, "");
    // Valid is left as it came in, so the value is accepted in its rewritten form.
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &) { Value = "<" + Value + ">"; };
    TGridEditBtn *edit = grid->BtnEdit();
    open(edNumericEditBtn, edit, 1, 1);
    type("-1a-2");
    // The minus sign is taken only at the front: of "-1a-2" the letter and the second minus are
    // dropped, which leaves "-12".
    EXPECT_EQ(edit->Text(), "-12");
    press(Qt::Key_Return);
    // The filter applies to typing only. The validated text goes into the editor and the cell with
    // its angle brackets.
    EXPECT_EQ(edit->Text(), "<-12>");
    EXPECT_EQ(grid->Cells(1, 1), "<-12>");
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
}

TEST_F(EditBtnEditorTest, PasteTakesTheClipboardTextIntoTheCellAndTheEventsMayRefuseIt)
{
    grid->SetCells(1, 1, "ab");
    TGridEditBtn *edit = grid->BtnEdit();
    open(edEditBtn, edit, 1, 1);
    // The caret goes behind "ab", so the paste appends and does not replace.
    edit->SetSelStart(2);
    Clipboard()->SetAsText("xy\r\n");
    TObject *sender = nullptr;
    grid->OnClipboardPaste = [&](TObject *S, bool &) { sender = S; };
    edit->Perform(WM_PASTE);
    EXPECT_EQ(sender, edit);
    // The line break at the end of the clipboard text is left out, which makes "abxy" with the
    // caret at 4.
    EXPECT_EQ(edit->Text(), "abxy");
    EXPECT_EQ(edit->SelStart(), 4);
    // A paste writes the cell at once, with no key needed to end the edit.
    EXPECT_EQ(grid->Cells(1, 1), "abxy");
    grid->OnClipboardPaste = [](TObject *, bool &Allow) { Allow = false; };
    edit->Perform(WM_PASTE);
    EXPECT_EQ(edit->Text(), "abxy");
}

TEST_F(EditBtnEditorTest, EscInAUnitEditorPutsTheCellsWholeTextIntoTheTextPart)
{
    TGridUnitEditBtn *unit = grid->BtnUnitEdit();
    unit->Units()->Clear();
    unit->Units()->Add("kg");
    unit->Units()->Add("lb");
    std::vector<QString> units;
    grid->OnUnitChanged = [&](TObject *, int, int, const QString &U) { units.push_back(U); };
    grid->SetCells(1, 1, "12kg");
    open(edUnitEditBtn, unit, 1, 1);
    // Opening put the whole "12kg" into the text part; this call splits it into "12" and the unit
    // "kg".
    unit->SetTextAndUnit("12kg");
    ASSERT_EQ(unit->Text(), "12");
    unit->SelectAll();
    type("7");
    // The unit menu's second item.
    unit->Perform(WM_COMMAND, MakeWParam(2, 0));
    EXPECT_EQ(unit->UnitID(), "lb");
    // Only the menu choice is reported. Setting the unit to "kg" from code a few lines above
    // raised no event.
    EXPECT_EQ(units, std::vector<QString>{"lb"});
    press(Qt::Key_Escape);
    EXPECT_EQ(unit->UnitID(), "");
    EXPECT_EQ(unit->Text(), "12kg");
    // The unit is now empty and the text part holds "12kg", so joining the two still gives the
    // cell's value.
    EXPECT_EQ(unit->TextAndUnit(), grid->Cells(1, 1));
    EXPECT_FALSE(grid->EditMode());
}

TEST_F(EditBtnEditorTest, ARefusedUnitValueShowsTheCellsValueSplitIntoTextAndUnitAgain)
{
    TGridUnitEditBtn *unit = grid->BtnUnitEdit();
    unit->Units()->Clear();
    unit->Units()->Add("kg");
    unit->Units()->Add("lb");
    grid->SetCells(1, 1, "12kg");
    grid->OnCellValidate = [](TObject *, int, int, QString &, bool &Valid) { Valid = false; };
    open(edUnitEditBtn, unit, 1, 1);
    unit->SetTextAndUnit("12kg");
    unit->SelectAll();
    type("7");
    // Both parts are changed, so the refusal has to restore both of them.
    unit->SetUnitID("lb");
    press(Qt::Key_Return);
    EXPECT_TRUE(grid->EditMode());
    // Unlike Esc, a refusal splits the cell's value again: "12" and "kg" go back to their own
    // parts.
    EXPECT_EQ(unit->Text(), "12");
    EXPECT_EQ(unit->UnitID(), "kg");
    EXPECT_EQ(grid->Cells(1, 1), "12kg");

    // Accepted: the value with its unit is the cell's.
    grid->OnCellValidate = nullptr;
    unit->SelectAll();
    type("3");
    press(Qt::Key_Return);
    // The refusal had put the unit back to "kg", so typing 3 alone is stored as "3kg".
    EXPECT_EQ(grid->Cells(1, 1), "3kg");
    EXPECT_FALSE(grid->EditMode());
}

TEST_F(ButtonEditorTest, SpaceTogglesTheCheckBoxAndEnterGivesTheFocusBackToTheGrid)
{
    TGridCheckBox *box = grid->CheckEditor();
    box->ReCreate();
    grid->SetCells(1, 1, "Yes");
    open(edCheckBox, box, 1, 1);
    EXPECT_EQ(box->Caption(), "Yes");
    // The cell's text serves as the caption only; "Yes" does not tick the box.
    EXPECT_FALSE(box->Checked());
    // The odd number of presses leaves the box ticked, so a single toggle by the click below has
    // to clear it.
    for (bool state : {true, false, true}) {
        press(Qt::Key_Space);
        EXPECT_EQ(box->Checked(), state);
    }
    // A click toggles it once.
    mouseClick(box->Widget(), QPoint(5, box->Height() / 2));
    EXPECT_FALSE(box->Checked());
    press(Qt::Key_Return);
    EXPECT_TRUE(grid->Focused());
    EXPECT_FALSE(grid->EditMode());
    // Toggling changed the box but not the cell, which keeps its text after the edit ends.
    EXPECT_EQ(grid->Cells(1, 1), "Yes");

    // Down ends the edit and moves the cursor.
    open(edCheckBox, box, 1, 1);
    press(Qt::Key_Down);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(ButtonEditorTest, AnArrowReachesTheGridAndClosesTheButton)
{
    TGridButton *button = grid->Btn();
    grid->SetCells(2, 2, "Go");
    open(edButton, button, 2, 2);
    press(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);
    // The fixture hides and disables the control in its HideCellEditor override, so this also
    // shows that the arrow went through the grid's commit step.
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
}

TEST_F(ButtonEditorTest, AClickPutsTheEventsTextOnTheButtonAndInTheCellAndEscPutsTheOldTextBack)
{
    TGridButton *button = grid->Btn();
    grid->SetCells(2, 2, "Go");
    // The event receives the cell's text and its change is taken over: "Go" becomes "Gone".
    grid->OnEllipsClick = [](TObject *, int, int, QString &S) { S = S + "ne"; };
    open(edButton, button, 2, 2);
    mouseClick(button->Widget(), QPoint(button->Width() / 2, button->Height() / 2));
    EXPECT_EQ(button->Caption(), "Gone");
    EXPECT_EQ(grid->Cells(2, 2), "Gone");
    press(Qt::Key_Escape);
    // The click had already stored "Gone", so Esc has to write the old text back into the cell and
    // not merely drop the edit.
    EXPECT_EQ(grid->Cells(2, 2), "Go");
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_TRUE(grid->Focused());
}
