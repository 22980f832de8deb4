/*
 * Builds Qt brushes from colour stops. Stops given as plain colours first get even positions, then
 * take the same path as explicit ones: toStops clamps and orders them, and the factory wraps the
 * finished gradient in a brush. Sweeps alone run their stops backwards, because Qt turns the other
 * way. A radial brush can later be moved in place, keeping its stops.
 */
#include "toolkit/gradient.h"

#include "toolkit/numbers.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <numbers>
#include <vector>

namespace pemmo {

namespace {

enum class Direction { forward, reversed };

QGradientStops toStops(std::span<const GradientStop> stops, Direction direction)
{
    QGradientStops out;
    out.reserve(static_cast<qsizetype>(stops.size()));
    for (const GradientStop& s : stops) {
        const double p = clampTo(finiteOr(s.position, 0.0), 0.0, 1.0);
        switch (direction) {
        case Direction::forward:
            out.append({ p, toQColor(s.color) });
            break;
        case Direction::reversed:
            // Stops 0.2 A, 0.5 B, 0.5 C become 0.8 A, 0.5 B, 0.5 C. Reversing the list gives C, B,
            // A, so the hard edge at 0.5 is met from the other side, as the mirrored run needs.
            out.append({ 1.0 - p, toQColor(s.color) });
            break;
        }
    }
    // QGradient wants ascending positions; a stable sort keeps the order of equal ones
    // (which makes a hard edge), reversed for a reversed run.
    if (direction == Direction::reversed)
        std::reverse(out.begin(), out.end());
    std::stable_sort(out.begin(), out.end(), [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    // Without stops Qt would paint its default, black to white.
    if (out.isEmpty())
        out.append({ 0.0, QColor(Qt::transparent) });
    return out;
}

std::vector<GradientStop> evenStops(std::span<const Argb> colours)
{
    std::vector<GradientStop> stops;
    stops.reserve(colours.size());
    const std::size_t n = colours.size();
    // Three colours land at 0, 0.5 and 1. A single one is put at 0, as n - 1 would divide by zero.
    for (std::size_t i = 0; i < n; ++i)
        stops.push_back({ n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1), colours[i] });
    return stops;
}

}

Gradient Gradient::linear(QPointF from, QPointF to, std::span<const GradientStop> stops)
{
    QLinearGradient g(from, to);
    g.setStops(toStops(stops, Direction::forward));
    g.setSpread(QGradient::PadSpread);
    return Gradient(QBrush(g));
}

Gradient Gradient::radial(QPointF centre, double radius, std::span<const GradientStop> stops)
{
    QRadialGradient g(centre, std::max(0.0, finiteOr(radius, 0.0)));
    g.setStops(toStops(stops, Direction::forward));
    g.setSpread(QGradient::PadSpread);
    return Gradient(QBrush(g));
}

bool Gradient::moveRadial(QPointF centre, double radius)
{
    if (m_brush.style() != Qt::RadialGradientPattern || !m_brush.isDetached())
        return false;
    // Nothing else holds the brush's data, so changing its gradient changes only this one.
    auto* g = const_cast<QRadialGradient*>(static_cast<const QRadialGradient*>(m_brush.gradient()));
    // A gradient with a separate focal circle is left alone, since moving it would need a new
    // focal point and radius too.
    if (g->focalPoint() != g->center() || g->focalRadius() != 0)
        return false;
    g->setCenter(centre);
    // Setting the centre does not move the focal point. Left behind, it would skew the gradient
    // and make the next move fail the check above.
    g->setFocalPoint(centre);
    g->setRadius(std::max(0.0, finiteOr(radius, 0.0)));
    return true;
}

Gradient Gradient::radial(QPointF centre, double radius, QPointF focal, double focalRadius,
    std::span<const GradientStop> stops)
{
    QRadialGradient g(centre, std::max(0.0, finiteOr(radius, 0.0)), focal, std::max(0.0, finiteOr(focalRadius, 0.0)));
    g.setStops(toStops(stops, Direction::forward));
    g.setSpread(QGradient::PadSpread);
    return Gradient(QBrush(g));
}

Gradient Gradient::sweep(QPointF centre, std::span<const GradientStop> stops, double startAngleRad)
{
    // Qt's conical gradient turns counter-clockwise on screen from its angle (in degrees),
    // so position p clockwise is 1 - p counter-clockwise from the mirrored start angle.
    const double startDeg = -finiteOr(startAngleRad, 0.0) * 180.0 / std::numbers::pi;
    // A start of pi / 2, downwards on screen, becomes -90 degrees. Position 0.25 is then stored at
    // 0.75, which is 270 degrees counter-clockwise from there: pointing left, a quarter turn
    // clockwise from down.
    QConicalGradient g(centre, startDeg);
    g.setStops(toStops(stops, Direction::reversed));
    return Gradient(QBrush(g));
}

Gradient Gradient::linear(QPointF from, QPointF to, std::span<const Argb> evenly)
{
    // The temporary stops live until the call returns, and by then the gradient holds its own
    // list.
    return linear(from, to, evenStops(evenly));
}

Gradient Gradient::radial(QPointF centre, double radius, std::span<const Argb> evenly)
{
    return radial(centre, radius, evenStops(evenly));
}

Gradient Gradient::sweep(QPointF centre, std::span<const Argb> evenly, double startAngleRad)
{
    return sweep(centre, evenStops(evenly), startAngleRad);
}

}
