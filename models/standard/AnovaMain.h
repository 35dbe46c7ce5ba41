#pragma once
// The one-way ANOVA randomization test and its results window: the F ratio of a value column
// grouped by a label column, against the ratio with the labels shuffled among the rows.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/Strings.h"
#include "models/standard/AnovaSims.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ResultsForms.h"

#include <QString>
#include <cstdint>
#include <vector>

class TAnovaShell : public TIndexResults
{
public:
    explicit TAnovaShell(TComponent *AOwner);

    TTabSheet *InputSheet, *SimulationSheet, *ObservedMeansSheet, *SimulatedMeansSheet, *FRatioSheet, *SummarySheet,
        *TimeSheet;
    TStringGrid *InputGrid, *SimulationGrid, *MeansStringGrid, *SimulatedMeansStringGrid;
    TGroupBox *ObservedGroup, *HistogramGroup;
    TMemo *ObservedVarianceMemo, *FRatioHistogramMemo, *FRatioHistogramMemo2, *FRatioMemo;
    TMenuItem *SuMmary1, *N1;

    // Row labels (shuffled by the iterations), value texts (never shuffled) and values.
    TStringList LabelsList, ValuesList;
    std::vector<double> yVariableList;
    TStringList LabelsList2;
    int32_t NumLabels = 0;
    std::vector<int32_t> IndividualsList;
    std::vector<double> MeansList, VariancesList;
    double GA = 0;
    double F = 0;

    void Run();
    // The checks and the seeding; false after a message.
    bool Init();
    // False, after StopRun, when a data cell it reads is no number.
    bool InitMatrices();
    void ReShuffle();
    void Do_ObservedAnova(double &FRatio);
    void DisplayObserved();
    void DisplaySimulated();
    void SimulationDisplay();
    void DisplayRowTitles(TStringGrid *Grid);
    void SummaryDisplay();

private:
    void groupTable(TStringGrid *Grid);

    TAnovaCalculator calculator_;
    // The row whose label each row carries now, and that label's group.
    std::vector<int32_t> labelRows_, groupOfRow_, groupOfLabelRow_;
    int32_t labelColumn_ = 1, valueColumn_ = 2;
};

extern TAnovaShell *AnovaShell;
