#include "pet/rig/texture_parts.h"

#include "pet/rig/textures.h"
#include "toolkit/canvas.h"

#include <numbers>

namespace pemmo {

namespace {

constexpr Paint picturePaint { .filter = FilterQuality::medium };

// A point of the body picture relative to the hinge, scaled and shifted like the piece,
// as a canvas length from the hinge.
QPointF pieceOffset(const TextureSpec& texture, const QRectF& fitted, const TexturePart& piece, QPointF point)
{
    const QPointF local = (point - piece.pivot) * piece.scale + piece.offset;
    return { texture.mapLength(fitted, local.x()), texture.mapLength(fitted, local.y()) };
}

}

void TextureHeadPart::paint(const PartContext& context) const
{
    const QImage* picture = Textures::instance().get(m_texture.asset);
    if (!picture || picture->isNull())
        return;
    Canvas& canvas = context.canvas;
    const QRectF fitted = context.frame.fit(m_texture);
    const CanvasSave saved(canvas);
    if (m_texture.droplet) {
        const double top = m_texture.map(fitted, QPointF(0, dropletTop)).y();
        canvas.clipRect(QRectF(fitted.left(), top, fitted.width(), fitted.bottom() - top));
    }
    canvas.drawImageRect(*picture, QRectF(picture->rect()), fitted, picturePaint);
}

TexturePartsPart::TexturePartsPart(const TextureSpec& texture, std::vector<TexturePart> pieces)
    : m_texture(texture)
    , m_pieces(std::move(pieces))
{
    m_mesh.positions.reserve(static_cast<std::size_t>((fineMeshCells + 1) * (fineMeshCells + 1)));
}

ChannelSet TexturePartsPart::channels() const
{
    ChannelSet read;
    for (const TexturePart& piece : m_pieces) {
        if (const auto channel = channelAt(piece.channel))
            read.set(indexOf(*channel));
    }
    return read;
}

int TexturePartsPart::cellsFor(const TexturePart& piece)
{
    return piece.asset.find("boo2_hand") != std::string_view::npos ? fineMeshCells : meshCells;
}

void TexturePartsPart::paint(const PartContext& context) const
{
    Canvas& canvas = context.canvas;
    const Scene& scene = context.scene;
    const QRectF fitted = context.frame.fit(m_texture);
    for (const TexturePart& piece : m_pieces) {
        const QImage* picture = Textures::instance().get(piece.asset);
        if (!picture || picture->isNull())
            continue;
        const auto [angle, pivot] = piece.place(context.pose, scene.time, scene.phase, scene.excitement);
        const CanvasSave saved(canvas);
        canvas.translate(m_texture.map(fitted, pivot));
        const bool rigid = piece.bendAxis.isNull() || angle == 0;
        if (rigid)
            paintRigid(canvas, piece, *picture, fitted, angle, scene.twirl);
        else
            paintBent(canvas, piece, *picture, fitted, angle);
    }
}

void TexturePartsPart::paintRigid(Canvas& canvas, const TexturePart& piece, const QImage& picture,
    const QRectF& fitted, double angle, double twirl) const
{
    canvas.rotate(angle);
    const double turns = piece.spin * twirl;
    if (turns != 0) {
        const QPointF centre = pieceOffset(m_texture, fitted, piece, piece.spinCentre);
        canvas.translate(centre);
        canvas.rotate(turns * 2 * std::numbers::pi);
        canvas.translate(-centre);
    }
    const QPointF topLeft = pieceOffset(m_texture, fitted, piece, piece.bounds.topLeft());
    const QRectF target(topLeft,
        QSizeF(m_texture.mapLength(fitted, piece.bounds.width() * piece.scale),
            m_texture.mapLength(fitted, piece.bounds.height() * piece.scale)));
    canvas.drawImageRect(picture, QRectF(picture.rect()), target, picturePaint);
}

void TexturePartsPart::paintBent(Canvas& canvas, const TexturePart& piece, const QImage& picture,
    const QRectF& fitted, double angle) const
{
    const int cells = cellsFor(piece);
    const QRectF& bounds = piece.bounds;
    const double toCanvas = m_texture.width > 0 ? fitted.width() / m_texture.width : 0.0;
    const double pictureW = picture.width();
    const double pictureH = picture.height();
    m_mesh.setGrid(
        cells,
        [&](int j, int k) {
            const QPointF onBody(bounds.left() + bounds.width() * k / cells, bounds.top() + bounds.height() * j / cells);
            const QPointF bent = TexturePart::bendPoint(onBody - piece.pivot, piece.bendAxis, angle);
            return (bent * piece.scale + piece.offset) * toCanvas;
        },
        [&](int j, int k) { return QPointF(pictureW * k / cells, pictureH * j / cells); });
    canvas.drawMesh(m_mesh, picture, picturePaint);
}

}
