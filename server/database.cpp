#include "server/database.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace pemmo::server {

namespace {

const char* const schema[] = {
    "CREATE TABLE IF NOT EXISTS documents ("
    " path TEXT PRIMARY KEY, collection TEXT NOT NULL, fields TEXT NOT NULL,"
    " created_us BIGINT NOT NULL, updated_us BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection, path)",
    "CREATE TABLE IF NOT EXISTS accounts ("
    " uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, name TEXT NOT NULL, created_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS grants ("
    " code_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, client_id TEXT NOT NULL, redirect_uri TEXT NOT NULL,"
    " challenge TEXT NOT NULL, expires_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS refresh_tokens ("
    " token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, created_ms BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS refresh_grants ("
    " token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, family TEXT NOT NULL, last_used_ms BIGINT NOT NULL,"
    " retired_ms BIGINT)",
    "CREATE INDEX IF NOT EXISTS refresh_grants_by_family ON refresh_grants (family)",
    // Expiring rows are found by these, never by reading the whole table.
    "CREATE INDEX IF NOT EXISTS refresh_grants_by_use ON refresh_grants (last_used_ms)",
    "CREATE INDEX IF NOT EXISTS grants_by_expiry ON grants (expires_ms)",
    // Each family's last hand-back of an unused successor to a retired token (see
    // refresh_tokens.h), by the hash of that successor, and how many came in a row; and
    // its retired tokens answered again within the grace, from when they are counted.
    "CREATE TABLE IF NOT EXISTS refresh_family_turns ("
    " family TEXT PRIMARY KEY, successor_hash TEXT NOT NULL, at_ms BIGINT NOT NULL, in_a_row BIGINT NOT NULL,"
    " repeats_since_ms BIGINT NOT NULL, repeats BIGINT NOT NULL, touched_ms BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS refresh_family_turns_by_time ON refresh_family_turns (touched_ms)",
    // Hand-backs of servers before kept the last alone.
    "CREATE TABLE IF NOT EXISTS refresh_hand_backs ("
    " family TEXT PRIMARY KEY, successor_hash TEXT NOT NULL, at_ms BIGINT NOT NULL)",
    "INSERT INTO refresh_family_turns (family, successor_hash, at_ms, in_a_row, repeats_since_ms, repeats, touched_ms)"
    " SELECT family, successor_hash, at_ms, 1, 0, 0, at_ms FROM refresh_hand_backs WHERE true ON CONFLICT DO NOTHING",
    "DROP TABLE refresh_hand_backs",
    // Tokens of servers before rotation become families of their own.
    "INSERT INTO refresh_grants (token_hash, uid, family, last_used_ms, retired_ms)"
    " SELECT token_hash, uid, token_hash, created_ms, NULL FROM refresh_tokens WHERE true ON CONFLICT DO NOTHING",
    "DELETE FROM refresh_tokens",
    "CREATE TABLE IF NOT EXISTS league_points ("
    " week BIGINT NOT NULL, uid TEXT NOT NULL, points BIGINT NOT NULL, PRIMARY KEY (week, uid))",
    "CREATE TABLE IF NOT EXISTS league_daily ("
    " day BIGINT NOT NULL, uid TEXT NOT NULL, kind TEXT NOT NULL, count BIGINT NOT NULL, PRIMARY KEY (day, uid, kind))",
    "CREATE TABLE IF NOT EXISTS hunt_patches ("
    " owner TEXT NOT NULL, from_uid TEXT NOT NULL, name TEXT NOT NULL, pet TEXT NOT NULL, at_ms BIGINT NOT NULL,"
    " until_ms BIGINT NOT NULL, finds TEXT NOT NULL, dug TEXT NOT NULL, PRIMARY KEY (owner, from_uid))",
    "CREATE INDEX IF NOT EXISTS hunt_patches_by_burier ON hunt_patches (from_uid)",
    "CREATE INDEX IF NOT EXISTS hunt_patches_by_end ON hunt_patches (until_ms)",
    // Replaced by hunt_dig_days, whose days a changed time zone cannot renew.
    "DROP TABLE IF EXISTS hunt_digs",
    "CREATE TABLE IF NOT EXISTS hunt_dig_days (uid TEXT PRIMARY KEY, start_ms BIGINT NOT NULL, count BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS hunt_have (uid TEXT PRIMARY KEY, finds TEXT NOT NULL)",
    // People who sign in through an OpenID Connect provider, by the provider's issuer and
    // subject; their row in accounts keeps "openid:" and the uid where others keep an
    // e-mail, so the e-mail shown here can change and never finds an account.
    "CREATE TABLE IF NOT EXISTS openid_accounts ("
    " issuer TEXT NOT NULL, subject TEXT NOT NULL, uid TEXT NOT NULL UNIQUE, email TEXT NOT NULL,"
    " name TEXT NOT NULL, PRIMARY KEY (issuer, subject))",
    // Sign-ins sent to the provider and not yet back were kept here before their browsers
    // carried them; they live minutes, so the tables go rather than their rows moving.
    "DROP TABLE IF EXISTS openid_logins",
    "DROP TABLE IF EXISTS openid_sign_ins",
    // The bytes of documents each user keeps (see storage_use.h).
    "CREATE TABLE IF NOT EXISTS storage_use (uid TEXT PRIMARY KEY, bytes BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS marks ("
    " seq BIGINT PRIMARY KEY, uid TEXT NOT NULL, at_ms BIGINT NOT NULL, report TEXT NOT NULL)",
};

std::int64_t number(const std::optional<std::string>& text)
{
    return text ? std::stoll(*text) : 0;
}

StoredDocument documentOf(SqlRow&& row)
{
    return { std::move(row.at(0)).value_or(""), std::move(row.at(1)).value_or("{}"), number(row.at(2)), number(row.at(3)) };
}

Account accountOf(const SqlRow& row)
{
    return { row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or("") };
}

}

Database::Database(const Opener& open, int readers, int writers)
{
    // The writer first: it makes the file and puts it in WAL mode, which readers need.
    for (int i = 0; i < std::max(1, writers); ++i) {
        m_writers.all.push_back(open(SqlUse::writes));
        m_writers.free.push_back(m_writers.all.back().get());
    }
    // Two servers may start on one PostgreSQL database at once; the lock keeps their
    // table creation from racing.
    write([this](SqlConnection& sql) {
        sql.lockKeys({ "pemmo-server schema" });
        m_madeTables = !sql.hasTable("accounts");
        for (const char* statement : schema)
            sql.exec(statement);
    });
    for (int i = 0; i < readers; ++i) {
        m_readers.all.push_back(open(SqlUse::reads));
        m_readers.free.push_back(m_readers.all.back().get());
    }
}

Database::~Database() = default;

Database::Pool& Database::poolFor(SqlUse use)
{
    return use == SqlUse::reads && !m_readers.all.empty() ? m_readers : m_writers;
}

SqlConnection& Database::take(Pool& pool)
{
    std::unique_lock lock(m_mutex);
    if (!pool.returned.wait_for(lock, std::chrono::milliseconds(statementLimitMs), [&pool] { return !pool.free.empty(); }))
        throw SqlUnavailable("every database connection is busy");
    SqlConnection* connection = pool.free.back();
    pool.free.pop_back();
    return *connection;
}

void Database::giveBack(Pool& pool, SqlConnection& connection)
{
    {
        const std::lock_guard lock(m_mutex);
        pool.free.push_back(&connection);
    }
    pool.returned.notify_one();
}

bool Database::mayRetry(SqlConnection& connection, const SqlError& error, bool committing)
{
    if (!connection.isBroken())
        return false;
    if (connection.reconnect())
        // A commit cut off may have gone through: running it again could do it twice.
        return !committing;
    if (!m_outage.exchange(true))
        std::fprintf(stderr, "pemmo-server: the database cannot be reached; requests are answered 503 until it is back: %s\n",
            error.what());
    return false;
}

void Database::served()
{
    if (m_outage.load(std::memory_order_relaxed) && m_outage.exchange(false))
        std::fprintf(stderr, "pemmo-server: the database is back\n");
}

namespace tables {

std::optional<StoredDocument> document(SqlConnection& sql, const std::string& path)
{
    auto rows = sql.query("SELECT path, fields, created_us, updated_us FROM documents WHERE path = $1", { path });
    if (rows.empty())
        return std::nullopt;
    return documentOf(std::move(rows.front()));
}

std::vector<StoredDocument> children(SqlConnection& sql, const std::string& collection, int limit, const std::string& after)
{
    std::vector<StoredDocument> out;
    eachChild(sql, collection, limit, after, [&out](StoredDocument&& document) {
        out.push_back(std::move(document));
        return true;
    });
    return out;
}

void eachChild(SqlConnection& sql, const std::string& collection, int limit, const std::string& after,
    const std::function<bool(StoredDocument&& document)>& onDocument)
{
    sql.each("SELECT path, fields, created_us, updated_us FROM documents"
             " WHERE collection = $1 AND path > $3 ORDER BY path LIMIT $2",
        { collection, std::int64_t { limit }, after }, [&onDocument](SqlRow&& row) { return onDocument(documentOf(std::move(row))); });
}

bool insertDocument(SqlConnection& sql, const StoredDocument& document, const std::string& collection)
{
    return sql.exec("INSERT INTO documents (path, collection, fields, created_us, updated_us)"
                    " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (path) DO NOTHING",
               { document.path, collection, document.fields, document.createdUs, document.updatedUs })
        == 1;
}

void putDocument(SqlConnection& sql, const StoredDocument& document, const std::string& collection)
{
    sql.exec("INSERT INTO documents (path, collection, fields, created_us, updated_us)"
             " VALUES ($1, $2, $3, $4, $5)"
             " ON CONFLICT (path) DO UPDATE SET fields = excluded.fields, updated_us = excluded.updated_us",
        { document.path, collection, document.fields, document.createdUs, document.updatedUs });
}

void deleteDocument(SqlConnection& sql, const std::string& path)
{
    sql.exec("DELETE FROM documents WHERE path = $1", { path });
}

std::optional<Account> accountByUid(SqlConnection& sql, const std::string& uid)
{
    const auto rows = sql.query("SELECT a.uid, COALESCE(o.email, a.email), COALESCE(o.name, a.name) FROM accounts a"
                                " LEFT JOIN openid_accounts o ON o.uid = a.uid WHERE a.uid = $1",
        { uid });
    if (rows.empty())
        return std::nullopt;
    return accountOf(rows.front());
}

std::optional<Account> accountByEmail(SqlConnection& sql, const std::string& email)
{
    const auto rows = sql.query("SELECT uid, email, name FROM accounts WHERE email = $1", { email });
    if (rows.empty())
        return std::nullopt;
    return accountOf(rows.front());
}

std::vector<Account> accounts(SqlConnection& sql, int limit)
{
    std::vector<Account> out;
    for (const auto& row : sql.query("SELECT uid, email, name FROM accounts"
                                           " WHERE uid NOT IN (SELECT uid FROM openid_accounts) ORDER BY email LIMIT $1", { std::int64_t { limit } }))
        out.push_back(accountOf(row));
    return out;
}

void insertAccount(SqlConnection& sql, const Account& account, std::int64_t nowMs)
{
    sql.exec("INSERT INTO accounts (uid, email, name, created_ms) VALUES ($1, $2, $3, $4)",
        { account.uid, account.email, account.name, nowMs });
}

void insertGrant(SqlConnection& sql, const std::string& codeHash, const Grant& grant)
{
    // Expired grants nobody came for go with the next one made.
    sql.exec(expireGrantsStatement, { grant.expiresMs - 3'600'000 });
    sql.exec("INSERT INTO grants (code_hash, uid, client_id, redirect_uri, challenge, expires_ms)"
             " VALUES ($1, $2, $3, $4, $5, $6)",
        { codeHash, grant.uid, grant.clientId, grant.redirectUri, grant.challenge, grant.expiresMs });
}

std::optional<Grant> takeGrant(SqlConnection& sql, const std::string& codeHash, std::int64_t nowMs)
{
    const auto rows = sql.query("DELETE FROM grants WHERE code_hash = $1"
                                " RETURNING uid, client_id, redirect_uri, challenge, expires_ms",
        { codeHash });
    if (rows.empty())
        return std::nullopt;
    const auto& row = rows.front();
    Grant grant { row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or(""), row.at(3).value_or(""),
        number(row.at(4)) };
    if (grant.expiresMs < nowMs)
        return std::nullopt;
    return grant;
}


}

}
