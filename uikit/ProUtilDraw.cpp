// Drawing routines of the grid utilities.
#include "uikit/ProUtil.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/Controls.h"
#include "framework/controls/Layered.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"

namespace
{
// Channels are kept as signed ints because the gradient and blend code subtracts one colour's
// channel from another's, and the difference may be negative. ColorToRGB comes first so that a
// system colour is turned into real channel values before it is split.
struct Rgb
{
    int r, g, b;
    explicit Rgb(TColor c)
    {
        const TColorRef v = ColorToRGB(c);
        r = GetRValue(v);
        g = GetGValue(v);
        b = GetBValue(v);
    }
};

// Each channel is clamped before it is narrowed to a byte. Without that, a computed 300 would wrap
// round to 44 instead of stopping at 255, and a slightly negative value would turn bright.
TColor MakeColor(int64_t r, int64_t g, int64_t b)
{
    auto ch = [](int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); };
    return TColor(RGB(ch(r), ch(g), ch(b)));
}

// Pen and brush in one colour, then the rectangle.
void FillBox(TCanvas *Canvas, int l, int t, int r, int b, TColor c)
{
    // The fill itself needs just the brush. The pen matters for what follows: Line changes nothing
    // but the pen colour, so callers that draw lines straight after a box inherit the solid
    // one-pixel pen set here.
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(c);
    // A one-pixel frame in the fill colour covers what a plain fill does, at a fraction of the cost.
    Canvas->FillRect(TRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)));
}

// Callers treat the end point as exclusive and pass a coordinate one past the last pixel they
// want. Pen style and width are taken as they stand, so they have to be set beforehand.
void Line(TCanvas *Canvas, int x1, int y1, int x2, int y2, TColor c)
{
    Canvas->Pen()->SetColor(c);
    Canvas->MoveTo(x1, y1);
    Canvas->LineTo(x2, y2);
}

void Pixel(TCanvas *Canvas, int x, int y, TColor c) { Canvas->SetPixels(x, y, c); }

// Normal and any state not listed fall through to the Background tone. The result refers into
// Tones and must not outlive it.
const TColorTone &ToneOf(const TColorTones &Tones, int32_t State)
{
    switch (State) {
    case bstHot: return Tones.Hover;
    case bstDown: return Tones.Selected;
    case bstDisabled: return Tones.Disabled;
    default: return Tones.Background;
    }
}

// The sections of a level progress bar run along its length: from the left, or up from the
// bottom for a vertical bar; Across is the bar's other dimension.
TRect Section(const TRect &Bar, bool Vertical, int From, int Len)
{
    // A vertical bar counts From upwards from the bottom edge, so Top comes from the far end of
    // the section. With Bar.Bottom = 101, From = 0 and Len = 30, the section covers rows 71 up to
    // 101.
    if (Vertical)
        return Rect(Bar.Left, Bar.Bottom - From - Len, Bar.Right, Bar.Bottom - From);
    return Rect(Bar.Left + From, Bar.Top, Bar.Left + From + Len, Bar.Bottom);
}

void FillSection(TCanvas *Canvas, const TRect &S, bool Vertical, TColor Color, TColor ColorTo, bool Gradient,
                 int32_t Steps)
{
    if (S.IsEmpty())
        return;
    // Without a second colour there is nothing to shade towards, so clNone gives a flat section
    // even when Gradient is set.
    if (!Gradient || ColorTo == clNone) {
        FillBox(Canvas, S.Left, S.Top, S.Right, S.Bottom, Color);
        return;
    }
    // Split lengthwise: the first half runs from ColorTo to Color, the second back again.
    if (Vertical) {
        // The shading runs across the bar, not along its length, so Color lies on the centre line
        // and ColorTo at both long edges. An odd width gives the spare pixel to the second half: 7
        // splits into 3 and 4.
        const int mid = S.Left + S.Width() / 2;
        GradientFill(Canvas, ColorTo, Color, true, Rect(S.Left, S.Top, mid, S.Bottom), Steps);
        GradientFill(Canvas, Color, ColorTo, true, Rect(mid, S.Top, S.Right, S.Bottom), Steps);
    } else {
        const int mid = S.Top + S.Height() / 2;
        GradientFill(Canvas, ColorTo, Color, false, Rect(S.Left, S.Top, S.Right, mid), Steps);
        GradientFill(Canvas, Color, ColorTo, false, Rect(S.Left, mid, S.Right, S.Bottom), Steps);
    }
}

} // namespace

// Paints the gradient as steps + 1 flat bands, where band i has the colour i/steps of the way from
// FromColor to ToColor. With a height of 101 and a StepLimit of 20, extent is 100, steps 20 and
// size 5: bands start at 0, 5, 10 and so on up to 100, each 6 high but cut at the far edge, and
// each overpaints the last row of the one before.
void GradientFill(TCanvas *Canvas, TColor FromColor, TColor ToColor, bool Horizontal, TRect R, int32_t StepLimit)
{
    if (!Canvas || R.Bottom == R.Top)
        return;
    if (R.Bottom < R.Top)
        std::swap(R.Top, R.Bottom);
    // With one colour missing, the other fills the whole rectangle flat; with both missing,
    // nothing is painted.
    if (FromColor == clNone || ToColor == clNone) {
        const TColor c = FromColor == clNone ? (ToColor == clNone ? FromColor : ToColor) : FromColor;
        if (c != clNone)
            FillBox(Canvas, R.Left, R.Top, R.Right, R.Bottom, c);
        return;
    }
    const int extent = Horizontal ? R.Width() - 1 : R.Height() - 1;
    // Capping steps at extent keeps the bands at least one pixel apart. The lower bound of 1
    // avoids a division by zero for a one-pixel rectangle or a StepLimit of zero.
    const int steps = std::max(1, std::min(StepLimit, extent));
    const double size = double(std::max(extent, 0)) / steps;
    const Rgb f(FromColor), t(ToColor);
    const int far = Horizontal ? R.Right : R.Bottom;
    // Pen and brush end as the last band's box left them; between bands only the colour changes.
    TColor last = clNone;
    Canvas->Brush()->SetStyle(bsSolid);
    // The bound is inclusive so that the last band has exactly ToColor.
    for (int i = 0; i <= steps; ++i) {
        const TColor c = MakeColor(f.r + Round(double(i) * (t.r - f.r) / steps), f.g + Round(double(i) * (t.g - f.g) / steps),
                                   f.b + Round(double(i) * (t.b - f.b) / steps));
        const int start = (Horizontal ? R.Left : R.Top) + int(std::trunc(i * size));
        // The extra pixel closes gaps caused by truncating the start. With size 6.1875, band 5
        // starts at 30 and band 6 at 37, so band 5 must be 7 wide, not 6. The min stops the last
        // band at the edge of the rectangle.
        const int end = std::min(far, start + int(std::trunc(size + 1)));
        if (end <= start)
            continue;
        // Neighbouring bands often round to the same colour when the two ends are close, so the
        // brush is touched just when the colour really changes. Starting last at clNone makes the
        // first band set it.
        if (c != last)
            Canvas->Brush()->SetColor(c);
        last = c;
        if (Horizontal)
            Canvas->FillRect(TRect(start, R.Top, end, R.Bottom));
        else
            Canvas->FillRect(TRect(R.Left, start, R.Right, end));
    }
    // If last is still clNone no band was painted, and the pen is left as it was.
    if (last != clNone) {
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(1);
        Canvas->Pen()->SetColor(last);
    }
}

// Fills first and frames afterwards, so the border lies on top. Direction true shades from top to
// bottom, false from left to right. The fill and the border are independent: either can be left
// out by passing clNone as its colour.
void FillCellBackground(TCanvas *Canvas, const TRect &R, TColor Color, bool Fill, bool SidesOnly, TColor BorderColor,
                        bool Direction, TColor MirrorColorTo, TColor MirrorColor, TColor ColorTo)
{
    if (!Canvas)
        return;
    // Color decides for the whole fill: when it is clNone the mirror half is not painted either.
    if (Fill && Color != clNone) {
        if (MirrorColor == clNone) {
            if (ColorTo == clNone)
                FillBox(Canvas, R.Left, R.Top, R.Right, R.Bottom + 1, Color);
            else
                GradientFill(Canvas, Color, ColorTo, !Direction, R, 128);
        } else if (Direction) {
            // A mirror colour splits the cell into two separate gradients that meet at mid, Color
            // to ColorTo in the upper half and MirrorColor to MirrorColorTo in the lower. The
            // other branch does the same with left and right halves.
            const int mid = R.Top + R.Height() / 2;
            GradientFill(Canvas, Color, ColorTo, false, Rect(R.Left, R.Top, R.Right, mid), 128);
            GradientFill(Canvas, MirrorColor, MirrorColorTo, false, Rect(R.Left, mid, R.Right, R.Bottom), 128);
        } else {
            const int mid = R.Left + R.Width() / 2;
            GradientFill(Canvas, Color, ColorTo, true, Rect(R.Left, R.Top, mid, R.Bottom), 128);
            GradientFill(Canvas, MirrorColor, MirrorColorTo, true, Rect(mid, R.Top, R.Right, R.Bottom), 128);
        }
    }
    if (BorderColor == clNone)
        return;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    if (SidesOnly) {
        Line(Canvas, R.Left, R.Top, R.Left, R.Bottom, BorderColor);
        Line(Canvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom, BorderColor);
    } else {
        Canvas->Pen()->SetColor(BorderColor);
        // Rectangle also fills with the brush, so a solid one would wipe out the background just
        // painted. The style goes back to solid afterwards so that the canvas is not handed on
        // with a see-through brush.
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Rectangle(R);
        Canvas->Brush()->SetStyle(bsSolid);
    }
}

// Moves each channel along the straight line between the two colours. With red going from 0 to 200
// over a range of 0 to 50, Position 10 gives 200 / 50 * 10 = 40. A ToColor of clNone returns
// FromColor unchanged.
TColor BlendColor(TColor FromColor, TColor ToColor, int32_t RangeStart, int32_t Position, int32_t RangeEnd)
{
    // An empty range has no way from one colour to the other.
    if (ToColor == clNone || RangeEnd == RangeStart)
        return FromColor;
    const Rgb f(FromColor), t(ToColor);
    // RangeEnd is widened to double before the subtraction, so bounds far apart cannot overflow an
    // int.
    const double span = double(RangeEnd) - RangeStart;
    return MakeColor(f.r + Round((t.r - f.r) / span * Position), f.g + Round((t.g - f.g) / span * Position),
                     f.b + Round((t.b - f.b) / span * Position));
}

// Integer division rounds down, so 255 becomes 127.
TColor DarkenHalf(TColor Color)
{
    const Rgb c(Color);
    return MakeColor(c.r / 2, c.g / 2, c.b / 2);
}

// Percentage is signed and relative to each channel's own value: 20 turns 100 into 120, -30 turns
// 200 into 140, and 50 turns 200 into 300, which MakeColor cuts to 255. A channel at 0 stays 0, so
// black cannot be lightened this way.
TColor ShadeColor(TColor Color, int32_t Percentage)
{
    const Rgb c(Color);
    auto shade = [&](int v) { return Round(v + double(Percentage) * v / 100.0); };
    return MakeColor(shade(c.r), shade(c.g), shade(c.b));
}

// Builds the shape in layers that partly overlap: inside, inner highlight lines, outer edge lines,
// then corner pixels. The order matters, because the corner pixels replace ends of the lines drawn
// before them.
void DrawRoundedSelectionShape(TCanvas *Canvas, TColor FromColor, TColor ToColor, int32_t CornerType, const TRect &R,
                               TColor OuterCornerColor, TColor InnerCornerColor, TColor TopColor, TColor BottomColor,
                               TColor EdgeColor, TColor MirrorColorTo, TColor MirrorColor)
{
    if (!Canvas)
        return;
    // For R = (0, 0, 20, 20) this gives r = 19 and b = 18, so the shape's last column is 18 and
    // its last row 17.
    const int l = R.Left, t = R.Top, r = R.Right - 1, b = R.Bottom - 2; // r and b exclusive
    if (r - l < 4 || b - t < 4)
        return;
    // CornerType 0 rounds both sides, 1 the left, 2 the right, and other values neither. A side
    // that is not rounded gets no vertical lines at all: the top and bottom lines run out to its
    // edge and the shape stays open there.
    const bool rl = CornerType == 0 || CornerType == 1, rr = CornerType == 0 || CornerType == 2;
    const int mid = (t + b) / 2;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    // Inside first, so the frame lines stay on top.
    const TRect in = Rect(rl ? l + 2 : l, t + 2, rr ? r - 2 : r, b - 2);
    // At the smallest accepted height of four rows, nothing remains between the frame lines and
    // just the frame is drawn.
    if (!in.IsEmpty()) {
        if (ToColor == clNone)
            FillBox(Canvas, in.Left, in.Top, in.Right, in.Bottom, FromColor);
        else if (MirrorColor == clNone)
            GradientFill(Canvas, FromColor, ToColor, false, in, 16);
        else {
            // The mirror gradient takes the lower half, as in FillCellBackground, so the colours
            // may jump at m.
            const int m = in.Top + in.Height() / 2;
            GradientFill(Canvas, FromColor, ToColor, false, Rect(in.Left, in.Top, in.Right, m), 16);
            GradientFill(Canvas, MirrorColor, MirrorColorTo, false, Rect(in.Left, m, in.Right, in.Bottom), 16);
        }
    }
    // These lines lie one pixel inside the edge. TopColor covers the upper row and the sides down
    // to mid, BottomColor the sides from mid and the lower row.
    Line(Canvas, l + (rl ? 1 : 0), t + 1, r - (rr ? 1 : 0), t + 1, TopColor);
    if (rl)
        Line(Canvas, l + 1, t + 1, l + 1, mid, TopColor);
    if (rr)
        Line(Canvas, r - 2, t + 1, r - 2, mid, TopColor);
    Line(Canvas, l + (rl ? 1 : 0), b - 2, r - (rr ? 1 : 0), b - 2, BottomColor);
    if (rl)
        Line(Canvas, l + 1, mid, l + 1, b - 2, BottomColor);
    if (rr)
        Line(Canvas, r - 2, mid, r - 2, b - 2, BottomColor);
    // On a rounded side the edge line stops two pixels short, leaving room for the corner pixels
    // set below.
    Line(Canvas, l + (rl ? 2 : 0), t, r - (rr ? 2 : 0), t, EdgeColor);
    Line(Canvas, l + (rl ? 2 : 0), b - 1, r - (rr ? 2 : 0), b - 1, EdgeColor);
    if (rl) {
        Line(Canvas, l, t + 2, l, b - 2, EdgeColor);
        // Three pixels at the top and three at the bottom soften the corner. They include (l + 1,
        // t + 1) and (l + 1, b - 2), which the highlight lines have already coloured, so this must
        // come after them.
        for (auto [x, y] : {std::pair{l + 1, t}, {l, t + 1}, {l + 1, t + 1}, {l + 1, b - 1}, {l, b - 2}, {l + 1, b - 2}})
            Pixel(Canvas, x, y, InnerCornerColor);
        Pixel(Canvas, l, t, OuterCornerColor);
        Pixel(Canvas, l, b - 1, OuterCornerColor);
    }
    if (rr) {
        Line(Canvas, r - 1, t + 2, r - 1, b - 2, EdgeColor);
        for (auto [x, y] : {std::pair{r - 2, t}, {r - 1, t + 1}, {r - 2, t + 1}, {r - 2, b - 1}, {r - 1, b - 2}, {r - 2, b - 2}})
            Pixel(Canvas, x, y, InnerCornerColor);
        Pixel(Canvas, r - 1, t, OuterCornerColor);
        Pixel(Canvas, r - 1, b - 1, OuterCornerColor);
    }
}

// Draws the button at the right end of R, not over all of it. The themed and classic looks tell
// just disabled from everything else; hot and pressed show up in the toned look of the default
// branch.
void DrawDropDownButton(TCanvas *Canvas, uintptr_t ThemeWindow, const TRect &R, const TColorTones &Tones, int32_t State,
                        int32_t Look)
{
    if (!Canvas)
        return;
    // The button is 17 pixels wide and ends 2 pixels before the right edge: with R.Right = 100 it
    // spans 81 to 98.
    TRect b = Rect(R.Right - 17 - 2, R.Top + 1, R.Right - 2, R.Bottom - 1);
    switch (Look) {
    case blkThemed: {
        const HTHEME th = OpenThemeData(ThemeWindow, QStringLiteral("combobox"));
        DrawThemeBackground(th, Canvas, 1, State == bstDisabled ? 4 : 1, b);
        // The theme handle is opened and closed within each call, so nothing has to be kept or
        // released by the caller.
        CloseThemeData(th);
        break;
    }
    case blkClassic:
    case blkFlat:
        DrawFrameControl(Canvas, b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (State == bstDisabled ? DFCS_INACTIVE : 0) | (Look == blkFlat ? DFCS_FLAT : 0));
        break;
    default: {
        // The toned button is 14 pixels wide, as its left edge moves in by 3.
        b.Left += 3;
        FillBox(Canvas, b.Left, b.Top, b.Right, b.Bottom, ToneOf(Tones, State).BrushColor);
        // The state changes the face alone. The separator and the arrow take their colours from
        // the Background tone in every state.
        Line(Canvas, b.Left + 1, b.Top, b.Left + 1, b.Bottom, Tones.Background.BorderColor);
        Canvas->Pen()->SetColor(Tones.Background.TextColor);
        Canvas->Brush()->SetColor(Tones.Background.TextColor);
        // The arrow sits at fixed offsets from the top left of the button, so it does not move to
        // the middle of a taller cell.
        Canvas->Polygon({TPoint(b.Left + 5, b.Top + 8), TPoint(b.Left + 11, b.Top + 8), TPoint(b.Left + 8, b.Top + 11)});
        break;
    }
    }
}

// Covers all of R and, unlike the drop-down button, tells all four states apart in each look.
void DrawPushButton(TCanvas *Canvas, uintptr_t ThemeWindow, const TRect &R, const TColorTones &Tones, int32_t State,
                    int32_t Look)
{
    if (!Canvas)
        return;
    switch (Look) {
    case blkThemed: {
        const HTHEME th = OpenThemeData(ThemeWindow, QStringLiteral("button"));
        // The theme numbers its states differently from the bst constants, so they are mapped one
        // by one; anything unlisted becomes 1, the same as normal.
        const int st = State == bstHot ? 2 : State == bstDown ? 3 : State == bstDisabled ? 4 : 1;
        DrawThemeBackground(th, Canvas, 1, st, R);
        CloseThemeData(th);
        break;
    }
    case blkClassic:
    case blkFlat: {
        uint32_t st = DFCS_BUTTONPUSH | (Look == blkFlat ? DFCS_FLAT : 0);
        st |= State == bstHot ? DFCS_HOT : State == bstDown ? DFCS_PUSHED : State == bstDisabled ? DFCS_INACTIVE : 0;
        DrawFrameControl(Canvas, R, DFC_BUTTON, st);
        break;
    }
    default: {
        const TColorTone &tone = ToneOf(Tones, State);
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(1);
        Canvas->Brush()->SetColor(tone.BrushColor);
        Canvas->Pen()->SetColor(tone.BorderColor);
        Canvas->Rectangle(R);
        break;
    }
    }
}

void DrawSpinButtons(TCanvas *Canvas, uintptr_t ThemeWindow, const TRect &R, const TColorTones &Tones, int32_t State,
                     int32_t Look)
{
    if (!Canvas)
        return;
    // The pair takes a strip 15 pixels wide at the right. For R = (0, 0, 60, 22) it is (44, -1,
    // 59, 21) with mid = 10: the upper button covers rows -1 to 9, the lower one rows 11 to 20,
    // and row 10 is left as a gap between them.
    const TRect s = Rect(R.Right - 16, R.Top - 1, R.Right - 1, R.Bottom - 1);
    const int mid = (s.Top + s.Bottom) / 2;
    const TRect up = Rect(s.Left, s.Top, s.Right, mid), down = Rect(s.Left, mid + 1, s.Right, s.Bottom);
    switch (Look) {
    case blkThemed: {
        const HTHEME th = OpenThemeData(ThemeWindow, QStringLiteral("spin"));
        const int st = State == bstDisabled ? 4 : 1;
        DrawThemeBackground(th, Canvas, 1, st, up);
        DrawThemeBackground(th, Canvas, 2, st, down);
        CloseThemeData(th);
        break;
    }
    case blkClassic:
    case blkFlat: {
        const uint32_t st = (State == bstDisabled ? DFCS_INACTIVE : 0) | (Look == blkFlat ? DFCS_FLAT : 0);
        DrawFrameControl(Canvas, up, DFC_SCROLL, DFCS_SCROLLUP | st);
        DrawFrameControl(Canvas, down, DFC_SCROLL, DFCS_SCROLLDOWN | st);
        break;
    }
    default: {
        // State applies to the pair as a whole, so both buttons get the same tone.
        const TColor c = ToneOf(Tones, State).BrushColor;
        FillBox(Canvas, up.Left, up.Top, up.Right, up.Bottom, c);
        FillBox(Canvas, down.Left, down.Top, down.Right, down.Bottom, c);
        Canvas->Pen()->SetColor(clBlack);
        Canvas->Brush()->SetColor(clBlack);
        // Both arrows are placed from the top left of their own button and do not scale with its
        // height.
        const int ul = up.Left, ut = up.Top, dl = down.Left, dt = down.Top;
        Canvas->Polygon({TPoint(ul + 5, ut + 5), TPoint(ul + 9, ut + 5), TPoint(ul + 7, ut + 3)});
        Canvas->Polygon({TPoint(dl + 5, dt + 1), TPoint(dl + 9, dt + 1), TPoint(dl + 7, dt + 3)});
        break;
    }
    }
}

// Draws a two-part bar with its text centred over the split. The brush colour found on entry is
// part of the input: it colours an extra frame around the bar and is put back at the end.
void DrawCellProgress(TCanvas *Canvas, TRect R, TColor Color, TColor TextColor, TColor BKColor, TColor BKTextColor,
                      TColor BorderColor, const QString &Fmt, int32_t Max, int32_t Min, int32_t MarginY,
                      int32_t MarginX, double Position)
{
    if (!Canvas)
        return;
    const TColor entryBrush = Canvas->Brush()->Color();
    QString text;
    int64_t pct;
    // Fmt decides what Position means. With a format it is a value between Min and Max: 75 in a
    // range of 50 to 150 gives 25 percent. Without one it is the percentage itself.
    if (!Fmt.isEmpty()) {
        // The argument has to suit the conversion in the format, so a format containing d or u
        // gets a rounded integer and others the double.
        if (Fmt.contains(QLatin1Char('d'), Qt::CaseInsensitive) || Fmt.contains(QLatin1Char('u'), Qt::CaseInsensitive))
            text = Format(Fmt, {int(Round(Position))});
        else
            text = Format(Fmt, {Position});
        // An empty range is empty below its value and full from it on.
        if (Max == Min)
            pct = Position >= Max ? 100 : 0;
        else
            pct = Round((Position - Min) * 100.0 / (double(Max) - Min));
    } else {
        pct = Round(Position);
        text = IntToStr(pct) + QLatin1Char('%');
    }
    // The text is already made at this point, so just the bar is limited: a Position of 130
    // without a format reads "130%" over a full bar.
    pct = std::clamp<int64_t>(pct, 0, 100);

    // Margins larger than the cell leave an empty rectangle, and the call then ends before
    // anything is drawn.
    R = Rect(R.Left + MarginX, R.Top + MarginY, R.Right - MarginX, R.Bottom - MarginY);
    if (R.IsEmpty())
        return;
    const int split = R.Left + int(Round(double(pct) * R.Width() / 100.0));
    const TSize ext = Canvas->TextExtent(text);
    // The text position is worked out once for the whole bar, and both parts use it.
    const int tx = R.Left + (R.Width() - ext.cx) / 2, ty = R.Top + (R.Height() - ext.cy) / 2;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    const TColor fontColor = Canvas->Font()->Color();
    // Each part paints its background and then the whole text at the same place, clipped to the
    // part. Together the two calls give one text that changes colour exactly at the split, even in
    // the middle of a character.
    auto part = [&](const TRect &P, TColor bk, TColor fg) {
        if (P.IsEmpty())
            return;
        Canvas->Brush()->SetColor(bk);
        Canvas->FillRect(P);
        Canvas->Font()->SetColor(fg);
        // With a clear brush the text is drawn without a box of its own behind it.
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->TextRect(P, tx, ty, text);
        Canvas->Brush()->SetStyle(bsSolid);
    };
    part(Rect(R.Left, R.Top, split, R.Bottom), Color, TextColor);
    part(Rect(split, R.Top, R.Right, R.Bottom), BKColor, BKTextColor);
    Canvas->Font()->SetColor(fontColor);
    if (BorderColor != clNone) {
        Canvas->Brush()->SetColor(BorderColor);
        Canvas->FrameRect(R);
    }
    // This frame lies one pixel outside the bar, in the colour the canvas had on entry.
    if (entryBrush != clNone) {
        Canvas->Brush()->SetColor(entryBrush);
        Canvas->FrameRect(Rect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1));
    }
    Canvas->Brush()->SetColor(entryBrush);
}

// Percentage is limited to 0 to 100 and turned into pixel lengths along the bar. Stacked mode
// draws up to three sections, each in its own level's colours; otherwise the whole bar takes the
// colours of the level reached, either solid or in blocks.
void DrawLevelProgress(TCanvas *Canvas, TRect R, int32_t Percentage, const TLevelProgressAppearance &A)
{
    if (!Canvas || R.IsEmpty())
        return;
    // Without a border the frame takes the colour of the unfilled part and so blends in. It is
    // drawn again at the very end, over anything the bar or the text left on it.
    auto outline = [&] {
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(1);
        Canvas->Pen()->SetColor(A.ShowBorder ? A.BorderColor : A.UnCompleteColor);
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Rectangle(R);
        Canvas->Brush()->SetStyle(bsSolid);
    };
    FillBox(Canvas, R.Left, R.Top, R.Right, R.Bottom, A.UnCompleteColor);
    outline();
    const TRect bar = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    const int len = A.Vertical ? bar.Height() : bar.Width();
    const int pct = std::clamp(Percentage, 0, 100);
    // Cuts a section to what is left of the bar and drops empty or negative ones, so the callers
    // below need not check their rounding.
    auto fill = [&](int from, int n, TColor c, TColor cTo) {
        n = std::min(n, len - from);
        if (n > 0)
            FillSection(Canvas, Section(bar, A.Vertical, from, n), A.Vertical, c, cTo, A.ShowGradient, A.Steps);
    };
    auto lengthOf = [&](double p) { return int(Round(p / 100.0 * len)); };
    if (pct > 0) {
        if (A.Stacked) {
            // With levels at 70 and 90, a percentage of 95 and a length of 200, the sections are
            // 140, 40 and 10 pixels long, starting at 0, 140 and 180.
            const int p0 = std::min(pct, A.Level1Perc);
            const int l0 = lengthOf(p0);
            fill(0, l0, A.Level0Color, A.Level0ColorTo);
            if (pct > A.Level1Perc) {
                const int p1 = std::min(pct, A.Level2Perc);
                const int l1 = lengthOf(p1 - A.Level1Perc);
                fill(l0, l1, A.Level1Color, A.Level1ColorTo);
                if (pct > A.Level2Perc) {
                    // If Level2Perc is below Level1Perc, l1 comes out negative; the max keeps the
                    // last section from starting inside the first.
                    const int done = l0 + std::max(l1, 0);
                    // At 100 percent the last section takes all that remains, because the rounded
                    // parts may not add up. With a length of 10 and levels at 33 and 66, the three
                    // would be 3 pixels each and leave one uncovered.
                    const int l2 = pct >= 100 ? len - done : lengthOf(pct - A.Level2Perc);
                    fill(done, l2, A.Level3Color, A.Level3ColorTo);
                }
            }
        } else {
            // Reaching a threshold already selects the next level. With levels at 70 and 90, 69
            // uses the Level0 colours, 70 the Level1, 90 the Level2 and 100 the Level3 colours.
            TColor c = A.Level2Color, cTo = A.Level2ColorTo;
            if (pct < A.Level1Perc)
                c = A.Level0Color, cTo = A.Level0ColorTo;
            else if (pct < A.Level2Perc)
                c = A.Level1Color, cTo = A.Level1ColorTo;
            else if (pct >= 100)
                c = A.Level3Color, cTo = A.Level3ColorTo;
            if (A.CompletionSmooth) {
                fill(0, lengthOf(pct), c, cTo);
            } else {
                const int t = int(Round(double(pct) * len / 100.0));
                if (t > 9) {
                    // 7-pixel blocks on a 9-pixel pitch, starting 2 pixels inside the outline.
                    for (int from = 1; from < t; from += 9) {
                        // A remainder of one or two pixels is not drawn. For t = 50 the blocks
                        // start at 1, 10, 19, 28, 37 and 46, the last one 4 pixels long; for t =
                        // 48 the one at 46 is dropped.
                        const int rest = t - from;
                        if (rest <= 2)
                            break;
                        fill(from, std::min(7, rest), c, cTo);
                    }
                } else if (t >= 2) {
                    // Up to 9 pixels there is no room for a pattern, so one short run stands for
                    // the progress; below 2 pixels nothing shows.
                    fill(0, t - 1, c, cTo);
                }
            }
        }
    }
    if (A.ShowPercentage) {
        const QString text = IntToStr(pct) + QLatin1Char('%');
        const TColor saved = Canvas->Font()->Color();
        const int orient = Canvas->Font()->Orientation();
        if (A.Font)
            Canvas->Font()->Assign(A.Font);
        // Set after Assign, which would otherwise bring in the colour of A.Font.
        Canvas->Font()->SetColor(A.CompleteFontColor);
        Canvas->Brush()->SetStyle(bsClear);
        // Measured before the font is turned, so cx is the length along the text in both
        // directions.
        const TSize ext = Canvas->TextExtent(text);
        if (A.Vertical) {
            // Orientation counts in tenths of a degree, so 900 makes the text run upwards and its
            // anchor belongs at the lower end. In a bar 20 wide and 100 high, a text of 24 by 12
            // starts 4 pixels from the left and 38 above the bottom.
            Canvas->Font()->SetOrientation(900);
            Canvas->TextOut(R.Left + (R.Width() - ext.cy) / 2, R.Bottom - (R.Height() - ext.cx) / 2, text);
        } else {
            Canvas->TextOut(R.Left + (R.Width() - ext.cx) / 2, R.Top + (R.Height() - ext.cy) / 2, text);
        }
        Canvas->Font()->SetOrientation(orient);
        Canvas->Font()->SetColor(saved);
        Canvas->Brush()->SetStyle(bsSolid);
    }
    outline();
}

// Draws a bar that grows from the middle of the cell, to the right for positive and to the left
// for negative values.
void DrawCenteredBar(TCanvas *Canvas, TRect R, double Value, TColor PosColor, TColor NegColor, bool ShowValue,
                     double Range)
{
    if (!Canvas)
        return;
    R = Rect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
    // Written as a negation so that a NaN range is turned away along with zero and negative ones,
    // before the division below.
    if (R.IsEmpty() || !(Range > 0))
        return;
    const int c = R.Width() / 2;
    // Limits the printed number as well as the bar: 150 with a Range of 100 shows as 100.
    Value = std::clamp(Value, -Range, Range);
    // x is the signed length from the centre. At a width of 100, a Value of -40 and a Range of 100
    // give x = -20, so the bar covers 30 to 50. A value that rounds to 0 pixels draws no bar.
    const int x = int(Round(c * Value / Range));
    if (x < 0)
        FillBox(Canvas, R.Left + c + x, R.Top, R.Left + c, R.Bottom, NegColor);
    else if (x > 0)
        FillBox(Canvas, R.Left + c, R.Top, R.Left + c + x, R.Bottom, PosColor);
    if (ShowValue) {
        TRect t = R;
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->DrawText(IntToStr(Round(Value)), t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        Canvas->Brush()->SetStyle(bsSolid);
    }
}

void DrawPie(TCanvas *Canvas, const TRect &R, TColor FillColor, bool, int32_t Percentage)
{
    if (!Canvas || R.IsEmpty())
        return;
    // The sector is filled as a shape of its own, so a narrow one fills only itself.
    const int pct = std::clamp(Percentage, 0, 100);
    const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
    // The angle runs clockwise from twelve o'clock, which is why x uses the sine and y subtracts
    // the cosine. At 25 percent the end point lies straight to the right of the centre.
    const double a = pct / 100.0 * 2 * M_PI;
    const int ex = cx + int(Round((R.Width() + 1) / 2.0 * std::sin(a)));
    const int ey = cy - int(Round((R.Height() + 1) / 2.0 * std::cos(a)));
    if (pct > 0) {
        Canvas->Pen()->SetStyle(psClear);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(FillColor);
        // At 100 percent both radii point straight up and no longer bound a sector, so the full
        // ellipse is filled instead. For less, Pie draws counterclockwise from its first radius to
        // its second; giving it the end point first and the top second yields the clockwise share.
        if (pct >= 100)
            Canvas->Ellipse(R);
        else
            Canvas->Pie(R.Left, R.Top, R.Right, R.Bottom, ex, ey, cx, R.Top);
    }
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(0x808080);
    // The outline and both radii are drawn over the sector with a clear brush, so that the ellipse
    // does not cover it. At 0 percent they still appear, as an empty circle with one line upwards.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Ellipse(R);
    Canvas->MoveTo(cx, R.Top);
    Canvas->LineTo(cx, cy);
    Canvas->LineTo(ex, ey);
    Canvas->Brush()->SetStyle(bsSolid);
}

void DrawCellShape(TCanvas *Canvas, int32_t X, int32_t Y, TColor PenColor, TColor BrushColor, TCellShape Shape,
                   int32_t Height, int32_t Width)
{
    if (!Canvas)
        return;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(PenColor);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(BrushColor);
    // Equal-sided shapes shrink to the shorter side and stay at X, Y; they are not centred in the
    // given box.
    if (Shape == csCircle || Shape == csSquare || Shape == csRoundSquare)
        Width = Height = std::min(Width, Height);
    // r and b are the last pixel inside the box, not one past it: X = 10 with a width of 12 gives
    // r = 21 and mx = 16.
    const int w = Width, h = Height, r = X + w - 1, b = Y + h - 1, mx = X + w / 2, my = Y + h / 2;
    // Point k of a ten-point outline, 36 degrees apart and clockwise from the top. Even points lie
    // on the box's full radius, odd ones at a third of it (w / 6 against w / 2), which makes the
    // notches.
    auto star = [&](int k) {
        const double a = k * 36.0 * M_PI / 180.0;
        const double rx = (k % 2 == 0) ? w / 2.0 : w / 6.0, ry = (k % 2 == 0) ? h / 2.0 : h / 6.0;
        return TPoint(mx + int(Round(rx * std::sin(a))), my - int(Round(ry * std::cos(a))));
    };
    // Rounded down to even numbers so that half of them is exact: a width of 13 counts as 12 and
    // puts the arrow's tip at 6.
    const int we = w & ~1, he = h & ~1;
    // Outlines that reach the far edges end on the box's last pixel.
    auto polygon = [&](std::vector<TPoint> pts) {
        // The inner max matters for a width or height of 0, where r or b falls below X or Y:
        // std::clamp requires its upper bound not to be below the lower one.
        for (TPoint &p : pts) {
            p.X = std::clamp(p.X, X, std::max(X, r));
            p.Y = std::clamp(p.Y, Y, std::max(Y, b));
        }
        Canvas->Polygon(pts);
    };
    switch (Shape) {
    case csRectangle:
    case csSquare: Canvas->Rectangle(X + 1, Y + 1, X + w - 1, Y + h - 1); break;
    case csCircle:
    case csEllips: Canvas->Ellipse(X, Y, X + w, Y + h); break;
    case csTriangleLeft: Canvas->Polygon({TPoint(X, my), TPoint(r, Y), TPoint(r, b)}); break;
    case csTriangleRight: Canvas->Polygon({TPoint(r, my), TPoint(X, Y), TPoint(X, b)}); break;
    case csTriangleUp: Canvas->Polygon({TPoint(mx, Y), TPoint(r, b), TPoint(X, b)}); break;
    case csTriangleDown: Canvas->Polygon({TPoint(mx, b), TPoint(X, Y), TPoint(r, Y)}); break;
    case csDiamond: Canvas->Polygon({TPoint(mx, Y), TPoint(r, my), TPoint(mx, b), TPoint(X, my)}); break;
    // The two line shapes are one-pixel boxes in PenColor; BrushColor plays no part in them.
    case csLineVert: FillBox(Canvas, mx, Y, mx + 1, Y + h, PenColor); break;
    case csLineHorz: FillBox(Canvas, X, my, X + w, my + 1, PenColor); break;
    case csRoundRect:
    case csRoundSquare: Canvas->RoundRect(X, Y, X + w, Y + h, 10, 10); break;
    case csStar: {
        std::vector<TPoint> pts;
        for (int k = 0; k < 10; ++k)
            pts.push_back(star(k));
        polygon(pts);
        break;
    }
    // The left half of the star: top point, lower inner notch, then the points up the left side.
    // Closing the polygon draws the straight edge down the middle.
    case csHalfStar: polygon({star(0), star(5), star(6), star(7), star(8), star(9)}); break;
    case csArrowUp:
        // The head takes the upper half of the height at full width, the shaft the middle half of
        // the width below it. The other three arrows use the same proportions, turned.
        polygon({TPoint(X + we / 2, Y), TPoint(X + we, Y + h / 2), TPoint(X + 3 * we / 4, Y + h / 2),
                         TPoint(X + 3 * we / 4, b), TPoint(X + we / 4, b), TPoint(X + we / 4, Y + h / 2), TPoint(X, Y + h / 2)});
        break;
    case csArrowDown:
        polygon({TPoint(X + we / 2, b), TPoint(X + we, Y + h / 2), TPoint(X + 3 * we / 4, Y + h / 2),
                         TPoint(X + 3 * we / 4, Y), TPoint(X + we / 4, Y), TPoint(X + we / 4, Y + h / 2), TPoint(X, Y + h / 2)});
        break;
    case csArrowLeft:
        polygon({TPoint(X, Y + he / 2), TPoint(X + w / 2, Y), TPoint(X + w / 2, Y + he / 4), TPoint(r, Y + he / 4),
                         TPoint(r, Y + 3 * he / 4), TPoint(X + w / 2, Y + 3 * he / 4), TPoint(X + w / 2, Y + he)});
        break;
    case csArrowRight:
        polygon({TPoint(r, Y + he / 2), TPoint(X + w / 2, Y), TPoint(X + w / 2, Y + he / 4), TPoint(X, Y + he / 4),
                         TPoint(X, Y + 3 * he / 4), TPoint(X + w / 2, Y + 3 * he / 4), TPoint(X + w / 2, Y + he)});
        break;
    }
}

// Nothing is blended here: pixels in the key colour are replaced by BkColor in a copy, which is
// then drawn as an opaque picture. BkColor therefore has to match what lies behind, and the
// caller's bitmap is not changed.
void DrawTransparentBitmap(TCanvas *Canvas, TBitmap *Bitmap, TColor BkColor, const TRect &R)
{
    if (!Canvas || !Bitmap || Bitmap->Empty())
        return;
    TBitmap tmp;
    tmp.Assign(Bitmap);
    // Transparency is switched off so that Draw copies all the pixels, including the replaced
    // ones.
    tmp.SetTransparent(false);
    // The byte loop below depends on this format, with three bytes per pixel in the order blue,
    // green, red.
    tmp.SetPixelFormat(pf24bit);
    const uint8_t *first = tmp.ScanLine(0);
    const uint8_t key[3] = {first[0], first[1], first[2]};
    const TColorRef bk = ColorToRGB(BkColor);
    const uint8_t to[3] = {GetBValue(bk), GetGValue(bk), GetRValue(bk)};
    for (int y = 0; y < tmp.Height(); ++y) {
        uint8_t *line = tmp.ScanLine(y);
        for (int x = 0; x < tmp.Width(); ++x, line += 3)
            if (line[0] == key[0] && line[1] == key[1] && line[2] == key[2])
                std::copy(to, to + 3, line);
    }
    // Just the top left corner of R is used; the picture is neither stretched nor cut to the
    // rectangle.
    Canvas->Draw(R.Left, R.Top, &tmp);
}

namespace
{

// The grid's own glyphs are painted on magenta, the colour their bottom-left pixel gives away
// as transparent.
constexpr TColor GlyphKey = clFuchsia;

// Sets format and size before painting, then covers the area with the key colour, so whatever a
// glyph leaves untouched counts as transparent. FillBox also leaves a solid one-pixel pen for the
// lines that follow.
void StartGlyph(TBitmap &Bitmap, int Size)
{
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(Size, Size);
    FillBox(Bitmap.Canvas(), 0, 0, Size, Size, GlyphKey);
}

// A tick from the lower left up to the right, three pixels thick.
void Tick(TCanvas *c, int l, int t, TColor Color)
{
    // Three copies of the same two strokes, each one pixel lower. The second stroke starts where
    // the first one ends, which closes the corner of the tick.
    for (int d = 0; d < 3; ++d) {
        Line(c, l + 3, t + 5 + d, l + 5, t + 7 + d, Color);
        Line(c, l + 5, t + 7 + d, l + 10, t + 2 + d, Color);
    }
}

// Check boxes: n 1..4 office look, 5..8 XP look; odd checked, 1-2 and 5-6 enabled.
void PaintCheckGlyph(TBitmap &Bitmap, int n)
{
    StartGlyph(Bitmap, 13);
    TCanvas *c = Bitmap.Canvas();
    // Taken in order, 1 is checked, 2 unchecked, 3 checked and disabled, 4 unchecked and disabled;
    // 5 to 8 repeat this in the XP look.
    const bool xp = n >= 5, checked = n % 2 == 1, enabled = (n - 1) % 4 < 2;
    // Colour literals have blue in the high byte and red in the low one, so 0x80511C is a dark
    // blue, not a brown.
    const TColor border = !enabled ? (xp ? TColor(0xBBC8CA) : TColor(0xB2B2B2)) : xp ? TColor(0x80511C) : TColor(0x6B2408);
    if (enabled && xp)
        GradientFill(c, TColor(0xDCE4E6), clWhite, false, Rect(1, 1, 12, 12), 11);
    else
        FillBox(c, 1, 1, 12, 12, enabled ? clWhite : TColor(0xF4F4F4));
    c->Pen()->SetColor(border);
    // The frame must not fill, or it would cover the inside painted just before.
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, 13, 13);
    c->Brush()->SetStyle(bsSolid);
    // Softly rounded corners; the bottom-left one gives the transparent colour away.
    for (const auto &[x, y] : {std::pair{0, 0}, {12, 0}, {0, 12}, {12, 12}})
        c->SetPixels(x, y, GlyphKey);
    if (checked)
        Tick(c, 0, 1, !enabled ? TColor(0xA0A0A0) : xp ? TColor(0x21A121) : clBlack);
}

// Radio buttons: the same numbering, odd selected.
void PaintRadioGlyph(TBitmap &Bitmap, int n)
{
    StartGlyph(Bitmap, 13);
    TCanvas *c = Bitmap.Canvas();
    const bool xp = n >= 5, selected = n % 2 == 1, enabled = (n - 1) % 4 < 2;
    c->Pen()->SetColor(!enabled ? (xp ? TColor(0xBBC8CA) : TColor(0xB2B2B2)) : xp ? TColor(0x80511C) : TColor(0x6B2408));
    c->Brush()->SetColor(enabled ? clWhite : TColor(0xF4F4F4));
    // The four corners outside the circle keep the key colour from StartGlyph, so they need no
    // extra pixels as the check box does.
    c->Ellipse(0, 0, 13, 13);
    if (selected) {
        const TColor dot = !enabled ? TColor(0xA0A0A0) : xp ? TColor(0x21A121) : clBlack;
        c->Pen()->SetColor(dot);
        c->Brush()->SetColor(dot);
        // The dot leaves 4 pixels free on each side of the 13, which keeps it centred.
        c->Ellipse(4, 4, 9, 9);
    }
}

// Tree nodes: a leaf-green rounded box, or the XP look's shaded box; a plus when closed.
void PaintNodeGlyph(TBitmap &Bitmap, bool Leaf, bool Closed)
{
    // A free rim keeps every corner transparent.
    const int size = Leaf ? 12 : 10, o = 1, s = Leaf ? 9 : 8;
    // The leaf box covers 1 to 9 of 12 pixels, the shaded one 1 to 8 of 10.
    StartGlyph(Bitmap, size);
    TCanvas *c = Bitmap.Canvas();
    if (Leaf) {
        c->Pen()->SetColor(TColor(0x2E8B2E));
        c->Brush()->SetColor(TColor(0xD4F0D4));
        c->RoundRect(o, o, o + s, o + s, 4, 4);
    } else {
        GradientFill(c, clWhite, TColor(0xC6D2D6), false, Rect(o + 1, o + 1, o + s - 1, o + s - 1), s - 2);
        c->Pen()->SetColor(TColor(0x9C8470));
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(o, o, o + s, o + s);
        c->Brush()->SetStyle(bsSolid);
    }
    const TColor sign = Leaf ? TColor(0x145214) : clBlack;
    const int m = o + s / 2;
    // The horizontal stroke alone is the minus of an open node; the vertical one added for a
    // closed node turns it into a plus.
    Line(c, o + 2, m, o + s - 2, m, sign);
    if (Closed)
        Line(c, m, o + 2, m, o + s - 2, sign);
}

// The filter button: a funnel.
void PaintFilterGlyph(TBitmap &Bitmap)
{
    StartGlyph(Bitmap, 12);
    TCanvas *c = Bitmap.Canvas();
    // Each row is one pixel narrower on both sides: row 2 spans 1 to 10, row 5 spans 4 to 7. The
    // stem below is two pixels wide.
    for (int y = 2; y < 6; ++y)
        FillBox(c, 1 + (y - 2), y, 11 - (y - 2), y + 1, clBlack);
    FillBox(c, 5, 6, 7, 11, clBlack);
}

} // namespace

// Despite its name it reads no resource: the glyph is painted into Bitmap according to the name,
// ignoring case. An unknown name returns false and leaves Bitmap as it was.
bool LoadGridResourceBitmap(const QString &ResName, TBitmap &Bitmap)
{
    const QString name = ResName.toUpper();
    if (name == QLatin1String("PSGFILT")) {
        PaintFilterGlyph(Bitmap);
        return true;
    }
    if (name == QLatin1String("PSGLEAFCLOSE") || name == QLatin1String("PSGLEAFOPEN")) {
        PaintNodeGlyph(Bitmap, true, name.endsWith(QLatin1String("CLOSE")));
        return true;
    }
    if (name == QLatin1String("XPNODEC") || name == QLatin1String("XPNODEO")) {
        PaintNodeGlyph(Bitmap, false, name.endsWith(QLatin1Char('C')));
        return true;
    }
    const bool check = name.startsWith(QLatin1String("PSGCHK")), radio = name.startsWith(QLatin1String("PSGRAD"));
    // Names have six letters and exactly two more characters for the number, so PSGCHK03 gives
    // glyph 3 while PSGCHK3 is refused.
    if ((check || radio) && name.size() == 8) {
        bool ok = false;
        const int n = name.mid(6).toInt(&ok);
        if (ok && n >= 1 && n <= 8) {
            if (check)
                PaintCheckGlyph(Bitmap, n);
            else
                PaintRadioGlyph(Bitmap, n);
            return true;
        }
    }
    return false;
}

// Returns false without drawing when the name is unknown, which leaves the caller free to do
// something else. BkColor takes the place of the glyph's key colour.
bool DrawTransparentResource(TCanvas *Canvas, const QString &ResName, TColor BkColor, const TRect &R)
{
    TBitmap bmp;
    if (!LoadGridResourceBitmap(ResName, bmp))
        return false;
    DrawTransparentBitmap(Canvas, &bmp, BkColor, R);
    return true;
}

// X, Y is the middle of the upper edge, and the tip lies 3 pixels below it. Pen and brush share
// the colour, so outline and inside look like one shape; the pen width is taken as it stands.
void DrawDownTriangle(TCanvas *Canvas, int32_t X, int32_t Y, TColor Color)
{
    if (!Canvas)
        return;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(Color);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color);
    Canvas->Polygon({TPoint(X - 3, Y), TPoint(X + 3, Y), TPoint(X, Y + 3)});
}

// Sets the brush but, unlike FillBox, leaves the pen alone.
void FillRectColor(TCanvas *Canvas, const TRect &R, TColor Color)
{
    if (!Canvas)
        return;
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color);
    Canvas->FillRect(R);
}

// Start counts from 1 and Len is a number of characters. The pixel positions come from measuring
// the text in front of each end, and a red zigzag is drawn between them.
void DrawErrorUnderline(TWinControl *Owner, TCanvas *Canvas, const QString &Text, int32_t Len, int32_t Start,
                        int32_t LineOffset, const TRect &R)
{
    if (!Canvas || Len <= 0 || Start < 1)
        return;
    // Measured in the editor's font, as a single-line edit at R would place the characters.
    TFont saved;
    saved.Assign(Canvas->Font());
    if (Owner)
        Canvas->Font()->Assign(Owner->Font());
    const int n = int(Text.size());
    auto posOf = [&](int index) { // left edge of the character at 0-based index
        // A position behind the last character is put 4 pixels after the text, so an error
        // reported at the end of the input still has a place to be marked.
        if (index >= n)
            return R.Left + Canvas->TextWidth(Text) + 4;
        return R.Left + Canvas->TextWidth(Text.left(index));
    };
    const int x1 = posOf(Start - 1), x2 = posOf(Start - 1 + Len);
    // The canvas gets its own font back as soon as measuring is done; the line itself needs none.
    Canvas->Font()->Assign(&saved);
    const int y = R.Top + LineOffset;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(clRed);
    Canvas->Pen()->SetWidth(2);
    Canvas->MoveTo(x1, y);
    bool down = true;
    // Goes in 3-pixel steps, alternately 3 pixels down and back up: from 10 to 20 it passes 13, 16
    // and 19. The max guarantees one stroke even when both ends coincide, as they do behind the
    // end of the text.
    for (int x = x1 + 3; x <= std::max(x2, x1 + 3); x += 3, down = !down)
        Canvas->LineTo(x, y + (down ? 3 : 0));
    Canvas->Pen()->SetWidth(1);
}

bool DynUpdateLayeredWindow(uintptr_t Wnd, const TPoint *Pos, TBitmap *Source, uint8_t Alpha)
{
    return UpdateLayeredWindow(Wnd, Pos, Source, Alpha);
}

// The key is resolved to a plain RGB value first, so a system colour can be passed as well.
bool DynSetLayeredWindowAttributes(uintptr_t Wnd, TColor Key, uint8_t Alpha, uint32_t Flags)
{
    return SetLayeredWindowAttributes(Wnd, ColorToRGB(Key), Alpha, Flags);
}
