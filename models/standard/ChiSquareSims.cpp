// The chi-square statistic and null models.
#include "models/standard/ChiSquareSims.h"
#include "framework/rtl/System.h"

#include <algorithm>

// Measures how far a count table lies from an expected one and places counts anew under three null
// models. The statistic divides by each expected cell, so none may be 0. Each placement clears the
// table and then adds units one at a time, which is how the totals it keeps come out exact.
double ChiSquareStatistic(const Matrix &M, const Real_Matrix &E, int32_t Cols, int32_t Rows)
{
    double chi = 0;
    for (int32_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; c < Cols; ++c) {
            const double d = M[c][r] - E[c][r];
            chi += d * d / E[c][r];
        }
    return chi;
}

// Totals 2, 3 and 5 give 0.2, 0.3 and 0.5; if all are 0, the division 0 / 0 gives NaN.
void ProportionLine(std::span<const int32_t> Totals, std::vector<double> &Line)
{
    double sum = 0;
    for (int32_t t : Totals) sum += t;
    Line.resize(Totals.size());
    for (size_t i = 0; i < Totals.size(); ++i) Line[i] = Totals[i] / sum;
}

void RandomizeMatrixUnits(Matrix &S, const TCumulativeLine &Rows, const TCumulativeLine &Cols,
                          std::span<const double> RowLine, std::span<const double> ColLine, int32_t Total,
                          TSimContext &Context, TEventSlice &Slice)
{
    // Written as "not above 0" so that a NaN proportion is refused as well.
    if (RowLine.empty() || ColLine.empty() || !(RowLine[0] > 0) || !(ColLine[0] > 0)) {
        if (Context.ShowMessage) Context.ShowMessage(QStringLiteral("Unable to satisfy restraints. Aborting simulation."));
        if (Context.InterruptFlag) *Context.InterruptFlag = true;
        return;
    }
    S.Fill(0);
    const TCumulativeView rows = Rows.View(), cols = Cols.View();
    for (int32_t k = 0; k < Total; ++k) {
        if (Slice.Stopped()) return;
        // Separate statements fix the order of the draws, on which a seeded run depends.
        const double u1 = Random();
        const double u2 = Random();
        ++S[cols.FirstReaching(u1)][rows.FirstReaching(u2)];
    }
}

void RandomizeColumnTotals(Matrix &S, std::span<const int32_t> ColTotals, int32_t Rows)
{
    S.Fill(0);
    if (Rows < 1) return;
    for (size_t c = 0; c < ColTotals.size(); ++c)
        for (int32_t k = 0; k < ColTotals[c]; ++k) ++S[static_cast<int32_t>(c)][Random(Rows)];
}

void RandomizeRowTotals(Matrix &S, std::span<const int32_t> RowTotals, int32_t Cols)
{
    S.Fill(0);
    if (Cols < 1) return;
    for (size_t r = 0; r < RowTotals.size(); ++r)
        for (int32_t k = 0; k < RowTotals[r]; ++k) ++S[Random(Cols)][static_cast<int32_t>(r)];
}
