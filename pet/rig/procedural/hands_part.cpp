#include "pet/rig/procedural/hands_part.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/hand_layout.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

struct Limb {
    Side side;
    Channel arm;
    Channel leg;
};

// Left first; it is drawn only for a pair.
constexpr std::array<Limb, 2> limbs { {
    { Side::left, Channel::armLeft, Channel::legLeft },
    { Side::right, Channel::armRight, Channel::legRight },
} };

// The shading inside the hand, in design units: a box wider than any hand for the back's
// cover, the lower shadow band and the crescent of light near the upper edge.
constexpr double coverHalfLength = 55.0;
constexpr double coverTop = -30.0;
constexpr double coverBottom = 35.0;
constexpr double bandTop = 7.0;
constexpr double bandSag = 18.0;
constexpr double bandBottom = 36.0;
constexpr double shadowOpacity = 0.32;
constexpr double markOpacity = 0.85;
// Below this much of the back showing, the crescent is left out.
constexpr double markFrom = 0.03;

// How far the root of a hand shows inside the body, in outline widths.
constexpr double edgeInsetInk = 0.35;
constexpr double freeEdgeInk = 0.5;
// A hand turned over halfway or more shows inside the body up to twice its width.
constexpr double turnReveal = 2.0;
// A hand's clip region reaches this many times its length and width from its root.
constexpr double reachFactor = 3.0;

// Limits drawing to the pixels one hand can reach, on whole device pixels, so the soft
// clips that follow work on a small patch instead of the whole canvas. `reach` is the
// hand's outline and stroke bounds in its own frame; it changes nothing that is drawn.
void clipToReach(Canvas& canvas, QPointF at, Side side, const HandPose& pose, const QRectF& reach, double inkPx)
{
    QTransform hand;
    hand.translate(at.x(), at.y());
    if (side == Side::left)
        hand.scale(-1, 1);
    hand.rotateRadians(pose.angle);
    hand.scale(pose.scale, pose.scale);
    const QRectF bounds = hand.mapRect(reach).adjusted(-inkPx - 1, -inkPx - 1, inkPx + 1, inkPx + 1);
    const QTransform toDevice = canvas.transform();
    bool invertible = false;
    const QTransform toCanvas = toDevice.inverted(&invertible);
    if (!invertible)
        return;
    canvas.clipRect(toCanvas.mapRect(QRectF(toDevice.mapRect(bounds).toAlignedRect())));
}

}

const HandSpec* HandsPart::specOf(const PartContext& context) const
{
    switch (m_end) {
    case LimbEnd::hands:
        return context.spec.hands;
    case LimbEnd::feet:
        return context.spec.feet;
    }
    return nullptr;
}

ChannelSet HandsPart::channels() const
{
    ChannelSet set;
    for (const Limb& limb : limbs)
        set.set(indexOf(m_end == LimbEnd::feet ? limb.leg : limb.arm));
    return set;
}

void HandsPart::paint(const PartContext& context) const
{
    const HandSpec* found = specOf(context);
    const TextureSpec* texture = context.spec.texture;
    if (!found || !texture || texture->width <= 0)
        return;
    const HandSpec& spec = *found;
    const bool feet = m_end == LimbEnd::feet;
    Canvas& canvas = context.canvas;
    const QRectF box = context.frame.fit(*texture);
    const double k = box.width() / texture->width;
    const double lenPx = spec.length * k;
    const double widPx = spec.width * k;
    const double inkPx = spec.outline * k;
    const double offPx = spec.edgeOffset * k;
    const double xs = lenPx / hands::designLength;
    const double ys = widPx / hands::designWidth;
    const bool noEdge = spec.edge.empty();
    const bool free = noEdge && spec.edgeOffset == 0;
    const bool custom = !spec.shape.empty();

    for (const Limb& limb : limbs) {
        if (limb.side == Side::left && !spec.pair)
            continue;
        const double value = finiteOr(context.pose[feet ? limb.leg : limb.arm], 0.0);
        const HandPose pose = hands::poseFor(spec, value);
        if (!(pose.scale > 0))
            continue;
        hands::edgeInto(m_edge, spec, limb.side, *texture, k);
        const QPointF at = texture->map(box, hands::rootFor(spec, *texture, limb.side));
        hands::placeInto(m_points, m_source,
            { .attached = !feet && !free,
                .flip = pose.flip,
                .curl = pose.curl,
                .angle = pose.angle,
                .edgeTilt = spec.edgeTilt,
                .edgeOffset = offPx,
                .xScale = xs,
                .yScale = ys,
                .pinch = pose.pinch,
                .edge = m_edge,
                .club = spec.club,
                .toe = spec.toe,
                .capRoot = !feet && free,
                .oval = spec.oval,
                .shape = spec.shape });
        if (m_points.size() < 2)
            continue;
        hands::outlineInto(m_fill, m_points);
        const double shade = 1 - hands::ease((pose.flip - 0.25) / 0.5);
        const double reveal = spec.flip > 0 ? turnReveal * widPx * hands::ease((pose.flip - 0.5) / 0.3) : 0.0;

        // Feet and free hands are outlined all round; an attached hand is left open at
        // its root, where it meets the body.
        const QPainterPath* line = &m_fill;
        if (!feet && !free) {
            const std::size_t shown = m_points.size() - hands::rootPoints;
            m_stroke.assign(m_points.begin(), m_points.begin() + static_cast<std::ptrdiff_t>(shown));
            if (custom || !noEdge) {
                // Reaching a little into the body hides the line's ends under it.
                const QPointF inward(-std::cos(pose.angle) * inkPx, std::sin(pose.angle) * inkPx);
                const QPointF first = m_stroke.front() + inward;
                const QPointF last = m_stroke.back() + inward;
                m_stroke.insert(m_stroke.begin(), first);
                m_stroke.push_back(last);
            }
            hands::outlineInto(m_line, m_stroke, false);
            line = &m_line;
        }

        // Room for the whole hand, turned, curled and clubbed, with its outline.
        const double far = reachFactor * (lenPx + widPx) + 4 * inkPx + 1;

        const CanvasSave rooted(canvas);
        clipToReach(canvas, at, limb.side, pose, m_fill.controlPointRect() | line->controlPointRect(), inkPx);
        canvas.translate(at);
        if (limb.side == Side::left)
            canvas.scale(-1, 1);
        if (spec.flip > 0) {
            hands::clipInto(m_clip, m_polygon, m_edge, offPx, spec.edgeTilt, reveal, far);
            canvas.clipPath(m_clip);
        }
        if ((custom || !noEdge) && spec.flip == 0 && !feet && !free) {
            hands::clipInto(m_clip, m_polygon, m_edge, offPx, spec.edgeTilt,
                noEdge ? freeEdgeInk * inkPx : -edgeInsetInk * inkPx, far);
            canvas.clipPath(m_clip);
        }
        canvas.rotate(pose.angle);
        canvas.scale(pose.scale);

        canvas.drawPath(m_fill, Paint::fill(spec.palmColor));
        {
            const CanvasSave inside(canvas);
            canvas.clipPath(m_fill);
            if (shade > 0) {
                canvas.drawRect(QRectF(QPointF(-coverHalfLength * xs, coverTop * ys),
                                    QPointF(coverHalfLength * xs, coverBottom * ys)),
                    Paint::fill(withOpacity(spec.backColor, shade)));
            }
            m_band.clear();
            m_band.moveTo(-coverHalfLength * xs, bandTop * ys);
            m_band.quadTo(0, bandSag * ys, coverHalfLength * xs, (0.5 * pose.curl + bandTop) * ys);
            m_band.lineTo(coverHalfLength * xs, bandBottom * ys);
            m_band.lineTo(-coverHalfLength * xs, bandBottom * ys);
            m_band.closeSubpath();
            canvas.drawPath(m_band, Paint::fill(withOpacity(spec.shadowColor, shadowOpacity)));
            if (shade > markFrom) {
                const double cs = std::cos(pose.flip * std::numbers::pi);
                m_mark.clear();
                m_mark.moveTo(25 * cs * xs, (0.35 * pose.curl - 8) * ys);
                m_mark.cubicTo(31 * cs * xs, -11 * ys, 37 * cs * xs, -8 * ys, 38 * cs * xs, -4 * ys);
                m_mark.cubicTo(32 * cs * xs, -7 * ys, 29 * cs * xs, -5 * ys, 25 * cs * xs, -5 * ys);
                m_mark.closeSubpath();
                canvas.drawPath(m_mark, Paint::fill(withOpacity(spec.markColor, markOpacity * shade)));
            }
        }

        const CanvasSave stroked(canvas);
        if (!feet && !free && !noEdge) {
            canvas.scale(1 / pose.scale);
            canvas.rotate(-pose.angle);
            hands::clipInto(m_clip, m_polygon, m_edge, offPx, spec.edgeTilt, reveal - edgeInsetInk * inkPx, far);
            canvas.clipPath(m_clip);
            canvas.rotate(pose.angle);
            canvas.scale(pose.scale);
        }
        const bool roundCaps = (!custom && noEdge) || feet || free;
        canvas.drawPath(*line,
            Paint::stroke(spec.outlineColor, inkPx / pose.scale, roundCaps ? StrokeCap::round : StrokeCap::butt,
                StrokeJoin::round));
    }
}

}
