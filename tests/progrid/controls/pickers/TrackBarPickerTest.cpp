// The track bar picker: its bounds, the Up and Down steps, the drag in the edit, and the value
// flowing between the track bar, the edit and the events.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProDropDownStrips.h"
#include "editors/ProTrackBarDropDown.h"

namespace track_bar_picker_test {

namespace {

// Drives a track bar picker with keys, mouse moves and typed text, and checks that position, edit
// text and events stay in step. The test class only makes EditType and ForceShadow callable from
// outside; the PickerForm fixture built on it supplies the picker. Each test gets a fresh fixture,
// so none depends on what another left behind. The defaults checked first (range 0 to 10, page
// size 2, frequency 1) are the numbers that later tests calculate with when they set none
// themselves.
class TTestTrackBar : public TProTrackBarDropDown
{
public:
    using TProTrackBarDropDown::TProTrackBarDropDown;
    using TProTrackBarDropDown::EditType;
    using TProTrackBarDropDown::ForceShadow;
};

} // namespace

using TrackBarPicker = PickerForm<TTestTrackBar>;

TEST_F(TrackBarPicker, ANewPickerIsADisplayOfANumberWithoutStrips)
{
    EXPECT_FALSE(picker->EditorEnabled());
    EXPECT_TRUE(picker->DropDownEnabled());
    EXPECT_EQ(picker->EditType(), etNumeric);
    EXPECT_FALSE(picker->DropDownHeader()->Visible());
    EXPECT_FALSE(picker->DropDownFooter()->Visible());
    EXPECT_TRUE(picker->ForceShadow());
    EXPECT_EQ(picker->Min(), 0);
    EXPECT_EQ(picker->Max(), 10);
    EXPECT_EQ(picker->PageSize(), 2);
    EXPECT_EQ(picker->Frequency(), 1);
    // A null track bar must end the test here, because the next line dereferences it.
    ASSERT_NE(picker->TrackBar(), nullptr);
    EXPECT_EQ(picker->TrackBar()->Height(), 40);
}

TEST_F(TrackBarPicker, UpAndDownStepByTheFrequencyAndNeverPastABound)
{
    picker->SetFrequency(3);
    picker->SetPosition(9);
    picker->SetFocus();
    settle();
    // 12 would be above Max.
    sendKey(edit(), Qt::Key_Down);
    // A step that would pass a bound is refused as a whole: the position stays 9 and is not cut to
    // 10.
    EXPECT_EQ(picker->Position(), 9);
    // Up lowers the value. From 0 the fourth press would give -3, below Min, so 0 stays.
    for (int expected : {6, 3, 0, 0}) {
        sendKey(edit(), Qt::Key_Up);
        EXPECT_EQ(picker->Position(), expected);
    }
    EXPECT_EQ(picker->Text(), QStringLiteral("0"));
    sendKey(edit(), Qt::Key_Down);
    EXPECT_EQ(picker->Position(), 3);
    // With Alt held the keys open and close the drop-down instead.
    sendKey(edit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->Position(), 3);
    picker->HideDropDown(false);
}

TEST_F(TrackBarPicker, TheBoundsHoldThePosition)
{
    // Unlike a key step, a value set from code is cut to the nearest bound, and the text shows the
    // cut value.
    picker->SetPosition(15);
    EXPECT_EQ(picker->Position(), 10);
    EXPECT_EQ(picker->Text(), QStringLiteral("10"));
    // A bound that would cross the other one is ignored: 20 lies above Max 10, and -5 below Min 0.
    picker->SetMin(20);
    EXPECT_EQ(picker->Min(), 0);
    picker->SetMax(-5);
    EXPECT_EQ(picker->Max(), 10);
    // A valid new Max pulls the position of 10 down with it.
    picker->SetMax(4);
    EXPECT_EQ(picker->Max(), 4);
    EXPECT_EQ(picker->Position(), 4);
}

TEST_F(TrackBarPicker, ADragMovesOneUnitPerPageSizeAndDropsTheRemainder)
{
    picker->SetPosition(0);
    const int y = 10;
    mousePress(edit(), QPoint(20, y));
    // Five pixels at page size 2 give two units; the odd pixel is not saved for the next move.
    mouseMove(edit(), QPoint(25, y), Qt::LeftButton);
    EXPECT_EQ(picker->Position(), 2);
    // Each move is measured from the one before, so five moves of one pixel give 1 / 2 = 0 units
    // each. Measured from the press, x = 30 would give 5.
    for (int x = 26; x <= 30; ++x)
        mouseMove(edit(), QPoint(x, y), Qt::LeftButton);
    EXPECT_EQ(picker->Position(), 2);
    // From 30 to 24 is -6 pixels, or -3 units; 2 - 3 is cut to Min.
    mouseMove(edit(), QPoint(24, y), Qt::LeftButton);
    EXPECT_EQ(picker->Position(), 0);
    mouseRelease(edit(), QPoint(24, y));
    // Once released, moves do nothing.
    mouseMove(edit(), QPoint(60, y));
    EXPECT_EQ(picker->Position(), 0);
    picker->HideDropDown(false);
}

TEST_F(TrackBarPicker, APageSizeBelowOneDragsOneUnitPerPixel)
{
    // A page size of 0 counts as 1, so three pixels make three units.
    picker->SetPageSize(0);
    mousePress(edit(), QPoint(20, 10));
    mouseMove(edit(), QPoint(23, 10), Qt::LeftButton);
    EXPECT_EQ(picker->Position(), 3);
    mouseRelease(edit(), QPoint(23, 10));
    picker->HideDropDown(false);
}

TEST_F(TrackBarPicker, WithTheEditorOnKeysAndDragDoNothingAndTypingSetsThePosition)
{
    picker->SetEditorEnabled(true);
    picker->SetPosition(5);
    picker->SetFocus();
    settle();
    sendKey(edit(), Qt::Key_Up);
    sendKey(edit(), Qt::Key_Down);
    EXPECT_EQ(picker->Position(), 5);
    mousePress(edit(), QPoint(20, 10));
    // With the drag active, these 20 pixels would be ten units and take 5 up to Max.
    mouseMove(edit(), QPoint(40, 10), Qt::LeftButton);
    mouseRelease(edit(), QPoint(40, 10));
    EXPECT_EQ(picker->Position(), 5);
    // The selection makes the typed 7 replace the 5 instead of joining it.
    picker->SelectAll();
    typeText(edit(), QStringLiteral("7"));
    EXPECT_EQ(picker->Position(), 7);
    // A text that is no integer leaves the position alone.
    picker->SetEditText(QStringLiteral("seven"));
    EXPECT_EQ(picker->Position(), 7);
    // An empty text does not count as 0.
    picker->SetEditText(QString());
    EXPECT_EQ(picker->Position(), 7);
}

TEST_F(TrackBarPicker, MovingTheTrackBarWritesTheEditAndFiresBothEvents)
{
    picker->SetPosition(4);
    QStringList log;
    picker->OnChange = [&](TObject *) { log << QStringLiteral("change ") + picker->Text(); };
    picker->OnTrackChange = [&](TObject *) { log << QStringLiteral("track %1").arg(picker->Position()); };
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    TTrackBar *bar = picker->TrackBar();
    EXPECT_EQ(bar->Position(), 4);
    EXPECT_EQ(popup()->Width(), picker->Width());
    EXPECT_FALSE(popup()->CancelOnDeActivate());
    // Drops anything logged while opening, so the log below holds the effect of one key.
    log.clear();
    sendKey(bar->Widget(), Qt::Key_Right);
    EXPECT_EQ(picker->Position(), 5);
    EXPECT_EQ(picker->Text(), QStringLiteral("5"));
    // OnChange comes before OnTrackChange, and both handlers already read the new value from the
    // picker.
    EXPECT_EQ(log, QStringList({"change 5", "track 5"}));
    // Losing the activation keeps what the track bar shows.
    clickOutside();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->Position(), 5);
}

} // namespace track_bar_picker_test
