#pragma once

#include "pet/core/weather_condition.h"

#include <cstdint>
#include <string>

namespace pemmo {

// The weather at the owner's place at one moment.
struct WeatherReading {
    WeatherCondition condition = WeatherCondition::unknown;
    double temperatureC = 0;
    // When it was fetched, ms since 1970.
    std::int64_t fetchedAtMs = 0;
    // How hard it rains or snows, 0..1.
    double intensity = .5;

    // A reading is trusted for 45 minutes, that one included.
    static constexpr std::int64_t freshForMs = 45 * 60 * 1000;

    bool isStale(std::int64_t nowMs) const { return nowMs - fetchedAtMs > freshForMs; }
    // By the machine's clock.
    bool isStale() const;

    bool operator==(const WeatherReading&) const = default;
};

// A place found by name for the place picker.
struct GeoPlace {
    std::string name;
    // The region.
    std::string admin1;
    std::string country;
    double latitude = 0;
    double longitude = 0;

    // The non-empty ones of name, region and country, joined by ", ".
    std::string label() const;

    bool operator==(const GeoPlace&) const = default;
};

}
