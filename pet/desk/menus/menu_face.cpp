/*
 * Paints a pet's face from its settings with the mouth switched on, then turns it into a small
 * PNG. The painting goes onto a transparent canvas first, since the extent of a face is known only
 * once it is drawn; the crop and fit then work on those pixels.
 */
#include "pet/desk/menus/menu_face.h"

#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"
#include "toolkit/inked_bounds.h"
#include "toolkit/png_bytes.h"

#include <QPainter>

#include <algorithm>

namespace pemmo::menu_face {

namespace {

constexpr double faceScale = 0.27;
// Both eyes look a little to the right.
constexpr QPointF gaze(0.1, 0);

}

std::optional<QImage> fitted(const QImage& drawn)
{
    const std::optional<QRect> inked = inkedBounds(drawn, emptyAlpha);
    if (!inked)
        return std::nullopt;
    const QRect& crop = *inked;
    // The longer side of the crop fills the picture and the shorter keeps its proportion, centred:
    // a crop of 88 x 44 gives k = 0.5, a size of 44 x 22 and a top margin of 11.
    const double k = double(side) / std::max(crop.width(), crop.height());
    const QSizeF size(crop.width() * k, crop.height() * k);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size), drawn, crop);
    painter.end();
    return out;
}

std::optional<QByteArray> menuFace(const EyeConfig& settings)
{
    EyeConfig config = settings;
    config.mouthEnabled = true;
    EyeDrive drive;
    drive.reset(0.0);
    QImage drawn(canvasSide, canvasSide, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        // This scope ends the painter before the pixels are read back.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        const EyeSceneParams params { .config = config,
            .drive = drive,
            .gazeLeft = gaze,
            .gazeRight = gaze,
            .scale = faceScale,
            .surface = EyeSurface::floating,
            .paintBackground = false };
        EyeScene::paint(canvas, QSizeF(canvasSide, canvasSide), params);
    }
    const std::optional<QImage> face = fitted(drawn);
    if (!face)
        return std::nullopt;
    return pngBytes(*face);
}

}
