/*
 * Drives a picker whose pop-up holds an item selector: the picker keeps the chosen index, and the
 * selector shows the items and reports choices back. CreateItemSelector puts the selector on the
 * pop-up form, LoadItemSelector fills it and hooks its select event, and SizeToSelector fits both
 * to the panel. Key messages run from Dispatch through ListKey to TSelectorPickerKeys, which also
 * keeps a short-lived search text. The flag FInternalCall is shared along that path and tells a
 * step by key or wheel from a pick that closes the pop-up.
 */
#include "editors/ProSelectorPicker.h"

#include "editors/ProDropDownStrips.h"
#include "editors/SelectionSteps.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"

#include <algorithm>

// Gives the selector the size of its panel, unless the picker's own width or height is set.
static void SizeSelectorToPanel(TProCustomItemSelector *Selector, int32_t DropDownWidth, int32_t DropDownHeight)
{
    if (!Selector)
        return;
    // An aligned control gets its size from its parent, so the alignment goes before the sizes are
    // set.
    Selector->SetAlign(alNone);
    TSize size{0, 0};
    Selector->GetPanelSize(size);
    if (DropDownWidth < 1)
        Selector->SetWidth(size.cx);
    if (DropDownHeight < 1)
        Selector->SetHeight(size.cy);
}

// Widens the pop-up so that the selector's panel fits inside its frame (unless the picker's own
// width is set), and by the scroll bar's width when the panel is taller than the room left for it.
static void FitFormToSelector(TProCustomItemSelector *Selector, TDropDownForm *Form, int32_t DropDownWidth, int32_t BorderWidth)
{
    if (!Selector || !Form)
        return;
    TSize size{0, 0};
    Selector->GetPanelSize(size);
    // The height left for the panel: a form 252 high with a border of 1 and a visible header of 20
    // leaves 230, so a panel of 300 needs the scroll bar and one of 230 does not.
    int room = Form->Height() - 2 * BorderWidth;
    if (Form->Header() && Form->Header()->Visible())
        room -= Form->Header()->Height();
    if (Form->Footer() && Form->Footer()->Visible())
        room -= Form->Footer()->Height();
    const int bar = size.cy > room ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    // The frame is inside the window's width too: without it the panel would need a horizontal bar.
    const int width = DropDownWidth >= 1 ? Form->Width() : std::max(Form->Width(), size.cx + 2 * BorderWidth);
    // The bar's width is added to a width set on the picker too, so the form can end up wider than
    // DropDownWidth.
    Form->SetWidth(width + bar);
}

TSelectorPickerKeys::TSelectorPickerKeys(TComponent *AOwner) : FKeyTimer(new TTimer(AOwner))
{
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    // One shot: the timer stops itself and drops the search text, so the next character typed
    // starts a new search.
    FKeyTimer->OnTimer = [this](TObject *) {
        FKeyTimer->SetEnabled(false);
        FCurSearch.clear();
    };
}

// Open chooses the target of Home, End, Up and Down: the selector when the list is open, the
// Closed callbacks otherwise. InternalCall is the caller's own flag, passed by reference so that
// the selector's select event sees it during a step.
void TSelectorPickerKeys::HandleKey(TProCustomItemSelector *Selector, Word Key, TShiftState Shift, bool Open,
                                    bool EditorEnabled, int32_t Columns, int32_t ItemCount,
                                    const std::function<void()> &Reload, const TClosedSteps &Closed,
                                    bool &InternalCall)
{
    const bool oldInternal = InternalCall;
    // Puts the flag back on every way out, to the value it had on entry, so a nested call does not
    // clear it for the outer one.
    TOnExit restore([&] { InternalCall = oldInternal; });
    auto inList = [&](const std::function<void()> &Step) {
        if (!Selector)
            return;
        InternalCall = true;
        Step();
    };
    switch (Key) {
    case VK_RETURN:
        break;
    // Keys that type no character: a search for a capital letter must not start with Shift.
    case VK_ESCAPE:
    case VK_TAB:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
        break;
    case VK_PRIOR:
    case VK_NEXT:
        inList([&] {
            // A differing count means the selector does not hold the picker's present items yet,
            // so they are loaded before the index is moved.
            if (Selector->Items()->Count() != ItemCount && Reload)
                Reload();
            const int32_t count = Selector->Items()->Count();
            // std::clamp needs its upper bound not to be below the lower one, which an empty list
            // would break with -1.
            if (count == 0)
                return;
            const int32_t page = Selector->GetVisibleItemCount();
            // With 10 items, a page of 5 and index 7, Page Down aims at 12 and lands on 9; Page Up
            // aims at 2.
            const int32_t target = Selector->ItemIndex() + (Key == VK_PRIOR ? -page : page);
            Selector->SetItemIndex(std::clamp(target, 0, count - 1));
        });
        break;
    case VK_END:
    case VK_HOME:
        if (Open)
            inList([&] { Key == VK_END ? Selector->SelectLast() : Selector->SelectFirst(); });
        else if (Key == VK_END)
            Closed.Last();
        else
            Closed.First();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // With the editor enabled these keys do nothing here, so they do not change the choice
        // while the user moves within the text.
        if (Open && !EditorEnabled)
            inList([&] { Key == VK_LEFT ? Selector->SelectPrevious() : Selector->SelectNext(); });
        break;
    case VK_UP:
    case VK_DOWN:
        if (!Open) {
            if (Key == VK_UP)
                Closed.Previous();
            else
                Closed.Next();
            break;
        }
        inList([&] {
            const int32_t index = Selector->ItemIndex();
            // Moves by a whole row of the panel: with 3 columns, Down goes from 4 to 7. A target
            // outside the list is dropped, not clamped, so with 6 items the choice stays at 4.
            // Without a choice, both keys take item 0.
            const int32_t target = index < 0 ? 0 : index + (Key == VK_UP ? -Columns : Columns);
            if (target >= 0 && target < Selector->Items()->Count())
                Selector->SetItemIndex(target);
        });
        break;
    default:
        if (Shift.Contains(ssCtrl) || !Selector)
            break;
        inList([&] {
            // A search typed before the list was first shown still finds the picker's items.
            if (Selector->Items()->Count() != ItemCount && Reload)
                Reload();
            FCurSearch += QChar(Key);
            Selector->LookupItem(FCurSearch);
        });
        // Further keys do not put the end of the search off.
        if (!FKeyTimer->Enabled())
            FKeyTimer->SetEnabled(true);
        break;
    }
}

// ---- TProSelectorPicker ----------------------------------------------------------------------

TProSelectorPicker::TProSelectorPicker(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FItemAppearance(new TItemAppearance(this)), FKeys(this)
{
}

TProSelectorPicker::~TProSelectorPicker()
{
    // The selector belongs to the pop-up; its events must not reach a picker being taken down.
    if (FItemSelector) {
        // The pointer is null here if the selector went first, because Notification clears it.
        FItemSelector->RemoveFreeNotification(this);
        FItemSelector->OnItemSelect = nullptr;
    }
    delete FItemAppearance;
}

void TProSelectorPicker::AfterConstruction()
{
    TProCustomDropDown::AfterConstruction();
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetCursor(crArrow);
}

void TProSelectorPicker::SelectFirst() { StepItemIndex(*this, FItemIndex, PickerItemCount(), TSelectionStep::First); }

void TProSelectorPicker::SelectLast() { StepItemIndex(*this, FItemIndex, PickerItemCount(), TSelectionStep::Last); }

void TProSelectorPicker::SelectNext() { StepItemIndex(*this, FItemIndex, PickerItemCount(), TSelectionStep::Next); }

void TProSelectorPicker::SelectPrevious() { StepItemIndex(*this, FItemIndex, PickerItemCount(), TSelectionStep::Previous); }

// Needs the pop-up form to exist and does nothing once there is a selector, so repeated calls are
// harmless. The height of 150 is a starting value that SizeToSelector replaces unless
// DropDownHeight is set.
void TProSelectorPicker::CreateItemSelector(TSelectorType AType)
{
    if (FItemSelector || !DropDownForm())
        return;
    FItemSelector = new TProCustomItemSelector(this);
    FItemSelector->FreeNotification(this);
    FItemSelector->SetParent(DropDownForm());
    FItemSelector->SetSelectorType(AType);
    FItemSelector->SetBounds(0, 0, FItemSelector->Width(), 150);
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TProSelectorPicker::LoadItemSelector()
{
    if (!FItemSelector)
        return;
    // Unhooked until the load is done: otherwise setting the index below could come back through
    // itemSelectorSelect and close the pop-up.
    FItemSelector->OnItemSelect = nullptr;
    FItemSelector->SetColumns(FColumns);
    FItemSelector->SetImages(Images());
    FItemSelector->SetItemLayout(FLayout);
    FItemSelector->SetColor(DropDownColor());
    TSelectorItems *items = FItemSelector->Items();
    items->BeginUpdate();
    items->Clear();
    FillSelector(items);
    items->EndUpdate();
    FItemSelector->SetItemAppearance(FItemAppearance);
    FItemSelector->UpdateSelectorPanel();
    // Comes after the filling, since the index refers to the new items.
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject *) { itemSelectorSelect(); };
    FItemSelector->SetShowHint(ShowHint());
}

// Passes the selector's drawing on with the picker as the sender. The event is captured by value,
// so a handler assigned later takes effect only after another call; an empty event removes the
// hook.
void TProSelectorPicker::HookDrawItem(const TDrawItemEvent &Event)
{
    if (!FItemSelector)
        return;
    if (Event)
        FItemSelector->OnDrawItem = [this, Event](TObject *, TCanvas *Canvas, TRect R, int32_t Index) {
            Event(this, Canvas, R, Index);
        };
    else
        FItemSelector->OnDrawItem = nullptr;
}

void TProSelectorPicker::SizeToSelector()
{
    // The order matters: the selector gets its panel's size, the base then sizes the form, and the
    // last step reads the form's resulting width and height to widen it.
    SizeSelectorToPanel(FItemSelector, DropDownWidth(), DropDownHeight());
    TProCustomDropDown::SizeDropDownForm();
    FitFormToSelector(FItemSelector, DropDownForm(), DropDownWidth(), DropDownBorderWidth());
}

// Runs for picks in the selector and for steps made by key or wheel. Both write the index to the
// picker, but with FInternalCall set the pop-up stays open so that the user can go on moving.
void TProSelectorPicker::itemSelectorSelect()
{
    SetItemIndex(FItemSelector->ItemIndex());
    if (!FInternalCall)
        HideDropDown(false);
}

void TProSelectorPicker::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FItemSelector)
        FItemSelector = nullptr;
}

// Turns the highlighted item into the chosen one; false means that nothing was highlighted and the
// choice is unchanged.
bool TProSelectorPicker::TakeHotItem()
{
    if (!FItemSelector || FItemSelector->ItemHot() < 0)
        return false;
    FItemSelector->SetItemIndex(FItemSelector->ItemHot());
    return true;
}

// Handled says that Enter has already taken the highlighted item, in which case OnSelect is not
// fired from here.
void TProSelectorPicker::ListKey(Word Key, bool Handled)
{
    if (Key == VK_RETURN) {
        if (!Handled && OnSelect)
            OnSelect(this);
        return;
    }
    FKeys.HandleKey(FItemSelector, Key, GetShiftState(), DroppedDown(), EditorEnabled(), FColumns, PickerItemCount(),
                    [this] { LoadItemSelector(); },
                    {[this] { SelectFirst(); }, [this] { SelectLast(); }, [this] { SelectPrevious(); },
                     [this] { SelectNext(); }},
                    FInternalCall);
}

void TProSelectorPicker::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_CHAR && !EditorEnabled()) {
        // The edit takes no typing, but a character sent to it (the key that opened a cell
        // editor) still reaches its key-press handling.
        QChar key(Message.CharCode());
        KeyPress(key);
        // Written back so that a key changed or cleared by the key-press handling reaches the base
        // in that form.
        Message.SetCharCode(key.unicode());
    }
    if (Message.Msg != WM_KEYDOWN) {
        TProCustomDropDown::Dispatch(Message);
        return;
    }
    // Done before the base sees the key, while the open state and the highlight are still those
    // the user pressed Enter on.
    const bool handled = Message.CharCode() == VK_RETURN && DroppedDown() && Enabled() && TakeHotItem();
    TProCustomDropDown::Dispatch(Message);
    // A key that the handling ate (a cell editor's end key) goes no further.
    const Word key = Message.CharCode();
    // A negative key state means that Alt is held down; such combinations are left to the base
    // alone.
    if (key == 0 || !Enabled() || GetKeyState(VK_MENU) < 0)
        return;
    ListKey(key, handled);
}

void TProSelectorPicker::WheelDownAction()
{
    TProCustomDropDown::WheelDownAction();
    if (Enabled() && !ReadOnly())
        WheelStep(true);
}

void TProSelectorPicker::WheelUpAction()
{
    TProCustomDropDown::WheelUpAction();
    if (Enabled() && !ReadOnly())
        WheelStep(false);
}

// In an open list the wheel moves just the highlight, and Enter or a click makes the choice. In a
// closed one it changes the choice itself.
void TProSelectorPicker::ListWheelStep(bool Down)
{
    if (!FItemSelector)
        return;
    if (DroppedDown()) {
        Down ? FItemSelector->HotNext() : FItemSelector->HotPrevious();
        return;
    }
    FInternalCall = true;
    TOnExit restore([this] { FInternalCall = false; });
    // Brings the selector to the picker's present items and index, so the step below starts from
    // the current choice; its select event then carries the new index back.
    LoadItemSelector();
    Down ? FItemSelector->SelectNext() : FItemSelector->SelectPrevious();
}

void TProSelectorPicker::DrawDisplayText()
{
    TProCustomDropDown::DrawDisplayText();
    // Drawing happens inside the edit's painting.
    if (!PaintingDisplay()) {
        // Outside painting, a repaint is requested instead, and the drawing follows from there.
        Invalidate();
        return;
    }
    DrawSelected();
}

void TProSelectorPicker::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    TProCustomDropDown::SetSelectionColorStyle(Value);
    if (FItemSelector)
        FItemSelector->ItemAppearance()->SetColorStyle(Value);
}

void TProSelectorPicker::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    // Styles the picker's own appearance object, which LoadItemSelector hands to the selector at
    // the next load.
    SetItemAppearanceStyle(FItemAppearance, AStyle);
}
