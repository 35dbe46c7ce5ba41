#pragma once
// What a refused open must give back: the matrix as it stood before the open touched the grid.
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"

#include <QStringList>
#include <vector>

// Empties every cell the grid holds, also those kept beyond lowered counts, and leaves it 1 x 1.
void EmptyCellStore(TProStringGrid *Grid);

// Every stored cell, the counts, the fixed rows and columns, the sizes and the current cell.
// Texts are shared, not copied, so taking one costs a pass over the cells and little memory.
class TMatrixSnapshot
{
public:
    explicit TMatrixSnapshot(TProStringGrid *Grid);
    void Restore() const;

private:
    TProStringGrid *grid_;
    int cols_, rows_, fixedCols_, fixedRows_, col_, row_, defaultColWidth_, defaultRowHeight_;
    TGridCoord extent_;
    std::vector<QStringList> cells_;
    std::vector<int> widths_, heights_;
};
