#include "framework/graphics/ClipShapes.h"
#include "framework/graphics/Graphics.h"
#include "tests/common/TestSupport.h"
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Pixels of the bitmap that differ from white, as a set of "x,y" points.
std::set<std::pair<int, int>> painted(TBitmap &b)
{
    std::set<std::pair<int, int>> out;
    const QImage &img = b.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white))
                out.insert({x, y});
    return out;
}

std::set<std::pair<int, int>> rectPixels(int l, int t, int r, int b)
{
    std::set<std::pair<int, int>> out;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            out.insert({x, y});
    return out;
}

} // namespace

TEST(Colors, SystemColoursResolveAndPlainColoursPassThrough)
{
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRGB(clNone), 0x1FFFFFFFu);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
    QColor hl = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(hl.red(), hl.green(), hl.blue()));
    EXPECT_EQ(ColorToQColor(clBlue), QColor(0, 0, 255));
    EXPECT_EQ(StringToColor("clTeal"), clTeal);
    EXPECT_EQ(StringToColor("$000080FF"), 0x80FF);
    EXPECT_EQ(ColorToString(clHighlight), "clHighlight");
    EXPECT_THROW(StringToColor("teal-ish"), EConvertError);
}

TEST(GraphicsObjects, FontSizeAndHeightAreOneValue)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject *) { ++changes; };
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetHeight(-16);
    EXPECT_EQ(f.Size(), 12);
    f.SetPixelsPerInch(600);
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(f.Height(), -100);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(f.ToQFont().pixelSize(), 100);
}

TEST(GraphicsObjects, QtFontFollowsEveryChangeAfterItWasBuilt)
{
    TFont f;
    f.ToQFont();
    f.SetName(QStringLiteral("Courier New"));
    EXPECT_EQ(f.ToQFont().family(), QStringLiteral("Courier New"));
    f.SetHeight(-20);
    EXPECT_EQ(f.ToQFont().pixelSize(), 20);
    f.SetStyle({fsBold, fsUnderline});
    EXPECT_TRUE(f.ToQFont().bold());
    EXPECT_TRUE(f.ToQFont().underline());
    f.SetPitch(fpFixed);
    EXPECT_TRUE(f.ToQFont().fixedPitch());
    f.SetPixelsPerInch(192);
    EXPECT_EQ(f.ToQFont().pixelSize(), 40);
    TFont plain;
    f.Assign(&plain);
    EXPECT_FALSE(f.ToQFont().bold());
    EXPECT_EQ(f.ToQFont().pixelSize(), 21);
}

// A copied font paints as a font set up the same way by hand, whether the source built its Qt
// font before or not, and at the copy's own resolution.
TEST(GraphicsObjects, AnAssignedFontMakesTheQtFontItsValuesMake)
{
    for (const bool builtBefore : {false, true})
        for (const int ppi : {96, 192}) {
            SCOPED_TRACE(testing::Message() << "built " << builtBefore << " ppi " << ppi);
            TFont src;
            src.SetName(QStringLiteral("Courier New"));
            src.SetHeight(-17);
            src.SetStyle({fsItalic, fsStrikeOut});
            src.SetPitch(fpFixed);
            if (builtBefore)
                src.ToQFont();
            TFont copy;
            copy.SetPixelsPerInch(ppi);
            copy.ToQFont();
            copy.Assign(&src);
            TFont byHand;
            byHand.SetPixelsPerInch(ppi);
            byHand.SetName(QStringLiteral("Courier New"));
            byHand.SetHeight(copy.Height());
            byHand.SetStyle({fsItalic, fsStrikeOut});
            byHand.SetPitch(fpFixed);
            EXPECT_EQ(copy.ToQFont(), byHand.ToQFont());
            EXPECT_EQ(copy.ToQFont().pixelSize(), ppi == 96 ? 17 : 35);
            // The source changing afterwards leaves the copy as it was.
            src.SetStyle({fsBold});
            src.SetHeight(-30);
            EXPECT_EQ(copy.ToQFont(), byHand.ToQFont());
            copy.Assign(&src);
            EXPECT_TRUE(copy.ToQFont().bold());
            EXPECT_FALSE(copy.ToQFont().italic());
        }
}

TEST(GraphicsObjects, BrushOfColourNoneIsClear)
{
    TBrush b;
    b.SetColor(clNone);
    EXPECT_EQ(b.Style(), bsClear);
    b.SetColor(clRed);
    EXPECT_EQ(b.Style(), bsSolid);
}

TEST(Canvas, FillRectExcludesRightAndBottomEdges)
{
    TBitmap b(20, 20);
    b.Canvas()->Brush()->SetColor(clRed);
    b.Canvas()->FillRect(Rect(2, 2, 12, 12));
    EXPECT_EQ(painted(b), rectPixels(2, 2, 12, 12));
    EXPECT_EQ(b.Canvas()->Pixels(2, 2), clRed);
    EXPECT_EQ(b.Canvas()->Pixels(12, 12), clWhite);
}

TEST(Canvas, LineToLeavesOutItsEndPoint)
{
    struct Case { TPoint from, to; std::set<std::pair<int, int>> want; };
    const Case cases[] = {
        {{2, 5}, {8, 5}, rectPixels(2, 5, 8, 6)},
        {{5, 9}, {5, 3}, rectPixels(5, 4, 6, 10)},
        {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {{3, 3}, {4, 3}, {{3, 3}}},
        {{3, 3}, {3, 3}, {}},
    };
    for (const Case &c : cases) {
        TBitmap b(12, 12);
        b.Canvas()->MoveTo(c.from.X, c.from.Y);
        b.Canvas()->LineTo(c.to.X, c.to.Y);
        EXPECT_EQ(painted(b), c.want) << c.from.X << "," << c.from.Y << " -> " << c.to.X << "," << c.to.Y;
        EXPECT_EQ(b.Canvas()->PenPos(), c.to);
    }
}

TEST(Canvas, RectangleFramesWithPenAndFillsWithBrush)
{
    TBitmap b(12, 12);
    TCanvas *c = b.Canvas();
    c->Pen()->SetColor(clBlue);
    c->Brush()->SetColor(clLime);
    c->Rectangle(1, 1, 6, 5);
    EXPECT_EQ(painted(b), rectPixels(1, 1, 6, 5));
    EXPECT_EQ(c->Pixels(1, 1), clBlue);
    EXPECT_EQ(c->Pixels(5, 4), clBlue);
    EXPECT_EQ(c->Pixels(2, 2), clLime);

    // A clear brush leaves the inside alone.
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clRed);
    c->Rectangle(7, 7, 11, 11);
    EXPECT_EQ(c->Pixels(7, 10), clRed);
    EXPECT_EQ(c->Pixels(8, 8), clWhite);
}

TEST(Canvas, TextOutFillsBackgroundUnlessBrushIsClear)
{
    TBitmap b(120, 40);
    TCanvas *c = b.Canvas();
    c->Font()->SetColor(clBlack);
    c->Brush()->SetColor(clYellow);
    TSize ext = c->TextExtent("Wg");
    ASSERT_GT(ext.cx, 0);
    ASSERT_GT(ext.cy, 0);
    c->TextOut(10, 5, "Wg");
    // The extent is covered (yellow or glyph) and nothing is painted outside it.
    int yellow = 0;
    for (const auto &[x, y] : painted(b)) {
        EXPECT_TRUE(x >= 10 && x < 10 + ext.cx && y >= 5 && y < 5 + ext.cy) << x << "," << y;
        yellow += c->Pixels(x, y) == clYellow;
    }
    EXPECT_GT(yellow, ext.cx * ext.cy / 3);
    EXPECT_EQ(c->Pixels(10, 5), clYellow);
    EXPECT_EQ(c->PenPos(), TPoint(10 + ext.cx, 5));

    TBitmap clear(120, 40);
    clear.Canvas()->Brush()->SetStyle(bsClear);
    clear.Canvas()->TextOut(10, 5, "Wg");
    for (const auto &[x, y] : painted(clear))
        EXPECT_NE(clear.Canvas()->Pixels(x, y), clYellow);
    EXPECT_FALSE(painted(clear).empty());
}

TEST(Canvas, DrawTextMeasuresAndWraps)
{
    TBitmap b(200, 200);
    TCanvas *c = b.Canvas();
    const int lh = c->TextHeight("A");
    TRect r(0, 0, 1000, 0);
    EXPECT_EQ(c->DrawText("one two", r, DT_CALCRECT | DT_SINGLELINE), lh);
    EXPECT_EQ(r.Width(), c->TextWidth("one two"));

    // Wrapped into a box narrower than two words: one line per word.
    const int wide = c->TextWidth("three");
    r = Rect(0, 0, wide + 2, 0);
    EXPECT_EQ(c->DrawText("one two three", r, DT_CALCRECT | DT_WORDBREAK), 3 * lh);
    EXPECT_EQ(r.Bottom, 3 * lh);
    EXPECT_LE(r.Width(), wide + 2);

    // Line breaks count without word break; the prefix & disappears unless DT_NOPREFIX.
    r = Rect(0, 0, 0, 0);
    EXPECT_EQ(c->DrawText("a\r\nb\nc", r, DT_CALCRECT), 3 * lh);
    r = Rect(0, 0, 0, 0);
    c->DrawText("&Open", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Width(), c->TextWidth("Open"));
    r = Rect(0, 0, 0, 0);
    c->DrawText("&Open", r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Width(), c->TextWidth("&Open"));

    // End ellipsis keeps drawn text inside the box; right alignment puts it at the right edge.
    c->Brush()->SetColor(clAqua);
    TRect box(10, 10, 60, 10 + lh);
    c->DrawText("a rather long text that does not fit", box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_RIGHT);
    for (const auto &[x, y] : painted(b))
        EXPECT_TRUE(box.Contains(TPoint(x, y))) << x << "," << y;
}

// Drawing without the height (as a grid cell does) paints what DrawText paints, and DrawText
// still counts the lines an edit control leaves out: wrapped words, words split over lines,
// paragraphs, ellipses, tabs and the three alignments, in boxes that cut the text short.
TEST(Canvas, DrawingTheShownLinesPaintsWhatDrawTextPaints)
{
    const QString words = QStringLiteral("one two three four five six seven");
    const QString longWord = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghij and more");
    struct TCase
    {
        QString Text;
        uint32_t Format;
        int Width, Lines;
    };
    const uint32_t wrap = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;
    const std::vector<TCase> cases = {
        {words, wrap, 50, 1},
        {words, wrap, 50, 2},
        {words, wrap | DT_RIGHT, 60, 2},
        {words, wrap | DT_CENTER | DT_END_ELLIPSIS, 60, 3},
        {longWord, wrap, 40, 2},
        {longWord + QStringLiteral("\r\nsecond\tpart of it\r\nthird"), wrap, 45, 3},
        {QStringLiteral("a\r\nb\r\nc\r\nd"), DT_EDITCONTROL | DT_NOPREFIX, 40, 2},
        {words + QStringLiteral("\r\n") + longWord, DT_EDITCONTROL | DT_END_ELLIPSIS, 40, 1},
        {longWord, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER, 40, 1},
        {QString(), wrap, 40, 1},
    };
    for (const TCase &c : cases) {
        for (const bool clear : {true, false}) {
            TBitmap a(120, 80), b(120, 80);
            for (TCanvas *cv : {a.Canvas(), b.Canvas()}) {
                cv->Brush()->SetColor(clYellow);
                cv->Brush()->SetStyle(clear ? bsClear : bsSolid);
            }
            const int lh = a.Canvas()->TextHeight(QString());
            const TRect box(4, 4, 4 + c.Width, 4 + c.Lines * lh + lh / 2);
            TRect ra = box, rb = box, calc = box;
            const int height = a.Canvas()->DrawText(c.Text, ra, c.Format);
            b.Canvas()->DrawTextShown(c.Text, rb, c.Format);
            EXPECT_EQ(a.Image(), b.Image()) << c.Text.toStdString() << " " << c.Format;
            EXPECT_EQ(ra, rb);
            if (!(c.Format & DT_SINGLELINE))
                EXPECT_EQ(height, a.Canvas()->DrawText(c.Text, calc, c.Format | DT_CALCRECT)) << c.Text.toStdString();
        }
    }
}

// A word wider than the line goes over as many lines as it needs, each the longest part that
// fits: counted here by measuring one character more at a time, for a long word in a narrow and
// a wide box (splitting it used to measure the rest of the word again for every line).
TEST(Canvas, AWordWiderThanTheLineIsSplitAtTheLongestPartThatFits)
{
    TBitmap b(400, 40);
    TCanvas *c = b.Canvas();
    const QFontMetrics fm(c->Font()->ToQFont(), c->Painter()->device());
    const int lh = fm.height();
    QString word;
    for (int i = 0; i < 600; ++i)
        word += QChar(u'a' + (i * 7) % 26);
    for (const int width : {40, 157, 390}) {
        int lines = 0;
        for (QString rest = word; !rest.isEmpty(); ++lines) {
            qsizetype n = 1;
            while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= width)
                ++n;
            rest = rest.mid(n);
        }
        TRect r(0, 0, width, lh);
        EXPECT_EQ(c->DrawText(word, r, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT), lines * lh)
            << width;
        EXPECT_LE(r.Width(), width);
    }
}

// A line drawn with the width DT_CALCRECT measured for it paints what DrawText paints: cut with an
// ellipsis only when it does not fit, placed by that width when aligned or on a solid background.
TEST(Canvas, ALineDrawnWithItsMeasuredWidthPaintsWhatDrawTextPaints)
{
    const uint32_t line = DT_SINGLELINE | DT_BOTTOM | DT_EXPANDTABS;
    const QStringList texts = {QStringLiteral("short"), QStringLiteral("a rather long line that does not fit"),
                               QStringLiteral("tab\tand &prefix"), QStringLiteral("two\r\nlines")};
    for (const QString &text : texts)
        for (const uint32_t format : {line, line | DT_END_ELLIPSIS, line | DT_END_ELLIPSIS | DT_RIGHT,
                                      line | DT_END_ELLIPSIS | DT_CENTER, line | DT_RIGHT | DT_NOPREFIX})
            for (const bool clear : {true, false}) {
                TBitmap a(160, 30), b(160, 30);
                for (TCanvas *cv : {a.Canvas(), b.Canvas()}) {
                    cv->Brush()->SetColor(clYellow);
                    cv->Brush()->SetStyle(clear ? bsClear : bsSolid);
                }
                TRect calc(0, 0, 0x3FFFFFFF, 0x3FFFFFFF);
                b.Canvas()->DrawText(text, calc, (format & ~DT_END_ELLIPSIS) | DT_CALCRECT);
                TRect ra(4, 4, 90, 24), rb = ra;
                const int ha = a.Canvas()->DrawText(text, ra, format);
                const int hb = b.Canvas()->DrawTextMeasured(text, rb, format, calc.Right - calc.Left);
                EXPECT_EQ(a.Image(), b.Image()) << text.toStdString() << " " << format << " " << clear;
                EXPECT_EQ(ha, hb);
                EXPECT_EQ(ra, rb);
            }
}

// One canvas that goes on drawing (its pen kept between lines, empty texts that draw nothing,
// solid and hatched fills) paints what a fresh canvas paints for each step; a system colour
// follows the palette between two lines.
TEST(Canvas, ACanvasDrawingOnPaintsWhatAFreshCanvasPaintsForEachStep)
{
    using Step = std::function<void(TCanvas *)>;
    auto pen = [](TColor Color, int Width, TPenStyle Style) {
        return [=](TCanvas *c) {
            c->Pen()->SetColor(Color);
            c->Pen()->SetWidth(Width);
            c->Pen()->SetStyle(Style);
        };
    };
    auto line = [](int X1, int Y1, int X2, int Y2) {
        return [=](TCanvas *c) {
            c->MoveTo(X1, Y1);
            c->LineTo(X2, Y2);
        };
    };
    auto fill = [](TColor Color, TBrushStyle Style, TRect R) {
        return [=](TCanvas *c) {
            c->Brush()->SetColor(Color);
            c->Brush()->SetStyle(Style);
            c->FillRect(R);
        };
    };
    auto emptyText = [](uint32_t Format) {
        return [=](TCanvas *c) {
            c->Font()->SetColor(clYellow);
            TRect r(5, 5, 40, 20);
            c->DrawText(QString(), r, Format);
        };
    };
    const std::vector<std::vector<Step>> steps = {
        {pen(clRed, 1, psSolid), line(1, 1, 30, 1)},
        {line(1, 3, 30, 3)},
        {emptyText(DT_SINGLELINE | DT_VCENTER), line(1, 5, 30, 9)},
        {pen(clBlue, 3, psSolid), line(1, 12, 30, 12)},
        {pen(clBlue, 1, psDot), line(1, 16, 30, 16)},
        {fill(clGreen, bsSolid, Rect(2, 20, 20, 30)), line(0, 31, 30, 31)},
        {fill(clMaroon, bsDiagCross, Rect(22, 20, 40, 30)), emptyText(DT_WORDBREAK | DT_EDITCONTROL)},
        {pen(clRed, 1, psSolid), line(1, 34, 30, 34)},
        {pen(clHighlight, 1, psSolid), line(1, 36, 30, 36)},
    };
    TBitmap ongoing(44, 44);
    QImage fresh = TBitmap(44, 44).Image().copy();
    // The reference: a canvas made for one step alone, with the pen, brush and font the ongoing
    // canvas had before it, on the same pixels.
    auto once = [&](const std::vector<Step> &Steps) {
        TCanvas c;
        c.Pen()->Assign(ongoing.Canvas()->Pen());
        c.Brush()->Assign(ongoing.Canvas()->Brush());
        c.Font()->Assign(ongoing.Canvas()->Font());
        QPainter painter(&fresh);
        c.AttachPainter(&painter);
        for (const Step &s : Steps)
            s(&c);
        c.DetachPainter();
        for (const Step &s : Steps)
            s(ongoing.Canvas());
    };
    for (const std::vector<Step> &s : steps)
        once(s);
    const QPalette saved = QGuiApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Highlight, QColor(10, 200, 30));
    QGuiApplication::setPalette(p);
    once({line(1, 38, 30, 38)});
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(ongoing.Image(), fresh);
    EXPECT_EQ(ongoing.Canvas()->Pixels(5, 38), TColor(RGB(10, 200, 30)));
}

TEST(Canvas, ClippingLimitsDrawing)
{
    TBitmap b(20, 20);
    TCanvas *c = b.Canvas();
    c->Brush()->SetColor(clRed);
    c->IntersectClipRect(Rect(0, 0, 10, 10));
    c->IntersectClipRect(Rect(5, 5, 20, 20));
    EXPECT_EQ(c->ClipRect(), Rect(5, 5, 10, 10));
    c->FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(painted(b), rectPixels(5, 5, 10, 10));
    c->ResetClip();
    EXPECT_EQ(c->ClipRect(), Rect(0, 0, 20, 20));
    c->ExcludeClipRect(Rect(0, 0, 20, 19));
    c->FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(painted(b).size(), 25u + 20u);
}

TEST(Canvas, EllipseAndRoundedClipsLeaveTheCornersOut)
{
    TBitmap b(20, 20);
    TCanvas *c = b.Canvas();
    c->Brush()->SetColor(clRed);
    c->IntersectClipRect(Rect(0, 0, 5, 5));
    // Each replaces the clip that stood before.
    SetClipEllipse(c, Rect(0, 0, 20, 20));
    c->FillRect(Rect(0, 0, 20, 20));
    std::set<std::pair<int, int>> p = painted(b);
    EXPECT_TRUE(p.count({10, 1}) && p.count({1, 10}) && p.count({18, 10}) && p.count({10, 18}) && p.count({10, 10}));
    EXPECT_FALSE(p.count({0, 0}) || p.count({19, 19}) || p.count({2, 2}));
    EXPECT_EQ(c->ClipRect(), Rect(0, 0, 20, 20));

    TBitmap r(20, 20);
    c = r.Canvas();
    c->Brush()->SetColor(clRed);
    SetClipRoundRect(c, Rect(0, 0, 20, 20), 10, 10);
    c->FillRect(Rect(0, 0, 20, 20));
    p = painted(r);
    EXPECT_TRUE(p.count({2, 2}) && p.count({10, 0}) && p.count({0, 10}));
    EXPECT_FALSE(p.count({0, 0}) || p.count({19, 0}) || p.count({19, 19}));
    c->ResetClip();
    EXPECT_FALSE(c->Clipping());
}

TEST(Canvas, FocusRectTogglesAndEdgesAdjust)
{
    TBitmap b(16, 16);
    TCanvas *c = b.Canvas();
    c->DrawFocusRect(Rect(2, 2, 12, 10));
    auto once = painted(b);
    EXPECT_FALSE(once.empty());
    for (const auto &[x, y] : once)
        EXPECT_TRUE(x == 2 || x == 11 || y == 2 || y == 9);
    c->DrawFocusRect(Rect(2, 2, 12, 10));
    EXPECT_TRUE(painted(b).empty());

    TRect r(0, 0, 10, 10);
    c->DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    EXPECT_EQ(c->Pixels(0, 0), TColor(ColorToRGB(clBtnShadow)));
}

TEST(Canvas, AttachedPainterIsRestoredOnDetach)
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TCanvas c;
    EXPECT_THROW(c.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    c.AttachPainter(&p);
    c.Brush()->SetColor(clBlue);
    c.SetClipRect(Rect(0, 0, 3, 3));
    c.FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(c.Pixels(2, 2), clBlue);
    c.DetachPainter();
    EXPECT_FALSE(p.hasClipping());
    p.end();
    EXPECT_EQ(img.pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::white));
}

// In the printing unit one unit is 0.1 mm and y grows upwards; texts stay upright and sit below
// their (X, Y); switching back to pixels leaves later drawing where it was.
TEST(CanvasMapMode, LowMetricMapsTenthsOfMillimetresWithYUp)
{
    TBitmap b(400, 400);
    TCanvas *C = b.Canvas();
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(0, 0, 400, 400));
    C->SetMapMode(mmLoMetric, TPoint(10, 20));
    ASSERT_EQ(C->MapMode(), mmLoMetric);
    // 254 units are one inch: 96 pixels at the bitmap's 96 dpi.
    EXPECT_EQ(C->LPtoDP(TPoint(254, -254)), TPoint(106, 116));
    EXPECT_EQ(C->DPtoLP(TPoint(106, 116)), TPoint(254, -254));
    const TRect clip = C->ClipRect();
    EXPECT_GT(clip.Top, clip.Bottom) << "the top edge is the larger y";

    C->Brush()->SetColor(clBlack);
    C->FillRect(TRect(0, -254, 254, 0));
    TRect calc(0, 0, 1000, 0);
    C->Font()->SetHeight(-50);
    const int h = C->DrawText("a\nb", calc, DT_CALCRECT);
    EXPECT_EQ(calc.Bottom, -h) << "lines run downwards, to smaller y";
    C->SetMapMode(mmText);
    EXPECT_EQ(C->MapMode(), mmText);
    C->SetPixels(300, 300, clBlack);

    const auto px = painted(b);
    EXPECT_TRUE(px.count({10, 20}) && px.count({105, 115}));
    EXPECT_FALSE(px.count({9, 20}) || px.count({106, 116}) || px.count({10, 19}));
    EXPECT_TRUE(px.count({300, 300}));
    EXPECT_EQ(px.size(), size_t(96 * 96 + 1));

    // A text drawn in the printing unit reads the same as one drawn in pixels: upright.
    TBitmap t1(200, 60), t2(200, 60);
    for (TBitmap *t : {&t1, &t2}) {
        t->Canvas()->Brush()->SetColor(clWhite);
        t->Canvas()->FillRect(TRect(0, 0, 200, 60));
        t->Canvas()->Brush()->SetStyle(bsClear);
    }
    t1.Canvas()->Font()->SetHeight(-20);
    t1.Canvas()->TextOut(5, 5, "Tg");
    t2.Canvas()->SetMapMode(mmLoMetric, TPoint(5, 5));
    t2.Canvas()->Font()->SetHeight(-std::lround(20 * 254 / 96.0));
    t2.Canvas()->TextOut(0, 0, "Tg");
    t2.Canvas()->SetMapMode(mmText);
    const auto a = painted(t1), c = painted(t2);
    ASSERT_FALSE(a.empty());
    // The same ink rows: the text hangs below its point in both, the descender at the bottom.
    auto rows = [](const std::set<std::pair<int, int>> &s) {
        int lo = INT_MAX, hi = INT_MIN;
        for (auto [x, y] : s)
            lo = std::min(lo, y), hi = std::max(hi, y);
        return std::pair(lo, hi);
    };
    EXPECT_NEAR(rows(c).first, rows(a).first, 2);
    EXPECT_NEAR(rows(c).second, rows(a).second, 2);
    EXPECT_NEAR(double(c.size()), double(a.size()), a.size() * 0.5);
}
