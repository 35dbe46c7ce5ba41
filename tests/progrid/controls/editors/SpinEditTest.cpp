// The spin edit: values read from and written to its text, stepping by kind and by the field
// under the caret, the keystroke filter, its keys, focus and loading, and the place of its button.
#include "editors/psgspin.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/UiSeam.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace spin_edit_test {

namespace {

// Every test starts with a new form, a spin edit of 100 x 30 and its own format settings. The
// settings and the UI script are declared before the form, so C++ destroys them after it, and the
// form and its controls go away while both still stand.
struct SpinEditTest : ::testing::Test
{
    TFormatSettings fs;
    // Held by pointer so that a test can end one scope and start another halfway through.
    std::unique_ptr<TFormatSettingsScope> locale;
    TUiScript ui;
    TForm form{nullptr};
    TPsgSpinEdit *edit = nullptr;

    void SetUp() override
    {
        // Set before useLocale, since the time texts expected below depend on it: an hour without
        // a leading zero, then minutes and seconds of two digits, as in 0:00:00.
        fs.LongTimeFormat = QStringLiteral("h:nn:ss");
        useLocale();
        form.SetBounds(0, 0, 300, 200);
        edit = new TPsgSpinEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 100, 30);
    }

    // Makes the conversions use fs as it stands now.
    void useLocale()
    {
        // The old scope is ended first. Assignment alone would build the new scope while the old
        // one still stood and destroy the old one last.
        locale.reset();
        locale = std::make_unique<TFormatSettingsScope>(fs);
    }

    QWidget *w() const { return edit->Widget(); }
    // Counts from the start of the test, so tests compare either a running total or the difference
    // from an earlier count.
    int beeps() const { return static_cast<int>(ui.RecordsOf(TUiKind::Beep).size()); }
    // The caret is placed after the text is set, so that its position counts within the new text.
    // Stepping depends on it, because the caret picks the field of a date or time.
    void setText(const QString &t, int caret)
    {
        edit->SetText(t);
        edit->SetSelStart(caret);
    }
    void type(const QString &s) { typeText(w(), s); }
};

// --- values ------------------------------------------------------------------------------------

TEST_F(SpinEditTest, ValuesReadTheTextAndFallBackWhenItDoesNotConvert)
{
    // These minimums are what a text that does not convert falls back to. No float minimum is set,
    // yet FloatValue falls back to 5 as well, so the integer minimum serves both.
    edit->SetMinValue(5);
    edit->SetMaxValue(10);
    edit->SetMinDateValue(40000);
    struct Case
    {
        const char *text;
        int32_t value;
        double floatValue, timeValue;
    };
    // Reading does not clamp: -7 stays -7 under a minimum of 5. Empty text is 0 as an integer but
    // the minimum as a float, and 2.5 is no integer, so Value gives 5. A time falls back to 0, not
    // to the minimum, and 6:30 is 390 of the day's 1440 minutes.
    const Case cases[] = {
        {"", 0, 5.0, 0.0},         {" 42 ", 42, 42.0, 0.0},  {"abc", 5, 5.0, 0.0},
        {"-7", -7, -7.0, 0.0},     {"2.5", 5, 2.5, 0.0},     {"6:30", 5, 5.0, 390.0 / 1440.0},
    };
    for (const Case &c : cases) {
        edit->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit->Value(), c.value) << c.text;
        EXPECT_DOUBLE_EQ(edit->FloatValue(), c.floatValue) << c.text;
        EXPECT_DOUBLE_EQ(edit->TimeValue(), c.timeValue) << c.text;
    }

    // 4 March 2024 is day 45355 after 30 December 1899.
    edit->SetText(QStringLiteral("3/4/2024"));
    EXPECT_DOUBLE_EQ(edit->DateValue(), 45355.0);
    edit->SetText(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(edit->DateValue(), 40000.0);
    // For a date, empty text and 0 mean the present moment and not the minimum. The clock runs on
    // between the two readings, so they may differ by up to five seconds, written as a fraction of
    // a day.
    for (const char *now : {"", "0"}) {
        edit->SetText(QString::fromLatin1(now));
        EXPECT_LT(std::fabs(edit->DateValue() - Now()), 5.0 / SecsPerDay) << "the current date and time for '" << now << "'";
    }
}

TEST_F(SpinEditTest, WrittenValuesAreClampedUnlessTheBoundsAreEqual)
{
    struct IntCase
    {
        int32_t min, max, value;
        const char *text;
    };
    // Equal bounds switch the clamping off whatever their value: with 7 and 7, -100 is written as
    // it is. With 0 and 100, 150 becomes 100 and -3 becomes 0.
    const IntCase ints[] = {{0, 100, 150, "100"}, {0, 100, -3, "0"},     {0, 0, 12345, "12345"},
                            {0, 0, -5, "-5"},     {7, 7, -100, "-100"}, {-10, 10, 9, "9"}};
    for (const IntCase &c : ints) {
        edit->SetMinValue(c.min);
        edit->SetMaxValue(c.max);
        edit->SetValue(c.value);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text)) << c.min << ".." << c.max << " " << c.value;
    }

    struct FloatCase
    {
        int precision;
        double min, max, value;
        const char *text;
    };
    // Precision 0 writes the digits the value has, and any other precision a fixed number of
    // decimals. The clamping comes before the formatting, so 250 becomes 100 and then 100.00, and
    // 0.1 + 0.2 at three decimals is 0.300.
    const FloatCase floats[] = {{0, 0, 100, 3.14159, "3.14159"}, {2, 0, 100, 3.14159, "3.14"}, {2, 0, 100, 250, "100.00"},
                                {0, 1, 1, -2.5, "-2.5"},          {3, 0, 100, 0.1 + 0.2, "0.300"}};
    for (const FloatCase &c : floats) {
        edit->SetPrecision(c.precision);
        edit->SetMinFloatValue(c.min);
        edit->SetMaxFloatValue(c.max);
        edit->SetFloatValue(c.value);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.text)) << c.value;
    }

    // The default date range (0, 0) bounds nothing: a time past midnight shows its time of day.
    edit->SetTimeValue(1.5);
    EXPECT_EQ(edit->Text(), QStringLiteral("12:00:00"));
    // Days before 30 December 1899 are negative and must still be written as a date.
    edit->SetDateValue(-36522);  // 1 January 1800
    EXPECT_EQ(edit->Text(), QStringLiteral("1/1/1800"));
    edit->SetShowSeconds(false);
    edit->SetTimeValue(0.75);
    EXPECT_EQ(edit->Text(), QStringLiteral("18:00"));

    edit->SetMinDateValue(45292);  // 1 January 2024
    edit->SetMaxDateValue(45657);  // 31 December 2024
    setText(QStringLiteral("6/15/2024"), 3);
    // 46000 lies past the maximum of 45657, so the last day of 2024 is written. The text grows
    // from nine characters to ten, and the caret must still stand at 3.
    edit->SetDateValue(46000);
    EXPECT_EQ(edit->Text(), QStringLiteral("12/31/2024"));
    EXPECT_EQ(edit->SelStart(), 3) << "the caret stays where it was";
}

// --- stepping ----------------------------------------------------------------------------------

TEST_F(SpinEditTest, ArrowsAndKeysStepNumbersAndNeverReachTheKeyDownEvent)
{
    int keyDowns = 0;
    edit->OnKeyDown = [&](TObject *, Word &, TShiftState) { ++keyDowns; };
    edit->SetIncrement(5);
    edit->SetText(QStringLiteral("10"));
    sendKey(w(), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("15"));
    sendKey(w(), Qt::Key_PageUp);  // a page is one step for an integer
    EXPECT_EQ(edit->Text(), QStringLiteral("20"));
    sendKey(w(), Qt::Key_Down);
    sendKey(w(), Qt::Key_PageDown);
    EXPECT_EQ(edit->Text(), QStringLiteral("10"));
    EXPECT_EQ(keyDowns, 0);
    mouseClick(edit->Button()->UpButton()->Widget(), QPoint(3, 3));
    EXPECT_EQ(edit->Text(), QStringLiteral("15"));
    mouseClick(edit->Button()->DownButton()->Widget(), QPoint(3, 3));
    EXPECT_EQ(edit->Text(), QStringLiteral("10"));
    // 98 + 5 would be 103, which the default maximum of 100 cuts back.
    edit->SetText(QStringLiteral("98"));
    sendKey(w(), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("100"));

    // Without a range a step past the 32-bit limits stops at them.
    edit->SetMaxValue(0);
    edit->SetIncrement(1);
    edit->SetText(QStringLiteral("2147483647"));
    sendKey(w(), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("2147483647"));
    edit->SetText(QStringLiteral("-2147483648"));
    sendKey(w(), Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("-2147483648"));

    // A float has steps of its own, 0.1 for an arrow key and 1 for a page, whatever the integer
    // increment is. From 1.5 the text goes to 1.6 and 2.6, and the two steps down bring it back to
    // exactly 1.5, with no rounding digits showing.
    edit->SetSpinType(sptFloat);
    edit->SetText(QStringLiteral("1.5"));
    sendKey(w(), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("1.6"));
    sendKey(w(), Qt::Key_PageUp);
    EXPECT_EQ(edit->Text(), QStringLiteral("2.6"));
    sendKey(w(), Qt::Key_PageDown);
    sendKey(w(), Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("1.5"));
    EXPECT_EQ(keyDowns, 0);
    sendKey(w(), Qt::Key_Home);
    EXPECT_EQ(keyDowns, 1) << "other keys go on";
}

TEST_F(SpinEditTest, DateStepsTheFieldUnderTheCaret)
{
    struct Case
    {
        const char *format;
        char sep;
        const char *text;
        int caret;
        bool up;
        const char *want;
    };
    // The field is found by counting the separators before the caret, and a caret just in front of
    // a separator still belongs to the field it follows. In 12/31/2024, carets 0 and 2 step the
    // month, 3 the day and 6 the year. A month step carries into the year and cuts the day to the
    // length of the new month: 31 March goes down to 29 February 2024.
    const Case cases[] = {
        {"M/d/yyyy", '/', "12/31/2024", 0, true, "1/31/2025"},
        {"M/d/yyyy", '/', "12/31/2024", 2, true, "1/31/2025"},
        {"M/d/yyyy", '/', "12/31/2024", 3, true, "1/1/2025"},
        {"M/d/yyyy", '/', "12/31/2024", 6, true, "12/31/2025"},
        {"M/d/yyyy", '/', "3/31/2024", 1, false, "2/29/2024"},
        {"d.M.yyyy", '.', "31.1.2024", 0, false, "30.1.2024"},
        {"d.M.yyyy", '.', "31.1.2024", 3, true, "29.2.2024"},
        {"d.M.yyyy", '.', "31.1.2024", 5, true, "31.1.2025"},
        // Year first counts as month first: the first field steps the month.
        {"yyyy-MM-dd", '-', "2024-03-31", 0, true, "2024-04-30"},
        {"yyyy-MM-dd", '-', "2024-03-31", 8, true, "2025-03-31"},
        // 29 February steps to the 28th in a year without one.
        {"M/d/yyyy", '/', "2/29/2024", 5, true, "2/28/2025"},
        {"M/d/yyyy", '/', "2/29/2024", 5, false, "2/28/2023"},
    };
    edit->SetSpinType(sptDate);
    for (const Case &c : cases) {
        fs.ShortDateFormat = QString::fromLatin1(c.format);
        fs.DateSeparator = QLatin1Char(c.sep);
        // The locale changes before the text is set, so that the text is read and written back in
        // the format of its own case.
        useLocale();
        setText(QString::fromLatin1(c.text), c.caret);
        sendKey(w(), c.up ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.want)) << c.text << " caret " << c.caret;
        // The caret must survive the rewriting, or a second key press could step a different
        // field.
        EXPECT_EQ(edit->SelStart(), c.caret);
    }
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(SpinEditTest, TimeStepsHoursMinutesOrSecondsAndGoesRoundMidnight)
{
    struct Case
    {
        bool seconds;
        const char *text;
        int caret;
        bool up;
        int hours, minutes;
        const char *want;
    };
    // The caret picks the field as in a date: in 1:02:03, carets 2 and 4 step the minutes and 5
    // the seconds. Minutes carry into the hour, so 0:50 plus 15 is 1:05. Past midnight the time
    // goes round in both directions: 0:00 less a minute is 23:59, and 23:30 plus an hour is 0:30.
    const Case cases[] = {
        {false, "0:00", 2, false, 1, 1, "23:59"},    {false, "23:30", 0, true, 1, 1, "0:30"},
        {false, "10:15", 1, true, 1, 1, "11:15"},    {false, "0:50", 4, true, 1, 15, "1:05"},
        {false, "12:00", 0, false, 5, 1, "7:00"},    {true, "1:02:03", 0, true, 1, 1, "2:02:03"},
        {true, "1:02:03", 2, true, 1, 1, "1:03:03"}, {true, "1:02:03", 4, true, 1, 1, "1:03:03"},
        {true, "1:02:03", 5, true, 1, 1, "1:02:04"}, {true, "0:00:00", 7, false, 1, 1, "23:59:59"},
    };
    edit->SetSpinType(sptTime);
    for (const Case &c : cases) {
        edit->SetShowSeconds(c.seconds);
        edit->SetIncrementHours(c.hours);
        edit->SetIncrementMinutes(c.minutes);
        setText(QString::fromLatin1(c.text), c.caret);
        sendKey(w(), c.up ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.want)) << c.text << " caret " << c.caret;
    }

    // A step of a whole day cannot be encoded: the value stays and the error is shown.
    edit->SetIncrementHours(24);
    setText(QStringLiteral("1:00"), 0);
    // Called directly, the error reaches the caller. Through the key below it ends in a message
    // box, which is why just one message is recorded.
    EXPECT_THROW(edit->UpClick(false), EConvertError);
    sendKey(w(), Qt::Key_Up);
    // Seconds are still shown from the last case, so a value written again would read 1:00:00. The
    // short text shows that it was left alone.
    EXPECT_EQ(edit->Text(), QStringLiteral("1:00"));
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Invalid argument to time encode.")});
}

TEST_F(SpinEditTest, ReadOnlyEditOnlyBeeps)
{
    edit->SetText(QStringLiteral("12"));
    edit->SetReadOnly(true);
    sendKey(w(), Qt::Key_Up);
    mouseClick(edit->Button()->DownButton()->Widget(), QPoint(3, 3));
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    // One beep for the key and one for the click on the arrow.
    EXPECT_EQ(beeps(), 2);
    Clipboard()->SetAsText(QStringLiteral("9"));
    // The paste message is sent directly, without a key, and has to be refused as well.
    edit->Perform(WM_PASTE);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
}

// --- typing ------------------------------------------------------------------------------------

TEST_F(SpinEditTest, TypedCharactersMustFitTheKindOfValue)
{
    struct Case
    {
        TPsgSpinType type;
        int precision;
        const char *text;
        int selStart, selLength;
        const char *key;
        const char *want;  // the text afterwards; equal to text when refused
    };
    // A third decimal is refused at precision 2, but a digit before the point or over a selected
    // decimal is taken. The rule is applied to the text as it would become: a second point or
    // minus is refused unless the selection covers the first, and a minus may stand only in front.
    // Thousand separators and exponents are refused in a float. A time takes at most two colons,
    // and each kind takes only its own separator.
    const Case cases[] = {
        {sptFloat, 2, "1.25", 4, 0, "7", "1.25"},   {sptFloat, 0, "1.25", 4, 0, "7", "1.257"},
        {sptFloat, 2, "1.2", 3, 0, "5", "1.25"},    {sptFloat, 2, "1.25", 1, 0, "9", "19.25"},
        {sptFloat, 2, "1.25", 3, 1, "9", "1.29"},   {sptFloat, 0, "1.5", 3, 0, ".", "1.5"},
        {sptFloat, 0, "1.5", 0, 3, ".", "."},       {sptFloat, 0, "1500", 1, 0, ",", "1500"},
        {sptFloat, 0, "1", 1, 0, "e", "1"},         {sptNormal, 0, "12", 1, 0, "-", "12"},
        {sptNormal, 0, "-12", 0, 3, "-", "-"},      {sptNormal, 0, "12", 0, 0, "-", "-12"},
        {sptNormal, 0, "-12", 1, 0, "-", "-12"},    {sptNormal, 0, "12", 2, 0, "a", "12"},
        {sptNormal, 0, "12", 2, 0, ".", "12"},      {sptNormal, 0, "12", 2, 0, ":", "12"},
        {sptNormal, 0, "12", 2, 0, "/", "12"},      {sptTime, 0, "1", 1, 0, ":", "1:"},
        {sptTime, 0, "1:02:03", 7, 0, ":", "1:02:03"}, {sptTime, 0, "1:02", 4, 0, "/", "1:02"},
        {sptDate, 0, "1/2", 3, 0, "/", "1/2/"},     {sptDate, 0, "1/2", 3, 0, ":", "1/2"},
    };
    for (const Case &c : cases) {
        edit->SetSpinType(c.type);
        edit->SetPrecision(c.precision);
        // The text follows the kind and the precision, because changing either of them formats the
        // existing text again.
        edit->SetText(QString::fromLatin1(c.text));
        edit->SetSelStart(c.selStart);
        // The length comes after the start, because placing the caret drops any selection.
        edit->SetSelLength(c.selLength);
        const int before = beeps();
        type(QString::fromLatin1(c.key));
        const QString want = QString::fromLatin1(c.want);
        EXPECT_EQ(edit->Text(), want) << c.type << " '" << c.text << "' + '" << c.key << "'";
        // The wanted text equals the old one exactly in the refused cases, so the same comparison
        // tells whether one beep or none is due.
        EXPECT_EQ(beeps() - before, want == QString::fromLatin1(c.text) ? 1 : 0) << "a refused key beeps";
    }
}

TEST_F(SpinEditTest, ClipboardKeysWorkInAnIntegerValue)
{
    setText(QStringLiteral("1"), 1);
    Clipboard()->SetAsText(QStringLiteral("42"));
    // The control keys must pass the filter that otherwise lets only digits and a minus into an
    // integer, and pass it without a beep.
    sendKey(w(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("142"));
    edit->SelectAll();
    sendKey(w(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("142"));
    sendKey(w(), Qt::Key_X, Qt::ControlModifier);
    // Cutting everything leaves the text empty: no minimum is put in while the user is still
    // editing.
    EXPECT_EQ(edit->Text(), QString());
    EXPECT_EQ(beeps(), 0);
}

TEST_F(SpinEditTest, EditorOffRefusesTypingPastingAndCuttingButTheArrowsStillStep)
{
    edit->SetEditorEnabled(false);
    setText(QStringLiteral("12"), 2);
    type(QStringLiteral("a5"));
    sendKey(w(), Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    // Two refused characters and the Backspace make three. The 5 is refused too, although it would
    // fit an integer.
    EXPECT_EQ(beeps(), 3);
    // At the start of the text Delete has a character to remove. At the end it would change
    // nothing even with the editor on.
    edit->SetSelStart(0);
    sendKey(w(), Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    EXPECT_EQ(beeps(), 3) << "Delete does nothing, silently";

    Clipboard()->SetAsText(QStringLiteral("9"));
    sendKey(w(), Qt::Key_V, Qt::ControlModifier);
    sendKey(w(), Qt::Key_Insert, Qt::ShiftModifier);
    // Selected first, so that the cut has something to take. The clipboard must still hold 9
    // afterwards: a refused cut does not copy either.
    edit->SelectAll();
    sendKey(w(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("9"));

    sendKey(w(), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("13"));
    EXPECT_EQ(edit->SelLength(), 2) << "a written value is selected while the editor is off";
    mouseClick(edit->Button()->UpButton()->Widget(), QPoint(3, 3));
    EXPECT_EQ(edit->Text(), QStringLiteral("14"));

    edit->SetEditorEnabled(true);
    // Drops the selection left by the last step and puts the caret at the end, so the pasted 9 is
    // added to 14. The result of 149 is above the maximum and stays, since pasting does not clamp.
    edit->SetSelStart(2);
    sendKey(w(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("149"));
}

TEST_F(SpinEditTest, KeypadDecimalKeyTypesTheLocaleSeparatorInExcelStyle)
{
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    useLocale();
    edit->SetSpinType(sptFloat);
    setText(QStringLiteral("1"), 1);
    // The key types a point, which is the thousand separator in this locale, so the filter refuses
    // it with a beep.
    sendKey(w(), Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    EXPECT_EQ(edit->Text(), QStringLiteral("1")) << "without Excel style the keypad types its point";
    EXPECT_EQ(beeps(), 1);

    edit->SetExcelStyleDecimalSeparator(true);
    sendKey(w(), Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    EXPECT_EQ(edit->Text(), QStringLiteral("1,"));
    // Accepted after the comma without a beep, as the total of 2 at the end shows: one from the
    // keypad before and one from the point typed below.
    type(QStringLiteral("5"));
    setText(QStringLiteral("1"), 1);
    type(QStringLiteral("."));
    EXPECT_EQ(edit->Text(), QStringLiteral("1")) << "the main keyboard's point is still refused";
    EXPECT_EQ(beeps(), 2);
}

// --- focus, loading and kinds ------------------------------------------------------------------

TEST_F(SpinEditTest, EnteringSelectsAndLeavingClampsTheValue)
{
    auto *other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 60, 100, 21);
    form.Show();
    QCoreApplication::processEvents();
    other->SetFocus();

    // Setting the text does not clamp, so 250 stands until the focus leaves the edit.
    edit->SetText(QStringLiteral("250"));
    edit->SetFocus();
    EXPECT_EQ(edit->SelLength(), 3);
    other->SetFocus();
    EXPECT_EQ(edit->Text(), QStringLiteral("100"));

    edit->SetSpinType(sptFloat);
    edit->SetPrecision(1);
    edit->SetAutoSelect(false);
    edit->SetText(QStringLiteral("-4"));
    edit->SetFocus();
    EXPECT_EQ(edit->SelLength(), 0);
    other->SetFocus();
    // -4 is raised to the minimum of 0 and written with the one decimal asked for.
    EXPECT_EQ(edit->Text(), QStringLiteral("0.0"));

    // Inside the range nothing is re-formatted.
    edit->SetText(QStringLiteral("5"));
    edit->SetFocus();
    other->SetFocus();
    EXPECT_EQ(edit->Text(), QStringLiteral("5"));
}

TEST_F(SpinEditTest, ReturnActsAsTabWhenAsked)
{
    auto *other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 60, 100, 21);
    form.Show();
    QCoreApplication::processEvents();
    edit->SetFocus();
    sendKey(w(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Lets anything the key may have posted take effect before the focus is checked. Without it
    // the first check could pass simply because a move was still waiting.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(edit->Focused());

    edit->SetReturnIsTab(true);
    sendKey(w(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(edit->Text(), QStringLiteral("0"));
}

TEST_F(SpinEditTest, LoadingStoresDatesAndTimesUntilLoaded)
{
    edit->Loading();
    edit->SetSpinType(sptDate);
    edit->SetDateValue(45418);  // 6 May 2024
    // While loading, the date is only kept and the text stays as it was. Loaded then writes it in
    // the format of the final kind.
    EXPECT_EQ(edit->Text(), QStringLiteral("0"));
    edit->Loaded();
    EXPECT_EQ(edit->Text(), QStringLiteral("5/6/2024"));

    auto *time = new TPsgSpinEdit(&form);
    time->Loading();
    // Here the value comes before the settings that decide its format, so it has to be kept until
    // all of them are known. 0.6875 of a day is 16.5 hours, shown as 16:30 without seconds.
    time->SetTimeValue(0.6875);
    time->SetShowSeconds(false);
    time->SetSpinType(sptTime);
    time->Loaded();
    EXPECT_EQ(time->Text(), QStringLiteral("16:30"));
}

TEST_F(SpinEditTest, ChangingTheKindReformatsTheText)
{
    edit->SetText(QStringLiteral("3.7"));
    edit->SetPrecision(2);
    // The text is read as a value of the new kind and written back, so 3.7 takes on the two
    // decimals set just before.
    edit->SetSpinType(sptFloat);
    EXPECT_EQ(edit->Text(), QStringLiteral("3.70"));
    edit->SetPrecision(1);
    EXPECT_EQ(edit->Text(), QStringLiteral("3.7"));
    edit->SetSpinType(sptNormal);
    EXPECT_EQ(edit->Text(), QStringLiteral("0")) << "3.7 is no integer: the minimum";
    edit->SetSpinType(sptTime);
    EXPECT_EQ(edit->Text(), QStringLiteral("0:00:00"));
}

// --- layout ------------------------------------------------------------------------------------

TEST_F(SpinEditTest, ButtonSitsInsideTheRightEdgeAndTheTextStopsBeforeIt)
{
    // Asks the control for the rectangle it lays its text out in. The message fills in the
    // structure whose address it is given.
    auto editRect = [&] {
        TRect r;
        edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // The control raises a height that is too low for its font. The numbers below hold only if the
    // 30 was kept, so the test stops here otherwise.
    ASSERT_EQ(edit->Height(), 30);
    // The button keeps its width of 15, ends 3 short of the right edge at 100, and is 5 lower than
    // the edit.
    EXPECT_EQ(edit->Button()->BoundsRect(), Rect(82, 2, 97, 27));
    EXPECT_EQ(editRect(), Rect(0, 0, 83, 31));

    edit->SetBorderStyle(bsNone);
    // Without a border the button starts at the very top and ends 1 short of the right and bottom
    // edges.
    EXPECT_EQ(edit->Button()->BoundsRect(), Rect(84, 0, 99, 29));
    EXPECT_EQ(editRect(), Rect(3, 3, 80, 31));
    edit->SetBorderStyle(bsSingle);

    edit->SetDirection(spHorizontal);
    // The right edge stays at 97 and the left one moves from 82 to 77, as a horizontal button is
    // 20 wide.
    EXPECT_EQ(edit->Button()->BoundsRect(), Rect(77, 2, 97, 27));
    EXPECT_EQ(edit->Button()->UpButton()->ButtonDirection(), bdRight);
    edit->SetDirection(spVertical);

    edit->SetCtl3D(false);
    // The flat border lets the button touch the right edge, 1 below the top and 2 above the
    // bottom.
    EXPECT_EQ(edit->Button()->BoundsRect(), Rect(85, 1, 100, 28));
    edit->SetCtl3D(true);

    // Too low for the font: raised to the least height, and the button follows.
    edit->SetHeight(3);
    const int single = edit->MinHeight();
    EXPECT_GT(single, 3);
    EXPECT_EQ(edit->Height(), single);
    EXPECT_EQ(edit->Button()->Height(), single - 5);
    edit->SetBorderStyle(bsNone);
    EXPECT_EQ(single - edit->MinHeight(), 4) << "a border adds four border heights";
}

TEST_F(SpinEditTest, LookSettingsReachTheArrows)
{
    // The edit hands the setting to its button, and the button hands it to both arrows, so all
    // three are checked.
    edit->SetIsWinXP(true);
    EXPECT_TRUE(edit->Button()->IsWinXP());
    EXPECT_TRUE(edit->Button()->UpButton()->IsWinXP());
    EXPECT_TRUE(edit->Button()->DownButton()->IsWinXP());
    edit->SetSpinFlat(true);
    edit->SetSpinTransparent(true);
    for (TProTimerSpeedButton *b : {edit->Button()->UpButton(), edit->Button()->DownButton()}) {
        EXPECT_TRUE(b->Flat());
        EXPECT_TRUE(b->Transparent());
    }
    // None of these settings may change the size of the edit.
    EXPECT_EQ(edit->Width(), 100);
}

}  // namespace

} // namespace spin_edit_test
