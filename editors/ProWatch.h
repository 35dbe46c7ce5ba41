#pragma once
// The analogue clock: a self-painted face with marks, numbers, an AM/PM box, hands and a centre
// point, showing its own time or the running clock; clicks and keys set the hour and minute, and
// the hands move there in decelerating steps. Its look, the twelve preset looks and the colour
// scheme of each component style.
#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Types.h"
#include "uikit/ProStyleIF.h"

#include <cstdint>
#include <memory>

enum TAMPMFrame { apRect, apRoundRect };
enum TWatchShape { wsCircle, wsRect, wsRoundRect };
// psShortLine and psLineArrow draw no hands.
enum TPointerStyle { psLine, psShortLine, psPointer, psLineArrow };
enum TWatchBorderStyle { wbLine, wbDoubleLine, wbNone };
enum TWatchGradient { wgRadial, wgVertical, wgDiagonalForward, wgDiagonalBackward };
enum TTickMarks { tmAll, tmHours, tmQuartHours, tmNone };
enum THourMarkStyle { hmsLine, hmsQuartDblLine };
enum TWatchStyle {
    wsClassic, wsTower, wsFluorescent, wsEmerald, wsBlueStar, wsFuchsia, wsBlack, wsBlackWhite, wsGray,
    wsSuperNova, wsSports, wsSmooth
};

// The clock's look. clNone switches off the part a colour stands for. Every setter that changes
// its value fires OnChange, but AMPMColor and AMPMBorderColor, which only store.
class TWatchAppearance : public TPersistent
{
public:
    TWatchAppearance();
    ~TWatchAppearance() override;
    // Every field but OnChange; the fonts and the picture by copy.
    void Assign(TPersistent *Source) override;

    // Face diameter; 0 or less sizes it to the control.
    int Size() const { return FSize; }
    void SetSize(int v) { set(FSize, v); }
    TColor HourPointer() const { return FHourPointer; }
    void SetHourPointer(TColor v) { set(FHourPointer, v); }
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor v) { set(FBackgroundColor, v); }
    TColor MinutePointerShadow() const { return FMinutePointerShadow; }
    void SetMinutePointerShadow(TColor v) { set(FMinutePointerShadow, v); }
    TColor BackgroundColorTo() const { return FBackgroundColorTo; }
    void SetBackgroundColorTo(TColor v) { set(FBackgroundColorTo, v); }
    TColor HourPointerShadow() const { return FHourPointerShadow; }
    void SetHourPointerShadow(TColor v) { set(FHourPointerShadow, v); }
    // Kept for copies; the second hand casts no shadow.
    TColor SecondPointerShadow() const { return FSecondPointerShadow; }
    void SetSecondPointerShadow(TColor v) { set(FSecondPointerShadow, v); }
    TColor SecondPointer() const { return FSecondPointer; }
    void SetSecondPointer(TColor v) { set(FSecondPointer, v); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { set(FBorderColor, v); }
    TColor MinutePointer() const { return FMinutePointer; }
    void SetMinutePointer(TColor v) { set(FMinutePointer, v); }
    // The numbers' font; a change of the font itself fires OnChange too.
    TFont *HourFont() const { return FHourFont.get(); }
    void SetHourFont(TFont *v);
    TFont *AMPMFont() const { return FAMPMFont.get(); }
    void SetAMPMFont(TFont *v);
    // Drawn over the whole control, its bottom-left pixel's colour left out.
    TPicture *Picture() const { return FPicture.get(); }
    void SetPicture(TPicture *v);
    TAMPMFrame AMPMFrame() const { return FAMPMFrame; }
    void SetAMPMFrame(TAMPMFrame v) { set(FAMPMFrame, v); }
    TWatchShape Shape() const { return FWatchShape; }
    void SetShape(TWatchShape v) { set(FWatchShape, v); }
    TPointerStyle PointerStyle() const { return FPointerStyle; }
    void SetPointerStyle(TPointerStyle v) { set(FPointerStyle, v); }
    // Kept for copies; the border is drawn as one line whatever it says.
    TWatchBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TWatchBorderStyle v) { set(FBorderStyle, v); }
    Byte HourPointerSize() const { return FHourPointerSize; }
    void SetHourPointerSize(Byte v) { set(FHourPointerSize, v); }
    Byte SecondPointerSize() const { return FSecondPointerSize; }
    void SetSecondPointerSize(Byte v) { set(FSecondPointerSize, v); }
    Byte MinutePointerSize() const { return FMinutePointerSize; }
    void SetMinutePointerSize(Byte v) { set(FMinutePointerSize, v); }
    TColor HourColor() const { return FHourColor; }
    void SetHourColor(TColor v) { set(FHourColor, v); }
    TColor MinuteColor() const { return FMinuteColor; }
    void SetMinuteColor(TColor v) { set(FMinuteColor, v); }
    // Across, in pixels; 0 draws no centre point.
    Byte CenterPointSize() const { return FCenterPointSize; }
    void SetCenterPointSize(Byte v) { set(FCenterPointSize, v); }
    TColor CenterPointColor() const { return FCenterPointColor; }
    void SetCenterPointColor(TColor v) { set(FCenterPointColor, v); }
    TColor CenterPointBorderColor() const { return FCenterPointBorderColor; }
    void SetCenterPointBorderColor(TColor v) { set(FCenterPointBorderColor, v); }
    TWatchGradient BackgroundGradient() const { return FBackgroundGradient; }
    void SetBackgroundGradient(TWatchGradient v) { set(FBackgroundGradient, v); }
    // Kept for copies; round faces and boxes use fixed corners.
    int Rounding() const { return FRounding; }
    void SetRounding(int v) { set(FRounding, v); }
    // 0: a tenth of the radius.
    Byte HourMarkLength() const { return FHourMarkLength; }
    void SetHourMarkLength(Byte v) { set(FHourMarkLength, v); }
    Byte HourMarkWidth() const { return FHourMarkWidth; }
    void SetHourMarkWidth(Byte v) { set(FHourMarkWidth, v); }
    // 0: a twentieth of the radius.
    Byte MinuteMarkLength() const { return FMinuteMarkLength; }
    void SetMinuteMarkLength(Byte v) { set(FMinuteMarkLength, v); }
    Byte MinuteMarkWidth() const { return FMinuteMarkWidth; }
    void SetMinuteMarkWidth(Byte v) { set(FMinuteMarkWidth, v); }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { set(FBorderWidth, v); }
    TColor AMPMColor() const { return FAMPMColor; }
    void SetAMPMColor(TColor v) { FAMPMColor = v; }
    TColor AMPMBorderColor() const { return FAMPMBorderColor; }
    void SetAMPMBorderColor(TColor v) { FAMPMBorderColor = v; }
    TColor CenterPointOuterBorderColor() const { return FCenterPointOuterBorderColor; }
    void SetCenterPointOuterBorderColor(TColor v) { set(FCenterPointOuterBorderColor, v); }
    TTickMarks TickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMarks v) { set(FTickMarks, v); }
    THourMarkStyle HourMarkStyle() const { return FHourMarkStyle; }
    void SetHourMarkStyle(THourMarkStyle v) { set(FHourMarkStyle, v); }

    TNotifyEvent OnChange;

private:
    template <typename T>
    void set(T &Field, T Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    void Changed();

    int FSize = 0;
    TColor FHourPointer = clBlack;
    TColor FBackgroundColor = clWhite;
    TColor FMinutePointerShadow = clBtnShadow;
    TColor FBackgroundColorTo = clNone;
    TColor FHourPointerShadow = clBtnShadow;
    TColor FSecondPointerShadow = clBtnShadow;
    TColor FSecondPointer = clRed;
    TColor FBorderColor = clBlack;
    TColor FMinutePointer = clBlack;
    std::unique_ptr<TFont> FHourFont;
    std::unique_ptr<TFont> FAMPMFont;
    std::unique_ptr<TPicture> FPicture;
    TAMPMFrame FAMPMFrame = apRect;
    TWatchShape FWatchShape = wsCircle;
    TPointerStyle FPointerStyle = psLine;
    TWatchBorderStyle FBorderStyle = wbLine;
    Byte FHourPointerSize = 4;
    Byte FSecondPointerSize = 1;
    Byte FMinutePointerSize = 3;
    TColor FHourColor = clBlack;
    TColor FMinuteColor = clGray;
    Byte FCenterPointSize = 4;
    TColor FCenterPointColor = clBlack;
    TColor FCenterPointBorderColor = clNone;
    TWatchGradient FBackgroundGradient = wgVertical;
    int FRounding = 5;
    Byte FHourMarkLength = 0;
    Byte FHourMarkWidth = 1;
    Byte FMinuteMarkLength = 0;
    Byte FMinuteMarkWidth = 1;
    int FBorderWidth = 4;
    TColor FAMPMColor = clWhite;
    TColor FAMPMBorderColor = clBlack;
    TColor FCenterPointOuterBorderColor = clNone;
    TTickMarks FTickMarks = tmAll;
    THourMarkStyle FHourMarkStyle = hmsLine;
    // While Assign copies: the copy notifies once, through its last setters.
    bool FAssigning = false;
};

// What the clock shows: its own time, or with Auto the running clock moved by TimeOffset minutes
// (the second hand only with Second).
class TWatchSettings : public TPersistent
{
public:
    void Assign(TPersistent *Source) override;

    bool Auto() const { return FAuto; }
    void SetAuto(bool v);
    bool Second() const { return FSeconds; }
    void SetSecond(bool v);
    int TimeOffset() const { return FTimeOffset; }
    void SetTimeOffset(int v);

    TNotifyEvent OnChange;

private:
    void Changed();
    bool FAuto = false;
    bool FSeconds = true;
    int FTimeOffset = 0;
};

// The component style's colours on a clock's look: the clock's own, and the time picker's copy.
void SetWatchComponentStyle(TWatchAppearance *Appearance, TDUZStyle AStyle);

class TProWatch : public TCustomControl, public IDUZStyle
{
public:
    explicit TProWatch(TComponent *AOwner);
    ~TProWatch() override;

    TWatchAppearance *Appearance() const { return FAppearance.get(); }
    void SetAppearance(TWatchAppearance *v);
    TWatchSettings *Settings() const { return FSettings.get(); }
    void SetSettings(TWatchSettings *v);
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime v);
    // Whether clicks and keys move the hands in steps (one step per tick of AnimationTimer);
    // AnimationFactor divides the remaining distance into the step, 1 or less moves at once.
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool v) { FAnimation = v; }
    int AnimationFactor() const { return FAnimationFactor; }
    void SetAnimationFactor(int v) { FAnimationFactor = v; }
    bool ShowAMPM() const { return FShowAMPM; }
    void SetShowAMPM(bool v);
    bool ShowNumbers() const { return FShowNumbers; }
    void SetShowNumbers(bool v);
    // A preset look; setting the current style again changes nothing.
    TWatchStyle Style() const { return FStyle; }
    void SetStyle(TWatchStyle v);
    // Whether the AM/PM box shows AM.
    bool AM() const { return FAM; }

    // Raise "Invalid time" for a minute of 60 or more. With Animation the hand starts towards
    // the value; OnChange fires when the value reached is the one aimed at.
    void SetHour(Byte v);
    void SetMinute(Byte v);
    void SetComponentStyle(TDUZStyle AStyle) override;
    // A key from the time picker's pop-up: A and P switch the half of the day, Page Up and Page
    // Down step the hour, Home gives noon, Left and Right step the minute, End goes to the next
    // full hour from the second half of an hour and back to this one from the first.
    void HandleKey(Word Key);

    // Where the parts lie in the client area.
    TRect FaceRect() const;
    TPoint Center() const;
    int Radius() const;
    // (-1, -1, -1, -1) without ShowAMPM.
    TRect AMPMRect() const;
    // The minute and the hour (by the AM/PM box's half of the day) that point to (X, Y).
    int MinuteAtPoint(int X, int Y) const;
    int HourAtPoint(int X, int Y) const;

    TTimer *WatchTimer() const { return FWatchTimer; }
    TTimer *AnimationTimer() const { return FAnimationTimer; }

    TNotifyEvent OnChange;

    void Invalidate() override;
    void WndProc(TMessage &Message) override;

protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    LRESULT GetDlgCode() const override;

private:
    TDateTime GetDisplayTime() const;
    void StoreTime(TDateTime t);
    void SetAM(bool a);
    void AnimationStep();
    void SettingsChanged();
    void DoChange();
    bool Quiet() const;
    // Draws the hands over the cached face at once.
    void RepaintHands();
    void DrawFace(TCanvas *ACanvas);
    void DrawMarks(TCanvas *ACanvas);
    void DrawNumbers(TCanvas *ACanvas);
    void DrawAMPM(TCanvas *ACanvas);
    void DrawAMPMFrame(TCanvas *ACanvas, const TRect &R);
    void DrawHands(TCanvas *ACanvas);
    void DrawCenterPoint(TCanvas *ACanvas);
    // The rolling AM/PM text's current slice over the cached face, with the hands.
    void DrawRollFrame(TCanvas *ACanvas);
    void ApplyPreset(TWatchStyle v);

    std::unique_ptr<TWatchAppearance> FAppearance;
    std::unique_ptr<TWatchSettings> FSettings;
    TDateTime FTime = 0;
    std::unique_ptr<TBitmap> FBKGCache;
    TTimer *FWatchTimer = nullptr;
    bool FAnimation = true;
    int FAnimationFactor = 10;
    TTimer *FAnimationTimer = nullptr;
    Byte FCurrentHourTo = 0;
    Byte FCurrentMinuteTo = 0;
    Byte FMinuteFrom = 0;
    bool FHourAnimating = false;
    bool FInternalCall = false;
    bool FAM = true;
    bool FShowAMPM = true;
    bool FShowNumbers = true;
    bool FInternalSet = false;
    TWatchStyle FStyle = wsClassic;

    // Painting: whether the cache holds the face as it is now, whether the next paint only redraws
    // the hands over it, and the rolling AM/PM box (its strip of both texts and the slice shown).
    bool FCacheValid = false;
    bool FHandsOnly = false;
    std::unique_ptr<TBitmap> FRollStrip;
    int FRollOffset = -1;
};
