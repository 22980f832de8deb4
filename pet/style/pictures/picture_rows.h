#pragma once

#include "pet/core/channel.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"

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

// The picture `spec` with a crown's base at `crown`, the middle of the head's top.
constexpr TextureSpec crowned(TextureSpec spec, QPointF crown)
{
    spec.crown = crown;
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

// A style on a painted body: the row's spec with the picture and its pieces.
constexpr EyeStyleSpec textured(EyeStyleSpec spec, const TextureSpec& texture, std::span<const TexturePart> pieces = {})
{
    spec.texture = &texture;
    spec.pieces = pieces;
    return spec;
}

}
