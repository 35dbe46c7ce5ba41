// Tab navigation: moving from tab stop to tab stop with Tab and Shift+Tab, along the rows or down
// the columns, over merged and non-stop cells, appending a row at the end or handing the focus on
// to the next control of the parent.

#include "grid/core/base/ProGrid.h"
#include "framework/controls/Messages.h"
#include <algorithm>

namespace {

// Sets a flag for a scope and clears it on every way out.
class TFlagScope
{
public:
    explicit TFlagScope(bool &AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
};

} // namespace

int TProStringGrid::FirstEditCol()
{
    return FixedCols() == 0 && HasNodes() ? 1 : FixedCols();
}

int TProStringGrid::VisibleFixedRightCols()
{
    if (NumHiddenColumns() == 0)
        return FFixedRightCols;
    const int total = ColCount() + NumHiddenColumns();
    int visible = 0;
    for (int c = std::max(0, total - FFixedRightCols); c < total; ++c)
        if (!IsHiddenColumn(c))
            ++visible;
    return visible;
}

bool TProStringGrid::CanTabTo(int ACol, int ARow)
{
    if (!Options().Contains(goEditing))
        return !IsFixed(ACol, ARow);
    return IsEditable(RealColIndex(ACol), ARow);
}

int TProStringGrid::FirstTabCol(int ARow)
{
    for (int c = 0; c < ColCount(); ++c)
        if (CanTabTo(c, ARow))
            return c;
    return -1;
}

int TProStringGrid::LastTabCol(int ARow)
{
    for (int c = ColCount() - 1; c >= 0; --c)
        if (CanTabTo(c, ARow))
            return c;
    return -1;
}

void TProStringGrid::TabWrapToFirstRow()
{
    SetRow(FixedRows());
}

// Asks the changing hooks about a step into the next row at column NewCol (-1 when that row has
// no stop).
bool TProStringGrid::TabMayEnterRow(int NewCol)
{
    bool allow = true;
    if (OnRowChanging)
        OnRowChanging(this, Row(), Row() + 1, allow);
    if (OnCellChanging)
        OnCellChanging(this, Row(), Col(), Row() + 1, NewCol, allow);
    if (OnColChanging)
        OnColChanging(this, Col(), NewCol, allow);
    return allow;
}

void TProStringGrid::TabHandOver()
{
    if (Parent() && FNavigation->TabToNextAtEnd())
        PostMessage(Parent()->Handle(), WM_KEYDOWN, VK_TAB, 0);
}

// A step that lands where it may not stay runs again from there. The repetitions run in a loop
// here rather than nested, so that a long stretch of rows without a tab stop cannot exhaust the
// stack; a grid without any tab stop keeps its current cell.
void TProStringGrid::TabNavigate(bool Backward)
{
    if (FTabWalking)
        return;
    if (OnKeyDown) {
        Word key = VK_TAB;
        TShiftState shift;
        if (Backward)
            shift.Include(ssShift);
        OnKeyDown(this, key, shift);
        if (key != VK_TAB)
            return;  // the handler took the Tab
    }
    if (Col() == FLastTabCol && Row() == FLastTabRow)
        return;

    const int lastRow = RowCount() - FFixedFooters - 1;
    bool anyStop = false;
    for (int r = FixedRows(); r <= lastRow && !anyStop; ++r)
        anyStop = FirstTabCol(r) >= 0;
    if (!anyStop)
        return;

    {
        TFlagScope walking(FTabWalking);
        // Every repetition starts from another cell; the bound only ends a walk that would circle.
        const long long bound = (long long)(RowCount() + 2) * (ColCount() + 2);
        for (long long n = 0; n < bound; ++n) {
            if (n > 0 && Col() == FLastTabCol && Row() == FLastTabRow)
                break;
            FLastTabCol = Col();
            FLastTabRow = Row();
            bool again = false;
            TabStep(Backward, again);
            if (!again && Options().Contains(goEditing) && !IsEditable(RealColIndex(Col()), Row()))
                again = true;
            if (!again)
                break;
        }
    }
    if (FNavigation->AdvanceAutoEdit() && !HasCellControl(RealColIndex(Col()), Row()))
        ShowInplaceEdit();
    FLastTabCol = -1;
    FLastTabRow = -1;
    if (FNavigation->AlwaysEdit())
        SetFocus();
}

void TProStringGrid::TabStep(bool Backward, bool &Again)
{
    const int FC = FixedCols(), FR = FixedRows();
    const int N = ColCount() - VisibleFixedRightCols();
    const int lastRow = RowCount() - FFixedFooters - 1;
    const bool topBottom = FNavigation->TabAdvanceDirection() == adTopBottom;
    auto single = [this](int ACol, int ARow) {
        if (FIsDBVersion) {
            SetRow(ARow);
            SetCol(ACol);
        } else {
            SetSelection(GridRect(ACol, ARow, ACol, ARow));
        }
    };

    if (Backward && topBottom) {
        if (Row() > FR) {
            SetRow(Row() - 1);
        } else {
            SetRow(lastRow);
            SetCol(Col() > FirstEditCol() ? Col() - 1 : N - 1);
        }
        return;
    }

    if (Backward) {
        if (Col() > FirstEditCol()) {
            int b = 1;
            while (Col() - b >= FirstEditCol() &&
                   !(CanTabTo(Col() - b, Row()) && IsBaseCell(RealColIndex(Col() - b), Row())))
                ++b;
            if (Col() - b >= FirstEditCol()) {
                SetCol(Col() - b);
                return;
            }
            // The nearest row above with a stop, wrapping to the last normal row; a row without
            // one is passed over, as forward steps pass it over.
            int target = Row(), c = -1;
            for (int i = FR; i <= lastRow && c < 0; ++i) {
                target = target > FR ? target - 1 : lastRow;
                c = LastTabCol(target);
            }
            if (c >= 0)
                single(c, target);
        } else {
            int b = 1;
            while (N - b >= FC && !CanTabTo(N - b, Row()))
                ++b;
            // A row without a stop keeps the column.
            if (N - b >= FC)
                SetCol(N - b);
            SetRow(Row() > FR ? Row() - 1 : lastRow);
        }
        // Coming into a merged block from its right or from below, the step stops at its base cell:
        // the block is one stop.
        const int rc = RealColIndex(Col());
        if (IsMergedNonBaseCell(rc, Row())) {
            const TPoint base = BaseCell(rc, Row());
            SetCol(DisplColIndex(base.X));
            SetRow(base.Y);
        }
        return;
    }

    const TPoint span = CellSpan(RealColIndex(Col()), Row());
    if (topBottom) {
        if (Row() + span.Y + 1 < RowCount() - FFixedFooters) {
            SetRow(Row() + span.Y + 1);
        } else {
            TabWrapToFirstRow();
            if (Col() < N - 1) {
                SetCol(Col() + 1);
            } else {
                SetCol(FirstEditCol());
                TabHandOver();
            }
        }
        return;
    }

    const int X = span.X;
    if (Col() + X + 1 < N) {
        int c = 1;
        while (Col() + X + c < N && !CanTabTo(Col() + X + c, Row()))
            ++c;
        if (Col() + X + c < N) {
            SetCol(Col() + X + c);
            if (IsMergedNonBaseCell(RealColIndex(Col()), Row()))
                Again = true;
            return;
        }
        // No tab stop right of the current cell in this row.
        TFlagScope force(FForceSel);
        if (Row() < lastRow) {
            const int c2 = FirstTabCol(Row() + 1);
            if (TabMayEnterRow(c2)) {
                SetCol(c2 < 0 ? FC : c2);
                SetRow(Row() + 1);
            }
        } else {
            const int c2 = FirstTabCol(FR);
            if (c2 >= 0)
                single(c2, FR);
            TabHandOver();
        }
        return;
    }

    // The current cell is the last of its row.
    if (Row() < lastRow) {
        int c = FirstEditCol();
        while (c < N && !(IsBaseCell(RealColIndex(c), Row() + 1) && CanTabTo(c, Row() + 1)))
            ++c;
        if (c < N) {
            // The column moves first: a refused row change must not leave it moved alone.
            if (!TabMayEnterRow(c))
                return;
            {
                TFlagScope force(FForceSel);
                SetCol(c);
            }
            SetRow(Row() + 1);
            return;
        }
        for (int r = Row() + 2; r < RowCount(); ++r) {
            const int first = FirstTabCol(r);
            if (first != -1) {
                SetRow(r);
                SetCol(first);
                return;
            }
        }
        // Nothing further down: the next round takes the end-of-grid path from the last cell.
        SetRow(lastRow);
        SetCol(N - 1);
        Again = true;
        return;
    }

    if (FNavigation->TabToNextAtEnd() || !FNavigation->AdvanceInsert()) {
        TabWrapToFirstRow();
    } else {
        bool canAdd = true;
        CanAddRow(canAdd);
        if (canAdd) {
            if (FFloatingFooter->Visible()) {
                InsertRows(RowCount() - 1, 1, true);
                SetRow(RowCount() - 2);
            } else {
                SetRowCount(RowCount() + 1);
                SetRow(RowCount() - 1);
            }
            if (OnAutoAddRow)
                OnAutoAddRow(this, RowCount() - FFixedFooters - 1);
        } else {
            TabWrapToFirstRow();
        }
    }
    SetCol(FC);
    TabHandOver();
}
