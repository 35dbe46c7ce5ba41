// What the grid paints outside its cells (background, frame, edit outline, sizing lines, focus
// frame) and what it answers when a balloon tooltip asks for a cell's text.
#include "TextPaintFixture.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

namespace surface_test {

namespace {

// TColor keeps red in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 is blue.
const TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00C000;

// Drives the grid without a screen: mouse handlers are called directly, and painting is redirected
// from the grid's canvas to a bitmap whose pixels the tests read.
class TSurfaceGrid : public TPaintGrid
{
public:
    using TPaintGrid::TPaintGrid;
    using TProStringGrid::Paint;
    void Press(int X, int Y) { MouseDown(mbLeft, TShiftState(), X, Y); }
    void Drag(int X, int Y) { MouseMove(TShiftState{ssLeft}, X, Y); }
    void Release(int X, int Y) { MouseUp(mbLeft, TShiftState(), X, Y); }

    // The grid's own paint pass onto a white sheet of its client size (child windows such as the
    // footers are not part of it, so whatever lies under them shows).
    QImage Render(const std::function<void()> &Extra = {})
    {
        TBitmap bmp(ClientWidth(), ClientHeight());
        bmp.Canvas()->Brush()->SetColor(clWhite);
        bmp.Canvas()->FillRect(TRect(0, 0, ClientWidth(), ClientHeight()));
        // From here the grid's canvas draws through the bitmap's painter. Extra has to run before
        // DetachPainter to land on the same sheet, and the detach has to come before the bitmap is
        // destroyed at the end of the method.
        Canvas()->AttachPainter(bmp.Canvas()->Painter());
        Canvas()->Font()->Assign(Font());
        Paint();
        if (Extra)
            Extra();
        Canvas()->DetachPainter();
        // The deep copy lets the result outlive the local bitmap.
        return bmp.Image().copy();
    }
    // Draws on the grid's canvas as the paint pass would, onto Img.
    QImage DrawOn(const QImage &Img, const std::function<void()> &Draw)
    {
        TBitmap bmp(Img.width(), Img.height());
        // The sheet starts with Img's pixels instead of white, so a drawing that depends on what
        // is already there can be applied on top of an earlier result.
        bmp.Canvas()->Painter()->drawImage(0, 0, Img);
        Canvas()->AttachPainter(bmp.Canvas()->Painter());
        Draw();
        Canvas()->DetachPainter();
        return bmp.Image().copy();
    }
};

// Compares the red byte with the blue byte. An even mix such as 0x800080 is neither reddish nor
// bluish.
bool Reddish(TColor c) { return (c & 0xFF) > ((c >> 16) & 0xFF); }
bool Bluish(TColor c) { return ((c >> 16) & 0xFF) > (c & 0xFF); }
// Both ends of the test gradient have a green byte of 0, so any mix of them has too. That tells
// gradient pixels from white and from kGreen.
bool Gradient(TColor c) { return c != clWhite && (Reddish(c) || Bluish(c)) && ((c >> 8) & 0xFF) == 0; }

class SurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 500, 300);
        grid = new TSurfaceGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 400, 200);
        // Without scroll bars the client area doesn't shrink when a test adds columns.
        grid->SetScrollBars(ssNone);
    }
    void gradient(TBackGroundDisplay d)
    {
        grid->BackGround()->SetDisplay(d);
        grid->BackGround()->SetColor(kRed);
        grid->BackGround()->SetColorTo(kBlue);
    }
    // The rightmost and lowest pixel a cell covers.
    int cellsRight() { return grid->CellRect(grid->ColCount() - 1, 0).Right; }
    int cellsBottom() { return grid->CellRect(0, grid->RowCount() - 1).Bottom; }

    TForm form{nullptr};
    TSurfaceGrid *grid = nullptr;
};

} // namespace

TEST_F(SurfaceTest, GradientFillsRightOfAndBelowTheCellsOnly)
{
    // Text in every cell makes it visible if the background were painted over the cells.
    for (int c = 0; c < grid->ColCount(); ++c)
        for (int rr = 0; rr < grid->RowCount(); ++rr)
            grid->SetCells(c, rr, QStringLiteral("WWWW"));
    gradient(bdGradientHorz);
    const QImage img = grid->Render();
    const int w = img.width(), h = img.height(), r = cellsRight(), b = cellsBottom();
    // The probes two pixels from the right and bottom edges only hit background if the cells leave
    // room there, so the test stops when they don't.
    ASSERT_LT(r + 5, w);
    ASSERT_LT(b + 5, h);
    // Left to right from red to blue, below the rows and right of the columns.
    EXPECT_TRUE(Reddish(PixelColor(img, 2, h - 2)));
    EXPECT_TRUE(Bluish(PixelColor(img, w - 2, 2)));
    EXPECT_TRUE(Bluish(PixelColor(img, w - 2, h - 2)));
    // The cells' texts stay: the surface paints nothing over them.
    for (const auto &[c, rr] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}})
        EXPECT_NE(InkOf(img, clBlack, grid->CellRect(c, rr)), TRect()) << c << "," << rr;
    // Every uncovered pixel is painted.
    EXPECT_EQ(InkWhere(img, TRect(r + 1, 0, w, h), [](TColor c) { return !Gradient(c); }), TRect());
    EXPECT_EQ(InkWhere(img, TRect(0, b + 1, w, h), [](TColor c) { return !Gradient(c); }), TRect());

    gradient(bdGradientVert);
    const QImage vert = grid->Render();
    // The probes swap corners for the vertical direction: top right is now the start colour and
    // bottom left the end colour. Both points still lie outside the cells.
    EXPECT_TRUE(Reddish(PixelColor(vert, w - 2, 2)));
    EXPECT_TRUE(Bluish(PixelColor(vert, 2, h - 2)));
}

TEST_F(SurfaceTest, GradientStaysOffTheFooters)
{
    gradient(bdGradientVert);
    struct Case
    {
        const char *name;
        bool search, floating;
    };
    // Each case sets both footers, so nothing is left over from the case before.
    for (const Case &c : {Case{"search footer", true, false}, Case{"floating footer", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        grid->SearchFooter()->SetVisible(c.search);
        grid->FloatingFooter()->SetVisible(c.floating);
        // Guards the use of FooterPanel() below when the floating footer is on.
        ASSERT_TRUE(!c.floating || grid->FooterPanel());
        // Height taken from the bottom of the client area: 32 pixels for the search footer plus
        // the panel's own height for the floating one. With both on, the two add up.
        int footers = c.search ? 32 : 0;
        if (c.floating)
            footers += grid->FooterPanel()->Height();
        ASSERT_GT(footers, 0);
        const QImage img = grid->Render();
        const int top = img.height() - footers;
        // The row just above the footers must be background and not a cell, or the last two checks
        // would probe the wrong thing.
        ASSERT_GT(top, cellsBottom() + 2);
        EXPECT_EQ(InkWhere(img, TRect(0, top, img.width(), img.height()), Gradient), TRect());
        // Together with the check before it, this pins the gradient's lower end: gradient at top -
        // 1, none from top on.
        EXPECT_TRUE(Gradient(PixelColor(img, img.width() - 2, top - 1)));
        EXPECT_TRUE(Gradient(PixelColor(img, 2, top - 1)));
    }
}

TEST_F(SurfaceTest, StripBelowRowsWhenOnlyColumnsRunOnAndNoneWithoutAnEndColour)
{
    gradient(bdGradientHorz);
    const int h = grid->ClientHeight();
    // Only the columns run on: the strip below the rows is still painted.
    grid->SetColCount(30);
    EXPECT_TRUE(Gradient(PixelColor(grid->Render(), 2, h - 2)));

    // Back to four columns, so that the strip on the right exists again and both probes hit
    // background. Without an end colour the white sheet must show through.
    grid->SetColCount(4);
    grid->BackGround()->SetColorTo(clNone);
    EXPECT_EQ(PixelColor(grid->Render(), 2, h - 2), clWhite);
    EXPECT_EQ(PixelColor(grid->Render(), grid->ClientWidth() - 2, 2), clWhite);
}

TEST_F(SurfaceTest, PlacedPictureShowsOnlyWhereNoCellIs)
{
    TBitmap pic(120, 120);
    pic.Canvas()->Brush()->SetColor(kGreen);
    pic.Canvas()->FillRect(TRect(0, 0, 120, 120));
    grid->BackGround()->SetBitmap(&pic);
    grid->BackGround()->SetDisplay(bdFixed);
    // The picture covers x 250 to 369 and y 40 to 159. Of the probes below, (260,165) lies just
    // under it and x 240 just left of it, so neither may be green.
    grid->BackGround()->SetLeft(250);
    grid->BackGround()->SetTop(40);
    // The cells paint the picture themselves in this display; the surface only adds the rest.
    const QImage img = grid->Render();
    const int r = cellsRight(), b = cellsBottom();
    EXPECT_EQ(PixelColor(img, r + 3, 60), kGreen);
    EXPECT_EQ(PixelColor(img, 260, b + 3), kGreen);
    EXPECT_NE(PixelColor(img, 260, 165), kGreen);
    EXPECT_NE(PixelColor(img, 240, b + 3), kGreen);
}

TEST_F(SurfaceTest, TiledPictureStartsAtTheFirstNormalCell)
{
    // A 2 x 2 picture: red top-left pixel, green elsewhere.
    TBitmap pic(2, 2);
    pic.Canvas()->Brush()->SetColor(kGreen);
    pic.Canvas()->FillRect(TRect(0, 0, 2, 2));
    // The single red pixel shows where each tile starts; a picture of one colour would look the
    // same at any offset.
    pic.Canvas()->SetPixels(0, 0, kRed);
    grid->BackGround()->SetBitmap(&pic);
    grid->BackGround()->SetDisplay(bdTile);
    grid->BackGround()->SetCells(bcNormal);
    const QImage img = grid->Render();
    const TRect first = grid->CellRect(1, 1);
    const int y = cellsBottom() + 4;
    // Tiles begin one pixel left of and above the first normal cell, moved by the cell offset.
    const TPoint off = grid->XYOffset();
    // With a zero offset the test could not tell whether the offset is added at all.
    ASSERT_NE(off, TPoint(0, 0));
    // The origin only sets the phase of the pattern. The first x of the loop is x0 + 1, an odd
    // distance and so green; the next is red if y - y0 is even. The pixel at x0 itself is expected
    // to stay white.
    const int x0 = first.Left + off.X - 1, y0 = first.Top + off.Y - 1;
    for (int x = first.Left + off.X; x < first.Left + off.X + 6; ++x) {
        const bool red = (x - x0) % 2 == 0 && (y - y0) % 2 == 0;
        EXPECT_EQ(PixelColor(img, x, y), red ? kRed : kGreen) << x;
    }
    // Left of the normal cells nothing is tiled.
    EXPECT_EQ(PixelColor(img, first.Left + off.X - 1, y), clWhite);

    grid->BackGround()->SetCells(bcFixed);
    // Scans one pixel row below the cells over the full client width: with only the fixed cells
    // chosen, no tile may show there.
    EXPECT_EQ(CountColor(grid->Render(), kGreen, TRect(0, y, grid->ClientWidth(), y + 1)), 0);
}

TEST_F(SurfaceTest, EditedCellGetsItsOutlineAndEveryPassReportsPainted)
{
    int painted = 0;
    grid->OnPainted = [&](TObject *) { ++painted; };
    grid->SetGridLineColor(kRed);
    grid->SetOptions(grid->Options() + goEditing);
    grid->FocusCell(1, 1, true);
    const TRect r = grid->CellRect(1, 1);
    // The grid lines are red as well, so this first makes sure that none of them falls on the
    // cell's left pixel. Red found there later can then only come from the edit outline.
    EXPECT_NE(PixelColor(grid->Render(), r.Left, r.Top + 5), kRed);
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    const QImage img = grid->Render();
    EXPECT_EQ(PixelColor(img, r.Left, r.Top + 5), kRed);
    // Right is exclusive, so the cell's last pixel column is Right - 1.
    EXPECT_EQ(PixelColor(img, r.Right - 1, r.Top + 5), kRed);
    // Without grid lines the outline takes the grid's colour.
    grid->SetOptions(grid->Options() - goHorzLine - goVertLine);
    grid->SetColor(kGreen);
    EXPECT_EQ(PixelColor(grid->Render(), r.Left, r.Top + 5), kGreen);
    // One event for each of the three Render calls: before editing, while editing, and without
    // grid lines.
    EXPECT_EQ(painted, 3);
}

TEST_F(SurfaceTest, SizingLineDrawnTwiceLeavesNoTrace)
{
    const QImage base = grid->Render();
    for (const bool col : {true, false}) {
        SCOPED_TRACE(col ? "column" : "row");
        // Draws the vertical line at x 150 or the horizontal one at y 50. The same lambda is used
        // for both passes, because only an identical second drawing can undo the first.
        auto draw = [&] { col ? grid->DrawColSizingLine(150) : grid->DrawRowSizingLine(50); };
        const QImage once = grid->DrawOn(base, draw);
        EXPECT_NE(once, base);
        // Dotted, on the one line only.
        int changed = 0, outside = 0;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                if (once.pixel(x, y) != base.pixel(x, y)) {
                    ++changed;
                    // Counts changed pixels that are off the line; the comparison adds 1 or 0.
                    outside += col ? x != 150 : y != 50;
                }
        EXPECT_EQ(outside, 0);
        const int length = col ? base.height() : base.width();
        // A dotted line changes some but not all of its pixels. For a length of 200, between 51
        // and 199 changed pixels pass.
        EXPECT_GT(changed, length / 4);
        EXPECT_LT(changed, length);
        // The second drawing goes onto the result of the first and must bring back every pixel of
        // the base image.
        EXPECT_EQ(grid->DrawOn(once, draw), base);
    }
}

TEST_F(SurfaceTest, DraggedColumnBorderShowsItsLineOverTheBackground)
{
    gradient(bdGradientHorz);
    grid->SetOptions(grid->Options() + goColSizing);
    const QImage plain = grid->Render();
    // The press goes to the right edge of column 1 within the top row, and the drag ends 20 pixels
    // short of the client's right edge.
    const int border = grid->CellRect(1, 0).Right, x = grid->ClientWidth() - 20;
    grid->Press(border, 5);
    // If the press missed the border, the drag would not be a sizing drag and the pixel counts
    // would mean nothing.
    ASSERT_EQ(grid->GridState(), gsColSizing);
    grid->Drag(x, 5);
    const QImage dragged = grid->Render();
    int changed = 0, outside = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int px = 0; px < plain.width(); ++px)
            if (dragged.pixel(px, y) != plain.pixel(px, y)) {
                ++changed;
                outside += px != x;
            }
    EXPECT_GT(changed, plain.height() / 4);
    // Also shows that the columns keep their old widths while the button is down, since a resized
    // column would change pixels away from x.
    EXPECT_EQ(outside, 0);
    grid->Release(x, 5);
}

namespace {

// Places a red-bordered grid inside a green panel, so that the parent's colour and the border's
// can be told apart at the grid's edge.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 400, 300);
        panel = new TPanel(&form);
        panel->SetParent(&form);
        panel->SetBounds(0, 0, 300, 200);
        panel->SetColor(kGreen);
        grid = new TPaintGrid(&form);
        grid->SetParent(panel);
        grid->SetBounds(10, 10, 200, 120);
        grid->SetBorderColor(kRed);
    }
    // Grabs the grid's whole widget, so (0,0) is its outer corner and the frame is included,
    // unlike a sheet of the client size.
    QImage grab() { return grid->Widget()->grab().toImage(); }

    TForm form{nullptr};
    TPanel *panel = nullptr;
    TPaintGrid *grid = nullptr;
};

} // namespace

TEST_F(FrameTest, FitCellsInGridBorderIsOnePixelInWithTheParentsColourOutside)
{
    grid->SetLook(glXP);
    // Set again after the look, so that the result doesn't depend on whether changing the look
    // also changes the border colour.
    grid->SetBorderColor(kRed);
    grid->SetFitCellsInGrid(true);
    const QImage img = grab();
    const int w = img.width(), h = img.height();
    for (const auto &[x, y] : {std::pair{0, 30}, {w - 1, 30}, {30, 0}, {30, h - 1}})
        EXPECT_EQ(PixelColor(img, x, y), kGreen) << x << "," << y;
    // Two opposite corners are probed as well as the four sides, so the frame must be closed
    // there.
    for (const auto &[x, y] : {std::pair{1, 30}, {w - 2, 30}, {30, 1}, {30, h - 2}, {1, 1}, {w - 2, h - 2}})
        EXPECT_EQ(PixelColor(img, x, y), kRed) << x << "," << y;
}

TEST_F(FrameTest, BorderOnlyForTheNewerLooksWithASingleUnflatBorder)
{
    grid->SetFitCellsInGrid(false);
    grid->SetLook(glVista);
    grid->SetBorderColor(kRed);
    // Without fitting, the border sits on the outermost pixel, and the next check shows that it is
    // one pixel wide.
    EXPECT_EQ(PixelColor(grab(), 0, 30), kRed);
    EXPECT_NE(PixelColor(grab(), 1, 30), kRed);

    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"standard look", [&] { grid->SetLook(glStandard); }},
        {"classic look", [&] { grid->SetLook(glClassic); }},
        {"no border", [&] { grid->SetBorderStyle(bsNone); }},
        {"no colour", [&] { grid->SetBorderColor(clNone); }},
        {"flat", [&] { grid->SetFlat(true); }},
        {"update pending", [&] { grid->BeginUpdate(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every pass first restores a state in which the border is drawn, then changes one
        // condition. A missing border can therefore be put down to that condition alone.
        grid->SetLook(glVista);
        grid->SetBorderStyle(bsSingle);
        grid->SetBorderColor(kRed);
        grid->SetFlat(false);
        c.change();
        EXPECT_NE(PixelColor(grab(), 0, 30), kRed);
        EXPECT_NE(PixelColor(grab(), 1, 30), kRed);
        // Ends the lock taken by the "update pending" case, which would otherwise stay on for any
        // case added after it.
        if (grid->LockUpdate())
            grid->EndUpdate();
    }
}

TEST_F(FrameTest, FocusFrameIsARingAroundTheCellShownWithoutTakingFocus)
{
    const TRect r = grid->CellRect(1, 1);
    grid->ShowFocusWindow(r);
    TGridFocusWindow *fw = grid->FocusWindow();
    ASSERT_NE(fw, nullptr);
    EXPECT_TRUE(fw->Widget()->isVisible());
    EXPECT_TRUE(fw->Widget()->isWindow());
    EXPECT_EQ(FocusWindowGrid, grid);
    // The window starts 4 pixels before the cell and is 9 larger, which leaves 5 after it. A cell
    // 64 wide gives 73: 4 before, 64 over the cell, 5 after.
    EXPECT_EQ(fw->Width(), r.Width() + 9);
    EXPECT_EQ(fw->Height(), r.Height() + 9);
    // The frame is a window of its own, so its position is in screen coordinates and the cell's
    // corner has to be converted.
    const TPoint at = grid->ClientToScreen(TPoint(r.Left, r.Top));
    EXPECT_EQ(fw->Left(), at.X - 4);
    EXPECT_EQ(fw->Top(), at.Y - 4);
    // Only the band around the cell belongs to the mask. (4,4) is the cell's own first pixel and
    // is already outside it, so the cell stays visible through the middle.
    const QRegion mask = fw->Widget()->mask();
    EXPECT_TRUE(mask.contains(QPoint(1, 1)));
    EXPECT_TRUE(mask.contains(QPoint(r.Width() + 6, r.Height() + 6)));
    EXPECT_FALSE(mask.contains(QPoint(4, 4)));
    EXPECT_FALSE(mask.contains(QPoint(r.Width() / 2, r.Height() / 2)));
    EXPECT_TRUE(fw->Widget()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NEAR(fw->Widget()->windowOpacity(), 230 / 255.0, 0.01);

    grid->FocusCell(2, 2, true);
    // Takes no rectangle: the frame follows the focused cell, so FocusCell has to come first.
    grid->MoveFocusWindow();
    const TRect r2 = grid->CellRect(2, 2);
    EXPECT_EQ(fw->Left(), grid->ClientToScreen(TPoint(r2.Left, r2.Top)).X - 4);

    grid->HideFocusWindow();
    EXPECT_FALSE(fw->Widget()->isVisible());
    EXPECT_EQ(FocusWindowGrid, nullptr);
}

// ---- Balloon text ------------------------------------------------------------------------------

namespace {

class BalloonTest : public ::testing::Test
{
protected:
    void SetUp() override { grid.Balloon()->SetEnable(true); }
    TPoint at(int c, int r)
    {
        const TRect R = grid.CellRect(c, r);
        // Three pixels inside the cell, clear of its edges, so the point belongs to this cell and
        // not to a neighbour.
        return TPoint(R.Left + 3, R.Top + 3);
    }
    TProStringGrid::TBalloonAnswer ask(int c, int r)
    {
        TProStringGrid::TBalloonAnswer a;
        // An EXPECT, because the ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(grid.BalloonTextRequest(at(c, r), a));
        return a;
    }
    TPaintGrid grid;
};

} // namespace

TEST_F(BalloonTest, TextIsTheCellsPlainTextTrimmedAndCut)
{
    const QString longText = QString(3000, QLatin1Char('x'));
    struct Case
    {
        const char *name;
        QString cell, text;
    };
    // The limit is 2048 characters: longer text keeps 2045 and gets three dots, while exactly 2048
    // stays whole. Trimming comes before cutting, so the line break in front of the 2999 z's takes
    // nothing from the 2045 kept.
    const Case cases[] = {
        {"3000 characters", longText, QString(2045, QLatin1Char('x')) + QStringLiteral("...")},
        {"2048 characters kept", QString(2048, QLatin1Char('y')), QString(2048, QLatin1Char('y'))},
        {"long after line breaks", QStringLiteral("\r\n") + QString(2999, QLatin1Char('z')),
         QString(2045, QLatin1Char('z')) + QStringLiteral("...")},
        {"leading line breaks", QStringLiteral("\r\n\r\nHello there"), QStringLiteral("Hello there")},
        {"leading tab and inner tab", QStringLiteral("\tA\tB"), QStringLiteral("A B")},
        {"bold word", QStringLiteral("<b>Bold</b>"), QStringLiteral("Bold")},
        {"plain", QStringLiteral("a < b"), QStringLiteral("a < b")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetCells(1, 1, c.cell);
        EXPECT_EQ(ask(1, 1).Text, c.text);
    }
}

TEST_F(BalloonTest, HtmlIsKeptWhenTheGridShowsNoHtml)
{
    grid.SetEnableHTML(false);
    grid.SetCells(1, 1, QStringLiteral("<b>Bold</b>"));
    EXPECT_EQ(ask(1, 1).Text, QStringLiteral("<b>Bold</b>"));
}

TEST_F(BalloonTest, DefaultsCellBalloonEventAndSettings)
{
    grid.SetCells(2, 1, QStringLiteral("value"));
    TProStringGrid::TBalloonAnswer a = ask(2, 1);
    EXPECT_EQ(a.Title, QStringLiteral(" "));
    EXPECT_EQ(a.Icon, 1);
    EXPECT_EQ(a.MaxWidth, 300);
    EXPECT_EQ(a.TextColor, clNone);
    EXPECT_EQ(a.BackgroundColor, clNone);
    // The position is stored as column, then row.
    EXPECT_EQ(grid.LastBalloonPos(), TPoint(2, 1));

    // The cell's own balloon, then the event, which sees the real column.
    grid.AddBalloon(2, 1, QStringLiteral("Own title"), QStringLiteral("Own text"), biWarning);
    a = ask(2, 1);
    EXPECT_EQ(a.Title, QStringLiteral("Own title"));
    EXPECT_EQ(a.Text, QStringLiteral("Own text"));
    EXPECT_EQ(a.Icon, int(biWarning));

    // Starts at a value that is no column, so an event that never fires is noticed.
    int seenCol = -1;
    grid.OnCellBalloon = [&](TObject *, int ACol, int, QString &Title, QString &Text, int &Icon) {
        seenCol = ACol;
        Title = QString(150, QLatin1Char('t'));
        // Appending instead of replacing shows that the event receives the cell's own balloon text
        // and can build on it.
        Text += QStringLiteral("!");
        Icon = biError;
    };
    grid.Balloon()->SetTextColor(kRed);
    grid.Balloon()->SetBackgroundColor(kGreen);
    a = ask(2, 1);
    EXPECT_EQ(seenCol, 2);
    // Titles are cut at 100 characters: of the 150, 97 remain plus three dots. The cut applies to
    // what the event returns.
    EXPECT_EQ(a.Title, QString(97, QLatin1Char('t')) + QStringLiteral("..."));
    EXPECT_EQ(a.Text, QStringLiteral("Own text!"));
    EXPECT_EQ(a.Icon, int(biError));
    EXPECT_EQ(a.TextColor, kRed);
    EXPECT_EQ(a.BackgroundColor, kGreen);
}

TEST_F(BalloonTest, DisabledBalloonsSupplyNothing)
{
    grid.SetCells(1, 1, QStringLiteral("text"));
    grid.Balloon()->SetEnable(false);
    TProStringGrid::TBalloonAnswer a;
    // A marker value, so that a refused request which still wrote to the answer would be caught.
    a.Text = QStringLiteral("untouched");
    EXPECT_FALSE(grid.BalloonTextRequest(at(1, 1), a));
    EXPECT_EQ(a.Text, QStringLiteral("untouched"));
    EXPECT_EQ(grid.LastBalloonPos(), TPoint(-1, -1));

    // The notification is left unanswered too.
    NMTTDISPINFOW info;
    // The same request by way of a message: the code selects the handler, and the text would be
    // written back into info through the pointer in LPARAM.
    info.hdr.code = TTN_GETDISPINFOW;
    info.Text = QStringLiteral("untouched");
    grid.Perform(WM_NOTIFY, 0, LPARAM(&info));
    EXPECT_EQ(info.Text, QStringLiteral("untouched"));
}

TEST_F(BalloonTest, DatePickerChangeReportsTheDateOrZero)
{
    std::vector<TDateTime> seen;
    // The notification carries no cell, so the event must report the focused one.
    grid.FocusCell(2, 3, true);
    grid.OnDateTimeChange = [&](TObject *, int ACol, int ARow, TDateTime D) {
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 3);
        seen.push_back(D);
    };
    // Fills in only the fields that matter here and sends the notification synchronously, so that
    // n is still alive while it is handled.
    auto send = [&](Word y, Word m, Word d, Word h, Word mi) {
        NMDATETIMECHANGE n;
        n.nmhdr.code = DTN_DATETIMECHANGE;
        n.st.wYear = y;
        n.st.wMonth = m;
        n.st.wDay = d;
        n.st.wHour = h;
        n.st.wMinute = mi;
        grid.Perform(WM_NOTIFY, 0, LPARAM(&n));
    };
    send(2020, 2, 29, 13, 5);
    // Month 0 and 29 February of a non-leap year are no dates. The event still fires for them,
    // with 0, which is why three values are expected.
    send(2020, 0, 29, 13, 5);
    send(2021, 2, 29, 0, 0);
    ASSERT_EQ(seen.size(), 3u);
    // 29 February 2020 is day 43890 from 30 December 1899; 13:05 is 785 of 1440 minutes.
    EXPECT_NEAR(seen[0], 43890 + 785 / 1440.0, 1e-9);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 0);
}

} // namespace surface_test
