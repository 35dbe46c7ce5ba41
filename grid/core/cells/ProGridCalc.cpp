/*
 * Calculates totals over columns and rows of the grid, writes them into the footer row and builds
 * the formatted text of numeric cells. The column walks first let CalcRows settle the row range
 * and say whether its indices are real or displayed rows; sums and extremes then read each row
 * through CalcRowValue, which decides whether it takes part. CalcFooterColumns picks a calculation
 * per column from the footer cell's properties and steers the walks through the shared flag
 * FCalcRealRows, which it puts back when it leaves. The row walks read displayed cells and need no
 * such step.
 */
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"
#include <QSet>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Column walks

bool TProStringGrid::CalcRows(int &FromRow, int &ToRow) const
{
    // One -1 is enough to replace both ends, so 5 and -1 give the full data range, not the rows
    // from 5 on. With 10 rows, 1 fixed row and 1 fixed footer that range is 1 to 8.
    if (FromRow == -1 || ToRow == -1) {
        FromRow = FixedRows();
        ToRow = RowCount() - FFixedFooters - 1;
    }
    // True tells the caller to read by real row index. The flag set by CalcFooterColumns takes
    // precedence over the test on the range end below.
    if (FCalcRealRows)
        return true;
    return FFloatingFooter->Visible() ? ToRow > RowCount() - 1 : ToRow > RowCount();
}

bool TProStringGrid::CalcRowValue(int ACol, int r, bool RealRows, bool RowTest, double &Value)
{
    // A hidden row has no displayed cell, so the tree and merge tests, which need a displayed row,
    // are skipped for it.
    const bool hidden = RealRows && IsHiddenRow(r);
    const int d = RealRows ? DisplRowIndex(r) : r;
    if (RowTest) {
        // Tree and group rows are left out only while the grid is grouped.
        if (!hidden && GroupColumn() != -1 && (IsNode(d) || IsSummary(d)))
            return false;
        // Of a merged range just the base cell takes part, otherwise its value could count more
        // than once.
        if (!hidden && !IsBaseCell(ACol, d))
            return false;
    }
    try {
        Value = RealRows ? AllFloats(ACol, r) : Floats(ACol, r);
    } catch (const EProGridError &) {
        // The row drops out quietly and Value keeps what it held, so callers must look at the
        // result first.
        return false;
    }
    return true;
}

double TProStringGrid::ColumnSum(int ACol, int FromRow, int ToRow)
{
    const bool real = CalcRows(FromRow, ToRow);
    // Listeners get a start, one notice per row that takes part and a closing call with -1;
    // skipped rows send nothing.
    ExportNotification(esExportStart, FromRow);
    double sum = 0, v = 0;
    for (int r = FromRow; r <= ToRow; ++r)
        if (CalcRowValue(ACol, r, real, true, v)) {
            ExportNotification(esExportNextRow, r);
            sum += v;
        }
    ExportNotification(esExportDone, -1);
    return sum;
}

double TProStringGrid::ColumnAvg(int ACol, int FromRow, int ToRow)
{
    // Called for its effect on the two ends: a -1 must be resolved before the rows are counted.
    CalcRows(FromRow, ToRow);
    // Every row of the range counts, also those that hold no number.
    const int n = ToRow - FromRow + 1;
    if (n <= 0)
        return 0;
    // Four rows with 10, 20, a text and 30 give 60 / 4 = 15.
    return ColumnSum(ACol, FromRow, ToRow) / n;
}

// Shared by ColumnMin and ColumnMax; Max turns the comparison round. For 7, 3 and 9 the start
// value 7 gives way to 3 for the minimum and to 9 for the maximum.
double TProStringGrid::ColumnExtreme(int ACol, int FromRow, int ToRow, bool Max)
{
    const bool real = CalcRows(FromRow, ToRow);
    // The first cell is the start value even when it would not take part.
    double x = real ? AllFloats(ACol, FromRow) : Floats(ACol, FromRow);
    ExportNotification(esExportStart, FromRow);
    double v = 0;
    for (int r = FromRow; r <= ToRow; ++r)
        if (CalcRowValue(ACol, r, real, true, v)) {
            ExportNotification(esExportNextRow, r);
            if (Max ? v > x : v < x)
                x = v;
        }
    ExportNotification(esExportDone, -1);
    return x;
}

double TProStringGrid::ColumnMin(int ACol, int FromRow, int ToRow) { return ColumnExtreme(ACol, FromRow, ToRow, false); }

double TProStringGrid::ColumnMax(int ACol, int FromRow, int ToRow) { return ColumnExtreme(ACol, FromRow, ToRow, true); }

double TProStringGrid::ColumnStdDev(int ACol, int FromRow, int ToRow)
{
    const bool real = CalcRows(FromRow, ToRow);
    const int n = ToRow - FromRow + 1;
    if (n <= 0)
        return 0;
    // The mean needs a pass of its own with its own start and done notices, so listeners see two
    // passes for one deviation.
    const double avg = ColumnAvg(ACol, FromRow, ToRow);
    ExportNotification(esExportStart, FromRow);
    double s = 0;
    for (int r = FromRow; r <= ToRow; ++r) {
        ExportNotification(esExportNextRow, r);
        // No row is skipped: a cell without a number ends the calculation with its error.
        const double d = (real ? AllFloats(ACol, r) : Floats(ACol, r)) - avg;
        s += d * d;
    }
    ExportNotification(esExportDone, -1);
    // Divides by n, not n - 1: 2, 4 and 6 have the mean 4 and the squares 4 + 0 + 4, so the result
    // is the root of 8 / 3, about 1.63.
    return std::sqrt(s / n);
}

double TProStringGrid::ColumnDistinct(int ACol, int FromRow, int ToRow)
{
    CalcRows(FromRow, ToRow);
    ExportNotification(esExportStart, FromRow);
    QSet<QString> seen;
    for (int r = FromRow; r <= ToRow; ++r) {
        ExportNotification(esExportNextRow, r);
        // Lower case makes Paris and PARIS one entry; an empty text is an entry of its own.
        seen.insert(AnsiLowerCase(GetCellEx(ACol, r)));
    }
    ExportNotification(esExportDone, -1);
    return double(seen.size());
}

double TProStringGrid::ColumnCustomCalc(int ACol, int FromRow, int ToRow)
{
    // Without a handler the result is 0. The range is handed on as given, so a handler can receive
    // -1 as an end.
    double res = 0;
    if (OnColumnCalc)
        OnColumnCalc(this, ACol, FromRow, ToRow, res);
    return res;
}

double TProStringGrid::GroupCustomCalc(int ACol, int FromRow, int ToRow)
{
    double res = 0;
    if (OnGroupCalc)
        OnGroupCalc(this, ACol, FromRow, ToRow, res);
    return res;
}

// ---------------------------------------------------------------------------------------------
// Row walks

double TProStringGrid::RowSum(int ARow, int FromCol, int ToCol)
{
    double sum = 0;
    for (int c = FromCol; c <= ToCol; ++c) {
        if (!IsBaseCell(c, ARow))
            continue;
        // A cell that holds no number adds nothing to the sum, because its error is swallowed.
        try {
            sum += Floats(c, ARow);
        } catch (const EProGridError &) {
        }
    }
    return sum;
}

double TProStringGrid::RowAvg(int ARow, int FromCol, int ToCol)
{
    const int n = ToCol - FromCol + 1;
    return n > 0 ? RowSum(ARow, FromCol, ToCol) / n : 0;
}

double TProStringGrid::RowExtreme(int ARow, int FromCol, int ToCol, bool Max)
{
    double x = Floats(FromCol, ARow);
    for (int c = FromCol; c <= ToCol; ++c) {
        if (!IsBaseCell(c, ARow))
            continue;
        try {
            const double v = Floats(c, ARow);
            if (Max ? v > x : v < x)
                x = v;
        } catch (const EProGridError &) {
        }
    }
    return x;
}

double TProStringGrid::RowMin(int ARow, int FromCol, int ToCol) { return RowExtreme(ARow, FromCol, ToCol, false); }

double TProStringGrid::RowMax(int ARow, int FromCol, int ToCol) { return RowExtreme(ARow, FromCol, ToCol, true); }

// ---------------------------------------------------------------------------------------------
// Footer

bool TProStringGrid::FooterRowShown() const
{
    // In this style alone the grid's last row holds the totals, so CalcFooterColumns may write to
    // RowCount() - 1.
    return FFloatingFooter && FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow;
}

void TProStringGrid::CalcFooterColumns(int ACol)
{
    if (!FooterRowShown() || !FFloatingFooter->EnableCalculation())
        return;
    const int footer = RowCount() - 1;
    const int h = FFloatingFooter->CalculateHiddenRows() ? NumHiddenRows() : 0;
    // Example: 10 rows with 1 fixed and 3 more hidden give footer row 9 and the range 1 to 11.
    const int from = FixedRows(), to = RowCount() - 2 + h;
    // With hidden rows the data rows count in real rows whatever their number.
    const bool oldReal = FCalcRealRows;
    // One hidden row shows the need: with 10 rows the range ends at 9, which CalcRows by its own
    // test would not take for real rows.
    FCalcRealRows = h > 0;
    // Puts the flag back on every way out, also when a calculation throws, as ColumnStdDev does on
    // a cell without a number.
    struct TRestore
    {
        bool &f;
        bool v;
        ~TRestore() { f = v; }
    } restore{FCalcRealRows, oldReal};

    const int first = ACol == -1 ? 0 : ACol;
    const int last = ACol == -1 ? AllColCount() - 1 : ACol;
    for (int c = first; c <= last; ++c) {
        if (!HasCellProperties(c, footer))
            continue;
        // The low seven bits choose the calculation; the top bit is masked off so that it cannot
        // spoil the match.
        switch (TColumnCalcType(GetCellProperties(c, footer)->CalcType() & 0x7F)) {
        case acSUM:
            SetFloats(c, footer, ColumnSum(c, from, to));
            break;
        case acAVG:
            SetFloats(c, footer, ColumnAvg(c, from, to));
            break;
        case acCOUNT:
            // Counts the data rows without reading them: 10 - 1 - 1 + 3 = 11 in the example above,
            // the size of the range 1 to 11.
            SetInts(c, footer, RowCount() - FixedRows() - 1 + h);
            break;
        case acMIN:
            SetFloats(c, footer, ColumnMin(c, from, to));
            break;
        case acMAX:
            SetFloats(c, footer, ColumnMax(c, from, to));
            break;
        case acCUSTOM: {
            QString value;
            // The grid's own event goes first, and the footer's is asked if that one is unset.
            // Both hear the footer row with the hidden rows counted in, while the text goes to the
            // displayed row. With neither handler the cell text becomes empty.
            if (OnFooterCalc)
                OnFooterCalc(this, c, footer + h, value);
            else if (FFloatingFooter->OnCalcFooter)
                FFloatingFooter->OnCalcFooter(this, c, footer + h, value);
            SetCellEx(c, footer, value);
            break;
        }
        case acDISTINCT:
            SetFloats(c, footer, ColumnDistinct(c, from, to));
            break;
        case acSTDDEV:
            SetFloats(c, footer, ColumnStdDev(c, from, to));
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Displayed text

QString TProStringGrid::GetFormattedCell(int ACol, int ARow)
{
    QString s = GetCellEx(ACol, ARow);
    if (!OnGetFloatFormat)
        return s;
    const int kind = NumericTextKind(s);
    if (kind != ntkInteger && kind != ntkDecimal && kind != ntkExponent)
        return s;
    bool isFloat = true;
    QString fmt = FloatFormat();
    OnGetFloatFormat(this, ACol, ARow, isFloat, fmt);
    if (!isFloat || fmt.isEmpty())
        return s;
    try {
        // A d anywhere in the format selects the integer value as argument, otherwise the floating
        // one is passed. If the conversion or the format fails, the cell's own text is returned.
        if (fmt.contains(QChar('d')))
            return Format(fmt, {Ints(ACol, ARow)});
        return Format(fmt, {Floats(ACol, ARow)});
    } catch (const Exception &) {
        return s;
    }
}
