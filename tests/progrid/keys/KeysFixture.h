/*
 * Puts a small grid on a visible, active form and sends key events to whichever widget has the
 * focus. SetUp shows and activates the form before focusing the grid, and runs the event loop
 * after each stage. Tests then type through press() and type(), both of which look up the target
 * anew for each call.
 */
#pragma once
// A grid on a shown form with the focus, driven by key events sent where a user's keys go.
#include "framework/controls/Forms.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/grid/GridFixture.h"
#include <QApplication>
#include <gtest/gtest.h>

class KeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(40, 40, 520, 320);
        grid = new TTestGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 500, 300);
        grid->SetColCount(5);
        grid->SetRowCount(6);
        grid->SetScrollBars(ssNone);
        form.Show();
        form.Widget()->activateWindow();
        settle();
        grid->SetFocus();
        settle();
    }

    static void settle()
    {
        // Handling one event can post others, so the queue is run three times.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void editing(bool on)
    {
        grid->SetOptions(on ? grid->Options() + goEditing : grid->Options() - goEditing);
    }
    // Falls back to the grid's client widget when nothing has the focus, so the result is never
    // null while the grid exists.
    QWidget *keys() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : grid->ClientWidget();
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

    TForm form{nullptr};
    TTestGrid *grid = nullptr;
    int keyDowns = 0;
    Word lastKey = 0;
    TShiftState lastShift;
};
