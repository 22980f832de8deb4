#include "pet/rig/eye_glow.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QPainter>

#include <cmath>

namespace pemmo {

namespace {

constexpr int strokes = 16;
// The drawing scale may drift this much before the picture is redrawn.
constexpr double scaleTolerance = 0.02;
// Device pixels an outline point may move in the eye's frame before the picture is redrawn:
// the glow is a soft halo several pixels wide, in which a pixel and a half does not show.
constexpr double shapeTolerance = 1.5;
// Share the eye's size may change before the stretched picture is redrawn.
constexpr double sizeTolerance = 0.1;

}

void EyeGlow::strokeGlow(Canvas& canvas, const QPainterPath& path, Argb colour, double width)
{
    const Argb soft = withOpacity(colour, clampTo(alphaOf(colour) / 255.0 * 0.075, 0.0, 1.0));
    for (int n = strokes; n >= 1; --n)
        canvas.drawPath(path, Paint::stroke(soft, 2 * width * n / strokes, StrokeCap::butt, StrokeJoin::round));
}

bool EyeGlow::sameShape(const QPainterPath& a, const QPainterPath& b, double tolerance)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element& p = a.elementAt(i);
        const QPainterPath::Element& q = b.elementAt(i);
        if (p.type != q.type || !(std::abs(p.x - q.x) < tolerance) || !(std::abs(p.y - q.y) < tolerance))
            return false;
    }
    return true;
}

void EyeGlow::paint(Canvas& canvas, const QPainterPath& path, Argb colour, double width, const Frame& eye)
{
    const double hw = eye.half.width();
    const double hh = eye.half.height();
    if (!(width > 0) || !std::isfinite(width) || path.isEmpty() || !(hw > 0) || !(hh > 0))
        return;
    const QTransform device = canvas.transform();
    const double scale = std::sqrt(std::abs(device.determinant()));
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    m_local = QTransform::fromScale(1 / hw, 1 / hh).map(path.translated(-eye.centre));
    // The shape tolerance in the eye frame's units.
    const double tolerance = shapeTolerance / (scale * std::max(hw, hh));
    const bool fresh = m_image.isNull() || colour != m_colour || !(std::abs(width - m_width) * scale < shapeTolerance)
        || std::abs(scale - m_scale) > scaleTolerance * m_scale || std::abs(hw / m_half.width() - 1) > sizeTolerance
        || std::abs(hh / m_half.height() - 1) > sizeTolerance || !sameShape(m_local, m_path, tolerance);
    if (fresh) {
        const QPainterPath outline = path.translated(-eye.centre);
        const QRectF bounds = outline.boundingRect().adjusted(-width - 2, -width - 2, width + 2, width + 2);
        // Whole canvas units keep the outline's position within a pixel where it is made,
        // so the picture matches a direct drawing there.
        const QPointF corner(std::floor(eye.centre.x() + bounds.left()), std::floor(eye.centre.y() + bounds.top()));
        const QPointF offset = corner - eye.centre;
        const QSizeF size(std::ceil(bounds.right() - offset.x()), std::ceil(bounds.bottom() - offset.y()));
        const QSize pixels(static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale)));
        if (pixels.isEmpty() || pixels.width() > 4096 || pixels.height() > 4096)
            return;
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(-offset);
        {
            Canvas offscreen(painter);
            strokeGlow(offscreen, outline, colour, width);
        }
        painter.end();
        m_path = m_local;
        m_half = eye.half;
        m_offset = offset;
        m_colour = colour;
        m_width = width;
        m_scale = scale;
        ++m_redraws;
    }
    // The picture stretched to the eye's size of the moment, around its centre.
    const double sx = hw / m_half.width();
    const double sy = hh / m_half.height();
    const QRectF target(eye.centre + QPointF(m_offset.x() * sx, m_offset.y() * sy),
        QSizeF(m_image.width() / m_scale * sx, m_image.height() / m_scale * sy));
    canvas.drawImageRect(m_image, QRectF(m_image.rect()), target, Paint { .filter = FilterQuality::medium });
}

}
