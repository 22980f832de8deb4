/*
 * Runs one set of sign-in tests against a live server and a live provider process, once for each
 * listed pairing of storage backend and signing algorithm. The fixture needs a fixed order: the
 * provider comes first because the server is started with its issuer, and the provider begins
 * serving last because the callback address contains the server's base URL. Some tests then walk a
 * whole sign-in, while others stop between leaving for the provider and coming back, to check
 * cookies, state and refusals.
 */
#include "tests/server/store_client.h"
#include "tests/support/openid_provider_process.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <fstream>

namespace pemmo::test {
namespace {

struct OpenIdCase {
    Backend backend;
    // Goes to the provider as its signing algorithm and also ends the test's name, so it may hold
    // only characters that googletest accepts there.
    const char* signing;
};

// pemmo-server signing people in through a real OpenID Connect provider on this computer.
class OpenIdSignIn : public testing::TestWithParam<OpenIdCase> {
protected:
    static constexpr const char* clientId = "pemmo-server-test";

    void SetUp() override
    {
        // Writing to a pipe or socket whose other end has closed would otherwise kill the whole
        // test process; ignored, the write just fails with an error.
        std::signal(SIGPIPE, SIG_IGN);
        if (!m_provider.why().empty())
            GTEST_SKIP() << m_provider.why();
        std::string database;
        if (GetParam().backend == Backend::postgres) {
            PostgresCluster* cluster = PostgresCluster::shared();
            if (!cluster)
                GTEST_SKIP() << "PostgreSQL cannot start here: " << PostgresCluster::skipReason();
            database = cluster->newDatabase();
        }
        const std::string secretFile = m_secrets.filePath("client-secret").toStdString();
        // The temporary stream is closed at the end of this statement, so the secret is on disk
        // before the server starts. The file ends in a newline, while the provider gets the secret
        // without one.
        std::ofstream(secretFile) << m_secret << "\n";
        m_server = std::make_unique<PemmoServer>(database, QString(),
            QStringList { "--openid-issuer", QString::fromStdString(m_provider.issuer()), "--openid-client-id", clientId,
                "--openid-client-secret-file", QString::fromStdString(secretFile) });
        ASSERT_TRUE(m_server->isRunning()) << m_server->errors();
        ASSERT_TRUE(m_provider.serve(clientId, m_secret, m_server->baseText() + "/oidc/callback", GetParam().signing))
            << m_provider.why();
    }

    std::optional<ServerAccount> signIn(const std::string& login)
    {
        return signInThroughOpenId(m_server->baseText(), m_provider.issuer(), login);
    }

    // Each call makes a new client, so a request carries only the cookies its test puts in the
    // headers.
    httplib::Client http() const
    {
        httplib::Client client(m_server->baseText());
        client.set_read_timeout(20);
        return client;
    }

    // Members are destroyed in reverse order, so the server goes before the secret's directory and
    // the provider it was started with.
    OpenIdProviderProcess m_provider;
    QTemporaryDir m_secrets;
    const std::string m_secret = "a-secret-only-the-provider-and-the-server-know";
    std::unique_ptr<PemmoServer> m_server;
};

TEST_P(OpenIdSignIn, AccountsAreThePersonAtTheProviderNotTheirEmail)
{
    // The newline is part of the match, so a longer issuer that merely begins with this one does
    // not pass.
    const std::string said = "pemmo-server: sign-in through the OpenID Connect provider " + m_provider.issuer() + "\n";
    EXPECT_NE(m_server->errorsUntil(said).find(said), std::string::npos) << "the log names the provider at start";
    const auto jo = signIn("jo");
    ASSERT_TRUE(jo.has_value()) << m_server->errors();
    EXPECT_EQ(jo->email, "jo@example.test") << "the provider's e-mail is shown";
    EXPECT_FALSE(jo->idToken.empty());
    EXPECT_FALSE(jo->refreshToken.empty());

    const auto again = signIn("jo");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->uid, jo->uid) << "the same subject is the same account";

    // Another subject with the same e-mail is someone else.
    const auto namesake = signIn("jo@example.test");
    ASSERT_TRUE(namesake.has_value());
    // Both logins yield the same address, so accounts keyed by e-mail would give jo's uid here and
    // fail the next check.
    EXPECT_EQ(namesake->email, "jo@example.test");
    EXPECT_NE(namesake->uid, jo->uid);

    StoreClient store(m_server->baseText(), jo->idToken);
    EXPECT_EQ(store.patch("users/" + jo->uid, fieldsBody({ { "name", text("Jo") } })).status, 200)
        << "the account's token opens its own documents";
}

TEST_P(OpenIdSignIn, TheWayBackTakesOnlyItsOwnBrowser)
{
    const SignInStart started = startSignInAtProvider(m_server->baseText());
    ASSERT_EQ(started.status, 302);
    const QUrl provider(QString::fromStdString(started.providerUrl));
    EXPECT_TRUE(provider.toString().startsWith(QString::fromStdString(m_provider.issuer())));
    const QUrlQuery asked(provider);
    const std::string state = asked.queryItemValue("state").toStdString();
    EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
    EXPECT_FALSE(asked.queryItemValue("nonce").isEmpty());
    EXPECT_EQ(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded).toStdString(), m_server->baseText() + "/oidc/callback");
    EXPECT_NE(started.setCookie.find("HttpOnly"), std::string::npos);

    // Changes one character in the middle and keeps the length: an 'A' becomes 'B' and anything
    // else becomes 'A', so the result always differs.
    std::string changed = started.cookie;
    changed[changed.size() / 2] = changed[changed.size() / 2] == 'A' ? 'B' : 'A';
    // The last row is the control: 502 instead of 400 shows that the cookie and state were
    // accepted and only the code failed, so the 400s above it come from the cookie.
    const struct {
        const char* what;
        std::string cookie;
        int status;
    } cases[] = {
        { "without the cookie of the browser that left", "", 400 },
        { "with another sign-in's cookie", startSignInAtProvider(m_server->baseText()).cookie, 400 },
        { "with a cookie the browser changed", changed, 400 },
        { "with its own cookie and a code the provider never gave", started.cookie, 502 },
    };
    for (const auto& c : cases) {
        const auto back = http().Get("/oidc/callback?code=x&state=" + state, httplib::Headers { { "Cookie", c.cookie } });
        ASSERT_TRUE(back);
        EXPECT_EQ(back->status, c.status) << c.what;
    }
    EXPECT_EQ(http().Get("/oidc/callback?error=access_denied&state=" + state)->status, 400);
}

TEST_P(OpenIdSignIn, EachSignInOfOneBrowserComesBackAndIsThenForgotten)
{
    const std::string server = m_server->baseText();
    ProviderBrowser browser(server, m_provider.issuer(), "jo");
    // One sign-in is begun, and left at the provider's page while another is made whole.
    const SignInStart waiting = startSignInAtProvider(server);
    ASSERT_EQ(waiting.status, 302);
    // The waiting sign-in was begun outside this browser, so its cookie has to be handed over, or
    // the way back would be refused.
    browser.keep(server, waiting.cookie);
    const std::string petRedirect = "http://127.0.0.1:9/oauthredirect?code=";
    // An S256 challenge is 32 hash bytes in unpadded base64url, which makes 43 characters, hence
    // the length of the filler.
    const WalkEnd first = browser.from(server + "/o/oauth2/v2/auth?client_id=pemmo-desktop&response_type=code"
        "&code_challenge_method=S256&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Foauthredirect&code_challenge="
        + std::string(43, 'c'));
    EXPECT_EQ(first.leftFor.rfind(petRedirect, 0), 0u) << first.status << " " << first.body;
    // Resumes the older sign-in after the newer one finished; it would fail if the newer one had
    // replaced or cleared its cookie.
    const WalkEnd second = browser.from(waiting.providerUrl);
    EXPECT_EQ(second.leftFor.rfind(petRedirect, 0), 0u) << second.status << " " << second.body;
    EXPECT_EQ(browser.cookiesFor(server).find("pemmo_openid"), std::string::npos)
        << "a sign-in that came back leaves nothing to bring back again: " << browser.cookiesFor(server);
}

TEST_P(OpenIdSignIn, TheDevelopmentPageStaysOff)
{
    const auto picked = http().Post("/o/oauth2/v2/auth",
        httplib::Params { { "client_id", "pemmo-desktop" }, { "redirect_uri", "http://127.0.0.1:9/oauthredirect" }, { "response_type", "code" },
            { "code_challenge", std::string(43, 'c') }, { "code_challenge_method", "S256" }, { "email", "eve@example.test" } });
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->status, 403);
}

TEST_P(OpenIdSignIn, TheInvitePageSignsTheOpenerInAtTheProviderToSayHello)
{
    const auto jo = signIn("jo");
    ASSERT_TRUE(jo.has_value()) << m_server->errors();
    StoreClient joStore(m_server->baseText(), jo->idToken);
    // The document's id is the code in the link's path, and its uid decides whose inbox gets the
    // hello.
    ASSERT_EQ(joStore.post("codes?documentId=ABCDEF", fieldsBody({ { "uid", text(jo->uid) }, { "name", text("Jo") } })).status,
        200);
    const std::string link = m_server->baseText() + "/f/ABCDEF?k=abcdefghjkmn";

    const auto shown = http().Get("/f/ABCDEF?k=abcdefghjkmn");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->body.find("name=email"), std::string::npos) << "no e-mail sign-in on the page";
    // The key is the link's own, so what this form lacks is the page's token.
    const auto forged = http().Post("/f/ABCDEF", "k=abcdefghjkmn", "application/x-www-form-urlencoded");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403) << "a form without its page's token starts no sign-in";

    const WalkEnd hello = helloThroughProvider(link, "sam", m_provider.issuer());
    EXPECT_EQ(hello.status, 200) << hello.body;
    EXPECT_NE(hello.body.find("Hello sent to Jo"), std::string::npos) << hello.body;
    // Sam signs in directly only after the hello, so equal uids show that both ways lead to one
    // account.
    const auto sam = signIn("sam");
    ASSERT_TRUE(sam.has_value());
    const auto inbox = joStore.get("users/" + jo->uid + "/inbox");
    // Exactly one document also shows that the forged form left no hello behind.
    ASSERT_EQ(inbox.body["documents"].size(), 1u) << inbox.body.dump();
    EXPECT_EQ(inbox.body["documents"][0]["fields"]["from"], text(sam->uid)) << "the hello is from who signed in";
    EXPECT_EQ(inbox.body["documents"][0]["fields"]["invite"], text("abcdefghjkmn"));

    // Jo opening her own invite gets no further than a 400, even with a complete sign-in.
    const WalkEnd own = helloThroughProvider(link, "jo", m_provider.issuer());
    EXPECT_EQ(own.status, 400) << own.body;
}

// Googletest needs these suffixes to be unique; the first case, for example, becomes SqliteRS256.
std::string caseName(const testing::TestParamInfo<OpenIdCase>& info)
{
    return std::string(info.param.backend == Backend::sqlite ? "Sqlite" : "Postgres") + info.param.signing;
}

INSTANTIATE_TEST_SUITE_P(Providers, OpenIdSignIn,
    testing::Values(OpenIdCase { Backend::sqlite, "RS256" }, OpenIdCase { Backend::sqlite, "ES256" },
        OpenIdCase { Backend::postgres, "RS256" }),
    caseName);

}
}
