/*
 * Holds one Xlib connection and uses it both to read windows from the server and to send input
 * through XTest. Most questions about what the manager did are answered from properties it keeps
 * on the root window or on a client, fetched through longs or, for atoms, in AllowedActions. Apart
 * from Open and the destructor, the methods hand the connection to Xlib unchecked, so a caller
 * tests Open first. Focus tracking has an order: WatchFocus selects the events, and FocusGiven
 * later drains the connection's queue.
 */
#include "tests/tarvix/windowmanager/XView.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
Display *D(void *x) { return static_cast<Display *>(x); }
}  // namespace

// An empty name becomes null, which makes Xlib take the display from DISPLAY. The temporary
// Latin-1 bytes live until the full expression ends, so they outlast the XOpenDisplay call.
TXView::TXView(const QString &Name) : x_(XOpenDisplay(Name.isEmpty() ? nullptr : Name.toLatin1().constData())) {}

TXView::~TXView()
{
    if (x_)
        XCloseDisplay(D(x_));
}

// Xlib hands over format-32 items as C longs even where a long has 64 bits, hence the cast to
// long. A property that is absent, of another type or of another format gives an empty vector, and
// at most 1024 items are read.
std::vector<long> TXView::longs(XWin W, const char *Name, bool Windows) const
{
    std::vector<long> out;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(D(x_), W, XInternAtom(D(x_), Name, False), 0, 1024, False, Windows ? XA_WINDOW : XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        data && format == 32)
        out.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + items);
    // Xlib can return a buffer even for an empty property, so freeing depends on the pointer alone
    // and not on the checks above.
    if (data)
        XFree(data);
    return out;
}

QStringList TXView::AllowedActions(XWin W) const
{
    QStringList out;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(D(x_), W, XInternAtom(D(x_), "_NET_WM_ALLOWED_ACTIONS", False), 0, 1024, False, XA_ATOM,
                           &type, &format, &items, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long k = 0; k < items; ++k)
            if (char *name = XGetAtomName(D(x_), Atom(reinterpret_cast<long *>(data)[k]))) {
                // The prefix is cut off: "_NET_WM_ACTION_RESIZE" is returned as "RESIZE".
                out << QString::fromLatin1(name).remove(QStringLiteral("_NET_WM_ACTION_"));
                XFree(name);
            }
    if (data)
        XFree(data);
    return out;
}

bool TXView::ManagerRuns() const { return longs(DefaultRootWindow(D(x_)), "_NET_SUPPORTING_WM_CHECK", true).size() == 1; }

QRect TXView::Client(XWin W) const
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(D(x_), W, &a))
        return QRect();
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which is the frame once the manager
    // has reparented the window. Translating the client's own corner (0, 0) to the root gives its
    // place on the screen.
    XTranslateCoordinates(D(x_), W, DefaultRootWindow(D(x_)), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

std::optional<QMargins> TXView::Frame(XWin W) const
{
    // The property's order differs from that of QMargins, which takes left, top, right, bottom:
    // extents 1, 1, 20, 5 become QMargins(1, 20, 1, 5).
    const std::vector<long> e = longs(W, "_NET_FRAME_EXTENTS", false);
    if (e.size() != 4)
        return std::nullopt;
    // left, right, top, bottom
    return QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
}

std::optional<QRect> TXView::Framed(XWin W) const
{
    const std::optional<QMargins> f = Frame(W);
    if (!f)
        return std::nullopt;
    // With margins 1, 20, 1, 5 a client at (100, 120) of 300x200 gives a frame at (99, 100) of
    // 302x225.
    return Client(W).marginsAdded(*f);
}

QRect TXView::WorkArea() const
{
    const std::vector<long> a = longs(DefaultRootWindow(D(x_)), "_NET_WORKAREA", false);
    // The property holds four numbers for each virtual desktop, and the first four belong to the
    // first one. Without them the whole of screen 0 counts as the work area.
    if (a.size() >= 4)
        return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
    return QRect(0, 0, DisplayWidth(D(x_), 0), DisplayHeight(D(x_), 0));
}

bool TXView::Viewable(XWin W) const
{
    XWindowAttributes a{};
    // IsViewable requires the window's ancestors to be mapped too, so a client mapped inside an
    // unmapped frame does not count.
    return XGetWindowAttributes(D(x_), W, &a) && a.map_state == IsViewable;
}

XWin TXView::TransientFor(XWin W) const
{
    Window owner = 0;
    return XGetTransientForHint(D(x_), W, &owner) ? owner : 0;
}

std::vector<XWin> TXView::Stacking() const
{
    std::vector<XWin> out;
    for (long w : longs(DefaultRootWindow(D(x_)), "_NET_CLIENT_LIST_STACKING", true))
        out.push_back(XWin(w));
    return out;
}

XWin TXView::ActiveWindow() const
{
    const std::vector<long> a = longs(DefaultRootWindow(D(x_)), "_NET_ACTIVE_WINDOW", true);
    // A missing property and a stored window of 0 both come out as 0, meaning no active window.
    return a.empty() ? 0 : XWin(a[0]);
}

void TXView::Click(QPoint At) const
{
    // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so
    // nothing is delayed. The closing flush only sends the requests and does not wait for the
    // server to handle them.
    XTestFakeMotionEvent(D(x_), 0, At.x(), At.y(), CurrentTime);
    XTestFakeButtonEvent(D(x_), 1, True, CurrentTime);
    XTestFakeButtonEvent(D(x_), 1, False, CurrentTime);
    XFlush(D(x_));
}

void TXView::CloseByManager(XWin W) const
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = W;
    e.xclient.message_type = XInternAtom(D(x_), "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // a pager or taskbar
    // Sent to the root with the substructure masks, the message reaches the manager, which selects
    // for redirection there; the client to close is named inside the event.
    XSendEvent(D(x_), DefaultRootWindow(D(x_)), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(D(x_));
}

void TXView::Keys(std::initializer_list<const char *> Names, const std::function<bool()> &HeldUntil) const
{
    std::vector<KeyCode> codes;
    for (const char *name : Names)
        codes.push_back(XKeysymToKeycode(D(x_), XStringToKeysym(name)));
    // A user's keys come a moment apart: the manager takes the keyboard as its key comes.
    const auto key = [&](KeyCode Code, bool Down) {
        // The sync makes the server take each key before the pause starts; otherwise several could
        // arrive together from the output buffer.
        XTestFakeKeyEvent(D(x_), Code, Down, CurrentTime);
        XSync(D(x_), False);
        usleep(20000);
    };
    for (KeyCode k : codes)
        key(k, true);
    // The chord is held as a hand holds it, until what it asked for shows (or a moment, when
    // nothing shows).
    for (int waited = 0; HeldUntil ? !HeldUntil() && waited < 5000 : waited < 250; waited += 10)
        usleep(10000);
    std::reverse(codes.begin(), codes.end());
    for (KeyCode k : codes)
        key(k, false);
}

bool TXView::SwitcherShows() const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool shows = false;
    if (XQueryTree(D(x_), DefaultRootWindow(D(x_)), &root, &parent, &children, &count)) {
        // A frame or popup of the manager is a direct child of the root, so one level of the tree
        // is enough. The search stops at the first visible match.
        for (unsigned int k = 0; k < count && !shows; ++k) {
            XClassHint hint{};
            if (!XGetClassHint(D(x_), children[k], &hint))
                continue;
            shows = hint.res_class && std::strcmp(hint.res_class, "OPENBOX_FOCUS_CYCLE_POPUP") == 0 &&
                    Viewable(children[k]);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XFree(children);
    }
    return shows;
}

void TXView::SwitchWindow() const
{
    // The manager holds the keyboard for its switch from its switcher's showing: an Alt let go
    // before then (a busy manager) goes to the program, and the switch would wait for it forever.
    Keys({"Alt_L", "Tab"}, [this] { return SwitcherShows(); });
}

void TXView::WatchFocus(XWin W) const
{
    // The mask replaces whatever this connection had selected on the window before. The sync puts
    // it in force before the caller goes on to cause a focus change.
    XSelectInput(D(x_), W, FocusChangeMask);
    XSync(D(x_), False);
}

std::vector<XWin> TXView::FocusGiven() const
{
    std::vector<XWin> out;
    // The sync brings in the events caused by earlier requests before the queue is looked at.
    // Events that are not a real focus gain are taken off the queue and dropped.
    XSync(D(x_), False);
    while (XPending(D(x_))) {
        XEvent e{};
        XNextEvent(D(x_), &e);
        // The focus itself, not a keyboard grab (the manager's Alt+Tab) or the pointer's way.
        if (e.type == FocusIn && (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed) &&
            e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyPointerRoot &&
            e.xfocus.detail != NotifyDetailNone)
            out.push_back(e.xfocus.window);
    }
    return out;
}

// Click and CloseByManager only flush; this returns once the server has processed what this
// connection sent.
void TXView::Sync() const { XSync(D(x_), False); }
