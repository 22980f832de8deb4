#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The marmalade cat: a round ginger body with striped brow and flanks, pointed ears, stubby
// arms ending in paws, two feet below and a striped tail curling up on the right. The
// inked cat has its outline in separate ink pictures laid behind the fills, so that the
// ears and the body share one unbroken line however the ears turn.
namespace marmalade {

inline constexpr int width = 600;
inline constexpr int height = 540;
inline constexpr double middle = 300;
inline constexpr QPointF eyeLeft { 228, 300 };
inline constexpr QPointF eyeRight { 372, 300 };
inline constexpr QPointF mouth { 300, 378 };
inline constexpr BlushAnchors blush { .left = { 178, 362 }, .right = { 422, 362 }, .radius = 24 };

// Three whiskers a side, from the cheeks out past the body's edge.
inline constexpr std::array<Stroke, 6> whiskers { {
    { { 196, 350 }, { 100, 330 }, 4 },
    { { 194, 364 }, { 94, 366 }, 4 },
    { { 196, 378 }, { 104, 402 }, 4 },
    { { 404, 350 }, { 500, 330 }, 4 },
    { { 406, 364 }, { 506, 366 }, 4 },
    { { 404, 378 }, { 496, 402 }, 4 },
} };

constexpr TextureSpec bodyPicture(std::string_view asset)
{
    return {
        .asset = asset,
        .width = width,
        .height = height,
        .eyeLeft = eyeLeft,
        .eyeRight = eyeRight,
        .mouth = mouth,
        .blush = blush,
        .whiskers = whiskers,
        // Between the ears.
        .crown = { (eyeLeft.x() + eyeRight.x()) / 2, 170 },
        .sides = 177,
    };
}

inline constexpr TextureSpec whole = bodyPicture("assets/textures/marmalade.png");
inline constexpr TextureSpec bare = bodyPicture("assets/textures/parts/marmalade2_body.png");
inline constexpr TextureSpec inked = bodyPicture("assets/textures/parts/marmalade4_body.png");

// Where the pieces lie on the body picture.
inline constexpr QRectF earBounds { 136, 62, 168, 214 };
inline constexpr QPointF earPivot { 214, 200 };
inline constexpr QRectF pawBounds { 84, 328, 112, 184 };
inline constexpr QPointF pawPivot { 132, 372 };
inline constexpr QRectF tailBounds { 396, 250, 194, 226 };
inline constexpr QPointF tailPivot { 446, 438 };
inline constexpr QRectF wholeBounds { 0, 0, width, height };

// An ear, turned by its ear channel about its root and twitching a little by itself.
constexpr TexturePart earl(std::string_view asset)
{
    return {
        .asset = asset,
        .bounds = earBounds,
        .pivot = earPivot,
        .sway = 0.035,
        .swayRate = 0.3,
        .channel = channelNumber(Channel::earLeft),
        .gain = 0.5,
        .excitementGain = 0.6,
    };
}

constexpr TexturePart earr(std::string_view asset)
{
    return rightTwin(earl(""), asset, middle, Channel::earRight);
}

// An arm hanging from behind the body's side, raised by its arm channel and bending from
// the shoulder, so its root stays hidden behind the body.
constexpr TexturePart pawl(std::string_view asset)
{
    return {
        .asset = asset,
        .bounds = pawBounds,
        .pivot = pawPivot,
        .sway = 0.04,
        .swayRate = 0.45,
        .channel = channelNumber(Channel::armLeft),
        .gain = 0.95,
        .bendAxis = { -4, 96 },
        .excitementGain = 1.0,
    };
}

constexpr TexturePart pawr(std::string_view asset)
{
    return rightTwin(pawl(""), asset, middle, Channel::armRight);
}

// The tail sways slowly and swings with the tail channel, bending along its length.
constexpr TexturePart tail(std::string_view asset)
{
    return {
        .asset = asset,
        .bounds = tailBounds,
        .pivot = tailPivot,
        .sway = 0.14,
        .swayRate = 0.4,
        .channel = channelNumber(Channel::tail),
        .gain = -0.45,
        .bendAxis = { 96, -150 },
        .excitementGain = 1.2,
    };
}

// The ink line of the inked cat's body, laid behind every fill.
constexpr TexturePart ink(std::string_view asset)
{
    return { .asset = asset, .bounds = wholeBounds, .pivot = { middle, 300 } };
}

inline constexpr std::array<TexturePart, 5> pieces { {
    tail("assets/textures/parts/marmalade2_tail.png"),
    pawl("assets/textures/parts/marmalade2_pawl.png"),
    pawr("assets/textures/parts/marmalade2_pawr.png"),
    earl("assets/textures/parts/marmalade2_earl.png"),
    earr("assets/textures/parts/marmalade2_earr.png"),
} };

// Ink first, fills over it: the ears' ink, the body's ink, the ears, then (as the body
// picture) the body. The tail and the paws carry their own ink.
inline constexpr std::array<TexturePart, 8> inkedPieces { {
    tail("assets/textures/parts/marmalade4_tail.png"),
    pawl("assets/textures/parts/marmalade4_pawl.png"),
    pawr("assets/textures/parts/marmalade4_pawr.png"),
    earl("assets/textures/parts/marmalade4_inkearl.png"),
    earr("assets/textures/parts/marmalade4_inkearr.png"),
    ink("assets/textures/parts/marmalade4_inkbody.png"),
    earl("assets/textures/parts/marmalade4_earl.png"),
    earr("assets/textures/parts/marmalade4_earr.png"),
} };

}

}
