#pragma once

#include "server/http_fetch.h"
#include "server/id_token.h"
#include "toolkit/result.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pemmo::server {

// The OpenID Connect provider an operator signs people in through.
struct OpenIdSettings {
    // "https://accounts.example"; its discovery document is at
    // ISSUER/.well-known/openid-configuration.
    std::string issuer;
    std::string clientId;
    // Read from a file or the environment, never from the command line.
    std::string clientSecret;

    [[nodiscard]] bool isSet() const { return !issuer.empty(); }
};

// Whether a provider's address is one the server speaks to: https, or http on loopback.
[[nodiscard]] bool isAcceptedProviderUrl(const std::string& url);

// What the browser is sent to the provider with, for one sign-in.
struct OpenIdAsk {
    std::string redirectUri;
    std::string state;
    std::string nonce;
    // The PKCE challenge (S256) of the verifier the code is redeemed with.
    std::string challenge;
};

// Speaks the authorization code flow with one provider: where to send the browser, and
// the code it comes back with turned into checked claims. The discovery document and the
// provider's keys are fetched on first need and kept; the keys again when a token names
// one not yet seen or its signature does not hold. A provider that stops answering is
// left alone for a while (see openid_provider.cpp). Safe to use from several threads.
class OpenIdProvider {
public:
    // `nowMs`: milliseconds since 1970.
    OpenIdProvider(OpenIdSettings settings, Fetch fetch, std::function<std::int64_t()> nowMs);

    // The provider's authorization address with the sign-in's parameters.
    [[nodiscard]] Result<std::string> authorizationUrl(const OpenIdAsk& ask);
    // The code redeemed at the token endpoint (client secret, PKCE verifier) and the
    // ID token in the reply checked: signature, issuer, audience, expiry and nonce.
    [[nodiscard]] Result<IdClaims> redeem(const std::string& code, const std::string& verifier,
        const std::string& redirectUri, const std::string& nonce, std::int64_t nowS);
    // Forgets the discovery document and the keys, and any pause: both are fetched again
    // on next need.
    void forget();

private:
    struct Endpoints {
        std::string authorization;
        std::string token;
        std::string keys;
        // Optional: where the e-mail and name are asked for when the ID token leaves them out.
        std::string userInfo;
    };

    // The e-mail and name from the user-info endpoint, when it speaks of the same subject.
    void fillFromUserInfo(IdClaims& claims, const Endpoints& where, const std::string& accessToken);

    // Whose word an ask carries: only the server's own (the discovery document, the keys),
    // or what a browser brought (a code, and the token given for it).
    enum class Caller { server, browser };
    // The keys as kept (fetched again for a key id not among them), or fetched again.
    enum class KeysAsk { asKept, fresh };

    [[nodiscard]] Result<Endpoints> endpoints();
    // Fetched again at most once a minute, however asked.
    [[nodiscard]] Result<Json> keys(const std::string& keyId, std::int64_t nowS, KeysAsk ask);
    [[nodiscard]] Result<Json> fetchJson(const FetchAsk& ask, Caller caller = Caller::server);
    // Sends the ask unless the provider is being left alone, and notes whether it answered.
    [[nodiscard]] Result<FetchReply> ask(const FetchAsk& ask, Caller caller);

    const OpenIdSettings m_settings;
    const Fetch m_fetch;
    const std::function<std::int64_t()> m_nowMs;
    std::mutex m_mutex;
    std::optional<Endpoints> m_endpoints;
    std::optional<Json> m_keys;
    std::int64_t m_keysFetchedS = 0;
    int m_missesInARow = 0;
    std::int64_t m_leftAloneUntilMs = 0;
};

}
