// A value typed into a table and not yet confirmed (no Enter, no other cell) is what the window's
// next command saves, checks or uses: the weights editors, the size histogram editor and the
// chi-square expected matrix, each command chosen with the mouse on the menu bar.
#include "framework/controls/UiSeam.h"
#include "tests/tarvix/windowkeys/Fixture.h"

#include <QMenu>
#include <QMenuBar>

namespace typedvaluetest {

class TypedValue : public AllFormsFixture
{
protected:
    // A click in the middle of a table's cell.
    static void ClickCell(TStringGrid *Grid, int Col, int Row)
    {
        const TRect cell = Grid->CellRect(Col, Row);
        UserClick(Grid->ClientWidget(), QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    }

    // Typed keys, each to the widget with the focus.
    static void Type(const QString &Text)
    {
        for (QChar ch : Text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QCoreApplication::processEvents();
    }

    // A command of a menu bar chosen by clicking it; within a drop-down menu when Sub is given.
    static void ChooseMenu(TMainMenu *Menu, TMenuItem *Item, TMenuItem *Sub = nullptr)
    {
        QMenuBar *bar = Menu->MenuBar();
        windowClick(bar, bar->actionGeometry(Item->Action()).center());
        if (!Sub)
            return;
        QMenu *drop = Item->Action()->menu();
        ASSERT_TRUE(drop && drop->isVisible());
        windowClick(drop, drop->actionGeometry(Sub->Action()).center());
    }

    static QList<QByteArray> FileLines(const QString &Path)
    {
        QFile f(Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>{"<missing>"};
    }
};

TEST_F(TypedValue, WeightsEditorsCheckAndSaveTheWeightOnScreen)
{
    SetMatrix(false);
    struct Case
    {
        TWeightsEditor *Editor;
        TStringGrid *Grid;
        // Line 2 of the saved file once the cell holds 2.
        QByteArray SavedLine;
    };
    const Case cases[] = {{NicheOverlapUserDefined, NicheOverlapUserDefined->SitesWeightsGrid, "s2 2\r"},
                          {CoOccurrenceUserDefined, CoOccurrenceUserDefined->SpeciesWeightsGrid, "sp2 2\r"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Editor->Name().toStdString());
        const QString file = Path(c.Editor->Name() + QStringLiteral(".txt"));
        TUiScript ui;
        ui.FileNameNext(file);
        bool refusedAndOpen = false;
        WhileShown(c.Editor, [&] { c.Editor->ShowModal(); }, [&] {
            Activate(c.Editor);
            ClickCell(c.Grid, 1, 2);
            Type(QStringLiteral("0"));
            ChooseMenu(c.Editor->MainMenu1, c.Editor->UseNewWeights1);
            refusedAndOpen = c.Editor->Visible() && c.Editor->ModalResult() == mrNone;
            ClickCell(c.Grid, 1, 2);
            Type(QStringLiteral("2"));
            ChooseMenu(c.Editor->MainMenu1, c.Editor->SaveWeights1);
            ClickCell(c.Grid, 1, 3);
            Type(QStringLiteral("3"));
            ChooseMenu(c.Editor->MainMenu1, c.Editor->UseNewWeights1);
        });
        EXPECT_TRUE(refusedAndOpen);
        EXPECT_EQ(ui.Messages(), QStringList{"Weights must be > 0 \r\nerror row: 2"});
        const QList<QByteArray> lines = FileLines(file);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[2], c.SavedLine);
        // Use new weights took the weight typed last and closed the editor.
        EXPECT_EQ(c.Grid->Cells(1, 3), "3");
        EXPECT_FALSE(c.Editor->Visible());
    }
}

TEST_F(TypedValue, HistogramEditorUsesAndSavesTheCellOnScreen)
{
    SetMatrix(false);
    TSizeOverLapUD3 *h = SizeOverLapUD3;
    TStringGrid *g = h->SpeciesHistogramGrid;
    TUiScript ui;
    ui.FileNameNext(Path("histogram.txt"));
    WhileShown(h, [&] { h->ShowModal(); }, [&] {
        Activate(h);
        // A size typed over the first species' and saved at once.
        ClickCell(g, 1, 1);
        Type(QStringLiteral("9"));
        ChooseMenu(h->MainMenu1, h->File1, h->Save1);
        // A seventh species added to the pool, its weight typed last.
        WhileShown(SizeOverLapUD4, [&] { UserClick(h->Button1->Widget(), QPoint(10, 10)); }, [] {
            Activate(SizeOverLapUD4);
            UserClick(SizeOverLapUD4->SpeciesEdit->Widget(), QPoint(5, 5));
            UserKey(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("7"));
            UserClick(SizeOverLapUD4->OKButton->Widget(), QPoint(10, 10));
        });
        ASSERT_EQ(g->RowCount(), 8);
        Activate(h);
        ClickCell(g, 0, 7);
        Type(QStringLiteral("sp7"));
        ClickCell(g, 1, 7);
        Type(QStringLiteral("4"));
        ClickCell(g, 2, 7);
        Type(QStringLiteral("2"));
        ChooseMenu(h->MainMenu1, h->Usehistogram1);
    });
    EXPECT_FALSE(h->Visible());
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
    const QList<QByteArray> lines = FileLines(Path("histogram.txt"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], "sp1 9 1.0\r");
    std::vector<double> sizes, weights;
    SizeHistogramTable(sizes, weights);
    ASSERT_EQ(sizes.size(), 7u);
    EXPECT_EQ(sizes.front(), 9);
    EXPECT_EQ(sizes.back(), 4);
    EXPECT_EQ(weights, (std::vector<double>{1, 1, 1, 1, 1, 1, 2}));
}

TEST_F(TypedValue, ChiSquareRunsOnTheExpectedValueOnScreen)
{
    SetTwoByTwo();
    TStringGrid *e = ChiSquareOpts->ExpectedGrid;
    WhileShown(ChiSquareShell, [e] {
        WhileShown(ChiSquareOpts, [] { Tarvix->ChiSquare1->Click(); }, [e] {
            Activate(ChiSquareOpts);
            PagesOf(ChiSquareOpts)->SetActivePage(ChiSquareOpts->PreferencesSheet);
            QCoreApplication::processEvents();
            ASSERT_EQ(e->Cells(1, 1), "12.0000000");
            ClickCell(e, 1, 1);
            Type(QStringLiteral("50"));
            ChooseMenu(ChiSquareOpts->MainMenu1, ChiSquareOpts->Run1);
        });
    });
    // (10 - 50)^2/50 + (20 - 18)^2/18 + (30 - 28)^2/28 + (40 - 42)^2/42 = 32.460317...
    EXPECT_EQ(ChiSquareShell->ChiSquareMemo->Lines()->Strings(0), "Observed index = 32.46032");
    EXPECT_EQ(ChiSquareShell->ExpectedGrid->Cells(1, 1), "50");
}

} // namespace typedvaluetest
