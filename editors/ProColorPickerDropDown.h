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

class TProColorPickerDropDown : public TProSelectorPicker
{
public:
    explicit TProColorPickerDropDown(TComponent *AOwner);
    ~TProColorPickerDropDown() override;
    void AfterConstruction() override;

    // Appends the sixteen standard colours, "Black" to "White".
    void AddDefaultColors();

    TColorItems *Colors() const { return FColors; }
    void SetColors(TColorItems *Value) { FColors->Assign(Value); }
    // The chosen named colour; every write fires OnSelect.
    void SetItemIndex(int32_t Value) override;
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
    TColorValueText ColorValueText() const { return FColorValueText; }
    void SetColorValueText(TColorValueText Value) { FColorValueText = Value; Invalidate(); }
    QString SelectedColorText() { return GetSelectedColorText(); }

    // The panels of the pop-up besides the list, made on first need.
    TProColorCubePanel *ColorCubePanel() const { return FColorCubePanel; }
    TProColorSpectrumPanel *SpectrumPanel() const { return FSpectrumPanel; }
    TCustomColorSelector *ColorSelector() const { return FColorSelector; }

    void HideDropDown(bool CancelChanges) override;

    TOnDrawSelectedItem OnDrawSelectedColor;
    TDrawItemEvent OnDrawColor;

protected:
    virtual QString GetSelectedColorText();

    int32_t PickerItemCount() const override { return FColors->Count(); }
    void FillSelector(TSelectorItems *Items) override;
    void DrawSelected() override;
    bool TakeHotItem() override;
    void ListKey(Word Key, bool Handled) override;
    void WheelStep(bool Down) override;

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDownForm() override;
    void PlaceDropDownControl() override;
    void DropDownFormDestroyed() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void createColorSelector();
    void createCube();
    void createSpectrum();
    // Shows the style's panel, hides the others and gives the panel the picker's colour.
    void prepareStyle();
    void hideAllBut(TControl *Keep);
    bool panelStyle() const { return FColorSelectionStyle != csList; }

    void colorBoxSelect();
    void panelSelect(TColor Color);

    TProColorCubePanel *FColorCubePanel = nullptr;
    TProColorSpectrumPanel *FSpectrumPanel = nullptr;
    TCustomColorSelector *FColorSelector = nullptr;
    TColorItems *FColors = nullptr;
    int32_t FColorBoxWidth = 14;
    int32_t FColorBoxHeight = 14;
    TColorSelectionStyle FColorSelectionStyle = csList;
    TColor FSelectedColor = clNone;
    bool FShowText = true;
    TColor FOldSelectedColor = clNone;
    bool FDesignTime = false;
    TColorValueText FColorValueText = cvtNone;
};
