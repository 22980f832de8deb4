#include "host/desktop_opener.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(DesktopOpener, KnowsWhereEachDesktopKeepsItsNotificationSettings)
{
    struct Case {
        const char* desktop;
        std::optional<QString> program;
    };
    const Case cases[] = {
        { "ubuntu:GNOME", QStringLiteral("gnome-control-center") },
        { "KDE", QStringLiteral("systemsettings") },
        { "xfce", QStringLiteral("xfce4-notifyd-config") },
        { "X-Cinnamon", QStringLiteral("cinnamon-settings") },
        { "Hyprland", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        const std::optional<SettingsProgram> settings = notificationSettingsFor(QString::fromLatin1(c.desktop));
        EXPECT_EQ(settings ? std::optional<QString>(settings->program) : std::nullopt, c.program);
    }
}

}
}
