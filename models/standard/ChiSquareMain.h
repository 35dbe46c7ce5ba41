#pragma once
// The chi-square randomization test and its results window: the chi-square of the main grid's
// counts against the options' expected matrix, against the same statistic on tables placed
// anew under one of three null models.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/Grids.h"
#include "models/standard/ChiSquareSims.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ResultsForms.h"
#include "workspace/TarvixTypes.h"

#include <QString>
#include <cstdint>
#include <vector>

class TChiSquareShell : public TIndexResults
{
public:
    explicit TChiSquareShell(TComponent *AOwner);

    TTabSheet *InputSheet, *ExpectedSheet, *SimulationSheet, *ChiSquareSheet, *SummarySheet, *TimeSheet;
    TStringGrid *InputGrid, *ExpectedGrid, *SimulationGrid;
    TGroupBox *ObservedGroup, *HistogramGroup;
    TMemo *ObservedChiSquareMemo, *ChiSquareHistogramMemo, *ChiSquareHistogramMemo2, *ChiSquareMemo;
    TMenuItem *Summary1;

    Matrix O_Mat, S_Mat;
    Real_Matrix E_Mat;
    int32_t Maxc = 0, Maxr = 0;
    double RVar = 0;
    std::vector<double> SpeciesNumberLine, SitesNumberLine;

    void Run();
    // The checks and the seeding; false after a message.
    bool Init();
    // False, after StopRun, when a data cell is no whole number.
    bool InitMatrices();
    void CalculateChiSquare_Observed();
    void CalculateChiSquare_Simulated();
    void SetUpProportionalRows();
    void SetUpProportionalColumns();
    void SimulationOptions();
    void RandomizeMatrix();
    void RandomizeColumns();
    void RandomizeRows();

    void InputGridDisplay();
    void ExpectedGridDisplay();
    void SimulationDisplay();
    void SummaryDisplay();

private:
    TSimContext context_;
    TEventSlice slice_{context_};
    TCumulativeLine rows_, cols_;
};

extern TChiSquareShell *ChiSquareShell;
