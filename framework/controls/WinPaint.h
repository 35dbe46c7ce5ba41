#pragma once
// Painting a part of a window: marking a rectangle of its client area for the next paint, and
// painting what is marked before the call returns.
#include "framework/controls/Messages.h"
#include "framework/rtl/Types.h"

// R in client coordinates, nullptr for the whole client area. The window paints its background
// under every paint, so Erase changes nothing. False for a window that does not exist.
bool InvalidateRect(HWND Window, const TRect *R, bool Erase);
// Paints the marked part of the window now; false for a window that does not exist.
bool UpdateWindow(HWND Window);
