#include "server/openid_provider.h"

#include "server/documents.h"
#include "server/http_message.h"

#include <openssl/evp.h>

#include <algorithm>
#include <regex>

namespace pemmo::server {

namespace {

// Keys are fetched again for a token naming an unknown key, or whose signature no key
// holds (a key rotated under the same id), but not more often than this, so tokens
// naming made-up keys cannot make the server hammer the provider.
constexpr std::int64_t keysRefetchS = 60;
constexpr std::size_t maxDocumentBytes = 512 * 1024;
// After this many asks in a row that the provider left unanswered (no connection, its
// time limit, a 5xx), it is left alone for a while: sign-ins are then refused at once
// instead of each holding a thread until the time limit. The first ask after the pause
// goes out, and one more miss starts another pause.
constexpr int missesBeforePause = 3;
constexpr std::int64_t pauseMs = 30'000;

std::string base64(std::string_view bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::max(length, 0)));
    return out;
}

std::string textOf(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool hasKey(const Json& keys, const std::string& keyId)
{
    const auto list = keys.find("keys");
    if (list == keys.end() || !list->is_array())
        return false;
    for (const auto& key : *list) {
        if (key.is_object() && textOf(key, "kid") == keyId)
            return true;
    }
    return false;
}

template<typename T>
Result<T> refused(const std::string& why)
{
    return Result<T>::failed("openid", why);
}

}

bool isAcceptedProviderUrl(const std::string& url)
{
    static const std::regex secure(R"(https://[^\s/?#]+(/[^\s#]*)?)");
    static const std::regex loopback(R"(http://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?(/[^\s#]*)?)");
    return url.size() <= 2048 && (std::regex_match(url, secure) || std::regex_match(url, loopback));
}

OpenIdProvider::OpenIdProvider(OpenIdSettings settings, Fetch fetch, std::function<std::int64_t()> nowMs)
    : m_settings(std::move(settings))
    , m_fetch(std::move(fetch))
    , m_nowMs(std::move(nowMs))
{
}

Result<FetchReply> OpenIdProvider::ask(const FetchAsk& ask, Caller caller)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_nowMs() < m_leftAloneUntilMs)
            return Result<FetchReply>::failed("fetch", "the provider has not been answering; it is left alone for a while");
    }
    auto reply = m_fetch(ask);
    // A 5xx to what a browser brought (a code the provider never gave) says nothing of
    // the provider, or anyone could pause everyone's sign-in with made-up codes; no
    // answer at all does, whatever was asked.
    if (reply && reply->status >= 500 && caller == Caller::browser)
        return reply;
    const bool answered = reply && reply->status < 500;
    const std::lock_guard lock(m_mutex);
    m_missesInARow = answered ? 0 : m_missesInARow + 1;
    if (m_missesInARow >= missesBeforePause)
        m_leftAloneUntilMs = m_nowMs() + pauseMs;
    return reply;
}

Result<Json> OpenIdProvider::fetchJson(const FetchAsk& ask, Caller caller)
{
    const auto reply = this->ask(ask, caller);
    if (!reply)
        return reply.failure();
    if (reply->status != 200)
        return refused<Json>(ask.url + " answered " + std::to_string(reply->status));
    auto document = readJsonBody(reply->body, maxDocumentBytes);
    if (!document || !document->is_object())
        return refused<Json>(ask.url + " did not answer a JSON object");
    return std::move(*document);
}

Result<OpenIdProvider::Endpoints> OpenIdProvider::endpoints()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_endpoints)
            return *m_endpoints;
    }
    std::string base = m_settings.issuer;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    const auto document = fetchJson({ "GET", base + "/.well-known/openid-configuration", {}, {} });
    if (!document)
        return document.failure();
    // A document naming another issuer is not this provider's (OpenID Connect Discovery 4.3).
    if (textOf(*document, "issuer") != m_settings.issuer)
        return refused<Endpoints>("the discovery document names another issuer");
    Endpoints found { textOf(*document, "authorization_endpoint"), textOf(*document, "token_endpoint"),
        textOf(*document, "jwks_uri"), textOf(*document, "userinfo_endpoint") };
    if (!isAcceptedProviderUrl(found.authorization) || !isAcceptedProviderUrl(found.token)
        || !isAcceptedProviderUrl(found.keys))
        return refused<Endpoints>("the discovery document lacks https endpoints");
    if (!isAcceptedProviderUrl(found.userInfo))
        found.userInfo.clear();
    const std::lock_guard lock(m_mutex);
    m_endpoints = found;
    return found;
}

Result<Json> OpenIdProvider::keys(const std::string& keyId, std::int64_t nowS, KeysAsk ask)
{
    const auto where = endpoints();
    if (!where)
        return where.failure();
    {
        const std::lock_guard lock(m_mutex);
        const bool isKnown = m_keys && ask == KeysAsk::asKept && (keyId.empty() || hasKey(*m_keys, keyId));
        if (m_keys && (isKnown || nowS - m_keysFetchedS < keysRefetchS))
            return *m_keys;
    }
    auto fetched = fetchJson({ "GET", where->keys, {}, {} });
    if (!fetched)
        return fetched.failure();
    const std::lock_guard lock(m_mutex);
    m_keys = *fetched;
    m_keysFetchedS = nowS;
    return std::move(*fetched);
}

Result<std::string> OpenIdProvider::authorizationUrl(const OpenIdAsk& ask)
{
    const auto where = endpoints();
    if (!where)
        return where.failure();
    const std::pair<const char*, const std::string*> parameters[] = {
        { "client_id", &m_settings.clientId },
        { "redirect_uri", &ask.redirectUri },
        { "state", &ask.state },
        { "nonce", &ask.nonce },
        { "code_challenge", &ask.challenge },
    };
    std::string url = where->authorization + (where->authorization.find('?') == std::string::npos ? "?" : "&")
        + "response_type=code&scope=openid%20email%20profile&code_challenge_method=S256";
    for (const auto& [name, value] : parameters)
        url += std::string("&") + name + "=" + percentEncode(*value);
    return url;
}

Result<IdClaims> OpenIdProvider::redeem(const std::string& code, const std::string& verifier,
    const std::string& redirectUri, const std::string& nonce, std::int64_t nowS)
{
    const auto where = endpoints();
    if (!where)
        return where.failure();
    // client_secret_basic (RFC 6749 2.3.1): both halves form-encoded first.
    const std::string credentials = base64(percentEncode(m_settings.clientId) + ":" + percentEncode(m_settings.clientSecret));
    const FetchAsk ask { "POST", where->token,
        { { "Authorization", "Basic " + credentials }, { "Content-Type", "application/x-www-form-urlencoded" },
            { "Accept", "application/json" } },
        "grant_type=authorization_code&code=" + percentEncode(code) + "&redirect_uri=" + percentEncode(redirectUri)
            + "&code_verifier=" + percentEncode(verifier) };
    const auto reply = fetchJson(ask, Caller::browser);
    if (!reply)
        return reply.failure();
    const std::string idToken = textOf(*reply, "id_token");
    if (idToken.empty())
        return refused<IdClaims>("the token endpoint gave no ID token");
    const IdTokenExpectation expected { m_settings.issuer, m_settings.clientId, nonce, nowS };
    const auto keySet = keys(keyIdOf(idToken), nowS, KeysAsk::asKept);
    if (!keySet)
        return keySet.failure();
    auto claims = checkIdToken(idToken, *keySet, expected);
    if (!claims && claims.failure().code == signatureDoesNotHold) {
        const auto fresh = keys(keyIdOf(idToken), nowS, KeysAsk::fresh);
        if (fresh && *fresh != *keySet)
            claims = checkIdToken(idToken, *fresh, expected);
    }
    // Providers may keep the profile's claims for the user-info endpoint (OpenID Connect Core 5.4).
    if (claims && claims->email.empty())
        fillFromUserInfo(*claims, *where, textOf(*reply, "access_token"));
    return claims;
}

void OpenIdProvider::forget()
{
    const std::lock_guard lock(m_mutex);
    m_endpoints.reset();
    m_keys.reset();
    m_missesInARow = 0;
    m_leftAloneUntilMs = 0;
}

void OpenIdProvider::fillFromUserInfo(IdClaims& claims, const Endpoints& where, const std::string& accessToken)
{
    if (where.userInfo.empty() || accessToken.empty())
        return;
    const auto info = fetchJson(
        { "GET", where.userInfo, { { "Authorization", "Bearer " + accessToken }, { "Accept", "application/json" } }, {} },
        Caller::browser);
    // A reply about anyone else is not taken (OpenID Connect Core 5.3.2).
    if (!info || textOf(*info, "sub") != claims.subject)
        return;
    const std::string email = textOf(*info, "email");
    const std::string name = textOf(*info, "name");
    if (email.size() <= 254 && isValidUtf8(email))
        claims.email = email;
    if (claims.name.empty() && name.size() <= 100 && isValidUtf8(name))
        claims.name = name;
}

}
