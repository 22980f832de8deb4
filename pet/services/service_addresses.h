#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace pemmo {

class ServiceSettings;

// Where the outside services live: the services' settings (file and environment), with
// the public weather services built in. The backend has no address until one is set.
struct ServiceAddresses {
    QUrl forecast;      // weather, PEMMO_WEATHER_URL
    QUrl placeSearch;   // geocode, PEMMO_GEOCODE_URL
    QUrl backend;       // backend, PEMMO_BACKEND_URL; empty when none is set

    static ServiceAddresses builtIn();
    static ServiceAddresses configured(const ServiceSettings& settings);

    bool operator==(const ServiceAddresses&) const = default;
};

// The product's web page, shared with friends (web, PEMMO_WEB_URL); empty while none is set.
QUrl productLink(const ServiceSettings& settings);

// The bearer token of the backend, from PEMMO_BACKEND_TOKEN; "" when none is set.
// No token is built in, and without one nothing is sent to the backend.
std::string backendTokenFromEnvironment();

// The base address with `path` ("/v1/forecast") added to its own path.
QUrl serviceUrl(const QUrl& base, const QString& path);

}
