// The regression test's run and results window.
#include "models/standard/RegressionMain.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/standard/RegressionOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <algorithm>

// Tests a straight-line regression of one main grid column on another by shuffling y against x.
// Run loads both columns, fits the observed line, then shuffles and fits once per iteration,
// collecting slopes, intercepts and r in three arrays. These become result blocks, then texts, and
// the displays print those texts, so StatsToStrings has to come before them. XVaries and YVaries,
// set while loading, settle whether slope and r mean anything; where they do not, their pages and
// summary blocks give a reason instead, while the intercept is reported either way.
TRegressionShell *RegressionShell = nullptr;

TRegressionShell::TRegressionShell(TComponent *AOwner)
    : TResultsForm(AOwner, "RegressionShell", QStringLiteral("Tarvix Professional: Regression Results"), 640, 520)
{
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&ChartsSheet, QStringLiteral("Charts")},
              {&InterceptSheet, QStringLiteral("Intercept")},
              {&SlopeSheet, QStringLiteral("Slope")},
              {&RSheet, QStringLiteral("r")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});
    AddTwoColumnGrids(this, InputSheet, SimulationSheet, InputGrid, SimulationGrid);
    Chart3 = NewPointLineChart(this, ChartsSheet, QStringLiteral("Observed"), 8, Series5, Series6);
    Chart4 = NewPointLineChart(this, ChartsSheet, QStringLiteral("Simulated"), 316, Series7, Series8);

    // Builds one statistic's page and copies its controls into the named members, so a member and
    // the matching entry of pages_ point to the same control.
    const auto page = [this](TTabSheet *Sheet, const char *Caption, const char *ObservedName, const char *EdgesName,
                             const char *CountsName, const char *BlockName, TGroupBox *&Observed, TGroupBox *&Histogram,
                             TMemo *&ObservedMemo, TMemo *&Edges, TMemo *&Counts, TMemo *&Block) {
        const TStatisticPage p = AddStatisticPage(this, Sheet, QLatin1String(Caption), ObservedName, EdgesName,
                                                  CountsName, BlockName);
        Observed = p.ObservedGroup;
        Histogram = p.HistogramGroup;
        ObservedMemo = p.Observed;
        Edges = p.Edges;
        Counts = p.Counts;
        Block = p.Block;
        return p;
    };
    // The positions are fixed: 0 intercept, 1 slope, 2 r. Run and the displays address the pages
    // by these numbers.
    pages_[0] = page(InterceptSheet, "Observed intercept", "ObservedInterceptMemo", "InterceptHistogramMemo",
                     "InterceptHistogramMemo2", "InterceptMemo", InterceptObservedGroup, InterceptHistogramGroup,
                     ObservedInterceptMemo, InterceptHistogramMemo, InterceptHistogramMemo2, InterceptMemo);
    pages_[1] = page(SlopeSheet, "Observed slope", "ObservedSlopeMemo", "SlopeHistogramMemo", "SlopeHistogramMemo2",
                     "SlopeMemo", SlopeObservedGroup, SlopeHistogramGroup, ObservedSlopeMemo, SlopeHistogramMemo,
                     SlopeHistogramMemo2, SlopeMemo);
    pages_[2] = page(RSheet, "Observed r", "ObservedRMemo", "RHistogramMemo", "RHistogramMemo2", "RMemo",
                     RObservedGroup, RHistogramGroup, ObservedRMemo, RHistogramMemo, RHistogramMemo2, RMemo);
    AddSummaryAndTime(SummarySheet, TimeSheet);

    BeginMenu();
    SuMmary1 = AddSummaryCommand("SuMmary1");
    N1 = Command<TResultsForm>(Save1, "N1", QStringLiteral("-"));
    EndMenu();
}

// ---- The run ---------------------------------------------------------------------------------

bool TRegressionShell::Init()
{
    // A column regressed on itself would give a line of slope 1 whatever the data, so equal
    // choices are refused.
    if (RegressionOpts->XvariableCList->ItemIndex() == RegressionOpts->YvariableCList->ItemIndex()) {
        ShowMessage(QStringLiteral("XVariable cannot equal YVariable."));
        Tarvix->InterruptFlag = true;
        return false;
    }
    if (!TakeIterations(iterations_)) return false;
    // Kept in a member because the summary prints it, so that a run can be repeated.
    CurrentSeed = SeedFromEdit(RegressionOpts->RandomSeedEdit);
    return true;
}

bool TRegressionShell::InitMatrices()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Row 0 holds the column titles, so n counts data rows only.
    const int32_t n = main->RowCount() - 1;
    xVariableList.assign(static_cast<size_t>(n), 0.0);
    yVariableList.assign(static_cast<size_t>(n), 0.0);
    XVarsSorted.assign(static_cast<size_t>(n), 0.0);
    // Column 0 holds the row titles: list item 0 is grid column 1.
    xColumn_ = RegressionOpts->XvariableCList->ItemIndex() + 1;
    yColumn_ = RegressionOpts->YvariableCList->ItemIndex() + 1;
    // An empty cell reads 0, like the other two-column tests.
    TDataCellReader cells{main};
    for (int32_t r = 1; r <= n; ++r) {
        // The sorted list is a separate copy, because xVariableList has to stay in row order to
        // remain paired with y.
        xVariableList[r - 1] = XVarsSorted[r - 1] = cells.Real(xColumn_, r);
        yVariableList[r - 1] = cells.Real(yColumn_, r);
    }
    // The reader keeps its refusal while the loop goes on, so one test after the loop covers both
    // columns.
    if (!cells.Refusal.isEmpty()) {
        StopRun(cells.Refusal);
        return false;
    }
    // Sorting puts the smallest x first and the largest last. The XVaries test compares just these
    // two, and both charts take the last one.
    if (n > 0) QuickSortReal(XVarsSorted, 0, n - 1);
    // Equal values, compared exactly: their sums of squares about a rounded mean need not be 0.
    XVaries = n > 0 && XVarsSorted.front() != XVarsSorted.back();
    // y is not sorted, so each value is compared with the first: 4, 4, 4 does not vary, 4, 4, 5
    // does.
    YVaries = n > 0 && std::ranges::any_of(yVariableList, [&](double y) { return y != yVariableList[0]; });
    // Summed once, in the order of the rows. Summing again after each shuffle could round
    // differently, and intercepts that should tie with the observed one would then miss it by a
    // last digit.
    yMean_ = 0;
    for (double y : yVariableList) yMean_ += y;
    if (n > 0) yMean_ /= n;
    return true;
}

// Fits the lists as they stand, which serves both the observed line and every shuffle. When slope
// and r are not tested, the fitted values are replaced by fixed ones.
void TRegressionShell::Do_Regression(double &Slope, double &Intercept, double &R)
{
    LinearRegression(xVariableList, yVariableList, static_cast<int32_t>(xVariableList.size()), Slope, Intercept, R);
    if (SlopeTested()) return;
    // What is left of the line is the level of y: over an x that does not vary, the mean of y
    // (the sums' rounding would leave a slope of any size, and an intercept that follows it),
    // which a shuffle keeps exactly; over a y that does not vary, that one value.
    Slope = R = 0;
    // With x at 5, 5, 5 and y at 1, 2, 6 the intercept is the mean, 3; with y at 4, 4, 4 over a
    // varying x it is exactly 4. If neither varies, the mean is taken. Each shuffle then gives the
    // same number as the observed data, so the comparison is a tie.
    Intercept = XVaries ? yVariableList.front() : yMean_;
}

// Only y moves, which breaks its pairing with x but keeps both sets of values. The shuffle works
// in place, so each one starts from the order the last one left, and the observed order is gone
// after the first.
void TRegressionShell::RandomizeLists() { RandomSwapShuffle(std::span<double>(yVariableList)); }

// Carries the test from the checks to the displays. A refusal, an interruption or a failed save
// returns early, before any result block is made.
void TRegressionShell::Run()
{
    if (!Init()) {
        // Init said what is wrong in its own box: one box for one refusal.
        Tarvix->InterruptFlag = true;
        return;
    }
    StartRun(QStringLiteral("Regression"));

    // InitMatrices has already stopped the run with its message, so nothing more is done here.
    if (!InitMatrices()) return;
    Observed_Coefficient = Observed_Intercept = Observed_cc = 0;
    // The observed fit and its chart both read yVariableList, so they have to come before the
    // first shuffle.
    Do_Regression(Observed_Coefficient, Observed_Intercept, Observed_cc);
    ObservedRegressionDisplay(Observed_Coefficient);

    // Sized for all iterations up front, since the loop assigns by index.
    SimCOEfficients.assign(static_cast<size_t>(iterations_), 0.0);
    SimIntercepts.assign(static_cast<size_t>(iterations_), 0.0);
    SimCCs.assign(static_cast<size_t>(iterations_), 0.0);
    const bool saveMatrices = RegressionOpts->SaveMatrixCheckBox->Checked();
    const auto n = static_cast<int32_t>(xVariableList.size());
    const QString xTitle = RegressionOpts->FirstTitle(), yTitle = RegressionOpts->SecondTitle();
    for (int32_t i = 0; i < iterations_; ++i) {
        if (SimulationInterrupted()) return;
        RandomizeLists();
        Do_Regression(Sims_Coefficient, Sims_Intercept, Sims_cc);
        SimCOEfficients[i] = Sims_Coefficient;
        SimIntercepts[i] = Sims_Intercept;
        SimCCs[i] = Sims_cc;
        Progress->StepIteration();
        // Files are numbered from 1, so iteration 0 writes number 1. Without the save option the
        // call is not made; a failed write ends the run and sets the interrupt flag.
        if (saveMatrices && !Tarvix->SaveTwoColumnsToFile(i + 1, n, xVariableList, yVariableList, xTitle, yTitle)) {
            Progress->Close();
            Tarvix->InterruptFlag = true;
            return;
        }
    }
    Progress->Flush();

    const bool tested = SlopeTested();
    // An untested slope is unpacked from an empty block, which overwrites the figures an earlier
    // run left in these members. The same holds for r below.
    UnpackResultBlock(tested ? RealResultBlock(SimCOEfficients, iterations_, Observed_Coefficient) : TResultBlock{},
                      Mmeans, Vmeans, meanP1, meanP2, lmean, emean, gmean, ses, obsMean, hstMean, hstMean2);
    UnpackResultBlock(RealResultBlock(SimIntercepts, iterations_, Observed_Intercept), I_Mmeans, I_Vmeans, I_meanP1,
                      I_meanP2, I_lmean, I_emean, I_gmean, I_ses, I_obsMean, I_hstMean, I_hstMean2);
    UnpackResultBlock(tested ? RealResultBlock(SimCCs, iterations_, Observed_cc) : TResultBlock{}, r_Mmeans, r_Vmeans,
                      r_meanP1, r_meanP2, r_lmean, r_emean, r_gmean, r_ses, r_obsMean, r_hstMean, r_hstMean2);
    // Has to precede the histograms and displays, which take the texts m, I_m and r_m made here.
    StatsToStrings();
    CopyColumnsToGrids(InputGrid, SimulationGrid, xColumn_, yColumn_);
    SimulationDisplay();
    ShowHistogram(pages_[0], I_obsMean, I_m, I_hstMean, I_hstMean2);
    if (tested) {
        ShowHistogram(pages_[1], obsMean, m, hstMean, hstMean2);
        ShowHistogram(pages_[2], r_obsMean, r_m, r_hstMean, r_hstMean2);
    }
    SlopeDisplay();
    InterceptDisplay();
    rDisplay();
    SummaryDisplay();
    // Draws the mean of the simulated slopes over the points of the last shuffle, so it must run
    // before the lists are cleared.
    SimulatedRegressionDisplay(Mmeans);
    xVariableList.clear();
    yVariableList.clear();
    // The run's closing figures are those of the slope, not of the intercept or r.
    if (tested) EndRun(ses_string, mp1, mp2);
    else EndRun(NotTested, NotTested, NotTested);
}

// ---- Displays --------------------------------------------------------------------------------

void TRegressionShell::StatsToStrings()
{
    its = IntToStr(iterations_);
    // One routine for all three statistics keeps their formats alike. It takes nine values and
    // then their nine texts in the same order; many neighbours share a type, so swapped arguments
    // would still compile.
    const auto texts = [](double Observed, double M, double V, double P1, double P2, int32_t L, int32_t E, int32_t G,
                          double S, QString &o, QString &mmT, QString &vmT, QString &p1, QString &p2, QString &l,
                          QString &e, QString &g, QString &s) {
        o = FloatToStr75(Observed);
        mmT = FloatToStr75(M);
        vmT = FloatToStr75(V);
        p1 = FloatToStr75(P1);
        p2 = FloatToStr75(P2);
        l = IntToStr(L);
        e = IntToStr(E);
        g = IntToStr(G);
        s = FloatToStr75(S);
    };
    texts(Observed_Coefficient, Mmeans, Vmeans, meanP1, meanP2, lmean, emean, gmean, ses, m, mm, vm, mp1, mp2, lm, em,
          gm, ses_string);
    texts(Observed_Intercept, I_Mmeans, I_Vmeans, I_meanP1, I_meanP2, I_lmean, I_emean, I_gmean, I_ses, I_m, I_mm,
          I_vm, I_mp1, I_mp2, I_lm, I_em, I_gm, I_ses_string);
    texts(Observed_cc, r_Mmeans, r_Vmeans, r_meanP1, r_meanP2, r_lmean, r_emean, r_gmean, r_ses, r_m, r_mm, r_vm,
          r_mp1, r_mp2, r_lm, r_em, r_gm, r_ses_string);
    // An x that does not vary leaves no slope; either variable without variation leaves no r.
    if (!XVaries) m = QStringLiteral("none");
    // Must follow the calls above, which would otherwise write the 0 set by Do_Regression over it.
    // If only y is constant, the slope keeps its text of 0, because a flat line is a real slope,
    // and r alone becomes "none".
    if (!SlopeTested()) r_m = QStringLiteral("none");
}

// Meant for the case where SlopeTested is false. If neither variable varies, the reason given is
// the one about x.
QString TRegressionShell::untestedReason() const
{
    return !XVaries ? QStringLiteral("X does not vary: y has no slope on x and no correlation with it, so neither is "
                                     "tested.")
                    : QStringLiteral("Y does not vary: its slope on x is 0 in every shuffle and it has no correlation "
                                     "with x, so neither is tested.");
}

// An untested slope gets the observed text and the reason in place of means and P values, which
// would come from an empty block.
void TRegressionShell::SlopeDisplay()
{
    if (!SlopeTested()) return ShowUntestedStatistic(pages_[1], QStringLiteral("Observed slope = "), m, untestedReason());
    SetMemoLines(SlopeMemo, ResultLines(QStringLiteral("Observed slope = "), m,
                                        QStringLiteral("Mean of simulated slopes = "), mm,
                                        QStringLiteral("Variance of simulated slopes = "), vm, mp1, mp2));
}

// Needs no untested branch: Do_Regression supplies an intercept even where x or y is constant.
void TRegressionShell::InterceptDisplay()
{
    SetMemoLines(InterceptMemo, ResultLines(QStringLiteral("Observed y-intercept = "), I_m,
                                            QStringLiteral("Mean of simulated y-intercepts = "), I_mm,
                                            QStringLiteral("Variance of simulated y-intercepts = "), I_vm, I_mp1,
                                            I_mp2));
}

void TRegressionShell::rDisplay()
{
    if (!SlopeTested()) return ShowUntestedStatistic(pages_[2], QStringLiteral("Observed r = "), r_m, untestedReason());
    SetMemoLines(RMemo, ResultLines(QStringLiteral("Observed r = "), r_m, QStringLiteral("Mean of simulated r = "),
                                    r_mm, QStringLiteral("Variance of simulated r = "), r_vm, r_mp1, r_mp2));
}

// Shows the lists as the last shuffle left them, so x is in its original order and y is not. List
// index k goes to grid row k + 1, below the titles.
void TRegressionShell::SimulationDisplay()
{
    for (size_t k = 0; k < xVariableList.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        // Stops at the grid's own size, so no row is written that it does not have.
        if (row >= SimulationGrid->RowCount()) break;
        SimulationGrid->SetCells(1, row, FloatToStr75(xVariableList[k]));
        SimulationGrid->SetCells(2, row, FloatToStr75(yVariableList[k]));
    }
    CopyRowTitles(SimulationGrid);
}

// Hands the chart the largest x, taken from the end of the sorted list, or 0 when there are no
// data.
void TRegressionShell::ObservedRegressionDisplay(double Slope)
{
    RegressionChartDisplay(Series5, Series6, xVariableList, yVariableList, Slope,
                           XVarsSorted.empty() ? 0.0 : XVarsSorted.back());
    // Points over one x have no line to draw.
    if (!XVaries) Series6->Clear();
}

// The slope passed in is a mean over all shuffles, while the points are those of one, so the line
// is not a fit of the points shown.
void TRegressionShell::SimulatedRegressionDisplay(double Slope)
{
    RegressionChartDisplay(Series7, Series8, xVariableList, yVariableList, Slope,
                           XVarsSorted.empty() ? 0.0 : XVarsSorted.back());
    if (!XVaries) Series8->Clear();
}

// Prints the stored texts rather than formatting the numbers again, so the summary agrees with the
// pages.
void TRegressionShell::SummaryDisplay()
{
    QStringList s;
    s << QStringLiteral("Input file = ") + Tarvix->FileName;
    s << QStringLiteral("XVariable = ") + RegressionOpts->FirstTitle();
    s << QStringLiteral("YVariable = ") + RegressionOpts->SecondTitle();
    s << QStringLiteral("Iterations = ") + its;
    s << QStringLiteral("Random seed = ") + IntToStr(CurrentSeed);
    s << SummaryRule() << QString();
    struct TBlock
    {
        TSummaryLabels Labels;
        // References to the member texts, not copies; the initializers below must follow this
        // order, since all of them are strings and a swap would go unnoticed.
        const QString &Observed, &M, &V, &L, &E, &G, &Ses, &P1, &P2, &Edges, &Counts;
    };
    const TBlock blocks[] = {
        {{"Y-INTERCEPT", "Observed y-intercept = ", "Mean of simulated y-intercepts = ",
          "Variance of simulated y-intercepts = ", "Number of times observed y-intercept < simulated y-intercepts = ",
          "Number of times observed y-intercept = simulated y-intercepts = ",
          "Number of times observed y-intercept > simulated y-intercepts = "},
         I_m, I_mm, I_vm, I_lm, I_em, I_gm, I_ses_string, I_mp1, I_mp2, I_hstMean, I_hstMean2},
        {{"SLOPE", "Observed slope = ", "Mean of simulated slope = ", "Variance of simulated slope = ",
          "Number of times observed slope < simulated slope = ", "Number of times observed slope = simulated slope = ",
          "Number of times observed slope > simulated slope = "},
         m, mm, vm, lm, em, gm, ses_string, mp1, mp2, hstMean, hstMean2},
        {{"R", "Observed r = ", "Mean of simulated r = ", "Variance of simulated r = ",
          "Number of times observed r < simulated r = ", "Number of times observed r = simulated r = ",
          "Number of times observed r > simulated r = "},
         r_m, r_mm, r_vm, r_lm, r_em, r_gm, r_ses_string, r_mp1, r_mp2, r_hstMean, r_hstMean2},
    };
    for (const TBlock &b : blocks) {
        // Recognizes the intercept block by the address of its text, not by its contents, since
        // two statistics may print the same number. The intercept keeps its full block even when
        // the other two are untested.
        if (&b.Observed != &I_m && !SlopeTested())
            s << UntestedSummaryLines(b.Labels.Header, QLatin1String(b.Labels.Observed), b.Observed, untestedReason());
        else
            s << StatisticSummaryLines(b.Labels, b.Observed, b.M, b.V, b.L, b.E, b.G, b.Ses, b.P1, b.P2, b.Edges,
                                       b.Counts);
    }
    s << QStringLiteral("INPUT MATRIX:") << QString();
    // The whole main grid is appended, not just the two columns used.
    s << GridTextLines(Tarvix->MainGrid);
    SetMemoLines(Memo1, s);
}
