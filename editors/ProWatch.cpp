/*
 * Shows an analogue clock and lets the user set its time with the mouse and the keyboard. A look
 * object and a settings object report changes through OnChange, which redraws the control or
 * restarts its timekeeping. Painting has two layers: face, marks, numbers and the AM/PM box go
 * into a cached bitmap, and the hands are drawn over it on the control itself. One timer repaints
 * the hands while the clock follows the system time; another moves a hand towards its target by
 * calling the same hour and minute setters the user's input calls, under a flag that makes them
 * store directly.
 */
#include "editors/ProWatch.h"
#include "editors/ProDropDown.h"
#include "framework/controls/Messages.h"
#include "framework/controls/NativeControls.h"
#include "framework/graphics/ClipShapes.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/Sleep.h"
#include "framework/rtl/System.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// TWatchAppearance

TWatchAppearance::TWatchAppearance()
    : FHourFont(std::make_unique<TFont>()), FAMPMFont(std::make_unique<TFont>()),
      FPicture(std::make_unique<TPicture>())
{
    // The default fonts are set before the hooks below exist, so building the object notifies
    // nobody.
    FHourFont->SetName(QStringLiteral("Tahoma"));
    FHourFont->SetSize(8);
    FAMPMFont->SetName(QStringLiteral("Tahoma"));
    FAMPMFont->SetSize(10);
    // A font or picture changed in place shows as a change of the look too.
    FHourFont->OnChange = [this](TObject *) { Changed(); };
    FAMPMFont->OnChange = [this](TObject *) { Changed(); };
    FPicture->OnChange = [this](TObject *) { Changed(); };
}

TWatchAppearance::~TWatchAppearance()
{
    // The hooks capture this object. Clearing them first means that nothing the fonts or the
    // picture do while being destroyed can call back into a half-destroyed owner.
    FHourFont->OnChange = nullptr;
    FAMPMFont->OnChange = nullptr;
    FPicture->OnChange = nullptr;
}

void TWatchAppearance::Changed()
{
    // Inside Assign the flag holds back the notices that the fonts and the picture would raise, so
    // a listener does not redraw from a half-copied look.
    if (!FAssigning && OnChange)
        OnChange(this);
}

void TWatchAppearance::SetHourFont(TFont *v)
{
    // The content is copied into the font owned here rather than the pointer being taken over. The
    // caller keeps its own font, and the OnChange hook stays attached to this one.
    FHourFont->Assign(v);
    Changed();
}

void TWatchAppearance::SetAMPMFont(TFont *v)
{
    FAMPMFont->Assign(v);
    Changed();
}

void TWatchAppearance::SetPicture(TPicture *v)
{
    FPicture->Assign(v);
    Changed();
}

void TWatchAppearance::Assign(TPersistent *Source)
{
    // A source of another type goes to the base class. For a look, the plain fields are copied
    // silently, and the last three go through their setters once the silence is over, so a
    // listener hears of the copy only through those. A caller that needs a redraw in every case
    // must ask for it itself, as TProWatch::SetAppearance does.
    auto *s = dynamic_cast<TWatchAppearance *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    {
        FAssigning = true;
        // The flag is cleared at the end of this inner block, also when a copy throws. The block
        // must close before the setters below run, or their notices would be swallowed as well.
        TOnExit done([this] { FAssigning = false; });
        FSize = s->FSize;
        FHourPointer = s->FHourPointer;
        FBackgroundColor = s->FBackgroundColor;
        FMinutePointerShadow = s->FMinutePointerShadow;
        FBackgroundColorTo = s->FBackgroundColorTo;
        FHourPointerShadow = s->FHourPointerShadow;
        FSecondPointerShadow = s->FSecondPointerShadow;
        FSecondPointer = s->FSecondPointer;
        FBorderColor = s->FBorderColor;
        FMinutePointer = s->FMinutePointer;
        // Fonts and picture are copied by content. Both objects keep owning their own, and the
        // hooks set in the constructor stay in place.
        FHourFont->Assign(s->FHourFont.get());
        FAMPMFont->Assign(s->FAMPMFont.get());
        FPicture->Assign(s->FPicture.get());
        FAMPMFrame = s->FAMPMFrame;
        FWatchShape = s->FWatchShape;
        FPointerStyle = s->FPointerStyle;
        FBorderStyle = s->FBorderStyle;
        FHourPointerSize = s->FHourPointerSize;
        FSecondPointerSize = s->FSecondPointerSize;
        FMinutePointerSize = s->FMinutePointerSize;
        FHourColor = s->FHourColor;
        FMinuteColor = s->FMinuteColor;
        FCenterPointSize = s->FCenterPointSize;
        FCenterPointColor = s->FCenterPointColor;
        FCenterPointBorderColor = s->FCenterPointBorderColor;
        FBackgroundGradient = s->FBackgroundGradient;
        FRounding = s->FRounding;
        FHourMarkLength = s->FHourMarkLength;
        FHourMarkWidth = s->FHourMarkWidth;
        FMinuteMarkLength = s->FMinuteMarkLength;
        FMinuteMarkWidth = s->FMinuteMarkWidth;
        FBorderWidth = s->FBorderWidth;
        FAMPMColor = s->FAMPMColor;
        FAMPMBorderColor = s->FAMPMBorderColor;
    }
    SetCenterPointOuterBorderColor(s->FCenterPointOuterBorderColor);
    SetTickMarks(s->FTickMarks);
    SetHourMarkStyle(s->FHourMarkStyle);
}

// ---------------------------------------------------------------------------------------------
// TWatchSettings

void TWatchSettings::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TWatchSettings::SetAuto(bool v)
{
    // The setters of this class stay silent when the value is unchanged, so the owner restarts its
    // timer and redraws only for a real change.
    if (v == FAuto)
        return;
    FAuto = v;
    Changed();
}

void TWatchSettings::SetSecond(bool v)
{
    if (v == FSeconds)
        return;
    FSeconds = v;
    Changed();
}

void TWatchSettings::SetTimeOffset(int v)
{
    if (v == FTimeOffset)
        return;
    FTimeOffset = v;
    Changed();
}

void TWatchSettings::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TWatchSettings *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // These two are stored without notice, before SetAuto, so that a listener woken by SetAuto
    // already sees the complete new settings. The notice comes when Auto itself differs.
    FSeconds = s->FSeconds;
    FTimeOffset = s->FTimeOffset;
    SetAuto(s->FAuto);
}

// ---------------------------------------------------------------------------------------------
// Component styles

namespace {

// One component style's clock colours; AMPMBorder and AMPM are stored without notification.
struct TWatchScheme
{
    // Marks colours the hour marks, the minute marks and both hands; Shadows colours the shadows
    // of both hands.
    TColor AMPMBorder, AMPM, Background, BackgroundTo, Border, CenterBorder, Center, Marks, Shadows, Second;
};

// By TDUZStyle; the tsCustom row is never used.
constexpr TWatchScheme WatchSchemes[] = {
    {0x962D00, 0xD68759, 0xFFD2AF, 0xFFD2AF, 0xD68759, 0xD68759, 0xD68759, 0xD68759, 0xFFFFFF, 0xFFFFFF},
    {0x962D00, 0xBDA4A5, 0xE6D8D8, 0xE6D8D8, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5, 0xBDA4A5, 0xFFFFFF, 0xFFFFFF},
    {0x962D00, 0x82C0AF, 0xB9EAE1, 0xB9EAE1, 0x82C0AF, 0x82C0AF, 0x82C0AF, 0x82C0AF, 0xFFFFFF, 0xFFFFFF},
    {0x962D00, 0x808080, 0xF2F2F2, 0xF2F2F2, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0x808080},
    {0xF0DED0, 0xF0DED0, 0xFFEFE3, 0xFFEFE3, 0xF0DED0, 0xFFEFE3, 0xFFEFE3, 0x723708, 0xFFFFFF, 0x723708},
    {0xF2F1F0, 0x5C534C, 0x5C534C, 0x5C534C, 0xF2F1F0, 0xFFEFE3, 0xFFEFE3, 0xF2F1F0, 0xFFFFFF, 0xF2F1F0},
    {0x000000, clBtnFace, clBtnFace, clBtnFace, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000},
    {0x7E9898, 0xF5F9FA, 0xF5F9FA, 0xF5F9FA, 0x7E9898, 0x7E9898, 0x7E9898, 0x7E9898, 0xFFFFFF, 0x7E9898},
    {clNone, clNone, clNone, clNone, clNone, clNone, clNone, clNone, clNone, clNone},
    {0xE8E0DB, 0xF8F4F1, 0xF8F4F1, 0xF8F4F1, 0xE8E0DB, 0xE8E0DB, 0x74706F, 0x74706F, 0xFFFFFF, 0x74706F},
    {0xFEDF9A, 0xFFFDF9, 0xFFFDF9, 0xFFFAF0, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFEDF9A, 0xFFFFFF, 0xFEDF9A},
    {0xFBD6B8, 0xFDFBFA, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFBD6B8, 0xFFFFFF, 0xFBD6B8},
    {0x808080, clBtnFace, clBtnFace, clBtnFace, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0x808080},
    {0xC7B29F, 0xF0DAC7, 0xFDF6EF, 0xFDF6EF, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xC7B29F, 0xFFFFFF, 0xC7B29F},
    {0xD2CDC8, 0xEDE5E0, 0xFFFFFF, 0xFFFFFF, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xD2CDC8, 0xC0C0C0, 0xD2CDC8},
    {0x6D6D6D, 0x919191, 0xBFBFBF, 0xBFBFBF, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0xFFFFFF, 0x6D6D6D},
};

constexpr TColor ObsidianText = 0xF2F1F0;

} // namespace

void SetWatchComponentStyle(TWatchAppearance *Appearance, TDUZStyle AStyle)
{
    // A null look is ignored. Otherwise the centre's outer border and both text colours go back to
    // black before the style is examined, so a style without a row in the table still changes
    // those three.
    if (!Appearance)
        return;
    TWatchAppearance *a = Appearance;
    a->SetCenterPointOuterBorderColor(clBlack);
    a->HourFont()->SetColor(clBlack);
    a->AMPMFont()->SetColor(clBlack);
    // This check must stand before the table is read: it keeps the index inside the rows and keeps
    // the clNone row of tsCustom from wiping the look.
    if (AStyle < tsOffice2003Blue || AStyle > tsOffice2010Black || AStyle == tsCustom)
        return;
    // The obsidian style replaces the black text colour set above with a light one, here for the
    // AM/PM text and at the end for the numbers.
    if (AStyle == tsOffice2007Obsidian)
        a->AMPMFont()->SetColor(ObsidianText);
    const TWatchScheme &s = WatchSchemes[AStyle];
    a->SetAMPMBorderColor(s.AMPMBorder);
    a->SetAMPMColor(s.AMPM);
    a->SetBackgroundColor(s.Background);
    a->SetBackgroundColorTo(s.BackgroundTo);
    a->SetBorderColor(s.Border);
    a->SetCenterPointBorderColor(s.CenterBorder);
    a->SetCenterPointColor(s.Center);
    a->SetHourColor(s.Marks);
    a->SetMinuteColor(s.Marks);
    a->SetHourPointer(s.Marks);
    a->SetMinutePointer(s.Marks);
    a->SetHourPointerShadow(s.Shadows);
    a->SetMinutePointerShadow(s.Shadows);
    a->SetSecondPointer(s.Second);
    if (AStyle == tsOffice2007Obsidian)
        a->HourFont()->SetColor(ObsidianText);
}

// ---------------------------------------------------------------------------------------------
// TProWatch: construction and properties

namespace {

double Rad(double Degrees) { return Degrees * std::numbers::pi / 180.0; }

// The point at Angle degrees clockwise from twelve o'clock, Distance from C (behind C when
// negative).
TPoint AtAngle(TPoint C, double Angle, double Distance)
{
    // Screen Y grows downwards, so the cosine is subtracted. With Distance 50, an angle of 0 gives
    // C.Y - 50 (straight up) and an angle of 90 gives C.X + 50 (to the right).
    return TPoint(C.X + int(Round(std::sin(Rad(Angle)) * Distance)), C.Y - int(Round(std::cos(Rad(Angle)) * Distance)));
}

void DecodeDisplay(TDateTime t, Word &H, Word &M, Word &S, Word &MS) { DecodeTime(t, H, M, S, MS); }

TSize MeasureText(TFont *Font, const QString &Text, int Box)
{
    // The one-pixel bitmap only lends a canvas, so text can be measured outside painting.
    // DT_CALCRECT makes DrawText write the needed size into r instead of drawing; Box is merely
    // the starting rectangle.
    TBitmap b(1, 1);
    TCanvas *c = b.Canvas();
    c->Font()->Assign(Font);
    TRect r(0, 0, Box, Box);
    c->DrawText(Text, r, DT_CALCRECT | DT_SINGLELINE);
    return TSize{r.Width(), r.Height()};
}

bool Designing(const TComponent *C) { return C->ComponentState().Contains(csDesigning); }

} // namespace

TProWatch::TProWatch(TComponent *AOwner)
    : TCustomControl(AOwner), FAppearance(std::make_unique<TWatchAppearance>()),
      FSettings(std::make_unique<TWatchSettings>()), FBKGCache(std::make_unique<TBitmap>())
{
    // A change of look drops the cached face through Invalidate; a change of settings also has to
    // switch the timer. SettingsChanged uses FWatchTimer, so nothing may alter the settings before
    // that timer is created below.
    FAppearance->OnChange = [this](TObject *) { Invalidate(); };
    FSettings->OnChange = [this](TObject *) { SettingsChanged(); };
    // Both timers are owned by this component, which frees them along with itself; that is why the
    // destructor only detaches their handlers.
    FWatchTimer = new TTimer(this);
    // Ten repaints a second keep the second hand close to the system clock without tying the timer
    // to the exact turn of a second.
    FWatchTimer->SetInterval(100);
    FWatchTimer->SetEnabled(FSettings->Auto());
    FWatchTimer->OnTimer = [this](TObject *) { RepaintHands(); };
    FAnimationTimer = new TTimer(this);
    // The shortest interval asks for steps as fast as the timer can deliver them; the speed of a
    // hand is governed by FAnimationFactor instead.
    FAnimationTimer->SetInterval(1);
    FAnimationTimer->SetEnabled(false);
    FAnimationTimer->OnTimer = [this](TObject *) { AnimationStep(); };
    SetBounds(Left(), Top(), 180, 180);
}

TProWatch::~TProWatch()
{
    // The timers outlive this destructor body, since the base class frees them later. Their
    // handlers are cut here so that a late tick cannot reach members that are already gone.
    FWatchTimer->OnTimer = nullptr;
    FAnimationTimer->OnTimer = nullptr;
    FAppearance->OnChange = nullptr;
    FSettings->OnChange = nullptr;
}

void TProWatch::SetAppearance(TWatchAppearance *v)
{
    FAppearance->Assign(v);
    // The copy notifies only through its last fields; the face is redrawn whatever changed.
    Invalidate();
}

void TProWatch::SetSettings(TWatchSettings *v)
{
    FSettings->Assign(v);
}

void TProWatch::SetShowAMPM(bool v)
{
    if (v == FShowAMPM)
        return;
    FShowAMPM = v;
    Invalidate();
}

void TProWatch::SetShowNumbers(bool v)
{
    if (v == FShowNumbers)
        return;
    FShowNumbers = v;
    Invalidate();
}

void TProWatch::SettingsChanged()
{
    FWatchTimer->SetEnabled(FSettings->Auto());
    if (FSettings->Auto()) {
        // The present time is stored without the offset, which GetDisplayTime adds on its own. If
        // the offset moves the hour into the other half of the day, DrawHands corrects FAM at the
        // next paint.
        FTime = Now();
        Word h, m, s, ms;
        DecodeDisplay(FTime, h, m, s, ms);
        // This flag tells SetAM that the half of the day follows from the time, so it switches at
        // once instead of rolling the box.
        FInternalSet = true;
        TOnExit done([this] { FInternalSet = false; });
        SetAM(h < 12);
    }
    Invalidate();
}

void TProWatch::DoChange()
{
    if (OnChange)
        OnChange(this);
}

bool TProWatch::Quiet() const
{
    // While the component is loading or being designed, the setters store a new time directly and
    // animation ticks do nothing.
    return ComponentState().Contains(csLoading) || Designing(this);
}

// ---------------------------------------------------------------------------------------------
// Time

TDateTime TProWatch::GetDisplayTime() const
{
    // A TDateTime counts days and the offset counts minutes, of which a day has 1440: an offset of
    // 90 adds 0.0625 day, or an hour and a half. While Auto is on, FTime plays no part in what is
    // shown.
    if (FSettings->Auto())
        return Now() + FSettings->TimeOffset() / 1440.0;
    return FTime;
}

void TProWatch::SetTime(TDateTime v)
{
    // Stores the whole value, date included, and redraws the hands without animation and without
    // calling OnChange.
    if (v == FTime)
        return;
    StoreTime(v);
    RepaintHands();
}

void TProWatch::StoreTime(TDateTime t)
{
    if (t == FTime)
        return;
    // FTime is set before SetAM because a change of half can lead to a repaint, which must already
    // find the new time. FAM always follows the stored hour here, without the roll.
    FTime = t;
    Word h, m, s, ms;
    DecodeDisplay(t, h, m, s, ms);
    FInternalSet = true;
    TOnExit done([this] { FInternalSet = false; });
    SetAM(h < 12);
}

void TProWatch::SetHour(Byte v)
{
    // Works in two modes. A call from outside with animation on only records the target and starts
    // the timer. AnimationStep then calls back with FInternalCall set, and those calls go on to
    // store each intermediate hour.
    Word h, m, s, ms;
    DecodeDisplay(GetDisplayTime(), h, m, s, ms);
    if (v == h)
        return;
    if (FAnimation && !FInternalCall && !Quiet()) {
        FCurrentHourTo = v;
        // Hour and minute runs share one timer, and this flag says which target it follows.
        // Starting one kind of run while the other is under way replaces it, and the replaced hand
        // stays where it had got to.
        FHourAnimating = true;
        FAnimationTimer->SetEnabled(true);
        return;
    }
    // EncodeTime builds a time of day only, so a date that FTime carried is dropped when the hour
    // or the minute is set.
    StoreTime(EncodeTime(v, m, s, ms));
    RepaintHands();
    // During an animated run this holds only on the step that reaches the target, so OnChange is
    // called once and not for every hour passed on the way.
    if (v == FCurrentHourTo)
        DoChange();
}

void TProWatch::SetMinute(Byte v)
{
    Word h, m, s, ms;
    DecodeDisplay(GetDisplayTime(), h, m, s, ms);
    // The range is checked before anything else, so a minute that cannot be encoded never becomes
    // the target of an animation.
    if (v >= 60)
        throw Exception(QStringLiteral("Invalid time"));
    if (v == m)
        return;
    if (FAnimation && !FInternalCall && !Quiet()) {
        FCurrentMinuteTo = v;
        FHourAnimating = false;
        // The starting minute is remembered for the whole run. The steps change the displayed
        // minute, and by the time it reaches 0 this is the only record of which side the hand came
        // from.
        FMinuteFrom = Byte(m);
        FAnimationTimer->SetEnabled(true);
        return;
    }
    // Without animation there is no run, so the minute shown now is the starting point of the
    // carry test below.
    if (!FAnimation)
        FMinuteFrom = Byte(m);
    // Passing 59 on to 0 carries into the hour.
    if (v == 0 && FMinuteFrom > 30) {
        // Going from 50 to 0 is read as moving forward, so 10:50 becomes 11:00, while 10:20 set to
        // 0 becomes 10:00. After 23 the hour starts again at 0.
        h = h >= 23 ? 0 : h + 1;
        // Clearing the starting minute lets a run carry into the hour just once.
        FMinuteFrom = 0;
    }
    StoreTime(EncodeTime(h, v, s, ms));
    RepaintHands();
    if (v == FCurrentMinuteTo)
        DoChange();
}

void TProWatch::AnimationStep()
{
    if (!FAnimation || Quiet())
        return;
    Word h, m, s, ms;
    DecodeDisplay(GetDisplayTime(), h, m, s, ms);
    // A factor below 1 would overshoot the target (or divide by zero): it moves there at once.
    const double factor = std::max(FAnimationFactor, 1);
    // Without this flag SetHour and SetMinute would merely record the target again and restart the
    // timer, and the hand would never move.
    FInternalCall = true;
    TOnExit done([this] { FInternalCall = false; });
    if (FHourAnimating) {
        const int c = h, t = FCurrentHourTo;
        if (c == t) {
            FAnimationTimer->SetEnabled(false);
            SetHour(Byte(t));
            return;
        }
        // Each tick covers a share of the distance left, at least 1, so the hand slows as it
        // arrives. From 2 to 10 with a factor of 4 it passes 4, 6, 7, 8 and 9. As the factor is at
        // least 1, a step cannot pass the target.
        const int step = std::max(int(Round(std::abs(t - c) / factor)), 1);
        SetHour(Byte(c > t ? c - step : c + step));
        return;
    }
    const int c = m, t = FCurrentMinuteTo;
    if (c == t) {
        FAnimationTimer->SetEnabled(false);
        SetMinute(Byte(t));
        return;
    }
    // A target of 0 from beyond the half hour is approached forwards through 59. From 50 with a
    // factor of 5, the 10 minutes left give a step of 2, to 52; from 20 the hand runs backwards
    // instead.
    const bool wrap = t == 0 && c > 30;
    const int step = std::max(int(Round((wrap ? 60 - c : std::abs(t - c)) / factor)), 1);
    int next = c < t || wrap ? c + step : c - step;
    // Reaching 60 means arriving at 0, where SetMinute finds the remembered starting minute and
    // carries into the hour.
    if (next >= 60)
        next = 0;
    SetMinute(Byte(next));
}

void TProWatch::SetAM(bool a)
{
    if (a == FAM)
        return;
    // The new half is stored before the roll, so a repaint during it does not take the change for
    // a new one.
    FAM = a;
    // The roll needs a visible box with a fill colour, since the strip is painted in that colour.
    // It runs as a loop inside this call and holds up the caller until it ends, so callers that
    // only follow the time set FInternalSet to skip it.
    if (FAnimation && FShowAMPM && FAppearance->AMPMColor() != clNone && !FInternalSet) {
        // The box's text rolls from one half of the day to the other, a pixel a frame.
        TRect inner = AMPMRect();
        // The strip leaves out the one-pixel frame, which stands still while the text moves.
        InflateRect(inner, -1, -1);
        const int w = inner.Width(), ih = inner.Height();
        if (w > 0 && ih > 0) {
            // AM is drawn in the upper half of the strip and PM in the lower half. A window one
            // half high slides over it: offset 0 shows AM and offset ih shows PM.
            FRollStrip = std::make_unique<TBitmap>(w, 2 * ih);
            TCanvas *c = FRollStrip->Canvas();
            c->Brush()->SetColor(FAppearance->AMPMColor());
            c->FillRect(TRect(0, 0, w, 2 * ih));
            c->Brush()->SetStyle(bsClear);
            c->Font()->Assign(FAppearance->AMPMFont());
            TRect am(0, 0, w, ih), pm(0, ih, w, 2 * ih);
            c->DrawText(QStringLiteral("AM"), am, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            c->DrawText(QStringLiteral("PM"), pm, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            // However the loop ends, the offset returns to -1 and the strip is freed, so Paint
            // goes back to its normal path.
            TOnExit rolled([this] {
                FRollOffset = -1;
                FRollStrip.reset();
            });
            for (int i = 1; i <= ih; ++i) {
                // Towards AM the offset falls from ih - 1 to 0; towards PM it rises from 1 to ih.
                // The last frame therefore shows the new text exactly in place.
                FRollOffset = a ? ih - i : i;
                Repaint();
                Sleep(10);
            }
        }
    }
    // The AM/PM text belongs to the cached face, so the cache has to be dropped for the new half
    // to appear.
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Geometry

TRect TProWatch::FaceRect() const
{
    const TRect c = ClientRect();
    int d = FAppearance->Size();
    if (d <= 0) {
        // A size of 0 or less means fitting the control with a margin of 10 pixels on each side: a
        // client area of 180 by 180 gives a face of 160. A positive size is only cut down to the
        // client area.
        d = std::min(c.Width(), c.Height()) - 20;
    } else {
        d = std::min(d, c.Height());
        d = std::min(d, c.Width());
    }
    // A client area narrower than the margins would give a negative size; an empty face at the
    // middle is returned instead of an inverted rectangle.
    d = std::max(d, 0);
    const int l = c.Left + (c.Width() - d) / 2, t = c.Top + (c.Height() - d) / 2;
    return TRect(l, t, l + d, t + d);
}

TPoint TProWatch::Center() const
{
    const TRect f = FaceRect();
    return TPoint(f.Left + f.Width() / 2, f.Top + f.Height() / 2);
}

int TProWatch::Radius() const { return FaceRect().Width() / 2; }

TRect TProWatch::AMPMRect() const
{
    // A hidden box is returned as an empty rectangle, so the hit tests of the mouse and the cursor
    // fail without a check of their own.
    if (!FShowAMPM)
        return TRect(-1, -1, -1, -1);
    // The width is always taken from "AM", so the box keeps its size when the text changes to
    // "PM".
    const TSize s = MeasureText(FAppearance->AMPMFont(), QStringLiteral("AM"), 200);
    const int w = s.cx + 8, h = s.cy;
    const TPoint c = Center();
    // The box is centred across and lies below the centre by a third of what the radius leaves
    // over its height: radius 80 and height 16 give 21 pixels.
    const int l = c.X - w / 2, t = c.Y + int(Round((Radius() - h) / 3.0));
    return TRect(l, t, l + w, t + h);
}

int TProWatch::MinuteAtPoint(int X, int Y) const
{
    const TPoint c = Center();
    // The angle is first measured from the horizontal, as 0 to 15 minutes, and then counted from
    // the 3 o'clock (15) or 9 o'clock (45) position according to the quadrant.
    int dy = std::abs(c.Y - Y), dx = std::abs(c.X - X);
    if (dy == 0)
        dy = 1;
    // A point straight above or below the centre would divide by zero. One pixel instead still
    // rounds to the right minute: 60 up and 1 across is about 89 degrees, which gives 15.
    if (dx == 0)
        dx = 1;
    const int f = int(Round(std::atan(double(dy) / dx) * 180.0 / std::numbers::pi / 6.0));
    int r;
    if (X >= c.X && Y >= c.Y)
        r = 15 + f;
    else if (X <= c.X && Y >= c.Y)
        r = 45 - f;
    else if (X <= c.X && Y <= c.Y)
        r = 45 + f;
    else
        r = 15 - f;
    // Straight up falls in the upper left branch and yields 45 + 15 = 60, which is minute 0.
    return r < 0 || r >= 60 ? 0 : r;
}

int TProWatch::HourAtPoint(int X, int Y) const
{
    // A point has no half of the day, so the present one is kept: minute 22 rounds to hour 4,
    // giving 4 in the morning or 16 in the afternoon. Minute 58 rounds to 12, which counts as 0 or
    // 12.
    const int h = int(Round(MinuteAtPoint(X, Y) / 5.0));
    if (h == 0 || h == 12)
        return FAM ? 0 : 12;
    return FAM ? h : h + 12;
}

// ---------------------------------------------------------------------------------------------
// Mouse, keys and messages

void TProWatch::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    // While the clock follows the system time, clicks and keys do not set it.
    if (Button != mbLeft || FSettings->Auto())
        return;
    const TRect f = FaceRect();
    const double a = f.Width() / 2.0, b = f.Height() / 2.0;
    // The centre of the clicked pixel is tested against the ellipse of the face, whatever shape is
    // drawn. Outside it a click sets the minute; inside it sets the hour, or switches the half of
    // the day when it hits the box.
    const double dx = X + 0.5 - (f.Left + a), dy = Y + 0.5 - (f.Top + b);
    const bool inside = a > 0 && b > 0 && (dx * dx) / (a * a) + (dy * dy) / (b * b) <= 1.0;
    if (!inside) {
        SetMinute(Byte(MinuteAtPoint(X, Y)));
    } else if (PtInRect(AMPMRect(), TPoint(X, Y))) {
        // SetAM is called before the time changes so that the box rolls. SetHour then finds FAM
        // already matching, and StoreTime has nothing left to switch. Without animation StoreTime
        // does the switch itself.
        if (FAnimation)
            SetAM(!FAM);
        Word h, m, s, ms;
        DecodeDisplay(GetDisplayTime(), h, m, s, ms);
        const Byte to = Byte(h < 12 ? h + 12 : h - 12);
        // The hour hand looks the same 12 hours apart, so the change is stored directly instead of
        // being stepped through twelve hours.
        FInternalCall = true;
        TOnExit done([this] { FInternalCall = false; });
        // Setting the target to the new hour makes the comparison at the end of SetHour succeed,
        // so OnChange is called.
        FCurrentHourTo = to;
        SetHour(to);
    } else {
        SetHour(Byte(HourAtPoint(X, Y)));
    }
}

void TProWatch::HandleKey(Word Key)
{
    if (FSettings->Auto())
        return;
    Word h, m, s, ms;
    DecodeDisplay(GetDisplayTime(), h, m, s, ms);
    // Steps the hour at once even when animation is on, since the setter sees the flag and stores
    // directly.
    auto internalHour = [this](int v) {
        FInternalCall = true;
        TOnExit done([this] { FInternalCall = false; });
        SetHour(Byte(v));
    };
    switch (Key) {
    case 65: case 97:
        // These two cases move the time to the same place in the other half of the day, 15 to 3 or
        // 3 to 15, and do nothing if it is already in the wanted half.
        if (h > 11)
            SetHour(Byte(h - 12));
        break;
    case 80: case 112:
        if (h < 12)
            SetHour(Byte(h + 12));
        break;
    // The hour steps stay within 0 to 23 and wrap round: 23 goes on to 0, and 0 goes back to 23.
    case VK_PRIOR: internalHour(h <= 22 ? h + 1 : 0); break;
    case VK_NEXT: internalHour(h != 0 ? h - 1 : 23); break;
    case VK_HOME: internalHour(12); break;
    // Stepping back from minute 0 borrows from the hour, 10:00 to 9:59 and 0:00 to 23:59. It uses
    // SetTime so that hour and minute change together.
    case VK_LEFT:
        if (m != 0)
            SetMinute(Byte(m - 1));
        else
            SetTime(EncodeTime(h == 0 ? 23 : h - 1, 59, s, ms));
        break;
    // Minute 59 goes to 0, and SetMinute adds the hour. The next case uses the same rule: at 10:45
    // it leads to 11:00, at 10:15 back to 10:00.
    case VK_RIGHT: SetMinute(Byte(m < 59 ? m + 1 : 0)); break;
    case VK_END: SetMinute(0); break;
    default: break;
    }
}

LRESULT TProWatch::GetDlgCode() const
{
    // Asks for the arrow and other keys only when the control can be reached by Tab; a dialog
    // would otherwise use the arrows to move between its controls.
    return TabStop() ? DLGC_WANTARROWS | DLGC_WANTALLKEYS : 0;
}

void TProWatch::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_SETCURSOR && !Designing(this)) {
        const TPoint p = ScreenToClient(GetCursorPos());
        ShowControlCursor(this, PtInRect(AMPMRect(), p) ? crHandPoint : Cursor());
        // A result of 1 marks the message as handled, so default processing does not replace the
        // cursor just set.
        Message.Result = 1;
        return;
    }
    TCustomControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TProWatch::Invalidate()
{
    // The next paint must rebuild the face. A change that concerns only the hands goes through
    // RepaintHands instead.
    FCacheValid = false;
    TCustomControl::Invalidate();
}

void TProWatch::RepaintHands()
{
    // The flag covers only the paint made inside this call. A paint that comes for another reason
    // rebuilds the cached face.
    FHandsOnly = true;
    TOnExit done([this] { FHandsOnly = false; });
    Repaint();
}

void TProWatch::Paint()
{
    const TRect c = ClientRect();
    if (c.Width() <= 0 || c.Height() <= 0)
        return;
    // The size is compared as well, so a resized control does not reuse a face drawn for its old
    // bounds.
    const bool cacheOk = FCacheValid && FBKGCache->Width() == c.Width() && FBKGCache->Height() == c.Height();
    // During the AM/PM roll a frame reuses the cached face and replaces only the inside of the
    // box.
    if (cacheOk && FRollOffset >= 0 && FRollStrip) {
        DrawRollFrame(Canvas());
        return;
    }
    if (!cacheOk || !FHandsOnly) {
        FBKGCache->SetSize(c.Width(), c.Height());
        TCanvas *bc = FBKGCache->Canvas();
        bc->ResetClip();
        bc->Brush()->SetStyle(bsSolid);
        // The whole bitmap starts in the control's own colour, which stays visible outside a
        // circular face and where the look has no background colour.
        bc->Brush()->SetColor(Color());
        bc->FillRect(c);
        DrawFace(bc);
        DrawMarks(bc);
        DrawNumbers(bc);
        DrawAMPM(bc);
        FCacheValid = true;
    }
    Canvas()->Draw(0, 0, FBKGCache.get());
    // The hands go on the control's canvas and never into the cache; otherwise old positions would
    // remain visible under the new ones.
    DrawHands(Canvas());
}

void TProWatch::DrawFace(TCanvas *ACanvas)
{
    const TWatchAppearance *a = FAppearance.get();
    const TRect r = FaceRect(), c = ClientRect();
    const TRect grown(r.Left - 1, r.Top - 1, r.Right + 2, r.Bottom + 2);
    const TRect grownC(c.Left - 1, c.Top - 1, c.Right + 2, c.Bottom + 2);
    // The clip cuts the background to the outline, since gradient and fill paint plain rectangles.
    // It is slightly larger than the shape to leave room for the edge.
    switch (a->Shape()) {
    case wsCircle: SetClipEllipse(ACanvas, grown); break;
    case wsRoundRect: SetClipRoundRect(ACanvas, grownC, 20, 20); break;
    case wsRect: break;
    }
    // A circle uses the centred square of FaceRect; the two rectangular shapes take the whole
    // client area.
    const TRect fill = a->Shape() == wsCircle ? r : c;
    // A gradient needs both colours. With BackgroundColorTo set to clNone the fill is flat, and
    // with BackgroundColor set to clNone nothing is filled at all.
    if (a->BackgroundColor() != clNone && a->BackgroundColorTo() != clNone) {
        DrawGradientSteps(ACanvas, a->BackgroundColor(), a->BackgroundColorTo(), 80, fill,
                          a->BackgroundGradient() == wgRadial);
    } else if (a->BackgroundColor() != clNone) {
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(a->BackgroundColor());
        ACanvas->FillRect(fill);
    }
    if (a->BorderColor() != clNone && a->BorderWidth() > 0) {
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetColor(a->BorderColor());
        ACanvas->Pen()->SetWidth(a->BorderWidth());
        ACanvas->Brush()->SetStyle(bsClear);
        switch (a->Shape()) {
        case wsCircle: ACanvas->Ellipse(r); break;
        case wsRect: ACanvas->Rectangle(c); break;
        case wsRoundRect: ACanvas->RoundRect(c.Left, c.Top, c.Right, c.Bottom, 20, 20); break;
        }
    }
    // The picture is drawn after the clip is lifted, so it covers the whole client area, border
    // included. Marks, numbers and hands come on top of it.
    ACanvas->ResetClip();
    if (TGraphic *g = a->Picture()->Graphic(); g && !g->Empty()) {
        g->SetTransparent(true);
        ACanvas->StretchDraw(c, g);
    }
}

void TProWatch::DrawMarks(TCanvas *ACanvas)
{
    const TWatchAppearance *a = FAppearance.get();
    const TTickMarks marks = a->TickMarks();
    if (marks == tmNone)
        return;
    const TPoint cp = Center();
    // Marks end at the middle of the border line. With a radius of 80 and a border of 2 that is
    // 79; a mark length of 0 then starts hour marks at about 71 and minute marks at about 75.
    const double ro = Radius() - a->BorderWidth() / 2;
    const double hourIn = a->HourMarkLength() ? ro - a->HourMarkLength() : ro * 0.9;
    const double minuteIn = a->MinuteMarkLength() ? ro - a->MinuteMarkLength() : ro * 0.95;
    auto line = [ACanvas](TPoint p, TPoint q) {
        ACanvas->MoveTo(p.X, p.Y);
        ACanvas->LineTo(q.X, q.Y);
    };
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetColor(a->HourColor());
    ACanvas->Pen()->SetWidth(a->HourMarkWidth());
    for (int hour = 0; hour < 12; ++hour) {
        const bool quarter = hour % 3 == 0;
        if (!quarter && marks == tmQuartHours)
            continue;
        const double angle = hour * 30;
        const TPoint p = AtAngle(cp, angle, hourIn), q = AtAngle(cp, angle, ro);
        if (quarter && a->HourMarkStyle() == hmsQuartDblLine) {
            // Two lines beside each other: across the 12 and 6 o'clock marks, above and below
            // the 3 and 9 o'clock ones.
            const bool vertical = hour % 6 == 0;
            const int dx = vertical ? 2 : 0, dy = vertical ? 0 : 2;
            line(TPoint(p.X - dx, p.Y - dy), TPoint(q.X - dx, q.Y - dy));
            line(TPoint(p.X + dx, p.Y + dy), TPoint(q.X + dx, q.Y + dy));
        } else {
            line(p, q);
        }
    }
    if (marks != tmAll)
        return;
    ACanvas->Pen()->SetColor(a->MinuteColor());
    ACanvas->Pen()->SetWidth(a->MinuteMarkWidth());
    // Every fifth minute is left out because an hour mark already stands there.
    for (int minute = 0; minute < 60; ++minute)
        if (minute % 5 != 0)
            line(AtAngle(cp, minute * 6, minuteIn), AtAngle(cp, minute * 6, ro));
}

void TProWatch::DrawNumbers(TCanvas *ACanvas)
{
    const TWatchAppearance *a = FAppearance.get();
    const TTickMarks marks = a->TickMarks();
    // Numbers depend on the tick marks too: tmNone and tmHours suppress them even when
    // FShowNumbers is set, and tmQuartHours leaves 3, 6, 9 and 12.
    if (!FShowNumbers || marks == tmNone || marks == tmHours)
        return;
    const TPoint cp = Center();
    const int ro = Radius() - a->BorderWidth() / 2;
    // The numbers sit inside the hour marks. With ro 79 and no mark length set, b is 8 + 2 = 10, t
    // is 57 and f is 5, so the text is centred 62 pixels from the middle.
    const int b = a->HourMarkLength() ? a->HourMarkLength() : int(Round(ro - ro * 0.9)) + 2;
    const int t = ro - 2 * b - 2, f = b / 2;
    ACanvas->Font()->Assign(a->HourFont());
    ACanvas->Brush()->SetStyle(bsClear);
    for (int n = 1; n <= 12; ++n) {
        if (marks == tmQuartHours && n % 3 != 0)
            continue;
        const QString text = QString::number(n);
        const TSize ext = ACanvas->TextExtent(text);
        // The texts 10 and 11 are pulled a little towards the middle, in proportion to their
        // height: for a height of 13, by 3 and 2 pixels.
        const int d = n == 10 ? int(Round(ext.cy * 0.2)) : n == 11 ? int(Round(ext.cy * 0.15)) : 0;
        const double angle = Rad(n * 30), dist = t - d + f;
        const int x0 = int(Round(std::sin(angle) * dist)) + cp.X + 1;
        const int y0 = cp.Y - int(Round(std::cos(angle) * dist)) + 1;
        // Half the text size is subtracted so that the text is centred on the point; the -1
        // cancels the +1 added above.
        ACanvas->TextOut(x0 - ext.cx / 2 - 1, y0 - ext.cy / 2 - 1, text);
    }
}

void TProWatch::DrawAMPMFrame(TCanvas *ACanvas, const TRect &R)
{
    const TWatchAppearance *a = FAppearance.get();
    // The caller's brush decides whether the box is filled, so it must be set before this call:
    // DrawAMPM chooses the fill, while DrawRollFrame clears it to keep the text it has just
    // copied.
    if (a->AMPMBorderColor() == clNone) {
        ACanvas->Pen()->SetStyle(psClear);
    } else {
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetColor(a->AMPMBorderColor());
    }
    ACanvas->Pen()->SetWidth(1);
    if (a->AMPMFrame() == apRoundRect)
        ACanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 5, 5);
    else
        ACanvas->Rectangle(R);
}

void TProWatch::DrawAMPM(TCanvas *ACanvas)
{
    if (!FShowAMPM)
        return;
    const TWatchAppearance *a = FAppearance.get();
    TRect r = AMPMRect();
    // With both colours set to clNone there is no box at all, only the text.
    if (a->AMPMColor() != clNone || a->AMPMBorderColor() != clNone) {
        if (a->AMPMColor() == clNone) {
            ACanvas->Brush()->SetStyle(bsClear);
        } else {
            ACanvas->Brush()->SetStyle(bsSolid);
            ACanvas->Brush()->SetColor(a->AMPMColor());
        }
        DrawAMPMFrame(ACanvas, r);
    }
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Font()->Assign(a->AMPMFont());
    ACanvas->DrawText(FAM ? QStringLiteral("AM") : QStringLiteral("PM"), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TProWatch::DrawRollFrame(TCanvas *ACanvas)
{
    // The cached face still shows the old text in the box. The piece copied from the strip covers
    // it, then the frame and the hands are drawn on top.
    ACanvas->Draw(0, 0, FBKGCache.get());
    const TRect box = AMPMRect();
    TRect inner = box;
    InflateRect(inner, -1, -1);
    ACanvas->CopyRect(inner, FRollStrip->Canvas(), TRect(0, FRollOffset, inner.Width(), FRollOffset + inner.Height()));
    ACanvas->Brush()->SetStyle(bsClear);
    DrawAMPMFrame(ACanvas, box);
    DrawHands(ACanvas);
}

void TProWatch::DrawHands(TCanvas *ACanvas)
{
    const TWatchAppearance *a = FAppearance.get();
    Word h, m, s, ms;
    DecodeDisplay(GetDisplayTime(), h, m, s, ms);
    // While the clock follows the system time, nothing stores the hour as it passes, so the half
    // of the day is checked here. FInternalSet keeps SetAM from running its roll loop inside a
    // paint; a change invalidates the control, and the next paint shows the new text.
    if (FSettings->Auto()) {
        FInternalSet = true;
        TOnExit done([this] { FInternalSet = false; });
        SetAM(h < 12);
    }
    const TPoint cp = Center();
    const double R = Radius();
    // The hour hand turns 30 degrees an hour plus half a degree a minute: at 15:20 it stands at
    // 100 degrees and the minute hand at 120.
    const double hourAngle = (h % 12) * 30 + m / 2.0, minuteAngle = m * 6.0, secondAngle = s * 6.0;
    auto segment = [&](double angle, double back, double len, TColor color, int width, int dx, int dy) {
        // The negative distance puts the start of the line behind the centre, so the hand has a
        // short tail.
        const TPoint p = AtAngle(cp, angle, -back), q = AtAngle(cp, angle, len);
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetColor(color);
        ACanvas->Pen()->SetWidth(width);
        ACanvas->MoveTo(p.X + dx, p.Y + dy);
        ACanvas->LineTo(q.X + dx, q.Y + dy);
    };
    auto pointer = [&](double angle, double len, TColor color, int dx, int dy) {
        // A slim four-cornered shape: a tail behind the centre, a corner on either side at a
        // twentieth of the radius, and the tip at len.
        std::vector<TPoint> pts = {AtAngle(cp, angle, -0.1 * R), AtAngle(cp, angle + 90, 0.05 * R),
                                   AtAngle(cp, angle, len), AtAngle(cp, angle - 90, 0.05 * R)};
        for (TPoint &p : pts)
            p = TPoint(p.X + dx, p.Y + dy);
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetColor(color);
        ACanvas->Pen()->SetWidth(1);
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(color);
        ACanvas->Polygon(pts);
    };
    switch (a->PointerStyle()) {
    case psLine:
        // Both shadows are drawn before either hand, so no shadow falls on a hand. In the
        // psPointer case each shadow comes just before its own hand, so the minute hand's shadow
        // can lie on the hour hand.
        if (a->HourPointerShadow() != clNone)
            segment(hourAngle, 0.1 * R, 0.46 * R, a->HourPointerShadow(), a->HourPointerSize(), -1, 3);
        if (a->MinutePointerShadow() != clNone)
            segment(minuteAngle, 0.1 * R, 0.65 * R, a->MinutePointerShadow(), a->MinutePointerSize(), 0, 3);
        segment(hourAngle, 0.1 * R, 0.5 * R, a->HourPointer(), a->HourPointerSize(), 0, 0);
        segment(minuteAngle, 0.1 * R, 0.7 * R, a->MinutePointer(), a->MinutePointerSize(), 0, 0);
        break;
    case psPointer:
        if (a->HourPointerShadow() != clNone)
            pointer(hourAngle, 0.5 * R, a->HourPointerShadow(), 1, 3);
        pointer(hourAngle, 0.5 * R, a->HourPointer(), 0, 0);
        if (a->MinutePointerShadow() != clNone)
            pointer(minuteAngle, 0.7 * R, a->MinutePointerShadow(), 1, 3);
        pointer(minuteAngle, 0.7 * R, a->MinutePointer(), 0, 0);
        break;
    case psShortLine:
    case psLineArrow:
        return;
    }
    // A time set by hand stands still, so the second hand appears only while the clock follows the
    // system time.
    if (FSettings->Auto() && FSettings->Second())
        segment(secondAngle, 0.2 * R, 0.9 * R, a->SecondPointer(), a->SecondPointerSize(), 0, 0);
    // The centre point comes last, to cover the place where the hands cross.
    DrawCenterPoint(ACanvas);
}

void TProWatch::DrawCenterPoint(TCanvas *ACanvas)
{
    const TWatchAppearance *a = FAppearance.get();
    const int size = a->CenterPointSize();
    if (size <= 0)
        return;
    const TPoint cp = Center();
    const int x = int(Round(cp.X - size / 2.0)), y = int(Round(cp.Y - size / 2.0));
    if (a->CenterPointColor() != clNone) {
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetWidth(1);
        ACanvas->Pen()->SetColor(a->CenterPointColor());
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(a->CenterPointColor());
        ACanvas->Ellipse(x, y, x + size, y + size);
    }
    int v = 0;
    ACanvas->Brush()->SetStyle(bsClear);
    if (a->CenterPointOuterBorderColor() != clNone) {
        // The outer ring takes a fifth of the size, and the inner ring is made smaller by that
        // amount: size 20 gives an outer line of 4 and an inner circle of 16 with a line of 2.
        // Without the outer ring the inner one uses the full size.
        v = int(Round(0.2 * size));
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetWidth(v);
        ACanvas->Pen()->SetColor(a->CenterPointOuterBorderColor());
        ACanvas->Ellipse(x, y, x + size, y + size);
    }
    if (a->CenterPointBorderColor() != clNone) {
        const int inner = size - v;
        const int xi = int(Round(cp.X - inner / 2.0)), yi = int(Round(cp.Y - inner / 2.0));
        ACanvas->Pen()->SetStyle(psSolid);
        ACanvas->Pen()->SetWidth(int(Round(0.1 * size)));
        ACanvas->Pen()->SetColor(a->CenterPointBorderColor());
        ACanvas->Ellipse(xi, yi, xi + inner, yi + inner);
    }
}

// ---------------------------------------------------------------------------------------------
// Styles

void TProWatch::SetComponentStyle(TDUZStyle AStyle)
{
    SetWatchComponentStyle(FAppearance.get(), AStyle);
    // The AM/PM colours change without notice.
    Invalidate();
}

void TProWatch::SetStyle(TWatchStyle v)
{
    if (v == FStyle)
        return;
    FStyle = v;
    // A value outside this range is only remembered, and the look stays as it is.
    if (v >= wsClassic && v <= wsSmooth)
        ApplyPreset(v);
}

void TProWatch::ApplyPreset(TWatchStyle v)
{
    {
        // Each preset starts from a fresh default look, so the cases below list only what they
        // change and nothing is left over from an earlier preset. Animation, ShowAMPM and
        // ShowNumbers belong to the control, so they keep their values unless a case sets them.
        TWatchAppearance defaults;
        FAppearance->Assign(&defaults);
    }
    TWatchAppearance *a = FAppearance.get();
    TFont *hf = a->HourFont(), *af = a->AMPMFont();
    // The lengths and sizes that follow the control are bytes: a very large clock keeps the
    // largest rather than wrapping round to a short one.
    const int m = std::min(Width(), Height());
    auto byteOf = [](int64_t x) { return Byte(std::clamp<int64_t>(x, 0, 255)); };
    // Leaves the size alone: a case that sets none keeps the default, 8 for the numbers and 10 for
    // the AM/PM text.
    auto font = [](TFont *f, const QString &Name, TFontStyles Style) {
        f->SetName(Name);
        f->SetStyle(Style);
    };
    const QString msSans = QStringLiteral("MS Sans Serif");
    const TFontStyles regular, bold{fsBold};
    switch (v) {
    case wsClassic:
        font(af, msSans, regular);
        hf->SetName(QStringLiteral("Comic Sans MS"));
        hf->SetSize(10);
        hf->SetStyle(bold);
        a->SetHourMarkLength(8);
        a->SetHourPointer(0x000000);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetMinuteMarkLength(4);
        SetAnimation(true);
        // A factor of 10 moves a hand by a tenth of the distance left on each tick, and by at
        // least one unit.
        SetAnimationFactor(10);
        SetShowAMPM(true);
        SetShowNumbers(true);
        break;
    case wsTower:
        font(af, msSans, regular);
        a->SetAMPMFrame(apRect);
        a->SetBorderWidth(1);
        a->SetBackgroundColor(0xB1F0FE);
        a->SetBackgroundGradient(wgDiagonalForward);
        a->SetCenterPointColor(0x002BD5);
        a->SetCenterPointSize(6);
        hf->SetColor(clWindowText);
        font(hf, QStringLiteral("Century"), bold);
        a->SetHourPointer(0x000000);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetSecondPointer(0x002BD5);
        a->SetShape(wsRect);
        a->SetPointerStyle(psPointer);
        a->SetBackgroundColorTo(0x5BCCE8);
        // Reads back the background colour, so it must come after that colour has been set above.
        a->SetAMPMColor(a->BackgroundColor());
        SetShowNumbers(false);
        a->SetTickMarks(tmHours);
        break;
    case wsFluorescent:
        af->SetColor(clWindowText);
        af->SetSize(10);
        font(af, msSans, regular);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(0xFF3E3E);
        a->SetBackgroundColor(0x000000);
        a->SetBackgroundColorTo(0x000000);
        a->SetCenterPointColor(0xFF3E3E);
        a->SetCenterPointBorderColor(0x000000);
        a->SetCenterPointOuterBorderColor(0x000000);
        a->SetCenterPointSize(20);
        hf->SetColor(clWindowText);
        hf->SetSize(8);
        font(hf, msSans, regular);
        a->SetHourColor(0xFF3E3E);
        a->SetHourMarkLength(10);
        a->SetHourPointer(0xFF3E3E);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(2);
        a->SetMinuteColor(0xFF3E3E);
        a->SetMinutePointer(0xFF3E3E);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetMinutePointerSize(2);
        a->SetShape(wsRoundRect);
        a->SetHourMarkWidth(2);
        a->SetHourMarkStyle(hmsQuartDblLine);
        a->SetTickMarks(tmHours);
        SetShowAMPM(false);
        SetShowNumbers(false);
        break;
    case wsEmerald:
        af->SetColor(0xA00000);
        font(af, msSans, regular);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(0x3AE800);
        a->SetBackgroundColor(0x3AE800);
        a->SetBackgroundColorTo(0x000000);
        a->SetBackgroundGradient(wgDiagonalForward);
        a->SetCenterPointBorderColor(0x40FF00);
        a->SetCenterPointColor(0x38E100);
        a->SetCenterPointSize(16);
        hf->SetColor(clWindowText);
        font(hf, msSans, regular);
        a->SetHourPointer(0x40FF00);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinutePointer(0x40FF00);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetShape(wsRect);
        a->SetPointerStyle(psPointer);
        a->SetAMPMColor(clNone);
        // Replaces the number colour set earlier in this case with the background colour, which
        // must already be set at this point.
        hf->SetColor(a->BackgroundColor());
        a->SetCenterPointOuterBorderColor(0x000000);
        a->SetHourMarkStyle(hmsQuartDblLine);
        a->SetHourColor(a->BackgroundColor());
        a->SetSecondPointer(0x00FFFF);
        a->SetTickMarks(tmHours);
        SetShowNumbers(false);
        SetShowAMPM(false);
        break;
    case wsBlueStar:
        af->SetColor(0xA00000);
        af->SetSize(10);
        font(af, msSans, regular);
        // With both this and AMPMColor set to clNone the text stands without a box, and SetAM
        // changes it without the roll.
        a->SetAMPMBorderColor(clNone);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(0xFFD5D5);
        a->SetBackgroundColor(0xFFD5D5);
        a->SetBackgroundColorTo(0xA00000);
        a->SetBackgroundGradient(wgRadial);
        hf->SetColor(clWindowText);
        hf->SetSize(8);
        font(hf, msSans, regular);
        a->SetHourPointer(0xA00000);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinutePointer(0xA00000);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetShape(wsRoundRect);
        a->SetPointerStyle(psPointer);
        a->SetAMPMColor(clNone);
        hf->SetColor(a->BackgroundColor());
        SetShowAMPM(true);
        SetShowNumbers(true);
        break;
    case wsFuchsia:
        af->SetColor(clWindowText);
        af->SetSize(10);
        font(af, msSans, regular);
        a->SetAMPMFrame(apRoundRect);
        a->SetBorderColor(0xFFD0FF);
        a->SetBackgroundColor(0x000000);
        a->SetBackgroundColorTo(0x000000);
        a->SetCenterPointBorderColor(0xDD68DD);
        a->SetCenterPointSize(20);
        hf->SetColor(clWindowText);
        hf->SetSize(8);
        font(hf, msSans, regular);
        a->SetHourColor(0xFFD0FF);
        a->SetHourMarkLength(10);
        a->SetHourPointer(0xFFD0FF);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(2);
        a->SetMinuteColor(0xFFD0FF);
        a->SetMinutePointer(0xFFD0FF);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetMinutePointerSize(2);
        a->SetShape(wsRect);
        a->SetCenterPointOuterBorderColor(0x000000);
        a->SetHourMarkWidth(2);
        a->SetHourMarkStyle(hmsQuartDblLine);
        a->SetSecondPointer(0xDD68DD);
        // Together with hmsQuartDblLine this leaves just four marks, each drawn as a double line.
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(false);
        break;
    case wsBlack:
        font(af, msSans, regular);
        a->SetBackgroundColor(0x202020);
        // No second colour means that DrawFace fills the background flat.
        a->SetBackgroundColorTo(clNone);
        a->SetBorderColor(0x000000);
        a->SetCenterPointBorderColor(0xFFFFFF);
        a->SetCenterPointOuterBorderColor(0xFFFFFF);
        a->SetCenterPointColor(0xFFFFFF);
        a->SetHourColor(0x585858);
        hf->SetColor(0xFFFFFF);
        hf->SetName(QStringLiteral("Century Gothic"));
        hf->SetSize(11);
        a->SetHourPointer(0xFFFFFF);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinuteColor(0x585858);
        a->SetMinutePointer(0xFFFFFF);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetMinuteMarkLength(4);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    case wsBlackWhite:
        a->SetBackgroundColor(0xFFFFFF);
        a->SetBackgroundColorTo(clNone);
        a->SetBorderColor(0x000000);
        // A wide border also moves the marks inwards, since DrawMarks starts half its width inside
        // the radius, here 4 pixels.
        a->SetBorderWidth(8);
        a->SetCenterPointBorderColor(0x000000);
        a->SetCenterPointOuterBorderColor(0x000000);
        a->SetCenterPointColor(0x000000);
        a->SetCenterPointSize(8);
        a->SetHourColor(0x585858);
        hf->SetColor(0x000000);
        hf->SetName(QStringLiteral("Century Gothic"));
        hf->SetSize(14);
        hf->SetStyle(bold);
        a->SetHourPointer(0x000000);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetHourPointerSize(5);
        a->SetMinutePointer(0x000000);
        a->SetMinutePointerShadow(clBtnShadow);
        a->SetMinuteMarkLength(4);
        a->SetSecondPointer(0x000080);
        a->SetPointerStyle(psPointer);
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    case wsGray:
        af->SetName(msSans);
        af->SetSize(10);
        a->SetBackgroundColor(0xD1D1D1);
        a->SetBackgroundColorTo(0x6C6C6C);
        a->SetBackgroundGradient(wgRadial);
        a->SetBorderColor(0x454545);
        a->SetCenterPointBorderColor(0x454545);
        a->SetCenterPointColor(0x000000);
        // Without an outer ring the inner border of the centre point is drawn at its full size.
        a->SetCenterPointOuterBorderColor(clNone);
        a->SetHourColor(0x000000);
        hf->SetName(QStringLiteral("Comic Sans MS"));
        hf->SetSize(8);
        hf->SetStyle(regular);
        a->SetHourPointer(0x4E4E4E);
        a->SetHourPointerShadow(clNone);
        a->SetHourPointerSize(1);
        a->SetMinuteColor(0x808080);
        a->SetMinutePointer(0x4E4E4E);
        a->SetMinutePointerShadow(clNone);
        a->SetMinutePointerSize(1);
        a->SetSecondPointer(0x0000FF);
        SetShowAMPM(true);
        SetShowNumbers(true);
        break;
    case wsSuperNova:
        a->SetBackgroundColorTo(0xD1D3D3);
        a->SetBorderColor(clNone);
        a->SetCenterPointOuterBorderColor(0x000000);
        a->SetCenterPointSize(10);
        // Follows the control's size at the moment the preset is applied, and a later resize does
        // not recompute it. With 180 pixels the hour marks are 40 long and the minute marks below
        // 60.
        a->SetHourMarkLength(byteOf(Round(m / 4.5)));
        a->SetHourPointer(0x000000);
        a->SetHourPointerShadow(clBtnShadow);
        a->SetMinuteColor(0x808080);
        a->SetMinuteMarkLength(byteOf(m / 3));
        a->SetMinutePointer(0x000000);
        SetShowAMPM(false);
        SetShowNumbers(false);
        break;
    case wsSports:
        a->SetBackgroundColor(0x000000);
        a->SetBackgroundColorTo(clNone);
        a->SetBorderColor(0x000000);
        a->SetBorderWidth(1);
        a->SetCenterPointBorderColor(0xFF0000);
        a->SetCenterPointOuterBorderColor(0x000000);
        a->SetCenterPointColor(0x191919);
        // A control of 180 pixels gets a centre disc of 50, which hides the inner part of the
        // hands because it is drawn after them.
        a->SetCenterPointSize(byteOf(Round(m / 3.6)));
        a->SetHourColor(0xABB0B1);
        hf->SetColor(0x797979);
        hf->SetName(QStringLiteral("Times New Roman"));
        hf->SetSize(9);
        a->SetHourPointer(0x0000FF);
        a->SetHourPointerShadow(clNone);
        a->SetHourPointerSize(2);
        a->SetMinuteColor(0x808080);
        a->SetMinutePointer(0x00FFFF);
        a->SetMinutePointerSize(2);
        a->SetMinutePointerShadow(clNone);
        a->SetMinuteMarkLength(1);
        a->SetSecondPointer(0x188BFE);
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    case wsSmooth:
        a->SetBackgroundColor(0xFFFFFF);
        a->SetBackgroundColorTo(0xABB0B1);
        a->SetBorderColor(0x585858);
        a->SetBorderWidth(1);
        a->SetCenterPointBorderColor(0x000000);
        a->SetCenterPointOuterBorderColor(0x4A4A4A);
        a->SetCenterPointColor(0xFFFFFF);
        a->SetCenterPointSize(6);
        a->SetHourColor(0xABB0B1);
        hf->SetColor(0x797979);
        hf->SetName(QStringLiteral("Times New Roman"));
        hf->SetSize(9);
        a->SetHourPointer(0x4A4A4A);
        a->SetHourPointerShadow(0xB2B2B2);
        a->SetHourPointerSize(2);
        a->SetMinuteColor(0x808080);
        a->SetMinutePointer(0x4A4A4A);
        a->SetMinutePointerSize(2);
        a->SetMinutePointerShadow(0xB2B2B2);
        a->SetMinuteMarkLength(1);
        a->SetSecondPointer(0x4A4A4A);
        a->SetTickMarks(tmQuartHours);
        SetShowAMPM(false);
        SetShowNumbers(true);
        break;
    }
    // The reset itself may change what no setter above reports (a picture, say).
    Invalidate();
}
