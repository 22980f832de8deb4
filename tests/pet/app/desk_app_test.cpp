/*
 * Checks the desk application from its start to its stop, against a fake host, a fake clock and
 * preferences in a temporary place. Starting loads the settings and builds the pet; the first
 * painted frame then releases the slower work, such as the ambient services, the cloud and the
 * writing of defaults. Most tests need no window and wait only for the start. Those about the
 * first frame show the window and connect to the view before they start the app, since the signal
 * could otherwise be missed.
 */
#include "pet/app/desk_app.h"

#include "pet/custom/custom_store.h"
#include "pet/desk/desk_pet.h"
#include "pet/desk/desk_view.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/host_protocol.h"
#include "pet/mind/temper_store.h"
#include "pet/services/service_addresses.h"
#include "pet/services/weather_service.h"
#include "pet/settings/eye_config_controller.h"
#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_desk_host.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/prefs_store.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(DeskApp, SeededMomentsFromTheTestVariable)
{
    struct Case {
        QByteArray variable;
        std::optional<SeededMoments> expected;
    };
    // The count after the colon falls back to 12 when it is absent or not a number, and a negative
    // one becomes 0. An empty variable seeds nothing.
    const Case cases[] = {
        { QByteArray(), std::nullopt },
        { "pat", SeededMoments { true, 12 } },
        { "throw:3", SeededMoments { false, 3 } },
        { "pat:many", SeededMoments { true, 12 } },
        { "pat:-4", SeededMoments { true, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(seededMomentsFrom(c.variable), c.expected) << c.variable.constData();
}

class DeskAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefs.isReady());
        TemperStore::resetForTests();
        m_host.screens = { { 0, 0, 1000, 700 } };
    }
    void TearDown() override { TemperStore::resetForTests(); }

    // Waits for the start to finish, because it completes through the event loop. The window is
    // not shown, so these tests do not depend on a painted frame.
    std::unique_ptr<DeskApp> started()
    {
        auto app = std::make_unique<DeskApp>(m_clock, m_host.engine());
        app->start();
        EXPECT_TRUE(test::waitUntil([&] { return app->isStarted(); }));
        return app;
    }

    test::TempEnginePrefs m_prefs;
    test::FakeClock m_clock { 1'700'000'000'000 };
    test::FakeDeskHost m_host;
};

TEST_F(DeskAppTest, MusicReactionsDefaultToOnOncePerInstallation)
{
    {
        const auto app = started();
        EXPECT_TRUE(app->controller().config().reactToMusic);
        EXPECT_TRUE(app->controller().config().chosen.contains("reactToMusic"));
        EyeConfig off = app->controller().config();
        off.reactToMusic = false;
        app->controller().update(off);
        app->controller().flush();
        // The inner scope ends only after the store holds the false, so the second app reads the
        // owner's choice and must not put the default back over it.
        ASSERT_TRUE(test::waitUntil([&] { return m_prefs.store().getBool("reactToMusic") == false; }));
    }
    const auto again = started();
    EXPECT_FALSE(again->controller().config().reactToMusic);
}

TEST_F(DeskAppTest, AStyleChangeRebuildsThePetAndAColourDoesNot)
{
    const auto app = started();
    // Kept to compare identity: a recoloured pet is the same object with a new config, a restyled
    // one is another object.
    const DeskPet* first = app->pet();
    ASSERT_NE(first, nullptr);

    EyeConfig recoloured = app->controller().config();
    // Flips the low 24 bits and leaves the top byte alone, so the colour differs from the default
    // whatever that is.
    recoloured.irisColor ^= 0x00FFFFFF;
    app->controller().update(recoloured);
    EXPECT_EQ(app->pet(), first);
    EXPECT_EQ(app->pet()->model().config.irisColor, recoloured.irisColor);

    // Picks a style that is not the current one, otherwise applying it would be no change and no
    // rebuild could be expected.
    const EyeStyle other = app->controller().config().style == EyeStyle::googly ? EyeStyle::minimal : EyeStyle::googly;
    app->controller().applyStyle(other);
    EXPECT_NE(app->pet(), first);
    EXPECT_EQ(app->pet()->model().config.style, other);
    EXPECT_TRUE(app->adoptStyleId("googly"));
    // The custom style is refused by its id here, just like an unknown one, although applyStyle
    // accepts it.
    EXPECT_FALSE(app->adoptStyleId("custom"));
    EXPECT_FALSE(app->adoptStyleId("no such style"));
}

// The custom pet's document comes after the settings: once it is known, the desk pet is
// the custom pet of that document, with its own id.
TEST_F(DeskAppTest, TheCustomPetTakesItsOwnIdOnceItsDocumentIsKnown)
{
    const test::FreshCustomStore fresh;
    CustomStore::serveTemperPetId();
    const auto app = started();
    app->controller().applyStyle(EyeStyle::custom);
    // Stored after the style was applied, so the pet has to pick up the document while the app is
    // already running.
    ASSERT_TRUE(test::storeCustomDocs(m_prefs.store(), { test::customDoc("a") }));
    EXPECT_TRUE(test::waitUntil([&] { return app->pet() && app->pet()->petId() == "custom:id-a"; }));
    EXPECT_EQ(app->pet()->model().config.style, EyeStyle::custom);
}

TEST_F(DeskAppTest, ThePetTellsTheHostWhereItSits)
{
    const auto app = started();
    app->resize(1000, 700);
    ASSERT_TRUE(test::waitUntil([&] { return app->pet() != nullptr; }));
    // A first start puts the pet in the middle of the first screen; what was told before
    // the screen was known may come first.
    const double size = app->pet()->stage().size();
    // The rectangle is centred on the 1000 by 700 screen from SetUp: a pet of size 200 would sit
    // at 400, 250.
    const DeskRect expected { 500 - size / 2, 350 - size / 2, size, size };
    EXPECT_TRUE(test::waitUntil([&] { return !m_host.hotRects().empty() && m_host.hotRects().back() == expected; }));
}

TEST_F(DeskAppTest, ThePetShowsWithoutWaitingForTheWeather)
{
    test::LoopbackServer weather;
    test::ScriptedReply silent;
    // The server accepts the request but never completes its reply head, so a start that waited
    // for the forecast would hang here.
    silent.neverFinishHead = true;
    weather.setFallback(silent);
    ServiceAddresses addresses = ServiceAddresses::builtIn();
    addresses.forecast = weather.baseUrl();
    WeatherService::setAddresses(addresses);
    // The weather needs its switch and a place before the start, or no forecast would be asked for
    // and the wait below would fail.
    ASSERT_TRUE(m_prefs.store().put("reactToWeather", true));
    ASSERT_TRUE(m_prefs.store().put("weatherLat", 59.9));
    ASSERT_TRUE(m_prefs.store().put("weatherLon", 10.7));

    const auto app = started();
    ASSERT_NE(app->pet(), nullptr) << "the pet is there as soon as the desk has started";
    // The forecast is asked for after the pet came, and never answers.
    EXPECT_TRUE(test::waitUntil([&] { return weather.requestCount() > 0; }));
    EXPECT_NE(app->pet(), nullptr);
    weather.stop();
    // The addresses were set through a static call and would otherwise outlast this test.
    WeatherService::reset();
}

// A shown desk paints the pet before the weather, the sounds around and the cloud start.
TEST_F(DeskAppTest, TheAmbientServicesAndTheCloudStartOnceThePetIsOnScreen)
{
    const auto app = std::make_unique<DeskApp>(m_clock, m_host.engine());
    app->resize(400, 300);
    app->show();
    auto* view = app->findChild<DeskView*>();
    ASSERT_NE(view, nullptr);
    // Empty means that no frame came, which is a different failure from services that started too
    // early.
    std::optional<bool> startedBeforeFirstFrame;
    // Runs directly inside the signal, so it sees the state at the first frame and not what
    // follows it.
    QObject::connect(view, &DeskView::petShown, app.get(),
        [&] { startedBeforeFirstFrame = app->ambient() != nullptr || app->cloud() != nullptr; });
    app->start();
    ASSERT_TRUE(test::waitUntil([&] { return startedBeforeFirstFrame.has_value(); })) << "the pet was never painted";
    EXPECT_FALSE(*startedBeforeFirstFrame);
    EXPECT_TRUE(test::waitUntil([&] { return app->ambient() != nullptr && app->cloud() != nullptr; }));
    EXPECT_TRUE(app->hasShownFirstFrame());
}

// A first start writes every setting's default: the pet shows before they reach the disk,
// and a stop that comes before its first frame loses none of them.
TEST_F(DeskAppTest, AFirstStartsDefaultsAreWrittenAfterTheFirstFrameAndAtAStop)
{
    // Opens the file again instead of asking the live store, which may hold values that have not
    // reached the disk.
    const auto onDisk = [](const PrefsStore& store, const std::string& key) {
        const Result<std::unique_ptr<PrefsStore>> reopened = PrefsStore::open(store.path());
        return reopened.isOk() ? (*reopened)->get(key) : std::nullopt;
    };
    const auto keysOnDisk = [](const PrefsStore& store) {
        const Result<std::unique_ptr<PrefsStore>> reopened = PrefsStore::open(store.path());
        // An unreadable file gives a marker key, so it cannot pass for the empty list expected at
        // the first frame.
        return reopened.isOk() ? (*reopened)->keys() : std::vector<std::string> { "unreadable" };
    };
    const std::string music(DeskApp::musicDefaultKey);
    {
        const auto app = std::make_unique<DeskApp>(m_clock, m_host.engine());
        app->resize(400, 300);
        app->show();
        auto* view = app->findChild<DeskView*>();
        ASSERT_NE(view, nullptr);
        std::optional<std::vector<std::string>> storedAtFirstFrame;
        QObject::connect(view, &DeskView::petShown, app.get(), [&] { storedAtFirstFrame = keysOnDisk(m_prefs.store()); });
        app->start();
        ASSERT_TRUE(test::waitUntil([&] { return app->hasShownFirstFrame(); }));
        ASSERT_TRUE(storedAtFirstFrame.has_value()) << "the pet was never painted";
        EXPECT_EQ(*storedAtFirstFrame, std::vector<std::string> {});
        // Read without a further wait: once the app says its first frame was shown, the defaults
        // must already be written.
        EXPECT_TRUE(onDisk(m_prefs.store(), "irisColor").has_value());
        EXPECT_EQ(onDisk(m_prefs.store(), music), PrefValue(true));
    }

    // A second, empty set of preferences makes the next app a first start again.
    const test::TempEnginePrefs fresh;
    ASSERT_TRUE(fresh.isReady());
    auto app = std::make_unique<DeskApp>(m_clock, m_host.engine());
    app->resize(400, 300);
    app->show();
    std::optional<bool> shownBeforeStop;
    // Queued after the start, before the frame that start asked for has been shown.
    QObject::connect(app.get(), &DeskApp::started, qApp, [&] {
        shownBeforeStop = app->hasShownFirstFrame();
        app.reset();
    }, Qt::QueuedConnection);
    app->start();
    ASSERT_TRUE(test::waitUntil([&] { return app == nullptr; }));
    // Holds only if the slot ran and no frame had been shown; an empty optional would not equal
    // false.
    EXPECT_EQ(shownBeforeStop, false);
    // Destroying the app must write the pending defaults, since no first frame came to trigger it.
    EXPECT_TRUE(onDisk(fresh.store(), "irisColor").has_value());
    EXPECT_EQ(onDisk(fresh.store(), music), PrefValue(true));
}

TEST_F(DeskAppTest, TheOwnersBirthdayIsKeptOnlyAsMonthAndDay)
{
    // The month needs two digits: "7-14" is dropped rather than padded to "07-14".
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { "07-14", "07-14" },
        { "7-14", std::nullopt },
    };
    for (const auto& [stored, expected] : cases) {
        ASSERT_TRUE(m_prefs.store().put("ownerBirthday", PrefValue(std::string(stored))));
        const auto app = started();
        EXPECT_EQ(app->ownerBirthday(), expected) << stored;
    }
}

}
}
