#pragma once

#include "toolkit/result.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace pemmo {

// One stored preference: an int, a double, a bool, a text or a list of texts.
using PrefValue = std::variant<std::int64_t, double, bool, std::string, std::vector<std::string>>;

// The rows a read left in the file unread.
struct PrefsSetAside {
    // The keys of values past a value's bound, in the file's order.
    std::vector<std::string> tooLarge;
    // Rows whose key itself is past it.
    std::int64_t unnamed = 0;
    // Rows left once the read reached its total.
    std::int64_t pastTotal = 0;

    [[nodiscard]] bool isEmpty() const { return tooLarge.empty() && unnamed == 0 && pastTotal == 0; }
    bool operator==(const PrefsSetAside&) const = default;
};

// The persistent key-value preferences of the user: one SQLite file in WAL mode,
// shared safely by the desk and panel processes. Reads come from a snapshot taken
// at open and refreshed by reload(); writes go to the file at once and are durable.
class PrefsStore {
public:
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (or creates) the store at a file path. A corrupt file is moved aside with
    // a log line and a fresh store started, holding every key that could still be
    // read from it. Where the file cannot be written (permissions, a read-only folder)
    // nor made, the store lives in memory for this run, from what the file holds, with
    // one log line; a file that cannot be read is a failure that leaves it alone. A
    // folder that cannot be made fails with the code `folderFailure` and no log line.
    // A key or value longer than largestValueBytes, and whatever follows the first
    // largestReadBytes of keys and values, is left in the file unread, with a log line
    // naming it: it reads as not set.
    [[nodiscard]] static Result<std::unique_ptr<PrefsStore>> open(const QString& path);
    static constexpr const char* folderFailure = "prefsFolder";
    // Far beyond any preference the program keeps (its largest, the custom pets'
    // documents, hold up to 1 MiB each), and small enough to read at once.
    static constexpr std::int64_t largestValueBytes = 16 * 1024 * 1024;
    static constexpr std::int64_t largestReadBytes = 64 * 1024 * 1024;
    // Opened at this path, a store lives in memory only and ends with the process.
    static constexpr const char* memoryPath = ":memory:";
    // The program's store file: "prefs.sqlite" in the program's data folder.
    static QString defaultPath();

    std::optional<PrefValue> get(const std::string& key) const;
    std::optional<std::int64_t> getInt(const std::string& key) const;
    // An int is read as a double too.
    std::optional<double> getDouble(const std::string& key) const;
    std::optional<bool> getBool(const std::string& key) const;
    std::optional<std::string> getText(const std::string& key) const;
    std::optional<std::vector<std::string>> getTextList(const std::string& key) const;
    bool contains(const std::string& key) const;
    std::vector<std::string> keys() const;

    // Writes one value; nothing removes the key. False when the write failed
    // (the snapshot then keeps the old value).
    bool put(const std::string& key, const std::optional<PrefValue>& value);
    bool remove(const std::string& key) { return put(key, std::nullopt); }
    // Writes several values (nothing removes the key) in one transaction, so the file
    // holds all of them or none, and a batch costs one sync to disk rather than one a
    // value. False when the batch failed (the snapshot then keeps every old value).
    using Write = std::pair<std::string, std::optional<PrefValue>>;
    bool putAll(const std::vector<Write>& writes);

    // Re-reads every value, picking up other processes' writes.
    bool reload();
    // Changes whenever a value may have changed (a write, a reload), to a number no other
    // state of any store of the process had: a reader that keeps what it made of a value
    // need look at it again only then.
    [[nodiscard]] std::uint64_t revision() const { return m_revision; }

    const QString& path() const { return m_path; }
    // True when the file cannot be written: the store lives in memory, and what put()
    // keeps lasts until the store closes.
    bool isReadOnly() const { return m_readOnly; }

private:
    PrefsStore(QString path, sqlite3* db, bool readOnly);
    // What reads answer after a write reached the file.
    void keepInSnapshot(const std::string& key, const std::optional<PrefValue>& value);
    // Says what a read left unread, unless the last read left the same.
    void sayOnce(PrefsSetAside aside);

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    std::map<std::string, PrefValue, std::less<>> m_values;
    PrefsSetAside m_setAside;
    std::uint64_t m_revision = 0;
};

}
