#pragma once

#include "toolkit/canvas.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <functional>

namespace pemmo {

// The pet drawn once into a picture of its own and laid down where it stands. While only
// its place changes (a travel) or only what lies around it (speed lines, a bubble), a frame
// lays the picture down again instead of drawing the pet. The picture moves by whole device
// pixels, so it shows exactly what drawing the pet there would; the pet then stands within
// half a device pixel of its place until it is drawn again. Painting only; not shared
// between threads.
class PetLayer {
public:
    // Lays the pet down on `canvas`, whose units are window points: drawn anew by `draw`
    // (on a canvas in window points, as `canvas` is) when `redraw`, or when no picture is
    // kept for these device pixels, else the kept picture, moved as far as the pet moved
    // since it was drawn. `petAt` is where the pet stands (window points); `reach` (window
    // points) holds all that `draw` paints.
    void lay(Canvas& canvas, QPointF petAt, const QRectF& reach, bool redraw, const std::function<void(Canvas&)>& draw);
    // The picture no longer shows the pet: the next `lay` draws it.
    void forget() { m_kept = false; }
    [[nodiscard]] bool isKept() const { return m_kept; }

private:
    QImage m_picture;
    Canvas m_canvas;
    // The drawn part of the picture, where its top-left lay in the window (device pixels),
    // where the pet stood then (window points) and the device pixels per point.
    QSize m_drawn;
    QPoint m_origin;
    QPointF m_petAt;
    double m_ratio = 0;
    bool m_kept = false;
};

}
