#include "pet/services/service_addresses.h"

#include <QtGlobal>

namespace pemmo {

namespace {

// The public forecast and place-search services that speak WMO codes.
constexpr auto builtInForecast = "https://api.open-meteo.com";
constexpr auto builtInPlaceSearch = "https://geocoding-api.open-meteo.com";
// The backend has no public address yet; the reserved ".invalid" name makes sure
// nothing leaves the machine until one is set.
constexpr auto builtInBackend = "https://backend.pemmo.invalid";
// Nor has the product's page; the same reserved name stands in until one is set.
constexpr auto builtInProductPage = "https://pemmo.invalid/";

}

QUrl addressFromEnvironment(const char* variable, const QUrl& fallback)
{
    const QString given = qEnvironmentVariable(variable).trimmed();
    if (given.isEmpty())
        return fallback;
    const QUrl url(given);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty())
        return url;
    qWarning("ServiceAddresses: %s=\"%s\" is not an http(s) address with a host; using %s", variable,
        qUtf8Printable(given), qUtf8Printable(fallback.toString()));
    return fallback;
}

QUrl productLink()
{
    return addressFromEnvironment("PEMMO_WEB_URL", QUrl(builtInProductPage));
}

ServiceAddresses ServiceAddresses::builtIn()
{
    return { QUrl(builtInForecast), QUrl(builtInPlaceSearch), QUrl(builtInBackend) };
}

ServiceAddresses ServiceAddresses::fromEnvironment()
{
    const ServiceAddresses defaults = builtIn();
    return {
        addressFromEnvironment("PEMMO_WEATHER_URL", defaults.forecast),
        addressFromEnvironment("PEMMO_GEOCODE_URL", defaults.placeSearch),
        addressFromEnvironment("PEMMO_BACKEND_URL", defaults.backend),
    };
}

std::string backendTokenFromEnvironment()
{
    return qEnvironmentVariable("PEMMO_BACKEND_TOKEN").trimmed().toStdString();
}

QUrl serviceUrl(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

}
