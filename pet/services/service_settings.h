#pragma once

#include <QString>
#include <QUrl>
#include <map>
#include <utility>
#include <vector>

namespace pemmo {

// One entry of the services' settings: its name in the file and the environment
// variable that overrides it.
struct ServiceKey {
    const char* name;
    const char* variable;
};

namespace servicekey {
inline constexpr ServiceKey identity { "identity", "PEMMO_IDENTITY_URL" };
inline constexpr ServiceKey provider { "provider", "PEMMO_IDENTITY_NAME" };
inline constexpr ServiceKey store { "store", "PEMMO_STORE_URL" };
inline constexpr ServiceKey project { "project", "PEMMO_CLOUD_PROJECT" };
inline constexpr ServiceKey client { "client", "PEMMO_CLOUD_CLIENT" };
inline constexpr ServiceKey apiKey { "api-key", "PEMMO_CLOUD_KEY" };
inline constexpr ServiceKey backend { "backend", "PEMMO_BACKEND_URL" };
inline constexpr ServiceKey weather { "weather", "PEMMO_WEATHER_URL" };
inline constexpr ServiceKey geocode { "geocode", "PEMMO_GEOCODE_URL" };
inline constexpr ServiceKey web { "web", "PEMMO_WEB_URL" };
}

// The outside services as the user set them: the settings file services.conf in the
// program's config folder, one "name = value" a line ("#" starts a comment, at the start
// of a line or after a blank), each entry
// replaced by its environment variable where that is set.
class ServiceSettings {
public:
    // A missing or unreadable file reads as empty, and so does anything but a regular
    // file of a settings file's size (a pipe, a device, a huge file), said in the log.
    [[nodiscard]] static ServiceSettings read(const QString& path);
    // services.conf in $XDG_CONFIG_HOME/pemmo (in $PEMMO_HOME when that is set).
    [[nodiscard]] static QString standardPath();
    [[nodiscard]] static ServiceSettings standard() { return read(standardPath()); }

    // The environment variable's text when set, else the file's; "" when neither has one.
    [[nodiscard]] QString text(const ServiceKey& key) const;
    // An http(s) address with a host, or `fallback` when the entry is unset; an entry that
    // is no such address gets `fallback` too, and one log line naming it.
    [[nodiscard]] QUrl address(const ServiceKey& key, const QUrl& fallback = {}) const;

    // Sets the entries in the file, keeping its other lines as they are; the file is
    // left untouched when it already says the same. False when it could not be written,
    // or when what is there cannot be read (it is then left as it is).
    [[nodiscard]] static bool write(const QString& path, const std::vector<std::pair<ServiceKey, QString>>& entries);

private:
    std::map<QString, QString> m_file;
};

}
