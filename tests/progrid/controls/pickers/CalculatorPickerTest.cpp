// The calculator: the button panel's keys, layout and mouse tracking, and the picker's
// arithmetic driven by clicks on the keys and by keys typed into the pop-up and the edit.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProButton.h"
#include "editors/ProCalculatorDropdown.h"
#include "editors/ProDropDownStrips.h"
#include "framework/rtl/SysUtils.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace calculator_picker_test {

namespace {

// Records the buttons it draws.
class TRecordingPanel : public TCustomButtonPanel
{
public:
    using TCustomButtonPanel::TCustomButtonPanel;
    // Indexes in drawing order. Tests clear it before the step they watch, and the last entry is
    // the key painted on top.
    std::vector<int> drawn;
    void DrawButton(int32_t Index, TCanvas *ACanvas) override
    {
        drawn.push_back(Index);
        TCustomButtonPanel::DrawButton(Index, ACanvas);
    }
};

// Gives the position in Buttons, which is not the reading order on the panel. A caption that does
// not exist throws, so a typing error ends the test here instead of passing -1 on to the mouse
// helpers.
int keyIndex(TCustomButtonPanel *panel, const QString &caption)
{
    for (int i = 0; i < panel->Buttons()->Count(); ++i)
        if (panel->Buttons()->Items(i)->Caption() == caption)
            return i;
    throw std::runtime_error("no key " + caption.toStdString());
}

// Integer midpoint in the panel's coordinates. Key "7" with the rectangle (46, 38, 80, 64) gives
// (63, 51), well away from the one-pixel overlaps with its neighbours.
QPoint centre(TCustomButtonPanel *panel, int index)
{
    const TRect r = panel->GetButtonRect(index);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace

// Sets a button panel straight on the form, so that keys, layout and mouse tracking can be checked
// without opening a pop-up.
struct ButtonPanel : PickerForm<TProCalculatorDropdown>
{
    TRecordingPanel *panel = nullptr;
    std::vector<int> clicks;
    void SetUp() override
    {
        // The base comes first, because it provides the form the panel is put on.
        PickerForm::SetUp();
        panel = new TRecordingPanel(form);
        panel->SetParent(form);
        // The key rectangles expected below hold for this size of 230 x 150, which is also the
        // size the picker's pop-up gives its panel.
        panel->SetBounds(20, 60, 230, 150);
        panel->BuildButtons();
        // Records the index of the key, not its tag or caption.
        panel->OnButtonClick = [this](TObject *, int32_t i) { clicks.push_back(i); };
        settle();
    }
    QWidget *w() const { return panel->Widget(); }
};

TEST_F(ButtonPanel, TheCalculatorKeysHaveTheirNamesTagsAndPlacesInSixColumns)
{
    // index is the position in Buttons, tag the number the key carries, and rect its place on a
    // panel of 230 x 150.
    struct Key
    {
        const char *caption;
        int index, tag;
        bool special;
        TRect rect;
    };
    // Left edges of the columns and top edges of the rows. A key is (230 - 16 - 8) / 6 = 34 wide:
    // 16 for the two margins of 8, and 8 for two gaps of 4, after the first and the fourth column.
    // Inside a group the step is 33, so neighbours share one pixel.
    const int c[6] = {8, 46, 79, 112, 150, 183};
    const int r[5] = {8, 38, 63, 88, 113};
    auto at = [&](int col, int row) { return Rect(c[col], r[row], c[col] + 34, r[row] + 26); };
    // From index 4 on the order runs like a snake: down the first column (MC, MR, MS, M+), up the
    // second (0, 1, 4, 7), down the third and so on, ending with sqrt at 27. The digit keys carry
    // their digit as tag.
    const Key keys[] = {
        {"", 0, 30, false, at(0, 0)},
        {"Back", 1, 31, true, Rect(46, 8, 100, 34)},
        {"CE", 2, 32, true, Rect(104, 8, 158, 34)},
        {"C", 3, 16, true, Rect(162, 8, 217, 34)},
        {"MC", 4, 33, true, at(0, 1)},   {"7", 11, 7, false, at(1, 1)},   {"8", 12, 8, false, at(2, 1)},
        {"9", 19, 9, false, at(3, 1)},   {"/", 20, 13, true, at(4, 1)},   {"sqrt", 27, 37, true, at(5, 1)},
        {"MR", 5, 34, true, at(0, 2)},   {"4", 10, 4, false, at(1, 2)},   {"5", 13, 5, false, at(2, 2)},
        {"6", 18, 6, false, at(3, 2)},   {"*", 21, 12, true, at(4, 2)},   {"%", 26, 18, false, at(5, 2)},
        {"MS", 6, 35, true, at(0, 3)},   {"1", 9, 1, false, at(1, 3)},    {"2", 14, 2, false, at(2, 3)},
        {"3", 17, 3, false, at(3, 3)},   {"-", 22, 11, true, at(4, 3)},   {"1/x", 25, 38, false, at(5, 3)},
        {"M+", 7, 36, true, at(0, 4)},   {"0", 8, 0, false, at(1, 4)},    {"+/-", 15, 14, false, at(2, 4)},
        {".", 16, 15, false, at(3, 4)},  {"+", 23, 10, true, at(4, 4)},   {"=", 24, 17, true, at(5, 4)},
    };
    ASSERT_EQ(panel->Buttons()->Count(), 28);
    for (const Key &k : keys) {
        SCOPED_TRACE(k.caption);
        const TButtonItem *b = panel->Buttons()->Items(k.index);
        EXPECT_EQ(b->Caption(), QString::fromLatin1(k.caption));
        EXPECT_EQ(b->Tag(), k.tag);
        EXPECT_EQ(b->Special(), k.special);
        // The first key has no caption to build a name from, hence its fixed name.
        EXPECT_EQ(b->Name(), k.index == 0 ? QStringLiteral("BTN_ON") : QStringLiteral("BTN_") + b->Caption());
        EXPECT_EQ(panel->GetButtonRect(k.index), k.rect);
    }
    // An index outside 0 to 27 gives a rectangle of -1s and does not throw.
    EXPECT_EQ(panel->GetButtonRect(-1), Rect(-1, -1, -1, -1));
    EXPECT_EQ(panel->GetButtonRect(28), Rect(-1, -1, -1, -1));
    // Right and bottom edges belong to the next key; the one-pixel overlap goes to the first.
    EXPECT_EQ(panel->ButtonAtPos(46, 38), 11);
    // x = 79 lies in both keys: 11 covers 46 to 79 and 12 starts at 79. The lower index wins, so
    // 12 answers from 80 on.
    EXPECT_EQ(panel->ButtonAtPos(79, 38), 11);
    EXPECT_EQ(panel->ButtonAtPos(80, 38), 12);
    // x = 100 is in the gap of 4 between Back and CE.
    EXPECT_EQ(panel->ButtonAtPos(100, 20), -1);
    EXPECT_EQ(panel->ButtonAtPos(4, 4), -1);

    // Building again keeps the keys; the layout follows the size.
    panel->BuildButtons();
    EXPECT_EQ(panel->Buttons()->Count(), 28);
    panel->SetBounds(20, 60, 290, 150);
    // The wider panel gives keys of 266 / 6 = 44 pixels.
    EXPECT_EQ(panel->GetButtonRect(11).Width(), (290 - 16 - 8) / 6);
    // A custom panel keeps the rectangles it was given.
    panel->SetButtonPanelType(plCustom);
    panel->SetBounds(20, 60, 230, 150);
    // The panel is narrow again, yet the width stays 44, because the custom type does not lay out
    // the keys.
    EXPECT_EQ(panel->GetButtonRect(11).Width(), (290 - 16 - 8) / 6);
    panel->SetButtonPanelType(plCalculator);
    // Going back to the calculator type lays the keys out at once, without another change of size.
    EXPECT_EQ(panel->GetButtonRect(11), at(1, 1));
}

TEST_F(ButtonPanel, AClickIsAPressAndAReleaseOnTheSameEnabledKey)
{
    const int seven = keyIndex(panel, QStringLiteral("7"));
    mousePress(w(), centre(panel, seven));
    EXPECT_EQ(panel->ButtonDown(), seven);
    // The button is held while the mouse moves to the key "8", so press and release fall on
    // different keys.
    mouseMove(w(), centre(panel, 12), Qt::LeftButton);
    mouseRelease(w(), centre(panel, 12));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(panel->ButtonDown(), -1);

    mousePress(w(), centre(panel, seven));
    mouseRelease(w(), centre(panel, seven));
    // 11 is the index of "7".
    EXPECT_EQ(clicks, std::vector<int>{11});

    // A disabled key is never hot or pressed, and a press on it clicks nothing.
    panel->Buttons()->Items(12)->SetEnabled(false);
    // The mouse goes over an enabled key first, so that -1 below shows the hot key being cleared,
    // not merely never set.
    mouseMove(w(), centre(panel, seven));
    EXPECT_EQ(panel->ButtonHot(), seven);
    mouseMove(w(), centre(panel, 12));
    EXPECT_EQ(panel->ButtonHot(), -1);
    mousePress(w(), centre(panel, 12));
    EXPECT_EQ(panel->ButtonDown(), -1);
    mouseRelease(w(), centre(panel, 12));
    EXPECT_EQ(clicks.size(), 1u);
    // The setters refuse a disabled key too, so the rule does not depend on the mouse handling.
    panel->SetButtonHot(12);
    panel->SetButtonDown(12);
    EXPECT_EQ(panel->ButtonHot(), -1);
    EXPECT_EQ(panel->ButtonDown(), -1);
}

// Moving to another key repaints before the event returns, which the recorded drawing shows.
TEST_F(ButtonPanel, TheNewHotKeyIsDrawnAtOnceAndLeavingClearsIt)
{
    mouseMove(w(), centre(panel, 11));
    settle();
    // Painting left over from the first move is done by now, so what is recorded from here on
    // comes from the second move.
    panel->drawn.clear();
    mouseMove(w(), centre(panel, 12));
    EXPECT_EQ(panel->ButtonHot(), 12);
    // Painted before the move returns, the hot key last.
    ASSERT_FALSE(panel->drawn.empty());
    EXPECT_EQ(panel->drawn.back(), 12);
    // (2, 2) is in the margin, as the keys start at 8.
    mouseMove(w(), QPoint(2, 2));
    EXPECT_EQ(panel->ButtonHot(), -1);
    mouseMove(w(), centre(panel, 12));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w(), &leave);
    EXPECT_EQ(panel->ButtonHot(), -1);
}

// The expected size is measured with a canvas of its own in the panel's font. Width and height are
// maximised separately, so they may come from different captions.
TEST_F(ButtonPanel, TheButtonSizeFitsTheLargestCaptionInTheLayout)
{
    TCanvas measure;
    measure.Font()->Assign(panel->Font());
    TSize widest{0, 0};
    for (int i = 0; i < panel->Buttons()->Count(); ++i) {
        const TSize t = measure.TextExtent(panel->Buttons()->Items(i)->Caption());
        widest.cx = std::max(widest.cx, t.cx);
        widest.cy = std::max(widest.cy, t.cy);
    }
    // Guards the comparison: captions measured as 0 would leave nothing but the padding to
    // compare.
    ASSERT_GT(widest.cx, 0);
    TSize s{0, 0};
    panel->GetButtonSize(s);
    // 8 pixels are added in both directions, and the caption-on-top layout below gives the same
    // size.
    EXPECT_EQ(s.cx, widest.cx + 8);
    EXPECT_EQ(s.cy, widest.cy + 8);
    panel->SetButtonLayout(ilCaptionTop);
    panel->GetButtonSize(s);
    EXPECT_EQ(s.cx, widest.cx + 8);
    EXPECT_EQ(s.cy, widest.cy + 8);
}

// ---- the picker -------------------------------------------------------------------------------

struct CalculatorPicker : PickerForm<TProCalculatorDropdown>
{
    // key() clicks on this panel, so open() has to run first and checks that it is there.
    TCustomButtonPanel *panel() const { return picker->ButtonPanel(); }
    void open()
    {
        ticks += 1000;
        picker->ShowDropDown();
        settle();
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(picker->DroppedDown());
        ASSERT_NE(panel(), nullptr);
    }
    // Clicks the key with this caption in the open pop-up.
    void key(const QString &caption)
    {
        // Looked up at every click, because the table test replaces the picker and with it the
        // panel.
        const int i = keyIndex(panel(), caption);
        mouseClick(panel()->Widget(), centre(panel(), i));
    }
    // Clicks the keys one after the other and gives the display after each.
    std::vector<QString> keys(std::initializer_list<const char *> captions)
    {
        // The display is read after each click, so intermediate results are checked as well as the
        // last one.
        std::vector<QString> shown;
        for (const char *c : captions) {
            key(QString::fromLatin1(c));
            shown.push_back(picker->Text());
        }
        return shown;
    }
    // Target for keys typed while the calculator is open; with it closed they go to edit().
    QWidget *pop() const { return popup()->Widget(); }
};

TEST_F(CalculatorPicker, ANewCalculatorIsAFloatDisplayWithAWhitePopUpOfItsKeys)
{
    EXPECT_EQ(picker->Text(), QStringLiteral("0.00"));
    EXPECT_EQ(picker->Precision(), 2);
    EXPECT_EQ(picker->DropDownColor(), clWhite);
    EXPECT_FALSE(picker->DropDownHeader()->Visible());
    EXPECT_FALSE(picker->DropDownFooter()->Visible());
    open();
    // The same 230 x 150 for which the panel tests above list the key rectangles.
    EXPECT_EQ(popup()->Width(), 230);
    EXPECT_EQ(panel()->Height(), 150);
    EXPECT_EQ(panel()->Buttons()->Count(), 28);
    EXPECT_EQ(panel()->Color(), clWhite);
    EXPECT_FALSE(popup()->CancelOnDeActivate());
    // The appearance is the picker's, copied at the opening.
    EXPECT_EQ(panel()->ButtonAppearance()->SpecialTextColor(), picker->CalcButtonAppearance()->SpecialTextColor());
    EXPECT_EQ(panel()->ButtonAppearance()->Font()->Size(), 10);
}

// Runs each sequence on a fresh calculator and compares the display after every key.
TEST_F(CalculatorPicker, KeySequencesShowTheirResults)
{
    // The separators are global settings, so they are set here to make the expected strings
    // independent of the locale.
    FormatSettings.DecimalSeparator = QLatin1Char('.');
    FormatSettings.ThousandSeparator = QLatin1Char(',');
    struct Case
    {
        const char *name;
        // The list does not own its strings. Its array lives as long as cases, because the entries
        // are initialised in place there; a list copied out of the function would dangle.
        std::initializer_list<const char *> keys;
        std::vector<QString> shown;
    };
    auto s = [](std::initializer_list<const char *> l) {
        std::vector<QString> v;
        for (const char *x : l)
            v.push_back(QString::fromLatin1(x));
        return v;
    };
    // Operators work from left to right without precedence: 9 - 4 shows 5 when * is pressed, then
    // times 3 gives 15. Percent turns the entry into a part of the accumulator: 10 % of 200 is 20,
    // and = adds it to 220. A third decimal is ignored at precision 2. C leaves the memory alone,
    // so 7 stored plus 3 added comes back as 10. After Error the next digit starts a new number.
    const Case cases[] = {
        {"add", {"1", "2", "+", "3", "="}, s({"1.00", "12.00", "12.00", "3.00", "15.00"})},
        {"decimals", {"1", "+", ".", "5", "2", "3"}, s({"1.00", "1.00", "0.00", "0.50", "0.52", "0.52"})},
        {"divide by zero", {"8", "/", "0", "=", "4"}, s({"8.00", "8.00", "0.00", "Error", "4.00"})},
        {"square root", {"4", "+/-", "sqrt"}, s({"4.00", "-4.00", "Error"})},
        {"reciprocal", {"0", "1/x", "4", "1/x"}, s({"0.00", "Error", "4.00", "0.25"})},
        {"percent", {"2", "0", "0", "+", "1", "0", "%", "="}, s({"2.00", "20.00", "200.00", "200.00", "1.00", "10.00", "20.00", "220.00"})},
        {"back", {"5", "3", "Back"}, s({"5.00", "53.00", "5.00"})},
        {"back pending", {"5", "3", "-", "Back"}, s({"5.00", "53.00", "53.00", "53.00"})},
        {"operators chain", {"9", "-", "4", "*", "3", "="}, s({"9.00", "9.00", "4.00", "5.00", "3.00", "15.00"})},
        {"memory", {"7", "MS", "C", "3", "M+", "MR", "MC", "MR"}, s({"7.00", "7.00", "0.00", "3.00", "3.00", "10.00", "10.00", "0.00"})},
        {"clear entry", {"5", "+", "CE", "2", "="}, s({"5.00", "5.00", "0.00", "2.00", "2.00"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker for each case, as memory, accumulator and pending operator would otherwise
        // carry over.
        delete picker;
        picker = NewDropDown<TProCalculatorDropdown>(form);
        picker->SetParent(form);
        picker->SetBounds(20, 20, 200, 21);
        open();
        EXPECT_EQ(keys(c.keys), c.shown);
        picker->HideDropDown(false);
    }
}

// The operator keys have to read the display first. If that fails they must change nothing but the
// text.
TEST_F(CalculatorPicker, ADisplayTypedByHandThatIsNoNumberShowsErrorAndKeepsTheState)
{
    open();
    keys({"5", "+"});
    // Text set this way bypasses the keys, so the calculator meets it when the next key reads the
    // display.
    picker->SetEditText(QStringLiteral("4x"));
    EXPECT_NO_THROW(key(QStringLiteral("+")));
    EXPECT_EQ(picker->Text(), QStringLiteral("Error"));
    // The accumulator and the pending addition are still there.
    EXPECT_EQ(keys({"3", "="}), (std::vector<QString>{QStringLiteral("3.00"), QStringLiteral("8.00")}));

    keys({"7", "MS"});
    // MS and M+ are in the list to show that a bad display reaches neither the memory nor its sum:
    // MR still gives 7 afterwards.
    for (const char *k : {"=", "%", "MS", "M+", "-"}) {
        SCOPED_TRACE(k);
        picker->SetEditText(QStringLiteral("abc"));
        EXPECT_NO_THROW(key(QString::fromLatin1(k)));
        EXPECT_EQ(picker->Text(), QStringLiteral("Error"));
    }
    EXPECT_EQ(keys({"MR"}), std::vector<QString>{QStringLiteral("7.00")});
    // 7 + 1 = 8 also shows that the failed minus is not left pending.
    EXPECT_EQ(keys({"+", "1", "="}).back(), QStringLiteral("8.00"));
}

// Reading never throws: an empty display counts as 0 and ends up as 0.00, and text that is no
// number reads as 0.
TEST_F(CalculatorPicker, ValueIsTheDisplayedNumber)
{
    picker->SetValue(0.5);
    EXPECT_EQ(picker->Text(), QStringLiteral("0.50"));
    EXPECT_DOUBLE_EQ(picker->Value(), 0.5);
    picker->SetEditText(QString());
    EXPECT_EQ(picker->Value(), 0);
    EXPECT_EQ(picker->Text(), QStringLiteral("0.00"));
    picker->SetEditText(QStringLiteral("nonsense"));
    EXPECT_EQ(picker->Value(), 0);
}

// MS has to read "1,234.00" with its separator. C then empties the display, so the number MR shows
// can only come from the memory.
TEST_F(CalculatorPicker, WithThousandSeparatorsTheMemoryStoresTheNumberShown)
{
    FormatSettings.DecimalSeparator = QLatin1Char('.');
    FormatSettings.ThousandSeparator = QLatin1Char(',');
    picker->SetValue(1234);
    picker->SetShowThousandSeparator(true);
    EXPECT_EQ(picker->Text(), QStringLiteral("1,234.00"));
    open();
    keys({"MS", "C"});
    EXPECT_EQ(keys({"MR"}), std::vector<QString>{QStringLiteral("1,234.00")});
    EXPECT_DOUBLE_EQ(picker->Value(), 1234);
    picker->HideDropDown(false);
    // The display is formatted anew at once, from the number and not by a new entry.
    picker->SetShowThousandSeparator(false);
    EXPECT_EQ(picker->Text(), QStringLiteral("1234.00"));
}

TEST_F(CalculatorPicker, KeysTypedIntoTheOpenPopUpCalculateAndEnterClosesAccepting)
{
    picker->SetFocus();
    settle();
    open();
    typeText(pop(), QStringLiteral("2+5"));
    // The addition is still pending, so the display shows the second operand.
    EXPECT_EQ(picker->Text(), QStringLiteral("5.00"));
    EXPECT_TRUE(picker->DroppedDown());
    sendKey(pop(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    // Enter completes 2 + 5 before it closes.
    EXPECT_EQ(picker->Text(), QStringLiteral("7.00"));

    // "c" clears, "=" completes, "%" takes the percentage of the accumulator; F4 closes accepting.
    open();
    typeText(pop(), QStringLiteral("c4*5="));
    EXPECT_EQ(picker->Text(), QStringLiteral("20.00"));
    typeText(pop(), QStringLiteral("+50%"));
    // 50 % of the accumulated 20 is 10.
    EXPECT_EQ(picker->Text(), QStringLiteral("10.00"));
    sendKey(pop(), Qt::Key_F4);
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    // F4 takes the display as it is: the pending addition is not carried out, or 30 would stand
    // here. Enter above did complete its sum.
    EXPECT_EQ(picker->Text(), QStringLiteral("10.00"));
}

// Escape goes back to what the last key of the panel wrote, not to the text from before the
// opening, which was 0.00.
TEST_F(CalculatorPicker, EscapeClosesWithTheTextTheLastKeyWrote)
{
    picker->SetFocus();
    settle();
    open();
    keys({"1", "2"});
    // A digit typed by hand in front of the number.
    picker->SetSelStart(0);
    picker->SetSelLength(0);
    typeText(pop(), QStringLiteral("3"));
    ASSERT_EQ(picker->Text(), QStringLiteral("312.00"));
    sendKey(pop(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->Text(), QStringLiteral("12.00"));
}

// In the closed edit an operator carries out the pending one: 7 + 3 shows 10 at the second +.
TEST_F(CalculatorPicker, TheClosedEditCalculatesOperatorsAtOnceAndDeleteClearsAnError)
{
    picker->SetValue(7);
    picker->SetFocus();
    settle();
    typeText(edit(), QStringLiteral("+"));
    EXPECT_EQ(picker->Text(), QStringLiteral("7.00"));
    typeText(edit(), QStringLiteral("3"));
    EXPECT_EQ(picker->Text(), QStringLiteral("3.00"));
    // The caret stands behind the digit and before the decimal separator, where the next digit
    // belongs.
    EXPECT_EQ(picker->SelStart(), 1);
    typeText(edit(), QStringLiteral("+"));
    EXPECT_EQ(picker->Text(), QStringLiteral("10.00"));
    // Letters other than C are swallowed; C clears the display and the pending operator.
    typeText(edit(), QStringLiteral("x"));
    EXPECT_EQ(picker->Text(), QStringLiteral("10.00"));
    typeText(edit(), QStringLiteral("C"));
    EXPECT_EQ(picker->Text(), QStringLiteral("0.00"));
    typeText(edit(), QStringLiteral("6="));
    // Had C kept the addition, 10 + 6 would give 16 here.
    EXPECT_EQ(picker->Text(), QStringLiteral("6.00"));

    open();
    // The reciprocal of 0 puts Error into the display, which closing the pop-up leaves there.
    keys({"0", "1/x"});
    picker->HideDropDown(false);
    settle();
    ASSERT_EQ(picker->Text(), QStringLiteral("Error"));
    picker->SetFocus();
    settle();
    sendKey(edit(), Qt::Key_Delete);
    EXPECT_EQ(picker->Text(), QStringLiteral("0.00"));
}

namespace {
// Makes ButtonAppearance public, so that the test can compare the drop-down button's colours with
// those of the keys.
class TStyledCalculator : public TProCalculatorDropdown
{
public:
    using TProCalculatorDropdown::TProCalculatorDropdown;
    using TProCalculatorDropdown::ButtonAppearance;
};
} // namespace

// A style change passes the colours of the drop-down button on to the keys. Both pointers are
// fetched once and read again after each change.
TEST_F(CalculatorPicker, TheStyleGivesTheKeysTheDropDownButtonsColours)
{
    auto *c = NewDropDown<TStyledCalculator>(form);
    TButtonAppearance *a = c->CalcButtonAppearance();
    const TProButtonAppearance *b = c->ButtonAppearance();
    for (TDUZStyle style : {tsOffice2007Luna, tsOffice2010Blue, tsWindows7}) {
        SCOPED_TRACE(int(style));
        c->SetComponentStyle(style);
        EXPECT_EQ(a->Color(), b->Color());
        EXPECT_EQ(a->ColorHot(), b->ColorHot());
        EXPECT_EQ(a->ColorDownTo(), b->ColorDownTo());
        // The checked colours come from other states of the button: the border and the first
        // colour from disabled, the second from hot.
        EXPECT_EQ(a->BorderColorChecked(), b->BorderColorDisabled());
        EXPECT_EQ(a->ColorChecked(), b->ColorDisabledTo());
        EXPECT_EQ(a->ColorCheckedTo(), b->ColorHotTo());
        // Under Office 2010 both glow colours follow the hot colour. The other two styles use the
        // pressed colour for hot and a fixed one for down.
        const bool office2010 = style == tsOffice2010Blue;
        EXPECT_EQ(a->GlowColorHot(), office2010 ? b->ColorHot() : b->ColorDownTo());
        EXPECT_EQ(a->GlowColorDown(), office2010 ? b->ColorHot() : TColor(0xD5C244));
    }
    // A change of the appearance is reported; the shine colour only stores.
    int changes = 0;
    // Attached after the style changes, so that just the setters below are counted.
    a->OnChange = [&](TObject *) { ++changes; };
    a->SetShineColor(TColor(0x123456));
    a->SetGlowColorHot(TColor(0x123456));
    EXPECT_EQ(changes, 0);
    a->SetTextColor(TColor(0x123456));
    // The same colour again is no change, so two calls report once.
    a->SetTextColor(TColor(0x123456));
    EXPECT_EQ(changes, 1);
}

// C leaves the calculator waiting for a new number, and this state has to survive the closing of
// the pop-up.
TEST_F(CalculatorPicker, AfterTheClearKeyTypedDigitsStartANewNumberOpenOrClosed)
{
    picker->SetFocus();
    settle();
    open();
    keys({"5", "C"});
    ASSERT_EQ(picker->Text(), QStringLiteral("0.00"));
    typeText(pop(), QStringLiteral("3"));
    // The 3 replaces the 0 and the 4 then joins it, giving 34.
    EXPECT_EQ(picker->Text(), QStringLiteral("3.00"));
    typeText(pop(), QStringLiteral("4"));
    EXPECT_EQ(picker->Text(), QStringLiteral("34.00"));

    // Cleared and closed: the edit takes the digits as well.
    keys({"C"});
    picker->HideDropDown(false);
    settle();
    picker->SetFocus();
    settle();
    typeText(edit(), QStringLiteral("7"));
    // The digit typed after closing replaces the cleared 0 in the same way.
    EXPECT_EQ(picker->Text(), QStringLiteral("7.00"));
}

} // namespace calculator_picker_test
