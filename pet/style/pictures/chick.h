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
        // Below the tuft.
        .crown = { side / 2.0, 124 },
        // The head, inside the wings.
        .sides = 171,
    };
}

inline constexpr TextureSpec whole = chickPicture("assets/textures/chick.png");
// The body alone; its wings, tuft and feet are separate pieces.
inline constexpr TextureSpec bare = chickPicture("assets/textures/parts/chick2_body.png");

// How a chick holds its left wing: where the wing's picture lies, the hinge at its
// shoulder, the way it bends (none: it turns whole, as a spread wing does), how far its arm channel raises it (a wing already held high
// rises less, so a wave keeps it clear of the head), and its idle beat (`sway` radians,
// `swayRate` per second).
struct WingHold {
    QRectF bounds;
    QPointF bendAxis;
    double gain = 0.0;
    double sway = 0.0;
    double swayRate = 0.0;
};

inline constexpr QPointF wingPivot { 122, 266 };

// A chick's pieces, for the pictures of one style id: feet behind the body, the tuft and
// the bending wings in front of it.
constexpr std::array<TexturePart, 5> chickPieces(std::string_view footl, std::string_view footr,
    std::string_view tuft, std::string_view wingl, std::string_view wingr, WingHold wing, QRectF tuftBounds)
{
    const TexturePart left {
        .asset = wingl,
        .bounds = wing.bounds,
        .pivot = wingPivot,
        .sway = wing.sway,
        .swayRate = wing.swayRate,
        .front = true,
        .channel = channelNumber(Channel::armLeft),
        .gain = wing.gain,
        .bendAxis = wing.bendAxis,
        .excitementGain = 1.0,
    };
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
        left,
        rightTwin(left, wingr, side / 2.0, Channel::armRight),
    } };
}

// Wings spread level from the shoulders, with a slow idle sway.
inline constexpr WingHold spread { .bounds = { 0, 186, 150, 146 }, .gain = 0.36, .sway = 0.06, .swayRate = 0.5 };
inline constexpr auto pieces = chickPieces("assets/textures/parts/chick2_footl.png",
    "assets/textures/parts/chick2_footr.png", "assets/textures/parts/chick2_tuft.png",
    "assets/textures/parts/chick2_wingl.png", "assets/textures/parts/chick2_wingr.png", spread,
    QRectF(206, 36, 100, 100));

// The flapping golden chick with its taller tuft.
inline constexpr TextureSpec flapper = chickPicture("assets/textures/parts/chick3_body.png");

// Wings raised high, mid-beat, beating fast.
inline constexpr WingHold raised { .bounds = { 22, 116, 126, 206 }, .gain = 0.16, .sway = 0.3, .swayRate = 2.4 };
inline constexpr auto flapperPieces = chickPieces("assets/textures/parts/chick3_footl.png",
    "assets/textures/parts/chick3_footr.png", "assets/textures/parts/chick3_tuft.png",
    "assets/textures/parts/chick3_wingl.png", "assets/textures/parts/chick3_wingr.png", raised,
    QRectF(192, 18, 128, 118));

}

}
