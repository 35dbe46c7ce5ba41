#pragma once
// A grid on a shown form that has the focus, with input sent where a user's keys and clicks go.
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include <QApplication>
#include <gtest/gtest.h>

template <class TGrid> class ShownGridTest : public ::testing::Test
{
protected:
    // The grid, Width x Height pixels with ACols x ARows cells and no scroll bars, on the form.
    void MakeGrid(int Width, int Height, int ACols, int ARows)
    {
        form.SetBounds(40, 40, Width + 20, Height + 20);
        grid = new TGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, Width, Height);
        grid->SetColCount(ACols);
        grid->SetRowCount(ARows);
        grid->SetScrollBars(ssNone);
    }
    void ShowAndFocus()
    {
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
    // Keys go where a user's keys would: to the focused widget.
    QWidget *keys() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : grid->ClientWidget();
    }
    QPoint centreOf(int ACol, int ARow) const
    {
        const TRect r = grid->TCustomGrid::CellRect(ACol, ARow);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TForm form{nullptr};
    TGrid *grid = nullptr;
};
