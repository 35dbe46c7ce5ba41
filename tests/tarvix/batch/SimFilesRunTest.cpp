// Real runs with "Save simulated matrices" on a matrix whose titles and labels hold blanks,
// commas, quotes and names outside Windows-1252: every file a run writes opens again with them
// whole, and a batch of the same analysis over the run's files reads and analyses each one.
#include "framework/controls/UiSeam.h"
#include "framework/rtl/SysUtils.h"
#include "models/standard/RunsTestSims.h"
#include "tests/tarvix/windowkeys/Fixture.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Rows = std::vector<QStringList>;

// Drives whole analyses through the menus, has them save their simulated data, and checks that the
// files can be read again. For each row of a table, OpenMatrix loads a matrix by saving and
// reopening it, RunCommand takes the analysis from menu item to results, and SimFiles lists what
// the run left in the fixture's folder. Those files then go back in twice: singly through the open
// command, and together as a batch of the same analysis. The rows share the forms and the folder,
// so each round removes old files first and leaves batch mode last.
class SimFilesRun : public AllFormsFixture
{
protected:
    // The matrix as File > Save writes it and File > Open reads it.
    void OpenMatrix(const Rows &R)
    {
        // The first row sets the width of the grid, so no later row may be longer than R[0].
        TStringGrid grid(nullptr);
        grid.SetColCount(static_cast<int>(R[0].size()));
        grid.SetRowCount(static_cast<int>(R.size()));
        for (size_t r = 0; r < R.size(); ++r)
            for (int c = 0; c < R[r].size(); ++c) grid.SetCells(c, static_cast<int>(r), R[r][c]);
        ASSERT_TRUE(Tarvix->SaveGridToFile(&grid, Path("data.txt")));
        TUiScript script;
        // The name has to be queued before the click, because the open command asks for it while
        // the click is being handled.
        script.FileNameNext(Path("data.txt"));
        Tarvix->Spacedelimitedtext1->Click();
        ASSERT_EQ(Shape(Tarvix->MainGrid), Shape(&grid));
        ASSERT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
    }

    // The analysis through its menu item: 2 iterations, seed 3, saving simulated files or not.
    static void RunCommand(TMenuItem *Item, TOptionsForm *Opts, TForm *Results, bool Save,
                           const std::function<void()> &Step)
    {
        // The calls nest in the order the forms appear: the menu click brings up the options, and
        // pressing Run there brings up the results while the options step is still active. The
        // outer call therefore has to be waiting for Results before the item is clicked.
        WhileShown(Results, [&] {
            WhileShown(Opts, [&] { Item->Click(); }, [&] {
                Opts->IterationsEdit->SetText("2");
                Opts->RandomSeedEdit->SetText("3");
                Opts->SaveMatrixCheckBox->SetChecked(Save);
                // Runs after the common settings and before Run, so a family can set options of
                // its own or override these.
                if (Step) Step();
                Opts->Run1->Click();
            });
        });
    }

    QStringList SimFiles() const
    {
        // Returns bare names, so callers wrap them in Path. The order is by text, which matches
        // the iteration order for the two files here but would put Sim10.txt before Sim2.txt.
        return QDir(dir.path()).entryList({"Sim*.txt"}, QDir::Files, QDir::Name);
    }

    static QStringList Column(TStringGrid *g, int c)
    {
        // Row 0 is included, so the column's title is the first entry.
        QStringList cells;
        for (int r = 0; r < g->RowCount(); ++r) cells << g->Cells(c, r);
        return cells;
    }
};

}  // namespace

TEST_F(SimFilesRun, EveryFileOfARunOpensWithItsTitlesAndABatchReadsEachOne)
{
    // The first letters of lake and the small Roman numeral in picea have no place in
    // Windows-1252, so a file holding either name cannot be written in that code page.
    const QString lake = QString::fromUtf8("\u0141\u0105ka"), picea = QString::fromUtf8("Picea \u2179 abies");
    const QStringList species{"species", "Quercus robur", "Fagus, sylvatica", lake};
    const QStringList sites{"species", "site one", "plot \"B\"", picea};
    const auto matrix = [&](const Rows &Cells) {
        Rows r{sites};
        // species[0] is the corner cell, hence the + 1: Cells[0] gets "Quercus robur" in front. At
        // most three rows of cells fit the names.
        for (size_t i = 0; i < Cells.size(); ++i) r.push_back(QStringList{species[static_cast<int>(i) + 1]} + Cells[i]);
        return r;
    };
    const auto columns = [](const QStringList &Titles, const Rows &Cells) {
        Rows r{QStringList{"species"} + Titles};
        // Rows are named s1, s2 and so on here, while the files of these families are expected to
        // say species1, species2. A row name copied from the input would therefore show up as a
        // mismatch.
        for (size_t i = 0; i < Cells.size(); ++i) r.push_back(QStringList{QStringLiteral("s%1").arg(i + 1)} + Cells[i]);
        return r;
    };
    const QStringList pair{"Quercus robur", "Fagus, sylvatica"};
    const QStringList groups{"Bio farm", "old, field", "\"wet\" " + lake};
    // One analysis with its input and what its files must look like. Data also gives the expected
    // number of rows, title row included.
    struct Family
    {
        const char *Name;
        TMenuItem *Item;
        TOptionsForm *Opts;
        TForm *Results;
        Rows Data;
        // What every file's title row and title column must read back as (the column empty
        // when the writer numbers its entries).
        QStringList TitleRow, TitleColumn;
        // A column of labels, read back as a reordering of these; -1 for none.
        int LabelColumn = -1;
        QStringList Labels;
        std::function<void()> Step;
    };
    // The entries follow the field order of Family. Size overlap goes in with the title "size, mm"
    // but is expected back as "size", since its files carry a fixed title.
    const Family families[] = {
        {"co-occurrence", Tarvix->CoOccurrence1, CoOccurrenceOpts, CoOccurrence,
         matrix({{"1", "0", "1"}, {"0", "1", "1"}, {"1", "1", "0"}}), sites, species, -1, {}, {}},
        {"niche overlap", Tarvix->NicheOverlap1, NicheOverlapOpts, NicheOverlap,
         matrix({{"1", "0", "2"}, {"0", "1", "1"}, {"1", "1", "0"}}), sites, species, -1, {}, {}},
        {"chi-square", Tarvix->ChiSquare1, ChiSquareOpts, ChiSquareShell,
         matrix({{"10", "20", "15"}, {"30", "40", "25"}, {"12", "18", "22"}}), sites, species, -1, {}, {}},
        {"guild structure", Tarvix->N7GuildStructure1, GuildStructureOpts, GuildStructure,
         Rows{{"species", "guild, type", "site one", picea, "s3", "s4"},
              {"Quercus robur", groups[0], "1", "1", "0", "0"},
              {"Fagus, sylvatica", groups[0], "0", "0", "1", "1"},
              {lake, groups[1], "1", "1", "0", "0"},
              {"sp4", groups[1], "1", "1", "0", "0"},
              {"sp5", groups[1], "0", "0", "1", "1"}},
         {"species", "guild, type", "site one", picea, "s3", "s4"},
         {"species", "Quercus robur", "Fagus, sylvatica", lake, "sp4", "sp5"}, 1,
         {groups[0], groups[0], groups[1], groups[1], groups[1]}, {}},
        {"regression", Tarvix->regression1, RegressionOpts, RegressionShell,
         columns(pair, {{"1", "2"}, {"2", "4"}, {"3", "5"}, {"4", "9"}}), QStringList{"species"} + pair, {}, -1, {}, {}},
        {"runs test", Tarvix->RunsTest1, RunsTestOpts, RunsTestShell,
         columns({"length, mm", picea}, {{"1", "0"}, {"2", "1"}, {"3", "0"}, {"4", "1"}}),
         {"species", "length, mm", picea}, {}, -1, {}, [] { RunsTestOpts->SimulationGroup->SetItemIndex(rcProportional); }},
        {"ANOVA", Tarvix->Anova1, AnovaOpts, AnovaShell,
         columns({"farm \"type\"", "Biomass, g"}, {{groups[0], "1"}, {groups[1], "3"}, {groups[2], "4"}, {groups[0], "2"}}),
         {"species", "farm \"type\"", "Biomass, g"}, {}, 1, {groups[0], groups[1], groups[2], groups[0]}, {}},
        {"size overlap", Tarvix->SizeOverlap1, SizeOverlapOpts, SizeOverlap,
         columns({"size, mm"}, {{"2"}, {"9"}, {"5"}, {"14"}}), {"species", "size"}, {}, -1, {}, {}},
    };
    for (const Family &f : families) {
        SCOPED_TRACE(f.Name);
        // Leftovers of the previous family would otherwise be counted as files of this run. The
        // pattern does not match data.txt, which OpenMatrix overwrites.
        for (const QString &old : SimFiles()) QFile::remove(Path(old));
        OpenMatrix(f.Data);
        {
            // The inner braces end this script before the loop below creates its own.
            TUiScript script;
            RunCommand(f.Item, f.Opts, f.Results, true, f.Step);
            EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        }
        const QStringList files = SimFiles();
        EXPECT_EQ(files, QStringList({"Sim1.txt", "Sim2.txt"}));

        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            TUiScript script;
            script.FileNameNext(Path(file));
            Tarvix->Spacedelimitedtext1->Click();
            EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
            TProStringGrid *g = Tarvix->MainGrid;
            EXPECT_EQ(g->Rows(0)->ToStringList(), f.TitleRow);
            EXPECT_EQ(g->RowCount(), static_cast<int>(f.Data.size()));
            QStringList titles = Column(g, 0);
            if (f.TitleColumn.isEmpty())
                for (int r = 1; r < titles.size(); ++r) EXPECT_EQ(titles[r], QStringLiteral("species%1").arg(r));
            else
                EXPECT_EQ(titles, f.TitleColumn);
            // Bad cells are collected rather than checked one by one, so a failure shows them
            // together.
            QStringList labels, notNumbers;
            for (int r = 1; r < g->RowCount(); ++r)
                for (int c = 1; c < g->ColCount(); ++c) {
                    double v = 0;
                    // c starts at 1, so a LabelColumn of -1 never matches and every cell right of
                    // the titles must be a number.
                    if (c == f.LabelColumn)
                        labels << g->Cells(c, r);
                    else if (!TryStrToFloat(g->Cells(c, r), v))
                        notNumbers << g->Cells(c, r);
                }
            EXPECT_EQ(notNumbers, QStringList());
            QStringList expected = f.Labels;
            // Sorting both sides allows any shuffle but still counts repeats: for ANOVA, groups[0]
            // must come back exactly twice.
            labels.sort();
            expected.sort();
            EXPECT_EQ(labels, expected);
        }

        // The same analysis over the run's files, saving nothing; each file gets its row.
        Tarvix->Batch1->Click();
        // Only names are listed, without a folder, one per line.
        Tarvix->Memo1->Lines()->SetText(files.join("\r\n"));
        {
            TUiScript script;
            RunCommand(f.Item, f.Opts, f.Results, false, f.Step);
            EXPECT_TRUE(script.Messages().isEmpty()) << script.Messages().join('\n').toStdString();
        }
        // One row more than the files for the titles: two files give three rows.
        EXPECT_EQ(Tarvix->BatchGrid->RowCount(), files.size() + 1);
        EXPECT_EQ(Column(Tarvix->BatchGrid, 0), QStringList{"FileName"} + files);
        EXPECT_EQ(SimFiles(), files);
        // The second click undoes the first, so the next family's OpenMatrix and single run start
        // outside batch mode.
        Tarvix->Batch1->Click();
    }
}
