#pragma once

#include "pet/core/channel.h"
#include "pet/rig/part.h"
#include "pet/style/style_parts.h"
#include "toolkit/argb.h"
#include "toolkit/gradient.h"
#include "toolkit/paint.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <span>
#include <string_view>

// What the hand-drawn bodies (cloud, star, heart, ghost, droplet tuft) share: their outlines
// are lists of path commands written in design pixels on their picture's grid, and they
// paint with fixed colours whatever the palette or the user's settings say.
namespace pemmo {

class Canvas;
class Pose;

namespace themed {

// Reads commands such as "M 10 20", "L 1 2", "C 1 2 3 4 5 6", "Q 1 2 3 4" and "Z" into one
// path. A command with an unknown letter, or with numbers missing or unreadable, adds
// nothing; a list without "Z" leaves its last sub-path open.
[[nodiscard]] QPainterPath pathOf(std::span<const std::string_view> commands);

// The path of a constant command list, read on first use and kept.
template <const auto& Commands>
[[nodiscard]] const QPainterPath& pathOnce()
{
    static const QPainterPath path = pathOf(Commands);
    return path;
}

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

// The two leg channels, and the two arm channels.
[[nodiscard]] ChannelSet legChannels();
[[nodiscard]] ChannelSet armChannels();

// Enters a grid `gridWidth` design pixels wide drawn into `rect` (the fitted picture
// rectangle), its origin moved by `shift` inside the picture.
void enterGrid(Canvas& canvas, const QRectF& rect, double gridWidth, QPointF shift);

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

// A linear gradient's run and stops, as data.
template <std::size_t N>
struct LinearRamp {
    QPointF from;
    QPointF to;
    std::array<GradientStop, N> stops;
};

// A highlight: its gradient's opacity and middle stop, and where it lies.
struct SheenSpec {
    double alpha = 0.0;
    double mid = 0.0;
    SheenPlace place;
};

// A body's shaded finish as data: a shade along its bottom and one on its right, a glow
// from a two-point radial gradient, two highlights and a light along its upper left rim.
struct FinishSpec {
    LinearRamp<3> lower;
    LinearRamp<2> right;
    QPointF glowCentre;
    double glowRadius = 0.0;
    QPointF glowFocal;
    double glowFocalRadius = 0.0;
    std::array<GradientStop, 2> glow;
    LinearRamp<4> edge;
    double edgeWidth = 0.0;
    Argb sheenColour = 0;
    SheenSpec top;
    SheenSpec side;
};

// A body's finish built once: its paints, and its shades and rim light cut to the body.
// Shapes already cut to the body draw the same as a clip to it, without the clip's
// offscreen image.
class BodyFinish {
public:
    BodyFinish(const FinishSpec& spec, const QPainterPath& body, const QPainterPath& lowerShade,
        const QPainterPath& rightShade, const QPainterPath& edgeLight);
    // Shades, glow, highlights and the rim light, on the body's grid.
    void paint(Canvas& canvas) const;

private:
    QPainterPath m_body;
    QPainterPath m_lowerCut;
    QPainterPath m_rightCut;
    QPainterPath m_edgeCut;
    Gradient m_lower;
    Gradient m_right;
    Gradient m_glow;
    Gradient m_edge;
    Gradient m_sheenTop;
    Gradient m_sheenSide;
    SheenPlace m_top;
    SheenPlace m_side;
};

// A limb's fill for both sides of the body: the right side's run as given, the left's
// mirrored about the line x = `mirrorX` of the limb's frame.
struct SidedRamp {
    LinearRamp<3> right;
    double mirrorX = 0.0;
};
struct SidedFill {
    Gradient left;
    Gradient right;

    [[nodiscard]] const Gradient& of(bool isLeft) const { return isLeft ? left : right; }
};
[[nodiscard]] SidedFill sidedFill(const SidedRamp& ramp);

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

// A hand-drawn body's part: on the body layer, drawn into the fitted picture rectangle and
// not at all when there is none. `Drawing` names the channels it reads and draws; its
// scratch paths and kept pictures live in it, and its own helpers read as the part's.
template <typename Drawing>
class FittedPart final : public PartRenderer, public Drawing {
public:
    explicit FittedPart(const TextureSpec& texture)
        : m_texture(texture)
    {
    }
    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return Drawing::channels(); }
    void paint(const PartContext& context) const override
    {
        QRectF rect;
        if (fitted(m_texture, context.frame, rect))
            Drawing::draw(context, rect, m_texture);
    }

private:
    TextureSpec m_texture;
};

}

}
