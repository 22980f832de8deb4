#include "host/senses/module_calendar_files.h"

namespace pemmo {

ModuleCalendarFiles::ModuleCalendarFiles(
    std::function<QStringList()> paths, std::function<QStringList()> ownAddresses, QString fileName)
    : m_paths(std::move(paths))
    , m_ownAddresses(std::move(ownAddresses))
    , m_files(std::move(fileName), calendarFilesEntry, "Calendar: the calendar files cannot be read without their module")
{
}

ModuleCalendarFiles::~ModuleCalendarFiles() = default;

std::optional<std::vector<CalendarEvent>> ModuleCalendarFiles::eventsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    // No file named is no file read, as the files' calendar answers it: the module waits
    // for the first one.
    if (!m_files.made() && (!m_paths || m_paths().isEmpty()))
        return std::nullopt;
    CalendarSource* const loaded = m_files.get(m_paths, m_ownAddresses);
    return loaded ? loaded->eventsBetween(fromMs, toMs) : std::nullopt;
}

}
