#pragma once

#include "server/database.h"
#include "server/id_token.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pemmo::server {

// A sign-in sent to the OpenID Connect provider, kept until the browser comes back.
struct OpenIdLogin {
    // The hash of the random value in the browser's cookie: only the browser that left
    // may come back with it.
    std::string browserHash;
    std::string nonce;
    std::string verifier;
    // The pet's own ask, answered once the provider has said who signed in...
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string petState;
    // ...or the invite whose owner the person says hello to ("" for a pet's ask).
    std::string inviteCode;
    std::string inviteKey;
    std::int64_t expiresMs = 0;

    bool operator==(const OpenIdLogin&) const = default;
};

namespace tables {

void insertOpenIdLogin(SqlConnection& sql, const std::string& stateHash, const OpenIdLogin& login);
// Removes the sign-in as it is read, so a state is used at most once.
[[nodiscard]] std::optional<OpenIdLogin> takeOpenIdLogin(SqlConnection& sql, const std::string& stateHash,
    std::int64_t nowMs);
// The account of that person at that provider, made on their first sign-in; the e-mail
// and name it shows follow what the provider said last.
[[nodiscard]] Account openIdAccount(SqlConnection& sql, const IdClaims& claims, std::int64_t nowMs);

}

}
