#pragma once

#include "pet/rig/procedural/themed_geometry.h"

#include <QPainterPath>
#include <QRectF>

namespace pemmo {

// The puffy cloud: its outlines on the cloud's grid and the pose-driven hand and legs.
struct CloudGeometry {
    // Built once from the command lists.
    [[nodiscard]] static const QPainterPath& body();
    [[nodiscard]] static const QPainterPath& lowerShade();
    [[nodiscard]] static const QPainterPath& rightShade();
    [[nodiscard]] static const QPainterPath& edgeLight();
    [[nodiscard]] static const QPainterPath& leg();

    // The hand moved from its curled outline toward the open one by `uncurl` (0..1).
    static void hand(double uncurl, QPainterPath& out);
    // The idle swing of the hanging hand, -7..7, fading as the arm rises.
    [[nodiscard]] static double handDrop(double armValue, double time);
    [[nodiscard]] static double handUncurl(double armValue);
    // Radians about the wrist; negative turns out and up.
    [[nodiscard]] static double handAngle(double armValue, double time);
    // Where a leg's frame sits on the cloud's grid and how it turns, for one side.
    struct LegPlace {
        QPointF at;
        double angle = 0.0;

        bool operator==(const LegPlace&) const = default;
    };
    [[nodiscard]] static LegPlace legPlace(bool left, double channel);

    // Enters the cloud's grid drawn into `rect` (the fitted picture rectangle).
    // The two soft highlights of the finish: high on the body, then low on its left.
    static constexpr themed::SheenPlace topSheen = { { 145, 72 }, 10, 23, 0.85 };
    static constexpr themed::SheenPlace sideSheen = { { 66, 151 }, 12, 6, -0.6 };

    static void enter(Canvas& canvas, const QRectF& rect);
    // The shaded finish, on the grid, kept within the body: shades, glow, highlights and
    // the rim light.
    static void finish(Canvas& canvas);

    // The wrist on the body's right edge, on the cloud's grid.
    static constexpr QPointF wrist { 372, 218 };
};

// Behind the body: two stubby legs that turn and lift with the leg channels.
struct CloudLegs {
    [[nodiscard]] static ChannelSet channels();
    static void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture);
};
using CloudLegsPart = themed::FittedPart<CloudLegs>;

// The cloud itself; it reads nothing from the pose.
class CloudBody {
public:
    [[nodiscard]] static ChannelSet channels() { return {}; }
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

private:
    mutable themed::StillPicture m_still;
};
using CloudBodyPart = themed::FittedPart<CloudBody>;

// In front of the face: the one mitten on the right side, dangling or raised.
class CloudHand {
public:
    [[nodiscard]] static ChannelSet channels();
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

private:
    // Scratch only: refilled every frame.
    mutable QPainterPath m_hand;
};
using CloudHandsPart = themed::FittedPart<CloudHand>;

}
