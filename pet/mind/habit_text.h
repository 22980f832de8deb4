#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pemmo {

// Pieces of the desk's habit texts (comma lists of fields joined by ":" or "|").

// The text cut at every separator; an empty text gives one empty part.
inline std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// A whole decimal integer with an optional minus sign; nothing for anything else,
// including blanks, a plus sign, fractions and values beyond 64 bits.
[[nodiscard]] inline std::optional<std::int64_t> parseWholeInt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc {} || ptr != end)
        return std::nullopt;
    return value;
}

}
