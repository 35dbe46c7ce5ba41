/*
 * Turns the native combo box into one with its own button, borders, focus colours and attached
 * label. Setters mostly store a value and invalidate; the look is decided at paint time, when
 * WMPaint lets the combo paint itself and then draws the button and the borders over it. Mouse and
 * focus handlers keep the hover and focus flags which that painting reads. The colour passes
 * through several saved copies, for loading, for disabling and for leaving the focus, so the order
 * in which they are recorded matters. The label is a separate control that is placed again
 * whenever bounds, parent, font or caption change.
 */
#include "editors/PsgCombo.h"
#include "editors/LabelPlace.h"
#include "framework/controls/Forms.h"
#include "framework/controls/NativeControls.h"
#include "framework/controls/SysMetrics.h"
#include "framework/graphics/Themes.h"
#include <algorithm>

namespace {

// The frame of the combo's window when it is disabled under visual styles without DisabledBorder.
constexpr TColor kDisabledFrameColor = TColor(0xB99D7F);

// Moves each side inwards by d: (0, 0, 100, 21) by 1 gives (1, 1, 99, 20). Nothing stops a
// rectangle narrower than 2 * d from turning inside out.
TRect shrunk(const TRect &r, int d) { return Rect(r.Left + d, r.Top + d, r.Right - d, r.Bottom - d); }

// FrameRect paints with the brush, not the pen, so the brush keeps this colour afterwards and
// later fills must set their own.
void frame(TCanvas *c, const TRect &r, TColor color)
{
    c->Brush()->SetColor(color);
    c->FrameRect(r);
}

// A colour that is not set stands for what the system would draw there.
TColor orElse(TColor v, TColor fallback) { return v != clNone ? v : fallback; }

}  // namespace

// The button starts 2 pixels wider than a vertical scroll bar. The high word of the common
// controls version is the major number, so 0x60000 gives 6 and counts as themed, while 5 does not.
TPsgCustomCombo::TPsgCustomCombo(TComponent *AOwner)
    : TComboBox(AOwner), FButtonWidth(GetSystemMetrics(SM_CXVSCROLL) + 2),
      FIsThemed((CommonControlsVersion() >> 16) > 5), FCanvas(std::make_unique<TCanvas>())
{
    // A label font changed in the designer detaches the combo from the parent's font, because
    // placeLabel copies this font to the label only while ParentFont is off.
    FEditLabel.Font->OnChange = [this](TObject *) {
        if (designing() && !loading())
            SetParentFont(false);
        placeLabel();
    };
    // Record the colour now, so that a combo made at run time returns to its own colour when
    // the focus leaves, not to black.
    Init();
}

// The font's handler captures this, so it is removed before the label goes; a late font change
// would otherwise call placeLabel on a half-destroyed combo.
TPsgCustomCombo::~TPsgCustomCombo()
{
    DetachBridge();
    FEditLabel.Font->OnChange = nullptr;
    FEditLabel.Free();
}

void TPsgCustomCombo::SelectItem(const QString &AString)
{
    // A string that is not in the list leaves the selection as it was.
    const int i = Items()->IndexOf(AString);
    if (i >= 0)
        SetItemIndex(i);
}

// Records the colour that DoExit and WMKillFocus put back. It has to run while the combo shows its
// ordinary colour, not the focus colour.
void TPsgCustomCombo::Init()
{
    FNormalColor = Color();
}

void TPsgCustomCombo::Loaded()
{
    // The loading state ends first, because Dispatch records colour changes in FLoadedColor while
    // loading, and the SetColor below is no longer part of that.
    SetComponentStateItem(csLoading, false);
    SetDropWidth(FDropWidth);
    FOldColor = FLoadedColor;
    if (FFlat || !FFlatParentColor)
        SetColor(FLoadedColor);
    if (TLabel *label = FEditLabel.Label()) {
        FEditLabel.FollowEnabled(Enabled());
        if (ParentFont())
            label->Font()->Assign(Font());
        placeLabel();
    }
    // Comes last, so that the colour settled above becomes the one restored when the focus leaves.
    Init();
}

// Needs both a library that can draw themes and a theme in use now; the second can change while
// the program runs, so it is asked each time.
bool TPsgCustomCombo::styleActive() const { return FIsThemed && IsThemeActive(); }

bool TPsgCustomCombo::disabledStyleFrame() const { return !Enabled() && styleActive() && !FDisabledBorder; }

// In the designer being enabled is enough; at run time the pointer must be over the combo or the
// combo must be the screen's active control.
bool TPsgCustomCombo::active() const
{
    if (designing())
        return Enabled();
    return FMouseInControl || (Screen && Screen->ActiveControl() == this);
}

void TPsgCustomCombo::setColor(TColor &field, TColor v)
{
    field = v;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Property writers

void TPsgCustomCombo::SetFlat(bool v)
{
    if (v == FFlat)
        return;
    FFlat = v;
    FCtl3D = !v;
    // Going flat with FFlatParentColor takes the parent's colour, or keeps the present one if
    // there is no parent yet. Every other change goes back to the colour recorded while loading.
    if (v && FFlatParentColor) {
        if (Parent())
            SetColor(Parent()->Color());
    } else {
        SetColor(FLoadedColor);
    }
    Invalidate();
}

void TPsgCustomCombo::SetEtched(bool v)
{
    FEtched = v;
    Invalidate();
}

void TPsgCustomCombo::SetButtonWidth(int v)
{
    // Widths outside 14 to 32 are ignored without notice and the old width stays.
    if (v < 14 || v > 32)
        return;
    FButtonWidth = v;
    Invalidate();
}

void TPsgCustomCombo::SetFocusBorder(bool v)
{
    FFocusBorder = v;
    Invalidate();
}

void TPsgCustomCombo::SetDropWidth(int v)
{
    // The value is kept even when it is not sent, and Loaded applies it again. Zero or less leaves
    // the list's present width alone.
    FDropWidth = v;
    if (v > 0)
        Perform(CB_SETDROPPEDWIDTH, WPARAM(v));
}

void TPsgCustomCombo::SetFlatLineColor(TColor v)
{
    FFlatLineColor = v;
    Invalidate();
}

void TPsgCustomCombo::SetFlatParentColor(bool v)
{
    FFlatParentColor = v;
    Invalidate();
}

void TPsgCustomCombo::SetFocusBorderColor(TColor v)
{
    FFocusBorderColor = v;
    Invalidate();
}

void TPsgCustomCombo::SetBorderColor(TColor v)
{
    if (v == FBorderColor)
        return;
    FBorderColor = v;
    // Dispatch answers this message with Invalidate, so the border is redrawn along with the whole
    // combo.
    Perform(WM_NCPAINT);
}

void TPsgCustomCombo::SetDisabledBorder(bool v)
{
    FDisabledBorder = v;
    Invalidate();
}

void TPsgCustomCombo::SetEnabled(bool v)
{
    // Compared before the base call, which changes what Enabled() returns.
    const bool changed = v != Enabled();
    TComboBox::SetEnabled(v);
    if (changed && !loading() && !designing() && FEditLabel.Label()) {
        FEditLabel.FollowEnabled(v);
        placeLabel();
    }
}

void TPsgCustomCombo::SetVisible(bool v)
{
    TComboBox::SetVisible(v);
    if (TLabel *label = FEditLabel.Label())
        label->SetVisible(v);
}

void TPsgCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label may already be gone during destruction, so it is not placed then.
    if (!IsDestroying())
        placeLabel();
}

void TPsgCustomCombo::SetParent(TWinControl *AParent)
{
    TComboBox::SetParent(AParent);
    // The label lives beside the combo, on the same parent.
    if (FEditLabel.Label() && !IsDestroying()) {
        FEditLabel.SetParent(AParent);
        placeLabel();
    }
}

// ---------------------------------------------------------------------------------------------
// Label

void TPsgCustomCombo::SetLabelCaption(const QString &v)
{
    // A newly made label starts with the combo's ParentFont; an existing one keeps its own
    // setting. The lines below rely on Make leaving a label behind.
    if (FEditLabel.Make(this))
        FEditLabel.Label()->SetParentFont(ParentFont());
    FEditLabel.Label()->SetCaption(v);
    placeLabel();
}

void TPsgCustomCombo::placeLabel()
{
    TLabel *label = FEditLabel.Label();
    if (!label)
        return;
    if (!ParentFont())
        label->Font()->Assign(FEditLabel.Font.get());
    // When & marks a hotkey it is not drawn as a character, so the caption is passed without it
    // and does not count towards the label's place.
    FEditLabel.Place(BoundsRect(), Visible(), label->ShowAccelChar() ? StripHotkey(label->Caption()) : label->Caption());
}

void TPsgCustomCombo::Notification(TComponent *AComponent, TOperation Operation)
{
    TComboBox::Notification(AComponent, Operation);
    // The label can be freed by someone else; dropping the reference here keeps the later
    // placeLabel calls from using a dead object.
    if (Operation == opRemove)
        FEditLabel.Forget(AComponent);
}

// ---------------------------------------------------------------------------------------------
// Messages and events

void TPsgCustomCombo::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCPAINT:
        // The borders are drawn with the rest of the combo.
        Invalidate();
        break;
    case CM_COLORCHANGED:
        if (loading())
            FLoadedColor = Color();
        TComboBox::Dispatch(Message);
        break;
    case CM_ENABLEDCHANGED:
        // A disabled flat combo blends into its parent. Its colour and ParentColor are saved
        // before SetParentColor(true) overwrites them, and are put back when it is enabled again.
        if (FFlat && !loading()) {
            if (!Enabled()) {
                FOldParentColor = ParentColor();
                FOldColor = Color();
                SetParentColor(true);
            } else {
                // The colour comes before the flag, since setting a colour normally switches
                // ParentColor off.
                SetColor(FOldColor);
                SetParentColor(FOldParentColor);
            }
        }
        TComboBox::Dispatch(Message);
        Invalidate();
        break;
    case CM_FONTCHANGED:
        TComboBox::Dispatch(Message);
        if (TLabel *label = FEditLabel.Label()) {
            if (ParentFont()) {
                // The parent's font came down: the label (on the same parent) takes it too.
                if (label->ParentFont())
                    label->SetParentFont(true);
                placeLabel();
            } else if ((designing() || loading()) && label->ParentFont()) {
                label->Font()->Assign(Font());
            }
        }
        break;
    default:
        TComboBox::Dispatch(Message);
        break;
    }
}

void TPsgCustomCombo::CNCommand(TMessage &Message)
{
    TComboBox::CNCommand(Message);
    // The notification code is in the high word of WParam. Both opening and closing the list
    // change how the button looks, but only closing fires OnDropUp.
    const Word code = Message.WParamHi();
    if (code != CBN_DROPDOWN && code != CBN_CLOSEUP)
        return;
    Invalidate();
    if (code == CBN_CLOSEUP && OnDropUp)
        OnDropUp(this);
}

// FHasFocus, which drawBorders uses to pick the focus border, is set here and not in WMSetFocus.
// Colour and bold are applied before the base call, so they are in place when the base class
// reports the entry.
void TPsgCustomCombo::DoEnter()
{
    if (!designing()) {
        FHasFocus = true;
        Invalidate();
        if (FFocusColor != clNone)
            SetColor(FFocusColor);
        if (FEditLabel.FocusBold)
            FEditLabel.SetBold(true);
    }
    TComboBox::DoEnter();
}

void TPsgCustomCombo::DoExit()
{
    if (!designing()) {
        FHasFocus = false;
        Invalidate();
        // The colour was replaced only if there is a focus colour, so without one there is nothing
        // to restore.
        if (FNormalColor != clNone && FFocusColor != clNone)
            SetColor(FNormalColor);
        FEditLabel.SetBold(false);
    }
    TComboBox::DoExit();
}

void TPsgCustomCombo::WMSetFocus(TMessage &Message)
{
    TComboBox::WMSetFocus(Message);
    if (FFocusBorderColor != clNone)
        Invalidate();
    if (FFocusColor != clNone)
        SetColor(FFocusColor);
    if (FEditLabel.FocusBold)
        FEditLabel.SetBold(true);
}

void TPsgCustomCombo::WMKillFocus(TMessage &Message)
{
    TComboBox::WMKillFocus(Message);
    if (FNormalColor != clNone && FFocusColor != clNone)
        SetColor(FNormalColor);
    FEditLabel.SetBold(false);
    Invalidate();
}

void TPsgCustomCombo::MouseEnter()
{
    if (!FMouseInControl && Enabled()) {
        FMouseInControl = true;
        Invalidate();
    }
    if (FAutoFocus && !designing()) {
        TCustomForm *form = GetParentForm();
        // Hovering takes the focus only within an active form, so that it does not pull the focus
        // over from another window.
        if ((!form || form->Active()) && CanFocus() && !Focused())
            SetFocus();
    }
    if (FIsWinXP)
        Invalidate();
    TComboBox::MouseEnter();
}

void TPsgCustomCombo::MouseLeave()
{
    if (FMouseInControl && Enabled()) {
        FMouseInControl = false;
        Invalidate();
    }
    // Cleared even when the combo is disabled, since no further MouseMove will come to do it.
    FButtonHover = false;
    if (FIsWinXP)
        Invalidate();
    TComboBox::MouseLeave();
}

void TPsgCustomCombo::MouseMove(TShiftState Shift, int X, int Y)
{
    // Both ends are exclusive: with a width of 100 and a button of 19, X from 82 to 99 counts as
    // over the button. Repainting happens only when this answer changes, not on every move.
    const bool hover = Width() - FButtonWidth < X && X < Width();
    if (hover != FButtonHover) {
        FButtonHover = hover;
        Invalidate();
    }
    TComboBox::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TPsgCustomCombo::WMPaint(TMessage &Message)
{
    const bool focusFrame = FFocusBorderColor != clNone && Focused();
    // Under FIsVista without a button colour the combo keeps its native button, whatever the other
    // settings say; the borders may still be drawn.
    const bool custom = !(FIsVista && FButtonColor == clNone) &&
                        (FFlat || FButtonColor != clNone || FBorderColor != clNone || focusFrame || disabledStyleFrame());
    // What the frame painting adds even when the combo paints itself.
    const bool borders = FFlat || disabledStyleFrame() || focusFrame || FBorderColor != clNone;
    if (!custom && !borders) {
        TComboBox::WMPaint(Message);
        return;
    }
    // The callback draws over the combo's own painting. If that route reports that it did not
    // paint, the base class handles the message instead.
    const bool painted = PaintOverNative(this, Message, FCanvas.get(), [this, custom] {
        TCanvas *c = FCanvas.get();
        if (custom && Style() != csSimple) {
            // The button's strip is left out of the combo's own painting, and so is whatever
            // the desktop style drew of its own button.
            const int strip = std::min(ClientWidth() - FButtonWidth - 4, StyleButtonRect().Left);
            c->Brush()->SetColor(Color());
            c->FillRect(Rect(strip, 0, Width(), Height()));
            drawButton(c);
        }
        drawBorders(c);
    });
    if (!painted)
        TComboBox::WMPaint(Message);
}

void TPsgCustomCombo::drawButton(TCanvas *c)
{
    // With a client and full width of 100, a height of 21 and a button of 19 this is (84, 1, 99,
    // 20). Each branch below adjusts it for its own way of drawing.
    TRect r = shrunk(Rect(ClientWidth() - FButtonWidth + 2, 0, Width(), Height()), 1);
    // A negative result means the key is down at this moment, wherever the pointer is; the fill
    // therefore also asks for FButtonHover before it takes the pressed colour.
    const bool mouseDown = GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
    if (FButtonColor != clNone) {
        // Pressed wins over hover, and either falls back to the plain button colour when its own
        // is not set.
        const TColor fill = mouseDown && FButtonHover ? orElse(FButtonColorDown, FButtonColor)
                            : FButtonHover            ? orElse(FButtonColorHot, FButtonColor)
                                                      : FButtonColor;
        c->Brush()->SetColor(fill);
        c->Pen()->SetColor(fill);
        r = Rect(r.Left - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        c->FillRect(r);
        if (FButtonBorderColor != clNone) {
            c->Pen()->SetColor(FButtonBorderColor);
            c->MoveTo(r.Left, r.Top);
            c->LineTo(r.Left, r.Bottom);
        }
        const TColor arrow = orElse(mouseDown ? FButtonTextColorDown : FButtonTextColor, clBtnText);
        c->Pen()->SetColor(arrow);
        c->Brush()->SetColor(arrow);
        // The offsets are fixed: in the example above the button is now (83, 2, 98, 19) and the
        // arrow has its corners at (87, 9), (93, 9) and (90, 12). A wider button does not move it
        // to the middle.
        c->Polygon({Point(r.Left + 4, r.Top + 7), Point(r.Left + 10, r.Top + 7), Point(r.Left + 7, r.Top + 10)});
    } else if (styleActive()) {
        // Disabled comes first, then pressed with the list open. State 2 is left for a pointer
        // over the button with no mouse button held and the list closed; an open list without a
        // press gives 1.
        const int state = !Enabled()                              ? 4
                          : mouseDown && DroppedDown()            ? 3
                          : mouseDown || !FButtonHover || DroppedDown() ? 1
                                                                  : 2;
        const HTHEME theme = OpenThemeData(Handle(), QStringLiteral("combobox"));
        DrawThemeBackground(theme, c, 1, state, r);
        CloseThemeData(theme);
    } else {
        r = Rect(r.Left - 4, r.Top + 1, r.Right, r.Bottom - 1);
        DrawFrameControl(c, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Enabled() ? DFCS_FLAT : DFCS_INACTIVE));
    }
}

// Picks one frame by priority: the disabled frame, then the border colour, then the focus border
// colour, then the flat look. The focus border replaces the border colour only while the combo has
// the focus.
void TPsgCustomCombo::drawBorders(TCanvas *c)
{
    if (Enabled() && !FFlat && FBorderColor == clNone && FFocusBorderColor == clNone)
        return;
    if (FIsVista && FBorderColor == clNone)
        return;
    TRect r = Rect(0, 0, Width(), Height());
    if (disabledStyleFrame()) {
        frame(c, r, kDisabledFrameColor);
        return;
    }
    if (FBorderColor != clNone && !(FHasFocus && FFocusBorderColor != clNone)) {
        frame(c, r, FBorderColor);
    } else if (FFocusBorderColor != clNone) {
        // With a focus border colour but no focus, no frame is drawn, and the flat look is not
        // used either.
        if (FHasFocus)
            frame(c, r, FFocusBorderColor);
    } else {
        // The flat look: the parent's colour around the combo, a sunken edge while the focus
        // border is wanted.
        const bool focusBorder = FFocusBorder && !designing() && active();
        const TColor outer = focusBorder ? clBtnFace : Parent() ? Parent()->Color() : Color();
        const TColor inner = Color();
        if (focusBorder) {
            // BF_ADJUST makes DrawEdge move r inside the edge it drew, so the next frame does not
            // cover it. Both branches thus end with r 2 pixels in from the combo's edge.
            c->DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            frame(c, r, outer);
            r = shrunk(r, 1);
            frame(c, r, inner);
        } else {
            frame(c, r, outer);
            r = shrunk(r, 1);
            frame(c, Rect(r.Left, r.Top, r.Right - FButtonWidth, r.Bottom), outer);
            r = shrunk(r, 1);
            frame(c, r, inner);
        }
        if (FFlat && FFlatLineColor != clNone) {
            c->Pen()->SetColor(FFlatLineColor);
            // r.Left is 2 here, so the line starts at 0. With a width of 100 and a button of 19 it
            // ends before 78, short of the button.
            c->MoveTo(r.Left - 2, Height() - 1);
            c->LineTo(r.Right - FButtonWidth - 1, Height() - 1);
        }
    }
    if (Style() == csSimple || (FIsWinXP && styleActive()))
        return;
    // The button's edge: shown while the combo is active, covered with the button face otherwise.
    const int cw = ClientWidth(), ch = ClientHeight();
    // Cuts the inside of the button out of the clip region, so the fill below reaches only its
    // rim. For a client area of 100 by 21 and a button of 19 the part kept is (85, 4, 96, 17).
    c->ExcludeClipRect(Rect(cw - FButtonWidth + 4, 4, cw - 4, ch - 4));
    TRect e = shrunk(Rect(cw - FButtonWidth - 2, 0, Width(), Height()), 2);
    if (!active()) {
        e = Rect(e.Left, e.Top + 1, e.Right - 1, e.Bottom - 1);
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(e);
    }
    c->ExcludeClipRect(e);
}
