// What the footer strip paints in its four styles.
#include "FooterFixture.h"

namespace {

// Sets a style, look and options, grabs the strip as an image and checks single pixels or the
// number of pixels of one colour in a row. Where OnPaintFooter is set, its handler records its
// arguments in a TPainted, fills the rectangle, or does nothing so that no text covers the probed
// pixels. A grab renders the strip afresh and calls the handler again, so settings must come
// before it and old records must be cleared. The template expansion is also tested directly,
// without painting.
struct TPainted
{
    int Col;
    TRect R;
    TObject *Sender;
};

} // namespace

TEST_F(FooterTest, BorderLineRunsOnlyAlongThePaintedColumns)
{
    columns(4, 50);
    const int w = 200, h = panel()->Height();
    // Leaves more than 50 pixels to the right of the four columns, so that a line running too far
    // would be seen.
    ASSERT_GT(panel()->ClientWidth(), w + 50);
    EXPECT_EQ(countInRow(grab(), 0, 0, panel()->ClientWidth(), clRed), 0);
    footer()->SetBorderColor(clRed);
    const QImage img = grab();
    EXPECT_EQ(countInRow(img, 0, 0, w, clRed), w);
    EXPECT_EQ(countInRow(img, 0, w, panel()->ClientWidth(), clRed), 0);
    EXPECT_EQ(countInRow(img, h / 2, 0, panel()->ClientWidth(), clRed), 0) << "only the top edge";

    // Every style draws it; the custom paint style across the whole strip.
    footer()->SetFooterStyle(fsColumnPreview);
    EXPECT_EQ(countInRow(grab(), 0, 0, panel()->ClientWidth(), clRed), w);
    footer()->SetFooterStyle(fsCustomPaint);
    EXPECT_EQ(countInRow(grab(), 0, 0, panel()->ClientWidth(), clRed), panel()->ClientWidth());
}

TEST_F(FooterTest, LastRowStyleColoursTheStripAndItsCells)
{
    columns(5, 50);
    grid->SetLook(glStandard);
    // With both line options off no separators are drawn, so the probes below meet only background
    // colours.
    grid->SetOptions(grid->Options() - goFixedVertLine - goFixedHorzLine);
    grid->SetColor(clWhite);
    footer()->SetColor(clLime);
    const int last = grid->RowCount() - 1;
    grid->SetColors(2, last, clYellow);
    grid->OnGetCellColor = [&](TObject *, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush, TFont *) {
        // The aqua pixel appears only if the event gets the cell as fixed and with no brush colour
        // set yet, so this condition also checks what the event is handed.
        if (ARow == last && ACol == 3 && AState.Contains(gdFixed) && ABrush->Color() == clNone)
            ABrush->SetColor(clAqua);
    };
    // Keep the painter's text out of the probed pixels.
    grid->OnPaintFooter = [](TObject *, int, TCanvas *, TRect) {};
    const QImage img = grab();
    const int y = panel()->Height() / 2;
    // With columns of 50, the probes at 60, 125 and 175 fall in columns 1, 2 and 3, and 260 lies
    // beyond the last edge at 250.
    EXPECT_EQ(pixel(img, 60, y), clLime) << "strip colour under a plain cell";
    EXPECT_EQ(pixel(img, 125, y), clYellow) << "the cell's own colour";
    EXPECT_EQ(pixel(img, 175, y), clAqua) << "the colour event";
    EXPECT_EQ(pixel(img, 260, y), clWhite) << "right of the columns: the grid's colour";
}

TEST_F(FooterTest, LastRowStyleDrawsSeparatorsByOption)
{
    columns(4, 50);
    grid->SetLook(glXP);
    grid->SetGridLineColor(clBlue);
    grid->OnPaintFooter = [](TObject *, int, TCanvas *, TRect) {};
    grid->SetOptions(grid->Options() + goFixedVertLine + goFixedHorzLine);
    const int y = panel()->Height() / 2;
    QImage img = grab();
    // The top line in the grid's line colour, crossed by the right edges of columns 1 to 3.
    EXPECT_EQ(countInRow(img, 0, 0, 200, clBlue), 197);
    // The three pixels missing from the 200 are the grey edges at x 99, 149 and 199. The fixed
    // column's edge at 49 has the line colour itself and so does not interrupt the blue.
    EXPECT_EQ(pixel(img, 99, 0), TColor(0x808080));
    EXPECT_EQ(pixel(img, 50, y), clWhite) << "raised left edge of column 1";
    EXPECT_EQ(pixel(img, 49, y), clBlue) << "right edge of the fixed column";
    EXPECT_EQ(pixel(img, 99, y), TColor(0x808080)) << "right edge of a scrollable column";
    grid->SetLook(glVista);
    // The look brings its own line colours.
    grid->SetGridLineColor(clBlue);
    img = grab();
    // In this look the edge of a scrollable column takes the grid's line colour, where glXP drew
    // it grey.
    EXPECT_EQ(pixel(img, 99, y), clBlue);

    grid->SetLook(glStandard);
    grid->SetOptions(grid->Options() - goFixedVertLine - goFixedHorzLine);
    img = grab();
    // A colour property can name a system colour such as clBtnFace, while a probed pixel is plain
    // RGB, so the colour is resolved before comparing.
    const TColor face = ColorToRGB(footer()->Color());
    EXPECT_EQ(countInRow(img, 0, 0, 200, face), 200);
    EXPECT_EQ(pixel(img, 50, y), face);
    EXPECT_EQ(pixel(img, 99, y), face);
}

TEST_F(FooterTest, LastRowStyleHandsEachScrollableCellToThePaintEvent)
{
    // Sixteen columns of 50 need 800 pixels, more than the grid's 600, which lets column 3 become
    // the left one.
    columns(16, 50);
    grid->SetLeftCol(3);
    ASSERT_EQ(grid->LeftCol(), 3);
    grid->SetLook(glXP);
    grid->SetOptions(grid->Options() + goFixedVertLine + goFixedHorzLine);
    const int last = grid->RowCount() - 1;
    // Joins columns 5 and 6 of the footer row into one cell, two columns wide and one row high.
    grid->MergeCells(5, last, 2, 1);
    std::vector<TPainted> painted;
    grid->OnPaintFooter = [&](TObject *Sender, int ACol, TCanvas *, TRect R) { painted.push_back({ACol, R, Sender}); };
    grab();
    const int h = panel()->Height();
    // Fixed column 0..50 goes to the grid's painter, then columns 3, 4, 5+6 merged, 7 .. 15 to
    // the event; each cell clear of the separators.
    const std::vector<std::pair<int, TRect>> expected = {
        {3, TRect(51, 1, 99, h)}, {4, TRect(101, 1, 149, h)}, {5, TRect(151, 1, 249, h)}, {7, TRect(251, 1, 299, h)}};
    // Columns 3 to 15 are thirteen, less column 6, which is merged into 5. Cells beyond the
    // visible width count too: column 15 would start at 650 in a grid 600 wide.
    ASSERT_EQ(painted.size(), 12u);
    for (size_t i = 0; i < expected.size(); ++i) {
        // The paint event names the strip as its sender, whereas the click and hint events name
        // the grid.
        EXPECT_EQ(painted[i].Sender, panel());
        EXPECT_EQ(painted[i].Col, expected[i].first);
        // Column 3 lies from 50 to 100. The top line, the raised edge at 50 and the separator at
        // 99 are left out, which gives 51 to 99 with the right side exclusive. The merged pair
        // from 150 to 250 gives 151 to 249.
        EXPECT_EQ(painted[i].R, expected[i].second) << painted[i].Col;
    }

    // A right-to-left grid mirrors the rectangles within the strip.
    grid->SetBiDiMode(bdRightToLeft);
    painted.clear();
    grab();
    const int w = panel()->ClientWidth();
    ASSERT_EQ(painted.size(), 12u);
    // Left and right swap when mirrored: 51 to 99 becomes w - 99 to w - 51, so 501 to 549 in a
    // strip 600 wide.
    EXPECT_EQ(painted[0].R, TRect(w - 99, 1, w - 51, h));
    EXPECT_EQ(grid->BiDiMode(), bdRightToLeft) << "given back after painting";
    EXPECT_EQ(panel()->BiDiMode(), bdRightToLeft);
}

TEST_F(FooterTest, LastRowStyleShowsTheFooterTexts)
{
    columns(4, 60);
    grid->SetLook(glStandard);
    grid->SetOptions(grid->Options() - goFixedVertLine - goFixedHorzLine);
    footer()->SetColor(clWhite);
    // Counts the pixels between x1 and x2, over the full height, that are not white. This works as
    // a measure of text only because the footer colour is white and the separators are off.
    auto ink = [&](int x1, int x2) {
        const QImage img = grab();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            n += countInRow(img, y, x1, x2, clWhite);
        return (x2 - x1) * img.height() - n;
    };
    const int last = grid->RowCount() - 1;
    // Column 1 runs from 60 to 120; two pixels are left off at either side to stay clear of its
    // edges.
    EXPECT_EQ(ink(62, 118), 0);
    grid->SetCells(1, last, "12345");
    EXPECT_GT(ink(62, 118), 0) << "the grid's painter draws the footer cell";
}

TEST_F(FooterTest, ColumnPreviewFramesTheCurrentRowsCell)
{
    columns(4, 50);
    grid->SetColor(clWhite);
    footer()->SetColor(clLime);
    footer()->SetFooterStyle(fsColumnPreview);
    // The column is only passed on to the event as ACol. The rectangle still covers the width of
    // all four columns, not that of column 2.
    footer()->SetColumn(2);
    std::vector<TPainted> painted;
    grid->OnPaintFooter = [&](TObject *Sender, int ACol, TCanvas *, TRect R) { painted.push_back({ACol, R, Sender}); };
    const QImage img = grab();
    const int h = panel()->Height();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].Col, 2);
    // The four columns take 200 pixels, and a frame of one pixel on each side leaves 1 to 199.
    EXPECT_EQ(painted[0].R, TRect(1, 1, 199, h - 1));
    EXPECT_EQ(pixel(img, 100, 0), clWhite);
    EXPECT_EQ(pixel(img, 0, h / 2), clWhite);
    EXPECT_EQ(pixel(img, 100, h - 1), TColor(0x808080));
    EXPECT_EQ(pixel(img, 199, h / 2), TColor(0x808080));
    EXPECT_EQ(pixel(img, 100, h / 2), clLime);
    EXPECT_EQ(pixel(img, 250, h / 2), clWhite);

    // Without the event the grid paints the current row's cell, never in selection colours.
    grid->OnPaintFooter = nullptr;
    // The current cell would normally count as selected, so a red selection text colour would show
    // up if the preview painted it that way.
    grid->SetSelectionTextColor(clRed);
    grid->SetRow(3);
    grid->SetCol(2);
    grid->SetCells(2, 3, "previewed");
    const QImage shown = grab();
    int inkPixels = 0, red = 0;
    for (int y = 1; y < h - 1; ++y) {
        // The inside of the frame is 198 pixels wide, from 1 to 198; whatever is not lime there is
        // text.
        inkPixels += 198 - countInRow(shown, y, 1, 199, clLime);
        red += countInRow(shown, y, 1, 199, clRed);
    }
    EXPECT_GT(inkPixels, 0);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(grid->SelectionTextColor(), clRed) << "given back after painting";
}

TEST_F(FooterTest, CustomPreviewFillsTheTemplateFromTheCurrentRow)
{
    grid->SetColCount(4);
    grid->SetRow(2);
    grid->SetCells(2, 2, "15");
    grid->SetCells(1, 2, "v");
    // Same column but not the current row: this text would turn up in the "v,v" case if the wrong
    // row were read.
    grid->SetCells(1, 3, "other row");
    // A marker with a column number becomes that column's text in the current row. A marker with
    // no number, with letters or with a column the grid lacks (99 of 4) becomes nothing. Other
    // tags and a marker that is never closed stay as they are.
    const std::pair<QString, QString> cases[] = {
        {"Total: <#2>", "Total: 15"},
        {"a<#x>b", "ab"},
        {"<#>c", "c"},
        {"<#1>,<#1>", "v,v"},
        {"<b><#1></b>", "<b>v</b>"},
        {"<#99>!", "!"},
        {"open <#2", "open <#2"},
        {"", ""},
    };
    for (const auto &[tmpl, text] : cases)
        EXPECT_EQ(panel()->ExpandTemplate(tmpl), text) << tmpl.toStdString();
}

TEST_F(FooterTest, CustomPreviewDrawsTheExpandedTemplate)
{
    columns(4, 50);
    footer()->SetColor(clWhite);
    footer()->SetFooterStyle(fsCustomPreview);
    footer()->SetCustomTemplate("<#2>");
    // The template names column 2, so the text comes from cell (2, 1), which is still empty at the
    // first grab.
    grid->SetRow(1);
    auto ink = [&] {
        const QImage img = grab();
        int n = 0;
        for (int y = 2; y < img.height() - 1; ++y)
            n += 196 - countInRow(img, y, 2, 198, clWhite);
        return n;
    };
    EXPECT_EQ(ink(), 0) << "an empty cell leaves the strip empty";
    grid->SetCells(2, 1, "<b>15</b>");
    EXPECT_GT(ink(), 0);
}

TEST_F(FooterTest, CustomPaintLeavesTheStripToTheApplication)
{
    columns(4, 50);
    footer()->SetFooterStyle(fsCustomPaint);
    footer()->SetColumn(3);
    std::vector<TPainted> painted;
    grid->OnPaintFooter = [&](TObject *Sender, int ACol, TCanvas *Canvas, TRect R) {
        painted.push_back({ACol, R, Sender});
        Canvas->Brush()->SetColor(clFuchsia);
        Canvas->FillRect(R);
    };
    const QImage img = grab();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].Col, 3);
    EXPECT_EQ(painted[0].R, panel()->ClientRect());
    // This pixel lies far right of the four columns, which end at 200, so the event's rectangle
    // really reaches across the strip.
    EXPECT_EQ(pixel(img, panel()->ClientWidth() - 2, 3), clFuchsia);
}
