/*
 * Implements an edit that opens a pop-up window around a hosted control, together with its arrow
 * button and the drawing helpers they use. The arrow, Alt+Up or Alt+Down, F4 and a click on a
 * display-only edit lead to ShowDropDown, which sizes, fills and places the pop-up before showing
 * it. HideDropDown remembers the size, hides the window and can put the old text back; the
 * window's OnHide then clears the dropped state and returns the focus. Keys typed in the pop-up or
 * the hosted control are sent to the edit's window, so the edit decides what Enter and Esc do.
 * AfterConstruction has to run before use, since it creates the pop-up and the button.
 */
#include "editors/ProDropDown.h"
#include "editors/ProButton.h"
#include "editors/ProDropDownStrips.h"

#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "uikit/PsgHTMLE.h"

#include <QImage>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Posted to the edit when its pop-up was activated after it had closed.
UINT ReturnFocusMessage()
{
    // Registered once, on the first call. The number is known only at run time, so Dispatch has to
    // compare it with an if before its switch; it cannot be a case label.
    static const UINT message = RegisterWindowMessage(QStringLiteral("ProDropDownReturnFocus"));
    return message;
}

} // namespace

// ---- Drawing helpers -------------------------------------------------------------------------

void DrawGradientSteps(TCanvas *Canvas, TColor FromColor, TColor ToColor, int32_t Steps, TRect R, bool Direction)
{
    if (!Canvas)
        return;
    // Steps is a divisor below, so zero or a negative count becomes a single band.
    if (Steps < 1)
        Steps = 1;
    // ColorToRGB turns system colour constants into real RGB values; the channel arithmetic below
    // would be meaningless on the constants themselves.
    const TColorRef f = ColorToRGB(FromColor), t = ColorToRGB(ToColor);
    const int fr = GetRValue(f), fg = GetGValue(f), fb = GetBValue(f);
    const int dr = GetRValue(t) - fr, dg = GetGValue(t) - fg, db = GetBValue(t) - fb;
    // Each band is drawn one pixel longer than its step, so the far edge is pulled in by one to
    // keep the last band inside the rectangle. With a width of 161 and 80 steps, 160 / 80 gives d
    // = 2 and len = 3; the last band starts at 158 and ends at 161.
    if (Direction)
        --R.Right;
    else
        --R.Bottom;
    const double d = double(Direction ? R.Width() : R.Height()) / Steps;
    // The extra pixel makes neighbouring bands overlap, so that rounding the start positions
    // leaves no gaps between them.
    const int len = int(Round(d)) + 1;
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsSolid);
    for (int n = 0; n < Steps; ++n) {
        // Band n gets the colour at n / Steps of the way, so the first band is exactly FromColor
        // and the last stops one step short of ToColor. A channel going from 0 to 160 in 80 steps
        // rises by 2 per band and ends at 158. The differences are signed, so fading to a darker
        // colour works the same way.
        const TColor c = TColor(RGB(uint8_t(fr + Round(double(n) * dr / Steps)), uint8_t(fg + Round(double(n) * dg / Steps)),
                                    uint8_t(fb + Round(double(n) * db / Steps))));
        Canvas->Pen()->SetColor(c);
        Canvas->Brush()->SetColor(c);
        const int start = int16_t((Direction ? R.Left : R.Top) + Round(n * d));
        if (Direction)
            Canvas->Rectangle(start, R.Top, start + len, R.Bottom);
        else
            Canvas->Rectangle(R.Left, start, R.Right, start + len);
    }
}

// Percent is the share of Color1: at 25, channels of 200 and 100 mix to 0.25 * 200 + 0.75 * 100 =
// 125. At or beyond either end the colour comes back untouched, so a system colour constant stays
// a constant there, while a real mix returns plain RGB.
TColor BlendColor(TColor Color1, TColor Color2, int32_t Percent)
{
    if (Percent >= 100)
        return Color1;
    if (Percent <= 0)
        return Color2;
    const TColorRef a = ColorToRGB(Color1), b = ColorToRGB(Color2);
    const double p = Percent / 100.0;
    auto mix = [p](int c1, int c2) { return uint8_t(Round(p * c1 + (1 - p) * c2)); };
    return TColor(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
}

TColor AdjustColorPercent(TColor Color, int32_t RPercent, int32_t GPercent, int32_t BPercent)
{
    const TColorRef c = ColorToRGB(Color);
    auto adjust = [](int v, int32_t d) -> uint8_t {
        // Scaling a channel of 0 would leave it at 0, so here the percentage is taken as the new
        // value itself: 40 gives 40, and a negative one stays at 0. Other channels are scaled, so
        // 200 with -25 becomes 200 * 75 / 100 = 150.
        if (v == 0)
            return uint8_t(std::clamp<int32_t>(d, 0, 255));
        const int64_t m = std::min<int32_t>(100, 100 + d);
        return uint8_t(std::clamp<int64_t>(Round(double(v * m) / 100.0), 0, 255));
    };
    return TColor(RGB(adjust(GetRValue(c), RPercent), adjust(GetGValue(c), GPercent), adjust(GetBValue(c), BPercent)));
}

void DrawGradientBox(TCanvas *Canvas, TRect R, TColor FromColor, TColor ToColor, TColor BorderColor, int32_t PenWidth,
                     TGradientDirection Direction)
{
    if (!Canvas)
        return;
    // ToColor decides the kind of fill: with clNone there is no gradient and FromColor fills the
    // box evenly. If both are clNone the inside is left as it was, and just the border may be
    // drawn.
    if (ToColor != clNone) {
        DrawGradientSteps(Canvas, FromColor, ToColor, 80, R, Direction == gdHorizontal);
    } else if (FromColor != clNone) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(FromColor);
        Canvas->FillRect(R);
    }
    if (BorderColor != clNone && PenWidth > 0) {
        // Rectangle also fills with the current brush, so the brush is cleared first or the border
        // would paint over the fill. It goes back to solid afterwards for whoever draws next on
        // this canvas.
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(PenWidth);
        Canvas->Pen()->SetColor(BorderColor);
        Canvas->Rectangle(R);
        Canvas->Brush()->SetStyle(bsSolid);
    }
}

void DrawImageAndText(TCanvas *Canvas, TRect R, const QString &Text, TCustomImageList *Images, int32_t ImageIndex)
{
    if (!Canvas)
        return;
    // An index below zero or a missing list means text alone, which is then centred. With an image
    // the text is left-aligned after it: a 16-pixel image is drawn at Left + 4 and the text starts
    // at Left + 24, leaving 4 pixels on both sides of the image.
    const bool image = ImageIndex >= 0 && Images;
    if (image) {
        Images->Draw(Canvas, R.Left + 4, R.Top + (R.Height() - Images->Height()) / 2, ImageIndex, true);
        R.Left += Images->Width() + 8;
    }
    Canvas->DrawText(Text, R, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | (image ? DT_LEFT : DT_CENTER));
}

void DrawTransparentGlyph(TCanvas *Canvas, TBitmap *Glyph, TColor BackColor, TRect R)
{
    if (!Canvas || !Glyph || Glyph->Empty())
        return;
    // The 32-bit format is needed because the loop below reads each scan line as an array of QRgb.
    QImage img = Glyph->ToImage().convertToFormat(QImage::Format_RGB32);
    // The colour of the top left pixel counts as the transparent one, wherever it appears in the
    // glyph. Those pixels are painted over with BackColor rather than left out, so the result
    // blends in only on a plain background of that colour. The mask drops the alpha byte, which
    // takes no part in the comparison.
    const QRgb key = img.pixel(0, 0) & 0xFFFFFF;
    const TColorRef back = ColorToRGB(BackColor);
    const QRgb with = qRgb(GetRValue(back), GetGValue(back), GetBValue(back));
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = with;
    }
    TBitmap tmp;
    tmp.SetImage(img);
    Canvas->StretchDraw(R, &tmp);
}

void GetTextExtent(TCanvas *Canvas, const QString &Text, TSize &Size)
{
    Size = TSize{0, 0};
    if (!Canvas || Text.isEmpty())
        return;
    // DT_CALCRECT makes DrawText draw nothing and fit the rectangle to the text instead, so its
    // width and height afterwards are the measured size. A missing canvas or an empty text has
    // already returned with a size of zero.
    TRect r = Rect(0, 0, 1000, 500);
    Canvas->DrawText(Text, r, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
    Size = TSize{r.Width(), r.Height()};
}

QString TruncateText(TCanvas *Canvas, const QString &Text, int32_t MaxWidth, bool Ellipsis)
{
    // A text that exactly fills MaxWidth is kept whole, while a shortened one has to be narrower
    // than MaxWidth.
    if (!Canvas || Canvas->TextWidth(Text) <= MaxWidth)
        return Text;
    QString s = Text;
    // Removes one character at a time from the end and measures again with the dots included, so
    // the dots count towards the width. The last try is the dots alone, or an empty string when
    // Ellipsis is off. If even that is not narrow enough the loop ends and the caller gets the
    // full text, so the result is not guaranteed to fit.
    while (!s.isEmpty()) {
        s.chop(1);
        const QString candidate = Ellipsis ? s + QStringLiteral("...") : s;
        if (Canvas->TextWidth(candidate) < MaxWidth)
            return candidate;
    }
    return Text;
}

void DrawHTMLCaption(TCanvas *Canvas, const QString &HTML, TRect R, TCustomImageList *Images, bool Draw,
                     uintptr_t WindowHandle, TPoint &Size)
{
    Size = TPoint{0, 0};
    if (!Canvas || HTML.isEmpty())
        return;
    // DrawHTMLText reports links, anchors and control details through reference arguments, so each
    // needs a variable even though this helper uses just the two sizes. Draw is passed on
    // inverted, as the flag asking for measuring without output.
    QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
    int32_t xs = 0, ys = 0, links = 0, mouseLink = 0;
    TRect hoverRect, controlRect;
    DrawHTMLText(Canvas, HTML, R, Images, -1, -1, -1, -1, 1, false, !Draw, false, false, false, false, true, false, 1.0,
                 clBlue, clNone, clNone, 0x808080, anchor, strip, focusAnchor, title, xs, ys, links, mouseLink, hoverRect,
                 controlRect, controlID, controlValue, controlType, nullptr, nullptr, WindowHandle, bdLeftToRight);
    Size = TPoint{xs, ys};
}

// ---- TDropDownForm ---------------------------------------------------------------------------

TDropDownForm::TDropDownForm(TComponent *AOwner, int32_t) : TForm(AOwner)
{
    // Stays above the other windows.
    SetFormStyle(fsStayOnTop);
}

int32_t TDropDownForm::borderWidth() const
{
    // A negative width counts as no border, and so does a pop-up not yet tied to an edit. Layout
    // and painting both take the width from here, so they agree on where the border ends.
    return FProDropDown ? std::max(FProDropDown->FDropDownBorderWidth, 0) : 0;
}

namespace {

// A strip (header or footer) is made the first time its settings are visible at an update, then
// kept.
template <class TStrip, class TLook, class TDraw, class TText>
void UpdateStrip(TDropDownForm *Form, TProCustomDropDown *DropDown, TStrip *&Strip, TLook *Look, TAlign Align,
                 const TDraw &OnDraw, const TText &OnText)
{
    if (!Look)
        return;
    // A strip that exists is hidden through SetVisible when its settings turn invisible; it is not
    // deleted. It can therefore come back at a later update with its handlers and buttons
    // refreshed.
    if (Strip) {
        Strip->SetProDropDown(DropDown);
        // A height set since the strip was made applies too.
        Strip->SetHeight(Look->Height());
        Strip->RefreshButtons();
        Strip->SetVisible(Look->Visible());
    } else if (Look->Visible()) {
        // The form is both owner and parent of the strip. This branch is entered with visible
        // settings, so there is no SetVisible call here.
        Strip = new TStrip(Form);
        Strip->SetParent(Form);
        Strip->SetHeight(Look->Height());
        Strip->SetProDropDown(DropDown);
        Strip->RefreshButtons();
        Strip->SetAlign(Align);
    }
    // The handlers are copied from the edit on each update, so one assigned to the edit after the
    // strip was made takes effect at the next update. Strip is still null here if the settings
    // have not been visible so far.
    if (Strip) {
        Strip->OnDrawBackGround = OnDraw;
        Strip->OnGetText = OnText;
        Strip->Invalidate();
    }
}

} // namespace

// Brings header and footer in line with the edit's settings. ShowDropDown calls it before each
// opening, and appearanceChanged calls it while the pop-up is visible, so it has to work both for
// strips not yet made and for strips on screen.
void TDropDownForm::InitializeAndUpdate()
{
    TProCustomDropDown *dd = FProDropDown;
    if (!dd)
        return;
    UpdateStrip(this, dd, FHeader, dd->FDropDownHeader, alTop, dd->OnDrawHeader, dd->OnGetHeaderText);
    UpdateStrip(this, dd, FFooter, dd->FDropDownFooter, alBottom, dd->OnDrawFooter, dd->OnGetFooterText);
}

// Shrinks the area in which children are aligned by the border on all four sides. Without this the
// header, the footer and the hosted control would cover the frame that WMPaint draws.
void TDropDownForm::AdjustClientRect(TRect &Rect) const
{
    TForm::AdjustClientRect(Rect);
    const int32_t b = borderWidth();
    InflateRect(Rect, -b, -b);
}

void TDropDownForm::SetVisible(bool v)
{
    // The window belongs to the one of the edit: it stays above it.
    if (v && FProDropDown)
        if (TCustomForm *f = FProDropDown->GetParentForm())
            SetWndParent(f->Handle());
    // Comes after SetWndParent, so the window already has its owner when it appears.
    TForm::SetVisible(v);
}

// The base class handles the message first, because the hit test below replaces the result it
// left.
void TDropDownForm::Dispatch(TMessage &Message)
{
    TForm::Dispatch(Message);
    switch (Message.Msg) {
    case WM_NCHITTEST:
        // The pop-up has no border of its own to drag, so its bottom right corner is reported as a
        // sizing corner and the window system does the resizing. In a window of 200 by 150, that
        // is the area with x above 190 and y above 140.
        if (FSizeable) {
            const TPoint p = ScreenToClient(Message.Pos());
            if (p.X > Width() - 10 && p.Y > Height() - 10)
                Message.Result = HTBOTTOMRIGHT;
        }
        break;
    case WM_SIZING:
        if (OnSizing)
            OnSizing(this);
        break;
    case WM_SIZE:
        // Gradient and frame depend on the whole size, so repainting just the newly uncovered part
        // would leave pieces of the old ones behind.
        Invalidate();
        break;
    default:
        break;
    }
}

// Paints the background and the frame after the base class has done its painting. The fill is a
// gradient if both colours are set and plain if only the first is; with neither, what the base
// painted stays.
void TDropDownForm::WMPaint(TMessage &Message)
{
    TForm::WMPaint(Message);
    if (!FProDropDown)
        return;
    TControlCanvas canvas(this);
    if (!canvas.Painter())
        return;
    const TProCustomDropDown *dd = FProDropDown;
    const int32_t b = borderWidth();
    const TRect client = ClientRect();
    TRect r = client;
    InflateRect(r, -b, -b);
    if (dd->FDropDownColor != clNone && dd->FDropDownColorTo != clNone) {
        DrawGradientSteps(&canvas, dd->FDropDownColor, dd->FDropDownColorTo, 80, r, dd->FDropDownGradient == gdHorizontal);
    } else if (dd->FDropDownColor != clNone) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(dd->FDropDownColor);
        canvas.FillRect(r);
    }
    if (b > 0 && dd->FDropDownBorderColor != clNone) {
        // The clear brush keeps the frame from filling over the background just drawn. A wide pen
        // lies half on each side of its path, so the path starts b / 2 inside: a width of 4 starts
        // at 2 and covers the pixels from 0 to 4.
        canvas.Brush()->SetStyle(bsClear);
        canvas.Pen()->SetStyle(psSolid);
        canvas.Pen()->SetWidth(b);
        canvas.Pen()->SetColor(dd->FDropDownBorderColor);
        canvas.Rectangle(client.Left + b / 2, client.Top + b / 2, client.Right, client.Bottom);
    }
}

// Activation and deactivation of the pop-up both arrive here. Gaining activation keeps the edit's
// window looking active, while losing it closes the pop-up, unless the newly active window belongs
// to the pop-up.
void TDropDownForm::WMActivate(TMessage &Message)
{
    TForm::WMActivate(Message);
    // While this flag is set, activation changes neither close the pop-up nor move the focus.
    if (FBlockActivate)
        return;
    if (Message.WParamLo() != WA_INACTIVE) {
        // The window system may activate the pop-up after it has already closed (a choice made
        // before its activation came): the edit's window takes the activation back, or no
        // window would have the keys.
        // The activation takes the focus from the edit only after this, so the edit asks for it
        // back later.
        if (!Visible()) {
            if (FProDropDown)
                PostMessage(FProDropDown->Handle(), ReturnFocusMessage());
            return;
        }
        // The window of the edit keeps its active look while the pop-up has the focus.
        if (auto *owner = dynamic_cast<TControl *>(Owner())) {
            // The message has to go to the outermost window, the one with the caption, so the
            // parents are followed to the top. WM_NCACTIVATE with 1 makes that window draw its
            // caption as active without really activating it.
            TControl *top = owner;
            while (top->Parent())
                top = top->Parent();
            if (auto *w = dynamic_cast<TWinControl *>(top))
                SendMessage(w->Handle(), WM_NCACTIVATE, 1, 0);
        }
        return;
    }
    // Hiding the pop-up takes its activation away as well. By then it is no longer visible, so
    // HideDropDown is not entered a second time.
    if (!Visible())
        return;
    // DropDownButtonClick compares this time with its own, to recognise a click on the arrow that
    // has just closed the pop-up.
    FDeActivate = GetTickCount();
    // A window that belongs to the pop-up (a dialog opened from it) leaves it open.
    for (HWND h = HWND(Message.LParam); h; h = GetParent(h))
        if (h == Handle())
            return;
    // FCancelOnDeActivate decides whether clicking elsewhere keeps the new text or restores the
    // old one. A pop-up without an edit has nothing to restore and just hides.
    if (FProDropDown)
        FProDropDown->HideDropDown(FCancelOnDeActivate);
    else
        Hide();
}

// ---- TProDropDownSpeedButton -----------------------------------------------------------------

TProDropDownSpeedButton::TProDropDownSpeedButton(TComponent *AOwner) : TSpeedButton(AOwner)
{
    // The high word holds the major version of the common controls. Visual styles need version 6,
    // hence the test for more than 5.
    FIsWinXP = (CommonControlsVersion() >> 16) > 5;
}

void TProDropDownSpeedButton::SetEtched(bool v)
{
    if (v == FEtched)
        return;
    FEtched = v;
    Invalidate();
}

void TProDropDownSpeedButton::SetFocused(bool v)
{
    // drawBorders calls this during painting, so the early return matters: without it each paint
    // of the borders would ask for another paint of the button.
    if (v == FFocused)
        return;
    FFocused = v;
    Invalidate();
}

void TProDropDownSpeedButton::SetButtonStyle(TButtonStyle v)
{
    if (v == FButtonStyle)
        return;
    FButtonStyle = v;
    Invalidate();
}

void TProDropDownSpeedButton::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        FHot = true;
        Invalidate();
        break;
    case CM_MOUSELEAVE:
        FHot = false;
        Invalidate();
        break;
    default:
        break;
    }
    TSpeedButton::Dispatch(Message);
}

TProCustomDropDown *TProDropDownSpeedButton::edit() const
{
    // The edit is looked up through the container: first its focus control, which
    // SizeDropDownButton sets to the edit, then its parent. The result is null for a button placed
    // elsewhere, and the paint methods test for that.
    auto *container = dynamic_cast<TDropDownEditButton *>(Parent());
    if (!container)
        return nullptr;
    if (auto *e = dynamic_cast<TProCustomDropDown *>(container->FocusControl()))
        return e;
    return dynamic_cast<TProCustomDropDown *>(container->Parent());
}

// The order sets the priority: disabled wins over pressed, and pressed over hot. The same numbers
// serve the theme's combo box arrow and its push button, so both paint methods share this.
int TProDropDownSpeedButton::themeState(bool Enabled) const
{
    if (!Enabled)
        return 4;
    if (state_ == bsDown && !FUp)
        return 3;
    if (FHot)
        return 2;
    return 1;
}

void TProDropDownSpeedButton::Paint()
{
    if (FButtonStyle == bsDropDown)
        paintDropDown();
    else
        paintButton();
}

// Draws the arrow button in one of two ways. Without a button colour in the container it uses the
// glyph, the theme or the classic bevelled look, in that order. With a button colour it is a flat
// box in the container's own colours.
void TProDropDownSpeedButton::paintDropDown()
{
    TCanvas *c = Canvas();
    const TRect r = ClientRect();
    auto *container = dynamic_cast<TDropDownEditButton *>(Parent());
    TProCustomDropDown *e = edit();
    const bool down = state_ == bsDown && !FUp;
    // The triangle has fixed coordinates around x = 8, the middle of a button 16 pixels wide. It
    // does not move with the button's size.
    const std::vector<TPoint> arrow{Point(5, 7), Point(11, 7), Point(8, 10)};

    if (!container || container->FButtonColor == clNone) {
        if (!Glyph()->Empty()) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(clBtnFace);
            c->Pen()->SetColor(TColor(0x808080));
            c->Rectangle(r);
            TBitmap g;
            g.Assign(Glyph());
            g.SetTransparent(true);
            c->Draw(0, 0, &g);
            return;
        }
        // The button looks enabled only while the edit can open.
        const bool enabled = Enabled() && (!e || (e->Enabled() && !e->ReadOnly()));
        if (FIsWinXP && IsThemeActive()) {
            TRect tr = r;
            if (IsVistaOrLater()) {
                tr.Left += 1;
            } else {
                InflateRect(tr, 1, 1);
                tr.Left += 2;
            }
            // The theme handle is opened for this one paint and has to be closed before returning.
            const HTHEME theme = OpenThemeData(0, QStringLiteral("combobox"));
            DrawThemeBackground(theme, c, 1, themeState(enabled), tr);
            CloseThemeData(theme);
            return;
        }
        TSpeedButton::Paint();
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clBtnFace);
        c->MoveTo(Width() - 2, 0);
        c->LineTo(0, 0);
        c->LineTo(0, Height() - 1);
        c->Pen()->SetColor(clWhite);
        c->MoveTo(Width() - 3, 1);
        c->LineTo(1, 1);
        c->LineTo(1, Height() - 2);
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(enabled ? clBlack : clGray);
        c->Polygon(arrow);
        return;
    }

    // Later assignments win: normal colours first, then the hot ones, then the pressed ones, so a
    // pressed button under the mouse shows the pressed colours.
    TColor fill = container->FButtonColor, text = container->FButtonTextColor;
    if (FHot) {
        fill = container->FButtonColorHot;
        text = container->FButtonTextColorHot;
    }
    if (down) {
        fill = container->FButtonColorDown;
        text = container->FButtonTextColorDown;
    }
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(fill);
    c->FillRect(r);
    // Draws just the left edge, as the line between the text and the button, in the same colour as
    // the edit's frame.
    if (e && e->FBorderColor != clNone) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(e->FBorderColor);
        c->MoveTo(0, 0);
        c->LineTo(0, Height());
    }
    c->Pen()->SetColor(text);
    c->Brush()->SetColor(text);
    c->Polygon(arrow);
}

// Draws a button with glyph and caption in one of three ways: themed, flat if the edit is flat, or
// as the base class does. In the first two, shift moves the glyph by one pixel while the button is
// pressed.
void TProDropDownSpeedButton::paintButton()
{
    TCanvas *c = Canvas();
    const TRect r = ClientRect();
    TProCustomDropDown *e = edit();
    if (e)
        c->Font()->Assign(e->Font());
    const bool down = state_ == bsDown && !FUp;
    const int shift = down ? 1 : 0;
    const QString caption = Caption();
    TBitmap *glyph = Glyph();

    if (FIsWinXP && IsThemeActive()) {
        c->FillRect(r);
        const HTHEME theme = OpenThemeData(0, QStringLiteral("button"));
        DrawThemeBackground(theme, c, 1, themeState(Enabled()), Rect(0, 0, Width() + 1, Height() + 1));
        CloseThemeData(theme);
        TRect in = r;
        InflateRect(in, -2, -2);
        int gw = 0;
        if (!glyph->Empty()) {
            gw = glyph->Width();
            int x = in.Left, y = in.Top;
            // With a caption the glyph stays at the left; alone it is centred. In a button 40 wide
            // the inner area starts at 2 and is 36 wide, so a 16-pixel glyph goes to 2 + (36 - 16)
            // / 2 = 12. A glyph too large to centre starts at the inner edge.
            if (!caption.isEmpty())
                x = in.Left + 2;
            else if (gw < in.Width())
                x = in.Left + (in.Width() - gw) / 2;
            if (glyph->Height() < in.Height())
                y = in.Top + (in.Height() - glyph->Height()) / 2;
            TBitmap g;
            g.Assign(glyph);
            g.SetTransparent(true);
            c->Draw(x + shift, y + shift, &g);
        }
        if (!caption.isEmpty()) {
            c->Brush()->SetStyle(bsClear);
            if (glyph->Empty()) {
                TRect tr = r;
                InflateRect(tr, -3, -1);
                OffsetRect(tr, shift, shift);
                c->DrawText(caption, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            } else {
                TRect tr = r;
                InflateRect(tr, -2, -2);
                // Leaves room for the glyph and 2 pixels on each side of it. With a 16-pixel
                // glyph, which starts at 4 here, the text begins at 2 + 2 + 16 + 2 = 22.
                tr.Left += 2 + gw + 2;
                OffsetRect(tr, shift, shift - 1);
                c->DrawText(caption, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            }
            c->Brush()->SetStyle(bsSolid);
        }
        return;
    }
    if (e && e->FFlat) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(r);
        TRect er = Rect(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
        c->DrawEdge(er, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (down ? BF_FLAT : 0));
        if (!glyph->Empty()) {
            TRect gr = r;
            InflateRect(gr, -3, -3);
            OffsetRect(gr, shift, shift);
            // The glyph is shrunk to the room there is but not enlarged. In a button of 20 by 20
            // the room is 14 by 14, so a 16 by 16 glyph is drawn at 14 by 14, while a 10 by 10 one
            // keeps its size.
            gr = Bounds(gr.Left, gr.Top, std::min(gr.Width(), glyph->Width()), std::min(gr.Height(), glyph->Height()));
            DrawTransparentGlyph(c, glyph, clBtnFace, gr);
        }
        if (!caption.isEmpty()) {
            TRect tr = r;
            InflateRect(tr, -3, -1);
            c->Brush()->SetStyle(bsClear);
            c->DrawText(caption, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            c->Brush()->SetStyle(bsSolid);
        }
        return;
    }
    TSpeedButton::Paint();
}

// ---- TDropDownEditButton ---------------------------------------------------------------------

TDropDownEditButton::TDropDownEditButton(TComponent *AOwner) : TWinControl(AOwner, nullptr)
{
    SetControlStyle(ControlStyle() - csAcceptsControls - csSetCaption + csOpaque);
    // The inner button has to exist before the SetBounds call at the end, because adjustWinSize
    // does nothing without it.
    FButton = new TProDropDownSpeedButton(this);
    FButton->SetParent(this);
    FButton->SetVisible(true);
    FButton->SetButtonStyle(bsDropDown);
    // The arrow opens on the release of the left button, wherever it is released.
    FButton->OnClick = nullptr;
    FButton->OnMouseUp = [this](TObject *, TMouseButton Button, TShiftState, int, int) {
        if (Button == mbLeft && OnClick)
            OnClick(this);
    };
    SetBounds(Left(), Top(), 16, 25);
}

TBitmap *TDropDownEditButton::Glyph() const { return FButton->Glyph(); }

void TDropDownEditButton::SetGlyph(TBitmap *v)
{
    // A null bitmap means no glyph: the button's own bitmap is emptied instead of being replaced.
    if (v)
        FButton->SetGlyph(v);
    else
        FButton->Glyph()->SetSize(0, 0);
    FButton->Invalidate();
}

QString TDropDownEditButton::ButtonCaption() const { return FButton->Caption(); }

void TDropDownEditButton::SetButtonCaption(const QString &v) { FButton->SetCaption(v); }

int TDropDownEditButton::NumGlyphs() const { return FButton->NumGlyphs(); }

void TDropDownEditButton::SetNumGlyphs(int v) { FButton->SetNumGlyphs(v); }

void TDropDownEditButton::SetFocusControl(TWinControl *v)
{
    // The notification lets this container clear its pointer when the control is destroyed. The
    // old control is released first, so setting the same control again still ends with a
    // registration in place.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = v;
    if (v)
        v->FreeNotification(this);
}

void TDropDownEditButton::SetButtonWidth(int v)
{
    // The width has to be stored before SetBounds, because adjustWinSize replaces any width passed
    // in with FBWidth.
    FBWidth = v;
    SetBounds(Left(), Top(), v, Height());
}

void TDropDownEditButton::invalidateButton()
{
    if (FButton)
        FButton->Invalidate();
}

// FBWidth alone decides the width, so W is overwritten whatever the caller asked for. The height
// is accepted, and the inner button is stretched to fill the whole container.
void TDropDownEditButton::adjustWinSize(int &W, int &H)
{
    if (!FButton)
        return;
    W = FBWidth;
    FButton->SetBounds(0, 0, FBWidth, H);
}

void TDropDownEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    adjustWinSize(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TDropDownEditButton::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_SIZE: {
        int w = Width(), h = Height();
        adjustWinSize(w, h);
        // Corrects the size through the base method and only if it is off. An unconditional call
        // could produce one size message after another.
        if (w != Width() || h != Height())
            TWinControl::SetBounds(Left(), Top(), w, h);
        Message.Result = 0;
        return;
    }
    case CM_ENABLEDCHANGED:
        // At design time the inner button keeps its own enabled state.
        if (FButton && !ComponentState().Contains(csDesigning))
            FButton->SetEnabled(Enabled());
        break;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

void TDropDownEditButton::Notification(TComponent *AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

// ---- TProCustomDropDown ----------------------------------------------------------------------

TProCustomDropDown::TProCustomDropDown(TComponent *AOwner) : TCustomMaskEdit(AOwner)
{
    FIsWinXP = Win32MajorVersion() > 5 || (Win32MajorVersion() == 5 && Win32MinorVersion() >= 1);
    FIsThemed = (CommonControlsVersion() >> 16) > 5;
    SetBounds(Left(), Top(), 200, 21);
    SetReadOnly(false);
    SetControlStyle(ControlStyle() - csSetCaption);
    // The qualified call spells out what holds in a constructor anyway: an override in a derived
    // class is not reached from here.
    TProCustomDropDown::SetText(QString());
    FLabelFont = new TFont;
    // Any change to the label's font lays the label out again, since its position depends on the
    // text size. At design time such a change also means the font is no longer the parent's,
    // except while stored properties are being loaded.
    FLabelFont->OnChange = [this](TObject *) {
        if (!FLabel)
            return;
        updateLabel();
        if (isDesigning() && !isLoading())
            SetParentFont(false);
    };
    FDropDownHeader = new THeaderAppearance(this);
    FButtonAppearance = new TProButtonAppearance;
    FDropDownFooter = new TFooterAppearance(this);
    // Changed settings show at once in an open pop-up.
    FDropDownHeader->OnChange = [this](TObject *) { appearanceChanged(); };
    FDropDownHeader->OnButtonsChanged = [this](TObject *) { appearanceChanged(); };
    FDropDownFooter->OnChange = [this](TObject *) { appearanceChanged(); };
    FDropDownFooter->OnButtonsChanged = [this](TObject *) { appearanceChanged(); };
}

void TProCustomDropDown::appearanceChanged()
{
    // A hidden pop-up needs nothing here, as ShowDropDown updates the strips before the next
    // opening.
    if (FDropDownForm && FDropDownForm->Visible())
        FDropDownForm->InitializeAndUpdate();
}

TProCustomDropDown::~TProCustomDropDown()
{
    // The field is cleared before the window goes, so that code run during its destruction finds
    // no pop-up. HideDropDown, ShowDropDown and appearanceChanged all test the field and return.
    if (FDropDownForm) {
        TDropDownForm *f = FDropDownForm;
        FDropDownForm = nullptr;
        f->BeforeDestruction();
        delete f;
    }
    if (FLabel) {
        TLabel *l = FLabel;
        FLabel = nullptr;
        delete l;
    }
    // The handlers refer to this edit, so they are detached before the font and the appearance
    // objects are deleted; otherwise a late change could call into an edit half taken apart.
    FLabelFont->OnChange = nullptr;
    delete FLabelFont;
    FDropDownHeader->OnChange = nullptr;
    FDropDownHeader->OnButtonsChanged = nullptr;
    FDropDownFooter->OnChange = nullptr;
    FDropDownFooter->OnButtonsChanged = nullptr;
    delete FDropDownHeader;
    delete FDropDownFooter;
    delete FButtonAppearance;
}

// Runs after the constructors because CreateDropDownForm may be overridden, and a constructor
// would not reach the override. FConstructed lets it take effect once. At design time no pop-up is
// created, so the other methods have to allow for a null FDropDownForm.
void TProCustomDropDown::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    if (!isDesigning())
        CreateDropDownForm();
    CreateDropDownButton();
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsOffice2007Luna);
    SetEditRect();
    UpdateButtonBounds();
}

// ---- the operations a picker overrides

void TProCustomDropDown::DoLabelClick()
{
    if (OnLabelClick)
        OnLabelClick(this);
}

void TProCustomDropDown::DoLabelDblClick()
{
    if (OnLabelDblClick)
        OnLabelDblClick(this);
}

int32_t TProCustomDropDown::GetVersionNr() { return 0x01020100; }

void TProCustomDropDown::CreateDropDownForm()
{
    if (FDropDownForm)
        return;
    FDropDownForm = new TDropDownForm(this);
    FDropDownForm->SetBorderStyle(bsNone);
    FDropDownForm->SetBounds(0, 0, FDropDownWidth, FDropDownHeight);
    FDropDownForm->SetProDropDown(this);
    // Until it first shows, the pop-up leaves its children at the sizes they were given: the
    // first opening takes its size from the hosted control.
    FDropDownForm->DisableAlign();
    // Records that the alignment is being held, so that ShowDropDown releases it exactly once, on
    // the first opening.
    FAlignHeld = true;
    FDropDownForm->OnClose = [](TObject *, TCloseAction &) {};
    // Every way of hiding the window ends here, not just HideDropDown, so the dropped state and
    // the focus are put right in one place.
    FDropDownForm->OnHide = [this](TObject *) { DropDownClosed(); };
    FDropDownForm->OnKeyPress = [this](TObject *, QChar &Key) { FormKeyPress(Key); };
    FDropDownForm->OnKeyDown = [this](TObject *, Word &Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    FDropDownForm->OnKeyUp = [this](TObject *, Word &Key, TShiftState Shift) { FormKeyUp(Key, Shift); };
    FDropDownForm->OnMouseWheelDown = [this](TObject *, TShiftState Shift, TPoint MousePos, bool &Handled) {
        FormMouseWheelDown(Shift, MousePos, Handled);
    };
    FDropDownForm->OnMouseWheelUp = [this](TObject *, TShiftState Shift, TPoint MousePos, bool &Handled) {
        FormMouseWheelUp(Shift, MousePos, Handled);
    };
    FDropDownForm->OnDestroy = [this](TObject *) { DropDownFormDestroyed(); };
    FDropDownForm->OnSizing = [this](TObject *) { DropDownFormResize(); };
}

void TProCustomDropDown::CreateDropDownButton()
{
    // An existing button is kept, so a second call just applies the size again.
    if (!FButton) {
        FButton = new TDropDownEditButton(this);
        FButton->SetParent(this);
        FButton->OnClick = [this](TObject *Sender) { DropDownButtonClick(Sender); };
        if (isDesigning())
            FButton->SetColor(clBtnFace);
    }
    SizeDropDownButton();
}

void TProCustomDropDown::SizeDropDownButton()
{
    if (!FButton)
        return;
    FButton->SetButtonWidth(FButtonWidth);
    // A provisional height; UpdateButtonBounds fits the button to the edit later.
    FButton->SetHeight(17);
    FButton->SetVisible(true);
    FButton->SetFocusControl(this);
}

void TProCustomDropDown::BeforeDropDown()
{
    if (OnBeforeDropDown)
        OnBeforeDropDown(this);
}

void TProCustomDropDown::FocusDropDownControl()
{
    // The focus moves only to a control that takes part in tabbing, can have the focus and does
    // not have it yet. Otherwise it stays where showing the pop-up left it.
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
}

// Opens the pop-up. The order matters: the handler that may change content or size runs first,
// then come the strips, the size, the hosted control and the position, and the window is shown
// last. It does nothing at design time, when already open, or when the edit is disabled or
// read-only.
void TProCustomDropDown::ShowDropDown()
{
    if (isDesigning() || !FDropDownForm || FDropDownForm->Visible() || !Enabled() || ReadOnly())
        return;
    BeforeDropDown();
    TDropDownForm *form = FDropDownForm;
    form->SetShadow(FDropDownShadow);
    form->InitializeAndUpdate();
    form->SetBounds(Left(), Top(), form->Width(), form->Height());
    // Has to come before PlaceDropDownControl: an automatic size is read from the hosted control,
    // and aligning that control to the client area makes its size follow the window instead.
    SizeDropDownForm();
    PlaceDropDownControl();
    form->Constraints()->SetMinWidth(80);
    form->Constraints()->SetMinHeight(50);
    // These assignments replace any key handlers the hosted control already has, at each opening.
    if (auto *wc = dynamic_cast<TWinControl *>(FControl)) {
        wc->OnKeyDown = [this](TObject *, Word &Key, TShiftState Shift) { ControlKeyDown(Key, Shift); };
        wc->OnKeyUp = [this](TObject *, Word &Key, TShiftState Shift) { ControlKeyUp(Key, Shift); };
        wc->OnKeyPress = [this](TObject *, QChar &Key) { ControlKeyPress(Key); };
    }

    const TPoint anchor = Parent() ? Parent()->ClientToScreen(Point(Left(), Top())) : ClientToScreen(Point(0, 0));
    int left = anchor.X, top = anchor.Y;
    switch (FDropPosition) {
    case dpDown:
        // One pixel of overlap lets the edit's lower edge and the pop-up's upper edge share a
        // line.
        top = anchor.Y + Height() - 1;
        break;
    case dpUp:
        top = anchor.Y - form->Height();
        break;
    default:
        // Opens downwards if the pop-up's height, counted from the edit's top, ends before the
        // bottom of the screen. On a screen 1080 high with the edit at 900 and 21 high, a pop-up
        // of 150 gives 1050 and opens at 920; one of 200 gives 1100 and opens upwards at 700.
        top = GetSystemMetrics(SM_CYSCREEN) > anchor.Y + form->Height() ? anchor.Y + Height() - 1
                                                                           : anchor.Y - form->Height();
        break;
    }
    form->SetBounds(left, top, form->Width(), form->Height());

    bool accept = true;
    if (OnDropDown)
        OnDropDown(this, accept);
    // The handler has refused: the window is prepared but not shown, and FDroppedDown is still
    // false.
    if (!accept)
        return;

    // Pushed back inside the work area on the right; no other clamping.
    TRect work = Screen->WorkAreaRect();
    if (TMonitor *m = Screen->MonitorFromPoint(anchor, mdNearest))
        work = m->WorkareaRect();
    // With a work area ending at 1920, a pop-up 200 wide at 1800 would end at 2000, so it moves to
    // 1720.
    if (work.Left >= 0 && form->Left() + form->Width() > work.Right && form->Left() < work.Right)
        form->SetLeft(work.Right - form->Width());

    // Position and size are read back from the window, so a change made by the OnDropDown handler
    // or by the shift above is kept.
    left = form->Left();
    top = form->Top();
    int width = form->Width(), height = form->Height();
    // -1 means no remembered size. HideDropDown stores one at each closing, and it then takes
    // precedence over the computed size until SetDropDownWidth or SetDropDownHeight gets a new
    // value.
    if (FUserDropDownWidth != -1)
        width = FUserDropDownWidth;
    if (FUserDropDownHeight != -1)
        height = FUserDropDownHeight;

    // The platform has no window shadow to force into view: the pop-up opens once, in place.
    form->SetBounds(left, top, width, height);
    if (FAlignHeld) {
        FAlignHeld = false;
        form->EnableAlign();
    }
    // Set before Show so that code running while the window appears already sees the edit as open.
    // If the window is not visible afterwards, the flag is taken back and the focus is left alone.
    FDroppedDown = true;
    form->Show();
    if (!form->Visible()) {
        FDroppedDown = false;
        return;
    }
    FocusDropDownControl();
}

// Moves the hosted control into the pop-up. Both SetControl and ShowDropDown call it, so it has to
// accept a missing pop-up or a missing control.
void TProCustomDropDown::PlaceDropDownControl()
{
    if (!FDropDownForm || !FControl)
        return;
    FControl->SetParent(FDropDownForm);
    // The control is put below the header before it is aligned, so that it takes the space left
    // over by the strips.
    if (FDropDownHeader && FDropDownHeader->Visible())
        FControl->SetTop(FDropDownHeader->Height() + 2);
    else
        FControl->SetTop(FDropDownBorderWidth);
    FControl->SetAlign(alClient);
}

void TProCustomDropDown::SizeDropDownForm()
{
    if (!FDropDownForm)
        return;
    const bool control = FControl && FControl->Visible();
    // A width or height of zero or less means automatic. The width then comes from the visible
    // hosted control, or from the edit if there is none.
    int w = FDropDownWidth;
    if (w <= 0)
        w = control ? FControl->Width() : Width();
    int h = FDropDownHeight;
    if (h <= 0) {
        // The automatic height adds up the parts: a border of 1, a header and a footer of 24 each
        // and a control of 120 give 2 + 24 + 24 + 120 = 170.
        h = 2 * FDropDownBorderWidth;
        if (FDropDownHeader && FDropDownHeader->Visible())
            h += FDropDownHeader->Height();
        if (FDropDownFooter && FDropDownFooter->Visible())
            h += FDropDownFooter->Height();
        if (control)
            h += FControl->Height();
    }
    FDropDownForm->SetWidth(w);
    FDropDownForm->SetHeight(h);
}

// Closes the pop-up. OnBeforeDropUp still sees it open, and OnDropUp comes last, after the window
// is hidden and a cancelled text is restored, so its handler reads the final text.
void TProCustomDropDown::HideDropDown(bool CancelChanges)
{
    if (isDesigning() || !FDropDownForm || !FDropDownForm->Visible())
        return;
    if (OnBeforeDropUp)
        OnBeforeDropUp(this);
    // The size the pop-up has now (the user may have dragged it) is the one of the next opening.
    FUserDropDownWidth = FDropDownForm->Width();
    FUserDropDownHeight = FDropDownForm->Height();
    FDropDownForm->Hide();
    Application->HideHint();
    if (CancelChanges)
        SetText(FOldText);
    if (OnDropUp)
        OnDropUp(this, CancelChanges);
}

void TProCustomDropDown::DropDownClosed()
{
    // Cleared before the focus moves, so that whatever reacts to the focus change sees the edit as
    // closed.
    FDroppedDown = false;
    returnFocus();
}

void TProCustomDropDown::returnFocus()
{
    if (!TabStop() || !CanFocus() || Focused() || IsDestroying())
        return;
    // A window that took the activation from the pop-up keeps it.
    TCustomForm *active = Screen->ActiveForm();
    // The focus is taken back if no form is active, or if the active one is the pop-up or the
    // edit's own form. Any other form means the user has gone elsewhere.
    if (active && active != FDropDownForm && active != GetParentForm())
        return;
    SetFocus();
}

void TProCustomDropDown::DropDownFormDestroyed() {}

void TProCustomDropDown::FormMouseWheelDown(TShiftState, TPoint, bool &) { WheelDownAction(); }

void TProCustomDropDown::FormMouseWheelUp(TShiftState, TPoint, bool &) { WheelUpAction(); }

void TProCustomDropDown::FormKeyPress(QChar &Key) { SendMessage(Handle(), WM_CHAR, Key.unicode(), 0); }

// Sent to the edit's window rather than handled here, so wmKeyDown applies the same rules for
// Enter, Esc and F4 wherever the focus is.
void TProCustomDropDown::FormKeyDown(Word &Key, TShiftState) { SendMessage(Handle(), WM_KEYDOWN, Key, 0); }

void TProCustomDropDown::FormKeyUp(Word &Key, TShiftState) { SendMessage(Handle(), WM_KEYUP, Key, 0); }

// The hosted control's keys take the same way as those of the pop-up. Key itself is not changed,
// so the control can still act on it, for example to move its selection.
void TProCustomDropDown::ControlKeyDown(Word &Key, TShiftState) { SendMessage(Handle(), WM_KEYDOWN, Key, 0); }

void TProCustomDropDown::ControlKeyUp(Word &Key, TShiftState) { SendMessage(Handle(), WM_KEYUP, Key, 0); }

void TProCustomDropDown::ControlKeyPress(QChar &Key) { SendMessage(Handle(), WM_CHAR, Key.unicode(), 0); }

void TProCustomDropDown::DropDownFormResize() {}

void TProCustomDropDown::WheelDownAction() {}

void TProCustomDropDown::WheelUpAction() {}

// Draws the text of a display-only edit as a highlighted bar while it has the focus. A call from
// outside painting, as from wmMouseUp, just asks for a repaint; WMPaint then calls again with
// FPaintingDisplay set, and the drawing takes place.
void TProCustomDropDown::DrawDisplayText()
{
    if (FEditorEnabled || !Focused() || !FFocusDraw || isDesigning())
        return;
    // Drawing happens inside the edit's painting.
    if (!FPaintingDisplay) {
        Invalidate();
        return;
    }
    TControlCanvas canvas(this);
    if (!canvas.Painter())
        return;
    const int bw = FButton ? FButton->Width() : 0;
    TRect r = Rect(2, 2, Width() - bw - 1, Height() - 2);
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(clBlack);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(clHighlight);
    canvas.Rectangle(r);
    r.Left += 2;
    r.Right -= 3;
    canvas.Font()->Assign(Font());
    canvas.Font()->SetColor(clHighlightText);
    canvas.Brush()->SetStyle(bsClear);
    // DT_NOPREFIX shows an ampersand as it is instead of turning it into an underline.
    canvas.DrawText(Text(), r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

// Limits the text area so that typing does not run under the button: with a client width of 196
// and a 16-pixel button it ends at 177. It has to be set again whenever the size or the font
// changes, which is why several message handlers call it. EM_SETRECTNP sets it without a repaint.
void TProCustomDropDown::SetEditRect()
{
    TRect r;
    Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    if (BorderStyle() == bsNone) {
        r.Left = 2;
        r.Top = 3;
    } else {
        r.Left = 1;
        r.Top = 1;
    }
    r.Right = ClientWidth() - FButtonWidth - 3;
    r.Bottom = ClientHeight() + 1;
    FEditRect = r;
    if (!Ctl3D())
        ++r.Left;
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// The smallest height is one line of text plus a quarter of the smaller of two line heights, the
// edit's font and the default font. Heights of 13 and 16 give 13 + 13 / 4 = 16, with the division
// cut to a whole number.
int TProCustomDropDown::minHeight()
{
    TCanvas canvas;
    canvas.Font()->Assign(Font());
    const int font = canvas.TextHeight(QStringLiteral("0"));
    TFont system;
    canvas.Font()->Assign(&system);
    const int sys = canvas.TextHeight(QStringLiteral("0"));
    return font + std::min(font, sys) / 4;
}

// Raises the edit to its minimum height if needed, then places the button at the right edge and
// adjusts the text area to it. In the first case it returns at once, because the WM_SIZE that
// follows calls it again with enough height.
void TProCustomDropDown::UpdateButtonBounds()
{
    const int mh = minHeight();
    if (Height() < mh) {
        // The size message that follows places the button.
        SetHeight(mh);
        return;
    }
    if (FButton) {
        if (Ctl3D() && BorderStyle() == bsSingle) {
            // For a 3-D edit of 200 by 21 that is not flat, with a 16-pixel button, b = 4 puts the
            // button at x = 180 with a height of 17.
            const int b = FFlat ? 3 : 4;
            FButton->SetBounds(Width() - FButtonWidth - b, FFlat ? 2 : 0, FButtonWidth, Height() - b);
        } else {
            FButton->SetBounds(Width() - FButtonWidth - (Ctl3D() ? 0 : 2), 1, FButtonWidth, Height() - 2);
        }
    }
    SetEditRect();
    Invalidate();
}

void TProCustomDropDown::DrawBackground(TCanvas *Canvas, TColor FromColor, TColor ToColor, int32_t Steps, TRect Rect,
                                        bool Vertical)
{
    // DrawGradientSteps expects true for a gradient running left to right, so Vertical is
    // inverted.
    DrawGradientSteps(Canvas, FromColor, ToColor, Steps, Rect, !Vertical);
}

// ---- properties

void TProCustomDropDown::SetDropDownWidth(int32_t v)
{
    if (v == FDropDownWidth)
        return;
    FDropDownWidth = v;
    // The size remembered from the last closing would otherwise override the new width at the next
    // opening.
    FUserDropDownWidth = -1;
}

void TProCustomDropDown::SetDropDownHeight(int32_t v)
{
    if (v == FDropDownHeight)
        return;
    FDropDownHeight = v;
    FUserDropDownHeight = -1;
}

void TProCustomDropDown::SetEditorEnabled(bool v)
{
    FEditorEnabled = v;
    // Without csDoubleClicks a quick second press arrives as an ordinary click, which suits a
    // display-only edit that opens and closes by clicking.
    if (v)
        SetControlStyle(ControlStyle() + csDoubleClicks);
    else
        SetControlStyle(ControlStyle() - csDoubleClicks);
}

void TProCustomDropDown::SetImages(TCustomImageList *v)
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v)
        v->FreeNotification(this);
}

void TProCustomDropDown::SetDropDownButtonHint(const QString &v)
{
    if (v == FButtonHint)
        return;
    FButtonHint = v;
    if (FButton) {
        FButton->SetHint(v);
        FButton->SetShowHint(!v.isEmpty());
    }
}

void TProCustomDropDown::SetDropDownButtonWidth(int32_t v)
{
    // Nothing happens before the button exists, so the width can be set only after
    // AfterConstruction has created it.
    if (!FButton || v == FButtonWidth)
        return;
    FButtonWidth = v;
    FButton->SetButtonWidth(v);
    UpdateButtonBounds();
}

void TProCustomDropDown::SetDropDownButtonGlyph(TBitmap *v)
{
    if (FButton)
        FButton->SetGlyph(v);
}

void TProCustomDropDown::SetFocusControl(TWinControl *v)
{
    // FControl and FFocusControl may be the same object and then share one notification. It is
    // cancelled only if the other field does not still need it, or that field would keep a pointer
    // to a destroyed control. SetControl follows the same rule.
    if (FFocusControl && FFocusControl != FControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = v;
    if (v)
        v->FreeNotification(this);
}

void TProCustomDropDown::SetControl(TControl *v)
{
    if (v == FControl)
        return;
    if (FControl && FControl != FFocusControl)
        FControl->RemoveFreeNotification(this);
    FControl = v;
    if (v)
        v->FreeNotification(this);
    if (!isDesigning())
        PlaceDropDownControl();
}

void TProCustomDropDown::SetBorderColor(TColor v)
{
    if (v == FBorderColor)
        return;
    FBorderColor = v;
    Invalidate();
    // The button draws its left edge in this colour, so it has to be repainted along with the
    // edit.
    if (FButton && FButton->FButton)
        FButton->FButton->Repaint();
}

void TProCustomDropDown::SetDisabledBorder(bool v)
{
    if (v == FDisabledBorder)
        return;
    FDisabledBorder = v;
    Invalidate();
}

QString TProCustomDropDown::Version()
{
    const uint32_t v = uint32_t(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// Copies settings, not content: the text, the hosted control and the label stay as they are.
// Values with side effects go through their setters, so the button is resized and the remembered
// pop-up size is dropped if it no longer applies. The image list is shared with the source, not
// duplicated.
void TProCustomDropDown::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TProCustomDropDown *>(Source);
    if (!s)
        return;
    FFocusDraw = s->FFocusDraw;
    FForceShadow = s->FForceShadow;
    FDropDownEnabled = s->FDropDownEnabled;
    FDropDownColor = s->FDropDownColor;
    FDropDownColorTo = s->FDropDownColorTo;
    FDropDownGradient = s->FDropDownGradient;
    FDropDownBorderColor = s->FDropDownBorderColor;
    FDropDownBorderWidth = s->FDropDownBorderWidth;
    FDropDownShadow = s->FDropDownShadow;
    SetDropDownWidth(s->FDropDownWidth);
    SetDropDownHeight(s->FDropDownHeight);
    FDropDownSizeable = s->FDropDownSizeable;
    FEditType = s->FEditType;
    FReturnIsTab = s->FReturnIsTab;
    FLengthLimit = s->FLengthLimit;
    FPrecision = s->FPrecision;
    FPrefix = s->FPrefix;
    FSuffix = s->FSuffix;
    FDefaultHandling = s->FDefaultHandling;
    FCanUndo = s->FCanUndo;
    FExcelStyleDecimalSeparator = s->FExcelStyleDecimalSeparator;
    FValidChars = s->FValidChars;
    FSigned = s->FSigned;
    FAutoThousandSeparator = s->FAutoThousandSeparator;
    FButtonAppearance->Assign(s->FButtonAppearance);
    FDropDownHeader->Assign(s->FDropDownHeader);
    FDropDownFooter->Assign(s->FDropDownFooter);
    FDropPosition = s->FDropPosition;
    FFlat = s->FFlat;
    SetDropDownButtonWidth(s->FButtonWidth);
    SetDropDownButtonHint(s->FButtonHint);
    FEditorEnabled = s->FEditorEnabled;
    if (FButton && s->FButton) {
        // An empty glyph in the source is passed as null, which clears the glyph of this button.
        SetDropDownButtonGlyph(s->FButton->Glyph()->Empty() ? nullptr : s->FButton->Glyph());
        FButton->SetButtonCaption(s->FButton->ButtonCaption());
    }
    FEtched = s->FEtched;
    SetImages(s->FImages);
    FSelectionColorStyle = s->FSelectionColorStyle;
    FSelectionColor = s->FSelectionColor;
    FSelectionColorTo = s->FSelectionColorTo;
}

void TProCustomDropDown::DropDownButtonClick(TObject *)
{
    if (isDesigning() || !FDropDownForm || FDropDownForm->Visible())
        return;
    // Pressing the arrow while the pop-up is open first deactivates the pop-up, which closes it;
    // the release then arrives here and would open it again. A click within 250 ms of that moment
    // is therefore ignored: closed at 1000 and released at 1120, it stays closed.
    if (GetTickCount() - FDropDownForm->DeActivateTime() > 250)
        ShowDropDown();
}

void TProCustomDropDown::toggleDropDown()
{
    if (FDroppedDown && FDropDownForm && FDropDownForm->Visible())
        HideDropDown(false);
    else
        ShowDropDown();
}

// ---- framework overrides

QString TProCustomDropDown::GetText() const
{
    QString t = TCustomMaskEdit::GetText();
    // The prefix is removed only if the text really begins with it, so a text without it is not
    // cut at the front.
    if (!FPrefix.isEmpty() && t.startsWith(FPrefix))
        t.remove(0, FPrefix.size());
    if (!FSuffix.isEmpty())
        t.chop(std::min(FSuffix.size(), t.size()));
    return t;
}

void TProCustomDropDown::KeyDown(Word &Key, TShiftState Shift)
{
    // While Alt is held, wmKeyDown toggles the pop-up and returns before the base class can turn
    // the message into this call, so one key press does not toggle twice.
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN))
        toggleDropDown();
}

void TProCustomDropDown::KeyPress(QChar &Key)
{
    // The base class goes first, so a key handler still sees Enter before it is set to zero.
    TCustomMaskEdit::KeyPress(Key);
    // An edit beeps at Enter.
    if (Key == QChar(13))
        Key = QChar(0);
}

void TProCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    // The whole surface of a display-only edit works as the button. Going through
    // DropDownButtonClick keeps its time test, so the click that closed the pop-up does not reopen
    // it.
    if (!FEditorEnabled && Button == mbLeft)
        DropDownButtonClick(this);
}

bool TProCustomDropDown::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    const bool handled = TCustomMaskEdit::DoMouseWheelDown(Shift, MousePos);
    WheelDownAction();
    return handled;
}

bool TProCustomDropDown::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    const bool handled = TCustomMaskEdit::DoMouseWheelUp(Shift, MousePos);
    WheelUpAction();
    return handled;
}

void TProCustomDropDown::DoEnter()
{
    SetEditRect();
    TCustomMaskEdit::DoEnter();
    // The prefix and suffix are never part of the selection.
    if (AutoSelect() && FEditorEnabled)
        SelectAll();
}

void TProCustomDropDown::Change()
{
    // A rewrite of the text by the edit itself is no change.
    if (FBlockChange) {
        // The flag covers a single change: the first call uses it up and the next one is reported
        // again.
        FBlockChange = false;
        return;
    }
    TCustomMaskEdit::Change();
}

void TProCustomDropDown::WMPaint(TMessage &Message)
{
    // The base painting comes first, so that the highlighted bar and then the borders lie on top
    // of it. The flag is reset even after an exception; if it stayed set, later calls to
    // DrawDisplayText would try to draw outside of painting.
    DefaultPaint(Message);
    FPaintingDisplay = true;
    try {
        DrawDisplayText();
        if (bordersPainted())
            drawBorders();
    } catch (...) {
        FPaintingDisplay = false;
        throw;
    }
    FPaintingDisplay = false;
}

void TProCustomDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomMaskEdit::Notification(AComponent, Operation);
    // The tests below are separate ifs rather than a chain, because one destroyed control may be
    // both FControl and FFocusControl.
    if (Operation != opRemove)
        return;
    if (AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
    if (AComponent == FControl)
        FControl = nullptr;
    if (AComponent == FFocusControl)
        FFocusControl = nullptr;
    if (AComponent == FLabel)
        FLabel = nullptr;
}

void TProCustomDropDown::WndProc(TMessage &Message)
{
    TCustomMaskEdit::WndProc(Message);
    // The button looks disabled while the edit is read-only, so it is redrawn once the base class
    // has switched the state.
    if (Message.Msg == EM_SETREADONLY && FButton && FButton->FButton)
        FButton->FButton->Invalidate();
}

void TProCustomDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg == ReturnFocusMessage()) {
        // The pop-up may have been opened again since the message was posted, and then the focus
        // belongs there.
        if (!DroppedDown())
            returnFocus();
        return;
    }
    switch (Message.Msg) {
    case WM_KEYDOWN:
        wmKeyDown(Message);
        return;
    case WM_CHAR:
        // A display-only edit takes no typing.
        wmChar(Message);
        return;
    case WM_COPY:
        wmCopy(Message);
        return;
    case WM_CUT:
        wmCut(Message);
        return;
    case WM_PASTE:
        wmPaste(Message);
        return;
    case WM_CLEAR:
        // Unlike copy, cut and paste, clearing continues to the base class after the selection has
        // been limited.
        clampSelection();
        break;
    case WM_LBUTTONDOWN:
        wmMouseDown(Message);
        return;
    case WM_LBUTTONUP:
        wmMouseUp(Message);
        return;
    case WM_SETFOCUS:
        TCustomMaskEdit::Dispatch(Message);
        if (FEditorEnabled) {
            // Keeps the text as it was when the focus arrived.
            FOldString = Text();
            if (AutoSelect())
                SelectAll();
            else if (FEditType == etFloat || FEditType == etMoney)
                SelectBeforeDecimal();
        } else {
            Invalidate();
        }
        return;
    case WM_KILLFOCUS:
        wmKillFocusTyped();
        TCustomMaskEdit::Dispatch(Message);
        if (!FEditorEnabled)
            Invalidate();
        return;
    case WM_SIZE:
        TCustomMaskEdit::Dispatch(Message);
        UpdateButtonBounds();
        return;
    case CM_FONTCHANGED:
        TCustomMaskEdit::Dispatch(Message);
        SetEditRect();
        return;
    case CM_ENABLEDCHANGED:
        TCustomMaskEdit::Dispatch(Message);
        if (FButton)
            FButton->SetEnabled(Enabled());
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (Enabled())
            FMouseInControl = Message.Msg == CM_MOUSEENTER;
        TCustomMaskEdit::Dispatch(Message);
        hotChanged();
        return;
    case CM_ENTER:
    case CM_EXIT:
        TCustomMaskEdit::Dispatch(Message);
        hotChanged();
        return;
    case CM_PARENTFONTCHANGED:
        TCustomMaskEdit::Dispatch(Message);
        if (FLabel && ParentFont())
            FLabel->Font()->Assign(Font());
        return;
    case CM_WANTSPECIALKEY:
        cmWantSpecialKey(Message);
        return;
    default:
        break;
    }
    TCustomMaskEdit::Dispatch(Message);
}

void TProCustomDropDown::wmKeyDown(TMessage &Message)
{
    const Word key = Message.CharCode();
    // Tested before anything else, so Alt with an arrow key toggles the pop-up in editable and
    // display-only edits alike.
    if (GetKeyState(VK_MENU) < 0 && (key == VK_UP || key == VK_DOWN)) {
        toggleDropDown();
        return;
    }
    // A display-only edit acts on Enter, Esc and F4 and swallows the rest, so no key can alter its
    // text. If it is read-only as well, its keys go to the base class unchanged.
    if (!FEditorEnabled) {
        if (ReadOnly()) {
            TCustomMaskEdit::Dispatch(Message);
            return;
        }
        switch (key) {
        case VK_RETURN:
            HideDropDown(false);
            break;
        case VK_ESCAPE:
            HideDropDown(true);
            break;
        case VK_F4:
            if (FDropDownForm && FDropDownForm->Visible())
                HideDropDown(false);
            else
                ShowDropDown();
            break;
        default:
            break;
        }
        // A display-only edit passes on Enter and Esc only.
        if (key == VK_RETURN || key == VK_ESCAPE)
            TCustomMaskEdit::Dispatch(Message);
        return;
    }
    const TShiftState shift = GetShiftState();
    if (shift.Contains(ssCtrl) && (key == VK_TAB || key == VK_RETURN)) {
        TCustomMaskEdit::Dispatch(Message);
        return;
    }
    // From here on the message carries Tab while key still holds Enter. The switch at the end
    // reads the message, so its Enter case is not reached and the pop-up is not closed there.
    if (key == VK_RETURN && FReturnIsTab) {
        Message.SetCharCode(VK_TAB);
        if (Visible())
            PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    // A true result means the key is fully dealt with, so neither the base class nor the closing
    // keys below see it.
    if (typedKeyDown(Message))
        return;
    TCustomMaskEdit::Dispatch(Message);
    typedKeyDownAfter(key);
    // The code is read from the message again, not from key, so a change made to it on the way
    // counts.
    switch (Message.CharCode()) {
    case VK_RETURN:
        HideDropDown(false);
        break;
    case VK_ESCAPE:
        HideDropDown(true);
        break;
    case VK_F4:
        if (FDropDownForm && FDropDownForm->Visible())
            HideDropDown(false);
        else
            ShowDropDown();
        break;
    default:
        break;
    }
}

void TProCustomDropDown::wmMouseDown(TMessage &Message)
{
    if (FEditorEnabled && Focused() && SelLength() > 0) {
        // The low word of the answer is the character index under the mouse. With a selection
        // starting at 3 and 4 characters long, a press on 3 to 6 is held back and one on 7 goes
        // through as usual.
        const int pos = int(Perform(EM_CHARFROMPOS, 0, Message.LParam) & 0xFFFF);
        if (pos >= SelStart() && pos < SelStart() + SelLength()) {
            // Held back so that the selected text can be dragged away.
            FButtonDown = true;
            return;
        }
    }
    TCustomMaskEdit::Dispatch(Message);
}

void TProCustomDropDown::wmMouseUp(TMessage &Message)
{
    // The press inside the selection was held back by wmMouseDown. On release the caret goes to
    // the clicked character and the selection is dropped, as the press itself would have done.
    if (FButtonDown) {
        FButtonDown = false;
        const int pos = int(Perform(EM_CHARFROMPOS, 0, Message.LParam) & 0xFFFF);
        SetSelStart(pos);
        SetSelLength(0);
    }
    TCustomMaskEdit::Dispatch(Message);
    if (FEditorEnabled)
        typedMouseUp();
    if (!FEditorEnabled || ReadOnly())
        DrawDisplayText();
}

void TProCustomDropDown::cmWantSpecialKey(TMessage &Message)
{
    TCustomForm *form = GetParentForm();
    if (!form) {
        TCustomMaskEdit::Dispatch(Message);
        return;
    }
    const Word key = Message.CharCode();
    // Esc selects the whole text and clears the modified marks, unless the form previews keys. As
    // the edit claims the key, the parent would not hear of it, so with FDefaultHandling a key
    // down and a key up are posted to it.
    if (key == VK_ESCAPE && FCanUndo && !form->KeyPreview()) {
        SelectAll();
        SetModified(false);
        FIsModified = false;
        Message.Result = 1;
        if (Parent() && FDefaultHandling) {
            PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(Parent()->Handle(), WM_KEYUP, VK_ESCAPE, 0);
        }
    } else if (key == VK_RETURN && FDefaultHandling && !form->KeyPreview() && Parent() && Parent()->Focused()) {
        PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(Parent()->Handle(), WM_KEYUP, VK_RETURN, 0);
    }
    // The base class may overwrite the result, so a claim made above is saved and put back after
    // the call.
    const LRESULT claimed = Message.Result;
    TCustomMaskEdit::Dispatch(Message);
    if (claimed)
        Message.Result = claimed;
    // While the pop-up is open Esc is claimed by the edit, so that it closes the pop-up rather
    // than the dialog around it.
    if (key == VK_ESCAPE && FDroppedDown)
        Message.Result = 1;
}

// ---- caption label

QString TProCustomDropDown::LabelCaption() const { return FLabel ? FLabel->Caption() : QString(); }

void TProCustomDropDown::SetLabelCaption(const QString &v)
{
    // The label is created with the first caption. The edit may have no parent at that time;
    // SetParent passes the parent on to the label later.
    if (!FLabel) {
        FLabel = new TLabel(this);
        FLabel->SetParent(Parent());
        FLabel->SetFocusControl(this);
        FLabel->Font()->Assign(FLabelFont);
        FLabel->SetParentFont(ParentFont());
        FLabel->OnClick = [this](TObject *) { DoLabelClick(); };
        FLabel->OnDblClick = [this](TObject *) { DoLabelDblClick(); };
    }
    FLabel->SetCaption(v);
    updateLabel();
}

void TProCustomDropDown::SetLabelPosition(TLabelPosition v)
{
    FLabelPosition = v;
    updateLabel();
}

void TProCustomDropDown::SetLabelMargin(int32_t v)
{
    FLabelMargin = v;
    updateLabel();
}

void TProCustomDropDown::SetLabelTransparent(bool v)
{
    FLabelTransparent = v;
    updateLabel();
}

void TProCustomDropDown::SetLabelFont(TFont *v)
{
    // Ignored while the edit uses its parent's font. Otherwise the font is copied, and its
    // OnChange handler updates the label.
    if (!ParentFont())
        FLabelFont->Assign(v);
}

// Lays the label out around the edit for the chosen position. For an edit at (100, 50) of 200 by
// 21, a label 13 high with 40 pixels of text and a margin of 4, above is 33, below is 75, vCentre
// is 54, leftOf is 56 and rightOf is 304.
void TProCustomDropDown::updateLabel()
{
    if (!FLabel)
        return;
    FLabel->SetTransparent(FLabelTransparent);
    FLabel->Font()->Assign(FParentFnt ? Font() : FLabelFont);
    TCanvas measure;
    measure.Font()->Assign(FLabel->Font());
    TRect tr = Rect(0, 0, 1000, 255);
    // Measures the caption itself. The positions left of the edit use this text width, while
    // centring and right alignment use the width of the label control.
    measure.DrawText(FLabel->Caption(), tr, DT_CALCRECT | DT_HIDEPREFIX);
    const int w = tr.Width();
    const TRect e = BoundsRect();
    const int eh = e.Height(), ew = e.Width(), lh = FLabel->Height(), lw = FLabel->Width();
    const int m = FLabelMargin;
    const int vCentre = lh < eh ? e.Top + (eh - lh) / 2 : e.Top - (lh - eh) / 2;
    const int hCentre = lw < ew ? e.Left + (ew - lw) / 2 : e.Left - (lw - ew) / 2;
    const int above = e.Top - lh - m, below = e.Top + eh + m, bottomAligned = e.Top + eh - lh;
    const int leftOf = e.Left - w - m, rightOf = e.Left + ew + m, rightAligned = e.Left + ew - lw;
    int top = e.Top, left = e.Left;
    switch (FLabelPosition) {
    case lpLeftTop: top = e.Top; left = leftOf; break;
    case lpLeftCenter: top = vCentre; left = leftOf; break;
    case lpLeftBottom: top = bottomAligned; left = leftOf; break;
    case lpTopLeft: top = above; left = e.Left; break;
    case lpBottomLeft: top = below; left = e.Left; break;
    case lpLeftTopLeft: top = e.Top; left = e.Left - m; break;
    case lpLeftCenterLeft: top = vCentre; left = e.Left - m; break;
    case lpLeftBottomLeft: top = bottomAligned; left = e.Left - m; break;
    case lpTopCenter: top = above; left = hCentre; break;
    case lpBottomCenter: top = below; left = hCentre; break;
    case lpRightTop: top = e.Top; left = rightOf; break;
    case lpRightCenter: top = vCentre; left = rightOf; break;
    case lpRighBottom: top = bottomAligned; left = rightOf; break;
    case lpTopRight: top = above; left = rightAligned; break;
    case lpBottomRight: top = below; left = rightAligned; break;
    }
    FLabel->SetBounds(left, top, lw, lh);
    FLabel->SetVisible(Visible());
}

void TProCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label is a separate control beside the edit, so it has to be moved whenever the edit
    // moves or changes size.
    if (FLabel && FLabel->Parent())
        updateLabel();
}

void TProCustomDropDown::SetParent(TWinControl *AParent)
{
    TCustomMaskEdit::SetParent(AParent);
    // During destruction the label is left alone, as there is no point in laying it out again.
    if (FLabel && !IsDestroying()) {
        FLabel->SetParent(AParent);
        updateLabel();
    }
}

void TProCustomDropDown::Loaded()
{
    // Cleared first, so that the calls below already run as in a finished edit. Properties loaded
    // one by one may have left button, text area and label out of step, so each is brought up to
    // date here.
    SetComponentStateItem(csLoading, false);
    FParentFnt = ParentFont();
    SetEditRect();
    UpdateButtonBounds();
    if (FButton)
        FButton->SetEnabled(Enabled());
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(Enabled());
    updateLabel();
    if (FLabel && ParentFont())
        FLabel->Font()->Assign(Font());
}

// The settings are copied into the edit's own object, so the caller keeps v and the handlers
// attached in the constructor stay in place. The footer and the button appearance work the same
// way.
void TProCustomDropDown::SetDropDownHeader(THeaderAppearance *v) { FDropDownHeader->Assign(v); }

void TProCustomDropDown::SetDropDownFooter(TFooterAppearance *v) { FDropDownFooter->Assign(v); }

void TProCustomDropDown::SetButtonAppearance(TProButtonAppearance *v) { FButtonAppearance->Assign(v); }

// ---- borders and the hot state

bool TProCustomDropDown::IsHot() const
{
    if (isDesigning())
        return false;
    // Having the focus counts as hot just like having the mouse over the edit.
    return FMouseInControl || (Screen && Screen->ActiveControl() == this);
}

void TProCustomDropDown::hotChanged()
{
    // The button shows the edit's hot state; at design time its enabled state.
    if (FButton && FButton->FButton)
        FButton->FButton->SetFocused(isDesigning() ? Enabled() : IsHot());
    // Without borders of its own the edit looks the same hot or not, so the repaint is saved.
    if (bordersPainted())
        Invalidate();
}

bool TProCustomDropDown::bordersPainted() const
{
    // One condition for both drawing the borders in WMPaint and repainting them in hotChanged, so
    // the two stay in step. If nothing here applies, the border from the base painting remains.
    return !Enabled() || FFlat || FBorderColor != clNone || FFocusBorderColor != clNone;
}

void TProCustomDropDown::drawBorders()
{
    if (isDesigning())
        return;
    TControlCanvas canvas(this);
    if (!canvas.Painter())
        return;
    TRect r = Rect(0, 0, Width(), Height());
    auto frame = [&canvas](const TRect &fr, TColor color) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(color);
        canvas.FrameRect(fr);
    };
    // The first matching case wins: the silver frame of a disabled edit, then the border colour,
    // then the focus colour, then the hot and resting looks. The border colour gives way only if
    // the edit has the focus and a focus colour is set.
    if (!Enabled() && FIsThemed && FDisabledBorder) {
        frame(r, clSilver);
    } else if (FBorderColor != clNone && (!Focused() || FFocusBorderColor == clNone)) {
        frame(r, FBorderColor);
    } else if (FFocusBorderColor != clNone) {
        // Reached without the focus only if no border colour is set; then nothing is drawn and the
        // base border stays visible.
        if (Focused())
            frame(r, FFocusBorderColor);
    } else if (IsHot()) {
        // BF_ADJUST shrinks r to the inside of the sunken edge, so the frame that follows lies
        // within it.
        canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        frame(r, clBtnFace);
    } else {
        // At rest, two nested one-pixel frames in the parent's colour cover the border, and the
        // edit looks flat until it becomes hot.
        const TColor parent = Parent() ? Parent()->Color() : Color();
        frame(r, parent);
        InflateRect(r, -1, -1);
        frame(r, parent);
    }
    if (FButton && FButton->FButton)
        FButton->FButton->SetFocused(IsHot());
}
