#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/desk/motion/moves.h"

#include <array>
#include <optional>
#include <vector>

namespace pemmo {

class RandomSource;

// Dust thrown when the move touches a surface: (dx, dy) is the throw direction, so
// the surface lies the opposite way ((0, -1) is the floor).
struct MovePuff {
    double at = 0; // progress share 0..1
    double dx = 0;
    double dy = 0;
    double size = 0;

    bool operator==(const MovePuff&) const = default;
};

// A face gesture fired at a progress share.
struct MoveCue {
    double at = 0;
    EyeGesture gesture = EyeGesture::blink;

    bool operator==(const MoveCue&) const = default;
};

// Allowed top-left positions [l, t, r, b] in desktop points.
using MoveArea = std::array<double, 4>;

// One move fitted to the room around the pet. Positions are top-left corners.
struct MovePlan {
    Move move = Move::scurry;
    double fromX = 0;
    double fromY = 0;
    double toX = 0;
    double toY = 0;
    double duration = 0; // seconds
    MoveArea area {};
    double size = 0;
    double d = 1; // +1 right, -1 left
    double a = 0; // first shape amount, meaning per move
    double b = 0; // second shape amount
    int n = 0; // hops, steps, loops, turns or waypoints
    double mx = 0; // anchor: loop centre, wall, ledge or float height
    double my = 0;
    std::vector<double> pts; // zoomies waypoints x0, y0, x1, y1, ...
    std::vector<double> cum; // zoomies path length to each waypoint
    std::vector<double> leans; // zoomies lean in degrees at each waypoint
    std::vector<MovePuff> puffs;
    std::vector<MoveCue> cues;

    bool operator==(const MovePlan&) const = default;
};

namespace Moves {

// Fits the move to the area for a pet at (x, y) of the given size; nothing when the
// move has no room. Draws from random in a fixed order, so a seed replays a plan.
[[nodiscard]] std::optional<MovePlan> plan(Move move, const MoveArea& area, RandomSource& random, double x, double y, double size);

// Progress share of the k-th landing of the bounce (k = 1..4).
[[nodiscard]] double bounceLanding(int k);

}

}
