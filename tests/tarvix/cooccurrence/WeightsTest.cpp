// The weights editor driven through its menu, and the weights file reader.
#include "tests/tarvix/cooccurrence/Fixture.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/WindowClicks.h"

namespace {

// Row 0 is included, so the lists the tests compare against start with the heading cell.
QStringList Column(TStringGrid *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->RowCount(); ++r) out << g->Cells(c, r);
    return out;
}

} // namespace

// Both grids belong to the one global form, so what a step leaves in them can still be read after
// Edit has returned.
class Weights : public CoOccurrenceFixture
{
protected:
    void SetUp() override
    {
        CoOccurrenceFixture::SetUp();
        // Three rows and two columns give sp1 to sp3 and s1 to s2. The unequal counts keep a
        // species table from passing for a sites table.
        SetMatrix({{1, 0}, {0, 1}, {1, 1}});
    }
    // Shows the editor for species (0) or sites (1) and runs Step while it is up.
    void Edit(int Which, const std::function<void()> &Step)
    {
        // Set before the form is shown, because the caption and the visible grid follow from it.
        CoOccurrenceOpts->DefineWeights = Which;
        WhileShown(CoOccurrenceUserDefined, [] { CoOccurrenceUserDefined->ShowModal(); }, Step);
    }
    TStringGrid *species() const { return CoOccurrenceUserDefined->SpeciesWeightsGrid; }
    TStringGrid *sites() const { return CoOccurrenceUserDefined->SitesWeightsGrid; }
};

TEST_F(Weights, SpeciesTableSavesExactlyAndReadsBack)
{
    TUiScript ui;
    // The names are handed out in order: the save takes the first and the open takes the second,
    // so the file just written is the one read back.
    ui.FileNameNext(dir.filePath("weights.txt")).FileNameNext(dir.filePath("weights.txt"));
    Edit(0, [&] {
        EXPECT_EQ(CoOccurrenceUserDefined->Caption(), "Edit species weights");
        EXPECT_TRUE(species()->Visible());
        EXPECT_FALSE(sites()->Visible());
        CoOccurrenceUserDefined->SaveWeights1->Click();
        // Typed after the save, so the file does not hold it. If the open did nothing, the 7 would
        // still stand in the column checked below.
        species()->SetCells(1, 2, "7");
        CoOccurrenceUserDefined->OpenWeights1->Click();
    });
    // Compared as bytes to pin the single space between cells, the CR LF after the last row too,
    // and no space at a row's end.
    EXPECT_EQ(FileBytes("weights.txt"), QByteArray("Species Weights\r\nsp1 1.0\r\nsp2 1.0\r\nsp3 1.0\r\n"));
    EXPECT_EQ(Column(species(), 0), QStringList({"Species", "sp1", "sp2", "sp3"}));
    EXPECT_EQ(Column(species(), 1), QStringList({"Weights", "1.0", "1.0", "1.0"}));
    EXPECT_EQ(species()->ColCount(), 2);
    // ReadWeightsTable by itself leaves no fixed rows; after the menu's open the heading row has
    // to be fixed again.
    EXPECT_EQ(species()->FixedRows(), 1);
    EXPECT_EQ(species()->FixedCols(), 0);
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
    const auto saves = ui.RecordsOf(TUiKind::SaveFile);
    // Stops the test here if nothing was recorded, since the next line indexes the first entry.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].Text, "Select a file name.");
}

TEST_F(Weights, FilesOfTheWrongLengthGiveTheDefaultTable)
{
    // Two species for a matrix of three.
    Write("short.txt", "Species Weights\r\nsp1 3\r\nsp2 4\r\n");
    // One site for a matrix of two. The extra "x" makes a third cell, so the column count of 2
    // checked at the end shows that the default table's shape comes back, not just its weights.
    Write("sites.txt", "Sites Weights\r\ns1 2 x\r\n");
    TUiScript ui;
    ui.FileNameNext(dir.filePath("short.txt")).FileNameNext(dir.filePath("sites.txt"))
        .FileNameNext(dir.filePath("missing.txt"));
    Edit(0, [] { CoOccurrenceUserDefined->OpenWeights1->Click(); });
    Edit(1, [] {
        CoOccurrenceUserDefined->OpenWeights1->Click();
        CoOccurrenceUserDefined->OpenWeights1->Click();
    });
    // Species are matched against the matrix rows and sites against its columns, hence the two
    // wordings.
    EXPECT_EQ(ui.Messages(), QStringList({"Weights row count must = MainGrid row count.",
                                          "Weights row count must = MainGrid col count.",
                                          dir.filePath("missing.txt") + ": Error opening file.\nIt does not exist."}));
    EXPECT_EQ(Column(species(), 1), QStringList({"Weights", "1.0", "1.0", "1.0"}));
    EXPECT_EQ(species()->ColCount(), 2);
    EXPECT_EQ(Column(sites(), 0), QStringList({"Sites", "s1", "s2"}));
    EXPECT_EQ(Column(sites(), 1), QStringList({"Weights", "1.0", "1.0"}));
    EXPECT_EQ(sites()->ColCount(), 2);
}

TEST_F(Weights, CheckNamesTheFirstBadRowAndKeepsTheDialogOpen)
{
    TUiScript ui;
    bool openAfterCheck = false;
    Edit(0, [&] {
        species()->SetCells(1, 1, "2.5");
        species()->SetCells(1, 2, "0");
        // Rows 2 and 3 are both bad now, but the message list below holds row 2 alone: the check
        // stops at the first. Rows count from the heading as 0, so row 2 is sp2.
        species()->SetCells(1, 3, "-1");
        CoOccurrenceUserDefined->UseNewWeights1->Click();
        // Recorded inside the step, because visibility after Edit returns would say nothing about
        // the refusal. mrNone means the modal loop has not been told to end.
        openAfterCheck = CoOccurrenceUserDefined->Visible() && CoOccurrenceUserDefined->ModalResult() == mrNone;
        species()->SetCells(1, 2, "x");
        // Called directly instead of through the menu; it shows its message itself, which is the
        // second entry expected below.
        EXPECT_FALSE(CoOccurrenceUserDefined->TestUserDefined(species()));
        species()->SetCells(1, 2, "1");
        // A weight below 1 is accepted as long as it is above zero.
        species()->SetCells(1, 3, "0.1");
        CoOccurrenceUserDefined->UseNewWeights1->Click();
        EXPECT_NE(CoOccurrenceUserDefined->ModalResult(), mrNone);
    });
    EXPECT_TRUE(openAfterCheck);
    EXPECT_EQ(ui.Messages(),
              QStringList({"Weights must be > 0 \r\nerror row: 2", "Weight is not a number: \"x\" \r\nerror row: 2"}));
    // The user's text stays.
    EXPECT_EQ(species()->Cells(1, 1), "2.5");
}

// A weight is read from its whole cell: a text that only begins with a number is refused, not
// taken for that number.
TEST_F(Weights, AWeightIsTheNumberItsWholeCellHolds)
{
    // Exponents and surrounding spaces are accepted. Hexadecimal is refused, although C's strtod
    // would read 0x10 as 16, and so is an empty cell. "-1e-3" does parse as a number, so it gets
    // the range message instead.
    const struct
    {
        const char *Text;
        const char *Said;  // empty: accepted
    } cases[] = {
        {"1e+01", ""},
        {" 2.5 ", ""},
        {"12a", "Weight is not a number: \"12a\" \r\nerror row: 2"},
        {"O", "Weight is not a number: \"O\" \r\nerror row: 2"},
        {"0x10", "Weight is not a number: \"0x10\" \r\nerror row: 2"},
        {"", "Weight is not a number: \"\" \r\nerror row: 2"},
        {"-1e-3", "Weights must be > 0 \r\nerror row: 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // A new script for each case, so Messages holds what this case alone produced.
        TUiScript ui;
        bool accepted = false;
        Edit(0, [&] {
            species()->SetCells(1, 2, QString::fromLatin1(c.Text));
            CoOccurrenceUserDefined->UseNewWeights1->Click();
            accepted = CoOccurrenceUserDefined->ModalResult() != mrNone;
            if (!accepted) CoOccurrenceUserDefined->Close();
        });
        EXPECT_EQ(accepted, *c.Said == 0);
        EXPECT_EQ(ui.Messages(), *c.Said ? QStringList{QString::fromLatin1(c.Said)} : QStringList());
    }
}

TEST_F(Weights, TablesSurviveReopeningUntilTheDataFileChanges)
{
    Edit(1, [&] {
        EXPECT_EQ(CoOccurrenceUserDefined->Caption(), "Edit sites weights");
        EXPECT_TRUE(sites()->Visible());
        sites()->SetCells(1, 1, "3");
    });
    // Shows the editor again without touching it; the 3 typed before has to outlast both the
    // closing and the reopening.
    Edit(1, [] {});
    EXPECT_EQ(sites()->Cells(1, 1), "3");
    // Only the file name changes, not the matrix, and that is enough for the next showing to
    // rebuild the table.
    Tarvix->FileName = dir.filePath("other.txt");
    Edit(1, [] {});
    EXPECT_EQ(sites()->Cells(1, 1), "1.0");
    // Without this 5 the cell would already hold 1.0, and the last check would pass even if the
    // reset did nothing.
    sites()->SetCells(1, 1, "5");
    Edit(1, [] { CoOccurrenceUserDefined->ResetDefaults1->Click(); });
    EXPECT_EQ(sites()->Cells(1, 1), "1.0");
}

TEST(WeightsFile, LineEndsAndSpacesGiveRowsAndCells)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int rows, cols;
        QStringList lastRow;
    };
    // Each single space separates two cells, so a trailing space adds an empty one. A final line
    // end adds no row. In the "two spaces" case the column count stays at the heading's 2 although
    // the row below has three cells. Empty input still leaves one blank cell.
    const Case cases[] = {
        {"CR LF", "Species Weights\r\na 1.0\r\nb 2\r\n", 3, 2, {"b", "2"}},
        {"LF only", "Species Weights\na 1.0\nb 2\n", 3, 2, {"b", "2"}},
        {"no final line end", "Species Weights\r\na 1.0\r\nb 2", 3, 2, {"b", "2"}},
        {"trailing spaces", "Species Weights \r\na 1.0 \r\nb 2 \r\n", 3, 3, {"b", "2", ""}},
        {"two spaces", "Species Weights\r\na  2\r\n", 2, 2, {"a", "", "2"}},
        {"empty", "", 1, 1, {""}},
    };
    TStringGrid grid(nullptr);
    for (const Case &c : cases) {
        // Nine rows and a fixed row are wrong for all the cases, so the checks show that the
        // reader sets both itself and keeps nothing from the case before.
        grid.SetRowCount(9);
        grid.SetFixedRows(1);
        ReadWeightsTable(c.bytes, &grid);
        EXPECT_EQ(grid.RowCount(), c.rows) << c.name;
        EXPECT_EQ(grid.ColCount(), c.cols) << c.name;
        EXPECT_EQ(grid.FixedRows(), 0) << c.name;
        QStringList last;
        // Runs over the expected cells, not ColCount: the "two spaces" row has its "2" in column
        // 2, beyond the two columns counted.
        for (int k = 0; k < c.lastRow.size(); ++k) last << grid.Cells(k, grid.RowCount() - 1);
        EXPECT_EQ(last, c.lastRow) << c.name;
    }
}

// A screen reader reads the shown table, named by the editor's window, its current cell as the
// arrows move it and its cell editor by the cell's species and column.
TEST_F(Weights, ScreenReaderReadsTheShownTable)
{
    for (const int which : {0, 1}) {
        TStringGrid *g = which == 0 ? species() : sites();
        QString name, shape, expected, heard, editor;
        Edit(which, [&] {
            // Differs from the default 1.0, so hearing it proves that the current cell is row 2.
            g->SetCells(1, 2, "7");
            name = AccessibleTableName(g->Widget());
            shape = AccessibleTableShape(g->Widget());
            // Taken while the 7 is in the grid, so both descriptions are of the same contents.
            expected = Shape(g);
            activateWindowOf(g->Widget());
            const TRect cell = g->CellRect(1, 1);
            // Five pixels inside the cell at column 1, row 1; the Down key then moves to row 2,
            // where the 7 is.
            windowClick(g->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
            userKey(Qt::Key_Down);
            heard = FocusedAccessibleName();
            userKey(Qt::Key_F2);
            editor = FocusedAccessibleName();
            userKey(Qt::Key_Escape);
        });
        EXPECT_EQ(name, which == 0 ? "Edit species weights" : "Edit sites weights");
        EXPECT_EQ(shape, expected);
        // The part before the first slash is the heading row, its cells joined by a bar.
        EXPECT_EQ(shape.section('/', 0, 0), which == 0 ? "Species|Weights" : "Sites|Weights");
        EXPECT_EQ(heard, "7");
        EXPECT_EQ(editor, which == 0 ? "sp2, Weights" : "s2, Weights");
    }
}

// A weight typed over is heard with its new value as the user comes back to it: a reader keeps the
// name it heard until it is told another.
TEST_F(Weights, ATypedWeightIsHeardWithItsNewValueOnReturn)
{
    TRetypedCell heard;
    // Column 1, row 3 is the weight of sp3.
    Edit(0, [&] { heard = RetypeCell(species(), 1, 3, "2"); });
    EXPECT_EQ(heard.Before, "1.0");
    EXPECT_EQ(species()->Cells(1, 3), "2");
    EXPECT_EQ(heard.After, "2");
    // One entry exactly: the new value is announced once, and the old one is not repeated.
    EXPECT_EQ(heard.Told, QStringList({"2"}));
}

// The table is the window's one control: Tab and Shift+Tab move from cell to cell (the last to the
// first), with or without a weight being typed, so the focus never stays where it was, unheard.
TEST_F(Weights, TabMovesThroughTheTablesCells)
{
    QList<QPair<int, int>> reached;
    QString typed;
    Edit(0, [&] {
        TStringGrid *g = species();
        activateWindowOf(g->Widget());
        // The first cell below the heading, from which three Tabs reach (1,1), (0,2) and (1,2) as
        // column and row.
        const TRect cell = g->CellRect(0, 1);
        windowClick(g->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
        for (int i = 0; i < 3; ++i) {
            userKey(Qt::Key_Tab);
            reached << qMakePair(g->Col(), g->Row());
        }
        // Qt delivers Shift+Tab as a key of its own, Key_Backtab. It steps back from (1,2) to
        // (0,2).
        userKey(Qt::Key_Backtab, Qt::ShiftModifier);
        reached << qMakePair(g->Col(), g->Row());
        // Returns to (1,2), the weight of sp2, where the typing below goes. This stop is not
        // recorded.
        userKey(Qt::Key_Tab);
        // A weight typed, then Tab: it is kept and the next cell reached.
        userTypes("2.5");
        userKey(Qt::Key_Tab);
        reached << qMakePair(g->Col(), g->Row());
        typed = g->Cells(1, 2);
        // Jumps to the last cell, (1,3). The next Tab has to wrap to (0,1), passing over the
        // heading row.
        g->SetCol(1);
        g->SetRow(g->RowCount() - 1);
        userKey(Qt::Key_Tab);
        reached << qMakePair(g->Col(), g->Row());
        // The focus may be in the grid or in its open cell editor; either one keeps it within the
        // table.
        EXPECT_TRUE(g->Focused() || g->EditorMode());
    });
    EXPECT_EQ(reached, (QList<QPair<int, int>>{{1, 1}, {0, 2}, {1, 2}, {0, 2}, {0, 3}, {0, 1}}));
    EXPECT_EQ(typed, "2.5");
}
