#pragma once

#include "toolkit/kept_pictures.h"

#include <QRect>

#include <span>
#include <vector>

class QRegion;

namespace pemmo {

// What a window shows as kept pictures laid over one another, the first lowest. Each new
// frame is a list of the same slots in the same order (a slot may lie empty); only where a
// slot's picture or place changed is the window composed again.
class PictureFrame {
public:
    explicit PictureFrame(KeptPictures& kept);

    // Shows `laid` (window device pixels) on a window of `window`; the boxes composed again,
    // none where nothing changed.
    std::span<const QRect> show(std::span<const KeptPictures::Laid> laid, const QRect& window);
    // Composes `area` (window device pixels) again as it stands, as after an expose.
    void redraw(const QRegion& area);
    // What the window shows is unknown: the next frame is composed whole.
    void forget() { m_shown.clear(); }
    [[nodiscard]] std::span<const KeptPictures::Laid> shown() const { return m_shown; }

private:
    // The boxes that compose `area`: its rectangles, or the box around them where they are
    // too many.
    void boxesOf(const QRegion& area);
    void compose(std::span<const QRect> boxes);

    KeptPictures& m_kept;
    std::vector<KeptPictures::Laid> m_shown;
    QRect m_window;
    std::vector<QRect> m_changed;
    std::vector<QRect> m_boxes;
    std::vector<KeptPictures::Laid> m_within;
};

}
