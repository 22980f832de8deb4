/*
 * Reads the preferences table into a map within a bound for each value and one for the whole, and
 * decodes each value by the kind stored beside it. `readPrefRows` steps through the rows in order
 * of row id; when SQLite refuses one as too long, it notes that row and starts a new statement
 * behind it. What was left out gathers in a `PrefsSetAside`, which `sayPrefsSetAside` turns into
 * one log line. The statement and column helpers also serve callers that read a table by other
 * queries.
 */
#include "toolkit/prefs_rows.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace pemmo {

namespace {

// The strict comparison lets a new statement go on right behind the last row dealt with.
constexpr const char* rowsAfterSql = "SELECT rowid, key, type, value FROM prefs WHERE rowid > ?1 ORDER BY rowid";
constexpr const char* nextRowSql = "SELECT rowid FROM prefs WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
constexpr const char* keyOfRowSql = "SELECT key FROM prefs WHERE rowid = ?1";
constexpr const char* countAfterSql = "SELECT count(*) FROM prefs WHERE rowid > ?1";
// Named in the log before the rest are counted.
constexpr std::size_t namedAtMost = 5;
constexpr std::int64_t mebibyte = 1024 * 1024;

// The statement that reads rows in order of their row id, from the first after `after`.
SqliteStatement rowsAfter(sqlite3* db, const char* sql, std::int64_t after)
{
    SqliteStatement statement = prepareStatement(db, sql);
    if (statement)
        sqlite3_bind_int64(statement.get(), 1, after);
    return statement;
}

// A list of texts is kept as one blob: each item as a 32-bit little-endian byte
// count and its bytes, so any byte sequence survives unchanged.
[[nodiscard]] std::optional<std::vector<std::string>> decodeTextList(const std::string& blob)
{
    // The bytes 2, 0, 0, 0, 'h', 'i' give the one item "hi". An empty blob is an empty list, while
    // a cut-off count or item makes the whole list unreadable.
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at < blob.size()) {
        // Compared as what remains, since adding a stored size to `at` could overflow where size_t
        // is 32 bits.
        if (blob.size() - at < 4)
            return std::nullopt;
        std::uint32_t size = 0;
        // Through unsigned char, so that a byte of 0x80 or more is not sign-extended into the
        // higher bits.
        for (int i = 0; i < 4; ++i)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(blob[at + i])) << (8 * i);
        at += 4;
        if (blob.size() - at < size)
            return std::nullopt;
        items.emplace_back(blob, at, size);
        at += size;
    }
    return items;
}

// One stored value as the statement's current row holds it in `column`.
StoredCell cellAt(sqlite3_stmt* statement, int column)
{
    StoredCell cell;
    // Asked before the value is fetched, because fetching it as another type may convert it and
    // leave the type undefined.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        cell.kind = StoredCell::Kind::integer;
        cell.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = StoredCell::Kind::real;
        cell.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
        cell.kind = StoredCell::Kind::text;
        cell.bytes = columnBytes(statement, column);
        break;
    case SQLITE_BLOB:
        cell.kind = StoredCell::Kind::blob;
        cell.bytes = columnBytes(statement, column);
        break;
    default:
        break;
    }
    return cell;
}

bool isTooBig(int code)
{
    // The low byte of an extended result code is its primary code.
    return (code & 0xff) == SQLITE_TOOBIG;
}

// The row after `after` did not fit under a value's bound: its id, and its key in `aside`
// when the key itself fits.
std::optional<std::int64_t> setAsideNext(sqlite3* db, std::int64_t after, PrefsSetAside& aside)
{
    // Selects the row id alone, so the value that was too long is not loaded again.
    const SqliteStatement next = rowsAfter(db, nextRowSql, after);
    if (!next || sqlite3_step(next.get()) != SQLITE_ROW)
        return std::nullopt;
    const std::int64_t row = sqlite3_column_int64(next.get(), 0);
    // The helper just binds its number to ?1, which in this query is the row itself. A key that is
    // too long fails this step as well and is only counted.
    const SqliteStatement key = rowsAfter(db, keyOfRowSql, row);
    if (key && sqlite3_step(key.get()) == SQLITE_ROW)
        aside.tooLarge.push_back(columnBytes(key.get(), 0));
    else
        ++aside.unnamed;
    return row;
}

std::int64_t countAfter(sqlite3* db, std::int64_t after)
{
    const SqliteStatement count = rowsAfter(db, countAfterSql, after);
    return count && sqlite3_step(count.get()) == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
}

// "1 value", "2 values".
std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}

void SqliteDatabaseCloser::operator()(sqlite3* db) const
{
    // The v2 close puts off freeing the connection while statements on it are still open, so a
    // statement may outlive this handle.
    sqlite3_close_v2(db);
}

std::int64_t prefKeepingBytes(const std::string& key, const PrefValue& value)
{
    // An integer under a four-byte key counts 4 + 256 = 260 bytes. List items add a string object
    // each, so a list of many empty items still costs something.
    std::int64_t bytes = static_cast<std::int64_t>(key.size()) + PrefsReadBounds::rowKeepingBytes;
    if (const auto* text = std::get_if<std::string>(&value))
        bytes += static_cast<std::int64_t>(text->size());
    else if (const auto* items = std::get_if<std::vector<std::string>>(&value)) {
        for (const std::string& item : *items)
            bytes += static_cast<std::int64_t>(item.size()) + static_cast<std::int64_t>(sizeof(std::string));
    }
    return bytes;
}

void limitPrefLength(sqlite3* db, std::int64_t bytes)
{
    // SQLite takes an int and treats a negative limit as a question that changes nothing, so the
    // number is clamped to at least 0.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(std::clamp<std::int64_t>(bytes, 0, std::numeric_limits<int>::max())));
}

SqliteStatement prepareStatement(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return SqliteStatement(raw);
}

void SqliteStatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

std::string columnBytes(sqlite3_stmt* statement, int column)
{
    // The blob is asked for before its length, the order SQLite advises, and is copied because the
    // pointer does not outlive the next step. A zero-length blob comes as a null pointer and gives
    // an empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return data && size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::optional<PrefValue> decodePrefValue(const std::string& type, const StoredCell& cell)
{
    using Kind = StoredCell::Kind;
    if (type == prefType::integer) {
        if (cell.kind != Kind::integer)
            return std::nullopt;
        return PrefValue(cell.integer);
    }
    if (type == prefType::real) {
        // SQLite cannot hold a NaN and stores NULL for it.
        if (cell.kind == Kind::null)
            return PrefValue(std::numeric_limits<double>::quiet_NaN());
        // A whole number may be held as an integer cell even under the real kind.
        if (cell.kind == Kind::integer)
            return PrefValue(static_cast<double>(cell.integer));
        if (cell.kind != Kind::real)
            return std::nullopt;
        return PrefValue(cell.real);
    }
    if (type == prefType::flag) {
        // Any integer but 0 and 1 is unreadable rather than taken as true.
        if (cell.kind != Kind::integer || (cell.integer != 0 && cell.integer != 1))
            return std::nullopt;
        return PrefValue(cell.integer == 1);
    }
    if (type == prefType::text) {
        // NULL passes as empty text, as `columnBytes` gives no bytes for it. Numbers are refused,
        // not turned into text.
        if (cell.kind != Kind::blob && cell.kind != Kind::text && cell.kind != Kind::null)
            return std::nullopt;
        return PrefValue(cell.bytes);
    }
    if (type == prefType::textList) {
        if (cell.kind != Kind::blob && cell.kind != Kind::null)
            return std::nullopt;
        std::optional<std::vector<std::string>> items = decodeTextList(cell.bytes);
        if (!items)
            return std::nullopt;
        return PrefValue(std::move(*items));
    }
    return std::nullopt;
}

std::optional<PrefValue> decodePrefRow(sqlite3_stmt* statement, int firstColumn)
{
    return decodePrefValue(columnBytes(statement, firstColumn), cellAt(statement, firstColumn + 1));
}

int readPrefRows(sqlite3* db, const PrefsReadBounds& bounds, PrefMap& values, PrefsSetAside& aside)
{
    // One transaction, so the rows read in several statements are of one moment.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlite3_extended_errcode(db);
    // Set before the first row is read, so an oversized row fails its step with SQLITE_TOOBIG
    // instead of being loaded.
    limitPrefLength(db, bounds.valueBytes);
    std::int64_t left = bounds.totalBytes;
    // Row ids may be negative, so the start is the lowest number and not 0.
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    int code = SQLITE_OK;
    // Each round reads until the end, an error or a row that is too long. If row 2 of 3 is too
    // long, the first round ends with `after` at 1, row 2 is set aside, and the second round
    // starts behind it at row 3.
    for (;;) {
        const SqliteStatement rows = rowsAfter(db, rowsAfterSql, after);
        if (!rows) {
            code = sqlite3_extended_errcode(db);
            break;
        }
        while ((code = sqlite3_step(rows.get())) == SQLITE_ROW) {
            const std::int64_t row = sqlite3_column_int64(rows.get(), 0);
            std::string key = columnBytes(rows.get(), 1);
            std::optional<PrefValue> value = decodePrefRow(rows.get(), 2);
            if (!value) {
                qWarning("PrefsStore: ignoring the unreadable value of \"%s\"", key.c_str());
                // Unreadable rows move `after` on too, or `setAsideNext` would take this row for
                // the one that was too long.
                after = row;
                continue;
            }
            const std::int64_t keeping = prefKeepingBytes(key, *value);
            if (keeping > left) {
                // Counts this row and the ones behind it, whatever they hold: if the seventh of
                // ten does not fit, 1 + 3 = 4. Smaller rows further on are not tried.
                aside.pastTotal = 1 + countAfter(db, row);
                // Reaching the total is a normal end, so the transaction commits and the caller
                // gets SQLITE_OK.
                code = SQLITE_DONE;
                break;
            }
            left -= keeping;
            values.insert_or_assign(std::move(key), std::move(*value));
            after = row;
        }
        if (!isTooBig(code))
            break;
        // When no next row is found, the code stays SQLITE_TOOBIG and the read fails instead of
        // looping on the same place.
        const std::optional<std::int64_t> skipped = setAsideNext(db, after, aside);
        if (!skipped)
            break;
        after = *skipped;
    }
    if (code == SQLITE_DONE)
        code = SQLITE_OK;
    // The row statements are finalized by now, each at the end of its round. After an error,
    // `values` still holds the rows read before it.
    sqlite3_exec(db, code == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
}

void sayPrefsSetAside(const QString& path, const PrefsSetAside& aside, const PrefsReadBounds& bounds)
{
    if (aside.isEmpty())
        return;
    const std::string valueBound = std::to_string(bounds.valueBytes / mebibyte) + " MiB";
    std::vector<std::string> parts;
    if (!aside.tooLarge.empty()) {
        std::string named;
        // Seven keys give five names, each cut to 64 bytes, and "and 2 more", which keeps the log
        // line short.
        const std::size_t shown = std::min(aside.tooLarge.size(), namedAtMost);
        for (std::size_t i = 0; i < shown; ++i)
            named += (i > 0 ? ", \"" : "\"") + aside.tooLarge[i].substr(0, 64) + '"';
        if (aside.tooLarge.size() > shown)
            named += " and " + std::to_string(aside.tooLarge.size() - shown) + " more";
        parts.push_back("the value of " + named + " (over the " + valueBound + " a value may hold)");
    }
    if (aside.unnamed > 0)
        parts.push_back(counted(aside.unnamed, "row", "rows") + " whose key is over " + valueBound);
    if (aside.pastTotal > 0)
        parts.push_back(counted(aside.pastTotal, "value", "values") + " past the "
            + std::to_string(bounds.totalBytes / mebibyte) + " MiB the store reads in all");
    std::string said;
    for (const std::string& part : parts)
        said += (said.empty() ? "" : "; ") + part;
    // The three counts are added, so the singular is used only when a single row was set aside in
    // all.
    const bool one = static_cast<std::int64_t>(aside.tooLarge.size()) + aside.unnamed + aside.pastTotal == 1;
    qWarning("PrefsStore: set aside in %s, unread: %s. %s as not set until written again", qUtf8Printable(path), said.c_str(),
        one ? "It reads" : "They read");
}

}
