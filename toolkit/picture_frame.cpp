#include "toolkit/picture_frame.h"

#include <QRegion>

namespace pemmo {

namespace {

// Composed one by one, more areas than this cost more requests than the pixels they spare.
constexpr std::size_t mostAreas = 4;

}

PictureFrame::PictureFrame(KeptPictures& kept)
    : m_kept(kept)
{
    // A place each slot left and took, for the most slots a frame has.
    m_changed.reserve(128);
    m_boxes.reserve(mostAreas);
}

std::span<const QRect> PictureFrame::show(std::span<const KeptPictures::Laid> laid, const QRect& window)
{
    m_changed.clear();
    const bool whole = window != m_window || m_shown.size() != laid.size();
    m_window = window;
    if (whole) {
        m_changed.push_back(window);
    } else {
        for (std::size_t i = 0; i < laid.size(); ++i) {
            if (laid[i] == m_shown[i])
                continue;
            if (laid[i].id != KeptPictures::none)
                m_changed.push_back(laid[i].pixels & window);
            if (m_shown[i].id != KeptPictures::none)
                m_changed.push_back(m_shown[i].pixels & window);
        }
    }
    m_shown.assign(laid.begin(), laid.end());
    m_boxes.clear();
    if (m_changed.size() > 2 * mostAreas) {
        // So many changes (a pet that moves as a whole) come to more areas than are worth
        // composing one by one: the box around them is composed, and no region is made.
        QRect all;
        for (const QRect& changed : m_changed)
            all |= changed;
        if (!all.isEmpty())
            m_boxes.push_back(all);
    } else if (!m_changed.empty()) {
        QRegion changed;
        for (const QRect& area : m_changed)
            changed += area;
        boxesOf(changed);
    }
    compose(m_boxes);
    return m_boxes;
}

void PictureFrame::boxesOf(const QRegion& area)
{
    if (static_cast<std::size_t>(area.rectCount()) > mostAreas)
        m_boxes.assign(1, area.boundingRect());
    else
        m_boxes.assign(area.begin(), area.end());
}

void PictureFrame::redraw(const QRegion& area)
{
    boxesOf(area & m_window);
    compose(m_boxes);
}

void PictureFrame::compose(std::span<const QRect> boxes)
{
    for (const QRect& box : boxes) {
        m_within.clear();
        for (const KeptPictures::Laid& picture : m_shown) {
            if (picture.id != KeptPictures::none && picture.pixels.intersects(box))
                m_within.push_back(picture);
        }
        m_kept.compose(box, m_within);
    }
}

}
