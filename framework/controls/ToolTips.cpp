/*
 * Runs a balloon tooltip as a popup window driven by messages, mouse events and two window timers.
 * TTM_ADDTOOLW stores a tool and can hook the event filter onto its widget; mouse moves there
 * reach ToolEvent, which arms the initial timer, and its WM_TIMER calls ShowTip. ShowTip fetches
 * the text, sizes the window through Layout and arms the auto-pop timer, which ends in Pop.
 * FHotTool, FShowing, FReshow and FTimedOut carry the state between these steps. Paint calls
 * Layout again, so the drawing follows the same measurements as the window.
 */
#include "framework/controls/ToolTips.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Layered.h"
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <map>

namespace {

// The system's delays: the double-click time for the first tip, a tenth of it for the next
// one and ten times it before the tip goes.
constexpr int kDoubleClickTime = 500;
// Both the height of the stem and its horizontal unit: the base runs from x 12 to 24 on the body's
// top edge, with the point at x 24.
constexpr int kStem = 12;
constexpr int kMargin = 8;
constexpr int kIcon = 16;

// A local static is built on first use, whatever the order of static initialisation. The map does
// not own its windows: the constructor enters them and the destructor takes them out.
std::map<HWND, TToolTipWindow *> &toolTips()
{
    static std::map<HWND, TToolTipWindow *> m;
    return m;
}

// A negative value means unset; 0 is a colour like others.
TColor tipColor(int32_t Value, TColor Default) { return Value < 0 ? Default : TColor(Value); }

} // namespace

class TToolTipWindow::TFilter : public QObject
{
public:
    explicit TFilter(TToolTipWindow *AOwner) : owner_(AOwner) {}
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched->isWidgetType())
            owner_->ToolEvent(static_cast<QWidget *>(Watched), Event);
        // False passes the event on, so the tool still handles its own mouse input.
        return false;
    }

private:
    TToolTipWindow *owner_;
};

TToolTipWindow *FindToolTip(HWND Handle)
{
    auto it = toolTips().find(Handle);
    return it == toolTips().end() ? nullptr : it->second;
}

TToolTipWindow::TToolTipWindow(TComponent *AOwner, uint32_t Style, HWND AOwnerWindow)
    : TCustomControl(AOwner), FStyle(Style), FOwnerWindow(AOwnerWindow), FFilter(new TFilter(this))
{
    MakePopupWindow(this, WS_POPUP, WS_EX_TOOLWINDOW);
    SetVisible(false);
    toolTips()[Handle()] = this;
}

TToolTipWindow::~TToolTipWindow()
{
    toolTips().erase(Handle());
    // Qt drops a destroyed filter object from the widgets it watched, so their later events no
    // longer reach this window.
    delete FFilter;
}

int TToolTipWindow::DelayTime(int Kind) const
{
    // TTDT_AUTOMATIC (0) sets three delays at once and has no value of its own to report, so it
    // answers -1 like an unknown kind.
    if (Kind < TTDT_RESHOW || Kind > TTDT_INITIAL)
        return -1;
    if (FDelays[Kind] >= 0)
        return FDelays[Kind];
    // A negative entry falls back to the double-click time: 100 ms for reshow, 5000 for auto-pop,
    // 500 for initial.
    switch (Kind) {
    case TTDT_RESHOW: return kDoubleClickTime / 5;
    case TTDT_AUTOPOP: return kDoubleClickTime * 10;
    default: return kDoubleClickTime;
    }
}

void TToolTipWindow::SetTopMost(bool v)
{
    FTopMost = v;
    MakePopupWindow(this, WS_POPUP, WS_EX_TOOLWINDOW | (v ? WS_EX_TOPMOST : 0));
}

void TToolTipWindow::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case TTM_ADDTOOLW: {
        const auto *ti = reinterpret_cast<const TOOLINFOW *>(Message.LParam);
        if (!ti || ti->cbSize < 48) {
            Message.Result = 0;
            return;
        }
        TTool t;
        t.Info = *ti;
        if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW)
            t.Text = QString::fromUtf16(ti->lpszText);
        // The text itself now lives in t.Text, so the caller's pointer is not kept. Only the
        // callback marker stays, because ShowTip tests for it.
        t.Info.lpszText = ti->lpszText == LPSTR_TEXTCALLBACKW ? LPSTR_TEXTCALLBACKW : nullptr;
        const HWND toolWnd = (ti->uFlags & TTF_IDISHWND) ? HWND(ti->uId) : ti->hwnd;
        if (ti->uFlags & TTF_SUBCLASS) {
            if (TWinControl *c = FindControl(toolWnd)) {
                t.Watched = c->ClientWidget() ? c->ClientWidget() : c->Widget();
                // Without tracking, Qt reports moves only while a button is held, and resting the
                // pointer on the tool would go unnoticed.
                t.Watched->setMouseTracking(true);
                t.Watched->installEventFilter(FFilter);
            }
        }
        FTools.push_back(t);
        Message.Result = 1;
        return;
    }
    case TTM_SETTITLEW: {
        FIcon = Message.WParam <= 3 ? int(Message.WParam) : 0;
        const auto *title = reinterpret_cast<const char16_t *>(Message.LParam);
        FTitle = title ? QString::fromUtf16(title) : QString();
        Message.Result = 1;
        return;
    }
    case TTM_SETDELAYTIME: {
        // The low word is read as signed: 0xFFFF becomes -1, which brings back the default delay.
        const int ms = int(int16_t(Message.LParam & 0xFFFF));
        // One value sets all three in proportion: 800 gives 800 initial, 160 reshow and 8000
        // auto-pop.
        if (Message.WParam == TTDT_AUTOMATIC) {
            FDelays[TTDT_INITIAL] = ms;
            FDelays[TTDT_RESHOW] = ms < 0 ? -1 : ms / 5;
            FDelays[TTDT_AUTOPOP] = ms < 0 ? -1 : ms * 10;
        } else if (Message.WParam <= TTDT_INITIAL) {
            FDelays[Message.WParam] = ms;
        }
        return;
    }
    case TTM_GETDELAYTIME:
        Message.Result = DelayTime(int(Message.WParam));
        return;
    case TTM_SETMAXTIPWIDTH:
        // The old width is answered, so it must be read before the new one replaces it.
        Message.Result = FMaxTipWidth;
        FMaxTipWidth = int(Message.LParam);
        return;
    case TTM_SETTIPBKCOLOR:
        FBkColor = int32_t(Message.WParam);
        Invalidate();
        return;
    case TTM_SETTIPTEXTCOLOR:
        FTextColor = int32_t(Message.WParam);
        Invalidate();
        return;
    case TTM_POP:
        FTimedOut = false;
        Pop();
        return;
    case WM_TIMER:
        // Window timers repeat until killed; stopping it first makes each delay fire once.
        KillTimer(Handle(), UINT(Message.WParam));
        if (Message.WParam == InitialTimer) {
            if (FHotTool >= 0 && FHotTool < ToolCount())
                ShowTip(FHotTool, FHotPos);
        } else if (Message.WParam == AutoPopTimer) {
            Pop();
            // A tip that timed out stays away until the pointer leaves or the owner pops it.
            FTimedOut = true;
        }
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

void TToolTipWindow::ToolEvent(QWidget *Widget, QEvent *Event)
{
    int index = -1;
    for (size_t i = 0; i < FTools.size(); ++i)
        if (FTools[i].Watched == Widget)
            index = int(i);
    if (index < 0)
        return;
    switch (Event->type()) {
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(Event);
        const QPoint p = me->position().toPoint();
        const QPoint g = me->globalPosition().toPoint();
        const TRect &r = FTools[size_t(index)].Info.rect;
        if (!PtInRect(r, TPoint(p.x(), p.y()))) {
            // Cleared before Pop, which would otherwise take the pointer to be still on a tool and
            // set FReshow.
            FHotTool = -1;
            FTimedOut = false;
            KillTimer(Handle(), InitialTimer);
            Pop();
            return;
        }
        FHotPos = TPoint(g.x(), g.y());
        // Further moves over the same tool do not bring back a tip that timed out; moving to
        // another tool does.
        if (FTimedOut && FHotTool == index)
            return;
        FTimedOut = false;
        // Setting a timer with the same id restarts it, so each move begins the wait again and the
        // tip comes only once the pointer rests.
        if (FHotTool != index || (!FShowing && !FReshow)) {
            FHotTool = index;
            if (!FShowing)
                SetTimer(Handle(), InitialTimer, UINT(DelayTime(TTDT_INITIAL)));
        } else if (!FShowing) {
            // The tip was popped over this same tool: the same timer runs, with the shorter delay.
            SetTimer(Handle(), InitialTimer, UINT(DelayTime(TTDT_RESHOW)));
        }
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        FHotTool = -1;
        // Reset here as well because Pop returns early when no tip is showing and would leave the
        // flag set.
        FReshow = false;
        FTimedOut = false;
        KillTimer(Handle(), InitialTimer);
        Pop();
        break;
    default:
        break;
    }
}

bool TToolTipWindow::ShowTip(int Index, const TPoint &ScreenPos)
{
    if (Index < 0 || Index >= ToolCount())
        return false;
    const TTool &tool = FTools[size_t(Index)];
    QString text = tool.Text;
    if (tool.Info.lpszText == LPSTR_TEXTCALLBACKW) {
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = Handle();
        info.hdr.idFrom = tool.Info.uId;
        info.hdr.code = TTN_GETDISPINFOW;
        const HWND to = tool.Info.hwnd ? tool.Info.hwnd : FOwnerWindow;
        // SendMessage returns after the window has handled the notification, so the answer can be
        // read from info right away.
        SendMessage(to, WM_NOTIFY, tool.Info.uId, reinterpret_cast<LPARAM>(&info));
        text = info.Text;
        // Width and colours given in an answer are stored in the window and stay in force for
        // later tips, also those of other tools.
        if (info.MaxWidth >= 0)
            FMaxTipWidth = info.MaxWidth;
        if (info.TextColor >= 0)
            FTextColor = info.TextColor;
        if (info.BkColor >= 0)
            FBkColor = info.BkColor;
        // A null title leaves title and icon as they are, while an empty one that is not null
        // clears the title.
        if (!info.Title.isNull()) {
            FTitle = info.Title;
            FIcon = info.Icon >= 0 && info.Icon <= 3 ? info.Icon : 0;
        }
    }
    if (text.isEmpty()) {
        Pop();
        return false;
    }
    FText = text;
    // Layout measures FText, FTitle and FIcon, so these must be up to date before this call.
    TRect bounds = Layout(nullptr, nullptr, nullptr);
    // The stem points at the pointer from above the body's left part.
    int x = ScreenPos.X - 2 * kStem, y = ScreenPos.Y + 2;
    if (Screen) {
        if (TMonitor *m = Screen->MonitorFromPoint(ScreenPos)) {
            const TRect mr = m->BoundsRect();
            // With a monitor from 0 to 1920, a tip 200 wide and the pointer at 1900, x starts at
            // 1876 and is pulled back to 1720. The left edge is applied last, so a tip wider than
            // the monitor keeps its start in view.
            x = std::max(mr.Left, std::min(x, mr.Right - bounds.Width()));
            y = std::max(mr.Top, std::min(y, mr.Bottom - bounds.Height()));
        }
    }
    SetBounds(x, y, bounds.Width(), bounds.Height());
    const int w = bounds.Width(), h = bounds.Height();
    // Paint draws this same outline; a change to the shape has to be made in both places.
    std::vector<TPoint> shape = {{0, kStem + 3}, {3, kStem}, {kStem, kStem}, {2 * kStem, 0}, {2 * kStem, kStem},
                                 {w - 3, kStem}, {w, kStem + 3}, {w, h - 3}, {w - 3, h}, {3, h}, {0, h - 3}};
    SetWindowRgn(Handle(), shape, true);
    const bool wasShowing = FShowing;
    FShowing = true;
    FReshow = false;
    Show();
    // A tip window has no parent control, so showing it is not left to the parent.
    Widget()->show();
    Widget()->raise();
    Invalidate();
    // Refreshing a tip that is already up sends no second TTN_SHOW, though the auto-pop delay
    // below starts over.
    if (!wasShowing) {
        NMHDR hdr;
        hdr.hwndFrom = Handle();
        hdr.idFrom = tool.Info.uId;
        hdr.code = TTN_SHOW;
        SendMessage(tool.Info.hwnd ? tool.Info.hwnd : FOwnerWindow, WM_NOTIFY, tool.Info.uId,
                    reinterpret_cast<LPARAM>(&hdr));
    }
    SetTimer(Handle(), AutoPopTimer, UINT(DelayTime(TTDT_AUTOPOP)));
    return true;
}

void TToolTipWindow::Pop()
{
    KillTimer(Handle(), AutoPopTimer);
    if (!FShowing)
        return;
    // Lowered before the notification, so a TTN_POP handler that calls Pop again returns early
    // instead of recursing.
    FShowing = false;
    // The pointer is still on a tool: the next tip follows after the reshow delay.
    FReshow = FHotTool >= 0;
    Hide();
    NMHDR hdr;
    hdr.hwndFrom = Handle();
    hdr.code = TTN_POP;
    SendMessage(FOwnerWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
}

// Gives the window's size and, where the pointers are not null, the parts' places. A text of 100
// by 15 without title or icon starts at y 20 (12 + 8) and makes a window of 116 by 43.
TRect TToolTipWindow::Layout(TRect *TitleRect, TRect *TextRect, TRect *IconRect) const
{
    QFont f = Font()->ToQFont();
    QFont bold = f;
    bold.setBold(true);
    const QFontMetrics fm(f), bm(bold);
    // A width of zero or less sets no limit of its own: the screen's width applies, or 1024 when
    // that is unknown.
    const int limit = FMaxTipWidth > 0 ? FMaxTipWidth : (Screen && Screen->Width() > 0 ? Screen->Width() : 1024);
    const bool hasIcon = FIcon >= 1 && FIcon <= 3;
    // An icon alone is enough to open the title row.
    const bool hasTitle = !FTitle.trimmed().isEmpty() || hasIcon;
    const int flags = Qt::AlignLeft | Qt::TextWordWrap;
    // The height is far more than a tip needs, so only the width decides where lines wrap.
    const QRect tr = fm.boundingRect(QRect(0, 0, std::max(limit, 1), 1 << 20), flags, FText);
    int titleW = 0, titleH = 0;
    if (hasTitle) {
        // Measured in bold, as Paint draws it, and on one line: a long title can widen the tip
        // beyond the limit.
        titleW = bm.horizontalAdvance(FTitle) + (hasIcon ? kIcon + 6 : 0);
        titleH = std::max(bm.height(), hasIcon ? kIcon : 0);
    }
    const int innerW = std::max(tr.width(), titleW);
    const int top = kStem + kMargin;
    if (IconRect)
        *IconRect = hasIcon ? TRect(kMargin, top, kMargin + kIcon, top + kIcon) : TRect();
    if (TitleRect)
        *TitleRect = TRect(kMargin + (hasIcon ? kIcon + 6 : 0), top, kMargin + innerW, top + titleH);
    const int textTop = top + (hasTitle ? titleH + 4 : 0);
    if (TextRect)
        *TextRect = TRect(kMargin, textTop, kMargin + innerW, textTop + tr.height());
    return TRect(0, 0, innerW + 2 * kMargin, textTop + tr.height() + kMargin);
}

void TToolTipWindow::Paint()
{
    TRect titleR, textR, iconR;
    const TRect all = Layout(&titleR, &textR, &iconR);
    TCanvas *C = Canvas();
    const TColor bk = tipColor(FBkColor, clInfoBk), fg = tipColor(FTextColor, clInfoText);
    C->Brush()->SetColor(bk);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(ClientRect());
    C->Pen()->SetColor(fg);
    // One less than the size, so that the right and bottom border lines fall inside the window
    // region.
    const int w = all.Width() - 1, h = all.Height() - 1;
    C->Polygon({{0, kStem + 3}, {3, kStem}, {kStem, kStem}, {2 * kStem, 0}, {2 * kStem, kStem}, {w - 3, kStem},
                {w, kStem + 3}, {w, h - 3}, {w - 3, h}, {3, h}, {0, h - 3}});
    if (FIcon >= 1 && FIcon <= 3) {
        // Entry 0 only fills the place of "no icon", so that FIcon indexes both tables directly.
        static const TColor iconColors[] = {clNone, TColor(0xC07020), TColor(0x00C0F0), TColor(0x2020D0)};
        static const char *const marks[] = {"", "i", "!", "x"};
        C->Brush()->SetColor(iconColors[FIcon]);
        C->Pen()->SetColor(iconColors[FIcon]);
        if (FIcon == 2)
            C->Polygon({{iconR.Left + kIcon / 2, iconR.Top}, {iconR.Right, iconR.Bottom}, {iconR.Left, iconR.Bottom}});
        else
            C->Ellipse(iconR.Left, iconR.Top, iconR.Right, iconR.Bottom);
        // With the brush cleared, the mark is drawn over the icon's shape without a filled box
        // behind it.
        C->Brush()->SetStyle(bsClear);
        C->Font()->Assign(Font());
        C->Font()->SetStyle(TFontStyles{fsBold});
        C->Font()->SetColor(FIcon == 2 ? clBlack : clWhite);
        TRect m = iconR;
        C->DrawText(QString::fromLatin1(marks[FIcon]), m, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    C->Font()->SetColor(fg);
    // Unless the style has TTS_NOPREFIX, an ampersand underlines the next character instead of
    // being shown.
    const uint32_t prefix = (FStyle & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    if (!FTitle.trimmed().isEmpty()) {
        C->Font()->SetStyle(TFontStyles{fsBold});
        C->DrawText(FTitle, titleR, DT_LEFT | DT_SINGLELINE | DT_VCENTER | prefix);
        // Takes the title's bold off again before the body text is drawn.
        C->Font()->SetStyle(TFontStyles{});
    }
    C->DrawText(FText, textR, DT_LEFT | DT_WORDBREAK | prefix);
}
