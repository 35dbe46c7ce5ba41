#pragma once
// The weights check of the analyses' user-defined dialogs; the weights file reader and the real
// parse of cell and weight texts are in TarvixHelpers.
#include "workspace/TarvixHelpers.h"

#include <QByteArray>
#include <QString>

class TOpenDialog;
class TStringGrid;

// Why a file of these bytes (all of them, or its first kTextHeadBytes) is no text matrix at all,
// as "<Named> is not a text matrix: ...", or nothing when its first block reads as text.
constexpr qsizetype kTextHeadBytes = 4100;
QString NotTextReason(const QByteArray &Bytes, const QString &Named);

// The bytes of the data file Name: only a regular file, and one of a size a matrix may have, is
// read; otherwise false after "<Name>: Error opening file." with the reason. A file whose first
// bytes are no text is refused by them, unread beyond, after "<Named> is not a text matrix: ...".
bool ReadDataFile(const QString &Name, const QString &Named, QByteArray &Bytes);

// The bytes of a text file picked in Dialog ("Select an ASCII file to open."); false when
// cancelled, or after "Error opening file." when it cannot be read, or the refusal of a file that
// is no text.
bool ReadChosenFile(TOpenDialog *Dialog, QByteArray &Bytes);

// True when the weight in column 1 of every row 1.. is a number > 0, read from the whole cell;
// otherwise shows "Weights must be > 0 \r\nerror row: " (or, for a text that is no number,
// "Weight is not a number: ") with the first bad row and fails.
bool CheckWeightsTable(TStringGrid *Grid);
