#pragma once

#include "pet/style/pictures/picture_rows.h"

namespace pemmo {

// The chick: a round yellow body with a tuft, two stubby wings and orange feet. The eyes
// sit 144 px apart, so the body is about 2.4 eye distances across, like the plain head.
namespace chick {

inline constexpr int side = 512;
inline constexpr QPointF eyeLeft { 184, 262 };
inline constexpr QPointF eyeRight { 328, 262 };
inline constexpr QPointF mouth { 256, 338 };
inline constexpr BlushAnchors blush { .left = { 150, 318 }, .right = { 362, 318 }, .radius = 30 };

constexpr TextureSpec chickPicture(std::string_view asset)
{
    return {
        .asset = asset,
        .width = side,
        .height = side,
        .eyeLeft = eyeLeft,
        .eyeRight = eyeRight,
        .mouth = mouth,
        .blush = blush,
    };
}

inline constexpr TextureSpec whole = chickPicture("assets/textures/chick.png");
// The body alone; its wings, tuft and feet are separate pieces.
inline constexpr TextureSpec bare = chickPicture("assets/textures/parts/chick2_body.png");

// A chick's pieces, for the pictures of one style id: feet behind the body, the tuft and
// the bending wings in front of it. `sway` and `swayRate` are the wings' idle beat.
constexpr std::array<TexturePart, 5> chickPieces(std::string_view footl, std::string_view footr,
    std::string_view tuft, std::string_view wingl, std::string_view wingr, double sway, double swayRate,
    QRectF tuftBounds)
{
    return { {
        { .asset = footl,
            .bounds = { 162, 412, 96, 84 },
            .pivot = { 210, 428 },
            .channel = channelNumber(Channel::legLeft),
            .gain = 0.45 },
        { .asset = footr,
            .bounds = { 254, 412, 96, 84 },
            .pivot = { 302, 428 },
            .channel = channelNumber(Channel::legRight),
            .gain = -0.45 },
        { .asset = tuft,
            .bounds = tuftBounds,
            .pivot = { 256, 130 },
            .sway = 0.1,
            .swayRate = 0.35,
            .front = true,
            .excitementGain = 1.0 },
        { .asset = wingl,
            .bounds = { 20, 230, 124, 142 },
            .pivot = { 122, 266 },
            .sway = sway,
            .swayRate = swayRate,
            .front = true,
            .channel = channelNumber(Channel::armLeft),
            .gain = 0.8,
            .bendAxis = { -84, 88 },
            .excitementGain = 1.0 },
        { .asset = wingr,
            .bounds = { 368, 230, 124, 142 },
            .pivot = { 390, 266 },
            .sway = sway,
            .swayRate = swayRate,
            .mirrored = true,
            .front = true,
            .channel = channelNumber(Channel::armRight),
            .gain = -0.8,
            .bendAxis = { 84, 88 },
            .excitementGain = 1.0 },
    } };
}

// Wings held out with a slow idle sway.
inline constexpr auto pieces = chickPieces("assets/textures/parts/chick2_footl.png",
    "assets/textures/parts/chick2_footr.png", "assets/textures/parts/chick2_tuft.png",
    "assets/textures/parts/chick2_wingl.png", "assets/textures/parts/chick2_wingr.png", 0.06, 0.5,
    QRectF(206, 36, 100, 100));

// The flapping golden chick with its taller tuft.
inline constexpr TextureSpec flapper = chickPicture("assets/textures/parts/chick3_body.png");

inline constexpr auto flapperPieces = chickPieces("assets/textures/parts/chick3_footl.png",
    "assets/textures/parts/chick3_footr.png", "assets/textures/parts/chick3_tuft.png",
    "assets/textures/parts/chick3_wingl.png", "assets/textures/parts/chick3_wingr.png", 0.3, 2.4,
    QRectF(192, 18, 128, 118));

}

}
