// Moving columns and rows with everything that belongs to them (widths, hidden columns and rows,
// sort state, current column, cell controls, a synchronised grid), addressing columns by their
// place of origin, and the hint of the cell under the mouse.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/Messages.h"
#include <algorithm>
#include <cstdint>
#include <vector>

// Takes a column or row to a new place and carries along the state that is stored by its index.
// MoveColumn and MoveRow check the indexes, set FDirectMove and call ColumnMoved or RowMoved,
// which the base grid's own drag also reaches, but with the flag clear. That flag decides whether
// sizes still have to be moved here or have been moved already. Column code works with two
// numberings, the index on screen and the one from RealColIndex, and FColumnOrder links a column's
// present position to its origin. The hint code uses the same split: screen index for geometry,
// real index for content.
QString HintFontName;

namespace {

// Where index i ends up when the entry at From is taken out and put back in at To.
int MovedIndex(int i, int From, int To)
{
    // Moving 1 to 3 gives 1→3, 2→1 and 3→2; moving 3 to 1 gives 3→1, 1→2 and 2→3. Indexes outside
    // the span between From and To stay as they are, so the function can be applied to any stored
    // index.
    if (i == From)
        return To;
    if (From < To && i > From && i <= To)
        return i - 1;
    if (From > To && i >= To && i < From)
        return i + 1;
    return i;
}

template <typename T>
void MoveEntry(std::vector<T> &v, int From, int To)
{
    // Rotates just the span between the two places by one step, so {a, b, c, d} with From 0 and To
    // 2 becomes {b, c, a, d}. Both indexes must lie inside the vector; equal indexes change
    // nothing.
    if (From < To)
        std::rotate(v.begin() + From, v.begin() + From + 1, v.begin() + To + 1);
    else if (From > To)
        std::rotate(v.begin() + To, v.begin() + From, v.begin() + From + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Moves asked for by the application (and by the grid's own drops)

void TProStringGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    // The order list is filled before the test for equal indexes, so even a move that changes
    // nothing leaves it set up.
    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    if (FromIndex == ToIndex)
        return;
    HideEditor();
    // Tells ColumnMoved that nothing has been moved yet, so it must shift the widths and the
    // current cell itself. The flag is cleared on a throw too, or the next drag by mouse would be
    // taken for a direct move and have its widths shifted twice.
    FDirectMove = true;
    try {
        ColumnMoved(FromIndex, ToIndex);
    } catch (...) {
        FDirectMove = false;
        throw;
    }
    FDirectMove = false;
    // Cell controls remember their column in FX. Each one is renumbered here, those between the
    // two places included, before CellControlsUpdate runs.
    for (int i = 0; i < FControlList->Count(); ++i) {
        int &x = FControlList->GetControl(i)->FX;
        x = MovedIndex(x, FromIndex, ToIndex);
    }
    CellControlsUpdate(false);
    Invalidate();
}

void TProStringGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
        throw EInvalidGridOperation(QStringLiteral("Grid index out of range"));
    // A move onto a last row that serves as the fixed footer is refused silently, whereas an index
    // out of range throws.
    if (FromIndex == ToIndex || FooterHoldsLastRow(ToIndex))
        return;
    HideEditor();
    FDirectMove = true;
    try {
        RowMoved(FromIndex, ToIndex);
    } catch (...) {
        FDirectMove = false;
        throw;
    }
    FDirectMove = false;
    for (int i = 0; i < FControlList->Count(); ++i) {
        int &y = FControlList->GetControl(i)->FY;
        y = MovedIndex(y, FromIndex, ToIndex);
    }
    CellControlsUpdate(false);
    Invalidate();
}

bool TProStringGrid::FooterHoldsLastRow(int ToIndex) const
{
    // With 10 rows and a visible footer in the fsFixedLastRow style, this is true for ToIndex 9
    // and for no other target.
    return FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow &&
           ToIndex == RowCount() - 1;
}

// ---------------------------------------------------------------------------------------------
// Moved notifications

void TProStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // The base grid's own drag has moved the widths and the current cell before it tells us.
    const bool direct = FDirectMove;
    // The flag is used up at once, so it holds for this one notification and not for anything
    // called from here.
    FDirectMove = false;
    // Both are worked out before FVisibleCol changes below, so they name places in the arrangement
    // before the move.
    const int RealFrom = RealColIndex(FromIndex), RealTo = RealColIndex(ToIndex);

    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    GrowColumnOrder();
    if (RealFrom < FColumnOrder->Count() && RealTo < FColumnOrder->Count()) {
        // RealTo is the final place, so it needs no correction after the deletion. Moving 1 to 3
        // in 0,1,2,3 leaves 0,2,3 and then gives 0,2,3,1.
        const int v = FColumnOrder->GetInteger(RealFrom);
        FColumnOrder->Delete(RealFrom);
        FColumnOrder->Insert(RealTo, v);
    }

    if (FEnhRowColMove) {
        // After a drag the widths are already in place. For a direct move they are read first and
        // written back afterwards, because writing while reading would overwrite widths still
        // needed: 50, 80, 20 with the first column moved last becomes 80, 20, 50.
        if (direct) {
            const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
            std::vector<int> widths;
            for (int c = lo; c <= hi; ++c)
                widths.push_back(ColWidths(c));
            MoveEntry(widths, FromIndex - lo, ToIndex - lo);
            for (int c = lo; c <= hi; ++c)
                if (ColWidths(c) != widths[size_t(c - lo)])
                    SetColWidths(c, widths[size_t(c - lo)]);
        }
        ColMoveFlg = true;
    }
    // A hidden column's flag and saved width stay with its cells whatever EnhRowColMove says:
    // left behind, they would hide a column that was shown and show the hidden one.
    if (FNumHidden > 0) {
        // Both vectors may be shorter than the number of columns. They are filled up with
        // "visible" and the default width so that the rotation stays within their bounds.
        const size_t n = size_t(AllColCount());
        if (FVisibleCol.size() < n)
            FVisibleCol.resize(n, true);
        if (FAllColWidths.size() < n)
            FAllColWidths.resize(n, int16_t(DefaultColWidth()));
        if (size_t(std::max(RealFrom, RealTo)) < n) {
            MoveEntry(FVisibleCol, RealFrom, RealTo);
            MoveEntry(FAllColWidths, RealFrom, RealTo);
        }
    }

    if (FNumHidden == 0)
        TBaseGrid::ColumnMoved(FromIndex, ToIndex);
    else
        TBaseGrid::ColumnMoved(RealFrom, RealTo);

    // Rows kept in FGridItems have their own string lists, which must follow the move or their
    // cells would be in the wrong columns when used again. Short lists are padded with empty
    // strings first, since Move needs both indexes to exist.
    if (NumHiddenRows() > 0) {
        const int n = AllColCount();
        if (std::max(RealFrom, RealTo) < n)
            for (int i = 0; i < FGridItems->Count(); ++i) {
                TStringList *items = FGridItems->Items(i)->Items();
                if (!items)
                    continue;
                while (items->Count() < n)
                    items->Add(QString());
                items->Move(RealFrom, RealTo);
            }
    }

    // The sort settings hold column indexes, so they are renumbered to keep naming the same column
    // as before, even when that column was only passed over by the moved one.
    FSortSettings->SetColumn(MovedIndex(FSortSettings->Column(), RealFrom, RealTo));
    if (FSortSettings->IndexShow())
        for (int i = 0; i < FSortIndexes->Count(); ++i)
            FSortIndexes->SetSortColumns(i, MovedIndex(FSortIndexes->GetSortColumns(i), RealFrom, RealTo));
    // The current column and the selection anchor stay with their cells. After a drag the base
    // grid has done this already, and repeating it would shift them twice.
    if (direct) {
        const TGridCoord cur{MovedIndex(Col(), FromIndex, ToIndex), Row()};
        const TGridCoord anchor{MovedIndex(FAnchor.X, FromIndex, ToIndex), FAnchor.Y};
        PlaceCurrent(cur, anchor);
    }

    if (FFloatingFooter->Visible() && FFooterPanel)
        FFooterPanel->Invalidate();

    // FSyncedMove on the partner stops it from passing the move back, which would never end with
    // two grids that name each other. It is reset on a throw as well, or the partner would no
    // longer pass on its own moves.
    if (FSyncGrid->Grid() && !FSyncedMove && FSyncGrid->MoveColumn())
        if (auto *partner = dynamic_cast<TProStringGrid *>(FSyncGrid->Grid());
            partner && std::max(FromIndex, ToIndex) < partner->ColCount()) {
            // A partner without these columns has nothing to move.
            partner->FSyncedMove = true;
            try {
                partner->MoveColumn(FromIndex, ToIndex);
            } catch (...) {
                partner->FSyncedMove = false;
                throw;
            }
            partner->FSyncedMove = false;
        }
}

void TProStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    const bool direct = FDirectMove;
    FDirectMove = false;
    if (FooterHoldsLastRow(ToIndex)) {
        // Only the base grid's drag gets here: put back the heights and the current row it moved.
        if (!direct) {
            // The entry now at ToIndex goes back to FromIndex, hence the swapped arguments: after
            // a drag from 1 to 4, lo is 1 and the entry at 3 returns to 0. The return below also
            // skips the event and the partner grid.
            const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
            std::vector<int> heights;
            for (int r = lo; r <= hi; ++r)
                heights.push_back(RowHeights(r));
            MoveEntry(heights, ToIndex - lo, FromIndex - lo);
            for (int r = lo; r <= hi; ++r)
                if (RowHeights(r) != heights[size_t(r - lo)])
                    SetRowHeights(r, heights[size_t(r - lo)]);
            PlaceCurrent({Col(), MovedIndex(Row(), ToIndex, FromIndex)},
                         {FAnchor.X, MovedIndex(FAnchor.Y, ToIndex, FromIndex)});
        }
        return;
    }

    // The event fires once below, after the heights have moved too.
    const TMovedEvent event = OnRowMoved;
    // The handler is taken out while the base method runs and put back on both ways out, since an
    // exception would otherwise leave the application without its handler.
    OnRowMoved = nullptr;
    try {
        TBaseGrid::RowMoved(FromIndex, ToIndex);
    } catch (...) {
        OnRowMoved = event;
        throw;
    }
    OnRowMoved = event;

    if (FEnhRowColMove) {
        if (direct) {
            const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
            std::vector<int> heights;
            for (int r = lo; r <= hi; ++r)
                heights.push_back(RowHeights(r));
            MoveEntry(heights, FromIndex - lo, ToIndex - lo);
            for (int r = lo; r <= hi; ++r)
                if (RowHeights(r) != heights[size_t(r - lo)])
                    SetRowHeights(r, heights[size_t(r - lo)]);
        }
        ColMoveFlg = true;
    }

    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);

    if (FSyncGrid->Grid() && !FSyncedMove && FSyncGrid->MoveRow())
        if (auto *partner = dynamic_cast<TProStringGrid *>(FSyncGrid->Grid());
            partner && std::max(FromIndex, ToIndex) < partner->RowCount()) {
            partner->FSyncedMove = true;
            try {
                partner->MoveRow(FromIndex, ToIndex);
            } catch (...) {
                partner->FSyncedMove = false;
                throw;
            }
            partner->FSyncedMove = false;
        }
}

// ---------------------------------------------------------------------------------------------
// Columns by origin

int TProStringGrid::ColumnPosition(int ACol)
{
    // Entry k of the order list holds the origin of the column now at k. With the order 0,2,3,1
    // and no group column, origin 1 is at position 3. An origin that is not listed keeps its own
    // number.
    int result = ACol;
    if (FColumnOrder->Count() > 0) {
        GrowColumnOrder();
        const int n = std::min(AllColCount(), FColumnOrder->Count());
        for (int k = 0; k < n; ++k)
            if (FColumnOrder->GetInteger(k) == ACol) {
                result = k;
                break;
            }
    }
    if (FGroupColumn >= 0 && ACol >= FGroupColumn)
        --result;
    return result;
}

int TProStringGrid::ColumnAtPosition(int APos)
{
    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    // If the list is still empty after SetColumnOrder there is no order to consult, and the
    // position stands for itself.
    if (FColumnOrder->Count() == 0)
        return APos;
    GrowColumnOrder();
    int result = FColumnOrder->GetInteger(APos);
    if (FGroupColumn >= 0 && result >= FGroupColumn)
        ++result;
    return result;
}

int TProStringGrid::ColumnByHeader(const QString &AText)
{
    // Compares exactly, case included, with the texts in row 0. The first match wins when headers
    // repeat, and the result counts over AllColCount, not over the columns on screen.
    for (int c = 0; c < AllColCount(); ++c)
        if (GetCellsEx(c, 0) == AText)
            return c;
    return -1;
}

QString TProStringGrid::GetOriginalCells(int ACol, int ARow)
{
    int c = ColumnPosition(ACol);
    // ColumnPosition can return -1, for example for column 0 at position 0 when FGroupColumn is 0.
    // The given index is then used unchanged.
    if (c == -1)
        c = ACol;
    return GetCellEx(c, ARow);
}

void TProStringGrid::SetOriginalCells(int ACol, int ARow, const QString &Value)
{
    int c = ColumnPosition(ACol);
    if (c == -1)
        c = ACol;
    SetCellEx(c, ARow, Value);
}

// ---------------------------------------------------------------------------------------------
// Cell hints

void TProStringGrid::CMHintShow(TMessage &Message)
{
    if (auto *info = reinterpret_cast<THintInfo *>(Message.LParam))
        GetCellHint(info->HintStr, *info);
    // By the VCL's convention a result of 0 lets the hint appear.
    Message.Result = 0;
}

void TProStringGrid::GetCellHint(QString &HintStr, THintInfo &HintInfo)
{
    int ACol = -1, ARow = -1;
    const TPoint cursor = HintInfo.CursorPos;
    MouseToCell(cursor.X, cursor.Y, ACol, ARow);
    HintFontName = Font()->Name();

    if (ACol >= 0 && ARow >= 0) {
        FLastHintPos = Point(ACol, ARow);
        const TRect R = CellRect(ACol, ARow);
        const int RC = RealColIndex(ACol);
        QString comment;
        // pos is in client coordinates until the end. A cell with a comment gets its hint at its
        // top right corner, another one 6 pixels below the cell at the cursor's x. The steps below
        // may replace both position and text, so their order sets which one wins.
        TPoint pos = IsComment(RC, ARow, comment) ? Point(R.Right, R.Top) : Point(cursor.X, R.Bottom + 6);

        const QString text = GetCellEx(RC, ARow);
        const int kind = CellTextKind(text, EnableHTML());

        if (kind == ctkHTML && AnchorHint()) {
            QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
            int xs = 0, ys = 0, links = 0, mouseLink = -1;
            TRect hoverRect, controlRect;
            if (DrawHTMLText(Canvas(), text, R, FGridImages, cursor.X, cursor.Y, -1, -1, 1, true, false, false,
                             false, false, false, !EnhTextSize(), false, 1.0, FURLColor, clNone, clNone, clGray,
                             anchor, strip, focusAnchor, title, xs, ys, links, mouseLink, hoverRect, controlRect,
                             controlID, controlValue, controlType, FImageCache.get(), PictureContainer(), 0,
                             BiDiMode()) &&
                !anchor.isEmpty()) {
                // A link's title is preferred to its target as the hint text.
                QString hint = title.isEmpty() ? anchor : title;
                if (OnAnchorHint)
                    OnAnchorHint(this, ARow, RC, hint);
                FLastAnchorHint = hint;
                HintStr = hint;
                pos = Point(cursor.X + 8, cursor.Y - 16);
            }
        }

        // Covers just the normal cells: with 10 columns, one fixed on each side, columns 1 to 8
        // qualify. The text set here replaces a link's hint from above.
        if (HintShowCells() && ACol >= FixedCols() && ACol < ColCount() - FixedRightCols() && ARow >= FixedRows() &&
            ARow < RowCount() - FixedFooters()) {
            pos.Y = R.Top;
            if (kind == ctkWide)
                HintStr = DecodeWideCellText(text);
            else if (HTMLHint())
                HintStr = text;
            else
                HintStr = GetStrippedCell(RC, ARow);
        }

        if (HintShowLargeText()) {
            // The full text is shown only if it needs more width or height than the cell offers;
            // fixed cells count here too.
            const TSize need = GetCellTextSize(RC, ARow, WordWrap(), false);
            if (need.cx > R.Right - R.Left || need.cy > R.Bottom - R.Top) {
                pos.Y = R.Top;
                HintStr = kind == ctkHTML && !HTMLHint() ? GetStrippedCell(RC, ARow) : text;
            }
        }

        if (!(ARow == RowCount() - 1 && FFloatingFooter->Visible())) {
            QString wide;
            DoGridHint(ACol, ARow, wide, HintStr);
        }

        // Tested after all the steps above, because any of them may have changed the text and with
        // it the kind of window needed.
        const int hintKind = CellTextKind(HintStr, true);
        if ((hintKind == ctkHTML || hintKind == ctkWide) && UseInternalHintClass())
            HintInfo.HintWindowClass = [](TComponent *AOwner) -> THintWindow * {
                return new THTMLHintWindow(AOwner);
            };
        HintInfo.HintPos = ClientToScreen(pos);
    }
    HintInfo.HintColor = HintColor();
}
