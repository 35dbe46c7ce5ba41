// The chi-square run and its results window.
#include "models/standard/ChiSquareMain.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "models/standard/ChiSquareOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <cmath>

// Compares the chi-square statistic of an observed count table with those of tables randomized
// from the expected matrix's totals. Init checks the dialog's input, InitMatrices loads the
// observed and expected tables, and each iteration refills S_Mat by the chosen method and measures
// it against the same E_Mat. Observed and simulated statistics both pass through RVar, so each has
// to be copied out before the next is computed. The result pages are filled only after the last
// iteration, from the final S_Mat and the collected list.
TChiSquareShell *ChiSquareShell = nullptr;

namespace {

// The sizes are set first so that every source cell, the title row and column included, has a
// place in Dest.
void CopyGrid(const TStringGrid *Source, TStringGrid *Dest)
{
    Dest->SetRowCount(Source->RowCount());
    Dest->SetColCount(Source->ColCount());
    for (int r = 0; r < Source->RowCount(); ++r)
        for (int c = 0; c < Source->ColCount(); ++c) Dest->SetCells(c, r, Source->Cells(c, r));
}

} // namespace

TChiSquareShell::TChiSquareShell(TComponent *AOwner)
    : TIndexResults(AOwner, "ChiSquareShell", QStringLiteral("Tarvix Professional: Chi-square Results"), 640, 520)
{
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&ExpectedSheet, QStringLiteral("Expected Matrix")},
              {&SimulationSheet, QStringLiteral("Simulated Matrix")},
              {&ChiSquareSheet, QStringLiteral("Chi-square")},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});
    InputGrid = NewResultGrid(this, InputSheet, "InputGrid");
    InputGrid->SetHint(QStringLiteral("Original data matrix"));
    ExpectedGrid = NewResultGrid(this, ExpectedSheet, "ExpectedGrid");
    ExpectedGrid->SetHint(QStringLiteral("Original data matrix"));
    SimulationGrid = NewResultGrid(this, SimulationSheet, "SimulationGrid");
    SimulationGrid->SetHint(QStringLiteral("Most recent simulated matrix"));
    SimulationGrid->SetFixedCols(0);
    // Column 0 still carries the row titles although it is no longer fixed, so the title row and
    // column are declared separately for accessibility.
    SetAccessibleTitles(SimulationGrid, 1, 1);
    page_ = AddStatisticPage(this, ChiSquareSheet, QStringLiteral("Observed index"), "ObservedChiSquareMemo",
                             "ChiSquareHistogramMemo", "ChiSquareHistogramMemo2", "ChiSquareMemo");
    ObservedGroup = page_.ObservedGroup;
    HistogramGroup = page_.HistogramGroup;
    ObservedChiSquareMemo = page_.Observed;
    ChiSquareHistogramMemo = page_.Edges;
    ChiSquareHistogramMemo2 = page_.Counts;
    ChiSquareMemo = page_.Block;
    AddSummaryAndTime(SummarySheet, TimeSheet);

    BeginMenu();
    Summary1 = AddSummaryCommand("Summary1");
    EndMenu();
}

// ---- The run ---------------------------------------------------------------------------------

bool TChiSquareShell::Init()
{
    // Returns false in every case, so a caller can report and leave Init in one statement. With an
    // empty reason the message is the prefix alone.
    const auto refuseExpected = [](const QString &Why) {
        ShowMessage(QStringLiteral("Expected Grid 0 error: ") + Why);
        if (Progress && Progress->Visible()) Progress->Close();
        Tarvix->BringToFront();
        return false;
    };
    TStringGrid *expected = ChiSquareOpts->ExpectedGrid;
    // A cell that is no number is refused like one that is not positive, and named.
    if (const QString why = ExpectedMatrixRefusal(expected); !why.isEmpty()) return refuseExpected(why);
    // Comes after the test for unreadable cells, so this one deals with numbers. The expected
    // values have to be positive because a chi-square term divides by its expected value.
    if (!CheckPositiveReals(expected)) return refuseExpected(QString());
    TProStringGrid *main = Tarvix->MainGrid;
    // InitMatrices reads both grids with the same column and row numbers, which is valid only when
    // their sizes agree.
    if (expected->RowCount() != main->RowCount() || expected->ColCount() != main->ColCount()) {
        ShowMessage(QStringLiteral("Expected Row/Col counts <> Input Row/Col counts."));
        return false;
    }
    if (!TakeIterations(iterations_)) return false;
    CurrentSeed = SeedFromEdit(ChiSquareOpts->RandomSeedEdit);
    return true;
}

bool TChiSquareShell::InitMatrices()
{
    TProStringGrid *main = Tarvix->MainGrid;
    TStringGrid *expected = ChiSquareOpts->ExpectedGrid;
    // The title row and column are left out: a grid of 4 columns and 3 rows gives Maxc = 3 and
    // Maxr = 2. The matrices count from 0 with the column first, so grid cell (3, 2) is stored at
    // [2][1].
    Maxc = main->ColCount() - 1;
    Maxr = main->RowCount() - 1;
    O_Mat = Matrix(Maxc, Maxr);
    S_Mat = Matrix(Maxc, Maxr);
    E_Mat = Real_Matrix(Maxc, Maxr);
    TDataCellReader cells{main};
    for (int32_t c = 1; c <= Maxc; ++c)
        for (int32_t r = 1; r <= Maxr; ++r) {
            O_Mat[c - 1][r - 1] = cells.Count(c, r);
            // Checked positive by Init.
            E_Mat[c - 1][r - 1] = StrToFloat(expected->Cells(c, r));
        }
    // An unreadable count does not break the loop; the reader holds the refusal until this test,
    // which comes before any statistic is computed.
    if (!cells.Refusal.isEmpty()) {
        StopRun(cells.Refusal);
        return false;
    }
    return true;
}

void TChiSquareShell::CalculateChiSquare_Observed() { RVar = ChiSquareStatistic(O_Mat, E_Mat, Maxc, Maxr); }

void TChiSquareShell::CalculateChiSquare_Simulated() { RVar = ChiSquareStatistic(S_Mat, E_Mat, Maxc, Maxr); }

// The number line has to be built before rows_ is assigned from it; RandomizeMatrix later uses
// both. The columns follow the same order.
void TChiSquareShell::SetUpProportionalRows()
{
    ProportionLine(ChiSquareOpts->IntegerRowTotal, SpeciesNumberLine);
    rows_.Assign(SpeciesNumberLine);
}

void TChiSquareShell::SetUpProportionalColumns()
{
    ProportionLine(ChiSquareOpts->IntegerColTotal, SitesNumberLine);
    cols_.Assign(SitesNumberLine);
}

void TChiSquareShell::SimulationOptions()
{
    // A choice that is neither columns nor rows falls to the whole-matrix method.
    switch (ChiSquareOpts->RandomizationGroup->ItemIndex()) {
    case cmRandomizeColumns: RandomizeColumns(); break;
    case cmRandomizeRows: RandomizeRows(); break;
    default: RandomizeMatrix(); break;
    }
}

void TChiSquareShell::RandomizeMatrix()
{
    // Of the three methods this is the one handed context_, so it can see the interrupt flag
    // during a draw; for the other two the flag is tested between draws.
    RandomizeMatrixUnits(S_Mat, rows_, cols_, SpeciesNumberLine, SitesNumberLine, ChiSquareOpts->IntegerMatrixTotal,
                         context_, slice_);
}

void TChiSquareShell::RandomizeColumns() { RandomizeColumnTotals(S_Mat, ChiSquareOpts->IntegerColTotal, Maxr); }

void TChiSquareShell::RandomizeRows() { RandomizeRowTotals(S_Mat, ChiSquareOpts->IntegerRowTotal, Maxc); }

void TChiSquareShell::Run()
{
    if (!Init()) {
        // Init said what is wrong in its own box: one box for one refusal.
        Tarvix->InterruptFlag = true;
        return;
    }
    if (!InitMatrices()) return;
    CalculateChiSquare_Observed();
    // Has to be saved now, because the first simulated table overwrites RVar.
    Observed_F = RVar;
    Observed_F_s = FloatToStr75(Observed_F);
    SetUpProportionalRows();
    SetUpProportionalColumns();
    // The totals must describe this table: a table changed since the dialog computed them
    // would place counts by another table's margins.
    if (ChiSquareOpts->IntegerRowTotal.size() != static_cast<size_t>(Maxr) ||
        ChiSquareOpts->IntegerColTotal.size() != static_cast<size_t>(Maxc)) {
        ShowMessage(QStringLiteral("Expected Row/Col counts <> Input Row/Col counts."));
        Tarvix->InterruptFlag = true;
        return;
    }

    StartProgress(QStringLiteral("Chi-square"));
    Progress->SetCaption(QStringLiteral("Simulating...") + ExtractFileName(Tarvix->FileName));
    Application->ProcessMessages();
    // Clears a stop left by an earlier refusal or run, which would otherwise end this run at its
    // first test of the flag.
    Tarvix->InterruptFlag = false;
    // The context holds the address of the flag, not a copy, so a stop raised while messages are
    // processed reaches a draw already under way.
    context_.InterruptFlag = &Tarvix->InterruptFlag;
    context_.ProcessMessages = [] { Application->ProcessMessages(); };
    context_.ShowMessage = [](const QString &Text) { ShowMessage(Text); };
    StampStart();

    std::vector<double> list(static_cast<size_t>(iterations_));
    const bool saveMatrices = ChiSquareOpts->SaveMatrixCheckBox->Checked();
    for (int32_t k = 0; k < iterations_; ++k) {
        if (SimulationInterrupted()) return;
        SimulationOptions();
        // Tested again after the draw, as a stop during it can leave S_Mat incomplete; such a
        // table is neither measured nor saved.
        if (Tarvix->InterruptFlag) {
            Progress->Close();
            return;
        }
        CalculateChiSquare_Simulated();
        list[static_cast<size_t>(k)] = RVar;
        Progress->StepIteration();
        if (saveMatrices) {
            try {
                // Saved tables are numbered from 1, while the list of statistics is filled from
                // index 0.
                Tarvix->SaveSimulation_4(k + 1, 0, S_Mat);
            } catch (const Exception &E) {
                // A failed save ends the whole run: progress closes first, then the failure is
                // reported, and no result page is filled.
                Progress->Close();
                Tarvix->SimulationSaveFailed(E);
                return;
            }
        }
    }
    Progress->Flush();

    ShowIndex(list);
    InputGridDisplay();
    ExpectedGridDisplay();
    SimulationDisplay();
    // The titles follow SimulationDisplay, which gives the grid its size and writes only the cells
    // from row 1 and column 1 on.
    DisplayColumnTitles(SimulationGrid);
    DisplayRowTitles(SimulationGrid);
    SummaryDisplay();
    EndRun(Ses_string, fP1, fP2);
}

// ---- Displays --------------------------------------------------------------------------------

void TChiSquareShell::InputGridDisplay() { CopyGrid(Tarvix->MainGrid, InputGrid); }

void TChiSquareShell::ExpectedGridDisplay() { CopyGrid(ChiSquareOpts->ExpectedGrid, ExpectedGrid); }

void TChiSquareShell::SimulationDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    SimulationGrid->SetRowCount(main->RowCount());
    SimulationGrid->SetColCount(main->ColCount());
    for (int32_t c = 1; c <= Maxc; ++c)
        for (int32_t r = 1; r <= Maxr; ++r) SimulationGrid->SetCells(c, r, IntToStr(S_Mat[c - 1][r - 1]));
}

void TChiSquareShell::SummaryDisplay()
{
    QStringList s = SummaryHead(its, CurrentSeed);
    s << IndexSummaryLines();
    s << SummaryRule() << QString() << QStringLiteral("EXPECTED MATRIX:") << QString();
    // Reads the results window's own copy, so ExpectedGridDisplay has to run before the summary;
    // otherwise the text would show what that grid held before.
    s << GridTextLines(ExpectedGrid);
    SetMemoLines(Memo1, s);
}
