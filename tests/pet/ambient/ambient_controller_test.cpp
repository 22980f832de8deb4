/*
 * Drives AmbientController against a fake host, a fake weather service and a clock moved by hand,
 * to pin down what it asks, what it keeps and when it emits changed. Polls travel over linked
 * messengers through NativeBridge to FakeHost, and their replies arrive later, so tests wait for a
 * callback or spin the event loop before checking. Weather bypasses that link: FakeWeather is
 * called directly and answers a fetch only when a test tells it to. By holding replies and
 * releasing them in another order, the tests show that an older answer cannot overwrite a newer
 * one. The last ones cover what applyTo() writes into an AmbientState and what happens to replies
 * after the controller is disposed or gone.
 */
#include "pet/ambient/ambient_controller.h"

#include "pet/ambient/ambient_state.h"
#include "pet/host_link/host_messages.h"
#include "pet/host_link/native_bridge.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <algorithm>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace pemmo {
namespace {

// 64 bits wide, since it is multiplied and subtracted together with clock times in milliseconds,
// which do not fit in 32 bits.
constexpr std::int64_t minuteMs = 60 * 1000;
// 2027-01-15 10:00:00 UTC.
constexpr std::int64_t tenOClock = 1'800'007'200'000;

// The host's side of "pet/native": answers from its fields, or holds the replies
// until the test releases them in an order of its choosing.
class FakeHost {
public:
    explicit FakeHost(BinaryMessenger& messenger)
        : m_channel(hostChannel::native, messenger)
    {
        m_channel.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            // The call is recorded before it is answered, so count() includes calls whose replies
            // are still held.
            calls.push_back(call.method);
            // The answer is fixed when the call arrives, not when it is released. Changing inCall
            // afterwards leaves a held reply with its old value, which is what makes a stale reply
            // possible here.
            const Value answer = answerTo(call.method);
            if (holdReplies)
                held.push_back({ responder, answer });
            else
                responder.success(answer);
        });
    }

    int count(const std::string& method) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), method));
    }

    // A reply not yet sent. Releasing it means calling responder.success(answer) on an entry of
    // held, in whatever order the test needs.
    struct Held {
        MethodResponder responder;
        Value answer;
    };

    bool quiet = false;
    bool inCall = false;
    MusicState music;
    bool holdReplies = false;
    std::vector<std::string> calls;
    std::deque<Held> held;

private:
    Value answerTo(const std::string& method) const
    {
        if (method == nativeCall::quietMode)
            return quiet;
        if (method == nativeCall::inCall)
            return inCall;
        if (method == nativeCall::musicState)
            return musicStateValue(music);
        // Other methods get a plain yes. That includes isMusicAccessGranted, so music access
        // counts as granted in these tests.
        return true;
    }

    // Declared last, so it is built after the fields its handler uses and destroyed before them.
    MethodChannel m_channel;
};

// A weather service that counts fetches and answers them when the test says.
struct FakeWeather {
    // Both functions point back to this object, so it must outlive the controllers using them and
    // stay in place. The cache answers within the call; a fetch is only noted, and waits for
    // answer().
    WeatherSource source()
    {
        return {
            [this](WeatherSource::ReadingDone done) { done(cached); },
            [this](double latitude, double longitude, WeatherSource::ReadingDone done) {
                fetchedAt.push_back({ latitude, longitude });
                pending.push_back(std::move(done));
            },
        };
    }
    // An answered callback stays in the list, so an index is the number of the fetch counted from
    // 0 throughout a test. A wrong index throws instead of reading past the end.
    void answer(std::size_t index, std::optional<WeatherReading> reading) { pending.at(index)(reading); }

    std::optional<WeatherReading> cached;
    std::vector<std::pair<double, double>> fetchedAt;
    std::vector<WeatherSource::ReadingDone> pending;
};

class AmbientControllerTest : public ::testing::Test {
protected:
    // The expected hours hold only in UTC, so the zone is set before a controller exists, and
    // tzset() makes the C library take it up. The members are already built here, so FakeHost is
    // listening when the bridge is installed.
    AmbientControllerTest()
        : m_oldZone(qgetenv("TZ"))
    {
        qputenv("TZ", "UTC");
        tzset();
        NativeBridge::install(m_link.engine());
    }
    ~AmbientControllerTest() override
    {
        // The bridge is let go first, while m_link, whose engine side it was installed on, still
        // exists.
        NativeBridge::reset();
        qputenv("TZ", m_oldZone);
        tzset();
    }

    // The controller works with the fixture's own clock and weather, so advancing the one or
    // answering the other in a test reaches a controller made earlier.
    std::unique_ptr<AmbientController> controllerWith(AmbientSettings settings)
    {
        return std::make_unique<AmbientController>(settings, clock, weather.source());
    }

    // The age is counted back from the fake clock: 10 * minuteMs gives a reading stamped 09:50.
    // 9.5 is the temperature and 0.66 the intensity that applyTo() hands on.
    WeatherReading readingAged(std::int64_t ageMs) const
    {
        return { WeatherCondition::rain, 9.5, clock.nowMs() - ageMs, 0.66 };
    }

    // Settings under which weather may be fetched: the switch on and a real place. The weather
    // tests then take away or change one part at a time.
    static AmbientSettings placed()
    {
        AmbientSettings settings;
        settings.reactToWeather = true;
        settings.weatherLat = 52.52;
        settings.weatherLon = 13.405;
        return settings;
    }

    // Must come before host, which is built from its host side.
    LinkedMessengers m_link;
    FakeHost host { m_link.host() };
    test::FakeClock clock { tenOClock };
    FakeWeather weather;

private:
    QByteArray m_oldZone;
};

TEST_F(AmbientControllerTest, InitLoadsTheCacheThenPollsInOrder)
{
    weather.cached = readingAged(10 * minuteMs);
    host.quiet = true;
    AmbientSettings settings = placed();
    settings.reactToMusic = true;
    const auto controller = controllerWith(settings);
    EXPECT_EQ(controller->hour(), 10);
    bool done = false;
    controller->init([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // The whole list is compared, so an extra, missing or reordered call fails. Access is asked
    // for before the music state.
    const std::vector<std::string> expected { nativeCall::isMusicAccessGranted, nativeCall::musicState,
        nativeCall::quietMode, nativeCall::inCall };
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(controller->weather(), weather.cached);
    EXPECT_TRUE(weather.fetchedAt.empty()) << "a fresh cached reading is not fetched again";
    EXPECT_TRUE(controller->isQuiet());
}

TEST_F(AmbientControllerTest, MusicIsNeverAskedWithBothSwitchesOff)
{
    AmbientSettings settings;
    settings.reactToMusic = true;
    const auto controller = controllerWith(settings);
    QSignalSpy changed(controller.get(), &AmbientController::changed);
    host.music = { true, AudioKind::music, 120 };
    // Speech is left at its default here; the music switch alone is enough for the host to be
    // asked.
    controller->pollMusic();
    ASSERT_TRUE(test::waitUntil([&] { return controller->music().playing; }));
    EXPECT_EQ(changed.count(), 1);

    settings.reactToMusic = false;
    controller->onConfigChanged(settings);
    // Drops the earlier calls, so the counts below cover only the poll that follows.
    host.calls.clear();
    controller->poll();
    // A call that should not happen cannot be waited for, so the loop is given time to deliver one
    // if it was made.
    test::spinEvents();
    EXPECT_EQ(host.count(nativeCall::musicState), 0);
    // What was heard before is forgotten too; otherwise the pet would go on reacting to music that
    // nobody checks any more.
    EXPECT_EQ(controller->music(), MusicState::notPlaying());
    EXPECT_EQ(host.count(nativeCall::inCall), 1) << "calls are polled whatever the settings";
}

TEST_F(AmbientControllerTest, OnlyPlayingAndKindAreNews)
{
    AmbientSettings settings;
    settings.reactToSpoken = true;
    const auto controller = controllerWith(settings);
    QSignalSpy changed(controller.get(), &AmbientController::changed);
    struct Step {
        MusicState music;
        int announced;
    };
    // The counts add up over the steps. Going from 100 to 128 bpm leaves the count at 1, while the
    // change to speech and the stop each add one.
    const Step steps[] = {
        { { true, AudioKind::music, 100 }, 1 },
        { { true, AudioKind::music, 128 }, 1 },
        { { true, AudioKind::spoken, 0 }, 2 },
        { { false, AudioKind::none, 0 }, 3 },
    };
    for (const Step& step : steps) {
        host.music = step.music;
        bool answered = false;
        // The callback is what to wait for, because the second step announces nothing.
        controller->pollMusic([&] { answered = true; });
        ASSERT_TRUE(test::waitUntil([&] { return answered; }));
        EXPECT_EQ(changed.count(), step.announced);
    }
}

TEST_F(AmbientControllerTest, QuietFollowsTheSwitch)
{
    host.quiet = true;
    AmbientSettings settings;
    const auto controller = controllerWith(settings);
    bool answered = false;
    controller->pollQuiet([&] { answered = true; });
    ASSERT_TRUE(test::waitUntil([&] { return answered; }));
    EXPECT_TRUE(controller->isQuiet());

    settings.followDoNotDisturb = false;
    controller->onConfigChanged(settings);
    host.calls.clear();
    controller->pollQuiet();
    // Checked before any event runs: the quiet state ends with the switch, not with a later reply
    // from the host.
    EXPECT_FALSE(controller->isQuiet());
    test::spinEvents();
    EXPECT_EQ(host.count(nativeCall::quietMode), 0);
}

TEST_F(AmbientControllerTest, AStaleReplyCannotFlipANewerOneBack)
{
    const auto controller = controllerWith({});
    host.holdReplies = true;
    host.inCall = true;
    controller->pollCall(); // the host is slow with this one
    // Waiting for the first call to arrive before changing inCall makes sure that held[0] carries
    // true and held[1] false.
    ASSERT_TRUE(test::waitUntil([&] { return host.held.size() == 1; }));
    host.inCall = false;
    controller->pollCall();
    ASSERT_TRUE(test::waitUntil([&] { return host.held.size() == 2; }));
    host.held[1].responder.success(host.held[1].answer);
    // The older reply, saying a call is on, comes last. Applied blindly it would turn isInCall()
    // back to true after the newer false.
    host.held[0].responder.success(host.held[0].answer);
    test::spinEvents(50);
    EXPECT_FALSE(controller->isInCall());

    // A quiet reply asked for before the switch went off is ignored.
    host.held.clear();
    host.quiet = true;
    AmbientSettings settings;
    controller->pollQuiet();
    ASSERT_TRUE(test::waitUntil([&] { return host.held.size() == 1; }));
    settings.followDoNotDisturb = false;
    controller->onConfigChanged(settings);
    controller->pollQuiet();
    // This reply says quiet, but it was asked for while the switch was on. Letting it through
    // would leave the pet quiet with nothing to end it, since the host is not asked while the
    // switch is off.
    host.held[0].responder.success(host.held[0].answer);
    test::spinEvents(50);
    EXPECT_FALSE(controller->isQuiet());
}

TEST_F(AmbientControllerTest, StaleWeatherIsRefreshed)
{
    struct Case {
        std::int64_t ageMs;
        bool fetched;
    };
    // The limit itself still counts as fresh: at exactly 45 minutes nothing is fetched, at 46 a
    // fetch goes out.
    const Case cases[] = { { 44 * minuteMs, false }, { 45 * minuteMs, false }, { 46 * minuteMs, true } };
    for (const Case& c : cases) {
        // Assigning into the same object empties the lists from the last case and keeps the
        // address that the source functions point to.
        weather = {};
        weather.cached = readingAged(c.ageMs);
        const auto controller = controllerWith(placed());
        bool done = false;
        controller->init([&] { done = true; });
        // Either sign will do, so the test does not depend on whether init() finishes while its
        // fetch is unanswered.
        ASSERT_TRUE(test::waitUntil([&] { return done || !weather.pending.empty(); }));
        EXPECT_EQ(weather.fetchedAt.size(), c.fetched ? 1u : 0u) << c.ageMs;
        // The first fetch is still open and the reading still old, so a second one goes out. A
        // fresh reading holds back this unforced refresh as well.
        controller->refreshWeather();
        EXPECT_EQ(weather.fetchedAt.size(), c.fetched ? 2u : 0u) << c.ageMs;
    }
}

TEST_F(AmbientControllerTest, WeatherNeedsThePlaceAndTheSwitch)
{
    AmbientSettings noPlace = placed();
    // Latitude and longitude both at 0 stand for no place chosen.
    noPlace.weatherLat = 0;
    noPlace.weatherLon = 0;
    AmbientSettings switchedOff = placed();
    switchedOff.reactToWeather = false;
    AmbientSettings brokenPlace = placed();
    brokenPlace.weatherLat = std::numeric_limits<double>::quiet_NaN();
    for (const AmbientSettings& settings : { noPlace, switchedOff, brokenPlace }) {
        const auto controller = controllerWith(settings);
        // Force skips the age check but not these conditions; otherwise a request would go out for
        // a place that is unset or not a number.
        controller->refreshWeather(WeatherRefresh::force);
    }
    EXPECT_TRUE(weather.fetchedAt.empty());
}

TEST_F(AmbientControllerTest, ANewPlaceOrWeatherSwitchedOnForcesAFetch)
{
    AmbientSettings settings = placed();
    const auto controller = controllerWith(settings);
    QSignalSpy changed(controller.get(), &AmbientController::changed);
    controller->refreshWeather();
    ASSERT_EQ(weather.fetchedAt.size(), 1u);
    // The reading has age 0, so the later fetches in this test cannot come from its age, only from
    // the changed settings.
    weather.answer(0, readingAged(0));
    EXPECT_EQ(changed.count(), 1);

    settings.reactToTime = false;
    controller->onConfigChanged(settings);
    EXPECT_EQ(weather.fetchedAt.size(), 1u) << "another setting does not fetch";
    EXPECT_EQ(changed.count(), 2) << "every settings change is announced";

    settings.weatherLat = 48.85;
    settings.weatherLon = 2.35;
    controller->onConfigChanged(settings);
    ASSERT_EQ(weather.fetchedAt.size(), 2u) << "a fresh reading does not stop a new place";
    EXPECT_EQ(weather.fetchedAt[1], std::make_pair(48.85, 2.35));

    // The place stays the same here. Switching weather back on is enough for the third fetch, even
    // with the second one never answered.
    settings.reactToWeather = false;
    controller->onConfigChanged(settings);
    settings.reactToWeather = true;
    controller->onConfigChanged(settings);
    EXPECT_EQ(weather.fetchedAt.size(), 3u);
}

TEST_F(AmbientControllerTest, AnOlderFetchDoesNotReplaceANewerOne)
{
    const auto controller = controllerWith(placed());
    controller->refreshWeather(WeatherRefresh::force);
    controller->refreshWeather(WeatherRefresh::force);
    ASSERT_EQ(weather.pending.size(), 2u);
    // Snow instead of rain, so the two answers cannot be mistaken for each other.
    WeatherReading newer = readingAged(0);
    newer.condition = WeatherCondition::snow;
    weather.answer(1, newer);
    // The first request answers last. What counts is the order of asking, not of arrival, so the
    // snow reading stays.
    weather.answer(0, readingAged(minuteMs));
    EXPECT_EQ(controller->weather(), newer);

    // A failed fetch keeps what there is.
    controller->refreshWeather(WeatherRefresh::force);
    weather.answer(2, std::nullopt);
    EXPECT_EQ(controller->weather(), newer);
}

TEST_F(AmbientControllerTest, TheHourTickAnnouncesANewHour)
{
    const auto controller = controllerWith({});
    QSignalSpy changed(controller.get(), &AmbientController::changed);
    // 10:59, still the same hour, so the tick stays silent. One more minute makes it 11:00.
    clock.advance(59 * minuteMs);
    controller->tickHour();
    EXPECT_EQ(changed.count(), 0);
    clock.advance(minuteMs);
    controller->tickHour();
    EXPECT_EQ(controller->hour(), 11);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AmbientControllerTest, ApplyToWritesTheReadings)
{
    struct Case {
        const char* name;
        AudioReading reading;
        bool reactToMusic;
        bool reactToSpoken;
        MusicState music;
        bool playing;
        AudioKind kind;
    };
    const MusicState music { true, AudioKind::music, 96 };
    const MusicState speech { true, AudioKind::spoken, 0 };
    // The reading setting decides the kind first, and the switch for that kind then decides
    // playing. Music read as speech with only the music switch on gives kind spoken and playing
    // false. An unknown kind goes by the music switch but is written as unknown.
    const Case cases[] = {
        { "music heard", AudioReading::automatic, true, false, music, true, AudioKind::music },
        { "speech not followed", AudioReading::automatic, true, false, speech, false, AudioKind::spoken },
        { "speech followed", AudioReading::automatic, false, true, speech, true, AudioKind::spoken },
        { "read as speech, speech not followed", AudioReading::spoken, true, false, music, false, AudioKind::spoken },
        { "read as music", AudioReading::music, true, false, speech, true, AudioKind::music },
        { "unknown kind counts as music", AudioReading::automatic, true, false,
            { true, AudioKind::unknown, 0 }, true, AudioKind::unknown },
    };
    for (const Case& c : cases) {
        AmbientSettings settings;
        settings.audioReading = c.reading;
        settings.reactToMusic = c.reactToMusic;
        settings.reactToSpoken = c.reactToSpoken;
        const auto controller = controllerWith(settings);
        host.music = c.music;
        bool answered = false;
        controller->pollMusic([&] { answered = true; });
        ASSERT_TRUE(test::waitUntil([&] { return answered; })) << c.name;
        AmbientState state;
        // 1320 minutes is 22:00. applyTo() fills in a state that others share, so it has to leave
        // this value alone.
        state.bedMinute = 1320;
        controller->applyTo(state);
        EXPECT_EQ(state.playing, c.playing) << c.name;
        EXPECT_EQ(state.audioKind, c.kind) << c.name;
        // The tempo is passed on as heard, even when playing comes out false: music read as speech
        // still gives 96.
        EXPECT_EQ(state.bpm, c.music.bpm) << c.name;
        EXPECT_TRUE(state.reactToAudio) << c.name;
        EXPECT_EQ(state.hour, 10) << c.name;
        EXPECT_EQ(state.bedMinute, 1320) << "bed and wake times are the desk's";
    }
}

TEST_F(AmbientControllerTest, ApplyToShowsWeatherOnlyWhenSwitchedOn)
{
    weather.cached = readingAged(0);
    AmbientSettings settings;
    settings.reactToWeather = false;
    const auto controller = controllerWith(settings);
    bool done = false;
    controller->init([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_TRUE(controller->weather());

    AmbientState state;
    // Filled with values that must not survive, to show that applyTo() clears old weather and does
    // not merely skip it.
    state.weather = WeatherCondition::snow;
    state.temperature = -3.0;
    controller->applyTo(state);
    EXPECT_EQ(state.weather, WeatherCondition::unknown);
    EXPECT_EQ(state.intensity, 0.5);
    EXPECT_FALSE(state.temperature);
    EXPECT_FALSE(state.reactToWeather);

    // The reading loaded while the switch was off was kept, so it shows straight away, without any
    // fetch being answered.
    settings.reactToWeather = true;
    controller->onConfigChanged(settings);
    controller->applyTo(state);
    EXPECT_EQ(state.weather, WeatherCondition::rain);
    EXPECT_EQ(state.intensity, 0.66);
    EXPECT_EQ(state.temperature, 9.5);
}

TEST_F(AmbientControllerTest, NothingArrivesAfterDispose)
{
    AmbientSettings settings;
    settings.reactToMusic = true;
    const auto controller = controllerWith(settings);
    QSignalSpy changed(controller.get(), &AmbientController::changed);
    host.music = { true, AudioKind::music, 0 };
    controller->pollMusic();
    // The poll is sent first, so its reply is still on the way when the controller is disposed.
    controller->dispose();
    test::spinEvents(50);
    EXPECT_EQ(changed.count(), 0);

    // A reply for a controller already gone is dropped without harm.
    auto gone = controllerWith(settings);
    gone->pollMusic();
    gone.reset();
    // Gives the reply time to come in after the controller is destroyed. There is nothing to
    // compare; the test passes if handling it does not crash.
    test::spinEvents(50);
}

}
}
