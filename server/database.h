#pragma once

#include "server/sql_connection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pemmo::server {

// A document as stored: its path below the documents root, its fields as the JSON text
// of the typed-value map, and its times in microseconds since 1970.
struct StoredDocument {
    std::string path;
    std::string fields = "{}";
    std::int64_t createdUs = 0;
    std::int64_t updatedUs = 0;

    bool operator==(const StoredDocument&) const = default;
};

struct Account {
    std::string uid;
    std::string email;
    std::string name;

    bool operator==(const Account&) const = default;
};

// A one-time authorisation code waiting for its exchange, kept by the hash of the code.
struct Grant {
    std::string uid;
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::int64_t expiresMs = 0;
};

// The server's storage: connections to SQLite or PostgreSQL, each handed to one
// request at a time, with every change inside one transaction. Reads and writes have
// connections of their own, so a read never waits for a connection held by writes
// (with SQLite in WAL mode, readers do not wait for the writer at all). A transaction
// that loses its connection is tried once more on a new one, unless it was committing;
// an outage is told once, when it starts, and once when it ends.
class Database {
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>(SqlUse use)>;

    // Opens the connections (readers may be 0: reads then share the writers') and makes
    // the tables when they are missing.
    Database(const Opener& open, int readers, int writers);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs `work` in a write transaction: committed when it returns, rolled back when it
    // throws. Throws SqlUnavailable when the database cannot serve now.
    template<typename Work>
    auto write(Work&& work) -> decltype(work(std::declval<SqlConnection&>()))
    {
        return inTransaction(SqlUse::writes, std::forward<Work>(work));
    }
    // Whether the tables were made when this opened it: the store is new.
    [[nodiscard]] bool madeTables() const { return m_madeTables; }

    template<typename Work>
    auto read(Work&& work) -> decltype(work(std::declval<SqlConnection&>()))
    {
        return inTransaction(SqlUse::reads, std::forward<Work>(work));
    }

private:
    struct Pool {
        std::vector<std::unique_ptr<SqlConnection>> all;
        std::vector<SqlConnection*> free;
        std::condition_variable returned;
    };

    template<typename Work>
    auto inTransaction(SqlUse use, Work&& work) -> decltype(work(std::declval<SqlConnection&>()));
    Pool& poolFor(SqlUse use);
    SqlConnection& take(Pool& pool);
    void giveBack(Pool& pool, SqlConnection& connection);
    // After a failure: whether the transaction may run again, on a connection made anew.
    bool mayRetry(SqlConnection& connection, const SqlError& error, bool committing);
    void served();

    Pool m_readers;
    Pool m_writers;
    std::mutex m_mutex;
    std::atomic<bool> m_outage = false;
    bool m_madeTables = false;
};

template<typename Work>
auto Database::inTransaction(SqlUse use, Work&& work) -> decltype(work(std::declval<SqlConnection&>()))
{
    Pool& pool = poolFor(use);
    SqlConnection& connection = take(pool);
    struct Return {
        Database& db;
        Pool& pool;
        SqlConnection& c;
        ~Return() { db.giveBack(pool, c); }
    } giveBackLater { *this, pool, connection };
    for (int attempt = 0;; ++attempt) {
        bool committing = false;
        try {
            if (use == SqlUse::writes)
                connection.beginWrite();
            else
                connection.beginRead();
            if constexpr (std::is_void_v<decltype(work(connection))>) {
                work(connection);
                committing = true;
                connection.commit();
                served();
                return;
            } else {
                auto result = work(connection);
                committing = true;
                connection.commit();
                served();
                return result;
            }
        } catch (const SqlError& error) {
            connection.rollback();
            if (attempt == 0 && mayRetry(connection, error, committing))
                continue;
            if (connection.isBroken() || dynamic_cast<const SqlUnavailable*>(&error))
                throw SqlUnavailable(error.what());
            throw;
        } catch (...) {
            connection.rollback();
            throw;
        }
    }
}

// The statements on the tables; each runs inside the caller's transaction.
namespace tables {

[[nodiscard]] std::optional<StoredDocument> document(SqlConnection& sql, const std::string& path);
// The documents of a collection in path order, after the path `after` ("" from the first).
[[nodiscard]] std::vector<StoredDocument> children(SqlConnection& sql, const std::string& collection, int limit,
    const std::string& after = {});
// The same one at a time, until `onDocument` returns false.
void eachChild(SqlConnection& sql, const std::string& collection, int limit, const std::string& after,
    const std::function<bool(StoredDocument&& document)>& onDocument);
// False when a document already has that path.
[[nodiscard]] bool insertDocument(SqlConnection& sql, const StoredDocument& document, const std::string& collection);
void putDocument(SqlConnection& sql, const StoredDocument& document, const std::string& collection);
void deleteDocument(SqlConnection& sql, const std::string& path);

[[nodiscard]] std::optional<Account> accountByUid(SqlConnection& sql, const std::string& uid);
[[nodiscard]] std::optional<Account> accountByEmail(SqlConnection& sql, const std::string& email);
// The accounts of the development sign-in, by e-mail.
[[nodiscard]] std::vector<Account> accounts(SqlConnection& sql, int limit);
void insertAccount(SqlConnection& sql, const Account& account, std::int64_t nowMs);

// Grants expired before $1 go, by their index.
inline constexpr const char* expireGrantsStatement = "DELETE FROM grants WHERE expires_ms < $1";
void insertGrant(SqlConnection& sql, const std::string& codeHash, const Grant& grant);
// Removes the grant as it is read, so a code is exchanged at most once.
[[nodiscard]] std::optional<Grant> takeGrant(SqlConnection& sql, const std::string& codeHash, std::int64_t nowMs);


}

}
