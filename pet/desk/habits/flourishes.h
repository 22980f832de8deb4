#pragma once

namespace pemmo {

class EyeDrive;

// The pet's three small flourishes: a wiggle of the head, a spin of it and a flip of the
// whole body. Each runs on a clock from 0 to 1 and is idle at -1; starting one that runs
// starts it again.
class Flourishes {
public:
    // Seconds each lasts.
    static constexpr double wiggleS = 0.7;
    static constexpr double flipS = 1.15;
    static constexpr double spinS = 0.8;

    void startWiggle() { m_wiggle = 0; }
    void startSpin() { m_spin = 0; }
    void startFlip() { m_flip = 0; }

    // One frame of dt seconds: the wiggle, then the spin, turn the live pose's head tilt.
    // A clock ends on the frame that passes 1, without a last write.
    void step(double dt, EyeDrive& drive);

    // The flip's turn of the whole body, degrees; 0 while it is idle.
    [[nodiscard]] double flipDegrees() const;

    [[nodiscard]] double wiggle() const { return m_wiggle; }
    [[nodiscard]] double spin() const { return m_spin; }
    [[nodiscard]] double flip() const { return m_flip; }

private:
    double m_wiggle = -1;
    double m_spin = -1;
    double m_flip = -1;
};

}
