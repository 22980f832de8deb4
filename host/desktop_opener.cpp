#include "host/desktop_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <array>

namespace pemmo {

namespace {

struct DesktopSettings {
    const char* desktop;
    const char* program;
    const char* argument;
};

constexpr std::array<DesktopSettings, 6> notificationSettings { {
    { "GNOME", "gnome-control-center", "notifications" },
    { "Unity", "gnome-control-center", "notifications" },
    { "KDE", "systemsettings", "kcm_notifications" },
    { "XFCE", "xfce4-notifyd-config", nullptr },
    { "X-Cinnamon", "cinnamon-settings", "notifications" },
    { "MATE", "mate-notification-properties", nullptr },
} };

}

std::optional<SettingsProgram> notificationSettingsFor(const QString& currentDesktop)
{
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const DesktopSettings& row : notificationSettings) {
            if (name.compare(QLatin1String(row.desktop), Qt::CaseInsensitive) != 0)
                continue;
            SettingsProgram settings { QString::fromLatin1(row.program), {} };
            if (row.argument)
                settings.arguments << QString::fromLatin1(row.argument);
            return settings;
        }
    }
    return std::nullopt;
}

bool SystemOpener::openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool SystemOpener::openFocusSettings()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const std::optional<SettingsProgram> settings = notificationSettingsFor(desktop);
    if (!settings) {
        qInfo("Host: no notification settings known for the desktop \"%s\"", qUtf8Printable(desktop));
        return false;
    }
    const QString program = QStandardPaths::findExecutable(settings->program);
    if (program.isEmpty() || !QProcess::startDetached(program, settings->arguments)) {
        qInfo("Host: cannot start %s", qUtf8Printable(settings->program));
        return false;
    }
    return true;
}

}
