#pragma once

#include "pet/host_link/host_protocol.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pemmo {

class DayRhythm;
class DeskWander;
struct DeskLife;

// How a release of the pet goes at a drag speed (points per second): a throw above about
// 15.4, sounding "fling" above 600 and "toss" below, louder the faster; else a put-down.
struct Release {
    bool thrown = false;
    std::string_view sound;
    double loud = 0;
    double strength = 0; // 0..1, for the face

    bool operator==(const Release&) const = default;

    [[nodiscard]] static Release at(double speed);
};

// The user's hand on the pet: taps, the drag that carries it, the stroke a back-and-forth
// rub becomes, the throw at the release and the put-down, which teaches the pet its places.
// Points are desk points.
class DeskTouch {
public:
    // A rub turns into a stroke within this long and this many sizes of its start.
    static constexpr std::int64_t rubWindowMs = 1600;
    static constexpr double rubReach = 1.2;
    // Steps shorter than this do not count in a rub.
    static constexpr double rubStep = 60.0 / 13;
    // The drag's velocity follows the hand with this time constant, and fades with it
    // once no drag event came for this long.
    static constexpr double dragSmoothingS = 0.045;
    static constexpr std::int64_t dragStillMs = 40;

    DeskTouch(DeskLife& life, DeskWander& wander, DayRhythm& rhythm);

    // A press on the pet turns into a tap.
    void tapDown(DeskPoint at);
    void tapUp();
    // A drag picks the pet up, carries (or strokes) it and lets it go. Stamps are the
    // events' own times, ms; none when the platform gives none.
    void panStart(DeskPoint at, std::optional<std::int64_t> stampMs);
    void panUpdate(DeskPoint at, std::optional<std::int64_t> stampMs);
    void panEnd();

    // Per frame, before the roam: a hand held still lets the drag's velocity fade.
    void decayDrag(double dt);
    // The pet came to rest at its top-left `at`.
    void rested(DeskPoint at);

    [[nodiscard]] bool isHeld() const { return m_held; }
    [[nodiscard]] bool isStroking() const { return m_stroking; }
    [[nodiscard]] double dragVx() const { return m_dragVx; }
    [[nodiscard]] double dragVy() const { return m_dragVy; }

private:
    void touched(DeskPoint at);
    void rubStart(DeskPoint at);
    [[nodiscard]] bool rubbed(DeskPoint at);
    void setDown();
    [[nodiscard]] DeskPoint local(DeskPoint at) const;

    DeskLife& m_life;
    DeskWander& m_wander;
    DayRhythm& m_rhythm;

    bool m_held = false;
    DeskPoint m_grab;
    double m_dragVx = 0;
    double m_dragVy = 0;
    std::optional<std::int64_t> m_dragStampMs;
    std::int64_t m_dragEventMs = 0;
    DeskPoint m_touchPoint;
    DeskPoint m_pickedFrom;
    std::optional<DeskPoint> m_ownSpot;
    bool m_thrown = false;
    // The last rest: when, where, and whether the pet got there by itself.
    std::int64_t m_restMs = 0;
    DeskPoint m_restSpot;
    bool m_restOwn = false;
    // The stroke detector.
    bool m_stroking = false;
    DeskPoint m_rubFrom;
    DeskPoint m_rubLast;
    int m_rubDir = 0;
    int m_rubTurns = 0;
    std::int64_t m_rubStartMs = 0;
};

}
