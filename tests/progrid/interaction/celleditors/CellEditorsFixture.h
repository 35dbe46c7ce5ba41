#pragma once
// A shown grid in edit mode with one of its special editors laid over the current cell and taken
// away on commit, as the grid's show and commit steps do it, and key, mouse and wheel input.
#include "grid/interaction/editing/ProGridEditors.h"
#include "tests/progrid/interaction/editing/EditingFixture.h"

class TCellEditorGrid : public TEditingGrid
{
public:
    using TEditingGrid::TEditingGrid;
    bool NoAutoAdvance() const { return FNoAutoAdvance; }
    const QString &CellCache() const { return FCellCache; }

    // The cell's edit opens with the editor type (the grid's own show step is not involved),
    // and Ctrl lies over the cell with Text, enabled, shown and focused.
    void Lay(TWinControl *Ctrl, const QString &Text)
    {
        const TRect r = CellRect(Col(), Row());
        Ctrl->SetBounds(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
        Ctrl->SetText(Text);
        Ctrl->SetEnabled(true);
        Ctrl->SetVisible(true);
        FEditCtrl = Ctrl;
        Ctrl->SetFocus();
    }

protected:
    // The commit hides and disables the control, as the grid's commit step does.
    void HideCellEditor(int ACol, int ARow) override
    {
        TWinControl *shown = FEditActive ? FEditCtrl : nullptr;
        TEditingGrid::HideCellEditor(ACol, ARow);
        if (shown) {
            shown->SetVisible(false);
            shown->SetEnabled(false);
        }
    }
};

class CellEditorTest : public ShownGridTest<TCellEditorGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(500, 300, 5, 6);
        grid->SetOptions(grid->Options() + goEditing);
        ShowAndFocus();
    }

    // Opens the edit of (ACol, ARow) with the editor type and lays Ctrl over it with the cell's text.
    void open(TEditorType Type, TWinControl *Ctrl, int ACol, int ARow)
    {
        grid->OnGetEditorType = [Type](TObject *, int, int, TEditorType &e) { e = Type; };
        grid->FocusCell(ACol, ARow);
        sendKey(keys(), Qt::Key_F2);
        ASSERT_TRUE(grid->EditMode());
        ASSERT_EQ(grid->EditControl(), Type);
        grid->Lay(Ctrl, grid->Cells(ACol, ARow));
        settle();
        ASSERT_TRUE(Ctrl->Focused());
    }
    TGridCombo *openCombo(TEditorType Type, int ACol, int ARow, const QStringList &Items)
    {
        TGridCombo *c = grid->Combobox();
        c->SetStyle(Type == edComboList ? csDropDownList : csDropDown);
        c->Items()->Clear();
        for (const QString &s : Items)
            c->Items()->Add(s);
        open(Type, c, ACol, ARow);
        return c;
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { sendKey(keys(), key, mods); }
    // The key goes down only.
    void keyDown(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(keys(), &e);
    }
    void type(const QString &s) { typeText(keys(), s); }
};
