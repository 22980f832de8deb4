#pragma once

#include "server/usage_limits.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pemmo::server {

class Database;
class OpenIdProvider;
class PushHub;
class RateLimits;
class TokenSigner;
class WriteAdmission;
struct PublicOrigin;
struct Request;

// What every route of the server shares.
struct ServerContext {
    Database& database;
    const TokenSigner& signer;
    // Milliseconds since 1970; tests may pass their own.
    std::function<std::int64_t()> nowMs;
    PushHub& hub;
    RateLimits& limits;
    // What the error reports of a program not signed in carry instead of an identity
    // token; "" takes identity tokens only.
    std::string marksToken;
    const PublicOrigin& origin;
    // The development sign-in is on (and the server listens on loopback only).
    bool devSignIn = false;
    // The OpenID Connect provider people sign in through; none when not set up.
    OpenIdProvider* openId = nullptr;
    // How long after its retirement a refresh token still gets the successor it had.
    std::int64_t refreshGraceMs = 30'000;
    // What one user may keep and ask for.
    UsageLimits usage;
    // Spends what writes cost their users beyond one a request (a commit's documents).
    WriteAdmission* writeAdmission = nullptr;
};

// The audience of identity tokens, which the store and the backend accept.
inline constexpr const char* identityAudience = "pemmo";
// Lifetime of an identity token, in seconds.
inline constexpr std::int64_t identityLifetimeS = 3600;

// The user id of the request's valid identity token; nothing without one.
[[nodiscard]] std::optional<std::string> callerOf(const ServerContext& context, const Request& request);

}
