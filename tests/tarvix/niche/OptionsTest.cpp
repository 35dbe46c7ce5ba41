// The options dialog, the weights dialog with its file, and the Analyze command.
#include "tests/tarvix/niche/Fixture.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/WindowClicks.h"
#include "framework/rtl/SysUtils.h"
#include "workspace/WeightsTable.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace {

// Reads from row 0 down, so the title comes first in the list: a weights table of two states gives
// "Weights", "1.0", "1.0". A grid without rows gives an empty list.
QStringList Column(TStringGrid *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->RowCount(); ++r) out << g->Cells(c, r);
    return out;
}

} // namespace

// Tests of the two dialogs by themselves; none of them runs a simulation. Every test starts from
// three species and two resource states, so the weights table has three rows: the titles, s1 and
// s2. The forms are globals that exist from SetUp to TearDown, which is why the accessors read
// them at each call.
class Options : public NicheFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it creates the main window, and SetMatrix writes straight into
        // that window's grid.
        NicheFixture::SetUp();
        SetMatrix({{"1", "0"}, {"0", "1"}, {"1", "1"}});
    }
    static TNicheOverlapOpts *o() { return NicheOverlapOpts; }
    static TNicheOverlapUserDefined *u() { return NicheOverlapUserDefined; }
    static TStringGrid *sites() { return NicheOverlapUserDefined->SitesWeightsGrid; }
    // Shows the weights dialog and runs Step while it is up.
    static void Edit(const std::function<void()> &Step)
    {
        // ShowModal returns only when the dialog closes, so Step has to run from inside
        // WhileShown. Each call is a new showing of the same form, and tests that call Edit twice
        // check what the table keeps between showings.
        WhileShown(u(), [] { u()->ShowModal(); }, Step);
    }
};

// Every control is moved off its default first, since a reset that did nothing would otherwise
// pass. The data file is the one entry the reset must leave alone.
TEST_F(Options, ResetDefaultsKeepsTheDataFile)
{
    EXPECT_EQ(o()->Caption(), "Tarvix Professional: Niche Overlap Options");
    EXPECT_EQ(o()->PageControl1->ActivePage(), o()->GeneralSheet);
    EXPECT_EQ(o()->IterationsEdit->Text().trimmed(), "1000");
    // The name is set before the dialog is shown; the file box is expected to have taken it over
    // by the time the dialog closes.
    Tarvix->FileName = Path("data.txt");
    WhileShown(o(), [] { o()->ShowModal(); });
    EXPECT_EQ(o()->FileEdit->Text(), Path("data.txt"));

    o()->RandomSeedEdit->SetText("9");
    o()->IterationsEdit->SetText("20");
    o()->SaveMatrixCheckBox->SetChecked(true);
    for (TRadioGroup *g : {o()->NicheBreadthGroup, o()->ZeroStatesGroup, o()->IndexGroup}) g->SetItemIndex(1);
    // This group is kept out of the loop above because choosing User-defined opens the weights
    // dialog at once, and that dialog must be closed before the test can go on.
    WhileShown(u(), [] { o()->ResourceStatesGroup->SetItemIndex(rsUserDefined); });
    o()->ResetDefaults1->Click();
    EXPECT_EQ(o()->RandomSeedEdit->Text(), "0");
    // Compared as a number, so spaces around the digits do not matter; the first check of this box
    // trims them for the same reason.
    EXPECT_EQ(LeadingInt(o()->IterationsEdit->Text()), 1000);
    EXPECT_FALSE(o()->SaveMatrixCheckBox->Checked());
    for (TRadioGroup *g : {o()->NicheBreadthGroup, o()->ZeroStatesGroup, o()->IndexGroup, o()->ResourceStatesGroup})
        EXPECT_EQ(g->ItemIndex(), 0) << g->Name().toStdString();
    // The button belongs to User-defined weights, so it has to go when the reset puts the resource
    // states back to index 0.
    EXPECT_FALSE(o()->DefineButtonCols->Visible());
    EXPECT_EQ(o()->FileEdit->Text(), Path("data.txt"));
}

TEST_F(Options, UserDefinedOpensTheWeightsAndShowsEdit)
{
    QString caption;
    int opened = 0;
    // Runs once per showing of the weights dialog and takes the caption while the dialog is up.
    const auto count = [&] {
        ++opened;
        caption = u()->Caption();
    };
    // The change of index alone opens the dialog; no button is pressed. The Define button is then
    // visible and opens the same dialog again, which makes the second showing.
    WhileShown(u(), [] { o()->ResourceStatesGroup->SetItemIndex(rsUserDefined); }, count);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(caption, "Edit sites weights");
    EXPECT_EQ(o()->DefineWeights, 1);
    EXPECT_TRUE(o()->DefineButtonCols->Visible());
    WhileShown(u(), [] { o()->DefineButtonCols->Click(); }, count);
    EXPECT_EQ(opened, 2);
    // No WhileShown here: going back to Equiprobable is expected to open no dialog, only to hide
    // the button.
    o()->ResourceStatesGroup->SetItemIndex(rsEquiprobable);
    EXPECT_FALSE(o()->DefineButtonCols->Visible());
    EXPECT_EQ(opened, 2);
}

TEST_F(Options, WeightsTableHasOneRowPerState)
{
    // Five states against two species, so a table built by species would show. Five states and the
    // title row make the six rows expected below.
    SetMatrix({{"1", "0", "2", "3", "4"}, {"0", "1", "1", "1", "1"}});
    Edit([] {});
    EXPECT_EQ(sites()->RowCount(), 6);
    EXPECT_EQ(Column(sites(), 0), QStringList({"Sites", "s1", "s2", "s3", "s4", "s5"}));
    EXPECT_EQ(Column(sites(), 1), QStringList({"Weights", "1.0", "1.0", "1.0", "1.0", "1.0"}));
    // The table stays for the same data file and is rebuilt for another.
    sites()->SetCells(1, 2, "4");
    // The second showing finds the same FileName, so the edited "4" must survive it.
    Edit([] {});
    EXPECT_EQ(sites()->Cells(1, 2), "4");
    // Only the name changes and the grid stays as it was, so the rebuilt weights show that the
    // table is tied to the file name.
    Tarvix->FileName = Path("other.txt");
    Edit([] {});
    EXPECT_EQ(sites()->Cells(1, 2), "1.0");
}

// A screen reader reads the weights as a table named by the dialog, the current cell as the
// arrows move it.
TEST_F(Options, WeightsAreReadAsANamedTable)
{
    QString name, shape, expected, heard;
    Edit([&] {
        // A value no other cell holds, so the text heard after the arrow key can only come from
        // the row of s2.
        sites()->SetCells(1, 2, "3.5");
        name = AccessibleTableName(sites()->Widget());
        shape = AccessibleTableShape(sites()->Widget());
        // Built from the grid's own cells while the dialog is up. The literal text checked at the
        // end keeps both from being wrong in the same way.
        expected = Shape(sites());
        activateWindowOf(sites()->Widget());
        // The click, five pixels inside the cell of s1, makes it the current cell; one Down then
        // moves to s2. The window is activated first because keys go to the focused widget.
        const TRect cell = sites()->CellRect(1, 1);
        windowClick(sites()->ClientWidget(), QPoint(cell.Left + 5, cell.Top + 5));
        userKey(Qt::Key_Down);
        heard = FocusedAccessibleName();
    });
    EXPECT_EQ(name, "Edit sites weights");
    EXPECT_EQ(shape, expected);
    EXPECT_EQ(shape, "Sites|Weights/s1|1.0/s2|3.5");
    EXPECT_EQ(heard, "3.5");
}

TEST_F(Options, WeightsFileIsWrittenAsEveryTableAndReadsBackUnchanged)
{
    // A file saved here before, every cell followed by a space, reads as the same two columns.
    Write("before.txt", "Sites Weights \r\ns1 1.0 \r\ns2 2.5 \r\n");
    TUiScript ui;
    // The answers are used up in the order of the clicks: save weights.txt, open weights.txt, save
    // again.txt, open before.txt. A click added or moved below needs its answer at the same place
    // here.
    ui.FileNameNext(Path("weights.txt")).FileNameNext(Path("weights.txt")).FileNameNext(Path("again.txt"));
    ui.FileNameNext(Path("before.txt"));
    QStringList before;
    int beforeColumns = 0;
    Edit([&] {
        sites()->SetCells(1, 2, "2.5");
        u()->SaveWeights1->Click();
        // Spoils the weight of s1 after the save. If the open did not put "1.0" back, the "7"
        // would be written to again.txt. The same is done before before.txt is opened.
        sites()->SetCells(1, 1, "7");
        u()->OpenWeights1->Click();
        u()->SaveWeights1->Click();
        sites()->SetCells(1, 1, "7");
        u()->OpenWeights1->Click();
        before = Column(sites(), 1);
        beforeColumns = sites()->ColCount();
    });
    // One space between the fields, none at the end of a line, and CR LF after every line, the
    // last one included.
    const QByteArray expected("Sites Weights\r\ns1 1.0\r\ns2 2.5\r\n");
    EXPECT_EQ(Read("weights.txt"), expected);
    EXPECT_EQ(Read("again.txt"), expected);
    EXPECT_EQ(before, QStringList({"Weights", "1.0", "2.5"}));
    // The space at the end of each line in before.txt must not be read as a third, empty column.
    EXPECT_EQ(beforeColumns, 2);
    EXPECT_EQ(sites()->FixedRows(), 1);
    EXPECT_EQ(sites()->FixedCols(), 1);
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
    EXPECT_EQ(ui.RecordsOf(TUiKind::SaveFile).at(0).Text, "Select a file name.");
    EXPECT_EQ(ui.RecordsOf(TUiKind::OpenFile).at(0).Text, "Select an ASCII file to open.");

    // The co-occurrence editor's reader takes the file as the same table.
    TStringGrid g(nullptr);
    // Given the same bytes in a grid that belongs to no form, so nothing set up by the weights
    // dialog can help the reading.
    ReadWeightsTable(expected, &g);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(Column(&g, 1), QStringList({"Weights", "1.0", "2.5"}));
}

// long.txt has four lines, but the main grid has three columns, the species titles and two states.
// The table must then be the default one for the grid, with nothing taken from the file.
TEST_F(Options, WeightsFileOfAnotherLengthGivesTheDefaultTable)
{
    Write("long.txt", "Sites Weights\r\ns1 3\r\ns2 4\r\ns3 5\r\n");
    TUiScript ui;
    ui.FileNameNext(Path("long.txt")).FileNameNext(Path("missing.txt"));
    Edit([] {
        u()->OpenWeights1->Click();
        // Typed between the two opens. It survives the second one, which shows that a file that
        // does not exist leaves the table alone, while the "1.0" of s2 shows that the 4 in
        // long.txt was dropped.
        sites()->SetCells(1, 1, "6");
        u()->OpenWeights1->Click();
    });
    EXPECT_EQ(ui.Messages(), QStringList({"Weights row count must = MainGrid col count.",
                                          Path("missing.txt") + ": Error opening file.\nIt does not exist."}));
    EXPECT_EQ(Column(sites(), 0), QStringList({"Sites", "s1", "s2"}));
    EXPECT_EQ(Column(sites(), 1), QStringList({"Weights", "6", "1.0"}));
    EXPECT_EQ(sites()->ColCount(), 2);
}

TEST_F(Options, UseNewWeightsChecksEveryWeight)
{
    TUiScript ui;
    bool openAfterCheck = false;
    Edit([&] {
        sites()->SetCells(1, 1, "2.5");
        sites()->SetCells(1, 2, "abc");
        u()->UseNewWeights1->Click();
        // Read while the dialog is up, since it says nothing once the dialog has closed: mrNone
        // means that the refused weight did not end the showing.
        openAfterCheck = u()->Visible() && u()->ModalResult() == mrNone;
        EXPECT_FALSE(Tarvix->UserDefined);
        // With "abc" replaced, both weights are numbers, so the same command now sets a modal
        // result and ends the showing.
        sites()->SetCells(1, 2, "0.1");
        u()->UseNewWeights1->Click();
        EXPECT_NE(u()->ModalResult(), mrNone);
    });
    EXPECT_TRUE(openAfterCheck);
    EXPECT_TRUE(Tarvix->UserDefined);
    // The row in the message is the grid row. Titles are in row 0, so row 2 is s2.
    EXPECT_EQ(ui.Messages(), QStringList({"Weight is not a number: \"abc\" \r\nerror row: 2"}));
    // Done in a later showing: the reset must undo weights already accepted, both the texts and
    // the UserDefined flag.
    Edit([] { u()->ResetDefaults1->Click(); });
    EXPECT_EQ(sites()->Cells(1, 1), "1.0");
    EXPECT_FALSE(Tarvix->UserDefined);
}

// Tests that go through the menu item, so the options pass from the dialog to the run the way a
// user sends them, where SetOptions would write them directly.
class Analyze : public NicheFixture
{
protected:
    // Clicks the Analyze item, presses Run in the options dialog after Step, closes the results.
    static void Start(const std::function<void()> &Step = {})
    {
        // Two modal windows follow from one click: the options dialog, and then the results. The
        // wait for the results has to be set up around the whole click, because the click does not
        // return before they are closed.
        WhileShown(NicheOverlap, [&] {
            WhileShown(NicheOverlapOpts, [] { Tarvix->NicheOverlap1->Click(); }, [&] {
                // Calling an empty std::function throws, and Start is also used without a step,
                // when the options of the run before are to stay.
                if (Step) Step();
                NicheOverlapOpts->Run1->Click();
            });
        });
    }
};

TEST_F(Analyze, MenuItemRunsTheAnalysisWithTheDialogsIterations)
{
    SetMatrix({{"1", "0", "2"}, {"0", "1", "1"}, {"1", "1", "0"}});
    EXPECT_EQ(Tarvix->NicheOverlap1->Caption(), "&4 Niche Overlap");
    Start([] {
        NicheOverlapOpts->IterationsEdit->SetText("7");
        NicheOverlapOpts->RandomSeedEdit->SetText("3");
    });
    // The count typed in the dialog must reach the main window, from where the run reads it.
    EXPECT_EQ(Tarvix->Iterations, 7);
    EXPECT_EQ(Value(Summary(), "Iterations = "), "7");
    EXPECT_EQ(Value(Summary(), "Random seed = "), "3");
    EXPECT_FALSE(Tarvix->InterruptFlag);

    // Cancel runs nothing.
    NicheOverlap->Memo1->Clear();
    // The memo was emptied just before, so any line in it afterwards would come from a run that
    // Cancel should have prevented.
    WhileShown(NicheOverlapOpts, [] { Tarvix->NicheOverlap1->Click(); }, [] { NicheOverlapOpts->Cancel1->Click(); });
    EXPECT_TRUE(Lines(NicheOverlap->Memo1).isEmpty());
}

TEST_F(Analyze, BatchWritesARowAndMatricesPerFile)
{
    // The two files differ in species and in states, three by three and three by two reduced to
    // two by two, so tables left at the first size would not fit the second.
    Write("a.txt", "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    Write("c.txt", "species s1 s2\r\nsp1 1 0\r\nsp2 2 1\r\n");
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    Start([] {
        NicheOverlapOpts->IterationsEdit->SetText("3");
        NicheOverlapOpts->RandomSeedEdit->SetText("1");
        NicheOverlapOpts->SaveMatrixCheckBox->SetChecked(true);
    });
    EXPECT_FALSE(Tarvix->InterruptFlag);
    TStringGrid *b = Tarvix->BatchGrid;
    // Sorted because the test does not list the files itself and so does not rely on their order.
    QStringList names{b->Cells(0, 1), b->Cells(0, 2)};
    names.sort();
    EXPECT_EQ(names, QStringList({"a.txt", "c.txt"}));
    for (const char *name : {"Summarya.txt", "Summaryc.txt"})
        EXPECT_TRUE(Read(name).startsWith("Input file = ")) << name;
    // One line of titles and one for each of the two files.
    EXPECT_EQ(Read("BatchSummary.txt").count('\n'), 3);
    EXPECT_TRUE(QFile::exists("Sim3.txt"));
    EXPECT_FALSE(Progress->Visible());
}

// A file with a species that uses no resource stops the batch with one message, which names the
// file; the rows of the files before it stay, and no file after it is read.
TEST_F(Analyze, ASpeciesWithoutUseStopsTheBatchWithOneMessage)
{
    const QByteArray good = "species s1 s2\r\nsp1 1 0\r\nsp2 2 1\r\n";
    Write("good.txt", good);
    Write("bad.txt", "species s1 s2\r\nsp1 1 0\r\nsp2 0 0\r\nsp3 1 1\r\n");
    Write("after.txt", good);
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    // Sets the order by hand: the refused file stands between two good ones, so both the kept row
    // and the unread file can be checked.
    Tarvix->Memo1->Lines()->SetText("good.txt\r\nbad.txt\r\nafter.txt");
    TUiScript ui;
    Start([] {
        NicheOverlapOpts->IterationsEdit->SetText("3");
        NicheOverlapOpts->RandomSeedEdit->SetText("1");
    });
    // In a batch the message starts with the path of the file; a single run gives the same
    // sentence without it.
    EXPECT_EQ(ui.Messages(), QStringList({Path("bad.txt") + ": Species \"sp2\" uses no resource state (its row total "
                                                            "is not above 0). Aborting simulation."}));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_EQ(Column(Tarvix->BatchGrid, 0), QStringList({"FileName", "good.txt"}));
    const QList<QByteArray> summary = Read("BatchSummary.txt").split('\n');
    ASSERT_EQ(summary.size(), 3);  // two lines and the end
    EXPECT_TRUE(summary[1].startsWith("good.txt ")) << summary[1].toStdString();
    EXPECT_TRUE(QFile::exists("Summarygood.txt"));
    EXPECT_FALSE(QFile::exists("Summarybad.txt"));
    EXPECT_FALSE(QFile::exists("Summaryafter.txt"));
    EXPECT_FALSE(Progress->Visible());
}

// A state marked "x" (one the species cannot use) stays "x" in every matrix a run saves, so that a
// saved matrix poses its data's problem: it opens with its marks, and a batch over the files draws
// the data's null model. Under Relaxed niche breadth the draws depend on the marks alone, so the
// same seed gives each file the data's simulated statistics; under Retained a marked state never
// receives one of the row's values.
TEST_F(Analyze, SavedMatricesKeepTheUnusableStatesForTheNextRun)
{
    const std::vector<std::vector<QString>> data{{"3", "x", "1", "0", "2"}, {"x", "4", "2", "1", "x"},
                                                 {"1", "1", "x", "5", "0"}, {"2", "0", "3", "x", "1"}};
    // Only the simulated statistics are compared. The observed ones depend on the values in each
    // file, and under Relaxed these are newly drawn.
    const QStringList simulated{"Mean of simulated indices = ", "Variance of simulated indices = ",
                                "Mean of simulated variances = ", "Variance of simulated variances = "};
    const QStringList files{"g1.txt", "g2.txt", "g3.txt"};
    // Checks the data cells Cell(c, r) of a saved matrix against the data: "x" exactly where the
    // data hold it, numbers elsewhere, each row's numbers those of the data's row when Retained.
    const auto check = [&data](const std::function<QString(int, int)> &Cell, bool Retained) {
        for (int r = 1; r <= static_cast<int>(data.size()); ++r) {
            // One character per cell, so a failure shows the whole row: the second row of the data
            // gives "x...x".
            QString marks, dataMarks;
            std::vector<double> values, dataValues;
            for (int c = 1; c <= static_cast<int>(data[0].size()); ++c) {
                const QString text = Cell(c, r), own = data[r - 1][c - 1];
                marks += text == "x" ? 'x' : '.';
                dataMarks += own == "x" ? 'x' : '.';
                double v = 0;
                if (text != "x") {
                    EXPECT_TRUE(TryStrToFloat(text, v)) << text.toStdString();
                    values.push_back(v);
                }
                if (own != "x") dataValues.push_back(own.toDouble());
            }
            EXPECT_EQ(marks, dataMarks) << "row " << r;
            // Reshuffling moves values within a row, so the rows are compared in sorted order: the
            // first row must hold 0, 1, 2, 3 in some order.
            std::sort(values.begin(), values.end());
            std::sort(dataValues.begin(), dataValues.end());
            if (Retained) {
                EXPECT_EQ(values, dataValues) << "row " << r;
            }
        }
    };
    const auto fileCells = [this](const QString &Name) {
        QList<QStringList> rows;
        for (const QString &line : QString::fromLatin1(Read(Name)).split("\r\n", Qt::SkipEmptyParts))
            rows << line.split(' ');
        // The rows are captured by value because the function outlives this call. A cell outside
        // the file gives an empty text, not an index out of range.
        return [rows](int c, int r) { return r < rows.size() && c < rows[r].size() ? rows[r][c] : QString(); };
    };
    for (int breadth : {nbRelaxed, nbRetained}) {
        SCOPED_TRACE(breadth == nbRelaxed ? "Relaxed" : "Retained");
        const bool retained = breadth == nbRetained;
        const auto options = [breadth] {
            NicheOverlapOpts->IterationsEdit->SetText("3");
            NicheOverlapOpts->RandomSeedEdit->SetText("7");
            NicheOverlapOpts->NicheBreadthGroup->SetItemIndex(breadth);
            NicheOverlapOpts->ZeroStatesGroup->SetItemIndex(zsReshuffled);
            NicheOverlapOpts->SaveMatrixCheckBox->SetChecked(true);
        };
        SetMatrix(data);
        TUiScript ui;
        Start(options);
        const QStringList own = Summary();
        // Reshuffled zero states give algorithm 3 with Retained breadth and 1 with Relaxed.
        ASSERT_EQ(Value(own, "Randomization Algorithm "), retained ? "3" : "1");
        for (int i = 1; i <= 3; ++i) {
            const QString sim = QStringLiteral("Sim%1.txt").arg(i);
            SCOPED_TRACE(sim.toStdString());
            check(fileCells(sim), retained);
            ui.FileNameNext(Path(sim));
            Tarvix->Spacedelimitedtext1->Click();
            ASSERT_EQ(Tarvix->FileName, Path(sim));
            check([](int c, int r) { return Tarvix->MainGrid->Cells(c, r); }, retained);
            // Out of the way of the batch's own saves.
            QFile::remove(Path(files[i - 1]));
            // QFile::rename does not replace an existing file, and the Retained pass finds the g
            // files of the Relaxed pass, so the old one is removed first.
            ASSERT_TRUE(QFile::rename(Path(sim), Path(files[i - 1])));
        }

        Tarvix->Batch1->Click();
        Tarvix->Memo1->Lines()->SetText(files.join("\r\n"));
        Start(options);
        EXPECT_EQ(Column(Tarvix->BatchGrid, 0), QStringList{"FileName"} + files);
        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            const QStringList summary = QString::fromLatin1(Read("Summary" + file)).split("\r\n");
            // Under Retained the draws move the file's own values, which stand in other places
            // than in the data, so the same seed need not give the same statistics.
            if (retained) continue;
            for (const QString &line : simulated)
                EXPECT_EQ(Value(summary, line), Value(own, line)) << line.toStdString();
        }
        // The matrices drawn from the last file keep the data's marks in turn.
        for (int i = 1; i <= 3; ++i) check(fileCells(QStringLiteral("Sim%1.txt").arg(i)), retained);
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
        Tarvix->Batch1->Click();
    }
}

// Weights edited for one data file give way to "1.0" for another: its run with User-defined
// resource states observes what an Equiprobable run does.
TEST_F(Analyze, UserWeightsGiveWayToDefaultsForAnotherFile)
{
    const QString a = Write("a.txt", "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    const QString b = Write("b.txt", "species t1 t2 t3 t4\r\nsp1 1 0 1 2\r\nsp2 0 1 1 1\r\nsp3 1 1 0 3\r\n");
    TStringGrid *sites = NicheOverlapUserDefined->SitesWeightsGrid;
    TUiScript ui;
    ui.FileNameNext(a).FileNameNext(b);
    Tarvix->Spacedelimitedtext1->Click();
    Start([sites] {
        NicheOverlapOpts->IterationsEdit->SetText("3");
        NicheOverlapOpts->RandomSeedEdit->SetText("1");
        // Choosing User-defined opens the weights dialog on top of the options dialog, so this
        // wait is nested inside the step of Start.
        WhileShown(NicheOverlapUserDefined,
                   [] { NicheOverlapOpts->ResourceStatesGroup->SetItemIndex(rsUserDefined); }, [sites] {
                       sites->SetCells(1, 3, "4");
                       NicheOverlapUserDefined->UseNewWeights1->Click();
                   });
    });
    // Asserted, because the rest only means something if the first file really had a weight other
    // than 1.0.
    ASSERT_EQ(Column(sites, 1), QStringList({"Weights", "1.0", "1.0", "4"}));

    Tarvix->Spacedelimitedtext1->Click();
    ASSERT_EQ(Tarvix->FileName, b);
    // Without a step the options stay as they were, User-defined included, and the weights dialog
    // is not opened for the new file. The run itself has to bring in the new weights and titles.
    Start();
    const double userDefined = NicheOverlap->Mean;
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
    EXPECT_EQ(Value(Summary(), "Resource State = "), "User-defined");
    EXPECT_EQ(Column(sites, 0), QStringList({"Sites", "t1", "t2", "t3", "t4"}));
    EXPECT_EQ(Column(sites, 1), QStringList({"Weights", "1.0", "1.0", "1.0", "1.0"}));
    Start([] { NicheOverlapOpts->ResourceStatesGroup->SetItemIndex(rsEquiprobable); });
    EXPECT_EQ(Value(Summary(), "Resource State = "), "Equiprobable");
    // Exact equality holds because a use divided by 1.0 is unchanged.
    EXPECT_EQ(NicheOverlap->Mean, userDefined);
}
