#pragma once

#include "pet/style/pictures/picture_rows.h"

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
    };
}

inline constexpr TextureSpec cloud = cloudPicture("assets/textures/puff.png", true);
inline constexpr TextureSpec painted = cloudPicture("assets/textures/parts/puff2_body.png", false);
inline constexpr TextureSpec rainy = cloudPicture("assets/textures/parts/puff3_body.png", false);

}

}
