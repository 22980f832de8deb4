#pragma once

#include "pet/desk/motion/roam_box.h"
#include "pet/host_link/host_protocol.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <optional>

namespace pemmo {

// The shape and timing of one travel.
enum class Route : std::uint8_t { line, hop, pounce, curve, zigzag, drop, creep, tumble };

template<>
struct EnumNaming<Route> {
    static constexpr std::string_view typeName = "Route";
    static constexpr std::array<std::string_view, 8> names { "line", "hop", "pounce", "curve", "zigzag", "drop",
        "creep", "tumble" };
};

// The body's share of a frame of travel: crouch and landing squash, jump lift and gait.
struct RoamLook {
    double gather = 0;
    double rise = 0;
    double spin = 0; // degrees of body turn during a scripted move
    double stepPhase = -1; // gait phase in radians while stepping; negative when not

    bool operator==(const RoamLook&) const = default;

    // Standing still: no crouch, lift or step (the spin is the move's).
    void settle();
};

// One travel along a route: where it runs from and to (top-left positions), its bulge and
// timing, and how far it has got.
struct RoamTravel {
    Route route = Route::line;
    DeskPoint from;
    DeskPoint to;
    double progress = 0; // 0..1
    double duration = .4; // seconds
    double bow = 0; // signed bulge of the route in points
    double crouchAt = .17; // progress at which a jump leaves the ground
    double landAt = .74; // and lands
    int steps = 0; // footsteps of a walked line
    double stepLift = 0;
    bool landed = false; // the landing was reported

    bool operator==(const RoamTravel&) const = default;

    // Progress at which a drop lands.
    static constexpr double dropLandAt = .64;

    [[nodiscard]] bool jumps() const { return route == Route::hop || route == Route::pounce; }
    [[nodiscard]] bool bends() const
    {
        return route == Route::curve || route == Route::zigzag || route == Route::tumble;
    }
    // The share of the way covered at progress t.
    [[nodiscard]] double eased(double t) const;
    [[nodiscard]] double gatherAt(double t) const;
    // The jump's or drop's lift profile at t.
    [[nodiscard]] double riseAt(double t) const;
    // When the route lands, none for a route that stays on the ground.
    [[nodiscard]] std::optional<double> landing() const;
    // The top-left at t with the route's bulge, lift and gait.
    [[nodiscard]] DeskPoint at(double t) const;
    // The gait phase at t; negative when not stepping.
    [[nodiscard]] double stepPhaseAt(double t) const;

    // Keeps a bulge of `bow` at (mx, my) along the normal (nx, ny) inside the box.
    [[nodiscard]] static double fitBow(const RoamBox& box, double bow, double mx, double my, double nx, double ny);
    // Two shrinking bounces after a drop lands.
    [[nodiscard]] static double dropRise(double t);

private:
    [[nodiscard]] double jump(double t) const;
    [[nodiscard]] double gait(double t) const;
};

}
