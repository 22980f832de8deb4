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
    // The radians the tail turns from its rest direction at `wag`: the wag itself, or less
    // where its tip would swing in behind the body.
    [[nodiscard]] static double turnOf(const TailSpec& spec, const BodyCircle& body, double wag);
    // The wag the tail bows by: beyond a unit either way it still turns but bows no further.
    [[nodiscard]] static double bowOf(double wag);
    // The tail turned by `turn` and bowed as a wag of `bowWag` bows it.
    [[nodiscard]] static Tail shaped(const TailSpec& spec, const BodyCircle& body, double turn, double bowWag);
    // Whether the tail at `wag` bows as a wag by its turn does.
    [[nodiscard]] static bool bowFollowsTurn(const TailSpec& spec, const BodyCircle& body, double wag);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    // A sprite about the tail's root, bent by its wag: a wag turns the tail about its root
    // and bows it a little more, so a picture drawn at one wag is laid turned for the wags
    // near it, and by any squash or sway of the body.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

private:
    // Paints the tail turned by `turn` and bowed as by a wag of `bowWag`.
    void paintTail(const PartContext& context, double turn, double bowWag) const;

    // Scratch only, refilled every frame.
    // The tube and its round tip.
    mutable std::array<QPainterPath, 2> m_shapes;
    PlainBody m_body;
};

}
