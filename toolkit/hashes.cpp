#include "toolkit/hashes.h"

#include <QString>

#include <algorithm>

namespace pemmo {

namespace {

// Hands each UTF-16 code unit of the UTF-8 text to `take`. ASCII text, the usual case
// (ids), is its own UTF-16 and needs no converted copy.
template<typename Take>
void forEachUtf16Unit(std::string_view utf8, Take take)
{
    const bool ascii
        = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (const char c : utf8)
            take(static_cast<char16_t>(c));
        return;
    }
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const QChar unit : text)
        take(unit.unicode());
}

}

std::uint32_t idHash31(std::string_view utf8)
{
    std::uint64_t h = 0;
    forEachUtf16Unit(utf8, [&](char16_t unit) { h = (h * 31 + unit) % 2'147'483'648ull; });
    return static_cast<std::uint32_t>(h);
}

std::uint32_t fnv1a32Utf16(std::string_view utf8)
{
    std::uint32_t h = 2'166'136'261u;
    forEachUtf16Unit(utf8, [&](char16_t unit) {
        h ^= unit;
        h *= 16'777'619u;
    });
    return h;
}

}
