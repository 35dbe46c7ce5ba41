// The Size Overlap results window and its run.
#include "models/overlap_diversity/SizeOverlapMain.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "models/overlap_diversity/SizeOverlapUserDefined.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/HistogramColumns.h"
#include "workspace/OptionsForms.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QStringList>
#include <cmath>

// Turns one column of the main grid into a spacing index and tests it against the same index of
// randomly drawn size sets. Run checks the settings through Init, reads the positive sizes, copies
// the dialog's choices into Sims, then works out the observed index and one simulated index per
// iteration. Observed and drawn sets pass through the same steps (sorted, back to sizes, analysis
// scale, segments, metric), which is what makes them comparable. Results stay in the form's
// fields, where the display methods pick them up. A refusal or an interruption leaves Run before
// any statistics are worked out.
TSizeOverlap *SizeOverlap = nullptr;

namespace {

const QString kRule = QString(46, QLatin1Char('_'));
// Heads both histogram boxes; the words are spaced out over the three memos standing side by side
// below it.
const QString kHistogramCaption = QStringLiteral("Histogram Low... High...................    # Simulations ");

// Two columns: the species name and one value. The row count is left to the run, which knows how
// many sizes there are.
TStringGrid *NewGrid(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    TStringGrid *g = NewResultGrid(Owner, Parent, Name);
    g->SetColCount(2);
    g->SetDefaultColWidth(120);
    return g;
}

TGroupBox *NewGroup(TComponent *Owner, TWinControl *Parent, const QString &Caption, int Left, int Top, int Width,
                    int Height)
{
    auto *g = new TGroupBox(Owner);
    g->SetParent(Parent);
    g->SetCaption(Caption);
    g->SetBounds(Left, Top, Width, Height);
    return g;
}

} // namespace

TSizeOverlap::TSizeOverlap(TComponent *AOwner)
    : TResultsForm(AOwner, "SizeOverlap", QStringLiteral("Tarvix -- Size Overlap Results"), 720, 540)
{
    // AddPages receives the addresses of the sheet pointers and fills them in, so it has to come
    // before any grid or memo that names a sheet as its parent.
    AddPages({{&InputSheet, QStringLiteral("Input Column")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&SegmentsSheet, QStringLiteral("Simulation Segments")},
              {&SizeHistogramSheet, QStringLiteral("Size Histogram")},
              {&SizeOverlapSheet, QStringLiteral("Size Overlap")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});

    InputColumnGrid = NewGrid(this, InputSheet, "InputColumnGrid");
    InputColumnGrid->SetHint(QStringLiteral("Input column"));
    InputColumnGrid->SetShowHint(true);
    SimulationGrid = NewGrid(this, SimulationSheet, "SimulationGrid");
    SegmentsGrid = NewGrid(this, SegmentsSheet, "SegmentsGrid");

    SizeHistogramGroup = NewGroup(this, SizeHistogramSheet, kHistogramCaption, 8, 8, 420, 260);
    SizeHistogramMemoLow = NewResultMemo(this, SizeHistogramGroup, "SizeHistogramMemoLow", 6, 20, 130, 232);
    SizeHistogramMemoHigh = NewResultMemo(this, SizeHistogramGroup, "SizeHistogramMemoHigh", 140, 20, 130, 232);
    SizeHistogramMemo2 = NewResultMemo(this, SizeHistogramGroup, "SizeHistogramMemo2", 274, 20, 130, 232);
    NameHistogramColumns(SizeHistogramMemoLow, SizeHistogramMemoHigh, SizeHistogramMemo2);
    SizeHistogramNotesMemo = NewResultMemo(this, SizeHistogramSheet, "SizeHistogramNotesMemo", 8, 276, 420, 70);
    SizeHistogramMemo = NewResultMemo(this, SizeHistogramSheet, "SizeHistogramMemo", 0, 0, 10, 10);
    SizeHistogramMemo->SetVisible(false);

    ObservedGroup = NewGroup(this, SizeOverlapSheet, QStringLiteral("Observed index"), 8, 8, 170, 260);
    ObservedMeanMemo = NewResultMemo(this, ObservedGroup, "ObservedMeanMemo", 6, 20, 158, 232);
    HistogramGroup = NewGroup(this, SizeOverlapSheet, kHistogramCaption, 184, 8, 420, 260);
    MeanHistogramMemoLow = NewResultMemo(this, HistogramGroup, "MeanHistogramMemoLow", 6, 20, 130, 232);
    MeanHistogramMemoHigh = NewResultMemo(this, HistogramGroup, "MeanHistogramMemoHigh", 140, 20, 130, 232);
    MeanHistogramMemo2 = NewResultMemo(this, HistogramGroup, "MeanHistogramMemo2", 274, 20, 130, 232);
    NameHistogramColumns(MeanHistogramMemoLow, MeanHistogramMemoHigh, MeanHistogramMemo2);
    // Stays hidden but is needed: Run stores the histogram's text here, and SummaryDisplay reads
    // it back line by line.
    MeanHistogramMemo = NewResultMemo(this, SizeOverlapSheet, "MeanHistogramMemo", 0, 0, 10, 10);
    MeanHistogramMemo->SetVisible(false);
    MeanMemo = NewResultMemo(this, SizeOverlapSheet, "MeanMemo", 8, 276, 596, 160);

    AddSummaryAndTime(SummarySheet, TimeSheet, ssVertical, false);

    BeginMenu();
    SuMmary1 = AddSummaryCommand("SuMmary1");
    N1 = Command<TResultsForm>(Save1, "N1", QStringLiteral("-"));
    EndMenu();
}

// ---- The run -----------------------------------------------------------------------------------

bool TSizeOverlap::Init()
{
    // Gives false in every case, so a check can show its message, set the stop request and leave
    // Init in one statement.
    const auto fail = [](const char *Message) {
        ShowMessage(QString::fromUtf8(Message));
        Tarvix->InterruptFlag = true;
        return false;
    };
    TProStringGrid *main = Tarvix->MainGrid;
    const int64_t cells = static_cast<int64_t>(main->RowCount()) * main->ColCount();
    // The product is taken in 64 bits so that a huge grid cannot overflow it. The upper limit
    // itself is accepted: 301 x 801 = 241101 cells pass, one more is refused. Fixed rows and
    // columns count too.
    if (cells > 241101 || cells < 4) return fail("4 < Cell limit < 241101, e.g. 301x801.");
    if (main->RowCount() <= 2) return fail("At least 3 rows of data required for size overlap.");
    // A text that cannot be read as a number counts as 0, so the range check below refuses it with
    // the same message as a real 0. What passes is 1 to 29999.
    try {
        Iterations = LeadingInt(SizeOverlapOpts->IterationsEdit->Text());
    } catch (const EConvertError &) {
        Iterations = 0;
    }
    if (Iterations < 1) return fail("Iterations must be > 0.");
    if (Iterations >= 30000) return fail("Iterations must be < 30000.");
    // The progress window and the statistics count what the run counts, also when Run is called
    // without the Analyze command.
    Tarvix->Iterations = Iterations;
    // An unreadable seed is no error here; it becomes 0 and is treated like any seed that is not
    // positive. A seed of 42 sets the generator to 42 and makes the draws repeatable, while 0 or
    // -5 lets Randomize choose the start.
    try {
        Seed = LeadingInt(SizeOverlapOpts->RandomSeedEdit->Text());
    } catch (const EConvertError &) {
        Seed = 0;
    }
    if (Seed <= 0) Randomize();
    else RandSeed = static_cast<uint32_t>(Seed);
    // Read back after both branches, so the summary reports the seed really in use, also when
    // Randomize picked it. It must be taken before the first draw, because drawing moves RandSeed
    // on.
    CurrentSeed = static_cast<int32_t>(RandSeed);
    Mean = Variance = 0;
    InputColumnGrid->SetRowCount(main->RowCount());
    InputColumnGrid->SetColCount(2);
    SimulationGrid->SetColCount(2);
    return true;
}

// For failures after StartRun, when the progress window is open; it is closed before the message
// box appears. Run returns nothing, so the stop request is the only sign of the failure its caller
// can see. The caller of Abort still has to return by itself.
void TSizeOverlap::Abort(const QString &Message)
{
    Progress->Close();
    ShowMessage(Message);
    Tarvix->InterruptFlag = true;
}

QString TSizeOverlap::ColumnToNumberLine(int32_t c, std::vector<double> &Line)
{
    TProStringGrid *main = Tarvix->MainGrid;
    TDataCellReader cells{main};
    InputColumnGrid->SetRowCount(main->RowCount());
    // The corner cell and the column title head all three grids; their other cells are filled
    // below and by the display methods.
    for (TStringGrid *g : {InputColumnGrid, SimulationGrid, SegmentsGrid}) {
        g->SetCells(0, 0, main->Cells(0, 0));
        g->SetCells(1, 0, main->Cells(c, 0));
    }
    Line.clear();
    // Row 0 holds the titles. Every data row is shown in the input grid, but only sizes above 0
    // enter Line: cells 4, 0, 7 give Line {4, 7}, so an index in Line is not a row number. The
    // loop does not stop at a bad cell; the refusal is handed back at the end.
    for (int r = 1; r < main->RowCount(); ++r) {
        InputColumnGrid->SetCells(0, r, main->Cells(0, r));
        InputColumnGrid->SetCells(1, r, main->Cells(c, r));
        const double v = cells.Real(c, r);
        if (v > 0) Line.push_back(v);
    }
    return cells.Refusal;
}

void TSizeOverlap::ReadChoices()
{
    Sims.Options = SizeOverlapOpts->Choices();
    Sims.User = SizeUserParameters();
    std::vector<double> sizes, weights;
    // Read only for the histogram source. With a parametric source both vectors stay empty and are
    // handed over all the same, so no table of an earlier run is passed on.
    if (Sims.Options.BodySizeDistributionGroup == ssHistogram) SizeHistogramTable(sizes, weights);
    Sims.SetHistogram(std::move(sizes), std::move(weights));
    Sims.Context.ProcessMessages = [] { Application->ProcessMessages(); };
    Sims.Context.ShowMessage = [](const QString &Message) { ShowMessage(Message); };
    // A pointer, not a copy: a stop set inside the size routines is seen by Run's loop, and one
    // set elsewhere is seen by them.
    Sims.Context.InterruptFlag = &Tarvix->InterruptFlag;
}

void TSizeOverlap::Run()
{
    // Init said what is wrong in its own box, and set the stop request: one box for one refusal.
    if (!Init()) return;
    StartRun(QStringLiteral("Size Overlap"));

    // A size is the number its cell holds in full; a text that is none stops the run.
    if (const QString refusal = ColumnToNumberLine(SizeOverlapOpts->AnalysedColumn(), DataNumberLine); !refusal.isEmpty())
        return Abort(refusal);
    // So is a size or weight of the histogram's that is no number, which would otherwise drop
    // its species from every draw.
    if (SizeOverlapOpts->Choices().BodySizeDistributionGroup == ssHistogram && SizeOverLapUD3)
        if (const QString refusal = SizeOverLapUD3->HistogramTableRefusal(); !refusal.isEmpty())
            return Abort(refusal + QStringLiteral(" Aborting simulation."));
    // Two sizes are the least that leave a segment between them. With n = 5 there are 4 segments,
    // so the simulation grid gets 6 rows and the segments grid 5, each with its title row. The
    // vectors sized below rely on n being at least 2, since un - 1 would otherwise be 0 or wrap
    // around.
    const int32_t n = NonZeroRows = static_cast<int32_t>(DataNumberLine.size());
    if (n <= 0) return Abort(QStringLiteral("Non-Zero Rows Must be > 0"));
    if (n - 1 <= 0) return Abort(QStringLiteral("Segments must be > 0"));
    Segments = n - 1;
    SimulationGrid->SetRowCount(n + 1);
    SegmentsGrid->SetRowCount(n);
    const size_t un = static_cast<size_t>(n), it = static_cast<size_t>(Iterations);
    TransformedNumberLine.assign(un, 0);
    UntransformedNumberLine.assign(un, 0);
    SimulatedNumberLine.assign(un, 0);
    SegmentsNumberLine.assign(un - 1, 0);
    MetricList.assign(it, 0);
    SizeHistogramList.assign(it, 0);
    ReadChoices();
    // Both answers are fixed before the loop, so every iteration of a run follows the same rule
    // even if the dialog changes meanwhile.
    const bool histogram = Sims.Options.BodySizeDistributionGroup == ssHistogram;
    const bool saveSets = SizeOverlapOpts->SaveMatrixCheckBox->Checked();

    // The observed sizes, sorted, through the source's scale and back, on the analysis scale.
    QuickSortReal(DataNumberLine, 0, n - 1);
    Sims.SourceTransform(n, DataNumberLine, TransformedNumberLine);
    Sims.BackTransform(n, TransformedNumberLine, UntransformedNumberLine);
    Sims.AnalysisTransform(n, UntransformedNumberLine, TransformedNumberLine);
    NumberLineToSegments(n, TransformedNumberLine, SegmentsNumberLine);
    Observed = Sims.ObservedMetric(Segments, SegmentsNumberLine);

    // MetricList and SizeHistogramList were sized from this form's Iterations. Init copied that
    // value to Tarvix->Iterations, and the two must stay equal for i to stay inside both lists.
    for (int32_t i = 0; i < Tarvix->Iterations; ++i) {
        if (SimulationInterrupted()) return;
        // Needed again although it ran above: the observed pass ended by overwriting
        // TransformedNumberLine with analysis-scale values, while the draw has to start from the
        // source's scale.
        Sims.SourceTransform(n, DataNumberLine, TransformedNumberLine);
        Sims.SimulateNumberLine(n, TransformedNumberLine, SimulatedNumberLine);
        // A source that could not draw the set has stopped the run.
        if (Tarvix->InterruptFlag) {
            Progress->Close();
            return;
        }
        // One size per set goes into the size histogram. It is picked before the sort; afterwards
        // a fixed middle place would give the median each time instead of an ordinary draw. For n
        // = 2 the fixed index is 1, for n = 3 it is 2, so it stays below n. The histogram source
        // spends one extra random number here, so moving or dropping this line changes all later
        // draws for a given seed.
        const size_t pick = histogram ? static_cast<size_t>(Random(n)) : static_cast<size_t>(Round(n / 2.0));
        SizeHistogramList[static_cast<size_t>(i)] = SimulatedNumberLine[pick];
        QuickSortReal(SimulatedNumberLine, 0, n - 1);
        Sims.BackTransform(n, SimulatedNumberLine, UntransformedNumberLine);
        Sims.AnalysisTransform(n, UntransformedNumberLine, SimulatedNumberLine);
        // Overwrites the observed segments, which is harmless because Observed was computed before
        // the loop. After the last iteration the vectors hold that iteration's set, the one the
        // grids show.
        NumberLineToSegments(n, SimulatedNumberLine, SegmentsNumberLine);
        Sims.SimulatedMetric(Segments, SegmentsNumberLine, MetricList, i);
        // The set as drawn, sorted and back on the size scale; a failed write stops the run.
        if (saveSets && !Tarvix->SaveNumberLineToFile(i + 1, n, UntransformedNumberLine)) {
            Progress->Close();
            Tarvix->InterruptFlag = true;
            return;
        }
        Progress->StepIteration();
    }
    Progress->Flush();

    MeanVariance(Iterations, MetricList, Mean, Variance);
    TailProbabilities(MetricList, Observed, Iterations, P1, P2, gmean, emean, lmean);
    // The histogram is built from the sorted list. Sorting loses the link between an entry and its
    // iteration, so nothing after this may use the index as an iteration number.
    QuickSortReal(MetricList, 0, Iterations - 1);
    BuildHistogramIterations(MetricList, Iterations, Observed, Obsm);
    // These two calls take no data, so they describe the histogram built last. They must run
    // before the one for the sizes is built further down, or both pages would show the same
    // figures.
    HistogramToText(hstm, hstm2);
    QString counts;
    HistogramToColumns(low_, high_, counts);

    QuickSortReal(SizeHistogramList, 0, Iterations - 1);
    MeanVariance(Iterations, SizeHistogramList, SH_Mean, SH_Variance);
    QString position;
    // There is no observed value for the sizes, so their mean takes its place; the position text
    // that comes back is not shown.
    BuildHistogramIterations(SizeHistogramList, Iterations, SH_Mean, position);
    HistogramToText(SH_hstm, SH_hstm2);
    QString shCounts;
    HistogramToColumns(shLow_, shHigh_, shCounts);
    SizeHistogramMemo->SetText(SH_hstm);
    SizeHistogramMemo2->SetText(SH_hstm2);
    SizeHistogramMemoLow->SetText(shLow_);
    SizeHistogramMemoHigh->SetText(shHigh_);
    SH_Mean_s = FloatToStr75(SH_Mean);
    SH_Variance_s = FloatToStr75(SH_Variance);
    SizeHistogramNotesMemo->SetText(QStringLiteral("Mean of simulated sizes = ") + SH_Mean_s +
                                    QStringLiteral("\r\nVariance of simulated sizes = ") + SH_Variance_s +
                                    QStringLiteral("\r\n"));

    // The order matters from here on. The texts made by StatsToStrings are used by the observed
    // memo, by MeanDisplay, by SummaryDisplay and by EndRun, and the summary also reads the two
    // index histogram memos, which therefore have to be filled first.
    StatsToStrings();
    ObservedMeanMemo->SetText(Obsm + Observed_s + QStringLiteral("...............>"));
    MeanHistogramMemoLow->SetText(low_);
    MeanHistogramMemoHigh->SetText(high_);
    MeanHistogramMemo->SetText(hstm);
    MeanHistogramMemo2->SetText(hstm2);
    MeanDisplay();
    SummaryDisplay();
    // Shows the set of the last iteration only, sorted and on the analysis scale, so with the log
    // transformation these are not the raw sizes.
    SimulationDisplay(n, SimulatedNumberLine);
    SegmentsDisplay(Segments, SegmentsNumberLine);
    EndRun(ses_s, P1_s, P2_s);
}

// ---- Displays ----------------------------------------------------------------------------------

void TSizeOverlap::StatsToStrings()
{
    it_s = IntToStr(Iterations);
    lmean_s = IntToStr(lmean);
    emean_s = IntToStr(emean);
    gmean_s = IntToStr(gmean);
    Observed_s = FloatToStr75(Observed);
    Mean_s = FloatToStr75(Mean);
    Variance_s = FloatToStr75(Variance);
    P1_s = FloatToStr75(P1);
    P2_s = FloatToStr75(P2);
    // Distance of the observed index from the simulated mean in standard deviations: observed 0.5,
    // mean 0.8 and variance 0.04 give -0.3 / 0.2 = -1.5. When all simulated indices are equal the
    // variance is 0, and the result is set to 0 instead of dividing by it.
    ses = Variance > 0 ? (Observed - Mean) / std::sqrt(Variance) : 0.0;
    ses_s = FloatToStr75(ses);
}

void TSizeOverlap::MeanDisplay()
{
    // P1 belongs to "<=" and P2 to ">=". The summary lists the same two in the opposite order, so
    // check the label when changing either.
    SetMemoLines(MeanMemo, {QStringLiteral("Observed index = ") + Observed_s, QString(),
                        QStringLiteral("Mean of simulated index = ") + Mean_s,
                        QStringLiteral("Variance of simulated index = ") + Variance_s, QString(),
                        QStringLiteral("p(observed <= expected) = ") + P1_s,
                        QStringLiteral("p(observed >= expected) = ") + P2_s, QString()});
}

void TSizeOverlap::SummaryDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const TSizeOverlapOptions &o = Sims.Options;
    QStringList s;
    s << QStringLiteral("Input file = ") + Tarvix->FileName;
    s << QStringLiteral("Iterations = ") + it_s;
    s << QStringLiteral("Random seed = ") + IntToStr(CurrentSeed);
    // The title in the matrix analysed: in a batch the file's own, not the one the dialog listed.
    s << QStringLiteral("Column analyzed:  ") + MainGridColumnTitle(SizeOverlapOpts->AnalysedColumn());
    s << (o.MetricGroup == smMinimumSegment ? QStringLiteral("Metric = Minimum segment length.")
                                            : QStringLiteral("Metric = Variance in segment length."));
    s << (o.TransformationGroup == stSizeDifferences ? QStringLiteral("None (size differences)")
                                                     : QStringLiteral("Log (size ratios)"));
    // Both branches add exactly five lines, the histogram one by padding with blanks, so whatever
    // follows keeps its line number for every source.
    if (o.BodySizeDistributionGroup == ssParametric) {
        static const char *const names[] = {"Uniform", "Normal", "Log Uniform", "Log Normal"};
        // The index is a raw radio button position; clamping keeps it inside the four names, for
        // instance when nothing is selected and it is -1.
        const int d = std::clamp(o.BodySizeDistributionGroupMain, 0, 3);
        s << QStringLiteral("Parametric distributions") << QLatin1String(names[d]);
        if (d == sdUniform || d == sdLogUniform)
            s << QStringLiteral("Minimum = ") + FloatToStr75(Sims.SourceMinimum) + QStringLiteral("  Maximum = ") +
                     FloatToStr75(Sims.SourceMaximum);
        else
            s << QStringLiteral("Mean = ") + FloatToStr75(Sims.SourceMean) + QStringLiteral("  Standard deviation = ") +
                     FloatToStr75(Sims.SourceSD);
        s << (o.BodySizeDistributionGroupC == spUserDefined ? QStringLiteral("User-defined")
                                                            : QStringLiteral("Data-defined"));
        s << QString();
    } else {
        s << QStringLiteral("User-defined histogram") << QString() << QString() << QString() << QString();
    }
    s << kRule << QString();
    s << QStringLiteral("Observed index = ") + Observed_s;
    s << QStringLiteral("Mean of simulated index = ") + Mean_s;
    s << QStringLiteral("Variance of simulated index = ") + Variance_s;
    s << QStringLiteral("p(observed >= expected) = ") + P2_s;
    s << QStringLiteral("p(observed <= expected) = ") + P1_s;
    s << QString();
    s << QStringLiteral("Number of times Observed index < simulated indices = ") + lmean_s;
    s << QStringLiteral("Number of times Observed index = simulated indices = ") + emean_s;
    s << QStringLiteral("Number of times Observed index > simulated indices = ") + gmean_s;
    s << QStringLiteral("Standardized Effect Size = ") + ses_s;
    s << QString();
    s << QStringLiteral("Simulation frequencies:") << QStringLiteral("Histogram          # Simulations");
    // Fourteen lines, 0 to 13, joined from two memos: the edges from the hidden one and the counts
    // from the visible one.
    for (int k = 0; k <= 13; ++k)
        s << MemoLine(MeanHistogramMemo, k) + QStringLiteral("  ") + MemoLine(MeanHistogramMemo2, k);
    s << kRule << QString() << QStringLiteral("INPUT MATRIX") << QString();
    // Starts at row 0 and column 0, so titles and species names are listed along with the data.
    for (int r = 0; r < main->RowCount(); ++r) {
        QString line;
        for (int col = 0; col < main->ColCount(); ++col) line += main->Cells(col, r) + QLatin1Char(' ');
        s << line;
    }
    SetMemoLines(Memo1, s);
}

void TSizeOverlap::SimulationDisplay(int32_t n, const std::vector<double> &Line)
{
    // Bounded by the count and by the vector's length, so a shorter vector leaves the remaining
    // cells as they were. Row 0 keeps the title, hence k + 1.
    for (int32_t k = 0; k < n && static_cast<size_t>(k) < Line.size(); ++k)
        SimulationGrid->SetCells(1, k + 1, FloatToStr75(Line[static_cast<size_t>(k)]));
}

void TSizeOverlap::SegmentsDisplay(int32_t Count, const std::vector<double> &Segment)
{
    for (int32_t k = 0; k < Count && static_cast<size_t>(k) < Segment.size(); ++k)
        SegmentsGrid->SetCells(1, k + 1, FloatToStr75(Segment[static_cast<size_t>(k)]));
}

// ---- Menu --------------------------------------------------------------------------------------

void TSizeOverlap::SaveButtonClick(TObject *) { SaveSummaryAs(SaveDialog1, Memo1, QString()); }
