// The rules the grid's drop-down cell editors share, the track-bar and memo editors, and the
// grid's side: making them, laying them over a cell, taking their value back, and passing them
// the grid's style, tones and look.
#include "grid/interaction/editing/ProGridDropDownEditors.h"
#include "editors/ProDropDownStrips.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Strings.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr QChar kTab(9), kEnter(13), kEsc(27);

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared rules

bool TGridDropDownLink::IsEndKey(Word Key)
{
    switch (Key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

bool TGridDropDownLink::ValidatesOn(Word Key)
{
    if (Key == VK_ESCAPE || Key == VK_TAB)
        return false;
    return Key != VK_END || Picker()->DroppedDown();
}

void TGridDropDownRules::KeyDown(TGridDropDownLink &E, Word &Key, TShiftState Shift)
{
    TProStringGrid *grid = E.OwnerGrid();
    TProCustomDropDown *edit = E.Picker();
    E.Forced = false;
    const bool altDown = Key == VK_DOWN && Shift.Contains(ssAlt);
    const bool endKey = !altDown && E.IsEndKey(Key);
    E.WorkMode = !(Key == VK_BACK || Key == VK_DELETE);
    if (!endKey) {
        E.BaseKeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        E.RestoreText(grid->CurrentCell());
        // Eaten: the picker's own Esc would cancel a pop-up of an edit that is over.
        Key = 0;
        TGridEditorRules::Discard(grid);
        return;
    }
    // The value is validated; refused, the editor keeps the validated text and the key is eaten.
    auto takeValue = [&](bool enterLike) {
        E.BeforeValue(Key);
        QString T = E.ValueText();
        if (!TGridEditorRules::Validate(grid, T)) {
            E.RestoreText(grid->FNewCellText);
            if (enterLike) {
                edit->SelectAll();
            } else {
                // The caret after the value (before a suffix).
                edit->SelectAll();
                edit->SetSelStart(edit->SelStart() + edit->SelLength());
            }
            edit->Repaint();
            Key = 0;
            if (enterLike)
                TGridEditorRules::NoAutoAdvance(grid);
            return false;
        }
        E.RestoreText(grid->CurrentCell());
        return true;
    };
    if (E.ValidatesOn(Key) && !takeValue(true))
        return;
    if (Key == VK_TAB && TGridEditorRules::WantsTab(grid)) {
        if (!takeValue(false))
            return;
        if (TGridEditorRules::WantsTabsOption(grid)) {
            Key = 0;
            TGridEditorRules::CloseAndTab(grid, Shift);
            return;
        }
        PostMessage(grid->Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    if (edit->DroppedDown()) {
        // The open pop-up closes with the edit; the paging and arrow keys end here, so that the
        // grid's cursor stays.
        grid->HideInplaceEdit();
        if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)
            Key = 0;
    } else if (Key == VK_END) {
        E.BaseKeyDown(Key, Shift);
        return;
    }
    const Word k = Key;
    Key = 0;
    TGridEditorRules::Done(grid, k, Shift);
    E.BaseKeyDown(Key, Shift);
}

void TGridDropDownRules::KeyPress(TGridDropDownLink &E, QChar &Key)
{
    TProStringGrid *grid = E.OwnerGrid();
    if (grid->OnKeyPress)
        grid->OnKeyPress(E.Picker(), Key);
    if (Key == kEsc || Key == kEnter || Key == kTab)
        Key = QChar();
    E.BaseKeyPress(Key);
}

void TGridDropDownRules::WantSpecialKey(TGridDropDownLink &E, TMessage &Message)
{
    const Word k = Message.CharCode();
    if (k == VK_TAB && TGridEditorRules::WantsTab(E.OwnerGrid()))
        Message.Result = 1;
    if (E.WantsEnterAndEsc() && (k == VK_RETURN || k == VK_ESCAPE))
        Message.Result = 1;
}

void TGridDropDownRules::Focused(TGridDropDownLink &E)
{
    E.PlacedCaret = -1;
    TProStringGrid *grid = E.OwnerGrid();
    if (!E.PlacesCaret() || !grid->LButFlg)
        return;
    // The flag is spent either way: a later opening by the keyboard places nothing.
    grid->LButFlg = false;
    TProCustomDropDown *edit = E.Picker();
    const TPoint p = edit->ScreenToClient(GetCursorPos());
    if (p.X < 0 || p.Y < 0 || p.X >= edit->Width() || p.Y >= edit->Height())
        return;
    E.PlacedCaret = int(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(p.X, p.Y)) & 0xFFFF);
    edit->SetSelStart(E.PlacedCaret);
    edit->SetSelLength(0);
}

void TGridDropDownRules::Entered(TGridDropDownLink &E)
{
    if (E.PlacedCaret < 0)
        return;
    E.Picker()->SetSelStart(E.PlacedCaret);
    E.Picker()->SetSelLength(0);
    E.PlacedCaret = -1;
}

// ---------------------------------------------------------------------------------------------
// The track bar and the memo

TGridTrackbarDropDown::TGridTrackbarDropDown(TComponent *AOwner) : TGridDropDownEditor<TProTrackBarDropDown>(AOwner) {}

TGridMemoDropDown::TGridMemoDropDown(TComponent *AOwner) : TGridDropDownEditor<TProMemoDropDown>(AOwner) {}

QString TGridMemoDropDown::JoinLines(TStrings *Lines)
{
    QStringList l;
    for (int i = 0; i < Lines->Count(); ++i)
        l << Lines->Strings(i);
    return l.join(QStringLiteral("\r\n"));
}

QString TGridMemoDropDown::ValueText()
{
    if (DroppedDown() && Memo())
        return JoinLines(Memo()->Lines());
    return JoinLines(MemoText());
}

void TGridMemoDropDown::RestoreText(const QString &S)
{
    TStringList lines;
    lines.SetText(S);
    if (DroppedDown() && Memo())
        Memo()->Lines()->Assign(&lines);
    SetMemoText(&lines);
}

// ---------------------------------------------------------------------------------------------
// The grid's side

void TProStringGrid::AdoptDropDownEditor(TGridDropDownLink *E)
{
    TProCustomDropDown *edit = E->Picker();
    edit->SetParent(this);
    edit->SetVisible(false);
    edit->SetComponentStyle(FComponentStyle);
    edit->SetColorTones(FTones);
    FDropDownEditors.push_back(E);
}

void TProStringGrid::FreeDropDownEditors()
{
    std::vector<TGridDropDownLink *> editors;
    editors.swap(FDropDownEditors);
    for (TGridDropDownLink *e : editors)
        delete e->Picker();
    FTrackbarDropDown = nullptr;
    FMemoDropDown = nullptr;
    FCalculatorDropDown = nullptr;
    FTimePickerDropDown = nullptr;
    FDetailPickerDropDown = nullptr;
    FColorPickerDropDown = nullptr;
    FImagePickerDropDown = nullptr;
    FGridDropDown = nullptr;
    FProGridDropDown = nullptr;
}

void TProStringGrid::DropDownEditorsStyle(TDUZStyle AStyle)
{
    for (TGridDropDownLink *e : FDropDownEditors)
        e->Picker()->SetComponentStyle(AStyle);
}

void TProStringGrid::DropDownEditorsTones(const TColorTones &ATones)
{
    for (TGridDropDownLink *e : FDropDownEditors)
        e->Picker()->SetColorTones(ATones);
}

TGridTrackbarDropDown *TProStringGrid::TrackbarDropDown()
{
    if (!FTrackbarDropDown) {
        FTrackbarDropDown = NewDropDown<TGridTrackbarDropDown>(this);
        FTrackbarDropDown->SetEditorEnabled(true);
        AdoptDropDownEditor(FTrackbarDropDown);
    }
    return FTrackbarDropDown;
}

TGridMemoDropDown *TProStringGrid::MemoDropDown()
{
    if (!FMemoDropDown) {
        FMemoDropDown = NewDropDown<TGridMemoDropDown>(this);
        AdoptDropDownEditor(FMemoDropDown);
    }
    return FMemoDropDown;
}

TProStringGrid::TDropDownEditorMaker TProStringGrid::FProGridDropDownMaker = nullptr;

void TProStringGrid::SetProGridDropDownMaker(TDropDownEditorMaker Maker)
{
    FProGridDropDownMaker = Maker;
}

TGridDropDownLink *TProStringGrid::ProGridDropDown()
{
    if (!FProGridDropDown && FProGridDropDownMaker) {
        FProGridDropDown = FProGridDropDownMaker(this);
        AdoptDropDownEditor(FProGridDropDown);
    }
    return FProGridDropDown;
}

void TProStringGrid::ShowDropDownEditor(TGridDropDownLink *E, int ACol, int ARow, const TRect &R, int W, int H,
                                        TColor C, const std::function<void()> &Load)
{
    TProCustomDropDown *edit = E->Picker();
    E->TakeStrips(FControlLook->DropDownHeader(), FControlLook->DropDownFooter());
    edit->SetComponentStyle(FComponentStyle);
    edit->OnDropDownHeaderButtonClick = [this](TObject *Sender, int32_t i) { DropDownHeaderButtonClick(Sender, i); };
    edit->OnDropDownFooterButtonClick = [this](TObject *Sender, int32_t i) { DropDownFooterButtonClick(Sender, i); };
    // Asked once an edit: the grid drop-down's were asked before it was made.
    if (!std::exchange(FEditorPropAsked, false))
        GetEditorProp(ACol, ARow, nullptr);
    edit->SetBounds(R.Left, R.Top, 0, 0);
    edit->SetEnabled(true);
    edit->SetBorderStyle(bsNone);
    edit->SetBounds(R.Left, R.Top, W, H);
    Load();
    edit->SetColor(C);
    edit->Show();
    edit->SetFocus();
    PostStartChar(edit);
    if (FMouseActions->DirectComboDrop())
        edit->ShowDropDown();
    FEditCtrl = edit;
}

void TProStringGrid::CommitDropDownEditor(TGridDropDownLink *E, const std::function<void()> &Write)
{
    if (!FEditMode)
        return;
    TProCustomDropDown *edit = E->Picker();
    // An open pop-up closes keeping what it holds, so that the value read is the one shown.
    if (edit->DroppedDown())
        edit->HideDropDown(false);
    FEditMode = false;
    if (!FDiscardEdit)
        Write();
    edit->Hide();
    edit->SetEnabled(false);
}
