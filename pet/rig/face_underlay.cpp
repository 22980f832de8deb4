#include "pet/rig/face_underlay.h"

#include "toolkit/canvas.h"
#include "toolkit/pixel_rect.h"

#include <QTransform>

#include <cmath>

namespace pemmo {

namespace {

// Window pixels kept beyond where the face's parts may draw: an area to repaint is rounded
// out to whole points first.
constexpr int roundingPx = 2;

bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

}

bool FaceUnderlay::start(const Canvas& canvas, bool faceAlone)
{
    m_putsBack = false;
    m_reached = false;
    const QTransform& start = canvas.startTransform();
    // Kept pixels are found again only where a paint lands on whole window pixels at the
    // same density.
    const bool aligned = start.type() <= QTransform::TxScale && start.m11() == start.m22() && start.m11() > 0
        && isWhole(start.dx()) && isWhole(start.dy());
    if (!aligned || start.m11() != m_scale) {
        forget();
        m_scale = aligned ? start.m11() : 0;
    }
    m_origin = QPoint(static_cast<int>(std::lround(start.dx())), static_cast<int>(std::lround(start.dy())));
    m_clip = canvas.deviceClipBounds().translated(-m_origin);
    m_putsBack = faceAlone && aligned && canvas.drawsOnPicture() && !m_clip.isEmpty() && m_kept.contains(m_clip);
    return m_putsBack;
}

void FaceUnderlay::atFace(Canvas& canvas, const QRectF& area)
{
    if (m_reached)
        return;
    m_reached = true;
    if (m_putsBack) {
        canvas.writePixels(m_clip.translated(m_origin), m_pixels, m_pixelsAt + m_origin);
        return;
    }
    if (m_scale == 0 || !canvas.drawsOnPicture()) {
        dropPainted();
        return;
    }
    const QRect whole
        = coveringPixels(area).adjusted(-roundingPx, -roundingPx, roundingPx, roundingPx).translated(-m_origin);
    const QRect face = whole & m_clip;
    // A paint of all of the face, or of all that was kept (a whole paint, which the edge of
    // the window may cut), keeps what lies under the face where it is now; one of a part of
    // them keeps anew what it painted of what was kept.
    if (!face.isEmpty() && (m_kept.isEmpty() || face == whole || m_clip.contains(m_kept))) {
        if (m_pixels.width() < face.width() || m_pixels.height() < face.height())
            m_pixels = QImage(face.size().expandedTo(m_pixels.size()), QImage::Format_ARGB32_Premultiplied);
        m_pixelsAt = face.topLeft();
        m_kept = face;
        canvas.readPixels(face.translated(m_origin), m_pixels, m_pixelsAt + m_origin);
        return;
    }
    const QRect painted = m_kept & m_clip;
    if (!painted.isEmpty())
        canvas.readPixels(painted.translated(m_origin), m_pixels, m_pixelsAt + m_origin);
}

void FaceUnderlay::end()
{
    if (!m_reached)
        dropPainted();
    m_reached = true;
}

void FaceUnderlay::dropPainted()
{
    // Kept pixels painted over with nothing kept anew no longer show what lies under the face.
    if (m_kept.intersects(m_clip))
        m_kept = QRect();
}

void FaceUnderlay::forget()
{
    m_kept = QRect();
}

}
