#pragma once
// The Niche Overlap run and its results window: the mean and the variance of the pairwise niche
// overlaps of the main grid's resource-use matrix against those of randomized matrices.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Strings.h"
#include "models/overlap_diversity/NicheOverlapSims.h"
#include "workspace/ResultsForms.h"

#include <QString>
#include <cstdint>
#include <vector>

class TNicheOverlap : public TPairwiseResults
{
public:
    explicit TNicheOverlap(TComponent *AOwner);

    TTabSheet *MeanSheet, *VarianceSheet;
    TGroupBox *ObservedMeanGroup, *MeanHistogramGroup, *ObservedVarianceGroup, *VarianceHistogramGroup;
    TMemo *MeanMemo, *ObservedMeanMemo, *MeanHistogramMemoLow, *MeanHistogramMemoHigh, *MeanHistogramMemo2,
        *MeanHistogramMemo;
    TMemo *VarianceMemo, *ObservedVarianceMemo, *VarianceHistogramMemoLow, *VarianceHistogramMemoHigh,
        *VarianceHistogramMemo2, *VarianceHistogramMemo;

    // The matrices, the pair count and the randomizations of the run.
    TNicheOverlapSims Sims;

    int32_t Seed = 0;
    int32_t CurrentSeed = 0;
    // Of the observed pair values.
    double Mean = 0, Variance = 0;
    // Of the simulated means and of the simulated variances.
    double mmeans = 0, vmeans = 0;
    double mvariances = 0, vvariances = 0;
    // Lower and upper tail fractions.
    double meanP1 = 0, meanP2 = 0, varianceP1 = 0, varianceP2 = 0;
    // Simulated values above, equal to (SameStatistic) and below the observed one.
    int32_t lmean = 0, emean = 0, gmean = 0;
    int32_t lvariance = 0, evariance = 0, gvariance = 0;
    double ses = 0;
    // The observed pair values, as rounded to the 7 digits the pair tables show.
    std::vector<double> ObservedValues;
    // Mean and variance of the pair values of every simulated matrix, as computed.
    std::vector<double> SimMeans, SimVariances;

    void Run();
    // The checks and the seed; a refusal shows its message and sets the stop request.
    bool Init();
    void Calculate_Row_Pairs();
    // The refusal of a data cell that is no number, empty when every cell was read.
    QString SetUpMatrices();
    bool ZeroRows_Test();
    void StandardizeMatrix();
    void StandardizeSimMatrix();
    void ImplementResourceState();
    void UserDefined();
    void PiankaIndexArray(TStrings &List);
    void CzekanowskiIndexArray(TStrings &List);
    void RandomizeMatrix();

    // Statistics, histograms and every display of a finished run, from Mean, Variance,
    // ObservedValues, SimMeans, SimVariances and the last simulated matrix. False (the tables
    // part filled) when the run was stopped while the tables filled.
    bool ShowResults();
    void StatsToStrings();
    bool SimulationDisplay();
    void MeanDisplay();
    void VarianceDisplay();
    void SummaryDisplay();
    bool ResponseDisplay();

private:
    // The texts of one statistic's block.
    struct TBlockText
    {
        QString Observed, Mean, Variance, P1, P2, Ses, Position;
        QString Edges, Low, High, Counts;
    };
    int32_t index() const;
    // The index as the summary names it.
    QString IndexName() const;

    TBlockText mean_, variance_;
};

extern TNicheOverlap *NicheOverlap;
