#pragma once
// A grid on a shown form with the focus, driven by key events sent where a user's keys go.
#include "tests/progrid/core/grid/ShownGridFixture.h"

class KeysTest : public ShownGridTest<TTestGrid>
{
protected:
    void SetUp() override
    {
        MakeGrid(500, 300, 5, 6);
        ShowAndFocus();
    }

    void editing(bool on)
    {
        grid->SetOptions(on ? grid->Options() + goEditing : grid->Options() - goEditing);
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        sendKey(keys(), key, mods, text);
    }
    void type(const QString &s) { typeText(keys(), s); }
    // Counts OnKeyDown and keeps the last key and modifiers it saw.
    void countKeyDowns()
    {
        grid->OnKeyDown = [this](TObject *, Word &Key, TShiftState Shift) {
            ++keyDowns;
            lastKey = Key;
            lastShift = Shift;
        };
    }

    int keyDowns = 0;
    Word lastKey = 0;
    TShiftState lastShift;
};
