#include "grid/interaction/input/GridReset.h"
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"
#include <algorithm>
#include <vector>

void ResetGridTo(TProStringGrid &Grid, int Cols, int Rows, int FixedCols, int FixedRows)
{
    // The counts, fixed counts and sizes settle once, at the end.
    const TGridLayout Layout(Grid);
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
    Grid.SetColWidthsFrom(0, std::vector<int>(size_t(std::max(Cols, 0)), Grid.DefaultColWidth()));
    Grid.SetRowHeightsFrom(0, std::vector<int>(size_t(std::max(Rows, 0)), Grid.DefaultRowHeight()));
}
