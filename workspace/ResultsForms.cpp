/*
 * Holds what the results windows of the analyses and the weights editors have in common. A derived
 * results window builds its pages, then its menu between BeginMenu and EndMenu; a run passes
 * through StartRun, fills the window and finishes in EndRun, or in StopRun when its data cannot be
 * taken. Input is read from Tarvix->MainGrid, and a stop is passed on through
 * Tarvix->InterruptFlag. TPairwiseResults fills its large tables while the progress window still
 * answers, so those fills can end early with false. TWeightsEditor rebuilds its tables when the
 * data file is another one.
 */
#include "workspace/ResultsForms.h"
#include "framework/grids/CellStore.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "workspace/ExcelExport.h"
#include "workspace/HistogramColumns.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

void NameAndCentre(TForm *Form, const char *Name, const QString &Caption, int Width, int Height)
{
    Form->SetName(QLatin1String(Name));
    Form->SetCaption(Caption);
    // The position places the form, so only the width and height of the bounds count.
    Form->SetPosition(poScreenCenter);
    Form->SetBounds(0, 0, Width, Height);
}

} // namespace

// P is const, but its members are references to the caller's pointers, so each assignment here
// sets a field of the calling window. The groups have to come first, as they are the parents of
// the memos that follow.
void AddEdgesPage(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption,
                  const QString &HistogramCaption, const std::array<const char *, 6> &Names, const TEdgesPage &P)
{
    AddStatisticGroups(Owner, Page, ObservedCaption, HistogramCaption, 330, P.ObservedGroup, P.HistogramGroup);
    P.Observed = NewResultMemo(Owner, P.ObservedGroup, Names[0], 6, 20, 158, 232);
    P.Low = NewResultMemo(Owner, P.HistogramGroup, Names[1], 6, 20, 100, 232);
    P.High = NewResultMemo(Owner, P.HistogramGroup, Names[2], 110, 20, 100, 232);
    P.Counts = NewResultMemo(Owner, P.HistogramGroup, Names[3], 214, 20, 100, 232);
    NameHistogramColumns(P.Low, P.High, P.Counts);
    P.Edges = NewResultMemo(Owner, Page, Names[4], 0, 0, 10, 10);
    // This memo only stores text for the page, so its 10 by 10 bounds are never seen.
    P.Edges->SetVisible(false);
    P.Block = NewResultMemo(Owner, Page, Names[5], 8, 276, 506, 160);
}

// ---- Every results window --------------------------------------------------------------------

TResultsForm::TResultsForm(TComponent *AOwner, const char *Name, const QString &Caption, int Width, int Height)
    : TForm(AOwner)
{
    NameAndCentre(this, Name, Caption, Width, Height);
}

void TResultsForm::AddPages(std::initializer_list<std::pair<TTabSheet **, QString>> Pages)
{
    PageControl1 = AddResultPages(this, Pages);
}

void TResultsForm::AddSummaryAndTime(TTabSheet *SummarySheet, TTabSheet *TimeSheet, TScrollStyle Bars, bool Hinted)
{
    // The small bounds do not matter, since alClient stretches the memo over its sheet.
    Memo1 = NewResultMemo(this, SummarySheet, "Memo1", 0, 0, 10, 10);
    Memo1->SetAlign(alClient);
    // SaveSummaryClick hands over this same memo, so what the user types into it belongs to the
    // summary that is saved.
    Memo1->SetReadOnly(false);
    Memo1->SetScrollBars(Bars);
    if (Hinted) {
        Memo1->SetHint(QStringLiteral("You can annotate and edit this output."));
        Memo1->SetShowHint(true);
    }
    TimeMemo = NewResultMemo(this, TimeSheet, "TimeMemo", 0, 0, 10, 10);
    TimeMemo->SetAlign(alClient);
}

// Has to run before AddSummaryCommand and EndMenu, which hang their entries under the Save1 and
// MainMenu1 made here.
void TResultsForm::BeginMenu()
{
    SaveDialog1 = new TSaveDialog(this);
    MainMenu1 = new TMainMenu(this);
    // Without a handler there is nothing to deduce the class from, so it is named. The entry has
    // no action of its own and only opens its submenu.
    Save1 = Command<TResultsForm>(MainMenu1->Items(), "Save1", QStringLiteral("&Save"));
}

TMenuItem *TResultsForm::AddSummaryCommand(const char *Name)
{
    return Command(Save1, Name, QStringLiteral("Su&mmary"), &TResultsForm::SaveSummaryClick);
}

// Comes after the window's own save commands, so that "&Close" is added below them.
void TResultsForm::EndMenu()
{
    Close1 = Command(Save1, "Close1", QStringLiteral("&Close"), &TResultsForm::Close1Click);
    Help1 = Command(MainMenu1->Items(), "Help1", QStringLiteral("&Help"), &TResultsForm::Help1Click);
    SetMenu(MainMenu1);
}

void TResultsForm::SaveSummaryClick(TObject *) { SaveSummaryAs(SaveDialog1, Memo1); }

void TResultsForm::Close1Click(TObject *) { Close(); }

void TResultsForm::Help1Click(TObject *) { Tarvix->RunHelp(); }

void TResultsForm::StampStart()
{
    while (TimeMemo->Lines()->Count() < 2) TimeMemo->Lines()->Add(QString());
    TimeMemo->Lines()->SetStrings(1, QStringLiteral("Start time = ") + TimeToStr(Time()));
}

void TResultsForm::StampStop() { TimeMemo->Lines()->SetStrings(0, QStringLiteral("Stop time = ") + TimeToStr(Time())); }

void TResultsForm::StartRun(const QString &Title)
{
    // Cleared before the window shows: an Abort click let through below must stop the run.
    Tarvix->InterruptFlag = false;
    StartProgress(Title);
    // Only the file's name is added, not its folder: a path ending in birds.txt gives
    // "Simulating...birds.txt".
    Progress->SetCaption(QStringLiteral("Simulating...") + ExtractFileName(Tarvix->FileName));
    // Lets the progress window paint and take clicks before the run occupies the thread.
    Application->ProcessMessages();
    StampStart();
}

bool TResultsForm::EndRun(const QString &Ses, const QString &P1, const QString &P2,
                          const std::function<bool()> &KeepGoing)
{
    // Taken before FinishResultsRun, so the stop time leaves out the fitting of the tables and the
    // writing of batch files.
    StampStop();
    PageControl1->SetActivePageIndex(0);
    return FinishResultsRun(this, Memo1, Ses, P1, P2, KeepGoing);
}

// Grid must already have its column count, which sets how many titles are copied; the corner cell
// comes along as column 0.
void TResultsForm::DisplayColumnTitles(TStringGrid *Grid)
{
    for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, 0, Tarvix->MainGrid->Cells(c, 0));
}

// Starts at row 1 because the corner cell belongs to DisplayColumnTitles. Grid must have its row
// count by then.
void TResultsForm::DisplayRowTitles(TStringGrid *Grid)
{
    for (int r = 1; r < Grid->RowCount(); ++r) Grid->SetCells(0, r, Tarvix->MainGrid->Cells(0, r));
}

void TResultsForm::StopRun(const QString &Message)
{
    if (!Message.isEmpty()) ShowMessage(Message);
    // Closing the window from code does not raise the flag as the Abort button does, so it is
    // raised here.
    Tarvix->InterruptFlag = true;
    if (Progress->Visible()) Progress->Close();
}

QStringList TResultsForm::SummaryHead(const QString &Iterations, int32_t Seed)
{
    // Row 0 and column 0 of the main grid hold titles and are not counted: a grid of 14 rows and
    // 18 columns is reported as "Rows = 13; Columns = 17".
    TProStringGrid *main = Tarvix->MainGrid;
    return {QStringLiteral("Input file = ") + Tarvix->FileName,
            QStringLiteral("Rows = ") + IntToStr(main->RowCount() - 1) + QStringLiteral("; Columns = ") +
                IntToStr(main->ColCount() - 1),
            QStringLiteral("Iterations = ") + Iterations, QStringLiteral("Random seed = ") + IntToStr(Seed)};
}

// ---- One statistic ---------------------------------------------------------------------------

void TIndexResults::StatsToStrings()
{
    // Turns the numbers of the last ShowIndex into the texts that the result lines and the summary
    // share. Observed_F_s is not among the texts made here.
    its = IntToStr(iterations_);
    s_m = FloatToStr75(MFRatios);
    s_v = FloatToStr75(VFRatios);
    fP1 = FloatToStr75(FRatioP1);
    fP2 = FloatToStr75(FRatioP2);
    s_lf = IntToStr(lFRatio);
    s_ef = IntToStr(eFRatio);
    s_gf = IntToStr(gFRatio);
    Ses_string = FloatToStr75(Ses);
}

// iterations_ and Observed_F must be set before the call. The order matters: unpacking fills the
// numbers and the histogram texts, StatsToStrings formats those numbers, and only then can the
// result lines be put together from s_m, s_v, fP1 and fP2.
void TIndexResults::ShowIndex(std::span<double> Values)
{
    UnpackResultBlock(RealResultBlock(Values, iterations_, Observed_F), MFRatios, VFRatios, FRatioP1, FRatioP2, lFRatio,
                      eFRatio, gFRatio, Ses, obsFRatio, hstFRatio, hstFRatio2);
    ShowHistogram(page_, obsFRatio, Observed_F_s, hstFRatio, hstFRatio2);
    StatsToStrings();
    SetMemoLines(page_.Block, ResultLines(QStringLiteral("Observed index = "), Observed_F_s,
                                          QStringLiteral("Mean of simulated indices = "), s_m,
                                          QStringLiteral("Variance of simulated indices = "), s_v, fP1, fP2));
}

// Uses the texts left by the last ShowIndex, so it belongs after it; the matrix is read from the
// main grid at the time of the call.
QStringList TIndexResults::IndexSummaryLines() const
{
    QStringList s;
    s << SummaryRule() << QString() << QStringLiteral("INDEX");
    // The leading :: reaches the free function of the same name, which this member would otherwise
    // hide.
    s << ::IndexSummaryLines(Observed_F_s, s_m, s_v, fP1, fP2, s_lf, s_ef, s_gf, Ses_string, hstFRatio, hstFRatio2);
    s << SummaryRule() << QString() << QStringLiteral("INPUT MATRIX:") << QString();
    s << GridTextLines(Tarvix->MainGrid);
    return s;
}

// ---- The pair tables -------------------------------------------------------------------------

TPairwiseResults::TPairwiseResults(TComponent *AOwner, const char *Name, const QString &Caption, const QString &First,
                                   const QString &Second)
    : TResultsForm(AOwner, Name, Caption, 720, 520)
{
    // Sets the sheet fields through their addresses, so it must come before the grids below, which
    // take those sheets as parents. The two OwnPages sheets are left for the derived window to
    // fill.
    AddPages({{&InputSheet, QStringLiteral("Input Matrix")},
              {&SimulationSheet, QStringLiteral("Simulation")},
              {&PairwiseSheet, QStringLiteral("Pairwise")},
              {&PairwiseColumnSheet, QStringLiteral("Pairwise Column")},
              {&OwnPages[0], First},
              {&OwnPages[1], Second},
              {&SummarySheet, QStringLiteral("Summary")},
              {&TimeSheet, QStringLiteral("Time")}});
    InputGrid = NewResultGrid(this, InputSheet, "InputGrid");
    SimulationLabel = new TLabel(this);
    SimulationLabel->SetParent(SimulationSheet);
    SimulationLabel->SetAlign(alTop);
    SimulationLabel->SetCaption(QStringLiteral("simulated matrix"));
    SimulationGrid = NewResultGrid(this, SimulationSheet, "SimulationGrid");
    ResponseGrid = NewResultGrid(this, PairwiseSheet, "ResponseGrid");
    ProStringGrid1 = new TProStringGrid(this);
    ProStringGrid1->SetName(QStringLiteral("ProStringGrid1"));
    ProStringGrid1->SetParent(PairwiseColumnSheet);
    ProStringGrid1->SetAlign(alClient);
    ProStringGrid1->SetColCount(3);
    // Each row of this table is a pair, with no titles among its cells, so nothing is fixed.
    ProStringGrid1->SetFixedRows(0);
    ProStringGrid1->SetFixedCols(0);
    // The focus enters the table on the first pair, not where the fixed cells once ended.
    ProStringGrid1->SetCol(0);
    ProStringGrid1->SetRow(0);
    // A row's value is read with the two species of its pair; there is no title row.
    SetAccessibleTitles(ProStringGrid1, 2, 0);
}

void TPairwiseResults::NamePairColumns(const QString &ValueTitle)
{
    // The names stand in for the title row the table does not have; ValueTitle changes with the
    // index the run used.
    SetAccessibleColumnTitles(ProStringGrid1, {QStringLiteral("Species A"), QStringLiteral("Species B"), ValueTitle});
}

void TPairwiseResults::AddSummaryAndMenu()
{
    AddSummaryAndTime(SummarySheet, TimeSheet, ssBoth);
    BeginMenu();
    Summary1 = AddSummaryCommand("Summary1");
    // The handler's type is spelled out so that Command can deduce the class even for Pairwise1
    // and PairwiseColumn1, which pass no handler because they only open a submenu.
    const auto add = [this](TMenuItem *Parent, const char *Name, const QString &Caption,
                            void (TPairwiseResults::*Handler)(TObject *) = nullptr) {
        return Command(Parent, Name, Caption, Handler);
    };
    Pairwise1 = add(Save1, "Pairwise1", QStringLiteral("&Pairwise"));
    PairwiseSpace1 = add(Pairwise1, "PairwiseSpace1", QStringLiteral("Space delimited (.txt)"),
                         &TPairwiseResults::PairwiseSpace1Click);
    PairwiseComma1 = add(Pairwise1, "PairwiseComma1", QStringLiteral("Comma delimited (.txt)"),
                         &TPairwiseResults::PairwiseComma1Click);
    PairwiseExcel1 = add(Pairwise1, "PairwiseExcel1", QStringLiteral("Excel (.xls)"),
                         &TPairwiseResults::PairwiseExcel1Click);
    PairwiseColumn1 = add(Save1, "PairwiseColumn1", QStringLiteral("Pairwise &Column"));
    PairwiseColumnSpace1 = add(PairwiseColumn1, "PairwiseColumnSpace1", QStringLiteral("Space delimited (.txt)"),
                               &TPairwiseResults::PairwiseColumnSpace1Click);
    PairwiseColumnComma1 = add(PairwiseColumn1, "PairwiseColumnComma1", QStringLiteral("Comma delimited (.txt)"),
                               &TPairwiseResults::PairwiseColumnComma1Click);
    PairwiseColumnExcel1 = add(PairwiseColumn1, "PairwiseColumnExcel1", QStringLiteral("Excel (.xls)"),
                               &TPairwiseResults::PairwiseColumnExcel1Click);
    EndMenu();
}

// Copies the titles along with the data, since it starts at row 0 and column 0.
bool TPairwiseResults::InputGridDisplay()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const int C = main->ColCount();
    InputGrid->SetColCount(C);
    InputGrid->SetRowCount(main->RowCount());
    for (int r = 0; r < main->RowCount(); ++r) {
        // A stop leaves the grid at its full size with only the rows before r written, so false
        // has to end the caller's work on the window too.
        if (!KeepAnswering()) return false;
        std::vector<QString> row(static_cast<size_t>(C));
        for (int c = 0; c < C; ++c) row[static_cast<size_t>(c)] = main->Cells(c, r);
        // The row goes in with one call and its texts are moved, which spares a grid update for
        // each cell.
        InputGrid->SetRowTexts(r, std::move(row));
    }
    return true;
}

bool TPairwiseResults::SimulationGridDisplay(int Cols, int Rows, const std::function<QString(int c, int r)> &Text)
{
    TProStringGrid *main = Tarvix->MainGrid;
    // The grid takes the main grid's shape even when the simulated matrix is smaller.
    const int C = main->ColCount(), R = main->RowCount();
    SimulationGrid->SetColCount(C);
    SimulationGrid->SetRowCount(R);
    for (int r = 0; r < R; ++r) {
        if (!KeepAnswering()) return false;
        std::vector<QString> row(static_cast<size_t>(C));
        // Cols and Rows count the title margin: with Cols at 5, Text is asked for columns 1 to 4,
        // and column 5 of a wider main grid stays empty below its title. Text is never called for
        // row 0 or column 0.
        for (int c = 0; c < C; ++c)
            if (r == 0 || c == 0) row[static_cast<size_t>(c)] = main->Cells(c, r);
            else if (c < Cols && r < Rows) row[static_cast<size_t>(c)] = Text(c, r);
        SimulationGrid->SetRowTexts(r, std::move(row));
    }
    return true;
}

// SimulationInterrupted is asked only while AnsweringRun is set, so a table filled at another time
// runs to its end.
bool TPairwiseResults::KeepAnswering() { return !AnsweringRun || !SimulationInterrupted(); }

// Progress must exist by now. The flag is a plain bool, not a count, so two of these must not
// overlap on one form: the first to end would clear it for both.
TPairwiseResults::TTablesEnd::TTablesEnd(TPairwiseResults *Form) : form_(Form)
{
    form_->AnsweringRun = true;
    Progress->SetStage(QStringLiteral("Building the result tables..."));
}

// Runs on each way out of the scope, an early return after a stop or an exception included, so the
// flag cannot stay set after the run. The form has to outlive this object.
TPairwiseResults::TTablesEnd::~TTablesEnd() { form_->AnsweringRun = false; }

bool TPairwiseResults::EndAnsweringRun(const QString &Ses, const QString &P1, const QString &P2)
{
    // The callback can report a stop only while a TTablesEnd lives; without one KeepAnswering
    // returns true each time.
    return EndRun(Ses, P1, P2, [this] { return KeepAnswering(); });
}

// ResponseGrid must be filled first, with the value of pair a, b in column b of row a, where a <
// b. Pairs must equal the number of pairs the loops visit: 4 species give R = 5 and the rows 1-2,
// 1-3, 1-4, 2-3, 2-4, 3-4, so 6.
bool TPairwiseResults::PairColumnDisplay(int32_t Pairs)
{
    const int R = Tarvix->MainGrid->RowCount();
    ProStringGrid1->SetColCount(3);
    // Keeps one row when there are no pairs; the loops then write nothing into it.
    ProStringGrid1->SetRowCount(std::max(Pairs, 1));
    ProStringGrid1->SetFixedRows(0);
    ProStringGrid1->SetFixedCols(0);
    // Millions of pairs: each row is made whole and moved in, its texts shared with the pair table.
    const auto text = [](const TGridCellStore::TRowTexts &Row, TStringGrid *Grid, int c, int r) {
        // A stored row can hold fewer texts than the grid has columns. A column past Count is
        // asked of the grid when Beyond is set, and is empty otherwise.
        return c < Row.Count ? Row.Texts[c] : Row.Beyond ? Grid->Cells(c, r) : QString();
    };
    // Runs on across all values of a, so the pairs of one species follow directly on those of the
    // species before it.
    int i = 0;
    for (int a = 1; a < R - 1; ++a) {
        if (!KeepAnswering()) return false;
        // Taken after the window answered: a row's texts hold only until the grid is next written.
        const TGridCellStore::TRowTexts titles = ResponseGrid->StoredRowTexts(0);
        const TGridCellStore::TRowTexts row = ResponseGrid->StoredRowTexts(a);
        // The same for the whole inner loop, so it is fetched once for each a.
        const QString species = text(row, ResponseGrid, 0, a);
        for (int b = a + 1; b < R; ++b, ++i)
            ProStringGrid1->SetRowTexts(i, {species, text(titles, ResponseGrid, b, 0), text(row, ResponseGrid, b, a)});
    }
    return true;
}

// False stands for a cancelled dialog as well as for a failed save; the click handlers ignore the
// result, as the user has already seen the outcome.
bool TPairwiseResults::saveGrid(TStringGrid *Grid, bool Comma)
{
    // The summary command uses the same dialog, so title, filter and file name are set again at
    // each save.
    SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    SaveDialog1->SetFilter(QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*"));
    SaveDialog1->SetFileName(QStringLiteral("pairwise.txt"));
    if (!SaveDialog1->Execute()) return false;
    try {
        return Comma ? Tarvix->SaveGridToFileComma(Grid, SaveDialog1->FileName())
                     : Tarvix->SaveGridToFile(Grid, SaveDialog1->FileName());
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
        return false;
    }
}

void TPairwiseResults::PairwiseSpace1Click(TObject *) { saveGrid(ResponseGrid, false); }

void TPairwiseResults::PairwiseComma1Click(TObject *) { saveGrid(ResponseGrid, true); }

void TPairwiseResults::PairwiseColumnSpace1Click(TObject *) { saveGrid(ProStringGrid1, false); }

void TPairwiseResults::PairwiseColumnComma1Click(TObject *) { saveGrid(ProStringGrid1, true); }

// The 1 goes with a table that has a title row and column, the 0 below with one that has neither.
void TPairwiseResults::PairwiseExcel1Click(TObject *) { ExportExcel->ExportTable(ResponseGrid, 1); }

void TPairwiseResults::PairwiseColumnExcel1Click(TObject *) { ExportExcel->ExportTable(ProStringGrid1, 0); }

// ---- The weights editors ---------------------------------------------------------------------

TWeightsEditor::TWeightsEditor(TComponent *AOwner, const char *Name, const QString &Caption, int Width, int Height)
    : TForm(AOwner)
{
    NameAndCentre(this, Name, Caption, Width, Height);
}

// Called by the derived editor once its tables exist, because the OnShow set at the end leads to
// its FormShow.
void TWeightsEditor::AddMenu()
{
    OpenDialog1 = new TOpenDialog(this);
    SaveDialog1 = new TSaveDialog(this);

    MainMenu1 = new TMainMenu(this);
    TMenuItem *root = MainMenu1->Items();
    auto add = [&](const char *Name, const QString &Caption, void (TWeightsEditor::*Handler)(TObject *)) {
        return AddMenuCommand(this, root, Name, Caption, Handler);
    };
    // Apart from Help1Click these handlers are virtual, and a call through a member pointer still
    // finds the override, so each entry reaches the derived editor's own version.
    OpenWeights1 = add("OpenWeights1", QStringLiteral("&Open weights"), &TWeightsEditor::OpenWeights1Click);
    SaveWeights1 = add("SaveWeights1", QStringLiteral("&Save weights"), &TWeightsEditor::SaveWeights1Click);
    Help1 = add("Help1", QStringLiteral("&Help"), &TWeightsEditor::Help1Click);
    Help1->SetShortCut(ShortCut(VK_F1, TShiftState{}));
    ResetDefaults1 = add("ResetDefaults1", QStringLiteral("Reset &Defaults"), &TWeightsEditor::ResetDefaults1Click);
    UseNewWeights1 = add("UseNewWeights1", QStringLiteral("&Use new weights"), &TWeightsEditor::UseNewWeights1Click);
    SetMenu(MainMenu1);

    // The main window may not exist yet. FirstTime is still true, so the first FollowDataFile
    // rebuilds the tables whatever name is stored here.
    if (Tarvix) CurrentFile = Tarvix->FileName;
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
}

void TWeightsEditor::FollowDataFile()
{
    // Weights edited for the current data file survive closing and showing the editor again; a
    // different file name, or the first call, replaces them with fresh tables.
    if (!FirstTime && Tarvix->FileName == CurrentFile) return;
    FirstTime = false;
    CurrentFile = Tarvix->FileName;
    RebuildTables();
}

bool TWeightsEditor::ReadWeightsFile(QByteArray &Bytes)
{
    OpenDialog1->SetFilter(QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*"));
    return ReadChosenFile(OpenDialog1, Bytes);
}

bool TWeightsEditor::AskWeightsFileName()
{
    SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    SaveDialog1->SetFilter(QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*"));
    // The index counts from 1, so this selects the text files.
    SaveDialog1->SetFilterIndex(1);
    SaveDialog1->SetFileName(QStringLiteral("weights.txt"));
    return SaveDialog1->Execute();
}

void TWeightsEditor::FitNames(TStringGrid *Grid)
{
    // Room for the text margins the grid draws on either side, and its line.
    constexpr int margins = 8;
    // TextWidth measures in the canvas's font, which has to be the grid's own for the widths to
    // fit what is drawn.
    Grid->Canvas()->Font()->Assign(Grid->Font());
    // The default width is the lower limit: with a default of 64, a longest text of 90 gives 98,
    // while one of 50 would need 58 and leaves 64. The title in row 0 is measured too.
    int width = Grid->DefaultColWidth();
    for (int r = 0; r < Grid->RowCount(); ++r)
        width = std::max(width, Grid->Canvas()->TextWidth(Grid->Cells(0, r)) + margins);
    Grid->SetColWidths(0, width);
}

void TWeightsEditor::BuildWeightsTable(TStringGrid *Grid, const QString &Title, const QStringList &Names)
{
    // A file read before may have left more columns, and its names fixed.
    Grid->SetColCount(2);
    Grid->SetFixedCols(0);
    // One row more than there are names, for the title: 3 names make 4 rows, and row r takes
    // Names[r - 1].
    Grid->SetRowCount(static_cast<int>(Names.size()) + 1);
    Grid->SetCells(0, 0, Title);
    Grid->SetCells(1, 0, QStringLiteral("Weights"));
    for (int r = 1; r < Grid->RowCount(); ++r) {
        Grid->SetCells(0, r, Names[r - 1]);
        Grid->SetCells(1, r, QStringLiteral("1.0"));
    }
    // A grid needs a row that is not fixed, so with no names the title row is not fixed here.
    if (Grid->RowCount() > 1) Grid->SetFixedRows(1);
    // Comes last because it measures the texts just written.
    FitNames(Grid);
}

bool TWeightsEditor::SaveWeightsTable(TStringGrid *Grid)
{
    if (!AskWeightsFileName()) return false;
    try {
        // SaveGridToFile can fail in two ways: its own false is passed on as it is, while an
        // exception gets the message below and then false.
        return Tarvix->SaveGridToFile(Grid, SaveDialog1->FileName());
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
    }
    return false;
}

// An exception from RunHelp ends here without a message, and the editor stays open with its tables
// as they were.
void TWeightsEditor::Help1Click(TObject *)
{
    try {
        Tarvix->RunHelp();
    } catch (const Exception &) {
    }
}
