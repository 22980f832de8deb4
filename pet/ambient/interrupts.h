#pragma once

#include <cstdint>

namespace pemmo {

// The budget that rations the pet's spontaneous interruptions: recent spending
// decays away with a 10-minute time constant, and a calmer pet asks less often.
struct Interrupts {
    // The decayed sum of recent interruption weights, as of lastMs.
    double budget = 0;
    // Time of the last spending in ms since 1970; 0 = never.
    std::int64_t lastMs = 0;

    static constexpr double decayMs = 600'000;

    double budgetAt(std::int64_t nowMs) const;
    // roll: a fresh uniform number in [0, 1); calm: calmFor of the pet.
    bool may(std::int64_t nowMs, double weight, double roll, double calm) const;
    void spend(std::int64_t nowMs, double amount);
    // may, and when it does, spends the weight.
    bool take(std::int64_t nowMs, double weight, double roll, double calm);

    // 0 .. .6, growing with age and wariness.
    static double calmFor(double ageDays, double wariness);

    bool operator==(const Interrupts&) const = default;
};

// What an interruption costs.
namespace interruptWeight {
inline constexpr double chatter = .5;
inline constexpr double flourish = .5;
inline constexpr double wish = 1;
inline constexpr double cursorPlay = 1;
inline constexpr double visit = 2;
inline constexpr double soloTurn = 2;
// Spent without asking.
inline constexpr double welcomeBack = 1;
}

}
