/*
 * Judges identity writes without the database, from the token each one carries and a memory of
 * tokens seen lately, and makes and checks sealed sign-in codes. sort picks the token by path and
 * then has it answered at once, vouches for it with a ticket, or leaves it doubtful. The routes
 * report back through refreshed, signedOut, codeSpent and signInSpent after their database write,
 * and later sorting goes by that. Spent marks, retirements and tickets all live in one shared
 * RecentTokens.
 */
#include "server/identity_lanes.h"

#include "server/json_body.h"
#include "server/recent_tokens.h"
#include "server/refresh_tokens.h"
#include "server/token_signer.h"

#include <openssl/crypto.h>

namespace pemmo::server {

namespace {

// Parts of one program refreshing at the same moment present one token at once; a code
// and a sign-in token are exchanged once.
constexpr int maxRefreshesAtOnce = 2;
constexpr int maxExchangesAtOnce = 1;
// A code's seal, as long as a refresh token's.
constexpr std::size_t sealBytes = 16;

// The four prefixes keep families, tokens, codes and sign-ins from meeting under one key in the
// shared memory. Tokens and codes go in hashed, so the keys hold none that could be presented.
std::string familyKey(const std::string& family)
{
    return "family " + family;
}

std::string tokenKey(const std::string& token)
{
    return "token " + sha256Hex(token);
}

std::string codeKey(const std::string& code)
{
    return "code " + sha256Hex(code);
}

std::string signInKey(const std::string& signInId)
{
    return "sign-in " + signInId;
}

}

std::optional<std::string> refreshTokenOf(const Request& request)
{
    const auto form = parseForm(request.body);
    const std::string token = formValue(form, "refresh_token");
    if (formValue(form, "grant_type") != "refresh_token" || token.empty())
        return std::nullopt;
    return token;
}

// The token sits two layers deep, in a form that is itself a string inside a JSON body. A body
// that does not parse becomes a null Json, which the object test turns away.
std::string signInTokenOf(const Request& request)
{
    const Json body = readJsonBody(request.body).value_or(Json());
    if (!body.is_object() || !body.contains("postBody") || !body["postBody"].is_string())
        return {};
    return formValue(parseForm(body["postBody"].get<std::string>()), "id_token");
}

IdentityLanes::IdentityLanes(const refresh::RefreshTokens& refreshTokens, const TokenSigner& signer, std::int64_t graceMs,
    std::function<std::int64_t()> nowMs)
    : m_refreshTokens(refreshTokens)
    , m_signer(signer)
    , m_codeKey(signer.derivedKey("sign-in codes"))
    , m_graceMs(graceMs)
    , m_nowMs(std::move(nowMs))
    , m_recent(std::make_shared<RecentTokens>())
{
}

IdentityLanes::~IdentityLanes() = default;

IdentityLanes::Sorted IdentityLanes::sort(const Request& request) const
{
    if (request.method != "POST")
        return {};
    if (request.path == "/v1/token")
        return sortRefresh(refreshTokenOf(request));
    if (request.path == "/revoke")
        return sortRefresh(formValue(parseForm(request.body), "token"));
    if (request.path == "/token") {
        const std::string code = formValue(parseForm(request.body), "code");
        if (!isOurCode(code) || isSpentCode(code))
            return { Sort::atOnce };
        return vouchedFor(codeKey(code), maxExchangesAtOnce);
    }
    if (request.path == "/v1/accounts:signInWithIdp") {
        const auto claims = m_signer.verify(signInTokenOf(request), signInAudience, m_nowMs() / 1000);
        const std::string signInId = claims ? claims->value("jti", std::string()) : std::string();
        if (signInId.empty() || isSpentSignIn(signInId))
            return { Sort::atOnce };
        return vouchedFor(signInKey(signInId), maxExchangesAtOnce);
    }
    return {};
}

IdentityLanes::Sorted IdentityLanes::sortRefresh(const std::optional<std::string>& refreshToken) const
{
    if (!refreshToken || !m_refreshTokens.mayBeOurs(*refreshToken) || isRevoked(*refreshToken))
        return { Sort::atOnce };
    // Of a server before seals: only the database knows it.
    if (!m_refreshTokens.familyOfSeal(*refreshToken))
        return {};
    const std::string key = tokenKey(*refreshToken);
    // With a grace of 30000 ms, a token retired 30000 ms ago is still vouched for and one retired
    // 30001 ms ago is doubtful. One with no retirement on record is vouched for as well.
    if (const auto retired = m_recent->retiredAt(key); retired && m_nowMs() - *retired > m_graceMs)
        return {};
    return vouchedFor(key, maxRefreshesAtOnce);
}

// No ticket means that maxAtOnce requests already bear this key. The caller must hold the ticket
// until its request is answered, or the count would no longer cover it.
IdentityLanes::Sorted IdentityLanes::vouchedFor(const std::string& key, int maxAtOnce) const
{
    auto ticket = m_recent->bear(key, maxAtOnce);
    if (!ticket)
        return { Sort::underWayAlready };
    return { Sort::vouched, std::move(ticket) };
}

// The code is the secret, a dot and the first 16 bytes of the secret's HMAC in base64url, so
// isOurCode can judge it from its text and m_codeKey alone.
std::string IdentityLanes::newCode() const
{
    const std::string secret = randomToken(32);
    return secret + "." + base64Url(hmacSha256(m_codeKey, secret).substr(0, sealBytes));
}

bool IdentityLanes::isOurCode(const std::string& code) const
{
    const auto dot = code.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string sealed = code.substr(0, dot) + "." + base64Url(hmacSha256(m_codeKey, code.substr(0, dot)).substr(0, sealBytes));
    // CRYPTO_memcmp reads code.size() bytes of both, so the lengths must be found equal first; its
    // time does not depend on where they differ.
    return sealed.size() == code.size() && CRYPTO_memcmp(sealed.data(), code.data(), code.size()) == 0;
}

bool IdentityLanes::isRevoked(const std::string& refreshToken) const
{
    const auto family = m_refreshTokens.familyOfSeal(refreshToken);
    return family && m_recent->isSpent(familyKey(*family));
}

bool IdentityLanes::isSpentCode(const std::string& code) const
{
    return m_recent->isSpent(codeKey(code));
}

bool IdentityLanes::isSpentSignIn(const std::string& signInId) const
{
    return m_recent->isSpent(signInKey(signInId));
}

// Call it with the outcome of rotate once that write is done. A rotated token is retired as of
// now; repeatedTooOften changes nothing in the memory.
void IdentityLanes::refreshed(const std::string& refreshToken, refresh::Outcome outcome) const
{
    switch (outcome) {
    case refresh::Outcome::rotated:
        m_recent->retire(tokenKey(refreshToken), m_nowMs());
        return;
    case refresh::Outcome::repeatedTooOften:
        return;
    case refresh::Outcome::unknown:
    case refresh::Outcome::expired:
    case refresh::Outcome::reused:
        // A sealed token of a family the database no longer holds: none of its tokens
        // will ever be taken again.
        signedOut(refreshToken);
        return;
    }
}

// Spends the whole family, so isRevoked turns its other tokens away too. A token whose seal gives
// no family leaves no trace here.
void IdentityLanes::signedOut(const std::string& refreshToken) const
{
    if (const auto family = m_refreshTokens.familyOfSeal(refreshToken))
        m_recent->spend(familyKey(*family));
}

void IdentityLanes::codeSpent(const std::string& code) const
{
    m_recent->spend(codeKey(code));
}

void IdentityLanes::signInSpent(const std::string& signInId) const
{
    m_recent->spend(signInKey(signInId));
}

}
