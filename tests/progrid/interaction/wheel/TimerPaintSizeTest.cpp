// The grid's timer, painting under an update lock, and the size message's column widths.
#include "WheelFixture.h"
#include "grid/core/base/ProGridSettings.h"

namespace {
constexpr UINT kGridTimer = 111;
}

TEST_F(WheelTest, TheTypedSearchTextIsForgottenOnTheFourthTick)
{
    grid->Navigation()->SetAutoGotoWhenSorted(true);
    grid->Navigation()->SetAutoGotoIncremental(true);
    // The texts go into rows 1 to 5. Both "abd" in row 2 and "abc" in row 3 begin with "ab", and
    // the search stops at the upper one.
    const QStringList texts{"zeta", "abd", "abc", "cab", "beta"};
    for (int r = 0; r < texts.size(); ++r)
        grid->SetCells(1, r + 1, texts[r]);
    grid->FocusCell(2, 6);
    typeText(keys(), "ab");
    ASSERT_EQ(grid->SearchInc(), "ab");
    ASSERT_EQ(grid->Row(), 2);
    // Three ticks are one short of the limit, so the text must still be there.
    for (int i = 0; i < 3; ++i)
        tick(kGridTimer);
    EXPECT_EQ(grid->SearchInc(), "ab");
    tick(kGridTimer);
    EXPECT_EQ(grid->SearchInc(), "");
    // Had "ab" been kept, this key would make "abc" and lead to row 3. Row 4, "cab", shows that
    // the search began afresh.
    typeText(keys(), "c");
    EXPECT_EQ(grid->SearchInc(), "c");
    EXPECT_EQ(grid->Row(), 4);
    // Another timer's ticks leave the text alone.
    for (int i = 0; i < 5; ++i)
        tick(7);
    // Five ticks would have been enough to clear the text if the timer's id were ignored.
    EXPECT_EQ(grid->SearchInc(), "c");
}

TEST_F(WheelTest, HoveringMovesTheCurrentCellToThePointer)
{
    grid->SetHovering(true);
    const TRect r = grid->CellRect(3, 4);
    // Three pixels inside the corner keeps the pointer off the cell's edge.
    pointerAt(QPoint(r.Left + 3, r.Top + 3));
    tick(kGridTimer);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 4);
    // Over a fixed cell nothing moves.
    const TRect f = grid->CellRect(0, 2);
    // The fixed cell is in row 2 while the current row is 4, so a wrong move would be seen.
    pointerAt(QPoint(f.Left + 3, f.Top + 3));
    tick(kGridTimer);
    EXPECT_EQ(grid->Row(), 4);
}

TEST_F(WheelTest, BlinkingFlipsThePhaseAndRepaintsOnlyTheBlinkingCells)
{
    grid->SetEnableBlink(true);
    grid->SetCells(2, 3, "<bli>now</bli>");
    // The repaint caused by the new text is finished before the count is taken, so the later
    // increase belongs to the tick.
    settle();
    const bool phase = grid->GridBlink();
    const int before = grid->Paints;
    tick(kGridTimer);
    EXPECT_NE(grid->GridBlink(), phase);
    settle();
    EXPECT_GT(grid->Paints, before);
    grid->SetCells(2, 3, "plain");
    settle();
    // Taken after the repaint for the plain text. With no blinking cell left, a tick must not add
    // to it.
    const int quiet = grid->Paints;
    tick(kGridTimer);
    settle();
    EXPECT_EQ(grid->Paints, quiet);
}

TEST_F(WheelTest, UnderAnUpdateLockPaintingWaitsForTheEnd)
{
    settle();
    // The bare count, with the window's redraw left on: the paint message itself draws nothing.
    grid->StartUpdate();
    const int locked = grid->Paints;
    grid->ClientWidget()->repaint();
    settle();
    EXPECT_EQ(grid->Paints, locked);
    grid->ResetUpdate();
    // repaint() paints before it returns, so the count can be checked without settling.
    grid->ClientWidget()->repaint();
    EXPECT_GT(grid->Paints, locked);

    grid->BeginUpdate();
    const int before = grid->Paints;
    grid->ClientWidget()->repaint();
    settle();
    EXPECT_EQ(grid->Paints, before);
    // No repaint is requested here: ending the update has to bring about the paint that was held
    // back.
    grid->EndUpdate();
    settle();
    EXPECT_GT(grid->Paints, before);
}

TEST_F(WheelTest, SynchronisedColumnsScaleWithTheGridsWidth)
{
    grid->ColumnSize()->SetSynchWithGrid(true);
    grid->SetWidth(400);
    grid->SetColWidths(2, 100);
    // Records the widths that later resizes scale from: 100 at a grid width of 400 gives 100 * 500
    // / 400 = 125, then 100 * 300 / 400 = 75.
    grid->InitOrigColSizes();
    grid->SetWidth(500);
    EXPECT_EQ(grid->ColWidths(2), 125);
    grid->SetWidth(300);
    EXPECT_EQ(grid->ColWidths(2), 75);
}

TEST_F(WheelTest, AStretchedColumnWidensOnEveryResizeAndReportsIt)
{
    grid->SetColCount(4);
    for (int c = 0; c < 4; ++c)
        grid->SetColWidths(c, 40);
    int resized = 0;
    grid->OnGridResize = [&](TObject *) { ++resized; };
    grid->ColumnSize()->SetStretch(true);
    // Read after stretching is switched on, so the first comparison measures only what the resize
    // adds.
    int last = grid->ColWidths(3);
    for (const int w : {450, 520, 600}) {
        SCOPED_TRACE(w);
        const int before = resized;
        grid->SetWidth(w);
        EXPECT_GT(grid->ColWidths(3), last);
        // The last column gets what the three 40-pixel columns leave of the client width, less one
        // pixel.
        EXPECT_EQ(grid->ColWidths(3), grid->ClientWidth() - 3 * 40 - 1);
        EXPECT_EQ(resized, before + 1);
        last = grid->ColWidths(3);
    }
}

TEST_F(WheelTest, AStretchColumnOutOfRangeIsLeftAloneOnResize)
{
    grid->SetColCount(4);
    grid->ColumnSize()->SetStretch(true);
    // Valid columns are 0 to 3, so 9 names none of them and the last column must not be stretched
    // in its place.
    grid->ColumnSize()->SetStretchColumn(9);
    const int w = grid->ColWidths(3);
    // Neither the grid's nor its form's resize raises.
    grid->SetWidth(480);
    form.SetWidth(form.Width() + 30);
    settle();
    EXPECT_EQ(grid->ColWidths(3), w);
    EXPECT_EQ(grid->Width(), 480);
}

TEST_F(WheelTest, TheCellBorderQueryFollowsTheEvent)
{
    EXPECT_FALSE(grid->HasCellBorderEvent());
    // An empty handler is enough, since the query asks only whether one is assigned.
    grid->OnGetCellBorder = [](TObject *, int, int, TPen *, TCellBorders &) {};
    EXPECT_TRUE(grid->HasCellBorderEvent());
    EXPECT_NE(grid->FooterCanvas(), nullptr);
}
