#pragma once

#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <array>

#include <QPainterPath>

namespace pemmo {

struct BodyCircle;

// Two triangular ears in the face colour on top of the body, standing up or flopping
// outward with their channels. They lie behind the body, which covers their bases.
class EarsPart final : public PartRenderer {
public:
    // Body radii of the circle the ear bases sit on.
    static constexpr double skullRadius = 0.74;
    // Radians from straight up toward the ear's side, of the two base corners.
    static constexpr double baseInner = 0.32;
    static constexpr double baseOuter = 0.92;
    // Body radii from the middle of the base to the tip.
    static constexpr double tipReach = 0.28;
    // Radians the tip leans outward from straight up at rest; a channel value this large
    // stands the ear straight up.
    static constexpr double restLean = 0.62;
    // The furthest the tip leans outward, radians from straight up.
    static constexpr double floppiest = 0.8;

    struct Ear {
        QPointF inner;
        QPointF tip;
        QPointF outer;

        bool operator==(const Ear&) const = default;
    };

    // `raise` is the ear's channel: positive stands it up, negative flops it outward, as far
    // as `floppiest`.
    [[nodiscard]] static Ear place(const BodyCircle& body, Side side, double raise);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;

private:
    // Scratch only, refilled for each ear.
    mutable std::array<QPainterPath, 2> m_ears;
    PlainBody m_body;
};

}
