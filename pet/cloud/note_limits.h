#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// What an inbox note may hold: the program reads notes by these, and the server refuses
// notes beyond them, so no sender can fill an inbox with what no reader takes.
namespace pemmo::notes {

inline constexpr std::array<std::string_view, 15> kinds { "hello", "heart", "wave", "laugh", "yawn", "cheer", "gift",
    "poke", "raspberry", "tickle", "snowball", "boo", "rps", "potato", "popped" };
inline constexpr std::size_t maxNameUnits = 40;
inline constexpr std::int64_t maxChain = 1000;
inline constexpr std::size_t maxSeenUids = 20;
inline constexpr std::size_t maxUidBytes = 128;
inline constexpr std::size_t maxMoveBytes = 16;
inline constexpr std::size_t maxInviteBytes = 32;
inline constexpr std::size_t maxSeenBytes = (maxUidBytes + 1) * maxSeenUids;
inline constexpr std::size_t maxPetBytes = 64;
inline constexpr std::size_t maxFindBytes = 64;

}
