#pragma once

#include "pet/core/face_prop.h"
#include "pet/core/pose.h"
#include "pet/rig/procedural/head_top.h"
#include "pet/rig/procedural/keepsake_drawing.h"
#include "pet/settings/eye_config.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>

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

// The frame's numbers for the props of a frame drawn `pixel` canvas units to a device pixel
// (0 where the pixels are not known).
[[nodiscard]] PropFrame propFrame(const FaceFrame& frame, const EyeStyleSpec& spec, const EyeConfig& config,
    const Pose& pose, double pixel);

// Each drawing comes or goes into place as its amount m (0..1) grows.
namespace props {

// The ink around a prop's fills, the crown's teeth, a hat's cone and the pompoms on top
// (radii), face units.
inline constexpr double inkWidth = 0.13;
inline constexpr double crownTeeth = 0.95;
inline constexpr double hatCone = 1.6;
inline constexpr double partyPompom = 0.19;
inline constexpr double santaPompom = 0.23;

// How far above its place a crown or hat is at amount m: it is put on from above (and fades
// in, and out as it is lifted off), so it never passes over the face.
[[nodiscard]] double lifted(double unit, double m);
// The middle of the crown's base.
[[nodiscard]] QPointF crownBase(const PropFrame& f, double m);
// The middle of a hat's brim, with a little hop on the way.
[[nodiscard]] QPointF hatBase(const PropFrame& f, double m);
// A hat's turn about its brim (radians, clockwise): more while it is put on.
[[nodiscard]] double hatTurn(double m);
// The middle of the shades; they come down from 2.4 units above their place.
[[nodiscard]] QPointF shadesCentre(const PropFrame& f, double m);
// The knot of the bow below the face.
[[nodiscard]] QPointF bowKnot(const PropFrame& f, double m);
// The middle of a snot bubble of radius `radius`, beside the mouth; below the right eye
// where it would reach into it.
[[nodiscard]] QPointF snotCentre(const PropFrame& f, double radius);

// A headset: a band over the head from one cup's top to the other's, the cups beside the
// eyes, and a boom from the left cup to a mic beside the mouth. It fades in and out where
// it is worn: lifted, its boom would pass over the eyes.
struct Headset {
    // The band's middle, x, and how far either side of it the cups sit.
    double middle = 0.0;
    double reach = 0.0;
    double cupY = 0.0;
    double cupHeight = 0.0;
    // The band's left end, on the left cup's top, and the first control of its curve; the
    // second control is the first mirrored about the middle, as is the right end.
    QPointF bandEnd;
    QPointF pull;
    // The height of the band's middle, where it is highest.
    double top = 0.0;
    QPointF mic;
};
[[nodiscard]] Headset headset(const PropFrame& f);

// How high the props worn on the head reach where they rest (the least y of their ink);
// none while nothing is worn there.
[[nodiscard]] std::optional<double> restingTop(const PropFrame& f, const WornProps& worn);

// A party blower unrolling as the mouth blows. Its tube runs along a spine from where it
// leaves the mouth, which is then turned down a little about that start.
struct Blower {
    // Length of the unrolled tube.
    double length = 0.0;
    // 0..1: share of the full length unrolled.
    double unrolled = 0.0;
    // Radius of the rolled-up curl at the tip (0 when fully unrolled).
    double curlRadius = 0.0;
    // How far the spine's tip rises above its start (below it when negative), pixels.
    double rise = 0.0;

    // The spine's point at s (0..1) from its start, before the turn.
    [[nodiscard]] QPointF spine(double s) const { return { length * s, -rise * s * s }; }
    // The middle of the curl at the tip, from the start, before the turn.
    [[nodiscard]] QPointF curlCentre() const;
};
// The turn of the whole blower about its start (radians, clockwise).
inline constexpr double blowerTurn = 0.16;
[[nodiscard]] Blower blower(double unit, double m, double blow);
// Where the blower leaves the mouth.
[[nodiscard]] QPointF blowerStart(const PropFrame& f);
// The blower of the frame at amount m, its curl rising no further than the right eye
// leaves room.
[[nodiscard]] Blower blower(const PropFrame& f, double m);

}

}
