#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pemmo {

// What a trick turn or a praise came to: whether it was an offer (for a turn) or
// a newly learned trick (for a praise), and which trick.
struct TrickResult {
    bool flag = false;
    std::string trick;

    bool operator==(const TrickResult&) const = default;
};

// The tricks of one pet: now and then it performs a learned trick or offers a new
// one; praise soon after an offer counts, and a trick praised 4 times on at least
// 2 different days is learned for good.
struct Tricks {
    static constexpr std::array<std::string_view, 5> names { "spin", "hop", "wiggle", "flip", "wave" };
    static constexpr std::int64_t turnGapMs = 1'200'000;
    static constexpr std::int64_t praiseWindowMs = 8'000;

    std::map<std::string, std::int64_t, std::less<>> praised;
    std::map<std::string, std::set<std::int64_t>, std::less<>> days;
    std::vector<std::string> learned; // in the order learned
    std::optional<std::string> offered; // not stored
    std::int64_t offeredAt = 0; // not stored
    std::int64_t lastOfferAt = 0;
    std::int64_t offers = 0;

    bool operator==(const Tricks&) const = default;

    // A turn at ms with two random numbers in 0..1: none, or (offer?, trick).
    std::optional<TrickResult> turn(std::int64_t ms, double r1, double r2);
    // Praise at ms on a local day: none, or (learned now?, trick).
    std::optional<TrickResult> praise(std::int64_t ms, std::int64_t localDay);

    bool hasLearned(std::string_view trick) const;

    std::string encode() const;
    // Reads parts in order while they have the right shape; the first part of a
    // wrong shape ends the reading and leaves the rest empty.
    static Tricks decode(std::string_view text);
    // The learned list of a stored text; empty when unreadable.
    static std::vector<std::string> learnedOf(std::string_view text);
};

}
