#pragma once

#include "pet/desk/motion/roam_box.h"
#include "pet/host_link/host_protocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

class BehaviourDesk;
class Roam;
struct FindSpec;

// When and how often the pet went out: the local day of the last errand, the errands of
// that day, and when the pet last went out of sight. Stored as "day,count,ms".
struct ErrandLog {
    std::int64_t day = 0;
    std::int64_t count = 0;
    std::int64_t lastMs = 0;

    bool operator==(const ErrandLog&) const = default;

    // A missing text, another number of parts, or a part that is no whole number in its
    // range reads as 0 (all three for a wrong number of parts).
    [[nodiscard]] static ErrandLog decode(const std::optional<std::string>& text);
    [[nodiscard]] std::string encode() const;
};

// Whether an errand may start now: after 20 minutes of this run, 3 hours after the pet
// last went out of sight, and at most twice a local day.
[[nodiscard]] bool errandDue(const std::optional<std::string>& log, std::int64_t nowMs, std::int64_t startedMs);

// The screen edge the pet leaves by: the nearer side (-1 left, +1 right) unless a screen
// lies within 1.3 sizes beyond it, then the other; none when both are taken.
[[nodiscard]] std::optional<int> errandSide(const Roam& roam);

// Where a find stands beside the pet: just beyond the body's reach on that side (-1 left,
// +1 right), a little above the body's bottom.
[[nodiscard]] DeskPoint findPoint(const Roam& roam, int side);

// A find put down on the desk beside the pet.
struct ShownFind {
    std::string id;
    std::int64_t atMs = 0;
    DeskPoint point;

    bool operator==(const ShownFind&) const = default;
};

// The pet's errands off screen: it walks to the edge of its screen, looks back, walks off,
// stays away four to ten minutes and comes back in from the same side with a find, which
// it shows. Also lays out the finds of a long absence and revisits old ones. Every step
// that waits for a walk waits through the desk's one pending act, and ending an errand
// always goes through `cancel`, so the pet is never left away with nothing to bring it back.
class Errands {
public:
    static constexpr std::int64_t shownFindMs = 30'000;

    Errands(BehaviourDesk& desk, std::int64_t startedMs);

    // The stored log, read at start.
    void restore(std::optional<std::string> log) { m_log = std::move(log); }

    // Whether the log allows an errand now (the desk checks the pet's situation).
    [[nodiscard]] bool due() const;
    // How long the next errand keeps the pet away, ms.
    [[nodiscard]] std::int64_t awayFor();
    // Walks to the edge; false (nothing done) when no side is clear.
    bool start(std::int64_t awayMs);
    // Ends a running errand: a pet still walking finishes its walk, one out of sight is put
    // back at the nearest spot on a screen. The log keeps the errand.
    void cancel();

    // Shows what the pet found while the user was away, up to three finds.
    void layOutFinds(int days, std::int64_t gapMs);
    // Goes back to an old find now and then; true when it did.
    bool revisitFind();
    // Puts a find down on the desk, at its foot point, for 30 s.
    void showFind(std::string id, DeskPoint at);
    // Takes away a find shown for 30 s.
    void dropOldFind(std::int64_t nowMs);

    [[nodiscard]] bool onErrand() const { return m_onErrand; }
    [[nodiscard]] bool offScreen() const { return m_offScreen; }
    [[nodiscard]] int side() const { return m_side; }
    [[nodiscard]] const std::optional<std::string>& log() const { return m_log; }
    [[nodiscard]] const std::optional<ShownFind>& shownFind() const { return m_shown; }

private:
    void leave(std::int64_t awayMs);
    void outOfSight(std::int64_t awayMs);
    void comeBack();
    void arriveBack();
    [[nodiscard]] const FindSpec& pickFind();
    void show(const std::string& id, int side);
    [[nodiscard]] int towardMiddle();

    BehaviourDesk& m_desk;
    std::int64_t m_startedMs;
    std::optional<std::string> m_log;
    bool m_onErrand = false;
    bool m_offScreen = false;
    int m_side = 1;
    // Bumped by a cancel, so the return of a cancelled errand does nothing.
    std::uint64_t m_errandSerial = 0;
    std::optional<ShownFind> m_shown;
};

}
