// Text measuring and sizing columns and rows to their contents.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/SysMetrics.h"
#include "grid/core/paint/ProRichEdit.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include <cmath>

namespace {

// Nearest integer, halves to the even neighbour.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// The boxes sit beside their text: the row needs the default height, not text and box stacked.
// AddCheckBox makes three-state boxes, so they count as well.
bool IsCheckGraphic(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRadioButton ||
           t == ctTriStateCheckBox;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Measuring

TSize TProStringGrid::GetCellTextSize(int ACol, int ARow, bool VS, bool SB)
{
    // ACol indexes the stored contents, while D is the same column as displayed: text, graphics
    // and formulas are looked up by ACol, widths, merging and the edited cell by D.
    const int D = DisplColIndex(ACol);
    QString s = GetFormattedCell(ACol, ARow);
    const int kind = CellTextKind(s, EnableHTML());
    TCanvas *C = Canvas();
    TGridDrawState st;
    GetFontProperties(D, ACol, ARow, st, C->Font(), C->Brush(), false);
    if (ZoomFactor() != 0)
        C->Font()->SetSize(C->Font()->Size() + ZoomFactor());
    // A formula cell is measured by the text that GetFormulaText puts into s, not by the formatted
    // value read above.
    if (kind == ctkFormula)
        GetFormulaText(ACol, ARow, s);

    // The cell's rectangle wherever it is scrolled: merged blocks span their columns and rows.
    int w = ColWidths(D), h = RowHeights(ARow);
    if (IsBaseCell(D, ARow)) {
        // The span counts the columns and rows beyond the base cell: with D = 3 and span.X = 2,
        // columns 3, 4 and 5 add up. The bounds checks stop a block that reaches past the grid's
        // edge.
        const TPoint span = CellSpan(D, ARow);
        for (int c = D + 1; c <= D + span.X && c < ColCount(); ++c)
            w += ColWidths(c);
        for (int r = ARow + 1; r <= ARow + span.Y && r < RowCount(); ++r)
            h += RowHeights(r);
    }
    TRect R(0, 0, w, h);
    // The offset narrows the rectangle once or on both sides: a width of 100 with an X offset of 2
    // leaves 98 here and 96 in the other branch.
    if (XYOffsetTopLeftOnly()) {
        R.Left += FXYOffset.X;
        R.Top += FXYOffset.Y;
    } else {
        InflateRect(R, -FXYOffset.X, -FXYOffset.Y);
    }
    if (SB)
        R.Right -= 17;

    // HTML is measured by DrawHTMLText itself, which reports the extent in xs and ys. The bottom
    // is opened wide so that height sets no limit, and without VS the right edge too, so that
    // lines need not wrap at the cell's width. The early return skips the rotation and rich text
    // steps below.
    if (kind == ctkHTML) {
        R.Bottom = 0xFFFF;
        if (!VS)
            R.Right = 0xFFFF;
        QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
        int xs = 0, ys = 0, links = 0, mouseLink = -1;
        TRect hoverRect, controlRect;
        DrawHTMLText(C, s, R, FGridImages, 0, 0, -1, -1, 1, false, true, false, false, false, false, !EnhTextSize(),
                     false, 1.0, FURLColor, clNone, clNone, 0x808080, anchor, strip, focusAnchor, title, xs, ys, links,
                     mouseLink, hoverRect, controlRect, controlID, controlValue, controlType, FImageCache.get(),
                     PictureContainer(), 0, BiDiMode());
        return TSize{xs + 2, ys + 2};
    }

    // At design time the rich edit control is left alone, re stays null and the cell is measured
    // as ordinary text.
    const bool designing = ComponentState().Contains(csDesigning);
    TProRichEdit *re = nullptr;
    if (kind == ctkRichText && !designing) {
        re = RichEdit();
        re->Clear();
        re->SetBounds(0, 0, 0, 0);
        re->SetWordWrap(false);
        CellToRich(ACol, ARow, re);
        TTextAttributes *f = re->SelAttributes();
        C->Font()->SetName(f->Name());
        C->Font()->SetSize(f->Size());
        C->Font()->SetStyle(f->Style());
        s = re->Text();
    }

    int angle = 0;
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    const bool rotated = g && g->CellType() == ctRotated;
    if (rotated)
        angle = g->CellAngle();

    TSize sz;
    // With VS the width is given and the height is the answer: cx is simply the inset rectangle's
    // width, and cy is what the text needs when wrapped within it.
    if (VS) {
        InflateRect(R, -2, -2);
        QString t = s;
        // A line break typed at the very end opens a line with nothing on it; the extra letter
        // gives that line something to measure, so the height includes it.
        if (EditorMode() && Col() == D && Row() == ARow && t.endsWith(QChar('\n')))
            t += QChar('w');
        TRect M = R;
        // Rotated text stays on one line, since its unwrapped extent is what gets projected
        // further down.
        const uint32_t flags = rotated ? (DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EDITCONTROL)
                                       : (DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        C->DrawText(t, M, flags);
        sz.cy = M.Bottom - M.Top;
        sz.cx = R.Right - R.Left;
    } else {
        // The line height of the font comes with any text's extent ("gh" included).
        const bool strip = kind == ctkPlain && URLShow() && !URLFull();
        int widest = 0, lineH = 0, count = 0;
        // The line is passed by value, so cutting the URL scheme off for measuring leaves s as it
        // was.
        auto measure = [&](QString l) {
            if (strip)
                StripURLScheme(l);
            const TSize e = C->TextExtent(l);
            widest = std::max(widest, int(e.cx));
            lineH = e.cy;
            ++count;
        };
        // Only a CR ends a line here; a text with a lone LF is measured in one piece.
        const qsizetype cr = s.indexOf(QChar('\r'));
        if (cr < 0) {
            measure(s);
        } else if (!MultilineCells()) {
            // Without multiline cells, nothing after the first CR counts.
            measure(s.left(cr));
        } else {
            // CR and CR LF each count as one break, and whatever follows the last break is a line
            // even when empty: "ab" CR LF "cd" and "ab" CR LF both give two lines, so cy is twice
            // the line height.
            qsizetype start = 0;
            for (qsizetype i = 0; i < s.size(); ++i) {
                if (s[i] == QChar('\r')) {
                    measure(s.mid(start, i - start));
                    if (i + 1 < s.size() && s[i + 1] == QChar('\n'))
                        ++i;
                    start = i + 1;
                }
            }
            measure(s.mid(start));
        }
        sz.cx = widest;
        sz.cy = count * lineH;
    }

    if (rotated) {
        // Both projections of the text add up; their difference would clip a slanted text.
        const double a = angle * M_PI / 180.0;
        // Both old extents are saved first because cx is overwritten before cy is worked out. A
        // text 100 wide and 20 high at 30 degrees gives cx = 10 + 87 + 12 = 109 and cy = 17 + 50 +
        // 12 = 79. The absolute values keep each projection positive for any angle.
        const int w0 = sz.cx, h0 = sz.cy;
        sz.cx = std::abs(int(std::lround(h0 * std::sin(a)))) + std::abs(int(std::lround(w0 * std::cos(a)))) + 12;
        sz.cy = std::abs(int(std::lround(h0 * std::cos(a)))) + std::abs(int(std::lround(w0 * std::sin(a)))) + 12;
    }

    // For rich text the control's required size replaces what was measured above. R is already
    // inset by 2 on each side when VS is set.
    if (re) {
        // The room the text asks for at the cell's width, wrapped as the grid wraps.
        re->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
        re->SetWordWrap(true);
        re->SetWordWrap(false);
        re->SetWordWrap(WordWrap());
        AddWindowExStyle(re->Handle(), WS_EX_TRANSPARENT);
        sz = TSize{re->ReqWidth(), re->ReqHeight()};
    }
    return sz;
}

// ---------------------------------------------------------------------------------------------
// Columns

void TProStringGrid::SizeColumnToContents(int ACol, bool GrowOnly)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    int first = 0, last = RowCount() - 1;
    // The setting chooses which rows have a say. With 10 rows, 1 fixed row and 1 fixed footer,
    // arNormal looks at rows 1 to 8, arFixed at row 0 alone, and other values at all rows.
    switch (FColumnSize->Rows()) {
    case arNormal:
        first = FixedRows();
        last = RowCount() - FFixedFooters - 1;
        break;
    case arFixed:
        last = FixedRows() - 1;
        break;
    default:
        break;
    }
    const int rc = RealColIndex(ACol);
    const int glw = GridLineWidth();
    const bool dropDowns = FControlLook->DropDownAlwaysVisible();
    const bool sortMark = FSortSettings->Show() && ACol == FSortSettings->Column();
    int widest = 0;
    for (int r = first; r <= last; ++r) {
        // A cell merged across columns shares its text with its neighbours, so it must not widen
        // this one column.
        if (IsXMergedCell(ACol, r))
            continue;
        const TPoint gs = GetCellGraphicSize(rc, r);
        int w;
        const TCellGraphic *g = GetCellGraphic(rc, r);
        // A graphic with haFull counts alone, without the text. The 2 * glw + 2 taken off here is
        // added back to the widest value after the loop, so the lines and margins are not counted
        // twice.
        if (g && g->CellHAlign() == haFull) {
            w = gs.X - (2 * glw + 2 + FXYOffset.X);
        } else {
            // Text and graphic stand side by side, so their widths add up, and the room for a
            // drop-down button, a filter button and the sort mark comes on top, each where it
            // applies.
            w = gs.X + GetCellTextSize(rc, r, false, false).cx;
            if (dropDowns && HasComboBox(ACol, r))
                w += 16;
            if (FFilterDropDownAuto && r == FilterDropDownRow() && ColumnOffersFilter(ACol))
                w += 12;
            if (sortMark && r == FSortSettings->Row())
                w += 10;
        }
        widest = std::max(widest, w);
    }
    int width = widest + HorzOffsetTotal() + 2 * (glw + 1);
    // With GrowOnly a column already wide enough is left untouched; otherwise it may also shrink,
    // down to the minimum width.
    if (!GrowOnly || ColWidths(ACol) < width) {
        UpdateColumnSize(ACol, width);
        SetColWidths(ACol, ClampSize(width, MinColWidth(), MaxColWidth()));
    }
}

// The padding is added to the width the column has after sizing, and the sum is clamped again
// because it may pass the maximum.
void TProStringGrid::AutoSizeCol(int ACol, int Padding)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    SizeColumnToContents(ACol, SizeGrowOnly());
    if (Padding != 0)
        SetColWidths(ACol, ClampSize(ColWidths(ACol) + Padding, MinColWidth(), MaxColWidth()));
}

// DoFixedCols takes in the fixed columns on both sides; without it the fixed left and fixed right
// columns keep their widths.
void TProStringGrid::AutoSizeColumns(bool DoFixedCols, int Padding)
{
    const int first = DoFixedCols ? 0 : FixedCols();
    const int last = DoFixedCols ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
    for (int c = first; c <= last; ++c)
        AutoSizeCol(c, Padding);
}

// While the grid is loading only the flag is stored. Switching it off leaves the present widths as
// they are.
void TProStringGrid::SetAutoSize(bool v)
{
    FAutoSize = v;
    if (v && !IsLoading())
        AutoSizeColumns(false, 10);
}

// ---------------------------------------------------------------------------------------------
// Rows

void TProStringGrid::SetMeasureFont(int ACol, int ARow)
{
    TCanvas *C = Canvas();
    // The order matters: the base font comes first, GetCellColor may then change it for this cell,
    // and the zoom is added to whatever size results. The font stays on the shared canvas for the
    // caller.
    const bool fixed = ARow < FixedRows() || ACol < FixedCols();
    AssignFontIfDifferent(C->Font(), fixed ? FFixedFont.get() : Font());
    TGridDrawState st;
    GetCellColor(ACol, ARow, st, C->Brush(), C->Font());
    if (ZoomFactor() != 0)
        C->Font()->SetSize(C->Font()->Size() + ZoomFactor());
}

void TProStringGrid::SizeRowToContents(int ARow, bool GrowOnly)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    // Taken before the height changes, so that the end of the method can tell whether this very
    // change pushed rows out of view.
    const bool rowsFitBefore = VisibleRowCount() + FixedRows() >= RowCount();
    int highest = 0;
    for (int c = 0; c < ColCount(); ++c) {
        if (IsYMergedCell(c, ARow) || IsIgnoredColumn(c))
            continue;
        SetMeasureFont(c, ARow);
        const int r = RealColIndex(c);
        // With word wrap the text is wrapped at the cell's present width, so columns should have
        // their final widths before rows are sized.
        int th = GetCellTextSize(r, ARow, WordWrap(), false).cy;
        int gh = GetCellGraphicSize(r, ARow).Y;
        const TCellGraphic *g = GetCellGraphic(r, ARow);
        // A graphic with vaFull takes its height from the row, so it must not set it: an empty
        // cell asks for the default height, a filled one for its text only.
        if (g && g->CellVAlign() == vaFull)
            gh = GetCellEx(r, ARow).isEmpty() ? DefaultRowHeight() : 0;
        if (g && (g->CellType() == ctDataCheckBox || g->CellType() == ctVirtCheckBox) && gh > 0)
            th = 0;
        int h = th + gh;
        if (IsMergedNonBaseCell(c, ARow))
            h = 0;
        // Coming last, this overrides the sums above, so a cell with a box asks for exactly the
        // default height however long its text is.
        if (g && IsCheckGraphic(g->CellType()))
            h = DefaultRowHeight();
        highest = std::max(highest, h);
    }
    int height = highest + VertOffsetTotal() + 2 * GridLineWidth();
    if (XYOffsetTopLeftOnly())
        height += 2;
    if (!GrowOnly || RowHeights(ARow) < height)
        SetRowHeights(ARow, ClampSize(height, MinRowHeight(), MaxRowHeight()));
    // If typing made the row grow until the rows no longer fit, the editor is shown again and the
    // caret put at the end of the text with nothing selected, so that typing can go on.
    if (EditorMode() && FSizeWhileTyping->Height() && rowsFitBefore && VisibleRowCount() + FixedRows() < RowCount()) {
        ShowInplaceEdit();
        if (TInplaceEdit *e = InplaceEditor()) {
            e->SetSelStart(e->Text().size());
            e->SetSelLength(0);
        }
    }
}

// Sets the height from a line count without measuring any cell's text. Each line takes the font
// height plus an eighth, in whole pixels: with h = 16, Lines = 3 and Extra = 4 the row gets 4 + 3
// * 18 = 58 before clamping. The font is that of the row's first column after the fixed ones.
void TProStringGrid::SizeRowToLines(int ARow, int Lines, int Extra)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    TCanvas *C = Canvas();
    AssignFontIfDifferent(C->Font(), Font());
    TGridDrawState st;
    GetCellColor(FixedCols(), ARow, st, C->Brush(), C->Font());
    const int h = C->TextHeight(QStringLiteral("gh"));
    SetRowHeights(ARow, ClampSize(Extra + Lines * (h + h / 8), MinRowHeight(), MaxRowHeight()));
}

// The result is at least 1, so SizeRowToLines gives even an empty row the height of one line.
int TProStringGrid::MaxRowLines(int ARow)
{
    if (!MultilineCells())
        return 1;
    int most = 1;
    for (int c = 0; c < ColCount(); ++c)
        most = std::max<int>(most, CountTextLines(GetCellEx(RealColIndex(c), ARow), true));
    return most;
}

void TProStringGrid::AutoSizeRow(int ARow, int Padding)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    SizeRowToContents(ARow, SizeGrowOnly());
    if (Padding != 0)
        SetRowHeights(ARow, ClampSize(RowHeights(ARow) + Padding, MinRowHeight(), MaxRowHeight()));
}

// Wrapped rows must be measured cell by cell, while unwrapped ones need only their line count,
// which is cheaper. The export notifications serve as progress messages; an empty grid returns
// before the first, so a start is followed by its done.
void TProStringGrid::AutoSizeRows(bool DoFixedRows, int Padding)
{
    if (RowCount() == 0)
        return;
    const int first = DoFixedRows ? 0 : FixedRows();
    ExportNotification(esExportStart, first);
    for (int r = first; r < RowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        if (WordWrap())
            AutoSizeRow(r, Padding);
        else
            SizeRowToLines(r, MaxRowLines(r), Padding);
    }
    UpdateScrollBarAlways(true);
    ExportNotification(esExportDone, -1);
}

// ---------------------------------------------------------------------------------------------
// Cells, fitting and the grid's size

void TProStringGrid::AutoSizeCells(bool DoFixedCells, int PaddingX, int PaddingY)
{
    TGridUpdateLock lock(this);
    const int c0 = DoFixedCells ? 0 : FixedCols();
    const int r0 = DoFixedCells ? 0 : FixedRows();
    for (int c = c0; c < ColCount(); ++c) {
        // The running width starts at 0 when columns may shrink, so the first cell sets the column
        // anew and later cells can only widen it. Row heights are compared with the present height
        // instead and only grow.
        int cw = SizeGrowOnly() ? ColWidths(c) : 0;
        const int rc = RealColIndex(c);
        for (int r = r0; r < RowCount(); ++r) {
            SetMeasureFont(c, r);
            const TPoint gs = GetCellGraphicSize(rc, r);
            const TSize ts = GetCellTextSize(rc, r, false, false);
            int width = ts.cx + gs.X + PaddingX + FXYOffset.X;
            const int height = ts.cy + gs.Y + PaddingY + FXYOffset.Y;
            if (!IsXMergedCell(c, r) && width > cw) {
                width = ClampSize(width, MinColWidth(), MaxColWidth());
                // Compared again after clamping: with a maximum of 200, cells of 300 and 250 both
                // clamp to 200, and the second sets nothing.
                if (width > cw) {
                    SetColWidths(c, width);
                    cw = width;
                }
            }
            if (!IsYMergedCell(c, r) && height > RowHeights(r)) {
                const int hh = ClampSize(height, MinRowHeight(), MaxRowHeight());
                if (hh > RowHeights(r))
                    SetRowHeights(r, hh);
            }
        }
    }
}

// Scales the columns in proportion so that together they fill the grid's width, less the scroll
// bar and border, and hands the pixels lost to rounding out at the end.
void TProStringGrid::AutoFitColumns(bool DoFixedCells)
{
    const bool rowsOver = VisibleRowCount() + FixedRows() < RowCount();
    const int V = (FScrollBarAlways == saVert || (FScrollBars != ssNone && rowsOver)) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int B = BorderStyle() == bsSingle ? (Ctl3D() ? 4 : 2) : 0;
    int first = 0, last = ColCount() - 1;
    int W = Width();
    if (!DoFixedCells) {
        first = FixedCols();
        last = ColCount() - FFixedRightCols - 1;
        // Fixed columns that keep their widths are taken off the room to be shared.
        for (int c = 0; c < FixedCols(); ++c)
            W -= ColWidths(c);
        for (int c = ColCount() - FFixedRightCols; c < ColCount(); ++c)
            W -= ColWidths(c);
    }
    int L = Options().Contains(goVertLine) ? GridLineWidth() * (ColCount() - FixedCols() - FFixedRightCols) : 0;
    if (Options().Contains(goFixedVertLine) && DoFixedCells)
        L += FixedCols() + FFixedRightCols;

    if (ColCount() < 2) {
        if (ColCount() == 1)
            SetColWidths(0, W - V - 5);
        return;
    }
    if (last < first)
        return;
    long long S = 0;
    for (int c = first; c <= last; ++c)
        S += ColWidths(c);
    const int target = W - V - B;
    // Nothing to do when the widths already fit, and a sum of zero offers no proportions and would
    // be a divisor below.
    if (S == target || S == 0)
        return;
    // Three columns of 100 with target = 450 and L = 3 give e = 1.49, T = 447 and a width of 149
    // each. That leaves X = 3, which goes to the first column: 152, 149 and 149.
    const double e = double(target - L) / double(S);
    long long T = 0;
    for (int c = first; c <= last; ++c)
        T += RoundEven(e * ColWidths(c));
    std::vector<int> widths;
    for (int c = first; c <= last; ++c)
        widths.push_back(RoundEven(double(ColWidths(c)) * double(T) / double(S)));
    TGridUpdateLock lock(this);
    long long sum = 0;
    for (int c = first; c <= last; ++c) {
        SetColWidths(c, std::max(0, widths[size_t(c - first)]));
        // Read back from the grid, so the remainder rests on the widths it really holds.
        sum += ColWidths(c);
    }
    long long X = target - sum;
    const int n = last - first + 1;
    // A larger remainder is shared out first: X = 10 over 3 columns gives each 3 and leaves 1.
    if (X > n && n > 1) {
        const long long each = X / n;
        for (int c = first; c <= last; ++c)
            SetColWidths(c, ColWidths(c) + int(each));
        X %= n;
    }
    int widest = first;
    // Among equally wide columns the first is taken. X may be negative when the sum overshot,
    // hence the floor of 0 below.
    for (int c = first; c <= last; ++c)
        if (ColWidths(c) > ColWidths(widest))
            widest = c;
    SetColWidths(widest, std::max(0, ColWidths(widest) + int(X)));
}

void TProStringGrid::SizeToCols()
{
    int w = 0;
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c);
    SetClientWidth(w);
}

void TProStringGrid::SizeToRows()
{
    int h = 0;
    for (int r = 0; r < RowCount(); ++r)
        h += RowHeights(r);
    SetClientHeight(h);
}

// The scroll bars are off while sizing so that they take no room from the client area; the former
// setting is put back last.
void TProStringGrid::SizeToCells()
{
    const TScrollStyle old = FScrollBars;
    SetScrollBars(ssNone);
    SizeToCols();
    SizeToRows();
    SetScrollBars(old);
}
