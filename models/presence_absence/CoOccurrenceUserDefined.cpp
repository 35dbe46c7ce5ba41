// The weights editor of the co-occurrence options.
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/SysUtils.h"
#include "models/presence_absence/CoOccurrenceOpts.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

#include <QStringList>

TCoOccurrenceUserDefined *CoOccurrenceUserDefined = nullptr;

namespace {

// Sets up either table alike. No column is fixed, so the names can be edited as well as the
// weights.
void InitWeightsGrid(TStringGrid *G, TForm *Owner, const char *Name)
{
    G->SetName(QLatin1String(Name));
    G->SetParent(Owner);
    G->SetAlign(alClient);
    G->SetColCount(2);
    G->SetFixedCols(0);
    // The names title the weights, though they are not fixed.
    SetAccessibleTitles(G, 1, 1);
    // The table is the window's one control: Tab moves from cell to cell, so that it is no key
    // trap where the focus would stay, unheard.
    G->SetOptions(G->Options() + goEditing + goTabs);
}

} // namespace

TCoOccurrenceUserDefined::TCoOccurrenceUserDefined(TComponent *AOwner)
    : TWeightsEditor(AOwner, "CoOccurrenceUserDefined",
                     QStringLiteral("Tarvix Professional: Co-occurrence user-defined weights"), 470, 420)
{
    SpeciesWeightsGrid = new TStringGrid(this);
    InitWeightsGrid(SpeciesWeightsGrid, this, "SpeciesWeightsGrid");
    SitesWeightsGrid = new TStringGrid(this);
    InitWeightsGrid(SitesWeightsGrid, this, "SitesWeightsGrid");
    // Both tables fill the same client area, so only one may be visible at a time; species come
    // first until FormShow decides.
    SitesWeightsGrid->SetVisible(false);

    AddMenu();
}

TStringGrid *TCoOccurrenceUserDefined::ActiveGrid() const
{
    // Without an options dialog, or with any value other than 1, the species table is the active
    // one.
    return CoOccurrenceOpts && CoOccurrenceOpts->DefineWeights == 1 ? SitesWeightsGrid : SpeciesWeightsGrid;
}

void TCoOccurrenceUserDefined::FormShow(TObject *)
{
    FollowDataFile();
    const bool sites = ActiveGrid() == SitesWeightsGrid;
    // Set here by the active table because SetDefaults and SetColumns each write a caption of
    // their own.
    SetCaption(sites ? QStringLiteral("Edit sites weights") : QStringLiteral("Edit species weights"));
    SitesWeightsGrid->SetVisible(sites);
    SpeciesWeightsGrid->SetVisible(!sites);
    FitNames(SitesWeightsGrid);
    FitNames(SpeciesWeightsGrid);
}

// Rebuilds both tables whichever is active, so the caption ends up as that of the sites.
void TCoOccurrenceUserDefined::RebuildTables()
{
    SetDefaults();
    SetColumns();
}

void TCoOccurrenceUserDefined::SetDefaults()
{
    TProStringGrid *main = Tarvix->MainGrid;
    QStringList names;
    // Species are the main grid's rows and row 0 holds headings, so a grid of 4 rows yields 3
    // names. Their order ties each weight to its species.
    for (int r = 1; r < main->RowCount(); ++r) names << main->Cells(0, r);
    BuildWeightsTable(SpeciesWeightsGrid, QStringLiteral("Species"), names);
    SetCaption(QStringLiteral("Edit species weights"));
}

void TCoOccurrenceUserDefined::SetColumns()
{
    TProStringGrid *main = Tarvix->MainGrid;
    QStringList names;
    // Sites are the main grid's columns, with their names in row 0; column 0 belongs to the
    // species names.
    for (int c = 1; c < main->ColCount(); ++c) names << main->Cells(c, 0);
    BuildWeightsTable(SitesWeightsGrid, QStringLiteral("Sites"), names);
    SetCaption(QStringLiteral("Edit site weights"));
}

// Loads a weights file into Grid and keeps it only if its length fits the data. When no file is
// read, both tables stay as they were. The cells are replaced before the length is tested, which
// is why a refusal has to rebuild the table.
void TCoOccurrenceUserDefined::OpenWeightsFile(TStringGrid *Grid)
{
    QByteArray bytes;
    if (!ReadWeightsFile(bytes)) return;
    ReadWeightsTable(bytes, Grid);
    for (TStringGrid *g : {SpeciesWeightsGrid, SitesWeightsGrid}) {
        g->SetFixedCols(0);
        // The heading row is fixed only where a row follows it.
        if (g->RowCount() > 1) g->SetFixedRows(1);
    }

    TProStringGrid *main = Tarvix->MainGrid;
    // A table of another length cannot be matched to the data by position. It goes back to the
    // default table, so no cells of the refused file stay in view.
    if (Grid == SitesWeightsGrid) {
        // Both counts include one heading, so they compare directly: 5 sites mean 6 main grid
        // columns and 6 table rows.
        if (Grid->RowCount() != main->ColCount()) {
            ShowMessage(QStringLiteral("Weights row count must = MainGrid col count."));
            SetColumns();
        }
    } else if (Grid->RowCount() != main->RowCount()) {
        ShowMessage(QStringLiteral("Weights row count must = MainGrid row count."));
        SetDefaults();
    }
    // Repeated because a refused file has just had its table rebuilt.
    if (Grid->RowCount() > 1) Grid->SetFixedRows(1);
    FitNames(Grid);
}

void TCoOccurrenceUserDefined::SaveWeightsFile(TStringGrid *Grid) { SaveWeightsTable(Grid); }

bool TCoOccurrenceUserDefined::TestUserDefined(TStringGrid *Grid) { return CheckWeightsTable(Grid); }

void TCoOccurrenceUserDefined::OpenWeights1Click(TObject *) { OpenWeightsFile(ActiveGrid()); }

void TCoOccurrenceUserDefined::SaveWeights1Click(TObject *) { SaveWeightsFile(ActiveGrid()); }

void TCoOccurrenceUserDefined::ResetDefaults1Click(TObject *)
{
    // Resets the active table only; weights entered in the other one are kept.
    if (ActiveGrid() == SitesWeightsGrid) SetColumns();
    else SetDefaults();
}

void TCoOccurrenceUserDefined::UseNewWeights1Click(TObject *)
{
    // The window stays open when a weight fails the test, so the user can correct it.
    if (TestUserDefined(ActiveGrid())) Close();
}
