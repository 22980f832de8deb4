#pragma once

#include "pet/desk/motion/leash.h"
#include "toolkit/argb.h"
#include "toolkit/paint.h"
#include "toolkit/path_measure.h"

#include <QPainterPath>

#include <array>
#include <functional>

namespace pemmo {

class Canvas;

// Draws the desk pet's leash from the rope's points: a rope with shadow, dashes and a
// highlight that thins and pales as it is stretched, the metal peg, and a small ring where
// the rope goes under the pet's body. Kept by the desk pet and reused every frame.
class LeashPainter {
public:
    // The pet's body radius in points in the direction (dx, dy) from the collar point.
    using RadiusAt = std::function<double(double dx, double dy)>;

    static constexpr Argb plainInk = 0xFFE5484D;
    static constexpr Argb reddishPetInk = 0xFF3D7BF7;
    // How far the drawing reaches from the peg's centre, and from the rope's line (the
    // shadow's stroke and offset, the collar ring), points.
    static constexpr double pegReach = 10;
    static constexpr double ropeReach = 8;

    // Draws one frame in desktop points; `length` is the leash length in points.
    void paint(Canvas& canvas, const Rope& rope, const RadiusAt& radiusAt, Argb ink, double pegX, double pegY,
        double collarX, double collarY, double length);

    // A rope colour that stands out from the pet: blue for a reddish face, else red.
    static Argb inkFor(Argb face, Argb background);
    // The radius of the ellipse with half-axes {left, top, right, bottom} in direction (dx, dy).
    static double ellipse(const std::array<double, 4>& radii, double dx, double dy);

    // The look of the rope at a tension (distance over leash length).
    struct RopeLook {
        Argb color = plainInk;
        double width = 4.2;
        bool operator==(const RopeLook&) const = default;
    };
    static RopeLook lookAt(Argb ink, double tension);

    // What the last paint drew, for tests: the visible polyline and where it was cut.
    [[nodiscard]] int shownCount() const { return m_shownCount; }
    [[nodiscard]] int lastOutside() const { return m_lastOutside; }
    [[nodiscard]] QPointF shownPoint(int i) const { return { m_shownXs[i], m_shownYs[i] }; }
    [[nodiscard]] bool drewRope() const { return m_drewRope; }

private:
    void paintRope(Canvas& canvas, Argb ink, const RopeLook& look);
    void paintPeg(Canvas& canvas, double px, double py);

    Paint m_stroke = Paint::stroke(0xFF000000, 1.0, StrokeCap::round, StrokeJoin::round);
    Paint m_fill = Paint::fill(0xFF000000);
    std::array<double, Rope::pointCount> m_bentXs {};
    std::array<double, Rope::pointCount> m_bentYs {};
    std::array<double, Rope::pointCount + 1> m_shownXs {};
    std::array<double, Rope::pointCount + 1> m_shownYs {};
    int m_shownCount = 0;
    int m_lastOutside = 0;
    bool m_drewRope = false;
    QPainterPath m_path;
    QPainterPath m_dashes;
    PathMeasure m_measure;
};

}
