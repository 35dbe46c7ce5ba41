/*
 * Checks themed drawing, the theme calls and the platform probes, mostly by painting into small
 * bitmaps and looking at the pixels. Counts of pixels that are no longer white show that a part
 * was painted and that it kept out of a strip beside it, without fixing the exact look of the
 * style. One test replaces the application's style with a proxy that records the rectangles it is
 * handed, and puts the style back by name at its end, since the style is shared by the whole
 * process.
 */
#include "framework/graphics/Themes.h"
#include "tests/common/TestSupport.h"
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <gtest/gtest.h>

namespace {
// Counts the pixels of r that are not white, so it relies on the bitmap starting out white and
// does not see white paint. Right and Bottom are exclusive, and r has to lie within the image.
int changedPixels(TBitmap &b, const TRect &r)
{
    int n = 0;
    const QImage &img = b.Image();
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += img.pixelColor(x, y) != QColor(Qt::white);
    return n;
}
} // namespace

TEST(Themes, ProbesGiveFixedAnswers)
{
    EXPECT_TRUE(IsThemeActive());
    // The major version sits above the low 16 bits, so 6.0 would be 0x60000.
    EXPECT_EQ(CommonControlsVersion() >> 16, 6u);
    // The expected answer is worked out from the running palette, so the check holds on light and
    // dark desktops alike.
    EXPECT_EQ(IsDarkColorScheme(), QGuiApplication::palette().color(QPalette::Base).lightness() < 128);
}

TEST(Themes, ThemedPartsPaintInsideTheirRectangle)
{
    // The outside strip is the four full-width rows above r, ending where r begins.
    const TRect r(4, 4, 44, 24), outside(0, 0, 60, 4);
    // The progress bar is given 150 in a range of 0 to 100: a position past the end must keep out
    // of the strip as well.
    const std::function<void(TCanvas *)> parts[] = {
        [&](TCanvas *c) { DrawThemedButton(c, r, tsPressed, "OK"); },
        [&](TCanvas *c) { DrawThemedHeader(c, r, tsNormal, "Site"); },
        [&](TCanvas *c) { DrawThemedCheckBox(c, Rect(4, 4, 20, 20), cbChecked, tsNormal); },
        [&](TCanvas *c) { DrawThemedProgress(c, r, 150, 0, 100); },
    };
    for (const auto &draw : parts) {
        // Each part gets a fresh bitmap, or the pixels of the one before would count for it.
        TBitmap b(60, 30);
        draw(b.Canvas());
        EXPECT_GT(changedPixels(b, r), 20);
        EXPECT_EQ(changedPixels(b, outside), 0);
    }
    // A checked box differs from an unchecked one.
    TBitmap on(20, 20), off(20, 20);
    DrawThemedCheckBox(on.Canvas(), Rect(2, 2, 18, 18), cbChecked, tsNormal);
    DrawThemedCheckBox(off.Canvas(), Rect(2, 2, 18, 18), cbUnchecked, tsNormal);
    EXPECT_NE(on.Image(), off.Image());
}

TEST(Themes, ComboAndSpinButtonsPaintInsideTheirRectangle)
{
    const TRect r(4, 4, 21, 24), outside(0, 0, 30, 4);
    const std::function<void(TCanvas *)> parts[] = {
        [&](TCanvas *c) { DrawThemedComboButton(c, r, tsNormal); },
        [&](TCanvas *c) { DrawThemedSpinButton(c, r, true, tsHot); },
        [&](TCanvas *c) { DrawThemedSpinButton(c, r, false, tsDisabled); },
    };
    for (const auto &draw : parts) {
        TBitmap b(30, 30);
        draw(b.Canvas());
        // The rectangle is 17 by 20, 340 pixels in all; even the disabled button has to change
        // more than 20 of them.
        EXPECT_GT(changedPixels(b, r), 20);
        EXPECT_EQ(changedPixels(b, outside), 0);
    }
}

namespace {
// The application's style, seeing the rectangles the parts are handed over with.
class TPartSizes : public QProxyStyle
{
public:
    // Given a style's name, QProxyStyle creates a base style of its own. Given the running style
    // object it would take ownership of it, while the application owns it too.
    TPartSizes() : QProxyStyle(QApplication::style()->name()) {}
    void drawControl(ControlElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        // Recorded before it is passed on: the base style may draw smaller elements through its
        // proxy, which come back here. The outermost part thus stays first, and the test below
        // reads rects[0].
        rects.push_back(o->rect);
        QProxyStyle::drawControl(e, o, p, w);
    }
    void drawPrimitive(PrimitiveElement e, const QStyleOption *o, QPainter *p, const QWidget *w) const override
    {
        rects.push_back(o->rect);
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
    // Mutable because the drawing functions that fill it are const in QStyle.
    mutable std::vector<QRect> rects;
};
} // namespace

// A style paints a part into an image of the part's size first: a cell's control thousands of
// pixels wide and high took seconds and gigabytes at every paint. Parts go to the style cut a
// margin beyond what shows, and a part of a cell's size whole, so it looks as it did.
TEST(Themes, APartFarLargerThanWhatShowsIsHandedOnOnlyAsFarAsItShows)
{
    // Takes the style's name before the swap and restores it in the destructor, so that an ASSERT
    // that returns early still leaves the other tests their usual style. It keeps a name and not a
    // pointer, as setStyle deletes the style it replaces.
    struct TRestore
    {
        QString name = QApplication::style()->name();
        ~TRestore() { QApplication::setStyle(name); }
    } restore;
    // The application owns the proxy from setStyle on; the pointer is good until restore puts the
    // old style back.
    auto *sizes = new TPartSizes;
    QApplication::setStyle(sizes);
    TBitmap huge(60, 30), small(60, 30), clipped(60, 30);
    // These parts run over different edges of the bitmap: the right and bottom, both sides, and
    // the top.
    DrawThemedButton(huge.Canvas(), Rect(4, 4, 20004, 20004), tsNormal, "OK");
    DrawThemedProgress(huge.Canvas(), Rect(-30000, 2, 30000, 28), 50, 0, 100);
    DrawThemedCheckBox(huge.Canvas(), Rect(4, 4, 9000, 9000), cbChecked, tsNormal);
    DrawThemedSpinButton(huge.Canvas(), Rect(4, -9000, 9000, 28), true, tsNormal);
    ASSERT_FALSE(sizes->rects.empty());
    for (const QRect &r : sizes->rects) {
        // With a margin of 256 on both sides of the 60 by 30 bitmap, a part may be at most 572
        // wide and 542 high, against the 60000 the progress bar asks for.
        EXPECT_LE(r.width(), 60 + 2 * 256) << r.width();
        EXPECT_LE(r.height(), 30 + 2 * 256) << r.height();
    }
    // Under a clip, as a cell is painted: as far as the clip and the margin.
    sizes->rects.clear();
    {
        QPainter *p = clipped.Canvas()->Painter();
        p->setClipRect(QRect(10, 10, 20, 10));
        DrawThemedButton(clipped.Canvas(), Rect(10, 10, 10010, 10010), tsNormal, "OK");
        p->setClipping(false);
    }
    ASSERT_FALSE(sizes->rects.empty());
    // The button starts at the clip's corner, so there is nothing of it to keep on the left or
    // above. To the right and below it keeps the margin: 276 wide and 266 high.
    EXPECT_EQ(sizes->rects[0], QRect(10, 10, 20 + 256, 10 + 256));
    // A part of its cell's size goes whole.
    sizes->rects.clear();
    DrawThemedButton(small.Canvas(), Rect(4, 4, 44, 24), tsNormal, "OK");
    ASSERT_FALSE(sizes->rects.empty());
    // TRect holds edges and QRect a size, so 4 to 44 and 4 to 24 become 40 by 20.
    EXPECT_EQ(sizes->rects[0], QRect(4, 4, 40, 20));
}

TEST(Themes, ThemeDataByClassPartAndState)
{
    // Class names match in either case, and a list parted by ";" gives a theme if a later name is
    // known. An unknown class gives 0.
    EXPECT_NE(OpenThemeData(0, "combobox"), 0);
    EXPECT_NE(OpenThemeData(0, "Spin"), 0);
    EXPECT_NE(OpenThemeData(0, "nothing;button"), 0);
    EXPECT_EQ(OpenThemeData(0, "treeview"), 0);
    const HTHEME spin = OpenThemeData(0, "spin"), button = OpenThemeData(0, "button");
    const TRect r(2, 2, 18, 18);
    const struct
    {
        HTHEME theme;
        int part, state;
        // Stands for both the expected return value and whether pixels change: a refused part,
        // state or theme must leave the bitmap white.
        bool drawn;
    } cases[] = {
        {spin, 1, 1, true}, {spin, 2, 4, true}, {spin, 3, 1, true}, {spin, 4, 2, true}, {spin, 5, 1, false}, {button, 3, 5, true},
        {button, 2, 9, false}, {button, 1, 3, true}, {0, 1, 1, false},
    };
    for (const auto &c : cases) {
        TBitmap b(20, 20);
        EXPECT_EQ(DrawThemeBackground(c.theme, b.Canvas(), c.part, c.state, r), c.drawn) << c.part << " " << c.state;
        EXPECT_EQ(changedPixels(b, r) > 0, c.drawn);
        CloseThemeData(c.theme);
    }
    // States of a check box: checked and unchecked differ.
    TBitmap on(20, 20), off(20, 20);
    DrawThemeBackground(button, on.Canvas(), 3, 5, r);
    DrawThemeBackground(button, off.Canvas(), 3, 1, r);
    EXPECT_NE(on.Image(), off.Image());
}

TEST(Themes, FrameControls)
{
    const TRect r(2, 2, 20, 16);
    TBitmap up(24, 20), pushed(24, 20), arrow(24, 20), grey(24, 20);
    EXPECT_TRUE(DrawFrameControl(up.Canvas(), r, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_TRUE(DrawFrameControl(pushed.Canvas(), r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_NE(up.Image(), pushed.Image());
    EXPECT_EQ(changedPixels(up, Rect(0, 0, 24, 2)), 0);
    EXPECT_TRUE(DrawFrameControl(arrow.Canvas(), r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX));
    EXPECT_TRUE(DrawFrameControl(grey.Canvas(), r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE));
    // Column 11, row 9 is the middle of r, where the arrow lies. Pixels gives a plain colour, so
    // the system colour is resolved with ColorToRGB before the two are compared.
    EXPECT_EQ(arrow.Canvas()->Pixels(11, 9), TColor(ColorToRGB(clBtnText)));
    EXPECT_EQ(grey.Canvas()->Pixels(11, 9), TColor(ColorToRGB(clGrayText)));
    // A control type that is not known is answered with false.
    EXPECT_FALSE(DrawFrameControl(up.Canvas(), r, 99, 0));
    // Scroll arrows to the sides: the tip on the side they point to.
    TBitmap left(24, 20), right(24, 20);
    EXPECT_TRUE(DrawFrameControl(left.Canvas(), r, DFC_SCROLL, DFCS_SCROLLLEFT));
    EXPECT_TRUE(DrawFrameControl(right.Canvas(), r, DFC_SCROLL, DFCS_SCROLLRIGHT));
    const TColor text = TColor(ColorToRGB(clBtnText));
    // The two arrows mirror each other about column 11: column 10 of the left one answers to 12 of
    // the right one, and 13 to 9.
    EXPECT_EQ(left.Canvas()->Pixels(10, 9), text);
    EXPECT_NE(left.Canvas()->Pixels(13, 9), text);
    EXPECT_EQ(right.Canvas()->Pixels(12, 9), text);
    EXPECT_NE(right.Canvas()->Pixels(9, 9), text);
}

TEST(Themes, PlatformProbes)
{
    EXPECT_EQ(Win32MajorVersion(), 6);
    EXPECT_EQ(Win32MinorVersion(), 1);
    QString file, scheme, size;
    GetCurrentThemeName(file, scheme, size);
    EXPECT_FALSE(file.isEmpty());
    // These are the names of the Windows XP colour schemes, which the reported scheme must not be
    // taken for.
    for (const char *xp : {"NormalColor", "HomeStead", "Metallic"})
        EXPECT_NE(scheme, QString::fromLatin1(xp));
    EXPECT_EQ(InstalledOfficeVersion(), 0);
    EXPECT_EQ(OfficeThemeSetting(12), -1);
    EXPECT_EQ(OfficeThemeSetting(14), -1);
}
