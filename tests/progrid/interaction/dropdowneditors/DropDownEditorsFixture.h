#pragma once
// A shown grid whose cells open one of its drop-down editors through the grid's own show step.
#include "grid/interaction/editing/ProGridDropDownEditors.h"
#include "tests/progrid/interaction/editing/EditingFixture.h"

#include <QKeyEvent>

class DropDownEditorTest : public EditingTest
{
protected:
    void use(TEditorType t)
    {
        grid->OnGetEditorType = [t](TObject *, int, int, TEditorType &e) { e = t; };
    }
    // F2 on (ACol, ARow) with every cell edited by type T.
    void openWith(TEditorType T, int ACol, int ARow)
    {
        use(T);
        openAt(ACol, ARow);
        settle();
    }
    TGridTrackbarDropDown *openTrackbar(int ACol, int ARow)
    {
        openWith(edTrackbarDropDown, ACol, ARow);
        return grid->TrackbarDropDown();
    }
    TGridMemoDropDown *openMemo(int ACol, int ARow)
    {
        openWith(edMemoDropDown, ACol, ARow);
        return grid->MemoDropDown();
    }
    using EditingTest::press;
    void press(int key, Qt::KeyboardModifiers mods) { sendKey(keys(), key, mods); }
    // The key goes down only.
    void keyDown(QWidget *w, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};
