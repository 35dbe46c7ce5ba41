// Disjunct row and column selection, modified and disabled rows, the hidden selection and the
// small moves of the focused cell; repainting of rows, columns and rectangles.
#include "grid/core/base/ProGrid.h"
#include <algorithm>
#include <cstdlib>

namespace {

// Only ever lengthens the list. Existing flags stay, new ones start as 0, and a zero or negative
// count changes nothing.
void Grow(std::vector<uint8_t> &list, int Count)
{
    if (Count > 0 && list.size() < size_t(Count))
        list.resize(size_t(Count), 0);
}

void GrowInts(TIntList &list, int Count)
{
    // The base Add takes a raw pointer; a null entry reads back as the integer 0, which stands for
    // not modified and for enabled.
    while (list.Count() < Count)
        list.TList::Add(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Disjunct rows

bool TProStringGrid::RowSelect(int ARow)
{
    // The limit takes in the hidden rows, because the flags may be kept by real row index, which
    // can exceed RowCount().
    if (ARow >= RowCount() + NumHiddenRows() || ARow < 0)
        throw EProGridError(QStringLiteral("Invalid row ") + QString::number(ARow) + QStringLiteral(" accessed"));
    if (FMouseActions->DisjunctRowSelect()) {
        // Even a query lengthens the list, so a row that was never flagged reads as not selected.
        Grow(FRowSelect, ARow + 1);
        return FRowSelect[size_t(ARow)] != 0;
    }
    // Without disjunct selection the flags play no part; the rectangle decides, whichever way it
    // was dragged.
    const TGridRect s = Selection();
    const int top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
    return ARow >= top && ARow <= bottom;
}

void TProStringGrid::SetRowSelect(int ARow, bool Value)
{
    // The upper limit is waived while the grid has nothing but fixed rows; a negative row is
    // refused in any case.
    if (ARow < 0 || (ARow >= RowCount() + NumHiddenRows() && RowCount() > FixedRows()))
        throw EProGridError(QStringLiteral("Invalid row accessed"));
    // A row beyond the list counts as not selected.
    const bool state = size_t(ARow) < FRowSelect.size() && FRowSelect[size_t(ARow)];
    bool allow = true;
    // The handler is asked only about a real change and can refuse it while flag, list and screen
    // are still untouched.
    if (state != Value && OnRowDisjunctSelect)
        OnRowDisjunctSelect(this, ARow, Value, allow);
    if (!allow)
        return;
    // The list must grow before the reference below is taken, since a resize may move the
    // elements.
    Grow(FRowSelect, ARow + 1);
    uint8_t &entry = FRowSelect[size_t(ARow)];
    if (Value) {
        if (!entry)
            RepaintRow(ARow);
        entry = 1;
        // FSelectedRows keeps the rows in the order they were selected, without duplicates, and
        // must agree with the flags.
        if (!FSelectedRows->HasValue(ARow))
            FSelectedRows->Add(ARow);
    } else {
        if (entry)
            RepaintRow(ARow);
        entry = 0;
        FSelectedRows->DeleteValue(ARow);
    }
    // Fires after an accepted call even if the row already had the wanted state, unlike the
    // question asked above.
    if (OnRowDisjunctSelected)
        OnRowDisjunctSelected(this, ARow);
}

int TProStringGrid::RowSelectCount() const
{
    if (FMouseActions->DisjunctRowSelect()) {
        // Flags left beyond the shown and hidden rows are not counted. The inner maximum keeps a
        // negative sum from turning into a huge unsigned number.
        const size_t n = std::min(size_t(std::max(RowCount() + NumHiddenRows(), 0)), FRowSelect.size());
        return int(std::count_if(FRowSelect.begin(), FRowSelect.begin() + std::ptrdiff_t(n), [](uint8_t v) { return v != 0; }));
    }
    const TGridRect s = Selection();
    // The difference may be negative in an upward selection: Top 7 and Bottom 3 give 4 + 1 = 5
    // rows.
    return std::abs(s.Bottom - s.Top) + 1;
}

// Translates a shown row into its place in FRowSelect: the real index if the selection is
// persistent, so that it outlasts hiding, otherwise the shown index itself. Callers that loop over
// shown rows need this before touching a flag.
int TProStringGrid::RowSelectFlagIndex(int r) const
{
    return FMouseActions->RowSelectPersistent() ? RealRowIndex(r) : r;
}

void TProStringGrid::SelectRows(int RowIndex, int RCount)
{
    // The block is cut at the last row: 10 rows, start 8 and count 5 leave 2.
    if (RowIndex + RCount > RowCount())
        RCount = RowCount() - RowIndex;
    if (!FMouseActions->DisjunctRowSelect()) {
        SetSelection(GridRect(FixedCols(), RowIndex, ColCount() - 1, RowIndex + RCount - 1));
    } else {
        for (int r = RowIndex; r < RowIndex + RCount; ++r) {
            const int rr = RowSelectFlagIndex(r);
            if (rr < RowCount())
                SetRowSelect(rr, true);
        }
    }
    // The row indicator is drawn in column 0, which the row selection alone need not repaint.
    if (!FRowIndicator->Empty())
        RepaintCol(0);
}

void TProStringGrid::UnSelectRows(int RowIndex, int RCount)
{
    // A plain rectangle cannot lose single rows, so nothing happens without disjunct selection.
    if (!FMouseActions->DisjunctRowSelect())
        return;
    for (int r = RowIndex; r < RowIndex + RCount; ++r) {
        const int rr = RowSelectFlagIndex(r);
        if (rr < RowCount())
            SetRowSelect(rr, false);
    }
}

// Drops the whole selection without asking or telling the two row events. The flags are zeroed in
// place, so the list keeps its length.
void TProStringGrid::ClearRowSelect()
{
    for (size_t r = 0; r < FRowSelect.size(); ++r) {
        if (FRowSelect[r])
            RepaintRow(int(r));
        FRowSelect[r] = 0;
    }
    FSelectedRows->Clear();
}

// Turns the rectangle into row flags. With AllRows the rows outside it are deselected too; without
// it they keep their state, so the rectangle adds to the selection. Each row passes through
// SetRowSelect, and a handler may refuse it.
void TProStringGrid::SelectionToRowSelect(bool AllRows)
{
    const TGridRect s = Selection();
    const int top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
    for (int c = FixedRows(); c < RowCount(); ++c) {
        const bool inside = c >= top && c <= bottom;
        if (inside || AllRows)
            SetRowSelect(RowSelectFlagIndex(c), inside);
    }
    // SetRowSelect repaints by flag index, which need not be the shown row once rows are hidden,
    // so the whole grid is redrawn.
    if (NumHiddenRows() > 0)
        Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Disjunct columns

bool TProStringGrid::ColSelect(int ACol)
{
    if (ACol < 0 || ACol >= ColCount())
        throw EProGridError(QStringLiteral("Invalid column accessed"));
    // As with rows, a query may lengthen the list; here the index is the shown column, without
    // translation.
    Grow(FColSelect, ACol + 1);
    return FColSelect[size_t(ACol)] != 0;
}

void TProStringGrid::SetColSelect(int ACol, bool Value)
{
    if (ACol < 0 || ACol >= ColCount())
        throw EProGridError(QStringLiteral("Invalid column accessed"));
    Grow(FColSelect, ACol + 1);
    uint8_t &entry = FColSelect[size_t(ACol)];
    // Columns have no events to ask or tell; a repaint is asked for only on a real change.
    if (Value != (entry != 0))
        RepaintCol(ACol);
    entry = Value ? 1 : 0;
}

int TProStringGrid::ColSelectCount() const
{
    if (FMouseActions->DisjunctColSelect())
        return int(std::count_if(FColSelect.begin(), FColSelect.end(), [](uint8_t v) { return v != 0; }));
    const TGridRect s = Selection();
    return s.Right - s.Left + 1;
}

void TProStringGrid::SelectCols(int ColIndex, int CCount)
{
    if (!FMouseActions->DisjunctColSelect()) {
        SetSelection(GridRect(ColIndex, FixedRows(), ColIndex + CCount - 1, RowCount() - 1));
        return;
    }
    // The flags stop at the last column, however large the count is.
    for (int c = ColIndex; c < ColIndex + CCount && c < ColCount(); ++c)
        SetColSelect(c, true);
}

void TProStringGrid::UnSelectCols(int ColIndex, int CCount)
{
    if (!FMouseActions->DisjunctColSelect())
        return;
    for (int c = ColIndex; c < ColIndex + CCount && c < ColCount(); ++c)
        SetColSelect(c, false);
}

void TProStringGrid::ClearColSelect()
{
    for (size_t c = 0; c < FColSelect.size(); ++c) {
        if (FColSelect[c])
            RepaintCol(int(c));
        FColSelect[c] = 0;
    }
}

// Column counterpart of SelectionToRowSelect: AllCols also deselects what lies outside the
// rectangle, otherwise the selection only grows.
void TProStringGrid::SelectionToColSelect(bool AllCols)
{
    const TGridRect s = Selection();
    const int left = std::min(s.Left, s.Right), right = std::max(s.Left, s.Right);
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const bool inside = c >= left && c <= right;
        if (inside || AllCols)
            SetColSelect(c, inside);
    }
}

// Takes both columns before both rows, unlike SelectCells. The rectangle is set last so that it
// prevails over whatever moving the current cell does to the selection.
void TProStringGrid::SelectRange(int FromCol, int ToCol, int FromRow, int ToRow)
{
    SetRow(ToRow);
    SetCol(ToCol);
    SetSelection(GridRect(FromCol, FromRow, ToCol, ToRow));
}

// ---------------------------------------------------------------------------------------------
// Modified and disabled rows

bool TProStringGrid::RowModified(int ARow) const
{
    // A row past the end of the list was never marked and counts as unmodified.
    return ARow >= 0 && ARow < FModifiedRows->Count() && FModifiedRows->GetInteger(ARow) == 1;
}

void TProStringGrid::SetRowModified(int ARow, bool Value)
{
    if (ARow < 0)
        return;
    // Rows up to ARow are filled in as unmodified, so the list may stay shorter than the grid.
    GrowInts(*FModifiedRows, ARow + 1);
    FModifiedRows->SetInteger(ARow, Value ? 1 : 0);
    RepaintCell(0, ARow);
}

int TProStringGrid::ModifiedRowCount() const
{
    int n = 0;
    for (int i = 0; i < FModifiedRows->Count(); ++i)
        if (FModifiedRows->GetInteger(i) == 1)
            ++n;
    return n;
}

bool TProStringGrid::RowEnabled(int ARow) const
{
    // The list stores the opposite of the question: 1 is disabled, while 0 or a missing entry is
    // enabled. New rows are therefore enabled without being entered.
    return ARow < 0 || ARow >= FEnabledRows->Count() || FEnabledRows->GetInteger(ARow) == 0;
}

void TProStringGrid::SetRowEnabled(int ARow, bool Value)
{
    if (ARow < 0)
        return;
    if (ARow == Row()) {
        // The search starts at the first normal row, not below ARow; if no other row is enabled,
        // the current row stays.
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (r != ARow && RowEnabled(r)) {
                SetRow(r);
                break;
            }
    }
    // From here on inserting and deleting rows also shifts FEnabledRows, so that a disabled state
    // stays with its row.
    FUseEnabledRows = true;
    GrowInts(*FEnabledRows, ARow + 1);
    FEnabledRows->SetInteger(ARow, Value ? 0 : 1);
    RepaintRow(ARow);
}

// ---------------------------------------------------------------------------------------------
// Selection, focused cell

void TProStringGrid::SetSelection(const TGridRect &Value)
{
    TBaseGrid::SetSelection(Value);
    // Row 0 and column 0 show the position of the active cell, so they are redrawn with each
    // change of the selection.
    if (FActiveCellShow) {
        InvalidateRow(0);
        InvalidateCol(0);
    }
}

void TProStringGrid::SetActiveCellShow(bool v)
{
    if (FActiveCellShow == v)
        return;
    FActiveCellShow = v;
    Invalidate();
}

void TProStringGrid::SetRowIndicator(TBitmap *v)
{
    FRowIndicator->Assign(v);
    Invalidate();
}

// Hides the selection by parking it one past the last column and row, after saving it for
// UnHideSelection. In a grid of 5 columns and 10 rows it goes to column 5, row 10, so code that
// uses Col() or Row() must bring it back first.
void TProStringGrid::HideSelection()
{
    FOldSelection = Selection();
    SetSelection(GridRect(ColCount(), RowCount(), ColCount(), RowCount()));
    FSelHidden = true;
}

void TProStringGrid::UnHideSelection()
{
    FSelHidden = false;
    // The grid may have shrunk meanwhile; the saved rectangle is used only if its upper left
    // corner still exists.
    if (FOldSelection.Top < RowCount() && FOldSelection.Left < ColCount()) {
        SetSelection(FOldSelection);
        return;
    }
    // If all rows are fixed, the first normal row would be past the end: with 1 row and 1 fixed
    // row the index would be 1, so 0 is taken. Columns likewise.
    const int t = (FixedRowAlways() && FixedRows() == RowCount()) ? 0 : FixedRows();
    const int l = (FixedColAlways() && FixedCols() == ColCount()) ? 0 : FixedCols();
    SetSelection(GridRect(l, t, l, t));
}

void TProStringGrid::GotoCell(int ACol, int ARow)
{
    SetRow(ARow);
    SetCol(ACol);
}

void TProStringGrid::EditCell(int ACol, int ARow)
{
    // The grid takes the focus and moves to the cell before the editor opens, since the editor
    // belongs to the current cell.
    if (CanFocus())
        SetFocus();
    GotoCell(ACol, ARow);
    ShowInplaceEdit();
}

void TProStringGrid::UpdateEditMode()
{
    // The answer is dropped; the call is made for what the check does on the way.
    CanSelectCell(Col(), Row());
}

// Exchanges text and object of two cells by stored position. Both are held aside first, because
// the next two calls overwrite them.
void TProStringGrid::SwapCells(const TGridCoord &FromCell, const TGridCoord &ToCell)
{
    const QString text = GetGridCell(FromCell.X, FromCell.Y);
    TObject *obj = GetGridObject(FromCell.X, FromCell.Y);
    SetGridCell(FromCell.X, FromCell.Y, GetGridCell(ToCell.X, ToCell.Y));
    SetGridObject(FromCell.X, FromCell.Y, GetGridObject(ToCell.X, ToCell.Y));
    SetGridCell(ToCell.X, ToCell.Y, text);
    SetGridObject(ToCell.X, ToCell.Y, obj);
}

// ---------------------------------------------------------------------------------------------
// Repainting

void TProStringGrid::RepaintRow(int ARow)
{
    if (ARow < 0 || IsDestroying())
        return;
    // The range runs one column past those counted as visible, so that a partly visible one at the
    // edge is redrawn too.
    InvalidateRect(GridRect(0, ARow, LeftCol() + VisibleColCount(), ARow));
}

void TProStringGrid::RepaintCol(int ACol)
{
    if (ACol < 0 || IsDestroying())
        return;
    InvalidateRect(GridRect(ACol, TopRow(), ACol, TopRow() + VisibleRowCount()));
}

void TProStringGrid::RepaintRect(const TRect &r)
{
    // A negative bound does not name a cell, so there is nothing to redraw.
    if (r.Left < 0 || r.Top < 0 || r.Right < 0 || r.Bottom < 0)
        return;
    const int right = std::min(VisibleColCount() + FixedCols(), r.Right);
    const TRect a = TCustomGrid::CellRect(r.Left, r.Top);
    const TRect b = TCustomGrid::CellRect(right, r.Bottom);
    // A corner that is scrolled out of view has an empty rectangle and cannot bound an area; the
    // whole grid is redrawn then.
    if (a.IsEmpty() || b.IsEmpty())
        Invalidate();
    else
        InvalidateRect(GridRect(r.Left, r.Top, right, r.Bottom));
}
