// The weights check shared by the user-defined dialogs.
#include "workspace/WeightsTable.h"
#include "framework/controls/Dialogs.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/SysUtils.h"

#include <QFile>

bool CheckWeightsTable(TStringGrid *Grid)
{
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (!(LeadingReal(Grid->Cells(1, r)) > 0)) {
            ShowMessage(QStringLiteral("Weights must be > 0 \r\nerror row: ") + IntToStr(r));
            return false;
        }
    return true;
}

bool ReadChosenFile(TOpenDialog *Dialog, QByteArray &Bytes)
{
    Dialog->SetTitle(QStringLiteral("Select an ASCII file to open."));
    Dialog->SetFileName(QString());
    if (!Dialog->Execute()) return false;
    const QString name = Dialog->FileName();
    QFile f(name);
    if (!FileExists(name) || !f.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Error opening file."));
        return false;
    }
    Bytes = f.readAll();
    return true;
}
