/*
 * Turns the service settings into the cloud's addresses and names, writes them back, and joins
 * them with paths into request URLs. Reading and writing both start from builtIn(): configured()
 * falls back to its names, and writeTo() compares against them. The URL methods keep no state, so
 * an address changed in the struct takes effect at the next call.
 */
#include "pet/services/cloud/cloud_endpoints.h"

#include "pet/services/service_addresses.h"
#include "pet/services/service_settings.h"

#include <QUrlQuery>

namespace pemmo {

namespace {

// An empty setting counts as unset, so a fallback name cannot be overridden with an empty one.
std::string textOr(const ServiceSettings& settings, const ServiceKey& key, const std::string& fallback)
{
    const QString text = settings.text(key);
    return text.isEmpty() ? fallback : text.toStdString();
}

}

CloudEndpoints CloudEndpoints::builtIn()
{
    return { QUrl(), QUrl(), "pemmo", "pemmo-desktop", "", QUrl(), "" };
}

CloudEndpoints CloudEndpoints::configured(const ServiceSettings& settings)
{
    const CloudEndpoints defaults = builtIn();
    return {
        settings.address(servicekey::identity),
        settings.address(servicekey::store),
        textOr(settings, servicekey::project, defaults.projectId),
        textOr(settings, servicekey::client, defaults.clientId),
        textOr(settings, servicekey::apiKey, defaults.apiKey),
        settings.address(servicekey::backend),
        textOr(settings, servicekey::provider, defaults.providerName),
    };
}

bool CloudEndpoints::writeTo(const QString& settingsFile) const
{
    const CloudEndpoints defaults = builtIn();
    // Names the program has built in are left out, so the file holds what the user set.
    const auto unlessBuiltIn = [](const std::string& value, const std::string& builtInValue) {
        // A blanked name goes back through textOr to the built-in one when configured() reads an
        // empty text.
        return value == builtInValue ? QString() : QString::fromStdString(value);
    };
    return ServiceSettings::write(settingsFile,
        {
            { servicekey::identity, identity.toString() },
            { servicekey::provider, QString::fromStdString(providerName) },
            { servicekey::store, store.toString() },
            { servicekey::project, unlessBuiltIn(projectId, defaults.projectId) },
            { servicekey::client, unlessBuiltIn(clientId, defaults.clientId) },
            { servicekey::apiKey, QString::fromStdString(apiKey) },
            { servicekey::backend, backend.toString() },
        });
}

std::string CloudEndpoints::documentsRoot() const
{
    return "projects/" + projectId + "/databases/(default)/documents";
}

QUrl CloudEndpoints::storeUrl(const std::string& path) const
{
    // Splits at the first '?': "a/b?pageSize=5" gives the path "/v1/a/b" and the query
    // "pageSize=5". Without one, substr takes the whole text.
    const auto question = path.find('?');
    QUrl url = serviceUrl(store, "/v1/" + QString::fromStdString(path.substr(0, question)));
    if (question != std::string::npos)
        url.setQuery(QString::fromStdString(path.substr(question + 1)), QUrl::StrictMode);
    return url;
}

QUrl CloudEndpoints::identityUrl(const QString& path, bool withKey) const
{
    QUrl url = serviceUrl(identity, path);
    if (withKey) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("key"), QString::fromStdString(apiKey));
        // setQuery replaces the whole query, so "key" ends up as its sole item.
        url.setQuery(query);
    }
    return url;
}

}
