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

// The titles a screen reader hears with a cell of a grid's table: its row headers, then its column
// headers, as "<row titles> / <column titles>".
inline QString AccessibleCellTitles(QWidget *W, int Row, int Col)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(W);
    QAccessibleTableInterface *t = i ? i->tableInterface() : nullptr;
    QAccessibleInterface *cell = t ? t->cellAt(Row, Col) : nullptr;
    QAccessibleTableCellInterface *c = cell ? cell->tableCellInterface() : nullptr;
    if (!c)
        return QStringLiteral("<no cell>");
    QStringList heard;
    for (QAccessibleInterface *h : c->rowHeaderCells())
        heard << h->text(QAccessible::Name);
    heard << QStringLiteral("/");
    for (QAccessibleInterface *h : c->columnHeaderCells())
        heard << h->text(QAccessible::Name);
    return heard.join(' ');
}
