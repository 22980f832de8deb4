/*
 * Draws a cloud in three layers that share one grid: legs, body and a single hand. CloudGeometry
 * holds the outlines and turns channel values and time into places and angles; each draw enters
 * the grid through enter, then fills, shades and strokes its shapes. The body's picture takes
 * nothing from the pose, while the legs are placed anew from their channels and the hand is
 * reshaped on each draw. Fixed outlines and gradients are built on first use and kept.
 */
#include "pet/rig/procedural/cloud_body.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <array>
#include <cmath>

namespace pemmo {

namespace {

constexpr Argb outlineColour = 0xFF0A2E60;
constexpr double bodyWidth = 8;
constexpr double limbWidth = 6;
constexpr double gridWidth = 540;
constexpr QPointF gridShift { 47, 65 };
// The body with its outline, on the grid.
constexpr QRectF stillBounds { 8, 23, 440, 330 };

constexpr std::array<std::string_view, 12> bodyCommands {
    "M 98 132", "C 116 68 157 31 209 31", "C 257 31 295 62 303 101", "C 345 92 382 123 374 171",
    "C 412 165 440 194 440 232.5", "C 440 275 400 307 355.5 296", "C 334 334 288 345 247 324",
    "C 216 351 169 345 141 317", "C 96 337 48 306 58 260", "C 30 260 16 236 16 207",
    "C 16 166 53 132 98 132", "Z",
};

// The last points, such as (450, 240) and (247.5, 366), lie outside the body on purpose: once kept
// within the body, the shade ends exactly at the body's edge.
constexpr std::array<std::string_view, 12> lowerShadeCommands {
    "M 22 207", "C 24 237 43.5 247.5 75 241.5", "C 57 279 100.5 316.5 142.5 294",
    "C 171 325.5 216 330 247.5 301.5", "C 283.5 325.5 327 307.5 342 276", "C 388.5 291 423 259.5 426 222",
    "L 450 240", "L 412.5 331.5", "L 247.5 366", "L 66 348", "L 4.5 241.5", "Z",
};

constexpr std::array<std::string_view, 10> rightShadeCommands {
    "M 215 37", "C 260 45 283 77 288 111", "L 305 101", "C 297 60 260 37 215 37", "Z",
    "M 343.5 114", "C 363 133.5 363 157.5 358.5 178.5", "L 376.5 171", "C 379.5 144 366 124.5 343.5 114", "Z",
};

constexpr std::array<std::string_view, 2> edgeLightCommands { "M 115 107", "C 133 68 172 42 207 43" };

// Start point, then control 1, control 2 and end of six cubics.
constexpr std::array<double, 38> curledHand {
    372, 218, //
    379, 218, 385, 224, 385, 231, //
    385, 245, 377, 258, 366, 266, //
    358, 270, 348, 267, 345, 260, //
    341, 252, 346, 244, 354, 242, //
    361, 238, 360, 231, 361, 226, //
    362, 221, 367, 218, 372, 218,
};
constexpr std::array<double, 38> openHand {
    372, 218, //
    379, 218, 384, 224, 384, 231, //
    384, 241, 384, 249, 386, 254, //
    386, 262, 379, 269, 372, 269, //
    364, 269, 358, 262, 358, 254, //
    360, 246, 360, 235, 360, 231, //
    360, 224, 365, 218, 372, 218,
};


const Gradient& bodyFill()
{
    static const Gradient g = [] {
        const std::array<GradientStop, 4> stops { {
            { 0.0, 0xFFF7FDFF }, { 0.4, 0xFFEDFAFF }, { 0.8, 0xFFE6F6FF }, { 1.0, 0xFFCEEAFF } } };
        return Gradient::linear({ 110, 65 }, { 340, 350 }, stops);
    }();
    return g;
}

// The lower ramp's ends share one x, so its colour changes with height alone. The edge ramp is
// clear at both ends, which softens the light toward the ends of its line.
constexpr themed::FinishSpec finishSpec {
    .lower = { { 0, 190 }, { 0, 350 }, { { { 0, 0x20AEDBFF }, { 0.5, 0x60A5D9FF }, { 1, 0xB07ABEF3 } } } },
    .right = { { 240, 40 }, { 355, 210 }, { { { 0, 0x4095CEF8 }, { 1, 0x8087C9F9 } } } },
    .glowCentre = { 202, 192 },
    .glowRadius = 208,
    .glowFocal = { 157, 119 },
    .glowFocalRadius = 10,
    .glow = { { { 0, 0x8CFFFFFF }, { 1, 0x00FFFFFF } } },
    .edge = { { 100, 110 }, { 215, 40 },
        { { { 0, 0x00FFFFFF }, { 0.4, 0xC0FFFFFF }, { 0.9, 0xFFFFFFFF }, { 1, 0x00FFFFFF } } } },
    .edgeWidth = 5,
    .sheenColour = 0xFFFFFFFF,
    .top = { 0.9, 0.8, CloudGeometry::topSheen },
    .side = { 0.72, 0.7, CloudGeometry::sideSheen },
};

// The leg's frame is mirrored for the right side, so the left run mirrors about the
// leg's middle at x = -12.
constexpr themed::SidedRamp legRamp {
    .right = { { 12, -6 }, { -34, 44 }, { { { 0, 0xFF04B6ED }, { 0.5, 0xFF029BDC }, { 1, 0xFF0874B8 } } } },
    .mirrorX = -12,
};

// The hand's shading, for a hand that does not dangle: it follows the dangle, so it is
// drawn shifted along with the hand.
const Gradient& handFill()
{
    static const Gradient g = [] {
        const std::array<GradientStop, 3> stops { { { 0, 0xFF08B8F2 }, { 0.55, 0xFF039EDC }, { 1, 0xFF0874B8 } } };
        return Gradient::linear({ 355, 224 }, { 385, 267 }, stops);
    }();
    return g;
}

}

const QPainterPath& CloudGeometry::body()
{
    return themed::pathOnce<bodyCommands>();
}

const QPainterPath& CloudGeometry::lowerShade()
{
    return themed::pathOnce<lowerShadeCommands>();
}

const QPainterPath& CloudGeometry::rightShade()
{
    return themed::pathOnce<rightShadeCommands>();
}

const QPainterPath& CloudGeometry::edgeLight()
{
    return themed::pathOnce<edgeLightCommands>();
}

const QPainterPath& CloudGeometry::leg()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        p.moveTo(-12, -12);
        p.cubicTo(-5, -18, 12, -16, 14, -7);
        p.cubicTo(14, 8, 12, 15, 8, 28);
        p.cubicTo(3, 40, -17, 43, -30, 34);
        p.cubicTo(-42, 26, -33, 14, -22, 12);
        p.cubicTo(-16, 10, -14, 0, -12, -12);
        p.closeSubpath();
        return p;
    }();
    return path;
}

void CloudGeometry::hand(double uncurl, QPainterPath& out)
{
    // At uncurl 0.25 the curled point (345, 260) moves a quarter of the way to (358, 254), to
    // (348.25, 258.5).
    const auto at = [uncurl](std::size_t i) { return curledHand[i] + (openHand[i] - curledHand[i]) * uncurl; };
    out.clear();
    out.moveTo(at(0), at(1));
    // Starts after the first point and takes six numbers a curve: i runs 2, 8, up to 32, whose
    // last number is index 37.
    for (std::size_t i = 2; i + 5 < curledHand.size(); i += 6)
        out.cubicTo(at(i), at(i + 1), at(i + 2), at(i + 3), at(i + 4), at(i + 5));
    out.closeSubpath();
}

double CloudGeometry::handDrop(double armValue, double time)
{
    // One swing takes 2π / 3.6, about 1.75 seconds. `time` has to be finite, since the sine of
    // infinity is NaN; CloudHand::draw sees to that first.
    return 7 * std::sin(3.6 * time + 1.1) * (1 - themed::raiseOf(armValue));
}

double CloudGeometry::handUncurl(double armValue)
{
    return 0.25 * themed::raiseOf(armValue);
}

double CloudGeometry::handAngle(double armValue, double time)
{
    const double v = finiteOr(armValue, 0.0);
    // Three parts add up: the dangle, at most 0.105 either way, half of a negative arm value, and
    // the raise. At a raise of 1 the dangle is gone and the angle is -2.4.
    return 0.015 * handDrop(v, time) + (v < 0 ? 0.5 * v : 0.0) - 2.4 * themed::raiseOf(v);
}

CloudGeometry::LegPlace CloudGeometry::legPlace(bool left, double channel)
{
    const themed::LegValue leg = themed::legValueOf(channel);
    // Both legs move toward x 210 as the amount grows: at 1 they stand at 169 and 251, turned by
    // -0.1. The angle is the same for both because draw mirrors the right leg's frame.
    const double x = left ? 165 + 4 * leg.amount : 255 - 4 * leg.amount;
    return { { x, 326 - 8 * leg.lift }, 0.2 * leg.amount - 0.3 };
}

void CloudGeometry::enter(Canvas& canvas, const QRectF& rect)
{
    themed::enterGrid(canvas, rect, gridWidth, gridShift);
}

void CloudGeometry::finish(Canvas& canvas)
{
    // Built on the first call from the fixed outlines, so nothing that changes between frames may
    // go into it.
    static const themed::BodyFinish finished(finishSpec, body(), lowerShade(), rightShade(), edgeLight());
    finished.paint(canvas);
}

ChannelSet CloudLegs::channels()
{
    return themed::legChannels();
}

void CloudLegs::draw(const PartContext& context, const QRectF& rect, const TextureSpec&)
{
    static const themed::SidedFill fill = themed::sidedFill(legRamp);
    static const Gradient legSheen = themed::sheenGradient(0xFFFFFFFF, 0.22, 0.55);
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    CloudGeometry::enter(canvas, rect);
    for (const bool left : { true, false }) {
        const double c = left ? -1.0 : 1.0;
        const double channel = themed::channelValue(context.pose, left ? Channel::legLeft : Channel::legRight);
        const CloudGeometry::LegPlace place = CloudGeometry::legPlace(left, channel);
        const CanvasSave side(canvas);
        canvas.translate(place.at);
        // The calls apply to the leg in reverse order: it is turned, then mirrored, then moved.
        // Turning inside the mirrored frame makes one angle swing the two legs opposite ways.
        canvas.scale(left ? 0.98 : -0.98, 0.98);
        canvas.rotate(place.angle);
        const QPainterPath& leg = CloudGeometry::leg();
        canvas.drawPath(leg, Paint { .shader = &fill.of(left) });
        {
            const CanvasSave clipped(canvas);
            canvas.clipPath(leg);
            // The highlight sits at x -17 on the left and -7 on the right, 5 to either side of the
            // leg's middle at -12. With the right frame mirrored, both end up left of the middle
            // on screen.
            themed::sheen(canvas, { { 5 * c - 12, 21 }, 10, 5, 0.25 * c }, legSheen);
        }
        canvas.drawPath(leg, themed::outline(outlineColour, limbWidth));
    }
}

void CloudBody::draw(const PartContext& context, const QRectF& rect, const TextureSpec&) const
{
    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    CloudGeometry::enter(canvas, rect);
    // The callback uses nothing from the context. stillBounds has to hold the stroke's outer half
    // too: the body reaches x 16, its line x 12, the bounds x 8. The outline comes last, over the
    // edges of the finish.
    m_still.paint(canvas, stillBounds, [](Canvas& c) {
        c.drawPath(CloudGeometry::body(), Paint { .shader = &bodyFill() });
        CloudGeometry::finish(c);
        c.drawPath(CloudGeometry::body(), themed::outline(outlineColour, bodyWidth));
    });
}

ChannelSet CloudHand::channels()
{
    return ChannelSet().set(indexOf(Channel::armRight));
}

void CloudHand::draw(const PartContext& context, const QRectF& rect, const TextureSpec&) const
{
    const double v = themed::channelValue(context.pose, Channel::armRight);
    const double t = finiteOr(context.scene.time, 0.0);
    const double d = CloudGeometry::handDrop(v, t);
    // Refills the scratch path before the shift below; without this, the shifts would add up from
    // frame to frame.
    CloudGeometry::hand(CloudGeometry::handUncurl(v), m_hand);

    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    CloudGeometry::enter(canvas, rect);
    canvas.translate(CloudGeometry::wrist);
    canvas.rotate(CloudGeometry::handAngle(v, t));
    canvas.translate(-CloudGeometry::wrist);
    // The shading sits 0.4 of the dangle lower: the hand is drawn shifted back by as much
    // under a frame shifted down, so the one gradient serves every frame.
    const QPointF shading(0, 0.4 * d);
    canvas.translate(shading);
    // The two shifts cancel for the shape and leave the gradient moved: a dangle of 5 puts the
    // shading 2 units lower on a hand that stays in place.
    m_hand.translate(-shading);
    canvas.drawPath(m_hand, Paint { .shader = &handFill() });
    canvas.drawPath(m_hand, themed::outline(outlineColour, limbWidth));
}

}
