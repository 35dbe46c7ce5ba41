// Moving on after Enter: the cell advance, the grid's key press (Esc, the Enter routing, the
// incremental go-to search) and the end of a special editor's edit by a key.
#include "grid/core/base/ProGrid.h"
#include <set>
#include <utility>

namespace {

// The editor types the framework's own in-place edit serves and that stay open after a
// control cell's advance.
bool KeepsFrameworkEditor(TEditorType t)
{
    // These types answer true, so AdvanceCell leaves the editor open after a control cell; every
    // other type has its editor hidden there.
    switch (t) {
    case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital: case edMixedCase:
    case edPassword: case edLowerCase: case edUpperCase: case edPositiveFloat:
        return true;
    default:
        return false;
    }
}

} // namespace

// One step of the walk from (c, r); Stop when the walk ends without a cell to go to.
bool TProStringGrid::AdvanceStep(int &c, int &r, bool Forward, const TPoint &Span, bool &Stop)
{
    // Both limits leave out the footer rows and the fixed right columns: with 10 rows and 1 footer
    // the last normal row is 10 - 1 - 1 = 8.
    const int lastNormalRow = RowCount() - FFixedFooters - 1;
    const int lastCol = ColCount() - FFixedRightCols - 1;
    if (Forward && FNavigation->AdvanceDirection() == adLeftRight) {
        // Span.X is the number of further columns the cell covers, so a merged cell is left in one
        // step: from column 2 with Span.X 1 the walk goes to 4.
        if (c + Span.X < lastCol) {
            c = c + Span.X + 1;
        } else if (r == lastNormalRow) {
            if (FNavigation->AdvanceInsert()) {
                bool CanAdd = true;
                CanAddRow(CanAdd);
                // Set before the answer is looked at: when CanAddRow refuses, the walk wraps
                // within the last row instead of leaving it.
                c = FirstEditCol();
                if (CanAdd) {
                    AddRow();
                    ++r;
                    if (OnAutoAddRow)
                        OnAutoAddRow(this, RowCount() - FFixedFooters - 1);
                    // A new row without one editable cell ends the walk, since going on would
                    // reach the last column again and add row after row.
                    bool any = false;
                    for (int k = FixedCols(); k < ColCount() && !any; ++k)
                        any = IsEditable(RealColIndex(k), r);
                    if (!any) {
                        Stop = true;
                        return false;
                    }
                }
            } else if (FNavigation->AdvanceOnEnterLoop()) {
                r = FixedRows();
                c = FirstEditCol();
            } else {
                // Neither inserting nor looping: the walk returns to the start of the same row.
                c = FirstEditCol();
            }
        } else {
            ++r;
            c = FirstEditCol();
        }
    } else if (Forward) {
        if (r == lastNormalRow) {
            // With 6 columns and 1 fixed on the right, column 3 leads to the top of column 4,
            // while from column 4 the test 4 + 1 != 5 fails and the walk is at its end.
            if (c + 1 != ColCount() - FFixedRightCols) {
                r = FixedRows();
                ++c;
                if (c >= ColCount())
                    c = FirstEditCol();
            } else if (FNavigation->AdvanceInsert()) {
                SetColCount(ColCount() + 1);
                c = c + Span.X + 1;
                r = FixedRows();
                if (OnAutoInsertCol)
                    OnAutoInsertCol(this, ColCount() - FFixedRightCols - 1);
                // A new column nobody may edit would only lead to another new column.
                bool any = false;
                for (int k = FixedRows(); k <= lastNormalRow && !any; ++k)
                    any = IsEditable(RealColIndex(c), k);
                if (!any) {
                    Stop = true;
                    return false;
                }
            } else {
                // The top-down walk starts over here whatever AdvanceOnEnterLoop says.
                r = FixedRows();
                c = FirstEditCol();
            }
            Repaint();
        } else {
            ++r;
        }
    } else if (FNavigation->AdvanceDirection() == adLeftRight) {
        if (c > FirstEditCol()) {
            --c;
        } else {
            // Backwards, the first row wraps to the last normal row, and nothing is inserted in
            // either direction of the walk.
            r = r > FixedRows() ? r - 1 : lastNormalRow;
            c = lastCol;
        }
    } else {
        if (r > FixedRows()) {
            --r;
        } else {
            c = c > FirstEditCol() ? c - 1 : lastCol;
            r = lastNormalRow;
        }
    }
    return true;
}

// Walks with AdvanceStep to the next cell that GetCellCanEdit accepts, asks the events, moves, and
// with InEdit opens the editor there. Force advances even with AdvanceOnEnter off. ACol and c are
// display columns, and A is the real column that the cell queries take.
void TProStringGrid::AdvanceCell(int ACol, int ARow, bool InEdit, bool Retry, bool Forward, bool AutoEdit, bool Force)
{
    if (!FNavigation->AdvanceOnEnter() && !Force)
        return;
    if (FMouseActions->RangeSelectAndEdit() && !Options().Contains(goEditing))
        SetOptions(Options() + goEditing);
    // A retry keeps the origin of the first attempt, which both events below report as the cell
    // being left.
    if (!Retry) {
        FAECol = ACol;
        FAERow = ARow;
    }
    const int c0 = ACol, r0 = ARow;
    FStartEditChar = QChar();
    int c = ACol, r = ARow;
    int A = RealColIndex(c);
    // Cells that cannot be edited are skipped; a walk that comes back to a cell it has tried
    // finds none and leaves the current cell alone.
    std::set<std::pair<int, int>> tried{{c, r}};
    for (;;) {
        // The span belongs to the cell being left, so it is read before AdvanceStep overwrites c
        // and r.
        const TPoint span = CellSpan(RealColIndex(c), r);
        bool stop = false;
        if (!AdvanceStep(c, r, Forward, span, stop) || stop)
            return;
        if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount())
            return;
        A = RealColIndex(c);
        bool CanEdit = true;
        GetCellCanEdit(A, r, CanEdit);
        // Tested before the set is, so a walk that comes round to an editable start cell ends on
        // it; only a cell that cannot be edited ends the walk as tried.
        if (CanEdit)
            break;
        if (!tried.insert({c, r}).second)
            return;
    }

    bool Allow = true;
    if (OnAutoAdvance)
        OnAutoAdvance(this, FAERow, FAECol, r, c, Allow);
    // Asked only once OnAutoAdvance has agreed; either handler can refuse the move.
    if (Allow && OnCellChanging)
        OnCellChanging(this, FAERow, FAECol, r, c, Allow);
    // Lowered on an exception as well, or the flag would stay up for later moves.
    FDisableChange = true;
    try {
        if (Allow && c >= 0 && r >= 0 && c < ColCount() && r < RowCount()) {
            // One move, so that no cell between the two is asked on the way.
            MoveColRow(c, r, true, true);
            SetCol(Col());
            SetRow(Row());
        } else {
            SelectCell(c0, r0);
        }
    } catch (...) {
        FDisableChange = false;
        throw;
    }
    FDisableChange = false;
    A = RealColIndex(c);

    if (!InEdit)
        return;
    const bool control = HasCellControl(A, r);
    // A control in the target cell opens the editor even when AutoEdit or AdvanceAutoEdit is off.
    if ((AutoEdit && FNavigation->AdvanceAutoEdit()) || control) {
        if (!IsEditable(A, r))
            return;
        ShowEditor();
        if (control) {
            FDisableChange = true;
            // The control cell is entered a second time, from the start cell. If that one holds no
            // control, a simulated press on the target follows.
            MoveColRow(c0, r0, true, false);
            MoveColRow(c, r, true, true);
            if (!HasCellControl(RealColIndex(c0), r0)) {
                SimulateLeftPress(c, r, true);
                if (FNavigation->AdvanceDirection() != adLeftRight)
                    HideEditor();
            }
            FDisableChange = false;
            bool again = true;
            if (OnCellChanging)
                OnCellChanging(this, r0, c0, Row(), Col(), again);
            // The type of the cell just left decides here, not that of the target; GetCellEditor
            // may replace the default passed in.
            TEditorType t = DefaultEditor();
            GetCellEditor(RealColIndex(c0), r0, t);
            if (!KeepsFrameworkEditor(t))
                HideEditor();
        }
    }
    // The row selection follows the move, leaving just the new current row selected.
    if (FMouseActions->DisjunctRowSelect()) {
        ClearRowSelect();
        SetRowSelect(Row(), true);
    }
}

// Setting Key to null marks it as used up. Keys not finished here pass the go-to search and end in
// TBaseGrid::KeyPress.
void TProStringGrid::KeyPress(QChar &Key)
{
    // The handler gets a copy, so nothing it does to the character changes Key.
    auto firePress = [this](QChar k) {
        if (OnKeyPress)
            OnKeyPress(this, k);
    };
    if (Key.unicode() == 27) {
        // There is text to restore only during an edit, be it the framework's editor or a special
        // one.
        if (Options().Contains(goEditing) && (EditorMode() || (FEditMode && FSpecialEditor)))
            RestoreCellText();
        firePress(Key);
        Key = QChar();
        return;
    }
    const int A = RealCol();
    if (Key == QChar('\r')) {
        if (!FNavigation->AdvanceOnEnter() && !IsEditable(A, Row())) {
            firePress(Key);
            Key = QChar();
            return;
        }
        const bool control = HasCellControl(A, Row());
        // With the focus on the grid itself and no control in the cell, Enter is not advanced here
        // but goes on to the base class. The control flag is read before the move and so describes
        // the cell being left.
        if (!Focused() || control) {
            AdvanceCell(Col(), Row(), EditMode(), false, true, false, false);
            if (!FNavigation->AdvanceAutoEdit()) {
                firePress(Key);
                Key = QChar();
                return;
            }
            if (control) {
                firePress(Key);
                if (FNavigation->AdvanceOnEnter())
                    ShowInplaceEdit();
                Key = QChar();
                return;
            }
        }
    }
    if (!Options().Contains(goEditing) && FNavigation->AutoGotoWhenSorted() && !Key.isNull()) {
        if (FNavigation->AutoGotoIncremental()) {
            // Code 8 is Backspace: typing B, E, Backspace searches for B, BE and B again.
            if (Key.unicode() == 8)
                FSearchInc.chop(1);
            else
                FSearchInc += Key;
            FSearchTics = 0;
        } else {
            FSearchInc = QString(Key);
        }
        const int found = FSearchInc.isEmpty() ? -1 : Search(FSearchInc.toUpper());
        // A miss drops the collected text, so the next key starts a new search instead of
        // extending one that cannot match.
        if (found < 0)
            FSearchInc.clear();
        else
            SetRow(found);
    }
    TBaseGrid::KeyPress(Key);
}

// Hides the editor, replays Tab or an arrow on the grid, then takes the focus and advances on
// Enter. FBlockFocus is up throughout, and AlwaysEdit is off from the focus change to the end of
// the advance, then gets its former value back.
void TProStringGrid::DoneInplaceEdit(Word Key, TShiftState Shift)
{
    FBlockFocus = true;
    FEditing = false;
    HideInplaceEdit();
    // The row is appended before the key is replayed, so that Down finds a row to move to.
    if (FNavigation->AppendOnArrowDown() && Key == VK_DOWN && IsLastNormalRow())
        AppendRow();
    // The key as if it had been pressed on the grid; its modifiers are those held now.
    (void)Shift;
    // The four arrow keys have consecutive codes: Left, Up, Right, Down.
    if (Key == VK_TAB || (Key >= VK_LEFT && Key <= VK_DOWN))
        Perform(WM_KEYDOWN, Key, 0);
    const bool alwaysEdit = FNavigation->AlwaysEdit();
    FNavigation->SetAlwaysEdit(false);
    if (CanFocus())
        SetFocus();
    if (Key == VK_RETURN)
        AdvanceCell(Col(), Row(), EditMode(), false, true, false, false);
    FNavigation->SetAlwaysEdit(alwaysEdit);
    FBlockFocus = false;
}
