#pragma once

#include "pet/desk/motion/strain.h"

namespace pemmo {

class EyeDrive;
class EyesModel;
class Roam;
struct EyeStyleSpec;

// What the body answers to in one frame: the window's motion as the desk's roamer reports
// it. Velocities in points per second; `stepPhase` is the gait's phase in radians, negative
// while not stepping; `gather` is a crouch (positive) or a landing's rebound (negative);
// `rise` lifts the arms in a jump.
struct CarryInput {
    double vx = 0.0;
    double vy = 0.0;
    double stepPhase = -1.0;
    double gather = 0.0;
    double rise = 0.0;

    bool operator==(const CarryInput&) const = default;
};

// The body's answer to the motion of its window: it lags behind a change of speed, leans
// into sideways motion, swings its legs and tail while stepping, lifts its arms in a jump,
// recoils after a wall, leans toward a taut leash, bobs while floating or gliding, and
// squashes and stretches along its motion. Every effect is an offset on the frame's live
// pose, so `apply` runs after the face has advanced.
class Carry {
public:
    // Seconds a wall recoil lasts.
    static constexpr double recoilSeconds = 0.55;

    // The largest |sin(2.4 pi u) e^(-3.4 u)| over u in [0, 1], sampled at 1001 points.
    static double envelopePeak();
    // The largest strain magnitude: what a full-strength recoil reaches at its peak.
    static double strainMax();

    // One frame. Non-finite motion counts as standing still and a non-finite or negative
    // dt as no time, so one bad reading never poisons the smoothing.
    void apply(EyeDrive& drive, const EyeStyleSpec& spec, const CarryInput& motion, double dt);
    // The same for a face model: its drive and the spec of its configured style.
    void apply(EyesModel& model, const CarryInput& motion, double dt);
    // The same for the motion the roam reports this frame.
    void apply(EyesModel& model, const Roam& roam, double dt);
    // Starts a recoil from a wall hit at `speed` points per second against the wall whose
    // normal is (nx, ny); returns its strength 0..1, or 0 (changing nothing) when too soft.
    double hit(double speed, double nx, double ny);

    // The leash's pull 0..1 and the direction from the window centre to the peg, radians.
    // Written by the desk pet each frame while leashed; a pull of 0 when the leash is off.
    void setPull(double pull, double angle);
    // The pull for a leash stretched to `tension` times its length: none up to 98.5 %,
    // full at 1.3 lengths.
    static double pullFor(double tension);

    [[nodiscard]] const Strain& strain() const { return m_strain; }
    [[nodiscard]] double vx() const { return m_vx; }
    [[nodiscard]] double vy() const { return m_vy; }
    [[nodiscard]] double impact() const { return m_impact; }
    [[nodiscard]] double impactAngle() const { return m_impactAngle; }
    [[nodiscard]] double impactAt() const { return m_impactAt; }
    [[nodiscard]] double time() const { return m_time; }
    [[nodiscard]] double bobTime() const { return m_bobTime; }
    [[nodiscard]] double pull() const { return m_pull; }
    [[nodiscard]] double pullAngle() const { return m_pullAngle; }

private:
    Strain m_strain;
    double m_vx = 0.0;
    double m_vy = 0.0;
    double m_impact = 0.0;
    double m_impactAngle = 0.0;
    double m_impactAt = 0.0;
    double m_time = 0.0;
    double m_bobTime = 0.0;
    double m_pull = 0.0;
    double m_pullAngle = 0.0;
};

}
