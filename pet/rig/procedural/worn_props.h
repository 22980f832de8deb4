#pragma once

#include "pet/core/face_prop.h"
#include "pet/core/pose.h"
#include "pet/rig/procedural/head_top.h"
#include "pet/rig/procedural/keepsake_drawing.h"
#include "pet/settings/eye_config.h"

#include <QPointF>
#include <QRectF>

#include <array>

// Where the worn props of one frame sit: the mouth they hang from, the ground spots beside
// the body, which props of the wardrobe show, and each drawing's place as its amount grows.
namespace pemmo {

struct EyeStyleSpec;
struct FaceFrame;

// The mouth as the mouth props see it.
struct MouthMount {
    // Where the mouth is drawn.
    QPointF anchor;
    // The mouth's drawn size.
    double size = 0.0;
    // How far the mouth blows (the mouth channel's value while it shows the blow mouth).
    double blow = 0.0;

    bool operator==(const MouthMount&) const = default;
};

[[nodiscard]] MouthMount mouthMount(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config,
    const Pose& pose);

// The rectangle the ground spot is measured from: the fitted body picture, or the square
// around the body circle.
[[nodiscard]] QRectF propBodyRect(const FaceFrame& frame, const EyeStyleSpec& spec);
// The first ground spot: by the body rectangle's lower right corner, half a unit in size.
[[nodiscard]] GroundSpot firstGroundSpot(const QRectF& body, double unit, QSizeF view);

// A worn prop as it will be drawn.
struct WornProp {
    FaceProp prop = FaceProp::none;
    // 0..1.
    double amount = 0.0;
    GroundSpot spot;

    bool operator==(const WornProp&) const = default;
};

struct WornProps {
    std::array<WornProp, Wardrobe::capacity> props {};
    int count = 0;
};

// The wardrobe's props in wearing order, less those that cannot show: crown props on a
// style that draws none, ground props on the floating surface, and indexes that name no
// prop. Each ground prop gets its own spot, stepping left from the first; the others
// carry the first spot.
[[nodiscard]] WornProps wornProps(const Wardrobe& wardrobe, const GroundSpot& first, EyeSurface surface,
    bool crownProps);

// Whether the wardrobe puts a prop on the head (its amount above 0.01).
[[nodiscard]] bool wornOnHead(const Wardrobe& wardrobe);

// The frame's numbers that place the drawings.
struct PropFrame {
    QPointF head;
    double unit = 0.0;
    double spacing = 0.0;
    // Where crown props and a headset rest.
    HeadTop top;
    MouthMount mouth;

    bool operator==(const PropFrame&) const = default;
};

// Each drawing sinks or rises into place as its amount m (0..1) grows.
namespace props {

// The middle of the crown's base; sinks 3 units as it goes.
[[nodiscard]] QPointF crownBase(const PropFrame& f, double m);
// The middle of a hat's brim; sinks 3.2 units as it goes, with a little hop on the way.
[[nodiscard]] QPointF hatBase(const PropFrame& f, double m);
// A hat's turn about its brim (radians, clockwise): more while it is put on.
[[nodiscard]] double hatTurn(double m);
// The middle of the shades; they come down from 2.4 units above their place.
[[nodiscard]] QPointF shadesCentre(const PropFrame& f, double m);
// The knot of the bow below the face.
[[nodiscard]] QPointF bowKnot(const PropFrame& f, double m);
// The middle of a snot bubble of radius `radius`, beside the mouth.
[[nodiscard]] QPointF snotCentre(const PropFrame& f, double radius);

// A party blower unrolling as the mouth blows.
struct Blower {
    // Length of the unrolled tube.
    double length = 0.0;
    // 0..1: share of the full length unrolled.
    double unrolled = 0.0;
    // Radius of the rolled-up curl at the tip (0 when fully unrolled).
    double curlRadius = 0.0;
};
[[nodiscard]] Blower blower(double unit, double m, double blow);

}

}
