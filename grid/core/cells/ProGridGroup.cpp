// Grouping rows by the values of a column into a one-level outline (and a second level inside
// it), the group calculations, scrolling a cell into view and the column order list.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"
#include <vector>

namespace {

// The previous value a group walk starts from; no data cell is expected to hold it.
const QString GroupSentinel = QString(QChar(0xFF)) + QChar(0xFE);

} // namespace

// ---------------------------------------------------------------------------------------------
// Header and summary colours

void TProStringGrid::ColorGroupCell(int ACol, int ARow, bool Header)
{
    const TGrouping *g = FGrouping.get();
    const TColor back = Header ? g->HeaderColor() : g->SummaryColor();
    const TColor to = Header ? g->HeaderColorTo() : g->SummaryColorTo();
    const TColor text = Header ? g->HeaderTextColor() : g->SummaryTextColor();
    // clNone means a colour is not configured. With all three unset the cell is left alone, before
    // its properties are even asked for.
    if (back == clNone && to == clNone && text == clNone)
        return;
    TCellProperties *p = GetCellProperties(ACol, ARow);
    if (back != clNone)
        p->SetBrushColor(back);
    if (to != clNone)
        p->SetBrushColorTo(to);
    if (text != clNone)
        p->SetFontColor(text);
}

// The column bound includes FNumHidden so that hidden columns are coloured too and match the rest
// of the row when they are shown again.
void TProStringGrid::ColorGroupRow(int ARow, bool Header)
{
    for (int c = 0; c < ColCount() + FNumHidden; ++c)
        ColorGroupCell(c, ARow, Header);
}

// Takes back only the brush colours that are configured now. Cells without properties are passed
// over rather than asked for a set just to clear it.
void TProStringGrid::ResetGroupRowColor(int ARow, bool Header)
{
    const TGrouping *g = FGrouping.get();
    const TColor back = Header ? g->HeaderColor() : g->SummaryColor();
    const TColor to = Header ? g->HeaderColorTo() : g->SummaryColorTo();
    for (int c = 0; c < ColCount() + FNumHidden; ++c) {
        if (!HasCellProperties(c, ARow))
            continue;
        TCellProperties *p = GetCellProperties(c, ARow);
        if (back != clNone)
            p->SetBrushColor(clNone);
        if (to != clNone)
            p->SetBrushColorTo(clNone);
    }
}

// ---------------------------------------------------------------------------------------------
// Grouping

void TProStringGrid::CloseGroup(int &h, int &a)
{
    // On entry h is the header row of the open group and a is the row just below its last data
    // row. Both are references because a summary row inserted above the header pushes them down by
    // one, and Group goes on walking with the new values.
    const TGrouping *g = FGrouping.get();
    // The first header stands at FixedRows and has no group before it, so nothing is inserted
    // there. Each summary is therefore added one group late, and Group itself adds the one for the
    // last group.
    if (h > FixedRows() && g->Summary()) {
        // The summary row at h ends the group before the open one.
        InsertRows(h, 1, true);
        MarkSummaryRow(RealRowIndex(h));
        if (!g->MergeSummary())
            ColorGroupRow(h, false);
        ++h;
        ++a;
    }
    // The span counts the header as well as the data rows: a header at 1 with data in 2 and 3 has
    // a = 4 and gets span 3. UnGroup and GroupCalc rely on this to find the summary row at header
    // plus span.
    AddNode(RealRowIndex(h), a - h);
}

// Walks the data rows once, inserting a header wherever the value changes, then removes the
// grouped column. With one fixed row and the values A, A, B plus summaries, the result is header
// 1, data 2 and 3, summary 4, header 5, data 6, summary 7.
void TProStringGrid::Group(int ColIndex)
{
    if (ColIndex < FixedCols())
        return;
    // An existing grouping must go first, since ungrouping changes the row and column counts that
    // are checked next.
    if (FGroupColumn != -1)
        UnGroup();
    if (RowCount() - FixedRows() < 1 || ColIndex >= ColCount())
        return;
    BeginUpdate();
    struct TDone
    {
        TProStringGrid *G;
        ~TDone()
        {
            // Runs on every way out once the update has begun. The panel width ends where it
            // started; the two changes only give the panel a resize after the update is over.
            G->EndUpdate();
            if (G->FSearchFooter->Visible() && G->FSearchPanel) {
                G->FSearchPanel->SetWidth(G->FSearchPanel->Width() + 1);
                G->FSearchPanel->SetWidth(G->FSearchPanel->Width() - 1);
            }
        }
    } done{this};

    const TGrouping *g = FGrouping.get();
    // The column is removed below, so its width, its caption in row 0 and its text in the last
    // footer row are kept here for UnGroup to put back.
    FGroupColumn = ColIndex;
    FGroupWidth = ColWidths(ColIndex);
    if (FixedRows() > 0)
        FGroupCaption = GetGridCell(ColIndex, 0);
    if (FFixedFooters > 0)
        FGroupFooter = GetGridCell(ColIndex, RowCount() - 1);
    // Only neighbouring rows with equal values share a group. Unsorted values A, B, A would give
    // three groups, not two.
    if (FSortSettings->AutoSortForGrouping()) {
        FSortSettings->SetColumn(ColIndex);
        QSort();
    }
    // The header text must end up in column 1 once the grouped column is gone. When column 1
    // itself is grouped, the text goes into column 2, which then moves down to 1.
    const int H = ColIndex == 1 ? 2 : 1;
    QString P = GroupSentinel;
    int h = -1, a = FixedRows();
    while (a <= RowCount() - 1 - FFixedFooters) {
        const QString v = GetGridCell(ColIndex, a);
        if (v != P) {
            if (h != -1)
                CloseGroup(h, a);
            InsertRows(a, 1, true);
            SetCellEx(H, a, v);
            if (!g->MergeHeader())
                ColorGroupRow(a, true);
            h = a;
            ++a;
        }
        // Here a is a data row, either the first one under a new header or one that continues the
        // group. Its value becomes the one the next row is compared with.
        if (a < RowCount() - 1)
            P = GetGridCell(ColIndex, a);
        ++a;
    }
    if (h == -1) {
        AddNode(RealRowIndex(FixedRows()), a - 1);
    } else {
        CloseGroup(h, a);
        if (!g->MergeHeader())
            ColorGroupRow(h, true);
    }
    if (g->Summary()) {
        InsertRows(a, 1, true);
        MarkSummaryRow(RealRowIndex(a));
        if (!g->MergeSummary())
            ColorGroupRow(a, false);
    }
    // This has to wait until the walk is done, because the walk reads the group values from this
    // column. The merging below uses the column numbers that hold after the removal.
    RemoveCols(ColIndex, 1);

    const bool mergeSummary = g->MergeSummary() && g->Summary();
    if (g->MergeHeader() || mergeSummary) {
        for (int b = FixedRows(); b < RowCount(); ++b) {
            if (IsNode(b)) {
                if (g->MergeHeader() && ColCount() > 1) {
                    MergeCells(1, b, ColCount() - 1, 1);
                    ColorGroupCell(1, b, true);
                }
            } else if (mergeSummary && ColCount() > 1 && (b == RowCount() - 1 || IsNode(b + 1))) {
                MergeCells(1, b, ColCount() - 1, 1);
                ColorGroupCell(1, b, false);
            }
        }
    }
    if (FCellNode->ExpandOne()) {
        // This loop counts over AllRowCount, unlike the walks above that stop at RowCount, and
        // opens just the first node it finds.
        for (int r = FixedRows(); r < AllRowCount(); ++r)
            if (NodeGraphicAt(r)) {
                ExpandNode(r);
                break;
            }
    }
    // Inserting rows and removing the column can leave the focused cell outside the grid.
    if (Col() >= ColCount() || Row() >= RowCount())
        FocusCell(FixedCols(), FixedRows());
    SetRow(FixedRows());
}

// Reverses Group: puts the column back, copies each header's text into the rows below it and
// removes the header and summary rows.
void TProStringGrid::UnGroup()
{
    if (FGroupColumn <= 0)
        return;
    const TGrouping *g = FGrouping.get();
    const bool expandOne = FCellNode->ExpandOne();
    // ExpandOne is switched off while all nodes are opened and restored at the end. The walk needs
    // every row shown, because it steps through display rows and finds summaries by node span.
    FCellNode->SetExpandOne(false);
    ExpandAll();
    // The header text is in column 1, but inserting the group column at 1 has just pushed it to
    // column 2.
    const int H = FGroupColumn == 1 ? 2 : 1;
    InsertCols(FGroupColumn, 1);
    SetColWidths(FGroupColumn, FGroupWidth);
    if (FixedRows() > 0)
        SetCellEx(FGroupColumn, 0, FGroupCaption);
    if (FFixedFooters > 0)
        SetCellEx(FGroupColumn, RowCount() - 1, FGroupFooter);
    QString V;
    int b = FixedRows();
    while (b <= RowCount() - 1 - FFixedFooters) {
        // V holds the text of the last header removed. Rows above the first header get an empty
        // text.
        if (!IsNode(b)) {
            SetCellEx(FGroupColumn, b, V);
            ++b;
            continue;
        }
        if (g->Summary()) {
            // The summary goes before its header, while the node still exists to give the span. It
            // lies below b, so removing it does not shift b. A header at 1 with span 3 has its
            // summary at 4.
            const int s = b + std::max(1, GetNodeSpan(b));
            // Only a summary row goes: a group the user changed keeps its rows.
            if (s < RowCount() - FFixedFooters && IsSummary(s)) {
                if (g->MergeSummary())
                    SplitCells(1, s);
                else
                    ResetGroupRowColor(s, false);
                ClearRect(0, s, ColCount() - 1, s);
                RemoveRows(s, 1);
            }
        }
        // The text must be read before the header row is cleared and removed. Afterwards b is not
        // advanced, because the next row has moved up into its place.
        V = GetGridCell(H, b);
        RemoveNode(RealRowIndex(b));
        FreeCellProperties(0, b);
        if (g->MergeHeader())
            SplitCells(1, b);
        else
            ResetGroupRowColor(b, true);
        ClearRect(0, b, ColCount() - 1, b);
        RemoveRows(b, 1);
    }
    FGroupColumn = -1;
    FCellNode->SetExpandOne(expandOne);
    Invalidate();
}

// -1 removes the grouping and positive columns are grouped; 0 and other negative values do
// nothing.
void TProStringGrid::SetGroupColumn(int Value)
{
    if (Value == -1)
        UnGroup();
    else if (Value > 0)
        Group(Value);
}

// Adds inner groups inside the rows Group has made. The column stays in the grid: its values are
// blanked as they move into header rows, and SubUnGroup writes them back.
void TProStringGrid::SubGroup(int ColIndex)
{
    // The headers go into the next column; without one their texts would be lost.
    if (ColIndex < FixedCols() || ColIndex + 1 >= ColCount())
        return;
    TGridUpdateLock lock(this);
    const TGrouping *g = FGrouping.get();
    FGroupColumn = ColIndex;
    FGroupWidth = ColWidths(ColIndex);
    if (FixedRows() > 0)
        FGroupCaption = GetCellEx(ColIndex, 0);
    if (FFixedFooters > 0)
        FGroupFooter = GetCellEx(ColIndex, RowCount() - 1);
    const int H = ColIndex + 1;
    // Outer headers and summaries act as borders that no inner group may cross. A newly inserted
    // inner header is not special yet, because it becomes a node only when its group closes.
    auto special = [this](int r) { return IsNode(r) || IsSummary(r); };
    auto header = [&](int r) {
        if (g->MergeHeader() && ColCount() - H > 0) {
            MergeCells(H, r, ColCount() - H, 1);
            ColorGroupCell(H, r, true);
        } else if (!g->MergeHeader()) {
            ColorGroupRow(r, true);
        }
    };
    auto makeNode = [&](int r, int span) {
        AddNode(RealRowIndex(r), span);
        // The column number stored with the node in column 0 is how SubUnGroup tells these nodes
        // from the outer ones.
        if (TCellGraphic *ng = GetCellGraphic(0, r))
            ng->SetCellVar(Variant(int32_t(ColIndex)));
    };
    QString P = GroupSentinel;
    // The walk starts one row below the first, which is taken to be the outer header.
    int h = -1, a = FixedRows() + 1;
    while (a < RowCount() - FFixedFooters) {
        const QString v = GetCellEx(ColIndex, a);
        if (v != P || special(a)) {
            // The open group ends at a, so a - h counts its header and its rows. When h is an
            // outer header or a summary there is no inner group to close.
            if (h != -1 && !special(h))
                makeNode(h, a - h);
            if (!special(a)) {
                InsertChildRow(RealRowIndex(a), 0);
                SetCellEx(H, a, v);
                header(a);
            }
            h = a;
            ++a;
        }
        if (a < RowCount() && !special(a - 1)) {
            // The value has to be read before it is blanked, since the next row is compared with
            // it.
            P = GetCellEx(ColIndex, a);
            SetCellEx(ColIndex, a, QString());
            ++a;
        } else {
            // After a node or summary row the next row always starts a group.
            P = GroupSentinel;
        }
    }
    // When the walk ended on a summary row, that row has already closed the last inner group.
    // Otherwise the group is still open and is finished here.
    if (h == -1 || !IsSummary(h)) {
        if (h == -1) {
            if (a < RowCount() - 1) {
                InsertChildRow(RealRowIndex(a), 0);
                makeNode(a, 2);
                SetCellEx(H, a, GetCellEx(ColIndex, a + 1));
                ++a;
                SetCellEx(ColIndex, a, QString());
            }
        } else {
            // Its header was merged and coloured when it was inserted.
            makeNode(h, a - h);
        }
        if (a <= RowCount() - 1 && !special(a - 1)) {
            SetCellEx(ColIndex, a, QString());
            ++a;
        }
        if (g->Summary()) {
            InsertRows(a, 1, true);
            MarkSummaryRow(RealRowIndex(a));
            if (g->MergeSummary() && ColCount() - H > 0) {
                MergeCells(H, a, ColCount() - H, 1);
                ColorGroupCell(H, a, false);
            } else {
                ColorGroupRow(a, false);
            }
        }
    }
    SetRow(std::min(FixedRows(), RowCount() - 1));
}

// Removes only the inner level made for this column. Outer nodes are stepped over and keep their
// rows.
void TProStringGrid::SubUnGroup(int ColIndex)
{
    const TGrouping *g = FGrouping.get();
    ExpandAll();
    QString V;
    int b = FixedRows();
    while (b <= RowCount() - 1 - FFixedFooters) {
        if (!IsNode(b)) {
            SetCellEx(ColIndex, b, V);
            ++b;
            continue;
        }
        TCellGraphic *ng = GetCellGraphic(0, b);
        // An empty variant marks a node that SubGroup did not tag, so it is ruled out before the
        // number is read.
        const bool ours = ng && ng->CellVar().VType() != varEmpty && ng->CellVar().AsInteger() == ColIndex;
        if (!ours) {
            ++b;
            continue;
        }
        V = GetCellEx(ColIndex + 1, b);
        RemoveNode(RealRowIndex(b));
        if (g->MergeHeader())
            SplitCells(ColIndex + 1, b);
        else
            ResetGroupRowColor(b, true);
        // b stays where it is, as the row below moves up into it and is looked at next.
        RemoveChildRow(RealRowIndex(b));
    }
}

// ---------------------------------------------------------------------------------------------
// Group calculations

void TProStringGrid::GroupCalc(int ColIndex, const TGroupValue &Value, bool AsInteger, TColumnCalcType FooterCalc)
{
    const bool summary = FGrouping->Summary();
    int r = FixedRows();
    while (r < RowCount()) {
        // Nodes whose state flag is set are passed over and get no result.
        if (!IsNode(r) || GetNodeState(r)) {
            ++r;
            continue;
        }
        // The lower bound of 1 keeps the walk moving forward even if a node reports a span of 0.
        const int s = std::max(1, GetNodeSpan(r));
        // The result goes into the summary row just below the group, or into the header when
        // summaries are off. For a header at 1 with span 3, Value gets rows 2 to 3 and the summary
        // target is row 4.
        const int target = summary ? r + s : r;
        if (target < RowCount()) {
            const double v = Value(ColIndex, r + 1, r + s - 1, s);
            if (AsInteger)
                SetInts(ColIndex, target, int(v));
            else
                SetFloats(ColIndex, target, v);
        }
        // Jumps past the whole span, so nodes nested inside it are not calculated separately.
        r += s;
    }
    if (FooterCalc != acNONE && FFloatingFooter->Visible())
        FFloatingFooter->SetColumnCalc(ColIndex, FooterCalc);
}

void TProStringGrid::GroupSum(int ColIndex)
{
    // A header without rows gives a range that ends before it starts, such as 2 to 1. The result
    // is then 0 and ColumnSum is not called; the other column calculations do the same.
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return f > t ? 0.0 : ColumnSum(c, f, t); }, false, acSUM);
}

void TProStringGrid::GroupAvg(int ColIndex)
{
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return f > t ? 0.0 : ColumnAvg(c, f, t); }, false, acAVG);
}

void TProStringGrid::GroupMin(int ColIndex)
{
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return f > t ? 0.0 : ColumnMin(c, f, t); }, false, acMIN);
}

void TProStringGrid::GroupMax(int ColIndex)
{
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return f > t ? 0.0 : ColumnMax(c, f, t); }, false, acMAX);
}

void TProStringGrid::GroupCount(int ColIndex)
{
    // The span includes the header, so span 3 means 2 rows. The count is written as an integer.
    GroupCalc(ColIndex, [](int, int, int, int s) { return double(s - 1); }, true, acCOUNT);
}

void TProStringGrid::GroupCustomCalc(int ColIndex)
{
    // Unlike the built-in calculations, this one passes an empty range on, so the three-argument
    // overload can be called with a first row above the last. The floating footer keeps its
    // setting.
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return GroupCustomCalc(c, f, t); }, false, acNONE);
}

void TProStringGrid::GroupDistinct(int ColIndex)
{
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return f > t ? 0.0 : ColumnDistinct(c, f, t); }, false,
              acNONE);
}

void TProStringGrid::GroupStdDev(int ColIndex)
{
    GroupCalc(ColIndex, [this](int c, int f, int t, int) { return f > t ? 0.0 : ColumnStdDev(c, f, t); }, false,
              acNONE);
}

// ---------------------------------------------------------------------------------------------
// Scrolling into view

void TProStringGrid::ScrollInView(int ColIndex, int RowIndex)
{
    if (ColIndex >= ColCount() || RowIndex >= RowCount() || ColIndex < 0 || RowIndex < 0)
        return;
    const int vc = VisibleColCount(), vr = VisibleRowCount();
    int L = LeftCol(), T = TopRow();
    // A column already in view keeps the current left column. Otherwise it is focused and placed
    // near the middle: column 30 with 10 visible gives L = 25.
    if (ColIndex < LeftCol() || ColIndex >= LeftCol() + vc) {
        SetCol(ColIndex);
        L = std::max(FixedCols(), ColIndex - vc / 2);
    }
    if (RowIndex < TopRow() || RowIndex >= TopRow() + vr) {
        SetRow(RowIndex);
        T = std::max(FixedRows(), RowIndex - vr / 2);
    }
    // Stops the centring from scrolling far past the last column: with 32 columns and 10 visible,
    // L is held to 23. Rows are treated the same way below.
    if (L > ColCount() - (vc - 1))
        L = ColCount() - (vc - 1);
    if (FixedCols() + vc < ColCount())
        SetLeftCol(std::clamp(L, FixedCols(), ColCount() - 1));
    if (T > RowCount() - (vr - 1))
        T = RowCount() - (vr - 1);
    if (FixedRows() + vr >= RowCount())
        return;
    SetTopRow(std::clamp(T, FixedRows(), RowCount() - 1));
    if (FSearchFooter->Visible() && FSearchPanel) {
        // The search panel takes up the bottom of the grid, so a row that counts as visible may
        // still lie behind it. The rows are scrolled up one at a time until the cell ends above
        // the panel.
        int usable = Height() - FSearchPanel->Height();
        if (ColCount() > vc)
            usable -= GetSystemMetrics(SM_CYHSCROLL);
        while (TCustomGrid::CellRect(0, RowIndex).Bottom > usable && TopRow() < RowCount() - 1) {
            const int before = TopRow();
            SetTopRow(TopRow() + 1);
            // If the grid does not accept a further scroll, the condition would never change and
            // the loop would not end.
            if (TopRow() == before)
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Column order

void TProStringGrid::SetColumnOrder()
{
    // Entry k holds the home position of the column now standing at k, so a list that counts up
    // from 0 means that nothing has moved.
    FColumnOrder->Clear();
    for (int c = 0; c < ColCount(); ++c)
        FColumnOrder->Add(c);
}

void TProStringGrid::GrowColumnOrder()
{
    // Columns added since the list was filled come from where they stand.
    const int n = ColCount() + FNumHidden;
    while (FColumnOrder->Count() < n)
        FColumnOrder->Add(FColumnOrder->Count());
}

void TProStringGrid::ResetColumnOrder()
{
    // Hidden columns are shown first so that positions in the list and columns in the grid can be
    // matched one to one.
    UnHideColumnsAll();
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        return;
    }
    GrowColumnOrder();
    BeginColumnMoves();
    // Closes the move bracket on the early return as well as at the end.
    const TOnExit endMoves([this] { EndColumnMoves(); });
    // A list that orders the shown columns goes home with one move per column; the passes below
    // end in the same arrangement, by more moves. A handler told of every move sees the passes.
    const int n = ColCount();
    if (!OnColumnMoved && FNumHidden == 0 && FGroupColumn < 0 && FColumnOrder->Count() >= n) {
        std::vector<int> at(size_t(n), -1);
        bool permutation = true;
        for (int k = 0; k < n && permutation; ++k) {
            const int e = FColumnOrder->GetInteger(k);
            // Every entry must lie in range and appear once. The search below has no bound of its
            // own and would run off a list that lacks a value.
            permutation = e >= 0 && e < n && at[size_t(e)] < 0;
            if (permutation)
                at[size_t(e)] = k;
        }
        if (permutation) {
            for (int k = 0; k < n; ++k) {
                // Positions before k are already settled. This relies on MoveColumn reordering the
                // list along with the columns: 2, 0, 1 becomes 0, 2, 1 after moving 1 to 0, then
                // 0, 1, 2 after moving 2 to 1.
                int j = k;
                while (FColumnOrder->GetInteger(j) != k)
                    ++j;
                if (j != k)
                    MoveColumn(j, k);
            }
            return;
        }
    }
    // Each pass takes columns that stand too far right back home; a list that is no permutation
    // could move columns for ever, so the passes are bounded.
    for (int pass = 0; pass <= ColCount(); ++pass) {
        bool moved = false;
        for (int k = 0; k < ColCount() && k < FColumnOrder->Count(); ++k) {
            const int e = FColumnOrder->GetInteger(k);
            // Only moves to the left are made; a column standing too far left is pushed right as
            // others are moved in before it.
            if (e < k && e >= 0) {
                MoveColumn(k, e);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}
