#include "host/senses/desktop_senses.h"

namespace pemmo {

DesktopSenses::DesktopSenses(SenseSettings settings)
    : m_battery(QDBusConnection::systemBus(), m_sysfsBattery)
    , m_files(settings.calendarFiles ? settings.calendarFiles : [] { return QStringList {}; },
          [this] { return m_desktopCalendars.ownAddresses(); })
    , m_calendar(settings.meetingsOn, { &m_desktopCalendars, &m_files })
    , m_senses({ m_audio, m_camera, m_battery, m_idle, m_calendar })
{
}

}
