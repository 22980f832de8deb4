#pragma once

#include "host/senses/calendar_files.h"
#include "toolkit/module_library.h"

#include <QString>

namespace pemmo {

// The iCalendar files the user names, read through their module, which is loaded at the
// first question that has files to read (on the calendar's thread), not with the program.
// Without the module the files cannot be read, as when none parses, and the log says why
// once.
class ModuleCalendarFiles final : public CalendarSource {
public:
    // As IcsCalendar's (ics_calendar.h).
    ModuleCalendarFiles(std::function<QStringList()> paths, std::function<QStringList()> ownAddresses,
        QString fileName = QString::fromLatin1(calendarFilesModule));
    ~ModuleCalendarFiles() override;
    ModuleCalendarFiles(const ModuleCalendarFiles&) = delete;
    ModuleCalendarFiles& operator=(const ModuleCalendarFiles&) = delete;

    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) override;

private:
    std::function<QStringList()> m_paths;
    std::function<QStringList()> m_ownAddresses;
    ModuleMade<CalendarSource, std::function<QStringList()>, std::function<QStringList()>> m_files;
};

}
