#pragma once

namespace pemmo {

struct MovePlan;

// One frame of a scripted move: where the window's top-left is and how the body
// turns, squashes, lifts, steps and looks. Refilled in place every display frame.
struct MoveFrame {
    double x = 0;
    double y = 0;
    double spin = 0; // degrees, may run past 360
    double gather = 0; // positive flattens and widens, negative stretches tall
    double rise = 0; // 0..1, how far the body is up in the air
    double stepPhase = -1; // gait phase in radians; -1 while the feet are still
    bool look = false; // hold the gaze at (lookX, lookY) this frame
    double lookX = 0;
    double lookY = 0;

    bool operator==(const MoveFrame&) const = default;
};

namespace Moves {

// Fills the frame for the plan at a progress in [0, 1] (clamped; NaN counts as 0).
// The same plan and progress always give the same frame; nothing is allocated.
void sample(const MovePlan& plan, MoveFrame& frame, double progress);

}

}
