// The run from the main grid to the curve grids, its refusals, its files and its batch row.
#include "tests/tarvix/diversity/Fixture.h"
#include "framework/rtl/FileWrite.h"

#include "framework/controls/UiSeam.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/GridTextFit.h"
#include "tests/common/AccessibleGrid.h"
#include "tests/common/WindowClicks.h"
#include "workspace/TarvixHelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <cmath>

class Run : public DiversityFixture
{
protected:
    static TSpeciesDiversity *w() { return SpeciesDiversity; }
    static TSpeciesDiversityOpts *o() { return SpeciesDiversityOpts; }

    // Options as the dialog leaves them; the column list follows the grid.
    static void Options(int Iterations, const QString &Seed, int Index = diRichness, int Algorithm = daRarefaction,
                        int Unit = suIndividuals)
    {
        Tarvix->Iterations = Iterations;
        o()->RandomSeedEdit->SetText(Seed);
        o()->IndexList->SetItemIndex(Index);
        o()->RandomizationGroup->SetItemIndex(Algorithm);
        o()->SpeciesGroup->SetItemIndex(Unit);
        o()->ColumnTitlesToList();
    }

    // User-defined levels, chosen through the levels dialog.
    static void UserLevels(const QStringList &Lines)
    {
        SetLevels(Lines);
        TRadioGroup *g = o()->SpeciesGroup->ItemIndex() == suSamples ? o()->SampleLevelsGroup : o()->AbundanceLevelsGroup;
        WhileShown(AbundanceLevelsOpts, [g] { g->SetItemIndex(lcUserDefined); },
                   [] { AbundanceLevelsOpts->OKButton->Click(); });
    }

    // The run, closing the results window when it shows; false when it never showed.
    static bool RunAnalysis()
    {
        bool shown = false;
        WhileShown(w(), [] { w()->Run(); }, [&] { shown = true; });
        return shown;
    }

    static QStringList Row(TStringGrid *g, int r)
    {
        QStringList cells;
        for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r);
        return cells;
    }
    static QStringList Labels(TStringGrid *g)
    {
        QStringList l;
        for (int r = 2; r < g->RowCount(); ++r) l << g->Cells(0, r);
        return l;
    }
    static double Cell(TStringGrid *g, int c, int r) { return g->Cells(c, r).toDouble(); }

    // A refused run: its messages, the stop flag set, no window, no batch row.
    void ExpectRefused(const QStringList &Messages)
    {
        const int rows = Tarvix->BatchGrid->RowCount();
        TUiScript ui;
        EXPECT_FALSE(RunAnalysis());
        EXPECT_EQ(ui.Messages(), Messages);
        EXPECT_TRUE(Tarvix->InterruptFlag);
        EXPECT_FALSE(Progress->Visible());
        EXPECT_EQ(Tarvix->BatchGrid->RowCount(), rows);
        Tarvix->InterruptFlag = false;
    }
};

TEST_F(Run, InitChecksIterationsRowsAndCells)
{
    const struct
    {
        int rows, cols, iterations;
        const char *message;  // nullptr: accepted
    } cases[] = {
        {3, 2, 9999, nullptr},
        {3, 2, 10000, "Iterations must be fewer than 10,000."},
        {3, 2, 0, "Iterations must be greater than 0."},
        {2, 5, 10, "Must have at least 2 rows of data for species diversity."},
        {3, 80367, 10, nullptr},
        {3, 80368, 10, "4 < Cell limit < 241101, e.g. 301x801."},
        {301, 801, 10, nullptr},
        {302, 801, 10, "4 < Cell limit < 241101, e.g. 301x801."},
        {4, 1, 10, nullptr},
        {3, 1, 10, "4 < Cell limit < 241101, e.g. 301x801."},
    };
    for (const auto &c : cases) {
        Tarvix->MainGrid->SetRowCount(c.rows);
        Tarvix->MainGrid->SetColCount(c.cols);
        Tarvix->Iterations = c.iterations;
        Tarvix->InterruptFlag = false;
        TUiScript ui;
        const bool ok = w()->Init();
        const std::string where = QStringLiteral("%1 x %2, %3").arg(c.rows).arg(c.cols).arg(c.iterations).toStdString();
        EXPECT_EQ(ok, c.message == nullptr) << where;
        EXPECT_EQ(ui.Messages(), c.message ? QStringList(QString::fromLatin1(c.message)) : QStringList()) << where;
        EXPECT_FALSE(Tarvix->InterruptFlag) << where;
    }
    // Through the run, a refusal is its one message, and stops.
    SetColumn({3, 2});
    Options(10000, "1");
    ExpectRefused({"Iterations must be fewer than 10,000."});
    Tarvix->MainGrid->SetRowCount(2);
    Options(10, "1");
    ExpectRefused({"Must have at least 2 rows of data for species diversity."});
}

TEST_F(Run, LevelAndDataRefusals)
{
    SetColumn({3, 0, 2});
    Options(5, "1");
    UserLevels({"1", "6"});
    ExpectRefused({"Abundance list invalid."});
    QStringList many;
    for (int i = 1; i <= 51; ++i) many << "1";
    SetLevels(many);
    ExpectRefused({"Abundance list is too large. Limit is 50 abundance levels. "});
    SetLevels({});
    ExpectRefused({"Abundance list count < 0. Cannot run simulation."});

    // Empty cells count no individuals; a column without any stops the run.
    SetColumn({0, 0});
    Tarvix->MainGrid->SetCells(1, 1, "");
    Tarvix->MainGrid->SetCells(1, 2, "  ");
    Options(5, "1");
    ExpectRefused({"Non zero rows <= 0."});
    Tarvix->MainGrid->SetCells(1, 2, "-4");
    ExpectRefused({"Negative abundance @ Row 2 Col 1"});

    // By samples: one sample gives no default level; more user levels than samples.
    SetMatrix({{3}, {2}});
    Options(5, "1", diRichness, daRarefaction, suSamples);
    ExpectRefused({"Sample level < 1. Cannot run simulation."});
    SetMatrix({{3, 1}, {2, 0}});
    Options(5, "1", diRichness, daRarefaction, suSamples);
    UserLevels({"1", "2", "1"});
    ExpectRefused({"Sample Level > Number of Columns."});
    SetLevels({"1", "3"});
    ExpectRefused({"Sample levels are invalid."});
}

// A count is the number the cell holds in full, whatever program wrote it; a text that is no
// count is refused by its cell, through the Analyze menu and the options dialog as a user runs it.
TEST_F(Run, CountsAreReadInFullOrRefusedByTheirCell)
{
    const auto refusal = [](const char *Lead, const char *Text) {
        return QStringLiteral("%1: row \"sp1\", column \"s2\", text \"%2\". Aborting simulation.")
            .arg(QLatin1String(Lead), QLatin1String(Text));
    };
    const struct
    {
        const char *text;
        int individuals;       // the column's total with 2 and 3 below the cell; -1: refused
        const char *refusedAs; // the refusal's lead
    } cases[] = {
        {"4", 9, nullptr},
        {"1e+03", 1005, nullptr},
        {"1e+05", 100005, nullptr},
        {"1E2", 105, nullptr},
        {" 7 ", 12, nullptr},
        {"6.0", 11, nullptr},
        {"+8", 13, nullptr},
        {"", 5, nullptr},
        {"0", 5, nullptr},
        {"12a", -1, "Data cell is not a number"},
        {"O", -1, "Data cell is not a number"},
        {"0x10", -1, "Data cell is not a number"},
        {"$10", -1, "Data cell is not a number"},
        {"1,000", -1, "Data cell is not a number"},
        {"2.5", -1, "Data cell is not a whole number"},
        {"1e-3", -1, "Data cell is not a whole number"},
        {"2147483648", -1, "Number of individuals > 2147483647"},
        {"1e300", -1, "Number of individuals > 2147483647"},
        {"-3000000000", -1, "Data cell < -2147483648"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The counts sit in the second sample, so the first one's empty cells read as none.
        SetMatrix({{0, 0}, {0, 2}, {0, 3}});
        Tarvix->MainGrid->SetCells(2, 1, QString::fromLatin1(c.text));
        Tarvix->InterruptFlag = false;
        TUiScript ui;
        bool shown = false;
        WhileShown(w(), [] {
            WhileShown(o(), [] { Tarvix->SpeciesDiversity1->Click(); }, [] {
                o()->IterationsEdit->SetText("1");
                o()->RandomSeedEdit->SetText("5");
                o()->ColumnList->SetItemIndex(1);
                o()->Run1->Click();
            });
        }, [&] { shown = true; });
        if (c.refusedAs) {
            EXPECT_FALSE(shown);
            EXPECT_EQ(ui.Messages(), QStringList(refusal(c.refusedAs, c.text)));
            EXPECT_TRUE(Tarvix->InterruptFlag);
            EXPECT_FALSE(Progress->Visible());
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(ui.Messages(), QStringList());
        EXPECT_EQ(w()->DiversityCurveStringGrid->Cells(0, 1), QStringLiteral("%1(Obs.)").arg(c.individuals));
        // The input page shows the cell as it was typed.
        EXPECT_EQ(w()->InputColumnStringGrid->Cells(1, 1), QString::fromLatin1(c.text));
    }
    // By samples, the same cell is refused where it stands.
    SetMatrix({{1, 0}, {0, 2}, {3, 3}});
    Tarvix->MainGrid->SetCells(2, 1, "12a");
    Options(5, "1", diRichness, daRarefaction, suSamples);
    ExpectRefused({refusal("Data cell is not a number", "12a")});
    Tarvix->MainGrid->SetCells(2, 1, "1e+03");
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(w()->DiversityCurveStringGrid2->Cells(1, 1), FloatToStr75(1009));
}

namespace typed_levels {

// The levels window as the user fills it: a click into the list, Ctrl+A and Delete, the text typed
// key by key ('\n' is Return) to the widget with the keyboard focus, then a click on "&OK".
void TypeLevels(const QString &Text)
{
    QWidget *window = AbundanceLevelsOpts->Widget();
    window->activateWindow();
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    windowClick(AbundanceLevelsOpts->Memo1->Widget(), QPoint(30, 30));
    userKey(Qt::Key_A, Qt::ControlModifier);
    userKey(Qt::Key_Delete);
    for (QChar ch : Text) {
        if (ch == QLatin1Char('\n')) {
            userKey(Qt::Key_Return);
            continue;
        }
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, ch.toLatin1());
        QCoreApplication::processEvents();
    }
    windowClick(AbundanceLevelsOpts->OKButton->Widget(), QPoint(10, 10));
}

} // namespace typed_levels

// User-defined levels as typed: one whole number per line; a line that is none ("2.5", "3,6",
// "9abc") is refused by its number and text, by "&OK" and again by the run (the dialog's close box
// keeps it); a line of 0 or less, or an empty one, is warned about and taken as 1; the levels
// keep the order typed (rarefaction); a level above the column's individuals (10 here), or above
// the number of samples (3), refuses the run.
TEST_F(Run, TypedLevelListsAcceptedOrRefused)
{
    const QString warn1 = QStringLiteral("Abundance levels must be > 0 \r\nerror line: 1");
    const QString warn2 = QStringLiteral("Abundance levels must be > 0 \r\nerror line: 2");
    const auto refused = [](int Line, const char *Text) {
        return QStringLiteral("Level on line %1 is not a whole number: \"%2\"").arg(Line).arg(QLatin1String(Text));
    };
    const struct
    {
        int unit;
        const char *typed;
        QString warning;     // empty: none
        const char *refusal; // nullptr: the run goes on
        QStringList labels;
    } cases[] = {
        {suIndividuals, "1\n5\n10", {}, nullptr, {"1", "5", "10"}},
        {suIndividuals, "1\n11", {}, "Abundance list invalid.", {}},
        {suIndividuals, "10\n5\n1", {}, nullptr, {"10", "5", "1"}},
        {suIndividuals, "5\n5", {}, nullptr, {"5", "5"}},
        {suIndividuals, "2.5\n3,6\n4 8", refused(1, "2.5"), "Level on line 1 is not a whole number: \"2.5\"", {}},
        {suIndividuals, "4\n3,6", refused(2, "3,6"), "Level on line 2 is not a whole number: \"3,6\"", {}},
        {suIndividuals, " +7\n9abc", refused(2, "9abc"), "Level on line 2 is not a whole number: \"9abc\"", {}},
        {suIndividuals, " +7\n9 ", {}, nullptr, {"7", "9"}},
        {suIndividuals, "10.9", refused(1, "10.9"), "Level on line 1 is not a whole number: \"10.9\"", {}},
        {suIndividuals, "0\n4", warn1, nullptr, {"1", "4"}},
        {suIndividuals, "-3", warn1, nullptr, {"1"}},
        {suIndividuals, "abc\n2", refused(1, "abc"), "Level on line 1 is not a whole number: \"abc\"", {}},
        {suIndividuals, "2\n\n4", warn2, nullptr, {"2", "1", "4"}},
        {suIndividuals, "2\n4\n", {}, nullptr, {"2", "4"}},
        {suIndividuals, "", {}, "Abundance list count < 0. Cannot run simulation.", {}},
        {suSamples, "3\n1", {}, nullptr, {"3", "1"}},
        {suSamples, "4", {}, "Sample levels are invalid.", {}},
        {suSamples, "", {}, "Sample level < 1. Cannot run simulation.", {}},
    };
    for (const auto &c : cases) {
        if (c.unit == suIndividuals) SetColumn({5, 3, 2});
        else SetMatrix({{1, 0, 2}, {0, 1, 1}});
        Options(20, "4", diRichness, daRarefaction, c.unit);
        TRadioGroup *g = c.unit == suSamples ? o()->SampleLevelsGroup : o()->AbundanceLevelsGroup;
        g->SetItemIndex(lcDefault);
        const std::string where = QString::fromLatin1(c.typed).replace('\n', '|').toStdString();
        {
            TUiScript ui;
            WhileShown(AbundanceLevelsOpts, [g] { g->SetItemIndex(lcUserDefined); },
                       [&] { typed_levels::TypeLevels(QString::fromLatin1(c.typed)); });
            EXPECT_EQ(ui.Messages(), c.warning.isEmpty() ? QStringList() : QStringList(c.warning)) << where;
        }
        if (c.refusal) {
            ExpectRefused({QString::fromLatin1(c.refusal)});
            continue;
        }
        ASSERT_TRUE(RunAnalysis()) << where;
        EXPECT_EQ(Labels(w()->DiversityCurveStringGrid), c.labels) << where;
    }

    // One list serves both units: typed for individuals, it is the samples' list as it stands.
    SetColumn({5, 3, 2});
    Options(20, "4");
    o()->AbundanceLevelsGroup->SetItemIndex(lcDefault);
    WhileShown(AbundanceLevelsOpts, [] { o()->AbundanceLevelsGroup->SetItemIndex(lcUserDefined); },
               [] { typed_levels::TypeLevels(QStringLiteral("3\n1")); });
    ASSERT_TRUE(RunAnalysis());
    SetMatrix({{1, 0, 2}, {0, 1, 1}});
    Options(20, "4", diRichness, daRarefaction, suSamples);
    o()->SampleLevelsGroup->SetItemIndex(lcDefault);
    WhileShown(AbundanceLevelsOpts, [] { o()->SampleLevelsGroup->SetItemIndex(lcUserDefined); },
               [] { windowClick(AbundanceLevelsOpts->OKButton->Widget(), QPoint(10, 10)); });
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(Labels(w()->DiversityCurveStringGrid), QStringList({"3", "1"}));
}

TEST_F(Run, IndividualCurveGridAndItsFiles)
{
    // 30 individuals in one column; levels 1, 11, 21.
    SetColumn({10, 8, 6, 4, 2});
    Options(50, "3", diRichness);
    UserLevels({"1", "11", "21"});
    ASSERT_TRUE(RunAnalysis());
    TStringGrid *g = w()->DiversityCurveStringGrid;
    ASSERT_EQ(g->RowCount(), 5);
    EXPECT_EQ(Row(g, 0), QStringList({"Abundance", "AverageDiversity", "MedianDiversity", "VarianceDiversity",
                                       "95%Conf.Low", "95%Conf.High"}));
    EXPECT_EQ(Row(g, 1), QStringList({"30(Obs.)", "5.00000", "5.00000", "0.00000", "5.00000", "5.00000"}));
    EXPECT_EQ(Labels(g), QStringList({"1", "11", "21"}));
    // One individual is one species in every draw.
    EXPECT_EQ(Row(g, 2), QStringList({"1", "1.00000", "1.00000", "0.00000", "1.00000", "1.00000"}));
    for (int r = 3; r < 5; ++r) {
        EXPECT_LE(Cell(g, 4, r), Cell(g, 2, r));
        EXPECT_LE(Cell(g, 2, r), Cell(g, 5, r));
        EXPECT_LE(Cell(g, 5, r), 5.0);
    }
    EXPECT_FALSE(w()->AbundanceCurveSheet->TabVisible());
    EXPECT_FALSE(w()->Abundancecurve1->Enabled());
    EXPECT_EQ(w()->InputColumnStringGrid->Cells(1, 0), "s1");
    EXPECT_EQ(w()->InputColumnStringGrid->Cells(1, 3), "6");
    EXPECT_EQ(w()->SimulationStringGrid->Cells(0, 5), "sp5");

    TUiScript ui;
    ui.FileNameNext(Path("comma.txt")).FileNameNext(Path("space.txt")).CancelNext();
    w()->Commadelimitedtxt1->Click();
    w()->Spacedelimitedtxt1->Click();
    w()->Spacedelimitedtxt1->Click();
    const auto dialogs = ui.RecordsOf(TUiKind::SaveFile);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].Text, "Select a file name.");
    const QList<QByteArray> comma = Read("comma.txt").split('\n');
    ASSERT_EQ(comma.size(), 6);  // five lines and the end
    EXPECT_EQ(comma[1], "30(Obs.),5.00000,5.00000,0.00000,5.00000,5.00000\r");
    const QList<QByteArray> space = Read("space.txt").split('\n');
    ASSERT_EQ(space.size(), 6);
    EXPECT_EQ(space[0], "Abundance AverageDiversity MedianDiversity VarianceDiversity 95%Conf.Low 95%Conf.High\r");
    EXPECT_EQ(space[2], "1 1.00000 1.00000 0.00000 1.00000 1.00000\r");
    EXPECT_EQ(space[5], "");
    // Both saves hold the six columns the window shows, cell for cell.
    for (int i = 0; i < 5; ++i) {
        const QList<QByteArray> commaCells = comma[i].chopped(1).split(','), spaceCells = space[i].chopped(1).split(' ');
        EXPECT_EQ(commaCells.size(), 6) << i;
        EXPECT_EQ(commaCells, spaceCells) << i;
        for (int c = 0; c < 6; ++c) EXPECT_EQ(QString(commaCells.value(c)), g->Cells(c, i)) << i << ", " << c;
    }
}

TEST_F(Run, DefaultLevelsOfARun)
{
    std::vector<int> sixty(60, 100);
    SetColumn(sixty);
    Options(2, "1");
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(w()->DiversityCurveStringGrid->RowCount(), 52);
    EXPECT_EQ(w()->DiversityCurveStringGrid->Cells(0, 51), "5881");
    // Over the accessibility bus, a level answers in its own row, as the titles above do.
    QWidget *curve = w()->DiversityCurveStringGrid->Widget();
    EXPECT_EQ(BusCellPlace(curve, 51, 0), "row 51, column 0: 5881");
    EXPECT_EQ(BusCellPlace(curve, 51, 3), "row 51, column 3: 5881");
    EXPECT_EQ(BusCellPlace(curve, 1, 2), "row 1, column 2: " + w()->DiversityCurveStringGrid->Cells(0, 1));

    SetColumn({10, 10, 10});
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(Labels(w()->DiversityCurveStringGrid), QStringList({"1", "8", "15", "22"}));
    // One species of two individuals: the single level 1 runs.
    SetColumn({2, 0});
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(Labels(w()->DiversityCurveStringGrid), QStringList({"1"}));
    const QStringList s = Lines(w()->Memo1);
    EXPECT_EQ(s.mid(s.indexOf("ABUNDANCE LEVELS:")), QStringList({"ABUNDANCE LEVELS:", "1"}));
}

// The mean simulated richness at each level is the rarefaction expectation
// sum 1 - C(N - n_i, k) / C(N, k) of (5, 3, 2, 1, 1): 59/33, 1444/495, 485/132 at k = 2, 4, 6
// (variances 0.16713, 0.46385, 0.52700); the limits are order statistics of the same draws.
TEST_F(Run, RarefactionCurveFollowsTheExactExpectation)
{
    SetColumn({5, 3, 2, 1, 1});
    for (int algorithm : {daRarefaction, daAccumulation}) {
        Options(9999, "7", diRichness, algorithm);
        UserLevels({"2", "4", "6"});
        ASSERT_TRUE(RunAnalysis());
        TStringGrid *g = w()->DiversityCurveStringGrid;
        const double expected[] = {59.0 / 33, 1444.0 / 495, 485.0 / 132};
        const double variance[] = {0.16712580348943984, 0.4638465462707887, 0.5269988849534304};
        for (int v = 0; v < 3; ++v) {
            EXPECT_NEAR(Cell(g, 1, v + 2), expected[v], 4 * std::sqrt(variance[v] / 9999)) << algorithm << " " << v;
            EXPECT_NEAR(Cell(g, 3, v + 2), variance[v], 0.03) << algorithm << " " << v;
        }
        // Two individuals of one species: 14/66. So the median at k = 2 is 2 and the low limit 1;
        // all five species come in 105 of the 924 draws of six, so the high limit there is 5.
        EXPECT_EQ(g->Cells(2, 2), "2.00000");
        EXPECT_EQ(g->Cells(4, 2), "1.00000");
        EXPECT_EQ(g->Cells(5, 4), "5.00000");
    }
}

TEST_F(Run, OneIterationAndFullLevelsGiveTheObservedValue)
{
    SetColumn({4, 3, 2, 1});
    Options(1, "2", diShannon);
    UserLevels({"3", "10"});
    ASSERT_TRUE(RunAnalysis());
    TStringGrid *g = w()->DiversityCurveStringGrid;
    for (int r = 2; r < 4; ++r) {
        EXPECT_EQ(g->Cells(3, r), "0.00000");
        for (int c : {2, 4, 5}) EXPECT_EQ(g->Cells(c, r), g->Cells(1, r)) << r << "," << c;
    }
    // Level N draws every individual: Shannon of (.4, .3, .2, .1).
    EXPECT_EQ(g->Cells(1, 3), "1.27985");
    EXPECT_EQ(g->Cells(1, 3), g->Cells(1, 1));

    // All samples pooled without replacement are the data.
    SetMatrix({{3, 0, 1}, {0, 2, 2}, {1, 1, 0}});
    Options(20, "2", diHurlbertsPIE, daRarefaction, suSamples);
    UserLevels({"3"});
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(Row(g, 2).mid(1), QStringList({g->Cells(1, 1), g->Cells(1, 1), "0.00000", g->Cells(1, 1), g->Cells(1, 1)}));
    EXPECT_EQ(Row(w()->DiversityCurveStringGrid2, 2), QStringList({"3", "10.00000", "10.00000", "0.00000", "10.00000", "10.00000"}));
}

TEST_F(Run, SampleRunShowsBothCurvesThenAnIndividualRunHidesOne)
{
    SetMatrix({{3, 0, 1, 0, 2}, {0, 2, 2, 1, 0}, {1, 1, 0, 0, 1}});
    Options(30, "4", diDominance, daAccumulation, suSamples);
    ASSERT_TRUE(RunAnalysis());
    EXPECT_TRUE(w()->AbundanceCurveSheet->TabVisible());
    EXPECT_TRUE(w()->Abundancecurve1->Enabled());
    TStringGrid *g = w()->DiversityCurveStringGrid, *a = w()->DiversityCurveStringGrid2;
    // Five samples: Round(2.0) = 2 levels, 1 and Round(1 + 6/2) = 4.
    EXPECT_EQ(Labels(g), QStringList({"1", "4"}));
    EXPECT_EQ(Row(g, 0)[0], "Sample");
    EXPECT_EQ(Row(a, 0), QStringList({"Sample", "AverageAbundance", "MedianAbundance", "VarianceAbundance",
                                       "95%Conf.Low", "95%Conf.High"}));
    EXPECT_EQ(Row(g, 1)[0], "5(Obs.)");
    EXPECT_EQ(Row(a, 1), QStringList({"5(Obs.)", "14.00000", "14.00000", "0.00000", "14.00000", "14.00000"}));
    // One sample drawn from five with replacement: the mean of 4, 3, 3, 1, 3 individuals.
    EXPECT_NEAR(Cell(a, 1, 2), 2.8, 4 * std::sqrt(0.96 / 30));
    EXPECT_EQ(w()->InputColumnStringGrid->ColCount(), 6);
    EXPECT_EQ(w()->InputColumnStringGrid->Cells(5, 1), "2");
    const QStringList s = Lines(w()->Memo1);
    EXPECT_EQ(s.mid(4), QStringList({"Sample Level = 2", "Randomization algorithm = Accumulation curve",
                                     "Sample level = Default", "Index = Dominance", "SAMPLE LEVELS:", "1", "4"}));

    Options(5, "4");
    SetColumn({3, 2});
    o()->ColumnTitlesToList();
    ASSERT_TRUE(RunAnalysis());
    EXPECT_FALSE(w()->AbundanceCurveSheet->TabVisible());
    EXPECT_FALSE(w()->Abundancecurve1->Enabled());
}

TEST_F(Run, SummaryAndTheSameSeedGivesTheSameCurves)
{
    SetColumn({6, 1, 3, 0, 2});
    Options(40, "5", diHurlbertsPIE);
    ASSERT_TRUE(RunAnalysis());
    const auto curve = [] {
        QStringList cells;
        for (int r = 0; r < w()->DiversityCurveStringGrid->RowCount(); ++r) cells << Row(w()->DiversityCurveStringGrid, r);
        return cells;
    };
    const QStringList first = curve();
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(curve(), first);
    EXPECT_EQ(Lines(w()->Memo1),
              QStringList({"Input file = " + Tarvix->FileName, "Rows = 5; Columns = 1", "Iterations = 40",
                           "Random seed = 5", "Analyzed column = s1", "Randomization algorithm = Rarefaction curve",
                           "Abundance level = Default", "Index = Hurlberts PIE", "ABUNDANCE LEVELS:", "1", "3", "5",
                           "7", "9"}));
    EXPECT_TRUE(Lines(w()->TimeMemo)[0].startsWith("Stop time = "));
    EXPECT_TRUE(Lines(w()->TimeMemo)[1].startsWith("Start time = "));
    // Outside batch mode the row still goes into the hidden table.
    TStringGrid *b = Tarvix->BatchGrid;
    EXPECT_EQ(Row(b, b->RowCount() - 1).mid(1), QStringList({"n/a", "n/a", "n/a"}));

    TUiScript ui;
    ui.FileNameNext(Path("sum.txt"));
    w()->SuMmary1->Click();
    EXPECT_EQ(ui.RecordsOf(TUiKind::SaveFile)[0].Caption, Path("sum.txt"));
    EXPECT_TRUE(Read("sum.txt").startsWith("Input file = "));
    EXPECT_TRUE(Read("sum.txt").endsWith("\r\n9\r\n"));
}

// Every text save of the window that cannot write its file says so and keeps the error to itself.
TEST_F(Run, SavesThatCannotWriteSaySo)
{
    SetMatrix({{3, 0, 1, 0, 2}, {0, 2, 2, 1, 0}, {1, 1, 0, 0, 1}});
    Options(5, "4", diRichness, daAccumulation, suSamples);
    ASSERT_TRUE(RunAnalysis());
    ASSERT_TRUE(w()->Abundancecurve1->Enabled());
    Write("plain.txt", "x");
    for (TMenuItem *item : {w()->SuMmary1, w()->Spacedelimitedtxt1, w()->Commadelimitedtxt1, w()->Spacedelimitedtxt2,
                            w()->Commadelimitedtxt2}) {
        SCOPED_TRACE(item->Name().toStdString());
        TUiScript ui;
        // A folder that is a plain file: nobody, root included, can write under it.
        ui.FileNameNext(Path("plain.txt") + "/out.txt");
        EXPECT_NO_THROW(item->Click());
        EXPECT_EQ(ui.Messages(), QStringList{WriteFailureMessage("Error saving file.", Path("plain.txt") + "/out.txt", "a part of the path \"" + Path("plain.txt") + "\" is not a folder")});
    }
    EXPECT_EQ(Read("plain.txt"), "x");
}

TEST_F(Run, AccumulationTakesUserLevelsInAscendingOrder)
{
    SetColumn({9, 1, 1, 1});
    Options(200, "8", diDominance, daAccumulation);
    UserLevels({"12", "3", "1"});
    ASSERT_TRUE(RunAnalysis());
    TStringGrid *g = w()->DiversityCurveStringGrid;
    EXPECT_EQ(Labels(g), QStringList({"1", "3", "12"}));
    EXPECT_EQ(g->Cells(1, 2), "1.00000");
    EXPECT_EQ(g->Cells(1, 4), "0.75000") << "every individual: 9 of 12";
    for (int r = 2; r < 5; ++r) EXPECT_LE(Cell(g, 5, r), 1.0);
}

TEST_F(Run, SavedSamplesKeepEveryLevel)
{
    SetColumn({2, 1, 1});
    Options(3, "1");
    UserLevels({"1", "4"});
    o()->SaveMatrixCheckBox->SetChecked(true);
    ASSERT_TRUE(RunAnalysis());
    for (int it = 1; it <= 3; ++it)
        for (int level = 1; level <= 2; ++level)
            EXPECT_TRUE(QFile::exists(QStringLiteral("Sim%1_%2.txt").arg(it).arg(level))) << it << "_" << level;
    EXPECT_EQ(Read("Sim2_2.txt"), "species s1\r\nsp1 2\r\nsp2 1\r\nsp3 1\r\n");
    EXPECT_FALSE(QFile::exists("Sim1.txt"));

    o()->RandomizationGroup->SetItemIndex(daAccumulation);
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(Read("Sim3.txt"), "species s1\r\nsp1 2\r\nsp2 1\r\nsp3 1\r\n");
    EXPECT_FALSE(QFile::exists("Sim4.txt"));

    // By samples, every level of every iteration too.
    SetMatrix({{1, 0}, {0, 1}});
    Options(2, "1", diRichness, daRarefaction, suSamples);
    UserLevels({"1", "2"});
    ASSERT_TRUE(RunAnalysis());
    EXPECT_EQ(Read("Sim2_2.txt").split('\n').mid(1, 2), QList<QByteArray>({"sp1 1\r", "sp2 1\r"}));
    EXPECT_TRUE(QFile::exists("Sim1_1.txt"));
}

TEST_F(Run, AbortStopsWithoutResults)
{
    SetColumn(std::vector<int>(3000, 3));
    Options(9999, "1", diShannon);
    QTimer::singleShot(100, [] { Progress->InterruptButton->Click(); });
    TUiScript ui;
    EXPECT_FALSE(RunAnalysis());
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_TRUE(ui.Messages().isEmpty());
}

namespace {

// A progress window whose widgets show every update at once: its clock passes the repaint
// interval at each look.
class TEveryUpdateProgress : public TProgress
{
public:
    using TProgress::TProgress;

protected:
    int64_t NowMs() const override { return now_ += RepaintIntervalMs; }

private:
    mutable int64_t now_ = 0;
};

} // namespace

// The bar follows the draws through runs whose levels differ in size a hundredfold and more: each
// time the window answers, the bar's share (its accessible value) is the share of the run's
// individuals, or samples, drawn so far, and the label reads the bar. Every draw takes one number
// of the generator, so the numbers taken since the seed count the draws done.
TEST_F(Run, ProgressFollowsTheDrawsDone)
{
    destroy(Progress);
    Progress = create<TEveryUpdateProgress>();
    struct Case
    {
        const char *Name;
        int Unit, Algorithm, Iterations;
        QStringList Levels;
    };
    for (const Case &c : {Case{"individuals", suIndividuals, daRarefaction, 1000, {"1", "200", "2000", "8000", "20000"}},
                          Case{"samples", suSamples, daAccumulation, 3000, {"1", "10", "30", "60"}}}) {
        SCOPED_TRACE(c.Name);
        if (c.Unit == suIndividuals) {
            SetColumn(std::vector<int>(400, 50));
        } else {
            // 60 samples of 2,000 species: a sample pooled adds up every species.
            SetMatrix(std::vector<std::vector<int>>(2000, std::vector<int>(60, 1)));
        }
        Options(c.Iterations, "1", diRichness, c.Algorithm, c.Unit);
        UserLevels(c.Levels);
        int64_t draws = 0;
        for (const QString &l : c.Levels) draws += int64_t(l.toInt()) * c.Iterations;

        uint32_t state = 1;
        int64_t drawn = 0;
        struct Point
        {
            double Done, Shown;
        };
        std::vector<Point> points;
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!Progress->Visible()) return;
            while (state != RandSeed) {
                state = state * RandomMultiplier + RandomIncrement;
                ++drawn;
            }
            QAccessibleValueInterface *bar =
                QAccessible::queryAccessibleInterface(Progress->ProgressBar1->Widget())->valueInterface();
            const int position = bar->currentValue().toInt();
            EXPECT_EQ(Progress->IterationsLabel->Caption(), QString::number(position));
            points.push_back({double(drawn) / double(draws), double(position) / bar->maximumValue().toDouble()});
        });
        look.start();
        ASSERT_TRUE(RunAnalysis());
        look.stop();

        EXPECT_EQ(Progress->ProgressBar1->Position(), c.Iterations) << "the bar ends full";
        // Several points, early and late in the run.
        ASSERT_GE(points.size(), 4u);
        EXPECT_LT(points.front().Done, 0.3);
        EXPECT_GT(points.back().Done, 0.6);
        for (const Point &p : points) EXPECT_NEAR(p.Shown, p.Done, 0.02) << "at " << p.Done << " of the draws";
    }
}

TEST_F(Run, AnalyzeMenuInBatchWritesTheCurveFileAndAnNaRow)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
    Write("data/plot7.txt", "species s1 s2\r\nsp1 4 1\r\nsp2 0 3\r\nsp3 2 2\r\n");
    Tarvix->Batch1->Click();
    Tarvix->Memo1->Lines()->Clear();
    Tarvix->Memo1->Lines()->Add(Path("data/plot7.txt"));
    WhileShown(o(), [] { Tarvix->SpeciesDiversity1->Click(); }, [] {
        o()->IterationsEdit->SetText("20");
        o()->RandomSeedEdit->SetText("3");
        o()->Run1->Click();
    });
    EXPECT_FALSE(Tarvix->InterruptFlag);
    EXPECT_EQ(Row(Tarvix->BatchGrid, 1), QStringList({"plot7.txt", "n/a", "n/a", "n/a"}));
    const QList<QByteArray> curve = Read("DiversityCurve plot7.txt").split('\n');
    ASSERT_EQ(curve.size(), 2 + 2 + 2);
    EXPECT_EQ(curve[1], "6(Obs.) 2.00000 2.00000 0.00000 2.00000 2.00000\r");
    EXPECT_TRUE(Read("Summaryplot7.txt").startsWith("Input file = " + Path("data/plot7.txt").toUtf8()));
    EXPECT_EQ(Read("BatchSummary.txt"), "FileName Standard-Effect LowerTailP UpperTailP\r\nplot7.txt n/a n/a n/a\r\n");
    EXPECT_FALSE(Progress->Visible());
    EXPECT_FALSE(w()->Visible());
}

// A curve file that cannot be written is named with the reason, and the batch's other files
// are still written.
TEST_F(Run, ACurveFileThatCannotBeWrittenIsNamed)
{
    Write("plot7.txt", "species s1 s2\r\nsp1 4 1\r\nsp2 0 3\r\nsp3 2 2\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("DiversityCurve plot7.txt"));
    Tarvix->Batch1->Click();
    Tarvix->Memo1->Lines()->SetText("plot7.txt");
    TUiScript ui;
    WhileShown(o(), [] { Tarvix->SpeciesDiversity1->Click(); }, [] {
        o()->IterationsEdit->SetText("5");
        o()->Run1->Click();
    });
    const QString curve = Path("DiversityCurve plot7.txt");
    EXPECT_EQ(ui.Messages(), QStringList{"Error writing file.\n\"" + curve + "\" was not written: it is a folder."});
    EXPECT_EQ(Read("BatchSummary.txt"), "FileName Standard-Effect LowerTailP UpperTailP\r\nplot7.txt n/a n/a n/a\r\n");
}

// A batch whose curve would be written over a file of its list (the curve a batch before left,
// listed with the folder's files), or whose two files of one name in two folders would have their
// files saved as one: refused before anything is written, naming both.
TEST_F(Run, ABatchNeverSavesACurveOverAFileOfItsListNorTwoFilesAsOne)
{
    const QByteArray plot = "species s1 s2\r\nsp1 4 1\r\nsp2 0 3\r\nsp3 2 2\r\n";
    const QByteArray curve = "the curve of an earlier batch\r\n";
    ASSERT_TRUE(QDir(dir.path()).mkdir("north") && QDir(dir.path()).mkdir("south"));
    Write("plot7.txt", plot);
    Write("DiversityCurve plot7.txt", curve);
    Write("north/plot8.txt", plot);
    Write("south/plot8.txt", plot);
    Tarvix->Batch1->Click();
    const struct
    {
        QStringList List;
        QString Message;
    } cases[] = {
        {{"plot7.txt", "DiversityCurve plot7.txt"},
         Path("DiversityCurve plot7.txt") + " is in the batch list, and the batch would save the diversity curve of \"" +
             Path("plot7.txt") + "\" as \"DiversityCurve plot7.txt\" over it. The batch did not start. Take the file out "
                                 "of the list, or give it another name."},
        {{"north/plot8.txt", "south/plot8.txt"},
         "The batch did not start: it would save the summary text of \"" + Path("north/plot8.txt") +
             "\" as \"Summaryplot8.txt\" and the summary text of \"" + Path("south/plot8.txt") +
             "\" as \"Summaryplot8.txt\", one file in the folder \"" + dir.path() +
             "\", so that the first would be lost. Take one of the two files out of the list, or give it another name."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.List.join(", ").toStdString());
        Tarvix->Memo1->Lines()->SetText(c.List.join("\r\n"));
        TUiScript ui;
        WhileShown(o(), [] { Tarvix->SpeciesDiversity1->Click(); }, [] {
            o()->IterationsEdit->SetText("5");
            o()->Run1->Click();
        });
        EXPECT_EQ(ui.Messages(), QStringList{c.Message});
        EXPECT_EQ(Read("DiversityCurve plot7.txt"), curve);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"DiversityCurve plot7.txt", "plot7.txt"}));
    }
}

// A long name far down a 6,000-species run's tables shows whole, as one near their top does.
TEST_F(Run, LongNamesShowWholeAnywhereInALargeRunsTables)
{
    std::vector<int> counts;
    for (int r = 0; r < 6000; ++r)
        counts.push_back(1 + r % 3);
    SetColumn(counts);
    const QString longName = QStringLiteral("Camarhynchus_pallidus_productus_x_heliobates");
    Tarvix->MainGrid->SetCells(0, 5990, longName);
    Tarvix->MainGrid->SetCells(0, 3, QStringLiteral("Geospiza_fortis"));
    Options(2, "7");
    ASSERT_TRUE(RunAnalysis());
    for (TStringGrid *g : {w()->InputColumnStringGrid, w()->SimulationStringGrid}) {
        ASSERT_EQ(g->Cells(0, 5990), longName) << g->Name().toStdString();
        EXPECT_EQ(CellsCutInTheirColumns(g), QStringList()) << g->Name().toStdString();
    }
}

// A file the run refuses stops the batch in one message, which names the file; the row of the
// file before it stays, and no file after it is read.
TEST_F(Run, ARefusedFileStopsTheBatchWithOneMessage)
{
    const QByteArray good = "species s1 s2\r\nsp1 4 1\r\nsp2 0 3\r\nsp3 2 2\r\n";
    Write("good.txt", good);
    Write("bad.txt", "species s1 s2\r\nsp1 4 1\r\n");
    Write("after.txt", good);
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    Tarvix->Memo1->Lines()->SetText("good.txt\r\nbad.txt\r\nafter.txt");
    TUiScript ui;
    WhileShown(o(), [] { Tarvix->SpeciesDiversity1->Click(); }, [] {
        o()->IterationsEdit->SetText("5");
        o()->RandomSeedEdit->SetText("3");
        o()->Run1->Click();
    });
    EXPECT_EQ(ui.Messages(),
              QStringList(Path("bad.txt") + ": Must have at least 2 rows of data for species diversity."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_EQ(Read("BatchSummary.txt"), "FileName Standard-Effect LowerTailP UpperTailP\r\ngood.txt n/a n/a n/a\r\n");
    EXPECT_TRUE(QFile::exists(Path("DiversityCurve good.txt")));
    EXPECT_FALSE(QFile::exists(Path("Summarybad.txt")));
    EXPECT_FALSE(QFile::exists(Path("DiversityCurve after.txt")));
    EXPECT_FALSE(Progress->Visible());
    EXPECT_FALSE(w()->Visible());
}
