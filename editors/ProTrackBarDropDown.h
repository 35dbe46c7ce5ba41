#pragma once
// A drop-down edit for an integer: the pop-up holds a track bar, and the edit itself acts as a
// slider (Up and Down step by Frequency, a horizontal drag moves one unit per PageSize pixels).
#include "editors/ProDropDown.h"

#include "framework/controls/ComCtrls.h"
#include "framework/controls/Controls.h"
#include "framework/rtl/Classes.h"

#include <cstdint>

class TProTrackBarDropDown : public TProCustomDropDown
{
public:
    explicit TProTrackBarDropDown(TComponent *AOwner);
    ~TProTrackBarDropDown() override;
    void AfterConstruction() override;

    int32_t Min() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value);
    // Stays inside Min .. Max.
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t Value);
    // The track bar's tick spacing and the step of Up and Down.
    int32_t Frequency() const { return FFrequency; }
    void SetFrequency(int32_t Value);
    // The track bar's page step and the pixels of drag per unit (less than 1 counts as 1).
    int32_t PageSize() const { return FPageSize; }
    void SetPageSize(int32_t Value);
    TTrackBar *TrackBar() const { return FTrackBar; }

    using TProCustomDropDown::DropDownEnabled;
    // The pop-up's header and footer settings, which the grid's editors take from the grid.
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetDropDownEnabled;
    using TProCustomDropDown::SetEditorEnabled;

    // Fired when the track bar moves.
    TNotifyEvent OnTrackChange;

    void Dispatch(TMessage &Message) override;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void Change() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void trackChanged();
    bool slides() const { return DropDownEnabled() && !EditorEnabled(); }

    TTrackBar *FTrackBar = nullptr;
    int32_t FMin = 0;
    int32_t FFrequency = 1;
    int32_t FPageSize = 2;
    int32_t FMax = 10;
    int32_t FPosition = 0;
    bool FMouseDraging = false;
    int32_t FMouseX = 0;
};
