#include "host/senses/module_calendar.h"

#include "host/module_library.h"

namespace pemmo {

ModuleCalendar::ModuleCalendar(QString fileName)
    : m_fileName(std::move(fileName))
{
}

ModuleCalendar::~ModuleCalendar() = default;

DesktopCalendar* ModuleCalendar::calendar()
{
    if (!m_triedLoading) {
        m_triedLoading = true;
        if (const auto make = reinterpret_cast<MakeDesktopCalendar>(moduleLibrary::entry(m_fileName, desktopCalendarEntry)))
            m_calendar.reset(make());
        else
            qInfo("Calendar: the desktop's calendars cannot be read without their module");
    }
    return m_calendar.get();
}

std::optional<std::vector<CalendarEvent>> ModuleCalendar::eventsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    DesktopCalendar* const loaded = calendar();
    return loaded ? loaded->eventsBetween(fromMs, toMs) : std::nullopt;
}

QStringList ModuleCalendar::ownAddresses()
{
    DesktopCalendar* const loaded = calendar();
    return loaded ? loaded->ownAddresses() : QStringList {};
}

}
