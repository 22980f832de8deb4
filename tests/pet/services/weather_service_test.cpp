/*
 * Runs WeatherService from request to stored reading, against a loopback server and a temporary
 * preferences store. A refresh fetches the forecast, turns it into a reading and saves that as
 * separate entries, from which loadCached builds it again; a place search only returns its result.
 * The service is used through static calls, so the fixture sets its addresses before each test and
 * resets it after. The tests look at the answer, the recorded requests and the stored entries,
 * above all to show that a failure changes nothing in the cache.
 */
#include "pet/services/weather_service.h"

#include "pet/host_link/config_store.h"
#include "pet/host_link/widget_bridge.h"
#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::LoopbackServer;
using test::ScriptedReply;

// Weather code 3 reads as cloudy with the middle intensity, which is what the tests expect from
// this body.
constexpr auto sunny = R"({"latitude":12.97,"current":{"time":"2026-12-14T13:00","temperature_2m":21.5,"weather_code":3}})";

class WeatherServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failure here keeps the test body from running, so prefs() is not used without a store.
        ASSERT_TRUE(m_prefs.isReady());
        ServiceAddresses addresses = ServiceAddresses::builtIn();
        // Both addresses must be replaced; one left at its built-in value would send test requests
        // out to the network.
        addresses.forecast = m_server.baseUrl();
        addresses.placeSearch = m_server.baseUrl();
        WeatherService::setAddresses(addresses);
    }

    void TearDown() override
    {
        // Runs before the members are destroyed, so the service is reset while the server still
        // exists.
        WeatherService::reset();
    }

    // Returns nullopt for a failed refresh. The wait has to outlast the service's own timeout,
    // which one test sits through.
    std::optional<WeatherReading> refresh(double latitude = 12.97159, double longitude = 77.59)
    {
        return test::awaitReply<std::optional<WeatherReading>>(
            [&](auto reply) { WeatherService::refreshAndShare(latitude, longitude, reply); }, std::nullopt, 15000);
    }

    std::optional<WeatherReading> cached()
    {
        return test::awaitReply<std::optional<WeatherReading>>([](auto reply) { WeatherService::loadCached(reply); });
    }

    std::optional<std::vector<GeoPlace>> search(const std::string& query)
    {
        return test::awaitReply<std::optional<std::vector<GeoPlace>>>(
            [&](auto reply) { WeatherService::searchPlaces(query, reply); });
    }

    // Dereferences the store unchecked, relying on the readiness check in SetUp.
    PrefsStore& prefs() { return *EnginePrefs::store(); }

    test::TempEnginePrefs m_prefs;
    LoopbackServer m_server;
};

TEST_F(WeatherServiceTest, RefreshAsksForThePlaceAndCachesTheReading)
{
    m_server.enqueue(ScriptedReply::json(sunny));
    // The fetch time is set inside the service, so the test can only bracket it between two clock
    // readings.
    const std::int64_t before = SystemClock::instance().nowMs();
    const std::optional<WeatherReading> reading = refresh();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->condition, WeatherCondition::cloudy);
    EXPECT_EQ(reading->temperatureC, 21.5);
    EXPECT_EQ(reading->intensity, .5);
    EXPECT_GE(reading->fetchedAtMs, before);
    EXPECT_LE(reading->fetchedAtMs, SystemClock::instance().nowMs());

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/v1/forecast");
    // Coordinates go out with four decimals: 12.97159 becomes 12.9716 and 77.59 becomes 77.5900.
    EXPECT_EQ(requests[0].queryValue("latitude"), "12.9716");
    EXPECT_EQ(requests[0].queryValue("longitude"), "77.5900");
    EXPECT_EQ(requests[0].queryValue("current"), "temperature_2m,weather_code");
    EXPECT_EQ(requests[0].queryValue("timezone"), "auto");
    EXPECT_EQ(requests[0].header("accept"), "application/json");

    // These names and value types are the stored format. Changing them would make readings that
    // are already saved unreadable.
    EXPECT_EQ(prefs().getText("weatherCondition"), "cloudy");
    EXPECT_EQ(prefs().getDouble("weatherTempC"), 21.5);
    EXPECT_EQ(prefs().getDouble("weatherIntensity"), .5);
    EXPECT_EQ(prefs().getInt("weatherFetchedAt"), reading->fetchedAtMs);
    EXPECT_EQ(cached(), reading);
}

TEST_F(WeatherServiceTest, BadRepliesGiveNothingAndKeepTheCache)
{
    // Fills the cache with a reading unlike the one in the bodies below, so an overwrite could not
    // go unnoticed.
    m_server.enqueue(ScriptedReply::json(R"({"current":{"temperature_2m":-3.25,"weather_code":75}})"));
    const std::optional<WeatherReading> first = refresh();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->condition, WeatherCondition::snow);
    EXPECT_EQ(first->intensity, .92);

    struct Case {
        const char* name;
        ScriptedReply reply;
    };
    ScriptedReply textBody = ScriptedReply::json("<html>down for maintenance</html>");
    textBody.headers = { { "Content-Type", "text/html" } };
    // The first three bodies are complete forecasts, so the status alone must refuse them; even
    // 201 does not pass for 200.
    const Case cases[] = {
        { "404", ScriptedReply::json(sunny, 404) },
        { "500", ScriptedReply::json(sunny, 500) },
        { "201", ScriptedReply::json(sunny, 201) },
        { "not JSON", textBody },
        { "cut short", ScriptedReply::json(R"({"current":{"temperature_2m":2)") },
        { "no temperature", ScriptedReply::json(R"({"current":{"weather_code":61}})") },
        { "current is a list", ScriptedReply::json(R"({"current":[61, 2.0]})") },
    };
    for (const Case& c : cases) {
        m_server.enqueue(c.reply);
        EXPECT_FALSE(refresh()) << c.name;
        // Checked after each failure: the old reading must be neither replaced nor cleared.
        EXPECT_EQ(cached(), first) << c.name;
    }
}

TEST_F(WeatherServiceTest, AReplyThatNeverArrivesTimesOut)
{
    ScriptedReply silent;
    // The server takes the request but does not complete the head of its reply, so the service
    // must give up by itself.
    silent.neverFinishHead = true;
    m_server.enqueue(silent);
    EXPECT_FALSE(refresh());
    EXPECT_FALSE(prefs().contains("weatherCondition"));
}

TEST_F(WeatherServiceTest, CachedReadingNeedsEveryEntry)
{
    EXPECT_FALSE(cached());

    prefs().put("weatherCondition", std::string("rain"));
    prefs().put("weatherTempC", 14.0);
    // A fetch time of zero counts as missing, even though the entry is there.
    prefs().put("weatherFetchedAt", std::int64_t { 0 });
    EXPECT_FALSE(cached());

    prefs().put("weatherFetchedAt", std::int64_t { 1'765'000'000'000 });
    // Without a stored intensity the reading takes the middle one.
    EXPECT_EQ(cached(), (WeatherReading { WeatherCondition::rain, 14.0, 1'765'000'000'000, .5 }));

    // Out of range is no reading: a fetch dated far in the future would never go stale.
    prefs().put("weatherFetchedAt", std::int64_t { 9'000'000'000'000'000 });
    EXPECT_FALSE(cached());
    // Puts the good time back, so that the temperature is the one entry at fault.
    prefs().put("weatherFetchedAt", std::int64_t { 1'765'000'000'000 });
    prefs().put("weatherTempC", 1e300);
    EXPECT_FALSE(cached());
    prefs().put("weatherTempC", 14.0);

    prefs().put("weatherIntensity", 0.66);
    // An unfamiliar name still makes a reading, with the condition unknown, whereas an empty name
    // below makes none. The stored .66 now takes the place of the middle intensity.
    prefs().put("weatherCondition", std::string("hail"));
    EXPECT_EQ(cached(), (WeatherReading { WeatherCondition::unknown, 14.0, 1'765'000'000'000, .66 }));

    prefs().put("weatherCondition", std::string(""));
    EXPECT_FALSE(cached());
    // A known condition again, so the refusal can come only from the temperature stored as text.
    prefs().put("weatherCondition", std::string("fog"));
    prefs().put("weatherTempC", std::string("warm"));
    EXPECT_FALSE(cached());
}

TEST_F(WeatherServiceTest, SearchPlacesSendsTheQueryAsOneValue)
{
    // A script answers every request the same way, so no reply has to be queued for each search.
    m_server.setScript([](const test::ReceivedRequest&) {
        return ScriptedReply::json(R"({"results":[{"name":"Bengaluru","admin1":"Karnataka","country":"India","latitude":12.97623,"longitude":77.60329}]})");
    });
    // One letter after trimming is too short to ask about. The answer is an empty list, not a
    // failure, and no request goes out.
    EXPECT_EQ(search(" a "), std::vector<GeoPlace> {});
    EXPECT_EQ(m_server.requestCount(), 0u);

    const std::vector<GeoPlace> places = search("  Bengaluru ").value_or(std::vector<GeoPlace> {});
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0], (GeoPlace { "Bengaluru", "Karnataka", "India", 12.97623, 77.60329 }));

    // The result is ignored; this search is made for the request it leaves on the server.
    search("St. Louis&count=100#x");
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/v1/search");
    EXPECT_EQ(requests[0].queryValue("name"), "Bengaluru");
    EXPECT_EQ(requests[0].queryValue("count"), "8");
    EXPECT_EQ(requests[0].queryValue("language"), "en");
    EXPECT_EQ(requests[0].queryValue("format"), "json");
    EXPECT_EQ(requests[1].queryValue("name"), "St. Louis&count=100#x");
    // Had the ampersand been sent as it is, count would appear twice here, once as 100.
    EXPECT_EQ(requests[1].query.count("count"), 1u);
    EXPECT_EQ(requests[1].queryValue("count"), "8");
}

// A search that failed is not a search that found nothing.
TEST_F(WeatherServiceTest, SearchFailuresAreToldFromNoPlaces)
{
    struct Case {
        ScriptedReply reply;
        std::optional<std::vector<GeoPlace>> places;
    };
    // A bare list is valid JSON but not the object expected, so it is a failure. An object without
    // results is a proper answer that found nothing.
    const Case cases[] = {
        { ScriptedReply::json("{}", 500), std::nullopt },
        { ScriptedReply::json("[]"), std::nullopt },
        { ScriptedReply::json("nope"), std::nullopt },
        { ScriptedReply::json(R"({"generationtime_ms":0.4})"), std::vector<GeoPlace> {} },
    };
    for (const Case& c : cases) {
        m_server.enqueue(c.reply);
        EXPECT_EQ(search("Oslo"), c.places) << c.reply.body;
    }
}

// A service that sends the pet elsewhere (in the field: to a cloud machine's link-local
// metadata address) is not followed off its host; on its own host it is.
TEST_F(WeatherServiceTest, RedirectsAreFollowedOnTheServicesOwnHostOnly)
{
    constexpr auto places = R"({"results":[{"name":"Oslo","latitude":59.91,"longitude":10.75,"country":"Norway"}]})";
    for (const std::string host : { "localhost", "127.0.0.1" }) {
        SCOPED_TRACE(host);
        const int port = m_server.port();
        m_server.setScript([host, port, places](const test::ReceivedRequest& request) {
            if (request.path == "/weather")
                return ScriptedReply::json(sunny);
            if (request.path == "/places")
                return ScriptedReply::json(places);
            // Any other path is a first request and is sent on, the forecast to /weather and a
            // search to /places.
            ScriptedReply moved;
            moved.status = 302;
            moved.headers = { { "Location",
                "http://" + host + ":" + std::to_string(port) + (request.path == "/v1/forecast" ? "/weather" : "/places") } };
            return moved;
        });
        const bool sameHost = host == "127.0.0.1";
        EXPECT_EQ(refresh().has_value(), sameHost);
        EXPECT_EQ(search("Oslo").has_value(), sameHost);
    }
    std::size_t movedTo = 0;
    for (const test::ReceivedRequest& request : m_server.requests())
        movedTo += request.path == "/weather" || request.path == "/places" ? 1 : 0;
    EXPECT_EQ(movedTo, 2u) << "only the redirects on the service's own host are followed";
}

}
}
