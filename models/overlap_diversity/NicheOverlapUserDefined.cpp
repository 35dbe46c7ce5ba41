// The niche overlap weights dialog.
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "framework/controls/Dialogs.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

#include <QByteArray>
#include <QStringList>

TNicheOverlapUserDefined *NicheOverlapUserDefined = nullptr;

namespace {

bool EveryLineEndsWithABlank(const QByteArray &Bytes)
{
    TStringList lines;
    lines.SetText(TEncoding::DecodeFileText(Bytes));
    for (int i = 0; i < lines.Count(); ++i)
        if (!lines.Strings(i).endsWith(QLatin1Char(' '))) return false;
    return lines.Count() > 0;
}

} // namespace

TNicheOverlapUserDefined::TNicheOverlapUserDefined(TComponent *AOwner)
    // Wide enough for the whole menu bar.
    : TWeightsEditor(AOwner, "NicheOverlapUserDefined",
                     QStringLiteral("Tarvix Professional: Niche Overlap user-defined weights"), 480, 420)
{
    SitesWeightsGrid = new TStringGrid(this);
    SitesWeightsGrid->SetName(QStringLiteral("SitesWeightsGrid"));
    SitesWeightsGrid->SetParent(this);
    SitesWeightsGrid->SetAlign(alClient);
    SitesWeightsGrid->SetColCount(2);
    SitesWeightsGrid->SetFixedCols(0);
    // The names title the weights, though they are not fixed.
    SetAccessibleTitles(SitesWeightsGrid, 1, 1);
    // The window's one control: Tab moves from cell to cell, never staying unheard.
    SitesWeightsGrid->SetOptions(SitesWeightsGrid->Options() + goEditing + goTabs);

    AddMenu();
}

void TNicheOverlapUserDefined::FormShow(TObject *)
{
    FollowDataFile();
    SetCaption(QStringLiteral("Edit sites weights"));
    FitNames(SitesWeightsGrid);
}

void TNicheOverlapUserDefined::SetColumns()
{
    TProStringGrid *main = Tarvix->MainGrid;
    QStringList names;
    for (int c = 1; c < main->ColCount(); ++c) names << main->Cells(c, 0);
    BuildWeightsTable(SitesWeightsGrid, QStringLiteral("Sites"), names);
}

void TNicheOverlapUserDefined::RebuildTables() { SetColumns(); }

std::vector<double> TNicheOverlapUserDefined::Weights() const
{
    std::vector<double> w;
    for (int r = 1; r < SitesWeightsGrid->RowCount(); ++r) w.push_back(LeadingReal(SitesWeightsGrid->Cells(1, r)));
    return w;
}

void TNicheOverlapUserDefined::OpenWeightsFile()
{
    QByteArray bytes;
    if (ReadWeightsFile(bytes)) ReadWeights(bytes);
}

void TNicheOverlapUserDefined::ReadWeights(const QByteArray &Bytes)
{
    TStringGrid *g = SitesWeightsGrid;
    ReadWeightsTable(Bytes, g);
    // Files saved here before ended every line with a space: the empty cells after it are no
    // column of the table. (A line written now never ends so: an empty last cell is written as
    // "", and a name with a blank is quoted.)
    const auto lastColumnEmpty = [g] {
        for (int r = 0; r < g->RowCount(); ++r)
            if (!g->Cells(g->ColCount() - 1, r).isEmpty()) return false;
        return true;
    };
    if (g->ColCount() > 1 && EveryLineEndsWithABlank(Bytes) && lastColumnEmpty()) g->SetColCount(g->ColCount() - 1);
    // Weights are matched to the resource states by position only.
    if (g->RowCount() != Tarvix->MainGrid->ColCount()) {
        ShowMessage(QStringLiteral("Weights row count must = MainGrid col count."));
        // The default table, so that no cell of the refused file stays in view.
        SetColumns();
        return;
    }
    if (g->ColCount() > 1) g->SetFixedCols(1);
    if (g->RowCount() > 1) g->SetFixedRows(1);
    FitNames(g);
}

bool TNicheOverlapUserDefined::SaveWeightsFile() { return SaveWeightsTable(SitesWeightsGrid); }

bool TNicheOverlapUserDefined::TestUserDefined() { return CheckWeightsTable(SitesWeightsGrid); }

void TNicheOverlapUserDefined::OpenWeights1Click(TObject *) { OpenWeightsFile(); }

void TNicheOverlapUserDefined::SaveWeights1Click(TObject *) { SaveWeightsFile(); }

void TNicheOverlapUserDefined::ResetDefaults1Click(TObject *)
{
    SetColumns();
    Tarvix->UserDefined = false;
}

void TNicheOverlapUserDefined::UseNewWeights1Click(TObject *)
{
    Tarvix->UserDefined = TestUserDefined();
    if (Tarvix->UserDefined) Close();
}
