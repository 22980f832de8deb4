/*
 * Passes both calendar questions to one object that the module makes, fetched through the same
 * holder each time.
 */
#include "host/senses/module_calendar.h"

namespace pemmo {

ModuleCalendar::ModuleCalendar(QString fileName)
    : m_calendar(std::move(fileName), desktopCalendarEntry,
          "Calendar: the desktop's calendars cannot be read without their module")
{
}

ModuleCalendar::~ModuleCalendar() = default;

std::optional<std::vector<CalendarEvent>> ModuleCalendar::eventsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    DesktopCalendar* const loaded = m_calendar.get();
    // None says the calendar could not be read, which differs from an empty list of events.
    return loaded ? loaded->eventsBetween(fromMs, toMs) : std::nullopt;
}

QStringList ModuleCalendar::ownAddresses()
{
    DesktopCalendar* const loaded = m_calendar.get();
    return loaded ? loaded->ownAddresses() : QStringList {};
}

}
