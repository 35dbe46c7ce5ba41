// The flat date picker's look and the date and time picker: its companion time part, whole
// seconds, auto-tab through the fields into the time part, the check box and the label.
#include "editors/DodUderIrarErozaz.h"
#include "editors/PsgDateTimePicker.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPointer>
#include <algorithm>
#include <gtest/gtest.h>

namespace date_picker_test {

namespace {

// Checks two date pickers, one for how it is drawn and one for how its date and time parts work
// together. PickerLookForm places pickers of equal size and date on a coloured panel and compares
// the pixels of their images. DodForm holds a picker with a second, nested picker for the time,
// and its tests follow the value, the focus, the enabled state and the label between them. Events
// are processed after changes of focus or look, before the result is read.
TColor pixel(const QImage &img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    // Red goes into the lowest byte, the order of TColor, so the result compares directly with
    // constants such as clRed.
    return TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// The panel's colour differs from the colours the tests give the pickers, so a pixel showing the
// parent can be recognised.
struct PickerLookForm : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TPanel *panel = new TPanel(form);

    void SetUp() override
    {
        form->SetBounds(0, 0, 400, 300);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 400, 300);
        panel->SetColor(clAqua);
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override { delete form; }
    // Builds either picker class with the same size, format and date, so that two images differ by
    // the look of the class and not by their content. The form owns the result and frees it.
    template <typename T>
    T *make(int top)
    {
        auto *p = new T(form);
        p->SetParent(panel);
        p->SetBounds(10, top, 200, 24);
        p->SetFormat(QStringLiteral("d/M/yyyy"));
        p->SetDateTime(EncodeDate(2026, 12, 12));
        return p;
    }
    static QImage grab(TControl *c) { return c->Widget()->grab().toImage(); }
};

// The edit gives the focus somewhere to go when a test has to take it from the picker. The form
// owns all controls.
struct DodForm : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TDodUderIrarErozaz *picker = new TDodUderIrarErozaz(form);
    TEdit *other = new TEdit(form);

    void SetUp() override
    {
        form->SetBounds(0, 0, 500, 300);
        picker->SetParent(form);
        picker->SetBounds(100, 40, 260, 24);
        other->SetParent(form);
        other->SetBounds(10, 250, 100, 22);
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override { delete form; }
    // Sends one character at a time and processes events in between, because a digit can move the
    // current field on. The whole string goes to the given widget even if the focus has moved to
    // another.
    void type(QWidget *w, const QString &s)
    {
        for (QChar c : s) {
            typeText(w, QString(c));
            QApplication::processEvents();
            QApplication::processEvents();
        }
    }
};

}  // namespace

TEST(DatePickerVersion, ReadsItsOwnNumberAndIgnoresWrites)
{
    TPsgDateTimePicker flat(nullptr);
    // The setter accepts the text and drops it: the number read back below is the class's own.
    flat.SetVersion(QStringLiteral("9.9.9.9"));
    EXPECT_EQ(flat.Version(), QStringLiteral("1.0.0.0"));
    TDodUderIrarErozaz dod(nullptr);
    dod.SetVersion(QStringLiteral("9.9.9.9"));
    EXPECT_EQ(dod.Version(), QStringLiteral("1.2.0.0"));
    // One byte for each part, the highest first: 0A, 0B, 0C and 0D give 10, 11, 12 and 13.
    EXPECT_EQ(VersionText(0x0A0B0C0D), QStringLiteral("10.11.12.13"));
}

TEST_F(PickerLookForm, WithoutMetroStyleAndWith3DItLooksLikeTheFrameworksPicker)
{
    auto *plain = make<TDateTimePicker>(10);
    auto *flat = make<TPsgDateTimePicker>(60);
    EXPECT_TRUE(flat->Ctl3D());
    QApplication::processEvents();
    // The style shades its own arrow button by the widget's hover history, so the button strip is
    // compared with the same picker's before any colour was set.
    const QImage before = grab(flat);
    flat->SetBorderColor(clRed);
    flat->SetFocusBorderColor(clLime);
    flat->SetButtonColor(clBlue);
    flat->SetButtonTextColor(clYellow);
    QApplication::processEvents();
    const QImage coloured = grab(flat), framework = grab(plain);
    // Everything left of the drop button is compared with the framework's picker; the button is
    // covered by the comparison with the earlier image of the same picker.
    const int strip = flat->DropButtonRect().Left;
    EXPECT_EQ(coloured.copy(0, 0, strip, flat->Height()), framework.copy(0, 0, strip, flat->Height()))
        << "colours alone change nothing";
    EXPECT_EQ(coloured, before);

    // Metro: a one-pixel frame in the border colour and the drop button in its own colours.
    flat->SetMetroStyle(true);
    QApplication::processEvents();
    const QImage metro = grab(flat);
    EXPECT_EQ(pixel(metro, 0, 0), clRed);
    EXPECT_EQ(pixel(metro, flat->Width() - 1, flat->Height() / 2), clRed);
    EXPECT_EQ(pixel(metro, 100, flat->Height() - 1), clRed);
    // Three pixels inside the button's left edge. With a client width of 200 and a button of 20,
    // bx is 183, the face is read at x = 187 and the arrow at 191.
    const int bx = flat->ClientWidth() - flat->ButtonWidth() + 2 + 1;
    EXPECT_EQ(pixel(metro, bx + 4, 4), clBlue) << "the button face";
    EXPECT_EQ(pixel(metro, bx + 8, 8), clYellow) << "the arrow";

    // Time mode has no calendar button: only the frame.
    flat->SetKind(dtkTime);
    // Metro goes off for a moment to get a reference image in time mode. The same point is then
    // read with Metro on and must not have changed.
    flat->SetMetroStyle(false);
    QApplication::processEvents();
    const QImage plainTime = grab(flat);
    flat->SetMetroStyle(true);
    QApplication::processEvents();
    const QImage time = grab(flat);
    EXPECT_EQ(pixel(time, 0, 0), clRed);
    EXPECT_EQ(pixel(time, bx + 4, 4), pixel(plainTime, bx + 4, 4)) << "the up-down arrows stay the framework's";
}

TEST_F(PickerLookForm, TheFlatFrameAndTheFocusBorder)
{
    auto *flat = make<TPsgDateTimePicker>(10);
    flat->SetCtl3D(false);
    flat->SetBorderColor(clGray);
    flat->SetBorderStyle(bsSingle);
    QApplication::processEvents();
    QImage img = grab(flat);
    // Themed: the outer frame in the themed frame colour, the inner top-left line in the parent's.
    EXPECT_EQ(pixel(img, 0, 10), TColor(0xB99D7F));
    EXPECT_EQ(pixel(img, 1, 10), TColor(ColorToRGB(clAqua)));
    // The inner line is checked at x = 1 on the left side and at y = 1 along the top.
    EXPECT_EQ(pixel(img, 100, 1), TColor(ColorToRGB(clAqua)));

    auto *other = make<TPsgDateTimePicker>(60);
    other->SetMetroStyle(true);
    other->SetFocusBorderColor(clLime);
    other->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(pixel(grab(other), 0, 0), clLime) << "focused: the focus border";
    // Gives the focus to the first picker, which takes it from the second one, the one under test.
    flat->SetFocus();
    QApplication::processEvents();
    EXPECT_NE(pixel(grab(other), 0, 0), clLime) << "no border without the focus";

    // Hovering over the button is tracked for its hot colour.
    other->SetButtonColor(clBlue);
    other->SetButtonColorHot(clFuchsia);
    // Five pixels from the right edge is over the drop button; the colour is then read a little
    // further left, near the top.
    mouseMove(other->Widget(), QPoint(other->Width() - 5, 10));
    QApplication::processEvents();
    EXPECT_TRUE(other->ButtonHover());
    EXPECT_EQ(pixel(grab(other), other->Width() - 10, 4), clFuchsia);
    mouseLeave(other->Widget());
    EXPECT_FALSE(other->ButtonHover());
}

TEST_F(DodForm, TheDateAndTimeKindHoldsACompanionInItsRightPart)
{
    // This is the kind of a new picker, so the companion is there without any setting.
    EXPECT_EQ(picker->Kind(), dkDateTime);
    // A QPointer turns null when its widget is destroyed. The test can thus see the companion go
    // without touching a freed object.
    QPointer<QWidget> first = picker->TimePicker() ? picker->TimePicker()->Widget() : nullptr;
    ASSERT_TRUE(first);
    TCustomDateTimePicker *t = picker->TimePicker();
    EXPECT_EQ(t->Parent(), picker);
    EXPECT_TRUE(t->Visible());
    EXPECT_EQ(t->Kind(), dtkTime);
    // The picker is 260 wide, so the companion must start right of 86 and end before 240.
    EXPECT_GT(t->Left(), picker->Width() / 3);
    EXPECT_LT(t->Left() + t->Width(), picker->Width() - 20) << "left of the calendar button";
    EXPECT_FALSE(t->Ctl3D()) << "borderless";

    // The picker gives up its companion at once, so t must not be used after this call.
    picker->SetKind(dkDate);
    EXPECT_EQ(picker->TimePicker(), nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(first) << "the companion is freed";
    // Going back creates the companion anew; a pointer to it has to be fetched again after each
    // change of kind.
    picker->SetKind(dkDateTime);
    ASSERT_NE(picker->TimePicker(), nullptr) << "a new companion";
    EXPECT_TRUE(picker->TimePicker()->Visible());

    picker->SetKind(dkTime);
    EXPECT_EQ(picker->TimePicker(), nullptr);
    picker->SetTimeFormat(QStringLiteral("HH:mm"));
    EXPECT_EQ(picker->Format(), QStringLiteral("HH:mm")) << "in time mode the time format is the picker's own";
}

TEST_F(DodForm, ValuesAreWholeSecondsAndADateKeepsTheTimeOfDay)
{
    picker->SetDateTime(EncodeDate(2026, 3, 4) + EncodeTime(12, 34, 56, 789));
    // The 789 milliseconds are cut off and not rounded, so the second stays 56.
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2026, 3, 4) + EncodeTime(12, 34, 56, 0));
    EXPECT_DOUBLE_EQ(picker->TimePicker()->DateTime(), picker->DateTime()) << "the companion takes the same value";
    // The 1:02:03 in the argument is ignored: the day changes and 12:34:56 stays.
    picker->SetDate(EncodeDate(2027, 5, 6) + EncodeTime(1, 2, 3, 0));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2027, 5, 6) + EncodeTime(12, 34, 56, 0));

    // The time of day is the companion's: what is typed there is the value's.
    picker->SetTimeFormat(QStringLiteral("HH:mm:ss"));
    picker->TimePicker()->SetFocus();
    // With "HH:mm:ss" field 0 is the hour.
    picker->TimePicker()->SetCurrentField(0);
    int timeChanges = 0, changes = 0;
    picker->OnTimeChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, picker);
        ++timeChanges;
    };
    picker->OnChange = [&](TObject *) { ++changes; };
    // One digit is enough to change the hour from 12 to 8. It raises one time change and one
    // change, both on the outer picker.
    type(picker->TimePicker()->Widget(), QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeDate(2027, 5, 6) + EncodeTime(8, 34, 56, 0));
    EXPECT_DOUBLE_EQ(picker->Time(), EncodeTime(8, 34, 56, 0));
    EXPECT_EQ(timeChanges, 1);
    EXPECT_EQ(changes, 1);
    // A resize places the companion again and keeps its time.
    picker->SetWidth(300);
    EXPECT_DOUBLE_EQ(picker->Time(), EncodeTime(8, 34, 56, 0));
}

TEST_F(DodForm, AutoTabMovesThroughTheDateFieldsIntoTheTimePart)
{
    picker->SetAutoTab(true);
    picker->SetFormat(QStringLiteral("d/M/yyyy"));
    picker->SetTimeFormat(QStringLiteral("HH:mm:ss"));
    picker->SetDateTime(EncodeDate(2026, 12, 12) + EncodeTime(10, 20, 30, 0));
    std::vector<Word> keys;
    // Auto-tab moves between fields as a Right key, so the key list shows how often it stepped.
    picker->OnKeyDown = [&](TObject *, Word &Key, TShiftState) { keys.push_back(Key); };
    picker->SetFocus();
    // In "d/M/yyyy" the fields 0, 1 and 2 are day, month and year.
    picker->SetCurrentField(0);
    QApplication::processEvents();

    // The day goes from 12 to 1. It has to change, since a digit that leaves the value as it was
    // does not move on.
    type(picker->Widget(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(picker->Date(), EncodeDate(2026, 12, 1));
    EXPECT_EQ(picker->CurrentField(), 1) << "the day changed: on to the month";
    type(picker->Widget(), QStringLiteral("1"));
    EXPECT_EQ(picker->CurrentField(), 2) << "the month changed: on to the year";
    // A single 2 is taken as the year 2002, and that completes the date part.
    type(picker->Widget(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(picker->Date(), EncodeDate(2002, 1, 1));
    EXPECT_TRUE(picker->TimePicker()->Focused()) << "the year ends the date: on into the time part";
    // Two steps, day to month and month to year; the move into the time part adds no further Right
    // key.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), Word(VK_RIGHT)), 2) << "the picker's key-down saw the moves";

    // In the time part the companion steps its own fields.
    TCustomDateTimePicker *t = picker->TimePicker();
    EXPECT_EQ(t->CurrentField(), 0);
    // The hour goes from 10 to 0, which counts as a change like any other digit.
    type(t->Widget(), QStringLiteral("0"));
    EXPECT_EQ(t->CurrentField(), 1) << "the hour changed: on to the minutes";
    type(t->Widget(), QStringLiteral("2"));
    EXPECT_EQ(t->CurrentField(), 2);
    // The hour and minute typed, with the 30 seconds from the start left alone.
    EXPECT_DOUBLE_EQ(picker->Time(), EncodeTime(0, 2, 30, 0));
}

TEST_F(DodForm, ADigitThatChangesNothingStaysInItsField)
{
    picker->SetAutoTab(true);
    picker->SetFormat(QStringLiteral("d/M/yyyy"));
    picker->SetDateTime(EncodeDate(2026, 12, 1));
    picker->SetFocus();
    picker->SetCurrentField(0);
    // The day is already 1, so the typed 1 changes nothing and the caret waits in the day field.
    type(picker->Widget(), QStringLiteral("1"));
    EXPECT_EQ(picker->CurrentField(), 0);
    picker->SetFormat(QString());
    picker->SetCurrentField(0);
    // The day goes from 1 to 5, and that change is what moves the field on.
    type(picker->Widget(), QStringLiteral("5"));
    EXPECT_EQ(picker->CurrentField(), 1) << "without a format: a changed day or month moves on";
}

TEST_F(DodForm, AnUncheckedBoxDisablesTheTimePart)
{
    int drops = 0;
    picker->OnDropDown = [&](TObject *) { ++drops; };
    picker->SetShowCheckbox(true);
    EXPECT_TRUE(picker->TimePicker()->Enabled());
    picker->SetChecked(false);
    EXPECT_FALSE(picker->TimePicker()->Enabled());
    // Looks at direct children alone, so a check box inside the nested time picker would not be
    // found by mistake.
    auto *box = picker->Widget()->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(box);
    mouseClick(box, QPoint(box->width() / 2, box->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(picker->Checked());
    EXPECT_TRUE(picker->TimePicker()->Enabled()) << "checking enables the time part";
    mouseClick(box, QPoint(box->width() / 2, box->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(picker->TimePicker()->Enabled());
    // Setting a value from code brings the check mark back, and the time part with it.
    picker->SetDateTime(EncodeDate(2020, 2, 2));
    EXPECT_TRUE(picker->TimePicker()->Enabled()) << "a date set by code checks the box";

    picker->SetFocus();
    // F4 opens the calendar and must raise OnDropDown once.
    sendKey(picker->Widget(), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(drops, 1);
    // The calendar is closed before the enabled state is tested.
    picker->CloseCalendar();

    picker->SetEnabled(false);
    EXPECT_FALSE(picker->TimePicker()->Enabled());
    picker->SetEnabled(true);
    // The companion comes back with the picker because the box is still checked from the date set
    // above.
    EXPECT_TRUE(picker->TimePicker()->Enabled());
}

TEST_F(DodForm, TheLabelStandsBesideThePickerAndFollowsIt)
{
    int clicks = 0;
    // The sender is the picker and not the label that was clicked.
    picker->OnLabelClick = [&](TObject *Sender) {
        EXPECT_EQ(Sender, picker);
        ++clicks;
    };
    EXPECT_EQ(picker->PickerLabel(), nullptr);
    picker->SetLabelCaption(QStringLiteral("Start"));
    TLabel *label = picker->PickerLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form);
    EXPECT_EQ(label->Top(), picker->Top());
    // The text ends four pixels before the picker, which stands at 100: a text 30 wide would start
    // at 66.
    EXPECT_EQ(label->Left() + label->Canvas()->TextWidth(QStringLiteral("Start")) + 4, picker->Left());
    picker->SetLabelPosition(lpTopLeft);
    EXPECT_EQ(label->Left(), picker->Left());
    EXPECT_EQ(label->Top(), picker->Top() - label->Height() - 4);
    // A move of the picker alone must carry the label along.
    picker->SetLeft(150);
    EXPECT_EQ(label->Left(), 150);
    mouseClick(label->Widget(), QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
    picker->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    // Takes effect at once, while the picker is still disabled.
    picker->SetLabelAlwaysEnabled(true);
    EXPECT_TRUE(label->Enabled());
    picker->SetVisible(false);
    EXPECT_FALSE(label->Visible());

    picker->SetFocusLabel(true);
    // Shown and enabled again first, since a hidden or disabled control cannot take the focus that
    // makes the label bold.
    picker->SetVisible(true);
    picker->SetEnabled(true);
    picker->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(label->Font()->Style().Contains(fsBold));
    other->SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(label->Font()->Style().Contains(fsBold));
}

} // namespace date_picker_test
