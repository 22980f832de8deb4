#pragma once

#include "toolkit/clock.h"
#include "toolkit/pixel_rect.h"
#include "toolkit/pool_painting.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <optional>

class QPainter;

namespace pemmo {

// What the desk window shows: an area the scene asks to repaint is painted ahead, and only
// the pixels that came out different go to the window. A sway too small to change a pixel,
// or a repaint of the same pose, then costs the painting alone, not the window's. Only the
// part of the window where something is drawn is kept as a picture (the pet covers a small
// part of the screen); all else is clear.
class DeskPicture {
public:
    // A picture kept far larger than what is drawn is made smaller once it stayed so this long.
    static constexpr std::int64_t shrinkAfterMs = ShrinkDelay::afterMs;

    // `clock` tells how long the kept picture has been far too large.
    explicit DeskPicture(const Clock& clock = SystemClock::instance())
        : m_clock(&clock)
    {
    }

    // The window's size in points and its device pixels per point. A change starts a
    // clear window; true when it did.
    bool setView(QSize size, double pixelRatio);

    // Paints `area` (window points) anew with `draw`, which gets a painter in window
    // points, clipped to the area, on transparent pixels; runs on a pool thread (see
    // PoolPainting). `reach` (window points), when known, holds all that `draw` paints:
    // only what of the area lies within it, or was drawn before, is painted. Returns the
    // window points whose pixels changed, empty when none did.
    QRect paint(const QRect& area, const std::function<void(QPainter&)>& draw, const std::optional<QRect>& reach = {});

    // Lays `area` (window points) of the window down on a painter of the window, which is
    // clear there already.
    void show(QPainter& painter, const QRect& area) const;

    // The pixels at least half opaque: all that shows where a translucent window cannot be
    // composited. In device pixels of the window. Kept from call to call: only the pixels
    // that changed since the last call are read, and the answer is built anew only where
    // one of them crossed the half.
    [[nodiscard]] const QRegion& covered();

    // Holds every pixel that is not transparent, device pixels of the window.
    [[nodiscard]] const QRect& inked() const { return m_inked; }
    // The kept part of the window (device pixels) and its picture; the rest is clear.
    [[nodiscard]] const QRect& extent() const { return m_extent; }
    [[nodiscard]] const QImage& picture() const { return m_picture; }
    // The whole window's pixels, for a look at all of it.
    [[nodiscard]] QImage window() const;

private:
    [[nodiscard]] QRect devicePixels(const QRect& area) const;
    // `paint` for device pixels of the window.
    QRect paintPixels(const QRect& pixels, const std::function<void(QPainter&)>& draw);
    // Keeps a picture of at least `needed` (device pixels) with what is drawn: a larger one
    // when it does not reach that far (see `grownFor`), and a smaller one once `needed` has
    // held all that is drawn and the kept part has been far larger for `shrinkAfterMs`. Its
    // edge leaves room to move.
    void keep(const QRect& needed);
    // `rect` moved as little as it takes to lie within the window, where it fits.
    [[nodiscard]] QRect movedWithin(QRect rect) const;
    // Device pixels to window points, rounded outwards and kept within the window.
    [[nodiscard]] QRect pointsOf(const QRect& pixels) const;

    const Clock* m_clock;
    QImage m_picture;
    ShrinkDelay m_shrink;
    // Where the picture lies in the window (device pixels).
    QRect m_extent;
    // The window's device pixels.
    QRect m_window;
    // Holds every pixel of the picture that is not transparent (device pixels of the window).
    QRect m_inked;
    // Which pixels of the picture were at least half opaque at the last `covered` (255) or
    // not (0), kept once it was asked for; the window's device pixels changed since; and
    // the answer.
    QImage m_mask;
    // The mask is to be built anew (over a new extent) at the next `covered`; it is kept
    // up to date once asked for.
    bool m_maskStale = true;
    bool m_maskKept = false;
    QRect m_uncovered;
    QRegion m_covered;
    // Where a repaint is painted before it is compared with the picture.
    PoolPainting m_fresh;
    QSize m_view;
    double m_ratio = 1;
    bool m_hasView = false;
};

}
