#pragma once
// A grid with editing on, shown on a form with the focus, and key and mouse input to it.
#include "tests/progrid/core/grid/ShownGridFixture.h"

class TEditingGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    using TProStringGrid::RestoreCellText;
    using TProStringGrid::WantsTab;
    void SetForceSel(bool v) { FForceSel = v; }
    bool NoAutoAdvance() const { return FNoAutoAdvance; }
};

class EditingTest : public ShownGridTest<TEditingGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(500, 300, 5, 6);
        grid->SetOptions(grid->Options() + goEditing);
        ShowAndFocus();
    }

    void press(int key) { sendKey(keys(), key); }
    void type(const QString &s) { typeText(keys(), s); }
    // F2 on the current cell (ACol, ARow).
    void openAt(int ACol, int ARow)
    {
        grid->FocusCell(ACol, ARow);
        press(Qt::Key_F2);
    }
};
