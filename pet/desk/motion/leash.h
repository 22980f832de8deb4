#pragma once

#include <QPointF>

#include <array>
#include <cstdint>
#include <string_view>

// The leash of the desk pet: where its peg sits, how far the pet may go, how a flung or
// dragged pet is held back, and the rope drawn between peg and pet. All positions are
// desktop points, y down; "pet" is the centre of the pet's square.
namespace pemmo {

// A position with its velocity (points, points per second).
struct LeashMotion {
    double x = 0.0;
    double y = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    bool operator==(const LeashMotion&) const = default;
};

// Pure leash geometry.
class Leash {
public:
    // Leash lengths a flung or dragged pet may reach.
    static constexpr double farLimit = 1.3;
    // A leash stretched beyond this many lengths is taut: a flung pet does not settle on
    // it, and a travel that starts on it reels the pet in.
    static constexpr double tautAbove = 1.01;

    // The peg relative to the screen's top-left: 14 pt inside the named edges, centred
    // along the others. Unknown names read as "right".
    static QPointF anchor(std::string_view name, double w, double h);
    // The leash length in points for a length setting (share of the screen's short side).
    static double reach(double setting, double w, double h);
    // Distance from the peg in leash lengths.
    static double tension(double px, double py, double x, double y, double length);
    // The point pulled back onto the circle of `radius` about the peg when outside it.
    static QPointF clamp(double px, double py, double x, double y, double radius);
    // A point of the disc of radius 0.92 L; uniform for uniform r and t in 0..1.
    static QPointF spot(double px, double py, double length, double r, double t);
    // The hard stop of a flung pet at 1.3 L: it is put back on that circle and bounces.
    static LeashMotion limit(double px, double py, double x, double y, double vx, double vy, double length);
    // The damped spring pulling a flung pet back beyond L; returns the new velocity.
    static QPointF pull(double px, double py, double x, double y, double vx, double vy, double length, double dt);
    // A dragged pet beyond L is softened towards, never reaching, 1.3 L.
    static QPointF rubber(double px, double py, double x, double y, double length);
    // How used the pet is to the leash, 0..1 over eight minutes since it was put on (ms).
    static double warmth(std::int64_t sinceMs, std::int64_t nowMs);
};

// The 17-point verlet rope hanging from the peg (point 0) to the pet (point 16). It
// sleeps when still and wakes when an end moves, a kick or a reset comes.
class Rope {
public:
    static constexpr int segments = 16;
    static constexpr int pointCount = segments + 1;
    using Points = std::array<double, pointCount>;

    // Lays the rope straight from peg to pet, at rest.
    void reset(double x0, double y0, double x1, double y1);
    void wakeUp();
    // Pushes the inner points along the unit direction, most in the middle.
    void kick(double amount, double dx, double dy);
    // Advances by dt seconds in fixed 1/120 s steps (at most 8 a call) with both ends
    // pinned, keeping the inner points inside [left, right] x [top, bottom].
    void step(double dt, double pegX, double pegY, double petX, double petY, double length, double gravity,
        double left, double top, double right, double bottom);

    [[nodiscard]] const Points& xs() const { return m_xs; }
    [[nodiscard]] const Points& ys() const { return m_ys; }
    [[nodiscard]] const Points& oldXs() const { return m_oldXs; }
    [[nodiscard]] const Points& oldYs() const { return m_oldYs; }
    [[nodiscard]] bool asleep() const { return m_asleep; }
    [[nodiscard]] bool laid() const { return m_laid; }
    [[nodiscard]] int stillCalls() const { return m_stillCalls; }
    [[nodiscard]] double pending() const { return m_pending; }

private:
    void pinEnds(double pegX, double pegY, double petX, double petY);

    Points m_xs {};
    Points m_ys {};
    Points m_oldXs {};
    Points m_oldYs {};
    bool m_asleep = false;
    int m_stillCalls = 0;
    bool m_laid = false;
    double m_pending = 0.0;
};

// The square root of a² + b².
double leashHypot(double a, double b);

}
