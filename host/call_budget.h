#pragma once

#include <cstdint>

namespace pemmo {

// How much a caller from outside (a program on the session bus) may make the pet do: up
// to `burst` acts at once, then one more for each `refillMs` that passes; a token bucket
// on a clock that never goes back.
class CallBudget {
public:
    CallBudget(int burst, std::int64_t refillMs);

    // Spends one act at `nowMs` (monotonic); false when none is left.
    [[nodiscard]] bool take(std::int64_t nowMs);

private:
    int m_burst;
    std::int64_t m_refillMs;
    int m_left;
    // When the acts left were last counted up; none before the first act.
    std::int64_t m_countedAtMs = -1;
};

}
