#include "pet/rig/procedural/tail_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/body_circle.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <numbers>

namespace pemmo {

namespace {

// Body radii a tail's line, keyline or rim reach beyond its shape, with their anti-aliasing.
constexpr double lineReach = 0.1;
// A tail's turn about its root is exact; the bow that grows with the wag is not.

// The tip's centre `length` from the root, turned `turn` radians from the rest direction.
QPointF tipAt(const TailSpec& spec, QPointF root, double length, double turn)
{
    const double direction = spec.restAngle - turn;
    return root + length * QPointF(std::cos(direction), std::sin(direction));
}

QPointF rootOf(const TailSpec& spec, const BodyCircle& body)
{
    const double theta = spec.rootAngle * std::numbers::pi;
    return body.centre + body.radius * spec.rootDistance * QPointF(std::cos(theta), std::sin(theta));
}

// A turn from the rest direction as a turn about the root (radians, clockwise on the
// screen), and back.
double bendOf(double turn)
{
    return -turn;
}

double turnOfBend(double bend)
{
    return -bend;
}

}

double TailPart::turnOf(const TailSpec& spec, const BodyCircle& body, double wag)
{
    const double r = body.radius;
    const QPointF root = rootOf(spec, body);
    const double length = r * spec.length;
    const auto shows = [&](double turn) {
        const QPointF d = tipAt(spec, root, length, turn) - body.centre;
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
    return turn;
}

TailPart::Tail TailPart::place(const TailSpec& spec, const BodyCircle& body, double wag)
{
    return shaped(spec, body, turnOf(spec, body, wag), bowOf(wag));
}

double TailPart::bowOf(double wag)
{
    // Beyond a unit either way the tail still turns but bows no further.
    return clampTo(wag, -1.0, 1.0);
}

TailPart::Tail TailPart::shaped(const TailSpec& spec, const BodyCircle& body, double turn, double bowWag)
{
    const double r = body.radius;
    const QPointF root = rootOf(spec, body);
    const double length = r * spec.length;
    const QPointF tip = tipAt(spec, root, length, turn);
    const double bow = length * spec.curl * (1 + bowGain * bowWag);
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
    const double wag = finiteOr(context.pose[Channel::tail], 0.0);
    paintTail(context, turnOf(*spec, BodyCircle::of(context.frame), wag), bowOf(wag));
}

bool TailPart::bowFollowsTurn(const TailSpec& spec, const BodyCircle& body, double wag)
{
    return std::abs(wag) <= 1 && turnOf(spec, body, wag) == wag;
}

void TailPart::paintTail(const PartContext& context, double turn, double bowWag) const
{
    const TailSpec* spec = context.spec.tail;
    if (!spec)
        return;
    Canvas& canvas = context.canvas;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    const Tail tail = shaped(*spec, body, turn, bowWag);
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

int TailPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const TailSpec* spec = context.spec.tail;
    const BodyCircle body = BodyCircle::of(context.frame);
    const double r = body.radius;
    const double wag = finiteOr(context.pose[Channel::tail], 0.0);
    if (!spec || !(r > 0) || !std::isfinite(r))
        return 0;
    // The tail at rest about its root, bowed as little and as much as any wag bows it (the
    // curve keeps within its points), and its width, rim and line round it.
    const QPointF root = rootOf(*spec, body);
    const double length = r * spec->length;
    const QPointF tip = tipAt(*spec, root, length, 0) - root;
    const QPointF across(-tip.y(), tip.x());
    const std::array<QPointF, 4> points { QPointF(), tip, tip / 2 + across * spec->curl * (1 - bowGain),
        tip / 2 + across * spec->curl * (1 + bowGain) };
    const auto [left, right] = std::ranges::minmax(points | std::views::transform(&QPointF::x));
    const auto [top, bottom] = std::ranges::minmax(points | std::views::transform(&QPointF::y));
    const double reach = r * (spec->thickness / 2 * std::max(1.0, spec->tipRatio) + spec->outline + lineReach);
    const QRectF resting(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
    // A turn of the whole tail by d misplaces the middle of its curve by half the change of
    // its bow point, bowGain x curl x the length x d at most.
    const double pixels = std::sqrt(std::abs(context.canvas.transform().determinant()));
    const double misplaced = 0.5 * bowGain * std::abs(spec->curl) * length * pixels;
    const double slack = limbBendSlack(misplaced);
    SpriteKey key;
    key.add(r);
    // A tail held short of its wag, or past a unit of it, bows apart from its turn: its
    // pictures are kept for each step of the bow, in steps of the slack.
    if (!bowFollowsTurn(*spec, body, wag)) {
        const double step = std::exp2(std::floor(std::log2(slack)));
        key.add(std::round(bowOf(wag) / step));
    }
    out[0] = PartSprite { .place = QTransform::fromTranslate(root.x(), root.y()),
        .bounds = resting,
        .key = key.value(),
        .bend = bendOf(turnOf(*spec, body, wag)),
        .bendSlack = slack,
        .unplaced = true,
        .ofPaths = true };
    return 1;
}

void TailPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    const TailSpec* spec = context.spec.tail;
    if (!spec || index != 0)
        return;
    const BodyCircle body = BodyCircle::of(context.frame);
    const QPointF root = rootOf(*spec, body);
    const double wag = finiteOr(context.pose[Channel::tail], 0.0);
    const double turn = turnOfBend(bend);
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    // From the body's layer to the tail's own units about its root, and on to the picture.
    canvas.concat(QTransform::fromTranslate(-root.x(), -root.y()) * ownToDevice * canvas.transform().inverted());
    paintTail(context, turn, bowFollowsTurn(*spec, body, wag) ? turn : bowOf(wag));
}

}
