#pragma once

#include "server/http_message.h"
#include "server/identity_routes.h"
#include "server/invite_page.h"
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
// the browser back: what the sign-in is for is kept meanwhile, under a random state, with
// a nonce, a PKCE verifier and a cookie binding it to the browser that left.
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

    // The status of a page telling a failure of either step: 429 for a client past its
    // limit, 502 for a provider that cannot be used, 400 for a browser that cannot.
    [[nodiscard]] static int statusOf(const Failure& failure);

private:
    [[nodiscard]] std::string redirectUri() const;

    const ServerContext& m_context;
    OpenIdProvider& m_provider;
};

}
