#pragma once
// A display-only drop-down edit that holds a colour: the edit paints a colour box and the
// colour's text; the pop-up offers a list of named colours, the discrete colour boxes, the colour
// cube or the spectrum.
#include "editors/ProColorSelectors.h"
#include "editors/PickerItems.h"
#include "editors/ProDropDown.h"
#include "editors/ProSelectorPicker.h"

#include "framework/controls/Controls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>

enum TColorSelectionStyle { csList, csDiscrete, csColorCube, csSpectrum };
// How a colour that is no named list item reads.
enum TColorValueText { cvtNone, cvtHex, cvtWebName, cvtRGB, cvtHTML };

class TColorItem : public TCollectionItem
{
public:
    explicit TColorItem(TCollection *Collection) : TCollectionItem(Collection) {}
    void Assign(TPersistent *Source) override;

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }

private:
    QString FCaption;
    TColor FColor = clNone;
    bool FEnabled = true;
    TRect FRect;
    QString FHint;
};

class TColorItems : public TPickerItems<TColorItem>
{
public:
    using TPickerItems::TPickerItems;
};

class TProColorPickerDropDown : public TProCustomDropDown
{
public:
    explicit TProColorPickerDropDown(TComponent *AOwner);
    ~TProColorPickerDropDown() override;
    void AfterConstruction() override;

    // Appends the sixteen standard colours, "Black" to "White".
    void AddDefaultColors();

    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value) { FColumns = Value; }
    TItemLayout Layout() const { return FLayout; }
    void SetLayout(TItemLayout Value) { FLayout = Value; }
    TColorItems *Colors() const { return FColors; }
    void SetColors(TColorItems *Value) { FColors->Assign(Value); }
    // The chosen named colour; every write fires OnSelect.
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    int32_t ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int32_t Value) { FColorBoxWidth = Value; }
    int32_t ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int32_t Value) { FColorBoxHeight = Value; }
    TColorSelectionStyle ColorSelectionStyle() const { return FColorSelectionStyle; }
    void SetColorSelectionStyle(TColorSelectionStyle Value);
    // Picks the first named colour of that value, if any.
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TItemAppearance *ItemAppearance() const { return FItemAppearance; }
    void SetItemAppearance(TItemAppearance *Value) { FItemAppearance->Assign(Value); }
    TColorValueText ColorValueText() const { return FColorValueText; }
    void SetColorValueText(TColorValueText Value) { FColorValueText = Value; Invalidate(); }
    QString SelectedColorText() { return GetSelectedColorText(); }

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    // The panels of the pop-up, made on first need.
    TProCustomItemSelector *ItemSelector() const { return FItemSelector; }
    TProColorCubePanel *ColorCubePanel() const { return FColorCubePanel; }
    TProColorSpectrumPanel *SpectrumPanel() const { return FSpectrumPanel; }
    TCustomColorSelector *ColorSelector() const { return FColorSelector; }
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

    void HideDropDown(bool CancelChanges) override;
    void Dispatch(TMessage &Message) override;
    void SetComponentStyle(TDUZStyle AStyle) override;

    TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedColor;
    TDrawItemEvent OnDrawColor;

protected:
    virtual QString GetSelectedColorText();

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDownForm() override;
    void PlaceDropDownControl() override;
    void DropDownFormDestroyed() override;
    void WheelDownAction() override;
    void WheelUpAction() override;
    void DrawDisplayText() override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void createList();
    void createColorSelector();
    void createCube();
    void createSpectrum();
    void loadItemSelector();
    // The wheel moves the hot item (open) or the selection (closed) one on or back.
    void wheelStep(bool Down);
    // Shows the style's panel, hides the others and gives the panel the picker's colour.
    void prepareStyle();
    void hideAllBut(TControl *Keep);
    void drawSelectedColor();
    bool panelStyle() const { return FColorSelectionStyle != csList; }

    void itemSelectorSelect();
    void colorBoxSelect();
    void panelSelect(TColor Color);

    TProCustomItemSelector *FItemSelector = nullptr;
    TProColorCubePanel *FColorCubePanel = nullptr;
    TProColorSpectrumPanel *FSpectrumPanel = nullptr;
    TCustomColorSelector *FColorSelector = nullptr;
    int32_t FColumns = 1;
    TItemLayout FLayout = ilCaptionRight;
    TColorItems *FColors = nullptr;
    int32_t FItemIndex = -1;
    int32_t FColorBoxWidth = 14;
    int32_t FColorBoxHeight = 14;
    TColorSelectionStyle FColorSelectionStyle = csList;
    TColor FSelectedColor = clNone;
    bool FShowText = true;
    TItemAppearance *FItemAppearance = nullptr;
    bool FInternalCall = false;
    TSelectorPickerKeys FKeys;
    int32_t FOldItemIndex = -1;
    TColor FOldSelectedColor = clNone;
    bool FDesignTime = false;
    TColorValueText FColorValueText = cvtNone;
};
