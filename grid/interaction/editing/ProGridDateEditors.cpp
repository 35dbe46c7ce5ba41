// The date and time cell editors: the pickers' end keys, the caret moving on after a typed digit,
// and the grid's side: making them, laying them over a cell, loading them from its text, taking
// their value back, their tones and the calendar's styles.
#include "grid/interaction/editing/ProGridDateEditors.h"
#include "grid/interaction/editing/ProGridEditors.h"
#include "uikit/ProUtil.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/SysUtils.h"

#include <algorithm>

namespace {

bool IsEndKey(Word Key)
{
    // The arrow keys are missing on purpose of the picker: they move between its fields and change
    // them, so they must not end the edit.
    return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT ||
           Key == VK_END;
}

void CloseControl(TWinControl *C)
{
    // The pickers are kept and used again, so closing one only returns it to the disabled, hidden
    // state it was made in.
    C->SetEnabled(false);
    C->Hide();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The date picker

TGridDatePicker::TGridDatePicker(TComponent *AOwner)
    : TPsgDateTimePicker(AOwner), FGrid(TGridEditorRules::GridOf(AOwner))
{
    // These settings have no effect by themselves; StyleDateCalendar turns them into calendar
    // styles. As set here they give a style of 0.
    FWeekNumbers = false;
    FShowToday = true;
    FShowTodayCircle = true;
}

void TGridDatePicker::ReCreate()
{
    RecreateWnd();
    // The new window has no open calendar. A mark left set would make KeyDown swallow Esc and the
    // other end keys without closing the edit.
    FOldDropped = false;
}

void TGridDatePicker::WndProc(TMessage &Message)
{
    // The message number is tested for 0 first, so that an empty message is not taken for the
    // request to move on.
    if (WM_DTPSHIFTFOCUS != 0 && Message.Msg == WM_DTPSHIFTFOCUS) {
        ShiftFocus();
        return;
    }
    TPsgDateTimePicker::WndProc(Message);
    if (Message.Msg == WM_NCPAINT)
        WMNCPaint(Message);
}

void TGridDatePicker::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        TPsgDateTimePicker::Dispatch(Message);
        TGridEditorRules::WantEndKeys(Message, TGridEditorRules::WantsTab(FGrid));
        return;
    }
    TPsgDateTimePicker::Dispatch(Message);
}

void TGridDatePicker::WMNCPaint(TMessage &Message)
{
    // The frame is drawn with the rest of the picker (PaintLook), which this asks for.
    TPsgDateTimePicker::WMNCPaint(Message);
}

void TGridDatePicker::PaintLook(TCanvas *C)
{
    // The base class paints first, as the rings must lie over its edge. For a picker of 100 by 20
    // they run along 0,0,100,20 and then 1,1,99,19.
    TPsgDateTimePicker::PaintLook(C);
    // Two rings in the window colour over the edge: no 3-D border shows inside the cell.
    TRect R = Rect(0, 0, Width(), Height());
    C->Brush()->SetColor(clWindow);
    C->FrameRect(R);
    InflateRect(R, -1, -1);
    C->FrameRect(R);
}

void TGridDatePicker::CNNotify(TMessage &Message)
{
    Message.Result = 0;
    if (const auto *hdr = reinterpret_cast<const NMHDR *>(Message.LParam)) {
        // The mark is changed before the base class handles the notification, so code that runs
        // from there already sees the new state. KeyDown relies on it to tell whether the calendar
        // is open.
        if (hdr->code == DTN_DROPDOWN)
            FOldDropped = true;
        else if (hdr->code == DTN_CLOSEUP)
            FOldDropped = false;
    }
    TPsgDateTimePicker::CNNotify(Message);
}

void TGridDatePicker::KeyPress(QChar &Key)
{
    if (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) {
        // The fields are recorded as they were before the digit. ShiftFocus compares the later
        // value with them, so they must be taken before the key goes on.
        const TDateTime v = DateTime();
        DecodeDate(v, Fy, Fm, Fd);
        DecodeTime(v, Fth, Ftm, Fts, Ftms);
        TPsgDateTimePicker::KeyPress(Key);
        // The picker takes the digit after this returns; the message comes after that.
        PostMessage(Handle(), WM_DTPSHIFTFOCUS);
    } else {
        TPsgDateTimePicker::KeyPress(Key);
    }
    // The grid's handler comes after the picker here, and it is given the grid as the sender.
    if (FGrid->OnKeyPress)
        FGrid->OnKeyPress(FGrid, Key);
}

void TGridDatePicker::ShiftFocus()
{
    // A field that differs from the one recorded in KeyPress has taken its new value, so a posted
    // Right moves to the next field. If nothing has changed, the field is still being typed and
    // the caret stays.
    const TDateTime v = DateTime();
    if (Kind() == dtkTime) {
        Word h, m, s, ms;
        DecodeTime(v, h, m, s, ms);
        // Milliseconds are left out of the comparison, as a typed digit changes only hours,
        // minutes or seconds.
        if (h != Fth || m != Ftm || s != Fts)
            PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT);
        return;
    }
    Word y, m, d;
    DecodeDate(v, y, m, d);
    const bool day = d != Fd, month = m != Fm, year = y != Fy;
    const QString f = Format();
    if (f.isEmpty()) {
        // The locale's format: the year is taken as the last field.
        if (day || month)
            PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT);
        return;
    }
    // The last letter of the format names the field that has none after it. With "dd/MM/yyyy", a
    // changed day or month moves on and a changed year stays; with "yyyy-MM-dd" it is the day that
    // stays.
    const QChar last = f.back();
    const bool lastChanged = ((last == QLatin1Char('d') || last == QLatin1Char('D')) && day) ||
                             ((last == QLatin1Char('M') || last == QLatin1Char('m')) && month) ||
                             ((last == QLatin1Char('y') || last == QLatin1Char('Y')) && year);
    if (!lastChanged && (day || month || year))
        PostMessage(Handle(), WM_KEYDOWN, VK_RIGHT);
}

void TGridDatePicker::KeyDown(Word &Key, TShiftState Shift)
{
    if (!IsEndKey(Key)) {
        TPsgDateTimePicker::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        // The cell keeps its text, even one the picker would show otherwise or not at all.
        Key = 0;
        // With the calendar open, Esc is used up here and the edit stays open; only with it closed
        // is the edit discarded.
        if (!FOldDropped)
            TGridEditorRules::Discard(FGrid);
        return;
    }
    // Every key that ends the edit here writes the cell: the value is validated first.
    if (Key == VK_RETURN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END) {
        QString T = Text();
        // On a refusal the picker shows T as validation left it, and the key is dropped, so the
        // edit stays open in its cell.
        if (!TGridEditorRules::Validate(FGrid, T)) {
            SetText(T);
            Repaint();
            Key = 0;
            TGridEditorRules::NoAutoAdvance(FGrid);
            return;
        }
        // The accepted value is read back from the cell, so the picker agrees with it before the
        // edit closes.
        SetText(FGrid->CurrentCell());
    }
    if (Key == VK_TAB && TGridEditorRules::WantsTab(FGrid)) {
        // Tab has its own check, because it writes the cell only when the grid wants it as an end
        // key.
        QString T = Text();
        if (!TGridEditorRules::Validate(FGrid, T)) {
            SetText(T);
            Repaint();
            Key = 0;
            return;
        }
        if (TGridEditorRules::WantsTabsOption(FGrid)) {
            Key = 0;
            TGridEditorRules::CloseAndTab(FGrid, Shift);
            return;
        }
        // The posted Tab reaches the grid after this handler has finished, when the edit has been
        // closed.
        PostMessage(FGrid->Handle(), WM_KEYDOWN, VK_TAB);
    }
    const Word k = Key;
    Key = 0;
    // This comes before the test for an open calendar, so Enter closes the edit and advances even
    // while the calendar is showing.
    if (k == VK_RETURN && FGrid->Navigation()->AdvanceOnEnter()) {
        TGridEditorRules::CloseAndAdvance(FGrid);
        return;
    }
    // While the calendar is open the other end keys are used up without ending the edit.
    if (!FOldDropped)
        FGrid->DoneInplaceEdit(k, Shift);
}

void TGridDatePicker::DoExit()
{
    // The grid is told first, while the picker has not yet run its own exit handling.
    TGridEditorRules::Leave(FGrid);
    TPsgDateTimePicker::DoExit();
}

// ---------------------------------------------------------------------------------------------
// The date-and-time picker

TGridDateTimePicker::TGridDateTimePicker(TComponent *AOwner)
    : TDodUderIrarErozaz(AOwner), FGrid(dynamic_cast<TProStringGrid *>(AOwner))
{
}

void TGridDateTimePicker::KeyDown(Word &Key, TShiftState Shift)
{
    // The grid is null when the owner is no string grid, and every key then goes to the picker.
    // Tab is also left to the picker unless the grid wants it.
    const bool tab = Key == VK_TAB && FGrid && TGridEditorRules::WantsTab(FGrid);
    if (!FGrid || !(Key == VK_ESCAPE || Key == VK_RETURN || tab)) {
        TDodUderIrarErozaz::KeyDown(Key, Shift);
        return;
    }
    const Word k = Key;
    Key = 0;
    switch (k) {
    case VK_ESCAPE:
        // The cell keeps its text: the picker's own format would drop the seconds or add a time.
        SetDateTime(FGrid->FOriginalDateTime);
        TGridEditorRules::Discard(FGrid);
        break;
    case VK_RETURN:
        TGridEditorRules::CloseAndAdvance(FGrid);
        break;
    default:
        // The commit has written date and time; the cell keeps both.
        TGridEditorRules::CloseAndTab(FGrid, Shift);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The grid's side

TGridDatePicker *TProStringGrid::GetDatePicker()
{
    // The picker is made on first use and then kept, so its settings carry over from one cell to
    // the next. It starts disabled and hidden, until ShowDateEditor places it.
    if (!FDatePicker) {
        FDatePicker = new TGridDatePicker(this);
        FDatePicker->SetParent(this);
        FDatePicker->SetEnabled(false);
        FDatePicker->SetVisible(false);
        FDatePicker->OnCloseUp = [this](TObject *) { DatePickerCloseUpRelay(); };
        FDatePicker->OnDropDown = [this](TObject *) { DatePickerDropDownRelay(); };
        FDatePicker->OnChange = [this](TObject *) {
            // One picker serves both dates and times, so its kind decides which half of the value
            // is reported.
            const bool time = FDatePicker->Kind() == dtkTime;
            DatePickerChangeRelay(time, time ? FDatePicker->Time() : FDatePicker->Date());
        };
    }
    return FDatePicker;
}

TGridDateTimePicker *TProStringGrid::DateAndTimePicker()
{
    if (!FDateTimePicker) {
        FDateTimePicker = new TGridDateTimePicker(this);
        FDateTimePicker->SetParent(this);
        FDateTimePicker->SetVisible(false);
        FDateTimePicker->SetEnabled(false);
        FDateTimePicker->SetAutoTab(true);
        FDateTimePicker->OnCloseUp = [this](TObject *) { DatePickerCloseUpRelay(); };
        FDateTimePicker->OnTimeChange = [this](TObject *) { DateTimeChangeRelay(FDateTimePicker->DateTime()); };
    }
    return FDateTimePicker;
}

void TProStringGrid::DestroyDateEditors()
{
    // The member is cleared before the delete, so code that runs during the destruction finds no
    // picker instead of one half destroyed.
    TGridDateTimePicker *dt = FDateTimePicker;
    FDateTimePicker = nullptr;
    delete dt;
    TGridDatePicker *dp = FDatePicker;
    FDatePicker = nullptr;
    delete dp;
}

void TProStringGrid::StyleDateCalendar()
{
    if (!FDatePicker)
        return;
    // The style is built from 0 each time, so an option switched off also loses its flag. Two
    // flags work in reverse: week numbers on and today off gives MCS_WEEKNUMBERS with MCS_NOTODAY.
    uint32_t style = 0;
    if (FDatePicker->Weeknumbers())
        style |= MCS_WEEKNUMBERS;
    if (!FDatePicker->ShowToday())
        style |= MCS_NOTODAY;
    if (!FDatePicker->ShowTodayCircle())
        style |= MCS_NOTODAYCIRCLE;
    FDatePicker->SetCalendarStyle(style);
    // The calendar is fitted after the style, since week numbers and the today line change the
    // room it needs.
    FDatePicker->FitCalendar();
}

void TProStringGrid::ShowDateEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C,
                                    const QString &T)
{
    // HideDateEditor makes the same test, so an edit that was never shown is not read back either.
    if (!ComCtrlOk)
        return;
    if (FEditControl == edDateTimeEdit) {
        TGridDateTimePicker *dt = DateAndTimePicker();
        dt->SetParent(this);
        // A blank text or one that cannot be read opens the picker at the present moment.
        TDateTime V = 0;
        if (Trim(T).isEmpty() || !TryStrToDateTime(T, V))
            V = Now();
        // The opening value is kept because the picker goes back to it on Esc.
        FOriginalDateTime = V;
        dt->SetDateTime(V);
        dt->SetKind(dkDateTime);
        dt->SetBorderStyle(bsNone);
        // The picker may be taller than its cell but not shorter: at its own height of 24 over a
        // row of 18, it stays 24.
        dt->SetBounds(R.Left, R.Top, W, std::max(dt->Height(), H));
        GetEditorProp(ACol, ARow, nullptr);
        dt->SetEnabled(true);
        dt->Show();
        dt->SetColor(C);
        dt->SetFocus();
        FEditCtrl = dt;
        return;
    }
    TGridDatePicker *dp = GetDatePicker();
    dp->SetParent(this);
    // The window is made anew at each opening, which also clears the mark of an open calendar left
    // from an earlier edit.
    dp->ReCreate();
    if (FEditControl == edTimeEdit) {
        TDateTime V = 0;
        if (Trim(T).isEmpty() || !TryStrToTime(T, V))
            V = Now();
        dp->SetTime(V);
        dp->SetKind(dtkTime);
        dp->SetBounds(R.Left, R.Top, W, H);
        dp->SetEnabled(true);
        dp->Show();
        dp->SetColor(C);
        GetEditorProp(ACol, ARow, nullptr);
        dp->SetFocus();
        FEditCtrl = dp;
        return;
    }
    // An empty text opens on today. A value from OnCustomStrToDate is used without the check
    // against the bounds below.
    TDateTime V = Now();
    if (!T.isEmpty()) {
        if (OnCustomStrToDate) {
            OnCustomStrToDate(this, T, V);
        } else if (TryStrToDateTime(T, V)) {
            // A date outside the bounds opens just inside them.
            if (dp->MaxDate() != 0 && V > dp->MaxDate())
                V = dp->MaxDate() - 1;
            // Dates count in days, so with a lower bound of 40000 a value of 40000 or less opens
            // at 40001. With an upper bound of 45000 a value of 45010 opens at 44999, while 45000
            // itself is kept.
            if (dp->MinDate() != 0 && V <= dp->MinDate())
                V = dp->MinDate() + 1;
        } else {
            V = Now();
        }
    }
    dp->SetDate(V);
    dp->SetKind(dtkDate);
    dp->SetDateMode(FEditControl == edDateEditUpDown ? dmUpDown : dmComboBox);
    GetEditorProp(ACol, ARow, nullptr);
    dp->SetBounds(R.Left, R.Top, W, H);
    dp->Show();
    dp->SetEnabled(true);
    dp->SetColor(C);
    dp->SetFocus();
    // F4 is the key that opens a date picker's calendar. It is sent only now that the picker is
    // visible, enabled and focused.
    if (FMouseActions->DirectDateDrop())
        dp->Perform(WM_KEYDOWN, VK_F4, 0);
    PostStartChar(dp);
    FEditCtrl = dp;
}

void TProStringGrid::HideDateEditor(int ACol, int ARow)
{
    if (!ComCtrlOk)
        return;
    if (FEditControl == edDateTimeEdit) {
        TGridDateTimePicker *dt = DateAndTimePicker();
        QString S;
        // An unchecked picker stands for no date, so S stays empty and the cell is given an empty
        // text.
        if (dt->Checked()) {
            const TFormatSettings &fs = ActiveFormatSettings();
            S = FormatDateTime(fs.ShortDateFormat + QLatin1Char(' ') + fs.ShortTimeFormat, dt->DateTime());
        }
        // Edit mode ends before the value is written and the picker hidden. Hiding takes the focus
        // away and runs DoExit, which must not find the edit still open.
        FEditMode = false;
        TakeEditorValue(ACol, ARow, S);
        CloseControl(dt);
        return;
    }
    TGridDatePicker *dp = GetDatePicker();
    // A time picker shows its value in its own format, when it has one; that text is the value.
    const QString S = FEditControl == edTimeEdit || dp->Checked() ? dp->Text() : QString();
    // The text is read before this, while the picker is still open, and the same order is kept as
    // for the date-and-time picker: edit mode off, value written, picker closed.
    FEditMode = false;
    TakeEditorValue(ACol, ARow, S);
    CloseControl(dp);
}

void TProStringGrid::ToneDateEditors(const TColorTones &ATones)
{
    // Made now when it does not exist yet, so that it opens in the tones.
    TGridDatePicker *dp = GetDatePicker();
    dp->SetButtonColor(ATones.Background.BrushColor);
    dp->SetButtonColorHot(ATones.Hover.BrushColor);
    dp->SetButtonColorDown(ATones.Selected.BrushColor);
    dp->SetButtonBorderColor(ATones.Background.BorderColor);
    // The border takes the background's fill colour and not its border colour, so the picker shows
    // no frame of its own inside the cell; only the button has a border.
    dp->SetBorderColor(ATones.Background.BrushColor);
    dp->SetMetroStyle(true);
}
