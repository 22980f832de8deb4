#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace pemmo::server {

// A value bound to a statement parameter: every query text is fixed and all outside
// input travels as parameters, never spliced into the text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

// One row of a result, each column as text (null for SQL NULL).
using SqlRow = std::vector<std::optional<std::string>>;

// A database refused a statement or could not be reached.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database cannot serve now (unreachable, or a time limit ran out): the request may
// be tried again later, and is answered 503.
class SqlUnavailable : public SqlError {
public:
    using SqlError::SqlError;
};

// The database has no room to take a write (its disk or memory is full): the request is
// answered 507, and the state is told in the log once a minute, not once a request.
class SqlNoRoom : public SqlError {
public:
    using SqlError::SqlError;
};

// How long one statement may take, and wait for a lock, before it is given up.
inline constexpr int statementLimitMs = 10'000;
inline constexpr int lockWaitLimitMs = 5'000;

// One connection to a database. Statements number their parameters $1, $2, ...
// in both dialects. Not safe to share between threads; the pool hands one out at a time.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // The rows one at a time, without holding them all, until `onRow` returns false: the
    // rest are then neither read nor sent (a page of large documents stops at its bytes).
    virtual void each(const std::string& sql, const std::vector<SqlValue>& params,
        const std::function<bool(SqlRow&& row)>& onRow) = 0;
    // Rows changed by the last statement.
    virtual std::int64_t exec(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;

    // A transaction that will write: SQLite takes its write lock at once, so two writers
    // never fail halfway on a lock upgrade.
    virtual void beginWrite() = 0;
    virtual void beginRead() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Holds every writer of one of these keys off until the transaction ends. SQLite has
    // one writer at a time anyway; PostgreSQL takes transaction-scoped advisory locks.
    virtual void lockKeys(std::vector<std::string> keys) = 0;
    // Whether the database holds a table of that name (in PostgreSQL, in the schema the
    // connection uses).
    [[nodiscard]] virtual bool hasTable(const std::string& name) = 0;
    // Whether the connection to the database is lost; `reconnect` tries to make it anew.
    [[nodiscard]] virtual bool isBroken() const = 0;
    [[nodiscard]] virtual bool reconnect() = 0;
};

enum class SqlUse { reads, writes };

// The file is made owner-only. Connections for reads only are refused every write, and
// read in WAL mode beside the writer without waiting for it.
[[nodiscard]] std::unique_ptr<SqlConnection> openSqlite(const std::string& file, SqlUse use = SqlUse::writes);
[[nodiscard]] std::unique_ptr<SqlConnection> openPostgres(const std::string& conninfo);

}
