/*
 * Checks the parts of the weather requests that need no network: building URLs from a base
 * address, and turning reply bytes into a reading or a list of places. An empty optional means the
 * request cannot be made or the reply cannot be used, which is kept apart from an empty list of
 * places. The last test covers the age at which a reading goes stale.
 */
#include "pet/services/weather_requests.h"

#include <QUrlQuery>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Has a port, a path and a closing slash, so the tests show that all of the base is kept and that
// joining makes no double slash.
const QUrl base("https://weather.example:8443/api/");

TEST(WeatherRequests, ForecastAsksForNowWithFourDecimals)
{
    // 12.97159 rounds up to 12.9716, while -0.00004 rounds to zero and keeps its sign.
    const std::optional<QUrl> url = forecastUrl(base, 12.97159, -0.00004);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::RemoveQuery).toStdString(), "https://weather.example:8443/api/v1/forecast");
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItemValue("latitude"), "12.9716");
    EXPECT_EQ(query.queryItemValue("longitude"), "-0.0000");
    EXPECT_EQ(query.queryItemValue("current"), "temperature_2m,weather_code");
    EXPECT_EQ(query.queryItemValue("timezone"), "auto");

    EXPECT_FALSE(forecastUrl(base, std::nan(""), 1));
    EXPECT_FALSE(forecastUrl(base, 1, std::numeric_limits<double>::infinity()));
}

TEST(WeatherRequests, PlaceSearchKeepsTheQueryOneValue)
{
    // Blanks are trimmed before the length is judged: " a " has three characters but one letter,
    // which is too short, while two are enough.
    EXPECT_FALSE(placeSearchUrl(base, " a "));
    EXPECT_FALSE(placeSearchUrl(base, "   "));
    EXPECT_TRUE(placeSearchUrl(base, " ab "));

    // Unescaped, the ampersand would start a second parameter and the hash a fragment. The text
    // %41 must come back as typed, not as the letter A.
    for (const std::string query : { "Bengaluru", "a&count=100", "x=y#frag", "São Paulo", "1+1 %41 /../" }) {
        const std::optional<QUrl> url = placeSearchUrl(base, " " + query + " ");
        ASSERT_TRUE(url) << query;
        EXPECT_EQ(url->path(), "/api/v1/search");
        EXPECT_TRUE(url->fragment().isEmpty()) << query;
        const QUrlQuery params(*url);
        EXPECT_EQ(params.queryItemValue("name", QUrl::FullyDecoded).toStdString(), query);
        // Asks for all values of count, so a second one slipped in by "a&count=100" would show up.
        EXPECT_EQ(params.allQueryItemValues("count"), QStringList { "8" }) << query;
        EXPECT_EQ(params.queryItemValue("language"), "en");
        EXPECT_EQ(params.queryItemValue("format"), "json");
    }
}

TEST(WeatherRequests, CurrentWeatherNeedsBothNumbers)
{
    struct Case {
        const char* body;
        std::optional<CurrentWeather> expected;
    };
    // The expected values give the code first, then the temperature. A code of 61.9 is cut to 61,
    // but 1e300 fits no integer and spoils the reading, as does a temperature sent as text.
    const Case cases[] = {
        { R"({"current":{"temperature_2m":21.5,"weather_code":3}})", CurrentWeather { 3, 21.5 } },
        { R"({"current":{"temperature_2m":-4,"weather_code":61.9}})", CurrentWeather { 61, -4 } },
        { R"({"current":{"weather_code":3}})", std::nullopt },
        { R"({"current":{"temperature_2m":20}})", std::nullopt },
        { R"({"current":{"temperature_2m":"20","weather_code":3}})", std::nullopt },
        { R"({"current":{"temperature_2m":20,"weather_code":1e300}})", std::nullopt },
        { R"({"current":[1,2]})", std::nullopt },
        { R"({"hourly":{}})", std::nullopt },
        { R"([{"current":{"temperature_2m":20,"weather_code":3}}])", std::nullopt },
        { "<html>busy</html>", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCurrentWeather(QByteArray(c.body)), c.expected) << c.body;
}

TEST(WeatherRequests, PlacesTakeWhatIsThere)
{
    const auto places = parsePlaces(R"({"results":[
        {"name":"Bengaluru","admin1":"Karnataka","country":"India","latitude":12.97,"longitude":77.59},
        "not a place",
        {"name":"Nowhere","latitude":"north","country":7},
        {}
    ]})");
    ASSERT_TRUE(places);
    // Four entries give three places: the bare string is skipped, while the empty object counts as
    // a place without a name.
    ASSERT_EQ(places->size(), 3u);
    EXPECT_EQ((*places)[0], (GeoPlace { "Bengaluru", "Karnataka", "India", 12.97, 77.59 }));
    EXPECT_EQ((*places)[0].label(), "Bengaluru, Karnataka, India");
    // Fields of the wrong type are treated like missing ones: the text latitude becomes 0 and the
    // numeric country an empty string.
    EXPECT_EQ((*places)[1], (GeoPlace { "Nowhere", "", "", 0, 0 }));
    EXPECT_EQ((*places)[1].label(), "Nowhere");
    EXPECT_EQ((*places)[2].label(), "");
    // Empty parts are left out together with their comma.
    EXPECT_EQ((GeoPlace { "", "Region", "Land", 0, 0 }).label(), "Region, Land");

    // No results is the service's answer for a name it does not know.
    EXPECT_EQ(parsePlaces(R"({"generationtime_ms":0.5})"), std::vector<GeoPlace> {});
    EXPECT_EQ(parsePlaces(R"({"results":null})"), std::vector<GeoPlace> {});
    EXPECT_FALSE(parsePlaces(R"({"results":{"name":"x"}})"));
    EXPECT_FALSE(parsePlaces("not json"));
}

// A service that answers more than it was asked for shows only as many; a place off
// the globe is none.
TEST(WeatherRequests, PlacesAreAtMostTheNumberAskedFor)
{
    // Latitude 91 lies beyond the pole at 90. This entry is dropped without using up one of the
    // places, so the first one kept is Springfield.
    std::string body = R"({"results":[{"name":"Atlantis","latitude":91,"longitude":0})";
    for (int i = 0; i < 25'000; ++i)
        body += R"(,{"name":"Springfield","latitude":39.8,"longitude":-89.6})";
    body += "]}";
    const auto places = parsePlaces(QByteArray::fromStdString(body));
    ASSERT_TRUE(places);
    EXPECT_EQ(places->size(), static_cast<std::size_t>(placesAsked));
    EXPECT_EQ(places->front().name, "Springfield");
}

TEST(WeatherReading, StaleAfterFortyFiveMinutes)
{
    const WeatherReading reading { WeatherCondition::clear, 20, 1'000'000'000, .5 };
    constexpr std::int64_t minute = 60 * 1000;
    EXPECT_FALSE(reading.isStale(reading.fetchedAtMs));
    // 45 minutes are 2,700,000 ms, so at 1,002,700,000 the reading is still fresh; the limit
    // itself is not stale.
    EXPECT_FALSE(reading.isStale(reading.fetchedAtMs + 45 * minute));
    EXPECT_TRUE(reading.isStale(reading.fetchedAtMs + 46 * minute));
}

}
}
