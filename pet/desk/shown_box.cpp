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

// `box` as large as the stage at most, moved as little as it takes to lie on it.
QRect onStage(QRect box, const QRect& stage)
{
    if (box.isEmpty() || stage.isEmpty())
        return box;
    box.setSize(box.size().boundedTo(stage.size()));
    box.moveLeft(std::clamp(box.left(), stage.left(), stage.right() - box.width() + 1));
    box.moveTop(std::clamp(box.top(), stage.top(), stage.bottom() - box.height() + 1));
    return box;
}

}

const QRect& ShownBox::fit(const QRect& drawnAnywhere, QPoint pet, const QRect& stage)
{
    // The window never reaches past the stage: what is drawn beyond it does not show.
    const QRect drawn = stage.isEmpty() ? drawnAnywhere : drawnAnywhere & stage;
    m_box = onStage(placed(drawn, pet), stage);
    return m_box;
}

QRect ShownBox::placed(const QRect& drawn, QPoint pet)
{
    const QRect along = m_box.translated(pet - m_pet);
    m_pet = pet;
    if (drawn.isEmpty())
        return along;
    const QRect needed = roomy(drawn);
    if (!along.isEmpty() && along.contains(drawn)) {
        const bool shrinks = m_shrink.due(along, needed, *m_clock);
        if (shrinks)
            m_shrink.reset();
        return shrinks ? needed : along;
    }
    m_shrink.reset();
    if (!along.isEmpty() && along.width() >= needed.width() && along.height() >= needed.height())
        return slidOver(along, needed);
    // What grows a little each frame sizes the window now and then rather than every frame.
    QRect grown(QPoint(0, 0), grownFor(along.size(), needed.size()));
    grown.moveCenter(needed.center());
    return grown;
}

}
