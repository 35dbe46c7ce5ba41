#pragma once
// The calculator picker as the grid's cell editor (edCalculatorDropDown): the shared drop-down
// rules, with Enter completing the pending calculation before the value is taken.
#include "editors/ProCalculatorDropdown.h"
#include "grid/interaction/editing/ProGridDropDownEditors.h"

#include "framework/controls/Messages.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Types.h"

#include <QChar>

class TGridCalculatorDropDown : public TGridDropDownEditor<TProCalculatorDropdown>
{
public:
    explicit TGridCalculatorDropDown(TComponent *AOwner);

    bool PlacesCaret() const override { return true; }
    void BeforeValue(Word Key) override;
    // The calculator's own handling of the character, after the grid's key-press rules.
    void BaseKeyPress(QChar &Key) override;

protected:
    // A typed character meets the grid's key-press rules first, then the calculator.
    void CalcKeyPress(QChar &Key) override;
    // The character has been through the grid's rules on its way in.
    void KeyPress(QChar &Key) override;
};
