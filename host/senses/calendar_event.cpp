/*
 * Finds the next meeting in one pass that keeps the smallest start, so the events may come in any
 * order.
 */
#include "host/senses/calendar_event.h"

namespace pemmo {

std::int64_t nextMeetingStartMs(std::span<const CalendarEvent> events, std::int64_t nowMs)
{
    std::int64_t earliest = 0;
    for (const CalendarEvent& event : events) {
        if (!event.startMs || event.allDay || event.cancelled || event.declinedByUser)
            continue;
        const std::int64_t start = *event.startMs;
        // Both ends are excluded: a start at nowMs, or exactly 1,800,000 ms later, does not count.
        if (start <= nowMs || start >= nowMs + meetingWindowMs)
            continue;
        if (earliest == 0 || start < earliest)
            earliest = start;
    }
    return earliest;
}

}
