/*
 * Answers the identity requests, from the authorisation page to token refresh and revocation. A
 * sign-in goes from the page to a one-time code, from the code to a sign-in token, and from that
 * to an identity and a refresh token; the code and the sign-in token each rest on a database grant
 * that the next step takes. With an OpenID provider the page hands over to it and the callback
 * resumes; without one, a development page picks or makes the account. The lanes vet requests from
 * what the routes report to them about spent and revoked tokens.
 */
#include "server/identity_routes.h"

#include "server/database.h"
#include "server/documents.h"
#include "server/form_token.h"
#include "server/identity_lanes.h"
#include "server/invite_page.h"
#include "server/json_body.h"
#include "server/openid_sign_in.h"
#include "server/public_origin.h"
#include "server/refresh_tokens.h"
#include "server/server_context.h"
#include "server/token_signer.h"

#include <regex>

namespace pemmo::server {

namespace {

using json = Json;
using ordered_json = nlohmann::ordered_json;

// Milliseconds here and seconds on the next line, both five minutes: grants are compared with
// nowMs, token claims with whole seconds.
constexpr std::int64_t grantLifetimeMs = 300'000;
constexpr std::int64_t signInTokenLifetimeS = 300;
constexpr int maxAccountsShown = 50;

// The checks run in order and the first that fails names the error. Success is read from error
// being empty, so the caller must pass in an empty string.
std::optional<AuthorisationAsk> askOf(const std::multimap<std::string, std::string>& params, std::string& error)
{
    static const std::regex challengePattern("[A-Za-z0-9_-]{43,128}");
    AuthorisationAsk ask;
    ask.clientId = formValue(params, "client_id");
    ask.redirectUri = formValue(params, "redirect_uri");
    ask.challenge = formValue(params, "code_challenge");
    ask.state = formValue(params, "state");
    if (formValue(params, "response_type") != "code")
        error = "response_type must be code";
    else if (ask.clientId != petClientId)
        error = "client_id is not a program this server signs in";
    else if (!isAcceptedRedirect(ask.redirectUri))
        error = "redirect_uri must be the program's own loopback address or its scheme";
    else if (formValue(params, "code_challenge_method") != "S256")
        error = "code_challenge_method must be S256";
    else if (!std::regex_match(ask.challenge, challengePattern))
        error = "code_challenge is missing or malformed";
    else if (ask.state.size() > 512 || !isValidUtf8(ask.state))
        error = "state is too long";
    if (!error.empty())
        return std::nullopt;
    return ask;
}

Response problemPage(int status, const std::string& message)
{
    return Response::html(status, "<!doctype html><title>Sign-in</title><p>" + escapeHtml(message) + "</p>");
}

// Carries the checked ask through the page, so that the POST can be put through askOf again from
// its own form. The two fixed fields hold the only values askOf accepts for them, and the form
// token travels along for isCarriedBy.
std::string hiddenInputs(const AuthorisationAsk& ask, const FormToken& token)
{
    const std::pair<const char*, const std::string*> fields[] = {
        { "client_id", &ask.clientId },
        { "redirect_uri", &ask.redirectUri },
        { "code_challenge", &ask.challenge },
        { "state", &ask.state },
    };
    std::string out = token.input() + "<input type=hidden name=response_type value=code>"
                      "<input type=hidden name=code_challenge_method value=S256>";
    for (const auto& [name, value] : fields)
        out += std::string("<input type=hidden name=") + name + " value=\"" + escapeHtml(*value) + "\">";
    return out;
}

// The title is put in unescaped, in two places, so pass only text fixed in the program.
std::string pageHead(const std::string& title)
{
    return "<!doctype html><html><head><meta charset=utf-8><title>" + title + "</title>"
           "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto}"
           "button{display:block;width:100%;margin:.3em 0;padding:.6em;text-align:left}"
           "input[type=text],input[type=email]{width:100%;padding:.4em;margin:.2em 0}</style>"
           "</head><body><h1>" + title + "</h1>";
}

// Who asks, said before any code leaves: a program elsewhere on this computer could start
// a sign-in of its own and listen where the code is sent.
std::string whoAsks(const PublicOrigin& origin)
{
    return "<p><b>" + std::string(petName) + "</b>, the desktop pet on this computer, asks to use your account on "
        + escapeHtml(origin.origin) + " for its backups and friends. If you did not just choose to sign in from "
        + std::string(petName) + ", close this page.</p>";
}

// Pages that show e-mail addresses, or carry a sign-in's ask, are kept by no cache.
Response uncachedPage(std::string body)
{
    Response page = Response::html(200, std::move(body));
    page.headers.emplace_back("Cache-Control", "no-store");
    return page;
}

// The page before the provider's sign-in: who asks, and a button to go on.
std::string continuePage(const AuthorisationAsk& ask, const FormToken& token, const PublicOrigin& origin)
{
    return pageHead("Sign in to " + std::string(petName)) + whoAsks(origin) + "<form method=post>"
        + hiddenInputs(ask, token) + "<button type=submit>Continue to sign in</button></form></body></html>";
}

// Each account gets its own form with its own copy of the hidden fields, so one button sends one
// e-mail. Those forms send no name: accountFor finds the account and keeps the name it has. The
// form for a new account posts to the same route.
std::string signInPage(const AuthorisationAsk& ask, const FormToken& token, const std::vector<Account>& accounts,
    const PublicOrigin& origin)
{
    std::string page = pageHead("Sign in") + whoAsks(origin);
    if (!accounts.empty()) {
        page += "<p>Choose an account on this server:</p>";
        for (const auto& account : accounts) {
            page += "<form method=post>" + hiddenInputs(ask, token) + "<input type=hidden name=email value=\""
                + escapeHtml(account.email) + "\"><button type=submit>" + escapeHtml(account.name) + " &lt;"
                + escapeHtml(account.email) + "&gt;</button></form>";
        }
    }
    page += "<h2>New account</h2><form method=post>" + hiddenInputs(ask, token)
        + "<label>E-mail<input type=email name=email required maxlength=254></label>"
          "<label>Name<input type=text name=name maxlength=100></label>"
          "<button type=submit>Create and sign in</button></form></body></html>";
    return page;
}

// Drops control characters, then falls back to the part of the e-mail before the @ when nothing is
// left or the rest is over 100 bytes or not UTF-8. "Mia\n" becomes "Mia".
std::string tidyName(const std::string& name, const std::string& email)
{
    std::string out;
    for (const char c : name) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter are negative
        // there and would be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out.push_back(c);
    }
    if (out.empty() || out.size() > 100 || !isValidUtf8(out))
        out = email.substr(0, email.find('@'));
    return out;
}

// Sign-in and identity tokens carry the same claims and differ in audience, which keeps one from
// passing as the other. sub must stay a string, since the readers take it without testing for it.
// Times are in seconds.
ordered_json identityClaims(const Account& account, const char* audience, std::int64_t nowS, std::int64_t lifetimeS)
{
    return {
        { "iss", TokenSigner::issuer },
        { "aud", audience },
        { "sub", account.uid },
        { "user_id", account.uid },
        { "email", account.email },
        { "name", account.name },
        { "iat", nowS },
        { "exp", nowS + lifetimeS },
    };
}

// Where a sign-in token's one exchange is kept among the grants, apart from any code.
std::string signInKey(const std::string& signInId)
{
    return sha256Hex("sign-in " + signInId);
}

Response oauthError(const std::string& error, const std::string& description)
{
    return Response::json(400, { { "error", error }, { "error_description", description } });
}

class IdentityService {
public:
    explicit IdentityService(const ServerContext& context)
        : m_context(context)
        , m_refreshTokens(context.signer.derivedKey("refresh successors"), context.refreshGraceMs)
        , m_lanes(m_refreshTokens, context.signer, context.refreshGraceMs, context.nowMs)
    {
        if (context.openId)
            m_openId.emplace(context, *context.openId);
    }

    // A write of a caller not signed in, once its body is in: answered here when its bytes
    // alone settle it, else sent to its lane.
    Vetting vet(const Request& request) const
    {
        auto sorted = m_lanes.sort(request);
        switch (sorted.sort) {
        case IdentityLanes::Sort::atOnce:
            // The route runs here and now, which is only right because it repeats the lanes' tests
            // before it touches the database. A new reason for atOnce needs the same early return
            // in its route.
            return { Lane::doubtful, answerOrRefusal(request), nullptr };
        case IdentityLanes::Sort::vouched:
            return { Lane::vouched, std::nullopt, std::move(sorted.ticket) };
        case IdentityLanes::Sort::doubtful:
            return {};
        case IdentityLanes::Sort::underWayAlready:
            return { Lane::doubtful, refusal(429, "the same token is being answered already; try again shortly", "1"), nullptr };
        }
        return {};
    }

    Response answerOrRefusal(const Request& request) const
    {
        return answer(request).value_or(errorResponse(405, "that method does not apply to this path"));
    }

    // Nothing means that no route takes this path and method. With a provider, the first two tests
    // take both methods of the authorisation page, so authorise is reached only without one.
    std::optional<Response> answer(const Request& request) const
    {
        if (m_openId && request.path == "/o/oauth2/v2/auth" && request.method == "GET")
            return askToContinue(request);
        if (m_openId && request.path == "/o/oauth2/v2/auth" && request.method == "POST")
            return handOver(request);
        if (m_openId && request.path == OpenIdSignIn::callbackPath && request.method == "GET")
            return comeBack(request);
        if (request.path == "/o/oauth2/v2/auth" && (request.method == "GET" || request.method == "POST"))
            return authorise(request);
        if (request.method != "POST")
            return std::nullopt;
        if (request.path == "/token")
            return exchangeCode(request);
        if (request.path == "/v1/accounts:signInWithIdp")
            return signIn(request);
        if (request.path == "/v1/accounts:lookup")
            return lookUp(request);
        if (request.path == "/v1/token")
            return refresh(request);
        if (request.path == "/revoke")
            return revoke(request);
        return std::nullopt;
    }

private:
    std::int64_t nowS() const { return m_context.nowMs() / 1000; }

    Response askToContinue(const Request& request) const
    {
        std::string error;
        const auto ask = askOf(request.query, error);
        if (!ask)
            return problemPage(400, error);
        const FormToken token = FormToken::of(request);
        Response page = uncachedPage(continuePage(*ask, token, m_context.origin));
        token.giveTo(page, m_context.origin);
        return page;
    }

    Response handOver(const Request& request) const
    {
        const auto form = parseForm(request.body);
        // The form must come from this server's own origin and carry its token. Both are tested
        // before the ask is read, so a form posted from another site starts nothing.
        if (!m_context.origin.isOwnOrigin(request.header("origin")) || !FormToken::isCarriedBy(request, form))
            return problemPage(403, "This form can only be sent from its own page; reload it and try again.");
        std::string error;
        const auto ask = askOf(form, error);
        if (!ask)
            return problemPage(400, error);
        auto handed = m_openId->handOver(*ask, request);
        if (!handed)
            return problemPage(OpenIdSignIn::statusOf(handed.failure()), handed.failure().message);
        return std::move(*handed);
    }

    Response comeBack(const Request& request) const
    {
        const auto finished = m_openId->finish(request);
        if (!finished)
            return problemPage(OpenIdSignIn::statusOf(finished.failure()), finished.failure().message);
        // finish gives back what the sign-in was begun for: an invite to greet, or a program's ask
        // to answer with a code. forget works on the finished response, so it comes last.
        const auto* invite = std::get_if<InviteAsk>(&finished->first);
        Response response = invite ? helloOnInvite(m_context, *invite, finished->second)
                                   : codeFor(std::get<AuthorisationAsk>(finished->first), finished->second);
        m_openId->forget(response, request);
        return response;
    }

    // The redirect to the program with a one-time code for that account.
    Response codeFor(const AuthorisationAsk& ask, const Account& account) const
    {
        const std::string code = m_lanes.newCode();
        // Only the code's digest is stored, next to the client, redirect and challenge that
        // exchangeCode will compare. The grant must be written before the redirect leaves, or the
        // program could present a code that has no grant yet.
        m_context.database.write([&](SqlConnection& sql) {
            tables::insertGrant(sql, sha256Hex(code),
                { account.uid, ask.clientId, ask.redirectUri, ask.challenge, m_context.nowMs() + grantLifetimeMs });
        });
        std::string location = ask.redirectUri + (ask.redirectUri.find('?') == std::string::npos ? "?" : "&")
            + "code=" + percentEncode(code);
        if (!ask.state.empty())
            location += "&state=" + percentEncode(ask.state);
        return Response::redirect(location);
    }

    Response authorise(const Request& request) const
    {
        // The page lets anyone be anyone: only when switched on, and only on this computer.
        if (!m_context.devSignIn)
            return problemPage(403, signInNotSetUp);
        if (!request.fromLoopback)
            return problemPage(403, devSignInHereOnly);
        const auto params = request.method == "GET" ? request.query : parseForm(request.body);
        // Only the POST can make an account or a code, so only it must show where it came from;
        // the GET is what hands out the form token.
        if (request.method == "POST"
            && (!m_context.origin.isOwnOrigin(request.header("origin")) || !FormToken::isCarriedBy(request, params)))
            return problemPage(403, "This form can only be sent from its own page; reload it and try again.");
        std::string error;
        const auto ask = askOf(params, error);
        if (!ask)
            return problemPage(400, error);
        if (request.method == "GET") {
            const auto accounts = m_context.database.read(
                [](SqlConnection& sql) { return tables::accounts(sql, maxAccountsShown); });
            const FormToken token = FormToken::of(request);
            Response page = uncachedPage(signInPage(*ask, token, accounts, m_context.origin));
            token.giveTo(page, m_context.origin);
            return page;
        }
        const std::string email = formValue(params, "email");
        if (!isPlausibleEmail(email))
            return problemPage(400, "That is not an e-mail address.");
        return codeFor(*ask, accountFor(m_context, email, formValue(params, "name")));
    }

    // Swaps a one-time code for a sign-in token. The seal and the lanes' memory are tested first
    // and cost no database; then one write takes the grant, compares client, redirect and
    // verifier, and stores a second grant for the token about to be signed.
    Response exchangeCode(const Request& request) const
    {
        static const std::regex verifierPattern("[A-Za-z0-9._~-]{43,128}");
        const auto form = parseForm(request.body);
        if (formValue(form, "grant_type") != "authorization_code")
            return oauthError("unsupported_grant_type", "grant_type must be authorization_code");
        const std::string code = formValue(form, "code");
        const std::string verifier = formValue(form, "code_verifier");
        if (code.empty() || !std::regex_match(verifier, verifierPattern))
            return oauthError("invalid_request", "code and code_verifier are needed");
        // One answer for a made-up, spent, expired or mismatched code, so that a caller cannot
        // learn from it which of these applied.
        const Response unknown = oauthError("invalid_grant", "the code is unknown, used, expired or not for this verifier");
        // A code this server cannot have made, or has seen spent, waits for no database.
        if (!m_lanes.isOurCode(code) || m_lanes.isSpentCode(code))
            return unknown;
        // The grant goes whatever the outcome: a code is tried once. The sign-in token it
        // becomes is kept too, for its one exchange.
        const std::string signInId = randomToken(16);
        const auto grant = m_context.database.write([&](SqlConnection& sql) -> std::optional<Grant> {
            auto taken = tables::takeGrant(sql, sha256Hex(code), m_context.nowMs());
            // The challenge stored at the start must equal the base64url SHA-256 of the verifier
            // shown now, so the code alone is not enough. takeGrant has run by this point, so a
            // mismatch uses the code up.
            if (!taken || taken->clientId != formValue(form, "client_id")
                || taken->redirectUri != formValue(form, "redirect_uri")
                || base64Url(sha256(verifier)) != taken->challenge)
                return std::nullopt;
            // This grant keeps the sign-in audience where a client id would stand, and signIn
            // tests for it. It expires at nowMs + 300 * 1000, so it lasts as long as the token
            // itself.
            tables::insertGrant(sql, signInKey(signInId),
                { taken->uid, signInAudience, {}, {}, m_context.nowMs() + signInTokenLifetimeS * 1000 });
            return taken;
        });
        // Marked even when the grant did not match, because the code has had its one try. If the
        // write throws, this line is skipped and the code is not remembered as spent.
        m_lanes.codeSpent(code);
        if (!grant)
            return unknown;
        const auto account = m_context.database.read([&](SqlConnection& sql) { return tables::accountByUid(sql, grant->uid); });
        if (!account)
            return oauthError("invalid_grant", "the account is gone");
        auto claims = identityClaims(*account, signInAudience, nowS(), signInTokenLifetimeS);
        // signIn and the lanes find the one exchange by this id; a sign-in token without it is
        // refused.
        claims["jti"] = signInId;
        const std::string token = m_context.signer.sign(claims);
        return Response::json(200,
            { { "id_token", token }, { "token_type", "Bearer" }, { "expires_in", signInTokenLifetimeS },
                { "scope", "openid email profile" } });
    }

    // Swaps a sign-in token for an identity token and a refresh token. Signature and audience are
    // checked first, then the lanes' memory, and last the grant in the database decides.
    Response signIn(const Request& request) const
    {
        const json body = readJsonBody(request.body).value_or(json());
        if (!body.is_object() || !body.contains("postBody") || !body["postBody"].is_string())
            return errorResponse(400, "MISSING_REQ_TYPE");
        const auto claims = m_context.signer.verify(signInTokenOf(request), signInAudience, nowS());
        if (!claims)
            return errorResponse(400, "INVALID_IDP_RESPONSE");
        // Reading a missing key of a const Json is undefined, so each token signed for these
        // audiences must carry sub; identityClaims puts it in.
        const auto uid = (*claims)["sub"].get<std::string>();
        const std::string signInId = claims->value("jti", std::string());
        if (signInId.empty() || m_lanes.isSpentSignIn(signInId))
            return errorResponse(400, "INVALID_IDP_RESPONSE");
        // The sign-in token is exchanged once: its grant goes with the exchange.
        bool isFirstUse = false;
        std::string refreshToken;
        const auto account = m_context.database.write([&](SqlConnection& sql) -> std::optional<Account> {
            const auto once = tables::takeGrant(sql, signInKey(signInId), m_context.nowMs());
            // An empty account alone would not tell a used token from a deleted account, so this
            // flag leaves the write beside the result and picks the error. The grant must also
            // name the same uid as the token.
            isFirstUse = once && once->clientId == signInAudience && once->uid == uid;
            if (!isFirstUse)
                return std::nullopt;
            auto found = tables::accountByUid(sql, uid);
            if (found)
                refreshToken = m_refreshTokens.issue(sql, uid, m_context.nowMs());
            return found;
        });
        m_lanes.signInSpent(signInId);
        if (!isFirstUse)
            return errorResponse(400, "INVALID_IDP_RESPONSE");
        if (!account)
            return errorResponse(400, "USER_NOT_FOUND");
        return Response::json(200,
            {
                { "localId", account->uid },
                { "email", account->email },
                { "displayName", account->name },
                { "idToken", m_context.signer.sign(identityClaims(*account, identityAudience, nowS(), identityLifetimeS)) },
                { "refreshToken", refreshToken },
                { "expiresIn", std::to_string(identityLifetimeS) },
            });
    }

    // Takes an identity token, not a sign-in token, whose audience differs. The account is read
    // afresh, so a token still in date gets USER_NOT_FOUND once its account is gone.
    Response lookUp(const Request& request) const
    {
        const json body = readJsonBody(request.body).value_or(json());
        const std::string token = body.is_object() && body.contains("idToken") && body["idToken"].is_string()
            ? body["idToken"].get<std::string>()
            : std::string();
        const auto claims = m_context.signer.verify(token, identityAudience, nowS());
        if (!claims)
            return errorResponse(400, "INVALID_ID_TOKEN");
        const auto uid = (*claims)["sub"].get<std::string>();
        const auto account = m_context.database.read([&](SqlConnection& sql) { return tables::accountByUid(sql, uid); });
        if (!account)
            return errorResponse(400, "USER_NOT_FOUND");
        return Response::json(200,
            { { "users",
                ordered_json::array({ { { "localId", account->uid }, { "email", account->email },
                    { "displayName", account->name } } }) } });
    }

    // Trades a refresh token for its successor and a new identity token. What the form and the
    // lanes' memory can settle is answered first; only then does rotate decide in the database,
    // and its outcome picks the answer.
    Response refresh(const Request& request) const
    {
        const auto form = parseForm(request.body);
        if (formValue(form, "grant_type") != "refresh_token")
            return errorResponse(400, "INVALID_GRANT_TYPE");
        const std::string refreshToken = formValue(form, "refresh_token");
        if (refreshToken.empty())
            return errorResponse(400, "MISSING_REFRESH_TOKEN");
        // A token this server cannot have made, or knows revoked, waits for no database.
        if (!m_refreshTokens.mayBeOurs(refreshToken) || m_lanes.isRevoked(refreshToken))
            return errorResponse(400, "INVALID_REFRESH_TOKEN");
        // The token used is retired and its successor handed out in its place.
        const auto [rotation, account] = m_context.database.write([&](SqlConnection& sql) {
            auto rotated = m_refreshTokens.rotate(sql, refreshToken, m_context.nowMs());
            // Only a rotated token has an account looked up; for the other outcomes account stays
            // empty, and the switch below answers them before account is tested.
            auto found = rotated.outcome == refresh::Outcome::rotated ? tables::accountByUid(sql, rotated.uid) : std::nullopt;
            return std::pair(std::move(rotated), std::move(found));
        });
        // The lanes learn the outcome before the switch returns, so that error answers teach them
        // too: after reused, a sealed token's family is spent, and its next token is refused
        // without the database.
        m_lanes.refreshed(refreshToken, rotation.outcome);
        switch (rotation.outcome) {
        case refresh::Outcome::rotated:
            break;
        case refresh::Outcome::unknown:
            return errorResponse(400, "INVALID_REFRESH_TOKEN");
        case refresh::Outcome::expired:
            return errorResponse(400, "TOKEN_EXPIRED");
        case refresh::Outcome::reused:
            return errorResponse(400, "TOKEN_REUSED");
        case refresh::Outcome::repeatedTooOften:
            return refusal(429, "the refresh token was presented again too often at once; "
                                "the token its first answer gave is the one to use",
                "1");
        }
        if (!account)
            return errorResponse(400, "USER_NOT_FOUND");
        return Response::json(200,
            {
                { "id_token", m_context.signer.sign(identityClaims(*account, identityAudience, nowS(), identityLifetimeS)) },
                { "refresh_token", rotation.next },
                { "expires_in", std::to_string(identityLifetimeS) },
                { "token_type", "Bearer" },
                { "user_id", account->uid },
            });
    }

    // Token revocation (RFC 7009): the refresh token's whole family goes. The answer is
    // the same whether the token was known or not.
    Response revoke(const Request& request) const
    {
        const std::string token = formValue(parseForm(request.body), "token");
        // A token that cannot be this server's, or is known revoked, needs no write. signedOut
        // follows the write, so if that throws, the family is not remembered as revoked while the
        // database may still take its tokens.
        if (m_refreshTokens.mayBeOurs(token) && !m_lanes.isRevoked(token)) {
            m_context.database.write([&](SqlConnection& sql) { m_refreshTokens.revokeFamilyOf(sql, token); });
            m_lanes.signedOut(token);
        }
        return Response::json(200, ordered_json::object());
    }

    const ServerContext& m_context;
    // Must stay declared before m_lanes, which keeps a reference to it: members are built in this
    // order and destroyed in reverse.
    const refresh::RefreshTokens m_refreshTokens;
    const IdentityLanes m_lanes;
    std::optional<OpenIdSignIn> m_openId;
};

}

// Fits both text and quoted attributes. The single pass reads only the input, so the ampersand of
// an escape just written is not escaped again.
std::string escapeHtml(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

bool isPlausibleEmail(const std::string& email)
{
    // At most 64 + 1 + 189 = 254 characters with exactly one @. The length is tested first, so the
    // pattern does not run on a longer string. No dot is asked for in the domain.
    static const std::regex pattern(R"([^@\s<>"]{1,64}@[^@\s<>"]{1,189})");
    return email.size() <= 254 && isValidUtf8(email) && std::regex_match(email, pattern);
}

// Finds the account of an e-mail or makes it with the tidied name; the name of an existing account
// is left as it is.
Account accountFor(const ServerContext& context, const std::string& email, const std::string& name)
{
    const std::string tidied = tidyName(name, email);
    return context.database.write([&](SqlConnection& sql) {
        // Taken before the lookup: two first sign-ins with one e-mail could otherwise both find
        // nothing and both insert. With the lock, the second waits here and then finds the account
        // the first one made.
        sql.lockKeys({ "account " + email });
        auto account = tables::accountByEmail(sql, email);
        if (!account) {
            account = Account { randomToken(21), email, tidied };
            tables::insertAccount(sql, *account, context.nowMs());
        }
        return *account;
    });
}

// Turns the labels round: from "one.two.three" the first pass takes "three" and leaves "one.two",
// the next takes "two", and the last finds no dot and takes "one", giving "three.two.one".
std::string redirectSchemeOf(std::string_view clientId)
{
    std::string scheme;
    while (!clientId.empty()) {
        const auto dot = clientId.rfind('.');
        scheme += std::string(scheme.empty() ? "" : ".")
            + std::string(clientId.substr(dot == std::string_view::npos ? 0 : dot + 1));
        clientId = clientId.substr(0, dot == std::string_view::npos ? 0 : dot);
    }
    return scheme;
}

// The whole address must match, so nothing can follow the path. The loopback form takes the two
// literal addresses but not the name localhost, with an optional port of one to five digits, since
// a program may listen on whichever port is free.
bool isAcceptedRedirect(const std::string& uri)
{
    static const std::regex loopback(R"(http://(127\.0\.0\.1|\[::1\])(:[0-9]{1,5})?/oauthredirect)");
    static const std::string ownScheme = redirectSchemeOf(petClientId) + ":/oauthredirect";
    return uri == ownScheme || std::regex_match(uri, loopback);
}

// A caller already verified for this request is taken as it stands; otherwise the bearer token is
// verified here. A missing and a refused token both give nothing, so the result does not tell them
// apart.
std::optional<std::string> callerOf(const ServerContext& context, const Request& request)
{
    if (request.verifiedCaller)
        return request.verifiedCaller;
    const std::string token = request.bearerToken();
    if (token.empty())
        return std::nullopt;
    const auto claims = context.signer.verify(token, identityAudience, context.nowMs() / 1000);
    if (!claims)
        return std::nullopt;
    return (*claims)["sub"].get<std::string>();
}

// Both handlers share one service, and with it one memory of recent tokens, so what answering
// learns is seen by the next vetting. The service keeps a reference to the context, which must
// outlive the route.
Route identityRoutes(const ServerContext& context)
{
    auto service = std::make_shared<IdentityService>(context);
    return {
        [hasOpenId = context.openId != nullptr](const Request& head) -> std::optional<RoutePlan> {
            constexpr std::size_t formBody = 16 * 1024;
            // With a provider the page needs nothing stored, and its form hands over to the
            // provider, which may be asked where its pages are; the development page lists
            // the accounts and makes one.
            if (head.path == "/o/oauth2/v2/auth" && head.method == "POST")
                return RoutePlan { hasOpenId ? Work::outside : Work::write, formBody, false, DiskUse::signIn };
            if (head.path == "/o/oauth2/v2/auth")
                return RoutePlan { hasOpenId ? Work::none : Work::read, formBody, false };
            // The method is not looked at here, so a GET of one of these paths is planned too and
            // gets its 405 from answerOrRefusal.
            for (const char* path : { "/token", "/v1/accounts:signInWithIdp", "/v1/token" }) {
                if (head.path == path)
                    return RoutePlan { Work::write, formBody, false, DiskUse::signIn };
            }
            if (head.path == "/revoke")
                return RoutePlan { Work::write, formBody, false, DiskUse::frees };
            if (head.path == OpenIdSignIn::callbackPath)
                return RoutePlan { Work::outside, 0, false, DiskUse::signIn };
            if (head.path == "/v1/accounts:lookup")
                return RoutePlan { Work::read, formBody, false };
            return std::nullopt;
        },
        [service](const Request& request) { return service->answerOrRefusal(request); },
        [service](const Request& request) { return service->vet(request); },
    };
}

}
