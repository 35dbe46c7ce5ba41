// The plain grids: store, dimensions, geometry, navigation, painting and in-place editing.
#include "framework/grids/Grids.h"
#include "framework/controls/Forms.h"
#include "tests/common/TestSupport.h"
#include "tests/common/InputEvents.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Exposes the hooks and records what the grid asks of them.
class TProbeGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
    using TCustomGrid::MaxTopLeft;
    // Cells listed here are turned down by SelectCell; while the set is empty the base class alone
    // decides.
    std::set<std::pair<int, int>> refused;
    // One entry per DrawCell call, in paint order and with repeats, so a test clears it first and
    // can then tell whether a cell was painted twice.
    std::vector<std::tuple<int, int, TGridDrawState>> drawn;
    std::vector<std::tuple<int, int, QString>> edits;

protected:
    bool SelectCell(int ACol, int ARow) override
    {
        // A refused cell returns false before the base class is asked, so the refusal holds
        // whatever the grid's own rules say.
        return !refused.count({ACol, ARow}) && TStringGrid::SelectCell(ACol, ARow);
    }
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override
    {
        // Recording does not replace the drawing: the base call still paints, which the pixel
        // checks on the grabbed image rely on.
        drawn.emplace_back(ACol, ARow, AState);
        TStringGrid::DrawCell(ACol, ARow, ARect, AState);
    }
    void SetEditText(int ACol, int ARow, const QString &Value) override
    {
        // Logged before the base class stores the text, so the number of entries is the number of
        // writes and not of typed characters.
        edits.emplace_back(ACol, ARow, Value);
        TStringGrid::SetEditText(ACol, ARow, Value);
    }
};

// Delivers a left-button event synchronously, so the grid's state can be checked on the next line.
// The point is in the coordinates of w. A move names no button as its cause but still reports the
// left one as held, which makes it a drag; releases pass Qt::NoButton for held because nothing is
// down afterwards.
void sendMouse(QWidget *w, QEvent::Type t, QPoint p, Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Gives each test a fresh form and grid. The form is the grid's owner and the one object TearDown
// deletes, so tests must not delete the grid. The form member has to stay above the grid member,
// whose initializer uses it.
struct GridFixture : ::testing::Test
{
    TForm *form = new TForm(nullptr);
    TProbeGrid *grid = new TProbeGrid(form);
    void SetUp() override
    {
        form->SetBounds(0, 0, 600, 500);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 400, 250);
    }
    void TearDown() override { delete form; }
    // Mouse, wheel and paint checks go to this inner widget, whose coordinates match CellRect;
    // keys are sent to grid->Widget() instead.
    QWidget *viewport() const { return grid->ClientWidget(); }
    // A grid of `rows` rows of 22 pixels whose client area is 250 pixels high.
    void tallGrid(int rows)
    {
        // A row takes 23 pixels with its line. In 250 pixels the fixed row leaves 227, which is 9
        // whole rows and a tenth partly shown.
        grid->SetDefaultRowHeight(22);
        grid->SetRowCount(rows);
        form->Show();
        QApplication::processEvents();
        // Set after the form is shown and its events have run, so that the later layout does not
        // change the height the tests count on.
        grid->SetClientHeight(250);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(GridFixture, CountsKeepFixedCountsBelowThem)
{
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);

    // A single row cannot be fixed, because at least one row must stay outside the fixed ones, so
    // the fixed count drops from 1 to 0.
    grid->SetRowCount(1);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedRows(), 0);
    // Zero and negative counts are raised to 1 rather than refused, unlike a bad fixed count,
    // which throws.
    grid->SetRowCount(0);
    EXPECT_EQ(grid->RowCount(), 1);
    grid->SetColCount(-3);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);

    grid->SetRowCount(4);
    grid->SetColCount(4);
    try {
        // Four rows allow at most three fixed ones; asking for four raises an error instead of
        // being cut down to three.
        grid->SetFixedRows(4);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.Message(), "Fixed row count must be less than row count");
    }
    try {
        grid->SetFixedCols(4);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.Message(), "Fixed column count must be less than column count");
    }
    EXPECT_THROW(grid->SetFixedRows(-1), EInvalidGridOperation);
    grid->SetFixedRows(3);
    EXPECT_EQ(grid->FixedRows(), 3);
    EXPECT_EQ(grid->Row(), 3);  // the current cell leaves the fixed rows
}

TEST_F(GridFixture, SizesFollowTheDefaults)
{
    EXPECT_EQ(grid->DefaultColWidth(), 64);
    EXPECT_EQ(grid->DefaultRowHeight(), 24);
    grid->SetRowHeights(2, 40);
    grid->SetColWidths(1, 10);
    grid->SetRowCount(8);
    EXPECT_EQ(grid->RowHeights(7), 24);  // new rows take the default
    EXPECT_EQ(grid->RowHeights(2), 40);
    grid->SetDefaultRowHeight(30);  // resets every row
    EXPECT_EQ(grid->RowHeights(2), 30);
    EXPECT_EQ(grid->RowHeights(7), 30);
    // Rows and columns have separate defaults, so resetting the row heights leaves the column's
    // own width alone.
    EXPECT_EQ(grid->ColWidths(1), 10);
    // The grid starts with five columns, so the valid indexes are 0 to 4 and 5 is the first one
    // refused.
    EXPECT_THROW(grid->SetColWidths(5, 10), EInvalidGridOperation);
}

TEST_F(GridFixture, CellsBeyondTheCountsAreKept)
{
    grid->SetColCount(5);
    grid->SetRowCount(10);
    TObject marker;
    grid->SetCells(3, 8, "x");
    grid->SetObjects(3, 8, &marker);
    // Cell (3, 8) is now outside both counts. Shrinking hides it without erasing it, so its text
    // and object are back once the counts grow again.
    grid->SetRowCount(3);
    grid->SetColCount(2);
    grid->SetRowCount(10);
    grid->SetColCount(5);
    EXPECT_EQ(grid->Cells(3, 8), "x");
    EXPECT_EQ(grid->Objects(3, 8), &marker);
    // A negative index is an error, while an index past the count is accepted.
    EXPECT_THROW(grid->SetCells(-1, 0, "y"), EInvalidGridOperation);
}

TEST_F(GridFixture, StoreGrowsWithWrittenCellsOnly)
{
    // Ten thousand million cells would be far too many to allocate, so the counts must not reserve
    // storage.
    grid->SetColCount(100000);
    grid->SetRowCount(100000);
    grid->SetRowCount(5);
    // Row 99999 is past the row count of 5 by now, yet the write is kept and can be read back.
    grid->SetCells(99999, 99999, "far");
    grid->SetCells(1, 1, "near");
    grid->SetCells(2, 1, "gone");
    // Writing an empty text to a cell without an object removes its entry, which leaves "far" and
    // "near" as the two stored cells.
    grid->SetCells(2, 1, "");
    EXPECT_EQ(grid->StoredCellCount(), 2u);
    EXPECT_EQ(grid->Cells(99999, 99999), "far");
}

TEST_F(GridFixture, DeleteRowMovesTheRowBeyondTheCount)
{
    // A separate object per row shows whether the objects travel together with the texts.
    TObject objs[5];
    const QStringList texts{"a", "b", "c", "d", "e"};
    for (int r = 0; r < 5; ++r) {
        grid->SetCells(1, r, texts[r]);
        grid->SetObjects(1, r, &objs[r]);
    }
    grid->SetRowHeights(1, 50);
    // Row 1 is moved to the end and then the count drops by one: a,b,c,d,e becomes a,c,d,e, with b
    // at index 4, just past the new count of 4.
    grid->DeleteRow(1);
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cols(1)->Text(), "a\r\nc\r\nd\r\ne\r\n");
    EXPECT_EQ(grid->Objects(1, 1), &objs[2]);
    EXPECT_EQ(grid->Cells(1, 4), "b");
    EXPECT_EQ(grid->Objects(1, 4), &objs[1]);
    EXPECT_EQ(grid->RowHeights(1), 24);  // the height went with its row
}

TEST_F(GridFixture, MovingColumnsAndRowsCarriesCellsSizesAndCurrentCell)
{
    for (int c = 0; c < 5; ++c)
        grid->SetCells(c, 2, QString::number(c));
    grid->SetColWidths(1, 11);
    grid->SetCol(1);
    std::vector<std::pair<int, int>> moved;
    grid->OnColumnMoved = [&](TObject *, int f, int t) { moved.emplace_back(f, t); };
    // The column is taken out and put back at index 3, so columns 2 and 3 each shift left by one:
    // 0,1,2,3,4 becomes 0,2,3,1,4. The current cell and the width of 11 go along with it.
    grid->MoveColumn(1, 3);
    EXPECT_EQ(grid->Rows(2)->CommaText(), "0,2,3,1,4");
    EXPECT_EQ(grid->ColWidths(3), 11);
    EXPECT_EQ(grid->Col(), 3);
    // One move gives one event, although two other columns shifted as well.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(1, 3));

    grid->MoveColumn(4, 0);
    EXPECT_EQ(grid->Rows(2)->CommaText(), "4,0,2,3,1");
    // The current column was not the one moved, but column 4 was put in front of it, so its index
    // goes from 3 to 4.
    EXPECT_EQ(grid->Col(), 4);

    grid->SetRow(1);
    // Row 2 takes index 1 and pushes the old row 1, which is current, down to index 2.
    grid->MoveRow(2, 1);
    EXPECT_EQ(grid->Cells(0, 1), "4");
    EXPECT_EQ(grid->Row(), 2);
    // Column 0 holds "4" at this point. It ends at index 4, outside the four columns left, so the
    // row's list no longer shows it while Cells still finds it.
    grid->DeleteColumn(0);
    EXPECT_EQ(grid->Rows(1)->CommaText(), "0,2,3,1");
    EXPECT_EQ(grid->Cells(4, 1), "4");
    EXPECT_THROW(grid->MoveRow(0, 5), EInvalidGridOperation);
}

TEST_F(GridFixture, RowsAndColsReadAndAssignCells)
{
    TObject o0, o1;
    grid->SetCells(0, 0, "h0");
    grid->SetCells(1, 0, "h1");
    grid->SetObjects(1, 0, &o1);
    grid->SetCells(4, 2, "old");
    grid->SetObjects(0, 2, &o0);
    // The whole row is replaced, including the cells that are empty in the source: "old" in column
    // 4 goes, and so does the object in column 0.
    grid->SetRows(2, grid->Rows(0));
    EXPECT_EQ(grid->Rows(2)->CommaText(), "h0,h1,,,");
    EXPECT_EQ(grid->Objects(1, 2), &o1);
    EXPECT_EQ(grid->Objects(0, 2), nullptr);

    // A shorter list leaves the rest of the row empty.
    TStringList short_;
    short_.SetCommaText("p,q");
    grid->Rows(2)->Assign(&short_);
    EXPECT_EQ(grid->Rows(2)->CommaText(), "p,q,,,");

    // A row and a column of the same grid overlap in one cell.
    grid->Cols(0)->Assign(grid->Rows(0));
    // Cell (0, 0) belongs to both lists, so the copy must not disturb what it is still reading.
    // The "p" in row 2 is overwritten by the empty third entry.
    EXPECT_EQ(grid->Cols(0)->CommaText(), "h0,h1,,,");

    // Row 3 is empty, so the text lands in its first cell and the returned index is that cell's
    // column.
    EXPECT_EQ(grid->Rows(3)->Add("first"), 0);
    EXPECT_EQ(grid->Cells(0, 3), "first");
    // A row has as many entries as the grid has columns, so nothing can be inserted into it.
    EXPECT_THROW(grid->Rows(3)->Insert(0, "x"), EInvalidGridOperation);
    // Reading past the last column fails as a list error, not as a grid error.
    EXPECT_THROW(grid->Rows(3)->Strings(5), EListError);
}

TEST_F(GridFixture, ScrollingToTheEndShowsTheLastRowWhole)
{
    tallGrid(100);
    ASSERT_EQ(grid->ClientHeight(), 250);
    sendKey(grid->Widget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Row(), 99);
    // With 9 whole rows in view this is 100 - 9 = 91, the smallest top row that shows row 99
    // uncut.
    EXPECT_EQ(grid->TopRow(), grid->RowCount() - grid->VisibleRowCount());
    const TRect last = grid->CellRect(1, 99);
    EXPECT_FALSE(last.IsEmpty());
    EXPECT_LE(last.Bottom, 250);
    EXPECT_EQ(last.Height(), 22);
    auto *bar = static_cast<QAbstractScrollArea *>(grid->Widget())->verticalScrollBar();
    // The bar counts rows, not pixels: its maximum is the top row at which the last row is fully
    // in view.
    EXPECT_EQ(bar->maximum(), grid->TopRow());
    EXPECT_EQ(bar->value(), grid->TopRow());

    EXPECT_TRUE(grid->CellRect(1, 5).IsEmpty());   // scrolled out above
    EXPECT_FALSE(grid->CellRect(1, 0).IsEmpty());  // fixed rows stay

    // The scroll bar drives the top row.
    bar->setValue(10);
    EXPECT_EQ(grid->TopRow(), 10);
    EXPECT_TRUE(grid->CellRect(1, 99).IsEmpty());
    grid->SetTopRow(500);  // beyond the rows: the last row at the top
    // Setting the top row directly may go past the scroll bar's end position, up to the last row
    // itself.
    EXPECT_EQ(grid->TopRow(), 99);
}

TEST_F(GridFixture, BigGridGoesToItsLastCellAndPaintsOnlyWhatShows)
{
    // Scrolled before the scroll bars first show: they must not cut the last cell afterwards.
    form->Show();
    QApplication::processEvents();
    // A thousand columns and rows need both scroll bars, and each bar takes room from the client
    // area that the other direction was measured with.
    grid->SetColCount(1000);
    grid->SetRowCount(1000);
    int topLeftChanges = 0;
    grid->OnTopLeftChanged = [&](TObject *) { ++topLeftChanges; };
    sendKey(grid->Widget(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid->Col(), 999);
    EXPECT_EQ(grid->Row(), 999);
    // The scroll may take more than one step while the bars appear, so the exact number of events
    // is left open.
    EXPECT_GE(topLeftChanges, 1);
    EXPECT_EQ(grid->TopRow(), grid->RowCount() - grid->VisibleRowCount());
    EXPECT_EQ(grid->LeftCol(), grid->ColCount() - grid->VisibleColCount());
    // The full height and width prove that the bars do not cover any part of the last cell.
    const TRect last = grid->CellRect(999, 999);
    EXPECT_EQ(last.Height(), grid->DefaultRowHeight());
    EXPECT_EQ(last.Width(), grid->DefaultColWidth());
    auto *sa = static_cast<QAbstractScrollArea *>(grid->Widget());
    EXPECT_EQ(sa->verticalScrollBar()->maximum(), grid->TopRow());
    EXPECT_EQ(sa->horizontalScrollBar()->maximum(), grid->LeftCol());

    // The painted state includes gdFocused just when the grid has the focus, so it is given before
    // the grab.
    grid->SetFocus();
    grid->drawn.clear();
    viewport()->grab();
    size_t lastSeen = 0;
    for (auto &[c, r, s] : grid->drawn)
        if (c == 999 && r == 999) {
            ++lastSeen;
            EXPECT_TRUE(s.Contains(gdFocused));
        }
    EXPECT_EQ(lastSeen, 1u);
    // The allowance of two in each direction covers the fixed row or column and one that is partly
    // shown.
    EXPECT_LE(grid->drawn.size(), size_t((grid->VisibleColCount() + 2) * (grid->VisibleRowCount() + 2)));
}

TEST_F(GridFixture, MouseToCellFindsTheCellUnderAPoint)
{
    tallGrid(100);
    // The first row below the fixed one is now 40, so row 42 is the third there and a lookup that
    // ignored scrolling would miss it.
    grid->SetTopRow(40);
    const TRect r = grid->CellRect(2, 42);
    ASSERT_FALSE(r.IsEmpty());
    int c = 0, row = 0;
    grid->MouseToCell(r.Left + 3, r.Top + 3, c, row);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(row, 42);
    // The fixed corner does not scroll, so this point stays cell (0, 0).
    grid->MouseToCell(5, 5, c, row);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(row, 0);
    // Right of the last column and outside the client area.
    grid->MouseToCell(5 * 65 + 10, 30, c, row);
    // Five columns of 64 pixels plus a 1-pixel line end at 325; x = 335 is past them though still
    // inside the grid.
    EXPECT_EQ(c, -1);
    grid->MouseToCell(-1, -1, c, row);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(row, -1);
    const TGridCoord g = grid->MouseCoord(10, 1000);
    EXPECT_EQ(g.Y, -1);
}

TEST_F(GridFixture, ArrowsMoveTheCurrentCellThroughSelectCell)
{
    tallGrid(30);
    QWidget *w = grid->Widget();
    sendKey(w, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    // Cell (1, 3) is the one directly below the current cell, so the next Down key is refused and
    // the row stays 2.
    grid->refused.insert({1, 3});
    sendKey(w, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_THROW(grid->SetRow(50), EInvalidGridOperation);

    grid->refused.clear();
    // Shift keeps (1, 2) as the anchor while the current cell goes to (1, 3) and then (2, 3).
    // GridRect takes left, top, right, bottom.
    sendKey(w, Qt::Key_Down, Qt::ShiftModifier);
    sendKey(w, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), GridRect(1, 2, 2, 3));
    sendKey(w, Qt::Key_Up);  // no Shift: the selection collapses
    EXPECT_EQ(grid->Selection(), GridRect(2, 2, 2, 2));

    // Without goRangeSelect the Shift key no longer extends anything and Down moves as usual.
    grid->SetOptions(grid->Options() - goRangeSelect);
    sendKey(w, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), GridRect(2, 3, 2, 3));

    sendKey(w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    sendKey(w, Qt::Key_Up);  // fixed rows are never current
    EXPECT_EQ(grid->Row(), 1);
    sendKey(w, Qt::Key_PageDown);
    // A page is the number of whole rows in view: from row 1 with 9 visible it goes to row 10.
    EXPECT_EQ(grid->Row(), 1 + grid->VisibleRowCount());
}

TEST_F(GridFixture, WheelMovesTheCurrentRow)
{
    tallGrid(4);
    // A wheel step is 120 units, and a negative value turns the wheel towards the user, which
    // moves down.
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(grid->Row(), 2);
    // Two steps from row 2 would reach row 4, but the rows end at 3.
    wheel(-240);
    EXPECT_EQ(grid->Row(), 3);  // the last row stops it
    wheel(120);
    EXPECT_EQ(grid->Row(), 2);
    bool asked = false;
    // Setting Handled tells the grid that the event is dealt with, so the row stays where it is.
    grid->OnMouseWheelUp = [&](TObject *, TShiftState, TPoint, bool &Handled) { asked = Handled = true; };
    wheel(120);
    EXPECT_TRUE(asked);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridFixture, PaintDrawsEveryVisibleCellWithItsState)
{
    tallGrid(100);
    grid->SetCol(2);
    grid->SetRow(3);
    // The current cell (2, 3) is a corner of this range, so one painting shows both plain selected
    // cells and the current one.
    grid->SetSelection(GridRect(1, 2, 2, 3));
    grid->drawn.clear();
    viewport()->grab();
    std::map<std::pair<int, int>, TGridDrawState> seen;
    for (auto &[c, r, s] : grid->drawn)
        seen[{c, r}] = s;
    auto state = [&](int c, int r) { return seen[{c, r}]; };
    const int rows = 1 + grid->VisibleRowCount() + 1;  // fixed, whole, one partly shown
    // All five columns fit, as they need 325 of 400 pixels; with 11 rows that makes 55 cells.
    EXPECT_EQ(seen.size(), size_t(5 * rows));
    EXPECT_TRUE(state(0, 5).Contains(gdFixed));
    EXPECT_TRUE(state(3, 0).Contains(gdFixed));
    EXPECT_TRUE(state(1, 2).Contains(gdSelected));
    EXPECT_FALSE(state(3, 2).Contains(gdSelected));
    EXPECT_FALSE(state(2, 3).Contains(gdSelected));  // the current cell draws as focused instead
    // Default drawing: selection colour, and the lines in their own strips after each cell.
    const QImage img = viewport()->grab().toImage();
    auto pixel = [&](int x, int y) { return img.pixelColor(x, y).rgb(); };
    const TRect sel = grid->CellRect(1, 2), plain = grid->CellRect(3, 5), fixed = grid->CellRect(0, 5);
    EXPECT_EQ(pixel(sel.Left + 1, sel.Bottom - 2), ColorToQColor(clHighlight).rgb());
    // Right and Bottom lie one past the cell, so these pixels are the first of the line strips and
    // not part of the cell itself.
    EXPECT_EQ(pixel(plain.Right, plain.Top + 3), ColorToQColor(clSilver).rgb());
    EXPECT_EQ(pixel(plain.Left + 3, plain.Bottom), ColorToQColor(clSilver).rgb());
    EXPECT_EQ(pixel(fixed.Right, fixed.Top + 3), ColorToQColor(clGray).rgb());
    EXPECT_EQ(pixel(fixed.Left + 1, fixed.Top + 1), ColorToQColor(clBtnFace).rgb());

    // This option lets the current cell count as selected too, which the check above found it did
    // not.
    grid->SetOptions(grid->Options() + goDrawFocusSelected);
    grid->drawn.clear();
    viewport()->grab();
    for (auto &[c, r, s] : grid->drawn)
        if (c == 2 && r == 3) {
            EXPECT_TRUE(s.Contains(gdSelected));
        }
}

TEST_F(GridFixture, TheFocusComingAndGoingRepaintsTheSelectionNotTheWholeGrid)
{
    // Rows 1 to 9 fit whole, so cell (4, 9) is on screen and would be recorded if the whole grid
    // were repainted.
    tallGrid(20);
    auto *other = new TProbeGrid(form);
    other->SetParent(form);
    other->SetBounds(420, 0, 100, 100);
    form->Widget()->activateWindow();
    grid->SetCol(2);
    grid->SetRow(3);
    grid->SetSelection(GridRect(1, 2, 2, 3));
    grid->SetFocus();
    QApplication::processEvents();
    // The order matters: the first pass takes the focus away and the second one brings it back.
    for (const bool leave : {true, false}) {
        grid->drawn.clear();
        if (leave)
            other->SetFocus();
        else
            grid->SetFocus();
        // Repaints are queued, so the events must run before the recorded cells are looked at.
        QApplication::processEvents();
        ASSERT_EQ(grid->Focused(), !leave);
        std::map<std::pair<int, int>, TGridDrawState> seen;
        for (auto &[c, r, st] : grid->drawn)
            seen[{c, r}] = st;
        for (int c = 1; c <= 2; ++c)
            for (int r = 2; r <= 3; ++r)
                EXPECT_TRUE(seen.count({c, r})) << c << "," << r;
        const auto current = seen.find({2, 3});
        ASSERT_NE(current, seen.end());
        EXPECT_EQ(current->second.Contains(gdFocused), !leave);
        // Far from the selection nothing looks different.
        EXPECT_FALSE(seen.count({4, 9}));
    }
}

TEST_F(GridFixture, TypedTextIsWrittenThroughSetEditText)
{
    tallGrid(30);
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetCells(1, 1, "old");
    // Typing on the grid opens the editor with this character in place of "old", so the next one
    // makes the text "42".
    typeText(grid->Widget(), "4");
    ASSERT_TRUE(grid->EditorMode());
    // The same editor widget is used again below after the editor has closed twice, so this
    // pointer relies on the grid keeping it.
    QWidget *ed = grid->InplaceEditor()->Widget();
    typeText(ed, "2");
    EXPECT_EQ(grid->Cells(1, 1), "old");  // nothing written while typing
    sendKey(ed, Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "42");
    // Two characters were typed but the text is written once, when Return closes the editor.
    ASSERT_EQ(grid->edits.size(), 1u);
    EXPECT_EQ(grid->edits[0], std::make_tuple(1, 1, QString("42")));

    // Esc drops the typing.
    sendKey(grid->Widget(), Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "42");
    typeText(ed, "7");
    sendKey(ed, Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "42");
    EXPECT_EQ(grid->edits.size(), 1u);

    // Moving away writes the text of the cell that was edited.
    sendKey(grid->Widget(), Qt::Key_F2);
    // Reopening selects the old text, so "9" replaces "42" rather than being added to it.
    typeText(ed, "9");
    // The text belongs to (1, 1), where editing began, and must be written there even though row 2
    // becomes current.
    sendKey(ed, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(1, 1), "9");
}

TEST_F(GridFixture, EditorFollowsItsCellWhenTheGridScrolls)
{
    tallGrid(100);
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetRow(5);
    grid->ShowEditor();
    TInplaceEdit *ed = grid->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Top(), grid->CellRect(1, 5).Top);
    // Row 5 moves from the fifth place below the fixed row to the third, so its top goes from 115
    // to 69 and the editor must go with it.
    grid->SetTopRow(3);
    EXPECT_EQ(ed->Top(), grid->CellRect(1, 5).Top);
    EXPECT_TRUE(ed->Visible());
    grid->SetTopRow(20);  // its cell is out of view
    EXPECT_FALSE(ed->Visible());
    // Editing goes on while the editor is hidden by scrolling, so a text set now is still there
    // when the cell comes back.
    EXPECT_TRUE(grid->EditorMode());
    ed->SetText("kept");
    grid->SetTopRow(1);
    EXPECT_TRUE(ed->Visible());
    EXPECT_EQ(ed->Top(), grid->CellRect(1, 5).Top);
    // Closing the editor this way writes its text, in contrast to Esc.
    grid->HideEditor();
    EXPECT_EQ(grid->Cells(1, 5), "kept");
}

TEST_F(GridFixture, HeaderDragsSizeAndMoveColumns)
{
    tallGrid(10);
    QWidget *vp = viewport();
    // Border of column 1 in the fixed row: without goColSizing the press selects nothing.
    const int border = grid->CellRect(1, 0).Right;
    // The border is the line strip at x = 129, just after the 64 pixels of column 1, which starts
    // at 65.
    sendMouse(vp, QEvent::MouseButtonPress, {border, 5});
    sendMouse(vp, QEvent::MouseButtonRelease, {border + 20, 5}, Qt::NoButton);
    EXPECT_EQ(grid->ColWidths(1), 64);

    grid->SetOptions(grid->Options() + goColSizing);
    sendMouse(vp, QEvent::MouseButtonPress, {border, 5});
    EXPECT_EQ(grid->GridState(), gsColSizing);
    sendMouse(vp, QEvent::MouseMove, {border + 20, 5});
    sendMouse(vp, QEvent::MouseButtonRelease, {border + 20, 5}, Qt::NoButton);
    EXPECT_EQ(grid->GridState(), gsNormal);
    // The drag went 20 pixels to the right, so the width is 64 + 20.
    EXPECT_EQ(grid->ColWidths(1), 84);

    grid->SetOptions(grid->Options() + goColMoving);
    grid->SetCells(1, 0, "A");
    const TRect third = grid->CellRect(3, 0);
    // Ten pixels inside the cell is clear of the border, so with sizing still on the press starts
    // a move.
    sendMouse(vp, QEvent::MouseButtonPress, {grid->CellRect(1, 0).Left + 10, 5});
    EXPECT_EQ(grid->GridState(), gsColMoving);
    sendMouse(vp, QEvent::MouseMove, {third.Left + 10, 5});
    sendMouse(vp, QEvent::MouseButtonRelease, {third.Left + 10, 5}, Qt::NoButton);
    EXPECT_EQ(grid->Cells(3, 0), "A");
    EXPECT_EQ(grid->ColWidths(3), 84);
}

TEST_F(GridFixture, SideDragsSizeAndMoveRows)
{
    tallGrid(10);
    QWidget *vp = viewport();
    // Both options are on together, so the place of the press decides: the line below a row sizes
    // it, the inside of its fixed cell moves it.
    grid->SetOptions(grid->Options() + goRowSizing + goRowMoving);
    const int border = grid->CellRect(0, 1).Bottom;
    sendMouse(vp, QEvent::MouseButtonPress, {5, border});
    EXPECT_EQ(grid->GridState(), gsRowSizing);
    sendMouse(vp, QEvent::MouseMove, {5, border + 10});
    sendMouse(vp, QEvent::MouseButtonRelease, {5, border + 10}, Qt::NoButton);
    // 22 pixels plus the 10 dragged.
    EXPECT_EQ(grid->RowHeights(1), 32);

    grid->SetCells(0, 1, "A");
    const TRect third = grid->CellRect(0, 3);
    sendMouse(vp, QEvent::MouseButtonPress, {5, grid->CellRect(0, 1).Top + 5});
    EXPECT_EQ(grid->GridState(), gsRowMoving);
    sendMouse(vp, QEvent::MouseMove, {5, third.Top + 5});
    sendMouse(vp, QEvent::MouseButtonRelease, {5, third.Top + 5}, Qt::NoButton);
    EXPECT_EQ(grid->Cells(0, 3), "A");
    EXPECT_EQ(grid->RowHeights(3), 32);
}

TEST_F(GridFixture, TabsWrapAndRowSelectSelectsWholeRows)
{
    tallGrid(10);
    QWidget *w = grid->Widget();
    grid->SetOptions(grid->Options() + goTabs);
    grid->SetCol(4);
    sendKey(w, Qt::Key_Tab);  // past the last column: first column of the next row
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 2);
    // The exact reverse of the step before: from the first column back to the last column of the
    // row above.
    sendKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 1);

    grid->SetOptions(grid->Options() + goRowSelect);
    sendKey(w, Qt::Key_Down, Qt::ShiftModifier);
    // The range covers all columns outside the fixed one, 1 to 4, wherever the current cell
    // stands; Shift still extends it by rows.
    EXPECT_EQ(grid->Selection(), GridRect(1, 1, 4, 2));
    grid->SetOptions(grid->Options() + goEditing);
    sendKey(w, Qt::Key_F2);
    EXPECT_FALSE(grid->EditorMode());  // whole rows are never edited
}

TEST_F(GridFixture, MouseDragSelectsARange)
{
    tallGrid(10);
    QWidget *vp = viewport();
    const TRect a = grid->CellRect(2, 2), b = grid->CellRect(3, 4);
    // The press sets the anchor at (2, 2); the move extends the range and takes the current cell
    // to the far end.
    sendMouse(vp, QEvent::MouseButtonPress, {a.Left + 5, a.Top + 5});
    sendMouse(vp, QEvent::MouseMove, {b.Left + 5, b.Top + 5});
    sendMouse(vp, QEvent::MouseButtonRelease, {b.Left + 5, b.Top + 5}, Qt::NoButton);
    EXPECT_EQ(grid->Selection(), GridRect(2, 2, 3, 4));
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 4);
}

TEST_F(GridFixture, ClickOnTheCurrentCellOpensTheEditor)
{
    tallGrid(10);
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetCells(2, 2, "text");
    const TRect r = grid->CellRect(2, 2);
    auto click = [&] {
        sendMouse(viewport(), QEvent::MouseButtonPress, {r.Left + 5, r.Top + 5});
        sendMouse(viewport(), QEvent::MouseButtonRelease, {r.Left + 5, r.Top + 5}, Qt::NoButton);
    };
    // The current cell is still (1, 1), so this click just selects (2, 2); the second one finds it
    // current and opens the editor.
    click();
    EXPECT_FALSE(grid->EditorMode());
    click();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "text");
    EXPECT_EQ(grid->InplaceEditor()->SelLength(), 4);  // opened with its text selected
}

TEST(EditMaskTest, DelphiMasksBecomeQtInputMasks)
{
    // Pairs of a Delphi mask and the Qt mask expected for it. The digits swap meaning: 0 is a
    // required digit in Delphi and 9 in Qt, so "000" gives "999" and "(999)" gives "(000)". The
    // middle field does not reach the result, the blank character does, and it is "_" when left
    // out. An escaped letter stays escaped, a leading "!" is dropped, and "<>" becomes Qt's "!",
    // which ends case conversion.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"000;1;_", "999;_"},
        {"!99/99/0000;1;_", "00/00/9999;_"},
        {">LL-aa;0;*", ">AA-nn;*"},
        {"\\A0", "\\A9;_"},
        {"<>c", "!x;_"},
        {"(999)", "(000);_"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(EditMaskToInputMask(in), QString(out)) << in;
}

TEST(StringGridStore, MoveCellRowReplacesTheTargetAndEmptiesTheSource)
{
    // No form or parent is needed, since the store works without a window.
    TStringGrid g(nullptr);
    g.SetColCount(3);
    TObject a, b;
    g.SetCells(0, 1, "a0");
    // Column 7 is past the three columns, and the move must carry it as well.
    g.SetCells(7, 1, "far");
    g.SetObjects(2, 1, &a);
    // The target's cells are in other columns than the source's, so a move that merged the rows
    // would leave them behind.
    g.SetCells(1, 3, "old");
    g.SetObjects(0, 3, &b);
    g.MoveCellRow(1, 3);
    EXPECT_EQ(g.Cells(0, 3), "a0");
    EXPECT_EQ(g.Cells(7, 3), "far");
    EXPECT_EQ(g.Objects(2, 3), &a);
    EXPECT_EQ(g.Cells(1, 3), "");
    EXPECT_EQ(g.Objects(0, 3), nullptr);
    EXPECT_EQ(g.Cells(0, 1), "");
    EXPECT_EQ(g.Objects(2, 1), nullptr);
    // An empty source empties the target.
    g.MoveCellRow(2, 3);
    EXPECT_EQ(g.StoredCellCount(), 0u);
    EXPECT_THROW(g.MoveCellRow(-1, 0), EInvalidGridOperation);
}

// Reads keep the last row looked up: every kind of row change must be seen by the next read.
TEST(StringGridStore, ReadsSeeEveryRowChange)
{
    TStringGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(6);
    g.SetCells(0, 1, "one");
    // This read looks up a row without cells, so "no such row" is what the grid may remember when
    // the next write comes.
    EXPECT_EQ(g.Cells(0, 2), "");
    g.SetCells(0, 2, "two"); // a row that was looked up empty gets cells
    EXPECT_EQ(g.Cells(0, 2), "two");
    // Row 2 was the last one read, so a remembered row would still show "two" here if the move did
    // not clear it.
    g.MoveCellRow(2, 4);
    EXPECT_EQ(g.Cells(0, 2), "");
    EXPECT_EQ(g.Cells(0, 4), "two");
    g.SetCells(0, 4, ""); // the row's last cell goes, and the row with it
    EXPECT_EQ(g.Cells(0, 4), "");
    EXPECT_EQ(g.Cells(0, 1), "one");
    g.MoveRow(1, 3);
    EXPECT_EQ(g.Cells(0, 1), "");
    EXPECT_EQ(g.Cells(0, 3), "one");
    // The cells move within the row that was read just before, so the column order has to be seen
    // afresh as well.
    g.MoveColumn(0, 2);
    EXPECT_EQ(g.Cells(2, 3), "one");
}
