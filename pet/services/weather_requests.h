#pragma once

#include "pet/services/weather_reading.h"

#include <QByteArray>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// What the forecast service says about now.
struct CurrentWeather {
    std::int64_t wmoCode = 0;
    double temperatureC = 0;

    bool operator==(const CurrentWeather&) const = default;
};

// How many places a search asks for, and the most it shows.
inline constexpr int placesAsked = 8;

// The forecast request for a place; nothing for coordinates that are not finite.
[[nodiscard]] std::optional<QUrl> forecastUrl(const QUrl& base, double latitude, double longitude);
// The place-search request for what the user typed; nothing when the trimmed query
// is shorter than 2 characters. The query travels encoded, whatever it holds.
[[nodiscard]] std::optional<QUrl> placeSearchUrl(const QUrl& base, std::string_view query);

// Both replies must be JSON objects; anything else reads as nothing.
[[nodiscard]] std::optional<CurrentWeather> parseCurrentWeather(const QByteArray& body);
// The first `placesAsked` places with coordinates on the globe; none when the reply
// has no results (the service's way of saying it knows no such place).
[[nodiscard]] std::optional<std::vector<GeoPlace>> parsePlaces(const QByteArray& body);

}
