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
#include <algorithm>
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

namespace {

// File > New as the user gives it (Ctrl+N), on the main window shown and active.
TProStringGrid *NewMatrixShown()
{
    Tarvix->Show();
    Tarvix->Widget()->activateWindow();
    QCoreApplication::processEvents();
    Tarvix->MainGrid->SetCells(1, 1, QStringLiteral("x"));
    userKey(Qt::Key_N, Qt::ControlModifier);
    TProStringGrid *g = Tarvix->MainGrid;
    EXPECT_NE(g->Cells(1, 1), "x") << "File > New made no matrix";
    return g;
}

// A key that ends an edit, as a user presses it (Shift+Tab arrives as Backtab); each leaves the
// focus on the cell it moves to, which the next key typed edits.
struct EndKey
{
    const char *Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
};

const EndKey kEndKeys[] = {
    {"Up", Qt::Key_Up, Qt::NoModifier},
    {"Down", Qt::Key_Down, Qt::NoModifier},
    {"Page Up", Qt::Key_PageUp, Qt::NoModifier},
    {"Page Down", Qt::Key_PageDown, Qt::NoModifier},
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"Return", Qt::Key_Return, Qt::NoModifier},
};

// Where the key leaves the cursor of the new 5 x 5 matrix (data in columns and rows 1 to 5):
// where it has no cell to move to, on the cell it was pressed in.
TGridCoord KeyTarget(Qt::Key Key, TGridCoord At)
{
    switch (Key) {
    case Qt::Key_Up: return {At.X, std::max(1, At.Y - 1)};
    case Qt::Key_Down: return {At.X, std::min(5, At.Y + 1)};
    case Qt::Key_PageUp: return {At.X, 1};
    case Qt::Key_PageDown: return {At.X, 5};
    case Qt::Key_Tab: return At.X < 5 ? TGridCoord{At.X + 1, At.Y} : At.Y < 5 ? TGridCoord{1, At.Y + 1} : TGridCoord{1, 1};
    case Qt::Key_Backtab:
        return At.X > 1 ? TGridCoord{At.X - 1, At.Y} : At.Y > 1 ? TGridCoord{5, At.Y - 1} : TGridCoord{5, 5};
    default: return At;
    }
}

}  // namespace

// At the edges of the matrix, where a key has no cell to move to, it still ends the edit: what was
// typed is stored, the cursor stays, and what is typed next is a new edit of the cell. Every cell
// holds the last text typed into it, and no other cell changes; in the middle the keys move on.
TEST_F(MainWindowFixture, EveryKeyThatEndsAnEditKeepsTheLastTextTypedAtTheEdges)
{
    TProStringGrid *g = NewMatrixShown();
    const struct
    {
        const char *Where;
        TGridCoord Start;
    } places[] = {
        {"bottom row", {3, 5}}, {"top row", {3, 1}}, {"last column", {5, 3}},
        {"last cell", {5, 5}},  {"first cell", {1, 1}}, {"middle", {3, 3}},
    };
    for (const auto &p : places) {
        for (const EndKey &k : kEndKeys) {
            SCOPED_TRACE(testing::Message() << p.Where << ", " << k.Name);
            QString expected[6][6];
            for (int c = 1; c <= 5; ++c)
                for (int r = 1; r <= 5; ++r)
                    expected[c][r] = g->Cells(c, r);
            windowClick(g->ClientWidget(), InCell(p.Start.X, p.Start.Y));
            ASSERT_EQ(g->Col(), p.Start.X);
            ASSERT_EQ(g->Row(), p.Start.Y);
            TGridCoord at = p.Start;
            for (const char *v : {"7", "8", "9"}) {
                userKey(Qt::Key(Qt::Key_0 + (v[0] - '0')));
                expected[at.X][at.Y] = QString::fromLatin1(v);
                userKey(k.Key, k.Mods);
                at = KeyTarget(k.Key, at);
                EXPECT_EQ(g->Col(), at.X) << "after " << v;
                EXPECT_EQ(g->Row(), at.Y) << "after " << v;
                // Tab too leaves the cell reached with the focus, as the arrows do.
                EXPECT_FALSE(g->EditorMode()) << "after " << v;
                EXPECT_EQ(QApplication::focusWidget(), g->Widget()) << "after " << v;
            }
            for (int c = 1; c <= 5; ++c)
                for (int r = 1; r <= 5; ++r)
                    EXPECT_EQ(g->Cells(c, r), expected[c][r]) << "cell " << c << ", " << r;
        }
    }
}

// A column typed from the top to the bottom row with Down after each value keeps every value; on
// the bottom row the next value typed replaces the last.
TEST_F(MainWindowFixture, AColumnTypedTopToBottomWithDownAfterEachValueKeepsEveryValue)
{
    TProStringGrid *g = NewMatrixShown();
    windowClick(g->ClientWidget(), InCell(2, 1));
    for (int r = 1; r <= 5; ++r) {
        userKey(Qt::Key_1);
        userKey(Qt::Key(Qt::Key_0 + r));
        userKey(Qt::Key_Down);
    }
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(g->Cells(2, r), QStringLiteral("1%1").arg(r));
    EXPECT_EQ(g->Row(), 5);
    userKey(Qt::Key_4);
    userKey(Qt::Key_2);
    userKey(Qt::Key_Down);
    EXPECT_EQ(g->Cells(2, 5), "42");
    EXPECT_EQ(g->Cells(2, 4), "14");
    EXPECT_EQ(g->Row(), 5);
}

// Ctrl+Home goes to the first cell that is not locked, as in a spreadsheet with frozen panes: the
// first data cell with the titles locked, a title cell with them unlocked; Ctrl+End to the last
// data cell either way.
TEST_F(MainWindowFixture, CtrlHomeAndCtrlEndGoToTheFirstUnlockedAndTheLastCell)
{
    TProStringGrid *g = NewMatrixShown();
    const struct
    {
        const char *Locks;
        bool UnlockRowTitles, UnlockColumnTitles;
        TGridCoord Home;
    } cases[] = {
        {"both locked", false, false, {1, 1}},
        {"row titles unlocked", true, false, {0, 1}},
        {"column titles unlocked", false, true, {1, 0}},
        {"both unlocked", true, true, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Locks);
        ASSERT_TRUE(Tarvix->LockRowTitles->Checked());
        ASSERT_TRUE(Tarvix->LockColumnTitles->Checked());
        if (c.UnlockRowTitles)
            Tarvix->LockRowTitles->Click();
        if (c.UnlockColumnTitles)
            Tarvix->LockColumnTitles->Click();
        windowClick(g->ClientWidget(), InCell(3, 3));
        ASSERT_EQ(g->Col(), 3);
        userKey(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(g->Col(), c.Home.X);
        EXPECT_EQ(g->Row(), c.Home.Y);
        userKey(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(g->Col(), 5);
        EXPECT_EQ(g->Row(), 5);
        if (c.UnlockRowTitles)
            Tarvix->LockRowTitles->Click();
        if (c.UnlockColumnTitles)
            Tarvix->LockColumnTitles->Click();
    }
}
