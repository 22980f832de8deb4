/*
 * Ties a page's forms to a cookie of the browser: one FormToken from of() must serve both input()
 * and giveTo(), so that a new token's field and cookie agree when isCarriedBy compares them.
 */
#include "server/form_token.h"

#include "server/public_origin.h"
#include "server/token_signer.h"

#include <openssl/crypto.h>

#include <regex>

namespace pemmo::server {

namespace {

constexpr const char* cookieName = "pemmo_form";

bool isWellFormed(const std::string& token)
{
    // 43 characters are 32 bytes in base64url without padding. No quote or angle bracket can pass,
    // so input() needs no escaping.
    static const std::regex pattern("[A-Za-z0-9_-]{43}");
    return std::regex_match(token, pattern);
}

}

FormToken FormToken::of(const Request& request)
{
    FormToken token;
    token.m_value = cookieValue(request, cookieName);
    if (!isWellFormed(token.m_value)) {
        token.m_value = randomToken(32);
        token.m_isNew = true;
    }
    return token;
}

bool FormToken::isCarriedBy(const Request& request, const std::multimap<std::string, std::string>& form)
{
    // The sizes must match first, since CRYPTO_memcmp reads that many bytes of both; its time does
    // not tell where they differ.
    const std::string cookie = cookieValue(request, cookieName);
    const auto field = form.find(fieldName);
    return isWellFormed(cookie) && field != form.end() && field->second.size() == cookie.size()
        && CRYPTO_memcmp(field->second.data(), cookie.data(), cookie.size()) == 0;
}

std::string FormToken::input() const
{
    return std::string("<input type=hidden name=") + fieldName + " value=\"" + m_value + "\">";
}

void FormToken::giveTo(Response& page, const PublicOrigin& origin) const
{
    if (!m_isNew)
        return;
    const bool isSecure = origin.origin.rfind("https://", 0) == 0;
    page.headers.emplace_back("Set-Cookie",
        std::string(cookieName) + "=" + m_value + "; Path=/; HttpOnly; SameSite=Strict" + (isSecure ? "; Secure" : ""));
}

}
