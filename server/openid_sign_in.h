#pragma once

#include "server/http_message.h"
#include "server/identity_routes.h"
#include "server/invite_page.h"
#include "server/minute_log.h"
#include "server/sealed_box.h"
#include "toolkit/result.h"

#include <utility>
#include <variant>

namespace pemmo::server {

class OpenIdProvider;
struct Account;
struct ServerContext;

// What a sign-in at the provider is for: a pet's ask for an account, or a hello on an
// invite page.
using SignInFor = std::variant<AuthorisationAsk, InviteAsk>;

// The server's pages handing over to the operator's OpenID Connect provider and taking
// the browser back. What the sign-in is for, its random state, its nonce and its PKCE
// verifier travel meanwhile in a cookie of the browser that left, sealed: a sign-in under
// way costs the server no storage, and only that browser can finish it. Codes the
// provider refuses, which anyone can make up, are bounded per address and in all before
// they cost the provider and everyone's sign-in more.
class OpenIdSignIn {
public:
    static constexpr const char* callbackPath = "/oidc/callback";

    OpenIdSignIn(const ServerContext& context, OpenIdProvider& provider);

    // The redirect to the provider's sign-in for the request's browser; a failure (see
    // statusOf) when its client starts too many or the provider cannot be reached.
    [[nodiscard]] Result<Response> handOver(const SignInFor& signInFor, const Request& request) const;
    // The browser back at callbackPath: what the sign-in was for and the account of who
    // signed in; a failure otherwise.
    [[nodiscard]] Result<std::pair<SignInFor, Account>> finish(const Request& request) const;

    // Clears the cookie of the sign-in the browser came back from, once it has served.
    void forget(Response& response, const Request& request) const;

    // The status of a page telling a failure of either step: 429 for a client past its
    // limit, 502 for a provider that cannot be used, 400 for a browser that cannot.
    [[nodiscard]] static int statusOf(const Failure& failure);

private:
    [[nodiscard]] std::string redirectUri() const;
    // Whether a code the browser brought may be taken to the provider (see finish).
    [[nodiscard]] bool mayRedeem(const std::string& address, std::int64_t nowMs) const;
    void setCookie(Response& response, const std::string& name, const std::string& value, std::int64_t maxAgeS) const;

    const ServerContext& m_context;
    OpenIdProvider& m_provider;
    const SealedBox m_box;
    // Anyone can start sign-ins and bring made-up codes or an unreachable provider's
    // failures back; each kind is told once a minute.
    mutable MinuteLog m_refusals { "sign-in refused" };
    mutable MinuteLog m_unreachable { "the sign-in provider cannot be reached" };
};

}
