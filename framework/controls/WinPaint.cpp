/*
 * Turns paint requests on a window handle into Qt updates of its client widget: InvalidateRect
 * adds to the area waiting to be painted, and UpdateWindow has the waiting area painted at once.
 */
#include "framework/controls/WinPaint.h"

#include "framework/controls/Controls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

bool InvalidateRect(HWND Window, const TRect *R, bool)
{
    TWinControl *control = FindControl(Window);
    QWidget *w = control ? control->ClientWidget() : nullptr;
    if (!w)
        return false;
    // Right and Bottom are exclusive, so the differences are the width and height.
    if (R)
        w->update(QRect(R->Left, R->Top, R->Right - R->Left, R->Bottom - R->Top));
    else
        w->update();
    return true;
}

bool UpdateWindow(HWND Window)
{
    TWinControl *control = FindControl(Window);
    QWidget *w = control ? control->ClientWidget() : nullptr;
    if (!w)
        return false;
    // The window's pending update request paints the collected region, now.
    QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
    return true;
}
