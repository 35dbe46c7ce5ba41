// The Co-occurrence and Range Overlap results window and its run.
#include "models/presence_absence/CoOccurrenceMain.h"
#include "framework/controls/Menus.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "models/presence_absence/SwapChainIndex.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

// Tests an index of a presence-absence matrix against the same index of randomised matrices and
// shows the outcome in a results window. Run drives it all: it checks the options, turns the main
// grid into O_Mat, takes the observed index, then has Sims produce one matrix per iteration and
// gathers their index values in two lists. Those lists become statistics and histogram text in
// index_ and split_, which the display methods copy into the memos and the summary.
// Tarvix->info_Mat is shared working state that the matrix helpers receive, and
// Tarvix->InterruptFlag carries a stop or a refusal out to the caller. The displays need this
// order: statistics, their texts, the histogram memos, then the summary, which reads those memos
// back.
TCoOccurrence *CoOccurrence = nullptr;

namespace {

// The one window serves two analyses. This switch picks the index list, the captions and whether
// pair tables are shown, so it has to keep its value for the whole of a run.
bool RangeMode() { return Tarvix->RangeCoOccurrence == 1; }
int32_t IndexChoice() { return CoOccurrenceOpts->CurrentList()->ItemIndex(); }
bool ExcludeEmptySites() { return CoOccurrenceOpts->PatternGroup->ItemIndex() == 1; }

// Column 1 of a weights table, rows 1.., as numbers.
std::vector<double> WeightsOf(TStringGrid *Grid)
{
    // A missing grid gives an empty list. Row 0 is skipped as the title row, so w[0] is the weight
    // of grid row 1.
    std::vector<double> w;
    if (!Grid) return w;
    for (int r = 1; r < Grid->RowCount(); ++r) w.push_back(LeadingReal(Grid->Cells(1, r)));
    return w;
}

} // namespace

// The base class makes the two pages named here, and they are picked up by position: OwnPages[0]
// is the index page, OwnPages[1] the degenerate one. In each AddEdgesPage call the six names go
// with the six memo members that follow the two group members, in the same order, so a change to
// one list needs the same change in the other.
TCoOccurrence::TCoOccurrence(TComponent *AOwner)
    : TPairwiseResults(AOwner, "CoOccurrence", QStringLiteral("Tarvix Professional: Co-occurrence Results"),
                       QStringLiteral("Index"), QStringLiteral("Degenerate Index"))
{
    IndexSheet = OwnPages[0];
    DegenerateSheet = OwnPages[1];
    // Hidden until a run finishes with the Split choice; Run sets the visibility again each time
    // it reaches its displays.
    DegenerateSheet->SetTabVisible(false);
    const QString histogram = QStringLiteral("Histogram Low...  High.................    # Simulations ");
    AddEdgesPage(this, IndexSheet, QStringLiteral("Observed index"), histogram,
                 {"ObservedMeanMemo", "MeanHistogramMemoLow", "MeanHistogramMemoHigh", "MeanHistogramMemo2",
                  "MeanHistogramMemo", "MeanMemo"},
                 {ObservedGroup, HistogramGroup, ObservedMeanMemo, MeanHistogramMemoLow, MeanHistogramMemoHigh,
                  MeanHistogramMemo2, MeanHistogramMemo, MeanMemo});
    AddEdgesPage(this, DegenerateSheet, QStringLiteral("Observed index"), histogram,
                 {"Split_ObservedMemo", "Split_MeanHistogramMemoLow", "Split_MeanHistogramMemoHigh",
                  "Split_MeanHistogramMemo2", "Split_MeanHistogramMemo", "Split_MeanMemo"},
                 {Split_ObservedGroup, Split_HistogramGroup, Split_ObservedMemo, Split_MeanHistogramMemoLow,
                  Split_MeanHistogramMemoHigh, Split_MeanHistogramMemo2, Split_MeanHistogramMemo, Split_MeanMemo});
    AddSummaryAndMenu();
}

// ---- The run ---------------------------------------------------------------------------------

void TCoOccurrence::Calculate_Row_Pairs()
{
    // The grid's row count includes the title row, so 4 species give R = 5 and 4 * 3 / 2 = 6
    // pairs. Empty species are counted too, which makes this an upper bound for the pairs of the
    // compacted matrix. The product is formed in 64 bits; at the limit of R = 1401 the result is
    // 979,300.
    const int64_t R = Tarvix->MainGrid->RowCount();
    Row_Pairs = static_cast<int32_t>((R - 1) * (R - 2) / 2);
}

// Clears what the last run left. Assigning fresh TBlockText values matters for a list that stays
// empty: ListStatistics returns early for it and writes no histogram text, so old text would
// otherwise reappear.
void TCoOccurrence::InitGlobalVariables()
{
    Mean = Variance = mmeans = vmeans = meanP1 = meanP2 = ses = 0;
    lmean = emean = gmean = 0;
    split_mmeans = split_vmeans = split_meanP1 = split_meanP2 = split_ses = 0;
    split_lmean = split_emean = split_gmean = 0;
    SimCount = SplitCount = 0;
    index_ = TBlockText{};
    split_ = TBlockText{};
}

bool TCoOccurrence::CheckUserWeightCounts()
{
    // A weights grid has one row per row or column of the main grid, title included, so the raw
    // counts are compared without subtracting one. Both tables are checked before returning, so
    // that two wrong tables give two messages in one go.
    const bool userRows = CoOccurrenceOpts->RowGroup->ItemIndex() == cnUserDefined;
    const bool userColumns = CoOccurrenceOpts->ColumnGroup->ItemIndex() == cnUserDefined;
    // Weights entered for another data file (the last one of a batch, or the one open before)
    // give way to the defaults; weights kept for this file are checked as they stand.
    if ((userRows || userColumns) && CoOccurrenceUserDefined) CoOccurrenceUserDefined->FollowDataFile();
    bool ok = true;
    TProStringGrid *main = Tarvix->MainGrid;
    // A missing window or grid counts as 0 rows and so fails the comparison with a filled main
    // grid, instead of being dereferenced.
    auto rows = [](TStringGrid *g) { return g ? g->RowCount() : 0; };
    if (userColumns &&
        main->ColCount() != rows(CoOccurrenceUserDefined ? CoOccurrenceUserDefined->SitesWeightsGrid : nullptr)) {
        ShowMessage(QStringLiteral("Column Count <> SitesWeightsGrid Row Count. Aborting simulation."));
        ok = false;
    }
    if (userRows &&
        main->RowCount() != rows(CoOccurrenceUserDefined ? CoOccurrenceUserDefined->SpeciesWeightsGrid : nullptr)) {
        ShowMessage(QStringLiteral("Row Count <> SpeciesWeightsGrid Row Count. Aborting simulation."));
        ok = false;
    }
    if (!ok) Tarvix->InterruptFlag = true;
    return ok;
}

// Checks the matrix size and the iteration count, reads the matrix and sets the generator. Each
// refusal shows its message, raises the shared stop flag and returns false, on which Run ends
// before the progress window opens.
bool TCoOccurrence::Init()
{
    const auto fail = [](const char *Message) {
        ShowMessage(QString::fromUtf8(Message));
        Tarvix->InterruptFlag = true;
        return false;
    };
    const int64_t R = Tarvix->MainGrid->RowCount(), C = Tarvix->MainGrid->ColCount();
    // Titles are left out of the count: 200 species by 2200 sites give exactly 440,000 and pass.
    // The sizes are 64-bit so that the product of a very large grid cannot overflow before it is
    // refused.
    const int64_t cells = (R - 1) * (C - 1);
    if (cells < 4 || cells > 440000) return fail("4 < Cell limit < 440,001, e.g. 200x2200.");
    if (R > 1401) return fail("Row limit = 1400 for this analysis. ");
    // The cell limit alone does not ensure a pair of species: one species at 4 sites has 4 cells
    // and passes it, but has R = 2 and is refused here.
    if (R < 3) return fail("At least 2 rows of data required for co-occurrence.");
    try {
        Iterations = LeadingInt(CoOccurrenceOpts->IterationsEdit->Text());
    } catch (const EConvertError &) {
        // Text that cannot be converted becomes 0 and is then refused by the range check below, so
        // there is one message for both cases.
        Iterations = 0;
    }
    if (Iterations < 1) return fail("Iterations must be > 0.");
    if (Iterations > 100000) return fail("Iterations must be <= 100,000.");
    // The progress window counts what the run counts, also when Run is called directly.
    Tarvix->Iterations = Iterations;
    // The cells are read before the generator is seeded, so that a refused matrix leaves the
    // generator and the last run's matrices as they were.
    if (!InitMatrices()) return false;
    try {
        Seed = LeadingInt(CoOccurrenceOpts->RandomSeedEdit->Text());
    } catch (const EConvertError &) {
        Seed = 0;
    }
    // A seed of 1 or more makes the run repeatable; 0, a negative number or text that cannot be
    // converted asks for a random start.
    if (Seed >= 1) RandSeed = static_cast<uint32_t>(Seed);
    else Randomize();
    // Read back from the generator after either branch, so the summary reports the seed in use
    // even when Randomize chose it. It has to be taken before the first random draw.
    CurrentSeed = static_cast<int32_t>(RandSeed);
    Mean = Variance = mmeans = vmeans = 0;
    return true;
}

// Reads the main grid into a local matrix and moves it into O_Mat once the last cell has been
// accepted, so a refusal halfway leaves the earlier matrices whole. Matrices are indexed
// [column][row], with data from 1 on; column 0 and row 0 are left for the totals.
bool TCoOccurrence::InitMatrices()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const int32_t C = main->ColCount(), R = main->RowCount();
    // A text that is no number would otherwise pass for an absence; an empty cell is one.
    Matrix observed(C, R);
    for (int32_t r = 1; r < R; ++r)
        for (int32_t c = 1; c < C; ++c) {
            double v = 0;
            const QString refusal = ReadDataCell(main, c, r, v);
            if (!refusal.isEmpty()) {
                ShowMessage(refusal);
                Tarvix->InterruptFlag = true;
                return false;
            }
            // Abundances are reduced to presence: 7 and 0.5 both become 1, while 0 and negative
            // numbers become 0.
            observed[c][r] = v > 0 ? 1 : 0;
        }
    Tarvix->info_Mat = {C, R, C - 1, R - 1};
    O_Mat = std::move(observed);
    S_Mat = Matrix(C, R);
    F_Mat = Matrix(C, R);
    // The simulations start from a copy of their own, as the swap chain changes Fixed_Mat in place
    // while O_Mat must keep the observed data.
    Sims.Fixed_Mat = O_Mat;
    Sims.Done = false;
    Calculate_Row_Pairs();
    return true;
}

// Both range and co-occurrence indices reduce to one number, but pair tables are offered for all
// the range indices and, among the co-occurrence ones, for the C-score alone.
bool TCoOccurrence::PairwiseShown() const { return RangeMode() || IndexChoice() == 0; }

QString TCoOccurrence::IndexName() const
{
    // The names stand in the order of the options list and must keep matching the choices in
    // IndexInUse. The clamp keeps the subscript inside the table.
    static const char *const coIndex[] = {"C-score", "Number of pairs of checkerboard species",
                                          "Number of combinations", "Variance ratio"};
    static const char *const rangeIndex[] = {"Relative Overlap", "Union", "Overlap"};
    return QLatin1String(RangeMode() ? rangeIndex[std::clamp(IndexChoice(), 0, 2)]
                                     : coIndex[std::clamp(IndexChoice(), 0, 3)]);
}

TPresenceIndex TCoOccurrence::IndexInUse() const
{
    const int32_t k = IndexChoice();
    if (RangeMode()) return k == 0 ? piRelativeOverlap : k == 1 ? piUnion : piOverlap;
    return k == 0 ? piCScore : k == 1 ? piCheckerboards : k == 2 ? piCombinations : piVRatio;
}

// The observed and the simulated matrices both pass through here, so that the same index and the
// same treatment of empty sites apply to both sides of the comparison. Mat sizes are taken from
// info_Mat, which must describe M at the time of the call.
double TCoOccurrence::MatrixIndex(std::span<double> PairList, Matrix &M, double *PairVariance)
{
    return PresenceIndex(IndexInUse(), M, Tarvix->info_Mat, ExcludeEmptySites(), PairList, PairVariance);
}

// Writes the members Mean and Variance. Mean is then the observed index that ListStatistics and
// StatsToStrings compare with and print, so nothing may overwrite it after this call within a run.
void TCoOccurrence::Do_Observed(int32_t Pairs, std::span<double> PairList, Matrix &M)
{
    Mean = MatrixIndex(PairList.first(static_cast<size_t>(Pairs)), M, &Variance);
}

// Unlike Do_Observed, hands its results to the caller's variables and leaves the observed Mean
// untouched.
void TCoOccurrence::Do_Sim(int32_t Pairs, std::span<double> PairList, double &SimMean, double &SimVariance, Matrix &M)
{
    SimMean = MatrixIndex(PairList.first(static_cast<size_t>(Pairs)), M, &SimVariance);
}

// Works out one block of results from the first Count entries of List. M and V are the mean and
// variance of the simulated values, while the member Mean is the observed index. List is sorted in
// place, so afterwards its positions no longer follow the order of the iterations.
void TCoOccurrence::ListStatistics(std::span<double> List, int32_t Count, double &M, double &V, double &P1, double &P2,
                                   int32_t &Less, int32_t &Equal, int32_t &Greater, double &Ses, TBlockText &Text)
{
    M = V = P1 = P2 = Ses = 0;
    Less = Equal = Greater = 0;
    // Happens when no matrix went into this list, as for the split list when none was flagged
    // degenerate. The zeros set above then stand as the results.
    if (Count < 1) return;
    MeanVariance(Count, List, M, V);
    TailProbabilities(List, Mean, Count, P1, P2, Greater, Equal, Less);
    // The distance of the observed index from the simulated mean in standard deviations: observed
    // 5, mean 3 and variance 4 give (5 - 3) / 2 = 1. When all simulated values are equal the
    // variance is 0, and 0 is reported instead of dividing by it.
    Ses = V > 0 ? (Mean - M) / std::sqrt(V) : 0.0;
    QuickSortReal(List, 0, Count - 1);
    BuildHistogram(Count - 1, List, Mean, Text.Position);
    HistogramToText(Text.Edges, Text.Counts);
    HistogramToColumns(Text.Low, Text.High, Text.Counts);
}

// Runs the analysis from the options to the filled window. Every early return before the displays
// leaves the results window's tables as they were; the ones after the progress window has opened
// either close it themselves or follow a stop.
void TCoOccurrence::Run()
{
    if (!CheckUserWeightCounts()) return;
    InitGlobalVariables();
    StampStart();
    if (!Init()) return;

    StartProgress(RangeMode() ? QStringLiteral("Range Overlap") : QStringLiteral("Co-occurrence"));
    Progress->SetCaption(QStringLiteral("Simulating...") + ExtractFileName(Tarvix->FileName));
    Application->ProcessMessages();

    TInfoMat &info = Tarvix->info_Mat;
    MarginalTotals(O_Mat, info);
    MarginalTotals(Sims.Fixed_Mat, info);
    // Element [0][0] holds the grand total after MarginalTotals. Without a single presence there
    // is nothing to shuffle or compare.
    if (!(O_Mat[0][0] > 0)) {
        Progress->Close();
        ShowMessage(QStringLiteral("Row and Column Totals = 0."));
        Tarvix->InterruptFlag = true;
        return;
    }
    // Remembers which grid rows survive the compaction, in ascending order. ResponseDisplay needs
    // this list to turn a species' grid row back into its position among the pairs; with rows 1, 2
    // and 4 occupied it holds 1, 2, 4.
    liveRows_.clear();
    for (int32_t r = 1; r < O_Mat.Rows(); ++r)
        if (O_Mat[0][r] > 0) liveRows_.push_back(r);
    CopyNonEmptyRows(O_Mat, F_Mat, info);
    MarginalTotals(F_Mat, info);
    Calculate_Row_Pairs();
    if (!(Row_Pairs > 0)) {
        Progress->Close();
        ShowMessage(QStringLiteral("Row pairs < 1; aborting simulation."));
        Tarvix->InterruptFlag = true;
        return;
    }
    std::vector<double> observedPairs(static_cast<size_t>(Row_Pairs));
    Do_Observed(Row_Pairs, observedPairs, F_Mat);

    std::vector<double> simList(static_cast<size_t>(Iterations)), splitList(static_cast<size_t>(Iterations));
    std::vector<double> pairs(static_cast<size_t>(Row_Pairs));
    // Lowered just before Sims receives its address, so that a flag left raised by an earlier run
    // does not end this one at its first check.
    Tarvix->InterruptFlag = false;
    Sims.RowGroup = CoOccurrenceOpts->RowGroup->ItemIndex();
    Sims.ColumnGroup = CoOccurrenceOpts->ColumnGroup->ItemIndex();
    Sims.FixedFixedGroup = CoOccurrenceOpts->FixedFixedGroup->ItemIndex();
    Sims.DegenerateGroup = CoOccurrenceOpts->DegenerateGroup->ItemIndex();
    Sims.Iterations = Iterations;
    Sims.Context.InterruptFlag = &Tarvix->InterruptFlag;
    Sims.Context.ProcessMessages = [] { Application->ProcessMessages(); };
    Sims.Context.ShowMessage = [](const QString &Text) { ShowMessage(Text); };
    // A bare count ("...12") goes after the step it counts ("Tarvix is fixing..."), so that the
    // title still says what runs.
    Sims.Context.SetProgressCaption = [step = QString()](const QString &Text) mutable {
        // Example: "Tarvix is fixing..." is kept as the step, and a following "...12" shows as
        // "Tarvix is fixing...12". Text that does not end in dots clears the step, so a later bare
        // count is then shown as it comes. The mutable capture keeps the step between calls.
        const QString dots = QStringLiteral("...");
        if (Text.startsWith(dots) && !step.isEmpty()) {
            Progress->SetCaption(step + Text.mid(dots.size()));
            return;
        }
        step = Text.endsWith(dots) ? Text : QString();
        Progress->SetCaption(Text);
    };
    Sims.Context.SetProgressMax = [](int32_t Max) { Progress->ProgressBar1->SetMax(Max); };
    Sims.Context.SetProgressPosition = [](int32_t Position) { Progress->ProgressBar1->SetPosition(Position); };
    Sims.Context.CloseProgress = [] { Progress->Close(); };
    TProStringGrid *main = Tarvix->MainGrid;
    // One slot per grid column and row, titles included, zeroed for each run so that weights of a
    // previous matrix of another size do not linger.
    Sims.SitesNumberLine.assign(static_cast<size_t>(main->ColCount()), 0.0);
    Sims.SpeciesNumberLine.assign(static_cast<size_t>(main->RowCount()), 0.0);
    if (CoOccurrenceUserDefined) {
        Sims.LoadSiteWeights(WeightsOf(CoOccurrenceUserDefined->SitesWeightsGrid));
        Sims.LoadSpeciesWeights(WeightsOf(CoOccurrenceUserDefined->SpeciesWeightsGrid));
    }
    const bool saveMatrices = CoOccurrenceOpts->SaveMatrixCheckBox->Checked();
    const int32_t dataCols = main->ColCount() - 1, dataRows = main->RowCount() - 1;
    // Along the sequential-swap chain each matrix is one swap from the one before: the index
    // follows the swaps, and the chain is read in place instead of copied.
    Sims.ChainInPlace = FollowSwapChain && Sims.CanFollowChain(O_Mat);
    TSwapChainIndex chainIndex;
    int64_t swapsSeen = Sims.ChainSwapCount;

    for (int32_t i = 1; i <= Iterations; ++i) {
        // The compaction at the end of the previous pass works on the same info array, so the full
        // data sizes are put back before the next matrix is made.
        info[2] = dataCols;
        info[3] = dataRows;
        Sims.NextSimulatedMatrix(O_Mat, S_Mat);
        // Checked before the matrix is used, so a stopped simulation adds no value to either list.
        if (SimulationInterrupted()) return;
        const Matrix &simulated = Sims.ChainInPlace ? Sims.Fixed_Mat : S_Mat;
        // In place, Fixed_Mat already has its totals from before the loop, and a swap moves
        // presences without changing a row or column sum.
        if (!Sims.ChainInPlace) MarginalTotals(S_Mat, info);
        if (saveMatrices) {
            try {
                Tarvix->SaveSimulation_2(i, 0, simulated);
            } catch (const Exception &E) {
                Progress->Close();
                Tarvix->SimulationSaveFailed(E);
                return;
            }
        }
        double simMean = 0, simVariance = 0;
        // Counts the swaps since the last pass. With 0 the matrix is unchanged and the running
        // value is used again; with 1 the index is updated from that swap; with 2 or more
        // LastChainSwap tells of the last one alone, so the matrix is counted in full and the
        // chain index started anew. The first pass takes the full count as well.
        const int64_t swaps = Sims.ChainSwapCount - swapsSeen;
        swapsSeen = Sims.ChainSwapCount;
        if (chainIndex.Started() && swaps <= 1) {
            if (swaps == 1) chainIndex.Swap(Sims.LastChainSwap);
            simMean = chainIndex.Value();
        } else {
            CopyNonEmptyRows(simulated, F_Mat, info);
            MarginalTotals(F_Mat, info);
            Do_Sim(Row_Pairs, pairs, simMean, simVariance, F_Mat);
            if (Sims.ChainInPlace) chainIndex.Start(Sims.Fixed_Mat, IndexInUse(), Row_Pairs, ExcludeEmptySites());
        }
        // Each pass adds to exactly one list, so SimCount + SplitCount equals the iterations done:
        // of 5000 matrices with 20 flagged, 4980 go to one and 20 to the other. Either list may
        // receive them all, hence both have room for Iterations values.
        if (!Sims.DegenerateFlag) simList[static_cast<size_t>(SimCount++)] = simMean;
        else splitList[static_cast<size_t>(SplitCount++)] = simMean;
        Progress->StepIteration();
    }
    Progress->Flush();
    Sims.SitesNumberLine.clear();
    Sims.SpeciesNumberLine.clear();
    if (Sims.ChainInPlace) {
        // The last matrix and its compacted copy, as a full count of it leaves them.
        S_Mat = Sims.Fixed_Mat;
        CopyNonEmptyRows(S_Mat, F_Mat, info);
        MarginalTotals(F_Mat, info);
        if (ExcludeEmptySites()) {
            DropEmptyColumns(F_Mat, info);
            MarginalTotals(F_Mat, info);
        }
        Sims.ChainInPlace = false;
    }

    // The pair tables of a thousand species take seconds: the progress window says so and answers
    // meanwhile, up to the results window, and a stop there ends the run without results or a
    // batch row, as in the loop.
    const TTablesEnd end(this);
    // Both lists are compared with the same observed index. Their texts must exist before
    // StatsToStrings and the memos use the blocks.
    ListStatistics(simList, SimCount, mmeans, vmeans, meanP1, meanP2, lmean, emean, gmean, ses, index_);
    ListStatistics(splitList, SplitCount, split_mmeans, split_vmeans, split_meanP1, split_meanP2, split_lmean,
                   split_emean, split_gmean, split_ses, split_);

    SetCaption(RangeMode() ? QStringLiteral("Tarvix Professional: Range Overlap Results")
                           : QStringLiteral("Tarvix Professional: Co-occurrence Results"));
    StatsToStrings();
    // Either grid may report a stop, and the run then ends before any statistics memo is changed.
    if (!SimulationDisplay() || !InputGridDisplay()) return;
    const auto observedMemo = [this](TMemo *M, const TBlockText &T) {
        M->SetText(T.Position + T.Observed + QStringLiteral(".................>"));
    };
    observedMemo(ObservedMeanMemo, index_);
    observedMemo(Split_ObservedMemo, split_);
    const auto histogramMemos = [](const TBlockText &T, TMemo *Low, TMemo *High, TMemo *Counts, TMemo *Edges) {
        Low->SetText(T.Low);
        High->SetText(T.High);
        Counts->SetText(T.Counts);
        Edges->SetText(T.Edges);
    };
    histogramMemos(index_, MeanHistogramMemoLow, MeanHistogramMemoHigh, MeanHistogramMemo2, MeanHistogramMemo);
    histogramMemos(split_, Split_MeanHistogramMemoLow, Split_MeanHistogramMemoHigh, Split_MeanHistogramMemo2,
                   Split_MeanHistogramMemo);
    DegenerateSheet->SetTabVisible(CoOccurrenceOpts->DegenerateGroup->ItemIndex() == dgSplit);
    MeanDisplay();
    Split_MeanDisplay();
    SummaryDisplay();
    // The pair tables change only now, so that a stopped run leaves the last results in view.
    PairwiseSheet->SetTabVisible(PairwiseShown());
    PairwiseColumnSheet->SetTabVisible(PairwiseShown());
    // An index without pair values leaves no pair table of this run to save: the tables hold
    // another run's, or none at all.
    for (TMenuItem *save : {Pairwise1, PairwiseSpace1, PairwiseComma1, PairwiseExcel1, PairwiseColumn1,
                            PairwiseColumnSpace1, PairwiseColumnComma1, PairwiseColumnExcel1})
        save->SetEnabled(PairwiseShown());
    if (PairwiseShown()) {
        if (!ResponseDisplay(observedPairs)) return;
        NamePairColumns(IndexName());
        if (!PairColumnDisplay(Row_Pairs)) return;
    }
    // The figures handed on are those of the main list; the degenerate block stays in its own page
    // and in the summary.
    EndAnsweringRun(index_.Ses, index_.P1, index_.P2);
}

// ---- Displays --------------------------------------------------------------------------------

void TCoOccurrence::StatsToStrings()
{
    const auto texts = [this](TBlockText &T, double M, double V, double P1, double P2, int32_t L, int32_t E, int32_t G,
                              double S) {
        // The observed index is the same in both blocks; the remaining values come from the list
        // the block belongs to.
        T.Observed = FloatToStr75(Mean);
        T.Mean = FloatToStr75(M);
        T.Variance = FloatToStr75(V);
        T.P1 = FloatToStr75(P1);
        T.P2 = FloatToStr75(P2);
        T.Ses = FloatToStr75(S);
        T.Less = L;
        T.Equal = E;
        T.Greater = G;
    };
    texts(index_, mmeans, vmeans, meanP1, meanP2, lmean, emean, gmean, ses);
    texts(split_, split_mmeans, split_vmeans, split_meanP1, split_meanP2, split_lmean, split_emean, split_gmean,
          split_ses);
}

bool TCoOccurrence::SimulationDisplay()
{
    return SimulationGridDisplay(S_Mat.Cols(), S_Mat.Rows(), [this](int c, int r) { return IntToStr(S_Mat[c][r]); });
}

namespace {

QStringList BlockLines(const QString &Observed, const QString &M, const QString &V, const QString &P1, const QString &P2)
{
    return {QStringLiteral("Observed index = ") + Observed,
            QString(),
            QStringLiteral("Mean of simulated indices = ") + M,
            QStringLiteral("Variance of simulated indices = ") + V,
            QString(),
            QStringLiteral("p(observed <= expected) = ") + P1,
            QStringLiteral("p(observed >= expected) = ") + P2,
            QString()};
}

} // namespace

void TCoOccurrence::MeanDisplay()
{
    SetMemoLines(MeanMemo, BlockLines(index_.Observed, index_.Mean, index_.Variance, index_.P1, index_.P2));
}

void TCoOccurrence::Split_MeanDisplay()
{
    SetMemoLines(Split_MeanMemo, BlockLines(split_.Observed, split_.Mean, split_.Variance, split_.P1, split_.P2));
}

// Builds the text report from the options window, the two text blocks and the input grid. The
// histogram lines are read back from the memos, so Run must fill those first.
void TCoOccurrence::SummaryDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const TCoOccurrenceOpts *o = CoOccurrenceOpts;
    QStringList s = SummaryHead(IntToStr(Iterations), CurrentSeed);
    const int rows = o->RowGroup->ItemIndex(), cols = o->ColumnGroup->ItemIndex();
    QString rowText;
    switch (rows) {
    case cnEquiprobable: rowText = QStringLiteral("Row sums equiprobable."); break;
    case cnFixedSum:
        rowText = QStringLiteral("Row sums fixed.");
        // The swap or tour algorithm is named when both margins are fixed, the one combination for
        // which this choice is reported.
        if (cols == cnFixedSum) {
            static const char *const algorithms[] = {" (Sequential Swap algorithm)", " (Independent Swap algorithm)",
                                                     " (Random Knights Tour algorithm)"};
            const int f = o->FixedFixedGroup->ItemIndex();
            if (f >= 0 && f <= 2) rowText += QLatin1String(algorithms[f]);
        }
        break;
    case cnProportional: rowText = QStringLiteral("Row sums proportional."); break;
    default: rowText = QStringLiteral("Row sums user-defined."); break;
    }
    s << rowText;
    static const char *const colTexts[] = {"Column sums equiprobable.", "Column sums fixed.", "Column sums proportional",
                                           "Column sums user-defined."};
    s << QLatin1String(colTexts[std::clamp(cols, 0, 3)]);
    s << QStringLiteral("Index = ") + IndexName();
    static const char *const degenerate[] = {"Retain", "Discard", "Split", "Fix"};
    s << QStringLiteral("Degenerate matrix check = ") +
             QLatin1String(degenerate[std::clamp(o->DegenerateGroup->ItemIndex(), 0, 3)]);
    s << (ExcludeEmptySites() ? QStringLiteral("Pattern = Exclude") : QStringLiteral("Pattern = Include"));

    const auto block = [&](const QString &Title, const TBlockText &T, TMemo *Edges, TMemo *Counts) {
        s << SummaryRule() << QString() << Title;
        s << QStringLiteral("Observed index = ") + T.Observed;
        s << QStringLiteral("Mean of simulated indices = ") + T.Mean;
        s << QStringLiteral("Variance of simulated indices = ") + T.Variance;
        s << QStringLiteral("p(observed <= expected) = ") + T.P1;
        s << QStringLiteral("p(observed >= expected) = ") + T.P2;
        s << QString();
        s << QStringLiteral("Number of times observed index < simulated indices = ") + IntToStr(T.Less);
        s << QStringLiteral("Number of times observed index = simulated indices = ") + IntToStr(T.Equal);
        s << QStringLiteral("Number of times observed index > simulated indices = ") + IntToStr(T.Greater);
        s << QStringLiteral("Standardized Effect Size = ") + T.Ses;
        s << QString();
        s << QStringLiteral("Simulation frequencies:") << QStringLiteral("Histogram          # Simulations");
        // Joins the histogram's edges and counts line by line, 14 lines for k = 0 to 13, so the
        // two memos must have matching lines.
        for (int k = 0; k <= 13; ++k) s << MemoLine(Edges, k) + QStringLiteral("  ") + MemoLine(Counts, k);
    };
    block(QStringLiteral("INDEX"), index_, MeanHistogramMemo, MeanHistogramMemo2);
    block(QStringLiteral("DEGENERATE INDEX"), split_, Split_MeanHistogramMemo, Split_MeanHistogramMemo2);
    s << SummaryRule() << QString() << QStringLiteral("INPUT MATRIX:") << QString();
    s << GridTextLines(main);
    SetMemoLines(Memo1, s);
}

// Shows the pair values as an upper triangle, each pair once, with the cells on and below the
// diagonal left empty. Returns false when the user stops it, which leaves the table partly filled.
bool TCoOccurrence::ResponseDisplay(std::span<const double> PairList)
{
    TProStringGrid *main = Tarvix->MainGrid;
    const int R = main->RowCount();
    ResponseGrid->SetColCount(R);
    // One row fewer than columns: the last species has no later partner, so it appears as a column
    // but needs no row.
    ResponseGrid->SetRowCount(R - 1);
    // The species down column 0 and across row 0; rows made whole and moved in, as a thousand
    // species give a million pairs.
    std::vector<QString> titles(static_cast<size_t>(R));
    for (int c = 0; c < R; ++c) titles[static_cast<size_t>(c)] = main->Cells(0, c);
    ResponseGrid->SetRowTexts(0, std::move(titles));
    // Pairs with a species that has no presence show 0; the others are looked up by their live
    // positions, so every value sits under its own species whatever rows are empty.
    std::vector<int64_t> live(static_cast<size_t>(R), -1);
    // Maps a grid row to its position among the occupied rows, or -1 for an empty one. With
    // liveRows_ = 1, 2, 4, row 4 maps to 2 and row 3 stays -1.
    for (size_t i = 0; i < liveRows_.size(); ++i) live[static_cast<size_t>(liveRows_[i])] = static_cast<int64_t>(i);
    const int64_t n = static_cast<int64_t>(liveRows_.size());
    for (int a = 1; a < R - 1; ++a) {
        if (!KeepAnswering()) return false;
        std::vector<QString> row(static_cast<size_t>(R));
        row[0] = main->Cells(0, a);
        const int64_t i = live[static_cast<size_t>(a)];
        for (int b = a + 1; b < R; ++b) {
            const int64_t j = live[static_cast<size_t>(b)];
            // Position of pair (i, j), i < j, in a list that runs (0,1), (0,2) and so on, row
            // after row. The first term counts the pairs of the rows before i. With n = 4, i = 1
            // and j = 3 it is 1 * 6 / 2 = 3, plus 3 - 1 - 1 = 1, giving 4. For an empty species k
            // has no meaning, and the test below discards it before the list is read.
            const int64_t k = i * (2 * n - i - 1) / 2 + (j - i - 1);
            const double v =
                i >= 0 && j >= 0 && k < static_cast<int64_t>(PairList.size()) ? PairList[static_cast<size_t>(k)] : 0.0;
            row[static_cast<size_t>(b)] = FloatToStrF(v, ffFixed, 7, 5);
        }
        ResponseGrid->SetRowTexts(a, std::move(row));
    }
    return true;
}
