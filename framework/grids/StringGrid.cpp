// TDrawGrid events and TStringGrid's cell store with its row and column string lists.
#include "framework/grids/Grids.h"
#include "framework/controls/Accessibility.h"
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// TDrawGrid

TDrawGrid::TDrawGrid(TComponent *AOwner) : TCustomGrid(AOwner) {}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    // Without a handler the call does nothing. TStringGrid comes here after its own drawing, so
    // the event serves both grids.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TDrawGrid::SelectCell(int ACol, int ARow)
{
    // The answer starts as yes and a handler may clear it, so a grid without a handler refuses no
    // cell.
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, can);
    return can;
}

QString TDrawGrid::GetEditText(int ACol, int ARow)
{
    // The handler fills the string in place. With no handler the editor text is empty; TStringGrid
    // overrides this to start from the stored cell.
    QString v;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, v);
    return v;
}

QString TDrawGrid::GetEditMask(int ACol, int ARow)
{
    QString v;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, v);
    return v;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::TopLeftChanged()
{
    TCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// ---------------------------------------------------------------------------------------------
// TStringGrid

namespace {

const QString kIndexOutOfRange = QStringLiteral("Grid index out of range");

} // namespace

TStringGrid::TStringGrid(TComponent *AOwner) : TDrawGrid(AOwner) {}

TStringGrid::~TStringGrid()
{
    // Runs in the destructor body, while the cell store and the row and column lists still exist;
    // they are destroyed only afterwards.
    DetachBridge();
}

QString TStringGrid::Cells(int ACol, int ARow) const
{
    // A null pointer from the store reads as empty text, so a caller cannot tell a cell without
    // stored text from one that holds an empty string.
    const QString *s = store_.Text(ACol, ARow);
    return s ? *s : QString();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString &Value)
{
    // Only negative indexes are refused here. A cell beyond the current column or row count goes
    // on to the store.
    if (ACol < 0 || ARow < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // A reader is told only of a text that changed (an edit writes its cell more than once).
    const bool retold = accessibleHearsTexts() && Cells(ACol, ARow) != Value;
    // The column count is the width a row written from the left is likely to reach.
    NoteContentChange();
    store_.SetText(ACol, ARow, Value, ColCount());
    InvalidateCell(ACol, ARow);
    // The comparison had to be made before the store was written: by now Cells returns the new
    // text and no change would be seen.
    if (retold)
        accessibleTextsChanged(ACol, ARow, ARow);
    // SetEditText raises editUpdate_ while it writes, so text that comes from the editor does not
    // invalidate that editor. Other writes to the cell being edited do.
    if (editUpdate_ == 0 && EditorMode() && ACol == Col() && ARow == Row())
        InvalidateEditor();
}

void TStringGrid::SetRowTexts(int ARow, std::vector<QString> Texts)
{
    if (ARow < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    NoteContentChange();
    store_.SetRowTexts(ARow, std::move(Texts));
    InvalidateRow(ARow);
    // Column -1 stands for the row as a whole. The old texts are not compared, so the row is
    // reported even when the new ones are equal.
    accessibleTextsChanged(-1, ARow, ARow);
    if (editUpdate_ == 0 && EditorMode() && ARow == Row())
        InvalidateEditor();
}

TObject *TStringGrid::Objects(int ACol, int ARow) const
{
    return store_.Object(ACol, ARow);
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject *Value)
{
    if (ACol < 0 || ARow < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // Only the store changes. Unlike SetCells, this neither invalidates the cell nor reports a
    // text change.
    NoteContentChange();
    store_.SetObject(ACol, ARow, Value);
}

void TStringGrid::MoveCellRow(int FromRow, int ToRow)
{
    if (FromRow < 0 || ToRow < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // Leaving before NoteContentChange keeps a move onto itself from counting as a change of
    // content.
    if (FromRow == ToRow)
        return;
    NoteContentChange();
    store_.MoveRow(FromRow, ToRow);
    // Just the two named rows are redrawn and reported here, while RowMoved reports the whole span
    // between its indexes.
    InvalidateRow(FromRow);
    InvalidateRow(ToRow);
    accessibleTextsChanged(-1, FromRow, FromRow);
    accessibleTextsChanged(-1, ToRow, ToRow);
}

void TStringGrid::SwapCellRows(int ARow1, int ARow2)
{
    if (ARow1 < 0 || ARow2 < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (ARow1 == ARow2)
        return;
    NoteContentChange();
    store_.SwapRows(ARow1, ARow2);
    InvalidateRow(ARow1);
    InvalidateRow(ARow2);
    accessibleTextsChanged(-1, ARow1, ARow1);
    accessibleTextsChanged(-1, ARow2, ARow2);
}

// Checks the whole order before it touches the store, so a refused order leaves the cells as they
// were.
void TStringGrid::PermuteCellRows(int First, const std::vector<int> &Order)
{
    const size_t n = Order.size();
    // The sum is taken in 64 bits because it may pass the int range. The last row, First + n - 1,
    // may be at most INT32_MAX: First 2147483647 is accepted with one entry and refused with two.
    if (First < 0 || int64_t(First) + int64_t(n) > int64_t(INT32_MAX) + 1)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // With n entries, each within 0 to n - 1 and none repeated, every value occurs exactly once.
    // {2, 0, 1} passes; {0, 2, 2} fails at the second 2 and {0, 3, 1} at the 3.
    std::vector<bool> seen(n);
    for (int i : Order) {
        if (i < 0 || size_t(i) >= n || seen[size_t(i)])
            throw EInvalidGridOperation(QStringLiteral("Row order is not a permutation"));
        seen[size_t(i)] = true;
    }
    // An empty order would otherwise give a rectangle that ends one row before it starts.
    if (n == 0)
        return;
    NoteContentChange();
    store_.PermuteRows(First, Order);
    // First 5 with three entries redraws rows 5 to 7 across the current columns.
    InvalidateRect(GridRect(0, First, ColCount() - 1, First + int(n) - 1));
    accessibleTextsChanged(-1, First, First + int(n) - 1);
}

size_t TStringGrid::StoredCellCount() const
{
    return store_.Count();
}

TGridCoord TStringGrid::StoredCellExtent() const
{
    return {store_.ColExtent(), store_.RowExtent()};
}

std::vector<TGridCoord> TStringGrid::StoredCellsIn(int ACol1, int ARow1, int ACol2, int ARow2) const
{
    std::vector<TGridCoord> cells;
    // The coordinates are gathered first, so a caller may change cells while it goes through the
    // result. VisitStoredObjects instead calls back during the store's own walk.
    store_.VisitCells(ACol1, ARow1, ACol2, ARow2, [&cells](int c, int r) { cells.push_back({c, r}); });
    return cells;
}

void TStringGrid::VisitStoredObjects(int ACol1, int ARow1, int ACol2, int ARow2,
                                     const std::function<void(int, int, TObject *)> &Visit) const
{
    store_.VisitObjects(ACol1, ARow1, ACol2, ARow2, Visit);
}

TStrings *TStringGrid::Rows(int Index)
{
    if (Index < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // The list is made on the first request and kept in rows_, so later calls return the same
    // pointer. The grid owns it and callers must not delete it. It stays bound to the row number,
    // not to the texts, when rows move.
    auto &p = rows_[Index];
    if (!p)
        p = std::make_unique<TStringGridStrings>(this, true, Index);
    return p.get();
}

TStrings *TStringGrid::Cols(int Index)
{
    if (Index < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // Kept and owned as in Rows, with false marking a list that runs down a column.
    auto &p = cols_[Index];
    if (!p)
        p = std::make_unique<TStringGridStrings>(this, false, Index);
    return p.get();
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    if (DefaultDrawing()) {
        const QString text = Cells(ACol, ARow);
        if (!text.isEmpty()) {
            // The background is already filled; a clear brush keeps the text from filling it again.
            TBrush *b = Canvas()->Brush();
            const TBrushStyle style = b->Style();
            b->SetStyle(bsClear);
            Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, text);
            // The canvas goes on to the OnDrawCell handler below, which should find the brush as
            // it was.
            b->SetStyle(style);
        }
    }
    // The handler runs after the default text and so paints over it.
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

QString TStringGrid::GetEditText(int ACol, int ARow)
{
    // The stored text is the starting value, which a handler may replace before the editor gets
    // it.
    QString v = Cells(ACol, ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, v);
    return v;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    ++editUpdate_;
    try {
        SetCells(ACol, ARow, Value);
    } catch (...) {
        // SetCells raises on a negative index. Without this step the count would stay up and later
        // writes would no longer refresh the editor.
        --editUpdate_;
        throw;
    }
    --editUpdate_;
    // The count is down again before the handler runs, so a handler that rewrites the cell through
    // SetCells does refresh the editor.
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::EndColumnMoves()
{
    // Only the call that brings the count to zero writes the gathered moves to the store. A call
    // with no deferral open is ignored.
    if (deferColMoves_ > 0 && --deferColMoves_ == 0)
        applyColumnMoves();
}

void TStringGrid::applyColumnMoves()
{
    if (pendingCols_.empty())
        return;
    NoteContentChange();
    store_.PermuteCols(pendingCols_);
    pendingCols_.clear();
    // Column moves touch every row, so the range runs from 0 to the highest row number.
    accessibleTextsChanged(-1, 0, INT32_MAX);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // While moves are deferred they are only gathered in pendingCols_, and the store is permuted
    // once at the end. With a handler set each move is carried out at once, because the handler
    // may read cells and must find them in their new places.
    if (deferColMoves_ > 0 && !OnColumnMoved) {
        const size_t need = size_t(std::max(FromIndex, ToIndex)) + 1;
        // New slots are filled with their own index, which means a column that has not moved.
        while (pendingCols_.size() < need)
            pendingCols_.push_back(int(pendingCols_.size()));
        // Slot i holds the stored column that now stands at i. From 0 1 2 3, moving 1 to 3 gives 0
        // 2 3 1, and moving 3 to 1 gives 0 3 1 2.
        const auto b = pendingCols_.begin();
        if (FromIndex < ToIndex)
            std::rotate(b + FromIndex, b + FromIndex + 1, b + ToIndex + 1);
        else if (FromIndex > ToIndex)
            std::rotate(b + ToIndex, b + FromIndex, b + FromIndex + 1);
    } else {
        // Gathered moves must reach the store first, since these indexes count the columns as they
        // stand after those moves.
        applyColumnMoves();
        NoteContentChange();
        store_.MoveColIndex(FromIndex, ToIndex);
        accessibleTextsChanged(-1, 0, INT32_MAX);
    }
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    NoteContentChange();
    store_.MoveRowIndex(FromIndex, ToIndex);
    // The rows between the two indexes shift by one as well: a move from 2 to 5 reports rows 2 to
    // 5.
    accessibleTextsChanged(-1, std::min(FromIndex, ToIndex), std::max(FromIndex, ToIndex));
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

// ---------------------------------------------------------------------------------------------
// TStringGridStrings

TGridCoord TStringGridStrings::cell(int Index) const
{
    // The bound is the grid's present size, so an index that was valid may stop being so when the
    // grid shrinks.
    if (Index < 0 || Index >= GetCount())
        ListIndexError(Index);
    // Index 3 of Rows(2) is column 3, row 2; index 3 of Cols(2) is column 2, row 3.
    return isRow_ ? TGridCoord{Index, index_} : TGridCoord{index_, Index};
}

int TStringGridStrings::GetCount() const
{
    return isRow_ ? grid_->ColCount() : grid_->RowCount();
}

QString TStringGridStrings::Get(int Index) const
{
    const TGridCoord c = cell(Index);
    return grid_->Cells(c.X, c.Y);
}

TObject *TStringGridStrings::GetObject(int Index) const
{
    const TGridCoord c = cell(Index);
    return grid_->Objects(c.X, c.Y);
}

void TStringGridStrings::Put(int Index, const QString &S)
{
    const TGridCoord c = cell(Index);
    grid_->SetCells(c.X, c.Y, S);
}

void TStringGridStrings::PutObject(int Index, TObject *AObject)
{
    const TGridCoord c = cell(Index);
    grid_->SetObjects(c.X, c.Y, AObject);
}

void TStringGridStrings::Insert(int, const QString &)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TStringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TStringGridStrings::Clear()
{
    // Texts and objects are emptied but the count stays, as it is the grid's own column or row
    // count.
    for (int i = 0, n = GetCount(); i < n; ++i) {
        Put(i, QString());
        PutObject(i, nullptr);
    }
}

int TStringGridStrings::Add(const QString &S)
{
    return AddObject(S, nullptr);
}

int TStringGridStrings::AddObject(const QString &S, TObject *AObject)
{
    // The list has a fixed length: adding fills its first empty cell.
    for (int i = 0, n = GetCount(); i < n; ++i) {
        if (Get(i).isEmpty() && !GetObject(i)) {
            // Empty text without an object leaves the cell free, so the next call picks the same
            // cell again.
            Put(i, S);
            PutObject(i, AObject);
            return i;
        }
    }
    // No cell was free. The grid is not enlarged to make room.
    throw EInvalidGridOperation(kIndexOutOfRange);
}

void TStringGridStrings::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TStrings *>(Source);
    if (!src) {
        TStrings::Assign(Source);
        return;
    }
    if (src == this)
        return;
    // Read the source first: it may be a row or column of the same grid that overlaps.
    const int n = GetCount();
    std::vector<std::pair<QString, TObject *>> items;
    // Reading stops at the shorter of the two lists, so surplus source entries are dropped.
    for (int i = 0; i < n && i < src->Count(); ++i)
        items.emplace_back(src->Strings(i), src->Objects(i));
    for (int i = 0; i < n; ++i) {
        // Cells past the end of the source are cleared: three strings assigned to a row of five
        // columns empty the last two.
        const bool has = size_t(i) < items.size();
        Put(i, has ? items[size_t(i)].first : QString());
        PutObject(i, has ? items[size_t(i)].second : nullptr);
    }
}
