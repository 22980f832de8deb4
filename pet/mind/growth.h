#pragma once

#include "pet/core/life_stage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

struct PetMemory;

// The hours of the day at which something happens, fading by a tenth a day: the
// desk learns from it when the user usually touches a pet or takes a break.
struct Hours {
    std::array<double, 24> counts {}; // by local hour
    std::int64_t day = 0; // the local day the counts were last aged to; 0 none

    bool operator==(const Hours&) const = default;

    // One sample at the local hour of ms, after ageing to its local day.
    void add(std::int64_t ms);
    // The usual hour as seen on a local day, or none while the samples are too few
    // or too spread out.
    std::optional<int> usual(std::int64_t localDay) const;

    std::string encode() const;
    // A new histogram for anything but the day, "|" and 24 readable counts.
    [[nodiscard]] static Hours decode(std::optional<std::string_view> text);

private:
    void ageTo(std::int64_t localDay);
};

// The pet's mood on waking, after how yesterday went.
enum class Morning : std::uint8_t { none, grumpy, bouncy, clingy };

// What season, morning and age do to the pet's pace and gesture weights.
struct Nudge {
    double pace = 1.0; // multiplies wander pauses and walking tempo; above 1 slower
    double lively = 1.0; // multiplies lively gesture weights, divides sleepy ones
    double fond = 1.0; // multiplies fond gesture weights
    double flinch = 0.0; // chance of a flinch after landing

    bool operator==(const Nudge&) const = default;
};

namespace growth {

// The celebrated day counts up to an age: 7, 30, 100, 200, then every year.
std::vector<std::int64_t> milestonesUpTo(std::int64_t ageDays);
// The milestone to celebrate at an age, unless it has been.
std::optional<std::int64_t> milestoneDue(std::int64_t ageDays, const std::set<std::int64_t>& celebrated);
std::string milestoneLabel(std::int64_t days);
// The stored milestones text: the day counts joined by ",", in the order added.
std::string encodeMilestones(const std::vector<std::int64_t>& days);
// The parts that read as integers; nothing else.
[[nodiscard]] std::vector<std::int64_t> decodeMilestones(std::optional<std::string_view> text);

// month 1..12; temperatureC none when no weather is known.
Nudge growthNudge(int hour, int month, Morning morning, LifeStage stage, std::optional<double> temperatureC);
Morning morningAfter(const PetMemory& memory, std::int64_t today);
// 0, 1 or 2 by the games of peekaboo over 400 days.
int peekabooLevel(const PetMemory& memory, std::int64_t localDay);
// 0..1 by the tosses and throws of the last 30 days.
double throwSkill(const PetMemory& memory, std::int64_t localDay);
// Whether two styles squabble when they meet; the same either way round.
bool rivals(std::string_view styleA, std::string_view styleB);

}

}
