/*
 * Derives a pet's nap window for a slot from hashes of the slot number and pet id, shaped by
 * temperament, energy and rate. A time is first turned into its slot, then the window of that slot
 * is computed and tested against the time. Nothing is stored, so callers must pass the same energy
 * and rate to get the same window again.
 */
#include "pet/mind/naps.h"

#include "toolkit/hashes.h"
#include "toolkit/numbers.h"

#include <array>
#include <cmath>

namespace pemmo::naps {

namespace {

struct NapRow {
    std::string_view temperament;
    NapTraits traits;
};

constexpr std::array<NapRow, 9> napTable { {
    { "sleepy", { 0.8, 1.5 } },
    { "dreamy", { 0.65, 1.3 } },
    { "calm", { 0.6, 1.1 } },
    { "gentle", { 0.6, 1.1 } },
    { "friendly", { 0.5, 1.0 } },
    { "affectionate", { 0.5, 1.0 } },
    { "proud", { 0.45, 1.0 } },
    { "curious", { 0.4, 0.8 } },
    { "playful", { 0.3, 0.7 } },
} };

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

}

NapTraits traitsOf(std::string_view temperament)
{
    for (const NapRow& row : napTable) {
        if (row.temperament == temperament)
            return row.traits;
    }
    // An unknown temperament gets the default traits, chance 0.5 and length 1.0.
    return {};
}

std::int64_t slotOf(std::int64_t ms)
{
    return floorDiv(ms, slotMs);
}

Window windowOf(std::string_view temperament, std::int64_t slot, std::string_view petId, double energy, double rate)
{
    const NapTraits traits = traitsOf(temperament);
    energy = finiteOr(energy, 1.0);
    rate = finiteOr(rate, 1.0);
    const std::uint32_t seed = fnv1a32Utf16(petId);
    const std::uint32_t g = mix32(static_cast<std::uint32_t>(slot) ^ seed);
    // Each k gives its own repeatable draw: 1 decides whether there is a nap, 2 its length and 3
    // its place.
    const auto frac = [g](std::uint32_t k) { return mixFraction((k * 2'654'435'761u) ^ g); };

    // Low energy raises the chance. A sleepy pet at energy 0.2 reaches 0.8 + 0.32 = 1.12, cut to
    // 0.95.
    const double chance = clampTo(traits.chance + (0.6 - energy) * 0.8, 0.08, 0.95);
    if (frac(1) >= chance)
        return {};
    double minutes = (4.0 + 12.0 * frac(2)) * traits.length;
    if (energy < 0.45)
        minutes *= 1.4;
    // A sleepy, tired pet with a length draw of 0.5 has 10 * 1.5 * 1.4 = 21 minutes, and rate 1.4
    // shortens that to 15.
    minutes = clampTo(minutes / clampTo(rate, 0.6, 1.4), 3.0, 40.0);
    const auto length = static_cast<std::int64_t>(roundHalfAway(minutes * 60'000.0));
    // A nap of at most 40 minutes leaves room in the 50-minute slot, so the window never crosses
    // into the next one and one slot is enough to test.
    const std::int64_t start
        = slot * slotMs + static_cast<std::int64_t>(roundHalfAway(frac(3) * static_cast<double>(slotMs - length)));
    return { start, start + length };
}

bool asleep(std::string_view temperament, std::int64_t ms, std::string_view petId, double energy, double rate)
{
    return windowOf(temperament, slotOf(ms), petId, energy, rate).contains(ms);
}

}
