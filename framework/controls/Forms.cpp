/*
 * Puts the application's windows on top of Qt: forms with their menu, modal loop and screen
 * fitting, the application object with its event loop, the screen object, and a container that
 * scrolls its children. A form enters the screen's list when built and leaves it when destroyed,
 * and Terminate walks that list to end modal loops. Showing a form places it, runs OnShow, fits it
 * into the screen and ties it to an owner window before the widget appears. Closing and activation
 * arrive as Qt events and are turned into messages that go through Dispatch. Forms have to be
 * freed while Qt is still up, which a routine run at Qt's shutdown sees to.
 */
#include "framework/controls/Forms.h"
#include "framework/controls/Accessibility.h"
#include "framework/controls/Activation.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ControlBridge.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/DriveWaitRunner.h"
#include "framework/controls/Menus.h"
#include "framework/controls/UiSeam.h"
#include "framework/controls/WindowTitle.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTabWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/DriveWait.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/SysUtils.h"

namespace {

TApplication g_application;
TScreen g_screen;

// Qt calls this from the application object's destructor, when widgets can still be deleted. By
// the time the static g_application is destroyed that chance has passed.
void destroyFormsAtExit()
{
    Application->DestroyForms();
}

// The first form built registers the exit routine. The static flag keeps later forms from adding
// it again, since Qt would call it once for every registration.
void ensureCleanup()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        qAddPostRoutine(destroyFormsAtExit);
    }
}

}  // namespace

TApplication *Application = &g_application;
TScreen *Screen = &g_screen;

// ---------------------------------------------------------------------------------------------
// TCustomForm

namespace {
// The form's widget holds the menu bar on top and the client area below it.
class TFormClient : public QWidget
{
public:
    using QWidget::QWidget;
};
}  // namespace

// Closing the window must not delete the widget: a closed form may be hidden and shown again, and
// its code goes on using widget_.
static QWidget *newFormWidget()
{
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

// Builds the form hidden. InitVisible sets the flag directly, so the first SetVisible(true) finds
// a change to make and runs the whole show sequence. The form enters Screen's list as the last
// step, once its widget, client area and bounds are in place.
TCustomForm::TCustomForm(TComponent *AOwner) : TWinControl(AOwner, newFormWidget())
{
    ensureCleanup();
    InstallFormAccessibility();
    // The focused control always shows its mark: a keyboard user needs it from the first key.
    widget_->setAttribute(Qt::WA_KeyboardFocusChange);
    client_ = new TFormClient(widget_);
    // Moves must arrive with no button held too: sizingMouse uses them to change the pointer over
    // a sizing edge.
    client_->setMouseTracking(true);
    // A mouse event that the client area leaves unhandled would otherwise go on to the window
    // widget beneath it as well.
    client_->setAttribute(Qt::WA_NoMousePropagation);
    bridge_->Watch(client_);
    InitVisible(false);
    SetControlStyle(ControlStyle() + csAcceptsControls);
    SetParentFont(false);
    ApplyFont();
    ApplyColor();
    SetBounds(0, 0, 320, 240);
    Screen->forms_.push_back(this);
}

// Takes the form out of whatever still points at it: the screen's list, the application's main
// form and the menu's notifications. The menu bar is a child of the form's widget while attached,
// and Qt deletes children with their parent, so it is unparented here and stays with the menu
// component. A modal loop still running is told to quit.
TCustomForm::~TCustomForm()
{
    DetachBridge();
    auto &v = Screen->forms_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
    if (menu_ && menu_->MenuBar())
        menu_->MenuBar()->setParent(nullptr);
    if (menu_)
        menu_->RemoveFreeNotification(this);
    if (modalLoop_)
        modalLoop_->quit();
}

// The menu and the cancel item are separate components that may be freed before the form. Their
// pointers are cleared here, and after the menu goes the layout is redone so that the client area
// takes back the strip the bar stood in.
void TCustomForm::Notification(TComponent *AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == menu_) {
        menu_ = nullptr;
        LayoutWidget();
    }
    if (Operation == opRemove && AComponent == cancelItem_)
        cancelItem_ = nullptr;
}

// Moves the free notification from the old item to the new one, so that Notification can clear
// cancelItem_ when the item is freed. Null is accepted and leaves the form without a cancel
// command.
void TCustomForm::SetCancelItem(TMenuItem *v)
{
    if (cancelItem_ == v)
        return;
    if (cancelItem_)
        cancelItem_->RemoveFreeNotification(this);
    cancelItem_ = v;
    if (v)
        v->FreeNotification(this);
}

// Fires OnCreate once, however often it is called. TApplication::formCreated calls it after the
// constructor has finished, so the handler sees the complete derived form.
void TCustomForm::AfterConstruction()
{
    if (created_)
        return;
    created_ = true;
    if (OnCreate)
        OnCreate(this);
}

// Release and DestroyForms call this ahead of the delete, while the derived object is still whole.
// The flag keeps OnDestroy from firing twice when both reach the same form.
void TCustomForm::BeforeDestruction()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (OnDestroy)
        OnDestroy(this);
}

// The counterpart of ApplyText: the title is converted on its way into Qt and converted back here,
// so callers should not read windowTitle() directly.
QString TCustomForm::GetText() const
{
    return widget_ ? WrittenWindowTitle(widget_->windowTitle()) : QString();
}

void TCustomForm::ApplyText(const QString &v)
{
    widget_->setWindowTitle(WindowTitleAsWritten(v));
    // Qt tells no reader of a new title, and a reader keeps the name it heard: the window would go
    // on being heard by its first title.
    TellWindowRenamed(widget_);
}

// Puts the menu bar on top and gives the rest to the client area, or, once scrollContent has run,
// to a viewport with two bars. For example, with 400x300 below the menu, a least size of 390x320
// and bars 16 thick, 320 > 300 calls for the vertical bar, and 390 > 384 then calls for the
// horizontal one. The viewport becomes 384x284 and the ranges 6 and 36.
void TCustomForm::LayoutWidget()
{
    if (!widget_ || !client_)
        return;
    int top = 0;
    if (menu_ && menu_->MenuBar()) {
        QMenuBar *bar = menu_->MenuBar();
        top = bar->sizeHint().height();
        bar->setGeometry(0, 0, widget_->width(), top);
    }
    const int w = widget_->width(), h = std::max(widget_->height() - top, 0);
    if (!viewport_) {
        client_->setGeometry(0, top, w, h);
        return;
    }
    // The bars take their room only where the client area is short of the least size.
    const int bw = vbar_->sizeHint().width(), bh = hbar_->sizeHint().height();
    // Each bar takes room from the other direction, so the vertical one is tested again once the
    // horizontal one is needed. With 400x300, a least size of 500x290 and a 16 pixel bar, 290 fits
    // into 300 but not into the 284 left. No third test is needed, as the horizontal bar is on by
    // then.
    bool vert = contentLeast_.height() > h;
    const bool horz = contentLeast_.width() > w - (vert ? bw : 0);
    if (horz && !vert)
        vert = contentLeast_.height() > h - bh;
    const int vw = std::max(w - (vert ? bw : 0), 0), vh = std::max(h - (horz ? bh : 0), 0);
    viewport_->setGeometry(0, top, vw, vh);
    vbar_->setGeometry(vw, top, bw, vh);
    hbar_->setGeometry(0, top + vh, vw, bh);
    vbar_->setVisible(vert);
    hbar_->setVisible(horz);
    hbar_->setRange(0, std::max(0, contentLeast_.width() - vw));
    hbar_->setPageStep(std::max(1, vw));
    vbar_->setRange(0, std::max(0, contentLeast_.height() - vh));
    vbar_->setPageStep(std::max(1, vh));
    // Read after the ranges are set: setRange clamps a value that has become too large, so the
    // client area is placed by offsets that are valid for the new size.
    client_->setGeometry(-hbar_->value(), -vbar_->value(), std::max(vw, contentLeast_.width()),
                         std::max(vh, contentLeast_.height()));
}

// Makes the client area at least Least in size and lets the user scroll to what does not fit. The
// first call puts a viewport between the window and the client area; later calls change the least
// size and lay out again.
void TCustomForm::scrollContent(const QSize &Least)
{
    contentLeast_ = Least;
    if (!viewport_) {
        viewport_ = new QWidget(widget_);
        client_->setParent(viewport_);
        // QWidget::setParent hides the widget it moves, so the client area has to be shown again
        // under its new parent.
        client_->show();
        viewport_->show();
        hbar_ = new QScrollBar(Qt::Horizontal, widget_);
        vbar_ = new QScrollBar(Qt::Vertical, widget_);
        for (QScrollBar *bar : {hbar_, vbar_}) {
            // The bars stay out of the focus chain, so that a click on one leaves the focus with
            // the control in use.
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setSingleStep(16);
            // The viewport is the context object of the connections, so they end when it is
            // destroyed and the lambdas are not called afterwards.
            QObject::connect(bar, &QScrollBar::valueChanged, viewport_, [this] {
                client_->move(-hbar_->value(), -vbar_->value());
            });
        }
        // Tab into a control out of view scrolls it into view.
        QObject::connect(qApp, &QApplication::focusChanged, viewport_, [this](QWidget *, QWidget *now) {
            if (now && client_->isAncestorOf(now))
                scrollIntoView(now);
        });
    }
    LayoutWidget();
}

// Scrolls by the least amount that brings the control into view, and favours its left and top when
// it is larger than the view. In a view 300 high, a control from 350 to 380 scrolls by min(80,
// 350) = 80; one from 40 to 440 scrolls by min(140, 40) = 40, which puts its top at the view's
// top.
void TCustomForm::scrollIntoView(QWidget *Focused)
{
    const QRect r(Focused->mapTo(viewport_, QPoint(0, 0)), Focused->size());
    const auto fit = [](QScrollBar *bar, int lo, int hi, int extent) {
        if (hi > extent)
            bar->setValue(bar->value() + std::min(hi - extent, lo));
        else if (lo < 0)
            bar->setValue(bar->value() + lo);
    };
    // QRect::right() and bottom() name the last pixel inside, so one is added to get the edge past
    // it that fit compares with the extent.
    fit(hbar_, r.left(), r.right() + 1, viewport_->width());
    fit(vbar_, r.top(), r.bottom() + 1, viewport_->height());
}

// The controls' own wheel handling comes first; what it leaves scrolls the form, by the vertical
// bar if it shows and otherwise by the horizontal one. A delta of 120 is one notch and moves three
// single steps of 16, so the value falls by 48; -240 raises it by 96. The bar clamps the result to
// its range.
bool TCustomForm::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    QScrollBar *bar = vbar_ && vbar_->isVisibleTo(widget_) ? vbar_ : hbar_ && hbar_->isVisibleTo(widget_) ? hbar_ : nullptr;
    if (!bar)
        return false;
    bar->setValue(bar->value() - WheelDelta / WHEEL_DELTA * 3 * bar->singleStep());
    return true;
}

// Measures the client widget, not the viewport. In a scrolled form this is the full content size,
// which can be larger than what is on view.
TRect TCustomForm::ClientRect() const
{
    return Rect(0, 0, client_->width(), client_->height());
}

// The old bar is hidden and unparented so that it does not die with this form's widget. The new
// bar needs show() because setParent hides it. LayoutWidget runs before Realign, as the client
// height changes with the bar and the aligned controls have to be placed in the new one.
void TCustomForm::SetMenu(TMainMenu *v)
{
    if (menu_ == v)
        return;
    if (menu_) {
        menu_->RemoveFreeNotification(this);
        if (menu_->MenuBar()) {
            menu_->MenuBar()->hide();
            menu_->MenuBar()->setParent(nullptr);
        }
    }
    menu_ = v;
    if (v) {
        v->FreeNotification(this);
        if (QMenuBar *bar = v->MenuBar()) {
            bar->setParent(widget_);
            bar->show();
        }
    }
    LayoutWidget();
    Realign();
}

// Works out the window flags afresh from the border style, border icons, form style and whether
// the window has an owner, so the setters may come in any order. The whole flag set is replaced at
// the end: a flag set elsewhere, as SetVisible does for a passive window, does not outlast a call.
void TCustomForm::applyWindowFlags()
{
    Qt::WindowFlags f = Qt::Window;
    switch (borderStyle_) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
    case bsToolWindow: case bsSizeToolWin: f = Qt::Tool; break;
    case bsSingle: f |= Qt::MSWindowsFixedSizeDialogHint; break;
    default: break;
    }
    if (borderStyle_ != bsDialog && borderStyle_ != bsNone) {
        // CustomizeWindowHint turns off the buttons Qt would add by default, leaving those that
        // borderIcons_ asks for.
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.Contains(biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_.Contains(biMaximize)) f |= Qt::WindowMaximizeButtonHint;
    }
    if (formStyle_ == fsStayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    // The window system learns a window's owner (WM_TRANSIENT_FOR) only from a dialog: a window
    // that belongs to another is one, whatever its frame, so that the manager keeps it above its
    // owner and, while it is modal, offers it in the owner's place.
    if (owned_ && (f & Qt::WindowType_Mask) == Qt::Window)
        f = (f & ~Qt::WindowFlags(Qt::WindowType_Mask)) | Qt::Dialog;
    // Only a sizeable frame gives the user a size: the window manager offers no resize and no
    // maximize for a window whose least and greatest sizes are one.
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin || borderStyle_ == bsNone) {
        // Lifts the limits that an earlier fixed style may have left on the widget; without this,
        // a form changed from bsSingle to bsSizeable would stay at its old size.
        widget_->setMinimumSize(0, 0);
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        widget_->setFixedSize(widget_->size());
    }
    // setWindowFlags hides a visible window, so the state is read before the call and the window
    // is shown again after it.
    const bool shown = widget_->isVisible();
    widget_->setWindowFlags(f);
    if (shown)
        widget_->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v)
{
    borderStyle_ = v;
    applyWindowFlags();
}

void TCustomForm::SetBorderIcons(const TBorderIcons &v)
{
    borderIcons_ = v;
    applyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle v)
{
    formStyle_ = v;
    applyWindowFlags();
}

// Qt's states are flags that can be set together. Minimized is tested first, so a maximized window
// that has been minimized reports wsMinimized.
TWindowState TCustomForm::WindowState() const
{
    const Qt::WindowStates s = widget_->windowState();
    if (s & Qt::WindowMinimized) return wsMinimized;
    if (s & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState v)
{
    const Qt::WindowState s = v == wsMinimized ? Qt::WindowMinimized : v == wsMaximized ? Qt::WindowMaximized : Qt::WindowNoState;
    widget_->setWindowState(s);
}

// Setting a result does not close the form by itself. It wakes the loop in ShowModal, which then
// asks closeModal; a refusal there sets the result back to mrNone and the form stays up.
void TCustomForm::SetModalResult(TModalResult v)
{
    modalResult_ = v;
    if (v != mrNone && modalLoop_)
        modalLoop_->quit();
}

// Takes null or a control inside this form, and throws for the form itself or an outsider. While
// the form is hidden the control is just remembered; focusActiveControl gives it the focus when
// the form is shown.
void TCustomForm::SetActiveControl(TWinControl *v)
{
    if (v && (v == this || !ContainsControl(v)))
        throw EInvalidOperation(QStringLiteral("Invalid active control"));
    activeControl_ = v;
    if (v && Visible() && v->CanFocus())
        v->SetFocus();
}

void TCustomForm::SendCancelMode(TControl *Sender)
{
    if (activeControl_)
        activeControl_->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}

bool TCustomForm::Active() const
{
    return widget_ && widget_->isActiveWindow();
}

// Places the form by position_ the first time it is shown; placed_ keeps later shows where the
// user left the window. Centring over a form that is missing, or is this one, falls back to the
// primary screen. In an area of 1920x1040 at 0,0, a form of 320x240 goes to (1920 - 320) / 2 = 800
// and (1040 - 240) / 2 = 400.
void TCustomForm::placeOnShow()
{
    if (placed_)
        return;
    placed_ = true;
    QRect area;
    TCustomForm *over = nullptr;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case poMainFormCenter:
        over = Application->MainForm();
        break;
    case poOwnerFormCenter:
        over = dynamic_cast<TCustomForm *>(Owner());
        break;
    default:
        return;
    }
    if (over && over != this)
        area = over->widget_->frameGeometry();
    else if (area.isNull() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.isNull())
        return;
    SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2, Width(), Height());
}

namespace {

// What a control that stretches with its window (a grid, a memo, a page) keeps of its breadth
// when the window shrinks.
constexpr int kLeastStretch = 48;

// Declared ahead because stretchRoom and shrinkRoom call each other, going down one level of
// nested controls at a time.
int shrinkRoom(TWinControl *Parent, bool Horz, int Client);

int breadth(TControl *Control, bool Horz) { return Horz ? Control->Width() : Control->Height(); }

// How far a control that follows its parent's size (Size across or down) may shrink: to the
// least stretch, and no further than its own controls allow (a control that scrolls its content
// scrolls it instead).
int stretchRoom(TControl *Control, bool Horz, int Size)
{
    // A control 200 broad may give up 152, which leaves kLeastStretch; one already narrower than
    // 48 gives up nothing.
    int room = std::max(0, Size - kLeastStretch);
    auto *w = dynamic_cast<TWinControl *>(Control);
    if (w && w->ControlCount() > 0 && !qobject_cast<QAbstractScrollArea *>(w->Widget()))
        room = std::min(room, shrinkRoom(w, Horz, Size - breadth(w, Horz) + (Horz ? w->ClientWidth() : w->ClientHeight())));
    return room;
}

// How far Parent's client area (Client across or down) may shrink across (Horz) or down before
// one of its controls is cut off: a control placed at a spot keeps its place, the aligned ones
// give up what they can.
int shrinkRoom(TWinControl *Parent, bool Horz, int Client)
{
    // Starts from the whole client extent and is lowered by one control after another, so the
    // tightest control decides. A parent without controls may shrink to nothing.
    int room = Client, bars = 0;
    bool filled = false;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl *c = Parent->Controls(i);
        const TAlign a = c->Align();
        if (auto *sheet = dynamic_cast<TTabSheet *>(c)) {
            // Every page counts, the one on view or not; all take the size of the one on view
            // (the others are sized as they come to view).
            QWidget *shown = sheet->PageControl() ? sheet->PageControl()->Tabs()->currentWidget() : nullptr;
            if (shown)
                room = std::min(room, stretchRoom(c, Horz, Horz ? shown->width() : shown->height()));
            filled = true;
            continue;
        }
        if (a == alNone) {
            // Hidden ones too: they may show while the window is up.
            const TAnchors k = c->Anchors();
            const bool lead = k.Contains(Horz ? akLeft : akTop), trail = k.Contains(Horz ? akRight : akBottom);
            const int lo = Horz ? c->Left() : c->Top(), hi = lo + breadth(c, Horz);
            // Take a client area 300 across. A control at 200 that is 75 wide and holds the left
            // edge leaves 300 - 275 = 25. Held by the right edge alone, it can move left until it
            // touches the border, so 200. A childless one 280 wide held on both sides can shrink
            // by 280 - 48 = 232. The smallest of the three, 25, is the answer.
            if (lead && trail)
                room = std::min(room, stretchRoom(c, Horz, breadth(c, Horz)));
            else if (trail)
                room = std::min(room, std::max(0, lo));
            else
                room = std::min(room, std::max(0, Client - hi));
            continue;
        }
        if (!c->Visible())
            continue;
        // Controls aligned to the top or bottom run the whole width, so they stretch when
        // measuring across; those at the left or right do so when measuring down.
        const bool across = Horz ? (a == alTop || a == alBottom) : (a == alLeft || a == alRight);
        if (a == alClient || across) {
            room = std::min(room, stretchRoom(c, Horz, breadth(c, Horz)));
            filled = filled || a == alClient;
        } else {
            // The bars stand side by side, so their breadths add up. Two of 80 and 60 in a client
            // area of 300 leave a gap of 160, and that is what they can give up if nothing fills
            // the middle.
            bars += breadth(c, Horz);
        }
    }
    // Side bars of fixed breadth with nothing stretching between them give up only the gap.
    if (!filled && bars > 0)
        room = std::min(room, std::max(0, Client - bars));
    return std::max(room, 0);
}

// Lays out what Qt lays out itself (the pages of a page control) as showing would, so that
// sizes can be read before the window shows.
void layOutPending(QWidget *W)
{
    // Qt puts off the resize event of a widget not yet shown. The flag is cleared before the event
    // is sent by hand, so that Qt does not send the same one again at show.
    if (W->testAttribute(Qt::WA_PendingResizeEvent)) {
        W->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent e(W->size(), QSize());
        QCoreApplication::sendEvent(W, &e);
    }
    // Children come after their parent, because the parent's resize may have just given them a new
    // size to lay out. Child windows have sizes of their own and are skipped.
    for (QObject *o : W->children())
        if (auto *child = qobject_cast<QWidget *>(o); child && !child->isWindow())
            layOutPending(child);
}

}  // namespace

// Shrinks and moves a client rectangle so that it lies in Area with its frame. Client 800x900 at
// 100,100 with frame margins 8, 30, 8, 8 in an area of 1000x768 at 0,0 has room for 984x730, so it
// becomes 800x730; y falls to 768 - 8 - 730 = 30 and x stays 100. Least outranks the area, so the
// result may still hang over the right or bottom. An invalid QSize, being -1 by -1, sets no lower
// limit.
QRect FitIntoArea(const QRect &Client, const QMargins &Frame, const QRect &Area, const QSize &Least)
{
    const int roomW = Area.width() - Frame.left() - Frame.right();
    const int roomH = Area.height() - Frame.top() - Frame.bottom();
    const int w = std::max(std::min(Client.width(), roomW), Least.width());
    const int h = std::max(std::min(Client.height(), roomH), Least.height());
    // Moved in from the right and bottom first, so that the top-left corner wins.
    int x = std::min(Client.x(), Area.x() + Area.width() - Frame.right() - w);
    int y = std::min(Client.y(), Area.y() + Area.height() - Frame.bottom() - h);
    x = std::max(x, Area.x() + Frame.left());
    y = std::max(y, Area.y() + Frame.top());
    return QRect(x, y, w, h);
}

// Gives the frame's thickness on the four sides. A window that has not been framed yet reports
// none, so the margins of another visible top-level window stand in as an estimate. With no such
// window the margins are zero.
QMargins WindowFrameMargins(QWidget *Window)
{
    const auto of = [](QWidget *w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    QMargins m = of(Window);
    if (m.isNull())
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != Window && w->isVisible() && !(m = of(w)).isNull())
                break;
    return m;
}

// A rectangle whose centre is on no screen is judged by the primary one. Without a screen the
// result is a null rectangle, which fitToScreen takes as a reason to do nothing.
QRect AvailableAreaAt(const QRect &Client)
{
    QScreen *s = QGuiApplication::screenAt(Client.center());
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

// Works on the form's own bounds, not on the widget's geometry, so those must be up to date before
// the call. It runs more than once in showing a form: before the widget appears, after it appears,
// and again from QtEvent if the frame comes later.
void TCustomForm::fitToScreen()
{
    // A frameless form is a pop-up that its owner places.
    if (borderStyle_ == bsNone || WindowState() != wsNormal)
        return;
    const QRect client(Left(), Top(), Width(), Height());
    QRect area = AvailableAreaAt(client);
    if (area.isEmpty())
        return;
    // At a fractional scale the frame and the window round to whole pixels each on their own,
    // which may take one pixel more than the screen has.
    const qreal ratio = widget_->devicePixelRatioF();
    if (ratio != std::floor(ratio))
        area.adjust(0, 0, -1, -1);
    const QSize least = Constraints() ? QSize(Constraints()->MinWidth(), Constraints()->MinHeight()) : QSize();
    const QMargins frame = WindowFrameMargins(widget_);
    QRect fitted = FitIntoArea(client, frame, area, least);
    if (fitted.size() != client.size() && !viewport_) {
        // Measured before the shrink, while every control stands where it was designed.
        layOutPending(widget_);
        // The client area's y equals the menu's height only while it sits directly in the window.
        // It is read here because scrollContent moves the client area into the viewport, where y
        // means the scroll offset.
        const int menu = client_->y();
        // The least size at which nothing is cut off is the present size less what the controls
        // can give up. A client height of 900 that can shrink by 100 needs 800; if the fitted
        // window leaves 710 below the menu, the content has to scroll.
        const QSize need(ClientWidth() - shrinkRoom(this, true, ClientWidth()),
                         ClientHeight() - shrinkRoom(this, false, ClientHeight()));
        if (need.width() > fitted.width() || need.height() > fitted.height() - menu) {
            scrollContent(need);
            // The window widens (or heightens) by a bar where the screen has room for it, so
            // that one bar does not call for the other.
            const int bar = vbar_->sizeHint().width();
            const bool vert = need.height() > fitted.height() - menu, horz = need.width() > fitted.width();
            fitted = FitIntoArea(QRect(client.topLeft(), client.size() + QSize(vert ? bar : 0, horz ? bar : 0)),
                                 frame, area, least);
        }
    }
    SetBounds(fitted.x(), fitted.y(), fitted.width(), fitted.height());
}

// Asks whether the form holds a tab stop that can take the focus now. SetVisible uses it to tell a
// status window from a dialog the user works with.
bool TCustomForm::canTakeFocus() const
{
    std::vector<TWinControl *> list;
    GetTabOrderList(list);
    return std::any_of(list.begin(), list.end(), [](TWinControl *c) { return c->TabStop() && c->CanFocus(); });
}

// Gives the focus back to the remembered control, or else to the first tab stop that accepts it,
// which is then remembered. activeControl_ is cleared before the search, so it stays null when no
// control qualifies.
void TCustomForm::focusActiveControl()
{
    if (activeControl_ && activeControl_->CanFocus()) {
        activeControl_->Widget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    activeControl_ = nullptr;
    std::vector<TWinControl *> list;
    GetTabOrderList(list);
    for (TWinControl *c : list)
        if (c->TabStop() && c->CanFocus()) {
            activeControl_ = c;
            c->Widget()->setFocus(Qt::TabFocusReason);
            return;
        }
}

// The order of the steps matters. The flag is set first, so OnShow sees Visible() as true;
// placement comes before OnShow, so the handler can still move the form; fitting comes after it
// and works with the bounds the handler left.
void TCustomForm::SetVisible(bool v)
{
    if (v == Visible())
        return;
    InitVisible(v);
    if (v) {
        placeOnShow();
        DoShow();
        // OnShow may have hidden the form again. Going on would put a window on the screen that
        // the form counts as hidden.
        if (!Visible())
            return;
        NameControls(this);
        fitToScreen();
        widget_->setGeometry(Left(), Top(), Width(), Height());
        applyWndParent();
        // A dialog with nothing to act on (a status window) leaves the keys with the window in
        // use: shown and closed within one command, it would otherwise take the focus as the
        // window manager gets round to it, after it is gone.
        const bool passive = borderStyle_ == bsDialog && !formState_.Contains(fsModal) &&
                             Application->MainForm() != this && !canTakeFocus();
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, passive);
        widget_->setWindowFlag(Qt::WindowDoesNotAcceptFocus, passive);
        widget_->show();
        // The frame of a window shown first is known only now, or, under a window manager,
        // once the manager has framed it (refitted then).
        fitToScreen();
        // A frame geometry equal to the window's own means that no frame is known yet. QtEvent
        // watches for the difference to appear and then fits the window again.
        refitOnFrame_ = WindowState() == wsNormal && borderStyle_ != bsNone &&
                        widget_->frameGeometry() == widget_->geometry();
        widget_->raise();
        if (!passive)
            widget_->activateWindow();
        focusActiveControl();
    } else {
        // A form hidden in the middle of an edge drag ends the drag here, so that it does not keep
        // the mouse capture or resume sizing when next shown.
        if (sizingEdge_ != HTNOWHERE) {
            sizingEdge_ = HTNOWHERE;
            SetMouseCapture(false);
        }
        DoHide();
        widget_->hide();
    }
}

// A visible window changes owner at once; a hidden one has the owner applied by SetVisible when it
// is shown.
void TCustomForm::SetWndParent(HWND v)
{
    wndParent_ = v;
    if (widget_->isVisible())
        applyWndParent();
}

void TCustomForm::applyWndParent()
{
    // An explicit wndParent_ comes first; otherwise the owner is the main form, or the window that
    // is in front of the user for modal work. Frameless forms and the main form itself get no
    // owner unless one was set.
    QWidget *ow = nullptr;
    if (wndParent_) {
        TWinControl *owner = FindControl(wndParent_);
        ow = owner && owner->Widget() ? owner->Widget()->window() : nullptr;
    } else if (TCustomForm *main = Application->MainForm(); main && main != this && borderStyle_ != bsNone) {
        // Every other window belongs to the main window, so that the window manager keeps it
        // above the main window when the main window is clicked; a modal one belongs to the
        // window the keys came from, and one shown over a modal window to that window. A window
        // not yet shown has no window handle to belong to.
        ow = main->widget_->windowHandle() ? main->widget_.data() : nullptr;
        QWidget *over = formState_.Contains(fsModal) ? KeyWindow() : QApplication::activeModalWidget();
        if (over && over->isVisible() && over->windowHandle())
            ow = over;
    }
    if (ow == widget_.data())
        ow = nullptr;
    QWindow *parent = nullptr;
    if (ow) {
        // winId() makes Qt create the native window, without which windowHandle() could be null
        // and there would be nothing to attach to.
        ow->winId();
        parent = ow->windowHandle();
        // Never a circle of windows that belong to each other.
        for (QWindow *p = parent, *w = widget_->windowHandle(); p && w; p = p->transientParent())
            if (p == w) {
                parent = nullptr;
                break;
            }
    }
    // The kind of window goes with having an owner; it changes only while the window is hidden.
    if ((parent != nullptr) != owned_ && !widget_->isVisible()) {
        owned_ = parent != nullptr;
        applyWindowFlags();
    }
    // With no owner to set and no native window made, there is no old tie to undo either, so none
    // is created for it.
    if (!parent && !widget_->windowHandle())
        return;
    widget_->winId();
    if (QWindow *w = widget_->windowHandle())
        w->setTransientParent(parent);
}

// SetVisible does nothing for a form that is already on view, so the raise is done separately:
// Show on a visible form brings it to the front.
void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::BringToFront()
{
    if (!widget_)
        return;
    widget_->raise();
    // A window shown without taking the focus (a status window) leaves the active one as it is.
    if (widget_->isVisible() && !widget_->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        widget_->activateWindow();
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

// Shows the form and runs a nested event loop until a result is set and the close is accepted,
// then returns that result. The form must be hidden, enabled and not already modal, or it throws.
int TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || formState_.Contains(fsModal))
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    // The window the keys go back to once this one closes.
    QPointer<QWidget> opener = KeyWindow();
    if (opener == widget_)
        opener = nullptr;
    formState_.Include(fsModal);
    modalResult_ = mrNone;
    widget_->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // modalLoop_ points at a local object, so restore has to clear it before ShowModal returns or
    // rethrows. Until then SetModalResult, Terminate and the destructor wake the loop through it.
    modalLoop_ = &loop;
    // Runs on the normal path and on the exception path alike, so a throwing handler does not
    // leave the form modal and blocking the other windows.
    auto restore = [this, opener] {
        modalLoop_ = nullptr;
        formState_.Exclude(fsModal);
        // The window it was opened from takes the keys before it goes.
        if (Visible() && widget_->isActiveWindow())
            GiveKeyboardFocusNow(opener);
        if (Visible())
            SetVisible(false);
        widget_->setWindowModality(Qt::NonModal);
        ReturnKeysTo(opener);
    };
    try {
        Show();
        // A result set in OnShow ends the loop before exec is reached. When closeModal refuses, it
        // has reset the result to mrNone, so the body runs and the loop waits again. Termination
        // ends the wait with mrCancel.
        while (modalResult_ == mrNone || !closeModal()) {
            if (Application->Terminated()) {
                modalResult_ = mrCancel;
                break;
            }
            if (modalResult_ == mrNone)
                loop.exec();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return modalResult_;
}

// Asks CloseQuery first and OnClose second, and either can keep the form open, the latter by
// setting caNone. The result is then cleared; otherwise ShowModal would ask again straight away
// instead of waiting for the user.
bool TCustomForm::closeModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    // Release puts the delete off to a later turn of the event loop, because ShowModal still uses
    // the object after this returns.
    if (action == caFree)
        Release();
    return true;
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction &Action)
{
    if (OnClose)
        OnClose(this, Action);
}

// A modal form just gets mrCancel here and is questioned later by closeModal, so CloseQuery is not
// run twice for one close. For other forms CloseQuery comes first, then OnClose chooses the
// action, with hiding as the default.
void TCustomForm::Close()
{
    if (formState_.Contains(fsModal)) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the program whatever action OnClose chose, unless that was
    // caNone, which has already returned above.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        SetVisible(false);
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

// Deletes the form from the event loop instead of on the spot, so it can be called from one of the
// form's own handlers. The timer looks at the shared flag before it touches the form, as the form
// may have been deleted in the meantime. Without a bridge the flag is false and nothing is
// deleted.
void TCustomForm::Release()
{
    auto alive = Bridge() ? Bridge()->Alive() : std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [this, alive] {
        if (*alive) {
            BeforeDestruction();
            delete this;
        }
    });
}

void TCustomForm::SetFocus()
{
    if (!widget_->isVisible())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    widget_->activateWindow();
    focusActiveControl();
}

bool TCustomForm::CanFocus() const
{
    return Visible() && Enabled();
}

// Walks the tab order in a circle from CurControl and returns the first control that passes the
// tests. A control not in the list starts the search just outside it: with four entries, forward
// starts at 3 and looks at 0 first, backward starts at 0 and looks at 3 first. The last step comes
// back to the start, so CurControl itself can be the answer. CurControl must not be null when
// CheckParent is set.
TWinControl *TCustomForm::FindNextControl(TWinControl *CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const
{
    std::vector<TWinControl *> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] == CurControl)
            start = i;
    if (start < 0)
        start = GoForward ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        int i = GoForward ? (start + k) % n : (start - k + n) % n;
        TWinControl *c = list[i];
        if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == CurControl->Parent()) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TCustomForm::SelectNext(TWinControl *CurControl, bool GoForward, bool CheckTabStop)
{
    if (TWinControl *c = FindNextControl(CurControl, GoForward, CheckTabStop, false))
        c->SetFocus();
}

bool TCustomForm::IsShortCut(Word Key, TShiftState Shift)
{
    return menu_ && menu_->IsShortCut(Key, Shift);
}

// Messages that return here are finished; those that break out of the switch go on to the base
// class. Mouse messages go to sizingMouse first, so an edge drag hides them from the controls'
// normal handling.
void TCustomForm::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        return;
    case WM_CLOSE:
        Close();
        return;
    case WM_ACTIVATE:
        WMActivate(Message);
        return;
    case WM_NCHITTEST:
        // The plain form has no sizing edge inside its client area. Sizing by an edge starts where
        // a handler ahead of this one answers WM_NCHITTEST with an edge code.
        Message.Result = HTCLIENT;
        return;
    case WM_NCLBUTTONDOWN:
        // The eight edge and corner codes are consecutive numbers from HTLEFT to HTBOTTOMRIGHT, so
        // a range test covers them.
        if (LRESULT(Message.WParam) >= HTLEFT && LRESULT(Message.WParam) <= HTBOTTOMRIGHT) {
            beginSizing(LRESULT(Message.WParam), Message.Pos());
            return;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (sizingMouse(Message))
            return;
        break;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

void TCustomForm::WMActivate(TMessage &Message)
{
    if (Message.WParamLo() != WA_INACTIVE) {
        if (OnActivate)
            OnActivate(this);
    } else if (OnDeactivate) {
        OnDeactivate(this);
    }
}

static bool isSizingEdge(LRESULT ht) { return ht >= HTLEFT && ht <= HTBOTTOMRIGHT; }

// Remembers the pointer and the bounds at the start of the drag. Each move is measured from these
// and not from the previous move, so limits applied along the way do not add up to a drift between
// pointer and edge. The capture keeps the moves coming when the pointer leaves the window.
void TCustomForm::beginSizing(LRESULT HitTest, const TPoint &ScreenPos)
{
    sizingEdge_ = HitTest;
    sizingStart_ = ScreenPos;
    sizingRect_ = BoundsRect();
    SetMouseCapture(true);
}

// Returns true when the message belonged to edge sizing and must go no further. With no drag under
// way it looks for a press on an edge and sets the pointer's shape; during a drag it takes the
// moves and the release and swallows the other button messages.
bool TCustomForm::sizingMouse(TMessage &Message)
{
    const TPoint screen = ClientToScreen(Message.Pos());
    if (sizingEdge_ == HTNOWHERE) {
        if (Message.Msg == WM_LBUTTONUP)
            return false;
        const LRESULT ht = Perform(WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y));
        if (Message.Msg == WM_LBUTTONDOWN) {
            if (!isSizingEdge(ht))
                return false;
            // Sent as a message instead of calling beginSizing, so that a handler for the
            // non-client press gets to see it. Dispatch then starts the drag, and it expects
            // screen coordinates here.
            Perform(WM_NCLBUTTONDOWN, WPARAM(ht), MakeLParam(screen.X, screen.Y));
            return true;
        }
        // Over an edge the pointer shows the way it sizes.
        const bool edge = isSizingEdge(ht) && (Message.Keys() & MK_LBUTTON) == 0;
        if (edge != sizingCursor_) {
            sizingCursor_ = edge;
            QCursor cursor = CursorToQCursor(Cursor());
            switch (ht) {
            case HTLEFT: case HTRIGHT: cursor = QCursor(Qt::SizeHorCursor); break;
            case HTTOP: case HTBOTTOM: cursor = QCursor(Qt::SizeVerCursor); break;
            case HTTOPLEFT: case HTBOTTOMRIGHT: cursor = QCursor(Qt::SizeFDiagCursor); break;
            case HTTOPRIGHT: case HTBOTTOMLEFT: cursor = QCursor(Qt::SizeBDiagCursor); break;
            default: break;
            }
            client_->setCursor(cursor);
        }
        return false;
    }
    if (Message.Msg == WM_LBUTTONUP) {
        sizingEdge_ = HTNOWHERE;
        SetMouseCapture(false);
        return true;
    }
    if (Message.Msg != WM_MOUSEMOVE)
        return true;
    const int dx = screen.X - sizingStart_.X, dy = screen.Y - sizingStart_.Y;
    TRect r = sizingRect_;
    WPARAM side = 0;
    switch (sizingEdge_) {
    case HTLEFT: r.Left += dx; side = WMSZ_LEFT; break;
    case HTRIGHT: r.Right += dx; side = WMSZ_RIGHT; break;
    case HTTOP: r.Top += dy; side = WMSZ_TOP; break;
    case HTBOTTOM: r.Bottom += dy; side = WMSZ_BOTTOM; break;
    case HTTOPLEFT: r.Left += dx; r.Top += dy; side = WMSZ_TOPLEFT; break;
    case HTTOPRIGHT: r.Right += dx; r.Top += dy; side = WMSZ_TOPRIGHT; break;
    case HTBOTTOMLEFT: r.Left += dx; r.Bottom += dy; side = WMSZ_BOTTOMLEFT; break;
    default: r.Right += dx; r.Bottom += dy; side = WMSZ_BOTTOMRIGHT; break;
    }
    // The handler gets the address of r and may change the rectangle, so width and height are
    // taken from it after this call.
    Perform(WM_SIZING, side, reinterpret_cast<LPARAM>(&r));
    // A dragged left or top edge moves the window; the constraints hold the opposite edge.
    int w = r.Width(), h = r.Height();
    // Take a form from 100 to 420 whose left edge is dragged out by 30: Left becomes 70 and the
    // width 350. If the greatest width is 340, the new left is 420 - 340 = 80, and the right edge
    // stays at 420. Using r.Left would have pushed the right edge inwards.
    Constraints()->Apply(w, h);
    const bool fromLeft = side == WMSZ_LEFT || side == WMSZ_TOPLEFT || side == WMSZ_BOTTOMLEFT;
    const bool fromTop = side == WMSZ_TOP || side == WMSZ_TOPLEFT || side == WMSZ_TOPRIGHT;
    SetBounds(fromLeft ? r.Right - w : r.Left, fromTop ? r.Bottom - h : r.Top, w, h);
    return true;
}

// Handles the keys that move around a dialog. A Result of 1 says that the key is used up; what is
// not used here goes to the base class.
void TCustomForm::CMDialogKey(TMessage &Message)
{
    const TShiftState shift = GetShiftState();
    switch (Message.CharCode()) {
    case VK_TAB:
        // Tab with Ctrl or Alt is left to others. Plain Tab goes forward and Shift+Tab backward,
        // stopping at tab stops only.
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
            SelectNext(activeControl_, !shift.Contains(ssShift), true);
            Message.Result = 1;
            return;
        }
        break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        // Arrows move among controls with the same parent, whether or not they are tab stops. The
        // key counts as used even if there is nowhere to go.
        if (activeControl_ && activeControl_->Parent()) {
            const bool fwd = Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN;
            if (TWinControl *c = FindNextControl(activeControl_, fwd, false, true))
                c->SetFocus();
            Message.Result = 1;
            return;
        }
        break;
    case VK_ESCAPE:
        // A Cancel button on view takes it first; otherwise the menu's cancel command.
        TWinControl::Dispatch(Message);
        if (Message.Result == 0 && cancelItem_ && (shift * TShiftState{ssShift, ssCtrl, ssAlt}).Empty()) {
            // The command is refused if the item or one of the menus above it is disabled or
            // hidden, as the user could not have chosen it there either. Result then stays 0.
            for (TMenuItem *i = cancelItem_; i; i = i->Parent())
                if (!i->Enabled() || !i->Visible())
                    return;
            Message.Result = 1;
            cancelItem_->Click();
        } else if (Message.Result == 0 && !cancelItem_ && formState_.Contains(fsModal) &&
                   (shift * TShiftState{ssShift, ssCtrl, ssAlt}).Empty()) {
            // A modal window without a Cancel: Esc is its close box, which decides as it does.
            Message.Result = 1;
            Perform(WM_CLOSE);
        }
        return;
    default:
        break;
    }
    TWinControl::Dispatch(Message);
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

// Without an OnPaint handler the default painting is enough. Otherwise the background is filled
// with the form's colour first and the handler draws over it.
void TCustomForm::WMPaint(TMessage &Message)
{
    if (!OnPaint) {
        DefaultHandler(Message);
        return;
    }
    QPainter painter(client_);
    std::unique_ptr<TCanvas> &canvas = canvas_;
    if (!canvas)
        canvas = std::make_unique<TCanvas>();
    canvas->AttachPainter(&painter);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    try {
        canvas->FillRect(ClientRect());
        Paint();
    } catch (...) {
        // The painter lives on the stack, while the canvas outlives this call. It is detached on
        // the exception path too, or the canvas would keep pointing at a dead painter.
        canvas->DetachPainter();
        throw;
    }
    canvas->DetachPainter();
}

TCanvas *TCustomForm::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<TCanvas>();
    return canvas_.get();
}

bool TCustomForm::QtEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Close:
        // The window's close box, Alt+F4 or the window manager's close: WM_CLOSE, which a form
        // may answer otherwise than Close does.
        e->ignore();
        // The event is ignored so that Qt does not hide the window by itself. WM_CLOSE reaches
        // Close, which may ask the user, hide the form or leave it open.
        SafeCall(this, [this] { Perform(WM_CLOSE); });
        return true;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
        // The window manager has framed the window: now the frame is known, the window with its
        // frame is fitted into the screen once more.
        if (refitOnFrame_ && widget_->isVisible() && widget_->frameGeometry() != widget_->geometry()) {
            // Cleared before anything is moved: the calls below change the geometry and so bring
            // new Move and Resize events back into this code.
            refitOnFrame_ = false;
            const QRect g = widget_->geometry();
            // The window manager may have placed the window elsewhere. The form's bounds take over
            // the real geometry first, because fitToScreen starts from them.
            SetBounds(g.x(), g.y(), g.width(), g.height());
            fitToScreen();
            if (QRect(Left(), Top(), Width(), Height()) != g)
                widget_->setGeometry(Left(), Top(), Width(), Height());
        }
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        // The window gets the event from the window system; Qt hands it on to the client
        // widget, which must not count a second time.
        if (!e->spontaneous())
            return false;
        // The window that takes the activation in exchange: the new active window when this
        // one loses it, the one that had it when this one gains it (activation comes first).
        static QPointer<QWidget> lastActive;
        const bool on = e->type() == QEvent::WindowActivate;
        QWidget *other = on ? lastActive.data() : QApplication::activeWindow();
        if (on)
            lastActive = widget_.data();
        // Stays 0 when the other window is unknown, is this one, or belongs to no control of the
        // library, for instance a window of another program.
        HWND h = 0;
        if (auto *wc = dynamic_cast<TWinControl *>(other && other != widget_ ? FindControlOfWidget(other) : nullptr))
            h = wc->Handle();
        SafeCall(this, [this, on, h] { Perform(WM_ACTIVATE, on ? WA_ACTIVE : WA_INACTIVE, LPARAM(h)); });
        return false;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr)
{
    // A save or a run's writes on a slow drive leave the windows answering.
    SetDriveWaitRunner(WaitKeepingWindowsAnswering);
}

TApplication::~TApplication()
{
    // Reached at process exit: forms still here outlived Qt's shutdown (an exit() from
    // inside the program) and can no longer be freed safely.
    while (ComponentCount() > 0)
        RemoveComponent(Components(ComponentCount() - 1));
}

void TApplication::SetTitle(const QString &v)
{
    // Kept here only: as Qt's display name it would be appended to every window's caption.
    title_ = v;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

// The first form created becomes the main form. It is set before AfterConstruction, so OnCreate
// can already find it through Application.
void TApplication::formCreated(TCustomForm *form)
{
    if (!mainForm_)
        mainForm_ = form;
    form->AfterConstruction();
}

// Without a main form the program ends at once. The loop goes by terminated_, not by exec
// returning: a Terminate before this point means that exec is never entered, and a quit without
// the flag starts it again.
void TApplication::Run()
{
    if (!mainForm_)
        return;
    if (showMainForm_)
        mainForm_->Show();
    QEventLoop loop;
    loop_ = &loop;
    while (!terminated_)
        loop.exec();
    loop_ = nullptr;
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Meant for long work that calls it often: a full round of events runs at most once per
// PollIntervalMs, and calls in between deliver just the events already posted. The time is stored
// before the round, so polls made from inside it count from its start.
void TApplication::PollMessages()
{
    const uint32_t now = GetTickCount();
    // Unsigned difference: right across the tick count's wrap.
    if (!polled_ || now - lastPoll_ >= uint32_t(PollIntervalMs)) {
        polled_ = true;
        lastPoll_ = now;
        ProcessMessages();
    } else {
        QCoreApplication::sendPostedEvents();
    }
}

void TApplication::HandleMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The flag goes up before the loops are woken, because Run and ShowModal test it when exec
// returns. Modal loops are nested inside the main one, so they have to quit too before Run can
// finish.
void TApplication::Terminate()
{
    terminated_ = true;
    if (loop_)
        loop_->quit();
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (QEventLoop *l = Screen->Forms(i)->modalLoop_)
            l->quit();
}

int TApplication::MessageBox(const QString &Text, const QString &Caption, uint32_t Flags)
{
    return UiMessageBox(Text, Caption.isEmpty() ? title_ : Caption, Flags);
}

// To be called from a catch block; with no exception in flight it does nothing. It rethrows the
// current exception to sort it by type, with the special types ahead of std::exception, which
// would otherwise take them.
void TApplication::HandleException(TObject *Sender)
{
    if (!std::current_exception())
        return;
    // OnException replaces the message box if it returns normally. If the handler itself throws,
    // EAbort ends it silently, an Exception is shown in place of the first one, and anything else
    // falls through to showing the first.
    auto handle = [this, Sender](const Exception &e) {
        if (OnException) {
            try {
                OnException(Sender, e);
                return;
            } catch (const EAbort &) {
                return;
            } catch (const Exception &inner) {
                ShowException(inner);
                return;
            } catch (...) {
            }
        }
        ShowException(e);
    };
    try {
        throw;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        handle(e);
    } catch (const std::bad_alloc &) {
        // The library's name of it ("std::bad_alloc") tells a user nothing.
        handle(Exception(QStringLiteral("There was not enough memory for this.")));
    } catch (const std::length_error &) {
        handle(Exception(QStringLiteral("The data is larger than the program can hold.")));
    } catch (const std::exception &e) {
        handle(Exception(QString::fromUtf8(e.what())));
    } catch (...) {
        handle(Exception(QStringLiteral("Unknown exception")));
    }
}

void TApplication::ShowException(const Exception &E)
{
    // A failed write names its own file; the subject would pass for the file not written.
    QString msg = dynamic_cast<const EFileWriteError *>(&E) ? E.Message() : TMessageSubject::Named(E.Message());
    // As the original: a message gets a closing full stop unless it ends in punctuation.
    if (!msg.isEmpty() && msg.back() > QLatin1Char('.'))
        msg += QLatin1Char('.');
    MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::BringToFront()
{
    if (mainForm_)
        mainForm_->BringToFront();
}

void TApplication::Minimize()
{
    if (mainForm_)
        mainForm_->SetWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (mainForm_)
        mainForm_->SetWindowState(wsNormal);
}

void TApplication::SetHint(const QString &v)
{
    hint_ = v;
    if (OnHint)
        SafeCall(this, [this] { OnHint(this); });
}

// The hint goes when the control it describes is freed. If the hint window itself is freed
// elsewhere, its pointer is dropped so that HideHint does not delete it a second time.
void TApplication::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == hintControl_) {
        hintControl_ = nullptr;
        HideHint();
    }
    if (Operation == opRemove && AComponent == hintWindow_)
        hintWindow_ = nullptr;
}

// Shows the hint for a control after closing the previous one. The defaults go into info, and
// CM_HINTSHOW lets the control change the text, place, colour, window class or timeout. A nonzero
// answer or an empty text means no hint.
void TApplication::ActivateHint(TControl *Control, const TPoint &CursorPos)
{
    HideHint();
    if (!Control)
        return;
    THintInfo info;
    info.HintControl = Control;
    info.HintWindowClass = HintWindowClass;
    const TPoint screen = Control->ClientToScreen(CursorPos);
    // Below the mouse pointer, clear of the cursor.
    info.HintPos = Point(screen.X, screen.Y + 20);
    info.HintMaxWidth = Screen->Width() > 0 ? Screen->Width() : 1024;
    info.HintColor = hintColor_;
    info.CursorRect = Control->ClientRect();
    info.CursorPos = CursorPos;
    info.HideTimeout = hintHidePause_;
    info.HintStr = GetShortHint(Control->Hint());
    if (Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.isEmpty())
        return;
    THintWindow *w = info.HintWindowClass ? info.HintWindowClass(this) : new THintWindow(this);
    if (!w)
        return;
    hintWindow_ = w;
    hintControl_ = Control;
    Control->FreeNotification(this);
    w->FreeNotification(this);
    w->SetColor(info.HintColor);
    // The size is worked out for the text first, and the rectangle is then moved by HintPos to its
    // place on the screen.
    TRect r = w->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(r, info.HintPos.X, info.HintPos.Y);
    w->ActivateHintData(r, info.HintStr, info.HintData);
    // The timer is tied to this hint window. If the window goes earlier, the timer goes with it
    // and cannot close the hint that came after.
    if (info.HideTimeout > 0)
        QTimer::singleShot(info.HideTimeout, w->SignalContext(), [this] { HideHint(); });
}

// Both pointers are cleared before the delete, as freeing the window can call back into
// Notification, which must not find it again. With no hint up this does nothing.
void TApplication::HideHint()
{
    THintWindow *w = hintWindow_;
    hintWindow_ = nullptr;
    if (hintControl_) {
        hintControl_->RemoveFreeNotification(this);
        hintControl_ = nullptr;
    }
    delete w;
}

void TApplication::DestroyForms()
{
    HideHint();
    // Runs OnDestroy for the forms before the first one is freed here, so a handler can still
    // reach the others. A handler may free components itself, hence the limit on the index: if
    // five shrink to two while i is 4, the next i is min(3, 1) = 1.
    for (int i = ComponentCount() - 1; i >= 0; i = std::min(i - 1, ComponentCount() - 1))
        if (auto *f = dynamic_cast<TCustomForm *>(Components(i)))
            f->BeforeDestruction();
    DestroyComponents();
    mainForm_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen() : TComponent(nullptr) {}

// Qt keeps override cursors on a stack, and this keeps at most one entry of its own there: leaving
// crDefault pushes it, going from one cursor to another changes it, and returning to crDefault
// pops it. Pushing for every change would leave old cursors behind.
void TScreen::SetCursor(TCursor v)
{
    if (v == cursor_)
        return;
    const bool had = cursor_ != crDefault;
    cursor_ = v;
    if (!qApp)
        return;
    if (v == crDefault) {
        if (had)
            QGuiApplication::restoreOverrideCursor();
    } else if (had) {
        QGuiApplication::changeOverrideCursor(CursorToQCursor(v));
    } else {
        QGuiApplication::setOverrideCursor(CursorToQCursor(v));
    }
}

QCursor TScreen::Cursors(TCursor Index) const { return CursorToQCursor(Index); }

void TScreen::SetCursors(TCursor Index, const QCursor &Value)
{
    cursors_[Index] = Value;
    if (cursor_ == Index && qApp)
        QGuiApplication::changeOverrideCursor(Value);
}

void TScreen::SetCursors(TCursor Index, TBitmap *Shape, int HotX, int HotY)
{
    QImage img = Shape->ToImage().convertToFormat(QImage::Format_ARGB32);
    if (Shape->Transparent()) {
        // A TColorRef holds red in its lowest byte, a QRgb in its third. Red, 0x0000FF, becomes
        // the key 0xFFFF0000. Pixels are compared with their alpha forced to full, and those that
        // match become fully transparent.
        const TColorRef c = ColorToRGB(Shape->TransparentColor());
        const QRgb key = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] | 0xFF000000u) == key)
                    line[x] = 0;
        }
    }
    SetCursors(Index, QCursor(QPixmap::fromImage(img), HotX, HotY));
}

TCustomForm *TScreen::Forms(int Index) const
{
    if (Index < 0 || Index >= FormCount())
        ListIndexError(Index);
    return forms_[static_cast<size_t>(Index)];
}

// Null when no window of the program is active, or when the active one is not a form, such as a
// plain Qt dialog.
TCustomForm *TScreen::ActiveForm() const
{
    QWidget *w = QApplication::activeWindow();
    return w ? dynamic_cast<TCustomForm *>(FindControlOfWidget(w)) : nullptr;
}

TWinControl *TScreen::ActiveControl() const
{
    TCustomForm *f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

int TScreen::MonitorCount() const
{
    return int(QGuiApplication::screens().size());
}

// The monitor objects are kept and filled in anew on each call, so a returned pointer stays usable
// but shows the values of the latest call for that index. Index 0 is the primary display.
TMonitor *TScreen::Monitors(int Index) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (Index < 0 || Index >= screens.size())
        return nullptr;
    // The primary display comes first.
    QList<QScreen *> ordered = screens;
    if (QScreen *p = QGuiApplication::primaryScreen()) {
        ordered.removeAll(p);
        ordered.prepend(p);
    }
    while (int(monitors_.size()) < ordered.size())
        monitors_.push_back(std::make_unique<TMonitor>());
    TMonitor *m = monitors_[size_t(Index)].get();
    const QRect g = ordered[Index]->geometry(), a = ordered[Index]->availableGeometry();
    m->num_ = Index;
    // Right and bottom are the edges just past the last pixel: a screen 1920 wide at 0 has Right
    // 1920, where QRect::right() would say 1919.
    m->bounds_ = Rect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    m->workarea_ = Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
    return m;
}

// Returns the monitor that contains the point, or else what Default asks for. Distances are
// compared squared: a point at X 2000 beside a screen ending at 1920 has dx = 2000 - 1920 + 1 = 81
// and, level with the screen, a distance of 6561. On a tie the lower index wins.
TMonitor *TScreen::MonitorFromPoint(const TPoint &Point, TMonitorDefaultTo Default) const
{
    int nearest = -1;
    long best = 0;
    for (int i = 0; i < MonitorCount(); ++i) {
        const TRect b = Monitors(i)->BoundsRect();
        if (b.Contains(Point))
            return Monitors(i);
        const long dx = Point.X < b.Left ? b.Left - Point.X : Point.X >= b.Right ? Point.X - b.Right + 1 : 0;
        const long dy = Point.Y < b.Top ? b.Top - Point.Y : Point.Y >= b.Bottom ? Point.Y - b.Bottom + 1 : 0;
        const long d = dx * dx + dy * dy;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    switch (Default) {
    case mdNearest: return nearest < 0 ? nullptr : Monitors(nearest);
    case mdPrimary: return Monitors(0);
    default: return nullptr;
    }
}

TRect TScreen::WorkAreaRect() const
{
    TMonitor *m = Monitors(0);
    return m ? m->WorkareaRect() : TRect();
}

int TScreen::Width() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

// The list is read from Qt once and kept; fonts installed later do not appear in it.
const QStringList &TScreen::Fonts() const
{
    if (fonts_.isEmpty())
        fonts_ = QFontDatabase::families();
    return fonts_;
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl

void TControlScrollBar::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TControlScrollBar *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    increment_ = s->increment_;
    margin_ = s->margin_;
    tracking_ = s->tracking_;
    visible_ = s->visible_;
    range_ = s->range_;
    // Comes before SetPosition, which clamps to the range: the new range has to be in force, or a
    // valid position could be cut down by the old one.
    control_->UpdateScrollBars();
    SetPosition(s->position_);
}

// Scrolling is done by moving the children against the change in position. With a range of 1000
// and a view of 300 the highest position is 700, so 750 becomes 700; coming from 100, the children
// move by 100 - 700 = -600. A child's place plus the position stays the same throughout.
void TControlScrollBar::SetPosition(int v)
{
    const int top = std::max(0, range_ - control_->clientExtent(*this));
    v = std::clamp(v, 0, top);
    if (v == position_)
        return;
    const int delta = position_ - v;
    position_ = v;
    control_->ScrollBy(vertical_ ? 0 : delta, vertical_ ? delta : 0);
    control_->syncBar(*this);
}

// A negative range counts as 0. With automatic scrolling on, UpdateScrollBars replaces the value
// by one measured from the children.
void TControlScrollBar::SetRange(int v)
{
    range_ = std::max(0, v);
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v)
{
    visible_ = v;
    control_->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const { return shown_; }

namespace {

// The cast needs no check, because the constructor hands a QAbstractScrollArea to the base class.
QAbstractScrollArea *scrollAreaOf(const TScrollingWinControl *c)
{
    return static_cast<QAbstractScrollArea *>(c->Widget());
}

}  // namespace

// Both bars start switched off, and UpdateScrollBars turns them on as needed. The user's actions
// on the Qt bars become scroll messages, so a derived class can handle them in Dispatch. syncing_
// silences the signals caused by syncBar, and inBarAction_ those that follow from a message being
// handled.
TScrollingWinControl::TScrollingWinControl(TComponent *AOwner)
    : TWinControl(AOwner, new QAbstractScrollArea),
      horz_(std::make_unique<TControlScrollBar>(this, false)),
      vert_(std::make_unique<TControlScrollBar>(this, true))
{
    QAbstractScrollArea *sa = scrollAreaOf(this);
    sa->setFrameShape(QFrame::NoFrame);
    sa->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sa->viewport()->setAutoFillBackground(true);
    for (TControlScrollBar *b : {horz_.get(), vert_.get()}) {
        QScrollBar *bar = b->vertical_ ? sa->verticalScrollBar() : sa->horizontalScrollBar();
        const UINT msg = b->vertical_ ? WM_VSCROLL : WM_HSCROLL;
        QObject::connect(bar, &QScrollBar::actionTriggered, SignalContext(), [this, bar, msg](int action) {
            if (syncing_)
                return;
            const int code = ScrollCodeOfSliderAction(action);
            if (code < 0)
                return;
            SafeCall(this, [this, bar, msg, code] {
                // The handler decides where the view goes, not the bar.
                bar->setSliderPosition(bar->value());
                inBarAction_ = true;
                Perform(msg, MakeWParam(code, 0), 0);
                Perform(msg, MakeWParam(SB_ENDSCROLL, 0), 0);
                inBarAction_ = false;
            });
        });
        QObject::connect(bar, &QScrollBar::sliderMoved, SignalContext(), [this, msg](int v) {
            if (syncing_)
                return;
            SafeCall(this, [this, msg, v] {
                inBarAction_ = true;
                Perform(msg, MakeWParam(SB_THUMBTRACK, v), 0);
                inBarAction_ = false;
            });
        });
        QObject::connect(bar, &QScrollBar::sliderReleased, SignalContext(), [this, bar, msg] {
            if (syncing_)
                return;
            SafeCall(this, [this, bar, msg] {
                inBarAction_ = true;
                // Sent on release with the slider's final place, so the view gets there even when
                // tracking_ is off and the moves during the drag were passed over.
                Perform(msg, MakeWParam(SB_THUMBPOSITION, bar->sliderPosition()), 0);
                Perform(msg, MakeWParam(SB_ENDSCROLL, 0), 0);
                inBarAction_ = false;
            });
        });
        // The wheel, or anything else that sets the bar's value, scrolls as well.
        QObject::connect(bar, &QScrollBar::valueChanged, SignalContext(), [this, b, bar](int v) {
            // Drags and arrow clicks have been handled through messages already; what is left here
            // is a value set in some other way.
            if (syncing_ || inBarAction_ || bar->isSliderDown())
                return;
            SafeCall(this, [b, v] { b->SetPosition(v); });
        });
    }
}

TScrollingWinControl::~TScrollingWinControl() { DetachBridge(); }

// When switched off, the positions go back to 0 while the old ranges still hold, which moves the
// children back to their unscrolled places. Clearing the ranges first would not do that by itself.
void TScrollingWinControl::SetAutoScroll(bool v)
{
    if (autoScroll_ == v)
        return;
    autoScroll_ = v;
    if (!v) {
        horz_->SetPosition(0);
        vert_->SetPosition(0);
        horz_->range_ = vert_->range_ = 0;
    }
    UpdateScrollBars();
}

// Moves the hidden children as well, so they are in the right place when shown. updating_ is put
// back to its former value, not to false, because the call may come from code that had set it
// already; while it is set, UpdateScrollBars does nothing.
void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY)
{
    if (DeltaX == 0 && DeltaY == 0)
        return;
    const bool was = updating_;
    updating_ = true;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        c->SetBounds(c->Left() + DeltaX, c->Top() + DeltaY, c->Width(), c->Height());
    }
    updating_ = was;
}

// Takes direct children only. With a view of 200 and a margin of 5, a control from 250 to 280
// counts as 245 to 285 and scrolls by min(85, 245) = 85. One too large for the view is aligned by
// its left or top.
void TScrollingWinControl::ScrollInView(TControl *AControl)
{
    if (!AControl || AControl->Parent() != this)
        return;
    auto fit = [this](TControlScrollBar &b, int lo, int hi) {
        const int extent = clientExtent(b);
        lo -= b.margin_;
        hi += b.margin_;
        if (lo < 0)
            b.SetPosition(b.position_ + lo);
        else if (hi > extent)
            b.SetPosition(b.position_ + std::min(hi - extent, lo));
    };
    fit(*horz_, AControl->Left(), AControl->Left() + AControl->Width());
    fit(*vert_, AControl->Top(), AControl->Top() + AControl->Height());
}

int TScrollingWinControl::clientExtent(const TControlScrollBar &Bar) const
{
    return Bar.vertical_ ? ClientHeight() : ClientWidth();
}

// Children are stored at their scrolled places, so the position is added to get the unscrolled
// ones: a child at -50, 100 wide, at position 80 reaches to 130. Without it the range would shrink
// as the user scrolls.
void TScrollingWinControl::calcAutoRange()
{
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (!c->Visible())
            continue;
        right = std::max(right, c->Left() + c->Width() + horz_->position_);
        bottom = std::max(bottom, c->Top() + c->Height() + vert_->position_);
    }
    horz_->range_ = right;
    vert_->range_ = bottom;
}

// Copies a bar's state to the Qt bar. Qt's maximum is the highest position, not the content size:
// a range of 1000 in a view of 300 gives 700. syncing_ keeps these changes from coming back as
// user actions.
void TScrollingWinControl::syncBar(TControlScrollBar &Bar)
{
    QAbstractScrollArea *sa = scrollAreaOf(this);
    QScrollBar *bar = Bar.vertical_ ? sa->verticalScrollBar() : sa->horizontalScrollBar();
    const int extent = clientExtent(Bar);
    syncing_ = true;
    bar->setRange(0, std::max(0, Bar.range_ - extent));
    bar->setPageStep(std::max(1, extent));
    bar->setSingleStep(Bar.increment_);
    bar->setValue(Bar.position_);
    syncing_ = false;
}

// Decides which bars show and brings positions and Qt bars into line. Changing the policies can
// resize the viewport and realign the children, which leads back here through AlignControls;
// updating_ stops that.
void TScrollingWinControl::UpdateScrollBars()
{
    if (updating_ || !widget_)
        return;
    updating_ = true;
    if (autoScroll_)
        calcAutoRange();
    // Uses the full size and not the client size, which already depends on the bars that are being
    // decided on.
    const int w = Width(), h = Height();
    const int bw = GetSystemMetrics(SM_CXVSCROLL), bh = GetSystemMetrics(SM_CYHSCROLL);
    bool showV = vert_->visible_ && vert_->range_ > h;
    const bool showH = horz_->visible_ && horz_->range_ > w - (showV ? bw : 0);
    if (!showV && showH)
        showV = vert_->visible_ && vert_->range_ > h - bh;
    horz_->shown_ = showH;
    vert_->shown_ = showV;
    QAbstractScrollArea *sa = scrollAreaOf(this);
    sa->setHorizontalScrollBarPolicy(showH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    sa->setVerticalScrollBarPolicy(showV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Cleared before the loop, as the measuring is over and the positions below are clamped
    // against the client size with the new bars in place.
    updating_ = false;
    // A hidden bar or a grown client area may leave a position out of range.
    for (TControlScrollBar *b : {horz_.get(), vert_.get()}) {
        const int top = b->shown_ ? std::max(0, b->range_ - clientExtent(*b)) : 0;
        if (b->position_ > top)
            b->SetPosition(top);
        syncBar(*b);
    }
}

// Runs after the base class has placed the children, since the range is measured from where they
// end up.
void TScrollingWinControl::AlignControls(TControl *AControl, TRect &Rect)
{
    TWinControl::AlignControls(AControl, Rect);
    UpdateScrollBars();
}

// A notch of 120 scrolls back by three increments: with an increment of 8, the position falls by
// 24. SetPosition clamps it at the ends.
bool TScrollingWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    TControlScrollBar *b = vert_->shown_ ? vert_.get() : horz_->shown_ ? horz_.get() : nullptr;
    if (!b)
        return false;
    b->SetPosition(b->position_ - WheelDelta / WHEEL_DELTA * 3 * b->increment_);
    return true;
}

void TScrollingWinControl::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_HSCROLL: WMHScroll(Message); break;
    case WM_VSCROLL: WMVScroll(Message); break;
    default: TWinControl::Dispatch(Message); break;
    }
}

// Serves both directions, as Windows uses the same code numbers for left and up and for right and
// down. The targets need no limits here because SetPosition clamps them; SB_BOTTOM passes the
// whole range and ends at the range less the view.
void TScrollingWinControl::scrollMessage(TControlScrollBar &Bar, TMessage &Message)
{
    const int code = Message.WParamLo();
    const int pos = int(Message.WParamHi());
    const int page = clientExtent(Bar);
    switch (code) {
    case SB_LINEUP: Bar.SetPosition(Bar.position_ - Bar.increment_); break;
    case SB_LINEDOWN: Bar.SetPosition(Bar.position_ + Bar.increment_); break;
    case SB_PAGEUP: Bar.SetPosition(Bar.position_ - page); break;
    case SB_PAGEDOWN: Bar.SetPosition(Bar.position_ + page); break;
    case SB_THUMBPOSITION: Bar.SetPosition(pos); break;
    case SB_THUMBTRACK:
        if (Bar.tracking_)
            Bar.SetPosition(pos);
        break;
    case SB_TOP: Bar.SetPosition(0); break;
    case SB_BOTTOM: Bar.SetPosition(Bar.range_); break;
    default: break;
    }
    Message.Result = 0;
}
