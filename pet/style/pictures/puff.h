#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The puff cloud. The first is drawn by the cloud body's own vectors, on the grid its
// outlines are written on (shifted inside a 540-wide picture); the picture of that name
// shows the same cloud for thumbnails. The painted clouds share the grid.
namespace puff {

inline constexpr int width = 540;
inline constexpr int height = 470;

constexpr TextureSpec cloudPicture(std::string_view asset, bool drawnByVectors)
{
    return {
        .asset = asset,
        .cloud = drawnByVectors,
        .width = width,
        .height = height,
        .eyeLeft = { 203, 262 },
        .eyeRight = { 343, 262 },
        .mouth = { 273, 318 },
        .blush = { .left = { 165, 305 }, .right = { 381, 305 }, .radius = 24 },
        .crown = { 273, 98 },
        // The narrower side: the cloud billows further to the right.
        .sides = 200,
    };
}

inline constexpr TextureSpec cloud = cloudPicture("assets/textures/puff.png", true);
inline constexpr TextureSpec painted = cloudPicture("assets/textures/parts/puff2_body.png", false);
inline constexpr TextureSpec rainy = cloudPicture("assets/textures/parts/puff3_body.png", false);

// The painted clouds' mittens grow from their round left and right puffs, in each cloud's
// own tones; clouds float, so they have no feet. The edges are the puffs' outlines, the
// right one fuller and higher than the left.
inline constexpr std::array<QPointF, 5> leftEdge { { { 59, 280 }, { 49, 300 }, { 46, 320 }, { 50, 340 }, { 63, 360 } } };
inline constexpr std::array<QPointF, 5> rightEdge { {
    { 495, 260 }, { 502, 280 }, { 502, 300 }, { 497, 320 }, { 482, 340 } } };
constexpr HandSpec puffHands(LimbTones tones)
{
    HandSpec hands = edgeHand({ 58, 315 }, leftEdge, 273, 80, 7, tones);
    hands.rightRoot = { 490, 300 };
    hands.rightEdge = rightEdge;
    return hands;
}
inline constexpr HandSpec paintedHands = puffHands(
    { .palm = 0xFFFFFFFF, .back = 0xFFF6F2FF, .shadow = 0xFF8A82B8, .light = 0xFFFFFFFF, .line = 0xFF4E4680 });
inline constexpr HandSpec rainyHands = puffHands(
    { .palm = 0xFFC8D4E0, .back = 0xFFAAB8C8, .shadow = 0xFF4A5A6A, .light = 0xFFE8EEF4, .line = 0xFF26323F });

}

}
