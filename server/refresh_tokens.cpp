#include "server/refresh_tokens.h"

#include "server/sql_connection.h"

namespace pemmo::server::refresh {

namespace {

std::int64_t number(const std::optional<std::string>& text)
{
    return text ? std::stoll(*text) : 0;
}

void insert(SqlConnection& sql, const std::string& tokenHash, const std::string& uid, const std::string& family,
    std::int64_t nowMs)
{
    // Retired tokens are kept as long as a reuse could still be told from an unknown token.
    sql.exec("DELETE FROM refresh_grants WHERE last_used_ms < $1", { nowMs - idleLimitMs });
    sql.exec("INSERT INTO refresh_grants (token_hash, uid, family, last_used_ms, retired_ms) VALUES ($1, $2, $3, $4, NULL)",
        { tokenHash, uid, family, nowMs });
}

}

void issue(SqlConnection& sql, const std::string& tokenHash, const std::string& uid, std::int64_t nowMs)
{
    insert(sql, tokenHash, uid, tokenHash, nowMs);
}

Rotation rotate(SqlConnection& sql, const std::string& tokenHash, const std::string& nextHash, std::int64_t nowMs)
{
    const auto rows = sql.query("SELECT uid, family, last_used_ms, retired_ms FROM refresh_grants WHERE token_hash = $1",
        { tokenHash });
    if (rows.empty())
        return { Outcome::unknown, {} };
    const std::string uid = rows.front().at(0).value_or("");
    const std::string family = rows.front().at(1).value_or("");
    sql.lockKeys({ "refresh " + family });
    const auto retired = rows.front().at(3);
    if (retired && nowMs - number(retired) > reuseGraceMs) {
        sql.exec("DELETE FROM refresh_grants WHERE family = $1", { family });
        return { Outcome::reused, uid };
    }
    if (nowMs - number(rows.front().at(2)) > idleLimitMs) {
        sql.exec("DELETE FROM refresh_grants WHERE family = $1", { family });
        return { Outcome::expired, uid };
    }
    if (!retired)
        sql.exec("UPDATE refresh_grants SET retired_ms = $2 WHERE token_hash = $1", { tokenHash, nowMs });
    insert(sql, nextHash, uid, family, nowMs);
    return { Outcome::rotated, uid };
}

void revokeFamilyOf(SqlConnection& sql, const std::string& tokenHash)
{
    sql.exec("DELETE FROM refresh_grants WHERE family IN (SELECT family FROM refresh_grants WHERE token_hash = $1)",
        { tokenHash });
}

}
