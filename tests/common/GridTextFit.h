#pragma once
// The cells of a plain string grid whose text is wider than its column, as the grid draws it (two
// pixels in from either edge), each named with its text and its column's width.
#include "framework/grids/Grids.h"
#include <QString>
#include <QStringList>

inline QStringList CellsCutInTheirColumns(TStringGrid *Grid)
{
    QStringList cut;
    Grid->Canvas()->Font()->Assign(Grid->Font());
    for (int c = 0; c < Grid->ColCount(); ++c)
        for (int r = 0; r < Grid->RowCount(); ++r)
            if (Grid->Canvas()->TextWidth(Grid->Cells(c, r)) + 4 > Grid->ColWidths(c))
                cut << QStringLiteral("%1 in a column %2 px wide").arg(Grid->Cells(c, r), QString::number(Grid->ColWidths(c)));
    return cut;
}
