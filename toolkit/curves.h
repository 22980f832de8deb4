#pragma once

// The shapes of a gesture's progress that expression keyframes multiply their amplitudes by.
// x is the gesture's progress, nominally 0..1.
namespace pemmo::curves {

// sin(pi x): 0 at both ends, 1 in the middle.
[[nodiscard]] double hump(double x);

// 1 - (1 - x)^3: ease-out cubic.
[[nodiscard]] double snap(double x);

// A shiver of 2.6 swings per second over a gesture lasting `seconds`.
[[nodiscard]] double tremor(double x, double seconds);

// Rises smoothly until `rise`, holds 1 until `fall`, then falls smoothly to 0 at x = 1.
[[nodiscard]] double hold(double x, double rise, double fall);

// Closes smoothly by x = 0.32, then opens with a slight dip below 0 just before the end.
[[nodiscard]] double blink(double x);

// Rises with an overshoot to 1.18 during `attack`, holds 1, and drops in the last `release`.
[[nodiscard]] double pop(double x, double attack = 0.22, double release = 0.12);

}
