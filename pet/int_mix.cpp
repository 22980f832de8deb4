/*
 * Hashes text with 32-bit FNV-1a, XOR before multiply, wrapping on overflow; empty text returns
 * the starting value.
 */
#include "pet/int_mix.h"

#include <QString>

namespace pemmo {

std::uint32_t fnv1a32Utf16(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::uint32_t h = 2'166'136'261u;
    for (const QChar unit : text) {
        h ^= unit.unicode();
        h *= 16'777'619u;
    }
    return h;
}

}
