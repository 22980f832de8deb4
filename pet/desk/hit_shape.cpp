#include "pet/desk/hit_shape.h"

#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Below this many degrees the drawing is laid unturned.
constexpr double straightDeg = 0.01;

}

HitShape HitShape::measure(const Painter& paint, double size, double reach)
{
    HitShape shape;
    if (!paint || !std::isfinite(size) || !std::isfinite(reach) || !(size > 0) || !(reach > 0))
        return shape;
    const double cell = std::max(cellPt, 2 * reach / mostCells);
    // Even, so that the square's centre lies on a cell's corner and an upright shape is laid
    // cell for cell.
    const int across = 2 * std::clamp(static_cast<int>(std::ceil(reach / cell)), 1, mostCells / 2);
    QImage image(across, across, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return shape;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        canvas.scale(1 / cell);
        const double half = across * cell / 2;
        canvas.translate(half - size / 2, half - size / 2);
        paint(canvas);
        canvas.end();
    }
    shape.m_cells = CoveredPixels(opaqueRegion(image, {}, inkedAlpha));
    shape.m_across = across;
    shape.m_cell = cell;
    shape.m_size = size;
    return shape;
}

void HitShape::lay(double tiltDeg, std::vector<QRectF>& out) const
{
    out.clear();
    if (isEmpty())
        return;
    // Cells counted from the square's centre, which lies on a cell's corner: each laid cell
    // is inked where its centre, turned back, falls on an inked cell of the drawing.
    const double middle = m_across / 2.0;
    QTransform turn = QTransform::fromTranslate(-middle, -middle);
    if (std::isfinite(tiltDeg) && std::abs(tiltDeg) >= straightDeg)
        turn *= QTransform().rotate(tiltDeg);
    const QRegion laid = m_cells.turned(turn);
    if (static_cast<std::size_t>(laid.rectCount()) > mostRects)
        return;
    const QPointF centre(m_size / 2, m_size / 2);
    for (const QRect& cells : laid)
        out.emplace_back(centre.x() + cells.x() * m_cell, centre.y() + cells.y() * m_cell, cells.width() * m_cell,
            cells.height() * m_cell);
}

const std::vector<QRectF>& KeptHitShape::rects(const Look& look, double tiltDeg, const std::function<HitShape()>& measure)
{
    const double tilt = std::isfinite(tiltDeg) ? tiltDeg : 0.0;
    if (m_look != look) {
        m_look = look;
        m_shape = measure ? measure() : HitShape();
        m_tiltDeg = tilt;
        m_shape.lay(tilt, m_rects);
    } else if (std::abs(tilt - m_tiltDeg) >= turnStepDeg || (tilt == 0 && m_tiltDeg != 0)) {
        // Back upright, it is laid upright, cell for cell.
        m_tiltDeg = tilt;
        m_shape.lay(tilt, m_rects);
    }
    return m_rects;
}

}
