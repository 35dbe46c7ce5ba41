/*
 * Turns a rectangle into a Qt ellipse region or rounded path that replaces the painter's clip;
 * without a painter nothing changes.
 */
#include "framework/graphics/ClipShapes.h"
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRegion>

namespace {
QRect qrectOf(const TRect &r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
} // namespace

void SetClipEllipse(TCanvas *Canvas, const TRect &R)
{
    if (QPainter *p = Canvas ? Canvas->Painter() : nullptr)
        p->setClipRegion(QRegion(qrectOf(R), QRegion::Ellipse), Qt::ReplaceClip);
}

void SetClipRoundRect(TCanvas *Canvas, const TRect &R, int W, int H)
{
    QPainter *p = Canvas ? Canvas->Painter() : nullptr;
    if (!p)
        return;
    QPainterPath path;
    // Qt takes radii, while W and H are full corner diameters: 16 x 10 gives 8 and 5.
    path.addRoundedRect(QRectF(qrectOf(R)), W / 2.0, H / 2.0);
    p->setClipPath(path, Qt::ReplaceClip);
}
