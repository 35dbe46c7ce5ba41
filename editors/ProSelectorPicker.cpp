#include "editors/ProSelectorPicker.h"

#include "editors/ProDropDownStrips.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"

#include <algorithm>

void SizeSelectorToPanel(TProCustomItemSelector *Selector, int32_t DropDownWidth, int32_t DropDownHeight)
{
    if (!Selector)
        return;
    Selector->SetAlign(alNone);
    TSize size{0, 0};
    Selector->GetPanelSize(size);
    if (DropDownWidth < 1)
        Selector->SetWidth(size.cx);
    if (DropDownHeight < 1)
        Selector->SetHeight(size.cy);
}

void FitFormToSelector(TProCustomItemSelector *Selector, TDropDownForm *Form, int32_t DropDownWidth, int32_t BorderWidth)
{
    if (!Selector || !Form)
        return;
    TSize size{0, 0};
    Selector->GetPanelSize(size);
    int room = Form->Height() - 2 * BorderWidth;
    if (Form->Header() && Form->Header()->Visible())
        room -= Form->Header()->Height();
    if (Form->Footer() && Form->Footer()->Visible())
        room -= Form->Footer()->Height();
    const int bar = size.cy > room ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    // The frame is inside the window's width too: without it the panel would need a horizontal bar.
    const int width = DropDownWidth >= 1 ? Form->Width() : std::max(Form->Width(), size.cx + 2 * BorderWidth);
    Form->SetWidth(width + bar);
}

TSelectorPickerKeys::TSelectorPickerKeys(TComponent *AOwner) : FKeyTimer(new TTimer(AOwner))
{
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    FKeyTimer->OnTimer = [this](TObject *) {
        FKeyTimer->SetEnabled(false);
        FCurSearch.clear();
    };
}

void TSelectorPickerKeys::HandleKey(TProCustomItemSelector *Selector, Word Key, TShiftState Shift, bool Open,
                                    bool EditorEnabled, int32_t Columns, int32_t ItemCount,
                                    const std::function<void()> &Reload, const TClosedSteps &Closed,
                                    bool &InternalCall)
{
    const bool oldInternal = InternalCall;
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
            if (Selector->Items()->Count() != ItemCount && Reload)
                Reload();
            const int32_t count = Selector->Items()->Count();
            if (count == 0)
                return;
            const int32_t page = Selector->GetVisibleItemCount();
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
