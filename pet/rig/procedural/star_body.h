#pragma once

#include "pet/rig/procedural/themed_geometry.h"

#include <QPainterPath>
#include <QRectF>

#include <array>

namespace pemmo {

// The plump golden star: its outlines on the star's grid, the face areas its arms keep
// clear of, and the pose-driven hands and legs.
struct StarGeometry {
    [[nodiscard]] static const QPainterPath& body();
    [[nodiscard]] static const QPainterPath& lowerShade();
    [[nodiscard]] static const QPainterPath& rightShade();
    [[nodiscard]] static const QPainterPath& edgeLight();

    // Eyes, cheeks and mouth on the grid, as centre and half sizes.
    static const std::array<QRectF, 5> faceKeepOut;

    // The right hand's outline with its tip moved by `flap`; the left is mirrored as 435 - x.
    static void hand(bool left, double flap, QPainterPath& out);
    [[nodiscard]] static double handFlap(bool left, double armValue, double time);
    // The left hand's turn; the right hand turns the other way.
    [[nodiscard]] static double handAngle(double armValue, double time);
    // Where the arm leaves the body: rises from (342, 282) to (368, 228) as it is raised.
    [[nodiscard]] static QPointF shoulderFor(bool left, double armValue);
    [[nodiscard]] static QPointF pivotFor(bool left);
    // The leg for a leg value in [-1, 1], in its own frame; also gives the foot's centre.
    static void leg(double amount, QPainterPath& out, QPointF& foot);

    // The two soft highlights of the finish: high on the body, then low on its left.
    static constexpr themed::SheenPlace topSheen = { { 196, 69 }, 13, 27, 0.65 };
    static constexpr themed::SheenPlace sideSheen = { { 47, 166 }, 16, 9, -0.48 };

    static void enter(Canvas& canvas, const QRectF& rect);
    // The face areas as one shape.
    [[nodiscard]] static const QPainterPath& face();
    // Cuts the face areas out of the clip.
    static void clipOutFace(Canvas& canvas);

    // The gold body's shading, on the grid, kept within the body; the hands paint it again
    // over their roots.
    static void finish(Canvas& canvas);
    // The gold body with its finish, without the outline.
    static void paintGold(Canvas& canvas);
};

class StarLegs {
public:
    [[nodiscard]] static ChannelSet channels();
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

private:
    mutable QPainterPath m_leg;
};
using StarLegsPart = themed::FittedPart<StarLegs>;

class StarBody {
public:
    [[nodiscard]] static ChannelSet channels() { return {}; }
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

private:
    mutable themed::StillPicture m_still;
};
using StarBodyPart = themed::FittedPart<StarBody>;

// In front of the face: two arm tips that flap and rise, grown out of the body by rings
// of gold that fade away from the shoulder.
class StarHands {
public:
    [[nodiscard]] static ChannelSet channels();
    void draw(const PartContext& context, const QRectF& rect, const TextureSpec& texture) const;

    // One hand placed on the grid: its outline in its own frame and how that frame sits.
    struct Posed {
        QPointF shoulder;
        QPointF pivot;
        double angle = 0.0;
        double flap = 0.0;
    };
    [[nodiscard]] static Posed posedHand(bool left, double armValue, double time);

private:
    void paintHand(Canvas& canvas, bool left, const Posed& posed) const;

    mutable QPainterPath m_hand;
    mutable QPainterPath m_keepOut;
    mutable themed::StillPicture m_gold;
};
using StarHandsPart = themed::FittedPart<StarHands>;

}
