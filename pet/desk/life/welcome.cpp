#include "pet/desk/life/welcome.h"

#include "toolkit/local_day.h"
#include "toolkit/numbers.h"

#include <algorithm>

namespace pemmo {

namespace {

constexpr std::int64_t minuteMs = 60'000;
// Absences shorter than this are no absence at all.
constexpr std::int64_t noticedMs = 5 * minuteMs;
// Below this a short absence earns a glance at most, from here a hello.
constexpr std::int64_t helloMs = 20 * minuteMs;
// From two hours away the pet runs up to the user, unless it is night.
constexpr std::int64_t runMs = 120 * minuteMs;
// From three days away it sulks first.
constexpr std::int64_t sulkAfterMs = 3 * msPerDay;
// A quarter of the rolls takes one day off the finds.
constexpr double fewerDaysBelow = 0.25;

bool isNight(int hour)
{
    return hour >= 23 || hour < 5;
}

// How many days of finds the absence is worth.
int daysOf(std::int64_t gapMs, double roll)
{
    const int days = static_cast<int>(std::clamp<std::int64_t>(gapMs / msPerDay, 1, 3));
    return roll < fewerDaysBelow ? days - 1 : days;
}

// A longer sulk for a warier pet, a shorter one for a fonder one.
std::int64_t sulkMsFor(double glow, double wary)
{
    const double ms = roundHalfAway(finiteOr(2500 * wary + 4000 - 1500 * glow, 4000));
    return static_cast<std::int64_t>(std::clamp(ms, 2500.0, 6500.0));
}

}

Welcome Welcome::pick(std::int64_t gapMs, bool firstToday, int hour, double glow, double roll, double wary)
{
    const bool night = isNight(hour);
    if (gapMs < noticedMs)
        return {};
    if (gapMs < msPerDay) {
        if (firstToday)
            return { .kind = WelcomeKind::morning, .run = gapMs >= runMs && !night };
        if (gapMs >= runMs && !night)
            return { .kind = WelcomeKind::runUp, .run = true };
        if (gapMs < helloMs)
            return roll < glanceChance(glow, wary) ? Welcome { .kind = WelcomeKind::glance } : Welcome {};
        return { .kind = WelcomeKind::hello };
    }
    if (gapMs < sulkAfterMs)
        return { .kind = WelcomeKind::overjoyed, .run = !night, .days = daysOf(gapMs, roll) };
    return { .kind = WelcomeKind::sulk, .run = !night, .days = daysOf(gapMs, roll), .sulkMs = sulkMsFor(glow, wary) };
}

double Welcome::glanceChance(double glow, double wary)
{
    return clampTo(0.4 * glow + 0.3 - 0.2 * wary, 0.1, 0.7);
}

bool Welcome::firstToday(std::int64_t storedDay, std::int64_t nowMs, int hour)
{
    return storedDay != localDayOf(nowMs) && hour >= 5;
}

std::string Welcome::findsLine(std::span<const std::string_view> glyphs)
{
    std::string line = "🎁";
    for (const std::string_view glyph : glyphs) {
        line += ' ';
        line += glyph;
    }
    return line;
}

}
