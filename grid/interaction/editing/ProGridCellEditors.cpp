// The rules the grid's special editors share, the grid's creation of its combo, spin, edit-button,
// check-box and button editors, and the spin, check-box and button editors themselves.
#include "grid/interaction/editing/ProGridEditors.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/OnExit.h"

namespace {

constexpr QChar kTab(9), kEnter(13), kEsc(27);

// Relies on the four arrow keys having consecutive codes: left, up, right, down.
bool IsArrow(Word Key) { return Key >= VK_LEFT && Key <= VK_DOWN; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared rules

TProStringGrid *TGridEditorRules::GridOf(TComponent *AOwner)
{
    // Each editor here calls this while it is constructed, so a wrong owner fails at once and
    // FGrid is never null afterwards.
    auto *grid = dynamic_cast<TProStringGrid *>(AOwner);
    if (!grid)
        throw Exception(QStringLiteral("A grid cell editor must be owned by its grid"));
    return grid;
}

void TGridEditorRules::Leave(TProStringGrid *Grid)
{
    // An editor can lose the focus while the grid is being torn down; the grid is not called back
    // then.
    if (!Grid->IsDestroying())
        Grid->SpecialEditorLeft();
}

void TGridEditorRules::Changed(TProStringGrid *Grid, const QString &Text)
{
    if (Grid->OnEditChange)
        Grid->OnEditChange(Grid, Grid->Col(), Grid->Row(), Text);
}

bool TGridEditorRules::WantsTab(TProStringGrid *Grid) { return Grid->WantsTab(); }

bool TGridEditorRules::WantsTabsOption(TProStringGrid *Grid) { return Grid->Options().Contains(goTabs); }

// Writes the text to the cell first and validates it there. Text comes back as the grid's new cell
// text whether or not it was valid.
bool TGridEditorRules::Validate(TProStringGrid *Grid, QString &Text)
{
    {
        // Storing the text is no move of the edit: nothing validates meanwhile.
        const bool validating = Grid->FValidating;
        // The earlier value is put back rather than false, so a call made during another
        // validation does not end that one's state. The inner scope restores it before
        // ValidateCell runs.
        Grid->FValidating = true;
        TOnExit restore{[Grid, validating] { Grid->FValidating = validating; }};
        Grid->SetCurrentCell(Text);
    }
    const bool valid = Grid->ValidateCell(Text);
    Text = Grid->FNewCellText;
    return valid;
}

void TGridEditorRules::CloseToGrid(TProStringGrid *Grid)
{
    Grid->HideInplaceEdit();
    if (Grid->CanFocus())
        Grid->SetFocus();
}

void TGridEditorRules::Discard(TProStringGrid *Grid)
{
    {
        // The flag stands only while the edit is being ended, and it is cleared even if that
        // throws.
        Grid->FDiscardEdit = true;
        TOnExit reset{[Grid] { Grid->FDiscardEdit = false; }};
        Grid->DoneInplaceEdit(VK_ESCAPE, TShiftState());
    }
    // Editors that pass their text on while it is typed have changed the cell already.
    const TPoint b = Grid->BaseCell(Grid->RealColIndex(Grid->Col()), Grid->Row());
    // Compared with the text cached for the cell, so an unchanged cell is not written again.
    if (Grid->GetGridCell(b.X, b.Y) != Grid->FCellCache)
        Grid->RestoreCellText();
}

void TGridEditorRules::CloseAndAdvance(TProStringGrid *Grid)
{
    CloseToGrid(Grid);
    Grid->AdvanceCell(Grid->Col(), Grid->Row(), Grid->EditMode(), false, true, false, false);
}

// The grid has the focus again before the move; Shift is passed on as the direction.
void TGridEditorRules::CloseAndTab(TProStringGrid *Grid, TShiftState Shift)
{
    CloseToGrid(Grid);
    Grid->TabNavigate(Shift.Contains(ssShift));
}

void TGridEditorRules::Done(TProStringGrid *Grid, Word Key, TShiftState Shift)
{
    Grid->DoneInplaceEdit(Key, Shift);
    TNavigation *nav = Grid->Navigation();
    // Both settings are needed to reopen the editor, which then opens on whatever cell is current
    // after the edit ended.
    if (nav->AdvanceOnEnter() && nav->AdvanceAutoEdit())
        Grid->ShowInplaceEdit();
}

void TGridEditorRules::GridKeyDown(TProStringGrid *Grid, Word Key) { Grid->Perform(WM_KEYDOWN, Key, 0); }

void TGridEditorRules::WantEndKeys(TMessage &Message, bool Tab)
{
    const Word k = Message.CharCode();
    // Only ever raises the result to 1, so the answer already given for other keys stands. Tab
    // counts only when the caller says so.
    if (k == VK_RETURN || k == VK_ESCAPE || (k == VK_TAB && Tab))
        Message.Result = 1;
}

void TGridEditorRules::FreshEdit(TCustomEdit *Edit)
{
    Edit->SetSelLength(0);
    Edit->SetSelStart(0);
    // Cleared last, so that the edit starts out as unmodified.
    Edit->SetModified(false);
}

void TGridEditorRules::TakeEllipsis(TProStringGrid *Grid, TCustomEdit *Edit)
{
    Edit->SetText(Grid->DoEllipsClick(Edit->Text()));
    Edit->SelectAll();
    Edit->Repaint();
}

// ---------------------------------------------------------------------------------------------
// The grid's side

void TProStringGrid::CreateCellEditors()
{
    // The editors are owned by the grid and parented to it, and start hidden and disabled. The
    // spin editor is not among them: SpinEdit makes it on first use.
    EditCheck = new TGridCheckBox(this);
    EditCheck->SetParent(this);
    EditCheck->SetEnabled(false);
    EditCheck->SetVisible(false);
    EditBtn = new TGridEditBtn(this);
    EditBtn->SetParent(this);
    EditBtn->SetEnabled(false);
    EditBtn->SetVisible(false);
    EditBtn->SetButtonCaption(QStringLiteral("..."));
    EditBtn->SetBorderStyle(bsNone);
    EditBtn->SetIsWinXP(FIsWinXP);
    UnitEditBtn = new TGridUnitEditBtn(this);
    UnitEditBtn->SetParent(this);
    UnitEditBtn->SetEnabled(false);
    UnitEditBtn->SetVisible(false);
    UnitEditBtn->SetButtonCaption(QStringLiteral("..."));
    UnitEditBtn->SetBorderStyle(bsNone);
    UnitEditBtn->SetIsWinXP(FIsWinXP);
    // Capturing the grid is sound because it owns the editor. The handler adds the current cell to
    // the event.
    UnitEditBtn->OnUnitChanged = [this](TObject *Sender, const QString &NewUnit) { UnitChanged(Sender, NewUnit); };
    GridButton = new TGridButton(this);
    GridButton->SetParent(this);
    GridButton->SetEnabled(false);
    GridButton->SetVisible(false);
}

// Deleting null does nothing, so editors that were never made need no test. Each pointer is
// cleared right after its delete, so nothing later reaches a freed editor through it.
void TProStringGrid::DestroyCellEditors()
{
    delete EditCombo;
    EditCombo = nullptr;
    delete EditCheck;
    EditCheck = nullptr;
    delete EditBtn;
    EditBtn = nullptr;
    delete UnitEditBtn;
    UnitEditBtn = nullptr;
    delete GridButton;
    GridButton = nullptr;
    delete FEditSpin;
    FEditSpin = nullptr;
    FreeDropDownEditors();
    DestroyRichEdits();
}

TGridSpin *TProStringGrid::SpinEdit()
{
    // Made on first use in the same hidden, disabled state as the editors from CreateCellEditors.
    if (!FEditSpin) {
        FEditSpin = new TGridSpin(this);
        FEditSpin->SetParent(this);
        FEditSpin->SetEnabled(false);
        FEditSpin->SetVisible(false);
        FEditSpin->SetBorderStyle(bsNone);
        FEditSpin->SetIsWinXP(FIsWinXP);
    }
    return FEditSpin;
}

QString TProStringGrid::DoEllipsClick(const QString &Text)
{
    QString S = Text;
    // Passes the real column index, where the edit-change and unit events pass Col() itself.
    // Without a handler the text comes back unchanged.
    if (OnEllipsClick)
        OnEllipsClick(this, RealColIndex(Col()), Row(), S);
    return S;
}

void TProStringGrid::UnitChanged(TObject *Sender, const QString &NewUnit)
{
    (void)Sender;
    if (OnUnitChanged)
        OnUnitChanged(this, Col(), Row(), NewUnit);
}

// ---------------------------------------------------------------------------------------------
// The spin editor

TGridSpin::TGridSpin(TComponent *AOwner) : TPsgSpinEdit(AOwner), FGrid(TGridEditorRules::GridOf(AOwner))
{
    SetMaxValue(100);
    SetMinValue(0);
    SetIncrement(1);
}

void TGridSpin::ReCreate() { TGridEditorRules::FreshEdit(this); }

// Raises the one event that matches the spin type, with the value in that type. The button
// handlers call it after the inherited click.
void TGridSpin::DoSpinClick(bool UpDown)
{
    const int c = FGrid->Col(), r = FGrid->Row();
    switch (SpinType()) {
    case sptNormal:
        if (FGrid->OnSpinClick)
            FGrid->OnSpinClick(FGrid, c, r, Value(), UpDown);
        break;
    case sptFloat:
        if (FGrid->OnFloatSpinClick)
            FGrid->OnFloatSpinClick(FGrid, c, r, FloatValue(), UpDown);
        break;
    case sptDate:
        if (FGrid->OnDateSpinClick)
            FGrid->OnDateSpinClick(FGrid, c, r, DateValue(), UpDown);
        break;
    case sptTime:
        if (FGrid->OnTimeSpinClick)
            FGrid->OnTimeSpinClick(FGrid, c, r, TimeValue(), UpDown);
        break;
    }
}

void TGridSpin::UpButtonClick(TObject *Sender)
{
    TPsgSpinEdit::UpButtonClick(Sender);
    DoSpinClick(true);
}

void TGridSpin::DownButtonClick(TObject *Sender)
{
    TPsgSpinEdit::DownButtonClick(Sender);
    DoSpinClick(false);
}

void TGridSpin::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        // The inherited answer comes first, so that it cannot overwrite the 1 set below.
        TPsgSpinEdit::Dispatch(Message);
        // Tab as every special editor takes it: with a validation handler too, so that Tab ends
        // the edit through its validation rather than moving the form's focus away.
        TGridEditorRules::WantEndKeys(Message, TGridEditorRules::WantsTab(FGrid));
        return;
    }
    TPsgSpinEdit::Dispatch(Message);
}

void TGridSpin::WMChar(TMessage &Message)
{
    const QChar ch(Message.CharCode());
    // Tab and Enter act on key-down, so their characters are dropped here.
    if (ch == kTab || ch == kEnter) {
        Message.Result = 0;
        return;
    }
    TPsgSpinEdit::WMChar(Message);
}

void TGridSpin::KeyPress(QChar &Key)
{
    // Escape is blanked for the caller too, while Enter keeps its value; neither reaches the spin
    // edit.
    if (Key == kEsc)
        Key = QChar();
    if (Key.isNull() || Key == kEnter)
        return;
    TPsgSpinEdit::KeyPress(Key);
}

// Handles the page keys, Home and End for whole and floating numbers. True means the key was one
// of these, even if the value did not move; false leaves it to the caller.
bool TGridSpin::StepKey(Word Key)
{
    const bool integer = SpinType() == sptNormal;
    if (!(integer || SpinType() == sptFloat))
        return false;
    switch (Key) {
    case VK_PRIOR:
        // A step that would pass the limit is not taken, nor cut to fit: at 95 with increment 10
        // and maximum 100, 105 is too much and 95 stays. The sum is formed in 64 bits so that it
        // cannot overflow near the largest int.
        if (integer && qint64(Value()) + Increment() <= MaxValue())
            SetValue(Value() + Increment());
        else if (!integer && FloatValue() + IncrementFloat() <= MaxFloatValue())
            SetFloatValue(FloatValue() + IncrementFloat());
        break;
    case VK_NEXT:
        if (integer && qint64(Value()) - Increment() >= MinValue())
            SetValue(Value() - Increment());
        else if (!integer && FloatValue() - IncrementFloat() >= MinFloatValue())
            SetFloatValue(FloatValue() - IncrementFloat());
        break;
    // End goes to the minimum and Home to the maximum.
    case VK_END:
        if (integer)
            SetValue(MinValue());
        else
            SetFloatValue(MinFloatValue());
        break;
    case VK_HOME:
        if (integer)
            SetValue(MaxValue());
        else
            SetFloatValue(MaxFloatValue());
        break;
    default:
        return false;
    }
    if (FGrid->OnSpinClick)
        FGrid->OnSpinClick(FGrid, FGrid->Col(), FGrid->Row(), Value(), false);
    return true;
}

// Ends the edit for Escape, Tab, Enter, Up and Down. Escape puts the cached text back without
// validating; the other keys must pass validation before the editor closes or the grid moves on.
void TGridSpin::EndKey(TMessage &Message, Word Key, TShiftState Shift)
{
    Message.SetCharCode(0);
    if (Key == VK_ESCAPE) {
        SetText(TGridEditorRules::CellCache(FGrid));
        // The cell keeps its text, also one the spin would read as another number.
        TGridEditorRules::Discard(FGrid);
        return;
    } else {
        QString T = Text();
        // On failure the editor stays open, showing what the cell now holds with the caret at its
        // end, and the automatic advance is called off. Either way the text is read back from the
        // cell, since validation may have changed it.
        if (!TGridEditorRules::Validate(FGrid, T)) {
            SetText(FGrid->CurrentCell());
            SetSelStart(int(Text().size()));
            TGridEditorRules::NoAutoAdvance(FGrid);
            Repaint();
            return;
        }
        SetText(FGrid->CurrentCell());
    }
    if (Key == VK_TAB && TGridEditorRules::WantsTabsOption(FGrid)) {
        TGridEditorRules::CloseAndTab(FGrid, Shift);
        return;
    }
    if (Key == VK_RETURN && FGrid->Navigation()->AdvanceOnEnter()) {
        TGridEditorRules::CloseAndAdvance(FGrid);
        return;
    }
    // Reached by Up and Down, by Tab when the grid lacks the tabs option and by Enter when it does
    // not advance.
    FGrid->DoneInplaceEdit(Key, Shift);
}

void TGridSpin::WMKeyDown(TMessage &Message)
{
    if (Message.Msg != WM_KEYDOWN) {
        TPsgSpinEdit::WMKeyDown(Message);
        return;
    }
    const Word key = Message.CharCode();
    TShiftState shift = GetShiftState();
    // Mouse button and double-click flags are taken out, so only the modifier keys reach EndKey.
    shift -= TShiftState{ssLeft, ssRight, ssMiddle, ssDouble};
    if (StepKey(key)) {
        // Stepped here: the spin edit's own page steps do not follow, the edit's key handling does.
        TCustomMaskEdit::WMKeyDown(Message);
        return;
    }
    // Up and Down leave the cell rather than step the value; stepping by keyboard is left to
    // StepKey.
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN) {
        EndKey(Message, key, shift);
        return;
    }
    TPsgSpinEdit::WMKeyDown(Message);
}

void TGridSpin::DoExit()
{
    // The grid is told before the inherited exit runs.
    TGridEditorRules::Leave(FGrid);
    TPsgSpinEdit::DoExit();
}

void TGridSpin::Change()
{
    TPsgSpinEdit::Change();
    TGridEditorRules::Changed(FGrid, Text());
}

// ---------------------------------------------------------------------------------------------
// The check box editor

TGridCheckBox::TGridCheckBox(TComponent *AOwner) : TCheckBox(AOwner), FGrid(TGridEditorRules::GridOf(AOwner)) {}

void TGridCheckBox::ReCreate() { SetChecked(false); }

void TGridCheckBox::Dispatch(TMessage &Message)
{
    // The keys that end the edit reach the box rather than moving the form's focus.
    if (Message.Msg == CM_WANTSPECIALKEY && (IsArrow(Message.CharCode()) || Message.CharCode() == VK_RETURN)) {
        Message.Result = 1;
        return;
    }
    TCheckBox::Dispatch(Message);
}

void TGridCheckBox::WMMouseDown(TMessage &Message, TMouseButton Button)
{
    if (Button != mbLeft) {
        TCheckBox::WMMouseDown(Message, Button);
        return;
    }
    // The press toggles the box; the box's own click would toggle it back on the release.
    SetChecked(!Checked());
    // The inherited press is skipped for the left button, so the focus has to be taken here.
    if (CanFocus() && !Focused())
        SetFocus();
}

void TGridCheckBox::KeyDown(Word &Key, TShiftState Shift)
{
    if (Key == VK_SPACE) {
        // Cleared so that no later handling of the key toggles the box again.
        Key = 0;
        SetChecked(!Checked());
        return;
    }
    // Each of these keys closes the editor. Enter then advances, Up and Down are replayed to the
    // grid so that it moves its row, and the rest only close.
    if (Key == VK_RETURN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || IsArrow(Key)) {
        // Key is a reference and is cleared on the next line, so the code is kept for the choice
        // below.
        const Word k = Key;
        Key = 0;
        TGridEditorRules::CloseToGrid(FGrid);
        if (k == VK_RETURN)
            FGrid->AdvanceCell(FGrid->Col(), FGrid->Row(), FGrid->EditMode(), false, true, false, false);
        else if (k == VK_UP || k == VK_DOWN)
            TGridEditorRules::GridKeyDown(FGrid, k);
        return;
    }
    TCheckBox::KeyDown(Key, Shift);
}

void TGridCheckBox::DoExit()
{
    TGridEditorRules::Leave(FGrid);
    TCheckBox::DoExit();
}

// ---------------------------------------------------------------------------------------------
// The button editor

TGridButton::TGridButton(TComponent *AOwner) : TButton(AOwner), FGrid(TGridEditorRules::GridOf(AOwner)) {}

void TGridButton::ReCreate() { SetMouseCapture(false); }

void TGridButton::Dispatch(TMessage &Message)
{
    // Enter is not claimed here, unlike in the check box; the button's own answer applies to it.
    if (Message.Msg == CM_WANTSPECIALKEY && (Message.CharCode() == VK_ESCAPE || IsArrow(Message.CharCode()))) {
        Message.Result = 1;
        return;
    }
    TButton::Dispatch(Message);
}

// Edit mode is switched off before the grid takes the focus back.
void TGridButton::CloseButton()
{
    SetVisible(false);
    SetEnabled(false);
    FGrid->SetEditMode(false);
    if (FGrid->CanFocus())
        FGrid->SetFocus();
}

// The caption carries the cell's text: it goes to the handler, and the result becomes both the new
// caption and the cell's content.
void TGridButton::Ellipsis()
{
    SetCaption(FGrid->DoEllipsClick(Caption()));
    FGrid->SetCurrentCell(Caption());
}

void TGridButton::KeyDown(Word &Key, TShiftState Shift)
{
    if (IsArrow(Key)) {
        const Word k = Key;
        Key = 0;
        // The grid handles the arrow while the button is still open, and gets the matching key-up
        // once it is closed. Both are sent, not posted, so this order holds.
        SendMessage(FGrid->Handle(), WM_KEYDOWN, k, 0);
        CloseButton();
        SendMessage(FGrid->Handle(), WM_KEYUP, k, 0);
        return;
    }
    if (Key == VK_ESCAPE) {
        Key = 0;
        CloseButton();
        // The cell gets its text back before the grid is given the Escape.
        FGrid->RestoreCellText();
        SendMessage(FGrid->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        return;
    }
    TButton::KeyDown(Key, Shift);
}

void TGridButton::KeyUp(Word &Key, TShiftState Shift)
{
    // The inherited release runs first; Space then opens the ellipsis just as a click does.
    TButton::KeyUp(Key, Shift);
    if (Key != VK_SPACE)
        return;
    Ellipsis();
    // The handler may have moved the focus, for instance by showing a dialog.
    if (CanFocus())
        SetFocus();
    Repaint();
}

void TGridButton::WMMouseUp(TMessage &Message, TMouseButton Button)
{
    // Worked out before the inherited call, whose click handling may resize the button. With a
    // width of 20, x from 0 to 19 counts; a release outside does not open the ellipsis.
    const bool onButton =
        Message.XPos() >= 0 && Message.YPos() >= 0 && Message.XPos() < Width() && Message.YPos() < Height();
    TButton::WMMouseUp(Message, Button);
    if (Button == mbLeft && onButton && Parent() == FGrid)
        Ellipsis();
}
