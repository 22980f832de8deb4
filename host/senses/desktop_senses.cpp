/*
 * Wires the sources of the senses together and carries the user's list of calendar files from the
 * settings' thread to the calendar's thread. The settings callback stores the list under
 * m_filesMutex before a read, and calendarFilesArguments() copies it to build the command line of
 * the files' program.
 */
#include "host/senses/desktop_senses.h"

#include "toolkit/clock.h"

namespace pemmo {

// The desktop's calendars come before the files because DeskCalendar reads its sources in order:
// addresses told in a read can then serve the files in that same read.
DesktopSenses::DesktopSenses(SenseSettings settings)
    : m_settings(std::move(settings))
    , m_audio(SystemClock::instance())
    , m_battery(QDBusConnection::systemBus(), m_sysfsBattery)
    , m_desktopCalendars(CalendarProgram::ownProgram("pemmo-desktop-calendar"), {}, SystemClock::instance(),
          // A desktop without the server is asked again after a while, not every minute.
          { .restAfterUnreadableMs = 5 * 60 * 1000 }, [this](const CalendarRead& read) { m_ownAddresses = read.ownAddresses; })
    , m_files(CalendarProgram::ownProgram("pemmo-calendar-files"), [this] { return calendarFilesArguments(); },
          SystemClock::instance(), {})
    , m_calendar(m_settings.meetingsOn, { &m_desktopCalendars, &m_files },
          [this] {
              // The settings are asked before the lock is taken, so the calendar's thread waits
              // for the move at most.
              QStringList files = m_settings.calendarFiles ? m_settings.calendarFiles() : QStringList {};
              const std::lock_guard lock(m_filesMutex);
              m_calendarFiles = std::move(files);
          })
    , m_senses({ m_audio, m_camera, m_battery, m_idle, m_calendar })
{
}

std::optional<QStringList> DesktopSenses::calendarFilesArguments() const
{
    QStringList files;
    {
        const std::lock_guard lock(m_filesMutex);
        files = m_calendarFiles;
    }
    if (files.isEmpty())
        return std::nullopt;
    // Addresses A and B with a file F give "--me A --me B -- F".
    QStringList arguments;
    for (const QString& address : m_ownAddresses)
        arguments << QStringLiteral("--me") << address;
    return arguments << QStringLiteral("--") << files;
}

}
