#pragma once

#include "pet/services/service_addresses.h"
#include "pet/services/weather_reading.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pemmo {

// The current weather at the owner's place from the public forecast service, its
// cache in the settings store, and the place search of the place picker. Every
// answer arrives later on the event loop; failures answer nothing.
class WeatherService {
public:
    using ReadingDone = std::function<void(std::optional<WeatherReading> reading)>;
    // Nothing when the search could not be reached or its reply not read; no places
    // when it knows none of that name (or the name is too short to ask about).
    using PlacesDone = std::function<void(std::optional<std::vector<GeoPlace>> places)>;

    // Cache keys in the settings store.
    static constexpr auto conditionKey = "weatherCondition";
    static constexpr auto temperatureKey = "weatherTempC";
    static constexpr auto intensityKey = "weatherIntensity";
    static constexpr auto fetchedAtKey = "weatherFetchedAt";

    static void fetch(double latitude, double longitude, ReadingDone done);
    // Fetches and, on success, stores the reading in the cache; a failed fetch
    // leaves the cache as it was.
    static void refreshAndShare(double latitude, double longitude, ReadingDone done = {});
    static void loadCached(ReadingDone done);
    static void searchPlaces(const std::string& query, PlacesDone done);

    // The services' base addresses; the configured ones until set.
    static void setAddresses(const ServiceAddresses& addresses);
    // Back to the configured addresses; for tests.
    static void reset();
};

}
