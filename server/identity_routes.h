#pragma once

#include "server/http_message.h"

namespace pemmo::server {

struct Account;
struct ServerContext;

// The OAuth parameters of a program's authorisation request, checked.
struct AuthorisationAsk {
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string state;

    bool operator==(const AuthorisationAsk&) const = default;
};

// The identity service:
// - GET "/o/oauth2/v2/auth": the authorisation endpoint; with an OpenID Connect provider
//   set up, a page naming the program that asks, whose form hands the browser over to the
//   provider, which sends it back to "/oidc/callback" (see openid_sign_in.h); then a
//   redirect to the program carrying a one-time code;
// - GET/POST "/o/oauth2/v2/auth" with the development sign-in instead: a page on which a
//   person picks or makes an account by e-mail (it answers only on this computer);
// - POST "/token": the code, its PKCE verifier (S256) and the same client and redirect
//   exchanged for a short-lived sign-in token;
// - POST "/v1/accounts:signInWithIdp": that token exchanged for the account, an identity
//   token and a refresh token; POST "/v1/accounts:lookup": the account of an identity token;
// - POST "/v1/token": a refresh token exchanged for a new identity token and a new
//   refresh token (the one used is retired; see refresh_tokens.h);
// - POST "/revoke" {token}: sign-out, the refresh token's family revoked (RFC 7009).
[[nodiscard]] Route identityRoutes(const ServerContext& context);

// The account of that e-mail address, made with that name when there is none; for the
// development identity's pages, which let a person be whoever they say.
[[nodiscard]] Account accountFor(const ServerContext& context, const std::string& email, const std::string& name);
[[nodiscard]] bool isPlausibleEmail(const std::string& email);
[[nodiscard]] std::string escapeHtml(std::string_view text);

// What a sign-in page answers, and the log says at start, when nobody can sign in: what
// whoever runs the server adds.
inline constexpr const char* signInNotSetUp =
    "Sign-in is not set up on this server. Whoever runs it can name an OpenID Connect provider "
    "(--openid-issuer, --openid-client-id and the client secret) or, for a try on that computer alone, "
    "start it with --dev-sign-in.";
// The development sign-in is on, but the request came from another computer.
inline constexpr const char* devSignInHereOnly =
    "This server's sign-in is the development one, which answers only on the server's own computer.";

// The one program that asks for sign-ins here: the desktop pet, by the client id it is
// built with, and the name its pages show for it.
inline constexpr std::string_view petClientId = "pemmo-desktop";
inline constexpr std::string_view petName = "Pemmo";

// The scheme a client id makes for its redirects: its labels reversed ("app.example.com"
// makes "com.example.app").
[[nodiscard]] std::string redirectSchemeOf(std::string_view clientId);
// Whether a redirect address may receive the pet's codes: its own loopback redirect
// (RFC 8252: "http://127.0.0.1:<port>/oauthredirect", or [::1]), or its scheme's.
[[nodiscard]] bool isAcceptedRedirect(const std::string& uri);

}
