#include "pet/desk/habits/flourishes.h"

#include "pet/core/eye_drive.h"
#include "toolkit/numbers.h"

#include <cmath>
#include <numbers>

namespace pemmo {

namespace {

constexpr double pi = std::numbers::pi;
// The wiggle sways the head three times, from this tilt (radians) down to none.
constexpr double wiggleTilt = 0.22;
constexpr double wiggleSways = 3;

// Moves a running clock on by dt over its length; true while it still runs.
bool advanced(double& clock, double dt, double lengthS)
{
    if (clock < 0)
        return false;
    clock += dt / lengthS;
    if (!(clock < 1)) {
        clock = -1;
        return false;
    }
    return true;
}

}

void Flourishes::step(double dt, EyeDrive& drive)
{
    if (advanced(m_wiggle, dt, wiggleS))
        drive.setRotation(drive.rotation() + std::sin(2 * wiggleSways * pi * m_wiggle) * wiggleTilt * (1 - m_wiggle));
    advanced(m_flip, dt, flipS);
    if (advanced(m_spin, dt, spinS))
        drive.setRotation(drive.rotation() + 2 * pi * smoothstep(m_spin));
}

double Flourishes::flipDegrees() const
{
    return m_flip >= 0 ? 360 * smoothstep(m_flip) : 0;
}

}
