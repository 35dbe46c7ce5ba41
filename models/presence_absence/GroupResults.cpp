// The results window shared by guild structure and species overlap, and its run.
#include "models/presence_absence/GroupResults.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/presence_absence/GroupOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <array>

namespace {

void SetLines(TMemo *M, const QStringList &Lines)
{
    // Clearing comes first because AddStrings only appends; without it, the text of an earlier run
    // would stay above the new lines. The update bracket lets the memo redraw once instead of
    // after each change.
    M->Lines()->BeginUpdate();
    M->Lines()->Clear();
    M->Lines()->AddStrings(Lines);
    M->Lines()->EndUpdate();
}

// Turns the text of an edit box into a number, with 0 standing for text that cannot be converted.
// Init relies on this: 0 iterations fails its lower bound and ends in a message, and a seed of 0
// selects a random one.
int32_t OptionInt(const QString &Text)
{
    try {
        return LeadingInt(Text);
    } catch (const EConvertError &) {
        return 0;
    }
}

} // namespace

TGroupResults::TGroupResults(TComponent *AOwner, const char *Name, const QString &Caption, const QString &TableTab)
    : TResultsForm(AOwner, Name, Caption, 720, 520)
{
    // AddPages fills the sheet pointers through their addresses, so it has to run before any grid
    // or memo is created on those sheets.
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&GuildsRegionsSheet, TableTab},
              {&PairwiseSheet, QStringLiteral("Pairwise")},
              {&MeanSheet, QStringLiteral("Mean")},
              {&VarianceSheet, QStringLiteral("Variance")},
              {&FavoredStatesSheet, QStringLiteral("Favored States")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&DiagnosticsSheet, QStringLiteral("Diagnostics")},
              {&TimeSheet, QStringLiteral("Time")}});
    // The favored states tab appears only after a run that counted them; Run sets its visibility
    // at the end. Run also hides the pairwise tab again.
    PairwiseSheet->SetTabVisible(false);
    FavoredStatesSheet->SetTabVisible(false);
    DiagnosticsSheet->SetTabVisible(false);

    InputGrid = NewResultGrid(this, InputSheet, "InputGrid");
    SimulationGrid = NewResultGrid(this, SimulationSheet, "SimulationGrid");
    GuildsRegionsGrid = NewResultGrid(this, GuildsRegionsSheet, "GuildsRegionsGrid");
    GuildsRegionsGrid->SetColCount(5);

    // The pages' frames are not kept.
    TGroupBox *observed = nullptr, *histogramGroup = nullptr;
    // Builds one statistic page and hands its six memos back through the references. The names
    // must follow the order of the references: observed, low, high, counts, edges, block. In each
    // set the histogram memo whose name ends in 2 takes the counts and the one without a digit
    // takes the edges.
    const auto page = [&](TTabSheet *Page, const QString &Histogram, const std::array<const char *, 6> &Names,
                          TMemo *&Observed, TMemo *&Low, TMemo *&High, TMemo *&Counts, TMemo *&Edges, TMemo *&Block) {
        AddEdgesPage(this, Page, QStringLiteral("Observed index"), Histogram, Names,
                     {observed, histogramGroup, Observed, Low, High, Counts, Edges, Block});
    };
    const QString histogram = QStringLiteral("Histogram Low...  High.................    # Simulations ");
    page(MeanSheet, histogram,
         {"ObservedMeanMemo", "MeanHistogramMemoLow", "MeanHistogramMemoHigh", "MeanHistogramMemo2",
          "MeanHistogramMemo", "MeanMemo"},
         ObservedMeanMemo, MeanHistogramMemoLow, MeanHistogramMemoHigh, MeanHistogramMemo2, MeanHistogramMemo,
         MeanMemo);
    page(VarianceSheet, QStringLiteral("Histogram Low... High.................    # Simulations "),
         {"ObservedVarianceMemo", "VarianceHistogramMemoLow", "VarianceHistogramMemoHigh", "VarianceHistogramMemo2",
          "VarianceHistogramMemo", "VarianceMemo"},
         ObservedVarianceMemo, VarianceHistogramMemoLow, VarianceHistogramMemoHigh, VarianceHistogramMemo2,
         VarianceHistogramMemo, VarianceMemo);
    page(FavoredStatesSheet, histogram,
         {"ObservedFavoredStatesMemo", "FSHistogramMemoLow", "FSHistogramMemoHigh", "FavoredStatesHistogramMemo2",
          "FavoredStatesHistogramMemo", "FavoredStatesMemo"},
         ObservedFavoredStatesMemo, FSHistogramMemoLow, FSHistogramMemoHigh, FavoredStatesHistogramMemo2,
         FavoredStatesHistogramMemo, FavoredStatesMemo);

    AddSummaryAndTime(SummarySheet, TimeSheet, ssBoth);

    BeginMenu();
    SuMmary1 = AddSummaryCommand("SuMmary1");
    EndMenu();
}

// Anything but the columns item counts as rows, including an ItemIndex of -1 when nothing is
// selected, so callers need to test for two values only.
int32_t TGroupResults::GroupingItem() const { return Options()->Grouping->ItemIndex() == grColumns ? grColumns : grRows; }

// ---- The run -------------------------------------------------------------------------------

bool TGroupResults::Init()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // The product is formed in 64 bits so that a huge grid cannot overflow before it is tested.
    // Title and label cells count too: a grid of 301 by 801 has exactly 241101 cells and passes.
    const int64_t cells = int64_t(main->RowCount()) * main->ColCount();
    if (cells > 241101 || cells < 4) {
        ShowMessage(QStringLiteral("4 < Cell limit < 241101, e.g. 301x801."));
        return false;
    }
    if (!CheckShape()) return false;
    // Refusals made through this helper also raise the interrupt flag. It stays raised, because
    // Run returns as soon as Init fails and so never reaches the line that clears it.
    const auto fail = [](const QString &Message) {
        ShowMessage(Message);
        Tarvix->InterruptFlag = true;
        return false;
    };
    Iterations = OptionInt(Options()->IterationsEdit->Text());
    if (Iterations < 1) return fail(QStringLiteral("Iterations must be > 0."));
    // The limit itself is already refused: with a limit of 1000, 999 iterations would be the
    // largest accepted number.
    if (Iterations >= IterationLimit()) return fail(IterationLimitMessage());
    // The progress window and the statistics count what the run counts, also when Run is
    // called directly.
    Tarvix->Iterations = Iterations;
    Seed = OptionInt(Options()->RandomSeedEdit->Text());
    // A seed of 1 or more makes the shuffles repeatable; zero, a negative number or unreadable
    // text gets a fresh seed from Randomize.
    if (Seed >= 1) RandSeed = static_cast<uint32_t>(Seed);
    else Randomize();
    // Taken after either branch and before the first random draw, which would move RandSeed on.
    // The summary can therefore print the seed that was really used, even when the user gave none.
    CurrentSeed = static_cast<int32_t>(RandSeed);
    Mean = Variance = mmeans = vmeans = mvariances = vvariances = 0;
    InputGrid->SetRowCount(main->RowCount());
    InputGrid->SetColCount(main->ColCount());
    SimulationGrid->SetRowCount(main->RowCount());
    SimulationGrid->SetColCount(main->ColCount());
    return true;
}

// Works in a fixed order: copy the grid, check the options, list the groups, check the cells,
// evaluate the observed data, simulate, then fill the pages. Each early return comes before
// Finish, so a stopped run leaves no new statistics on the pages.
void TGroupResults::Run()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // The work grid: a parsed copy of the main grid that the randomizations rearrange.
    Engine.Sims.Work.Assign(main->ColCount(), main->RowCount(), [main](int32_t c, int32_t r) { return main->Cells(c, r); });
    meanP1 = meanP2 = varianceP1 = varianceP2 = favoredStatesP1 = favoredStatesP2 = 0;
    StampStart();
    if (!Init()) return;

    StartProgress(ModelName());
    Progress->SetCaption(QStringLiteral("Simulating...") + ExtractFileName(Tarvix->FileName));
    // Lets the progress window paint before the long work starts on the same thread.
    Application->ProcessMessages();

    // Read once and kept, because the label list, the cell check, the engine and the final table
    // must all follow the same choice.
    const int32_t grouping = GroupingItem();
    TGroupSims &sims = Engine.Sims;
    sims.Grouping = grouping;
    sims.Index = IndexKind();
    // Favored states need the spread table that only BuildGuildList fills, so they are switched
    // off when the columns are grouped, whatever the check box says.
    Engine.FavoredStates = grouping == grRows && FavoredStatesChecked();
    Engine.Randomization = Randomization();
    const auto stop = [](const QString &Message, bool Interrupt) {
        Progress->Close();
        ShowMessage(Message);
        if (Interrupt) Tarvix->InterruptFlag = true;
    };
    QString message;
    // The list gives each label its group number and size, which Observe and the shuffles depend
    // on. It also refuses groups with fewer than two members, as they have no pair to compare.
    if (!(grouping == grRows ? sims.BuildGuildList(TooFewMessage(), message) : sims.BuildRegionList(message))) {
        stop(message, true);
        return;
    }
    // The presences are whole numbers; the label column (or row) is text.
    TDataCellReader cells{main};
    // Row 0 and column 0 hold titles. Labels stand in column 1 when rows are grouped, so presences
    // start at row 1, column 2; otherwise labels stand in row 1 and presences start at row 2,
    // column 1. The check matters because PresenceValue would quietly take unreadable text as an
    // absence. Both loops end at the first refusal.
    for (int32_t r = grouping == grRows ? 1 : 2; r < main->RowCount() && cells.Refusal.isEmpty(); ++r)
        for (int32_t c = grouping == grRows ? 2 : 1; c < main->ColCount() && cells.Refusal.isEmpty(); ++c)
            cells.Count(c, r);
    if (!cells.Refusal.isEmpty()) {
        stop(cells.Refusal, true);
        return;
    }
    // Has to come before the first Shuffle, since it reads the work grid while that still holds
    // the data in their original arrangement.
    if (!Engine.Observe(RequirePresence())) {
        stop(QStringLiteral("Row and Column Totals = 0."), true);
        return;
    }
    Mean = Engine.ObservedMean;
    Variance = Engine.LastVariance;
    ObservedVariance = Engine.ObservedVariance;
    ObservedFavoredStates = Engine.ObservedFavoredStates;

    // Sizes the result arrays for this number of iterations and sets the write position back to
    // zero, so it must precede the loop.
    Engine.Prepare(Iterations);
    Tarvix->InterruptFlag = false;
    const bool save = Options()->SaveMatrixCheckBox->Checked();
    // The work grid is not restored between iterations: each shuffle starts from the arrangement
    // the last one left.
    for (int32_t k = 1; k <= Iterations; ++k) {
        Engine.Shuffle();
        if (SimulationInterrupted()) return;
        // SimulationGrid is refreshed here because SaveSimulation is given that grid, not the work
        // grid.
        if (save) {
            SimulationDisplay();
            if (!Tarvix->SaveSimulation(k, 0, SimulationGrid)) {
                Progress->Close();
                return;
            }
        }
        // Observed groups that all have presences do not rule this out: a label shuffle can gather
        // rows without any presence into one group. The run then ends, but without raising the
        // interrupt flag.
        if (!Engine.Evaluate(RequirePresence())) {
            stop(QStringLiteral("Row and Column Totals = 0."), false);
            return;
        }
        Progress->StepIteration();
    }
    Progress->Flush();
    // Statistics, histogram texts and group means exist only after this call, so every display
    // below depends on it.
    Engine.Finish();
    // Replaces the value of the observed data with that of the last group in the last iteration,
    // since each evaluation overwrites LastVariance.
    Variance = Engine.LastVariance;
    StatsToStrings();

    InputGridDisplay();
    SimulationDisplay();
    const auto statisticPage = [](const TGroupStatistic &S, TMemo *Observed, TMemo *Low, TMemo *High, TMemo *Counts,
                                  TMemo *Edges) {
        Observed->SetText(S.Position + FloatToStr75(S.Observed) + QStringLiteral(".................>"));
        Low->SetText(S.Low);
        High->SetText(S.High);
        Counts->SetText(S.Counts);
        Edges->SetText(S.Edges);
    };
    statisticPage(Engine.MeanStatistic, ObservedMeanMemo, MeanHistogramMemoLow, MeanHistogramMemoHigh,
                  MeanHistogramMemo2, MeanHistogramMemo);
    statisticPage(Engine.VarianceStatistic, ObservedVarianceMemo, VarianceHistogramMemoLow, VarianceHistogramMemoHigh,
                  VarianceHistogramMemo2, VarianceHistogramMemo);
    MeanDisplay();
    VarianceDisplay();
    if (Engine.FavoredStates) {
        statisticPage(Engine.FavoredStatistic, ObservedFavoredStatesMemo, FSHistogramMemoLow, FSHistogramMemoHigh,
                      FavoredStatesHistogramMemo2, FavoredStatesHistogramMemo);
        FavoredStatesDisplay();
    } else {
        // Emptied so that the results of an earlier run with favored states cannot be taken for
        // results of this one.
        for (TMemo *m : {ObservedFavoredStatesMemo, FSHistogramMemoLow, FSHistogramMemoHigh,
                         FavoredStatesHistogramMemo2, FavoredStatesHistogramMemo, FavoredStatesMemo})
            m->Clear();
    }
    FavoredStatesSheet->SetTabVisible(Engine.FavoredStates);
    // Fills GuildsRegionsGrid, which SummaryDisplay reads back for its table, so the table must be
    // shown before the summary.
    if (grouping == grRows) GuildsDisplay();
    else RegionsDisplay();
    SummaryDisplay();
    PairwiseSheet->SetTabVisible(false);
    const TGroupStatistic &m = Engine.MeanStatistic;
    EndRun(FloatToStr75(m.Ses), FloatToStr75(m.P1), FloatToStr75(m.P2));
}

// ---- Displays ------------------------------------------------------------------------------

void TGroupResults::StatsToStrings()
{
    // Copies the engine's results into the form's own fields. The favored states values are copied
    // even when they were not counted; they then come from the zeros that Prepare put in the
    // array.
    const TGroupStatistic &m = Engine.MeanStatistic, &v = Engine.VarianceStatistic, &f = Engine.FavoredStatistic;
    mmeans = m.Mean;
    vmeans = m.Variance;
    meanP1 = m.P1;
    meanP2 = m.P2;
    lmean = m.Less;
    emean = m.Equal;
    gmean = m.Greater;
    mvariances = v.Mean;
    vvariances = v.Variance;
    varianceP1 = v.P1;
    varianceP2 = v.P2;
    lvariance = v.Less;
    evariance = v.Equal;
    gvariance = v.Greater;
    mfavoredstates = f.Mean;
    vfavoredstates = f.Variance;
    favoredStatesP1 = f.P1;
    favoredStatesP2 = f.P2;
    lfavoredstates = f.Less;
    efavoredstates = f.Equal;
    gfavoredstates = f.Greater;
    m_guildregion = Engine.m_guildregion;
    v_guildregion = Engine.v_guildregion;
}

namespace {

QStringList BlockLines(const TGroupStatistic &S)
{
    return {QStringLiteral("Observed index = ") + FloatToStr75(S.Observed),
            QString(),
            QStringLiteral("Mean of simulated indices = ") + FloatToStr75(S.Mean),
            QStringLiteral("Variance of simulated indices = ") + FloatToStr75(S.Variance),
            QString(),
            QStringLiteral("p(observed <= expected) = ") + FloatToStr75(S.P1),
            QStringLiteral("p(observed >= expected) = ") + FloatToStr75(S.P2)};
}

} // namespace

void TGroupResults::MeanDisplay() { SetLines(MeanMemo, BlockLines(Engine.MeanStatistic)); }

void TGroupResults::VarianceDisplay() { SetLines(VarianceMemo, BlockLines(Engine.VarianceStatistic)); }

void TGroupResults::FavoredStatesDisplay() { SetLines(FavoredStatesMemo, BlockLines(Engine.FavoredStatistic)); }

void TGroupResults::GroupTableDisplay(const QString &FirstHeader)
{
    // The first table row holds the headings, so three groups give a grid of four rows.
    // QStringList::value returns an empty text for a column the row lacks, so a short row cannot
    // cause a read past its end.
    const std::vector<QStringList> table = GroupTable(Engine, FirstHeader);
    GuildsRegionsGrid->SetColCount(5);
    GuildsRegionsGrid->SetRowCount(static_cast<int>(table.size()));
    for (int r = 0; r < static_cast<int>(table.size()); ++r)
        for (int c = 0; c < 5; ++c) GuildsRegionsGrid->SetCells(c, r, table[static_cast<size_t>(r)].value(c));
}

void TGroupResults::GuildsDisplay() { GroupTableDisplay(TableHeader()); }

void TGroupResults::RegionsDisplay() { GroupTableDisplay(QStringLiteral("Region")); }

void TGroupResults::InputGridDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Copied from the main grid and not from the work grid, which the shuffles have rearranged by
    // the time this is called.
    InputGrid->SetColCount(main->ColCount());
    InputGrid->SetRowCount(main->RowCount());
    for (int r = 0; r < main->RowCount(); ++r)
        for (int c = 0; c < main->ColCount(); ++c) InputGrid->SetCells(c, r, main->Cells(c, r));
}

void TGroupResults::SimulationDisplay()
{
    const TWorkGrid &w = Engine.Sims.Work;
    // Keeps the grid at one column and one row or more, even when the work grid is empty.
    SimulationGrid->SetColCount(std::max(w.ColCount(), 1));
    SimulationGrid->SetRowCount(std::max(w.RowCount(), 1));
    // Starts at 1 because row 0 and column 0 are titles, written by the two calls below. Label
    // cells are included, so after a label shuffle the grid shows which row or column went to
    // which group.
    for (int c = 1; c < w.ColCount(); ++c)
        for (int r = 1; r < w.RowCount(); ++r) SimulationGrid->SetCells(c, r, w.Cells(c, r));
    DisplayColumnTitles(SimulationGrid);
    DisplayRowTitles(SimulationGrid);
}

void TGroupResults::SummaryDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    TGroupSummary s;
    s.FileName = Tarvix->FileName;
    // The title row and title column are taken off: a grid of 301 by 801 is reported as 300 rows
    // and 800 columns. The label column or row stays in the count.
    s.Rows = main->RowCount() - 1;
    s.Cols = main->ColCount() - 1;
    s.Iterations = Iterations;
    s.Seed = CurrentSeed;
    s.Settings = SettingLines();
    // The blocks point at the engine's statistics and do not copy them; that holds because the
    // lines are made before this method returns.
    s.Blocks = {{QStringLiteral("INDEX"), &Engine.MeanStatistic}, {QStringLiteral("VARIANCE"), &Engine.VarianceStatistic}};
    if (FavoredBlock()) s.Blocks.push_back({QStringLiteral("FAVORED STATES"), &Engine.FavoredStatistic});
    s.TableTitle = TableTitle();
    // Reads the texts back from the grid, so the summary repeats exactly what the table page
    // shows.
    for (int r = 0; r < GuildsRegionsGrid->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < GuildsRegionsGrid->ColCount(); ++c) row << GuildsRegionsGrid->Cells(c, r);
        s.Table.push_back(row);
    }
    for (int r = 0; r < main->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < main->ColCount(); ++c) row << main->Cells(c, r);
        s.Input.push_back(row);
    }
    SetLines(Memo1, GroupSummaryLines(s));
}
