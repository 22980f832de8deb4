#pragma once

#include <cstdint>
#include <optional>

namespace pemmo {

// What the pet can vouch for about time when the computer's clock may be wrong (an RTC
// battery, a dual-boot clock in local time, a restored virtual machine, a clock set by
// hand): the age its records gave at its first look this run, grown since by the clock
// that never jumps, and never past what the records say now; and whether the wall clock
// has kept pace with that clock for a while, so that what a clock ahead wrote can be
// taken back once it is right.
class LivedClock {
public:
    // One look: the wall and the monotonic clocks, and the lived age the records give at
    // that wall time, all in ms.
    void see(std::int64_t wallMs, std::int64_t monotonicMs, std::int64_t recordAgeMs);
    // The age the pet can vouch for, ms; 0 before the first look.
    [[nodiscard]] std::int64_t vouchedAgeMs() const;
    // The wall clock has kept pace with the monotonic one for `steadyMs` up to the last look.
    [[nodiscard]] bool isSteady() const;

    // Long enough for a time server to have put a clock that is behind right: taking back
    // then would pull what was made at the right time back to a wrong one.
    static constexpr std::int64_t steadyMs = 60 * 60 * 1000;
    // A step of the wall clock against the monotonic one beyond this is a jump: a time
    // server slews the clock by far less.
    static constexpr std::int64_t jumpMs = 60 * 1000;

private:
    struct Look {
        std::int64_t monotonicMs = 0;
        std::int64_t recordAgeMs = 0;
        // Wall minus monotonic.
        std::int64_t offsetMs = 0;
    };

    std::optional<Look> m_first;
    Look m_last;
    std::int64_t m_steadySinceMs = 0;
};

}
