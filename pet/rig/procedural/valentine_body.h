#pragma once

#include "pet/rig/part.h"
#include "pet/rig/procedural/themed_geometry.h"
#include "pet/style/style_parts.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <array>
#include <cstdint>
#include <limits>
#include <span>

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
    // How far the arm has swung up about its root from rest, radians: at arm values up to
    // 1.8 the whole of its change, the curl staying as it is.
    [[nodiscard]] static double swing(double armValue);
    // The swing as the arm is drawn, on a grid of `pixelsPerUnit` device pixels a unit: in
    // steps that move its farthest point by an eighth of a pixel, so that a sway finer than
    // that draws the arm as it was.
    [[nodiscard]] static double shownSwing(double armValue, double pixelsPerUnit);
    // The bounds of an arm's outline (or of its front part) turned back by its swing, on its
    // own frame. The swing turns the whole arm about its root, so they depend only on where
    // the outline starts and how far the tip is lifted: a still or swaying arm keeps them,
    // and they are worked out again only when these change.
    struct Unswung {
        double from = std::numeric_limits<double>::quiet_NaN();
        double tip = std::numeric_limits<double>::quiet_NaN();
        bool front = false;
        QRectF drawn;
    };
    // One arm as a sprite drawn alone in its own frame: laid from its root on the grid
    // (taken to the canvas by `gridToCanvas`, and on to `pixelsPerUnit` device pixels a
    // unit), mirrored for the right arm, and bent by its shown swing, which turns its
    // picture whole, so that a sway or a squash draws it no more. `look` names its colours;
    // `unswung` holds the arm's last bounds.
    [[nodiscard]] static PartSprite armSprite(const QTransform& gridToCanvas, double pixelsPerUnit, bool left,
        double armValue, bool front, std::uint64_t look, Unswung& unswung, QPainterPath& scratch);

    // Draws one arm in its frame on the grid from its root, swung by `bend` in place of its
    // own swing.
    static void drawUnplaced(Canvas& canvas, double armValue, bool front, double bend, const Tube& look,
        QPainterPath& scratch);

    static void enter(Canvas& canvas, const QRectF& rect, const TextureSpec& texture);
};

// A part of the heart made of sprites on its grid, each drawn alone: painted whole, it
// draws them in turn.
class ValentineSprites : public PartRenderer {
public:
    ValentineSprites(const TextureSpec& texture, int count)
        : m_texture(texture)
        , m_count(count)
    {
    }

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    void paint(const PartContext& context) const final;

protected:
    [[nodiscard]] const TextureSpec& texture() const { return m_texture; }

private:
    TextureSpec m_texture;
    int m_count;
};

// The feet under the heart, each a sprite drawn alone in its own frame and bent by its
// turn, which turns its picture whole where it is laid.
class ValentineLegsPart final : public ValentineSprites {
public:
    explicit ValentineLegsPart(const TextureSpec& texture)
        : ValentineSprites(texture, 2)
    {
    }

    [[nodiscard]] ChannelSet channels() const override;
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;
};

// The arms behind the heart, then the heart: each a sprite of its own, so that a swaying
// arm draws neither the heart nor the other arm again. With `front`, only the arms' front
// parts, over the face, so each arm reads as one tube passing from behind the heart to in
// front of it.
class ValentineArmsPart final : public ValentineSprites {
public:
    ValentineArmsPart(const TextureSpec& texture, bool front)
        : ValentineSprites(texture, front ? 2 : 3)
        , m_front(front)
    {
    }

    [[nodiscard]] ChannelSet channels() const override;
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

private:
    bool m_front;
    mutable QPainterPath m_arm;
    mutable std::array<ValentineGeometry::Unswung, 2> m_unswung;
    mutable themed::StillPicture m_still;
};

}
