// Guild structure from the main grid to the results window: its limits, statistics, tables,
// summary, files and batch row.
#include "tests/tarvix/guild/Fixture.h"

#include "framework/rtl/System.h"
#include "tests/common/GridTextFit.h"
#include "workspace/TarvixHelpers.h"

class GuildRun : public GroupFixture
{
protected:
    static TGuildStructure *w() { return GuildStructure; }
    static TGuildStructureOpts *o() { return GuildStructureOpts; }
    static QStringList Summary() { return Lines(w()->Memo1); }
    // The value of Prefix in the block titled Title.
    static QString InBlock(const QStringList &S, const QString &Title, const QString &Prefix)
    {
        return Value(S, Prefix, static_cast<int>(S.indexOf(Title)));
    }
};

TEST_F(GuildRun, FixtureGivesTheGroupTableAndObservedStatistics)
{
    SetGuilds();
    o()->FavoredStatesCheckBox->SetChecked(true);
    SetOptions(o(), "50", "7");
    TUiScript ui;
    RunAnalysis(w());
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join("|").toStdString();
    TStringGrid *t = w()->GuildsRegionsGrid;
    ASSERT_EQ(t->RowCount(), 3);
    ASSERT_EQ(t->ColCount(), 5);
    EXPECT_EQ(TableRow(t, 0), QStringList({"Guild", "Number of Observations", "Observed Index", "Mean/Simulated indices",
                                           "Var/Simulated indices"}));
    EXPECT_EQ(TableRow(t, 1).mid(0, 3), QStringList({"a", "2", "4.00000"}));
    EXPECT_EQ(TableRow(t, 2).mid(0, 3), QStringList({"b", "3", "2.66667"}));
    // The window shows every header and number whole.
    EXPECT_EQ(CellsCutInTheirColumns(t), QStringList());
    EXPECT_EQ(CellsCutInTheirColumns(w()->InputGrid), QStringList());

    const QStringList s = Summary();
    EXPECT_EQ(InBlock(s, "INDEX", "Observed index = "), "3.33333");
    EXPECT_EQ(InBlock(s, "VARIANCE", "Observed index = "), "0.88889");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Observed index = "), "4.00000");
    EXPECT_EQ(s.mid(4, 4), QStringList({"Grouping by guild (rows).", "Guild number = 2", "Index = C-score",
                                        "Favored States Analysis = True"}));
    EXPECT_EQ(s[8], QString(46, '_'));
    EXPECT_EQ(s[10], "INDEX");
    EXPECT_EQ(Lines(w()->MeanMemo)[0], "Observed index = 3.33333");
    EXPECT_EQ(Lines(w()->VarianceMemo)[0], "Observed index = 0.88889");
    EXPECT_EQ(Lines(w()->FavoredStatesMemo)[0], "Observed index = 4.00000");
    EXPECT_TRUE(w()->ObservedMeanMemo->Text().endsWith("3.33333.................>"));
    EXPECT_TRUE(w()->FavoredStatesSheet->TabVisible());
    EXPECT_FALSE(w()->PairwiseSheet->TabVisible());
    EXPECT_EQ(w()->PageControl1->ActivePage(), w()->InputSheet);

    // The group table follows in the summary, then the input matrix.
    const int table = static_cast<int>(s.indexOf("GUILDS / REGIONS:"));
    ASSERT_GT(table, 0);
    EXPECT_EQ(s[table + 2], "Guild Number of Observations Observed Index Mean/Simulated indices Var/Simulated indices ");
    EXPECT_TRUE(s[table + 3].startsWith("a 2 4.00000 "));
    EXPECT_EQ(s[table + 5], QString(46, '_'));
    EXPECT_EQ(s[table + 7], "INPUT MATRIX:");
    EXPECT_EQ(s[table + 9], "species guild s1 s2 s3 s4 ");
    EXPECT_EQ(s.last(), "sp5 b 0 0 1 1 ");
}

// Every simulated value is a mean over labels that move, so the group means are averages of
// a and b values; the tail counts add up to the iterations and the histogram holds them all.
TEST_F(GuildRun, SimulatedStatisticsAreConsistent)
{
    SetGuilds();
    o()->FavoredStatesCheckBox->SetChecked(true);
    SetOptions(o(), "300", "11");
    RunAnalysis(w());
    const QStringList s = Summary();
    for (const char *block : {"INDEX", "VARIANCE", "FAVORED STATES"}) {
        const int less = InBlock(s, block, "Number of times observed index < simulated indices = ").toInt();
        const int equal = InBlock(s, block, "Number of times observed index = simulated indices = ").toInt();
        const int greater = InBlock(s, block, "Number of times observed index > simulated indices = ").toInt();
        EXPECT_EQ(less + equal + greater, 300) << block;
        EXPECT_EQ(InBlock(s, block, "p(observed <= expected) = "), FloatToStr75((greater + equal) / 300.0)) << block;
        EXPECT_EQ(InBlock(s, block, "p(observed >= expected) = "), FloatToStr75((less + equal) / 300.0)) << block;
        const int freq = static_cast<int>(s.indexOf("Simulation frequencies:", static_cast<int>(s.indexOf(block))));
        int binned = 0;
        for (int k = freq + 3; k <= freq + 14; ++k) binned += s[k].section(' ', -1).toInt();
        EXPECT_EQ(binned, 300) << block;
    }
    // Each simulated mean statistic averages the two group values, so the mean over the run is
    // the average of the groups' own means.
    double sum = 0;
    for (double m : w()->m_guildregion) sum += m;
    EXPECT_NEAR(sum / 2, w()->mmeans, 1e-9);
    EXPECT_EQ(w()->Engine.Completed, 300);
}

TEST_F(GuildRun, LimitsAtTheirBoundaries)
{
    struct Case
    {
        int rows, cols, grouping;
        const char *iterations;
        const char *message;  // nullptr: accepted
        bool interrupts;
    };
    const Case cases[] = {
        {301, 801, 0, "10", nullptr, false},
        {2, 120551, 0, "10", "4 < Cell limit < 241101, e.g. 301x801.", false},
        {302, 801, 0, "10", "4 < Cell limit < 241101, e.g. 301x801.", false},
        {1, 3, 0, "10", "4 < Cell limit < 241101, e.g. 301x801.", false},
        {4, 6, 0, "10", "At least 4 rows of data required for guild grouping.", true},
        {5, 3, 0, "10", nullptr, false},
        {9, 4, 1, "10", "At least 4 columns required for region grouping.", true},
        {3, 5, 1, "10", nullptr, false},
        {6, 6, 0, "49999", nullptr, false},
        {6, 6, 0, "50000", "Iterations must be < 50000.", true},
        {6, 6, 0, "0", "Iterations must be > 0.", true},
        {6, 6, 0, "", "Iterations must be > 0.", true},
    };
    for (const Case &c : cases) {
        Tarvix->MainGrid->SetRowCount(c.rows);
        Tarvix->MainGrid->SetColCount(c.cols);
        o()->Grouping->SetItemIndex(c.grouping);
        o()->IterationsEdit->SetText(QString::fromLatin1(c.iterations));
        Tarvix->InterruptFlag = false;
        TUiScript ui;
        const bool ok = w()->Init();
        const std::string where = QStringLiteral("%1 x %2 by %3, %4").arg(c.rows).arg(c.cols).arg(c.grouping).arg(c.iterations).toStdString();
        EXPECT_EQ(ok, c.message == nullptr) << where;
        EXPECT_EQ(ui.Messages(), c.message ? QStringList(QString::fromLatin1(c.message)) : QStringList()) << where;
        EXPECT_EQ(Tarvix->InterruptFlag, c.interrupts) << where;
    }
}

TEST_F(GuildRun, SingleLabelStopsBeforeAnySimulation)
{
    SetGroups({"a", "a", "b", "c", "c"}, {"10", "01", "11", "10", "01"});
    SetOptions(o(), "20", "1");
    TUiScript ui;
    RunAnalysis(w());
    EXPECT_EQ(ui.Messages(), QStringList("Each guild must contain at least 2 species."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_TRUE(Summary().isEmpty());
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "");

    // Regions: labels in row 1, one of them used once.
    TProStringGrid *g = Tarvix->MainGrid;
    g->SetColCount(6);
    for (int c = 1; c <= 5; ++c) g->SetCells(c, 1, QStringLiteral("rrsst").mid(c - 1, 1));
    o()->Grouping->SetItemIndex(1);
    Tarvix->InterruptFlag = false;
    RunAnalysis(w());
    EXPECT_EQ(ui.Messages().last(), "Each region must contain at least 2 sites.");
    EXPECT_TRUE(Tarvix->InterruptFlag);
}

TEST_F(GuildRun, EmptyGroupStopsTheRun)
{
    // Observed: guild b holds no presence.
    SetGroups({"a", "a", "b", "b"}, {"10", "01", "00", "00"});
    SetOptions(o(), "20", "1");
    TUiScript ui;
    RunAnalysis(w());
    EXPECT_EQ(ui.Messages(), QStringList("Row and Column Totals = 0."));
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_TRUE(Summary().isEmpty());

    // Simulated: the shuffle soon puts both empty rows into one guild; the run ends without
    // results but leaves the stop request alone, so a batch would go on.
    SetGroups({"a", "a", "b", "b"}, {"10", "00", "01", "00"});
    Tarvix->InterruptFlag = false;
    SetOptions(o(), "200", "3");
    RunAnalysis(w());
    EXPECT_EQ(ui.Messages().last(), "Row and Column Totals = 0.");
    EXPECT_EQ(ui.Messages().size(), 2);
    EXPECT_FALSE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_TRUE(Summary().isEmpty());
}

// Each group's part of the matrix loses its species and its sites without a presence before the
// index is taken: a species absent from a region is in no pair of the region's C-score, and a
// site where no species of a guild occurs is neither a composition of the guild's species
// combinations nor a site of its V-ratio. So it is for the data and for every arrangement of the
// labels. The figures were worked out in Python from the groups' parts (the simulated mean by
// replaying the label shuffles of the seeded run) and the observed ones also by hand; what keeping
// those rows and columns would give is noted beside them.
TEST_F(GuildRun, GroupsLeaveOutTheirEmptySpeciesAndSites)
{
    struct Case
    {
        int grouping, index;
        const char *first, *second, *mean, *variance, *simulated;
    };
    const Case cases[] = {
        // Guilds a: 11000 / 10100 / 00000 and b: 01101 / 00010 / 01000. Sites 4 and 5 are empty
        // for a, site 1 for b; a's third species is empty.
        {0, 0, "1.00000", "1.33333", "1.16667", "0.05556", "1.51667"},  // kept: a 0.33333; 1.15000
        {0, 1, "0.00000", "2.00000", "1.00000", "2.00000", "1.00000"},  // the same when kept
        {0, 2, "3.00000", "3.00000", "3.00000", "0.00000", "2.95000"},  // kept: 4 and 4; 3.65000
        {0, 3, "0.50000", "0.33333", "0.41667", "0.01389", "0.35394"},  // kept: 1.16667, 0.71429; 0.76794
        // Regions r (sites 1-3) and q (sites 4-6) over 100000 / 010101 / 110010 / 000111 /
        // 100001: species 4 is absent from r, species 1 from q, and site 3 is empty.
        {1, 0, "0.33333", "0.50000", "0.41667", "0.01389", "0.62667"},  // kept: 0.20000, 0.30000; 0.46000
        {1, 1, "2.00000", "2.00000", "2.00000", "0.00000", "2.80000"},  // the same when kept
        {1, 2, "2.00000", "3.00000", "2.50000", "0.50000", "2.50000"},  // kept: r 3; 3.00000
        {1, 3, "0.33333", "0.33333", "0.33333", "0.00000", "0.17667"},  // kept: r 1.75000; 0.93833
    };
    for (const Case &c : cases) {
        if (c.grouping == grRows) {
            SetGroups({"a", "a", "a", "b", "b", "b"}, {"11000", "10100", "00000", "01101", "00010", "01000"});
        } else {
            const QStringList rows{"species s1 s2 s3 s4 s5 s6", "region r r r q q q", "sp1 1 0 0 0 0 0",
                                   "sp2 0 1 0 1 0 1",           "sp3 1 1 0 0 1 0",   "sp4 0 0 0 1 1 1",
                                   "sp5 1 0 0 0 0 1"};
            TProStringGrid *g = Tarvix->MainGrid;
            g->SetRowCount(static_cast<int>(rows.size()));
            g->SetColCount(7);
            for (int r = 0; r < rows.size(); ++r)
                for (int col = 0; col < 7; ++col) g->SetCells(col, r, rows[r].split(' ')[col]);
        }
        o()->Grouping->SetItemIndex(c.grouping);
        o()->IndexList->SetItemIndex(c.index);
        SetOptions(o(), "10", "3");
        TUiScript ui;
        RunAnalysis(w());
        const std::string where = QStringLiteral("grouping %1, index %2").arg(c.grouping).arg(c.index).toStdString();
        EXPECT_TRUE(ui.Messages().isEmpty()) << where;
        EXPECT_EQ(w()->GuildsRegionsGrid->Cells(2, 1), QString::fromLatin1(c.first)) << where;
        EXPECT_EQ(w()->GuildsRegionsGrid->Cells(2, 2), QString::fromLatin1(c.second)) << where;
        const QStringList s = Summary();
        EXPECT_EQ(InBlock(s, "INDEX", "Observed index = "), QString::fromLatin1(c.mean)) << where;
        EXPECT_EQ(InBlock(s, "VARIANCE", "Observed index = "), QString::fromLatin1(c.variance)) << where;
        EXPECT_EQ(InBlock(s, "INDEX", "Mean of simulated indices = "), QString::fromLatin1(c.simulated)) << where;
    }
}

TEST_F(GuildRun, RegionGroupingWithFavoredStatesCheckedComputesNone)
{
    // Row 1 holds the regions r r s s; below it three species.
    TProStringGrid *g = Tarvix->MainGrid;
    const QStringList rows{"species s1 s2 s3 s4", "region r r s s", "sp1 1 0 1 1", "sp2 0 1 0 0", "sp3 1 1 1 0"};
    g->SetRowCount(5);
    g->SetColCount(5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) g->SetCells(c, r, rows[r].split(' ')[c]);
    o()->Grouping->SetItemIndex(1);
    o()->FavoredStatesCheckBox->SetChecked(true);
    SetOptions(o(), "40", "2");
    RunAnalysis(w());
    const QStringList s = Summary();
    EXPECT_EQ(s.mid(4, 4), QStringList({"Grouping by region (columns).", "Region number = 2", "Index = C-score",
                                        "Favored States Analysis = True"}));
    EXPECT_FALSE(w()->FavoredStatesSheet->TabVisible());
    EXPECT_EQ(w()->GuildsRegionsGrid->Cells(0, 0), "Region");
    // r: 10 / 01 / 11 -> 1/3; s: 11 / 00 / 10 -> 0.
    EXPECT_EQ(TableRow(w()->GuildsRegionsGrid, 1).mid(0, 3), QStringList({"r", "2", "0.33333"}));
    EXPECT_EQ(TableRow(w()->GuildsRegionsGrid, 2).mid(0, 3), QStringList({"s", "2", "0.00000"}));
    // The favored-states block of a run that counted none: all zero, every simulation equal,
    // its histogram lines empty.
    const int fs = static_cast<int>(s.indexOf("FAVORED STATES"));
    ASSERT_GT(fs, 0);
    EXPECT_EQ(s.mid(fs + 1, 5), QStringList({"Observed index = 0.00000", "Mean of simulated indices = 0.00000",
                                             "Variance of simulated indices = 0.00000",
                                             "p(observed <= expected) = 1.00000", "p(observed >= expected) = 1.00000"}));
    EXPECT_EQ(Value(s, "Number of times observed index = simulated indices = ", fs), "40");
    EXPECT_EQ(Value(s, "Standardized Effect Size = ", fs), "0.00000");
    for (int k = fs + 14; k < fs + 28; ++k) EXPECT_EQ(s[k], "  ") << k;
    EXPECT_TRUE(Lines(w()->FavoredStatesHistogramMemo2).isEmpty());
}

TEST_F(GuildRun, SeedRepeatsTheRunAndTheBatchRowCarriesTheMeanStatistic)
{
    SetGroups({"a", "b", "a", "b", "c", "c"}, {"1100", "0110", "1010", "0011", "1001", "0101"});
    o()->FavoredStatesCheckBox->SetChecked(true);
    SetOptions(o(), "200", "5");
    RunAnalysis(w());
    const QStringList first = Summary();
    RunAnalysis(w());
    const QStringList s = Summary();
    EXPECT_EQ(first, s);
    EXPECT_EQ(s[3], "Random seed = 5");
    TStringGrid *b = Tarvix->BatchGrid;
    EXPECT_EQ(b->Cells(0, 1), "Untitled.txt");
    EXPECT_EQ(b->Cells(1, 1), InBlock(s, "INDEX", "Standardized Effect Size = "));
    EXPECT_EQ(b->Cells(2, 1), InBlock(s, "INDEX", "p(observed <= expected) = "));
    EXPECT_EQ(b->Cells(3, 1), InBlock(s, "INDEX", "p(observed >= expected) = "));
    // The mean statistic differs from the variance one here, so the row is the mean's.
    EXPECT_NE(InBlock(s, "INDEX", "Standardized Effect Size = "), InBlock(s, "VARIANCE", "Standardized Effect Size = "));
}

// Two groups with identical sub-matrices: the observed variance statistic is 0.
TEST_F(GuildRun, IdenticalGroupsHaveNoVariance)
{
    SetGroups({"a", "a", "b", "b"}, {"110", "011", "110", "011"});
    SetOptions(o(), "30", "4");
    RunAnalysis(w());
    const QStringList s = Summary();
    EXPECT_EQ(InBlock(s, "VARIANCE", "Observed index = "), "0.00000");
    // Every label arrangement gives either two copies of the same pair or two identical
    // pairs, so the simulated variance statistics are 0 too, and so is the effect size.
    EXPECT_EQ(InBlock(s, "VARIANCE", "Standardized Effect Size = "), "0.00000");
}

TEST_F(GuildRun, SavedMatricesAreTheShuffledWorkGrid)
{
    SetGroups({"a", "a", "b", "b", "b"}, {"12", "00", "10", "01", "01"});
    Tarvix->MainGrid->SetCells(3, 2, "0e0");
    Tarvix->MainGrid->SetCells(2, 4, "-0");
    Tarvix->MainGrid->SetCells(2, 5, " 1");
    o()->SaveMatrixCheckBox->SetChecked(true);
    SetOptions(o(), "3", "2");
    RunAnalysis(w());
    for (int i = 1; i <= 3; ++i) {
        const QList<QByteArray> lines = FileBytes(QStringLiteral("Sim%1.txt").arg(i)).split('\n');
        ASSERT_EQ(lines.size(), 7) << i;
        EXPECT_EQ(lines[0], "species guild s1 s2\r");
        QList<QByteArray> labels;
        for (int r = 1; r <= 5; ++r) {
            const QList<QByteArray> cells = lines[r].chopped(1).split(' ');
            EXPECT_EQ(cells[0], "sp" + QByteArray::number(r));
            labels << cells[1];
        }
        EXPECT_EQ(lines[1].mid(lines[1].indexOf(' ', 4)), " 1 2\r");
        EXPECT_EQ(lines[4], "sp4 " + labels[3] + " -0 1\r");
        // A cell holding a blank is written quoted, so it reads back as one cell.
        EXPECT_EQ(lines[5], "sp5 " + labels[4] + " \" 1\" 1\r");
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(labels, QList<QByteArray>({"a", "a", "b", "b", "b"})) << i;
    }
    EXPECT_FALSE(QFile::exists("Sim4.txt"));
    // After the run the simulation page shows the last arrangement, texts as they were.
    EXPECT_EQ(w()->SimulationGrid->Cells(2, 5), " 1");
    EXPECT_EQ(w()->SimulationGrid->Cells(1, 0), "guild");
    EXPECT_EQ(FileBytes("Sim3.txt").split('\n')[2].split(' ')[1], w()->SimulationGrid->Cells(1, 2).toLatin1());
}

TEST_F(GuildRun, SummaryIsSavedAsEdited)
{
    SetGuilds();
    SetOptions(o(), "4", "2");
    RunAnalysis(w());
    w()->Memo1->Lines()->SetStrings(0, "annotated");
    TUiScript ui;
    ui.FileNameNext(dir.filePath("summary.txt"));
    w()->SuMmary1->Click();
    const QByteArray bytes = FileBytes("summary.txt");
    EXPECT_TRUE(bytes.startsWith("annotated\r\nRows = 5; Columns = 5\r\n"));
    EXPECT_TRUE(bytes.endsWith("sp5 b 0 0 1 1 \r\n"));
    const TUiRecord dialog = ui.RecordsOf(TUiKind::SaveFile).at(0);
    EXPECT_EQ(dialog.Text, "Select a file name.");
}

TEST_F(GuildRun, BatchModeSavesTheSummaryAndTheTable)
{
    SetGuilds();
    Tarvix->FileName = dir.filePath("g.txt");
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    SetOptions(o(), "10", "2");
    w()->Run();
    EXPECT_FALSE(w()->Visible());
    EXPECT_FALSE(Progress->Visible());
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "g.txt");
    EXPECT_TRUE(FileBytes("Summaryg.txt").startsWith("Input file = "));
    EXPECT_TRUE(FileBytes("BatchSummary.txt").startsWith("FileName Standard-Effect LowerTailP UpperTailP\r\ng.txt "));
}

TEST_F(GuildRun, AbortStopsTheRunWithoutResults)
{
    SetGuilds();
    // In batch mode a run that was not stopped would not wait for its window.
    Tarvix->BatchSwitch = true;
    Tarvix->Flag = true;
    SetOptions(o(), "49999", "2");
    AbortOnceTheLoopRuns();
    w()->Run();
    EXPECT_TRUE(Tarvix->InterruptFlag);
    EXPECT_FALSE(Progress->Visible());
    EXPECT_TRUE(Summary().isEmpty());
    EXPECT_EQ(Tarvix->BatchGrid->Cells(0, 1), "");
    EXPECT_FALSE(QFile::exists("BatchSummary.txt"));
}

// Grids without a label row or without data columns end with a message, never read past the grid.
TEST_F(GuildRun, GridsWithoutLabelsOrDataEndWithAMessage)
{
    TProStringGrid *g = Tarvix->MainGrid;
    g->SetRowCount(1);
    g->SetColCount(6);
    o()->Grouping->SetItemIndex(1);
    SetOptions(o(), "5", "1");
    TUiScript ui;
    RunAnalysis(w());
    EXPECT_EQ(ui.Messages(), QStringList("Row and Column Totals = 0."));

    SetGuilds();
    g->SetColCount(2);
    o()->Grouping->SetItemIndex(0);
    RunAnalysis(w());
    EXPECT_EQ(ui.Messages().value(1), "Row and Column Totals = 0.");
    EXPECT_TRUE(Summary().isEmpty());
}

// A presence is the whole number its cell holds in full ("1e+00" is 1); a text that is none stops
// the run before its results with a message naming the cell; the label column stays text.
TEST_F(GuildRun, PresencesAreReadInFullOrRefusedByTheirCell)
{
    SetGuilds();
    SetOptions(o(), "50", "7");
    RunAnalysis(w());
    const QStringList plain = Summary();
    for (const char *text : {"1e+00", "1.0", " 1 ", "+1"}) {
        SCOPED_TRACE(text);
        SetGuilds();
        Tarvix->MainGrid->SetCells(2, 1, QString::fromLatin1(text));
        TUiScript ui;
        RunAnalysis(w());
        EXPECT_TRUE(ui.Messages().isEmpty());
        const QStringList s = Summary();
        ASSERT_EQ(s.size(), plain.size());
        for (int i = 0; i < s.size(); ++i) {
            if (!s[i].startsWith("sp1")) {
                EXPECT_EQ(s[i], plain[i]) << i;
            }
        }
    }
    const std::pair<const char *, const char *> refused[] = {
        {"12a", "Data cell is not a number"}, {"O", "Data cell is not a number"}, {"0x10", "Data cell is not a number"},
        {"2.5", "Data cell is not a whole number"}, {"2147483648", "Data cell > 2147483647"}};
    for (const auto &[text, lead] : refused) {
        SCOPED_TRACE(text);
        SetGuilds();
        Tarvix->MainGrid->SetCells(3, 4, QString::fromLatin1(text));
        Tarvix->InterruptFlag = false;
        w()->Memo1->Lines()->Clear();
        TUiScript ui;
        RunAnalysis(w());
        EXPECT_EQ(ui.Messages(), QStringList(QStringLiteral("%1: row \"sp4\", column \"s2\", text \"%2\". Aborting "
                                                            "simulation.")
                                                 .arg(QLatin1String(lead), QLatin1String(text))));
        EXPECT_TRUE(Tarvix->InterruptFlag);
        EXPECT_FALSE(Progress->Visible());
        EXPECT_TRUE(Summary().isEmpty());
    }
}

// A guild's species at a site are counted by presence, as the site's richness is: dune's cover
// classes, its 0/1 version and the same with every presence written as 2 give one and the same
// run, in which the labels' shuffles move the favored-states count.
TEST_F(GuildRun, FavoredStatesCountPresencesWhateverNumberWritesThem)
{
    o()->FavoredStatesCheckBox->SetChecked(true);
    SetOptions(o(), "200", "9");
    QStringList reference;
    for (const char *presence : {"", "1", "2"}) {
        SCOPED_TRACE(presence);
        SetDune(QString::fromLatin1(presence));
        RunAnalysis(w());
        QStringList s = Summary();
        s = s.mid(0, s.indexOf("INPUT MATRIX:"));
        // Six of the twenty sites hold their species as evenly as their richness allows.
        EXPECT_EQ(InBlock(s, "FAVORED STATES", "Observed index = "), "6.00000");
        EXPECT_NE(InBlock(s, "FAVORED STATES", "Variance of simulated indices = "), "0.00000");
        if (reference.isEmpty()) reference = s;
        else EXPECT_EQ(s, reference);
    }
}

// Three of the 200 label arrangements of dune's guilds (seed 9) give the guilds together exactly
// the observed checkerboard units, 1671 over 135 pairs, a mean that another split of the units
// rounds to a neighbouring double: those count as equal. The figures are those of the saved
// matrices recomputed with exact fractions.
TEST_F(GuildRun, ASimulatedValueEqualInExactArithmeticCountsAsEqual)
{
    SetDune();
    o()->FavoredStatesCheckBox->SetChecked(true);
    o()->SaveMatrixCheckBox->SetChecked(true);
    SetOptions(o(), "200", "9");
    RunAnalysis(w());
    const QStringList s = Summary();
    EXPECT_EQ(InBlock(s, "INDEX", "Observed index = "), "12.37778");
    EXPECT_EQ(InBlock(s, "INDEX", "Number of times observed index < simulated indices = "), "85");
    EXPECT_EQ(InBlock(s, "INDEX", "Number of times observed index = simulated indices = "), "3");
    EXPECT_EQ(InBlock(s, "INDEX", "Number of times observed index > simulated indices = "), "112");
    EXPECT_EQ(InBlock(s, "INDEX", "p(observed <= expected) = "), "0.57500");
    EXPECT_EQ(InBlock(s, "INDEX", "p(observed >= expected) = "), "0.44000");
    EXPECT_TRUE(QFile::exists("Sim200.txt"));
    // The favored states of the same matrices, counted by presence.
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Observed index = "), "6.00000");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Mean of simulated indices = "), "5.06500");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Variance of simulated indices = "), "5.01585");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Number of times observed index < simulated indices = "), "45");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Number of times observed index = simulated indices = "), "37");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "Number of times observed index > simulated indices = "), "118");
    EXPECT_EQ(InBlock(s, "FAVORED STATES", "p(observed <= expected) = "), "0.77500");
}
