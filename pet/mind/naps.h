#pragma once

#include <cstdint>
#include <string_view>

namespace pemmo {

// When a pet naps: one possible window in every 50-minute slot, the same for the
// same pet and time on every run, more likely and longer for a sleepy temperament
// or a tired pet.
namespace naps {

inline constexpr std::int64_t slotMs = 3'000'000;

// The slot that `ms` (since the epoch) falls in.
[[nodiscard]] std::int64_t slotOf(std::int64_t ms);

// One slot's nap window, ms since the epoch: from `startMs` up to `endMs`; empty in a slot
// without a nap.
struct Window {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;

    [[nodiscard]] bool contains(std::int64_t ms) const { return startMs <= ms && ms < endMs; }
    bool operator==(const Window&) const = default;
};

// The nap window of slot `slot`. `temperament` is the profile's temperament name; energy
// 0..1; rate is the profile's pace, read within 0.6..1.4.
[[nodiscard]] Window windowOf(std::string_view temperament, std::int64_t slot, std::string_view petId, double energy,
    double rate);

// Whether the pet is inside its nap window at ms.
bool asleep(std::string_view temperament, std::int64_t ms, std::string_view petId, double energy, double rate);

// The nap chance base and length factor of a temperament.
struct NapTraits {
    double chance = 0.5;
    double length = 1.0;

    bool operator==(const NapTraits&) const = default;
};
NapTraits traitsOf(std::string_view temperament);

}

}
