// Measuring cell text and sizing columns and rows to it.
#include "framework/controls/Forms.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Lifts CreateCellGraphic to public and gives the tests a switch for csLoading, so that the
// loading path can be run without streaming a form.
class TSizeGrid : public TTestGrid
{
public:
    explicit TSizeGrid(TComponent *AOwner) : TTestGrid(AOwner) {}
    using TProStringGrid::CreateCellGraphic;
    void SetLoading(bool v) { SetComponentStateItem(csLoading, v); }
};

class AutoSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form is wider and higher than the grid, and the grid has the form as both owner and
        // parent. No test deletes the grid itself.
        form.SetBounds(0, 0, 800, 600);
        grid = new TSizeGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 500, 300);
    }

    // The width and line height of a text in a font, measured on the grid's canvas.
    int width(const QString &s, TFont *f = nullptr)
    {
        // The canvas keeps the font of the last measurement, so the font is assigned before each
        // one. A null font stands for the grid's own.
        grid->Canvas()->Font()->Assign(f ? f : grid->Font());
        return grid->Canvas()->TextWidth(s);
    }
    int lineHeight()
    {
        grid->Canvas()->Font()->Assign(grid->Font());
        return grid->Canvas()->TextHeight(QStringLiteral("gh"));
    }
    // Column width for a text: two margins and the grid lines on both sides.
    int columnFor(const QString &s) { return width(s) + 2 * grid->XYOffset().X + 2 * (grid->GridLineWidth() + 1); }

    TForm form{nullptr};
    TSizeGrid *grid = nullptr;
};

} // namespace

TEST_F(AutoSizeTest, AColumnTakesTheWidthOfItsDisplayedText)
{
    grid->SetCells(1, 1, QStringLiteral("2"));
    grid->SetCells(1, 2, QStringLiteral("1"));
    // The handler turns the stored "2" into "2.0000" for display, so stored and displayed text
    // differ in width and the checks can tell which one was measured.
    grid->OnGetFloatFormat = [](TObject *, int, int, bool &IsFloat, QString &Fmt) {
        IsFloat = true;
        Fmt = QStringLiteral("%.4f");
    };
    grid->AutoSizeCol(1, 0);
    EXPECT_EQ(grid->ColWidths(1), columnFor(QStringLiteral("2.0000")));
    EXPECT_NE(grid->ColWidths(1), columnFor(QStringLiteral("2")));

    // Padding is added and the limits hold.
    grid->AutoSizeCol(1, 6);
    EXPECT_EQ(grid->ColWidths(1), columnFor(QStringLiteral("2.0000")) + 6);
    // 30 pixels is meant to be less than the text needs, so the limit decides the result and not
    // the text.
    grid->SetMaxColWidth(30);
    grid->AutoSizeCol(1, 0);
    EXPECT_EQ(grid->ColWidths(1), 30);
    // Back to 0 so that the limit of 30 takes no part in the grow-only check below.
    grid->SetMaxColWidth(0);

    // Grow only keeps a wider column.
    grid->SetColWidths(1, 200);
    // "2.0000" needs far less than 200 pixels, so without this setting the next call would shrink
    // the column.
    grid->SetSizeGrowOnly(true);
    grid->AutoSizeCol(1, 0);
    EXPECT_EQ(grid->ColWidths(1), 200);
}

TEST_F(AutoSizeTest, SwitchingAutoSizeOnWidensNarrowColumnsAtOnce)
{
    const QString text = QStringLiteral("a rather long piece of text");
    grid->SetCells(2, 3, text);
    grid->SetColWidths(2, 20);
    // No AutoSizeCol call follows: the setter itself does the sizing, and it adds 10 pixels to the
    // measured width, where the sizing in Loaded() adds 4.
    grid->SetAutoSize(true);
    EXPECT_TRUE(grid->AutoSize());
    EXPECT_EQ(grid->ColWidths(2), columnFor(text) + 10);
    // The fixed column is left alone.
    EXPECT_EQ(grid->ColWidths(0), grid->DefaultColWidth());
}

TEST_F(AutoSizeTest, ALoadedGridWithAutoSizeSizesItsColumns)
{
    const QString text = QStringLiteral("loaded text that is wide");
    // The flag has to be set before SetAutoSize, because otherwise the setter would size the
    // columns at once and the default width expected below would be gone.
    grid->SetLoading(true);
    grid->SetAutoSize(true);
    grid->SetCells(1, 1, text);
    EXPECT_EQ(grid->ColWidths(1), grid->DefaultColWidth());
    // The sizing held back during loading happens here, from the cell texts present at this
    // moment.
    grid->Loaded();
    EXPECT_EQ(grid->ColWidths(1), columnFor(text) + 4);
}

TEST_F(AutoSizeTest, TheRowsColumnSizeNamesAreTheOnesMeasured)
{
    // With one footer, row 0 is the header, rows 1 to 3 are normal and row 4 is the footer. The
    // three texts grow in length from top to bottom, so each group of rows has another widest
    // text.
    grid->SetRowCount(5);
    grid->SetFixedFooters(1);
    const QString header = QStringLiteral("hd");
    const QString body = QStringLiteral("a normal cell, wider");
    const QString footer = QStringLiteral("the footer row is the widest of all");
    grid->SetCells(1, 0, header);
    grid->SetCells(1, 2, body);
    grid->SetCells(1, 4, footer);

    // Each case pairs the rows to measure with the text that must win and the font it is measured
    // in. arFixed still expects the short header although the footer is longer, so the footer text
    // comes in only with arAll.
    const struct
    {
        TAutoSizeRows Rows;
        QString Widest;
        TFont *Font;
    } cases[] = {
        {arFixed, header, grid->FixedFont()},
        {arNormal, body, grid->Font()},
        // Footer rows count as fixed cells.
        {arAll, footer, grid->FixedFont()},
    };
    for (const auto &k : cases) {
        grid->ColumnSize()->SetRows(k.Rows);
        grid->AutoSizeCol(1, 0);
        // The 8 pixels are the margins and grid lines that columnFor works out, written as a plain
        // number. A changed XYOffset or GridLineWidth in the fixture would break this line.
        EXPECT_EQ(grid->ColWidths(1), width(k.Widest, k.Font) + 8) << int(k.Rows);
    }
}

TEST_F(AutoSizeTest, RowsFitTheirTallestCellAndCheckBoxesKeepTheDefaultHeight)
{
    grid->SetMultilineCells(true);
    // With word wrap off only the two line breaks divide the text, so the height is three lines
    // whatever the column width.
    grid->SetWordWrap(false);
    grid->SetCells(1, 1, QStringLiteral("one\r\ntwo\r\nthree"));
    grid->AutoSizeRow(1, 0);
    // Rows take the plain line width twice, whereas columnFor adds one pixel to the line width on
    // each side.
    const int offsets = 2 * grid->XYOffset().Y + 2 * grid->GridLineWidth();
    EXPECT_EQ(grid->RowHeights(1), 3 * lineHeight() + offsets);

    grid->AddCheckBox(2, 2, cbChecked);
    // A height of 5 is lower than any result, so the check can pass only if AutoSizeRow really
    // raises the row.
    grid->SetRowHeights(2, 5);
    grid->AutoSizeRow(2, 0);
    EXPECT_EQ(grid->RowHeights(2), grid->DefaultRowHeight() + offsets);

    // AutoSizeRows sizes by line count without word wrap.
    grid->AutoSizeRows(false, 3);
    // AutoSizeRows works with another line height than AutoSizeRow: an eighth is added to each
    // line, in integer division, and the padding once per row. With a height of 16 a line takes 16
    // + 2 = 18, so three lines with padding 3 give 57.
    const int h = lineHeight();
    EXPECT_EQ(grid->RowHeights(1), 3 * (h + h / 8) + 3);
    // Row 3 is empty and still gets the height of one line.
    EXPECT_EQ(grid->RowHeights(3), h + h / 8 + 3);
    // With false as the first argument the header row keeps its height.
    EXPECT_EQ(grid->RowHeights(0), grid->DefaultRowHeight());
}

TEST_F(AutoSizeTest, AutoSizeCellsWidensToTheWidestCellAndNeverLowersARow)
{
    grid->SetRowCount(4);
    grid->SetColCount(3);
    grid->SetCells(1, 1, QStringLiteral("short"));
    grid->SetCells(1, 2, QStringLiteral("somewhat longer text"));
    grid->SetCells(2, 1, QStringLiteral("x"));
    // One row starts above the height of a text line and the other below it, so both directions
    // are tested: the first must stay and the second must grow.
    grid->SetRowHeights(1, 60);
    grid->SetRowHeights(2, 5);
    grid->AutoSizeCells(false, 4, 2);
    // AutoSizeCells adds the padding and a single margin, not the two margins and grid lines that
    // AutoSizeCol adds. The two formulas can't be swapped.
    EXPECT_EQ(grid->ColWidths(1), width(QStringLiteral("somewhat longer text")) + 4 + grid->XYOffset().X);
    EXPECT_EQ(grid->ColWidths(2), width(QStringLiteral("x")) + 4 + grid->XYOffset().X);
    EXPECT_EQ(grid->RowHeights(1), 60);
    EXPECT_EQ(grid->RowHeights(2), lineHeight() + 2 + grid->XYOffset().Y);
    EXPECT_EQ(grid->ColWidths(0), grid->DefaultColWidth());
}

TEST_F(AutoSizeTest, AutoFitColumnsSharesTheWidthInProportion)
{
    // Scroll bars, border and fixed columns go first, so that the grid's width is the target
    // except for the line pixels.
    grid->SetScrollBars(ssNone);
    grid->SetBorderStyle(bsNone);
    grid->SetFixedCols(0);
    grid->SetColCount(3);
    // The columns start at 50, 50 and 100, which is 200 in all. A target of 400 therefore doubles
    // each one.
    const struct
    {
        int Width;
        bool VertLines;
        std::vector<int> Widths;
    } cases[] = {
        {400, false, {100, 100, 200}},
        // Three line pixels off the target; 398 / 200 rounds 99.5 up to the even 100; the
        // one pixel left goes to the widest column.
        {401, true, {100, 100, 201}},
        // Nothing to do when the columns already fill the target.
        {200, false, {50, 50, 100}},
    };
    for (const auto &k : cases) {
        TGridOptions o = grid->Options();
        // The fixed lines stay off in every case, so goVertLine alone decides whether line pixels
        // are taken off.
        o.Exclude(goFixedVertLine);
        k.VertLines ? o.Include(goVertLine) : o.Exclude(goVertLine);
        grid->SetOptions(o);
        grid->SetWidth(k.Width);
        // AutoFitColumns works from the current widths, so each pass has to start from the same
        // three and not from the result of the pass before.
        grid->SetColWidths(0, 50);
        grid->SetColWidths(1, 50);
        grid->SetColWidths(2, 100);
        grid->AutoFitColumns(false);
        EXPECT_EQ((std::vector<int>{grid->ColWidths(0), grid->ColWidths(1), grid->ColWidths(2)}), k.Widths) << k.Width;
    }
    // A grid border counts against the target.
    grid->SetBorderStyle(bsSingle);
    grid->SetCtl3D(true);
    // 404 less the 400 expected below leaves 4 pixels for the 3D border, two on each side.
    grid->SetWidth(404);
    TGridOptions o = grid->Options();
    o.Exclude(goVertLine);
    grid->SetOptions(o);
    grid->AutoFitColumns(false);
    EXPECT_EQ(grid->ColWidths(0) + grid->ColWidths(1) + grid->ColWidths(2), 400);

    grid->SetColCount(1);
    // A single column ends at 399: the 4 border pixels and one more are taken off the 404.
    grid->AutoFitColumns(true);
    EXPECT_EQ(grid->ColWidths(0), 404 - 5);
}

TEST_F(AutoSizeTest, SizeToCellsFitsTheClientAndKeepsTheScrollBars)
{
    // Without scroll bars the client area holds nothing but cells, so it can be compared with the
    // plain sums of the default widths and heights.
    grid->SetScrollBars(ssNone);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SizeToCells();
    EXPECT_EQ(grid->ClientWidth(), 3 * grid->DefaultColWidth());
    EXPECT_EQ(grid->ClientHeight(), 4 * grid->DefaultRowHeight());
    // Only the style is checked here: whatever SizeToCells does to the scroll bars while it works,
    // the caller's setting must be in place afterwards.
    for (const TScrollStyle s : {ssVertical, ssBoth, ssHorizontal}) {
        grid->SetScrollBars(s);
        grid->SizeToCells();
        EXPECT_EQ(grid->ScrollBars(), s);
    }
}

TEST_F(AutoSizeTest, RotatedTextTakesTheSumOfItsProjections)
{
    const QString text = QStringLiteral("Rotated");
    grid->SetCells(1, 1, text);
    TCellGraphic *g = grid->CreateCellGraphic(1, 1);
    g->SetCellType(ctRotated);
    const int w = width(text), h = lineHeight();
    // 300 degrees has a negative sine, which is why absolute values are taken. With w = 50 and h =
    // 16 the width is 14 + 25 + 12 = 51 and the height 8 + 43 + 12 = 63. Each projection is
    // rounded by itself before the sum, so rounding the sum instead could differ by a pixel.
    for (const int a : {0, 90, 45, 180, 300}) {
        g->SetCellAngle(a);
        const double r = a * M_PI / 180.0;
        const int ew = std::abs(int(std::lround(h * std::sin(r)))) + std::abs(int(std::lround(w * std::cos(r)))) + 12;
        const int eh = std::abs(int(std::lround(h * std::cos(r)))) + std::abs(int(std::lround(w * std::sin(r)))) + 12;
        const TSize s = grid->GetCellTextSize(1, 1, false, false);
        EXPECT_EQ(s.cx, ew) << a;
        EXPECT_EQ(s.cy, eh) << a;
    }
    // At a right angle width and height simply change places. Checking this without sine and
    // cosine keeps the formula above from being its own only proof.
    g->SetCellAngle(90);
    const TSize up = grid->GetCellTextSize(1, 1, false, false);
    EXPECT_EQ(up.cx, h + 12);
    EXPECT_EQ(up.cy, w + 12);
}

TEST_F(AutoSizeTest, TextIsMeasuredAsItIsPainted)
{
    // Only the first line counts without multi-line cells; links lose their scheme when shown.
    grid->SetCells(1, 1, QStringLiteral("first\r\na much longer second line"));
    grid->SetMultilineCells(false);
    // For plain text the result is the bare text size, without margins, lines or padding; the
    // sizing methods add those. Rotated text differs, as its 12 pixels are already included.
    EXPECT_EQ(grid->GetCellTextSize(1, 1, false, false), (TSize{width(QStringLiteral("first")), lineHeight()}));
    grid->SetMultilineCells(true);
    EXPECT_EQ(grid->GetCellTextSize(1, 1, false, false),
              (TSize{width(QStringLiteral("a much longer second line")), 2 * lineHeight()}));

    grid->SetCells(2, 1, QStringLiteral("http://example.org"));
    grid->SetURLShow(true);
    EXPECT_EQ(grid->GetCellTextSize(2, 1, false, false).cx, width(QStringLiteral("example.org")));
    grid->SetURLFull(true);
    EXPECT_EQ(grid->GetCellTextSize(2, 1, false, false).cx, width(QStringLiteral("http://example.org")));

    // Word-wrapped text takes the cell's width and more lines.
    grid->SetColWidths(3, 60);
    grid->SetCells(3, 1, QStringLiteral("words that will never fit on one line of sixty pixels"));
    const TSize wrapped = grid->GetCellTextSize(3, 1, true, false);
    // The width comes from the column and not from the text: both margins and 4 more pixels are
    // taken off, so margins of 2 would leave 60 - 4 - 4 = 52.
    EXPECT_EQ(wrapped.cx, 60 - 2 * grid->XYOffset().X - 4);
    // Where the lines break depends on the font, so only a lower bound is checked.
    EXPECT_GE(wrapped.cy, 3 * lineHeight());

    // Mini-HTML goes through the renderer: bold text is wider than plain.
    grid->SetCells(4, 1, QStringLiteral("<b>bold words</b>"));
    const TSize html = grid->GetCellTextSize(4, 1, false, false);
    EXPECT_GE(html.cx, width(QStringLiteral("bold words")) + 2);
    EXPECT_EQ(html.cy >= lineHeight(), true);

    // A zoom factor enlarges the measuring font.
    const int plain = grid->GetCellTextSize(1, 1, false, false).cx;
    // Cell (1, 1) is measured before and after with multi-line cells still on, so it is the longer
    // second line that has to grow.
    grid->SetZoomFactor(6);
    EXPECT_GT(grid->GetCellTextSize(1, 1, false, false).cx, plain);
}
