/*
 * Hands painting to a pool thread and blocks the caller until it is done, so work may refer to the
 * caller's locals. `paint` turns points into device pixels, `paintPixels` makes the kept picture
 * large enough, and `paintOnto` clears the needed corner and sets up the painter. The kept picture
 * is reused, so the next painting overwrites what an earlier call returned.
 */
#include "toolkit/pool_painting.h"

#include "toolkit/pixel_rect.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <exception>

namespace pemmo {

void PoolPainting::runOnPoolThread(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // Waiting here for another pool thread could block for ever if every pool thread did the same.
    if (!pool || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    pool->start([&] {
        try {
            work();
        } catch (...) {
            // Carried over to the waiting caller, since `done` must be released even when the work
            // throws.
            failure = std::current_exception();
        }
        done.release();
    });
    done.acquire();
    if (failure)
        std::rethrow_exception(failure);
}

const QImage& PoolPainting::paint(const QRect& area, double pixelRatio, const std::function<void(QPainter&)>& draw)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0;
    return paintPixels(devicePixels(area, ratio), ratio, draw);
}

QRect PoolPainting::devicePixels(const QRect& area, double pixelRatio)
{
    return coveringPixels(QRectF(area.x() * pixelRatio, area.y() * pixelRatio, area.width() * pixelRatio,
        area.height() * pixelRatio));
}

const QImage& PoolPainting::paintPixels(const QRect& pixels, double pixelRatio, const std::function<void(QPainter&)>& draw)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0;
    if (pixels.isEmpty())
        return m_picture;
    // The picture only grows, so a steady frame allocates none.
    if (m_picture.width() < pixels.width() || m_picture.height() < pixels.height())
        m_picture = QImage(grownFor(m_picture.size(), pixels.size()), QImage::Format_ARGB32_Premultiplied);
    paintOnto(m_picture, pixels, ratio, draw);
    return m_picture;
}

void PoolPainting::paintOnto(QImage& picture, const QRect& pixels, double pixelRatio, const std::function<void(QPainter&)>& draw)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1.0;
    m_thread->run([&] {
        QPainter painter(&picture);
        // Source mode replaces the old pixels; blending transparent over them would leave the last
        // frame showing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), pixels.size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(QRect(QPoint(0, 0), pixels.size()));
        // With a ratio of 1.5 and a left edge at pixel 15, point 10 scales to 15 and lands at 0.
        painter.translate(-pixels.topLeft());
        painter.scale(ratio, ratio);
        draw(painter);
    });
}

}
