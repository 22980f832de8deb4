#include "toolkit/prefs_rows.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pemmo {
namespace {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// A table of the store's shape in memory, filled row by row in order.
class Table {
public:
    Table()
    {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        m_db.reset(raw);
        sqlite3_exec(raw, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)", nullptr, nullptr, nullptr);
    }

    // `asText` binds the value as a text, as a file written by hand may hold one.
    void add(const std::string& key, const char* type, const std::string& value, bool asText = false)
    {
        const SqliteStatement insert = prepareStatement(m_db.get(), "INSERT INTO prefs VALUES (?1, ?2, ?3)");
        sqlite3_bind_text64(insert.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_text(insert.get(), 2, type, -1, SQLITE_STATIC);
        if (asText)
            sqlite3_bind_text64(insert.get(), 3, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_bind_blob64(insert.get(), 3, value.data(), value.size(), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE) << sqlite3_errmsg(m_db.get());
    }
    void addInt(const std::string& key, std::int64_t value)
    {
        const SqliteStatement insert = prepareStatement(m_db.get(), "INSERT INTO prefs VALUES (?1, 'int', ?2)");
        sqlite3_bind_text64(insert.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int64(insert.get(), 2, value);
        ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
    }

    sqlite3* db() const { return m_db.get(); }

private:
    std::unique_ptr<sqlite3, DatabaseCloser> m_db;
};

// One list item of `bytes` bytes, as the store keeps a list of texts.
std::string listOf(std::size_t bytes)
{
    std::string blob(4, '\0');
    blob[0] = static_cast<char>(bytes & 0xff);
    blob[1] = static_cast<char>((bytes >> 8) & 0xff);
    return blob + std::string(bytes, 'l');
}

// A row whose key or value is past a value's bound is left unread and named, however it
// is stored; once the rows read reach the total, the rest are left and counted. A value
// at the bound is read. (Bounds past a page, as the store's are: SQLite checks the
// length limit of values that run onto pages of their own.)
TEST(PrefsRows, RowsPastTheBoundsAreLeftInTheFileAndNamed)
{
    const PrefsReadBounds bounds { .valueBytes = 10'000, .totalBytes = 40'000 };
    Table table;
    table.addInt("first", 1);
    table.add("bigText", prefType::text, std::string(10'001, 't'), true);
    table.add("bigBlob", prefType::text, std::string(10'001, 'b'));
    table.add("bigList", prefType::textList, listOf(9'997));
    table.add(std::string(10'001, 'k'), prefType::text, "v");
    table.add("atBound", prefType::text, std::string(10'000, 'a'));
    table.add("list", prefType::textList, listOf(20));
    // Each of these costs its 3 bytes of key, 9,000 of value and the row's keeping.
    for (const char* key : { "r01", "r02", "r03", "r04", "r05", "r06", "r07" })
        table.add(key, prefType::text, std::string(9'000, 'r'));

    PrefMap values;
    PrefsSetAside aside;
    ASSERT_EQ(readPrefRows(table.db(), bounds, values, aside), SQLITE_OK);
    // 40,000 - first (261) - atBound (10,263) - list (312) leaves 29,164: three rows of
    // 9,259 fit, leaving 1,387, too little for the fourth.
    std::vector<std::string> read;
    for (const auto& [key, value] : values)
        read.push_back(key);
    EXPECT_EQ(read, (std::vector<std::string> { "atBound", "first", "list", "r01", "r02", "r03" }));
    EXPECT_EQ(aside.tooLarge, (std::vector<std::string> { "bigText", "bigBlob", "bigList" }));
    EXPECT_EQ(aside.unnamed, 1);
    EXPECT_EQ(aside.pastTotal, 4);
    EXPECT_EQ(values["atBound"], PrefValue(std::string(10'000, 'a')));

    // Nothing longer than a value's bound is written either.
    const SqliteStatement insert = prepareStatement(table.db(), "INSERT INTO prefs VALUES ('later', 'text', ?1)");
    const std::string tooLong(10'001, 'x');
    EXPECT_EQ(sqlite3_bind_blob64(insert.get(), 1, tooLong.data(), tooLong.size(), SQLITE_STATIC), SQLITE_TOOBIG);

    const test::LogCapture log;
    sayPrefsSetAside(QStringLiteral("/home/u/prefs.sqlite"), aside, { .valueBytes = 16 << 20, .totalBytes = 64 << 20 });
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
        "PrefsStore: set aside in /home/u/prefs.sqlite, unread: the value of \"bigText\", \"bigBlob\", \"bigList\" (over the "
        "16 MiB a value may hold); 1 row whose key is over 16 MiB; 4 values past the 64 MiB the store reads in all. They "
        "read as not set until written again");
}

}
}
