/*
 * Reads and writes the current cell and the cells' background colours, passes cell changes on to
 * listeners, and clears the grid's references to components being freed. Col() is a display
 * column, which RealColIndex turns into the real column that cell data is stored under;
 * DisplColIndex goes the other way for repainting. Listeners and cell controls are linked to the
 * grid by free notification, and Notification relies on that to forget them in time.
 */
#include "grid/core/base/ProGrid.h"
#include "editors/psgcheck.h"
#include "framework/graphics/ImgList.h"
#include <algorithm>

QString TProStringGrid::CurrentCell()
{
    // Inside a merged cell the text is that of its base cell.
    const TPoint b = BaseCell(RealColIndex(Col()), Row());
    return GetGridCell(b.X, b.Y);
}

void TProStringGrid::SetCurrentCell(const QString &Value)
{
    SetCellEx(RealColIndex(Col()), Row(), Value);
}

QString TProStringGrid::CurrentCellDisplayText()
{
    return GetCellEx(RealColIndex(Col()), Row());
}

TColor TProStringGrid::GetColors(int ACol, int ARow)
{
    // Asked first, so that reading a colour does not create properties for the cell.
    if (!HasCellProperties(ACol, ARow))
        return clNone;
    return GetCellProperties(ACol, ARow)->BrushColor();
}

void TProStringGrid::SetColors(int ACol, int ARow, TColor Value)
{
    GetCellProperties(ACol, ARow)->SetBrushColor(Value);
    if (FUpdateCount == 0)
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::CellsChanged(const TRect &R)
{
    if (OnCellsChanged)
        OnCellsChanged(this, R);
    for (TGridChangeNotifier *n : FNotifierList)
        n->CellsChanged(R);
    CalcFooter(-1);
}

void TProStringGrid::RegisterNotifier(TGridChangeNotifier *ANotifier)
{
    // A second registration is ignored, so a listener hears of each change once.
    if (!ANotifier || std::find(FNotifierList.begin(), FNotifierList.end(), ANotifier) != FNotifierList.end())
        return;
    FNotifierList.push_back(ANotifier);
    ANotifier->FreeNotification(this);
}

void TProStringGrid::UnRegisterNotifier(TGridChangeNotifier *ANotifier)
{
    auto it = std::find(FNotifierList.begin(), FNotifierList.end(), ANotifier);
    if (it == FNotifierList.end())
        return;
    FNotifierList.erase(it);
    ANotifier->RemoveFreeNotification(this);
}

void TProStringGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TBaseGrid::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    FNotifierList.erase(std::remove(FNotifierList.begin(), FNotifierList.end(), AComponent),
                        FNotifierList.end());
    if (AComponent == FCellChecker)
        FCellChecker = nullptr;
    if (FSyncGrid && AComponent == FSyncGrid->FGrid)
        FSyncGrid->FGrid = nullptr;
    if (AComponent == FGridImages)
        FGridImages = nullptr;
    // A control freed while it sits in cells leaves them, shown or hidden rows alike.
    if (!FControlList || FControlList->Count() == 0)
        return;
    bool listed = false;
    // Backwards, so that a removal does not shift entries still to be visited; one control may be
    // listed for several cells.
    for (int i = FControlList->Count() - 1; i >= 0; --i)
        if (FControlList->GetControl(i)->FObject == AComponent) {
            FControlList->RemoveControl(i);
            listed = true;
        }
    if (!listed)
        return;
    auto forget = [AComponent](TObject *Obj) {
        if (auto *p = dynamic_cast<TCellProperties *>(Obj); p && p->Control() == AComponent)
            p->SetControl(nullptr);
    };
    // Real columns are walked, so the hidden ones are added to the count.
    const int cols = ColCount() + FNumHidden;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < RowCount(); ++r)
            if (HasCellProperties(c, r))
                forget(GetCellProperties(c, r));
    // Hidden rows keep their cell objects in FGridItems, out of reach of the loop above.
    for (int i = 0; i < FGridItems->Count(); ++i)
        if (TStringList *row = FGridItems->Items(i)->Items())
            for (int c = 0; c < row->Count(); ++c)
                forget(row->Objects(c));
    FNumCellControls = FControlList->Count();
}
