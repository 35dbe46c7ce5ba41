// Middle-button panning: timer ticks move the view or the current cell towards the pointer.
#include "WheelFixture.h"
#include <QPaintEvent>

namespace {

// Collects the rectangles the client widget is asked to repaint.
class PaintSpy : public QObject
{
public:
    // Rectangles are kept in order of arrival, so back() is the latest repaint.
    std::vector<QRect> rects;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent *>(e)->rect());
        // Returning false passes the event on, so the widget still paints while it is watched.
        return false;
    }
};

constexpr UINT kPan = 999;
const QPoint origin(150, 120);

} // namespace

class PanTest : public WheelTest
{
protected:
    // Leaves the grid panning after the button is released, with the press point as origin. The 30
    // columns give the view room to move sideways.
    void startPan()
    {
        grid->SetColCount(30);
        mousePress(grid->ClientWidget(), origin, Qt::MiddleButton);
        mouseRelease(grid->ClientWidget(), origin, Qt::MiddleButton);
        ASSERT_TRUE(grid->WheelPanning());
        ASSERT_EQ(grid->WheelPanOrigin(), TPoint(origin.x(), origin.y()));
    }
};

TEST_F(PanTest, HorizontalPanningScrollsSidewaysOnlyOneStepATick)
{
    grid->MouseActions()->SetWheelAction(waScroll);
    grid->SetIntelliPan(ipHorizontal);
    startPan();
    pointerAt(origin + QPoint(60, 80));
    tick(kPan);
    // Two ticks take the left column from 1 to 3, one each. The pointer is also 80 pixels below
    // the origin, which horizontal panning ignores.
    tick(kPan);
    EXPECT_EQ(grid->LeftCol(), 3);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(Screen->Cursor(), 8003);
    pointerAt(origin + QPoint(-60, -80));
    tick(kPan);
    EXPECT_EQ(grid->LeftCol(), 2);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(Screen->Cursor(), 8002);
}

TEST_F(PanTest, MovingTheSelectionStepsTheCurrentCellTowardsThePointer)
{
    startPan();
    grid->FocusCell(2, 3);
    std::vector<int> rows;
    grid->OnSelectionChanged = [&](TObject *, int, int ATop, int, int) { rows.push_back(ATop); };
    // The pointer is off the origin on both axes, so a single tick changes both row 3 to 4 and
    // column 2 to 3.
    pointerAt(origin + QPoint(40, 40));
    tick(kPan);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(Screen->Cursor(), 8007);
    EXPECT_FALSE(rows.empty());
}

TEST_F(PanTest, WithinFivePixelsOfTheOriginNothingMovesAndTheOriginCursorShows)
{
    grid->MouseActions()->SetWheelAction(waScroll);
    startPan();
    // Starting at row 4 leaves room above, so an unwanted scroll up would show as well as one
    // down.
    grid->SetTopRow(4);
    for (const QPoint d : {QPoint(5, -5), QPoint(-5, 5), QPoint(0, 0)}) {
        pointerAt(origin + d);
        tick(kPan);
        EXPECT_EQ(grid->TopRow(), 4);
        EXPECT_EQ(grid->LeftCol(), 1);
        EXPECT_EQ(Screen->Cursor(), 8000);
    }
}

TEST_F(PanTest, AnyKeyOrButtonEndsPanningAndGivesTheCursorBack)
{
    // A known cursor is set before panning, to be compared with the one given back.
    Screen->SetCursor(crDefault);
    startPan();
    EXPECT_FALSE(grid->ShowHint());
    sendKey(grid->ClientWidget(), Qt::Key_Shift);
    EXPECT_FALSE(grid->WheelPanning());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(grid->ShowHint());
    // A tick after the end moves nothing.
    grid->MouseActions()->SetWheelAction(waScroll);
    pointerAt(origin + QPoint(0, 80));
    tick(kPan);
    EXPECT_EQ(grid->TopRow(), 1);

    startPan();
    mousePress(grid->ClientWidget(), origin, Qt::RightButton);
    mouseRelease(grid->ClientWidget(), origin, Qt::RightButton);
    EXPECT_FALSE(grid->WheelPanning());
}

TEST_F(PanTest, PanningNeverStartsWithIntelliPanNone)
{
    grid->SetIntelliPan(ipNone);
    mouseClick(grid->ClientWidget(), origin, Qt::MiddleButton);
    EXPECT_FALSE(grid->WheelPanning());
}

TEST_F(PanTest, TheGlyphSquareAtTheOriginIsRepaintedAlone)
{
    startPan();
    // Repaints still pending from the start of panning are flushed before the spy is installed.
    settle();
    PaintSpy spy;
    grid->ClientWidget()->installEventFilter(&spy);
    grid->InvalidateWheelPanGlyph();
    settle();
    grid->ClientWidget()->removeEventFilter(&spy);
    ASSERT_FALSE(spy.rects.empty());
    // The square has its top left corner at the origin, so it covers x 150 to 181 and y 120 to
    // 151.
    EXPECT_EQ(spy.rects.back(), QRect(origin, QSize(32, 32)));
}
