#pragma once
// What the colour and image pickers share about the item selector in their pop-up: its loading,
// sizing the pop-up to it, the keys, wheel and typed search that move its selection, and the
// edit that paints the chosen item itself.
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

// A display-only picker whose pop-up lists its items in an item selector.
class TProSelectorPicker : public TProCustomDropDown
{
public:
    explicit TProSelectorPicker(TComponent *AOwner);
    ~TProSelectorPicker() override;
    void AfterConstruction() override;

    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value) { FColumns = Value; }
    TItemLayout Layout() const { return FLayout; }
    void SetLayout(TItemLayout Value) { FLayout = Value; }
    int32_t ItemIndex() const { return FItemIndex; }
    virtual void SetItemIndex(int32_t Value) = 0;
    TItemAppearance *ItemAppearance() const { return FItemAppearance; }
    void SetItemAppearance(TItemAppearance *Value) { FItemAppearance->Assign(Value); }

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    TProCustomItemSelector *ItemSelector() const { return FItemSelector; }
    TTimer *KeyTimer() const { return FKeys.KeyTimer(); }
    const QString &CurSearch() const { return FKeys.CurSearch(); }

    using TProCustomDropDown::DropDownEnabled;
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::DropDownHeight;
    using TProCustomDropDown::DropDownWidth;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::SetDropDownHeight;
    using TProCustomDropDown::SetDropDownWidth;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::SetSelectionColorStyle;
    using TProCustomDropDown::SelectionColorStyle;

    void Dispatch(TMessage &Message) override;
    void SetComponentStyle(TDUZStyle AStyle) override;

    TNotifyEvent OnSelect;

protected:
    virtual int32_t PickerItemCount() const = 0;
    // Copies the picker's items into the selector's (inside its update bracket).
    virtual void FillSelector(TSelectorItems *Items) = 0;
    // Paints the chosen item into the edit (called inside the edit's painting).
    virtual void DrawSelected() = 0;
    // Enter in the open pop-up chooses the hot item; true when there was one.
    virtual bool TakeHotItem();
    // A list key after the edit's own handling (Enter included); Handled: Enter chose the hot item.
    virtual void ListKey(Word Key, bool Handled);
    // The wheel moves the hot item (open) or the selection (closed) one on or back.
    virtual void WheelStep(bool Down) { ListWheelStep(Down); }

    // Makes the selector in the pop-up, of the given type, the pop-up's control.
    void CreateItemSelector(TSelectorType AType);
    void LoadItemSelector();
    // The selector's OnDrawItem goes to the picker's own event when it has one.
    void HookDrawItem(const TDrawItemEvent &Event);
    void ListWheelStep(bool Down);
    // Sizes the pop-up round the selector's panel.
    void SizeToSelector();

    void WheelDownAction() override;
    void WheelUpAction() override;
    void DrawDisplayText() override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

    TProCustomItemSelector *FItemSelector = nullptr;
    int32_t FColumns = 1;
    TItemLayout FLayout = ilCaptionRight;
    int32_t FItemIndex = -1;
    TItemAppearance *FItemAppearance = nullptr;
    bool FInternalCall = false;
    TSelectorPickerKeys FKeys;
    int32_t FOldItemIndex = -1;

private:
    void itemSelectorSelect();
};
