#pragma once

#include "pet/rig/channel.h"
#include "toolkit/argb.h"
#include "toolkit/gradient.h"
#include "toolkit/paint.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <span>
#include <string_view>

// What the hand-drawn bodies (cloud, star, heart, ghost, droplet tuft) share: their outlines
// are lists of path commands written in design pixels on their picture's grid, and they
// paint with fixed colours whatever the palette or the user's settings say.
namespace pemmo {

class Canvas;
class Pose;
struct FaceFrame;
struct TextureSpec;

namespace themed {

// Reads commands such as "M 10 20", "L 1 2", "C 1 2 3 4 5 6", "Q 1 2 3 4" and "Z" into one
// path. A command with an unknown letter, or with numbers missing or unreadable, adds
// nothing; a list without "Z" leaves its last sub-path open.
[[nodiscard]] QPainterPath pathOf(std::span<const std::string_view> commands);

// How far an arm is raised: 0 at rest or below, 1 from an arm value of 2.3 up.
[[nodiscard]] double raiseOf(double armValue);

// A leg channel as a leg value in [-1, 1] (full at 0.58) and its lift max(0, a)^1.5.
struct LegValue {
    double amount = 0.0;
    double lift = 0.0;

    bool operator==(const LegValue&) const = default;
};
[[nodiscard]] LegValue legValueOf(double channel);

// A pose channel read for drawing: NaN or infinity count as rest.
[[nodiscard]] double channelValue(const Pose& pose, Channel channel);

// A round-capped, round-joined outline paint.
[[nodiscard]] constexpr Paint outline(Argb colour, double width)
{
    return Paint::stroke(colour, width, StrokeCap::round, StrokeJoin::round);
}

// The radial fill of a soft elliptical highlight: `colour` at `alpha` in the middle,
// alpha x 0.88 at `mid`, clear at the rim of the unit circle. Build once, paint often.
[[nodiscard]] Gradient sheenGradient(Argb colour, double alpha, double mid);

// Where and how large a highlight is: radii before the turn (radians).
struct SheenPlace {
    QPointF at;
    double rx = 0.0;
    double ry = 0.0;
    double angle = 0.0;

    bool operator==(const SheenPlace&) const = default;
};
void sheen(Canvas& canvas, const SheenPlace& place, const Gradient& gradient);

// What of `shape`, or of the round-capped stroke of `line`, lies inside `body`: drawing these
// instead of clipping to the body keeps a body's static shading free of offscreen clips.
[[nodiscard]] QPainterPath within(const QPainterPath& shape, const QPainterPath& body);
[[nodiscard]] QPainterPath strokeWithin(const QPainterPath& line, double width, const QPainterPath& body);

// A drawing that is the same on every frame (a body without its limbs), kept as pixels
// for the device transform it was last drawn under and laid down again while that holds:
// a still pet repaints its body for the cost of one copy. Painting happens on the UI
// thread only.
class StillPicture {
public:
    using Draw = void (*)(Canvas&);
    // Draws `draw` (which keeps within `bounds`, canvas units) as the canvas's transform
    // would, from the kept pixels when they were made under the same transform up to a
    // whole-pixel shift.
    void paint(Canvas& canvas, const QRectF& bounds, Draw draw);

private:
    QImage m_image;
    QTransform m_key;
    Draw m_drawn = nullptr;
};

// The fitted picture rectangle of `texture` for the frame, or nothing to draw in when the
// picture has no size or the frame no spacing.
[[nodiscard]] bool fitted(const TextureSpec& texture, const FaceFrame& frame, QRectF& rect);

}

}
