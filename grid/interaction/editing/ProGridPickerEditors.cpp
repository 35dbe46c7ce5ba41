// The time, detail and multi-column cell editors and the grid's accessors that make them.
#include "grid/interaction/editing/ProGridPickerEditors.h"
#include "grid/core/base/ProGrid.h"

// The grid's accessors build each of these three editors on first request, keep it in a grid field
// and return that same object from then on.
TGridTimepickerDropDown::TGridTimepickerDropDown(TComponent *AOwner)
    : TGridDropDownEditor<TProTimePickerDropDown>(AOwner)
{
    // Only the time editor turns this off; the other two constructors leave the base setting
    // alone.
    SetFocusDraw(false);
}

TGridDetailPickerDropDown::TGridDetailPickerDropDown(TComponent *AOwner)
    : TGridDropDownEditor<TProDetailDropDown>(AOwner)
{
}

TGridGridDropDown::TGridGridDropDown(TComponent *AOwner)
    : TGridDropDownEditor<ProMultiColumnDropDown::TProMultiColumnDropDown>(AOwner)
{
}

TGridTimepickerDropDown *TProStringGrid::TimePickerDropDown()
{
    // Relies on the field being null until the first call.
    if (!FTimePickerDropDown) {
        FTimePickerDropDown = NewDropDown<TGridTimepickerDropDown>(this);
        // Stays inside the null check so that each editor is adopted once, not on every call.
        AdoptDropDownEditor(FTimePickerDropDown);
    }
    return FTimePickerDropDown;
}

TGridDetailPickerDropDown *TProStringGrid::DetailPickerDropDown()
{
    if (!FDetailPickerDropDown) {
        FDetailPickerDropDown = NewDropDown<TGridDetailPickerDropDown>(this);
        AdoptDropDownEditor(FDetailPickerDropDown);
    }
    return FDetailPickerDropDown;
}

TGridGridDropDown *TProStringGrid::GridDropDown()
{
    // Callers share one instance, so whatever one sets on it is still there for the next.
    if (!FGridDropDown) {
        FGridDropDown = NewDropDown<TGridGridDropDown>(this);
        AdoptDropDownEditor(FGridDropDown);
    }
    return FGridDropDown;
}
