#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace pemmo {

// One value of a row as an SQLite file stores it.
struct StoredCell {
    enum class Kind : std::uint8_t { null, integer, real, text, blob };

    Kind kind = Kind::null;
    std::int64_t integer = 0;
    double real = 0;
    // The bytes of a text or a blob.
    std::string bytes;

    bool operator==(const StoredCell&) const = default;
};

using StoredRow = std::vector<StoredCell>;

// How much of a file a scan reads, and keeps: a damaged file may be of any size.
struct PageScanBounds {
    // Only pages within this many bytes from the start are read (leaves and overflow pages).
    std::int64_t fileBytes = 0;
    // A row whose record is longer is left out.
    std::size_t rowBytes = 0;
    // The scan stops once the rows kept hold this many bytes.
    std::size_t totalBytes = 0;

    bool operator==(const PageScanBounds&) const = default;
};

struct PageScan {
    std::vector<StoredRow> rows;
    // False when the scan stopped at a bound, with pages of the file it did not read.
    bool isWhole = true;
};

// Every row of `columns` values on the table leaf pages of an SQLite file, read straight
// from its pages the way SQLite's recovery reads a damaged file: a leaf counts whether
// or not the tree above it can still be walked, so a damaged root or interior page
// loses none of the rows below it. Pages on the free list are left out (they hold
// deleted rows); so are cells, overflow chains and records that do not hold together.
// The file's page size comes from its header, or is taken as 4096 when the header is
// damaged. Rows come in page order; the same row may come twice from a damaged file.
[[nodiscard]] PageScan scanTableLeafRows(const QString& path, std::size_t columns, const PageScanBounds& bounds);

}
