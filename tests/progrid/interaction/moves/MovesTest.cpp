// Moving columns and rows: what travels with them, a synchronised partner, the user's drags,
// columns found by their place of origin or header, and cell hints.
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "tests/common/InputEvents.h"
#include "tests/progrid/core/grid/GridFixture.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A grid of n columns and rows whose cells name their column of origin ("c3") and row ("r2").
void Label(TProStringGrid &g, int cols, int rows)
{
    // The counts come first because the loops below write into every column up to cols and every
    // row up to rows.
    g.SetColCount(cols);
    g.SetRowCount(rows);
    for (int c = 0; c < cols; ++c) {
        // Row 0 gets the bare name, without a row suffix, so Header() can be compared with a plain
        // list such as c0, c1, c2. A text keeps its name wherever a move takes it, which is how
        // the tests tell where a column or row came from.
        g.SetCells(c, 0, QString("c%1").arg(c));
        for (int r = 1; r < rows; ++r)
            g.SetCells(c, r, QString("c%1r%2").arg(c).arg(r));
    }
}

// The header row as shown (cells are addressed by real column).
QStringList Header(TProStringGrid &g)
{
    QStringList out;
    // ColCount() counts the shown columns, so c runs over display positions and RealColIndex turns
    // each into the index Cells expects. With c2 hidden out of six columns the result has five
    // entries and skips c2.
    for (int c = 0; c < g.ColCount(); ++c)
        out << g.Cells(g.RealColIndex(c), 0);
    return out;
}

// Widths are read by display position without RealColIndex, unlike the texts in Header().
// Comparing the two lists shows whether a width went with its column or stayed at its place.
std::vector<int> Widths(TProStringGrid &g)
{
    std::vector<int> w;
    for (int c = 0; c < g.ColCount(); ++c)
        w.push_back(g.ColWidths(c));
    return w;
}

} // namespace

// ---- Column references follow a move -------------------------------------------------------------

TEST(ColumnMoved, SortColumnFollowsTheMovedColumn)
{
    struct Case {
        // before is the sort column ahead of the move, after the one expected behind it.
        int from, to, before, after;
    };
    // The moved column lands on to, the columns in between step by one towards the gap, and those
    // outside the range stay. For 2->5 that gives 3 to 2, 4 to 3 and 5 to 4, while 1 and 6 are
    // untouched; 5->2 shifts the other way, 2 to 3, 3 to 4, 4 to 5.
    const Case cases[] = {{2, 5, 2, 5}, {2, 5, 3, 2}, {2, 5, 4, 3}, {2, 5, 5, 4}, {2, 5, 6, 6}, {2, 5, 1, 1},
                          {5, 2, 5, 2}, {5, 2, 2, 3}, {5, 2, 3, 4}, {5, 2, 4, 5}, {5, 2, 6, 6}, {5, 2, 1, 1}};
    for (const Case &k : cases) {
        // A fresh grid for each case, so that no earlier move or sort column shifts the numbers.
        TTestGrid g;
        Label(g, 8, 3);
        g.SortSettings()->SetColumn(k.before);
        g.MoveColumn(k.from, k.to);
        EXPECT_EQ(g.SortSettings()->Column(), k.after) << k.from << "->" << k.to << " column " << k.before;
    }
}

TEST(ColumnMoved, IndexSortEntriesKeepTheirDirection)
{
    TTestGrid g;
    Label(g, 8, 3);
    g.SortSettings()->SetIndexShow(true);
    // The entries are chosen to cover the three outcomes of the move 3->1: column 3 is the one
    // moved and becomes 1, column 6 lies outside the range and stays, column 1 is pushed aside to
    // 2. The order of the entries, which is their sort priority, must not change.
    g.SortIndexes()->AddIndex(3, false);
    g.SortIndexes()->AddIndex(6, true);
    g.SortIndexes()->AddIndex(1, true);
    g.MoveColumn(3, 1);
    EXPECT_EQ(g.SortIndexes()->GetSortColumns(0), 1);
    EXPECT_FALSE(g.SortIndexes()->GetSortDirections(0)) << "still descending";
    EXPECT_EQ(g.SortIndexes()->GetSortColumns(1), 6);
    EXPECT_EQ(g.SortIndexes()->GetSortColumns(2), 2);
    EXPECT_TRUE(g.SortIndexes()->GetSortDirections(2));

    // Without IndexShow the entries are not the grid's concern.
    g.SortSettings()->SetIndexShow(false);
    // Entry 0 names column 1, the very column being moved. If the entries were still followed it
    // would read 4 afterwards.
    g.MoveColumn(1, 4);
    EXPECT_EQ(g.SortIndexes()->GetSortColumns(0), 1);
}

// The base grid and the derived grid could each adjust the current column, so the numbers are
// picked to expose a double shift. With the cell on column 4, the move 2->5 gives 3; applying the
// same shift again would give 2.
TEST(ColumnMoved, TheCurrentColumnFollowsOnce)
{
    TTestGrid g;
    Label(g, 8, 4);
    g.FocusCell(2, 2);
    g.MoveColumn(2, 5);
    EXPECT_EQ(g.Col(), 5);
    EXPECT_EQ(g.Row(), 2);
    g.FocusCell(4, 1);
    g.MoveColumn(2, 5);
    EXPECT_EQ(g.Col(), 3);
    // This move passes the current column from right to left: it stands at 3, inside 1 to 6, and
    // is pushed up to 4.
    g.MoveColumn(6, 1);
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Selection().Left, 4) << "the selection goes with the current cell";
    EXPECT_EQ(g.Selection().Right, 4);
}

TEST(ColumnMoved, WidthsStayOrGoByEnhRowColMove)
{
    TTestGrid g;
    Label(g, 6, 3);
    // Each column gets a width of its own, 40, 50, 60, 70, 80, 90, so that any exchange shows up
    // in the list.
    for (int c = 0; c < 6; ++c)
        g.SetColWidths(c, 40 + 10 * c);
    const std::vector<int> before = Widths(g);

    g.SetEnhRowColMove(false);
    g.MoveColumn(1, 4);
    EXPECT_EQ(Widths(g), before) << "the widths stay with the display positions";
    EXPECT_EQ(Header(g), QStringList({"c0", "c2", "c3", "c4", "c1", "c5"}));
    EXPECT_FALSE(g.ColMoveFlg);

    g.SetEnhRowColMove(true);
    // The texts return to their first order, but the widths do not. The earlier move left 80 at
    // position 4, where c1 then stood; now c1 takes that 80 to position 1, and 50, 60 and 70 each
    // step one place to the right.
    g.MoveColumn(4, 1);
    EXPECT_EQ(Header(g), QStringList({"c0", "c1", "c2", "c3", "c4", "c5"}));
    EXPECT_EQ(Widths(g), std::vector<int>({40, 80, 50, 60, 70, 90})) << "the width of position 4 went along";
    EXPECT_TRUE(g.ColMoveFlg);
}

TEST(ColumnMoved, IndicesOutsideTheGridAreRefused)
{
    TTestGrid g;
    Label(g, 4, 3);
    // Four columns have the indices 0 to 3, so 4 is the first one outside. The refusal must come
    // before anything is changed, which the header check at the end confirms.
    EXPECT_THROW(g.MoveColumn(1, 4), EInvalidGridOperation);
    EXPECT_THROW(g.MoveRow(-1, 2), EInvalidGridOperation);
    EXPECT_EQ(Header(g), QStringList({"c0", "c1", "c2", "c3"}));
}

// ---- Hidden columns and rows ---------------------------------------------------------------------

TEST(ColumnMoved, HiddenColumnsAndRowsKeepTheirCells)
{
    // Both settings run through the same checks, since EnhRowColMove concerns widths and heights
    // and must make no difference to texts, hidden state or sort column.
    for (bool enh : {true, false}) {
        TTestGrid g;
        Label(g, 6, 5);
        g.SetEnhRowColMove(enh);
        g.HideColumn(2);
        g.HideRow(3);
        // The sort column is a real index: 3 is c3, although c3 is shown at position 2 while c2 is
        // hidden.
        g.SortSettings()->SetColumn(3);
        ASSERT_EQ(Header(g), QStringList({"c0", "c1", "c3", "c4", "c5"}));

        int fromEvent = -1, toEvent = -1;
        g.OnColumnMoved = [&](TObject *, int f, int t) { fromEvent = f, toEvent = t; };
        // MoveColumn takes display positions. With c2 hidden, position 1 is real column 1 and
        // position 3 is c4 at real column 4, so the real move is 1->4 and the real order becomes
        // c0, c2, c3, c4, c1, c5. The hidden c2 slides from real column 2 to 1 and has to take its
        // hidden state along.
        g.MoveColumn(1, 3); // c1 goes behind c4
        EXPECT_EQ(Header(g), QStringList({"c0", "c3", "c4", "c1", "c5"})) << enh;
        EXPECT_EQ(fromEvent, 1) << "the event names real columns";
        EXPECT_EQ(toEvent, 4);
        EXPECT_EQ(g.SortSettings()->Column(), 2) << "c3 now stands at real column 2";

        // The row is shown again before its texts are read. They are addressed by real column, so
        // c2, still hidden at this point, counts: c4 is at 3 and c1 at 4.
        g.UnHideRow(3);
        EXPECT_EQ(g.Cells(3, 3), "c4r3") << "the hidden row's texts moved too";
        EXPECT_EQ(g.Cells(4, 3), "c1r3");
        g.UnHideColumnsAll();
        EXPECT_EQ(Header(g), QStringList({"c0", "c2", "c3", "c4", "c1", "c5"})) << "c2 stayed hidden until now";
        EXPECT_EQ(g.Cells(1, 3), "c2r3");
    }
}

// With EnhRowColMove off the widths of shown columns stay at their positions, but the width saved
// for a hidden column belongs to that column. c2 slides to real column 1, so showing it again must
// bring back 44 there, not the 33 set for c1.
TEST(ColumnMoved, AHiddenColumnKeepsItsFlagAndSavedWidth)
{
    TTestGrid g;
    Label(g, 6, 3);
    g.SetColWidths(1, 33);
    g.SetColWidths(2, 44);
    g.HideColumn(2);
    g.SetEnhRowColMove(false);
    g.MoveColumn(1, 3); // c1 jumps over the hidden c2
    EXPECT_EQ(Header(g), QStringList({"c0", "c3", "c4", "c1", "c5"}));
    g.UnHideColumnsAll();
    EXPECT_EQ(Header(g), QStringList({"c0", "c2", "c3", "c4", "c1", "c5"}));
    EXPECT_EQ(g.ColWidths(1), 44);
}

// ---- Rows ------------------------------------------------------------------------------------------

TEST(RowMoved, TheEventFiresOnceAfterTheHeights)
{
    TTestGrid g;
    Label(g, 3, 8);
    // Heights run from 20 to 27, so a height tells which row it came from: 23 belongs to row 3.
    for (int r = 0; r < 8; ++r)
        g.SetRowHeights(r, 20 + r);
    std::vector<std::pair<int, int>> events;
    int heightAtEvent = -1;
    QString textAtEvent;
    // The handler reads the grid while the event is running. It must already find the moved row
    // complete at its target, both height and text, because user code may rely on either.
    g.OnRowMoved = [&](TObject *, int f, int t) {
        events.push_back({f, t});
        heightAtEvent = g.RowHeights(6);
        textAtEvent = g.Cells(1, 6);
    };
    g.FocusCell(1, 3);
    g.MoveRow(3, 6);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(3, 6));
    EXPECT_EQ(heightAtEvent, 23);
    EXPECT_EQ(textAtEvent, "c1r3");
    // Rows differ from columns here: the current column follows its column through a move, while
    // the current row keeps its number and so shows the text of the next row, r4.
    EXPECT_EQ(g.Row(), 3) << "the current row stays where it was";
    EXPECT_EQ(g.Cells(1, 3), "c1r4");
    EXPECT_TRUE(g.ColMoveFlg);

    g.SetEnhRowColMove(false);
    // Row 2 had height 22 and was outside the first move 3->6. The text of r3 comes back up to row
    // 2, yet its height of 23 stays behind at row 6.
    g.MoveRow(6, 2);
    EXPECT_EQ(g.RowHeights(2), 22) << "without EnhRowColMove the heights stay";
    EXPECT_EQ(g.Cells(1, 2), "c1r3");
    EXPECT_EQ(events.size(), 2u);
}

TEST(RowMoved, TheFixedFooterRowStaysLast)
{
    TForm form{nullptr};
    auto *g = new TTestGrid(&form);
    g->SetParent(&form);
    Label(*g, 3, 6);
    g->FloatingFooter()->SetVisible(true);
    int events = 0;
    g->OnRowMoved = [&](TObject *, int, int) { ++events; };
    // With the footer visible the last row, index 5 of 6, is fixed. A move onto it is dropped
    // quietly, with no exception and no event, unlike an index outside the grid, which throws.
    g->MoveRow(2, 5);
    EXPECT_EQ(g->Cells(1, 2), "c1r2");
    EXPECT_EQ(g->Cells(1, 5), "c1r5");
    EXPECT_EQ(events, 0);
    g->MoveRow(2, 4);
    EXPECT_EQ(g->Cells(1, 4), "c1r2") << "any other row moves";
    EXPECT_EQ(events, 1);
}

// ---- Synchronised grids ------------------------------------------------------------------------------

// Two grids in step with each other: whichever goes first, the other forgets it, also after it
// was let go on one side only.
TEST(SyncedMoves, AGridGoneIsForgottenByItsPartner)
{
    // The second pass clears b's own link first. When b is then destroyed, its Grid() no longer
    // leads to a, so a must be told by some way other than b's current partner; otherwise a would
    // keep a pointer to a dead grid.
    for (bool unsyncFirst : {false, true}) {
        // a is created outside the inner block and b inside it, so b is destroyed first while a
        // still names it as partner.
        auto a = std::make_unique<TTestGrid>();
        {
            TTestGrid b;
            a->SyncGrid()->SetGrid(&b);
            b.SyncGrid()->SetGrid(a.get());
            if (unsyncFirst)
                b.SyncGrid()->SetGrid(nullptr);
        }
        EXPECT_EQ(a->SyncGrid()->Grid(), nullptr) << unsyncFirst;
    }
}

TEST(SyncedMoves, EachGridMovesOnce)
{
    TTestGrid a, b;
    Label(a, 5, 4);
    Label(b, 5, 4);
    // The link is set up in both directions with both options on. A move in a moves b, and b in
    // turn has a as its partner, so the move has to stop there instead of coming back. Counting
    // the events of both grids shows one move each.
    a.SyncGrid()->SetGrid(&b);
    a.SyncGrid()->SetMoveColumn(true);
    a.SyncGrid()->SetMoveRow(true);
    b.SyncGrid()->SetGrid(&a);
    b.SyncGrid()->SetMoveColumn(true);
    b.SyncGrid()->SetMoveRow(true);
    int movesA = 0, movesB = 0, rowsA = 0, rowsB = 0;
    a.OnColumnMoved = [&](TObject *, int, int) { ++movesA; };
    b.OnColumnMoved = [&](TObject *, int, int) { ++movesB; };
    a.OnRowMoved = [&](TObject *, int, int) { ++rowsA; };
    b.OnRowMoved = [&](TObject *, int, int) { ++rowsB; };

    a.MoveColumn(1, 3);
    EXPECT_EQ(movesA, 1);
    EXPECT_EQ(movesB, 1);
    EXPECT_EQ(Header(a), QStringList({"c0", "c2", "c3", "c1", "c4"}));
    EXPECT_EQ(Header(b), Header(a));

    // The row move starts from the other grid, so the link is tested from both ends.
    b.MoveRow(1, 3);
    EXPECT_EQ(rowsA, 1);
    EXPECT_EQ(rowsB, 1);
    EXPECT_EQ(a.Cells(0, 3), "c0r1");
    EXPECT_EQ(b.Cells(0, 3), "c0r1");

    // Without the option the partner stays as it is; a partner without the column is left alone.
    a.SyncGrid()->SetMoveColumn(false);
    a.MoveColumn(1, 2);
    EXPECT_EQ(movesB, 1);
    a.SyncGrid()->SetMoveColumn(true);
    // b now has columns 0 to 2, so the source index 4 does not exist there. Called on b directly
    // such a move would throw; coming from the partner it must be skipped, while a still completes
    // its own move.
    b.SetColCount(3);
    EXPECT_NO_THROW(a.MoveColumn(4, 1));
    EXPECT_EQ(movesB, 1);
    EXPECT_EQ(a.Cells(1, 0), "c4");
}

// ---- The user's drags ------------------------------------------------------------------------------

class DragTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 700, 400);
        grid = new TTestGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 600, 300);
        grid->SetScrollBars(ssNone);
        Label(*grid, 6, 6);
        // These options let a press on a fixed cell start a drag of its column or row.
        grid->SetOptions(grid->Options() + goColMoving + goRowMoving);
    }

    // Gives the middle of a cell in the grid's client coordinates, well clear of the borders,
    // where a press could be taken for resizing. Cells are named by column, then row.
    QPoint centre(int c, int r) const
    {
        const TRect R = grid->CellRect(c, r);
        return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }
    // Plays a whole drag on the client widget. The move to the halfway point comes before the one
    // to the target, so the grid sees the mouse travel with the button held before the release
    // drops the column or row.
    void drag(QPoint from, QPoint to)
    {
        QWidget *w = grid->ClientWidget();
        mousePress(w, from);
        mouseMove(w, (from + to) / 2, Qt::LeftButton);
        mouseMove(w, to, Qt::LeftButton);
        mouseRelease(w, to);
    }

    TForm form{nullptr};
    TTestGrid *grid = nullptr;
};

TEST_F(DragTest, ADraggedHeaderMovesTheColumnAndWhatFollowsIt)
{
    // Widths are 50, 55, 60 and so on, so 55 marks c1 wherever it ends up.
    for (int c = 0; c < 6; ++c)
        grid->SetColWidths(c, 50 + 5 * c);
    grid->FocusCell(1, 2);
    grid->SortSettings()->SetColumn(2);
    int events = 0;
    grid->OnColumnMoved = [&](TObject *, int, int) { ++events; };

    drag(centre(1, 0), centre(3, 0));
    EXPECT_EQ(Header(*grid), QStringList({"c0", "c2", "c3", "c1", "c4", "c5"}));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(grid->Col(), 3) << "moved once, by the drag";
    // The sort column was c2 at 2, and the drag 1->3 pushes it down to 1.
    EXPECT_EQ(grid->SortSettings()->Column(), 1);
    EXPECT_EQ(grid->ColWidths(3), 55) << "the dragged column's width went with it";
    // The two lookups are inverse: position 3 holds the column of origin 1, and origin 1 is found
    // at position 3. GetOriginalCells goes by origin, so it still reads c1r2 although that text
    // now stands in column 3.
    EXPECT_EQ(grid->ColumnAtPosition(3), 1);
    EXPECT_EQ(grid->ColumnPosition(1), 3);
    EXPECT_EQ(grid->GetOriginalCells(1, 2), "c1r2");
}

TEST_F(DragTest, ADraggedRowFiresOneEvent)
{
    std::vector<std::pair<int, int>> events;
    grid->OnRowMoved = [&](TObject *, int f, int t) { events.push_back({f, t}); };
    // The drag goes upwards in the fixed column. r4 takes row 2, and r2 and r3 each move down by
    // one, so row 3 shows r2.
    drag(centre(0, 4), centre(0, 2));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(4, 2));
    EXPECT_EQ(grid->Cells(2, 2), "c2r4");
    EXPECT_EQ(grid->Cells(2, 3), "c2r2");
}

TEST_F(DragTest, ARowTheBaseGridMovedOntoTheFixedFooterRowGoesBack)
{
    grid->FloatingFooter()->SetVisible(true);
    // Height 30 and the current row mark row 2. The qualified call below bypasses the derived
    // grid's own refusal, so both have already gone to row 5 when the grid reacts. It must undo
    // both and leave the texts and the event alone.
    grid->SetRowHeights(2, 30);
    grid->FocusCell(1, 2);
    int events = 0;
    grid->OnRowMoved = [&](TObject *, int, int) { ++events; };
    // What the base grid's own drag does: heights and the current row move before the grid hears.
    grid->TCustomGrid::MoveRow(2, 5);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(grid->Cells(1, 2), "c1r2");
    EXPECT_EQ(grid->Cells(1, 5), "c1r5");
    EXPECT_EQ(grid->RowHeights(2), 30);
    EXPECT_EQ(grid->Row(), 2);
}

// ---- Column order --------------------------------------------------------------------------------

TEST(ColumnOrder, PositionsOfOrigin)
{
    TTestGrid g;
    Label(g, 5, 3);
    EXPECT_EQ(g.ColumnPosition(3), 3);
    // ColumnPosition answers from an empty order as if no column had moved. ColumnAtPosition does
    // fill the order, one entry for each of the five columns, so the sequence of these calls
    // matters to the counts.
    EXPECT_EQ(g.ColumnOrder()->Count(), 0) << "asking for a position fills nothing";
    EXPECT_EQ(g.ColumnAtPosition(3), 3);
    EXPECT_EQ(g.ColumnOrder()->Count(), 5);

    // The order of origin is now 0, 2, 3, 1, 4. Origin 3 stands at position 2, which is why the
    // write to original column 3 below shows up in cell column 2.
    g.MoveColumn(1, 3);
    EXPECT_EQ(g.ColumnAtPosition(3), 1);
    EXPECT_EQ(g.ColumnPosition(1), 3);
    EXPECT_EQ(g.ColumnPosition(3), 2);
    EXPECT_EQ(g.GetOriginalCells(1, 2), "c1r2");
    g.SetOriginalCells(3, 1, "three");
    EXPECT_EQ(g.Cells(2, 1), "three");

    // Columns added after the order was filled must get entries too. The new ones, 5 and 6, count
    // as their own origin, and the earlier move 1->3 is kept.
    g.SetColCount(7);
    g.SetCells(6, 1, "new");
    EXPECT_EQ(g.GetOriginalCells(6, 1), "new");
    EXPECT_EQ(g.ColumnAtPosition(6), 6);
    EXPECT_EQ(g.ColumnPosition(5), 5);
    EXPECT_THROW(g.ColumnAtPosition(7), Exception) << "a position beyond every column";
}

TEST(ColumnOrder, FindingAColumnByItsHeader)
{
    TTestGrid g;
    Label(g, 6, 3);
    g.SetCells(4, 0, "Site");
    g.SetCells(5, 0, "Site");
    g.SetCells(2, 0, "Hidden");
    g.HideColumn(2);
    // The result is a real column index, and hidden columns are searched as well. Site is found at
    // 4, though it is shown at position 3; of two equal headers the first wins. Case matters, and
    // -1 means no match.
    EXPECT_EQ(g.ColumnByHeader("Hidden"), 2);
    EXPECT_EQ(g.ColumnByHeader("Site"), 4);
    EXPECT_EQ(g.ColumnByHeader("site"), -1);
    EXPECT_EQ(g.ColumnByHeader("nowhere"), -1);
}

TEST(ColumnOrder, GroupingTakesAPositionAway)
{
    TTestGrid plain, grouped;
    // Both grids get the same content and order, so the ungrouped one serves as the yardstick. The
    // repeated values a, a, b, b give column 2 something to group by.
    for (TTestGrid *g : {&plain, &grouped}) {
        Label(*g, 6, 5);
        g->SetCells(2, 1, "a");
        g->SetCells(2, 2, "a");
        g->SetCells(2, 3, "b");
        g->SetCells(2, 4, "b");
        g->SetColumnOrder();
    }
    grouped.Group(2);
    ASSERT_EQ(grouped.GroupColumn(), 2);
    // The grouped column 2 no longer takes up a position. Columns behind it move one place
    // forward, so column 4 is at 3, while column 1 in front keeps its place. Seen the other way,
    // position 3 now holds column 4 instead of 3.
    EXPECT_EQ(grouped.ColumnPosition(4), plain.ColumnPosition(4) - 1);
    EXPECT_EQ(grouped.ColumnPosition(1), plain.ColumnPosition(1));
    EXPECT_EQ(grouped.ColumnAtPosition(3), plain.ColumnAtPosition(3) + 1);
}

// ---- Cell hints --------------------------------------------------------------------------------------

class HintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 500, 300);
        grid = new TTestGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetColCount(4);
        grid->SetRowCount(5);
        grid->SetDefaultColWidth(60);
    }

    // What the grid answers for a hint at the centre of the cell.
    THintInfo ask(int c, int r, QString start = QString())
    {
        const TRect R = grid->CellRect(c, r);
        THintInfo info;
        info.CursorPos = Point((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        info.HintStr = start;
        // Red is filled in beforehand so that the grid's own hint colour can be seen to replace
        // it.
        info.HintColor = clRed;
        // The message carries a pointer to the local info, and the grid writes its answer straight
        // into it. The return value is kept in result for tests that check it.
        result = grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    }

    TForm form{nullptr};
    TTestGrid *grid = nullptr;
    // Starts at -1 so that the expected answer 0 cannot come from a message that was not sent.
    LRESULT result = -1;
};

TEST_F(HintTest, ATooWideTextIsItsCellsHint)
{
    const QString html = "<b>a rather long text for its cell</b>";
    grid->SetCells(1, 1, html);
    // Columns are 60 wide: the long text in column 1 does not fit, this one does.
    grid->SetCells(2, 1, "<b>fits</b>");
    grid->SetHintShowLargeText(true);

    THintInfo info = ask(1, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(info.HintStr, "a rather long text for its cell");
    EXPECT_FALSE(info.HintWindowClass) << "plain text needs no HTML hint window";
    const TRect R = grid->CellRect(1, 1);
    // The hint sits at the top centre of the cell. CellRect is in client coordinates, while
    // HintPos is expected in screen coordinates.
    EXPECT_EQ(info.HintPos, grid->ClientToScreen(Point((R.Left + R.Right) / 2, R.Top)));
    EXPECT_EQ(info.HintColor, grid->HintColor());
    EXPECT_EQ(grid->LastHintPos(), Point(1, 1));

    EXPECT_EQ(ask(2, 1, "own").HintStr, "own") << "a text that fits leaves the grid's hint";

    // With HTMLHint on the tags stay in the text, so a window able to draw them must be named as
    // well. HintWindowClass is a factory here; calling it shows which type of window would be
    // made.
    grid->SetHTMLHint(true);
    info = ask(1, 1);
    EXPECT_EQ(info.HintStr, html);
    ASSERT_TRUE(info.HintWindowClass);
    THintWindow *w = info.HintWindowClass(&form);
    EXPECT_NE(dynamic_cast<THTMLHintWindow *>(w), nullptr);
    delete w;
    grid->SetUseInternalHintClass(false);
    EXPECT_FALSE(ask(1, 1).HintWindowClass);

    grid->SetHintShowLargeText(false);
    EXPECT_EQ(ask(1, 1).HintStr, "");
}

TEST_F(HintTest, CellTextsAsHints)
{
    grid->SetCells(1, 2, "<i>short</i>");
    // The cell holds the encoded form of a wide text; the hint must show the decoded characters.
    grid->SetCells(2, 2, EncodeWideCellText(QString(QChar(0x0416)) + "x"));
    grid->SetCells(0, 2, "fixed");
    grid->SetHintShowCells(true);
    EXPECT_EQ(ask(1, 2).HintStr, "short");
    EXPECT_EQ(ask(2, 2).HintStr, QString(QChar(0x0416)) + "x");
    EXPECT_EQ(ask(0, 2).HintStr, "") << "fixed cells are not hinted";
    grid->SetHTMLHint(true);
    EXPECT_EQ(ask(1, 2).HintStr, "<i>short</i>");

    // A comment cell's hint sits at its top-right corner.
    grid->AddComment(3, 3, "note");
    const TRect R = grid->CellRect(3, 3);
    // The comment alone must be enough to place the hint, so cell texts as hints are switched off.
    // The plain cell (3, 2) then shows the default place, centred and 6 pixels below the cell.
    grid->SetHintShowCells(false);
    EXPECT_EQ(ask(3, 3).HintPos, grid->ClientToScreen(Point(R.Right, R.Top)));
    const TRect P = grid->CellRect(3, 2);
    EXPECT_EQ(ask(3, 2).HintPos, grid->ClientToScreen(Point((P.Left + P.Right) / 2, P.Bottom + 6)));
}

TEST_F(HintTest, HintEventsHaveTheLastWord)
{
    grid->SetCells(1, 1, "abc");
    grid->SetHintShowCells(true);
    std::vector<std::pair<int, int>> asked;
    // The handler gets the row before the column; the pair is stored as column, row to match
    // ask(). The text arrives by reference already filled with the cell's text, so appending gives
    // abc!.
    grid->OnGridHint = [&](TObject *, int r, int c, QString &s) {
        asked.push_back({c, r});
        s += "!";
    };
    EXPECT_EQ(ask(1, 1).HintStr, "abc!");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1, 1));

    grid->OnGridWideHint = [](TObject *, int, int, QString &s) { s = QString(QChar(0x0416)) + "A"; };
    THintInfo info = ask(1, 1);
    // A wide hint is handed on as a marker followed by each 16-bit character split into high and
    // low byte: 0x0416 becomes 0x04, 0x16 and A becomes 0, A.
    EXPECT_EQ(info.HintStr, QString("|\\") + QChar(0x04) + QChar(0x16) + QChar(0) + QChar('A'));
    EXPECT_TRUE(info.HintWindowClass) << "a wide hint is painted by the HTML hint window";

    // The last row belongs to a visible footer.
    grid->FloatingFooter()->SetVisible(true);
    grid->FloatingFooter()->SetFooterStyle(fsColumnPreview);
    // The earlier questions have filled the list, so it is emptied to show that the footer row,
    // index 4 of 5, raises no event. The cell is still recorded as the last hint position.
    asked.clear();
    EXPECT_EQ(ask(1, 4, "own").HintStr, "own");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(grid->LastHintPos(), Point(1, 4));
}

TEST_F(HintTest, AnAnchorShowsItsTarget)
{
    // The wide column leaves room behind the link text, so that one point can lie on the link and
    // another past its end in the same cell.
    grid->SetColWidths(1, 200);
    grid->SetCells(1, 1, "<a href=\"https://example.org\">link text here</a>");
    grid->SetAnchorHint(true);
    QString seen;
    grid->OnAnchorHint = [&](TObject *, int, int, QString &a) {
        seen = a;
        a = "go: " + a;
    };
    const TRect R = grid->CellRect(1, 1);
    THintInfo info;
    info.CursorPos = Point(R.Left + 12, (R.Top + R.Bottom) / 2);
    grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(seen, "https://example.org");
    EXPECT_EQ(info.HintStr, "go: https://example.org");
    EXPECT_EQ(grid->LastAnchorHint(), "go: https://example.org");
    // The place follows the cursor, not the cell: from Left + 12 it is 8 pixels to the right and
    // 16 up.
    EXPECT_EQ(info.HintPos, grid->ClientToScreen(Point(R.Left + 20, (R.Top + R.Bottom) / 2 - 16)));

    // Off the link the anchor is not the hint.
    info = THintInfo();
    info.CursorPos = Point(R.Right - 3, (R.Top + R.Bottom) / 2);
    grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintStr, "");
}

TEST_F(HintTest, OutsideTheCellsOnlyTheColourIsSet)
{
    grid->SetHintShowCells(true);
    grid->SetHintColor(clYellow);
    THintInfo info;
    // Four columns of 60 end far left of x = 390, so the point is inside the grid but on no cell.
    // Text and position are given recognisable values to show that they come back untouched.
    info.CursorPos = Point(390, 190);
    info.HintPos = Point(7, 8);
    info.HintStr = "grid";
    grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintStr, "grid");
    EXPECT_EQ(info.HintPos, Point(7, 8));
    EXPECT_EQ(info.HintColor, clYellow);
}
