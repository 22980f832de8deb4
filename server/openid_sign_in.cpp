#include "server/openid_sign_in.h"

#include "server/database.h"
#include "server/json_body.h"
#include "server/openid_accounts.h"
#include "server/openid_provider.h"
#include "server/public_origin.h"
#include "server/rate_limits.h"
#include "server/server_context.h"
#include "server/token_signer.h"


namespace pemmo::server {

namespace {

constexpr const char* browserCookie = "pemmo_openid";
// Time for a person to sign in at the provider.
constexpr std::int64_t signInLifetimeMs = 600'000;

constexpr const char* limitedCode = "limited";
constexpr const char* tooMany = "That is a lot of sign-ins from your address; try again in a few minutes.";

using Finished = Result<std::pair<SignInFor, Account>>;

Finished refused(const std::string& why)
{
    return Finished::failed("refused", why);
}

// Each sign-in's cookie is named for its state, so a second sign-in begun in the same
// browser does not take the place of the first.
std::string cookieNameOf(const std::string& state)
{
    return std::string(browserCookie) + "_" + sha256Hex(state).substr(0, 16);
}

// A sign-in under way, as its browser carries it, sealed, until it comes back.
struct PendingSignIn {
    std::string state;
    std::string nonce;
    std::string verifier;
    std::int64_t expiresMs = 0;
    SignInFor signInFor;

    Json toJson() const
    {
        Json out { { "state", state }, { "nonce", nonce }, { "verifier", verifier }, { "expires", expiresMs } };
        if (const auto* ask = std::get_if<AuthorisationAsk>(&signInFor)) {
            out["client"] = ask->clientId;
            out["redirect"] = ask->redirectUri;
            out["challenge"] = ask->challenge;
            out["petState"] = ask->state;
        } else {
            out["invite"] = std::get<InviteAsk>(signInFor).code;
            out["key"] = std::get<InviteAsk>(signInFor).key;
        }
        return out;
    }

    // Only ever what toJson wrote: the box lets nothing else through.
    static std::optional<PendingSignIn> of(const std::optional<std::string>& text)
    {
        const auto json = text ? readJsonBody(*text) : std::nullopt;
        if (!json || !json->is_object())
            return std::nullopt;
        const auto textOf = [&json](const char* name) { return json->value(name, std::string()); };
        PendingSignIn pending { textOf("state"), textOf("nonce"), textOf("verifier"), json->value("expires", std::int64_t { 0 }), {} };
        if (json->contains("invite"))
            pending.signInFor = InviteAsk { textOf("invite"), textOf("key") };
        else
            pending.signInFor = AuthorisationAsk { textOf("client"), textOf("redirect"), textOf("challenge"), textOf("petState") };
        return pending;
    }
};

}

OpenIdSignIn::OpenIdSignIn(const ServerContext& context, OpenIdProvider& provider)
    : m_context(context)
    , m_provider(provider)
    , m_box(context.signer.derivedKey("sign-in cookie"))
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
    const PendingSignIn pending { randomToken(32), randomToken(32), randomToken(32), m_context.nowMs() + signInLifetimeMs,
        signInFor };
    const auto url = m_provider.authorizationUrl(
        { redirectUri(), pending.state, pending.nonce, base64Url(sha256(pending.verifier)) });
    if (!url) {
        m_unreachable.say(url.failure().message, m_context.nowMs());
        return Result<Response>::failed("provider", "The sign-in provider cannot be reached; try again in a while.");
    }
    Response response = Response::redirect(*url);
    setCookie(response, cookieNameOf(pending.state), m_box.seal(pending.toJson().dump()), signInLifetimeMs / 1000);
    return response;
}

void OpenIdSignIn::setCookie(Response& response, const std::string& name, const std::string& value, std::int64_t maxAgeS) const
{
    // Lax: the provider's redirect back is a top-level navigation, which still carries it.
    const bool isSecure = m_context.origin.origin.rfind("https://", 0) == 0;
    response.headers.emplace_back("Set-Cookie",
        name + "=" + value + "; Path=" + callbackPath + "; Max-Age=" + std::to_string(maxAgeS) + "; HttpOnly; SameSite=Lax"
            + (isSecure ? "; Secure" : ""));
}

void OpenIdSignIn::forget(Response& response, const Request& request) const
{
    setCookie(response, cookieNameOf(request.queryValue("state")), "", 0);
}

// A person brings back a code the provider refuses hardly ever; a loop brings nothing
// else. An address may bring a few a while; once many come from everywhere, an address
// that brought even one lately brings no more, so each address, however many there are,
// costs the provider at most one. Codes from an address that brought none are always
// taken: a person signing in is never refused for others' loops.
bool OpenIdSignIn::mayRedeem(const std::string& address, std::int64_t nowMs) const
{
    const int left = m_context.limits.left(address, Limited::signInRefused, nowMs);
    const bool broughtOneLately = left < rateLimits[static_cast<std::size_t>(Limited::signInRefused)].burst;
    return left >= 1 && (!broughtOneLately || m_context.limits.left({}, Limited::signInRefusedInAll, nowMs) >= 1);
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
    const auto pending = PendingSignIn::of(m_box.open(cookieValue(request, cookieNameOf(state))));
    if (!pending || pending->state != state || pending->expiresMs < m_context.nowMs())
        return refused("This sign-in is unknown, expired or was begun in another browser; start it again from Pemmo.");
    if (!mayRedeem(request.clientAddress, m_context.nowMs()))
        return Finished::failed(limitedCode, tooMany);
    // The provider takes a code once, and its ID token must carry this sign-in's nonce.
    const auto claims = m_provider.redeem(code, pending->verifier, redirectUri(), pending->nonce, m_context.nowMs() / 1000);
    if (!claims) {
        // A provider that answered and refused the code, not one that could not be reached.
        if (claims.failure().code != "fetch") {
            (void)m_context.limits.take(request.clientAddress, Limited::signInRefused, m_context.nowMs());
            (void)m_context.limits.take({}, Limited::signInRefusedInAll, m_context.nowMs());
        }
        m_refusals.say(claims.failure().message, m_context.nowMs());
        return Finished::failed("provider", "The sign-in provider's answer could not be used.");
    }
    const Account account = m_context.database.write(
        [&](SqlConnection& sql) { return tables::openIdAccount(sql, *claims, m_context.nowMs()); });
    return std::pair(pending->signInFor, account);
}

}
