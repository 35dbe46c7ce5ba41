#pragma once
// The Niche Overlap options dialog. The run reads its controls while it works, so the item order
// of every group is part of its interface (see the enums of NicheOverlapSims.h).
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "workspace/OptionsForms.h"

#include <cstdint>

class TNicheOverlapOpts : public TOptionsForm
{
public:
    explicit TNicheOverlapOpts(TComponent *AOwner);

    TRadioGroup *NicheBreadthGroup;
    TRadioGroup *ZeroStatesGroup;
    TRadioGroup *IndexGroup;
    TRadioGroup *ResourceStatesGroup;
    TButton *DefineButtonCols;
    TMenuItem *ResetDefaults1;

    // 1: the weights dialog edits the resource states (its only table).
    int32_t DefineWeights = 0;

    void FormShow(TObject *Sender);
    void ResetDefaults1Click(TObject *Sender);
    void ResourceStatesGroupClick(TObject *Sender);
    void DefineButtonColsClick(TObject *Sender);

private:
    void ShowWeights();
};

extern TNicheOverlapOpts *NicheOverlapOpts;
