#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Typed reads of the mind's stored JSON texts: a value is taken only when it has
// the expected type and, for numbers, is finite and fits.
namespace pemmo::jsonread {

using Json = nlohmann::ordered_json;

// The parsed text, or nothing when it is not JSON.
[[nodiscard]] std::optional<Json> parse(std::string_view text);

// A finite number, truncated toward zero; nothing for any other value.
[[nodiscard]] std::optional<std::int64_t> intOf(const Json& value);
// A finite number; nothing for any other value.
[[nodiscard]] std::optional<double> doubleOf(const Json& value);
// The member of an object, or nullptr when the object lacks it or is no object.
const Json* member(const Json& object, std::string_view key);

std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback);
double doubleOr(const Json& object, std::string_view key, double fallback);

}
