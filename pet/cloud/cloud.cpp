/*
 * Signs the user in through a web page, keeps the refresh token in the vault and the account in
 * the preferences, and hands out short-lived tokens for requests. Sign-in is a chain of callbacks:
 * the page, the code exchange, the identity sign-in, then storing it all. A token is given from
 * memory while it lasts; after that, callers queue up behind a single refresh, made here or
 * borrowed through a hook. The name lookup and the document requests both get their token that
 * way.
 */
#include "pet/cloud/cloud.h"

#include "pet/cloud/account_addresses.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/pet_names.h"
#include "pet/mind/temper_store.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "pet/services/cloud/reply_bounds.h"
#include "pet/services/service_addresses.h"
#include "toolkit/app_folders.h"
#include "toolkit/clock.h"
#include "toolkit/folder_lock.h"
#include "toolkit/prefs_store.h"
#include "toolkit/secret_vault.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <charconv>

namespace pemmo {

using jsonread::Json;

namespace {

constexpr const char* redirectUri = "http://127.0.0.1/oauthredirect";
constexpr const char* providerId = "oidc.pemmo";
// A token counts as spent two minutes early, so a request begun with it does not meet its expiry
// on the way.
constexpr std::int64_t tokenMarginMs = 120'000;
constexpr std::int64_t defaultLifetimeS = 3600;
constexpr std::int64_t nameAskEveryMs = 86'400'000;
constexpr const char* signInFailed = "Could not sign in. ";
constexpr const char* logArea = "cloud";
// Another engine's refresh holds the turn for one exchange at most (within the
// exchange's own limits, a minute); the turn is looked at this often meanwhile.
constexpr int turnWaitMs = 70'000;
constexpr int turnPollMs = 25;

// What asks for a token while the program ends: nothing new goes out then.
Failure endingFailure()
{
    return Failure { "ending", "the program is ending" };
}

// The service's word that the refresh token will never work again (revoked, expired,
// reused, unknown), as against a server or network that may answer later.
bool isRefusal(int status)
{
    // Only these are remembered against a token. After a 429 or a 503 the same token is tried
    // again at the next request.
    return status == 400 || status == 401 || status == 403;
}

// Not owned. The destructor clears it, but only when it points to the object being destroyed.
Cloud* installed = nullptr;

// The URL-safe alphabet without padding, so the text can stand in a query as it is: 32 bytes give
// 43 characters, 16 give 22.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Drawn from the system's generator, since the verifier and the state made from these bytes must
// not be guessable.
QByteArray secureBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// A missing value, one that is not text and an empty text all come back empty, so callers need a
// single test.
std::string textOf(const Json& reply, const char* key)
{
    const Json* value = jsonread::member(reply, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

}

// One try at signing in, shared by the callbacks of its steps. Each step either calls done or
// passes the flow on to the next, so done is called once at most; it is not called when the Cloud
// is gone before the page answers.
struct Cloud::SignInFlow {
    bool backUpAfter = true;
    std::string verifier;
    std::string state;
    TextDone done;
};

// m_endpoints is built from m_configured, because the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so m_configured must stay declared
// ahead of m_endpoints.
Cloud::Cloud(PrefsStore& prefs, SecretVault& vault, const Clock& clock, CloudEndpoints configured, CloudHooks hooks,
    HttpLimits limits, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_vault(vault)
    , m_clock(clock)
    , m_configured(std::move(configured))
    , m_endpoints(account_addresses::kept(prefs, m_configured).value_or(m_configured))
    , m_hooks(std::move(hooks))
    , m_limits(limits)
    , m_pets(prefs, [this] { return nowMs(); }, [this](const std::string& petId) {
        // The hook is looked up at each call, so the default that the constructor's body puts in
        // is reached as well.
        if (m_hooks.petStored)
            m_hooks.petStored(petId);
    })
{
    // The live store of a pet whose record was replaced loads it at once, before its
    // next flush could write the older copy it holds over the new one.
    if (!m_hooks.petStored) {
        m_hooks.petStored = [](const std::string& petId) {
            if (TemperStore::active() == petId)
                TemperStore::instance().load(true);
        };
    }
    // An account signed in before its services were kept beside it keeps those it uses now.
    if (uid() && !account_addresses::kept(prefs, m_configured) && m_configured.isSet())
        (void)account_addresses::keep(prefs, m_configured);
    m_schedule.setInterval(static_cast<int>(syncEveryMs));
    connect(&m_schedule, &QTimer::timeout, this, [this] {
        // The backup starts once the sync has answered, and it starts whatever that answer was.
        sync(std::nullopt, [this](const std::optional<std::string>&) { backUp(std::nullopt, [](const auto&) { }); });
    });
}

Cloud::~Cloud()
{
    if (installed == this)
        installed = nullptr;
}

Cloud* Cloud::instance()
{
    return installed;
}

void Cloud::setInstance(Cloud* cloud)
{
    installed = cloud;
}

std::int64_t Cloud::nowMs() const
{
    return m_clock.nowMs();
}

// Signals only when the stored address differs from the held one, so repeated calls stay silent.
void Cloud::loadSignIn()
{
    const auto email = m_prefs.getText("cloud.email");
    if (email != m_email) {
        m_email = email;
        emit emailChanged();
    }
}

void Cloud::init()
{
    loadSignIn();
    m_backedUpAtMs = m_prefs.getInt("cloud.backedUpAt");
    emit backedUpAtChanged();
    // The schedule runs for the life of the engine, signed in or not.
    m_schedule.start();
    sync(std::nullopt, [](const auto&) { });
}

void Cloud::resumed()
{
    sync(resumeSyncAfterMs, [](const auto&) { });
}

void Cloud::paused()
{
    backUp(pauseBackUpAfterMs, [](const auto&) { });
}

std::string Cloud::tokenPlace() const
{
    return m_vault.place(refreshSecret);
}

std::optional<std::string> Cloud::uid() const
{
    return m_prefs.getText("cloud.uid");
}

// Holds the token with the time it stops being handed out. A lifetime of 3600 seconds, as a number
// or as text, makes that 3,600,000 - 120,000 = 3,480,000 ms from now, or 58 minutes.
void Cloud::keep(const std::string& token, const Json& lifetime)
{
    const std::string text = lifetime.is_string() ? lifetime.get<std::string>() : lifetime.dump();
    std::int64_t seconds = defaultLifetimeS;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be a number: from "12x" the parser would take 12, and the test on the
    // end turns that down. Null or empty text fails too, and each of these gets the default hour.
    if (error != std::errc() || end != text.data() + text.size())
        seconds = defaultLifetimeS;
    m_token = token;
    m_expiresMs = nowMs() + seconds * 1000 - tokenMarginMs;
}

// Opens the sign-in page and goes on in exchangeCode when it answers. The page is sent only the
// SHA-256 hash of the verifier; the verifier itself goes out with the code exchange, which shows
// that both come from the same try. The state comes back with the answer and ties it to this flow.
// On failure done gets a sentence to show.
void Cloud::signIn(bool backUpAfter, TextDone done)
{
    // Signed out, the services are the configured ones.
    if (!m_endpoints.isSet()) {
        done(signInFailed + cloudtext::noCloud());
        return;
    }
    auto flow = std::make_shared<SignInFlow>();
    flow->backUpAfter = backUpAfter;
    flow->done = std::move(done);
    flow->verifier = base64Url(secureBytes(32)).toStdString();
    flow->state = base64Url(secureBytes(16)).toStdString();
    const QByteArray challenge = base64Url(
        QCryptographicHash::hash(QByteArray::fromStdString(flow->verifier), QCryptographicHash::Sha256));

    QUrl url = serviceUrl(m_endpoints.identity, QStringLiteral("/o/oauth2/v2/auth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), QString::fromStdString(m_endpoints.clientId));
    query.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(redirectUri));
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Asks the page to offer a choice of account, even when the browser is signed in to one
    // already.
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("select_account"));
    query.addQueryItem(QStringLiteral("state"), QString::fromStdString(flow->state));
    url.setQuery(query);

    if (!m_hooks.webAuth) {
        flow->done(cloudtext::told(logArea, signInFailed, "Sign in from the pet\u2019s own menu.",
            "this engine cannot show a sign-in page"));
        return;
    }
    // The page can stay open for a long time, so the Cloud may be gone when the answer comes.
    QPointer<Cloud> self(this);
    m_hooks.webAuth({ url.toString(QUrl::FullyEncoded).toStdString(), "http" },
        [self, flow](const Result<std::optional<std::string>>& callback) {
            if (!self)
                return;
            if (!callback) {
                flow->done(cloudtext::told(logArea, signInFailed,
                    "The sign-in page could not be opened. Check that this computer has a web browser to open it, "
                    "then try again.",
                    callback.failure().message));
                return;
            }
            // No failure and no address either: the try ends without a sentence. done gets the
            // same as after a success, so it alone does not tell that an account is there.
            if (!callback->has_value()) {
                flow->done(std::nullopt);
                return;
            }
            self->exchangeCode(flow, **callback);
        });
}

// Takes the code out of the page's answer and trades it for an ID token. The answer must hold a
// code, and its state must be the one this flow sent; otherwise nothing is sent to the service.
void Cloud::exchangeCode(std::shared_ptr<SignInFlow> flow, const std::string& callbackUrl)
{
    const QUrl callback(QString::fromStdString(callbackUrl));
    const QUrlQuery answer(callback);
    const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        const QString error = answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        flow->done(cloudtext::told(logArea, signInFailed, "The sign-in page did not sign you in. Try again.",
            error.isEmpty() ? std::string("no code") : error.toStdString()));
        return;
    }
    // Checked before the code is used: a code that came with another state belongs to another
    // request.
    if (answer.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString() != flow->state) {
        flow->done(cloudtext::told(logArea, signInFailed, "The sign-in page answered an earlier try. Try again.",
            "the sign-in page answered another request"));
        return;
    }
    // The host put its own port into the redirect; the exchange names the redirect as used.
    const QString usedRedirect = callback.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    QUrlQuery form;
    const auto add = [&form](const char* name, const QString& value) {
        // Encoded by hand, because QUrlQuery leaves a plus sign as it is and a form reader takes
        // that for a space. A value "a+b" is added as "a%2Bb".
        form.addQueryItem(QString::fromLatin1(name), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_id", QString::fromStdString(m_endpoints.clientId));
    add("code", code);
    add("code_verifier", QString::fromStdString(flow->verifier));
    add("grant_type", QStringLiteral("authorization_code"));
    add("redirect_uri", usedRedirect);
    cloudhttp::postForm(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::identity), serviceUrl(m_endpoints.identity, QStringLiteral("/token")),
        form, this,
        [this, flow](Result<std::pair<int, Json>> reply) {
            if (!reply) {
                flow->done(cloudtext::told(logArea, signInFailed, reply.failure()));
                return;
            }
            const std::string idToken = textOf(reply->second, "id_token");
            // The ID token decides here, not the status, which only goes into the logged detail
            // along with the service's error text.
            if (idToken.empty()) {
                flow->done(cloudtext::told(logArea, signInFailed, "The cloud server did not take the sign-in. Try again.",
                    "token " + std::to_string(reply->first) + " " + errorText(reply->second)));
                return;
            }
            signInWithToken(flow, idToken);
        });
}

// Trades the provider's ID token for an account of the identity service, whose reply carries the
// uid and the tokens that finishSignIn stores.
void Cloud::signInWithToken(std::shared_ptr<SignInFlow> flow, const std::string& idToken)
{
    // postBody is a form text inside the JSON. An ID token is made of base64url characters and
    // dots, so it can go in without encoding. returnSecureToken asks for the ID and refresh
    // tokens, without which finishSignIn gives up.
    const Json body {
        { "postBody", "id_token=" + idToken + "&providerId=" + providerId },
        { "requestUri", "http://127.0.0.1" },
        { "returnSecureToken", true },
    };
    cloudhttp::postIdentity(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::identity),
        m_endpoints.identityUrl(QStringLiteral("/v1/accounts:signInWithIdp"), true), body, this, [this, flow](Result<Json> reply) {
            if (!reply) {
                flow->done(cloudtext::told(logArea, signInFailed, reply.failure()));
                return;
            }
            finishSignIn(flow, *reply);
        });
}

// Checks the reply, clears away a different account, then writes the vault and after it the
// preferences. Only when both have taken their part do the token, the email and the signals
// follow, so listeners hear of an account that is already stored.
void Cloud::finishSignIn(std::shared_ptr<SignInFlow> flow, const Json& reply)
{
    const std::string uid = textOf(reply, "localId");
    const std::string refresh = textOf(reply, "refreshToken");
    const std::string idToken = textOf(reply, "idToken");
    if (uid.empty() || refresh.empty() || idToken.empty()) {
        flow->done(cloudtext::told(logArea, signInFailed, "The cloud server\u2019s answer was incomplete. Try again later.",
            "the sign-in reply is incomplete"));
        return;
    }
    // All or nothing: a sign-in that fails here leaves no account behind, so "signed in"
    // means the same to every part of the program.
    const std::string email = textOf(reply, "email");
    const std::string folder = cloudtext::shownPath(appDataFolder().toStdString());
    // Signing in again after a refusal may bring another account: the one before leaves
    // nothing of its own behind.
    if (const auto before = this->uid(); before && *before != uid) {
        // Reached only when the uid differs: the same account signing in again keeps its name and
        // its other records.
        forgetAccount();
        m_backedUpAtMs.reset();
        emit backedUpAtChanged();
    }
    // A successor held over from the sign-in before must not stand in for the token that comes
    // now.
    m_unkept.reset();
    // The token is written ahead of the uid, because a stored uid is what marks an account as
    // signed in.
    if (!m_vault.write(refreshSecret, refresh)) {
        flow->done(cloudtext::told(logArea, signInFailed,
            "Pemmo could not keep your sign-in on this computer. Check that " + folder + " can be written, then try again.",
            "the token could not be kept"));
        return;
    }
    if (!m_prefs.put("cloud.uid", uid) || !m_prefs.put("cloud.email", email)
        || !account_addresses::keep(m_prefs, m_endpoints)) {
        for (const char* key : { "cloud.uid", "cloud.email" })
            m_prefs.remove(key);
        m_vault.remove(refreshSecret);
        flow->done(cloudtext::told(logArea, signInFailed,
            "Pemmo could not store your account. Check that " + folder + " can be written, then try again.",
            "the account could not be stored"));
        return;
    }
    if (m_hooks.signedInWith)
        m_hooks.signedInWith(m_endpoints);
    const Json* lifetime = jsonread::member(reply, "expiresIn");
    // Without a lifetime in the reply an empty Json goes in, whose text "null" is no number, so
    // the default hour applies.
    keep(idToken, lifetime ? *lifetime : Json());
    // A refusal belongs to the token it was given for, and that token has just been replaced.
    m_refused.reset();
    // What failed before (a refused sign-in among them) is the next backup's to say again.
    setLatestBackUp(BackUpTry::wentThrough);
    m_email = email;
    emit emailChanged();
    NativeBridge::stat("sign_in");
    NativeBridge::statProperty("yes");
    // Only started here: done is called without waiting for the backup to end.
    if (flow->backUpAfter)
        backUp(std::nullopt, [](const auto&) { });
    flow->done(std::nullopt);
}

// The order matters. The token is read and its revocation sent while the vault still holds it and
// the endpoints are still the account's own; only then are the account, the token and the
// endpoints dropped. The revocation is not waited for, and its failure is only logged, so signing
// out works offline too.
void Cloud::signOut()
{
    // The service forgets the refresh token too, so a copy of it left anywhere is worthless.
    std::optional<std::string> refresh = m_vault.read(refreshSecret);
    // When the vault could not take the last new token, the live one is in memory, and that is the
    // one to revoke. If the vault's text has changed since, a newer token was kept there and the
    // vault's is used.
    if (m_unkept && m_unkept->inVault == refresh.value_or(""))
        refresh = m_unkept->token;
    m_unkept.reset();
    if (refresh && !refresh->empty()) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(*refresh))));
        cloudhttp::postForm(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::identity),
            m_endpoints.identityUrl(QStringLiteral("/revoke"), false), form, this,
            [this](Result<std::pair<int, Json>> reply) {
                if (!reply)
                    qInfo("sign-out: %s", withoutQueries(failureText(reply.failure())).c_str());
            });
    }
    forgetAccount();
    m_vault.remove(refreshSecret);
    m_endpoints = m_configured;
    m_refused.reset();
    m_token.reset();
    // The lowest time there is, so no clock reading counts as before the expiry.
    m_expiresMs = std::numeric_limits<std::int64_t>::min();
    m_email.reset();
    emit emailChanged();
    NativeBridge::statProperty("no");
    m_backedUpAtMs.reset();
    m_latestBackUp = BackUpTry::wentThrough;
    emit backedUpAtChanged();
}

// Clears the account's keys from the preferences. "cloud.device" stays, so it outlives a change of
// account. The vault and the fields in memory are left to the caller.
void Cloud::forgetAccount()
{
    for (const std::string& key : m_prefs.keys()) {
        if ((key.starts_with("cloud.") && key != "cloud.device") || key.starts_with("friends."))
            m_prefs.remove(key);
    }
}

// Gives a token that is good now, or a failure. With a held token, no identity address or the
// program ending, done runs before this returns, so callers must be ready for that; otherwise it
// waits in the queue for finishRefresh.
void Cloud::bearer(Done<std::string> done)
{
    if (ExitHold::isEnding()) {
        done(endingFailure());
        return;
    }
    if (m_token && nowMs() < m_expiresMs) {
        done(*m_token);
        return;
    }
    if (m_endpoints.identity.isEmpty()) {
        done(Failure { "noCloud", "no cloud server is set" });
        return;
    }
    // One refresh at a time: each hands out a new refresh token and retires the one it
    // used, so a second refresh with the same token would be taken for a theft.
    m_waitingForToken.push_back(std::move(done));
    // The first in the queue starts the refresh and the others only wait: three calls in a row
    // make one refresh and three answers.
    if (m_waitingForToken.size() > 1)
        return;
    // With the hook set, the token comes from there, and this engine neither takes the turn nor
    // sends the refresh token.
    if (m_hooks.runToken)
        borrowToken();
    else
        refreshInTurn(QDeadlineTimer(turnWaitMs));
}

// Lends the token with the time it has left, not with the time it ends, so the borrower can count
// from its own clock. The margin is already off that time.
void Cloud::lendToken(Done<LentToken> done)
{
    QPointer<Cloud> self(this);
    bearer([self, done = std::move(done)](Result<std::string> token) {
        if (!token) {
            done(token.failure());
            return;
        }
        // A token handed out is the one held, whose time is kept beside it.
        const std::int64_t validMs = self ? std::max<std::int64_t>(0, self->m_expiresMs - self->nowMs()) : 0;
        done(LentToken { *token, validMs });
    });
}

// The counterpart of lendToken. The lent time is added to the clock as it stands, since taking the
// margin off again would shorten it twice.
void Cloud::borrowToken()
{
    QPointer<Cloud> self(this);
    m_hooks.runToken([self](Result<LentToken> lent) {
        if (!self)
            return;
        if (!lent) {
            self->finishRefresh(lent.failure());
            return;
        }
        self->m_token = lent->token;
        self->m_expiresMs = self->nowMs() + lent->validMs;
        self->finishRefresh(lent->token);
    });
}

// Takes the turn that engines share through a lock file, then sends the refresh. While another
// engine holds the turn, a timer calls this again every 25 ms, which leaves the event loop free.
// The deadline is handed on from call to call and not renewed, so the wait ends after about 70
// seconds in all.
void Cloud::refreshInTurn(QDeadlineTimer turnDeadline)
{
    if (!m_refreshTurn)
        m_refreshTurn = std::make_unique<FolderLock>(m_vault.turnFile(refreshSecret));
    switch (m_refreshTurn->tryLock()) {
    case FolderLock::Outcome::taken:
        break;
    case FolderLock::Outcome::held:
        // Asked again here, since the program may begin to end during the wait, long after bearer
        // looked.
        if (ExitHold::isEnding()) {
            finishRefresh(endingFailure());
            return;
        }
        if (turnDeadline.hasExpired()) {
            finishRefresh(Failure { "refresh", "refresh: another window\u2019s refresh did not end" });
            return;
        }
        QTimer::singleShot(turnPollMs, this, [this, turnDeadline] { refreshInTurn(turnDeadline); });
        return;
    case FolderLock::Outcome::cannotMake:
        // Without the lock the engines may cross, which the service forgives.
        break;
    }
    // Read in turn: the token the engine before left. A successor this run could not keep
    // stands in for the token it retired, as long as no other engine has kept a newer one:
    // the retired one presented again and again would be taken for a theft.
    const std::string inVault = m_vault.read(refreshSecret).value_or("");
    // Say the vault holds A, the refresh brought B and B could not be written: the vault still
    // reads A, so B is sent. Had another engine written C meanwhile, the texts would differ and C
    // would be sent.
    const std::string refresh = m_unkept && m_unkept->inVault == inVault ? m_unkept->token : inVault;
    // A refused token is not sent again. The same failure is given back until the token to send is
    // a different one, as after a new sign-in.
    if (m_refused && m_refused->token == refresh) {
        finishRefresh(m_refused->failure);
        return;
    }
    sendRefresh(refresh, inVault);
}

// refresh is the token to send, and inVault the text the vault held when it was chosen. They
// differ while a successor is held in memory, and the second is what a further unkept token is
// recorded against.
void Cloud::sendRefresh(const std::string& refresh, const std::string& inVault)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(refresh))));
    // Set while the exchange is out. Each way through the reply below ends in finishRefresh, which
    // resets it.
    m_refreshOut.emplace();
    cloudhttp::postForm(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::identity),
        m_endpoints.identityUrl(QStringLiteral("/v1/token"), true), form, this,
        [this, refresh, inVault](Result<std::pair<int, Json>> reply) {
            if (!reply) {
                finishRefresh(Failure { reply.failure().code, "refresh: " + failureText(reply.failure()) });
                return;
            }
            const auto& [status, body] = *reply;
            const std::string token = textOf(body, "id_token");
            // Both are needed: a 200 without an ID token is a failure too, though not one
            // remembered against the token.
            if (status != 200 || token.empty()) {
                const Failure failure { "refresh", "refresh " + std::to_string(status) + " " + errorText(body) };
                if (isRefusal(status)) {
                    qInfo("cloud: the sign-in was refused (%s): signed out until the user signs in again",
                        failure.message.c_str());
                    m_refused = Refusal { refresh, failure };
                }
                finishRefresh(failure);
                return;
            }
            const std::string next = textOf(body, "refresh_token");
            // With no new token in the reply, or the same one, the token just used stays in use.
            if (!next.empty() && next != refresh) {
                if (m_vault.write(refreshSecret, next)) {
                    m_unkept.reset();
                } else {
                    if (!m_unkept)
                        qWarning("cloud: the new refresh token could not be kept; this run goes on with it, and a later "
                                 "start may have to sign in again");
                    // With A in the vault, B sent and C received but not written, this holds A and
                    // C, so the next refresh sends C.
                    m_unkept = UnkeptToken { inVault, next };
                }
            }
            m_refused.reset();
            const Json* lifetime = jsonread::member(body, "expires_in");
            keep(token, lifetime ? *lifetime : Json());
            finishRefresh(token);
        });
}

// Ends a refresh, whether made here, borrowed or given up, and answers everyone in the queue with
// the same result.
void Cloud::finishRefresh(const Result<std::string>& token)
{
    // The next engine's turn comes once the new token is kept.
    if (m_refreshTurn)
        m_refreshTurn->unlock();
    m_refreshOut.reset();
    // A token kept while the program ends is for the next start: what waited for it
    // would start new exchanges.
    const Result<std::string> handed = ExitHold::isEnding() ? Result<std::string>(endingFailure()) : token;
    // The queue is emptied before the callbacks run. One that calls bearer again then starts a
    // refresh of its own, and does not add to the list being walked.
    for (auto& waiting : std::exchange(m_waitingForToken, {}))
        waiting(handed);
}

// Gives the stored name when there is a real one. The default name is given as it is for a day
// after the last lookup; past that, or with nothing stored, the service is asked.
void Cloud::name(std::function<void(const std::string&)> done)
{
    const auto stored = m_prefs.getText("cloud.name");
    if (stored && !stored->empty() && *stored != defaultName) {
        done(*stored);
        return;
    }
    if (stored == defaultName && nowMs() - m_prefs.getInt("cloud.nameAskedAt").value_or(0) < nameAskEveryMs) {
        done(defaultName);
        return;
    }
    // Written before the lookup, and finish stores the default name when nothing is found, so a
    // lookup that fails is not repeated for a day.
    m_prefs.put("cloud.nameAskedAt", nowMs());
    const auto finish = [this, done](const std::string& found) {
        const std::string name = found.empty() ? std::string(defaultName) : found;
        m_prefs.put("cloud.name", name);
        done(name);
    };
    bearer([this, finish](Result<std::string> token) {
        if (!token) {
            finish({});
            return;
        }
        cloudhttp::postIdentity(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::identity),
            m_endpoints.identityUrl(QStringLiteral("/v1/accounts:lookup"), true), Json { { "idToken", *token } }, this, [finish](Result<Json> reply) {
                std::string name;
                const Json* users = reply ? jsonread::member(*reply, "users") : nullptr;
                if (users && users->is_array() && !users->empty())
                    name = textOf(users->front(), "displayName");
                // Keeps what stands before the first space. Without a space, find gives npos and
                // the whole name stays.
                finish(name.substr(0, name.find(' ')));
            });
    });
}

// Gives the sentence to show when the name is refused, and nothing when it is taken. The check
// sees the tidied text, the same that is stored: "  Big   Cat " becomes "Big Cat".
std::optional<std::string> Cloud::setName(const std::string& name)
{
    const QString tidied = QString::fromStdString(name).simplified();
    if (auto refusal = PetNames::refusal(tidied.toStdString()))
        return refusal;
    m_prefs.put("cloud.name", tidied.toStdString());
    return std::nullopt;
}

// Sends one document request with a fresh enough token; a failure to get one goes to done and
// nothing is sent. The path is relative to the documents root and needs no leading slash, as one
// is put in here.
void Cloud::store(const QByteArray& method, const std::string& path, const std::optional<Json>& body, JsonDone done)
{
    bearer([this, method, path, body, done = std::move(done)](Result<std::string> token) {
        if (!token) {
            done(token.failure());
            return;
        }
        cloudhttp::store(cloudhttp::bounded(m_limits, cloudhttp::replyBytes::document), method,
            m_endpoints.storeUrl(m_endpoints.documentsRoot() + "/" + path), *token, body,
            this, done);
    });
}

}
