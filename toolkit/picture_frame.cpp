#include "toolkit/picture_frame.h"

#include <algorithm>

namespace pemmo {

namespace {

// Composed one by one, more areas than this cost more requests than the pixels they spare.
constexpr int mostAreas = 4;

}

QRegion PictureFrame::show(std::span<const KeptPictures::Laid> laid, const QRect& window)
{
    QRegion changed;
    if (window != m_window || m_shown.size() != laid.size()) {
        changed = QRegion(window);
    } else {
        for (std::size_t i = 0; i < laid.size(); ++i) {
            if (laid[i] == m_shown[i])
                continue;
            if (laid[i].id != KeptPictures::none)
                changed += laid[i].pixels;
            if (m_shown[i].id != KeptPictures::none)
                changed += m_shown[i].pixels;
        }
    }
    m_window = window;
    m_shown.assign(laid.begin(), laid.end());
    changed &= window;
    compose(changed);
    return changed;
}

void PictureFrame::redraw(const QRegion& area)
{
    compose(area & m_window);
}

void PictureFrame::compose(const QRegion& area)
{
    if (area.isEmpty())
        return;
    const auto laidWithin = [&](const QRect& box) {
        m_within.clear();
        for (const KeptPictures::Laid& picture : m_shown) {
            if (picture.id != KeptPictures::none && picture.pixels.intersects(box))
                m_within.push_back(picture);
        }
        m_kept.compose(box, m_within);
    };
    if (area.rectCount() > mostAreas) {
        laidWithin(area.boundingRect());
        return;
    }
    for (const QRect& box : area)
        laidWithin(box);
}

}
