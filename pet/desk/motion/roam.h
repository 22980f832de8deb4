#pragma once

#include "pet/desk/motion/fling.h"
#include "pet/desk/motion/move_plan.h"
#include "pet/desk/motion/move_sampler.h"
#include "pet/desk/motion/roam_box.h"
#include "pet/desk/motion/roam_travel.h"
#include "pet/host_link/host_protocol.h"
#include "pet/mind/closeness.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/enum_names.h"
#include "toolkit/random.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace pemmo {

enum class RoamMotion : std::uint8_t { rest, travel, fling };

template<>
struct EnumNaming<RoamMotion> {
    static constexpr std::string_view typeName = "RoamMotion";
    static constexpr std::array<std::string_view, 3> names { "rest", "travel", "fling" };
};

// One further leg of a trip, started when the leg before arrives.
struct RoamLeg {
    double x = 0;
    double y = 0;
    Route route = Route::line;

    bool operator==(const RoamLeg&) const = default;
};

// The desk the pet roams, as its owner sets it: the pet's square, the desk's extent, the
// screens and how far the drawing reaches from the square's centre.
struct RoamRoom {
    // Screen edges closer than this count as touching.
    static constexpr double adjoinGap = 2;

    double size = 120;
    double deskW = 1440;
    double deskH = 900;
    std::vector<DeskRect> areas;
    std::optional<std::array<double, 4>> reach; // left, up, right, down from the centre

    bool operator==(const RoamRoom&) const = default;

    // The screen holding the desk point, none off every screen.
    [[nodiscard]] std::optional<int> areaAt(double px, double py) const;
    // The allowed top-left positions on screen i (an index of `areas`).
    [[nodiscard]] RoamBox areaBounds(int i) const;
    [[nodiscard]] bool hasArea(std::optional<int> i) const;
};

// How the pet moves, as its owner sets it before a wander.
struct RoamPace {
    MotionStyle style = MotionStyle::walk;
    double tripTempo = 1; // multiplies travel times; above 1 slower

    bool operator==(const RoamPace&) const = default;
};

// The leash holding the pet, if any.
struct RoamLeash {
    std::optional<DeskPoint> peg;
    double length = 0; // points
    std::optional<int> pegArea; // the peg's screen
    bool reeling = false; // being brought back inside the leash: its limits are off
    double tempo = 1; // multiplies travel times on the leash

    bool operator==(const RoamLeash&) const = default;
};

// What the roam tells its owner.
struct RoamHooks {
    std::function<void()> onRest;
    std::function<void(const RoamHit&)> onHit;
    std::function<void(double dx, double dy)> onTravel;
    std::function<void(Route)> onLand;
    std::function<void(const MovePuff&)> onPuff;
    std::function<void(const MoveCue&)> onCue;
};

// Where the desk pet is and how it moves: the pet square's top-left in desk points,
// travelling along routes within and between screens, playing scripted moves, or flung.
// The owner sets the room, the pace, the leash and the trip's legs, installs the hooks
// and reads the motion.
class Roam {
public:
    explicit Roam(Random rng = Random::unseeded());

    // ---- Set up by the owner ----
    RoamRoom room;
    RoamPace pace;
    RoamHooks hooks;

    void leashTo(DeskPoint peg, double length, std::optional<int> pegArea);
    void unleash();
    void setReeling(bool reeling) { m_leash.reeling = reeling; }
    void setLeashTempo(double tempo) { m_leash.tempo = tempo; }
    // Further legs, each started when the one before arrives.
    void setLegs(std::vector<RoamLeg> legs) { m_legs = std::move(legs); }
    // Off stage the pet walks beyond the screens, never clamped; `put` ends it.
    void setOffStage(bool offStage) { m_offStage = offStage; }
    // The owner's drag writes the velocity, points per second; no number counts as none.
    void setVelocity(double vx, double vy);

    // ---- Motion ----
    void advance(double dtSec);
    void travelTo(double tx, double ty, std::optional<Route> only = std::nullopt, double slow = 1);
    void put(double px, double py);
    void startMove(MovePlan movePlan);
    void fling(double fvx, double fvy, double brake = Fling::defaultBrake);

    [[nodiscard]] double x() const { return m_x; }
    [[nodiscard]] double y() const { return m_y; }
    [[nodiscard]] double vx() const { return m_vx; }
    [[nodiscard]] double vy() const { return m_vy; }
    [[nodiscard]] DeskPoint centre() const { return { m_x + room.size / 2, m_y + room.size / 2 }; }
    [[nodiscard]] RoamMotion motion() const { return m_motion; }
    // The screen that last held the centre.
    [[nodiscard]] std::optional<int> area() const { return m_area; }
    [[nodiscard]] const RoamTravel& travel() const { return m_travel; }
    [[nodiscard]] const RoamLook& look() const { return m_look; }
    [[nodiscard]] const std::optional<MovePlan>& plan() const { return m_plan; }
    [[nodiscard]] const MoveFrame& moveFrame() const { return m_frame; }
    [[nodiscard]] double brake() const { return m_fling.brake(); }
    [[nodiscard]] const RoamLeash& leash() const { return m_leash; }
    [[nodiscard]] const std::vector<RoamLeg>& legs() const { return m_legs; }
    // The final target after a doorway on the way.
    [[nodiscard]] const std::optional<DeskPoint>& pendingTarget() const { return m_pendingTarget; }
    [[nodiscard]] bool isOffStage() const { return m_offStage; }

    // ---- Places and pauses ----
    DeskPoint pickSpot(const Lean& lean = {}, std::optional<double> useX = std::nullopt,
        std::optional<double> useY = std::nullopt);
    int waitMs(double scale);
    [[nodiscard]] std::optional<int> areaAt(double px, double py) const { return room.areaAt(px, py); }
    [[nodiscard]] DeskPoint onScreen(double px, double py) const;
    [[nodiscard]] std::optional<DeskPoint> doorway(double tx, double ty) const;
    [[nodiscard]] RoamBox bounds() const;
    [[nodiscard]] RoamBox moveArea() const;
    [[nodiscard]] double tension() const;
    [[nodiscard]] RoamBox walls() const;
    [[nodiscard]] bool isLeashed() const { return m_leash.peg.has_value(); }

private:
    DeskPoint somewhere();
    Route pickRoute();
    void noteArea();
    void place(double px, double py, double dtSec);
    void arrive();
    void rest();
    void stepTravel(double dtSec);
    void stepMove(double dtSec);
    void endMove();
    void stepFling(double dtSec);
    bool leashHolds() const { return isLeashed() && !m_leash.reeling; }
    [[nodiscard]] std::optional<FlingLeash> flingLeash() const;
    void clearTrip();

    Random m_rng;
    RoamLeash m_leash;
    std::vector<RoamLeg> m_legs;
    std::optional<DeskPoint> m_pendingTarget;
    bool m_offStage = false;

    double m_x = 0;
    double m_y = 0;
    double m_vx = 0;
    double m_vy = 0;
    // The last placement, for the velocity of a travel.
    double m_lastX = std::numeric_limits<double>::quiet_NaN();
    double m_lastY = std::numeric_limits<double>::quiet_NaN();
    std::optional<int> m_area;
    RoamMotion m_motion = RoamMotion::rest;
    RoamTravel m_travel;
    RoamLook m_look;
    Fling m_fling;

    std::optional<MovePlan> m_plan;
    MoveFrame m_frame; // refilled every frame of a move
    std::size_t m_puffIndex = 0;
    std::size_t m_cueIndex = 0;
    // Bumped whenever a move starts or ends, so a callback that replaces the move is noticed.
    std::uint64_t m_moveSerial = 0;
};

}
