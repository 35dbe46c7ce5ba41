// The chi-square options dialog and its expected matrix.
#include "models/standard/ChiSquareOpts.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

// Lays out the dialog that sets up a chi-square run and keeps its grid of expected values in step
// with the main grid's counts. CalculateExpectedMatrix derives the totals and the expected values
// from the main grid; showing the form, the menu command and the reset all go through it. The
// values can then be typed over or read from a file by ReadExpectedMatrix, which leaves the totals
// as they were. RunAccepted judges whatever the grid holds at that moment, not how it came there.
TChiSquareOpts *ChiSquareOpts = nullptr;

namespace {

const QString kTextFilter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");

} // namespace

TChiSquareOpts::TChiSquareOpts(TComponent *AOwner)
    : TOptionsForm(AOwner, "ChiSquareOpts", QStringLiteral("Tarvix Professional: Chi-square Options"), 560, 460, true)
{
    // The item index is the value of TChiSquareModel: 0 matrix, 1 columns, 2 rows. Reordering the
    // items means reordering the enum too.
    RandomizationGroup = AddRadioGroup("RandomizationGroup", QStringLiteral("Si&mulation options"),
                                       {"randomize matrix", "randomize columns", "randomize rows"}, 0, 8, 8, 240, 96);
    ExpectedGroup = new TGroupBox(this);
    ExpectedGroup->SetName(QStringLiteral("ExpectedGroup"));
    ExpectedGroup->SetParent(PreferencesSheet);
    ExpectedGroup->SetCaption(QStringLiteral("Expected matrix"));
    ExpectedGroup->SetBounds(8, 112, 520, 270);
    ExpectedGrid = new TStringGrid(this);
    ExpectedGrid->SetName(QStringLiteral("ExpectedGrid"));
    ExpectedGrid->SetParent(ExpectedGroup);
    ExpectedGrid->SetAlign(alClient);
    // Titles in row 0 and column 0 are therefore ordinary cells, which the calculation and the
    // file reader both write.
    ExpectedGrid->SetFixedRows(0);
    ExpectedGrid->SetFixedCols(0);
    // A main grid of any other size than 1 x 1 makes the first FormShow see a difference and
    // calculate.
    ExpectedGrid->SetRowCount(1);
    ExpectedGrid->SetColCount(1);
    ExpectedGrid->SetOptions(ExpectedGrid->Options() + goEditing);

    AddGeneralPage({.IterationsMask = QStringLiteral("!99999;1; "),
                    .Iterations = QStringLiteral("1000 "),
                    .IterationsHint = QStringLiteral("Iterations must be >0 and < 1,000,000"),
                    .FileWidth = 330});

    OpenDialog1 = new TOpenDialog(this);
    SaveDialog1 = new TSaveDialog(this);
    TMenuItem *root = MenuBar();
    Expectedmatrix1 = AddMenuCommand(this, root, "Expectedmatrix1", QStringLiteral("Expected &matrix"));
    Calculateexpectedmatrix2 = AddMenuCommand(this, Expectedmatrix1, "Calculateexpectedmatrix2",
                                              QStringLiteral("Calculate &expected matrix"),
                                              &TChiSquareOpts::Calculateexpectedmatrix2Click);
    N1 = AddMenuCommand(this, Expectedmatrix1, "N1", QStringLiteral("-"));
    Open1 = AddMenuCommand(this, Expectedmatrix1, "Open1", QStringLiteral("&Open expected matrix"),
                           &TChiSquareOpts::Open1Click);
    SaveAs1 = AddMenuCommand(this, Expectedmatrix1, "SaveAs1", QStringLiteral("Save &As"), &TChiSquareOpts::SaveAs1Click);
    resetDefaults1 = AddOptionsMenu("resetDefaults1", QStringLiteral("Reset &Defaults"),
                                    [this](TObject *Sender) { resetDefaults1Click(Sender); });

    OnCreate = [this](TObject *Sender) { FormCreate(Sender); };
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
}

// Arms the one calculation that FormShow makes even when the two grids already have the same size.
void TChiSquareOpts::FormCreate(TObject *) { FirstTime = true; }

// Works in passes: all counts are read and checked first, then summed, then turned into expected
// values, so a refused table never gets totals from half its cells. With row totals 30 and 70 and
// column totals 40 and 60, the grand total is 100 and the first expected value is 30 x 40 / 100 =
// 12.
bool TChiSquareOpts::CalculateExpectedMatrix()
{
    TProStringGrid *main = Tarvix->MainGrid;
    const int32_t R = main->RowCount(), C = main->ColCount();
    ExpectedGrid->SetRowCount(R);
    ExpectedGrid->SetColCount(C);
    // The totals leave out the title row and column, so grid row r belongs to index r - 1; the
    // lower bound of 0 keeps a grid without rows from giving a negative size.
    RowTotal.assign(static_cast<size_t>(std::max(R - 1, 0)), 0.0);
    IntegerRowTotal.assign(RowTotal.size(), 0);
    ColTotal.assign(static_cast<size_t>(std::max(C - 1, 0)), 0.0);
    IntegerColTotal.assign(ColTotal.size(), 0);
    MatrixTotal = 0;
    // Each cell is read once; an empty cell or a text that is no whole number refuses the table,
    // and so does a negative count, which would give negative totals to place. A zero is a count
    // like any other.
    std::vector<int32_t> cells(RowTotal.size() * ColTotal.size());
    for (int32_t r = 1; r < R; ++r)
        for (int32_t c = 1; c < C; ++c) {
            if (Trim(main->Cells(c, r)).isEmpty()) {
                ShowMessage(QStringLiteral("Cell value is not a valid integer."));
                return false;
            }
            int32_t v = 0;
            const QString refusal = ReadDataCount(main, c, r, v);
            if (!refusal.isEmpty()) {
                ShowMessage(refusal);
                return false;
            }
            if (v < 0) {
                ShowMessage(QStringLiteral("Negative count") + AtRowCol(r, c));
                return false;
            }
            // Stored row by row: with 3 data columns, the cell at r = 2, c = 3 goes to 1 x 3 + 2 =
            // 5. The summing loop below must use the same formula.
            cells[static_cast<size_t>(r - 1) * ColTotal.size() + (c - 1)] = v;
        }
    for (int32_t r = 1; r < R; ++r)
        for (int32_t c = 1; c < C; ++c) {
            const int32_t v = cells[static_cast<size_t>(r - 1) * ColTotal.size() + (c - 1)];
            IntegerRowTotal[r - 1] += v;
            // The double totals are the ones multiplied below: 60,000 x 50,000 is 3,000,000,000,
            // which a 32-bit integer cannot hold.
            RowTotal[r - 1] += v;
            IntegerColTotal[c - 1] += v;
            ColTotal[c - 1] += v;
        }
    // The column totals alone suffice, because the row totals add up to the same sum.
    for (double t : ColTotal) MatrixTotal += t;
    for (int32_t r = 1; r < R; ++r)
        for (int32_t c = 1; c < C; ++c) {
            // A table with no counts has no expected values: zeros, which the run refuses,
            // rather than the values of an earlier table.
            ExpectedGrid->SetCells(c, r, MatrixTotal != 0
                                             ? FloatToStrF(RowTotal[r - 1] * ColTotal[c - 1] / MatrixTotal, ffFixed, 7, 7)
                                             : QStringLiteral("0"));
        }
    // The titles come along so that the grid lines up with the main grid cell for cell, also when
    // it is saved.
    for (int32_t r = 0; r < R; ++r) ExpectedGrid->SetCells(0, r, main->Cells(0, r));
    for (int32_t c = 0; c < C; ++c) ExpectedGrid->SetCells(c, 0, main->Cells(c, 0));
    FitColumnsToText(ExpectedGrid);
    IntegerMatrixTotal = MatrixTotal > 0 ? static_cast<int32_t>(Round(MatrixTotal)) : 0;
    return true;
}

// Recalculates when the grids differ in size or when FirstTime is set. Otherwise the grid keeps
// what was typed or loaded since the last calculation.
void TChiSquareOpts::FormShow(TObject *)
{
    TProStringGrid *main = Tarvix->MainGrid;
    FileEdit->SetText(Tarvix->FileName);
    if (ExpectedGrid->RowCount() != main->RowCount() || ExpectedGrid->ColCount() != main->ColCount()) {
        // After a refusal the main window comes forward, since the cell to correct is there.
        if (!CalculateExpectedMatrix()) {
            Tarvix->BringToFront();
            return;
        }
        // Cleared here so that the test below does not calculate the same table a second time.
        FirstTime = false;
    }
    if (FirstTime) {
        FirstTime = false;
        CalculateExpectedMatrix();
    }
}

void TChiSquareOpts::Calculateexpectedmatrix2Click(TObject *) { CalculateExpectedMatrix(); }

// A scanner that goes through the text once, with c and r as the place of the cell being
// collected. "5,6" and a line end, then "7", puts 5 at column 0 and 6 at column 1 of row 0, and 7
// at column 0 of row 1. The first line and the first cell of each line fall on the title cells, as
// in a saved grid. Each separator ends a cell, so two in a row store an empty one.
void TChiSquareOpts::ReadExpectedMatrix(const QByteArray &Bytes)
{
    const QString text = TEncoding::DecodeFileText(Bytes);
    int32_t c = 0, r = 0;
    QString cell;
    // Cells outside the grid are dropped but still counted by the caller, so the ones after them
    // keep their places. Grid cells the text does not reach keep their former contents.
    const auto store = [&] {
        if (c < ExpectedGrid->ColCount() && r < ExpectedGrid->RowCount()) ExpectedGrid->SetCells(c, r, cell);
        cell.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char(' ') || ch == QLatin1Char(',')) {
            store();
            ++c;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF, a lone LF and a lone CR all end a row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            // The cell before the line end has no separator of its own, so it is stored before c
            // goes back to 0.
            store();
            c = 0;
            ++r;
        } else {
            cell += ch;
        }
    }
    // A last line without its line end still holds its last cell.
    if (!cell.isEmpty() || c > 0) store();
    FitColumnsToText(ExpectedGrid);
}

void TChiSquareOpts::Open1Click(TObject *)
{
    OpenDialog1->SetFilter(kTextFilter);
    QByteArray bytes;
    // Without bytes from the chosen file the grid stays as it is.
    if (ReadChosenFile(OpenDialog1, bytes))
        ReadExpectedMatrix(bytes);
}

void TChiSquareOpts::SaveAs1Click(TObject *)
{
    SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    SaveDialog1->SetFilter(kTextFilter);
    SaveDialog1->SetFileName(QStringLiteral("expected.txt"));
    if (!SaveDialog1->Execute()) return;
    try {
        // The writer reports its own write errors.
        Tarvix->SaveGridToFile(ExpectedGrid, SaveDialog1->FileName());
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
    }
}

// The calculation replaces a typed or loaded expected matrix, so a reset discards it.
void TChiSquareOpts::ResetDefaults()
{
    ResetGeneralPage(QStringLiteral("1000 "));
    CalculateExpectedMatrix();
    RandomizationGroup->SetItemIndex(0);
}

void TChiSquareOpts::resetDefaults1Click(TObject *) { ResetDefaults(); }

// The first refusal ends the check, so the second check does not run on a grid already refused.
// Values of 0 must not pass, because ChiSquareStatistic divides by every expected cell; a row of
// the main grid with no counts gives such zeros.
bool TChiSquareOpts::RunAccepted()
{
    if (const QString refusal = ExpectedMatrixRefusal(ExpectedGrid); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    return CheckPositiveReals(ExpectedGrid);
}
