#pragma once

#include <QRect>
#include <QRectF>

#include <vector>

namespace pemmo {

class Canvas;

// Where each part of one pet that is drawn directly reached in its last whole paint, so
// that a paint of an area where only sprites moved leaves out the parts that reach nowhere
// near it: a sway of the tail then costs the tail and what lies under it, not the whole pet.
// The repaint gate paints the whole pet again once anything those parts read has moved, so
// the reaches stay true between whole paints. Painting only; not shared between threads.
class PartReach {
public:
    // Whether the next paints show the whole drawing (the default), or only an area of it.
    void setWhole(bool whole) { m_whole = whole; }
    [[nodiscard]] bool isWhole() const { return m_whole; }
    // Whether the part in slot `part` (its address in its rig) may be left out of this paint.
    [[nodiscard]] bool leavesOut(const void* part, const Canvas& canvas) const;
    // The part in slot `part` drew on `drawn` (device pixels of `canvas`) in this paint.
    void note(const void* part, const Canvas& canvas, const QRect& drawn);
    // Forgets every reach, for settings that change what parts draw.
    void forget() { m_reaches.clear(); }

private:
    // In the canvas's units at the start of the whole paint: the pet's own points.
    struct Reach {
        const void* part = nullptr;
        QRectF area;
    };

    bool m_whole = true;
    std::vector<Reach> m_reaches;
};

}
