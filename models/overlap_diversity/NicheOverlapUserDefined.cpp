// The niche overlap weights dialog.
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "framework/controls/Dialogs.h"
#include "framework/grids/GridAccessible.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/SysUtils.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

TNicheOverlapUserDefined *NicheOverlapUserDefined = nullptr;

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
}

void TNicheOverlapUserDefined::SetColumns()
{
    TProStringGrid *main = Tarvix->MainGrid;
    TStringGrid *g = SitesWeightsGrid;
    g->SetRowCount(main->ColCount());
    for (int r = 1; r < g->RowCount(); ++r) {
        g->SetCells(1, r, QStringLiteral("1.0"));
        g->SetCells(0, r, main->Cells(r, 0));
    }
    g->SetCells(0, 0, QStringLiteral("Sites"));
    g->SetCells(1, 0, QStringLiteral("Weights"));
    if (g->RowCount() > 1) g->SetFixedRows(1);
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
    if (!ReadWeightsFile(bytes)) return;
    TStringGrid *g = SitesWeightsGrid;
    ReadWeightsTable(bytes, g);
    // This dialog ends every line with a space: the empty cells after it are no column of the
    // table, or each save and open would add one.
    const auto lastColumnEmpty = [g] {
        for (int r = 0; r < g->RowCount(); ++r)
            if (!g->Cells(g->ColCount() - 1, r).isEmpty()) return false;
        return true;
    };
    if (g->ColCount() > 2 && lastColumnEmpty()) g->SetColCount(g->ColCount() - 1);
    TProStringGrid *main = Tarvix->MainGrid;
    // Weights are matched to the resource states by position only.
    if (g->RowCount() != main->ColCount()) {
        ShowMessage(QStringLiteral("Weights row count must = MainGrid col count."));
        // The two columns of the default table, so that no cell of the refused file stays in view.
        g->SetColCount(2);
        SetColumns();
    }
    if (g->ColCount() > 1) g->SetFixedCols(1);
    if (g->RowCount() > 1) g->SetFixedRows(1);
}

bool TNicheOverlapUserDefined::SaveWeightsFile()
{
    if (!AskWeightsFileName()) return false;
    try {
        QByteArray text;
        for (int r = 0; r < SitesWeightsGrid->RowCount(); ++r) {
            for (int c = 0; c < SitesWeightsGrid->ColCount(); ++c)
                text += StringToAnsi(SitesWeightsGrid->Cells(c, r)) + ' ';
            text += "\r\n";
        }
        // The old file stays until the new one is complete.
        const QString reason = WriteFileWhole(SaveDialog1->FileName(), text);
        if (reason.isEmpty())
            return true;
        ShowWriteFailure(QStringLiteral("Error writing file."), SaveDialog1->FileName(), reason);
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
    }
    return false;
}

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
