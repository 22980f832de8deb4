#pragma once

#include "toolkit/prefs_rows.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace pemmo {

// What could still be read from a damaged preferences file.
struct PrefsSalvage {
    PrefMap values;
    // Keys that could not be read; unknown when not even the rows can be counted.
    std::optional<std::int64_t> lost;
    // False when a bound ended the search with part of the file unread.
    bool isWhole = true;
};

// Every key that can still be read from a damaged file, within the read's bounds: first
// what the table's tree still reaches, a scan from the first row up to the damage and
// one from the last row down to it; then every leaf page of the file's first
// `bounds.totalBytes`, for the rows below a damaged root or interior page.
[[nodiscard]] PrefsSalvage salvagePrefs(const QString& path, const PrefsReadBounds& bounds);

}
