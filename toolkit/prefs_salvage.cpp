/*
 * Recovers preferences from a damaged file by three passes that feed one `Keeping`: the table
 * forwards, the table backwards, then the raw leaf pages. The first value found for a key wins, so
 * what SQLite reads through the table takes precedence over what the page scan finds. All passes
 * draw on the same byte total and stop once it is spent. The number lost is worked out last, from
 * the row count and what was kept.
 */
#include "toolkit/prefs_salvage.h"

#include <QUrl>
#include <algorithm>
#include <set>
#include <sqlite3.h>

namespace pemmo {

namespace {

constexpr std::size_t columns = 3;

// What the salvage has kept, against the read's total.
class Keeping {
public:
    Keeping(PrefsSalvage& out, const PrefsReadBounds& bounds)
        : m_out(out)
        , m_left(bounds.totalBytes)
    {
    }

    [[nodiscard]] bool isFull() const { return m_left <= 0; }
    [[nodiscard]] bool has(const std::string& key) const { return m_out.values.contains(key); }

    // Keeps the key's value, or counts the key lost when it has none.
    void keep(std::string key, std::optional<PrefValue> value)
    {
        // A set, so that a key met unreadable in several passes counts once.
        if (!value) {
            m_unreadable.insert(std::move(key));
            return;
        }
        // Charged without asking whether it fits, so the last value kept may take the total below
        // zero; `isFull` then ends the passes.
        m_left -= prefKeepingBytes(key, *value);
        m_out.values.emplace(std::move(key), std::move(*value));
        if (isFull())
            m_out.isWhole = false;
    }

    [[nodiscard]] std::int64_t unreadable() const { return static_cast<std::int64_t>(m_unreadable.size()); }

private:
    PrefsSalvage& m_out;
    std::int64_t m_left;
    std::set<std::string> m_unreadable;
};

// Rows of one direction of a scan by row id, until the end, the first damaged page or
// the first row past a value's bound.
void salvageRows(sqlite3* db, const char* sql, Keeping& keeping)
{
    const SqliteStatement statement = prepareStatement(db, sql);
    if (!statement)
        return;
    // Damage and an oversized row end the pass just as the last row does; the other passes look
    // for what lies beyond.
    while (!keeping.isFull() && sqlite3_step(statement.get()) == SQLITE_ROW) {
        std::string key = columnBytes(statement.get(), 0);
        if (!keeping.has(key))
            keeping.keep(std::move(key), decodePrefRow(statement.get()));
    }
}

void salvageLeaves(const QString& path, const PrefsReadBounds& bounds, Keeping& keeping, PrefsSalvage& out)
{
    if (keeping.isFull())
        return;
    // A row holds a key and a value, each within a value's bound.
    const PageScanBounds scanBounds {
        .fileBytes = bounds.totalBytes,
        .rowBytes = static_cast<std::size_t>(2 * bounds.valueBytes),
        .totalBytes = static_cast<std::size_t>(bounds.totalBytes),
    };
    const PageScan scan = scanTableLeafRows(path, columns, scanBounds);
    if (!scan.isWhole)
        out.isWhole = false;
    for (const StoredRow& row : scan.rows) {
        const StoredCell& key = row[0];
        const StoredCell& type = row[1];
        if (keeping.isFull())
            break;
        // The page scan gets a column count but no table name, so a row must have text for both
        // key and type to be taken as a preference.
        if (key.kind != StoredCell::Kind::text || type.kind != StoredCell::Kind::text || keeping.has(key.bytes))
            continue;
        keeping.keep(key.bytes, decodePrefValue(type.bytes, row[2]));
    }
}

}

PrefsSalvage salvagePrefs(const QString& path, const PrefsReadBounds& bounds)
{
    PrefsSalvage out;
    Keeping keeping(out, bounds);
    std::optional<std::int64_t> rows;
    {
        // The path is encoded so that a '?' or '#' in it is not read as part of the URI. With
        // immutable set, SQLite takes no locks and ignores any journal beside the file.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        sqlite3* raw = nullptr;
        const int openCode = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        // Owned before the code is looked at, since a failed open can still hand back a handle
        // that must be closed.
        const SqliteDatabase db(raw);
        if (openCode == SQLITE_OK) {
            limitPrefLength(db.get(), bounds.valueBytes);
            salvageRows(db.get(), "SELECT key, type, value FROM prefs ORDER BY rowid", keeping);
            // With damage in the middle, this reaches the rows behind it that the forward pass
            // could not.
            salvageRows(db.get(), "SELECT key, type, value FROM prefs ORDER BY rowid DESC", keeping);
            // Counted no further than a file within the bounds can hold.
            const std::int64_t most = bounds.totalBytes / PrefsReadBounds::rowKeepingBytes;
            const SqliteStatement count = prepareStatement(db.get(), "SELECT count(*) FROM (SELECT 1 FROM prefs LIMIT ?1)");
            // A bound of 1024 bytes allows 4 rows, so counting stops at 5, and a count of 5 leaves
            // the number unknown.
            if (count && sqlite3_bind_int64(count.get(), 1, most + 1) == SQLITE_OK && sqlite3_step(count.get()) == SQLITE_ROW
                && sqlite3_column_int64(count.get(), 0) <= most)
                rows = sqlite3_column_int64(count.get(), 0);
        }
    }
    salvageLeaves(path, bounds, keeping, out);
    // With 10 rows counted, 7 values kept and 1 key unreadable, 3 are lost. The leaf pass may keep
    // more values than were counted, and the larger of the two numbers then stops the result from
    // going negative.
    if (rows)
        out.lost = std::max<std::int64_t>(keeping.unreadable(), *rows - static_cast<std::int64_t>(out.values.size()));
    return out;
}

}
