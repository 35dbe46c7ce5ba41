/*
 * Supplies what the species overlap analysis adds to TGroupResults: the size check, the index, the
 * randomization and the setting lines, plus a submenu that saves or exports the group table. The
 * selections are read from the options dialog at each call, while the group count comes from the
 * engine and so needs the labels listed first. Both text commands go through saveTable and differ
 * only in the separator.
 */
#include "models/presence_absence/SpeciesOverlapMain.h"
#include "models/presence_absence/SpeciesOverlapOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ExcelExport.h"
#include "workspace/TarvixMain.h"

TSpeciesOverlap *SpeciesOverlap = nullptr;

TSpeciesOverlap::TSpeciesOverlap(TComponent *AOwner)
    : TGroupResults(AOwner, "SpeciesOverlap", QStringLiteral("Tarvix Professional: Species Overlap Results"),
                    QStringLiteral("Group Averages"))
{
    // The group table's own submenu stands between "Su&mmary" and "&Close".
    GroupAverages1 = new TMenuItem(this);
    GroupAverages1->SetName(QStringLiteral("GroupAverages1"));
    GroupAverages1->SetCaption(QStringLiteral("&Group Averages"));
    Save1->Insert(1, GroupAverages1);
    // The submenu has to exist before this point, since it is passed as the parent of the three
    // commands.
    Comma1 = AddMenuCommand(this, GroupAverages1, "Comma1", QStringLiteral("Space delimited (.txt)"),
                            &TSpeciesOverlap::Comma1Click);
    CommaDelimitedtxt1 = AddMenuCommand(this, GroupAverages1, "CommaDelimitedtxt1",
                                        QStringLiteral("Comma delimited (.txt)"),
                                        &TSpeciesOverlap::CommaDelimitedtxt1Click);
    Excelxls1 = AddMenuCommand(this, GroupAverages1, "Excelxls1", QStringLiteral("Excel (.xls)"),
                               &TSpeciesOverlap::Excelxls1Click);
}

void TSpeciesOverlap::Excelxls1Click(TObject *) { ExportExcel->ExportTable(GuildsRegionsGrid, 1); }

TGroupOpts *TSpeciesOverlap::Options() const { return SpeciesOverlapOpts; }

bool TSpeciesOverlap::CheckShape()
{
    // The title row counts too, so 3 grid rows are the least that hold 2 rows of data.
    if (Tarvix->MainGrid->RowCount() >= 3) return true;
    ShowMessage(QStringLiteral("At least 2 rows of data required for grouping."));
    Tarvix->InterruptFlag = true;
    return false;
}

int32_t TSpeciesOverlap::IndexKind() const
{
    // The overlap indices follow guild structure's four in TGroupIndex, so the list position is
    // shifted by giRelativeOverlap (4): item 1 becomes 5, giUnion. No selection gives giNone.
    const int i = Options()->IndexList->ItemIndex();
    return i >= 0 && i <= 2 ? giRelativeOverlap + i : giNone;
}

int32_t TSpeciesOverlap::Randomization() const
{
    const int i = Options()->RandomizationGroup->ItemIndex();
    // Anything outside the four items, such as -1 for no selection, falls back to fixed species.
    // The result is therefore always 0 to 3, which SettingLines relies on when it indexes its
    // names without a test.
    return i >= rzEquiprobable && i <= rzFixedSpeciesAndSites ? i : rzFixedSpecies;
}

QStringList TSpeciesOverlap::SettingLines() const
{
    static const char *const indices[] = {"Relative Overlap", "Union", "Raw Overlap"};
    static const char *const randomizations[] = {"Equiprobable", "Fixed Species", "Fixed Sites",
                                                 "Fixed Species and Sites"};
    const int32_t kind = IndexKind();
    // The name lookup undoes the shift made in IndexKind: giOverlap (6) less 4 reads entry 2, "Raw
    // Overlap". With giNone the name stays blank.
    return {QStringLiteral("Grouping by species (rows)."),
            QStringLiteral("Number of groups = %1").arg(Engine.Sims.GuildCount),
            QStringLiteral("Index = ") + (kind == giNone ? QString() : QLatin1String(indices[kind - giRelativeOverlap])),
            QStringLiteral("Randomization Algorithm = ") + QLatin1String(randomizations[Randomization()])};
}

void TSpeciesOverlap::saveTable(bool Comma)
{
    SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    SaveDialog1->SetFileName(QStringLiteral("groups.txt"));
    // Cancelling the dialog leaves without writing anything or showing a message.
    if (!SaveDialog1->Execute()) return;
    try {
        // The writers report their own write errors.
        if (Comma) Tarvix->SaveGridToFileComma(GuildsRegionsGrid, SaveDialog1->FileName());
        else Tarvix->SaveGridToFile(GuildsRegionsGrid, SaveDialog1->FileName());
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
    }
}

void TSpeciesOverlap::Comma1Click(TObject *) { saveTable(false); }

void TSpeciesOverlap::CommaDelimitedtxt1Click(TObject *) { saveTable(true); }
