#pragma once

#include <QUrl>
#include <string>

namespace pemmo {

// Where the cloud account and documents live, and the names this program goes by there.
// The addresses are settings: built in, and replaced by their environment variables.
struct CloudEndpoints {
    // The identity service: authorisation page ("/o/oauth2/v2/auth"), code exchange
    // ("/token"), accounts ("/v1/accounts:...") and refresh ("/v1/token"). PEMMO_IDENTITY_URL
    QUrl identity;
    // The document store's API base; requests go to "/v1/projects/<id>/databases/(default)/documents".
    // PEMMO_STORE_URL
    QUrl store;
    std::string projectId;  // PEMMO_CLOUD_PROJECT
    std::string clientId;   // PEMMO_CLOUD_CLIENT
    // Sent as the "key" query parameter of identity calls; kept out of every log line.
    std::string apiKey;     // PEMMO_CLOUD_KEY

    static CloudEndpoints builtIn();
    static CloudEndpoints fromEnvironment();

    // "projects/<id>/databases/(default)/documents"
    std::string documentsRoot() const;
    // The store base + "/v1/" + `path` (which may carry a query).
    QUrl storeUrl(const std::string& path) const;
    // The identity base + `path`, with the API key as "key" when `withKey`.
    QUrl identityUrl(const QString& path, bool withKey) const;

    bool operator==(const CloudEndpoints&) const = default;
};

}
