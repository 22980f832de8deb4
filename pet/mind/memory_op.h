#pragma once

#include "pet/core/moment.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// One change to a pet's memory. Replaying the same operations in the same order
// on two copies of a memory moves both alike.
struct MemoryOp {
    static constexpr int chosenMoment = -1;
    static constexpr int releasedMoment = -2;

    int moment = 0; // a Moment index, or chosenMoment / releasedMoment
    std::int64_t atMs = 0;
    double strength = 1.0;

    bool operator==(const MemoryOp&) const = default;

    // A [moment, atMs, strength] triple; strength 1.0 when the list has only two
    // numbers. Nothing for any other shape or a non-finite number.
    [[nodiscard]] static std::optional<MemoryOp> fromList(const nlohmann::ordered_json& list);
    nlohmann::ordered_json toList() const;

    // The JSON text of a list of triples, in order.
    static std::string encodeList(const std::vector<MemoryOp>& ops);
    // The readable triples of such a text; unreadable entries are skipped, and a
    // text that is not a JSON list gives none.
    [[nodiscard]] static std::vector<MemoryOp> decodeList(std::string_view text);
};

}
