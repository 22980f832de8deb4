#include "host/senses/desk_calendar.h"

namespace pemmo {

DeskCalendar::DeskCalendar(std::function<bool()> meetingsOn, std::vector<CalendarSource*> sources)
    : m_meetingsOn(std::move(meetingsOn))
    , m_sources(std::move(sources))
{
}

bool DeskCalendar::access()
{
    for (CalendarSource* source : m_sources) {
        if (source->eventsBetween(0, 0))
            return true;
    }
    return false;
}

std::int64_t DeskCalendar::nextStartMs(std::int64_t nowMs)
{
    if (!m_meetingsOn || !m_meetingsOn())
        return 0;
    std::vector<CalendarEvent> events;
    for (CalendarSource* source : m_sources) {
        if (const std::optional<std::vector<CalendarEvent>> found = source->eventsBetween(nowMs, nowMs + meetingWindowMs))
            events.insert(events.end(), found->begin(), found->end());
    }
    return nextMeetingStartMs(events, nowMs);
}

}
