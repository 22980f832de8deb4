#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The bumblebee: a round striped body, two antennae that bend with the ear channels, wings
// that whirr on their own, short warm brown arms and legs that show on a dark desktop.
namespace bumble {

inline constexpr int width = 560;
inline constexpr int height = 540;
inline constexpr double middle = 280;

constexpr TextureSpec bodyPicture(std::string_view asset)
{
    return crowned(facePicture(asset, width, height, middle, 300), { middle, 166 }, 172);
}

inline constexpr TextureSpec whole = bodyPicture("assets/textures/bumble.png");
inline constexpr TextureSpec bare = bodyPicture("assets/textures/parts/bumble2_body.png");

inline constexpr QRectF antennaBounds { 150, 20, 124, 178 };
inline constexpr QPointF antennaPivot { 246, 186 };
inline constexpr QRectF wingBounds { 20, 92, 200, 176 };
inline constexpr QPointF wingPivot { 176, 238 };
inline constexpr QRectF armBounds { 70, 340, 104, 116 };
inline constexpr QPointF armPivot { 124, 372 };
inline constexpr QRectF legBounds { 180, 430, 84, 106 };
inline constexpr QPointF legPivot { 222, 452 };

constexpr TexturePart antenna(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = antennaBounds,
        .pivot = antennaPivot,
        .sway = 0.1,
        .swayRate = 0.8,
        .channel = channelNumber(Channel::earLeft),
        .gain = 0.45,
        .bendAxis = QPointF(-40, -150),
        .excitementGain = 1.2,
    };
    return right ? rightTwin(left, asset, middle, Channel::earRight) : left;
}

// The wings beat fast by themselves, faster still when excited.
constexpr TexturePart wing(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = wingBounds,
        .pivot = wingPivot,
        .sway = 0.16,
        .swayRate = 3.2,
        .excitementGain = 1.0,
    };
    return right ? rightTwin(left, asset, middle) : left;
}

constexpr TexturePart arm(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = armBounds,
        .pivot = armPivot,
        .sway = 0.05,
        .swayRate = 0.6,
        .channel = channelNumber(Channel::armLeft),
        .gain = 0.85,
        .bendAxis = QPointF(-30, 60),
        .excitementGain = 1.0,
    };
    return right ? rightTwin(left, asset, middle, Channel::armRight) : left;
}

constexpr TexturePart leg(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = legBounds,
        .pivot = legPivot,
        .channel = channelNumber(Channel::legLeft),
        .gain = 0.5,
    };
    return right ? rightTwin(left, asset, middle, Channel::legRight) : left;
}

inline constexpr std::array<TexturePart, 8> pieces { {
    wing("assets/textures/parts/bumble2_wingl.png", false),
    wing("assets/textures/parts/bumble2_wingr.png", true),
    antenna("assets/textures/parts/bumble2_antl.png", false),
    antenna("assets/textures/parts/bumble2_antr.png", true),
    leg("assets/textures/parts/bumble2_legl.png", false),
    leg("assets/textures/parts/bumble2_legr.png", true),
    arm("assets/textures/parts/bumble2_arml.png", false),
    arm("assets/textures/parts/bumble2_armr.png", true),
} };

// The plain bee's short brown mittens grow from its round sides below the wings, where the
// other bee's arms are, and its round brown feet from under it. The edge is the body's
// left outline there.
inline constexpr std::array<QPointF, 5> wholeEdge { {
    { 108, 340 }, { 112, 360 }, { 118, 380 }, { 128, 400 }, { 142, 420 } } };
inline constexpr LimbTones brownTones { .palm = 0xFFA8865F,
    .back = 0xFF8E6C4C,
    .shadow = 0xFF6E5038,
    .light = 0xFFC8A884,
    .line = 0xFF2A1C0A };
inline constexpr HandSpec wholeHands = edgeHand({ 126, 370 }, wholeEdge, middle, 70, 7, brownTones);
inline constexpr HandSpec wholeFeet = underFoot({ 222, 450 }, middle, 56, 7, brownTones);

}

}
