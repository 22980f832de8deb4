#include "pet/rig/body_details.h"

#include "pet/rig/face_frame.h"
#include "pet/rig/plain_body.h"
#include "toolkit/canvas.h"

#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

// Points, lengths and widths below are in body radii from the body's centre, y down.
struct Curve {
    QPointF from;
    QPointF bend;
    QPointF to;
};

constexpr Argb leafGreen = 0xFF5FA83A;
constexpr Argb sproutGreen = 0xFF7CCB52;
constexpr Argb leafLine = 0xFF1E3A0E;
constexpr Argb stalkBrown = 0xFF6B4A2A;
constexpr Argb lanternMetal = 0xFF4A321C;

// A lantern's ribs, and its glow's reach past the body.
constexpr Curve lanternRibs[] = { { { -0.46, -0.84 }, { -0.9, 0.0 }, { -0.42, 0.86 } },
    { { 0.46, -0.84 }, { 0.9, 0.0 }, { 0.42, 0.86 } } };
constexpr double glowReach = 1.6;

// Graphite lines, from the middle toward the side turned from the light.
constexpr double hatchFirst = 0.18;
constexpr double hatchStep = 0.085;
constexpr double hatchWidth = 0.02;
constexpr double hatchAlpha = 0.42;

// Strokes of paint: lighter ones on the lit side, darker ones on the far side.
constexpr Curve litStrokes[] = {
    { { -0.7, -0.2 }, { -0.4, -0.65 }, { 0.1, -0.75 } },
    { { -0.78, 0.18 }, { -0.58, -0.3 }, { -0.16, -0.46 } },
    { { -0.3, -0.86 }, { 0.1, -0.96 }, { 0.45, -0.8 } },
};
constexpr Curve shadeStrokes[] = {
    { { 0.76, 0.08 }, { 0.62, 0.6 }, { 0.1, 0.82 } },
    { { 0.46, 0.34 }, { 0.2, 0.7 }, { -0.3, 0.8 } },
    { { 0.86, -0.32 }, { 0.88, 0.2 }, { 0.66, 0.52 } },
    { { -0.62, 0.54 }, { -0.2, 0.9 }, { 0.22, 0.9 } },
};
constexpr double brushWidth = 0.17;
constexpr double brushAlpha = 0.3;

// A leaf from `root` to `tip`, `width` across at its widest.
void leafInto(QPainterPath& out, QPointF root, QPointF tip, double width)
{
    const QPointF along = tip - root;
    const double length = std::hypot(along.x(), along.y());
    const QPointF across = length > 0 ? QPointF(-along.y(), along.x()) / length * width : QPointF();
    const QPointF middle = (root + tip) / 2;
    out.clear();
    out.moveTo(root);
    out.quadTo(middle + across, tip);
    out.quadTo(middle - across, root);
    out.closeSubpath();
}

// A stalk from `from` to `to`, `width` wide in `colour`, outlined `line` wide.
void paintStalk(Canvas& canvas, QPointF from, QPointF to, Argb colour, double width, double line)
{
    canvas.drawLine(from, to, Paint::stroke(leafLine, width + line, StrokeCap::round));
    canvas.drawLine(from, to, Paint::stroke(colour, width, StrokeCap::round));
}

}

void BodyDetails::fuzzyOutlineInto(QPainterPath& out, QPointF centre, double radius)
{
    // Tufts every few degrees: the points alternate between the full radius and a little
    // within it, joined by a smooth closed curve through them (Catmull-Rom).
    constexpr int points = 56;
    const auto at = [&](int i) {
        const int k = ((i % points) + points) % points;
        const double angle = 2 * std::numbers::pi * k / points;
        const double r = radius * (k % 2 == 0 ? 1.0 : 1 - fuzzDip);
        return centre + QPointF(std::sin(angle), -std::cos(angle)) * r;
    };
    out.clear();
    out.moveTo(at(0));
    for (int i = 0; i < points; ++i)
        out.cubicTo(at(i) + (at(i + 1) - at(i - 1)) / 6.0, at(i + 1) - (at(i + 2) - at(i)) / 6.0, at(i + 1));
    out.closeSubpath();
}

void BodyDetails::paintBehind(Canvas& canvas, BodyDetail detail, const Body& body, const FaceFrame& frame,
    const PlainBody& skin) const
{
    const double r = body.radius;
    switch (detail) {
    case BodyDetail::lantern: {
        const QPointF c = body.centre;
        if (!m_glow || m_glowColour != body.face || !m_glow->moveRadial(c, glowReach * r)) {
            const std::array<GradientStop, 3> stops { {
                { 0.55, withOpacity(body.tones.light, 0.55) },
                { 0.66, withOpacity(body.tones.light, 0.4) },
                { 1.0, withAlpha(body.tones.light, 0) },
            } };
            m_glow = Gradient::radial(c, glowReach * r, stops);
            m_glowColour = body.face;
        }
        canvas.drawCircle(c, glowReach * r, Paint { .color = 0xFF000000, .shader = &*m_glow });
        return;
    }
    case BodyDetail::frogEyes: {
        const double bump = bumpRadius * frame.eyeRadius;
        for (std::size_t i = 0; i < m_shapes.size(); ++i) {
            m_shapes[i].clear();
            m_shapes[i].addEllipse(frame.eyeCentre(i == 0), bump, bump);
        }
        skin.paintLimbs(canvas, m_shapes, body.face, body.centre, r);
        return;
    }
    case BodyDetail::none:
    case BodyDetail::hatching:
    case BodyDetail::brushwork:
    case BodyDetail::leaf:
    case BodyDetail::sprouts:
    case BodyDetail::fuzz:
        return;
    }
}

void BodyDetails::paintOver(Canvas& canvas, BodyDetail detail, const Body& body, const QPainterPath& outline) const
{
    switch (detail) {
    case BodyDetail::leaf:
        paintLeaf(canvas, body);
        return;
    case BodyDetail::sprouts:
        paintSprouts(canvas, body);
        return;
    case BodyDetail::lantern:
        paintLanternFrame(canvas, body, outline);
        return;
    case BodyDetail::hatching:
        paintHatching(canvas, body, outline);
        return;
    case BodyDetail::brushwork:
        paintBrushwork(canvas, body, outline);
        return;
    case BodyDetail::none:
    case BodyDetail::fuzz:
    case BodyDetail::frogEyes:
        return;
    }
}

void BodyDetails::paintLeaf(Canvas& canvas, const Body& body) const
{
    const double r = body.radius;
    const auto at = [&body, r](double x, double y) { return body.centre + QPointF(x, y) * r; };
    const double line = PlainBody::lineShare * r;
    paintStalk(canvas, at(0, -0.9), at(0.05, -1.12), stalkBrown, 0.07 * r, line);
    leafInto(m_path, at(0.04, -1.08), at(0.46, -1.2), 0.14 * r);
    canvas.drawPath(m_path, Paint::fill(leafGreen));
    canvas.drawLine(at(0.08, -1.09), at(0.38, -1.18), Paint::stroke(withOpacity(leafLine, 0.5), 0.02 * r, StrokeCap::round));
    canvas.drawPath(m_path, Paint::stroke(leafLine, line, StrokeCap::round, StrokeJoin::round));
}

void BodyDetails::paintSprouts(Canvas& canvas, const Body& body) const
{
    const double r = body.radius;
    const auto at = [&body, r](double x, double y) { return body.centre + QPointF(x, y) * r; };
    const double line = PlainBody::lineShare * r;
    paintStalk(canvas, at(0, -0.92), at(0, -1.14), sproutGreen, 0.06 * r, line);
    for (const QPointF tip : { QPointF(-0.46, -1.32), QPointF(0.42, -1.4) }) {
        leafInto(m_path, at(0, -1.12), at(tip.x(), tip.y()), 0.15 * r);
        canvas.drawPath(m_path, Paint::fill(sproutGreen));
        canvas.drawPath(m_path, Paint::stroke(leafLine, line, StrokeCap::round, StrokeJoin::round));
    }
}

void BodyDetails::paintLanternFrame(Canvas& canvas, const Body& body, const QPainterPath& outline) const
{
    const double r = body.radius;
    const auto at = [&body, r](double x, double y) { return body.centre + QPointF(x, y) * r; };
    const double line = PlainBody::lineShare * r;
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(outline);
        for (const Curve& rib : lanternRibs) {
            m_path.clear();
            m_path.moveTo(at(rib.from.x(), rib.from.y()));
            m_path.quadTo(at(rib.bend.x(), rib.bend.y()), at(rib.to.x(), rib.to.y()));
            canvas.drawPath(m_path, Paint::stroke(withOpacity(body.tones.line, 0.4), 0.035 * r, StrokeCap::round));
        }
    }
    // The handle, then the cap over its ends, and the base.
    m_path.clear();
    m_path.moveTo(at(-0.26, -1.0));
    m_path.cubicTo(at(-0.26, -1.42), at(0.26, -1.42), at(0.26, -1.0));
    canvas.drawPath(m_path, Paint::stroke(body.tones.line, 0.07 * r + line, StrokeCap::round));
    canvas.drawPath(m_path, Paint::stroke(lanternMetal, 0.07 * r, StrokeCap::round));
    for (const QRectF& band : { QRectF(at(-0.44, -1.04), at(0.44, -0.84)), QRectF(at(-0.36, 0.86), at(0.36, 1.05)) }) {
        canvas.drawRoundedRect(band, 0.06 * r, 0.06 * r, Paint::fill(lanternMetal));
        canvas.drawRoundedRect(band, 0.06 * r, 0.06 * r, Paint::stroke(body.tones.line, line, StrokeCap::round, StrokeJoin::round));
    }
}

void BodyDetails::paintHatching(Canvas& canvas, const Body& body, const QPainterPath& outline) const
{
    const double r = body.radius;
    const CanvasSave saved(canvas);
    canvas.clipPath(outline);
    // Lines running up to the right, laid from the middle toward the lower right.
    const QPointF along(std::numbers::sqrt2 / 2, -std::numbers::sqrt2 / 2);
    const QPointF toward(std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2);
    m_path.clear();
    for (double offset = hatchFirst; offset < 1.0; offset += hatchStep) {
        const QPointF middle = body.centre + toward * (offset * r);
        m_path.moveTo(middle - along * (1.2 * r));
        m_path.lineTo(middle + along * (1.2 * r));
    }
    canvas.drawPath(m_path, Paint::stroke(withOpacity(body.tones.line, hatchAlpha), hatchWidth * r));
    // A second, lighter line a little off the first, as a sketch has.
    canvas.translate(QPointF(0.025, -0.02) * r);
    canvas.drawPath(outline, Paint::stroke(withOpacity(body.tones.line, 0.35), 0.02 * r, StrokeCap::round));
}

void BodyDetails::paintBrushwork(Canvas& canvas, const Body& body, const QPainterPath& outline) const
{
    const double r = body.radius;
    const auto at = [&body, r](QPointF p) { return body.centre + p * r; };
    const CanvasSave saved(canvas);
    canvas.clipPath(outline);
    const auto paintStrokes = [&](std::span<const Curve> strokes, Argb colour) {
        m_path.clear();
        for (const Curve& stroke : strokes) {
            m_path.moveTo(at(stroke.from));
            m_path.quadTo(at(stroke.bend), at(stroke.to));
        }
        canvas.drawPath(m_path, Paint::stroke(withOpacity(colour, brushAlpha), brushWidth * r, StrokeCap::round));
    };
    paintStrokes(litStrokes, body.tones.light);
    paintStrokes(shadeStrokes, body.tones.shade);
}

}
