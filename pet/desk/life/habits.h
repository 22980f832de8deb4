#pragma once

#include "pet/desk/life/welcome.h"
#include "pet/host_link/host_protocol.h"
#include "pet/mind/friend_visits.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo {

class PetMemory;

// The desk pet's small memories of how it and its user live together: places it
// is liked or unwelcome in, where the cursor is busy, cursor play, friends who
// visited and the length of a work stretch. Pure data: times come in as
// arguments, random numbers too, and nothing here runs on its own.

// One remembered place: the pet's top-left corner, a signed weight (positive
// liked) and the time of its last change.
struct Spot {
    double x = 0;
    double y = 0;
    double weight = 0;
    std::int64_t ms = 0;
    bool operator==(const Spot&) const = default;
};

class Spots {
public:
    static constexpr std::size_t maxEntries = 10;
    static constexpr double halfLifeMs = 432'000'000; // five days
    static constexpr double favouriteWeight = 1.5;
    static constexpr double homeWeight = 3;
    static constexpr double unwelcomeWeight = -1.5;

    // The user set the pet down here.
    void placed(std::int64_t nowMs, double x, double y, double radius);
    // The user carried the pet away from a place it had picked for itself.
    void shooed(std::int64_t nowMs, double x, double y, double radius);

    // A liked place picked by weight with r in [0, 1); nothing when none is liked enough.
    std::optional<DeskPoint> favourite(std::int64_t nowMs, double r) const;
    // The strongest place to nap; nothing when none is strong enough.
    std::optional<DeskPoint> home(std::int64_t nowMs) const;
    bool unwelcome(std::int64_t nowMs, double x, double y, double radius) const;

    // Entries as "x:y:weight:ms" joined by ",".
    std::string encode() const;
    // Bad pieces (wrong part count, not a finite number, absurd size) are dropped one by one.
    [[nodiscard]] static Spots decode(const std::optional<std::string>& text);

    const std::vector<Spot>& entries() const { return m_entries; }
    // The weight faded to now. A time ahead of now counts as now, so a clock set
    // back cannot make an old memory stronger than it was.
    static double decayedWeight(const Spot& spot, std::int64_t nowMs);

    bool operator==(const Spots&) const = default;

private:
    void add(std::int64_t nowMs, double x, double y, double change, double radius);

    std::vector<Spot> m_entries;
};

// Seconds the cursor dwelt in each cell of a coarse grid per screen, fading with
// a half-life of three hours. Kept in memory only.
class Heat {
public:
    static constexpr int columns = 12;
    static constexpr int rows = 8;
    static constexpr int cellCount = columns * rows;
    static constexpr double halfLifeMs = 10'800'000;
    using Cells = std::array<double, cellCount>;

    // Fades, then adds the seconds to the cell under the fractions (fx, fy) of the screen.
    void see(int screen, std::int64_t nowMs, double fx, double fy, double seconds);
    // Whether the cell holds at least 8 % of the screen's dwell, once it has ten minutes.
    bool isBusy(int screen, double fx, double fy) const;

    // Row * 12 + column; fractions outside 0..1 land in the border cells.
    static int cellOf(double fx, double fy);
    const Cells* cellsOf(int screen) const;
    std::int64_t fadedAt() const { return m_fadedAt; }

private:
    void fade(std::int64_t nowMs);

    std::map<int, Cells> m_cells;
    std::int64_t m_fadedAt = 0;
};

enum class Invite { pause, wiggle };
enum class PlayBack { inspect, stalk, abandon, settle };
enum class Play { cuddles, peekaboo, throws, pokes };

// Turns the cursor's motion near the pet into invitations to play: a wiggle to and
// fro, or a pause close by.
class CursorPlay {
public:
    // Every cursor report, with the pet's centre and size.
    std::optional<Invite> see(std::int64_t nowMs, double x, double y, double cx, double cy, double size);
    // Every frame while a cursor position is known.
    std::optional<Invite> tick(std::int64_t nowMs, double cx, double cy, double size);

    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }
    double direction() const { return m_direction; }
    double turnX() const { return m_turnX; }
    std::size_t reversalCount() const { return m_reversals.size(); }
    bool isSettled() const { return m_settled; }

private:
    double m_lastX = 0;
    double m_lastY = 0;
    double m_direction = 0;
    double m_turnX = 0;
    std::int64_t m_stillSince = 0;
    std::int64_t m_lastSeen = 0;
    std::vector<std::int64_t> m_reversals;
    bool m_settled = true;
};

namespace habits {

// How the pet answers an invitation, from its temperament word, two temper values
// and r in [0, 1).
PlayBack playBack(std::string_view temperament, Invite invite, double energy, double mischief, double r);
// The play the pet enjoyed most over the last 14 local days; nothing when too little.
std::optional<Play> favouritePlay(const PetMemory& memory, std::int64_t today);
// The emoji of a find; the first find's for an unknown id.
std::string_view findGlyph(std::string_view id);

}

// Learns how long the user works without a break, and the day of the last welcome.
class Workday {
public:
    static constexpr double initialMinutes = 50;
    // The span the learned stretch stays within.
    static constexpr double shortestMinutes = 30;
    static constexpr double longestMinutes = 120;
    static constexpr std::int64_t pauseMs = 300'000;

    // The time of the user's latest input and the gap since the previous one.
    void input(std::int64_t atMs, std::int64_t gapMs);
    bool stretchDue(std::int64_t nowMs) const;
    void stretched() { m_stretchDone = true; }
    // Times beyond now and the clock's slack, made while the clock was ahead, are taken
    // back: the welcome day becomes today, a stretch starts afresh. Whether any was.
    bool takeBackFuture(std::int64_t nowMs);

    // The greeting after an absence of `gapMs` (Welcome::pick with the day's first greeting
    // in mind); a greeting given from 05:00 uses up the day's first.
    [[nodiscard]] Welcome welcome(std::int64_t gapMs, std::int64_t nowMs, double glow, double roll, double wary);

    // "minutes,welcomeDay", minutes with one decimal.
    std::string encode() const;
    [[nodiscard]] static Workday decode(const std::optional<std::string>& text);

    double minutes() const { return m_minutes; }
    std::int64_t welcomeDay() const { return m_welcomeDay; }
    std::int64_t stretchStart() const { return m_stretchStart; }
    std::int64_t lastInput() const { return m_lastInput; }
    bool isStretchDone() const { return m_stretchDone; }

private:
    double m_minutes = initialMinutes;
    std::int64_t m_welcomeDay = 0;
    std::int64_t m_stretchStart = 0;
    std::int64_t m_lastInput = 0;
    bool m_stretchDone = false;
};

}
