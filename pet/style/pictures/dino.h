#pragma once

#include "pet/style/pictures/picture_rows.h"

#include <array>

namespace pemmo {

// The dinosaurs: a round body with a pale belly, a row of plates over the crown, short arms,
// two feet and a tail. The plates sway on their own, each at its own pace, and shiver when
// the pet is excited; the arms, feet and the plated dinosaur's tail follow their channels.
namespace dino {

inline constexpr int side = 560;
inline constexpr double middle = 280;

constexpr TextureSpec bodyPicture(std::string_view asset)
{
    return crowned(facePicture(asset, side, side, middle, 300), { middle, 154 }, 170);
}

inline constexpr TextureSpec whole = bodyPicture("assets/textures/dino.png");
inline constexpr TextureSpec plated = bodyPicture("assets/textures/parts/dino2_body.png");
inline constexpr TextureSpec spiked = bodyPicture("assets/textures/parts/dino3_body.png");
inline constexpr TextureSpec rounded = bodyPicture("assets/textures/parts/dino4_body.png");

// A plate of the crest: its root on the crown, the direction it points in (degrees from
// straight up, clockwise), its length and width, and the box its picture covers.
struct Plate {
    QPointF root;
    double angleDeg = 0.0;
    double length = 0.0;
    double width = 0.0;
    QRectF bounds;
};

inline constexpr std::array<Plate, 6> crest { {
    { { 154, 253 }, -62, 88, 58, { 54, 178, 136, 117 } },
    { { 193, 205 }, -37, 102, 68, { 96, 95, 142, 152 } },
    { { 250, 177 }, -12, 114, 74, { 182, 49, 116, 159 } },
    { { 310, 177 }, 12, 114, 74, { 262, 49, 116, 159 } },
    { { 367, 205 }, 37, 102, 68, { 322, 95, 142, 152 } },
    { { 406, 253 }, 62, 88, 58, { 370, 178, 136, 117 } },
} };

// Each plate sways at its own pace, mirrored on the right.
constexpr TexturePart plate(std::string_view asset, std::size_t index)
{
    constexpr std::array<double, 6> rates { 0.52, 0.61, 0.47, 0.47, 0.61, 0.52 };
    const Plate& p = crest[index];
    return {
        .asset = asset,
        .bounds = p.bounds,
        .pivot = p.root,
        .sway = 0.07,
        .swayRate = rates[index],
        .mirrored = index >= 3,
        .excitementGain = 1.4,
    };
}

inline constexpr QRectF armBounds { 64, 354, 116, 138 };
inline constexpr QPointF armPivot { 126, 388 };
inline constexpr QRectF footBounds { 154, 428, 116, 106 };
inline constexpr QPointF footPivot { 212, 462 };

// A short arm from behind the body's side, raised by its arm channel.
constexpr TexturePart arm(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = armBounds,
        .pivot = armPivot,
        .sway = 0.05,
        .swayRate = 0.5,
        .channel = channelNumber(Channel::armLeft),
        .gain = 0.8,
        .bendAxis = QPointF(-30, 72),
        .excitementGain = 1.0,
    };
    return right ? rightTwin(left, asset, middle, Channel::armRight) : left;
}

// A foot under the body, stepping with its leg channel.
constexpr TexturePart foot(std::string_view asset, bool right)
{
    const TexturePart left {
        .asset = asset,
        .bounds = footBounds,
        .pivot = footPivot,
        .channel = channelNumber(Channel::legLeft),
        .gain = 0.4,
    };
    return right ? rightTwin(left, asset, middle, Channel::legRight) : left;
}

inline constexpr QRectF tailBounds { 374, 294, 182, 220 };
inline constexpr QPointF tailPivot { 420, 450 };

inline constexpr std::array<TexturePart, 11> platedPieces { {
    { .asset = "assets/textures/parts/dino2_tail.png",
        .bounds = tailBounds,
        .pivot = tailPivot,
        .sway = 0.1,
        .swayRate = 0.35,
        .channel = channelNumber(Channel::tail),
        .gain = -0.4,
        .bendAxis = { 110, -110 },
        .excitementGain = 1.2 },
    plate("assets/textures/parts/dino2_plate1.png", 0),
    plate("assets/textures/parts/dino2_plate2.png", 1),
    plate("assets/textures/parts/dino2_plate3.png", 2),
    plate("assets/textures/parts/dino2_plate4.png", 3),
    plate("assets/textures/parts/dino2_plate5.png", 4),
    plate("assets/textures/parts/dino2_plate6.png", 5),
    foot("assets/textures/parts/dino2_footl.png", false),
    foot("assets/textures/parts/dino2_footr.png", true),
    arm("assets/textures/parts/dino2_arml.png", false),
    arm("assets/textures/parts/dino2_armr.png", true),
} };

// One arm waves; the other rests on the belly in the body picture.
inline constexpr std::array<TexturePart, 9> spikedPieces { {
    plate("assets/textures/parts/dino3_platea.png", 0),
    plate("assets/textures/parts/dino3_plateb.png", 1),
    plate("assets/textures/parts/dino3_platec.png", 2),
    plate("assets/textures/parts/dino3_plated.png", 3),
    plate("assets/textures/parts/dino3_platee.png", 4),
    plate("assets/textures/parts/dino3_platef.png", 5),
    foot("assets/textures/parts/dino3_footl.png", false),
    foot("assets/textures/parts/dino3_footr.png", true),
    arm("assets/textures/parts/dino3_arml.png", false),
} };

inline constexpr std::array<TexturePart, 10> roundedPieces { {
    plate("assets/textures/parts/dino4_plate1.png", 0),
    plate("assets/textures/parts/dino4_plate2.png", 1),
    plate("assets/textures/parts/dino4_plate3.png", 2),
    plate("assets/textures/parts/dino4_plate4.png", 3),
    plate("assets/textures/parts/dino4_plate5.png", 4),
    plate("assets/textures/parts/dino4_plate6.png", 5),
    foot("assets/textures/parts/dino4_footl.png", false),
    foot("assets/textures/parts/dino4_footr.png", true),
    arm("assets/textures/parts/dino4_arml.png", false),
    arm("assets/textures/parts/dino4_armr.png", true),
} };

}

}
