// The edit with an embedded button: its layout, the button and F4, the guard on typing,
// pasting and cutting, and the looks of the button.
#include "editors/PSGEdit.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace edit_btn_test {

namespace {

// QRgb keeps red in the high byte and TColor keeps it in the low one, so the channels are
// repacked: opaque red 0xFFFF0000 becomes 0x000000FF. Alpha is dropped, which lets the result be
// compared directly with constants such as clRed.
TColor pixel(const QImage &img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// The rectangle comes back through the pointer passed in LPARAM. Perform runs the message to its
// end before it returns, so a local is enough to receive it.
TRect formatRect(TCustomEdit *e)
{
    TRect r;
    e->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

// The form is declared first because both edits take it as their owner in their initialisers. That
// ownership is also why TearDown deletes the form alone.
struct EditForm : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TPsgEditBtn *edit = new TPsgEditBtn(form);
    TEdit *other = new TEdit(form);
    // Senders in the order the clicks arrived. The sender tells the sources apart: a mouse click
    // reports the embedded button, F4 reports the edit.
    std::vector<TObject *> clicks;

    void SetUp() override
    {
        form->SetBounds(0, 0, 300, 200);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 120, 22);
        other->SetParent(form);
        other->SetBounds(10, 60, 120, 22);
        edit->OnClickBtn = [this](TObject *Sender) { clicks.push_back(Sender); };
        form->Show();
        // Showing and focusing work through queued events, so they are delivered here before a
        // test reads geometry or focus.
        QApplication::processEvents();
    }
    void TearDown() override { delete form; }

    // Two steps down: the edit's button object, then the inner button it wraps, whose widget is
    // the one that takes the mouse events.
    QWidget *buttonWidget() const { return edit->Button()->Button()->Widget(); }
    // In the button's own coordinates, not the edit's: an 18-pixel button gives x = 9.
    QPoint buttonCentre() const
    {
        return QPoint(edit->Button()->Width() / 2, edit->Button()->Height() / 2);
    }
};

}  // namespace

TEST_F(EditForm, StartsWithZeroAnEighteenPixelButtonAndNoButtonWidth)
{
    EXPECT_EQ(edit->Text(), "0");
    EXPECT_EQ(edit->Button()->Width(), 18);
    // The property reports what was last written to it, not the real width, so it reads 0 beside a
    // button 18 pixels wide.
    EXPECT_EQ(edit->ButtonWidth(), 0) << "nothing written yet";
    EXPECT_TRUE(edit->EditorEnabled());
    EXPECT_FALSE(edit->RightAlign());

    edit->SetButtonWidth(24);
    EXPECT_EQ(edit->ButtonWidth(), 24);
    EXPECT_EQ(edit->Button()->Width(), 24);
    // Still at the right edge: single border with the sunken look, 2 + 120 - 24 - 5.
    EXPECT_EQ(edit->Button()->Left(), 93);
}

// Button bounds and formatting rectangle for a 120 x 22 edit with the 18-pixel button.
struct LayoutCase
{
    const char *name;
    TBorderStyle border;
    bool ctl3D;
    // Edges, not sizes: Rect(101, 0, 119, 21) is a button 18 wide and 21 high.
    TRect button;
    TRect text;
};

TEST_F(EditForm, ButtonAndTextRectangleFollowTheBorder)
{
    const LayoutCase cases[] = {
        // No border: inset 1; text from (3, 3), ending 18 + 5 left of the client's right edge.
        {"no border", bsNone, true, Rect(101, 0, 119, 21), Rect(3, 3, 97, 23)},
        // Single sunken border: client area (2, 2)-(118, 20), inset 5 of the whole width.
        {"single border", bsSingle, true, Rect(99, 2, 117, 19), Rect(3, 3, 95, 21)},
        // Without the sunken look: flush right, one pixel down, three shorter.
        {"flat, no border", bsNone, false, Rect(102, 1, 120, 20), Rect(3, 3, 97, 23)},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetBorderStyle(c.border);
        edit->SetCtl3D(c.ctl3D);
        // The bounds are written again after the border and the look, so each case is measured at
        // 120 x 22 whatever the two setters did to the size.
        edit->SetBounds(10, 10, 120, 22);
        EXPECT_EQ(edit->Button()->BoundsRect(), c.button);
        EXPECT_EQ(formatRect(edit), c.text);
    }
}

TEST_F(EditForm, ALowEditGrowsToItsMinimumHeightAndThenPlacesTheButton)
{
    edit->SetBorderStyle(bsNone);
    // A size above the standard one keeps the two text heights apart. If they were equal, the
    // formula below could not show which font each term comes from.
    edit->Font()->SetSize(20);
    // Text heights measured here: the control's font and the framework's standard font.
    const int hf = QFontMetrics(edit->Font()->ToQFont()).height();
    const int hs = QFontMetrics(TFont().ToQFont()).height();
    ASSERT_LT(hs, hf);
    // The control's own text height plus a quarter of the standard one, in whole pixels: heights
    // of 30 and 16 would give 30 + 4 = 34.
    const int minHeight = hf + hs / 4;
    EXPECT_EQ(edit->GetMinHeight(), minHeight);

    edit->SetHeight(10);
    EXPECT_EQ(edit->Height(), minHeight);
    // Without a border the button ends one pixel above the bottom, as in the layout cases, where a
    // height of 22 gives a button of 21.
    EXPECT_EQ(edit->Button()->Height(), minHeight - 1);

    edit->SetHeight(minHeight + 10);
    EXPECT_EQ(edit->Height(), minHeight + 10) << "taller is kept";
    EXPECT_EQ(edit->Button()->Height(), minHeight + 9);
}

TEST_F(EditForm, TheButtonClicksOnReleaseAndFocusesTheEdit)
{
    // The focus starts on the other edit, otherwise finding it on this one at the end would prove
    // nothing about the click.
    other->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(other->Focused());

    mousePress(buttonWidget(), buttonCentre());
    EXPECT_TRUE(clicks.empty()) << "a press alone does not click";
    mouseRelease(buttonWidget(), buttonCentre());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], edit->Button()) << "the embedded button is the sender";
    EXPECT_TRUE(edit->Focused());

    mouseClick(buttonWidget(), buttonCentre(), Qt::RightButton);
    EXPECT_EQ(clicks.size(), 1u) << "the right button does not click";
}

TEST_F(EditForm, F4ClicksUnlessCtrlOrAltIsHeld)
{
    edit->SetFocus();
    QApplication::processEvents();
    const struct
    {
        Qt::KeyboardModifiers mods;
        // How many clicks the key must cause, 0 or 1. It also decides whether there is a sender to
        // check.
        size_t clicks;
    } cases[] = {
        {Qt::NoModifier, 1}, {Qt::ShiftModifier, 1}, {Qt::ControlModifier, 0}, {Qt::AltModifier, 0},
    };
    for (const auto &c : cases) {
        // The list grows for the whole test, so it is emptied before each key to make the count
        // belong to that case.
        clicks.clear();
        sendKey(edit->Widget(), Qt::Key_F4, c.mods);
        ASSERT_EQ(clicks.size(), c.clicks) << "modifiers " << int(c.mods);
        if (c.clicks) {
            EXPECT_EQ(clicks[0], edit) << "the edit is the sender";
        }
    }
}

TEST_F(EditForm, WithEditorDisabledNothingIsTypedPastedOrCutButTheButtonWorks)
{
    // A marker for both directions: it would show up in the edit if a paste got through, and a cut
    // would replace it with "12".
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    edit->SetText(QStringLiteral("12"));
    edit->SetEditorEnabled(false);
    edit->SetFocus();
    QApplication::processEvents();
    // With everything selected, any key that got through would replace or delete the text, so one
    // comparison at the end covers them all.
    edit->SelectAll();

    typeText(edit->Widget(), QStringLiteral("abc"));
    sendKey(edit->Widget(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    sendKey(edit->Widget(), Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
    sendKey(edit->Widget(), Qt::Key_Insert, Qt::ShiftModifier);
    sendKey(edit->Widget(), Qt::Key_X, Qt::ControlModifier, QStringLiteral("x"));
    // The messages reach the control without a key press, so a guard on the keyboard alone would
    // not stop these two.
    edit->Perform(WM_PASTE);
    edit->Perform(WM_CUT);
    EXPECT_EQ(edit->Text(), "12");
    EXPECT_EQ(QApplication::clipboard()->text(), "pasted") << "nothing was cut";

    sendKey(edit->Widget(), Qt::Key_F4);
    mouseClick(buttonWidget(), buttonCentre());
    // One click from F4 and one from the mouse.
    EXPECT_EQ(clicks.size(), 2u);

    // Switched on again, the same keys work.
    edit->SetEditorEnabled(true);
    edit->SelectAll();
    sendKey(edit->Widget(), Qt::Key_X, Qt::ControlModifier, QStringLiteral("x"));
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "12");
    // The cut left the edit empty with "12" on the clipboard. Pasting brings it back with the
    // caret behind it, so the typed letters follow: "12kg".
    sendKey(edit->Widget(), Qt::Key_Insert, Qt::ShiftModifier);
    typeText(edit->Widget(), QStringLiteral("kg"));
    EXPECT_EQ(edit->Text(), "12kg");
}

TEST_F(EditForm, ReadOnlyRefusesPasteAndCutMessages)
{
    QApplication::clipboard()->setText(QStringLiteral("x"));
    edit->SetText(QStringLiteral("7"));
    edit->SetReadOnly(true);
    edit->SelectAll();
    // The whole text is selected, so a cut that ran would empty the edit and put "7" on the
    // clipboard. Both are checked below.
    edit->Perform(WM_CUT);
    edit->SetReadOnly(false);
    EXPECT_EQ(edit->Text(), "7");
    EXPECT_EQ(QApplication::clipboard()->text(), "x");
}

TEST_F(EditForm, EnteringSelectsTheWholeTextWithAutoSelect)
{
    edit->SetText(QStringLiteral("123"));
    for (bool autoSelect : {true, false}) {
        // Only entering the edit triggers the selection, so each round has to leave it first.
        other->SetFocus();
        QApplication::processEvents();
        // Puts a bare caret after the first character. This drops the selection of the round
        // before, which would otherwise still count 3 in the round that expects 0.
        edit->SetSelStart(1);
        edit->SetAutoSelect(autoSelect);
        edit->SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(edit->Focused());
        EXPECT_EQ(edit->SelLength(), autoSelect ? 3 : 0) << "AutoSelect " << autoSelect;
    }
}

TEST_F(EditForm, RightAlignPutsTheTextAgainstTheButton)
{
    edit->SetRightAlign(true);
    auto *line = static_cast<QLineEdit *>(edit->Widget());
    // The alignment may carry vertical flags as well, so the horizontal bit is tested instead of
    // the whole value.
    EXPECT_TRUE(line->alignment() & Qt::AlignRight);
    edit->SetRightAlign(false);
    EXPECT_TRUE(line->alignment() & Qt::AlignLeft);
}

// The button's face in its states for the custom-colour and flat looks.
TEST_F(EditForm, ButtonColoursFollowHotAndPressedStates)
{
    TPsgEditButton *b = edit->Button();
    b->SetButtonColor(clLime);
    b->SetButtonColorHot(clAqua);
    b->SetButtonColorDown(clRed);
    QWidget *w = buttonWidget();
    // Paints the edit afresh on each call, so it sees the current state. The point lies two pixels
    // inside the button's corner, past the edge.
    auto face = [&] { return pixel(edit->Widget()->grab().toImage(), b->Left() + 2, b->Top() + 2); };

    EXPECT_EQ(face(), clLime);
    EXPECT_TRUE(b->Button()->Flat()) << "a coloured button is flat";
    mouseEnter(w);
    EXPECT_TRUE(b->Button()->Hot());
    EXPECT_EQ(face(), clAqua);
    mousePress(w, buttonCentre());
    EXPECT_EQ(face(), clRed);
    mouseRelease(w, buttonCentre());
    // A release leaves the pointer over the button, so the hot state has to be ended by a leave
    // before the normal colour is expected.
    mouseLeave(w);
    EXPECT_FALSE(b->Button()->Hot());
    EXPECT_EQ(face(), clLime);
}

TEST_F(EditForm, FlatButtonShowsARaisedEdgeAndASunkenOneWhilePressed)
{
    TPsgEditButton *b = edit->Button();
    b->SetFlat(true);
    ASSERT_TRUE(b->Button()->Flat());
    // The outermost corner pixel, since here the edge is under test and not the face.
    auto corner = [&] { return pixel(edit->Widget()->grab().toImage(), b->Left(), b->Top()); };
    // System colours are symbolic values. ColorToRGB turns them into the real colour that a
    // painted pixel can equal.
    EXPECT_EQ(corner(), TColor(ColorToRGB(clBtnHighlight)));
    mousePress(buttonWidget(), buttonCentre());
    EXPECT_EQ(corner(), TColor(ColorToRGB(clBtnShadow)));
    mouseRelease(buttonWidget(), buttonCentre());
}

TEST_F(EditForm, StyledAndClassicButtonsPaintTheirFace)
{
    // The classic frame and the visual style both cover the whole button with a face unlike
    // the edit's white.
    for (bool xp : {false, true}) {
        edit->SetIsWinXP(xp);
        // Checks that the edit's setting has reached the inner button, which does the painting.
        ASSERT_EQ(edit->Button()->Button()->IsWinXP(), xp);
        const QImage img = edit->Widget()->grab().toImage();
        TPsgEditButton *b = edit->Button();
        // Halfway across and three pixels down. Asking only for a difference from the window
        // colour keeps the check independent of the exact shade of either look.
        EXPECT_NE(pixel(img, b->Left() + b->Width() / 2, b->Top() + 3), TColor(ColorToRGB(clWindow))) << "xp " << xp;
    }
}

} // namespace edit_btn_test
