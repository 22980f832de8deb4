/*
 * Moves a pet's slow moods through time and converts them to and from stored entries. Each change
 * copies the temper and returns the copy, so a caller must keep the result. Advancing splits the
 * time since the last advance into on-screen and resting parts and lets each mood approach its
 * target exponentially, then adds the effect of a touch. The descriptions, neglect and greeting
 * are worked out from the stored values on request.
 */
#include "pet/mind/temper.h"

#include "toolkit/local_day.h"
#include "toolkit/numbers.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

constexpr std::int64_t greetAfterMs = 21'600'000; // 6 h away
constexpr double neglectRampMs = 345'600'000; // 4 days

std::int64_t intEntry(const ValueMap& map, std::string_view key, std::int64_t fallback)
{
    const Value& value = map[key];
    if (value.isInt())
        return *value.asInt();
    // A whole number may come back from storage as a double, so it is truncated rather than
    // rejected.
    if (value.isDouble())
        return truncateToInt(*value.asNumber()).value_or(fallback);
    return fallback;
}

// A stored time, day or count; 0 when it lies outside the span of its kind.
std::int64_t storedEntry(const ValueMap& map, std::string_view key, Stored kind)
{
    return storedAs(kind, intEntry(map, key, 0)).value_or(0);
}

// A finite number out of range is clamped, so a stored energy of 3 loads as 1; a non-finite one or
// another type gives the fallback.
double doubleEntry(const ValueMap& map, std::string_view key, double fallback, double lo, double hi)
{
    const Value& value = map[key];
    if (!value.isNumber())
        return fallback;
    const double number = *value.asNumber();
    return std::isfinite(number) ? clampTo(number, lo, hi) : fallback;
}

}

Temper Temper::advanced(std::int64_t ms, bool touched, double activeSeconds) const
{
    Temper next = *this;
    // The first advance has no earlier time to measure from, so it counts as no time passed.
    const std::int64_t from = atMs != 0 ? atMs : ms;
    // A clock set back gives zero elapsed time instead of moods running in reverse.
    const double elapsed = static_cast<double>(std::max<std::int64_t>(0, ms - from)) / 1000.0;
    const double givenActive = finiteOr(activeSeconds, 0.0);
    const double active = clampTo(givenActive, 0.0, elapsed);
    const double rest = elapsed - active;

    double e = energy;
    // Energy sinks towards 0.25 on screen with a 20-minute time constant: from 1.0 it is about
    // 0.53 after 20 minutes. Rest is applied afterwards and pulls it back towards 1 with a
    // 12-minute constant.
    if (active > 0)
        e = 0.25 + (e - 0.25) * std::exp(-active / 1'200.0);
    if (rest > 0)
        e = 1.0 + (e - 1.0) * std::exp(-rest / 720.0);
    if (touched)
        e -= 0.015;
    next.energy = clampTo(e, 0.25, 1.0);

    double b = bond;
    // The time constant is 21 days, so an untouched bond of 0.5 falls to about 0.18 in that time.
    if (elapsed > 0)
        b *= std::exp(-elapsed / 1'814'400.0);
    if (touched)
        b = std::min(1.0, b + 0.02);
    next.bond = clampTo(b, 0.0, 1.0);

    double m = mischief;
    // Mischief builds only on screen, from 0 to about 0.63 in ten minutes; time away leaves it
    // unchanged.
    if (active > 0)
        m = 1.0 + (m - 1.0) * std::exp(-active / 600.0);
    if (touched)
        m = std::max(0.0, m - 0.4);
    next.mischief = clampTo(m, 0.0, 1.0);

    double s = spark;
    // The old spark fades before the touch is added. Two touches in quick succession reach about
    // 0.7, enough for "Wound up", while a single one from zero gives 0.35.
    if (elapsed > 0)
        s *= std::exp(-elapsed / 25.0);
    if (touched)
        s += 0.35;
    next.spark = clampTo(s, 0.0, 1.0);

    if (active > 0) {
        const int hour = localHourOf(ms);
        // Hours 22 to 5 pull towards night owl and the others away from it, over a two-hour
        // constant. The hour at the end of the span stands for all of its on-screen time.
        const double target = (hour < 6 || hour > 21) ? 1.0 : 0.0;
        next.night = clampTo(target + (night - target) * std::exp(-active / 7'200.0), 0.0, 1.0);
    }

    // Tests the given seconds, not the clamped ones, so a first advance with no elapsed time still
    // marks the pet as seen.
    if (givenActive > 0)
        next.seenMs = ms;
    if (touched)
        next.touchedMs = ms;
    next.atMs = ms;
    if (bornMs == 0)
        next.bornMs = ms;
    return next;
}

Temper Temper::withBondKept(double factor) const
{
    Temper next = *this;
    next.bond = clampTo(bond * finiteOr(factor, 1.0), 0.0, 1.0);
    return next;
}

Temper Temper::visited(std::int64_t ms) const
{
    const std::int64_t day = localDayOf(ms);
    if (day == visitDay)
        return *this;
    Temper next = *this;
    // Only the very next local day extends the streak; a skipped day, or a day earlier than the
    // last visit, starts again at 1.
    next.streakDays = day == visitDay + 1 ? streakDays + 1 : 1;
    next.visitDay = day;
    return next;
}

Temper Temper::withKeepsakes(std::int64_t bits) const
{
    Temper next = *this;
    next.keepsakes = keepsakes | bits;
    return next;
}

Temper Temper::wishMet(std::int64_t ms) const
{
    Temper next = *this;
    next.bond = clampTo(bond + 0.1, 0.0, 1.0);
    next.wishMetMs = ms;
    return next;
}

Temper Temper::spentMischief() const
{
    Temper next = *this;
    next.mischief = 0.15;
    return next;
}

double Temper::neglect(std::int64_t ms) const
{
    // A pet that was never touched does not count as neglected. Three days after a touch the
    // result is (3 - 1) / 4 = 0.5.
    if (touchedMs == 0 || ms - touchedMs <= msPerDay)
        return 0.0;
    return clampTo(static_cast<double>(ms - touchedMs - msPerDay) / neglectRampMs, 0.0, 1.0);
}

std::string_view Temper::describe(std::int64_t ms) const
{
    // The first match wins, so the order ranks the moods: a wound-up pet is never called sleepy. A
    // time of 0 skips the neglect test.
    if (spark > 0.55)
        return "Wound up";
    if (ms != 0 && neglect(ms) > 0.6)
        return "Wants you";
    if (mischief > 0.75)
        return "Restless";
    if (energy < 0.4)
        return "Sleepy";
    if (bond > 0.7)
        return "Devoted";
    if (mischief > 0.5)
        return "Fidgety";
    if (energy > 0.85 && bond > 0.35)
        return "Delighted";
    if (energy > 0.85)
        return "Wide awake";
    if (bond > 0.4)
        return "Fond of you";
    if (energy < 0.6)
        return "Winding down";
    return "Settled";
}

bool Temper::shouldGreet(std::int64_t ms) const
{
    // A pet not yet seen has no absence to measure, so it is not greeted here.
    return seenMs != 0 && ms - seenMs >= greetAfterMs;
}

std::string Temper::toString() const
{
    return QStringLiteral("Temper(energy: %1, bond: %2, mischief: %3)")
        .arg(energy, 0, 'f', 2)
        .arg(bond, 0, 'f', 2)
        .arg(mischief, 0, 'f', 2)
        .toStdString();
}

ValueMap Temper::toMap() const
{
    // These keys must match the ones fromMap reads. No favourite is stored as an empty text, and
    // feelings are not among the entries.
    return {
        { "temperBorn", bornMs },
        { "temperNight", night },
        { "temperKeepsakes", keepsakes },
        { "temperWishMet", wishMetMs },
        { "temperVisitDay", visitDay },
        { "temperStreak", streakDays },
        { "temperVisitAt", visitAtMs },
        { "temperEnergy", energy },
        { "temperBond", bond },
        { "temperMischief", mischief },
        { "temperSpark", spark },
        { "temperAt", atMs },
        { "temperSeen", seenMs },
        { "temperTouched", touchedMs },
        { "temperFavourite", favourite ? enumName(*favourite) : std::string_view {} },
        { "temperFavouriteScore", favouriteScore },
        { "temperRareAt", rareAtMs },
    };
}

Temper Temper::fromMap(const ValueMap& map)
{
    constexpr double huge = 1e300;
    Temper t;
    t.bornMs = storedEntry(map, "temperBorn", Stored::timeMs);
    t.night = doubleEntry(map, "temperNight", 0.5, 0.0, 1.0);
    // Keepsakes are a bit set, so they skip the range check that times, days and counts go
    // through.
    t.keepsakes = intEntry(map, "temperKeepsakes", 0);
    t.wishMetMs = storedEntry(map, "temperWishMet", Stored::timeMs);
    t.visitDay = storedEntry(map, "temperVisitDay", Stored::day);
    t.streakDays = storedEntry(map, "temperStreak", Stored::count);
    t.visitAtMs = storedEntry(map, "temperVisitAt", Stored::timeMs);
    t.energy = doubleEntry(map, "temperEnergy", 1.0, 0.25, 1.0);
    t.bond = doubleEntry(map, "temperBond", 0.0, 0.0, 1.0);
    t.mischief = doubleEntry(map, "temperMischief", 0.0, 0.0, 1.0);
    t.spark = doubleEntry(map, "temperSpark", 0.0, 0.0, 1.0);
    t.atMs = storedEntry(map, "temperAt", Stored::timeMs);
    t.seenMs = storedEntry(map, "temperSeen", Stored::timeMs);
    t.touchedMs = storedEntry(map, "temperTouched", Stored::timeMs);
    if (const std::string* name = map["temperFavourite"].asText())
        t.favourite = enumNamed<EyeGesture>(*name);
    t.favouriteScore = doubleEntry(map, "temperFavouriteScore", 0.0, -huge, huge);
    t.rareAtMs = storedEntry(map, "temperRareAt", Stored::timeMs);
    return t;
}

}
