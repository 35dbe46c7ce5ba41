/*
 * Shows a date and a time of day side by side by joining two pickers: the outer control edits the
 * date, and a borrowed companion picker laid over its right part edits the time. Reading the value
 * takes the day from the outer picker and the time from the companion; writing it sends the same
 * value to both. Changes of kind, size, colour, border or format go through UpdateTimePicker(),
 * which lays the companion out again or deletes it when the kind no longer needs it. Auto-tab
 * takes two steps: a digit key records the current fields and posts a message, and the handler of
 * that message compares them with the new value to decide where the caret goes. An optional label
 * is kept beside the control and follows its bounds, parent and visibility.
 */
#include "editors/DodUderIrarErozaz.h"
#include "editors/LabelPlace.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include <cmath>

namespace {

// Numbered when the module starts, as the grid numbers the same name.
const UINT g_shiftFocusMessage = RegisterWindowMessage(QStringLiteral("DTPShiftFocus"));

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The value with its time of day cut to whole seconds.
TDateTime wholeSeconds(TDateTime v)
{
    Word h, m, s, ms;
    DecodeTime(v, h, m, s, ms);
    // A TDateTime before day zero counts its time away from zero, so the fraction is subtracted
    // there: -2.25 is day -2 at 06:00, trunc gives -2, and -2 - 0.25 gives -2.25 back. Adding it
    // would give -1.75, another day and another time.
    const TDateTime day = std::trunc(v);
    const TDateTime t = EncodeTime(h, m, s, 0);
    return day < 0 ? day - t : day + t;
}

}  // namespace

// Windows returns the same number for the same registered name, so code that registers this name
// for itself can exchange the message with the picker.
UINT DTPShiftFocusMessage() { return g_shiftFocusMessage; }

// ---------------------------------------------------------------------------------------------
// TCustomDateTimePicker

TCustomDateTimePicker::TCustomDateTimePicker(TComponent *AOwner) : TFlatDateTimePicker(AOwner)
{
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetBorderColor(clBlack);
}

void TCustomDateTimePicker::SetAutoTab(bool v) { FAutoTab = v; }

bool TCustomDateTimePicker::MetroActive() const { return TFlatDateTimePicker::MetroActive() && !SuppressMetroLook(); }

void TCustomDateTimePicker::WndProc(TMessage &Message)
{
    // The shift is handled first, and the message still goes on to the inherited procedure.
    if (Message.Msg == g_shiftFocusMessage)
        HandleShiftFocus();
    TFlatDateTimePicker::WndProc(Message);
}

void TCustomDateTimePicker::KeyPress(QChar &Key)
{
    if (!FAutoTab || !isDigit(Key)) {
        TFlatDateTimePicker::KeyPress(Key);
        return;
    }
    // The time before the digit is kept here, because HandleShiftFocus() can tell that a field was
    // changed only by comparing with it.
    if (TDateTimePicker::Kind() == dtkTime)
        DecodeTime(TDateTimePicker::DateTime(), Fh, Fm, Fs, Fms);
    TFlatDateTimePicker::KeyPress(Key);
    // The picker takes the digit after this returns; the message comes after that.
    PostMessage(Handle(), g_shiftFocusMessage);
}

void TCustomDateTimePicker::HandleShiftFocus()
{
    if (TDateTimePicker::Kind() != dtkTime)
        return;
    Word h, m, s, ms;
    DecodeTime(TDateTimePicker::DateTime(), h, m, s, ms);
    // A changed hour, minute or second means the digit was accepted, and the posted right arrow
    // moves to the next field. A digit that leaves all three as they were moves nothing;
    // milliseconds are not compared.
    if (h != Fh || m != Fm || s != Fs)
        PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT);
}

void TCustomDateTimePicker::PaintLook(TCanvas *C)
{
    if ((Ctl3D() && !MetroActive()) || !vista())
        return;
    // The button's clipping ends with its part, as the device context it was drawn on does.
    C->SaveState();
    // The strip and drop button are redrawn just for a date shown with a drop-down; a time picker
    // or another date mode keeps the button already drawn.
    if (MetroActive() && TDateTimePicker::Kind() != dtkTime && DateMode() == dmComboBox) {
        const int right = ClientRect().Right;
        if (styleActive())
            FillButtonStrip(C, Rect(right - ButtonWidth() - 4, 1, right, Height()));
        else
            FillButtonStrip(C, Rect(right - ButtonWidth() - 2, 4, right - 2, Height() - 4));
        DrawDropButton(C);
    }
    C->RestoreState();
    if (!Ctl3D()) {
        DrawOuterFrame(C);
        if (!styleActive())
            C->Polyline({Point(1, Height()), Point(1, 1), Point(Width() - 2, 1), Point(Width() - 2, Height() - 2),
                         Point(0, Height() - 2)});
    }
    DrawBorders(C);
}

// ---------------------------------------------------------------------------------------------
// TDodUderIrarErozaz

TDodUderIrarErozaz::TDodUderIrarErozaz(TComponent *AOwner)
    : TCustomDateTimePicker(AOwner), FMeasure(std::make_unique<TCanvas>())
{
    SetBorderStyle(bsSingle);
    SetCtl3D(true);
    // The handler captures this object, which is why the destructor clears it before the label is
    // freed. At design time, a font chosen for the label also ends the use of the parent's font.
    FEditLabel.Font->OnChange = [this](TObject *) {
        if (designing() && !loading())
            SetParentFont(false);
        placeLabel();
    };
    // The kind is applied again once the window exists, which makes the companion.
    FKind = dkDate;
    // SetKind() returns at once when the kind is unchanged, so the field starts as dkDate to let
    // this call through.
    SetKind(dkDateTime);
}

TDodUderIrarErozaz::~TDodUderIrarErozaz()
{
    DetachBridge();
    FEditLabel.Font->OnChange = nullptr;
    FEditLabel.Free();
    TCustomDateTimePicker *companion = FTimePicker;
    // The field is emptied before the delete, so whatever runs while the companion goes away,
    // Notification() included, finds no companion instead of a half-destroyed one.
    FTimePicker = nullptr;
    delete companion;
}

void TDodUderIrarErozaz::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomDateTimePicker::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    FEditLabel.Forget(AComponent);
    // A companion removed by other means is forgotten here, which keeps the later null tests valid
    // and prevents a second delete.
    if (AComponent == FTimePicker)
        FTimePicker = nullptr;
}

void TDodUderIrarErozaz::SetKind(TProDateTimeKind v)
{
    if (v == FKind)
        return;
    // The new kind must be stored first: CreateTimePicker() and UpdateTimePicker() both decide by
    // FKind. The underlying picker knows just date or time, so dkDateTime runs it as a date.
    FKind = v;
    TDateTimePicker::SetKind(v == dkTime ? dtkTime : dtkDate);
    if (v == dkDateTime)
        CreateTimePicker();
    UpdateTimePicker();
}

TDateTime TDodUderIrarErozaz::DateTime() const
{
    const TDateTime own = TCustomDateTimePicker::DateTime();
    if (!FTimePicker)
        return own;
    // The outer picker's own time of day is dropped in favour of the companion's. With 45000.75
    // here and 0.25 (06:00) there, the result is 45000.25; for day -2 the time is subtracted,
    // giving -2.25.
    const TDateTime day = std::trunc(own);
    return day + (day < 0 ? -1 : 1) * FTimePicker->Time();
}

void TDodUderIrarErozaz::SetDateTime(TDateTime v)
{
    v = wholeSeconds(v);
    TCustomDateTimePicker::SetDateTime(v);
    // Does nothing unless the kind is dkDateTime and the companion does not exist yet.
    CreateTimePicker();
    if (FTimePicker)
        FTimePicker->SetDateTime(v);
}

void TDodUderIrarErozaz::SetDate(TDateTime v)
{
    Word h, m, s, ms;
    // Time() takes the companion's time in the dkDateTime kind, so what was typed there is used
    // rather than the outer picker's copy.
    DecodeTime(Time(), h, m, s, ms);
    SetDateTime(std::trunc(v) + EncodeTime(h, m, s, 0));
}

TDateTime TDodUderIrarErozaz::Time() const
{
    if (FKind == dkDateTime && FTimePicker)
        return FTimePicker->Time();
    return TCustomDateTimePicker::Time();
}

void TDodUderIrarErozaz::SetTime(TDateTime v)
{
    TCustomDateTimePicker::SetTime(v);
    UpdateTimePicker();
}

void TDodUderIrarErozaz::SetTimeFormat(const QString &v)
{
    if (FTimePicker)
        FTimePicker->SetFormat(v);
    if (FKind == dkTime)
        SetFormat(v);
    // Kept even when there is no companion, because UpdateTimePicker() gives this format to one
    // made later.
    FTimeFormat = v;
    UpdateTimePicker();
}

void TDodUderIrarErozaz::SetAutoTab(bool v)
{
    TCustomDateTimePicker::SetAutoTab(v);
    if (FTimePicker)
        FTimePicker->SetAutoTab(v);
}

void TDodUderIrarErozaz::SetBorderStyle(TBorderStyle v)
{
    TCustomDateTimePicker::SetBorderStyle(v);
    UpdateTimePicker();
}

// ---------------------------------------------------------------------------------------------
// The companion

void TDodUderIrarErozaz::CreateTimePicker()
{
    // Safe to call repeatedly: a second call, or a call in another kind, leaves things as they
    // are.
    if (FKind != dkDateTime || FTimePicker)
        return;
    FTimePicker = new TCustomDateTimePicker(this);
    // While a form is loaded in the designer the companion stays without a parent;
    // UpdateTimePicker() sets it afterwards.
    if (!(loading() && designing()))
        FTimePicker->SetParent(this);
    FTimePicker->SetBounds(0, 0, 90, 17);
    FTimePicker->SetVisible(false);
    FTimePicker->SetEnabled(Enabled());
    FTimePicker->SetKind(dtkTime);
    FTimePicker->SetAutoTab(FAutoTab);
    // A change of the time counts as a change of the whole value, so OnChange fires first and
    // OnTimeChange after it.
    FTimePicker->OnChange = [this](TObject *) {
        DoChange();
        if (OnTimeChange)
            OnTimeChange(this);
    };
    FTimePicker->OnClick = [this](TObject *) { DoClick(); };
    FTimePicker->OnKeyPress = [this](TObject *Sender, QChar &Key) { TimePickerKeyPress(Sender, Key); };
    // Overrides and OnKeyDown of the picker see the keys typed in the time part too.
    FTimePicker->OnKeyDown = [this](TObject *, Word &Key, TShiftState Shift) { KeyDown(Key, Shift); };
}

void TDodUderIrarErozaz::updateTimePickerEnabled()
{
    // An unticked check box means there is no date, so the time cannot be edited either; without a
    // check box only Enabled() counts.
    if (FTimePicker)
        FTimePicker->SetEnabled(Enabled() && (Checked() || !ShowCheckbox()));
}

void TDodUderIrarErozaz::UpdateTimePicker()
{
    if (!FTimePicker)
        return;
    if (FTimePicker->Parent() != this)
        FTimePicker->SetParent(this);
    FTimePicker->SetColor(Color());
    updateTimePickerEnabled();
    FTimePicker->SetVisible(FKind == dkDateTime);
    // Through this picker's own readers, which take the companion's time of day: what the user
    // typed there stays.
    FTimePicker->SetTime(Time());
    FTimePicker->SetDateTime(DateTime());
    FTimePicker->SetFormat(FTimeFormat);
    FTimePicker->SetFont(Font());
    // Outside dkDateTime the companion is deleted here, except while a form loads at run time,
    // when it stays until a later update. Callers must not use FTimePicker after this call without
    // testing it again.
    if (!FTimePicker->Visible() && !(loading() && !designing())) {
        TCustomDateTimePicker *gone = FTimePicker;
        FTimePicker = nullptr;
        delete gone;
        return;
    }
    FMeasure->Font()->Assign(Font());
    // The width follows the text in this control's font, so a longer time format takes more room
    // from the date.
    const int a = FMeasure->TextWidth(FTimePicker->Text().left(255)) + 31;
    const int b = 0;  // no bevels here
    const int w = Width(), h = Height();
    // Each case aligns the companion to the right and leaves room for the drop button. With the
    // Metro look, a width of 200 and a text 50 wide, a is 81 and the left edge 200 - 81 - 21 = 98,
    // so the companion ends at 179. The theme is asked about before the Metro look, so an inactive
    // theme wins.
    if (!vista())
        FTimePicker->SetBounds(w - a - 21, -2, a, h);
    else if (CommonControlsVersion() >> 16 < 6)
        FTimePicker->SetBounds(w - a - b - 23, -2, a, h - b);
    else if (!IsThemeActive())
        FTimePicker->SetBounds(w - a - b - 21, 2, a, h - b - 4);
    else if (MetroActive())
        FTimePicker->SetBounds(w - a - b - 21, 1, a, h - b - 2);
    else
        FTimePicker->SetBounds(w - a - b - 34, 1, a, h - b - 2);
}

void TDodUderIrarErozaz::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TDodUderIrarErozaz::DoClick()
{
    if (OnClick)
        OnClick(this);
}

void TDodUderIrarErozaz::TimePickerKeyPress(TObject *, QChar &) {}

// ---------------------------------------------------------------------------------------------
// Auto-tab and the check box

void TDodUderIrarErozaz::KeyPress(QChar &Key)
{
    // The date before the digit, for the comparison in HandleShiftFocus(); the inherited call then
    // posts the message.
    if (FAutoTab && isDigit(Key))
        DecodeDate(DateTime(), Fy, Fm, Fd);
    TCustomDateTimePicker::KeyPress(Key);
}

void TDodUderIrarErozaz::HandleShiftFocus()
{
    if (FKind == dkTime) {
        TCustomDateTimePicker::HandleShiftFocus();
        return;
    }
    Word y, m, d;
    DecodeDate(DateTime(), y, m, d);
    const bool dayChanged = d != Fd, monthChanged = m != Fm, yearChanged = y != Fy;
    const QString f = Format();
    auto toTime = [this] {
        if (FTimePicker && FTimePicker->CanFocus())
            FTimePicker->SetFocus();
    };
    if (!f.isEmpty()) {
        // The last letter of the format names the last date field. With "dd/MM/yyyy" a changed
        // year moves the focus to the time, while a changed day or month goes one field right.
        // Lower case makes "MM" count as the month.
        const QChar c = f.back().toLower();
        if ((dayChanged && c == QLatin1Char('d')) || (monthChanged && c == QLatin1Char('m')) ||
            (yearChanged && c == QLatin1Char('y')))
            toTime();
        else if (dayChanged || monthChanged || yearChanged)
            PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT);
    } else if (dayChanged || monthChanged) {
        // Without a format of its own the date is treated as ending with the year, so the year
        // leads on to the time.
        PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT);
    } else if (yearChanged) {
        toTime();
    }
}

bool TDodUderIrarErozaz::MsgSetDateTime(const TSystemTime &Value)
{
    const bool result = TCustomDateTimePicker::MsgSetDateTime(Value);
    updateTimePickerEnabled();
    return result;
}

void TDodUderIrarErozaz::CNNotify(TMessage &Message)
{
    TCustomDateTimePicker::CNNotify(Message);
    const auto *hdr = reinterpret_cast<const NMHDR *>(Message.LParam);
    if (!hdr || hdr->code != DTN_DATETIMECHANGE)
        return;
    // The flag skips this check for one date change and is cleared below; a notification with
    // GDT_NONE, meaning no date is set, disables the companion regardless.
    if (!FIgnoreTimePickerCheck)
        updateTimePickerEnabled();
    if (reinterpret_cast<const NMDATETIMECHANGE *>(hdr)->dwFlags == GDT_NONE && FTimePicker)
        FTimePicker->SetEnabled(false);
    FIgnoreTimePickerCheck = false;
}

void TDodUderIrarErozaz::WndProc(TMessage &Message)
{
    TCustomDateTimePicker::WndProc(Message);
    // Setting GDT_NONE clears the check box without a key or click, so the companion's state is
    // worked out again after the picker has handled the message.
    if (Message.Msg == DTM_SETSYSTEMTIME && Message.WParam == GDT_NONE && !designing())
        updateTimePickerEnabled();
}

void TDodUderIrarErozaz::Loaded()
{
    // Loading must end before the steps below, because UpdateTimePicker() keeps an unneeded
    // companion as long as a run-time load is going on.
    SetComponentStateItem(csLoading, false);
    if (!designing()) {
        CreateTimePicker();
        UpdateTimePicker();
        if (!Checked()) {
            SetChecked(false);
            if (FTimePicker)
                FTimePicker->SetEnabled(false);
        }
    }
    if (TLabel *label = FEditLabel.Label()) {
        FEditLabel.FollowEnabled(Enabled());
        placeLabel();
        if (ParentFont())
            label->Font()->Assign(Font());
    }
    // placeLabel() chooses the label's font by this flag, so the label is placed once more after
    // it is set.
    FParentFnt = ParentFont();
    placeLabel();
}

// ---------------------------------------------------------------------------------------------
// Messages

void TDodUderIrarErozaz::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_COLORCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        // The inherited handling comes first, then the companion is given the new colour.
        UpdateTimePicker();
        break;
    case CM_FONTCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        if (TLabel *label = FEditLabel.Label(); label && (designing() || loading() || ParentFont()) && label->ParentFont())
            label->Font()->Assign(Font());
        break;
    case WM_SETFOCUS:
        TCustomDateTimePicker::Dispatch(Message);
        if (FEditLabel.FocusBold && !loading())
            FEditLabel.SetBold(true);
        break;
    case WM_KILLFOCUS:
        TCustomDateTimePicker::Dispatch(Message);
        if (FEditLabel.FocusBold && !loading())
            FEditLabel.SetBold(false);
        break;
    default: TCustomDateTimePicker::Dispatch(Message); break;
    }
}

void TDodUderIrarErozaz::WMPaint(TMessage &Message)
{
    if (FFirstRun) {
        // Cleared before the update, so a paint caused by the new layout does not start it again.
        FFirstRun = false;
        UpdateTimePicker();
    }
    TCustomDateTimePicker::WMPaint(Message);
}

void TDodUderIrarErozaz::SetEnabled(bool v)
{
    TCustomDateTimePicker::SetEnabled(v);
    updateTimePickerEnabled();
    FEditLabel.FollowEnabled(v);
}

void TDodUderIrarErozaz::SetVisible(bool v)
{
    TCustomDateTimePicker::SetVisible(v);
    if (TLabel *label = FEditLabel.Label())
        label->SetVisible(v);
}

void TDodUderIrarErozaz::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Compared before the inherited call, which changes the size. A plain move needs no new
    // layout, since the companion's position is relative to this control, but the label lies
    // outside and has to follow.
    const bool resized = AWidth != Width() || AHeight != Height();
    TCustomDateTimePicker::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (IsDestroying())
        return;
    if (resized)
        UpdateTimePicker();
    if (FEditLabel.Label() && FEditLabel.Label()->Parent())
        placeLabel();
}

void TDodUderIrarErozaz::SetParent(TWinControl *AParent)
{
    TCustomDateTimePicker::SetParent(AParent);
    if (FEditLabel.Label() && !IsDestroying()) {
        // The label is placed from this control's bounds, which are in the parent's coordinates,
        // so both need the same parent.
        FEditLabel.SetParent(AParent);
        placeLabel();
    }
}

// ---------------------------------------------------------------------------------------------
// Label

void TDodUderIrarErozaz::SetLabelCaption(const QString &v)
{
    if (FEditLabel.Make(this)) {
        // The events are looked up at the time of the click, so a handler assigned after the
        // caption still works.
        FEditLabel.Label()->OnClick = [this](TObject *) {
            if (OnLabelClick)
                OnLabelClick(this);
        };
        FEditLabel.Label()->OnDblClick = [this](TObject *) {
            if (OnLabelDblClick)
                OnLabelDblClick(this);
        };
    }
    FEditLabel.Label()->SetCaption(v);
    placeLabel();
}

void TDodUderIrarErozaz::SetLabelAlwaysEnabled(bool v)
{
    FEditLabel.AlwaysEnabled = v;
    if (v && FEditLabel.Label())
        FEditLabel.Label()->SetEnabled(true);
    placeLabel();
}

void TDodUderIrarErozaz::placeLabel()
{
    TLabel *label = FEditLabel.Label();
    if (!label)
        return;
    // Assigning to the label's own font does not touch FEditLabel.Font, so its OnChange handler
    // does not call back into this method.
    label->Font()->Assign(FParentFnt ? Font() : FEditLabel.Font.get());
    FEditLabel.Place(BoundsRect(), Visible(), label->Caption());
}
