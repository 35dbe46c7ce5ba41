// The weights check shared by the user-defined dialogs.
#include "workspace/WeightsTable.h"
#include "framework/controls/Dialogs.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/FileRead.h"
#include "framework/rtl/SysUtils.h"

bool CheckWeightsTable(TStringGrid *Grid)
{
    for (int r = 1; r < Grid->RowCount(); ++r) {
        // A weight is the number its whole cell holds: "12a" is no weight, not 12.
        const QString text = Grid->Cells(1, r);
        double w = 0;
        if (!TryStrToFloat(text, w)) {
            ShowMessage(QStringLiteral("Weight is not a number: \"%1\" \r\nerror row: %2").arg(text, IntToStr(r)));
            return false;
        }
        if (!(w > 0)) {
            ShowMessage(QStringLiteral("Weights must be > 0 \r\nerror row: ") + IntToStr(r));
            return false;
        }
    }
    return true;
}

bool ReadChosenFile(TOpenDialog *Dialog, QByteArray &Bytes)
{
    Dialog->SetTitle(QStringLiteral("Select an ASCII file to open."));
    Dialog->SetFileName(QString());
    if (!Dialog->Execute()) return false;
    return ReadDataFile(Dialog->FileName(), Bytes);
}

bool ReadDataFile(const QString &Name, QByteArray &Bytes)
{
    // Far above any matrix a study holds; what is larger is no matrix file, or would not fit in
    // memory as a grid.
    constexpr int64_t kLargestDataFile = int64_t(256) << 20;
    const QString why = ReadRegularFile(Name, kLargestDataFile, Bytes);
    if (why.isEmpty())
        return true;
    ShowMessage(ReadFailureMessage(QStringLiteral("Error opening file."), Name, why));
    return false;
}
