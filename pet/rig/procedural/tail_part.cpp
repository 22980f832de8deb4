#include "pet/rig/procedural/tail_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <cmath>
#include <numbers>

namespace pemmo {

TailPart::Tail TailPart::place(const TailSpec& spec, const BodyCircle& body, double wag)
{
    const double r = body.radius;
    const double theta = spec.rootAngle * std::numbers::pi;
    const QPointF root = body.centre + r * spec.rootDistance * QPointF(std::cos(theta), std::sin(theta));
    const double length = r * spec.length;
    const auto tipAt = [&](double turn) {
        const double direction = spec.restAngle - turn;
        return root + length * QPointF(std::cos(direction), std::sin(direction));
    };
    const auto shows = [&](double turn) {
        const QPointF d = tipAt(turn) - body.centre;
        return std::hypot(d.x(), d.y()) >= tipClearance * r;
    };
    // The tail turns no further than its tip still stands clear of the body: swung behind
    // it, only a dark slab of its curve showed past the body's edge.
    double turn = wag;
    if (shows(0) && !shows(wag)) {
        double clear = 0.0;
        for (int i = 0; i < turnHalvings; ++i) {
            const double mid = (clear + turn) / 2;
            (shows(mid) ? clear : turn) = mid;
        }
        turn = clear;
    }
    const QPointF tip = tipAt(turn);
    // Beyond a unit either way the tail still turns but bows no further.
    const double bow = length * spec.curl * (1 + bowGain * clampTo(wag, -1.0, 1.0));
    const double k = length > 0 ? bow / length : 0.0;
    const QPointF mid = (root + tip) / 2;
    return { root, QPointF(mid.x() - k * (tip.y() - root.y()), mid.y() + k * (tip.x() - root.x())), tip };
}

ChannelSet TailPart::channels() const
{
    return ChannelSet().set(indexOf(Channel::tail));
}

void TailPart::paint(const PartContext& context) const
{
    const TailSpec* spec = context.spec.tail;
    if (!spec)
        return;
    Canvas& canvas = context.canvas;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    const Tail tail = place(*spec, body, finiteOr(context.pose[Channel::tail], 0.0));
    const double rootHalfWidth = r * spec->thickness / 2;
    const double tipRadius = rootHalfWidth * spec->tipRatio;
    QPainterPath& tube = m_shapes[0];
    ArmsPart::tubeInto(tube, tail.root, tail.bow, tail.tip, tubeSegments, rootHalfWidth, tipRadius);
    if (spec->outline > 0) {
        // The rim straddles the tube's edge: the fill laid over it leaves its outer half.
        const Argb rim = static_cast<Argb>(context.config.rimColor);
        const double rimWidth = r * spec->outline;
        canvas.drawPath(tube, Paint::stroke(rim, 2 * rimWidth, StrokeCap::butt, StrokeJoin::round));
        canvas.drawCircle(tail.tip, tipRadius + rimWidth, Paint::fill(rim));
    }
    m_shapes[1].clear();
    m_shapes[1].addEllipse(tail.tip, tipRadius, tipRadius);
    // Used as stored, like the body.
    // A tail with a rim of its own has that for its line.
    m_body.paintLimbs(canvas, m_shapes, static_cast<Argb>(context.config.faceColor), body.centre, r,
        spec->outline > 0 ? PlainBody::Line::own : PlainBody::Line::body);
}

}
