#pragma once

#include "server/json_body.h"
#include "toolkit/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pemmo::server {

// Who an OpenID Connect provider says signed in.
struct IdClaims {
    std::string issuer;
    std::string subject;
    // Shown to the person, never used to find an account.
    std::string email;
    std::string name;

    bool operator==(const IdClaims&) const = default;
};

// What an ID token must say to be taken.
struct IdTokenExpectation {
    std::string issuer;
    std::string clientId;
    std::string nonce;
    std::int64_t nowS = 0;
};

// The failure's code when no key of the set holds the token's signature: the provider
// may have rotated its keys since the set was fetched.
inline constexpr const char* signatureDoesNotHold = "id_token_signature";

// The claims of an ID token (a compact JWS, RS256 or ES256) whose signature a key of
// `keys` (the provider's JWKS document) holds, whose "iss" and "nonce" are the
// expected ones, whose "aud" names the client, and which has not expired; else why not.
[[nodiscard]] Result<IdClaims> checkIdToken(std::string_view token, const Json& keys,
    const IdTokenExpectation& expected);

// The key id ("kid") a token's header names; "" when none or unreadable.
[[nodiscard]] std::string keyIdOf(std::string_view token);

}
