// The main window's grid as a user types into it: keys go to the window, which hands them to the
// focused control as the window system does.
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace {

// A key pressed and released on the main window: the window delivers it to its focus widget.
void PressOnMainWindow(int Key, const QString &Text = QString())
{
    QWindow *window = Tarvix->Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(window, &release);
    QCoreApplication::processEvents();
}

// The pixels of a cell's top edge that differ from those of the same edge one row below: the
// focus frame's dots, where the cell shows it.
int FrameDotsOnTopEdge(TProStringGrid *Grid, int ACol, int ARow)
{
    const QImage shot = Grid->ClientWidget()->grab().toImage();
    const TRect cell = Grid->CellRect(ACol, ARow), below = Grid->CellRect(ACol, ARow + 1);
    int dots = 0;
    for (int x = cell.Left + 2; x < cell.Right - 2; ++x)
        dots += shot.pixel(x, cell.Top) != shot.pixel(x, below.Top);
    return dots;
}

// A point inside a cell of the main grid's area.
QPoint InCell(int ACol, int ARow)
{
    const TRect r = Tarvix->MainGrid->CellRect(ACol, ARow);
    return QPoint(r.Left + 5, r.Top + 5);
}

// The main window shown and active, and a click through it on a cell of its grid.
TProStringGrid *ShowAndClickCell(int ACol, int ARow)
{
    Tarvix->Show();
    Tarvix->Widget()->activateWindow();
    QCoreApplication::processEvents();
    TProStringGrid *g = Tarvix->MainGrid;
    windowClick(g->ClientWidget(), InCell(ACol, ARow));
    QCoreApplication::processEvents();
    return g;
}

}  // namespace

TEST_F(MainWindowFixture, TabAfterTypingCommitsAndTheNextKeysGoToTheNextCell)
{
    TProStringGrid *g = ShowAndClickCell(2, 2);
    ASSERT_EQ(g->Col(), 2);
    ASSERT_EQ(g->Row(), 2);

    PressOnMainWindow(Qt::Key_8, "8");
    PressOnMainWindow(Qt::Key_Tab, "\t");
    PressOnMainWindow(Qt::Key_9, "9");
    PressOnMainWindow(Qt::Key_Return, "\r");
    EXPECT_EQ(g->Cells(2, 2), "8");
    EXPECT_EQ(g->Cells(3, 2), "9");
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(QApplication::focusWidget(), g->Widget());
    EXPECT_GT(FrameDotsOnTopEdge(g, 3, 2), 4);

    // Shift+Tab walks back the same way.
    PressOnMainWindow(Qt::Key_7, "7");
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::sendEvent(Tarvix->Widget()->windowHandle(), &backtab);
    PressOnMainWindow(Qt::Key_6, "6");
    PressOnMainWindow(Qt::Key_Return, "\r");
    EXPECT_EQ(g->Cells(3, 2), "7");
    EXPECT_EQ(g->Cells(2, 2), "6");
}

// Alt and a letter or digit that no menu takes, typed while a cell is edited, types nothing.
TEST_F(MainWindowFixture, AnAltLetterThatNoMenuTakesTypesNothingInACell)
{
    TProStringGrid *g = ShowAndClickCell(2, 2);
    PressOnMainWindow(Qt::Key_8, "8");
    ASSERT_NE(QApplication::focusWidget(), g->Widget()) << "no editor opened";
    for (const auto &[key, text] : {std::pair{Qt::Key_Q, "q"}, std::pair{Qt::Key_W, "w"}, std::pair{Qt::Key_5, "5"}})
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString::fromLatin1(text), Qt::AltModifier);
    PressOnMainWindow(Qt::Key_Return, "\r");
    EXPECT_EQ(g->Cells(2, 2), "8");
}

// However the edit of a cell opens, from the mouse or the keyboard, the next key typed goes into
// it and Enter stores it.
TEST_F(MainWindowFixture, TheKeyTypedAfterAnEditOpensGoesIntoTheCell)
{
    TProStringGrid *g = ShowAndClickCell(1, 1);
    QWidget *area = g->ClientWidget();
    // Another window, away from the grid, to take the activation from the main window.
    QWidget other;
    other.setGeometry(Tarvix->Widget()->frameGeometry().right() + 50, 0, 40, 40);
    const struct
    {
        const char *Way;
        int Col, Row;
        std::function<void(QPoint)> Open;
    } ways[] = {
        {"a click on the current cell", 3, 3, [&](QPoint P) { windowClick(area, P); windowClick(area, P); }},
        {"a double click", 4, 2,
         [&](QPoint P) {
             QWindow *window = Tarvix->Widget()->windowHandle();
             QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(area->mapToGlobal(P)));
             QCoreApplication::processEvents();
         }},
        {"typing on a cell", 2, 4, [&](QPoint P) { windowClick(area, P); }},
        {"F2", 5, 5, [&](QPoint P) { windowClick(area, P); userKey(Qt::Key_F2); }},
        // The click that activates the window reaches the grid before the activation does.
        {"a click on the current cell of an inactive window", 3, 2,
         [&](QPoint P) {
             windowClick(area, P);
             other.show();
             other.activateWindow();
             QCoreApplication::processEvents();
             ASSERT_FALSE(Tarvix->Widget()->isActiveWindow());
             windowClick(area, P);
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.Way);
        // Another cell is current first, so that the way starts from a plain grid.
        windowClick(area, InCell(1, 1));
        ASSERT_EQ(g->Col(), 1);
        w.Open(InCell(w.Col, w.Row));
        ASSERT_EQ(g->Col(), w.Col);
        ASSERT_EQ(g->Row(), w.Row);
        userKey(Qt::Key_7);
        userKey(Qt::Key_Return);
        EXPECT_EQ(g->Cells(w.Col, w.Row), "7");
        EXPECT_EQ(QApplication::focusWidget(), g->Widget());
    }
}
