#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace pemmo {

// Where the outside services live. Each base address is a setting: built in, and
// replaced by its environment variable when that holds an http(s) address.
struct ServiceAddresses {
    QUrl forecast;      // PEMMO_WEATHER_URL
    QUrl placeSearch;   // PEMMO_GEOCODE_URL
    QUrl backend;       // PEMMO_BACKEND_URL

    static ServiceAddresses builtIn();
    static ServiceAddresses fromEnvironment();

    bool operator==(const ServiceAddresses&) const = default;
};

// The product's web page, shared with friends: PEMMO_WEB_URL, else the built-in one.
QUrl productLink();

// The bearer token of the backend, from PEMMO_BACKEND_TOKEN; "" when none is set.
// No token is built in, and without one nothing is sent to the backend.
std::string backendTokenFromEnvironment();

// The http(s) address in the environment variable, or the fallback when it holds none.
QUrl addressFromEnvironment(const char* variable, const QUrl& fallback);

// The base address with `path` ("/v1/forecast") added to its own path.
QUrl serviceUrl(const QUrl& base, const QString& path);

}
