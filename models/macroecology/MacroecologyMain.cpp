// The Macroecology run and results window.
#include "models/macroecology/MacroecologyMain.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/macroecology/MacroecologyOpts.h"
#include "models/macroecology/MacroecologyUserDefined.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/HistogramColumns.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <cstring>

// Tests six statistics of an x/y point cloud, read from two columns of the main grid, against the
// values they take in randomized clouds, and shows the outcome page by page. Run measures the
// observed cloud first, then randomizes and measures once per iteration, and at the end turns the
// collected values into result blocks, texts, memos and charts. The vectors xVariableList and
// yVariableList and the boundary end points are shared by both phases and overwritten by each
// iteration, so observed displays must come before the loop, and the simulated displays show the
// last cloud. ForEachStatistic gathers each statistic's fields into one record, so all six pass
// through the same two steps, BlockOf and then TextsOf.
TMacroEcology *MacroEcology = nullptr;

namespace {

// A statistic's page: the observed value beside the histogram's low edges, high
// edges and counts, the result lines below and the hidden bin-edge text.
struct TPageMemos
{
    // The members are references to the form's own pointers, so what AddPage assigns lands
    // directly in the form. The struct lives only for the duration of the AddPage call.
    TGroupBox *&ObservedGroup, *&HistogramGroup;
    TMemo *&Observed, *&Low, *&High, *&Counts, *&Block, *&Hidden;
};

// Builds one statistic's page and stores the new controls through P. Stem names the hidden memo
// itself, and the visible columns add a suffix to it: "MeanHistogramMemo" gives
// MeanHistogramMemoLow, MeanHistogramMemoHigh and MeanHistogramMemo2.
void AddPage(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption, const char *Stem,
             const char *ObservedName, const char *BlockName, const TPageMemos &P)
{
    // The two groups have to exist first, because the memos below are created inside them through
    // the same references.
    AddStatisticGroups(Owner, Page, ObservedCaption,
                       QStringLiteral("Histogram Low.......High.....................    # Simulations "), 470,
                       P.ObservedGroup, P.HistogramGroup);
    const QString stem = QLatin1String(Stem);
    P.Observed = NewResultMemo(Owner, P.ObservedGroup, ObservedName, 6, 20, 158, 232);
    // The temporary byte array behind constData() lives until the end of the full expression, so
    // the name pointer is valid during this call and not after it. The three columns start at 6,
    // 150 and 294: each is 140 wide with a gap of 4.
    P.Low =
        NewResultMemo(Owner, P.HistogramGroup, (stem + QStringLiteral("Low")).toLatin1().constData(), 6, 20, 140, 232);
    P.High = NewResultMemo(Owner, P.HistogramGroup, (stem + QStringLiteral("High")).toLatin1().constData(), 150, 20,
                           140, 232);
    P.Counts =
        NewResultMemo(Owner, P.HistogramGroup, (stem + QStringLiteral("2")).toLatin1().constData(), 294, 20, 140, 232);
    NameHistogramColumns(P.Low, P.High, P.Counts);
    P.Block = NewResultMemo(Owner, Page, BlockName, 8, 276, 646, 160);
    // Shares the top left corner of the result block, so it has to stay hidden; it only carries
    // the bin-edge text that ShowColumns puts there.
    P.Hidden = NewResultMemo(Owner, Page, Stem, 8, 276, 10, 10);
    P.Hidden->SetVisible(false);
}

// The observed value on the line of its bin, then its arrow; the histogram's
// three columns.
void ShowColumns(TMemo *Observed, TMemo *Low, TMemo *High, TMemo *Counts, TMemo *Hidden, const QString &Position,
                 const QString &Value, const char *Arrow, const QString &LowText, const QString &HighText,
                 const QString &CountsText, const QString &EdgesText)
{
    // Position precedes the value and determines the line on which it appears, so nothing may be
    // put in front of it.
    Observed->SetText(Position + Value + QLatin1String(Arrow));
    Low->SetText(LowText);
    High->SetText(HighText);
    Counts->SetText(CountsText);
    Hidden->SetText(EdgesText);
}

// One statistic's fields, for the steps that treat all six alike.
struct TStatisticFields
{
    // Everything except Observed is a reference into the form, so the steps write their results
    // straight to the form's fields and nothing has to be copied back. The initializers in
    // ForEachStatistic are positional: a change of member order here must be repeated in all six
    // records there.
    std::vector<double> &Sims;
    // Held by value, because two of the observed values are integers and have to be converted. A
    // record therefore keeps the observed value of the moment it was built, which is why records
    // are made anew on each pass.
    double Observed;
    double &Mean, &Variance, &P1, &P2, &Ses;
    // Less counts the iterations in which the observed value lies below the simulated one, Greater
    // those in which it lies above; the summary labels rely on this direction.
    int32_t &Less, &Equal, &Greater;
    QString &m, &mm, &vm, &mp1, &mp2, &lm, &em, &gm, &ses;
    QString &Position, &Edges, &Counts, &Low, &High;
};

// Computes one statistic's numbers and histogram texts from its simulated values. F is const, but
// constness does not extend through its reference members, so the form's fields can still be
// written. TextsOf reads the numbers set here and must run later.
void BlockOf(const TStatisticFields &F, int32_t Iterations)
{
    // The outputs are matched by position, and many neighbours have the same type, so two swapped
    // arguments would compile and silently exchange results.
    UnpackResultBlock(RealResultBlock(F.Sims, Iterations, F.Observed), F.Mean, F.Variance, F.P1, F.P2, F.Less, F.Equal,
                      F.Greater, F.Ses, F.Position, F.Edges, F.Counts);
    // A throwaway: F.Counts already holds the counts text from the unpacked block.
    // HistogramToColumns is handed neither the statistic nor its edges, so keep the call directly
    // after this statistic's own block.
    QString counts;
    HistogramToColumns(F.Low, F.High, counts);
}

// Makes the display texts from the numbers BlockOf left in the fields. The pages and the summary
// use these texts, so both show the same formatting.
void TextsOf(const TStatisticFields &F)
{
    F.m = FloatToStr75(F.Observed);
    F.mm = FloatToStr75(F.Mean);
    F.vm = FloatToStr75(F.Variance);
    F.mp1 = FloatToStr75(F.P1);
    F.mp2 = FloatToStr75(F.P2);
    F.lm = IntToStr(F.Less);
    F.em = IntToStr(F.Equal);
    F.gm = IntToStr(F.Greater);
    // When all simulated values are equal the variance is 0 and the text becomes that of 0.0,
    // whatever Ses holds; the numeric field itself is left alone. A variance that is not a number
    // fails the comparison too and takes the same path.
    F.ses = FloatToStr75(F.Variance > 0 ? F.Ses : 0.0);
}

// The six statistics in the run's order: shape points, boundary points, shape
// sum of squares, boundary sum of squares, regression slope, dispersion.
template <typename F> void ForEachStatistic(TMacroEcology *E, F &&f)
{
    // The records are rebuilt on every call, so Observed is current each time. The double(...)
    // casts on the two point counts are required: converting a non-constant integer to double
    // inside braces is a narrowing conversion, which the language rejects. Most neighbouring
    // fields share a type, so the compiler will not notice two entries in the wrong order.
    const TStatisticFields fields[] = {
        {E->SimSpaces,  double(E->Observed_WithinSpace),
         E->Mmeans,     E->Vmeans,
         E->meanP1,     E->meanP2,
         E->ses,        E->lmean,
         E->emean,      E->gmean,
         E->m,          E->mm,
         E->vm,         E->mp1,
         E->mp2,        E->lm,
         E->em,         E->gm,
         E->ses_string, E->obsMean,
         E->hstMean,    E->hstMean2,
         E->hstMeanL,   E->hstMeanH},
        {E->SimBoundarySpaces,
         double(E->Observed_BoundaryWithinSpace),
         E->B_Mmeans,
         E->B_Vmeans,
         E->B_meanP1,
         E->B_meanP2,
         E->B_ses,
         E->B_lmean,
         E->B_emean,
         E->B_gmean,
         E->B_m,
         E->B_mm,
         E->B_vm,
         E->B_mp1,
         E->B_mp2,
         E->B_lm,
         E->B_em,
         E->B_gm,
         E->B_ses_string,
         E->B_obsMean,
         E->B_hstMean,
         E->B_hstMean2,
         E->B_hstMeanL,
         E->B_hstMeanH},
        {E->SimSumSquares,  E->Observed_SumSquares, E->SquaresMmeans,   E->SquaresVmeans,     E->SquaresMeanP1,
         E->SquaresMeanP2,  E->SquaresSes,          E->SquaresLmean,    E->SquaresEmean,      E->SquaresGmean,
         E->Squaresm,       E->Squaresmm,           E->Squaresvm,       E->Squaresmp1,        E->Squaresmp2,
         E->Squareslm,      E->Squaresem,           E->Squaresgm,       E->SquaresSes_string, E->SquaresObsMean,
         E->SquaresHstMean, E->SquaresHstMean2,     E->SquareshstMeanL, E->SquareshstMeanH},
        {E->SimBoundarySumSquares,     E->Observed_BoundarySumSquares,
         E->BoundarySquaresMmeans,     E->BoundarySquaresVmeans,
         E->BoundarySquaresMeanP1,     E->BoundarySquaresMeanP2,
         E->BoundarySquaresSes,        E->BoundarySquaresLmean,
         E->BoundarySquaresEmean,      E->BoundarySquaresGmean,
         E->BoundarySquaresm,          E->BoundarySquaresmm,
         E->BoundarySquaresvm,         E->BoundarySquaresmp1,
         E->BoundarySquaresmp2,        E->BoundarySquareslm,
         E->BoundarySquaresem,         E->BoundarySquaresgm,
         E->BoundarySquaresSes_string, E->BoundarySquaresObsMean,
         E->BoundarySquaresHstMean,    E->BoundarySquaresHstMean2,
         E->BoundarySquareshstMeanL,   E->BoundarySquareshstMeanH},
        {E->SimCOEfficients,
         E->Observed_Coefficient,
         E->COmeans,
         E->COVmeans,
         E->COmeanP1,
         E->COmeanP2,
         E->COSes,
         E->COlmean,
         E->COemean,
         E->COgmean,
         E->COm,
         E->COmm,
         E->COvm,
         E->COmp1,
         E->COmp2,
         E->COlm,
         E->COEm,
         E->COGm,
         E->CoSes_string,
         E->obsCOMean,
         E->hstCOMean,
         E->hstCOMean2,
         E->hstCOMeanL,
         E->hstCOMeanH},
        {E->SimVariances,   E->Observed_Variance, E->DispMmeans,  E->DispVmeans,   E->DispmeanP1,   E->DispmeanP2,
         E->dispSes,        E->Displmean,         E->Dispemean,   E->Dispgmean,    E->Dispm,        E->Dispmm,
         E->Dispvm,         E->Dispmp1,           E->Dispmp2,     E->Displm,       E->Dispem,       E->Dispgm,
         E->DispSes_string, E->obsDispMean,       E->hstDispMean, E->hstDispMean2, E->hstDispMeanL, E->hstDispMeanH},
    };
    for (const TStatisticFields &s : fields) f(s);
}

// The arrow is appended directly to the observed value. PointsArrow serves the slope page as well
// as the two point-count pages.
const char *const PointsArrow = ".........>";
const char *const SquaresArrow = "......>";
const char *const DispersionArrow = "...........>";

}  // namespace

// Builds the window in code. The sheets must come first, because AddPages fills the sheet pointers
// that every grid, memo and chart below takes as its parent.
TMacroEcology::TMacroEcology(TComponent *AOwner)
    : TResultsForm(AOwner, "MacroEcology", QStringLiteral("Tarvix -- Macroecology Results"), 800, 540)
{
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&DispersionSheet, QStringLiteral("Dispersion")},
              {&SlopeSheet, QStringLiteral("Regression Slope")},
              {&RegressionChartsSheet, QStringLiteral("Regression Charts")},
              {&MeanSheet, QStringLiteral("Shape # of Points")},
              {&SquaresSheet, QStringLiteral("Shape Sum of Squares")},
              {&BoundaryMeanSheet, QStringLiteral("Boundary # of Points")},
              {&BoundarySquaresSheet, QStringLiteral("Boundary Sum of Squares")},
              {&BoundaryChartsSheet, QStringLiteral("Boundary Charts")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});
    AddTwoColumnGrids(this, InputSheet, SimulationSheet, InputGrid, SimulationGrid);
    StandardizedGrid = NewResultGrid(this, SimulationSheet, "StandardizedGrid");
    StandardizedGrid->SetVisible(false);

    AddPage(this, DispersionSheet, QStringLiteral("Observed dispersion"), "DispersionHistogramMemo",
            "ObservedDispersionVarianceMemo", "DispersionMemo",
            {DispersionObservedGroup, DispersionHistogramGroup, ObservedDispersionVarianceMemo,
             DispersionHistogramMemoLow, DispersionHistogramMemoHigh, DispersionHistogramMemo2, DispersionMemo,
             DispersionHistogramMemo});
    AddPage(this, SlopeSheet, QStringLiteral("Observed slope"), "COMeanHistogramMemo", "ObservedCOmeanMemo",
            "SlopeMemo",
            {SlopeObservedGroup, SlopeHistogramGroup, ObservedCOmeanMemo, COMeanHistogramMemoLow,
             COMeanHistogramMemoHigh, COMeanHistogramMemo2, SlopeMemo, COMeanHistogramMemo});
    // Series5 and Series6 take the points and line of the observed regression, Series7 and Series8
    // those of the simulated one. The two regression display methods depend on this pairing.
    Chart3 = NewPointLineChart(this, RegressionChartsSheet, QStringLiteral("Observed"), 8, Series5, Series6);
    Chart4 = NewPointLineChart(this, RegressionChartsSheet, QStringLiteral("Simulated"), 316, Series7, Series8);
    AddPage(this, MeanSheet, QStringLiteral("Observed # pts"), "MeanHistogramMemo", "ObservedMeanMemo", "MeanMemo",
            {MeanObservedGroup, MeanHistogramGroup, ObservedMeanMemo, MeanHistogramMemoLow, MeanHistogramMemoHigh,
             MeanHistogramMemo2, MeanMemo, MeanHistogramMemo});
    AddPage(this, SquaresSheet, QStringLiteral("Observed ss"), "SquaresHistogramMemo", "SquaresObservedMemo",
            "SquaresMemo",
            {SquaresObservedGroup, SquaresHistogramGroup, SquaresObservedMemo, SquaresHistogramMemoLow,
             SquaresHistogramMemoHigh, SquaresHistogramMemo2, SquaresMemo, SquaresHistogramMemo});
    AddPage(this, BoundaryMeanSheet, QStringLiteral("Observed # pts"), "BoundaryMeanHistogramMemo",
            "BoundaryObservedMeanMemo", "BoundaryMeanMemo",
            {BoundaryMeanObservedGroup, BoundaryMeanHistogramGroup, BoundaryObservedMeanMemo,
             BoundaryMeanHistogramMemoLow, BoundaryMeanHistogramMemoHigh, BoundaryMeanHistogramMemo2, BoundaryMeanMemo,
             BoundaryMeanHistogramMemo});
    AddPage(this, BoundarySquaresSheet, QStringLiteral("Observed ss"), "BoundarySquaresHistogramMemo",
            "BoundarySquaresObservedMemo", "BoundarySquaresMemo",
            {BoundarySquaresObservedGroup, BoundarySquaresHistogramGroup, BoundarySquaresObservedMemo,
             BoundarySquaresHistogramMemoLow, BoundarySquaresHistogramMemoHigh, BoundarySquaresHistogramMemo2,
             BoundarySquaresMemo, BoundarySquaresHistogramMemo});
    // Series1 and Series2 show the observed cloud with its boundary segment, Series3 and Series4
    // the last simulated cloud with its own.
    Chart1 = NewPointLineChart(this, BoundaryChartsSheet, QStringLiteral("Observed"), 8, Series1, Series2);
    Chart2 = NewPointLineChart(this, BoundaryChartsSheet, QStringLiteral("Simulated"), 316, Series3, Series4);
    AddSummaryAndTime(SummarySheet, TimeSheet);

    // The commands have to be added between BeginMenu and EndMenu.
    BeginMenu();
    Summary1 = AddSummaryCommand("Summary1");
    N1 = Command<TResultsForm>(Save1, "N1", QStringLiteral("-"));
    EndMenu();

    // The context goes to RandomizeCloud, which can report a problem through this callback without
    // knowing the window. Its other part, the interrupt flag, is set in DoSims.
    context_.ShowMessage = [](const QString &Text) { ShowMessage(Text); };
}

// ---- Statistics and iterations
// --------------------------------------------------------------------

void TMacroEcology::statistics(bool Asymmetric, int32_t &WithinSpace, double &Coefficient, double &SumSquares,
                               double &Variance, double &BoundaryCoefficient, int32_t &BoundaryWithinSpace,
                               double &BoundarySumSquares)
{
    // The observed medians: the sorted arrays never change during a run.
    const double medX = SortedMedian(xVarsSorted), medY = SortedMedian(yVarsSorted);
    // Without an options dialog the measurement falls back to the left triangle and the upper
    // right boundary.
    const int32_t pattern = MacroecologyOpts ? MacroecologyOpts->PatternGroup->ItemIndex() : mpLeftTriangle;
    const int32_t boundary = MacroecologyOpts ? MacroecologyOpts->BoundaryGroup->ItemIndex() : mbUpperRight;
    // For the observed pass this is the data's own box, set in Run; for a simulated pass it is the
    // box DoSims took back from RandomizeCloud.
    const TMacroBox box{MinX, MaxX, MinY, MaxY};
    TMacroStatistics s;
    // Starts from the end points of the previous call and is copied back to the members below, so
    // the members always describe the cloud measured last.
    TMacroSegment segment{BoundaryX1, BoundaryY1, BoundaryX2, BoundaryY2};
    // Null makes the measurement work without prepared sums. That is the case for the observed
    // pass, since useXSums_ is true only while DoSims is measuring.
    const TMacroXSums *xSums = useXSums_ ? &xSums_ : nullptr;
    if (Asymmetric)
        MacroAsymmetric(xVariableList, yVariableList, box, medX, medY, pattern, boundary, s, segment, xSums);
    else
        MacroSymmetric(xVariableList, yVariableList, box, medX, medY, pattern, boundary, s, segment, xSums);
    WithinSpace = s.WithinSpace;
    Coefficient = s.Coefficient;
    SumSquares = s.SumSquares;
    Variance = s.Variance;
    BoundaryCoefficient = s.BoundaryCoefficient;
    BoundaryWithinSpace = s.BoundaryWithinSpace;
    BoundarySumSquares = s.BoundarySumSquares;
    // chartDisplay draws the boundary from these members, so a chart belongs to whichever cloud
    // was measured last before it was drawn.
    BoundaryX1 = segment.X1;
    BoundaryY1 = segment.Y1;
    BoundaryX2 = segment.X2;
    BoundaryY2 = segment.Y2;
}

// The iteration number is not used: the result depends on the member cloud, the box and the
// dialog's choices alone. Run passes 0 for the observed cloud.
void TMacroEcology::Do_Symmetric(int32_t, int32_t &WithinSpace, double &Coefficient, double &SumSquares,
                                 double &Variance, double &BoundaryCoefficient, int32_t &BoundaryWithinSpace,
                                 double &BoundarySumSquares)
{
    statistics(false, WithinSpace, Coefficient, SumSquares, Variance, BoundaryCoefficient, BoundaryWithinSpace,
               BoundarySumSquares);
}

void TMacroEcology::Do_Asymmetric(int32_t, int32_t &WithinSpace, double &Coefficient, double &SumSquares,
                                  double &Variance, double &BoundaryCoefficient, int32_t &BoundaryWithinSpace,
                                  double &BoundarySumSquares)
{
    statistics(true, WithinSpace, Coefficient, SumSquares, Variance, BoundaryCoefficient, BoundaryWithinSpace,
               BoundarySumSquares);
}

// Performs one iteration: randomizes the member cloud in place, then measures it. Being in place,
// each iteration starts from the cloud the previous one left behind, and the observed order of the
// points is gone after the first call.
void TMacroEcology::DoSims(int32_t Index, int32_t &WithinSpace, double &Coefficient, double &SumSquares,
                           double &Variance, double &BoundaryCoefficient, int32_t &BoundaryWithinSpace,
                           double &BoundarySumSquares)
{
    // Without a dialog the run is data-defined, and further down it also counts as symmetric.
    const int32_t constraint = MacroecologyOpts ? MacroecologyOpts->ConstraintsGroup->ItemIndex() : mcDataDefined;
    // The dialog's edits are read at every iteration; only the chosen law's are
    // used.
    const TMacroCloudParameters parameters =
        constraint == mcDataDefined ? TMacroCloudParameters{} : MacroCloudParameters();
    // A pointer rather than a copy, so that a stop requested while a cloud is being made can be
    // seen, and so that the cloud code can itself raise the flag that Run tests after this call.
    context_.InterruptFlag = Tarvix ? &Tarvix->InterruptFlag : nullptr;
    // Handed over with the current limits and read back after the call, because a user-defined law
    // can have limits other than the data's.
    TMacroBox box{MinX, MaxX, MinY, MaxY};
    RandomizeCloud(constraint, xVariableList, yVariableList, xVarsSorted, yVarsSorted, parameters, context_, box);
    if (constraint != mcDataDefined)
        xSumsTaken_ = false;
    else if (!xSumsTaken_) {
        // Data-defined runs leave x as it is, so sums that depend on x alone are taken once and
        // reused: with 1000 iterations they are computed at the first and used by all 1000. The
        // other laws draw new x values, for which kept sums would be wrong, hence the reset in the
        // branch above.
        xSums_ = MacroXSums(xVariableList);
        xSumsTaken_ = true;
    }
    MinX = box.MinX;
    MaxX = box.MaxX;
    MinY = box.MinY;
    MaxY = box.MaxY;
    // Anything other than the symmetric choice counts as asymmetric. Run applies the same test to
    // the observed cloud, and the two must agree or observed and simulated values would not be
    // comparable.
    const bool asymmetric = MacroecologyOpts && MacroecologyOpts->SymmetryGroup->ItemIndex() != msSymmetric;
    // Switched on just for the measurement below and off again afterwards, so that a call from
    // outside DoSims cannot pick up sums of another x column.
    useXSums_ = xSumsTaken_;
    if (asymmetric)
        Do_Asymmetric(Index, WithinSpace, Coefficient, SumSquares, Variance, BoundaryCoefficient, BoundaryWithinSpace,
                      BoundarySumSquares);
    else
        Do_Symmetric(Index, WithinSpace, Coefficient, SumSquares, Variance, BoundaryCoefficient, BoundaryWithinSpace,
                     BoundarySumSquares);
    useXSums_ = false;
}

// ---- The run
// ---------------------------------------------------------------------------------------

bool TMacroEcology::Init()
{
    // Checks the dialog's choices before Run touches the results window. Each refusal shown here
    // has its own message and raises the interrupt flag. The comparison is by list position, not
    // by title, so two different columns with the same title are accepted.
    if (MacroecologyOpts->XvariableList->ItemIndex() == MacroecologyOpts->YvariableList->ItemIndex()) {
        ShowMessage(QStringLiteral("XVariable cannot equal YVariable."));
        Tarvix->InterruptFlag = true;
        return false;
    }
    // The standard deviations matter to the normal law only, so a zero left in those edits does
    // not block the other two constraints.
    if (MacroecologyOpts->ConstraintsGroup->ItemIndex() == mcNormal) {
        const TMacroCloudParameters p = MacroCloudParameters();
        // If both are zero, only the message for x appears; the one for y follows on the next
        // attempt, once x has been corrected.
        if (p.SDX == 0 || p.SDY == 0) {
            ShowMessage(p.SDX == 0 ? QStringLiteral("SD x = 0 is not allowed.")
                                   : QStringLiteral("SD y = 0 is not allowed."));
            Tarvix->InterruptFlag = true;
            return false;
        }
    }
    if (!TakeIterations(iterations_)) return false;
    // Kept in a member because the summary prints the seed this run started from.
    CurrentSeed = SeedFromEdit(MacroecologyOpts->RandomSeedEdit);
    return true;
}

// Reads the two chosen columns into the cloud and its sorted copies. Returns false after stopping
// the run if a cell was refused, and Run must then leave at once.
bool TMacroEcology::InitMatrices()
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Row 0 holds the titles, so a grid of 51 rows gives 50 points; the maximum keeps a grid
    // without rows from giving -1.
    const int32_t n = std::max(main->RowCount() - 1, 0);
    xVariableList.assign(static_cast<size_t>(n), 0.0);
    yVariableList.assign(static_cast<size_t>(n), 0.0);
    xVarsSorted.assign(static_cast<size_t>(n), 0.0);
    yVarsSorted.assign(static_cast<size_t>(n), 0.0);
    // An interrupted run leaves early and may have kept the sums of its own x column, so they are
    // dropped here as well as at the end of Run.
    xSumsTaken_ = false;
    // Grid column 0 holds the row titles, so the first list entry, index 0, is grid column 1.
    xColumn_ = MacroecologyOpts->XvariableList->ItemIndex() + 1;
    yColumn_ = MacroecologyOpts->YvariableList->ItemIndex() + 1;
    TDataCellReader cells{main};
    for (int32_t r = 1; r <= n; ++r) {
        // Grid row r goes to element r - 1. The sorted arrays receive the same values now and are
        // put in order below, while the cloud keeps the pairing of x and y by row.
        xVariableList[r - 1] = xVarsSorted[r - 1] = cells.Real(xColumn_, r);
        yVariableList[r - 1] = yVarsSorted[r - 1] = cells.Real(yColumn_, r);
    }
    // Tested once after the loop, because the reader remembers a refusal; the values read up to
    // then are not used.
    if (!cells.Refusal.isEmpty()) {
        StopRun(cells.Refusal);
        return false;
    }
    // With no points the last index would be -1.
    if (n > 0) {
        QuickSortReal(xVarsSorted, 0, n - 1);
        QuickSortReal(yVarsSorted, 0, n - 1);
    }
    return true;
}

// Carries out the whole analysis. The order matters: options, data, observed values and their
// displays, the iterations, the result blocks, the texts, the displays, and only then the release
// of the data.
void TMacroEcology::Run()
{
    if (!Init()) {
        // Init said what is wrong in its own box: one box for one refusal.
        Tarvix->InterruptFlag = true;
        return;
    }
    // Comes after Init, so refused options do not start a run.
    StartRun(QStringLiteral("Macro Ecology"));

    if (!InitMatrices()) return;
    // The input grid must be filled before the iterations overwrite the cloud. This also records
    // which x values the grid shows, for SimulationDisplay to compare with.
    InputGridDisplay();
    DisplayColumnTitles(InputGrid);
    DisplayRowTitles(InputGrid);

    Observed_WithinSpace = Observed_BoundaryWithinSpace = 0;
    Observed_Coefficient = Observed_SumSquares = Observed_Variance = Observed_BoundaryCoefficient =
        Observed_BoundarySumSquares = 0;
    // The observed statistics always take the data's own box (none for a file without species:
    // not the last run's).
    MinX = xVarsSorted.empty() ? 0.0 : xVarsSorted.front();
    // The arrays are sorted, so the first element is the minimum and the last the maximum: 2, 5, 9
    // gives a box side from 2 to 9.
    MaxX = xVarsSorted.empty() ? 0.0 : xVarsSorted.back();
    MinY = yVarsSorted.empty() ? 0.0 : yVarsSorted.front();
    MaxY = yVarsSorted.empty() ? 0.0 : yVarsSorted.back();
    if (MacroecologyOpts->SymmetryGroup->ItemIndex() != msSymmetric)
        Do_Asymmetric(0, Observed_WithinSpace, Observed_Coefficient, Observed_SumSquares, Observed_Variance,
                      Observed_BoundaryCoefficient, Observed_BoundaryWithinSpace, Observed_BoundarySumSquares);
    else
        Do_Symmetric(0, Observed_WithinSpace, Observed_Coefficient, Observed_SumSquares, Observed_Variance,
                     Observed_BoundaryCoefficient, Observed_BoundaryWithinSpace, Observed_BoundarySumSquares);
    // Both observed charts have to be drawn now, as the first iteration replaces both the cloud
    // and the boundary end points.
    ObservedChartDisplay();
    ObservedRegressionDisplay(Observed_Coefficient);

    // Sized in advance, one element per iteration, since the loop writes by index; assign also
    // discards the values of an earlier run.
    for (std::vector<double> *a :
         {&SimSpaces, &SimBoundarySpaces, &SimSumSquares, &SimBoundarySumSquares, &SimCOEfficients, &SimVariances})
        a->assign(static_cast<size_t>(iterations_), 0.0);
    TProStringGrid *main = Tarvix->MainGrid;
    const QString xTitle = main->Cells(xColumn_, 0);
    const QString yTitle = main->Cells(yColumn_, 0);
    // Read once, so the choice holds for the whole run. Saved matrices are numbered from 1:
    // iteration 0 is passed on as 1.
    const bool saveMatrices = MacroecologyOpts->SaveMatrixCheckBox->Checked();
    const auto n = static_cast<int32_t>(xVariableList.size());
    for (int32_t i = 0; i < iterations_; ++i) {
        // A stop takes effect between iterations and leaves without result blocks, so partly
        // filled arrays never reach the statistics.
        if (SimulationInterrupted()) return;
        Sims_WithinSpace = Sims_BoundaryWithinSpace = 0;
        Sims_Coefficient = Sims_SumSquares = Sims_Variance = Sims_BoundaryCoefficient = Sims_BoundarySumSquares = 0;
        DoSims(i, Sims_WithinSpace, Sims_Coefficient, Sims_SumSquares, Sims_Variance, Sims_BoundaryCoefficient,
               Sims_BoundaryWithinSpace, Sims_BoundarySumSquares);
        // A normal law that could not give positive values has stopped the run, also on its
        // last iteration.
        if (Tarvix->InterruptFlag) {
            Progress->Close();
            return;
        }
        // Stored only after the interrupt test above, so a cloud that could not be completed
        // contributes no values.
        SimSpaces[i] = Sims_WithinSpace;
        SimBoundarySpaces[i] = Sims_BoundaryWithinSpace;
        SimSumSquares[i] = Sims_SumSquares;
        SimBoundarySumSquares[i] = Sims_BoundarySumSquares;
        SimCOEfficients[i] = Sims_Coefficient;
        SimVariances[i] = Sims_Variance;
        Progress->StepIteration();
        // A file that cannot be written has been reported once: the run stops.
        if (saveMatrices && !Tarvix->SaveTwoColumnsToFile(i + 1, n, xVariableList, yVariableList, xTitle, yTitle)) {
            Progress->Close();
            Tarvix->InterruptFlag = true;
            return;
        }
    }
    Progress->Flush();

    // All blocks first, then all texts: StatsToStrings formats the means, variances and counts
    // that this pass computes.
    ForEachStatistic(this, [this](const TStatisticFields &f) { BlockOf(f, iterations_); });
    StatsToStrings();

    // The cloud still holds the last iteration's values, and those are what the simulation grid
    // and the simulated charts show.
    SimulationDisplay();
    DisplayColumnTitles(SimulationGrid);
    DisplayRowTitles(SimulationGrid);
    // The names are easily mixed up: hstMean2 is the text of the counts and hstMean that of the
    // bin edges, as bound in ForEachStatistic. The other five statistics follow the same pattern.
    ShowColumns(ObservedMeanMemo, MeanHistogramMemoLow, MeanHistogramMemoHigh, MeanHistogramMemo2, MeanHistogramMemo,
                obsMean, m, PointsArrow, hstMeanL, hstMeanH, hstMean2, hstMean);
    ShowColumns(BoundaryObservedMeanMemo, BoundaryMeanHistogramMemoLow, BoundaryMeanHistogramMemoHigh,
                BoundaryMeanHistogramMemo2, BoundaryMeanHistogramMemo, B_obsMean, B_m, PointsArrow, B_hstMeanL,
                B_hstMeanH, B_hstMean2, B_hstMean);
    ShowColumns(SquaresObservedMemo, SquaresHistogramMemoLow, SquaresHistogramMemoHigh, SquaresHistogramMemo2,
                SquaresHistogramMemo, SquaresObsMean, Squaresm, SquaresArrow, SquareshstMeanL, SquareshstMeanH,
                SquaresHstMean2, SquaresHstMean);
    ShowColumns(BoundarySquaresObservedMemo, BoundarySquaresHistogramMemoLow, BoundarySquaresHistogramMemoHigh,
                BoundarySquaresHistogramMemo2, BoundarySquaresHistogramMemo, BoundarySquaresObsMean, BoundarySquaresm,
                SquaresArrow, BoundarySquareshstMeanL, BoundarySquareshstMeanH, BoundarySquaresHstMean2,
                BoundarySquaresHstMean);
    ShowColumns(ObservedCOmeanMemo, COMeanHistogramMemoLow, COMeanHistogramMemoHigh, COMeanHistogramMemo2,
                COMeanHistogramMemo, obsCOMean, COm, PointsArrow, hstCOMeanL, hstCOMeanH, hstCOMean2, hstCOMean);
    ShowColumns(ObservedDispersionVarianceMemo, DispersionHistogramMemoLow, DispersionHistogramMemoHigh,
                DispersionHistogramMemo2, DispersionHistogramMemo, obsDispMean, Dispm, DispersionArrow, hstDispMeanL,
                hstDispMeanH, hstDispMean2, hstDispMean);
    MeanDisplay();
    BoundaryDisplay();
    SquaresDisplay();
    BoundarySquaresDisplay();
    SlopeDisplay();
    DispersionDisplay();
    SummaryDisplay();
    SimulatedChartDisplay();
    // The points are the last simulated cloud, but the slope is the mean over all iterations, so
    // the line is not the fit of the points shown with it.
    SimulatedRegressionDisplay(COmeans);

    // Releases the data once the last chart has been drawn; clear alone would keep the memory
    // reserved. The displays that read the cloud cannot be repeated after this without a new run.
    for (std::vector<double> *a : {&xVariableList, &yVariableList, &xVarsSorted, &yVarsSorted, &inputGridX_}) {
        a->clear();
        a->shrink_to_fit();
    }
    xSumsTaken_ = false;
    // The closing step is given the texts of the first statistic, the number of points within the
    // shape.
    EndRun(ses_string, mp1, mp2);
}

// ---- Displays
// --------------------------------------------------------------------------------------

void TMacroEcology::StatsToStrings()
{
    // The iteration count is not part of any statistic's record, so its text is made separately;
    // the summary prints it.
    its = IntToStr(iterations_);
    ForEachStatistic(this, TextsOf);
}

// Like the five display methods after it, this one only arranges texts made by StatsToStrings, so
// it must be called after that step.
void TMacroEcology::MeanDisplay()
{
    SetMemoLines(MeanMemo, ResultLines(QStringLiteral("Observed number of points = "), m,
                                       QStringLiteral("Mean of simulated number of points = "), mm,
                                       QStringLiteral("Variance of simulated number of points = "), vm, mp1, mp2));
}

void TMacroEcology::BoundaryDisplay()
{
    SetMemoLines(BoundaryMeanMemo,
                 ResultLines(QStringLiteral("Observed number of points = "), B_m,
                             QStringLiteral("Mean of simulated number of points = "), B_mm,
                             QStringLiteral("Variance of simulated number of points = "), B_vm, B_mp1, B_mp2));
}

void TMacroEcology::SquaresDisplay()
{
    SetMemoLines(SquaresMemo, ResultLines(QStringLiteral("Observed sum of squares = "), Squaresm,
                                          QStringLiteral("Mean of simulated sum of squares = "), Squaresmm,
                                          QStringLiteral("Variance of simulated sum of squares = "), Squaresvm,
                                          Squaresmp1, Squaresmp2));
}

void TMacroEcology::BoundarySquaresDisplay()
{
    SetMemoLines(BoundarySquaresMemo,
                 ResultLines(QStringLiteral("Observed sum of squares = "), BoundarySquaresm,
                             QStringLiteral("Mean of simulated sum of squares = "), BoundarySquaresmm,
                             QStringLiteral("Variance of simulated sum of squares = "), BoundarySquaresvm,
                             BoundarySquaresmp1, BoundarySquaresmp2));
}

void TMacroEcology::SlopeDisplay()
{
    SetMemoLines(SlopeMemo,
                 ResultLines(QStringLiteral("Observed slope = "), COm, QStringLiteral("Mean of simulated slopes = "),
                             COmm, QStringLiteral("Variance of simulated slopes = "), COvm, COmp1, COmp2));
}

void TMacroEcology::DispersionDisplay()
{
    SetMemoLines(DispersionMemo,
                 ResultLines(QStringLiteral("Observed dispersion = "), Dispm,
                             QStringLiteral("Mean of simulated dispersions = "), Dispmm,
                             QStringLiteral("Variance of simulated disersions = "), Dispvm, Dispmp1, Dispmp2));
}

// Puts together the report: the run's settings, then one section per statistic. Iterations and
// seed come from values kept by the run, but the variables, constraint, shape and boundary are
// read from the dialog now, so its choices must still be those of the run.
void TMacroEcology::SummaryDisplay()
{
    QStringList s;
    s << QStringLiteral("Input file = ") + Tarvix->FileName;
    s << QStringLiteral("XVariable = ") + MacroecologyOpts->FirstTitle();
    s << QStringLiteral("YVariable = ") + MacroecologyOpts->SecondTitle();
    s << QStringLiteral("Iterations = ") + its;
    s << QStringLiteral("Random seed = ") + IntToStr(CurrentSeed);
    // Turns a radio group's index into its text, so each list must follow the button order of its
    // group. With two texts, index 1 gives the second, while -1 or 2 gives an empty text. The
    // returned view refers to a string literal, which outlives the list it came from.
    const auto pick = [](int32_t Index, std::initializer_list<const char *> Texts) {
        return Index >= 0 && Index < int32_t(Texts.size()) ? QLatin1String(Texts.begin()[Index]) : QLatin1String("");
    };
    s << QStringLiteral("Data distribution = ") +
             pick(MacroecologyOpts->SymmetryGroup->ItemIndex(), {"Symmetric", "Asymmetric"});
    s << QStringLiteral("Constraint = ") + pick(MacroecologyOpts->ConstraintsGroup->ItemIndex(),
                                                {"Data-defined", "User-defined (uniform)", "User-defined (normal)"});
    s << QStringLiteral("Shape = ") + pick(MacroecologyOpts->PatternGroup->ItemIndex(),
                                           {"Left Triangle", "Right Triangle", "Pyramid", "Inverted Pyramid"});
    s << QStringLiteral("Boundary test = ") + pick(MacroecologyOpts->BoundaryGroup->ItemIndex(),
                                                   {"Upper Right", "Upper Left", "Lower Right", "Lower Left"});
    s << SummaryRule() << QString();

    const TSummaryLabels points{"SHAPE # OF POINTS",
                                "Observed Points within space = ",
                                "Mean of simulated # of points = ",
                                "Variance of simulated # of points = ",
                                "Number of times observed # of points < simulated # of points = ",
                                "Number of times observed # of points = simulated # of points = ",
                                "Number of times observed # of points > simulated # of points = "};
    const TSummaryLabels squares{"SHAPE SUM OF SQUARES",
                                 "Observed Sum of Squares = ",
                                 "Mean of simulated ss = ",
                                 "Variance of simulated ss = ",
                                 "Number of times observed ss < simulated ss = ",
                                 "Number of times observed ss = simulated ss = ",
                                 "Number of times observed ss > simulated ss = "};
    // The boundary sections use the wording of the shape sections and differ in the header alone,
    // so a label changed above changes in both.
    TSummaryLabels boundaryPoints = points;
    boundaryPoints.Header = "BOUNDARY # OF POINTS";
    TSummaryLabels boundarySquares = squares;
    boundarySquares.Header = "BOUNDARY SUM OF SQUARES";
    // The texts are passed by position and share one type, so each call has to keep this order:
    // observed, mean, variance, the three counts, the ses text, the two probabilities, edges,
    // counts.
    s << StatisticSummaryLines(
        {"DISPERSION", "Observed dispersion = ", "Mean of simulated dispersions = ",
         "Variance of simulated dispersions = ", "Number of times observed dispersion < simulated dispersions = ",
         "Number of times observed dispersion = simulated dispersions = ",
         "Number of times observed dispersion > simulated dispersions = "},
        Dispm, Dispmm, Dispvm, Displm, Dispem, Dispgm, DispSes_string, Dispmp1, Dispmp2, hstDispMean, hstDispMean2);
    s << StatisticSummaryLines(
        {"REGRESSION SLOPE", "Observed slope = ", "Mean of simulated slope = ", "Variance of simulated slope = ",
         "Number of times observed slope < simulated slope = ", "Number of times observed slope = simulated slope = ",
         "Number of times observed slope > simulated slope = "},
        COm, COmm, COvm, COlm, COEm, COGm, CoSes_string, COmp1, COmp2, hstCOMean, hstCOMean2);
    s << StatisticSummaryLines(points, m, mm, vm, lm, em, gm, ses_string, mp1, mp2, hstMean, hstMean2);
    s << StatisticSummaryLines(squares, Squaresm, Squaresmm, Squaresvm, Squareslm, Squaresem, Squaresgm,
                               SquaresSes_string, Squaresmp1, Squaresmp2, SquaresHstMean, SquaresHstMean2);
    s << StatisticSummaryLines(boundaryPoints, B_m, B_mm, B_vm, B_lm, B_em, B_gm, B_ses_string, B_mp1, B_mp2, B_hstMean,
                               B_hstMean2);
    s << StatisticSummaryLines(boundarySquares, BoundarySquaresm, BoundarySquaresmm, BoundarySquaresvm,
                               BoundarySquareslm, BoundarySquaresem, BoundarySquaresgm, BoundarySquaresSes_string,
                               BoundarySquaresmp1, BoundarySquaresmp2, BoundarySquaresHstMean, BoundarySquaresHstMean2);
    // Must remain the last lines, because the main grid is handed over together with them as the
    // matrix this heading announces.
    s << QStringLiteral("INPUT MATRIX:") << QString();
    SetMemoLines(Memo1, s, Tarvix->MainGrid);
}

namespace {

// XTexts, when given, holds the x column's texts already made from these same values.
void CloudToGrid(TStringGrid *Grid, const std::vector<double> &X, const std::vector<double> &Y,
                 const TStringGrid *XTexts = nullptr)
{
    // Takes the row count of the main grid, title row included, so point k goes to row k + 1 and
    // the first point to row 1.
    Grid->SetRowCount(Tarvix->MainGrid->RowCount());
    for (size_t k = 0; k < X.size() && k < Y.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        // The cloud can be longer than the grid if the main grid has lost rows in the meantime;
        // the surplus points are then left out.
        if (row >= Grid->RowCount()) break;
        // Copying a finished text avoids formatting the same number again. XTexts must show the
        // same x values row by row, which SimulationDisplay checks before passing it.
        Grid->SetCells(1, row, XTexts ? XTexts->Cells(1, row) : FloatToStr75(X[k]));
        Grid->SetCells(2, row, FloatToStr75(Y[k]));
    }
}

}  // namespace

void TMacroEcology::InputGridDisplay()
{
    CloudToGrid(InputGrid, xVariableList, yVariableList);
    // A copy of its own, because a user-defined law replaces xVariableList during the iterations.
    inputGridX_ = xVariableList;
}

void TMacroEcology::SimulationDisplay()
{
    // Data-defined runs shuffle y only: x texts the input grid already shows are taken from there.
    const bool sameX = InputGrid->RowCount() == Tarvix->MainGrid->RowCount() &&
                       inputGridX_.size() == xVariableList.size() &&
                       std::memcmp(inputGridX_.data(), xVariableList.data(), xVariableList.size() * sizeof(double)) == 0;
    // The texts are reused only if row count, length and every bit of the x values agree. The byte
    // comparison is stricter than ==: 0.0 and -0.0 count as different, and then the texts are
    // simply formatted anew.
    CloudToGrid(SimulationGrid, xVariableList, yVariableList, sameX ? InputGrid : nullptr);
}

void TMacroEcology::DisplayColumnTitles(TStringGrid *Grid)
{
    // Uses the column numbers fixed by InitMatrices, so the titles belong to the columns that were
    // actually read.
    Grid->SetCells(1, 0, Tarvix->MainGrid->Cells(xColumn_, 0));
    Grid->SetCells(2, 0, Tarvix->MainGrid->Cells(yColumn_, 0));
}

void TMacroEcology::DisplayRowTitles(TStringGrid *Grid) { CopyRowTitles(Grid); }

// Draws the current member cloud and the boundary segment of the latest measurement; the caller
// decides by its timing whether that is the observed or a simulated cloud. Clearing first removes
// the picture of the previous run.
void TMacroEcology::chartDisplay(TPointSeries *Points, TLineSeries *Line)
{
    Points->Clear();
    Line->Clear();
    AddPointsInXOrder(Points, xVariableList, yVariableList);
    // The segment is passed as two points, the end points that statistics stored.
    const double x[2] = {BoundaryX1, BoundaryX2}, y[2] = {BoundaryY1, BoundaryY2};
    AddPointsInXOrder(Line, x, y);
}

void TMacroEcology::ObservedChartDisplay() { chartDisplay(Series1, Series2); }

void TMacroEcology::SimulatedChartDisplay() { chartDisplay(Series3, Series4); }

// Must be called before the iterations, while the vectors still hold the observed cloud. The
// simulated counterpart passes the same largestObservedX(), so both lines are drawn against the
// observed range.
void TMacroEcology::ObservedRegressionDisplay(double Slope)
{
    RegressionChartDisplay(Series5, Series6, xVariableList, yVariableList, Slope, largestObservedX());
}

void TMacroEcology::SimulatedRegressionDisplay(double Slope)
{
    RegressionChartDisplay(Series7, Series8, xVariableList, yVariableList, Slope, largestObservedX());
}
