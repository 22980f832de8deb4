#include "pet/rig/texture_parts.h"

#include "pet/core/pose.h"
#include "pet/rig/procedural/worn_props.h"
#include "pet/rig/textures.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/pixel_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr Paint picturePaint { .filter = FilterQuality::medium };
constexpr double degPerRad = 180 / std::numbers::pi;
// A bending piece's picture follows a change of its bend by turning whole, while that puts
// no point further than this many device pixels from where the bend would put it.
constexpr double bendErrorPx = 0.5;
// The most a turn by d misplaces a point at distance r from the hinge, in units of d x r: a
// bend by d more moves a point s along the axis (of length L) by d x the integral of
// (1 - smootherstep) up to s, at most d x min(s, L / 2), and a turn whole past the tightest
// bend moves it just as the turn does. Points across the hinge move further, but lie
// behind the body.
constexpr double bendErrorShare = 0.5;

// Device pixels per canvas unit where the canvas stands now.
double deviceScale(const Canvas& canvas)
{
    return std::sqrt(std::abs(canvas.transform().determinant()));
}

// The device pixels a picture drawn over `target` (canvas units) covers, each side taken
// at the canvas's largest stretch, so that a squash or a turn never asks for too little.
QSizeF shownSize(const Canvas& canvas, QSizeF target)
{
    return target * largestStretch(canvas.transform());
}

std::uint64_t pictureKey(const QImage& picture)
{
    return static_cast<std::uint64_t>(picture.cacheKey());
}

// A point of the body picture relative to the hinge, scaled and shifted like the piece,
// as a canvas length from the hinge.
QPointF pieceOffset(const TextureSpec& texture, const QRectF& fitted, const TexturePart& piece, QPointF point)
{
    const QPointF local = (point - piece.pivot) * piece.scale + piece.offset;
    return { texture.mapLength(fitted, local.x()), texture.mapLength(fitted, local.y()) };
}

}

int TextureHeadPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    const QRectF fitted = context.frame.fit(m_texture);
    const QImage* picture = Textures::instance().get(m_texture.asset, shownSize(context.canvas, fitted.size()));
    if (!picture || picture->isNull())
        return 0;
    out[0] = PartSprite { .place = QTransform::fromTranslate(fitted.left(), fitted.top()),
        .bounds = QRectF(QPointF(0, 0), fitted.size()),
        .key = SpriteKey().add(pictureKey(*picture)).add(fitted.width()).add(fitted.height()).value(),
        // A droplet's picture is cut across its top.
        .picture = m_texture.droplet ? nullptr : picture };
    return 1;
}

void TextureHeadPart::paint(const PartContext& context) const
{
    Canvas& canvas = context.canvas;
    const QRectF fitted = context.frame.fit(m_texture);
    const QImage* picture = Textures::instance().get(m_texture.asset, shownSize(canvas, fitted.size()));
    if (!picture || picture->isNull())
        return;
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
        if (piece.headwear)
            read.set(indexOf(Channel::props));
    }
    return read;
}

int TexturePartsPart::cellsFor(const TexturePart& piece)
{
    return piece.asset.find("boo2_hand") != std::string_view::npos ? fineMeshCells : meshCells;
}

bool TexturePartsPart::takenOff(const PartContext& context, const TexturePart& piece)
{
    return piece.headwear && context.spec.crownProps && wornOnHead(context.pose.wardrobe());
}

void TexturePartsPart::paint(const PartContext& context) const
{
    const QRectF fitted = context.frame.fit(m_texture);
    for (const TexturePart& piece : m_pieces)
        paintPiece(context, fitted, piece);
}

void TexturePartsPart::paintSprite(const PartContext& context, int index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < m_pieces.size())
        paintPiece(context, context.frame.fit(m_texture), m_pieces[static_cast<std::size_t>(index)]);
}

int TexturePartsPart::sprites(const PartContext& context, std::span<PartSprite, maxSprites> out) const
{
    if (m_pieces.size() > out.size())
        return 0;
    const Scene& scene = context.scene;
    const QRectF fitted = context.frame.fit(m_texture);
    const double pixels = deviceScale(context.canvas);
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const TexturePart& piece = m_pieces[i];
        PartSprite& sprite = out[i];
        const QImage* picture = takenOff(context, piece)
            ? nullptr
            : Textures::instance().get(piece.asset, shownSize(context.canvas, rigidTarget(piece, fitted).size()));
        if (!picture || picture->isNull()) {
            sprite = PartSprite {};
            continue;
        }
        const auto [angle, pivot] = piece.place(context.pose, scene.time, scene.phase, scene.excitement);
        const QPointF hinge = m_texture.map(fitted, pivot);
        QTransform place = QTransform::fromTranslate(hinge.x(), hinge.y());
        SpriteKey key;
        key.add(pictureKey(*picture)).add(fitted.width()).add(fitted.height());
        if (piece.bendAxis.isNull() || angle == 0) {
            place.rotate(angle * degPerRad);
            const double turns = piece.spin * scene.twirl;
            if (turns != 0) {
                const QPointF centre = pieceOffset(m_texture, fitted, piece, piece.spinCentre);
                place.translate(centre.x(), centre.y());
                place.rotate(turns * 2 * std::numbers::pi * degPerRad);
                place.translate(-centre.x(), -centre.y());
            }
            sprite = PartSprite { .place = place, .bounds = rigidTarget(piece, fitted), .key = key.value(), .picture = picture };
            continue;
        }
        // Roughly the unbent piece; the bent extent is measured only to draw its picture.
        const QRectF unbent = rigidTarget(piece, fitted);
        const double reach = std::max({ std::hypot(unbent.left(), unbent.top()), std::hypot(unbent.right(), unbent.top()),
            std::hypot(unbent.left(), unbent.bottom()), std::hypot(unbent.right(), unbent.bottom()) });
        // A point of the bent rod strays from the arc it would turn along about the hinge
        // by at most half the axis's length x the angle bent: room for it all round.
        const double axis = std::hypot(piece.bendAxis.x(), piece.bendAxis.y()) * piece.scale;
        const double stray = 0.5 * m_texture.mapLength(fitted, axis) * std::abs(piece.bent(angle));
        sprite = PartSprite { .place = place,
            .bounds = unbent.adjusted(-stray, -stray, stray, stray),
            .key = key.value(),
            .bend = angle,
            .bendSlack = reach * pixels > 0 ? bendErrorPx / (bendErrorShare * reach * pixels) : 0.0,
            .unplaced = true };
    }
    return static_cast<int>(m_pieces.size());
}

void TexturePartsPart::paintSpriteUnplaced(const PartContext& context, int index, double bend, const QTransform& ownToDevice) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_pieces.size())
        return;
    const TexturePart& piece = m_pieces[static_cast<std::size_t>(index)];
    if (takenOff(context, piece))
        return;
    Canvas& canvas = context.canvas;
    const QRectF fitted = context.frame.fit(m_texture);
    // The picture the frame's own drawing takes, as its key names it.
    const QImage* picture = Textures::instance().get(piece.asset, shownSize(canvas, rigidTarget(piece, fitted).size()));
    if (!picture || picture->isNull())
        return;
    const CanvasSave saved(canvas);
    canvas.concat(ownToDevice * canvas.transform().inverted());
    if (piece.bendAxis.isNull() || bend == 0)
        paintRigid(canvas, piece, *picture, fitted, 0, 0);
    else
        paintBent(canvas, piece, *picture, fitted, bend);
}

QRectF TexturePartsPart::spriteBounds(const PartContext& context, int index, const PartSprite& sprite) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_pieces.size() || sprite.bend == 0)
        return sprite.bounds;
    return bentBounds(m_pieces[static_cast<std::size_t>(index)], context.frame.fit(m_texture), sprite.bend);
}

void TexturePartsPart::paintPiece(const PartContext& context, const QRectF& fitted, const TexturePart& piece) const
{
    if (takenOff(context, piece))
        return;
    Canvas& canvas = context.canvas;
    const QImage* picture = Textures::instance().get(piece.asset, shownSize(canvas, rigidTarget(piece, fitted).size()));
    if (!picture || picture->isNull())
        return;
    const Scene& scene = context.scene;
    const auto [angle, pivot] = piece.place(context.pose, scene.time, scene.phase, scene.excitement);
    const CanvasSave saved(canvas);
    canvas.translate(m_texture.map(fitted, pivot));
    const bool rigid = piece.bendAxis.isNull() || angle == 0;
    if (rigid)
        paintRigid(canvas, piece, *picture, fitted, angle, scene.twirl);
    else
        paintBent(canvas, piece, *picture, fitted, angle);
}

QRectF TexturePartsPart::rigidTarget(const TexturePart& piece, const QRectF& fitted) const
{
    const QPointF topLeft = pieceOffset(m_texture, fitted, piece, piece.bounds.topLeft());
    return { topLeft,
        QSizeF(m_texture.mapLength(fitted, piece.bounds.width() * piece.scale),
            m_texture.mapLength(fitted, piece.bounds.height() * piece.scale)) };
}

QRectF TexturePartsPart::bentBounds(const TexturePart& piece, const QRectF& fitted, double angle) const
{
    // The mesh's outer ring of points: its cells are straight between them.
    const int cells = cellsFor(piece);
    const QRectF& bounds = piece.bounds;
    const double toCanvas = m_texture.width > 0 ? fitted.width() / m_texture.width : 0.0;
    const LimbBend bend = piece.bend(angle);
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    const auto take = [&](int j, int k) {
        const QPointF onBody(bounds.left() + bounds.width() * k / cells, bounds.top() + bounds.height() * j / cells);
        const QPointF at = (bend.map(onBody - piece.pivot) * piece.scale + piece.offset) * toCanvas;
        left = std::min(left, at.x());
        top = std::min(top, at.y());
        right = std::max(right, at.x());
        bottom = std::max(bottom, at.y());
    };
    for (int i = 0; i <= cells; ++i) {
        take(0, i);
        take(cells, i);
        take(i, 0);
        take(i, cells);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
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
    canvas.drawImageRect(picture, QRectF(picture.rect()), rigidTarget(piece, fitted), picturePaint);
}

void TexturePartsPart::paintBent(Canvas& canvas, const TexturePart& piece, const QImage& picture,
    const QRectF& fitted, double angle) const
{
    const int cells = cellsFor(piece);
    const QRectF& bounds = piece.bounds;
    const double toCanvas = m_texture.width > 0 ? fitted.width() / m_texture.width : 0.0;
    const double pictureW = picture.width();
    const double pictureH = picture.height();
    const LimbBend bend = piece.bend(angle);
    m_mesh.setGrid(
        cells,
        [&](int j, int k) {
            const QPointF onBody(bounds.left() + bounds.width() * k / cells, bounds.top() + bounds.height() * j / cells);
            return (bend.map(onBody - piece.pivot) * piece.scale + piece.offset) * toCanvas;
        },
        [&](int j, int k) { return QPointF(pictureW * k / cells, pictureH * j / cells); });
    canvas.drawMesh(m_mesh, picture, picturePaint);
}

}
