#include "framework/os/DisplayLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QtGlobal>

#include <cstdio>
#include <utility>
#include <xcb/xcb.h>

namespace {

std::function<void()> &OnLostHandler()
{
    static std::function<void()> handler;
    return handler;
}

QtMessageHandler g_outer = nullptr;
bool g_lost = false;

bool ConnectionBroke()
{
    auto *app = qGuiApp;
    if (!app || QThread::currentThread() != app->thread())
        return false;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

// Qt says that the connection broke just before it ends the process: the one moment the
// program still runs with the display gone, on the thread that ends it. Any message on that
// thread once the connection has broken will do, so the words Qt uses do not matter.
void OnMessage(QtMsgType Type, const QMessageLogContext &Context, const QString &Text)
{
    if (!g_lost && Type != QtDebugMsg && Type != QtInfoMsg && ConnectionBroke()) {
        g_lost = true;
        if (OnLostHandler())
            OnLostHandler()();
    }
    if (g_outer)
        g_outer(Type, Context, Text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Text)));
}

}  // namespace

void WatchDisplayLoss(std::function<void()> OnLost)
{
    OnLostHandler() = std::move(OnLost);
    static const bool installed = (g_outer = qInstallMessageHandler(OnMessage), true);
    (void)installed;
}

bool DisplayLost() { return g_lost; }
