// The combo cell editor: its end keys, auto-completion, wheel, focus and leaving, and the grid's
// handling of the notifications that combos send it.
#include "grid/interaction/editing/ProGridEditors.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/OnExit.h"

namespace {

// KeyPress compares characters, whereas KeyDown compares virtual key codes, so these are
// characters.
constexpr QChar kTab(9), kEnter(13), kEsc(27);

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid's side

void TProStringGrid::CreateComboEditor()
{
    // The combo is made disabled and hidden, and stays so until an edit opens it over a cell.
    EditCombo = new TGridCombo(this);
    EditCombo->SetParent(this);
    EditCombo->SetEnabled(false);
    EditCombo->SetVisible(false);
    EditCombo->SetIsWinXP(FIsWinXP);
    EditCombo->SetIsVista(IsVistaOrLater() && FIsComCtl6);
}

void TProStringGrid::FireComboChange(int AItemIndex, const QString &ASelection, TObject *AObject)
{
    // Both handlers get the column as RealColIndex gives it, not the grid's current column as it
    // stands.
    const int rc = RealColIndex(Col());
    if (OnComboChange)
        OnComboChange(this, rc, Row(), AItemIndex, ASelection);
    if (OnComboObjectChange)
        OnComboObjectChange(this, rc, Row(), AItemIndex, ASelection, AObject);
}

void TProStringGrid::FireEditorComboChange()
{
    // A typed text that is no item is reported with index -1 and no object, so handlers must not
    // use the index unchecked.
    const int i = EditCombo->ItemIndex();
    if (i >= 0)
        FireComboChange(i, EditCombo->Items()->Get(i), EditCombo->Items()->Objects(i));
    else
        FireComboChange(i, EditCombo->Text(), nullptr);
}

void TProStringGrid::ComboNotification(TMessage &Message)
{
    // A WM_COMMAND with a zero LParam comes from a menu or an accelerator and has no control
    // behind it.
    if (Message.Msg != WM_COMMAND || Message.LParam == 0)
        return;
    const Word code = Message.WParamHi();
    if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE && code != CBN_DROPDOWN && code != CBN_CLOSEUP)
        return;
    // The window handle is turned back into its control. A control that is no combo, or a handle
    // that belongs to none, goes no further.
    TWinControl *source = FindControl(HWND(Message.LParam));
    if (!dynamic_cast<TComboBox *>(source))
        return;
    const int rc = RealColIndex(Col());
    if (EditCombo && source == EditCombo) {
        switch (code) {
        case CBN_SELCHANGE:
        case CBN_EDITCHANGE:
            // Changes that reach the combo while no edit is open are not reported as the user's.
            if (FEditMode)
                FireEditorComboChange();
            break;
        case CBN_CLOSEUP:
            // The list closing commits the edit.
            if (FMouseActions->DirectComboClose()) {
                // The chosen item's text is put into the combo first, so the report and the commit
                // below both work from the choice and not from a half-typed text.
                const int i = EditCombo->ItemIndex();
                if (i >= 0)
                    EditCombo->SetText(EditCombo->Items()->Get(i));
                FireEditorComboChange();
                // Both are set just before the hide, so that HideInplaceEdit finds an open combo
                // edit to finish.
                FEditControl = edComboEdit;
                FEditMode = true;
                {
                    // DirectEdit is off only while the edit is being hidden. The inner block ends
                    // the guard, so the setting is back before the grid takes the focus.
                    const bool direct = FMouseActions->DirectEdit();
                    FMouseActions->SetDirectEdit(false);
                    TOnExit restore{[this, direct] { FMouseActions->SetDirectEdit(direct); }};
                    HideInplaceEdit();
                }
                if (CanFocus())
                    SetFocus();
            }
            ComboCloseUp(Row(), rc);
            break;
        case CBN_DROPDOWN:
            ComboDropDown(Row(), rc);
            break;
        default:
            break;
        }
    }
    if (code == CBN_EDITCHANGE && OnComboChange)
        OnComboChange(this, Col(), Row(), -1, EditCombo ? EditCombo->Text() : QString());
}

// ---------------------------------------------------------------------------------------------
// The editor

TGridCombo::TGridCombo(TComponent *AOwner) : TPsgComboBox(AOwner), FGrid(TGridEditorRules::GridOf(AOwner))
{
    // While WorkMode is set, DoChange may complete the typed text. KeyDown sets it anew for each
    // key.
    WorkMode = true;
    SetButtonWidth(16);
    ItemChange = false;
}

void TGridCombo::SizeDropDownWidth()
{
    // The list starts as wide as the combo and grows with its longest text, leaving more room when
    // a scroll bar is needed. At width 100, a text of 97 without a scroll bar gives 105, since 97
    // is over 95. With one, a text of 80 is over 75 and also gives 105.
    int W = Width();
    TCanvas *c = FGrid->Canvas();
    const bool scrolls = Items()->Count() > DropDownCount();
    for (int i = 0; i < Items()->Count(); ++i) {
        const int T = c->TextWidth(Items()->Get(i));
        if (scrolls && T > W - 25)
            W = T + 25;
        else if (T > W - 5)
            W = T + 8;
    }
    Perform(CB_SETDROPPEDWIDTH, WPARAM(W), 0);
}

void TGridCombo::DoChange()
{
    if (!WorkMode || !FGrid->Lookup())
        return;
    const bool cs = FGrid->LookupCaseSensitive();
    // Only the text before the caret counts as typed. What follows it may be the completion of the
    // previous key, which must not be matched again.
    const QString typed = Text().left(SelStart());
    // The combo's own items first (the item becomes the selected one), then the grid's list.
    const int i = LookupMatch(Items(), typed, cs);
    if (i < 0) {
        CompleteFromLookup(this, FGrid->LookupItems(), cs);
        return;
    }
    // With "Lo" typed and "London" matched, "ndon" is added. The caret is then put at 2 and the 4
    // added characters are selected, so the next key replaces them. The selection is set last
    // because new text moves the caret.
    SetText(typed + Items()->Get(i).mid(typed.size(), 255));
    SetItemIndex(i);
    SetSelStart(int(typed.size()));
    SetSelLength(int(Text().size() - typed.size()));
    ItemIdx = i;
    ItemChange = true;
}

void TGridCombo::WndProc(TMessage &Message)
{
    // While wheelmsg is 0 no message may match it, as 0 is itself a valid message number. A wheel
    // message handled here does not reach the base class, which could step the item again.
    if (FGrid->wheelmsg != 0 && Message.Msg == FGrid->wheelmsg) {
        WheelStep(Message.WheelDelta());
        Message.Result = 0;
        return;
    }
    TPsgComboBox::WndProc(Message);
}

void TGridCombo::WheelStep(int Delta)
{
    // With 3 items, a step down from 2 stays at 2, and one from -1 goes to 0. In an empty list the
    // index stays -1.
    const int i = ItemIndex();
    // Towards the user: the next item, the last one staying; away: the previous, not before the first.
    if (Delta < 0) {
        if (i < Items()->Count() - 1)
            SetItemIndex(i + 1);
    } else if (i > 0) {
        SetItemIndex(i - 1);
    }
    const int n = ItemIndex();
    const QString S = n >= 0 ? Items()->Get(n) : QString();
    // Setting the item from code sends no selection notification, so both events are raised here.
    // They are raised even when the index stood still at an end of the list.
    if (FGrid->OnEditChange)
        FGrid->OnEditChange(FGrid, FGrid->RealColIndex(FGrid->Col()), FGrid->Row(), S);
    FGrid->FireComboChange(n, S, n >= 0 ? Items()->Objects(n) : nullptr);
}

void TGridCombo::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        // The base class answers first and the end keys are settled after it, so its answer cannot
        // replace theirs.
        TPsgComboBox::Dispatch(Message);
        TGridEditorRules::WantEndKeys(Message, TGridEditorRules::WantsTab(FGrid));
        return;
    }
    TPsgComboBox::Dispatch(Message);
}

void TGridCombo::KeyPress(QChar &Key)
{
    // The index is kept so that a selection changed by the typed character can be noticed and
    // reported after the base class has run.
    const int I = ItemIndex();
    // The grid's handler sees the key before Esc, Enter and Tab are blanked below. KeyDown deals
    // with those keys, so the base class gets an empty character for them.
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(this, Key);
    if (Key == kEsc)
        Key = QChar();
    if (Key == kEnter && OnReturnKey)
        OnReturnKey(this);
    if (Key == kEnter || Key == kTab)
        Key = QChar();
    TPsgComboBox::KeyPress(Key);
    const int n = ItemIndex();
    if (n != I)
        FGrid->FireComboChange(n, Text(), n >= 0 ? Items()->Objects(n) : nullptr);
}

void TGridCombo::KeyUp(Word &Key, TShiftState Shift)
{
    // FNoAutoAdvance lasts no longer than the next key released in the combo.
    FGrid->FNoAutoAdvance = false;
    if (Key != VK_RETURN)
        TPsgComboBox::KeyUp(Key, Shift);
    DoChange();
}

bool TGridCombo::TakeValue(Word &Key, bool Enter)
{
    QString T = Text();
    // A refused value leaves the edit open: the combo shows FNewCellText, and Key becomes 0 so
    // that nothing else acts on it. After Enter the whole text is selected for retyping, otherwise
    // the caret goes to its end.
    if (!TGridEditorRules::Validate(FGrid, T)) {
        SetText(FGrid->FNewCellText);
        if (!IsList()) {
            if (Enter)
                SelectAll();
            else
                SetSelStart(int(Text().size()));
        }
        Repaint();
        Key = 0;
        if (Enter)
            TGridEditorRules::NoAutoAdvance(FGrid);
        return false;
    }
    // Once accepted, the value is read back from the cell, which may now hold something other than
    // what was typed. A list combo can only show it if it is an item, and otherwise keeps its
    // selection.
    const QString v = FGrid->CurrentCell();
    if (IsList()) {
        const int i = Items()->IndexOf(v);
        if (i >= 0)
            SetItemIndex(i);
    } else {
        SetText(v);
    }
    return true;
}

void TGridCombo::KeyDown(Word &Key, TShiftState Shift)
{
    Forced = false;
    const bool altDown = Key == VK_DOWN && Shift.Contains(ssAlt);
    bool endKey;
    // In a list combo or an open list Left and Right have no caret to move, so they end the edit.
    // In a closed combo with a text they stay with the caret, and Alt+Down is left out because it
    // opens the list.
    if (IsList() || DroppedDown())
        endKey = Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_LEFT || Key == VK_RIGHT;
    else
        endKey = !altDown && (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR ||
                              Key == VK_NEXT || Key == VK_END || Key == VK_UP || Key == VK_DOWN);
    // After Backspace or Delete no completion may follow, or DoChange would put back what was just
    // removed.
    WorkMode = !(Key == VK_BACK || Key == VK_DELETE);

    // Up and Down leave a closed combo that does not keep them; the edit has been committed in its
    // own cell, so the key ends here and nothing of it reaches the cell the cursor moved to. The
    // value is validated first: refused, the edit stays.
    if ((Key == VK_UP || Key == VK_DOWN) && !altDown && !FGrid->Navigation()->ComboGetUpDown() && !DroppedDown()) {
        // The key is copied before TakeValue and the clearing below, since the grid still needs it
        // to move the cursor.
        const Word k = Key;
        if (!TakeValue(Key, true))
            return;
        Key = 0;
        FGrid->HideInplaceEdit();
        {
            TNavigation *nav = FGrid->Navigation();
            const bool always = nav->AlwaysEdit();
            // AlwaysEdit is off while the grid takes the focus, so that this does not open an
            // editor in the old cell. It is back before GridKeyDown moves the cursor.
            nav->SetAlwaysEdit(false);
            TOnExit restore{[nav, always] { nav->SetAlwaysEdit(always); }};
            if (FGrid->CanFocus())
                FGrid->SetFocus();
        }
        TGridEditorRules::GridKeyDown(FGrid, k);
        return;
    }

    if (!endKey) {
        TPsgComboBox::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        // The cell's text is put back before the edit is discarded, so the combo no longer shows
        // the abandoned value.
        SetText(FGrid->CurrentCell());
        const int i = Items()->IndexOf(Text());
        if (i >= 0)
            SetItemIndex(i);
        // A list combo cannot show a text that is no item: the cell keeps it all the same.
        Key = 0;
        TGridEditorRules::Discard(FGrid);
        return;
    }
    // Every key that ends the edit here writes the cell: the value is validated first.
    if ((Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT ||
         Key == VK_RIGHT) &&
        !TakeValue(Key, Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN))
        return;
    if (Key == VK_TAB && TGridEditorRules::WantsTab(FGrid)) {
        if (!TakeValue(Key, false))
            return;
        if (TGridEditorRules::WantsTabsOption(FGrid)) {
            Key = 0;
            TGridEditorRules::CloseAndTab(FGrid, Shift);
            return;
        }
        // The Tab is posted, not sent, so the grid meets it only after this key has been handled
        // and the edit ended.
        PostMessage(FGrid->Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    if (IsList() || DroppedDown()) {
        {
            // Closing the list here must not commit a second time.
            TMouseActions *ma = FGrid->MouseActions();
            // ComboNotification commits on the list's closing while DirectComboClose is set, so it
            // is off until the hide is over.
            const bool direct = ma->DirectComboClose();
            ma->SetDirectComboClose(false);
            TOnExit restore{[ma, direct] { ma->SetDirectComboClose(direct); }};
            FGrid->HideInplaceEdit();
        }
        // The grid moves by Left or Right here, and clearing the key means that Done below gets 0
        // and does not act on it again.
        if (Key == VK_LEFT || Key == VK_RIGHT) {
            TGridEditorRules::GridKeyDown(FGrid, Key);
            Key = 0;
        }
    } else if (Key == VK_END) {
        // In a closed combo with a text, End only moves the caret, and the edit goes on.
        TPsgComboBox::KeyDown(Key, Shift);
        return;
    }
    const Word k = Key;
    Key = 0;
    TGridEditorRules::Done(FGrid, k, Shift);
}

void TGridCombo::WMSetFocus(TMessage &Message)
{
    // The base class comes first, because taking the focus sets a selection of its own that would
    // override the caret placed here.
    TPsgComboBox::WMSetFocus(Message);
    if (!IsList() && !FGrid->Navigation()->EditSelectAll())
        SetSelStart(int(Text().size()));
    // The edit was opened by a mouse click, so the caret goes to the character under the pointer.
    // The flag is cleared even if the pointer is elsewhere, so one click counts for one focus
    // only.
    if (FGrid->LButFlg) {
        const TPoint p = ScreenToClient(GetCursorPos());
        if (!IsList() && p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height()) {
            const LRESULT at = Perform(EM_CHARFROMPOS, 0, MakeLParam(p.X, p.Y));
            if (at >= 0) {
                SetSelStart(int(at));
                SetSelLength(0);
            }
        }
        FGrid->LButFlg = false;
    }
}

void TGridCombo::DoExit()
{
    // The typed text joins the list unless it is empty or already there in any letter case: with
    // "paris" listed, "Paris" is not added.
    if (FGrid->LookupHistory()) {
        const QString t = Text();
        bool known = false;
        for (int i = 0; i < Items()->Count() && !known; ++i)
            known = Items()->Get(i).compare(t, Qt::CaseInsensitive) == 0;
        if (!t.isEmpty() && !known)
            Items()->Add(t);
    }
    TGridEditorRules::Leave(FGrid);
    TPsgComboBox::DoExit();
}

void TGridCombo::Change()
{
    TPsgComboBox::Change();
    TGridEditorRules::Changed(FGrid, Text());
}
