#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The peanuts: a shell pinched at its waist. The second has stick arms; the third stands on
// little feet, one arm down and the other up, its hand waving.
namespace peanut {

inline constexpr double middle = 260;
constexpr TextureSpec shell(std::string_view asset)
{
    return crowned(facePicture(asset, 520, 600, middle, 250), { middle, 108 }, 152);
}

inline constexpr TextureSpec whole = shell("assets/textures/peanut.png");
inline constexpr TextureSpec armed = shell("assets/textures/parts/peanut2_body.png");
inline constexpr TextureSpec waving = shell("assets/textures/parts/peanut3_body.png");

constexpr TexturePart arml(std::string_view asset)
{
    return {
        .asset = asset,
        .bounds = { 26, 306, 114, 126 },
        .pivot = { 116, 340 },
        .sway = 0.05,
        .swayRate = 0.5,
        .channel = channelNumber(Channel::armLeft),
        .gain = 0.9,
        .bendAxis = { -56, 60 },
        .excitementGain = 1.0,
    };
}

inline constexpr std::array<TexturePart, 2> armedPieces { {
    arml("assets/textures/parts/peanut2_arml.png"),
    rightTwin(arml(""), "assets/textures/parts/peanut2_armr.png", middle, Channel::armRight),
} };

inline constexpr TexturePart footl {
    .asset = "assets/textures/parts/peanut3_footl.png",
    .bounds = { 172, 520, 96, 74 },
    .pivot = { 224, 540 },
    .channel = channelNumber(Channel::legLeft),
    .gain = 0.45,
};

inline constexpr std::array<TexturePart, 4> wavingPieces { {
    footl,
    rightTwin(footl, "assets/textures/parts/peanut3_footr.png", middle, Channel::legRight),
    arml("assets/textures/parts/peanut3_arml.png"),
    // The raised hand waves by itself, faster when excited, and rises further with its arm.
    { .asset = "assets/textures/parts/peanut3_handr.png",
        .bounds = { 376, 170, 140, 190 },
        .pivot = { 404, 334 },
        .sway = 0.22,
        .swayRate = 1.1,
        .mirrored = true,
        .channel = channelNumber(Channel::armRight),
        .gain = -0.3,
        .bendAxis = { 70, -100 },
        .excitementGain = 1.0 },
} };

// The plain peanut's mittens grow from the round sides of its lower shell, and its round
// feet from under it, in the shell's tones. The edge is the shell's left outline there.
inline constexpr std::array<QPointF, 6> wholeEdge { {
    { 101, 380 }, { 96, 400 }, { 95, 420 }, { 96, 440 }, { 101, 460 }, { 110, 480 } } };
inline constexpr LimbTones shellTones { .palm = 0xFFF0D4A4,
    .back = 0xFFDDB47A,
    .shadow = 0xFF8A6030,
    .light = 0xFFFFF4E0,
    .line = 0xFF5A3A18 };
inline constexpr HandSpec wholeHands = edgeHand({ 109, 420 }, wholeEdge, middle, 80, 7, shellTones);
inline constexpr HandSpec wholeFeet = underFoot({ 210, 535 }, middle, 60, 7, shellTones);

}

}
