// The colour picker: its named colours, the four selection styles in the pop-up, the colour's
// text, keys, typed search, wheel, cancelling, and the colour box and text in the edit.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProColorPickerDropDown.h"
#include "editors/ProColorSelectors.h"
#include "editors/ProDropDownStrips.h"
#include "framework/controls/Messages.h"

#include <QImage>
#include <QPixmap>
#include <functional>

namespace color_picker_test {

namespace {

// Renders the whole widget and reads one pixel back as a TColor, so a test can check what was
// painted and not what the picker reports. TColor keeps red in the low byte: 0x123456 is red 0x56,
// green 0x34 and blue 0x12.
TColor pixelAt(QWidget *w, int x, int y)
{
    const QRgb p = w->grab().toImage().pixel(x, y);
    return TColor(RGB(qRed(p), qGreen(p), qBlue(p)));
}

// Position of "Red" in the default colours, counted from 0. The click tests rely on that order, so
// a change to the default list changes this number too.
const int RedIndex = 9;

} // namespace

// The tests drive the picker by keys, clicks and wheel steps and compare its index and colour with
// what the selector in the pop-up shows. OnSelect calls are collected in log, so a test can check
// how often and in what order they came.
struct ColorPicker : PickerForm<TProColorPickerDropDown>
{
    QStringList log;

    void SetUp() override
    {
        PickerForm::SetUp();
        // The entry takes the index at the moment of the event, so an event fired before the index
        // was written would show the old number.
        picker->OnSelect = [this](TObject *) { log << QStringLiteral("select %1").arg(picker->ItemIndex()); };
    }
    QWidget *listPanel() const { return picker->ItemSelector()->ItemSelectorPanel()->Widget(); }
    // Item rectangles are used as coordinates of the list panel, so the point belongs to
    // listPanel() and not to the edit. Index must name an existing item.
    QPoint listItemCentre(int Index) const
    {
        const TRect r = picker->ItemSelector()->Items()->Items(Index)->ItemRect();
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The middle of the colour box the edit paints.
    QPoint boxCentre() const { return QPoint(1 + 4 + picker->ColorBoxWidth() / 2, picker->Height() / 2); }
    // Keys go to the edit even while the pop-up is open, so the open-list tests also check that
    // the picker acts on them from there.
    void key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString())
    {
        sendKey(edit(), Key, Mods, Text);
    }
};

TEST_F(ColorPicker, ANewPickerIsADisplayWithoutColoursUntilTheDefaultsAreAdded)
{
    EXPECT_FALSE(picker->EditorEnabled());
    EXPECT_TRUE(picker->DropDownEnabled());
    EXPECT_EQ(picker->DropDownHeight(), 200);
    EXPECT_FALSE(picker->DropDownHeader()->Visible());
    EXPECT_FALSE(picker->DropDownFooter()->Visible());
    EXPECT_EQ(picker->ColorSelectionStyle(), csList);
    EXPECT_EQ(picker->SelectedColor(), clNone);
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->Colors()->Count(), 0);
    ASSERT_NE(picker->ItemSelector(), nullptr);
    EXPECT_EQ(picker->ItemSelector()->SelectorType(), stColor);
    picker->AddDefaultColors();
    const QStringList names = {"Black", "Maroon", "Green", "Olive",   "Navy",   "Purple", "Teal",  "Gray",
                               "Silver", "Red",   "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
    // The values read blue, green, red: Maroon is 0x000080, red 128 alone, and Navy is 0x800000,
    // blue 128 alone.
    const uint32_t colours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    // A wrong count ends the test here, before the loop reads items up to index 15.
    ASSERT_EQ(picker->Colors()->Count(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(picker->Colors()->Items(i)->Caption(), names[i]);
        EXPECT_EQ(picker->Colors()->Items(i)->Color(), TColor(colours[i]));
    }
}

TEST_F(ColorPicker, AColourNoNameHasKeepsTheChosenNameAndShowsTheNewColour)
{
    picker->AddDefaultColors();
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    mouseClick(listPanel(), listItemCentre(RedIndex));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), RedIndex);
    EXPECT_EQ(picker->SelectedColor(), clRed);
    EXPECT_EQ(log, QStringList({"select 9"}));
    // Index and colour are separate state. 0x123456 belongs to no named colour, so index 9 and the
    // text "Red" stay while the colour changes.
    picker->SetSelectedColor(TColor(0x123456));
    EXPECT_EQ(picker->ItemIndex(), RedIndex);
    EXPECT_EQ(picker->SelectedColorText(), QStringLiteral("Red"));
    settle();
    // The box must follow SelectedColor; a red pixel here would mean the edit painted the colour
    // of item 9.
    EXPECT_EQ(pixelAt(edit(), boxCentre().x(), boxCentre().y()), TColor(0x123456));
    // A colour with a name picks it.
    picker->SetSelectedColor(clLime);
    EXPECT_EQ(picker->ItemIndex(), 10);
    EXPECT_EQ(picker->SelectedColorText(), QStringLiteral("Lime"));
}

TEST_F(ColorPicker, TheTextOfAColourFollowsColorValueText)
{
    picker->SetColorSelectionStyle(csColorCube);
    picker->SetSelectedColor(TColor(0x3399FF));
    struct Case
    {
        TColorValueText how;
        const char *text;
    };
    // 0x3399FF is red 255, green 153, blue 51. The HTML form writes red first, FF9933, while the
    // hex form prints the TColor value itself, 3399FF. This colour has no web name, so cvtWebName
    // falls back to the HTML form.
    for (const Case &c : {Case{cvtNone, ""}, Case{cvtRGB, "Red:255,Green:153,Blue:51"}, Case{cvtHTML, "#FF9933"},
                          Case{cvtHex, "3399FF"}, Case{cvtWebName, "#FF9933"}}) {
        picker->SetColorValueText(c.how);
        EXPECT_EQ(picker->SelectedColorText(), QString::fromLatin1(c.text)) << int(c.how);
    }
    picker->SetColorValueText(cvtHex);
    picker->SetSelectedColor(clRed);
    // The hex form is padded to six digits, so pure red keeps its leading zeros.
    EXPECT_EQ(picker->SelectedColorText(), QStringLiteral("0000FF"));
    // A system colour prints its whole value.
    picker->SetSelectedColor(clHighlight);
    // The high byte FF marks a system colour and 0D is its number, so cutting the text to six
    // digits would lose the mark.
    EXPECT_EQ(picker->SelectedColorText(), QStringLiteral("FF00000D"));
    picker->SetColorValueText(cvtWebName);
    // Red 0x46, green 0x82 and blue 0xB4 are 70, 130 and 180, the web colour SteelBlue.
    picker->SetSelectedColor(TColor(0xB48246));
    EXPECT_EQ(picker->SelectedColorText(), QStringLiteral("SteelBlue"));
    // The list style names a chosen colour by its caption.
    picker->AddDefaultColors();
    picker->SetColorSelectionStyle(csList);
    picker->SetSelectedColor(clNavy);
    EXPECT_EQ(picker->SelectedColorText(), QStringLiteral("Navy"));
}

TEST_F(ColorPicker, NoneShowsNeitherBoxNorText)
{
    picker->SetColorValueText(cvtHex);
    picker->SetSelectedColor(clBlack);
    settle();
    EXPECT_EQ(pixelAt(edit(), boxCentre().x(), boxCentre().y()), clBlack);
    const QImage withText = edit()->grab().toImage();
    picker->SetSelectedColor(clNone);
    settle();
    const QImage none = edit()->grab().toImage();
    EXPECT_NE(withText, none);
    // The whole row must be one plain colour, so one of its own pixels serves as the reference and
    // no background value is fixed in the test.
    const QRgb background = none.pixel(60, picker->Height() / 2);
    // From where the box would start to the button.
    for (int x = 5; x < picker->Width() - picker->Button()->Width() - 4; ++x)
        ASSERT_EQ(none.pixel(x, picker->Height() / 2), background) << x;
    // A drawing handler takes the edit over, with the area left of the button.
    TRect given;
    picker->OnDrawSelectedColor = [&](TObject *, TCanvas *, TRect R) { given = R; };
    picker->SetSelectedColor(clBlack);
    settle();
    EXPECT_EQ(given, TRect(1, 1, picker->Width() - picker->Button()->Width() - 2, picker->Height() - 2));
    // The handler paints nothing, so a black pixel here would mean the picker still draws its own
    // box beside a handler.
    EXPECT_NE(pixelAt(edit(), boxCentre().x(), boxCentre().y()), clBlack);
}

TEST_F(ColorPicker, ClosedKeysStepThroughTheColoursAndEveryWriteFiresOnSelect)
{
    picker->AddDefaultColors();
    picker->SetFocus();
    settle();
    // Nothing is selected yet, so the index is -1 and Down moves it to 0.
    key(Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->SelectedColor(), clGreen);
    key(Qt::Key_Up);
    EXPECT_EQ(picker->ItemIndex(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(picker->ItemIndex(), 15);
    // This is the last of the 16 colours, so the index stays and no event fires: the log below
    // goes from "select 15" straight to "select 0".
    key(Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 15);
    key(Qt::Key_Home);
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(log, QStringList({"select 0", "select 1", "select 2", "select 1", "select 15", "select 0"}));
    // Enter fires OnSelect once more.
    log.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(log, QStringList({"select 0"}));
    // The wheel steps too.
    mouseWheel(edit(), QPoint(20, 10), -1);
    // A step of -1 goes forward through the colours, 0 to 1, and a step of 1 goes back.
    EXPECT_EQ(picker->ItemIndex(), 1);
    mouseWheel(edit(), QPoint(20, 10), 1);
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(ColorPicker, TypedLettersFindAColourUntilTheKeyTimerEndsTheSearch)
{
    picker->AddDefaultColors();
    picker->SetFocus();
    settle();
    // "g" finds Green at 2 and "gr" still fits it. The "a" typed below makes "GRA", which moves on
    // to Gray at 7. The search is kept in capitals, so the case of the typed letters does not
    // matter.
    typeText(edit(), QStringLiteral("gr"));
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->CurSearch(), QStringLiteral("GR"));
    ASSERT_TRUE(picker->KeyTimer()->Enabled());
    EXPECT_EQ(picker->KeyTimer()->Interval(), 500u);
    typeText(edit(), QStringLiteral("a"));
    EXPECT_EQ(picker->ItemIndex(), 7);
    TMessage tick;
    tick.Msg = WM_TIMER;
    // The timer message is handed straight to WndProc, so the search ends at once and the test
    // need not wait 500 ms.
    picker->KeyTimer()->WndProc(tick);
    EXPECT_TRUE(picker->CurSearch().isEmpty());
    EXPECT_FALSE(picker->KeyTimer()->Enabled());
    // A search left over from before would now read "GRAW" and fit no colour; from an empty one
    // "w" finds White at 15.
    typeText(edit(), QStringLiteral("w"));
    EXPECT_EQ(picker->ItemIndex(), 15);
    // With Ctrl held a letter is no search.
    picker->KeyTimer()->WndProc(tick);
    // The tick just before has emptied the search, so a B taken as a search letter would jump to
    // Black at 0. Without that tick it would read "WB", fit nothing, and the check would prove
    // little.
    sendKey(edit(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(picker->ItemIndex(), 15);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(ColorPicker, ACharacterSentToTheDisplayReachesItsKeyPress)
{
    QString pressed;
    picker->OnKeyPress = [&](TObject *, QChar &Key) { pressed += Key; };
    // The character arrives as a window message at the picker's own handle, not as a key event at
    // the edit. OnKeyPress sees it, yet the text stays empty, because the editor of a new picker
    // is off.
    SendMessage(picker->Handle(), WM_CHAR, WPARAM('r'), 0);
    EXPECT_EQ(pressed, QStringLiteral("r"));
    EXPECT_TRUE(picker->Text().isEmpty());
}

TEST_F(ColorPicker, OpenListKeysMoveWithoutClosingAndEnterTakesTheHotItem)
{
    picker->AddDefaultColors();
    picker->SetColumns(2);
    picker->SetItemIndex(4);
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    TProCustomItemSelector *list = picker->ItemSelector();
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_EQ(list->Columns(), 2);
    // With two columns Down moves by a row, 4 to 6, while Right further down moves by one item.
    key(Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 6);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(picker->ItemIndex(), 0);
    // A row above index 0 would be -2, so the index stays where it is.
    key(Qt::Key_Up);
    EXPECT_EQ(picker->ItemIndex(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(picker->ItemIndex(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(picker->ItemIndex(), 15);
    key(Qt::Key_PageUp);
    // PageUp goes back by the number of visible items, so the expected index follows the height of
    // the list. It is held at 0 when a page is longer than the way back.
    EXPECT_EQ(list->ItemIndex(), std::max(0, 15 - list->GetVisibleItemCount()));
    EXPECT_TRUE(picker->DroppedDown());
    // The wheel moves the hot item; Enter takes it and closes.
    mouseWheel(edit(), QPoint(20, 10), -1);
    mouseWheel(edit(), QPoint(20, 10), -1);
    // The hot item is kept apart from the selected one and starts at none, so two steps lead to 0
    // and then 1.
    EXPECT_EQ(list->ItemHot(), 1);
    // Cleared here so that the log holds just the event Enter causes.
    log.clear();
    key(Qt::Key_Return);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_EQ(log, QStringList({"select 1"}));
}

TEST_F(ColorPicker, CancellingTheListRestoresTheColourChosenAtTheOpening)
{
    picker->AddDefaultColors();
    picker->SetItemIndex(3);
    picker->ShowDropDown();
    key(Qt::Key_Down);
    // A key writes the new choice to the picker while the list is still open. Cancelling therefore
    // has to write the old one back, and that write fires OnSelect as well.
    EXPECT_EQ(picker->ItemIndex(), 4);
    log.clear();
    key(Qt::Key_Escape);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 3);
    EXPECT_EQ(picker->SelectedColor(), clOlive);
    EXPECT_EQ(log, QStringList({"select 3"}));
    // Opened on a colour without a name, the list gives that colour back as well.
    picker->SetSelectedColor(TColor(0x123456));
    picker->ShowDropDown();
    key(Qt::Key_Down);
    EXPECT_EQ(picker->SelectedColor(), clNavy);
    key(Qt::Key_Escape);
    EXPECT_EQ(picker->ItemIndex(), 3);
    EXPECT_EQ(picker->SelectedColor(), TColor(0x123456));
}

TEST_F(ColorPicker, TheDiscreteBoxesChooseAColourAndACancelGivesTheOldOneBack)
{
    picker->AddDefaultColors();
    picker->SetSelectedColor(TColor(0x123456));
    picker->SetColorSelectionStyle(csDiscrete);
    picker->ShowDropDown();
    TCustomColorSelector *boxes = picker->ColorSelector();
    ASSERT_NE(boxes, nullptr);
    EXPECT_TRUE(boxes->Visible());
    // The selectors share one pop-up, so the list has to be hidden when the boxes are shown.
    EXPECT_FALSE(picker->ItemSelector()->Visible());
    // The boxes take 165 by 84 pixels and the pop-up adds 2 in each direction; the cube and the
    // spectrum below get the same 2.
    EXPECT_EQ(popup()->Width(), 165 + 2);
    EXPECT_EQ(popup()->Height(), 84 + 2);
    EXPECT_FALSE(popup()->Sizeable());
    // No box has the colour 0x123456, so nothing is selected and Down starts at box 0, which is
    // white.
    EXPECT_EQ(boxes->ItemIndex(), -1);
    // Keys move the boxes without closing; a cancel restores.
    key(Qt::Key_Down);
    EXPECT_EQ(boxes->ItemIndex(), 0);
    EXPECT_EQ(picker->SelectedColor(), clWhite);
    EXPECT_TRUE(picker->DroppedDown());
    key(Qt::Key_Escape);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->SelectedColor(), TColor(0x123456));
    // A click takes the box and closes.
    picker->ShowDropDown();
    // Box 11 is 0x7F7F7F, close to the named Gray, 0x808080, but not equal to it, so the click
    // leaves the picker's ItemIndex at -1.
    const TRect r = boxes->Items()->Items(11)->ItemRect();
    mouseClick(boxes->Widget(), QPoint(r.Left + 3, r.Top + 3));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->SelectedColor(), TColor(0x7F7F7F));
    EXPECT_EQ(picker->ItemIndex(), -1);
    // Enter on the hot box takes it.
    picker->ShowDropDown();
    mouseWheel(edit(), QPoint(20, 10), -1);
    // The wheel moves the hot mark from none to 0, and Enter then takes box 0, white.
    EXPECT_EQ(boxes->ItemHot(), 0);
    key(Qt::Key_Return);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->SelectedColor(), clWhite);
    // Closed, the wheel selects the next box.
    mouseWheel(edit(), QPoint(20, 10), -1);
    // Box 0 was taken above, so one step leads to box 1, black.
    EXPECT_EQ(picker->SelectedColor(), clBlack);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(ColorPicker, AClickInTheCubeOrTheSpectrumTakesTheColourAndCloses)
{
    picker->SetColorSelectionStyle(csColorCube);
    picker->SetSelectedColor(clWhite);
    picker->ShowDropDown();
    TProColorCubePanel *cube = picker->ColorCubePanel();
    ASSERT_NE(cube, nullptr);
    // Opening the cube marks the cell of the current colour; white is found in cell 64.
    EXPECT_EQ(cube->SelectedIndex(), 64);
    EXPECT_EQ(popup()->Width(), 182 + 2);
    EXPECT_EQ(popup()->Height(), 160 + 2);
    const TPoint c = cube->Cell(108).Center;
    mouseClick(cube->Widget(), QPoint(c.X, c.Y));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->SelectedColor(), TColor(0x3399FF));

    picker->SetColorSelectionStyle(csSpectrum);
    picker->ShowDropDown();
    TProColorSpectrumPanel *spectrum = picker->SpectrumPanel();
    ASSERT_NE(spectrum, nullptr);
    // The pointer from the first part is used again here: changing the style hides the cube panel
    // and does not destroy it.
    EXPECT_FALSE(cube->Visible());
    EXPECT_EQ(spectrum->SelectedColor(), TColor(0x3399FF));
    EXPECT_EQ(popup()->Width(), 150 + 2);
    QWidget *img = spectrum->SpectrumImage()->Widget();
    // The left edge of the image at this height gives pure red.
    mouseMove(img, QPoint(0, 64));
    mouseClick(img, QPoint(0, 64));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->SelectedColor(), clRed);
}

TEST_F(ColorPicker, AfterAMousePickTheReopenedListTakesTheKeys)
{
    picker->AddDefaultColors();
    picker->SetColumns(2);
    struct Case
    {
        TColorSelectionStyle style;
        int picked, down;  // the item clicked; how far Down moves
    };
    // The named colours in two columns, the boxes in rows of ten.
    for (const Case c : {Case{csList, RedIndex, 2}, Case{csDiscrete, 11, 10}}) {
        SCOPED_TRACE(c.style);
        picker->SetColorSelectionStyle(c.style);
        picker->SetFocus();
        settle();
        open();
        QWidget *items = nullptr;
        TRect r;
        // The two styles use different selectors, so reading the index and the colour is wrapped
        // in functions and the rounds below serve both.
        std::function<int()> index;
        std::function<TColor(int)> colour;
        if (c.style == csList) {
            items = listPanel();
            r = picker->ItemSelector()->Items()->Items(c.picked)->ItemRect();
            index = [this] { return picker->ItemSelector()->ItemIndex(); };
            colour = [this](int i) { return picker->Colors()->Items(i)->Color(); };
        } else {
            TCustomColorSelector *boxes = picker->ColorSelector();
            items = boxes->Widget();
            r = boxes->Items()->Items(c.picked)->ItemRect();
            // The pointer is captured by value, because the variable ends with this block while
            // the function is called later.
            index = [boxes] { return boxes->ItemIndex(); };
            colour = [boxes](int i) { return boxes->Items()->Items(i)->Color(); };
        }
        windowClick(items, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        // The rounds count from the clicked item, so a click that missed ends the test here.
        ASSERT_FALSE(picker->DroppedDown());
        ASSERT_EQ(picker->SelectedColor(), colour(c.picked));
        // Round 0 moves one step down and Enter keeps it; round 1 reopens there, moves once more,
        // and Esc returns. The list goes 9, 11, 13 and back to 11; the boxes go 11, 21, 31 and
        // back to 21. Both rounds therefore end on the same colour.
        for (int round = 0; round < 2; ++round) {
            ticks += 1000;
            // key() would send straight to the edit and so could not show where the keys go after
            // a mouse pick.
            focusKey(Qt::Key_F4);
            ASSERT_TRUE(picker->DroppedDown());
            focusKey(Qt::Key_Down);
            EXPECT_EQ(index(), c.picked + c.down * (1 + round));
            // Enter takes the colour the keys went to; Esc goes back to the one of the opening.
            focusKey(round == 0 ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_FALSE(picker->DroppedDown());
            EXPECT_EQ(picker->SelectedColor(), colour(c.picked + c.down));
        }
    }
}

} // namespace color_picker_test
