#include "server/refresh_tokens.h"

#include "server/sql_connection.h"
#include "server/token_signer.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pemmo::server::refresh {

namespace {

// A seal of 128 bits: a guess at one is as hopeless as a guess at the secret.
constexpr std::size_t sealBytes = 16;

std::int64_t number(const std::optional<std::string>& text)
{
    return text ? std::stoll(*text) : 0;
}

void insert(SqlConnection& sql, const std::string& token, const std::string& uid, const std::string& family,
    std::int64_t nowMs)
{
    sql.exec(expireStatement, { nowMs - idleLimitMs });
    sql.exec(expireTurnsStatement, { nowMs - idleLimitMs });
    // Already there when a retired token is answered with the successor it had.
    sql.exec("INSERT INTO refresh_grants (token_hash, uid, family, last_used_ms, retired_ms) VALUES ($1, $2, $3, $4, NULL)"
             " ON CONFLICT (token_hash) DO NOTHING",
        { sha256Hex(token), uid, family, nowMs });
}

std::int64_t revoke(SqlConnection& sql, const std::string& family)
{
    sql.exec("DELETE FROM refresh_family_turns WHERE family = $1", { family });
    return sql.exec("DELETE FROM refresh_grants WHERE family = $1", { family });
}

// A token handed out and never presented since: its program may never have had it.
bool isUnused(SqlConnection& sql, const std::string& token)
{
    const auto rows = sql.query("SELECT retired_ms FROM refresh_grants WHERE token_hash = $1", { sha256Hex(token) });
    return !rows.empty() && !rows.front().at(0);
}

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool isBase64Url(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// The shape of a token of a server before seals: 32 random bytes, alone or after its
// family's 16 and a dot.
bool hasUnsealedShape(std::string_view token)
{
    constexpr std::size_t secretChars = 43;
    constexpr std::size_t familyChars = 22;
    if (token.size() == secretChars)
        return isBase64Url(token);
    return token.size() == familyChars + 1 + secretChars && token[familyChars] == '.'
        && isBase64Url(token.substr(0, familyChars)) && isBase64Url(token.substr(familyChars + 1));
}

}

RefreshTokens::RefreshTokens(std::string successorKey, std::int64_t reuseGraceMs)
    : m_successorKey(std::move(successorKey))
    , m_sealKey(hmacSha256(m_successorKey, "refresh token seals"))
    , m_reuseGraceMs(reuseGraceMs)
{
}

std::string RefreshTokens::sealed(const std::string& family, const std::string& secret) const
{
    const std::string named = family + "." + secret;
    return named + "." + base64Url(hmacSha256(m_sealKey, named).substr(0, sealBytes));
}

std::string RefreshTokens::successorOf(const std::string& family, const std::string& token) const
{
    return sealed(family, base64Url(hmacSha256(m_successorKey, token)));
}

RefreshTokens::HandBack RefreshTokens::handBack(SqlConnection& sql, const std::string& family, const std::string& token,
    const std::string& next, std::int64_t nowMs) const
{
    const std::string nextHash = sha256Hex(next);
    const auto last = sql.query("SELECT successor_hash, at_ms, in_a_row FROM refresh_family_turns WHERE family = $1", { family });
    std::int64_t inARow = 1;
    if (!last.empty() && !last.front().at(0).value_or("").empty()) {
        const std::string lastHash = last.front().at(0).value_or("");
        const std::int64_t sinceMs = nowMs - number(last.front().at(1));
        // Two parts of one program that found the same lost reply at once; later, the same
        // successor asked for twice.
        if (lastHash == nextHash)
            return sinceMs <= m_reuseGraceMs ? HandBack::repeated : HandBack::refused;
        // The successor handed back last was used since, so that hand-back was honest. One
        // of the very token it handed back, though, comes from a line that went no further:
        // a lost reply again at once, or an owner and a thief taking turns, which only
        // their number in a row tells apart.
        if (lastHash == sha256Hex(token) && sinceMs < handBackSpanMs)
            inARow = number(last.front().at(2)) + 1;
        if (inARow > maxHandBacksInARow)
            return HandBack::refused;
    }
    sql.exec("INSERT INTO refresh_family_turns (family, successor_hash, at_ms, in_a_row, repeats_since_ms, repeats, touched_ms)"
             " VALUES ($1, $2, $3, $4, 0, 0, $3) ON CONFLICT (family) DO UPDATE SET successor_hash = excluded.successor_hash,"
             " at_ms = excluded.at_ms, in_a_row = excluded.in_a_row, touched_ms = excluded.touched_ms",
        { family, nextHash, nowMs, inARow });
    return HandBack::given;
}

bool RefreshTokens::mayRepeat(SqlConnection& sql, const std::string& family, std::int64_t nowMs) const
{
    const auto counted = sql.query("SELECT repeats_since_ms, repeats FROM refresh_family_turns WHERE family = $1", { family });
    std::int64_t sinceMs = counted.empty() ? nowMs : number(counted.front().at(0));
    std::int64_t repeats = counted.empty() ? 0 : number(counted.front().at(1));
    if (nowMs - sinceMs > m_reuseGraceMs) {
        sinceMs = nowMs;
        repeats = 0;
    }
    if (repeats >= maxRepeats)
        return false;
    sql.exec("INSERT INTO refresh_family_turns (family, successor_hash, at_ms, in_a_row, repeats_since_ms, repeats, touched_ms)"
             " VALUES ($1, '', 0, 0, $2, $3, $4) ON CONFLICT (family) DO UPDATE SET repeats_since_ms = excluded.repeats_since_ms,"
             " repeats = excluded.repeats, touched_ms = excluded.touched_ms",
        { family, sinceMs, repeats + 1, nowMs });
    return true;
}

std::optional<std::string> RefreshTokens::familyOfSeal(const std::string& token) const
{
    const auto firstDot = token.find('.');
    const auto lastDot = token.rfind('.');
    if (firstDot == std::string::npos || firstDot == 0 || lastDot == firstDot || lastDot + 1 == token.size())
        return std::nullopt;
    const std::string family = token.substr(0, firstDot);
    if (!sameText(sealed(family, token.substr(firstDot + 1, lastDot - firstDot - 1)), token))
        return std::nullopt;
    return family;
}

bool RefreshTokens::mayBeOurs(const std::string& token) const
{
    return hasUnsealedShape(token) || familyOfSeal(token);
}

std::optional<std::string> RefreshTokens::familyOf(SqlConnection& sql, const std::string& token) const
{
    if (!mayBeOurs(token))
        return std::nullopt;
    const auto known = sql.query("SELECT family FROM refresh_grants WHERE token_hash = $1", { sha256Hex(token) });
    if (!known.empty())
        return known.front().at(0);
    // A sealed token without a row (retired, and dropped once its successor was used) still
    // names its family; a token of a server before seals is known by its row alone.
    return familyOfSeal(token);
}

std::string RefreshTokens::issue(SqlConnection& sql, const std::string& uid, std::int64_t nowMs) const
{
    const std::string family = randomToken(16);
    const std::string token = sealed(family, randomToken(32));
    insert(sql, token, uid, family, nowMs);
    return token;
}

Rotation RefreshTokens::rotate(SqlConnection& sql, const std::string& token, std::int64_t nowMs) const
{
    const auto family = familyOf(sql, token);
    if (!family || family->empty())
        return { Outcome::unknown, {}, {} };
    sql.lockKeys({ "refresh " + *family });
    // Read again under the family's lock: a rotation beside this one may have retired it.
    const std::string hash = sha256Hex(token);
    const auto rows = sql.query("SELECT uid, last_used_ms, retired_ms FROM refresh_grants WHERE token_hash = $1", { hash });
    // One of the family's own, gone: it was retired and its successor used.
    if (rows.empty())
        return { revoke(sql, *family) > 0 ? Outcome::reused : Outcome::unknown, {}, {} };
    const std::string uid = rows.front().at(0).value_or("");
    const auto retired = rows.front().at(2);
    const std::string next = successorOf(*family, token);
    if (retired) {
        const bool isLate = nowMs - number(retired) > m_reuseGraceMs;
        const HandBack answer = !isLate ? HandBack::repeated
            : isUnused(sql, next)       ? handBack(sql, *family, token, next, nowMs)
                                        : HandBack::refused;
        if (answer == HandBack::refused) {
            revoke(sql, *family);
            return { Outcome::reused, uid, {} };
        }
        if (answer == HandBack::repeated && !mayRepeat(sql, *family, nowMs))
            return { Outcome::repeatedTooOften, uid, {} };
    }
    if (nowMs - number(rows.front().at(1)) > idleLimitMs) {
        revoke(sql, *family);
        return { Outcome::expired, uid, {} };
    }
    if (!retired) {
        // Retirement counts as a use, so the token lasts as long as its unused successor.
        sql.exec("UPDATE refresh_grants SET retired_ms = $2, last_used_ms = $2 WHERE token_hash = $1", { hash, nowMs });
        sql.exec(dropRetiredStatement, { *family, nowMs - m_reuseGraceMs });
    }
    insert(sql, next, uid, *family, nowMs);
    return { Outcome::rotated, uid, next };
}

void RefreshTokens::revokeFamilyOf(SqlConnection& sql, const std::string& token) const
{
    if (const auto family = familyOf(sql, token); family && !family->empty())
        revoke(sql, *family);
}

}
