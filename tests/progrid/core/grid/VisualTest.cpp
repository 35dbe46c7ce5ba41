// How a cell looks: graphic queries and sizes, display text, colours, fonts, alignment and the
// selection colour mix.
#include "GridFixture.h"
#include "framework/graphics/ImgList.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// Asks the grid how a cell would look or measure, without painting anything. The derived grid
// makes protected queries callable and runs the full look query in Visual, which hands back brush,
// gradient, font, state and alignment as one Look. The tests set grid or cell properties, then ask
// again, so an expectation depends on the settings left by the statements above it. Graphic sizes,
// display text and cell types are read from the grid directly. A grid is built anew for each test,
// so nothing carries over between them.
class TLookGrid : public TTestGrid
{
public:
    using TProStringGrid::CreateCellGraphic;
    using TProStringGrid::GetCellColor;
    using TProStringGrid::GetCellGraphicExportSize;
    using TProStringGrid::RemoveCellGraphic;
    using TProStringGrid::RemoveCellGraphicOfType;
    using TProStringGrid::FMouseDown;

    // While this is not empty it is the calculated text of every cell that asks for one, whatever
    // its position. Empty means that the cell's own text is used.
    QString Formula;

    // What the grid paints for a cell, as the cell painting routine asks for it.
    struct Look
    {
        // colorTo is filled by the look query itself, while brush is copied out of a local TBrush
        // afterwards.
        TColor brush, colorTo;
        // Held by pointer so that a Look can be returned by value with its font. The look query
        // writes into this object, which must therefore exist before the call.
        std::unique_ptr<TFont> font = std::make_unique<TFont>();
        // Goes in as the caller's state and comes back as the grid changed it: a header gains
        // gdFixed, and a cell can gain or lose gdSelected.
        TGridDrawState state;
        // Starting values for the query. A cell with nothing to say about alignment or gradient
        // direction returns them unchanged, which some expectations rely on.
        TAlignment ha = taLeftJustify;
        TCellGradientDirection gd = GradientHorizontal;
    };
    // Runs the look query for column c and row r. The state is the one a painter would pass in,
    // and Print asks for the printed look instead of the one on screen.
    Look Visual(int c, int r, TGridDrawState state = {}, bool Print = false)
    {
        Look l;
        l.state = state;
        TBrush brush;
        // The query needs somewhere to put the mirror colours, vertical alignment and word wrap.
        // They are dropped because Look does not carry them.
        TColor mirror = clNone, mirrorTo = clNone;
        TVAlignment va = vtaTop;
        bool ww = false;
        GetVisualProperties(c, r, l.state, Print, true, true, &brush, l.colorTo, mirror, mirrorTo, l.font.get(), l.ha, va,
                            ww, l.gd);
        l.brush = brush.Color();
        return l;
    }

protected:
    // Stands in for formula calculation: the fixed Formula text if there is one, otherwise the
    // text of the cell, so plain cells behave as usual.
    void GetFormulaText(int ACol, int ARow, QString &Value) override
    {
        Value = Formula.isEmpty() ? GetCellEx(ACol, ARow) : Formula;
    }
};

} // namespace

// With the active cell at (3, 5), its row header and the nearest column header above it take the
// active colour and font. Other headers must not.
TEST(VisualTest, ActiveCellHeadersTakeTheActiveLook)
{
    TLookGrid g;
    g.SetRowCount(8);
    // Two header rows are needed to tell the lower one, row 1, from the upper one, row 0.
    g.SetFixedRows(2);
    g.SetActiveCellShow(true);
    g.ActiveCellFont()->SetStyle(TFontStyles{fsBold});
    g.ActiveCellFont()->SetSize(13);
    g.SetActiveCellColor(0x123456);
    g.SetCol(3);
    g.SetRow(5);
    // (0, 5) is the fixed cell in the active row and (3, 1) the lower fixed cell in the active
    // column.
    for (auto [c, r] : {std::pair{0, 5}, std::pair{3, 1}}) {
        const auto l = g.Visual(c, r);
        EXPECT_EQ(l.brush, TColor(0x123456)) << c << "," << r;
        EXPECT_TRUE(l.font->Style().Contains(fsBold));
        EXPECT_EQ(l.font->Size(), 13);
    }
    // The upper header row keeps the fixed look of the newer looks.
    const auto top = g.Visual(3, 0);
    EXPECT_EQ(top.brush, g.DUZGradientFrom());
    EXPECT_EQ(top.colorTo, g.DUZGradientTo());
    EXPECT_EQ(top.font->Size(), g.FixedFont()->Size());
    // Guards the check above: if the fixed font also had size 13, equal sizes would not show which
    // font was used.
    EXPECT_NE(top.font->Size(), 13);
    EXPECT_TRUE(top.state.Contains(gdFixed));
    // Row 4 is next to the active row, so its header must not take the active colour.
    EXPECT_NE(g.Visual(0, 4).brush, TColor(0x123456));
}

// The same kinds of colour are asked twice, first from GetCellColor with a prepared brush, then
// through the whole look query for fixed cells.
TEST(VisualTest, CellBrushColoursByGraphicAndFixedArea)
{
    TLookGrid g;
    g.SetLook(glStandard);
    g.AddCheckBox(1, 2, cbChecked);
    g.SetColors(1, 2, 0x00FF00);
    g.SetColors(2, 2, 0x00FF00);
    TBrush brush;
    TFont font;
    // Yellow belongs to neither cell, so finding it afterwards means the brush was not touched.
    brush.SetColor(clYellow);
    g.GetCellColor(1, 2, TGridDrawState{}, &brush, &font);
    EXPECT_EQ(brush.Color(), clYellow) << "a check box cell keeps the brush it came with";
    // The brush is still yellow from the call before, so green can only come from the cell's own
    // colour.
    g.GetCellColor(2, 2, TGridDrawState{}, &brush, &font);
    EXPECT_EQ(brush.Color(), TColor(0x00FF00));

    g.SetColors(2, 0, 0x0000FF);
    EXPECT_EQ(g.Visual(2, 0).brush, TColor(0x0000FF)) << "a plain fixed cell keeps its own colour";
    g.AddCheckBox(3, 0, cbChecked);
    g.SetColors(3, 0, 0x0000FF);
    EXPECT_EQ(g.Visual(3, 0).brush, g.FixedColor()) << "a fixed check box cell paints fixed";
    // Only the look changes here. The check box header follows it to the gradient colour, while
    // the plain header keeps the colour it was given.
    g.SetLook(glOffice2007);
    EXPECT_EQ(g.Visual(3, 0).brush, g.DUZGradientFrom());
    EXPECT_EQ(g.Visual(2, 0).brush, TColor(0x0000FF));
}

// Bands alternate by row, so rows 1, 2 and 3 give primary, secondary, primary. An own colour, a
// footer or a right fixed column takes precedence over the band.
TEST(VisualTest, BandsColourNormalRowsOnly)
{
    TLookGrid g;
    g.SetLook(glStandard);
    // Six columns put the right fixed column at index 5, away from column 2 where the bands are
    // checked.
    g.SetColCount(6);
    g.Bands()->SetPrimaryColor(0x111111);
    g.Bands()->SetSecondaryColor(0x222222);
    g.Bands()->SetActive(true);
    g.SetFixedFooters(1);
    g.SetFixedRightCols(1);
    EXPECT_EQ(g.Visual(2, 1).brush, TColor(0x111111));
    EXPECT_EQ(g.Visual(2, 2).brush, TColor(0x222222));
    EXPECT_EQ(g.Visual(2, 3).brush, TColor(0x111111));
    g.SetColors(2, 3, 0x333333);
    EXPECT_EQ(g.Visual(2, 3).brush, TColor(0x333333)) << "own colour, no band";
    const auto footer = g.Visual(2, g.RowCount() - 1);
    EXPECT_EQ(footer.brush, g.FixedColor());
    EXPECT_TRUE(footer.state.Contains(gdFixed));
    EXPECT_EQ(g.Visual(5, 2).brush, g.FixedColor()) << "right fixed column";
    EXPECT_EQ(g.Visual(2, 1, {}, true).brush, g.Color()) << "bands print only with Bands.Print";
    // The same cell is asked again in print mode, so the band setting is the only difference from
    // the line before.
    g.Bands()->SetPrint(true);
    EXPECT_EQ(g.Visual(2, 1, {}, true).brush, TColor(0x111111));
}

// Selected cells with a colour of their own blend it with the selection colour when the mixer is
// on. The factor stays at its default at first, and the result is a half and half mix: 0xFF and
// 0x00 give 127.5 in each outer channel, rounded to 0x80.
TEST(VisualTest, SelectionColourMix)
{
    TLookGrid g;
    g.SetSelectionColor(0xFF0000);
    g.SetSelectionColorMixer(true);
    g.SetSelectionTextColor(0x00AA00);
    g.SetColors(1, 1, 0x0000FF);
    // The rectangle includes both ends: columns 1 and 2 of row 1 are selected and column 3 is the
    // first cell outside.
    g.SetSelection(GridRect(1, 1, 2, 1));
    const auto mixed = g.Visual(1, 1);
    EXPECT_EQ(mixed.brush, TColor(0x800080));
    EXPECT_TRUE(mixed.state.Contains(gdSelected));
    EXPECT_EQ(mixed.font->Color(), TColor(0x00AA00));
    EXPECT_EQ(g.Visual(2, 1).brush, TColor(0xFF0000)) << "on the grid's colour the selection colour is unmixed";
    EXPECT_EQ(g.Visual(3, 1).brush, g.Color());
    // Without the mixer the cell's own colour no longer shows through, and the selection colour is
    // painted pure.
    g.SetSelectionColorMixer(false);
    EXPECT_EQ(g.Visual(1, 1).brush, TColor(0xFF0000));
    g.SetSelectionTextColor(clNone);
    EXPECT_EQ(g.Visual(1, 1).font->Color(), g.Font()->Color()) << "no selection text colour leaves the font";
    EXPECT_EQ(g.Visual(3, 1).gd, GradientHorizontal) << "the caller's direction passes";
    // The same unselected cell is asked with gdSelected passed in, and that alone turns the
    // gradient vertical.
    EXPECT_EQ(g.Visual(3, 1, TGridDrawState{gdSelected}).gd, GradientVertical);

    // The factor is a percentage and is clamped when set: 150 is stored as 100 and -5 as 0.
    g.SetSelectionColorMixerFactor(150);
    EXPECT_EQ(g.SelectionColorMixerFactor(), 100);
    g.SetSelectionColorMixerFactor(-5);
    EXPECT_EQ(g.SelectionColorMixerFactor(), 0);

    struct Case
    {
        // color contributes the given percentage and base the rest. If either one is clNone, the
        // other comes back unmixed whatever the percentage.
        TColor color, base;
        int percent;
        // Exact halves go to the even number. 127.5 becomes 128 (0x80) in the first case, but 10.5
        // becomes 10 (0x0A) in the last, so plain rounding up would fail there.
        TColor mix;
    };
    // Channels worked by hand: 25% of 0xFF and 75% of 0x00 is 63.75, so 64 (0x40).
    const Case cases[] = {{0xFF0000, 0x0000FF, 50, 0x800080}, {0xFF0000, 0x000000, 25, 0x400000},
                          {0x102030, 0x405060, 100, 0x102030}, {0x102030, 0x405060, 0, 0x405060},
                          {clNone, 0x405060, 50, 0x405060}, {0x102030, clNone, 50, 0x102030},
                          {0x0A0A0A, 0x0B0B0B, 50, 0x0A0A0A}};
    // The percentage is passed in, so the factor of 0 left by the clamping checks has no
    // influence.
    for (const Case &c : cases)
        EXPECT_EQ(g.MixColors(c.color, c.base, c.percent), c.mix) << c.percent;
}

// With disjunct row selection the list of selected rows decides. Row 3 shows as selected without
// any state passed in, and row 4 loses the gdSelected it was passed.
TEST(VisualTest, DisjunctRowsAndCellsShowTheirSelection)
{
    TLookGrid g;
    g.SetSelectionColor(0xFF0000);
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetRowSelect(3, true);
    EXPECT_EQ(g.Visual(2, 3).brush, TColor(0xFF0000));
    EXPECT_EQ(g.Visual(2, 3).state, TGridDrawState{gdSelected});
    EXPECT_FALSE(g.Visual(2, 4, TGridDrawState{gdSelected}).state.Contains(gdSelected));
    // Imitates a held mouse button on row 3. The row is selected, so the release would unselect
    // it, and it already paints in the grid's colour.
    g.FMouseDown = true;
    g.SetRow(3);
    EXPECT_EQ(g.Visual(2, 3).brush, g.Color()) << "the held row shows the state it toggles to";
    g.FMouseDown = false;
}

// Positions outside the grid and cells without a graphic both answer ctEmpty. Row selection by
// check boxes then takes over column 0, including a cell that had its own check box and one that
// had no graphic.
TEST(VisualTest, CellTypeAndRowCheckBoxes)
{
    TLookGrid g;
    EXPECT_EQ(g.GetCellType(-1, 0), ctEmpty);
    EXPECT_EQ(g.GetCellType(1, 1), ctEmpty);
    g.AddCheckBox(0, 3, cbChecked);
    EXPECT_EQ(g.GetCellType(0, 3), ctTriStateCheckBox);
    // Eleven rows leave rows 1 to 10 below the header for the selection counts further down.
    g.SetRowCount(11);
    g.MouseActions()->SetHotmailRowSelect(true);
    EXPECT_EQ(g.GetCellType(0, 3), ctRowCheckBox);
    EXPECT_EQ(g.GetCellType(0, 5), ctRowCheckBox);

    // Fetches the header graphic anew on each call, because its two values follow the row
    // selection: {0, false} for no rows, {1, false} for some and {0, true} for all.
    auto header = [&] {
        const TCellGraphic *h = g.GetCellGraphic(0, 0);
        return std::pair{h->CellAngle(), h->CellBoolean()};
    };
    EXPECT_EQ(header(), (std::pair{0, false}));
    // Three of the ten rows, which gives the header its in-between state.
    for (int r : {2, 5, 9})
        g.SetRowSelect(r, true);
    EXPECT_EQ(header(), (std::pair{1, false}));
    EXPECT_TRUE(g.GetCellGraphic(0, 5)->CellBoolean());
    EXPECT_FALSE(g.GetCellGraphic(0, 6)->CellBoolean());
    for (int r = 1; r <= 10; ++r)
        g.SetRowSelect(r, true);
    EXPECT_EQ(header(), (std::pair{0, true}));
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    // Starts from left and top, so the centring must come from the row check box column.
    g.GetCellAlignment(0, 4, ha, va);
    EXPECT_EQ(ha, taCenter);
}

// Sizes depend on the graphic's type, its alignment and on whether the cell also has text. A size
// of 0 in one direction means that the graphic takes no room there.
TEST(VisualTest, GraphicSizes)
{
    TLookGrid g;
    TCanvas *c = g.Canvas();
    // The expected sizes are measured on this canvas, so it must have the grid's font before
    // TextWidth and TextHeight are called.
    c->Font()->Assign(g.Font());

    TCellGraphic *radio = g.CreateCellGraphic(1, 1);
    radio->SetCellType(ctRadio);
    auto *options = new TStringList();
    options->Add("A");
    options->Add("BB");
    radio->SetCellBitmapObject(options);
    radio->SetCellCreated(true);
    radio->SetCellBoolean(true);
    // CellBoolean puts the options side by side, and each adds 12 to its text width: two options,
    // 24. Without it they are stacked, so the widest counts once and the height is two lines of at
    // least 16.
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).X, c->TextWidth("A") + c->TextWidth("BB") + 24);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).Y, c->TextHeight("gh"));
    radio->SetCellBoolean(false);
    const TPoint vertical = g.GetCellGraphicSize(1, 1);
    EXPECT_EQ(vertical.X, std::max(c->TextWidth("A"), c->TextWidth("BB")) + 12);
    EXPECT_EQ(vertical.Y, 2 * std::max(16, c->TextHeight("gh")));

    TCellGraphic *rating = g.CreateCellGraphic(2, 1);
    rating->SetCellType(ctRating);
    rating->SetCellAngle(5);
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), TPoint(90, 16));
    rating->SetCellHAlign(haFull);
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), TPoint(90, 16)) << "a rating keeps its width under haFull";
    // Only with both alignments full does the rating take the size of the cell.
    rating->SetCellVAlign(vaFull);
    EXPECT_EQ(g.GetCellGraphicSize(2, 1), TPoint(g.ColWidths(2), g.RowHeights(1)));

    TCellGraphic *bmp = g.CreateCellGraphic(3, 1);
    bmp->SetBitmap(new TBitmap(30, 20), false, haLeft, vaTop);
    bmp->SetCellCreated(true);
    EXPECT_EQ(g.GetCellGraphicSize(3, 1), TPoint(30, 20));
    g.SetCells(3, 1, "text");
    EXPECT_EQ(g.GetCellGraphicSize(3, 1), TPoint(0, 0)) << "the text decides";
    // Beside text the bitmap keeps its width of 30 but adds no height, as the text sets that. The
    // export size still reports the full 30 by 20.
    bmp->SetCellHAlign(haBeforeText);
    EXPECT_EQ(g.GetCellGraphicSize(3, 1), TPoint(30, 0));
    EXPECT_EQ(g.GetCellGraphicExportSize(3, 1, 100, 100, 1), TPoint(30, 20));

    g.AddCheckBox(4, 1, cbChecked);
    EXPECT_EQ(g.GetCellGraphicSize(4, 1), TPoint(15, 15));
    EXPECT_EQ(g.GetCellGraphicSize(4, 2), TPoint(0, 0));

    TCellGraphic *button = g.CreateCellGraphic(1, 2);
    button->SetButton(40, 18, "Go", haLeft, vaTop);
    EXPECT_EQ(g.GetCellGraphicSize(1, 2), TPoint(40, 18));
    EXPECT_EQ(g.GetCellGraphicExportSize(1, 2, 0, 0, 1), TPoint(40, 18));
    // Text has the same effect on a button: the width of 40 stays and the height of 18 drops to 0.
    g.SetCells(1, 2, "x");
    EXPECT_EQ(g.GetCellGraphicSize(1, 2), TPoint(40, 0));

    TCustomImageList images(16, 12);
    g.SetGridImages(&images);
    TCellGraphic *multi = g.CreateCellGraphic(2, 2);
    multi->SetMultiImage(2, 2, 0, haLeft, vaTop, nullptr);
    // Three images of 16 by 12 in a row make 48 by 12.
    for (int i = 0; i < 3; ++i)
        multi->CellIntList()->Add(i);
    multi->SetCellBoolean(true);
    EXPECT_EQ(g.GetCellGraphicSize(2, 2), TPoint(48, 12));
    // The very list of the graphic is returned, not a copy. A cell with another type of graphic
    // has none.
    EXPECT_EQ(g.GetCellImages(2, 2), multi->CellIntList());
    EXPECT_EQ(g.GetCellImages(1, 2), nullptr);
    // The image list is a local declared after the grid and is destroyed first, so the grid must
    // let go of its pointer here.
    g.SetGridImages(nullptr);
}

// Removal by type needs an exact match. AddCheckBox creates a ctTriStateCheckBox, so asking for
// ctCheckBox removes nothing and returns false.
TEST(VisualTest, RemovingGraphics)
{
    TLookGrid g;
    g.AddCheckBox(1, 1, cbChecked);
    EXPECT_FALSE(g.RemoveCellGraphicOfType(1, 1, ctCheckBox));
    EXPECT_TRUE(g.RemoveCellGraphicOfType(1, 1, ctTriStateCheckBox));
    EXPECT_EQ(g.GetCellGraphic(1, 1), nullptr);
    EXPECT_FALSE(g.RemoveCellGraphic(1, 1));
    // Lives on the stack, so a delete by the grid would be an error. It must also be detached
    // before the test ends, because it is destroyed before the grid.
    TCellGraphic shared;
    shared.SetCellType(ctVirtCheckBox);
    g.SetGraphicObjectEx(2, 1, &shared);
    EXPECT_TRUE(g.RemoveCellGraphic(2, 1)) << "a shared box is detached, not freed";
    EXPECT_EQ(g.GetGraphicObjectEx(2, 1), nullptr);
}

// Cells returns the text for display, with link tags or a group count added, while GetGridCell
// returns the stored text. The odd case in wWw shows that the prefix is found in any case and
// copied as typed.
TEST(VisualTest, DisplayTextWithLinksAndGroupCounts)
{
    TLookGrid g;
    g.SetCells(1, 1, "see wWw.Example.com now");
    g.SetCells(1, 3, "http://a.com and www.b.com");
    EXPECT_EQ(g.Cells(1, 1), "see wWw.Example.com now");
    g.SetURLShowInText(true);
    EXPECT_EQ(g.Cells(1, 1), "see <a href=\"wWw.Example.com\">wWw.Example.com</a> now");
    EXPECT_EQ(g.GetGridCell(1, 1), "see wWw.Example.com now");
    EXPECT_EQ(g.Cells(1, 3), "<a href=\"http://a.com\">http://a.com</a> and www.b.com") << "only the first prefix";
    g.SetURLShowInText(false);

    TCellGraphic *node = g.CreateCellGraphic(0, 2);
    node->SetCellType(ctNode);
    // An index of 5 shows as a count of 4. Setting CellErrFrom to 1 further down takes off one
    // more and leaves 3.
    node->SetCellIndex(5);
    g.SetCells(1, 2, "Group");
    g.SetCells(2, 2, "other");
    EXPECT_EQ(g.Cells(1, 2), "Group");
    g.Grouping()->SetShowGroupCount(true);
    EXPECT_EQ(g.Cells(1, 2), "Group (4)");
    EXPECT_EQ(g.Cells(2, 2), "other");
    node->SetCellErrFrom(1);
    // The format is appended directly to the text, so it brings its own leading blank.
    g.Grouping()->SetGroupCountFormat(" [%d]");
    EXPECT_EQ(g.Cells(1, 2), "Group [3]");
}

// Numbers align right, and blanks around them or an exponent do not matter. An empty text is not a
// number.
TEST(VisualTest, AlignmentByNumbersPropertiesAndFormulas)
{
    TLookGrid g;
    g.SetAutoNumAlign(true);
    const std::pair<const char *, TAlignment> texts[] = {
        {"12.5", taRightJustify}, {" 7 ", taRightJustify}, {"1E5", taRightJustify}, {"abc", taLeftJustify}, {"", taLeftJustify}};
    for (auto [text, ha] : texts) {
        g.SetCells(1, 1, text);
        EXPECT_EQ(g.Visual(1, 1).ha, ha) << text;
    }
    g.SetCells(2, 1, "12.5");
    g.GetCellProperties(2, 1)->SetAlignment(taCenter);
    EXPECT_EQ(g.Visual(2, 1).ha, taCenter) << "a cell with properties follows its own";
    // The cell still has its centred properties, yet a formula ignores them: the calculated 3 goes
    // right and x goes left.
    g.SetCells(2, 1, "=1+2");
    g.Formula = "3";
    EXPECT_EQ(g.Visual(2, 1).ha, taRightJustify) << "a formula aligns by its calculated text";
    g.Formula = "x";
    EXPECT_EQ(g.Visual(2, 1).ha, taLeftJustify);
    g.SetAutoNumAlign(false);
    g.SetCells(1, 1, "12.5");
    EXPECT_EQ(g.Visual(1, 1).ha, taLeftJustify);
    // The handler gets the row before the column, the reverse of Visual. It runs after automatic
    // alignment is switched off, so the centring is its own.
    g.OnGetAlignment = [](TObject *, int r, int c, TAlignment &h, TVAlignment &) {
        if (r == 1 && c == 1)
            h = taCenter;
    };
    EXPECT_EQ(g.Visual(1, 1).ha, taCenter);
}

// Setting a value that is already there must not repaint. Each of the two real changes counts as
// one repaint.
TEST(VisualTest, LookSettersRepaintOnlyOnChange)
{
    TLookGrid g;
    // Clears whatever building the grid has already counted.
    g.Invalidates = 0;
    g.SetSelectionColor(g.SelectionColor());
    g.SetURLShowInText(false);
    EXPECT_EQ(g.Invalidates, 0);
    g.SetSelectionColor(0x010203);
    g.SetURLShowInText(true);
    EXPECT_EQ(g.Invalidates, 2);
    g.SetURLColor(0x00FF00);
    EXPECT_EQ(g.Invalidates, 2) << "link colour repaints only while links show";
    g.SetShowSelection(false);
    EXPECT_FALSE(g.ShowSelection());
    g.SetSpreadSheet(false);
    EXPECT_TRUE(g.SelectionRectangle());
    EXPECT_TRUE(g.SelectionResizer());
    EXPECT_TRUE(g.Options().Contains(goEditing));
    EXPECT_TRUE(g.MouseActions()->RangeSelectAndEdit());
    EXPECT_TRUE(g.Navigation()->AllowSmartClipboard());
}
