/*
 * Puts a tree of controls on top of Qt widgets and drives them by window-style messages. A message
 * goes through Dispatch to its handler method, which calls an overridable method and, through
 * that, the program's event handler; DefaultHandler marks a translated Qt event for native
 * handling. Bounds pass through UpdateBounds, whose WM_SIZE makes a container realign its
 * children, which are placed by UpdateBounds in turn. Colour and font changes run down the same
 * tree. A handle table serves the free functions for messages and timers, and a stack of running
 * commands decides when a window gets the keys back after a dialog.
 */
#include "framework/controls/Controls.h"
#include "framework/controls/Activation.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ControlBridge.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/rtl/System.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A function-local static, so the table exists on first use whatever the order of static
// initialisation. Handle() adds entries and ~TWinControl erases them.
std::unordered_map<HWND, TWinControl *> &handleMap()
{
    static std::unordered_map<HWND, TWinControl *> m;
    return m;
}
// The first control that asks gets 0x1000, the next 0x1004, and so on; 0 stays free to mean that
// no handle was given yet.
HWND g_nextHandle = 0x1000;

// Under this property a widget carries the pointer to its TControl: set in the constructor,
// cleared in the destructor, read by FindControlOfWidget.
const char *kControlProperty = "tarvixControl";

}  // namespace

// Only positive numbers are looked up among the Screen's own cursors. One not found there goes on
// to the switch, where a number without a case becomes the arrow.
QCursor CursorToQCursor(TCursor c)
{
    if (c > 0 && Screen) {
        const auto it = Screen->cursors_.find(c);
        if (it != Screen->cursors_.end())
            return it->second;
    }
    switch (c) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag: case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop: case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

// Keeps exceptions from leaving f. HandleException is called inside the catch block, while the
// exception is still current, so it can be inspected or rethrown there.
void SafeCall(TObject *Sender, const std::function<void()> &f)
{
    try {
        f();
    } catch (...) {
        Application->HandleException(Sender);
    }
}

// ---------------------------------------------------------------------------------------------
// TSizeConstraints

void TSizeConstraints::set(int &field, int v)
{
    // A negative limit becomes 0, which Apply reads as no limit.
    v = std::max(v, 0);
    if (v == field)
        return;
    field = v;
    // Setting the present bounds again sends them through Apply. With a width of 300 and a new
    // maximum of 200, the control shrinks to 200 at once.
    if (control_)
        control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

void TSizeConstraints::Assign(TPersistent *Source)
{
    auto *c = dynamic_cast<TSizeConstraints *>(Source);
    if (!c) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied straight into the fields and not through set(), so the control is resized once with
    // the complete limits, not in between with half of them.
    minWidth_ = c->minWidth_;
    minHeight_ = c->minHeight_;
    maxWidth_ = c->maxWidth_;
    maxHeight_ = c->maxHeight_;
    if (control_)
        control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

// The minimum is applied last and so wins a conflict: with maximum 100 and minimum 150, a width of
// 120 becomes 100 and then 150. A maximum of 0 is skipped, while a minimum of 0 needs no test
// because it cannot raise a size that is not negative.
void TSizeConstraints::Apply(int &AWidth, int &AHeight) const
{
    if (maxWidth_ > 0)
        AWidth = std::min(AWidth, maxWidth_);
    if (maxHeight_ > 0)
        AHeight = std::min(AHeight, maxHeight_);
    AWidth = std::max(AWidth, minWidth_);
    AHeight = std::max(AHeight, minHeight_);
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent *AOwner, QWidget *AWidget)
    : TComponent(AOwner), widget_(AWidget ? AWidget : new QWidget), font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>(this))
{
    // Stored as a TControl pointer turned into void *. FindControlOfWidget casts it back to
    // exactly that type, so a pointer of another class must not be stored here.
    widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void *>(this)));
    // Hidden until InsertControl gives it a parent; a widget without one would appear as a window
    // of its own.
    widget_->hide();
    // Without tracking, Qt reports mouse moves only while a button is held down.
    widget_->setMouseTracking(true);
    // Otherwise Qt would offer a mouse event that the widget ignores to its parent widget too, and
    // the parent control would see the same press.
    widget_->setAttribute(Qt::WA_NoMousePropagation);
    bridge_ = std::make_unique<TControlBridge>(this);
    bridge_->Watch(widget_);
    width_ = widget_->width();
    height_ = widget_->height();
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // A change made through the font object itself reaches the widget and the children this way,
    // without a setter of the control being called.
    font_->OnChange = [this](TObject *) { fontChanged(); };
}

TControl::~TControl()
{
    // The bridge goes first, so that no event caused by the steps below is turned into a message
    // for a control that is being destroyed.
    DetachBridge();
    if (parent_)
        parent_->RemoveControl(this);
    if (widget_) {
        // Cleared before the delete, so that a lookup made while the widget is being destroyed
        // does not find the dying control.
        widget_->setProperty(kControlProperty, QVariant());
        delete widget_.data();
    }
}

// A scroll area shows its contents on a viewport, a separate widget. Client coordinates, child
// widgets, the cursor and mouse capture all go by that one.
QWidget *TControl::ClientWidget() const
{
    if (auto *sa = qobject_cast<QAbstractScrollArea *>(widget_.data()))
        return sa->viewport();
    return widget_;
}

// The bridge doubles as a sign of life: a QPointer to it turns null once the control is destroyed,
// which is how WMMouseDown and WMDblClk notice that.
QObject *TControl::SignalContext() const
{
    return bridge_.get();
}

// Called by the derived destructors shown here before their own members go, and again by the base
// ones, where it finds no bridge and does nothing more. The control pointer is cleared before the
// bridge is deleted, so that the bridge's destructor cannot reach the control.
void TControl::DetachBridge()
{
    tearingDown_ = true;
    if (bridge_)
        bridge_->Detach();
    bridge_.reset();
}

void TControl::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The menu is being freed before this control. SetPopupMenu asked for this notification so
    // that the pointer does not dangle.
    if (Operation == opRemove && AComponent == popupMenu_)
        popupMenu_ = nullptr;
}

// A null AParent only takes the control out of its present parent, which hides its widget.
// InsertControl does the work of joining the new one.
void TControl::SetParent(TWinControl *AParent)
{
    if (AParent == parent_)
        return;
    if (AParent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    if (parent_)
        parent_->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

// Climbs to the topmost ancestor and returns it if it is a form, otherwise null. A form placed
// inside another therefore yields the outer one, and a form without a parent yields itself.
TCustomForm *TControl::GetParentForm() const
{
    const TControl *c = this;
    while (c->parent_)
        c = c->parent_;
    return dynamic_cast<TCustomForm *>(const_cast<TControl *>(c));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    UpdateBounds(ALeft, ATop, AWidth, AHeight, false);
}

void TControl::UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight, bool fromAlign)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (constraints_)
        constraints_->Apply(AWidth, AHeight);
    // Bounds set from outside become the reference that AlignControls measures anchors from. Those
    // AlignControls computes itself must not, or rounding and limits would creep into the
    // reference with each pass. The reference is renewed even when the bounds turn out unchanged
    // below.
    if (!fromAlign) {
        anchorRect_ = Bounds(ALeft, ATop, AWidth, AHeight);
        if (parent_)
            anchorParent_ = {parent_->ClientWidth(), parent_->ClientHeight()};
    }
    const bool moved = ALeft != left_ || ATop != top_;
    const bool sized = AWidth != width_ || AHeight != height_;
    // Ends the chain of parent and child realigning: a control already in place sends no WM_SIZE
    // and asks nothing of its parent.
    if (!moved && !sized)
        return;
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    if (widget_) {
        // A window of fixed frame keeps its size fixed at the new one.
        if (widget_->isWindow() && widget_->minimumSize() == widget_->maximumSize())
            widget_->setFixedSize(AWidth, AHeight);
        widget_->setGeometry(ALeft, ATop, AWidth, AHeight);
    }
    if (sized)
        LayoutWidget();
    // The message carries the client size, not the outer one. For a TWinControl its handler
    // realigns the children, so by the time it returns they fit the new size.
    if (sized && !IsDestroying())
        Perform(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()));
    // With fromAlign set, the parent is itself placing its children and needs no request.
    if (!fromAlign)
        RequestParentAlign();
}

// A child that changes its bounds while the parent is aligning starts no nested pass, since
// Realign also returns at once while aligning_ is set.
void TControl::RequestParentAlign()
{
    if (parent_ && (align_ != alNone || !parent_->aligning_))
        parent_->Realign();
}

TRect TControl::ClientRect() const
{
    QWidget *cw = ClientWidget();
    if (cw && cw != widget_.data()) {
        // A scroll area lays out its viewport when it receives its resize; do it now if due.
        if (widget_->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent e(widget_->size(), QSize());
            // Cleared before sending, so that Qt does not deliver the pending resize a second time
            // and a ClientRect call made during it does not send another.
            widget_->setAttribute(Qt::WA_PendingResizeEvent, false);
            QCoreApplication::sendEvent(widget_, &e);
        }
        return Rect(0, 0, cw->width(), cw->height());
    }
    return Rect(0, 0, width_, height_);
}

// Adds the frame, which is the difference between outer and client width. With Width 200 and
// client width 180, asking for 100 sets Width to 200 + 100 - 180 = 120.
void TControl::SetClientWidth(int v)
{
    SetWidth(width_ + v - ClientWidth());
}

void TControl::SetClientHeight(int v)
{
    SetHeight(height_ + v - ClientHeight());
}

TPoint TControl::ClientOrigin() const
{
    return ClientToScreen(Point(0, 0));
}

// Goes by the client widget, so in a scroll area (0, 0) is the corner of the viewport and not of
// the frame.
TPoint TControl::ScreenToClient(const TPoint &p) const
{
    QPoint q = ClientWidget()->mapFromGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

TPoint TControl::ClientToScreen(const TPoint &p) const
{
    QPoint q = ClientWidget()->mapToGlobal(QPoint(p.X, p.Y));
    return {q.x(), q.y()};
}

void TControl::SetAlign(TAlign v)
{
    if (v == align_)
        return;
    align_ = v;
    // Also needed when v is alNone: the other aligned controls then take up the room this one gave
    // back.
    if (parent_)
        parent_->Realign();
}

// Moves nothing by itself. The present bounds and the parent's present client size become the
// reference for later changes of size.
void TControl::SetAnchors(const TAnchors &v)
{
    anchors_ = v;
    anchorRect_ = BoundsRect();
    if (parent_)
        anchorParent_ = {parent_->ClientWidth(), parent_->ClientHeight()};
}

void TControl::SetVisible(bool v)
{
    if (v == visible_)
        return;
    VisibleChanging();
    visible_ = v;
    // A control without a parent is not shown from here, as its widget would open as a window;
    // hiding is allowed at any time. InsertControl shows the widget later according to visible_.
    if (widget_ && (parent_ || !v))
        widget_->setVisible(v);
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    // Hidden controls are left out of AlignControls, so the siblings must close or open the gap.
    if (parent_ && align_ != alNone)
        parent_->Realign();
}

// A page control shows only its active page: what lies on another can neither be seen, nor
// focused, nor take a key.
static bool shownByParent(const TControl *c)
{
    // Whatever is not a tab sheet, or is a sheet without a page control, counts as shown. Only a
    // sheet that is not the active page fails.
    auto *sheet = dynamic_cast<const TTabSheet *>(c);
    TPageControl *pages = sheet ? sheet->PageControl() : nullptr;
    return !pages || pages->ActivePage() == sheet;
}

// The control and all its ancestors must have their visible flag set. At the top a form is judged
// by that flag alone, any other control by whether its widget is really visible.
bool TControl::Showing() const
{
    for (const TControl *c = this; c; c = c->parent_) {
        if (!c->visible_ || !shownByParent(c))
            return false;
        if (!c->parent_)
            return dynamic_cast<const TCustomForm *>(c) != nullptr || (c->widget_ && c->widget_->isVisible());
    }
    return false;
}

void TControl::SetEnabled(bool v)
{
    if (v == enabled_)
        return;
    // Qt disables the child widgets along with this one, but the children's own flags stay as they
    // are. CanFocus therefore asks each ancestor.
    enabled_ = v;
    if (widget_)
        widget_->setEnabled(v);
    Perform(CM_ENABLEDCHANGED);
}

int TControl::ColorRole() const { return QPalette::Window; }

void TControl::ApplyColor()
{
    if (!widget_)
        return;
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::ColorRole(ColorRole()), ColorToQColor(color_));
    widget_->setPalette(pal);
    // Qt paints a child widget's Window colour only with this switched on; without it the parent
    // would show through.
    if (ColorRole() == QPalette::Window)
        widget_->setAutoFillBackground(true);
}

void TControl::SetColor(TColor v)
{
    // A colour set explicitly ends the following of the parent, even when it equals the present
    // one.
    parentColor_ = false;
    if (v == color_)
        return;
    color_ = v;
    ApplyColor();
    Perform(CM_COLORCHANGED);
    // Children that follow their parent's colour take the new one through SetColor, which carries
    // it on to their own children.
    if (auto *w = dynamic_cast<TWinControl *>(this))
        for (TControl *c : w->controls_)
            c->ParentColorChanged();
    Invalidate();
}

void TControl::SetParentColor(bool v)
{
    parentColor_ = v;
    if (v)
        ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_)
        return;
    SetColor(parent_->Color());
    // SetColor has just cleared the flag as if the program had chosen the colour, so it is put
    // back.
    parentColor_ = true;
}

void TControl::ApplyFont()
{
    if (!widget_)
        return;
    widget_->setFont(font_->ToQFont());
    // A QFont holds no colour, so the font's colour reaches the widget through the palette.
    QPalette pal = widget_->palette();
    const QColor c = ColorToQColor(font_->Color());
    // The disabled group keeps the style's greyed text, so that a disabled control or menu
    // looks disabled.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(g, r, c);
    widget_->setPalette(pal);
}

void TControl::fontChanged()
{
    // Tells a font copied from the parent from one the program changed. Only the latter ends
    // ParentFont.
    if (!applyingParentFont_)
        parentFont_ = false;
    ApplyFont();
    Perform(CM_FONTCHANGED);
    if (auto *w = dynamic_cast<TWinControl *>(this))
        for (TControl *c : w->controls_)
            c->ParentFontChanged();
    Invalidate();
}

void TControl::SetParentFont(bool v)
{
    parentFont_ = v;
    if (v)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_)
        return;
    // Has to be cleared on an exception as well. Left set, it would make later changes to the
    // control's own font pass for inherited ones, and the parent's font would overwrite them.
    applyingParentFont_ = true;
    try {
        font_->Assign(parent_->Font());
    } catch (...) {
        applyingParentFont_ = false;
        throw;
    }
    applyingParentFont_ = false;
}

void TControl::SetText(const QString &v)
{
    if (v == GetText())
        return;
    ApplyText(v);
    Perform(CM_TEXTCHANGED);
}

// "Save|Saves the file" gives "Save". Without a bar the whole text serves as both the short and
// the long hint.
QString GetShortHint(const QString &Hint)
{
    const int bar = Hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? Hint : Hint.left(bar);
}

// "Save|Saves the file" gives "Saves the file". Only the first bar divides: "a|b|c" gives "b|c".
QString GetLongHint(const QString &Hint)
{
    const int bar = Hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? Hint : Hint.mid(bar + 1);
}

// Hints are shown by the application's hint window, not by Qt's tooltips.
void TControl::SetHint(const QString &v) { hint_ = v; }

void TControl::SetShowHint(bool v) { showHint_ = v; }

void TControl::SetCursor(TCursor v)
{
    cursor_ = v;
    if (ClientWidget())
        ClientWidget()->setCursor(CursorToQCursor(v));
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu *v)
{
    // The registration has to follow the pointer: the old menu no longer needs to report to this
    // control, and the new one must, so that Notification can clear popupMenu_. Setting the same
    // menu again removes and renews it.
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = v;
    if (v)
        v->FreeNotification(this);
}

// The grab may sit on the outer widget or on the viewport; either counts as this control's.
bool TControl::MouseCapture() const
{
    return widget_ && (QWidget::mouseGrabber() == widget_.data() || QWidget::mouseGrabber() == ClientWidget());
}

void TControl::SetMouseCapture(bool v)
{
    if (!widget_)
        return;
    // Releases only a grab this control holds, so that switching capture off here does not take
    // the mouse from another control.
    if (v)
        ClientWidget()->grabMouse();
    else if (MouseCapture())
        QWidget::mouseGrabber()->releaseMouse();
}

// update() only queues a paint, and several calls merge into one. Repaint draws before it returns.
void TControl::Invalidate()
{
    if (ClientWidget())
        ClientWidget()->update();
}

void TControl::Repaint()
{
    if (ClientWidget())
        ClientWidget()->repaint();
}

void TControl::Update()
{
    // Qt queues the repaint request on the top-level window, so it is fetched from there. Paints
    // asked for earlier by Invalidate happen now.
    if (widget_)
        QCoreApplication::sendPostedEvents(widget_->window(), QEvent::UpdateRequest);
}

void TControl::BringToFront()
{
    if (widget_)
        widget_->raise();
    // controls_ is kept in stacking order, the last entry on top, and must match what raise() did.
    // PaintControls draws in this order, and AlignControls uses it to settle ties. The find
    // succeeds because a control with a parent_ is always in that parent's list.
    if (parent_) {
        auto &v = parent_->controls_;
        v.erase(std::find(v.begin(), v.end(), this));
        v.push_back(this);
    }
}

void TControl::SendToBack()
{
    if (widget_)
        widget_->lower();
    if (parent_) {
        auto &v = parent_->controls_;
        v.erase(std::find(v.begin(), v.end(), this));
        v.insert(v.begin(), this);
    }
}

// Handled before it returns, with the answer taken from Result. The message is a new object, so
// DefaultHandler, which compares addresses, does not take it for the Qt event being translated
// even when it is sent from within one.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    DeliverMessage(m);
    return m.Result;
}

void TControl::WndProc(TMessage &Message)
{
    Dispatch(Message);
}

// Without a procedure set, this wraps WndProc, so a caller always gets something it can call on.
// The wrapper holds a bare pointer to the control and must not outlive it.
TControl::TWndMethod TControl::WindowProc()
{
    if (windowProc_)
        return windowProc_;
    return [this](TMessage &Message) { WndProc(Message); };
}

// Entering and leaving call the overridable method before DefaultHandler. For the button, move and
// size messages that order lies in their WM methods.
void TControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMMouseDown(Message, mbLeft); break;
    case WM_RBUTTONDOWN: WMMouseDown(Message, mbRight); break;
    case WM_MBUTTONDOWN: WMMouseDown(Message, mbMiddle); break;
    case WM_LBUTTONUP: WMMouseUp(Message, mbLeft); break;
    case WM_RBUTTONUP: WMMouseUp(Message, mbRight); break;
    case WM_MBUTTONUP: WMMouseUp(Message, mbMiddle); break;
    case WM_LBUTTONDBLCLK: WMDblClk(Message, mbLeft); break;
    case WM_RBUTTONDBLCLK: WMDblClk(Message, mbRight); break;
    case WM_MBUTTONDBLCLK: WMDblClk(Message, mbMiddle); break;
    case WM_MOUSEMOVE: WMMouseMove(Message); break;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); break;
    case WM_SIZE: WMSize(Message); break;
    case WM_PAINT: WMPaint(Message); break;
    case CM_MOUSEENTER: MouseEnter(); DefaultHandler(Message); break;
    case CM_MOUSELEAVE: MouseLeave(); DefaultHandler(Message); break;
    default: DefaultHandler(Message); break;
    }
}

void TControl::DefaultHandler(TMessage &Message)
{
    if (Message.Msg == WM_SETREDRAW) {
        // Redraw off holds back every repaint until it is switched on again.
        if (widget_)
            widget_->setUpdatesEnabled(Message.WParam != 0);
        if (QWidget *client = ClientWidget(); client && client != widget_)
            client->setUpdatesEnabled(Message.WParam != 0);
        return;
    }
    // Native handling is not run here but only asked for, and only when this very message came
    // from the current Qt event. For a message sent by code there is nothing to pass on.
    if (TQtEventContext *ctx = CurrentQtEvent(); ctx && ctx->Message == &Message)
        ctx->PassNative = true;
}

// Runs the widget's own painting at once and not after the handler, so that a control can draw on
// top of it. Outside the translation of a paint event it falls back to DefaultHandler.
void TControl::DefaultPaint(TMessage &Message)
{
    TQtEventContext *ctx = CurrentQtEvent();
    if (!ctx || ctx->Message != &Message || !ctx->Target || Message.Msg != WM_PAINT) {
        DefaultHandler(Message);
        return;
    }
    // The mark keeps the bridges from translating the event again. The old value is put back
    // because paints can nest.
    QEvent *saved = g_PassThroughEvent;
    g_PassThroughEvent = ctx->Event;
    ctx->Target->event(ctx->Event);
    g_PassThroughEvent = saved;
    // The native painting is done; left set, the flag would have it run again over what the
    // handler draws next.
    ctx->PassNative = false;
}

// Shift, Ctrl and the buttons are read from the message itself. Its key flags have no bit for Alt,
// so that comes from the keyboard state, where a negative value means the key is down.
static TShiftState mouseShift(const TMessage &m)
{
    TShiftState s;
    const Word k = m.Keys();
    if (k & MK_SHIFT) s.Include(ssShift);
    if (k & MK_CONTROL) s.Include(ssCtrl);
    if (k & MK_LBUTTON) s.Include(ssLeft);
    if (k & MK_RBUTTON) s.Include(ssRight);
    if (k & MK_MBUTTON) s.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

void TControl::SendCancelMode(TControl *Sender)
{
    // Collected before the first call, because a call can run handlers that change the parent
    // chain being climbed.
    std::vector<TCustomForm *> forms;
    for (TControl *c = this; c; c = c->Parent())
        if (auto *form = dynamic_cast<TCustomForm *>(c))
            forms.push_back(form);
    for (TCustomForm *form : forms)
        form->SendCancelMode(Sender);
}

void TControl::WMMouseDown(TMessage &Message, TMouseButton Button)
{
    if (Button == mbLeft) {
        // The focused control may free this one when it closes.
        QPointer<QObject> alive(SignalContext());
        // Tells a control that never had a bridge from one whose bridge has gone meanwhile; only
        // the second means that the control was freed.
        const bool watched = alive;
        SendCancelMode(this);
        if (watched && !alive)
            return;
    }
    DefaultHandler(Message);
    // Only arms the click. WMMouseUp carries it out if the button comes up inside the control.
    if (Button == mbLeft && controlStyle_.Contains(csClickEvents))
        controlState_.Include(csClicked);
    MouseDown(Button, mouseShift(Message), Message.XPos(), Message.YPos());
}

void TControl::WMMouseUp(TMessage &Message, TMouseButton Button)
{
    DefaultHandler(Message);
    if (Button == mbLeft && controlState_.Contains(csClicked)) {
        // Disarmed before Click runs, so that a release arriving while its handler is busy cannot
        // click again. A release outside the client area disarms too, without clicking. Click
        // comes before MouseUp.
        controlState_.Exclude(csClicked);
        if (ClientRect().Contains(Message.Pos()))
            Click();
    }
    MouseUp(Button, mouseShift(Message), Message.XPos(), Message.YPos());
}

void TControl::WMDblClk(TMessage &Message, TMouseButton Button)
{
    if (!controlStyle_.Contains(csDoubleClicks)) {
        // Without double clicks the second press is an ordinary one.
        WMMouseDown(Message, Button);
        return;
    }
    if (Button == mbLeft) {
        // The focused control may free this one when it closes.
        QPointer<QObject> alive(SignalContext());
        const bool watched = alive;
        SendCancelMode(this);
        if (watched && !alive)
            return;
    }
    DefaultHandler(Message);
    // csClicked is not armed here, so the release that follows a double click brings no further
    // Click. The program sees down, click, up, double click, down with ssDouble, up.
    if (Button == mbLeft && controlStyle_.Contains(csClickEvents))
        DblClick();
    MouseDown(Button, mouseShift(Message) + ssDouble, Message.XPos(), Message.YPos());
}

void TControl::WMMouseMove(TMessage &Message)
{
    DefaultHandler(Message);
    MouseMove(mouseShift(Message), Message.XPos(), Message.YPos());
}

void TControl::WMMouseWheel(TMessage &Message)
{
    TShiftState shift = mouseShift(Message);
    // The wheel message holds a screen position, unlike the button messages, hence the conversion.
    // Result 1 reports that a handler took the wheel; otherwise native handling is asked for.
    if (!DoMouseWheel(shift, Message.WheelDelta(), ScreenToClient(Message.Pos())))
        DefaultHandler(Message);
    else
        Message.Result = 1;
}

void TControl::WMSize(TMessage &Message)
{
    DefaultHandler(Message);
    // Children are realigned before Resize, so an OnResize handler finds them at their new places.
    if (auto *w = dynamic_cast<TWinControl *>(this))
        w->Realign();
    Resize();
}

void TControl::WMPaint(TMessage &Message)
{
    DefaultHandler(Message);
}

void TControl::Click()
{
    // Must live as long as the handler runs: dialogs shown by it leave their closing steps with
    // this object, and its destructor carries them out once the handler is done.
    const TCommandInHand command;
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) {
        // Collects fine movements into whole steps. With WHEEL_DELTA at 120, two turns of 60 make
        // one step up, and a turn of 300 makes two and leaves 60 for the next. A turn that
        // OnMouseWheel handled is not counted.
        wheelAccumulator_ += WheelDelta;
        while (wheelAccumulator_ >= WHEEL_DELTA) {
            wheelAccumulator_ -= WHEEL_DELTA;
            // The call stands before the ||, so that each step is reported even when an earlier
            // one was already handled.
            handled = DoMouseWheelUp(Shift, MousePos) || handled;
        }
        while (wheelAccumulator_ <= -WHEEL_DELTA) {
            wheelAccumulator_ += WHEEL_DELTA;
            handled = DoMouseWheelDown(Shift, MousePos) || handled;
        }
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent *AOwner, QWidget *AWidget) : TControl(AOwner, AWidget)
{
    // The viewport receives the mouse in a scroll area, so it needs the same settings as the outer
    // widget got in TControl's constructor, and its own watch by the bridge.
    if (auto *sa = qobject_cast<QAbstractScrollArea *>(widget_.data())) {
        sa->viewport()->setMouseTracking(true);
        sa->viewport()->setAttribute(Qt::WA_NoMousePropagation);
        bridge_->Watch(sa->viewport());
    }
    widget_->setFocusPolicy(Qt::ClickFocus);
}

TWinControl::~TWinControl()
{
    DetachBridge();
    // Children go first, each with its own widget.
    while (!controls_.empty()) {
        // Unlinked before the delete: the list shrinks by one on each pass, and the child's
        // destructor finds no parent to report to.
        TControl *c = controls_.back();
        RemoveControl(c);
        delete c;
    }
    // From here on FindControl returns null for this handle, and the functions that take handles
    // fail quietly.
    if (handle_)
        handleMap().erase(handle_);
}

// Given on first request and then kept for the control's life. A control never asked for its
// handle is not in the table, so FindControl cannot return it.
HWND TWinControl::Handle() const
{
    if (!handle_) {
        handle_ = g_nextHandle;
        g_nextHandle += 4;
        handleMap()[handle_] = const_cast<TWinControl *>(this);
    }
    return handle_;
}

// Scales by M / D: from 96 to 120, a width of 100 becomes 125. A D of 0 is ignored. A font that
// follows the parent is left alone, because it changes with the parent's.
void TControl::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    SetBounds(MulDiv(left_, M, D), MulDiv(top_, M, D), MulDiv(width_, M, D), MulDiv(height_, M, D));
    if (!parentFont_)
        font_->SetSize(MulDiv(font_->Size(), M, D));
}

void TWinControl::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    TControl::ChangeScale(M, D);
    // Walks a copy, because resizing a child can run handlers that alter controls_.
    for (TControl *c : std::vector<TControl *>(controls_))
        c->ChangeScale(M, D);
}

// Unlike ChangeScale, it leaves the control's own position where it is and scales the children
// before the control.
void TWinControl::ScaleBy(int M, int D)
{
    if (M == D || D == 0)
        return;
    for (TControl *c : std::vector<TControl *>(controls_))
        c->ChangeScale(M, D);
    SetBounds(Left(), Top(), MulDiv(Width(), M, D), MulDiv(Height(), M, D));
    if (!ParentFont())
        Font()->SetSize(MulDiv(Font()->Size(), M, D));
}

TControl *TWinControl::Controls(int Index) const
{
    if (Index < 0 || Index >= ControlCount())
        ListIndexError(Index);
    return controls_[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl *AControl)
{
    if (!AControl || AControl->parent_ == this)
        return;
    if (AControl->parent_)
        AControl->parent_->RemoveControl(AControl);
    controls_.push_back(AControl);
    // Only windowed controls can hold the focus, so only they join the tab order.
    if (auto *w = dynamic_cast<TWinControl *>(AControl))
        tabList_.push_back(w);
    AControl->parent_ = this;
    if (AControl->widget_ && ClientWidget()) {
        QWidget *host = ClientWidget();
        AControl->widget_->setParent(host);
        AControl->widget_->setGeometry(AControl->left_, AControl->top_, AControl->width_, AControl->height_);
        // setParent hides a widget in Qt, so the visible state has to be set again after it.
        AControl->widget_->setVisible(AControl->visible_);
    }
    ControlInserted(AControl);
    // Anchors count from the moment of joining; a reference measured against an earlier parent
    // would be meaningless here.
    AControl->anchorRect_ = AControl->BoundsRect();
    AControl->anchorParent_ = {ClientWidth(), ClientHeight()};
    AControl->ParentColorChanged();
    AControl->ParentFontChanged();
    // Left and top anchors without alignment keep a control where it is, so the others need not be
    // arranged anew for it.
    if (AControl->align_ != alNone || AControl->anchors_ != TAnchors{akLeft, akTop})
        Realign();
}

void TWinControl::RemoveControl(TControl *AControl)
{
    auto it = std::find(controls_.begin(), controls_.end(), AControl);
    if (it == controls_.end())
        return;
    if (!IsDestroying())
        ControlRemoving(AControl);
    controls_.erase(it);
    auto t = std::find(tabList_.begin(), tabList_.end(), AControl);
    if (t != tabList_.end())
        tabList_.erase(t);
    AControl->parent_ = nullptr;
    // The form may still point at the removed control or at one inside it. Each pointer is
    // followed upwards and cleared if the removed control lies on the way. This works after
    // parent_ was cleared, as the control itself is compared before climbing further.
    if (TCustomForm *f = GetParentForm()) {
        // By address through the parent chain: a control being freed can no longer be cast.
        auto forget = [AControl](TWinControl *&p) {
            for (TControl *x = p; x; x = x->parent_)
                if (x == AControl) {
                    p = nullptr;
                    return;
                }
        };
        forget(f->activeControl_);
        forget(f->entered_);
    }
    // A control being destroyed deletes its widget itself. Otherwise the widget is hidden before
    // losing its parent, so that it does not stay on view as a separate window.
    if (AControl->widget_ && !AControl->IsDestroying()) {
        AControl->widget_->hide();
        AControl->widget_->setParent(nullptr);
    }
    if (!IsDestroying() && AControl->align_ != alNone)
        Realign();
}

// A control contains itself; null is contained nowhere.
bool TWinControl::ContainsControl(TControl *Control) const
{
    for (TControl *c = Control; c; c = c->parent_)
        if (c == this)
            return true;
    return false;
}

void TWinControl::SetTabStop(bool v)
{
    tabStop_ = v;
    // Tab stop and click focus together select one of Qt's four policies: both give StrongFocus,
    // one alone TabFocus or ClickFocus, neither NoFocus.
    if (widget_)
        widget_->setFocusPolicy(v ? (clickFocus_ ? Qt::StrongFocus : Qt::TabFocus)
                                  : (clickFocus_ ? Qt::ClickFocus : Qt::NoFocus));
}

void TWinControl::SetClickFocus(bool v)
{
    clickFocus_ = v;
    // The tab stop stays as it was; the call only works out the focus policy again.
    SetTabStop(tabStop_);
}

// The place in the parent's tabList_, which is separate from the stacking order in controls_; -1
// without a parent.
int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    auto &v = Parent()->tabList_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TWinControl::SetTabOrder(int v)
{
    if (!Parent())
        return;
    auto &list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // Clamped after the control was taken out, so the last place is the size of the shortened
    // list. From A, B, C, moving A to 2 gives B, C, A, and moving it to 99 does the same.
    v = std::clamp(v, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + v, this);
}

// Appends each control directly before those inside it, at every depth. Controls that cannot take
// the focus are listed as well, so the caller has to test them.
void TWinControl::GetTabOrderList(std::vector<TWinControl *> &List) const
{
    for (TWinControl *c : tabList_) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

bool TWinControl::CanFocus() const
{
    for (const TControl *c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled() || !shownByParent(c))
            return false;
    return GetParentForm() != nullptr;
}

void TWinControl::SetFocus()
{
    TCustomForm *form = GetParentForm();
    // A form may ask for the focus even when CanFocus fails; any other control that is hidden,
    // disabled, on an inactive page or without a form throws.
    if (!CanFocus() && form != this)
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    // Noted before the window is activated, so that whatever runs on activation already finds the
    // new control.
    if (form && form != this)
        form->activeControl_ = this;
    if (form && form->Widget()->isVisible() && !form->Widget()->isActiveWindow())
        form->Widget()->activateWindow();
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const
{
    return widget_ && widget_->hasFocus();
}

void TWinControl::Realign()
{
    // aligning_ stops the passes that placing the children would start again. It is reset on an
    // exception too, or the container would never align again.
    if (alignDisabled_ > 0 || aligning_ || IsDestroying())
        return;
    TRect r = ClientRect();
    AdjustClientRect(r);
    aligning_ = true;
    try {
        AlignControls(nullptr, r);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void TWinControl::AlignControls(TControl *AControl, TRect &Rect)
{
    // Anchored controls follow the parent's size first.
    for (TControl *c : controls_) {
        if (c->align_ != alNone || !c->visible_)
            continue;
        const TAnchors a = c->anchors_;
        if (a == TAnchors{akLeft, akTop})
            continue;
        const TRect o = c->anchorRect_;
        // Measured from the remembered reference and not from the present bounds, so repeated
        // resizing adds up no error. A parent grown from 200 to 260 gives dw = 60. A control at
        // left 10 and 80 wide becomes 140 wide with both side anchors, moves to 70 with the right
        // one alone, and to 40 with neither.
        const int dw = ClientWidth() - c->anchorParent_.cx;
        const int dh = ClientHeight() - c->anchorParent_.cy;
        int l = o.Left, t = o.Top, w = o.Width(), h = o.Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft)) w += dw; else l += dw;
        } else if (!a.Contains(akLeft)) {
            l += dw / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop)) h += dh; else t += dh;
        } else if (!a.Contains(akTop)) {
            t += dh / 2;
        }
        c->UpdateBounds(l, t, w, h, true);
    }
    // Then the aligned ones: tops, bottoms, lefts, rights, and the client last. Within one
    // kind the control nearest its edge goes first.
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign al : order) {
        std::vector<TControl *> list;
        for (TControl *c : controls_)
            if (c->align_ == al && c->visible_)
                list.push_back(c);
        // Stable, so controls with equal edges keep their order in controls_ and do not change
        // places from one pass to the next.
        std::stable_sort(list.begin(), list.end(), [al](TControl *a, TControl *b) {
            switch (al) {
            case alTop: return a->top_ < b->top_;
            case alBottom: return a->top_ + a->height_ > b->top_ + b->height_;
            case alLeft: return a->left_ < b->left_;
            case alRight: return a->left_ + a->width_ > b->left_ + b->width_;
            default: return false;
            }
        });
        for (TControl *c : list) {
            // Never negative, once earlier controls have used up all the room.
            const int rw = std::max(Rect.Width(), 0), rh = std::max(Rect.Height(), 0);
            switch (al) {
            case alTop:
                c->UpdateBounds(Rect.Left, Rect.Top, rw, c->height_, true);
                // The height is read again after UpdateBounds, because the control's limits may
                // have changed it. In an area 200 high, a top control of 30 and a bottom one of 20
                // leave 150 for the client.
                Rect.Top += c->height_;
                break;
            case alBottom:
                c->UpdateBounds(Rect.Left, Rect.Bottom - c->height_, rw, c->height_, true);
                Rect.Bottom -= c->height_;
                break;
            case alLeft:
                c->UpdateBounds(Rect.Left, Rect.Top, c->width_, rh, true);
                Rect.Left += c->width_;
                break;
            case alRight:
                c->UpdateBounds(Rect.Right - c->width_, Rect.Top, c->width_, rh, true);
                Rect.Right -= c->width_;
                break;
            default:
                // Rect stays as it is, so several client controls all get the same area and lie
                // over each other.
                c->UpdateBounds(Rect.Left, Rect.Top, rw, rh, true);
                break;
            }
        }
    }
}

void TWinControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: WMKeyDown(Message); break;
    case WM_KEYUP: case WM_SYSKEYUP: WMKeyUp(Message); break;
    case WM_CHAR: WMChar(Message); break;
    case WM_SETFOCUS: WMSetFocus(Message); break;
    case WM_KILLFOCUS: WMKillFocus(Message); break;
    case CM_ENTER: CMEnter(Message); break;
    case CM_EXIT: CMExit(Message); break;
    case WM_TIMER: WMTimer(Message); break;
    case WM_GETDLGCODE: Message.Result = GetDlgCode(); break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Offered to every child on view until one takes it: a hidden control, or one on a page
        // that does not show, acts on no key.
        for (size_t i = 0; i < controls_.size() && Message.Result == 0; ++i)
            if (controls_[i]->Visible() && shownByParent(controls_[i]))
                controls_[i]->DeliverMessage(Message);
        break;
    default: TControl::Dispatch(Message); break;
    }
}

// The caller owns the event. A character gives both key and text: 'a' becomes Key_A with the text
// "a", while Return, Backspace, Escape and Tab need their own Qt keys. Key down and key up carry
// no text. Modifiers come from the present keyboard state.
static QKeyEvent *keyEventFor(const TMessage &m)
{
    const bool up = m.Msg == WM_KEYUP || m.Msg == WM_SYSKEYUP;
    const bool chr = m.Msg == WM_CHAR;
    Qt::KeyboardModifiers mods;
    const TShiftState s = GetShiftState();
    if (s.Contains(ssShift)) mods |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) mods |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) mods |= Qt::AltModifier;
    if (chr) {
        const QChar c(m.CharCode());
        int key = c.toUpper().unicode();
        if (c == QChar(13)) key = Qt::Key_Return;
        else if (c == QChar(8)) key = Qt::Key_Backspace;
        else if (c == QChar(27)) key = Qt::Key_Escape;
        else if (c == QChar(9)) key = Qt::Key_Tab;
        return new QKeyEvent(QEvent::KeyPress, key, mods, QString(c));
    }
    return new QKeyEvent(up ? QEvent::KeyRelease : QEvent::KeyPress, VirtualKeyToQtKey(m.CharCode()), mods);
}

void TWinControl::DefaultHandler(TMessage &Message)
{
    if (Message.Msg == WM_SETREDRAW) {
        TControl::DefaultHandler(Message);
        return;
    }
    TQtEventContext *ctx = CurrentQtEvent();
    if (ctx && ctx->Message == &Message) {
        ctx->PassNative = true;
        return;
    }
    // A key message sent by code reaches the widget as the key it stands for.
    switch (Message.Msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR: {
        // Code 0 is what a handler leaves when it swallows a key. Controls derived from
        // TCustomControl switch nativeInput_ off, so nothing is made up for them.
        if (!nativeInput_ || !widget_ || Message.CharCode() == 0)
            return;
        std::unique_ptr<QKeyEvent> ev(keyEventFor(Message));
        // There is no Qt key for this code and no text either, so the widget would have nothing to
        // act on.
        if (ev->key() == 0 && ev->text().isEmpty())
            return;
        // Marked as passing through, or the bridge could turn the event back into a key message
        // and come here again without end.
        QEvent *saved = g_PassThroughEvent;
        g_PassThroughEvent = ev.get();
        // event() is protected in QWidget but public in QObject, hence the cast.
        static_cast<QObject *>(widget_.data())->event(ev.get());
        g_PassThroughEvent = saved;
        break;
    }
    default:
        break;
    }
}

void TWinControl::WMKeyDown(TMessage &Message)
{
    // The handlers come before the native handling here, the reverse of the mouse methods, because
    // they may change the key or swallow it.
    if (!DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage &Message)
{
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage &Message)
{
    if (!DoKeyPress(Message))
        DefaultHandler(Message);
}

// Key handlers are told of Shift, Ctrl and Alt only, so mouse buttons held at the same time are
// taken out.
static TShiftState keyShift()
{
    TShiftState s = GetShiftState();
    s -= TShiftState{ssLeft, ssRight, ssMiddle, ssDouble};
    return s;
}

bool TWinControl::DoKeyDown(TMessage &Message)
{
    TCustomForm *form = GetParentForm();
    // With KeyPreview on, the form sees the key first and can swallow it. The test against this
    // ends the recursion when the form handles its own call.
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(Message))
        return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        Word key = Message.CharCode();
        KeyDown(key, keyShift());
        // The handler gets the key by reference. Its choice is written back, so later steps see
        // the changed key, and 0 means it was taken.
        Message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage &Message)
{
    TCustomForm *form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(Message))
        return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        Word key = Message.CharCode();
        KeyUp(key, keyShift());
        Message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

// Goes the way of DoKeyDown, with a character in place of a key code. For a message sent by code,
// the widget receives the character left here, since keyEventFor reads it from the message.
bool TWinControl::DoKeyPress(TMessage &Message)
{
    TCustomForm *form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message))
        return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        QChar ch(Message.CharCode());
        KeyPress(ch);
        Message.SetCharCode(ch.unicode());
        if (ch.unicode() == 0)
            return true;
    }
    return false;
}

void TWinControl::KeyDown(Word &Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word &Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::WMSetFocus(TMessage &Message)
{
    DefaultHandler(Message);
}

void TWinControl::WMKillFocus(TMessage &Message)
{
    DefaultHandler(Message);
}

void TWinControl::CMEnter(TMessage &Message)
{
    DoEnter();
}

void TWinControl::CMExit(TMessage &Message)
{
    DoExit();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::PaintControls(TCanvas *Canvas, TControl *First)
{
    QPainter *p = Canvas ? Canvas->Painter() : nullptr;
    if (!p || !p->isActive())
        return;
    // Draws in stacking order from First upwards; a First that is null or not a child means all of
    // them.
    auto from = std::find(controls_.begin(), controls_.end(), First);
    if (from == controls_.end())
        from = controls_.begin();
    for (auto it = from; it != controls_.end(); ++it) {
        TControl *c = *it;
        if (!c->Visible() || !c->Widget())
            continue;
        c->Widget()->render(p, QPoint(c->Left(), c->Top()), QRegion(), QWidget::DrawChildren);
    }
}

void TWinControl::PaintTo(TCanvas *Canvas, int X, int Y)
{
    QPainter *p = Canvas ? Canvas->Painter() : nullptr;
    if (!p || !p->isActive() || !Widget())
        return;
    Widget()->render(p, QPoint(X, Y), QRegion(), QWidget::DrawChildren);
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

QPainter *TControlCanvas::CreatePainter()
{
    QWidget *w = control_ ? control_->ClientWidget() : nullptr;
    // Qt allows painting on a widget only during its paint event. At other times there is no
    // painter, and callers must expect null.
    if (!w || !w->testAttribute(Qt::WA_WState_InPaintEvent))
        return nullptr;
    return new QPainter(w);
}

// ---------------------------------------------------------------------------------------------
// TCustomControl, TGraphicControl

TCustomControl::TCustomControl(TComponent *AOwner) : TWinControl(AOwner, nullptr) { init(); }

TCustomControl::TCustomControl(TComponent *AOwner, QWidget *AWidget) : TWinControl(AOwner, AWidget) { init(); }

void TCustomControl::init()
{
    canvas_ = std::make_unique<TCanvas>();
    nativeInput_ = false;
    // Qt then does not erase the area before painting; paintWithCanvas fills it instead, which
    // avoids flicker.
    ClientWidget()->setAttribute(Qt::WA_OpaquePaintEvent);
    SetControlStyle(ControlStyle() + csAcceptsControls);
}

// Done before canvas_ is destroyed, so that no paint event arrives for a control that has lost its
// canvas.
TCustomControl::~TCustomControl() { DetachBridge(); }

static void paintWithCanvas(TControl *c, TCanvas *canvas, const std::function<void()> &paint)
{
    QWidget *target = c->ClientWidget();
    QPainter painter(target);
    canvas->AttachPainter(&painter);
    // Font and brush are set from the control for each paint, so that what an earlier Paint left
    // in the canvas does not carry over.
    canvas->Font()->Assign(c->Font());
    canvas->Brush()->SetColor(c->Color());
    try {
        // A control with csOpaque draws its whole area itself or does not want it filled, so the
        // background is left out.
        if (!c->ControlStyle().Contains(csOpaque))
            canvas->FillRect(c->ClientRect());
        paint();
    } catch (...) {
        // The painter lives on this function's stack; a canvas left attached would keep a pointer
        // to it after it is gone.
        canvas->DetachPainter();
        throw;
    }
    canvas->DetachPainter();
}

void TCustomControl::WMPaint(TMessage &Message)
{
    // DefaultHandler is not called, so no native painting is asked for on top of what Paint draws.
    paintWithCanvas(this, canvas_.get(), [this] { Paint(); });
}

THintWindow::THintWindow(TComponent *AOwner) : TCustomControl(AOwner)
{
    widget_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // A hint that took activation would pull the keys away from the window being worked in.
    widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const QString &AHint, void *)
{
    const QFontMetrics fm(Font()->ToQFont());
    // The great height leaves the text free to wrap downwards within MaxWidth. Text measured at
    // 100 by 14 gives a window of 106 by 16.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(MaxWidth, 1), 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, AHint);
    return Rect(0, 0, r.width() + 6, r.height() + 2);
}

void THintWindow::ActivateHint(const TRect &Rect, const QString &AHint)
{
    SetCaption(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    InitVisible(true);
    // Shown directly, because SetVisible does not show the widget of a control without a parent.
    widget_->show();
    widget_->raise();
    Invalidate();
}

// Only hides the window. Object and widget remain, so ActivateHint can show it again.
void THintWindow::ReleaseHandle()
{
    InitVisible(false);
    widget_->hide();
}

void THintWindow::Paint()
{
    TRect r = ClientRect();
    r.Left += 2;
    r.Top += 2;
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Font()->SetColor(clInfoText);
    Canvas()->DrawText(Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

TGraphicControl::TGraphicControl(TComponent *AOwner) : TGraphicControl(AOwner, nullptr) {}

TGraphicControl::TGraphicControl(TComponent *AOwner, QWidget *AWidget)
    : TControl(AOwner, AWidget), canvas_(std::make_unique<TCanvas>())
{
    widget_->setFocusPolicy(Qt::NoFocus);
    SetControlStyle(ControlStyle() + csOpaque);
}

TGraphicControl::~TGraphicControl() { DetachBridge(); }

void TGraphicControl::WMPaint(TMessage &Message)
{
    // Without selfPainted_ the widget's own drawing is asked for and the canvas is not used.
    if (!selfPainted_) {
        DefaultHandler(Message);
        return;
    }
    paintWithCanvas(this, canvas_.get(), [this] { Paint(); });
}

// ---------------------------------------------------------------------------------------------
// Handles and messages

TWinControl *FindControl(HWND Handle)
{
    // An unknown handle, or that of a freed control, gives null, which the functions taking
    // handles rely on.
    auto it = handleMap().find(Handle);
    return it == handleMap().end() ? nullptr : it->second;
}

TControl *FindControlOfWidget(QWidget *w)
{
    // Climbs through the parents, so a viewport or another inner widget without the property leads
    // to the control that encloses it.
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kControlProperty);
        if (v.isValid())
            return static_cast<TControl *>(v.value<void *>());
    }
    return nullptr;
}

HWND GetParent(HWND Handle)
{
    TWinControl *c = FindControl(Handle);
    if (!c)
        return 0;
    if (c->Parent())
        return c->Parent()->Handle();
    if (auto *f = dynamic_cast<TCustomForm *>(c))
        return f->WndParent();
    return 0;
}

bool SetForegroundWindow(HWND Handle)
{
    TWinControl *c = FindControl(Handle);
    QWidget *w = c && c->Widget() ? c->Widget()->window() : nullptr;
    if (!w || !w->isVisible())
        return false;
    w->activateWindow();
    // The window system's own activation arrives later; the program's window is active now.
    if (QApplication::activeWindow() != w)
        QApplication::setActiveWindow(w);
    return true;
}

QWidget *KeyWindow()
{
    // A pop-up does not count as the window for the keys. Then a modal dialog is tried, then the
    // visible main form; the result can be null.
    QWidget *w = QApplication::activeWindow();
    if (w && w->isVisible() && w->windowType() != Qt::Popup)
        return w;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    TCustomForm *main = Application ? Application->MainForm() : nullptr;
    return main && main->Widget() && main->Widget()->isVisible() ? main->Widget() : nullptr;
}

namespace {

// How long after a dialog closes the window system's reports on gone windows are overruled.
constexpr int kSettleMs = 1500;

// A window on view whose owners are all on view: one the keys may rightly go to.
bool onViewWithOwners(const QWindow *W)
{
    for (; W; W = W->transientParent())
        if (!W->isVisible())
            return false;
    return true;
}

// Closes the pop-ups left open as a dialog closed (the list of names that a file dialog's field
// offers while a name is typed), which would otherwise take the keys and, closing later, leave no
// window active. The menu that opened the dialog closed before it.
void closeStrayPopups()
{
    while (QWidget *p = QApplication::activePopupWidget()) {
        p->close();
        // This pop-up refused to close; going on would loop for ever.
        if (QApplication::activePopupWidget() == p)
            return;
    }
}

// Not while a pop-up is open or another window is modal: those have the better claim to the keys.
bool mayTakeKeysBack(QWidget *W)
{
    if (!W || !W->isVisible() || QApplication::activePopupWidget())
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == W;
}

void activateNow(QWidget *W)
{
    W->activateWindow();
    if (QApplication::activeWindow() != W)
        QApplication::setActiveWindow(W);
}

} // namespace

void ReturnKeysTo(QWidget *Window)
{
    Window = Window ? Window->window() : nullptr;
    closeStrayPopups();
    if (!mayTakeKeysBack(Window))
        return;
    activateNow(Window);
    // Lives with the window for the settling time.
    auto *guard = new QObject(Window);
    QPointer<QWidget> w(Window);
    const auto takeBack = [w] {
        // Put off until the present event is done, then tested again, as a dialog or pop-up may
        // have opened meanwhile. The window is the timer's context, so nothing runs once it is
        // gone.
        QTimer::singleShot(0, w.data(), [w] {
            if (mayTakeKeysBack(w) && QApplication::activeWindow() != w.data())
                activateNow(w);
        });
    };
    // Acts only when the focus went nowhere or to a window no longer on view. A switch to another
    // visible window is left alone.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, guard, [takeBack](QWindow *Now) {
        if (!Now || !onViewWithOwners(Now))
            takeBack();
    });
    QObject::connect(qApp, &QApplication::focusChanged, guard, [takeBack](QWidget *, QWidget *) {
        if (!QApplication::activeWindow())
            takeBack();
    });
    // The connections made above end with the guard, and so does the watching.
    QTimer::singleShot(kSettleMs, guard, [guard] { guard->deleteLater(); });
}

namespace {

// The head of a chain running through outer_. Commands nest when a handler lets further events in,
// and each one belongs to a single run of a handler.
TCommandInHand *innermostCommand = nullptr;

// Held gets the focus of Window back unless another control took it meanwhile.
void returnKeysSoon(QWidget *Window, QWidget *Held, std::function<void()> Leave = {})
{
    // Held weakly, because window or control may be deleted before the timer fires. Leave runs
    // even if the window is gone.
    QTimer::singleShot(0, qApp, [w = QPointer<QWidget>(Window), held = QPointer<QWidget>(Held), Leave] {
        if (Leave)
            Leave();
        if (!w)
            return;
        // The focus is returned only if it still rests on the window itself, where
        // ReturnKeysAfterCommand parked it.
        if (held && w->focusWidget() == w && held->window() == w && held->isVisible() && held->isEnabled())
            held->setFocus(Qt::OtherFocusReason);
        ReturnKeysTo(w);
    });
}

} // namespace

TCommandInHand::TCommandInHand() : outer_(innermostCommand)
{
    innermostCommand = this;
}

TCommandInHand::~TCommandInHand()
{
    // Taken off the chain first, so that a call to ReturnKeysAfterCommand made from leave_ does
    // not store its work in this dying object.
    innermostCommand = outer_;
    // The command has acted: a dialog kept on view goes now, the window under it named anew.
    if (leave_)
        std::exchange(leave_, {})();
    // Not left to an outer command: one that lets the window answer may run on for long.
    if (keysBackTo_)
        returnKeysSoon(keysBackTo_, heldFocus_);
}

void ReturnKeysAfterCommand(QWidget *Window, std::function<void()> Leave)
{
    closeStrayPopups();
    Window = Window ? Window->window() : nullptr;
    TCommandInHand *command = innermostCommand;
    // With no command running there is nothing to wait for, so the work is done from the event
    // loop.
    if (!command) {
        returnKeysSoon(Window, nullptr, std::move(Leave));
        return;
    }
    // A dialog of an earlier question of the same command goes before this one's.
    if (command->leave_)
        std::exchange(command->leave_, {})();
    command->leave_ = std::move(Leave);
    command->keysBackTo_ = Window;
    // A window still active kept its focus through the dialog: nothing comes back to it.
    if (Window && !command->heldFocus_ && QApplication::activeWindow() != Window)
        if (QWidget *had = Window->focusWidget(); had && had != Window) {
            // Only the first dialog of a command records this: by the next one the focus may rest
            // on the window itself, and the control that really had it would be lost.
            command->heldFocus_ = had;
            Window->setFocus(Qt::OtherFocusReason);
        }
}

LRESULT SendMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TWinControl *c = FindControl(Handle);
    return c ? c->Perform(Msg, WParam, LParam) : 0;
}

bool PostMessage(HWND Handle, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TWinControl *c = FindControl(Handle);
    if (!c || !c->Bridge())
        return false;
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    // Returns before the message is handled, unlike SendMessage. The bridge queues it, so a
    // control without one cannot receive it and the result is false.
    c->Bridge()->Post(m);
    return true;
}

UINT SetTimer(HWND Handle, UINT IDEvent, UINT Elapse, void *)
{
    TWinControl *c = FindControl(Handle);
    if (!c || !c->Bridge())
        return 0;
    // The bridge keeps the timer, so it is tied to the control's life. 0 is returned above when
    // there is no control or bridge to hold it.
    return c->Bridge()->StartTimer(IDEvent, Elapse);
}

bool KillTimer(HWND Handle, UINT IDEvent)
{
    TWinControl *c = FindControl(Handle);
    return c && c->Bridge() && c->Bridge()->StopTimer(IDEvent);
}

UINT RegisterWindowMessage(const QString &Name)
{
    // The same name always gives the same number within the run: the first name gets 0xC000, the
    // second 0xC001, and asking for the first again gives 0xC000. The numbers depend on the order
    // of asking, so they must not be stored or shared with another process.
    static std::map<QString, UINT> names;
    static UINT next = 0xC000;
    auto it = names.find(Name);
    if (it != names.end())
        return it->second;
    names[Name] = next;
    return next++;
}

TPoint GetCursorPos()
{
    // Inside a mouse event the pointer is where that event happened.
    QPoint p;
    if (!CurrentMouseScreenPos(p))
        p = QCursor::pos();
    return {p.x(), p.y()};
}
