/*
 * Tells screen readers about forms, tab bars and the names of controls, and passes accessibility
 * events to listeners inside the program. Two factories installed in Qt supply the interfaces for
 * form windows and for tab bars with their tabs. NameControls gives names to focusable controls
 * that lack one, drawing on labels and captions nearby. Events go through TellReader, which serves
 * both Qt and the registered listeners. A session counter goes up when the last of these stops
 * listening, and it notices the platform's reader going off only once ReaderSession has been
 * called.
 */
#include "framework/controls/Accessibility.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <QVariant>
#include <QWidget>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Returning null leaves the object to Qt's other factories. Only the top-level widget that is the
// form's own gets an interface here, not an inner widget or a form embedded in another window.
QAccessibleInterface *formInterface(const QString &, QObject *Object)
{
    if (!Object || !Object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(Object);
    if (!w->isWindow())
        return nullptr;
    auto *form = dynamic_cast<TCustomForm *>(FindControlOfWidget(w));
    if (!form || form->Widget() != w)
        return nullptr;
    // A fixed frame is a dialog's; any other is a window's (a frame to the reader).
    const TFormBorderStyle b = form->BorderStyle();
    const bool dialog = b == bsDialog || b == bsSingle || b == bsToolWindow;
    return new QAccessibleWidget(w, dialog ? QAccessible::Dialog : QAccessible::Window);
}

// A page's tab as a reader meets it. A hidden page keeps its place among the tabs (Qt reports the
// tabs' focus and selection by their places) but is neither visible nor focusable.
class TTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TTabAccessible(QTabBar *ABar, int AIndex) : bar_(ABar), index_(AIndex) {}

    // bar_ turns null when the tab bar is deleted, and the index falls out of range when tabs are
    // removed. A reader may still hold this interface in both cases, so the other methods ask here
    // first.
    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    // A tab is not a QObject. That is why the tab bar registers these interfaces itself and finds
    // them again by id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return bar_ ? QAccessible::queryAccessibleInterface(bar_) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name)
            return StripHotkey(bar_->tabText(index_)).trimmed();
        if (t == QAccessible::Description)
            return bar_->tabToolTip(index_);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        // A hidden tab has no place on the screen, so it reports an empty rectangle.
        if (!onView())
            return QRect();
        const QRect r = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Returning here leaves focusable and selectable unset for a hidden tab, though it still
        // counts as a child of the bar.
        if (!onView()) {
            s.invisible = true;
            s.offscreen = true;
            return s;
        }
        s.disabled = !bar_->isTabEnabled(index_) || !bar_->isEnabled();
        s.focusable = bar_->focusPolicy() != Qt::NoFocus;
        s.selectable = true;
        s.selected = index_ == bar_->currentIndex();
        s.focused = s.selected && bar_->hasFocus();
        // A visible tab can still be offscreen when the bar has scrolled it out of its own
        // rectangle.
        s.offscreen = !bar_->isVisible() || !bar_->rect().intersects(bar_->tabRect(index_));
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Qt reaches the action methods through this call, so without it a reader could not press
        // the tab.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return onView() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &Name) override
    {
        // Checked again at the time of the press, as the tab may have been hidden or disabled
        // since its actions were listed.
        if (Name == pressAction() && onView() && bar_->isTabEnabled(index_))
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    bool onView() const { return isValid() && bar_->isTabVisible(index_); }

    QPointer<QTabBar> bar_;
    int index_;
};

// A page control's tab bar: its tabs, each in its place, the current one as the focused child.
class TTabBarAccessible : public QAccessibleWidget
{
public:
    explicit TTabBarAccessible(QTabBar *ABar) : QAccessibleWidget(ABar, QAccessible::PageTabList) {}
    ~TTabBarAccessible() override
    {
        // Frees the tab interfaces that child registered. They have no QObject whose end would
        // make Qt drop them.
        for (const auto &entry : tabs_)
            QAccessible::deleteAccessibleInterface(entry.second);
    }

    // Named by the page on view, as Qt's own tab bar is.
    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the widget takes precedence over the current tab's text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return StripHotkey(bar()->tabText(bar()->currentIndex())).trimmed();
        return QAccessibleWidget::text(t);
    }
    // Hidden tabs are counted, so that child indexes equal the tab indexes of the bar.
    int childCount() const override { return bar()->count(); }
    // Creates a tab's interface at the first request and returns the same one afterwards, so a
    // reader meets one object per place. If the stored id no longer leads to an interface, a new
    // one takes its entry.
    QAccessibleInterface *child(int Index) const override
    {
        if (Index < 0 || Index >= bar()->count())
            return nullptr;
        if (auto it = tabs_.find(Index); it != tabs_.end())
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(it->second))
                return known;
        auto *tab = new TTabAccessible(bar(), Index);
        tabs_[Index] = QAccessible::registerAccessibleInterface(tab);
        return tab;
    }
    // Knows only tabs already handed out by child; anything else gives -1.
    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        for (const auto &entry : tabs_)
            if (QAccessible::accessibleInterface(entry.second) == Child)
                return entry.first;
        return -1;
    }
    QAccessibleInterface *childAt(int X, int Y) const override
    {
        // The point arrives in screen coordinates, while tabAt expects those of the bar and gives
        // -1 where there is no tab.
        const int i = bar()->tabAt(bar()->mapFromGlobal(QPoint(X, Y)));
        return i >= 0 && bar()->isTabVisible(i) ? child(i) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int i = bar()->currentIndex();
        return bar()->hasFocus() && i >= 0 ? child(i) : nullptr;
    }

private:
    QTabBar *bar() const { return static_cast<QTabBar *>(widget()); }

    // Keyed by tab index, so an entry speaks for whichever tab stands at that place. It is mutable
    // because child is const and fills it on demand.
    mutable std::unordered_map<int, QAccessible::Id> tabs_;
};

QAccessibleInterface *tabBarInterface(const QString &, QObject *Object)
{
    auto *bar = qobject_cast<QTabBar *>(Object);
    return bar ? new TTabBarAccessible(bar) : nullptr;
}

QString nameOf(QWidget *W)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(W);
    return i ? i->text(QAccessible::Name) : QString();
}

// The caption a control shows of its own: a page's tab, a panel's text.
QString ownCaption(TWinControl *C)
{
    // Captions of other kinds of control are ignored, and the result is then empty.
    if (dynamic_cast<TTabSheet *>(C) || dynamic_cast<TCustomGroupBox *>(C))
        return StripHotkey(C->Caption());
    return QString();
}

// Goes by the order of the parent's Controls, not by position on the screen. Only a label directly
// before C counts, and not if it has a FocusControl, since it then names that control.
QString labelBefore(TWinControl *C)
{
    TWinControl *p = C->Parent();
    if (!p)
        return QString();
    for (int i = 0; i < p->ControlCount(); ++i)
        if (p->Controls(i) == C) {
            if (i == 0)
                return QString();
            auto *l = dynamic_cast<TLabel *>(p->Controls(i - 1));
            return l && !l->FocusControl() ? StripHotkey(l->Caption()).trimmed() : QString();
        }
    return QString();
}

// The caption of a label that names C as the control it moves the focus to; Qt would read it
// with a trailing accelerator mark left in.
QString focusLabelOf(TWinControl *C)
{
    // Searches the components of C's owner rather than its parent, so the label may sit in another
    // container. The first match decides, even with an empty caption.
    TComponent *owner = C->Owner();
    for (int i = 0; owner && i < owner->ComponentCount(); ++i)
        if (auto *l = dynamic_cast<TLabel *>(owner->Components(i)); l && l->FocusControl() == C)
            return StripHotkey(l->Caption()).trimmed();
    return QString();
}

QString captionAround(TWinControl *C)
{
    // Walks from the inside outwards, so the nearest caption that is not empty wins. The form
    // itself ends the search, and its caption is not used.
    for (TWinControl *p = C->Parent(); p && !dynamic_cast<TCustomForm *>(p); p = p->Parent())
        if (const QString s = ownCaption(p); !s.isEmpty())
            return s;
    return QString();
}

// The listeners registered for what is told to a reader, by key.
std::map<int, TReaderListener> &readerListeners()
{
    // Created at the first call, so listeners can be registered at any point of program start.
    static std::map<int, TReaderListener> listeners;
    return listeners;
}

// A caller that keeps the number can tell from a different one that listening has stopped in the
// meantime, even if it has started again.
int readerSession = 0;

// The platform's reader going off ends a session as the last listener's leaving does.
class TReaderActivation : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool Active) override
    {
        // While a listener is registered the session goes on; RemoveReaderListener then ends it.
        if (!Active && readerListeners().empty())
            ++readerSession;
    }
};

}  // namespace

// Further calls do nothing, which keeps each factory from being installed twice.
void InstallFormAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(formInterface);
    QAccessible::installFactory(tabBarInterface);
}

bool ReaderListens()
{
    return QAccessible::isActive() || !readerListeners().empty();
}

int ReaderSession()
{
    // The observer is installed by the first call and kept from then on. The platform's reader
    // going off before that call does not raise the number.
    static TReaderActivation *observer = [] {
        auto *o = new TReaderActivation;
        QAccessible::installActivationObserver(o);
        return o;
    }();
    (void)observer;
    return readerSession;
}

// The event is only lent for the length of the call: callers here pass one that lives on their
// stack, so a listener must not keep the pointer.
void TellReader(QAccessibleEvent *Event)
{
    QAccessible::updateAccessibility(Event);
    // A copy: a listener may register or remove one.
    const std::map<int, TReaderListener> listeners = readerListeners();
    for (const auto &entry : listeners)
        entry.second(Event);
}

// A widget with an explicit accessible name is skipped, because a new caption does not alter what
// a reader hears for it.
void TellNameChanged(QWidget *W)
{
    if (!W || !ReaderListens() || !W->accessibleName().isEmpty())
        return;
    QAccessibleEvent renamed(W, QAccessible::NameChanged);
    TellReader(&renamed);
}

// Window must not be null. Tables inside it that have no explicit name are reported as renamed
// along with the window; those with one are left out.
void TellWindowRenamed(QWidget *Window)
{
    if (!ReaderListens() || !Window->accessibleName().isEmpty())
        return;
    TellNameChanged(Window);
    for (QAbstractScrollArea *area : Window->findChildren<QAbstractScrollArea *>())
        if (area->accessibleName().isEmpty())
            if (QAccessibleInterface *i = QAccessible::queryAccessibleInterface(area); i && i->role() == QAccessible::Table) {
                QAccessibleEvent table(area, QAccessible::NameChanged);
                TellReader(&table);
            }
}

int AddReaderListener(TReaderListener Listener)
{
    // Keys start at 1 and are not reused, so 0 can mean no listener and an old key cannot remove a
    // newer one.
    static int lastKey = 0;
    readerListeners()[++lastKey] = std::move(Listener);
    return lastKey;
}

void RemoveReaderListener(int Key)
{
    // An unknown key erases nothing and ends no session. ReaderListens is asked after the erasure,
    // so the number rises only if no other listener and no active platform reader remains.
    if (readerListeners().erase(Key) && !ReaderListens())
        ++readerSession;
}

void SetAccessibleName(TControl *Control, const QString &Name)
{
    // A null control, or one without a widget, is passed over silently.
    if (QWidget *w = Control ? Control->Widget() : nullptr)
        w->setAccessibleName(Name);
}

// Tries sources in a fixed order: a label whose FocusControl is the control, a name already there,
// the control's own caption, the label just before it, and last the caption of a container around
// it. The first that yields text is used.
void NameControls(TWinControl *Root)
{
    std::vector<TWinControl *> list;
    Root->GetTabOrderList(list);
    for (TWinControl *c : list) {
        QWidget *w = c->Widget();
        // A control whose focus goes to an inner widget (a page control's tabs) is heard there.
        if (!w || w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            continue;
        // Named by its label again at each showing, as the label's caption may have changed.
        const char *byLabel = "tarvixNamedByLabel";
        // The property marks names that came from a label. It lets them be refreshed on a later
        // call, while names given in any other way are left alone.
        if (w->accessibleName().isEmpty() || w->property(byLabel).toBool())
            if (const QString label = focusLabelOf(c); !label.isEmpty()) {
                w->setAccessibleName(label);
                w->setProperty(byLabel, true);
                continue;
            }
        // Also stops a control that was named by a label earlier but finds none now; it keeps its
        // last name.
        if (!w->accessibleName().isEmpty())
            continue;
        // A combo's own name is the item it shows, not what it chooses.
        if (!dynamic_cast<TComboBox *>(c) && !nameOf(w).isEmpty())
            continue;
        QString name = ownCaption(c);
        if (name.isEmpty())
            name = labelBefore(c);
        if (name.isEmpty())
            name = captionAround(c);
        // Set without the property, so later calls take this name as given and do not change it.
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}
