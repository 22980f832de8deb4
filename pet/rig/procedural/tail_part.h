#pragma once

#include "pet/rig/part.h"
#include "pet/rig/plain_body.h"

#include <array>

#include <QPainterPath>

namespace pemmo {

struct BodyCircle;
struct TailSpec;

// A curved, tapered tail in the face colour with a rounded tip, optionally rimmed, that
// wags with its channel. It lies behind the body.
class TailPart final : public PartRenderer {
public:
    // How much more the tail bows per unit of the channel (taken within -1..1).
    static constexpr double bowGain = 0.45;
    static constexpr int tubeSegments = 12;
    // Body radii from the body's centre the tip's centre keeps at least.
    static constexpr double tipClearance = 1.2;
    static constexpr int turnHalvings = 16;

    // The tail's curve: from the root, pulled toward the bow point, to the tip's centre.
    struct Tail {
        QPointF root;
        QPointF bow;
        QPointF tip;

        bool operator==(const Tail&) const = default;
    };

    // `wag` is the tail channel: radians the tail turns from its rest direction, short of
    // where its tip would swing in behind the body.
    [[nodiscard]] static Tail place(const TailSpec& spec, const BodyCircle& body, double wag);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;

private:
    // Scratch only, refilled every frame.
    // The tube and its round tip.
    mutable std::array<QPainterPath, 2> m_shapes;
    PlainBody m_body;
};

}
