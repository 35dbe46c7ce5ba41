#pragma once
// The weights check of the analyses' user-defined dialogs; the weights file reader and the real
// parse of cell and weight texts are in TarvixHelpers.
#include "workspace/TarvixHelpers.h"

#include <QByteArray>

class TOpenDialog;
class TStringGrid;

// The bytes of the data file Name: only a regular file, and one of a size a matrix may have, is
// read; otherwise false after "<Name>: Error opening file." with the reason.
bool ReadDataFile(const QString &Name, QByteArray &Bytes);

// The bytes of a text file picked in Dialog ("Select an ASCII file to open."); false when
// cancelled, or after "Error opening file." when it cannot be read.
bool ReadChosenFile(TOpenDialog *Dialog, QByteArray &Bytes);

// True when the weight in column 1 of every row 1.. is a number > 0, read from the whole cell;
// otherwise shows "Weights must be > 0 \r\nerror row: " (or, for a text that is no number,
// "Weight is not a number: ") with the first bad row and fails.
bool CheckWeightsTable(TStringGrid *Grid);
