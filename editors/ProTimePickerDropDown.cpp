/*
 * Holds a time of day in FTime and shows it as masked edit text, with a clock and an optional time
 * picker in the pop-up. Typed text comes in through Change and parseText, arrow keys through
 * KeyDown and setField, and the pop-up's controls through clockChanged. FInternalCall is raised
 * while the code writes the text itself, so that Change does not parse it back. BeforeDropDown
 * loads the controls and remembers time and text; closing then takes the clock's time, or on a
 * cancel puts the remembered pair back.
 */
#include "editors/ProTimePickerDropDown.h"
#include "editors/ProDropDownStrips.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"

#include <cmath>

namespace {

QString twoDigits(int v) { return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }

// Page Up, Page Down, Up and Down belong to the clock unless Alt is held.
bool clockKey(Word Key) { return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN; }

// The same time of day, to the millisecond.
bool sameTimeOfDay(TDateTime A, TDateTime B)
{
    // A day has 86400000 milliseconds, so noon (0.5) becomes 43200000 on both sides. Rounding
    // hides the tiny differences between doubles that were computed in different ways, and Frac
    // leaves the date out.
    return std::llround(Frac(A) * 86400000.0) == std::llround(Frac(B) * 86400000.0);
}

// A field of the typed text: digits only (an empty field counts 0).
bool fieldValue(const QString &Field, int &Value)
{
    Value = 0;
    if (Field.isEmpty())
        return true;
    // Checked before toInt, which would also take a sign, as in "-5".
    for (QChar c : Field)
        if (!c.isDigit())
            return false;
    // Digits alone can still fail: a run too long for an int is refused here.
    bool ok = false;
    Value = Field.toInt(&ok);
    return ok;
}

} // namespace

TProTimePickerDropDown::TProTimePickerDropDown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FWatchAppearance(std::make_unique<TWatchAppearance>()),
      FWatchSettings(std::make_unique<TWatchSettings>())
{
}

TProTimePickerDropDown::~TProTimePickerDropDown()
{
    // The handlers capture this, and the controls are owned by this component, so they may still
    // exist once this destructor has run. Without a handler they cannot call into a half-destroyed
    // picker.
    if (FProWatch)
        FProWatch->OnChange = nullptr;
    if (FDateTimePicker)
        FDateTimePicker->OnChange = nullptr;
}

void TProTimePickerDropDown::AfterConstruction()
{
    TProCustomDropDown::AfterConstruction();
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    {
        // The earlier flag is put back rather than plain false, so that a write nested in another
        // one does not let Change parse again too soon.
        TOnExit restore{[this, internal = FInternalCall] { FInternalCall = internal; }};
        FInternalCall = true;
        SetEditMask(editMask());
        SetEditText(TimeText(FTime));
    }
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
}

QString TProTimePickerDropDown::editMask() const
{
    // With ":" as separator this gives "!90:00:00;1; " or "!90:00;1; ". By the usual mask rules 9
    // is an optional digit, 0 a required one, the 1 keeps the separators in the text and the last
    // blank marks an empty position, which is what parseText counts on.
    const QString s = FormatSettings.TimeSeparator;
    return FShowSeconds ? QStringLiteral("!90") + s + QStringLiteral("00") + s + QStringLiteral("00;1; ")
                        : QStringLiteral("!90") + s + QStringLiteral("00;1; ");
}

QString TProTimePickerDropDown::TimeText(TDateTime Value) const
{
    // Only the time of day is used and the milliseconds are cut, not rounded: 9:05:07.900 shows as
    // "09:05:07", or "09:05" without seconds.
    Word h, m, s, ms;
    DecodeTime(Value, h, m, s, ms);
    const QString sep = FormatSettings.TimeSeparator;
    QString t = twoDigits(h) + sep + twoDigits(m);
    if (FShowSeconds)
        t += sep + twoDigits(s);
    return t;
}

void TProTimePickerDropDown::SetTime(TDateTime Value)
{
    // The comparison is exact, date and milliseconds included; SetShowSeconds has to get past it
    // on purpose.
    if (Value == FTime)
        return;
    FTime = Value;
    // The text shows the value; reading it back would drop the date and the milliseconds.
    TOnExit restore{[this, internal = FInternalCall] { FInternalCall = internal; }};
    FInternalCall = true;
    SetEditText(TimeText(Value));
}

void TProTimePickerDropDown::writeInternal(const QString &Value)
{
    TOnExit restore{[this, internal = FInternalCall] { FInternalCall = internal; }};
    FInternalCall = true;
    SetText(Value);
}

void TProTimePickerDropDown::setField(TTimeField Field, int Value)
{
    Word h, m, s, ms;
    // EncodeTime below builds a pure time from these parts, so the milliseconds survive a step but
    // a date held in FTime does not.
    DecodeTime(FTime, h, m, s, ms);
    switch (Field) {
    case tfHour:
        if (Value == h || Value < 0 || Value > 23)
            return;
        h = Word(Value);
        break;
    case tfMinute:
        if (Value == m || Value < 0 || Value > 59)
            return;
        m = Word(Value);
        break;
    case tfSecond:
        if (Value == s || Value < 0 || Value > 59)
            return;
        s = Word(Value);
        break;
    }
    SetTime(EncodeTime(h, m, s, ms));
    if (OnTimeChange)
        OnTimeChange(this);
}

void TProTimePickerDropDown::SetShowSeconds(bool Value)
{
    if (Value == FShowSeconds)
        return;
    FShowSeconds = Value;
    const TDateTime keep = FTime;
    {
        TOnExit restore{[this, internal = FInternalCall] { FInternalCall = internal; }};
        FInternalCall = true;
        // The old mask and text go first, so that a text of three fields never meets a mask of
        // two, or the reverse.
        SetEditMask(QString());
        SetText(QString());
        SetEditMask(editMask());
    }
    // Counted as changed, so that the text is written again in the new format.
    FTime = keep + 1;
    // With noon held, FTime is 1.5 at this point and keep is 0.5, so SetTime sees a difference,
    // stores 0.5 and writes "12:00:00" or "12:00".
    SetTime(keep);
}

// ---- the pop-up ------------------------------------------------------------------------------

void TProTimePickerDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    if (!DropDownForm())
        return;
    // Panel and clock are made once and reused; Notification clears the pointers when they are
    // destroyed, and a later call then makes new ones.
    if (!FPanelCtrl) {
        FPanelCtrl = new TPanel(this);
        FPanelCtrl->SetParent(DropDownForm());
        FPanelCtrl->SetBorderWidth(0);
        FPanelCtrl->SetBevelInner(bvNone);
    }
    FPanelCtrl->SetLeft(0);
    FPanelCtrl->SetTop(0);
    FPanelCtrl->SetHeight(180);
    if (!FProWatch) {
        FProWatch = new TProWatch(this);
        FProWatch->SetParent(FPanelCtrl);
    }
    FProWatch->SetAlign(alClient);
    SetControl(FPanelCtrl);
}

void TProTimePickerDropDown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    // Taken before the clock and the picker are loaded and hooked up, so that a cancel returns to
    // the state before either could change anything.
    FOpenTime = FTime;
    FOpenText = EditText();
    if (!FPanelCtrl || !FProWatch)
        return;
    FPanelCtrl->SetWidth(170);
    FPanelCtrl->SetHeight(170);
    if (TDropDownForm *form = DropDownForm()) {
        // A width change makes the pop-up lay its children out again.
        form->SetWidth(form->Width() + 1);
        form->SetWidth(form->Width() - 1);
        // Losing the activation keeps the time the clock shows.
        form->SetCancelOnDeActivate(false);
    }
    FPanelCtrl->SetColor(DropDownColor());
    FProWatch->SetAppearance(FWatchAppearance.get());
    FProWatch->SetSettings(FWatchSettings.get());
    FProWatch->SetShowAMPM(FShowWatchAMPM);
    FProWatch->SetShowNumbers(FShowWatchNumbers);
    FProWatch->SetAnimation(FAnimation);
    FProWatch->SetAnimationFactor(FAnimationFactor);
    // Detached while the clock is loaded, since clockChanged would take a half-prepared clock's
    // time into FTime.
    FProWatch->OnChange = nullptr;
    // With Auto on the clock keeps its own time; timePickerChanged leaves it alone as well.
    if (!FWatchSettings->Auto())
        FProWatch->SetTime(FTime);
    FProWatch->OnChange = [this](TObject *) { clockChanged(); };

    if (!FShowTimePicker) {
        // Hidden rather than destroyed, so a later opening can show the same picker again.
        if (FDateTimePicker)
            FDateTimePicker->SetVisible(false);
        return;
    }
    if (!FDateTimePicker) {
        FDateTimePicker = new TDateTimePicker(this);
        FDateTimePicker->SetParent(FPanelCtrl);
        FDateTimePicker->SetKind(dtkTime);
    }
    FDateTimePicker->OnChange = nullptr;
    FDateTimePicker->SetAlign(alBottom);
    FDateTimePicker->SetVisible(true);
    FDateTimePicker->SetTime(FTime);
    FDateTimePicker->BringToFront();
    FDateTimePicker->OnChange = [this](TObject *) { timePickerChanged(); };
    // Keys pressed in the picker go through the same filters as the pop-up's other controls, which
    // hold the clock keys back from the base.
    FDateTimePicker->OnKeyDown = [this](TObject *, Word &Key, TShiftState Shift) { ControlKeyDown(Key, Shift); };
    FDateTimePicker->OnKeyUp = [this](TObject *, Word &Key, TShiftState Shift) { ControlKeyUp(Key, Shift); };
    FDateTimePicker->OnKeyPress = [this](TObject *, QChar &Key) { ControlKeyPress(Key); };
    FDateTimePicker->SetFormat(FShowSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    // The picker's height is added so that the clock above it keeps its 170: a picker 25 high
    // makes the panel 195.
    FPanelCtrl->SetHeight(FDateTimePicker->Height() + 170);
}

void TProTimePickerDropDown::HideDropDown(bool CancelChanges)
{
    // Read before the base closes the pop-up. Without it, a call on a closed pop-up would
    // overwrite FTime with whatever the clock last showed.
    const bool open = DropDownForm() && DropDownForm()->Visible();
    if (!CancelChanges || !open) {
        TProCustomDropDown::HideDropDown(CancelChanges);
        if (open && FProWatch)
            SetTime(FProWatch->Time());
        return;
    }
    // A cancel gives back the time and the text of the opening: the clock's time is not taken,
    // and the edit's remembered text is no time to parse.
    {
        TOnExit restore{[this, internal = FInternalCall, cancelling = FCancelling] {
            FInternalCall = internal;
            FCancelling = cancelling;
        }};
        // FInternalCall stops Change from parsing the texts written below; FCancelling stops
        // DropDownClosed from taking the clock's time if it runs during the close.
        FInternalCall = true;
        FCancelling = true;
        TProCustomDropDown::HideDropDown(true);
        FTime = FOpenTime;
        // The remembered text is written instead of TimeText(FTime), because the edit may have
        // held an unfinished entry at the opening.
        SetEditText(FOpenText);
    }
    // The clock goes back too, so that a later reading of it does not return the cancelled time.
    if (FProWatch)
        FProWatch->SetTime(FTime);
}

void TProTimePickerDropDown::DropDownClosed()
{
    TProCustomDropDown::DropDownClosed();
    if (FProWatch && !FCancelling)
        SetTime(FProWatch->Time());
}

void TProTimePickerDropDown::clockChanged()
{
    if (!FProWatch)
        return;
    // Setting the picker can lead back here through timePickerChanged and the clock. The
    // comparison ends that circle, as the two times then agree.
    if (FDateTimePicker && FShowTimePicker && !sameTimeOfDay(FDateTimePicker->Time(), FProWatch->Time())) {
        FDateTimePicker->SetTime(FProWatch->Time());
        if (OnTimeChange)
            OnTimeChange(this);
    }
    SetTime(FProWatch->Time());
}

void TProTimePickerDropDown::timePickerChanged()
{
    // The picker never writes FTime itself: its time goes to the clock and from there to FTime, by
    // clockChanged or at the close.
    if (FProWatch && FDateTimePicker && !FWatchSettings->Auto())
        FProWatch->SetTime(FDateTimePicker->Time());
}

void TProTimePickerDropDown::FormKeyDown(Word &Key, TShiftState Shift)
{
    // The base takes Key by reference and may change it; the clock needs the key as pressed.
    const Word key = Key;
    if (!clockKey(Key) || Shift.Contains(ssAlt))
        TProCustomDropDown::FormKeyDown(Key, Shift);
    // Tested after the base call, which may have closed the pop-up.
    if (!FProWatch || !DropDownForm() || !DropDownForm()->Visible())
        return;
    FProWatch->HandleKey(key);
    // A step the clock makes at once without a completed change (Page Up and Down, Home) is
    // taken into the edit too.
    if (!sameTimeOfDay(FProWatch->Time(), FTime) && !FProWatch->AnimationTimer()->Enabled())
        clockChanged();
}

void TProTimePickerDropDown::FormKeyUp(Word &Key, TShiftState Shift)
{
    if (!clockKey(Key) || Shift.Contains(ssAlt))
        TProCustomDropDown::FormKeyUp(Key, Shift);
}

void TProTimePickerDropDown::ControlKeyDown(Word &Key, TShiftState Shift)
{
    if (!clockKey(Key) || Shift.Contains(ssAlt))
        TProCustomDropDown::ControlKeyDown(Key, Shift);
}

void TProTimePickerDropDown::ControlKeyUp(Word &Key, TShiftState Shift)
{
    if (!clockKey(Key) || Shift.Contains(ssAlt))
        TProCustomDropDown::ControlKeyUp(Key, Shift);
}

void TProTimePickerDropDown::ControlKeyPress(QChar &Key)
{
    // No shift state is passed here, so Alt is read from the keyboard; GetKeyState is negative
    // while a key is down.
    if (!clockKey(Key.unicode()) || GetKeyState(VK_MENU) < 0)
        TProCustomDropDown::ControlKeyPress(Key);
}

void TProTimePickerDropDown::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    SetWatchComponentStyle(FWatchAppearance.get(), AStyle);
}

void TProTimePickerDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FProWatch)
        FProWatch = nullptr;
    if (AComponent == FDateTimePicker)
        FDateTimePicker = nullptr;
    if (AComponent == FPanelCtrl)
        FPanelCtrl = nullptr;
}

// ---- the edit --------------------------------------------------------------------------------

void TProTimePickerDropDown::KeyDown(Word &Key, TShiftState Shift)
{
    TProCustomDropDown::KeyDown(Key, Shift);
    if (GetKeyState(VK_MENU) < 0 || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
        return;
    if (Key != VK_UP && Key != VK_DOWN)
        return;
    const bool down = Key == VK_DOWN;
    const QString text = Text();
    const QChar sep = FormatSettings.TimeSeparator;
    // Both positions lie just past a separator. For "12:34:56" p1 is 3 and p2, counted from p1, is
    // 3 too: a caret at 0 to 2 steps the hour, 3 to 5 the minute, 6 and beyond the second.
    const int p1 = int(text.indexOf(sep)) + 1;
    const int c = SelStart();
    Word h, m, s, ms;
    DecodeTime(FTime, h, m, s, ms);
    // Down counts up and Up counts down. A field wraps without a carry: Down on 59 minutes gives 0
    // and leaves the hour.
    auto stepped = [down](int v, int top) { return down ? (v >= top ? 0 : v + 1) : (v <= 0 ? top : v - 1); };
    if (c < p1) {
        setField(tfHour, stepped(h, 23));
    } else {
        const int p2 = int(text.mid(p1).indexOf(sep)) + 1;
        if (c - p1 >= p2 && FShowSeconds)
            setField(tfSecond, stepped(s, 59));
        else
            setField(tfMinute, stepped(m, 59));
    }
    // Writing the text can move the caret; putting it back lets a repeated key step the same
    // field.
    SetSelStart(c);
    SetSelLength(0);
}

void TProTimePickerDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_KEYDOWN && !EditorEnabled() && GetKeyState(VK_MENU) >= 0 &&
        (Message.CharCode() == VK_UP || Message.CharCode() == VK_DOWN)) {
        // KeyDown gets a copy because it takes the key by reference. The return keeps the base
        // from handling the same message again.
        Word key = Message.CharCode();
        KeyDown(key, GetShiftState());
        return;
    }
    TProCustomDropDown::Dispatch(Message);
}

bool TProTimePickerDropDown::parseText(const QString &Text, int &H, int &M, int &S, bool &OutOfDay) const
{
    H = M = S = 0;
    OutOfDay = false;
    const QChar sep = FormatSettings.TimeSeparator;
    // A blank at either end makes the text incomplete: "12:34:5 " trims to seven characters, not
    // eight.
    if (Text.isEmpty() || Trim(Text).size() != (FShowSeconds ? 8 : 5))
        return false;
    const int first = int(Text.indexOf(sep));
    if (first < 0)
        return false;
    const QString afterFirst = Trim(Text.mid(first + 1));
    const int second = int(afterFirst.indexOf(sep));
    if ((second >= 0) != FShowSeconds)
        return false;
    // Refuses a third separator, as in "1:2:3:45", which has the right length.
    if (second >= 0 && afterFirst.indexOf(sep, second + 1) >= 0)
        return false;
    QString t = Text;
    // Blanks inside count as zeros, so "12: 5:00" is five past twelve. This must follow the length
    // test, or "12:34:5 " would pass as 50 seconds.
    t.replace(QLatin1Char(' '), QLatin1Char('0'));
    const int p1 = int(t.indexOf(sep));
    const QString hour = Trim(t.left(p1));
    const QString rest = t.mid(p1 + 1);
    const int p2 = int(rest.indexOf(sep));
    const QString minute = Trim(p2 >= 0 ? rest.left(p2) : rest);
    const QString secondField = p2 >= 0 ? Trim(rest.mid(p2 + 1)) : QString();
    if (!fieldValue(hour, H) || !fieldValue(minute, M) || (FShowSeconds && !fieldValue(secondField, S)))
        return false;
    // Out of range is refused, never raised: the value stays as it was.
    OutOfDay = H > 23 || M > 59 || S > 59;
    // For "25:00:00" the result is false with OutOfDay set, which is how Change tells it from an
    // unfinished text.
    return !OutOfDay;
}

void TProTimePickerDropDown::Change()
{
    TProCustomDropDown::Change();
    if (FInternalCall)
        return;
    const QString text = Text();
    int h = 0, m = 0, s = 0;
    bool outOfDay = false;
    if (!parseText(text, h, m, s, outOfDay)) {
        // A whole time outside the day is refused as it is typed: the edit goes on showing the
        // time it holds, so that what it shows is always its value.
        if (outOfDay) {
            const int caret = SelStart();
            writeInternal(TimeText(FTime));
            SetSelStart(caret);
            SetSelLength(0);
        }
        // An unfinished text stays as typed and FTime keeps its value, so the user can go on
        // typing.
        return;
    }
    FTime = EncodeTime(h, m, s, 0);
    const QString formatted = TimeText(FTime);
    // Filled-in blanks are written back on a whole hour only: "1 :00:00" becomes "10:00:00", while
    // "1 :05:00" stays as typed with FTime at 10:05.
    if (formatted != text && m == 0 && s == 0)
        writeInternal(formatted);
}
