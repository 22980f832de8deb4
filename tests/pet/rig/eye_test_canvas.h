#pragma once

#include "toolkit/argb.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

// A plain round eye on a small image, for drawing what lies inside an eye before the
// layered eye exists: a dark face, a white eye of radius 100 at (120, 120), and the
// caller's drawing clipped to the eye.
namespace pemmo::eyetest {

inline constexpr Argb face = 0xFF1B212B;
inline constexpr Argb sclera = 0xFFFFFFFF;
inline constexpr QPointF centre(120, 120);
inline constexpr double radius = 100;

template<typename Draw>
QImage renderEye(Draw draw, Argb scleraColour = sclera)
{
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(face);
    QPainter painter(&image);
    {
        Canvas canvas(painter);
        QPainterPath eye;
        eye.addEllipse(centre, radius, radius);
        canvas.drawPath(eye, Paint::fill(scleraColour));
        const CanvasSave saved(canvas);
        canvas.clipPath(eye);
        draw(canvas);
    }
    painter.end();
    return image;
}

inline Argb at(const QImage& image, double x, double y)
{
    return image.pixel(static_cast<int>(x), static_cast<int>(y));
}

// Colours drawn with anti-aliasing or blending: equal within a few steps per component.
inline bool near(Argb a, Argb b, int tolerance = 3)
{
    return std::abs(alphaOf(a) - alphaOf(b)) <= tolerance && std::abs(redOf(a) - redOf(b)) <= tolerance
        && std::abs(greenOf(a) - greenOf(b)) <= tolerance && std::abs(blueOf(a) - blueOf(b)) <= tolerance;
}

}
