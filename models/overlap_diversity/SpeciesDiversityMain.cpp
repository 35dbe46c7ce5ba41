// The Species Diversity results window and its run.
#include "models/overlap_diversity/SpeciesDiversityMain.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/overlap_diversity/SpeciesDiversityLevels.h"
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ExcelExport.h"
#include "workspace/OptionsForms.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QStringList>
#include <algorithm>

TSpeciesDiversity *SpeciesDiversity = nullptr;

namespace {

const QString kTextFilter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
// The observed row holds a single value, which has no spread, so its variance cell is this fixed
// text and not a computed number.
const QString kObservedVariance = QStringLiteral("0.00000");

TStringGrid *NewGrid(TComponent *Owner, TWinControl *Parent, const char *Name, int Cols, const QString &Hint)
{
    auto *g = new TStringGrid(Owner);
    g->SetName(QLatin1String(Name));
    g->SetParent(Parent);
    g->SetAlign(alClient);
    g->SetColCount(Cols);
    // An empty Hint leaves the hint switched off; the two curve grids are made that way.
    if (!Hint.isEmpty()) {
        g->SetHint(Hint);
        g->SetShowHint(true);
    }
    return g;
}

TMemo *NewMemo(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    auto *m = new TMemo(Owner);
    m->SetName(QLatin1String(Name));
    m->SetParent(Parent);
    m->SetAlign(alClient);
    m->SetWordWrap(false);
    return m;
}

// Replaces the whole text of the memo. The update bracket spares the memo a repaint for each line
// added.
void SetLines(TMemo *M, const QStringList &Lines)
{
    M->Lines()->BeginUpdate();
    M->Lines()->Clear();
    M->Lines()->AddStrings(Lines);
    M->Lines()->EndUpdate();
}

void SetLine(TMemo *M, int k, const QString &Text)
{
    while (M->Lines()->Count() <= k) M->Lines()->Add(QString());
    M->Lines()->SetStrings(k, Text);
}

// What a run has done of its work, shown by the progress bar. An iteration costs in proportion to
// what it draws (individuals, or samples that add up every species) plus the pass over the
// species it makes whatever it draws, in the same unit: so the iterations of a large level take
// their larger share of the bar, and what is left can be judged from it.
class TRunWork
{
public:
    // Adds up the work of the whole run in advance. For levels 10 and 20, 1000 iterations and
    // PerIteration 1, the total is (11 + 21) * 1000 = 32000. The sum is 64-bit because individuals
    // times iterations can pass the 32-bit range.
    TRunWork(std::span<const int32_t> Levels, int32_t Iterations, int64_t PerIteration) : perIteration_(PerIteration)
    {
        for (int32_t level : Levels) total_ += (std::max(level, 0) + PerIteration) * Iterations;
    }
    // One iteration of Level done.
    void Iteration(int32_t Level)
    {
        // Must use the same formula as the constructor, including the clamp of a negative level to
        // 0. The bar ends exactly full only if this is called once for each iteration of each
        // level.
        done_ += std::max(Level, 0) + perIteration_;
        Progress->ShowWork(done_, total_);
    }

private:
    int64_t perIteration_, total_ = 0, done_ = 0;
};

// Both helpers read the options dialog at the moment they are called, so a run and its summary
// depend on the choices staying as they were when the run began.
bool BySamples() { return SpeciesDiversityOpts->SpeciesGroup->ItemIndex() == suSamples; }
bool Accumulation() { return SpeciesDiversityOpts->RandomizationGroup->ItemIndex() == daAccumulation; }

} // namespace

TSpeciesDiversity::TSpeciesDiversity(TComponent *AOwner)
    : TResultsForm(AOwner, "SpeciesDiversity", QStringLiteral("Tarvix Professional: Species Diversity Results"), 720,
                   480)
{
    // AddPages fills in the sheet pointers, so it has to come before the grids and memos that take
    // those sheets as parents.
    AddPages({{&InputSheet, QStringLiteral("Input")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&DiversityCurveSheet, QStringLiteral("Diversity Curve")},
              {&AbundanceCurveSheet, QStringLiteral("Abundance Curve ")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&DebugSheet, QStringLiteral("Debug")},
              {&TimeSheet, QStringLiteral("Time")}});
    // The page stays hidden because DebugMemo serves as a buffer: composeCurve puts the text of a
    // curve file there before it is saved.
    DebugSheet->SetTabVisible(false);

    InputColumnStringGrid = NewGrid(this, InputSheet, "InputColumnStringGrid", 2, QStringLiteral("Input column"));
    InputColumnStringGrid->SetDefaultColWidth(92);
    SimulationStringGrid =
        NewGrid(this, SimulationSheet, "SimulationStringGrid", 2, QStringLiteral("simulated column in input form"));
    // Both curve grids share one layout: six columns for the label, average, median, variance and
    // the two confidence limits. Row 0 holds the titles, row 1 the observed values, and the levels
    // start at row 2. Three rows are the fewest that leave one row free below the two fixed ones.
    auto curveGrid = [this](TTabSheet *Sheet, const char *Name) {
        TStringGrid *g = NewGrid(this, Sheet, Name, 6, QString());
        g->SetDefaultColWidth(108);
        g->SetRowCount(3);
        g->SetFixedCols(0);
        g->SetFixedRows(2);
        // Each row is read with its level.
        SetAccessibleTitles(g, 1, 2);
        return g;
    };
    DiversityCurveStringGrid = curveGrid(DiversityCurveSheet, "DiversityCurveStringGrid");
    DiversityCurveStringGrid2 = curveGrid(AbundanceCurveSheet, "DiversityCurveStringGrid2");
    Memo1 = NewMemo(this, SummarySheet, "Memo1");
    Memo1->SetScrollBars(ssVertical);
    DebugMemo = NewMemo(this, DebugSheet, "DebugMemo");
    TimeMemo = NewMemo(this, TimeSheet, "TimeMemo");

    BeginMenu();
    SaveDialog1->SetFilter(kTextFilter);
    // The handler may be left out: the entries that only open a submenu, and the separator, have
    // none.
    auto add = [this](TMenuItem *Parent, const char *Name, const QString &Caption,
                      void (TSpeciesDiversity::*Handler)(TObject *) = nullptr) {
        return AddMenuCommand(this, Parent, Name, Caption, Handler);
    };
    SuMmary1 = add(Save1, "SuMmary1", QStringLiteral("Su&mmary"), &TSpeciesDiversity::SuMmary1Click);
    Diversitycurve1 = add(Save1, "Diversitycurve1", QStringLiteral("&Diversity curve"));
    Spacedelimitedtxt1 = add(Diversitycurve1, "Spacedelimitedtxt1", QStringLiteral("Space delimited (.txt)"),
                             &TSpeciesDiversity::Spacedelimitedtxt1Click);
    Commadelimitedtxt1 = add(Diversitycurve1, "Commadelimitedtxt1", QStringLiteral("Comma delimited (.txt)"),
                             &TSpeciesDiversity::Commadelimitedtxt1Click);
    Excelxls1 = add(Diversitycurve1, "Excelxls1", QStringLiteral("Excel (.xls)"), &TSpeciesDiversity::Excelxls1Click);
    Abundancecurve1 = add(Save1, "Abundancecurve1", QStringLiteral("&Abundance curve"));
    Spacedelimitedtxt2 = add(Abundancecurve1, "Spacedelimitedtxt2", QStringLiteral("Space delimited (.txt)"),
                             &TSpeciesDiversity::Spacedelimitedtxt2Click);
    Commadelimitedtxt2 = add(Abundancecurve1, "Commadelimitedtxt2", QStringLiteral("Comma delimited (.txt)"),
                             &TSpeciesDiversity::Commadelimitedtxt2Click);
    Excelxls2 = add(Abundancecurve1, "Excelxls2", QStringLiteral("Excel (.xls)"), &TSpeciesDiversity::Excelxls2Click);
    N1 = add(Save1, "N1", QStringLiteral("-"));
    // No abundance curve exists before a sample-based run. Run sets this again for the kind of run
    // it starts.
    Abundancecurve1->SetEnabled(false);
    EndMenu();
}

// ---- Reading the data ------------------------------------------------------------------------

int32_t TSpeciesDiversity::readCell(int32_t Col, int32_t Row, int64_t &Total)
{
    int32_t value = 0;
    const QString refusal =
        ReadDataCount(Tarvix->MainGrid, Col, Row, value, QStringLiteral("Number of individuals > 2147483647"));
    // Keeps the first refusal only, so the message names the first bad cell in reading order.
    // Reading goes on to the end after a refusal, which still fills the input grid; the caller
    // must test dataError_ before it uses the counts.
    if (dataError_.isEmpty()) dataError_ = refusal;
    noteCell(value, Col, Row, Total);
    return value;
}

// Checks one count and the running total. The total is 64-bit so that the sum can pass the 32-bit
// limit and be noticed: 2147483647 + 1 gives 2147483648, which is refused, whereas the run itself
// holds the number of individuals in 32 bits. An earlier refusal is not overwritten.
void TSpeciesDiversity::noteCell(int32_t Value, int32_t Col, int32_t Row, int64_t &Total)
{
    Total += Value;
    if (!dataError_.isEmpty()) return;
    // A negative count would let a draw run past the last species.
    if (Value < 0)
        dataError_ = QStringLiteral("Negative abundance @ Row ") + IntToStr(Row) + QStringLiteral(" Col ") + IntToStr(Col);
    else if (Total > INT32_MAX)
        dataError_ = QStringLiteral("Number of individuals > 2147483647.");
}

// Reads one column of the main grid as the observed counts and shows it in the input grid. Row 0
// holds the titles, so grid row r goes to Observed[r - 1]. The grid shows the cell's own text,
// while the list takes the number read from it.
void TSpeciesDiversity::ColumnToList(int32_t c, std::vector<int32_t> &Observed)
{
    TProStringGrid *main = Tarvix->MainGrid;
    const int32_t R = main->RowCount();
    // A column the grid does not have holds no individuals (cells past the counts are stale).
    const bool inGrid = c >= 1 && c < main->ColCount();
    dataError_.clear();
    // Sized and zeroed before the loop, so a column outside the grid leaves a count of 0 for each
    // species.
    Observed.assign(static_cast<size_t>(std::max(R - 1, 0)), 0);
    for (TStringGrid *g : {InputColumnStringGrid, SimulationStringGrid}) {
        // Back to two columns, since a sample-based run widens the input grid to all the samples.
        g->SetColCount(2);
        g->SetRowCount(R);
        g->SetCells(0, 0, main->Cells(0, 0));
    }
    InputColumnStringGrid->SetCells(1, 0, inGrid ? main->Cells(c, 0) : QString());
    SimulationStringGrid->SetCells(1, 0, inGrid ? main->Cells(c, 0) : QString());
    int64_t total = 0;
    for (int32_t r = 1; r < R; ++r) {
        const QString cell = inGrid ? main->Cells(c, r) : QString();
        if (inGrid) Observed[static_cast<size_t>(r - 1)] = readCell(c, r, total);
        InputColumnStringGrid->SetCells(0, r, main->Cells(0, r));
        InputColumnStringGrid->SetCells(1, r, cell);
        SimulationStringGrid->SetCells(0, r, main->Cells(0, r));
    }
}

// Reads all the samples at once: M is indexed by sample first and species second, and Totals
// gathers each species over the samples. The caller must pass Totals filled with zeros, as the
// counts are added to what it holds.
void TSpeciesDiversity::SampleColumnsToMatrix(Matrix &M, std::vector<int32_t> &Totals)
{
    TProStringGrid *main = Tarvix->MainGrid;
    // The extra 1 stands for the title column, and below for the title row. Taking the smallest
    // size keeps the loops inside the grid, the matrix and the totals alike.
    const int32_t C = std::min(main->ColCount(), M.Cols() + 1);
    const int32_t R = std::min({main->RowCount(), M.Rows() + 1, static_cast<int32_t>(Totals.size()) + 1});
    dataError_.clear();
    // One total runs over all the samples, so the limit on individuals applies to the whole matrix
    // and not to one column.
    int64_t total = 0;
    for (int32_t c = 1; c < C; ++c)
        for (int32_t r = 1; r < R; ++r) {
            const QString cell = main->Cells(c, r);
            const int32_t v = readCell(c, r, total);
            M[c - 1][r - 1] = v;
            Totals[static_cast<size_t>(r - 1)] += v;
            InputColumnStringGrid->SetCells(c, r, cell);
        }
}

// ---- The run ---------------------------------------------------------------------------------

bool TSpeciesDiversity::Init()
{
    // Iterations from 1 to 9999 pass.
    const int32_t iterations = Tarvix->Iterations;
    if (iterations < 1) {
        ShowMessage(QStringLiteral("Iterations must be greater than 0."));
        return false;
    }
    if (iterations >= 10000) {
        ShowMessage(QStringLiteral("Iterations must be fewer than 10,000."));
        return false;
    }
    Seed = DiversityInt(SpeciesDiversityOpts->RandomSeedEdit->Text());
    // A seed below 1 asks for a random start; a seed of 1 or more makes the run repeatable.
    if (Seed < 1) Randomize();
    else RandSeed = static_cast<uint32_t>(Seed);
    // Taken after either branch and before the first draw, because drawing moves RandSeed on. The
    // summary prints this value, so a run that began from a random seed still reports the one it
    // used.
    CurrentSeed = static_cast<int32_t>(RandSeed);
    TProStringGrid *main = Tarvix->MainGrid;
    // The row count includes the title row, so 3 means two species.
    if (main->RowCount() < 3) {
        ShowMessage(QStringLiteral("Must have at least 2 rows of data for species diversity."));
        return false;
    }
    // Titles count as cells here: a grid of 301 by 801 gives 241101 and just passes, while 302 by
    // 801 gives 241902 and is refused. The product is formed in 64 bits so that it cannot overflow
    // before the test.
    const int64_t cells = static_cast<int64_t>(main->RowCount()) * main->ColCount();
    if (cells > 241101 || cells < 4) {
        ShowMessage(QStringLiteral("4 < Cell limit < 241101, e.g. 301x801."));
        return false;
    }
    return true;
}

// Prepares what both kinds of run share and returns false if the run may not start. The callbacks,
// the stop flag, the index and the column count go into Sims before any of its routines are
// called. The progress window is started only after Init accepts, so a refusal there has no window
// to close.
bool TSpeciesDiversity::simulating()
{
    Sims.Context.ShowMessage = [](const QString &Text) { ShowMessage(Text); };
    Sims.Context.ProcessMessages = [] { Application->ProcessMessages(); };
    Sims.Context.InterruptFlag = &Tarvix->InterruptFlag;
    Sims.Index = SpeciesDiversityOpts->IndexList->ItemIndex();
    Sims.ColCount = Tarvix->MainGrid->ColCount();
    if (!Init()) {
        // Init said what is wrong in its own box: one box for one refusal.
        Tarvix->InterruptFlag = true;
        return false;
    }
    StartProgress(QStringLiteral("Species Diversity"));
    Progress->SetCaption(QStringLiteral("Simulating...") + ExtractFileName(Tarvix->FileName));
    Tarvix->InterruptFlag = false;
    SetLine(TimeMemo, 1, QStringLiteral("Start time = ") + TimeToStr(Time()));
    return true;
}

void TSpeciesDiversity::Run()
{
    const bool samples = BySamples();
    // Only a sample-based run fills the second curve grid, so its page and its save menu are
    // offered for that kind alone.
    AbundanceCurveSheet->SetTabVisible(samples);
    Abundancecurve1->SetEnabled(samples);
    if (samples) RunSample();
    else RunIndividual();
}

// The simulation grid is the buffer the file is written from, so the sample has to be copied into
// it first. With saving on, the grid therefore changes during the run.
void TSpeciesDiversity::saveSimulated(int32_t Sim, int32_t Subset, std::span<const int32_t> Sample)
{
    IntsToGridColumn(Sample, SimulationStringGrid);
    Tarvix->SaveSimulation(Sim, Subset, SimulationStringGrid);
}

// The individual-based run: it reads one column, scores it as observed, settles the levels, draws
// the samples and writes one curve row per level. Every check on the data and the levels comes
// before the first draw. The early returns through StopRun and the closing of the progress window
// bypass finish, so a stopped run writes no summary.
void TSpeciesDiversity::RunIndividual()
{
    if (!simulating()) return;
    const int32_t iterations = Tarvix->Iterations;
    std::vector<int32_t> observed;
    ColumnToList(SpeciesDiversityOpts->ColumnList->ItemIndex() + 1, observed);
    if (!dataError_.isEmpty()) return StopRun(dataError_);
    Sims.getNonZeroRows(observed);
    if (Sims.NonZeroRows <= 0) return StopRun(QStringLiteral("Non zero rows <= 0."));
    int32_t N = 0;
    Sims.getIndividualsCount(observed, N);
    Sims.individualsCount = N;
    // Leaves its value in Sims.indexResult, which ObservedResults copies to the grid. That copy
    // must be made before the draws, as scoring a sample overwrites the same field.
    if (!Sims.DetermineIndex(observed, N)) return StopRun(QString());
    ObservedResults(N);
    // The default number of levels: 12 species with individuals give 13 levels, and 80 give 50. A
    // user-defined list replaces this with its own line count.
    Sims.NumLevels = std::min(Sims.NonZeroRows + 1, 50);
    std::vector<int32_t> &levels = levels_;
    if (SpeciesDiversityOpts->AbundanceLevelsGroup->ItemIndex() == lcUserDefined) {
        // The dialog's close box keeps what was typed: a line that is no level stops the run here.
        if (const QString refusal = LevelsRefusal(*AbundanceLevelsOpts->Memo1->Lines()); !refusal.isEmpty())
            return StopRun(refusal);
        Sims.NumLevels = AbundanceLevelsOpts->Memo1->Lines()->Count();
        TSpeciesDiversitySims::getAbundanceLevels(*AbundanceLevelsOpts->Memo1->Lines(), levels);
    } else {
        Sims.setDefaultAbundanceLevels(N, levels);
    }
    if (Sims.NumLevels > 50) return StopRun(QStringLiteral("Abundance list is too large. Limit is 50 abundance levels. "));
    if (Sims.NumLevels < 1) return StopRun(QStringLiteral("Abundance list count < 0. Cannot run simulation."));
    // A sample cannot hold more individuals than the N observed, so one level above N refuses the
    // whole list.
    if (std::any_of(levels.begin(), levels.end(), [N](int32_t l) { return l > N; }))
        return StopRun(QStringLiteral("Abundance list invalid."));
    Progress->SetCaption(QStringLiteral("Tarvix:Simulating... Abundance level = ") + IntToStr(Sims.NumLevels));
    Tarvix->InterruptFlag = false;

    const bool save = SpeciesDiversityOpts->SaveMatrixCheckBox->Checked();
    const size_t n = static_cast<size_t>(iterations);
    const int32_t L = Sims.NumLevels;
    // One entry per species, in the order of the observed counts, used again for every draw.
    std::vector<int32_t> sample(observed.size(), 0);
    // The slice reads the clock every iteration: one costs microseconds at least.
    TEventSlice slice(Sims.Context, 1);
    if (Accumulation()) {
        // Nested draws: each level's sample is the one before it plus more individuals, so the
        // levels are taken smallest first.
        std::stable_sort(levels.begin(), levels.end());
        // One block of n values per level, the value of iteration it at v * n + it. With n = 1000,
        // level index 2 and iteration index 5, that is 2005. The values of a level thus lie side
        // by side, and the curve row can take them as one span.
        std::vector<double> table(static_cast<size_t>(L) * n);
        TIndividualPool pool;
        for (int32_t it = 0; it < iterations; ++it) {
            Sims.individualsCount = N;
            if (slice.Stopped()) return Progress->Close();
            // The pool is filled once per iteration and not between levels; that is what makes the
            // samples of one iteration nested. The sample is cleared at the same point for the
            // same reason.
            pool.Assign(observed);
            std::fill(sample.begin(), sample.end(), 0);
            int32_t drawn = 0;
            for (int32_t v = 0; v < L; ++v) {
                const int32_t level = levels[static_cast<size_t>(v)];
                // Draws just the individuals missing from the last level. For levels 10, 20 and 20
                // the draws are 10, 10 and none; the repeated level scores the same sample again
                // and still gets its own row.
                if (level - drawn > 0) Sims.Accumulation_DoRandomDraw(level - drawn, pool, sample);
                drawn = level;
                if (!Sims.DetermineIndex(sample, level)) return Progress->Close();
                table[static_cast<size_t>(v) * n + static_cast<size_t>(it)] = Sims.indexResult;
            }
            // Each iteration goes through all the levels and so does about the same work, which
            // lets the bar count plain iterations. The other branch needs TRunWork because its
            // iterations differ with the level.
            Progress->StepIteration();
            // The sample by now has reached the largest level. One sample is saved per iteration,
            // under subset 0, while the independent draws save one for each level and number the
            // subsets from 1.
            if (save) saveSimulated(it + 1, 0, sample);
        }
        // A file that could not be saved stops the run also after the last iteration.
        if (Tarvix->InterruptFlag) return Progress->Close();
        IntsToGridColumn(sample, SimulationStringGrid);
        // Two rows more than the levels: the titles and the observed values.
        DiversityCurveStringGrid->SetRowCount(L + 2);
        // The rows can be written only now, since each iteration adds one value to every level and
        // no level is complete before the last.
        for (int32_t v = 0; v < L; ++v)
            DiversityCurve(v, IntToStr(levels[static_cast<size_t>(v)]),
                           std::span<const double>(table).subspan(static_cast<size_t>(v) * n, n));
    } else {
        // One level at a time is enough here: the column is used again for the next level once its
        // curve row has been written.
        std::vector<double> column(n);
        DiversityCurveStringGrid->SetRowCount(L + 2);
        // Every sample is drawn from the whole observed pool.
        Sims.UsePool(observed);
        // Whatever it draws, an iteration clears and scores its sample, an entry per species:
        // about a draw's time per 32 species (its fresh copy of the pool costs far less).
        TRunWork work(levels, iterations, 1 + static_cast<int64_t>(observed.size()) / 32);
        for (int32_t v = 0; v < L; ++v) {
            const int32_t level = levels[static_cast<size_t>(v)];
            Progress->SetCaption(QStringLiteral("Tarvix simulating, Abundance Level: ") + IntToStr(level));
            for (int32_t it = 0; it < iterations; ++it) {
                if (slice.Stopped()) return Progress->Close();
                Sims.individualsCount = N;
                // Starting from zero counts keeps each sample independent of the one before it,
                // within a level and between levels.
                std::fill(sample.begin(), sample.end(), 0);
                Sims.DrawFromPool(level, sample);
                if (!Sims.DetermineIndex(sample, level)) return Progress->Close();
                column[static_cast<size_t>(it)] = Sims.indexResult;
                if (save) saveSimulated(it + 1, v + 1, sample);
                work.Iteration(level);
            }
            // Stopped() is asked before an iteration, so a stop raised during the last one of a
            // level is caught here, before that level's row is written.
            if (Tarvix->InterruptFlag) return Progress->Close();
            DiversityCurve(v, IntToStr(level), column);
        }
        // The simulation page ends up showing the last sample drawn, at the last level.
        IntsToGridColumn(sample, SimulationStringGrid);
    }
    finish(false, levels);
}

// The sample-based run: whole columns are drawn and pooled, and each pooled sample gives two
// values, its index and its number of individuals. The first goes to the diversity curve and the
// second to the abundance curve. Levels here count samples, so their limit is S, the number of
// data columns.
void TSpeciesDiversity::RunSample()
{
    if (!simulating()) return;
    TProStringGrid *main = Tarvix->MainGrid;
    const int32_t iterations = Tarvix->Iterations;
    const int32_t S = main->ColCount() - 1, R = main->RowCount() - 1;
    Matrix M(S, R);
    std::vector<int32_t> totals(static_cast<size_t>(R), 0);
    // Widened before the titles and cells are written, because both go to a column for each
    // sample.
    InputColumnStringGrid->SetColCount(main->ColCount());
    SetUpDisplayTitles();
    SampleColumnsToMatrix(M, totals);
    if (!dataError_.isEmpty()) return StopRun(dataError_);
    Sims.getNonZeroRows(totals);
    if (Sims.NonZeroRows <= 0) return StopRun(QStringLiteral("Non zero rows <= 0."));
    int32_t N = 0;
    Sims.getIndividualsCount(totals, N);
    Sims.individualsCount = N;
    std::vector<int32_t> &levels = levels_;
    if (SpeciesDiversityOpts->SampleLevelsGroup->ItemIndex() == lcUserDefined) {
        if (const QString refusal = LevelsRefusal(*AbundanceLevelsOpts->Memo1->Lines()); !refusal.isEmpty())
            return StopRun(refusal);
        Sims.NumLevels = AbundanceLevelsOpts->Memo1->Lines()->Count();
        // Compares how many levels there are with the number of samples; the levels themselves are
        // compared with S further down.
        if (Sims.NumLevels > S) return StopRun(QStringLiteral("Sample Level > Number of Columns."));
        TSpeciesDiversitySims::getAbundanceLevels(*AbundanceLevelsOpts->Memo1->Lines(), levels);
    } else {
        // Two levels for every five samples, at most 50: 20 samples give 8 levels, and 200 give 50
        // instead of 80. A single sample gives Round(0.4) = 0, which the check below turns into a
        // stop.
        Sims.NumLevels = static_cast<int32_t>(std::min<int64_t>(Round(0.4 * S), 50));
        Sims.SetDefaultSampleLevels(Sims.NumLevels, levels);
    }
    if (Sims.NumLevels > S) return StopRun(QStringLiteral("Sample level > Grid columns. "));
    if (Sims.NumLevels <= 0) return StopRun(QStringLiteral("Sample level < 1. Cannot run simulation."));
    if (std::any_of(levels.begin(), levels.end(), [S](int32_t l) { return l > S; }))
        return StopRun(QStringLiteral("Sample levels are invalid."));
    if (!Sims.DetermineIndex(totals, N)) return StopRun(QString());
    // Both observed rows must be written before the draws: they read Sims.indexResult and
    // Sims.individualsCount, which still describe all samples pooled and which the loop
    // overwrites. Their label is the number of samples, not of individuals.
    ObservedResults(S);
    ObservedResults2(S);
    Tarvix->InterruptFlag = false;
    const int32_t L = Sims.NumLevels;
    DiversityCurveStringGrid->SetRowCount(L + 2);
    DiversityCurveStringGrid2->SetRowCount(L + 2);

    const bool save = SpeciesDiversityOpts->SaveMatrixCheckBox->Checked();
    const bool accumulation = Accumulation();
    const size_t n = static_cast<size_t>(iterations);
    // Two tables of the same shape, the index and the pooled individuals, filled at the same
    // position so that they describe the same sample.
    std::vector<double> table(static_cast<size_t>(L) * n), counts(static_cast<size_t>(L) * n);
    std::vector<int32_t> sample(static_cast<size_t>(R), 0);
    TEventSlice slice(Sims.Context, 1);
    // A sample pooled adds a column of every species, as the iteration's own pass over them does.
    TRunWork work(levels, iterations, 1);
    for (int32_t k = 0; k < L; ++k) {
        const int32_t level = levels[static_cast<size_t>(k)];
        Progress->SetCaption(QStringLiteral("Tarvix simulating, Sample Level: ") + IntToStr(level));
        for (int32_t l = 0; l < iterations; ++l) {
            if (slice.Stopped()) return Progress->Close();
            // Cleared for both algorithms, so unlike the individual-based accumulation no sample
            // is carried from one level to the next.
            std::fill(sample.begin(), sample.end(), 0);
            if (accumulation) Sims.DoSampleDrawAccumulation(level, M, sample);
            else Sims.DoSampleDrawIndependent(level, M, sample);
            // The number of individuals depends on which columns were drawn, so it is counted
            // again for each sample. The index is computed from this count and not from the level.
            int32_t pooled = 0;
            Sims.getIndividualsCount(sample, pooled);
            Sims.individualsCount = pooled;
            const size_t at = static_cast<size_t>(k) * n + static_cast<size_t>(l);
            counts[at] = pooled;
            if (!Sims.DetermineIndex(sample, pooled)) return Progress->Close();
            table[at] = Sims.indexResult;
            if (save) saveSimulated(l + 1, k + 1, sample);
            work.Iteration(level);
        }
        // Catches a stop or a failed save in the last iteration of a level.
        if (Tarvix->InterruptFlag) return Progress->Close();
    }
    IntsToGridColumn(sample, SimulationStringGrid);
    const std::span<const double> t(table), c(counts);
    // Rows are written after all the levels are done, so a run stopped during the draws puts no
    // level rows in either grid.
    for (int32_t k = 0; k < L; ++k)
        DiversityCurveSample(k, IntToStr(levels[static_cast<size_t>(k)]), t.subspan(static_cast<size_t>(k) * n, n));
    for (int32_t k = 0; k < L; ++k)
        DiversityCurveSample2(k, IntToStr(levels[static_cast<size_t>(k)]), c.subspan(static_cast<size_t>(k) * n, n));
    finish(true, levels);
}

// The common end of a completed run: column titles, summary, stop time, then either the batch
// files or the results window. The summary has to be in Memo1 before the batch part, which saves
// that memo.
void TSpeciesDiversity::finish(bool Samples, std::span<const int32_t> Levels)
{
    if (Samples) {
        DiversityCurveRowZeroSample();
        DiversityCurveRowZero2();
        SummaryDisplaySample(Sims.NumLevels, Levels);
    } else {
        DiversityCurveRowZero();
        SummaryDisplay(Levels);
    }
    SetLine(TimeMemo, 0, QStringLiteral("Stop time = ") + TimeToStr(Time()));
    // The window opens on the input page, whichever page was last in view.
    PageControl1->SetActivePage(InputSheet);
    Tarvix->BuildBatchSummaryFirstRow();
    Tarvix->BuildBatchSummaryFile(Tarvix->FileName, QStringLiteral("n/a"), QStringLiteral("n/a"), QStringLiteral("n/a"));
    // A batch run writes its curve and summary to files and returns without showing the window.
    if (Tarvix->BatchSwitch && Tarvix->Flag) {
        Application->ProcessMessages();
        SaveDiversityCurveBatch();
        // The result is kept so that the progress window is closed before an error message
        // appears.
        const bool saved = Tarvix->SaveBatchSummary(Memo1);
        // Closed after every file: the batch may end here, with nothing left to close it.
        Progress->Close();
        if (!saved) {
            ShowMessage(QStringLiteral("Batch processing error."));
            Tarvix->InterruptFlag = true;
        }
        return;
    }
    Progress->Close();
    ShowResultsWindow(this);
}

// ---- Curve rows ------------------------------------------------------------------------------

void TSpeciesDiversity::curveRow(TStringGrid *Grid, int32_t v, const QString &Label, std::span<const double> Column)
{
    // Reduces the values of one level, one per iteration, to a row of statistics. Level index 0
    // goes to row 2, below the titles and the observed values. The order of the cells has to match
    // the titles in HeaderRow.
    const TCurveStatistics s = CurveStatistics(Column);
    const int32_t row = v + 2;
    Grid->SetCells(0, row, Label);
    Grid->SetCells(1, row, FloatToStr75(s.Mean));
    Grid->SetCells(2, row, FloatToStr75(s.Median));
    Grid->SetCells(3, row, FloatToStr75(s.Variance));
    Grid->SetCells(4, row, FloatToStr75(s.Low));
    Grid->SetCells(5, row, FloatToStr75(s.High));
}

void TSpeciesDiversity::DiversityCurve(int32_t v, const QString &Label, std::span<const double> Column)
{
    curveRow(DiversityCurveStringGrid, v, Label, Column);
}

void TSpeciesDiversity::DiversityCurveSample(int32_t v, const QString &Label, std::span<const double> Column)
{
    curveRow(DiversityCurveStringGrid, v, Label, Column);
}

void TSpeciesDiversity::DiversityCurveSample2(int32_t v, const QString &Label, std::span<const double> Column)
{
    // These statistics are of the pooled numbers of individuals, not of the diversity index.
    curveRow(DiversityCurveStringGrid2, v, Label, Column);
}

// ---- Displays --------------------------------------------------------------------------------

void TSpeciesDiversity::SetUpDisplayTitles()
{
    // Copies the row and column titles of the main grid. Only the row count is set here, so the
    // caller sets the column count of the input grid beforehand.
    TProStringGrid *main = Tarvix->MainGrid;
    for (TStringGrid *g : {InputColumnStringGrid, SimulationStringGrid}) {
        g->SetRowCount(main->RowCount());
        for (int r = 0; r < main->RowCount(); ++r) g->SetCells(0, r, main->Cells(0, r));
        for (int c = 0; c < main->ColCount(); ++c) g->SetCells(c, 0, main->Cells(c, 0));
    }
}

// A single observed value is its own average and median, and both confidence limits fall on it, so
// the same text fills four cells. Count is the label: individuals in one kind of run, samples in
// the other.
void TSpeciesDiversity::observedRow(TStringGrid *Grid, int32_t Count, double Value)
{
    const QString v = FloatToStr75(Value);
    Grid->SetCells(0, 1, IntToStr(Count) + QStringLiteral("(Obs.)"));
    Grid->SetCells(1, 1, v);
    Grid->SetCells(2, 1, v);
    Grid->SetCells(3, 1, kObservedVariance);
    Grid->SetCells(4, 1, v);
    Grid->SetCells(5, 1, v);
}

void TSpeciesDiversity::ObservedResults(int32_t Count) { observedRow(DiversityCurveStringGrid, Count, Sims.indexResult); }

void TSpeciesDiversity::ObservedResults2(int32_t Count)
{
    observedRow(DiversityCurveStringGrid2, Count, Sims.individualsCount);
}

namespace {

// Kind is joined to the titles without a space: "Diversity" gives "AverageDiversity",
// "MedianDiversity" and "VarianceDiversity". The two limits are titled alike in both grids.
void HeaderRow(TStringGrid *Grid, const char *First, const char *Kind)
{
    const QString k = QLatin1String(Kind);
    const QStringList cells{QLatin1String(First), QStringLiteral("Average") + k, QStringLiteral("Median") + k,
                            QStringLiteral("Variance") + k, QStringLiteral("95%Conf.Low"),
                            QStringLiteral("95%Conf.High")};
    for (int c = 0; c < cells.size(); ++c) Grid->SetCells(c, 0, cells[c]);
}

QString IndexName()
{
    // The order must follow IndexList, whose position also goes to Sims.Index. The clamp keeps the
    // lookup inside the table: a list with nothing selected, at -1, reads as the first name.
    static const char *const names[] = {"Species Richness", "Hurlberts PIE", "Dominance", "Shannons Diversity"};
    return QLatin1String(names[std::clamp(SpeciesDiversityOpts->IndexList->ItemIndex(), 0, 3)]);
}

} // namespace

void TSpeciesDiversity::DiversityCurveRowZero() { HeaderRow(DiversityCurveStringGrid, "Abundance", "Diversity"); }

void TSpeciesDiversity::DiversityCurveRowZeroSample() { HeaderRow(DiversityCurveStringGrid, "Sample", "Diversity"); }

void TSpeciesDiversity::DiversityCurveRowZero2() { HeaderRow(DiversityCurveStringGrid2, "Sample", "Abundance"); }

// Builds the summary text afresh and replaces the old one. Rows and columns are given without the
// titles, and the seed is CurrentSeed, the one the draws started from.
void TSpeciesDiversity::SummaryDisplay(std::span<const int32_t> Levels)
{
    TProStringGrid *main = Tarvix->MainGrid;
    const TSpeciesDiversityOpts *o = SpeciesDiversityOpts;
    QStringList s;
    s << QStringLiteral("Input file = ") + Tarvix->FileName;
    s << QStringLiteral("Rows = ") + IntToStr(main->RowCount() - 1) + QStringLiteral("; Columns = ") +
             IntToStr(main->ColCount() - 1);
    s << QStringLiteral("Iterations = ") + IntToStr(Tarvix->Iterations);
    s << QStringLiteral("Random seed = ") + IntToStr(CurrentSeed);
    // The column by the matrix's own title: in a batch, the file's.
    s << QStringLiteral("Analyzed column = ") + MainGridColumnTitle(o->CurrentColumn + 1);
    s << (Accumulation() ? QStringLiteral("Randomization algorithm = Accumulation curve")
                         : QStringLiteral("Randomization algorithm = Rarefaction curve"));
    s << (o->AbundanceLevelsGroup->ItemIndex() == lcUserDefined ? QStringLiteral("Abundance level = User-defined")
                                                                 : QStringLiteral("Abundance level = Default"));
    s << QStringLiteral("Index = ") + IndexName();
    s << QStringLiteral("ABUNDANCE LEVELS:");
    for (int32_t l : Levels) s << IntToStr(l);
    SetLines(Memo1, s);
}

// Differs from the other summary in naming no column, since all of them are used. Count is how
// many levels were run; the levels themselves are listed at the end.
void TSpeciesDiversity::SummaryDisplaySample(int32_t Count, std::span<const int32_t> Levels)
{
    TProStringGrid *main = Tarvix->MainGrid;
    const TSpeciesDiversityOpts *o = SpeciesDiversityOpts;
    QStringList s;
    s << QStringLiteral("Input file = ") + Tarvix->FileName;
    s << QStringLiteral("Rows = ") + IntToStr(main->RowCount() - 1) + QStringLiteral("; Columns = ") +
             IntToStr(main->ColCount() - 1);
    s << QStringLiteral("Iterations = ") + IntToStr(Tarvix->Iterations);
    s << QStringLiteral("Random seed = ") + IntToStr(CurrentSeed);
    s << QStringLiteral("Sample Level = ") + IntToStr(Count);
    s << (Accumulation() ? QStringLiteral("Randomization algorithm = Accumulation curve")
                         : QStringLiteral("Randomization algorithm = Rarefaction curve"));
    s << (o->SampleLevelsGroup->ItemIndex() == lcUserDefined ? QStringLiteral("Sample level = User-defined")
                                                              : QStringLiteral("Sample level = Default"));
    s << QStringLiteral("Index = ") + IndexName();
    s << QStringLiteral("SAMPLE LEVELS:");
    for (int32_t l : Levels) s << IntToStr(l);
    SetLines(Memo1, s);
}

void TSpeciesDiversity::DisplayRowTitles(TStringGrid *Grid)
{
    TProStringGrid *main = Tarvix->MainGrid;
    // Stops at the shorter of the two grids and leaves the other columns as they are.
    for (int r = 0; r < Grid->RowCount() && r < main->RowCount(); ++r) Grid->SetCells(0, r, main->Cells(0, r));
}

// ---- Files -----------------------------------------------------------------------------------

void TSpeciesDiversity::composeCurve(TStringGrid *Grid, const QString &Delimiter)
{
    // Turns the whole grid, titles and observed row included, into lines in DebugMemo, from which
    // the callers save. Trimming the right end removes trailing spaces, so a row of empty cells
    // becomes a blank line when the delimiter is a space; commas stay.
    QStringList lines;
    // A delimiter between cells, none after the last: a comma there would be a seventh, empty
    // column that the window does not show.
    for (int r = 0; r < Grid->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < Grid->ColCount(); ++c) cells << Grid->Cells(c, r);
        lines << TrimRight(cells.join(Delimiter));
    }
    SetLines(DebugMemo, lines);
}

bool TSpeciesDiversity::saveCurve(TStringGrid *Grid, const QString &Delimiter, const QString &DefaultName)
{
    SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    SaveDialog1->SetFilter(kTextFilter);
    SaveDialog1->SetFileName(DefaultName);
    // Cancelling the file dialog returns before the text is composed, so nothing is written and
    // DebugMemo keeps its old contents.
    if (!SaveDialog1->Execute()) return false;
    composeCurve(Grid, Delimiter);
    return SaveLinesReporting(DebugMemo->Lines(), SaveDialog1->FileName(), QStringLiteral("Error saving file."));
}

void TSpeciesDiversity::SaveDiversityCurveBatch()
{
    // Saves without asking: a batch has a file name derived from the data file, and the cells are
    // separated by spaces.
    composeCurve(DiversityCurveStringGrid, QStringLiteral(" "));
    SaveLinesReporting(DebugMemo->Lines(), BatchCurveFileName(Tarvix->FileName),
                       QStringLiteral("Error writing file."));
}

void TSpeciesDiversity::SuMmary1Click(TObject *) { SaveSummaryAs(SaveDialog1, Memo1); }

void TSpeciesDiversity::Spacedelimitedtxt1Click(TObject *)
{
    saveCurve(DiversityCurveStringGrid, QStringLiteral(" "), QStringLiteral("diversitycurve.txt"));
}

void TSpeciesDiversity::Commadelimitedtxt1Click(TObject *)
{
    saveCurve(DiversityCurveStringGrid, QStringLiteral(","), QStringLiteral("diversitycurve.txt"));
}

void TSpeciesDiversity::Spacedelimitedtxt2Click(TObject *)
{
    saveCurve(DiversityCurveStringGrid2, QStringLiteral(" "), QStringLiteral("abundancecurve.txt"));
}

void TSpeciesDiversity::Commadelimitedtxt2Click(TObject *)
{
    saveCurve(DiversityCurveStringGrid2, QStringLiteral(","), QStringLiteral("abundancecurve.txt"));
}

// The Excel export takes the grid itself and does not go through DebugMemo.
void TSpeciesDiversity::Excelxls1Click(TObject *) { ExportExcel->ExportTable(DiversityCurveStringGrid, 1); }

void TSpeciesDiversity::Excelxls2Click(TObject *) { ExportExcel->ExportTable(DiversityCurveStringGrid2, 1); }

// The three buttons use the menu handlers, so a change to a menu command changes its button too.
// Both curve buttons save the space delimited form.
void TSpeciesDiversity::SaveButtonClick(TObject *Sender) { SuMmary1Click(Sender); }

void TSpeciesDiversity::SaveDiversityButtonClick(TObject *Sender) { Spacedelimitedtxt1Click(Sender); }

void TSpeciesDiversity::SaveAbundanceButtonClick(TObject *Sender) { Spacedelimitedtxt2Click(Sender); }
