#include "pet/app/engine_cloud.h"
#include "pet/app/panel_app.h"
#include "pet/app/share_app.h"
#include "pet/host_link/native_bridge.h"
#include "pet/mind/finds.h"
#include "pet/panels/hunt_screen.h"
#include "pet/panels/share_sheet.h"
#include "tests/pet/cloud/services_env.h"
#include "tests/pet/cloud/social_device.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using jsonread::Json;

std::vector<std::string> labels(const std::vector<QPushButton*>& chips)
{
    std::vector<std::string> out;
    for (const QPushButton* chip : chips)
        out.push_back(chip->text().toStdString());
    return out;
}

// A computer whose panel and share windows open in this test: their engine's data
// folder and preferences, and the addresses of a real server. Ann's desk, when the test
// starts one, lives on the same preferences and secrets; the desk's cloud that lends the
// windows its sign-in starts at their first ask once she is signed in.
class EnginesOnAServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.errors();
        ASSERT_TRUE(m_prefs.isReady());
        // The host's clipboard takes every text the windows share.
        MethodChannel(hostChannel::clipboard, m_hostLink.host())
            .setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
                m_copied.push_back(ClipboardText::fromValue(call.arguments).value_or(ClipboardText {}).text);
                responder.success();
            });
        EngineCloud::lendTo(m_hostLink.host(), [this] { return lendingDesk(); });
        NativeBridge::install(m_hostLink.engine());
    }
    void TearDown() override { NativeBridge::reset(); }

    Cloud* lendingDesk()
    {
        if (!m_desk && m_prefs.store().getText("cloud.uid")) {
            m_desk = std::make_unique<Cloud>(m_prefs.store(), *m_deskVault, SystemClock::instance(), CloudEndpoints::builtIn(),
                CloudHooks {});
            m_desk->loadSignIn();
        }
        return m_desk.get();
    }

    std::unique_ptr<SocialDevice> annDesk()
    {
        return std::make_unique<SocialDevice>(m_server, "ann@example.test", std::nullopt, std::nullopt, DeviceHome::engine);
    }

    static std::unique_ptr<ShareApp> shareWindow()
    {
        auto app = std::make_unique<ShareApp>(SystemClock::instance());
        waitUntil([&] { return app->sheet() != nullptr; }, 5000);
        return app;
    }

    PemmoServer m_server;
    QTemporaryDir m_home;
    const QByteArray m_base = QByteArray::fromStdString(m_server.baseText());
    ScopedEnv m_homeVariable { "PEMMO_HOME", m_home.path().toUtf8() };
    ServicesAt m_services { m_base };
    TempEnginePrefs m_prefs;
    std::unique_ptr<SecretVault> m_deskVault = SecretVault::open(appDataFolder());
    std::unique_ptr<Cloud> m_desk;
    LinkedMessengers m_hostLink;
    std::vector<std::string> m_copied;
};

// The hunt panel reads the friends itself and buries for them under the nickname the
// desk gave; what waits in the inbox stays there for the desk.
TEST_F(EnginesOnAServer, TheHuntPanelBuriesForFriendsAndLeavesTheInboxToTheDesk)
{
    SocialDevice bo(m_server, "bo@example.test");
    ASSERT_TRUE(bo.signInAndListen());
    std::string annUid;
    {
        const auto ann = annDesk();
        ASSERT_TRUE(ann->signInAndListen());
        ASSERT_TRUE(befriend(bo, *ann));
        annUid = ann->uid();
        Circle circle = ann->social().circle();
        circle.names[bo.uid()] = "Bobo";
        ann->social().setCircle(circle);
    }
    // Ann's desk is away: Bo's heart waits in her inbox.
    const Friend ann = *bo.friendNamed(annUid);
    ASSERT_EQ(bo.run([&](auto done) { bo.social().send(ann, "heart", std::nullopt, done); }), std::nullopt);
    Finds finds;
    for (const char* id : { "pebble", "leaf", "gem" })
        ASSERT_TRUE(finds.add(id, 1000));
    const std::string style(styleId(EyeConfig {}.style));
    ASSERT_TRUE(m_prefs.store().put("deskFinds:" + style, finds.encode()));
    ASSERT_TRUE(m_prefs.store().put("deskFindTally:" + style, finds.encodeTally()));

    PanelApp panel("hunt", 0, SystemClock::instance());
    HuntScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = qobject_cast<HuntScreen*>(panel.view());
        return screen && !screen->isLoading();
    }, 20'000));
    EXPECT_EQ(screen->buried(), std::vector<std::string> { "Bobo" });

    bool loaded = false;
    bo.services().hunt().load({}, [&](const auto&) { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 10'000));
    ASSERT_TRUE(bo.services().hunt().state());
    ASSERT_EQ(bo.services().hunt().state()->open().size(), 1u);
    EXPECT_EQ(bo.services().hunt().state()->open().front().from, annUid);

    std::optional<Result<Json>> inbox;
    Cloud::instance()->store("GET", "users/" + annUid + "/inbox", std::nullopt, [&](Result<Json> reply) { inbox = std::move(reply); });
    ASSERT_TRUE(waitUntil([&] { return inbox.has_value(); }, 10'000));
    ASSERT_TRUE(*inbox);
    int hearts = 0;
    for (const Json& note : cloudfields::documents(**inbox))
        hearts += cloudfields::field(note, "kind") == "heart" ? 1 : 0;
    EXPECT_EQ(hearts, 1) << "the heart is still the desk's to show";
}

// Signed in, the share window invites with a fresh link to the user's code; signed out
// it offers no invitation; a link that cannot be made says so and keeps the sheet open.
TEST_F(EnginesOnAServer, TheShareWindowInvitesWithAFreshLinkWhileSignedIn)
{
    {
        const auto signedOut = shareWindow();
        ASSERT_TRUE(signedOut->sheet());
        EXPECT_EQ(labels(signedOut->sheet()->actionChips()), std::vector<std::string> { "Share Pemmo" });
    }
    const auto ann = annDesk();
    ASSERT_TRUE(ann->signInAndListen());
    ASSERT_TRUE(waitUntil([&] { return m_prefs.store().getText("friends.code").has_value(); }, 10'000)) << "signing in makes a code";

    const auto app = shareWindow();
    ShareSheet* sheet = app->sheet();
    ASSERT_TRUE(sheet);
    const std::vector<QPushButton*> chips = sheet->actionChips();
    ASSERT_EQ(labels(chips), (std::vector<std::string> { "Invite a friend", "Share Pemmo" }));
    QSignalSpy finished(sheet, &ShareSheet::finished);
    chips.front()->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 10'000)) << sheet->message().toStdString();
    ASSERT_EQ(m_copied.size(), 1u);
    const QString text = QString::fromStdString(m_copied.front());
    const QRegularExpression invitation("^Be friends with my pet on Pemmo! Tap to add me: "
        + QRegularExpression::escape(QString::fromStdString(m_server.baseText())) + "/f/([A-HJKMNP-Z2-9]{6})\\?k=([a-km-np-z2-9]{12})$");
    const QRegularExpressionMatch match = invitation.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    const std::string code = match.captured(1).toStdString();
    EXPECT_EQ(m_prefs.store().getText("friends.code"), code);
    std::optional<Result<Json>> owner;
    ann->cloud().store("GET", "codes/" + code, std::nullopt, [&](Result<Json> reply) { owner = std::move(reply); });
    ASSERT_TRUE(waitUntil([&] { return owner.has_value(); }, 10'000));
    ASSERT_TRUE(*owner);
    EXPECT_EQ(cloudfields::field(**owner, "uid"), ann->uid()) << "the link's code names Ann";
    const auto invites = jsonread::parse(m_prefs.store().getText("friends.invites").value_or("[]"));
    ASSERT_TRUE(invites && invites->is_array() && invites->size() == 1);
    EXPECT_EQ(invites->front().value("k", ""), match.captured(2).toStdString()) << "the link's key is kept for the hello it brings";

    // Without a code and with the store out of reach no link can be made.
    (void)m_prefs.store().remove("friends.code");
    // An account reaches the store it was signed in with, whatever the environment says.
    ASSERT_TRUE(m_prefs.store().put("cloud.storeUrl", PrefValue(std::string("http://127.0.0.1:9"))));
    const auto offline = shareWindow();
    ASSERT_TRUE(offline->sheet());
    QSignalSpy offlineFinished(offline->sheet(), &ShareSheet::finished);
    offline->sheet()->actionChips().front()->click();
    EXPECT_TRUE(waitUntil([&] { return offline->sheet()->message() == "Could not make a link. Try again online."; }, 10'000));
    EXPECT_EQ(offlineFinished.count(), 0);
}

}
}
