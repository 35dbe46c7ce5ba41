#pragma once
// Puts a grid that is used again and again back to a new grid's state, so that no cell, size or
// hidden column of one use shows in the next.
class TProStringGrid;

// Every stored cell goes (those beyond the counts and in hidden columns and rows too), hidden
// columns and rows come back, and the grid is left Cols x Rows with the fixed counts given, every
// column and row at the default size.
void ResetGridTo(TProStringGrid &Grid, int Cols, int Rows, int FixedCols, int FixedRows);
