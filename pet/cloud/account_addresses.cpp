/*
 * Writes an account's service addresses and names to the preferences and reads them back over the
 * configured set. The identity address decides whether anything counts as kept. Without a usable
 * one the reader gives nothing, whatever the other keys hold.
 */
#include "pet/cloud/account_addresses.h"

#include "toolkit/prefs_store.h"

#include <array>
#include <utility>

namespace pemmo::account_addresses {

namespace {

constexpr const char* identityKey = "cloud.identityUrl";
constexpr const char* storeKey = "cloud.storeUrl";
constexpr const char* backendKey = "cloud.backendUrl";
constexpr const char* projectKey = "cloud.project";
constexpr const char* clientKey = "cloud.client";
constexpr const char* providerKey = "cloud.provider";

// An address needs a host to count: "localhost" alone parses as a path, so it comes back as an
// empty QUrl, as a missing key does.
QUrl addressOf(const PrefsStore& prefs, const char* key)
{
    const QUrl url(QString::fromStdString(prefs.getText(key).value_or("")));
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

}

std::optional<CloudEndpoints> kept(const PrefsStore& prefs, const CloudEndpoints& configured)
{
    const QUrl identity = addressOf(prefs, identityKey);
    if (identity.isEmpty())
        return std::nullopt;
    CloudEndpoints endpoints = configured;
    endpoints.identity = identity;
    // An unusable store or backend address stays empty here, while a missing project or client
    // falls back to the configured one.
    endpoints.store = addressOf(prefs, storeKey);
    endpoints.backend = addressOf(prefs, backendKey);
    endpoints.projectId = prefs.getText(projectKey).value_or(configured.projectId);
    endpoints.clientId = prefs.getText(clientKey).value_or(configured.clientId);
    endpoints.providerName = prefs.getText(providerKey).value_or("");
    return endpoints;
}

bool keep(PrefsStore& prefs, const CloudEndpoints& endpoints)
{
    const std::array<std::pair<const char*, std::string>, 6> entries { {
        { identityKey, endpoints.identity.toString().toStdString() },
        { storeKey, endpoints.store.toString().toStdString() },
        { backendKey, endpoints.backend.toString().toStdString() },
        { projectKey, endpoints.projectId },
        { clientKey, endpoints.clientId },
        { providerKey, endpoints.providerName },
    } };
    bool kept = true;
    // put stands before the && so that a failed entry does not stop the later ones from being
    // written.
    for (const auto& [key, value] : entries)
        kept = prefs.put(key, PrefValue(value)) && kept;
    return kept;
}

}
