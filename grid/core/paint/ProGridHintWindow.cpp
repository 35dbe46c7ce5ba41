// The HTML hint window: sizing to its text, staying on its monitor, and painting mini-HTML or one
// line of wide text.
#include "grid/core/base/ProGridCompanions.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include <QWidget>

namespace {

// The measuring width of a hint: the framework's 1024 less a margin.
constexpr int kHintMeasureWidth = 1024 - 16;

// Sizing and painting both branch on this test, so a hint is drawn in the same mode it was
// measured in.
bool IsWideHint(const QString &Hint) { return CellTextKind(Hint, true) == ctkWide; }

// Measures or draws mini-HTML text in R; the measured size comes back in XSize and YSize.
void RenderHintHTML(TCanvas *C, const QString &Text, const TRect &R, bool MeasureOnly, TBiDiMode BiDi, int &XSize,
                    int &YSize)
{
    // These receive DrawHTMLText's link and control results, which a hint has no use for.
    QString anchor, strip, focusAnchor, title, ctrlID, ctrlValue, ctrlType;
    int links = 0, mouseLink = -1;
    TRect hoverRect, controlRect;
    DrawHTMLText(C, Text, R, nullptr, 0, 0, -1, -1, 1, false, MeasureOnly, false, false, true, false, true, false, 1.0,
                 TColor(0xFF0000), clNone, clNone, clGray, anchor, strip, focusAnchor, title, XSize, YSize, links,
                 mouseLink, hoverRect, controlRect, ctrlID, ctrlValue, ctrlType, nullptr, nullptr, 0, BiDi);
}

} // namespace

THTMLHintWindow::THTMLHintWindow(TComponent *AOwner) : THintWindow(AOwner)
{
    // No border of its own; from XP on the window casts a shadow.
    const int major = Win32MajorVersion(), minor = Win32MinorVersion();
    // Version 5.0 gets no shadow; 5.1, 5.2 and anything from 6.0 on do.
    FDropShadow = major > 5 || (major == 5 && minor >= 1);
    Widget()->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                             (FDropShadow ? Qt::WindowFlags() : Qt::NoDropShadowWindowHint));
    // Showing the hint must not take activation away from the window the user is working in.
    Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
}

TSize THTMLHintWindow::MeasureHint(const QString &AHint, int MaxWidth)
{
    TCanvas *C = Canvas();
    C->Font()->Assign(Font());
    if (IsWideHint(AHint)) {
        // Paint switches to the same font for wide text; measuring in another one would give a
        // window that does not fit.
        C->Font()->SetName(HintFontName);
        const QString wide = DecodeWideCellText(AHint);
        TRect r(0, 0, MaxWidth, 0);
        // DT_CALCRECT draws nothing and instead changes r to the extent of the text.
        C->DrawText(wide, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return TSize{r.Right - r.Left, r.Bottom - r.Top};
    }
    int xs = 0, ys = 0;
    RenderHintHTML(C, AHint, TRect(0, 0, MaxWidth, 4096), true, bdLeftToRight, xs, ys);
    return TSize{xs, ys};
}

TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const QString &AHint, void *)
{
    const TSize s = MeasureHint(AHint, MaxWidth);
    return TRect(0, 0, s.cx, s.cy);
}

// Takes just the top-left corner from Rect and measures the text again, so the size CalcHintRect
// gave has no influence here. The measured size is kept for Paint to centre by.
void THTMLHintWindow::ActivateHint(const TRect &Rect, const QString &AHint)
{
    SetCaption(AHint);
    int margin = 16;
    if (IsWideHint(AHint)) {
        FWideCaption = DecodeWideCellText(AHint);
        margin = 8;
    } else {
        FWideCaption.clear();
    }
    const TSize s = MeasureHint(AHint, kHintMeasureWidth);
    FTextWidth = s.cx;
    FTextHeight = s.cy;
    // An HTML text of 100 by 20 at (50, 50) gives a window from (50, 50) to (166, 74), the margin
    // being 16 across and 4 down.
    TRect r(Rect.Left, Rect.Top, Rect.Left + FTextWidth + margin, Rect.Top + FTextHeight + 4);

    if (Screen) {
        if (TMonitor *m = Screen->MonitorFromPoint(TPoint(r.Left, r.Top), mdNearest)) {
            const TRect mr = m->BoundsRect();
            // The window is pulled back until its edge lies 2 pixels inside the monitor: with a
            // right edge of 1930 on a monitor ending at 1920 it moves by -12, to 1918.
            if (r.Right > mr.Right)
                OffsetRect(r, mr.Right - 2 - r.Right, 0);
            if (r.Bottom > mr.Bottom)
                OffsetRect(r, 0, mr.Bottom - 2 - r.Bottom);
        }
    }

    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    InitVisible(true);
    Widget()->show();
    Widget()->raise();
    Invalidate();
}

void THTMLHintWindow::ApplyText(const QString &v)
{
    THintWindow::ApplyText(v);
    Invalidate();
}

void THTMLHintWindow::Paint()
{
    TCanvas *C = Canvas();
    TRect R = ClientRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);

    // A raised frame: light on the left and top, dark shadow on the bottom and right.
    C->Pen()->SetColor(cl3DLight);
    // Starting at Bottom - 2 leaves the lowest pixel row to the dark line drawn afterwards.
    C->MoveTo(R.Left, R.Bottom - 2);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->Pen()->SetColor(cl3DDkShadow);
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    // LineTo stops short of its end point, so the target lies one pixel above the top to get the
    // corner painted.
    C->LineTo(R.Right - 1, R.Top - 1);

    TRect T(R.Left + 4, 0, R.Right - 4, 0);
    // ActivateHint made the window 4 pixels taller than the text, so the text normally starts 2
    // pixels down.
    T.Top = R.Top + (R.Height() - FTextHeight) / 2;
    T.Bottom = T.Top + FTextHeight + 8;

    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    if (IsWideHint(Caption())) {
        C->Font()->SetName(HintFontName);
        C->DrawText(FWideCaption, T, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
        return;
    }
    int xs = 0, ys = 0;
    RenderHintHTML(C, Caption(), T, false, bdLeftToRight, xs, ys);
}
