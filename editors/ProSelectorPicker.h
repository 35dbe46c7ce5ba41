#pragma once
// What the colour and image pickers share about the item selector in their pop-up: sizing the
// pop-up to it, and the keys and typed search that move its selection.
#include "editors/ProDropDown.h"

#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <functional>

// Replaces the painting of a picker's edit content.
using TOnDrawSelectedItem = std::function<void(TObject *Sender, TCanvas *Canvas, TRect R)>;

// Gives the selector the size of its panel, unless the picker's own width or height is set.
void SizeSelectorToPanel(TProCustomItemSelector *Selector, int32_t DropDownWidth, int32_t DropDownHeight);
// Widens the pop-up so that the selector's panel fits inside its frame (unless the picker's own
// width is set), and by the scroll bar's width when the panel is taller than the room left for it.
void FitFormToSelector(TProCustomItemSelector *Selector, TDropDownForm *Form, int32_t DropDownWidth, int32_t BorderWidth);

// The list keys of a picker (after the edit's own handling, with the control enabled and Alt not
// held) and its typed search, which ends 500 ms after the key that started it.
class TSelectorPickerKeys
{
public:
    // The picker's own steps, used while the pop-up is closed.
    struct TClosedSteps
    {
        std::function<void()> First, Last, Previous, Next;
    };

    explicit TSelectorPickerKeys(TComponent *AOwner);

    // Moves the selector's (open) or the picker's (closed) selection for PgUp, PgDn, End, Home,
    // Left, Right, Up and Down; any other key without Ctrl is typed into the search. Enter is the
    // picker's. ItemCount is the picker's item count, Reload rebuilds the selector from the items.
    void HandleKey(TProCustomItemSelector *Selector, Word Key, TShiftState Shift, bool Open, bool EditorEnabled,
                   int32_t Columns, int32_t ItemCount, const std::function<void()> &Reload,
                   const TClosedSteps &Closed, bool &InternalCall);

    const QString &CurSearch() const { return FCurSearch; }
    TTimer *KeyTimer() const { return FKeyTimer; }

private:
    TTimer *FKeyTimer;
    QString FCurSearch;
};
