#include "framework/controls/Accessibility.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <vector>

namespace {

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

QString nameOf(QWidget *W)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(W);
    return i ? i->text(QAccessible::Name) : QString();
}

// The caption a control shows of its own: a page's tab, a panel's text.
QString ownCaption(TWinControl *C)
{
    if (dynamic_cast<TTabSheet *>(C) || dynamic_cast<TCustomGroupBox *>(C))
        return StripHotkey(C->Caption());
    return QString();
}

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

QString captionAround(TWinControl *C)
{
    for (TWinControl *p = C->Parent(); p && !dynamic_cast<TCustomForm *>(p); p = p->Parent())
        if (const QString s = ownCaption(p); !s.isEmpty())
            return s;
    return QString();
}

}  // namespace

void InstallFormAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(formInterface);
}

void NameControls(TWinControl *Root)
{
    std::vector<TWinControl *> list;
    Root->GetTabOrderList(list);
    for (TWinControl *c : list) {
        QWidget *w = c->Widget();
        // A control whose focus goes to an inner widget (a page control's tabs) is heard there.
        if (!w || !w->accessibleName().isEmpty() || w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            continue;
        // A combo's own name is the item it shows, not what it chooses.
        if (!dynamic_cast<TComboBox *>(c) && !nameOf(w).isEmpty())
            continue;
        QString name = ownCaption(c);
        if (name.isEmpty())
            name = labelBefore(c);
        if (name.isEmpty())
            name = captionAround(c);
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}
