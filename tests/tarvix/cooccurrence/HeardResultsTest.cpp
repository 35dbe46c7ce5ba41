// What a screen reader hears of the co-occurrence results window, by keys alone: the page tabs
// reach the pages on view only and each page reached is told, a run shows the window again on its
// first page and says so, and the pair column table's cells are told on screen with their pair
// named at once.
#include "tests/common/ScreenReader.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/cooccurrence/Fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace heardresultstest {

class HeardResults : public CoOccurrenceFixture
{
protected:
    static TCoOccurrence *w() { return CoOccurrence; }

    // 14 species over 8 sites, 91 pairs, run 20 times with the default options (degenerate matrices
    // retained); Step runs while the window is on view, which shows modally.
    static void RunShown(const std::function<void()> &Step)
    {
        std::vector<std::vector<int>> rows;
        for (int r = 0; r < 14; ++r) {
            rows.emplace_back();
            for (int c = 0; c < 8; ++c)
                rows.back().push_back((r * 7 + c * 3) % 5 < 2 ? 1 : 0);
        }
        SetMatrix(rows);
        SetOptions("20", "4");
        bool shown = false;
        WhileShown(w(), [] { w()->Run(); }, [&] {
            shown = true;
            activateWindowOf(w()->Widget());
            Step();
        });
        EXPECT_TRUE(shown);
    }
};

TEST_F(HeardResults, ThePageTabsReachThePagesOnViewEachToldAndARunReopensOnTheFirst)
{
    TPageControl *pages = w()->PageControl1;
    QTabBar *tabs = pages->Tabs()->tabBar();
    TScreenReader reader;
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs);
    RunShown([&] {
        ASSERT_FALSE(w()->DegenerateSheet->TabVisible());
        QStringList onView;
        for (int i = 0; i < pages->PageCount(); ++i)
            if (pages->Pages(i)->TabVisible())
                onView << pages->Pages(i)->Caption();
        pages->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), tabs);
        ASSERT_EQ(reader.Say(bar), "Input Matrix");
        QStringList reached, heard;
        for (int i = 0; i < onView.size(); ++i) {
            userKey(Qt::Key_Right);
            reached << pages->ActivePage()->Caption();
            heard << reader.Say(bar);
        }
        EXPECT_EQ(reached, onView.mid(1) << onView.last());
        EXPECT_EQ(heard, reached);
        userKey(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(reader.Say(bar), "Input Matrix");
        userKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(reader.Say(bar), onView.last());
    });
    EXPECT_FALSE(reader.Told(QAccessible::NameChanged, bar).contains("Degenerate Index"));
    // Run again: the window shows its first page, and the reader is told so.
    RunShown([&] {
        EXPECT_EQ(pages->ActivePage(), w()->InputSheet);
        EXPECT_EQ(reader.Say(bar), "Input Matrix");
    });
}

// Page Down and Page Up through the pair column table: each cell is told once the view has
// scrolled to it, and its row header, asked at once, names its pair.
TEST_F(HeardResults, PageKeysInThePairColumnTableTellCellsOnScreenWithTheirPairNamed)
{
    RunShown([] {
        w()->PageControl1->SetActivePage(w()->PairwiseColumnSheet);
        TProStringGrid *g = w()->ProStringGrid1;
        ASSERT_GT(g->RowCount(), 3 * g->VisibleRowCount());
        const TRect r = g->CellRect(2, 1);
        windowClick(g->ClientWidget(), QPoint(r.Left + 5, r.Top + 5));
        ASSERT_EQ(QApplication::focusWidget(), g->Widget());
        TFocusLandings landings;
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp})
            for (int i = 0; i < 4; ++i)
                userKey(key);
        ASSERT_EQ(landings.Landings.size(), 8);
        for (const TFocusLandings::TLanding &l : landings.Landings) {
            EXPECT_FALSE(l.OffScreen) << "row " << l.Row;
            EXPECT_EQ(l.Headers, g->Cells(0, l.Row) + ", " + g->Cells(1, l.Row) + " / C-score");
        }
    });
}

}  // namespace heardresultstest
