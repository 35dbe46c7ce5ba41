// The keyboard focus handed over by the program itself, on the X window system.
#include "framework/controls/Activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

bool GiveKeyboardFocusNow(QWidget *Window)
{
    QWidget *w = Window ? Window->window() : nullptr;
    // Only a window on view can take the focus.
    if (!w || !w->isVisible() || w->isMinimized() || !w->windowHandle())
        return false;
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(w->winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
        return true;
    }
#endif
    return false;
}
