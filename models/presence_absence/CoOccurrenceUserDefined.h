#pragma once
// The weights editor of the user-defined row and column constraints: one weight per species and
// one per site, edited in two tables and kept in weights files ("weights.txt").
#include "framework/controls/Forms.h"
#include "framework/grids/Grids.h"
#include "workspace/ResultsForms.h"

#include <QString>

class TCoOccurrenceUserDefined : public TWeightsEditor
{
public:
    explicit TCoOccurrenceUserDefined(TComponent *AOwner);

    TStringGrid *SpeciesWeightsGrid;
    TStringGrid *SitesWeightsGrid;

    void FormShow(TObject *Sender) override;
    void OpenWeights1Click(TObject *Sender) override;
    void SaveWeights1Click(TObject *Sender) override;
    void ResetDefaults1Click(TObject *Sender) override;
    void UseNewWeights1Click(TObject *Sender) override;

    // Species table with "1.0" weights and the main grid's species names.
    void SetDefaults();
    // Site table with "1.0" weights and the main grid's site names.
    void SetColumns();
    void OpenWeightsFile(TStringGrid *Grid);
    void SaveWeightsFile(TStringGrid *Grid);
    // True when every weight of rows 1.. is > 0; otherwise names the first bad row and fails.
    bool TestUserDefined(TStringGrid *Grid);
    void RebuildTables() override;
    // The table the options dialog asked for.
    TStringGrid *ActiveGrid() const;
};

extern TCoOccurrenceUserDefined *CoOccurrenceUserDefined;
