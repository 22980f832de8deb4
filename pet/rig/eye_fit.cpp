#include "pet/rig/eye_fit.h"

#include "pet/rig/body_outlines.h"
#include "pet/rig/face_features.h"
#include "pet/rig/plain_body.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style_specs.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <numbers>
#include <span>
#include <utility>

namespace pemmo::eye_fit {

namespace {

// The room kept between an eye and the body's edge, in body radii, beyond the line.
constexpr double margin = 0.05;
constexpr int samples = 16;
constexpr int steps = 12;
constexpr double smallest = 0.3;

// How far one eye reaches from its centre, in eye radii: its half-width and half-height
// as drawn, grown by how far it travels with the gaze and, upward, by its lashes.
struct Reach {
    double across = 1.0;
    double down = 1.0;
    double lashes = 0.0;
};

// Beads travel 0.65 x (1 + 0.8) of the pupil travel at full gaze weight.
constexpr double beadTravel = 0.65 * 1.8;
// Flat eyes are 69 / 82 as wide as they are tall, and shift and grow as they turn.
constexpr double flatWidth = 69.0 / 82.0;
constexpr double flatTurn = 0.42;

Reach reachOf(const EyeStyleSpec& spec, const EyeConfig& config)
{
    switch (spec.eyeKind) {
    case EyeKind::layered:
    case EyeKind::keyed: {
        const double rim = spec.outlineWidth / 2 + spec.rimGlow;
        return { 1 + rim, spec.eyeAspect + rim, spec.lashCount > 0 ? spec.lashLength : 0.0 };
    }
    case EyeKind::bead: {
        const double size = config.pupilScale / 0.26;
        const double travel = config.pupilTravel * beadTravel;
        return { size + travel, spec.eyeAspect * (size + travel) };
    }
    case EyeKind::flat:
        return { flatWidth + flatTurn, 1 + flatTurn };
    }
    return {};
}

// The points of one eye (the right one; the left mirrors it) that must lie inside the body,
// in eye radii from its centre: round its outline, and the ends and top of a styled brow.
std::array<QPointF, samples + 3> eyePoints(const EyeStyleSpec& spec, const Reach& reach)
{
    std::array<QPointF, samples + 3> points {};
    for (int i = 0; i < samples; ++i) {
        const double a = 2 * std::numbers::pi * i / samples;
        const double up = std::sin(a) < 0 ? reach.lashes : 0.0;
        points[static_cast<std::size_t>(i)] = QPointF((reach.across + up) * std::cos(a), (reach.down + up) * std::sin(a));
    }
    const std::optional<BrowReach> brow = browReach(spec.browStyle);
    for (std::size_t i = samples; i < points.size(); ++i)
        points[i] = points[0];
    if (brow) {
        const double b = spec.eyeAspect;
        points[samples] = QPointF(-brow->halfLength, -b * brow->lift);
        points[samples + 1] = QPointF(brow->halfLength, -b * brow->lift);
        points[samples + 2] = QPointF(0, -b * (brow->lift + brow->arch));
    }
    return points;
}

// Whether the eyes, at `s` of their spacing and size, lie inside the outline less its margin.
bool fits(const EyeStyleSpec& spec, std::span<const QPointF> eye, double spacing, double s)
{
    const double body = bodyRadius(spacing);
    const double room = (PlainBody::lineShare / 2 + margin) * body;
    for (const double side : { -1.0, 1.0 }) {
        const double turn = side * spec.eyeAngle;
        for (const QPointF& point : eye) {
            const QPointF local(side * point.x(), point.y());
            const QPointF turned(local.x() * std::cos(turn) - local.y() * std::sin(turn),
                local.x() * std::sin(turn) + local.y() * std::cos(turn));
            // From the body's centre, in face units.
            const QPointF p(s * (side * spacing + spec.eyeSize * turned.x()), s * spec.eyeSize * turned.y() - bodyDrop);
            const double distance = std::hypot(p.x(), p.y());
            const double angle = std::atan2(p.x(), -p.y());
            if (distance > body_outlines::innerRadius(spec, angle) * body - room)
                return false;
        }
    }
    return true;
}

// Everything the fit depends on: the style's eyes, brow and outline, the pupils' size and
// travel, and the spacing.
struct FitKey {
    EyeKind eyeKind = EyeKind::layered;
    double outlineWidth = 0.0;
    double rimGlow = 0.0;
    double eyeAspect = 0.0;
    int lashCount = 0;
    double lashLength = 0.0;
    BrowStyle browStyle = BrowStyle::none;
    double eyeAngle = 0.0;
    double eyeSize = 0.0;
    BodyDetail detail = BodyDetail::none;
    BodyShape bodyShape = BodyShape::circle;
    double pupilScale = 0.0;
    double pupilTravel = 0.0;
    double spacing = 0.0;

    bool operator==(const FitKey&) const = default;
};

FitKey keyOf(const EyeStyleSpec& spec, const EyeConfig& config, double spacing)
{
    return { spec.eyeKind, spec.outlineWidth, spec.rimGlow, spec.eyeAspect, spec.lashCount, spec.lashLength,
        spec.browStyle, spec.eyeAngle, spec.eyeSize, spec.detail, spec.bodyShape, config.pupilScale,
        config.pupilTravel, spacing };
}

double searchScale(const EyeStyleSpec& spec, const EyeConfig& config, double spacing)
{
    const auto eye = eyePoints(spec, reachOf(spec, config));
    if (fits(spec, eye, spacing, 1.0))
        return 1.0;
    double low = smallest;
    double high = 1.0;
    for (int i = 0; i < steps; ++i) {
        const double mid = (low + high) / 2;
        (fits(spec, eye, spacing, mid) ? low : high) = mid;
    }
    return low;
}

}

Extent extent(const EyeStyleSpec& spec, const EyeConfig& config)
{
    Extent out;
    for (const QPointF& point : eyePoints(spec, reachOf(spec, config))) {
        out.above = std::max(out.above, -point.y());
        out.below = std::max(out.below, point.y());
        out.across = std::max(out.across, std::abs(point.x()));
    }
    return out;
}

double scale(const EyeStyleSpec& spec, const EyeConfig& config, double spacing)
{
    // A frog's eyes sit in bumps of their own, drawn round them.
    if (spec.texture || spec.detail == BodyDetail::frogEyes || !std::isfinite(spacing) || !(spacing >= 0))
        return 1.0;
    // The face is laid out several times a step (looked at, looked ahead, drawn) with the
    // same values, and a body whose eyes must shrink searches its outline a few hundred
    // times for each: the last answer is kept, for each thread that lays a face out.
    thread_local std::optional<std::pair<FitKey, double>> last;
    const FitKey key = keyOf(spec, config, spacing);
    if (!last || last->first != key)
        last = std::pair { key, searchScale(spec, config, spacing) };
    return last->second;
}

}
