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

// Reads the keys one after another; a failed read counts as null.
struct CacheRead {
    std::vector<std::pair<std::string, Value>> keys;
    std::vector<Value> values;
    std::function<void(std::vector<Value>)> done;
};

void readNext(const std::shared_ptr<CacheRead>& read)
{
    if (read->values.size() == read->keys.size()) {
        read->done(std::move(read->values));
        return;
    }
    const auto& [key, fallback] = read->keys[read->values.size()];
    ConfigStore::get(key, fallback, [read](const Result<Value>& value) {
        read->values.push_back(value ? *value : Value());
        readNext(read);
    });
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
    auto read = std::make_shared<CacheRead>();
    read->keys = {
        { conditionKey, Value(std::string()) },
        { temperatureKey, Value(0.0) },
        { fetchedAtKey, Value(std::int64_t { 0 }) },
        { intensityKey, Value(.5) },
    };
    read->done = [done = std::move(done)](std::vector<Value> values) {
        const std::string* id = values[0].asText();
        const std::optional<double> temperature = values[1].asNumber();
        const std::optional<std::int64_t> fetchedAtMs = values[2].asInt();
        // A cache out of range is no reading: the next fetch replaces it.
        if (!id || id->empty() || !temperature || !(std::abs(*temperature) <= hottestC) || !fetchedAtMs || *fetchedAtMs == 0
            || !storedAs(Stored::timeMs, *fetchedAtMs)) {
            done(std::nullopt);
            return;
        }
        const double intensity = values[3].asNumber().value_or(.5);
        done(WeatherReading {
            weatherConditionFromId(*id),
            *temperature,
            *fetchedAtMs,
            std::isfinite(intensity) ? clampTo(intensity, 0.0, 1.0) : .5,
        });
    };
    readNext(read);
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
