/*
 * Builds the request URLs for the forecast and the place search and reads their JSON replies; the
 * sending is left to the caller. Both readers start at parseObject() and take fields through
 * finiteNumber() and textOrEmpty(), so a field that is missing or of another type does not throw.
 * An answer of nothing means the input could not be used, which parsePlaces() keeps apart from an
 * empty list of matches.
 */
#include "pet/services/weather_requests.h"

#include "pet/services/service_addresses.h"
#include "toolkit/json_read.h"
#include "toolkit/numbers.h"

#include <QString>
#include <QUrlQuery>
#include <cmath>

namespace pemmo {

namespace {

using jsonread::Json;

constexpr int coordinateDecimals = 4;
constexpr int shortestQuery = 2;

std::optional<Json> parseObject(const QByteArray& body)
{
    Result<Json> json = jsonread::parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    if (!json || !json->is_object())
        return std::nullopt;
    return std::move(json).value();
}

// Looks the key up with find() because operator[] on a const nlohmann object requires the key to
// exist. A number written as a string, such as "12", is not converted and gives nothing.
std::optional<double> finiteNumber(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// The type is tested first because get<std::string>() throws on a null or a number. A place
// without a region thus gets "", which GeoPlace::label() leaves out.
std::string textOrEmpty(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

QString coordinate(double value)
{
    // The 'f' format keeps exponents out of the URL, and four decimals are about 11 m of latitude:
    // 52.520008 becomes "52.5200".
    return QString::number(value, 'f', coordinateDecimals);
}

}

std::optional<QUrl> forecastUrl(const QUrl& base, double latitude, double longitude)
{
    // NaN or infinity would otherwise be written into the query as a word instead of a number.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), coordinate(latitude));
    query.addQueryItem(QStringLiteral("longitude"), coordinate(longitude));
    query.addQueryItem(QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    QUrl url = serviceUrl(base, QStringLiteral("/v1/forecast"));
    url.setQuery(query);
    return url;
}

std::optional<QUrl> placeSearchUrl(const QUrl& base, std::string_view query)
{
    const QString name = QString::fromUtf8(query.data(), static_cast<qsizetype>(query.size())).trimmed();
    // The length is taken after trimming and in UTF-16 units, so " a " is too short and no search
    // URL is made for it.
    if (name.size() < shortestQuery)
        return std::nullopt;
    // QUrlQuery leaves '&', '=', '+' and '#' raw in a value; encoding the value
    // ourselves makes sure the user's text stays one value.
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(name)));
    params.addQueryItem(QStringLiteral("count"), QString::number(placesAsked));
    params.addQueryItem(QStringLiteral("language"), QStringLiteral("en"));
    params.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
    QUrl url = serviceUrl(base, QStringLiteral("/v1/search"));
    // The name is already percent-encoded ("a&b" is "a%26b"), so the query is passed on in encoded
    // form, and StrictMode keeps QUrl from correcting it.
    url.setQuery(params.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<CurrentWeather> parseCurrentWeather(const QByteArray& body)
{
    const std::optional<Json> reply = parseObject(body);
    if (!reply)
        return std::nullopt;
    const auto current = reply->find("current");
    if (current == reply->end() || !current->is_object())
        return std::nullopt;
    const std::optional<double> code = finiteNumber(*current, "weather_code");
    const std::optional<double> temperature = finiteNumber(*current, "temperature_2m");
    // Both values are required: a temperature without a weather code, or the reverse, makes no
    // reading.
    if (!code || !temperature)
        return std::nullopt;
    const std::optional<std::int64_t> wholeCode = truncateToInt(*code);
    if (!wholeCode)
        return std::nullopt;
    return CurrentWeather { *wholeCode, *temperature };
}

std::optional<std::vector<GeoPlace>> parsePlaces(const QByteArray& body)
{
    const std::optional<Json> reply = parseObject(body);
    if (!reply)
        return std::nullopt;
    const auto results = reply->find("results");
    // A reply without results means that nothing matched, so it gives an empty list; results of
    // any other type than an array give nothing.
    if (results == reply->end() || results->is_null())
        return std::vector<GeoPlace> {};
    if (!results->is_array())
        return std::nullopt;
    std::vector<GeoPlace> places;
    for (const Json& entry : *results) {
        // Counts the places kept, not the entries read, so a skipped entry does not use up one of
        // the places.
        if (places.size() >= static_cast<std::size_t>(placesAsked))
            break;
        if (!entry.is_object())
            continue;
        const double latitude = finiteNumber(entry, "latitude").value_or(0);
        const double longitude = finiteNumber(entry, "longitude").value_or(0);
        // The limits themselves are valid: latitude 90 and longitude -180 are kept, 90.5 drops the
        // entry but not the rest of the list.
        if (std::abs(latitude) > 90 || std::abs(longitude) > 180)
            continue;
        places.push_back({ textOrEmpty(entry, "name"), textOrEmpty(entry, "admin1"), textOrEmpty(entry, "country"), latitude,
            longitude });
    }
    return places;
}

}
