#include "pet/services/weather_service.h"

#include "pet/host_link/config_store.h"
#include "pet/services/service_settings.h"
#include "pet/services/weather_requests.h"
#include "pet/services/wmo_codes.h"
#include "toolkit/clock.h"
#include "toolkit/http_request.h"
#include "toolkit/numbers.h"
#include "toolkit/post_later.h"

#include <QDebug>

#include <array>
#include <cmath>
#include <memory>

namespace pemmo {

namespace {

std::optional<ServiceAddresses> g_addresses;

// No air on the globe is hotter or colder than this many degrees Celsius.
constexpr double hottestC = 100;

const ServiceAddresses& addresses()
{
    if (!g_addresses)
        g_addresses = ServiceAddresses::configured(ServiceSettings::standard());
    return *g_addresses;
}

constexpr HttpLimits weatherLimits {
    .connectMs = 8000,
    .headMs = 10000,
    // The body gets its own limit too, so a service that stalls mid-reply cannot hold the request open.
    .bodyMs = 10000,
    .maxBodyBytes = 1024 * 1024,
};

// GETs a JSON object; the body when the reply is a 200, nothing on any failure.
void getJson(const QUrl& url, std::function<void(std::optional<QByteArray>)> done)
{
    HttpRequest request;
    request.url = url;
    request.headers = { { "accept", "application/json" } };
    request.limits = weatherLimits;
    // Nothing a weather or place service answers sends the pet to another host (a cloud
    // machine's link-local metadata address, a service of the user's network).
    request.redirects = Redirects::sameHost;
    sendHttp(std::move(request), nullptr, [url, done = std::move(done)](Result<HttpReply> reply) {
        if (!reply) {
            qDebug().noquote() << "WeatherService:" << url.path() << "failed:" << QString::fromStdString(reply.failure().message);
            done(std::nullopt);
            return;
        }
        if (reply->status != 200) {
            qDebug().noquote() << "WeatherService:" << url.path() << "->" << reply->status;
            done(std::nullopt);
            return;
        }
        done(reply->body);
    });
}

// Stores the entries one after another, each after the previous one is written.
struct CacheWrite {
    std::vector<std::pair<std::string, Value>> entries;
    std::size_t next = 0;
    std::function<void()> done;
};

void writeNext(const std::shared_ptr<CacheWrite>& write)
{
    if (write->next >= write->entries.size()) {
        write->done();
        return;
    }
    const auto& [key, value] = write->entries[write->next++];
    ConfigStore::put(key, value, [write, key = key](const std::optional<Failure>& failure) {
        if (failure) {
            // The rest would mix this reading with the one before; the fetch still counts.
            qDebug().noquote() << "WeatherService: could not cache" << QString::fromStdString(key) << ":"
                               << QString::fromStdString(failure->message);
            write->done();
            return;
        }
        writeNext(write);
    });
}

// The cached reading's keys with the values a missing key reads as, in the order
// `readingFrom` takes them.
struct CacheKey {
    const char* key;
    Value fallback;
};
const std::array<CacheKey, 4>& cacheKeys()
{
    static const std::array<CacheKey, 4> keys { {
        { WeatherService::conditionKey, Value(std::string()) },
        { WeatherService::temperatureKey, Value(0.0) },
        { WeatherService::fetchedAtKey, Value(std::int64_t { 0 }) },
        { WeatherService::intensityKey, Value(.5) },
    } };
    return keys;
}

// The cached values as a reading; none when the cache holds none or one out of range (the
// next fetch replaces it).
std::optional<WeatherReading> readingFrom(const std::array<Value, 4>& values)
{
    const std::string* id = values[0].asText();
    const std::optional<double> temperature = values[1].asNumber();
    const std::optional<std::int64_t> fetchedAtMs = values[2].asInt();
    if (!id || id->empty() || !temperature || !(std::abs(*temperature) <= hottestC) || !fetchedAtMs || *fetchedAtMs == 0
        || !storedAs(Stored::timeMs, *fetchedAtMs))
        return std::nullopt;
    const double intensity = values[3].asNumber().value_or(.5);
    return WeatherReading {
        weatherConditionFromId(*id),
        *temperature,
        *fetchedAtMs,
        std::isfinite(intensity) ? clampTo(intensity, 0.0, 1.0) : .5,
    };
}

}

void WeatherService::fetch(double latitude, double longitude, ReadingDone done)
{
    const std::optional<QUrl> url = forecastUrl(addresses().forecast, latitude, longitude);
    if (!url) {
        postLater([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    getJson(*url, [done = std::move(done)](std::optional<QByteArray> body) {
        const std::optional<CurrentWeather> current = body ? parseCurrentWeather(*body) : std::nullopt;
        if (!current) {
            done(std::nullopt);
            return;
        }
        done(WeatherReading {
            conditionFromWmoCode(current->wmoCode),
            current->temperatureC,
            SystemClock::instance().nowMs(),
            intensityFromWmoCode(current->wmoCode),
        });
    });
}

void WeatherService::refreshAndShare(double latitude, double longitude, ReadingDone done)
{
    fetch(latitude, longitude, [done = std::move(done)](std::optional<WeatherReading> reading) {
        if (!reading) {
            if (done)
                done(std::nullopt);
            return;
        }
        auto write = std::make_shared<CacheWrite>();
        write->entries = {
            { conditionKey, Value(std::string(enumName(reading->condition))) },
            { temperatureKey, Value(reading->temperatureC) },
            { intensityKey, Value(reading->intensity) },
            { fetchedAtKey, Value(reading->fetchedAtMs) },
        };
        write->done = [done, reading = *reading] {
            if (done)
                done(reading);
        };
        writeNext(write);
    });
}

void WeatherService::loadCached(ReadingDone done)
{
    // All keys are asked for at once: a read waits for no other, so none is left to start
    // after whoever asked has gone.
    struct CacheRead {
        std::array<Value, 4> values;
        std::size_t pending = 0;
        ReadingDone done;
    };
    auto read = std::make_shared<CacheRead>();
    read->pending = cacheKeys().size();
    read->done = std::move(done);
    for (std::size_t i = 0; i < cacheKeys().size(); ++i) {
        const CacheKey& cached = cacheKeys()[i];
        // A failed read counts as null.
        ConfigStore::get(cached.key, cached.fallback, [read, i](const Result<Value>& value) {
            read->values[i] = value ? *value : Value();
            if (--read->pending == 0)
                read->done(readingFrom(read->values));
        });
    }
}

void WeatherService::searchPlaces(const std::string& query, PlacesDone done)
{
    const std::optional<QUrl> url = placeSearchUrl(addresses().placeSearch, query);
    if (!url) {
        postLater([done = std::move(done)] { done(std::vector<GeoPlace> {}); });
        return;
    }
    getJson(*url, [done = std::move(done)](std::optional<QByteArray> body) { done(body ? parsePlaces(*body) : std::nullopt); });
}

void WeatherService::setAddresses(const ServiceAddresses& addresses)
{
    g_addresses = addresses;
}

void WeatherService::reset()
{
    g_addresses.reset();
}

}
