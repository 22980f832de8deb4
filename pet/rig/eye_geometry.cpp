/*
 * Builds painter paths for eye outlines, lids and variable-width ribbons from centres, half sizes
 * and fractions of them. The path builders clear the output they are given and refill it, so a
 * caller can keep one path and reuse it. Lid layout happens in one function; a second merges its
 * two lids into a single path, and a third evaluates the curved upper edge at one x by repeating
 * the same constants, so those two places must change together. Scratch buffers are thread_local,
 * which keeps their storage between calls without sharing it across threads.
 */
#include "pet/rig/eye_geometry.h"

#include "toolkit/numbers.h"
#include "toolkit/path_measure.h"

#include <cmath>
#include <numbers>

namespace pemmo {

double smoothstepBetween(double e0, double e1, double x)
{
    // Handled apart because the division below needs e0 < e1; with both at 0.5, x = 0.5 already
    // gives 1.
    if (e0 >= e1)
        return x >= e1 ? 1.0 : 0.0;
    return smoothstep((x - e0) / (e1 - e0));
}

QPointF blendGaze(QPointF base, QPointF poseGaze, double weight)
{
    // Written as a negation so a NaN weight also gives the base. Weights above 1 are not clamped
    // and carry the result past the pose's gaze.
    if (!(weight > 0))
        return base;
    return base + (poseGaze - base) * weight;
}

void eyePathInto(QPainterPath& out, QPointF p, EyeShape shape, bool left, double a, double b)
{
    out.clear();
    const double x = p.x();
    const double y = p.y();
    // Multiplies the horizontal offsets of the asymmetric shapes, so one set of numbers serves
    // both eyes.
    const double o = left ? -1.0 : 1.0;
    switch (shape) {
    case EyeShape::circle:
    case EyeShape::oval:
        // The ellipse closes itself, hence the early return; circle and oval differ only through
        // the a and b passed in.
        out.addEllipse(p, a, b);
        return;
    case EyeShape::almond: {
        const double y0 = y + 0.09 * b;
        const QPointF s(x - a * o, y0 + 0.2 * b);
        out.moveTo(s);
        // Control points lie beyond b because a cubic only approaches them: halfway along, this
        // one is about 0.98b above y0, or 0.89b above the centre.
        out.cubicTo(QPointF(x - 0.6 * a * o, y0 - 1.35 * b), QPointF(x + 0.5 * a * o, y0 - 1.32 * b),
            QPointF(x + a * o, y0 - 0.06 * b));
        out.cubicTo(QPointF(x + 0.8 * a * o, y0 + 0.8 * b), QPointF(x - 0.45 * a * o, y0 + 1.25 * b), s);
        break;
    }
    case EyeShape::drop: {
        const QPointF s(x - 0.06 * a * o, y - b);
        const QPointF bottom(x + 0.1 * a * o, y + 0.86 * b);
        out.moveTo(s);
        // Controls on either side of each join share its y at the top and bottom and its x at the
        // sides, so the four curves meet without a corner. Moving one alone would show a kink.
        out.cubicTo(QPointF(s.x() + 0.6 * a * o, y - b), QPointF(x + a * o, y - 0.68 * b), QPointF(x + a * o, y - 0.06 * b));
        out.cubicTo(QPointF(x + a * o, y + 0.46 * b), QPointF(bottom.x() + 0.66 * a * o, bottom.y()), bottom);
        out.cubicTo(QPointF(bottom.x() - 0.6 * a * o, bottom.y()), QPointF(x - 0.86 * a * o, y + 0.54 * b),
            QPointF(x - 0.86 * a * o, y - 0.02 * b));
        out.cubicTo(QPointF(x - 0.86 * a * o, y - 0.58 * b), QPointF(s.x() - 0.52 * a * o, y - b), s);
        break;
    }
    case EyeShape::rounded:
        out.addRoundedRect(QRectF(x - a, y - b, 2 * a, 2 * b), 0.3 * a, 0.3 * a);
        return;
    case EyeShape::hexagon:
        for (int k = 0; k < 6; ++k) {
            // Starting at 30 degrees puts corners straight above and below the centre at the full
            // b, while the upright sides lie at only about 0.87a.
            const double t = std::numbers::pi / 6 + k * std::numbers::pi / 3;
            const QPointF q(x + a * std::cos(t), y + b * std::sin(t));
            if (k == 0)
                out.moveTo(q);
            else
                out.lineTo(q);
        }
        break;
    case EyeShape::lemon: {
        const QPointF s(x - a * o, y + 0.15 * b);
        out.moveTo(s);
        out.cubicTo(QPointF(x - 0.5 * a * o, y - 1.35 * b), QPointF(x + 0.4 * a * o, y - 1.15 * b),
            QPointF(x + a * o, y - 0.25 * b));
        out.cubicTo(QPointF(x + 0.5 * a * o, y + b), QPointF(x - 0.4 * a * o, y + 1.15 * b), s);
        break;
    }
    case EyeShape::leaf: {
        const QPointF s(x - a * o, y + 0.1 * b);
        out.moveTo(s);
        out.quadTo(QPointF(x - 0.2 * a * o, y - 1.5 * b), QPointF(x + a * o, y - 0.55 * b));
        out.quadTo(QPointF(x + 0.1 * a * o, y + 1.35 * b), s);
        break;
    }
    }
    // The curved shapes already end at their start point; for the hexagon this draws the sixth
    // side.
    out.closeSubpath();
}

void foldedEyePathInto(QPainterPath& out, QPointF p, double a, double b, double e)
{
    out.clear();
    const double x = p.x();
    const double y = p.y();
    // Half the height of the band's ends. They stay put under the bulge, which shifts only the
    // middle: the top there lies at y - 0.815b + 0.75e and the bottom at y + 0.815b + 0.75e.
    const double d = 0.26 * b;
    const double n = 0.102 * a;
    const double m = 0.35 * d;
    out.moveTo(x - a, y - d);
    out.cubicTo(QPointF(x - 0.66 * a, y - b + e), QPointF(x + 0.66 * a, y - b + e), QPointF(x + a, y - d));
    out.cubicTo(QPointF(x + a + n, y - m), QPointF(x + a + n, y + m), QPointF(x + a, y + d));
    out.cubicTo(QPointF(x + 0.66 * a, y + b + e), QPointF(x - 0.66 * a, y + b + e), QPointF(x - a, y + d));
    out.cubicTo(QPointF(x - a - n, y + m), QPointF(x - a - n, y - m), QPointF(x - a, y - d));
    out.closeSubpath();
}

bool lidShapesInto(LidShapes& out, LidEdge edge, LidStyle style, const LidGeometry& lids)
{
    // Cleared before any return, since callers read an empty path as a missing lid.
    for (QPainterPath* path : { &out.upper, &out.lower, &out.upperEdge, &out.lowerEdge })
        path->clear();
    if (style == LidStyle::none)
        return false;
    const double cx = lids.centre.x();
    const double cy = lids.centre.y();
    const double b = lids.halfHeight;
    const double k = lids.close;
    const double g = lids.overhang;
    // The hood adds to the upper lid only and may be negative; the clamp keeps the edge between
    // the eye's top and bottom. With close 1 and no hood, both level lids reach exactly the
    // centre.
    const double upper = clampTo(b * (k + lids.hood), 0.0, 2 * b);
    const double lower = b * k;
    const bool hasUpper = upper > 0.001;
    const bool hasLower = lower > 0.001;
    if (!hasUpper && !hasLower)
        return false;
    // Stays 0 until the eye is 70% closed, then rises to 1. It lifts the slanted lower lid from
    // 0.65 to 1.07 of its height, so a shut eye's lids overlap slightly instead of leaving a gap.
    const double q = clampTo((k - 0.7) / 0.3, 0.0, 1.0);
    // A positive tilt raises the upper edge at x0 and lowers it at x1 by this amount; level edges
    // ignore it.
    const double s = b * lids.tilt * 0.55;
    const double x0 = cx - lids.halfWidth - g;
    const double x1 = cx + lids.halfWidth + g;
    const double top = cy - b;
    const double bottom = cy + b;
    // Each lid runs from its far side round to its edge across the eye and back; the edge
    // is also kept alone.
    const auto lid = [](QPainterPath& shape, QPainterPath& edgePath, QPointF farStart, QPointF edgeStart,
                         const auto& drawEdge, QPointF farEnd) {
        edgePath.moveTo(edgeStart);
        drawEdge(edgePath);
        shape.moveTo(farStart);
        shape.lineTo(edgeStart);
        drawEdge(shape);
        shape.lineTo(farEnd);
        shape.closeSubpath();
    };
    // The returned lambdas copy their points, because these parameters are gone by the time the
    // edge is drawn.
    const auto line = [](QPointF to) { return [to](QPainterPath& p) { p.lineTo(to); }; };
    const auto curve = [](QPointF control, QPointF to) { return [control, to](QPainterPath& p) { p.quadTo(control, to); }; };
    switch (edge) {
    case LidEdge::level:
        if (hasUpper)
            lid(out.upper, out.upperEdge, { x0, top - g }, { x0, top + upper }, line({ x1, top + upper }), { x1, top - g });
        if (hasLower)
            lid(out.lower, out.lowerEdge, { x0, bottom + g }, { x0, bottom - lower }, line({ x1, bottom - lower }),
                { x1, bottom + g });
        break;
    case LidEdge::slanted:
        if (hasUpper)
            lid(out.upper, out.upperEdge, { x0, top - g }, { x0, top + upper - s }, line({ x1, top + upper + s }),
                { x1, top - g });
        if (hasLower) {
            const double y = bottom - lower * (0.42 * q + 0.65);
            lid(out.lower, out.lowerEdge, { x0, bottom + g }, { x0, y }, line({ x1, y }), { x1, bottom + g });
        }
        break;
    case LidEdge::curved:
        if (hasUpper)
            lid(out.upper, out.upperEdge, { x0, top - g }, { x0, top + upper - s },
                curve({ cx, top + 1.45 * upper }, { x1, top + upper + s }), { x1, top - g });
        if (hasLower) {
            const double j = 0.36 * q + 0.7;
            lid(out.lower, out.lowerEdge, { x0, bottom + g }, { x0, bottom - lower * j },
                curve({ cx, bottom - lower * (j + 0.3) }, { x1, bottom - lower * j }), { x1, bottom + g });
        }
        break;
    }
    return true;
}

bool lidPathInto(QPainterPath& out, LidEdge edge, LidStyle style, const LidGeometry& lids)
{
    thread_local LidShapes shapes;
    out.clear();
    if (!lidShapesInto(shapes, edge, style, lids))
        return false;
    if (shapes.upper.isEmpty())
        out = shapes.lower;
    else if (shapes.lower.isEmpty())
        out = shapes.upper;
    else
        out = shapes.upper.united(shapes.lower);
    return true;
}

std::optional<double> upperLidEdge(const LidGeometry& lids, double x)
{
    const double b = lids.halfHeight;
    const double upper = clampTo(b * (lids.close + lids.hood), 0.0, 2 * b);
    if (!(upper > 0.001))
        return std::nullopt;
    const double s = b * lids.tilt * 0.55;
    const double top = lids.centre.y() - b;
    // The curve's control sits midway between its ends, so x runs evenly with the curve parameter
    // and no equation has to be solved. An x beyond the lid takes the height of the nearer end.
    const double m = clampTo((x - (lids.centre.x() - lids.halfWidth - lids.overhang))
            / (2 * (lids.halfWidth + lids.overhang)),
        0.0, 1.0);
    return (1 - m) * (1 - m) * (top + upper - s) + 2 * (1 - m) * m * (top + 1.45 * upper) + m * m * (top + upper + s);
}

void contourPointsInto(std::vector<QPointF>& out, const QPainterPath& path, int count)
{
    out.clear();
    thread_local PathMeasure measure;
    measure.setPath(path);
    const double length = measure.length();
    if (!(length > 0) || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        out.push_back(measure.positionAt(length * i / count).point);
}

void ribbonInto(QPainterPath& out, std::span<const QPointF> points, std::span<const double> halfWidths)
{
    out.clear();
    thread_local std::vector<QPointF> rightSide;
    rightSide.clear();
    // Extra entries in the longer span are ignored.
    const std::size_t n = std::min(points.size(), halfWidths.size());
    bool started = false;
    for (std::size_t i = 0; i < n; ++i) {
        // The direction at a point comes from its two neighbours; the end points use themselves in
        // place of the missing one.
        const QPointF prev = points[i == 0 ? 0 : i - 1];
        const QPointF next = points[i + 1 < n ? i + 1 : i];
        const QPointF t = next - prev;
        const double length = std::hypot(t.x(), t.y());
        // Without a direction there is no normal, so the point is left out on both sides. A lone
        // point therefore yields an empty path.
        if (length == 0)
            continue;
        const QPointF normal(-t.y() / length, t.x() / length);
        const QPointF leftPoint = points[i] + normal * halfWidths[i];
        if (started)
            out.lineTo(leftPoint);
        else
            out.moveTo(leftPoint);
        started = true;
        rightSide.push_back(points[i] - normal * halfWidths[i]);
    }
    // Walking the second side backwards takes the outline round the end of the ribbon instead of
    // crossing it.
    for (auto it = rightSide.rbegin(); it != rightSide.rend(); ++it)
        out.lineTo(*it);
    if (started)
        out.closeSubpath();
}

}
