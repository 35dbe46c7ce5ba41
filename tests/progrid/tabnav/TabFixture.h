/*
 * Shows a grid that handles Tab and lets tests compare the current cell before and after a press.
 * The form is shown and activated before the grid takes the focus, because pressTab() sends its
 * key to the application's focused widget. The grid class republishes protected state for tests to
 * read or set, and counts its paints.
 */
#pragma once
// A grid of 6 columns and 5 rows (one fixed row and column) with goTabs, shown on a form with the
// focus, with its protected input state open to the tests.
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/grid/GridFixture.h"
#include <QApplication>
#include <QList>
#include <gtest/gtest.h>

// Needs a focused widget, as there is no fallback here.
inline void pressTab(bool Backward)
{
    QWidget *f = QApplication::focusWidget();
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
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
        // Counted before the inherited painting.
        ++Paints;
        TTestGrid::Paint();
    }
};

class TabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(40, 40, 620, 320);
        grid = new TTabGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 600, 300);
        grid->SetColCount(6);
        grid->SetRowCount(5);
        grid->SetScrollBars(ssNone);
        grid->SetOptions(grid->Options() + goTabs);
        form.Show();
        form.Widget()->activateWindow();
        settle();
        grid->SetFocus();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    TGridCoord at() const { return {grid->Col(), grid->Row()}; }
    // Tab (or Shift+Tab) as the user presses it, to the focused widget.
    void tab(bool Backward = false) { pressTab(Backward); }
    QWidget *keys() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : grid->ClientWidget();
    }
    QPoint centreOf(int ACol, int ARow) const
    {
        // The qualified call uses TCustomGrid's CellRect even if a derived grid has its own.
        const TRect r = grid->TCustomGrid::CellRect(ACol, ARow);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TForm form{nullptr};
    TTabGrid *grid = nullptr;
};

// GoogleTest finds this by argument lookup and prints cells as (2, 3) in failure messages instead
// of raw bytes.
inline void PrintTo(const TGridCoord &c, std::ostream *os) { *os << "(" << c.X << ", " << c.Y << ")"; }
