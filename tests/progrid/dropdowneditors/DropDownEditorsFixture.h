#pragma once
// A shown grid whose cells open one of its drop-down editors through the grid's own show step.
#include "grid/interaction/ProGridDropDownEditors.h"
#include "tests/progrid/editing/EditingFixture.h"

#include <QKeyEvent>

class TDropDownEditorGrid : public TEditingGrid
{
public:
    using TEditingGrid::TEditingGrid;
    bool NoAutoAdvance() const { return FNoAutoAdvance; }
};

class DropDownEditorTest : public ShownGridTest<TDropDownEditorGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(500, 300, 5, 6);
        grid->SetOptions(grid->Options() + goEditing);
        ShowAndFocus();
    }
    void use(TEditorType t)
    {
        grid->OnGetEditorType = [t](TObject *, int, int, TEditorType &e) { e = t; };
    }
    // F2 on (ACol, ARow) with every cell edited by type T.
    void openAt(TEditorType T, int ACol, int ARow)
    {
        use(T);
        grid->FocusCell(ACol, ARow);
        press(Qt::Key_F2);
        settle();
    }
    TGridTrackbarDropDown *openTrackbar(int ACol, int ARow)
    {
        openAt(edTrackbarDropDown, ACol, ARow);
        return grid->TrackbarDropDown();
    }
    TGridMemoDropDown *openMemo(int ACol, int ARow)
    {
        openAt(edMemoDropDown, ACol, ARow);
        return grid->MemoDropDown();
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { sendKey(keys(), key, mods); }
    // The key goes down only.
    void keyDown(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(w, &e);
    }
    void type(const QString &s) { typeText(keys(), s); }
};
