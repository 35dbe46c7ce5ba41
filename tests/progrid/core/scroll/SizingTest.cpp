// Stretching a column, scaling all columns or rows after the user sizes one, and scrolling while
// something is dragged near the edges.
#include "ScrollFixture.h"
#include "framework/controls/UiSeam.h"

namespace {

// Returns the message of a raised Exception, or a fixed text when there was none, so both outcomes
// can be compared as strings. Other exception types pass through and fail the test.
QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

// Hands the timer its message directly, so a test steps through ticks without waiting and the
// interval has no influence on when they come.
void Tick(TTimer *t)
{
    TMessage m;
    m.Msg = WM_TIMER;
    t->WndProc(m);
}

} // namespace

TEST_F(ScrollTest, StretchingGivesAColumnTheWidthTheOthersLeave)
{
    grid->SetScrollBars(ssNone);
    grid->SetColCount(5);
    // The frame is added to the width so that the client area is exactly 500 pixels, the number
    // the widths below are worked out from.
    grid->SetWidth(500 + (grid->Width() - grid->ClientWidth()));
    ASSERT_EQ(grid->ClientWidth(), 500);
    for (int c = 0; c < 4; ++c)
        grid->SetColWidths(c, 75);
    grid->ColumnSize()->SetStretch(true);
    // -1 stands for the last column. It gets what the other four leave, less one pixel: 500 - 4 *
    // 75 - 1 = 199.
    grid->StretchColumnWidth(-1);
    EXPECT_EQ(grid->ColWidths(4), 199);
    // Five columns make 4 the highest index, so 5 is the first one refused.
    EXPECT_EQ(ErrorOf([&] { grid->StretchColumnWidth(5); }), QStringLiteral("Stretch column index out of range"));

    // Columns that already fill the client leave the stretched one at the default width.
    for (int c = 0; c < 4; ++c)
        grid->SetColWidths(c, 150);
    // The others take 4 * 150 = 600 of 500 pixels, which would leave a negative width.
    grid->StretchColumnWidth(4);
    EXPECT_EQ(grid->ColWidths(4), grid->DefaultColWidth());

    // A column sized later re-stretches the chosen column at once.
    for (int c = 0; c < 4; ++c)
        grid->SetColWidths(c, 50);
    EXPECT_EQ(grid->ColWidths(4), 500 - 200 - 1);
    grid->StretchRightColumn();
    EXPECT_EQ(grid->ColWidths(4), 299);

    // Without Stretch nothing changes, whatever the index.
    grid->ColumnSize()->SetStretch(false);
    grid->SetColWidths(0, 10);
    // Had the column been stretched again, it would now be 500 - (10 + 3 * 50) - 1 = 339.
    EXPECT_EQ(grid->ColWidths(4), 299);
    // Index 7 is out of range too, but with Stretch off it raises no error.
    EXPECT_EQ(ErrorOf([&] { grid->StretchColumnWidth(7); }), QStringLiteral("no error"));
}

// Switching stretching on needs no width change to take effect.
TEST_F(ScrollTest, SwitchingStretchOnStretchesAShownGridAtOnceAndAgainOnResize)
{
    grid->SetScrollBars(ssNone);
    grid->SetColCount(4);
    const int w = grid->DefaultColWidth();
    ASSERT_EQ(grid->ColWidths(3), w);
    grid->ColumnSize()->SetStretch(true);
    EXPECT_EQ(grid->ColWidths(3), grid->ClientWidth() - 3 * w - 1);
    // No stretch call follows the resize, so the new width of column 3 must come from the resize
    // itself.
    grid->SetWidth(grid->Width() + 60);
    EXPECT_EQ(grid->ColWidths(3), grid->ClientWidth() - 3 * w - 1);

    // A chosen column is the one stretched.
    grid->ColumnSize()->SetStretch(false);
    // Switching off leaves column 3 at its stretched width. It is set back by hand so that three
    // columns of width w surround the next calculation.
    grid->SetColWidths(3, w);
    grid->ColumnSize()->SetStretchColumn(1);
    grid->ColumnSize()->SetStretch(true);
    EXPECT_EQ(grid->ColWidths(1), grid->ClientWidth() - 3 * w - 1);
    EXPECT_EQ(grid->ColWidths(3), w);
}

// A stretch column past the last column is an error only when a column is to be stretched.
TEST_F(ScrollTest, AStretchColumnOutOfRangeLetsColumnsBeSizedWhileStretchingIsOff)
{
    grid->SetScrollBars(ssNone);
    grid->SetColCount(5);
    TGridOptions o = grid->Options();
    o.Include(goColSizing);
    grid->SetOptions(o);
    // With five columns, 5 is the first index past the end and 9 lies well beyond it.
    for (int index : {5, 9}) {
        grid->ColumnSize()->SetStretchColumn(index);
        // Brings column 1 back to 64 in each round, as the drag of the round before left it at 84.
        grid->SetColWidths(1, 64);
        EXPECT_EQ(ErrorOf([&] { grid->SetColWidths(3, 40); }), QStringLiteral("no error")) << index;
        EXPECT_EQ(grid->ColWidths(3), 40);

        // The user drags the right border of column 1.
        TUiScript script;
        const TRect h = grid->CellRect(1, 0);
        // The last pixel column of the header cell counts as its sizing border, which the ASSERT
        // confirms before the drag relies on it.
        const int y = (h.Top + h.Bottom) / 2, x = h.Right - 1;
        ASSERT_TRUE(grid->IsOnSizingBorder(x, y));
        mousePress(client(), QPoint(x, y));
        mouseMove(client(), QPoint(x + 20, y), Qt::LeftButton);
        mouseRelease(client(), QPoint(x + 20, y));
        EXPECT_EQ(grid->ColWidths(1), 84) << index;
        EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join(' ').toStdString();
    }

    // Stretching is where the index must hold.
    grid->ColumnSize()->SetStretch(true);
    // The index is still 9 from the loop. Switching Stretch on, one line earlier, is not wrapped
    // in ErrorOf and so must not raise; the error belongs to the width change that needs the
    // column.
    EXPECT_EQ(ErrorOf([&] { grid->SetColWidths(0, 60); }), QStringLiteral("Stretch column index out of range"));
    grid->ColumnSize()->SetStretchColumn(4);
    grid->SetColWidths(0, 64);
    // Columns 0 to 3 now measure 64, 84, 64 and 40, the 84 coming from the drag and the 40 from
    // the loop.
    EXPECT_EQ(grid->ColWidths(4), grid->ClientWidth() - (64 + 84 + 64 + 40) - 1);
}

// All columns start at 64. Dragging column 2 by 32 pixels makes it 96, a factor of 1.5, and the
// other normal columns follow to 96, while fixed column 0 keeps 64. The end event comes once, for
// the dragged column, and not for those scaled along with it.
TEST_F(ScrollTest, SizingOneColumnWithAllColumnSizeScalesTheOtherNormalColumns)
{
    grid->SetScrollBars(ssNone);
    grid->SetColCount(5);
    TGridOptions o = grid->Options();
    o.Include(goColSizing);
    grid->SetOptions(o);
    grid->MouseActions()->SetAllColumnSize(true);
    std::vector<int> ended;
    grid->OnEndColumnSize = [&](TObject *, int ACol) { ended.push_back(ACol); };

    const TRect h = grid->CellRect(2, 0);
    const int y = (h.Top + h.Bottom) / 2;
    const int x = h.Right - 1;
    ASSERT_TRUE(grid->IsOnSizingBorder(x, y));
    mousePress(client(), QPoint(x, y));
    mouseMove(client(), QPoint(x + 32, y), Qt::LeftButton);
    mouseRelease(client(), QPoint(x + 32, y));

    EXPECT_EQ(grid->ColWidths(2), 96);
    EXPECT_EQ(grid->ColWidths(1), 96);
    EXPECT_EQ(grid->ColWidths(3), 96);
    EXPECT_EQ(grid->ColWidths(4), 96);
    EXPECT_EQ(grid->ColWidths(0), 64);
    EXPECT_EQ(ended, std::vector<int>{2});

    // A program's width change scales nothing.
    grid->SetColWidths(2, 48);
    // A scaling by 48 / 96 would have halved this column to 48.
    EXPECT_EQ(grid->ColWidths(1), 96);
    EXPECT_EQ(ended.size(), 1u);
}

// The same rule for rows: 10 pixels take row 2 from 20 to 30, the other normal rows follow by the
// factor 1.5 and fixed row 0 stays at 20.
TEST_F(ScrollTest, SizingOneRowWithAllRowSizeScalesTheOtherNormalRows)
{
    grid->SetScrollBars(ssNone);
    grid->SetRowCount(5);
    grid->SetDefaultRowHeight(20);
    TGridOptions o = grid->Options();
    o.Include(goRowSizing);
    grid->SetOptions(o);
    grid->MouseActions()->SetAllRowSize(true);
    std::vector<int> ended;
    grid->OnEndRowSize = [&](TObject *, int ARow) { ended.push_back(ARow); };

    const TRect f = grid->CellRect(0, 2);
    const int x = (f.Left + f.Right) / 2;
    // Row borders are grabbed in the fixed column, at the bottom pixel of the cell.
    mousePress(client(), QPoint(x, f.Bottom - 1));
    mouseMove(client(), QPoint(x, f.Bottom - 1 + 10), Qt::LeftButton);
    mouseRelease(client(), QPoint(x, f.Bottom - 1 + 10));
    EXPECT_EQ(grid->RowHeights(2), 30);
    EXPECT_EQ(grid->RowHeights(1), 30);
    EXPECT_EQ(grid->RowHeights(4), 30);
    EXPECT_EQ(grid->RowHeights(0), 20);
    EXPECT_EQ(ended, std::vector<int>{2});
}

TEST_F(ScrollTest, AnUpdateColumnSizeHandlerHasTheLastWordOnAUserSizedWidth)
{
    grid->SetScrollBars(ssNone);
    TGridOptions o = grid->Options();
    o.Include(goColSizing);
    grid->SetOptions(o);
    grid->OnUpdateColumnSize = [](TObject *, int, int &AWidth) { AWidth = 100; };
    const TRect h = grid->CellRect(1, 0);
    const int y = (h.Top + h.Bottom) / 2;
    mousePress(client(), QPoint(h.Right - 1, y));
    // From Right - 1 to Right + 10 is 11 pixels, which alone would give 64 + 11 = 75. The 100
    // found at the end can therefore only come from the handler.
    mouseMove(client(), QPoint(h.Right + 10, y), Qt::LeftButton);
    mouseRelease(client(), QPoint(h.Right + 10, y));
    EXPECT_EQ(grid->ColWidths(1), 100);
}

// Walks the drag timer through its life: created on entering a margin, slowed by the initial
// delay, then repeating, and gone once the drag leaves or the option is off. Ticks are sent by
// hand, so the delays are checked only as interval values.
TEST_F(ScrollTest, ADragNearTheTopEdgeScrollsUpOneRowPerRepeatDelay)
{
    grid->SetRowCount(60);
    grid->SetTopRow(5);
    TDragScrollOptions *d = grid->DragScrollOptions();
    d->SetActive(true);
    d->Delays()->SetInitialDelay(300);
    d->Delays()->SetRepeatDelay(40);
    d->Margins()->SetTopMargin(30);
    bool accept = false;

    // y = 100 lies below the top margin of 30, so no timer starts; y = 10 in the next call lies
    // inside it.
    grid->DragOver(nullptr, 200, 100, dsDragMove, accept);
    EXPECT_EQ(grid->DragScrollTimer(), nullptr);
    grid->DragOver(nullptr, 200, 10, dsDragEnter, accept);
    TTimer *t = grid->DragScrollTimer();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Enabled());
    EXPECT_EQ(t->Interval(), 300u);
    EXPECT_TRUE(grid->DragScrollDirection().Contains(dsdUp));

    std::vector<int> tops;
    for (int i = 0; i < 6; ++i) {
        Tick(t);
        tops.push_back(grid->TopRow());
    }
    // From row 5 four ticks reach row 1, and the rest stay there because row 0 is fixed. The timer
    // keeps running at the top, which the next step uses.
    EXPECT_EQ(tops, (std::vector<int>{4, 3, 2, 1, 1, 1}));
    // The first tick replaced the initial delay of 300 by the repeat delay.
    EXPECT_EQ(t->Interval(), 40u);

    // The handler may stop a step or change its direction.
    grid->SetTopRow(10);
    grid->OnDragScroll = [](TObject *, int TopRow, int, TDragScrollDirection &D, bool &CanScroll) {
        CanScroll = TopRow != 9;
        D = TDragScrollDirection{dsdDown};
    };
    Tick(t);
    // The step was allowed, so the handler was not given 9, the row an upward step would lead to.
    // Its dsdDown then turned the step around, from 10 to 11.
    EXPECT_EQ(grid->TopRow(), 11);
    grid->OnDragScroll = nullptr;

    // Leaving the grid stops the timer.
    grid->DragOver(nullptr, 200, 10, dsDragLeave, accept);
    // The point is still inside the margin, so it is the leave state that ends the scrolling. From
    // here on the timer is fetched from the grid again instead of using t.
    EXPECT_EQ(grid->DragScrollTimer(), nullptr);

    // Near the bottom and the right edges the grid scrolls down and right.
    grid->SetColCount(30);
    grid->SetTopRow(3);
    grid->SetLeftCol(2);
    // The point is close to two edges at once, so a single tick must move both the top row and the
    // left column.
    grid->DragOver(nullptr, grid->ClientWidth() - 5, grid->ClientHeight() - 5, dsDragMove, accept);
    ASSERT_NE(grid->DragScrollTimer(), nullptr);
    Tick(grid->DragScrollTimer());
    EXPECT_EQ(grid->TopRow(), 4);
    EXPECT_EQ(grid->LeftCol(), 3);

    // Switching the option off stops the timer at its next tick.
    d->SetActive(false);
    // This tick finds the option off: it must not scroll, and a later move inside the margin must
    // not bring a timer back.
    Tick(grid->DragScrollTimer());
    EXPECT_EQ(grid->TopRow(), 4);
    grid->DragOver(nullptr, 5, 5, dsDragMove, accept);
    EXPECT_EQ(grid->DragScrollTimer(), nullptr);
}
