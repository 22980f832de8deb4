/*
 * Lays a dark oval on the ground point and then the glyph's picture over it. The fade scales both
 * shapes but changes only the shadow's opacity, so the glyph itself grows and shrinks instead of
 * turning transparent.
 */
#include "pet/desk/painting/find_painter.h"

#include "toolkit/canvas.h"
#include "toolkit/numbers.h"
#include "toolkit/text_images.h"

#include <cmath>

namespace pemmo::find_painter {

namespace {

constexpr double shadowOpacity = 0.3;
constexpr double shadowWidth = 1.7;
constexpr double shadowHeight = 0.52;
constexpr double footDrop = 0.12;
constexpr double glyphHeight = 1.9;

}

void paintFindAt(Canvas& canvas, TextImages& glyphs, std::string_view glyph, QPointF point, double size, double amount)
{
    const double k = clampTo(amount, 0.0, 1.0);
    if (!(k > 0.01) || !(size > 0))
        return;
    const double a = size * k;
    canvas.drawOval(QRectF(point.x() - shadowWidth * a / 2, point.y() - shadowHeight * a / 2, shadowWidth * a, shadowHeight * a),
        Paint::fill(withOpacity(0xFF000000, shadowOpacity * k)));
    const double height = glyphHeight * a;
    // The picture is asked for in device pixels; `scale` then brings whatever height it has back
    // to points.
    const QImage& image = glyphs.image(glyph, height * std::abs(canvas.transform().m11()));
    const double scale = height / image.height();
    const QSizeF drawn(image.width() * scale, height);
    // The picture's bottom edge rests a little below the point, inside the shadow.
    const QPointF foot(point.x(), point.y() + footDrop * a);
    canvas.drawImageRect(image, QRectF(image.rect()), QRectF(foot - QPointF(drawn.width() / 2, drawn.height()), drawn));
}

}
