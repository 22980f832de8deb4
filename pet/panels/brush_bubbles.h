#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

class QPainter;

namespace pemmo {

// One soap bubble the brush left.
struct Bubble {
    QPointF at;
    std::int64_t bornMs = 0;
    double radius = 6.0;

    bool operator==(const Bubble&) const = default;
};

// The soap bubbles of the pet room's brush: at most 40 at once, each rising and fading
// for 1.4 s.
class BrushBubbles {
public:
    // Three numbers in [0, 1): the bubble's sideways and upward scatter and its size.
    struct Rolls {
        double dx = 0.5;
        double dy = 0.5;
        double size = 0.0;
    };

    // A bubble near the touch, unless 40 are already there.
    void add(QPointF touch, std::int64_t nowMs, Rolls rolls);
    // Lets go of the bubbles that have lived their time.
    void age(std::int64_t nowMs);
    void paint(QPainter& painter, std::int64_t nowMs) const;

    [[nodiscard]] const std::vector<Bubble>& bubbles() const { return m_bubbles; }

private:
    std::vector<Bubble> m_bubbles;
};

}
