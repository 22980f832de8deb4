#pragma once

#include <QPointF>

#include <array>

namespace pemmo {

// Where the points of a bending limb lie at one angle. The limb bends like a rod along its
// axis: each slice across the axis stays straight and square to the bent axis, so the ink
// along the limb's sides keeps its width and nothing is sheared. The turn grows smoothly
// (6t^5 - 15t^4 + 10t^3) from nothing at the hinge to all of it at the axis's end, and what
// lies beyond the end follows it whole. A rod bent tighter than its inner side allows would
// fold that side over itself and lose its line; the share of the angle past that is turned
// whole about the hinge instead, as a shoulder turns an arm. A value; cheap to copy.
class LimbBend {
public:
    // The tightest bend: the inner side keeps this share of its length.
    static constexpr double innerKept = 0.4;
    // Steps of the bent axis kept; points between them follow an arc's chord.
    static constexpr int steps = 32;

    // `axis` runs from the hinge to where the bend ends; `angle` is the whole turn at its
    // end, radians, positive turning the axis toward its left normal (-axis.y, axis.x);
    // `inner` is how far the limb reaches from the axis on the side it bends toward, in the
    // axis's units (0: a thin limb that may bend as tight as it likes). A zero axis turns
    // the limb whole.
    LimbBend(QPointF axis, double angle, double inner);
    // The part of `angle` such a limb bends along its axis, without laying out its bent
    // axis: `bent()` of the same limb.
    [[nodiscard]] static double bentOf(QPointF axis, double angle, double inner);

    // A point relative to the hinge, bent. Points behind the hinge only turn whole.
    [[nodiscard]] QPointF map(QPointF point) const;

    // The part of the angle bent along the axis, and the part turned whole.
    [[nodiscard]] double bent() const { return m_bent; }
    [[nodiscard]] double turned() const { return m_turned; }

private:
    // The turn of the bent axis `s` along it.
    [[nodiscard]] double turnAt(double s) const;
    // The axis's direction turned by `angle`.
    [[nodiscard]] QPointF along(double angle) const;

    QPointF m_along;
    QPointF m_across;
    double m_length = 0;
    double m_bent = 0;
    double m_turned = 0;
    double m_cos = 1;
    double m_sin = 0;
    // The bent axis at each step, relative to the hinge.
    std::array<QPointF, steps + 1> m_axis {};
};

}
