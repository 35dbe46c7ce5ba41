#pragma once
// What a screen reader takes as a grid's titles (framework/grids/GridAccessible.cpp).
class TCustomGrid;

// The leading columns and rows whose cells title the others' for a reader: the fixed ones, unless
// the grid was told which (a table whose titles scroll and are edited with the rest); -1 stands
// for the fixed ones.
void SetAccessibleTitles(TCustomGrid *Grid, int Cols, int Rows);
int AccessibleTitleCols(const TCustomGrid *Grid);
int AccessibleTitleRows(const TCustomGrid *Grid);
