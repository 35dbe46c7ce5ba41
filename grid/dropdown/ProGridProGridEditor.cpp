// The grid drop-down cell editor and the maker the grid calls for it.
#include "grid/dropdown/ProGridProGridEditor.h"
#include "grid/core/base/ProGrid.h"

TGridProGridDropDown::TGridProGridDropDown(TComponent *AOwner) : TGridDropDownEditor<TCustomProGridDropDown>(AOwner) {}

void TGridProGridDropDown::LoadValue(const QString &S)
{
    SetEditorEnabled(true);
    if (TProStringGrid *grid = Grid())
        grid->SetFixedRowAlways(true);
    // The empty pair makes the picker run its end-of-update work before the text is set.
    BeginUpdate();
    EndUpdate();
    SetText(S);
}

namespace {

TGridDropDownLink *MakeProGridDropDown(TProStringGrid *Grid)
{
    return NewDropDown<TGridProGridDropDown>(Grid);
}

} // namespace

TGridProGridDropDown *ProGridDropDownOf(TProStringGrid *Grid)
{
    // Must precede the accessor call below, which relies on the maker. Repeating it just sets the
    // same pointer, and the cast holds because this maker creates that type.
    TProStringGrid::SetProGridDropDownMaker(&MakeProGridDropDown);
    return static_cast<TGridProGridDropDown *>(Grid->ProGridDropDown());
}
