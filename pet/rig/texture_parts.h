#pragma once

#include "pet/rig/part.h"
#include "pet/style/style_parts.h"
#include "toolkit/mesh.h"

#include <vector>

class QImage;

namespace pemmo {

// A style's whole-body picture, fitted around the face.
class TextureHeadPart final : public PartRenderer {
public:
    // The picture's top this far down (picture pixels) is left to a droplet's tuft.
    static constexpr double dropletTop = 220.0;

    explicit TextureHeadPart(const TextureSpec& texture)
        : m_texture(texture)
    {
    }

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override { return {}; }
    void paint(const PartContext& context) const override;
    // One sprite: the picture, placed where the face puts it.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;

private:
    TextureSpec m_texture;
};

// The separate pictures of limbs, plates and tufts of a textured style, each swaying about
// its hinge on the body picture; a piece with a bend axis bends along it instead of
// turning rigidly.
class TexturePartsPart final : public PartRenderer {
public:
    // Mesh cells per side of a bending piece; the ghost's hands bend furthest.
    static constexpr int meshCells = 16;
    static constexpr int fineMeshCells = 48;

    TexturePartsPart(const TextureSpec& texture, std::vector<TexturePart> pieces);

    [[nodiscard]] PartLayer layer() const override { return PartLayer::body; }
    [[nodiscard]] ChannelSet channels() const override;
    void paint(const PartContext& context) const override;
    // A sprite per piece: a rigid one turns with its place; a bending one is drawn again
    // once its bend moves its far end by half a device pixel.
    [[nodiscard]] int sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const override;
    [[nodiscard]] QRectF spriteBounds(const PartContext& context, int index, const PartSprite& sprite) const override;
    void paintSprite(const PartContext& context, int index) const override;
    void paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const override;

    [[nodiscard]] const std::vector<TexturePart>& pieces() const { return m_pieces; }

    // The cells per side of a piece's mesh.
    [[nodiscard]] static int cellsFor(const TexturePart& piece);

private:
    // Headwear is taken off while a prop is worn on the head.
    [[nodiscard]] static bool takenOff(const PartContext& context, const TexturePart& piece);
    void paintPiece(const PartContext& context, const QRectF& fitted, const TexturePart& piece) const;
    // Where a rigid piece's picture lies, relative to its hinge, canvas units.
    [[nodiscard]] QRectF rigidTarget(const TexturePart& piece, const QRectF& fitted) const;
    // What a bending piece covers at `angle`, relative to its hinge, canvas units.
    [[nodiscard]] QRectF bentBounds(const TexturePart& piece, const QRectF& fitted, double angle) const;
    void paintRigid(Canvas& canvas, const TexturePart& piece, const QImage& picture, const QRectF& fitted,
        double angle, double twirl) const;
    void paintBent(Canvas& canvas, const TexturePart& piece, const QImage& picture, const QRectF& fitted,
        double angle) const;

    TextureSpec m_texture;
    std::vector<TexturePart> m_pieces;
    // Refilled for every bending piece: painting is on the UI thread only.
    mutable Mesh m_mesh;
};

}
