#pragma once

#include "pet/desk/fling.h"
#include "pet/desk/move_plan.h"
#include "pet/desk/move_sampler.h"
#include "pet/host_link/host_protocol.h"
#include "pet/mind/closeness.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/enum_names.h"
#include "toolkit/random.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace pemmo {

enum class RoamMotion : std::uint8_t { rest, travel, fling };

// The shape and timing of one travel.
enum class Route : std::uint8_t { line, hop, pounce, curve, zigzag, drop, creep, tumble };

template<>
struct EnumNaming<RoamMotion> {
    static constexpr std::string_view typeName = "RoamMotion";
    static constexpr std::array<std::string_view, 3> names { "rest", "travel", "fling" };
};

template<>
struct EnumNaming<Route> {
    static constexpr std::string_view typeName = "Route";
    static constexpr std::array<std::string_view, 8> names { "line", "hop", "pounce", "curve", "zigzag", "drop",
        "creep", "tumble" };
};

// A region of allowed top-left positions.
struct RoamBox {
    double l = 0;
    double t = 0;
    double r = 0;
    double b = 0;

    bool operator==(const RoamBox&) const = default;
};

// One further leg of a trip, started when the leg before arrives.
struct RoamLeg {
    double x = 0;
    double y = 0;
    Route route = Route::line;

    bool operator==(const RoamLeg&) const = default;
};

// Where the desk pet is and how it moves: the pet square's top-left in desk
// points, travelling along routes within and between screens, or flung.
// The owner writes the public setup fields and reads the motion fields.
class Roam {
public:
    explicit Roam(Random rng = Random::unseeded());

    // Set up by the owner.
    double size = 120;
    double deskW = 1440;
    double deskH = 900;
    std::vector<DeskRect> areas;
    MotionStyle style = MotionStyle::walk;
    std::optional<std::array<double, 4>> reach; // left, up, right, down from the centre
    std::optional<double> pegX;
    std::optional<double> pegY;
    double leashLength = 0;
    std::optional<int> pegArea;
    bool reeling = false;
    double leashTempo = 1;
    double tripTempo = 1;
    std::vector<RoamLeg> legs;
    bool offStage = false;

    // Motion, read by the owner.
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    RoamMotion motion = RoamMotion::rest;
    Route route = Route::line;
    double gather = 0;
    double rise = 0;
    double spin = 0;
    double stepPhase = -1;
    double fromX = 0;
    double fromY = 0;
    double toX = 0;
    double toY = 0;
    double progress = 0;
    double duration = .4;
    double bow = 0;
    double crouchAt = .17;
    double landAt = .74;
    int steps = 0;
    double stepLift = 0;
    bool landed = false;
    double lastX = std::numeric_limits<double>::quiet_NaN();
    double lastY = std::numeric_limits<double>::quiet_NaN();
    std::optional<int> area;
    double brake = .28;
    std::optional<DeskPoint> pendingTarget;
    std::optional<MovePlan> plan;
    MoveFrame frame; // refilled every frame of a move
    std::size_t puffIndex = 0;
    std::size_t cueIndex = 0;

    std::function<void()> onRest;
    std::function<void(const RoamHit&)> onHit;
    std::function<void(double dx, double dy)> onTravel;
    std::function<void(Route)> onLand;
    std::function<void(const MovePuff&)> onPuff;
    std::function<void(const MoveCue&)> onCue;

    void advance(double dtSec);
    void travelTo(double tx, double ty, std::optional<Route> only = std::nullopt, double slow = 1);
    void put(double px, double py);
    void startMove(MovePlan movePlan);
    void fling(double fvx, double fvy, double flingBrake = .28);

    DeskPoint pickSpot(const Lean& lean = {}, std::optional<double> useX = std::nullopt,
        std::optional<double> useY = std::nullopt);
    int waitMs(double scale);
    std::optional<int> areaAt(double px, double py) const;
    DeskPoint onScreen(double px, double py) const;
    std::optional<DeskPoint> doorway(double tx, double ty) const;
    RoamBox bounds() const;
    RoamBox moveArea() const;
    double tension() const;
    RoamBox walls() const;

    DeskPoint centre() const { return { x + size / 2, y + size / 2 }; }
    bool isLeashed() const { return pegX && pegY; }

    // Keeps a bulge of `bow` at (mx, my) along the normal (nx, ny) inside the bounds.
    static double fitBow(const RoamBox& box, double bow, double mx, double my, double nx, double ny);
    // Two shrinking bounces after a drop lands.
    static double dropRise(double t);

private:
    RoamBox areaBounds(int i) const;
    DeskPoint somewhere();
    Route pickRoute();
    void noteArea();
    void place(double px, double py, double dtSec);
    void arrive();
    void stepTravel(double dtSec);
    void stepMove(double dtSec);
    void endMove();
    double ease(double t) const;
    double gatherAt(double t) const;
    double gait(double t) const;
    double jump(double t) const;
    bool leashHolds() const { return isLeashed() && !reeling; }

    void stepFling(double dtSec);
    void flingStep(double h);

    Random m_rng;
    // Bumped whenever a move starts or ends, so a callback that replaces the move is noticed.
    std::uint64_t m_moveSerial = 0;
};

}
