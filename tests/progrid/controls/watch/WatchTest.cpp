// The analogue clock: its geometry, setting the time by mouse, keys and code, the hands' animation
// by timer ticks, the rolling AM/PM box, what it paints, its preset looks and component styles.
#include "editors/ProWatch.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Sleep.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct WatchTest : ::testing::Test
{
    TForm form{nullptr};
    TProWatch *w = nullptr;
    std::vector<uint32_t> sleeps;
    int changes = 0;

    void SetUp() override
    {
        SetSleepHandler([this](uint32_t ms) { sleeps.push_back(ms); });
        form.SetBounds(0, 0, 300, 300);
        w = new TProWatch(&form);
        w->SetParent(&form);
        w->SetLeft(10);
        w->SetTop(10);
        w->OnChange = [this](TObject *) { ++changes; };
    }
    void TearDown() override { SetSleepHandler(nullptr); }

    QWidget *widget() const { return w->Widget(); }
    void at(int h, int m, int s = 0) { w->SetTime(EncodeTime(h, m, s, 0)); }
    int hour() const
    {
        Word h, m, s, ms;
        DecodeTime(w->Time(), h, m, s, ms);
        return h;
    }
    int minute() const
    {
        Word h, m, s, ms;
        DecodeTime(w->Time(), h, m, s, ms);
        return m;
    }
    void tick(TTimer *t)
    {
        TMessage m;
        m.Msg = WM_TIMER;
        t->WndProc(m);
    }
    // Ticks the animation until it stops; every time shown on the way, as hour * 100 + minute.
    std::vector<int> animate()
    {
        std::vector<int> shown;
        for (int i = 0; i < 200 && w->AnimationTimer()->Enabled(); ++i) {
            tick(w->AnimationTimer());
            const int now = hour() * 100 + minute();
            if (shown.empty() || shown.back() != now)
                shown.push_back(now);
        }
        EXPECT_FALSE(w->AnimationTimer()->Enabled()) << "the animation does not end";
        return shown;
    }
    QImage shot() const { return widget()->grab().toImage(); }
    static TColor colorAt(const QImage &img, int x, int y)
    {
        const QColor c = img.pixelColor(x, y);
        return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    // Whether a pixel of Color lies within Radius of (x, y).
    static bool near(const QImage &img, int x, int y, TColor Color, int Radius = 1)
    {
        for (int dy = -Radius; dy <= Radius; ++dy)
            for (int dx = -Radius; dx <= Radius; ++dx)
                if (colorAt(img, x + dx, y + dy) == Color)
                    return true;
        return false;
    }
    static int differences(const QImage &a, const QImage &b, const TRect &r)
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

TEST_F(WatchTest, FaceCentreAndAMPMBoxFollowTheControlAndSize)
{
    EXPECT_EQ(w->Width(), 180);
    EXPECT_EQ(w->Height(), 180);
    EXPECT_EQ(w->FaceRect(), TRect(10, 10, 170, 170));
    EXPECT_EQ(w->Center(), TPoint(90, 90));
    EXPECT_EQ(w->Radius(), 80);

    const TRect box = w->AMPMRect();
    EXPECT_EQ(box.Left + box.Width() / 2, 90);
    EXPECT_EQ(box.Top, 90 + int(Round((80 - box.Height()) / 3.0)));
    EXPECT_GT(box.Width(), 8);
    w->SetShowAMPM(false);
    EXPECT_EQ(w->AMPMRect(), TRect(-1, -1, -1, -1));

    // A set size is centred and cut to the client area; a wide control centres the square.
    w->Appearance()->SetSize(100);
    EXPECT_EQ(w->FaceRect(), TRect(40, 40, 140, 140));
    w->Appearance()->SetSize(500);
    EXPECT_EQ(w->FaceRect(), TRect(0, 0, 180, 180));
    w->Appearance()->SetSize(0);
    w->SetWidth(260);
    EXPECT_EQ(w->FaceRect(), TRect(50, 10, 210, 170));
    // Too small for a face: an empty one, and a click sets nothing it cannot reach.
    w->SetBounds(10, 10, 12, 12);
    EXPECT_EQ(w->FaceRect().Width(), 0);
    mouseClick(widget(), QPoint(6, 2));
    EXPECT_EQ(w->Time(), 0.0);
}

TEST_F(WatchTest, AReleaseOutsideTheFaceSetsTheMinuteItPointsTo)
{
    w->SetAnimation(false);
    struct Case
    {
        QPoint at;
        int minute;
    };
    // Above, right, below, left of the centre, outside the circle of radius 80; then halfway
    // between twelve and three, and just right of twelve.
    // (Halfway: 45 degrees give 7.5 minutes, which rounds to the even 8 before it is taken from 15.)
    const Case cases[] = {{{90, 5}, 0}, {{175, 90}, 15}, {{90, 175}, 30}, {{5, 90}, 45}, {{172, 8}, 7}, {{100, 4}, 1}};
    for (const Case &c : cases) {
        at(7, c.minute == 30 ? 10 : 30);
        mouseClick(widget(), c.at);
        EXPECT_EQ(minute(), c.minute) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(hour(), 7);
    }
    // The right button sets nothing.
    at(7, 30);
    mouseClick(widget(), QPoint(175, 90), Qt::RightButton);
    EXPECT_EQ(minute(), 30);
}

TEST_F(WatchTest, AReleaseInsideTheFaceSetsTheHourInTheBoxsHalfOfTheDay)
{
    w->SetAnimation(false);
    struct Case
    {
        int fromHour;
        QPoint at;
        int hour;
    };
    const Case cases[] = {
        {5, {130, 90}, 3},  {13, {130, 90}, 15},  // three o'clock
        {5, {90, 40}, 0},   {13, {90, 40}, 12},   // twelve o'clock
        {5, {80, 40}, 0},   {13, {80, 40}, 12},   // just left of twelve: 58 minutes round to 12
        {5, {50, 90}, 9},   {13, {55, 110}, 20},  // nine and eight o'clock
    };
    for (const Case &c : cases) {
        at(c.fromHour, 10);
        EXPECT_EQ(w->AM(), c.fromHour < 12);
        mouseClick(widget(), c.at);
        EXPECT_EQ(hour(), c.hour) << c.fromHour << " " << c.at.x() << "," << c.at.y();
        EXPECT_EQ(minute(), 10);
        EXPECT_EQ(w->AM(), c.hour < 12);
    }
}

TEST_F(WatchTest, TheAMPMBoxSwitchesTheHalfOfTheDayAndRollsItsText)
{
    const TRect box = w->AMPMRect();
    const QPoint inBox(box.Left + box.Width() / 2, box.Top + box.Height() / 2);

    w->SetAnimation(false);
    at(9, 15);
    mouseClick(widget(), inBox);
    EXPECT_EQ(hour(), 21);
    EXPECT_FALSE(w->AM());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(sleeps.empty()) << "no roll without animation";

    // With animation the text rolls a pixel a frame over the box's inner height, 10 ms apart,
    // and the hour follows at once.
    w->SetAnimation(true);
    mouseClick(widget(), inBox);
    EXPECT_EQ(hour(), 9);
    EXPECT_TRUE(w->AM());
    EXPECT_FALSE(w->AnimationTimer()->Enabled());
    EXPECT_EQ(sleeps, std::vector<uint32_t>(box.Height() - 2, 10));

    // A transparent box does not roll.
    sleeps.clear();
    w->Appearance()->SetAMPMColor(clNone);
    mouseClick(widget(), inBox);
    EXPECT_EQ(hour(), 21);
    EXPECT_TRUE(sleeps.empty());

    // The box shows the half of the day, and nothing else tells the two apart.
    w->Appearance()->SetAMPMColor(clWhite);
    at(20, 0);
    const QImage pm = shot();
    at(8, 0);
    const QImage am = shot();
    EXPECT_GT(differences(am, pm, box), 0);
    EXPECT_EQ(differences(am, pm, TRect(0, 0, 180, 180)), differences(am, pm, box));
}

TEST_F(WatchTest, MinuteAndHourAnimationsRunByTicksTowardTheTarget)
{
    // From 50 to 0 the hand runs forward through 59 and carries into the hour.
    at(4, 50);
    w->SetMinute(0);
    EXPECT_EQ(minute(), 50) << "nothing moves before the first tick";
    EXPECT_TRUE(w->AnimationTimer()->Enabled());
    EXPECT_EQ(w->AnimationTimer()->Interval(), 1u);
    const std::vector<int> run = animate();
    ASSERT_GE(run.size(), 3u);
    EXPECT_EQ(run.back(), 500);
    EXPECT_EQ(run[run.size() - 2], 459);
    for (size_t i = 1; i + 1 < run.size(); ++i)
        EXPECT_GT(run[i], run[i - 1]) << "the hand runs forward";
    EXPECT_EQ(changes, 1);

    // The steps shrink toward the target: a tenth of the way, then less.
    at(4, 0);
    w->SetMinute(50);
    const std::vector<int> slowing = animate();
    ASSERT_GE(slowing.size(), 3u);
    EXPECT_EQ(slowing.front(), 405);
    EXPECT_EQ(slowing.back(), 450);
    EXPECT_EQ(slowing.back() - slowing[slowing.size() - 2], 1);
    EXPECT_EQ(changes, 2);

    // Backward from 20 to 0, without a carry.
    at(4, 20);
    w->SetMinute(0);
    EXPECT_EQ(animate().back(), 400);

    // The hour never wraps: from 23 to 0 it runs down through every hour.
    at(23, 5);
    w->SetHour(0);
    const std::vector<int> hours = animate();
    EXPECT_EQ(hours.back(), 5);
    for (size_t i = 1; i < hours.size(); ++i)
        EXPECT_LT(hours[i], hours[i - 1]);

    // A new target replaces the old one.
    at(1, 0);
    w->SetHour(11);
    tick(w->AnimationTimer());
    EXPECT_EQ(hour(), 2);
    w->SetHour(5);
    EXPECT_EQ(animate().back(), 500);

    // Without animation the change is at once, with the same carry.
    w->SetAnimation(false);
    at(4, 50);
    w->SetMinute(0);
    EXPECT_EQ(hour() * 100 + minute(), 500);
    at(23, 40);
    w->SetMinute(0);
    EXPECT_EQ(hour() * 100 + minute(), 0);
}

TEST_F(WatchTest, AnAnimationFactorBelowOneMovesToTheTargetInOneStep)
{
    for (int factor : {0, -3}) {
        w->SetAnimationFactor(factor);
        at(6, 50);
        w->SetMinute(10);
        EXPECT_EQ(animate(), std::vector<int>({610})) << factor;
        w->SetHour(20);
        EXPECT_EQ(animate(), std::vector<int>({2010})) << factor;
    }
    w->SetAnimationFactor(1);
    at(6, 50);
    w->SetMinute(0);
    EXPECT_EQ(animate(), std::vector<int>({700}));
}

TEST_F(WatchTest, KeysMoveTheTimeWithAndWithoutAnimation)
{
    struct Case
    {
        int h, m;
        Word key;
        int want;
    };
    const Case cases[] = {
        {23, 10, VK_PRIOR, 10},   {7, 10, VK_PRIOR, 810},   {0, 10, VK_NEXT, 2310}, {7, 10, VK_NEXT, 610},
        {10, 0, VK_LEFT, 959},    {0, 0, VK_LEFT, 2359},    {10, 5, VK_LEFT, 1004}, {9, 59, VK_RIGHT, 1000},
        {9, 30, VK_RIGHT, 931},   {9, 40, VK_END, 1000},    {9, 20, VK_END, 900},   {5, 20, VK_HOME, 1220},
        {15, 20, 'A', 320},       {15, 20, 'a', 320},       {3, 20, 'P', 1520},     {3, 20, 'p', 1520},
        {3, 20, 'A', 320},        {15, 20, 'P', 1520},      {9, 20, VK_UP, 920},
    };
    for (bool animation : {false, true}) {
        w->SetAnimation(animation);
        for (const Case &c : cases) {
            at(c.h, c.m, 42);
            w->HandleKey(c.key);
            animate();
            EXPECT_EQ(hour() * 100 + minute(), c.want) << c.h << ":" << c.m << " key " << c.key << " anim " << animation;
            Word h, m, s, ms;
            DecodeTime(w->Time(), h, m, s, ms);
            EXPECT_EQ(s, 42) << "seconds are kept";
        }
    }
}

TEST_F(WatchTest, InvalidMinutesRaiseAndTheRunningClockIgnoresInput)
{
    at(8, 30);
    try {
        w->SetMinute(60);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid time"));
    }
    EXPECT_THROW(w->SetMinute(200), Exception);
    EXPECT_EQ(minute(), 30);

    // Auto shows the running clock: its timer repaints every 100 ms, the box shows the current
    // half of the day, and neither clicks nor keys set anything.
    EXPECT_FALSE(w->WatchTimer()->Enabled());
    EXPECT_EQ(w->WatchTimer()->Interval(), 100u);
    const TDateTime before = Now();
    w->Settings()->SetAuto(true);
    EXPECT_TRUE(w->WatchTimer()->Enabled());
    EXPECT_GE(w->Time(), before);
    Word h, m, s, ms;
    DecodeTime(w->Time(), h, m, s, ms);
    EXPECT_EQ(w->AM(), h < 12);
    const TDateTime shown = w->Time();
    mouseClick(widget(), QPoint(90, 5));
    mouseClick(widget(), QPoint(130, 90));
    w->HandleKey(VK_PRIOR);
    EXPECT_EQ(w->Time(), shown);
    EXPECT_FALSE(w->AnimationTimer()->Enabled());
    tick(w->WatchTimer());
    (void)shot();
    w->Settings()->SetAuto(false);
    EXPECT_FALSE(w->WatchTimer()->Enabled());

    // Settings copy; Auto through its setter, so the timer follows.
    TWatchSettings other;
    other.SetAuto(true);
    other.SetSecond(false);
    other.SetTimeOffset(90);
    w->SetSettings(&other);
    EXPECT_TRUE(w->WatchTimer()->Enabled());
    EXPECT_FALSE(w->Settings()->Second());
    EXPECT_EQ(w->Settings()->TimeOffset(), 90);
}

TEST_F(WatchTest, ItKeepsArrowKeysWithATabStopAndShowsAHandOverTheBox)
{
    EXPECT_EQ(w->Perform(WM_GETDLGCODE), 0);
    w->SetTabStop(true);
    EXPECT_EQ(w->Perform(WM_GETDLGCODE), 5);

    const TRect box = w->AMPMRect();
    mouseMove(widget(), QPoint(box.Left + 2, box.Top + 2));
    EXPECT_EQ(widget()->cursor().shape(), Qt::PointingHandCursor);
    mouseMove(widget(), QPoint(40, 60));
    EXPECT_EQ(widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WatchTest, TickMarksChooseWhichMarksAndNumbersArePainted)
{
    w->SetAnimation(false);
    at(7, 35);  // the hands point down and to the left, away from what is looked at
    const TPoint c = w->Center();
    // Default marks: hours from 0.9 ro to ro, minutes from 0.95 ro, ro = 80 - 4 div 2 = 78.
    auto markAt = [&](double angle, double r) { return TPoint(c.X + int(Round(std::sin(angle * M_PI / 180) * r)), c.Y - int(Round(std::cos(angle * M_PI / 180) * r))); };
    const TPoint twelve = markAt(0, 74), one = markAt(30, 74), minuteOne = markAt(6, 76.5);
    // Numbers sit on a circle of 61 pixels around the centre (ro - 2b - 2 + b div 2, b = 10).
    auto numberBox = [&](int n) {
        const TPoint p = markAt(n * 30, 61);
        return TRect(p.X - 6, p.Y - 6, p.X + 8, p.Y + 8);
    };
    struct Case
    {
        TTickMarks marks;
        bool twelve, one, minuteOne;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {tmAll, true, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {tmHours, true, true, false, {}},
        {tmQuartHours, true, false, false, {3, 6, 9, 12}},
        {tmNone, false, false, false, {}},
    };
    for (const Case &k : cases) {
        w->Appearance()->SetTickMarks(k.marks);
        w->SetShowNumbers(false);
        const QImage bare = shot();
        EXPECT_EQ(near(bare, twelve.X, twelve.Y, clBlack), k.twelve) << k.marks;
        EXPECT_EQ(near(bare, one.X, one.Y, clBlack), k.one) << k.marks;
        EXPECT_EQ(near(bare, minuteOne.X, minuteOne.Y, clGray), k.minuteOne) << k.marks;
        w->SetShowNumbers(true);
        const QImage numbered = shot();
        for (int n = 1; n <= 12; ++n) {
            const bool drawn = std::find(k.numbers.begin(), k.numbers.end(), n) != k.numbers.end();
            EXPECT_EQ(differences(bare, numbered, numberBox(n)) > 0, drawn) << "tick marks " << k.marks << " number " << n;
        }
        EXPECT_EQ(differences(bare, numbered, TRect(0, 0, 180, 180)) > 0, !k.numbers.empty());
    }
}

TEST_F(WatchTest, ThePaintedClockShowsFaceHandsCentreAndShape)
{
    w->SetAnimation(false);
    w->SetShowNumbers(false);
    w->SetShowAMPM(false);
    w->Appearance()->SetTickMarks(tmNone);
    at(3, 0);
    QImage img = shot();
    // Outside the circle the control's own colour; inside white; the border black.
    EXPECT_EQ(colorAt(img, 3, 3), TColor(ColorToRGB(w->Color())));
    EXPECT_EQ(colorAt(img, 40, 60), clWhite);
    EXPECT_TRUE(near(img, 90, 11, clBlack));
    // At 3:00 the hour hand points right (to 0.5 R), the minute hand up (to 0.7 R), the centre
    // point is black and the shadows fall below the hands.
    EXPECT_EQ(colorAt(img, 120, 90), clBlack);
    EXPECT_EQ(colorAt(img, 90, 50), clBlack);
    EXPECT_EQ(colorAt(img, 134, 90), clWhite);
    EXPECT_EQ(colorAt(img, 90, 30), clWhite);
    EXPECT_TRUE(near(img, 115, 94, TColor(ColorToRGB(clBtnShadow)), 1));

    // A new time moves the hands.
    at(9, 0);
    img = shot();
    EXPECT_EQ(colorAt(img, 60, 90), clBlack);
    EXPECT_EQ(colorAt(img, 120, 90), clWhite);
    EXPECT_NE(colorAt(img, 85, 92), clBlack);

    // Pointer hands are filled shapes, wider than the line near the centre; the two styles left
    // open draw no hands at all.
    w->Appearance()->SetPointerStyle(psPointer);
    img = shot();
    EXPECT_EQ(colorAt(img, 70, 90), clBlack);
    EXPECT_EQ(colorAt(img, 85, 92), clBlack);
    w->Appearance()->SetPointerStyle(psShortLine);
    w->Appearance()->SetCenterPointSize(0);
    img = shot();
    EXPECT_EQ(colorAt(img, 70, 90), clWhite);
    EXPECT_EQ(colorAt(img, 90, 90), clWhite);

    // A square face fills the whole control with a vertical gradient, top to bottom.
    w->Appearance()->SetShape(wsRect);
    w->Appearance()->SetBackgroundColor(clWhite);
    w->Appearance()->SetBackgroundColorTo(clBlack);
    w->Appearance()->SetBorderColor(clNone);
    img = shot();
    EXPECT_EQ(colorAt(img, 90, 0), clWhite);
    EXPECT_EQ(colorAt(img, 3, 1), clWhite);
    EXPECT_LT(colorAt(img, 90, 178) & 0xFF, 16);
    EXPECT_EQ(colorAt(img, 20, 100), colorAt(img, 160, 100));
    // The radial kind lays its bands left to right.
    w->Appearance()->SetBackgroundGradient(wgRadial);
    img = shot();
    EXPECT_EQ(colorAt(img, 2, 20), colorAt(img, 2, 160));
    EXPECT_LT(colorAt(img, 178, 90) & 0xFF, 16);
}

TEST_F(WatchTest, SettingAStyleResetsTheLookAndAppliesItsPreset)
{
    EXPECT_EQ(w->Style(), wsClassic);
    // The constructor keeps the appearance defaults: classic is stored, not applied.
    EXPECT_EQ(w->Appearance()->HourMarkLength(), 0);
    w->Appearance()->SetHourMarkLength(3);
    w->SetStyle(wsClassic);
    EXPECT_EQ(w->Appearance()->HourMarkLength(), 3) << "the current style again does nothing";

    TBitmap pic(4, 4);
    w->Appearance()->Picture()->SetGraphic(&pic);
    w->SetStyle(wsSuperNova);
    EXPECT_EQ(w->Appearance()->HourMarkLength(), 40);
    EXPECT_EQ(w->Appearance()->MinuteMarkLength(), 60);
    EXPECT_EQ(w->Appearance()->Picture()->Graphic(), nullptr) << "every preset starts from the defaults";
    w->SetStyle(wsSports);
    EXPECT_EQ(w->Appearance()->CenterPointSize(), 50);
    EXPECT_EQ(w->Appearance()->HourMarkLength(), 0);
    w->SetStyle(wsClassic);
    EXPECT_EQ(w->Appearance()->HourMarkLength(), 8);
    EXPECT_EQ(w->Appearance()->HourFont()->Name(), QStringLiteral("Comic Sans MS"));
    EXPECT_EQ(w->Appearance()->HourFont()->Size(), 10);
    EXPECT_TRUE(w->Appearance()->HourFont()->Style().Contains(fsBold));

    // A very large clock keeps the longest marks a byte holds rather than wrapping round.
    w->SetBounds(0, 0, 1400, 1400);
    w->SetStyle(wsSuperNova);
    EXPECT_EQ(w->Appearance()->HourMarkLength(), 255);

    struct Case
    {
        TWatchStyle style;
        TColor background, backgroundTo;
        TWatchShape shape;
        TPointerStyle pointer;
        TTickMarks marks;
        bool ampm, numbers;
        TColor hourFont;
    };
    const TColor text = clWindowText;
    const Case cases[] = {
        {wsTower, 0xB1F0FE, 0x5BCCE8, wsRect, psPointer, tmHours, true, false, text},
        {wsFluorescent, 0x000000, 0x000000, wsRoundRect, psLine, tmHours, false, false, text},
        {wsEmerald, 0x3AE800, 0x000000, wsRect, psPointer, tmHours, false, false, 0x3AE800},
        {wsBlueStar, 0xFFD5D5, 0xA00000, wsRoundRect, psPointer, tmAll, true, true, 0xFFD5D5},
        {wsFuchsia, 0x000000, 0x000000, wsRect, psLine, tmQuartHours, false, false, text},
        {wsBlack, 0x202020, clNone, wsCircle, psLine, tmAll, false, true, 0xFFFFFF},
        {wsBlackWhite, 0xFFFFFF, clNone, wsCircle, psPointer, tmQuartHours, false, true, 0x000000},
        {wsGray, 0xD1D1D1, 0x6C6C6C, wsCircle, psLine, tmAll, true, true, text},
        {wsSuperNova, 0xFFFFFF, 0xD1D3D3, wsCircle, psLine, tmAll, false, false, text},
        {wsSports, 0x000000, clNone, wsCircle, psLine, tmQuartHours, false, true, 0x797979},
        {wsSmooth, 0xFFFFFF, 0xABB0B1, wsCircle, psLine, tmQuartHours, false, true, 0x797979},
        {wsClassic, 0xFFFFFF, clNone, wsCircle, psLine, tmAll, true, true, text},
    };
    w->SetBounds(0, 0, 180, 180);
    for (const Case &c : cases) {
        // Tower leaves the box as it was.
        w->SetShowAMPM(c.style == wsTower ? c.ampm : !c.ampm);
        w->SetShowNumbers(!c.numbers);
        w->SetStyle(c.style);
        const TWatchAppearance *a = w->Appearance();
        EXPECT_EQ(a->BackgroundColor(), c.background) << c.style;
        EXPECT_EQ(a->BackgroundColorTo(), c.backgroundTo) << c.style;
        EXPECT_EQ(a->Shape(), c.shape) << c.style;
        EXPECT_EQ(a->PointerStyle(), c.pointer) << c.style;
        EXPECT_EQ(a->TickMarks(), c.marks) << c.style;
        EXPECT_EQ(w->ShowAMPM(), c.ampm) << c.style;
        EXPECT_EQ(w->ShowNumbers(), c.numbers) << c.style;
        EXPECT_EQ(a->HourFont()->Color(), c.hourFont) << c.style;
    }
    // Properties a preset leaves alone keep their values.
    w->SetAnimationFactor(4);
    w->SetStyle(wsGray);
    EXPECT_EQ(w->AnimationFactor(), 4);
    EXPECT_EQ(w->Appearance()->AMPMColor(), clWhite);
    w->SetStyle(wsTower);
    EXPECT_EQ(w->Appearance()->AMPMColor(), TColor(0xB1F0FE)) << "the box takes the background";
}

TEST_F(WatchTest, AComponentStyleBlackensTheFontsFirstAndThenColoursTheClock)
{
    TWatchAppearance *a = w->Appearance();
    a->HourFont()->SetColor(clRed);
    a->AMPMFont()->SetColor(clRed);
    a->SetBackgroundColor(clYellow);
    w->SetComponentStyle(tsCustom);
    EXPECT_EQ(a->HourFont()->Color(), clBlack);
    EXPECT_EQ(a->AMPMFont()->Color(), clBlack);
    EXPECT_EQ(a->CenterPointOuterBorderColor(), clBlack);
    EXPECT_EQ(a->BackgroundColor(), clYellow) << "the custom style colours nothing else";

    struct Case
    {
        TDUZStyle style;
        TColor ampmBorder, ampm, background, backgroundTo, center, marks, shadows, second, fonts;
    };
    const Case cases[] = {
        {tsOffice2003Blue, 0x962D00, 0xD68759, 0xFFD2AF, 0xFFD2AF, 0xD68759, 0xD68759, 0xFFFFFF, 0xFFFFFF, 0},
        {tsOffice2007Luna, 0xF0DED0, 0xF0DED0, 0xFFEFE3, 0xFFEFE3, 0xFFEFE3, 0x723708, 0xFFFFFF, 0x723708, 0},
        {tsOffice2007Obsidian, 0xF2F1F0, 0x5C534C, 0x5C534C, 0x5C534C, 0xFFEFE3, 0xF2F1F0, 0xFFFFFF, 0xF2F1F0, 0xF2F1F0},
        {tsWindowsXP, 0, clBtnFace, clBtnFace, clBtnFace, 0, 0, 0xFFFFFF, 0, 0},
        {tsOffice2007Silver, 0xE8E0DB, 0xF8F4F1, 0xF8F4F1, 0xF8F4F1, 0x74706F, 0x74706F, 0xFFFFFF, 0x74706F, 0},
        {tsWindowsVista, 0xFEDF9A, 0xFFFDF9, 0xFFFDF9, 0xFFFAF0, 0xFEDF9A, 0xFEDF9A, 0xFFFFFF, 0xFEDF9A, 0},
        {tsOffice2010Silver, 0xD2CDC8, 0xEDE5E0, 0xFFFFFF, 0xFFFFFF, 0xD2CDC8, 0xD2CDC8, 0xC0C0C0, 0xD2CDC8, 0},
        {tsOffice2010Black, 0x6D6D6D, 0x919191, 0xBFBFBF, 0xBFBFBF, 0x6D6D6D, 0x6D6D6D, 0xFFFFFF, 0x6D6D6D, 0},
    };
    for (const Case &c : cases) {
        a->HourFont()->SetColor(clRed);
        a->AMPMFont()->SetColor(clRed);
        a->SetCenterPointOuterBorderColor(clNone);
        w->SetComponentStyle(c.style);
        EXPECT_EQ(a->AMPMBorderColor(), c.ampmBorder) << c.style;
        EXPECT_EQ(a->AMPMColor(), c.ampm) << c.style;
        EXPECT_EQ(a->BackgroundColor(), c.background) << c.style;
        EXPECT_EQ(a->BackgroundColorTo(), c.backgroundTo) << c.style;
        EXPECT_EQ(a->CenterPointColor(), c.center) << c.style;
        for (TColor v : {a->HourColor(), a->MinuteColor(), a->HourPointer(), a->MinutePointer()})
            EXPECT_EQ(v, c.marks) << c.style;
        EXPECT_EQ(a->HourPointerShadow(), c.shadows) << c.style;
        EXPECT_EQ(a->MinutePointerShadow(), c.shadows) << c.style;
        EXPECT_EQ(a->SecondPointer(), c.second) << c.style;
        EXPECT_EQ(a->HourFont()->Color(), c.fonts) << c.style;
        EXPECT_EQ(a->AMPMFont()->Color(), c.fonts) << c.style;
        EXPECT_EQ(a->CenterPointOuterBorderColor(), clBlack) << c.style;
    }
    // The scheme reaches a look that no clock holds, as the time picker keeps one.
    TWatchAppearance loose;
    SetWatchComponentStyle(&loose, tsWindows7);
    EXPECT_EQ(loose.BackgroundColorTo(), TColor(0xFDF3EB));
    EXPECT_EQ(loose.BorderColor(), TColor(0xFBD6B8));
}

TEST(WatchAppearance, SettersNotifyOnChangeAndAssignCopiesEveryField)
{
    TWatchAppearance a;
    int changes = 0;
    a.OnChange = [&](TObject *) { ++changes; };
    a.SetBorderWidth(4);
    EXPECT_EQ(changes, 0) << "an unchanged value does not notify";
    a.SetBorderWidth(6);
    a.SetTickMarks(tmHours);
    a.HourFont()->SetSize(12);
    EXPECT_EQ(changes, 3);
    a.SetAMPMColor(clRed);
    a.SetAMPMBorderColor(clBlue);
    EXPECT_EQ(changes, 3) << "the box colours only store";

    TWatchAppearance b;
    b.SetSize(90);
    b.SetBackgroundColorTo(clAqua);
    b.SetSecondPointerShadow(clLime);
    b.SetBorderStyle(wbDoubleLine);
    b.SetRounding(9);
    b.SetAMPMColor(clYellow);
    b.SetMinuteMarkWidth(3);
    b.SetCenterPointOuterBorderColor(clMaroon);
    b.SetHourMarkStyle(hmsQuartDblLine);
    b.AMPMFont()->SetName(QStringLiteral("Courier"));
    TBitmap pic(3, 5);
    b.Picture()->SetGraphic(&pic);
    changes = 0;
    a.Assign(&b);
    EXPECT_EQ(a.Size(), 90);
    EXPECT_EQ(a.BackgroundColorTo(), clAqua);
    EXPECT_EQ(a.SecondPointerShadow(), clLime);
    EXPECT_EQ(a.BorderStyle(), wbDoubleLine);
    EXPECT_EQ(a.Rounding(), 9);
    EXPECT_EQ(a.AMPMColor(), clYellow);
    EXPECT_EQ(a.MinuteMarkWidth(), 3);
    EXPECT_EQ(a.BorderWidth(), 4);
    EXPECT_EQ(a.TickMarks(), tmAll);
    EXPECT_EQ(a.CenterPointOuterBorderColor(), clMaroon);
    EXPECT_EQ(a.HourMarkStyle(), hmsQuartDblLine);
    EXPECT_EQ(a.AMPMFont()->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(a.HourFont()->Size(), 8);
    ASSERT_NE(a.Picture()->Graphic(), nullptr);
    EXPECT_NE(a.Picture()->Graphic(), b.Picture()->Graphic()) << "the picture is copied";
    EXPECT_EQ(a.Picture()->Width(), 3);
    // The copy notifies through its last three fields, once each that changed.
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

} // namespace
