#include "pet/rig/body_finish.h"

#include "pet/rig/argb_mix.h"
#include "pet/rig/plain_body.h"
#include "pet/rig/unit_hash.h"
#include "toolkit/canvas.h"

#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace pemmo {

namespace {

// Points, lengths and widths below are in body radii from the body's centre, y down.
// Hatching: strokes up to the right, laid from just off the middle toward the lower right
// at this spacing, each turned, shortened and weighted by hand; the far ones crossed.
constexpr double hatchFirst = 0.05;
constexpr double hatchStep = 0.075;
constexpr double hatchTurn = 0.07;
constexpr double hatchWidth = 0.022;
constexpr double hatchAlpha = 0.5;
constexpr double crossFrom = 0.45;
constexpr double crossAngle = -std::numbers::pi / 3;

// Strokes of paint: lighter ones on the lit side, darker ones on the far side, each drawn
// as a few bristles side by side.
constexpr Curve litStrokes[] = {
    { { -0.72, -0.16 }, { -0.42, -0.66 }, { 0.12, -0.76 } },
    { { -0.8, 0.2 }, { -0.6, -0.3 }, { -0.14, -0.48 } },
    { { -0.32, -0.88 }, { 0.1, -0.98 }, { 0.48, -0.82 } },
    { { -0.56, 0.46 }, { -0.66, 0.08 }, { -0.46, -0.14 } },
};
constexpr Curve shadeStrokes[] = {
    { { 0.78, 0.06 }, { 0.64, 0.6 }, { 0.1, 0.84 } },
    { { 0.46, 0.32 }, { 0.2, 0.7 }, { -0.32, 0.8 } },
    { { 0.88, -0.34 }, { 0.9, 0.2 }, { 0.68, 0.52 } },
    { { -0.6, 0.56 }, { -0.2, 0.92 }, { 0.24, 0.92 } },
    { { 0.66, -0.66 }, { 0.86, -0.42 }, { 0.9, -0.1 } },
};
constexpr double brushWidth = 0.16;
constexpr int bristles = 3;
constexpr double brushAlpha = 0.55;

constexpr double inkWidth = 0.1;

// The screen: scanlines at this spacing, and the case's speaker and knobs below it.
constexpr double scanStep = 0.07;
constexpr double scanAlpha = 0.3;
constexpr double screenRound = 4.0;
constexpr QPointF knobs[] = { { 0.5, 0.72 }, { 0.7, 0.72 } };
constexpr double knobRadius = 0.065;

QPointF polar(double angle)
{
    return { std::cos(angle), std::sin(angle) };
}

// A rounded box (superellipse) of half-width `a` and half-height `b` about `centre`.
void roundedBoxInto(QPainterPath& out, QPointF centre, double a, double b)
{
    constexpr int points = 96;
    out.clear();
    for (int i = 0; i < points; ++i) {
        const double t = 2 * std::numbers::pi * i / points;
        const double c = std::cos(t);
        const double s = std::sin(t);
        const QPointF p(centre.x() + a * std::copysign(std::pow(std::abs(c), 2 / screenRound), c),
            centre.y() + b * std::copysign(std::pow(std::abs(s), 2 / screenRound), s));
        if (i == 0)
            out.moveTo(p);
        else
            out.lineTo(p);
    }
    out.closeSubpath();
}

}

void BodyFinish::paintHatching(Canvas& canvas, const Body& body, const QPainterPath& outline) const
{
    const double r = body.radius;
    const CanvasSave saved(canvas);
    canvas.clipPath(outline);
    const QPointF toward(std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2);
    const auto stroke = [&](int i, double offset, double angle) {
        // The chord of a round body at this offset, shortened a little at each end.
        const double half = std::sqrt(std::max(0.0, 1 - offset * offset));
        const QPointF along = polar(angle + hatchTurn * signedHash(11 * i));
        const QPointF middle = body.centre + toward * (offset * r);
        const double from = -half * (0.95 - 0.35 * unitHash(13 * i));
        const double to = half * (1.1 - 0.45 * unitHash(17 * i));
        canvas.drawLine(middle + along * (from * r), middle + along * (to * r),
            Paint::stroke(withOpacity(body.tones.line, hatchAlpha * (0.65 + 0.35 * unitHash(19 * i))),
                hatchWidth * r * (0.75 + 0.5 * unitHash(23 * i)), StrokeCap::round));
    };
    int i = 0;
    for (double offset = hatchFirst; offset < 0.98; offset += hatchStep, ++i)
        stroke(i, offset + 0.02 * signedHash(7 * i), -std::numbers::pi / 4);
    for (double offset = crossFrom; offset < 0.98; offset += hatchStep * 1.3, ++i)
        stroke(i, offset, crossAngle);
    // A second, lighter line a little off the first, as a sketch has.
    canvas.translate(QPointF(0.03, -0.025) * r);
    canvas.drawPath(outline, Paint::stroke(withOpacity(body.tones.line, 0.45), 0.022 * r, StrokeCap::round));
}

void BodyFinish::paintBrushwork(Canvas& canvas, const Body& body, const QPainterPath& outline) const
{
    const double r = body.radius;
    const auto at = [&body, r](QPointF p) { return body.centre + p * r; };
    const CanvasSave saved(canvas);
    canvas.clipPath(outline);
    const auto paintStrokes = [&](std::span<const Curve> strokes, Argb colour) {
        for (int b = 0; b < bristles; ++b) {
            // Each bristle a little off the stroke's middle, and a little stronger or fainter.
            const double off = (b - (bristles - 1) / 2.0) * brushWidth / bristles;
            m_path.clear();
            for (const Curve& stroke : strokes) {
                const QPointF d = stroke.to - stroke.from;
                const double length = std::hypot(d.x(), d.y());
                const QPointF normal = length > 0 ? QPointF(-d.y(), d.x()) / length * off : QPointF();
                m_path.moveTo(at(stroke.from + normal));
                m_path.quadTo(at(stroke.bend + normal), at(stroke.to + normal * 0.6));
            }
            const double alpha = brushAlpha * (b == 1 ? 1.0 : 0.7);
            canvas.drawPath(m_path,
                Paint::stroke(withOpacity(colour, alpha), brushWidth / bristles * 1.2 * r, StrokeCap::round));
        }
    };
    paintStrokes(litStrokes, body.tones.light);
    paintStrokes(shadeStrokes, mixArgb(body.tones.shade, body.tones.line, 0.25));
}

void BodyFinish::paintInkLine(Canvas& canvas, const Body& body, const QPainterPath& outline, Argb ink) const
{
    const double r = body.radius;
    // Paper showing round the ink, so the line does not sink into a dark desktop.
    canvas.drawPath(outline, Paint::stroke(body.tones.base, (inkWidth + 2 * PlainBody::keylineShare) * r,
                                 StrokeCap::round, StrokeJoin::round));
    canvas.drawPath(outline, Paint::stroke(ink, inkWidth * r, StrokeCap::round, StrokeJoin::round));
}

void BodyFinish::paintScreen(Canvas& canvas, const Body& body, Argb glow) const
{
    const double r = body.radius;
    const QPointF middle = body.centre + QPointF(0, screenDrop * r);
    const double line = PlainBody::lineShare * r;
    if (!m_glass || m_glassColour != glow || !m_glass->moveRadial(middle, screenWide * r)) {
        const std::array<GradientStop, 3> stops { {
            { 0.0, mixArgb(0xFF000000, glow, 0.24) },
            { 0.6, mixArgb(0xFF000000, glow, 0.12) },
            { 1.0, mixArgb(0xFF000000, glow, 0.04) },
        } };
        m_glass = Gradient::radial(middle, screenWide * r, stops);
        m_glassColour = glow;
    }
    // The case's bevel round the glass, then the glass.
    roundedBoxInto(m_path, middle, (screenWide + 0.06) * r, (screenHigh + 0.06) * r);
    canvas.drawPath(m_path, Paint::fill(body.tones.shade));
    roundedBoxInto(m_path, middle, screenWide * r, screenHigh * r);
    canvas.drawPath(m_path, Paint { .shader = &*m_glass });
    {
        const CanvasSave saved(canvas);
        canvas.clipPath(m_path);
        m_scan.clear();
        for (double y = -screenHigh; y < screenHigh; y += scanStep) {
            m_scan.moveTo(middle + QPointF(-screenWide, y) * r);
            m_scan.lineTo(middle + QPointF(screenWide, y) * r);
        }
        canvas.drawPath(m_scan, Paint::stroke(withOpacity(0xFF000000, scanAlpha), 0.45 * scanStep * r));
        // The glass's curve catches the light on its upper left.
        canvas.drawLine(middle + QPointF(-0.62, -0.32) * r, middle + QPointF(-0.3, -0.5) * r,
            Paint::stroke(withOpacity(0xFFFFFFFF, 0.18), 0.06 * r, StrokeCap::round));
    }
    canvas.drawPath(m_path, Paint::stroke(body.tones.line, line, StrokeCap::round, StrokeJoin::round));
    // The speaker's slots and the knobs in the case below the glass.
    for (int i = 0; i < 3; ++i) {
        const double y = 0.66 + 0.055 * i;
        canvas.drawLine(body.centre + QPointF(-0.72, y) * r, body.centre + QPointF(-0.42, y) * r,
            Paint::stroke(body.tones.line, 0.025 * r, StrokeCap::round));
    }
    for (const QPointF knob : knobs) {
        canvas.drawCircle(body.centre + knob * r, knobRadius * r, Paint::fill(body.tones.light));
        canvas.drawCircle(body.centre + knob * r, knobRadius * r, Paint::stroke(body.tones.line, 0.6 * line));
    }
}

}
