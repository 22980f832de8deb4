#pragma once

#include "server/sql_connection.h"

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

// The server's storage: a few connections to SQLite or PostgreSQL, handed to one
// request at a time, with every change inside one transaction.
class Database {
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;

    // Opens `size` connections and makes the tables when they are missing.
    Database(const Opener& open, int size);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs `work` in a write transaction: committed when it returns, rolled back when it throws.
    template<typename Work>
    auto write(Work&& work) -> decltype(work(std::declval<SqlConnection&>()))
    {
        return inTransaction(true, std::forward<Work>(work));
    }
    template<typename Work>
    auto read(Work&& work) -> decltype(work(std::declval<SqlConnection&>()))
    {
        return inTransaction(false, std::forward<Work>(work));
    }

private:
    class Lease;

    template<typename Work>
    auto inTransaction(bool writes, Work&& work) -> decltype(work(std::declval<SqlConnection&>()));
    SqlConnection& take();
    void giveBack(SqlConnection& connection);

    std::vector<std::unique_ptr<SqlConnection>> m_all;
    std::vector<SqlConnection*> m_free;
    std::mutex m_mutex;
    std::condition_variable m_returned;
};

template<typename Work>
auto Database::inTransaction(bool writes, Work&& work) -> decltype(work(std::declval<SqlConnection&>()))
{
    SqlConnection& connection = take();
    struct Return {
        Database& db;
        SqlConnection& c;
        ~Return() { db.giveBack(c); }
    } giveBackLater { *this, connection };
    try {
        if (writes)
            connection.beginWrite();
        else
            connection.beginRead();
        if constexpr (std::is_void_v<decltype(work(connection))>) {
            work(connection);
            connection.commit();
        } else {
            auto result = work(connection);
            connection.commit();
            return result;
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
}

// The statements on the tables; each runs inside the caller's transaction.
namespace tables {

[[nodiscard]] std::optional<StoredDocument> document(SqlConnection& sql, const std::string& path);
[[nodiscard]] std::vector<StoredDocument> children(SqlConnection& sql, const std::string& collection, int limit);
// False when a document already has that path.
[[nodiscard]] bool insertDocument(SqlConnection& sql, const StoredDocument& document, const std::string& collection);
void putDocument(SqlConnection& sql, const StoredDocument& document, const std::string& collection);
void deleteDocument(SqlConnection& sql, const std::string& path);

[[nodiscard]] std::optional<Account> accountByUid(SqlConnection& sql, const std::string& uid);
[[nodiscard]] std::optional<Account> accountByEmail(SqlConnection& sql, const std::string& email);
[[nodiscard]] std::vector<Account> accounts(SqlConnection& sql, int limit);
void insertAccount(SqlConnection& sql, const Account& account, std::int64_t nowMs);

void insertGrant(SqlConnection& sql, const std::string& codeHash, const Grant& grant);
// Removes the grant as it is read, so a code is exchanged at most once.
[[nodiscard]] std::optional<Grant> takeGrant(SqlConnection& sql, const std::string& codeHash, std::int64_t nowMs);

void insertRefreshToken(SqlConnection& sql, const std::string& tokenHash, const std::string& uid, std::int64_t nowMs);
[[nodiscard]] std::optional<std::string> refreshTokenOwner(SqlConnection& sql, const std::string& tokenHash);

}

}
