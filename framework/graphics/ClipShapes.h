#pragma once
// Clip regions that are not rectangles: the ellipse and the rounded rectangle that a rectangle
// bounds, as a round or rounded control face clips its background to.
#include "framework/graphics/Graphics.h"

// Replace the canvas's clip by the ellipse, or the rectangle with corners rounded by ellipses of
// W x H, that R bounds (right and bottom edges excluded, as Ellipse and RoundRect draw them).
// ResetClip removes them.
void SetClipEllipse(TCanvas *Canvas, const TRect &R);
void SetClipRoundRect(TCanvas *Canvas, const TRect &R, int W, int H);
