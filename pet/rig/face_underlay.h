#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

namespace pemmo {

class Canvas;

// What lies under one pet's face, kept from the paints that drew it, so that a paint after
// a change of the face alone (a blink, a glance, the mouth) puts it back and draws only the
// face and what lies over it, not the textured body under the eyes again. A paint keeps,
// when it reaches the face, the pixels drawn so far where the face's parts may draw; each
// kept pixel is that of the last paint over it, so a paint over it that never reaches the
// face drops it. The caller puts back only after a change of nothing but the face's parts:
// all that is drawn before the face must be as it was. Pixels are those of the window the
// paints land on, wherever in it each paint's picture lies. Painting only; not shared
// between threads.
class FaceUnderlay {
public:
    // A paint starts on `canvas`, drawing within its clip; `faceAlone` when only the face's
    // parts changed since the last paint. True when this paint puts back what lies under
    // the face instead of drawing it: all of its clip is kept, and drawing starts at the face.
    bool start(const Canvas& canvas, bool faceAlone);
    [[nodiscard]] bool putsBack() const { return m_putsBack; }
    // The paint reached the first of the face's parts, which with the rest of them may draw
    // within `area` (device pixels of the canvas): keeps what is drawn under them, or puts
    // it back. Only the first call of a paint counts.
    void atFace(Canvas& canvas, const QRectF& area);
    // The paint is over.
    void end();
    // Forgets what is kept, for settings that change what lies under the face.
    void forget();

    // The window pixels kept, for a look at what paints keep.
    [[nodiscard]] const QRect& kept() const { return m_kept; }

private:
    void dropPainted();

    // Kept from the window pixels at `m_pixelsAt` on; holds at least `m_kept`. Grows only.
    QImage m_pixels;
    QPoint m_pixelsAt;
    QRect m_kept;
    // Device pixels per point of the paints the pixels were kept from.
    double m_scale = 0;
    // This paint's: where the window's top-left pixel lies on its canvas, and its clip
    // (window pixels).
    QPoint m_origin;
    QRect m_clip;
    bool m_putsBack = false;
    bool m_reached = false;
};

}
