#pragma once

#include "toolkit/clock.h"
#include "toolkit/pixel_rect.h"

#include <QPoint>
#include <QRect>

#include <cstdint>

namespace pemmo {

// The box of the stage the desk window covers, device pixels: it holds all that is drawn
// with room around it, and moves along with the pet, so that a pet on its way keeps its
// place in the window and the window merely moves. It slides or grows at once when what
// is drawn leaves it, and shrinks once it has been far larger than needed for a while. It
// never reaches past the stage: the window shows nothing else, and a window larger than the
// stage would hold pixels nobody lays.
class ShownBox {
public:
    // A box more than twice as large as needed is made smaller once it stayed so this long.
    static constexpr std::int64_t shrinkAfterMs = ShrinkDelay::afterMs;

    explicit ShownBox(const Clock& clock)
        : m_clock(&clock)
    {
    }

    // The box for what is drawn now (`drawn`, nothing when empty) and the pet's top-left,
    // within `stage` (none when empty).
    const QRect& fit(const QRect& drawn, QPoint pet, const QRect& stage);
    [[nodiscard]] const QRect& box() const { return m_box; }
    // Forgets the box: the next is fitted anew.
    void reset() { m_box = QRect(); }

private:
    // The box for what is drawn, wherever it lies.
    [[nodiscard]] QRect placed(const QRect& drawn, QPoint pet);

    const Clock* m_clock;
    QRect m_box;
    QPoint m_pet;
    ShrinkDelay m_shrink;
};

}
