#pragma once
// The date picker with a look of its own: border and focus-border colours, a drop button it draws
// itself (custom-coloured, visual-style or classic) and a flat frame. The grid builds its date
// cell editor on it.
#include "framework/controls/ComCtrls.h"
#include <memory>

// "1.0.0.0" of 0x01000000: the four bytes from the highest down.
QString VersionText(uint32_t Version);

// What the flat date pickers share: the colours, the drop button, the borders and the mouse and
// focus tracking that they repaint on. The metro look (MetroStyle on, not designing) draws the
// button and the borders; a class decides with MetroActive and paints in PaintLook.
class TFlatDateTimePicker : public TDateTimePicker
{
public:
    explicit TFlatDateTimePicker(TComponent *AOwner);
    ~TFlatDateTimePicker() override;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    // Stores the style and repaints when it changes.
    virtual void SetBorderStyle(TBorderStyle v);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v);
    bool MetroStyle() const { return FMetroStyle; }
    void SetMetroStyle(bool v);
    TColor FocusBorderColor() const { return FFocusBorderColor; }
    void SetFocusBorderColor(TColor v) { repaintOn(FFocusBorderColor, v); }
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool v);
    bool FocusBorder() const { return FFocusBorder; }
    void SetFocusBorder(bool v);
    int ButtonWidth() const { return FButtonWidth; }
    bool IsThemed() const { return FIsThemed; }
    bool IsWinXP() const { return FIsWinXP; }

    TColor ButtonColor() const { return FButtonColor; }
    void SetButtonColor(TColor v) { FButtonColor = v; }
    TColor ButtonColorHot() const { return FButtonColorHot; }
    void SetButtonColorHot(TColor v) { FButtonColorHot = v; }
    TColor ButtonColorDown() const { return FButtonColorDown; }
    void SetButtonColorDown(TColor v) { FButtonColorDown = v; }
    TColor ButtonTextColor() const { return FButtonTextColor; }
    void SetButtonTextColor(TColor v) { FButtonTextColor = v; }
    TColor ButtonTextColorHot() const { return FButtonTextColorHot; }
    void SetButtonTextColorHot(TColor v) { FButtonTextColorHot = v; }
    TColor ButtonTextColorDown() const { return FButtonTextColorDown; }
    void SetButtonTextColorDown(TColor v) { FButtonTextColorDown = v; }
    TColor ButtonBorderColor() const { return FButtonBorderColor; }
    void SetButtonBorderColor(TColor v) { FButtonBorderColor = v; }

    // The mouse is over the drop button.
    bool ButtonHover() const { return FButtonHover; }

    void Dispatch(TMessage &Message) override;

protected:
    bool designing() const { return ComponentState().Contains(csDesigning); }
    bool loading() const { return ComponentState().Contains(csLoading); }
    // The platform has the calendar button that the look replaces (every system here has).
    bool vista() const;
    bool styleActive() const;
    virtual bool MetroActive() const;

    // The frame (there is no non-client area here: it is drawn over the client's edge, with the
    // rest of the picker). Asks for a repaint; the result is 0.
    virtual void WMNCPaint(TMessage &Message);
    void WMPaint(TMessage &Message) override;
    // Draws over what the framework's picker painted.
    virtual void PaintLook(TCanvas *C) = 0;
    // Fills the strip under the drop button with the picker's colour, from StripLeft (or from
    // where the style draws its own button, when that lies further left) to the right edge.
    void FillButtonStrip(TCanvas *C, const TRect &Strip);
    void DrawDropButton(TCanvas *C);
    void DrawBorders(TCanvas *C);
    // The rectangle round the window in the parent's colour (border style none), the disabled
    // frame colour (themed) or BorderColor.
    void DrawOuterFrame(TCanvas *C);

    void DoEnter() override;
    void DoExit() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

    bool FHasFocus = false;

private:
    void repaintOn(TColor &field, TColor v);
    // The mouse is over the picker or it is the screen's active control (designing: enabled).
    bool active() const;

    TBorderStyle FBorderStyle = bsNone;
    TColor FBorderColor = clNone;
    bool FIsThemed;
    TColor FButtonColorDown = clNone;
    TColor FButtonBorderColor = clNone;
    TColor FButtonTextColor = clNone;
    TColor FButtonTextColorHot = clNone;
    TColor FButtonColor = clNone;
    TColor FButtonColorHot = clNone;
    TColor FButtonTextColorDown = clNone;
    int FButtonWidth;
    bool FButtonHover = false;
    bool FMouseInControl = false;
    bool FIsWinXP;
    bool FMetroStyle = false;
    TColor FFocusBorderColor = clNone;
    bool FDisabledBorder = false;
    bool FFocusBorder = false;
    std::unique_ptr<TCanvas> FCanvas;
};

class TPsgDateTimePicker : public TFlatDateTimePicker
{
public:
    explicit TPsgDateTimePicker(TComponent *AOwner);
    // Always "1.0.0.0"; writing it changes nothing.
    QString Version() const { return VersionText(0x01000000); }
    void SetVersion(const QString &) {}

protected:
    void PaintLook(TCanvas *C) override;
};
