#pragma once
// Clicks and keys that travel as a user's: a click to the top-level window under the mouse, which
// hands it to the widget at that point and moves the keyboard focus the way a click does; a key to
// the widget that has the keyboard focus.
#include "tests/common/InputEvents.h"
#include <QApplication>
#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// A click at P in W's coordinates, sent to the window that lies under that point. The widget
// there must be W or inside it: another window covering the point fails the test.
inline void windowClick(QWidget *W, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    const QPoint global = W->mapToGlobal(P);
    QWidget *at = QApplication::widgetAt(global);
    ASSERT_NE(at, nullptr) << "no window under the point";
    ASSERT_TRUE(at == W || W->isAncestorOf(at)) << "another widget lies under the point";
    ASSERT_TRUE(userClick(global, Mods));
}

// W's window made the active one, as the window system makes a window the user clicks into; the
// offscreen platform keeps a window shown again as its focus window and never tells the
// application that it became active once more.
inline void activateWindowOf(QWidget *W)
{
    QWidget *window = W->window();
    window->activateWindow();
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

// A key pressed and released as the user types it, to the widget that has the keyboard focus,
// and what it sets off handled.
inline void userKey(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(focus, Key, Mods);
    QCoreApplication::processEvents();
}

// A key as the window system delivers it while a pop-up shows (a name field's completions): to the
// pop-up, which holds the keyboard; else to the widget that has the focus.
inline void userKeyAsSent(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    QWidget *to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    ASSERT_NE(to, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(to, Key, Mods);
    QCoreApplication::processEvents();
}

// Keys typed one by one, each to the widget that has the keyboard focus as it comes (a key may
// open an editor that takes the next ones).
inline void userTypes(const QString &Text)
{
    for (const QChar ch : Text) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
        typeText(focus, QString(ch));
        QCoreApplication::processEvents();
    }
}

// A user's typing over the whole text of an edit: its window made active, a click into the edit,
// Ctrl+A, then the keys.
inline void userTypeOver(QWidget *Edit, const QString &Text)
{
    activateWindowOf(Edit);
    windowClick(Edit, Edit->rect().center());
    userKey(Qt::Key_A, Qt::ControlModifier);
    userTypes(Text);
}
