#include "pet/desk/shown_box.h"

#include "toolkit/pixel_rect.h"

#include <algorithm>

namespace pemmo {

namespace {

// The least room left around what is drawn, device pixels.
constexpr int leastRoomPx = 16;

// What is drawn with room around it: a quarter of its longer side, so that a sway, a
// breath or a blink stays within.
QRect roomy(const QRect& drawn)
{
    const int room = std::max(leastRoomPx, std::max(drawn.width(), drawn.height()) / 4);
    return drawn.adjusted(-room, -room, room, room);
}

// `box` moved as little as it takes to hold `drawn`, which is no larger.
QRect slidOver(QRect box, const QRect& drawn)
{
    box.moveLeft(std::clamp(box.left(), drawn.right() - box.width() + 1, drawn.left()));
    box.moveTop(std::clamp(box.top(), drawn.bottom() - box.height() + 1, drawn.top()));
    return box;
}

}

const QRect& ShownBox::fit(const QRect& drawn, QPoint pet)
{
    const QRect along = m_box.translated(pet - m_pet);
    m_pet = pet;
    if (drawn.isEmpty()) {
        m_box = along;
        return m_box;
    }
    const QRect needed = roomy(drawn);
    if (!along.isEmpty() && along.contains(drawn)) {
        const bool shrinks = m_shrink.due(along, needed, *m_clock);
        m_box = shrinks ? needed : along;
        if (shrinks)
            m_shrink.reset();
        return m_box;
    }
    m_shrink.reset();
    if (!along.isEmpty() && along.width() >= needed.width() && along.height() >= needed.height()) {
        m_box = slidOver(along, needed);
        return m_box;
    }
    // What grows a little each frame sizes the window now and then rather than every frame.
    m_box = QRect(QPoint(0, 0), grownFor(along.size(), needed.size()));
    m_box.moveCenter(needed.center());
    return m_box;
}

}
