#pragma once

#include "toolkit/pool_painting.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>

class QPainter;

namespace pemmo {

// What the desk window shows, kept as one picture of the whole window: an area the scene
// asks to repaint is painted ahead into it, and only the pixels that came out different
// go to the window. A sway too small to change a pixel, or a repaint of the same pose,
// then costs the painting alone, not the window's.
class DeskPicture {
public:
    // The window's size in points and its device pixels per point. A change starts a
    // transparent picture; true when it did.
    bool setView(QSize size, double pixelRatio);

    // Paints `area` (window points) anew with `draw`, which gets a painter in window
    // points, clipped to the area, on transparent pixels; runs on a pool thread (see
    // PoolPainting). Returns the window points whose pixels changed, empty when none did.
    QRect paint(const QRect& area, const std::function<void(QPainter&)>& draw);

    // Lays `area` (window points) of the picture down on a painter of the window.
    void show(QPainter& painter, const QRect& area) const;

    // The pixels at least half opaque: all that shows where a translucent window cannot be
    // composited. In device pixels of the window. Kept from call to call: only the pixels
    // that changed since the last call are read, and the answer is built anew only where
    // one of them crossed the half.
    [[nodiscard]] const QRegion& covered();

    [[nodiscard]] const QImage& picture() const { return m_picture; }

private:
    [[nodiscard]] QRect devicePixels(const QRect& area) const;
    // Paints the whole picture in place, comparing it with a copy of the pixels that were
    // drawn before, as large as the pet rather than the window.
    QRect paintWhole(const std::function<void(QPainter&)>& draw);
    // Device pixels to window points, rounded outwards and kept within the window.
    [[nodiscard]] QRect pointsOf(const QRect& pixels) const;

    QImage m_picture;
    // Holds every pixel of the picture that is not transparent (device pixels), so a
    // repaint of the whole window compares only that much of the old picture without
    // reading the whole of it first.
    QRect m_inked;
    // Which pixels were at least half opaque at the last `covered` (255) or not (0), kept
    // once it was asked for; the device pixels changed since; and the answer.
    QImage m_mask;
    QRect m_uncovered;
    QRegion m_covered;
    // Where a repaint is painted before it is compared with the picture.
    // Repaints of the whole window do not go there, so it stays the size of what moves.
    PoolPainting m_fresh;
    QSize m_view;
    double m_ratio = 1;
};

}
