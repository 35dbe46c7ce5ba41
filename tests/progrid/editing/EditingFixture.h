#pragma once
// A grid with editing on, shown on a form with the focus, and key and mouse input to it.
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/grid/GridFixture.h"
#include <QApplication>
#include <gtest/gtest.h>

class TEditingGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::RestoreCellText;
    using TProStringGrid::WantsTab;
    void SetForceSel(bool v) { FForceSel = v; }
};

class EditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(40, 40, 520, 320);
        grid = new TEditingGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 500, 300);
        grid->SetColCount(5);
        grid->SetRowCount(6);
        grid->SetScrollBars(ssNone);
        grid->SetOptions(grid->Options() + goEditing);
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
    void press(int key) { sendKey(keys(), key); }
    void type(const QString &s) { typeText(keys(), s); }
    // F2 on the current cell (ACol, ARow).
    void openAt(int ACol, int ARow)
    {
        grid->FocusCell(ACol, ARow);
        press(Qt::Key_F2);
    }
    QPoint centreOf(int ACol, int ARow) const
    {
        const TRect r = grid->TCustomGrid::CellRect(ACol, ARow);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    TForm form{nullptr};
    TEditingGrid *grid = nullptr;
};
