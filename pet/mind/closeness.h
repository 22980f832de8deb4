#pragma once

#include "pet/host_link/host_protocol.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pemmo {

struct Feelings;

// How strongly the pet's feelings push it away from the cursor or towards it.
struct Lean {
    double avoid = 0.0; // 0..1
    double approach = 0.0; // 0..1
    double zest = 1.0;

    bool operator==(const Lean&) const = default;

    static Lean of(const Feelings& feelings);
    bool isNeutral() const { return avoid == 0.0 && approach == 0.0; }
};

enum class NearKind : std::uint8_t { sidle, follow, approach };

// A step towards or away from the cursor: the target for the pet's centre.
struct NearStep {
    NearKind kind = NearKind::sidle;
    double x = 0.0;
    double y = 0.0;
    double speed = 1.0; // slowness factor of the walk; above 1 slower

    bool operator==(const NearStep&) const = default;
};

// How a wander walk goes with the cursor in mind.
struct Trip {
    double speed = 1.0;
    bool creep = false;
    bool lookBack = false;

    bool operator==(const Trip&) const = default;
};

// The cursor as the pet sees it, and when it last considered each kind of step.
// Times in ms, 0 for never; sizes are the pet window's size in points.
struct Closeness {
    static constexpr std::int64_t freshAfterMs = 1'200; // a sample after this long is fresh

    double smoothX = 0.0;
    double smoothY = 0.0;
    std::int64_t smoothAt = 0;
    double lastX = 0.0;
    double lastY = 0.0;
    std::int64_t lastSeenAt = 0;
    bool moving = false;
    std::int64_t lastSidle = 0;
    std::int64_t lastFollow = 0;
    std::int64_t lastApproach = 0;
    std::int64_t lastTouch = 0;
    int follows = 0;

    bool operator==(const Closeness&) const = default;

    // A cursor sample; fresh when more than 1.2 s passed since the one before.
    void see(std::int64_t ms, bool fresh, double x, double y);
    void touched(std::int64_t ms, double x, double y);
    // A step after a sample, or none; r1, r2 in 0..1.
    std::optional<NearStep> react(std::int64_t ms, bool fresh, const Lean& lean, double cx, double cy, double r1,
        double r2, double size);

    // How a wander walk from `from` to `to` goes relative to the reference point.
    static Trip trip(DeskPoint reference, const Lean& lean, DeskPoint from, DeskPoint to, double size, double r1,
        double r2);
    // The destination among candidates; `scale` is the diagonal of the roaming area.
    static DeskPoint spot(std::span<const DeskPoint> candidates, const Lean& lean, DeskPoint pet,
        DeskPoint reference, double size, double scale);
};

}
