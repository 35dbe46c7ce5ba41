// What the cell text painter shows: URLs, line handling, ellipsis, passwords, the filter button,
// background tiles, sort indicators and rich text.
#include "TextPaintFixture.h"
#include "framework/graphics/RichText.h"
#include <gtest/gtest.h>
#include <string>

namespace text_paint_test {

namespace {

// The cell (2, 2) of a fresh grid (not the current cell) with the text, painted; Setup may
// change the grid first.
template <typename F>
QImage CellWith(const QString &Text, F &&Setup)
{
    TPaintGrid g;
    g.SetCells(2, 2, Text);
    Setup(g);
    return g.PaintCellOnly(2, 2);
}

QImage CellWith(const QString &Text)
{
    return CellWith(Text, [](TPaintGrid &) {});
}

const TColor kBlue = 0xFF0000, kGreen = 0x00A000;

}  // namespace

TEST(TextPaint, URLCellShowsThePartAfterTheSchemeUnderlinedInTheURLColour)
{
    auto url = [](TPaintGrid &g) {
        g.SetURLShow(true);
        g.SetURLColor(kBlue);
    };
    const QImage shown = CellWith(QStringLiteral("http://ab.example/x"), url);
    // The same text typed without the scheme, in a blue underlined cell font.
    const QImage expected = CellWith(QStringLiteral("ab.example/x"), [](TPaintGrid &g) {
        TCellProperties *p = g.GetCellProperties(2, 2);
        p->SetFontColor(kBlue);
        p->SetFontStyle(TFontStyles{fsUnderline});
    });
    EXPECT_EQ(shown, expected);
    EXPECT_GT(CountColor(shown, kBlue), 10);

    const QImage full = CellWith(QStringLiteral("http://ab.example/x"), [&](TPaintGrid &g) {
        url(g);
        g.SetURLFull(true);
    });
    EXPECT_NE(full, shown);

    // Selected: the selection text colour replaces the URL colour.
    TPaintGrid g;
    url(g);
    g.SetSelectionTextColor(kGreen);
    g.SetCells(1, 1, QStringLiteral("mailto:someone"));
    const QImage sel = g.PaintCellOnly(1, 1, TGridDrawState{gdSelected});
    EXPECT_EQ(CountColor(sel, kBlue), 0);
    EXPECT_GT(CountColor(sel, kGreen), 10);
}

TEST(TextPaint, TwoLineCellShowsItsFirstLineUnlessMultilineCells)
{
    const QString two = QStringLiteral("ab\r\ncd");
    auto noWrap = [](TPaintGrid &g) { g.SetWordWrap(false); };
    EXPECT_EQ(CellWith(two, noWrap), CellWith(QStringLiteral("ab"), noWrap));

    auto multi = [](TPaintGrid &g) {
        g.SetWordWrap(false);
        g.SetMultilineCells(true);
        g.SetDefaultRowHeight(40);
    };
    const QImage both = CellWith(two, multi);
    // Inside the grid lines at the right and bottom edges.
    const TRect inside(0, 0, both.width() - 1, both.height() - 1);
    const TRect ink = InkOfNonWhite(both, inside);
    const TRect oneInk = InkOfNonWhite(CellWith(QStringLiteral("ab"), multi), inside);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GT(ink.Bottom, oneInk.Bottom + 5);
}

TEST(TextPaint, EnhTextSizeEndsATooLongLineInAnEllipsis)
{
    const QString longText = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW");
    auto enh = [](TPaintGrid &g) {
        g.SetWordWrap(false);
        g.SetEnhTextSize(true);
    };
    const QImage cut = CellWith(longText, enh);
    EXPECT_NE(cut, CellWith(longText, [](TPaintGrid &g) { g.SetWordWrap(false); }));
    // The ellipsis is drawn as the platform draws it for the text rectangle: grid line 1, margins 2.
    TBitmap ref(80, 22);
    ref.Canvas()->Brush()->SetColor(clWhite);
    ref.Canvas()->FillRect(TRect(0, 0, 80, 22));
    TPaintGrid g;
    ref.Canvas()->Font()->Assign(g.Font());
    ref.Canvas()->Brush()->SetStyle(bsClear);
    TRect t(1 + 2, 1 + 2, 79 - 2, 21);
    ref.Canvas()->DrawText(longText, t, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
    const QImage refImg = ref.Image();
    EXPECT_EQ(InkOf(cut, clBlack), InkOf(refImg, clBlack));
}

// A cell of many paragraphs, wrapped or in lines of their own, shows the lines a layout of the
// whole text draws in its text rectangle, whether the row holds less than a line or several.
TEST(TextPaint, ACellOfManyParagraphsShowsWhatALayoutOfTheWholeTextDraws)
{
    const QString text = QStringLiteral("one two three four five\r\nsix\rseven eight nine\n\r\nten eleven twelve thirteen\r\nfourteen");
    for (const bool wrap : {true, false}) {
        for (const int height : {10, 18, 22, 27, 33, 40, 75}) {
            SCOPED_TRACE(std::to_string(height) + (wrap ? " wrapped" : " lines"));
            auto setup = [&](TPaintGrid &g) {
                g.SetBounds(0, 0, 400, 400);
                g.SetWordWrap(wrap);
                g.SetMultilineCells(!wrap);
                g.SetDefaultRowHeight(height);
            };
            const QImage cell = CellWith(text, setup);
            TPaintGrid g;
            setup(g);
            TBitmap ref(cell.width(), cell.height());
            ref.Canvas()->Brush()->SetColor(clWhite);
            ref.Canvas()->FillRect(TRect(0, 0, cell.width(), cell.height()));
            ref.Canvas()->Font()->Assign(g.Font());
            ref.Canvas()->Brush()->SetStyle(bsClear);
            // Grid line 1, margins 2.
            const TRect area(1 + 2, 1 + 2, cell.width() - 1 - 2, cell.height() - 1);
            TRect t = area;
            ref.Canvas()->DrawText(text, t, DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX | (wrap ? DT_WORDBREAK : 0));
            const QImage want = ref.Image().copy(area.Left, area.Top, area.Width(), area.Height());
            EXPECT_EQ(cell.copy(area.Left, area.Top, area.Width(), area.Height()), want);
            EXPECT_LT(CountColor(want, clWhite), want.width() * want.height());
        }
    }
}

TEST(TextPaint, PasswordCellShowsOnePasswordCharPerCharacter)
{
    const QImage masked = CellWith(QStringLiteral("hello"), [](TPaintGrid &g) {
        g.SetPasswordChar(QChar('#'));
        g.OnIsPasswordCell = [](TObject *, int ARow, int ACol, bool &IsPassword) { IsPassword = ACol == 2 && ARow == 2; };
    });
    EXPECT_EQ(masked, CellWith(QStringLiteral("#####")));
    EXPECT_NE(masked, CellWith(QStringLiteral("####")));
}

TEST(TextPaint, FilterRowCellsLoseRoomForTheFilterButton)
{
    struct
    {
        const char *Case;
        QString Text;
        int Lost;
    } cases[] = {
        {"plain", QStringLiteral("WWWWWWWWWWWWWWW"), 16},
        {"mini-HTML", QStringLiteral("<u>WWWWWWWWWWWWWWW</u>"), 18},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Case);
        auto paint = [&](bool filter, bool glyph) {
            TPaintGrid g;
            g.SetLook(glStandard);
            g.SetFixedColor(clWhite);
            g.SetWordWrap(false);
            g.SetCells(1, 0, k.Text);
            // Underlined, the text's ink reaches the edge of the text rectangle.
            g.FixedFont()->SetStyle(TFontStyles{fsUnderline});
            if (filter)
                g.OnGetColumnFilter = [](TObject *, int, TStrings *Filter) { Filter->Add(QStringLiteral("x")); };
            if (glyph) {
                TBitmap b(8, 8);
                b.Canvas()->Brush()->SetColor(kGreen);
                b.Canvas()->FillRect(TRect(0, 0, 8, 8));
                b.Canvas()->SetPixels(0, 7, clFuchsia);
                g.FilterDropDown()->SetGlyph(&b);
            }
            return g.PaintCellOnly(1, 0);
        };
        const QImage plain = paint(false, false), filtered = paint(true, false);
        // The glyph sits in the last 16 pixels.
        const TRect textArea(0, 0, 79 - 16, 21);
        const TRect inkPlain = InkOfNonWhite(plain, TRect(0, 0, 79, 21));
        const TRect inkFiltered = InkOfNonWhite(filtered, textArea);
        EXPECT_EQ(inkPlain.Right - inkFiltered.Right, k.Lost) << inkPlain.Right;
        // The built-in glyph: black in the button area, no magenta.
        EXPECT_GT(CountColor(filtered, clBlack, TRect(80 - 16, 0, 80, 22)), 10);
        EXPECT_EQ(CountColor(filtered, clFuchsia), 0);
        // A glyph of the filter drop-down replaces it.
        const QImage own = paint(true, true);
        // At the top-left of the button area, inside the fixed cell's edge.
        EXPECT_EQ(InkOf(own, kGreen), TRect(79 - 16, 1, 79 - 8, 9));
        EXPECT_EQ(CountColor(own, kGreen), 63);
    }
}

// Whether a header shows the filter button, and the room sizing leaves for it, is the answer of
// the grid's hook, which a descendant may give for itself.
TEST(TextPaint, ADescendantThatOffersNoFilterForAColumnShowsNoFilterButtonThere)
{
    class TNoFilterForColumn2 : public TPaintGrid
    {
    protected:
        bool GetColumnFilter(int Column) override { return Column != 2 && TPaintGrid::GetColumnFilter(Column); }
    };
    TNoFilterForColumn2 g;
    g.SetLook(glStandard);
    g.SetFixedColor(clWhite);
    g.SetFilterDropDownAuto(true);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 4; ++c)
            g.SetCells(c, r, QStringLiteral("v"));
    auto button = [&](int c) { return CountColor(g.PaintCellOnly(c, 0), clBlack, TRect(80 - 16, 0, 80, 22)); };
    EXPECT_GT(button(1), 10);
    EXPECT_EQ(button(2), 0);
    EXPECT_GT(button(3), 10);

    for (int c = 1; c < 4; ++c)
        g.SetCells(c, 0, QStringLiteral("A long column title"));
    g.AutoSizeCol(1, 0);
    g.AutoSizeCol(2, 0);
    EXPECT_EQ(g.ColWidths(1) - g.ColWidths(2), 12);
}

// A fixed cell is drawn in the fixed font (bold): its quarter-turned text is placed for that
// font's width, so none of it is cut off at the top of the cell.
TEST(TextPaint, AQuarterTurnedBoldHeaderShowsWhole)
{
    TPaintGrid g;
    g.SetFixedColor(clWhite);
    g.FixedFont()->SetColor(clBlack);
    ASSERT_TRUE(g.FixedFont()->Style().Contains(fsBold));
    ASSERT_FALSE(g.Font()->Style().Contains(fsBold));
    const QString text = QStringLiteral("Abundance");
    g.SetRowHeights(0, 150);
    g.AddRotated(1, 0, 90, text);
    TBitmap measure(10, 10);
    measure.Canvas()->Font()->Assign(g.FixedFont());
    const int bold = measure.Canvas()->TextWidth(text);
    measure.Canvas()->Font()->Assign(g.Font());
    ASSERT_GT(bold - measure.Canvas()->TextWidth(text), 4) << "the fonts must differ enough to tell";

    const QImage cell = g.PaintCellOnly(1, 0);
    // The text's dark pixels inside the clipping rectangle (the cell shrunk by 2).
    const TRect ink = InkWhere(cell, TRect(2, 2, 78, 148), [](TColor c) {
        return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
    });
    ASSERT_FALSE(ink.IsEmpty());
    // Placed from the top: the ink ends short of the clipped edge and is as long as the bold text.
    EXPECT_GT(ink.Top, 2) << ink.Height() << " of " << bold;
    EXPECT_GE(ink.Height(), bold - 4);
}

TEST(TextPaint, ErrorMarkerUnderlinesItsCharactersInRed)
{
    const QImage plain = CellWith("speling mistake");
    const QImage marked = CellWith("speling mistake", [](TPaintGrid &g) { g.AddMarker(2, 2, 4, 3); });
    const QImage removed = CellWith("speling mistake", [](TPaintGrid &g) {
        g.AddMarker(2, 2, 4, 3);
        g.RemoveMarker(2, 2);
    });
    EXPECT_EQ(CountColor(plain, clRed), 0);
    EXPECT_GT(CountColor(marked, clRed), 5);
    EXPECT_EQ(removed, plain);
    // The wave runs under the fourth to sixth characters: from the end of "spe" to that of "spelin".
    // Text ink is any colour but the white sheet (it is smoothed, so never exactly black); the
    // grid lines along the right and bottom edges are left out.
    auto inkEdge = [](const QImage &img, TColor color, bool rightmost) {
        int edge = rightmost ? -1 : img.width();
        for (int y = 0; y < img.height() - 2; ++y)
            for (int x = 0; x < img.width() - 2; ++x)
                if (color == clWhite ? PixelColor(img, x, y) != clWhite : PixelColor(img, x, y) == color)
                    edge = rightmost ? std::max(edge, x) : std::min(edge, x);
        return edge;
    };
    const int from = inkEdge(CellWith("spe"), clWhite, true);
    const int to = inkEdge(CellWith("spelin"), clWhite, true);
    EXPECT_GE(inkEdge(marked, clRed, false), from - 1);
    EXPECT_LE(inkEdge(marked, clRed, false), from + 3);
    EXPECT_LE(inkEdge(marked, clRed, true), to + 4);
    EXPECT_GE(inkEdge(marked, clRed, true), to - 4);
}

} // namespace text_paint_test
