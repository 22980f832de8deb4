#include "pet/app/engine_cloud.h"
#include "pet/cloud/cloud.h"
#include "pet/host_link/native_bridge.h"
#include "tests/pet/cloud/cloud_device.h"
#include "tests/pet/cloud/services_env.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_engine_prefs.h"
#include "tests/support/vault_that_stops_keeping.h"
#include "toolkit/linked_messengers.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

constexpr std::int64_t pastTheHourMs = 2 * 3'600'000;

Result<std::string> tokenOf(Cloud& cloud)
{
    return awaitReply<Result<std::string>>([&](auto done) { cloud.bearer(done); }, Failure { "test", "no answer" }, 10'000);
}

// A computer whose keyring or disk stops keeping the refresh token: the desk goes on with
// the successor it holds, while the vault holds the token the server retired. The
// Treasure Hunt panel and the share window, engines of their own opened one after the
// other, take the desk's sign-in: the retired token presented by each would have the
// server hand its successor back twice and revoke the whole sign-in.
TEST(EngineCloud, EnginesTakeTheSignInTheRunHoldsNotTheVaults)
{
    PemmoServer server({}, {}, { "--dev-sign-in", "--refresh-grace-ms", "0" });
    ASSERT_TRUE(server.isRunning()) << server.errors();
    QTemporaryDir home;
    const ScopedEnv homeVariable("PEMMO_HOME", home.path().toUtf8());
    const ServicesAt services(QByteArray::fromStdString(server.baseText()));
    TempEnginePrefs prefs;
    ASSERT_TRUE(prefs.isReady());
    FakeClock clock(SystemClock::instance().nowMs());
    CloudDevice computer(server, "ines@example.test", clock, cloudhttp::defaultLimits(), std::nullopt, DeviceHome::engine);
    ASSERT_EQ(computer.signIn(), std::nullopt);
    const std::optional<std::string> kept = computer.vault().read(Cloud::refreshSecret);

    VaultThatStopsKeeping stopped(computer.vault());
    Cloud desk(computer.prefs(), stopped, clock, computer.cloud().endpoints(), {});
    desk.loadSignIn();
    clock.advance(pastTheHourMs);
    ASSERT_TRUE(tokenOf(desk).isOk());

    LinkedMessengers hostLink;
    EngineCloud::lendTo(hostLink.host(), [&desk] { return &desk; });
    NativeBridge::install(hostLink.engine());
    const auto uninstall = qScopeGuard([] { NativeBridge::reset(); });
    for (const char* window : { "the Treasure Hunt", "the share window" }) {
        EngineCloud engine(clock, std::make_unique<VaultThatStopsKeeping>(computer.vault()));
        ASSERT_TRUE(engine.signedIn()) << window;
        const Result<std::string> token = tokenOf(*engine.cloud());
        ASSERT_TRUE(token.isOk()) << window << ": " << token.failure().message;
        EXPECT_EQ(*token, *tokenOf(desk)) << window;
        std::optional<Result<jsonread::Json>> devices;
        engine.cloud()->store("GET", "users/" + *engine.cloud()->uid() + "/devices", std::nullopt,
            [&](Result<jsonread::Json> reply) { devices = std::move(reply); });
        ASSERT_TRUE(waitUntil([&] { return devices.has_value(); }, 10'000)) << window;
        EXPECT_TRUE(devices->isOk()) << window << ": " << devices->failure().message;
        clock.advance(45'000);
    }

    // The sign-in lives on: the desk renews it past the next hour, and an engine then
    // takes the renewed one.
    clock.advance(pastTheHourMs);
    const Result<std::string> renewed = tokenOf(desk);
    ASSERT_TRUE(renewed.isOk()) << renewed.failure().message;
    EngineCloud later(clock, std::make_unique<VaultThatStopsKeeping>(computer.vault()));
    EXPECT_EQ(tokenOf(*later.cloud()).valueOr({}), *renewed);
    EXPECT_EQ(computer.vault().read(Cloud::refreshSecret), kept);

    // What keeps the desk from a token keeps the engines from one, said as the desk says it.
    desk.signOut();
    const Result<std::string> refused = tokenOf(desk);
    ASSERT_FALSE(refused.isOk());
    EngineCloud signedOut(clock, std::make_unique<VaultThatStopsKeeping>(computer.vault()));
    const Result<std::string> none = tokenOf(*signedOut.cloud());
    ASSERT_FALSE(none.isOk());
    EXPECT_EQ(none.failure(), refused.failure());
}

}
}
