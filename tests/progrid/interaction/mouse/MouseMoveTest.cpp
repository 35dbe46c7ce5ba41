// The pointer moving over a shown grid and leaving it, sent as a user's mouse events: select
// modes and their cursors, header selections dragged with the button down, the enhanced column
// move, sizing reports, the hover row and the sizing of fixed columns by their border.
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <vector>

namespace {

// Makes some inherited members reachable, so that the tests can read the grid's mouse state
// directly; it adds no behaviour. The inherited constructors let the fixture create it like the
// plain test grid.
class TMoveGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::FMouseSelectMode;
    using TBaseGrid::FHoverRowIdx;
    using TProStringGrid::CellScrollBar;
    using TProStringGrid::FHoverFixedX;
    using TProStringGrid::FHoverFixedY;
};

// Collects what the grid's client area is asked to repaint.
class TPaintSpy : public QObject
{
public:
    // Adds up over events, so a test empties it before the step it wants to observe.
    QRegion Painted;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The exact region is kept, not its bounding rectangle, which could cover rows that were
        // not repainted.
        if (e->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(e)->region();
        // False lets the event go on to the widget, which still has to paint.
        return false;
    }
};

// Six columns and ten rows with one of each fixed: the normal cells are columns 1 to 5 and rows 1
// to 9.
class MouseMoveTest : public ShownGridTest<TMoveGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(600, 400, 6, 10);
        ShowAndFocus();
    }
    QWidget *client() const { return grid->ClientWidget(); }
    // The qualified name picks TCustomGrid's own CellRect, whatever a derived grid class declares.
    TRect rectOf(int ACol, int ARow) const { return grid->TCustomGrid::CellRect(ACol, ARow); }
    // A drag has to name the held button at every move, since the event carries the button state
    // itself.
    void moveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton)
    {
        mouseMove(client(), p, held);
        settle();
    }
    void addOptions(std::initializer_list<TGridOption> add)
    {
        // Adds to the options already set, so the fixture's own stay in force.
        TGridOptions o = grid->Options();
        for (TGridOption g : add)
            o.Include(g);
        grid->SetOptions(o);
    }
};

TEST_F(MouseMoveTest, CornerGivesSelectAllAndItsPressSelectsAllNormalCells)
{
    grid->MouseActions()->SetAllSelect(true);
    // An ordinary cell first, to show that the mode comes from the corner and not from the setting
    // alone.
    moveTo(centreOf(2, 3));
    EXPECT_EQ(grid->FMouseSelectMode, TProStringGrid::msNormal);
    moveTo(centreOf(0, 0));
    EXPECT_EQ(grid->FMouseSelectMode, TProStringGrid::msAll);
    EXPECT_EQ(grid->ShownCursor(), TProStringGrid::crGridSelectAll);
    mousePress(client(), centreOf(0, 0));
    settle();
    // The selection leaves out the fixed row and column the pointer is on.
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 5, 9));
    mouseRelease(client(), centreOf(0, 0));
    settle();
    EXPECT_EQ(grid->FMouseSelectMode, TProStringGrid::msNormal) << "the release ends the mode";
}

TEST_F(MouseMoveTest, ColumnHeaderGivesColumnModeExceptNearItsBorders)
{
    grid->MouseActions()->SetColSelect(true);
    grid->MouseActions()->SetRowSelect(true);
    addOptions({goColSizing, goRowSizing});
    // Positions below are measured from this header cell's edges.
    const TRect r = rectOf(3, 0);
    const int y = (r.Top + r.Bottom) / 2;
    struct Case {
        int X;
        TProStringGrid::TMouseSelectMode Mode;
    };
    // The borders belong to sizing: 2 pixels from the left edge and 3 from the right give no
    // column mode, while 6 pixels from the left and the middle do.
    for (const Case c : {Case{(r.Left + r.Right) / 2, TProStringGrid::msColumn}, Case{r.Left + 2, TProStringGrid::msNormal},
                         Case{r.Right - 3, TProStringGrid::msNormal}, Case{r.Left + 6, TProStringGrid::msColumn}}) {
        moveTo(QPoint(c.X, y));
        // The message gives the offset inside the cell, which says more than the absolute x when a
        // case fails.
        EXPECT_EQ(grid->FMouseSelectMode, c.Mode) << "x " << c.X - r.Left << " in the cell";
    }
    // The first normal column's header also lies in the row-sizing column band.
    moveTo(QPoint(rectOf(1, 0).Right - 3, y));
    EXPECT_EQ(grid->FMouseSelectMode, TProStringGrid::msNormal);
    moveTo(centreOf(0, 4));
    EXPECT_EQ(grid->FMouseSelectMode, TProStringGrid::msRow);
    EXPECT_EQ(grid->ShownCursor(), TProStringGrid::crGridSelectRow);
    // Leaving the grid from a row header also has to end the row mode.
    mouseLeave(client());
    EXPECT_EQ(grid->FMouseSelectMode, TProStringGrid::msNormal);
}

TEST_F(MouseMoveTest, DraggingAlongColumnHeadersExtendsTheColumnSelection)
{
    grid->MouseActions()->SetColSelect(true);
    moveTo(centreOf(2, 0));
    mousePress(client(), centreOf(2, 0));
    settle();
    // The press selects the whole column without the header, rows 1 to 9.
    EXPECT_EQ(grid->Selection(), GridRect(2, 1, 2, 9));
    moveTo(centreOf(4, 0), Qt::LeftButton);
    // Column 2, where the button went down, stays one end of the selection while the other follows
    // the pointer to 4.
    EXPECT_EQ(grid->Selection(), GridRect(2, 1, 4, 9));
    moveTo(centreOf(1, 0), Qt::LeftButton);
    // Moving to the other side of the start keeps column 2 in the selection: it becomes the right
    // end and 1 the left.
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 2, 9)) << "back past the start";
    mouseRelease(client(), centreOf(1, 0));
    settle();
    moveTo(centreOf(5, 0));
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 2, 9)) << "without the button the selection stays";
}

TEST_F(MouseMoveTest, RowHeaderDragPastTheBottomScrollsOneRowPerMove)
{
    // Sixty rows do not fit in the window, so a drag past the bottom has rows to scroll to.
    grid->SetRowCount(60);
    grid->MouseActions()->SetRowSelect(true);
    // A point close to the bottom edge but still inside the client area.
    const int y = std::min(grid->Height() - 2, grid->ClientHeight() - 1);
    // Guards the premise: if something narrowed the client height, y would be too far from the
    // edge to start the scrolling.
    ASSERT_GT(y, grid->Height() - 4);
    moveTo(centreOf(0, 2));
    mousePress(client(), centreOf(0, 2));
    settle();
    ASSERT_EQ(grid->Selection(), GridRect(1, 2, 5, 2));
    const int top = grid->TopRow();
    for (int i = 1; i <= 3; ++i) {
        moveTo(QPoint(centreOf(0, 2).x(), y), Qt::LeftButton);
        // Three moves to the same point still scroll three rows: each event counts, not the
        // distance.
        EXPECT_EQ(grid->TopRow(), top + i);
    }
    int c = -1, r = -1;
    grid->MouseToCell(centreOf(0, 2).x(), y, c, r);
    // The selection was extended before the third scroll, so it ends one row above the row now
    // under the pointer.
    EXPECT_EQ(grid->Selection(), GridRect(1, 2, 5, r - 1)) << "the selection reaches the row last pointed at";
    mouseRelease(client(), QPoint(centreOf(0, 2).x(), y));
    settle();
    const int after = grid->TopRow();
    moveTo(QPoint(centreOf(0, 2).x(), y));
    EXPECT_EQ(grid->TopRow(), after) << "no scrolling once the button is up";
}

// Below the grid's bottom edge no row lies under the pointer; the drag still scrolls and the
// selection reaches the bottom row shown before each scroll.
TEST_F(MouseMoveTest, RowHeaderDragBelowTheBottomEdgeScrollsAndSelects)
{
    grid->SetRowCount(60);
    grid->MouseActions()->SetRowSelect(true);
    const QPoint start = centreOf(0, 2);
    moveTo(start);
    mousePress(client(), start);
    settle();
    ASSERT_EQ(grid->Selection(), GridRect(1, 2, 5, 2));
    const QPoint below(start.x(), grid->ClientHeight() + 30);
    int c = -1, r = -1;
    grid->MouseToCell(below.x(), below.y(), c, r);
    // Confirms that no row is found at this point, which is what sets this test apart from the one
    // before.
    ASSERT_EQ(r, -1);
    const int top = grid->TopRow();
    for (int i = 1; i <= 3; ++i) {
        // Read before the move, because the move scrolls; the selection has to end on the row that
        // was at the bottom until then.
        grid->MouseToCell(start.x(), grid->ClientHeight() - 1, c, r);
        moveTo(below, Qt::LeftButton);
        EXPECT_EQ(grid->TopRow(), top + i);
        EXPECT_EQ(grid->Selection(), GridRect(1, 2, 5, r));
    }
    mouseRelease(client(), below);
    settle();
}

TEST_F(MouseMoveTest, EnhancedColumnMoveDropsWhereTheCursorAllows)
{
    addOptions({goColMoving});
    // Allow is the handler's answer, ShowCells picks what is dragged along, and Lands is the
    // column where the header "h2" should end up.
    struct Case {
        bool Allow;
        bool ShowCells;
        int Lands;
    };
    // An allowed drop on column 4 moves it there; a refused one leaves it in column 2.
    for (const Case c : {Case{true, true, 4}, Case{false, true, 2}, Case{true, false, 4}}) {
        // Written again for each case, because an earlier move has changed the order of the
        // headers.
        for (int col = 1; col < 6; ++col)
            grid->SetCells(col, 0, QStringLiteral("h%1").arg(col));
        grid->DragDropSettings()->SetShowCells(c.ShowCells);
        std::vector<int> targets;
        grid->OnColumnMoving = [&](TObject *, int ACol, bool &Allow) {
            targets.push_back(ACol);
            // The last answer given decides both the cursor shown and whether the release moves
            // the column.
            Allow = c.Allow;
        };
        mousePress(client(), centreOf(2, 0));
        moveTo(centreOf(3, 0), Qt::LeftButton);
        moveTo(centreOf(4, 0), Qt::LeftButton);
        // One call for each new target; the start column 2 is not among them.
        EXPECT_EQ(targets, (std::vector<int>{3, 4}));
        EXPECT_EQ(Screen->Cursor(), c.Allow ? crDrag : crNoDrop);
        // Arrows 0 and 1 mark the target of a column move; the row move below uses 2 and 3.
        EXPECT_TRUE(grid->MoveArrow(0)->Visible() && grid->MoveArrow(1)->Visible());
        if (c.ShowCells) {
            // Must hold before the lines below use the pointer.
            ASSERT_NE(grid->MoveImage(), nullptr);
            EXPECT_NE(dynamic_cast<TNoActiveForm *>(grid->MoveImage()), nullptr);
            EXPECT_TRUE(grid->MoveImage()->Visible());
            EXPECT_FALSE(grid->MoveImage()->Active()) << "the picture never takes the activation";
        } else {
            EXPECT_TRUE(grid->HeaderDragButton()->Visible());
            EXPECT_EQ(grid->HeaderDragButton()->Caption(), QStringLiteral("h2"));
            // As wide as the column being moved.
            EXPECT_EQ(grid->HeaderDragButton()->Width(), grid->ColWidths(2));
            // Framed, with the caption's dark text on the header face.
            const QImage face = grid->HeaderDragButton()->Widget()->grab().toImage();
            ASSERT_FALSE(face.isNull());
            // The corner pixel belongs to the frame, so it has to be dark.
            EXPECT_LT(face.pixelColor(0, 0).lightness(), 128);
            int dark = 0;
            // The outer two pixels are skipped, so the frame does not count as caption text.
            for (int x = 2; x < face.width() - 2; ++x)
                for (int y = 2; y < face.height() - 2; ++y)
                    dark += face.pixelColor(x, y).lightness() < 100;
            EXPECT_GT(dark, 5);
        }
        // The right button does not end the move.
        mouseClick(client(), centreOf(4, 0), Qt::RightButton);
        // The button that started the move is still down, so the grid must stay in the moving
        // state.
        EXPECT_EQ(grid->GridState(), gsColMoving);
        mouseRelease(client(), centreOf(4, 0));
        settle();
        // From here on the checks hold for all three cases: whatever was shown during the drag is
        // gone, even after a refused drop.
        EXPECT_EQ(grid->Cells(c.Lands, 0), QStringLiteral("h2"));
        EXPECT_EQ(grid->GridState(), gsNormal);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(grid->MoveImage(), nullptr);
        EXPECT_FALSE(grid->HeaderDragButton()->Visible());
        EXPECT_FALSE(grid->MoveArrow(0)->Visible());
    }
}

TEST_F(MouseMoveTest, EnhancedRowMoveDropsOnTheRowUnderTheRelease)
{
    addOptions({goRowMoving});
    for (int r = 1; r < 10; ++r)
        grid->SetCells(0, r, QStringLiteral("r%1").arg(r));
    std::vector<int> targets;
    // Allow is left as it comes in, and the move goes through without the handler setting it.
    grid->OnRowMoving = [&](TObject *, int ARow, bool &) { targets.push_back(ARow); };
    mousePress(client(), centreOf(0, 2));
    moveTo(centreOf(0, 3), Qt::LeftButton);
    moveTo(centreOf(0, 5), Qt::LeftButton);
    EXPECT_EQ(targets, (std::vector<int>{3, 5}));
    EXPECT_EQ(Screen->Cursor(), crDrag);
    EXPECT_TRUE(grid->MoveArrow(2)->Visible() && grid->MoveArrow(3)->Visible());
    mouseRelease(client(), centreOf(0, 5));
    settle();
    EXPECT_EQ(grid->Cells(0, 5), QStringLiteral("r2"));
    // The rows between close up: with "r2" on row 5, "r3" is now on row 2.
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("r3"));
    EXPECT_FALSE(grid->MoveArrow(2)->Visible());
}

TEST_F(MouseMoveTest, ColumnSizingReportsTheWidthTheHintShowsAndTheReleaseGives)
{
    addOptions({goColSizing});
    grid->SetHintShowSizing(true);
    // Taken before the drag, so its width is the old one in the sum below.
    const TRect r = rectOf(2, 0);
    const int y = (r.Top + r.Bottom) / 2;
    int sized = -1, width = -1;
    grid->OnColumnSizing = [&](TObject *, int ACol, int ColumnSize) {
        sized = ACol;
        width = ColumnSize;
    };
    // The sizing starts on the column's right border, which has to be under the pointer before the
    // press.
    moveTo(QPoint(r.Right, y));
    mousePress(client(), QPoint(r.Right, y));
    moveTo(QPoint(r.Right + 37, y), Qt::LeftButton);
    EXPECT_EQ(sized, 2);
    // The old width plus the 37 pixels the pointer has moved, reported while the button is still
    // down.
    EXPECT_EQ(width, r.Right - r.Left + 37);
    ASSERT_TRUE(grid->ScrollHintShown());
    // The hint has to show the same number as the handler got, and the release below has to set
    // it.
    EXPECT_EQ(grid->ScrollHintWindow()->Caption(), QStringLiteral("cw=<b>%1</b>").arg(width));
    mouseRelease(client(), QPoint(r.Right + 37, y));
    settle();
    EXPECT_EQ(grid->ColWidths(2), width);
    EXPECT_FALSE(grid->ScrollHintShown());
}

TEST_F(MouseMoveTest, HoverRowFollowsThePointerRepaintsBothRowsAndClearsOnLeave)
{
    grid->SetHoverRow(true);
    TPaintSpy spy;
    client()->installEventFilter(&spy);
    moveTo(centreOf(2, 3));
    EXPECT_EQ(grid->FHoverRowIdx, 3);
    // Emptied here so that only the repaint caused by the next move is looked at.
    spy.Painted = QRegion();
    moveTo(centreOf(2, 4));
    EXPECT_EQ(grid->FHoverRowIdx, 4);
    // Column 3, although the pointer is in column 2: the whole row is repainted, not just the cell
    // pointed at.
    EXPECT_TRUE(spy.Painted.contains(centreOf(3, 3)));
    EXPECT_TRUE(spy.Painted.contains(centreOf(3, 4)));
    EXPECT_FALSE(spy.Painted.contains(centreOf(3, 7))) << "only the two rows";
    spy.Painted = QRegion();
    mouseLeave(client());
    settle();
    EXPECT_EQ(grid->FHoverRowIdx, -1);
    // The row that loses the highlight has to be drawn again, or it would stay on screen.
    EXPECT_TRUE(spy.Painted.contains(centreOf(3, 4)));
    // The spy is a local object, so the filter comes off before the test ends.
    client()->removeEventFilter(&spy);
}

TEST_F(MouseMoveTest, ScrollBarCellGetsTheBarOnlyWhileThePointerIsOnIt)
{
    // A tall row gives the upright bar room.
    grid->SetRowHeights(3, 60);
    grid->AddScrollBar(2, 3, false);
    // The two values are the page size and the maximum, as the checks below show.
    grid->SetScrollProp(2, 3, TScrollProp{10, 100});
    moveTo(centreOf(2, 3));
    TScrollBar *bar = grid->CellScrollBar();
    ASSERT_TRUE(bar->Visible());
    const TRect r = rectOf(2, 3);
    const int lw = grid->GridLineWidth();
    // The bar stands inside the cell's right edge, one grid line in; it also keeps off the lines
    // at top and bottom, which takes two line widths from its height.
    EXPECT_EQ(bar->Left(), r.Right - 17 - lw);
    EXPECT_EQ(bar->Top(), r.Top + lw);
    EXPECT_EQ(bar->Height(), r.Bottom - r.Top - 2 * lw);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->PageSize(), 10);
    moveTo(centreOf(4, 3));
    // The move to another cell of the same row is enough to hide it.
    EXPECT_FALSE(bar->Visible());
}

TEST_F(MouseMoveTest, HoveredHeaderCellIsMarkedUntilThePointerLeaves)
{
    grid->SetHoverFixedCells(hfAll);
    moveTo(centreOf(3, 0));
    EXPECT_EQ(grid->FHoverFixedX, 3);
    // The header row has index 0, so "none" must be a different value; that is the -1 expected
    // after the pointer has left.
    EXPECT_EQ(grid->FHoverFixedY, 0);
    mouseLeave(client());
    EXPECT_EQ(grid->FHoverFixedX, -1);
    EXPECT_EQ(grid->FHoverFixedY, -1);
}

TEST_F(MouseMoveTest, FixedColumnBorderSizesThatColumn)
{
    // Two fixed columns with known widths, so that the border's position can be worked out below.
    grid->SetFixedCols(2);
    grid->SetColWidths(0, 30);
    grid->SetColWidths(1, 40);
    grid->MouseActions()->SetSizeFixedCol(true);
    std::vector<int> ended;
    int sized = -1, width = -1;
    grid->OnEndColumnSize = [&](TObject *, int ACol) { ended.push_back(ACol); };
    grid->OnColumnSizing = [&](TObject *, int ACol, int ColumnSize) {
        sized = ACol;
        width = ColumnSize;
    };
    // The second fixed column's right border, with one pixel of line per column.
    const int border = 30 + 1 + 40 + 1, y = centreOf(1, 4).y();
    moveTo(QPoint(border - 4, y));
    EXPECT_NE(grid->ShownCursor(), crHSplit);
    moveTo(QPoint(border + 2, y));
    EXPECT_EQ(grid->ShownCursor(), crHSplit);
    mousePress(client(), QPoint(border + 2, y));
    moveTo(QPoint(120, y), Qt::LeftButton);
    EXPECT_EQ(sized, 1);
    // The width is the pointer's x less the width of column 0, 120 - 30 = 90. It is not the old
    // width plus the distance dragged, which would be 40 + 46 = 86.
    EXPECT_EQ(width, 120 - 30);
    mouseRelease(client(), QPoint(120, y));
    settle();
    EXPECT_EQ(grid->ColWidths(1), 120 - 30);
    // The column to the left keeps its width.
    EXPECT_EQ(grid->ColWidths(0), 30);
    // The end is reported once, for the second fixed column.
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(MouseMoveTest, LinksGiveTheHandCursorAndReportEnterAndExit)
{
    // Wide enough for the link's text to lie under the pointer position used below.
    grid->SetColWidths(1, 140);
    grid->SetCells(1, 2, QStringLiteral("<a href=\"http://example.org\">a link text</a>"));
    QStringList log;
    grid->OnAnchorEnter = [&](TObject *, int ARow, int ACol, const QString &Anchor) {
        // The handler gets the row first; the log puts the column first, like centreOf.
        log << QStringLiteral("enter %1,%2 %3").arg(ACol).arg(ARow).arg(Anchor);
    };
    grid->OnAnchorExit = [&](TObject *, int ARow, int ACol, const QString &Anchor) {
        log << QStringLiteral("exit %1,%2 %3").arg(ACol).arg(ARow).arg(Anchor);
    };
    const TRect r = rectOf(1, 2);
    const QPoint onLink(r.Left + 8, (r.Top + r.Bottom) / 2);
    moveTo(onLink);
    // A second move on the same link must not report another enter, as the log at the end shows.
    moveTo(onLink + QPoint(1, 0));
    EXPECT_EQ(grid->Cursor(), crHandPoint);
    moveTo(centreOf(3, 4));
    EXPECT_EQ(grid->Cursor(), crDefault);
    // The exit names the cell the pointer has moved to, column 3 of row 4, but the link it has
    // left.
    EXPECT_EQ(log, QStringList({"enter 1,2 http://example.org", "exit 3,4 http://example.org"}));
}

} // namespace
