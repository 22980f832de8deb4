#pragma once

#include "pet/style/limb_bend.h"
#include "toolkit/argb.h"

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <span>
#include <string_view>

// The body and limb data a style may carry. Lengths and points on a body picture are
// in the picture's own pixels; procedural limbs measure in body radii.
namespace pemmo {

class Pose;

// Cheek centres and radius on a body picture.
struct BlushAnchors {
    QPointF left;
    QPointF right;
    double radius = 0.0;

    bool operator==(const BlushAnchors&) const = default;
};

// One whisker on a body picture: root, tip and width.
struct Stroke {
    QPointF from;
    QPointF to;
    double width = 0.0;

    bool operator==(const Stroke&) const = default;
};

// Where a painted whole-body picture lies around the face.
struct TextureSpec {
    std::string_view asset;
    // Body families that choose their own renderers.
    bool droplet = false;
    bool star = false;
    bool cloud = false;
    bool valentine = false;
    bool boo = false;
    int width = 0;
    int height = 0;
    QPointF eyeLeft;
    QPointF eyeRight;
    QPointF mouth;
    BlushAnchors blush;
    std::span<const Stroke> whiskers;
    // Where a crown's base sits: the middle of the head's top, below any ears, tuft or cap,
    // so worn props fit the picture's own head. (0, 0): the head's centre, lifted clear of
    // the eyes.
    QPointF crown;
    // How far either side of the crown the head's edge lies at the eyes' height, where a
    // headset's cups sit. 0: beside the eyes.
    double sides = 0.0;

    // Whiskers do not take part: two specs that place the picture alike are equal.
    bool operator==(const TextureSpec& other) const
    {
        return asset == other.asset && droplet == other.droplet && star == other.star && cloud == other.cloud
            && valentine == other.valentine && boo == other.boo && width == other.width && height == other.height
            && eyeLeft == other.eyeLeft && eyeRight == other.eyeRight && mouth == other.mouth && blush == other.blush
            && crown == other.crown && sides == other.sides;
    }
    // Combines the fields that equality compares.
    [[nodiscard]] std::size_t hash() const;

    // The canvas rectangle the picture fills: scaled uniformly so that its eye anchors lie
    // 2 x `spacing` apart, with their midpoint on `centre`, where the eyes are drawn.
    [[nodiscard]] QRectF fitTo(QPointF centre, double spacing) const;
    // A point of the picture on the canvas, for the picture drawn into `rect`.
    [[nodiscard]] QPointF map(const QRectF& rect, QPointF point) const;
    // A length of the picture on the canvas, for the picture drawn into `rect`.
    [[nodiscard]] double mapLength(const QRectF& rect, double length) const;
};

// A separate picture of a limb, plate or tuft that sways or bends on the body picture.
struct TexturePart {
    // No pose channel moves the piece.
    static constexpr int noChannel = -1;

    std::string_view asset;
    QRectF bounds;
    QPointF pivot;
    double sway = 0.0;
    double swayRate = 0.0;
    bool mirrored = false;
    double scale = 1.0;
    QPointF offset;
    bool front = false;
    // Index of the pose channel that turns the piece, or `noChannel`.
    int channel = noChannel;
    double gain = 0.0;
    QPointF bendAxis;
    double excitementGain = 0.0;
    double spin = 0.0;
    QPointF spinCentre;
    // Worn on the head (a nightcap, a flower, a star): taken off while a prop is worn there.
    bool headwear = false;

    bool operator==(const TexturePart&) const = default;

    // How the piece is turned this frame: its angle (radians) about its hinge, the pivot.
    struct Placement {
        double angle = 0.0;
        QPointF hinge;

        bool operator==(const Placement&) const = default;
    };

    // The idle sway (quickened and widened by excitement, reversed when mirrored) plus the
    // turn its channel asks for. `time` in seconds.
    [[nodiscard]] double ownAngle(const Pose& pose, double time, double phase, double excitement) const;
    [[nodiscard]] Placement place(const Pose& pose, double time, double phase, double excitement) const;
    // How the piece bends by `angle` along its bend axis, about its pivot: a bend no tighter
    // than its bounds' reach across the axis allows, the rest turned whole.
    [[nodiscard]] LimbBend bend(double angle) const;
    // The part of `angle` that `bend` bends along the axis, cheaply.
    [[nodiscard]] double bent(double angle) const;
    // How far the bounds reach across the bend axis toward a bend by `angle` and away from it.
    [[nodiscard]] LimbBend::Reach reachFor(double angle) const;
    // How far `bounds` (relative to the hinge) reach across `axis` on its left (`side` 1)
    // or right (-1), along the stretch from the hinge to the axis's end: where it bends.
    [[nodiscard]] static double reachAcross(const QRectF& bounds, QPointF axis, int side);
};

// Morph-target eyes (pet/style/keyed_eye_shapes.h).
struct KeyedEyeSpec;

// Stick legs with round feet; lengths in body radii.
struct LegSpec {
    double hipX = 0.0;
    double hipY = 0.0;
    double length = 0.0;
    double thickness = 0.0;
    double foot = 0.0;

    bool operator==(const LegSpec&) const = default;
};

// Drawn hands or feet on a body picture; lengths in picture pixels, angles in radians.
struct HandSpec {
    bool pair = false;
    double club = 0.0;
    bool toe = false;
    double oval = 0.0;
    QPointF rightRoot;
    std::span<const QPointF> rightEdge;
    double swing = 0.0;
    QPointF root;
    double length = 0.0;
    double width = 0.0;
    double outline = 0.0;
    double restAngle = 0.0;
    double raisedAngle = 0.0;
    double flip = 0.0;
    double curl = 0.0;
    double edgeTilt = 0.0;
    double edgeOffset = 0.0;
    double restScale = 1.0;
    double pinch = 0.0;
    std::span<const QPointF> edge;
    std::span<const QPointF> shape;
    Argb palmColor = 0;
    Argb backColor = 0;
    Argb shadowColor = 0;
    Argb markColor = 0;
    Argb outlineColor = 0;

    bool operator==(const HandSpec& other) const
    {
        const auto same = [](std::span<const QPointF> a, std::span<const QPointF> b) {
            return a.data() == b.data() && a.size() == b.size();
        };
        return pair == other.pair && club == other.club && toe == other.toe && oval == other.oval
            && rightRoot == other.rightRoot && same(rightEdge, other.rightEdge) && swing == other.swing
            && root == other.root && length == other.length && width == other.width && outline == other.outline
            && restAngle == other.restAngle && raisedAngle == other.raisedAngle && flip == other.flip
            && curl == other.curl && edgeTilt == other.edgeTilt && edgeOffset == other.edgeOffset
            && restScale == other.restScale && pinch == other.pinch && same(edge, other.edge)
            && same(shape, other.shape) && palmColor == other.palmColor && backColor == other.backColor
            && shadowColor == other.shadowColor && markColor == other.markColor && outlineColor == other.outlineColor;
    }
};

// Two triangular ears on top of the body; having one turns the ears on.
struct EarSpec {
    // Round ears (a bear's) instead of pointed ones (a cat's).
    bool round = false;

    bool operator==(const EarSpec&) const = default;
};

// A curved, tapered tail; lengths in body radii, angles in half turns or radians.
struct TailSpec {
    double rootAngle = 0.0;
    double rootDistance = 0.0;
    double length = 0.0;
    double thickness = 0.0;
    double tipRatio = 0.0;
    double restAngle = 0.0;
    double curl = 0.0;
    bool behind = false;
    double outline = 0.0;

    bool operator==(const TailSpec&) const = default;
};

// Stick arms from the body; lengths in body radii.
struct ArmSpec {
    // Direction of the shoulder from the body centre, in half turns (0 outward, 0.5 down).
    double shoulderAngle = 0.0;
    double shoulder = 0.0;
    double length = 0.0;
    // Radians: 0 outward, pi/2 straight down.
    double restAngle = 0.0;

    bool operator==(const ArmSpec&) const = default;
};

}
