/*
 * Draws lines, shapes, text and pictures through a QPainter, using the canvas's own pen, brush and
 * font. Drawing calls get the painter from ready(), which throws if it is not active, and then
 * apply the tools they need, since painter state is shared between calls. The painter is either an
 * outside one lent between AttachPainter and DetachPainter or one the canvas creates on demand and
 * owns. Measuring calls use Painter() directly and manage without an active one. In the mmLoMetric
 * mode y grows upwards, so text calls run again inside flippedText to come out upright.
 */
#include "framework/graphics/Graphics.h"
#include "framework/rtl/SysUtils.h"
#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QtMath>
#include <cmath>
#include <optional>

namespace {

// Left 2 and Right 10 make a width of 8, covering columns 2 to 9.
QRect qrect(const TRect &r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

QPainter::CompositionMode compositionOf(TPenMode m)
{
    switch (m) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    // Modes not listed draw plainly over what is there.
    default: return QPainter::CompositionMode_SourceOver;
    }
}

QBrush qbrushOf(const TBrush *b)
{
    Qt::BrushStyle s = Qt::SolidPattern;
    switch (b->Style()) {
    case bsClear: s = Qt::NoBrush; break;
    case bsHorizontal: s = Qt::HorPattern; break;
    case bsVertical: s = Qt::VerPattern; break;
    case bsFDiagonal: s = Qt::FDiagPattern; break;
    case bsBDiagonal: s = Qt::BDiagPattern; break;
    case bsCross: s = Qt::CrossPattern; break;
    case bsDiagCross: s = Qt::DiagCrossPattern; break;
    default: break;
    }
    return QBrush(ColorToQColor(b->Color()), s);
}

// Splits text on &-prefixes: "&&" is a literal ampersand, a single "&" is dropped.
QString stripPrefix(const QString &s)
{
    // "&File" becomes "File" and "A&&B" becomes "A&B"; an ampersand at the very end is dropped.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

} // namespace

TCanvas::TCanvas() : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {}

TCanvas::~TCanvas()
{
    // The outside painter belongs to its paint event; only our own one ends here.
    own_.reset();
}

void TCanvas::AttachPainter(QPainter *painter)
{
    // Whatever painter was in use is let go first, the canvas's own included. The save() below is
    // matched by the restore() in DetachPainter, so the lender gets its painter back as it was.
    DetachPainter();
    FreeHandle();
    external_ = painter;
    if (external_)
        external_->save();
}

void TCanvas::DetachPainter()
{
    if (!external_)
        return;
    // States that drawing code left saved are popped first; otherwise the restore() below would
    // undo one of those instead of the save made on attaching.
    while (saveDepth_ > 0)
        RestoreState();
    external_->restore();
    external_ = nullptr;
    // The restore has dropped the metric transform, so the mode has to say so too.
    mapMode_ = mmText;
}

void TCanvas::FreeHandle()
{
    mapMode_ = mmText;
    if (own_) {
        // Saved states end with the painter, so the count is zeroed without restoring them one by
        // one.
        saveDepth_ = 0;
        if (own_->isActive())
            own_->end();
        own_.reset();
    }
}

QPainter *TCanvas::Painter()
{
    // A lent painter takes precedence. Otherwise one is created at the first need and kept until
    // FreeHandle; the result is null when CreatePainter gives none.
    if (external_)
        return external_;
    if (!own_) {
        QPainter *p = CreatePainter();
        if (!p)
            return nullptr;
        own_.reset(p);
    }
    return own_.get();
}

bool TCanvas::HandleAllocated() const { return external_ || own_; }

// Unlike HandleAllocated, this creates a painter if there is none yet.
intptr_t TCanvas::Handle() { return reinterpret_cast<intptr_t>(Painter()); }

QPainter *TCanvas::ready()
{
    QPainter *p = Painter();
    if (!p || !p->isActive())
        throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    // Every drawing call comes here: a hint set again to what it is still updates the engine.
    const QPainter::RenderHints hints = p->renderHints();
    // Without antialiasing, lines and fills cover whole pixels, on which the pixel arithmetic of
    // the shapes below relies.
    if (hints.testFlag(QPainter::Antialiasing))
        p->setRenderHint(QPainter::Antialiasing, false);
    if (!hints.testFlag(QPainter::TextAntialiasing))
        p->setRenderHint(QPainter::TextAntialiasing, true);
    return p;
}

Qt::PenStyle PenStyleToQt(TPenStyle Style)
{
    switch (Style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// Keeps two finished pens that differ only in their caps and rebuilds both when the colour, width,
// style or cosmetic state has changed, so a run of lines with one pen builds it once.
void TCanvas::applyPen(QPainter *p, bool SquareCap)
{
    if (pen_->Style() == psClear) {
        p->setPen(Qt::NoPen);
    } else {
        // Like a printer, a pen thinner than a pixel still draws a whole pixel.
        const bool cosmetic = mapMode_ == mmLoMetric && pen_->Width() * std::min(mapScaleX_, mapScaleY_) < 1;
        // A system colour follows the palette: the colour made is compared, not its name.
        const QColor color = ColorToQColor(pen_->Color());
        if (!madeFrom_.Valid || madeFrom_.Color != color || madeFrom_.Width != pen_->Width() ||
            madeFrom_.Style != pen_->Style() || madeFrom_.Cosmetic != cosmetic) {
            QPen pen(color);
            // Width 0 is raised to 1, because Qt gives a pen of width 0 a meaning of its own: one
            // pixel under any transform.
            pen.setWidth(std::max(1, pen_->Width()));
            // A cosmetic pen ignores the transform. At 96 dpi one unit is about 0.38 pixel, so a
            // pen of width 2 comes to 0.76 and is made cosmetic, while width 3 comes to 1.13 and
            // is scaled as usual.
            if (cosmetic)
                pen.setCosmetic(true), pen.setWidth(1);
            pen.setCapStyle(Qt::FlatCap);
            // Mitred joins keep the corners of rectangles square.
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setStyle(PenStyleToQt(pen_->Style()));
            madePen_ = pen;
            pen.setCapStyle(Qt::SquareCap);
            squarePen_ = pen;
            madeFrom_ = {color, pen_->Width(), pen_->Style(), cosmetic, true};
        }
        p->setPen(SquareCap ? squarePen_ : madePen_);
    }
    // The painter has one mode for everything, so the pen's mode also governs the brush fill of
    // the shape drawn next.
    p->setCompositionMode(compositionOf(pen_->Mode()));
}

void TCanvas::applyBrush(QPainter *p) { p->setBrush(qbrushOf(brush_.get())); }

void TCanvas::applyFont(QPainter *p)
{
    // Text takes its colour from the painter's pen, so this replaces what applyPen set; shapes
    // have to apply the pen again afterwards. The mode is reset because an earlier shape may have
    // left a raster operation in place.
    p->setFont(font_->ToQFont());
    p->setPen(ColorToQColor(font_->Color()));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A clear brush leaves what is behind the text visible.
void TCanvas::fillTextBackground(QPainter *p, const QRect &r)
{
    if (brush_->Style() != bsClear)
        p->fillRect(r, ColorToQColor(brush_->Color()));
}

// ---------------------------------------------------------------------------------------------
// Lines and shapes

void TCanvas::MoveTo(int X, int Y) { penPos_ = TPoint(X, Y); }

void TCanvas::LineTo(int X, int Y)
{
    QPainter *p = ready();
    const TPoint from = penPos_;
    // Moved before any return below, so a line of no length or one with a clear pen still moves
    // the position.
    penPos_ = TPoint(X, Y);
    int dx = X - from.X, dy = Y - from.Y;
    // The number of pixel steps along the longer axis.
    int n = std::max(std::abs(dx), std::abs(dy));
    // A thin line stops one step short of its end point; the square cap makes Qt draw both
    // ends of what is left, whichever way the line runs.
    const bool thin = n != 0 && pen_->Style() != psClear && pen_->Width() <= 1;
    applyPen(p, thin);
    if (n == 0 || pen_->Style() == psClear)
        return;
    if (!thin) {
        p->drawLine(from.X, from.Y, X, Y);
        return;
    }
    // Shortens each axis by one step in n. From (0, 0) to (10, 5), n is 10, dx becomes 9 and dy
    // 4.5, rounded to 5, so the line ends at (9, 5).
    auto step = [&](int d) { return int(std::lround(double(d) * (n - 1) / n)); };
    QPoint last(from.X + step(dx), from.Y + step(dy));
    // With n at 1 nothing but the starting pixel is left, which is drawn as a point.
    if (last == QPoint(from.X, from.Y))
        p->drawPoint(last);
    else
        p->drawLine(QPoint(from.X, from.Y), last);
}

// Each thin segment leaves out its end pixel and the next one starts there, so joints are drawn
// once, which matters for the inverting pen modes. The very last point stays undrawn.
void TCanvas::Polyline(const std::vector<TPoint> &Points)
{
    if (Points.empty())
        return;
    MoveTo(Points[0].X, Points[0].Y);
    for (size_t i = 1; i < Points.size(); ++i)
        LineTo(Points[i].X, Points[i].Y);
}

void TCanvas::Polygon(const std::vector<TPoint> &Points)
{
    QPainter *p = ready();
    applyPen(p);
    applyBrush(p);
    QPolygon poly;
    for (const TPoint &pt : Points)
        poly << QPoint(pt.X, pt.Y);
    // Qt closes the outline itself, so the first point need not be repeated.
    p->drawPolygon(poly);
}

void TCanvas::FillRect(const TRect &R)
{
    QPainter *p = ready();
    // Checked after ready(), so a canvas that cannot draw throws even when there would be nothing
    // to fill.
    if (R.IsEmpty() || brush_->Style() == bsClear)
        return;
    // Fills are not subject to the pen's mode, which an earlier shape may have left set.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A solid fill by colour makes no brush: gradients fill many bands one after another.
    if (brush_->Style() == bsSolid)
        p->fillRect(qrect(R), ColorToQColor(brush_->Color()));
    else
        p->fillRect(qrect(R), qbrushOf(brush_.get()));
}

// The frame is one pixel wide and takes the colour of the brush, not of the pen.
void TCanvas::FrameRect(const TRect &R)
{
    QPainter *p = ready();
    if (R.IsEmpty() || brush_->Style() == bsClear)
        return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor c = ColorToQColor(brush_->Color());
    int w = R.Width(), h = R.Height();
    // The last row and column inside R are Bottom - 1 and Right - 1, so the frame does not spill
    // over the exclusive edges.
    p->fillRect(R.Left, R.Top, w, 1, c);
    p->fillRect(R.Left, R.Bottom - 1, w, 1, c);
    p->fillRect(R.Left, R.Top, 1, h, c);
    p->fillRect(R.Right - 1, R.Top, 1, h, c);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    QPainter *p = ready();
    // The corners may be given in either order.
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    if (X2 - X1 < 1 || Y2 - Y1 < 1)
        return;
    if (pen_->Style() == psClear) {
        // Without a pen the filled area is one pixel smaller each way.
        if (brush_->Style() != bsClear)
            p->fillRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), qbrushOf(brush_.get()));
        return;
    }
    applyPen(p);
    applyBrush(p);
    int w = pen_->Width();
    if (w > 1 && pen_->Style() == psInsideFrame) {
        // Qt centres a stroke on its path, so the path moves inwards by half the pen. With X1 0,
        // X2 20 and a width of 4 it runs from 2 to 18, and the strokes cover 0 to 4 and 16 to 20.
        int h = w / 2;
        p->drawRect(QRect(X1 + h, Y1 + h, X2 - X1 - w, Y2 - Y1 - w));
    } else {
        // Qt puts the right edge at x plus width, hence one less: X1 0 and X2 10 give a width of 9
        // and an outline from column 0 to column 9.
        p->drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
    }
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    QPainter *p = ready();
    applyPen(p);
    applyBrush(p);
    // X3 and Y3 are the full width and height of the corner ellipse, while Qt expects radii.
    p->drawRoundedRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), X3 / 2.0, Y3 / 2.0);
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    QPainter *p = ready();
    applyPen(p);
    applyBrush(p);
    p->drawEllipse(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
}

namespace {
// Angle in 1/16 degree of the ray from the centre of r through (x, y), counter-clockwise.
int rayAngle16(const QRect &r, int x, int y)
{
    double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
    // The y difference is negated because y grows downwards on the device. A point straight above
    // the centre gives 90 degrees, returned as 1440.
    double a = std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
    return int(std::lround(a * 16));
}
int spanOf(int a0, int a1)
{
    // The remainder keeps the sign of the difference, so a span that is not positive gets a full
    // turn added. From 1440 to 0 is -1440, which becomes 4320, or 270 degrees counter-clockwise;
    // two equal angles give the whole ellipse.
    int span = (a1 - a0) % (360 * 16);
    if (span <= 0)
        span += 360 * 16;
    return span;
}
} // namespace

// Runs counter-clockwise from the ray through (X3, Y3) to the one through (X4, Y4). The points
// only give directions and need not lie on the ellipse.
void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    QPainter *p = ready();
    applyPen(p);
    QRect r(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    int a0 = rayAngle16(r, X3, Y3);
    p->drawArc(r, a0, spanOf(a0, rayAngle16(r, X4, Y4)));
}

// The same sweep as Arc, closed by two radii to the centre and filled with the brush.
void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    QPainter *p = ready();
    applyPen(p);
    applyBrush(p);
    QRect r(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    int a0 = rayAngle16(r, X3, Y3);
    p->drawPie(r, a0, spanOf(a0, rayAngle16(r, X4, Y4)));
}

void TCanvas::DrawFocusRect(const TRect &R)
{
    QPainter *p = ready();
    if (R.IsEmpty())
        return;
    // A dotted frame drawn by inverting every other pixel, so a second call removes it.
    p->save();
    // XOR with white flips all the colour bits, so drawing the same points again restores them.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setPen(QPen(Qt::white, 1));
    // Each pixel may be listed only once, as a second XOR would cancel the first. That is why the
    // corners belong to the two horizontal loops alone.
    QPolygon dots;
    for (int x = R.Left; x < R.Right; x += 2) {
        dots << QPoint(x, R.Top);
        // A pixel gets a dot where its column and row offsets add up to an even number. In a
        // rectangle 4 high the bottom row has offset 3, so its dots fall on odd columns, which the
        // next loop adds. The first test keeps a rectangle one pixel high from listing its only
        // row twice.
        if (R.Bottom - 1 > R.Top && ((x - R.Left + R.Height() - 1) % 2) == 0)
            dots << QPoint(x, R.Bottom - 1);
    }
    for (int x = R.Left + 1; x < R.Right; x += 2)
        if (R.Bottom - 1 > R.Top && ((x - R.Left + R.Height() - 1) % 2) == 0)
            dots << QPoint(x, R.Bottom - 1);
    // Starts below the top row and stops before the bottom one, leaving both to the loops above.
    for (int y = R.Top + 2; y < R.Bottom - 1; y += 2) {
        dots << QPoint(R.Left, y);
        if (R.Right - 1 > R.Left && ((R.Width() - 1 + y - R.Top) % 2) == 0)
            dots << QPoint(R.Right - 1, y);
    }
    for (int y = R.Top + 1; y < R.Bottom - 1; y += 2)
        if (R.Right - 1 > R.Left && ((R.Width() - 1 + y - R.Top) % 2) == 0)
            dots << QPoint(R.Right - 1, y);
    p->drawPoints(dots);
    p->restore();
}

void TCanvas::DrawEdge(TRect &R, uint32_t Edge, uint32_t Flags)
{
    QPainter *p = ready();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Work is done on a copy; the caller's rectangle changes only with BF_ADJUST.
    TRect r = R;
    // Draws one ring a pixel wide and then shrinks r, so that the next ring lands inside it.
    auto ring = [&](TColor topLeft, TColor bottomRight) {
        if (r.IsEmpty())
            return;
        QColor tl = ColorToQColor(topLeft), br = ColorToQColor(bottomRight);
        if (Flags & BF_TOP) p->fillRect(r.Left, r.Top, r.Width(), 1, tl);
        if (Flags & BF_LEFT) p->fillRect(r.Left, r.Top, 1, r.Height(), tl);
        // Bottom and right are drawn after top and left, so they decide the colour of the corners
        // they share with them.
        if (Flags & BF_BOTTOM) p->fillRect(r.Left, r.Bottom - 1, r.Width(), 1, br);
        if (Flags & BF_RIGHT) p->fillRect(r.Right - 1, r.Top, 1, r.Height(), br);
        // Only the sides that were drawn move in. With all four sides and two rings, 0, 0, 20, 20
        // ends as 2, 2, 18, 18.
        if (Flags & BF_LEFT) ++r.Left;
        if (Flags & BF_TOP) ++r.Top;
        if (Flags & BF_RIGHT) --r.Right;
        if (Flags & BF_BOTTOM) --r.Bottom;
    };
    // The outer ring has to come first because each ring uses up the outermost pixels. Where
    // raised and sunken are both asked for, raised wins.
    if (Edge & BDR_RAISEDOUTER) ring(cl3DLight, cl3DDkShadow);
    else if (Edge & BDR_SUNKENOUTER) ring(clBtnShadow, clBtnHighlight);
    if (Edge & BDR_RAISEDINNER) ring(clBtnHighlight, clBtnShadow);
    else if (Edge & BDR_SUNKENINNER) ring(cl3DDkShadow, cl3DLight);
    if ((Flags & BF_MIDDLE) && !r.IsEmpty())
        p->fillRect(qrect(r), ColorToQColor(clBtnFace));
    if (Flags & BF_ADJUST)
        R = r;
}

// ---------------------------------------------------------------------------------------------
// Text

void TCanvas::drawTextRaw(QPainter *p, int X, int Y, const QString &Text)
{
    // Qt places text by its baseline, while Y is the top of the line, so the ascent is added. The
    // metrics come from the painter's device, whose resolution affects them.
    QFontMetrics fm(p->font(), p->device());
    p->drawText(QPoint(X, Y + fm.ascent()), Text);
}

// Runs Fn with the y axis turned back so that glyphs are not mirrored, and returns true when it
// has done so. Fn calls the same text method again with negated y values; as the mode then reads
// mmText, that inner call gets false here and draws.
bool TCanvas::flippedText(const std::function<void()> &Fn)
{
    if (mapMode_ != mmLoMetric)
        return false;
    QPainter *p = ready();
    p->save();
    p->scale(1, -1);
    mapMode_ = mmText;
    try {
        Fn();
    } catch (...) {
        // The mode and the painter's state are put back on this path too, or later calls would
        // draw with a transform that the mode does not match.
        mapMode_ = mmLoMetric;
        p->restore();
        throw;
    }
    mapMode_ = mmLoMetric;
    p->restore();
    return true;
}

void TCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (flippedText([&] { TextOut(X, -Y, Text); })) {
        // The inner call left the pen position in flipped coordinates.
        penPos_.Y = -penPos_.Y;
        return;
    }
    QPainter *p = ready();
    applyFont(p);
    QFontMetrics fm(p->font(), p->device());
    int w = fm.horizontalAdvance(Text), h = fm.height();
    if (font_->Orientation() != 0) {
        p->save();
        p->translate(X, Y);
        // Orientation is in tenths of a degree counter-clockwise, while Qt turns clockwise for
        // positive angles.
        p->rotate(-font_->Orientation() / 10.0);
        fillTextBackground(p, QRect(0, 0, w, h));
        drawTextRaw(p, 0, 0, Text);
        p->restore();
        double a = font_->Orientation() / 10.0 * M_PI / 180.0;
        // The position moves along the slanted baseline direction: at 900 the text runs straight
        // up and Y falls by its width w.
        penPos_ = TPoint(X + int(std::lround(w * std::cos(a))), Y - int(std::lround(w * std::sin(a))));
        return;
    }
    fillTextBackground(p, QRect(X, Y, w, h));
    drawTextRaw(p, X, Y, Text);
    penPos_ = TPoint(X + w, Y);
}

void TCanvas::TextRect(const TRect &R, int X, int Y, const QString &Text)
{
    // In the metric mode Top is the larger y: Top 100 and Bottom 40 become -100 and -40, an
    // ordinary rectangle 60 high.
    if (flippedText([&] { TextRect(TRect(R.Left, -R.Top, R.Right, -R.Bottom), X, -Y, Text); }))
        return;
    QPainter *p = ready();
    applyFont(p);
    p->save();
    // Intersecting keeps any clip the caller has set, and the restore() below removes only this
    // one.
    p->setClipRect(qrect(R), Qt::IntersectClip);
    // The whole rectangle is filled, not just the area behind the text.
    fillTextBackground(p, qrect(R));
    drawTextRaw(p, X, Y, Text);
    p->restore();
}

int TCanvas::TextWidth(const QString &Text) { return TextExtent(Text).cx; }

// The height is the font's line height whatever the text: measuring the text's width for it
// would lay out the whole string.
int TCanvas::TextHeight(const QString &)
{
    QPainter *p = Painter();
    const QFont f = font_->ToQFont();
    return ((p && p->isActive()) ? QFontMetrics(f, p->device()) : QFontMetrics(f)).height();
}

namespace {

// TextExtent's metrics of the last font and device, and the widths of texts measured with them:
// sizing many cells measures the same few texts over and over. A width depends on the font, the
// device's resolution and the text alone, so one memo serves every canvas.
struct TExtentMemo
{
    // What the Qt font is made of (TFont::ToQFont), and the device measured on.
    QString Name;
    int Height = 0;
    TFontStyles Style;
    TFontPitch Pitch = fpDefault;
    // The address is only compared, and the resolution beside it, since a later device may come to
    // lie at the same address.
    const QPaintDevice *Device = nullptr;
    int Dpi = 0;
    // Empty until the first measurement, because QFontMetrics cannot be made without a font.
    std::optional<QFontMetrics> Metrics;
    QHash<QString, int> Widths;
};

} // namespace

TSize TCanvas::TextExtent(const QString &Text)
{
    QPainter *p = Painter();
    // Without an active painter the text is measured with plain font metrics, and a null device
    // then stands in the memo's key.
    const QPaintDevice *device = p && p->isActive() ? p->device() : nullptr;
    const int dpi = device ? device->logicalDpiY() : 0;
    // Never freed: freeing the metrics once the application's fonts are gone would touch them.
    thread_local TExtentMemo &m = *new TExtentMemo;
    if (!m.Metrics || m.Name != font_->Name() || m.Height != font_->Height() || m.Style != font_->Style() ||
        m.Pitch != font_->Pitch() || m.Device != device || m.Dpi != dpi) {
        const QFont f = font_->ToQFont();
        m.Metrics.emplace(device ? QFontMetrics(f, const_cast<QPaintDevice *>(device)) : QFontMetrics(f));
        m.Name = font_->Name();
        m.Height = font_->Height();
        m.Style = font_->Style();
        m.Pitch = font_->Pitch();
        m.Device = device;
        m.Dpi = dpi;
        // Widths taken with the former font or device no longer hold.
        m.Widths.clear();
    }
    auto it = m.Widths.constFind(Text);
    if (it == m.Widths.constEnd()) {
        // A bounded memo: texts that never come again do not pile up.
        if (m.Widths.size() >= 4096)
            m.Widths.clear();
        // The iterator is assigned afresh, as clearing the hash has made the old one invalid.
        it = m.Widths.insert(Text, m.Metrics->horizontalAdvance(Text));
    }
    return TSize{*it, m.Metrics->height()};
}

namespace {

// Trailing spaces of a wrapped line would otherwise count in its width and shift centred or
// right-aligned text.
QString chopSpaces(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

struct TextLayout
{
    QFontMetrics fm;
    bool expandTabs;
    mutable int tabWidth_ = 0;
    int tabWidth() const
    {
        // Worked out at the first tab, with 0 meaning not yet known. The minimum of 1 also keeps
        // the tab arithmetic from dividing by zero.
        if (tabWidth_ == 0)
            tabWidth_ = 8 * std::max(1, fm.averageCharWidth());
        return tabWidth_;
    }

    int width(const QString &s) const
    {
        if (!expandTabs || !s.contains(QLatin1Char('\t')))
            return fm.horizontalAdvance(s);
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // A tab moves on to the next stop even from a position already on one: with stops
            // every 40, 37 goes to 40 and 40 goes to 80.
            if (i > 0)
                x = (x / tabWidth() + 1) * tabWidth();
            x += fm.horizontalAdvance(parts[i]);
        }
        return x;
    }

};

// The lines of one paragraph word-wrapped to MaxWidth, one at a time, so that a drawing that stops
// early measures no more of it; long words are split only when BreakWords.
class TWrap
{
public:
    // Lay and Para are kept by reference, so both have to outlive this object.
    TWrap(const TextLayout &Lay, const QString &Para, int MaxWidth, bool BreakWords)
        : lay_(Lay), para_(Para), maxWidth_(MaxWidth), breakWords_(BreakWords)
    {
    }

    // Works as a state machine that resumes where the last line ended: sScan picks the next word
    // and the spaces after it, sPlace adds them to the line, sBreak cuts a word that may be too
    // long. With room for five equal characters, "aa bb cc" gives "aa bb" and then "cc".
    bool Next(QString &Line)
    {
        for (;;) {
            switch (state_) {
            case sScan: {
                // The end of the paragraph gives out what is left, so an empty paragraph still
                // yields one empty line.
                if (i_ >= para_.size()) {
                    Line = chopSpaces(line_);
                    state_ = sDone;
                    return true;
                }
                qsizetype j = i_;
                while (j < para_.size() && para_[j] != QLatin1Char(' '))
                    ++j;
                next_ = j;
                while (next_ < para_.size() && para_[next_] == QLatin1Char(' '))
                    ++next_;
                word_ = para_.mid(i_, j - i_);
                gap_ = para_.mid(j, next_ - j);
                // Set before the return below, so that the word that did not fit is placed on the
                // new line by the next call.
                state_ = sPlace;
                // The spaces after the word are not measured, so they may hang over the edge. The
                // first word of a line is not tested here, or a word wider than the line would
                // hold up the loop.
                if (!line_.isEmpty() && lay_.width(line_ + word_) > maxWidth_) {
                    Line = chopSpaces(line_);
                    line_.clear();
                    return true;
                }
                break;
            }
            case sPlace:
                // Without word breaking, a word that is too long goes in whole and runs past the
                // width.
                if (line_.isEmpty() && breakWords_) {
                    state_ = sBreak;
                } else {
                    place();
                }
                break;
            case sBreak: {
                // A short word is measured whole; a long one is not, for each of its lines: that
                // made wrapping a long word quadratic in its length.
                const bool shortWord = word_.size() <= 32;
                // The word is empty where the paragraph starts with spaces; placing it takes those
                // spaces along.
                if (word_.isEmpty() || (shortWord && lay_.width(word_) <= maxWidth_)) {
                    place();
                    break;
                }
                const qsizetype n = fitting(word_, shortWord);
                if (n == word_.size()) {
                    place();
                    break;
                }
                // At least one character to a line, however narrow.
                const qsizetype cut = std::max<qsizetype>(n, 1);
                Line = word_.left(cut);
                word_ = word_.mid(cut);
                // The state stays sBreak, so the next call carries on with the rest of this word.
                return true;
            }
            case sDone:
                return false;
            }
        }
    }

private:
    enum { sScan, sPlace, sBreak, sDone } state_ = sScan;
    const TextLayout &lay_;
    const QString &para_;
    const int maxWidth_;
    const bool breakWords_;
    qsizetype i_ = 0, next_ = 0;
    QString line_, word_, gap_;

    void place()
    {
        line_ += word_ + gap_;
        // Only placing a word moves the scan forward, so a line ended early does not lose the word
        // still waiting.
        i_ = next_;
        state_ = sScan;
    }

    // The length of W's longest prefix no wider than the line, prefixes growing no narrower:
    // doubled up to a prefix that does not fit, then halved down to the last one that does.
    // WholeTooWide: W was measured whole already and does not fit.
    qsizetype fitting(const QString &W, bool WholeTooWide) const
    {
        auto fits = [&](qsizetype n) { return lay_.width(W.left(n)) <= maxWidth_; };
        // With 11 characters fitting out of 100, lengths 1, 2, 4 and 8 fit and 16 does not;
        // between 8 and 16 the halving then tries 12, 10 and 11 and ends at 11.
        qsizetype lo = 0, hi = 1;
        while (hi < W.size() && fits(hi)) {
            lo = hi;
            hi *= 2;
        }
        // Doubling has run past the end, so the whole word is still to be tested, unless the
        // caller knows that it does not fit.
        if (hi >= W.size()) {
            if (!WholeTooWide && fits(W.size()))
                return W.size();
            hi = W.size();
        }
        // From here on lo is a length that fits and hi one that does not.
        while (hi - lo > 1) {
            const qsizetype mid = lo + (hi - lo) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        return lo;
    }
};

// The lines DrawText lays out, in order and one at a time.
class TTextLines
{
public:
    TTextLines(const TextLayout &Lay, const QString &Text, uint32_t Format, int Width)
        : lay_(Lay), format_(Format), width_(std::max(1, Width))
    {
        // The pair "\r\n" is replaced first so that it makes one space, not two.
        if (Format & DT_SINGLELINE)
            paras_ << QString(Text).replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        else
            paras_ = LfLineBreaks(Text).split(QLatin1Char('\n'));
    }

    bool Next(QString &Line)
    {
        for (;;) {
            // The current paragraph is used up before the next one is taken.
            if (wrap_ && wrap_->Next(Line))
                return true;
            wrap_.reset();
            if (para_ >= paras_.size())
                return false;
            // The wrapper keeps a reference to this string, which stays valid because the list is
            // not changed after construction.
            const QString &para = paras_[para_++];
            if ((format_ & DT_SINGLELINE) || !(format_ & DT_WORDBREAK)) {
                Line = para;
                return true;
            }
            // In edit control style, words too long for a line are broken too.
            wrap_.emplace(lay_, para, width_, bool(format_ & DT_EDITCONTROL));
        }
    }

private:
    const TextLayout &lay_;
    const uint32_t format_;
    const int width_;
    QStringList paras_;
    qsizetype para_ = 0;
    std::optional<TWrap> wrap_;
};

} // namespace

// Counts every line, so the result covers the full text height even if an edit control leaves some
// undrawn. DrawTextShown gives up that count and can stop at the first line left out.
int TCanvas::DrawText(const QString &Text, TRect &R, uint32_t Format) { return drawText(Text, R, Format, true); }

void TCanvas::DrawTextShown(const QString &Text, TRect &R, uint32_t Format) { drawText(Text, R, Format, false); }

int TCanvas::DrawTextMeasured(const QString &Text, TRect &R, uint32_t Format, int Width)
{
    // A known width only makes sense for one line; for other formats it is dropped and the lines
    // are measured.
    return drawText(Text, R, Format, true, (Format & DT_SINGLELINE) ? Width : -1);
}

// Width: the single line's width when the caller knows it (-1: measured here).
int TCanvas::drawText(const QString &Text, TRect &R, uint32_t Format, bool CountAll, int Width)
{
    int flippedResult = 0;
    TRect down(R.Left, -R.Top, R.Right, -R.Bottom);
    // The text is laid out in a flipped copy of R, which is then turned back, so that a size
    // computed by DT_CALCRECT reaches the caller.
    if (flippedText([&] { flippedResult = drawText(Text, down, Format, CountAll, Width); })) {
        R = TRect(down.Left, -down.Top, down.Right, -down.Bottom);
        return flippedResult;
    }
    QPainter *p = Painter();
    const bool active = p && p->isActive();
    // Measuring works without a painter; drawing does not, so ready() throws here before any
    // layout is done.
    if (!active && !(Format & DT_CALCRECT))
        ready();
    QFont f = font_->ToQFont();
    TextLayout lay{active ? QFontMetrics(f, p->device()) : QFontMetrics(f), bool(Format & DT_EXPANDTABS)};
    QString text = (Format & DT_NOPREFIX) ? Text : stripPrefix(Text);
    const int lh = lay.fm.height();
    if (text.isEmpty()) {
        // One empty line: nothing to lay out or draw (an empty grid cell paints this way).
        if (Format & DT_CALCRECT) {
            R.Right = R.Left;
            R.Bottom = R.Top + lh;
            return lh;
        }
        applyFont(ready());
        if ((Format & DT_SINGLELINE) && (Format & DT_VCENTER))
            return (R.Height() - lh) / 2 + lh;
        if ((Format & DT_SINGLELINE) && (Format & DT_BOTTOM))
            return R.Height();
        return lh;
    }

    TTextLines source(lay, text, Format, R.Width());
    // Width stays the line's width until the line is elided.
    auto elide = [&](QString &l) {
        if ((Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && (Width >= 0 ? Width : lay.width(l)) > R.Width()) {
            l = lay.fm.elidedText(l, (Format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, std::max(0, R.Width()));
            // The known width belonged to the full text, so the shortened line has to be measured.
            Width = -1;
        }
    };
    QString l;
    int count = 0;
    // Only measures: R keeps its top left corner and takes the width of the widest line, after any
    // shortening, and the height of all lines. DT_VCENTER and DT_BOTTOM play no part.
    if (Format & DT_CALCRECT) {
        int maxw = 0;
        while (source.Next(l)) {
            elide(l);
            maxw = std::max(maxw, lay.width(l));
            ++count;
        }
        R.Right = R.Left + maxw;
        R.Bottom = R.Top + count * lh;
        return count * lh;
    }

    p = ready();
    applyFont(p);
    p->save();
    // Undone by the restore() at the end, which also brings back the caller's font and pen.
    if (!(Format & DT_NOCLIP))
        p->setClipRect(qrect(R), Qt::IntersectClip);
    int y = R.Top;
    if (Format & DT_SINGLELINE) {
        // Vertical alignment applies to single lines only; other text starts at the top.
        if (Format & DT_VCENTER)
            y = R.Top + (R.Height() - lh) / 2;
        else if (Format & DT_BOTTOM)
            y = R.Bottom - lh;
    }
    bool shown = true;
    while (source.Next(l)) {
        ++count;
        if (!shown)
            continue;
        // An edit control leaves out a last line that would only partly show; the lines below it
        // are laid out only to count them.
        if ((Format & DT_EDITCONTROL) && y > R.Top && y + lh > R.Bottom) {
            // The first line starts at R.Top and so is drawn even when it does not fit whole.
            shown = false;
            if (!CountAll)
                break;
            continue;
        }
        elide(l);
        // Measuring shapes the text again; a left-aligned line on a clear background needs no width.
        const bool measure = (Format & (DT_CENTER | DT_RIGHT)) || brush_->Style() != bsClear;
        // Left at 0, the width does no harm: x is then the left edge and a clear brush fills no
        // background.
        const int w = measure ? (Width >= 0 ? Width : lay.width(l)) : 0;
        int x = R.Left;
        if (Format & DT_CENTER)
            x = R.Left + (R.Width() - w) / 2;
        else if (Format & DT_RIGHT)
            x = R.Right - w;
        fillTextBackground(p, QRect(x, y, w, lh));
        if (lay.expandTabs && l.contains(QLatin1Char('\t'))) {
            int cx = x;
            const QStringList parts = l.split(QLatin1Char('\t'));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // Stops are counted from the start of the line, not from the canvas edge, as in
                // TextLayout::width, so the drawn and measured widths agree.
                if (i > 0)
                    cx = x + ((cx - x) / lay.tabWidth() + 1) * lay.tabWidth();
                drawTextRaw(p, cx, y, parts[i]);
                cx += lay.fm.horizontalAdvance(parts[i]);
            }
        } else {
            drawTextRaw(p, x, y, l);
        }
        y += lh;
    }
    p->restore();
    if (Format & DT_SINGLELINE) {
        if (Format & DT_VCENTER)
            return (R.Height() - lh) / 2 + lh;
        if (Format & DT_BOTTOM)
            return R.Height();
    }
    // Lines left out above are included in the count when CountAll is set.
    return count * lh;
}

// ---------------------------------------------------------------------------------------------
// Pictures and pixels

void TCanvas::Draw(int X, int Y, TGraphic *Graphic)
{
    // A missing or empty picture is passed over before any painter is asked for.
    if (!Graphic || Graphic->Empty())
        return;
    Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect &R, TGraphic *Graphic)
{
    if (!Graphic || Graphic->Empty())
        return;
    Graphic->Draw(this, R);
}

namespace {
QImage *imageOf(QPainter *p)
{
    // The device type is checked because the cast is only valid for a painter working on a QImage.
    // The pointer is borrowed from the painter.
    if (p && p->isActive() && p->device() && p->device()->devType() == QInternal::Image)
        return static_cast<QImage *>(p->device());
    return nullptr;
}
} // namespace

void TCanvas::CopyRect(const TRect &Dest, TCanvas *Canvas, const TRect &Source)
{
    QPainter *p = ready();
    if (!Canvas)
        return;
    QImage *src = Canvas->TargetImage();
    if (!src)
        src = imageOf(Canvas->Painter());
    if (!src)
        throw EInvalidGraphicOperation(QStringLiteral("Cannot copy from a canvas without pixels"));
    // The part is copied out before drawing, so source and destination may overlap in the same
    // image. Where Source reaches beyond the image, the copy holds zero pixels.
    QImage part = src->copy(qrect(Source));
    // Pixels replace what is there, alpha included, instead of being blended over it.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(qrect(Dest), part);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

TColor TCanvas::Pixels(int X, int Y)
{
    QImage *img = TargetImage();
    if (!img)
        img = imageOf(Painter());
    // TColor(-1) is the answer where there is no pixel to read.
    if (!img || !img->valid(X, Y))
        return TColor(-1);
    QPainter *p = Painter();
    if (p && p->isActive()) {
        // With a painter at work the point is in its logical coordinates and has to be mapped to
        // the pixel it falls on.
        QPoint d = p->transform().map(QPoint(X, Y));
        if (!img->valid(d))
            return TColor(-1);
        return QColorToColor(img->pixelColor(d));
    }
    return QColorToColor(img->pixelColor(X, Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Color)
{
    QPainter *p = ready();
    p->save();
    // Puts the exact colour in place; going through the painter also makes the clip and the
    // transform apply.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->setPen(QPen(ColorToQColor(Color), 1));
    p->drawPoint(X, Y);
    p->restore();
}

// ---------------------------------------------------------------------------------------------
// Mapping modes

void TCanvas::SetMapMode(TMapMode v, const TPoint &DeviceOrigin)
{
    // Setting the metric mode twice would multiply the scale in twice. A different DeviceOrigin is
    // ignored in that case.
    if (v == mapMode_)
        return;
    QPainter *p = ready();
    if (v == mmLoMetric) {
        // An inch has 254 tenths of a millimetre. At 96 dpi the scale is about 0.378, so 100
        // units, one centimetre, come to about 38 pixels.
        mapScaleX_ = p->device()->logicalDpiX() / 254.0;
        mapScaleY_ = p->device()->logicalDpiY() / 254.0;
        mapOrigin_ = DeviceOrigin;
    }
    // The negative scale turns y upwards. When going back to mmText, the scale and origin stored
    // on entry build the same matrix again, and its inverse cancels it while keeping the transform
    // the painter had before.
    const QTransform toDevice(mapScaleX_, 0, 0, -mapScaleY_, mapOrigin_.X, mapOrigin_.Y);
    p->setTransform(v == mmLoMetric ? toDevice : toDevice.inverted(), true);
    mapMode_ = v;
}

TPoint TCanvas::LPtoDP(const TPoint &P)
{
    if (mapMode_ != mmLoMetric)
        return P;
    // At 96 dpi with the origin at (0, 0), the point (254, -254) lands on pixel (96, 96).
    return TPoint(int(std::lround(mapOrigin_.X + P.X * mapScaleX_)), int(std::lround(mapOrigin_.Y - P.Y * mapScaleY_)));
}

TPoint TCanvas::DPtoLP(const TPoint &P)
{
    if (mapMode_ != mmLoMetric)
        return P;
    // Rounding makes this an inexact inverse: at 96 dpi, 1 unit maps to pixel 0, which maps back
    // to 0.
    return TPoint(int(std::lround((P.X - mapOrigin_.X) / mapScaleX_)), int(std::lround((mapOrigin_.Y - P.Y) / mapScaleY_)));
}

// ---------------------------------------------------------------------------------------------
// Clipping and state

TSize TCanvas::DeviceSize()
{
    QPainter *p = Painter();
    if (!p || !p->isActive() || !p->device())
        return TSize{};
    return TSize{p->device()->width(), p->device()->height()};
}

int TCanvas::PixelsPerInchX()
{
    QPainter *p = Painter();
    // 96 is assumed while there is no active painter to ask.
    return p && p->isActive() && p->device() ? p->device()->logicalDpiX() : 96;
}

int TCanvas::PixelsPerInchY()
{
    QPainter *p = Painter();
    return p && p->isActive() && p->device() ? p->device()->logicalDpiY() : 96;
}

TRect TCanvas::ClipRect()
{
    QPainter *p = Painter();
    if (!p || !p->isActive())
        return TRect();
    QRect r;
    if (p->hasClipping()) {
        // Rounded outwards, so pixels partly inside the clip are included.
        r = p->clipBoundingRect().toAlignedRect();
    } else {
        TSize s = DeviceSize();
        // Without a clip the whole device counts, mapped back into the coordinates the caller
        // draws in.
        r = p->transform().inverted().mapRect(QRect(0, 0, s.cx, s.cy));
    }
    // With y upwards the top edge is the larger y.
    if (mapMode_ == mmLoMetric)
        return TRect(r.left(), r.top() + r.height(), r.left() + r.width(), r.top());
    // Built from width and height because QRect's own right() and bottom() are one less than the
    // exclusive edges of TRect.
    return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void TCanvas::SetClipRect(const TRect &R) { ready()->setClipRect(qrect(R), Qt::ReplaceClip); }

void TCanvas::IntersectClipRect(const TRect &R)
{
    QPainter *p = ready();
    // With no clip set there is nothing to intersect, so R becomes the clip.
    p->setClipRect(qrect(R), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const TRect &R)
{
    QPainter *p = ready();
    TRect all = ClipRect();
    // Subtracting needs a region to start from, so without a clip the whole drawable area serves.
    QRegion base = p->hasClipping() ? p->clipRegion() : QRegion(qrect(all));
    p->setClipRegion(base.subtracted(QRegion(qrect(R))), Qt::ReplaceClip);
}

void TCanvas::ResetClip() { ready()->setClipping(false); }

bool TCanvas::Clipping()
{
    QPainter *p = Painter();
    return p && p->isActive() && p->hasClipping();
}

void TCanvas::SaveState()
{
    // If ready() throws, the count below stays as it was and still matches the saved states.
    ready()->save();
    ++saveDepth_;
}

void TCanvas::RestoreState()
{
    // Surplus calls are ignored; otherwise they could pop the state that AttachPainter saved for
    // the painter's owner.
    if (saveDepth_ <= 0)
        return;
    --saveDepth_;
    if (QPainter *p = Painter())
        p->restore();
}
