/*
 * Works out which keepsakes a temper has earned, checks a requested one against those already
 * stored, and tells how much of a worn one shows at a given moment. Earned keepsakes are bits of
 * one integer, and earning adds bits without clearing any. No state is kept between calls, so the
 * same time and seed give the same visibility.
 */
#include "pet/mind/keepsake.h"

#include "pet/mind/temper.h"
#include "toolkit/hashes.h"

#include <QString>

#include <cmath>

namespace pemmo::keepsake {

namespace {

constexpr std::int64_t weekMs = 604'800'000;
constexpr std::int64_t slotMs = 2'100'000; // 35 minutes
constexpr std::int64_t shortestMs = 180'000; // 3 minutes
constexpr double extraMs = 120'000.0; // up to 2 minutes more
constexpr double fadeMs = 20'000.0;
constexpr double startRoomMs = 1'920'000.0; // slot minus the longest window less its extra

// Plain division rounds towards zero, which would put times just before the epoch into slot 0.
// Here -1 ms lands in slot -1.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

std::int64_t bit(Keepsake keepsake)
{
    return std::int64_t { 1 } << static_cast<int>(keepsake);
}

}

FaceProp propOf(Keepsake keepsake)
{
    switch (keepsake) {
    case Keepsake::sprig: return FaceProp::sprig;
    case Keepsake::heart: return FaceProp::heart;
    case Keepsake::moon: return FaceProp::moon;
    case Keepsake::star: return FaceProp::star;
    case Keepsake::streak: return FaceProp::pennant;
    case Keepsake::habit: return FaceProp::toy;
    case Keepsake::walk: return FaceProp::pebble;
    }
    return FaceProp::none;
}

// Starts from the stored bits, so a keepsake stays earned after its condition has stopped holding,
// such as a bond that falls below 0.7 again.
std::int64_t keepsakesEarned(const Temper& temper, std::int64_t ms)
{
    std::int64_t bits = temper.keepsakes;
    // A birth time of 0 is excluded, since it would read as an age counted from the epoch and
    // grant the sprig at once.
    if (temper.bornMs != 0 && ms - temper.bornMs >= weekMs)
        bits |= bit(Keepsake::sprig);
    if (temper.bond >= 0.7)
        bits |= bit(Keepsake::heart);
    if (temper.night >= 0.72 || temper.night <= 0.28)
        bits |= bit(Keepsake::moon);
    if (temper.rareAtMs != 0)
        bits |= bit(Keepsake::star);
    if (temper.streakDays > 6)
        bits |= bit(Keepsake::streak);
    if (temper.favourite && temper.favouriteScore >= 6)
        bits |= bit(Keepsake::habit);
    return bits;
}

std::optional<Keepsake> wornKeepsake(const Temper& temper, std::string_view name)
{
    const auto keepsake = enumNamed<Keepsake>(name);
    if (!keepsake || (temper.keepsakes & bit(*keepsake)) == 0)
        return std::nullopt;
    return keepsake;
}

double keptAmount(std::int64_t ms, std::int64_t seed)
{
    const std::int64_t slot = floorDiv(ms, slotMs);
    // Each slot takes three consecutive inputs, so neighbouring slots share none: slot 10 draws
    // from 30 to 32, slot 11 from 33 to 35.
    const auto base = static_cast<std::uint32_t>(slot * 3);
    const auto seed32 = static_cast<std::uint32_t>(seed);
    const auto u = [&](std::uint32_t k) { return mixFraction((base + k) ^ seed32); };
    if (u(0) >= 0.5)
        return 0.0;
    const double extra = std::floor(u(1) * extraMs);
    const double length = static_cast<double>(shortestMs) + extra;
    // The extra length is taken off the room for the start, so the window ends inside its slot.
    // With 60,000 ms extra it lasts 240,000 ms and starts by 1,860,000, ending by 2,100,000 at the
    // latest.
    const double start = std::floor((startRoomMs - extra) * u(2));
    const double t = static_cast<double>(ms - slot * slotMs) - start;
    if (t < 0.0 || t >= length)
        return 0.0;
    if (t < fadeMs)
        return t / fadeMs;
    if (length - t < fadeMs)
        return (length - t) / fadeMs;
    return 1.0;
}

std::int32_t stableHash(std::string_view text)
{
    const QString units = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Unsigned arithmetic makes overflow wrap instead of being undefined. "ab" gives 97 * 31 + 98
    // = 3105.
    std::uint32_t h = 0;
    for (const QChar unit : units)
        h = h * 31u + unit.unicode();
    return static_cast<std::int32_t>(h);
}

}
