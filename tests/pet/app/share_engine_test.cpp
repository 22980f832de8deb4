#include "pet/app/engine_cloud.h"
#include "pet/cloud/account_addresses.h"
#include "pet/host_link/host_protocol.h"
#include "tests/build_paths.h"
#include "tests/pet/cloud/services_env.h"
#include "tests/pet/cloud/social_device.h"
#include "tests/support/front_proxy.h"
#include "tests/support/scoped_env.h"
#include "toolkit/child_engine.h"
#include "toolkit/method_channel.h"

#include <QRegularExpression>
#include <httplib.h>

namespace pemmo::test {
namespace {

// A grace a test can wait past.
constexpr int graceMs = 200;
// Later than the share window takes to go once its link is copied.
constexpr int lateReplyMs = 600;

// Ann's computer, whose desk runs in this test and whose share window runs as the
// program runs it, in a process of its own on the same data folder, preferences and
// secrets; and a server whose refresh grace is short.
class ShareWindowProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.errors();
        ASSERT_GT(m_front.port(), 0);
        m_front.forwardTo(m_server.port());
        Result<std::unique_ptr<PrefsStore>> store = PrefsStore::open(PrefsStore::defaultPath());
        ASSERT_TRUE(store);
        EnginePrefs::install(std::move(store).value());
    }
    void TearDown() override { EnginePrefs::reset(); }

    // Opens the share window, which clicks "Invite a friend" with the sign-in `desk` lends
    // it, and waits until its process has ended; the text it shared.
    std::string inviteFromTheShareWindow(Cloud& desk)
    {
        ScopedEnv invite("PEMMO_TEST_SHARE", "invite");
        ChildEngine engine(EntryPoint::gifMain, {}, QStringLiteral(PEMMO_SHARE_CHILD));
        EngineCloud::lendTo(engine.messenger(), [&desk] { return &desk; });
        std::string shared;
        MethodChannel(hostChannel::clipboard, engine.messenger())
            .setMethodCallHandler([&](const MethodCall& call, const MethodResponder& responder) {
                shared = ClipboardText::fromValue(call.arguments).value_or(ClipboardText {}).text;
                responder.success();
            });
        bool ended = false;
        QObject::connect(&engine, &ChildEngine::finished, [&] { ended = true; });
        EXPECT_TRUE(engine.start());
        EXPECT_TRUE(waitUntil([&] { return ended; }, patientMs));
        return shared;
    }

    // A start of the program: a cloud with no token yet, on this computer's account.
    Result<std::string> refreshOnANewStart()
    {
        std::unique_ptr<SecretVault> vault = SecretVault::open(appDataFolder());
        Cloud started(*EnginePrefs::store(), *vault, SystemClock::instance(), CloudEndpoints::builtIn(), {});
        started.loadSignIn();
        return awaitReply<Result<std::string>>([&](auto done) { started.bearer(done); },
            Failure { "test", "no answer" }, 10'000);
    }

    QTemporaryDir m_home;
    PemmoServer m_server { {}, {}, { "--dev-sign-in", "--refresh-grace-ms", QString::number(graceMs) } };
    FrontProxy m_front { "127.0.0.1" };
    const QByteArray m_base = QByteArray::fromStdString(m_server.baseText());
    ScopedEnv m_homeVariable { "PEMMO_HOME", m_home.path().toUtf8() };
    ServicesAt m_services { m_base };
};

// Ann invites a friend from the share window, which goes as soon as the link is copied,
// while the desk renews the sign-in the window asked it for and the server answers late:
// the desk keeps the new token, a start after the grace still refreshes, and the desk,
// which read the preferences before the window made the key, takes Bo's hello with it as
// a friend without asking.
TEST_F(ShareWindowProcess, AnInviteKeepsTheSignInAndTheDeskHonoursItsKey)
{
    SocialDevice ann(m_server, "ann@example.test", std::nullopt, std::nullopt, DeviceHome::engine);
    ASSERT_TRUE(ann.signInAndListen());
    ASSERT_TRUE(waitUntil([&] { return ann.prefs().getText("friends.code").has_value(); }, 10'000)) << "signing in makes a code";
    const std::optional<std::string> signedInWith = ann.vault().read(Cloud::refreshSecret);

    // The account's identity service answers the desk's renewal late.
    CloudEndpoints proxied = ann.cloud().endpoints();
    proxied.identity = QUrl("http://127.0.0.1:" + QString::number(m_front.port()));
    ASSERT_TRUE(account_addresses::keep(ann.prefs(), proxied));
    m_front.delayRepliesTo("/v1/token", lateReplyMs);

    // The desk as it starts again: no identity token yet.
    std::unique_ptr<SecretVault> vault = SecretVault::open(appDataFolder());
    Cloud desk(ann.prefs(), *vault, SystemClock::instance(), CloudEndpoints::builtIn(), {});
    desk.loadSignIn();
    const std::string text = inviteFromTheShareWindow(desk);
    const QRegularExpressionMatch link
        = QRegularExpression("/f/([A-HJKMNP-Z2-9]{6})\\?k=([a-km-np-z2-9]{12})$").match(QString::fromStdString(text));
    ASSERT_TRUE(link.hasMatch()) << text;
    EXPECT_TRUE(waitUntil([&] { return ann.vault().read(Cloud::refreshSecret) != signedInWith; }, 10'000))
        << "the desk keeps its new token";

    // Bo opens the link in his browser and says hello with its key.
    const std::string code = link.captured(1).toStdString();
    const std::string key = link.captured(2).toStdString();
    const FormPass pass = formPassOf(m_server.baseText(), "/f/" + code + "?k=" + key);
    httplib::Client browser(m_server.baseText());
    const auto said = browser.Post("/f/" + code, httplib::Headers { { "Cookie", pass.cookie } },
        httplib::Params { { "k", key }, { "email", "bo@example.test" }, { "name", "Bo" }, { "form_token", pass.token } });
    ASSERT_TRUE(said);
    ASSERT_EQ(said->status, 200) << said->body;
    EXPECT_TRUE(waitUntil([&] { return ann.social().list().size() == 1; }, 10'000)) << "Bo is Ann's friend";
    EXPECT_TRUE(ann.social().asking().empty()) << "and no request waits for an answer";

    // The wait is the server's refresh grace, which only real time passes.
    spinEvents(2 * graceMs);
    const Result<std::string> refreshed = refreshOnANewStart();
    EXPECT_TRUE(refreshed.isOk()) << refreshed.failure().message;
}

}
}
