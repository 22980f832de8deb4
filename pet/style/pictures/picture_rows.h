#pragma once

#include "pet/core/channel.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"

#include <span>

// What the rows of the painted families are written with. The pictures are painted by the
// build's picture generator at the sizes the rows give; points and lengths are in the body
// picture's own pixels.
namespace pemmo {

constexpr int channelNumber(Channel channel)
{
    return static_cast<int>(indexOf(channel));
}

// A body picture whose eyes sit 144 px apart either side of `middle` at height `eyeY`, with
// the mouth `mouthDrop` px below them and the cheeks beside and below the eyes.
constexpr TextureSpec facePicture(std::string_view asset, int width, int height, double middle, double eyeY,
    double mouthDrop = 68)
{
    return {
        .asset = asset,
        .width = width,
        .height = height,
        .eyeLeft = { middle - 72, eyeY },
        .eyeRight = { middle + 72, eyeY },
        .mouth = { middle, eyeY + mouthDrop },
        .blush = { .left = { middle - 112, eyeY + 52 }, .right = { middle + 112, eyeY + 52 }, .radius = 24 },
    };
}

// The picture `spec` with a crown's base at `crown`, the middle of the head's top, and the
// head's edge `sides` either side of it at the eyes' height (0 to leave a headset's cups
// beside the eyes).
constexpr TextureSpec crowned(TextureSpec spec, QPointF crown, double sides = 0)
{
    spec.crown = crown;
    spec.sides = sides;
    return spec;
}

// The right-hand twin of a piece of the left side, mirrored about x = `middle`: its sway
// and turns run the other way, and a channel of the left side becomes `channel` (a piece
// that no channel moves needs none).
constexpr TexturePart rightTwin(TexturePart left, std::string_view asset, double middle, Channel channel = Channel::tail)
{
    TexturePart right = left;
    right.asset = asset;
    right.bounds = QRectF(2 * middle - left.bounds.right(), left.bounds.y(), left.bounds.width(), left.bounds.height());
    right.pivot = QPointF(2 * middle - left.pivot.x(), left.pivot.y());
    right.bendAxis = QPointF(-left.bendAxis.x(), left.bendAxis.y());
    right.gain = -left.gain;
    right.mirrored = !left.mirrored;
    if (left.channel != TexturePart::noChannel)
        right.channel = channelNumber(channel);
    return right;
}

// The tones of a vector hand or foot, in the house manner: the body's own colour on its
// back, lit on top by a crescent of light and shaded below, its palm lighter, outlined
// in the body's line.
struct LimbTones {
    Argb palm = 0;
    Argb back = 0;
    Argb shadow = 0;
    Argb light = 0;
    Argb line = 0;

    // `limb` painted in these tones.
    [[nodiscard]] constexpr HandSpec on(HandSpec limb) const
    {
        limb.palmColor = palm;
        limb.backColor = back;
        limb.shadowColor = shadow;
        limb.markColor = light;
        limb.outlineColor = line;
        return limb;
    }
};

// A mitten growing out of a straight side of a painted body: its root `inset` px inside
// the edge, which slopes `tilt` radians outward as it goes down. It hangs out and down at
// rest (`rest` radians below the level), a little small and pinched at the root, and grows
// and curls as its arm is raised up and out. The right one mirrors the left across
// x = `middle`. Lengths in picture px.
constexpr HandSpec sideHand(QPointF root, double inset, double tilt, double middle, double length, double outline,
    LimbTones tones, double rest = 0.75)
{
    return tones.on({
        .pair = true,
        .rightRoot = { 2 * middle - root.x(), root.y() },
        .root = root,
        .length = length,
        .width = length * 0.64,
        .outline = outline,
        .restAngle = rest,
        .raisedAngle = -0.95,
        .curl = 0.35,
        .edgeTilt = tilt,
        .edgeOffset = inset,
        .restScale = 0.9,
        .pinch = 0.3,
    });
}

// A mitten growing out of a curved side of a painted body, whose outline near the root is
// `edge` (top to bottom); the right one mirrors the left across x = `middle`.
constexpr HandSpec edgeHand(
    QPointF root, std::span<const QPointF> edge, double middle, double length, double outline, LimbTones tones)
{
    HandSpec hand = sideHand(root, 0, 0, middle, length, outline, tones);
    hand.edge = edge;
    return hand;
}

// Two round feet under a painted body, their roots hidden behind it: rigid, turning a
// little with their leg channels. The right one mirrors the left across x = `middle`.
constexpr HandSpec underFoot(QPointF root, double middle, double length, double outline, LimbTones tones)
{
    return tones.on({
        .pair = true,
        .club = 0.85,
        .oval = 1.0,
        .rightRoot = { 2 * middle - root.x(), root.y() },
        .swing = 0.35,
        .root = root,
        .length = length,
        .width = length * 0.7,
        .outline = outline,
        .restAngle = 1.15,
    });
}

// A style on a painted body: the row's spec with the picture and its pieces.
constexpr EyeStyleSpec textured(EyeStyleSpec spec, const TextureSpec& texture, std::span<const TexturePart> pieces = {})
{
    spec.texture = &texture;
    spec.pieces = pieces;
    return spec;
}

// The row's spec with vector hands and feet (either may be none).
constexpr EyeStyleSpec limbed(EyeStyleSpec spec, const HandSpec* hands, const HandSpec* feet = nullptr)
{
    spec.hands = hands;
    spec.feet = feet;
    return spec;
}

}
