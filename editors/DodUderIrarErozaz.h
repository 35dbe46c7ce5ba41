#pragma once
// The date and time picker: a date picker that, for dkDateTime, holds a borderless time picker
// (the companion) inside its right part and keeps the two in step. With AutoTab a digit that
// completes a field moves on to the next one, and from the date's last field into the time part.
// It carries an optional label and can paint in the flat date picker's metro look. The grid
// builds its date-and-time cell editor on it.
#include "editors/LabelPlace.h"
#include "editors/LabelPosition.h"
#include "editors/PsgDateTimePicker.h"
#include "framework/controls/StdCtrls.h"
#include <memory>

enum TProDateTimeKind { dkDate, dkTime, dkDateTime };

// The registered message "DTPShiftFocus" that a picker posts to itself after a typed digit.
UINT DTPShiftFocusMessage();

// The shared base, and the class of the companion: the flat look (never the metro one) and the
// field steps of the time part.
class TCustomDateTimePicker : public TFlatDateTimePicker
{
public:
    explicit TCustomDateTimePicker(TComponent *AOwner);

    bool AutoTab() const { return FAutoTab; }
    virtual void SetAutoTab(bool v);

    void WndProc(TMessage &Message) override;

protected:
    // After a typed digit has been taken: moves to the next field when the digit changed one.
    virtual void HandleShiftFocus();
    // A plain picker, and so the companion, never paints the metro look.
    virtual bool SuppressMetroLook() const { return true; }
    bool MetroActive() const override;
    void KeyPress(QChar &Key) override;
    void PaintLook(TCanvas *C) override;

    bool FAutoTab = false;
    Word Fh = 0, Fm = 0, Fs = 0, Fms = 0;
};

class TDodUderIrarErozaz : public TCustomDateTimePicker
{
public:
    explicit TDodUderIrarErozaz(TComponent *AOwner);
    ~TDodUderIrarErozaz() override;

    // Hides the framework picker's kind: dkTime puts it in time mode, the others in date mode.
    TProDateTimeKind Kind() const { return FKind; }
    void SetKind(TProDateTimeKind v);
    // With the companion, its time of day.
    TDateTime DateTime() const override;
    // Cut to whole seconds; the companion takes the same value.
    void SetDateTime(TDateTime v) override;
    // Keeps the time of day (whole seconds).
    void SetDate(TDateTime v) override;
    TDateTime Time() const override;
    void SetTime(TDateTime v) override;
    QString TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString &v);
    void SetAutoTab(bool v) override;
    void SetBorderStyle(TBorderStyle v) override;
    // Always "1.2.0.0"; writing it changes nothing.
    QString Version() const { return VersionText(0x01020000); }
    void SetVersion(const QString &) {}

    // The companion time picker; nullptr unless the kind is dkDateTime.
    TCustomDateTimePicker *TimePicker() const { return FTimePicker; }

    TLabel *PickerLabel() const { return FEditLabel.Label(); }
    // The label is made on the first write; empty without a label.
    QString LabelCaption() const { return FEditLabel.Caption(); }
    void SetLabelCaption(const QString &v);
    TLabelPosition LabelPosition() const { return FEditLabel.Position; }
    void SetLabelPosition(TLabelPosition v) { FEditLabel.Position = v; placeLabel(); }
    int LabelMargin() const { return FEditLabel.Margin; }
    void SetLabelMargin(int v) { FEditLabel.Margin = v; placeLabel(); }
    bool LabelTransparent() const { return FEditLabel.Transparent; }
    void SetLabelTransparent(bool v) { FEditLabel.Transparent = v; placeLabel(); }
    bool LabelAlwaysEnabled() const { return FEditLabel.AlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool v);
    TFont *LabelFont() const { return FEditLabel.Font.get(); }
    void SetLabelFont(TFont *v) { FEditLabel.Font->Assign(v); }
    bool FocusLabel() const { return FEditLabel.FocusBold; }
    void SetFocusLabel(bool v) { FEditLabel.FocusBold = v; }

    // The end of loading the design-time properties; the owner's streaming code calls it after
    // setting them (while csLoading is on).
    virtual void Loaded();

    void SetEnabled(bool v) override;
    void SetVisible(bool v) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl *AParent) override;
    void WndProc(TMessage &Message) override;

    // The companion's time changed (after OnChange).
    TNotifyEvent OnTimeChange;
    TNotifyEvent OnLabelClick;
    TNotifyEvent OnLabelDblClick;

protected:
    virtual void DoChange();
    virtual void DoClick();
    // The companion's key presses; nothing is done with them.
    virtual void TimePickerKeyPress(TObject *Sender, QChar &Key);
    void HandleShiftFocus() override;
    bool SuppressMetroLook() const override { return false; }
    bool MsgSetDateTime(const TSystemTime &Value) override;
    void CNNotify(TMessage &Message) override;
    void KeyPress(QChar &Key) override;
    void Dispatch(TMessage &Message) override;
    void WMPaint(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void CreateTimePicker();
    void UpdateTimePicker();
    // The companion is enabled while the picker is, and checked when it shows a check box.
    void updateTimePickerEnabled();
    void placeLabel();

    TProDateTimeKind FKind = dkDateTime;
    QString FTimeFormat;
    Word Fy = 0, Fm = 0, Fd = 0;
    TEditLabel FEditLabel;
    bool FParentFnt = false;
    bool FIgnoreTimePickerCheck = false;
    bool FFirstRun = true;
    TCustomDateTimePicker *FTimePicker = nullptr;
    std::unique_ptr<TCanvas> FMeasure;
};
