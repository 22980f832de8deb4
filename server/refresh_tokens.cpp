#include "server/refresh_tokens.h"

#include "server/sql_connection.h"
#include "server/token_signer.h"

namespace pemmo::server::refresh {

namespace {

std::int64_t number(const std::optional<std::string>& text)
{
    return text ? std::stoll(*text) : 0;
}

// The family a token names; "" for tokens of servers before families were named in them.
std::string familyNamedIn(const std::string& token)
{
    const auto dot = token.find('.');
    return dot == std::string::npos ? std::string() : token.substr(0, dot);
}

void insert(SqlConnection& sql, const std::string& token, const std::string& uid, const std::string& family,
    std::int64_t nowMs)
{
    sql.exec(expireStatement, { nowMs - idleLimitMs });
    // Already there when the grace answers a token with the successor it had.
    sql.exec("INSERT INTO refresh_grants (token_hash, uid, family, last_used_ms, retired_ms) VALUES ($1, $2, $3, $4, NULL)"
             " ON CONFLICT (token_hash) DO NOTHING",
        { sha256Hex(token), uid, family, nowMs });
}

std::int64_t revoke(SqlConnection& sql, const std::string& family)
{
    return sql.exec("DELETE FROM refresh_grants WHERE family = $1", { family });
}

}

RefreshTokens::RefreshTokens(std::string successorKey)
    : m_successorKey(std::move(successorKey))
{
}

std::string RefreshTokens::successorOf(const std::string& family, const std::string& token) const
{
    return family + "." + base64Url(hmacSha256(m_successorKey, token));
}

std::string RefreshTokens::issue(SqlConnection& sql, const std::string& uid, std::int64_t nowMs) const
{
    const std::string family = randomToken(16);
    const std::string token = family + "." + randomToken(32);
    insert(sql, token, uid, family, nowMs);
    return token;
}

Rotation RefreshTokens::rotate(SqlConnection& sql, const std::string& token, std::int64_t nowMs) const
{
    const std::string hash = sha256Hex(token);
    const auto known = sql.query("SELECT family FROM refresh_grants WHERE token_hash = $1", { hash });
    const std::string family = known.empty() ? familyNamedIn(token) : known.front().at(0).value_or("");
    if (family.empty())
        return { Outcome::unknown, {}, {} };
    sql.lockKeys({ "refresh " + family });
    // Read again under the family's lock: a rotation beside this one may have retired it.
    const auto rows = sql.query("SELECT uid, last_used_ms, retired_ms FROM refresh_grants WHERE token_hash = $1", { hash });
    if (rows.empty())
        return { revoke(sql, family) > 0 ? Outcome::reused : Outcome::unknown, {}, {} };
    const std::string uid = rows.front().at(0).value_or("");
    const auto retired = rows.front().at(2);
    if (retired && nowMs - number(retired) > reuseGraceMs) {
        revoke(sql, family);
        return { Outcome::reused, uid, {} };
    }
    if (nowMs - number(rows.front().at(1)) > idleLimitMs) {
        revoke(sql, family);
        return { Outcome::expired, uid, {} };
    }
    if (!retired) {
        sql.exec("UPDATE refresh_grants SET retired_ms = $2 WHERE token_hash = $1", { hash, nowMs });
        sql.exec(dropRetiredStatement, { family, nowMs - reuseGraceMs });
    }
    const std::string next = successorOf(family, token);
    insert(sql, next, uid, family, nowMs);
    return { Outcome::rotated, uid, next };
}

void RefreshTokens::revokeFamilyOf(SqlConnection& sql, const std::string& token)
{
    const auto known = sql.query("SELECT family FROM refresh_grants WHERE token_hash = $1", { sha256Hex(token) });
    const std::string family = known.empty() ? familyNamedIn(token) : known.front().at(0).value_or("");
    if (!family.empty())
        revoke(sql, family);
}

}
