#pragma once

#include "pet/host_link/host_messages.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace pemmo {

// Opens things in the user's own programs; tests give a fake.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Opens a web page (or any URL) with the desktop's opener; false when none took it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens the desktop's notification settings, where its do-not-disturb lives; when
    // they could not be opened (a desktop we do not know, its settings program missing),
    // what the user reads about it instead.
    [[nodiscard]] virtual std::optional<AlertRequest> openFocusSettings() = 0;
};

// The program that shows a desktop's notification settings.
struct SettingsProgram {
    QString program;
    QStringList arguments;
};

// For $XDG_CURRENT_DESKTOP (a colon-separated list, matched without regard to case);
// none for a desktop we do not know.
std::optional<SettingsProgram> notificationSettingsFor(const QString& currentDesktop);

// What the user reads where the desktop is not one we know.
[[nodiscard]] AlertRequest focusSettingsUnknown();

class SystemOpener final : public DesktopOpener {
public:
    bool openUrl(const QUrl& url) override;
    std::optional<AlertRequest> openFocusSettings() override;
};

}
