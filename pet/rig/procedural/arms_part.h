#pragma once

#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <array>

#include <QPainterPath>

namespace pemmo {

struct ArmSpec;
struct BodyCircle;

// Two stick arms in the face colour: tapered tubes from shoulders on the body circle to
// round hands, bending at the elbow as they swing. They lie behind the body. The tube
// routines here also shape the legs and the tail.
class ArmsPart final : public PartRenderer {
public:
    // Body radii.
    static constexpr double handRadius = 0.18;
    static constexpr double shoulderHalfWidth = 0.12;
    // Each unit of the shoulder channel lifts both shoulders this far.
    static constexpr double shoulderLift = 0.24;
    // Share of the shoulder's half width left at the hand.
    static constexpr double handTaper = 0.75;
    // The elbow's sideways pull, as a share of the arm's length: a resting arm keeps a
    // little of it, a full swing all of it.
    static constexpr double elbowPull = 0.22;
    static constexpr double restingBend = 0.35;
    static constexpr int tubeSegments = 10;

    // One arm's curve: from the shoulder, pulled toward the elbow point, to the hand's centre.
    struct Arm {
        QPointF shoulder;
        QPointF elbow;
        QPointF hand;

        bool operator==(const Arm&) const = default;
    };

    // `swing` turns the arm from its rest direction (positive raises it on either side);
    // `lift` is the shoulder channel.
    [[nodiscard]] static Arm place(const ArmSpec& spec, const BodyCircle& body, Side side, double swing, double lift);

    // The point at t (0..1) of the quadratic Bezier curve p0, p1, p2.
    [[nodiscard]] static QPointF at(QPointF p0, QPointF p1, QPointF p2, double t);
    // The curve's unit normal at t: its derivative turned a quarter turn, (-dy, dx); the
    // zero vector where the derivative vanishes.
    [[nodiscard]] static QPointF normal(QPointF p0, QPointF p1, QPointF p2, double t);
    // Writes into `out` (cleared first) the closed outline of a tube along the curve,
    // sampled `segments` + 1 times a side, whose half width runs linearly from
    // `rootHalfWidth` at p0 to `tipHalfWidth` at p2.
    static void tubeInto(QPainterPath& out, QPointF p0, QPointF p1, QPointF p2, int segments, double rootHalfWidth,
        double tipHalfWidth);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    // A sprite per arm about its shoulder, bent by its swing: a picture drawn at one swing
    // is laid turned for the swings near it, moved by the shoulders' lift, and by any
    // squash or sway of the body.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

private:
    // Paints the arm on `side` swung by `swing` with the shoulders lifted by `lift`, its
    // line and then its fill.
    void paintArm(const PartContext& context, Side side, double swing, double lift) const;

    // Scratch only, refilled for each arm: its tube and hand.
    mutable std::array<QPainterPath, 2> m_shapes;
    PlainBody m_body;
};

}
