// The grid's speed button, check box, popup windows, alpha mask and blur.
#include "grid/core/base/ProGridButton.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/Exceptions.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{
// Builds one left-button event at a point given in the widget's own coordinates and delivers it
// with sendEvent. That call returns only after the handler has run, so a test can check state on
// its next statement without an event loop.
void sendMouse(QWidget *w, QEvent::Type type, QPoint p)
{
    // Qt's last but one argument lists the buttons still held after the event. A release therefore
    // carries NoButton there, while the button that caused the event stays LeftButton in both
    // cases.
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A press and a release at the same point, with no move between them. The default point (5, 5)
// lies inside a button of the default 22 x 23 size and inside the check box.
void click(TControl *c, QPoint p = {5, 5})
{
    sendMouse(c->Widget(), QEvent::MouseButtonPress, p);
    sendMouse(c->Widget(), QEvent::MouseButtonRelease, p);
}

// googletest makes a new fixture object for each test, so no button or group state carries over
// from one test to the next. The buttons get the form as owner and as parent, and TearDown deletes
// that form.
struct ButtonForm : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    // Group 0 makes a button that stands alone. Buttons given the same other number act on each
    // other, as the group test shows.
    TProGridButton *add(int group = 0)
    {
        auto *b = new TProGridButton(form);
        b->SetParent(form);
        b->SetGroupIndex(group);
        return b;
    }
    void TearDown() override { delete form; }
};

// The result is a TColor, which holds red in its low byte: 0x0000FF is red and 0x00C000 a green.
// Expected values have to be written in that order.
TColor pixel(TBitmap &b, int x, int y) { return b.Canvas()->Pixels(x, y); }
} // namespace

TEST_F(ButtonForm, PlainButtonNeverStaysDown)
{
    TProGridButton *b = add();
    EXPECT_EQ(b->Width(), 22);
    EXPECT_EQ(b->Height(), 23);
    // In group 0 and with the default style the request to go down is ignored.
    b->SetDown(true);
    EXPECT_FALSE(b->Down());
    int clicks = 0;
    b->OnClick = [&](TObject *) { ++clicks; };
    click(b);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->State(), bsUp);
    // Released outside: no click.
    sendMouse(b->Widget(), QEvent::MouseButtonPress, {5, 5});
    // x = 50 is beyond the 22 pixel width. The press alone must not count, so the counter stays at
    // 1.
    sendMouse(b->Widget(), QEvent::MouseButtonRelease, {50, 5});
    EXPECT_EQ(clicks, 1);

    // A check-style button flips on every click.
    b->SetStyle(tasCheck);
    click(b);
    EXPECT_TRUE(b->Down());
    click(b);
    EXPECT_FALSE(b->Down());
}

// One sequence in which each step starts from the state the step before left behind, so the order
// of the calls matters.
TEST_F(ButtonForm, GroupKeepsOneButtonDown)
{
    TProGridButton *a = add(1), *b = add(1), *c = add(1), *other = add(2);
    // Pressed before anything happens in group 1, so that the later check can show that changes
    // there leave group 2 alone.
    other->SetDown(true);
    a->SetDown(true);
    EXPECT_TRUE(a->Down());
    // A grouped button that is down reports bsExclusive.
    EXPECT_EQ(a->State(), bsExclusive);
    click(b);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(c->Down());
    EXPECT_TRUE(other->Down()); // another group
    c->SetDown(true);
    EXPECT_FALSE(b->Down());
    // Without AllowAllUp a down button cannot be let up, by code or by a click.
    c->SetDown(false);
    EXPECT_TRUE(c->Down());
    click(c);
    EXPECT_TRUE(c->Down());
    // AllowAllUp spreads through the group.
    a->SetAllowAllUp(true);
    // Set on a but read on c, which shows that the setting is shared by the buttons of a group.
    EXPECT_TRUE(c->AllowAllUp());
    // The same call had no effect above. It works now only because the group may have all its
    // buttons up.
    c->SetDown(false);
    EXPECT_FALSE(c->Down());
}

// -1 is both the default and the lowest value accepted, and it can be set again after a real
// margin. With it CalcLayout centres the glyph, as the layout test shows.
TEST_F(ButtonForm, MarginBelowMinusOneIsIgnored)
{
    TProGridButton *b = add();
    EXPECT_EQ(b->Margin(), -1);
    b->SetMargin(-2);
    EXPECT_EQ(b->Margin(), -1);
    b->SetMargin(3);
    EXPECT_EQ(b->Margin(), 3);
    b->SetMargin(-1);
    EXPECT_EQ(b->Margin(), -1);
}

TEST_F(ButtonForm, LooksSetTheirColoursAndOthersChangeNothing)
{
    TProGridButton *b = add();
    b->SetLook(2);
    // The snapshot and the one in the loop must list the same colours in the same order, because
    // std::equal compares them position by position and takes its length from this one.
    const TColor before[] = {b->Color(), b->ColorTo(), b->ColorHot(), b->ColorHotTo(), b->ColorDown(),
                             b->ColorDownTo(), b->ColorChecked(), b->ColorCheckedTo(), b->BorderDownColor(),
                             b->BorderHotColor(), b->BorderColor()};
    EXPECT_EQ(b->Color(), 0xFDEADA);
    EXPECT_EQ(b->ColorTo(), 0xE4AE88);
    EXPECT_EQ(b->ColorCheckedTo(), 0x55ADFF);
    EXPECT_EQ(b->BorderHotColor(), 0x000000);
    // Numbers that name no look. Both the eleven colours and the stored look number have to stay
    // those of look 2.
    for (int look : {7, -1, 100}) {
        b->SetLook(look);
        const TColor after[] = {b->Color(), b->ColorTo(), b->ColorHot(), b->ColorHotTo(), b->ColorDown(),
                                b->ColorDownTo(), b->ColorChecked(), b->ColorCheckedTo(), b->BorderDownColor(),
                                b->BorderHotColor(), b->BorderColor()};
        EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after))) << look;
        EXPECT_EQ(b->Look(), 2);
    }
    b->SetLook(0);
    EXPECT_TRUE(b->Rounded());
    EXPECT_EQ(b->BorderDownColor(), 0xAF987A);
    EXPECT_EQ(b->BorderHotColor(), 0xC3CECE);
    b->SetLook(4);
    EXPECT_FALSE(b->Rounded());
    EXPECT_EQ(b->Color(), 0xECE2E1);
    EXPECT_EQ(b->ColorHot(), 0xCCF4FF);
}

TEST_F(ButtonForm, ThemeAdaptationTakesTheClassicLook)
{
    // The numbers below hold only for the classic theme without a colour scheme. Checking this
    // first makes a failure caused by the environment recognisable.
    EXPECT_EQ(CurrentOfficeTheme(), ot2003Classic);
    EXPECT_EQ(GetXPColorScheme(), 0);
    TProGridButton *b = add();
    b->SetAutoThemeAdapt(true);
    EXPECT_EQ(b->Look(), 1);
    // The symbolic system colour itself is stored here, not the RGB value it stands for at the
    // moment.
    EXPECT_EQ(b->Color(), clBtnFace);
    EXPECT_EQ(b->ColorHot(), 0xEED2C1);
    EXPECT_EQ(b->ColorDown(), 0xE2B598);
    EXPECT_EQ(b->BorderHotColor(), 0xC56A31);
    // A theme change message adapts it again.
    b->SetLook(6);
    // Perform hands the message straight to the button, so the look can be checked at once.
    // AutoThemeAdapt is still on from above.
    b->Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(b->Look(), 1);
}

TEST_F(ButtonForm, DisabledGlyphIsAGreyedCopy)
{
    TProGridButton *b = add();
    TBitmap glyph(2, 1);
    glyph.Canvas()->SetPixels(0, 0, clWhite);
    glyph.Canvas()->SetPixels(1, 0, TColor(RGB(30, 60, 90)));
    b->SetGlyph(&glyph);
    // An assertion that ends the test, because the pixel reads below need a filled bitmap.
    ASSERT_FALSE(b->GlyphDisabled()->Empty());
    // White by the same formula: (765 / 3) / 2 + 96 = 127 + 96 = 223, which is 0xDF. The halving
    // drops the remainder.
    EXPECT_EQ(pixel(*b->GlyphDisabled(), 0, 0), 0xDFDFDF);
    EXPECT_EQ(pixel(*b->GlyphDisabled(), 1, 0), 0x7E7E7E); // (180 / 3) / 2 + 96 = 126
    // The shade glyph: the silhouette in grey on the glyph's transparent colour.
    TBitmap g2(3, 3);
    // One blue pixel on a fuchsia ground. In the shade glyph the blue must turn grey whatever its
    // own colour was, while the ground stays fuchsia.
    g2.Canvas()->Brush()->SetColor(clFuchsia);
    g2.Canvas()->FillRect(Rect(0, 0, 3, 3));
    g2.Canvas()->SetPixels(1, 1, clBlue);
    b->SetGlyph(&g2);
    b->SetShaded(true);
    EXPECT_EQ(pixel(*b->GlyphShade(), 1, 1), 0x808080);
    EXPECT_EQ(pixel(*b->GlyphShade(), 0, 0), clFuchsia);
}

TEST_F(ButtonForm, LayoutPlacesGlyphAndCaption)
{
    TProGridButton *b = add();
    b->SetBounds(0, 0, 100, 30);
    TBitmap glyph(16, 16);
    b->SetGlyph(&glyph);
    // Without a caption the glyph is centred alone, which keeps text width and font out of the
    // expected numbers.
    b->SetCaption(QString());
    TPoint g;
    TRect t;
    // CalcLayout returns the glyph's top left corner and the text rectangle through its two
    // arguments. It is called again after each change, since g and t keep the old result until
    // then.
    b->CalcLayout(g, t);
    EXPECT_EQ(g.X, 42); // centred: (100 - 16 + 1) div 2
    EXPECT_EQ(g.Y, 7);
    b->SetCaption(QStringLiteral("Find"));
    b->SetMargin(5);
    b->CalcLayout(g, t);
    EXPECT_EQ(g.X, 5);
    // Margin 5, glyph width 16 and a gap of 4 put the text at 25.
    EXPECT_EQ(t.Left, 5 + 16 + 4);
    b->SetLayout(blGlyphRight);
    b->CalcLayout(g, t);
    // Mirrored: the margin now counts from the right edge, giving 79 for the glyph and 75 for the
    // end of the text.
    EXPECT_EQ(g.X, 100 - 5 - 16);
    EXPECT_EQ(t.Right, g.X - 4);
}

TEST_F(ButtonForm, FlatButtonPaintsItsColour)
{
    TProGridButton *b = add();
    b->SetBounds(0, 0, 30, 20);
    b->SetColor(0x00C000);
    form->Show();
    const QImage img = b->Widget()->grab().toImage();
    // The point lies well inside the 30 x 20 button, clear of its border. 0x00C000 has only its
    // middle byte set, hence pure green in QColor.
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 0xC0, 0));
    form->Hide();
}

TEST_F(ButtonForm, ActionLinkFollowsCaptionCheckedAndGroup)
{
    // The group is not 0, because a plain button would refuse to go down when the action gets
    // checked.
    TProGridButton *b = add(3);
    b->SetAllowAllUp(true);
    auto *act = new TAction(form);
    act->SetCaption(QStringLiteral("Find"));
    act->SetGroupIndex(3);
    b->SetAction(act);
    EXPECT_EQ(b->Caption(), QStringLiteral("Find"));
    act->SetCaption(QStringLiteral("Next"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Next"));
    act->SetChecked(true);
    EXPECT_TRUE(b->Down());
    act->SetGroupIndex(4);
    EXPECT_EQ(b->GroupIndex(), 4);
    // A caption changed on the button unlinks it.
    b->SetCaption(QStringLiteral("Own"));
    act->SetCaption(QStringLiteral("Later"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Own"));
    int executed = 0;
    act->OnExecute = [&](TObject *) { ++executed; };
    b->Click();
    // Only the caption was unlinked. The button still runs its action when clicked.
    EXPECT_EQ(executed, 1);
    delete act;
    // The action dies before the button here, so the button has to drop its pointer instead of
    // keeping one to a deleted object.
    EXPECT_EQ(b->Action(), nullptr);
}

TEST_F(ButtonForm, DropDownPartFiresOnDropDownOnly)
{
    TProGridButton *b = add();
    b->SetBounds(0, 0, 40, 20);
    b->SetDropDownButton(true);
    int drops = 0, clicks = 0;
    b->OnDropDown = [&](TObject *) { ++drops; };
    b->OnClick = [&](TObject *) { ++clicks; };
    // The button is 40 wide: x = 35 falls in the drop-down part at its right end, x = 10 in the
    // main part.
    click(b, {35, 5});
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(clicks, 0);
    click(b, {10, 5});
    EXPECT_EQ(clicks, 1);
    auto *menu = new TPopupMenu(form);
    b->SetDropDownMenu(menu);
    delete menu;
    // As with the action, deleting the menu must clear the button's pointer to it.
    EXPECT_EQ(b->DropDownMenu(), nullptr);
}

TEST(ProCheckBox, ReadOnlyKeepsItsStateButStillClicks)
{
    TForm form(nullptr);
    auto *cb = new TProCheckBox(&form);
    cb->SetParent(&form);
    EXPECT_EQ(cb->Width(), 98);
    EXPECT_EQ(cb->Height(), 20);
    EXPECT_EQ(cb->Caption(), QStringLiteral("TProCheckBox"));
    EXPECT_EQ(cb->State(), cbUnchecked);
    int clicks = 0;
    cb->OnClick = [&](TObject *) { ++clicks; };
    form.Show();
    click(cb);
    EXPECT_TRUE(cb->Checked());
    EXPECT_EQ(clicks, 1);
    cb->SetReadOnly(true);
    click(cb);
    EXPECT_TRUE(cb->Checked());
    // The click is still reported although the state did not change, so a handler cannot take
    // OnClick as proof of a change.
    EXPECT_EQ(clicks, 2);
    cb->Toggle();
    // Read-only also blocks a change made by code through Toggle.
    EXPECT_TRUE(cb->Checked());
    // Space works like a click.
    cb->SetReadOnly(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(cb->Widget(), &press);
    // The key press only shows the box as down. The state changes and OnClick fires on the
    // release, as with the mouse.
    EXPECT_TRUE(cb->Down());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(cb->Widget(), &release);
    EXPECT_FALSE(cb->Checked());
    EXPECT_EQ(clicks, 3);
    // Released outside: nothing.
    sendMouse(cb->Widget(), QEvent::MouseButtonPress, {5, 5});
    sendMouse(cb->Widget(), QEvent::MouseButtonRelease, {500, 5});
    EXPECT_FALSE(cb->Checked());
    EXPECT_EQ(clicks, 3);
    form.Hide();
}

TEST(PopupWindows, ArrowsAndFocusFrame)
{
    TForm form(nullptr);
    auto *arrow = new TArrowWindow(&form);
    arrow->Init(&form, arrRight);
    EXPECT_EQ(arrow->Dir(), arrRight);
    EXPECT_EQ(arrow->Color(), 0x00FF00);
    EXPECT_FALSE(arrow->Visible());
    // The outline starts at the tip (0, 5), widens to the full height of 10 at x = 4 and ends in a
    // shaft from y = 3 to 7. Vectors compare element by element, so the starting point and the
    // direction round the outline count too.
    const std::vector<TPoint> right = {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}};
    EXPECT_EQ(arrow->Arrow(), right);
    EXPECT_TRUE(arrow->Widget()->isWindow());
    // A mask that is not empty gives the top-level window its own shape in place of a plain
    // rectangle.
    EXPECT_FALSE(arrow->Widget()->mask().isEmpty());

    auto *frame = new TGridFocusWindow(&form);
    EXPECT_EQ(frame->Color(), 0x0000FF);
    EXPECT_EQ(frame->Width(), 0);
    EXPECT_TRUE(frame->Widget()->isWindow());
    // Qt delivers no mouse events to a widget with this attribute, so the frame does not take
    // clicks itself.
    EXPECT_TRUE(frame->Widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(AlphaMask, MergePremultipliesTheBitmapByTheMasksRed)
{
    TGridAlphaMask m;
    EXPECT_EQ(m.PixelFormat(), pf32bit);
    EXPECT_EQ(m.Opacity(), 255);
    TBitmap mask(2, 1), bmp(2, 1);
    mask.Canvas()->SetPixels(0, 0, TColor(RGB(128, 0, 0)));
    // Green and blue are 9 to show that only the mask's red counts: red 255 gives alpha 255 and
    // leaves the bitmap's colour as it was.
    mask.Canvas()->SetPixels(1, 0, TColor(RGB(255, 9, 9)));
    bmp.Canvas()->SetPixels(0, 0, TColor(RGB(200, 100, 50)));
    bmp.Canvas()->SetPixels(1, 0, TColor(RGB(1, 2, 3)));
    m.MergeMask(&mask, &bmp, clNone);
    ASSERT_EQ(m.Width(), 2);
    // Four bytes a pixel in the order blue, green, red, alpha, so the second pixel starts at p[4].
    // Fractions are dropped: 100 x 128 / 255 = 50.2 gives 50.
    const uint8_t *p = m.ScanLine(0);
    EXPECT_EQ(p[2], 100); // 200 x 128 / 255 = 100.4
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[0], 25);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(p[4 + 2], 1);
    EXPECT_EQ(p[4 + 3], 255);

    // A 32-bit bitmap is not merged.
    TBitmap wide(5, 5);
    wide.SetPixelFormat(pf32bit);
    const QImage before = m.Image();
    // The bitmap is 5 x 5 and the merged image 2 x 1, so a merge would show even in the size.
    m.MergeMask(&mask, &wide, clNone);
    EXPECT_EQ(m.Image(), before);

    TGridAlphaMask copy;
    // Different from the default 255, so that the copy can only have it from m.
    m.SetOpacity(230);
    copy.Assign(&m);
    EXPECT_EQ(copy.Opacity(), 230);
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
    EXPECT_EQ(copy.Width(), 2);
    copy.Assign(&bmp);
    // Assigning an ordinary bitmap must not take the mask out of its 32-bit format.
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
}

TEST(Blur, OnlyFor24BitBitmaps)
{
    TBitmap b(10, 10);
    b.SetPixelFormat(pf32bit);
    // Caught by hand because the message is checked as well as the type. FAIL leaves the test if
    // the call returns normally.
    try {
        BlurBitmap(&b, 3.0);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Blur only works for 24-bit bitmaps"));
    }
}

TEST(Blur, FlatAreasKeepTheirValueAndEdgesSoften)
{
    // White is the top of the range and 0x646464 a value of 100 per channel. Any loss by rounding,
    // or at the bitmap's edges, would show as a changed pixel.
    for (const TColor c : {clWhite, TColor(0x646464)}) {
        TBitmap b(50, 50);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(Rect(0, 0, 50, 50));
        BlurBitmap(&b, 3.0);
        // Counting the differing pixels gives one failure with a total instead of up to 2500
        // separate ones.
        int off = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                off += pixel(b, x, y) != c;
        EXPECT_EQ(off, 0) << c;
    }
    // A white half next to a black half becomes a ramp across the border.
    TBitmap e(12, 12);
    e.Canvas()->Brush()->SetColor(clBlack);
    e.Canvas()->FillRect(Rect(0, 0, 12, 12));
    e.Canvas()->Brush()->SetColor(clWhite);
    // The right and bottom of a Rect are exclusive, so columns 0 to 5 are black and 6 to 11 white.
    // The samples at 4, 5 and 6 lie on both sides of that border.
    e.Canvas()->FillRect(Rect(6, 0, 12, 12));
    BlurBitmap(&e, 1.0);
    const int left = GetRValue(pixel(e, 4, 6)), mid = GetRValue(pixel(e, 5, 6)), right = GetRValue(pixel(e, 6, 6));
    EXPECT_GT(left, 0);
    EXPECT_LT(left, mid);
    EXPECT_LT(mid, right);
    EXPECT_LT(right, 255);
    // Column 0 is too far from the white half for a blur of 1.0 to reach it.
    EXPECT_EQ(GetRValue(pixel(e, 0, 6)), 0);
}

TEST(Blur, RoundRectMaskDrawsAWhiteRingOnBlack)
{
    TBitmap b;
    // Set to 32 bits on purpose: the function has to switch the bitmap to 24 bits, the only format
    // BlurBitmap accepts.
    b.SetPixelFormat(pf32bit);
    DrawRoundRectMask(&b, 40, 30, 4, 5, 0);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    EXPECT_EQ(b.Width(), 40);
    EXPECT_EQ(pixel(b, 0, 0), clBlack);
    EXPECT_EQ(pixel(b, 4, 15), clWhite);
    EXPECT_EQ(pixel(b, 20, 15), clBlack);
    TBitmap f;
    // With 0 in place of the ring's 4 the middle is filled, so the centre is white instead of
    // black.
    DrawRoundRectMask(&f, 40, 30, 0, 5, 0);
    EXPECT_EQ(pixel(f, 20, 15), clWhite);
    TBitmap soft;
    DrawRoundRectMask(&soft, 40, 30, 4, 5, 3.0);
    const int edge = GetRValue(pixel(soft, 1, 15));
    // With a blur of 3.0 the outer edge is neither black nor white, so only a range can be
    // checked.
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

TEST(ButtonGradient, BandsAndBorder)
{
    TBitmap b(10, 16);
    // Sixteen rows in 4 steps make bands of 4 rows. Band k has the start colour plus k quarters of
    // the way to the end, so the last band is 3 x 60 = 180 and the end colour 240 is never
    // reached.
    DrawButtonGradient(b.Canvas(), clBlack, 0x0000F0, false, Rect(0, 0, 10, 16), 4, clNone);
    EXPECT_EQ(pixel(b, 5, 0), clBlack);
    EXPECT_EQ(pixel(b, 5, 5), 0x00003C); // band 1: 240 / 4
    EXPECT_EQ(pixel(b, 5, 15), 0x0000B4); // band 3
    DrawButtonGradient(b.Canvas(), clBlack, 0x0000F0, true, Rect(0, 0, 10, 16), 0, clRed);
    EXPECT_EQ(pixel(b, 0, 5), clRed);
    // This pixel was 0x00003C after the first call, so black shows that the second call painted
    // over it.
    EXPECT_EQ(pixel(b, 5, 5), clBlack); // no steps count as one
}
