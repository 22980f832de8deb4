/*
 * Tests how a Cloud gains, renews and gives up an account's sign-in: the web page's answer leads
 * to a refresh token in the vault, and bearer trades that for a short-lived identity token. The
 * earlier tests use a real PemmoServer, while those on ScriptedIdentity answer from a loopback
 * server and move a fake clock, so token lifetimes pass at once. Preferences and vault outlive a
 * Cloud, so a second Cloud on the same pair acts as a new start of the program. Answers come
 * through callbacks, so a test has to let events run before it looks at the result.
 */
#include "pet/cloud/account_addresses.h"
#include "pet/services/cloud/cloud_sentences.h"
#include "tests/pet/cloud/cloud_device.h"
#include "tests/support/fake_clock.h"
#include "tests/support/front_proxy.h"
#include "tests/support/loopback_server.h"
#include "tests/support/vault_that_stops_keeping.h"
#include "toolkit/folder_lock.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

class CloudAccount : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so nothing runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()) << m_server.errors(); }

    PemmoServer m_server;
};

TEST_F(CloudAccount, SignsInKeepsTheRefreshTokenSecretAndSignsOut)
{
    CloudDevice device(m_server, "hana@example.test");
    EXPECT_EQ(device.signIn(), std::nullopt);
    EXPECT_EQ(device.cloud().email(), "hana@example.test");
    EXPECT_FALSE(device.prefs().getText("cloud.uid").value_or("").empty());

    // The refresh token is in an owner-only file, and nowhere in the preferences.
    const auto refresh = device.vault().read(Cloud::refreshSecret);
    // Stops here without a token, since the loop below would have nothing real to look for in the
    // preferences.
    ASSERT_TRUE(refresh.has_value());
    const QFileInfo secret(device.dir().filePath("secrets/cloud.refresh"));
    EXPECT_EQ(secret.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    for (const std::string& key : device.prefs().keys())
        EXPECT_NE(device.prefs().getText(key), refresh) << key << " holds the refresh token";

    // A new run starts without a token and refreshes on its first request.
    Cloud again(device.prefs(), device.vault(), SystemClock::instance(), device.cloud().endpoints(), {});
    again.loadSignIn();
    std::optional<Result<std::string>> token;
    again.bearer([&](Result<std::string> result) { token = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    EXPECT_TRUE(token->isOk()) << token->failure().message;

    // One key goes with the account and one stays with the computer: signing out removes
    // friends.code along with cloud.uid, but leaves rps.tally and the device id.
    device.prefs().put("friends.code", std::string("ABCDEF"));
    device.prefs().put("rps.tally", std::string("1,2"));
    // Read before signing out, so that the check below compares with the id from the signed-in
    // time.
    const std::string deviceId = device.cloud().deviceId();
    device.cloud().signOut();
    EXPECT_EQ(device.cloud().email(), std::nullopt);
    EXPECT_EQ(device.vault().read(Cloud::refreshSecret), std::nullopt);
    EXPECT_FALSE(device.prefs().contains("cloud.uid"));
    EXPECT_FALSE(device.prefs().contains("friends.code"));
    EXPECT_TRUE(device.prefs().contains("rps.tally"));
    EXPECT_EQ(device.prefs().getText("cloud.device"), deviceId);

    std::optional<Result<std::string>> after;
    // The vault is empty by now, yet bearer still answers, with a failure that carries the status
    // and the service's code, so a caller is not left waiting.
    Cloud signedOut(device.prefs(), device.vault(), SystemClock::instance(), device.cloud().endpoints(), {});
    signedOut.bearer([&](Result<std::string> result) { after = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return after.has_value(); }));
    ASSERT_FALSE(after->isOk());
    EXPECT_EQ(after->failure().message, "refresh 400 MISSING_REFRESH_TOKEN");
}

// The answer to a refresh is lost on the way back, after the server had retired the
// token this computer keeps; well past the server's grace, the next start still refreshes.
TEST(CloudRefresh, ARefreshWhoseAnswerIsLostCostsNothing)
{
    // With a grace of 0 ms the server's allowance for a retired token is over at once, so the
    // later success cannot come from the grace.
    PemmoServer server({}, {}, { "--dev-sign-in", "--refresh-grace-ms", "0" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    FrontProxy front("127.0.0.1");
    ASSERT_GT(front.port(), 0);
    front.forwardTo(server.port());
    CloudDevice device(server, "lu@example.test");
    ASSERT_EQ(device.signIn(), std::nullopt);
    const std::optional<std::string> kept = device.vault().read(Cloud::refreshSecret);
    // Only the identity address moves to the proxy. It is kept in the preferences because the
    // Clouds below are handed the built-in endpoints, and the count of dropped replies shows that
    // the kept address is the one they use.
    CloudEndpoints proxied = device.cloud().endpoints();
    proxied.identity = QUrl("http://127.0.0.1:" + QString::number(front.port()));
    ASSERT_TRUE(account_addresses::keep(device.prefs(), proxied));
    // Each call builds a Cloud, asks once and destroys it, so one start passes nothing to the next
    // but what the preferences and the vault hold.
    const auto refreshOnANewStart = [&] {
        Cloud started(device.prefs(), device.vault(), SystemClock::instance(), CloudEndpoints::builtIn(), {});
        started.loadSignIn();
        return awaitReply<Result<std::string>>([&](auto done) { started.bearer(done); }, Failure { "test", "no answer" }, 10'000);
    };

    front.dropRepliesTo("/v1/token");
    EXPECT_FALSE(refreshOnANewStart().isOk());
    EXPECT_GE(front.dropped(), 1) << "the server answered";
    // No answer arrived, so there was no successor to write and the old token must still be there
    // for the next start.
    EXPECT_EQ(device.vault().read(Cloud::refreshSecret), kept);

    front.dropRepliesTo("");
    // Past a grace of 0 ms.
    spinEvents(10);
    // This presents the same kept token a second time. Now the answer comes through, and the vault
    // moves on to the successor.
    const Result<std::string> again = refreshOnANewStart();
    EXPECT_TRUE(again.isOk()) << again.failure().message;
    EXPECT_NE(device.vault().read(Cloud::refreshSecret), kept);
    EXPECT_TRUE(refreshOnANewStart().isOk()) << "the successor, once used, works as any token";
}

// Once the vault keeps no new refresh token, the run goes on with the successors it was
// handed: presenting the retired token again and again would be taken for a theft and end
// the sign-in at the third refresh.
TEST(CloudRefresh, ARunWhoseVaultStopsKeepingGoesOnSignedIn)
{
    PemmoServer server({}, {}, { "--dev-sign-in", "--refresh-grace-ms", "0" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    CloudDevice device(server, "ines@example.test");
    ASSERT_EQ(device.signIn(), std::nullopt);
    const std::optional<std::string> kept = device.vault().read(Cloud::refreshSecret);
    VaultThatStopsKeeping vault(device.vault());
    // Only the run sees this clock. Moving it makes the run take its identity token for expired,
    // while the server stays on real time.
    FakeClock clock(SystemClock::instance().nowMs());
    Cloud run(device.prefs(), vault, clock, device.cloud().endpoints(), {});
    run.loadSignIn();
    // Four rounds go one past the third refresh, where repeating the retired token would have
    // ended the sign-in.
    for (int refresh = 1; refresh <= 4; ++refresh) {
        // Past the hour an identity token serves.
        clock.advance(2 * 3600 * 1000);
        // Lets real time pass beyond the server's grace of 0 ms, which the fake clock does not
        // move.
        spinEvents(10);
        const Result<std::string> token
            = awaitReply<Result<std::string>>([&](auto done) { run.bearer(done); }, Failure { "test", "no answer" }, 10'000);
        ASSERT_TRUE(token.isOk()) << "refresh " << refresh << ": " << token.failure().message;
    }
    // The first token is still in the vault, so the later refreshes can only have used successors
    // held in memory by the run.
    EXPECT_EQ(device.vault().read(Cloud::refreshSecret), kept);
}

// Whatever step fails, no piece of an account stays behind.
TEST_F(CloudAccount, AFailedSignInLeavesNoAccount)
{
    using Answer = Result<std::optional<std::string>>;
    struct Case {
        const char* what;
        // What the web page step hands back: a failure if the page could not be opened, an empty
        // optional if the user closed it, otherwise the callback address.
        Answer answer;
        std::optional<std::string> result;
    };
    const std::vector<Case> cases {
        { "the user closed the page", Answer(std::optional<std::string>()), std::nullopt },
        { "the page answered an error", Answer(std::optional<std::string>("http://127.0.0.1:9/oauthredirect?error=access_denied")),
            "Could not sign in. The sign-in page did not sign you in. Try again." },
        { "the host could not start", Answer::failed("auth", "cannot listen on 127.0.0.1"),
            "Could not sign in. The sign-in page could not be opened. Check that this computer has a web browser to open it, "
            "then try again." },
        { "a code the server never made", Answer(std::optional<std::string>("http://127.0.0.1:9/oauthredirect?code=forged&state=STATE")),
            "Could not sign in. The cloud server did not take the sign-in. Try again." },
    };
    for (const auto& c : cases) {
        // A new device for each case, so that nothing left by one failure can show up in the
        // checks of the next.
        CloudDevice device(m_server, "ida@example.test");
        device.webAuth = [&](const WebAuthRequest& request, CloudHooks::WebAuthDone done) {
            Answer answer = c.answer;
            // The callback carries the state the request asked for, as a real page's would.
            if (answer && answer->has_value()) {
                // Only an address with the word STATE in it changes; the error address passes
                // through as written.
                const QString state = QUrlQuery(QUrl(QString::fromStdString(request.url))).queryItemValue("state");
                answer = Answer(std::optional<std::string>(QString::fromStdString(**answer).replace("STATE", state).toStdString()));
            }
            // Answers from the event loop after webAuth has returned, as a browser would. The
            // lambda copies done and answer because both locals are gone by then.
            QTimer::singleShot(0, [done, answer] { done(answer); });
        };
        // A closed page gives no sentence, and neither does a successful sign-in, so the checks
        // that follow are what tells the two apart.
        EXPECT_EQ(device.signIn(), c.result) << c.what;
        EXPECT_EQ(device.cloud().email(), std::nullopt) << c.what;
        EXPECT_FALSE(device.prefs().contains("cloud.uid")) << c.what;
        EXPECT_FALSE(device.prefs().contains("cloud.email")) << c.what;
        EXPECT_EQ(device.vault().read(Cloud::refreshSecret), std::nullopt) << c.what;
    }
}

TEST(CloudRequests, LogTextsLoseTheQueriesOfAddresses)
{
    EXPECT_EQ(withoutQueries("Error transferring https://id.example/v1/token?key=SECRET - server replied: Bad"),
        "Error transferring https://id.example/v1/token - server replied: Bad");
    // The cut runs from the question mark to the next space, so the fragment "#x" goes too. A
    // question mark outside an address, as in the last check, stays.
    EXPECT_EQ(withoutQueries("http://127.0.0.1:9/cb?code=abc#x and more"), "http://127.0.0.1:9/cb and more");
    EXPECT_EQ(withoutQueries("no address here? fine"), "no address here? fine");
}

}
}

namespace pemmo::test {
namespace {

// A cloud whose identity service is a scripted stand-in, on a clock the test moves.
class ScriptedIdentity : public testing::Test {
protected:
    ScriptedIdentity()
        : m_clock(1'700'000'000'000)
    {
        // The refresh token "r1" goes straight into the vault, so the tests start with a token to
        // present and need no sign-in page.
        m_prefs = std::move(PrefsStore::open(m_dir.filePath("prefs.sqlite"))).value();
        m_vault = SecretVault::inFiles(m_dir.path());
        (void)m_vault->write(Cloud::refreshSecret, "r1");
        CloudEndpoints endpoints = CloudEndpoints::builtIn();
        // Identity and store share one loopback server, so requestCount counts the requests to
        // both.
        endpoints.identity = m_identity.baseUrl();
        endpoints.store = m_identity.baseUrl();
        endpoints.projectId = "pemmo-test";
        m_cloud = std::make_unique<Cloud>(*m_prefs, *m_vault, m_clock, endpoints, CloudHooks {});
    }

    // Asks for an identity token and waits for the answer. A failure and no answer in time both
    // give false, and the && keeps an empty optional from being read.
    bool bearer()
    {
        std::optional<bool> ok;
        m_cloud->bearer([&](Result<std::string> token) { ok = token.isOk(); });
        return waitUntil([&] { return ok.has_value(); }) && *ok;
    }

    // Members are destroyed in reverse order, so the cloud goes before the vault, preferences,
    // server and clock it works with, and the folder that holds their files goes last.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    LoopbackServer m_identity;
    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<SecretVault> m_vault;
    std::unique_ptr<Cloud> m_cloud;
};

TEST_F(ScriptedIdentity, ATokenServesItsLifetimeLessTwoMinutes)
{
    // A lifetime that is no number, or null, counts as 3,600 s like the first, so all three rows
    // serve 3,600 - 120 = 3,480 s. At 3,479 s the cached token still does, and 2 s later, at 3,481
    // s, a request goes out.
    for (const char* lifetime : { R"("3600")", R"("soon")", "null" }) {
        m_identity.setFallback(ScriptedReply::json(std::string(R"({"id_token":"t","refresh_token":"r1","expires_in":)") + lifetime + "}"));
        const std::size_t before = m_identity.requestCount();
        // 10,000 s is longer than any lifetime here, so the token of the row before has run out
        // and the first bearer has to ask.
        m_clock.advance(10'000'000);
        ASSERT_TRUE(bearer()) << lifetime;
        m_clock.advance(3'479'000);
        ASSERT_TRUE(bearer());
        EXPECT_EQ(m_identity.requestCount(), before + 1) << lifetime << ": still cached at 3,479 s";
        m_clock.advance(2'000);
        ASSERT_TRUE(bearer());
        EXPECT_EQ(m_identity.requestCount(), before + 2) << lifetime << ": refreshed past 3,480 s";
    }
}

// Another window of the program refreshes: this one waits for its turn, then refreshes
// with the token that window left, never with the one it retired.
TEST_F(ScriptedIdentity, EnginesRefreshInTurnWithTheTokenTheOneBeforeLeft)
{
    // Only "r2" is accepted. The fixture left "r1" in the vault, so a Cloud that read its token
    // before its turn came would get the 400.
    m_identity.setScript([](const ReceivedRequest& request) {
        if (request.body.find("refresh_token=r2") == std::string::npos)
            return ScriptedReply::json(R"({"error":{"message":"TOKEN_REUSED"}})", 400);
        return ScriptedReply::json(R"({"id_token":"t","refresh_token":"r3","expires_in":"3600"})");
    });
    // Holding the vault's turn file for this secret puts the test in the place of the other
    // window.
    FolderLock otherWindow(m_vault->turnFile(Cloud::refreshSecret));
    ASSERT_EQ(otherWindow.tryLock(), FolderLock::Outcome::taken);
    std::optional<Result<std::string>> token;
    m_cloud->bearer([&](Result<std::string> result) { token = std::move(result); });
    spinEvents(200);
    EXPECT_EQ(m_identity.requestCount(), 0u) << "it waits while the other window refreshes";
    // The new token must be written before the lock is released; the other way round, the cloud
    // could take its turn and still read "r1".
    ASSERT_TRUE(m_vault->write(Cloud::refreshSecret, "r2"));
    otherWindow.unlock();
    ASSERT_TRUE(waitUntil([&] { return token.has_value(); }));
    EXPECT_TRUE(token->isOk()) << token->failure().message;
    EXPECT_EQ(m_vault->read(Cloud::refreshSecret), "r3");
    // A single request means that "r1" was not tried first.
    EXPECT_EQ(m_identity.requestCount(), 1u);
}

// A refresh the service refuses for good leaves the account refused, and no request goes
// out for the same token again; a failure that may pass does not. A token kept anew (a
// sign-in in another window) is tried again.
TEST_F(ScriptedIdentity, ARefusedSignInIsToldApartFromAPassingFailure)
{
    // 400, 401 and 403 end the sign-in, while 429 (too many requests) and 503 (unavailable) may
    // pass and leave it standing.
    const struct {
        int status;
        bool refused;
    } cases[] = { { 400, true }, { 401, true }, { 403, true }, { 429, false }, { 503, false } };
    for (const auto& c : cases) {
        (void)m_vault->write(Cloud::refreshSecret, "r1");
        // The body is the same in every row, so the status alone decides whether the account
        // counts as refused.
        m_identity.setFallback(ScriptedReply::json(R"({"error":{"message":"TOKEN_EXPIRED"}})", c.status));
        EXPECT_FALSE(bearer()) << c.status;
        EXPECT_EQ(m_cloud->isRefused(), c.refused) << c.status;
        const std::size_t asked = m_identity.requestCount();
        EXPECT_FALSE(bearer()) << c.status;
        // The second try adds no request after a refusal such as 400, and one after a passing
        // failure such as 429.
        EXPECT_EQ(m_identity.requestCount(), asked + (c.refused ? 0 : 1)) << c.status;

        (void)m_vault->write(Cloud::refreshSecret, "r9");
        // The vault now holds "r9" instead of the refused "r1", which is enough for the cloud to
        // ask again and, on success, to clear the refusal.
        m_identity.setFallback(ScriptedReply::json(R"({"id_token":"t","refresh_token":"r9","expires_in":"3600"})"));
        EXPECT_TRUE(bearer()) << c.status;
        EXPECT_FALSE(m_cloud->isRefused()) << c.status;
        // Moves past the 3,480 s the token serves, so that the next row has to refresh instead of
        // answering from the cache.
        m_clock.advance(3'600'000);
    }
}

// Once the program ends nothing new goes out: the refresh already on its way keeps its
// token for the next start, but what waited for it and what asks afterwards fail at once,
// though the token has run out, instead of refreshing anew.
TEST_F(ScriptedIdentity, AnEndingProgramStartsNoRefresh)
{
    // The ending state is static and would reach later tests in this process; the guard resets it
    // even when an ASSERT leaves early.
    const auto goesOn = qScopeGuard([] { ExitHold::resetEnding(); });
    ScriptedReply late = ScriptedReply::json(R"({"id_token":"t","refresh_token":"r2","expires_in":"3600"})");
    // The delay keeps the refresh under way while the second caller joins it and the program
    // starts to end.
    late.headDelayMs = 300;
    m_identity.setFallback(late);
    std::vector<Result<std::string>> tokens;
    // The first call starts the refresh and the second waits for it, which is why one request
    // serves both.
    for (int i = 0; i < 2; ++i)
        m_cloud->bearer([&](Result<std::string> token) { tokens.push_back(std::move(token)); });
    ASSERT_TRUE(waitUntil([&] { return m_identity.requestCount() == 1; }));
    EXPECT_TRUE(ExitHold::waitForRelease(patientMs)) << "the refresh under way was waited for";
    EXPECT_EQ(m_vault->read(Cloud::refreshSecret), "r2");

    m_clock.advance(3'600'000);
    m_cloud->bearer([&](Result<std::string> token) { tokens.push_back(std::move(token)); });
    ASSERT_TRUE(waitUntil([&] { return tokens.size() == 3; }));
    // All three callers fail, even the one whose refresh got an answer: its new token is kept in
    // the vault for the next start, not handed out in this run.
    for (const Result<std::string>& token : tokens)
        EXPECT_EQ(token.isOk() ? "" : token.failure().code, "ending");
    // Gives a stray refresh time to reach the server before the requests are counted.
    spinEvents(50);
    EXPECT_EQ(m_identity.requestCount(), 1u);
}

TEST_F(ScriptedIdentity, TheDisplayNameIsAskedAtMostDailyAndKeptToItsFirstWord)
{
    // Every path but the lookup gets a token reply, so a refresh made on the way to the lookup
    // succeeds.
    m_identity.setScript([](const ReceivedRequest& request) {
        if (request.path == "/v1/accounts:lookup")
            return ScriptedReply::json(R"({"users":[{"displayName":"Ann Lee"}]})");
        return ScriptedReply::json(R"({"id_token":"t","refresh_token":"r1","expires_in":"3600"})");
    });
    const auto name = [&] {
        std::optional<std::string> out;
        m_cloud->name([&](const std::string& n) { out = n; });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return out.value_or("");
    };
    m_prefs->put("cloud.name", std::string(Cloud::defaultName));
    // 23 hours is less than a day, so the default name is returned without a request; at 25 hours
    // below, the lookup is due and "Ann Lee" becomes "Ann".
    m_prefs->put("cloud.nameAskedAt", m_clock.nowMs() - 23 * 3'600'000);
    EXPECT_EQ(name(), Cloud::defaultName);
    EXPECT_EQ(m_identity.requestCount(), 0u);

    m_prefs->put("cloud.nameAskedAt", m_clock.nowMs() - 25 * 3'600'000);
    EXPECT_EQ(name(), "Ann");
    EXPECT_EQ(m_prefs->getText("cloud.name"), "Ann");
    const std::size_t asked = m_identity.requestCount();
    EXPECT_EQ(name(), "Ann");
    EXPECT_EQ(m_identity.requestCount(), asked) << "a real name is not asked again";

    // A name the user sets keeps all its words, unlike one that is looked up: the outer spaces go
    // and the inner run shrinks to one.
    EXPECT_EQ(m_cloud->setName("  Bo   Ray "), std::nullopt);
    EXPECT_EQ(m_prefs->getText("cloud.name"), "Bo Ray");
}

// A refresh token or an identity token carried in a request's body goes to the identity
// service alone: a redirect to another origin is not followed.
TEST_F(ScriptedIdentity, CredentialsInABodyFollowNoRedirectToAnotherOrigin)
{
    LoopbackServer elsewhere;
    const std::string away = "http://localhost:" + std::to_string(elsewhere.port());
    // The path that is redirected at the moment. The script holds it by reference, so assigning it
    // below switches from the token request to the lookup.
    std::string redirected;
    m_identity.setScript([&](const ReceivedRequest& request) {
        if (request.path != redirected)
            return ScriptedReply::json(R"({"id_token":"t","refresh_token":"r1","expires_in":"3600"})");
        ScriptedReply moved;
        // A 307 asks for the same method and body at the new address, so following it would send
        // the token along.
        moved.status = 307;
        moved.headers = { { "Location", away + request.target } };
        return moved;
    });
    redirected = "/v1/token";
    const Result<std::string> refused
        = awaitReply<Result<std::string>>([&](auto done) { m_cloud->bearer(done); }, Failure { "test", "no answer" });
    ASSERT_FALSE(refused.isOk());
    // Said as what happened, where the log read "refresh 307 null".
    EXPECT_EQ(refused.failure().message,
        "refresh: the identity service sent the request on to another host (307), and it was not followed");
    EXPECT_EQ(cloudtext::sentence(refused.failure()),
        "The cloud server sent Pemmo on to another address, which Pemmo does not follow with your sign-in. Check the "
        "server\u2019s address in " + cloudtext::settingsFile() + ".");

    // The token path answers normally again, so the cloud gets its identity token and goes on to
    // the lookup that carries it.
    redirected = "/v1/accounts:lookup";
    m_prefs->put("cloud.name", std::string(Cloud::defaultName));
    // More than a day ago, so the lookup is due; without this the default name could come back
    // with nothing asked.
    m_prefs->put("cloud.nameAskedAt", m_clock.nowMs() - 25 * 3'600'000);
    std::optional<std::string> name;
    m_cloud->name([&](const std::string& n) { name = n; });
    ASSERT_TRUE(waitUntil([&] { return name.has_value(); }));
    EXPECT_EQ(*name, Cloud::defaultName);

    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

// Each kind of reply is bounded by what its service can send: one document (at most 1 MiB
// of fields) is refused past it, while the list of an account's backups may be larger.
TEST_F(ScriptedIdentity, EachReplyIsBoundedByWhatItsServiceSends)
{
    // 3 << 20 is 3,145,728 characters, or 3 MiB: over the 1 MiB of a single document, yet within
    // what a list of backups may take.
    const std::string list = R"({"documents":[{"name":"d","fields":{"config":{"stringValue":")" + std::string(3 << 20, 'x') + R"("}}}]})";
    m_identity.setScript([&](const ReceivedRequest& request) {
        if (request.path == "/v1/token")
            return ScriptedReply::json(R"({"id_token":"t","refresh_token":"r1","expires_in":"3600"})");
        // Both store requests get this same reply, so the different outcomes below come from the
        // bound set for each kind of request.
        return ScriptedReply::json(list);
    });
    // The fixture skips the sign-in that would have stored an account id, so it is put in by hand.
    m_prefs->put("cloud.uid", std::string("u1"));

    std::optional<Result<jsonread::Json>> document;
    m_cloud->store("GET", "users/u1/social/circle", std::nullopt, [&](Result<jsonread::Json> reply) { document = std::move(reply); });
    ASSERT_TRUE(waitUntil([&] { return document.has_value(); }));
    EXPECT_EQ(document->isOk() ? "" : document->failure().code, "tooLarge");

    std::optional<Result<std::vector<Backup>>> backups;
    m_cloud->backups([&](Result<std::vector<Backup>> reply) { backups = std::move(reply); });
    ASSERT_TRUE(waitUntil([&] { return backups.has_value(); }));
    EXPECT_TRUE(backups->isOk()) << backups->failure().message;
}

}
}
