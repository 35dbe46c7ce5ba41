// The histogram editor of the size overlap options and its pool-size dialog.
#include "models/overlap_diversity/SizeOverlapHistogram.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/SysUtils.h"
#include "models/overlap_diversity/SizeOverlapOpts.h"
#include "models/overlap_diversity/SizeOverlapSims.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

#include <QByteArray>
#include <cmath>
#include <span>
#include <utility>

// Edits the species table the size overlap analysis draws from: a name, a size and a colonization
// weight per row, under a title row. The editor form fills the table from the main grid or a
// chosen file, and its Change button opens a second, modal form that asks for the number of
// species. The two forms exchange that number through the text Tarvix->SpeciesPool, and the editor
// then sizes the grid to one row more than it. Nothing is copied when the user accepts the table:
// SizeHistogramTable reads sizes and weights straight from the editor's grid.
TSizeOverLapUD3 *SizeOverLapUD3 = nullptr;
TSizeOverLapUD4 *SizeOverLapUD4 = nullptr;

namespace {

// Pools of this size or more do not fit the analysis.
constexpr int32_t PoolLimit = 241101;

void TitleRow(TStringGrid *G)
{
    G->SetCells(0, 0, QStringLiteral("Species"));
    G->SetCells(1, 0, QStringLiteral("Size"));
    G->SetCells(2, 0, QStringLiteral("Colonization Weight"));
}

// Call it after every change of the row count. A pool of 0 leaves the title row alone in the grid,
// and a grid cannot fix its only row, so that case gets no fixed row.
void FixTitleRow(TStringGrid *G)
{
    G->SetFixedCols(0);
    G->SetFixedRows(G->RowCount() > 1 ? 1 : 0);
}

} // namespace

TSizeOverLapUD3::TSizeOverLapUD3(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("SizeOverLapUD3"));
    SetCaption(QStringLiteral("Tarvix Professional: User-defined histogram"));
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poDesktopCenter);
    SetBounds(0, 0, 420, 460);

    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetParent(this);
    Panel2->SetAlign(alTop);
    Panel2->SetHeight(40);
    Panel2->SetCaption(QString());
    Label1 = new TLabel(this);
    Label1->SetParent(Panel2);
    Label1->SetCaption(QStringLiteral("Number of species in source pool:"));
    Label1->SetBounds(10, 12, 220, 17);
    SpeciesPoolLabel = new TLabel(this);
    SpeciesPoolLabel->SetName(QStringLiteral("SpeciesPoolLabel"));
    SpeciesPoolLabel->SetParent(Panel2);
    // Only a placeholder: both branches of FormShow replace it with the current pool.
    SpeciesPoolLabel->SetCaption(QStringLiteral("30"));
    SpeciesPoolLabel->SetBounds(236, 12, 70, 17);
    Button1 = new TButton(this);
    Button1->SetName(QStringLiteral("Button1"));
    Button1->SetParent(Panel2);
    Button1->SetCaption(QStringLiteral("&Change "));
    Button1->SetBounds(310, 7, 90, 26);

    SpeciesHistogramGrid = new TStringGrid(this);
    SpeciesHistogramGrid->SetName(QStringLiteral("SpeciesHistogramGrid"));
    SpeciesHistogramGrid->SetParent(this);
    SpeciesHistogramGrid->SetAlign(alClient);
    SpeciesHistogramGrid->SetColCount(3);
    SpeciesHistogramGrid->SetFixedCols(0);
    // The species title the sizes and weights, though they are not fixed.
    SetAccessibleTitles(SpeciesHistogramGrid, 1, 1);
    SpeciesHistogramGrid->SetScrollBars(ssVertical);
    SpeciesHistogramGrid->SetOptions(SpeciesHistogramGrid->Options() + goEditing);
    SpeciesHistogramGrid->SetColWidths(2, 140);
    TitleRow(SpeciesHistogramGrid);

    OpenDialog1 = new TOpenDialog(this);
    SaveDialog1 = new TSaveDialog(this);

    MainMenu1 = new TMainMenu(this);
    TMenuItem *root = MainMenu1->Items();
    // Without a Handler the item runs no command of its own, as for File1, which only holds Open1
    // and Save1.
    auto add = [this](TMenuItem *Parent, const char *Name, const QString &Caption,
                      void (TSizeOverLapUD3::*Handler)(TObject *) = nullptr) {
        return AddMenuCommand(this, Parent, Name, Caption, Handler);
    };
    File1 = add(root, "File1", QStringLiteral("&File"));
    Open1 = add(File1, "Open1", QStringLiteral("&Open histogram"), &TSizeOverLapUD3::Open1Click);
    Save1 = add(File1, "Save1", QStringLiteral("&Save histogram"), &TSizeOverLapUD3::Save1Click);
    Help1 = add(root, "Help1", QStringLiteral("&Help"));
    Usehistogram1 = add(root, "Usehistogram1", QStringLiteral("&Use histogram"), &TSizeOverLapUD3::Usehistogram1Click);
    ResetDefaults1 = add(root, "ResetDefaults1", QStringLiteral("Reset &Defaults"), &TSizeOverLapUD3::ResetDefaults1Click);
    SetMenu(MainMenu1);

    Button1->OnClick = [this](TObject *Sender) { Button1Click(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    // The form can be built before the main window exists, but FormShow and the commands use
    // Tarvix untested, so it must exist by the time the form is shown.
    if (Tarvix) CurrentFile = Tarvix->FileName;
}

// A first show, or a data file other than the one seen last, discards the table for the defaults.
// Otherwise the user's entries stay and SetNew only fits the row count to the pool.
void TSizeOverLapUD3::FormShow(TObject *)
{
    if (FirstTime || CurrentFile != Tarvix->FileName) {
        FirstTime = false;
        CurrentFile = Tarvix->FileName;
        SetDefaults();
        SpeciesPoolLabel->SetCaption(Tarvix->SpeciesPool);
    } else {
        SetNew();
    }
}

// Rebuilds the table from the main grid and sets the pool to match: 31 grid rows, title included,
// give a pool of "30". Sizes come from the analysed column, and each weight starts at 1.0.
void TSizeOverLapUD3::SetDefaults()
{
    TProStringGrid *main = Tarvix->MainGrid;
    Tarvix->SpeciesPool = IntToStr(main->RowCount() - 1);
    SpeciesPoolLabel->SetCaption(Tarvix->SpeciesPool);
    const int c = SizeOverlapOpts ? SizeOverlapOpts->AnalysedColumn() : 1;
    TStringGrid *g = SpeciesHistogramGrid;
    g->SetColCount(3);
    g->SetRowCount(main->RowCount());
    for (int r = 1; r < g->RowCount(); ++r) {
        g->SetCells(0, r, main->Cells(0, r));
        // An analysed column outside the main grid's data columns leaves the sizes empty instead
        // of reading a cell that isn't there.
        g->SetCells(1, r, c >= 1 && c < main->ColCount() ? main->Cells(c, r) : QString());
        g->SetCells(2, r, QStringLiteral("1.0"));
    }
    // Opening a file replaces the title row as well, so the titles are written again here.
    TitleRow(g);
    FixTitleRow(g);
}

// Fits the grid to Tarvix->SpeciesPool without touching the rows that remain. Going from a pool of
// 30 to 50 takes the grid from 31 to 51 rows and blanks rows 31 to 50; a smaller pool cuts rows
// off the end.
void TSizeOverLapUD3::SetNew()
{
    SpeciesPoolLabel->SetCaption(Tarvix->SpeciesPool);
    TStringGrid *g = SpeciesHistogramGrid;
    const int oldRows = g->RowCount();
    // The clamp holds the pool to 0 to 241100 whatever the text says; the added 1 is the title
    // row.
    const int rows = std::clamp(LeadingInt(SpeciesPoolLabel->Caption()), 0, PoolLimit - 1) + 1;
    g->SetRowCount(rows);
    // The grid keeps the texts of rows it no longer shows; a new row must start empty.
    for (int r = oldRows; r < rows; ++r)
        for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QString());
    FixTitleRow(g);
}

void TSizeOverLapUD3::Button1Click(TObject *)
{
    // Comes first because the dialog's OK button counts the sizes in this grid, and a cell still
    // being edited should count with its new text.
    TakeOpenEdits(this);
    // The dialog fills its field from Tarvix->SpeciesPool when shown, so it starts from the number
    // displayed here. After a cancel the same number comes back and SetNew finds nothing to
    // resize.
    Tarvix->SpeciesPool = SpeciesPoolLabel->Caption();
    if (SizeOverLapUD4) SizeOverLapUD4->ShowModal();
    SpeciesPoolLabel->SetCaption(Tarvix->SpeciesPool);
    SetNew();
}

// False means no file was read and the grid is as it was. On true the grid already holds the
// file's rows, not yet checked for length; that is left to Testfile.
bool TSizeOverLapUD3::OpenHistogramFile()
{
    QByteArray bytes;
    if (!ReadChosenFile(OpenDialog1, bytes)) return false;
    ReadWeightsTable(bytes, SpeciesHistogramGrid);
    // The title "Colonization Weight" splits in two cells; the table keeps its three columns.
    SpeciesHistogramGrid->SetColCount(3);
    FixTitleRow(SpeciesHistogramGrid);
    return true;
}

bool TSizeOverLapUD3::Testfile()
{
    // Both counts include a title row, so they compare directly. A longer histogram passes, since
    // the pool may hold more species than the data.
    if (SpeciesHistogramGrid->RowCount() >= Tarvix->MainGrid->RowCount()) return true;
    ShowMessage(QStringLiteral("Histogram row count must be >= MainGrid row count."));
    return false;
}

void TSizeOverLapUD3::Open1Click(TObject *)
{
    if (!OpenHistogramFile()) return;
    if (Testfile()) {
        // The pool has to follow the file's length: the next FormShow calls SetNew, which would
        // otherwise cut or extend the table to the old pool.
        Tarvix->SpeciesPool = IntToStr(SpeciesHistogramGrid->RowCount() - 1);
        SpeciesPoolLabel->SetCaption(Tarvix->SpeciesPool);
    } else {
        // The refused file has already overwritten the grid, so the earlier entries are gone and
        // the defaults take their place.
        SetDefaults();
        ShowMessage(QStringLiteral("Resetting Defaults"));
    }
}

void TSizeOverLapUD3::SaveHistogramFile()
{
    SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    SaveDialog1->SetFilterIndex(1);
    SaveDialog1->SetFileName(QStringLiteral("histogram.txt"));
    if (!SaveDialog1->Execute()) return;
    try {
        Tarvix->SaveGridToFile(SpeciesHistogramGrid, SaveDialog1->FileName());
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
    }
}

void TSizeOverLapUD3::Save1Click(TObject *) { SaveHistogramFile(); }

void TSizeOverLapUD3::Usehistogram1Click(TObject *)
{
    // A size or weight that is no number ("12,5") would drop its species from every draw.
    if (const QString refusal = HistogramTableRefusal(); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    // Closing is all that accepting takes, as the analysis reads the grid itself.
    Close();
}

QString TSizeOverLapUD3::HistogramTableRefusal() const
{
    // Rows the pool grew by stay empty: they have no size and are never drawn.
    return TableNumberRefusal(SpeciesHistogramGrid, QStringLiteral("Histogram cell"), 1, 2, true);
}

void TSizeOverLapUD3::ResetDefaults1Click(TObject *) { SetDefaults(); }

TSizeOverLapUD4::TSizeOverLapUD4(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("SizeOverLapUD4"));
    SetCaption(QStringLiteral("Tarvix Professional: User-defined histogram"));
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetBounds(0, 0, 360, 120);
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetCaption(QStringLiteral("Number of species in source pool:"));
    Label1->SetBounds(14, 17, 220, 17);
    SpeciesEdit = new TEdit(this);
    SpeciesEdit->SetName(QStringLiteral("SpeciesEdit"));
    SpeciesEdit->SetParent(this);
    SpeciesEdit->SetText(QStringLiteral("10"));
    SpeciesEdit->SetBounds(240, 14, 90, 24);
    Label1->SetFocusControl(SpeciesEdit);
    OKButton = new TButton(this);
    OKButton->SetName(QStringLiteral("OKButton"));
    OKButton->SetParent(this);
    OKButton->SetCaption(QStringLiteral("&Use new histogram"));
    OKButton->SetBounds(14, 52, 150, 27);
    CancelButton = new TButton(this);
    CancelButton->SetName(QStringLiteral("CancelButton"));
    CancelButton->SetParent(this);
    CancelButton->SetCaption(QStringLiteral("&Cancel"));
    CancelButton->SetBounds(240, 52, 90, 27);
    CancelButton->SetCancel(true);
    OKButton->OnClick = [this](TObject *Sender) { OKButtonClick(Sender); };
    CancelButton->OnClick = [this](TObject *Sender) { CancelButtonClick(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
}

void TSizeOverLapUD4::FormShow(TObject *) { SpeciesEdit->SetText(Tarvix->SpeciesPool); }

// Checks the number typed and stores it as the new pool. Each refusal returns before SpeciesPool
// is written and leaves the dialog open for another try.
void TSizeOverLapUD4::OKButtonClick(TObject *)
{
    // Counted anew at each click, from the editor's current sizes; the count is the lower bound
    // for the pool below.
    Tarvix->NonZeroRows = CountPositiveHistogramSizes(SizeOverLapUD3 ? SizeOverLapUD3->SpeciesHistogramGrid : nullptr);
    if (Tarvix->NonZeroRows <= 0) {
        ShowMessage(QStringLiteral("Non-Zero Rows Must be > 0"));
        Tarvix->InterruptFlag = true;
        return;
    }
    // The field is read whole, as every parameter field is: "9x" is no pool size.
    const std::pair<QString, QString> field[] = {{Label1->Caption(), SpeciesEdit->Text()}};
    double typed = 0;
    if (!ReadNumberFields(field, std::span(&typed, 1))) return;
    // Must precede the cast to int32_t, which would silently turn 12.5 into 12. A NaN is refused
    // here too, as it never equals itself.
    if (typed != std::trunc(typed)) {
        ShowMessage(QStringLiteral("Number of species in source pool is not a whole number: \"%1\"")
                        .arg(SpeciesEdit->Text()));
        return;
    }
    // Beyond 32 bits: as refused as any pool too large.
    const int32_t pool = typed >= PoolLimit ? PoolLimit : typed < 0 ? -1 : static_cast<int32_t>(typed);
    // With 8 positive sizes, 7 is refused and 8 accepted. A negative number arrives as -1 and
    // always fails here, because the count is at least 1 by now.
    if (pool < Tarvix->NonZeroRows) {
        ShowMessage(QStringLiteral("Histogram row count must be >= Non-zero rows."));
        return;
    }
    // 241100 is the largest pool accepted; a typed 1e12 was cut to PoolLimit above and ends here.
    if (pool >= PoolLimit) {
        ShowMessage(QStringLiteral("Histogram row count must be < 241101."));
        return;
    }
    Tarvix->SpeciesPool = IntToStr(pool);
    Close();
}

void TSizeOverLapUD4::CancelButtonClick(TObject *) { Close(); }

// Replaces whatever both vectors held. If the editor was never created, both come back empty, so
// callers must be ready for that.
void SizeHistogramTable(std::vector<double> &Sizes, std::vector<double> &Weights)
{
    Sizes.clear();
    Weights.clear();
    if (!SizeOverLapUD3) return;
    const TStringGrid *g = SizeOverLapUD3->SpeciesHistogramGrid;
    Sizes = GridColumnValues(g, 1);
    Weights = GridColumnValues(g, 2);
}
