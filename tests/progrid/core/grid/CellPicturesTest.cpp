// Pictures in cells: attaching, looking up, ownership, image lists and interfaced cells.
#include "GridFixture.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/Streams.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <map>

namespace {

// Puts a probe in place of the bitmap a Create operation made, so that its freeing shows.
void ProbeCreatedBitmap(TProStringGrid &g, int c, int r, int &freed)
{
    // Only a graphic that owns its bitmap qualifies, since the probe takes over that ownership.
    // The old bitmap is deleted by hand because the setter swaps the pointer and the graphic then
    // answers only for the probe. Any pointer the caller kept from CreateBitmap is dead after this
    // call.
    TCellGraphic *cg = g.GetCellGraphic(c, r);
    ASSERT_TRUE(cg && cg->CellCreated());
    delete cg->CellBitmapObject();
    cg->SetCellBitmapObject(new TFreedBitmap(freed));
}

// Reports a fixed size, paints nothing and counts its own destruction. The counter is held by
// reference, so it must be declared outside the object's scope and outlive it.
class TSizedCell : public TInterfacedPersistent, public IGridCell
{
public:
    TSizedCell(int w, int h, int &freed) : w_(w), h_(h), freed_(freed) {}
    ~TSizedCell() override { ++freed_; }
    void Draw(TCanvas *, const TRect &, int, int, bool, TProStringGrid *) override {}
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    bool IsBackground() override { return false; }

private:
    int w_, h_;
    int &freed_;
};

// Makes the export size and the property check callable from the tests.
class TPictureGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::GetCellGraphicExportSize;
    using TBaseGrid::HasCellProperties;
};

// Counts the paints of each cell.
class TPaintCountGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    // Keyed by the column and row DrawCell receives, which are display coordinates: with column 0
    // hidden, real column 2 counts under {1, 1}. Reading with [] inserts a 0 for a cell that was
    // not painted.
    std::map<std::pair<int, int>, int> Paints;

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override
    {
        ++Paints[{ACol, ARow}];
        TTestGrid::DrawCell(ACol, ARow, ARect, AState);
    }
};

} // namespace

TEST(CellPicturesTest, CreateOwnsWhatItMakesAddKeepsTheCallers)
{
    TTestGrid g;
    // Declared before the bitmaps, so it is still alive when their destructors count into it.
    int freed = 0;
    TFreedBitmap a(freed), b(freed);
    g.AddBitmap(1, 1, &a, true, haLeft, vaTop);
    // The second Add replaces the graphic of the first. Both bitmaps live on the stack, so a
    // delete by the grid would be an error as well as a wrong count.
    g.AddBitmap(1, 1, &b, false, haRight, vaBottom);
    EXPECT_EQ(freed, 0) << "the replaced graphic leaves the caller's bitmap alone";
    EXPECT_EQ(g.GetBitmap(1, 1), &b);
    g.RemoveBitmap(1, 1);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(g.GetCellGraphic(1, 1), nullptr);
    EXPECT_EQ(g.Cells(1, 1), "") << "the cell keeps its empty text";

    TBitmap *made = g.CreateBitmap(2, 1, true, haCenter, vaCenter);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g.GetBitmap(2, 1), made);
    EXPECT_TRUE(g.GetCellGraphic(2, 1)->CellTransparent());
    // An ordinary bitmap gives no sign of being deleted, so a counting one takes its place.
    // Replacing the graphic then raises the count from 0 to 1, and removing the second probed
    // graphic raises it to 2.
    ProbeCreatedBitmap(g, 2, 1, freed);
    g.CreateBitmap(2, 1, false, haLeft, vaTop);
    EXPECT_EQ(freed, 1) << "the second graphic frees the first one's bitmap";
    ProbeCreatedBitmap(g, 2, 1, freed);
    g.RemoveBitmap(2, 1);
    EXPECT_EQ(freed, 2);

    // Every Create marks its object owned, every Add leaves it unowned.
    TIcon icon;
    TPicture pic;
    TFilePicture fp;
    g.CreateIcon(3, 1, haLeft, vaTop);
    EXPECT_TRUE(g.GetCellGraphic(3, 1)->CellCreated());
    // Adding over a created icon must also reset the ownership flag, or the grid would later
    // delete an icon on the stack.
    g.AddIcon(3, 1, &icon, haLeft, vaTop);
    EXPECT_FALSE(g.GetCellGraphic(3, 1)->CellCreated());
    EXPECT_EQ(g.GetCellGraphic(3, 1)->CellIcon(), &icon);
    g.RemoveIcon(3, 1);

    // The stretch mode is kept in the graphic's angle and the 3 in its index, so these two fields
    // mean something else for a picture than their names say.
    TPicture *p = g.CreatePicture(1, 2, true, ShrinkWithAspectRatio, 3, haAfterText, vaUnderText);
    const TCellGraphic *pg = g.GetCellGraphic(1, 2);
    EXPECT_EQ(g.GetPicture(1, 2), p);
    EXPECT_TRUE(pg->CellCreated());
    EXPECT_EQ(pg->CellAngle(), int(ShrinkWithAspectRatio));
    EXPECT_EQ(pg->CellIndex(), 3);
    // The graphic is asked for again after this call, because pg was fetched for the one being
    // replaced.
    g.AddPicture(1, 2, &pic, false, Stretch, 0, haLeft, vaTop);
    EXPECT_FALSE(g.GetCellGraphic(1, 2)->CellCreated());
    EXPECT_TRUE(g.HasPicture(1, 2));

    TFilePicture *f = g.CreateFilePicture(2, 2, false, noStretch, 0, haLeft, vaTop);
    EXPECT_EQ(g.GetFilePicture(2, 2), f);
    EXPECT_TRUE(g.GetCellGraphic(2, 2)->CellCreated());
    g.AddFilePicture(2, 2, &fp, false, noStretch, 0, haLeft, vaTop);
    EXPECT_EQ(g.GetFilePicture(2, 2), &fp);
    EXPECT_FALSE(g.GetCellGraphic(2, 2)->CellCreated());
}

TEST(CellPicturesTest, LookupsAnswerOnlyForTheirOwnKindAndCell)
{
    TTestGrid g;
    g.SetColCount(5);
    g.SetRowCount(5);
    TBitmap bmp(4, 4);
    TPicture pic;
    g.AddBitmap(1, 1, &bmp, false, haLeft, vaTop);
    // The block covers columns 1 to 2 and rows 1 to 2. GetBitmap and HasBitmap look at the very
    // cell they are given, unlike HasDataImage, which goes to the base cell.
    g.MergeCells(1, 1, 2, 2);
    EXPECT_EQ(g.GetBitmap(1, 1), &bmp);
    EXPECT_EQ(g.GetBitmap(2, 2), nullptr) << "a covered cell of the block has no bitmap of its own";
    EXPECT_FALSE(g.HasBitmap(2, 1));

    g.AddPicture(3, 3, &pic, false, noStretch, 0, haLeft, vaTop);
    EXPECT_EQ(g.GetBitmap(3, 3), nullptr);
    EXPECT_EQ(g.GetFilePicture(3, 3), nullptr);
    EXPECT_EQ(g.GetInterfacedCell(3, 3), nullptr);
    // Removing another kind leaves the graphic.
    g.RemoveBitmap(3, 3);
    g.RemoveFilePicture(3, 3);
    g.RemoveIcon(3, 3);
    g.RemoveImageIdx(3, 3);
    g.RemoveMultiImage(3, 3);
    EXPECT_EQ(g.GetPicture(3, 3), &pic);
    // Only the Remove that matches the kind takes effect, and it takes the whole graphic with it,
    // not just the picture.
    g.RemovePicture(3, 3);
    EXPECT_FALSE(g.HasPicture(3, 3));
    EXPECT_EQ(g.GetCellGraphic(3, 3), nullptr);
}

TEST(CellPicturesTest, ImageListKindsNeedGridImages)
{
    TPictureGrid g;
    g.SetColCount(5);
    g.SetRowCount(5);
    g.SetCells(1, 1, "keep");
    // Without an image list the three Adds do nothing at all: they create no cell properties, and
    // AddDataImage writes no offset into the empty cell.
    g.AddImageIdx(1, 1, 2, haLeft, vaTop);
    g.AddDataImage(2, 1, 1, haLeft, vaTop);
    g.AddMultiImage(3, 1, 0, haLeft, vaTop);
    for (int c = 1; c <= 3; ++c)
        EXPECT_FALSE(g.HasCellProperties(c, 1)) << c;
    EXPECT_EQ(g.Cells(1, 1), "keep");
    EXPECT_EQ(g.Cells(2, 1), "");
    // An unlikely start value shows that a failed GetImageIdx leaves the caller's variable
    // untouched.
    int idx = -7;
    EXPECT_FALSE(g.GetImageIdx(1, 1, idx));
    EXPECT_EQ(idx, -7);

    TCustomImageList images(16, 16);
    const int before = g.Invalidates;
    g.SetGridImages(&images);
    EXPECT_EQ(g.GridImages(), &images);
    EXPECT_EQ(g.Invalidates, before) << "setting the image list only stores it";

    g.AddImageIdx(1, 1, 2, haRight, vaBottom);
    ASSERT_TRUE(g.GetImageIdx(1, 1, idx));
    EXPECT_EQ(idx, 2);
    // Changes the index of the existing graphic in place; the cell's text is not involved.
    g.SetImageIdx(1, 1, 5);
    EXPECT_TRUE(g.GetImageIdx(1, 1, idx));
    EXPECT_EQ(idx, 5);
    EXPECT_EQ(g.Cells(1, 1), "keep");

    // The index of an image-list cell is read and written only while the list is there.
    g.SetGridImages(nullptr);
    EXPECT_FALSE(g.GetImageIdx(1, 1, idx));
    // This write is dropped, not postponed: once the list is back the index is still 5, not 9.
    g.SetImageIdx(1, 1, 9);
    g.SetGridImages(&images);
    EXPECT_TRUE(g.GetImageIdx(1, 1, idx));
    EXPECT_EQ(idx, 5);
    g.RemoveImageIdx(1, 1);
    EXPECT_FALSE(g.GetImageIdx(1, 1, idx));
    // The list is declared after the grid and so destroyed before it. Detaching it first keeps the
    // grid from holding a dead pointer.
    g.SetGridImages(nullptr);
}

TEST(CellPicturesTest, DataImageWritesItsOffsetOnlyIntoAnEmptyCell)
{
    TTestGrid g;
    g.SetColCount(5);
    g.SetRowCount(5);
    TCustomImageList images(16, 16);
    g.SetGridImages(&images);
    // The empty cell receives the offset as its text, "3". The next cell already holds "2" and
    // keeps it, yet still becomes a data image cell.
    g.AddDataImage(1, 1, 3, haLeft, vaTop);
    EXPECT_EQ(g.Cells(1, 1), "3");
    EXPECT_EQ(g.GetCellGraphic(1, 1)->CellIndex(), 3);
    g.SetCells(2, 1, "2");
    g.AddDataImage(2, 1, 3, haLeft, vaTop);
    EXPECT_EQ(g.Cells(2, 1), "2");
    EXPECT_EQ(g.GetCellType(2, 1), ctDataImage);

    // The question is asked of the block's base cell.
    g.MergeCells(1, 1, 1, 2);
    EXPECT_TRUE(g.HasDataImage(1, 2));
    EXPECT_FALSE(g.HasDataImage(3, 3));
    // Removal acts on the named cell and does not go to the base, so the image at (1, 1) survives
    // until it is removed there. The text "3" stays even then.
    g.RemoveDataImage(1, 2);
    EXPECT_TRUE(g.HasDataImage(1, 1)) << "a covered cell holds nothing to remove";
    g.RemoveDataImage(1, 1);
    EXPECT_FALSE(g.HasDataImage(1, 1));
    EXPECT_EQ(g.Cells(1, 1), "3");
    g.SetGridImages(nullptr);
}

TEST(CellPicturesTest, ImageRowRepaintsItsCellOnEveryChange)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 300);
    // The form owns the grid and frees it, so the test never deletes it.
    auto *g = new TPaintCountGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 480, 280);
    g->SetColCount(5);
    g->SetRowCount(5);
    TCustomImageList images(16, 16);
    g->SetGridImages(&images);
    g->HideColumn(0);
    // Real column 2 shows in display column 1.
    g->AddMultiImage(2, 1, 1, haLeft, vaTop);
    TIntList *list = g->GetCellImages(2, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(g->GetCellGraphic(2, 1)->CellBoolean()) << "a direction other than 0 stacks the images";
    form.Show();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        // Clearing the counts and running the event loop with no change gives a baseline of 0, so
        // a paint seen after Add can only come from Add.
        g->Paints.clear();
        QApplication::processEvents();
        EXPECT_EQ((g->Paints[{1, 1}]), 0) << "nothing changed yet";
        list->Add(i);
        QApplication::processEvents();
        EXPECT_GT((g->Paints[{1, 1}]), 0) << i;
    }
    // Three 16 by 16 images stacked downwards: 16 wide and 3 * 16 = 48 high.
    EXPECT_EQ(g->GetCellGraphicSize(2, 1), TPoint(16, 48));

    // A row read back from the grid's binary stream repaints as well.
    TMemoryStream ms;
    g->SaveToBinStream(&ms);
    g->RemoveMultiImage(2, 1);
    EXPECT_EQ(g->GetCellImages(2, 1), nullptr);
    // Writing left the position at the end of the stream, so it must be rewound before loading.
    ms.SetPosition(0);
    g->LoadFromBinStream(&ms);
    // The earlier pointer belonged to the removed graphic; the loaded cell has a new list.
    list = g->GetCellImages(2, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->StrValue(), "0,1,2");
    // Lets the repaint caused by loading run first, so that the cleared counts show only what
    // Delete brings about.
    QApplication::processEvents();
    g->Paints.clear();
    list->Delete(0);
    QApplication::processEvents();
    EXPECT_GT((g->Paints[{1, 1}]), 0);
    g->SetGridImages(nullptr);
}

TEST(CellPicturesTest, InterfacedCellIsSizedByItsObjectAndNeverFreed)
{
    TPictureGrid g;
    g.SetColCount(5);
    g.SetRowCount(5);
    // A width of 70 and a height of 25 differ from every size the objects report, so each result
    // shows whether it came from the cell or the object.
    g.SetColWidths(1, 70);
    g.SetRowHeights(1, 25);
    int freed = 0;
    {
        TSizedCell sized(40, 30, freed), flat(0, 30, freed), low(50, 0, freed);
        g.AddInterfacedCell(1, 1, &sized);
        EXPECT_EQ(g.GetInterfacedCell(1, 1), &sized);
        const TPoint own = g.CellSize(1, 1);
        EXPECT_EQ(g.GetCellGraphicSize(1, 1), TPoint(40, 30));
        EXPECT_EQ(g.GetCellGraphicExportSize(1, 1, 0, 0, 1), TPoint(40, 30));
        // If either side is 0, the display size falls back to the whole cell, while the export
        // size replaces only the missing side: 0 by 30 gives the cell's width by 30, and 50 by 0
        // gives 50 by the cell's height.
        g.AddInterfacedCell(1, 1, &flat);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(g.GetCellGraphicSize(1, 1), own) << "an empty width takes the cell's own size";
        EXPECT_EQ(g.GetCellGraphicExportSize(1, 1, 0, 0, 1), TPoint(own.X, 30));
        g.AddInterfacedCell(1, 1, &low);
        EXPECT_EQ(g.GetCellGraphicSize(1, 1), own);
        EXPECT_EQ(g.GetCellGraphicExportSize(1, 1, 0, 0, 1), TPoint(50, own.Y));

        // An object without the drawing interface.
        TInterfacedPersistent plain;
        // Such an object is still stored and returned, but cannot be asked for a size: display
        // uses the cell's own, export gives 0 by 0.
        g.AddInterfacedCell(1, 1, &plain);
        EXPECT_EQ(g.GetInterfacedCell(1, 1), &plain);
        EXPECT_EQ(g.GetCellGraphicSize(1, 1), own);
        EXPECT_EQ(g.GetCellGraphicExportSize(1, 1, 0, 0, 1), TPoint(0, 0));
        g.RemoveInterfacedCell(1, 1);
        EXPECT_EQ(g.GetInterfacedCell(1, 1), nullptr);

        TBitmap other;
        g.AddInterfacedCell(2, 2, &sized);
        g.AddBitmap(2, 2, &other, false, haLeft, vaTop);
        EXPECT_EQ(freed, 0) << "the grid never frees an interfaced object";
    }
    // One each for sized, flat and low as they leave the block; the plain object does not count.
    EXPECT_EQ(freed, 3);
}
