#pragma once
// What a screen reader takes as a grid's titles (framework/grids/GridAccessible.cpp).
#include <QStringList>

class TCustomGrid;

// The leading columns and rows whose cells title the others' for a reader: the fixed ones, unless
// the grid was told which (a table whose titles scroll and are edited with the rest); -1 stands
// for the fixed ones. Several title columns (rows) are heard as one header that names each.
void SetAccessibleTitles(TCustomGrid *Grid, int Cols, int Rows);
// What a reader hears as the headers of the columns of a grid that shows no title row (a column
// of values that its page alone names); the grid shows nothing of them.
void SetAccessibleColumnTitles(TCustomGrid *Grid, const QStringList &Titles);
int AccessibleTitleCols(const TCustomGrid *Grid);
int AccessibleTitleRows(const TCustomGrid *Grid);
