#pragma once

#include "toolkit/result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one door for JSON text read from storage or from outside: every such text
// passes through `parse`, which refuses texts that are too large or nested too
// deeply, so no stored record or reply can exhaust the stack or the memory of the
// code that walks it. Then typed reads take a value only when it has the expected
// type and, for numbers, is finite and fits.
//
//     const Result<Json> json = jsonread::parse(text);
//     if (!json || !json->is_object())
//         return defaults;  // plus one log line naming json.failure().message
//     const std::int64_t count = jsonread::intIn(*json, "count", 0, maxCount).value_or(0);
//
// Objects keep the order of their keys (so a record written back keeps its
// shape), and are still read in O(n log n) whatever their size.
namespace pemmo::jsonread {

using Json = nlohmann::ordered_json;

// What a text may be: a stored record of ours is far smaller than either.
struct Limits {
    std::size_t maxBytes = 4u * 1024u * 1024u;
    int maxDepth = 64;
};

// The code of every failure: the caller's usual path for an unreadable text.
inline constexpr std::string_view unreadable = "unreadable";

// The parsed text, or a failure ("unreadable") that says why: not JSON, larger
// than `limits.maxBytes` or nested deeper than `limits.maxDepth`.
[[nodiscard]] Result<Json> parse(std::string_view text, Limits limits = {});

// The members of an object text that read whole before the text breaks off or goes
// wrong: every member of a sound object, none when the text is no object or over the
// limits. For salvaging a damaged record.
[[nodiscard]] Json wholeMembers(std::string_view text, Limits limits = {});

// A finite number, truncated toward zero; nothing for any other value.
[[nodiscard]] std::optional<std::int64_t> intOf(const Json& value);
// A finite number; nothing for any other value.
[[nodiscard]] std::optional<double> doubleOf(const Json& value);
// A text; nothing for any other value.
[[nodiscard]] std::optional<std::string> textOf(const Json& value);
// The member of an object, or nullptr when the object lacks it or is no object.
const Json* member(const Json& object, std::string_view key);

// An integer member within [min, max]; nothing when missing, mistyped or out of
// range, so arithmetic on what is stored cannot overflow.
[[nodiscard]] std::optional<std::int64_t> intIn(const Json& object, std::string_view key, std::int64_t min, std::int64_t max);

std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback);
double doubleOr(const Json& object, std::string_view key, double fallback);

}
