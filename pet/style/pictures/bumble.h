#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The bumblebee: a round striped body, two antennae that bend with the ear channels, wings
// that whirr on their own, short dark arms and legs.
namespace bumble {

inline constexpr int width = 560;
inline constexpr int height = 540;
inline constexpr double middle = 280;

constexpr TextureSpec bodyPicture(std::string_view asset)
{
    return {
        .asset = asset,
        .width = width,
        .height = height,
        .eyeLeft = { 208, 300 },
        .eyeRight = { 352, 300 },
        .mouth = { 280, 370 },
        .blush = { .left = { 168, 352 }, .right = { 392, 352 }, .radius = 24 },
    };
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

constexpr QRectF mirroredBounds(QRectF r)
{
    return { 2 * middle - r.x() - r.width(), r.y(), r.width(), r.height() };
}

constexpr QPointF mirroredPoint(QPointF p)
{
    return { 2 * middle - p.x(), p.y() };
}

constexpr TexturePart antenna(std::string_view asset, bool right)
{
    return {
        .asset = asset,
        .bounds = right ? mirroredBounds(antennaBounds) : antennaBounds,
        .pivot = right ? mirroredPoint(antennaPivot) : antennaPivot,
        .sway = 0.1,
        .swayRate = 0.8,
        .mirrored = right,
        .channel = channelNumber(right ? Channel::earRight : Channel::earLeft),
        .gain = right ? -0.45 : 0.45,
        .bendAxis = right ? QPointF(40, -150) : QPointF(-40, -150),
        .excitementGain = 1.2,
    };
}

// The wings beat fast by themselves, faster still when excited.
constexpr TexturePart wing(std::string_view asset, bool right)
{
    return {
        .asset = asset,
        .bounds = right ? mirroredBounds(wingBounds) : wingBounds,
        .pivot = right ? mirroredPoint(wingPivot) : wingPivot,
        .sway = 0.16,
        .swayRate = 3.2,
        .mirrored = right,
        .excitementGain = 1.0,
    };
}

constexpr TexturePart arm(std::string_view asset, bool right)
{
    return {
        .asset = asset,
        .bounds = right ? mirroredBounds(armBounds) : armBounds,
        .pivot = right ? mirroredPoint(armPivot) : armPivot,
        .sway = 0.05,
        .swayRate = 0.6,
        .mirrored = right,
        .channel = channelNumber(right ? Channel::armRight : Channel::armLeft),
        .gain = right ? -0.85 : 0.85,
        .bendAxis = right ? QPointF(30, 60) : QPointF(-30, 60),
        .excitementGain = 1.0,
    };
}

constexpr TexturePart leg(std::string_view asset, bool right)
{
    return {
        .asset = asset,
        .bounds = right ? mirroredBounds(legBounds) : legBounds,
        .pivot = right ? mirroredPoint(legPivot) : legPivot,
        .mirrored = right,
        .channel = channelNumber(right ? Channel::legRight : Channel::legLeft),
        .gain = right ? -0.5 : 0.5,
    };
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

}

}
