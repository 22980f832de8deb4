#include "pet/desk/painting/pet_layer.h"

#include "toolkit/pixel_rect.h"

#include <QPainter>

#include <cmath>

namespace pemmo {

void PetLayer::lay(Canvas& canvas, QPointF petAt, const QRectF& reach, bool redraw, const std::function<void(Canvas&)>& draw)
{
    const QTransform toDevice = canvas.transform();
    // Only a picture laid down without turning or scaling lands on whole device pixels.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() || !(toDevice.m11() > 0)) {
        m_kept = false;
        draw(canvas);
        return;
    }
    const double ratio = toDevice.m11();
    if (redraw || !m_kept || ratio != m_ratio) {
        // A pixel of room around the reach for the anti-aliased edge.
        const QRect box = coveringPixels(QRectF(reach.x() * ratio, reach.y() * ratio, reach.width() * ratio, reach.height() * ratio))
                              .adjusted(-1, -1, 1, 1);
        m_kept = false;
        if (box.isEmpty())
            return;
        if (m_picture.width() < box.width() || m_picture.height() < box.height())
            m_picture = QImage(grownFor(m_picture.size(), box.size()), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), box.size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        // As the window's picture is painted: whole device pixels apart from it.
        painter.translate(-box.topLeft());
        painter.scale(ratio, ratio);
        m_canvas.begin(painter);
        draw(m_canvas);
        m_canvas.end();
        m_drawn = box.size();
        m_origin = box.topLeft();
        m_petAt = petAt;
        m_ratio = ratio;
        m_kept = true;
    }
    const QPoint moved(static_cast<int>(std::lround((petAt.x() - m_petAt.x()) * ratio)),
        static_cast<int>(std::lround((petAt.y() - m_petAt.y()) * ratio)));
    // The canvas in device pixels, where the window's top-left lies on whole ones.
    const QPointF window = toDevice.map(QPointF(0, 0));
    const CanvasSave saved(canvas);
    canvas.concat(toDevice.inverted());
    // Pixel for pixel, never resampled.
    canvas.drawImageRect(m_picture, QRectF(QPointF(0, 0), QSizeF(m_drawn)),
        QRectF(window + QPointF(m_origin + moved), QSizeF(m_drawn)), Paint { .filter = FilterQuality::none });
}

}
