#pragma once
// A screen reader as the accessibility bus serves one: registered for every change the program
// tells a reader, it keeps the name it heard of each object and hears a new one only when an event
// tells it the name changed, and forgets an object it is told is gone. A name asked for the first
// time is read from the object. So are the states, kept alike: the bus tells a change of focus,
// and of being on screen only by a show or hide.
#include "framework/controls/Accessibility.h"
#include "framework/grids/Grids.h"
#include "tests/common/WindowClicks.h"
#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class TScreenReader
{
public:
    struct TEvent
    {
        QAccessible::Event Type;
        QAccessible::Id Object;
        QString Name;
        // Whether the object is a table's cell.
        bool Cell;
    };

    TScreenReader() : key_(AddReaderListener([this](QAccessibleEvent *E) { heard(E); })) {}
    ~TScreenReader() { RemoveReaderListener(key_); }
    TScreenReader(const TScreenReader &) = delete;
    TScreenReader &operator=(const TScreenReader &) = delete;

    // The name the reader says for I: the one it kept, else the object's own.
    QString Say(QAccessibleInterface *I)
    {
        if (!I)
            return QStringLiteral("<nothing>");
        const QAccessible::Id id = QAccessible::uniqueId(I);
        if (!names_.contains(id))
            names_[id] = I->text(QAccessible::Name);
        return names_[id];
    }
    QString Say(QWidget *W) { return Say(QAccessible::queryAccessibleInterface(W)); }
    // The states the reader holds for I.
    QAccessible::State Kept(QAccessibleInterface *I)
    {
        const QAccessible::Id id = QAccessible::uniqueId(I);
        if (!states_.contains(id))
            states_[id] = I->state();
        return states_[id];
    }
    // The focus widget's focused object: a grid's current cell, else the widget.
    QString SayFocus()
    {
        QAccessibleInterface *i = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QAccessibleInterface *child = i ? i->focusChild() : nullptr;
        return Say(child ? child : i);
    }
    // The events of a type told about the object I, each with the name it carried.
    QStringList Told(QAccessible::Event Type, QAccessibleInterface *I) const
    {
        QStringList names;
        const QAccessible::Id id = I ? QAccessible::uniqueId(I) : 0;
        for (const TEvent &e : events_)
            if (e.Type == Type && e.Object == id)
                names << e.Name;
        return names;
    }
    const QList<TEvent> &Events() const { return events_; }
    // Whether it was told an event of a type about the object Id.
    bool Heard(QAccessible::Event Type, QAccessible::Id Id) const
    {
        for (const TEvent &e : events_)
            if (e.Type == Type && e.Object == Id)
                return true;
        return false;
    }
    // How many events of a type it was told, of cells (Cells) or of other objects.
    int Count(QAccessible::Event Type, bool Cells = false) const
    {
        int n = 0;
        for (const TEvent &e : events_)
            n += e.Type == Type && e.Cell == Cells;
        return n;
    }
    void Forget() { events_.clear(); }

private:
    void heard(QAccessibleEvent *E)
    {
        QAccessibleInterface *i = E->accessibleInterface();
        if (!i)
            return;
        const QAccessible::Id id = QAccessible::uniqueId(i);
        const QString name = i->text(QAccessible::Name);
        events_.append({E->type(), id, name, i->tableCellInterface() != nullptr});
        if (E->type() == QAccessible::NameChanged)
            names_[id] = name;
        else if (E->type() == QAccessible::ObjectDestroyed) {
            names_.remove(id);
            states_.remove(id);
        }
        if (auto kept = states_.find(id); kept != states_.end()) {
            if (E->type() == QAccessible::Focus ||
                (E->type() == QAccessible::StateChanged &&
                 static_cast<QAccessibleStateChangeEvent *>(E)->changedStates().focused))
                kept->focused = i->state().focused;
            else if (E->type() == QAccessible::ObjectShow || E->type() == QAccessible::ObjectHide)
                kept->offscreen = E->type() == QAccessible::ObjectHide;
        }
    }

    int key_;
    QMap<QAccessible::Id, QString> names_;
    QMap<QAccessible::Id, QAccessible::State> states_;
    QList<TEvent> events_;
};

// What a reader hears as each cell of a table is given the focus: at once, as a reader asks, the
// cell's first row and column headers, as "<row header> / <column header>" ("<none>" for none),
// and whether the cell said it was off screen.
class TFocusLandings
{
public:
    struct TLanding
    {
        int Row, Col;
        QString Headers;
        bool OffScreen;
    };

    TFocusLandings() : key_(AddReaderListener([this](QAccessibleEvent *E) { landed(E); })) {}
    ~TFocusLandings() { RemoveReaderListener(key_); }
    TFocusLandings(const TFocusLandings &) = delete;
    TFocusLandings &operator=(const TFocusLandings &) = delete;

    QList<TLanding> Landings;

private:
    void landed(QAccessibleEvent *E)
    {
        QAccessibleInterface *cell = E->type() == QAccessible::Focus ? E->accessibleInterface() : nullptr;
        QAccessibleTableCellInterface *c = cell ? cell->tableCellInterface() : nullptr;
        if (!c)
            return;
        const auto first = [](const QList<QAccessibleInterface *> &Heads) {
            return Heads.isEmpty() ? QStringLiteral("<none>") : Heads.first()->text(QAccessible::Name);
        };
        Landings.append({c->rowIndex(), c->columnIndex(), first(c->rowHeaderCells()) + " / " + first(c->columnHeaderCells()),
                         bool(cell->state().offscreen)});
    }

    int key_;
};

// What a reader says of a grid's cell as the user clicks it, types Typed over it, leaves it (Up)
// and comes back (Down), and the new names it was told of the cell meanwhile.
struct TRetypedCell
{
    QString Before, After;
    QStringList Told;
};

inline TRetypedCell RetypeCell(TCustomGrid *G, int ACol, int ARow, const QString &Typed)
{
    TScreenReader reader;
    TRetypedCell heard;
    activateWindowOf(G->Widget());
    const TRect r = G->CellRect(ACol, ARow);
    windowClick(G->ClientWidget(), QPoint(r.Left + 5, r.Top + 5));
    heard.Before = reader.SayFocus();
    userTypes(Typed);
    userKey(Qt::Key_Up);
    userKey(Qt::Key_Down);
    heard.After = reader.SayFocus();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(G->Widget());
    heard.Told = reader.Told(QAccessible::NameChanged, table->tableInterface()->cellAt(ARow, ACol));
    return heard;
}
