/*
 * Converts between parsed JSON and channel values by walking the tree recursively, one call per
 * element, so stack use follows the nesting depth. Texts read through jsonread::parse are bounded
 * by its depth limit; neither function here checks depth itself. The two directions are not exact
 * inverses, since values without a counterpart become null.
 */
#include "toolkit/json_value.h"

#include <cmath>
#include <limits>

namespace pemmo {

using jsonread::Json;

Value valueFromJson(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return json.get<std::int64_t>();
    case Json::value_t::number_unsigned:
        // The parser reads every non-negative integer as unsigned.
        if (json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(json.get<std::uint64_t>());
        // Above 9223372036854775807 the integer no longer fits, so it becomes a double and may be
        // rounded: 9223372036854775809 reads as 9223372036854775808.0.
        return static_cast<double>(json.get<std::uint64_t>());
    case Json::value_t::number_float: {
        const double number = json.get<double>();
        return std::isfinite(number) ? Value(number) : Value();
    }
    case Json::value_t::string:
        return json.get<std::string>();
    case Json::value_t::array: {
        ValueList list;
        for (const Json& element : json)
            list.push_back(valueFromJson(element));
        return list;
    }
    case Json::value_t::object: {
        ValueMap::Entries entries;
        entries.reserve(json.size());
        for (const auto& [key, element] : json.items())
            entries.emplace_back(key, valueFromJson(element));
        return ValueMap::fromEntries(std::move(entries));
    }
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded:
        return {};
    }
    return {};
}

Json jsonFromValue(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::boolean:
        return *value.asBool();
    case Value::Kind::integer:
        return *value.asInt();
    case Value::Kind::real: {
        const double number = *value.asNumber();
        // JSON has no spelling for NaN or infinity, so those become null.
        return std::isfinite(number) ? Json(number) : Json();
    }
    case Value::Kind::text:
        return *value.asText();
    case Value::Kind::list: {
        Json list = Json::array();
        for (const Value& element : *value.asList())
            list.push_back(jsonFromValue(element));
        return list;
    }
    case Value::Kind::map: {
        Json map = Json::object();
        // Assigning by key leaves one member per key; ordered_json searches the members already
        // there each time, so the cost grows with the square of the map's size.
        for (const auto& [key, element] : *value.asMap())
            map[key] = jsonFromValue(element);
        return map;
    }
    case Value::Kind::null:
    case Value::Kind::bytes:
    case Value::Kind::float32s:
        return {};
    }
    return {};
}

}
