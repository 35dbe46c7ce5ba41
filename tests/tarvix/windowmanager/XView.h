#pragma once
// The X server's view of the windows, in its own pixels, and input given as a user gives it
// (XTest): what the window manager did is read from the server, not from Qt. Kept apart from the
// tests because Xlib's names clash with the framework's.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

using XWin = unsigned long;

class TXView
{
public:
    // The display of DISPLAY, or the one named.
    explicit TXView(const QString &Display = QString());
    ~TXView();
    TXView(const TXView &) = delete;
    TXView &operator=(const TXView &) = delete;
    bool Open() const { return x_ != nullptr; }

    // A window manager runs on the display.
    bool ManagerRuns() const;
    // The window's client area on the screen.
    QRect Client(XWin W) const;
    // The frame the manager put around the window; none before it has.
    std::optional<QMargins> Frame(XWin W) const;
    std::optional<QRect> Framed(XWin W) const;
    QRect WorkArea() const;
    bool Viewable(XWin W) const;
    XWin TransientFor(XWin W) const;
    // What the manager lets the user do with the window: "MAXIMIZE_HORZ", "MINIMIZE", "RESIZE", ...
    QStringList AllowedActions(XWin W) const;
    // The manager's windows, bottom to top.
    std::vector<XWin> Stacking() const;
    XWin ActiveWindow() const;
    void Click(QPoint At) const;
    // What the frame's close button or a taskbar asks of the manager.
    void CloseByManager(XWin W) const;
    // Keys pressed in turn and released the other way round, as a user holds Alt and presses
    // F4: "Alt_L", "F4", ... (X key names). The keys are held until HeldUntil holds, if given.
    void Keys(std::initializer_list<const char *> Names, const std::function<bool()> &HeldUntil = {}) const;
    // Alt+Tab to the window the manager switches to, held until its switcher shows.
    void SwitchWindow() const;
    bool SwitcherShows() const;
    // From now on each time the window is given the focus is recorded.
    void WatchFocus(XWin W) const;
    // The watched windows given the focus since the last call, in turn.
    std::vector<XWin> FocusGiven() const;
    void Sync() const;

private:
    std::vector<long> longs(XWin W, const char *Name, bool Windows) const;
    void *x_;
};
