// The colour cube, the spectrum and the colour boxes on their own: hit tests, layout, selection by
// mouse and key, and what they paint.
#include "editors/ProColorSelectors.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace color_panels_test {

namespace {

// Draws the widget into an image of its own and reads one pixel, so the result does not depend on
// what covers the window. RGB puts red in the lowest byte, hence 0x3399FF is an orange with red
// 0xFF.
TColor pixelAt(QWidget *w, int x, int y)
{
    const QRgb p = w->grab().toImage().pixel(x, y);
    return TColor(RGB(qRed(p), qGreen(p), qBlue(p)));
}

// One form with one panel of type T, made afresh for each test, so hot and selected states never
// carry over.
template <class T>
struct PanelForm : ::testing::Test
{
    TForm *form = nullptr;
    T *panel = nullptr;

    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clWhite);
        // The panel is created with the form as its owner, and TearDown deletes just the form.
        panel = new T(form);
        panel->SetParent(form);
        form->Show();
        settle();
    }
    void TearDown() override { delete form; }
    static void settle()
    {
        // Several rounds, because handling one event can post further ones, such as a repaint
        // after a layout.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

// ---- the cube

using ColorCube = PanelForm<TProColorCubePanel>;

// Cells count from 1, row by row. Rows grow from 7 cells to 13 and shrink again, so row 7 starts
// after 7 + 8 + ... + 12 = 57 cells, at 58, and the total is 127. Neighbours are 12 pixels apart,
// rows 10, and each row is shifted by half a cell: row 7 starts at x 19, row 8 at 25.
TEST_F(ColorCube, CellsLieInThirteenRowsOfSevenToThirteenAndTheirCentres)
{
    EXPECT_EQ(panel->Width(), 182);
    EXPECT_EQ(panel->Height(), 160);
    // Row 1 starts at (55, 20), row 7 runs from x 19 to 163, row 13 ends the cube.
    EXPECT_EQ(panel->Cell(1).Center, (TPoint{55, 20}));
    EXPECT_EQ(panel->Cell(1).Color, TColor(0x663300));
    EXPECT_EQ(panel->Cell(58).Center, (TPoint{19, 80}));
    EXPECT_EQ(panel->Cell(70).Center, (TPoint{163, 80}));
    EXPECT_EQ(panel->Cell(71).Center, (TPoint{25, 90}));
    EXPECT_EQ(panel->Cell(121).Center, (TPoint{55, 140}));
    EXPECT_EQ(panel->Cell(127).Center, (TPoint{127, 140}));
    EXPECT_EQ(panel->Cell(127).Color, TColor(0x2100A5));
}

TEST_F(ColorCube, APointSixPixelsFromACentreHitsItAndTheLowerCellWinsAnOverlap)
{
    struct Case
    {
        int x, y, cell;
    };
    // (52, 25) is equally far from cell 1 and from the first cell of row 2 at (49, 30), and cell 1
    // wins. (55, 27) is 7 below cell 1 and 6 across and 3 up from (49, 30): 36 + 9 = 45 exceeds 6
    // squared, so the distance is a true one, not taken per axis.
    for (const Case &c : {Case{55, 20, 1}, Case{55, 26, 1}, Case{61, 20, 1}, Case{55, 27, -1}, Case{52, 25, 1},
                          Case{64, 25, 2}, Case{91, 80, 64}, Case{0, 0, -1}, Case{180, 150, -1}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(panel->CellAtPoint(c.x, c.y), c.cell);
    }
}

TEST_F(ColorCube, SelectedColorFindsItsCellOrNone)
{
    panel->SetSelectedColor(TColor(0xFFFFFF));
    // White is found at 64, the middle cell of row 7: 19 + 6 * 12 = 91.
    EXPECT_EQ(panel->SelectedIndex(), 64);
    EXPECT_EQ(panel->Cell(64).Center, (TPoint{91, 80}));
    panel->SetSelectedColor(TColor(0x123456));
    // A colour outside the cube is kept as the selected colour, but no cell is marked for it.
    EXPECT_EQ(panel->SelectedIndex(), -1);
    EXPECT_EQ(panel->SelectedColor(), TColor(0x123456));
    // An index names the cell even when an earlier one has the colour.
    panel->SelectColor(TColor(0xFFFFFF), 3);
    EXPECT_EQ(panel->SelectedIndex(), 3);
}

// Press selects and release asks to hide, so an owner that closes on OnShouldHide already has the
// new colour.
TEST_F(ColorCube, PressSelectsMoveShowsTheRGBHintReleaseAsksToHide)
{
    int selects = 0, hides = 0;
    panel->OnSelect = [&](TObject *) { ++selects; };
    panel->OnShouldHide = [&](TObject *) { ++hides; };
    QWidget *w = panel->Widget();
    // Cell 108 holds 0x3399FF: red 0xFF, green 0x99, blue 0x33.
    const TPoint c = panel->Cell(108).Center;
    ASSERT_EQ(panel->Cell(108).Color, TColor(0x3399FF));
    mouseMove(w, QPoint(c.X, c.Y));
    EXPECT_EQ(panel->HotIndex(), 108);
    EXPECT_EQ(panel->Hint(), QStringLiteral("Red: 255,  Green: 153,  Blue: 51"));
    // Off every cell the hint goes, the hot cell stays.
    mouseMove(w, QPoint(2, 2));
    EXPECT_EQ(panel->Hint(), QString());
    EXPECT_EQ(panel->HotIndex(), 108);
    // Two pixels across and one down is still within the radius of 6.
    mousePress(w, QPoint(c.X + 2, c.Y + 1));
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(panel->SelectedIndex(), 108);
    EXPECT_EQ(panel->SelectedColor(), TColor(0x3399FF));
    mouseRelease(w, QPoint(c.X + 2, c.Y + 1));
    EXPECT_EQ(hides, 1);
    // A press between cells selects nothing.
    mousePress(w, QPoint(2, 2));
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(panel->SelectedIndex(), 108);
    // Without the RGB hint a move leaves the hint alone.
    panel->SetShowRGBHint(false);
    // Switching the RGB hint off switches ShowHint off as well.
    EXPECT_FALSE(panel->ShowHint());
    panel->SetHint(QStringLiteral("x"));
    mouseMove(w, QPoint(panel->Cell(1).Center.X, panel->Cell(1).Center.Y));
    EXPECT_EQ(panel->Hint(), QStringLiteral("x"));
    panel->ResetCube();
    // Moves off the cells left the hot cell in place; ResetCube is what clears it.
    EXPECT_EQ(panel->HotIndex(), -1);
}

TEST_F(ColorCube, PaintsEachCellInItsColour)
{
    settle();
    const TPoint c = panel->Cell(108).Center;
    // The centre is sampled because it lies inside the cell, away from its edge.
    EXPECT_EQ(pixelAt(panel->Widget(), c.X, c.Y), TColor(0x3399FF));
    EXPECT_EQ(pixelAt(panel->Widget(), panel->Cell(1).Center.X, panel->Cell(1).Center.Y), TColor(0x663300));
}

// ---- the spectrum

using ColorSpectrum = PanelForm<TProColorSpectrumPanel>;

// The image is 128 x 128. Below it, after 8 pixels, stand two boxes of 63 x 20 with 4 between
// them.
TEST_F(ColorSpectrum, LayoutPlacesTheImageAndTheTwoBoxes)
{
    EXPECT_EQ(panel->Width(), 150);
    EXPECT_EQ(panel->Height(), 174);
    TImage *img = panel->SpectrumImage();
    EXPECT_EQ(img->BoundsRect(), TRect(11, 10, 139, 138));
    EXPECT_EQ(panel->SelectedRect(), TRect(10, 146, 73, 166));
    EXPECT_EQ(panel->HotRect(), TRect(77, 146, 140, 166));
    EXPECT_EQ(panel->SelectedColor(), clWhite);
    EXPECT_EQ(panel->HotColor(), clNone);
    EXPECT_EQ(img->Cursor(), crSpectrumPointer);
    // The pointer has to be registered with the screen, or the image's cursor number would name
    // nothing.
    EXPECT_TRUE(Screen->HasCursor(crSpectrumPointer));
}

// Hue runs along x, lightness along y: white in row 0, the pure hue at 64, black in row 127.
TEST_F(ColorSpectrum, TheImageRunsFromWhiteThroughTheHuesToBlack)
{
    TBitmap *bmp = panel->SpectrumImage()->Picture()->Bitmap();
    ASSERT_EQ(bmp->Width(), 128);
    ASSERT_EQ(bmp->Height(), 128);
    TCanvas *c = bmp->Canvas();
    EXPECT_EQ(c->Pixels(0, 0), clWhite);
    EXPECT_EQ(c->Pixels(100, 0), clWhite);
    EXPECT_EQ(c->Pixels(0, 127), clBlack);
    EXPECT_EQ(c->Pixels(0, 64), clRed);
    // A third of the way along is green, two thirds blue.
    const TColor green = c->Pixels(43, 64), blue = c->Pixels(86, 64);
    EXPECT_GT(GetGValue(green), 240);
    EXPECT_LT(GetRValue(green), 20);
    EXPECT_GT(GetBValue(blue), 240);
    EXPECT_LT(GetGValue(blue), 20);
}

TEST_F(ColorSpectrum, MoveSamplesPressSelectsReleaseAsksToHide)
{
    int selects = 0, hides = 0;
    panel->OnSelect = [&](TObject *) { ++selects; };
    panel->OnShouldHide = [&](TObject *) { ++hides; };
    // The image has a widget of its own, so these points count from its corner and match the
    // pixels of the bitmap.
    QWidget *img = panel->SpectrumImage()->Widget();
    mouseMove(img, QPoint(0, 64));
    // Moving samples a colour without selecting it.
    EXPECT_EQ(panel->HotColor(), clRed);
    EXPECT_EQ(selects, 0);
    mousePress(img, QPoint(0, 127));
    EXPECT_EQ(panel->SelectedColor(), clBlack);
    EXPECT_EQ(selects, 1);
    mouseRelease(img, QPoint(0, 127));
    EXPECT_EQ(hides, 1);
    settle();
    // The selected box shows the chosen colour, the hot box the sampled one.
    EXPECT_EQ(pixelAt(panel->Widget(), 40, 156), clBlack);
    // A release on the panel itself, outside the image, asks to hide as well.
    mouseRelease(panel->Widget(), QPoint(2, 2));
    EXPECT_EQ(hides, 2);
    panel->LayoutSpectrum();
    // A new layout forgets the sampled colour.
    EXPECT_EQ(panel->HotColor(), clNone);
}

// ---- the colour boxes

using ColorBoxes = PanelForm<TCustomColorSelector>;

TEST_F(ColorBoxes, TheDefaultPaletteIs165By84WithTheFirstRowApart)
{
    EXPECT_EQ(panel->ItemColorStyle(), scOffice2007);
    panel->UpdateLayout();
    // Without boxes the panel falls back to 100 x 50.
    EXPECT_EQ(panel->Width(), 100);
    EXPECT_EQ(panel->Height(), 50);
    panel->FillDefaultPalette();
    panel->UpdateLayout();
    ASSERT_EQ(panel->Items()->Count(), 60);
    // Ten boxes of 12 in steps of 16 end at 160, plus 5. Below the first row, five joined rows run
    // from 20 to 80, plus 4 for the height.
    EXPECT_EQ(panel->Width(), 165);
    EXPECT_EQ(panel->Height(), 84);
    EXPECT_EQ(panel->Items()->Items(0)->ItemRect(), TRect(4, 4, 16, 16));
    EXPECT_EQ(panel->Items()->Items(9)->ItemRect(), TRect(148, 4, 160, 16));
    // The gap below the first row, none between the joined rows.
    EXPECT_EQ(panel->Items()->Items(10)->ItemRect(), TRect(4, 20, 16, 32));
    EXPECT_EQ(panel->Items()->Items(20)->ItemRect(), TRect(4, 32, 16, 44));
    // The last row closes the joined block, so its boxes are marked as the bottom.
    EXPECT_EQ(panel->Items()->Items(59)->ColorBoxPos(), ipBottom);
    EXPECT_EQ(panel->Items()->Items(59)->Color(), TColor(0x064897));
    settle();
    // The point lies in box 11, which covers (20, 20) to (32, 32).
    EXPECT_EQ(pixelAt(panel->Widget(), 25, 26), TColor(0x7F7F7F));
    // Clearing the boxes brings the empty size back.
    panel->Items()->Clear();
    panel->UpdateLayout();
    EXPECT_EQ(panel->Width(), 100);
    EXPECT_EQ(panel->Height(), 50);
}

TEST_F(ColorBoxes, MouseMakesHotAndSelectsButNeverADisabledBox)
{
    panel->FillDefaultPalette();
    panel->UpdateLayout();
    // Box 2 covers x 36 to 48, so the point (40, 10) used below hits it.
    panel->Items()->Items(2)->SetEnabled(false);
    int selects = 0;
    panel->OnItemSelect = [&](TObject *) { ++selects; };
    QWidget *w = panel->Widget();
    mouseMove(w, QPoint(25, 10));
    EXPECT_EQ(panel->ItemHot(), 1);
    mouseMove(w, QPoint(40, 10));
    // Moving onto a disabled box clears the hot one instead of keeping the neighbour hot.
    EXPECT_EQ(panel->ItemHot(), -1);
    mouseClick(w, QPoint(40, 10));
    EXPECT_EQ(panel->ItemIndex(), -1);
    EXPECT_EQ(selects, 0);
    // Second row, second box: 10 + 1 = 11.
    mouseClick(w, QPoint(25, 25));
    EXPECT_EQ(panel->ItemIndex(), 11);
    EXPECT_EQ(panel->SelectedColor(), TColor(0x7F7F7F));
    EXPECT_EQ(selects, 1);
    mouseMove(w, QPoint(25, 10));
    mouseLeave(w);
    EXPECT_EQ(panel->ItemHot(), -1);
}

TEST_F(ColorBoxes, KeysMoveTheSelectionWithinTheBoxes)
{
    panel->FillDefaultPalette();
    panel->UpdateLayout();
    // Open: Up and Down by a row, and never out of the boxes.
    panel->HandleKey(VK_DOWN, false, true);
    EXPECT_EQ(panel->ItemIndex(), 0);
    panel->HandleKey(VK_UP, false, true);
    EXPECT_EQ(panel->ItemIndex(), 0);
    // A row is ten boxes, so Down goes from 0 to 10.
    panel->HandleKey(VK_DOWN, false, true);
    EXPECT_EQ(panel->ItemIndex(), 10);
    panel->HandleKey(VK_END, false, true);
    EXPECT_EQ(panel->ItemIndex(), 59);
    // 59 + 10 would lie outside the 60 boxes, so the key is ignored, not cut to a smaller step.
    panel->HandleKey(VK_DOWN, false, true);
    EXPECT_EQ(panel->ItemIndex(), 59);
    panel->HandleKey(VK_HOME, false, true);
    EXPECT_EQ(panel->ItemIndex(), 0);
    // Closed: Up and Down step by one; Left and Right only when the editor is off.
    panel->HandleKey(VK_DOWN, false, false);
    EXPECT_EQ(panel->ItemIndex(), 1);
    // With the editor on, Right leaves the selection alone.
    panel->HandleKey(VK_RIGHT, true, false);
    EXPECT_EQ(panel->ItemIndex(), 1);
    panel->HandleKey(VK_RIGHT, false, false);
    EXPECT_EQ(panel->ItemIndex(), 2);
    // A disabled box stops the step.
    panel->Items()->Items(3)->SetEnabled(false);
    // The step does not skip over box 3 to box 4.
    panel->HandleKey(VK_RIGHT, false, false);
    EXPECT_EQ(panel->ItemIndex(), 2);
    // Page Down and Page Up go to the last and the first box, so the disabled one in between does
    // not stop them.
    panel->HandleKey(VK_NEXT, false, false);
    EXPECT_EQ(panel->ItemIndex(), 59);
    panel->HandleKey(VK_PRIOR, false, false);
    EXPECT_EQ(panel->ItemIndex(), 0);
    panel->HandleKey(VK_LEFT, false, true);
    EXPECT_EQ(panel->ItemIndex(), 0);
    // A disabled control takes no keys.
    panel->SetEnabled(false);
    panel->HandleKey(VK_END, false, true);
    EXPECT_EQ(panel->ItemIndex(), 0);
}

TEST_F(ColorBoxes, SelectedColorPicksTheFirstBoxOfThatColour)
{
    panel->FillDefaultPalette();
    panel->UpdateLayout();
    // 0x7F7F7F stands in rows 2 and 6.
    panel->SetSelectedColor(TColor(0x7F7F7F));
    // The search goes from the front, so the box in row 2 wins.
    EXPECT_EQ(panel->ItemIndex(), 11);
    panel->SetSelectedColor(TColor(0x123456));
    EXPECT_EQ(panel->ItemIndex(), -1);
    // A colour without a box stays selected while no box is marked, as in the cube.
    EXPECT_EQ(panel->SelectedColor(), TColor(0x123456));
    panel->SetSelectedColor(clNone);
    EXPECT_EQ(panel->ItemIndex(), -1);
    // Custom frame colours stay when the style is custom.
    panel->SetItemColorStyle(scCustom);
    panel->ColorBoxAppearance()->SetBorderColor(clRed);
    panel->SetItemColorStyle(scWindows7);
    // Switching to a preset style overwrites the red frame that was set under the custom one.
    EXPECT_EQ(panel->ColorBoxAppearance()->BorderColor(), TColor(0xC5C5C5));
}

} // namespace color_panels_test
