/*
 * Draws small charts into images, or grabs their widget, and judges the result pixel by pixel. The
 * places to look at come from the chart's own PointPosition, so the checks need no fixed pixel
 * coordinates but rely on the mapping and the drawing agreeing. The first tests look for blue and
 * red at chosen points; the later ones compare whole marker shapes or whole images with a
 * reference drawn by QPainter or by a second chart. Positions are asked for after a rendering at
 * the size being examined, since the mapping depends on it.
 */
#include "framework/charts/Chart.h"
#include "tests/common/TestSupport.h"
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {
// All three channels count: white also has a blue of 255, but its red of 255 rules it out.
bool isBlue(QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }
bool isRed(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
// A thin line may fall a pixel beside the rounded position.
bool redNear(const QImage &img, TPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (isRed(img.pixelColor(p.X + dx, p.Y + dy)))
                return true;
    return false;
}

// A blue circle Size pixels across, drawn as the chart's circle markers are.
QImage BlueCircle(int Size, QImage::Format Format, Qt::GlobalColor Ground)
{
    // Size is odd in the callers: a marker of pointer size 4 reaches 4 pixels each way from its
    // centre, so it is 2 * 4 + 1 = 9 across.
    QImage img(Size, Size, Format);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Ground);
    QPainter p(&img);
    // The default pen would add a black outline and make the shape a pixel larger.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::blue);
    p.drawEllipse(0, 0, Size, Size);
    return img;
}
} // namespace

TEST(Chart, RendersBluePointsAndRedLineOffscreen)
{
    TChart chart;
    chart.SetTitle("Observed and expected");
    chart.BottomAxis()->SetTitle("Sites");
    chart.LeftAxis()->SetTitle("Species");
    // The chart takes ownership of the series; the returned pointer is good for as long as the
    // chart keeps it.
    auto *points = chart.AddSeries(std::make_unique<TPointSeries>());
    auto *line = chart.AddSeries(std::make_unique<TLineSeries>());
    // No colour is set in this test, so the blue and red looked for below rest on these defaults.
    EXPECT_EQ(points->SeriesColor(), clBlue);
    EXPECT_EQ(line->SeriesColor(), clRed);
    const double xs[] = {1, 2, 3, 4, 5}, ys[] = {5, 9, 4, 12, 7};
    for (int i = 0; i < 5; ++i) {
        points->AddXY(xs[i], ys[i]);
        // The line runs from 3 at x = 1 to 11 at x = 5, so the lowest value on the left axis is
        // the line's and the highest, 12, is the points'.
        line->AddXY(xs[i], 2 * xs[i] + 1);
    }
    EXPECT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.SeriesList(0)->Count(), 5);

    QImage img = chart.RenderToImage(400, 300);
    ASSERT_EQ(img.size(), QSize(400, 300));
    // The automatic ranges cover the data.
    EXPECT_LT(chart.BottomAxis()->Minimum(), 1);
    EXPECT_GT(chart.BottomAxis()->Maximum(), 5);
    EXPECT_LT(chart.LeftAxis()->Minimum(), 3);
    EXPECT_GT(chart.LeftAxis()->Maximum(), 12);
    // Every point lands where its values map to, in blue; the line passes its midpoints in red.
    for (int i = 0; i < 5; ++i) {
        TPoint at = chart.PointPosition(0, xs[i], ys[i]);
        EXPECT_TRUE(isBlue(img.pixelColor(at.X, at.Y))) << i << " at " << at.X << "," << at.Y;
        // Halfway between two data points, where only the drawn segment can give red: for i = 0
        // that is (1.5, 4).
        TPoint mid = chart.PointPosition(1, xs[i] + 0.5, 2 * (xs[i] + 0.5) + 1);
        // The last point has no segment after it; its midpoint would be x = 5.5.
        if (i < 4) {
            EXPECT_TRUE(redNear(img, mid)) << i << " at " << mid.X << "," << mid.Y;
        }
    }
    // At x = 1.5 the line is at 4 and the nearest points are at 5 and 9, so a height of 11 is bare
    // ground.
    TPoint empty = chart.PointPosition(0, 1.5, 11);
    EXPECT_FALSE(isBlue(img.pixelColor(empty.X, empty.Y)));
    EXPECT_FALSE(redNear(img, empty));

    // Clear empties the series but keeps them in the chart, so points may still be used after it.
    chart.Clear();
    EXPECT_EQ(points->Count(), 0);
    // A minimum above the maximum is refused with an exception.
    EXPECT_THROW(chart.LeftAxis()->SetMinMax(5, 1), EInvalidOperation);
}

TEST(Chart, ControlPaintsItsChartWhenGrabbed)
{
    TChart chart;
    chart.SetBounds(0, 0, 320, 240);
    auto *points = chart.AddSeries(std::make_unique<TPointSeries>());
    auto *line = chart.AddSeries(std::make_unique<TLineSeries>());
    for (int x = 0; x <= 4; ++x) {
        points->AddXY(x, x % 2 ? 8 : 2);
        line->AddXY(x, 2 * x - 1);
    }
    QImage img = chart.Widget()->grab().toImage();
    ASSERT_EQ(img.size(), QSize(320, 240));
    for (int x = 0; x <= 4; ++x) {
        TPoint at = chart.PointPosition(0, x, x % 2 ? 8 : 2);
        EXPECT_TRUE(isBlue(img.pixelColor(at.X, at.Y))) << x;
    }
    // The line is 2x - 1, which gives 4 at 2.5 but 0 at 0.5, far below the 7 tested next.
    EXPECT_TRUE(redNear(img, chart.PointPosition(1, 2.5, 4)));
    EXPECT_FALSE(redNear(img, chart.PointPosition(1, 0.5, 7)));

    // A series change shows on the next paint.
    auto bluePixels = [](const QImage &im) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += isBlue(im.pixelColor(x, y));
        return n;
    };
    EXPECT_GT(bluePixels(img), 0);
    // The series stays in the chart without points, so the second grab must come from a new paint
    // and not from an earlier picture.
    points->Clear();
    EXPECT_EQ(bluePixels(chart.Widget()->grab().toImage()), 0);
}

TEST(Chart, PointsOutsideAFixedRangeAreNotDrawn)
{
    TChart chart;
    auto *points = chart.AddSeries(std::make_unique<TPointSeries>());
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->SetMinMax(0, 10);
    // Many points on one row inside the range, and one far outside it.
    for (int k = 0; k <= 20000; ++k) points->AddXY(1 + 8.0 * k / 20000, 5);
    points->AddXY(50, 50);
    QImage img = chart.RenderToImage(400, 300);
    for (double x : {1.0, 3.0, 9.0}) {
        TPoint at = chart.PointPosition(0, x, 5);
        EXPECT_TRUE(isBlue(img.pixelColor(at.X, at.Y))) << x;
    }
    TPoint below = chart.PointPosition(0, 5, 2);
    EXPECT_FALSE(isBlue(img.pixelColor(below.X, below.Y)));
    // Nothing blue beyond the plot's right edge (where x = 50 would map).
    TPoint edge = chart.PointPosition(0, 10, 10);
    int blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = edge.X + 2; x < img.width(); ++x) blue += isBlue(img.pixelColor(x, y));
    EXPECT_EQ(blue, 0);
}

TEST(Chart, MarkersTakeTheirSeriesShapeAndLinesShowThemOnlyWhenAsked)
{
    TChart chart;
    auto *points = static_cast<TPointSeries *>(chart.AddSeries(std::make_unique<TPointSeries>()));
    auto *line = static_cast<TLineSeries *>(chart.AddSeries(std::make_unique<TLineSeries>()));
    chart.BottomAxis()->SetMinMax(0, 10);
    chart.LeftAxis()->SetMinMax(0, 10);
    // Four pixels from the centre to each side, which the offsets of 4 below probe.
    points->SetPointerSize(4);
    points->AddXY(3, 5);
    line->SetLinePenWidth(1);
    line->SetLinePenStyle(psDot);
    line->AddXY(7, 2);  // a lone point: no line, only a marker if markers are shown
    line->AddXY(7, 2);

    // Square markers fill their corners; circles leave them.
    QImage img = chart.RenderToImage(400, 300);
    TPoint p = chart.PointPosition(0, 3, 5);
    EXPECT_TRUE(isBlue(img.pixelColor(p.X + 4, p.Y + 4)));
    // The image already taken does not change, so each change of style needs another rendering.
    points->SetPointerStyle(psCircle);
    img = chart.RenderToImage(400, 300);
    EXPECT_TRUE(isBlue(img.pixelColor(p.X, p.Y)));
    EXPECT_TRUE(isBlue(img.pixelColor(p.X + 4, p.Y)));
    // The corner lies about 5.7 pixels from the centre, outside a circle 9 pixels across, whereas
    // (4, 0) is inside it.
    EXPECT_FALSE(isBlue(img.pixelColor(p.X + 4, p.Y + 4)));

    // The fixed ranges keep this position valid for the image rendered after the markers are
    // switched on.
    TPoint q = chart.PointPosition(1, 7, 2);
    EXPECT_FALSE(isRed(img.pixelColor(q.X + 2, q.Y + 2)));
    line->SetPointerVisible(true);
    line->SetPointerSize(2);
    img = chart.RenderToImage(400, 300);
    EXPECT_TRUE(isRed(img.pixelColor(q.X + 2, q.Y + 2)));
}

TEST(ChartMarkers, ManyCirclesHaveTheShapeOfOneFilledCircle)
{
    TChart chart;
    auto *points = static_cast<TPointSeries *>(chart.AddSeries(std::make_unique<TPointSeries>()));
    // A step of 1.25 is 1/32 of each range, so with a plot over 288 pixels wide or high
    // neighbouring circles stay clear of each other and a 9 by 9 block holds one circle alone.
    chart.BottomAxis()->SetMinMax(0, 40);
    chart.LeftAxis()->SetMinMax(0, 40);
    points->SetPointerStyle(psCircle);
    points->SetPointerSize(4);
    for (int k = 1; k <= 30; ++k)
        points->AddXY(k * 1.25, 40 - k * 1.25);
    const QImage img = chart.RenderToImage(600, 500);

    const QImage ref = BlueCircle(9, QImage::Format_RGB32, Qt::white);
    // The first, a middle and the last point; the block compared starts 4 pixels left of and above
    // the centre.
    for (int k : {1, 15, 30}) {
        const TPoint c = chart.PointPosition(0, k * 1.25, 40 - k * 1.25);
        for (int dy = 0; dy < 9; ++dy)
            for (int dx = 0; dx < 9; ++dx)
                EXPECT_EQ(isBlue(img.pixelColor(c.X - 4 + dx, c.Y - 4 + dy)), isBlue(ref.pixelColor(dx, dy)))
                    << "point " << k << " at " << dx << "," << dy;
    }
}

// A chart drawn again after a change shows what a chart made anew with the same content shows.
TEST(ChartRedraw, ShowsWhatANewChartShows)
{
    // Builds the same content each time, the points as series 0 and the line as series 1, which
    // the changes below count on.
    const auto fill = [](TChart &c) {
        c.SetTitle("Observed");
        auto *points = static_cast<TPointSeries *>(c.AddSeries(std::make_unique<TPointSeries>()));
        points->SetPointerStyle(psCircle);
        points->SetPointerSize(2);
        auto *line = static_cast<TLineSeries *>(c.AddSeries(std::make_unique<TLineSeries>()));
        line->SetLinePenWidth(1);
        line->SetLinePenStyle(psDot);
        // Scatters the heights over 0 to 10: k = 1, 2, 3 give 4, 8, 1.
        for (int k = 0; k < 50; ++k) points->AddXY(k, (k * 37) % 11);
        line->AddXY(0, 1);
        line->AddXY(49, 9);
    };
    struct Case
    {
        const char *what;
        // Applied to several charts in turn, so a change may depend on nothing but the chart it is
        // given.
        std::function<void(TChart &)> change;
    };
    const Case cases[] = {
        {"nothing", [](TChart &) {}},
        {"points on a wider range",
         [](TChart &c) {
             c.SeriesList(0)->Clear();
             // x now reaches 9914.5 and y runs from -3000 to 3241, so both automatic ranges and
             // their labels must be worked out again.
             for (int k = 0; k < 80; ++k) c.SeriesList(0)->AddXY(k * 125.5, -3000 + k * k);
         }},
        {"line points", [](TChart &c) {
             c.SeriesList(1)->Clear();
             c.SeriesList(1)->AddXY(3, 10);
             c.SeriesList(1)->AddXY(20, 0);
             c.SeriesList(1)->AddXY(40, 5);
         }},
        {"chart title", [](TChart &c) { c.SetTitle("Simulated"); }},
        {"bottom axis title", [](TChart &c) { c.BottomAxis()->SetTitle("area"); }},
        {"left axis title", [](TChart &c) { c.LeftAxis()->SetTitle("range"); }},
        {"fixed range", [](TChart &c) { c.BottomAxis()->SetMinMax(-10, 10); }},
        {"series colour and title", [](TChart &c) {
             c.SeriesList(1)->SetSeriesColor(clGreen);
             c.SeriesList(0)->SetTitle("cloud");
         }},
        {"line pen", [](TChart &c) { static_cast<TLineSeries *>(c.SeriesList(1))->SetLinePenWidth(3); }},
        {"legend", [](TChart &c) { c.SetLegendVisible(true); }},
        {"series replaced", [](TChart &c) {
             // From here series 0 is the new line, and pointers to the old series are no longer
             // valid.
             c.RemoveAllSeries();
             c.AddSeries(std::make_unique<TLineSeries>())->AddXY(1, 2);
             c.SeriesList(0)->AddXY(5, 7);
         }},
    };
    for (const Case &cs : cases) {
        TChart drawn;
        fill(drawn);
        // Drawn before the change, so that anything the chart keeps from this rendering is out of
        // date when the change comes.
        drawn.RenderToImage(300, 300);
        cs.change(drawn);
        TChart fresh;
        fill(fresh);
        cs.change(fresh);
        // A new chart for each call, so the expected image never comes from a chart that was drawn
        // before.
        const auto freshImage = [&](int w, int h) {
            TChart c;
            fill(c);
            cs.change(c);
            return c.RenderToImage(w, h);
        };
        EXPECT_EQ(drawn.RenderToImage(300, 300), freshImage(300, 300)) << cs.what;
        // Once more unchanged, at another size, then back to the first.
        EXPECT_EQ(drawn.RenderToImage(300, 300), freshImage(300, 300)) << cs.what;
        EXPECT_EQ(drawn.RenderToImage(420, 260), freshImage(420, 260)) << cs.what;
        EXPECT_EQ(drawn.RenderToImage(300, 300), fresh.RenderToImage(300, 300)) << cs.what;
        // Both charts were last rendered at 300 by 300, so their positions can be compared.
        const TPoint a = drawn.PointPosition(0, 2, 3), b = fresh.PointPosition(0, 2, 3);
        EXPECT_EQ(a.X, b.X) << cs.what;
        EXPECT_EQ(a.Y, b.Y) << cs.what;
    }
}

// Thousands of overlapping circles leave the pixels that stamping each circle in turn leaves.
TEST(ChartMarkers, OverlappingCirclesLeaveThePixelsOfEachCircleStamped)
{
    TChart chart;
    auto *points = static_cast<TPointSeries *>(chart.AddSeries(std::make_unique<TPointSeries>()));
    chart.BottomAxis()->SetMinMax(0, 100);
    chart.LeftAxis()->SetMinMax(0, 100);
    points->SetPointerStyle(psCircle);
    points->SetPointerSize(2);
    // With the markers hidden and no points yet, this image holds just the background that the
    // stamps go on; the fixed ranges keep the plot in place once points are added.
    points->SetPointerVisible(false);
    const QImage bare = chart.RenderToImage(300, 300);
    // The remainders spread the points over 20 to 79.9 on both axes, k = 1 giving (31.9, 52.9).
    // They repeat every 600 steps, so each place is hit five times.
    for (int k = 0; k < 3000; ++k)
        points->AddXY(20 + (k * 7919 % 600) / 10.0, 20 + (k * 104729 % 600) / 10.0);
    points->AddXY(50, 50);
    points->AddXY(50, 50);
    points->SetPointerVisible(true);
    const QImage drawn = chart.RenderToImage(300, 300);

    // The transparent ground lets a stamp change only the pixels of its circle, not the corners of
    // its 5 by 5 square.
    const QImage stamp = BlueCircle(5, QImage::Format_ARGB32_Premultiplied, Qt::transparent);
    QImage expected = bare;
    {
        // The painter must end before the image is compared, hence the block. Painting detaches
        // expected from bare, which shares its pixels until then.
        QPainter p(&expected);
        for (int k = 0; k < points->Count(); ++k) {
            const TPoint at = chart.PointPosition(0, points->XValue(k), points->YValue(k));
            p.drawImage(at.X - 2, at.Y - 2, stamp);
        }
    }
    // Every pixel must match, so a stray mark away from the circles fails as well.
    EXPECT_EQ(drawn, expected);
}
