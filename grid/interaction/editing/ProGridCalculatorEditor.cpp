/*
 * Fits the calculator drop-down to the grid as a cell editor, made on first request, with typed
 * characters passing the grid's rules in CalcKeyPress before the calculator handles them through
 * BaseKeyPress.
 */
#include "grid/interaction/editing/ProGridCalculatorEditor.h"

#include "grid/core/base/ProGrid.h"

TGridCalculatorDropDown::TGridCalculatorDropDown(TComponent *AOwner) : TGridDropDownEditor<TProCalculatorDropdown>(AOwner)
{
}

void TGridCalculatorDropDown::BeforeValue(Word Key)
{
    if (Key == VK_RETURN)
        CalcResult();
}

void TGridCalculatorDropDown::CalcKeyPress(QChar &Key) { TGridDropDownRules::KeyPress(*this, Key); }

void TGridCalculatorDropDown::BaseKeyPress(QChar &Key) { TProCalculatorDropdown::CalcKeyPress(Key); }

// Skips the shared rules, or a character would go through them twice.
void TGridCalculatorDropDown::KeyPress(QChar &Key) { TProCalculatorDropdown::KeyPress(Key); }

TGridCalculatorDropDown *TProStringGrid::CalculatorDropDown()
{
    if (!FCalculatorDropDown) {
        FCalculatorDropDown = NewDropDown<TGridCalculatorDropDown>(this);
        FCalculatorDropDown->SetEditorEnabled(true);
        AdoptDropDownEditor(FCalculatorDropDown);
    }
    return FCalculatorDropDown;
}
