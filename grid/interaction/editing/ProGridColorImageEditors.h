#pragma once
// The colour and image pickers as the grid's cell editors (edColorPickerDropDown,
// edImagePickerDropDown), on the rules every drop-down cell editor shares. Their value is a
// choice, not a text: a choice reaches the grid at once (OnColorSelect, OnImageSelect), and the
// end of the edit writes it into the cell.
#include "editors/ProColorPickerDropDown.h"
#include "editors/ProImagePickerDropDown.h"
#include "grid/interaction/editing/ProGridDropDownEditors.h"

#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Types.h"

#include <QString>

// A picker whose value is no text. Putting the cell's text back cannot undo a choice, so Esc
// marks the edit cancelled and its end writes nothing.
template <class TPicker>
class TGridChoiceDropDown : public TGridDropDownEditor<TPicker>
{
public:
    using TGridDropDownEditor<TPicker>::TGridDropDownEditor;

    // The edit now open was ended by Esc.
    bool Cancelled() const { return FCancelled; }
    void ClearCancelled() { FCancelled = false; }

    // The edit shows the choice, never a text of its own.
    void RestoreText(const QString &) override {}
    // Open, only Tab, Enter and Esc end the edit: the other keys move in the list.
    bool IsEndKey(Word Key) override
    {
        if (this->DroppedDown())
            return Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE;
        return TGridDropDownLink::IsEndKey(Key);
    }

    // A display-only picker passes only Enter and Esc on to its key-down; the other end keys
    // must still end the edit, so they meet the rules first.
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == WM_KEYDOWN && !this->EditorEnabled() && GetKeyState(VK_MENU) >= 0) {
            Word key = Message.CharCode();
            if (key != VK_RETURN && key != VK_ESCAPE && this->IsEndKey(key)) {
                KeyDown(key, GetShiftState());
                Message.SetCharCode(key);
                if (key == 0)
                    return;
            }
        }
        TGridDropDownEditor<TPicker>::Dispatch(Message);
    }

protected:
    void KeyDown(Word &Key, TShiftState Shift) override
    {
        if (Key == VK_ESCAPE && this->IsEndKey(Key))
            FCancelled = true;
        TGridDropDownEditor<TPicker>::KeyDown(Key, Shift);
    }

private:
    bool FCancelled = false;
};

class TGridColorDropDown : public TGridChoiceDropDown<TProColorPickerDropDown>
{
public:
    explicit TGridColorDropDown(TComponent *AOwner);

    // Closed, Home ends the edit as well.
    bool IsEndKey(Word Key) override;
    bool WantsEnterAndEsc() const override { return true; }
    // What is validated is the colour's text.
    QString ValueText() override { return SelectedColorText(); }
    // The cell's colour, with the named colour of that value chosen, or no named colour.
    void Load(TColor Value);
};

class TGridImageDropDown : public TGridChoiceDropDown<TProImagePickerDropDown>
{
public:
    explicit TGridImageDropDown(TComponent *AOwner);

    // The cell being edited: IndexIsText when it holds the image index as its text (a data-image
    // cell); otherwise the edit leaves its text, CellText, as it is.
    void TakeCell(bool IndexIsText, const QString &CellText);
    // The image of that index chosen.
    void Load(int ImageIndex);
    // What validation sees and the cell holds: the index for a data-image cell, else the cell's
    // own text, never the item's caption.
    QString ValueText() override;

private:
    bool FIndexIsText = false;
    QString FCellText;
};
