#pragma once

#include "toolkit/prefs_store.h"
#include "toolkit/sqlite_page_scan.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pemmo {

using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// The stored kind of a value, as written in the type column.
namespace prefType {
inline constexpr const char* integer = "int";
inline constexpr const char* real = "double";
inline constexpr const char* flag = "bool";
inline constexpr const char* text = "text";
inline constexpr const char* textList = "list";
}

// What a read takes into memory, whatever the file holds.
struct PrefsReadBounds {
    // A row whose key or value is longer is not read.
    std::int64_t valueBytes = 0;
    // Reading stops at the first row that would take the keys and values read past
    // this many bytes, each row counting `rowKeepingBytes` more for its keeping.
    std::int64_t totalBytes = 0;

    static constexpr std::int64_t rowKeepingBytes = 256;
};

struct SqliteDatabaseCloser {
    void operator()(sqlite3* db) const;
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteDatabaseCloser>;

struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;
// Nothing when the statement cannot be prepared.
[[nodiscard]] SqliteStatement prepareStatement(sqlite3* db, const char* sql);
// The bytes of a text or a blob in `column` of the statement's current row.
[[nodiscard]] std::string columnBytes(sqlite3_stmt* statement, int column);

// Reads a stored value by its stored kind; nothing when it does not hold what its
// kind says.
[[nodiscard]] std::optional<PrefValue> decodePrefValue(const std::string& type, const StoredCell& cell);
// The value of the statement's current row, whose columns 1 and 2 are the type and the value.
[[nodiscard]] std::optional<PrefValue> decodePrefRow(sqlite3_stmt* statement, int firstColumn = 1);

// What keeping a row in memory counts against a read's total.
[[nodiscard]] std::int64_t prefKeepingBytes(const std::string& key, const PrefValue& value);
// Has SQLite refuse to read or write a text or a blob longer than `bytes`, before it
// reads any of it.
void limitPrefLength(sqlite3* db, std::int64_t bytes);

// Every row of the table, in one read transaction, within the bounds: a row that does
// not fit is left in the file and noted in `aside`, and so is every row after the total
// is reached. A value that does not hold what its kind says is skipped with a log line.
// The SQLite result code; the connection keeps `bounds.valueBytes` as its length limit,
// so nothing longer is written either.
int readPrefRows(sqlite3* db, const PrefsReadBounds& bounds, PrefMap& values, PrefsSetAside& aside);

// Says in one log line what a read of the file at `path` left unread.
void sayPrefsSetAside(const QString& path, const PrefsSetAside& aside, const PrefsReadBounds& bounds);

}
