// The selection as a rectangle and as text, running numbers, swapping two columns or rows, and
// the small hooks the input code calls.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"

void TProStringGrid::SelectCells(int FromCol, int FromRow, int ToCol, int ToRow)
{
    SetSelection(GridRect(FromCol, FromRow, ToCol, ToRow));
}


// Builds tab-separated columns and CR LF separated rows, with no break after the last row. With
// disjunct row selection the rows come from the row flags, but the columns still come from the
// selection rectangle.
QString TProStringGrid::SelectedText()
{
    TGridRect r = Selection();
    // Entire-row copying widens the rectangle to column 0, so the fixed columns are part of the
    // text as well.
    if (Options().Contains(goRowSelect) && FDragDropSettings->OleEntireRows()) {
        r.Left = 0;
        r.Right = ColCount() - 1;
    }
    // The corners of a selection may come in either order, so both axes are sorted before they
    // drive a loop.
    const int c1 = std::min(r.Left, r.Right), c2 = std::max(r.Left, r.Right);
    std::vector<int> rows;
    if (FMouseActions->DisjunctRowSelect()) {
        for (int row = FixedRows(); row < RowCount(); ++row)
            if (RowSelect(row))
                rows.push_back(row);
    } else {
        for (int row = std::min(r.Top, r.Bottom); row <= std::max(r.Top, r.Bottom); ++row)
            rows.push_back(row);
    }
    QString out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += QLatin1String("\r\n");
        for (int c = c1; c <= c2; ++c) {
            if (c > c1)
                out += QLatin1Char('\t');
            QString s = GetCellEx(c, rows[i]);
            // An opening brace followed by a backslash marks rich text; its markup must not reach
            // the result.
            if (s.contains(QLatin1String("{\\")))
                s = RichToPlainText(s);
            // A line break inside a cell would read as a new row when pasted, so such a text is
            // quoted when the Excel format is on.
            if (CountTextLines(s, true) > 1 && ExcelClipboardFormat())
                QuoteCSVMultiLine(s);
            out += s;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Running numbers

void TProStringGrid::AutoNumberCol(int ACol)
{
    if (RowCount() <= 0)
        return;
    // With FixedRows() 1, RowCount() 6 and no footers, last is 5. Start and offset 0 then number
    // rows 1 to 5 as 1 to 5.
    const int fr = FixedRows(), last = RowCount() - FFixedFooters - 1;
    for (int r = fr + AutoNumberStart(); r <= last; ++r) {
        const int v = r - fr + 1 + AutoNumberOffset();
        // Descending mirrors the row within the block: with fr 1 and last 5, r 1 writes its value
        // 1 into row 5 and r 5 writes 5 into row 1. A start above 0 therefore leaves out rows at
        // the bottom, not at the top.
        SetInts(ACol, AutoNumberDirection() == sdAscending ? r : fr + last - r, v);
    }
}

void TProStringGrid::AutoNumberRow(int ARow)
{
    if (ColCount() <= 0)
        return;
    // Same reckoning as in AutoNumberCol, with the fixed right columns in the part of the footers.
    const int fc = FixedCols(), last = ColCount() - FFixedRightCols - 1;
    for (int c = fc + AutoNumberStart(); c <= last; ++c) {
        const int v = c - fc + 1 + AutoNumberOffset();
        SetInts(AutoNumberDirection() == sdAscending ? c : fc + last - c, ARow, v);
    }
}

// ---------------------------------------------------------------------------------------------
// Swaps

void TProStringGrid::SwapCellControls(int A, int B, bool Column)
{
    // Controls keep their row as a real index, so shown rows are translated first; columns are
    // compared as given.
    const int ra = Column ? A : RealRowIndex(A), rb = Column ? B : RealRowIndex(B);
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *ci = FControlList->GetControl(i);
        // A reference into the item, so the assignments below move the control itself.
        int &at = Column ? ci->FX : ci->FY;
        if (at == ra)
            at = rb;
        else if (at == rb)
            at = ra;
    }
    CellControlsUpdate(false);
}

// Works on stored columns, hidden ones included; equal or out-of-range indexes are ignored without
// an error.
void TProStringGrid::SwapColumns(int ACol1, int ACol2)
{
    const int cols = ColCount() + FNumHidden;
    if (ACol1 == ACol2 || ACol1 < 0 || ACol2 < 0 || ACol1 >= cols || ACol2 >= cols)
        return;
    // Texts and cell objects trade places; the properties learn their new column.
    for (int r = 0; r < RowCount(); ++r) {
        // Text and object are held aside before column one is overwritten. Only the pointers
        // change cells, so nothing is freed or copied.
        const QString t = GetGridCell(ACol1, r);
        TObject *o = GetGridObject(ACol1, r);
        SetGridCell(ACol1, r, GetGridCell(ACol2, r));
        SetGridObject(ACol1, r, GetGridObject(ACol2, r));
        SetGridCell(ACol2, r, t);
        SetGridObject(ACol2, r, o);
        if (auto *p = dynamic_cast<TCellProperties *>(GetGridObject(ACol1, r)))
            p->SetOwnerCol(ACol1);
        if (auto *p = dynamic_cast<TCellProperties *>(GetGridObject(ACol2, r)))
            p->SetOwnerCol(ACol2);
    }
    // Widths are exchanged only if both columns lie within the shown count.
    if (ACol1 < ColCount() && ACol2 < ColCount()) {
        const int w = ColWidths(ACol1);
        SetColWidths(ACol1, ColWidths(ACol2));
        SetColWidths(ACol2, w);
    }
    // The sort column follows its data. The else matters: two independent tests would turn the
    // column back again.
    if (FSortSettings->Column() == ACol1)
        FSortSettings->SetColumn(ACol2);
    else if (FSortSettings->Column() == ACol2)
        FSortSettings->SetColumn(ACol1);
    SwapCellControls(ACol1, ACol2, true);
    Invalidate();
}

void TProStringGrid::SwapRows(int ARow1, int ARow2)
{
    if (ARow1 == ARow2 || ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount() || ARow2 >= RowCount())
        return;
    // The cells move first; the loop below then tells the properties found in both rows where they
    // now stand, hidden columns included.
    SwapCellRows(ARow1, ARow2);
    const int cols = ColCount() + FNumHidden;
    for (int c = 0; c < cols; ++c) {
        if (auto *p = dynamic_cast<TCellProperties *>(GetGridObject(c, ARow1)))
            p->SetOwnerRow(ARow1);
        if (auto *p = dynamic_cast<TCellProperties *>(GetGridObject(c, ARow2)))
            p->SetOwnerRow(ARow2);
    }
    const int h = RowHeights(ARow1);
    SetRowHeights(ARow1, RowHeights(ARow2));
    SetRowHeights(ARow2, h);
    SwapCellControls(ARow1, ARow2, false);
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Hooks

void TProStringGrid::AutoInsertRow(int ARow)
{
    // Without nodes a plain insert will do. With nodes the parent decides: -1 means a row outside
    // any node, anything else a child row.
    if (FNumNodes == 0) {
        InsertRows(ARow, 1, true);
        return;
    }
    if (GetParentRow(ARow) == -1)
        InsertNormalRow(RealRowIndex(ARow));
    else
        InsertChildRow(RealRowIndex(ARow), 0);
}

void TProStringGrid::AutoDeleteRow(int ARow)
{
    if (FNumNodes > 0) {
        if (GetParentRow(ARow) == -1)
            RemoveNormalRow(ARow);
        else
            RemoveChildRow(RealRowIndex(ARow));
    } else if (RowCount() - FixedRows() - FFixedFooters == 1 && !FFixedRowAlways) {
        // The last remaining normal row is emptied instead of removed: 2 rows with 1 fixed and no
        // footers leave 1, so the row stays unless FFixedRowAlways is set.
        ClearRows(ARow, 1);
    } else {
        FreeAndDeleteRows(ARow, 1);
    }
    // Runs after the removal, so ARow may by now name the row that moved up.
    if (OnAutoDeleteRow)
        OnAutoDeleteRow(this, ARow);
}

void TProStringGrid::FixedEdit(int ACol, int ARow, TGridFixedCellEditor &AEditor, TStrings *Values)
{
    if (OnFixedEdit)
        OnFixedEdit(this, ACol, ARow, AEditor, Values);
}

void TProStringGrid::SelectionChanged(int ALeft, int ATop, int ARight, int ABottom)
{
    if (FLook == glVista || FLook == glWin7 || FLook == glOffice2007)
        RepaintRect(TRect(ALeft, ATop, ARight, ABottom));
    if (OnSelectionChanged)
        OnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}
