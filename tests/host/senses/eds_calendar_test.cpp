#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "host/senses/calendar_program.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loaded_libraries.h"
#include "tests/support/private_session_bus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t minute = 60'000;
// 2024-03-05 10:00:00 UTC.
constexpr std::int64_t now = 1'709'632'800'000;

// Lets the test's bus go away without ending the test program with it.
void surviveTheBusGoing()
{
    // The desktop settings' own bus connection would end it too; keep them in memory.
    qputenv("GSETTINGS_BACKEND", "memory");
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        g_object_unref(bus);
    }
}

// The server's own "Personal" calendar, as its local calendar keeps it on disk.
const char* const personalCalendar = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Pemmo tests//EN
BEGIN:VEVENT
UID:weekly-sync
SUMMARY:Weekly sync
DTSTART:20240220T101200Z
DTEND:20240220T104500Z
RRULE:FREQ=WEEKLY
END:VEVENT
BEGIN:VEVENT
UID:declined
SUMMARY:Declined
DTSTART:20240305T100500Z
ORGANIZER:mailto:boss@example.org
ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.org
END:VEVENT
END:VCALENDAR
)";

// The desktop's calendars, read by their program as the pet reads them.
struct DesktopProgram {
    test::FakeClock clock { now };
    std::optional<CalendarRead> last;
    CalendarProgram calendar { CalendarProgram::ownProgram("pemmo-desktop-calendar"), {}, clock, {},
        [this](const CalendarRead& read) { last = read; } };
};

TEST(EdsCalendarTest, ReadsTheDesktopsCalendarsOverTheBus)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Sources5.service")))
        GTEST_SKIP() << "Evolution Data Server is not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/evolution/calendar/system"));
    QFile file(data + QStringLiteral("/evolution/calendar/system/calendar.ics"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(personalCalendar);
    file.close();
    // The user's mail identity, by which the server knows the user's own attendee entry.
    const QString sources = home.filePath(QStringLiteral("config/evolution/sources"));
    QDir().mkpath(sources);
    QFile identity(sources + QStringLiteral("/me.source"));
    ASSERT_TRUE(identity.open(QIODevice::WriteOnly));
    identity.write("[Data Source]\nDisplayName=Me\nEnabled=true\n\n[Mail Identity]\nAddress=Me@Example.org\nName=Me\n");
    identity.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    test::PrivateSessionBus bus(environment);
    if (!bus.isRunning())
        GTEST_SKIP() << bus.why().toStdString();

    surviveTheBusGoing();
    DesktopProgram desktop;
    const std::optional<std::vector<CalendarEvent>> events = desktop.calendar.eventsBetween(now, now + meetingWindowMs);
    ASSERT_TRUE(events) << "the server's calendars could not be read";
    // The weekly sync repeats today at 10:12; the user declined the one at 10:05.
    ASSERT_TRUE(desktop.last);
    EXPECT_TRUE(desktop.last->ownAddresses.contains(QStringLiteral("me@example.org")));
    EXPECT_EQ(nextMeetingStartMs(*events, now), now + 12 * minute);
    const auto weekly = std::count_if(events->begin(), events->end(), [](const CalendarEvent& e) { return e.startMs == now + 12 * minute; });
    EXPECT_EQ(weekly, 1);
}

// No server, no calendar; and the server's client libraries stay out of the pet.
TEST(EdsCalendarTest, NoServerIsNoCalendarAndThePetNeverLoadsTheServersLibraries)
{
    const QByteArray old = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pemmo-test/bus");
    DesktopProgram desktop;
    EXPECT_FALSE(desktop.calendar.eventsBetween(now, now + meetingWindowMs));
    ASSERT_TRUE(desktop.last) << "the program answered";
    EXPECT_FALSE(desktop.last->readable);
    EXPECT_TRUE(desktop.last->ownAddresses.isEmpty());
    EXPECT_FALSE(test::isLoaded(QStringLiteral("libecal")));
    qputenv("DBUS_SESSION_BUS_ADDRESS", old);
}

}
}
