#pragma once

#include "toolkit/kept_pool_thread.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>

class QPainter;

namespace pemmo {

// Qt's raster engine splits every large blend (translucent fills, radial gradients,
// scaled or turned pictures) over the global thread pool and waits for it, unless the
// painting thread is one of the pool's own: a frame then wakes several threads many times.
// This paints one area into a picture on a single pool thread, the same one each time,
// while the caller waits, so a frame costs one hand-over there and back, and the picture
// is then laid down unchanged.
class PoolPainting {
public:
    // The threads Qt's global pool needs beside a painting: the one kept for it, and one
    // for the fills and conversions the raster engine shares out from other threads, which
    // would wait for ever on a pool of only the kept thread.
    static constexpr int poolThreads = 2;

    // Calls `draw` with a painter on a transparent picture of `area` (device pixels of
    // `pixelRatio` per point), translated so that `area`'s points land on it, and clipped
    // to it. Runs on this painting's thread of the global pool (here, when already on a
    // pool thread), waiting for it.
    // An exception in `draw` reaches the caller.
    const QImage& paint(const QRect& area, double pixelRatio, const std::function<void(QPainter&)>& draw);
    // The same for a rectangle of device pixels, which lands on the picture's top-left;
    // `draw` still paints in points.
    const QImage& paintPixels(const QRect& pixels, double pixelRatio, const std::function<void(QPainter&)>& draw);

    // As `paintPixels`, onto the top-left of `picture` instead of the kept picture, which
    // then need not grow: `picture` must be large enough and have a device pixel ratio of 1.
    void paintOnto(QImage& picture, const QRect& pixels, double pixelRatio, const std::function<void(QPainter&)>& draw);

    // The device pixels that cover `area` (points).
    [[nodiscard]] static QRect devicePixels(const QRect& area, double pixelRatio);

    // The last picture: the painted device pixels at its top-left, perhaps larger.
    [[nodiscard]] const QImage& picture() const { return m_picture; }

    // Runs `work` on a pool thread and waits for it.
    static void runOnPoolThread(const std::function<void()>& work);

private:
    QImage m_picture;
    std::unique_ptr<KeptPoolThread> m_thread = std::make_unique<KeptPoolThread>();
};

}
