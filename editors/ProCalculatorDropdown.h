#pragma once
// The calculator picker: a numeric drop-down edit whose pop-up holds a panel of 28 themed push
// buttons, the keys of a four-function calculator with percent, square root, reciprocal, sign
// change and one memory register. The edit is the calculator's display.
#include "editors/ProDropDown.h"

#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Types.h"
#include "uikit/ProStyleIF.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TCustomButtonPanel;

enum TButtonPanelType { plCalculator, plCustom };
using TCalculatorButtonClickEvent = std::function<void(TObject *Sender, int32_t Index)>;

// One push button of the panel; its rectangle is in the panel's client coordinates.
class TButtonItem : public TCollectionItem
{
public:
    explicit TButtonItem(TCollection *Collection);
    ~TButtonItem() override;
    void Assign(TPersistent *Source) override;

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &v) { FCaption = v; }
    // Kept for copies; the caption's colour comes from the appearance.
    TColor CaptionColor() const { return FCaptionColor; }
    void SetCaptionColor(TColor v) { FCaptionColor = v; }
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t v) { FImageIndex = v; }
    TPicture *Image() const { return FImage.get(); }
    void SetImage(TPicture *v) { FImage->Assign(v); }
    // The key code the calculator acts on.
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t v) { FTag = v; }
    // A disabled button never becomes hot or pressed.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    // The caption shows in the appearance's special text colour.
    bool Special() const { return FSpecial; }
    void SetSpecial(bool v) { FSpecial = v; }

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);

private:
    QString FCaption;
    int32_t FImageIndex = -1;
    bool FEnabled = true;
    std::unique_ptr<TPicture> FImage;
    int32_t FTag = 0;
    int32_t FHeight = 0;
    int32_t FLeft = 0;
    int32_t FWidth = 0;
    int32_t FTop = 0;
    QString FName;
    TColor FCaptionColor = TColor(0xFFFFFF);
    bool FSpecial = false;
};

class TButtonItems : public TCollection
{
public:
    explicit TButtonItems(TPersistent *AOwner);
    TPersistent *GetOwner() const override { return FMyOwner; }
    TButtonItem *Add() { return static_cast<TButtonItem *>(TCollection::Add()); }
    TButtonItem *Insert(int Index) { return static_cast<TButtonItem *>(TCollection::Insert(Index)); }
    TButtonItem *Items(int Index) const { return static_cast<TButtonItem *>(TCollection::Items(Index)); }
    void SetItems(int Index, TButtonItem *Value) { TCollection::SetItems(Index, Value); }

private:
    TPersistent *FMyOwner;
};

// The look of the panel's buttons. Only the font and the two text colours reach the screen (the
// buttons are themed); the colour set follows the calculator's component style.
class TButtonAppearance : public TPersistent
{
public:
    TButtonAppearance();
    ~TButtonAppearance() override;
    // All colours and the font from another appearance, through the setters.
    void Assign(TPersistent *Source) override;

#define TARVIX_BUTTON_COLOUR(Name) \
    TColor Name() const { return F##Name; } \
    void Set##Name(TColor v) { setColour(F##Name, v); }
    TARVIX_BUTTON_COLOUR(BorderColor)
    TARVIX_BUTTON_COLOUR(BorderColorHot)
    TARVIX_BUTTON_COLOUR(BorderColorDown)
    TARVIX_BUTTON_COLOUR(BorderColorChecked)
    TARVIX_BUTTON_COLOUR(Color)
    TARVIX_BUTTON_COLOUR(ColorTo)
    TARVIX_BUTTON_COLOUR(ColorDown)
    TARVIX_BUTTON_COLOUR(ColorDownTo)
    TARVIX_BUTTON_COLOUR(ColorHot)
    TARVIX_BUTTON_COLOUR(ColorHotTo)
    TARVIX_BUTTON_COLOUR(ColorCheckedTo)
    TARVIX_BUTTON_COLOUR(ColorDisabled)
    TARVIX_BUTTON_COLOUR(ColorDisabledTo)
    TARVIX_BUTTON_COLOUR(ColorChecked)
    TARVIX_BUTTON_COLOUR(TextColor)
    TARVIX_BUTTON_COLOUR(SpecialTextColor)
#undef TARVIX_BUTTON_COLOUR
    // These only store: no change is reported.
    TColor ShineColor() const { return FShineColor; }
    void SetShineColor(TColor v) { FShineColor = v; }
    TColor GlowColorHot() const { return FGlowColorHot; }
    void SetGlowColorHot(TColor v) { FGlowColorHot = v; }
    TColor GlowColorDown() const { return FGlowColorDown; }
    void SetGlowColorDown(TColor v) { FGlowColorDown = v; }
    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *v) { FFont->Assign(v); }

    TNotifyEvent OnChange;

private:
    void setColour(TColor &Field, TColor v);

    TColor FBorderColor = TColor(0);
    TColor FBorderColorHot = TColor(0);
    TColor FBorderColorDown = TColor(0);
    TColor FBorderColorChecked = TColor(0xFF0000);
    TColor FColor = TColor(0x9A915F);
    TColor FColorTo = TColor(0xB0A170);
    TColor FColorDown = TColor(0x4B2F08);
    TColor FColorDownTo = TColor(0xADB514);
    TColor FColorHot = TColor(0x9F6F1C);
    TColor FColorHotTo = TColor(0xD5C244);
    TColor FColorCheckedTo;
    TColor FColorDisabled;
    TColor FColorDisabledTo;
    TColor FColorChecked;
    std::unique_ptr<TFont> FFont;
    TColor FShineColor = TColor(0xFFFFFF);
    TColor FGlowColorHot = TColor(0xD5C244);
    TColor FGlowColorDown = TColor(0xD5C244);
    TColor FTextColor = TColor(0);
    TColor FSpecialTextColor = TColor(0x000080);
};

// A custom-drawn panel of push buttons that tracks the hot and the pressed button itself and
// reports a click (press and release on the same enabled button) by the button's index. As a
// calculator it makes the 28 keys and lays them out in six columns that follow its size.
class TCustomButtonPanel : public TCustomControl
{
public:
    explicit TCustomButtonPanel(TComponent *AOwner);
    ~TCustomButtonPanel() override;

    TButtonItems *Buttons() const { return FButtons.get(); }
    void SetButtons(TButtonItems *v) { FButtons->Assign(v); }
    TButtonAppearance *ButtonAppearance() const { return FButtonAppearance.get(); }
    void SetButtonAppearance(TButtonAppearance *v) { FButtonAppearance->Assign(v); }
    TItemLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TItemLayout v) { FButtonLayout = v; }
    TButtonPanelType ButtonPanelType() const { return FButtonPanelType; }
    void SetButtonPanelType(TButtonPanelType v);
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *v);
    TSelectionColorStyle ItemColorStyle() const { return FItemColorStyle; }
    void SetItemColorStyle(TSelectionColorStyle v) { FItemColorStyle = v; }
    TCustomEdit *Edit() const { return FEdit; }
    void SetEdit(TCustomEdit *v);
    // The drop-down that hosts the panel in its pop-up; nil for a panel of its own.
    TProCustomDropDown *ProDropDown() const { return FProDropDown; }
    void SetProDropDown(TProCustomDropDown *v) { FProDropDown = v; }
    int32_t ButtonHot() const { return FButtonHot; }
    int32_t ButtonDown() const { return FButtonDown; }

    // (-1, -1, -1, -1) for an index outside the buttons.
    TRect GetButtonRect(int32_t Index) const;
    // The first button, in collection order, whose rectangle holds the point; -1 for none.
    int32_t ButtonAtPos(int X, int Y) const;
    void SetButtonHot(int32_t Index);
    void SetButtonDown(int32_t Index);
    // The end of loading: a panel of its own makes its keys.
    virtual void Loaded();

    TCalculatorButtonClickEvent OnButtonClick;

    // In this order.
    virtual void DrawButton(int32_t Index, TCanvas *ACanvas);
    virtual void GetButtonsRect(TRect &R);
    virtual void GetButtonSize(TSize &Size);
    virtual void ClearButtons();
    virtual void ResetButtons();
    // The calculator's keys when there are no buttons yet, then their layout.
    virtual void BuildButtons();
    // Every calculator key's rectangle from the client size; a custom panel keeps its own.
    virtual void ArrangeButtons();
    virtual void InvalidateButton(int32_t Index);
    virtual void ButtonClick(int32_t Index);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void WMSize(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    bool validIndex(int32_t Index) const { return Index >= 0 && Index < FButtons->Count(); }
    // The button's picture, else its image of the list; its size in W and H (0 for none).
    void imageSize(const TButtonItem *Item, int &W, int &H) const;
    void drawImage(TCanvas *ACanvas, const TButtonItem *Item, int X, int Y) const;
    void appearanceChanged();

    std::unique_ptr<TButtonItems> FButtons;
    TItemLayout FButtonLayout = ilCaptionRight;
    TSelectionColorStyle FItemColorStyle = scCustom;
    int32_t FButtonHot = -1;
    int32_t FOffSetX = 8;
    int32_t FOffSetY = 8;
    int32_t FButtonOffSetX = 4;
    int32_t FButtonOffSetY = 4;
    TCustomImageList *FImages = nullptr;
    int32_t FCaptionGap = 0;
    TCustomEdit *FEdit = nullptr;
    TButtonPanelType FButtonPanelType = plCalculator;
    std::unique_ptr<TButtonAppearance> FButtonAppearance;
    int32_t FButtonDown = -1;
    TProCustomDropDown *FProDropDown = nullptr;
};

class TProCalculatorDropdown : public TProCustomDropDown
{
public:
    explicit TProCalculatorDropdown(TComponent *AOwner);
    ~TProCalculatorDropdown() override;
    void AfterConstruction() override;

    // Completes the pending operation, as the "=" key does.
    void CalcResult();
    // An empty display is first written as "0"; a display that is no number reads as 0.
    double Value();
    void SetValue(double v);
    // Copied into the panel at every opening.
    TButtonAppearance *CalcButtonAppearance() const { return FCalcButtonAppearance.get(); }
    void SetCalcButtonAppearance(TButtonAppearance *v) { FCalcButtonAppearance->Assign(v); }
    // Shows the display with thousand separators (money type) or without (float type).
    bool ShowThousandSeparator() const { return FShowThousandSeparator; }
    void SetShowThousandSeparator(bool v);
    TCustomButtonPanel *ButtonPanel() const { return FProButtonPanel; }

    using TProCustomDropDown::DropDownColor;
    using TProCustomDropDown::SetDropDownColor;
    using TProCustomDropDown::Precision;
    using TProCustomDropDown::SetPrecision;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetEditorEnabled;
    // The pop-up's header and footer settings, which the grid's editors take from the grid.
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;

    void SetComponentStyle(TDUZStyle AStyle) override;
    void Dispatch(TMessage &Message) override;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void FormKeyPress(QChar &Key) override;
    void FormKeyDown(Word &Key, TShiftState Shift) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // Runs first whenever a key of the panel or a character in the open pop-up is handled.
    virtual void BeforeCalcInput() {}
    // The edit's own handling of a typed character (also one typed in the open pop-up), ahead of
    // the typed-input rules; Key becomes #0 when the character goes no further.
    virtual void CalcKeyPress(QChar &Key);

private:
    enum { opNone = -1, opAdd = 0, opMultiply = 1, opSubtract = 2, opDivide = 3 };
    // The display without thousand separators as a number; false when it is none.
    bool displayValue(long double &Value);
    // As displayValue; a display that is no number shows "Error".
    bool readDisplay(long double &Value);
    // An empty or "Error" display becomes "0".
    void zeroUnlessNumber();
    // The display shows a cleared value: "0" as the edit type and precision write it ("0.00").
    bool showsZero() const;
    // False when the display is no number: "Error" shows and nothing else changes.
    bool doPendingOperation();
    void doOperator(int Op);
    void doPercent();
    // %, *, +, - and / act the same in the pop-up and in the closed edit; false for other keys.
    bool operatorKey(char16_t Key);
    void clearAll();
    // A key of the panel by its tag.
    void buttonClick(int32_t Index);
    // A digit at the text's length limit.
    bool digitBlocked(bool Digit);
    void caretAfterFirst();

    TCustomButtonPanel *FProButtonPanel = nullptr;
    int32_t FDecim = 0;
    bool FNewval = false;
    long double FPrevval = 0;
    int32_t FPrevop = opNone;
    bool FCalcClosed = true;
    std::unique_ptr<TButtonAppearance> FCalcButtonAppearance;
    long double FMVal = 0;
    bool FShowThousandSeparator = false;
};
