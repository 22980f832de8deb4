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

}

void EyeGlow::strokeGlow(Canvas& canvas, const QPainterPath& path, Argb colour, double width)
{
    const Argb soft = withOpacity(colour, clampTo(alphaOf(colour) / 255.0 * 0.075, 0.0, 1.0));
    for (int n = strokes; n >= 1; --n)
        canvas.drawPath(path, Paint::stroke(soft, 2 * width * n / strokes, StrokeCap::butt, StrokeJoin::round));
}

void EyeGlow::paint(Canvas& canvas, const QPainterPath& path, Argb colour, double width)
{
    if (!(width > 0) || !std::isfinite(width) || path.isEmpty())
        return;
    const QTransform device = canvas.transform();
    const double scale = std::sqrt(std::abs(device.determinant()));
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    const QRectF bounds = path.boundingRect().adjusted(-width - 2, -width - 2, width + 2, width + 2);
    // Whole canvas units keep the outline's position within a pixel, so the picture
    // matches a direct drawing.
    const QPointF origin(std::floor(bounds.left()), std::floor(bounds.top()));
    const QPainterPath local = path.translated(-origin);
    const bool fresh = m_image.isNull() || colour != m_colour || width != m_width
        || std::abs(scale - m_scale) > scaleTolerance * m_scale || local != m_path;
    if (fresh) {
        const QSizeF size(std::ceil(bounds.right() - origin.x()), std::ceil(bounds.bottom() - origin.y()));
        const QSize pixels(static_cast<int>(std::ceil(size.width() * scale)),
            static_cast<int>(std::ceil(size.height() * scale)));
        if (pixels.isEmpty() || pixels.width() > 4096 || pixels.height() > 4096)
            return;
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        {
            Canvas offscreen(painter);
            strokeGlow(offscreen, local, colour, width);
        }
        painter.end();
        m_path = local;
        m_colour = colour;
        m_width = width;
        m_scale = scale;
    }
    const QRectF target(origin, QSizeF(m_image.width() / m_scale, m_image.height() / m_scale));
    canvas.drawImageRect(m_image, QRectF(m_image.rect()), target, Paint { .filter = FilterQuality::medium });
}

}
