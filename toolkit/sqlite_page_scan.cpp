/*
 * Reads rows straight from an SQLite database file, without the library and without walking any
 * table's tree. The scan maps the file, takes the page size from its header, collects the free
 * pages and then tries every other page as a table leaf. Each cell goes from payloadOf, which
 * joins its overflow pages, to recordOf and cellOf, which decode it. Rows of all tables with the
 * wanted number of columns come out together, the schema table's included, so the caller must tell
 * them apart. Damaged cells and pages are skipped, and a write-ahead log beside the file is not
 * read.
 */
#include "toolkit/sqlite_page_scan.h"

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_set>

namespace pemmo {

namespace {

// The file format's numbers (sqlite.org/fileformat2.html).
constexpr std::size_t headerBytes = 100;
constexpr std::size_t defaultPageSize = 4096;
constexpr std::uint8_t tableLeafPage = 0x0d;
constexpr std::size_t leafHeaderBytes = 8;
constexpr std::size_t overflowLinkBytes = 4;
constexpr int longestVarint = 9;

using Bytes = std::span<const unsigned char>;

// The caller makes sure that `width` bytes exist at `at`; the result holds four at most.
std::uint32_t bigEndian(Bytes bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// A variable-length integer at `at`; moves `at` past it. Nothing when it runs past `end`.
std::optional<std::uint64_t> varint(Bytes bytes, std::size_t& at, std::size_t end)
{
    std::uint64_t value = 0;
    for (int i = 0; i < longestVarint; ++i) {
        if (at >= end)
            return std::nullopt;
        const unsigned char byte = bytes[at++];
        // The ninth byte gives all its eight bits, making 8 * 7 + 8 = 64. Shorter ones give seven
        // bits a byte: 0x81 0x00 is 1, then 1 * 128 + 0 = 128.
        if (i == longestVarint - 1)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

struct FileShape {
    std::size_t pageSize = defaultPageSize;
    std::size_t usable = defaultPageSize;
    // The pages read: those within the scan's bound.
    std::size_t pageCount = 0;
    // The longest record kept.
    std::size_t rowBytes = 0;
};

// `file` holds the bytes within the scan's bound.
FileShape shapeOf(Bytes file, std::size_t rowBytes)
{
    FileShape shape;
    // The sixteen bytes compared include the literal's closing zero. A file without this header is
    // still scanned, with the default page size.
    if (file.size() >= headerBytes && std::memcmp(file.data(), "SQLite format 3", 16) == 0) {
        const std::uint32_t stored = bigEndian(file, 16, 2);
        // 65536 does not fit the two-byte field, so the format stores it as 1.
        const std::size_t size = stored == 1 ? 65536 : stored;
        if (size >= 512 && size <= 65536 && std::has_single_bit(size)) {
            shape.pageSize = size;
            const std::size_t reserved = file[20];
            // Each page may end in reserved bytes that hold no content: 4096 with 32 reserved
            // leaves 4064. Page offsets still go by the full size.
            shape.usable = size > reserved + 480 ? size - reserved : size;
        }
    }
    if (shape.usable != shape.pageSize && shape.usable < 480)
        shape.usable = shape.pageSize;
    // Rounds down, so a page cut off by the end of the file or by the bound is left out.
    shape.pageCount = file.size() / shape.pageSize;
    shape.rowBytes = rowBytes;
    return shape;
}

Bytes page(Bytes file, const FileShape& shape, std::size_t number)
{
    // Pages count from 1, so page 3 of 4096 bytes starts at 8192. The number must already lie
    // within 1 and pageCount.
    return file.subspan((number - 1) * shape.pageSize, shape.pageSize);
}

// The pages of the free list, as far as its trunk pages can be followed.
std::unordered_set<std::size_t> freePages(Bytes file, const FileShape& shape)
{
    std::unordered_set<std::size_t> free;
    if (file.size() < headerBytes)
        return free;
    std::size_t trunk = bigEndian(file, 32, 4);
    const std::size_t perTrunk = (shape.usable - 8) / 4;
    // A page already in the set ends the walk, so trunks that link in a circle cannot hold it.
    while (trunk >= 1 && trunk <= shape.pageCount && free.insert(trunk).second) {
        const Bytes bytes = page(file, shape, trunk);
        const std::size_t leaves = bigEndian(bytes, 4, 4);
        // A trunk has two four-byte fields before its list, which leaves room for 1022 numbers in
        // 4096 bytes. A higher count means this is no trunk, and its links are not followed.
        if (leaves > perTrunk)
            break;
        // These numbers are not checked against pageCount: they are only looked up, and one out of
        // range matches no page.
        for (std::size_t i = 0; i < leaves; ++i)
            free.insert(bigEndian(bytes, 8 + 4 * i, 4));
        trunk = bigEndian(bytes, 0, 4);
    }
    return free;
}

// A cell's whole payload: its local part and the overflow chain after it.
std::optional<std::string> payloadOf(Bytes file, const FileShape& shape, Bytes bytes, std::size_t at)
{
    const std::size_t end = shape.usable;
    const std::optional<std::uint64_t> length = varint(bytes, at, end);
    // The second varint is the rowid, read only to get past it. A column that is an alias of the
    // rowid is stored as null, so its value is not in the row. The length is bounded here, before
    // anything is allocated for it.
    if (!length || !varint(bytes, at, end) || *length > file.size() || *length > shape.rowBytes)
        return std::nullopt;
    const std::size_t total = *length;
    // How much of the payload lies on the leaf itself.
    const std::size_t most = shape.usable - 35;
    std::size_t local = total;
    // The split must be the format's own, or the overflow link is read from the wrong place. With
    // 4096 usable bytes, most is 4061 and least 489. A payload of 5000 gives 489 + 4511 % 4092 =
    // 908 bytes here, and the other 4092 fill one overflow page exactly. For 4570 the spread is
    // 4570, over most, so only 489 stay.
    if (total > most) {
        const std::size_t least = (shape.usable - 12) * 32 / 255 - 23;
        const std::size_t spread = least + (total - least) % (shape.usable - 4);
        local = spread <= most ? spread : least;
    }
    if (at + local + (local < total ? overflowLinkBytes : 0) > end)
        return std::nullopt;
    std::string payload(reinterpret_cast<const char*>(bytes.data() + at), local);
    if (local == total)
        return payload;
    std::size_t next = bigEndian(bytes, at + local, overflowLinkBytes);
    for (std::size_t hops = 0; payload.size() < total; ++hops) {
        // Page 0 ends a chain, so meeting it here means the payload is cut short. The hop count
        // bounds a chain that loops.
        if (next < 1 || next > shape.pageCount || hops >= shape.pageCount)
            return std::nullopt;
        const Bytes overflow = page(file, shape, next);
        const std::size_t take = std::min(total - payload.size(), shape.usable - overflowLinkBytes);
        payload.append(reinterpret_cast<const char*>(overflow.data() + overflowLinkBytes), take);
        next = bigEndian(overflow, 0, overflowLinkBytes);
    }
    return payload;
}

std::optional<StoredCell> cellOf(std::uint64_t serialType, const std::string& payload, std::size_t& at)
{
    static constexpr std::size_t intWidths[] = { 0, 1, 2, 3, 4, 6, 8 };
    StoredCell cell;
    std::size_t width = 0;
    // Null takes no bytes, so the cell goes back as constructed and `at` stays.
    if (serialType == 0) {
        return cell;
    } else if (serialType <= 7) {
        width = serialType == 7 ? 8 : intWidths[serialType];
    } else if (serialType == 8 || serialType == 9) {
        // The types 8 and 9 are themselves the values 0 and 1, with nothing stored in the body.
        cell.kind = StoredCell::Kind::integer;
        cell.integer = serialType == 9 ? 1 : 0;
        return cell;
    } else if (serialType >= 12) {
        // Even types are blobs and odd ones text. The division drops the odd one's extra 1, so 16
        // and 17 both mean two bytes.
        width = static_cast<std::size_t>((serialType - 12) / 2);
    } else {
        // Types 10 and 11 have no meaning in a stored record, so the whole record is refused.
        return std::nullopt;
    }
    // `at` never passes the payload's end, as recordOf starts it within and each cell is checked
    // here, so the subtraction cannot wrap.
    if (width > payload.size() - at)
        return std::nullopt;
    if (serialType >= 12) {
        cell.kind = serialType % 2 == 0 ? StoredCell::Kind::blob : StoredCell::Kind::text;
        cell.bytes = payload.substr(at, width);
    } else {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < width; ++i)
            bits = (bits << 8) | static_cast<unsigned char>(payload[at + i]);
        if (serialType == 7) {
            cell.kind = StoredCell::Kind::real;
            cell.real = std::bit_cast<double>(bits);
        } else {
            // Sign-extend from the stored width.
            const int unused = static_cast<int>(64 - 8 * width);
            cell.kind = StoredCell::Kind::integer;
            // The one byte 0xfe is shifted up by 56 and back down with its sign, giving -2. Eight
            // bytes need no shift.
            cell.integer = unused > 0 ? static_cast<std::int64_t>(bits << unused) >> unused : static_cast<std::int64_t>(bits);
        }
    }
    at += width;
    return cell;
}

// A record of exactly `columns` values; nothing for any other.
std::optional<StoredRow> recordOf(const std::string& payload, std::size_t columns)
{
    const Bytes bytes(reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    std::size_t at = 0;
    const std::optional<std::uint64_t> headerSize = varint(bytes, at, payload.size());
    // The header's size counts its own varint, so it cannot be less than the bytes just read.
    if (!headerSize || *headerSize > payload.size() || *headerSize < at)
        return std::nullopt;
    std::vector<std::uint64_t> types;
    while (at < *headerSize) {
        const std::optional<std::uint64_t> type = varint(bytes, at, *headerSize);
        // Stops at the first type too many, so a long header cannot grow the list past `columns`.
        if (!type || types.size() == columns)
            return std::nullopt;
        types.push_back(*type);
    }
    // Rows written before a column was added to their table hold fewer values, and are left out
    // too.
    if (types.size() != columns)
        return std::nullopt;
    StoredRow row;
    std::size_t body = *headerSize;
    for (const std::uint64_t type : types) {
        std::optional<StoredCell> cell = cellOf(type, payload, body);
        if (!cell)
            return std::nullopt;
        row.push_back(std::move(*cell));
    }
    return row;
}

// The rows of one leaf page, with the bytes they hold.
std::size_t scanLeaf(Bytes file, const FileShape& shape, std::size_t number, std::size_t columns, std::vector<StoredRow>& rows)
{
    const Bytes bytes = page(file, shape, number);
    // Page 1 begins with the file header, so its leaf header comes after that. Cell offsets still
    // count from the start of the page.
    const std::size_t top = number == 1 ? headerBytes : 0;
    if (top + leafHeaderBytes > shape.usable || bytes[top] != tableLeafPage)
        return 0;
    const std::size_t cells = bigEndian(bytes, top + 3, 2);
    if (top + leafHeaderBytes + 2 * cells > shape.usable)
        return 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::size_t at = bigEndian(bytes, top + leafHeaderBytes + 2 * i, 2);
        // A cell cannot begin inside the headers or the offset list: with three cells on page 1
        // the first possible place is 100 + 8 + 6 = 114. Only this cell is skipped, not the page.
        if (at < top + leafHeaderBytes + 2 * cells || at >= shape.usable)
            continue;
        const std::optional<std::string> payload = payloadOf(file, shape, bytes, at);
        if (!payload)
            continue;
        if (std::optional<StoredRow> row = recordOf(*payload, columns)) {
            rows.push_back(std::move(*row));
            kept += payload->size();
        }
    }
    return kept;
}

}

PageScan scanTableLeafRows(const QString& path, std::size_t columns, const PageScanBounds& bounds)
{
    PageScan scan;
    QFile file(path);
    // Only a plain file: opening a pipe put in its place would wait for a writer.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return scan;
    // Mapped, not read: only the leaves are wanted, and the pages they lead to.
    const qint64 size = std::min<qint64>(file.size(), std::max<qint64>(bounds.fileBytes, 0));
    // Tells whether the bounds cut the scan short, not whether every page could be decoded.
    scan.isWhole = size == file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return scan;
    const Bytes bytes(mapped, static_cast<std::size_t>(size));
    const FileShape shape = shapeOf(bytes, bounds.rowBytes);
    const std::unordered_set<std::size_t> free = freePages(bytes, shape);
    std::size_t kept = 0;
    for (std::size_t number = 1; number <= shape.pageCount; ++number) {
        // Checked between pages, so the last leaf read may take the total past the bound.
        if (kept >= bounds.totalBytes) {
            scan.isWhole = false;
            break;
        }
        // A freed page can still hold its old rows, which would come back as if they were never
        // deleted.
        if (!free.contains(number))
            kept += scanLeaf(bytes, shape, number, columns, scan.rows);
    }
    // The rows own copies of their bytes, so they outlast the mapping, which ends with `file`.
    return scan;
}

}
