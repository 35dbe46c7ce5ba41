// Buttons, expand buttons, rotated text and scroll bars in cells.
#include "GridFixture.h"
#include <gtest/gtest.h>

namespace {

// A 6 x 6 grid without grid lines whose columns are 50 wide and rows 20 high, so that cell
// (2, 2) spans (100, 40) .. (150, 60).
struct TButtonGrid : public TTestGrid
{
    using TProStringGrid::CreateCellGraphic;
    using TProStringGrid::ExpandClick;
    // With no line width, cell edges are plain multiples of the sizes. The rectangles expected
    // below count on that.
    TButtonGrid()
    {
        SetColCount(6);
        SetRowCount(6);
        SetGridLineWidth(0);
        SetDefaultColWidth(50);
        SetDefaultRowHeight(20);
    }
};

} // namespace

TEST(CellButtonsTest, ButtonsAttachCaptionPushAndRemove)
{
    TButtonGrid g;
    int freed = 0;
    TFreedBitmap glyph(freed);
    g.AddButton(1, 1, 0x12345, 0x10018, "Go", haRight, vaCenter);
    const TCellGraphic *b = g.GetCellGraphic(1, 1);
    ASSERT_EQ(b->CellType(), ctButton);
    // The width 0x12345 keeps only 0x2345 and fills the low word; the height 0x10018 keeps 0x0018
    // and fills the high word.
    EXPECT_EQ(b->CellIndex(), 0x00182345) << "width and height are kept in 16 bits each";
    EXPECT_EQ(b->CellText(), "Go");
    EXPECT_FALSE(b->CellBoolean());
    EXPECT_EQ(b->CellHAlign(), haRight);
    EXPECT_EQ(b->CellVAlign(), vaCenter);

    g.AddBitButton(2, 1, 20, 10, "Open", &glyph, haLeft, vaTop);
    EXPECT_EQ(g.GetCellGraphic(2, 1)->CellBitmap(), &glyph);
    TBitmap *own = g.CreateBitButton(3, 1, 20, 10, "", haLeft, vaTop);
    EXPECT_EQ(g.GetCellGraphic(3, 1)->CellBitmap(), own);
    // The created flag marks a bitmap that belongs to the cell, unlike the glyph handed to
    // AddBitButton.
    EXPECT_TRUE(g.GetCellGraphic(3, 1)->CellCreated());
    EXPECT_TRUE(g.HasButton(1, 1) && g.HasButton(2, 1) && g.HasButton(3, 1));
    EXPECT_FALSE(g.HasButton(4, 1));

    // Caption and push go by display column.
    g.HideColumn(0);
    // With real column 0 hidden, display column 0 shows real column 1. So (0, 1) reaches the "Go"
    // button, and (1, 1) below reaches "Open" in real column 2.
    g.SetButtonText(0, 1, "Stop");
    EXPECT_EQ(b->CellText(), "Stop");
    EXPECT_EQ(g.GetButtonText(1, 1), "Open");
    EXPECT_EQ(g.GetButtonText(4, 4), "");
    g.PushButton(0, 1, true);
    EXPECT_TRUE(b->CellBoolean());
    g.PushButton(0, 1, false);
    EXPECT_FALSE(b->CellBoolean());
    g.UnHideColumn(0);

    // A tree node is never pushed.
    TCellGraphic *node = g.CreateCellGraphic(4, 2);
    node->SetCellType(ctNode);
    g.PushButton(4, 2, true);
    EXPECT_FALSE(node->CellBoolean());

    // Merged: the base cell's button answers for the block.
    g.MergeCells(1, 1, 1, 2);
    EXPECT_TRUE(g.HasButton(1, 2));
    g.RemoveButton(2, 1);
    EXPECT_FALSE(g.HasButton(2, 1));
    EXPECT_EQ(freed, 0) << "the caller's glyph stays the caller's";
    g.RemoveAllButtons();
    EXPECT_FALSE(g.HasButton(1, 1) || g.HasButton(3, 1));
    EXPECT_EQ(g.GetCellType(4, 2), ctNode) << "only buttons go";
}

TEST(CellButtonsTest, ButtonRectangleFollowsThePaintedOffsetAndFullAlignments)
{
    TButtonGrid g;
    ASSERT_EQ(g.CellRect(2, 2), TRect(100, 40, 150, 60));
    // A cell without a button answers with an all-zero rectangle.
    EXPECT_EQ(g.GetCellButtonRect(2, 2), TRect(0, 0, 0, 0));

    struct Case
    {
        TCellHAlign hal;
        TCellVAlign val;
        TRect rect;
    };
    // Offset (6, 3) as the painter leaves it, button 30 x 12.
    const Case cases[] = {{haLeft, vaTop, {106, 43, 136, 55}},
                          {haFull, vaTop, {100, 43, 150, 55}},
                          {haLeft, vaFull, {106, 40, 136, 60}},
                          {haFull, vaFull, {100, 40, 150, 60}}};
    for (const Case &k : cases) {
        g.AddButton(2, 2, 30, 12, "x", k.hal, k.val);
        // The cell value packs the painted offset with y in the high word and x in the low one: 3
        // * 65536 + 6 = 196614 stands for (6, 3).
        g.GetCellGraphic(2, 2)->SetCellValue(3 * 65536 + 6);
        // Left and top alignment add the offset to the cell corner: 100 + 6 = 106 and 40 + 3 = 43,
        // then 30 and 12 give the far edges 136 and 55. A full alignment drops both offset and
        // button size on its axis and takes the cell's edges.
        EXPECT_EQ(g.GetCellButtonRect(2, 2), k.rect) << k.hal << " " << k.val;
    }
    // Display column: with column 0 hidden, real column 3 shows in column 2.
    g.AddButton(3, 2, 30, 12, "x", haLeft, vaTop);
    g.HideColumn(0);
    // This button has had no offset stored, so its rectangle starts right at the cell corner: 100
    // + 30 = 130 and 40 + 12 = 52.
    EXPECT_EQ(g.GetCellButtonRect(2, 2), TRect(100, 40, 130, 52));
}

TEST(CellButtonsTest, ExpandButtonSwitchesTheRowBetweenTwoHeights)
{
    TButtonGrid g;
    g.SetColWidths(2, 80);
    g.SetRowHeights(2, 20);
    ASSERT_EQ(g.CellRect(2, 2), TRect(100, 40, 180, 60));
    EXPECT_EQ(g.GetExpandButtonRect(2, 2), TRect(0, 0, 0, 0));
    EXPECT_EQ(g.GetExpandHeight(2, 2, true), g.DefaultRowHeight());
    EXPECT_FALSE(g.ToggleExpand(2, 2)) << "nothing to toggle";

    // The last argument is the expanded height. The collapsed height of 20 equals both the current
    // row height and the grid's default.
    g.AddExpand(2, 2, 80);
    EXPECT_TRUE(g.HasExpand(2, 2));
    EXPECT_EQ(g.GetExpandHeight(2, 2, true), 80);
    EXPECT_EQ(g.GetExpandHeight(2, 2, false), 20);
    // The button is an 11 x 11 square set 2 in from the top right corner: 180 - 2 = 178, 178 - 11
    // = 167, and 40 + 2 = 42.
    EXPECT_EQ(g.GetExpandButtonRect(2, 2), TRect(167, 42, 178, 53));
    EXPECT_FALSE(g.GetExpandState(2, 2));

    bool reported = false;
    g.OnExpandClick = [&](TObject *, int, int, bool e) { reported = e; };
    // ToggleExpand returns the state it switched to. That state is then passed to ExpandClick,
    // which raises the event, and the row height is checked only after both calls.
    EXPECT_TRUE(g.ToggleExpand(2, 2));
    EXPECT_TRUE(g.GetExpandState(2, 2));
    g.ExpandClick(2, 2, true);
    EXPECT_TRUE(reported);
    EXPECT_EQ(g.RowHeights(2), 80);
    EXPECT_FALSE(g.ToggleExpand(2, 2));
    g.ExpandClick(2, 2, false);
    EXPECT_EQ(g.RowHeights(2), 20);

    g.RemoveExpand(2, 2);
    EXPECT_FALSE(g.HasExpand(2, 2));
    // The expand button was all this cell's graphic held, so the graphic goes with it.
    EXPECT_EQ(g.GetCellGraphic(2, 2), nullptr);
}

TEST(CellButtonsTest, RotatedTextAnglesAndChangeOfKind)
{
    TButtonGrid g;
    // A negative angle gains a full turn, -90 + 360 = 270, while whole positive turns end at 360
    // and not at 0.
    const std::pair<int, int> angles[] = {{-90, 270}, {720, 360}, {45, 45}};
    int angle = 0;
    for (auto [in, out] : angles) {
        g.AddRotated(1, 1, int16_t(in), "Sp. A");
        ASSERT_TRUE(g.IsRotated(1, 1, angle));
        EXPECT_EQ(angle, out) << in;
    }
    EXPECT_EQ(g.Cells(1, 1), "Sp. A");
    // The marker value -1 shows that a failed query leaves the caller's variable alone.
    angle = -1;
    EXPECT_FALSE(g.IsRotated(2, 1, angle));
    EXPECT_EQ(angle, -1);

    // A bitmap cell becomes rotated text; the bitmap it owned goes, its alignment stays.
    int freed = 0;
    g.CreateBitmap(2, 1, false, haRight, vaBottom);
    TCellGraphic *bg = g.GetCellGraphic(2, 1);
    // The bitmap from CreateBitmap is deleted by hand and replaced by one that counts its
    // destruction. The graphic still counts as the owner, so changing the kind must free the
    // replacement exactly once.
    delete bg->CellBitmapObject();
    bg->SetCellBitmapObject(new TFreedBitmap(freed));
    g.SetRotated(2, 1, -45);
    EXPECT_EQ(freed, 1);
    // The same graphic object is converted in place, which is why its alignment survives and the
    // pointer stays usable.
    EXPECT_EQ(g.GetCellGraphic(2, 1), bg);
    EXPECT_TRUE(g.IsRotated(2, 1, angle));
    EXPECT_EQ(angle, 315);
    EXPECT_EQ(bg->CellHAlign(), haRight);
    // The caller's bitmap is left alone.
    TFreedBitmap mine(freed);
    g.AddBitmap(3, 1, &mine, false, haLeft, vaTop);
    g.SetRotated(3, 1, 90);
    // This cell had no graphic before; SetRotated has to supply one.
    g.SetRotated(4, 1, 180);
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(g.IsRotated(4, 1, angle));
    EXPECT_EQ(angle, 180);

    g.RemoveRotated(1, 1);
    EXPECT_FALSE(g.IsRotated(1, 1, angle));
    // Removing the rotation takes the graphic's angle away but not the cell's text.
    EXPECT_EQ(g.Cells(1, 1), "Sp. A");
}

TEST(CellButtonsTest, ScrollBarPositionPropsAndAutomaticRange)
{
    TButtonGrid g;
    // For a cell without a scroll bar, -1 stands for the position, the page size and the range
    // alike.
    EXPECT_EQ(g.GetScrollPosition(1, 1), -1);
    const TScrollProp none = g.GetScrollProp(1, 1);
    EXPECT_EQ(none.PageSize, -1);
    EXPECT_EQ(none.Range, -1);
    EXPECT_FALSE(g.HasScrollBar(1, 1));

    g.AddScrollBar(1, 1, false);
    EXPECT_TRUE(g.HasScrollBar(1, 1));
    EXPECT_FALSE(g.HasAutoRangeScrollBar(1, 1));
    EXPECT_EQ(g.GetScrollPosition(1, 1), 0);
    TScrollProp p = g.GetScrollProp(1, 1);
    EXPECT_EQ(p.PageSize, 0);
    EXPECT_EQ(p.Range, 100);
    g.SetScrollProp(1, 1, TScrollProp{15, 300});
    g.SetCells(1, 1, "text\nmore");
    p = g.GetScrollProp(1, 1);
    EXPECT_EQ(p.PageSize, 15) << "a bar without automatic range keeps what it was given";
    EXPECT_EQ(p.Range, 300);
    g.MergeCells(1, 1, 2, 2);
    EXPECT_EQ(g.GetScrollProp(2, 2).Range, 300) << "the block's base cell answers";
    // Setting properties on a cell without a bar must not bring one into being.
    g.SetScrollProp(4, 4, TScrollProp{1, 1});
    EXPECT_FALSE(g.HasScrollBar(4, 4));

    // Automatic range: page = row height, range = text height, now and after every change.
    g.SetRowHeights(3, 30);
    g.SetCells(1, 3, "one");
    g.AddScrollBar(1, 3, true);
    EXPECT_TRUE(g.HasAutoRangeScrollBar(1, 3));
    p = g.GetScrollProp(1, 3);
    EXPECT_EQ(p.PageSize, 30);
    // Text height depends on the font in use, so the range is compared with a measured size and
    // not with a fixed number.
    const int oneLine = g.GetCellTextSize(1, 3, true, true).cy;
    EXPECT_GT(oneLine, 0);
    EXPECT_EQ(p.Range, oneLine);
    g.SetCells(1, 3, "one\ntwo\nthree\nfour");
    p = g.GetScrollProp(1, 3);
    // Four lines must measure more than three single ones, which shows that the range followed the
    // new text without another AddScrollBar call.
    EXPECT_GT(p.Range, 3 * oneLine);
    EXPECT_EQ(p.Range, g.GetCellTextSize(1, 3, true, true).cy);

    g.RemoveScrollBar(1, 3);
    EXPECT_EQ(g.GetScrollPosition(1, 3), -1);
}
