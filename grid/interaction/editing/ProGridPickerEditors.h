#pragma once
// The time picker, the detail picker and the multi-column picker as the grid's cell editors, on
// the shared drop-down editor rules.
#include "grid/interaction/editing/ProGridDropDownEditors.h"
#include "editors/ProDetailDropDown.h"
#include "editors/ProMultiColumnDropDown.h"
#include "editors/ProTimePickerDropDown.h"
#include "framework/rtl/Classes.h"

#include <QString>

// The time picker as a cell editor (edTimePickerDropDown); its own key-down steps the fields.
class TGridTimepickerDropDown : public TGridDropDownEditor<TProTimePickerDropDown>
{
public:
    explicit TGridTimepickerDropDown(TComponent *AOwner);
};

// The detail picker as a cell editor (edDetailDropDown); its own key-down moves the list.
class TGridDetailPickerDropDown : public TGridDropDownEditor<TProDetailDropDown>
{
public:
    explicit TGridDetailPickerDropDown(TComponent *AOwner);

    // The plain edit text: no completion runs on a value put back.
    void RestoreText(const QString &S) override { TProDetailDropDown::SetEditText(S); }
};

// The multi-column picker as a cell editor (edGridDropDown); its own key-down and key press move
// the list and complete the text.
class TGridGridDropDown : public TGridDropDownEditor<ProMultiColumnDropDown::TProMultiColumnDropDown>
{
public:
    explicit TGridGridDropDown(TComponent *AOwner);

    // The plain edit text: no completion runs on a value put back.
    void RestoreText(const QString &S) override { TProMultiColumnDropDown::SetEditText(S); }
};
