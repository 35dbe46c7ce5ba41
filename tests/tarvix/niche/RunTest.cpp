// The run from the main grid to the results window: its checks, its results, its tables and files.
#include "tests/tarvix/niche/Fixture.h"

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/WindowClicks.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"

#include <QRegularExpression>

// Puts small matrices into the main grid, runs the analysis and compares messages, summary,
// tables, files and spoken names with what the matrix must give. The usual order is SetMatrix,
// SetOptions, RunAnalysis; the results are then read from the closed window, whose form lives
// until TearDown. Batch tests call NicheOverlap->Run() directly, since no results window opens
// there. A refused or aborted run shows as InterruptFlag set, a hidden progress window and no
// results. Answers for file dialogs are queued before the clicks that use them.
class Run : public NicheFixture
{
protected:
    static TNicheOverlap *w() { return NicheOverlap; }
    // "User-defined" resource states chosen, which opens the weights dialog; there the weight of
    // State becomes Weight.
    static void SetWeight(int State, const QString &Weight)
    {
        // State counts from 1, as row 0 of the weights grid holds the titles. Call it after
        // SetMatrix, because the table takes its rows from the main grid. The dialog is closed
        // without the command that accepts the weights, and UserWeightsReachTheRun shows that the
        // run uses them all the same.
        WhileShown(NicheOverlapUserDefined, [] { NicheOverlapOpts->ResourceStatesGroup->SetItemIndex(rsUserDefined); },
                   [&] { NicheOverlapUserDefined->SitesWeightsGrid->SetCells(1, State, Weight); });
    }
    // Includes column 0, so in tables with titles the first text is the species.
    static QStringList Row(TStringGrid *G, int r)
    {
        QStringList out;
        for (int c = 0; c < G->ColCount(); ++c) out << G->Cells(c, r);
        return out;
    }
};

TEST_F(Run, BadInputStopsBeforeTheSimulation)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<QString>> rows;
        int iterations;
        QStringList messages;
    };
    // The iteration counts lie one below and one above the accepted range. In "row without use"
    // the species has a 0 and an "x": neither adds to its row total.
    const Case cases[] = {
        {"one species", {{"1", "2"}}, 10, {"Must have at least 2 rows of data for niche overlap."}},
        {"row without use", {{"1", "2"}, {"0", "x"}, {"1", "1"}}, 10,
         {"Species \"sp2\" uses no resource state (its row total is not above 0). Aborting simulation."}},
        {"no iterations", {{"1", "2"}, {"2", "1"}}, 0, {"Iterations must be between 1 and 1,000,000."}},
        {"too many iterations", {{"1", "2"}, {"2", "1"}}, 1000001, {"Iterations must be between 1 and 1,000,000."}},
    };
    {
        // A species without a title is named by its row.
        SetMatrix({{"1", "2"}, {"1", "1"}, {"0", "0"}});
        // A title of one blank counts as none, so the message must fall back on the row number.
        Tarvix->MainGrid->SetCells(0, 3, QStringLiteral(" "));
        SetOptions(10, "1");
        TUiScript ui;
        RunAnalysis();
        EXPECT_EQ(ui.Messages(), QStringList({"The species of row 3 uses no resource state (its row total is not above "
                                              "0). Aborting simulation."}));
    }
    for (const Case &c : cases) {
        SetMatrix(c.rows);
        SetOptions(c.iterations, "1");
        // The refusal before this one left the flag set; without the reset the check below would
        // pass on the old value.
        Tarvix->InterruptFlag = false;
        TUiScript ui;
        RunAnalysis();
        // One box for one refusal: it says what is wrong.
        EXPECT_EQ(ui.Messages(), c.messages) << c.name;
        EXPECT_TRUE(Tarvix->InterruptFlag) << c.name;
        EXPECT_FALSE(Progress->Visible()) << c.name;
        EXPECT_TRUE(Lines(w()->Memo1).isEmpty()) << c.name;
    }
    TUiScript ui;
    // The upper limit itself is accepted. Only Init is called, since a million iterations would
    // take too long, and it works on the matrix of the last case, which is a valid one.
    SetOptions(1000000, "1");
    EXPECT_TRUE(w()->Init());
}

TEST_F(Run, EqualSimulatedMeansCountAsEqual)
{
    // Algorithm 4 can only move the 1s among used states: every simulated matrix is the observed.
    SetMatrix({{"1", "1", "1"}, {"1", "1", "0"}});
    // Retained breadth with Retained zero states is algorithm 4.
    SetOptions(100, "3", nbRetained, zsRetained, niPianka);
    RunAnalysis();
    const QStringList s = Summary();
    // The proportions are 1/3, 1/3, 1/3 and 1/2, 1/2, 0. Their products sum to 1/3 and their
    // squares to 1/3 and 1/2, so the index is (1/3) / sqrt(1/6) = 0.81650.
    EXPECT_EQ(Value(s, "Observed mean = "), "0.81650");
    EXPECT_EQ(Value(s, "Number of times Observed index < simulated indices = "), "0");
    // All 100 must count as equal: a difference in the last bits of a mean must not turn a tie
    // into less or greater.
    EXPECT_EQ(Value(s, "Number of times Observed index = simulated indices = "), "100");
    EXPECT_EQ(Value(s, "Number of times Observed index > simulated indices = "), "0");
    EXPECT_EQ(Value(s, "p(observed <= expected) = "), "1.00000");
    EXPECT_EQ(Value(s, "p(observed >= expected) = "), "1.00000");
    // With no spread among the simulated means, the effect size would be 0 divided by 0; the
    // summary shows zero instead.
    EXPECT_EQ(Value(s, "Standardized Effect Size = "), "0.00000");
    EXPECT_EQ(Value(s, "Number of times Observed variance = simulated variances = "), "100");
    // Two species: one pair in each table.
    EXPECT_EQ(Row(w()->ResponseGrid, 0), QStringList({"species", "sp1", "sp2"}));
    EXPECT_EQ(Row(w()->ResponseGrid, 1), QStringList({"sp1", "", "0.8164966"}));
    // The titles and sp1. The last species has no row, because every pair it belongs to stands in
    // the row of an earlier one.
    EXPECT_EQ(w()->ResponseGrid->RowCount(), 2);
    EXPECT_EQ(w()->ProStringGrid1->RowCount(), 1);
    EXPECT_EQ(Row(w()->ProStringGrid1, 0), QStringList({"sp1", "sp2", "0.8164966"}));

    // Only the index changes. The proportions differ by 1/6, 1/6 and 1/3, together 2/3, and one
    // minus half of that is 0.6666667.
    NicheOverlapOpts->IndexGroup->SetItemIndex(niCzekanowski);
    RunAnalysis();
    EXPECT_EQ(w()->ResponseGrid->Cells(2, 1), "0.6666667");
    EXPECT_EQ(Value(Summary(), "Number of times Observed index = simulated indices = "), "100");
}

// The six Pianka values of this matrix are 0.37796, 0.44544, 0.80178, 0.47140, 0.70711 and
// 0.83333. Their mean is 0.60617, and their squared deviations divided by 5, one less than the
// number of pairs, give the variance 0.03923.
TEST_F(Run, SeededSummaryRepeatsAndIsLaidOutLineByLine)
{
    SetMatrix({{"1", "2", "0", "3"}, {"0", "1", "1", "0"}, {"2", "0", "2", "1"}, {"1", "1", "1", "1"}});
    SetOptions(200, "5", nbRetained, zsRetained, niPianka);
    RunAnalysis();
    const QStringList first = Summary();
    RunAnalysis();
    const QStringList s = Summary();
    ASSERT_EQ(first, s);

    const QString rule(46, '_');
    // The first thirteen lines are fixed by position, so a line added to the summary's head moves
    // every index used below, s[12] and s[13] among them.
    EXPECT_EQ(s.mid(0, 13),
              QStringList({"Input file = " + Tarvix->FileName, "Rows = 4; Columns = 4", "Iterations = 200",
                           "Random seed = 5", "Resource State = Equiprobable", "Randomization Algorithm 4",
                           "Niche Breadth = Retained", "Zero States = Retained", "Pianka Index", rule, "",
                           "Observed mean = 0.60617", "Mean of simulated indices = " + FloatToStr75(w()->mmeans)}));
    EXPECT_EQ(s[13], "Variance of simulated indices = " + FloatToStr75(w()->vmeans));
    const int less = Value(s, "Number of times Observed index < simulated indices = ").toInt();
    const int equal = Value(s, "Number of times Observed index = simulated indices = ").toInt();
    const int greater = Value(s, "Number of times Observed index > simulated indices = ").toInt();
    EXPECT_EQ(less + equal + greater, 200);
    // Simulated means on both sides of the observed one show that the draws really varied; 200
    // ties would also satisfy the sum.
    EXPECT_GT(less, 0);
    EXPECT_GT(greater, 0);
    // Ties count in both tails, so the two probabilities add up to 1 plus the share of ties.
    EXPECT_EQ(Value(s, "p(observed <= expected) = "), FloatToStr75((greater + equal) / 200.0));
    EXPECT_EQ(Value(s, "p(observed >= expected) = "), FloatToStr75((less + equal) / 200.0));
    EXPECT_EQ(Value(s, "Standardized Effect Size = "),
              FloatToStr75((w()->Mean - w()->mmeans) / std::sqrt(w()->vmeans)));

    // Two bounds with five decimals and one space between them, then two spaces and the number of
    // simulations in the bin.
    const QRegularExpression bin("^-?\\d+\\.\\d{5} -?\\d+\\.\\d{5}  \\d+$");
    // Checks one histogram by its place after the header: two title lines, twelve bins at h + 3 to
    // h + 14, then the rule. The bins must hold all 200 simulations, so none may fall outside the
    // first or the last.
    const auto histogram = [&](const QString &Header) {
        const int h = static_cast<int>(s.indexOf(Header));
        EXPECT_GT(h, 0) << Header.toStdString();
        // indexOf gives -1 for a header that is not there, and the lines counted from it would be
        // unrelated ones.
        if (h <= 0) return;
        EXPECT_EQ(s[h + 1], "Histogram          # Simulations");
        EXPECT_EQ(s[h + 2], "  ");
        int binned = 0;
        for (int k = h + 3; k <= h + 14; ++k) {
            EXPECT_TRUE(bin.match(s[k]).hasMatch()) << s[k].toStdString();
            binned += s[k].section(' ', -1).toInt();
        }
        EXPECT_EQ(binned, 200);
        EXPECT_EQ(s[h + 15], rule);
    };
    histogram("Simulation frequencies");
    // The two headers differ only in the colon. indexOf on a string list compares whole lines, so
    // each finds its own histogram.
    histogram("Simulation frequencies:");
    const int variance = static_cast<int>(s.indexOf("Observed variance = 0.03923"));
    ASSERT_GT(variance, 0);
    EXPECT_EQ(s[variance - 2], rule);
    EXPECT_EQ(s.mid(variance + 1, 3), QStringList({"", "Mean of simulated variances = " + FloatToStr75(w()->mvariances),
                                                   "Variance of simulated variances = " +
                                                       FloatToStr75(w()->vvariances)}));
    const int input = static_cast<int>(s.indexOf("INPUT MATRIX:"));
    ASSERT_GT(input, variance);
    // Nothing follows the matrix, and each of its lines ends with a space.
    EXPECT_EQ(s.mid(input + 1), QStringList({"", "species s1 s2 s3 s4 ", "sp1 1 2 0 3 ", "sp2 0 1 1 0 ",
                                             "sp3 2 0 2 1 ", "sp4 1 1 1 1 "}));

    // The memo repeats the mean and variance lines of the summary word for word.
    EXPECT_EQ(Lines(w()->MeanMemo), QStringList({"Observed index = 0.60617", "", s[12], s[13], "",
                                                 "p(observed <= expected) = " + FloatToStr75(w()->meanP1),
                                                 "p(observed >= expected) = " + FloatToStr75(w()->meanP2)}));
    EXPECT_EQ(Lines(w()->VarianceMemo)[0], "Observed variance = 0.03923");
    EXPECT_TRUE(w()->ObservedMeanMemo->Text().endsWith("0.60617............>"));
    EXPECT_TRUE(w()->ObservedVarianceMemo->Text().endsWith("0.03923............>"));
    EXPECT_TRUE(Lines(w()->TimeMemo)[0].startsWith("Stop time = "));
    EXPECT_TRUE(Lines(w()->TimeMemo)[1].startsWith("Start time = "));
    EXPECT_EQ(w()->PageControl1->ActivePage(), w()->InputSheet);
}

TEST_F(Run, PairTablesFollowThePairOrder)
{
    SetMatrix({{"1", "2", "0", "3"}, {"0", "1", "1", "0"}, {"2", "0", "2", "1"}, {"1", "1", "1", "1"}});
    // Czekanowski can be checked by adding the smaller proportion of each state: for sp1 and sp2
    // only s2 is shared, with 1/3 against 1/2, which gives 0.3333333.
    SetOptions(5, "3", nbRelaxed, zsReshuffled, niCzekanowski);
    RunAnalysis();
    TStringGrid *g = w()->ResponseGrid;
    ASSERT_EQ(g->ColCount(), 5);
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(Row(g, 0), QStringList({"species", "sp1", "sp2", "sp3", "sp4"}));
    EXPECT_EQ(Row(g, 1), QStringList({"sp1", "", "0.3333333", "0.3666667", "0.6666667"}));
    EXPECT_EQ(Row(g, 2), QStringList({"sp2", "", "", "0.4", "0.5"}));
    EXPECT_EQ(Row(g, 3), QStringList({"sp3", "", "", "", "0.7"}));
    // Row by row through the upper triangle: sp1 with each later species, then sp2, then sp3. The
    // pair column must list the same values in this order.
    const QStringList pairs[] = {{"sp1", "sp2", "0.3333333"}, {"sp1", "sp3", "0.3666667"}, {"sp1", "sp4", "0.6666667"},
                                 {"sp2", "sp3", "0.4"},       {"sp2", "sp4", "0.5"},       {"sp3", "sp4", "0.7"}};
    ASSERT_EQ(w()->ProStringGrid1->RowCount(), 6);
    // The column has no titles, so row 0 is already a pair and nothing may be fixed.
    EXPECT_EQ(w()->ProStringGrid1->FixedRows(), 0);
    EXPECT_EQ(w()->ProStringGrid1->FixedCols(), 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Row(w()->ProStringGrid1, k), pairs[k]) << k;
    EXPECT_EQ(Value(Summary(), "Randomization Algorithm "), "1");
    // An empty rest means that the line is there and ends after the prefix; a line not found would
    // give "<missing>".
    EXPECT_EQ(Value(Summary(), "Czekanowski Index"), "");
}

// The pair column shows no titles: a reader hears each value with both species of its pair and the
// index the run used, and each species with its partner.
TEST_F(Run, APairValueIsHeardWithBothSpeciesAndTheIndex)
{
    SetMatrix({{"1", "2", "0", "3"}, {"0", "1", "1", "0"}, {"2", "0", "2", "1"}, {"1", "1", "1", "1"}});
    // Both runs use the same window, so the spoken title must follow the index of the latest run.
    for (const int index : {niCzekanowski, niPianka}) {
        SetOptions(5, "3", nbRelaxed, zsReshuffled, index);
        RunAnalysis();
        QWidget *g = w()->ProStringGrid1->Widget();
        const QString title = index == niPianka ? "Pianka Index" : "Czekanowski Index";
        // Rows count from 0: the three pairs of sp1 take rows 0 to 2, so row 3 is sp2 with sp3,
        // and row 5 is the last pair, sp3 with sp4.
        EXPECT_EQ(AccessibleCellTitles(g, 3, 2), "sp2, sp3 / " + title);
        EXPECT_EQ(AccessibleCellTitles(g, 3, 0), "sp2, sp3 / Species A");
        EXPECT_EQ(AccessibleCellTitles(g, 5, 1), "sp3, sp4 / Species B");
        // Over the accessibility bus too, each species answers in its own row.
        EXPECT_EQ(BusCellPlace(g, 3, 0), "row 3, column 0: sp2, sp3");
        EXPECT_EQ(BusCellPlace(g, 0, 1), "row 0, column 1: sp1, sp2");
        EXPECT_EQ(BusCellPlace(g, 5, 2), "row 5, column 2: sp3, sp4");
    }
}

// A reader that heard the last pair of a run is told it is gone when the window is reused for a
// run of fewer species.
TEST_F(Run, APairRowASmallerRunHasNoMoreIsGone)
{
    SetMatrix({{"1", "2", "0", "3"}, {"0", "1", "1", "0"}, {"2", "0", "2", "1"}, {"1", "1", "1", "1"},
               {"3", "0", "1", "2"}, {"0", "2", "2", "0"}});
    SetOptions(5, "3");
    RunAnalysis();
    TScreenReader reader;
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(w()->ProStringGrid1->Widget())->tableInterface();
    // Six species make 6 * 5 / 2 = 15 pairs, and the three of the second run make 3, so row 14 is
    // the last now and gone later.
    ASSERT_EQ(table->rowCount(), 15);
    QAccessibleInterface *last = table->cellAt(14, 2);
    // The id is kept because the pointer must not be used once the cell is gone; looking up the id
    // tells whether it still exists.
    const QAccessible::Id id = QAccessible::uniqueId(last);
    ASSERT_EQ(reader.Say(last), w()->ProStringGrid1->Cells(2, 14));
    SetMatrix({{"1", "2", "0", "3"}, {"0", "1", "1", "0"}, {"2", "0", "2", "1"}});
    RunAnalysis();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    EXPECT_TRUE(reader.Heard(QAccessible::ObjectDestroyed, id)) << "the reader was not told the pair is gone";
    EXPECT_EQ(table->cellAt(14, 2), nullptr);
}

// Ctrl+Tab to the pair column and Tab into it: the focus lands on the first pair.
TEST_F(Run, ThePairColumnIsEnteredOnTheFirstPair)
{
    SetMatrix({{"1", "2", "0", "3"}, {"0", "1", "1", "0"}, {"2", "0", "2", "1"}, {"1", "1", "1", "1"}});
    SetOptions(5, "3");
    QString heard;
    // Keys need a shown window with the focus, so the walk happens while the results are up.
    RunAnalysis([&heard] {
        activateWindowOf(w()->Widget());
        // The limit of eight ends the loop if the page is never reached; the assertion after it
        // then reports the failure. The Tab loop below is bounded in the same way.
        for (int i = 0; i < 8 && w()->PageControl1->ActivePage() != w()->PairwiseColumnSheet; ++i)
            userKey(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w()->PageControl1->ActivePage(), w()->PairwiseColumnSheet);
        for (int i = 0; i < 4 && QApplication::focusWidget() != w()->ProStringGrid1->Widget(); ++i)
            userKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w()->ProStringGrid1->Widget());
        heard = FocusedAccessibleName() + " / " +
                AccessibleCellTitles(w()->ProStringGrid1->Widget(), w()->ProStringGrid1->Row(), w()->ProStringGrid1->Col());
    });
    EXPECT_EQ(heard, "sp1 / sp1, sp2 / Species A");
}

// The progress window is heard by the file each run is on, not by the first it was heard with.
TEST_F(Run, TheProgressWindowIsHeardByTheFileOfEachRun)
{
    TScreenReader reader;
    QAccessibleInterface *progress = QAccessible::queryAccessibleInterface(Progress->Widget());
    SetMatrix({{"1", "1", "1"}, {"1", "1", "0"}});
    SetOptions(4, "2");
    QStringList heard;
    for (const char *file : {"niche.xls", "dune.txt"}) {
        // Only the name is set. The data come from the main grid, so neither file has to exist.
        Tarvix->FileName = Path(file);
        RunAnalysis();
        heard << reader.Say(progress);
    }
    EXPECT_EQ(heard, QStringList({"Simulating...niche.xls", "Simulating...dune.txt"}));
    // Saying the right name when asked is not enough: a reader that already knows the window must
    // also be told that its name changed.
    EXPECT_TRUE(reader.Told(QAccessible::NameChanged, progress).contains("Simulating...dune.txt"));
}

TEST_F(Run, SeedStartsTheDrawsOfTheFirstMatrix)
{
    // Algorithm 1: one draw per usable cell, species by species, none for "x".
    SetMatrix({{"1", "x", "2"}, {"3", "1", "x"}});
    // With a single iteration, the matrix left in the simulation grid is the first one drawn.
    SetOptions(1, "5", nbRelaxed, zsReshuffled);
    RunAnalysis();
    RandSeed = 5;
    // Repeats the run's draws from the same seed. The declarators are evaluated from left to
    // right, so d1 to d4 are in the order of drawing: sp1 takes two for s1 and s3, sp2 two for s1
    // and s2.
    const double d1 = ::Random(), d2 = ::Random(), d3 = ::Random(), d4 = ::Random();
    TStringGrid *g = w()->SimulationGrid;
    EXPECT_EQ(Row(g, 0), QStringList({"species", "s1", "s2", "s3"}));
    EXPECT_EQ(Row(g, 1), QStringList({"sp1", FloatToStr(d1), "0", FloatToStr(d2)}));
    EXPECT_EQ(Row(g, 2), QStringList({"sp2", FloatToStr(d3), FloatToStr(d4), "0"}));
    // The input table keeps the "x", while the simulated one holds 0 in its place.
    EXPECT_EQ(Row(w()->InputGrid, 1), QStringList({"sp1", "1", "x", "2"}));
}

TEST_F(Run, UserWeightsReachTheRun)
{
    SetMatrix({{"0", "0", "1"}, {"1", "1", "1"}, {"1", "0", "0"}});
    SetWeight(3, "0");
    SetOptions(10, "2");
    TUiScript ui;
    RunAnalysis();
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
    // sp1 used only state 3, which weight 0 removes.
    EXPECT_EQ(Row(w()->ResponseGrid, 1), QStringList({"sp1", "", "0", "0"}));
    // Without state 3, sp2 uses two states equally and sp3 one of them, so the index is 1 /
    // sqrt(2). The row total of sp1 is above 0 before weighting, so the run is not refused and its
    // overlaps are 0.
    EXPECT_EQ(w()->ResponseGrid->Cells(3, 2), "0.7071068");
    EXPECT_EQ(Value(Summary(), "Resource State = "), "User-defined");
}

TEST_F(Run, AWeightThatMakesAUseInfiniteStopsTheRun)
{
    // 1 / 1e-320 is beyond the largest double: the species' proportions would be NaN.
    SetMatrix({{"0", "2", "1"}, {"1", "1", "1"}, {"1", "0", "3"}});
    // The weight is a number above 0, so the text alone gives no reason to refuse it; only the
    // division shows the problem.
    SetWeight(3, "1e-320");
    SetOptions(10, "2");
    TUiScript ui;
    RunAnalysis();
    // sp1 is the first species with a use in s3, so it is the one named, and only one message
    // appears.
    EXPECT_EQ(ui.Messages(), QStringList({"Species \"sp1\", resource state \"s3\": the use divided by the state's "
                                          "weight is too large to compute. Aborting simulation."}));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_TRUE(Summary().isEmpty());
}

TEST_F(Run, TablesAndSummaryAreSaved)
{
    SetMatrix({{"1", "1", "1"}, {"1", "1", "0"}});
    SetOptions(4, "2");
    RunAnalysis();
    // Changes the first line by hand, to check that the file is written from the memo as it
    // stands.
    w()->Memo1->Lines()->SetStrings(0, "annotated");
    TUiScript ui;
    // In the order of the five clicks below, one name for each.
    for (const char *name : {"summary.txt", "space.txt", "comma.txt", "column.txt", "columncomma.txt"})
        ui.FileNameNext(Path(name));
    w()->Summary1->Click();
    w()->PairwiseSpace1->Click();
    w()->PairwiseComma1->Click();
    w()->PairwiseColumnSpace1->Click();
    w()->PairwiseColumnComma1->Click();
    EXPECT_TRUE(Read("summary.txt").startsWith("annotated\r\nRows = 2; Columns = 3\r\n"));
    EXPECT_TRUE(Read("summary.txt").endsWith("sp2 1 1 0 \r\n"));
    // The empty cell of sp1 with itself is still a field, which leaves two spaces in a row here
    // and two commas in the next file.
    EXPECT_EQ(Read("space.txt"), "species sp1 sp2\r\nsp1  0.8164966\r\n");
    EXPECT_EQ(Read("comma.txt"), "species,sp1,sp2\r\nsp1,,0.8164966\r\n");
    EXPECT_EQ(Read("column.txt"), "sp1 sp2 0.8164966\r\n");
    EXPECT_EQ(Read("columncomma.txt"), "sp1,sp2,0.8164966\r\n");
    const auto saves = ui.RecordsOf(TUiKind::SaveFile);
    ASSERT_EQ(saves.size(), 5u);
    for (const auto &r : saves) EXPECT_EQ(r.Text, "Select a file name.");
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
}

TEST_F(Run, SavedMatricesHoldTheRawSimulatedValues)
{
    SetMatrix({{"3", "0"}, {"0.5", "2"}});
    NicheOverlapOpts->SaveMatrixCheckBox->SetChecked(true);
    // Algorithm 4 moves values only among used states. sp1 uses one state and so cannot change,
    // which leaves just the two possible files compared below.
    SetOptions(3, "2", nbRetained, zsRetained);
    RunAnalysis();
    // Raw values, not proportions; sp2's two used states may trade places.
    for (int i = 1; i <= 3; ++i) {
        const QByteArray bytes = Read(QStringLiteral("Sim%1.txt").arg(i));
        EXPECT_TRUE(bytes == "species s1 s2\r\nsp1 3 0\r\nsp2 0.5 2\r\n" ||
                    bytes == "species s1 s2\r\nsp1 3 0\r\nsp2 2 0.5\r\n")
            << i << bytes.toStdString();
    }
    EXPECT_FALSE(QFile::exists("Sim4.txt"));
}

TEST_F(Run, BatchModeAddsTheRowAndTheSummaryFile)
{
    SetMatrix({{"1", "0", "2"}, {"0", "1", "1"}, {"1", "1", "0"}});
    Tarvix->FileName = Path("a.txt");
    // The batch state is set by hand, without the Batch command, so that one run can be checked by
    // itself.
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    SetOptions(10, "2");
    // Called without WhileShown, as no results window may open in a batch.
    NicheOverlap->Run();
    EXPECT_FALSE(NicheOverlap->Visible());
    EXPECT_FALSE(Progress->Visible());
    TStringGrid *b = Tarvix->BatchGrid;
    EXPECT_EQ(b->Cells(0, 0), "FileName");
    // The batch row must hold the same texts as the summary: effect size, lower tail, upper tail.
    EXPECT_EQ(Row(b, 1), QStringList({"a.txt", Value(Summary(), "Standardized Effect Size = "),
                                      Value(Summary(), "p(observed <= expected) = "),
                                      Value(Summary(), "p(observed >= expected) = ")}));
    EXPECT_TRUE(Read("Summarya.txt").startsWith("Input file = "));
    EXPECT_TRUE(Read("BatchSummary.txt").startsWith("FileName Standard-Effect LowerTailP UpperTailP\r\na.txt "));
}

TEST_F(Run, AbortStopsTheRunWithoutResults)
{
    SetMatrix({{"1", "0", "2"}, {"0", "1", "1"}, {"1", "1", "0"}});
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    // Enough iterations that the abort arrives while the loop is still running.
    SetOptions(1000000, "2");
    // Must come before Run, which returns only when the run has ended.
    AbortOnceTheLoopRuns();
    NicheOverlap->Run();
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "");
    EXPECT_TRUE(Lines(w()->Memo1).isEmpty());
    EXPECT_EQ(w()->ResponseGrid->Cells(2, 1), "");
}

// The tables hold what the general conversion writes for every cell, on a matrix filled row
// by row and then on a smaller one in the same window, whose tables must show nothing of the
// first within their counts.
TEST_F(Run, TablesHoldTheConvertedValuesOnEveryRun)
{
    // The large matrix comes first, so that the small one finds tables with leftovers to hide: 435
    // pairs, then 10.
    for (const int species : {30, 5}) {
        std::vector<std::vector<QString>> rows(static_cast<size_t>(species));
        RandSeed = 77;
        // The first state is always 1, because Random(5) can give 0 and a row of zeros would stop
        // the run.
        for (auto &r : rows)
            for (int c = 0; c < 8; ++c) r.push_back(c == 0 ? QStringLiteral("1") : QString::number(Random(5)));
        SetMatrix(rows);
        SetOptions(3, "9", nbRetained, zsReshuffled, niPianka);
        RunAnalysis();
        const int R = species + 1;
        const auto general = [](double v) { return FloatToStrF(v, ffGeneral, 7, 5); };
        TStringGrid *p = w()->ResponseGrid;
        ASSERT_EQ(p->ColCount(), R);
        ASSERT_EQ(p->RowCount(), R - 1);
        ASSERT_EQ(w()->ObservedValues.size(), size_t(species * (species - 1) / 2));
        size_t k = 0;
        for (int a = 0; a < R - 1; ++a)
            for (int b = 0; b < R; ++b) {
                // Row 0 and column 0 repeat the species titles, cells above the diagonal take the
                // next observed value, and the rest are empty. k moves on only in that one case,
                // so the walk also checks the order of ObservedValues.
                const QString want = a == 0 ? Tarvix->MainGrid->Cells(0, b)
                                     : b == 0 ? Tarvix->MainGrid->Cells(0, a)
                                     : b > a  ? general(w()->ObservedValues[k++])
                                              : QString();
                ASSERT_EQ(p->Cells(b, a), want) << species << ": " << b << ", " << a;
            }
        // After the walk k is the number of pairs, and the pair column has one row for each.
        ASSERT_EQ(w()->ProStringGrid1->RowCount(), int(k));
        int i = 0;
        for (int a = 1; a < R - 1; ++a)
            for (int b = a + 1; b < R; ++b, ++i)
                ASSERT_EQ(Row(w()->ProStringGrid1, i), QStringList({p->Cells(0, a), p->Cells(b, 0), p->Cells(b, a)}))
                    << species << ": " << i;
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < 9; ++c) {
                const QString data = Tarvix->MainGrid->Cells(c, r);
                ASSERT_EQ(w()->InputGrid->Cells(c, r), data);
                // SimulatedMatrix is indexed by column first and then by row, like Cells.
                ASSERT_EQ(w()->SimulationGrid->Cells(c, r),
                          r == 0 || c == 0 ? data : FloatToStr(w()->Sims.SimulatedMatrix[c][r]));
            }
        EXPECT_EQ(w()->SimulationGrid->ColCount(), 9);
        EXPECT_EQ(w()->SimulationGrid->RowCount(), R);
    }
}

// The tables of thousands of species take seconds after the last iteration: the progress window
// answers meanwhile, and its Abort ends the run there without results, as in the loop.
TEST_F(Run, AbortWhileTheTablesFillEndsWithoutResults)
{
    SetMatrix({{"1", "0", "2"}, {"0", "1", "1"}, {"1", "1", "0"}, {"2", "1", "1"}});
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    SetOptions(1, "2");
    // Queued once the only iteration is done, so it can only be met after the loop.
    OnceTheLoopRuns([] {
        // A real click on the button, so it takes effect only if the run handles window events
        // while it fills the tables.
        QWidget *b = Progress->InterruptButton->Widget();
        windowClick(b, b->rect().center());
    });
    NicheOverlap->Run();
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_FALSE(NicheOverlap->Visible());
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "");
}

// The end after the last iteration (the tables built, then fitted to their texts) says so in the
// progress window, and Abort clicked there at its start, midway or at its last moment ends the run
// without results: no window, no batch row.
TEST_F(Run, AbortAnywhereInTheEndEndsTheRunWithoutResults)
{
    std::vector<std::vector<QString>> rows;
    // The first state is 1, 2 or 3, so no species is without use, and twelve species give 66 pairs
    // to build and fit.
    for (int r = 0; r < 12; ++r) rows.push_back({QString::number(r % 3 + 1), "1", QString::number(r % 2), "2"});
    SetMatrix(rows);
    SetOptions(2, "5");
    ExpectAbortAnywhereInTheEndToStop(NicheOverlap, [] { NicheOverlap->Run(); });
}

// A use is the number its cell holds in full ("1e-1" is 0.1), "x" a state the species cannot use;
// any other text stops the run before its results, with a message naming the cell.
TEST_F(Run, UsesAreReadInFullOrRefusedByTheirCell)
{
    SetMatrix({{"1", "2", "0"}, {"0", "1", "0.1"}, {"3", "0", "1"}});
    SetOptions(50, "4");
    RunAnalysis();
    const QStringList plain = Summary();
    for (const char *text : {"1e-1", "1.0E-01", " 0.1 "}) {
        SCOPED_TRACE(text);
        // Column 3, row 2 is the use of s3 by sp2, which is 0.1 in the plain run; each text writes
        // the same number in another way.
        Tarvix->MainGrid->SetCells(3, 2, QString::fromLatin1(text));
        TUiScript ui;
        RunAnalysis();
        EXPECT_TRUE(ui.Messages().isEmpty());
        const QStringList s = Summary();
        ASSERT_EQ(s.size(), plain.size());
        // The same run but for the input matrix, which the summary shows as typed.
        for (int i = 0; i < s.size(); ++i) {
            // Lines that start with sp2 belong to the input matrix, where the typed text may
            // differ.
            if (!s[i].startsWith("sp2")) {
                EXPECT_EQ(s[i], plain[i]) << i;
            }
        }
    }
    // The mark is exactly a small "x". A capital, or an "x" after a blank, is refused, although
    // blanks around a number are accepted.
    for (const char *text : {"12a", "O", "0x10", "X", " x"}) {
        SCOPED_TRACE(text);
        Tarvix->MainGrid->SetCells(3, 2, QString::fromLatin1(text));
        Tarvix->InterruptFlag = false;
        // The accepted runs above filled the memo, so it is emptied for the check that a refused
        // run writes nothing.
        w()->Memo1->Lines()->Clear();
        TUiScript ui;
        RunAnalysis();
        EXPECT_EQ(ui.Messages(), QStringList({QStringLiteral("Data cell is not a number: row \"sp2\", column \"s3\", "
                                                             "text \"%1\". Aborting simulation.")
                                                  .arg(QLatin1String(text))}));
        EXPECT_TRUE(Tarvix->InterruptFlag);
        EXPECT_FALSE(Progress->Visible());
        EXPECT_TRUE(Summary().isEmpty());
    }
}
