#pragma once

#include <cstdint>

namespace pemmo {

// Where the program reads the time; tests pass a fake.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall time in milliseconds since 1970.
    virtual std::int64_t nowMs() const = 0;
    // A clock that never goes back, in milliseconds from an arbitrary start.
    virtual std::int64_t monotonicMs() const = 0;
    // The same clock in microseconds, for frame timing; whole milliseconds unless overridden.
    virtual std::int64_t monotonicUs() const { return monotonicMs() * 1000; }
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    std::int64_t nowMs() const override;
    std::int64_t monotonicMs() const override;
    std::int64_t monotonicUs() const override;

    // The one shared instance, for code that is not handed a clock.
    static SystemClock& instance();
};

}
