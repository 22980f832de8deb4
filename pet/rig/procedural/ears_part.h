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
    // The ear with its tip `lean` radians outward from straight up.
    [[nodiscard]] static Ear leaning(const BodyCircle& body, Side side, double lean);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    // A sprite per ear about the middle of its base, bent by its lean: the tip swings about
    // that middle, so a picture drawn at one lean is laid turned for the leans near it, and
    // by any squash or sway of the body.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

private:
    // Paints the ear on `side` leaning `lean` radians outward from straight up.
    void paintEar(const PartContext& context, Side side, double lean) const;

    // Scratch only, refilled for each ear.
    mutable std::array<QPainterPath, 1> m_ear;
    PlainBody m_body;
};

}
