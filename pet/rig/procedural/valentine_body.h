#pragma once

#include "pet/rig/procedural/themed_geometry.h"

#include <QPainterPath>
#include <QRectF>

namespace pemmo {

// The pink heart: its outlines on its picture's grid, and the tube arms curled along two
// circular arcs into fists, which swing up as the arm channels rise. It is painted rosy
// pink, or pale candy peach for a style of that face colour.
struct ValentineGeometry {
    static constexpr Argb candyFace = 0xFFFFDCC6;

    [[nodiscard]] static const QPainterPath& body();
    [[nodiscard]] static const QPainterPath& shade();
    [[nodiscard]] static const QPainterPath& highlights();
    [[nodiscard]] static const QPainterPath& foot();

    // Length of an arm's centre line, in two arcs of half of it.
    static constexpr double armLength = 84;

    // 0 at rest, 0.95 from an arm value of 1.8 up.
    [[nodiscard]] static double bend(double armValue);
    // The extra lift of the tip past full bend: 0 up to 1.8, 0.45 from 2.7 up.
    [[nodiscard]] static double tipMotion(double armValue);
    // Radians, 0 along +x, clockwise on screen, at arc length s from the root.
    [[nodiscard]] static double heading(double armValue, double s);
    // The centre line's point at arc length s, in the arm's frame (root at the origin).
    [[nodiscard]] static QPointF centre(double armValue, double s);
    [[nodiscard]] static double halfWidth(double s);
    // The arm's root on the heart's grid.
    [[nodiscard]] static QPointF root(bool left, double armValue);
    // Where the part drawn in front of the face begins along the arm.
    [[nodiscard]] static double frontDistance(double armValue);
    // The displacement along an arc of length `length` turning evenly from `from` to `to`.
    [[nodiscard]] static QPointF arc(double length, double from, double to);

    // The arm's outline between arc lengths `from` and `to`; without a round base it is
    // left open there, so a stroke draws no cut across it.
    static void tube(double armValue, double from, double to, bool roundBase, QPainterPath& out);

    // How an arm's tube is painted.
    struct Tube {
        const Gradient& fill;
        Argb outline = 0;
    };
    // Draws one arm in its frame on the grid: the whole tube, or only its front part.
    static void drawHand(Canvas& canvas, bool left, double armValue, bool front, const Tube& look,
        QPainterPath& scratch);

    static void enter(Canvas& canvas, const QRectF& rect, const TextureSpec& texture);
};

struct ValentineLegs {
    [[nodiscard]] static ChannelSet channels();
    static void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture);
};
using ValentineLegsPart = themed::FittedPart<ValentineLegs>;

// The arms behind the heart, then the heart.
class ValentineBody {
public:
    [[nodiscard]] static ChannelSet channels();
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

private:
    mutable QPainterPath m_arm;
    mutable themed::StillPicture m_still;
};
using ValentineBodyPart = themed::FittedPart<ValentineBody>;

// The arms' front parts, over the face, so each arm reads as one tube passing from behind
// the heart to in front of it.
class ValentineHands {
public:
    [[nodiscard]] static ChannelSet channels();
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

private:
    mutable QPainterPath m_arm;
};
using ValentineHandsPart = themed::FittedPart<ValentineHands>;

}
