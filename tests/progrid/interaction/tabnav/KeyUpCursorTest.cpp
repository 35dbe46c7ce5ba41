// The grid's key-up step (search text, AlwaysEdit, selection change, disjunct selection by Space),
// its cursors over the cells as the mouse moves, the component notifications, the update lock
// as it shows on screen, and small operations.
#include "tests/progrid/interaction/tabnav/TabFixture.h"
#include "framework/controls/ExtCtrls.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <memory>

namespace {

// Sends the press without its release, so that a test can drive the two halves of a keystroke
// apart. sendEvent returns only after the event is handled, which is why the event can live on the
// stack.
void keyDown(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Sends a release with no press before it, so whatever a test sees afterwards is the work of the
// key-up step alone.
void keyUp(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// ---- Key-up ------------------------------------------------------------------------------------

TEST_F(TabTest, CtrlSpaceTogglesTheCellInTheDisjunctSelection)
{
    grid->MouseActions()->SetDisjunctCellSelect(true);
    grid->FocusCell(2, 2);
    sendKey(keys(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedCells(2, 2));
    grid->FocusCell(3, 3);
    sendKey(keys(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedCells(2, 2));
    EXPECT_TRUE(grid->SelectedCells(3, 3));
    // The same key on a cell that is already selected takes it out again. (2,2) stays, which
    // leaves a count of 1.
    sendKey(keys(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(grid->SelectedCells(3, 3));
    EXPECT_EQ(grid->SelectedCellsCount(), 1);
    // Space alone starts afresh from the current cell.
    grid->FocusCell(4, 1);
    sendKey(keys(), Qt::Key_Space);
    // The count is 1 and not 2, because Space without Ctrl drops (2,2) before it adds (4,1).
    EXPECT_EQ(grid->SelectedCellsCount(), 1);
    EXPECT_TRUE(grid->SelectedCells(4, 1));
    // A merged block is selected by its base cell.
    grid->MergeCells(1, 3, 2, 1);
    // The block starts at column 1 of row 3 and is two columns wide, so (2,3) lies inside it.
    // Focusing that cell and pressing Ctrl+Space must mark (1,3) and leave (2,3) unmarked.
    grid->FocusCell(2, 3);
    sendKey(keys(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedCells(1, 3));
    EXPECT_FALSE(grid->SelectedCells(2, 3));
}

TEST_F(TabTest, SpaceSelectsNothingThatIsRefusedOrWhileEditing)
{
    grid->MouseActions()->SetDisjunctCellSelect(true);
    grid->FocusCell(2, 2);
    QList<TGridCoord> asked;
    // The handler is set after FocusCell, so the list holds only what the Space key asks. It must
    // ask once, with the column before the row, and take the refusal.
    grid->OnSelectCell = [&](TObject *, int ACol, int ARow, bool &CanSelect) {
        asked << TGridCoord{ACol, ARow};
        CanSelect = false;
    };
    sendKey(keys(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(asked, QList<TGridCoord>{(TGridCoord{2, 2})});
    EXPECT_FALSE(grid->SelectedCells(2, 2));
    // The refusal is lifted before goEditing is added; otherwise it could be what keeps the cell
    // unselected in the second half.
    grid->OnSelectCell = nullptr;
    grid->SetOptions(grid->Options() + goEditing);
    grid->Navigation()->SetAdvanceAutoEdit(false);
    keyUp(grid->ClientWidget(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(grid->SelectedCells(2, 2));
}

TEST_F(TabTest, SpaceOverARangeAddsEveryCellOfIt)
{
    grid->MouseActions()->SetDisjunctCellSelect(true);
    grid->SetOptions(grid->Options() + goRangeSelect);
    // The rectangle is given as left, top, right and bottom with both ends included: columns 2 to
    // 3 by rows 1 to 2 make four cells.
    grid->SetSelection(GridRect(2, 1, 3, 2));
    keyUp(grid->ClientWidget(), Qt::Key_Space);
    EXPECT_EQ(grid->SelectedCellsCount(), 4);
    for (const TGridCoord c : {TGridCoord{2, 1}, TGridCoord{3, 1}, TGridCoord{2, 2}, TGridCoord{3, 2}})
        EXPECT_TRUE(grid->SelectedCells(c.X, c.Y)) << c.X << "," << c.Y;
}

TEST_F(TabTest, KeyUpOfMovingKeysClearsTheIncrementalSearch)
{
    struct Case
    {
        int key;
        bool clears;
    };
    for (const Case c : {Case{Qt::Key_Down, true}, Case{Qt::Key_PageUp, true}, Case{Qt::Key_End, true},
                         Case{Qt::Key_Delete, true}, Case{Qt::Key_Insert, true}, Case{Qt::Key_A, false},
                         Case{Qt::Key_Home, false}}) {
        SCOPED_TRACE(c.key);
        // The search text is set anew in each round, since a key that clears it would leave
        // nothing for the next one to clear. Only releases are sent, so the clearing cannot come
        // from the press.
        grid->SetSearchInc("ab");
        keyUp(grid->ClientWidget(), c.key);
        EXPECT_EQ(grid->SearchInc(), c.clears ? "" : "ab");
    }
}

TEST_F(TabTest, AlwaysEditOpensTheEditorOfTheNewCellOnArrowKeyUpExceptOverACellControl)
{
    grid->SetOptions(grid->Options() + goEditing);
    grid->Navigation()->SetAlwaysEdit(true);
    // The check box sits two rows below the starting cell: the first Down reaches the plain cell
    // (2,2), the second the control in (2,3).
    grid->AddCheckBox(2, 3, false, false);
    grid->FocusCell(2, 1);
    keyDown(grid->ClientWidget(), Qt::Key_Down);
    keyUp(grid->ClientWidget(), Qt::Key_Down);
    EXPECT_EQ(at(), (TGridCoord{2, 2}));
    EXPECT_TRUE(grid->EditorMode());
    // The editor opened by the first step is closed here, so that the next Down goes to the grid
    // and an editor found open afterwards could only be a new one.
    grid->HideInplaceEdit();
    keyDown(grid->ClientWidget(), Qt::Key_Down);
    keyUp(grid->ClientWidget(), Qt::Key_Down);
    EXPECT_EQ(at(), (TGridCoord{2, 3}));
    EXPECT_FALSE(grid->EditorMode());
    // Without AlwaysEdit the key-up opens nothing.
    grid->Navigation()->SetAlwaysEdit(false);
    grid->FocusCell(1, 1);
    keyUp(grid->ClientWidget(), Qt::Key_Down);
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(TabTest, KeyUpReportsASelectionThatTheKeyChanged)
{
    QList<TGridRect> changed;
    grid->OnSelectionChanged = [&](TObject *, int L, int T, int R, int B) { changed << GridRect(L, T, R, B); };
    grid->FocusCell(2, 2);
    // FMoveSelection is the selection that the key-up step compares with. Setting it to the
    // current one makes the Right key the only difference, so exactly one report of the single
    // cell (3,2) is due.
    grid->FMoveSelection = grid->Selection();
    keyDown(keys(), Qt::Key_Right);
    keyUp(keys(), Qt::Key_Right);
    EXPECT_EQ(changed, QList<TGridRect>{GridRect(3, 2, 3, 2)});
    // Unchanged, or a key that moves nothing of its kind: no report.
    changed.clear();
    // Here the stored and the current selection are equal, so releasing an arrow key has nothing
    // to report.
    grid->FMoveSelection = grid->Selection();
    keyUp(keys(), Qt::Key_Right);
    // Now the selection does differ from the stored one, yet the release of a letter key must
    // still stay silent.
    grid->FocusCell(1, 1);
    keyUp(keys(), Qt::Key_A);
    EXPECT_TRUE(changed.isEmpty());
}

// ---- Cursors -----------------------------------------------------------------------------------

TEST_F(TabTest, TheSelectModesShowTheGridsOwnCursorsAsTheMouseMoves)
{
    TMouseActions *ma = grid->MouseActions();
    ma->SetColSelect(true);
    ma->SetRowSelect(true);
    ma->SetAllSelect(true);
    grid->SetSelectionResizer(true);
    grid->SetSelectionRectangle(true);
    grid->SetSelection(GridRect(2, 2, 2, 2));
    // The qualified call takes the base grid's rectangle of the selected cell, even if a derived
    // grid overrides CellRect. The resize case aims two pixels inside its bottom right corner.
    const TRect h = grid->TCustomGrid::CellRect(2, 2);
    struct Case
    {
        QPoint at;
        bool selector;
        TTabGrid::TMouseSelectMode mode;
        TCursor shown;
    };
    const Case cases[] = {
        {centreOf(2, 0), false, TTabGrid::msColumn, TProStringGrid::crGridSelectCol},
        {centreOf(0, 2), false, TTabGrid::msRow, TProStringGrid::crGridSelectRow},
        {centreOf(0, 0), false, TTabGrid::msAll, TProStringGrid::crGridSelectAll},
        {QPoint(h.Right - 2, h.Bottom - 2), true, TTabGrid::msResize, TProStringGrid::crGridSelectAll},
        {centreOf(3, 3), true, TTabGrid::msNormal, TProStringGrid::crGridCellSelector},
        {centreOf(3, 3), false, TTabGrid::msNormal, crDefault},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Cell (3,3) comes up twice in the table with the same mode. Only this flag differs, and
        // it decides between the cell selector cursor and the default one.
        grid->FCellSelectorMode = c.selector;
        mouseMove(grid->ClientWidget(), c.at);
        EXPECT_EQ(grid->FMouseSelectMode, c.mode);
        EXPECT_EQ(grid->ShownCursor(), c.shown);
        // What shows is the registered shape, not a standard cursor.
        const QCursor q = grid->ClientWidget()->cursor();
        // The grid's own cursors have positive numbers, while crDefault, the one standard cursor
        // in the table, is zero and shows as the arrow.
        if (c.shown > 0) {
            // This check is fatal because a cursor of any other shape has no pixmap worth
            // comparing below.
            ASSERT_EQ(q.shape(), Qt::BitmapCursor);
            EXPECT_EQ(q.pixmap().toImage(), Screen->Cursors(c.shown).pixmap().toImage());
        } else {
            EXPECT_EQ(q.shape(), Qt::ArrowCursor);
        }
    }
    // The four shapes differ from each other.
    const TCursor ids[] = {8010, 8011, 8012, 8014};
    // Starting j after i compares each pair once and no shape with itself, six comparisons for
    // four shapes.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(Screen->Cursors(ids[i]).pixmap().toImage(), Screen->Cursors(ids[j]).pixmap().toImage());
}

TEST_F(TabTest, AFixedBorderShowsTheSplitCursorWhateverTheMode)
{
    TMouseActions *ma = grid->MouseActions();
    ma->SetRowSelect(true);
    ma->SetColSelect(true);
    ma->SetSizeFixedCol(true);
    ma->SetSizeFixedRow(true);
    // Inside the row header, two pixels before the fixed column's border (one pixel of line).
    mouseMove(grid->ClientWidget(), QPoint(grid->ColWidths(0) - 1, centreOf(0, 2).y()));
    // The select mode is still worked out under the mouse; the split cursor only takes precedence
    // over the one that mode would show.
    EXPECT_EQ(grid->FMouseSelectMode, TTabGrid::msRow);
    EXPECT_TRUE(grid->FSizeFixed);
    EXPECT_EQ(grid->ShownCursor(), crHSplit);
    // Inside a column header, two pixels before the fixed row's border.
    mouseMove(grid->ClientWidget(), QPoint(centreOf(2, 0).x(), grid->RowHeights(0) - 1));
    EXPECT_EQ(grid->FMouseSelectMode, TTabGrid::msColumn);
    // Moving from one border to the other must drop the column flag as well as set the row flag,
    // or the two sizings would be active together.
    EXPECT_FALSE(grid->FSizeFixed);
    EXPECT_TRUE(grid->FSizeFixedR);
    EXPECT_EQ(grid->ShownCursor(), crVSplit);
}

TEST_F(TabTest, OnGetCellCursorChoosesTheCursorOfTheCellUnderTheMouse)
{
    QList<QList<int>> asked;
    grid->OnGetCellCursor = [&](TObject *, int ACol, int ARow, int X, int Y, TCursor &ACursor) {
        asked << QList<int>{ACol, ARow, X, Y, ACursor};
        if (ACol == 2 && ARow == 2)
            ACursor = crHandPoint;
    };
    // This is the cursor the handler is offered in ACursor, and the one that shows when the
    // handler leaves it alone.
    grid->SetCursor(crCross);
    const QPoint p = centreOf(2, 2);
    mouseMove(grid->ClientWidget(), p);
    EXPECT_EQ(grid->ShownCursor(), crHandPoint);
    // The handler gets the mouse position in the coordinates of the client widget. value(0) gives
    // an empty list if it was never called, so the check then fails instead of reading out of
    // bounds.
    EXPECT_EQ(asked.value(0), (QList<int>{2, 2, p.x(), p.y(), crCross}));
    EXPECT_EQ(grid->ClientWidget()->cursor().shape(), Qt::PointingHandCursor);
    mouseMove(grid->ClientWidget(), centreOf(3, 3));
    EXPECT_EQ(grid->ShownCursor(), crCross);
    // The handler's choice affects only what is shown. The grid's own Cursor stays crCross and
    // returns as soon as the mouse is over another cell.
    EXPECT_EQ(grid->Cursor(), crCross);
}

TEST_F(TabTest, ACursorSetFromOutsideEndsTheSelectModeButNotOneTheGridSetsItself)
{
    grid->FMouseSelectMode = TTabGrid::msRow;
    // The flag covers a single change: the first SetCursor keeps the row mode and clears the flag,
    // so the second counts as coming from outside and resets the mode.
    grid->Invokedchange = true;
    grid->SetCursor(crCross);
    EXPECT_EQ(grid->FMouseSelectMode, TTabGrid::msRow);
    EXPECT_FALSE(grid->Invokedchange);
    grid->SetCursor(crDefault);
    EXPECT_EQ(grid->FMouseSelectMode, TTabGrid::msNormal);
}

TEST_F(TabTest, EnablingOrDisablingRepaintsTheGrid)
{
    grid->Invalidates = 0;
    grid->SetEnabled(false);
    EXPECT_GE(grid->Invalidates, 1);
    // The count restarts so that enabling has to repaint by itself and cannot pass on the repaint
    // of disabling.
    grid->Invalidates = 0;
    grid->SetEnabled(true);
    EXPECT_GE(grid->Invalidates, 1);
}

// ---- Update lock on screen -------------------------------------------------------------------

TEST_F(TabTest, ALockedGridPaintsNothingUntilTheLockEnds)
{
    grid->SetLockUpdate(true);
    // The count is cleared after the lock is taken, so paints from showing the grid do not matter.
    // Cell changes, a colour change and an explicit Repaint must all leave it at zero, even once
    // the pending events have run.
    grid->Paints = 0;
    grid->SetCells(2, 2, "changed");
    grid->SetColors(1, 1, clRed);
    grid->Repaint();
    settle();
    EXPECT_EQ(grid->Paints, 0);
    grid->SetLockUpdate(false);
    grid->Repaint();
    settle();
    EXPECT_GT(grid->Paints, 0);
}

TEST_F(TabTest, ALockTakenWhileShownAndReleasedWhileHiddenLetsTheGridPaintAgain)
{
    grid->BeginUpdate();
    grid->Hide();
    // The lock is released while the grid is hidden. It must be gone by the time the grid shows
    // again, or the grid would stay blank.
    grid->EndUpdate();
    EXPECT_FALSE(grid->LockUpdate());
    grid->Show();
    grid->Paints = 0;
    grid->SetCells(1, 1, "x");
    grid->Repaint();
    settle();
    EXPECT_GT(grid->Paints, 0);
    // Taken while hidden, it holds once shown and ends with the EndUpdate.
    grid->Hide();
    grid->BeginUpdate();
    grid->Show();
    EXPECT_TRUE(grid->LockUpdate());
    grid->EndUpdate();
    EXPECT_FALSE(grid->LockUpdate());
}

// ---- Small operations --------------------------------------------------------------------------

TEST_F(TabTest, VersionNumberAndText)
{
    EXPECT_EQ(grid->GetVersionNr(), 16777216);
    EXPECT_EQ(grid->GetVersionString(), "1.0.0.0 Dec, 2026");
}

TEST_F(TabTest, SimulatedClickSelectsTheCellWithoutTheMouseEvents)
{
    int downs = 0, ups = 0;
    grid->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { ++downs; };
    grid->OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { ++ups; };
    // The click moves the current cell but must not reach the user's handlers; a sum of zero means
    // that neither of them ran.
    grid->SimulateCellClick(3, 2);
    EXPECT_EQ(at(), (TGridCoord{3, 2}));
    EXPECT_EQ(downs + ups, 0);
    // The handlers are back afterwards.
    mouseClick(grid->ClientWidget(), centreOf(4, 3));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(TabTest, SelectionToFormShowsTheSelectedCellsAsPainted)
{
    grid->SetColors(2, 2, clRed);
    grid->SetColors(3, 3, clBlue);
    settle();
    // The form's owner is the grid, but the unique_ptr deletes it at the end of the test, while
    // the grid still exists.
    std::unique_ptr<TForm> f(grid->SelectionToForm(GridRect(2, 2, 3, 3)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Owner(), grid);
    // Exactly the cells, each with the grid line at its right and bottom.
    const int w = grid->ColWidths(2) + grid->ColWidths(3);
    const int h = grid->RowHeights(2) + grid->RowHeights(3);
    EXPECT_EQ(f->ClientWidth(), w);
    EXPECT_EQ(f->ClientHeight(), h);
    TImage *image = nullptr;
    for (int i = 0; i < f->ControlCount(); ++i)
        if (auto *im = dynamic_cast<TImage *>(f->Controls(i)))
            image = im;
    // The picture is looked up by type among the form's controls, and the test stops here if there
    // is none, since everything below reads from it.
    ASSERT_TRUE(image);
    const QImage pic = image->Picture()->Bitmap()->ToImage();
    EXPECT_EQ(pic.size(), QSize(w, h));
    // The first pixel lies in red cell (2,2). The pixel at w - 2, h - 2 is the last one of blue
    // cell (3,3) before its lines, and one step to the right, at w - 1, is the grid line, which
    // must not be blue.
    EXPECT_EQ(QColor(pic.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(pic.pixel(w - 2, h - 2)), QColor(Qt::blue));
    EXPECT_NE(QColor(pic.pixel(w - 1, h - 2)), QColor(Qt::blue));
}

TEST_F(TabTest, ResetFixedCellHighlightForgetsTheHoveredFixedCell)
{
    grid->SetHoverFixedCells(hfAll);
    // The hover state is written straight into the fields, as if the mouse were over the header of
    // column 2, so no mouse movement is needed.
    grid->FHoverFixedX = 2;
    grid->FHoverFixedY = 0;
    grid->FSizeFixed = true;
    grid->ResetFixedCellHighlight();
    // The cleared value is -1 because 0 is itself a valid fixed column and row.
    EXPECT_EQ(grid->FHoverFixedX, -1);
    EXPECT_EQ(grid->FHoverFixedY, -1);
    EXPECT_FALSE(grid->FSizeFixed);
}
