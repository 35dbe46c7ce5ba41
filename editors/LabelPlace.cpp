/*
 * Works out where a caption label stands around an edit control, and manages the life of that
 * label. LabelPlace is plain arithmetic on the control's bounds; TEditLabel::Place feeds it the
 * measured text and the label's size, then moves the label there. Until Make has run there is no
 * label, and the other methods have nothing to act on.
 */
#include "editors/LabelPlace.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Graphics.h"

TPoint LabelPlace(TLabelPosition Position, const TRect &c, int lw, int lh, int w, int m)
{
    const int ch = c.Height(), cw = c.Width();
    // A label taller than the control sticks out evenly: with Top 10 and height 20, a label 14
    // high goes to 13 and one 30 high to 5.
    const int vCentre = lh <= ch ? c.Top + (ch - lh) / 2 : c.Top - (lh - ch) / 2;
    const int hCentre = lw <= cw ? c.Left + (cw - lw) / 2 : c.Left - (lw - cw) / 2;
    const int above = c.Top - lh - m, below = c.Top + ch + m, bottomAligned = c.Top + ch - lh;
    // leftOf uses the text width w, not the label width lw: Left 100, w 40 and m 4 give 56.
    const int leftOf = c.Left - w - m, rightOf = c.Left + cw + m;
    int top = c.Top, left = c.Left;
    switch (Position) {
    case lpLeftTop: top = c.Top; left = leftOf; break;
    case lpLeftCenter: top = vCentre; left = leftOf; break;
    case lpLeftBottom: top = bottomAligned; left = leftOf; break;
    case lpTopLeft: top = above; left = c.Left; break;
    case lpBottomLeft: top = below; left = c.Left; break;
    // These three start the label m pixels left of the control and ignore the text width, so a
    // caption wider than the margin runs over the control.
    case lpLeftTopLeft: top = c.Top; left = c.Left - m; break;
    case lpLeftCenterLeft: top = vCentre; left = c.Left - m; break;
    case lpLeftBottomLeft: top = bottomAligned; left = c.Left - m; break;
    case lpTopCenter: top = above; left = hCentre; break;
    case lpBottomCenter: top = below; left = hCentre; break;
    case lpRightTop: top = c.Top; left = rightOf; break;
    case lpRightCenter: top = vCentre; left = rightOf; break;
    case lpRighBottom: top = bottomAligned; left = rightOf; break;
    // The drop-down edits' two right-aligned places, shared through the one position type.
    case lpTopRight: top = above; left = c.Left + cw - lw; break;
    case lpBottomRight: top = below; left = c.Left + cw - lw; break;
    }
    return TPoint(left, top);
}

// ---------------------------------------------------------------------------------------------
// TEditLabel

TEditLabel::TEditLabel() : Font(std::make_unique<TFont>()) {}

TEditLabel::~TEditLabel() = default;

QString TEditLabel::Caption() const { return FLabel ? FLabel->Caption() : QString(); }

bool TEditLabel::Make(TWinControl *Control)
{
    if (FLabel)
        return false;
    FLabel = new TLabel(Control);
    FLabel->SetParent(Control->Parent());
    FLabel->SetFocusControl(Control);
    FLabel->Font()->Assign(Font.get());
    return true;
}

void TEditLabel::Free()
{
    if (TLabel *label = FLabel) {
        // Cleared before the delete, so that a Forget call during it finds nothing to match.
        FLabel = nullptr;
        label->SetParent(nullptr);
        delete label;
    }
}

void TEditLabel::Forget(const TComponent *AComponent)
{
    if (AComponent == FLabel)
        FLabel = nullptr;
}

void TEditLabel::SetParent(TWinControl *AParent)
{
    if (FLabel)
        FLabel->SetParent(AParent);
}

void TEditLabel::FollowEnabled(bool Enabled)
{
    if (FLabel && !AlwaysEnabled)
        FLabel->SetEnabled(Enabled);
}

void TEditLabel::SetBold(bool v)
{
    if (!FLabel)
        return;
    TFontStyles s = FLabel->Font()->Style();
    if (v)
        s.Include(fsBold);
    else
        s.Exclude(fsBold);
    FLabel->Font()->SetStyle(s);
}

void TEditLabel::Place(const TRect &Bounds, bool Visible, const QString &Text)
{
    if (!FLabel)
        return;
    FLabel->SetTransparent(Transparent);
    TCanvas *lc = FLabel->Canvas();
    // The canvas needs the label's font before measuring, or w would belong to another font.
    lc->Font()->Assign(FLabel->Font());
    const int w = lc->TextWidth(Text);
    const TPoint at = LabelPlace(Position, Bounds, FLabel->Width(), FLabel->Height(), w, Margin);
    FLabel->SetBounds(at.X, at.Y, FLabel->Width(), FLabel->Height());
    FLabel->SetVisible(Visible);
}
