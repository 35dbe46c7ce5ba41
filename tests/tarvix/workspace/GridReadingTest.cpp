// The main window's grids as a screen reader reads them: the matrix and the batch summary are
// named tables of their cells, the current cell is the focused one and the cell editor is named
// by its cell.
#include "framework/controls/UiSeam.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace GridReadingTest {

class GridReading : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TUiScript script;
        script.FileNameNext(Write("meadow.txt", "species site1 site2 site3\r\nAgrostol 1 0 3\r\nPoa 0 1 2\r\n"));
        Tarvix->Spacedelimitedtext1Click(nullptr);
        Tarvix->Show();
        activateWindowOf(Tarvix->Widget());
    }

    // A click through the main window on a cell of the matrix.
    static void ClickCell(int ACol, int ARow)
    {
        const TRect r = Tarvix->MainGrid->CellRect(ACol, ARow);
        windowClick(Tarvix->MainGrid->ClientWidget(), QPoint(r.Left + 5, r.Top + 5));
    }
};

TEST_F(GridReading, MatrixIsANamedTableOfItsCells)
{
    TProStringGrid *g = Tarvix->MainGrid;
    ASSERT_EQ(Shape(g), "species|site1|site2|site3/Agrostol|1|0|3/Poa|0|1|2");
    EXPECT_EQ(AccessibleTableShape(g->Widget()), Shape(g));
    EXPECT_EQ(AccessibleTableName(g->Widget()), Tarvix->Caption().trimmed());
    // A typed cell is read with its new text.
    g->SetCells(2, 1, "5");
    EXPECT_EQ(AccessibleTableShape(g->Widget()), "species|site1|site2|site3/Agrostol|1|5|3/Poa|0|1|2");
}

TEST_F(GridReading, FocusedObjectIsTheCurrentCellAsTheArrowsMove)
{
    ClickCell(2, 2);
    ASSERT_EQ(QApplication::focusWidget(), Tarvix->MainGrid->Widget());
    EXPECT_EQ(FocusedAccessibleName(), "1");
    const struct
    {
        Qt::Key Key;
        QString Heard;
    } steps[] = {{Qt::Key_Left, "0"}, {Qt::Key_Up, "1"}, {Qt::Key_Right, "0"}, {Qt::Key_Right, "3"},
                 {Qt::Key_Down, "2"}};
    for (const auto &step : steps) {
        userKey(step.Key);
        EXPECT_EQ(FocusedAccessibleName(), step.Heard) << step.Key;
    }
}

TEST_F(GridReading, CellEditorIsNamedByItsRowAndColumnTitles)
{
    ClickCell(2, 1);
    userKey(Qt::Key_F2);
    ASSERT_TRUE(Tarvix->MainGrid->EditorMode());
    ASSERT_NE(QApplication::focusWidget(), Tarvix->MainGrid->Widget());
    EXPECT_EQ(FocusedAccessibleName(), "Agrostol, site2");
    // Typing over a cell opens the editor on it, named the same way.
    userKey(Qt::Key_Escape);
    userKey(Qt::Key_Down);
    userKey(Qt::Key_Right);
    userTypes("4");
    ASSERT_TRUE(Tarvix->MainGrid->EditorMode());
    EXPECT_EQ(FocusedAccessibleName(), "Poa, site3");
}

// Each cell is heard with its species and its site, locked titles or not; a title answers for its
// own column or row, as a reader on the accessibility bus asks.
TEST_F(GridReading, ACellIsHeardWithItsSpeciesAndSite)
{
    TProStringGrid *g = Tarvix->MainGrid;
    for (const bool locked : {true, false}) {
        g->SetFixedCols(locked ? 1 : 0);
        g->SetFixedRows(locked ? 1 : 0);
        EXPECT_EQ(AccessibleCellTitles(g->Widget(), 2, 3), "Poa / site3") << locked;
        EXPECT_EQ(AccessibleCellTitles(g->Widget(), 1, 1), "Agrostol / site1") << locked;
        EXPECT_EQ(AccessibleCellTitles(g->Widget(), 0, 2), "species / site2") << locked;
        EXPECT_EQ(AccessibleCellTitles(g->Widget(), 2, 0), "Poa / species") << locked;
        // Over the accessibility bus, a species is heard in its own row, as its values are.
        EXPECT_EQ(BusCellPlace(g->Widget(), 2, 0), "row 2, column 0: Poa") << locked;
        EXPECT_EQ(BusCellPlace(g->Widget(), 2, 3), "row 2, column 3: Poa") << locked;
        EXPECT_EQ(BusCellPlace(g->Widget(), 0, 2), "row 0, column 2: species") << locked;
    }
}

TEST_F(GridReading, BatchSummaryIsNamedByItsBox)
{
    TStringGrid *g = Tarvix->BatchGrid;
    Tarvix->BuildBatchSummaryFirstRow();
    Tarvix->BuildBatchSummaryFile(Path("meadow.txt"), "1.5", "0.9", "0.1");
    EXPECT_EQ(AccessibleTableName(g->Widget()), "Batch Summary...");
    EXPECT_EQ(AccessibleTableShape(g->Widget()), Shape(g));
    EXPECT_EQ(AccessibleTableShape(g->Widget()).section('/', 1), "meadow.txt|1.5|0.9|0.1");
    // A figure is heard with its file and its statistic.
    EXPECT_EQ(AccessibleCellTitles(g->Widget(), 1, 2), "meadow.txt / LowerTailP");
}

} // namespace GridReadingTest
