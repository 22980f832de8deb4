#include "toolkit/hashes.h"

#include <QString>

namespace pemmo {

std::uint32_t idHash31(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::uint64_t h = 0;
    for (const QChar unit : text)
        h = (h * 31 + unit.unicode()) % 2'147'483'648ull;
    return static_cast<std::uint32_t>(h);
}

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
