#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The leaves: a fresh leaf on its stalk, and a leaf with a curling stem on its crown, hands
// on twigs and little feet. Its right hand is held out on a longer twig: the twig lies
// behind the body, the hand in front, and both turn together with the arm channel.
namespace leaf {

inline constexpr int width = 520;
inline constexpr int height = 600;
inline constexpr double middle = 260;

constexpr TextureSpec leafPicture(std::string_view asset, double sides)
{
    return crowned(facePicture(asset, width, height, middle, 320), { middle, 104 }, sides);
}

inline constexpr TextureSpec whole = leafPicture("assets/textures/leaf.png", 172);
inline constexpr TextureSpec bare = leafPicture("assets/textures/parts/leaf2_body.png", 166);

inline constexpr QRectF handBounds { 26, 352, 116, 128 };
inline constexpr QPointF handPivot { 110, 384 };
inline constexpr QRectF reachBounds { 370, 352, 146, 148 };
inline constexpr QPointF reachPivot { 410, 384 };
inline constexpr QRectF footBounds { 170, 476, 86, 108 };
inline constexpr QPointF footPivot { 222, 506 };

// The left hand hangs on a short twig; the right one is held out on a longer twig, so the
// two are not mirror images.
constexpr TexturePart hand(std::string_view asset, bool right, bool front)
{
    return {
        .asset = asset,
        .bounds = right ? reachBounds : handBounds,
        .pivot = right ? reachPivot : handPivot,
        .sway = 0.05,
        .swayRate = 0.5,
        .mirrored = right,
        .front = front,
        .channel = channelNumber(right ? Channel::armRight : Channel::armLeft),
        .gain = right ? -0.85 : 0.85,
        .bendAxis = right ? QPointF(70, 70) : QPointF(-44, 56),
        .excitementGain = 1.0,
    };
}

constexpr TexturePart foot(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = footBounds,
        .pivot = footPivot,
        .channel = channelNumber(Channel::legLeft),
        .gain = 0.45,
    };
    return right ? rightTwin(left, asset, middle, Channel::legRight) : left;
}

inline constexpr std::array<TexturePart, 6> pieces { {
    foot("assets/textures/parts/leaf2_footl.png", false),
    foot("assets/textures/parts/leaf2_footr.png", true),
    hand("assets/textures/parts/leaf2_handl.png", false, false),
    hand("assets/textures/parts/leaf2_wristr.png", true, false),
    // The stem curls up from the crown and bobs by itself.
    { .asset = "assets/textures/parts/leaf2_stem.png",
        .bounds = { 214, 4, 124, 120 },
        .pivot = { middle, 104 },
        .sway = 0.12,
        .swayRate = 0.5,
        .front = true,
        .bendAxis = { 10, -80 },
        .excitementGain = 1.3 },
    hand("assets/textures/parts/leaf2_handr.png", true, true),
} };

// The fresh leaf's mittens grow from its round sides, and its round feet from under it,
// either side of the stalk, in the leaf's own green. The edge is the leaf's left outline.
inline constexpr std::array<QPointF, 6> wholeEdge { {
    { 87, 340 }, { 87, 360 }, { 90, 380 }, { 95, 400 }, { 103, 420 }, { 113, 440 } } };
inline constexpr LimbTones greenTones { .palm = 0xFFC0E88A,
    .back = 0xFF8CCB3E,
    .shadow = 0xFF3E6A18,
    .light = 0xFFEAF8D0,
    .line = 0xFF1E3A0E };
inline constexpr HandSpec wholeHands = edgeHand({ 100, 380 }, wholeEdge, middle, 80, 7, greenTones);
inline constexpr HandSpec wholeFeet = underFoot({ 212, 500 }, middle, 60, 7, greenTones);

}

}
