#pragma once

#include "pet/desk/motion/roam_box.h"
#include "pet/host_link/host_protocol.h"

#include <optional>

namespace pemmo {

// A flung pet's bounce off a wall.
struct RoamHit {
    double nx = 0; // wall normal, pointing into the screen: 1 left wall, -1 right wall
    double ny = 0; // 1 top wall, -1 bottom wall
    double speed = 0; // speed into the wall just before the bounce, points per second

    bool operator==(const RoamHit&) const = default;
};

// The leash holding a flung pet: its peg and its length, in desk points.
struct FlingLeash {
    DeskPoint peg;
    double length = 0;
};

// Where one substep of a fling runs: the pet's square, the walls of its top-left and the
// leash that holds it, if one does.
struct FlingRoom {
    double size = 0;
    RoamBox walls;
    std::optional<FlingLeash> leash;
};

// A thrown pet: its velocity slows by the brake's share each second, bounces off the
// walls keeping part of its speed, is pulled back and stopped by a holding leash, and
// settles once slow (and, on a leash, no longer stretching it). A frame runs in
// substeps short enough that no wall is skipped.
class Fling {
public:
    // The share of the velocity kept after a second.
    static constexpr double defaultBrake = .28;
    // Below this speed (points per second) a flung pet settles; the same speed parts a
    // throw from a plain release.
    static constexpr double restSpeed = 1 / .065;
    // The share of the speed into a wall that a bounce keeps.
    static constexpr double bounceKeep = .62;
    static constexpr int mostSubsteps = 64;

    // A brake outside 0..1 or no number takes the default; a velocity that is no number
    // counts as none.
    explicit Fling(DeskPoint velocity = {}, double brake = defaultBrake);

    // One substep of h seconds from the top-left `at`.
    struct Step {
        DeskPoint at;
        std::optional<RoamHit> hitX; // reported before hitY
        std::optional<RoamHit> hitY;
        bool rests = false;
    };
    Step step(DeskPoint at, const FlingRoom& room, double h);

    // The substeps a frame of dtSec takes for a pet of `size` at this velocity.
    [[nodiscard]] int substeps(double size, double dtSec) const;

    [[nodiscard]] DeskPoint velocity() const { return m_velocity; }
    // The owner's drag may write a velocity; no number counts as none.
    void setVelocity(DeskPoint velocity);
    [[nodiscard]] double brake() const { return m_brake; }

private:
    DeskPoint m_velocity;
    double m_brake = defaultBrake;
};

}
