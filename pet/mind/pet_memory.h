#pragma once

#include "pet/core/feelings.h"
#include "pet/core/life_stage.h"
#include "pet/core/moment.h"
#include "pet/mind/memory_op.h"
#include "pet/mind/soul.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo {

// One notable event kept by the memory: when, which moment, and its value.
struct MemoryNote {
    std::int64_t atMs = 0;
    std::int64_t moment = 0;
    std::int64_t value = 0;

    bool operator==(const MemoryNote&) const = default;
};

// The pet's long-term emotional memory: a fast-fading sting and a slow grudge,
// warmth towards the user, per-day counts of moments, notable notes, the first and
// last time of each moment, the lived time as the chosen pet and a log of recent
// local operations for other devices to replay. Operations are the only way in.
struct PetMemory {
    std::int64_t atMs = 0; // last advance; 0 never
    double sting = 0.0;
    double grudge = 0.0;
    double warmth = 0.0;
    double recent = 0.0; // decaying count of recent emotional moments
    std::int64_t mendDay = 0;
    double mended = 0.0; // mending used on mendDay, at most 0.4
    std::int64_t livedMs = 0; // finished chosen stretches
    std::int64_t chosenAt = 0; // start of the running chosen stretch; 0 when not chosen
    std::int64_t seenAt = 0;
    std::int64_t writes = 0; // write counter of the stored copy
    std::map<std::int64_t, std::vector<std::int64_t>> days; // local day -> counts by moment index
    std::vector<MemoryNote> notes;
    std::vector<std::pair<std::int64_t, std::int64_t>> firstAt; // moment -> ms, in entry order
    std::vector<std::pair<std::int64_t, std::int64_t>> lastAt;
    std::vector<MemoryOp> log;

    static constexpr std::size_t maxNotes = 24;
    static constexpr std::size_t maxLog = 3'000;
    static constexpr std::int64_t logSpanMs = 1'209'600'000; // 14 days
    static constexpr std::size_t maxDays = 400;
    // Moments one local day may hold, from all the pet's devices together: far more than a
    // pet lives through, so a day that holds more was not lived.
    static constexpr std::int64_t mostMomentsADay = 5'000;
    static constexpr double dailyMendCap = 0.4;

    bool operator==(const PetMemory&) const = default;

    // Applies one operation. A remote one (replayed from another device) changes
    // the memory the same way but is not logged. The log keeps the `logSpanMs` up to a
    // logged operation; one logged before it yet dated past it and the clock's slack was
    // made on a clock ahead, and is taken back to it.
    void apply(const MemoryOp& op, const Soul& soul, double bond, bool remote = false);
    Feelings feelings(std::int64_t ms, const Soul& soul, double bond) const;
    // The pet is chosen at t.
    void chosen(std::int64_t t);
    // The clock, at t, is known to be right. Stamps that lie beyond t and the clock's slack
    // (the memory's own clock and write counter, the chosen stretch, the moments' first and
    // last times, the notes, the days and the logged operations) were made while it was
    // ahead: they are taken back to t, and the lived time they claimed with them; the
    // moments of days ahead count on t's day, as far as a day holds. Not done on a clock
    // that may be behind, which would pull them back to a wrong time.
    void takeBackFuture(std::int64_t t);
    void released(std::int64_t t);

    std::int64_t count(Moment moment, std::int64_t day) const;
    std::int64_t countOver(Moment moment, std::int64_t endDay, std::int64_t n) const;
    // The last time of a moment, 0 when never.
    std::int64_t lastTimeOf(Moment moment) const;
    std::int64_t firstTimeOf(Moment moment) const;
    // Lived age at ms, counting the running chosen stretch: in ms, and in whole days.
    std::int64_t ageMsAt(std::int64_t ms) const;
    std::int64_t ageDaysAt(std::int64_t ms) const;

    static std::int64_t localDay(std::int64_t ms);
    static double bondKeep(double hurt, double seconds);
    static double forgiveFactor(double bond);
    static double mendFactor(double bond);
    static double restingWarmth(const Soul& soul, double bond);

    std::string encode() const;
    // No memory for a missing or empty text or one that is not a JSON object;
    // otherwise every readable part, with unreadable entries left out.
    [[nodiscard]] static std::optional<PetMemory> decode(std::string_view text);

private:
    void advance(std::int64_t t, const Soul& soul, double bond);
    void feel(Moment moment, std::int64_t t, const Soul& soul, double bond, double strength);
    void record(Moment moment, std::int64_t t);
    void note(Moment moment, std::int64_t t, std::int64_t value = 0);
    // The moments of days past t's day and the clock's slack count on t's day, as far as
    // it holds `mostMomentsADay`; those days go.
    void takeBackDays(std::int64_t t);
};

// How the day went, for dreams.
struct DayFeelings {
    double warmth = 0.0;
    double roughness = 0.0;
    double fun = 0.0;
    double energy = 0.0;
    double hurt = 0.0;

    bool operator==(const DayFeelings&) const = default;

    static DayFeelings of(const PetMemory& memory, const Feelings& feelings, std::int64_t ms, double energy);
};

}
