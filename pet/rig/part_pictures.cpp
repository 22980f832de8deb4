/*
 * Keeps one off-screen image per renderer and sprite index and lays it down again for as long as
 * it still fits the frame. `lay` finds the slot, has `draw` refill it when the key, scale or bend
 * no longer matches, then maps image pixels back through the inverse of the stored raster to the
 * sprite's new place. Where `draw` declines, the sprite is painted straight onto the target
 * canvas.
 */
#include "pet/rig/part_pictures.h"

#include <QPainter>

#include <cmath>

namespace pemmo {

namespace {

// Floating-point noise left in a transform built from inverses.
constexpr double straightTolerance = 1e-6;

// Whether `t` scales alike in both directions and shifts, without turning.
bool isUpright(const QTransform& t)
{
    // A positive `m11` with `m22` close to it rules out mirroring and half turns, which also leave
    // `m12` and `m21` at zero.
    return std::abs(t.m12()) < straightTolerance && std::abs(t.m21()) < straightTolerance && t.m11() > 0
        && std::abs(t.m11() - t.m22()) < straightTolerance * t.m11() && t.m13() == 0 && t.m23() == 0;
}

// Stays in 0 to 1 for negative input too: -0.25 gives 0.75.
double fraction(double v)
{
    return v - std::floor(v);
}

}

// The reference points into a vector, so a later call that adds a slot may invalidate it. A fresh
// slot is not valid, which makes `lay` draw it.
PartPictures::Picture& PartPictures::pictureFor(const PartRenderer& renderer, int index)
{
    for (Picture& picture : m_pictures) {
        if (picture.renderer == &renderer && picture.index == index)
            return picture;
    }
    Picture& fresh = m_pictures.emplace_back();
    fresh.renderer = &renderer;
    fresh.index = index;
    return fresh;
}

void PartPictures::forget()
{
    // Images stay allocated, so the next drawing can reuse their memory.
    for (Picture& picture : m_pictures)
        picture.valid = false;
}

void PartPictures::lay(const PartContext& context, const PartRenderer& renderer, int index, const PartSprite& sprite)
{
    if (m_sprites == Sprites::left)
        return;
    Canvas& canvas = context.canvas;
    const QTransform toLayer = canvas.transform();
    const QTransform toDevice = sprite.place * toLayer;
    // The root of the area scale: a stretch of 2 by 0.5 counts as 1, so squashing that keeps the
    // area does not force a new drawing.
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    if (!(scale > 0) || !std::isfinite(scale) || sprite.bounds.isEmpty() || !toLayer.isInvertible())
        return;
    Picture& picture = pictureFor(renderer, index);
    // `valid` is tested first because a fresh slot has scale 0, which is divided by here. A
    // picture drawn at scale 1.00 serves 1.02 but not 1.04.
    const bool stale = !picture.valid || picture.key != sprite.key
        || std::abs(scale / picture.scale - 1) > scaleSlack || !(std::abs(sprite.bend - picture.bend) <= sprite.bendSlack);
    if (stale && !draw(picture, context, renderer, index, sprite, toDevice, scale)) {
        renderer.paintSprite(context, index);
        return;
    }
    QTransform pictureToLayer = picture.raster.inverted();
    // The turn must come before `place`, while the sprite's own origin is still the pivot. Drawn
    // at bend 0.30 and wanted at 0.32, the picture turns by 0.02.
    if (sprite.bend != picture.bend)
        pictureToLayer *= QTransform().rotateRadians(sprite.bend - picture.bend);
    pictureToLayer *= sprite.place;
    const QRectF used(QPointF(0, 0), QSizeF(picture.used));
    if (!(pictureToLayer * toLayer).mapRect(used).intersects(QRectF(canvas.deviceClipBounds())))
        return;
    const CanvasSave saved(canvas);
    canvas.concat(pictureToLayer);
    canvas.drawImageRect(picture.image, used, used, Paint {});
}

bool PartPictures::draw(Picture& picture, const PartContext& context, const PartRenderer& renderer, int index,
    const PartSprite& sprite, const QTransform& toDevice, double scale)
{
    const QRectF bounds = renderer.spriteBounds(context, index, sprite);
    if (bounds.isEmpty())
        return false;
    const double fine = scale * oversample;
    const double w = std::ceil(bounds.width() * fine) + 2 * margin * oversample + 1;
    const double h = std::ceil(bounds.height() * fine) + 2 * margin * oversample + 1;
    // Written negated so that NaN is refused too, before the casts to int.
    if (!(w <= largest) || !(h <= largest))
        return false;
    const QSize used(static_cast<int>(w), static_cast<int>(h));
    // Drawn upright at twice the device's scale, on the device's own grid of pixels where
    // the sprite stands upright there: laid down where it was drawn, each device pixel
    // averages its own four picture pixels, and laid down half a pixel off, turned or
    // stretched a little, it blurs far less than a picture at the device's scale would.
    const QPointF corner = toDevice.map(bounds.topLeft());
    // With the corner at device x 10.3 the shift is 0.3, so the drawing starts 2.3 device pixels
    // into the picture and the picture's own edge falls on the whole pixel 8.
    const QPointF shift = isUpright(toDevice) ? QPointF(fraction(corner.x()), fraction(corner.y())) : QPointF();
    picture.raster = QTransform::fromTranslate(-bounds.left(), -bounds.top()) * QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(margin + shift.x(), margin + shift.y()) * QTransform::fromScale(oversample, oversample);
    // Each side grows on its own: a 100 by 40 image asked for 60 by 80 becomes 100 by 80.
    if (picture.image.width() < used.width() || picture.image.height() < used.height())
        picture.image = QImage(used.expandedTo(picture.image.size()), QImage::Format_ARGB32_Premultiplied);
    picture.used = used;
    picture.key = sprite.key;
    picture.scale = scale;
    picture.bend = sprite.bend;
    picture.valid = true;
    ++m_drawn;

    QPainter painter(&picture.image);
    // Source mode makes the transparent fill replace old pixels; blended over them it would change
    // nothing. The clip is set only afterwards, so the area beyond `used` is cleared as well.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(picture.image.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(QRect(QPoint(0, 0), used));
    painter.setRenderHint(QPainter::Antialiasing);
    // `paintSprite` applies `place` itself, so its inverse goes first to cancel it and leave the
    // sprite in its own units. The inverse exists because `lay` turns away a zero scale.
    painter.setWorldTransform(sprite.place.inverted() * picture.raster);
    m_canvas.begin(painter);
    const PartContext own { .canvas = m_canvas,
        .frame = context.frame,
        .config = context.config,
        .spec = context.spec,
        .pose = context.pose,
        .basePose = context.basePose,
        .scene = context.scene,
        .gazeLeft = context.gazeLeft,
        .gazeRight = context.gazeRight,
        .paintBackground = context.paintBackground };
    renderer.paintSprite(own, index);
    m_canvas.end();
    return true;
}

}
