#pragma once
// The two editors the grid lays over a form control drawn inside a cell: a masked edit for EDIT,
// PASSWORD and MASK controls and a combo box for COMBO controls. Enter and Tab leave them; Tab
// goes on to the cell's next editable control, or with auto advance to the next cell.
#include "editors/PsgCombo.h"
#include "framework/controls/Mask.h"

class TProStringGrid;

class TControlEdit : public TMaskEdit
{
public:
    explicit TControlEdit(TComponent *AOwner) : TMaskEdit(AOwner) {}

protected:
    void Dispatch(TMessage &Message) override;
    void KeyPress(QChar &Key) override;
};

class TControlCombo : public TPsgComboBox
{
public:
    explicit TControlCombo(TComponent *AOwner) : TPsgComboBox(AOwner) {}

protected:
    void Dispatch(TMessage &Message) override;
    void KeyPress(QChar &Key) override;
};
