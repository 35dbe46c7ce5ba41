/*
 * Draws and runs an owner-painted grid button and check box, and supplies the bitmap and
 * popup-window helpers for the grid's effects. In both controls the mouse, keyboard and message
 * handlers change a few state fields and call Invalidate, and Paint later turns those fields into
 * pixels. In the button, FDown is the lasting state and FState the momentary look; Paint also
 * corrects FState, so the two must be read together. Buttons under one parent with the same
 * nonzero group index keep at most one of them down by notifying one another through
 * UpdateExclusive and ButtonPressed. For soft shadows, DrawRoundRectMask paints a white shape on
 * black and blurs it, and MergeMask can turn such a mask into the alpha of a 32-bit bitmap.
 */
#include "grid/core/base/ProGridButton.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/controls/Layered.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/System.h"

namespace
{
// The character after a single '&' of a caption, or a null character.
QChar AccelOf(const QString &Caption)
{
    // Stopping one short of the end keeps Caption[i + 1] in range, so a lone '&' at the end gives
    // no accelerator. In "A&&B&C" the pair at 1 and 2 is stepped over as a literal ampersand and
    // the result is 'C'.
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&'))
            continue;
        if (Caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return Caption[i + 1];
    }
    return QChar();
}

bool IsAccel(WPARAM Key, const QString &Caption)
{
    const QChar a = AccelOf(Caption);
    // The null test comes first because a caption without an accelerator must not match a zero
    // key. Both sides are upper-cased, so the case of the typed character does not matter.
    return !a.isNull() && a.toUpper() == QChar(char16_t(Key)).toUpper();
}

// One colour scheme for SetLook. The rows below are filled by position, so a change in the order
// of these fields has to be made in the table as well.
struct TLookPreset
{
    TColor Color, ColorTo, ColorHot, ColorHotTo, ColorDown, ColorDownTo, ColorChecked, ColorCheckedTo, BorderDown, BorderHot;
};

// Indexed directly by the look number, which SetLook limits to 0 to 6. A clNone in one of the "To"
// columns makes PaintFill use a plain fill instead of a gradient.
constexpr TLookPreset LookPresets[7] = {
    {0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, clNone, 0xAF987A, 0xC3CECE},
    {clBtnFace, clNone, 0xEED2C1, clNone, 0xE2B598, clNone, 0xE8E6E1, clNone, 0xC56A31, 0xC56A31},
    {0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000},
    {0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000},
    {0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000},
    {clBtnFace, clNone, clBtnFace, clNone, 0xD8D3D2, clNone, 0xCAC7C7, clNone, clNone, clNone},
    {0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x7CE9FC, 0x4DE0FB, 0x7AE9FC, 0xB5E6F2, 0x9CDDED, 0x808080, 0x808080},
};

TRect Inflate(const TRect &R, int d) { return Rect(R.Left - d, R.Top - d, R.Right + d, R.Bottom + d); }
} // namespace

// ---- Action link -----------------------------------------------------------------------------------

TProGridButtonActionLink::TProGridButtonActionLink(TProGridButton *AClient) : TActionLink(AClient), FClient(AClient) {}

// The caption counts as linked while button and action show the same text. Once the button has
// been given a caption of its own the comparison fails, and SetCaption below leaves it alone.
bool TProGridButtonActionLink::IsCaptionLinked() const
{
    auto *a = dynamic_cast<TAction *>(Action());
    return TActionLink::IsCaptionLinked() && a && FClient->Caption() == a->Caption();
}

// Besides equal states this asks for a group and AllowAllUp, because SetDown refuses to press an
// ungrouped plain button and refuses to release a grouped one without AllowAllUp. An action could
// not drive such a button both ways.
bool TProGridButtonActionLink::IsCheckedLinked() const
{
    auto *a = dynamic_cast<TAction *>(Action());
    return TActionLink::IsCheckedLinked() && a && FClient->GroupIndex() != 0 && FClient->AllowAllUp() &&
           FClient->Down() == a->Checked();
}

bool TProGridButtonActionLink::IsGroupIndexLinked() const
{
    auto *a = dynamic_cast<TAction *>(Action());
    return TActionLink::IsGroupIndexLinked() && a && a->GroupIndex() == FClient->GroupIndex();
}

void TProGridButtonActionLink::SetCaption(const QString &Value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}

void TProGridButtonActionLink::SetChecked(bool Value)
{
    if (IsCheckedLinked())
        FClient->SetDown(Value);
}

void TProGridButtonActionLink::SetGroupIndex(int Value)
{
    if (IsGroupIndexLinked())
        FClient->SetGroupIndex(Value);
}

// ---- Button ----------------------------------------------------------------------------------------

TProGridButton::TProGridButton(TComponent *AOwner)
    : TGraphicControl(AOwner), FIsComCtl6(IsComCtl6()), FGlyph(std::make_unique<TBitmap>()),
      FGlyphDisabled(std::make_unique<TBitmap>()), FGlyphHot(std::make_unique<TBitmap>()),
      FGlyphDown(std::make_unique<TBitmap>()), FGlyphShade(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 22, 23);
    SetControlStyle({csCaptureMouse, csDoubleClicks});
    SetParentFont(true);
    SetColor(clBtnFace);
    // Drawing into the glyph in place, without SetGlyph, must repaint the button too.
    FGlyph->OnChange = [this](TObject *) { Invalidate(); };
}

TProGridButton::~TProGridButton()
{
    // The handler captures this, so it is detached before the members are torn down. The menu is
    // told to forget the button for the same reason: it may outlive it.
    FGlyph->OnChange = nullptr;
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
}

TBasicAction *TProGridButton::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Passing null drops the link and leaves the button's own caption, group and state as they are.
// With an action, values the button already has win over those of the action.
void TProGridButton::SetAction(TBasicAction *Value)
{
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TProGridButtonActionLink>(this);
    FActionLink->SetAction(Value);
    // A new action brings what the button does not have yet.
    if (auto *a = dynamic_cast<TAction *>(Value)) {
        if (Caption().isEmpty())
            SetCaption(a->Caption());
        // The group has to be set before the down state, since SetDown turns true into false for a
        // plain button whose group index is 0.
        if (FGroupIndex == 0)
            SetGroupIndex(a->GroupIndex());
        if (a->Checked() && !FDown)
            SetDown(true);
    }
}

void TProGridButton::Click()
{
    // An action is tried first when the button has no OnClick of its own. If it reports that it
    // did not execute, the click goes on to the inherited handling.
    if (!OnClick && FActionLink && FActionLink->Execute())
        return;
    TGraphicControl::Click();
}

void TProGridButton::Notification(TComponent *AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    // The menu belongs to someone else and can be freed first; clearing the pointer keeps
    // MouseDown from opening a dead menu.
    if (Operation == opRemove && AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
}

void TProGridButton::SetAllowAllUp(bool Value)
{
    if (Value == FAllowAllUp)
        return;
    FAllowAllUp = Value;
    // AllowAllUp is a property of the whole group: the siblings copy it in ButtonPressed. They
    // write the field directly, so the setters do not call each other in circles.
    UpdateExclusive();
}

void TProGridButton::SetGroupIndex(int32_t Value)
{
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    // Joining a group while down releases a sibling that is down there, and the group takes over
    // this button's AllowAllUp.
    UpdateExclusive();
}

void TProGridButton::SetAutoThemeAdapt(bool Value)
{
    FAutoThemeAdapt = Value;
    if (Value)
        ThemeAdapt();
}

void TProGridButton::SetBorderColor(TColor Value) { FBorderColor = Value; Invalidate(); }
void TProGridButton::SetColorTo(TColor Value) { FColorTo = Value; Invalidate(); }
void TProGridButton::SetColorChecked(TColor Value) { FColorChecked = Value; Invalidate(); }
void TProGridButton::SetColorCheckedTo(TColor Value) { FColorCheckedTo = Value; Invalidate(); }
void TProGridButton::SetStyle(TProGridButtonStyle Value) { FStyle = Value; Invalidate(); }
void TProGridButton::SetRounded(bool Value) { FRounded = Value; Invalidate(); }
void TProGridButton::SetDropDownButton(bool Value) { FDropDownButton = Value; Invalidate(); }

void TProGridButton::SetDropDownMenu(TPopupMenu *Value)
{
    // The old menu is unregistered before the new one is stored, so that its later destruction
    // sends no notice on behalf of a menu no longer in use.
    if (FDropDownMenu)
        FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TProGridButton::SetFlat(bool Value)
{
    if (Value == FFlat)
        return;
    FFlat = Value;
    Invalidate();
}

void TProGridButton::SetLayout(TButtonLayout Value)
{
    if (Value == FLayout)
        return;
    FLayout = Value;
    Invalidate();
}

void TProGridButton::SetSpacing(int32_t Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Invalidate();
}

void TProGridButton::SetShowCaption(bool Value)
{
    if (Value == FShowCaption)
        return;
    FShowCaption = Value;
    Invalidate();
}

void TProGridButton::SetMargin(int32_t Value)
{
    // -1 is the lowest accepted value and asks CalcLayout to work the margin out; anything below
    // it is ignored.
    if (Value == FMargin || Value < -1)
        return;
    FMargin = Value;
    Invalidate();
}

void TProGridButton::SetShaded(bool Value)
{
    FShaded = Value;
    // During loading the glyph may not be there yet, so the work is left to Loaded.
    if (Value && !FLoading)
        MakeShadeGlyph();
}

void TProGridButton::SetGlyph(TBitmap *Value)
{
    FGlyph->Assign(Value);
    // A disabled picture that is already present is kept, so one supplied through SetGlyphDisabled
    // is not overwritten.
    if (FGlyphDisabled->Empty())
        MakeDisabledGlyph();
    Invalidate();
}

void TProGridButton::SetGlyphHot(TBitmap *Value) { FGlyphHot->Assign(Value); Invalidate(); }
void TProGridButton::SetGlyphDown(TBitmap *Value) { FGlyphDown->Assign(Value); Invalidate(); }
void TProGridButton::SetGlyphDisabled(TBitmap *Value) { FGlyphDisabled->Assign(Value); Invalidate(); }

// Derives a pale grey copy of the glyph for the disabled state. The 24-bit format is set first
// because the loop steps through the scan lines three bytes at a time.
void TProGridButton::MakeDisabledGlyph()
{
    if (FGlyph->Empty())
        return;
    TBitmap grey;
    grey.Assign(FGlyph.get());
    grey.SetTransparent(false);
    grey.SetPixelFormat(pf24bit);
    for (int y = 0; y < grey.Height(); ++y) {
        uint8_t *p = grey.ScanLine(y);
        for (int x = 0; x < grey.Width(); ++x, p += 3) {
            // Halving the average and adding 96 squeezes the range to 96 to 223: black gives 96,
            // and white gives 255 / 2 = 127, plus 96, which is 223. The result has low contrast
            // but keeps the drawing visible.
            const uint8_t g = uint8_t((p[0] + p[1] + p[2]) / 3 / 2 + 96);
            p[0] = p[1] = p[2] = g;
        }
    }
    FGlyphDisabled->Assign(&grey);
}

// Builds the silhouette that Paint draws beneath a raised glyph: pixels that differ from the
// background colour become mid grey, and the background stays as it is so that transparent drawing
// leaves it out.
void TProGridButton::MakeShadeGlyph()
{
    // Emptied before the test, so that a button without a glyph does not keep an old shade.
    FGlyphShade->Assign(nullptr);
    if (FGlyph->Empty())
        return;
    TBitmap shade;
    shade.Assign(FGlyph.get());
    shade.SetTransparent(false);
    shade.SetPixelFormat(pf24bit);
    const uint8_t *bottom = shade.ScanLine(shade.Height() - 1);
    // The leftmost pixel of the bottom line stands for the background. A glyph whose drawing
    // reaches that corner would have its own colour taken for background.
    const uint8_t key[3] = {bottom[0], bottom[1], bottom[2]};
    for (int y = 0; y < shade.Height(); ++y) {
        uint8_t *p = shade.ScanLine(y);
        for (int x = 0; x < shade.Width(); ++x, p += 3)
            if (p[0] != key[0] || p[1] != key[1] || p[2] != key[2])
                p[0] = p[1] = p[2] = 0x80;
    }
    shade.SetTransparent(true);
    FGlyphShade->Assign(&shade);
}

// Copies a row of LookPresets into the button. It also overrides settings made earlier: the button
// becomes flat, loses its normal border colour and is rounded for look 0 alone. Numbers outside
// the table are ignored.
void TProGridButton::SetLook(int32_t Value)
{
    if (Value < 0 || Value > 6)
        return;
    FLook = Value;
    const TLookPreset &p = LookPresets[Value];
    SetColor(p.Color);
    FColorTo = p.ColorTo;
    FColorHot = p.ColorHot;
    FColorHotTo = p.ColorHotTo;
    FColorDown = p.ColorDown;
    FColorDownTo = p.ColorDownTo;
    FColorChecked = p.ColorChecked;
    FColorCheckedTo = p.ColorCheckedTo;
    FBorderDownColor = p.BorderDown;
    FBorderHotColor = p.BorderHot;
    FBorderColor = clNone;
    FFlat = true;
    FRounded = Value == 0;
    Invalidate();
}

// Schemes 1 to 3 map to looks 2 to 4. Everything else, including the 0 that GetXPColorScheme
// returns without an active theme, gets look 1, which is based on the system's button face colour.
void TProGridButton::ThemeAdapt()
{
    switch (GetXPColorScheme()) {
    case 1: SetLook(2); break;
    case 2: SetLook(3); break;
    case 3: SetLook(4); break;
    default: SetLook(1); break;
    }
}

void TProGridButton::Loaded()
{
    // Ends the loading phase, then does what SetShaded had put off. The theme look comes after the
    // stored properties and so replaces the stored colours.
    FLoading = false;
    if (FAutoThemeAdapt)
        ThemeAdapt();
    if (FShaded)
        MakeShadeGlyph();
}

// Changes the lasting state under the rules of the style. A plain button outside a group cannot
// stay down, a check style button switches freely, and a grouped button obeys AllowAllUp and
// releases its siblings.
void TProGridButton::SetDown(bool Value)
{
    if (FGroupIndex == 0 && FStyle == tasButton)
        Value = false;
    if (FStyle == tasCheck) {
        FDown = Value;
        Invalidate();
        return;
    }
    // Without AllowAllUp a button that is down cannot be released from here; that happens when a
    // sibling goes down and ButtonPressed clears this one directly.
    if (Value == FDown || (FDown && !FAllowAllUp))
        return;
    // Must be stored before UpdateExclusive, since the siblings look at the sender's FDown to
    // decide whether to give way. With A down in group 1, pressing B sets B.FDown, and A then
    // finds both down and releases itself.
    FDown = Value;
    if (Value) {
        if (FState == bsUp)
            Invalidate();
        FState = bsExclusive;
        UpdateExclusive();
    } else {
        FState = bsUp;
        Invalidate();
    }
}

// Reaches the direct children of the same parent, so equal group numbers under different parents
// do not affect each other. Group 0 means no group.
void TProGridButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !Parent())
        return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto *other = dynamic_cast<TProGridButton *>(Parent()->Controls(i)); other && other != this)
            other->ButtonPressed(this);
}

void TProGridButton::ButtonPressed(TProGridButton *Sender)
{
    if (Sender->FGroupIndex != FGroupIndex)
        return;
    if (Sender->FDown && FDown) {
        FDown = false;
        FState = bsUp;
        if (FActionLink) {
            if (auto *a = dynamic_cast<TAction *>(FActionLink->Action()); a && FActionLink->IsCheckedLinked())
                a->SetChecked(false);
        }
        Invalidate();
    }
    // Copied even when nothing was released, which is how SetAllowAllUp and SetGroupIndex bring
    // the siblings into line.
    FAllowAllUp = Sender->FAllowAllUp;
}

bool TProGridButton::Inside(int X, int Y) const
{
    return X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
}

// Works out the hot state from the real cursor position rather than from enter and leave events,
// because those handlers ignore some events during a press. It repaints only on a change, so
// calling it often costs little.
void TProGridButton::SyncHot()
{
    const bool hot = Enabled() && Showing() && ClientRect().Contains(ScreenToClient(GetCursorPos()));
    if (hot != FMouseInControl) {
        FMouseInControl = hot;
        Invalidate();
    }
}

void TProGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // The strip at the right edge opens the menu and does not press the button. Its width of 12
    // matches the separator in PaintFlat and the caption limit in Paint, so the three have to
    // change together.
    if (FDropDownButton && X > ClientWidth() - 12) {
        FState = bsUp;
        if (OnDropDown)
            OnDropDown(this);
        if (FDropDownMenu) {
            const TPoint pt = ClientToScreen(TPoint(0, Height()));
            FDropDownMenu->Popup(pt.X, pt.Y);
        }
        // FDragging is still unset here, so the coming release does not count as a click.
        return;
    }
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    if (FStyle == tasCheck)
        FState = bsDown;
    // Marks a press in progress. MouseMove follows the pointer while it is set, and MouseUp does
    // nothing without it.
    FDragging = true;
}

void TProGridButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FDragging) {
        // Dragging out of the button shows it raised and dragging back shows it pressed again,
        // while one that is already down in its group keeps its look throughout.
        TButtonState s = FDown ? bsExclusive : (Inside(X, Y) ? bsDown : bsUp);
        if (FStyle == tasCheck && FDown)
            s = bsDown;
        if (s != FState) {
            FState = s;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        // Catches the case where MouseEnter was ignored because the mouse was captured.
        SyncHot();
    }
}

void TProGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    FDragging = false;
    const bool inside = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = bsUp;
        if (FStyle == tasCheck) {
            SetDown(!FDown);
            FState = bsUp;
        }
        if (inside && !FDown)
            Invalidate();
    } else if (inside) {
        // For a button that is down in a group without AllowAllUp this call changes nothing, so a
        // second click leaves it down but still raises Click.
        SetDown(!FDown);
        if (FDown)
            Invalidate();
    } else {
        // The release came outside, so the look goes back to that of a button held down by its
        // group.
        if (FDown)
            FState = bsExclusive;
        Invalidate();
    }
    // The down state is settled before Click, so a handler reads the new value. SyncHot uses the
    // button afterwards, so a handler must not free it.
    if (inside)
        Click();
    SyncHot();
}

void TProGridButton::MouseEnter()
{
    if (Enabled() && !MouseCapture()) {
        FMouseInControl = true;
        Invalidate();
        TGraphicControl::MouseEnter();
    }
}

void TProGridButton::MouseLeave()
{
    // During a press the hot look is kept although the pointer has left; MouseUp puts it right
    // through SyncHot.
    if (!FDragging) {
        FMouseInControl = false;
        Invalidate();
        TGraphicControl::MouseLeave();
    }
}

void TProGridButton::WMDblClk(TMessage &Message, TMouseButton Button)
{
    TGraphicControl::WMDblClk(Message, Button);
    if (Button == mbLeft && FDown)
        DblClick();
}

void TProGridButton::ApplyText(const QString &v)
{
    TGraphicControl::ApplyText(v);
    Invalidate();
}

void TProGridButton::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_THEMECHANGED:
        if (FAutoThemeAdapt)
            ThemeAdapt();
        break;
    case CM_ENABLEDCHANGED:
        // The inherited handling runs first and the method returns afterwards, so that the message
        // is not passed on a second time below.
        TGraphicControl::WndProc(Message);
        SyncHot();
        Invalidate();
        return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        // An accelerator raises Click without a trip through MouseDown and MouseUp, so the
        // toggling done there does not take place. A result of 1 tells the sender that the
        // character has been used.
        if (IsAccel(Message.WParam, Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TGraphicControl::WndProc(Message);
}

// Places glyph and caption along the axis given by the layout and centres them on the other axis.
// The measurements use the normal glyph, so hot, down and disabled pictures should have the same
// size.
void TProGridButton::CalcLayout(TPoint &GlyphPos, TRect &TextBounds)
{
    const TRect client = ClientRect();
    const int cw = client.Width(), ch = client.Height();
    const TBitmap *g = FGlyph.get();
    const int w = g->Empty() ? 0 : g->Width(), h = g->Empty() ? 0 : g->Height();
    int tw = 0, th = 0;
    const QString caption = FShowCaption ? Caption() : QString();
    if (!caption.isEmpty()) {
        TRect m = Rect(0, 0, cw, 0);
        Canvas()->Font()->Assign(Font());
        // DT_CALCRECT stretches the rectangle to the text without drawing. The font was assigned
        // just before because the canvas may still hold another one, which would give wrong sizes.
        Canvas()->DrawText(caption, m, DT_CALCRECT | DT_CENTER);
        tw = m.Width();
        th = m.Height();
    }
    TButtonLayout layout = FLayout;
    // Reading from right to left swaps the two side layouts; top and bottom stay as they are.
    if (FRightToLeft)
        layout = layout == blGlyphLeft ? blGlyphRight : layout == blGlyphRight ? blGlyphLeft : layout;
    const bool across = layout == blGlyphLeft || layout == blGlyphRight;
    int gx = (cw - w + 1) / 2, gy = (ch - h + 1) / 2;
    int tx = (cw - tw + 1) / 2, ty = (ch - th + 1) / 2;
    int spacing = FSpacing, margin = FMargin;
    // With one item alone there is no gap to keep, and this also clears a spacing of -1, so the
    // item ends up centred.
    if (caption.isEmpty() || w == 0)
        spacing = 0;
    const int space = across ? cw : ch, gs = across ? w : h, ts = across ? tw : th;
    // -1 means "work it out". With 100 pixels, a glyph of 16 and text of 40, both at -1 give 44 /
    // 3 = 14 for margin and spacing alike. A spacing of 4 gives a margin of 41 / 2 = 20, so the
    // glyph starts at 20 and the text at 40.
    if (margin == -1) {
        if (spacing == -1)
            spacing = margin = (space - gs - ts) / 3;
        else
            margin = (space - gs - ts - spacing + 1) / 2;
    } else if (spacing == -1) {
        // A fixed margin leaves the rest to be split evenly before and after the text: margin 10
        // in the example above gives (100 - 10 - 56) / 2 = 17.
        spacing = (space - margin - gs - ts) / 2;
    }
    switch (layout) {
    case blGlyphLeft: gx = margin; tx = margin + w + spacing; break;
    case blGlyphRight: gx = cw - margin - w; tx = gx - spacing - tw; break;
    case blGlyphTop: gy = margin; ty = margin + h + spacing; break;
    case blGlyphBottom: gy = ch - margin - h; ty = gy - spacing - th; break;
    }
    GlyphPos = TPoint(client.Left + gx, client.Top + gy);
    TextBounds = Rect(client.Left + tx, client.Top + ty, client.Left + tx + tw, client.Top + ty + th);
}

void TProGridButton::PaintFill(const TRect &R, TColor From, TColor To, TColor Border)
{
    if (To == clNone) {
        TCanvas *c = Canvas();
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(From);
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        // Rectangle draws its edge with the pen in any case, so "no border" is done by using the
        // fill colour for the pen.
        c->Pen()->SetColor(Border == clNone ? From : Border);
        c->Rectangle(R);
    } else {
        DrawButtonGradient(Canvas(), From, To, false, R, 16, Border);
    }
}

// Paints background and border of a flat button and hands back in R the area inside the border.
// Callers must go on with the changed rectangle.
void TProGridButton::PaintFlat(TRect &R)
{
    TCanvas *c = Canvas();
    const TRect client = ClientRect();
    TRect fr = client;
    // Moves the fill in by one pixel, which leaves the outer pixel free for the rounded outline.
    if (FBorderDownColor == clNone || FRounded)
        fr = Inflate(fr, -1);
    const bool hot = FMouseInControl && Enabled();
    auto roundOutline = [&](TColor color) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(color);
        // With a clear brush RoundRect draws just the line and spares the fill beneath it; the
        // solid style is put back because later drawing relies on it.
        c->Brush()->SetStyle(bsClear);
        c->RoundRect(client.Left, client.Top, client.Right, client.Bottom, 6, 6);
        c->Brush()->SetStyle(bsSolid);
    };
    if (!hot) {
        if (FStyle == tasCheck && FDown) {
            PaintFill(fr, FColorChecked, FColorCheckedTo, FBorderDownColor == clNone ? FColorChecked : FBorderDownColor);
        } else if (FColorTo == clNone) {
            if (Color() != clNone)
                PaintFill(fr, Color(), clNone, Color());
        } else {
            PaintFill(fr, Color(), FColorTo, FRounded ? clNone : (FDown ? FBorderDownColor : FBorderColor));
        }
        if (FBorderColor != clNone) {
            if (FRounded) {
                roundOutline(FBorderColor);
            } else {
                c->Brush()->SetColor(FBorderColor);
                c->FrameRect(fr);
            }
        }
    } else {
        TColor from = FColorHot, to = FColorHotTo, border = FBorderHotColor;
        if (FState == bsDown)
            from = FColorDown, to = FColorDownTo, border = FBorderDownColor;
        else if (FStyle == tasCheck && FDown)
            from = FColorChecked, to = FColorCheckedTo, border = FBorderDownColor;
        const TColor lineColor = border == clNone ? from : border;
        // A rounded button gets its edge from roundOutline afterwards. A plain fill is therefore
        // given its own colour as border, and a gradient none, so that no square frame shows.
        PaintFill(fr, from, to, FRounded ? (to == clNone ? from : clNone) : lineColor);
        if (FRounded)
            roundOutline(FState == bsDown ? FBorderDownColor : FBorderHotColor);
        if (FDropDownButton) {
            c->Pen()->SetColor(lineColor);
            c->MoveTo(fr.Right - 12, fr.Top);
            c->LineTo(fr.Right - 12, fr.Bottom);
        }
    }
    R = Inflate(fr, -1);
}

void TProGridButton::Paint()
{
    TCanvas *c = Canvas();
    if (!Enabled()) {
        // Enabled is matched with FState here at paint time. Disabling also ends a press in
        // progress, so the later release does not click, and enabling again restores the group
        // look from FDown.
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    // Has to precede the background drawing, because MouseUp leaves a check style button at bsUp
    // even when it is checked.
    if (FStyle == tasCheck && FDown)
        FState = bsDown;
    c->Font()->Assign(Font());
    const bool hot = FMouseInControl && Enabled();
    TRect r = ClientRect();
    if (FFlat) {
        PaintFlat(r);
    } else if (IsWinXPOrLater() && FAutoXPStyle && FIsComCtl6 && IsThemeActive()) {
        DrawThemedButton(c, r, FState == bsDown || FState == bsExclusive ? tsPressed : hot ? tsHot : tsNormal);
    } else {
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | (FState == bsDown || FState == bsExclusive ? DFCS_PUSHED : 0));
        r = Inflate(r, -2);
    }
    TPoint offset(0, 0);
    if (FState == bsDown || FState == bsExclusive) {
        // A button held down by its group gets the checked colours, except when it is flat and
        // hot, where the hot fill should stay visible. Growing the rectangle by one takes in the
        // border that the inset had left out.
        if (FState == bsExclusive && (!FFlat || !hot))
            PaintFill(Inflate(r, 1), FColorChecked, FColorCheckedTo, FDown ? FBorderDownColor : FBorderColor);
        if (!FFlat)
            offset = TPoint(1, 1);
    }
    // Lifts the content by one pixel up and left, so that the shade drawn below and to the right
    // of the glyph can be seen.
    if (FFlat && hot && Enabled() && FShaded && FState != bsDown)
        offset = TPoint(-1, -1);
    if (FDropDownButton) {
        const int m = (r.Top + r.Bottom) / 2;
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(Font()->Color());
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Font()->Color());
        c->Polygon({TPoint(r.Right - 8, m - 1), TPoint(r.Right - 4, m - 1), TPoint(r.Right - 6, m + 1)});
    }

    TPoint gp;
    TRect tb;
    CalcLayout(gp, tb);
    const bool hasCaption = FShowCaption && !Caption().isEmpty();
    // The normal glyph is the fallback: a special picture replaces it when it is not empty, and
    // the disabled one is chosen last so that it overrules the others.
    TBitmap *glyph = FGlyph.get();
    if (hot && !FDown && FState != bsDown && FState != bsExclusive) {
        if (!FGlyphHot->Empty())
            glyph = FGlyphHot.get();
    } else if (FState == bsDown || FState == bsExclusive || FDown) {
        if (!FGlyphDown->Empty())
            glyph = FGlyphDown.get();
    }
    if (!Enabled() && !FGlyphDisabled->Empty())
        glyph = FGlyphDisabled.get();
    if (!glyph->Empty()) {
        const TPoint at = hasCaption ? TPoint(gp.X + offset.X, gp.Y + offset.Y) : TPoint(offset.X, offset.Y);
        if (hot && FShaded && Enabled() && FState != bsDown && !FGlyphShade->Empty()) {
            // With a caption the shade lies two pixels from the raised glyph: a glyph laid out at
            // 10 is drawn at 9 and its shade at 11.
            const TPoint sh = hasCaption ? TPoint(at.X + 2, at.Y + 2) : at;
            c->Draw(sh.X, sh.Y, FGlyphShade.get());
        }
        // Transparency is switched on in a copy, so the stored glyph, whose change handler asks
        // for a repaint, is not altered while painting.
        TBitmap shown;
        shown.Assign(glyph);
        shown.SetTransparent(true);
        c->Draw(at.X, at.Y, &shown);
    }
    if (FShowCaption && !Caption().isEmpty()) {
        TRect t = Rect(tb.Left + offset.X, tb.Top + offset.Y, tb.Right + offset.X, tb.Bottom + offset.Y);
        if (FDropDownButton)
            t.Right = std::min(t.Right, r.Right - 12);
        // This cancels the lift of one pixel, so the text stays in place while the glyph rises.
        // When pressed there is no lift, and the text moves one pixel down and right instead.
        if (hot && FShaded)
            t = Rect(t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1);
        uint32_t flags = DT_CENTER | DT_VCENTER | (FRightToLeft ? DT_RTLREADING : 0);
        c->Brush()->SetStyle(bsClear);
        // A light copy one pixel lower and to the right, with the grey text over it, gives the
        // engraved look of disabled text.
        if (!Enabled()) {
            TRect t1 = Rect(t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1);
            c->Font()->SetColor(clBtnHighlight);
            c->DrawText(Caption(), t1, flags);
            c->Font()->SetColor(clBtnShadow);
        }
        c->DrawText(Caption(), t, flags);
        c->Brush()->SetStyle(bsSolid);
    }
}

// ---- Check box -------------------------------------------------------------------------------------

TProCheckBox::TProCheckBox(TComponent *AOwner)
    : TCustomControl(AOwner), FIsWinXP(IsWinXPOrLater()), FBkgBmp(std::make_unique<TBitmap>())
{
    nativeInput_ = false;
    // Clicks come from the box's own mouse and key handling.
    SetControlStyle({csCaptureMouse, csSetCaption, csDoubleClicks});
    SetBounds(Left(), Top(), 98, 20);
    SetCaption(QStringLiteral("TProCheckBox"));
    SetColor(clWindow);
    SetParentColor(true);
    SetParentFont(true);
    SetTabStop(true);
}

TProCheckBox::~TProCheckBox() = default;

void TProCheckBox::SetAlignment(TLeftRight Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Invalidate();
}

void TProCheckBox::SetButtonVertAlign(TTextLayout Value)
{
    if (Value == FBtnVAlign)
        return;
    FBtnVAlign = Value;
    Invalidate();
}

void TProCheckBox::SetEllipsis(bool Value)
{
    if (Value == FEllipsis)
        return;
    FEllipsis = Value;
    Invalidate();
}

void TProCheckBox::SetChecked(bool Value)
{
    SetState(Value ? cbChecked : cbUnchecked);
    Invalidate();
}

void TProCheckBox::SetState(TCheckBoxState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    Invalidate();
}

void TProCheckBox::SetTransparent(bool Value)
{
    if (Value != FTransparent) {
        FTransparent = Value;
        FBkgCache = false;
    }
    Invalidate();
}

void TProCheckBox::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    FDown = Value;
    Invalidate();
}

// The read-only setting is checked here and not in SetChecked or SetState, so it stops the user
// while a program can still change the state.
void TProCheckBox::Toggle()
{
    if (!FReadOnly)
        SetChecked(!Checked());
}

void TProCheckBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // A moved transparent box has a different part of the parent behind it and must be painted
    // afresh.
    if (FTransparent) {
        FBkgCache = false;
        Invalidate();
    }
}

void TProCheckBox::ApplyText(const QString &v)
{
    TCustomControl::ApplyText(v);
    // Kept as a copy because Paint and the accelerator test in WndProc read the caption from this
    // field.
    FCaption = v;
    Invalidate();
}

// Draws the box at the side chosen by FAlignment, themed or classic, then the caption and, with
// focus, a dotted frame around the text. Text starts at a fixed top of 4, so FBtnVAlign moves the
// box alone.
void TProCheckBox::Paint()
{
    TCanvas *c = Canvas();
    c->Font()->Assign(Font());
    // A transparent box lets the parent show through where it paints nothing.
    if (!FTransparent) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(ClientRect());
    }
    const int cw = ClientWidth(), ch = ClientHeight();
    if (IsXPThemed()) {
        const int x = FAlignment == taLeft ? cw - 15 : 0;
        // For a client height of 20, top and centre give the same place: 20 / 2 - 6 = 4.
        const int y = FBtnVAlign == tlTop ? 4 : FBtnVAlign == tlCenter ? ch / 2 - 6 : ch - 14;
        TThemedState st = !Enabled() ? tsDisabled : FDown ? tsPressed : FHot ? tsHot : tsNormal;
        DrawThemedCheckBox(c, Bounds(x, y, 14, 14), FState, st);
    } else {
        const int x = FAlignment == taLeft ? cw - 13 : 0;
        const int y = FBtnVAlign == tlTop ? 4 : FBtnVAlign == tlCenter ? ch / 2 - 6 : ch - 17;
        DrawFrameControl(c, Bounds(x, y, 13, 13), DFC_BUTTON,
                         DFCS_BUTTONCHECK | (FState == cbChecked ? DFCS_CHECKED : 0) |
                             (!Enabled() || FState == cbGrayed ? DFCS_INACTIVE : 0));
    }
    TRect t = ClientRect();
    if (FAlignment == taLeft) {
        t.Left = 6;
        t.Right -= 9;
    } else {
        t.Left = 15;
    }
    t.Top = 4;
    const uint32_t flags = DT_LEFT | DT_SINGLELINE | (FEllipsis ? DT_END_ELLIPSIS : 0);
    c->Brush()->SetStyle(bsClear);
    if (Enabled()) {
        c->DrawText(FCaption, t, flags);
    } else {
        TRect t1 = Rect(t.Left + 1, t.Top + 1, t.Right + 1, t.Bottom + 1);
        c->Font()->SetColor(clWhite);
        c->DrawText(FCaption, t1, flags);
        c->Font()->SetColor(0x808080);
        c->DrawText(FCaption, t, flags);
    }
    c->Brush()->SetStyle(bsSolid);
    if (Focused()) {
        const TSize ext = c->TextExtent(FCaption);
        c->DrawFocusRect(Rect(t.Left - 2, t.Top, t.Left + ext.cx + 1, t.Top + ext.cy + 1));
    }
}

void TProCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    if (!Focused() && CanFocus())
        SetFocus();
    // The capture brings the release here even when it happens outside the box, so FMouseDown
    // cannot stay set for that reason.
    SetMouseCapture(true);
    FMouseDown = true;
    // Cleared at the start of a press, so that a lost focus during an earlier one does not spoil
    // this one.
    FClicksDisabled = false;
    SetDown(true);
}

void TProCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    // The box looks pressed only while the pointer is over it, but FMouseDown stays set, so moving
    // back in resumes the press.
    if (FMouseDown)
        SetDown(X >= 0 && X <= Width() && Y >= 0 && Y <= Height());
}

void TProCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !FMouseDown)
        return;
    FMouseDown = false;
    SetMouseCapture(false);
    SetDown(false);
    // A press whose focus went elsewhere before the release does not count.
    if (X >= 0 && X <= Width() && Y >= 0 && Y <= Height() && !FClicksDisabled) {
        // The state changes before Click, so a handler reads the new value. A read-only box keeps
        // its state but still raises Click.
        Toggle();
        Click();
    }
}

void TProCheckBox::DoExit()
{
    // FMouseDown is left set on purpose here: MouseUp still has to release the capture, and it
    // checks this flag to skip the toggle.
    if (FMouseDown)
        FClicksDisabled = true;
    TCustomControl::DoExit();
}

void TProCheckBox::MouseEnter()
{
    FHot = true;
    Invalidate();
    TCustomControl::MouseEnter();
}

void TProCheckBox::MouseLeave()
{
    FHot = false;
    Invalidate();
    TCustomControl::MouseLeave();
}

void TProCheckBox::KeyDown(Word &Key, TShiftState Shift)
{
    if (Key == VK_SPACE)
        SetDown(true);
    TCustomControl::KeyDown(Key, Shift);
}

void TProCheckBox::KeyUp(Word &Key, TShiftState Shift)
{
    // Asking for FDown ignores a space that was pressed in another control and is merely released
    // here.
    if (Key == VK_SPACE && FDown) {
        SetDown(false);
        Toggle();
        Click();
    }
    TCustomControl::KeyUp(Key, Shift);
}

void TProCheckBox::KeyPress(QChar &Key)
{
    if (Key == QChar(13) && FReturnIsTab) {
        Key = QChar();
        // Return is swallowed and a Tab key press is posted in its place. Posting lets the current
        // key message finish before the focus moves.
        PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
        return;
    }
    TCustomControl::KeyPress(Key);
}

// Asks the dialog handling to deliver character messages, which KeyPress depends on.
LRESULT TProCheckBox::GetDlgCode() const { return DLGC_WANTCHARS; }

void TProCheckBox::WndProc(TMessage &Message)
{
    if (Message.Msg == CM_DIALOGCHAR && IsAccel(Message.WParam, FCaption) && Enabled() && Visible()) {
        Toggle();
        if (TabStop() && CanFocus())
            SetFocus();
        Message.Result = 1;
        return;
    }
    // Claims that the background has been erased, so that Windows does not paint over the parent's
    // picture that a transparent box lets through.
    if (Message.Msg == WM_ERASEBKGND && FTransparent) {
        Message.Result = 1;
        return;
    }
    TCustomControl::WndProc(Message);
}

// ---- Popup windows ---------------------------------------------------------------------------------

void TArrowWindow::Init(TWinControl *AOwner, TArrowDirection Direction)
{
    // Corner points in pixels, in the order up, down, right, left. The direction is used as the
    // index, so the values of TArrowDirection must run from 0 to 3 in the same order.
    static const std::vector<TPoint> outlines[4] = {
        {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}},
        {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}},
        {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}},
        {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}},
    };
    FDir = Direction;
    FArrow = outlines[Direction];
    SetColor(0x00FF00);
    SetBevelOuter(bvNone);
    SetParent(AOwner);
    SetVisible(false);
    MakePopupWindow(this, WS_POPUP, 0);
    // The region needs the window handle and so comes last. It cuts the window to the arrow, which
    // is why Paint can simply fill the whole rectangle.
    SetWindowRgn(Handle(), FArrow, true);
}

void TArrowWindow::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// Starts hidden and without size. The disabled style keeps it from taking mouse or keyboard input,
// and the tool window style keeps it off the taskbar.
TGridFocusWindow::TGridFocusWindow(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 0, 0);
    SetColor(0x0000FF);
    SetVisible(false);
    MakePopupWindow(this, WS_POPUP | WS_DISABLED, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
}

// ---- Alpha mask ------------------------------------------------------------------------------------

TGridAlphaMask::TGridAlphaMask() { SetPixelFormat(pf32bit); }

void TGridAlphaMask::Assign(TPersistent *Source)
{
    if (auto *m = dynamic_cast<TGridAlphaMask *>(Source)) {
        FOpacity = m->FOpacity;
        TBitmap::Assign(Source);
    } else {
        TBitmap::Assign(Source);
    }
    // The inherited Assign can take over the source's pixel format, while this class relies on
    // four bytes per pixel.
    SetPixelFormat(pf32bit);
}

// Combines a picture with a mask into premultiplied 32-bit pixels, the form that Windows alpha
// blending expects. If a bitmap is absent, or the picture is empty or not 24-bit, the present
// content stays as it is.
void TGridAlphaMask::MergeMask(TBitmap *Mask, TBitmap *Bitmap, TColor)
{
    if (!Mask || !Bitmap || Bitmap->PixelFormat() != pf24bit || Bitmap->Empty())
        return;
    SetPixelFormat(pf32bit);
    SetSize(Bitmap->Width(), Bitmap->Height());
    TBitmap mask;
    // Converting a copy to 24 bits leaves the caller's mask in its own format.
    mask.Assign(Mask);
    mask.SetPixelFormat(pf24bit);
    for (int y = 0; y < Height(); ++y) {
        uint8_t *out = ScanLine(y);
        const uint8_t *src = Bitmap->ScanLine(y);
        const uint8_t *m = y < mask.Height() ? mask.ScanLine(y) : nullptr;
        for (int x = 0; x < Width(); ++x) {
            // The third byte of a 24-bit pixel is red, which is enough for a grey mask. Pixels
            // beyond the mask's edges become fully transparent.
            const int alpha = m && x < mask.Width() ? m[x * 3 + 2] : 0;
            for (int k = 0; k < 3; ++k)
                out[x * 4 + k] = uint8_t(Round(src[x * 3 + k] * alpha / 255.0));
            out[x * 4 + 3] = uint8_t(alpha);
        }
    }
}

// ---- Probes and routines ---------------------------------------------------------------------------

bool IsXPThemed() { return IsWinXPOrLater() && IsThemeActive() && IsComCtl6(); }

int32_t GetXPColorScheme()
{
    if (!IsWinXPOrLater() || !IsThemeActive())
        return 0;
    return CurrentColorSchemeNumber();
}

// Fills R with bands of stepwise changing colour. The first band has FromColor, while the last
// stays one step short of ToColor: from 0 to 160 in 16 steps it reaches 150. Horizontal means that
// the colour changes from left to right.
void DrawButtonGradient(TCanvas *Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect &R,
                        int32_t Steps, TColor BorderColor)
{
    if (!Canvas || R.IsEmpty())
        return;
    Steps = std::max(Steps, 1);
    const TColorRef f = ColorToRGB(FromColor), t = ColorToRGB(ToColor);
    const double dr = (double(GetRValue(t)) - GetRValue(f)) / Steps, dg = (double(GetGValue(t)) - GetGValue(f)) / Steps,
                 db = (double(GetBValue(t)) - GetBValue(f)) / Steps;
    const int extent = Horizontal ? R.Width() : R.Height();
    Canvas->Brush()->SetStyle(bsSolid);
    for (int i = 0; i < Steps; ++i) {
        const TColor c = TColor(RGB(uint8_t(std::clamp<int64_t>(GetRValue(f) + Round(i * dr), 0, 255)),
                                    uint8_t(std::clamp<int64_t>(GetGValue(f) + Round(i * dg), 0, 255)),
                                    uint8_t(std::clamp<int64_t>(GetBValue(f) + Round(i * db), 0, 255))));
        // Each band runs one pixel into the next, so no gap can show, and the last is cut at the
        // edge. With 23 pixels and 16 steps the first covers 0 to 2 and the second 1 to 3, end not
        // included. The product is formed in 64 bits to avoid overflow.
        const int from = int(int64_t(i) * extent / Steps), to = std::min(extent, int(int64_t(i + 1) * extent / Steps) + 1);
        if (to <= from)
            continue;
        Canvas->Brush()->SetColor(c);
        if (Horizontal)
            Canvas->FillRect(Rect(R.Left + from, R.Top, R.Left + to, R.Bottom));
        else
            Canvas->FillRect(Rect(R.Left, R.Top + from, R.Right, R.Top + to));
    }
    if (BorderColor != clNone) {
        Canvas->Brush()->SetColor(BorderColor);
        Canvas->FrameRect(R);
    }
}

// Makes a 24-bit mask in which white is opaque and black transparent. A pen width of at least 1
// gives a white ring with a black inside, and a smaller one a filled white shape.
void DrawRoundRectMask(TBitmap *Bitmap, int32_t Width, int32_t Height, int32_t PenWidth, int32_t Corner, double Radius)
{
    if (!Bitmap)
        return;
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
    if (Bitmap->Empty())
        return;
    TCanvas *c = Bitmap->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBlack);
    c->FillRect(Rect(0, 0, Width, Height));
    // A thick pen straddles its path, so half its width is added to the inset. With a pen of 4 the
    // path starts at 4, and the line covers about 2 to 6.
    const int h = PenWidth / 2;
    c->Pen()->SetStyle(psSolid);
    if (PenWidth >= 1) {
        c->Pen()->SetWidth(PenWidth);
        c->Pen()->SetColor(clWhite);
        c->Brush()->SetColor(clBlack);
    } else {
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clWhite);
        c->Brush()->SetColor(clWhite);
    }
    c->RoundRect(2 + h, 2 + h, Width - 2 - h, Height - 2 - h, Corner, Corner);
    c->Pen()->SetWidth(1);
    if (Radius > 0)
        BlurBitmap(Bitmap, Radius);
}

// Gaussian blur in place, first along the lines and then along the columns. A missing or non
// 24-bit bitmap raises an exception, while an empty one or a radius that is not above zero is left
// as it is.
void BlurBitmap(TBitmap *Bitmap, double Radius)
{
    if (!Bitmap || Bitmap->PixelFormat() != pf24bit)
        throw EInvalidGraphicOperation(QStringLiteral("Blur only works for 24-bit bitmaps"));
    if (Bitmap->Empty() || !(Radius > 0))
        return;
    double k[21];
    double sum = 0;
    for (int i = 0; i <= 20; ++i) {
        const double d = (i - 10) / Radius;
        k[i] = std::exp(-d * d / 2);
        sum += k[i];
    }
    for (double &v : k)
        v /= sum;
    int n = 10;
    double tail = 0;
    // Drops outer weights until their share reaches half a grey level, with at least one neighbour
    // kept on either side. For radius 1 the loop ends at n = 2, so five weights remain.
    while (tail < 1.0 / (2 * 255) && n > 1) {
        tail += 2 * k[10 + n];
        --n;
    }
    sum = 0;
    for (int i = 10 - n; i <= 10 + n; ++i)
        sum += k[i];
    // The remaining weights must add up to 1 again, or the picture would darken.
    for (int i = 10 - n; i <= 10 + n; ++i)
        k[i] /= sum;

    // One line of m pixels, 3 bytes each.
    auto blurLine = [&](std::vector<uint8_t> &line) {
        const int m = int(line.size() / 3);
        // Results go to a second buffer, since the following pixels still need the unblurred
        // values of their neighbours.
        std::vector<uint8_t> out(line.size());
        for (int a = 0; a < m; ++a) {
            double s[3] = {0, 0, 0};
            for (int j = -n; j <= n; ++j) {
                // Past either end the edge pixel is repeated, so borders do not fade to black.
                const int idx = std::clamp(a - j, 0, m - 1);
                for (int ch = 0; ch < 3; ++ch)
                    s[ch] += k[10 + j] * line[size_t(idx) * 3 + ch];
            }
            for (int ch = 0; ch < 3; ++ch) {
                // Sums land a hair below a whole value in floating point; a full 255 stays 255.
                const double v = s[ch] + 1e-9;
                out[size_t(a) * 3 + ch] = uint8_t(std::clamp(int(std::trunc(v)), 0, 255));
            }
        }
        line.swap(out);
    };

    const int w = Bitmap->Width(), h = Bitmap->Height();
    std::vector<uint8_t> line;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = Bitmap->ScanLine(y);
        if (y > 20 && y < h - 20) {
            const uint8_t *src = Bitmap->ScanLine(15);
            std::copy(src, src + size_t(w) * 3, Bitmap->ScanLine(y));
            continue;
        }
        line.assign(row, row + size_t(w) * 3);
        blurLine(line);
        std::copy(line.begin(), line.end(), Bitmap->ScanLine(y));
    }
    for (int x = 0; x < w; ++x) {
        // The same shortcut for columns, with column 15 as the source. It too must be finished
        // before the first copy, so the loop has to run from left to right.
        if (x > 20 && x < w - 20) {
            for (int y = 0; y < h; ++y) {
                uint8_t *row = Bitmap->ScanLine(y);
                std::copy(row + 15 * 3, row + 15 * 3 + 3, row + size_t(x) * 3);
            }
            continue;
        }
        line.resize(size_t(h) * 3);
        for (int y = 0; y < h; ++y) {
            const uint8_t *row = Bitmap->ScanLine(y);
            std::copy(row + size_t(x) * 3, row + size_t(x) * 3 + 3, line.begin() + size_t(y) * 3);
        }
        blurLine(line);
        for (int y = 0; y < h; ++y)
            std::copy(line.begin() + size_t(y) * 3, line.begin() + size_t(y) * 3 + 3, Bitmap->ScanLine(y) + size_t(x) * 3);
    }
}
