// Printing: the page layout in 0.1 mm (y upwards), the rows of cells on paper, borders,
// header and footer, and the print preview into a caller's canvas.
#include "grid/core/base/ProGrid.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/RichText.h"
#include "framework/os/Printers.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include <climits>
#include <cmath>

namespace {

// A printed cell's look: the canvas takes its brush and its font at the print size.
struct TPrintCellLook
{
    TGridDrawState st;
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd = GradientVertical;
};

// Besides returning the look, this changes the canvas: GetVisualProperties writes straight into
// its brush and font. The font height is then set in 0.1 mm from the point size, so text measured
// or drawn next has its print size.
TPrintCellLook PrintCellLook(TProStringGrid *Grid, int ACol, int ARow, TCanvas *C)
{
    TPrintCellLook l;
    Grid->GetVisualProperties(ACol, ARow, l.st, true, false, true, C->Brush(), l.colorTo, l.mirror, l.mirrorTo,
                              C->Font(), l.ha, l.va, l.ww, l.gd);
    C->Font()->SetHeight(Grid->MapFontHeight(C->Font()->Size()));
    return l;
}

// Rounds to the nearest integer, halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return int(std::lround(v)); }

// A rectangle with Top above Bottom in the y-up unit, turned so the canvas fills it.
TRect Upright(int Left, int Top, int Right, int Bottom)
{
    // In the y-up unit the visual top is the larger number. A cell from y -100 down to -160
    // becomes Top -160 and Bottom -100, which keeps the height positive.
    return TRect(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom));
}

// For these graphics the cell's text is the data behind the check box or image, so measuring and
// drawing use an empty string in its place.
bool DataBound(const TCellGraphic *g)
{
    if (!g)
        return false;
    const TCellType t = g->CellType();
    return t == ctDataCheckBox || t == ctDataImage || t == ctVirtCheckBox || t == ctRowCheckBox;
}

// Restores the printing state whatever ends the run.
struct TScaleReset
{
    // A reference, so the destructor resets the grid's own factor, also when an event handler
    // throws in the middle of a run.
    double &Factor;
    ~TScaleReset() { Factor = 1.0; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Entry points

void TProStringGrid::Print() { PrintGrid(GridRect(0, 0, ColCount() - 1, RowCount() - 1), false); }
// The selection is passed as the rectangle itself, so no filter by selected rows or columns is
// needed.
void TProStringGrid::PrintSelection() { PrintGrid(Selection(), false); }
void TProStringGrid::PrintRect(const TGridRect &Gridrect) { PrintGrid(Gridrect, false); }
// Takes the whole grid as its rectangle and lets PrintRowIncluded and PrintColIncluded drop what
// is not selected. That way rows that do not lie next to each other can print together.
void TProStringGrid::PrintSelectedRows() { PrintGrid(GridRect(0, 0, ColCount() - 1, RowCount() - 1), true); }
// Rows and columns share one run, because the SelectedOnly filter looks at both of them.
void TProStringGrid::PrintSelectedCols() { PrintSelectedRows(); }

void TProStringGrid::PrintPreview(TCanvas *Canvas, const TRect &Displayrect)
{
    PreviewGrid(Canvas, Displayrect, false, GridRect(0, 0, ColCount() - 1, RowCount() - 1));
}

void TProStringGrid::PrintPreviewRect(TCanvas *Canvas, const TRect &Displayrect, const TGridRect &Gridrect)
{
    PreviewGrid(Canvas, Displayrect, false, Gridrect);
}

void TProStringGrid::PrintPreviewSelection(TCanvas *Canvas, const TRect &Displayrect)
{
    PreviewGrid(Canvas, Displayrect, false, Selection());
}

void TProStringGrid::PrintPreviewSelectedRows(TCanvas *Canvas, const TRect &Displayrect)
{
    PreviewGrid(Canvas, Displayrect, true, GridRect(0, 0, ColCount() - 1, RowCount() - 1));
}

void TProStringGrid::PrintPreviewSelectedCols(TCanvas *Canvas, const TRect &Displayrect)
{
    PrintPreviewSelectedRows(Canvas, Displayrect);
}

void TProStringGrid::PrintDraw(TCanvas *Canvas, const TRect &DrawRect)
{
    PrintDrawRect(Canvas, DrawRect, GridRect(0, 0, ColCount() - 1, RowCount() - 1));
}

// Draws one page into a part of any canvas. The page range is held at 1 to 1 and FPrintToPrinter
// is off, so no printer page is ever started, and the page size comes from the clip rectangle set
// here.
void TProStringGrid::PrintDrawRect(TCanvas *Canvas, const TRect &DrawRect, const TGridRect &Gridrect)
{
    FPrintRect = Gridrect;
    PrevRect = DrawRect;
    FPrintPageFrom = 1;
    FPrintPageTo = 1;
    FPrintToPrinter = false;
    // The page is the drawing rectangle: clipped to it, its top-left corner the origin.
    Canvas->SaveState();
    Canvas->IntersectClipRect(DrawRect);
    Canvas->SetMapMode(mmLoMetric, DrawRect.TopLeft());
    try {
        PaginateAndRender(Canvas, pmPrint, false, 1);
    } catch (...) {
        // The mapping and the saved state are put back before the exception travels on, so the
        // caller's canvas is not left in 0.1 mm units or clipped.
        Canvas->SetMapMode(mmText);
        Canvas->RestoreState();
        throw;
    }
    Canvas->SetMapMode(mmText);
    Canvas->RestoreState();
}

// Converts points to 0.1 mm, at 254 units and 72 points to the inch, and applies the current fit
// scale. At scale 1, 10 points give 35.28 and so -35. The negative sign asks for character height,
// not cell height.
int TProStringGrid::MapFontHeight(int pointsize) const { return -Round(pointsize * 254.0 / 72.0 * Fontscalefactor); }
// The way back from 0.1 mm to points, without the fit scale: 35 gives 9.92, rounded to 10.
int TProStringGrid::MapFontSize(int Height) const { return Round(Height * 72.0 / 254.0); }

int TProStringGrid::ScreenToPrint(int Pixels) const
{
    // Falls back to 96 pixels per inch when there is no screen or it reports no usable value. At
    // 96, a width of 20 pixels becomes 52.9 and so 53 units.
    const int ppi = Screen ? Screen->PixelsPerInch() : 96;
    return Round(Pixels * 254.0 / (ppi > 0 ? ppi : 96));
}

// Runs the layout twice unless FFastPrint is set: once to count the pages, then once to print
// those in range. The count is needed early because OnPrintStart and the page numbers use it.
void TProStringGrid::PrintGrid(const TGridRect &R, bool SelectedOnly)
{
    ExportNotification(esExportStart, -1);
    FPrintRect = R;
    TPrinter *prn = Printer();
    TPrintSettings *ps = FPrintSettings.get();
    if (!ps->UseDefaultOrientation)
        prn->SetOrientation(ps->Orientation);
    const int dx = prn->XDPI() > 0 ? prn->XDPI() : 1, dy = prn->YDPI() > 0 ? prn->YDPI() : 1;
    // The printable page in 0.1 mm. At 600 dpi, 4800 device pixels give 254 / 600 * 4800 = 2032
    // units.
    PrevRect = TRect(0, 0, Round(254.0 / dx * prn->PageWidth()), Round(254.0 / dy * prn->PageHeight()));
    prn->SetTitle(ps->JobName);
    FPrintToPrinter = true;
    prn->BeginDoc();
    try {
        // Without a counting pass the number of pages is unknown, so the upper limit stays open.
        int count = INT_MAX;
        FPrintPageFrom = 1;
        FPrintPageTo = INT_MAX;
        if (!FFastPrint) {
            prn->Canvas()->SetMapMode(mmLoMetric);
            count = PaginateAndRender(prn->Canvas(), pmCountPrint, SelectedOnly, 0);
        }
        FPrintPageFrom = 1;
        FPrintPageTo = count;
        SetPrintNrOfPages(count);
        if (OnPrintStart) {
            // The document opened for counting is dropped before the handler is asked. If the
            // handler accepts, a fresh one is begun below, and if it refuses, no document is left
            // open.
            prn->Abort();
            int from = 1, to = count;
            OnPrintStart(this, count, from, to);
            // A handler cancels the job by setting either end to 0 or by giving a reversed range.
            // The export notification is still closed, so a listener sees an end for its start.
            if (from == 0 || to == 0 || to < from) {
                FPrintToPrinter = false;
                ExportNotification(esExportDone, -1);
                return;
            }
            FPrintPageFrom = from;
            FPrintPageTo = to;
            prn->BeginDoc();
        }
        SetPrintNrOfPages(FPrintPageTo);
        // Set again because the document, and with it the canvas state, may have been started anew
        // since the counting pass.
        prn->Canvas()->SetMapMode(mmLoMetric);
        PaginateAndRender(prn->Canvas(), pmPrint, SelectedOnly, count);
    } catch (...) {
        FPrintToPrinter = false;
        // The document is ended only if one is still open, since the exception can also come from
        // the handler after Abort.
        if (prn->Printing()) {
            prn->Canvas()->SetMapMode(mmText);
            prn->EndDoc();
        }
        throw;
    }
    FPrintToPrinter = false;
    prn->Canvas()->SetMapMode(mmText);
    prn->EndDoc();
    ExportNotification(esExportDone, -1);
}

void TProStringGrid::PreviewGrid(TCanvas *ACanvas, const TRect &DisplayRect, bool SelectedOnly, const TGridRect &R)
{
    ExportNotification(esExportStart, -1);
    FPrintRect = R;
    FPrintToPrinter = false;
    // Remembered because the counting pass below has to open the range to all pages.
    const int from = FPrintPageFrom, to = FPrintPageTo;
    try {
        ACanvas->SetMapMode(mmLoMetric, DisplayRect.TopLeft());
        PrevRect = DisplayRect;
        int count = 1;
        if (!FFastPrint) {
            // Counting walks every page; the chosen preview pages are restored after it.
            FPrintPageFrom = 1;
            FPrintPageTo = INT_MAX;
            count = PaginateAndRender(ACanvas, pmCountPreview, SelectedOnly, 0);
            SetPrintNrOfPages(count);
        }
        FPrintPageFrom = from;
        FPrintPageTo = to;
        FIsPrintPreview = true;
        // The handler's f and t decide whether the preview is drawn at all. The pages that show
        // still come from FPrintPageFrom and FPrintPageTo.
        int f = 1, t = count;
        if (OnPrintStart)
            OnPrintStart(this, count, f, t);
        if (f > 0 && t > 0 && t >= f) {
            PrevRect = DisplayRect;
            PaginateAndRender(ACanvas, pmPreview, SelectedOnly, count);
        }
        ACanvas->SetMapMode(mmText);
    } catch (...) {
        // If counting throws, the range is still wide open, so the caller's preview pages are put
        // back here too.
        FPrintPageFrom = from;
        FPrintPageTo = to;
        ACanvas->SetMapMode(mmText);
        ExportNotification(esExportDone, -1);
        FIsPrintPreview = false;
        throw;
    }
    ExportNotification(esExportDone, -1);
    FIsPrintPreview = false;
}

// ---------------------------------------------------------------------------------------------
// Which rows and columns print

bool TProStringGrid::PrintRowIncluded(int ARow)
{
    // The filter applies to runs limited to the selection; in other runs the printed rectangle
    // alone decides.
    if (!FPrintSelectedOnly)
        return true;
    if (FPrintSettings->FixedCellsAlways() && ARow < FixedRows())
        return true;
    if (FMouseActions->DisjunctRowSelect()) {
        // With persistent row selection the marks are looked up by real row index, so the display
        // row has to be translated before RowSelect is asked.
        const int r = FMouseActions->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
        return RowSelect(r);
    }
    const TGridRect s = Selection();
    return ARow >= s.Top && ARow <= s.Bottom;
}

bool TProStringGrid::PrintColIncluded(int ACol)
{
    // When separate rows are selected, the choice is made by row alone and each printed row shows
    // its full width.
    if (!FPrintSelectedOnly || FMouseActions->DisjunctRowSelect())
        return true;
    if (FPrintSettings->FixedCellsAlways() && ACol < FixedCols())
        return true;
    // A column that is not marked is not refused yet: it can still print by lying inside the
    // current selection.
    if (FMouseActions->DisjunctColSelect() && ColSelect(ACol))
        return true;
    const TGridRect s = Selection();
    return ACol >= s.Left && ACol <= s.Right;
}

// ---------------------------------------------------------------------------------------------
// Layout and pagination

int TProStringGrid::PaginateAndRender(TCanvas *ACanvas, int Mode, bool SelectedOnly, int PageTotal)
{
    TPrintSettings *ps = FPrintSettings.get();
    TScaleReset reset{Fontscalefactor};
    // Widths are measured at scale 1. The fit below sets the factor, so row heights, which are
    // measured later, already use the scaled font.
    Fontscalefactor = 1.0;
    FPrintCanvas = ACanvas;
    FPrintMode = Mode;
    FPrintSelectedOnly = SelectedOnly;
    FPrintPageTotal = PageTotal;
    // No row has index -1, so the row height kept from an earlier run cannot be taken for a
    // current one.
    FPrintLastRowHeightRow = -1;
    FPrintLastMeasured = 0;

    ACanvas->Pen()->SetColor(clBlack);
    ACanvas->Pen()->SetStyle(ps->BorderStyle);
    ACanvas->Pen()->SetWidth(ps->Borders == TPrintBorders::pbDouble ? 10 : 2);

    // Leaves the measured font on the canvas. PrintCellLook sets it again for each plain cell, so
    // only the returned height matters here.
    auto lineHeight = [&](TFont *F) {
        ACanvas->Font()->Assign(F);
        ACanvas->Font()->SetHeight(MapFontHeight(F->Size()));
        return ACanvas->TextHeight(QStringLiteral("gh"));
    };
    FPrintHeaderLine = lineHeight(ps->HeaderFont());
    FPrintFooterLine = lineHeight(ps->FooterFont());
    const int T = lineHeight(ps->Font());
    // An eighth of a text line serves as the padding above and below the cell text: a line of 41
    // units gives 5.
    FPrintSpacing = T / 8;
    const int U = FPrintSpacing;

    int pageW = 0, pageH = 0;
    if (Mode == pmPrint) {
        const TRect c = ACanvas->ClipRect();
        pageW = c.Right - c.Left;
        pageH = c.Bottom;
    } else if (Mode == pmCountPrint) {
        pageW = PrevRect.Width();
        // Device height counts downwards but the page is laid out with y upwards, so the height is
        // negated. From here on pageH is the page's lower edge, a negative number.
        pageH = -PrevRect.Height();
    } else {
        const TPoint a = ACanvas->DPtoLP(PrevRect.TopLeft()), b = ACanvas->DPtoLP(PrevRect.BottomRight());
        pageW = b.X - a.X;
        pageH = b.Y - a.Y;
    }
    FPrintPageRect = TRect(0, 0, pageW, pageH);

    // The extra 20 matches the 10 units PrintRowCells keeps free on the left and on the right of
    // the text. With a set column width the spacing is left out.
    const int S = ps->UseFixedWidth ? 0 : ps->ColumnSpacing + 20;
    FPrintColSpacing = S;

    // Column widths over the printed rectangle; the layout grows to hold every column.
    const int left = std::max(0, FPrintRect.Left), right = std::min(ColCount() - 1, FPrintRect.Right);
    const int top = std::max(0, FPrintRect.Top), bottom = std::min(RowCount() - 1, FPrintRect.Bottom);
    // The arrays are indexed by grid column, not by position within the strip, so they must cover
    // each column even when only a few print.
    const size_t layout = std::max<size_t>(512, size_t(std::max(0, ColCount())));
    MaxWidths.assign(layout, 0);
    Indents.assign(layout, 0);
    FPrintRepeatCols = ps->RepeatFixedCols && FixedCols() >= 1;
    const bool repeatRows = ps->RepeatFixedRows && FixedRows() > 0;
    auto widthOf = [&](int c) {
        if (ps->NoAutoSize)
            return ScreenToPrint(ColWidths(c));
        int w = 0;
        auto measureRow = [&](int r) {
            // A cell merged across columns would force its whole width on the first of them, so it
            // does not take part in the measuring.
            if (IsMergedCell(c, r) && CellSpan(c, r).X > 0)
                return;
            if (!IsBaseCell(c, r))
                return;
            w = std::max(w, ps->UseFixedWidth ? ps->FixedWidth : MeasurePrintCell(RealColIndex(c), r).cx);
        };
        // Header rows above the printed rectangle are repeated on the pages, so their text has to
        // fit the columns as well.
        if (repeatRows)
            for (int r = 0; r < std::min(FixedRows(), top); ++r)
                measureRow(r);
        for (int r = top; r <= bottom; ++r)
            if (PrintRowIncluded(r))
                measureRow(r);
        return w;
    };
    for (int c = left; c <= right; ++c)
        if (PrintColIncluded(c))
            MaxWidths[size_t(c)] = widthOf(c);
    if (FPrintRepeatCols)
        for (int c = 0; c < std::min(FixedCols(), left); ++c)
            MaxWidths[size_t(c)] = widthOf(c);

    // Fitting the columns to the page width.
    if (ps->FitToPage != fpNever) {
        int V = 0, Sum = 0;
        for (int c = left; c <= right; ++c) {
            // V is the spacing, which does not scale, and Sum is widths plus spacing. Their
            // difference is the part that can shrink or grow.
            V += S;
            if (PrintColIncluded(c))
                Sum += MaxWidths[size_t(c)] + S;
        }
        if (Sum != V) {
            // Say all four columns print, with spacing 20 each, widths totalling 2150, a page of
            // 2000 and margins of 100. Then V is 80, Sum is 2230 and F is (1800 - 80) / 2150 =
            // 0.8.
            double F = double(pageW - ps->RightSize - ps->LeftSize - V) / double(Sum - V);
            // A mode that may only shrink ignores a factor above 1, and one that may only grow
            // ignores a factor below 1.
            if ((F > 1 && ps->FitToPage == fpShrink) || (F < 1 && ps->FitToPage == fpGrow))
                F = 1;
            if (F != 1 && ps->FitToPage == fpCustom) {
                bool allow = true;
                if (DoFitToPage)
                    DoFitToPage(this, F, allow);
                if (!allow)
                    F = 1;
            }
            if (F != 1) {
                for (int &w : MaxWidths)
                    w = Round(w * F);
                // The text must follow the widths: MapFontHeight reads this factor for each cell
                // printed from now on.
                Fontscalefactor = F;
            }
        }
    }
    // Called after the fit, so the handler sees final widths. What it changes is not fitted again
    // but does count when the strips are cut.
    if (OnPrintSetColumnWidth) {
        for (int c = left; c <= right; ++c)
            if (PrintColIncluded(c))
                OnPrintSetColumnWidth(this, c, MaxWidths[size_t(c)]);
        if (FPrintRepeatCols)
            for (int c = 0; c < std::min(FixedCols(), left); ++c)
                OnPrintSetColumnWidth(this, c, MaxWidths[size_t(c)]);
    }

    // Strips of columns, each starting on a new page.
    struct TStrip { int From, To; };
    std::vector<TStrip> strips;
    for (int c0 = left; c0 <= right;) {
        // The repeated columns are added to strips after the first, or to the first one when the
        // rectangle starts beyond them. A strip that itself starts in the fixed columns would
        // otherwise print them twice.
        const bool repeat = FPrintRepeatCols && (c0 > left || left > FixedCols() - 1) && c0 >= FixedCols();
        int width = 0;
        if (repeat)
            for (int c = 0; c < FixedCols(); ++c)
                width += MaxWidths[size_t(c)] + S;
        int c = c0, last = c0;
        bool any = false;
        for (; c <= right; ++c) {
            if (!PrintColIncluded(c))
                continue;
            const int w = MaxWidths[size_t(c)] + S;
            // The first column of a strip is taken whatever its width, so the loop always moves
            // on. With 1900 units available and columns of 800, 700 and 600, the first two total
            // 1500 and share a strip, while the third would make 2100 and starts the next.
            if (any && width + w > pageW - ps->RightSize)
                break;
            width += w;
            last = c;
            any = true;
        }
        if (!any)
            break;
        // The strip ends at the last column that prints, while the next one starts where the scan
        // stopped. Skipped columns at the end therefore do not widen it.
        strips.push_back({c0, last});
        c0 = c;
    }
    FPrintStrips = int(strips.size());

    // Header and footer space.
    auto atTop = [](TPrintPosition p) { return p == ppTopLeft || p == ppTopRight || p == ppTopCenter; };
    auto atBottom = [](TPrintPosition p) { return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter; };
    const int extraTitle = std::max(0, ps->TitleLines()->Count() - 1);
    int D = ps->HeaderSize;
    // One header line is reserved if anything stands at the top, however many items share it. Only
    // a title of several lines asks for more.
    if (atTop(ps->Time) || atTop(ps->Date) || atTop(ps->PageNr) || atTop(ps->Title))
        D = U + FPrintHeaderLine + ps->HeaderSize + (atTop(ps->Title) ? extraTitle * FPrintHeaderLine : 0);
    int B = U + FPrintFooterLine + ps->FooterSize;
    if (atBottom(ps->Time) || atBottom(ps->Date) || atBottom(ps->PageNr) || atBottom(ps->Title))
        B = 2 * U + 2 * FPrintFooterLine + ps->FooterSize + (atBottom(ps->Title) ? extraTitle * FPrintFooterLine : 0);
    FPrintFooterSpace = B;

    const bool drawing = PrintDrawing();
    const bool selRows = FPrintRect.Top >= FixedRows() || FPrintRect.Bottom < RowCount() - 1 - FixedFooters();
    auto nextRow = [&](int r) {
        // Steps over rows the selection filter drops. A result above bottom means that no row is
        // left.
        while (r <= bottom && !PrintRowIncluded(r))
            ++r;
        return r;
    };
    // Must agree with the height PrintRowCells returns, otherwise the page break test and the real
    // drawing would drift apart.
    auto fullHeight = [&](int r) { return PrintRowHeight(r) + 2 * U + ps->RowSpacing; };

    FPrintPageIdx = 0;
    bool cancelled = false;
    bool firstOutput = true;
    for (size_t si = 0; si < strips.size() && !cancelled; ++si) {
        const TStrip st = strips[si];
        FPrintStrip = int(si) + 1;
        FPrintColStart = st.From;
        FPrintColEnd = st.To;
        // A row's height depends on the columns of the strip, so the value kept for the same row
        // in the strip before must not be reused.
        FPrintLastRowHeightRow = -1;
        const bool repeat = FPrintRepeatCols && (st.From > left || left > FixedCols() - 1) && st.From >= FixedCols();
        // Indents of the strip.
        FPrintFixedColsWidth = 0;
        if (repeat) {
            int x = 0;
            for (int c = 0; c < FixedCols(); ++c) {
                Indents[size_t(c)] = x;
                x += MaxWidths[size_t(c)] + S;
            }
            FPrintFixedColsWidth = x;
        }
        int x = ps->Centered ? 0 : ps->LeftSize;
        for (int c = st.From; c <= st.To; ++c) {
            Indents[size_t(c)] = x;
            // A column that does not print gets an indent but takes no room, so the next one
            // starts at the same place.
            if (PrintColIncluded(c))
                x += MaxWidths[size_t(c)] + S;
        }
        FPrintPageWidth = FPrintFixedColsWidth + x;
        if (ps->Centered && FPrintPageWidth < pageW) {
            // Half of the free width goes to the left: a table of 1400 units on a page of 2000
            // moves by 300. The two loops never touch the same column, because repeating requires
            // the strip to start after the fixed columns.
            const int shift = (pageW - FPrintPageWidth) / 2;
            if (repeat)
                for (int c = 0; c < FixedCols(); ++c)
                    Indents[size_t(c)] += shift;
            for (int c = st.From; c <= st.To; ++c)
                Indents[size_t(c)] += shift;
        }
        // The strip's own columns were placed from their own start and now move right past the
        // repeated ones.
        for (int c = st.From; c <= st.To; ++c)
            Indents[size_t(c)] += FPrintFixedColsWidth;

        auto printRow = [&](int y, int r) {
            int h = 0;
            if (repeat)
                h = PrintRowCells(y, 0, FixedCols() - 1, r);
            // Both parts use the same row height, so the larger value is simply the height of the
            // row.
            return std::max(h, PrintRowCells(y, st.From, st.To, r));
        };
        auto newPrinterPage = [&] {
            if (Mode == pmPrint && FPrintToPrinter && PrintPageInRange()) {
                // BeginDoc has already opened the first sheet. NewPage is therefore skipped for
                // the first page in range, even if pages before it were left out.
                if (!firstOutput)
                    Printer()->NewPage();
                firstOutput = false;
            }
            if (drawing && PrintPageInRange() && OnPrintPage)
                OnPrintPage(this, ACanvas, FPrintPageIdx, pageW, pageH);
        };

        ++FPrintPageIdx;
        FPrintStripPage = 1;
        newPrinterPage();
        int r = nextRow(top);
        while (true) {
            int y = -D;
            y -= PrintHeaderFooter();
            y -= ps->TitleSpacing;
            FPrintTableTop = y;
            // The first page of a strip gets its fixed rows from the normal row loop when the
            // rectangle includes them. They are added here on later pages, or when the rectangle
            // starts below them.
            if ((FPrintStripPage > 1 || FPrintRect.Top >= FixedRows()) && repeatRows)
                for (int fr = 0; fr < FixedRows(); ++fr)
                    y -= printRow(y, fr);
            int lastRow = r;
            bool pageBreak = false;
            // A row is printed before any break is considered, so each page takes at least one row
            // and a row taller than the page cannot stop the progress.
            while (r <= bottom) {
                ExportNotification(selRows ? esExportSelRow : esExportNewRow, r);
                y -= printRow(y, r);
                lastRow = r;
                r = nextRow(r + 1);
                bool asked = false;
                if (r <= bottom && OnPrintNewPage)
                    OnPrintNewPage(this, r, asked);
                if (r > bottom)
                    break;
                // Both sides are negative, as y runs down from 0. With pageH at -2970 and a footer
                // space of 150 the limit is -2820, so at y -2780 a row of 60 would reach -2840 and
                // goes to the next page.
                if (asked || y - fullHeight(r) < pageH + B) {
                    pageBreak = true;
                    break;
                }
                if (FFastPrint && FPrintPageIdx > FPrintPageTo)
                    break;
            }
            if (drawing && PrintPageInRange()) {
                if (OnPrintPageDone)
                    OnPrintPageDone(this, ACanvas, lastRow, y, FPrintPageIdx, pageW, pageH);
                // A handler that cancels still gets the borders of the current page. After that
                // both the page loop and the strip loop end.
                if (OnPrintCancel)
                    OnPrintCancel(this, FPrintPageIdx, cancelled);
            }
            // Drawn after the rows, because only then is the lower end of the table on this page
            // known.
            DrawPageBorders(repeat ? 0 : st.From, st.To, y);
            if (cancelled || !pageBreak)
                break;
            if (FFastPrint && FPrintPageIdx >= FPrintPageTo) {
                // The pages after the last one asked for are not laid out.
                r = bottom + 1;
                break;
            }
            ++FPrintPageIdx;
            ++FPrintStripPage;
            newPrinterPage();
        }
        if (FFastPrint && FPrintPageIdx >= FPrintPageTo)
            break;
    }
    return FPrintPageIdx;
}

int TProStringGrid::PrintRowHeight(int ARow)
{
    // One row is remembered, because its height is asked for by the page break test and again by
    // each part of the row that prints. This also keeps OnPrintSetRowHeight from being called for
    // each of those requests.
    if (ARow == FPrintLastRowHeightRow)
        return FPrintLastRowHeight;
    TPrintSettings *ps = FPrintSettings.get();
    int h = 0;
    if (ps->NoAutoSizeRow) {
        h = ScreenToPrint(RowHeights(ARow)) - 4;
    } else if (ps->UseFixedHeight) {
        h = ps->FixedHeight;
    } else {
        auto measure = [&](int c) {
            // A cell that spans several rows would stretch the first of them to its whole height,
            // so it is left out of the measuring.
            if (!PrintColIncluded(c) || (IsMergedCell(c, ARow) && CellSpan(c, ARow).Y > 0))
                return;
            if (!IsBaseCell(c, ARow))
                return;
            h = std::max(h, MeasurePrintCell(RealColIndex(c), ARow).cy);
        };
        if (FPrintRepeatCols)
            for (int c = 0; c < std::min(FixedCols(), FPrintColStart); ++c)
                measure(c);
        for (int c = FPrintColStart; c <= FPrintColEnd && c < ColCount(); ++c)
            measure(c);
        // A row in which nothing could be measured, for example one made up of covered cells,
        // takes the height of the row measured before it.
        if (h == 0)
            h = FPrintLastMeasured;
        FPrintLastMeasured = h;
        // Adds an eighth as air, so 42 becomes 47. The unpadded value is the one remembered above,
        // so that it is not padded twice.
        h += h / 8;
    }
    if (OnPrintSetRowHeight)
        OnPrintSetRowHeight(this, ARow, h);
    FPrintLastRowHeightRow = ARow;
    FPrintLastRowHeight = h;
    return h;
}

// ---------------------------------------------------------------------------------------------
// Cells on paper

TSize TProStringGrid::MeasurePrintCell(int ACol, int ARow)
{
    TPrintSettings *ps = FPrintSettings.get();
    TCanvas *C = FPrintCanvas;
    const int D = DisplColIndex(ACol);
    TCellGraphic *g = GetCellGraphic(D, ARow);
    QString s = DataBound(g) ? QString() : GetFormattedCell(ACol, ARow);
    const int kind = CellTextKind(s, EnableHTML());

    TSize gsz;
    if (ps->PrintGraphics && g) {
        const TPoint p = GetCellGraphicSize(D, ARow);
        gsz = TSize{ScreenToPrint(p.X), ScreenToPrint(p.Y)};
    }
    TSize sz;
    if (kind == ctkHTML) {
        // The renderer works in device pixels at the print font's size.
        const TPoint origin = C->LPtoDP(TPoint(0, 0));
        C->SetMapMode(mmText);
        TFont keep;
        keep.Assign(C->Font());
        C->Font()->Assign(ps->Font());
        C->Font()->SetSize(std::max(1, Round(ps->Font()->Size() * Fontscalefactor)));
        const int ppi = C->PixelsPerInchX() > 0 ? C->PixelsPerInchX() : 96;
        // The width is limited only when columns keep their screen width. Otherwise the huge
        // rectangle lets the text run out to its natural size.
        TRect R(0, 0, ps->NoAutoSize ? Round((ColWidths(D) + 12) * ppi / 96.0) : 0xFFFF, 0xFFFF);
        QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
        int xs = 0, ys = 0, links = 0, mouseLink = -1;
        TRect hoverRect, controlRect;
        DrawHTMLText(C, s, R, FGridImages, 0, 0, -1, -1, 1, false, true, true, false, false, false, true, false, 1.0,
                     FURLColor, clNone, clNone, 0x808080, anchor, strip, focusAnchor, title, xs, ys, links, mouseLink,
                     hoverRect, controlRect, controlID, controlValue, controlType, FImageCache.get(),
                     PictureContainer(), 0, BiDiMode());
        C->Font()->Assign(&keep);
        C->SetMapMode(mmLoMetric, origin);
        // Back from device pixels to 0.1 mm: 300 pixels at 600 per inch are 127 units.
        sz = TSize{Round(xs * 254.0 / ppi), Round(ys * 254.0 / ppi)};
    } else {
        if (kind == ctkRichText) {
            // If the rich text cannot be read, s keeps its source text and that is what gets
            // measured, so one damaged cell does not end the print run.
            try {
                s = RichTextPlain(RTFToRichText(s.toLatin1()));
            } catch (const ERichTextError &) {
            }
        } else if (kind == ctkFormula) {
            GetFormulaText(ACol, ARow, s);
        }
        // Called for its effect on the canvas font; the returned look is not needed for measuring.
        PrintCellLook(this, D, ARow, C);
        const bool rotated = g && g->CellType() == ctRotated;
        // An empty cell is measured as a short sample, so its row still gets the height of one
        // text line.
        if (s.isEmpty())
            s = QStringLiteral("gh");
        if (WordWrap() && ps->NoAutoSize && !rotated) {
            // Safe to read here because columns that keep their screen width are never measured
            // through this method. By the time a row height is asked for, MaxWidths is complete.
            const int w = MaxWidths[size_t(std::clamp(D, 0, int(MaxWidths.size()) - 1))];
            TRect R(0, 0, std::max(1, w), 0);
            C->DrawText(s, R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            sz = TSize{w, std::abs(R.Bottom - R.Top)};
        } else {
            if (URLShow() && !URLFull() && IsURL(s))
                StripURLScheme(s);
            const QStringList lines = MultilineCells() ? LfLineBreaks(s).split(QLatin1Char('\n')) : QStringList{LfLineBreaks(s).section(QLatin1Char('\n'), 0, 0)};
            int w = 0;
            for (const QString &l : lines)
                w = std::max(w, C->TextWidth(l));
            sz = TSize{w + gsz.cx, C->TextHeight(QStringLiteral("gh")) * int(lines.size())};
        }
        if (rotated) {
            // The size of the upright box around the turned text. At 90 degrees a text 200 wide
            // and 40 high needs a box 40 wide and 200 high.
            const double a = g->CellAngle() * M_PI / 180.0;
            const int w = sz.cx - gsz.cx, h = sz.cy;
            sz = TSize{Round(std::abs(std::cos(a) * w) + std::abs(std::sin(a) * h)),
                       Round(std::abs(std::sin(a) * w) + std::abs(std::cos(a) * h))};
        }
    }
    // The cell must hold its graphic even where the text is smaller. For plain text the graphic's
    // width has already been added beside it.
    sz.cx = std::max(sz.cx, gsz.cx);
    sz.cy = std::max(sz.cy, gsz.cy);
    return sz;
}

// Draws the cells of one row from y downwards and returns the height used, by which the caller
// lowers y. Outside the drawn pages it returns the same height without drawing, so page positions
// come out alike.
int TProStringGrid::PrintRowCells(int y, int FirstCol, int LastCol, int ARow)
{
    TPrintSettings *ps = FPrintSettings.get();
    const int U = FPrintSpacing;
    const int H = PrintRowHeight(ARow) + 2 * U + ps->RowSpacing;
    if (!PrintDrawing() || !PrintPageInRange())
        return H;
    TCanvas *C = FPrintCanvas;
    const int S = FPrintColSpacing;
    const int stripRight = Indents[size_t(FPrintColEnd)] + MaxWidths[size_t(FPrintColEnd)] + S;
    const int lowest = FPrintPageRect.Bottom + FPrintFooterSpace - U;

    for (int c = FirstCol; c <= LastCol && c < ColCount(); ++c) {
        if (!PrintColIncluded(c) || !IsBaseCell(c, ARow))
            continue;
        const TPoint span = CellSpan(c, ARow);
        const int x1 = Indents[size_t(c)];
        int x2 = x1;
        // The span counts the columns covered beyond the first. The sum stops at LastCol, so a
        // merged cell that runs past the strip is cut at its edge.
        for (int k = c; k <= c + std::max(0, span.X) && k <= LastCol; ++k)
            x2 += MaxWidths[size_t(k)] + S;
        x2 = std::min(x2, stripRight);
        int h = H;
        for (int k = 1; k <= span.Y && ARow + k < RowCount(); ++k) {
            const int rh = ScreenToPrint(RowHeights(ARow + k)) - 4;
            h += rh + rh / 8 + 2 * U + ps->RowSpacing;
        }
        int y2 = y - h;
        bool cut = false;
        // A merged cell can reach below the last row that fits on the page. It then stops above
        // the footer, and its lower border is left out because the cell does not really end there.
        if (y2 < lowest) {
            y2 = lowest;
            cut = true;
        }

        C->Pen()->SetWidth(1);
        C->Pen()->SetStyle(ps->BorderStyle);
        C->Pen()->SetColor(ps->BorderColor);
        TCellBorders sides;
        switch (ps->Borders) {
        case TPrintBorders::pbSingle:
        case TPrintBorders::pbDouble: sides = TCellBorders{cbTop, cbLeft, cbRight, cbBottom}; break;
        case TPrintBorders::pbVertical:
        case TPrintBorders::pbAroundVertical: sides = TCellBorders{cbLeft, cbRight}; break;
        case TPrintBorders::pbHorizontal:
        case TPrintBorders::pbAroundHorizontal: sides = TCellBorders{cbTop, cbBottom}; break;
        default: break;
        }
        // Receives the pen and the set of sides together, after both have their defaults from the
        // settings, so it has the last word on a single cell.
        GetCellPrintBorder(c, ARow, C->Pen(), sides);

        const int R = RealColIndex(c);
        // Sets brush and font for this cell, so it must come before the fill below and before any
        // text is measured.
        const TPrintCellLook look = PrintCellLook(this, c, ARow, C);
        const TGridDrawState &st = look.st;
        const TColor colorTo = look.colorTo;
        const TAlignment ha = look.ha;
        const TVAlignment va = look.va;
        const TCellGradientDirection gd = look.gd;
        TCellGraphic *g = GetCellGraphic(c, ARow);
        QString s = DataBound(g) ? QString() : GetFormattedCell(R, ARow);
        const int kind = CellTextKind(s, EnableHTML());

        const TRect cell = Upright(x1, y, x2, y2);
        // A clear brush means the cell has no background, and the paper is left untouched.
        if (C->Brush()->Style() != bsClear) {
            if (colorTo != clNone && colorTo != C->Brush()->Color())
                GradientFill(C, C->Brush()->Color(), colorTo, gd == GradientHorizontal, cell, 64);
            else
                C->FillRect(cell);
        }

        // The text area inside the cell, y upwards: tl top-left, br bottom-right.
        int tl = x1 + 10, tr = x2 - 10, tt = y - U, tb = y2 + U;
        if (ps->PrintGraphics && g && g->CellType() != ctRotated) {
            const TPoint gp = GetCellGraphicSize(c, ARow);
            const int gw = ScreenToPrint(gp.X), gh = ScreenToPrint(gp.Y);
            int gx = tl;
            // A graphic at the side takes its width from the text area: with tl at 110 and a width
            // of 40, the text starts at 150. A centred or full one leaves the area as it is, so
            // text and graphic may overlap.
            switch (g->CellHAlign()) {
            case haRight:
            case haAfterText: gx = tr - gw; tr -= gw; break;
            case haCenter: gx = (tl + tr - gw) / 2; break;
            case haFull: gx = tl; break;
            default: tl += gw; break;
            }
            int gy = tt;
            if (g->CellVAlign() == vaCenter)
                gy = (tt + tb + gh) / 2;
            else if (g->CellVAlign() == vaBottom)
                gy = tb + gh;
            // Graphics draw as on screen, in device pixels.
            const TPoint a = C->LPtoDP(TPoint(gx, gy)), b = C->LPtoDP(TPoint(gx + gw, gy - gh));
            const TPoint origin = C->LPtoDP(TPoint(0, 0));
            C->SetMapMode(mmText);
            DrawCellGraphic(C, TRect(a.X, a.Y, b.X, b.Y), c, R, ARow, st, g, ha, va, 0);
            C->SetMapMode(mmLoMetric, origin);
        }

        // Text is drawn without its own background, or it would paint over the fill and the
        // graphic.
        C->Brush()->SetStyle(bsClear);
        if (kind == ctkHTML || kind == ctkRichText) {
            const TPoint a = C->LPtoDP(TPoint(tl, tt)), b = C->LPtoDP(TPoint(tr, tb));
            const TPoint origin = C->LPtoDP(TPoint(0, 0));
            C->SetMapMode(mmText);
            const TRect dr(a.X, a.Y, b.X, b.Y);
            if (kind == ctkHTML) {
                C->Font()->SetSize(std::max(1, Round(C->Font()->Size() * Fontscalefactor)));
                QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
                int xs = 0, ys = 0, links = 0, mouseLink = -1;
                TRect hoverRect, controlRect;
                DrawHTMLText(C, s, dr, FGridImages, dr.Left, dr.Top, -1, -1, 1, false, false, true, false, false,
                             false, true, false, 1.0, FURLColor, clNone, clNone, 0x808080, anchor, strip, focusAnchor,
                             title, xs, ys, links, mouseLink, hoverRect, controlRect, controlID, controlValue,
                             controlType, FImageCache.get(), PictureContainer(), 0, BiDiMode());
            } else {
                DrawRichCellText(R, ARow, dr, C);
            }
            C->SetMapMode(mmLoMetric, origin);
        } else {
            if (kind == ctkFormula)
                GetFormulaText(R, ARow, s);
            if (URLShow() && !URLFull() && IsURL(s))
                StripURLScheme(s);
            uint32_t hf = ha == taRightJustify ? DT_RIGHT : ha == taCenter ? DT_CENTER : DT_LEFT;
            TRect tr2(tl, tt, tr, tb);
            const bool rotated = g && g->CellType() == ctRotated;
            if (rotated) {
                // Placed in the cell by the rule the screen uses, measured with the print font;
                // the rule counts y downwards, the page upwards.
                const int angle = g->CellAngle();
                const double a = angle * M_PI / 180.0;
                const int w = C->TextWidth(s), h = C->TextHeight(s);
                // With the signs of y turned, -100 at the top becomes 100 and the shared placement
                // rule can be used unchanged. The sign is turned back when the text is put out.
                TRect origin(tl, -tt, tr, -tb);
                PlaceRotatedText(origin, ha, va, Round(std::abs(h * std::cos(a))), Round(std::abs(w * std::sin(a))),
                                 Round(std::abs(h * std::sin(a))), Round(std::abs(w * std::cos(a))), angle);
                // The orientation is given in tenths of a degree, so 90 becomes 900. It is set
                // back to 0 so that later text on this canvas stays level.
                C->Font()->SetOrientation(angle * 10);
                C->TextOut(origin.Left, -origin.Top, s);
                C->Font()->SetOrientation(0);
            } else if (WordWrap() && ps->NoAutoSize) {
                C->DrawText(s, tr2, hf | DT_WORDBREAK | DT_NOPREFIX);
            } else {
                const QString text = LfLineBreaks(s);
                const QStringList lines = MultilineCells() ? text.split(QLatin1Char('\n')) : QStringList{text.section(QLatin1Char('\n'), 0, 0)};
                const int lh = C->TextHeight(QStringLiteral("gh"));
                const int block = lh * int(lines.size());
                int ly = tt;
                if (va == vtaCenter)
                    ly = (tt + tb + block) / 2;
                else if (va == vtaBottom)
                    ly = tb + block;
                for (const QString &l : lines) {
                    TRect lr(tl, ly, tr, ly - lh);
                    uint32_t f = hf | DT_SINGLELINE | DT_NOPREFIX;
                    // Dots at the end make sense only where the column keeps its screen width; a
                    // column measured to its content has room for the text.
                    if (EnhTextSize() && ps->NoAutoSize)
                        f |= DT_END_ELLIPSIS;
                    C->DrawText(l, lr, f);
                    ly -= lh;
                }
            }
        }

        // Borders.
        const int pw = std::max(1, C->Pen()->Width());
        if (sides.Contains(cbTop)) {
            C->MoveTo(x1, y);
            C->LineTo(x2, y);
        }
        if (sides.Contains(cbLeft)) {
            // Inner edges move left by the pen width, so the left line of a cell falls on the
            // right line of its neighbour. With a shared edge at 500 and a pen of 1, both are
            // drawn at 499. The first column of the strip stays on the table edge.
            const int lx = c == FirstCol && c == FPrintColStart ? x1 : x1 - pw;
            C->MoveTo(lx, y);
            C->LineTo(lx, y2);
        }
        if (sides.Contains(cbRight)) {
            // The last column of the grid has no neighbour to share its edge with, so its line
            // stands at the full width. A merged cell counts by its last column.
            const int rx = c + std::max(0, span.X) >= ColCount() - 1 ? x2 : x2 - pw;
            C->MoveTo(rx, y);
            C->LineTo(rx, y2);
        }
        if (sides.Contains(cbBottom) && !cut) {
            C->MoveTo(x1, y2);
            C->LineTo(x2, y2);
        }
    }
    return H;
}

void TProStringGrid::DrawPageBorders(int FirstCol, int LastCol, int y)
{
    if (!PrintDrawing() || !PrintPageInRange())
        return;
    TPrintSettings *ps = FPrintSettings.get();
    TCanvas *C = FPrintCanvas;
    const int S = FPrintColSpacing;
    const int x1 = Indents[size_t(FirstCol)];
    const int x2 = Indents[size_t(LastCol)] + MaxWidths[size_t(LastCol)] + S;
    // The closing line sits half a padding above the end of the last row, since y already includes
    // the padding below the text.
    const int yb = y + FPrintSpacing / 2;
    const TPrintBorders b = ps->Borders;
    // The pen is set anew, because the cells drawn before this have left their own colour and
    // width on it.
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetStyle(ps->BorderStyle);
    C->Pen()->SetWidth(b == TPrintBorders::pbDouble ? 10 : 2);
    if (b == TPrintBorders::pbAround || b == TPrintBorders::pbAroundVertical || b == TPrintBorders::pbAroundHorizontal) {
        C->Brush()->SetStyle(bsClear);
        C->Polyline({TPoint(x1, FPrintTableTop), TPoint(x2, FPrintTableTop), TPoint(x2, yb), TPoint(x1, yb),
                     TPoint(x1, FPrintTableTop)});
    }
    if (b == TPrintBorders::pbDouble || b == TPrintBorders::pbHorizontal || b == TPrintBorders::pbAroundHorizontal) {
        C->MoveTo(x1, yb);
        C->LineTo(x2, yb);
    }
    // FirstCol is 0 when fixed columns are repeated in front of the strip, and also when the strip
    // itself begins with them. In both cases their indents are valid for these lines.
    if ((b == TPrintBorders::pbDouble || b == TPrintBorders::pbVertical || b == TPrintBorders::pbAroundVertical) &&
        FPrintRepeatCols && FirstCol == 0) {
        for (int c = 0; c < FixedCols(); ++c) {
            C->MoveTo(Indents[size_t(c)], FPrintTableTop);
            C->LineTo(Indents[size_t(c)], yb);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Header and footer

QString TProStringGrid::PageNumberText()
{
    // When the columns need several strips, the number has two parts: page within the strip, then
    // strip. The third page of the second strip reads 3-2, and offsets and total are left out.
    if (FPrintStrips > 1)
        return QStringLiteral("%1-%2").arg(FPrintStripPage).arg(FPrintStrip);
    QString s = QString::number(FPrintPageIdx + FPrintSettings->PageNumberOffset);
    if (!FPrintSettings->PageNumSep.isEmpty() && FPrintPageTotal > 1)
        s += FPrintSettings->PageNumSep + QString::number(FPrintPageTotal + FPrintSettings->MaxPagesOffset);
    return s;
}

// Returns the extra height an HTML title at the top needs, which the caller takes off y before the
// table starts. Other headers return 0, as their space is already reserved in the layout.
int TProStringGrid::PrintHeaderFooter()
{
    if (!PrintDrawing() || !PrintPageInRange())
        return 0;
    TPrintSettings *ps = FPrintSettings.get();
    TCanvas *C = FPrintCanvas;
    const int U = FPrintSpacing;
    TFont keepFont;
    keepFont.Assign(C->Font());
    const TBrushStyle keepBrush = C->Brush()->Style();

    QString slot[7];
    // Items in left slots go in front of what is there, items elsewhere go behind it. Time and
    // then date on the left read date, time; on the right they read time, date. The order of the
    // calls below therefore decides the order on paper.
    auto put = [&](TPrintPosition p, const QString &item, bool blankAlways) {
        if (p == ppNone)
            return;
        QString &t = slot[p];
        const QString sep = blankAlways || (!t.isEmpty() && !item.isEmpty()) ? QStringLiteral(" ") : QString();
        if (p == ppTopLeft || p == ppBottomLeft)
            t = t.isEmpty() ? item : item + sep + t;
        else
            t = t.isEmpty() ? item : t + sep + item;
    };
    const TDateTime now = Now();
    put(ps->Time, FormatDateTime(QStringLiteral("hh:nn"), now), true);
    put(ps->Date, FormatDateTime(ps->DateFormat, now), true);
    put(ps->PageNr, ps->PagePrefix + QStringLiteral(" ") + PageNumberText() + QStringLiteral(" ") + ps->PageSuffix, true);
    // An HTML title is possible only through TitleLines, as a set TitleText takes precedence. It
    // is drawn by the HTML renderer and so stays out of the slots.
    const bool htmlTitle = ps->TitleText.isEmpty() && ps->TitleLines()->Count() > 0 &&
                           CellTextKind(StringsToText(*ps->TitleLines()), true) == ctkHTML;
    if (!htmlTitle) {
        const QString title = !ps->TitleText.isEmpty() ? ps->TitleText
                              : ps->TitleLines()->Count() > 0 ? ps->TitleLines()->Strings(0) : QString();
        // Only the first title line joins the slot; the lines after it are drawn below by place.
        put(ps->Title, title, false);
    }
    // Slot texts have trimmed joins: a page number with no prefix keeps no leading blank.
    for (QString &t : slot)
        t = t.trimmed();

    const int pageW = FPrintPageRect.Right;
    const int pageB = FPrintPageRect.Bottom;
    int extra = 0;
    const bool titleTop = ps->Title == ppTopLeft || ps->Title == ppTopRight || ps->Title == ppTopCenter;
    const bool titleBottom = ps->Title == ppBottomLeft || ps->Title == ppBottomRight || ps->Title == ppBottomCenter;
    if (htmlTitle && (titleTop || titleBottom)) {
        const QString html = StringsToText(*ps->TitleLines());
        const TPoint a = titleTop ? C->LPtoDP(TPoint(ps->LeftSize, -ps->HeaderSize))
                                  : C->LPtoDP(TPoint(ps->LeftSize, pageB + ps->FooterSize));
        const TPoint b = titleTop ? C->LPtoDP(TPoint(pageW, pageB)) : C->LPtoDP(TPoint(pageW, pageB));
        const TPoint origin = C->LPtoDP(TPoint(0, 0));
        C->SetMapMode(mmText);
        C->Font()->Assign(ps->Font());
        QString anchor, strip, focusAnchor, title, controlID, controlValue, controlType;
        int xs = 0, ys = 0, links = 0, mouseLink = -1;
        TRect hoverRect, controlRect;
        DrawHTMLText(C, html, TRect(a.X, a.Y, b.X, std::max(a.Y, b.Y)), FGridImages, a.X, a.Y, -1, -1, 1, false,
                     false, true, false, false, false, true, false, 1.0, FURLColor, clNone, clNone, 0x808080, anchor,
                     strip, focusAnchor, title, xs, ys, links, mouseLink, hoverRect, controlRect, controlID,
                     controlValue, controlType, FImageCache.get(), PictureContainer(), 0, BiDiMode());
        C->SetMapMode(mmLoMetric, origin);
        if (titleTop) {
            const int ppi = C->PixelsPerInchY() > 0 ? C->PixelsPerInchY() : 96;
            // The renderer reports its height in pixels: at scale 1, 120 pixels at 600 per inch
            // become 50.8 and so 51 units, plus the padding.
            extra = U + Round(ys * 72.0 / ppi * 254.0 / 72.0 * Fontscalefactor);
        }
    }

    C->Brush()->SetStyle(bsClear);
    auto place = [&](TPrintPosition left, TPrintPosition right, TPrintPosition center, int y, TFont *F, int lineH) {
        // Header and footer keep their size: their space is laid out before the columns fit.
        C->Font()->Assign(F);
        C->Font()->SetHeight(-Round(F->Size() * 254.0 / 72.0));
        const TPrintPosition pos[3] = {left, right, center};
        for (int i = 0; i < 3; ++i) {
            const QString &t = slot[pos[i]];
            const int w = C->TextWidth(t);
            // The text width is taken off on the right so that the text ends at the margin. On a
            // page of 2000 with a right margin of 100, a text of 300 starts at 1580, while a
            // centred one starts at 850.
            const int x = i == 0 ? ps->LeftSize : i == 1 ? pageW - w - ps->RightSize - 20 : (pageW - w) / 2;
            if (!t.isEmpty())
                C->TextOut(x, y, t);
            if (ps->Title == pos[i] && !htmlTitle && ps->TitleText.isEmpty())
                for (int k = 1; k < ps->TitleLines()->Count(); ++k) {
                    const QString &l = ps->TitleLines()->Strings(k);
                    const int lw = C->TextWidth(l);
                    const int lx = i == 0 ? ps->LeftSize : i == 1 ? pageW - lw - ps->RightSize - 20 : (pageW - lw) / 2;
                    // Each further title line is aligned by its own width and stands one line
                    // lower, which means a smaller y.
                    C->TextOut(lx, y - k * lineH, l);
                }
        }
    };
    place(ppTopLeft, ppTopRight, ppTopCenter, -ps->HeaderSize, ps->HeaderFont(), FPrintHeaderLine);
    // The footer's top edge, counted up from the lower page edge. With pageB -2970, a line of 40,
    // padding of 5 and a footer size of 50 it lies at -2875.
    place(ppBottomLeft, ppBottomRight, ppBottomCenter, pageB + FPrintFooterLine + U + ps->FooterSize,
          ps->FooterFont(), FPrintFooterLine);

    // Font and brush style go back to what they were, so the header leaves no trace in what is
    // drawn next.
    C->Font()->Assign(&keepFont);
    C->Brush()->SetStyle(keepBrush);
    return extra;
}

// ---------------------------------------------------------------------------------------------

void TProStringGrid::InvalidateGridRect(const TGridRect &R)
{
    // The cells between the two corner cells, wherever the corners are given.
    InvalidateRect(GridRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                            std::max(R.Top, R.Bottom)));
}
