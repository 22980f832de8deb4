#include "server/sql_connection.h"

#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <regex>
#include <unistd.h>

namespace pemmo::server {

namespace {

// "$1" becomes "?1", which SQLite binds by number.
std::string sqliteText(const std::string& sql)
{
    static const std::regex parameter(R"(\$([0-9]+))");
    return std::regex_replace(sql, parameter, "?$1");
}

// Made owner-only before SQLite opens it: SQLite gives its journal and WAL files the
// database file's mode, and would make a new file readable by all.
void makeOwnerOnly(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

class SqliteConnection final : public SqlConnection {
public:
    SqliteConnection(const std::string& file, SqlUse use)
    {
        if (use == SqlUse::writes)
            makeOwnerOnly(file);
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                nullptr)
            != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            m_db = nullptr;
            throw SqlError("cannot open " + file + ": " + message);
        }
        sqlite3_busy_timeout(m_db, lockWaitLimitMs);
        // A statement past its time limit is interrupted, as on PostgreSQL. The limit is a
        // statement's, not a transaction's: a backup of the largest size spends seconds on
        // its JSON between statements on a busy computer, and must not fail every try.
        sqlite3_progress_handler(m_db, 10'000, &SqliteConnection::pastDeadline, this);
        if (use == SqlUse::writes)
            exec("PRAGMA journal_mode=WAL", {});
        exec("PRAGMA synchronous=NORMAL", {});
        exec("PRAGMA foreign_keys=ON", {});
        if (use == SqlUse::reads)
            exec("PRAGMA query_only=ON", {});
    }
    ~SqliteConnection() override { sqlite3_close(m_db); }

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        std::vector<SqlRow> rows;
        run(sql, params, [&rows](SqlRow&& row) {
            rows.push_back(std::move(row));
            return true;
        });
        return rows;
    }

    void each(const std::string& sql, const std::vector<SqlValue>& params,
        const std::function<bool(SqlRow&& row)>& onRow) override
    {
        run(sql, params, onRow);
    }

    std::int64_t exec(const std::string& sql, const std::vector<SqlValue>& params) override
    {
        run(sql, params, nullptr);
        return sqlite3_changes64(m_db);
    }

    void beginWrite() override { exec("BEGIN IMMEDIATE", {}); }
    void beginRead() override { exec("BEGIN", {}); }
    void commit() override { exec("COMMIT", {}); }
    void rollback() override
    {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void lockKeys(std::vector<std::string>) override { }
    bool hasTable(const std::string& name) override
    {
        return !query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1", { name }).empty();
    }
    bool isBroken() const override { return false; }
    bool reconnect() override { return true; }

private:
    static int pastDeadline(void* self)
    {
        return std::chrono::steady_clock::now() > static_cast<SqliteConnection*>(self)->m_deadline ? 1 : 0;
    }

    // The connection's last error; a lock not had in time, or a statement past its
    // time, is one the request may try again later.
    std::exception_ptr lastError() const
    {
        const int code = sqlite3_errcode(m_db) & 0xff;
        const std::string message = sqlite3_errmsg(m_db);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_INTERRUPT)
            return std::make_exception_ptr(SqlUnavailable(message));
        if (code == SQLITE_FULL || code == SQLITE_NOMEM)
            return std::make_exception_ptr(SqlNoRoom(message));
        return std::make_exception_ptr(SqlError(message));
    }

    // Steps the statement through; each row goes to `onRow` (when given) until it returns false.
    void run(const std::string& sql, const std::vector<SqlValue>& params, const std::function<bool(SqlRow&& row)>& onRow)
    {
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(statementLimitMs);
        const std::string text = sqliteText(sql);
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v2(m_db, text.c_str(), static_cast<int>(text.size()), &prepared, nullptr) != SQLITE_OK)
            std::rethrow_exception(lastError());
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, &sqlite3_finalize);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&params[i]))
                rc = sqlite3_bind_int64(prepared, index, *number);
            else if (const auto* text = std::get_if<std::string>(&params[i]))
                // The parameters outlive the statement: a document of 1 MiB is not copied.
                rc = sqlite3_bind_text(prepared, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
            else
                rc = sqlite3_bind_null(prepared, index);
            if (rc != SQLITE_OK)
                throw SqlError(sqlite3_errmsg(m_db));
        }
        for (;;) {
            const int rc = sqlite3_step(prepared);
            if (rc == SQLITE_DONE)
                return;
            if (rc != SQLITE_ROW)
                std::rethrow_exception(lastError());
            if (!onRow)
                continue;
            SqlRow row;
            const int columns = sqlite3_column_count(prepared);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(prepared, c) == SQLITE_NULL) {
                    row.emplace_back();
                    continue;
                }
                const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(prepared, c));
                row.emplace_back(std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(prepared, c))));
            }
            if (!onRow(std::move(row)))
                return;
        }
    }

    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
};

}

std::unique_ptr<SqlConnection> openSqlite(const std::string& file, SqlUse use)
{
    return std::make_unique<SqliteConnection>(file, use);
}

}
