// Printing and print preview: strips, fitting, page ranges, borders, page numbers and headers.
#include "framework/os/Printers.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// A4 at 96 dpi: 2100 x 2970 units of 0.1 mm.
const TRect kA4(0, 0, 794, 1123);

// Makes the page number text callable from tests and records, in call order, each export
// notification the grid raises, so a test can tell which rows were printed without reading pixels.
class TPrintGrid : public TTestGrid
{
public:
    using TProStringGrid::PageNumberText;
    std::vector<std::pair<TGridExportState, int>> Rows;

protected:
    void ExportNotification(TGridExportState AState, int ARow) override { Rows.push_back({AState, ARow}); }
};

// What the grid reports while one page is being drawn. SetUp fills it by position from a braced
// list, so the order of the int members must match that list; two swapped ones would still
// compile.
struct TPageSeen
{
    // FixedOffset is the print offset of column 0 and StartOffset that of the strip's first
    // column. On a strip that starts at column 0 the two are equal.
    int Page, ColStart, ColEnd, FixedOffset, StartOffset, FontHeight;
    QString Number;
};

class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g.SetColCount(4);
        g.SetRowCount(4);
        g.SetFixedCols(0);
        g.SetFixedRows(0);
        // The values are read inside the event because some hold only while printing: under
        // fpAlways, MapFontHeight(10) gives a scaled height here and -35 again once the preview
        // returns.
        g.OnPrintPage = [this](TObject *, TCanvas *, int PageNr, int, int) {
            pages.push_back({PageNr, g.PrintColStart(), g.PrintColEnd(), g.PrintColOffset(0),
                             g.PrintColOffset(g.PrintColStart()), g.MapFontHeight(10), g.PageNumberText()});
        };
    }
    // Columns of a fixed screen width, so the layout does not depend on the fonts.
    void fixedWidths(int cols, int px)
    {
        g.SetColCount(cols);
        for (int c = 0; c < cols; ++c)
            g.SetColWidths(c, px);
        // Keeps the set pixel widths for printing; otherwise columns are sized to their text, as
        // PrintedCellsUseTheFloatFormat relies on.
        g.PrintSettings()->NoAutoSize = true;
    }
    // Draws the page chosen by SetPreviewPage on a white bitmap. The bitmap reaches from the
    // origin to R's right and bottom, so R is in pixels and its left and top become a margin.
    QImage preview(TRect R = kA4)
    {
        TBitmap bmp(R.Right, R.Bottom);
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(R);
        g.PrintPreview(bmp.Canvas(), R);
        return bmp.ToImage();
    }
    // Every page of the preview in turn.
    void previewAll()
    {
        g.SetPreviewPage(1);
        // The first preview has to run before the loop, because PrintNrOfPages is the result of a
        // layout. Each preview adds its own entry to pages.
        preview();
        for (int p = 2; p <= g.PrintNrOfPages(); ++p) {
            g.SetPreviewPage(p);
            preview();
        }
        g.SetPreviewPage(1);
    }
    // One pair per recorded page, not per distinct strip: a strip several pages long would appear
    // several times.
    std::vector<std::pair<int, int>> strips() const
    {
        std::vector<std::pair<int, int>> s;
        for (const TPageSeen &p : pages)
            s.push_back({p.ColStart, p.ColEnd});
        return s;
    }

    TPrintGrid g;
    // Grows with every page drawn, so a test that prints more than once clears it in between.
    std::vector<TPageSeen> pages;
};

// Counts mid-grey and darker as dark, so the faint edges of smoothed text are ignored.
bool Dark(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// Distinct positions of long straight dark lines, neighbouring pixels counted as one line.
int LineCount(const QImage &img, bool vertical, int minRun)
{
    const int n = vertical ? img.width() : img.height(), m = vertical ? img.height() : img.width();
    std::vector<bool> has(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        int run = 0;
        // Scanning a row or column of pixels stops as soon as one unbroken run reaches minRun. A
        // light pixel resets the run, so short strokes never add up to a line.
        for (int j = 0; j < m && !has[size_t(i)]; ++j) {
            run = (vertical ? Dark(img, i, j) : Dark(img, j, i)) ? run + 1 : 0;
            has[size_t(i)] = run >= minRun;
        }
    }
    int lines = 0;
    // Only the first of a group of adjacent positions counts: hits at 10, 11 and 40 make two
    // lines.
    for (int i = 0; i < n; ++i)
        if (has[size_t(i)] && (i == 0 || !has[size_t(i - 1)]))
            ++lines;
    return lines;
}

// Counts page objects by searching the raw bytes, or returns -1 when the file cannot be opened.
// The searched text is 11 bytes long, so the byte at i + 11 tells "/Type /Page" from the page
// tree's "/Type /Pages", which is skipped.
int PdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray d = f.readAll();
    int n = 0;
    for (qsizetype i = d.indexOf("/Type /Page"); i >= 0; i = d.indexOf("/Type /Page", i + 1))
        if (d.mid(i + 11, 1) != "s")
            ++n;
    return n;
}

TEST_F(PrintTest, WideGridPrintsInStripsOfWholeColumns)
{
    // 300 px columns are 794 units, 814 with the spacing: two fit the 2100 units of A4.
    struct Case
    {
        const char *name;
        int cols, px, fixedCols;
        bool repeat;
        std::vector<std::pair<int, int>> expected;
    };
    // With column 0 repeated, it takes one of the two places on each later strip, leaving room for
    // a single new column. A 1000 px column is 2646 units, wider than the page, and still gets a
    // strip of its own.
    const Case cases[] = {
        {"two per strip", 5, 300, 0, false, {{0, 1}, {2, 3}, {4, 4}}},
        {"fixed column repeated", 5, 300, 1, true, {{0, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"column wider than the page", 3, 1000, 0, false, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const Case &c : cases) {
        pages.clear();
        fixedWidths(c.cols, c.px);
        g.SetFixedCols(c.fixedCols);
        g.PrintSettings()->RepeatFixedCols = c.repeat;
        previewAll();
        EXPECT_EQ(strips(), c.expected) << c.name;
        EXPECT_EQ(g.PrintNrOfPages(), int(c.expected.size())) << c.name;
        if (c.repeat) {
            // Starts at the second strip: the first begins with the fixed column itself, so both
            // offsets are the same there.
            for (size_t i = 1; i < pages.size(); ++i)
                EXPECT_LT(pages[i].FixedOffset, pages[i].StartOffset) << c.name << " strip " << i;
        }
    }
}

TEST_F(PrintTest, ColumnsBeyondFiveHundredTwelvePrint)
{
    fixedWidths(600, 20);
    previewAll();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back().ColEnd, 599);
    EXPECT_EQ(g.PrintColWidth(599), std::lround(20 * 254.0 / 96));
    // The -1 lets the offsets be equal, which happens when the last strip holds only column 599.
    EXPECT_GT(g.PrintColOffset(599), g.PrintColOffset(pages.back().ColStart) - 1);
    // Valid indexes run from 0 to 599, so one past the end and one below the start must both raise
    // the grid's error.
    EXPECT_EQ(GridErrorOf([&] { g.PrintColWidth(600); }), "Columns is not in valid range");
    EXPECT_EQ(GridErrorOf([&] { g.PrintColOffset(-1); }), "Columns is not in valid range");
}

TEST_F(PrintTest, PrintedCellsUseTheFloatFormat)
{
    g.SetColCount(1);
    g.SetRowCount(1);
    g.SetCells(0, 0, "2");
    g.OnGetFloatFormat = [](TObject *, int, int, bool &IsFloat, QString &Fmt) {
        IsFloat = true;
        Fmt = "%.2f";
    };
    preview();
    TBitmap ref(10, 10);
    ref.Canvas()->SetMapMode(mmLoMetric);
    // Assign comes first because it would overwrite the height set next. The height is in 0.1 mm,
    // matching the map mode, so TextWidth can be compared with PrintColWidth.
    ref.Canvas()->Font()->Assign(g.Font());
    ref.Canvas()->Font()->SetHeight(g.MapFontHeight(g.Font()->Size()));
    // Without a difference in width, the check below could not tell formatted text from raw text.
    ASSERT_NE(ref.Canvas()->TextWidth("2.00"), ref.Canvas()->TextWidth("2"));
    EXPECT_EQ(g.PrintColWidth(0), ref.Canvas()->TextWidth("2.00"));
}

TEST_F(PrintTest, FitToPageScalesColumnsAndFonts)
{
    fixedWidths(3, 100); // 265 units each, far narrower than the page
    const int natural = std::lround(100 * 254.0 / 96);
    g.PrintSettings()->FitToPage = fpShrink;
    preview();
    EXPECT_EQ(g.PrintColWidth(0), natural);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].FontHeight, -35);

    pages.clear();
    g.PrintSettings()->FitToPage = fpAlways;
    preview();
    // The spacing of 20 units per column is not scaled, so it is taken off before dividing. For a
    // right edge of 2100, F is 2040 / 795, about 2.57, and each column becomes 680 units.
    const double F = (g.PrintPageRect().Right - 3 * 20.0) / (3 * natural);
    EXPECT_EQ(g.PrintColWidth(0), std::lround(natural * F));
    ASSERT_FALSE(pages.empty());
    // The scale applies before rounding: 35.28 * 2.566 gives 91, while scaling the rounded 35
    // would give 90.
    EXPECT_EQ(pages[0].FontHeight, -std::lround(10 * 254.0 / 72 * F));
    EXPECT_EQ(g.MapFontHeight(10), -35) << "the scale ends with the printing";
}

TEST_F(PrintTest, MapFontHeightAndSize)
{
    // Points become 0.1 mm by 254 / 72: 10 points are 35.28, rounded to 35, and the result is
    // negative. MapFontSize goes the other way and keeps the sign, so -35 gives -9.92, rounded to
    // -10.
    EXPECT_EQ(g.MapFontHeight(10), -35);
    EXPECT_EQ(g.MapFontHeight(72), -254);
    EXPECT_EQ(g.MapFontSize(254), 72);
    EXPECT_EQ(g.MapFontSize(-35), -10);
}

// Five pages of rows in a single strip.
void FivePages(TPrintGrid &g)
{
    g.SetColCount(2);
    g.SetRowCount(5);
    g.PrintSettings()->UseFixedHeight = true;
    // A page 2970 units high has room for one row of 2500 but not two, so five rows make five
    // pages.
    g.PrintSettings()->FixedHeight = 2500;
}

TEST_F(PrintTest, PrintStartChoosesThePagesPrinted)
{
    QTemporaryDir dir;
    FivePages(g);
    struct Case
    {
        int from, to;
        std::vector<int> printed;
    };
    for (const Case &c : {Case{2, 3, {2, 3}}, Case{1, 0, {}}, Case{3, 2, {}}}) {
        pages.clear();
        const QString file = dir.filePath(QStringLiteral("p%1%2.pdf").arg(c.from).arg(c.to));
        Printer()->SetOutputFileName(file);
        int total = 0;
        // The handler receives the full page count, 5 whatever range it then chooses, and sets the
        // 1-based, inclusive range through the references. From above To prints nothing.
        g.OnPrintStart = [&](TObject *, int NrOfPages, int &From, int &To) {
            total = NrOfPages;
            From = c.from;
            To = c.to;
        };
        g.Print();
        EXPECT_EQ(total, 5);
        std::vector<int> seen;
        for (const TPageSeen &p : pages)
            seen.push_back(p.Page);
        EXPECT_EQ(seen, c.printed) << c.from << ".." << c.to;
        if (!c.printed.empty()) {
            EXPECT_EQ(PdfPages(file), int(c.printed.size()));
        }
        EXPECT_FALSE(Printer()->Printing());
    }
    // The printer object is shared, so the name must not keep pointing into the temporary
    // directory, which is deleted when the test ends.
    Printer()->SetOutputFileName(QString());
}

// A start that chooses no page prints nothing at all: the job is dropped and no file is left.
TEST_F(PrintTest, PrintStartWithoutPagesLeavesNoFile)
{
    QTemporaryDir dir;
    FivePages(g);
    // Besides reversed ranges, a From of 0 also chooses no page, even though To is valid.
    for (const auto &[from, to] : {std::pair{1, 0}, std::pair{0, 3}, std::pair{3, 2}}) {
        const QString file = dir.filePath(QStringLiteral("none%1%2.pdf").arg(from).arg(to));
        Printer()->SetOutputFileName(file);
        // The init-captures copy the values, since C++17 does not let a lambda capture structured
        // bindings by name.
        g.OnPrintStart = [first = from, last = to](TObject *, int, int &From, int &To) {
            From = first;
            To = last;
        };
        g.Print();
        EXPECT_FALSE(QFile::exists(file)) << from << ".." << to;
        EXPECT_FALSE(Printer()->Printing());
    }
    Printer()->SetOutputFileName(QString());
}

TEST_F(PrintTest, PreviewDrawsThePageChosen)
{
    FivePages(g);
    int lastRow = -1;
    g.OnPrintPageDone = [&](TObject *, TCanvas *, int LastRow, int, int, int, int) { lastRow = LastRow; };
    g.SetPreviewPage(2);
    preview();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Page, 2);
    // Rows count from 0 and each page holds one, so page 2 ends with row 1. The page count still
    // covers the whole grid although one page was drawn.
    EXPECT_EQ(lastRow, 1);
    EXPECT_EQ(g.PrintNrOfPages(), 5);
}

TEST_F(PrintTest, SelectedRowsPrintOnlyTheSelection)
{
    g.SetRowCount(6);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelect(2, true);
    g.SetRowSelect(4, true);
    g.Rows.clear();
    // The bitmap needs no white fill, as only the recorded notifications are examined.
    TBitmap bmp(kA4.Right, kA4.Bottom);
    g.PrintPreviewSelectedRows(bmp.Canvas(), kA4);
    std::set<int> printed;
    for (auto [state, row] : g.Rows)
        if (state == esExportSelRow || state == esExportNewRow)
            printed.insert(row);
    EXPECT_EQ(printed, (std::set<int>{2, 4}));
}

TEST_F(PrintTest, BordersSingleAroundEveryCellAroundOnlyThePage)
{
    fixedWidths(3, 100);
    g.SetRowCount(3);
    g.PrintSettings()->UseFixedHeight = true;
    g.PrintSettings()->FixedHeight = 100;
    struct Case
    {
        TPrintBorders borders;
        int vertical, horizontal;
    };
    // Three columns and three rows have four lines each way: two outer and two inner. The minimum
    // runs stay below one cell, about 100 px wide and 38 px high, so a line broken at each cell
    // still counts.
    for (const Case &c : {Case{TPrintBorders::pbSingle, 4, 4}, Case{TPrintBorders::pbAround, 2, 2},
                          Case{TPrintBorders::pbNoborder, 0, 0}}) {
        g.PrintSettings()->Borders = c.borders;
        const QImage img = preview();
        EXPECT_EQ(LineCount(img, true, 30), c.vertical) << int(c.borders);
        EXPECT_EQ(LineCount(img, false, 60), c.horizontal) << int(c.borders);
    }
}

TEST_F(PrintTest, PageNumbers)
{
    // A preview draws the page chosen; every page in turn gives the numbering.
    auto numbers = [&](int count) {
        std::vector<QString> out;
        for (int p = 1; p <= count; ++p) {
            pages.clear();
            g.SetPreviewPage(p);
            preview();
            // A preview that draws no page, or more than one, yields a text that fails the
            // comparison instead of an out-of-range access.
            out.push_back(pages.size() == 1 ? pages[0].Number : QStringLiteral("no page"));
        }
        return out;
    };
    FivePages(g);
    EXPECT_EQ(numbers(2)[1], "2/5");
    g.PrintSettings()->PageNumSep = "";
    // An empty separator drops the total as well, not just the slash.
    EXPECT_EQ(numbers(2)[1], "2");
    g.PrintSettings()->PageNumSep = " of ";
    g.PrintSettings()->PageNumberOffset = 10;
    g.PrintSettings()->MaxPagesOffset = 20;
    // Each offset is simply added: page 2 + 10 and total 5 + 20.
    EXPECT_EQ(numbers(2)[1], "12 of 25");

    // Two strips of two pages: page within the strip, then the strip.
    fixedWidths(4, 300);
    g.SetRowCount(4);
    g.PrintSettings()->FixedHeight = 1200; // two rows a page
    // All pages of a strip come before the next strip. The separator and offsets set above are
    // still in force but do not show in this form.
    EXPECT_EQ(numbers(4), (std::vector<QString>{"1-1", "2-1", "1-2", "2-2"}));
}

// The preview page with no borders and empty cells shows only its header; it must match the
// text drawn by hand at the header's place.
QImage HeaderOnly(TPrintGrid &g, const QString &text)
{
    TBitmap ref(kA4.Right, kA4.Bottom);
    TCanvas *C = ref.Canvas();
    C->Brush()->SetColor(clWhite);
    // Filled before the map mode changes, because kA4 is in pixels.
    C->FillRect(kA4);
    C->SetMapMode(mmLoMetric);
    C->Font()->Assign(g.PrintSettings()->HeaderFont());
    C->Font()->SetHeight(g.MapFontHeight(g.PrintSettings()->HeaderFont()->Size()));
    C->Brush()->SetStyle(bsClear);
    // In mmLoMetric y grows upwards, so a distance down from the top edge is negative.
    C->TextOut(g.PrintSettings()->LeftSize, -g.PrintSettings()->HeaderSize, text);
    C->SetMapMode(mmText);
    return ref.ToImage();
}

TEST_F(PrintTest, HeaderSlotsShowPageNumberAndTime)
{
    FivePages(g);
    g.PrintSettings()->Borders = TPrintBorders::pbNoborder;
    g.PrintSettings()->LeftSize = 100;
    g.PrintSettings()->HeaderSize = 50;
    g.PrintSettings()->PageNr = ppTopLeft;
    g.PrintSettings()->PagePrefix = "Page";
    g.SetPreviewPage(2);
    EXPECT_EQ(preview(), HeaderOnly(g, "Page 2/5"));

    // Frees the top-left slot, so that the time is the only text in the header.
    g.PrintSettings()->PageNr = ppNone;
    g.PrintSettings()->Time = ppTopLeft;
    // The minute may change while the page is drawn, so a match with the time before or after is
    // accepted.
    const QString before = FormatDateTime("hh:nn", Now());
    const QImage shot = preview();
    const QString after = FormatDateTime("hh:nn", Now());
    EXPECT_TRUE(shot == HeaderOnly(g, before) || shot == HeaderOnly(g, after));
    EXPECT_EQ(before.size(), 5);
}

TEST_F(PrintTest, PrintDrawStaysInsideItsRectangle)
{
    g.SetCells(0, 0, "abc");
    TBitmap bmp(400, 400);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect(0, 0, 400, 400));
    g.PrintDraw(bmp.Canvas(), TRect(100, 100, 300, 300));
    const QImage img = bmp.ToImage();
    int inside = 0, outside = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (Dark(img, x, y))
                ++(x >= 100 && x < 300 && y >= 100 && y < 300 ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // The caller's canvas must come back in its own map mode, although printing measures in 0.1
    // mm.
    EXPECT_EQ(bmp.Canvas()->MapMode(), mmText);
}

// Dark pixels of the image inside the columns [x0, x1), as a box.
QRect DarkBox(const QImage &img, int x0, int x1)
{
    // Starts as a null rectangle, which takes on the first dark pixel's square and stays empty if
    // there is none. QRect's bottom() is the last row inside the box, not one past it.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
            if (Dark(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A header turned by 90 degrees stands in its own cell on paper, as on screen: it rises from the
// row's top by its length, within the row and left of the next column.
TEST_F(PrintTest, RotatedTextStandsInItsCell)
{
    g.SetColCount(2);
    g.SetRowCount(2);
    g.AddRotated(0, 0, 90, "Species");
    g.SetCells(1, 0, "x");
    g.SetCells(1, 1, "y");
    // Border lines would count as dark pixels and stretch both boxes.
    g.PrintSettings()->Borders = TPrintBorders::pbNoborder;
    g.PrintSettings()->Centered = false;
    const QImage img = preview();
    // Turns the offset of column 1 from 0.1 mm into pixels of the preview: 800 units would be
    // pixel 302. It is read after the preview, which lays out the columns.
    const int split = int(std::lround(g.PrintColOffset(1) * kA4.Right / 2100.0));
    // The plain box spans both rows of column 1: its top comes from "x" in the header's row and
    // its bottom from "y" in the row below, giving the limits for the turned text.
    const QRect turned = DarkBox(img, 0, split), plain = DarkBox(img, split, img.width());
    ASSERT_FALSE(turned.isEmpty());
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_GT(turned.height(), 2 * turned.width()) << "the text stands upright";
    EXPECT_GE(turned.top(), plain.top() - 3) << "it does not rise above its row";
    EXPECT_LT(turned.bottom(), plain.bottom()) << "the row below starts under it";
}

} // namespace
