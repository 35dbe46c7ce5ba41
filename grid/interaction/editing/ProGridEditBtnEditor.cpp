// The edit-with-button and unit cell editors: the ellipsis button, the typed-character filters,
// paste, the end keys with validation, the cursor walk out of the cell, auto-completion.
#include "grid/interaction/editing/ProGridEditors.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/OnExit.h"

namespace {

constexpr QChar kTab(9), kEnter(13);

// The number filter of a number editor type; true for a character that may be typed (a refused
// one beeps where the grid's own editor beeps).
bool NumberEditorChar(TEditorType Type, QChar Ch, const QString &Text, const QString &Sel, int SelStart)
{
    TEditorType filter;
    switch (Type) {
    case edNumericEditBtn:
    case edNumericUnitEditBtn:
        filter = edNumeric;
        break;
    case edFloatEditBtn:
    case edFloatUnitEditBtn:
        filter = edFloat;
        break;
    default:
        return true;
    }
    bool beep = false;
    if (NumberCharAllowed(filter, Ch, Text, Sel, SelStart, GetShiftState().Contains(ssCtrl), beep))
        return true;
    if (beep)
        MessageBeep(0);
    return false;
}

bool IsEndKey(Word Key)
{
    switch (Key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The edit-button editor

TGridEditBtn::TGridEditBtn(TComponent *AOwner) : TPsgEditBtn(AOwner), FGrid(TGridEditorRules::GridOf(AOwner))
{
    WorkMode = true;
    OnClickBtn = [this](TObject *Sender) { EllipsButtonClick(Sender); };
}

void TGridEditBtn::ReCreate() { TGridEditorRules::FreshEdit(this); }

void TGridEditBtn::EllipsButtonClick(TObject *Sender)
{
    (void)Sender;
    TGridEditorRules::TakeEllipsis(FGrid, this);
    if (FStopEditAfterClick)
        TGridEditorRules::CloseToGrid(FGrid);
}

void TGridEditBtn::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        TPsgEditBtn::Dispatch(Message);
        TGridEditorRules::WantEndKeys(Message, TGridEditorRules::WantsTab(FGrid));
        return;
    case WM_PASTE:
        if (EditorEnabled() && !ReadOnly())
            Paste();
        return;
    default:
        TPsgEditBtn::Dispatch(Message);
    }
}

void TGridEditBtn::Paste()
{
    QString New;
    int selStart = 0, selLen = 0;
    if (!PreparePaste(FGrid, this, Text(), SelStart(), SelLength(), 0, New, selStart, selLen))
        return;
    SetText(New);
    FGrid->SetCurrentEditText(Text());
    SetSelStart(selStart);
    SetSelLength(selLen);
}

void TGridEditBtn::WMChar(TMessage &Message)
{
    const QChar ch(Message.CharCode());
    if (ch == kEnter || ch == kTab) {
        Message.Result = 1;
        return;
    }
    if (!NumberEditorChar(FGrid->EditControl(), ch, Text(), SelText(), SelStart()))
        return;
    TPsgEditBtn::WMChar(Message);
}

void TGridEditBtn::KeyPress(QChar &Key)
{
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(FGrid, Key);
    if (Key == kTab)
        return;
    TPsgEditBtn::KeyPress(Key);
}

void TGridEditBtn::WMDblClk(TMessage &Message, TMouseButton Button)
{
    TPsgEditBtn::WMDblClk(Message, Button);
    if (Button == mbLeft && FGrid->OnDblClickCell)
        FGrid->OnDblClickCell(FGrid, FGrid->Row(), FGrid->Col());
}

void TGridEditBtn::KeyDown(Word &Key, TShiftState Shift)
{
    const bool endKey = IsEndKey(Key);
    if (!endKey && FGrid->OnKeyDown)
        FGrid->OnKeyDown(FGrid, Key, Shift);
    WorkMode = !(Key == VK_BACK || Key == VK_DELETE);
    FSelKeyDown = SelStart();
    if (Shift.Contains(ssCtrl) || !endKey) {
        TPsgEditBtn::KeyDown(Key, Shift);
        return;
    }
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key != VK_ESCAPE) {
        QString T = Text();
        const bool valid = TGridEditorRules::Validate(FGrid, T);
        SetText(T);
        if (!valid) {
            SelectAll();
            Repaint();
            Key = 0;
            return;
        }
    }
    const Word k = Key;
    Key = 0;
    if (k == VK_RETURN && FGrid->Navigation()->AdvanceOnEnter()) {
        TGridEditorRules::CloseAndAdvance(FGrid);
        return;
    }
    if (k == VK_TAB && TGridEditorRules::WantsTab(FGrid)) {
        if (TGridEditorRules::WantsTabsOption(FGrid)) {
            TGridEditorRules::CloseAndTab(FGrid, Shift);
            return;
        }
        PostMessage(FGrid->Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    if (k == VK_ESCAPE) {
        SetText(TGridEditorRules::CellCache(FGrid));
        TGridEditorRules::Discard(FGrid);
        return;
    }
    FGrid->DoneInplaceEdit(k, Shift);
}

bool TGridEditBtn::CursorWalk(Word &Key)
{
    TNavigation *nav = FGrid->Navigation();
    const TShiftState shift = GetShiftState();
    if (!nav->CursorWalkEditor() || shift.Contains(ssShift) || shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return false;
    const int len = int(Text().size());
    const bool noSel = SelLength() == 0;
    const bool right = Key == VK_RIGHT && noSel && FSelKeyDown == len;
    const bool left = Key == VK_LEFT && noSel && FSelKeyDown == 0;
    if (!right && !left)
        return false;
    Key = 0;
    TProStringGrid *g = FGrid;
    const int c = g->Col(), r = g->Row();
    // A cell control beside the cell takes the cursor directly; elsewhere the cursor advances.
    int target = -1;
    if (right && c < g->ColCount() - g->FixedRightCols() - 1) {
        const int S = g->CellSpan(g->RealColIndex(c), r).X;
        if (g->HasCellControl(g->RealColIndex(c + S + 1), r))
            target = c + S + 1;
    } else if (left && c > g->FixedCols() && g->HasCellControl(g->RealColIndex(c - 1), r)) {
        target = c - 1;
    }
    if (target >= 0) {
        if (g->ValidateCell(Text())) {
            g->HideInplaceEdit();
            g->SetCol(target);
        }
        return true;
    }
    if (g->CanFocus())
        g->SetFocus();
    const TAdvanceDirection dir = nav->AdvanceDirection();
    nav->SetAdvanceDirection(adLeftRight);
    {
        TOnExit restore{[nav, dir] { nav->SetAdvanceDirection(dir); }};
        g->AdvanceCell(g->Col(), g->Row(), false, false, right, false, true);
    }
    if (nav->CursorWalkAlwaysEdit())
        g->ShowInplaceEdit();
    return true;
}

void TGridEditBtn::KeyUp(Word &Key, TShiftState Shift)
{
    if (FGrid->OnKeyUp)
        FGrid->OnKeyUp(FGrid, Key, Shift);
    // After a walk the edit is over: nothing is completed into it.
    const bool walked = CursorWalk(Key);
    if (Key != VK_RETURN)
        TPsgEditBtn::KeyUp(Key, Shift);
    if (!walked)
        DoChange();
}

void TGridEditBtn::DoChange()
{
    if (WorkMode && SelLength() == 0 && FGrid->Lookup())
        CompleteFromLookup(this, FGrid->LookupItems(), FGrid->LookupCaseSensitive());
}

void TGridEditBtn::DoExit()
{
    TGridEditorRules::Leave(FGrid);
    TPsgEditBtn::DoExit();
}

void TGridEditBtn::Change()
{
    TPsgEditBtn::Change();
    TGridEditorRules::Changed(FGrid, Text());
}

// ---------------------------------------------------------------------------------------------
// The unit editor

TGridUnitEditBtn::TGridUnitEditBtn(TComponent *AOwner)
    : TPsgUnitEditBtn(AOwner), FGrid(TGridEditorRules::GridOf(AOwner))
{
    OnClickBtn = [this](TObject *Sender) { EllipsButtonClick(Sender); };
}

void TGridUnitEditBtn::ReCreate() { TGridEditorRules::FreshEdit(this); }

void TGridUnitEditBtn::EllipsButtonClick(TObject *Sender)
{
    (void)Sender;
    TGridEditorRules::TakeEllipsis(FGrid, this);
}

void TGridUnitEditBtn::SetWholeText(const QString &S)
{
    SetUnitID(QString());
    SetText(S);
    SetTextAndUnit(S);
}

void TGridUnitEditBtn::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        TPsgUnitEditBtn::Dispatch(Message);
        TGridEditorRules::WantEndKeys(Message, TGridEditorRules::WantsTabsOption(FGrid));
        return;
    }
    TPsgUnitEditBtn::Dispatch(Message);
}

void TGridUnitEditBtn::WMChar(TMessage &Message)
{
    const QChar ch(Message.CharCode());
    if (ch == kEnter) {
        Message.Result = 0;
        return;
    }
    if (!NumberEditorChar(FGrid->EditControl(), ch, Text(), SelText(), SelStart()))
        return;
    TPsgUnitEditBtn::WMChar(Message);
}

void TGridUnitEditBtn::KeyDown(Word &Key, TShiftState Shift)
{
    if (!IsEndKey(Key)) {
        TPsgUnitEditBtn::KeyDown(Key, Shift);
        return;
    }
    const Word k = Key;
    Key = 0;
    if (k != VK_ESCAPE) {
        QString T = TextAndUnit();
        const bool valid = TGridEditorRules::Validate(FGrid, T);
        // Text and unit always show the cell's value: the old one after a refusal.
        SetWholeText(FGrid->CurrentCell());
        if (!valid)
            return;
    }
    if (k == VK_RETURN && FGrid->Navigation()->AdvanceOnEnter()) {
        TGridEditorRules::CloseAndAdvance(FGrid);
        return;
    }
    if (k == VK_TAB && TGridEditorRules::WantsTabsOption(FGrid)) {
        TGridEditorRules::CloseAndTab(FGrid, Shift);
        return;
    }
    if (k == VK_ESCAPE) {
        SetUnitID(QString());
        SetText(TGridEditorRules::CellCache(FGrid));
        TGridEditorRules::Discard(FGrid);
        return;
    }
    FGrid->DoneInplaceEdit(k, Shift);
}

void TGridUnitEditBtn::DoExit()
{
    TGridEditorRules::Leave(FGrid);
    TPsgUnitEditBtn::DoExit();
}

void TGridUnitEditBtn::Change()
{
    TPsgUnitEditBtn::Change();
    TGridEditorRules::Changed(FGrid, Text());
}
