// The runs test's run and results window.
#include "models/standard/RunsTestMain.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/standard/RunsTestOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <cmath>
#include <limits>

// Tests whether ones in a Y column cluster along X, by measuring the sequence ordered on X and
// comparing it with random sequences over the same X values. Run drives it: Init checks the dialog
// and seeds, InitMatrices loads and orders the rows, then each iteration redraws yVarsSims and
// measures it. The observed statistics must be taken before the first redraw, because the sequence
// is overwritten in place. Results then go from numbers to strings in StatsToStrings, and the
// display methods print those strings. The working vectors are released last, since the simulation
// grid still reads them.
TRunsTestShell *RunsTestShell = nullptr;

// The order matters: AddPages fills in the sheet pointers, and the grids and statistic pages are
// then built on those sheets.
TRunsTestShell::TRunsTestShell(TComponent *AOwner)
    : TResultsForm(AOwner, "RunsTestShell", QStringLiteral("Tarvix Professional: Runs Test Results"), 640, 520)
{
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&LongestRunSheet, QStringLiteral("Length of Longest Run")},
              {&MeanSheet, QStringLiteral("Mean")},
              {&VarianceSheet, QStringLiteral("Variance")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});
    InputGrid = NewResultGrid(this, InputSheet, "InputGrid");
    SimulationGrid = NewResultGrid(this, SimulationSheet, "SimulationGrid");
    // Three columns hold the row label, X and Y, the layout SimulationDisplay writes.
    InputGrid->SetColCount(3);
    SimulationGrid->SetColCount(3);
    longestRunPage_ = AddStatisticPage(this, LongestRunSheet, QStringLiteral("Observed length"), "ObservedLongestRunMemo",
                                       "LongestRunHistogramMemo", "LongestRunHistogramMemo2", "LongestRunMemo");
    meanPage_ = AddStatisticPage(this, MeanSheet, QStringLiteral("Observed mean"), "ObservedMeanMemo",
                                 "MeanHistogramMemo", "MeanHistogramMemo2", "MeanMemo");
    variancePage_ = AddStatisticPage(this, VarianceSheet, QStringLiteral("Observed variance"), "ObservedRMemo",
                                     "VarianceHistogramMemo", "VarianceHistogramMemo2", "VarianceMemo");
    // Copies the control pointers of one statistic page into the named public members. The
    // parameters are references to pointers, so the members themselves are set. The page structs
    // are kept too, because ShowHistogram and ShowUntestedStatistic take a whole page.
    const auto bind = [](const TStatisticPage &P, TGroupBox *&Observed, TGroupBox *&Histogram, TMemo *&ObservedMemo,
                         TMemo *&Edges, TMemo *&Counts, TMemo *&Block) {
        Observed = P.ObservedGroup;
        Histogram = P.HistogramGroup;
        ObservedMemo = P.Observed;
        Edges = P.Edges;
        Counts = P.Counts;
        Block = P.Block;
    };
    bind(longestRunPage_, LongestRunObservedGroup, LongestRunHistogramGroup, ObservedLongestRunMemo,
         LongestRunHistogramMemo, LongestRunHistogramMemo2, LongestRunMemo);
    bind(meanPage_, MeanObservedGroup, MeanHistogramGroup, ObservedMeanMemo, MeanHistogramMemo, MeanHistogramMemo2,
         MeanMemo);
    bind(variancePage_, VarianceObservedGroup, VarianceHistogramGroup, ObservedRMemo, VarianceHistogramMemo,
         VarianceHistogramMemo2, VarianceMemo);
    AddSummaryAndTime(SummarySheet, TimeSheet);

    BeginMenu();
    Summary1 = AddSummaryCommand("Summary1");
    EndMenu();
}

// Any index other than the with-replacement one, including no selection at all, counts as without
// replacement, so callers get one of two values.
TRunsSampling TRunsTestShell::sampling() const
{
    return RunsTestOpts->SamplingAlgorithmGroup->ItemIndex() == rsWithReplacement ? rsWithReplacement
                                                                                   : rsWithoutReplacement;
}

// Falls back to linear in the same way. The answer decides how the mean is compared and whether it
// can be missing.
TRunsDataType TRunsTestShell::dataType() const
{
    return RunsTestOpts->DataTypeGroup->ItemIndex() == rdAngular ? rdAngular : rdLinear;
}

// ---- The run ---------------------------------------------------------------------------------

bool TRunsTestShell::Init()
{
    // The lists are compared by position, so the same column picked twice is refused before any
    // data are read.
    if (RunsTestOpts->XvariableList->ItemIndex() == RunsTestOpts->YvariableList->ItemIndex()) {
        ShowMessage(QStringLiteral("XVariable cannot equal YVariable."));
        Tarvix->InterruptFlag = true;
        return false;
    }
    // iterations_ has to be set here, because InitMatrices sizes the three simulation vectors from
    // it.
    if (!TakeIterations(iterations_)) return false;
    // The seed is kept as well as used, so the summary can print the value that belongs to this
    // run.
    CurrentSeed = SeedFromEdit(RunsTestOpts->RandomSeedEdit);
    return true;
}

bool TRunsTestShell::InitMatrices()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Row 0 of the main grid holds the titles, so a grid of 21 rows gives n = 20 data rows.
    const int32_t n = main->RowCount() - 1;
    OnesCount = 0;
    NumberLineSum = 0;
    xVariableList.assign(static_cast<size_t>(n), 0.0);
    xVarsSorted.assign(static_cast<size_t>(n), 0.0);
    yVariableList.assign(static_cast<size_t>(n), 0);
    yVarsSims.assign(static_cast<size_t>(n), 0);
    xVarsUsed.assign(static_cast<size_t>(n), 0);
    VarsLabelList.clear();
    VarsLabels.clear();
    // One slot per iteration, allocated up front; Run writes iteration k into slot k - 1.
    SimLongestRuns.assign(static_cast<size_t>(iterations_), 0);
    SimMeans.assign(static_cast<size_t>(iterations_), 0.0);
    SimVariances.assign(static_cast<size_t>(iterations_), 0.0);
    // Grid column 0 holds the row labels, so a list index is one less than its grid column: index
    // 0 reads column 1.
    xColumn_ = RunsTestOpts->XvariableList->ItemIndex() + 1;
    yColumn_ = RunsTestOpts->YvariableList->ItemIndex() + 1;

    // A bad cell does not end the loop. The reader records it in Refusal, which is tested once
    // after the last row, before any value is used.
    TDataCellReader cells{main};
    for (int32_t r = 1; r <= n; ++r) {
        xVariableList[r - 1] = cells.Real(xColumn_, r);
        yVariableList[r - 1] = cells.Abundance(yColumn_, r);
        VarsLabelList << main->Cells(0, r);
    }
    if (!cells.Refusal.isEmpty()) {
        StopRun(cells.Refusal);
        return false;
    }
    // The count is 64-bit so that it can be range-checked before it is narrowed. With no ones
    // there is no run or mean to measure, and a count of 3000000000 would not fit the 32-bit
    // OnesCount, whose limit is 2147483647.
    const int64_t ones = CountOnes(yVariableList, sampling());
    if (ones < 1 || ones > std::numeric_limits<int32_t>::max()) {
        StopRun(QStringLiteral("OnesCount error!"));
        return false;
    }
    OnesCount = static_cast<int32_t>(ones);
    // Reserves capacity without adding elements; the statistics routines fill Ones later.
    Ones.reserve(static_cast<size_t>(OnesCount));
    // Rows with equal X keep their grid order along the sequence.
    const std::vector<int32_t> order = RunsSequenceOrder(xVariableList);
    // order[j] is the input row that stands at place j. With X values 5, 2, 9 and order 1, 0, 2,
    // the sequence becomes 2, 5, 9. Y and the label are taken from the same row k, so the three
    // lists stay aligned.
    for (int32_t j = 0; j < n; ++j) {
        const int32_t k = order[j];
        xVarsSorted[j] = xVariableList[k];
        yVarsSims[j] = yVariableList[k];
        VarsLabels << VarsLabelList[k];
        xVarsUsed[k] = 1;
    }
    // Built from the ordered X values, so it has to follow the loop. The placer needs it before
    // RandomizeMatrix can use the proportional models.
    BuildNumberLine(xVarsSorted, NumberLine, NumberLineSum);
    placer_.SetNumberLine(NumberLine, NumberLineSum);
    return true;
}

// Picks one of four null models from two choices: equiprobable or proportional, with or without
// replacement. Each rewrites yVarsSims in place and leaves xVarsSorted as it is, so X is fixed and
// the ones move. The two proportional models go through placer_, which works from the number line
// set in InitMatrices.
void TRunsTestShell::RandomizeMatrix()
{
    const bool proportional = RunsTestOpts->SimulationGroup->ItemIndex() == rcProportional;
    if (!proportional && sampling() == rsWithoutReplacement) ShuffleSequence(yVarsSims);
    else if (!proportional) ScatterOnes(yVarsSims, OnesCount);
    else if (sampling() == rsWithoutReplacement) placer_.PlaceOnesByWeight(yVarsSims, OnesCount);
    else placer_.ScatterOnesByWeight(yVarsSims, OnesCount);
}

// With replacement a place can receive more than one of the ones, so Y is read as counts: a 3
// stands for three ones there. Both routines also fill Ones, which therefore describes the most
// recently measured sequence.
void TRunsTestShell::sequenceStatistics(int32_t &LongestRun, double &Mean, double &Variance)
{
    if (sampling() == rsWithReplacement)
        RunStatisticsCounts(xVarsSorted, yVarsSims, dataType(), Ones, LongestRun, Mean, Variance);
    else
        RunStatistics(xVarsSorted, yVarsSims, dataType(), Ones, LongestRun, Mean, Variance);
}

// Clearing a vector keeps its capacity, so shrink_to_fit is called as well to ask for the memory
// back. There are two loops because the element types differ. Call it after the displays, as
// SimulationDisplay takes its row count and values from these vectors.
void TRunsTestShell::releaseArrays()
{
    for (auto *v : {&xVariableList, &xVarsSorted, &NumberLine, &Ones, &SimMeans, &SimVariances}) {
        v->clear();
        v->shrink_to_fit();
    }
    for (auto *v : {&yVariableList, &yVarsSims, &xVarsUsed, &SimLongestRuns}) {
        v->clear();
        v->shrink_to_fit();
    }
}

// The early exits differ by how far the run got. A refusal in Init returns before StartRun, and
// InitMatrices has already called StopRun when it fails; later exits through stop close the
// progress window themselves.
void TRunsTestShell::Run()
{
    if (!Init()) {
        // Init said what is wrong in its own box: one box for one refusal.
        Tarvix->InterruptFlag = true;
        return;
    }
    StartRun(QStringLiteral("Runs Test"));

    const auto stop = [] {
        Progress->Close();
        return;
    };
    if (!InitMatrices()) return;
    if (Tarvix->InterruptFlag) return stop();
    // Shares the program's own interrupt flag with the null models, so that a model which gives up
    // raises the same flag the loop tests after RandomizeMatrix.
    context_.InterruptFlag = &Tarvix->InterruptFlag;
    context_.ProcessMessages = [] { Application->ProcessMessages(); };
    context_.ShowMessage = [](const QString &Text) { ShowMessage(Text); };

    Observed_LongestRun = 0;
    Observed_Mean = Observed_Variance = 0;
    // yVarsSims still holds the observed order here. After the first RandomizeMatrix it no longer
    // does.
    sequenceStatistics(Observed_LongestRun, Observed_Mean, Observed_Variance);
    // Ones still holds the X values at the observed ones, so this test must come before the loop
    // measures anything else. Linear data have a mean whenever there is a one, which InitMatrices
    // ensured. For angles, two opposite directions add up to a resultant of length 0, which is not
    // above NoMeanDirection, so the mean is left untested.
    HasObservedMean = dataType() != rdAngular || MeanResultantLength(Ones) > NoMeanDirection;

    const bool saveMatrices = RunsTestOpts->SaveMatrixCheckBox->Checked();
    TProStringGrid *main = Tarvix->MainGrid;
    const int32_t n = static_cast<int32_t>(yVarsSims.size());
    // k counts from 1 because it also numbers the saved matrices; the result vectors use k - 1.
    for (int32_t k = 1; k <= iterations_; ++k) {
        if (SimulationInterrupted()) return;
        RandomizeMatrix();
        // A null model that gave up leaves no sequence to measure.
        if (Tarvix->InterruptFlag) return stop();
        sequenceStatistics(SimLongestRuns[k - 1], SimMeans[k - 1], SimVariances[k - 1]);
        Progress->StepIteration();
        // The write is attempted only when saving is switched on, and a failed write ends the run
        // instead of continuing with a gap in the saved set.
        if (saveMatrices &&
            !Tarvix->SaveTwoColumnsToFile_Real_Integer(k, n, xVarsSorted, yVarsSims, main->Cells(xColumn_, 0),
                                                       main->Cells(yColumn_, 0))) {
            Tarvix->InterruptFlag = true;
            return stop();
        }
    }
    Progress->Flush();

    UnpackResultBlock(IntResultBlock(SimLongestRuns, iterations_, Observed_LongestRun), LR_Mmeans, LR_Vmeans, LR_meanP1, LR_meanP2,
         LR_lmean, LR_emean, LR_gmean, LR_ses, obsLongestRun, LR_hstMean, LR_hstMean2);
    // Mean directions are compared on the circle, not as numbers on a line.
    const TResultBlock means = !HasObservedMean           ? TResultBlock{}
                               : dataType() == rdAngular ? AngularResultBlock(SimMeans, iterations_, Observed_Mean)
                                                         : RealResultBlock(SimMeans, iterations_, Observed_Mean);
    // Without an observed mean this unpacks an empty block, which replaces the mean results left
    // by an earlier run.
    UnpackResultBlock(means, M_Mmeans, M_Vmeans, M_meanP1, M_meanP2, M_lmean,
         M_emean, M_gmean, M_ses, obsMean, M_hstMean, M_hstMean2);
    UnpackResultBlock(RealResultBlock(SimVariances, iterations_, Observed_Variance), V_Mmeans, V_Vmeans, V_meanP1, V_meanP2, V_lmean,
         V_emean, V_gmean, V_ses, obsVariance, V_hstMean, V_hstMean2);

    // Must precede the displays: the tabs, histograms and summary print the strings made here, not
    // the numbers.
    StatsToStrings();
    CopyColumnsToGrids(InputGrid, SimulationGrid, xColumn_, yColumn_);
    SimulationDisplay();
    ShowHistogram(longestRunPage_, obsLongestRun, s_Observed_LongestRun, LR_hstMean, LR_hstMean2);
    if (HasObservedMean) ShowHistogram(meanPage_, obsMean, s_Observed_Mean, M_hstMean, M_hstMean2);
    ShowHistogram(variancePage_, obsVariance, s_Observed_Variance, V_hstMean, V_hstMean2);
    LongestRunDisplay();
    MeanDisplay();
    VarianceDisplay();
    SummaryDisplay();
    // The tabs and the summary are already filled, so the vectors are no longer needed. The scalar
    // results and strings stay in the members.
    releaseArrays();
    // Of the three statistics, the mean is the one reported to EndRun. When it has no direction,
    // all three arguments say so instead of passing on an effect size and p values from an empty
    // block.
    if (HasObservedMean) EndRun(M_ses_string, M_mp1, M_mp2);
    else EndRun(NotTested, NotTested, NotTested);
}

// ---- Displays --------------------------------------------------------------------------------

void TRunsTestShell::StatsToStrings()
{
    its = IntToStr(iterations_);
    s_Observed_LongestRun = IntToStr(Observed_LongestRun);
    // The word takes the place of the number wherever the observed mean is printed, in its tab and
    // in the summary.
    s_Observed_Mean = HasObservedMean ? FloatToStr75(Observed_Mean) : QStringLiteral("none");
    s_Observed_Variance = FloatToStr75(Observed_Variance);
    // Formats the eight results of one statistic. The strings are passed by reference and in the
    // same order as the numbers, so a swapped pair in a call below would compile and print under
    // the wrong label.
    const auto texts = [](double M, double V, double P1, double P2, int32_t L, int32_t E, int32_t G, double S,
                          QString &mm, QString &vm, QString &mp1, QString &mp2, QString &lm, QString &em, QString &gm,
                          QString &ss) {
        mm = FloatToStr75(M);
        vm = FloatToStr75(V);
        mp1 = FloatToStr75(P1);
        mp2 = FloatToStr75(P2);
        lm = IntToStr(L);
        em = IntToStr(E);
        gm = IntToStr(G);
        ss = FloatToStr75(S);
    };
    texts(LR_Mmeans, LR_Vmeans, LR_meanP1, LR_meanP2, LR_lmean, LR_emean, LR_gmean, LR_ses, LR_mm, LR_vm, LR_mp1,
          LR_mp2, LR_lm, LR_em, LR_gm, LR_ses_string);
    texts(M_Mmeans, M_Vmeans, M_meanP1, M_meanP2, M_lmean, M_emean, M_gmean, M_ses, M_mm, M_vm, M_mp1, M_mp2, M_lm,
          M_em, M_gm, M_ses_string);
    texts(V_Mmeans, V_Vmeans, V_meanP1, V_meanP2, V_lmean, V_emean, V_gmean, V_ses, V_mm, V_vm, V_mp1, V_mp2, V_lm,
          V_em, V_gm, V_ses_string);
}

namespace {

// Gives the three statistic tabs the same wording. What and Plural fill the labels: "mean" and
// "means" give "Observed mean = " and "Mean of simulated means = ".
QStringList TabLines(const QString &What, const QString &Plural, const QString &Observed, const QString &M,
                     const QString &V, const QString &P1, const QString &P2)
{
    return ResultLines(QStringLiteral("Observed ") + What + QStringLiteral(" = "), Observed,
                       QStringLiteral("Mean of simulated ") + Plural + QStringLiteral(" = "), M,
                       QStringLiteral("Variance of simulated ") + Plural + QStringLiteral(" = "), V, P1, P2);
}

// Shared by the mean tab and the summary so that both give the same reason.
const QString kNoMeanDirection = QStringLiteral(
    "The directions at the ones cancel (their mean resultant length is 0): they have no mean direction to test.");

} // namespace

void TRunsTestShell::LongestRunDisplay()
{
    SetMemoLines(LongestRunMemo, TabLines(QStringLiteral("longest run"), QStringLiteral("longest runs"),
                                      s_Observed_LongestRun, LR_mm, LR_vm, LR_mp1, LR_mp2));
}

void TRunsTestShell::MeanDisplay()
{
    // Replaces the usual result lines, since the mean strings were formatted from an empty block
    // and would read as real results.
    if (!HasObservedMean) {
        ShowUntestedStatistic(meanPage_, QStringLiteral("Observed mean = "), s_Observed_Mean, kNoMeanDirection);
        return;
    }
    SetMemoLines(MeanMemo,
             TabLines(QStringLiteral("mean"), QStringLiteral("means"), s_Observed_Mean, M_mm, M_vm, M_mp1, M_mp2));
}

void TRunsTestShell::VarianceDisplay()
{
    SetMemoLines(VarianceMemo, TabLines(QStringLiteral("variance"), QStringLiteral("variances"), s_Observed_Variance, V_mm,
                                    V_vm, V_mp1, V_mp2));
}

// Shows the sequence left by the last iteration, in order along X and not in input order.
// VarsLabels was reordered with the values, so each label still names the row its X came from. Y
// has been randomized and need not belong to that row.
void TRunsTestShell::SimulationDisplay()
{
    const auto n = static_cast<int32_t>(yVarsSims.size());
    SimulationGrid->SetRowCount(n + 1);
    for (int32_t j = 0; j < n; ++j) {
        SimulationGrid->SetCells(0, j + 1, VarsLabels[j]);
        SimulationGrid->SetCells(1, j + 1, FloatToStr75(xVarsSorted[j]));
        SimulationGrid->SetCells(2, j + 1, IntToStr(yVarsSims[j]));
    }
}

void TRunsTestShell::SummaryDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Same test as in RandomizeMatrix, so the summary names the model that method selects.
    const bool proportional = RunsTestOpts->SimulationGroup->ItemIndex() == rcProportional;
    QStringList s;
    s << QStringLiteral("Input file = ") + Tarvix->FileName;
    s << QStringLiteral("XVariable = ") + RunsTestOpts->FirstTitle();
    s << QStringLiteral("YVariable = ") + RunsTestOpts->SecondTitle();
    s << QStringLiteral("Iterations = ") + its;
    s << QStringLiteral("Random seed = ") + IntToStr(CurrentSeed);
    s << (proportional ? QStringLiteral("Simulation constraints = proportional.")
                       : QStringLiteral("Simulation constraints = equiprobable."));
    s << (sampling() == rsWithReplacement ? QStringLiteral("SamplingAlgorithm = with replacement.")
                                          : QStringLiteral("SamplingAlgorithm = without replacement."));
    s << (dataType() == rdAngular ? QStringLiteral("Data type = angular.") : QStringLiteral("Data type = linear."));
    s << SummaryRule() << QString();

    struct TBlock
    {
        // The strings are held as references to the members, so the table copies no text. It must
        // not outlive this call's use of them.
        const char *Title, *Observed, *Simulated, *Variance, *What;
        const QString &Obs, &M, &V, &L, &E, &G, &Ses, &P1, &P2, &Edges, &Counts;
    };
    const TBlock blocks[] = {
        {"LONGEST RUN", "longest run", "simulated longest runs", "simulated longest runs", "longest run",
         s_Observed_LongestRun, LR_mm, LR_vm, LR_lm, LR_em, LR_gm, LR_ses_string, LR_mp1, LR_mp2, LR_hstMean,
         LR_hstMean2},
        {"MEAN", "mean", "simulated mean", "simulated mean", "mean", s_Observed_Mean, M_mm, M_vm, M_lm, M_em, M_gm,
         M_ses_string, M_mp1, M_mp2, M_hstMean, M_hstMean2},
        {"VARIANCE", "variance", "simulated variance", "simulated variance", "variance", s_Observed_Variance, V_mm,
         V_vm, V_lm, V_em, V_gm, V_ses_string, V_mp1, V_mp2, V_hstMean, V_hstMean2},
    };
    for (const TBlock &b : blocks) {
        // Compares addresses, not text: Obs refers to the member itself, so only the MEAN entry
        // can match, even if another statistic happened to print the same characters.
        if (&b.Obs == &s_Observed_Mean && !HasObservedMean) {
            s << UntestedSummaryLines(b.Title, QStringLiteral("Observed mean = "), b.Obs, kNoMeanDirection);
            continue;
        }
        const QString what = QLatin1String(b.What), sim = QLatin1String(b.Simulated);
        s << QLatin1String(b.Title);
        s << QStringLiteral("Observed ") + QLatin1String(b.Observed) + QStringLiteral(" = ") + b.Obs;
        s << QStringLiteral("Mean of ") + sim + QStringLiteral(" = ") + b.M;
        s << QStringLiteral("Variance of ") + QLatin1String(b.Variance) + QStringLiteral(" = ") + b.V;
        s << QString();
        s << QStringLiteral("Number of times observed ") + what + QStringLiteral(" < ") + sim + QStringLiteral(" = ") + b.L;
        s << QStringLiteral("Number of times observed ") + what + QStringLiteral(" = ") + sim + QStringLiteral(" = ") + b.E;
        s << QStringLiteral("Number of times observed ") + what + QStringLiteral(" > ") + sim + QStringLiteral(" = ") + b.G;
        s << QStringLiteral("Standardized Effect Size = ") + b.Ses;
        s << QStringLiteral("p(observed <= expected) = ") + b.P1;
        s << QStringLiteral("p(observed >= expected) = ") + b.P2;
        s << QString();
        s << QStringLiteral("Simulation frequencies:");
        s << QStringLiteral("Histogram          # Simulations");
        s << HistogramSummaryLines(b.Edges, b.Counts, 13);
        s << SummaryRule() << QString();
    }
    // The main grid is listed in its own row order, unlike the simulation grid, which follows X.
    s << QStringLiteral("INPUT MATRIX:") << QString();
    s << GridTextLines(main);
    SetMemoLines(Memo1, s);
}
