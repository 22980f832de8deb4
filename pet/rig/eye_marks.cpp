#include "pet/rig/eye_marks.h"

#include "pet/style/iris_outline.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace pemmo {

namespace {

// More cells than this across a disc would be finer than any pixel style; draw it plain.
constexpr double maxCellsAcross = 1024.0;
// Heart table units per unit of a heart's size, and the lift (in table units) that makes
// the heart look centred: its lobes carry more weight than its tip.
constexpr double heartScale = 1.61 / 2.14;
constexpr double heartLift = 0.065;

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
// Whether `t` only turns, moves and scales alike on both axes, so shapes keep their form.
bool keepsShapes(const QTransform& t)
{
    const double xx = t.m11() * t.m11() + t.m12() * t.m12();
    const double yy = t.m21() * t.m21() + t.m22() * t.m22();
    const double xy = t.m11() * t.m21() + t.m12() * t.m22();
    const double tolerance = 1e-9 * std::max(xx, yy);
    return t.isAffine() && std::abs(xx - yy) <= tolerance && std::abs(xy) <= tolerance;
}

bool clipSegment(QPointF& from, QPointF& to, const QRectF& rect)
{
    const QPointF d = to - from;
    double enter = 0.0;
    double leave = 1.0;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0)
            enter = std::max(enter, r);
        else
            leave = std::min(leave, r);
        return enter <= leave;
    };
    if (!edge(-d.x(), from.x() - rect.left()) || !edge(d.x(), rect.right() - from.x())
        || !edge(-d.y(), from.y() - rect.top()) || !edge(d.y(), rect.bottom() - from.y()))
        return false;
    const QPointF start = from;
    from = start + d * enter;
    to = start + d * leave;
    return true;
}

Argb opaque(Argb colour)
{
    return withAlpha(colour, 255);
}

}

void EyeMarks::unitDisc(Canvas& canvas, QPointF centre, double radius, const Gradient& gradient, double alpha)
{
    if (!(radius > 0) || !(alpha > 0))
        return;
    const CanvasSave saved(canvas);
    canvas.translate(centre);
    canvas.scale(radius);
    Paint paint = Paint::fill(withOpacity(0xFFFFFFFF, alpha));
    paint.shader = &gradient;
    canvas.drawCircle(QPointF(0, 0), 1.0, paint);
}

void EyeMarks::softGlint(Canvas& canvas, QPointF centre, Argb colour, double radius, double alpha)
{
    const Argb c = opaque(colour);
    const Gradient& glint = m_gradients.get({ c, -1 }, [c] {
        const std::array<GradientStop, 3> stops { { { 0.0, c }, { 0.42, withOpacity(c, 0.82) }, { 1.0, withAlpha(c, 0) } } };
        return Gradient::radial(QPointF(0, 0), 1.0, stops);
    });
    unitDisc(canvas, centre, radius, glint, alpha);
}

void EyeMarks::softCircle(Canvas& canvas, QPointF centre, Argb colour, double radius, double feather)
{
    const double outer = radius + feather;
    if (!(outer > 0))
        return;
    const Argb c = opaque(colour);
    const int permille = static_cast<int>(std::lround(clampTo(radius / outer, 0.0, 0.95) * 1000.0));
    const Gradient& soft = m_gradients.get({ c, permille }, [c, permille] {
        const std::array<GradientStop, 3> stops { { { 0.0, c }, { permille / 1000.0, c }, { 1.0, withAlpha(c, 0) } } };
        return Gradient::radial(QPointF(0, 0), 1.0, stops);
    });
    unitDisc(canvas, centre, outer, soft, alphaOf(colour) / 255.0);
}

void EyeMarks::blockyCircle(Canvas& canvas, QPointF centre, const Paint& paint, double radius, const PixelGrid& grid)
{
    if (!(radius > 0))
        return;
    const double cell = grid.cell;
    if (!grid.isOn() || 2.0 * radius / cell > maxCellsAcross) {
        canvas.drawCircle(centre, radius, paint);
        return;
    }
    m_cells.clear();
    const QPointF o = grid.origin;
    const auto lo = [&](double v, double from) { return static_cast<int>(std::floor((v - from) / cell)); };
    const double r2 = radius * radius;
    for (int row = lo(centre.y() - radius, o.y()); row <= lo(centre.y() + radius, o.y()); ++row) {
        for (int col = lo(centre.x() - radius, o.x()); col <= lo(centre.x() + radius, o.x()); ++col) {
            const double dx = o.x() + (col + 0.5) * cell - centre.x();
            const double dy = o.y() + (row + 0.5) * cell - centre.y();
            if (dx * dx + dy * dy <= r2)
                m_cells.addRect(o.x() + col * cell, o.y() + row * cell, cell, cell);
        }
    }
    // One outline round the cells: drawn apart, their antialiased edges would leave seams.
    canvas.drawPath(m_cells.simplified(), paint);
}

void EyeMarks::pixelate(QPainterPath& path, const PixelGrid& grid)
{
    const QRectF bounds = path.boundingRect();
    const double cell = grid.cell;
    if (!grid.isOn() || std::max(bounds.width(), bounds.height()) / cell > maxCellsAcross)
        return;
    m_cells.clear();
    const QPointF o = grid.origin;
    const auto lo = [&](double v, double from) { return static_cast<int>(std::floor((v - from) / cell)); };
    for (int row = lo(bounds.top(), o.y()); row <= lo(bounds.bottom(), o.y()); ++row) {
        for (int col = lo(bounds.left(), o.x()); col <= lo(bounds.right(), o.x()); ++col) {
            const QPointF corner(o.x() + col * cell, o.y() + row * cell);
            if (path.contains(corner + QPointF(cell / 2, cell / 2)))
                m_cells.addRect(corner.x(), corner.y(), cell, cell);
        }
    }
    path = m_cells.simplified();
}

QRectF EyeMarks::snapRect(const QRectF& rect, const PixelGrid& grid)
{
    if (!grid.isOn())
        return rect;
    const auto snap = [&grid](double v, double from) { return from + std::round((v - from) / grid.cell) * grid.cell; };
    const QPointF o = grid.origin;
    return QRectF(QPointF(snap(rect.left(), o.x()), snap(rect.top(), o.y())),
        QPointF(snap(rect.right(), o.x()), snap(rect.bottom(), o.y())));
}

void EyeMarks::hatchRect(Canvas& canvas, const QRectF& rect, Argb colour, int count, double angle, double alpha)
{
    if (count < 1 || !(rect.width() > 0) || !std::isfinite(angle))
        return;
    const double span = rect.width() + rect.height();
    const QPointF along(std::cos(angle), std::sin(angle));
    const QPointF across(-std::sin(angle), std::cos(angle));
    const QPointF middle = rect.center();
    const double width = rect.width() * (count < 19 ? 0.02 : 0.008);
    // Each line runs `span` either way of its middle, so its ends lie far outside the
    // rectangle; hatching is always drawn under a clip inside the rectangle, so the lines
    // are cut a margin beyond it and drawn with flat ends. What shows is the same, and long
    // round-capped strokes are many times slower to fill.
    const double margin = width + 0.1 * span;
    const QRectF keep = rect.adjusted(-margin, -margin, margin, margin);
    // Under a scale that differs between the axes (a pet stretched as it travels), Qt
    // strokes through a general path hundreds of times slower than its line rasterizer;
    // the lines are then drawn in device pixels, which takes the fast one. A straight
    // flat-ended line stays a strip of one width under a linear map, and its ends lie
    // beyond the rectangle, so what shows is the same.
    const QTransform t = canvas.transform();
    const bool inDevice = !keepsShapes(t);
    if (inDevice && std::abs(t.determinant()) < 1e-12)
        return;
    m_lines.clear();
    for (int i = -count; i <= count; ++i) {
        const QPointF m = middle + across * (i * span / count);
        QPointF from = m - along * span;
        QPointF to = m + along * span;
        if (clipSegment(from, to, keep)) {
            m_lines.moveTo(inDevice ? t.map(from) : from);
            m_lines.lineTo(inDevice ? t.map(to) : to);
        }
    }
    // Drawn solid in a layer laid down at the alpha: the lines never overlap, so this looks
    // the same as translucent strokes and is many times faster to fill.
    canvas.saveLayer(rect, clampTo(alpha, 0.0, 1.0));
    if (inDevice) {
        const QPointF run(t.m11() * along.x() + t.m21() * along.y(), t.m12() * along.x() + t.m22() * along.y());
        canvas.concat(t.inverted());
        canvas.drawPath(m_lines, Paint::stroke(withAlpha(colour, 255), width * std::abs(t.determinant()) / std::hypot(run.x(), run.y())));
    } else {
        canvas.drawPath(m_lines, Paint::stroke(withAlpha(colour, 255), width));
    }
    canvas.restore();
}

void EyeMarks::hatchCircle(Canvas& canvas, QPointF centre, Argb colour, int count, double radius, double angle,
    double alpha)
{
    if (!(radius > 0))
        return;
    const CanvasSave saved(canvas);
    m_clip.clear();
    m_clip.addEllipse(centre, radius, radius);
    canvas.clipPath(m_clip);
    hatchRect(canvas, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), colour, count, angle,
        alpha);
}

void EyeMarks::starPathInto(QPainterPath& out, QPointF centre, int points, double radius, double inner)
{
    out.clear();
    if (points < 1 || !(radius > 0))
        return;
    // The ratio is keyed to four places so that sizes differing in the last bits share corners.
    const int ratio = static_cast<int>(std::lround(clampTo(inner / radius, 0.0, 100.0) * 10000.0));
    const std::vector<QPointF>& corners
        = m_stars.get({ points, ratio }, [points, ratio] { return IrisOutline::softStar(points, ratio / 10000.0); });
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        const QPointF first = centre + corners[i] * radius;
        if (i == 0)
            out.moveTo(first);
        else
            out.lineTo(first);
        out.quadTo(centre + corners[i + 1] * radius, centre + corners[i + 2] * radius);
    }
    out.closeSubpath();
}

void EyeMarks::heartPathInto(QPainterPath& out, QPointF centre, double size)
{
    out.clear();
    const double s = size * heartScale;
    const auto& table = IrisOutline::heartPoints();
    const auto at = [&](int k) {
        const QPointF p = table[static_cast<std::size_t>(k)];
        return QPointF(centre.x() + p.x() * s, centre.y() + (p.y() - heartLift) * s);
    };
    out.moveTo(at(0));
    for (int k = 1; k + 2 < IrisOutline::heartPointCount; k += 3)
        out.cubicTo(at(k), at(k + 1), at(k + 2));
    out.closeSubpath();
}

}
