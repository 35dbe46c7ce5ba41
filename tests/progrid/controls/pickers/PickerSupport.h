#pragma once
// A shown, active form at (100, 100) with one picker of class T on it at (20, 20), and a second
// form that can take the activation; the tick count is the test's.
#include "editors/ProDropDown.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WindowClicks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

template <class T>
struct PickerForm : ::testing::Test
{
    TForm *form = nullptr;
    TForm *other = nullptr;
    T *picker = nullptr;
    uint32_t ticks = 100000;

    void SetUp() override
    {
        SetTickCountSource([this] { return ticks; });
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 400, 300);
        picker = NewDropDown<T>(form);
        picker->SetParent(form);
        picker->SetBounds(20, 20, 200, 21);
        other = new TForm(nullptr);
        other->SetBounds(600, 100, 100, 100);
        form->Show();
        settle();
    }
    void TearDown() override
    {
        delete other;
        delete form;
        SetTickCountSource(nullptr);
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QWidget *edit() const { return picker->Widget(); }
    TDropDownForm *popup() const { return picker->DropDownForm(); }
    // F4 in the edit opens the pop-up (past the pause that follows a closing).
    void open()
    {
        ticks += 1000;
        sendKey(edit(), Qt::Key_F4);
        settle();
        ASSERT_TRUE(picker->DroppedDown());
    }
    // A key where the platform sends a user's: to the open pop-up's focus, else to the focus,
    // else to the active window.
    static void userKey(int Key)
    {
        QWidget *popup = QApplication::activePopupWidget();
        QWidget *to = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
        if (!to)
            to = QApplication::activeWindow();
        ASSERT_NE(to, nullptr);
        sendKey(to, Key);
        settle();
    }
    // A key where a user's goes: to the focus, which some widget must have.
    static void focusKey(int Key)
    {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << "no widget has the focus";
        sendKey(to, Key);
        settle();
    }
    // A click outside the pop-up: another window of the program takes the activation.
    void clickOutside()
    {
        other->Show();
        other->Widget()->activateWindow();
        settle();
        ticks += 1000;
    }
};
