#pragma once

#include <QPointF>

namespace pemmo {

// Where the points of a bending limb lie at one angle. The limb's axis bends as its points
// turn about the hinge, each by the angle times 6t^5 - 15t^4 + 10t^3 of its share t of the
// way along: the axis's end turns by the whole angle, and what lies beyond it turns whole
// with it. Each slice across the axis stays straight, keeps its width and stands square to
// the bent axis, so the ink along the limb's sides keeps its weight and nothing is sheared.
// Such a bend curves toward its turn near the hinge and back near the end; bent tighter
// than the limb's sides allow, a side would fold over itself and lose its line, so the share
// of the angle past that is turned whole about the hinge instead, as a shoulder turns an
// arm. The axis's end lands where it would with the whole angle bent. A value; cheap to copy.
class LimbBend {
public:
    // The tightest bend: neither side of the limb keeps less than this share of its length.
    static constexpr double innerKept = 0.4;

    // How far a limb reaches from its axis on the side it bends toward (`inner`) and on the
    // other (`outer`), in the axis's units; 0 and 0 for a thin limb that may bend as tight
    // as it likes.
    struct Reach {
        double inner = 0.0;
        double outer = 0.0;

        bool operator==(const Reach&) const = default;
    };

    // `axis` runs from the hinge to where the bend ends; `angle` is the whole turn at its
    // end, radians, positive turning the axis toward its left normal (-axis.y, axis.x). A
    // zero axis turns the limb whole.
    LimbBend(QPointF axis, double angle, Reach reach);
    // The part of `angle` such a limb bends along its axis: `bent()` of the same limb.
    [[nodiscard]] static double bentOf(QPointF axis, double angle, Reach reach);

    // A point relative to the hinge, bent. Points behind the hinge only turn whole.
    [[nodiscard]] QPointF map(QPointF point) const;

    // The part of the angle bent along the axis, and the part turned whole.
    [[nodiscard]] double bent() const { return m_bent; }
    [[nodiscard]] double turned() const { return m_turned; }

private:
    QPointF m_along;
    QPointF m_across;
    double m_length = 0;
    double m_bent = 0;
    double m_turned = 0;
    double m_cos = 1;
    double m_sin = 0;
};

}
