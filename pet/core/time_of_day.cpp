#include "pet/core/time_of_day.h"

#include "toolkit/numbers.h"

#include <cstdint>

namespace pemmo {
namespace {

constexpr int minutesPerDay = 1440;
// Minutes are counted from 18:00, so that one night is one unbroken stretch.
constexpr int eveningStart = 18 * 60;

// Wide arithmetic, so that no minute from outside can overflow.
constexpr int sinceEvening(int minute)
{
    return static_cast<int>(floorMod<std::int64_t>(std::int64_t { minute } - eveningStart, minutesPerDay));
}

}

TimeOfDay24 timeOfDayAt(int minute, int bedMinute, int wakeMinute)
{
    const int m = sinceEvening(minute);
    const int bed = clampTo(sinceEvening(bedMinute), 180, 540); // 21:00 .. 03:00
    const int wake = clampTo(sinceEvening(wakeMinute), 630, 1020); // 04:30 .. 11:00
    if (m < bed - 120)
        return TimeOfDay24::evening;
    if (m < bed)
        return TimeOfDay24::night;
    if (m < wake - 90)
        return TimeOfDay24::deepNight;
    if (m < wake + 90)
        return TimeOfDay24::dawn;
    if (m < 1080) // 12:00
        return TimeOfDay24::morning;
    if (m < 1380) // 17:00
        return TimeOfDay24::afternoon;
    return TimeOfDay24::evening;
}

}
