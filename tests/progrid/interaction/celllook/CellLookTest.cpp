// The look of single cells and rows, controls placed in cells, zoom, the user's permission to
// size columns and rows, and the grid properties whose setters act at once.
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

// Checks how single cells and rows look and behave on a grid of 6 columns and 8 rows in a form
// that is really shown. Some members of the grid are made public here so that tests can set or
// read its inner state directly. Painting is deferred, so a test lets the event loop run before it
// looks at what was painted. Much depends on cells having a properties object only when needed,
// and on two ways of counting: displayed positions skip hidden columns and rows, real ones do not.
class TLookGrid : public TTestGrid
{
public:
    explicit TLookGrid(TComponent *AOwner) : TTestGrid(AOwner) {}
    using TProStringGrid::FOldCursor;
    using TProStringGrid::FSizeFixed;
    using TProStringGrid::CalcSizingState;
};

// Collects what the grid's client area is asked to paint.
class PaintSpy : public QObject
{
public:
    int paints = 0;
    // The union of the painted areas, since one change may arrive as several paint events. Tests
    // empty it together with the counter before the step they watch.
    QRegion region;

protected:
    // Returns false so that the event goes on to the widget: the spy watches and the grid still
    // paints.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent *>(e)->region();
        }
        return false;
    }
};

class CellLookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 700, 500);
        grid = new TLookGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 600, 400);
        grid->SetColCount(6);
        grid->SetRowCount(8);
        form.Show();
        // Lets the first painting happen now, so that it is not counted by a spy installed later.
        QCoreApplication::processEvents();
    }

    QWidget *client() const { return grid->ClientWidget(); }
    // A bare cell has no properties object, and asking this way does not create one, so it can be
    // used before and after a step.
    bool hasProps(int c, int r) const { return grid->GetGridObject(c, r) != nullptr; }
    // Switches on dragging of column and row borders, working on a copy of the options because
    // only the setter puts them into effect.
    void allowSizing()
    {
        TGridOptions o = grid->Options();
        o.Include(goColSizing);
        o.Include(goRowSizing);
        grid->SetOptions(o);
    }

    // Owns the grid and the controls created with it as owner, and frees them with itself; the raw
    // pointers in the tests are not deleted at the end.
    TForm form{nullptr};
    TLookGrid *grid = nullptr;
};

// TRect stores its right and bottom edges while QRect takes a width and a height: edges 10 and 30
// give a width of 20.
QRect ToQRect(const TRect &r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

} // namespace

TEST_F(CellLookTest, ReadingABareCellShowsTheDefaultsAndCreatesNothingButReadOnlyAndWordWrapDo)
{
    EXPECT_EQ(grid->GetColors(2, 2), clNone);
    EXPECT_EQ(grid->GetColorsTo(2, 2), clNone);
    EXPECT_EQ(grid->GetFontColors(2, 2), clNone);
    EXPECT_TRUE(grid->GetFontStyles(2, 2).Empty());
    EXPECT_EQ(grid->GetFontNames(2, 2), QString());
    EXPECT_EQ(grid->GetFontSizes(2, 2), 0);
    EXPECT_EQ(grid->GetAlignments(2, 2), taLeftJustify);
    EXPECT_EQ(grid->GetGradientDir(2, 2), GradientVertical);
    EXPECT_EQ(grid->GetCellControls(2, 2), nullptr);
    // None of the reads above, the one for cell controls included, has given the cell a properties
    // object.
    EXPECT_FALSE(hasProps(2, 2));

    EXPECT_FALSE(grid->GetReadOnly(2, 2));
    // Asking for ReadOnly creates the object even though the answer is false, so this getter
    // changes the cell's state.
    EXPECT_TRUE(hasProps(2, 2));
    // Set before cell (3, 3) is first touched, because the cell takes the grid's value at the
    // moment its properties are created.
    grid->SetWordWrap(false);
    EXPECT_FALSE(grid->GetWordWraps(3, 3)) << "a new cell takes the grid's word wrap";
    EXPECT_TRUE(hasProps(3, 3));
}

TEST_F(CellLookTest, SettersStoreWhatTheGettersRead)
{
    // The colours, font, alignment and gradient direction differ from a bare cell's defaults, so a
    // setter without effect would be noticed.
    grid->SetColorsTo(1, 1, clYellow);
    grid->SetFontColors(1, 1, clRed);
    grid->SetFontStyles(1, 1, TFontStyles{fsBold, fsItalic});
    grid->SetFontNames(1, 1, QStringLiteral("Courier New"));
    grid->SetFontSizes(1, 1, 14);
    grid->SetAlignments(1, 1, taRightJustify);
    grid->SetGradientDir(1, 1, GradientHorizontal);
    grid->SetReadOnly(1, 1, true);
    grid->SetWordWraps(1, 1, false);
    EXPECT_EQ(grid->GetColorsTo(1, 1), clYellow);
    EXPECT_EQ(grid->GetFontColors(1, 1), clRed);
    EXPECT_EQ(grid->GetFontStyles(1, 1), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(grid->GetFontNames(1, 1), QStringLiteral("Courier New"));
    EXPECT_EQ(grid->GetFontSizes(1, 1), 14);
    EXPECT_EQ(grid->GetAlignments(1, 1), taRightJustify);
    EXPECT_EQ(grid->GetGradientDir(1, 1), GradientHorizontal);
    EXPECT_TRUE(grid->GetReadOnly(1, 1));
    EXPECT_FALSE(grid->GetWordWraps(1, 1));

    TFont f;
    f.SetName(QStringLiteral("Arial"));
    f.SetSize(11);
    f.SetStyle(TFontStyles{fsUnderline});
    f.SetColor(clBlue);
    // One call spreads the font's name, size, style and colour over the cell's four separate font
    // properties.
    grid->SetCellFont(4, 2, &f);
    EXPECT_EQ(grid->GetFontNames(4, 2), QStringLiteral("Arial"));
    EXPECT_EQ(grid->GetFontSizes(4, 2), 11);
    EXPECT_EQ(grid->GetFontStyles(4, 2), TFontStyles{fsUnderline});
    EXPECT_EQ(grid->GetFontColors(4, 2), clBlue);
}

TEST_F(CellLookTest, SetColorsRepaintsTheShownCellButNothingUnderTheUpdateLock)
{
    PaintSpy spy;
    client()->installEventFilter(&spy);
    grid->BeginUpdate();
    grid->SetColors(2, 2, clRed);
    QCoreApplication::processEvents();
    // The event loop has run, so a repaint asked for under the lock would have been counted by
    // now.
    EXPECT_EQ(spy.paints, 0);
    grid->EndUpdate();
    QCoreApplication::processEvents();
    EXPECT_GT(spy.paints, 0);

    // With column 1 hidden, real column 3 is shown as column 2: that is the cell repainted.
    grid->HideColumn(1);
    // Hiding the column causes repaints of its own. They have to be done before the spy is
    // emptied, or they would pass for the repaint of the coloured cell.
    QCoreApplication::processEvents();
    spy.paints = 0;
    spy.region = QRegion();
    // SetColors takes the real column 3, while CellRect below takes the displayed column 2 for the
    // same cell.
    grid->SetColors(3, 4, clGreen);
    QCoreApplication::processEvents();
    const QRect shown = ToQRect(grid->CellRect(2, 4));
    // One pixel is taken off each side, so the check covers the inside of the cell and leaves its
    // edges open.
    EXPECT_TRUE(spy.region.contains(shown.adjusted(1, 1, -1, -1))) << "the displayed cell is repainted";
    EXPECT_EQ(grid->GetColors(3, 4), clGreen);
}

TEST_F(CellLookTest, ACellControlSitsOnTheCellWidenedLeftAndTopAndLeavesUntouchedWhenTakenAway)
{
    // The form owns the edit; placing it in a cell makes the grid its parent but not its owner.
    auto *edit = new TEdit(&form);
    const int before = grid->NumCellControls();
    grid->SetCellControls(2, 3, edit);
    EXPECT_EQ(grid->NumCellControls(), before + 1);
    EXPECT_EQ(grid->GetCellControls(2, 3), edit);
    EXPECT_EQ(edit->Parent(), grid);
    const TRect r = grid->CellRect(2, 3);
    EXPECT_EQ(edit->Left(), r.Left - 1);
    EXPECT_EQ(edit->Top(), r.Top - 1);
    // One pixel further left and one wider keeps the right edge in place: a cell from 100 to 164
    // gets a control at 99 with width 65, which ends at 164 again.
    EXPECT_EQ(edit->Width(), r.Right - r.Left + 1);
    EXPECT_EQ(edit->Height(), r.Bottom - r.Top + 1);

    // Placing it again, or another control, in the same cell keeps one entry for the cell.
    grid->SetCellControls(2, 3, edit);
    EXPECT_EQ(grid->NumCellControls(), before + 1);
    EXPECT_EQ(grid->ControlList()->Count(), 1);

    // Made visible explicitly, so that the check after the removal can tell whether the grid hid
    // it.
    edit->SetVisible(true);
    grid->SetCellControls(2, 3, nullptr);
    EXPECT_EQ(grid->NumCellControls(), before);
    EXPECT_EQ(grid->ControlList()->Count(), 0);
    EXPECT_EQ(grid->GetCellControls(2, 3), nullptr);
    EXPECT_TRUE(edit->Visible()) << "the control is neither hidden";
    EXPECT_EQ(edit->Parent(), grid) << "nor freed";

    // Taking a control from a cell that has none changes nothing and creates nothing.
    grid->SetCellControls(4, 4, nullptr);
    EXPECT_EQ(grid->NumCellControls(), before);
    EXPECT_FALSE(hasProps(4, 4));
}

TEST_F(CellLookTest, ACellControlIsListedUnderItsRealRowAndFollowsScrolling)
{
    // Makes the grid long enough to scroll; the eight rows of the fixture would fit the window.
    grid->SetRowCount(40);
    grid->HideRow(1);
    auto *edit = new TEdit(&form);
    grid->SetCellControls(2, 3, edit); // display row 3 is real row 4
    ASSERT_EQ(grid->ControlList()->Count(), 1);
    EXPECT_EQ(grid->ControlList()->GetControl(0)->FX, 2);
    // The list stores the real row 4 although the control was placed by displayed row 3, so the
    // entry still fits when rows are hidden or shown.
    EXPECT_EQ(grid->ControlList()->GetControl(0)->FY, 4);

    // After scrolling the control is placed anew on its cell.
    grid->SetTopRow(2);
    // The test asks for the new placement itself after setting the top row from code.
    grid->CellControlsUpdate(false);
    const TRect r = grid->CellRect(2, 3);
    EXPECT_EQ(edit->Top(), r.Top - 1);

    // Displayed row 3 still means the same cell after scrolling, and the removal finds the entry
    // under its real row.
    grid->SetCellControls(2, 3, nullptr);
    EXPECT_EQ(grid->ControlList()->Count(), 0);
    EXPECT_EQ(grid->NumCellControls(), 0);
}

// A control freed while it sits in a cell, shown or in a hidden row, is forgotten by the grid:
// scrolling, showing the row again and clearing the grid do not reach for it.
TEST_F(CellLookTest, AFreedCellControlIsForgotten)
{
    grid->SetRowCount(40);
    auto *shown = new TEdit(&form);
    auto *hidden = new TEdit(&form);
    auto *kept = new TEdit(&form);
    grid->SetCellControls(2, 3, shown);
    grid->SetCellControls(3, 5, hidden);
    grid->SetCellControls(4, 3, kept);
    // Hidden only after the control was placed, so that one of the freed controls sits in a row
    // that is not displayed.
    grid->HideRow(5);
    // A control in a hidden row still counts.
    ASSERT_EQ(grid->NumCellControls(), 3);
    // Deleted directly, without taking them out of their cells first, so the grid has to learn of
    // it from the deletion itself.
    delete shown;
    delete hidden;
    EXPECT_EQ(grid->GetCellControls(2, 3), nullptr);
    EXPECT_EQ(grid->NumCellControls(), 1);
    EXPECT_EQ(grid->ControlList()->Count(), 1);
    // The entry that is left must be the living control, not merely one entry of the right number.
    EXPECT_EQ(grid->ControlList()->GetControl(0)->FObject, kept);

    // Scrolling places every listed control anew.
    grid->SetFocus();
    QCoreApplication::processEvents();
    // Two pages are enough to move row 3, where the remaining control sits, out of view.
    sendKey(client(), Qt::Key_PageDown);
    sendKey(client(), Qt::Key_PageDown);
    QCoreApplication::processEvents();
    EXPECT_GT(grid->TopRow(), 1) << "the page keys scrolled";
    EXPECT_FALSE(kept->Visible()) << "the control left goes out of view with its row";
    grid->UnHideRow(5);
    // The cell comes back with its row but without the freed control, so no stale pointer returns
    // from the hidden row.
    EXPECT_EQ(grid->GetCellControls(3, 5), nullptr);
    grid->CellControlsUpdate(true);
    EXPECT_EQ(grid->NumCellControls(), 1);
    grid->ClearRect(0, 0, grid->ColCount() - 1, grid->RowCount() - 1);
}

TEST_F(CellLookTest, ClearingARowColourTakesOnlyThatColourAway)
{
    // Column 0 is fixed and left out, so the row colour is expected in columns 1 to 5, the hidden
    // column 4 among them.
    grid->SetFixedCols(1);
    grid->HideColumn(4); // hidden columns belong to the row too
    grid->SetRowFontColor(2, clRed);
    for (int c = 1; c < 6; ++c)
        EXPECT_EQ(grid->GetFontColors(c, 2), clRed) << c;
    EXPECT_FALSE(hasProps(0, 2)) << "fixed columns are left alone";

    grid->SetRowColor(2, clYellow);
    // Taking the background away must not touch the font colour set before it.
    grid->SetRowColor(2, clNone);
    for (int c = 1; c < 6; ++c) {
        EXPECT_EQ(grid->GetFontColors(c, 2), clRed) << c;
        EXPECT_EQ(grid->GetColors(c, 2), clNone) << c;
    }

    // Cells whose only own look was the colour lose their properties; the others keep the rest.
    grid->SetReadOnly(1, 2, true);
    grid->SetAlignments(2, 2, taCenter);
    grid->MergeCells(3, 2, 1, 2);
    grid->SetRowFontColor(2, clNone);
    EXPECT_TRUE(grid->GetGridObject(1, 2) && grid->GetReadOnly(1, 2));
    EXPECT_EQ(grid->GetAlignments(2, 2), taCenter);
    EXPECT_TRUE(grid->IsMergedCell(3, 2));
    EXPECT_FALSE(hasProps(5, 2));
    EXPECT_FALSE(hasProps(4, 2));
    // Cell 2 keeps its object for the alignment, yet the colour inside it is gone.
    EXPECT_EQ(grid->GetFontColors(2, 2), clNone);

    grid->SetRowColorTo(2, clBlue);
    EXPECT_EQ(grid->GetColorsTo(5, 2), clBlue);
    // Only column 5 gets a font size, so it outlives the next clearing while column 4 goes bare
    // again.
    grid->SetFontSizes(5, 2, 20);
    grid->SetRowColorTo(2, clNone);
    EXPECT_EQ(grid->GetColorsTo(5, 2), clNone);
    EXPECT_EQ(grid->GetFontSizes(5, 2), 20) << "the font stays";
    EXPECT_EQ(grid->GetAlignments(2, 2), taCenter) << "the alignment stays";
    EXPECT_FALSE(hasProps(4, 2));
}

TEST_F(CellLookTest, ZoomAddsToEveryShownSizeWithinTenStepsEachWay)
{
    grid->SetColWidths(1, 2);
    grid->SetColWidths(2, 64);
    grid->SetColWidths(3, 0);
    grid->SetRowHeights(1, 1);
    grid->SetRowHeights(2, 24);
    // Two pixels come off each size: 64 becomes 62 and 24 becomes 22. The width 2 would fall to 0
    // and the height 1 below it, so both stay as they are.
    grid->Zoom(-2);
    EXPECT_EQ(grid->ZoomFactor(), -2);
    EXPECT_EQ(grid->ColWidths(1), 2) << "a column never vanishes";
    EXPECT_EQ(grid->ColWidths(2), 62);
    EXPECT_EQ(grid->ColWidths(3), 0) << "a column hidden by size stays hidden";
    EXPECT_EQ(grid->RowHeights(1), 1);
    EXPECT_EQ(grid->RowHeights(2), 22);

    grid->Zoom(5);
    EXPECT_EQ(grid->ZoomFactor(), 3);
    // The step is added to the width as it stands, 2 + 5 = 7, and is not worked out from the new
    // factor 3. A size that was held back earlier therefore does not return to its old value.
    EXPECT_EQ(grid->ColWidths(1), 7);
    EXPECT_EQ(grid->ColWidths(3), 0);

    // Setting the factor changes the number alone: column 2 keeps the 67 it got from 62 + 5.
    grid->SetZoomFactor(9);
    // 9 + 3 would be 12, so the whole step is dropped and not shortened to reach 10.
    grid->Zoom(3);
    EXPECT_EQ(grid->ZoomFactor(), 9);
    EXPECT_EQ(grid->ColWidths(2), 67) << "a step past ten does nothing";
    grid->SetZoomFactor(-9);
    grid->Zoom(-2);
    EXPECT_EQ(grid->ZoomFactor(), -9);
    // -10 itself is allowed, and this single step takes the width from 67 to 66.
    grid->Zoom(-1);
    EXPECT_EQ(grid->ZoomFactor(), -10);
    EXPECT_EQ(grid->ColWidths(2), 66);
}

TEST_F(CellLookTest, ZoomWithProportionalBarsLeavesThemMatchingTheNewSizes)
{
    grid->SetRowCount(60);
    grid->SetScrollProportional(true);
    grid->Zoom(10);
    QScrollBar *bar = static_cast<QScrollBar *>(grid->ScrollBarWidget(true));
    // Read before the recalculation below, so that it holds what the zoom itself left on the bar.
    const int rangeAfterZoom = bar->maximum();
    // Recomputing from the sizes as they are now gives the same bar.
    grid->UpdateVScrollProportional();
    EXPECT_EQ(bar->maximum(), rangeAfterZoom);
}

TEST_F(CellLookTest, RefusedColumnOrRowBordersCannotBeDragged)
{
    allowSizing();
    std::vector<int> askedCols, askedRows;
    // Refuses column 3 alone and notes each column asked about, so the test can tell a refusal
    // from a question that was never put.
    grid->OnColumnSize = [&](TObject *, int ACol, bool &Allow) {
        askedCols.push_back(ACol);
        Allow = ACol != 3;
    };
    grid->OnRowSize = [&](TObject *, int ARow, bool &Allow) {
        askedRows.push_back(ARow);
        Allow = ARow != 2;
    };
    // Takes hold one pixel inside the right edge of the header cell and pulls 20 pixels to the
    // right, so an accepted drag widens the column by exactly 20.
    auto dragColBorder = [&](int c) {
        const TRect h = grid->CellRect(c, 0);
        const int y = (h.Top + h.Bottom) / 2, x = h.Right - 1;
        mouseMove(client(), QPoint(x, y));
        mousePress(client(), QPoint(x, y));
        mouseMove(client(), QPoint(x + 20, y), Qt::LeftButton);
        mouseRelease(client(), QPoint(x + 20, y));
    };
    // The same for a row: one pixel above the lower edge of the fixed cell, pulled down by 15.
    auto dragRowBorder = [&](int r) {
        const TRect h = grid->CellRect(0, r);
        const int x = (h.Left + h.Right) / 2, y = h.Bottom - 1;
        mousePress(client(), QPoint(x, y));
        mouseMove(client(), QPoint(x, y + 15), Qt::LeftButton);
        mouseRelease(client(), QPoint(x, y + 15));
    };

    const int w3 = grid->ColWidths(3), w2 = grid->ColWidths(2);
    dragColBorder(3);
    EXPECT_EQ(grid->ColWidths(3), w3);
    // The grid is back in its normal state, so the refused drag has left no sizing under way.
    EXPECT_EQ(grid->GridState(), gsNormal);
    // Searched for and not counted, because the question may be put more than once during one
    // drag.
    EXPECT_NE(std::find(askedCols.begin(), askedCols.end(), 3), askedCols.end());
    dragColBorder(2);
    // The same movement works on column 2, which shows that the refusal holds for one column and
    // the drag itself is sound.
    EXPECT_EQ(grid->ColWidths(2), w2 + 20);

    const int h2 = grid->RowHeights(2), h1 = grid->RowHeights(1);
    dragRowBorder(2);
    EXPECT_EQ(grid->RowHeights(2), h2);
    dragRowBorder(1);
    EXPECT_EQ(grid->RowHeights(1), h1 + 15);
    EXPECT_NE(std::find(askedRows.begin(), askedRows.end(), 2), askedRows.end());
}

TEST_F(CellLookTest, ARefusedColumnClearsThePendingFixedSizingOnly)
{
    allowSizing();
    grid->OnColumnSize = [](TObject *, int, bool &Allow) { Allow = false; };
    const TRect h = grid->CellRect(2, 0);
    TGridState st = gsNormal;
    int idx = -1, pos = 0, ofs = 0;
    // Set by hand, as if sizing of the fixed part were pending; the refusal in the next call has
    // to clear it.
    grid->FSizeFixed = true;
    grid->CalcSizingState(h.Right - 1, (h.Top + h.Bottom) / 2, st, idx, pos, ofs);
    EXPECT_EQ(st, gsNormal);
    EXPECT_FALSE(grid->FSizeFixed);

    // A column refusal does not stop the border below the corner cell from being sized.
    const TRect f = grid->CellRect(0, 0);
    // The point lies in the middle of the corner cell's lower edge, away from the column borders,
    // so the row is sized even though the handler still refuses every column.
    grid->CalcSizingState((f.Left + f.Right) / 2, f.Bottom - 1, st, idx, pos, ofs);
    EXPECT_EQ(st, gsRowSizing);
    EXPECT_EQ(idx, 0);
}

TEST_F(CellLookTest, PropertySettersActAtOnce)
{
    // Cursor: the control's own, remembered as the one to return to.
    grid->SetCursor(crHandPoint);
    EXPECT_EQ(grid->Cursor(), crHandPoint);
    EXPECT_EQ(grid->FOldCursor, crHandPoint);

    // IntegralHeight: the height snaps to whole rows as soon as it is switched on.
    grid->SetScrollBars(ssNone);
    grid->SetDefaultRowHeight(20);
    grid->SetBounds(0, 0, 600, 107);
    // Makes sure the odd height was really taken, so that the change below comes from
    // IntegralHeight alone.
    ASSERT_EQ(grid->Height(), 107);
    grid->SetIntegralHeight(true);
    // The height is rounded down, from 107 to 104, and not up to make room for another row.
    EXPECT_EQ(grid->Height(), 104);
    EXPECT_TRUE(grid->IntegralHeight());

    // FocusHelper: copied into the grid's own settings.
    TFocusHelper fh;
    fh.SetEnabled(true);
    // Kept for comparison: the setter must fill this same object and not store the caller's
    // pointer, since fh is a local variable.
    TFocusHelper *own = grid->FocusHelper();
    grid->SetFocusHelper(&fh);
    EXPECT_EQ(grid->FocusHelper(), own);
    EXPECT_TRUE(own->Enabled());
}

TEST(CellLookLifetime, TheGridsCursorDoesNotBecomeTheScreenCursorWhenTheGridGoes)
{
    ASSERT_TRUE(Screen);
    // Starts from a known screen cursor, so that a later difference can only come from the grid.
    Screen->SetCursor(crDefault);
    {
        // The inner block destroys the form, and the grid it owns, before the screen cursor is
        // read.
        TForm form(nullptr);
        auto *grid = new TProStringGrid(&form);
        grid->SetParent(&form);
        // Called by hand because the grid is built in code and not loaded with a form.
        grid->Loaded();
        grid->SetCursor(crHandPoint);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
}
