// The one-way ANOVA test's run and results window.
#include "models/standard/AnovaMain.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/standard/AnovaOpts.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

// Tests whether a value column differs between label groups by comparing its observed F ratio with
// ratios from shuffled labels. Run reads both columns from the main grid once, turns the labels
// into group numbers, and then alternates ReShuffle and Do_ObservedAnova, collecting one ratio per
// iteration for ShowIndex. Values stay in their rows throughout; only the label assignment moves,
// held in two parallel arrays for text and group. The count, mean and variance lists are shared by
// the observed and simulated passes, so the observed table has to be shown before the first
// shuffle.
TAnovaShell *AnovaShell = nullptr;

TAnovaShell::TAnovaShell(TComponent *AOwner)
    : TIndexResults(AOwner, "AnovaShell", QStringLiteral("Tarvix Professional: ANOVA Results"), 640, 520)
{
    // AddPages receives the addresses of the sheet pointers, so it has to come before the grids
    // and memos that are placed on those sheets.
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&ObservedMeansSheet, QStringLiteral("Observed Means")},
              {&SimulatedMeansSheet, QStringLiteral("Simulated Means")},
              {&FRatioSheet, QStringLiteral("Pseudo F-Ratio")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});
    AddTwoColumnGrids(this, InputSheet, SimulationSheet, InputGrid, SimulationGrid);
    MeansStringGrid = NewResultGrid(this, ObservedMeansSheet, "MeansStringGrid");
    SimulatedMeansStringGrid = NewResultGrid(this, SimulatedMeansSheet, "SimulatedMeansStringGrid");
    page_ = AddStatisticPage(this, FRatioSheet, QStringLiteral("Observed index"), "ObservedVarianceMemo",
                             "FRatioHistogramMemo", "FRatioHistogramMemo2", "FRatioMemo");
    ObservedGroup = page_.ObservedGroup;
    HistogramGroup = page_.HistogramGroup;
    ObservedVarianceMemo = page_.Observed;
    FRatioHistogramMemo = page_.Edges;
    FRatioHistogramMemo2 = page_.Counts;
    FRatioMemo = page_.Block;
    AddSummaryAndTime(SummarySheet, TimeSheet);

    BeginMenu();
    SuMmary1 = AddSummaryCommand("SuMmary1");
    N1 = Command<TResultsForm>(Save1, "N1", QStringLiteral("-"));
    EndMenu();
}

// ---- The run ---------------------------------------------------------------------------------

bool TAnovaShell::Init()
{
    if (AnovaOpts->LabelsList->ItemIndex() == AnovaOpts->YvariableList->ItemIndex()) {
        ShowMessage(QStringLiteral("Labels cannot equal YVariable."));
        return false;
    }
    // The seed is taken last, so a refused iteration count leaves CurrentSeed as it was.
    if (!TakeIterations(iterations_)) return false;
    CurrentSeed = SeedFromEdit(AnovaOpts->RandomSeedEdit);
    return true;
}

// Rebuilds every list from the grid, which discards the label order an earlier run left behind.
bool TAnovaShell::InitMatrices()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Row 0 holds the titles, so a grid of 5 rows gives n = 4 data rows, stored at indexes 0 to 3.
    const int32_t n = main->RowCount() - 1;
    LabelsList.Clear();
    ValuesList.Clear();
    LabelsList2.Clear();
    yVariableList.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
    // Column 0 of the grid holds the row titles, so item 0 of a list stands for grid column 1.
    labelColumn_ = AnovaOpts->LabelsList->ItemIndex() + 1;
    valueColumn_ = AnovaOpts->YvariableList->ItemIndex() + 1;
    QStringList labels;
    // Each value cell is read once; that number serves every sum.
    TDataCellReader cells{main};
    for (int32_t r = 1; r <= n; ++r) {
        labels << main->Cells(labelColumn_, r);
        LabelsList.Add(main->Cells(labelColumn_, r));
        ValuesList.Add(main->Cells(valueColumn_, r));
        yVariableList[r - 1] = cells.Real(valueColumn_, r);
    }
    // The loop does not stop at a bad cell; the reader keeps the refusal, and this one test after
    // the loop ends the run before any statistic uses the values.
    if (!cells.Refusal.isEmpty()) {
        StopRun(cells.Refusal);
        return false;
    }
    QStringList distinct;
    GroupLabels(labels, distinct, groupOfLabelRow_);
    for (const QString &l : distinct) LabelsList2.Add(l);
    NumLabels = static_cast<int32_t>(distinct.size());
    IndividualsList.assign(static_cast<size_t>(NumLabels), 0);
    MeansList.assign(static_cast<size_t>(NumLabels), 0.0);
    VariancesList.assign(static_cast<size_t>(NumLabels), 0.0);
    // Starts as the identity: each row carries its own label until the first shuffle.
    labelRows_.resize(yVariableList.size());
    for (size_t r = 0; r < labelRows_.size(); ++r) labelRows_[r] = static_cast<int32_t>(r);
    // The shuffle permutes this copy, while groupOfLabelRow_ keeps the groups in grid order.
    groupOfRow_ = groupOfLabelRow_;
    // Needs NumLabels from GroupLabels, because it sizes the per-group buffers that FRatio writes
    // to.
    calculator_.Assign(yVariableList, NumLabels);
    GA = calculator_.GrandAverage();
    return true;
}

// Each shuffle continues from the order the previous one left. Both arrays get the same swaps, so
// the text found through labelRows_[r] still belongs to group groupOfRow_[r].
void TAnovaShell::ReShuffle() { ShuffleLabels(labelRows_, groupOfRow_); }

void TAnovaShell::Do_ObservedAnova(double &FRatio)
{
    FRatio = calculator_.FRatio(groupOfRow_, IndividualsList, MeansList, VariancesList);
}

void TAnovaShell::Run()
{
    if (!Init()) {
        // Init said what is wrong in its own box: one box for one refusal.
        Tarvix->InterruptFlag = true;
        return;
    }
    StartRun(QStringLiteral("ANOVA"));

    if (!InitMatrices()) return;
    Do_ObservedAnova(Observed_F);
    Observed_F_s = FloatToStr75(Observed_F);
    // Has to run before the loop, since the first iteration overwrites the group lists this table
    // is made from.
    DisplayObserved();

    std::vector<double> ratios(static_cast<size_t>(iterations_));
    const bool saveMatrices = AnovaOpts->SaveMatrixCheckBox->Checked();
    const auto n = static_cast<int32_t>(yVariableList.size());
    const QString labelTitle = AnovaOpts->FirstTitle(), valueTitle = AnovaOpts->SecondTitle();
    for (int32_t i = 1; i <= iterations_; ++i) {
        if (SimulationInterrupted()) return;
        ReShuffle();
        Do_ObservedAnova(F);
        ratios[static_cast<size_t>(i - 1)] = F;
        Progress->StepIteration();
        if (saveMatrices) {
            TStringList labels;
            // LabelsList is still in grid order here, so the shuffled column is looked up through
            // labelRows_.
            for (int32_t r : labelRows_) labels.Add(LabelsList.Get(r));
            // A file that cannot be written has been reported once: the run stops.
            if (!Tarvix->SaveTwoColumnsToFile_Labels(i, n, yVariableList, labels, labelTitle, valueTitle)) {
                Progress->Close();
                return;
            }
        }
    }
    Progress->Flush();
    // The labels in the order the last iteration left.
    {
        // Moves the permutation into the list itself. With labels A, B, C and labelRows_ {2, 0, 1}
        // the list becomes C, A, B, and labelRows_ goes back to {0, 1, 2}; without that reset a
        // later lookup would apply the permutation twice.
        TStringList shuffled;
        for (int32_t r : labelRows_) shuffled.Add(LabelsList.Get(r));
        LabelsList.Assign(&shuffled);
        for (size_t r = 0; r < labelRows_.size(); ++r) labelRows_[r] = static_cast<int32_t>(r);
    }

    ShowIndex(ratios);
    CopyColumnsToGrids(InputGrid, SimulationGrid, labelColumn_, valueColumn_);
    // Follows the column copy so that the shuffled labels are what column 1 of the simulation grid
    // ends up with.
    SimulationDisplay();
    DisplayRowTitles(SimulationGrid);
    // Shows the groups of the last iteration, not an average over all iterations.
    DisplaySimulated();
    SummaryDisplay();
    EndRun(Ses_string, fP1, fP2);
}

// ---- Displays --------------------------------------------------------------------------------

void TAnovaShell::groupTable(TStringGrid *Grid)
{
    Grid->SetColCount(4);
    Grid->SetRowCount(NumLabels + 1);
    Grid->SetCells(0, 0, QStringLiteral("Label"));
    Grid->SetCells(1, 0, QStringLiteral("Count"));
    Grid->SetCells(2, 0, QStringLiteral("Mean"));
    Grid->SetCells(3, 0, QStringLiteral("Variance"));
    for (int32_t j = 0; j < NumLabels; ++j) {
        Grid->SetCells(0, j + 1, LabelsList2.Get(j));
        Grid->SetCells(1, j + 1, FloatToStr75(IndividualsList[j]));
        Grid->SetCells(2, j + 1, FloatToStr75(MeansList[j]));
        Grid->SetCells(3, j + 1, FloatToStr75(VariancesList[j]));
    }
}

void TAnovaShell::DisplayObserved() { groupTable(MeansStringGrid); }

void TAnovaShell::DisplaySimulated() { groupTable(SimulatedMeansStringGrid); }

void TAnovaShell::SimulationDisplay()
{
    SimulationGrid->SetRowCount(Tarvix->MainGrid->RowCount());
    // Both bounds matter: the list may not run past its end, nor the writes past the grid's last
    // row. The values come from the stored cell texts, so they appear as entered rather than
    // reformatted.
    for (int r = 0; r < LabelsList.Count() && r + 1 < SimulationGrid->RowCount(); ++r) {
        SimulationGrid->SetCells(1, r + 1, LabelsList.Get(r));
        SimulationGrid->SetCells(2, r + 1, ValuesList.Get(r));
    }
}

void TAnovaShell::DisplayRowTitles(TStringGrid *Grid)
{
    // Starts at row 0, so the corner title is copied too.
    for (int r = 0; r < Grid->RowCount() && r < Tarvix->MainGrid->RowCount(); ++r)
        Grid->SetCells(0, r, Tarvix->MainGrid->Cells(0, r));
}

void TAnovaShell::SummaryDisplay()
{
    QStringList s = SummaryHead(its, CurrentSeed);
    s << QStringLiteral("Analyzed labels column = ") + AnovaOpts->FirstTitle();
    s << QStringLiteral("Analyzed variables column = ") + AnovaOpts->SecondTitle();
    s << IndexSummaryLines();
    SetMemoLines(Memo1, s);
}
