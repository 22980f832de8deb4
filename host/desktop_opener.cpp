/*
 * Opens web pages and the desktop's notification settings through programs the user already has.
 * For the settings, the desktop's name from the environment is looked up in a fixed table, the
 * program found there is searched for, then started detached. Success comes back as nothing; each
 * failure comes back as an alert for the user, which carries a ready command that puts the pet to
 * sleep without those settings.
 */
#include "host/desktop_opener.h"

#include "host/desk_bus_names.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <array>

namespace pemmo {

namespace {

// One table row. The desktop is a name as it stands in XDG_CURRENT_DESKTOP; a null argument means
// the program is started without any.
struct DesktopSettings {
    const char* desktop;
    const char* program;
    const char* argument;
};

// What the README says too: anything on the session bus may put the pet to sleep.
constexpr const char* sleepByCommand
    = "A keyboard shortcut or a script can put the pet to sleep instead with this command (false in place of true "
      "wakes it):";

// The method is given as interface, dot, member, and the closing "true" is its argument: the
// sentence shown with the command tells the user to change that word to wake the pet.
std::string sleepCommand()
{
    return std::string("gdbus call --session --dest ") + deskBus::service + " --object-path " + deskBus::path
        + " --method " + deskBus::focusInterface + "." + deskBus::setFocusSleepMethod + " true";
}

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
    // The order of the desktop's own list decides, not that of the table: "ubuntu:GNOME" finds no
    // row for "ubuntu", then takes GNOME's. Empty parts are skipped, so an unset variable ends
    // with no settings.
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const DesktopSettings& row : notificationSettings) {
            if (name.compare(QLatin1String(row.desktop), Qt::CaseInsensitive) != 0)
                continue;
            SettingsProgram settings { QString::fromLatin1(row.program), {} };
            // Without this check a null argument would still be passed on, as an empty one.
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

std::optional<AlertRequest> SystemOpener::openFocusSettings()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const std::optional<SettingsProgram> settings = notificationSettingsFor(desktop);
    if (!settings) {
        qInfo("Host: no notification settings known for the desktop \"%s\"", qUtf8Printable(desktop));
        return focusSettingsUnknown();
    }
    // Searching first tells a program that is not installed (empty path) from one that did not
    // start; the alert below words the two differently.
    const QString program = QStandardPaths::findExecutable(settings->program);
    if (program.isEmpty() || !QProcess::startDetached(program, settings->arguments)) {
        qInfo("Host: cannot start %s", qUtf8Printable(settings->program));
        return AlertRequest { .title = "The notification settings did not open",
            .text = settings->program.toStdString() + ", which shows this desktop\u2019s notification settings, "
                    + (program.isEmpty() ? "is not installed. " : "did not start. ") + sleepByCommand,
            .command = sleepCommand() };
    }
    return std::nullopt;
}

AlertRequest focusSettingsUnknown()
{
    return AlertRequest { .title = "Pemmo does not know this desktop\u2019s do-not-disturb",
        .text = std::string("Pemmo opens the notification settings of GNOME, KDE Plasma, Xfce, Cinnamon, MATE and Unity, "
                            "and follows the do-not-disturb of GNOME and KDE Plasma. ")
            + sleepByCommand,
        .command = sleepCommand() };
}

}
