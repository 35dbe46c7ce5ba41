// The flat combo box: button width, list width, the flat colours, the focus colour, the frames it
// draws, its drop button, and the attached label.
#include "editors/PsgCombo.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/SysMetrics.h"
#include "framework/graphics/Themes.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

namespace combo_test {

namespace {

// Shows a combo box on a coloured panel and checks it through its properties, through simulated
// mouse and keyboard input, and through the pixels of a grabbed image. ComboForm builds a new form
// for each test, and its enter and leave move the focus between the combo and a plain edit,
// processing events so that the effects are in place before anything is read. pixel and rgb bring
// image and framework colours to one form for comparison. The theme switch lies outside the form,
// so TearDown turns it back on.
TColor pixel(const QImage &img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    // TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb, so the
    // channels are put together anew.
    return TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// System colours such as clBtnFace do not hold their red, green and blue directly; they must be
// resolved before they can equal a pixel.
TColor rgb(TColor c) { return TColor(ColorToRGB(c)); }

// A combo whose properties are set as if read from a form file.
class TLoadingCombo : public TPsgComboBox
{
public:
    // From here until Loaded is called, property changes count as read from the form file.
    explicit TLoadingCombo(TComponent *AOwner) : TPsgComboBox(AOwner) { SetComponentStateItem(csLoading, true); }
};

// The form owns the panel, the combo and the edit, so deleting it frees them all. A test may
// delete the combo earlier, because TearDown does not touch that pointer.
struct ComboForm : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TPanel *panel = new TPanel(form);
    TPsgComboBox *combo = new TPsgComboBox(form);
    TEdit *other = new TEdit(form);

    void SetUp() override
    {
        form->SetBounds(0, 0, 400, 300);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 400, 200);
        // A colour unlike the window colour, so that a pixel or Color value taken from the parent
        // can be told from the combo's own.
        panel->SetColor(clAqua);
        combo->SetParent(panel);
        combo->SetBounds(120, 40, 140, 24);
        combo->Items()->Add(QStringLiteral("Alpha"));
        combo->Items()->Add(QStringLiteral("Beta"));
        other->SetParent(form);
        other->SetBounds(10, 250, 100, 22);
        form->Show();
        // The combo starts without the focus; tests that need it call enter.
        other->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        SetThemeActive(true);
        // A list still open, for instance after a failed check, is closed before its form is
        // deleted.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        delete form;
    }

    QImage grab() { return combo->Widget()->grab().toImage(); }
    void enter()
    {
        combo->SetFocus();
        QApplication::processEvents();
    }
    void leave()
    {
        other->SetFocus();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(ComboForm, ButtonWidthTakesOnlyFourteenToThirtyTwo)
{
    const int initial = GetSystemMetrics(SM_CXVSCROLL) + 2;
    EXPECT_EQ(combo->ButtonWidth(), initial);
    // The rows share one combo and build on each other. A value out of range keeps the width
    // before it: 33 leaves the 14 of the previous row, and -1 leaves 32.
    const struct
    {
        int value;
        int result;
    } cases[] = {{13, initial}, {14, 14}, {33, 14}, {32, 32}, {-1, 32}};
    for (const auto &c : cases) {
        combo->SetButtonWidth(c.value);
        EXPECT_EQ(combo->ButtonWidth(), c.result) << c.value;
    }
}

TEST_F(ComboForm, TheListIsAsWideAsTheComboUnlessDropWidthAsksForMore)
{
    int dropUps = 0;
    combo->OnDropUp = [&](TObject *Sender) {
        EXPECT_EQ(Sender, combo);
        ++dropUps;
    };
    QWidget *w = combo->Widget();
    // Five pixels from the right edge lies on the drop button.
    const QPoint onButton(combo->Width() - 5, combo->Height() / 2);
    auto openWidth = [&] {
        mousePress(w, onButton);
        mouseRelease(w, onButton);
        QApplication::processEvents();
        EXPECT_TRUE(combo->DroppedDown());
        // The width is taken from the popup window around the list view, not from the view itself.
        return combo->Combo()->view()->window()->width();
    };
    auto close = [&] {
        QWidget *popup = combo->Combo()->view();
        // Escape goes to the list view, since the open popup and not the combo handles the keys.
        sendKey(popup, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(combo->DroppedDown());
    };

    // With no drop width set, the list has the 140 pixels given to the combo in SetUp.
    EXPECT_EQ(openWidth(), 140);
    close();
    EXPECT_EQ(dropUps, 1) << "closing the list fires OnDropUp";

    combo->SetDropWidth(260);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), 260);
    EXPECT_EQ(openWidth(), 260);
    close();
    EXPECT_EQ(dropUps, 2);
}

TEST_F(ComboForm, FlatTakesThePanelsColourAndGoesBackToTheDesignColour)
{
    // The rest of the test speaks of going back to this colour, so it stops here if the combo
    // starts with another.
    ASSERT_EQ(combo->Color(), clWindow);
    EXPECT_TRUE(combo->FlatParentColor());
    combo->SetFlat(true);
    EXPECT_EQ(combo->Color(), clAqua);
    EXPECT_FALSE(combo->Ctl3D());
    combo->SetFlat(false);
    EXPECT_EQ(combo->Color(), clWindow);
    EXPECT_TRUE(combo->Ctl3D());

    // Without FlatParentColor a flat combo keeps the design colour too.
    combo->SetFlatParentColor(false);
    combo->SetFlat(true);
    EXPECT_EQ(combo->Color(), clWindow);
}

TEST_F(ComboForm, TheDesignColourIsTheOneSetWhileLoading)
{
    auto *loaded = new TLoadingCombo(form);
    loaded->SetParent(panel);
    loaded->SetColor(clYellow);
    // Ends the loading state; yellow is now fixed as the design colour.
    loaded->Loaded();
    EXPECT_EQ(loaded->Color(), clYellow);
    loaded->SetColor(clLime);  // a run-time change is not the design colour
    loaded->SetFlat(true);
    EXPECT_EQ(loaded->Color(), clAqua);
    // Yellow and not lime comes back, because leaving the flat look returns to the recorded colour
    // and not to the last one set.
    loaded->SetFlat(false);
    EXPECT_EQ(loaded->Color(), clYellow);
}

TEST_F(ComboForm, FocusColourWhileFocusedThenTheRecordedColour)
{
    combo->SetFocusColor(clYellow);
    enter();
    ASSERT_TRUE(combo->Focused());
    EXPECT_EQ(combo->Color(), clYellow);
    leave();
    // Made at run time and never given Init: it still returns to its own colour, not black.
    EXPECT_EQ(combo->Color(), clWindow);

    combo->SetColor(clLime);
    // Records the current colour as the one to return to, so it has to follow SetColor; lime then
    // comes back after the focus.
    combo->Init();
    enter();
    EXPECT_EQ(combo->Color(), clYellow);
    leave();
    EXPECT_EQ(combo->Color(), clLime);
}

TEST_F(ComboForm, TheFocusedComboPaintsItsFocusColour)
{
    combo->SetFocusColor(clYellow);
    enter();
    const QImage img = grab();
    // The middle of the text field.
    EXPECT_EQ(pixel(img, 20, combo->Height() / 2), clYellow);
}

// A one-pixel frame in BorderColor, or in the disabled colour under visual styles without
// DisabledBorder.
TEST_F(ComboForm, BorderColourFramesEveryStateButDisabledUnderStylesWithoutDisabledBorder)
{
    // In TColor order this is red 7F, green 9D and blue B9, well apart from the red used as
    // BorderColor.
    const TColor disabledFrame = TColor(0xB99D7F);
    struct Case
    {
        const char *name;
        // Brings the combo into the state to be drawn; it runs after BorderColor is set and before
        // the image is taken.
        std::function<void()> set;
        TColor frame;
    } cases[] = {
        {"normal", [] {}, clRed},
        {"hot", [this] { mouseEnter(combo->Widget()); }, clRed},
        {"focused", [this] { enter(); }, clRed},
        {"flat", [this] { combo->SetFlat(true); }, clRed},
        {"disabled", [this] { combo->SetEnabled(false); }, clRed},
        {"disabled without DisabledBorder",
         [this] {
             combo->SetDisabledBorder(false);
             combo->SetEnabled(false);
         },
         disabledFrame},
        {"disabled without DisabledBorder, classic look",
         [this] {
             // With visual styles off, a disabled combo keeps BorderColor even without
             // DisabledBorder.
             SetThemeActive(false);
             combo->SetDisabledBorder(false);
             combo->SetEnabled(false);
         },
         clRed},
        {"flat, disabled without DisabledBorder",
         [this] {
             combo->SetFlat(true);
             combo->SetDisabledBorder(false);
             combo->SetEnabled(false);
         },
         disabledFrame},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetBorderColor(clRed);
        c.set();
        const QImage img = grab();
        const int w = img.width(), h = img.height();
        // The four corners and the middle of each side, clockwise from the top left, so a gap in
        // one side or a missing corner shows up.
        const QPoint edge[] = {{0, 0}, {w / 2, 0}, {w - 1, 0}, {w - 1, h / 2}, {w - 1, h - 1}, {w / 2, h - 1}, {0, h - 1}, {0, h / 2}};
        for (const QPoint &p : edge)
            EXPECT_EQ(pixel(img, p.x(), p.y()), c.frame) << p.x() << "," << p.y();
        EXPECT_NE(pixel(img, 1, h / 2), c.frame) << "one pixel wide";
        // Back to the plain state.
        mouseLeave(combo->Widget());
        leave();
        SetThemeActive(true);
        combo->SetEnabled(true);
        combo->SetDisabledBorder(true);
        combo->SetFlat(false);
    }
}

TEST_F(ComboForm, FocusBorderColourReplacesTheBorderWhileFocused)
{
    combo->SetBorderColor(clRed);
    combo->SetFocusBorderColor(clBlue);
    EXPECT_EQ(pixel(grab(), 0, 0), clRed);
    enter();
    EXPECT_EQ(pixel(grab(), 0, 0), clBlue);
    leave();
    // With clNone there is no ordinary border to cover the focus border, so a blue pixel here
    // would mean it outlived the focus.
    combo->SetBorderColor(clNone);
    EXPECT_NE(pixel(grab(), 0, 0), clBlue) << "no frame without the focus";
}

TEST_F(ComboForm, FlatLookBlendsIntoTheParentAndDrawsItsUnderline)
{
    combo->SetFlat(true);
    combo->SetFlatLineColor(clRed);
    const int bw = combo->ButtonWidth();
    const QImage img = grab();
    const int w = img.width(), h = img.height();
    EXPECT_EQ(pixel(img, 0, 0), clAqua) << "the parent's colour around it";
    EXPECT_EQ(pixel(img, w - 1, h / 2), clAqua);
    EXPECT_EQ(pixel(img, 1, h / 2), clAqua);
    // The line runs from the left edge to just short of the button's area.
    EXPECT_EQ(pixel(img, 0, h - 1), clRed);
    // For a width of 140 and a button of 18, the last red pixel is at x = 118 and the parent's
    // colour starts again at 119.
    EXPECT_EQ(pixel(img, w - 2 - bw - 2, h - 1), clRed);
    EXPECT_EQ(pixel(img, w - 2 - bw - 1, h - 1), clAqua);
}

TEST_F(ComboForm, FocusBorderShowsASunkenEdgeWhileTheMouseIsOver)
{
    combo->SetFlat(true);
    combo->SetFocusBorder(true);
    EXPECT_EQ(pixel(grab(), 0, 0), clAqua);
    mouseEnter(combo->Widget());
    // The sunken edge has two rings: the shadow colour at x = 0 and the button face at x = 1.
    EXPECT_EQ(pixel(grab(), 0, 0), rgb(clBtnShadow));
    EXPECT_EQ(pixel(grab(), 1, combo->Height() / 2), rgb(clBtnFace));
    mouseLeave(combo->Widget());
    EXPECT_EQ(pixel(grab(), 0, 0), clAqua);
}

TEST_F(ComboForm, CustomButtonColoursFollowTheMouse)
{
    combo->SetButtonColor(clLime);
    combo->SetButtonColorHot(clFuchsia);
    combo->SetButtonTextColor(clBlue);
    const int w = combo->Width(), h = combo->Height(), bw = combo->ButtonWidth();
    // Near the top right corner of the button, clear of the arrow.
    const QPoint face(w - 4, 3);
    // The arrow: left + 4 to left + 10 at top + 7, down to left + 7, top + 10.
    const QPoint arrow(w - bw + 2 + 7, 2 + 8);
    EXPECT_EQ(pixel(grab(), face.x(), face.y()), clLime);
    EXPECT_EQ(pixel(grab(), arrow.x(), arrow.y()), clBlue);
    mouseMove(combo->Widget(), QPoint(w - 5, h / 2));
    EXPECT_EQ(pixel(grab(), face.x(), face.y()), clFuchsia);
    // The mouse is still over the combo but has left the button, so the hot colour belongs to the
    // button alone.
    mouseMove(combo->Widget(), QPoint(10, h / 2));
    EXPECT_EQ(pixel(grab(), face.x(), face.y()), clLime);
}

TEST_F(ComboForm, ClassicDropButtonIsAButtonFaceWithAnArrow)
{
    SetThemeActive(false);
    combo->SetFlat(true);
    const QImage img = grab();
    const int w = img.width(), h = img.height(), bw = combo->ButtonWidth();
    // The face left of the arrow, inside the flat frame control.
    EXPECT_EQ(pixel(img, w - bw + 1, h / 2), rgb(clBtnFace));
    int dark = 0;
    // Scans one row across the button and asks for at least one pixel in the text colour, so the
    // exact place of the arrow does not matter.
    for (int x = w - bw; x < w - 2; ++x)
        dark += pixel(img, x, h / 2 + 1) == rgb(clBtnText);
    EXPECT_GT(dark, 0) << "the arrow";
}

TEST_F(ComboForm, SelectItemFindsTheTextWithoutRegardToCase)
{
    combo->SelectItem(QStringLiteral("beta"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SelectItem(QStringLiteral("Gamma"));
    EXPECT_EQ(combo->ItemIndex(), 1) << "not in the list: the selection stays";
}

TEST_F(ComboForm, AutoFocusTakesTheFocusWhenTheMouseEnters)
{
    mouseEnter(combo->Widget());
    EXPECT_FALSE(combo->Focused());
    // The mouse has to leave first, so that the next mouseEnter is a new entry with AutoFocus on.
    mouseLeave(combo->Widget());
    combo->SetAutoFocus(true);
    // Checked first so that a failure below points to AutoFocus and not to an inactive form.
    ASSERT_TRUE(form->Active());
    mouseEnter(combo->Widget());
    QApplication::processEvents();
    EXPECT_TRUE(combo->Focused());
}

// ---------------------------------------------------------------------------------------------
// The label

TEST_F(ComboForm, LabelLeftTopEndsTheMarginLeftOfTheCombo)
{
    EXPECT_EQ(combo->LabelCaption(), "");
    // The label does not exist until a caption is set, so callers must expect null.
    EXPECT_EQ(combo->ComboLabel(), nullptr);
    combo->SetLabelCaption(QStringLiteral("Species:"));
    TLabel *label = combo->ComboLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), panel);
    // Measured in the label's own font, so the expected position holds whatever font the platform
    // supplies.
    const int textWidth = QFontMetrics(label->Font()->ToQFont()).horizontalAdvance(QStringLiteral("Species:"));
    EXPECT_EQ(combo->LabelMargin(), 4);
    // The text ends four pixels before the combo: a text 50 wide would start at 120 - 50 - 4 = 66.
    EXPECT_EQ(label->Left(), 120 - textWidth - 4);
    EXPECT_EQ(label->Top(), 40);

    combo->SetLabelMargin(10);
    EXPECT_EQ(label->Left(), 120 - textWidth - 10);
}

TEST_F(ComboForm, LabelTopCenterIsCentredAboveTheCombo)
{
    // The position is set before there is a label; the one made by the caption must pick it up.
    combo->SetLabelPosition(lpTopCenter);
    combo->SetLabelCaption(QStringLiteral("Site"));
    TLabel *label = combo->ComboLabel();
    EXPECT_EQ(label->Top(), 40 - label->Height() - 4);
    // A label 40 wide would start at 120 + 50 = 170.
    EXPECT_EQ(label->Left(), 120 + (140 - label->Width()) / 2);
    // A label wider than the combo sticks out by half the difference on each side.
    combo->SetLabelCaption(QStringLiteral("A caption much wider than the combo box below it"));
    ASSERT_GT(label->Width(), 140);
    // A label 200 wide would start at 120 - 30 = 90 and end 30 pixels beyond the combo.
    EXPECT_EQ(label->Left(), 120 - (label->Width() - 140) / 2);
}

TEST_F(ComboForm, LabelRightAndBottomPositions)
{
    combo->SetLabelCaption(QStringLiteral("kg"));
    TLabel *label = combo->ComboLabel();
    combo->SetLabelPosition(lpRighBottom);
    EXPECT_EQ(label->Left(), 120 + 140 + 4);
    EXPECT_EQ(label->Top(), 40 + 24 - label->Height());
    combo->SetLabelPosition(lpBottomLeft);
    EXPECT_EQ(label->Left(), 120);
    EXPECT_EQ(label->Top(), 40 + 24 + 4);
    combo->SetLabelPosition(lpLeftCenterLeft);
    // Here the label's left edge stands at 116, with no text width taken off, unlike the positions
    // that end left of the combo.
    EXPECT_EQ(label->Left(), 120 - 4);
    EXPECT_EQ(label->Top(), 40 + (24 - label->Height()) / 2);
}

TEST_F(ComboForm, LabelFollowsTheComboAndItsFocus)
{
    combo->SetLabelCaption(QStringLiteral("Site"));
    TLabel *label = combo->ComboLabel();
    combo->SetLabelPosition(lpTopLeft);
    combo->SetBounds(150, 80, 140, 24);
    EXPECT_EQ(label->Left(), 150);
    EXPECT_EQ(label->Top(), 80 - label->Height() - 4);

    combo->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    combo->SetVisible(true);
    EXPECT_TRUE(label->Visible());

    combo->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    combo->SetEnabled(true);
    // Set while the combo is enabled; the next disabling then has to leave the label alone.
    combo->SetLabelAlwaysEnabled(true);
    combo->SetEnabled(false);
    EXPECT_TRUE(label->Enabled());
    combo->SetEnabled(true);

    combo->SetFocusLabel(true);
    enter();
    EXPECT_TRUE(label->Font()->Style().Contains(fsBold));
    leave();
    EXPECT_FALSE(label->Font()->Style().Contains(fsBold));
}

TEST_F(ComboForm, LabelGoesWithTheComboOrStaysBehindSafely)
{
    combo->SetLabelCaption(QStringLiteral("Site"));
    TLabel *label = combo->ComboLabel();
    combo->SetParent(form);
    EXPECT_EQ(label->Parent(), form) << "the label moves with the combo";
    // Takes the label with it, so the local label pointer must not be used from here on.
    delete combo;
    // Freed with its combo; the form frees nothing twice.
    EXPECT_EQ(panel->ControlCount(), 0);
    // The panel and the edit remain; the combo and its label had both moved to the form and are
    // gone.
    EXPECT_EQ(form->ControlCount(), 2);
}

} // namespace combo_test
