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

// A style on a painted body: the row's spec with the picture and its pieces.
constexpr EyeStyleSpec textured(EyeStyleSpec spec, const TextureSpec& texture, std::span<const TexturePart> pieces = {})
{
    spec.texture = &texture;
    spec.pieces = pieces;
    return spec;
}

}
