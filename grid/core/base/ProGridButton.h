/*
 * Puts painted controls and the bitmap helpers they draw with into one place. The button and the
 * check box keep their look and press state in private fields, which the property setters change,
 * the mouse overrides react around and Paint turns into pixels, so a setter normally ends in a
 * repaint request instead of drawing. An action reaches the button through a link object that the
 * button owns. For soft edges, a black and white mask is drawn and optionally blurred, then merged
 * with a picture into a bitmap with alpha. The mask must stay 24-bit along that path, because both
 * the blur and the merge depend on that format.
 */
#pragma once
// The grid's own small controls and windows: an owner-drawn speed button, an owner-drawn check
// box, the arrow windows that mark a drop position, the frame window around the edited cell, a
// bitmap with per-pixel alpha, and the mask and blur routines that give that frame its glow.
#include <memory>

#include "framework/controls/ActnList.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "uikit/ProButtonStyle.h"
#include "uikit/ProStyleIF.h"

// Needed because the two classes refer to each other: the link stores a pointer to the button, and
// the button holds the link in a unique_ptr.
class TProGridButton;

// Carries caption, checked and group index changes from an action to one button. In the VCL action
// model the linked test of a property gates its setter, so a value changed by hand on the button
// is not overwritten by the action. Keep each test and its setter about the same property.
class TProGridButtonActionLink : public TActionLink
{
public:
    explicit TProGridButtonActionLink(TProGridButton *AClient);
    bool IsCaptionLinked() const override;
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetCaption(const QString &Value) override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(int Value) override;

private:
    // Plain back pointer without ownership. The button owns the link, so deleting the client from
    // here would destroy the link's own owner.
    TProGridButton *FClient;
};

class TProGridButton : public TGraphicControl
{
public:
    explicit TProGridButton(TComponent *AOwner);
    ~TProGridButton() override;

    TBasicAction *Action() const;
    void SetAction(TBasicAction *Value);
    // The owning pointer starts out empty, so callers must allow for null. The result is borrowed
    // and must not be deleted.
    TProGridButtonActionLink *ActionLink() const { return FActionLink.get(); }

    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool Value);
    bool AutoXPStyle() const { return FAutoXPStyle; }
    // Like the other inline setters that call Invalidate, this asks for a repaint even when the
    // value is unchanged. Invalidate queues the paint instead of drawing at once, so setting
    // several colours in a row does not draw the button once per setter.
    void SetAutoXPStyle(bool Value) { FAutoXPStyle = Value; Invalidate(); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor BorderDownColor() const { return FBorderDownColor; }
    void SetBorderDownColor(TColor Value) { FBorderDownColor = Value; Invalidate(); }
    TColor BorderHotColor() const { return FBorderHotColor; }
    void SetBorderHotColor(TColor Value) { FBorderHotColor = Value; Invalidate(); }
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);
    TColor ColorDown() const { return FColorDown; }
    void SetColorDown(TColor Value) { FColorDown = Value; Invalidate(); }
    TColor ColorDownTo() const { return FColorDownTo; }
    void SetColorDownTo(TColor Value) { FColorDownTo = Value; Invalidate(); }
    TColor ColorHot() const { return FColorHot; }
    void SetColorHot(TColor Value) { FColorHot = Value; Invalidate(); }
    TColor ColorHotTo() const { return FColorHotTo; }
    void SetColorHotTo(TColor Value) { FColorHotTo = Value; Invalidate(); }
    TColor ColorChecked() const { return FColorChecked; }
    void SetColorChecked(TColor Value);
    TColor ColorCheckedTo() const { return FColorCheckedTo; }
    void SetColorCheckedTo(TColor Value);
    int32_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool Value);
    TPopupMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu *Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // This and the other glyph getters lend out a bitmap the button keeps in a unique_ptr. Do not
    // delete it or hold it longer than the button lives.
    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap *Value);
    TBitmap *GlyphHot() const { return FGlyphHot.get(); }
    void SetGlyphHot(TBitmap *Value);
    TBitmap *GlyphDown() const { return FGlyphDown.get(); }
    void SetGlyphDown(TBitmap *Value);
    TBitmap *GlyphDisabled() const { return FGlyphDisabled.get(); }
    void SetGlyphDisabled(TBitmap *Value);
    // The silhouette drawn under the glyph of a hot, shaded button.
    TBitmap *GlyphShade() const { return FGlyphShade.get(); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int32_t Margin() const { return FMargin; }
    void SetMargin(int32_t Value);
    bool Rounded() const { return FRounded; }
    void SetRounded(bool Value);
    bool Shaded() const { return FShaded; }
    void SetShaded(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    int32_t Spacing() const { return FSpacing; }
    void SetSpacing(int32_t Value);
    TProGridButtonStyle Style() const { return FStyle; }
    void SetStyle(TProGridButtonStyle Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; Invalidate(); }
    bool BiDiRightToLeft() const { return FRightToLeft; }
    void SetBiDiRightToLeft(bool Value) { FRightToLeft = Value; Invalidate(); }
    // FLook starts at 0, which is also the number of a preset, so reading 0 does not by itself
    // show that SetLook(0) has run.
    int32_t Look() const { return FLook; }
    // 0 to 6 apply that preset; other values do nothing.
    void SetLook(int32_t Value);
    TButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

    // After the properties are read: the theme look and the shade glyph.
    void Loaded();
    void Click() override;

    TNotifyEvent OnDropDown;

    // Where the glyph and the caption go in the client area (for painting and tests).
    void CalcLayout(TPoint &GlyphPos, TRect &TextBounds);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void WMDblClk(TMessage &Message, TMouseButton Button) override;
    void WndProc(TMessage &Message) override;
    void ApplyText(const QString &v) override;

private:
    // Gives the link access to the private fields, so it can compare or change the button's state
    // without going through the public setters. Renaming or reinterpreting a field here can
    // therefore affect the link too.
    friend class TProGridButtonActionLink;
    void UpdateExclusive();
    void ButtonPressed(TProGridButton *Sender);
    void ThemeAdapt();
    void MakeDisabledGlyph();
    void MakeShadeGlyph();
    void SyncHot();
    bool Inside(int X, int Y) const;
    // R is passed by reference and not const, so the caller's rectangle may come back changed.
    // Code that still needs the original bounds afterwards should keep a copy. PaintFill takes its
    // rectangle as const.
    void PaintFlat(TRect &R);
    void PaintFill(const TRect &R, TColor From, TColor To, TColor Border);

    // Has no initializer, unlike the fields below, so the constructor must set it before anything
    // reads it.
    bool FIsComCtl6;
    int32_t FGroupIndex = 0;
    std::unique_ptr<TBitmap> FGlyph;
    bool FDown = false;
    bool FDragging = false;
    bool FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphLeft;
    int32_t FSpacing = 4;
    bool FTransparent = true;
    int32_t FMargin = -1;
    bool FFlat = true;
    bool FMouseInControl = false;
    // TColor holds blue, green and red from the high byte to the low one, the reverse of web
    // notation. 0xCAC7C7 is thus blue CA, green C7 and red C7, a grey with a slight blue tint.
    // clNone stands for no colour and is not a shade to paint with.
    TColor FColorTo = clNone, FColorHot = 0xCAC7C7, FColorHotTo = clNone, FColorDown = 0xD8D3D2, FColorDownTo = clNone;
    TColor FBorderColor = clNone, FBorderDownColor = clNone, FBorderHotColor = clNone;
    std::unique_ptr<TBitmap> FGlyphDisabled, FGlyphHot, FGlyphDown, FGlyphShade;
    bool FShaded = true;
    TColor FColorChecked = 0x808080, FColorCheckedTo = clNone;
    TProGridButtonStyle FStyle = tasButton;
    int32_t FLook = 0;
    bool FRounded = false;
    bool FDropDownButton = false;
    bool FAutoThemeAdapt = false;
    bool FAutoXPStyle = false;
    // Not owned, unlike the glyphs: the menu is a component with its own owner and can be
    // destroyed before the button. The pointer must be cleared when that happens, or a later
    // drop-down would use a dead menu.
    TPopupMenu *FDropDownMenu = nullptr;
    bool FShowCaption = true;
    TButtonState FState = bsUp;
    bool FRightToLeft = false;
    bool FLoading = false;
    // Declared last, so it is destroyed first among the members, while the glyphs and other fields
    // still exist.
    std::unique_ptr<TProGridButtonActionLink> FActionLink;
};

class TProCheckBox : public TCustomControl
{
public:
    explicit TProCheckBox(TComponent *AOwner);
    ~TProCheckBox() override;

    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight Value);
    TTextLayout ButtonVertAlign() const { return FBtnVAlign; }
    void SetButtonVertAlign(TTextLayout Value);
    // The state has three values, and a grayed box also gives false here. Use State to tell
    // cbGrayed from cbUnchecked.
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value);
    bool Ellipsis() const { return FEllipsis; }
    void SetEllipsis(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    // Just stores the flag, with no repaint, so a change shows no visible effect by itself.
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool ReturnIsTab() const { return FReturnIsTab; }
    void SetReturnIsTab(bool Value) { FReturnIsTab = Value; }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool TransparentChaching() const { return FTransparentCaching; }
    // Stores the choice without repainting and without touching FBkgBmp, so a bitmap already held
    // stays in place.
    void SetTransparentChaching(bool Value) { FTransparentCaching = Value; }
    bool Hot() const { return FHot; }
    // Flips Checked unless ReadOnly.
    void Toggle();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void DoExit() override;
    void WndProc(TMessage &Message) override;
    // The answer tells the Windows dialog code which keys this control wants, such as arrows or
    // Enter. Keys not claimed may be used for dialog navigation and never reach KeyDown or
    // KeyPress.
    LRESULT GetDlgCode() const override;
    void ApplyText(const QString &v) override;

private:
    bool FDown = false;
    TCheckBoxState FState = cbUnchecked;
    bool FFocused = false;
    bool FReturnIsTab = false;
    TTextLayout FBtnVAlign = tlTop;
    TLeftRight FAlignment = taRight;
    bool FEllipsis = false;
    QString FCaption;
    // Has no initializer, so the constructor must set it before the first read.
    bool FIsWinXP;
    bool FHot = false;
    bool FClicksDisabled = false;
    bool FReadOnly = false;
    bool FMouseDown = false;
    std::unique_ptr<TBitmap> FBkgBmp;
    // Internal flag without an accessor. Do not confuse it with FTransparentCaching, which is the
    // setting callers choose.
    bool FBkgCache = false;
    bool FTransparentCaching = false;
    bool FTransparent = false;
};

enum TArrowDirection { arrUp, arrDown, arrLeft, arrRight };

// A small green arrow-shaped popup that marks where a dragged column or row will go.
class TArrowWindow : public TPanel
{
public:
    // Passes the owner on and nothing else. Until Init is called the direction is arrUp and the
    // outline has no points, so construction alone does not give a usable arrow.
    explicit TArrowWindow(TComponent *AOwner) : TPanel(AOwner) {}
    void Init(TWinControl *AOwner, TArrowDirection Direction);
    TArrowDirection Dir() const { return FDir; }
    // The seven points of the arrow's outline.
    const std::vector<TPoint> &Arrow() const { return FArrow; }

protected:
    void Paint() override;

private:
    TArrowDirection FDir = arrUp;
    std::vector<TPoint> FArrow;
};

// The frame window drawn around the edited cell.
class TGridFocusWindow : public TCustomControl
{
public:
    explicit TGridFocusWindow(TComponent *AOwner);
};

// A 32-bit bitmap with per-pixel alpha and an overall opacity.
class TGridAlphaMask : public TBitmap
{
public:
    TGridAlphaMask();
    void Assign(TPersistent *Source) override;
    uint8_t Opacity() const { return FOpacity; }
    // Records the value and leaves the pixels alone. It is separate from the alpha in each pixel:
    // 255, the default, means no extra fading.
    void SetOpacity(uint8_t Value) { FOpacity = Value; }
    // For a 24-bit Bitmap: takes its size, alpha from the red channel of the 24-bit Mask, and
    // the Bitmap's colours premultiplied by it. Color is not used.
    void MergeMask(TBitmap *Mask, TBitmap *Bitmap, TColor Color);

private:
    uint8_t FOpacity = 255;
};

// Ask this when the difference matters, since a scheme number of 0 can mean either no themes or an
// unrecognised scheme.
bool IsXPThemed();
// 0 without themes, else 1 "NormalColor", 2 "HomeStead", 3 "Metallic", 0 any other scheme.
int32_t GetXPColorScheme();
void DrawButtonGradient(TCanvas *Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect &R,
                        int32_t Steps, TColor BorderColor);
// A white rounded rectangle (outline PenWidth wide, or filled when PenWidth < 1) on black, blurred
// by Radius when above 0.
void DrawRoundRectMask(TBitmap *Bitmap, int32_t Width, int32_t Height, int32_t PenWidth, int32_t Corner, double Radius);
// Gaussian blur of a 24-bit bitmap; raises EInvalidGraphicOperation for any other format.
void BlurBitmap(TBitmap *Bitmap, double Radius);
