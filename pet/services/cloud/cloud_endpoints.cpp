#include "pet/services/cloud/cloud_endpoints.h"

#include "pet/services/service_addresses.h"

#include <QUrlQuery>
#include <QtGlobal>

namespace pemmo {

namespace {

// No public service yet: the reserved ".invalid" names keep everything on this
// machine until an address is set.
constexpr auto builtInIdentity = "https://identity.pemmo.invalid";
constexpr auto builtInStore = "https://store.pemmo.invalid";

std::string textOr(const char* variable, const std::string& fallback)
{
    const QString text = qEnvironmentVariable(variable).trimmed();
    return text.isEmpty() ? fallback : text.toStdString();
}

}

CloudEndpoints CloudEndpoints::builtIn()
{
    return { QUrl(builtInIdentity), QUrl(builtInStore), "pemmo", "pemmo-desktop", "" };
}

CloudEndpoints CloudEndpoints::fromEnvironment()
{
    const CloudEndpoints defaults = builtIn();
    return {
        addressFromEnvironment("PEMMO_IDENTITY_URL", defaults.identity),
        addressFromEnvironment("PEMMO_STORE_URL", defaults.store),
        textOr("PEMMO_CLOUD_PROJECT", defaults.projectId),
        textOr("PEMMO_CLOUD_CLIENT", defaults.clientId),
        textOr("PEMMO_CLOUD_KEY", defaults.apiKey),
    };
}

std::string CloudEndpoints::documentsRoot() const
{
    return "projects/" + projectId + "/databases/(default)/documents";
}

QUrl CloudEndpoints::storeUrl(const std::string& path) const
{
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
        url.setQuery(query);
    }
    return url;
}

}
