#pragma once
// The chi-square test's options dialog and its expected matrix: by default the contingency
// table's expected counts, editable, readable from and writable to a text file.
#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/Grids.h"
#include "workspace/OptionsForms.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

class TChiSquareOpts : public TOptionsForm
{
public:
    explicit TChiSquareOpts(TComponent *AOwner);

    TRadioGroup *RandomizationGroup;
    TGroupBox *ExpectedGroup;
    TStringGrid *ExpectedGrid;
    TOpenDialog *OpenDialog1;
    TSaveDialog *SaveDialog1;
    TMenuItem *Expectedmatrix1, *Calculateexpectedmatrix2, *N1, *Open1, *SaveAs1;
    TMenuItem *resetDefaults1;

    bool FirstTime = true;
    std::vector<double> RowTotal, ColTotal;
    double MatrixTotal = 0;
    std::vector<int32_t> IntegerRowTotal, IntegerColTotal;
    int32_t IntegerMatrixTotal = 0;

    // Sizes ExpectedGrid like the main grid and fills it with row total x column total / grand
    // total; false, with a message, when a data cell is empty, no whole number (named by its row
    // and column titles and its text) or a negative count (named by its row and column).
    bool CalculateExpectedMatrix();
    void ResetDefaults();
    // Fills ExpectedGrid from a file's bytes, cells split at spaces and commas, rows at line
    // ends; the grid keeps its size.
    void ReadExpectedMatrix(const QByteArray &Bytes);

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void Calculateexpectedmatrix2Click(TObject *Sender);
    void Open1Click(TObject *Sender);
    void SaveAs1Click(TObject *Sender);
    void resetDefaults1Click(TObject *Sender);
    void Batch() { FirstTime = true; }

protected:
    // Run takes the expected matrix on screen only when every cell holds a number above 0; a
    // typed "11,21" is named with its cell, and the window and what was typed stay.
    bool RunAccepted() override;
};

extern TChiSquareOpts *ChiSquareOpts;
