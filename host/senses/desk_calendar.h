#pragma once

#include "host/senses/calendar_event.h"

#include <functional>
#include <vector>

namespace pemmo {

// The next meeting from the user's calendars, when the user has turned meetings on.
// Nothing is cached: every question reads the setting and the calendars afresh.
class DeskCalendar {
public:
    // `meetingsOn` reads the host setting `deskMeetings`; the sources are borrowed.
    DeskCalendar(std::function<bool()> meetingsOn, std::vector<CalendarSource*> sources);

    // At least one calendar can be read.
    bool access();
    // The start of the earliest meeting within 30 minutes, ms since 1970; 0 for none,
    // while meetings are off, or when no calendar can be read.
    std::int64_t nextStartMs(std::int64_t nowMs);

private:
    std::function<bool()> m_meetingsOn;
    std::vector<CalendarSource*> m_sources;
};

}
