#include "toolkit/json_read.h"

#include "toolkit/numbers.h"

#include <cmath>
#include <limits>

namespace pemmo::jsonread {

std::optional<Json> parse(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> intOf(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return truncateToInt(value.get<double>());
    return std::nullopt;
}

std::optional<double> doubleOf(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback)
{
    const Json* value = member(object, key);
    return value ? intOf(*value).value_or(fallback) : fallback;
}

double doubleOr(const Json& object, std::string_view key, double fallback)
{
    const Json* value = member(object, key);
    return value ? doubleOf(*value).value_or(fallback) : fallback;
}

}
