/*
 * Tests signing in and staying signed in at two levels. The Identity cases talk HTTP to a running
 * server along the path a desktop client takes: sign-in page, form, one-time code, tokens, refresh
 * and sign-out. The RefreshTokens cases call the token class directly on a database, with times
 * passed in by the test, so that graces of seconds and limits of weeks run at once. Both suites
 * run on SQLite and on PostgreSQL. The central idea is the family: tokens rotated from one sign-in
 * share it, and misuse of one revokes them all.
 */
#include "server/database.h"
#include "server/refresh_tokens.h"
#include "tests/server/store_client.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace pemmo::test {
namespace {

using namespace pemmo::server;

using nlohmann::json;

class Identity : public ServerTest {
protected:
    // Nothing has to listen on this address: the tests read the code from the Location header and
    // do not follow the redirect.
    static constexpr const char* petRedirect = "http://127.0.0.1:9/oauthredirect";

    httplib::Client http() const
    {
        // A new client for each call, so threads can send requests at the same time without
        // sharing a connection. The ten-second limit turns a request stuck behind a lock into an
        // empty result and not a hanging test.
        httplib::Client client(m_server->baseText());
        client.set_read_timeout(10);
        return client;
    }

    // Picks the account on the sign-in page; the code from the redirect, "" when there is none.
    std::string codeFor(const std::string& challenge, const std::string& redirect = petRedirect,
        const std::string& clientId = "pemmo-desktop")
    {
        const auto reply = pick(httplib::Params { { "client_id", clientId }, { "redirect_uri", redirect }, { "response_type", "code" },
            { "code_challenge", challenge }, { "code_challenge_method", "S256" }, { "state", "s1" } },
            "erin@example.test");
        if (!reply || reply->status != 302)
            return {};
        const QUrlQuery query(QUrl(QString::fromStdString(reply->get_header_value("Location"))));
        // The state must come back as it was sent, since a client uses it to tie the answer to its
        // own request.
        EXPECT_EQ(query.queryItemValue("state").toStdString(), "s1");
        // Decodes percent escapes in the code, because the later exchange encodes it again as a
        // form field.
        return query.queryItemValue("code", QUrl::FullyDecoded).toStdString();
    }

    // Shows the sign-in page for the ask, then picks or makes the account on it as a browser would.
    httplib::Result pick(httplib::Params ask, const std::string& email, const std::string& name = {})
    {
        // The page hands out a form token and a cookie that belong together, and the POST must
        // return both. The ask is sent twice, in the page's query and again in the form. It is
        // taken by value, so the fields added here do not reach the caller's copy.
        const FormPass pass = formPassOf(m_server->baseText(), "/o/oauth2/v2/auth?" + httplib::detail::params_to_query_str(ask));
        ask.emplace("email", email);
        ask.emplace("name", name);
        ask.emplace("form_token", pass.token);
        return http().Post("/o/oauth2/v2/auth", httplib::Headers { { "Cookie", pass.cookie } }, ask);
    }

    int exchange(const std::string& code, const std::string& verifier)
    {
        const auto reply = http().Post("/token",
            httplib::Params { { "client_id", "pemmo-desktop" }, { "code", code }, { "code_verifier", verifier },
                { "grant_type", "authorization_code" }, { "redirect_uri", petRedirect } });
        // 0 stands for no reply at all, which no HTTP status can be mistaken for.
        return reply ? reply->status : 0;
    }
};

std::string challengeOf(const std::string& verifier)
{
    // The S256 challenge of PKCE: the SHA-256 of the verifier in URL-safe base64 without padding,
    // so 32 bytes become 43 characters.
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

TEST_P(Identity, CodeNeedsItsVerifierAndServesOnce)
{
    // 43 characters is the shortest verifier that PKCE allows.
    const std::string verifier(43, 'v');
    const std::string code = codeFor(challengeOf(verifier));
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(exchange(code, std::string(43, 'w')), 400) << "a wrong verifier is refused";
    // The verifier is right this time, so the refusal shows that the failed try used the code up.
    // If it did not, whoever held a code could go on guessing verifiers.
    EXPECT_EQ(exchange(code, verifier), 400) << "and the code is spent by the try";

    const std::string second = codeFor(challengeOf(verifier));
    EXPECT_EQ(exchange(second, verifier), 200);
    EXPECT_EQ(exchange(second, verifier), 400) << "a code serves once";
}

TEST_P(Identity, TheSignInTokenServesOnce)
{
    const std::string verifier(43, 'v');
    const auto exchanged = http().Post("/token",
        httplib::Params { { "client_id", "pemmo-desktop" }, { "code", codeFor(challengeOf(verifier)) },
            { "code_verifier", verifier }, { "grant_type", "authorization_code" }, { "redirect_uri", petRedirect } });
    ASSERT_TRUE(exchanged);
    ASSERT_EQ(exchanged->status, 200);
    const std::string token = json::parse(exchanged->body)["id_token"];
    const auto signIn = [&] {
        // The body is a form string inside a JSON string. The token can be put in unescaped
        // because a JWT consists of URL-safe base64 and dots.
        const json ask { { "postBody", "id_token=" + token + "&providerId=google.com" }, { "requestUri", "http://localhost" } };
        const auto reply = http().Post("/v1/accounts:signInWithIdp?key=k", ask.dump(), "application/json");
        return reply ? reply->status : 0;
    };
    EXPECT_EQ(signIn(), 200);
    EXPECT_EQ(signIn(), 400) << "a sign-in token gives one refresh token, not one per exchange";
}

TEST_P(Identity, GivesCodesOnlyToThePetsOwnRedirectsAndRefusesPlainChallenges)
{
    const std::string challenge = challengeOf(std::string(43, 'v'));
    // The loopback addresses are taken on differing ports, since a desktop program listens on
    // whichever port is free, but host, path and scheme must match exactly. "127.0.0.1.example"
    // would pass a check of the beginning alone, "localhost" is a name and not an address, and an
    // unknown client is refused even with a redirect that the pet may use.
    const struct {
        const char* client;
        const char* redirect;
        bool isGiven;
    } cases[] = {
        { "pemmo-desktop", "http://127.0.0.1:9/oauthredirect", true },
        { "pemmo-desktop", "http://[::1]:49152/oauthredirect", true },
        { "pemmo-desktop", "pemmo-desktop:/oauthredirect", true },
        { "pemmo-desktop", "https://elsewhere.example/oauthredirect", false },
        { "pemmo-desktop", "http://127.0.0.1.example/oauthredirect", false },
        { "pemmo-desktop", "http://localhost:9/oauthredirect", false },
        { "pemmo-desktop", "http://127.0.0.1:9/elsewhere", false },
        { "pemmo-desktop", "org.pemmo.app:/oauthredirect", false },
        { "another-program", "http://127.0.0.1:9/oauthredirect", false },
        { "another-program", "another-program:/oauthredirect", false },
    };
    // codeFor gives an empty string when no redirect came, so emptiness must be the opposite of
    // isGiven.
    for (const auto& c : cases)
        EXPECT_EQ(codeFor(challenge, c.redirect, c.client).empty(), !c.isGiven) << c.client << " " << c.redirect;
    const auto plain = http().Get("/o/oauth2/v2/auth?client_id=pemmo-desktop&response_type=code"
                                  "&redirect_uri=http://127.0.0.1/oauthredirect"
                                  "&code_challenge_method=plain&code_challenge=" + challenge);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 400);
}

TEST_P(Identity, SignInRefreshAndLookUp)
{
    const ServerAccount account = signIn("frank@example.test");
    ASSERT_FALSE(account.refreshToken.empty());
    EXPECT_EQ(signIn("frank@example.test").uid, account.uid) << "the same e-mail is the same account";

    const auto refreshed = http().Post("/v1/token?key=k",
        httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", account.refreshToken } });
    ASSERT_TRUE(refreshed);
    ASSERT_EQ(refreshed->status, 200);
    const json reply = json::parse(refreshed->body);
    const std::string next = reply["refresh_token"];
    EXPECT_NE(next, account.refreshToken) << "a refresh hands out a new refresh token";
    EXPECT_EQ(reply["expires_in"], "3600");
    // Proves that the identity token from the refresh works, by writing a document with it.
    StoreClient store(m_server->baseText(), reply["id_token"]);
    EXPECT_EQ(store.patch("users/" + account.uid + "/devices/d", fieldsBody({})).status, 200);

    // Sign-out revokes the token, and the answer says nothing of whether it was known.
    EXPECT_EQ(http().Post("/revoke", httplib::Params { { "token", next } })->status, 200);
    EXPECT_EQ(http().Post("/revoke", httplib::Params { { "token", "never-issued" } })->status, 200);
    const auto revoked = http().Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", next } });
    EXPECT_EQ(revoked->status, 400);

    // Parts of one program that refresh at once get one successor between them; past a
    // few, one token presented at once is told to come again, and nothing is revoked.
    const ServerAccount other = signIn("gus@example.test");
    std::vector<std::thread> refreshing;
    // Guards the set and the map that the threads fill. The requests themselves run outside the
    // lock, so they do overlap.
    std::mutex mutex;
    std::set<std::string> successors;
    std::map<int, int> statuses;
    for (int i = 0; i < 20; ++i) {
        refreshing.emplace_back([&] {
            const auto reply = http().Post("/v1/token",
                httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", other.refreshToken } });
            const std::lock_guard lock(mutex);
            ++statuses[reply ? reply->status : 0];
            if (reply && reply->status == 200)
                successors.insert(json::parse(reply->body)["refresh_token"].get<std::string>());
        });
    }
    for (auto& thread : refreshing)
        thread.join();
    EXPECT_EQ(successors.size(), 1u);
    // Rules out every other status, including the 0 recorded for a request without a reply.
    EXPECT_EQ(statuses[200] + statuses[429], 20);
    // One request does the rotation and at most maxRepeats more may be given its result again; the
    // rest of the twenty get 429.
    EXPECT_LE(statuses[200], 1 + refresh::maxRepeats);
    // When no refresh succeeded the set is empty and begin() must not be read. An empty token is
    // sent in that case, so the test fails on the status below and does not crash.
    const auto onwards = http().Post("/v1/token",
        httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", successors.empty() ? "" : *successors.begin() } });
    ASSERT_TRUE(onwards);
    EXPECT_EQ(onwards->status, 200) << onwards->body;

    const auto bad = http().Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", "nope" } });
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(json::parse(bad->body)["error"]["message"], "INVALID_REFRESH_TOKEN");

    // Uses the identity token from the first sign-in, whose refresh tokens were revoked above:
    // sign-out ends the refreshing, and an identity token already handed out can still be looked
    // up.
    const auto found = http().Post("/v1/accounts:lookup", json { { "idToken", account.idToken } }.dump(), "application/json");
    ASSERT_TRUE(found);
    EXPECT_EQ(json::parse(found->body)["users"][0]["email"], "frank@example.test");
    const auto notToken = http().Post("/v1/accounts:lookup", json { { "idToken", "x.y.z" } }.dump(), "application/json");
    EXPECT_EQ(notToken->status, 400);
}

// A refresh token the server cannot have made is answered without the database: with its
// writers held up from outside, made-up tokens are still refused (or, for sign-out, taken)
// at once rather than waiting on the lock like the real one.
TEST_P(Identity, AMadeUpRefreshTokenWaitsForNoDatabase)
{
    const ServerAccount account = signIn("ida@example.test");
    // The part before the first dot names the family. Taken from a real token, it gives the first
    // made-up token below a family that does exist, so only its seal can give it away.
    const std::string family = account.refreshToken.substr(0, account.refreshToken.find('.'));
    // In PostgreSQL this lock mode shuts out readers as well as writers, so a request that so much
    // as looked at these tables would wait until the release.
    OutsideWriteLock lock(*m_server, "LOCK TABLE refresh_grants, grants IN ACCESS EXCLUSIVE MODE");
    ASSERT_TRUE(lock.isHeld());
    // Nor does a made-up code: a code carries the server's seal.
    const auto exchanged = http().Post("/token", codeExchangeForm({ std::string(43, 'c'), std::string(43, 'v') }),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(exchanged);
    EXPECT_EQ(exchanged->status, 400) << exchanged->body;
    EXPECT_EQ(json::parse(exchanged->body, nullptr, false)["error"], "invalid_grant") << exchanged->body;
    for (const std::string& madeUp : { family + ".secret.AAAAAAAAAAAAAAAAAAAAAA", std::string("a.b.c"), std::string(300, 'x') }) {
        const auto refreshed = http().Post("/v1/token", httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", madeUp } });
        ASSERT_TRUE(refreshed) << madeUp;
        EXPECT_EQ(refreshed->status, 400) << madeUp << ": " << refreshed->body;
        EXPECT_EQ(json::parse(refreshed->body, nullptr, false)["error"]["message"], "INVALID_REFRESH_TOKEN") << madeUp;
        const auto revoked = http().Post("/revoke", httplib::Params { { "token", madeUp } });
        ASSERT_TRUE(revoked) << madeUp;
        EXPECT_EQ(revoked->status, 200) << madeUp << ": " << revoked->body;
    }
    // Has to come before the real token is tried, which does need its row and would otherwise wait
    // on the lock.
    lock.release();
    const auto real = http().Post("/v1/token",
        httplib::Params { { "grant_type", "refresh_token" }, { "refresh_token", account.refreshToken } });
    ASSERT_TRUE(real);
    EXPECT_EQ(real->status, 200) << real->body;
}

// The shapes a token may have without the database: sealed by this server, or of a
// server before seals, which its row alone can tell.
TEST(RefreshTokens, OnlyTokensThatMayBeOursAreLookedUp)
{
    // Two instances that differ only in their key stand for two servers: a token sealed under one
    // key must not pass under the other.
    const refresh::RefreshTokens tokens(std::string(32, 'k'));
    const refresh::RefreshTokens otherServers(std::string(32, 'o'));
    QTemporaryDir dir;
    Database database([&](SqlUse use) { return openSqlite(dir.filePath("t.db").toStdString(), use); }, 1, 1);
    const auto issued = [&](const refresh::RefreshTokens& by) {
        return database.write([&](SqlConnection& sql) { return by.issue(sql, "ann", 0); });
    };
    const std::string ours = issued(tokens);
    const std::string theirs = issued(otherServers);
    const std::string unsealed(43, 'u');
    // An issued token reads family, secret and seal with dots between. Two older shapes without a
    // seal may pass as well: 22 characters, a dot and 43 more, or 43 alone. The remaining rows
    // miss by one detail each, such as a replaced seal, one character too many, a colon for the
    // dot or a character outside the alphabet.
    const struct {
        std::string token;
        bool mayBeOurs;
    } cases[] = {
        { ours, true },
        { std::string(22, 'f') + "." + unsealed, true },
        { unsealed, true },
        { theirs, false },
        { ours.substr(0, ours.rfind('.') + 1) + std::string(22, 'A'), false },
        { ours + "x", false },
        { unsealed + "u", false },
        { std::string(22, 'f') + ":" + unsealed, false },
        { std::string(42, 'u') + "=", false },
        { "", false },
        { "a.b.c", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens.mayBeOurs(c.token), c.mayBeOurs) << c.token;
}

TEST_P(Identity, SignInPageListsAccountsEscaped)
{
    const std::string challenge = challengeOf(std::string(43, 'v'));
    const httplib::Params ask { { "client_id", "pemmo-desktop" }, { "redirect_uri", petRedirect }, { "response_type", "code" },
        { "code_challenge", challenge }, { "code_challenge_method", "S256" } };
    // Makes an account whose name is markup, which the page fetched later has to list as text.
    EXPECT_EQ(pick(ask, "gina@example.test", "<script>x</script>")->status, 302);
    // The first forged form has no token and no cookie, the second has both but they do not belong
    // together. Each has to be refused before it takes effect; the last check of this test
    // confirms that no account was made for its e-mail.
    httplib::Params forged = ask;
    forged.emplace("email", "hal@example.test");
    EXPECT_EQ(http().Post("/o/oauth2/v2/auth", forged)->status, 403) << "a form without its page's token";
    forged.emplace("form_token", std::string(43, 'f'));
    EXPECT_EQ(http().Post("/o/oauth2/v2/auth", httplib::Headers { { "Cookie", "pemmo_form=" + std::string(43, 'g') } }, forged)->status,
        403) << "a token that is not the browser's";
    const auto page = http().Get("/o/oauth2/v2/auth?" + httplib::detail::params_to_query_str(ask));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<b>Pemmo</b>, the desktop pet on this computer, asks"), std::string::npos)
        << "the page names who asks before a code leaves";
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store") << "no cache keeps the e-mails it lists";
    EXPECT_NE(page->body.find("gina@example.test"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("hal@example.test"), std::string::npos);
}

// Refresh tokens in a database of their own (SQLite or PostgreSQL), with a grace of 30 s.
struct RefreshRig {
    static constexpr std::int64_t grace = 30'000;
    // Reads PostgresCluster::shared() without checking it, so a rig for PostgreSQL may be made
    // only once the cluster is known to have started; the fixture's SetUp sees to that.
    explicit RefreshRig(Backend backend)
        : postgres(backend == Backend::postgres ? PostgresCluster::shared()->newDatabase() : std::string())
    {
    }
    // The directory and the database name must be declared before the database, whose opener uses
    // them both. An empty name selects SQLite.
    QTemporaryDir dir;
    const std::string postgres;
    Database database { [this](SqlUse use) {
                           return postgres.empty() ? openSqlite(dir.filePath("t.db").toStdString(), use) : openPostgres(postgres);
                       },
        1, 1 };
    const refresh::RefreshTokens tokens { std::string(32, 'k'), grace };
    // These functions hold a pointer to the rig they were made in, so a rig has to stay where it
    // is; the fixture keeps it behind a unique_ptr. Each call is one database.write of its own, as
    // a single request would be.
    std::function<std::string(const std::string&, std::int64_t)> issue = [this](const std::string& uid, std::int64_t nowMs) {
        return database.write([&](SqlConnection& sql) { return tokens.issue(sql, uid, nowMs); });
    };
    std::function<refresh::Rotation(const std::string&, std::int64_t)> rotate = [this](const std::string& used, std::int64_t nowMs) {
        return database.write([&](SqlConnection& sql) { return tokens.rotate(sql, used, nowMs); });
    };
    // Counts live and retired tokens alike, which lets a test see both that old rows are dropped
    // and that a revoked family leaves none.
    std::function<std::int64_t(const std::string&)> rowsOf = [this](const std::string& uid) {
        return database.read([&](SqlConnection& sql) {
            return std::stoll(*sql.query("SELECT COUNT(*) FROM refresh_grants WHERE uid = $1", { uid }).front().at(0));
        });
    };
    void revoke(const std::string& token)
    {
        database.write([&](SqlConnection& sql) { tokens.revokeFamilyOf(sql, token); });
    }
};

class RefreshTokens : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test's body, so no test meets the rig while it is still
        // null.
        if (GetParam() == Backend::postgres && !PostgresCluster::shared())
            GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
        m_rig = std::make_unique<RefreshRig>(GetParam());
    }

    std::unique_ptr<RefreshRig> m_rig;
};

constexpr std::int64_t day = 86'400'000;

// The rotation rules, on a clock the test sets.
TEST_P(RefreshTokens, RotateExpireAndRevokeTheWholeFamilyOnReuse)
{
    RefreshRig& rig = *m_rig;
    const auto& issue = rig.issue;
    const auto& rotate = rig.rotate;
    const auto& rowsOf = rig.rowsOf;
    const std::string t1 = issue("ann", 0);
    const auto t2 = rotate(t1, 1000);
    ASSERT_EQ(t2.outcome, refresh::Outcome::rotated);
    EXPECT_NE(t2.next, t1);
    // 15 seconds after the rotation, half the grace, so this counts as a repeat and not as a
    // reuse.
    const auto twice = rotate(t1, 1000 + RefreshRig::grace / 2);
    EXPECT_EQ(twice.outcome, refresh::Outcome::rotated) << "two parts of one program refreshing at once";
    EXPECT_EQ(twice.next, t2.next) << "both get the same successor";
    const auto t3 = rotate(t2.next, 10 * day);
    ASSERT_EQ(t3.outcome, refresh::Outcome::rotated);
    // t1 was retired by the first rotation and its row goes at the second, leaving t2 retired and
    // t3 live.
    EXPECT_EQ(rowsOf("ann"), 2) << "the live token and the one retired now";
    // The row of t1 is gone, but its seal proves that this server made it. A token that is genuine
    // yet no longer on record must be an old one used again, and that ends the family, including
    // t3, which nobody misused.
    EXPECT_EQ(rotate(t1, 10 * day).outcome, refresh::Outcome::reused) << "a token retired long ago, known by its seal";
    EXPECT_EQ(rotate(t3.next, 10 * day).outcome, refresh::Outcome::unknown) << "the whole family is revoked";
    EXPECT_EQ(rowsOf("ann"), 0);

    std::string hourly = issue("dee", 0);
    // 100 rotations an hour apart, far beyond the grace. If rotating did not drop older retired
    // rows, this family would have 101 by the end.
    for (int hour = 1; hour <= 100; ++hour)
        hourly = rotate(hourly, hour * 3'600'000LL).next;
    EXPECT_EQ(rowsOf("dee"), 2) << "a device that refreshes every hour keeps two rows, not one an hour";

    const std::string u1 = issue("bo", 0);
    // One millisecond past the limit. The outcome is expired and not reused, because an idle token
    // is no sign of a second holder.
    EXPECT_EQ(rotate(u1, refresh::idleLimitMs + 1).outcome, refresh::Outcome::expired) << "unused for 60 days";
    const std::string v1 = issue("cy", 0);
    const auto v2 = rotate(v1, 1);
    ASSERT_EQ(v2.outcome, refresh::Outcome::rotated);
    // Revokes by the retired token and not the live one: a program that signs out with an outdated
    // copy must still end the whole line.
    rig.revoke(v1);
    EXPECT_EQ(rotate(v2.next, 2).outcome, refresh::Outcome::unknown) << "sign-out revokes every descendant";
    EXPECT_EQ(rotate("made.up", 3).outcome, refresh::Outcome::unknown);
    EXPECT_EQ(rotate("", 3).outcome, refresh::Outcome::unknown);
}

// A token that only names a family acts on nothing.
TEST_P(RefreshTokens, OnlyTheFamilysOwnTokensActOnIt)
{
    RefreshRig& rig = *m_rig;
    const std::string u1 = rig.issue("bo", 0);
    const auto u2 = rig.rotate(u1, 1000);
    ASSERT_EQ(u2.outcome, refresh::Outcome::rotated);
    const std::string family = u1.substr(0, u1.find('.'));
    // Cuts out what lies between the first and the last dot. With a family of 22 characters and a
    // secret of 43 the last dot is at 66, so 66 - 22 - 1 gives the 43 characters from position 23.
    const std::string secret = u2.next.substr(family.size() + 1, u2.next.rfind('.') - family.size() - 1);
    // The forgeries go from knowing the family alone to knowing the live secret without its right
    // seal. Both operations are tried on each, since a forged sign-out that worked would end the
    // owner's session as surely as a forged refresh.
    for (const std::string& forged : { family + ".anything", family + ".anything.seal", family + "." + secret,
             family + "." + secret + ".AAAAAAAAAAAAAAAAAAAAAA", family + "..", "x" + u1 }) {
        EXPECT_EQ(rig.rotate(forged, 2000).outcome, refresh::Outcome::unknown) << forged;
        rig.revoke(forged);
    }
    EXPECT_EQ(rig.rotate(u2.next, 3000).outcome, refresh::Outcome::rotated) << "tokens that only name the family leave it alone";
}

// A reply lost after the server rotated costs nothing: the retired token gets the same
// successor again, however late, while that successor is unused, and however often the
// program went on to use what it got back. A thief with a retired copy gets the owner's
// unused token once; the owner and a thief taking turns are found out by the hand-backs
// they need in a row, each of the token handed back the time before.
TEST_P(RefreshTokens, ALostReplyCostsNothingAndTurnsRevokeTheFamily)
{
    RefreshRig& rig = *m_rig;
    const std::string t1 = rig.issue("ann", 0);
    const auto lost = rig.rotate(t1, 1000);
    ASSERT_EQ(lost.outcome, refresh::Outcome::rotated);
    // The first time is a hand-back, a day after the rotation; the second comes 15 seconds later,
    // within the grace that the hand-back opened, and counts as its repeat. If it counted as a
    // second hand-back of the same successor, the family would be revoked.
    for (const std::int64_t later : { day, day + RefreshRig::grace / 2 }) {
        const auto again = rig.rotate(t1, later);
        EXPECT_EQ(again.outcome, refresh::Outcome::rotated) << "two parts of the program after a lost reply, at " << later;
        EXPECT_EQ(again.next, lost.next) << "the successor whose reply was lost";
    }
    auto live = rig.rotate(lost.next, 2 * day);
    ASSERT_EQ(live.outcome, refresh::Outcome::rotated);
    // Another lost reply a day later, the line having gone on: handed back too.
    const auto lostLater = rig.rotate(live.next, 3 * day);
    ASSERT_EQ(lostLater.outcome, refresh::Outcome::rotated);
    // 60 seconds is past the grace of 30, so this is a true hand-back. It is allowed although the
    // family had one before, because the successor used in between moved the line on.
    const auto back = rig.rotate(live.next, 3 * day + 60'000);
    EXPECT_EQ(back.outcome, refresh::Outcome::rotated) << "a second lost reply a day after the first";
    EXPECT_EQ(back.next, lostLater.next);
    EXPECT_EQ(rig.rotate(lost.next, 4 * day).outcome, refresh::Outcome::reused) << "its successor was used since";
    EXPECT_EQ(rig.rotate(lostLater.next, 4 * day).outcome, refresh::Outcome::unknown) << "the whole family is revoked";
    EXPECT_EQ(rig.rowsOf("ann"), 0);

    // A program that quits while each refresh it makes at its start is still unanswered,
    // three starts in a row: each start gets back what the one before never read.
    std::string held = rig.issue("eve", 0);
    std::int64_t nowMs = 0;
    for (int start = 1; start <= 4; ++start) {
        nowMs += 60'000;
        // Each round rotates the held token, ignores the answer as if it were lost, and asks again
        // 40 seconds later, which is past the grace. The first round runs at 60 and 100 seconds,
        // the second at 160 and 200. The successor handed back is then the token that the next
        // round starts from, which is what makes these hand-backs count as a row.
        const auto unread = rig.rotate(held, nowMs);
        ASSERT_EQ(unread.outcome, refresh::Outcome::rotated) << start;
        nowMs += 40'000;
        const auto handedBack = rig.rotate(held, nowMs);
        if (start <= 3) {
            EXPECT_EQ(handedBack.outcome, refresh::Outcome::rotated) << "lost reply " << start << " in a row";
            EXPECT_EQ(handedBack.next, unread.next) << start;
            held = handedBack.next;
        } else {
            EXPECT_EQ(handedBack.outcome, refresh::Outcome::reused) << "a fourth in a row";
        }
    }

    // A thief's copy of a retired token gets the owner's unused token once (it may be the
    // owner's lost reply); tried again, the family goes and the owner is told at its next refresh.
    const std::string o1 = rig.issue("bo", 0);
    const auto o2 = rig.rotate(o1, 1000);
    // From here a copied token looks just like a lost reply, so one hand-back has to be granted.
    // The second try at 20 days is past its grace and asks for the same unused successor again,
    // and that gives it away. All the times stay below the idle limit, so expiry plays no part.
    const auto stolen = rig.rotate(o1, 3 * day);
    EXPECT_EQ(stolen.outcome, refresh::Outcome::rotated);
    EXPECT_EQ(stolen.next, o2.next);
    EXPECT_EQ(rig.rotate(o1, 20 * day).outcome, refresh::Outcome::reused) << "the same successor handed back twice";
    // The owner's token was never misused, but it goes with the family; this refusal is how the
    // owner learns that something happened and has to sign in again.
    EXPECT_EQ(rig.rotate(o2.next, 20 * day).outcome, refresh::Outcome::unknown);

    // The owner and a thief take turns, each presenting the newest token it holds, a
    // minute apart: the family goes at the fourth hand-back in a row, whatever the order.
    for (const bool ownerFirst : { true, false }) {
        const std::string uid = ownerFirst ? "cy" : "dee";
        std::string owner = rig.issue(uid, 0);
        // Both start from the same token, as after a copy was taken.
        std::string thief = owner;
        nowMs = 0;
        int refreshes = 0;
        refresh::Outcome outcome = refresh::Outcome::rotated;
        // Even turns rotate the newest token and odd turns present the one just retired. With
        // tokens A to E: A gives B, A is handed B, B gives C, B is handed C, C gives D, C is
        // handed D, D gives E, and the next D is the fourth hand-back and is refused. That makes
        // seven answers before the end. The limit of 12 turns only stops the loop if the rule
        // should fail.
        for (int turn = 0; turn < 12 && outcome == refresh::Outcome::rotated; ++turn) {
            // On even turns this picks whoever goes first and on odd turns the other. It is a
            // reference, so the new token is stored with the one who asked.
            std::string& holder = (turn % 2 == 0) == ownerFirst ? owner : thief;
            nowMs += 60'000;
            const auto rotation = rig.rotate(holder, nowMs);
            outcome = rotation.outcome;
            if (outcome == refresh::Outcome::rotated) {
                holder = rotation.next;
                ++refreshes;
            }
        }
        EXPECT_EQ(outcome, refresh::Outcome::reused) << uid;
        EXPECT_EQ(refreshes, 7) << "four refreshes and three hand-backs in a row; " << uid;
        EXPECT_EQ(rig.rowsOf(uid), 0) << uid;
    }
}

// A retired token presented again within the grace gets the same successor a few times,
// as parts of one program refreshing at once do, and then is refused for the rest of the
// grace without revoking anything: one token cannot be made to mint identity tokens
// without end. The live line goes on.
TEST_P(RefreshTokens, ARetiredTokenIsAnsweredAgainAFewTimesWithinTheGrace)
{
    RefreshRig& rig = *m_rig;
    const std::string t1 = rig.issue("ann", 0);
    const auto t2 = rig.rotate(t1, 1000);
    ASSERT_EQ(t2.outcome, refresh::Outcome::rotated);
    int answered = 0;
    refresh::Outcome outcome = refresh::Outcome::rotated;
    // The calls come at 2000 to 2099 ms, all within the grace of the rotation at 1000. The limit
    // of 100 keeps the loop finite if repeats were ever answered without end.
    for (int i = 0; i < 100 && outcome == refresh::Outcome::rotated; ++i) {
        const auto again = rig.rotate(t1, 2000 + i);
        outcome = again.outcome;
        if (outcome == refresh::Outcome::rotated) {
            EXPECT_EQ(again.next, t2.next);
            ++answered;
        }
    }
    EXPECT_EQ(answered, refresh::maxRepeats);
    EXPECT_EQ(outcome, refresh::Outcome::repeatedTooOften);
    // Being refused for too many repeats differs from reuse in just this: the successor still
    // works.
    EXPECT_EQ(rig.rotate(t2.next, 3000).outcome, refresh::Outcome::rotated) << "nothing is revoked";
    // A hand-back's repeats count alike.
    const std::string u1 = rig.issue("bo", 0);
    const auto u2 = rig.rotate(u1, 1000);
    answered = 0;
    outcome = refresh::Outcome::rotated;
    // A day later the first call is a hand-back, and the following ones, a millisecond apart, are
    // its repeats within the new grace. The total is therefore one more than in the first loop,
    // where the rotation itself was made before counting began.
    for (int i = 0; i < 100 && outcome == refresh::Outcome::rotated; ++i) {
        outcome = rig.rotate(u1, day + i).outcome;
        answered += outcome == refresh::Outcome::rotated;
    }
    EXPECT_EQ(answered, 1 + refresh::maxRepeats) << "the hand-back and its repeats";
    EXPECT_EQ(outcome, refresh::Outcome::repeatedTooOften);
    EXPECT_EQ(rig.rotate(u2.next, day + 1000).outcome, refresh::Outcome::rotated);
}

INSTANTIATE_TEST_SUITE_P(Backends, RefreshTokens, testing::Values(Backend::sqlite, Backend::postgres), backendName);

INSTANTIATE_TEST_SUITE_P(Backends, Identity, testing::Values(Backend::sqlite, Backend::postgres), backendName);

}
}
