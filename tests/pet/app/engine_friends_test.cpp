#include "pet/app/panel_app.h"
#include "pet/mind/finds.h"
#include "pet/panels/hunt_screen.h"
#include "tests/pet/cloud/social_device.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_engine_prefs.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using jsonread::Json;

// A computer whose panel windows open in this test: their engine's data
// folder and preferences, and the addresses of a real server. Ann's desk, when the test
// starts one, lives on the same preferences and secrets.
class EnginesOnAServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.errors();
        ASSERT_TRUE(m_prefs.isReady());
    }

    std::unique_ptr<SocialDevice> annDesk()
    {
        return std::make_unique<SocialDevice>(m_server, "ann@example.test", std::nullopt, std::nullopt, DeviceHome::engine);
    }

    PemmoServer m_server;
    QTemporaryDir m_home;
    const QByteArray m_base = QByteArray::fromStdString(m_server.baseText());
    ScopedEnv m_homeVariable { "PEMMO_HOME", m_home.path().toUtf8() };
    ScopedEnv m_identity { "PEMMO_IDENTITY_URL", m_base };
    ScopedEnv m_store { "PEMMO_STORE_URL", m_base };
    ScopedEnv m_backend { "PEMMO_BACKEND_URL", m_base };
    ScopedEnv m_project { "PEMMO_CLOUD_PROJECT", "pemmo-test" };
    TempEnginePrefs m_prefs;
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

}
}
