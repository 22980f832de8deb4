#pragma once

#include "pet/mind/memory_op.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

struct PetMemory;

// What another device's copy of a pet may bring and still be a life the pet could have
// lived; a copy that brings more is refused whole, so nothing of it reaches this pet.
namespace syncbounds {

// Other devices of one account read in one sync; a person has a few computers.
inline constexpr std::size_t mostDevices = 20;
// Letters of a document's pet id or of a device id.
inline constexpr std::size_t longestId = 64;

// Whether the id is one this program makes for a pet: a style id, or "custom:" and a
// custom document's pet id.
[[nodiscard]] bool isPetId(std::string_view id);
// Whether the id is one a device takes: letters, digits, '-' and '_'.
[[nodiscard]] bool isDeviceId(std::string_view id);

// Why another device's copy of a pet cannot be taken in; nothing when it can. `theirs` is
// its memory, `theirBornMs` its birth (0: not set), `newOps` its operations not yet taken
// in, `ours` this computer's memory of the pet (none when the copy comes in whole). Only
// what would come in is judged: into a pet this computer has, the new operations and the
// birth; a copy that comes in whole, all of it.
[[nodiscard]] std::optional<std::string> refusalOf(const PetMemory& theirs, std::int64_t theirBornMs,
    const std::vector<MemoryOp>& newOps, const PetMemory* ours, std::int64_t nowMs);

}

}
