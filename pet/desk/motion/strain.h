#pragma once

namespace pemmo {

// The body's squash and stretch as a traceless logarithmic stretch, kept in doubled-angle
// form (magnitude x (cos 2 theta, sin 2 theta)): a stretch along an angle and a squash
// across it are the same value, and opposite pulls cancel. Contributions are gathered with
// `add` during a frame and taken in by `settle`.
class Strain {
public:
    // Adds a stretch by factor 1 + m along theta (a negative m squashes along it). Too
    // small, non-finite or m <= -1 (no finite logarithm) is ignored.
    void add(double m, double theta);
    // Follows this frame's sum (at once on the first call, then with a 25 ms time
    // constant), clears the sum and keeps the magnitude at or below `max`.
    void settle(double dt, double max);

    // How much longer the body is along its axis: 0 at rest.
    [[nodiscard]] double stretch() const;
    // The stretch's axis, radians; 0 when there is next to no stretch.
    [[nodiscard]] double axis() const;

    [[nodiscard]] double a() const { return m_a; }
    [[nodiscard]] double b() const { return m_b; }
    [[nodiscard]] bool isSettled() const { return m_settled; }

private:
    double m_a = 0.0;
    double m_b = 0.0;
    double m_nextA = 0.0;
    double m_nextB = 0.0;
    bool m_settled = false;
};

}
