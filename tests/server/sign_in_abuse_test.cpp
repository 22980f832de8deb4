#include "server/minute_log.h"
#include "server/openid_provider.h"
#include "tests/server/push_stream_client.h"
#include "tests/server/store_client.h"
#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/openid_provider_process.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <fstream>

namespace pemmo::test {
namespace {

using server::FetchAsk;
using server::FetchReply;
using server::OpenIdProvider;

// A provider of the test's own: its discovery document answers, its token endpoint never does.
class SilentProvider {
public:
    SilentProvider()
    {
        const std::string base = issuer();
        m_server.setScript([base](const ReceivedRequest& request) {
            if (request.path == "/.well-known/openid-configuration")
                return ScriptedReply::json(nlohmann::json { { "issuer", base }, { "authorization_endpoint", base + "/auth" },
                    { "token_endpoint", base + "/token" }, { "jwks_uri", base + "/keys" } }
                                               .dump());
            ScriptedReply silent;
            silent.neverFinishHead = true;
            return silent;
        });
    }

    std::string issuer() const { return m_server.baseUrl().toString().toStdString(); }
    int tokenAsks() const
    {
        const auto requests = m_server.requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/token"; }));
    }
    // Lets every held ask go, so a server can stop without waiting for them.
    void stop() { m_server.stop(); }

private:
    LoopbackServer m_server;
};

QStringList withProvider(const std::string& issuer, const QString& secretFile)
{
    return { "--openid-issuer", QString::fromStdString(issuer), "--openid-client-id", "pemmo-server-test",
        "--openid-client-secret-file", secretFile };
}

// The browser back from the provider with a code of its own making.
std::string callbackRequest(const SignInStart& started)
{
    const std::string state = QUrlQuery(QUrl(QString::fromStdString(started.providerUrl))).queryItemValue("state").toStdString();
    return "GET /oidc/callback?code=made-up&state=" + state + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: "
        + started.cookie + "\r\n\r\n";
}

// The whole reply to a request sent from a loopback address of the test's choosing.
std::string exchangeFrom(const std::string& fromAddress, int port, const std::string& request)
{
    RawConnection connection(port, request, fromAddress.c_str());
    (void)connection.closedByPeer(20'000);
    return connection.received();
}

int statusOf(const std::string& reply)
{
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

std::string headerOf(const std::string& reply, const std::string& name)
{
    const auto at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > reply.find("\r\n\r\n"))
        return {};
    const auto start = at + 4 + name.size();
    return reply.substr(start, reply.find("\r\n", start) - start);
}

// startSignInAtProvider from another address: the server's page, then its form.
SignInStart startSignInFrom(const std::string& fromAddress, const PemmoServer& server)
{
    const std::string ask = "/o/oauth2/v2/auth?client_id=pemmo-desktop&response_type=code&code_challenge_method=S256"
                            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Foauthredirect&code_challenge="
        + std::string(43, 'c');
    const std::string head = " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\nConnection: close\r\n";
    const std::string page = exchangeFrom(fromAddress, server.port(), "GET " + ask + head + "\r\n");
    const auto form = serverFormOf(page.substr(std::min(page.size(), page.find("\r\n\r\n") + 4)));
    if (!form)
        return { statusOf(page), {}, {}, {} };
    const std::string formCookie = headerOf(page, "Set-Cookie");
    const std::string handed = exchangeFrom(fromAddress, server.port(),
        "POST " + ask + head + "Origin: " + server.baseText() + "\r\nCookie: " + formCookie.substr(0, formCookie.find(';'))
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form->body.size())
            + "\r\n\r\n" + form->body);
    const std::string cookie = headerOf(handed, "Set-Cookie");
    return { statusOf(handed), headerOf(handed, "Location"), cookie, cookie.substr(0, cookie.find(';')) };
}

class SignInAbuse : public testing::Test {
protected:
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        std::ofstream(m_dir.filePath("secret").toStdString()) << "a-secret\n";
    }

    QTemporaryDir m_dir;
    const QString m_data = m_dir.filePath("data");
    SilentProvider m_provider;
};

// Someone who takes a state and cookie from the sign-in page and brings made-up codes
// back holds no thread a signed-in user's write needs, however long the provider takes.
TEST_F(SignInAbuse, ASilentProviderHoldsUpNoWrite)
{
    // The user signs in on a server of the same data (its key signs the same tokens).
    PemmoServer development({}, m_data);
    ASSERT_TRUE(development.isRunning()) << development.errors();
    const auto ann = signInOnServer(development.baseText(), "ann@example.test");
    ASSERT_TRUE(ann);
    PemmoServer server({}, m_data, withProvider(m_provider.issuer(), m_dir.filePath("secret")));
    ASSERT_TRUE(server.isRunning()) << server.errors();

    std::vector<SignInStart> started;
    for (int i = 0; i < 16; ++i) {
        started.push_back(startSignInAtProvider(server.baseText()));
        ASSERT_EQ(started.back().status, 302) << server.errors();
    }
    // All come back at once, each from an address of its own, and wait on the provider,
    // which lets none go before its time limit (10 s); a write must not wait for them.
    std::vector<std::unique_ptr<RawConnection>> callbacks;
    for (std::size_t i = 0; i < started.size(); ++i) {
        const std::string from = "127.0.3." + std::to_string(i + 1);
        callbacks.push_back(std::make_unique<RawConnection>(server.port(), callbackRequest(started[i]), from.c_str()));
    }
    ASSERT_TRUE(waitUntil([&] { return m_provider.tokenAsks() >= 4; }, 5'000)) << m_provider.tokenAsks();
    httplib::Client client(server.baseText());
    client.set_read_timeout(5);
    const auto written = client.Patch(StoreClient::root() + "/users/" + ann->uid + "/devices/d",
        httplib::Headers { { "Authorization", "Bearer " + ann->idToken } }, fieldsBody({ { "n", text("1") } }).dump(),
        "application/json");
    ASSERT_TRUE(written) << "no answer while the provider holds the sign-ins";
    EXPECT_EQ(written->status, 200) << written->body;
    m_provider.stop();
}

// Rows in every table of a server's SQLite file.
long long rowsIn(const QString& dataFolder)
{
    sqlite3* db = nullptr;
    long long rows = 0;
    if (sqlite3_open_v2((dataFolder + "/pemmo.db").toStdString().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        std::vector<std::string> tables;
        sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table'", [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
            return 0;
        }, &tables, nullptr);
        for (const auto& table : tables) {
            sqlite3_exec(db, ("SELECT COUNT(*) FROM " + table).c_str(), [](void* out, int, char** values, char**) {
                *static_cast<long long*>(out) += std::atoll(values[0]);
                return 0;
            }, &rows, nullptr);
        }
    }
    sqlite3_close(db);
    return rows;
}

// Anonymous sign-ins, started and brought back as fast as one address can: each costs the
// database nothing, and the address soon gets no more.
TEST_F(SignInAbuse, StartsAndReturnsAreLimitedPerAddressAndStoreNothing)
{
    PemmoServer server({}, m_data, withProvider(m_provider.issuer(), m_dir.filePath("secret")));
    ASSERT_TRUE(server.isRunning()) << server.errors();
    const long long rowsBefore = rowsIn(m_data);
    httplib::Client client(server.baseText());
    const struct {
        const char* what;
        std::function<int()> ask;
        int allowed;
        int then;
    } cases[] = {
        { "sign-ins started", [&] { return startSignInAtProvider(server.baseText()).status; }, 302, 429 },
        { "returns from the provider", [&] { return client.Get("/oidc/callback?code=x&state=y")->status; }, 400, 429 },
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(c.ask(), c.allowed) << c.what << " " << i;
        EXPECT_EQ(c.ask(), c.then) << c.what;
    }
    EXPECT_EQ(rowsIn(m_data), rowsBefore) << "a sign-in under way is kept by its browser";
    m_provider.stop();
}

// Sign-ins brought back with made-up codes, which the provider refuses: an address
// brings a few, and once many came from everywhere, an address that brought one brings no
// more; none of them slows or stops a person's sign-in, and the log tells of them once a
// minute, not once each.
TEST(SignInRefusals, AreBoundedPerAddressAndInAllAndToldOnceAMinute)
{
    std::signal(SIGPIPE, SIG_IGN);
    OpenIdProviderProcess provider;
    if (!provider.why().empty())
        GTEST_SKIP() << provider.why();
    const QTemporaryDir dir;
    std::ofstream(dir.filePath("secret").toStdString()) << "a-secret\n";
    PemmoServer server({}, dir.filePath("data"), withProvider(provider.issuer(), dir.filePath("secret")));
    ASSERT_TRUE(server.isRunning()) << server.errors();
    ASSERT_TRUE(provider.serve("pemmo-server-test", "a-secret", server.baseText() + "/oidc/callback")) << provider.why();
    std::string log = server.errors();
    // 502: the provider was asked and refused the code; 429: it was not asked.
    const auto comeBack = [&](const std::string& fromAddress) {
        const SignInStart started = startSignInFrom(fromAddress, server);
        EXPECT_EQ(started.status, 302) << fromAddress;
        return statusOf(exchangeFrom(fromAddress, server.port(), callbackRequest(started)));
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(comeBack("127.0.0.2"), 502) << i;
    EXPECT_EQ(comeBack("127.0.0.2"), 429) << "an address past its made-up codes";
    // 27 more from as many addresses: 30 in all.
    for (int i = 1; i <= 27; ++i)
        EXPECT_EQ(comeBack("127.0.1." + std::to_string(i)), 502) << i;
    EXPECT_EQ(comeBack("127.0.1.1"), 429) << "many came: an address that brought one brings no more";
    EXPECT_EQ(comeBack("127.0.2.1"), 502) << "an address that brought none is still taken to the provider";
    const auto person = signInThroughOpenId(server.baseText(), provider.issuer(), "jo");
    EXPECT_TRUE(person.has_value()) << "a person signs in meanwhile";
    log += server.errors();
    std::size_t told = 0;
    for (std::size_t at = log.find("sign-in refused"); at != std::string::npos; at = log.find("sign-in refused", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << log;
}

TEST(MinuteLog, SaysOnceAMinuteHowManyWereKeptBack)
{
    server::MinuteLog log("sign-in refused");
    testing::internal::CaptureStderr();
    for (const auto& [detail, atMs] : std::vector<std::pair<std::string, std::int64_t>> {
             { "a", 0 }, { "b", 1'000 }, { "c", 59'999 }, { "d", 60'000 }, { "e", 60'001 }, { "f", 200'000 } })
        log.say(detail, atMs);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "pemmo-server: sign-in refused: a\n"
        "pemmo-server: sign-in refused: d (and 2 more since the last such line)\n"
        "pemmo-server: sign-in refused: f (and 1 more since the last such line)\n");
}

// The provider's answers, as a test sets them, and the clock the pause is read on.
TEST(OpenIdProviderPause, LeavesAProviderAloneAWhileAfterItStopsAnswering)
{
    std::int64_t nowMs = 1'000'000;
    int asked = 0;
    std::optional<int> answer;
    OpenIdProvider provider({ "http://127.0.0.1:9", "c", "s" },
        [&](const FetchAsk&) -> Result<FetchReply> {
            ++asked;
            if (!answer)
                return Result<FetchReply>::failed("fetch", "timed out");
            return FetchReply { *answer, "{}" };
        },
        [&] { return nowMs; });
    const auto tryOnce = [&] { (void)provider.authorizationUrl({ "http://x/cb", "s", "n", "c" }); };
    const struct {
        const char* what;
        std::int64_t laterMs;
        std::optional<int> answer;
        int tries;
        int askedAfter;
    } steps[] = {
        { "three misses in a row are sent", 0, std::nullopt, 3, 3 },
        { "then nothing is sent", 1000, std::nullopt, 5, 3 },
        { "after the pause one ask goes out", 30'000, std::nullopt, 1, 4 },
        { "and its miss pauses again", 0, std::nullopt, 3, 4 },
        { "a 5xx is a miss too", 30'000, 503, 3, 5 },
        { "an answer of any other kind ends the misses", 30'000, 404, 4, 9 },
    };
    for (const auto& step : steps) {
        nowMs += step.laterMs;
        answer = step.answer;
        for (int i = 0; i < step.tries; ++i)
            tryOnce();
        EXPECT_EQ(asked, step.askedAfter) << step.what;
    }
}


// Made-up codes that the provider answers with a 5xx pause nobody's sign-in; a provider
// that does not answer at all is still left alone.
TEST(OpenIdProviderPause, AnswersToCodesFromBrowsersPauseNobody)
{
    const std::string issuer = "https://id.example";
    int tokenAsks = 0;
    std::optional<int> tokenAnswer;
    OpenIdProvider provider({ issuer, "c", "s" },
        [&](const FetchAsk& ask) -> Result<FetchReply> {
            if (ask.url == issuer + "/.well-known/openid-configuration")
                return FetchReply { 200, nlohmann::json { { "issuer", issuer }, { "authorization_endpoint", issuer + "/auth" },
                    { "token_endpoint", issuer + "/token" }, { "jwks_uri", issuer + "/keys" } }.dump() };
            ++tokenAsks;
            if (!tokenAnswer)
                return Result<FetchReply>::failed("fetch", "timed out");
            return FetchReply { *tokenAnswer, "{}" };
        },
        [] { return std::int64_t { 1'000'000 }; });
    const struct {
        const char* what;
        std::optional<int> answer;
        int tries;
        int askedAfter;
    } steps[] = {
        { "made-up codes answered 500 are each sent", 500, 6, 6 },
        { "asks left unanswered are sent until the pause", std::nullopt, 5, 9 },
        { "then nothing is sent", 500, 2, 9 },
    };
    for (const auto& step : steps) {
        tokenAnswer = step.answer;
        for (int i = 0; i < step.tries; ++i)
            EXPECT_FALSE(provider.redeem("made-up", std::string(43, 'v'), "https://pets.example/cb", "n", 1'000));
        EXPECT_EQ(tokenAsks, step.askedAfter) << step.what;
    }
}

}
}
