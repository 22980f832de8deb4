/*
 * Builds outlines as painter paths and paints them onto a canvas with one shared lighting rule. A
 * caller usually gets a path from one of the shape builders and hands it to `paintShape`, which
 * lays the shaded body through `fillShaded` and then the outline through `strokeLine`. Smooth
 * shapes go through a spline, cornered ones through a polygon rounder, and tubes are sampled into
 * short straight steps. The functions keep no state between calls, so the order of calls on the
 * canvas decides the result: ink goes down before its shape, and fades come after what they erase.
 */
#include "paint_kit.h"

#include "toolkit/canvas.h"
#include "toolkit/gradient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace pemmo::art {

namespace {

constexpr double pi = std::numbers::pi;

// Everything outside `hole`, far enough out to cover a blur around `shape`.
QPainterPath outside(const QPainterPath& shape, const QPainterPath& hole, double margin)
{
    QPainterPath all;
    all.addRect(shape.boundingRect().adjusted(-margin, -margin, margin, margin));
    return all.subtracted(hole);
}

// The direction turned a quarter: heading right, (1, 0), gives (0, 1), which is down on the
// canvas. A direction of almost no length gives zero rather than a division by zero.
QPointF unitNormal(QPointF d)
{
    const double length = std::hypot(d.x(), d.y());
    return length < 1e-9 ? QPointF(0, 0) : QPointF(-d.y(), d.x()) / length;
}

}

void fillShaded(Canvas& canvas, const QPainterPath& shape, const Palette& palette, const Shading& shading)
{
    const QRectF box = shape.boundingRect();
    const double size = std::min(box.width(), box.height());
    const double reach = std::hypot(box.width(), box.height()) / 2;
    // The bright centre sits 16.5% of the width left of the middle and 24.9% of the height above
    // it. For a 200 by 100 box the gradient's radius is about 151 and the far corner about 153
    // away, so full shade is reached just at that corner.
    const QPointF lit = box.center() + QPointF(towardLight.x() * box.width(), towardLight.y() * box.height()) * 0.3;
    const std::array<GradientStop, 3> stops { {
        { 0.0, palette.light },
        { 0.5, palette.base },
        { 1.0, palette.shade },
    } };
    const Gradient body = Gradient::radial(lit, reach * 1.35, stops);
    canvas.drawPath(shape, shading.gradient ? Paint { .color = 0xFF000000, .shader = &body } : Paint::fill(palette.base));

    // The shadow, rim and sheen are blurred and spill past the edge, so the clip holds them inside
    // the shape until the function returns.
    const CanvasSave saved(canvas);
    canvas.clipPath(shape);
    const double depth = shading.depth * size;
    if (shading.core > 0) {
        // Moving the hole toward the light uncovers a band on the far side, which the clip then
        // trims to the shape. With a smaller side of 324 and a depth of 0.16, the hole moves about
        // 28.5 left and 43 up.
        const QPainterPath far = outside(shape, shape.translated(towardLight * depth), 3 * depth);
        canvas.drawPath(far, Paint { .color = withOpacity(palette.shade, shading.core), .blurSigma = depth * shading.softness });
    }
    if (shading.rim > 0) {
        // The same trick the other way and half as far, which leaves a thinner band on the lit
        // side.
        const QPainterPath near = outside(shape, shape.translated(-towardLight * depth * 0.5), 3 * depth);
        canvas.drawPath(near, Paint { .color = withOpacity(palette.light, shading.rim), .blurSigma = depth * 0.3 });
    }
    if (shading.sheen > 0) {
        const QPointF at = box.center()
            + QPointF(towardLight.x() * box.width(), towardLight.y() * box.height()) * 0.3;
        const CanvasSave turned(canvas);
        canvas.translate(at);
        canvas.rotate(-0.6);
        const double rx = box.width() * 0.16;
        const double ry = box.height() * 0.08;
        canvas.drawOval(QRectF(-rx, -ry, 2 * rx, 2 * ry),
            Paint { .color = withOpacity(0xFFFFFFFF, shading.sheen), .blurSigma = std::min(rx, ry) * 0.6 });
    }
}

void paintShape(Canvas& canvas, const QPainterPath& shape, const Palette& palette, double lineWidth,
    const Shading& shading)
{
    fillShaded(canvas, shape, palette, shading);
    // The stroke is centred on the edge, so half of it lies outside the shape; it must come after
    // the fill, which would cover the inner half. A width of zero leaves the outline out.
    if (lineWidth > 0)
        strokeLine(canvas, shape, palette.line, lineWidth);
}

void strokeLine(Canvas& canvas, const QPainterPath& path, Argb color, double width)
{
    canvas.drawPath(path, Paint::stroke(color, width, StrokeCap::round, StrokeJoin::round));
}

void inkBehind(Canvas& canvas, const QPainterPath& shape, Argb ink, double width)
{
    canvas.drawPath(shape, Paint::fill(ink));
    // A stroke reaches half its width to each side, so it is doubled to stand out by `width`. The
    // inner half is hidden once the shape is filled on top.
    strokeLine(canvas, shape, ink, 2 * width);
}

void fadeToward(Canvas& canvas, QPointF root, double inner, double outer)
{
    // `outer` must be above zero. With `inner` 10 and `outer` 40 the share is 0.25, and at
    // distance 25 half of the paint is left.
    const double share = std::clamp(inner / outer, 0.0, 1.0);
    const std::array<GradientStop, 3> stops { {
        { 0.0, 0xFF000000 },
        { share, 0xFF000000 },
        { 1.0, 0x00000000 },
    } };
    const Gradient erase = Gradient::radial(root, outer, stops);
    // The dstOut blend removes what is already there by the alpha of the gradient, whose colour
    // doesn't matter. It acts on all earlier paint under the circle, not just the last shape.
    canvas.drawCircle(root, outer, Paint { .color = 0xFF000000, .blend = BlendMode::dstOut, .shader = &erase });
}

void fadeAlong(Canvas& canvas, QPointF from, QPointF to)
{
    const std::array<GradientStop, 2> stops { { { 0.0, 0x00000000 }, { 1.0, 0xFF000000 } } };
    const Gradient erase = Gradient::linear(from, to, stops);
    // Far larger than a picture, so that the part beyond `to` is erased as well as the strip
    // between the two points.
    const QRectF everything(-1e5, -1e5, 2e5, 2e5);
    canvas.drawRect(everything, Paint { .color = 0xFF000000, .blend = BlendMode::dstOut, .shader = &erase });
}

void softSpot(Canvas& canvas, const QRectF& spot, Argb color, double blur)
{
    canvas.drawOval(spot, Paint { .color = color, .blurSigma = blur });
}

Argb mix(Argb from, Argb to, double t)
{
    // Adding 0.5 before the cut to int rounds to the nearest: halfway from 0 to 255 gives 128. `t`
    // is not clamped, so it has to stay within 0..1.
    const auto channel = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
    return argbOf(channel(alphaOf(from), alphaOf(to)), channel(redOf(from), redOf(to)),
        channel(greenOf(from), greenOf(to)), channel(blueOf(from), blueOf(to)));
}

void paintSparkle(Canvas& canvas, QPointF at, double size, Argb color)
{
    QPainterPath path(at + QPointF(0, -size));
    // With the centre as control point each side bows inward: for size 8, the side from top to
    // right passes 2 right of and 2 above the centre.
    for (const QPointF tip : { QPointF(size, 0), QPointF(0, size), QPointF(-size, 0), QPointF(0, -size) })
        path.quadTo(at, at + tip);
    canvas.drawPath(path, Paint::fill(color));
}

QPainterPath smoothClosed(std::span<const QPointF> p, double tension)
{
    QPainterPath path;
    const std::size_t n = p.size();
    if (n < 3)
        return path;
    path.moveTo(p[0]);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = p[(i + n - 1) % n];
        const QPointF b = p[i];
        const QPointF c = p[(i + 1) % n];
        const QPointF d = p[(i + 2) % n];
        // Each control point lies a sixth of the way along the chord between its point's
        // neighbours. With `a` at (-6, 0), `b` at (0, 0) and `c` at (6, 6) the first is (2, 1); a
        // tension of 0 gives straight lines.
        path.cubicTo(b + (c - a) * (tension / 6), c - (d - b) * (tension / 6), c);
    }
    path.closeSubpath();
    return path;
}

QPainterPath smoothOpen(std::span<const QPointF> p, double tension)
{
    QPainterPath path;
    const std::size_t n = p.size();
    if (n < 2)
        return path;
    path.moveTo(p[0]);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The ends have no neighbour beyond them, so the end point stands in for it; two points
        // alone give a straight line.
        const QPointF a = p[i == 0 ? 0 : i - 1];
        const QPointF b = p[i];
        const QPointF c = p[i + 1];
        const QPointF d = p[i + 2 < n ? i + 2 : n - 1];
        path.cubicTo(b + (c - a) * (tension / 6), c - (d - b) * (tension / 6), c);
    }
    return path;
}

QPainterPath superellipse(QPointF centre, double radiusX, double radiusY, double power)
{
    constexpr int count = 72;
    std::vector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double t = 2 * pi * i / count;
        const double c = std::cos(t);
        const double s = std::sin(t);
        // The power is taken of the absolute value, since a negative base with a fractional
        // exponent gives NaN, and the sign is put back after. At 45 degrees a power of 4 reaches
        // 0.84 of the radius, where an ellipse reaches 0.71.
        points.emplace_back(centre.x() + radiusX * std::copysign(std::pow(std::abs(c), 2 / power), c),
            centre.y() + radiusY * std::copysign(std::pow(std::abs(s), 2 / power), s));
    }
    return smoothClosed(points);
}

QPainterPath capsule(QPointF from, QPointF to, double fromRadius, double toRadius)
{
    // A bend at the midpoint makes the curve a straight line with evenly spaced samples.
    return taperedTube(from, (from + to) / 2, to, fromRadius, toRadius);
}

QPainterPath taperedTube(QPointF from, QPointF bend, QPointF to, double fromRadius, double toRadius)
{
    constexpr int samples = 24;
    constexpr int capSteps = 12;
    const auto at = [&](double t) { return from * ((1 - t) * (1 - t)) + bend * (2 * (1 - t) * t) + to * (t * t); };
    const auto along = [&](double t) { return (bend - from) * (2 * (1 - t)) + (to - bend) * (2 * t); };
    std::vector<QPointF> left;
    std::vector<QPointF> right;
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const QPointF n = unitNormal(along(t));
        const double r = fromRadius + (toRadius - fromRadius) * t;
        left.push_back(at(t) + n * r);
        right.push_back(at(t) - n * r);
    }
    QPainterPath path(left.front());
    for (const QPointF& p : left)
        path.lineTo(p);
    // The round end at `to`, from the left edge over the tip to the right edge.
    const QPointF endNormal = unitNormal(along(1));
    const double endStart = std::atan2(endNormal.y(), endNormal.x());
    for (int k = 1; k < capSteps; ++k) {
        // Counting the angle down leads round the outside: for a tube heading right it runs from
        // down, past the tip at the right, to up. The first and last points are skipped because
        // the edges already supply them.
        const double a = endStart - pi * k / capSteps;
        path.lineTo(to + QPointF(std::cos(a), std::sin(a)) * toRadius);
    }
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        path.lineTo(*it);
    const QPointF startNormal = unitNormal(along(0));
    const double startAngle = std::atan2(-startNormal.y(), -startNormal.x());
    for (int k = 1; k < capSteps; ++k) {
        const double a = startAngle - pi * k / capSteps;
        path.lineTo(from + QPointF(std::cos(a), std::sin(a)) * fromRadius);
    }
    path.closeSubpath();
    return path;
}

namespace {

// A closed polygon whose corners are pulled in by `round` of each side and rounded off.
QPainterPath roundedPolygon(std::span<const QPointF> corners, double round)
{
    QPainterPath path;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF previous = corners[(i + n - 1) % n];
        const QPointF corner = corners[i];
        const QPointF next = corners[(i + 1) % n];
        // Keep `round` at 0.5 or less, or the cuts from both ends of a side overlap. At 0.2, a
        // side of 100 keeps 60 straight in the middle.
        const QPointF in = corner + (previous - corner) * round;
        const QPointF out = corner + (next - corner) * round;
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        path.quadTo(corner, out);
    }
    path.closeSubpath();
    return path;
}

}

QPainterPath roundedTriangle(QPointF a, QPointF b, QPointF c, double round)
{
    const std::array<QPointF, 3> corners { a, b, c };
    return roundedPolygon(corners, round);
}

QPointF mirrored(QPointF point, double axisX)
{
    return { 2 * axisX - point.x(), point.y() };
}

QPainterPath mirrored(const QPainterPath& path, double axisX)
{
    QTransform flip;
    // The scale acts on a point before the translation does, giving 2 * axisX - x; swapping the
    // two calls would put the mirror image elsewhere.
    flip.translate(2 * axisX, 0);
    flip.scale(-1, 1);
    return flip.map(path);
}

QPainterPath oval(QPointF centre, double radiusX, double radiusY)
{
    QPainterPath path;
    path.addEllipse(centre, radiusX, radiusY);
    return path;
}

QPainterPath roundStar(QPointF centre, double outer, double inner, double round, double turn)
{
    std::array<QPointF, 10> corners {};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // Steps of 36 degrees, clockwise from straight up, with tips at even indices and notches
        // at odd ones. `turn` is in radians.
        const double a = turn + pi * static_cast<double>(i) / 5;
        const double r = i % 2 == 0 ? outer : inner;
        corners[i] = centre + QPointF(std::sin(a), -std::cos(a)) * r;
    }
    return roundedPolygon(corners, round);
}

}
