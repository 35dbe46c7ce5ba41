#pragma once
// A time edit: hours, minutes and (optionally) seconds under an edit mask, Up and Down stepping
// the field under the caret; the pop-up holds the analogue clock and, optionally, a time-mode
// date-time picker under it.
#include "editors/ProDropDown.h"
#include "editors/ProWatch.h"

#include "framework/controls/ComCtrls.h"
#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <memory>

class TProTimePickerDropDown : public TProCustomDropDown
{
public:
    explicit TProTimePickerDropDown(TComponent *AOwner);
    ~TProTimePickerDropDown() override;
    void AfterConstruction() override;

    // The value, a time of day; writing it rewrites the text (no event, the clock is left alone).
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value);
    // Two or three fields; a change keeps Time and rewrites the text and the mask.
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool Value);
    // A time-mode date-time picker under the clock, from the next opening.
    bool ShowTimePicker() const { return FShowTimePicker; }
    void SetShowTimePicker(bool Value) { FShowTimePicker = Value; }
    // Copied into the clock at every opening; the setters copy.
    TWatchAppearance *WatchAppearance() const { return FWatchAppearance.get(); }
    void SetWatchAppearance(TWatchAppearance *Value) { FWatchAppearance->Assign(Value); }
    TWatchSettings *WatchSettings() const { return FWatchSettings.get(); }
    void SetWatchSettings(TWatchSettings *Value) { FWatchSettings->Assign(Value); }
    bool ShowWatchAMPM() const { return FShowWatchAMPM; }
    void SetShowWatchAMPM(bool Value) { FShowWatchAMPM = Value; }
    bool ShowWatchNumbers() const { return FShowWatchNumbers; }
    void SetShowWatchNumbers(bool Value) { FShowWatchNumbers = Value; }
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    int32_t AnimationFactor() const { return FAnimationFactor; }
    void SetAnimationFactor(int32_t Value) { FAnimationFactor = Value; }

    TProWatch *Watch() const { return FProWatch; }
    TDateTimePicker *DateTimePicker() const { return FDateTimePicker; }
    TPanel *PanelCtrl() const { return FPanelCtrl; }

    // The pop-up's header and footer settings, which the grid's editors take from the grid.
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::FocusDraw;
    using TProCustomDropDown::SetFocusDraw;
    using TProCustomDropDown::DropDownColor;
    using TProCustomDropDown::SetDropDownColor;

    void HideDropDown(bool CancelChanges) override;
    // The style's colours on the pop-up and on WatchAppearance.
    void SetComponentStyle(TDUZStyle AStyle) override;
    // The text of a time in the current format: two digits per field, the locale's separator.
    QString TimeText(TDateTime Value) const;

    // Fired when a key sets a field and when the clock moves the date-time picker.
    TNotifyEvent OnTimeChange;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void DropDownClosed() override;
    void FormKeyDown(Word &Key, TShiftState Shift) override;
    void FormKeyUp(Word &Key, TShiftState Shift) override;
    void ControlKeyDown(Word &Key, TShiftState Shift) override;
    void ControlKeyUp(Word &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void Change() override;
    // A display-only edit passes no arrow key on; Up and Down step the time all the same.
    void Dispatch(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    enum TTimeField { tfHour, tfMinute, tfSecond };
    QString editMask() const;
    // Replaces one field of Time (milliseconds kept) and fires OnTimeChange; out of range or
    // unchanged values are ignored.
    void setField(TTimeField Field, int Value);
    // The typed text as a time; false when it is incomplete, malformed or out of range
    // (OutOfDay: a whole time whose hour, minute or second lies beyond the day).
    bool parseText(const QString &Text, int &H, int &M, int &S, bool &OutOfDay) const;
    // The text written by the picker itself through the base's Text: no parsing.
    void writeInternal(const QString &Value);
    void clockChanged();
    void timePickerChanged();

    bool FShowTimePicker = false;
    TProWatch *FProWatch = nullptr;
    TDateTimePicker *FDateTimePicker = nullptr;
    TPanel *FPanelCtrl = nullptr;
    std::unique_ptr<TWatchAppearance> FWatchAppearance;
    bool FShowWatchAMPM = true;
    bool FShowWatchNumbers = true;
    bool FAnimation = true;
    int32_t FAnimationFactor = 10;
    TDateTime FTime = 0;
    std::unique_ptr<TWatchSettings> FWatchSettings;
    bool FInternalCall = false;
    bool FShowSeconds = true;
    // Time and the edit text at the opening, which a cancelled close restores.
    TDateTime FOpenTime = 0;
    QString FOpenText;
    bool FCancelling = false;
};
