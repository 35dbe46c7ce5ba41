// The grid drop-down cell editor and the grid's accessor that makes it.
#include "grid/interaction/ProGridProGridEditor.h"
#include "grid/core/ProGrid.h"

TGridProGridDropDown::TGridProGridDropDown(TComponent *AOwner) : TGridDropDownEditor<TCustomProGridDropDown>(AOwner) {}

TGridProGridDropDown *TProStringGrid::ProGridDropDown()
{
    if (!FProGridDropDown) {
        FProGridDropDown = NewDropDown<TGridProGridDropDown>(this);
        AdoptDropDownEditor(FProGridDropDown);
    }
    return FProGridDropDown;
}
