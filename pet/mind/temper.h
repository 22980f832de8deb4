#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/feelings.h"
#include "toolkit/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

// The pet's slow moods and the times and counters that go with them. Immutable in
// use: every change makes a copy. All times are wall milliseconds; 0 means never.
struct Temper {
    double energy = 1.0; // 0.25..1
    double bond = 0.0; // 0..1
    double mischief = 0.0; // 0..1
    double spark = 0.0; // 0..1, short excitement after touches
    std::int64_t atMs = 0; // last advance
    std::int64_t seenMs = 0; // last flush with the pet on screen
    std::int64_t touchedMs = 0; // last flush that carried a touch
    std::optional<EyeGesture> favourite; // read and written, never chosen here
    double favouriteScore = 0.0;
    std::int64_t rareAtMs = 0;
    std::int64_t bornMs = 0; // the first advance
    double night = 0.5; // 1: a night owl
    std::int64_t keepsakes = 0; // bit set of earned keepsakes
    std::int64_t wishMetMs = 0;
    std::int64_t visitDay = 0; // last local day with activity
    std::int64_t streakDays = 0; // consecutive active local days
    std::int64_t visitAtMs = 0; // last appearance of a visiting pet
    Feelings feelings;

    bool operator==(const Temper&) const = default;

    // Moves the temper over the time since atMs, of which activeSeconds were on screen.
    Temper advanced(std::int64_t ms, bool touched, double activeSeconds) const;
    Temper withBondKept(double factor) const;
    // Counts the local day of ms towards the daily streak.
    Temper visited(std::int64_t ms) const;
    Temper withKeepsakes(std::int64_t bits) const;
    Temper wishMet(std::int64_t ms) const;
    Temper spentMischief() const;

    // 0 within a day of the last touch, rising to 1 over the next four days.
    double neglect(std::int64_t ms) const;
    std::string_view describe(std::int64_t ms) const;
    // Whether the pet has been off screen long enough to greet the user again.
    bool shouldGreet(std::int64_t ms) const;
    std::string toString() const;

    // The seventeen stored temper entries, in their fixed order.
    ValueMap toMap() const;
    // A temper from stored entries: each taken when it has its default's type,
    // numbers finite and within range; anything else gives the default.
    static Temper fromMap(const ValueMap& map);
};

}
