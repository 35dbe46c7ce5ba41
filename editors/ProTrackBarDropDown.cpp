/*
 * Edits an integer that is shown as text and can be changed by a track bar in the pop-up, by
 * typing, by Up and Down or by dragging sideways over the edit. FPosition holds the value even
 * before a track bar exists; from then on the setters hand values to the bar and keep what it
 * accepted. Moves of the bar come back through trackChanged, which updates the text.
 */
#include "editors/ProTrackBarDropDown.h"
#include "editors/ProDropDownStrips.h"

#include "framework/controls/Messages.h"
#include "framework/rtl/SysUtils.h"

#include <algorithm>

TProTrackBarDropDown::TProTrackBarDropDown(TComponent *AOwner) : TProCustomDropDown(AOwner) {}

TProTrackBarDropDown::~TProTrackBarDropDown()
{
    // The handler captures this, and the bar, owned by this component, can outlive this
    // destructor's body.
    if (FTrackBar)
        FTrackBar->OnChange = nullptr;
}

void TProTrackBarDropDown::AfterConstruction()
{
    TProCustomDropDown::AfterConstruction();
    // The edit is a display that opens the track bar on a click.
    SetEditorEnabled(false);
    SetEditType(etNumeric);
    SetDropDownEnabled(true);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    SetForceShadow(true);
}

void TProTrackBarDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    // One bar serves all openings; Notification clears the pointer if it is destroyed.
    if (FTrackBar || !DropDownForm())
        return;
    FTrackBar = new TTrackBar(this);
    FTrackBar->SetParent(DropDownForm());
    FTrackBar->SetLeft(0);
    FTrackBar->SetTop(0);
    FTrackBar->SetHeight(40);
    FTrackBar->OnChange = [this](TObject *) { trackChanged(); };
}

void TProTrackBarDropDown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    // Losing the activation keeps the value the track bar shows.
    if (DropDownForm())
        DropDownForm()->SetCancelOnDeActivate(false);
    if (FTrackBar) {
        // The bounds go in before the position, so that it is measured against the new range and
        // not the previous one.
        FTrackBar->SetMin(FMin);
        FTrackBar->SetMax(FMax);
        FTrackBar->SetPosition(FPosition);
        FTrackBar->SetPageSize(FPageSize);
        FTrackBar->SetFrequency(FFrequency);
        FTrackBar->SetWidth(Width());
    }
    SetControl(FTrackBar);
}

void TProTrackBarDropDown::trackChanged()
{
    // Stored before the text is written: the write may come back through Change, which then only
    // sets the same value again.
    FPosition = FTrackBar->Position();
    SetEditText(IntToStr(FPosition));
    if (OnTrackChange)
        OnTrackChange(this);
}

void TProTrackBarDropDown::Change()
{
    TProCustomDropDown::Change();
    // A text that is no integer leaves the value as it was.
    int32_t v = 0;
    if (TryStrToInt(Text(), v))
        SetPosition(v);
}

void TProTrackBarDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FTrackBar)
        FTrackBar = nullptr;
}

void TProTrackBarDropDown::SetMin(int32_t Value)
{
    FMin = Value;
    if (FTrackBar) {
        FTrackBar->SetMin(Value);
        // Read back because the bar may settle on another value. Before the bar exists the value
        // is kept as given.
        FMin = FTrackBar->Min();
    }
}

void TProTrackBarDropDown::SetMax(int32_t Value)
{
    FMax = Value;
    if (FTrackBar) {
        FTrackBar->SetMax(Value);
        FMax = FTrackBar->Max();
    }
}

void TProTrackBarDropDown::SetPosition(int32_t Value)
{
    FPosition = Value;
    if (FTrackBar) {
        FTrackBar->SetPosition(Value);
        FPosition = FTrackBar->Position();
    }
}

void TProTrackBarDropDown::SetFrequency(int32_t Value)
{
    FFrequency = Value;
    if (FTrackBar)
        FTrackBar->SetFrequency(Value);
}

void TProTrackBarDropDown::SetPageSize(int32_t Value)
{
    FPageSize = Value;
    if (FTrackBar)
        FTrackBar->SetPageSize(Value);
}

void TProTrackBarDropDown::Dispatch(TMessage &Message)
{
    TProCustomDropDown::Dispatch(Message);
    // An edit open to typing keeps its arrow keys, and so does a press with Alt held.
    if (Message.Msg != WM_KEYDOWN || EditorEnabled() || GetKeyState(VK_MENU) < 0)
        return;
    // A step that would pass a bound is not taken.
    switch (Message.CharCode()) {
    case VK_UP:
        // Up lowers the value and Down raises it. With a minimum of 0, a position of 3 and a
        // frequency of 5, Up would reach -2, so the value stays 3.
        if (FPosition - FFrequency >= FMin)
            SetPosition(FPosition - FFrequency);
        break;
    case VK_DOWN:
        if (FPosition + FFrequency <= FMax)
            SetPosition(FPosition + FFrequency);
        break;
    default:
        break;
    }
}

void TProTrackBarDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProCustomDropDown::MouseDown(Button, Shift, X, Y);
    if (!slides())
        return;
    FMouseX = X;
    FMouseDraging = true;
}

void TProTrackBarDropDown::MouseMove(TShiftState Shift, int X, int Y)
{
    TProCustomDropDown::MouseMove(Shift, X, Y);
    // Asked again at each move, so a drag stops working as soon as slides() turns false.
    if (!FMouseDraging || !slides())
        return;
    // The remainder of a small move is dropped.
    SetPosition(FPosition + (X - FMouseX) / std::max(FPageSize, 1));
    // The next move is measured from here. With a page size of 2, a move of 5 pixels to the right
    // adds 2 and one of 1 pixel adds nothing; the lower limit of 1 avoids a division by zero.
    FMouseX = X;
}

void TProTrackBarDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProCustomDropDown::MouseUp(Button, Shift, X, Y);
    // Cleared without asking slides(), so that no drag outlasts the button.
    FMouseDraging = false;
}
