// Co-occurrence and Range Overlap started from the Analyze menu, once and over a batch list.
#include "tests/tarvix/cooccurrence/Fixture.h"

#include <QComboBox>
#include <algorithm>

// Fills the main grid or writes data files, runs an analysis through its real menu item and modal
// forms, then checks the results memo, grids and files left behind. Start nests two waits: the
// options dialog opens inside the wait for the results window, because pressing Run leads from one
// to the other. The forms are globals that outlive each run, so a later Start in the same test
// sees the options the earlier one left. Several tests rely on that carry-over, which makes the
// order of their runs matter.
class Analyze : public CoOccurrenceFixture
{
protected:
    // Clicks an Analyze item, presses Run in the options dialog after Step, closes the results.
    static void Start(TMenuItem *Item, const std::function<void()> &Step = {})
    {
        WhileShown(CoOccurrence, [&] {
            WhileShown(CoOccurrenceOpts, [&] { Item->Click(); }, [&] {
                // Step runs while the dialog is open and before Run is pressed, so whatever it
                // sets applies to this run.
                if (Step) Step();
                CoOccurrenceOpts->Run1->Click();
            });
        });
    }
};

TEST_F(Analyze, MenuItemsRunEitherAnalysisThroughTheSharedDialog)
{
    SetMatrix({{1, 0, 1}, {0, 1, 1}, {1, 1, 0}});
    QString caption;
    Start(Tarvix->CoOccurrence1, [&] {
        caption = CoOccurrenceOpts->Caption();
        SetOptions("7", "3");
    });
    EXPECT_EQ(caption, "Tarvix Professional: Co-occurrence Options");
    EXPECT_EQ(Tarvix->Iterations, 7);
    EXPECT_EQ(CoOccurrence->Caption(), "Tarvix Professional: Co-occurrence Results");
    EXPECT_TRUE(Lines(CoOccurrence->Memo1).contains("Iterations = 7"));

    Start(Tarvix->N5RangeOverlap1, [&] { caption = CoOccurrenceOpts->Caption(); });
    EXPECT_EQ(caption, "Tarvix Professional: Range Overlap Options");
    EXPECT_EQ(CoOccurrence->Caption(), "Tarvix Professional: Range Overlap Results");
    EXPECT_TRUE(Lines(CoOccurrence->Memo1).contains("Index = Relative Overlap"));
}

// The summary's "Pattern =" line is the empty-sites choice of each run: a fresh program's first run
// has the choice Reset Defaults gives (Include), later runs each their own, and Random Knight's
// Tour turns it to Exclude.
TEST_F(Analyze, SummaryNamesTheEmptySitesChoiceOfEveryRun)
{
    // s4 is an empty site.
    SetMatrix({{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 0}});
    // Gives an empty string when the memo has no such line, so the comparison fails instead of
    // reading past the end.
    const auto pattern = [] {
        const QStringList s = Lines(CoOccurrence->Memo1);
        const auto line = std::find_if(s.begin(), s.end(), [](const QString &l) { return l.startsWith("Pattern = "); });
        return line == s.end() ? QString() : *line;
    };
    // Setting a combo box's index from code does not emit Qt's activated signal, so it is emitted
    // by hand to act as a user's pick.
    const auto pick = [](int Index) {
        CoOccurrenceOpts->IndexList->SetItemIndex(Index);
        emit CoOccurrenceOpts->IndexList->Combo()->activated(Index);
    };
    // Starts as true so that the check below also fails if the step never ran.
    bool shown = true;
    Start(Tarvix->CoOccurrence1, [&] {
        SetOptions("5", "3");
        shown = CoOccurrenceOpts->PatternGroup->Visible();
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(pattern(), "Pattern = Include");
    // A pattern of -1 leaves the group untouched. That last case follows an Exclude run and still
    // expects Include, so an earlier choice must not leak into it.
    const struct
    {
        int index, pattern;
        const char *line;
    } runs[] = {{3, 1, "Pattern = Exclude"}, {2, 0, "Pattern = Include"}, {2, 1, "Pattern = Exclude"},
                {0, -1, "Pattern = Include"}};
    for (const auto &r : runs) {
        Start(Tarvix->CoOccurrence1, [&] {
            pick(r.index);
            if (r.pattern >= 0) CoOccurrenceOpts->PatternGroup->SetItemIndex(r.pattern);
        });
        EXPECT_EQ(pattern(), r.line) << r.index << " " << r.pattern;
    }
    // The run before this one ended with Include, so Exclude here can only come from choosing the
    // algorithm.
    Start(Tarvix->CoOccurrence1, [] { CoOccurrenceOpts->FixedFixedGroup->SetItemIndex(2); });
    EXPECT_EQ(pattern(), "Pattern = Exclude");
    EXPECT_TRUE(Lines(CoOccurrence->Memo1).contains("Row sums fixed. (Random Knights Tour algorithm)"));
}

TEST_F(Analyze, RangeOverlapStartsWithIncludeAndKnightsTourExcludes)
{
    SetMatrix({{1, 0, 1, 0}, {0, 1, 1, 0}, {1, 1, 0, 0}});
    int choice = -1;
    Start(Tarvix->N5RangeOverlap1, [&] {
        SetOptions("5", "3");
        // A hidden group gives -1, which fails the check for 0 just as a step that never ran
        // would.
        choice = CoOccurrenceOpts->PatternGroup->Visible() ? CoOccurrenceOpts->PatternGroup->ItemIndex() : -1;
    });
    EXPECT_EQ(choice, 0);
    EXPECT_TRUE(Lines(CoOccurrence->Memo1).contains("Pattern = Include"));
    Start(Tarvix->N5RangeOverlap1, [&] {
        CoOccurrenceOpts->FixedFixedGroup->SetItemIndex(2);
        // Read before Run is pressed: the group itself must turn to Exclude as soon as the
        // algorithm is chosen.
        choice = CoOccurrenceOpts->PatternGroup->ItemIndex();
    });
    EXPECT_EQ(choice, 1);
    EXPECT_TRUE(Lines(CoOccurrence->Memo1).contains("Pattern = Exclude"));
}

TEST_F(Analyze, BatchWritesARowSummaryAndMatricesPerFile)
{
    Write("a.txt", "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    // One site fewer than a.txt, so the header line of a saved matrix tells which file it came
    // from.
    Write("c.txt", "species s1 s2\r\nsp1 1 0\r\nsp2 0 1\r\nsp3 1 1\r\n");
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    Start(Tarvix->CoOccurrence1, [] {
        SetOptions("3", "1");
        CoOccurrenceOpts->SaveMatrixCheckBox->SetChecked(true);
    });
    EXPECT_FALSE(Tarvix->InterruptFlag);
    TStringGrid *b = Tarvix->BatchGrid;
    // Sorted before comparing, so the test does not depend on the order in which the batch takes
    // the files.
    QStringList names{b->Cells(0, 1), b->Cells(0, 2)};
    names.sort();
    EXPECT_EQ(names, QStringList({"a.txt", "c.txt"}));
    for (const char *name : {"Summarya.txt", "Summaryc.txt"})
        EXPECT_TRUE(FileBytes(name).startsWith("Input file = ")) << name;
    // The lines end in CRLF, so splitting at the line feed leaves a carriage return on each row
    // and an empty last element.
    const QList<QByteArray> rows = FileBytes("BatchSummary.txt").split('\n');
    ASSERT_EQ(rows.size(), 4);  // three lines and the end
    EXPECT_EQ(rows[0], "FileName Standard-Effect LowerTailP UpperTailP\r");
    // Three iterations give Sim1 to Sim3. The numbering starts again for each data file, so two
    // files still leave no Sim4.
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(QFile::exists(QStringLiteral("Sim%1.txt").arg(i))) << i;
    EXPECT_FALSE(QFile::exists("Sim4.txt"));
    // The last file's matrix is in the last saved matrices.
    const QString last = b->Cells(0, 2);
    EXPECT_TRUE(FileBytes("Sim3.txt").startsWith(last == "c.txt" ? "species s1 s2\r\n" : "species s1 s2 s3\r\n"));
    EXPECT_FALSE(Progress->Visible());
}

namespace AnalyzeTest {

// Row 0 is included, so the column's heading comes first in the list.
QStringList Column(TStringGrid *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->RowCount(); ++r) out << g->Cells(c, r);
    return out;
}

} // namespace AnalyzeTest

// Weights edited for one data file give way to "1.0" for another, opened or read by the batch:
// the run goes on with rows still User-Defined.
TEST_F(Analyze, UserWeightsGiveWayToDefaultsForAnotherFile)
{
    using AnalyzeTest::Column;
    // Three species here and four in the other file, so weights kept from the first would not fit
    // the second.
    const QString sipoo = Write("sipoo.txt", "species s1 s2 s3\r\nsp1 1 0 1\r\nsp2 0 1 1\r\nsp3 1 1 0\r\n");
    const QString other = Write("other.txt", "species a b c\r\nx1 1 0 1\r\nx2 0 1 1\r\nx3 1 1 0\r\nx4 0 1 1\r\n");
    TStringGrid *species = CoOccurrenceUserDefined->SpeciesWeightsGrid;
    TUiScript ui;
    // Queues the answers for the file dialog: each click on the open item below takes the next
    // name.
    ui.FileNameNext(sipoo).FileNameNext(other);
    Tarvix->Spacedelimitedtext1->Click();
    Start(Tarvix->CoOccurrence1, [species] {
        // Choosing user-defined rows opens the weights form at once, so this wait is nested inside
        // the options step. Row 2 of the grid is sp2, whose weight becomes 2.5.
        SetOptions("5", "1");
        WhileShown(CoOccurrenceUserDefined, [] { CoOccurrenceOpts->RowGroup->SetItemIndex(cnUserDefined); },
                   [species] {
                       species->SetCells(1, 2, "2.5");
                       CoOccurrenceUserDefined->UseNewWeights1->Click();
                   });
    });
    // Proves the edit was taken; without it the later checks for "1.0" could pass on weights that
    // never changed.
    ASSERT_EQ(Column(species, 1), QStringList({"Weights", "1.0", "2.5", "1.0"}));

    Tarvix->Spacedelimitedtext1->Click();
    ASSERT_EQ(Tarvix->FileName, other);
    // No step is given, so the rows stay User-Defined from the run before.
    Start(Tarvix->CoOccurrence1);
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
    EXPECT_FALSE(Tarvix->InterruptFlag);
    EXPECT_EQ(Lines(CoOccurrence->Memo1).value(0), "Input file = " + other);
    EXPECT_EQ(CoOccurrenceOpts->RowGroup->ItemIndex(), cnUserDefined);
    EXPECT_EQ(Column(species, 0), QStringList({"Species", "x1", "x2", "x3", "x4"}));
    EXPECT_EQ(Column(species, 1), QStringList({"Weights", "1.0", "1.0", "1.0", "1.0"}));

    // In batch mode each file is another file; a third size shows it.
    Write("wide.txt", "species a b\r\ny1 1 0\r\ny2 0 1\r\n");
    Tarvix->Batch1->Click();
    ASSERT_TRUE(Tarvix->BatchSwitch);
    Start(Tarvix->CoOccurrence1);
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('|').toStdString();
    EXPECT_FALSE(Tarvix->InterruptFlag);
    TStringGrid *b = Tarvix->BatchGrid;
    QStringList names;
    for (int r = 1; r < b->RowCount(); ++r) names << b->Cells(0, r);
    names.sort();
    EXPECT_EQ(names, QStringList({"other.txt", "sipoo.txt", "wide.txt"}));
    // The main grid holds the last file read, whichever that was, so the expected count comes from
    // it: wide.txt has 3 rows with its header, which gives two weights.
    EXPECT_EQ(Column(species, 1).mid(1), QStringList(Tarvix->MainGrid->RowCount() - 1, "1.0"));
}
