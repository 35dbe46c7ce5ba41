#pragma once
// Clicks that travel as a user's: to the top-level window under the mouse, which hands them to the
// widget at that point and moves the keyboard focus the way a click does.
#include "tests/common/InputEvents.h"
#include <QApplication>
#include <QPoint>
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
