// The grid's scroll bars used with the mouse: proportional thumbs, scroll hints, the in-cell bar.
#include "ScrollFixture.h"

// Checks the proportional mode against the geometry it promises, first in the bar's numbers, then
// in the pixels the style draws, then through a real drag. The range stays 0 to 127 however many
// rows there are, so a bar value is no row number until the mode is switched off again.
TEST_F(ScrollTest, AProportionalThumbCoversTheVisiblePartAndKeeps128Positions)
{
    grid->SetScrollBars(ssVertical);
    grid->SetColCount(3);
    grid->SetDefaultRowHeight(20);
    grid->SetRowCount(21);
    // One fixed row and twenty normal ones; the client shows about ten of them.
    const int lw = grid->GridLineWidth();
    // F is the height of the fixed row with its lines, T that of the twenty normal rows. With a
    // line width of 1, F = 1 + 21 = 22 and T = 1 + 20 * 21 = 421.
    const int F = lw + (lw + 20), T = lw + 20 * (lw + 20);
    // Height minus ClientHeight is what the frame takes, so adding it gives the client area itself
    // F + T / 2, here 22 + 210 = 232 pixels.
    grid->SetHeight(F + T / 2 + (grid->Height() - grid->ClientHeight()));
    ASSERT_NEAR(grid->ClientHeight(), F + T / 2, 1);
    grid->SetScrollProportional(true);

    QScrollBar *b = bar(true);
    EXPECT_EQ(b->minimum(), 0);
    EXPECT_EQ(b->maximum(), 127);
    const double e = double(grid->ClientHeight() - F) / T;
    // Qt sizes a thumb as pageStep / (range + pageStep) of the track. With a range of 127, a
    // half-length thumb therefore needs a page step near 127, since 127 / 254 = 0.5.
    const double covered = double(b->pageStep()) / (b->maximum() - b->minimum() + b->pageStep());
    EXPECT_NEAR(covered, e, 0.01);
    EXPECT_NEAR(covered, 0.5, 0.02);
    // The thumb the user sees is about half of the track.
    const QRect thumb = part(b, QStyle::SC_ScrollBarSlider);
    const QRect track = part(b, QStyle::SC_ScrollBarGroove);
    EXPECT_NEAR(double(thumb.height()) / track.height(), 0.5, 0.05);

    // Dragging the thumb to the bottom of the track shows the last rows.
    const QPoint from = thumb.center();
    mousePress(b, from);
    // The pointer goes 20 pixels past the end of the track, so the result rests on the bar
    // clamping to its maximum and not on hitting one exact pixel. Keeping x unchanged leaves the
    // pointer over the bar sideways.
    mouseMove(b, QPoint(from.x(), track.bottom() + 20), Qt::LeftButton);
    mouseRelease(b, QPoint(from.x(), track.bottom() + 20));
    // With ten rows fully visible this is 21 - 10 = 11: rows 11 to 20 fill the client and the last
    // row is the bottom one.
    EXPECT_EQ(grid->TopRow(), grid->RowCount() - grid->VisibleRowCount());
    EXPECT_EQ(b->value(), 127);

    // Switched off, the bar maps rows one to one again.
    grid->SetScrollProportional(false);
    EXPECT_EQ(b->minimum(), grid->FixedRows());
    EXPECT_EQ(b->value(), grid->TopRow());
}

// Each click scrolls relative to the one before: 1 to 2 by the arrow, a page on to 2 + page, then
// one line back to 1 + page. The hundred rows leave room, so no step is cut short at the end.
TEST_F(ScrollTest, ClicksBesideTheThumbAndOnTheArrowsScrollThroughScrollMessages)
{
    grid->SetRowCount(100);
    grid->SetScrollBars(ssVertical);
    QScrollBar *b = bar(true);
    const int page = grid->VisibleRowCount();
    mouseClick(b, part(b, QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(grid->TopRow(), 2);
    // The area is asked for again before the click because the thumb has moved, and with it the
    // free track between the thumb and the lower arrow.
    mouseClick(b, part(b, QStyle::SC_ScrollBarAddPage).center());
    EXPECT_EQ(grid->TopRow(), 2 + page);
    mouseClick(b, part(b, QStyle::SC_ScrollBarSubLine).center());
    EXPECT_EQ(grid->TopRow(), 1 + page);
    // The bar must follow the grid after the clicks, otherwise the next drag would start from a
    // stale thumb.
    EXPECT_EQ(b->value(), grid->TopRow());
}

// Follows one drag through its three stages: a press alone shows no hint, a move shows the hint
// and calls the handler, and the release hides the hint and leaves the grid at the column hinted
// last.
TEST_F(ScrollTest, DraggingTheHorizontalThumbHintsTheTargetColumnUntilReleased)
{
    grid->SetColCount(40);
    grid->SetScrollBars(ssHorizontal);
    grid->SetScrollHints(shHorizontal);
    std::vector<int> hinted;
    grid->OnScrollHint = [&](TObject *Sender, int Index, QString &Text) {
        EXPECT_EQ(Sender, grid);
        hinted.push_back(Index);
    };
    QScrollBar *b = bar(false);
    const QPoint from = part(b, QStyle::SC_ScrollBarSlider).center();
    mousePress(b, from);
    EXPECT_FALSE(grid->ScrollHintShown());
    mouseMove(b, from + QPoint(80, 0), Qt::LeftButton);
    ASSERT_TRUE(grid->ScrollHintShown());
    ASSERT_FALSE(hinted.empty());
    // The last index reported is kept because the caption, and after the release LeftCol, must
    // both agree with it. The exact column depends on the style's thumb size, so the test only
    // demands that it lies beyond the first normal column.
    const int target = hinted.back();
    EXPECT_GT(target, 1);
    EXPECT_EQ(grid->ScrollHintWindow()->Caption(), QStringLiteral("Col : %1").arg(target));
    EXPECT_TRUE(grid->ScrollHintWindow()->Visible());
    mouseRelease(b, from + QPoint(80, 0));
    EXPECT_FALSE(grid->ScrollHintShown());
    EXPECT_FALSE(grid->ScrollHintWindow()->Visible());
    EXPECT_EQ(grid->LeftCol(), target);

    // The handler may rewrite the text; a vertical drag hints nothing with shHorizontal.
    grid->OnScrollHint = [](TObject *, int Index, QString &Text) { Text = QStringLiteral("column %1").arg(Index); };
    // The first drag moved the thumb, so its centre is read again; the old point could fall on the
    // track and page instead of dragging.
    const QPoint again = part(b, QStyle::SC_ScrollBarSlider).center();
    mousePress(b, again);
    mouseMove(b, again - QPoint(40, 0), Qt::LeftButton);
    EXPECT_TRUE(grid->ScrollHintWindow()->Caption().startsWith(QStringLiteral("column ")));
    mouseRelease(b, again - QPoint(40, 0));
}

TEST_F(ScrollTest, VerticalHintsNameTheRow)
{
    grid->SetRowCount(60);
    grid->SetScrollBars(ssVertical);
    grid->SetScrollHints(shBoth);
    QScrollBar *b = bar(true);
    const QPoint from = part(b, QStyle::SC_ScrollBarSlider).center();
    mousePress(b, from);
    mouseMove(b, from + QPoint(0, 60), Qt::LeftButton);
    // Only the prefix is compared, since the row reached by 60 pixels depends on how long the
    // style makes the track.
    EXPECT_TRUE(grid->ScrollHintWindow()->Caption().startsWith(QStringLiteral("Row : ")));
    mouseRelease(b, from + QPoint(0, 60));
    EXPECT_FALSE(grid->ScrollHintShown());
}

// Drives the bar that stands in a cell through its own widget and checks that three things stay in
// step: the bar's position, the index stored in the cell's graphic and the event sent to the
// program.
TEST_F(ScrollTest, TheInCellScrollBarStepsByTenAndReportsItsCell)
{
    grid->SetColCount(5);
    grid->SetRowCount(6);
    TCellGraphic *g = grid->CreateCellGraphic(2, 3);
    g->SetCellType(ctScrollbar);
    g->SetCellErrFrom(100);
    TScrollBar *sb = grid->CellScrollBar();
    ASSERT_NE(sb, nullptr);
    // The grid keeps the cell its bar stands for in these two fields. They are set by hand here,
    // and the report must name this cell, column 2 and row 3.
    grid->FScrollCol = 2;
    grid->FScrollRow = 3;
    sb->SetParams(0, 0, 100);
    // The bar needs a real size before its arrows can be clicked, because the style computes their
    // places from the widget's rectangle.
    sb->SetBounds(0, 0, 17, 120);
    sb->SetVisible(true);

    struct TReport
    {
        int Col, Row, Pos, Min, Max;
    };
    std::vector<TReport> reports;
    grid->OnScrollCell = [&](TObject *, int ACol, int ARow, int Pos, int Min, int Max) {
        reports.push_back({ACol, ARow, Pos, Min, Max});
    };
    auto *qb = static_cast<QScrollBar *>(sb->Widget());
    mouseClick(qb, part(qb, QStyle::SC_ScrollBarAddLine).center());
    // An ASSERT, because the lines below read reports[0], which would be out of bounds if nothing
    // had been reported.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Col, 2);
    EXPECT_EQ(reports[0].Row, 3);
    EXPECT_EQ(reports[0].Pos, 10);
    EXPECT_EQ(reports[0].Min, 0);
    EXPECT_EQ(reports[0].Max, 100);
    EXPECT_EQ(g->CellIndex(), 10);
    EXPECT_EQ(sb->Position(), 10);

    mouseClick(qb, part(qb, QStyle::SC_ScrollBarSubLine).center());
    EXPECT_EQ(g->CellIndex(), 0);
    ASSERT_EQ(reports.size(), 2u);

    // At its maximum a line down changes nothing and reports nothing.
    sb->SetPosition(100);
    // Position and cell index are both moved to 100, so the bar and the graphic agree before the
    // click. The count of 2 checked afterwards also shows that setting the position from code sent
    // no report.
    g->SetCellIndex(100);
    mouseClick(qb, part(qb, QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(g->CellIndex(), 100);
    EXPECT_EQ(sb->Position(), 100);
}

TEST_F(ScrollTest, TheDialogCodeWantsCharactersWithoutEditing)
{
    // The plain grid wants characters only for editing; this grid wants them for its search
    // keys as well.
    TGridOptions o = grid->Options();
    // With goEditing out, editing can no longer be the reason for the DLGC_WANTCHARS bit tested
    // below.
    o.Exclude(goEditing);
    grid->SetOptions(o);
    EXPECT_TRUE(grid->Perform(WM_GETDLGCODE) & DLGC_WANTCHARS);
}

TEST_F(ScrollTest, ScreenPointsMapToCellsAndSizingBordersAreFound)
{
    grid->SetColCount(5);
    grid->SetRowCount(5);
    TGridOptions o = grid->Options();
    o.Include(goColSizing);
    o.Include(goRowSizing);
    grid->SetOptions(o);
    const TRect c = grid->CellRect(2, 1);
    // Neither start value is a cell index or the -1 expected for a miss, so a call that left the
    // variables untouched would fail the checks.
    int col = -9, row = -9;
    grid->ScreenToCell(grid->ClientToScreen(TPoint(c.Left + 5, c.Top + 5)), col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    // Five columns of the default width end well before the right edge of the 500 pixel grid, so
    // this corner lies beyond the last cell and maps to column -1.
    grid->ScreenToCell(grid->ClientToScreen(TPoint(grid->ClientWidth() - 2, grid->ClientHeight() - 2)), col, row);
    EXPECT_EQ(col, -1);

    // h is the header cell of column 2 and f the fixed cell of row 2; the cases probe their edges
    // and middles.
    const TRect h = grid->CellRect(2, 0);
    const TRect f = grid->CellRect(0, 2);
    const struct
    {
        int X, Y;
        bool On;
    } cases[] = {
        {h.Right - 2, h.Top + 5, true},          // header, right edge
        {h.Left + 2, h.Top + 5, true},           // header, left edge
        {(h.Left + h.Right) / 2, h.Top + 5, false}, // header, middle
        {f.Left + 5, f.Bottom - 2, true},        // fixed column, bottom edge
        {f.Left + 5, (f.Top + f.Bottom) / 2, false},
        {c.Right - 1, (c.Top + c.Bottom) / 2, true}, // row 1 is still at most FixedRows
    };
    for (const auto &k : cases)
        EXPECT_EQ(grid->IsOnSizingBorder(k.X, k.Y), k.On) << k.X << "," << k.Y;
    // Cell (3, 3) lies outside both the fixed row and the fixed column, so even its corner is no
    // sizing border, although both sizing options are on.
    const TRect n = grid->CellRect(3, 3);
    EXPECT_FALSE(grid->IsOnSizingBorder(n.Right - 1, n.Bottom - 1));
}

TEST_F(ScrollTest, TheSlimControlsReplaceTheScrollBarsInTheMetroLook)
{
    grid->SetScrollType(ssMetro);
    ASSERT_NE(grid->VScrollControl(), nullptr);
    ASSERT_NE(grid->HScrollControl(), nullptr);
    EXPECT_EQ(grid->ScrollBars(), ssNone);
    EXPECT_EQ(grid->VScrollControl()->Width(), 6);
    EXPECT_EQ(grid->VScrollControl()->Align(), alRight);
    EXPECT_EQ(grid->HScrollControl()->Height(), 6);
    EXPECT_EQ(grid->HScrollControl()->Align(), alBottom);
    EXPECT_EQ(grid->VScrollControl()->Direction(), sdVertical);
    // The pointer is kept to show that going to ssNormal and back reuses the control instead of
    // creating another.
    TScrollControl *v = grid->VScrollControl();
    grid->SetScrollType(ssNormal);
    grid->SetScrollType(ssMetro);
    EXPECT_EQ(grid->VScrollControl(), v);
    // No flat bars on this platform: the flag stays off.
    grid->SetScrollType(ssFlat);
    EXPECT_FALSE(grid->IsFlat());
}

// The grid and the control get fixed sizes so that thumb positions come out as whole numbers: 100
// rows, ten of them visible, on a control 220 pixels high.
TEST_F(ScrollTest, TheSlimVerticalControlPagesAndDragsTheRows)
{
    grid->SetScrollBars(ssNone);
    grid->SetRowCount(100);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(20);
    grid->SetRowHeights(0, 20);
    // Ten visible rows below the fixed one.
    grid->SetHeight(20 + 10 * 20 + 10 * grid->GridLineWidth() + 5 + (grid->Height() - grid->ClientHeight()));
    ASSERT_EQ(grid->VisibleRowCount(), 10);
    grid->SetScrollType(ssMetro);
    TScrollControl *v = grid->VScrollControl();
    // The alignment has to go first, or the control would stay docked at the right edge and not
    // keep the bounds set next.
    v->SetAlign(alNone);
    v->SetBounds(0, 0, 6, 220);
    grid->SetTopRow(1);

    int start = 0, len = 0;
    v->ThumbGeometry(start, len);
    // The track is the 200 pixels from 20 on, and the first normal row puts the thumb at its top.
    // Ten of 100 rows give a length of 10 / 100 * 200 = 20.
    EXPECT_EQ(start, 20);
    EXPECT_EQ(len, 20);

    // Below the thumb: a page down; never past the last page.
    mouseClick(v->Widget(), QPoint(3, 200));
    EXPECT_EQ(grid->TopRow(), 11);
    grid->SetTopRow(85);
    v->ThumbGeometry(start, len);
    // A full page from row 85 would end at 95, but the last page starts at 100 - 10 = 90. The min
    // keeps the click inside the control, whose last pixel row is 219.
    mouseClick(v->Widget(), QPoint(3, std::min(start + len + 5, 219)));
    EXPECT_EQ(grid->TopRow(), 90);
    // Above it: a page up, not above the first normal row.
    grid->SetTopRow(5);
    v->ThumbGeometry(start, len);
    mouseClick(v->Widget(), QPoint(3, start - 2));
    EXPECT_EQ(grid->TopRow(), 1);

    // Dragging the thumb moves rows in proportion to the track.
    v->ThumbGeometry(start, len);
    // Five pixels into the thumb, so the press grabs it; a press outside it would page. The 40
    // pixels moved are 40 / 200 of the track, or 20 rows, which takes the top row from 1 to 21.
    mousePress(v->Widget(), QPoint(3, start + 5));
    mouseMove(v->Widget(), QPoint(3, start + 5 + 40), Qt::LeftButton);
    mouseRelease(v->Widget(), QPoint(3, start + 5 + 40));
    EXPECT_EQ(grid->TopRow(), 1 + int(std::nearbyint(40.0 / 200.0 * 100)));
}
