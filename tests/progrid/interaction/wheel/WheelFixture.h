#pragma once
// A shown grid of 40 rows with wheel turns, middle-button presses and timer ticks sent to it.
#include "framework/controls/Messages.h"
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QCursor>
#include <vector>

class TWheelGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::InitOrigColSizes;
    int Paints = 0;
    std::vector<int> Scrolled;

protected:
    void Paint() override
    {
        ++Paints;
        TTestGrid::Paint();
    }
    void WheelScrolled(int Delta, bool &Handled) override { Scrolled.push_back(Delta); }
};

class WheelTest : public ShownGridTest<TWheelGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(400, 300, 6, 40);
        grid->SetDefaultRowHeight(20);
        ShowAndFocus();
        ASSERT_EQ(grid->WheelScrollLines(), 3);
    }

    // Notches > 0 turn away from the user.
    void wheel(int notches, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouseWheel(grid->ClientWidget(), QPoint(100, 100), notches, mods);
    }
    void tick(UINT id) { grid->Perform(WM_TIMER, id, 0); }
    void pointerAt(QPoint p) { QCursor::setPos(grid->ClientWidget()->mapToGlobal(p)); }
};
