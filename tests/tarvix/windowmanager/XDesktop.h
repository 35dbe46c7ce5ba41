#pragma once
// A desktop for the tests that drive the X server as a user does: Xvfb with openbox on a display
// of their own, and a session bus for a screen reader.
#include "tests/tarvix/windowmanager/XView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <functional>

// Lets the program answer events until Done holds, at most Ms milliseconds; whether it held.
inline bool WaitFor(const std::function<bool()> &Done, int Ms)
{
    QDeadlineTimer deadline(Ms);
    while (!Done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Xvfb with openbox on a display of their own (the first free one from First on), and a session
// bus when asked for, for as long as the object lives.
class TDesktop
{
public:
    ~TDesktop()
    {
        for (QProcess *p : {&bus_, &wm_, &server_})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
    }

    // Empty when started; otherwise why not.
    QString Start(int First = 140)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return QStringLiteral("Xvfb or openbox is not installed (scripts/deps.sh installs them)");
        for (int n = First; n < First + 100 && display_.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            server_.setProgram(xvfb);
            server_.setArguments({QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server_.start();
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (WaitFor([&] { return QFile::exists(socket) || server_.state() == QProcess::NotRunning; }, 5000) &&
                server_.state() == QProcess::Running)
                display_ = QStringLiteral(":%1").arg(n);
            else if (server_.state() != QProcess::NotRunning) {
                server_.kill();
                server_.waitForFinished(3000);
            }
        }
        if (display_.isEmpty())
            return QStringLiteral("Xvfb did not start on any free display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        wm_.setProcessEnvironment(env);
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.start(openbox, {QStringLiteral("--sm-disable")});
        TXView x(display_);
        if (!x.Open())
            return QStringLiteral("cannot open the display ") + display_;
        const bool up = WaitFor([&] { return x.ManagerRuns() || wm_.state() == QProcess::NotRunning; }, 5000);
        if (!up || wm_.state() != QProcess::Running)
            return QStringLiteral("openbox did not start on ") + display_;
        return QString();
    }

    QString DisplayName() const { return display_; }

    // A session bus of its own, on which Qt finds the accessibility bus a screen reader listens on
    // (the session bus starts it when first asked); empty when there is none to be had.
    QString StartSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QString();
        bus_.setProcessChannelMode(QProcess::SeparateChannels);
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus_.waitForStarted(3000) ||
            !WaitFor([&] { return bus_.canReadLine() || bus_.state() == QProcess::NotRunning; }, 5000))
            return QString();
        return QString::fromUtf8(bus_.readLine()).trimmed();
    }

private:
    QProcess server_, wm_, bus_;
    QString display_;
};
