#pragma once
// A grid of 6 columns and 5 rows (one fixed row and column) with goTabs, shown on a form with the
// focus, with its protected input state open to the tests.
#include "tests/progrid/core/grid/ShownGridFixture.h"
#include <QApplication>
#include <QList>
#include <gtest/gtest.h>

inline void pressTab(bool Backward)
{
    QWidget *f = QApplication::focusWidget();
    sendKey(f, Backward ? Qt::Key_Backtab : Qt::Key_Tab, Backward ? Qt::ShiftModifier : Qt::NoModifier);
}

class TTabGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::FCellSelectorMode;
    using TProStringGrid::FMouseSelectMode;
    using TProStringGrid::FMoveSelection;
    using TProStringGrid::FSizeFixed;
    using TProStringGrid::FSizeFixedR;
    using TProStringGrid::FHoverFixedX;
    using TProStringGrid::FHoverFixedY;
    using TProStringGrid::Invokedchange;

    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        TTestGrid::Paint();
    }
};

class TabTest : public ShownGridTest<TTabGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(600, 300, 6, 5);
        grid->SetOptions(grid->Options() + goTabs);
        ShowAndFocus();
    }

    TGridCoord at() const { return {grid->Col(), grid->Row()}; }
    // Tab (or Shift+Tab) as the user presses it, to the focused widget.
    void tab(bool Backward = false) { pressTab(Backward); }
};
