// The results window's pair-table saves, reached through its menu as a user reaches them: a run
// whose index has no pair values offers none, so no earlier run's table (nor an empty one) is
// written under it.
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/cooccurrence/Fixture.h"

#include <QMenu>
#include <QMenuBar>

namespace {

class PairwiseSaves : public CoOccurrenceFixture
{
protected:
    static TCoOccurrence *w() { return CoOccurrence; }

    // Species named Names over rows of presences; sites "s1"...
    static void SetNamedMatrix(const QStringList &Names, const std::vector<std::vector<int>> &Rows)
    {
        SetMatrix(Rows);
        for (int r = 0; r < Names.size(); ++r) Tarvix->MainGrid->SetCells(0, r + 1, Names[r]);
    }

    // With the results window up: a click on "&Save" in its menu bar, then on Item; when that
    // opens its submenu, a click on Leaf there. Opened tells whether it did.
    static void ClickSave(TMenuItem *Item, TMenuItem *Leaf, bool &Opened)
    {
        QMenuBar *bar = w()->MainMenu1->MenuBar();
        ASSERT_NE(bar, nullptr);
        windowClick(bar, bar->actionGeometry(w()->Save1->Action()).center());
        QMenu *save = w()->Save1->Action()->menu();
        ASSERT_TRUE(save->isVisible());
        windowClick(save, save->actionGeometry(Item->Action()).center());
        QMenu *sub = Item->Action()->menu();
        Opened = sub && sub->isVisible();
        if (Opened) windowClick(sub, sub->actionGeometry(Leaf->Action()).center());
        while (QWidget *popup = QApplication::activePopupWidget()) popup->close();
        QCoreApplication::processEvents();
    }

    struct TSaves
    {
        bool Table = false, Column = false;
        // Save dialogs asked for and messages shown.
        size_t Dialogs = 0;
        QStringList Messages;
    };

    // A run of index Index; while its window is up, both pair saves as space-delimited text to
    // Table and Column.
    static TSaves RunAndSave(int Index, const QString &Table, const QString &Column)
    {
        CoOccurrenceOpts->IndexList->SetItemIndex(Index);
        SetOptions("20", "4");
        TSaves saves;
        WhileShown(CoOccurrence, [] { CoOccurrence->Run(); }, [&] {
            w()->Widget()->activateWindow();
            QCoreApplication::processEvents();
            TUiScript script;
            script.FileNameNext(Table).FileNameNext(Column);
            ClickSave(w()->Pairwise1, w()->PairwiseSpace1, saves.Table);
            ClickSave(w()->PairwiseColumn1, w()->PairwiseColumnSpace1, saves.Column);
            saves.Dialogs = script.RecordsOf(TUiKind::SaveFile).size();
            saves.Messages = script.Messages();
        });
        return saves;
    }
};

}  // namespace

TEST_F(PairwiseSaves, ARunWithoutPairValuesSavesNoPairTableAndNeverAnEarlierOne)
{
    const QStringList dune{"Achillea", "Agrostis", "Aira"}, sipoo{"Betula", "Carex", "Picea", "Pinus"};
    SetNamedMatrix(dune, {{1, 1, 0, 1}, {0, 1, 1, 0}, {1, 0, 1, 1}});
    const TSaves first = RunAndSave(0, Path("cscore.txt"), Path("cscorecol.txt"));
    EXPECT_TRUE(first.Table && first.Column);
    EXPECT_EQ(first.Dialogs, 2u);
    const QByteArray cscore = Read("cscore.txt");
    EXPECT_TRUE(cscore.contains("Agrostis")) << cscore.toStdString();
    EXPECT_TRUE(Read("cscorecol.txt").contains("Agrostis"));

    // Checkerboards on another matrix, then species combinations and the variance ratio.
    SetNamedMatrix(sipoo, {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}});
    for (int index : {1, 2, 3}) {
        SCOPED_TRACE(index);
        const TSaves none = RunAndSave(index, Path("stale.txt"), Path("stalecol.txt"));
        EXPECT_FALSE(none.Table || none.Column);
        EXPECT_EQ(none.Dialogs, 0u);
        EXPECT_EQ(none.Messages, QStringList());
        EXPECT_FALSE(w()->Pairwise1->Enabled());
        EXPECT_FALSE(w()->PairwiseColumn1->Enabled());
        EXPECT_EQ(Read("stale.txt"), "<missing>");
        EXPECT_EQ(Read("stalecol.txt"), "<missing>");
    }

    // A C-score run of that matrix saves its own table again.
    const TSaves again = RunAndSave(0, Path("sipoo.txt"), Path("sipoocol.txt"));
    EXPECT_TRUE(again.Table && again.Column);
    EXPECT_TRUE(Read("sipoo.txt").contains("Picea"));
    EXPECT_FALSE(Read("sipoo.txt").contains("Agrostis"));
    EXPECT_TRUE(Read("sipoocol.txt").contains("Picea"));
}

TEST_F(PairwiseSaves, AFirstRunWithoutPairValuesSavesNothing)
{
    SetMatrix({{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 0, 0}});
    const TSaves none = RunAndSave(1, Path("empty.txt"), Path("emptycol.txt"));
    EXPECT_FALSE(none.Table || none.Column);
    EXPECT_EQ(none.Dialogs, 0u);
    EXPECT_EQ(Read("empty.txt"), "<missing>");
    EXPECT_EQ(Read("emptycol.txt"), "<missing>");
}
