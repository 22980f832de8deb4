#include "pet/mind/wants.h"

#include "pet/core/moment.h"
#include "pet/mind/pet_memory.h"
#include "pet/mind/temper.h"
#include "toolkit/local_day.h"
#include "toolkit/numbers.h"

namespace pemmo::want {

namespace {

constexpr std::int64_t overnightGapMs = 28'800'000; // 8 hours
constexpr std::int64_t dayGapMs = 2'700'000; // 45 minutes
constexpr std::int64_t untouchedMs = 5'399'999; // just under 90 minutes

}

std::optional<Want> wantFor(const Temper& temper, std::int64_t ms, bool night)
{
    // The hour the last wish was met matters only at night, and only between the two
    // gaps; reading the local time zone on every frame would cost more than all the rest.
    const std::int64_t since = ms - temper.wishMetMs;
    if (since < dayGapMs)
        return std::nullopt;
    if (night && since < overnightGapMs) {
        const int metHour = localHourOf(temper.wishMetMs);
        if (metHour < 6 || metHour > 21)
            return std::nullopt;
    }
    if (temper.energy <= 0.3)
        return Want::rest;
    if (night)
        return Want::quiet;
    if (temper.touchedMs > 0 && ms - temper.touchedMs > untouchedMs)
        return Want::attention;
    if (temper.energy >= 0.72 && temper.mischief >= 0.55)
        return Want::play;
    return std::nullopt;
}

int asksPerDay(std::int64_t asked, std::int64_t granted)
{
    if (asked < 3)
        return 3;
    const double share = clampTo(static_cast<double>(granted) / static_cast<double>(asked), 0.0, 1.0);
    return 1 + static_cast<int>(roundHalfAway(3.0 * share));
}

bool mayAsk(const PetMemory& memory, std::int64_t ms)
{
    const std::int64_t day = localDayOf(ms);
    const std::int64_t asked = memory.countOver(Moment::asked, day - 1, 7);
    const std::int64_t granted = memory.countOver(Moment::wishGranted, day - 1, 7);
    return memory.count(Moment::asked, day) < asksPerDay(asked, granted);
}

}
