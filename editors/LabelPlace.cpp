#include "editors/LabelPlace.h"

TPoint LabelPlace(TLabelPosition Position, const TRect &c, int lw, int lh, int w, int m)
{
    const int ch = c.Height(), cw = c.Width();
    const int vCentre = lh <= ch ? c.Top + (ch - lh) / 2 : c.Top - (lh - ch) / 2;
    const int hCentre = lw <= cw ? c.Left + (cw - lw) / 2 : c.Left - (lw - cw) / 2;
    const int above = c.Top - lh - m, below = c.Top + ch + m, bottomAligned = c.Top + ch - lh;
    const int leftOf = c.Left - w - m, rightOf = c.Left + cw + m;
    int top = c.Top, left = c.Left;
    switch (Position) {
    case lpLeftTop: top = c.Top; left = leftOf; break;
    case lpLeftCenter: top = vCentre; left = leftOf; break;
    case lpLeftBottom: top = bottomAligned; left = leftOf; break;
    case lpTopLeft: top = above; left = c.Left; break;
    case lpBottomLeft: top = below; left = c.Left; break;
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
