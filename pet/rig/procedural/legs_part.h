#pragma once

#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <array>

#include <QPainterPath>

namespace pemmo {

struct BodyCircle;
struct LegSpec;

// Two stick legs in the face colour, hanging from hips low on the body circle to round
// feet, the knees bending as they swing. They lie behind the body.
class LegsPart final : public PartRenderer {
public:
    // The knee's sideways pull, as a share of the leg's length: a still leg keeps a little
    // of it, a full swing all of it.
    static constexpr double kneePull = 0.18;
    static constexpr double restingBend = 0.3;
    // Share of the hip's half width the leg loses by the foot.
    static constexpr double footTaper = 0.2;
    static constexpr int tubeSegments = 8;

    // One leg's curve: from the hip, pulled toward the knee point, to the foot's centre.
    struct Leg {
        QPointF hip;
        QPointF knee;
        QPointF foot;

        bool operator==(const Leg&) const = default;
    };

    // `swing` turns the leg from straight down (positive swings the foot outward on either side).
    [[nodiscard]] static Leg place(const LegSpec& spec, const BodyCircle& body, Side side, double swing);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    // A sprite per leg about its hip, bent by its swing: a picture drawn at one swing is
    // laid turned for the swings near it, and by any squash or sway of the body.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

private:
    // Paints the leg on `side` swung by `swing`, its line and then its fill.
    void paintLeg(const PartContext& context, Side side, double swing) const;

    // Scratch only, refilled for each leg: its tube and foot.
    mutable std::array<QPainterPath, 2> m_shapes;
    PlainBody m_body;
};

}
