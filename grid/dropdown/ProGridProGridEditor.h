#pragma once
// The grid drop-down as the grid's cell editor (edProGridDropDown), on the shared drop-down editor
// rules. It holds a grid of its own, so the grid cannot make it: ProGridDropDownOf installs its
// maker in the grid class and hands out a grid's editor.
#include "grid/interaction/editing/ProGridDropDownEditors.h"
#include "grid/dropdown/ProGridDropDown.h"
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
    // Enabled, its header row kept, items the program added without closing its own bracket
    // taking part in completion, and the cell's text.
    void LoadValue(const QString &S) override;
};

// The grid's grid drop-down editor, made on first use with the grid as owner and parent and kept
// for the grid's life. The first call installs the maker, so the grid opens the editor from then on.
TGridProGridDropDown *ProGridDropDownOf(TProStringGrid *Grid);
