#include "server/openid_sign_in.h"

#include "server/database.h"
#include "server/openid_accounts.h"
#include "server/openid_provider.h"
#include "server/public_origin.h"
#include "server/rate_limits.h"
#include "server/server_context.h"
#include "server/token_signer.h"

#include <cstdio>

namespace pemmo::server {

namespace {

constexpr const char* browserCookie = "pemmo_openid";
// Time for a person to sign in at the provider.
constexpr std::int64_t loginLifetimeMs = 600'000;

using Finished = Result<std::pair<SignInFor, Account>>;

Finished refused(const std::string& why)
{
    return Finished::failed("refused", why);
}

constexpr const char* limitedCode = "limited";
constexpr const char* tooMany = "That is a lot of sign-ins from your address; try again in a few minutes.";

}

OpenIdSignIn::OpenIdSignIn(const ServerContext& context, OpenIdProvider& provider)
    : m_context(context)
    , m_provider(provider)
{
}

std::string OpenIdSignIn::redirectUri() const
{
    return m_context.origin.origin + callbackPath;
}

int OpenIdSignIn::statusOf(const Failure& failure)
{
    return failure.code == limitedCode ? 429 : failure.code == "provider" ? 502 : 400;
}

Result<Response> OpenIdSignIn::handOver(const SignInFor& signInFor, const Request& request) const
{
    if (!m_context.limits.take(request.clientAddress, Limited::signInStart, m_context.nowMs()))
        return Result<Response>::failed(limitedCode, tooMany);
    const std::string state = randomToken(32);
    const std::string browserKey = randomToken(32);
    OpenIdLogin login { sha256Hex(browserKey), randomToken(32), randomToken(32) };
    if (const auto* ask = std::get_if<AuthorisationAsk>(&signInFor)) {
        login.clientId = ask->clientId;
        login.redirectUri = ask->redirectUri;
        login.challenge = ask->challenge;
        login.petState = ask->state;
    } else {
        login.inviteCode = std::get<InviteAsk>(signInFor).code;
        login.inviteKey = std::get<InviteAsk>(signInFor).key;
    }
    login.expiresMs = m_context.nowMs() + loginLifetimeMs;
    const auto url = m_provider.authorizationUrl(
        { redirectUri(), state, login.nonce, base64Url(sha256(login.verifier)) });
    if (!url) {
        std::fprintf(stderr, "pemmo-server: the sign-in provider cannot be reached: %s\n", url.failure().message.c_str());
        return Result<Response>::failed("provider", "The sign-in provider cannot be reached; try again in a while.");
    }
    m_context.database.write([&](SqlConnection& sql) { tables::insertOpenIdLogin(sql, sha256Hex(state), login); });
    Response response = Response::redirect(*url);
    // Lax: the provider's redirect back is a top-level navigation, which still carries it.
    const bool isSecure = m_context.origin.origin.rfind("https://", 0) == 0;
    response.headers.emplace_back("Set-Cookie",
        std::string(browserCookie) + "=" + browserKey + "; Path=" + callbackPath + "; Max-Age="
            + std::to_string(loginLifetimeMs / 1000) + "; HttpOnly; SameSite=Lax" + (isSecure ? "; Secure" : ""));
    return response;
}

Finished OpenIdSignIn::finish(const Request& request) const
{
    if (!m_context.limits.take(request.clientAddress, Limited::signInReturn, m_context.nowMs()))
        return Finished::failed(limitedCode, tooMany);
    if (!request.queryValue("error").empty())
        return refused("The sign-in was not completed: " + request.queryValue("error"));
    const std::string state = request.queryValue("state");
    const std::string code = request.queryValue("code");
    if (state.empty() || code.empty())
        return refused("This address is where the sign-in comes back to; start the sign-in from Pemmo.");
    // The sign-in goes whatever the outcome: a state is tried once.
    const auto login = m_context.database.write(
        [&](SqlConnection& sql) { return tables::takeOpenIdLogin(sql, sha256Hex(state), m_context.nowMs()); });
    const std::string browserKey = cookieValue(request, browserCookie);
    if (!login || browserKey.empty() || sha256Hex(browserKey) != login->browserHash)
        return refused("This sign-in is unknown, used, expired or was begun in another browser; start it again from Pemmo.");
    const auto claims = m_provider.redeem(code, login->verifier, redirectUri(), login->nonce, m_context.nowMs() / 1000);
    if (!claims) {
        std::fprintf(stderr, "pemmo-server: sign-in refused: %s\n", claims.failure().message.c_str());
        return Finished::failed("provider", "The sign-in provider's answer could not be used.");
    }
    const Account account = m_context.database.write(
        [&](SqlConnection& sql) { return tables::openIdAccount(sql, *claims, m_context.nowMs()); });
    if (!login->inviteCode.empty())
        return std::pair(SignInFor(InviteAsk { login->inviteCode, login->inviteKey }), account);
    return std::pair(SignInFor(AuthorisationAsk { login->clientId, login->redirectUri, login->challenge, login->petState }),
        account);
}

}
