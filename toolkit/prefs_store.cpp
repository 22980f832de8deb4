#include "toolkit/prefs_store.h"

#include "toolkit/app_folders.h"
#include "toolkit/prefs_rows.h"
#include "toolkit/prefs_salvage.h"
#include "toolkit/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

namespace pemmo {

namespace {

// Every state of every store of the process gets a number of its own, so that a reader
// holding a revision never takes another store's for it.
std::atomic<std::uint64_t> revisions { 0 };

// Another process may hold the write lock while it commits; wait this long for it.
constexpr int busyTimeoutMs = 5000;

// The value column has no declared type, so SQLite keeps each value exactly as bound.
constexpr const char* createTableSql = "CREATE TABLE IF NOT EXISTS prefs ("
                                       "key TEXT PRIMARY KEY NOT NULL, "
                                       "type TEXT NOT NULL, "
                                       "value)";
constexpr const char* upsertSql = "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                                  "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* deleteSql = "DELETE FROM prefs WHERE key = ?1";

using Database = SqliteDatabase;

using Statement = SqliteStatement;

// What every read of the file takes into memory at most.
constexpr PrefsReadBounds readBounds { .valueBytes = PrefsStore::largestValueBytes, .totalBytes = PrefsStore::largestReadBytes };

// Why a database could not be used: damaged files are moved aside, other failures
// (a locked file, a missing folder) are reported and leave the file alone.
enum class OpenStatus {
    ok,
    damaged,
    failed,
};

struct Opened {
    OpenStatus status = OpenStatus::failed;
    Database db;
    PrefMap values;
    PrefsSetAside aside;
    std::string reason;
    int code = SQLITE_OK; // of SQLite, when it gave one
};

bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string errorText(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// SQLite stores a zero-length blob bound from a null pointer as NULL; never pass one.
int bindBytes(sqlite3_stmt* statement, int index, const char* data, std::size_t size)
{
    static constexpr char empty = 0;
    return sqlite3_bind_blob64(statement, index, data ? data : &empty, size, SQLITE_TRANSIENT);
}

// A list of texts is kept as one blob: each item as a 32-bit little-endian byte
// count and its bytes, so any byte sequence survives unchanged.
std::optional<std::string> encodeTextList(const std::vector<std::string>& items)
{
    std::string blob;
    for (const std::string& item : items) {
        if (item.size() > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        const auto size = static_cast<std::uint32_t>(item.size());
        for (int shift = 0; shift < 32; shift += 8)
            blob.push_back(static_cast<char>((size >> shift) & 0xff));
        blob += item;
    }
    return blob;
}

// Runs one statement to its end and returns the text of its first column, if any.
int execute(sqlite3* db, const char* sql, std::string* firstText = nullptr)
{
    const Statement statement = prepareStatement(db, sql);
    if (!statement)
        return sqlite3_errcode(db);
    int code = SQLITE_OK;
    bool first = true;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (first && firstText)
            *firstText = columnBytes(statement.get(), 0);
        first = false;
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Switching a new file to write-ahead logging can fail at once with "locked" while
// another process creates the same file (SQLite skips the busy handler there to
// avoid a deadlock), so setting up retries for a while.
int executeWhenFree(sqlite3* db, const char* sql, std::string* firstText = nullptr)
{
    constexpr int pauseMs = 10;
    int code = execute(db, sql, firstText);
    for (int waitedMs = 0; (code & 0xff) == SQLITE_BUSY && waitedMs < busyTimeoutMs; waitedMs += pauseMs) {
        sqlite3_sleep(pauseMs);
        code = execute(db, sql, firstText);
    }
    return code;
}

Opened failedWith(OpenStatus status, std::string reason)
{
    Opened opened;
    opened.status = status;
    opened.reason = std::move(reason);
    return opened;
}

Opened failedWith(sqlite3* db, int code, const char* step)
{
    Opened opened = failedWith(isDamageCode(code) ? OpenStatus::damaged : OpenStatus::failed,
        std::string(step) + ": " + errorText(db));
    opened.code = code;
    return opened;
}

// A failure of the file system or of access rights, not of the file's contents.
bool isAccessCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM
        || primary == SQLITE_IOERR || primary == SQLITE_AUTH;
}

Opened openDatabase(const QString& path)
{
    const QFileInfo info(path);
    // A file made now holds nothing yet: its header, log and table are written without
    // waiting for the disk (a start cut short leaves an empty file, which the next open
    // makes afresh), and every commit after them waits for it again.
    const bool made = path != QLatin1String(PrefsStore::memoryPath) && !QFileInfo::exists(path);
    if (info.exists() && !info.isFile())
        return failedWith(OpenStatus::failed, "it is a folder or a special file, not a preferences file");
    if (info.exists() && !info.isReadable())
        return failedWith(OpenStatus::failed, "the file cannot be read (permissions)");

    // SQLite would make a new file readable by everyone; its log files take the file's mode.
    if (path != QLatin1String(PrefsStore::memoryPath)) {
        (void)makePrivateFile(path);
        for (const char* log : { "-wal", "-shm" }) {
            if (QFileInfo::exists(path + QLatin1String(log)))
                (void)makePrivateFile(path + QLatin1String(log));
        }
    }
    sqlite3* raw = nullptr;
    const int openCode = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw);
    if (openCode != SQLITE_OK)
        return failedWith(db.get(), openCode, "open");
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    // The store reads every value once and then only writes a few rows at a time: the
    // connection's pool for small allocations and a page cache sized for large databases
    // would keep more memory for the life of the pet than its settings take.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
    if (const int code = executeWhenFree(db.get(), "PRAGMA cache_size = -64"); code != SQLITE_OK)
        return failedWith(db.get(), code, "cache size");

    if (made) {
        if (const int code = executeWhenFree(db.get(), "PRAGMA synchronous = OFF"); code != SQLITE_OK)
            return failedWith(db.get(), code, "synchronous");
    }
    // A store in memory has no file to share, so it needs no write-ahead log.
    std::string mode;
    if (const int code = executeWhenFree(db.get(), "PRAGMA journal_mode = WAL", &mode); code != SQLITE_OK)
        return failedWith(db.get(), code, "journal mode");
    if (mode != "wal" && path != QLatin1String(PrefsStore::memoryPath))
        return failedWith(OpenStatus::failed, "the file cannot use write-ahead logging (" + mode + ")");
    std::string verdict;
    if (const int code = executeWhenFree(db.get(), "PRAGMA integrity_check(1)", &verdict); code != SQLITE_OK)
        return failedWith(db.get(), code, "integrity check");
    if (verdict != "ok")
        return failedWith(OpenStatus::damaged, "integrity check: " + verdict);

    if (const int code = executeWhenFree(db.get(), createTableSql); code != SQLITE_OK)
        return failedWith(db.get(), code, "create table");
    // Every commit reaches the disk before put() returns.
    if (const int code = executeWhenFree(db.get(), "PRAGMA synchronous = FULL"); code != SQLITE_OK)
        return failedWith(db.get(), code, "synchronous");

    Opened opened;
    if (const int code = readPrefRows(db.get(), readBounds, opened.values, opened.aside); code != SQLITE_OK) {
        // A table of another shape under our name: not a preferences file of ours.
        const bool foreign = (code & 0xff) == SQLITE_ERROR;
        return failedWith(foreign || isDamageCode(code) ? OpenStatus::damaged : OpenStatus::failed,
            "read: " + errorText(db.get()));
    }
    opened.status = OpenStatus::ok;
    opened.db = std::move(db);
    return opened;
}

// The file opened for reading only: first as a plain read-only connection, then,
// where the write-ahead log's index cannot be made beside it, as a file nothing
// else changes while we run.
Opened openReadOnly(const QString& path)
{
    std::string reason;
    for (const char* mode : { "mode=ro", "immutable=1" }) {
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + '?' + mode;
        sqlite3* raw = nullptr;
        const int openCode = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Database db(raw);
        if (openCode != SQLITE_OK) {
            reason = errorText(db.get());
            continue;
        }
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), busyTimeoutMs);
        Opened opened;
        if (const int code = readPrefRows(db.get(), readBounds, opened.values, opened.aside); code != SQLITE_OK) {
            reason = errorText(db.get());
            if (isDamageCode(code))
                return failedWith(OpenStatus::damaged, "read: " + reason);
            continue;
        }
        opened.status = OpenStatus::ok;
        opened.db = std::move(db);
        return opened;
    }
    return failedWith(OpenStatus::failed, "read-only: " + reason);
}

// Moves a damaged file and its write-ahead log and shared-memory index out of the
// way, keeping them for inspection; false when the file could not be moved.
bool moveAside(const QString& path, const std::string& reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFileInfo::exists(path) && !QFile::rename(path, aside)) {
        qWarning("PrefsStore: %s is damaged (%s) and could not be moved aside", qUtf8Printable(path), reason.c_str());
        return false;
    }
    for (const QLatin1String suffix : { QLatin1String("-wal"), QLatin1String("-shm") }) {
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            QFile::remove(path + suffix);
    }
    qWarning("PrefsStore: %s is damaged (%s); moved it to %s and started a fresh store", qUtf8Printable(path),
        reason.c_str(), qUtf8Printable(aside));
    return true;
}

const char* typeName(const PrefValue& value)
{
    switch (value.index()) {
    case 0:
        return prefType::integer;
    case 1:
        return prefType::real;
    case 2:
        return prefType::flag;
    case 3:
        return prefType::text;
    case 4:
        return prefType::textList;
    }
    return prefType::text;
}

// Binds a value as parameter 3 of the upsert; false when it cannot be stored.
bool bindValue(sqlite3_stmt* statement, const PrefValue& value)
{
    constexpr int index = 3;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(statement, index, *number) == SQLITE_OK;
    if (const auto* number = std::get_if<double>(&value)) {
        if (std::isnan(*number))
            return sqlite3_bind_null(statement, index) == SQLITE_OK;
        return sqlite3_bind_double(statement, index, *number) == SQLITE_OK;
    }
    if (const auto* flag = std::get_if<bool>(&value))
        return sqlite3_bind_int64(statement, index, *flag ? 1 : 0) == SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&value))
        return bindBytes(statement, index, text->data(), text->size()) == SQLITE_OK;
    if (const auto* items = std::get_if<std::vector<std::string>>(&value)) {
        const std::optional<std::string> blob = encodeTextList(*items);
        return blob && bindBytes(statement, index, blob->data(), blob->size()) == SQLITE_OK;
    }
    return false;
}

// Writes or removes one row, in the transaction open on the connection if any; false
// with a log line when it failed.
bool writeRow(sqlite3* db, const std::string& key, const std::optional<PrefValue>& value)
{
    const Statement statement = prepareStatement(db, value ? upsertSql : deleteSql);
    bool bound = statement
        && sqlite3_bind_text64(statement.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    if (bound && value) {
        bound = sqlite3_bind_text(statement.get(), 2, typeName(*value), -1, SQLITE_STATIC) == SQLITE_OK
            && bindValue(statement.get(), *value);
    }
    if (!bound || sqlite3_step(statement.get()) != SQLITE_DONE) {
        qWarning("PrefsStore: could not write \"%s\": %s", key.c_str(), sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Writes values into a fresh store in one transaction; how many it kept.
std::int64_t copyInto(Opened& fresh, PrefMap values)
{
    sqlite3* db = fresh.db.get();
    execute(db, "BEGIN");
    std::int64_t kept = 0;
    for (auto& [key, value] : values) {
        if (!writeRow(db, key, value))
            continue;
        fresh.values.insert_or_assign(key, std::move(value));
        ++kept;
    }
    if (execute(db, "COMMIT") != SQLITE_OK) {
        execute(db, "ROLLBACK");
        fresh.values.clear();
        kept = 0;
    }
    return kept;
}

// Writes what was saved from a damaged file into the fresh store.
void keepSalvage(Opened& fresh, PrefsSalvage saved)
{
    const auto found = static_cast<std::int64_t>(saved.values.size());
    const std::int64_t kept = copyInto(fresh, std::move(saved.values));
    const std::string lost = saved.lost ? std::to_string(*saved.lost + found - kept) : std::string("an unknown number of");
    // The search stops where a file of preferences would long have ended.
    const std::string searched = saved.isWhole ? std::string()
                                               : "; only its first " + std::to_string(PrefsStore::largestReadBytes / (1024 * 1024))
            + " MiB were searched (no store of preferences runs longer)";
    qWarning("PrefsStore: saved %lld keys from the damaged file into the fresh store; lost %s keys%s", static_cast<long long>(kept),
        lost.c_str(), searched.c_str());
}

// Why a file cannot be written, as the system says it (a read-only file system, no
// permission) ahead of SQLite's words, which name only the step that failed: its last
// system error is that of its last try, often a missing log file.
std::string writeFailure(const QString& path, const std::string& sqliteReason)
{
    const QFileInfo file(path);
    const QByteArray probed = QFile::encodeName(file.exists() ? file.absoluteFilePath() : file.absolutePath());
    if (::access(probed.constData(), W_OK) == 0)
        return sqliteReason;
    return std::string(std::strerror(errno)) + " (" + sqliteReason + ")";
}

// A store in memory holding the values of a file that cannot be written: the program
// runs on with them, and with what it changes, until it ends.
Opened inMemory(const QString& path, const std::string& reason, Opened read)
{
    qWarning("PrefsStore: %s cannot be written: %s; the preferences live in memory for this run, so nothing will be kept",
        qUtf8Printable(path), reason.c_str());
    Opened memory = openDatabase(QString::fromLatin1(PrefsStore::memoryPath));
    if (memory.status == OpenStatus::ok) {
        copyInto(memory, std::move(read.values));
        memory.aside = std::move(read.aside);
    }
    return memory;
}

}

PrefsStore::PrefsStore(QString path, sqlite3* db, bool readOnly)
    : m_path(std::move(path))
    , m_db(db)
    , m_readOnly(readOnly)
    , m_revision(++revisions)
{
}

PrefsStore::~PrefsStore()
{
    sqlite3_close_v2(m_db);
}

Result<std::unique_ptr<PrefsStore>> PrefsStore::open(const QString& path)
{
    using Opening = Result<std::unique_ptr<PrefsStore>>;
    if (path.isEmpty())
        return Opening::failed("prefsUnavailable", "no file path given");
    // Not said here: the folder is the program's, which says once as it starts what keeps
    // its folders from being made.
    if (path != QLatin1String(memoryPath)) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (folder.exists() && !folder.isDir())
            return Opening::failed(folderFailure, qUtf8Printable(folder.filePath() + QStringLiteral(" is a file, not a folder")));
        if (QString why; !makePrivateFolder(folder.filePath(), &why))
            return Opening::failed(folderFailure, qUtf8Printable(why));
    }

    Opened opened = openDatabase(path);
    bool readOnly = false;
    const QFileInfo file(path);
    const bool cannotWrite = isAccessCode(opened.code) || !file.isWritable();
    if (opened.status == OpenStatus::failed && cannotWrite && !file.exists()) {
        opened = inMemory(path, writeFailure(path, opened.reason), {});
        readOnly = true;
    } else if (opened.status == OpenStatus::failed && cannotWrite && file.isFile() && file.isReadable()) {
        Opened reading = openReadOnly(path);
        if (reading.status == OpenStatus::ok) {
            opened = inMemory(path, writeFailure(path, opened.reason), std::move(reading));
            readOnly = true;
        } else if (reading.status == OpenStatus::damaged) {
            opened = std::move(reading);
        }
    }
    if (opened.status == OpenStatus::damaged) {
        PrefsSalvage saved = salvagePrefs(path, readBounds);
        if (moveAside(path, opened.reason)) {
            opened = openDatabase(path);
        } else {
            // Kept as it is, the file is not read again: what could be saved lives on in memory.
            opened = inMemory(path, "it is damaged and cannot be moved aside", {});
            readOnly = true;
        }
        if (opened.status == OpenStatus::ok)
            keepSalvage(opened, std::move(saved));
    }
    switch (opened.status) {
    case OpenStatus::ok:
        break;
    case OpenStatus::damaged:
    case OpenStatus::failed:
        qWarning("PrefsStore: cannot open %s: %s", qUtf8Printable(path), opened.reason.c_str());
        return Opening::failed("prefsUnavailable", opened.reason);
    }

    std::unique_ptr<PrefsStore> store(new PrefsStore(path, opened.db.release(), readOnly));
    store->m_values = std::move(opened.values);
    store->sayOnce(std::move(opened.aside));
    return store;
}

QString PrefsStore::defaultPath()
{
    return appDataFolder() + QStringLiteral("/prefs.sqlite");
}

std::optional<PrefValue> PrefsStore::get(const std::string& key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

namespace {

template<typename T, typename Map>
std::optional<T> getAs(const Map& values, const std::string& key)
{
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    if (const T* value = std::get_if<T>(&found->second))
        return *value;
    return std::nullopt;
}

}

std::optional<std::int64_t> PrefsStore::getInt(const std::string& key) const
{
    return getAs<std::int64_t>(m_values, key);
}

std::optional<double> PrefsStore::getDouble(const std::string& key) const
{
    if (const std::optional<std::int64_t> number = getInt(key))
        return static_cast<double>(*number);
    return getAs<double>(m_values, key);
}

std::optional<bool> PrefsStore::getBool(const std::string& key) const
{
    return getAs<bool>(m_values, key);
}

std::optional<std::string> PrefsStore::getText(const std::string& key) const
{
    return getAs<std::string>(m_values, key);
}

std::optional<std::vector<std::string>> PrefsStore::getTextList(const std::string& key) const
{
    return getAs<std::vector<std::string>>(m_values, key);
}

bool PrefsStore::contains(const std::string& key) const
{
    return m_values.find(key) != m_values.end();
}

std::vector<std::string> PrefsStore::keys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& entry : m_values)
        keys.push_back(entry.first);
    return keys;
}

bool PrefsStore::put(const std::string& key, const std::optional<PrefValue>& value)
{
    // Each statement commits as its own transaction: the file holds the old or the new value.
    if (!writeRow(m_db, key, value))
        return false;
    keepInSnapshot(key, value);
    return true;
}

bool PrefsStore::putAll(const std::vector<Write>& writes)
{
    if (writes.empty())
        return true;
    // Taking the write lock at once waits for another process's commit in the busy
    // handler, rather than failing at the first write.
    if (const int code = execute(m_db, "BEGIN IMMEDIATE"); code != SQLITE_OK) {
        qWarning("PrefsStore: could not start writing %zu keys: %s", writes.size(), sqlite3_errmsg(m_db));
        return false;
    }
    const bool written = std::all_of(writes.begin(), writes.end(),
        [this](const Write& write) { return writeRow(m_db, write.first, write.second); });
    if (!written || execute(m_db, "COMMIT") != SQLITE_OK) {
        if (written)
            qWarning("PrefsStore: could not write %zu keys: %s", writes.size(), sqlite3_errmsg(m_db));
        // A failed statement may have ended the transaction already; rolling back then only fails.
        if (!sqlite3_get_autocommit(m_db))
            execute(m_db, "ROLLBACK");
        return false;
    }
    for (const auto& [key, value] : writes)
        keepInSnapshot(key, value);
    return true;
}

void PrefsStore::keepInSnapshot(const std::string& key, const std::optional<PrefValue>& value)
{
    m_revision = ++revisions;
    if (value)
        m_values.insert_or_assign(key, *value);
    else if (const auto found = m_values.find(key); found != m_values.end())
        m_values.erase(found);
}

bool PrefsStore::reload()
{
    PrefMap values;
    PrefsSetAside aside;
    if (readPrefRows(m_db, readBounds, values, aside) != SQLITE_OK) {
        qWarning("PrefsStore: could not re-read %s: %s", qUtf8Printable(m_path), sqlite3_errmsg(m_db));
        return false;
    }
    m_values = std::move(values);
    sayOnce(std::move(aside));
    m_revision = ++revisions;
    return true;
}

void PrefsStore::sayOnce(PrefsSetAside aside)
{
    if (aside == m_setAside)
        return;
    sayPrefsSetAside(m_path, aside, readBounds);
    m_setAside = std::move(aside);
}

}
