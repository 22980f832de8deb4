/*
 * Turns memory operations into JSON triples and back, singly or as a whole list. Reading a list
 * passes every entry through the single reader, so a broken entry costs only itself.
 */
#include "pet/mind/memory_op.h"

#include "toolkit/json_read.h"
#include "toolkit/numbers.h"

#include <limits>

namespace pemmo {

std::optional<MemoryOp> MemoryOp::fromList(const nlohmann::ordered_json& list)
{
    if (!list.is_array() || list.size() < 2)
        return std::nullopt;
    const auto moment = jsonread::intOf(list[0]);
    const auto atMs = jsonread::intOf(list[1]);
    // The moment is checked against the range of int before it is narrowed, because the cast could
    // turn a huge number into a valid index. Unknown indexes within that range still pass.
    if (!moment || !atMs || !storedAs(Stored::timeMs, *atMs) || *moment < std::numeric_limits<int>::min()
        || *moment > std::numeric_limits<int>::max())
        return std::nullopt;
    // A missing strength means 1.0, but one that is present and unreadable refuses the whole
    // operation. Elements after the third are ignored.
    double strength = 1.0;
    if (list.size() >= 3) {
        const auto given = jsonread::doubleOf(list[2]);
        if (!given)
            return std::nullopt;
        strength = *given;
    }
    return MemoryOp { static_cast<int>(*moment), *atMs, strength };
}

nlohmann::ordered_json MemoryOp::toList() const
{
    return nlohmann::ordered_json::array({ moment, atMs, strength });
}

std::string MemoryOp::encodeList(const std::vector<MemoryOp>& ops)
{
    auto list = nlohmann::ordered_json::array();
    for (const MemoryOp& op : ops)
        list.push_back(op.toList());
    return list.dump();
}

std::vector<MemoryOp> MemoryOp::decodeList(std::string_view text)
{
    std::vector<MemoryOp> ops;
    const auto parsed = jsonread::parse(text);
    if (!parsed || !parsed->is_array())
        return ops;
    for (const auto& entry : *parsed) {
        if (const auto op = fromList(entry))
            ops.push_back(*op);
    }
    return ops;
}

}
