// The HTML hint window: its size from the text, its place on the monitor, the font of wide hints,
// and the application-wide switch to it.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/core/base/ProGridCompanions.h"
#include "uikit/ProUtil.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets its own form and hint window. HintFontName is a global that would carry over into
// the next test, so it is saved before and restored after each one. The form is declared before
// the hint because the hint is constructed with it as owner; no test deletes the hint itself.
class HintWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { savedFont = HintFontName; }
    void TearDown() override { HintFontName = savedFont; }
    TRect monitor() const { return Screen->MonitorFromPoint(Point(0, 0))->BoundsRect(); }

    TForm form{nullptr};
    THTMLHintWindow *hint = new THTMLHintWindow(&form);
    QString savedFont;
};

TEST_F(HintWindowTest, WindowIsTheTextPlusItsMargins)
{
    struct Case
    {
        const char *name;
        QString text;
        // Added to the text width once for both sides together, not per side; the height gets 4 in
        // every case.
        int margin;
    };
    HintFontName = QStringLiteral("DejaVu Sans");
    const Case cases[] = {
        {"plain", QStringLiteral("a plain hint of some width"), 16},
        {"html", QStringLiteral("<b>bold</b> and <i>italic</i>"), 16},
        {"wide", EncodeWideCellText(QString(QChar(0x0416)) + QStringLiteral("wide hint")), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // CalcHintRect gives the bare text size from the origin; the margins are added only when
        // ActivateHint places the window.
        const TRect bare = hint->CalcHintRect(1008, c.text, nullptr);
        // With an empty rectangle the comparisons below would hold without any text having been
        // measured.
        ASSERT_GT(bare.Width(), 0);
        ASSERT_GT(bare.Height(), 0);
        EXPECT_EQ(bare.Left, 0);
        EXPECT_EQ(bare.Top, 0);
        // Only the left and top of the given rectangle count.
        hint->ActivateHint(TRect(30, 40, 35, 41), c.text);
        EXPECT_EQ(hint->TextWidth(), bare.Width());
        EXPECT_EQ(hint->TextHeight(), bare.Height());
        // A text of 100 by 15 with margin 16 gives TRect(30, 40, 146, 59); the right and bottom
        // passed in, 35 and 41, leave no trace.
        EXPECT_EQ(hint->BoundsRect(), TRect(30, 40, 30 + bare.Width() + c.margin, 40 + bare.Height() + 4));
        EXPECT_TRUE(hint->Visible());
        EXPECT_EQ(hint->Caption(), c.text);
    }
}

TEST_F(HintWindowTest, StaysTwoPixelsInsideItsMonitor)
{
    // The expected places are derived from the real monitor, so the test does not depend on one
    // screen size.
    const TRect mr = monitor();
    const QString text = QStringLiteral("a hint near the edge");
    const TRect bare = hint->CalcHintRect(1008, text, nullptr);
    const int w = bare.Width() + 16, h = bare.Height() + 4;

    // Too far right: the window moves left until its right edge is 2 short of the monitor's, and
    // the top stays as asked. With a right edge of 1920 and a width of 150 it spans 1768 to 1918.
    hint->ActivateHint(TRect(mr.Right - 10, mr.Top + 10, 0, 0), text);
    EXPECT_EQ(hint->BoundsRect(), TRect(mr.Right - 2 - w, mr.Top + 10, mr.Right - 2, mr.Top + 10 + h));

    hint->ActivateHint(TRect(mr.Left + 10, mr.Bottom - 3, 0, 0), text);
    EXPECT_EQ(hint->BoundsRect(), TRect(mr.Left + 10, mr.Bottom - 2 - h, mr.Left + 10 + w, mr.Bottom - 2));

    // In the corner both axes are corrected, each independently of the other.
    hint->ActivateHint(TRect(mr.Right - 1, mr.Bottom - 1, 0, 0), text);
    EXPECT_EQ(hint->BoundsRect(), TRect(mr.Right - 2 - w, mr.Bottom - 2 - h, mr.Right - 2, mr.Bottom - 2));
}

TEST_F(HintWindowTest, WideHintIsMeasuredInTheGridsFont)
{
    // Narrow and broad letters together make a proportional font and a monospaced one give clearly
    // different widths.
    const QString wide = QStringLiteral("iiiiiiiiiiWWWW");
    HintFontName = QStringLiteral("DejaVu Sans Mono");
    hint->Font()->SetName(QStringLiteral("DejaVu Serif"));
    TFont mono, serif;
    // Both fonts start as copies of the window's own, so size and style agree and only the family
    // can change the width.
    mono.Assign(hint->Font());
    mono.SetName(HintFontName);
    serif.Assign(hint->Font());
    const int monoWidth = QFontMetrics(mono.ToQFont()).horizontalAdvance(wide);
    // If both names resolved to the same font, the width checks below would pass whichever font
    // the hint used.
    ASSERT_NE(monoWidth, QFontMetrics(serif.ToQFont()).horizontalAdvance(wide)) << "the two fonts must differ";

    const QString encoded = EncodeWideCellText(wide);
    hint->ActivateHint(TRect(10, 10, 0, 0), encoded);
    EXPECT_EQ(hint->WideCaption(), wide);
    EXPECT_EQ(hint->TextWidth(), monoWidth);
    EXPECT_EQ(hint->Width(), monoWidth + 8);
    EXPECT_EQ(hint->CalcHintRect(1008, encoded, nullptr).Width(), monoWidth);
    EXPECT_EQ(hint->Font()->Name(), QStringLiteral("DejaVu Serif")) << "the window's own font stays";

    // A plain hint afterwards forgets the wide text.
    hint->ActivateHint(TRect(10, 10, 0, 0), QStringLiteral("plain"));
    EXPECT_TRUE(hint->WideCaption().isEmpty());
}

TEST_F(HintWindowTest, PaintsTheHintOnItsFace)
{
    // Black text on white lets a dark pixel stand for ink.
    hint->SetColor(clWhite);
    hint->Font()->SetColor(clBlack);
    hint->ActivateHint(TRect(10, 10, 0, 0), QStringLiteral("<b>MMMM</b>"));
    const QImage face = hint->Widget()->grab().toImage();
    ASSERT_FALSE(face.isNull());
    // The scan leaves out 2 pixels at top and bottom and 4 at each side, so a dark frame line
    // cannot be taken for text, and it stops at the first dark pixel.
    bool ink = false;
    for (int y = 2; y < face.height() - 2 && !ink; ++y)
        for (int x = 4; x < face.width() - 4 && !ink; ++x)
            ink = qGray(face.pixel(x, y)) < 100;
    EXPECT_TRUE(ink) << "the text is drawn inside the frame";
}

class HTMLHintsTest : public ShownGridTest<TTestGrid>
{
protected:
    void SetUp() override
    {
        // Taken before the grid is made, so TearDown puts back the class that was set before the
        // grid could touch it.
        saved = Application->HintWindowClass;
        MakeGrid(300, 200, 4, 4);
    }
    void TearDown() override { Application->HintWindowClass = saved; }
    THintWindowClass saved;
};

TEST_F(HTMLHintsTest, SwitchesTheHintWindowOfTheWholeApplication)
{
    // Another control of another form shows its hint after the switch on this grid.
    TForm other(nullptr);
    auto *button = new TButton(&other);
    button->SetParent(&other);
    button->SetHint(QStringLiteral("<b>hint</b>"));
    other.Show();

    grid->SetUseHTMLHints(true);
    EXPECT_TRUE(grid->UseHTMLHints());
    Application->ActivateHint(button, Point(2, 2));
    EXPECT_NE(dynamic_cast<THTMLHintWindow *>(Application->HintWindow()), nullptr);
    Application->HideHint();

    grid->SetUseHTMLHints(false);
    Application->ActivateHint(button, Point(2, 2));
    // A cast of a null pointer also gives null, so without this check the next line would pass
    // with no hint window at all.
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_EQ(dynamic_cast<THTMLHintWindow *>(Application->HintWindow()), nullptr);
    Application->HideHint();
}

} // namespace
