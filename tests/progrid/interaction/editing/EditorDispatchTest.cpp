// Which editor a cell gets, how the special editors are laid over the cell and loaded from it,
// and what each writes back when it closes; the combo editor's item list.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "grid/interaction/editing/ProGridEditors.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "framework/controls/Messages.h"

#include <string>
#include <utility>
#include <vector>

// Walks the edit mode through both directions: a cell that stops being editable while its editor
// is open, then the same cell editable again.
TEST_F(EditingTest, UpdateEditModeFollowsWhatTheCurrentCellAllowsNow)
{
    bool editable = true;
    // The handler can only narrow the grid's own answer, never widen it. It holds the flag by
    // reference, so a later assignment takes effect the next time the grid asks.
    grid->OnCanEditCell = [&](TObject *, int, int, bool &CanEdit) { CanEdit = CanEdit && editable; };
    grid->SetCells(2, 3, "old");
    openAt(2, 3);
    ASSERT_TRUE(grid->EditorMode());
    type("new");

    // The cell became read-only while its editor was open: the edit ends with its value kept
    // and editing goes off.
    editable = false;
    // Assigning the flag tells the grid nothing; this call is what makes it ask about the current
    // cell again.
    grid->UpdateEditMode();
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 3), "new");
    EXPECT_FALSE(grid->Options().Contains(goEditing));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);

    // Editable again: editing comes back on for it.
    editable = true;
    grid->UpdateEditMode();
    EXPECT_TRUE(grid->Options().Contains(goEditing));
    press(Qt::Key_F2);
    EXPECT_TRUE(grid->EditorMode());
    // The normal editor and the in-place editor are one object reached through two types, hence
    // the cast.
    EXPECT_EQ(static_cast<TInplaceEdit *>(grid->NormalEdit()), grid->InplaceEditor());
}

// Each test chooses the cell's editor type through OnGetEditorType.
class EditorDispatchTest : public EditingTest
{
protected:
    // Gives every cell the same editor type. The type is captured by value, since the handler
    // outlives this call.
    void use(TEditorType t)
    {
        grid->OnGetEditorType = [t](TObject *, int, int, TEditorType &e) { e = t; };
    }
    TRect cellRect(int ACol, int ARow) { return grid->CellRect(ACol, ARow); }
    // The logs below use std::string, which GoogleTest prints readably when a comparison fails.
    static std::string text(const QString &s) { return s.toStdString(); }
};

TEST_F(EditorDispatchTest, AListComboOnATextThatIsNoItemSelectsTheFirstItemAndReportsIt)
{
    use(edComboList);
    TObject tag;
    // Only the first item carries an object, so the object event can be checked for handing over
    // the right one.
    grid->AddComboStringObject("first", &tag);
    grid->AddComboString("second");
    std::vector<std::string> log;
    grid->OnComboChange = [&](TObject *, int ACol, int ARow, int AItemIndex, const QString &S) {
        log.push_back("change " + std::to_string(ACol) + "," + std::to_string(ARow) + " " +
                      std::to_string(AItemIndex) + " " + text(S));
    };
    grid->OnComboObjectChange = [&](TObject *, int, int, int AItemIndex, const QString &S, TObject *O) {
        log.push_back("object " + std::to_string(AItemIndex) + " " + text(S) + (O == &tag ? " tag" : ""));
    };
    grid->SetCells(2, 3, "neither");
    // The cell's text is not in the list, which is the case that forces the combo to choose for
    // itself.
    EXPECT_EQ(grid->ComboIndex(2, 3), -1);
    openAt(2, 3);
    TGridCombo *combo = grid->Combobox();
    ASSERT_TRUE(combo->Visible());
    EXPECT_EQ(grid->EditCtrl(), combo);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->ItemIndex(), 0);
    // Both events fire once for the forced choice, the plain one before the one with the object.
    EXPECT_EQ(log, (std::vector<std::string>{"change 2,3 0 first", "object 0 first tag"}));
    grid->HideInplaceEdit();
    EXPECT_FALSE(combo->Visible());
    EXPECT_FALSE(combo->Enabled());
    // The forced choice is written back like a chosen one: "neither" is gone although the user
    // picked nothing.
    EXPECT_EQ(grid->Cells(2, 3), "first");

    // A text that is an item selects it, and nothing is reported.
    log.clear();
    grid->SetCells(2, 3, "second");
    openAt(2, 3);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(EditorDispatchTest, TheComboItemListKeepsItsItemsAndThePresetIndex)
{
    grid->AddComboString("a");
    grid->AddComboString("b");
    grid->AddComboString("c");
    EXPECT_EQ(grid->GetComboCount(), 3);
    // An unknown string is reported with false and leaves the list as it was.
    EXPECT_FALSE(grid->RemoveComboString("absent"));
    EXPECT_EQ(grid->GetComboCount(), 3);
    EXPECT_TRUE(grid->RemoveComboString("c"));
    EXPECT_EQ(grid->GetComboCount(), 2);
    EXPECT_EQ(grid->Combobox()->Items()->Get(1), "b");

    // This stores index 1 as the preset. The failed call after it must not reset that to "no
    // selection".
    EXPECT_TRUE(grid->SetComboSelectionString("b"));
    EXPECT_FALSE(grid->SetComboSelectionString("absent"));
    // The preset index stands: both combos open on b for a text that is no item.
    int reports = 0;
    grid->OnComboChange = [&](TObject *, int, int, int, const QString &) { ++reports; };
    // The preset applies to the plain list and to the combo with an edit alike.
    for (TEditorType t : {edComboList, edComboEdit}) {
        use(t);
        grid->SetCells(1, 1, "none of them");
        openAt(1, 1);
        EXPECT_EQ(grid->Combobox()->ItemIndex(), 1);
        grid->HideInplaceEdit();
        // Closing writes the preset item over the text that was no item.
        EXPECT_EQ(grid->Cells(1, 1), "b");
    }
    // Opening on a preset is silent, unlike the fallback to the first item, which is reported.
    EXPECT_EQ(reports, 0);

    grid->ClearComboString();
    EXPECT_EQ(grid->GetComboCount(), 0);
}

TEST_F(EditorDispatchTest, ComboIndexAsksForTheCellsListFirst)
{
    std::vector<std::pair<int, int>> asked;
    // The list is rebuilt for the cell being asked about, as a program with different items per
    // column would do.
    grid->OnGetEditorProp = [&](TObject *, int ACol, int ARow, TEditLink *) {
        asked.push_back({ACol, ARow});
        grid->ClearComboString();
        // Column 1 gets x, y and the other columns p, x, y. The same text "y" is therefore index 1
        // in column 1 and index 2 in column 2, which shows up a lookup in a stale list.
        if (ACol != 1)
            grid->AddComboString("p");
        grid->AddComboString("x");
        grid->AddComboString("y");
    };
    grid->SetCells(1, 1, "y");
    grid->SetCells(2, 1, "y");
    grid->SetCells(3, 1, "z");
    EXPECT_EQ(grid->ComboIndex(1, 1), 1);
    EXPECT_EQ(grid->ComboIndex(2, 1), 2);
    EXPECT_EQ(grid->ComboIndex(3, 1), -1);
    // One question for each call, in the order of the calls, and with the right cell.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    // In column 2 the list is p, x, y, so index 1 writes "x".
    grid->SetComboIndex(2, 2, 1);
    EXPECT_EQ(grid->Cells(2, 2), "x");
}

TEST_F(EditorDispatchTest, TheComboLiesOnTheCellWithTheGridsListSizeLookAndLength)
{
    use(edComboEdit);
    grid->ControlLook()->SetDropDownCount(3);
    grid->SetMaxComboLength(4);
    grid->AddComboString("a rather long item that the cell is far too narrow for");
    grid->Navigation()->SetAutoComboDropSize(true);
    // Without the select-all on opening, typed characters are added to "ab" instead of replacing
    // it; the length check further down needs that.
    grid->Navigation()->SetEditSelectAll(false);
    grid->SetCells(2, 2, "ab");
    openAt(2, 2);
    TGridCombo *combo = grid->Combobox();
    const TRect R = cellRect(2, 2);
    EXPECT_EQ(combo->Left(), R.Left);
    EXPECT_EQ(combo->Top(), R.Top);
    EXPECT_EQ(combo->Width(), R.Width() - 1);
    EXPECT_EQ(combo->Height(), R.Height() - 1);
    EXPECT_EQ(combo->DropDownCount(), 3);
    EXPECT_EQ(combo->Text(), "ab");
    // The grid's default look is a flat one.
    EXPECT_TRUE(combo->Flat());
    EXPECT_TRUE(combo->Etched());
    // CB_GETDROPPEDWIDTH returns the width of the list. The text's width depends on the font, so
    // the check only asks for clearly more than the cell's width.
    EXPECT_GT(int(combo->Perform(CB_GETDROPPEDWIDTH, 0, 0)), combo->Width() + 100);
    EXPECT_FALSE(combo->DroppedDown());
    type("cdef");
    // "ab" plus "cdef" would be six characters; the limit of 4 stops the typing after "cd".
    EXPECT_EQ(combo->Text(), "abcd");
    grid->HideInplaceEdit();
    EXPECT_EQ(grid->Cells(2, 2), "abcd");

    // Opened with DirectComboDrop, the list drops at once.
    grid->MouseActions()->SetDirectComboDrop(true);
    int drops = 0;
    grid->OnComboDropDown = [&](TObject *, int, int) { ++drops; };
    openAt(3, 2);
    // One opening gives one drop event, without a key or click on the arrow.
    EXPECT_EQ(drops, 1);
    // The open list keeps the edit going.
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(combo->Visible());
    EXPECT_TRUE(grid->EditMode());
    // The list is closed by hand so that the test does not end with it open.
    combo->SetDroppedDown(false);
}

TEST_F(EditorDispatchTest, ARefusedComboValueKeepsTheEditorOpenWithItsText)
{
    use(edComboEdit);
    // Return would move on if the value were accepted, so the unchanged column and row below are
    // due to the refusal.
    grid->Navigation()->SetAdvanceOnEnter(true);
    // The handler refuses without touching Value, so the editor keeps "bad" as typed while the
    // cell keeps "old".
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) { Valid = Value != "bad"; };
    grid->SetCells(2, 2, "old");
    openAt(2, 2);
    TGridCombo *combo = grid->Combobox();
    ASSERT_TRUE(combo->Focused());
    combo->SelectAll();
    type("bad");
    press(Qt::Key_Return);
    EXPECT_TRUE(combo->Visible());
    EXPECT_EQ(combo->Text(), "bad");
    EXPECT_TRUE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 2), "old");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(EditorDispatchTest, ScrollingClosesTheComboAndKeepsItsText)
{
    // More rows than the grid can show, so that there is something to scroll.
    grid->SetRowCount(60);
    use(edComboEdit);
    grid->SetCells(1, 2, "old");
    openAt(1, 2);
    TGridCombo *combo = grid->Combobox();
    combo->SelectAll();
    type("new");
    // No events are processed between this call and the checks: the combo is closed and its text
    // written before SetTopRow returns.
    grid->SetTopRow(grid->TopRow() + 1);
    EXPECT_FALSE(combo->Visible());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(1, 2), "new");
}

TEST_F(EditorDispatchTest, RightInAListComboWritesItsItemAndMovesOn)
{
    // Column 2 keeps its default editor type, so the combo belongs to the first cell alone.
    grid->OnGetEditorType = [](TObject *, int ACol, int, TEditorType &e) {
        if (ACol == 1)
            e = edComboList;
    };
    grid->AddComboString("x");
    grid->AddComboString("y");
    grid->SetCells(1, 1, "x");
    grid->SetCells(2, 1, "keep");
    openAt(1, 1);
    TGridCombo *combo = grid->Combobox();
    ASSERT_TRUE(combo->Focused());
    // A drop-down list has no edit part: the letter selects the item that starts with it.
    type("y");
    ASSERT_EQ(combo->ItemIndex(), 1);
    // With no caret to move in such a list, Right is free to end the edit and go to the next cell.
    press(Qt::Key_Right);
    EXPECT_FALSE(combo->Visible());
    EXPECT_EQ(grid->Cells(1, 1), "y");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    // The written item must not land in the cell the cursor moves to.
    EXPECT_EQ(grid->Cells(2, 1), "keep");
}

TEST_F(EditorDispatchTest, SpinEditorsLoadTheCellsNumberAndWriteTheirValueBack)
{
    struct Case
    {
        TEditorType type;
        QString cell, loaded, written;
    };
    // The format shows only in what the float spin writes: 2.5 is loaded as it stands and comes
    // back as "2.50", while the integer spin still writes "12".
    grid->SetFloatFormat("%.2f");
    // The integer spin takes the leading digits, so "12abc" loads 12; "abc" has none and loads 0.
    for (const Case &c : {Case{edSpinEdit, "12abc", "12", "12"}, Case{edSpinEdit, "abc", "0", "0"},
                          Case{edFloatSpinEdit, "2.5", "2.5", "2.50"}}) {
        SCOPED_TRACE(text(c.cell));
        use(c.type);
        grid->SetCells(2, 2, c.cell);
        openAt(2, 2);
        TGridSpin *spin = grid->SpinEdit();
        ASSERT_TRUE(spin->Visible());
        EXPECT_EQ(grid->EditCtrl(), spin);
        EXPECT_EQ(spin->Text(), c.loaded);
        press(Qt::Key_Return);
        EXPECT_FALSE(spin->Visible());
        EXPECT_EQ(grid->Cells(2, 2), c.written);
    }
}

TEST_F(EditorDispatchTest, ASpinThatAllowsAnEmptyValueLeavesTheCellEmpty)
{
    use(edSpinEdit);
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        // The setting is made in the property handler, so it is in force by the time the editor is
        // loaded for the cell.
        grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *) { grid->SpinEdit()->SetAllowEmptyValue(allow); };
        grid->SetCells(2, 2, "12");
        openAt(2, 2);
        grid->SpinEdit()->SelectAll();
        press(Qt::Key_Delete);
        ASSERT_EQ(grid->SpinEdit()->Text(), "");
        press(Qt::Key_Return);
        // An emptied spin writes an empty text when that is allowed, and otherwise falls back to
        // "0".
        EXPECT_EQ(grid->Cells(2, 2), allow ? "" : "0");
    }
}

TEST_F(EditorDispatchTest, APressOnTheCellsSpinArrowStepsTheOpeningEditor)
{
    use(edSpinEdit);
    // The arrows have to be drawn in the cell before any editor is open; otherwise there would be
    // nothing there to press.
    grid->ControlLook()->SetSpinButtonsAlwaysVisible(true);
    grid->MouseActions()->SetDirectEdit(true);
    grid->SetCells(2, 2, "5");
    grid->FocusCell(2, 2);
    std::vector<int> clicks;
    // The sign records the direction: a step up to 6 is logged as 6, a step down to 4 would be -4.
    grid->OnSpinClick = [&](TObject *, int, int, int AValue, bool UpDown) { clicks.push_back(UpDown ? AValue : -AValue); };
    const TRect R = cellRect(2, 2);
    // Five pixels in from the right edge and three below the top is inside the upper arrow.
    mouseClick(grid->ClientWidget(), QPoint(R.Right - 5, R.Top + 3));
    settle();
    TGridSpin *spin = grid->SpinEdit();
    ASSERT_TRUE(spin->Visible());
    EXPECT_EQ(spin->Value(), 6);
    // A single entry shows that the press stepped once, from 5 to 6, and not a second time when
    // the editor took over.
    EXPECT_EQ(clicks, std::vector<int>{6});
    // The next opening by key does not step again.
    press(Qt::Key_Return);
    press(Qt::Key_F2);
    // Return has written 6 to the cell. A step remembered from the click would make this 7.
    EXPECT_EQ(grid->SpinEdit()->Value(), 6);
}

TEST_F(EditorDispatchTest, TheCheckBoxEditorShowsTheCellAndWritesNothing)
{
    use(edCheckBox);
    grid->SetCells(2, 2, "label");
    openAt(2, 2);
    TGridCheckBox *box = grid->CheckEditor();
    ASSERT_TRUE(box->Visible());
    EXPECT_EQ(box->Caption(), "label");
    EXPECT_EQ(box->State(), cbUnchecked);
    // The check box is visible but does not count as the grid's edit control, so code going
    // through EditCtrl() has to expect null here.
    EXPECT_EQ(grid->EditCtrl(), nullptr);
    press(Qt::Key_Space);
    EXPECT_EQ(box->State(), cbChecked);
    grid->HideInplaceEdit();
    EXPECT_FALSE(box->Visible());
    EXPECT_FALSE(grid->EditMode());
    // The box was checked by Space, yet the cell still holds its caption: the state is not written
    // back.
    EXPECT_EQ(grid->Cells(2, 2), "label");
}

TEST_F(EditorDispatchTest, TheButtonEditorCoversTheCellsGridLines)
{
    use(edButton);
    grid->SetCells(3, 2, "push");
    openAt(3, 2);
    TGridButton *button = grid->Btn();
    ASSERT_TRUE(button->Visible());
    const TRect R = cellRect(3, 2);
    // The button starts one pixel further left and up than the cell and ends at its right and
    // bottom edges. A cell at (10, 20, 60, 40) gives a button at (9, 19, 60, 40), whereas the
    // combo stays a pixel inside.
    EXPECT_EQ(TRect(button->Left(), button->Top(), button->Left() + button->Width(), button->Top() + button->Height()),
              TRect(R.Left - 1, R.Top - 1, R.Right, R.Bottom));
    EXPECT_EQ(button->Caption(), "push");
    EXPECT_TRUE(button->Focused());
    grid->HideInplaceEdit();
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(3, 2), "push");
}

TEST_F(EditorDispatchTest, TheEllipsisButtonCanEndTheEditWithTheTextItReturns)
{
    use(edEditBtn);
    // With this set, the click on the button also closes the editor; no Return is needed.
    grid->BtnEdit()->SetStopEditAfterClick(true);
    // S is passed by reference, and what the handler leaves in it becomes the editor's text.
    grid->OnEllipsClick = [](TObject *, int, int, QString &S) { S = "picked"; };
    grid->SetCells(2, 3, "before");
    openAt(2, 3);
    TGridEditBtn *edit = grid->BtnEdit();
    ASSERT_TRUE(edit->Visible());
    EXPECT_EQ(edit->Text(), "before");
    QWidget *button = edit->Button()->ClientWidget();
    mouseClick(button, QPoint(button->width() / 2, button->height() / 2));
    settle();
    EXPECT_FALSE(edit->Visible());
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 3), "picked");
}

TEST_F(EditorDispatchTest, ATypedKeyOpensTheEditorAndReachesIt)
{
    for (TEditorType t : {edEditBtn, edComboEdit, edUnitEditBtn}) {
        SCOPED_TRACE(int(t));
        use(t);
        // An empty cell makes the expected text exactly the typed key, whether or not an editor
        // selects its text on opening.
        grid->SetCells(1, 4, "");
        grid->FocusCell(1, 4);
        type("q");
        settle();
        ASSERT_NE(grid->EditCtrl(), nullptr);
        EXPECT_EQ(grid->EditCtrl()->Text(), "q");
        grid->HideInplaceEdit();
        EXPECT_EQ(grid->Cells(1, 4), "q");
    }
}

TEST_F(EditorDispatchTest, TheUnitEditorSplitsTheCellAndPutsBothPartsBack)
{
    use(edUnitEditBtn);
    // The units may come with the cell.
    grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *) {
        // The handler is asked again at later openings, so the list is cleared first; the units
        // would pile up otherwise.
        grid->BtnUnitEdit()->Units()->Clear();
        grid->BtnUnitEdit()->Units()->Add("kg");
        grid->BtnUnitEdit()->Units()->Add("g");
    };
    TGridUnitEditBtn *unit = grid->BtnUnitEdit();
    grid->SetCells(2, 2, "12.5kg");
    openAt(2, 2);
    ASSERT_TRUE(unit->Visible());
    // "12.5kg" ends in both "kg" and "g". The split has to be 12.5 and kg, not 12.5k and g.
    EXPECT_EQ(unit->Text(), "12.5");
    EXPECT_EQ(unit->UnitID(), "kg");
    press(Qt::Key_Return);
    EXPECT_FALSE(unit->Visible());
    // Number and unit are joined again without a separator, so an unedited cell comes back as it
    // was.
    EXPECT_EQ(grid->Cells(2, 2), "12.5kg");

    openAt(2, 2);
    type("7");
    press(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Cells(2, 2), "12.5kg");

    // A text that no unit ends stays whole and comes back unchanged.
    for (const QString &cell : {QString("12.5"), QString("kgs")}) {
        // "12.5" has no unit at all, and "kgs" contains one but does not end in it; neither may be
        // split.
        grid->SetCells(2, 2, cell);
        openAt(2, 2);
        EXPECT_EQ(unit->Text(), cell);
        EXPECT_EQ(unit->UnitID(), "");
        press(Qt::Key_Return);
        EXPECT_EQ(grid->Cells(2, 2), cell);
    }
}

TEST_F(EditorDispatchTest, ColorTonesReachTheEditorsButtonsAndTheCombo)
{
    TColorTones tones{};
    // The tones differ in value, so a button that took a colour from the wrong tone or field would
    // be noticed.
    tones.Background = TColorTone{0x101010, 0x202020, 0x000000};
    tones.Foreground = TColorTone{0x303030, 0x404040, 0x000000};
    tones.Selected = TColorTone{0x505050, 0x606060, 0xFFFFFF};
    tones.Hover = TColorTone{0x707070, 0x808080, 0x000000};
    tones.Disabled = TColorTone{0x909090, 0xA0A0A0, 0x000000};
    grid->SetColorTones(tones);
    // A generic lambda, because the combo and the editors' buttons are different types that offer
    // the same colour getters.
    auto check = [](auto *b) {
        EXPECT_EQ(b->ButtonColor(), TColor(0x101010));
        // Hover supplies the hot colour and Selected the pressed one; the border comes from the
        // background tone.
        EXPECT_EQ(b->ButtonColorHot(), TColor(0x707070));
        EXPECT_EQ(b->ButtonColorDown(), TColor(0x505050));
        EXPECT_EQ(b->ButtonBorderColor(), TColor(0x202020));
    };
    check(grid->BtnEdit()->Button());
    check(grid->Combobox());
    check(grid->SpinEdit()->Button());
    // The combo's own border follows the grid's colour and not the tones.
    EXPECT_EQ(grid->Combobox()->BorderColor(), grid->Color());
    EXPECT_TRUE(grid->Combobox()->Flat());
    // The classic look of the tones is not one the combo editor flattens itself: it stays flat
    // when it opens.
    use(edComboList);
    openAt(1, 1);
    EXPECT_TRUE(grid->Combobox()->Flat());
}

// The grid drop-down is made above the grid; in a program that never reached it (this one), its
// cells still edit, as plain text.
TEST_F(EditorDispatchTest, AGridDropDownCellEditsAsTextWhileNoGridDropDownIsInUse)
{
    // The test depends on this: with a grid drop-down in use, the cell would open that instead of
    // the text editor.
    ASSERT_EQ(grid->ProGridDropDown(), nullptr);
    use(edProGridDropDown);
    grid->SetCells(2, 3, "old");
    openAt(2, 3);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(static_cast<TInplaceEdit *>(grid->NormalEdit()), grid->InplaceEditor());
    type("new");
    press(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 3), "new");
}
