#pragma once

#include "host/senses/desktop_calendar.h"
#include "toolkit/module_library.h"

#include <QString>

namespace pemmo {

// The desktop's calendar server read through its module, which is loaded at the first
// question (on the calendar's thread), not with the program. Without the module the
// calendar cannot be read, as on a desktop without the server, and the log says why once.
class ModuleCalendar final : public DesktopCalendar {
public:
    explicit ModuleCalendar(QString fileName = QString::fromLatin1(desktopCalendarModule));
    ~ModuleCalendar() override;
    ModuleCalendar(const ModuleCalendar&) = delete;
    ModuleCalendar& operator=(const ModuleCalendar&) = delete;

    std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) override;
    QStringList ownAddresses() override;

private:
    ModuleMade<DesktopCalendar> m_calendar;
};

}
