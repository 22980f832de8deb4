/*
 * Checks which settings program belongs to which desktop, and what the user is told when none can
 * be opened. The opener takes the desktop from XDG_CURRENT_DESKTOP and looks for the program on
 * PATH, so the tests replace both variables for a while. In both failing cases openFocusSettings()
 * returns an alert with a text and a command to copy.
 */
#include "host/desktop_opener.h"

#include "tests/support/scoped_env.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(DesktopOpener, KnowsWhereEachDesktopKeepsItsNotificationSettings)
{
    struct Case {
        const char* desktop;
        std::optional<QString> program;
    };
    // The variable may hold a list parted by colons, as in "ubuntu:GNOME", where one known name is
    // enough. An unknown or empty name has to give no program at all.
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


// "Follow This Computer's Focus…" tells the user where it cannot open anything.
TEST(DesktopOpener, WhereNoSettingsOpenTheUserReadsWhyAndHowToSleepThePetInstead)
{
    // With an empty directory as PATH no settings program is found, whatever is installed on the
    // machine running the test.
    const QTemporaryDir emptyPath;
    const test::ScopedEnv path("PATH", emptyPath.path().toUtf8());
    SystemOpener opener;
    {
        const test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "Hyprland");
        const std::optional<AlertRequest> told = opener.openFocusSettings();
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(told->title, "Pemmo does not know this desktop\u2019s do-not-disturb");
        EXPECT_TRUE(told->command.ends_with("com.tarnwelly.pet.Focus.SetFocusSleep true")) << told->command;
    }
    {
        // This desktop is known but its program is missing, so the alert names the program instead
        // of the desktop.
        const test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "MATE");
        const std::optional<AlertRequest> told = opener.openFocusSettings();
        ASSERT_TRUE(told.has_value());
        EXPECT_TRUE(told->text.starts_with("mate-notification-properties, which shows this desktop\u2019s notification "
                                           "settings, is not installed."))
            << told->text;
        EXPECT_TRUE(told->command.starts_with("gdbus call --session")) << "the command to copy, on its own line";
    }
}
}
}
