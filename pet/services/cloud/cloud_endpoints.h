#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace pemmo {

class ServiceSettings;

// Where the cloud account and documents live, and the names this program goes by there.
// The addresses are the services' settings (file and environment); none is built in, so
// nothing leaves the computer until a cloud is set.
struct CloudEndpoints {
    // The identity service: authorisation page ("/o/oauth2/v2/auth"), code exchange
    // ("/token"), accounts ("/v1/accounts:...") and refresh ("/v1/token"). identity,
    // PEMMO_IDENTITY_URL
    QUrl identity;
    // The document store's API base; requests go to "/v1/projects/<id>/databases/(default)/documents".
    // store, PEMMO_STORE_URL
    QUrl store;
    std::string projectId;  // project, PEMMO_CLOUD_PROJECT
    std::string clientId;   // client, PEMMO_CLOUD_CLIENT
    // Sent as the "key" query parameter of identity calls; kept out of every log line.
    std::string apiKey;     // api-key, PEMMO_CLOUD_KEY
    // Friends, notes, the league and the hunt. backend, PEMMO_BACKEND_URL
    QUrl backend;
    // How the user knows the sign-in behind the identity service ("Back Up with …");
    // "" when none is named. provider, PEMMO_IDENTITY_NAME
    std::string providerName;

    static CloudEndpoints builtIn();
    static CloudEndpoints configured(const ServiceSettings& settings);

    // Both the identity service and the document store have an address.
    [[nodiscard]] bool isSet() const { return !identity.isEmpty() && !store.isEmpty(); }
    // Puts these addresses and names into the services' settings file, so a later start
    // finds them without the environment; false when the file could not be written.
    [[nodiscard]] bool writeTo(const QString& settingsFile) const;

    // "projects/<id>/databases/(default)/documents"
    std::string documentsRoot() const;
    // The store base + "/v1/" + `path` (which may carry a query).
    QUrl storeUrl(const std::string& path) const;
    // The identity base + `path`, with the API key as "key" when `withKey`.
    QUrl identityUrl(const QString& path, bool withKey) const;

    bool operator==(const CloudEndpoints&) const = default;
};

}
