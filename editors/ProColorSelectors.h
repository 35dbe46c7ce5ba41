#pragma once
// The colour panels a colour picker shows in its pop-up: a honeycomb of 127 colour cells, a colour
// spectrum to sample from, and a grid of discrete colour boxes (the office palette by default).
#include "editors/ProDropDown.h"
#include "editors/PickerItems.h"

#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <array>
#include <cstdint>

// The screen cursor shown over the spectrum.
constexpr TCursor crSpectrumPointer = 54;

// Makes the spectrum bitmap "DUZ_SPECTRUM" and the pointer cursor "DUZ_POINTER" known; runs once.
void RegisterColorSelectorResources();

// A self-painting panel of the colour picker's pop-up.
class TProCustomColorSelectorPanel : public TCustomControl
{
public:
    // A click leaves the focus where it is: the picker takes the keys of its pop-up.
    explicit TProCustomColorSelectorPanel(TComponent *AOwner) : TCustomControl(AOwner) { SetClickFocus(false); }

    // Fired by the cube and the spectrum when a mouse button is released over them.
    TNotifyEvent OnShouldHide;

protected:
    void shouldHide()
    {
        if (OnShouldHide)
            OnShouldHide(this);
    }
};

// ---- The colour cube -------------------------------------------------------------------------

class TProColorCubePanel : public TProCustomColorSelectorPanel
{
public:
    static constexpr int CellCount = 127;
    struct TCubeCell
    {
        TPoint Center;
        TColor Color = clNone;
    };

    explicit TProColorCubePanel(TComponent *AOwner);

    TColor SelectedColor() const { return FSelectedColor; }
    // Selects the first cell of that colour, or none.
    void SetSelectedColor(TColor Value) { SelectColor(Value, -1); }
    // Index 1 .. 127 becomes the selected cell; any other index looks the colour up.
    void SelectColor(TColor Color, int32_t Index);
    int32_t SelectedIndex() const { return FSelectedIndex; }
    int32_t HotIndex() const { return FHotIndex; }
    bool ShowRGBHint() const { return FShowRGBHint; }
    void SetShowRGBHint(bool Value);

    void InitCubeCells();
    // No hot cell, and the panel's own size.
    void ResetCube();
    // The first cell whose centre lies within half a cell's width of the point; -1 for none.
    int32_t CellAtPoint(int X, int Y) const;
    // Cells 1 .. 127.
    const TCubeCell &Cell(int32_t Index) const { return FCubeCells[Index - 1]; }

    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void drawCell(int32_t Index);
    bool validCell(int32_t Index) const { return Index >= 1 && Index <= CellCount; }

    std::array<TCubeCell, CellCount> FCubeCells{};
    TPoint FCubeSize{6, 3};
    TColor FSelectedColor = clNone;
    int32_t FSelectedIndex = -1;
    int32_t FHotIndex = -1;
    bool FShowRGBHint = true;
};

// ---- The spectrum ----------------------------------------------------------------------------

class TProColorSpectrumPanel : public TProCustomColorSelectorPanel
{
public:
    explicit TProColorSpectrumPanel(TComponent *AOwner);

    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value) { FSelectedColor = Value; }
    TColor HotColor() const { return FHotColor; }
    TImage *SpectrumImage() const { return FSpectrumImage; }
    TRect HotRect() const { return FHotRect; }
    TRect SelectedRect() const { return FSelectedRect; }

    // The panel's size, the image's place and the two colour boxes below it.
    void LayoutSpectrum();

    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void imageMouseMove(int X, int Y);
    void imageMouseDown(int X, int Y);
    void drawColorBox(const TRect &R, TColor Color);

    TImage *FSpectrumImage = nullptr;
    TColor FHotColor = clNone;
    TColor FSelectedColor = clWhite;
    TRect FHotRect;
    TRect FSelectedRect;
};

// ---- The colour boxes ------------------------------------------------------------------------

// The frames of the boxes.
class TColorBoxAppearance : public TPersistent
{
public:
    void Assign(TPersistent *Source) override;

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    TColor OuterBorderColorHot() const { return FOuterBorderColorHot; }
    void SetOuterBorderColorHot(TColor v) { FOuterBorderColorHot = v; }
    TColor InnerBorderColorHot() const { return FInnerBorderColorHot; }
    void SetInnerBorderColorHot(TColor v) { FInnerBorderColorHot = v; }
    TColor OuterBorderColorSelected() const { return FOuterBorderColorSelected; }
    void SetOuterBorderColorSelected(TColor v) { FOuterBorderColorSelected = v; }
    TColor InnerBorderColorSelected() const { return FInnerBorderColorSelected; }
    void SetInnerBorderColorSelected(TColor v) { FInnerBorderColorSelected = v; }

    TNotifyEvent FOnChange;

private:
    TColor FBorderColor = TColor(0xC5C5C5);
    TColor FOuterBorderColorHot = TColor(0x3694F2);
    TColor FInnerBorderColorHot = TColor(0x94E2FF);
    TColor FOuterBorderColorSelected = TColor(0x0000FF);
    TColor FInnerBorderColorSelected = TColor(0x94E2FF);
};

// Where a box stands in a column of joined boxes.
enum TItemPos { ipStandAlone, ipTop, ipMiddle, ipBottom };

class TCustomColorSelector;

class TColorBoxItem : public TCollectionItem
{
public:
    explicit TColorBoxItem(TCollection *Collection) : TCollectionItem(Collection) {}
    void Assign(TPersistent *Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // A disabled box never becomes hot or selected.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TItemPos ColorBoxPos() const { return FColorBoxPos; }
    void SetColorBoxPos(TItemPos Value) { FColorBoxPos = Value; }
    // Set by the layout; empty until then.
    TRect ItemRect() const { return FRect; }

private:
    friend class TCustomColorSelector;
    TColor FColor = clNone;
    bool FEnabled = true;
    TRect FRect;
    TItemPos FColorBoxPos = ipStandAlone;
};

class TColorBoxItems : public TPickerItems<TColorBoxItem>
{
public:
    using TPickerItems::TPickerItems;
};

class TCustomColorSelector : public TProCustomColorSelectorPanel
{
public:
    explicit TCustomColorSelector(TComponent *AOwner);
    ~TCustomColorSelector() override;

    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Index);
    int32_t ItemHot() const { return FItemHot; }
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);
    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value);
    int32_t ColumnGap() const { return FColumnGap; }
    void SetColumnGap(int32_t Value);
    int32_t ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int32_t Value);
    int32_t ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int32_t Value);
    TColorBoxAppearance *ColorBoxAppearance() const { return FColorBoxAppearance; }
    void SetColorBoxAppearance(TColorBoxAppearance *Value) { FColorBoxAppearance->Assign(Value); }
    TColorBoxItems *Items() const { return FItems; }
    void SetItems(TColorBoxItems *Value) { FItems->Assign(Value); }
    TSelectionColorStyle ItemColorStyle() const { return FItemColorStyle; }
    void SetItemColorStyle(TSelectionColorStyle Value);

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    void FillDefaultPalette();
    // The keys PgUp .. Down (33 to 40) move the selection.
    void HandleKey(Word Key, bool EditorEnabled, bool DroppedDown);
    // The first box whose rectangle holds the point; -1 for none.
    int32_t ItemAtPos(int X, int Y) const;
    void SetItemHot(int32_t Index);

    TNotifyEvent OnItemSelect;

    // In this order.
    virtual void DrawItem(int32_t Index, TCanvas *ACanvas);
    virtual void GetInnerRect(TRect &R);
    virtual void GetItemSize(TSize &Size);
    virtual void UpdateLayout();
    virtual void InvalidateItem(int32_t Index);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    bool validIndex(int32_t Index) const { return Index >= 0 && Index < FItems->Count(); }
    bool selectable(int32_t Index) const { return validIndex(Index) && FItems->Items(Index)->Enabled(); }

    int32_t FItemIndex = -1;
    int32_t FItemHot = -1;
    int32_t FOffSetX = 4;
    int32_t FOffSetY = 4;
    int32_t FColumns = 10;
    int32_t FColumnGap = 4;
    int32_t FColorBoxHeight = 12;
    int32_t FColorBoxWidth = 12;
    TColorBoxAppearance *FColorBoxAppearance = nullptr;
    TColorBoxItems *FItems = nullptr;
    TSelectionColorStyle FItemColorStyle = scCustom;
    TColor FSelectedColor = clNone;
};
