/*
 * Works out where the outside services are reached: configured() lays the user's settings over the
 * built-in addresses, and serviceUrl() joins a request's path to the chosen base.
 */
#include "pet/services/service_addresses.h"

#include "pet/services/service_settings.h"

#include <QtGlobal>

namespace pemmo {

namespace {

// The public forecast and place-search services that speak WMO codes.
constexpr auto builtInForecast = "https://api.open-meteo.com";
constexpr auto builtInPlaceSearch = "https://geocoding-api.open-meteo.com";

}

QUrl productLink(const ServiceSettings& settings)
{
    return settings.address(servicekey::web);
}

ServiceAddresses ServiceAddresses::builtIn()
{
    return { QUrl(builtInForecast), QUrl(builtInPlaceSearch), QUrl() };
}

ServiceAddresses ServiceAddresses::configured(const ServiceSettings& settings)
{
    const ServiceAddresses defaults = builtIn();
    return {
        settings.address(servicekey::weather, defaults.forecast),
        settings.address(servicekey::geocode, defaults.placeSearch),
        settings.address(servicekey::backend, defaults.backend),
    };
}

std::string backendTokenFromEnvironment()
{
    // Trimming makes a variable that holds only blanks count as no token.
    return qEnvironmentVariable("PEMMO_BACKEND_TOKEN").trimmed().toStdString();
}

QUrl serviceUrl(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path();
    // Trailing slashes go first because `path` brings its own: "/api/" and "/v1/marks" give
    // "/api/v1/marks", not "/api//v1/marks".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

}
