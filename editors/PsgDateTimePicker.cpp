/*
 * Draws a custom border and drop button over a native date picker. The mouse and focus handlers
 * only update flags and invalidate. The drawing happens later, when WMPaint passes PaintLook to
 * PaintOverNative as a callback, and that drawing reads the flags along with the colours.
 * TFlatDateTimePicker holds the shared state and the drawing steps, while TPsgDateTimePicker
 * decides which steps run and in what order. The button comes before the borders, and its clipping
 * is undone between the two.
 */
#include "editors/PsgDateTimePicker.h"
#include "framework/controls/Forms.h"
#include "framework/controls/NativeControls.h"
#include "framework/controls/SysMetrics.h"
#include "framework/graphics/Themes.h"

namespace {

// The frame of a disabled picker under visual styles, and of the flat frame when themed.
constexpr TColor kThemedFrameColor = TColor(0xB99D7F);

TRect shrunk(const TRect &r, int d) { return Rect(r.Left + d, r.Top + d, r.Right - d, r.Bottom - d); }

// FrameRect paints with the brush, not the pen, so the brush keeps this colour afterwards.
void frame(TCanvas *c, const TRect &r, TColor color)
{
    c->Brush()->SetColor(color);
    c->FrameRect(r);
}

// An unset colour stands for what the system would draw there.
TColor orElse(TColor v, TColor fallback) { return v != clNone ? v : fallback; }

// A negative result means the key is down at this moment. The state is read while painting, so no
// press has to be recorded, and the right button counts too.
bool mouseButtonDown() { return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0; }

}  // namespace

QString VersionText(uint32_t Version)
{
    return QStringLiteral("%1.%2.%3.%4").arg(Version >> 24).arg((Version >> 16) & 0xFF).arg((Version >> 8) & 0xFF).arg(Version & 0xFF);
}

// Themed needs a high word above 5 in the common controls version. FIsWinXP means 5.1 or later, so
// it is also true on 6.0 and up. A 17 pixel scroll bar gives a button width of 19.
TFlatDateTimePicker::TFlatDateTimePicker(TComponent *AOwner)
    : TDateTimePicker(AOwner), FIsThemed((CommonControlsVersion() >> 16) > 5),
      FButtonWidth(GetSystemMetrics(SM_CXVSCROLL) + 2),
      FIsWinXP(Win32MajorVersion() > 5 || (Win32MajorVersion() == 5 && Win32MinorVersion() >= 1)),
      FCanvas(std::make_unique<TCanvas>())
{
}

// The body runs before the members are destroyed, so FCanvas still exists during the detach.
TFlatDateTimePicker::~TFlatDateTimePicker() { DetachBridge(); }

bool TFlatDateTimePicker::vista() const { return Win32MajorVersion() >= 6; }

// FIsThemed is fixed at construction, but IsThemeActive is asked on each call, so a change of
// desktop style counts from the next paint.
bool TFlatDateTimePicker::styleActive() const { return FIsThemed && IsThemeActive(); }

bool TFlatDateTimePicker::MetroActive() const { return FMetroStyle && !designing(); }

bool TFlatDateTimePicker::active() const
{
    if (designing())
        return Enabled();
    return FMouseInControl || (Screen && Screen->ActiveControl() == this);
}

void TFlatDateTimePicker::repaintOn(TColor &field, TColor v)
{
    field = v;
    Invalidate();
}

void TFlatDateTimePicker::SetBorderStyle(TBorderStyle v)
{
    if (v == FBorderStyle)
        return;
    FBorderStyle = v;
    Invalidate();
}

void TFlatDateTimePicker::SetBorderColor(TColor v)
{
    if (v == FBorderColor)
        return;
    repaintOn(FBorderColor, v);
}

void TFlatDateTimePicker::SetMetroStyle(bool v)
{
    if (v == FMetroStyle)
        return;
    FMetroStyle = v;
    Invalidate();
}

void TFlatDateTimePicker::SetDisabledBorder(bool v)
{
    FDisabledBorder = v;
    Invalidate();
}

void TFlatDateTimePicker::SetFocusBorder(bool v)
{
    FFocusBorder = v;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Messages

void TFlatDateTimePicker::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCPAINT: WMNCPaint(Message); break;
    case CM_CTL3DCHANGED:
        // The inherited handling goes first; the repaint is needed because PaintLook chooses its
        // parts by Ctl3D.
        TDateTimePicker::Dispatch(Message);
        Invalidate();
        break;
    default: TDateTimePicker::Dispatch(Message); break;
    }
}

void TFlatDateTimePicker::WMNCPaint(TMessage &Message)
{
    Invalidate();
    Message.Result = 0;
}

void TFlatDateTimePicker::WMPaint(TMessage &Message)
{
    TCanvas *c = FCanvas.get();
    // When PaintOverNative returns false, the message goes on to the inherited handler.
    if (!PaintOverNative(this, Message, c, [this, c] { PaintLook(c); }))
        TDateTimePicker::WMPaint(Message);
}

void TFlatDateTimePicker::DoEnter()
{
    if (!designing()) {
        // Set before the inherited call, so whatever that call runs already sees the new focus
        // state.
        FHasFocus = true;
        Invalidate();
    }
    TDateTimePicker::DoEnter();
}

void TFlatDateTimePicker::DoExit()
{
    if (!designing()) {
        FHasFocus = false;
        Invalidate();
    }
    TDateTimePicker::DoExit();
}

void TFlatDateTimePicker::MouseEnter()
{
    if (!designing() && Enabled() && !FMouseInControl) {
        FMouseInControl = true;
        Invalidate();
    }
    if (FIsWinXP)
        Invalidate();
    TDateTimePicker::MouseEnter();
}

void TFlatDateTimePicker::MouseLeave()
{
    if (!designing() && Enabled() && FMouseInControl) {
        FMouseInControl = false;
        Invalidate();
    }
    // Cleared here because the hover test sits in MouseMove, which has no position to test once
    // the mouse is outside.
    FButtonHover = false;
    if (FIsWinXP)
        Invalidate();
    TDateTimePicker::MouseLeave();
}

void TFlatDateTimePicker::MouseMove(TShiftState Shift, int X, int Y)
{
    // Both ends are exclusive and Y is not tested: with width 100 and button width 19, X from 82
    // to 99 is a hover. Repainting only on a change avoids a repaint for each mouse move.
    const bool hover = Width() - FButtonWidth < X && X < Width();
    if (hover != FButtonHover) {
        FButtonHover = hover;
        Invalidate();
    }
    TDateTimePicker::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TFlatDateTimePicker::FillButtonStrip(TCanvas *C, const TRect &Strip)
{
    TRect r = Strip;
    // Whatever the desktop style drew of its own button goes too.
    const TRect styleButton = DropButtonRect();
    // The strip only ever grows to the left: a strip starting at 166 with a style button at 160 is
    // filled from 160.
    if (!styleButton.IsEmpty() && styleButton.Left < r.Left)
        r.Left = styleButton.Left;
    C->Brush()->SetColor(Color());
    C->FillRect(r);
}

void TFlatDateTimePicker::DrawDropButton(TCanvas *C)
{
    // With a client and window width of 200, height 24 and button width 19, this gives (184, 1,
    // 199, 23). The arrow below then has its tip at (192, 11).
    TRect r = shrunk(Rect(ClientWidth() - FButtonWidth + 2, 0, Width(), Height()), 1);
    const bool down = mouseButtonDown();
    if (FButtonColor != clNone) {
        // The pressed colour needs the mouse over the button as well, since a press elsewhere also
        // sets down. Unset hot and pressed colours fall back to FButtonColor.
        const TColor fill = down && FButtonHover ? orElse(FButtonColorDown, FButtonColor)
                            : FButtonHover       ? orElse(FButtonColorHot, FButtonColor)
                                                 : FButtonColor;
        C->Brush()->SetColor(fill);
        C->Pen()->SetColor(fill);
        C->FillRect(Rect(r.Left + 2, r.Top, r.Right, r.Bottom));
        if (FButtonBorderColor != clNone) {
            C->Pen()->SetColor(FButtonBorderColor);
            C->MoveTo(r.Left, r.Top);
            C->LineTo(r.Left, r.Bottom);
        }
        const TColor arrow = orElse(down ? FButtonTextColorDown : FButtonTextColor, clBtnText);
        C->Pen()->SetColor(arrow);
        C->Brush()->SetColor(arrow);
        C->Polygon({Point(r.Left + 5, r.Top + 7), Point(r.Left + 11, r.Top + 7), Point(r.Left + 8, r.Top + 10)});
    } else if (styleActive()) {
        // The order of the tests matters: disabled wins, then a press with the list open. State 2
        // is left for a hover with no mouse button held and the list closed.
        const int state = !Enabled()                                 ? 4
                          : down && DroppedDown()                    ? 3
                          : down || !FButtonHover || DroppedDown()   ? 1
                                                                     : 2;
        const HTHEME theme = OpenThemeData(Handle(), QStringLiteral("combobox"));
        DrawThemeBackground(theme, C, 1, state, r);
        CloseThemeData(theme);
    } else {
        DrawFrameControl(C, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Enabled() ? DFCS_FLAT : DFCS_INACTIVE));
    }
    // Keeps later drawing off the button until the caller restores the canvas state.
    C->ExcludeClipRect(Rect(ClientWidth() - FButtonWidth - 4, 0, ClientWidth() + 2, ClientHeight()));
}

void TFlatDateTimePicker::DrawOuterFrame(TCanvas *C)
{
    const TColor color = FBorderStyle == bsNone && Parent() ? Parent()->Color() : FIsThemed ? kThemedFrameColor : FBorderColor;
    C->Pen()->SetColor(color);
    C->Brush()->SetStyle(bsClear);
    C->Polyline({Point(0, Height()), Point(0, 0), Point(Width() - 1, 0), Point(Width() - 1, Height() - 1), Point(0, Height() - 1)});
    // Back to solid, because later frames and fills use this same brush.
    C->Brush()->SetStyle(bsSolid);
}

void TFlatDateTimePicker::DrawBorders(TCanvas *C)
{
    if (!MetroActive())
        return;
    // With neither colour set, an enabled picker gets no border and no button edge from here.
    if (Enabled() && FBorderColor == clNone && FFocusBorderColor == clNone)
        return;
    TRect r = Rect(0, 0, Width(), Height());
    if (!Enabled() && FIsThemed && !FDisabledBorder) {
        frame(C, r, kThemedFrameColor);
        return;
    }
    // The focus colour replaces the border colour only while focused. If it is the only one set,
    // no frame is drawn without focus.
    if (FBorderColor != clNone && !(FHasFocus && FFocusBorderColor != clNone)) {
        frame(C, r, FBorderColor);
    } else if (FFocusBorderColor != clNone) {
        if (FHasFocus)
            frame(C, r, FFocusBorderColor);
    } else {
        const bool focusBorder = FFocusBorder && !designing() && active();
        const TColor outer = focusBorder ? clBtnFace : Parent() ? Parent()->Color() : Color();
        const TColor inner = Color();
        if (focusBorder) {
            C->DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            frame(C, r, outer);
            r = shrunk(r, 1);
            frame(C, r, inner);
        } else {
            // For a 100 by 24 picker with button width 19, the outer colour frames (0, 0, 100, 24)
            // and (1, 1, 80, 23), stopping short of the button, then the inner colour frames (2,
            // 2, 98, 22).
            frame(C, r, outer);
            r = shrunk(r, 1);
            frame(C, Rect(r.Left, r.Top, r.Right - FButtonWidth, r.Bottom), outer);
            r = shrunk(r, 1);
            frame(C, r, inner);
        }
    }
    // With visual styles on, the theme supplies the button's look, so the classic edge is left
    // out.
    if (FIsWinXP && styleActive())
        return;
    // The button's edge: raised while the picker is active, covered with the button face otherwise.
    const int cw = ClientWidth(), ch = ClientHeight();
    // Protects the middle of the button, so the edge or fill below reaches only its margins.
    C->ExcludeClipRect(Rect(cw - FButtonWidth + 4, 4, cw - 4, ch - 4));
    TRect e = shrunk(Rect(cw - FButtonWidth - 2, 0, Width(), Height()), 2);
    if (active()) {
        C->DrawEdge(e, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT | (DroppedDown() ? BF_FLAT : 0));
    } else {
        e = Rect(e.Left, e.Top + 1, e.Right - 1, e.Bottom - 1);
        C->Brush()->SetColor(clBtnFace);
        C->FillRect(e);
    }
    C->ExcludeClipRect(e);
}

// ---------------------------------------------------------------------------------------------
// TPsgDateTimePicker

TPsgDateTimePicker::TPsgDateTimePicker(TComponent *AOwner) : TFlatDateTimePicker(AOwner)
{
    // Detached from the parent first, so that the parent's setting does not replace the value set
    // next. With Ctl3D on and MetroStyle off, PaintLook draws nothing.
    SetParentCtl3D(false);
    SetCtl3D(true);
}

void TPsgDateTimePicker::PaintLook(TCanvas *C)
{
    // The frame first (it stands outside the client area on the platform).
    if (!Ctl3D() && BorderColor() != clNone) {
        DrawOuterFrame(C);
        if (Parent()) {
            // With bsSingle the second line, along the left and top only, takes the parent's
            // colour; otherwise the pen keeps the outer frame's colour and thickens it.
            C->Pen()->SetColor(BorderStyle() == bsSingle ? Parent()->Color() : C->Pen()->Color());
            C->Polyline({Point(1, Height() - 2), Point(1, 1), Point(Width() - 1, 1)});
        }
    }
    if ((Ctl3D() && !MetroActive()) || !vista())
        return;
    // The button's clipping ends with its part, as the device context it was drawn on does.
    C->SaveState();
    if (MetroActive() && Kind() != dtkTime && DateMode() == dmComboBox) {
        const int right = ClientRect().Right;
        // With a right edge of 200 and button width 19, the styled strip runs from 166 to 200,
        // while the classic one covers 179 to 198 and stays 4 pixels off top and bottom.
        if (styleActive())
            FillButtonStrip(C, Rect(right - ButtonWidth() - 15, 1, right, Height()));
        else
            FillButtonStrip(C, Rect(right - ButtonWidth() - 2, 4, right - 2, Height() - 4));
        DrawDropButton(C);
    }
    // Must come before DrawBorders, or the clipping left by DrawDropButton would cut the border
    // off at the button.
    C->RestoreState();
    DrawBorders(C);
}
