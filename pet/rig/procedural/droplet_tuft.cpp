/*
 * Draws the curl as vector paths in picture pixels and lets the canvas scale them to the given
 * rectangle. Pose, time and excitement are boiled down to a single sideways bend, and all three
 * paths are rebuilt from it on each draw, so they always bend together. The fill goes down first,
 * then shade and highlight clipped to the outline, then the ink line over their edges.
 */
#include "pet/rig/procedural/droplet_tuft.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "toolkit/canvas.h"
#include "toolkit/numbers.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr Argb water = 0xFF71D4FB;
constexpr Argb ink = 0xFF01195D;
constexpr Argb glint = 0xFFE5FCFC;
constexpr double clipWidth = 786;

const Gradient& shadeFill()
{
    // Built once, on first use. It ends in the fill colour at the base line, so the shade melts
    // into the body there.
    static const Gradient g = [] {
        const std::array<GradientStop, 2> stops { { { 0, 0xFF3BB6F7 }, { 1, water } } };
        return Gradient::linear({ 0, 175 }, { 0, 220 }, stops);
    }();
    return g;
}

}

ChannelSet DropletTuft::channels()
{
    return ChannelSet().set(indexOf(Channel::headTilt)).set(indexOf(Channel::bodyOffsetY));
}

double DropletTuft::bend(const Pose& pose, double time, double phase, double excitement)
{
    const double t = finiteOr(time, 0.0);
    const double p = finiteOr(phase, 0.0);
    const double x = finiteOr(excitement, 0.0);
    // One swing takes 1 / 0.3, about 3.3 units of time. Its reach is 9 pixels at excitement 0 and
    // 21.15 at 1.
    const double sway = 9 * std::sin(2 * std::numbers::pi * 0.3 * (t + 1.35 * p)) * (1 + 1.35 * x);
    const double lean = 65 * themed::channelValue(pose, Channel::headTilt) - 25 * themed::channelValue(pose, Channel::bodyOffsetY);
    // Only the lean is limited, so the sum can pass 22: a tilt of 0.5 alone gives 32.5, cut to 22,
    // and the sway comes on top.
    return sway + clampTo(lean, -22.0, 22.0);
}

void DropletTuft::outline(double b, QPainterPath& out)
{
    out.clear();
    out.moveTo(238, 240);
    out.cubicTo(248, 232, 258, 226, 270, 220);
    out.cubicTo(326, 190, 423 + 0.6 * b, 157, 411 + b, 112);
    out.cubicTo(407 + b, 96, 377 + b, 98, 381 + b, 81);
    out.cubicTo(390 + b, 48, 489 + b, 51, 514 + b, 104);
    out.cubicTo(544 + b, 156, 508 + 0.6 * b, 189, 482 + 0.2 * b, 201);
    out.cubicTo(500, 204, 516, 211, 533, 220);
    out.cubicTo(546, 229, 556, 235, 565, 240);
}

void DropletTuft::shade(double b, QPainterPath& out)
{
    out.clear();
    out.moveTo(483 + b, 65);
    out.cubicTo(526 + b, 137, 503 + b, 167, 450 + 0.2 * b, 204);
    out.lineTo(500, 220);
    out.lineTo(558, 220);
    out.lineTo(560 + b, 60);
    out.closeSubpath();
}

void DropletTuft::highlight(double b, QPainterPath& out)
{
    out.clear();
    out.moveTo(257, 240);
    out.cubicTo(266, 233, 277, 227, 288, 220);
    out.cubicTo(333, 184, 443 + 0.7 * b, 142, 423 + b, 104);
    out.cubicTo(415 + b, 89, 397 + b, 88, 399 + b, 81);
}

void DropletTuft::draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const
{
    const double s = rect.width() / texture.width;
    const Scene& scene = context.scene;
    const double b = bend(context.pose, scene.time, scene.phase, scene.excitement);
    outline(b, m_outline);
    shade(b, m_shade);
    highlight(b, m_highlight);

    Canvas& canvas = context.canvas;
    const CanvasSave saved(canvas);
    canvas.translate(rect.topLeft());
    canvas.scale(s);
    // Cut at the picture's top edge, leaving room for the stroke's width of 2 pixels.
    canvas.clipRect(QRectF(0, 0, clipWidth, baseLine + std::min(20.0, 2 / s)));
    // Filling and clipping close the open outline along its base.
    canvas.drawPath(m_outline, Paint::fill(water));
    {
        // This inner save ends before the ink stroke; under the outline clip the stroke would lose
        // its outer half.
        const CanvasSave inside(canvas);
        canvas.clipPath(m_outline);
        canvas.drawPath(m_shade, Paint { .shader = &shadeFill() });
        canvas.drawPath(m_highlight, themed::outline(glint, 12));
    }
    canvas.drawPath(m_outline, Paint::stroke(ink, 16, StrokeCap::butt, StrokeJoin::round));
}

}
