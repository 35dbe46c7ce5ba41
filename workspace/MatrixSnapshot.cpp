/*
 * Keeps a grid's whole state in memory and writes it back over whatever the grid has become since.
 * The constructor only reads the grid; Restore empties it, refills the cells, and sets counts,
 * sizes and current cell afterwards. The snapshot holds the grid by pointer, so the grid must
 * outlive it.
 */
#include "workspace/MatrixSnapshot.h"

#include <algorithm>

void EmptyCellStore(TProStringGrid *Grid)
{
    const TGridCoord extent = Grid->StoredCellExtent();
    // Raised first, so that cells beyond lowered counts lie inside the grid when Clear runs: 3
    // columns with an extent of 5 become 5.
    Grid->SetColCount(std::max(Grid->ColCount(), extent.X));
    Grid->SetRowCount(std::max(Grid->RowCount(), extent.Y));
    Grid->Clear();
    Grid->SetColCount(1);
    Grid->SetRowCount(1);
}

TMatrixSnapshot::TMatrixSnapshot(TProStringGrid *Grid)
    : grid_(Grid), cols_(Grid->ColCount()), rows_(Grid->RowCount()), fixedCols_(Grid->FixedCols()),
      fixedRows_(Grid->FixedRows()), col_(Grid->Col()), row_(Grid->Row()), defaultColWidth_(Grid->DefaultColWidth()),
      defaultRowHeight_(Grid->DefaultRowHeight()), extent_(Grid->StoredCellExtent())
{
    const TStringGrid *store = Grid;
    cells_.resize(static_cast<size_t>(extent_.Y));
    // Runs to the stored extent, not the counts, so texts kept beyond lowered counts are saved
    // too.
    for (int r = 0; r < extent_.Y; ++r)
        for (int c = 0; c < extent_.X; ++c)
            cells_[static_cast<size_t>(r)] << store->Cells(c, r);
    for (int c = 0; c < cols_; ++c)
        widths_.push_back(Grid->ColWidths(c));
    for (int r = 0; r < rows_; ++r)
        heights_.push_back(Grid->RowHeights(r));
}

void TMatrixSnapshot::Restore() const
{
    TGridUpdateLock update(grid_);
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(0);
    EmptyCellStore(grid_);
    grid_->SetColCount(std::max(cols_, extent_.X));
    grid_->SetRowCount(std::max(rows_, extent_.Y));
    TStringGrid *store = grid_;
    for (int r = 0; r < extent_.Y; ++r)
        for (int c = 0; c < extent_.X; ++c)
            store->TStringGrid::SetCells(c, r, cells_[static_cast<size_t>(r)][c]);
    // Lowered only after the writes, which needed the whole extent inside the grid.
    grid_->SetColCount(cols_);
    grid_->SetRowCount(rows_);
    grid_->SetFixedCols(fixedCols_);
    grid_->SetFixedRows(fixedRows_);
    // The defaults come before the single widths and heights, so that the saved sizes have the
    // last word.
    grid_->SetDefaultColWidth(defaultColWidth_);
    grid_->SetDefaultRowHeight(defaultRowHeight_);
    for (int c = 0; c < cols_; ++c)
        grid_->SetColWidths(c, widths_[static_cast<size_t>(c)]);
    for (int r = 0; r < rows_; ++r)
        grid_->SetRowHeights(r, heights_[static_cast<size_t>(r)]);
    grid_->SetCol(col_);
    grid_->SetRow(row_);
}
