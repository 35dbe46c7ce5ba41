// The date-time picker: typing and stepping fields, the drop-down calendar, the check box, the
// range, and the notifications its parent and its own events receive.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A panel that records the notifications its children send it.
class TNotifyPanel : public TPanel
{
public:
    explicit TNotifyPanel(TComponent *AOwner) : TPanel(AOwner) {}
    // Codes and Flags grow by one entry for the same WM_NOTIFY, so equal indexes in the two lists
    // describe the same message.
    std::vector<int> Codes;
    std::vector<uint32_t> Flags;
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_NOTIFY) {
            const auto *nm = reinterpret_cast<const NMDATETIMECHANGE *>(Message.LParam);
            Codes.push_back(nm->nmhdr.code);
            Flags.push_back(nm->dwFlags);
        }
        // The message still goes on to TPanel after it is noted, so recording does not replace the
        // panel's own handling.
        TPanel::WndProc(Message);
    }
};

// Gives each test a fresh form. The form owns the panel and the picker, but the picker's parent is
// the panel, because that is where its WM_NOTIFY messages go. A change can therefore be seen in
// two places: the counters fed by the picker's own events, and the lists the panel keeps.
struct PickerForm : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TNotifyPanel *panel = new TNotifyPanel(form);
    TDateTimePicker *picker = new TDateTimePicker(form);
    int changes = 0, drops = 0, closes = 0;

    void SetUp() override
    {
        form->SetBounds(0, 0, 400, 300);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 400, 300);
        picker->SetParent(panel);
        picker->SetBounds(20, 20, 200, 24);
        picker->OnChange = [this](TObject *) { ++changes; };
        picker->OnDropDown = [this](TObject *) { ++drops; };
        picker->OnCloseUp = [this](TObject *) { ++closes; };
        picker->SetFormat(QStringLiteral("d/M/yyyy"));
        // The time of day is deliberately not midnight: a test that edits only the date can then
        // see whether 10:20:30 survived. Setting the value from code leaves the change counter at
        // 0, which the exact counts in the tests rely on.
        picker->SetDateTime(EncodeDate(2026, 12, 12) + EncodeTime(10, 20, 30, 0));
        form->Show();
        picker->SetFocus();
        // Lets the show and focus events arrive before a test sends its first key.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // A test may end with the calendar still dropped down, so it is closed while its picker
        // still exists.
        picker->CloseCalendar();
        // Frees the panel and the picker too, since the form owns them.
        delete form;
    }
    QWidget *w() const { return picker->Widget(); }
    void type(const QString &s)
    {
        typeText(w(), s);
        QApplication::processEvents();
    }
    // Like type(), it runs the event loop after the key, so that queued work is done before the
    // test looks at the result.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        sendKey(w(), k, m);
        QApplication::processEvents();
    }
    // Carries the same 10:20:30 as SetUp, so one comparison checks the date and that the time was
    // left alone.
    TDateTime date(int y, int m, int d) const { return EncodeDate(y, m, d) + EncodeTime(10, 20, 30, 0); }
};

}  // namespace

// The steps build on each other: every row starts from the field and value the row before it left
// behind.
TEST_F(PickerForm, DigitsTypeIntoTheFieldAndNeverMoveOnByThemselves)
{
    EXPECT_EQ(picker->Text(), QStringLiteral("12/12/2026"));
    EXPECT_EQ(picker->FieldCount(), 3);
    picker->SetCurrentField(0);
    const struct
    {
        const char *keys;
        int field;
        TDateTime value;
    } steps[] = {
        {"1", 0, date(2026, 12, 1)},
        {"2", 0, date(2026, 12, 12)},    // joins the digit before
        {"4", 0, date(2026, 12, 4)},     // a third digit starts afresh
        {"5", 0, date(2026, 12, 5)},     // 45 is no day: afresh
        {"0", 0, date(2026, 12, 5)},     // 50 no day either, 0 alone no day: nothing changes
    };
    for (const auto &s : steps) {
        type(QString::fromLatin1(s.keys));
        EXPECT_EQ(picker->CurrentField(), s.field) << s.keys;
        EXPECT_DOUBLE_EQ(picker->DateTime(), s.value) << s.keys;
    }
    // Of the five digits 1, 2, 4 and 5 each gave a new day; the closing 0 left the 5th in place
    // and so was not counted.
    EXPECT_EQ(changes, 4) << "a digit that changes nothing notifies nothing";

    key(Qt::Key_Right);
    EXPECT_EQ(picker->CurrentField(), 1);
    // Moving to the month field starts a new entry, so 2 replaces the 12 and the day typed before
    // stays 5.
    type(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(2026, 2, 5));
    key(Qt::Key_Right);
    type(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(2001, 2, 5)) << "one or two digits: the year of this century";
    // The first 9 joins the 1 typed before to make 19, hence 2019. The second makes 199, which is
    // held back as an unfinished year while the value stays at 2019.
    type(QStringLiteral("99"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(2019, 2, 5)) << "19 is 2019; 199 is no year yet";
    // The held digits 199 and this 6 complete 1996, now taken as written with no century added.
    type(QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(1996, 2, 5));
    EXPECT_EQ(picker->CurrentField(), 2);
    key(Qt::Key_Right);
    EXPECT_EQ(picker->CurrentField(), 2) << "the last field stays";
    key(Qt::Key_Home);
    EXPECT_EQ(picker->CurrentField(), 0);
}

TEST_F(PickerForm, UpAndDownStepTheFieldWithinItsRangeAndCutTheDay)
{
    // 2024 is a leap year and January has 31 days, so the later steps to February show both
    // lengths of that month.
    picker->SetDateTime(EncodeDate(2024, 1, 31));
    picker->SetCurrentField(0);
    key(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2024, 1, 1)) << "the day wraps within its month";
    key(Qt::Key_Down);
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2024, 1, 31));
    key(Qt::Key_Right);
    // January 31 becomes February 29: the month steps by one and the day drops to the last one
    // that month has.
    key(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2024, 2, 29)) << "the day is cut to the new month";
    key(Qt::Key_End);
    // End has moved to the year field. 2025 has no February 29, so the day is cut once more, to
    // 28.
    key(Qt::Key_Up);
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2025, 2, 28));
    // Two steps of the day, one of the month and one of the year make four; Right and End only
    // move between fields and count for nothing.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(panel->Codes, std::vector<int>(4, DTN_DATETIMECHANGE)) << "the parent hears of every change";
}

TEST_F(PickerForm, TimeModeTypesHoursMinutesAndSeconds)
{
    picker->SetKind(dtkTime);
    picker->SetFormat(QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(picker->Text(), QStringLiteral("10:20:30"));
    picker->SetCurrentField(0);
    // The 3 joins the 2 to give hour 23, and the field still has to be left with Right: a full
    // field does not pass the focus on.
    type(QStringLiteral("23"));
    key(Qt::Key_Right);
    type(QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2026, 12, 12) + EncodeTime(23, 7, 30, 0)) << "the date stays";
    EXPECT_TRUE(picker->DropButtonRect().IsEmpty()) << "time mode has up-down arrows, no calendar";

    // The same 23:07 is now shown on a twelve-hour clock, so changing the format alters the text
    // and not the value.
    picker->SetFormat(QStringLiteral("h:mm tt"));
    EXPECT_EQ(picker->Text(), QStringLiteral("11:07 PM"));
    key(Qt::Key_End);
    // End reached the AM/PM field, where a letter chooses the half of the day.
    type(QStringLiteral("a"));
    EXPECT_EQ(picker->Text(), QStringLiteral("11:07 AM"));
}

TEST_F(PickerForm, TheCalendarDropsDownWithF4AndAPickedDateNotifies)
{
    ASSERT_FALSE(picker->DropButtonRect().IsEmpty());
    // The style is set before the calendar drops down; the checks below look for its effect on the
    // Qt calendar once it is open.
    picker->SetCalendarStyle(MCS_WEEKNUMBERS | MCS_NOTODAY);
    key(Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(drops, 1);
    QCalendarWidget *cal = picker->DateTimeEdit()->calendarWidget();
    EXPECT_EQ(cal->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    EXPECT_FALSE(cal->findChild<QToolButton *>()->isVisibleTo(cal)) << "no today line";
    // Keys in the calendar: one day on, then Enter picks it.
    QWidget *view = cal->focusWidget() ? cal->focusWidget() : cal;
    sendKey(view, Qt::Key_Right);
    sendKey(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(closes, 1);
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(2026, 12, 13)) << "the time of day stays";
    EXPECT_EQ(changes, 1);
    // The change is reported while the calendar is still closing: a parent hears of the new date
    // before it hears DTN_CLOSEUP.
    EXPECT_EQ(panel->Codes, (std::vector<int>{DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}));

    // A click on the button opens it as well; up-down mode has none.
    const TRect b = picker->DropButtonRect();
    mouseClick(w(), QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    QApplication::processEvents();
    EXPECT_TRUE(picker->DroppedDown());
    // Changing the mode while the calendar is open closes it and takes the button away, after
    // which F4 has nothing to open.
    picker->SetDateMode(dmUpDown);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_TRUE(picker->DropButtonRect().IsEmpty());
    key(Qt::Key_F4);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(PickerForm, TheCheckBoxStandsForNoDate)
{
    picker->SetShowCheckbox(true);
    auto *box = w()->findChild<QCheckBox *>();
    // Stops the test here if the box was not found, since the lines below use the pointer.
    ASSERT_TRUE(box && box->isVisible());
    TSystemTime st;
    // The answer itself tells whether there is a date: GDT_VALID with the box checked, GDT_NONE
    // without.
    EXPECT_EQ(picker->Perform(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), LRESULT(GDT_VALID));

    picker->SetChecked(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(picker->Perform(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), LRESULT(GDT_NONE));
    EXPECT_EQ(changes, 0) << "code notifies nothing";

    mouseClick(box, QPoint(box->width() / 2, box->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(picker->Checked());
    // The key goes to the picker and not to the box, so the picker itself must turn Space into a
    // toggle.
    key(Qt::Key_Space);
    EXPECT_FALSE(picker->Checked());
    EXPECT_EQ(panel->Flags, (std::vector<uint32_t>{GDT_VALID, GDT_NONE}));
    picker->SetCurrentField(0);
    type(QStringLiteral("3"));
    EXPECT_TRUE(picker->Checked()) << "typing gives the picker a date again";
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(2026, 12, 3));
    // The click, the Space and the typed 3 are the three changes; SetChecked(false) from code is
    // not among them.
    EXPECT_EQ(changes, 3);

    picker->SetShowCheckbox(false);
    EXPECT_EQ(picker->Perform(DTM_SETSYSTEMTIME, GDT_NONE, 0), 0) << "without a check box there is always a date";
}

TEST_F(PickerForm, BoundsTextAndDateAndTimeParts)
{
    // The starting value of 12 December lies past the bound, and the result is the bound itself,
    // at midnight: 10:20:30 is gone too.
    picker->SetMaxDate(EncodeDate(2026, 6, 30));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2026, 6, 30)) << "a value past a new bound moves onto it";
    picker->SetDateTime(EncodeDate(2030, 1, 1));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2026, 6, 30));
    picker->SetMinDate(EncodeDate(2026, 1, 1));
    picker->SetDate(EncodeDate(2020, 1, 1));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2026, 1, 1));
    // Zero lifts a bound. Without this the 2025 and 2024 dates below would be pulled back into the
    // first half of 2026.
    picker->SetMaxDate(0);
    picker->SetMinDate(0);

    picker->SetDateTime(date(2026, 3, 4));
    // The added 0.75 is 18:00; it is dropped and the picker keeps its 10:20:30.
    picker->SetDate(EncodeDate(2025, 5, 6) + 0.75);
    EXPECT_DOUBLE_EQ(picker->DateTime(), date(2025, 5, 6)) << "the date part only";
    // The added 3 is three whole days, dropped in the same way, so the date stays 6 May.
    picker->SetTime(EncodeTime(6, 0, 0, 0) + 3);
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2025, 5, 6) + EncodeTime(6, 0, 0, 0)) << "the time part only";

    // Under d/M/yyyy the 7 is the day and the 8 the month, giving 7 August and not 8 July.
    picker->SetText(QStringLiteral("7/8/2024"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2024, 8, 7) + EncodeTime(6, 0, 0, 0)) << "read in the shown format";
    picker->SetText(QStringLiteral("no date"));
    EXPECT_EQ(picker->Text(), QStringLiteral("7/8/2024")) << "an unreadable text changes nothing";
    EXPECT_EQ(changes, 0);
}

TEST_F(PickerForm, TheLocaleFormatsStandWhenNoFormatIsSet)
{
    // FormatSettings is shared by the whole program, so it is copied here and put back at the end.
    // The checks between are EXPECTs, which go on after a failure and so still reach that last
    // line.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    FormatSettings.DateSeparator = QLatin1Char('.');
    // In these format strings nn stands for minutes, because mm already means the month.
    FormatSettings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    picker->SetFormat(QString());
    EXPECT_EQ(picker->Text(), QStringLiteral("12.12.2026"));
    picker->SetKind(dtkTime);
    EXPECT_EQ(picker->Text(), QStringLiteral("10:20:30"));
    FormatSettings = saved;
}
