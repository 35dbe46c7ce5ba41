#pragma once
// The resource-state weights dialog of Niche Overlap: one weight per column of the main grid,
// edited in one table and kept in weights files ("weights.txt").
#include "framework/controls/Forms.h"
#include "framework/grids/Grids.h"
#include "workspace/ResultsForms.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TNicheOverlapUserDefined : public TWeightsEditor
{
public:
    explicit TNicheOverlapUserDefined(TComponent *AOwner);

    TStringGrid *SitesWeightsGrid;

    void FormShow(TObject *Sender) override;
    void OpenWeights1Click(TObject *Sender) override;
    void SaveWeights1Click(TObject *Sender) override;
    // These two tell the main window's UserDefined whether the user's weights are in use: a
    // passed check sets it, a reset to the defaults clears it.
    void ResetDefaults1Click(TObject *Sender) override;
    void UseNewWeights1Click(TObject *Sender) override;

    // The main grid's column titles with "1.0" weights.
    void SetColumns();
    void RebuildTables() override;
    void OpenWeightsFile();
    // The table from the bytes of a weights file: one of another length than the main grid has
    // columns is refused, for the default table.
    void ReadWeights(const QByteArray &Bytes);
    // As the program writes every table; false when nothing was written.
    bool SaveWeightsFile();
    bool TestUserDefined();
    // Column 1 of rows 1.. read as reals: the weight of resource state 1, 2, ...
    std::vector<double> Weights() const;
};

extern TNicheOverlapUserDefined *NicheOverlapUserDefined;
