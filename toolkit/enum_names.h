#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pemmo {

// The names of a closed set, declared once per enumeration by specialising this
// with `typeName` and `names` (in declaration order, values counted from 0).
template<typename E>
struct EnumNaming;

// The value's own name ("asleep"); "" for a value outside the set.
template<typename E>
constexpr std::string_view enumName(E value)
{
    const auto& names = EnumNaming<E>::names;
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : std::string_view {};
}

// The enumeration's text form: its type name, a point and the value name ("EyeMood.asleep").
template<typename E>
std::string enumText(E value)
{
    std::string text(EnumNaming<E>::typeName);
    text += '.';
    text += enumName(value);
    return text;
}

// The value with this name; nothing when no value has it.
template<typename E>
[[nodiscard]] constexpr std::optional<E> enumNamed(std::string_view name)
{
    const auto& names = EnumNaming<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// The value whose text form this is; nothing for any other text.
template<typename E>
[[nodiscard]] constexpr std::optional<E> enumFromText(std::string_view text)
{
    constexpr std::string_view typeName = EnumNaming<E>::typeName;
    if (text.size() <= typeName.size() || text.substr(0, typeName.size()) != typeName
        || text[typeName.size()] != '.')
        return std::nullopt;
    return enumNamed<E>(text.substr(typeName.size() + 1));
}

}
