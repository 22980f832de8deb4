/*
 * Draws small keepsake objects standing on the ground, each built from shapes measured as
 * fractions of one length z and placed upward from a foot point (x, y). paintKeepsake checks the
 * spot, turns size and amount into z, lays a shadow and hands over to the function for the prop;
 * paintKeepsakeAt feeds a bare point into the same path. Outlines share one scratch path per
 * thread, so each must be painted before the next is begun. Later shapes cover earlier ones, so
 * the order of the drawing calls matters.
 */
#include "pet/rig/procedural/keepsake_drawing.h"

#include "pet/rig/procedural/prop_ink.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double degPerRad = 180.0 / pi;

// Alpha 0x4D is 77 of 255, so the ground shows through a black of about 30%.
constexpr Argb shadowColour = 0x4D000000;
constexpr Argb pink = 0xFFE8496A;
constexpr Argb gold = 0xFFFFC83D;

// Reused from frame to frame, so that a steady frame allocates no path.
thread_local QPainterPath scratch;

// Returns the same path on each call: a reference from an earlier call then sees its shape wiped,
// so two outlines cannot be held at once.
QPainterPath& cleared()
{
    // The qualifier is needed because the local function of the same name hides the one that takes
    // a path.
    return pemmo::cleared(scratch);
}

// An arc on the circle, angles clockwise on screen from the right, as the canvas counts.
void arcOn(QPainterPath& path, QPointF centre, double r, double startRad, double sweepRad)
{
    // Qt counts arc degrees counterclockwise, hence both minus signs. arcTo also joins the current
    // point to the arc's start with a line, so callers begin where the last piece ended.
    path.arcTo(circleBox(centre, r), -startRad * degPerRad, -sweepRad * degPerRad);
}

void sprig(Canvas& canvas, double x, double y, double z, double e)
{
    canvas.drawLine({ x, y }, { x, y - 1.5 * z }, Paint::stroke(0xFF3E8E42, 0.24 * z, StrokeCap::round));
    // The side's sign mirrors one leaf about the stem; both leaves start and end on it at half its
    // height, 0.75z of 1.5z.
    for (const double side : { -1.0, 1.0 }) {
        QPainterPath& leaf = cleared();
        leaf.moveTo(x, y - 0.75 * z);
        leaf.quadTo(x + 0.5 * side * z, y - 1.85 * z, x + 0.95 * side * z, y - 1.15 * z);
        leaf.quadTo(x + 0.52 * side * z, y - 0.67 * z, x, y - 0.75 * z);
        leaf.closeSubpath();
        paintInked(canvas, leaf, 0xFF6ECB63, e);
    }
}

void heart(Canvas& canvas, double x, double y, double z, double e)
{
    QPainterPath& path = cleared();
    // Starts and ends at the lower tip, which is the foot itself; the two lobes meet in the dip
    // 0.93z above it.
    path.moveTo(x, y);
    path.cubicTo(x - 1.3 * z, y - 0.9 * z, x - 0.6 * z, y - 1.67 * z, x, y - 0.93 * z);
    path.cubicTo(x + 0.6 * z, y - 1.67 * z, x + 1.3 * z, y - 0.9 * z, x, y);
    path.closeSubpath();
    paintInked(canvas, path, pink, e);
}

// The disc of radius .34z less the disc of radius .3z up and to its right, built from the
// two arcs between the circles' crossings (the proportions are fixed, so they always cross).
void crescent(QPainterPath& path, double x, double y, double z)
{
    const QPointF a(x, y - 0.8 * z);
    const QPointF b(x + 0.22 * z, y - 0.9 * z);
    const double ra = 0.34 * z;
    const double rb = 0.3 * z;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double d = std::hypot(dx, dy);
    const double toward = std::atan2(dy, dx);
    // The law of cosines gives the half angle, seen from each centre, between the line of centres
    // and a crossing. With d about 0.242z these are about 59 degrees at a and 77 at b. The clamp
    // keeps rounding from pushing acos out of its domain.
    const double atA = std::acos(clampTo((d * d + ra * ra - rb * rb) / (2 * d * ra), -1.0, 1.0));
    const double atB = std::acos(clampTo((d * d + rb * rb - ra * ra) / (2 * d * rb), -1.0, 1.0));
    // Moves to the first crossing without drawing; otherwise the arc would be joined to the origin
    // by a line.
    path.arcMoveTo(circleBox(a, ra), -(toward + atA) * degPerRad);
    arcOn(path, a, ra, toward + atA, 2 * pi - 2 * atA);
    // Runs backward from the second crossing to the first, about 154 degrees along the part of b's
    // circle inside a, which carves the hollow.
    arcOn(path, b, rb, toward + pi + atB, -2 * atB);
    path.closeSubpath();
}

void moon(Canvas& canvas, double x, double y, double z, double e)
{
    QPainterPath& body = cleared();
    body.addRoundedRect(boxAround({ x, y - 0.8 * z }, 1.05 * z, 1.25 * z), 0.42 * z, 0.42 * z);
    paintInked(canvas, body, 0xFFF2D06B, e);
    // Half a turn clockwise from the left passes over the top, leaving an arch above the body.
    canvas.drawArc(boxAround({ x, y - 1.5 * z }, 0.72 * z, 0.62 * z), pi, pi, false, Paint::stroke(propInk, 0.204 * z));
    QPainterPath& mark = cleared();
    crescent(mark, x, y, z);
    canvas.drawPath(mark, Paint::fill(withOpacity(propInk, 0.55)));
}

void star(Canvas& canvas, double x, double y, double z, double e)
{
    QPainterPath& path = cleared();
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees from straight up, with even corners on the outer radius and odd ones
        // on the inner. Corners 4 and 6 are the lower points: 0.92 * sin 54 - 0.7 puts them about
        // 0.04z below the foot.
        const double angle = i * pi / 5 - pi / 2;
        const double r = (i % 2 == 0 ? 0.92 : 0.4) * z;
        const QPointF corner(x + r * std::cos(angle), y - 0.7 * z + r * std::sin(angle));
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    paintInked(canvas, path, gold, e);
}

void toy(Canvas& canvas, double x, double y, double z, double e)
{
    const QPointF centre(x, y - 0.62 * z);
    paintInkedCircle(canvas, centre, 0xFF6FA8FF, 0.62 * z, e);
    // Runs from about -166 to -14 degrees, over the top, so the white band stops short of the
    // horizontal at both ends.
    canvas.drawArc(circleBox(centre, 0.62 * z), -0.92 * pi, 0.84 * pi, false, Paint::stroke(0xFFFFFFFF, 0.187 * z));
    canvas.drawCircle({ x - 0.22 * z, y - 0.86 * z }, 0.13 * z, Paint::fill(0x88FFFFFF));
}

void pennant(Canvas& canvas, double x, double y, double z, double e)
{
    canvas.drawLine({ x + 0.3 * z, y }, { x + 0.3 * z, y - 1.7 * z }, Paint::stroke(propInk, 0.18 * z, StrokeCap::round));
    QPainterPath& flag = cleared();
    flag.moveTo(x + 0.3 * z, y - 1.64 * z);
    flag.lineTo(x - 0.75 * z, y - 1.26 * z);
    flag.lineTo(x + 0.3 * z, y - 0.84 * z);
    flag.closeSubpath();
    paintInked(canvas, flag, 0xFF7ED9A6, e);
}

void pebble(Canvas& canvas, double x, double y, double z, double e)
{
    QPainterPath& path = cleared();
    path.addEllipse(boxAround({ x, y - 0.34 * z }, 1.5 * z, 0.98 * z));
    paintInked(canvas, path, 0xFF9AA3AD, e);
    canvas.drawOval(boxAround({ x - 0.26 * z, y - 0.5 * z }, 0.46 * z, 0.24 * z), Paint::fill(0xFFCFD6DD));
}

void diya(Canvas& canvas, double x, double y, double z, double e)
{
    const double ly = y - 0.3 * z;
    QPainterPath& lamp = cleared();
    lamp.moveTo(x - 0.85 * z, ly - 0.18 * z);
    lamp.quadTo(x - 0.1 * z, ly - 0.05 * z, x + 0.95 * z, ly - 0.42 * z);
    lamp.quadTo(x + 0.55 * z, ly + 0.4 * z, x, ly + 0.36 * z);
    lamp.quadTo(x - 0.7 * z, ly + 0.32 * z, x - 0.85 * z, ly - 0.18 * z);
    lamp.closeSubpath();
    paintInked(canvas, lamp, 0xFFC8743A, e);
    const double fx = x + 0.62 * z;
    const double fy = ly - 0.4 * z;
    QPainterPath& flame = cleared();
    flame.moveTo(fx, fy - 0.95 * z);
    flame.quadTo(fx + 0.38 * z, fy - 0.3 * z, fx, fy);
    flame.quadTo(fx - 0.38 * z, fy - 0.3 * z, fx, fy - 0.95 * z);
    flame.closeSubpath();
    // The flame's ink is 0.136z, thinner than the 0.17z passed as e for the lamp.
    paintInked(canvas, flame, 0xFFFFC23D, 0.136 * z);
    canvas.drawOval(QRectF(QPointF(fx - 0.1 * z, fy - 0.42 * z), QPointF(fx + 0.1 * z, fy - 0.08 * z)), Paint::fill(0xFFFFF1B8));
}

void pumpkin(Canvas& canvas, double x, double y, double z, double e)
{
    QPainterPath& body = cleared();
    body.addEllipse(boxAround({ x, y - 0.55 * z }, 1.7 * z, 1.16 * z));
    paintInked(canvas, body, 0xFFF28A24, e);
    for (const double rib : { -0.42, 0.0, 0.42 })
        canvas.drawOval(boxAround({ x + rib * z, y - 0.55 * z }, 0.44 * z, 1.04 * z), Paint::stroke(0xFFC9661A, 0.153 * z));
    canvas.drawLine({ x, y - 1.1 * z }, { x + 0.12 * z, y - 1.4 * z }, Paint::stroke(0xFF5C7A2E, 0.2 * z, StrokeCap::round));
}

}

// Must agree with the switch in paintKeepsake: a prop added to one belongs in the other. Neither
// has a default, so a compiler warning can point out an unhandled enumerator.
bool hasKeepsakeDrawing(FaceProp prop)
{
    switch (prop) {
    case FaceProp::sprig:
    case FaceProp::heart:
    case FaceProp::moon:
    case FaceProp::star:
    case FaceProp::toy:
    case FaceProp::pennant:
    case FaceProp::pebble:
    case FaceProp::diya:
    case FaceProp::pumpkin:
        return true;
    case FaceProp::none:
    case FaceProp::partyHat:
    case FaceProp::crown:
    case FaceProp::shades:
    case FaceProp::blower:
    case FaceProp::bow:
    case FaceProp::headset:
    case FaceProp::snotBubble:
    case FaceProp::snotPop:
    case FaceProp::santaHat:
        return false;
    }
    return false;
}

void paintKeepsake(Canvas& canvas, FaceProp prop, const GroundSpot& spot, double amount)
{
    if (!spot.visible)
        return;
    // Amount scales the whole drawing about its foot, so it grows out of the ground. At size 20,
    // an amount of 0.5 gives z = 10, while 0.02 gives 0.4, too small to draw.
    const double z = spot.size * clampTo(finiteOr(amount, 0.0), 0.0, 1.0);
    // Also refuses a size or amount that is not a number.
    if (!(z > 0.5) || !std::isfinite(z) || !std::isfinite(spot.position.x()) || !std::isfinite(spot.position.y()))
        return;
    const double x = spot.position.x();
    const double y = spot.position.y();
    const double e = 0.17 * z;
    // Laid before the object, which then covers the part of the shadow behind it.
    canvas.drawOval(boxAround(spot.position, 1.7 * z, 0.52 * z), Paint::fill(shadowColour));
    switch (prop) {
    case FaceProp::sprig:
        return sprig(canvas, x, y, z, e);
    case FaceProp::heart:
        return heart(canvas, x, y, z, e);
    case FaceProp::moon:
        return moon(canvas, x, y, z, e);
    case FaceProp::star:
        return star(canvas, x, y, z, e);
    case FaceProp::toy:
        return toy(canvas, x, y, z, e);
    case FaceProp::pennant:
        return pennant(canvas, x, y, z, e);
    case FaceProp::pebble:
        return pebble(canvas, x, y, z, e);
    case FaceProp::diya:
        return diya(canvas, x, y, z, e);
    case FaceProp::pumpkin:
        return pumpkin(canvas, x, y, z, e);
    case FaceProp::none:
    case FaceProp::partyHat:
    case FaceProp::crown:
    case FaceProp::shades:
    case FaceProp::blower:
    case FaceProp::bow:
    case FaceProp::headset:
    case FaceProp::snotBubble:
    case FaceProp::snotPop:
    case FaceProp::santaHat:
        return;
    }
}

void paintKeepsakeAt(Canvas& canvas, FaceProp prop, QPointF foot, double size, double amount)
{
    // Visibility is taken as given here; the checks on size, amount and position still apply.
    paintKeepsake(canvas, prop, { foot, size, true }, amount);
}

}
