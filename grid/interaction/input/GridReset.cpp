#include "grid/interaction/input/GridReset.h"
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"
#include <algorithm>

void ResetGridTo(TProStringGrid &Grid, int Cols, int Rows, int FixedCols, int FixedRows)
{
    Grid.UnHideColumnsAll();
    Grid.UnHideRowsAll();
    // The counts first reach every stored cell, so that the clear takes them all.
    const TGridCoord extent = Grid.StoredCellExtent();
    Grid.SetColCount(std::max(Grid.ColCount(), extent.X));
    Grid.SetRowCount(std::max(Grid.RowCount(), extent.Y));
    Grid.ClearAll();
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(0);
    Grid.SetColCount(Cols);
    Grid.SetRowCount(Rows);
    Grid.SetFixedCols(FixedCols);
    Grid.SetFixedRows(FixedRows);
    for (int c = 0; c < Cols; ++c)
        Grid.SetColWidths(c, Grid.DefaultColWidth());
    for (int r = 0; r < Rows; ++r)
        Grid.SetRowHeights(r, Grid.DefaultRowHeight());
}
