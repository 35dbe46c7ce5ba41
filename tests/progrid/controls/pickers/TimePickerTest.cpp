// The time picker: its text and mask, the field keys under the caret, typed times (and refused
// ones), ShowSeconds, and the clock pop-up with accepting and cancelling.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProTimePickerDropDown.h"
#include "framework/rtl/Sleep.h"
#include "framework/rtl/System.h"

#include <cmath>

namespace time_picker_test {

namespace {

struct TimePicker : PickerForm<TProTimePickerDropDown>
{
    int timeChanges = 0;

    // The sleep handler is in place before the base creates the form, and the event is hooked up
    // afterwards because the picker does not exist until then.
    void SetUp() override
    {
        // The clock's rolling AM/PM box pauses between frames.
        SetSleepHandler([](uint32_t) {});
        PickerForm<TProTimePickerDropDown>::SetUp();
        picker->OnTimeChange = [this](TObject *) { ++timeChanges; };
    }
    // Reverse order of SetUp: the form and its picker are destroyed while the sleep handler is
    // still set.
    void TearDown() override
    {
        PickerForm<TProTimePickerDropDown>::TearDown();
        SetSleepHandler(nullptr);
    }
    static TDateTime at(int h, int m, int s = 0) { return EncodeTime(h, m, s, 0); }
    // Reads the value apart from the edit's text, mask and separator. The fields are not padded,
    // so 07:30:15 comes out as "7:30:15".
    static QString hms(TDateTime t)
    {
        Word h, m, s, ms;
        DecodeTime(t, h, m, s, ms);
        return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s);
    }
    // A new picker has its editor disabled, so tests that type must enable it before focusing.
    void focusEditable()
    {
        picker->SetEditorEnabled(true);
        picker->SetFocus();
        settle();
    }
};

} // namespace

TEST_F(TimePicker, ANewPickerShowsMidnightUnderTheTimeMask)
{
    EXPECT_EQ(picker->Text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(picker->Time(), 0.0);
    EXPECT_EQ(picker->EditMask(), QStringLiteral("!90:00:00;1; "));
    EXPECT_FALSE(picker->EditorEnabled());
    EXPECT_FALSE(picker->ShowTimePicker());
    EXPECT_TRUE(picker->ShowSeconds());

    // Code sets the text without an event.
    picker->SetTime(at(9, 5, 7));
    EXPECT_EQ(picker->Text(), QStringLiteral("09:05:07"));
    EXPECT_EQ(timeChanges, 0);

    // The locale's separator.
    FormatSettings.TimeSeparator = QLatin1Char('.');
    TProTimePickerDropDown *dotted = NewDropDown<TProTimePickerDropDown>(form);
    // The setting is global, so it is put back at once and later tests keep the colon. The new
    // picker still shows dots below, which means it took the separator when it was created.
    FormatSettings.TimeSeparator = QLatin1Char(':');
    EXPECT_EQ(dotted->Text(), QStringLiteral("00.00.00"));
    EXPECT_EQ(dotted->EditMask(), QStringLiteral("!90.00.00;1; "));
}

TEST_F(TimePicker, UpAndDownStepTheFieldUnderTheCaretAndWrap)
{
    struct Case
    {
        TDateTime start;
        bool seconds;
        int caret;
        int key;
        const char *text;
    };
    // Down adds one and Up takes one away. Carets 0 and 1 lie in the hours, 3 and 4 in the
    // minutes, 6 to 8 in the seconds, where 8 is the end of the text. A field wraps without
    // carrying: 10:59:30 with Down at caret 3 gives 10:00:30, not 11:00:30.
    const Case cases[] = {
        {at(10, 25, 30), true, 4, Qt::Key_Down, "10:26:30"},
        {at(10, 25, 30), true, 7, Qt::Key_Up, "10:25:29"},
        {at(0, 25, 30), true, 1, Qt::Key_Up, "23:25:30"},
        {at(23, 25, 30), true, 0, Qt::Key_Down, "00:25:30"},
        {at(10, 59, 30), true, 3, Qt::Key_Down, "10:00:30"},
        {at(10, 25, 0), true, 6, Qt::Key_Up, "10:25:59"},
        {at(10, 25, 59), true, 8, Qt::Key_Down, "10:25:00"},
        {at(10, 25, 30), false, 4, Qt::Key_Up, "10:24"},
    };
    focusEditable();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        picker->SetShowSeconds(c.seconds);
        picker->SetTime(c.start);
        // The caret is placed last, once the text has been rewritten by the two setters above.
        picker->SetSelStart(c.caret);
        // Cleared after the setup, so exactly one event must come from the key itself.
        timeChanges = 0;
        sendKey(edit(), c.key);
        EXPECT_EQ(picker->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(picker->TimeText(picker->Time()), QString::fromLatin1(c.text));
        EXPECT_EQ(timeChanges, 1);
        // The caret has to survive the rewriting of the text, or a second press could step another
        // field.
        EXPECT_EQ(picker->SelStart(), c.caret);
        EXPECT_FALSE(picker->DroppedDown());
    }
    // Ctrl leaves the value alone; Alt+Down opens the clock instead.
    picker->SetShowSeconds(true);
    picker->SetTime(at(10, 25, 30));
    picker->SetSelStart(4);
    sendKey(edit(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(picker->Text(), QStringLiteral("10:25:30"));
    sendKey(edit(), Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("10:25:30"));
}

TEST_F(TimePicker, ShowSecondsRewritesTheTextAndKeepsTheTime)
{
    picker->SetTime(at(10, 25, 30));
    picker->SetShowSeconds(false);
    EXPECT_EQ(picker->Text(), QStringLiteral("10:25"));
    EXPECT_EQ(picker->EditMask(), QStringLiteral("!90:00;1; "));
    // The seconds are only hidden: the value keeps its 30, which is why showing them again brings
    // back 10:25:30.
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("10:25:30"));
    picker->SetShowSeconds(true);
    EXPECT_EQ(picker->Text(), QStringLiteral("10:25:30"));
    EXPECT_EQ(timeChanges, 0);
}

TEST_F(TimePicker, ATypedTimeBecomesTheValueAndAnOutOfRangeOneIsRefused)
{
    focusEditable();
    picker->SelectAll();
    // Six digits are enough, as the mask supplies the separators.
    typeText(edit(), QStringLiteral("073015"));
    EXPECT_EQ(picker->Text(), QStringLiteral("07:30:15"));
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("7:30:15"));

    // Hours above 23, minutes or seconds above 59: the value stays, nothing is raised.
    for (const char *bad : {"250000", "106100", "102575"}) {
        // In turn the hour is 25, the minute 61 and the second 75, with the other fields in range.
        SCOPED_TRACE(bad);
        picker->SetSelStart(0);
        picker->SelectAll();
        EXPECT_NO_THROW(typeText(edit(), QString::fromLatin1(bad)));
        // The check is on the value, which keeps the last accepted time. What the edit shows after
        // a refusal is not tested.
        EXPECT_EQ(hms(picker->Time()), QStringLiteral("7:30:15"));
    }

    picker->SetShowSeconds(false);
    picker->SelectAll();
    typeText(edit(), QStringLiteral("0730"));
    EXPECT_EQ(picker->Text(), QStringLiteral("07:30"));
    // Typing without a seconds field sets the seconds to 0, so the former 15 is lost. This differs
    // from switching ShowSeconds off, which keeps them.
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("7:30:0"));
    // An incomplete text is no time yet.
    picker->SelectAll();
    // One digit leaves the other places of the mask blank, so the value stays at the time typed
    // before.
    typeText(edit(), QStringLiteral("1"));
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("7:30:0"));
}

TEST_F(TimePicker, TheClockOpensOnTheTimeUnlessItRunsAndPageUpMovesTheEdit)
{
    picker->SetTime(at(10, 25, 30));
    open();
    TProWatch *watch = picker->Watch();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(hms(watch->Time()), QStringLiteral("10:25:30"));
    // ShowTimePicker is off by default, and then opening the clock creates no time picker.
    EXPECT_EQ(picker->DateTimePicker(), nullptr);

    // Page Up steps the clock's hour and stays in the pop-up; the edit follows.
    sendKey(popup()->Widget(), Qt::Key_PageUp);
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(hms(watch->Time()), QStringLiteral("11:25:30"));
    EXPECT_EQ(picker->Text(), QStringLiteral("11:25:30"));
    // Two steps down from 11 give 9, one hour below the time of the opening, so accepting has a
    // changed value to store.
    sendKey(popup()->Widget(), Qt::Key_PageDown);
    sendKey(popup()->Widget(), Qt::Key_PageDown);
    EXPECT_EQ(picker->Text(), QStringLiteral("09:25:30"));

    // Enter accepts what the clock shows.
    sendKey(popup()->Widget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("9:25:30"));

    // A running clock is not set back to Time.
    TWatchSettings running;
    running.SetAuto(true);
    picker->SetWatchSettings(&running);
    picker->SetTime(at(3, 0, 0));
    open();
    // Frac drops the date and leaves the part of the day, and 1440 is the number of minutes in a
    // day. A clock wrongly set to 3:00 would normally be far more than the two minutes off.
    const double minutesOff = std::abs(Frac(watch->Time()) - Frac(Now())) * 1440.0;
    EXPECT_LT(minutesOff, 2.0);
    // The running clock must not write its own time into the value merely by being opened.
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("3:0:0"));
    picker->HideDropDown(true);
}

TEST_F(TimePicker, EscapeKeepsTheTimeAndTextOfTheOpeningAndAClickOutsideAccepts)
{
    picker->SetTime(at(10, 25, 30));
    open();
    sendKey(popup()->Widget(), Qt::Key_PageUp);
    // Makes sure the edit has really followed the clock, since otherwise Esc would have nothing to
    // undo.
    ASSERT_EQ(picker->Text(), QStringLiteral("11:25:30"));
    sendKey(popup()->Widget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("10:25:30"));
    EXPECT_EQ(picker->Text(), QStringLiteral("10:25:30"));
    // The clock itself goes back as well, not only the value and the text.
    EXPECT_EQ(hms(picker->Watch()->Time()), QStringLiteral("10:25:30"));

    open();
    // The same kind of step as before Esc, but losing the activation keeps it: 10 becomes 9.
    sendKey(popup()->Widget(), Qt::Key_PageDown);
    clickOutside();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("9:25:30"));
    EXPECT_EQ(picker->Text(), QStringLiteral("09:25:30"));
}

TEST_F(TimePicker, TheTimePickerUnderTheClockFollowsItAndMovesIt)
{
    picker->SetShowTimePicker(true);
    picker->SetShowSeconds(false);
    picker->SetTime(at(14, 5, 0));
    open();
    TDateTimePicker *dtp = picker->DateTimePicker();
    ASSERT_NE(dtp, nullptr);
    EXPECT_TRUE(dtp->Visible());
    // The format follows ShowSeconds, which was switched off before the opening.
    EXPECT_EQ(dtp->Format(), QStringLiteral("HH:mm"));
    EXPECT_EQ(hms(dtp->Time()), QStringLiteral("14:5:0"));
    EXPECT_EQ(picker->PanelCtrl()->Height(), dtp->Height() + 170);

    // A completed clock change moves the picker and fires OnTimeChange.
    timeChanges = 0;
    // The handler is called by hand while the clock still stands at 14:05. A report without a new
    // time must not count as a change.
    picker->Watch()->OnChange(picker->Watch());
    EXPECT_EQ(timeChanges, 0);
    sendKey(popup()->Widget(), Qt::Key_PageUp);
    EXPECT_EQ(hms(dtp->Time()), QStringLiteral("15:5:0"));
    EXPECT_EQ(timeChanges, 1);
    EXPECT_EQ(picker->Text(), QStringLiteral("15:05"));

    // The picker's own change moves the clock.
    dtp->SetTime(at(8, 45, 0));
    // The time was set from code, so the handler is called directly to report it, as a change by
    // the user would.
    dtp->OnChange(dtp);
    EXPECT_EQ(hms(picker->Watch()->Time()), QStringLiteral("8:45:0"));
    picker->HideDropDown(false);
    // Closing with false keeps the change, so the value is the 8:45 that came from the time
    // picker.
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("8:45:0"));

    // Without ShowTimePicker the next opening hides it.
    picker->SetShowTimePicker(false);
    open();
    // The time picker made for the first opening still exists and is just hidden, so the old
    // pointer can be used here.
    EXPECT_FALSE(dtp->Visible());
    picker->HideDropDown(false);
}

TEST_F(TimePicker, AComponentStyleColoursTheClocksLook)
{
    picker->SetComponentStyle(tsOffice2010Black);
    // The expected colours come from applying the style to a fresh appearance, so the test needs
    // no colour values of its own.
    TWatchAppearance expected;
    SetWatchComponentStyle(&expected, tsOffice2010Black);
    EXPECT_EQ(picker->WatchAppearance()->BackgroundColor(), expected.BackgroundColor());
    EXPECT_EQ(picker->WatchAppearance()->BorderColor(), expected.BorderColor());
    EXPECT_EQ(picker->WatchAppearance()->BackgroundColorTo(), expected.BackgroundColorTo());
    // The copy reaches the clock at the next opening.
    open();
    EXPECT_EQ(picker->Watch()->Appearance()->BorderColor(), expected.BorderColor());
}

TEST_F(TimePicker, UpAndDownStepTheTimeWhileTheEditIsDisplayOnly)
{
    // The test is only meaningful with the editor disabled, so it stops here if that default
    // changes.
    ASSERT_FALSE(picker->EditorEnabled());
    picker->SetFocus();
    settle();
    picker->SetTime(at(10, 25, 30));
    // The caret picks the field even though nothing can be typed: at 0 Down turns hour 10 into 11,
    // and at 4 Up turns minute 25 into 24.
    picker->SetSelStart(0);
    sendKey(edit(), Qt::Key_Down);
    EXPECT_EQ(picker->Text(), QStringLiteral("11:25:30"));
    // One event for the key and none for the SetTime before it.
    EXPECT_EQ(timeChanges, 1);
    picker->SetSelStart(4);
    sendKey(edit(), Qt::Key_Up);
    EXPECT_EQ(picker->Text(), QStringLiteral("11:24:30"));
    EXPECT_EQ(hms(picker->Time()), QStringLiteral("11:24:30"));
    EXPECT_FALSE(picker->DroppedDown());

    // Alt+Down still opens the clock.
    sendKey(edit(), Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_TRUE(picker->DroppedDown());
}

} // namespace time_picker_test
