#pragma once
// The grid drop-down as the grid's cell editor (edProGridDropDown), on the shared drop-down editor
// rules.
#include "grid/interaction/ProGridDropDownEditors.h"
#include "editors/ProGridDropDown.h"
#include "framework/rtl/Classes.h"

#include <QString>

// Its own key-down and key-press are the grid drop-down's.
class TGridProGridDropDown : public TGridDropDownEditor<TCustomProGridDropDown>
{
public:
    explicit TGridProGridDropDown(TComponent *AOwner);

    // The embedded grid.
    TProStringGrid *Grid() const { return GetGrid(); }

    // The plain edit text: no completion runs on a value put back.
    void RestoreText(const QString &S) override { TCustomProGridDropDown::SetEditText(S); }
};
