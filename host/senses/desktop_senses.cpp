#include "host/senses/desktop_senses.h"

#include "toolkit/clock.h"

namespace pemmo {

DesktopSenses::DesktopSenses(SenseSettings settings)
    : m_settings(std::move(settings))
    , m_audio(SystemClock::instance())
    , m_battery(QDBusConnection::systemBus(), m_sysfsBattery)
    , m_files([this] { return calendarFiles(); }, [this] { return m_desktopCalendars.ownAddresses(); })
    , m_calendar(m_settings.meetingsOn, { &m_desktopCalendars, &m_files },
          [this] {
              QStringList files = m_settings.calendarFiles ? m_settings.calendarFiles() : QStringList {};
              const std::lock_guard lock(m_filesMutex);
              m_calendarFiles = std::move(files);
          })
    , m_senses({ m_audio, m_camera, m_battery, m_idle, m_calendar })
{
}

QStringList DesktopSenses::calendarFiles() const
{
    const std::lock_guard lock(m_filesMutex);
    return m_calendarFiles;
}

}
