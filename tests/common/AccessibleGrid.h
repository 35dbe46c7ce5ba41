#pragma once
// A grid read as a screen reader reads it: through the accessible table of its window.
#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

// The table's name, and its cells' texts with rows joined by "/" and cells by "|"; "<no table>"
// when the widget gives no table.
inline QString AccessibleTableName(QWidget *W)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(W);
    return i && i->tableInterface() ? i->text(QAccessible::Name) : QStringLiteral("<no table>");
}

inline QString AccessibleTableShape(QWidget *W)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(W);
    QAccessibleTableInterface *t = i ? i->tableInterface() : nullptr;
    if (!t)
        return QStringLiteral("<no table>");
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c) {
            QAccessibleInterface *cell = t->cellAt(r, c);
            cells << (cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>"));
        }
        rows << cells.join('|');
    }
    return rows.join('/');
}

// The name of the focus widget's focused object: the focused cell of a grid, else the widget.
inline QString FocusedAccessibleName()
{
    QWidget *w = QApplication::focusWidget();
    QAccessibleInterface *i = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    if (!i)
        return QStringLiteral("<no focus>");
    QAccessibleInterface *child = i->focusChild();
    return (child ? child : i)->text(QAccessible::Name);
}
