/*
 * Keeps the data of chart series and paints it through Qt Charts, on the control's canvas or into
 * an image. Each change to a series gives it a new version number and invalidates its chart. Draw
 * then compares the present state with what the QChart was built from: a different look means a
 * rebuild, while new points alone are copied in by update. Axis ranges are set next, the scene is
 * rendered, and markers are painted over it directly from the series. PointPosition depends on the
 * chart and origin left by the last Draw, so it has to come after one.
 */
#include "framework/charts/Chart.h"
#include "framework/controls/Accessibility.h"
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QScatterSeries>
#include <QTransform>
#include <QValueAxis>
#include <cmath>
#include <vector>

namespace {

// The first number handed out is 1, so the 0 a series starts with never equals an issued version.
uint64_t nextVersion()
{
    static uint64_t last = 0;
    return ++last;
}

} // namespace

int TChartSeries::AddXY(double X, double Y, const QString &Label)
{
    x_.push_back(X);
    y_.push_back(Y);
    labels_.push_back(Label);
    changed();
    return Count() - 1;
}

// Order holds indexes into X and Y, so each must be valid for both. With X = {5, 6, 7} and Order =
// {2, 0}, the values 7 and then 5 are appended.
void TChartSeries::AddXYs(std::span<const double> X, std::span<const double> Y, std::span<const int32_t> Order)
{
    x_.reserve(x_.size() + Order.size());
    y_.reserve(y_.size() + Order.size());
    // Gives the new points empty labels, which keeps labels_ as long as x_ and y_.
    labels_.resize(labels_.size() + Order.size());
    for (int32_t k : Order) {
        x_.push_back(X[size_t(k)]);
        y_.push_back(Y[size_t(k)]);
    }
    changed();
}

void TChartSeries::Clear()
{
    x_.clear();
    y_.clear();
    labels_.clear();
    changed();
}

// The version tells update that the points must be copied again. A series not yet added to a chart
// has no chart_ and only takes the new number.
void TChartSeries::changed()
{
    version_ = nextVersion();
    if (chart_)
        chart_->Invalidate();
}

void TChartAxis::SetMinMax(double Min, double Max)
{
    // Written as a negation so that a NaN bound is refused too, since any comparison with NaN is
    // false. Equal bounds pass, and Draw widens them.
    if (!(Min <= Max))
        throw EInvalidOperation(QStringLiteral("Axis minimum %1 is greater than maximum %2").arg(Min).arg(Max));
    min_ = Min;
    max_ = Max;
    automatic_ = false;
}

TChart::TChart(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetColor(clWhite);
}

TChart::~TChart()
{
    // A scene deletes the items still in it when it is destroyed, and scene_ goes before chart_,
    // being declared after it. Taking the chart out leaves its deletion to chart_ alone.
    if (scene_ && chart_)
        scene_->removeItem(chart_.get());
}

void TChart::SetTitle(const QString &v)
{
    title_ = v;
    // A reader tells the charts of one page apart by their titles.
    SetAccessibleName(this, v.trimmed());
    Invalidate();
}

void TChart::SetLegendVisible(bool v)
{
    legend_ = v;
    Invalidate();
}

// Series must not be null. The returned pointer stays valid until RemoveAllSeries or the end of
// the chart.
TChartSeries *TChart::AddSeries(std::unique_ptr<TChartSeries> Series)
{
    Series->chart_ = this;
    // A new series may get the address of a deleted one and look the same, which SameLook cannot
    // tell apart. The fresh version still makes update replace the points.
    Series->version_ = nextVersion();
    series_.push_back(std::move(Series));
    Invalidate();
    return series_.back().get();
}

// Deletes the series, so pointers obtained from AddSeries or SeriesList end here. The pointers
// left in built_ are only compared, not followed.
void TChart::RemoveAllSeries()
{
    series_.clear();
    Invalidate();
}

void TChart::Clear()
{
    for (auto &s : series_)
        s->Clear();
}

void TChart::Paint()
{
    Draw(Canvas(), ClientRect());
}

namespace {

// Range of the data along one axis, widened a little so that points are not on the frame.
std::pair<double, double> dataRange(const std::vector<std::unique_ptr<TChartSeries>> &series, bool xAxis)
{
    // Starting from an inverted range means lo > hi holds afterwards only if no finite value was
    // found. NaN and infinite values are passed over, as they would spoil the range.
    double lo = INFINITY, hi = -INFINITY;
    for (const auto &s : series)
        for (int i = 0; i < s->Count(); ++i) {
            double v = xAxis ? s->XValue(i) : s->YValue(i);
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    if (lo > hi)
        return {0, 1};
    // A single distinct value gets one unit on either side, so 7 gives 6 to 8.
    if (lo == hi)
        return {lo - 1, hi + 1};
    // Five percent of the span goes on each side: data from 0 to 100 gives an axis from -5 to 105.
    double pad = (hi - lo) * 0.05;
    return {lo - pad, hi + pad};
}

} // namespace

// Any series that is not a TPointSeries counts as a line. The pen values 2 and psSolid stand in
// for a series without a pen, so that the comparison has something steady to compare.
TChart::TBuiltSeries TChart::TBuiltSeries::Of(const TChartSeries *S)
{
    const auto *line = dynamic_cast<const TLineSeries *>(S);
    return {S, S->version_, S->Title(), S->SeriesColor(), !dynamic_cast<const TPointSeries *>(S),
            line ? line->LinePenWidth() : 2, line ? line->LinePenStyle() : psSolid};
}

// Versions are left out on purpose: a change of points alone needs update, not a rebuild. The size
// check comes first because the loop indexes built_ by the positions in series_.
bool TChart::sameBuild() const
{
    if (!chart_ || built_.size() != series_.size() || builtTitle_ != title_ || builtLegend_ != legend_ ||
        builtXTitle_ != bottom_.title_ || builtYTitle_ != left_.title_)
        return false;
    for (size_t i = 0; i < series_.size(); ++i)
        if (!built_[i].SameLook(TBuiltSeries::Of(series_[i].get())))
            return false;
    return true;
}

namespace {

QList<QPointF> pointsOf(const TChartSeries &s)
{
    QList<QPointF> points;
    points.reserve(s.Count());
    for (int i = 0; i < s.Count(); ++i)
        points.append(QPointF(s.XValue(i), s.YValue(i)));
    return points;
}

} // namespace

void TChart::rebuild()
{
    // The old chart leaves the scene before the assignment below deletes it.
    if (scene_ && chart_)
        scene_->removeItem(chart_.get());
    chart_ = std::make_unique<QChart>();
    built_.clear();
    QChart *c = chart_.get();
    c->setTitle(title_);
    c->legend()->setVisible(legend_);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    auto *ax = new QValueAxis;
    auto *ay = new QValueAxis;
    ax->setTitleText(bottom_.title_);
    ay->setTitleText(left_.title_);
    // The chart owns the axes from here on, so xAxis_ and yAxis_ are good only until the next
    // rebuild.
    c->addAxis(ax, Qt::AlignBottom);
    c->addAxis(ay, Qt::AlignLeft);
    xAxis_ = ax;
    yAxis_ = ay;
    // Series go into built_ and into the chart in the order of series_. update, Draw and
    // PointPosition rely on one index meaning the same series in all three.
    for (const auto &s : series_) {
        const TBuiltSeries &b = built_.emplace_back(TBuiltSeries::Of(s.get()));
        QXYSeries *qs = nullptr;
        if (!b.Line) {
            // Only the axes: Draw paints the markers itself, since a scatter series makes one
            // scene item per point and thousands of points would take seconds to draw.
            auto *sc = new QScatterSeries;
            sc->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            sc->setColor(ColorToQColor(s->SeriesColor()));
            qs = sc;
        } else {
            auto *ls = new QLineSeries;
            QPen pen(ColorToQColor(s->SeriesColor()));
            pen.setWidth(b.PenWidth);
            pen.setStyle(PenStyleToQt(b.PenStyle));
            ls->setPen(pen);
            qs = ls;
            qs->replace(pointsOf(*s));
        }
        qs->setName(s->Title());
        // The series must be in the chart before an axis can be attached to it. Without the axes,
        // mapToPosition would not follow the ranges that Draw sets.
        c->addSeries(qs);
        qs->attachAxis(ax);
        qs->attachAxis(ay);
    }
    builtTitle_ = title_;
    builtLegend_ = legend_;
    builtXTitle_ = bottom_.title_;
    builtYTitle_ = left_.title_;
    if (!scene_)
        scene_ = std::make_unique<QGraphicsScene>();
}

// Call only after sameBuild has returned true, as built_ and the chart's series are then parallel
// to series_. The cast holds because rebuild creates nothing but QXYSeries descendants.
void TChart::update()
{
    // Only lines hold their points in the chart; markers are drawn from the series.
    for (size_t i = 0; i < series_.size(); ++i) {
        TBuiltSeries &b = built_[i];
        if (b.Version == series_[i]->version_)
            continue;
        b.Version = series_[i]->version_;
        if (b.Line)
            static_cast<QXYSeries *>(chart_->series().at(qsizetype(i)))->replace(pointsOf(*series_[i]));
    }
}

QImage TChart::RenderToImage(int Width, int Height)
{
    // Zero or negative sizes become one pixel, since an empty image could not be painted on.
    QImage img(std::max(1, Width), std::max(1, Height), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TCanvas canvas;
    canvas.AttachPainter(&p);
    // This is an ordinary Draw, so PointPosition afterwards answers in the coordinates of this
    // image.
    Draw(&canvas, Rect(0, 0, img.width(), img.height()));
    canvas.DetachPainter();
    return img;
}

// Without an active painter or with an empty rectangle nothing happens, and the results of the
// previous drawing stay as they were.
void TChart::Draw(TCanvas *Canvas, const TRect &R)
{
    QPainter *p = Canvas ? Canvas->Painter() : nullptr;
    if (!p || !p->isActive() || R.IsEmpty())
        return;
    const bool fresh = !sameBuild();
    if (fresh)
        rebuild();
    else
        update();
    auto [x0, x1] = bottom_.automatic_ ? dataRange(series_, true) : std::make_pair(bottom_.min_, bottom_.max_);
    auto [y0, y1] = left_.automatic_ ? dataRange(series_, false) : std::make_pair(left_.min_, left_.max_);
    // An axis needs some length: a fixed range of 5 to 5 is drawn as 5 to 6.
    if (x0 == x1) x1 = x0 + 1;
    if (y0 == y1) y1 = y0 + 1;
    xAxis_->setRange(x0, x1);
    yAxis_->setRange(y0, y1);
    // Minimum and Maximum thus report the range actually drawn, while a fixed axis keeps the
    // bounds it was given.
    if (bottom_.automatic_) { bottom_.min_ = x0; bottom_.max_ = x1; }
    if (left_.automatic_) { left_.min_ = y0; left_.max_ = y1; }
    // Only a rebuilt chart has to be added; otherwise it is still in the scene from an earlier
    // draw.
    if (fresh)
        scene_->addItem(chart_.get());
    chart_->setGeometry(0, 0, R.Width(), R.Height());
    // A changed range or size lays the chart out again now, not on a later event.
    if (QGraphicsLayout *layout = chart_->layout())
        layout->activate();
    scene_->setSceneRect(0, 0, R.Width(), R.Height());
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    // Source and target have the same size, so the chart is moved to R without scaling. This lets
    // marker positions be found by adding the corner of R.
    scene_->render(p, QRectF(R.Left, R.Top, R.Width(), R.Height()), QRectF(0, 0, R.Width(), R.Height()));
    // Markers: filled squares or circles of 2 * PointerSize + 1 pixels in the plot area.
    const QRectF plot = chart_->plotArea().translated(R.Left, R.Top);
    p->setClipRect(plot);
    p->setPen(Qt::NoPen);
    for (size_t i = 0; i < series_.size(); ++i) {
        const TChartSeries *s = series_[i].get();
        if (!s->PointerVisible() || s->Count() == 0) continue;
        QAbstractSeries *qs = chart_->series().at(int(i));
        const QColor color = ColorToQColor(s->SeriesColor());
        p->setBrush(color);
        // A PointerSize of 4 gives a side of 9 pixels, with the data point on the middle one.
        const int half = s->PointerSize();
        const int side = 2 * half + 1;
        const bool circle = s->PointerStyle() == psCircle;
        // Thousands of circles are stamped from one drawn circle; the same pixels, far quicker.
        // Only where the painter maps pixels one to one.
        QImage stamp;
        if (circle && p->transform().type() <= QTransform::TxTranslate && p->device()->devicePixelRatio() == 1 &&
            s->Count() > 16) {
            stamp = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            stamp.fill(Qt::transparent);
            QPainter sp(&stamp);
            sp.setPen(Qt::NoPen);
            sp.setBrush(color);
            sp.drawEllipse(0, 0, side, side);
        }
        // A stamp whose pixels are all either covered or clear leaves the same pixels however
        // often its copies overlap: the copies are gathered in one image, painted once.
        std::vector<QPoint> covered;
        QRgb ink = 0;
        const QTransform &t = p->transform();
        // Gathering copies equals painting them one by one only with plain source-over blending,
        // full opacity and whole-pixel offsets.
        if (!stamp.isNull() && p->compositionMode() == QPainter::CompositionMode_SourceOver && p->opacity() == 1 &&
            t.dx() == std::trunc(t.dx()) && t.dy() == std::trunc(t.dy())) {
            bool binary = true;
            for (int sy = 0; sy < side && binary; ++sy)
                for (int sx = 0; sx < side && binary; ++sx) {
                    const QRgb px = stamp.pixel(sx, sy);
                    if (qAlpha(px) == 0) continue;
                    // Each covered pixel must be opaque and of the same colour as the first. A
                    // translucent colour fails, because overlapping copies would darken; the stamp
                    // is then painted point by point below.
                    binary = qAlpha(px) == 255 && (covered.empty() || px == ink);
                    ink = px;
                    covered.emplace_back(sx, sy);
                }
            if (!binary) covered.clear();
        }
        if (!covered.empty()) {
            // The margin of one marker side leaves room for markers that straddle the plot's edge.
            // The clip set above trims what lies outside.
            const QRect area = plot.toAlignedRect().adjusted(-side, -side, side, side);
            QImage gathered(area.size(), QImage::Format_ARGB32_Premultiplied);
            gathered.fill(Qt::transparent);
            const int w = gathered.width(), h = gathered.height();
            const auto bpl = qsizetype(gathered.bytesPerLine() / sizeof(QRgb));
            QRgb *bits = reinterpret_cast<QRgb *>(gathered.bits());
            std::vector<qsizetype> offsets;
            // Turns each covered pixel into a distance from the stamp's top left corner: with rows
            // of 100 pixels, the pixel (3, 2) becomes 203.
            for (const QPoint &c : covered) offsets.push_back(c.y() * bpl + c.x());
            for (int k = 0; k < s->Count(); ++k) {
                if (!std::isfinite(s->XValue(k)) || !std::isfinite(s->YValue(k))) continue;
                const TPoint centre = pixelOf(qs, s->XValue(k), s->YValue(k), TPoint(R.Left, R.Top));
                // The stamp's corner within the gathered image: centre 50, half 4 and area
                // starting at 20 give 26.
                const int x0 = centre.X - half - area.left(), y0 = centre.Y - half - area.top();
                // Skips stamps wholly outside. At x0 = -side the last column would be -1, just off
                // the image.
                if (x0 <= -side || y0 <= -side || x0 >= w || y0 >= h) continue;
                // A stamp wholly inside needs no check per pixel. One that crosses the edge takes
                // the loop below, which tests each pixel before writing.
                if (x0 >= 0 && y0 >= 0 && x0 + side <= w && y0 + side <= h) {
                    QRgb *at = bits + y0 * bpl + x0;
                    for (const qsizetype o : offsets) at[o] = ink;
                    continue;
                }
                for (const QPoint &c : covered) {
                    const int gx = x0 + c.x(), gy = y0 + c.y();
                    if (gx >= 0 && gy >= 0 && gx < w && gy < h) bits[gy * bpl + gx] = ink;
                }
            }
            p->drawImage(area.topLeft(), gathered);
            continue;
        }
        // Reached by squares, by few circles, and by circles whose stamp could not be gathered.
        for (int k = 0; k < s->Count(); ++k) {
            if (!std::isfinite(s->XValue(k)) || !std::isfinite(s->YValue(k))) continue;
            const TPoint centre = pixelOf(qs, s->XValue(k), s->YValue(k), TPoint(R.Left, R.Top));
            const int x = centre.X, y = centre.Y;
            if (!stamp.isNull())
                p->drawImage(x - half, y - half, stamp);
            else if (circle)
                p->drawEllipse(x - half, y - half, side, side);
            else
                p->drawRect(x - half, y - half, side, side);
        }
    }
    p->restore();
    origin_ = TPoint(R.Left, R.Top);
}

TPoint TChart::PointPosition(int SeriesIndex, double X, double Y) const
{
    // Counts the series of the built chart, not series_, so a series added since the last drawing
    // is refused until the next one.
    if (!chart_ || SeriesIndex < 0 || SeriesIndex >= int(chart_->series().size()))
        throw EInvalidOperation(QStringLiteral("The chart has not been drawn with series %1").arg(SeriesIndex));
    return pixelOf(chart_->series().at(SeriesIndex), X, Y, origin_);
}

// Rounds to the nearest pixel before adding the origin: a position of 12.6 with the origin at 100
// gives 113.
TPoint TChart::pixelOf(QAbstractSeries *Series, double X, double Y, TPoint Origin) const
{
    const QPointF pt = chart_->mapToPosition(QPointF(X, Y), Series);
    return TPoint(Origin.X + int(std::lround(pt.x())), Origin.Y + int(std::lround(pt.y())));
}
