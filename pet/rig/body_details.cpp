/*
 * Draws the cues that set one plain body apart from another, in two passes: one behind the body
 * and one over it, each choosing its work by the detail. Points are kept in body radii and scaled
 * by a small local function, so a cue follows the body's place and size. The painters share two
 * scratch paths, which each clears and refills before drawing, so neither may be relied on across
 * calls. The lantern's glow is the one thing cached from frame to frame. The reach boxes are
 * written by hand and must grow with the shapes.
 */
#include "pet/rig/body_details.h"

#include "pet/rig/argb_mix.h"
#include "pet/rig/eye_fit.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/plain_body.h"
#include "pet/rig/unit_hash.h"
#include "toolkit/canvas.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace pemmo {

namespace {

// Points, lengths and widths below are in body radii from the body's centre, y down.
constexpr Argb leafGreen = 0xFF5FA83A;
constexpr Argb sproutGreen = 0xFF7CCB52;
constexpr Argb leafLine = 0xFF1E3A0E;
constexpr Argb stalkBrown = 0xFF6B4A2A;
constexpr Argb lanternMetal = 0xFF4A321C;

// A lantern's ribs, and its glow's reach past the body.
constexpr Curve lanternRibs[] = { { { -0.46, -0.84 }, { -0.9, 0.0 }, { -0.42, 0.86 } },
    { { 0.46, -0.84 }, { 0.9, 0.0 }, { 0.42, 0.86 } } };
// Used for both the glow's circle and the lantern's reach box, so the two stay in step.
constexpr double glowReach = 1.6;

// A seed's rim runs round its lower part this far in, and its scar sits at the point.
constexpr double rimInset = 0.88;

// A nut's cap: its lip and crown, a darker, greyer brown than the nut, scaled in rows.
constexpr double capLip = -0.56;
constexpr double capCrown = -1.02;
// Half the cap's width at its lip; the rows of scales start from it and narrow upward.
constexpr double capHalf = 0.68;
// The share of the way the cap's colour moves from the body's shade tone toward a grey brown.
constexpr double capGrey = 0.35;

// A slime's puddle, and the bubbles caught in it.
constexpr QRectF puddle { -1.1, 0.56, 2.2, 0.28 };
// A small disc, placed and sized in body radii; it serves the slime's bubbles and the dust's motes
// alike.
struct Bubble {
    QPointF centre;
    double radius;
};
constexpr Bubble bubbles[] = { { { 0.44, 0.3 }, 0.075 }, { { 0.6, 0.06 }, 0.045 }, { { -0.5, 0.36 }, 0.055 } };

// Dust: motes drifting about the ball, and loose fibres standing off its edge.
constexpr Bubble motes[] = { { { -1.14, -0.56 }, 0.04 }, { { 1.16, -0.22 }, 0.03 }, { { 1.04, 0.66 }, 0.045 },
    { { -1.02, 0.74 }, 0.028 } };
constexpr int fibres = 7;

// A leaf from `root` to `tip`, `width` across at its widest.
void leafInto(QPainterPath& out, QPointF root, QPointF tip, double width)
{
    const QPointF along = tip - root;
    const double length = std::hypot(along.x(), along.y());
    // The guard avoids dividing by zero when root and tip coincide; the leaf then collapses to a
    // point.
    const QPointF across = length > 0 ? QPointF(-along.y(), along.x()) / length * width : QPointF();
    const QPointF middle = (root + tip) / 2;
    out.clear();
    out.moveTo(root);
    // A quadratic curve passes halfway to its control point, so each side bulges by half of
    // `width` and the two together by the whole: a width of 0.14 gives 0.07 on either side.
    out.quadTo(middle + across, tip);
    out.quadTo(middle - across, root);
    out.closeSubpath();
}

// A stalk from `from` to `to`, `width` wide in `colour`, outlined `line` wide in `ink`.
void paintStalk(Canvas& canvas, QPointF from, QPointF to, Argb colour, double width, double line, Argb ink = leafLine)
{
    // The wider ink stroke goes first and the colour covers its middle, so half of `line` shows on
    // each side.
    canvas.drawLine(from, to, Paint::stroke(ink, width + line, StrokeCap::round));
    canvas.drawLine(from, to, Paint::stroke(colour, width, StrokeCap::round));
}

// A unit direction measured clockwise from straight up, with y down: 0 gives (0, -1) and a quarter
// turn gives (1, 0).
QPointF polar(double angle)
{
    return { std::sin(angle), -std::cos(angle) };
}

}

// Each box must hold the cue's outermost point plus its stroke. The leaf's tip at (0.46, -1.2),
// for one, lies inside a corner at (0.6, -1.36). Move a shape in the painters and its box has to
// move too.
QRectF BodyDetails::reach(BodyDetail detail)
{
    switch (detail) {
    case BodyDetail::lantern:
        return { -glowReach, -glowReach, 2 * glowReach, 2 * glowReach };
    case BodyDetail::leaf:
        return { QPointF(-0.1, -1.36), QPointF(0.6, 0.0) };
    case BodyDetail::sprouts:
        return { QPointF(-0.62, -1.56), QPointF(0.58, 0.0) };
    case BodyDetail::nut:
        return { QPointF(-0.8, -1.3), QPointF(0.8, 0.0) };
    case BodyDetail::slime:
        return { QPointF(puddle.left() - 0.1, puddle.top() - 0.1), QPointF(puddle.right() + 0.1, puddle.bottom() + 0.1) };
    case BodyDetail::dust:
        // The motes and the fibres' tips.
        return { QPointF(-1.26, -1.26), QPointF(1.26, 1.26) };
    // Nothing to add for these. A frog's bumps are joined to the outline itself, so they already
    // count as body.
    case BodyDetail::none:
    case BodyDetail::frogEyes:
    case BodyDetail::hatching:
    case BodyDetail::brushwork:
    case BodyDetail::inkLine:
    case BodyDetail::inkDrop:
    case BodyDetail::seed:
    case BodyDetail::screen:
        return {};
    }
    return {};
}

void BodyDetails::paintBehind(Canvas& canvas, BodyDetail detail, const Body& body, const PlainBody& skin) const
{
    const double r = body.radius;
    const auto at = [&body, r](QPointF p) { return body.centre + p * r; };
    switch (detail) {
    case BodyDetail::lantern: {
        const QPointF c = body.centre;
        // The gradient is built anew only when there is none yet, the face colour has changed, or
        // the old one cannot be moved to the new place and size. The face colour stands for the
        // whole set of tones here, so the light tone is taken to change along with it.
        if (!m_glow || m_glowColour != body.face || !m_glow->moveRadial(c, glowReach * r)) {
            // Stops are shares of the glow's radius: 0.55 falls at 0.88 body radii, under the
            // body's edge, and 0.66 at about 1.06, just outside it. The last stop is the same
            // colour at alpha 0, so the circle's rim does not show.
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
    case BodyDetail::slime:
        m_shape.clear();
        m_shape.addEllipse(QRectF(at(puddle.topLeft()), at(puddle.bottomRight())));
        // The puddle goes through the skin's limb painting in the body's face colour, so that it
        // is finished like the body it belongs to.
        skin.paintLimbs(canvas, std::span(&m_shape, 1), body.face, body.centre, r);
        return;
    case BodyDetail::dust:
        for (const Bubble& mote : motes) {
            canvas.drawCircle(at(mote.centre), mote.radius * r, Paint::fill(body.tones.light));
            canvas.drawCircle(at(mote.centre), mote.radius * r,
                Paint::stroke(body.tones.line, PlainBody::lineShare * r / 2));
        }
        return;
    case BodyDetail::none:
    case BodyDetail::frogEyes:
    case BodyDetail::hatching:
    case BodyDetail::brushwork:
    case BodyDetail::inkLine:
    case BodyDetail::leaf:
    case BodyDetail::sprouts:
    case BodyDetail::inkDrop:
    case BodyDetail::seed:
    case BodyDetail::nut:
    case BodyDetail::screen:
        return;
    }
}

void BodyDetails::addEyeBumps(QPainterPath& outline, const FaceFrame& frame) const
{
    const double bump = bumpRadius * frame.eyeRadius;
    const QPointF left = frame.eyeCentre(true);
    const QPointF right = frame.eyeCentre(false);
    m_path.clear();
    m_path.addEllipse(left, bump, bump);
    m_path.addEllipse(right, bump, bump);
    // Between the bumps, down to the body's middle: where they meet above the body they
    // would leave a gap under their notch.
    const double half = (right.x() - left.x()) / 2;
    // The upper crossing of the two equal circles: with a bump of 30 and half = 18 it lies
    // sqrt(900 - 324) = 24 above the centres. Circles too far apart to meet give 0, which puts the
    // notch on the line between the eyes. Both eyes are taken to be at the same height.
    const QPointF notch((left.x() + right.x()) / 2, left.y() - std::sqrt(std::max(0.0, bump * bump - half * half)));
    const QPointF middle = frame.headCentre() + QPointF(0, eye_fit::bodyDrop * frame.unit);
    m_path.addPolygon(QPolygonF({ left, notch, right, middle }));
    m_path.closeSubpath();
    // The polygon overlaps both circles, and the default odd-even rule would turn those overlaps
    // into holes. The corners run clockwise, as Qt's ellipses do, so the windings add up and do
    // not cancel.
    m_path.setFillRule(Qt::WindingFill);
    outline = outline.united(m_path);
}

void BodyDetails::paintOver(Canvas& canvas, BodyDetail detail, const Body& body, const QPainterPath& outline,
    const PlainBody& skin) const
{
    // The finish painter gets only place, size and tones; the accent is handed over separately,
    // for the screen's glow.
    const BodyFinish::Body finish { .centre = body.centre, .radius = body.radius, .tones = body.tones };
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
        m_finish.paintHatching(canvas, finish, outline);
        return;
    case BodyDetail::brushwork:
        m_finish.paintBrushwork(canvas, finish, outline);
        return;
    case BodyDetail::inkLine:
        m_finish.paintInkLine(canvas, finish, outline, face_ink::darkInk);
        return;
    case BodyDetail::screen:
        m_finish.paintScreen(canvas, finish, body.accent);
        return;
    case BodyDetail::seed:
        paintSeedRim(canvas, body);
        return;
    case BodyDetail::nut:
        paintNutCap(canvas, body, skin);
        return;
    case BodyDetail::slime:
        paintSlimeGloss(canvas, body);
        return;
    case BodyDetail::dust:
        paintDustFibres(canvas, body);
        return;
    // These have nothing to lay over the body.
    case BodyDetail::none:
    case BodyDetail::frogEyes:
    case BodyDetail::inkDrop:
        return;
    }
}

void BodyDetails::paintLeaf(Canvas& canvas, const Body& body) const
{
    const double r = body.radius;
    const auto at = [&body, r](double x, double y) { return body.centre + QPointF(x, y) * r; };
    const double line = PlainBody::lineShare * r;
    // The stalk is drawn first so that the leaf, rooted just below its top, covers the joint.
    paintStalk(canvas, at(0, -0.9), at(0.05, -1.12), stalkBrown, 0.07 * r, line);
    leafInto(m_path, at(0.04, -1.08), at(0.46, -1.2), 0.14 * r);
    canvas.drawPath(m_path, Paint::fill(leafGreen));
    // The vein lies between fill and outline, and stops short of the tip at 0.46.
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
        // Both leaves share one root just below the stalk's top. The path is refilled for each, so
        // a leaf must be filled and stroked before the next begins, and the second one overlaps
        // the first at the root.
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
        // The clip holds for the ribs alone. It has to end before the handle, cap and base, which
        // stand partly outside the outline.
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
    // With its control points at -1.42 the handle peaks at about -1.315, well within the glow's
    // reach of 1.6, which is why the lantern's box needs to cover only the glow.
    m_path.cubicTo(at(-0.26, -1.42), at(0.26, -1.42), at(0.26, -1.0));
    canvas.drawPath(m_path, Paint::stroke(body.tones.line, 0.07 * r + line, StrokeCap::round));
    canvas.drawPath(m_path, Paint::stroke(lanternMetal, 0.07 * r, StrokeCap::round));
    for (const QRectF& band : { QRectF(at(-0.44, -1.04), at(0.44, -0.84)), QRectF(at(-0.36, 0.86), at(0.36, 1.05)) }) {
        canvas.drawRoundedRect(band, 0.06 * r, 0.06 * r, Paint::fill(lanternMetal));
        canvas.drawRoundedRect(band, 0.06 * r, 0.06 * r, Paint::stroke(body.tones.line, line, StrokeCap::round, StrokeJoin::round));
    }
}

void BodyDetails::paintSeedRim(Canvas& canvas, const Body& body) const
{
    const double r = body.radius;
    const auto at = [&body, r](double x, double y) { return body.centre + QPointF(x, y) * r; };
    // The rim round the lower part of the seed, below the eyes, ending at its sides.
    m_path.clear();
    m_path.moveTo(at(-0.74 * rimInset, 0.0));
    // The two curves mirror each other and meet at (0, 0.86), a little above the seed's point.
    m_path.cubicTo(at(-0.74 * rimInset, 0.42), at(-0.3, 0.74), at(0, 0.98 * rimInset));
    m_path.cubicTo(at(0.3, 0.74), at(0.74 * rimInset, 0.42), at(0.74 * rimInset, 0.0));
    canvas.drawPath(m_path, Paint::stroke(withOpacity(body.tones.light, 0.9), 0.07 * r, StrokeCap::round));
    // A thin dark line down the middle of the light band, leaving 0.0225 of the light showing on
    // each side.
    canvas.drawPath(m_path, Paint::stroke(withOpacity(body.tones.line, 0.45), 0.025 * r, StrokeCap::round));
    // The scar where it hung, at its point.
    canvas.drawLine(at(0, 0.84), at(0, 0.97), Paint::stroke(body.tones.line, 0.04 * r, StrokeCap::round));
}

void BodyDetails::paintNutCap(Canvas& canvas, const Body& body, const PlainBody& skin) const
{
    const double r = body.radius;
    const auto at = [&body, r](double x, double y) { return body.centre + QPointF(x, y) * r; };
    // This colour serves both the stalk and the cap, so the two read as one piece.
    const Argb cap = mixArgb(body.tones.shade, 0xFF807060, capGrey);
    // The stalk, then the cap lit as a body of its own colour over its root.
    paintStalk(canvas, at(0, -0.96), at(0.1, -1.2), cap, 0.08 * r, PlainBody::lineShare * r, body.tones.line);
    QPainterPath& shape = m_shape;
    shape.clear();
    shape.moveTo(at(-capHalf, capLip));
    shape.cubicTo(at(-capHalf - 0.04, -0.86), at(-0.38, capCrown), at(0, capCrown));
    shape.cubicTo(at(0.38, capCrown), at(capHalf + 0.04, -0.86), at(capHalf, capLip));
    // The lip bends down by half its control point's offset, 0.03 at the middle, giving the cap a
    // slightly rounded lower edge.
    shape.quadTo(at(0, capLip + 0.06), at(-capHalf, capLip));
    shape.closeSubpath();
    // The cap must stay in the first scratch path from here on, because it is the clip for the
    // scales, which are gathered in the other one.
    skin.paintLimbs(canvas, std::span(&m_shape, 1), cap, body.centre, r);
    // Rows of scales: short arcs, each row a little narrower toward the crown.
    const CanvasSave saved(canvas);
    canvas.clipPath(shape);
    m_path.clear();
    for (int row = 0; row < 3; ++row) {
        const double y = capLip - 0.02 - 0.13 * row;
        const double half = capHalf - 0.1 * row;
        // Odd rows start half an arc further in, so the scales do not line up. The last arc may
        // overshoot: in the first row it starts at 0.58 and ends at 0.72, past the half-width of
        // 0.68, and the clip trims it.
        for (double x = -half + 0.07 * (row % 2); x < half; x += 0.14) {
            m_path.moveTo(at(x, y));
            m_path.quadTo(at(x + 0.07, y + 0.07), at(x + 0.14, y));
        }
    }
    // All rows go into one translucent stroke, so arcs that touch do not darken where their ends
    // overlap.
    canvas.drawPath(m_path, Paint::stroke(withOpacity(body.tones.line, 0.6), 0.025 * r, StrokeCap::round));
}

void BodyDetails::paintSlimeGloss(Canvas& canvas, const Body& body) const
{
    const double r = body.radius;
    const auto at = [&body, r](QPointF p) { return body.centre + p * r; };
    for (const Bubble& bubble : bubbles) {
        canvas.drawCircle(at(bubble.centre), bubble.radius * r, Paint::fill(withOpacity(body.tones.light, 0.6)));
        canvas.drawCircle(at(bubble.centre), bubble.radius * r,
            Paint::stroke(withOpacity(body.tones.line, 0.35), 0.015 * r));
        // The spark sits up and to the left and stays inside its bubble: its centre is about 0.5
        // bubble radii out and its own radius is 0.3.
        canvas.drawCircle(at(bubble.centre + QPointF(-0.35, -0.35) * bubble.radius), 0.3 * bubble.radius * r,
            Paint::fill(withOpacity(0xFFFFFFFF, 0.85)));
    }
    // A long wet shine along the dome's lit side.
    m_path.clear();
    // Negative angles lie to the left of the top, so the shine runs from about (-0.63, -0.21) up
    // to (-0.30, -0.61), inside the body.
    m_path.moveTo(at(polar(-1.25) * 0.66));
    m_path.quadTo(at(polar(-0.9) * 0.78), at(polar(-0.45) * 0.68));
    canvas.drawPath(m_path, Paint::stroke(withOpacity(0xFFFFFFFF, 0.6), 0.06 * r, StrokeCap::round));
}

void BodyDetails::paintDustFibres(Canvas& canvas, const Body& body) const
{
    const double r = body.radius;
    const auto at = [&body, r](QPointF p) { return body.centre + p * r; };
    m_path.clear();
    for (int i = 0; i < fibres; ++i) {
        // The circle is split into equal slots, and a hash between 0 and 1 shifts each fibre by at
        // most half a slot, so neighbours keep their order. Hashing the index gives a fibre the
        // same place in every frame.
        const double angle = 2 * std::numbers::pi * (i + 0.5 * unitHash(41 * i)) / fibres;
        const double curl = 0.35 * signedHash(43 * i);
        // Fibres start at 0.8, inside the body's edge, so that they seem to grow out of it, and
        // end at 1.04 or a little beyond.
        m_path.moveTo(at(polar(angle) * 0.8));
        m_path.quadTo(at(polar(angle + curl * 0.3) * 1.0), at(polar(angle + curl) * (1.04 + 0.1 * unitHash(47 * i))));
    }
    canvas.drawPath(m_path, Paint::stroke(body.tones.line, 0.022 * r, StrokeCap::round));
}

}
