#pragma once
// A grid read as a screen reader reads it: through the accessible table of its window.
#include <QAccessible>
#include <QApplication>
#include <QList>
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

// Where a reader over the accessibility bus hears a table's cell, as "row R, column C: H" with H
// the header the reader is given for row R. The bus's bridge takes a cell by its index among the
// table's children and places a header child as Qt's own views lay out their headers (a row
// header: its index modulo the column count as its row, no column; a column header: its index as
// its column, no row), any other cell at its own row and column; the row's header is the first of
// the row headers of the row's first cell.
inline QString BusCellPlace(QWidget *W, int Row, int Col)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(W);
    QAccessibleTableInterface *t = i ? i->tableInterface() : nullptr;
    QAccessibleInterface *cell = t ? t->cellAt(Row, Col) : nullptr;
    if (!cell || !cell->tableCellInterface())
        return QStringLiteral("<no cell>");
    const int index = i->indexOfChild(cell);
    QAccessibleInterface *child = i->child(index);
    if (!child || !child->tableCellInterface())
        return QStringLiteral("<no child %1>").arg(index);
    int row = child->tableCellInterface()->rowIndex(), col = child->tableCellInterface()->columnIndex();
    if (child->role() == QAccessible::RowHeader) {
        row = index % t->columnCount();
        col = -1;
    } else if (child->role() == QAccessible::ColumnHeader) {
        row = -1;
        col = index;
    }
    QString header = QStringLiteral("<none>");
    QAccessibleInterface *first = row >= 0 ? t->cellAt(row, 0) : nullptr;
    const QList<QAccessibleInterface *> heads = first && first->tableCellInterface()
                                                    ? first->tableCellInterface()->rowHeaderCells()
                                                    : QList<QAccessibleInterface *>();
    if (!heads.isEmpty())
        header = heads.first()->text(QAccessible::Name);
    return QStringLiteral("row %1, column %2: %3").arg(row).arg(col).arg(header);
}
