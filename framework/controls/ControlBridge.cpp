/*
 * Turns the Qt events of a control's widgets into Windows-style messages for the control, and
 * delivers its timers and posted messages too. Watch installs the bridge as an event filter;
 * eventFilter runs translate, whose result decides whether the widget still gets the event. During
 * delivery, scope objects on the stack publish the event and its input state in globals, which
 * CurrentQtEvent, GetKeyState and others read. A key's native handling runs from inside the
 * bridge, through sendNative. Handlers may free the control, so steps that need it afterwards
 * first check a copy of alive_.
 */
#include "framework/controls/ControlBridge.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/WinHooks.h"
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>
#include <set>

// The event now being handed to the native widget. eventFilter lets it through untouched, without
// which a resent event would be translated again and again. Whoever sets it puts the former value
// back, so that nested sends work.
QEvent *g_PassThroughEvent = nullptr;

namespace {

// A window that has moved or changed size tells the thread's window-procedure hooks.
void WindowPosChanged(TWinControl *Control)
{
    // The geometry and the handle are fetched only when some hook is there to receive them.
    if (!AnyWindowsHook())
        return;
    const QRect g = Control->Widget()->geometry();
    WINDOWPOS pos;
    pos.hwnd = Control->Handle();
    pos.x = g.x();
    pos.y = g.y();
    pos.cx = g.width();
    pos.cy = g.height();
    CallWndProcHooks(pos.hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
}

// The innermost event being delivered; outer ones hang from it through Outer. Null when no message
// is being delivered from an event.
TQtEventContext *g_context = nullptr;

// Input state of the event in hand, for GetKeyState and GetShiftState.
struct TInputState
{
    // False outside an input event: GetShiftState then asks Qt for the live state.
    bool valid = false;
    Qt::KeyboardModifiers mods;
    Qt::MouseButtons buttons;
    // The pointer of a mouse event, in screen coordinates.
    bool hasPos = false;
    QPoint pos;
};
TInputState g_input;
// Shared by the bridges of all controls: keyPress adds a key, keyRelease removes it. A key pressed
// in one control and released in another is thus still cleared.
std::set<Word> g_keysDown;

struct TInputScope
{
    // Initialised before the constructor body overwrites g_input, so it holds the outer event's
    // state, which the destructor restores. A key handler that sets off a further event finds its
    // own modifiers again afterwards.
    TInputState saved = g_input;
    TInputScope(Qt::KeyboardModifiers m, Qt::MouseButtons b) { g_input = {true, m, b, false, QPoint()}; }
    TInputScope(Qt::KeyboardModifiers m, Qt::MouseButtons b, QPoint screen) { g_input = {true, m, b, true, screen}; }
    ~TInputScope() { g_input = saved; }
};

struct TContextScope
{
    // Lives in the scope itself, so the caller can read PassNative from it after delivery even if
    // the control was freed meanwhile. The event and the message are held by pointer and must
    // outlive the scope.
    TQtEventContext ctx;
    TContextScope(QEvent *e, const TMessage *m)
    {
        ctx.Event = e;
        ctx.Message = m;
        ctx.Outer = g_context;
        g_context = &ctx;
    }
    ~TContextScope() { g_context = ctx.Outer; }
};

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class TPostedMessageEvent : public QEvent
{
public:
    // Copies the message, but not what its LParam may point to: such data must still be there when
    // the event loop gets to it.
    explicit TPostedMessageEvent(const TMessage &m) : QEvent(kPostedMessage), Message(m) {}
    TMessage Message;
};

struct TKeyPair
{
    int qt;
    Word vk;
};

// Searched from the top in both directions, so order matters where a code occurs twice:
// VK_OEM_PLUS turns back into Key_Plus, not Key_Equal, and VK_RETURN into Key_Return, not
// Key_Enter.
const TKeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Execute, VK_EXECUTE}, {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP}, {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7}, {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Question, VK_OEM_2}, {Qt::Key_Underscore, VK_OEM_MINUS},
};

// The widget of the control that lost the focus last, until a control takes it.
QPointer<QWidget> &LastFocusLost()
{
    // A QPointer turns null when its widget is destroyed, so a control freed after losing the
    // focus leaves no dangling pointer here.
    static QPointer<QWidget> w;
    return w;
}

}  // namespace

TQtEventContext *CurrentQtEvent() { return g_context; }

// Gives 0 for a key without a virtual code; keyPress then sends no key-down message but still
// delivers the key's characters.
Word QtKeyToVirtualKey(int QtKey)
{
    // Qt's codes for these keys are the upper-case ASCII codes, as the platform's are, so they
    // pass unchanged.
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return Word(QtKey);
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return Word(VK_F1 + (QtKey - Qt::Key_F1));
    for (const TKeyPair &p : kKeys)
        if (p.qt == QtKey)
            return p.vk;
    // Shifted digits on a US layout keep the digit's code.
    static const char shifted[] = ")!@#$%^&*(";
    // The index in the string is the digit: '%' stands at 5 and gives '5'.
    for (int i = 0; i < 10; ++i)
        if (QtKey == shifted[i])
            return Word('0' + i);
    return 0;
}

// Not an exact inverse of QtKeyToVirtualKey: several codes share a Qt key or the reverse. Unknown
// codes give 0.
int VirtualKeyToQtKey(Word Key)
{
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
        return Key;
    if (Key >= VK_F1 && Key < VK_F1 + 24)
        return Qt::Key_F1 + (Key - VK_F1);
    // The keypad's digits become plain ones, VK_NUMPAD3 giving Key_3; that they came from the
    // keypad is lost.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return Qt::Key_0 + (Key - VK_NUMPAD0);
    for (const TKeyPair &p : kKeys)
        if (p.vk == Key)
            return p.qt;
    return 0;
}

Word MouseKeysOf(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    Word k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers m, Qt::MouseButtons b)
{
    TShiftState s;
    if (m & Qt::ShiftModifier) s.Include(ssShift);
    if (m & Qt::ControlModifier) s.Include(ssCtrl);
    if (m & Qt::AltModifier) s.Include(ssAlt);
    if (b & Qt::LeftButton) s.Include(ssLeft);
    if (b & Qt::RightButton) s.Include(ssRight);
    if (b & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

// During an input event this is the state the event carried, which may differ from the live
// keyboard by the time a handler runs.
TShiftState GetShiftState()
{
    if (g_input.valid)
        return ShiftStateOf(g_input.mods, g_input.buttons);
    return ShiftStateOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

// Succeeds only inside a mouse button or move event; key and wheel scopes record no position. On
// false, Pos is left as it was.
bool CurrentMouseScreenPos(QPoint &Pos)
{
    if (!g_input.valid || !g_input.hasPos)
        return false;
    Pos = g_input.pos;
    return true;
}

// Left and right variants of a modifier answer alike, since the shift state does not tell them
// apart. Other keys are looked up among those the bridges saw go down.
SmallInt GetKeyState(int VirtKey)
{
    const TShiftState s = GetShiftState();
    bool down = false;
    switch (VirtKey) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = s.Contains(ssShift); break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = s.Contains(ssCtrl); break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = s.Contains(ssAlt); break;
    case VK_LBUTTON: down = s.Contains(ssLeft); break;
    case VK_RBUTTON: down = s.Contains(ssRight); break;
    case VK_MBUTTON: down = s.Contains(ssMiddle); break;
    default: down = g_keysDown.count(Word(VirtKey)) > 0; break;
    }
    // -128 is 0xFF80 in 16 bits: it is negative and has the high bit set, so both usual tests for
    // "down" work. Bit 0, the toggle state, stays clear.
    return down ? SmallInt(-128) : SmallInt(0);
}

// Answers from the same state as GetKeyState, so inside an input event it too reports the event's
// modifiers and buttons.
SmallInt GetAsyncKeyState(int VirtKey) { return GetKeyState(VirtKey); }

// ---------------------------------------------------------------------------------------------

TControlBridge::~TControlBridge()
{
    *alive_ = false;
}

void TControlBridge::Watch(QWidget *w)
{
    w->installEventFilter(this);
}

// Starting an id that already runs replaces its timer, so one id has one interval. timers_ maps
// Qt's own timer number to the caller's id; 0 is returned when Qt could not start a timer.
UINT TControlBridge::StartTimer(UINT id, UINT ms)
{
    StopTimer(id);
    const int qid = startTimer(static_cast<int>(ms));
    if (qid == 0)
        return 0;
    timers_[qid] = id;
    return id;
}

// The map is keyed by Qt's number, hence the search by value. False means no timer had this id.
bool TControlBridge::StopTimer(UINT id)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second == id) {
            killTimer(it->first);
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

// Returns at once; customEvent delivers the message from the event loop. Qt owns the event from
// here and discards it if the bridge is destroyed first.
void TControlBridge::Post(const TMessage &m)
{
    QCoreApplication::postEvent(this, new TPostedMessageEvent(m));
}

void TControlBridge::timerEvent(QTimerEvent *ev)
{
    auto it = timers_.find(ev->timerId());
    if (it == timers_.end() || !control_)
        return;
    TControl *c = control_;
    // Copied out of the map because the WM_TIMER handler may stop this very timer, which erases
    // the entry.
    const UINT id = it->second;
    SafeCall(c, [c, id] { c->Perform(WM_TIMER, id, 0); });
}

void TControlBridge::customEvent(QEvent *ev)
{
    if (ev->type() != kPostedMessage || !control_)
        return;
    TControl *c = control_;
    // Qt deletes the event after this call, so the lambda works on a copy of the message.
    const TMessage m = static_cast<TPostedMessageEvent *>(ev)->Message;
    SafeCall(c, [this, c, m] {
        // A posted key goes through the same preprocessing as a typed one, as the message
        // loop does it: dialog keys (Tab, Enter, Esc...) reach the form first.
        auto *wc = dynamic_cast<TWinControl *>(c);
        if (wc && m.Msg == WM_KEYDOWN) {
            // The destructor writes false through alive_. This copy keeps the flag readable once
            // the bridge is gone, when the member itself may no longer be touched.
            auto alive = alive_;
            if (preprocessKey(wc, Word(m.WParam), m.LParam, GetShiftState()) || !*alive)
                return;
        }
        c->Perform(m.Msg, m.WParam, m.LParam);
    });
}

// Returning true keeps the event from the widget, false lets Qt deliver it as usual.
bool TControlBridge::eventFilter(QObject *obj, QEvent *ev)
{
    if (!control_ || ev == g_PassThroughEvent)
        return false;
    // Nothing reaches the handlers of a control whose form or parent is being freed (the
    // focus moving among the remaining children, for one).
    for (TControl *p = control_; p; p = p->parent_)
        if (p->IsDestroying())
            return false;
    bool consumed = false;
    TControl *c = control_;
    // An exception must not unwind through Qt's event dispatch, which does not support it. It is
    // reported here, and the event counts as consumed.
    try {
        consumed = translate(obj, ev);
    } catch (...) {
        Application->HandleException(c);
        consumed = true;
    }
    return consumed;
}

// Alt and a letter or digit, the keys of captions' marked characters.
static bool isLetterKey(Word vk, TShiftState shift)
{
    // Ctrl+Alt is left out because it is how AltGr arrives on some keyboards, where it types a
    // character.
    return shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'));
}

bool TControlBridge::translate(QObject *obj, QEvent *ev)
{
    TControl *c = control_;
    auto *wc = dynamic_cast<TWinControl *>(c);
    // Whether input the control does not take may go on to the Qt widget's own handling. A control
    // that is not a TWinControl counts as native.
    const bool native = !wc || wc->nativeInput_;
    const bool isClient = obj == c->ClientWidget();
    // True for the outer widget of a control whose client area is a separate widget, such as a
    // scroll area's viewport. Qt passes an event the viewport ignores on to this frame, and
    // translating it there would deliver it twice.
    const bool isScrollFrame = obj == c->Widget() && !isClient;

    // The control sees the raw Qt event first and can end the matter before any message is made.
    if (c->QtEvent(ev))
        return true;

    switch (ev->type()) {
    case QEvent::ToolTip: {
        auto *he = static_cast<QHelpEvent *>(ev);
        if (Application->ShowHint() && c->ShowHint()) {
            QPoint p = he->pos();
            if (obj != c->ClientWidget())
                p = c->ClientWidget()->mapFromGlobal(he->globalPos());
            Application->ActivateHint(c, Point(p.x(), p.y()));
        }
        // Consumed even when no hint is shown, so that Qt does not put up a tooltip of its own.
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        Application->HideHint();
        break;
    default:
        break;
    }

    switch (ev->type()) {
    case QEvent::ShortcutOverride: {
        // A letter of the form's menu bar is kept from Qt's shortcuts, where a control's letter
        // would stand beside it: it comes as a key press, which gives the bar the first say.
        auto *ke = static_cast<QKeyEvent *>(ev);
        TCustomForm *form = wc ? wc->GetParentForm() : nullptr;
        const Word vk = QtKeyToVirtualKey(ke->key());
        if (form && form->Menu() && isLetterKey(vk, ShiftStateOf(ke->modifiers())) && form->Menu()->LetterItem(vk)) {
            ke->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        return wc ? keyPress(obj, static_cast<QKeyEvent *>(ev)) : false;
    case QEvent::KeyRelease:
        return wc ? keyRelease(obj, static_cast<QKeyEvent *>(ev)) : false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (isScrollFrame)
            return false;
        // For a control without native input the event ends here, whatever the handlers made of
        // it.
        return mouse(obj, static_cast<QMouseEvent *>(ev)) || !native;
    case QEvent::Wheel: {
        if (isScrollFrame)
            return false;
        auto *we = static_cast<QWheelEvent *>(ev);
        // Fine wheels send parts of a notch; whole notches go out as they add up.
        wheelPending_ += we->angleDelta().y();
        // With a notch of 120, three steps of 50 give 0, 0 and then 150 / 120 = 1, leaving 30 for
        // the next event. Division truncates toward zero, so turning backwards adds up in the same
        // way.
        const int notches = wheelPending_ / WHEEL_DELTA;
        if (notches == 0)
            return !native;
        wheelPending_ -= notches * WHEEL_DELTA;
        TInputScope in(we->modifiers(), we->buttons());
        // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, which
        // carry client ones.
        const QPoint gp = we->globalPosition().toPoint();
        TMessage m;
        m.Msg = WM_MOUSEWHEEL;
        m.WParam = MakeWParam(MouseKeysOf(we->modifiers(), we->buttons()), notches * WHEEL_DELTA);
        m.LParam = MakeLParam(gp.x(), gp.y());
        TContextScope scope(ev, &m);
        c->DeliverMessage(m);
        // Reads only locals, so it holds even if a handler freed the control.
        return !(scope.ctx.PassNative && native);
    }
    case QEvent::Enter:
    case QEvent::Leave: {
        if (!isClient && !(obj == c->Widget()))
            return false;
        if (isScrollFrame)
            return false;
        TMessage m;
        m.Msg = ev->type() == QEvent::Enter ? CM_MOUSEENTER : CM_MOUSELEAVE;
        TContextScope scope(ev, &m);
        c->DeliverMessage(m);
        // Passed on in any case: the widget needs these events for its own hover state.
        return false;
    }
    case QEvent::ContextMenu: {
        TPopupMenu *pm = c->PopupMenu();
        // Without an automatic menu a native widget may show its own context menu; for other
        // controls the event stops here.
        if (!pm || !pm->AutoPopup())
            return !native;
        auto *ce = static_cast<QContextMenuEvent *>(ev);
        // Set before Popup, so that the menu's handlers can already tell which control it was
        // opened for.
        pm->SetPopupComponent(c);
        pm->Popup(ce->globalPos().x(), ce->globalPos().y());
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (!wc || obj != c->Widget())
            return false;
        auto *fe = static_cast<QFocusEvent *>(ev);
        const bool in = ev->type() == QEvent::FocusIn;
        // A menu or other pop-up opening or closing is not a move of the focus between controls.
        if (fe->reason() == Qt::PopupFocusReason)
            return false;
        // The focus going into a pop-up of the control's own (a combo's open list) leaves the
        // control in use: no exit, as the platform's list never takes the focus.
        if (!in) {
            // Qt switches its focus widget before it sends FocusOut, so this already names the
            // widget taking the focus.
            QWidget *next = QApplication::focusWidget();
            QWidget *popup = next ? next->window() : nullptr;
            auto *self = static_cast<QWidget *>(obj);
            if (popup && popup->windowType() == Qt::Popup && popup->parentWidget()
                && (popup->parentWidget() == self || self->isAncestorOf(popup->parentWidget())))
                return false;
        }
        auto alive = alive_;
        // Enter and exit follow the focus inside the form; a window losing and regaining
        // the activation moves no focus there.
        TCustomForm *form = wc->GetParentForm();
        if (in) {
            // A form that gets the focus itself is not recorded as its own active control.
            if (form && form != wc)
                form->activeControl_ = wc;
            TMessage m;
            m.Msg = WM_SETFOCUS;
            // As on the platform, WParam names the window that lost the focus (0 for none).
            if (auto *lost = dynamic_cast<TWinControl *>(FindControlOfWidget(LastFocusLost())))
                m.WParam = WPARAM(lost->Handle());
            // Used up here, so that a later focus change does not name a window from an earlier
            // one.
            LastFocusLost() = nullptr;
            TContextScope scope(ev, &m);
            wc->DeliverMessage(m);
            // When a window is deactivated, entered_ keeps its control; on return it still equals
            // wc and no second CM_ENTER goes out. It is set before the message, so a focus change
            // made by the handler finds it up to date. Without a form, every focus-in enters.
            if (*alive && (!form || form->entered_ != wc)) {
                if (form)
                    form->entered_ = wc;
                wc->Perform(CM_ENTER);
            }
            return *alive && !scope.ctx.PassNative;
        }
        // Noted before any handler runs, for the WParam of the next control's WM_SETFOCUS.
        LastFocusLost() = wc->Widget();
        if (fe->reason() != Qt::ActiveWindowFocusReason) {
            // Cleared only while it still names this control, lest another control's entry be
            // wiped out.
            if (form && form->entered_ == wc)
                form->entered_ = nullptr;
            wc->Perform(CM_EXIT);
        }
        // CM_EXIT handlers may have freed the control; the event must then not go on to its
        // widget.
        if (!*alive)
            return true;
        TMessage m;
        m.Msg = WM_KILLFOCUS;
        // As on the platform, WParam names the window taking the focus (0 for none).
        if (auto *next = dynamic_cast<TWinControl *>(FindControlOfWidget(QApplication::focusWidget())); next && next != wc)
            m.WParam = WPARAM(next->Handle());
        TContextScope scope(ev, &m);
        wc->DeliverMessage(m);
        return *alive && !scope.ctx.PassNative;
    }
    case QEvent::Paint: {
        // Painting of a scroll area's frame is left to Qt.
        if (!isClient)
            return false;
        TMessage m;
        m.Msg = WM_PAINT;
        TContextScope scope(ev, &m);
        // Names the widget being painted, for the code that handles the message.
        scope.ctx.Target = obj;
        c->DeliverMessage(m);
        return !scope.ctx.PassNative;
    }
    case QEvent::Resize: {
        if (obj != c->Widget()) {
            // A scroll area's viewport changes size with its bars; aligned children follow it.
            if (obj == c->ClientWidget() && wc)
                wc->Realign();
            return false;
        }
        if (wc)
            WindowPosChanged(wc);
        QWidget *w = c->Widget();
        // Only sizes that did not come from SetBounds (a window resized from outside) are news.
        if (w->width() != c->width_ || w->height() != c->height_) {
            // Stored before any handler runs, so handlers read the new size, and a further resize
            // event of the same size is not news again.
            c->width_ = w->width();
            c->height_ = w->height();
            TMessage m;
            m.Msg = WM_SIZE;
            m.LParam = MakeLParam(c->ClientWidth(), c->ClientHeight());
            // The native layout (a scroll area's viewport) must happen before our handlers.
            QEvent *saved = g_PassThroughEvent;
            // Lets the resent event through the filter to the widget. The former value is put
            // back, since resizing may happen inside another native send.
            g_PassThroughEvent = ev;
            QCoreApplication::sendEvent(obj, ev);
            g_PassThroughEvent = saved;
            c->LayoutWidget();
            c->DeliverMessage(m);
            // The widget has already had this event from sendEvent; false would give it the same
            // one twice.
            return true;
        }
        return false;
    }
    case QEvent::Move: {
        // Only a top-level window can be moved from outside; a child's position is not read back.
        if (obj == c->Widget() && c->Widget()->isWindow()) {
            // Client-area geometry, as SetBounds sets it.
            c->left_ = c->Widget()->geometry().x();
            c->top_ = c->Widget()->geometry().y();
        }
        if (obj == c->Widget() && wc)
            WindowPosChanged(wc);
        return false;
    }
    default:
        return false;
    }
}

bool TControlBridge::mouse(QObject *obj, QMouseEvent *me)
{
    TControl *c = control_;
    const Qt::MouseButton b = me->button();
    TMessage m;
    const QEvent::Type t = me->type();
    // On a release Qt has already left the released button out, and on a press put the new one in,
    // which is just what the message's key flags expect.
    Qt::MouseButtons buttons = me->buttons();
    if (t == QEvent::MouseMove) {
        m.Msg = WM_MOUSEMOVE;
    } else {
        // Other buttons, such as back and forward, have no message here and go unhandled.
        const int idx = b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : -1;
        if (idx < 0)
            return false;
        static const UINT down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        static const UINT dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        m.Msg = t == QEvent::MouseButtonPress ? down[idx] : t == QEvent::MouseButtonRelease ? up[idx] : dbl[idx];
    }
    // The position relative to the client area, whichever widget got the event.
    QPoint p = me->position().toPoint();
    if (obj != c->ClientWidget())
        p = c->ClientWidget()->mapFromGlobal(me->globalPosition().toPoint());
    m.WParam = MouseKeysOf(me->modifiers(), buttons);
    m.LParam = MakeLParam(p.x(), p.y());
    TInputScope in(me->modifiers(), buttons, me->globalPosition().toPoint());
    TContextScope scope(me, &m);
    auto alive = alive_;
    c->DeliverMessage(m);
    // A control freed by its handler counts as having handled the event, since its widget should
    // see no more of it.
    const bool handled = !(*alive && scope.ctx.PassNative);
    // Each move asks the control for its cursor. It comes after the move itself, so that a
    // cursor that depends on what the move found (a border, a header) shows at once.
    if (*alive && t == QEvent::MouseMove) {
        TMessage sc;
        sc.Msg = WM_SETCURSOR;
        if (auto *wc = dynamic_cast<TWinControl *>(c))
            sc.WParam = WPARAM(wc->Handle());
        // The low word says where the pointer is (the client area), the high word which mouse
        // message led to the question.
        sc.LParam = MakeLParam(HTCLIENT, WM_MOUSEMOVE);
        c->DeliverMessage(sc);
    }
    return handled;
}

// The characters a key types, each of which keyPress sends as a WM_CHAR. Empty for Alt
// combinations, Ctrl+Alt included: keyPress settles those by the event's own text.
static QString charsOf(QKeyEvent *ke, Word vk, TShiftState shift)
{
    if (shift.Contains(ssAlt))
        return QString();
    // Ctrl+C, for one, gives 'C' - 'A' + 1 = 3.
    if (shift.Contains(ssCtrl)) {
        // Ctrl+letter types the control characters 1 to 26.
        if (vk >= 'A' && vk <= 'Z')
            return QString(QChar(vk - 'A' + 1));
    }
    QString text = ke->text();
    // Some events carry no text, so the keys that type a control character on the platform get it
    // here.
    if (text.isEmpty()) {
        switch (vk) {
        case VK_RETURN: return QStringLiteral("\r");
        case VK_ESCAPE: return QString(QChar(27));
        case VK_BACK: return QString(QChar(8));
        case VK_TAB: return QStringLiteral("\t");
        default: return QString();
        }
    }
    // Qt gives Delete the text 127, but on the platform the key types no character.
    if (vk == VK_DELETE)
        return QString();
    if (vk == VK_RETURN)
        return QStringLiteral("\r");
    return text;
}

// The keypad's keys carry their scan code in bits 16-23 of the key data (the divide and enter
// keys also the extended-key bit 24), so that a program can tell them from the main keys.
static LPARAM keypadKeyData(QKeyEvent *ke)
{
    // 0 leaves the key data without a scan code: the key is not on the keypad.
    if (!(ke->modifiers() & Qt::KeypadModifier))
        return 0;
    int scan = 0;
    bool extended = false;
    switch (ke->key()) {
    // Both names are listed because Num Lock decides which one Qt reports for the same physical
    // key.
    case Qt::Key_7: case Qt::Key_Home: scan = 0x47; break;
    case Qt::Key_8: case Qt::Key_Up: scan = 0x48; break;
    case Qt::Key_9: case Qt::Key_PageUp: scan = 0x49; break;
    case Qt::Key_Minus: scan = 0x4A; break;
    case Qt::Key_4: case Qt::Key_Left: scan = 0x4B; break;
    case Qt::Key_5: case Qt::Key_Clear: scan = 0x4C; break;
    case Qt::Key_6: case Qt::Key_Right: scan = 0x4D; break;
    case Qt::Key_Plus: scan = 0x4E; break;
    case Qt::Key_1: case Qt::Key_End: scan = 0x4F; break;
    case Qt::Key_2: case Qt::Key_Down: scan = 0x50; break;
    case Qt::Key_3: case Qt::Key_PageDown: scan = 0x51; break;
    case Qt::Key_0: case Qt::Key_Insert: scan = 0x52; break;
    case Qt::Key_Period: case Qt::Key_Comma: case Qt::Key_Delete: scan = 0x53; break;
    case Qt::Key_Asterisk: scan = 0x37; break;
    case Qt::Key_Slash: scan = 0x35; extended = true; break;
    case Qt::Key_Enter: scan = 0x1C; extended = true; break;
    default: return 0;
    }
    // Keypad 7 gives 0x00470000, keypad Enter 0x011C0000.
    return (LPARAM(scan) << 16) | (extended ? LPARAM(1) << 24 : 0);
}

static void sendNative(QObject *obj, QKeyEvent *ke)
{
    // Calling event directly skips the event filters. The mark covers the case where the widget's
    // own code sends the same event on through them.
    QEvent *saved = g_PassThroughEvent;
    g_PassThroughEvent = ke;
    obj->event(ke);
    g_PassThroughEvent = saved;
}

// True means the key is used up, or a handler freed the control; either way the caller must stop.
// Shortcuts come first, then Alt letters, then dialog keys.
bool TControlBridge::preprocessKey(TWinControl *c, Word vk, LPARAM keyData, TShiftState shift)
{
    auto alive = alive_;
    TCustomForm *form = c->GetParentForm();
    // Menu shortcuts come before the focused control sees the key.
    if (form && form->IsShortCut(vk, shift))
        return true;
    if (!*alive)
        return true;
    // Alt and a letter or digit: the form's menu bar takes its own letters first, then the
    // control whose caption marks that character takes it.
    if (form && isLetterKey(vk, shift)) {
        if ((form->Menu() && form->Menu()->OpenLetter(vk)) || !*alive)
            return true;
        if (form->Perform(CM_DIALOGCHAR, vk, keyData) != 0 || !*alive)
            return true;
    }
    // The dialog code with which a control claims this key for itself. It stays 0 for ordinary
    // keys, which the form is not asked about.
    LRESULT mask = 0;
    switch (vk) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    // The form gets a dialog key only if the control refuses it twice: CM_WANTSPECIALKEY gives 0
    // and WM_GETDLGCODE lacks the mask. So Left stays with a control that answers DLGC_WANTARROWS.
    // The key is used up if CM_DIALOGKEY then gives non-zero.
    return mask && c->Perform(CM_WANTSPECIALKEY, vk, keyData) == 0 && (c->Perform(WM_GETDLGCODE, vk) & mask) == 0 &&
           form && form->Perform(CM_DIALOGKEY, vk, keyData) != 0;
}

// Sends the key through preprocessing, the key-down message, then its characters, and last to the
// native widget; any stage can end it. It returns true throughout, because the widget gets its
// share from sendNative. The cast is sound since translate calls this for a TWinControl only.
bool TControlBridge::keyPress(QObject *obj, QKeyEvent *ke)
{
    auto *c = static_cast<TWinControl *>(control_);
    auto alive = alive_;
    const Word vk = QtKeyToVirtualKey(ke->key());
    const Qt::KeyboardModifiers mods = ke->modifiers();
    TInputScope in(mods, QGuiApplication::mouseButtons());
    const TShiftState shift = ShiftStateOf(mods);
    // Qt offers an unaccepted key press to the parent widget, whose control would then receive the
    // same key.
    ke->accept();
    if (vk)
        g_keysDown.insert(vk);

    // Bit 30 says the key was already down, as it is for auto-repeat.
    const LPARAM keyData = (ke->isAutoRepeat() ? LPARAM(1) << 30 : 0) | keypadKeyData(ke);
    if (vk && (preprocessKey(c, vk, keyData, shift) || !*alive))
        return true;

    TMessage down;
    down.Msg = shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    down.WParam = vk;
    down.LParam = keyData;
    // Starts true so that a key without a virtual code goes straight on to its characters.
    bool downPassed = true;
    if (vk) {
        TContextScope scope(ke, &down);
        c->DeliverMessage(down);
        downPassed = scope.ctx.PassNative;
    }
    // A key-down that a handler kept types nothing: neither WM_CHAR nor the native event follows.
    if (!*alive || !downPassed)
        return true;

    const QString text = charsOf(ke, vk, shift);
    // Collects what the WM_CHAR handlers let through. They may change a character, or drop it by
    // setting it to 0.
    QString passed;
    for (QChar ch : text) {
        TMessage cm;
        cm.Msg = WM_CHAR;
        cm.WParam = ch.unicode();
        cm.LParam = keyData;
        TContextScope scope(ke, &cm);
        c->DeliverMessage(cm);
        if (!*alive)
            return true;
        if (scope.ctx.PassNative && cm.CharCode() != 0)
            passed += QChar(cm.CharCode());
    }
    if (!c->nativeInput_)
        return true;
    if (text.isEmpty() && !ke->text().isEmpty() && shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
        // Alt and a character that no menu or control took: the widget sees the key but types
        // nothing. Ctrl+Alt stays a typed character, as AltGr is on the keyboards that need it.
        QKeyEvent bare(QEvent::KeyPress, ke->key(), mods, QString(), ke->isAutoRepeat(), ke->count());
        sendNative(obj, &bare);
    } else if (text.isEmpty() || passed == text) {
        // Nothing was changed, so the original event serves, with its key code and modifiers
        // intact.
        sendNative(obj, ke);
    } else if (!passed.isEmpty()) {
        // The widget must see the handlers' text, not the typed one. With 'a' changed to 'b' it
        // gets key 'B' and text "b"; several characters go without a key code. If all were
        // dropped, nothing is sent.
        QKeyEvent changed(QEvent::KeyPress, passed.size() == 1 ? passed[0].toUpper().unicode() : 0, mods, passed);
        sendNative(obj, &changed);
    }
    // The widget may have ignored the event, which would send it on to the parent widget after
    // all.
    ke->accept();
    return true;
}

bool TControlBridge::keyRelease(QObject *obj, QKeyEvent *ke)
{
    auto *c = static_cast<TWinControl *>(control_);
    const Word vk = QtKeyToVirtualKey(ke->key());
    // Auto-repeat sends releases while the key is still held, and those must not clear it.
    if (vk && !ke->isAutoRepeat())
        g_keysDown.erase(vk);
    ke->accept();
    // A key without a virtual code makes no message and goes straight to the native widget.
    if (!vk) {
        if (c->nativeInput_)
            sendNative(obj, ke);
        return true;
    }
    TInputScope in(ke->modifiers(), QGuiApplication::mouseButtons());
    TMessage up;
    up.Msg = ke->modifiers() & Qt::AltModifier ? WM_SYSKEYUP : WM_KEYUP;
    up.WParam = vk;
    // Bits 30 and 31, the key having been down and now going up, are both set in the platform's
    // key-up messages.
    up.LParam = (LPARAM(1) << 30) | (LPARAM(1) << 31);
    auto alive = alive_;
    bool passed;
    {
        // The inner block ends the context before the native widget gets the event; the answer is
        // copied out first.
        TContextScope scope(ke, &up);
        c->DeliverMessage(up);
        passed = scope.ctx.PassNative;
    }
    if (*alive && passed && c->nativeInput_)
        sendNative(obj, ke);
    return true;
}

// Maps a QAbstractSlider action to the platform's scroll code. -1 means there is none, as for a
// drag of the handle, which the caller has to treat by itself.
int ScrollCodeOfSliderAction(int Action)
{
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return -1;
    }
}
