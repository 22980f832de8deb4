#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pemmo {

// One occurrence of a calendar event, as far as the next meeting cares.
struct CalendarEvent {
    std::optional<std::int64_t> startMs; // none for an event without a start
    bool allDay = false;
    bool cancelled = false;
    // The user's own attendee entry (the first one) says declined.
    bool declinedByUser = false;

    bool operator==(const CalendarEvent&) const = default;
};

// How far ahead a meeting counts as coming up.
inline constexpr std::int64_t meetingWindowMs = 30 * 60 * 1000;

// The earliest start of a meeting that begins after `nowMs` and within the window:
// all-day, cancelled and declined events do not count. 0 when none does.
std::int64_t nextMeetingStartMs(std::span<const CalendarEvent> events, std::int64_t nowMs);

// Where the calendar is read; tests pass a fake.
class CalendarSource {
public:
    virtual ~CalendarSource() = default;

    // The occurrences that overlap [fromMs, toMs]; none when the source cannot be read,
    // which is not the same as a readable calendar with nothing in it.
    virtual std::optional<std::vector<CalendarEvent>> eventsBetween(std::int64_t fromMs, std::int64_t toMs) = 0;
    // Ends a read under way, on another thread, as soon as it can, and every later one
    // at once: the pet is ending. Called from any thread.
    virtual void cancel() { }
};

}
