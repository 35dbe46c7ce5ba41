// The helper routines that need a grid, a message box or the main window.
#include "workspace/TarvixHelpers.h"

#include "framework/controls/Dialogs.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Streams.h"
#include "uikit/ProUtil.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixMain.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Data columns and rows of the main grid (the title column and row excluded).
int32_t DataCols() { return Tarvix->MainGrid->ColCount() - 1; }
int32_t DataRows() { return Tarvix->MainGrid->RowCount() - 1; }

// Walks the data cells row by row until Accept refuses one.
template <typename Accept>
bool EveryDataCell(const TStringGrid *Grid, Accept accept)
{
    // Row 0 and column 0 are skipped, so a grid holding only titles passes. The callback gets the
    // text, then the column, then the row, and the walk ends at its first refusal, so a callback
    // that shows a message shows it once.
    for (int r = 1; r < Grid->RowCount(); ++r)
        for (int c = 1; c < Grid->ColCount(); ++c)
            if (!accept(Grid->Cells(c, r), c, r))
                return false;
    return true;
}

}  // namespace

QString AtRowCol(int r, int c) { return QStringLiteral(" @ Row %1 Col %2").arg(r).arg(c); }

// The short overloads here take the iteration count, matrix sizes or main grid from the main
// window and forward the rest. Tarvix starts out null, so the main window must exist before one of
// them is called.
void TailProbabilities(std::span<const double> A, double Observed, double &P1, double &P2, int32_t &Greater,
                       int32_t &Equal, int32_t &Less)
{
    TailProbabilities(A, Observed, Tarvix->Iterations, P1, P2, Greater, Equal, Less);
}

void TailProbabilitiesInt(std::span<const int32_t> A, double Observed, double &P1, double &P2, int32_t &Greater,
                          int32_t &Equal, int32_t &Less)
{
    TailProbabilitiesInt(A, Observed, Tarvix->Iterations, P1, P2, Greater, Equal, Less);
}

void BuildHistogramIterations(std::span<const double> A, double Observed, QString &PositionText)
{
    BuildHistogramIterations(A, Tarvix->Iterations, Observed, PositionText);
}

void MarginalTotals(Matrix &M) { MarginalTotals(M, Tarvix->info_Mat); }

// The extent comes from the main grid as it stands at the call, not from M, and is passed columns
// first, then rows.
void RealMarginalTotals(Real_Matrix &M) { RealMarginalTotals(M, DataCols(), DataRows()); }

void CopyNonEmptyRows(const Matrix &Source, Matrix &Dest) { CopyNonEmptyRows(Source, Dest, Tarvix->info_Mat); }

void DropEmptyColumns(Matrix &M) { DropEmptyColumns(M, Tarvix->info_Mat); }

void CountNonZeroRows(const Matrix &M) { Tarvix->NonZeroRows = CountNonZeroRows(M, DataRows()); }

// Reads only column 0 of M, which must be filled beforehand. At the first row whose entry is not
// above zero, NonZeroRows becomes -1 and RowError that row. Otherwise NonZeroRows is the number of
// rows checked and RowError is 0.
void CheckNonZeroRows(const Real_Matrix &M, int32_t Rows, int32_t &NonZeroRows, int32_t &RowError)
{
    NonZeroRows = 0;
    // Row 0 is left out and the count is held to the matrix: with Rows 10 and a matrix of 4 rows,
    // rows 1 to 3 are checked. With nothing to check, both results are 0.
    const int32_t last = std::min(Rows, M.Rows() - 1);
    for (int32_t r = 1; r <= last; ++r) {
        // The negated comparison also catches NaN, which a test for <= 0 would let through.
        if (!(M[0][r] > 0)) {
            NonZeroRows = -1;
            RowError = r;
            return;
        }
        ++NonZeroRows;
    }
    RowError = 0;
}

// The results stay in the main window, whose FormShow moves the grid to row RowError when it is
// above 0.
void CheckNonZeroRows(const Real_Matrix &M)
{
    CheckNonZeroRows(M, DataRows(), Tarvix->NonZeroRows, Tarvix->RowError);
}

namespace {

QString DataCellRefusal(const TStringGrid *Grid, int32_t Col, int32_t Row, const QString &Lead)
{
    // The three texts go in through one call to arg, so a cell that itself contains "%1" is shown
    // as it stands and not taken for a placeholder.
    return Lead + QStringLiteral(": row \"%1\", column \"%2\", text \"%3\". Aborting simulation.")
                      .arg(Grid->Cells(0, Row), Grid->Cells(Col, 0), Grid->Cells(Col, Row));
}

}  // namespace

// An empty return means the cell was accepted. A blank cell or a position outside the data is
// accepted too and gives 0, so Value alone cannot tell a blank from a typed zero.
QString ReadDataCell(const TStringGrid *Grid, int32_t Col, int32_t Row, double &Value)
{
    Value = 0;
    // The titles and the cells past the counts hold no data.
    if (Col < 1 || Row < 1 || Col >= Grid->ColCount() || Row >= Grid->RowCount()) return QString();
    const QString text = Grid->Cells(Col, Row);
    if (Trim(text).isEmpty() || TryStrToFloat(text, Value)) return QString();
    Value = 0;
    return DataCellRefusal(Grid, Col, Row, QStringLiteral("Data cell is not a number"));
}

// Turns a control's caption into a name for messages: "&Rows :" loses the ampersand, then the
// colon, and the last Trim takes off the blank left before it, giving "Rows".
QString FieldName(const QString &Label)
{
    QString field = Label;
    field.remove(QLatin1Char('&'));
    field = Trim(field);
    if (field.endsWith(QLatin1Char(':')))
        field.chop(1);
    return Trim(field);
}

// Stops at the first text that is no number, with its value set to 0: the values before it are
// already filled and those after it are untouched. Pairs beyond the shorter of the two spans are
// ignored.
bool ReadNumberFields(std::span<const std::pair<QString, QString>> LabelsAndTexts, std::span<double> Values)
{
    for (size_t i = 0; i < LabelsAndTexts.size() && i < Values.size(); ++i) {
        const auto &[label, text] = LabelsAndTexts[i];
        Values[i] = 0;
        if (TryStrToFloat(text, Values[i]))
            continue;
        Values[i] = 0;
        ShowMessage(QStringLiteral("%1 is not a number: \"%2\"").arg(FieldName(label), text));
        return false;
    }
    return true;
}

// Returns an empty string on success and leaves Value at 0 on any refusal. Blank text counts as 0.
QString ReadCountText(const QString &Label, const QString &Text, int32_t &Value)
{
    Value = 0;
    const QString t = Trim(Text);
    if (t.isEmpty())
        return QString();
    qsizetype i = t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-') ? 1 : 0;
    const qsizetype first = i;
    while (i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9')
        ++i;
    const auto refusal = [&](const char *What) {
        return QStringLiteral("%1 %2: \"%3\"").arg(FieldName(Label), QLatin1String(What), Text);
    };
    // Requiring i > first turns away a lone sign, which has no digits after it.
    if (i == t.size() && i > first) {
        // Digits alone: the number they say, when it fits.
        bool ok = false;
        // More than 11 digits are not converted at all: ok stays false and the range refusal
        // follows. Up to 11 digits fit a 64-bit integer, so 2147483648 converts and is then
        // refused by the comparison with INT32_MAX.
        const qlonglong v = t.size() - first > 11 ? 0 : t.toLongLong(&ok);
        if (!ok || v > INT32_MAX || v < INT32_MIN)
            return refusal("is out of range");
        Value = static_cast<int32_t>(v);
        return QString();
    }
    // The program's one reading of a number tells a whole number in other writing from no number.
    double v = 0;
    if (TryStrToFloat(t, v) && v == std::trunc(v))
        return refusal("takes digits only");
    return refusal("is not a whole number");
}

bool ReadCountField(const QString &Label, const QString &Text, int32_t &Value)
{
    const QString refusal = ReadCountText(Label, Text, Value);
    if (refusal.isEmpty())
        return true;
    ShowMessage(refusal);
    return false;
}

// Reports the first bad cell, row by row, in columns First to Last inclusive. A First below 1 is
// raised to 1 and a Last past the grid is cut, so row titles are never tested as numbers.
QString TableNumberRefusal(const TStringGrid *Grid, const QString &What, int32_t First, int32_t Last,
                           bool BlankAllowed)
{
    for (int32_t r = 1; r < Grid->RowCount(); ++r)
        for (int32_t c = std::max(First, 1); c <= Last && c < Grid->ColCount(); ++c) {
            const QString text = Grid->Cells(c, r);
            double v = 0;
            if ((BlankAllowed && Trim(text).isEmpty()) || TryStrToFloat(text, v))
                continue;
            return QStringLiteral("%1 is not a number: row %2 \"%3\", column \"%4\", text \"%5\".")
                .arg(What, QString::number(r), Grid->Cells(0, r), Grid->Cells(c, 0), text);
        }
    return QString();
}

QString ReadDataCount(const TStringGrid *Grid, int32_t Col, int32_t Row, int32_t &Value, const QString &TooLarge)
{
    Value = 0;
    double v = 0;
    QString refusal = ReadDataCell(Grid, Col, Row, v);
    if (!refusal.isEmpty()) return refusal;
    // The whole-number and range tests must come before the cast, because converting a double
    // outside the int32_t range is undefined. So 2.5 and 2147483648 are refused, while -3 passes.
    if (v != std::trunc(v)) return DataCellRefusal(Grid, Col, Row, QStringLiteral("Data cell is not a whole number"));
    if (v > INT32_MAX) return DataCellRefusal(Grid, Col, Row, TooLarge);
    if (v < INT32_MIN) return DataCellRefusal(Grid, Col, Row, QStringLiteral("Data cell < -2147483648"));
    Value = static_cast<int32_t>(v);
    return QString();
}

// Only the first refusal is kept and reading goes on, so a caller can read many cells and look at
// Refusal once afterwards. A refused cell reads as 0.
double TDataCellReader::Real(int32_t Col, int32_t Row)
{
    double v = 0;
    const QString refusal = ReadDataCell(Grid, Col, Row, v);
    if (Refusal.isEmpty()) Refusal = refusal;
    return v;
}

int32_t TDataCellReader::Count(int32_t Col, int32_t Row)
{
    int32_t v = 0;
    const QString refusal = ReadDataCount(Grid, Col, Row, v);
    if (Refusal.isEmpty()) Refusal = refusal;
    return v;
}

// Count accepts negative numbers; here -3 becomes 0 and sets a refusal, unless an earlier one is
// already held.
int32_t TDataCellReader::Abundance(int32_t Col, int32_t Row)
{
    const int32_t v = Count(Col, Row);
    if (v >= 0) return v;
    if (Refusal.isEmpty()) Refusal = DataCellRefusal(Grid, Col, Row, QStringLiteral("Data cell is a negative count"));
    return 0;
}

QString ExpectedMatrixRefusal(const TStringGrid *Grid)
{
    return TableNumberRefusal(Grid, QStringLiteral("Expected matrix cell"), 1, Grid->ColCount() - 1, false);
}

bool CheckPositiveReals(TStringGrid *Grid)
{
    return EveryDataCell(Grid, [](const QString &text, int c, int r) {
        if (StrToFloat(text) > 0)
            return true;
        ShowMessage(QStringLiteral("Non-positive real") + AtRowCol(r, c));
        return false;
    });
}

bool CheckDiversityLimits(const TStringGrid *Grid)
{
    // The grid's counts include the title row and column, so 3401 stands for 3400 data rows, and
    // 101 below for 100 data columns.
    if (Grid->RowCount() > 3401) {
        ShowMessage(QStringLiteral("Species Diversity Row Count Maximum = 3400"));
        return false;
    }
    if (Grid->ColCount() > 101) {
        ShowMessage(QStringLiteral("Species Diversity Column Count Maximum = 100"));
        return false;
    }
    return true;
}

bool CheckDiversityLimits() { return CheckDiversityLimits(Tarvix->MainGrid); }

void ReadWeightsTable(const QByteArray &Bytes, TStringGrid *Grid)
{
    TStringList lines;
    lines.SetText(TEncoding::DecodeFileText(Bytes));

    // The grid keeps cells beyond its counts: a table read before would show again where a line
    // of this file has fewer cells than the first.
    const TGridCoord stored = Grid->StoredCellExtent();
    for (const TGridCoord &cell : Grid->StoredCellsIn(0, 0, stored.X - 1, stored.Y - 1))
        Grid->SetCells(cell.X, cell.Y, QString());
    // The fixed counts go to zero before the grid shrinks to one cell, which leaves no room for a
    // fixed row or column beside a free one. An empty file ends with that single blank cell.
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetRowCount(1);
    Grid->SetColCount(1);
    Grid->SetCells(0, 0, QString());
    if (lines.Count() == 0)
        return;
    // Names with blanks come quoted from the writer.
    Grid->SetColCount(static_cast<int>(SplitTextCells(lines.Strings(0), u" ").size()));
    // The first line alone decides the column count. A shorter line leaves blanks at its end, and
    // a longer one stores its extra cells beyond the count.
    Grid->SetRowCount(lines.Count());
    for (int r = 0; r < lines.Count(); ++r) {
        const QStringList cells = SplitTextCells(lines.Strings(r), u" ");
        for (int c = 0; c < cells.size(); ++c)
            Grid->SetCells(c, r, cells[c]);
    }
}

// Element k goes to column 1, row k + 1, below the title. The row count is not changed here.
void IntsToGridColumn(std::span<const int32_t> A, TStringGrid *Grid)
{
    for (size_t k = 0; k < A.size(); ++k)
        Grid->SetCells(1, static_cast<int>(k) + 1, IntToStr(A[k]));
}

// A and B are grid columns of Source, with 0 the title column. Row 0 is copied as well, so the
// column titles come along. The row counts of both targets are set here, but their column counts
// are not.
void CopyColumnsToGrids(const TStringGrid *Source, TStringGrid *Grid1, TStringGrid *Grid2, int32_t A, int32_t B)
{
    const int rows = Source->RowCount();
    for (TStringGrid *g : {Grid1, Grid2}) {
        g->SetRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            g->SetCells(0, r, Source->Cells(0, r));
            g->SetCells(1, r, Source->Cells(A, r));
            g->SetCells(2, r, Source->Cells(B, r));
        }
    }
}

void CopyColumnsToGrids(TStringGrid *Grid1, TStringGrid *Grid2, int32_t A, int32_t B)
{
    CopyColumnsToGrids(Tarvix->MainGrid, Grid1, Grid2, A, B);
}

void CopyRowTitles(const TStringGrid *Source, TStringGrid *Grid)
{
    for (int r = 0; r < Source->RowCount(); ++r)
        Grid->SetCells(0, r, Source->Cells(0, r));
}

void CopyRowTitles(TStringGrid *Grid) { CopyRowTitles(Tarvix->MainGrid, Grid); }

void StartProgress(const QString &Model)
{
    Progress->Restart(Tarvix->Iterations);
    Progress->MatrixLabel->SetCaption(IntToStr(DataRows()) + QStringLiteral(" rows; ") + IntToStr(DataCols()) +
                                      QStringLiteral(" columns; "));
    Progress->ModelLabel->SetCaption(Model);
    Progress->Show();
}

// To be called repeatedly from within a run, as polling is what lets a click or a session end set
// InterruptFlag while the loop is busy. On true the caller must stop its loop. The flag is not
// cleared here, so later calls also return true until it is reset.
bool SimulationInterrupted()
{
    Application->PollMessages();
    if (!Tarvix->InterruptFlag)
        return false;
    Progress->Close();
    return true;
}
