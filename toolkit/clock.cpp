/*
 * Wall time comes from system_clock and can jump; monotonic time comes from steady_clock, so the
 * two must not be subtracted from each other.
 */
#include "toolkit/clock.h"

#include <chrono>

namespace pemmo {

std::int64_t SystemClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::monotonicUs() const
{
    using namespace std::chrono;
    // Truncated separately from monotonicMs(): 1999 microseconds there is 1 millisecond.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

}
