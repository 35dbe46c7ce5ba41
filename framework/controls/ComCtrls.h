#pragma once
// Page controls, tab sheets, progress bars, track bars and the date-time picker.
#include "framework/controls/Controls.h"
#include "framework/rtl/SysUtils.h"
#include <vector>

class QDateTimeEdit;
class QProgressBar;
class QSlider;
class QTabWidget;
class TPageControl;

class TTabSheet : public TWinControl
{
public:
    explicit TTabSheet(TComponent *AOwner);
    ~TTabSheet() override;
    TPageControl *PageControl() const;
    void SetPageControl(TPageControl *v);
    int PageIndex() const;
    void SetPageIndex(int v);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    // The index among the visible tabs, -1 when hidden.
    int TabIndex() const;

protected:
    void ApplyText(const QString &v) override;

private:
    friend class TPageControl;
    bool tabVisible_ = true;
};

class TPageControl : public TWinControl
{
public:
    explicit TPageControl(TComponent *AOwner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet *Pages(int Index) const;
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *v);
    int ActivePageIndex() const;
    void SetActivePageIndex(int v);
    // The next visible page after (or before) CurrentPage, wrapping round.
    TTabSheet *FindNextPage(TTabSheet *CurrentPage, bool GoForward, bool CheckTabVisible) const;
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    QTabWidget *Tabs() const;
    void Dispatch(TMessage &Message) override;

    // The user moved to another tab.
    TNotifyEvent OnChange;

protected:
    void ControlInserted(TControl *AControl) override;
    void ControlRemoving(TControl *AControl) override;
    virtual void Change();
    void WMKeyDown(TMessage &Message) override;

private:
    friend class TTabSheet;
    void movePage(TTabSheet *page, int index);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous visible page.
    bool stepPage(const TMessage &Message);
    std::vector<TTabSheet *> pages_;
    bool switching_ = false;
};

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TWinControl
{
public:
    explicit TProgressBar(TComponent *AOwner);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    // Clamped to Min..Max.
    void SetPosition(int v);
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    // Advances by Step; past Max it starts over from Min, as the platform's bar does.
    void StepIt();
    // Advances by Delta, clamped.
    void StepBy(int Delta);
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation v);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v) { smooth_ = v; }

private:
    void apply();
    QProgressBar *bar() const;
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
    TProgressBarOrientation orientation_ = pbHorizontal;
    bool smooth_ = false;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TWinControl
{
public:
    explicit TTrackBar(TComponent *AOwner);
    int Min() const;
    void SetMin(int v);
    int Max() const;
    void SetMax(int v);
    int Position() const;
    void SetPosition(int v);
    int Frequency() const;
    void SetFrequency(int v);
    int LineSize() const;
    void SetLineSize(int v);
    int PageSize() const;
    void SetPageSize(int v);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark v);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle v);
    QSlider *Slider() const;

    // Position changed, by the user or the code.
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
    LRESULT GetDlgCode() const override { return DLGC_WANTARROWS; }

private:
    void applyTicks();
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
};

// The picker's notifications (the change, DTN_DATETIMECHANGE, is in Messages.h), as the parent
// receives them in WM_NOTIFY and the picker itself in CN_NOTIFY.
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr int DTN_DROPDOWN = -754;
constexpr int DTN_CLOSEUP = -753;

// The value as a TSystemTime (LParam points to it); WParam GDT_VALID, or GDT_NONE for "no date"
// (the check box cleared).
constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
constexpr uint32_t GDT_VALID = 0;
constexpr uint32_t GDT_NONE = 1;

// The drop-down calendar's styles.
constexpr uint32_t MCS_WEEKNUMBERS = 0x4;
constexpr uint32_t MCS_NOTODAYCIRCLE = 0x8;
constexpr uint32_t MCS_NOTODAY = 0x10;

// Sent to a picker whose Ctl3D changed.
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };
enum TDTDateFormat { dfShort, dfLong };

// The value as the picker's messages carry it, and back.
TSystemTime DateTimeToSystemTime(TDateTime Value);
TDateTime SystemTimeToDateTime(const TSystemTime &Value);

// A date or time edited field by field: Left and Right (or a click) pick the field, digits type
// into it, Up and Down step it. In date mode with dmComboBox a month calendar drops down from the
// button (or with F4 or Alt+Down); dmUpDown and time mode show up-down arrows instead. With
// ShowCheckbox a check box stands before the value: unchecked means "no date", and typing into a
// field checks it again.
//
// Every change by the user (a field, the calendar, the check box) and the calendar's opening and
// closing go to the parent as WM_NOTIFY (DTN_DATETIMECHANGE, DTN_DROPDOWN, DTN_CLOSEUP) and then
// come back to the picker as CN_NOTIFY, which fires OnChange, OnDropDown and OnCloseUp. Values
// set by code notify nothing.
class TDateTimePicker : public TWinControl
{
public:
    explicit TDateTimePicker(TComponent *AOwner);
    ~TDateTimePicker() override;

    virtual TDateTime DateTime() const { return dateTime_; }
    // Kept within MinDate..MaxDate where they are set.
    virtual void SetDateTime(TDateTime v);
    // The date part; writing it keeps the time of day.
    TDateTime Date() const;
    virtual void SetDate(TDateTime v);
    // The time of day; writing it keeps the date.
    virtual TDateTime Time() const;
    virtual void SetTime(TDateTime v);
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind v);
    TDTDateMode DateMode() const { return dateMode_; }
    void SetDateMode(TDTDateMode v);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat v);
    // A custom display format in the picker's own notation (d dd ddd dddd, M MM MMM MMMM, y yy
    // yyyy, h hh (12 hours), H HH (24 hours), m mm, s ss, t tt, 'text'); empty: the locale's short
    // or long date, or its long time format.
    QString Format() const { return format_; }
    void SetFormat(const QString &v);
    bool ShowCheckbox() const { return showCheckbox_; }
    void SetShowCheckbox(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    // 0: no bound.
    TDateTime MinDate() const { return minDate_; }
    void SetMinDate(TDateTime v);
    TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(TDateTime v);
    // The drop-down calendar's MCS_* styles (week numbers, no today line, no today circle).
    uint32_t CalendarStyle() const { return calendarStyle_; }
    void SetCalendarStyle(uint32_t v);
    bool DroppedDown() const;
    // Closes an open calendar.
    void CloseCalendar();
    // Sizes an open calendar to the least it needs to show its month, with 2 pixels to spare.
    void FitCalendar();
    // On: the style's sunken frame; off: no frame of the picker's own (a control built on it
    // draws the flat one it wants). ParentCtl3D is kept for the forms that set it; no parent
    // control here has a 3-D setting to follow.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool v);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool v) { parentCtl3D_ = v; }
    // Where the calendar button is, in client coordinates; empty without one.
    TRect DropButtonRect() const;
    // The field the caret is in (0 is the first), and putting it into another.
    int CurrentField() const;
    void SetCurrentField(int Index);
    int FieldCount() const;
    // Starts the window afresh: a half-typed field and an open calendar are dropped.
    virtual void RecreateWnd();
    QDateTimeEdit *DateTimeEdit() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void Dispatch(TMessage &Message) override;
    // DTM_GETSYSTEMTIME and DTM_SETSYSTEMTIME (GDT_NONE clears the check box).
    void DefaultHandler(TMessage &Message) override;

protected:
    // The text as it is shown; a text written is read in the shown format (or as a date or time
    // of the locale), and one that reads as neither changes nothing.
    QString GetText() const override;
    void ApplyText(const QString &v) override;
    int ColorRole() const override;
    LRESULT GetDlgCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    // Sends the new value to the window (DTM_SETSYSTEMTIME); false when it was refused.
    virtual bool MsgSetDateTime(const TSystemTime &Value);
    virtual void CNNotify(TMessage &Message);
    virtual void Change();
    virtual void DropDown();
    virtual void CloseUp();

private:
    friend class TDateTimeEditWidget;
    friend class TPickerCalendar;
    void applyFormat();
    void applyMode();
    void applyRange();
    void showValue();
    // The user changed something: the parent hears of it, then the picker itself.
    void notify(int Code);
    void userEdited(TDateTime v);
    void userChecked(bool v);

    TDateTime dateTime_;
    TDateTimeKind kind_ = dtkDate;
    TDTDateMode dateMode_ = dmComboBox;
    TDTDateFormat dateFormat_ = dfShort;
    QString format_;
    bool showCheckbox_ = false;
    bool checked_ = true;
    TDateTime minDate_ = 0;
    TDateTime maxDate_ = 0;
    uint32_t calendarStyle_ = 0;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    int showing_ = 0;
};
