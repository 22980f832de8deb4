#pragma once

#include "toolkit/argb.h"

#include <QSizeF>

namespace pemmo {

class Canvas;
struct EyeConfig;

// The colours of the pet's room, taken from the pet's own palette.
struct RoomColours {
    Argb wall = 0xFFF3E9DC;
    Argb floor = 0xFFC89B6D;
    Argb board = 0x1A000000;
    Argb rug = 0xFF8AB4F8;
    Argb rugRing = 0xFFB9D1FA;
    Argb frame = 0xFFFFFFFF;
    Argb sky = 0xFFBFE3FF;
    Argb shelf = 0xFF9C6B43;
    Argb pot = 0xFFD9774B;
    Argb leaf = 0xFF6DBE6A;

    bool operator==(const RoomColours&) const = default;

    // The wall and rug in tints of the pet's colours.
    [[nodiscard]] static RoomColours of(const EyeConfig& config);
};

// The pet room behind everything: wall, window, shelf with a pot plant, wooden floor and
// rug, laid out in proportions of the room and its floor line at 0.56 of the height.
class RoomPainter {
public:
    static constexpr double floorShare = 0.56;

    static void paint(Canvas& canvas, QSizeF size, const RoomColours& colours);
    // Where the floor begins, points from the top.
    [[nodiscard]] static double floorLine(QSizeF size) { return floorShare * size.height(); }
};

}
