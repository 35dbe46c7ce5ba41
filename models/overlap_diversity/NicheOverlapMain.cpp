// The Niche Overlap results window and its run.
#include "models/overlap_diversity/NicheOverlapMain.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/NicheOverlapOpts.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Tests whether the niche overlap between species differs from chance. The index of each species
// pair is computed for the observed data and again for many randomized matrices, and the observed
// mean and variance are placed among the simulated ones. Run leads the work: Init checks the input
// and sets the seed, Sims holds the matrices and does the arithmetic, and the loop collects one
// mean and one variance per iteration. These reach the members only after a complete loop;
// ShowResults then turns them into probabilities, histograms and texts for the pages. The main
// window supplies the grid, the iteration count and the stop flag shared by these steps.
TNicheOverlap *NicheOverlap = nullptr;

TNicheOverlap::TNicheOverlap(TComponent *AOwner)
    : TPairwiseResults(AOwner, "NicheOverlap", QStringLiteral("Tarvix Professional: Niche Overlap Results"),
                       QStringLiteral("Mean"), QStringLiteral("Variance"))
{
    // The pages come in the order of the two titles given to the base class: mean first, then
    // variance.
    MeanSheet = OwnPages[0];
    VarianceSheet = OwnPages[1];
    // The object names and the members are listed in the same order, with the two groups ahead of
    // the memos and without a name. Moving an entry in one list means moving it in the other.
    AddEdgesPage(this, MeanSheet, QStringLiteral("Observed index"),
                 QStringLiteral("Histogram Low.....  High.....................    # Simulations "),
                 {"ObservedMeanMemo", "MeanHistogramMemoLow", "MeanHistogramMemoHigh", "MeanHistogramMemo2",
                  "MeanHistogramMemo", "MeanMemo"},
                 {ObservedMeanGroup, MeanHistogramGroup, ObservedMeanMemo, MeanHistogramMemoLow, MeanHistogramMemoHigh,
                  MeanHistogramMemo2, MeanHistogramMemo, MeanMemo});
    AddEdgesPage(this, VarianceSheet, QStringLiteral("Observed variance"),
                 QStringLiteral("Histogram Low.....  High... .................    # Simulations "),
                 {"ObservedVarianceMemo", "VarianceHistogramMemoLow", "VarianceHistogramMemoHigh",
                  "VarianceHistogramMemo2", "VarianceHistogramMemo", "VarianceMemo"},
                 {ObservedVarianceGroup, VarianceHistogramGroup, ObservedVarianceMemo, VarianceHistogramMemoLow,
                  VarianceHistogramMemoHigh, VarianceHistogramMemo2, VarianceHistogramMemo, VarianceMemo});
    AddSummaryAndMenu();
}

// ---- Matrices and randomizations with the options of the dialog ------------------------------

int32_t TNicheOverlap::index() const { return NicheOverlapOpts->IndexGroup->ItemIndex(); }

void TNicheOverlap::Calculate_Row_Pairs() { Sims.Calculate_Row_Pairs(); }

// The text is the reason for a refusal; an empty text means the matrices are ready.
QString TNicheOverlap::SetUpMatrices() { return Sims.SetUpMatrices(*Tarvix->MainGrid); }

// Turns the text convention of Sims into a message box and a bool: true means that no row was
// refused.
bool TNicheOverlap::ZeroRows_Test()
{
    const QString refusal = Sims.ZeroRows_Test(*Tarvix->MainGrid, Tarvix->NonZeroRows, Tarvix->RowError);
    if (!refusal.isEmpty()) ShowMessage(refusal);
    return refusal.isEmpty();
}

void TNicheOverlap::StandardizeMatrix() { Sims.StandardizeMatrix(); }

void TNicheOverlap::StandardizeSimMatrix() { Sims.StandardizeSimMatrix(); }

// Run has already standardized the matrix once. User weights are applied on top of that, so the
// matrix is standardized again; with the other choice the first pass stands.
void TNicheOverlap::ImplementResourceState()
{
    if (NicheOverlapOpts->ResourceStatesGroup->ItemIndex() != rsUserDefined) return;
    UserDefined();
    StandardizeMatrix();
}

void TNicheOverlap::UserDefined()
{
    // Weights entered for another data file give way to the defaults.
    if (NicheOverlapUserDefined) NicheOverlapUserDefined->FollowDataFile();
    // FollowDataFile has to run before Weights is read, or weights meant for another file would be
    // used. Without the dialog an empty list is handed over.
    Sims.UserDefined(NicheOverlapUserDefined ? NicheOverlapUserDefined->Weights() : std::vector<double>{});
}

void TNicheOverlap::PiankaIndexArray(TStrings &List) { Sims.PiankaIndexArray(List); }

void TNicheOverlap::CzekanowskiIndexArray(TStrings &List) { Sims.CzekanowskiIndexArray(List); }

// Reads both options from the dialog at each call. The loop in Run does not use this method but
// passes its own copies to Sims.
void TNicheOverlap::RandomizeMatrix()
{
    Sims.RandomizeMatrix(NicheOverlapOpts->NicheBreadthGroup->ItemIndex(),
                         NicheOverlapOpts->ZeroStatesGroup->ItemIndex());
}

// ---- The run ---------------------------------------------------------------------------------

bool TNicheOverlap::Init()
{
    // Shows the message, raises the stop flag and gives false, so that a failing check can return
    // its result directly.
    const auto fail = [](const char *Message) {
        ShowMessage(QString::fromUtf8(Message));
        Tarvix->InterruptFlag = true;
        return false;
    };
    // The row count includes the title row: 3 means two species and one pair, while 2 means a
    // single species with nothing to compare.
    if (Tarvix->MainGrid->RowCount() <= 2) return fail("Must have at least 2 rows of data for niche overlap.");
    // A text that cannot be converted counts as 0, which below means a random seed.
    try {
        Seed = LeadingInt(NicheOverlapOpts->RandomSeedEdit->Text());
    } catch (const EConvertError &) {
        Seed = 0;
    }
    // A positive seed makes the run repeatable: 42 starts the generator at 42 each time. Anything
    // below 1 lets Randomize choose.
    if (Seed < 1) Randomize();
    else RandSeed = static_cast<uint32_t>(Seed);
    // Taken before the first draw, so the summary receives the seed this run started from even
    // when Randomize chose it.
    CurrentSeed = static_cast<int32_t>(RandSeed);
    // Run sizes two arrays with this count. A negative one, cast to size_t, would ask for an
    // enormous allocation.
    if (Tarvix->Iterations < 1 || Tarvix->Iterations > 1000000)
        return fail("Iterations must be between 1 and 1,000,000.");
    // Clears the numbers of the previous run; the texts on the pages stay until ShowResults
    // replaces them.
    Mean = Variance = mmeans = vmeans = mvariances = vvariances = 0;
    meanP1 = meanP2 = varianceP1 = varianceP2 = ses = 0;
    lmean = emean = gmean = lvariance = evariance = gvariance = 0;
    if (const QString refusal = SetUpMatrices(); !refusal.isEmpty()) {
        ShowMessage(refusal);
        Tarvix->InterruptFlag = true;
        return false;
    }
    // Comes after SetUpMatrices because it works on the matrices just built. Run takes the length
    // of its pair array from Sims.Row_Pairs.
    Calculate_Row_Pairs();
    if (!ZeroRows_Test()) {
        Tarvix->InterruptFlag = true;
        return false;
    }
    return true;
}

void TNicheOverlap::Run()
{
    StampStart();
    // Every refusal says what is wrong in its own box: one box for one refusal.
    if (!Init()) return;
    StandardizeMatrix();
    ImplementResourceState();
    // Tested on the standardized and weighted matrix, so it must follow ImplementResourceState. A
    // refusal here comes before the progress window opens, and there is nothing to close.
    if (const QString refusal = Sims.InfiniteUse_Test(*Tarvix->MainGrid); !refusal.isEmpty()) {
        ShowMessage(refusal);
        Tarvix->InterruptFlag = true;
        return;
    }
    // The progress window first: the observed pairs of a few thousand species take a moment.
    // They are numbers here; the tables get their texts once the run has its results.
    StartProgress(QStringLiteral("Niche Overlap"));
    Progress->SetCaption(QStringLiteral("Simulating...") + ExtractFileName(Tarvix->FileName));
    Application->ProcessMessages();
    const int32_t choice = index();
    // One slot per pair of species: 4 species make 4 * 3 / 2 = 6 pairs.
    std::vector<double> pairs(static_cast<size_t>(Sims.Row_Pairs));
    // Must come before the first RandomizeMatrix, while Sims still holds the observed data. The
    // loop uses the same call for the simulated matrices, so both sides are measured alike.
    Sims.PairStatistics(choice, pairs, Mean, Variance);
    // A copy is needed because the loop overwrites pairs at each iteration. It stays local until
    // the loop is done.
    std::vector<double> observed = pairs;

    // Read once: the loop touches no control and no text.
    const int32_t iterations = Tarvix->Iterations;
    const int32_t breadth = NicheOverlapOpts->NicheBreadthGroup->ItemIndex();
    const int32_t zeros = NicheOverlapOpts->ZeroStatesGroup->ItemIndex();
    const bool saveMatrices = NicheOverlapOpts->SaveMatrixCheckBox->Checked();
    std::vector<double> means(static_cast<size_t>(iterations)), variances(static_cast<size_t>(iterations));
    // A stop request left over from an earlier refusal would end the loop at its first test.
    Tarvix->InterruptFlag = false;
    for (int32_t i = 1; i <= iterations; ++i) {
        // Leaving here drops the local arrays, and SimMeans, SimVariances and ObservedValues keep
        // the values of the last complete run.
        if (SimulationInterrupted()) return;
        Sims.RandomizeMatrix(breadth, zeros);
        // Saved before StandardizeSimMatrix, so the file gets the matrix as randomized and not the
        // rescaled one.
        if (saveMatrices) {
            try {
                // A state the species cannot use stays "x" in the file, not a usable 0.
                Tarvix->SaveSimulation_3(i, 0, Sims.SimulatedMatrix,
                                         [this](int32_t c, int32_t r) { return Sims.Excluded(c, r); });
            } catch (const Exception &E) {
                Progress->Close();
                Tarvix->SimulationSaveFailed(E);
                return;
            }
        }
        Sims.StandardizeSimMatrix();
        // Iterations count from 1 and the arrays from 0, so iteration 1 fills slot 0.
        Sims.PairStatistics(choice, pairs, means[static_cast<size_t>(i - 1)], variances[static_cast<size_t>(i - 1)]);
        Progress->StepIteration();
    }
    Progress->Flush();
    // The members change only here, after the last iteration, and always together, so the means,
    // variances and observed pairs belong to one run.
    SimMeans = std::move(means);
    SimVariances = std::move(variances);
    ObservedValues = std::move(observed);

    // The tables of a few thousand species take seconds: the progress window says so and answers
    // meanwhile, up to the results window, and a stop there ends the run without results, as in
    // the loop.
    const TTablesEnd end(this);
    // False means a stop while the tables were being filled; the closing step below is then
    // skipped.
    if (!ShowResults()) return;
    EndAnsweringRun(mean_.Ses, mean_.P1, mean_.P2);
}

bool TNicheOverlap::ShowResults()
{
    // Does the same work for the means and for the variances. Values is taken by value because it
    // is sorted below, and the members keep the order of the iterations.
    const auto statistic = [](std::vector<double> Values, double Observed, double &M, double &V, double &P1,
                              double &P2, int32_t &Less, int32_t &Equal, int32_t &Greater, TBlockText &Text) {
        const int32_t n = static_cast<int32_t>(Values.size());
        MeanVarianceValues(Values, M, V);
        P1 = P2 = 0;
        // The counters are passed as greater, equal, less, the reverse of this lambda's own
        // parameters. They are of one type, so a swap would compile and exchange the counts in the
        // summary.
        TailProbabilities(Values, Observed, n, P1, P2, Greater, Equal, Less);
        if (n > 0) QuickSortReal(Values, 0, n - 1);
        // Gets the sorted values and the last index, n - 1, not the count. The histogram is not
        // handed to the two calls after it, so they have to run before the next statistic builds
        // its own.
        BuildHistogram(n - 1, Values, Observed, Text.Position);
        HistogramToText(Text.Edges, Text.Counts);
        HistogramToColumns(Text.Low, Text.High, Text.Counts);
    };
    mean_ = TBlockText{};
    variance_ = TBlockText{};
    statistic(SimMeans, Mean, mmeans, vmeans, meanP1, meanP2, lmean, emean, gmean, mean_);
    statistic(SimVariances, Variance, mvariances, vvariances, varianceP1, varianceP2, lvariance, evariance, gvariance,
              variance_);
    // Fills the texts that the memos, MeanDisplay, VarianceDisplay and the summary show, so it
    // must precede them.
    StatsToStrings();
    // Both grids can be stopped by the user. The memos have not been touched at this point, and
    // after a stop in the first grid the second is not started.
    if (!SimulationDisplay() || !InputGridDisplay()) return false;
    ObservedMeanMemo->SetText(mean_.Position + mean_.Observed + QStringLiteral("............>"));
    MeanHistogramMemoLow->SetText(mean_.Low);
    MeanHistogramMemoHigh->SetText(mean_.High);
    MeanHistogramMemo2->SetText(mean_.Counts);
    MeanHistogramMemo->SetText(mean_.Edges);
    MeanDisplay();
    ObservedVarianceMemo->SetText(variance_.Position + variance_.Observed + QStringLiteral("............>"));
    VarianceHistogramMemoLow->SetText(variance_.Low);
    VarianceHistogramMemoHigh->SetText(variance_.High);
    VarianceHistogramMemo2->SetText(variance_.Counts);
    VarianceHistogramMemo->SetText(variance_.Edges);
    VarianceDisplay();
    // Reads the histogram lines back from the memos, so these must have been filled above.
    SummaryDisplay();
    NamePairColumns(IndexName());
    // The pair tables change only now, so that a stopped run leaves the last results in view.
    return ResponseDisplay() && PairColumnDisplay(Sims.Row_Pairs);
}

// ---- Displays --------------------------------------------------------------------------------

void TNicheOverlap::StatsToStrings()
{
    // The distance of the observed mean from the simulated mean, in simulated standard deviations.
    // With 0.6 observed, 0.5 simulated and a variance of 0.0025 it is 0.1 / 0.05 = 2. When the
    // simulated means do not vary the division is avoided and 0 is given.
    ses = vmeans > 0 ? (Mean - mmeans) / std::sqrt(vmeans) : 0.0;
    mean_.Observed = FloatToStr75(Mean);
    mean_.Mean = FloatToStr75(mmeans);
    mean_.Variance = FloatToStr75(vmeans);
    mean_.P1 = FloatToStr75(meanP1);
    mean_.P2 = FloatToStr75(meanP2);
    mean_.Ses = FloatToStr75(ses);
    variance_.Observed = FloatToStr75(Variance);
    variance_.Mean = FloatToStr75(mvariances);
    variance_.Variance = FloatToStr75(vvariances);
    variance_.P1 = FloatToStr75(varianceP1);
    variance_.P2 = FloatToStr75(varianceP2);
}

// Shows the matrix of the last iteration, which is already standardized because the loop does that
// after saving. Cells are addressed by column first, then row.
bool TNicheOverlap::SimulationDisplay()
{
    const Real_Matrix &m = Sims.SimulatedMatrix;
    return SimulationGridDisplay(m.Cols(), m.Rows(), [&m](int c, int r) { return FloatToStr(m[c][r]); });
}

void TNicheOverlap::MeanDisplay()
{
    SetMemoLines(MeanMemo, {QStringLiteral("Observed index = ") + mean_.Observed, QString(),
                        QStringLiteral("Mean of simulated indices = ") + mean_.Mean,
                        QStringLiteral("Variance of simulated indices = ") + mean_.Variance, QString(),
                        QStringLiteral("p(observed <= expected) = ") + mean_.P1,
                        QStringLiteral("p(observed >= expected) = ") + mean_.P2});
}

void TNicheOverlap::VarianceDisplay()
{
    // No effect size appears here, as StatsToStrings computes one for the mean only.
    SetMemoLines(VarianceMemo, {QStringLiteral("Observed variance = ") + variance_.Observed, QString(),
                            QStringLiteral("Mean of simulated variances = ") + variance_.Mean,
                            QStringLiteral("Variance of simulated variances = ") + variance_.Variance, QString(),
                            QStringLiteral("p(observed <= expected) = ") + variance_.P1,
                            QStringLiteral("p(observed >= expected) = ") + variance_.P2});
}

QString TNicheOverlap::IndexName() const
{
    // Any choice other than niPianka is named Czekanowski, including no selection.
    return index() == niPianka ? QStringLiteral("Pianka Index") : QStringLiteral("Czekanowski Index");
}

void TNicheOverlap::SummaryDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const TNicheOverlapOpts *o = NicheOverlapOpts;
    QStringList s = SummaryHead(IntToStr(Tarvix->Iterations), CurrentSeed);
    s << (o->ResourceStatesGroup->ItemIndex() == rsUserDefined ? QStringLiteral("Resource State = User-defined")
                                                                : QStringLiteral("Resource State = Equiprobable"));
    s << QStringLiteral("Randomization Algorithm ") + IntToStr(Sims.Algorithm);
    s << (o->NicheBreadthGroup->ItemIndex() == nbRetained ? QStringLiteral("Niche Breadth = Retained")
                                                          : QStringLiteral("Niche Breadth = Relaxed"));
    s << (o->ZeroStatesGroup->ItemIndex() == zsReshuffled ? QStringLiteral("Zero States = Reshuffled")
                                                          : QStringLiteral("Zero States = Retained"));
    s << IndexName();
    s << SummaryRule() << QString();

    const auto histogram = [&s](const QString &Header, TMemo *Edges, TMemo *Counts) {
        s << Header << QStringLiteral("Histogram          # Simulations");
        for (int k = 0; k <= 12; ++k) s << MemoLine(Edges, k) + QStringLiteral("  ") + MemoLine(Counts, k);
    };
    s << QStringLiteral("Observed mean = ") + mean_.Observed;
    s << QStringLiteral("Mean of simulated indices = ") + mean_.Mean;
    s << QStringLiteral("Variance of simulated indices = ") + mean_.Variance;
    s << QString();
    // The counts are seen from the observed value: 30 on this line means that the observed mean
    // lay below 30 of the simulated means.
    s << QStringLiteral("Number of times Observed index < simulated indices = ") + IntToStr(lmean);
    s << QStringLiteral("Number of times Observed index = simulated indices = ") + IntToStr(emean);
    s << QStringLiteral("Number of times Observed index > simulated indices = ") + IntToStr(gmean);
    s << QStringLiteral("Standardized Effect Size = ") + mean_.Ses;
    s << QStringLiteral("p(observed <= expected) = ") + mean_.P1;
    s << QStringLiteral("p(observed >= expected) = ") + mean_.P2;
    s << QString();
    histogram(QStringLiteral("Simulation frequencies"), MeanHistogramMemo, MeanHistogramMemo2);

    s << SummaryRule() << QString();
    s << QStringLiteral("Observed variance = ") + variance_.Observed << QString();
    s << QStringLiteral("Mean of simulated variances = ") + variance_.Mean;
    s << QStringLiteral("Variance of simulated variances = ") + variance_.Variance;
    s << QString();
    s << QStringLiteral("Number of times Observed variance < simulated variances = ") + IntToStr(lvariance);
    s << QStringLiteral("Number of times Observed variance = simulated variances = ") + IntToStr(evariance);
    s << QStringLiteral("Number of times Observed variance > simulated variances = ") + IntToStr(gvariance);
    s << QString();
    s << QStringLiteral("p(observed <= expected) = ") + variance_.P1;
    s << QStringLiteral("p(observed >= expected) = ") + variance_.P2;
    s << QString();
    histogram(QStringLiteral("Simulation frequencies:"), VarianceHistogramMemo, VarianceHistogramMemo2);

    s << SummaryRule() << QString() << QStringLiteral("INPUT MATRIX:") << QString();
    s << GridTextLines(main);
    SetMemoLines(Memo1, s);
}

// Lays the pair values out as an upper triangle, species against species. The diagonal and the
// cells to its left stay empty.
bool TNicheOverlap::ResponseDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const int R = main->RowCount();
    ResponseGrid->SetColCount(R);
    // One row fewer than the input grid: the last species has no later partner and needs no row.
    // With 4 species R is 5, giving 5 columns and 4 rows, one of them the titles.
    ResponseGrid->SetRowCount(R - 1);
    // Rows made whole and moved in: a few thousand species give millions of pairs.
    std::vector<QString> titles(static_cast<size_t>(R));
    // The species names stand in the first column of the input grid and become the column titles
    // here.
    for (int c = 0; c < R; ++c) titles[static_cast<size_t>(c)] = main->Cells(0, c);
    ResponseGrid->SetRowTexts(0, std::move(titles));
    // Runs through ObservedValues without a reset: 1-2, 1-3, 1-4, then 2-3, 2-4, 3-4 for 4
    // species. PairStatistics must deliver the pairs in this same order, or values land under the
    // wrong names.
    size_t k = 0;
    for (int a = 1; a < R - 1; ++a) {
        // Asked once per row, so a stop takes effect between rows; the false is passed on through
        // ShowResults to Run.
        if (!KeepAnswering()) return false;
        std::vector<QString> row(static_cast<size_t>(R));
        row[0] = main->Cells(0, a);
        // The test on k prevents reading past the values when there are fewer than the grid has
        // pairs; the remaining cells stay empty.
        for (int b = a + 1; b < R && k < ObservedValues.size(); ++b)
            row[static_cast<size_t>(b)] = RoundedGeneralText(ObservedValues[k++]);
        ResponseGrid->SetRowTexts(a, std::move(row));
    }
    return true;
}
